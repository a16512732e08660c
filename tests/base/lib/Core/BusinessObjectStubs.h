// Stand-ins for the host's business objects, object space and monikers:
// every operation raises ENotImplemented naming itself, so a test fake
// overrides only what the code under test may call and learns at once of
// any other call.
#pragma once

#include "base/lib/Core/iObjectSpaces.h"
#include "platform/rtl/RtlException.h"

namespace botest {

using namespace zt;

// Always leaves by throwing, and [[noreturn]] tells the compiler so: that is why the overrides
// below can have a value return type and no return statement. Changing this to log and carry on
// would be undefined behaviour, both here and in each caller that owes a value. Inline lets the
// header be included in several test sources without duplicate definitions. Code under test that
// catches exceptions broadly can swallow this one, so a failure may show up only indirectly.
[[noreturn]] inline void Unexpected(const char16_t* name) {
  // The explicit String makes + a string concatenation; two bare char16_t pointers could not be
  // added. A call to GetOID therefore reads "Not expected in this test: GetOID". The name is typed
  // by hand at each call, so renaming a method means changing its literal too.
  throw ENotImplemented(String(u"Not expected in this test: ") + name);
}

// Over any counted base class (the host's objects derive from the COM
// object base).
template <class Base>
class TStubBusinessObjectOn : public Base, public virtual IZtBusinessObject {
 public:
  // IEntity is listed beside the direct bases although the class head does not name it. Because
  // IZtBusinessObject is a virtual base, a fake that also inherits it virtually by another path
  // holds one shared subobject, and the overrides here serve both paths.
  ZT_INTERFACE_TABLE(Base, IZtBusinessObject, IEntity)
  TZtBusinessObjectStates GetState() override { Unexpected(u"GetState"); }
  String GetOID() override { Unexpected(u"GetOID"); }
  Integer GetVersion() override { Unexpected(u"GetVersion"); }
  String GetDisplayName() override { Unexpected(u"GetDisplayName"); }
  String GetDisplayTypeName() override { Unexpected(u"GetDisplayTypeName"); }
  String GetDisplayNameForSort() override { Unexpected(u"GetDisplayNameForSort"); }
  bool GetValidated() override { Unexpected(u"GetValidated"); }
  bool GetSoftValidated() override { Unexpected(u"GetSoftValidated"); }
  bool GetIsCorrected() override { Unexpected(u"GetIsCorrected"); }
  // The four overloads raise the same text, so the message does not tell whether a code, a name or
  // a list was passed. A fake that overrides just one hides the other three for calls made through
  // the fake's own type, unless it adds a using declaration; calls through the interface still
  // reach the stubs.
  bool IsFieldChange(Integer code) override { Unexpected(u"IsFieldChange"); }
  bool IsFieldChange(StringView fieldName) override { Unexpected(u"IsFieldChange"); }
  bool IsFieldChange(const std::vector<Integer>& codes) override { Unexpected(u"IsFieldChange"); }
  bool IsFieldChange(const std::vector<String>& fieldNames) override { Unexpected(u"IsFieldChange"); }
  void GetValidateErrors(rtl::TStrings* strings) override { Unexpected(u"GetValidateErrors"); }
  String GetValidateTextErrors() override { Unexpected(u"GetValidateTextErrors"); }
  TVec<TValidationRec> GetValidations() override { Unexpected(u"GetValidations"); }
  void ClearValidateErrors() override { Unexpected(u"ClearValidateErrors"); }
  // Throws before errorFld is written, so the caller's string keeps its earlier value.
  String GetErrorMsg(String& errorFld) override { Unexpected(u"GetErrorMsg"); }
  // Getter and setter share no field. A fake that needs the flag to survive a round trip must
  // override both and hold the value itself.
  bool GetExplicitTransaction() override { Unexpected(u"GetExplicitTransaction"); }
  void SetExplicitTransaction(bool value) override { Unexpected(u"SetExplicitTransaction"); }
  void New() override { Unexpected(u"New"); }
  void NewWithoutIdentity() override { Unexpected(u"NewWithoutIdentity"); }
  void Save() override { Unexpected(u"Save"); }
  void Delete() override { Unexpected(u"Delete"); }
  void MarkForDelete() override { Unexpected(u"MarkForDelete"); }
  void Refresh() override { Unexpected(u"Refresh"); }
  void Load(StringView oid, TZtParameters* data) override { Unexpected(u"Load"); }
  bool Test(StringView oid) override { Unexpected(u"Test"); }
  // A fake that overrides this usually needs EndUpdate as well, since code that opens the bracket
  // will close it. If the close comes from a guard's destructor, the throwing stub ends the
  // process instead of failing the test, because destructors are noexcept by default.
  void BeginUpdate() override { Unexpected(u"BeginUpdate"); }
  void EndUpdate(bool callSetUpdateOnFinalEnd) override { Unexpected(u"EndUpdate"); }
  // Does not forward to the bool overload. Overriding Validate(bool) alone leaves a plain
  // Validate() call throwing.
  bool Validate() override { Unexpected(u"Validate"); }
  bool Validate(bool validateAll) override { Unexpected(u"Validate"); }
  void SoftValidate() override { Unexpected(u"SoftValidate"); }
  void Correct() override { Unexpected(u"Correct"); }
  bool SoftDelete() override { Unexpected(u"SoftDelete"); }
  bool CanDelete() override { Unexpected(u"CanDelete"); }
  // A fake can return an object derived from TStubMoniker here, so that calls on the moniker are
  // checked in the same way.
  IPtr<IZtBusinessMoniker> CreateMoniker() override { Unexpected(u"CreateMoniker"); }
  void PopulateKeys(rtl::TStrings* keys, IZtKeysDefinition* definition) override { Unexpected(u"PopulateKeys"); }
  void BindToMaster(TZtCOMObject* object) override { Unexpected(u"BindToMaster"); }
  void UnbindFromMaster(TZtCOMObject* object) override { Unexpected(u"UnbindFromMaster"); }
  void Assign(IZtBusinessObject* source) override { Unexpected(u"Assign"); }
  void FakeAssign(IZtBusinessObject* source) override { Unexpected(u"FakeAssign"); }
  void Prefill() override { Unexpected(u"Prefill"); }
  IPtr<IZtBusinessObject> Clone() override { Unexpected(u"Clone"); }
  TGUID GetSecurityID() override { Unexpected(u"GetSecurityID"); }
  TGUID GetDefaultDynSourceID() override { Unexpected(u"GetDefaultDynSourceID"); }
  // Lookup by code and lookup by name are separate stubs with no mapping between them. A fake
  // should answer whichever form the code under test uses, or both consistently; the same goes for
  // CanUpdateField and DifferentFromOriginal.
  bool CanModifyField(Integer fieldCode) override { Unexpected(u"CanModifyField"); }
  bool CanModifyField(StringView fieldName) override { Unexpected(u"CanModifyField"); }
  bool CanUpdateField(Integer fieldCode) override { Unexpected(u"CanUpdateField"); }
  bool CanUpdateField(StringView fieldName) override { Unexpected(u"CanUpdateField"); }
  void BeginModifyFields() override { Unexpected(u"BeginModifyFields"); }
  void EndModifyFields() override { Unexpected(u"EndModifyFields"); }
  void DwarfSave(Integer dwarfCode) override { Unexpected(u"DwarfSave"); }
  void Invalidate() override { Unexpected(u"Invalidate"); }
  void NeedSave() override { Unexpected(u"NeedSave"); }
  void NeedValidate() override { Unexpected(u"NeedValidate"); }
  void SetUserFieldByName(StringView name, TZtParameter* value) override { Unexpected(u"SetUserFieldByName"); }
  void GetUserFieldByName(StringView name, TZtParameter* value) override { Unexpected(u"GetUserFieldByName"); }
  bool CanGetUserDefinedFields() override { Unexpected(u"CanGetUserDefinedFields"); }
  String UserDataTableName() override { Unexpected(u"UserDataTableName"); }
  String HistoryDataTableName() override { Unexpected(u"HistoryDataTableName"); }
  bool DifferentFromOriginal(Integer fieldCode) override { Unexpected(u"DifferentFromOriginal"); }
  bool DifferentFromOriginal(StringView fieldName) override { Unexpected(u"DifferentFromOriginal"); }
  bool CanAssignRow() override { Unexpected(u"CanAssignRow"); }
  // The type of the result variable picks the overload: a double variable reaches the double
  // version, a String variable this one. Each needs its own override, and result stays unchanged
  // when the stub throws.
  void GetOriginalValue(StringView fieldName, String& result) override { Unexpected(u"GetOriginalValue"); }
  void GetOriginalValue(StringView fieldName, double& result) override { Unexpected(u"GetOriginalValue"); }
  void GetOriginalValue(StringView fieldName, Integer& result) override { Unexpected(u"GetOriginalValue"); }
  void GetOriginalValue(StringView fieldName, bool& result) override { Unexpected(u"GetOriginalValue"); }
  void GetOriginalDateTimeValue(StringView fieldName, TDateTime& result) override { Unexpected(u"GetOriginalDateTimeValue"); }
  void GetOriginalValues(rtl::TStrings* fields, TZtParameters* values) override { Unexpected(u"GetOriginalValues"); }
  void CopyFieldValueFrom(IZtBusinessObject* source, StringView fieldName) override { Unexpected(u"CopyFieldValueFrom"); }
  void CopyFieldValuesFrom(IZtBusinessObject* source, rtl::TStrings* fieldNames, bool onlyModifiable) override { Unexpected(u"CopyFieldValuesFrom"); }
  void CopyFieldValuesFrom(IZtBusinessObject* source, StringView fieldNames, bool onlyModifiable) override { Unexpected(u"CopyFieldValuesFrom"); }
  void CopyUserFieldValuesFrom(IZtBusinessObject* source, bool onlyReplicateable, bool onlyImportable) override { Unexpected(u"CopyUserFieldValuesFrom"); }
  bool IsSameUserFieldValues(IZtBusinessObject* compare) override { Unexpected(u"IsSameUserFieldValues"); }
  // The typed accessors do not convert through one another. Overriding the string getter does not
  // make GetFieldValueAsInteger work for the same field, and the setters keep nothing for a getter
  // to return.
  String GetFieldValueAsString(StringView fieldName) override { Unexpected(u"GetFieldValueAsString"); }
  Integer GetFieldValueAsInteger(StringView fieldName) override { Unexpected(u"GetFieldValueAsInteger"); }
  double GetFieldValueAsFloat(StringView fieldName) override { Unexpected(u"GetFieldValueAsFloat"); }
  // Dates are the one typed read here that also has an overload by field code, so a fake with date
  // fields may need both.
  TDateTime GetFieldValueAsDateTime(StringView fieldName) override { Unexpected(u"GetFieldValueAsDateTime"); }
  TDateTime GetFieldValueAsDateTime(Integer fieldCode) override { Unexpected(u"GetFieldValueAsDateTime"); }
  bool GetFieldValueAsBoolean(StringView fieldName) override { Unexpected(u"GetFieldValueAsBoolean"); }
  TBytes GetFieldValueAsBytes(StringView fieldName) override { Unexpected(u"GetFieldValueAsBytes"); }
  void SetFieldValueAsString(StringView fieldName, StringView value) override { Unexpected(u"SetFieldValueAsString"); }
  void SetFieldValueAsInteger(StringView fieldName, Integer value) override { Unexpected(u"SetFieldValueAsInteger"); }
  void SetFieldValueAsFloat(StringView fieldName, double value) override { Unexpected(u"SetFieldValueAsFloat"); }
  void SetFieldValueAsDateTime(StringView fieldName, TDateTime value) override { Unexpected(u"SetFieldValueAsDateTime"); }
  void SetFieldValueAsBoolean(StringView fieldName, bool value) override { Unexpected(u"SetFieldValueAsBoolean"); }
  void SetFieldValueAsBytes(StringView fieldName, const TBytes& value) override { Unexpected(u"SetFieldValueAsBytes"); }
  // Throws instead of answering false. Code that probes for a field before reading it stops at the
  // probe, so a fake with field values normally overrides this along with the getters.
  bool HasField(StringView fieldName) override { Unexpected(u"HasField"); }
  bool UsingField(StringView fieldName) override { Unexpected(u"UsingField"); }
  void MarkAsInvalid(StringView msg) override { Unexpected(u"MarkAsInvalid"); }
  bool SupportsHidden() override { Unexpected(u"SupportsHidden"); }
  // The exception comes from this call itself, not from running a returned operation later. A fake
  // with nothing to load can return an empty vector.
  TVec<TOp<TEntityProc>> GetLoadOps(const String& objId) override { Unexpected(u"GetLoadOps"); }
  bool CanLoadNested() override { Unexpected(u"CanLoadNested"); }
};

using TStubBusinessObject = TStubBusinessObjectOn<TInterfacedObject>;

// The business data of an object, every operation unexpected.
struct TStubBusinessData : public virtual IZtBusinessData {
  // This struct names no counted base and no interface table, unlike the other stubs, so it adds
  // neither by itself. The virtual base lets a fake combine it with a business object stub.
  void GetFieldValues(TZtParameters*, bool) override { Unexpected(u"GetFieldValues"); }
  void SetFieldValues(TZtParameters*) override { Unexpected(u"SetFieldValues"); }
  // Neither the bool result nor the IPtr reference is set before the throw, so a caller that
  // catches the exception must not read meaning into either.
  bool ExcludeDisabledFields(TZtParameters*, IPtr<IRc<TZtParameters>>&, bool, bool) override {
    Unexpected(u"ExcludeDisabledFields");
  }
  void FillValuesFromEnabledFields(TZtParameters*, TZtParameters*, TZtDataProtectionDisabledFieldsFillMode) override {
    Unexpected(u"FillValuesFromEnabledFields");
  }
  IPtr<IZtFieldsStructure> GetFieldDescriptions(rtl::TStrings*, TZtFieldsSource) override {
    Unexpected(u"GetFieldDescriptions");
  }
  void GetFields(rtl::TStrings*, TZtParameters*) override { Unexpected(u"GetFields"); }
  TZtBusinessFieldDescRecord GetFieldDesc(StringView) override { Unexpected(u"GetFieldDesc"); }
  // A missing field is reported here by the exception, not by false. A test of the not-found path
  // must override this to return false, and the overload by code separately.
  bool FindFieldDesc(StringView, TZtBusinessFieldDescRecord&) override { Unexpected(u"FindFieldDesc"); }
  bool FindFieldDesc(Integer, TZtBusinessFieldDescRecord&) override { Unexpected(u"FindFieldDesc"); }
  Integer GetFieldCode(StringView) override { Unexpected(u"GetFieldCode"); }
  IPtr<IZtBusinessMoniker> ResolveReference(Integer) override { Unexpected(u"ResolveReference"); }
  TZtBusinessFieldDescRecord GetFieldDescription(StringView) override { Unexpected(u"GetFieldDescription"); }
  TZtEditMethod GetFieldEditMethod(Integer, rtl::TStrings*) override { Unexpected(u"GetFieldEditMethod"); }
  // The return type is a raw pointer, which does not show who frees the record. Check the
  // interface's contract before returning one from a fake.
  TZtParameter* CreateFieldParamRec(StringView) override { Unexpected(u"CreateFieldParamRec"); }
  void GetFieldValueRec(TZtParameter*, TZtDataTypes, bool) override { Unexpected(u"GetFieldValueRec"); }
};

// Unlike the business object stub, this one is fixed to TInterfacedObject and is not a template
// over its base.
class TStubObjectSpace : public TInterfacedObject, public virtual IZtObjectSpace {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtObjectSpace, IZtObjectSpaceCommonServices)
  IPtr<IConnectionItem> GetConnection() override { Unexpected(u"GetConnection"); }
  String GetConnectionName() override { Unexpected(u"GetConnectionName"); }
  IPtr<IZtBusinessClass> GetBusinessClass(const TGUID& clsid) override { Unexpected(u"GetBusinessClass"); }
  // Overriding only this can hide the first failure. If Commit then throws and the caller's
  // handler calls RollBack, that stub throws as well, and the message that gets out names RollBack
  // instead of Commit.
  void StartTransaction(TZtTransactionType transactionType) override { Unexpected(u"StartTransaction"); }
  void Commit() override { Unexpected(u"Commit"); }
  void RollBack() override { Unexpected(u"RollBack"); }
  void Open(const TGUID& connection, StringView passphrase, bool isSupporting) override { Unexpected(u"Open"); }
  void OpenInServiceMode(const TGUID& connection) override { Unexpected(u"OpenInServiceMode"); }
  // The callback is not run, so the work inside it does not happen. A fake that wants that work
  // exercised has to invoke proc itself, and the TBoolFunc overload has to return a result too.
  void UseCache(TZtObjecSpaceCachingTypes cachingTypes, const TProc& proc) override { Unexpected(u"UseCache"); }
  bool UseCache(TZtObjecSpaceCachingTypes cachingTypes, const TBoolFunc& func) override { Unexpected(u"UseCache"); }
  IPtr<IZtObjectSpaceCache> GetCache() override { Unexpected(u"GetCache"); }
  void DeprecatedStartBussinesObjectLoadDataCaching() override { Unexpected(u"DeprecatedStartBussinesObjectLoadDataCaching"); }
  void DeprecatedStopBussinesObjectLoadDataCaching() override { Unexpected(u"DeprecatedStopBussinesObjectLoadDataCaching"); }
  void SuspendQueryCaching() override { Unexpected(u"SuspendQueryCaching"); }
  void ResumeQueryCaching() override { Unexpected(u"ResumeQueryCaching"); }
  bool GetQueryCaching() override { Unexpected(u"GetQueryCaching"); }
  bool GetQueryCachingSuspended() override { Unexpected(u"GetQueryCachingSuspended"); }
  IPtr<IZtManagedCache<String, TActionResult>> GetQueryCache() override { Unexpected(u"GetQueryCache"); }
  bool GetBussinesObjectLoadDataCaching() override { Unexpected(u"GetBussinesObjectLoadDataCaching"); }
  bool GetBussinesObjectCaching() override { Unexpected(u"GetBussinesObjectCaching"); }
  // Gives no default answer about the schema: code that branches on whether a table exists needs a
  // fake that chooses true or false.
  bool TableExists(StringView name) override { Unexpected(u"TableExists"); }
  bool TableColumnExists(StringView tableName, StringView tableColumnName) override { Unexpected(u"TableColumnExists"); }
  bool ProcedureExists(StringView name) override { Unexpected(u"ProcedureExists"); }
  bool TriggerExists(StringView name) override { Unexpected(u"TriggerExists"); }
  void GetTables(rtl::TStrings* list) override { Unexpected(u"GetTables"); }
  void GetProcedures(rtl::TStrings* list) override { Unexpected(u"GetProcedures"); }
  void GetTriggers(rtl::TStrings* list) override { Unexpected(u"GetTriggers"); }
  String GetPrimaryKey(StringView tableName) override { Unexpected(u"GetPrimaryKey"); }
  void ClearDummyBusinessObject(const TGUID& clsid) override { Unexpected(u"ClearDummyBusinessObject"); }
  void ClearDummyBusinessObject(StringView packedClsid) override { Unexpected(u"ClearDummyBusinessObject"); }
  IPtr<IZtBusinessObject> GetDummyObject(const TGUID& clsid) override { Unexpected(u"GetDummyObject"); }
  IPtr<IZtBusinessObject> GetDummyObject(StringView packedClsid) override { Unexpected(u"GetDummyObject"); }
  IPtr<IZtBusinessObjectHasScriptCache> GetHasScriptCache(const TGUID& clsid) override { Unexpected(u"GetHasScriptCache"); }
  void ClearHasScriptCache() override { Unexpected(u"ClearHasScriptCache"); }
  IPtr<IZtApplicationContext> GetAppContext() override { Unexpected(u"GetAppContext"); }
  // The parameters carry no default values here. Defaults are looked up by static type, so a call
  // through the stub's own type must pass all four arguments.
  IPtr<IZtBusinessObject> Load(const TGUID& clsid, StringView oid, bool callTest, TZtSupportsBOCaching supportsBOCaching) override { Unexpected(u"Load"); }
  // The three forms do not call one another. One returns the object and the other two return a
  // bool and fill result, so a fake needs the exact form its caller uses.
  IPtr<IZtBusinessObject> LoadWhenExists(const TGUID& clsid, StringView oid) override { Unexpected(u"LoadWhenExists"); }
  bool LoadWhenExists(const TGUID& clsid, StringView oid, IPtr<IZtBusinessObject>& result) override { Unexpected(u"LoadWhenExists"); }
  bool LoadWhenExists(const TGUID& clsid, StringView oid, IPtr<IZtBusinessObject>& result, String& errorTxt) override { Unexpected(u"LoadWhenExists"); }
  IPtr<IZtBusinessMoniker> GetBusinessMoniker(const TGUID& clsid, StringView oid, bool useCompanyCache) override { Unexpected(u"GetBusinessMoniker"); }
  // Keeps no link to StartTransaction, Commit or RollBack. A fake that simulates transactions has
  // to track the state and report it here.
  bool GetInTransaction() override { Unexpected(u"GetInTransaction"); }
  IPtr<IZtBusinessObject> CreateObject(const TGUID& clsid) override { Unexpected(u"CreateObject"); }
  IPtr<IZtBusinessObject> CreateObject(StringView packedClsid) override { Unexpected(u"CreateObject"); }
  IPtr<IZtBusinessClass> CreateClassObject(const TGUID& clsid) override { Unexpected(u"CreateClassObject"); }
};

// Several method names, such as GetOID, GetState, GetDisplayName and Save, also occur in the
// business object stub. The message carries no class name, so use the call stack to see which of
// the two was reached.
class TStubMoniker : public TInterfacedObject, public virtual IZtBusinessMoniker {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtBusinessMoniker)
  bool GetConnected() override { Unexpected(u"GetConnected"); }
  // Takes a plain IInterface, so a fake that wants the object space has to obtain that interface
  // from the argument.
  void ConnectToObjectSpace(IInterface* objectSpace) override { Unexpected(u"ConnectToObjectSpace"); }
  bool GetBinded() override { Unexpected(u"GetBinded"); }
  String GetOID() override { Unexpected(u"GetOID"); }
  IPtr<IZtBusinessObject> GetBusinessObject() override { Unexpected(u"GetBusinessObject"); }
  TGUID GetCLSID() override { Unexpected(u"GetCLSID"); }
  // Code that checks for a null moniker before using it stops here, so even a fake for an empty
  // reference must override this.
  bool GetIsNull() override { Unexpected(u"GetIsNull"); }
  String GetDisplayName() override { Unexpected(u"GetDisplayName"); }
  TZtBusinessObjectStates GetState() override { Unexpected(u"GetState"); }
  String GetName() override { Unexpected(u"GetName"); }
  void SetName(StringView value) override { Unexpected(u"SetName"); }
  void Unbind() override { Unexpected(u"Unbind"); }
  void Save() override { Unexpected(u"Save"); }
  IPtr<IEntityValues> GetEntityValues() override { Unexpected(u"GetEntityValues"); }
  void SetEntityValues(IEntityValues* values) override { Unexpected(u"SetEntityValues"); }
  bool IsLoaded() override { Unexpected(u"IsLoaded"); }
};

}  // namespace botest
