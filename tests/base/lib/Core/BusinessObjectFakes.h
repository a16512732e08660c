// Working fakes of the host's business objects, monikers and object space
// for the data-collection and data-set tests: an object keeps its field
// values in a parameter list (field descriptions from a small class table),
// counts what was called on it and can be told to fail; a moniker knows its
// object id, object and additional keys; an object space counts
// transactions and makes objects of the registered classes.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <vector>

#include "BusinessObjectStubs.h"
#include "base/lib/Core/iBOHostInterfaces.h"
#include "base/lib/Core/iStructures.h"
#include "base/lib/Core/uDataCol.h"
#include "base/lib/Core/uKeysDefinition.h"
#include "base/lib/Core/iBusinessValidations.h"
#include "base/lib/Core/uParams.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlStringList.h"
#include "zt/zrl/iZRLGuids.h"
#include "zt/zrl/uAppContext.h"
#include "zt/zrl/uError.h"

namespace botest {

// The object and the space refer to each other: an object keeps a plain pointer to its space, and
// the space makes objects and holds references to them. The members that need the complete space
// type are therefore defined further down.
class TFakeObjectSpace;
class TFakeMonikerFactory;

// The fields of a fake class: name, data type, size and kinds.
struct TFakeField {
  // A name alone describes a persistent string field of size 40 with code 0. The roll, mask, code
  // and valid characters have no constructor argument and are set on the record afterwards, before
  // the object is made from it.
  TFakeField(String name, TZtDataType dataType = dtString, Integer size = 40)
      : Name(std::move(name)), DataType(dataType), Size(size) {}
  String Name;
  TZtDataType DataType = dtString;
  Integer Size = 40;
  TZtBusinessFieldKinds Kind{fkPersistent};
  String ValidChars;
  Integer Code = 0;
  // A reference field's roll: its class (null: no roll), mask and whether
  // the field must hold an existing object.
  TGUID RollClass{};
  Integer RollMask = 0;
  bool Forced = false;
};

// Gives std::map the strict ordering it needs for GUID keys by comparing their bytes. The order
// itself has no meaning beyond lookup.
struct TGuidLess {
  bool operator()(const TGUID& a, const TGUID& b) const { return a.ToBytes() < b.ToBytes(); }
};

// A fields structure over a list of descriptions (what GetFieldDescriptions
// answers).
class TFakeFieldsStructure : public TInterfacedObject, public virtual IZtFieldsStructure {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtFieldsStructure, IZtStructure)
  explicit TFakeFieldsStructure(std::vector<TZtBusinessFieldDescRecord> descs) : fDescs(std::move(descs)) {}
  bool GetCloned() override { return false; }
  String GetClsid() override { return String(); }
  // The first description whose name matches wins, and code is left as it was when none does, so
  // the caller must look at the result before using it.
  bool FindCode(StringView name, Integer& code) override {
    for (auto& d : fDescs)
      if (SameText(d.Name, name)) {
        code = d.Code;
        return true;
      }
    return false;
  }
  bool FindDescByName(StringView name, PZtBusinessFieldDescRecord& desc) override {
    for (auto& d : fDescs)
      if (SameText(d.Name, name)) {
        // The pointer leads into this structure's own list, so it is valid just as long as the
        // structure is alive. A change made through it changes what later calls answer.
        desc = &d;
        return true;
      }
    return false;
  }
  Integer GetCount() override { return Integer(fDescs.size()); }
  Integer GetExtraFldCount() override { return 0; }
  // The checked at() turns a bad index into std::out_of_range; a negative index becomes a huge
  // size_t and is caught the same way.
  PZtBusinessFieldDescRecord GetDesc(Integer index) override { return &fDescs.at(size_t(index)); }
  // With additive set, the names go behind those already in the list; otherwise the list is
  // emptied first.
  void FillNames(rtl::TStrings* list, bool additive) override {
    if (!additive) list->Clear();
    for (auto& d : fDescs) list->Add(d.Name);
  }
  IPtr<IZtFieldsStructure> Clone(const TZtStructureCloneRecord&) override { Unexpected(u"Clone"); }
  TZtStructureCloneRecord EmptyFilter() override { Unexpected(u"EmptyFilter"); }
  TZtBusinessFieldDescArray CreateArray() override { return fDescs; }
  bool GetHasUniqueCodes() override { return true; }
  bool IsEmpty() override { return fDescs.empty(); }

 private:
  std::vector<TZtBusinessFieldDescRecord> fDescs;
};

// A key structure over a list of key descriptions.
class TFakeKeysStructure : public TInterfacedObject, public virtual IZtKeysStructure {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtKeysStructure, IZtStructure)
  explicit TFakeKeysStructure(std::vector<TZtBusinessKeyDescRecord> keys) : fKeys(std::move(keys)) {}
  bool GetCloned() override { return false; }
  String GetClsid() override { return String(); }
  Integer GetCount() override { return Integer(fKeys.size()); }
  void FillNames(rtl::TStrings* list, bool additive) override {
    if (!additive) list->Clear();
    for (auto& k : fKeys) list->Add(k.Name());
  }
  bool FindDesc(StringView name, PZtBusinessKeyDescRecord& desc) override {
    for (auto& k : fKeys)
      if (SameText(k.Name(), name)) {
        // As with the field descriptions, this points into the structure's own list and must not
        // outlive it.
        desc = &k;
        return true;
      }
    return false;
  }
  IPtr<IZtKeysStructure> Clone() override { Unexpected(u"Clone"); }
  // The index is the position in the list given to the constructor, the same one GetDesc takes. On
  // a miss the index stays untouched.
  bool IndexOfName(StringView name, Integer& index) override {
    for (size_t i = 0; i < fKeys.size(); ++i)
      if (SameText(fKeys[i].Name(), name)) {
        index = Integer(i);
        return true;
      }
    return false;
  }
  bool IsEmpty() override { return !fKeys.empty(); }
  PZtBusinessKeyDescRecord GetDesc(Integer index) override { return &fKeys.at(size_t(index)); }

 private:
  std::vector<TZtBusinessKeyDescRecord> fKeys;
};

// Fields describes the object, Values holds its data, and the public switches decide what the
// interface methods answer or raise. Methods that can fail write to Calls before they look at
// their switch, so a refused attempt is still in the log, while the counters move on success
// alone.
class TFakeBusinessObject : public TStubBusinessObject,
                            public virtual IZtBusinessData,
                            public virtual IZtBusinessObjectPersistence,
                            public virtual IZtBusinessObjectDataProtection,
                            public virtual IZtBOFieldAccess,
                            public virtual IZtBusinessObjectKeys {
 public:
  ZT_INTERFACE_TABLE(TStubBusinessObject, IZtBusinessData, IZtBusinessObjectPersistence,
                     IZtBusinessObjectDataProtection, IZtBOFieldAccess, IZtBusinessObjectKeys)
  using TStubBusinessObject::CanUpdateField;
  using TStubBusinessObject::Validate;

  TFakeBusinessObject(TFakeObjectSpace* space, std::vector<TFakeField> fields, String oid)
      : Space(space), Fields(std::move(fields)), OID(std::move(oid)) {
    // Values gets one empty parameter of the right type per field, here and not later. A field
    // added to Fields after construction has a description but no value, so reads through Param
    // raise for it.
    for (auto& f : Fields) Values.NewFromDataType(f.DataType, f.Name);
  }

  // --- what the tests set and read -----------------------------------------------
  TFakeObjectSpace* Space;
  std::vector<TFakeField> Fields;
  String OID;
  TZtParameters Values;
  TZtBusinessObjectStates State;
  Integer Version = 1;
  // The answer of Validate, which reports it without looking at the field values. Use FailValidate
  // to make the validation raise instead of answering false.
  bool HardValid = true;
  // Read through GetSoftValidated. SoftValidate merely logs its call and does not change this, so
  // a test sets the outcome beforehand.
  bool SoftValid = true;
  bool DeleteAllowed = true;
  bool SoftDeleteAllowed = true;
  String ErrorMessage;
  String ErrorField;
  std::set<String> ClosedFields;    // data protection closes them
  std::set<String> ReadOnlyFields;  // SetFieldValues raises 1531
  bool FailSave = false;
  Integer SaveErrorCode = 1520;  // the error a failing save raises
  bool FailValidate = false;
  bool FailRefresh = false;
  bool FailDelete = false;
  // The texts of referenced fields ("Firm.Name").
  std::map<String, String> Referenced;
  // Parameters the object gives its fields' rolls (name=value).
  std::map<String, String> RollParams;
  // Objects that own field paths other than the object's own fields.
  std::map<String, IPtr<IZtBusinessObject>> PathOwners;
  // Counters of completed calls. A test that compares them with Calls can tell an attempt from a
  // success: a failing Save adds to Calls but leaves Saves alone.
  Integer Saves = 0, Deletes = 0, Refreshes = 0, Invalidates = 0, News = 0, Prefills = 0, LinkChanges = 0;
  // The log in call order, which lets a test check sequences such as Validate before Save. Some
  // methods, New and Prefill among them, do not write to it.
  std::vector<String> Calls;


  // --- IZtBusinessObject --------------------------------------------------------------
  TZtBusinessObjectStates GetState() override { return State; }
  String GetOID() override { return OID; }
  Integer GetVersion() override { return Version; }
  String GetDisplayName() override { return u"Object " + OID; }
  String GetDisplayTypeName() override { return u"Fake"; }
  bool GetSoftValidated() override { return SoftValid; }
  void ClearValidateErrors() override { Calls.push_back(u"ClearValidateErrors"); }
  String GetErrorMsg(String& errorFld) override {
    errorFld = ErrorField;
    return ErrorMessage;
  }
  void New() override {
    ++News;
    // Replaces the whole set, so flags such as osUpdated or osDeleted from earlier use are gone.
    State = {osNew};
  }
  // Gives the same state as New but leaves the News counter alone, so a test can tell the two
  // apart.
  void NewWithoutIdentity() override { State = {osNew}; }
  // The order matters: the attempt is logged, then the failure is raised, and only after that are
  // the counter and state changed. A refused save thus keeps osNew and osUpdated, while a
  // successful one turns {osNew, osUpdated} into an empty set.
  void Save() override {
    Calls.push_back(u"Save");
    if (FailSave) throw ZtError::Create(SaveErrorCode, u"save refused", esSerious);
    ++Saves;
    State.Exclude(osNew);
    State.Exclude(osUpdated);
  }
  void Delete() override {
    Calls.push_back(u"Delete");
    // A plain Exception without an error code, unlike the coded ZtError of Save and Refresh, so
    // callers meet both kinds. osDeleted is not set in that case.
    if (FailDelete) throw Exception(u"delete refused");
    ++Deletes;
    State.Include(osDeleted);
  }
  void Refresh() override {
    Calls.push_back(u"Refresh");
    if (FailRefresh) throw ZtError::Create(1107, u"refresh failed", esSerious);
    ++Refreshes;
  }
  bool Validate() override {
    Calls.push_back(u"Validate");
    if (FailValidate) throw Exception(u"validation failed");
    return HardValid;
  }
  void SoftValidate() override { Calls.push_back(u"SoftValidate"); }
  void Invalidate() override {
    Calls.push_back(u"Invalidate");
    ++Invalidates;
  }
  void MarkForDelete() override { State.Include(osMarkForDelete); }
  bool CanDelete() override { return DeleteAllowed; }
  // Answers the switch and nothing more: neither the state nor the log changes.
  bool SoftDelete() override { return SoftDeleteAllowed; }
  void Prefill() override { ++Prefills; }
  void Assign(IZtBusinessObject* source) override;
  bool CanUpdateField(StringView fieldName) override { return !ReadOnlyFields.count(String(fieldName)); }
  bool CanUpdateField(Integer fieldCode) override {
    for (auto& f : Fields)
      if (f.Code == fieldCode) return !ReadOnlyFields.count(f.Name);
    // A code that belongs to no field counts as updatable, as does a name that is not in
    // ReadOnlyFields.
    return true;
  }
  // The three typed reads go through Param, so an unknown name raises instead of following a null
  // pointer. They do not consult ClosedFields; GetFieldValues does.
  String GetFieldValueAsString(StringView fieldName) override { return Param(fieldName)->AsString(); }
  Integer GetFieldValueAsInteger(StringView fieldName) override { return Param(fieldName)->AsInteger(); }
  double GetFieldValueAsFloat(StringView fieldName) override { return Param(fieldName)->AsFloat(); }

  // --- IZtBusinessObjectDataProtection and IZtBOFieldAccess -----------------------------
  bool FieldAccessible(StringView fieldName) override { return !ClosedFields.count(String(fieldName)); }
  void ProtectionLinkChanged() override { ++LinkChanges; }
  Integer GetFieldCode(StringView fieldName) override;
  // The key joins the field's name and the sub-field: field "Firm" with sub-field "Name" reads
  // Referenced["Firm.Name"]. A text that was not given comes back empty, and text is not touched
  // when no field has the code.
  void GetReferencedFieldText(String& text, Integer fieldCode, StringView subFieldName) override {
    for (auto& f : Fields)
      if (f.Code == fieldCode) text = Referenced[f.Name + u"." + String(subFieldName)];
  }
  bool IsFieldValid(Integer, bool) override { return true; }
  // Succeeds when the field has a roll class other than the null GUID. Otherwise the class and
  // mask arguments keep the caller's values.
  bool GetFieldRollInfo(Integer code, TGUID& rollClassID, Integer& rollMask) override {
    for (auto& f : Fields)
      if (f.Code == code && f.RollClass != TGUID()) {
        rollClassID = f.RollClass;
        rollMask = f.RollMask;
        return true;
      }
    return false;
  }
  bool IsForcedField(Integer code) override {
    for (auto& f : Fields)
      if (f.Code == code) return f.Forced;
    return false;
  }
  // Hands over what the test put in RollParams, as non-filter parameters, and answers whether
  // there were any. The code affects the log alone, so the same parameters go to whichever field
  // asks.
  bool PrepareRollParams(Integer code, TZtBOFieldRollParams& params) override {
    Calls.push_back(u"PrepareRollParams " + rtl::IntToStr(code));
    for (auto& [name, value] : RollParams) params.Add(name, StringView(value), pkNonFilter);
    return !RollParams.empty();
  }
  void RollParamsPrepared(Integer code, const TZtBOFieldRollParams&, TZtValidate type) override {
    Calls.push_back(u"RollParamsPrepared " + rtl::IntToStr(code) + u" " + rtl::IntToStr(Integer(type)));
  }
  // Writes code, validation type as a number, the "_ID" parameter and the outcome in one line.
  // Code 5, type 1 and id 0000000007 with success give "RollValidated 5 1 0000000007 true";
  // without an "_ID" there are two blanks before the outcome.
  void RollValidated(Integer code, TZtValidate type, const TZtBOFieldRollParams& params, bool result) override {
    Calls.push_back(u"RollValidated " + rtl::IntToStr(code) + u" " + rtl::IntToStr(Integer(type)) + u" " +
                    params.Params()->ParamAsString(u"_ID", u"") + (result ? u" true" : u" false"));
  }
  // An entry in PathOwners goes before the object's own fields, so a test can redirect even an own
  // field. An own field is recognised by a code other than 0, so a field left at the default code
  // finds no owner here. With neither, the object is null.
  void ObjectForField(IPtr<IZtBusinessObject>& object, StringView fieldPath) override {
    object = nullptr;
    if (auto it = PathOwners.find(String(fieldPath)); it != PathOwners.end())
      object = it->second;
    else if (GetFieldCode(fieldPath) != 0)
      object = IPtr<IZtBusinessObject>(static_cast<IZtBusinessObject*>(this));
  }
  // Makes no dummy: the same owner is answered as for the real object.
  void DummyObjectForField(IPtr<IZtBusinessObject>& object, StringView fieldPath) override {
    ObjectForField(object, fieldPath);
  }
  // The class's keys: none unless the test gives some.
  std::vector<TZtBusinessKeyDescRecord> Keys;
  // The named keys in the order of the names (nil: all of them).
  IPtr<IZtKeysStructure> GetKeysStructure(rtl::TStrings* names) override {
    if (!names) return IPtr<IZtKeysStructure>(NewObject<TFakeKeysStructure>(Keys));
    // The outer loop runs over the names, which gives the result their order: keys A and B asked
    // for as "B", "A" come back as B, A. Names without a key are left out.
    std::vector<TZtBusinessKeyDescRecord> chosen;
    for (Integer i = 0; i < names->Count(); ++i)
      for (auto& k : Keys)
        if (SameText(k.Name(), names->Strings(i))) chosen.push_back(k);
    return IPtr<IZtKeysStructure>(NewObject<TFakeKeysStructure>(std::move(chosen)));
  }
  // The value of each key is the field its expression names.
  void PopulateKeys(rtl::TStrings* keys, IZtKeysDefinition* definition) override {
    keys->Clear();
    TZtKeyDescriptions* descs = definition->GetKeyDescriptions();
    for (Integer i = 0; i < descs->Count(); ++i) {
      TZtParameter* p = Values.ParamByName(descs->GetItem(i).Expression());
      // A missing field still adds an empty string, so the values stay in step with the key
      // descriptions and index i means the same key in both lists.
      keys->Add(p ? p->AsString() : String());
    }
  }

  // --- IZtBusinessObjectPersistence ---------------------------------------------------
  IPtr<IZtObjectSpace> GetObjectSpace() override;
  TGUID GetPersistClassId() override { return TGUID(); }

  // --- IZtBusinessData -------------------------------------------------------------------
  void GetFieldValues(TZtParameters* params, bool ignoreDataProtection) override {
    for (Integer i = 0; i < params->Count(); ++i) {
      TZtParameter* p = params->GetParam(i);
      if (!ignoreDataProtection && ClosedFields.count(p->Name()))
        throw Exception(u"protected field read: " + p->Name());
      if (TZtParameter* v = Values.ParamByName(p->Name())) p->Assign(v);
    }
  }
  void SetFieldValues(TZtParameters* params) override {
    // All parameters are checked before the first is written, so a refused call leaves Values and
    // State as they were. With the checks inside the writing loop, the fields before the refused
    // one would already be changed.
    for (Integer i = 0; i < params->Count(); ++i) {
      TZtParameter* p = params->GetParam(i);
      if (ReadOnlyFields.count(p->Name())) throw ZtError::Create(1531, u"field is read only", esSerious);
      if (ClosedFields.count(p->Name())) throw Exception(u"protected field written: " + p->Name());
    }
    for (Integer i = 0; i < params->Count(); ++i) {
      TZtParameter* p = params->GetParam(i);
      // Names the object does not have are skipped silently, and the call still marks the object
      // as updated.
      if (TZtParameter* v = Values.ParamByName(p->Name())) v->Assign(p);
    }
    State.Include(osUpdated);
  }
  bool ExcludeDisabledFields(TZtParameters* paramsAll, IPtr<IRc<TZtParameters>>& paramsEnabled, bool,
                             bool ignoreDataProtection) override {
    // Nothing to exclude: the result is false and paramsEnabled is not set, so the caller goes on
    // with its full list.
    if (ignoreDataProtection || ClosedFields.empty()) return false;
    bool closed = false;
    // With field B closed, a list of A and B gives a new list holding a clone of A, and the result
    // is true. The list is also handed over when none of the asked fields is closed; the result is
    // then false. The clones leave the caller's parameters independent of it.
    auto* enabled = new TZtParameters();
    for (Integer i = 0; i < paramsAll->Count(); ++i) {
      TZtParameter* p = paramsAll->GetParam(i);
      if (ClosedFields.count(p->Name()))
        closed = true;
      else
        enabled->Add(p->Clone());
    }
    // The counted holder takes over the list and frees it through FreeObject when the last
    // reference goes.
    paramsEnabled = TRc<TZtParameters>::New(enabled, [](TZtParameters* o) { FreeObject(o); });
    return closed;
  }
  // The way back from ExcludeDisabledFields: values read for the enabled fields return to the full
  // list by name. A field missing from the enabled list is cleared in mode dpfmClear and keeps its
  // old value in the other modes.
  void FillValuesFromEnabledFields(TZtParameters* paramsAll, TZtParameters* paramsEnabled,
                                   TZtDataProtectionDisabledFieldsFillMode mode) override {
    for (Integer i = 0; i < paramsAll->Count(); ++i) {
      TZtParameter* p = paramsAll->GetParam(i);
      if (TZtParameter* e = paramsEnabled->ParamByName(p->Name()))
        p->Assign(e);
      else if (mode == dpfmClear)
        p->ClearData();
    }
  }
  IPtr<IZtFieldsStructure> GetFieldDescriptions(rtl::TStrings* fieldNames, TZtFieldsSource) override {
    std::vector<TZtBusinessFieldDescRecord> descs;
    // No list and an empty list both mean all fields, in class order. A filled list sets the order
    // of the result, and names without a field are dropped, so the result can be shorter than the
    // list.
    if (!fieldNames || fieldNames->Count() == 0) {
      for (auto& f : Fields) descs.push_back(Desc(f));
    } else {
      for (Integer i = 0; i < fieldNames->Count(); ++i) {
        for (auto& f : Fields)
          if (SameText(f.Name, fieldNames->Strings(i))) descs.push_back(Desc(f));
      }
    }
    return IPtr<IZtFieldsStructure>(NewObject<TFakeFieldsStructure>(std::move(descs)));
  }
  // Adds typed, empty parameters to data without clearing it. The object's fields come first in
  // class order, then each asked name still missing as a string: fields Name and City with the
  // list "X", "Name" give Name, then X.
  void GetFields(rtl::TStrings* list, TZtParameters* data) override {
    for (auto& f : Fields) {
      if (list && list->IndexOf(f.Name) < 0) continue;
      data->NewFromDataType(f.DataType, f.Name);
    }
    if (list) {
      for (Integer i = 0; i < list->Count(); ++i)
        if (!data->ParamByName(list->Strings(i))) data->NewFromDataType(dtString, list->Strings(i));
    }
  }
  TZtBusinessFieldDescRecord GetFieldDesc(StringView fieldName) override {
    TZtBusinessFieldDescRecord d;
    // The result of the search is ignored on purpose of the signature: an unknown name gives a
    // default record. Callers that must tell the difference use FindFieldDesc.
    FindFieldDesc(fieldName, d);
    return d;
  }
  bool FindFieldDesc(StringView fieldName, TZtBusinessFieldDescRecord& fieldDesc) override {
    for (auto& f : Fields)
      if (SameText(f.Name, fieldName)) {
        fieldDesc = Desc(f);
        return true;
      }
    return false;
  }
  bool FindFieldDesc(Integer fieldCode, TZtBusinessFieldDescRecord& fieldDesc) override {
    for (auto& f : Fields)
      if (f.Code == fieldCode) {
        fieldDesc = Desc(f);
        return true;
      }
    return false;
  }
  IPtr<IZtBusinessMoniker> ResolveReference(Integer) override { Unexpected(u"ResolveReference"); }
  TZtBusinessFieldDescRecord GetFieldDescription(StringView fieldName) override { return GetFieldDesc(fieldName); }
  TZtEditMethod GetFieldEditMethod(Integer, rtl::TStrings*) override { Unexpected(u"GetFieldEditMethod"); }
  // A field's value as the evaluator reads it: a parameter of its type,
  // then its value; nil for a name the object has not.
  TZtParameter* CreateFieldParamRec(StringView name) override {
    const TZtParameter* p = Values.ParamByName(name);
    // Carries the type but no value; GetFieldValueRec fills that in by the parameter's name, so
    // the name must stay the one asked for here.
    return p ? TZtParameter::CreateFromDataType(p->DataType(), name) : nullptr;
  }
  void GetFieldValueRec(TZtParameter* param, TZtDataTypes, bool) override {
    if (TZtParameter* p = Values.ParamByName(param->Name())) param->Assign(p);
  }

  // For callers that need the field to exist. Code that tolerates unknown names asks
  // Values.ParamByName directly and tests for null.
  TZtParameter* Param(StringView name) {
    TZtParameter* p = Values.ParamByName(name);
    if (!p) throw Exception(u"no field " + String(name));
    return p;
  }

 private:
  // Built anew from the field at each request, so later changes to Fields show in the next
  // description. The roll class, mask and forced flag are not part of it; GetFieldRollInfo and
  // IsForcedField answer those. The "Label " prefix lets a test tell a display label from a field
  // name.
  static TZtBusinessFieldDescRecord Desc(const TFakeField& f) {
    TZtBusinessFieldDescRecord d;
    d.Name = f.Name;
    d.Code = f.Code;
    d.DataType = f.DataType;
    d.Size = f.Size;
    d.Kind = f.Kind;
    d.ValidChars = f.ValidChars;
    d.SetDisplayLabel(u"Label " + f.Name);
    d.DisplayWidth = 12;
    return d;
  }
};

// Every way of getting an object here ends in NewFake, which builds it from Classes and records it
// in Created. Register a class's fields before asking for its objects, since each object takes its
// own copy.
class TFakeObjectSpace : public TStubObjectSpace {
 public:
  using TStubObjectSpace::CreateObject;
  using TStubObjectSpace::GetDummyObject;
  using TStubObjectSpace::Load;
  // The context and its service hold each other until the context is
  // disposed.
  ~TFakeObjectSpace() override {
    // Context is null unless GetAppContext was called, as it is made on first request.
    if (Context) IntfCast<IZtDisposable>(Context)->Dispose();
  }
  // A flag and not a depth: after two starts a single Commit or RollBack ends the transaction,
  // while Starts shows 2.
  bool InTransaction = false;
  Integer Starts = 0, Commits = 0, RollBacks = 0;
  std::map<TGUID, std::vector<TFakeField>, TGuidLess> Classes;
  Integer NextOid = 1;
  // Holds a reference to each object made, dummies and loaded ones included, so a test can inspect
  // an object after the tested code has let go of it.
  std::vector<IPtr<TFakeBusinessObject>> Created;

  bool GetInTransaction() override { return InTransaction; }
  void StartTransaction(TZtTransactionType) override {
    ++Starts;
    InTransaction = true;
  }
  void Commit() override {
    ++Commits;
    InTransaction = false;
  }
  void RollBack() override {
    ++RollBacks;
    InTransaction = false;
  }
  // An empty id takes the next free number. A class that is not in Classes still gives an object,
  // one without fields, so tests that do not care about fields need not register it.
  IPtr<TFakeBusinessObject> NewFake(const TGUID& clsid, String oid = String()) {
    if (oid.empty()) oid = NextId();
    auto it = Classes.find(clsid);
    IPtr<TFakeBusinessObject> o(
        NewObject<TFakeBusinessObject>(this, it == Classes.end() ? std::vector<TFakeField>{} : it->second, oid));
    Created.push_back(o);
    return o;
  }
  // New is not called on the object, so its News counter stays 0 until the tested code calls it.
  IPtr<IZtBusinessObject> CreateObject(const TGUID& clsid) override { return NewFake(clsid); }
  IPtr<IZtBusinessObject> CreateObject(StringView packedClsid) override {
    return NewFake(ZRLGuid::Unpack(packedClsid));
  }
  Integer Loads = 0;
  // Each load makes another object, even for an id loaded before, so changes made to one are not
  // seen in the next. The id is not looked up anywhere and loading does not fail for an unknown
  // one.
  IPtr<IZtBusinessObject> Load(const TGUID& clsid, StringView oid, bool, TZtSupportsBOCaching) override {
    ++Loads;
    return NewFake(clsid, String(oid));
  }
  IPtr<IZtBusinessObject> GetDummyObject(const TGUID& clsid) override {
    auto it = Dummies.find(clsid);
    if (it != Dummies.end()) return it->second;
    // One dummy per class, kept in Dummies so repeated requests get the same object. Its id cannot
    // meet a generated one, because NextOid starts at 1.
    IPtr<TFakeBusinessObject> o = NewFake(clsid, u"0000000000");
    Dummies[clsid] = o;
    return o;
  }
  // The context of the space, with the moniker factory as a service.
  IPtr<IZtApplicationContext> Context;
  TFakeMonikerFactory* Factory = nullptr;  // the context's service
  IPtr<IZtApplicationContext> GetAppContext() override;

  String NextId() {
    String s = rtl::Utf8ToString(std::to_string(NextOid++));
    // Pads with zeros to ten characters: 42 becomes "0000000042".
    return String(10 - s.size(), u'0') + s;
  }

 private:
  std::map<TGUID, IPtr<IZtBusinessObject>, TGuidLess> Dummies;
};

inline Integer TFakeBusinessObject::GetFieldCode(StringView fieldName) { return GetFieldDesc(fieldName).Code; }

// Defined after the space because the conversion to its interface needs the complete type.
inline IPtr<IZtObjectSpace> TFakeBusinessObject::GetObjectSpace() { return IPtr<IZtObjectSpace>(Space); }

inline void TFakeBusinessObject::Assign(IZtBusinessObject* source) {
  // Takes over the field values alone; id, state and version stay. A source of another kind, or
  // null, makes the cast null and leaves the object unchanged.
  auto* other = dynamic_cast<TFakeBusinessObject*>(source);
  if (other) Values.Assign(&other->Values);
}

// A moniker of one fake object with its additional keys.
class TFakeMoniker : public TStubMoniker,
                     public virtual IZtBusinessMonikerKeys,
                     public virtual IZtBusinessMonikerSetup {
 public:
  ZT_INTERFACE_TABLE(TStubMoniker, IZtBusinessMonikerKeys, IZtBusinessMonikerSetup)
  TFakeMoniker(IPtr<TFakeBusinessObject> object, std::vector<String> keys = {})
      : Object(std::move(object)), Keys(std::move(keys)) {
    // The id is copied, so a later change of the object's id does not reach the moniker. Without
    // an object it stays empty and the moniker counts as null.
    if (Object) OID = Object->OID;
  }
  IPtr<TFakeBusinessObject> Object;
  std::vector<String> Keys;
  IPtr<IZtKeysDefinition> Definition;
  String OID;
  bool Loaded = true;
  bool FailObject = false;
  TGUID CLSID;

  String GetOID() override { return OID; }
  // FailObject raises, which differs from a moniker without an object: that one answers null.
  IPtr<IZtBusinessObject> GetBusinessObject() override {
    if (FailObject) throw Exception(u"no object");
    return Object;
  }
  TGUID GetCLSID() override { return CLSID; }
  // Decided by the id and not by the object: after SetOID a moniker can be non-null and still have
  // no object.
  bool GetIsNull() override { return OID.empty(); }
  String GetDisplayName() override { return u"Moniker " + OID; }
  TZtBusinessObjectStates GetState() override { return Object ? Object->State : TZtBusinessObjectStates(); }
  bool IsLoaded() override { return Loaded; }
  bool Binded = true;
  // A plain pointer for tests to compare with the space they expect; it holds no reference.
  IInterface* ConnectedTo = nullptr;
  // Needs both the switch and an object, so a moniker from CreateNewMoniker is unbound until Bind
  // gives it one.
  bool GetBinded() override { return Binded && Object; }
  void ConnectToObjectSpace(IInterface* objectSpace) override { ConnectedTo = objectSpace; }

  IPtr<IZtKeysDefinition> GetKeysDefinition() override { return Definition; }
  void SetKeysDefinition(IZtKeysDefinition* value) override { Definition = value; }
  void SetKeyValues(rtl::TStrings* values) override {
    Keys.clear();
    for (Integer i = 0; i < values->Count(); ++i) Keys.push_back(values->Strings(i));
  }
  String GetKeyValue(Integer index) override {
    // Reached when fewer values were set than the definition has keys; the check also covers
    // negative indexes.
    if (index < 0 || index >= Integer(Keys.size())) throw Exception(u"no key");
    return Keys[size_t(index)];
  }
  void Bind(IZtBusinessObject* object, IInterface*) override {
    // An object that is not a fake leaves the moniker without an object, and the old id is then
    // kept.
    Object = IPtr<TFakeBusinessObject>(dynamic_cast<TFakeBusinessObject*>(object));
    if (Object) OID = Object->OID;
  }
  void SetOID(StringView oid) override { OID = String(oid); }
  void AssignMoniker(IZtBusinessMoniker* source) override { OID = source->GetOID(); }
};

// The host's moniker factory as a service of the object space's context.
class TFakeMonikerFactory : public TZtApplicationContextExtension, public virtual IZtBusinessMonikerFactory {
 public:
  ZT_INTERFACE_TABLE(TZtApplicationContextExtension, IZtBusinessMonikerFactory)
  explicit TFakeMonikerFactory(TFakeObjectSpace* space) : Space(space) {}
  TFakeObjectSpace* Space;
  Integer NewMonikers = 0;
  void CreateMoniker(IPtr<IZtBusinessMoniker>& moniker, IZtObjectSpace*, Integer, const TGUID& clsid,
                     StringView oid, bool) override {
    // The space argument is not used: the object comes from the space the factory was made for.
    moniker = GetMoniker(clsid, oid, 0);
  }
  void CreateNewMoniker(IPtr<IZtBusinessMoniker>& moniker, IZtObjectSpace*, bool, const TGUID& clsid, bool,
                        IInterface*) override {
    ++NewMonikers;
    // Unlike GetMoniker this makes no object, so the moniker starts with an empty id and the
    // space's Created list does not grow.
    auto* m = NewObject<TFakeMoniker>(nullptr);
    m->CLSID = clsid;
    moniker = IPtr<IZtBusinessMoniker>(m);
  }
  IPtr<IZtBusinessMoniker> GetMoniker(const TGUID& clsid, StringView oid, Integer) override;
};

// A moniker without the keys interface.
class TPlainMoniker : public TStubMoniker {
 public:
  // Fixed and not empty, so tests can recognise the id while the cast to the keys interface finds
  // nothing.
  String GetOID() override { return u"0000000007"; }
};

inline IPtr<IZtBusinessMoniker> TFakeMonikerFactory::GetMoniker(const TGUID& clsid, StringView oid, Integer) {
  // Goes straight to NewFake, so Loads does not count it, and each call makes a new object. An
  // empty id is replaced by the next free one, which the moniker takes from the object, so the
  // result is not a null moniker.
  auto* m = NewObject<TFakeMoniker>(Space->NewFake(clsid, String(oid)));
  m->CLSID = clsid;
  return IPtr<IZtBusinessMoniker>(m);
}

inline IPtr<IZtApplicationContext> TFakeObjectSpace::GetAppContext() {
  // Made once and kept, so later calls see the same context and factory. Factory is null before
  // the first call; a test that reads NewMonikers must make sure the context exists.
  if (!Context) {
    Context = IPtr<IZtApplicationContext>(NewObject<TZtApplicationContext>(nullptr));
    Factory = NewObject<TFakeMonikerFactory>(this);
    // Holds a reference while the factory is being registered, as Factory itself is a plain
    // pointer and owns nothing.
    IPtr<IZtBusinessMonikerFactory> service(Factory);
    IntfCast<IZtApplicationContextInternals>(Context)->RegisterExtension(IZtBusinessMonikerFactory::IID,
                                                                         service.get());
  }
  return Context;
}

// A keys definition with keys of the given names, expressions and types.
inline IPtr<IZtKeysDefinition> MakeKeys(std::initializer_list<std::tuple<String, String, TZtKeyDataType>> keys) {
  IPtr<TZtKeysDefinition> definition(NewObject<TZtKeysDefinition>());
  // The order of the list is the order of the key descriptions, and so the order of the values
  // PopulateKeys produces. For that method the expression must be the name of a field.
  for (auto& [name, expression, type] : keys) {
    TZtBusinessKeyDescRecord r;
    r.SetName(name);
    r.SetExpression(expression);
    r.DataType = type;
    definition->KeyDescriptions()->Add(r);
  }
  return definition;
}

}  // namespace botest
