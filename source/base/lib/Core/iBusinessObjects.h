// The host's business objects as the framework reaches them: the business
// object, its field values and the data-protection refusal, its data rows,
// the JWT settings object, monikers (light references by class and object
// id) and their list, the load cache, the key-structure provider of a
// class's dummy object, and the persist actions of a business class; with
// the records and enumerations they exchange (states, validation results)
// and the wait-window interface data code reports progress through.
//
// The host implements the interfaces; they are contracts, so their
// identifiers and the order of their operations stay as declared.
#pragma once

#include <vector>

#include "base/lib/Core/Backend.Db.Types.h"
#include "base/lib/Core/iFieldDescriptions.h"
#include "platform/rtl/RtlInterface.h"
#include "platform/rtl/RtlSet.h"
#include "zt/zrl/Core.Types.h"
#include "zt/zrl/iGenericsCollections.h"
#include "zt/zrl/uGenericsCollections.h"
#include "zt/zrl/Rc.h"

namespace rtl {
class TStrings;
}

namespace zt {

struct IZtKeysStructure;
struct IZtKeysDefinition;
struct IZtBusinessMoniker;
class TZtCOMObject;
class TZtParameter;
class TZtParameters;
class TZtInputRowBuffer;
class TZtCustomRowBuffer;
class TZtRowBufferStructure;

// ---------------------------------------------------------------------------
// Enumerations

enum TZtBusinessObjectState : Byte { osNew, osUpdated, osInvalid, osDeleted, osMarkForDelete };
using TZtBusinessObjectStates = TSet<TZtBusinessObjectState, Byte>;

enum TZtValidate : Byte { vkFindExact, vkList, vkLookUp, vkFindPart, vkPrefill, vkCorrectSelected };
enum TZtPrefillingMethod : Byte { pmNone, pmOnlyIfOne };
enum TZtEditMethod : Byte {
  emDefault,
  emCombo,
  emVertical,
  emHorizontal,
  emRoll,
  emDirectory,
  emCheckListBox
};
enum TZtPMSystemState : Byte {
  pmssNotSet,
  pmssPlanned,
  pmssInPreparation,
  pmssFinished,
  pmssAnnulled,
  pmssSent,
  pmssApproved,
  pmssUnspecified,
  pmssConfirmed
};
enum TZtJWTSettingArea : Byte { jtsaAPILogin, jtsaExternalAPILogin };
enum TZtObjecSpaceCachingType : Byte {
  oscPersistActionExecute,
  oscBussinesObjectLoadData,
  oscInstanceLoadedBusinessObject
};
using TZtObjecSpaceCachingTypes = TSet<TZtObjecSpaceCachingType, Byte>;
enum TZtSupportsBOCaching : Byte { sbocDisable, sbocEnable };
enum TValidationKind : Byte { vkField, vkObjectField, vkCollectionField };

// ---------------------------------------------------------------------------
// Validation results (a tree: an object or collection field holds the
// results of its items)

struct TValidationInfo {
  Integer fFieldCode = 0;
  String fDescription;   // the error text
  String fDisplayLabel;  // the field's caption
  String fCLSID;         // packed class id of a linked class; empty for none

  static TValidationInfo New(Integer fieldCode, String description, String displayLabel, String clsid) {
    return {fieldCode, std::move(description), std::move(displayLabel), std::move(clsid)};
  }
};

struct TValidationRec {
  String fField;
  TValidationKind fKind = vkObjectField;
  TValidationInfo fInfo;
  TVec<TValidationRec> fItems;

  // A field's result; a null class id is stored as empty text.
  static TValidationRec NewField(Integer fieldCode, String field, String description,
                                 String displayLabel, const TGUID& clsid);
  static TValidationRec NewObjectField(String field, TVec<TValidationRec> items);
  static TValidationRec NewCollectionField(String field, TVec<TValidationRec> items);
};

// ---------------------------------------------------------------------------
// Business objects

struct IZtBusinessObject : virtual IEntity {
  static constexpr TGUID IID = TGUID::Parse("{CA2D6CE2-A9E3-11D1-950D-0000E8D78F59}");

  virtual TZtBusinessObjectStates GetState() = 0;
  virtual String GetOID() = 0;
  virtual Integer GetVersion() = 0;
  virtual String GetDisplayName() = 0;
  virtual String GetDisplayTypeName() = 0;
  virtual String GetDisplayNameForSort() = 0;
  virtual bool GetValidated() = 0;
  virtual bool GetSoftValidated() = 0;
  virtual bool GetIsCorrected() = 0;
  virtual bool IsFieldChange(Integer code) = 0;
  virtual bool IsFieldChange(StringView fieldName) = 0;
  virtual bool IsFieldChange(const std::vector<Integer>& codes) = 0;
  virtual bool IsFieldChange(const std::vector<String>& fieldNames) = 0;
  virtual void GetValidateErrors(rtl::TStrings* strings) = 0;
  virtual String GetValidateTextErrors() = 0;
  virtual TVec<TValidationRec> GetValidations() = 0;
  virtual void ClearValidateErrors() = 0;
  virtual String GetErrorMsg(String& errorFld) = 0;
  virtual bool GetExplicitTransaction() = 0;
  virtual void SetExplicitTransaction(bool value) = 0;
  virtual void New() = 0;
  virtual void NewWithoutIdentity() = 0;
  virtual void Save() = 0;
  virtual void Delete() = 0;
  virtual void MarkForDelete() = 0;
  virtual void Refresh() = 0;
  virtual void Load(StringView oid, TZtParameters* data) = 0;
  virtual bool Test(StringView oid) = 0;
  virtual void BeginUpdate() = 0;
  virtual void EndUpdate(bool callSetUpdateOnFinalEnd) = 0;
  virtual bool Validate() = 0;
  virtual bool Validate(bool validateAll) = 0;
  virtual void SoftValidate() = 0;
  virtual void Correct() = 0;
  virtual bool SoftDelete() = 0;
  virtual bool CanDelete() = 0;
  virtual IPtr<IZtBusinessMoniker> CreateMoniker() = 0;
  virtual void PopulateKeys(rtl::TStrings* keys, IZtKeysDefinition* definition) = 0;
  virtual void BindToMaster(TZtCOMObject* object) = 0;
  virtual void UnbindFromMaster(TZtCOMObject* object) = 0;
  virtual void Assign(IZtBusinessObject* source) = 0;
  virtual void FakeAssign(IZtBusinessObject* source) = 0;
  virtual void Prefill() = 0;
  virtual IPtr<IZtBusinessObject> Clone() = 0;
  virtual TGUID GetSecurityID() = 0;
  virtual TGUID GetDefaultDynSourceID() = 0;
  virtual bool CanModifyField(Integer fieldCode) = 0;
  virtual bool CanModifyField(StringView fieldName) = 0;
  virtual bool CanUpdateField(Integer fieldCode) = 0;
  virtual bool CanUpdateField(StringView fieldName) = 0;
  virtual void BeginModifyFields() = 0;
  virtual void EndModifyFields() = 0;
  virtual void DwarfSave(Integer dwarfCode) = 0;
  virtual void Invalidate() = 0;
  virtual void NeedSave() = 0;
  virtual void NeedValidate() = 0;
  virtual void SetUserFieldByName(StringView name, TZtParameter* value) = 0;
  virtual void GetUserFieldByName(StringView name, TZtParameter* value) = 0;
  virtual bool CanGetUserDefinedFields() = 0;
  virtual String UserDataTableName() = 0;
  virtual String HistoryDataTableName() = 0;
  virtual bool DifferentFromOriginal(Integer fieldCode) = 0;
  virtual bool DifferentFromOriginal(StringView fieldName) = 0;
  virtual bool CanAssignRow() = 0;
  // The original values by result type. Floats and dates are both doubles
  // here, so the date form has a name of its own.
  virtual void GetOriginalValue(StringView fieldName, String& result) = 0;
  virtual void GetOriginalValue(StringView fieldName, double& result) = 0;
  virtual void GetOriginalValue(StringView fieldName, Integer& result) = 0;
  virtual void GetOriginalValue(StringView fieldName, bool& result) = 0;
  virtual void GetOriginalDateTimeValue(StringView fieldName, TDateTime& result) = 0;
  virtual void GetOriginalValues(rtl::TStrings* fields, TZtParameters* values) = 0;
  virtual void CopyFieldValueFrom(IZtBusinessObject* source, StringView fieldName) = 0;
  virtual void CopyFieldValuesFrom(IZtBusinessObject* source, rtl::TStrings* fieldNames,
                                   bool onlyModifiable) = 0;
  virtual void CopyFieldValuesFrom(IZtBusinessObject* source, StringView fieldNames,
                                   bool onlyModifiable) = 0;
  virtual void CopyUserFieldValuesFrom(IZtBusinessObject* source, bool onlyReplicateable,
                                       bool onlyImportable) = 0;
  virtual bool IsSameUserFieldValues(IZtBusinessObject* compare) = 0;
  virtual String GetFieldValueAsString(StringView fieldName) = 0;
  virtual Integer GetFieldValueAsInteger(StringView fieldName) = 0;
  virtual double GetFieldValueAsFloat(StringView fieldName) = 0;
  virtual TDateTime GetFieldValueAsDateTime(StringView fieldName) = 0;
  virtual TDateTime GetFieldValueAsDateTime(Integer fieldCode) = 0;
  virtual bool GetFieldValueAsBoolean(StringView fieldName) = 0;
  virtual TBytes GetFieldValueAsBytes(StringView fieldName) = 0;
  virtual void SetFieldValueAsString(StringView fieldName, StringView value) = 0;
  virtual void SetFieldValueAsInteger(StringView fieldName, Integer value) = 0;
  virtual void SetFieldValueAsFloat(StringView fieldName, double value) = 0;
  virtual void SetFieldValueAsDateTime(StringView fieldName, TDateTime value) = 0;
  virtual void SetFieldValueAsBoolean(StringView fieldName, bool value) = 0;
  virtual void SetFieldValueAsBytes(StringView fieldName, const TBytes& value) = 0;
  virtual bool HasField(StringView fieldName) = 0;
  virtual bool UsingField(StringView fieldName) = 0;
  virtual void MarkAsInvalid(StringView msg) = 0;
  virtual bool SupportsHidden() = 0;
};

// How the values of fields that data protection closes are treated when the
// open fields' values are copied back into the full list.
enum TZtDataProtectionDisabledFieldsFillMode : Byte { dpfmIgnore, dpfmClear, dpfmAnonymize };

struct IZtFieldsStructure;

// The field values and field descriptions of a business object, queried
// from the object.
struct IZtBusinessData : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{4ADA26F7-ACF9-11D1-950D-0000E8D78F59}");
  // Fills the members of `params` (matched by name) with the object's
  // values; with `ignoreDataProtection` also the fields the user may not
  // read.
  virtual void GetFieldValues(TZtParameters* params, bool ignoreDataProtection) = 0;
  // Writes the members of `params` into the object's fields; a field that
  // may not be changed raises ZtError 1531.
  virtual void SetFieldValues(TZtParameters* params) = 0;
  // True when data protection closes some of the fields of `paramsAll` for
  // reading (`write` False) or writing; `paramsEnabled` then holds a list of
  // the open ones.
  virtual bool ExcludeDisabledFields(TZtParameters* paramsAll, IPtr<IRc<TZtParameters>>& paramsEnabled,
                                     bool write, bool ignoreDataProtection) = 0;
  // Copies the values of `paramsEnabled` into the members of `paramsAll` of
  // the same names and treats the closed ones by `mode`.
  virtual void FillValuesFromEnabledFields(TZtParameters* paramsAll, TZtParameters* paramsEnabled,
                                           TZtDataProtectionDisabledFieldsFillMode mode) = 0;
  // The descriptions of the named fields (nil: every field of `kind`).
  virtual IPtr<IZtFieldsStructure> GetFieldDescriptions(rtl::TStrings* fieldNames,
                                                        TZtFieldsSource kind) = 0;
  // Adds a typed member to `data` for each named field (nil: every field).
  virtual void GetFields(rtl::TStrings* list, TZtParameters* data) = 0;
  virtual TZtBusinessFieldDescRecord GetFieldDesc(StringView fieldName) = 0;
  virtual bool FindFieldDesc(StringView fieldName, TZtBusinessFieldDescRecord& fieldDesc) = 0;
  virtual bool FindFieldDesc(Integer fieldCode, TZtBusinessFieldDescRecord& fieldDesc) = 0;
  virtual Integer GetFieldCode(StringView fieldName) = 0;
  // The moniker a link field refers to.
  virtual IPtr<IZtBusinessMoniker> ResolveReference(Integer fieldCode) = 0;
  // The description of the named field (as GetFieldDesc).
  virtual TZtBusinessFieldDescRecord GetFieldDescription(StringView fieldName) = 0;
  // How the field is edited; fills `enumeration` with "name=value" lines.
  virtual TZtEditMethod GetFieldEditMethod(Integer fieldCode, rtl::TStrings* enumeration) = 0;
  // A new parameter typed for the field, owned by the caller; nil when the
  // object has no such field.
  virtual TZtParameter* CreateFieldParamRec(StringView fieldName) = 0;
  // Fills `param` with the value of the field of its name.
  virtual void GetFieldValueRec(TZtParameter* param, TZtDataTypes forbiddenTypes,
                                bool ignoreDataProtection) = 0;
};

// The host's monikers of the rows of a business collection.
struct IZtBusinessMonikerEnumerator : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{9E2C7C41-3C55-4B0F-9A61-0C8B3F2E6D11}");
  virtual bool MoveNext() = 0;
  virtual IPtr<IZtBusinessMoniker> GetCurrent() = 0;
};

struct IZtObjectSpace;

struct IZtBusinessMonikerCollection : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{C45FD5A6-1A62-474E-A91D-4C3B9E1790EF}");
  virtual IPtr<IZtBusinessMonikerEnumerator> GetEnumerator(IInterface* filter) = 0;
  virtual TGUID GetCLSID() = 0;
  virtual IPtr<IZtObjectSpace> GetObjectSpace() = 0;
  virtual Integer GetCount() = 0;
  // A new row object in the collection.
  virtual IPtr<IZtBusinessObject> AddNewObject() = 0;
  // -1 when the object is not in the collection.
  virtual Integer IndexOfObject(IZtBusinessObject* object) = 0;
  virtual void Remove(Integer index) = 0;
  virtual String GetOID(Integer index) = 0;
  virtual IPtr<IZtBusinessObject> GetBusinessObject(Integer index) = 0;
};

struct IZtNotPositionedDataRow : virtual IZtBusinessObject {
  static constexpr TGUID IID = TGUID::Parse("{EEA9B7A0-4C8F-11D2-9912-00E0ED0111A9}");
  // The row's header object.
  virtual IPtr<IZtBusinessMoniker> GetHeader() = 0;
};

// Whether a row's position is to be ignored, asked per header moniker.
using TZtDecisionIgnoreRowPositionFunc = TFuncRef<IPtr<IZtBusinessMoniker>, bool>;

struct IZtDataRow : virtual IZtNotPositionedDataRow {
  static constexpr TGUID IID = TGUID::Parse("{36982361-40EE-11D2-9706-00A0245A4537}");
  virtual Integer GetPosition() = 0;
  virtual Integer GetPositionInterval() = 0;
  virtual void SetPosition(Integer value) = 0;
  virtual Integer GetHighestPosition() = 0;
  virtual TZtDecisionIgnoreRowPositionFunc DecisionIgnoreRowPositionFunc() = 0;
};

// The JWT algorithm ids (run-time library): carried as their ordinal here.
using TZtJWTAlgorithmId = Integer;

struct IZtJWTSetting : virtual IZtBusinessObject {
  static constexpr TGUID IID = TGUID::Parse("{64DFF110-79BE-4A1B-8443-DD69BF575DB3}");
  virtual TZtJWTSettingArea GetArea() = 0;
  virtual bool GetAllowAccessToken() = 0;
  virtual String GetPrivateKey() = 0;
  virtual String GetPrivateKeyDecrypted() = 0;
  virtual Integer GetAccessExpiration() = 0;
  virtual String GetIssuer() = 0;
  virtual bool GetAllowRefreshToken() = 0;
  virtual Integer GetRefreshExpiration() = 0;
  virtual String GetPublicKey() = 0;
  virtual String GetAudience() = 0;
  virtual TZtJWTAlgorithmId GetAlgoritm() = 0;
  virtual void SetArea(TZtJWTSettingArea value) = 0;
  virtual void SetAllowAccessToken(bool value) = 0;
  virtual void SetPrivateKey(StringView value) = 0;
  virtual void SetPrivateKeyDecrypted(StringView value) = 0;
  virtual void SetAccessExpiration(Integer value) = 0;
  virtual void SetIssuer(StringView value) = 0;
  virtual void SetAllowRefreshToken(bool value) = 0;
  virtual void SetRefreshExpiration(Integer value) = 0;
  virtual void SetPublicKey(StringView value) = 0;
  virtual void SetAudience(StringView value) = 0;
  virtual void SetAlgoritm(TZtJWTAlgorithmId value) = 0;
};

struct IZtBusinessMoniker : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{C8AE0621-B1B5-11D1-950D-0000E8D78F59}");
  virtual bool GetConnected() = 0;
  virtual void ConnectToObjectSpace(IInterface* objectSpace) = 0;
  virtual bool GetBinded() = 0;
  virtual String GetOID() = 0;
  virtual IPtr<IZtBusinessObject> GetBusinessObject() = 0;
  virtual TGUID GetCLSID() = 0;
  virtual bool GetIsNull() = 0;
  virtual String GetDisplayName() = 0;
  virtual TZtBusinessObjectStates GetState() = 0;
  virtual String GetName() = 0;
  virtual void SetName(StringView value) = 0;
  virtual void Unbind() = 0;
  virtual void Save() = 0;
  virtual IPtr<IEntityValues> GetEntityValues() = 0;
  virtual void SetEntityValues(IEntityValues* values) = 0;
  virtual bool IsLoaded() = 0;
};

// Raised by the host when data protection refuses access to a value;
// readers catch it by class (descendants included).
RTL_DECLARE_EXCEPTION(EDataProtection, Exception)
RTL_DECLARE_EXCEPTION(EDataProtection_CannotRead, EDataProtection)
RTL_DECLARE_EXCEPTION(EDataProtection_CannotWrite, EDataProtection)

// A list of monikers; it adds nothing to the framework's list.
struct IZtListOfMonikers : virtual IZtList<IPtr<IZtBusinessMoniker>> {
  static constexpr TGUID IID = TGUID::Parse("{192FE827-0F19-4608-8D9F-DB3D9043F26F}");
};

class TZtListOfMonikers : public TZtList<IPtr<IZtBusinessMoniker>>, public virtual IZtListOfMonikers {
 public:
  using inherited = TZtList<IPtr<IZtBusinessMoniker>>;
  ZT_INTERFACE_TABLE(inherited, IZtListOfMonikers)
  // A new, empty list; monikers are told apart by reference.
  static IPtr<IZtListOfMonikers> New();
};

// The load cache's identifier is shared with its internal services
// (uBusinessObjectLoadCache.h), which answer a query by it. So this
// interface has no IID to query by: holders take it from the object they
// create, by direct conversion, and cannot ask an object for it.
struct IZtBusinessObjectLoadCache : virtual IInterface {
  static constexpr TGUID SharedIID = TGUID::Parse("{A17342DB-042D-4207-B7A4-26280F211150}");
  // The object of the class with the identifier, from the cache or loaded
  // (nil when the object space has none).
  virtual IPtr<IZtBusinessObject> LoadBusinessObject(const TGUID& clsid, StringView oid, bool test) = 0;
  virtual void ClearLoadedBusinessObjects() = 0;
};

// Handed out per class by the object space; its operations are not used by
// the framework.
struct IZtBusinessObjectHasScriptCache : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{2B403BE7-EF25-4ADF-807C-C2B17AC4E538}");
};

// Answered by the object space's dummy object of a business class.
struct IZtBusinessObjectKeys : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{A5F0BD80-262C-11D2-950D-0000E8D78F59}");
  // The class's keys named in `keyNames`, in that order (nil: all keys).
  virtual IPtr<IZtKeysStructure> GetKeysStructure(rtl::TStrings* keyNames) = 0;
};

// ---------------------------------------------------------------------------
// Persist actions of a business class

struct IZtCustomPersistAction : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{6A5A1D6C-514D-41D0-9D19-89BB11D115AF}");
  virtual TZtInputRowBuffer* GetInputParams() = 0;
  virtual void ReleaseAction() = 0;
};

struct IZtPersistAction : virtual IZtCustomPersistAction {
  static constexpr TGUID IID = TGUID::Parse("{2F913B67-1B7B-409B-9EF4-3FC2812D4827}");
  virtual bool ReadLine(TZtParameters* params) = 0;
  // True when a result row was read.
  virtual bool ReadLine() = 0;
  // The row just read.
  virtual TZtCustomRowBuffer* GetReadBuffer() = 0;
  virtual Integer GetRowsAffected() = 0;
  virtual void Execute(bool canCache) = 0;
  virtual void ExecuteSQL(StringView sql, bool canCache) = 0;
  virtual void Prepare(TZtRowBufferStructure* structure) = 0;
  virtual void Close() = 0;
};

// ---------------------------------------------------------------------------
// Progress reports of data code

struct IZtWaitWinObject : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{F85E099A-A9B0-4E7F-A4EF-3BF3B8F1B302}");
  // `max` -1: no progress; times in milliseconds.
  virtual void Start(StringView caption, StringView text, Integer max, Integer timeOut) = 0;
  virtual void Stop(Integer timeOut) = 0;
  virtual void StopAll() = 0;
  virtual void Break() = 0;
  virtual void UnBreak() = 0;
  virtual void SetText(StringView text) = 0;
  virtual void SetMax(Integer max) = 0;
  virtual void Reset() = 0;
  virtual bool StepIt() = 0;
};

}  // namespace zt
