// Extensions of the host's business objects.
//
// A field extension adds one field (by code) to one business object: the
// object routes reading and writing of that field, its life-cycle events and
// validation to it. The fixed uses here stamp the created-at and
// corrected-at times, the creating and correcting users, and a SHA-1 hash of
// the object's data before each save. A factory extension adds such a field
// to a class's structure and an extension instance to each of its objects.
//
// Field infos describe fields an object computes (precision and display
// format of a quantity expressed in a document's unit); a per-object
// registry keeps them. The indivisible-quantity validation checks a
// document row's quantity against the indivisible quantity of its store
// card.
//
// The business objects are the host's: the extensions reach them through
// the interfaces below, which the host implements. An object that lacks one
// raises the platform's interface-cast error. Everything runs on the
// caller's thread.
#pragma once

#include <vector>

#include "base/lib/Core/iBOHostInterfaces.h"
#include "base/lib/Core/iFieldDescriptions.h"
#include "base/lib/Core/uContainers.h"
#include "base/lib/Core/uParams.h"
#include "zt/zrl/iGenericsStrings.h"
#include "zt/zrl/uZtObjects.h"

namespace rtl {
class TStream;
}

namespace zt {

class TZtFieldExtension;

// --- host interfaces --------------------------------------------------------------------

// What an extension asks of the business object it serves.
struct IZtBusinessObjectExtensionInternals : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{D2966CE7-0B03-4107-A6BE-533D1DE8575C}");
  virtual TZtBusinessObjectStates GetState() = 0;
  // A moniker the object owns and caches (the framework passes 1 and 0).
  virtual IPtr<IZtBusinessMoniker> CreateOwnedCachedMoniker(Integer kind, const TGUID& clsid, Integer flags) = 0;
  // Marks the object updated.
  virtual void SetUpdated() = 0;
};

// Attaches an extension to the business object.
struct IZtBOExtensionRegistry : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{4CBBA8EB-74AC-447B-8F9D-CD58A874AC03}");
  virtual void AddExtension(IInterface* extension) = 0;
};

// Finds an attached extension by interface.
struct IZtBOExtensionQuery : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{91C37461-6F65-421F-8A7B-D35C22B799B6}");
  virtual bool FindExtension(const TGUID& iid, IPtr<IInterface>& extension) = 0;
};

// The time the object's stamps take.
struct IZtBOTimeSource : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{BB1D4AA0-547A-11D5-A0BB-001060902721}");
  virtual TDateTime GetStampTime() = 0;
};

// A stream with the object's data (the stream stays the host's).
struct IZtBODataStream : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{F88E73CC-8621-4496-9AA7-D03B831C4645}");
  virtual rtl::TStream* GetDataStream() = 0;
};

// Whether indivisible quantities are checked for the object.
struct IZtIndivisibleQuantityCheck : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{D71D4CC8-BC1D-459C-B06E-7CF7D2E0C80A}");
  virtual bool CheckIndivisibleQuantity() = 0;
};

// Records a validation error of a field; the format takes "%0:s" ... .
struct IZtBOValidationErrors : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{A2284DF5-9307-4565-A85C-CDE5AD35D662}");
  virtual void AddFieldError(Integer fieldCode, StringView format, const std::vector<String>& args) = 0;
};

// A store card's indivisible quantity for a unit of measure.
struct IZtStoreCard : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{275BF642-297F-11D3-9052-005004746B42}");
  virtual double GetIndivisibleQuantity(StringView unit) = 0;
};

// --- extension interfaces -------------------------------------------------------------------

struct IZtBOStructureExtension : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{41A68085-493E-4DCB-80BA-5D29050A5BA1}");
  virtual void Initialize() = 0;
  virtual void InitNewIdentity() = 0;
  virtual void AfterConnect() = 0;
  virtual void BeforeSaveBlock() = 0;
  virtual bool AllowDateValidate(Integer code, bool& value) = 0;
  virtual bool GetFieldValue(Integer code, TZtParameter* value) = 0;
  virtual bool SetFieldValue(Integer code, TZtParameter* value) = 0;
  virtual bool HasField(Integer code) = 0;
  virtual IPtr<IZtBusinessMoniker> ResolveReference(Integer code) = 0;
  virtual bool GetFieldRollInfo(Integer code, TGUID& rollClassID, Integer& rollMask) = 0;
};

struct IZtBOFactoryExtension : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{E69FF5D7-4099-4328-930F-7C4EC10375FC}");
  // A new extension of the factory's class attached to the object.
  virtual void InitObject(TZtCOMObject* object) = 0;
  // Registers the factory's field in the class's structure.
  virtual void RegisterStructure(const TGUID& classID) = 0;
};

struct IZtCreatedAt : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{7CEB91D9-80B6-4D9B-8CEC-B9D443F432BE}");
  virtual TDateTime GetValue() = 0;
  virtual void SetValue(TDateTime value) = 0;
};

struct IZtBOValidationExtension : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{9F0B2B7E-14F5-44E1-9619-F23DEB72013F}");
  virtual bool Validate() = 0;
  virtual bool FieldValidate(Integer code) = 0;
};

// --- field extensions ---------------------------------------------------------------------------

// The implementing object behind an interface (through IZtInstance); nil
// for nil.
TZtCOMObject* ZtInterfaceToCOMObject(IInterface* intf);

class TZtFieldExtension : public TZRLInterfacedObject, public virtual IZtBOStructureExtension {
 public:
  ZT_INTERFACE_TABLE(TZRLInterfacedObject, IZtBOStructureExtension)
  // The object is not counted; an unassigned one is an assertion failure.
  TZtFieldExtension(TZtCOMObject* object, Integer fieldCode);

  void Initialize() override {}
  void InitNewIdentity() override {}
  void AfterConnect() override {}
  void BeforeSaveBlock() override {}
  bool AllowDateValidate(Integer code, bool& value) override { return false; }
  bool GetFieldValue(Integer code, TZtParameter* value) override { return false; }
  bool SetFieldValue(Integer code, TZtParameter* value) override { return false; }
  bool HasField(Integer code) override { return code == fFieldCode; }
  IPtr<IZtBusinessMoniker> ResolveReference(Integer code) override { return nullptr; }
  bool GetFieldRollInfo(Integer code, TGUID& rollClassID, Integer& rollMask) override { return false; }

  Integer FieldCode() const { return fFieldCode; }

 protected:
  // The business object's main interface.
  IInterface* BusinessObjectInterface() const;
  IPtr<IZtBusinessObjectExtensionInternals> GetInternals() const;
  IPtr<IZtObjectSpace> GetObjectSpace() const;

  TZtCOMObject* fObj;
  Integer fFieldCode;
};

// The virtual constructor of a field extension class.
using TZtFieldExtensionClass = IPtr<IZtBOStructureExtension> (*)(TZtCOMObject* object, Integer fieldCode);

template <class E>
IPtr<IZtBOStructureExtension> ZtNewFieldExtension(TZtCOMObject* object, Integer fieldCode) {
  return IPtr<IZtBOStructureExtension>(NewObject<E>(object, fieldCode));
}

class TZtDateTimeExtension : public TZtFieldExtension {
 public:
  using TZtFieldExtension::TZtFieldExtension;
  // 0, without marking the object updated.
  void InitNewIdentity() override { fValue = 0; }
  bool AllowDateValidate(Integer code, bool& value) override;
  bool GetFieldValue(Integer code, TZtParameter* value) override;
  bool SetFieldValue(Integer code, TZtParameter* value) override;
  TDateTime Value() const { return fValue; }
  // A different value (NaN counts as different) marks the object updated.
  void SetValue(TDateTime value);

 protected:
  TDateTime fValue = 0;
};

class TZtCreatedAtExtension : public TZtDateTimeExtension, public virtual IZtCreatedAt {
 public:
  ZT_INTERFACE_TABLE(TZtDateTimeExtension, IZtCreatedAt)
  using TZtDateTimeExtension::TZtDateTimeExtension;
  // A new object takes the time source's time.
  void BeforeSaveBlock() override;
  TDateTime GetValue() override { return fValue; }
  void SetValue(TDateTime value) override { TZtDateTimeExtension::SetValue(value); }
};

class TZtCorrectedAtExtension : public TZtDateTimeExtension, public virtual IZtCreatedAt {
 public:
  ZT_INTERFACE_TABLE(TZtDateTimeExtension, IZtCreatedAt)
  using TZtDateTimeExtension::TZtDateTimeExtension;
  // An object that is not new takes the time source's time.
  void BeforeSaveBlock() override;
  TDateTime GetValue() override { return fValue; }
  void SetValue(TDateTime value) override { TZtDateTimeExtension::SetValue(value); }
};

class TZtStringExtension : public TZtFieldExtension {
 public:
  using TZtFieldExtension::TZtFieldExtension;
  void InitNewIdentity() override;
  bool GetFieldValue(Integer code, TZtParameter* value) override;
  bool SetFieldValue(Integer code, TZtParameter* value) override;
  const String& Value() const { return fValue; }
  // A different text marks the object updated.
  void SetValue(StringView value);

 protected:
  String fValue;
};

class TZtHashSHA1Extension : public TZtStringExtension {
 public:
  using TZtStringExtension::TZtStringExtension;
  // The Base64 text of the SHA-1 digest of the object's data (28 characters).
  void BeforeSaveBlock() override;
};

class TZtBusinessMonikerExtension : public TZtFieldExtension, public virtual IZtBOValidationExtension {
 public:
  ZT_INTERFACE_TABLE(TZtFieldExtension, IZtBOValidationExtension)
  using TZtFieldExtension::TZtFieldExtension;
  ~TZtBusinessMonikerExtension() override;

  // The owned cached moniker of the link's class.
  void Initialize() override;
  // The empty object id.
  void InitNewIdentity() override;
  void AfterConnect() override;
  bool GetFieldValue(Integer code, TZtParameter* value) override;
  bool SetFieldValue(Integer code, TZtParameter* value) override;
  IPtr<IZtBusinessMoniker> ResolveReference(Integer code) override;
  bool GetFieldRollInfo(Integer code, TGUID& rollClassID, Integer& rollMask) override;
  bool Validate() override { return true; }
  bool FieldValidate(Integer code) override;

  virtual IPtr<IZtBusinessMoniker> Value_ID() const { return fValue_ID; }
  // Another object id takes the moniker's value over and marks the object
  // updated.
  virtual void SetValue_ID(IZtBusinessMoniker* value);
  virtual TGUID GetCLSID() = 0;
  virtual TGUID GetRollClassID() = 0;

 protected:
  void SetOIDToCurrentUser();

  IPtr<IZtBusinessMoniker> fValue_ID;
};

// The host's user class and the list users are picked from.
inline constexpr TGUID ZtUserClassID = TGUID::Parse("{6DD78C10-363B-11D4-A0B8-001060902721}");
inline constexpr TGUID ZtUserRollClassID = TGUID::Parse("{09237860-9C07-11D3-A7E4-00E0ED0111A9}");

class TZtCreatedByExtension : public TZtBusinessMonikerExtension {
 public:
  using TZtBusinessMonikerExtension::TZtBusinessMonikerExtension;
  // The current user (instead of the empty object id).
  void InitNewIdentity() override { SetOIDToCurrentUser(); }
  TGUID GetCLSID() override { return ZtUserClassID; }
  TGUID GetRollClassID() override { return ZtUserRollClassID; }
};

class TZtCorrectedByExtension : public TZtBusinessMonikerExtension {
 public:
  using TZtBusinessMonikerExtension::TZtBusinessMonikerExtension;
  // An object that is not new takes the current user.
  void BeforeSaveBlock() override;
  TGUID GetCLSID() override { return ZtUserClassID; }
  TGUID GetRollClassID() override { return ZtUserRollClassID; }
};

class TZtFieldFactoryExtension : public TZRLInterfacedObject, public virtual IZtBOFactoryExtension {
 public:
  ZT_INTERFACE_TABLE(TZRLInterfacedObject, IZtBOFactoryExtension)
  TZtFieldFactoryExtension(TZtFieldExtensionClass extensionClass, const TZtBusinessFieldDescRecord& record)
      : fExtensionClass(extensionClass), fField(record) {}
  void InitObject(TZtCOMObject* object) override;
  void RegisterStructure(const TGUID& classID) override;
  const TZtBusinessFieldDescRecord& Field() const { return fField; }

 private:
  TZtFieldExtensionClass fExtensionClass;
  TZtBusinessFieldDescRecord fField;
};

// --- field infos ----------------------------------------------------------------------------------

struct IZtFieldInfo : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{3D002346-B077-4BB1-BB41-63C7FFC91269}");
  virtual Integer GetCode() = 0;
  virtual String GetName() = 0;
  virtual String GetDisplayLabel() = 0;
  virtual Integer GetSize() = 0;
  virtual Integer GetPrecision() = 0;
  virtual Integer GetDisplayPrecision() = 0;
  virtual String GetDisplayFormat() = 0;
  virtual bool Validate() = 0;
};

struct IZtUnitQuantityFieldInfo : virtual IZtFieldInfo {
  static constexpr TGUID IID = TGUID::Parse("{37285565-0477-4499-AAD2-FF47DC650B63}");
  virtual bool TestForIndivisibleQuantity(double indivisibleQuantity) = 0;
};

struct IZtFieldInfoExtension : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{05697D2C-FC0F-4816-A91F-278193DD3DD1}");
  virtual void AddField(IZtFieldInfo* field) = 0;
  virtual IPtr<IZtFieldInfo> FindField(StringView name) = 0;
  virtual IPtr<IZtFieldInfo> GetField(StringView name) = 0;
};

// A quantity expressed in a unit: its precision depends on the object's
// current unit rate.
class TZtUnitQuantityFieldInfo : public TZRLInterfacedObject, public virtual IZtUnitQuantityFieldInfo {
 public:
  ZT_INTERFACE_TABLE(TZRLInterfacedObject, IZtUnitQuantityFieldInfo, IZtFieldInfo)
  TZtUnitQuantityFieldInfo(IZtBusinessObject* object, StringView name, StringView unitRateField,
                           StringView quantityField);

  Integer GetCode() override { return fCode; }
  String GetName() override { return fName; }
  String GetDisplayLabel() override;
  Integer GetSize() override { return fSize; }
  // The quantity's precision less the decimal places of the unit rate.
  Integer GetPrecision() override;
  Integer GetDisplayPrecision() override { return fPrecision; }
  String GetDisplayFormat() override;
  bool Validate() override { return true; }
  bool TestForIndivisibleQuantity(double indivisibleQuantity) override;

 protected:
  IPtr<IZtBusinessObject> BusinessObject() const;

  TZtCOMObject* fObj;
  Integer fCode = 0;
  String fName;
  String fDisplayLabel;
  bool fDisplayLabelRead = false;
  Integer fSize = 0;
  Integer fPrecision = 0;
  String fUnitRateField;
  String fQuantityField;
  Integer fQuantityPrecision = 0;
};

// The same with the field itself as the quantity and a quantity precision
// of 6.
class TZtUnitQuantityWithoutQuantityFieldInfo : public TZtUnitQuantityFieldInfo {
 public:
  TZtUnitQuantityWithoutQuantityFieldInfo(IZtBusinessObject* object, StringView name, StringView unitRateField);
};

class TZtFieldInfoExtension : public TZRLInterfacedObject,
                              public virtual IZtBOValidationExtension,
                              public virtual IZtFieldInfoExtension {
 public:
  ZT_INTERFACE_TABLE(TZRLInterfacedObject, IZtBOValidationExtension, IZtFieldInfoExtension)
  TZtFieldInfoExtension();
  // A second field info of one name is an assertion failure.
  void AddField(IZtFieldInfo* field) override;
  IPtr<IZtFieldInfo> FindField(StringView name) override;
  // Nil is an assertion failure.
  IPtr<IZtFieldInfo> GetField(StringView name) override;
  bool Validate() override { return true; }
  // False when a field info of the code answers False.
  bool FieldValidate(Integer code) override;

 private:
  std::vector<IPtr<IZtFieldInfo>> fFields;
  IPtr<IZtStrings<Integer>> fNames;
};

inline constexpr char16_t SZtIndivisibleQuantityMessage[] =
    u"Zadané množstvo musí rešpektovať nedeliteľné množstvo %0:s pre jednotku %1:s na skladovej karte %2:s.";
// The company parameter that switches the indivisible-quantity check off.
inline constexpr TGUID ZtIndivisibleQuantityParameter = TGUID::Parse("{687E45B7-F12A-43A5-826D-9D7014C91B25}");

class TZtIndivisibleQuantityValidationExtension : public TZRLInterfacedObject,
                                                  public virtual IZtBOValidationExtension {
 public:
  ZT_INTERFACE_TABLE(TZRLInterfacedObject, IZtBOValidationExtension)
  TZtIndivisibleQuantityValidationExtension(IZtBusinessObject* object, StringView quantityField,
                                            StringView storeCardField, StringView qUnitField, StringView unitRateField,
                                            StringView rowTypeField, StringView validationMessage);
  ~TZtIndivisibleQuantityValidationExtension() override;
  bool Validate() override { return true; }
  // False (with the error recorded) for a quantity of a goods row that is
  // no multiple of its store card's indivisible quantity.
  bool FieldValidate(Integer code) override;

 private:
  IInterface* BusinessObjectInterface() const;
  bool CheckEnabled();
  double IndivisibleQuantity();

  TZtCOMObject* fObj;
  String fQuantityField;
  Integer fFldQuantity = 0;
  String fStoreCardField;
  String fQUnitField;
  String fUnitRateField;
  String fRowTypeField;
  Integer fFldRowType = 0;
  String fStoreCard_ID;
  String fQUnit;
  double fUnitRate = 0;
  double fIndivisibleQuantity = 0;
  String fValidationMessage;
};

// --- total-price validation and assign functions --------------------------------------------------

// Reads a field of business data into a typed parameter (`extra` is nil in
// every framework call).
struct IZtBOFieldValueReader : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{978983EE-A77E-486D-8F3B-3E4E7FEDFBE3}");
  virtual void GetFieldValue(Integer fieldCode, TZtParameters* value, IInterface* extra) = 0;
};

// A row with an alternative total price: only asked whether a row answers it.
struct IZtAlternativeTotalPrice : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{3CACBCF2-56BD-4F5F-B86E-823CABFAB8BA}");
};

struct IZtAlternativeTotalPriceValue : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{65D2126D-9AE1-4117-9634-AC52A2968699}");
  // A total price the row accepts as well.
  virtual double GetAlternativeTotalPrice() = 0;
};

// A header that is itself a row of another header.
struct IZtNestedDataRow : virtual IZtBusinessObject {
  static constexpr TGUID IID = TGUID::Parse("{B32A8579-5497-4E87-AB00-F24A742DCE8B}");
  // The moniker of its own header.
  virtual IPtr<IZtBusinessMoniker> GetNestedHeader() = 0;
};

// A host function that assigns part of a business object from another one.
struct IZtBOAssignFunc : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{6895D413-1981-482A-B539-E261346EFF88}");
  virtual TGUID GetID() = 0;
  // Whether the function takes part.
  virtual bool GetActive() = 0;
  virtual void AssignFrom(IZtBusinessObject* source) = 0;
  // Takes over from the source object's function of the same identifier.
  virtual void TakeOver(IZtBOAssignFunc* source) = 0;
  virtual void SaveRelatedObjects() = 0;
};

struct IZtBOAssignExtension : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{0EC2BEB3-1493-428F-8ABC-FA19829B53C3}");
  virtual void AddAssignFunc(IZtBOAssignFunc* assignFunc) = 0;
  virtual void Assign(IZtBusinessObject* source) = 0;
  virtual void SaveRelatedObjectsFromAssign() = 0;
  virtual IPtr<IZtBOAssignFunc> GetAssignFunc(Integer index) = 0;
  virtual Integer GetCount() = 0;
  // The first function of that identifier; nil when there is none.
  virtual IPtr<IZtBOAssignFunc> FindAssignFunc(const TGUID& id) = 0;
};

inline constexpr char16_t SZtTotalPriceMessage[] =
    u"Nesúhlasí celková cena %0:s voči jednotkovej cene %1:s a množstvu %2:s %3:s";

// Checks a document row's total price against unit price x quantity / unit
// rate (rounded by the header's price-precision kind).
class TZtTotalPriceValidationExtension : public TZRLInterfacedObject, public virtual IZtBOValidationExtension {
 public:
  ZT_INTERFACE_TABLE(TZRLInterfacedObject, IZtBOValidationExtension)
  explicit TZtTotalPriceValidationExtension(IZtBusinessObject* object);
  bool Validate() override { return true; }
  // False (with the error recorded) when a changed new or updated row's
  // total price differs from the expected one.
  bool FieldValidate(Integer code) override;

 private:
  IInterface* BusinessObjectInterface() const;
  double ReadFloat(Integer code);
  // The header's price-precision kind; -1 for none.
  Integer HeaderPricePrecision();

  TZtCOMObject* fObj;
  Integer fFldTotalPrice = 0;
  Integer fFldUnitPrice = 0;
  Integer fFldQuantity = 0;
  Integer fFldUnitRate = 0;
  bool fLoadedHeaderFieldCodePricePrecision = false;
  Integer fFldHeaderPricePrecision = -1;
  Integer fFldTotalPricePrecision = 0;
  Integer fFldUnitPricePrecision = 0;
  Integer fFldQuantityPrecision = 0;
  Integer fFldUnitRatePrecision = 0;
};

// The assign functions of one business object, run in the order added.
class TZtAssignExtension : public TZRLInterfacedObject, public virtual IZtBOAssignExtension {
 public:
  ZT_INTERFACE_TABLE(TZRLInterfacedObject, IZtBOAssignExtension)
  TZtAssignExtension();
  void AddAssignFunc(IZtBOAssignFunc* assignFunc) override;
  // Every function takes over from its counterpart in the source's
  // extension (when the source has one), then the active ones assign from
  // the source. A source without an assign extension is an interface-cast
  // error.
  void Assign(IZtBusinessObject* source) override;
  void SaveRelatedObjectsFromAssign() override;
  IPtr<IZtBOAssignFunc> GetAssignFunc(Integer index) override;
  Integer GetCount() override;
  IPtr<IZtBOAssignFunc> FindAssignFunc(const TGUID& id) override;

 private:
  IPtr<IZtInterfaceList> fAssignFuncs;
};

// --- class functions -------------------------------------------------------------------------------

struct CFxBOExt {
  CFxBOExt() = delete;
  static IPtr<IZtBOFactoryExtension> CreatedAt(Integer fieldCode);
  static IPtr<IZtBOFactoryExtension> CorrectedAt(Integer fieldCode);
  static IPtr<IZtBOFactoryExtension> CreatedBy(Integer fieldCode);
  static IPtr<IZtBOFactoryExtension> CorrectedBy(Integer fieldCode);
  static IPtr<IZtBOFactoryExtension> HashSHA1(Integer fieldCode);

  // Registers a field info with the object (making its registry on first
  // need).
  static void AddFieldInfo(IZtBusinessObject* object, IZtFieldInfo* field);
  // Nil unless the object answers the registry and knows the name.
  static IPtr<IZtFieldInfo> FindFieldInfo(IZtBusinessObject* object, StringView fieldName);
  // Nil is an assertion failure "Field info "%s" not found".
  static IPtr<IZtFieldInfo> GetFieldInfo(IZtBusinessObject* object, StringView fieldName);
  static IPtr<IZtFieldInfo> UnitQuantityField(IZtBusinessObject* object, StringView name, StringView unitRateField,
                                              StringView quantityField);
  static IPtr<IZtFieldInfo> UnitQuantityWithOutQuantityField(IZtBusinessObject* object, StringView name,
                                                             StringView unitRateField);
  static IPtr<IZtBOValidationExtension> IndivisibleQuantityValidation(
      IZtBusinessObject* object, StringView quantityField, StringView storeCardField, StringView qUnitField,
      StringView unitRateField, StringView rowTypeField, StringView validationMessage);
  // A new total-price validation of the object; the caller attaches it.
  static IPtr<IZtBOValidationExtension> TotalPriceValidation(IZtBusinessObject* object);
  // Adds the function to the object's assign extension, attaching a new
  // extension on first need (a nil object is an assertion failure).
  static void AddAssignFunc(IZtBusinessObject* object, IZtBOAssignFunc* assignFunc);
};

}  // namespace zt
