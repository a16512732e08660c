// Moniker packages: in-memory lists of references to business objects of one
// class, the data behind the package data sets.
//
// A package (`TZtMonikerPackage`) holds one entry (`TZtPackageItem`) per
// object: its OID, the values of the package's business keys and, while it
// is open, a business moniker. Entries are named by cookies, positions that
// stay valid while other entries come and go (a deleted entry leaves an
// empty slot; `Clear` starts again at 0). Monikers are opened on demand and
// the least recently opened ones are closed again when more than
// `MaxMonikers` are open, down to `MinMonikers`, sparing monikers that
// someone else holds and objects with unsaved changes. The package keeps
// key indexes (`TZtPackageIndex`) once `RebuildIndexes` ran: one on the
// OIDs (position 0, no duplicates) and one per business key, each built in
// bulk the first time it is used and kept up to date while it is active.
//
// A package data collection (`TZtCustPackageDataCollection`) shows the
// entries as data items (`TZtMonikerPackageData`) that refer to them by
// cookie.
//
// Long work (building an index) is reported through a wait-window object;
// the package shows nothing itself. Nothing here takes a lock: a package is
// used from one thread at a time.
#pragma once

#include <memory>
#include <vector>

#include "base/lib/Core/uDataCol.h"
#include "base/lib/Core/uIndexes.h"
#include "platform/rtl/RtlEvents.h"
#include "zt/zrl/uError.h"

namespace rtl {
class TStrings;
}

namespace zt {

class TZtMonikerPackage;
class TZtPackageItem;
class TZtCustPackageDataCollection;
class TZtCustomRowBuffer;
class TZtParameters;
struct IEntityValues;

using TZtGetBusinessObjectEvent = TMethod<void(StringView oid, IPtr<IZtBusinessObject>& object)>;
using TZtFilterItemEvent = TMethod<void(TZtPackageItem* item, bool& accept)>;
using TZtOnProfilerProc = TMethod<void(StringView methodName)>;

// Lets a package's user add the names of further keys.
struct IZtMonikerPackageCustomKeys : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{F74B805E-9AD7-4EDF-B283-97951ACA469A}");
  virtual void Add(rtl::TStrings* keyNames) = 0;
};

// Raised by the filtering key look-up for a failure that is no ZtError.
RTL_DECLARE_EXCEPTION(EPackageGetKeyByName, Exception)

inline constexpr Integer ZtErrDataPackageInvalidCookie = 3301;
inline constexpr Integer ZtErrDataPackageNotIndexed = 3303;
inline constexpr Integer ZtErrDataPackageInvalidIndex = 3304;
inline constexpr Integer ZtErrDataPackageUnknownKey = 3305;
inline constexpr Integer ZtErrDataPackageAddKey = 3306;
inline constexpr Integer ZtErrDataPackageGetKey = 3307;

inline constexpr char16_t SZtDataPackageInvalidCookie[] = u"DataPackageInvalidCookie";
inline constexpr char16_t SZtDataPackageNotIndexed[] = u"DataPackageNotIndexed";
inline constexpr char16_t SZtDataPackageInvalidIndex[] = u"DataPackageInvalidIndex %d";
inline constexpr char16_t SZtDataPackageUnknownKey[] = u"V package není klíč %s (%s)";
inline constexpr char16_t SZtDataPackageAddKey[] = u"Do kľúča %s nie je možné pridať hodnotu.\r\n%s";
inline constexpr char16_t SZtDataPackageGetKey[] = u"Nie je možné vrátiť hodnotu kľúča %d.\r\n%s";
inline constexpr char16_t SZtDataPackageFilterKey[] =
    u"Nie je možné filtrovať za \"%s\". Pokiaľ ide o filtrovanie za def. položku, je možné, že nemáte pre "
    u"tento kľúč aktivované načítanie dát. To je možné zapnúť v agende Definovateľné položky tlačidlom "
    u"\"Načítať dáta\". %s";
inline constexpr char16_t SZtDataPackageCaption[] = u"Balíček - %s";
inline constexpr char16_t SZtDataPackageLoadingKey[] = u"Načítanie dát kľúča - %s...";
inline constexpr char16_t SZtDataPackageLoadingKeyCount[] = u"Načítanie dát kľúča - %s - %d";
inline constexpr char16_t SZtDataPackageSortingKey[] = u"Triedim kľúč - %s";
inline constexpr char16_t SZtDataPackagePrimaryKey[] = u"Primárny kľúč";
inline constexpr char16_t SZtDataPackageExpressionKey[] = u"Expression=";

// ---------------------------------------------------------------------------
// Entries

// One entry: OID, key values in key-description order, the open moniker.
class TZtPackageItem : public TObject {
 public:
  explicit TZtPackageItem(StringView oid) : fOID(oid) {}

  const String& OID() const { return fOID; }
  void SetOID(StringView value) { fOID = String(value); }
  const IPtr<IZtBusinessMoniker>& Moniker() const { return fMoniker; }
  void SetMoniker(IZtBusinessMoniker* value) { fMoniker = value; }
  Integer KeyCount() const { return Integer(fKeys.size()); }
  // Sets the number of keys; the keys count as initialised when above 0.
  void SetKeyCount(Integer value);
  bool KeysInitialized() const { return fKeysInitialized; }

  // Empty while the keys are not initialised; ZtError 3307 for a position
  // outside 0 .. KeyCount - 1.
  String GetKey(Integer index) const;
  // A position at or above KeyCount grows the keys to fit; a negative one
  // raises ZtError 3307.
  void SetKey(Integer index, StringView value);
  // `list` := the key values in order.
  void GetKeys(rtl::TStrings* list) const;
  // The same OID and keys, no moniker (the caller owns it).
  TZtPackageItem* Clone() const;

 private:
  String fOID;
  IPtr<IZtBusinessMoniker> fMoniker;
  std::vector<String> fKeys;
  bool fKeysInitialized = false;
};

// ---------------------------------------------------------------------------
// Indexes

// A key index of a package: the OID (KeyIndex 0) or key KeyIndex - 1 of
// every entry, with the entry's cookie as data.
class TZtPackageIndex : public TZtIndex {
 public:
  TZtPackageIndex(TZtMonikerPackage* package, bool caseSensitive);

  TZtMonikerPackage* Package() const { return fPackage; }
  Integer KeyIndex() const { return fKeyIndex; }
  void SetKeyIndex(Integer value) { fKeyIndex = value; }
  bool Active() const { return fActive; }
  // True builds the index from the package's entries (a failure leaves it
  // inactive); False only clears the flag.
  void SetActive(bool value);
  const String& KeyDisplayName() const { return fKeyDisplayName; }
  void SetKeyDisplayName(StringView value) { fKeyDisplayName = String(value); }
  // The key display name when the package has a description and the key a
  // display name, else "Primárny kľúč"; made on first use and kept.
  const String& IndexName();

  // A failure becomes ZtError 3306 naming the key.
  void AddKey(const String& key, NativeInt dataRef) override;
  // Empties the index and deactivates it.
  void Clear();

 protected:
  void DoEndBuild() override;

 private:
  void Build();

  bool fActive = false;
  Integer fKeyIndex = 0;
  TZtMonikerPackage* fPackage;  // not owned
  String fKeyDisplayName;
  String fIndexName;
  bool fIndexNameMade = false;
};

// ---------------------------------------------------------------------------
// The package

class TZtMonikerPackage : public TObject {
 public:
  TZtMonikerPackage();
  ~TZtMonikerPackage() override;
  TZtMonikerPackage(const TZtMonikerPackage&) = delete;
  TZtMonikerPackage& operator=(const TZtMonikerPackage&) = delete;

  // --- properties --------------------------------------------------------------
  const TGUID& BusinessObjectCLSID() const { return fBusinessObjectCLSID; }
  void SetBusinessObjectCLSID(const TGUID& value) { fBusinessObjectCLSID = value; }
  const IPtr<IZtObjectSpace>& ObjectSpace() const { return fObjectSpace; }
  void SetObjectSpace(IZtObjectSpace* value) { fObjectSpace = value; }
  Integer MaxMonikers() const { return fMaxMonikers; }
  void SetMaxMonikers(Integer value) { fMaxMonikers = value; }
  Integer MinMonikers() const { return fMinMonikers; }
  void SetMinMonikers(Integer value) { fMinMonikers = value; }
  const String& Description() const { return fDescription; }
  void SetDescription(StringView value) { fDescription = String(value); }
  const TZtGetBusinessObjectEvent& OnGetBusinessObject() const { return fOnGetBusinessObject; }
  void SetOnGetBusinessObject(const TZtGetBusinessObjectEvent& value) { fOnGetBusinessObject = value; }
  const TZtFilterItemEvent& OnFilterItem() const { return fOnFilterItem; }
  void SetOnFilterItem(const TZtFilterItemEvent& value) { fOnFilterItem = value; }
  const TZtOnProfilerProc& OnProfilerEnterProc() const { return fOnProfilerEnterProc; }
  void SetOnProfilerEnterProc(const TZtOnProfilerProc& value) { fOnProfilerEnterProc = value; }
  const TZtOnProfilerProc& OnProfilerExitProc() const { return fOnProfilerExitProc; }
  void SetOnProfilerExitProc(const TZtOnProfilerProc& value) { fOnProfilerExitProc = value; }
  const IPtr<IZtWaitWinObject>& WaitWin() const { return fWaitWin; }
  // Ignored when the object space's context reports a process that may not
  // show windows.
  void SetWaitWin(IZtWaitWinObject* value);
  const IPtr<IZtKeysDefinition>& KeysDefinition() const { return fKeysDefinition; }
  bool Indexed() const { return fIndexed; }
  // Slots, deleted ones included.
  Integer Count() const { return Integer(fDataList.size()); }
  Integer UsedItemCount() const { return fUsedItemCount; }
  Integer IndexCount() const { return Integer(fIndexesList.size()); }
  // The cookies of the entries whose moniker the package opened, oldest
  // first.
  const std::vector<Integer>& OpenedCookies() const { return fOpened; }

  // --- cookies -----------------------------------------------------------------
  // -1 when there is none.
  Integer GetFirstCookie() const;
  Integer GetNextCookie(Integer cookie) const;
  bool IsValidCookie(Integer cookie) const;

  // --- adding (each answers the new cookie) --------------------------------------
  // No filter is asked.
  Integer Add(StringView oid);
  // The value at `idIndex` is the OID, the others the keys in order; a
  // single value is the OID whatever `idIndex` says. The filter may reject
  // the entry: the cookie is answered all the same and is then not valid.
  Integer Add(const std::vector<String>& values, Integer idIndex);
  // The buffer's columns in structure order, as text.
  Integer Add(TZtCustomRowBuffer* buffer, Integer idIndex);
  Integer Add(IEntityValues* values);
  // Every parameter's text in order.
  Integer Add(TZtParameters* params, Integer idIndex);
  // The entry opens with the moniker; its keys are read from the object.
  Integer Add(IZtBusinessMoniker* moniker);

  void Delete(Integer cookie);
  void Clear();

  // --- entries -------------------------------------------------------------------
  String GetOID(Integer cookie);
  void SetOID(Integer cookie, StringView value);
  String GetKey(Integer cookie, Integer keyIndex);
  void SetKey(Integer cookie, Integer keyIndex, StringView value);
  // ZtError 3305 for a name the keys definition does not know.
  String GetKeyByName(StringView keyName, Integer cookie);
  // The same, with any failure turned into the filtering message.
  String GetKeyByName(StringView filter, StringView keyName, Integer cookie);
  String GetKeyByExpression(StringView keyExpression, Integer cookie);
  // Reads the entry's key values from its business object (opening its
  // moniker); `isNew` adds them to the active indexes, otherwise changed
  // values are moved there.
  void PopulateKeys(Integer cookie, bool isNew);

  // --- monikers ------------------------------------------------------------------
  IPtr<IZtBusinessMoniker> GetMoniker(Integer cookie);
  // The moniker, told the package's keys definition and the entry's keys.
  IPtr<IZtBusinessMoniker> GetMonikerWithKeys(Integer cookie);
  void ReleaseUnusedMonikers();

  // --- keys definition -------------------------------------------------------------
  // The class's default and internal keys, `defaultKeys` and what
  // `customKeys` adds, as far as the class knows them; `defaultKey` becomes
  // the first non-internal key when the definition lacks it.
  void SetDefaultKeysDefinition(const TGUID& clsid, rtl::TStrings* defaultKeys, String& defaultKey,
                                IZtMonikerPackageCustomKeys* customKeys);

  // --- indexes -------------------------------------------------------------------
  void RebuildIndexes();
  void DeactivateIndexes() { fIndexed = false; }
  // The index, built when it was not active.
  TZtPackageIndex* GetIndex(Integer index);
  TZtPackageIndex* IndexByName(StringView indexName);
  // The first key whose expression is `indexExpression` (ignoring case), -1
  // when none.
  Integer GetKeyIndexByExpression(StringView indexExpression);
  Integer GetIndexByKeyIndex(Integer keyIndex);
  Integer GetIndexByExpression(StringView indexExpression);

  // --- copies and collections ------------------------------------------------------
  // The valid entries renumbered from 0 (OID and keys, no monikers); the
  // caller owns it.
  TZtMonikerPackage* Clone();
  // Object space, class, limits and the same keys definition; no entries.
  TZtMonikerPackage* CloneStructure();
  // One item per valid cookie, in cookie order; the links hear of it once.
  void FillCollection(TZtCustPackageDataCollection* collection);

  // --- wait window -----------------------------------------------------------------
  void WaitWinStart(StringView text);
  void WaitWinStart(StringView text, const TVarRecs& params);
  void WaitWinChangeText(StringView text);
  void WaitWinChangeText(StringView text, const TVarRecs& params);
  void WaitWinStop();

  // The entry of a valid cookie (ZtError 3301 otherwise).
  TZtPackageItem* Item(Integer cookie) const;

 private:
  friend class TZtPackageIndex;

  void CheckIndex(Integer index);
  // The index of key position `keyIndex` when it exists and is active, else
  // nil.
  TZtPackageIndex* ActiveKeyIndex(Integer keyIndex);
  void ForgetOpened(Integer cookie);
  Integer KeyPositionByName(StringView keyName);
  String ClassDescription();
  // Adds the keys of a new entry to the active key indexes; on a failure
  // takes out again what it added and passes the failure on.
  void IndexNewKeys(Integer cookie, const std::vector<String>& keys);
  Integer Filtered(Integer cookie);
  Integer AddValues(std::vector<String> values, Integer idIndex);

  std::vector<std::unique_ptr<TZtPackageItem>> fDataList;
  Integer fUsedItemCount = 0;
  TGUID fBusinessObjectCLSID;
  IPtr<IZtObjectSpace> fObjectSpace;
  std::vector<Integer> fOpened;
  Integer fMaxMonikers = 200;
  Integer fMinMonikers = 100;
  IPtr<IZtKeysDefinition> fKeysDefinition;
  // Position 0: the OID index (empty name); k + 1: key description k.
  std::vector<std::pair<String, std::unique_ptr<TZtPackageIndex>>> fIndexesList;
  bool fIndexed = false;
  String fDescription;
  TZtGetBusinessObjectEvent fOnGetBusinessObject;
  TZtFilterItemEvent fOnFilterItem;
  IPtr<IZtWaitWinObject> fWaitWin;
  TZtOnProfilerProc fOnProfilerEnterProc;
  TZtOnProfilerProc fOnProfilerExitProc;
};

// ---------------------------------------------------------------------------
// Package data items and collections

// A data item over one package entry, named by cookie; the package is the
// collection's data pointer.
class TZtMonikerPackageData : public TZtMonikerData {
 public:
  TZtMonikerPackageData() = default;
  explicit TZtMonikerPackageData(Integer cookie) : fCookie(cookie) {}

  // Nil without a collection; EInvalidCast when the collection's data
  // pointer is no package.
  TZtMonikerPackage* Package() const;
  Integer Cookie() const { return fCookie; }
  // A different cookie tells the collection the key changed.
  void SetCookie(Integer value);

  // The OID when the collection's order is 0 or less, else key Order - 1.
  String GetKey() override;
  // The package's key named by the collection's group key name; empty when
  // not grouped or on any failure.
  String GetGroupKey() override;
  // Saves, then the entry takes the moniker's OID (given on saving).
  void Save() override;
  String GetAdditionalKey(Integer index) override;
  String GetAdditionalKeyByName(StringView name) override;
  String GetAdditionalKeyByExpression(StringView expression) override;
  // The entry's moniker; the first time it is offered the data set's load
  // cache.
  IPtr<IZtBusinessMoniker> GetMoniker() override;
  String GetMonikerOID() override;
  // Whether the entry holds an open moniker (ZtError 3301 for an invalid
  // cookie).
  bool HasMoniker() override;
  // Re-reads the entry's keys; tells the collection when the key or the
  // group key changed.
  void DataChanged() override;

 private:
  void ConnectToExternalLoadCache(IZtBusinessMoniker* moniker);

  Integer fCookie = -1;
  bool fAlreadyCalledConnectToExternalLoadCache = false;
};

// The base of the package collections: items per cookie; descendants make
// the items (`CreateDataItem`).
class TZtCustPackageDataCollection : public TZtDataCollection {
 public:
  using TZtDataCollection::TZtDataCollection;

  // A new item for the cookie, added as AddItem adds it.
  Integer AddCookie(Integer cookie);
  // The first item with that cookie, nil when none.
  TZtDataItem* FindDataItem(Integer cookie);
  // EInvalidCast for an item of another class.
  TZtMonikerPackageData* GetPackageData(Integer index);

 protected:
  // True when the item's moniker is neither bound to its object nor holds
  // entity values (never while the data set is being destroyed).
  bool NeedPrefetch(Integer item, TZtPrefetchDirection direction) override;
  // Loads the values of the fields of the data set for every item's
  // object in one backend run with one cache of received entities, and
  // hands each moniker its values. Backend errors pass on; no moniker gets
  // values then.
  void DoPrefetch(const std::vector<TZtDataItem*>& items) override;
};

}  // namespace zt
