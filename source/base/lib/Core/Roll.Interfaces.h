// The contract of a roll, the framework's pick list of business objects of
// one class (the list behind a roll combo edit, a roll column of the multi
// grid or a roll form), and of its helpers: cache, filters, hidden rows,
// paging, keepers. The host implements all of these; the module's controls
// consume them, so the identifiers and the order of the operations stay as
// declared.
//
// The one part the module implements itself is the whisperer, the list of
// suggestions shown while the user types: the entries `TZtWhispererItem`
// and `TZtWhispererItemAutoComplete` and their list `TZtWhispererItems`,
// which a roll hands out from `GetWhispererItems`.
//
// Whisperer lists are used by one thread at a time.
#pragma once

#include <memory>

#include "base/lib/Core/iBusinessObjects.h"
#include "base/lib/Core/iObjectSpaces.h"
#include "base/lib/Core/iWhispererActuallySearched.h"
#include "base/lib/Core/iZantor.h"
#include "platform/rtl/RtlEvents.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlGenerics.h"
#include "platform/rtl/RtlSet.h"
#include "zt/zrl/iZRLStrings.h"
#include "zt/zrl/iGenericsCollections.h"
#include "zt/zrl/uZtObjects.h"

namespace rtl {
class TStrings;
class TStringList;
class TObjectList;
class TInterfaceList;
}  // namespace rtl

namespace vcl {
class TDataSet;
}

namespace zt {

class TZtParameters;
class TZtMonikerPackage;
// Declared with the site interfaces; a roll only passes its site through.
struct IZtSite;
// The host's paging objects.
struct IZtRollPaging;
struct IZtPsaPaging;

// ---------------------------------------------------------------------------
// Whisperer

// The ways a roll can search while the user types.
enum TWhispererType : Byte { wtAutoComplete, wtLike, wtFastSearch };
using TWhispererTypes = TSet<TWhispererType, Byte>;

// One suggestion.
struct IZtWhispererItem : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{BD57A054-EAF0-4517-AF92-AA5C0DE0050D}");
  // A key unique to this entry object, made when it is created; the popup
  // finds the entry back by it.
  virtual String GetIdentification() = 0;
  // The business object the entry stands for; the null OID for none.
  virtual String GetID() = 0;
  virtual String GetCaption() = 0;
  virtual String GetSecondaryRow() = 0;
  virtual bool GetHasSecondaryRow() = 0;
  virtual String GetHaderCaption() = 0;
  // The entry reports an error instead of an object.
  virtual bool GetIsError() = 0;
  // The name of the entry's kind.
  virtual String GetClassIdentification() = 0;
};

// A list of suggestions with a cursor.
struct IZtWhispererItems : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{483A439B-55A3-4F60-81F9-BA84B3051687}");
  virtual void First() = 0;
  virtual bool Next() = 0;
  virtual bool Eof() = 0;
  virtual IPtr<IZtWhispererItem> GetItem() = 0;
  virtual IPtr<IZtWhispererItem> FindItem(const String& itemID) = 0;
  virtual void Add(IZtWhispererItem* item) = 0;
};

// The base of the suggestions: identification, object id, header and the
// error flag are its own; the kinds say the rest.
class TZtWhispererItem : public TZtInterfacedObject, public virtual IZtWhispererItem {
 public:
  using inherited = TZtInterfacedObject;
  ZT_INTERFACE_TABLE(inherited, IZtWhispererItem)

  // A new packed GUID as the identification.
  TZtWhispererItem(const String& id, const String& haderCaption);
  // An error entry: the null OID as its ID.
  struct TError {};
  TZtWhispererItem(TError, const String& haderCaption);

  String GetIdentification() override { return fIdentification; }
  String GetID() override { return fID; }
  String GetHaderCaption() override { return fHaderCaption; }
  bool GetIsError() override { return fIsError; }

  const String& ID() const { return fID; }
  const String& HaderCaption() const { return fHaderCaption; }
  bool IsError() const { return fIsError; }

 private:
  String fIdentification;
  String fID;
  String fHaderCaption;
  bool fIsError = false;
};

// An entry that stands for text to complete rather than a listed object.
class TZtWhispererItemAutoComplete : public TZtWhispererItem {
 public:
  TZtWhispererItemAutoComplete(const String& id, const String& caption, const String& haderCaption)
      : TZtWhispererItem(id, haderCaption), fCaption(caption) {}
  // An error entry; its caption stays empty.
  static IPtr<IZtWhispererItem> CreateError(const String& caption, const String& haderCaption);
  TZtWhispererItemAutoComplete(TError e, const String& haderCaption) : TZtWhispererItem(e, haderCaption) {}

  String GetCaption() override { return fCaption; }
  String GetSecondaryRow() override { return String(); }
  bool GetHasSecondaryRow() override { return false; }
  String GetClassIdentification() override { return u"TZtWhispererItemAutoComplete"; }

 private:
  String fCaption;
};

// The list a roll answers. The cursor starts on the first entry (so
// `GetItem` answers it even before `First`); `Eof` turns True only when
// `Next` is called on the last entry, so the loop First / while not Eof:
// GetItem, Next visits every entry once.
class TZtWhispererItems : public TZRLInterfacedObject,
                          public virtual IZtWhispererActuallySearched,
                          public virtual IZtInstance,
                          public virtual IZtHeldObject,
                          public virtual IZtWhispererItems {
 public:
  using inherited = TZRLInterfacedObject;
  ZT_INTERFACE_TABLE(inherited, IZtWhispererActuallySearched, IZtInstance, IZtHeldObject, IZtWhispererItems)

  TZtWhispererItems();
  ~TZtWhispererItems() override;
  static IPtr<IZtWhispererItems> New() { return IPtr<IZtWhispererItems>(NewObject<TZtWhispererItems>()); }

  // IZtWhispererItems
  void First() override;
  bool Next() override;
  bool Eof() override { return fEof; }
  // Nil past the last entry.
  IPtr<IZtWhispererItem> GetItem() override;
  // The first entry whose identification equals `itemID` exactly.
  IPtr<IZtWhispererItem> FindItem(const String& itemID) override;
  // Appends; duplicates are not looked for.
  void Add(IZtWhispererItem* item) override;

  // IZtWhispererActuallySearched
  String GetActuallySearched() override { return fActuallySearched; }
  bool GetUseActuallySearched() override { return fUseActuallySearched; }
  void SetActuallySearched(const String& value) override { fActuallySearched = value; }
  void SetUseActuallySearched(bool value) override { fUseActuallySearched = value; }

  // IZtInstance
  TObject* GetInstance() override { return this; }
  // IZtHeldObject: a self-reference that keeps the list alive until Unhold.
  void Hold() override;
  void Unhold() override;

  const String& ActuallySearched() const { return fActuallySearched; }
  bool UseActuallySearched() const { return fUseActuallySearched; }

 private:
  std::unique_ptr<TZtInterfaceHolder> fHolder;
  IPtr<IZtList<IPtr<IZtWhispererItem>>> fItems;
  Integer fActualItem = 0;
  bool fEof = false;
  String fActuallySearched;
  bool fUseActuallySearched = false;
};

// ---------------------------------------------------------------------------
// Rolls

enum TZtRollCacheType : Byte { ctPermanent, ctTemporary };

struct IZtRoll;
struct IZtRollCache;
struct IZtRollHiddenItems;
struct IZtRollServicePaging;

using TZtGetRollCacheFunc = TMethod<IPtr<IZtRollCache>()>;
using TZtOnGetRollEvent = TMethod<IPtr<IZtRoll>()>;

struct IZtRoll : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{A7623400-6A82-11D3-905B-005004746B42}");
  virtual TZtRollCacheType GetCacheType() = 0;
  virtual void Init(Integer mask, const TZtGetRollCacheFunc& onCacheObject) = 0;
  virtual void InitParams(TZtParameters* params) = 0;
  virtual String GetNullID() = 0;
  virtual bool IsNullID(const String& id) = 0;
  virtual String GetSQLNullID() = 0;
  virtual void ReLoad() = 0;
  virtual bool DeprecatedValidate(TZtValidate type, TZtParameters* params, TZtPrefillingMethod prefilling) = 0;
  virtual bool CanReload() = 0;
  virtual String GetDescription() = 0;
  virtual TGUID SiteClassID() = 0;
  virtual bool HasSiteCaching() = 0;
  virtual IPtr<IZtSite> GetRollSite() = 0;
  virtual void SetRollSite(IZtSite* site) = 0;
  virtual void EditableFields(rtl::TStrings* names, rtl::TStrings* values) = 0;
  virtual void ComboBevelFields(rtl::TStrings* names, rtl::TStrings* values) = 0;
  virtual String GetDefaultTextKey() = 0;
  virtual Integer GetMask() = 0;
  virtual void GetFieldsDescriptions(rtl::TStrings* names, rtl::TStrings* descriptions, Integer mode) = 0;
  virtual void GetFilterParametersDescriptions(rtl::TObjectList* infoList) = 0;
  virtual void SaveProperties() = 0;
  virtual TGUID GetBusinessObjectCLSID() = 0;
  virtual Integer AddMoniker(IZtBusinessMoniker* moniker) = 0;
  virtual void GetMonikers(TZtParameters* params, rtl::TInterfaceList* monikers) = 0;
  virtual IPtr<IZtListOfMonikers> GetMonikers(TZtParameters* params) = 0;
  virtual void GetIDs(TZtParameters* filterData, rtl::TStrings* list, bool apostrophes) = 0;
  virtual IPtr<IZtListString> GetIDs(TZtParameters* filterData, bool apostrophes) = 0;
  virtual void GetIDs(const String& fieldName, const String& fieldValue, TZtParameters* params,
                      rtl::TStringList* ids) = 0;
  virtual IPtr<IZtObjectSpace> GetObjectSpace() = 0;
  virtual TGUID GetDynSource() = 0;
  virtual String GetDeafultDescriptionFieldName() = 0;
  virtual bool LookUp(TZtParameters* params) = 0;
  virtual String LookUp(const String& id, const String& fieldName, TZtParameters* params) = 0;
  virtual bool LookUp(const String& id, const String& fieldName, String& result, TZtParameters* params) = 0;
  virtual bool LookUp(const String& id, TZtParameters* params) = 0;
  virtual bool FindExact(TZtParameters* params) = 0;
  virtual String FindExact(const String& fieldName, const String& value, TZtParameters* params) = 0;
  virtual String FindExact(const String& fieldName, double value, TZtParameters* params) = 0;
  virtual bool FindPart(TZtParameters* params) = 0;
  virtual bool CorrectSelected(TZtParameters* params) = 0;
  virtual bool CorrectSelected(TZtParameters* oids, TZtParameters* params) = 0;
  virtual bool Prefill(TZtParameters* params, TZtPrefillingMethod prefilling) = 0;
  virtual void AddMonikerIfNotExists(const String& reqOID) = 0;
  virtual IPtr<IZtRollHiddenItems> PopulateHidden() = 0;
  virtual IPtr<IZtWhispererItems> GetWhispererItems(const String& value, bool onlyFirstItem,
                                                    IZtBusinessObject* dataObject) = 0;
  virtual Integer GetWhispererMinWidth() = 0;
  virtual Integer GetDefaultWhispererMinWidth() = 0;
  virtual bool HasWhisperer() = 0;
  virtual bool HasOnlyAutoCompleteDataSource() = 0;
  virtual void ConfigWhisperer(const String& textFieldToWhispererSource, TZtParameters* filterData) = 0;
  virtual void AddMissingToPackage(IZtCompanyCache* companyCache, const TGUID& comCLSID,
                                   rtl::TStringList* fsFilterIDs, rtl::TStringList* addedToPackage,
                                   Integer rollMask) = 0;
  virtual vcl::TDataSet* RequestDataSet(Integer& cookie) = 0;
  virtual void ReleaseDataSet(Integer cookie, vcl::TDataSet* dataSet) = 0;
  virtual rtl::TStrings* GetDefaultKeys() = 0;
  virtual void SetDefaultKeys(rtl::TStrings* value) = 0;
  virtual void SetDefaultKeysDefinition() = 0;
  virtual String GetDefaultKey() = 0;
  virtual void SetDefaultKey(const String& value) = 0;
  virtual Integer GetDefaultSecurityMask(IZtObjectSpace* objectSpace) = 0;
  virtual IPtr<IZtRollServicePaging> GetPaging() = 0;
  virtual void SetNewTimeStamp() = 0;
  virtual TGUID GetTimeStamp() = 0;
  virtual TWhispererTypes AutoEnabledWhispererMethodOnUpdate() = 0;
};

struct IZtRollCache : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{CBCF21A2-E77E-11D1-9911-00E0ED0111A9}");
  virtual IPtr<IZtRoll> GetRoll(const TGUID& classID, Integer mask) = 0;
  virtual IPtr<IZtRoll> GetNewRoll(const TGUID& classID, Integer mask) = 0;
  virtual void DropRoll(const TGUID& classId, Integer mask) = 0;
  virtual void SetNewTimeStamp(const TGUID& classId) = 0;
};

// The host's roll provider, asked of a control's context: the roll of a
// business-object class for a security mask.
struct IZtRollProvider : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{655FE6F6-4EBD-4679-8194-104C91EA1B69}");
  virtual IPtr<IZtRoll> GetRoll(const TGUID& classID, Integer mask) = 0;
};

struct IZtRollFilters : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{8E6386CC-30A3-42D2-83F3-DFF80443F204}");
  virtual bool SetupFilters(TZtParameters* params) = 0;
  virtual bool FilterCookie(Integer cookie) = 0;
  virtual bool GetIsActive() = 0;
  virtual void ReloadData() = 0;
  virtual TZtOnGetObjectSpaceEvent GetOnGetObjectSpace() = 0;
  virtual void SetOnGetObjectSpace(const TZtOnGetObjectSpaceEvent& value) = 0;
  virtual void ExchangePackage(TZtMonikerPackage* package) = 0;
  virtual IPtr<IZtObjectSpace> GetObjectSpace() = 0;
  virtual String GetCookie_OID() = 0;
  virtual TZtMonikerPackage* GetPackage() = 0;
  virtual Integer GetCookie() = 0;
  virtual TZtParameters* GetSetupParams() = 0;
  virtual void Change() = 0;
  virtual void WaitWinStart(const String& text) = 0;
  virtual void WaitWinStart(const String& text, const TVarRecs& params) = 0;
  virtual void WaitWinChangeText(const String& text) = 0;
  virtual void WaitWinChangeText(const String& text, const TVarRecs& params) = 0;
  virtual void WaitWinStop() = 0;
};

struct IZtRollKeeper : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{42D3604F-B123-4B36-88CE-C8C46D4345D9}");
  virtual IPtr<IZtRoll> GetRoll() = 0;
};

struct IZtRollInjection : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{C56D0C60-75F4-4F4A-97E5-A979FD4A3260}");
  virtual void SetRoll(IZtRoll* roll) = 0;
};

// Implemented by the suggestion popup, which asks its owner for the roll.
struct IZtOnGetRollEventInjection : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{ACD4D269-B491-4998-AA94-94EF16BBE479}");
  virtual void SetOnGetRollEvent(const TZtOnGetRollEvent& value) = 0;
};

// One hidden row as field texts.
struct IZtRollHiddenItem : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{91C09515-6362-4079-8F0F-12C816CBC64D}");
  virtual String GetFieldData(Integer index) = 0;
  virtual Integer Count() = 0;
  virtual IPtr<IEnumerator<String>> GetEnumerator() = 0;
  virtual void Add(const String& value) = 0;
  virtual TZtParameters* AsParams() = 0;
};

struct IZtRollHiddenItems : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{A6D1931F-5DF5-4BB3-8BAE-A19119354864}");
  virtual IPtr<IZtRollHiddenItem> GetRecord(Integer index) = 0;
  virtual Integer Count() = 0;
  virtual IPtr<IEnumerator<IPtr<IZtRollHiddenItem>>> GetEnumerator() = 0;
  virtual void Add(IZtRollHiddenItem* value) = 0;
  virtual void AddFieldName(const String& name) = 0;
  virtual String GetID(Integer index) = 0;
  virtual Integer IDIndex() = 0;
};

struct IZtRollServicePaging : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{DC58ECFF-9DFC-45B5-9531-C7956B3556D9}");
  virtual IPtr<IZtRollPaging> New() = 0;
  virtual IPtr<IZtPsaPaging> NewPsa() = 0;
};

}  // namespace zt
