// Stand-ins for what the expression evaluators reach outside this module:
// the report-channel registry (registered in the top context for a test),
// the host's function library with the three lazy functions and a few
// functions of its own, an object space over an in-memory table of objects,
// business objects whose fields are typed parameters (some of them
// protected by "data protection"), and a data set read through
// IZtDataSetToEvaluator.
#pragma once

#include <map>
#include <memory>
#include <set>

#include "base/lib/Core/BusinessObjectStubs.h"
#include "base/lib/Core/iBusinessObjects.h"
#include "base/lib/Core/iDataSetToEvaluator.h"
#include "base/lib/Core/iObjectSpaces.h"
#include "base/lib/Core/iRepChnlACe.h"
#include "base/lib/Core/iTCPComm.h"
#include "base/lib/Core/qrexpr.h"
#include "base/lib/Core/uParams.h"
#include "base/lib/Core/uRepChnl.h"
#include "platform/db/DbDataSet.h"
#include "platform/db/DbFields.h"
#include "zt/zrl/iZRLGuids.h"
#include "zt/zrl/iZRLStrings.h"
#include "zt/zrl/uAppContext.h"
#include "zt/zrl/uError.h"
#include "zt/zrl/uZantorClientACe.h"
#include "zt/zrl/uZtObjects.h"

namespace exprtest {

using namespace zt;

// --- fields ---------------------------------------------------------------------

// Typed field values by name; reading a protected one raises
// EDataProtection_CannotRead.
class TExprFields {
 public:
  // An earlier value of the same name is deleted first, so setting a field again replaces its type
  // as well as its value. The parameter returned is the one held in fValues, and writing to it
  // sets the field.
  TZtParameter* Set(StringView name, TZtDataType type) {
    fValues.DeleteByName(name);
    return fValues.NewFromDataType(type, name);
  }
  void SetString(StringView name, StringView value) { Set(name, dtString)->SetAsString(value); }
  void SetInteger(StringView name, Integer value) { Set(name, dtInteger)->SetAsInteger(value); }
  void SetFloat(StringView name, double value) { Set(name, dtFloat)->SetAsFloat(value); }
  void SetDate(StringView name, TDateTime value) { Set(name, dtDateTime)->SetAsDateTime(value); }
  // Names are kept in upper case and GetFieldValueRec upper-cases before it looks, so "Note"
  // protects "NOTE" too. The field need not exist: the check comes before the value is looked up.
  void Protect(StringView name) { fProtected.insert(ZRLString::AnsiUpperCase(name)); }
  // Reading the field loses the server connection.
  void Disconnect(StringView name) { fDisconnected.insert(ZRLString::AnsiUpperCase(name)); }
  // The const_cast is there because Assign takes a non-const pointer. The two sets are copied
  // along with the values, so an object loaded from a row refuses the same fields as the row.
  // Protecting a field of the row afterwards does not reach an object already loaded.
  void CopyFrom(const TExprFields& other) {
    fValues.Assign(const_cast<TZtParameters*>(&other.fValues));
    fProtected = other.fProtected;
    fDisconnected = other.fDisconnected;
  }

  // Gives an empty parameter of the field's type, to be filled by GetFieldValueRec, or nullptr for
  // an unknown name. Protection is not checked here, so a protected field still reveals its type
  // and raises only when its value is read.
  TZtParameter* CreateFieldParamRec(StringView name) const {
    const TZtParameter* p = fValues.ParamByName(name);
    return p ? TZtParameter::CreateFromDataType(p->DataType(), name) : nullptr;
  }
  // The parameter's own name selects the field and the value is assigned into it. Protection is
  // tested before disconnection, so a field marked both ways raises EDataProtection_CannotRead. An
  // unknown name raises nothing and leaves the parameter as it came.
  void GetFieldValueRec(TZtParameter* param) const {
    if (fProtected.count(ZRLString::AnsiUpperCase(param->Name())))
      throw EDataProtection_CannotRead(u"Chránená položka " + param->Name());
    if (fDisconnected.count(ZRLString::AnsiUpperCase(param->Name())))
      throw ETCPDisconnected(u"Spojenie prerušené");
    if (TZtParameter* p = fValues.ParamByName(param->Name())) param->Assign(p);
  }
  // An unknown name is no error here: the description carries the name as asked for, with the type
  // dtUnknown.
  TZtBusinessFieldDescRecord GetFieldDescription(StringView name) const {
    TZtBusinessFieldDescRecord d;
    d.Name = String(name);
    const TZtParameter* p = fValues.ParamByName(name);
    d.DataType = p ? p->DataType() : dtUnknown;
    return d;
  }
  // Reads in the order of the list. The first field that raises ends the loop, with the parameters
  // before it already filled and those after it untouched.
  void GetFieldValues(TZtParameters* params) const {
    for (Integer i = 0; i < params->Count(); ++i) GetFieldValueRec(params->GetParam(i));
  }

 private:
  TZtParameters fValues;
  std::set<String> fProtected;
  std::set<String> fDisconnected;
};

// Declared ahead because TExprObject keeps a pointer to its space. The body of TExprObject::Load
// stands below the space's definition, since it calls FindRow.
class TExprObjectSpace;

// A business object of one class, loaded by OID from its object space.
class TExprObject : public botest::TStubBusinessObject, public botest::TStubBusinessData {
 public:
  ZT_INTERFACE_TABLE(botest::TStubBusinessObject, IZtBusinessData)
  TExprObject(TExprObjectSpace* space, const TGUID& classId) : fSpace(space), fClassId(classId) {}

  TExprFields& Fields() { return fFields; }
  String GetOID() override { return fOID; }
  TZtBusinessObjectStates GetState() override { return fState; }
  void SetState(TZtBusinessObjectStates value) { fState = value; }
  void Load(StringView oid, TZtParameters* data) override;
  Integer LoadCount() const { return fLoads; }

  TZtParameter* CreateFieldParamRec(StringView fieldName) override {
    return fFields.CreateFieldParamRec(fieldName);
  }
  void GetFieldValueRec(TZtParameter* param, TZtDataTypes, bool) override {
    fFields.GetFieldValueRec(param);
  }
  TZtBusinessFieldDescRecord GetFieldDescription(StringView fieldName) override {
    return fFields.GetFieldDescription(fieldName);
  }
  void GetFieldValues(TZtParameters* params, bool) override { fFields.GetFieldValues(params); }

 private:
  // A plain pointer that holds no reference, so the space must still exist whenever Load is
  // called. Reading fields needs only fFields.
  TExprObjectSpace* fSpace;
  TGUID fClassId;
  String fOID;
  TExprFields fFields;
  TZtBusinessObjectStates fState;
  Integer fLoads = 0;
};

// Business data behind a TZtCOMObject, as parameters of type dtObject hold
// it.
class TExprComData : public TZtCOMObject, public botest::TStubBusinessData {
 public:
  using inherited = TZtCOMObject;
  ZT_INTERFACE_TABLE(inherited, IZtBusinessData)
  TExprFields& Fields() { return fFields; }
  TZtParameter* CreateFieldParamRec(StringView fieldName) override {
    return fFields.CreateFieldParamRec(fieldName);
  }
  // The type set and the flag are ignored, so what a read does depends on fFields alone, just as
  // in TExprObject.
  void GetFieldValueRec(TZtParameter* param, TZtDataTypes, bool) override {
    fFields.GetFieldValueRec(param);
  }
  TZtBusinessFieldDescRecord GetFieldDescription(StringView fieldName) override {
    return fFields.GetFieldDescription(fieldName);
  }
  void GetFieldValues(TZtParameters* params, bool) override { fFields.GetFieldValues(params); }

 private:
  TExprFields fFields;
};

// --- functions of the library ---------------------------------------------------

// UPPER(text)
class TExprUpperFunction : public TQREvElementFunction {
 protected:
  // An argument that is already an error is passed on as it is, so its message survives instead of
  // being turned into upper-case text. Other kinds are converted by ResultToString first. A wrong
  // number of arguments gives an error result, not an exception.
  void Calculate(TQREvResult& result) override {
    if (ArgList->GetCount() != 1) return MakeErrorResult(result, u"UPPER");
    const TQREvResult& a = ArgList->GetItem(0)->EvResult;
    if (a.Kind == resError) {
      result = a;
      return;
    }
    result.Kind = resString;
    result.strResult = ZRLString::AnsiUpperCase(ResultToString(a));
  }
};

// ARGS(...): the argument kinds as letters (i d s b e), errors as "e".
class TExprArgsFunction : public TQREvElementFunction {
 protected:
  void Calculate(TQREvResult& result) override {
    String kinds;
    // The numeric value of the kind is the index into the letters, so their order must match the
    // order of the enumeration: kinds 0, 2 and 4 give "ise". No arguments give an empty string.
    for (Integer i = 0; i < ArgList->GetCount(); ++i) kinds += u"idsbe"[ArgList->GetItem(i)->EvResult.Kind];
    result.Kind = resString;
    result.strResult = kinds;
  }
};

// SUM(x): adds x at each aggregation step.
class TExprSumFunction : public TQREvElementFunction {
 public:
  TExprSumFunction() { SetIsAggreg(true); }
  void Reset() override { fTotal = 0; }

 protected:
  // Only a single integer argument is added. Other kinds, errors among them, are skipped without a
  // sign, so steps over 2, an error and 3 leave a total of 5.
  void AggregateStep() override {
    if (ArgList->GetCount() == 1 && ArgList->GetItem(0)->EvResult.Kind == resInt)
      fTotal += ArgList->GetItem(0)->EvResult.intResult;
  }
  // Reports the running total without changing it, so it can be asked for between steps; Reset is
  // what starts a new total.
  void Calculate(TQREvResult& result) override {
    result.Kind = resInt;
    result.intResult = fTotal;
  }

 private:
  Int64 fTotal = 0;
};

// PROTECTED(): data protection refuses it.
class TExprProtectedFunction : public TQREvElementFunction {
 protected:
  void Calculate(TQREvResult&) override { throw EDataProtection(u"Ochrana údajov"); }
};

// FAIL(code): raises ZtError with the code.
class TExprFailFunction : public TQREvElementFunction {
 protected:
  // Without an argument the code is 0. The argument's intResult is read whatever its kind, so the
  // code should be given as an integer.
  void Calculate(TQREvResult&) override {
    const Integer code = ArgList->GetCount() ? Integer(ArgList->GetItem(0)->EvResult.intResult) : 0;
    throw ZtError(code, u"Zlyhanie " + ZRLString::IntToStr(code), esSerious);
  }
};

// FAILARG(x): raises while its argument is already collected (the
// argument values must still be freed).
class TExprThrowingElement : public TQREvElement {
 public:
  // Raises from Value itself, where the other raising functions here do so from Calculate, once
  // their arguments have been evaluated.
  void Value(TQREvResult&, TQRFiFo*) override { throw Exception(u"throwing argument"); }
};

// Builds a new element for each call by name. IF, IFCASE and ZTDATAPROTECTIONCATCH give the
// evaluator's own classes, the remaining names the small functions above. TExprObjectSpace
// registers the library in its context under IZtQRFunctionLibrary.
class TExprFunctionLibrary : public TZtApplicationContextExtension,
                             public virtual IZtQRFunctionLibrary {
 public:
  ZT_INTERFACE_TABLE(TZtApplicationContextExtension, IZtQRFunctionLibrary)

  std::unique_ptr<TQREvElement> CreateFunction(const String& name) override {
    // Counted before the name is compared, so requests for unknown functions count as well.
    ++Calls;
    if (name == u"IF") return std::make_unique<TQREvIfFunction>();
    if (name == u"IFCASE") return std::make_unique<TQREvIfCaseFunction>();
    if (name == u"ZTDATAPROTECTIONCATCH") return std::make_unique<TQREvZtDataProtectionCatchFunction>();
    if (name == u"UPPER") return std::make_unique<TExprUpperFunction>();
    if (name == u"ARGS") return std::make_unique<TExprArgsFunction>();
    if (name == u"SUM") return std::make_unique<TExprSumFunction>();
    if (name == u"PROTECTED") return std::make_unique<TExprProtectedFunction>();
    if (name == u"FAIL") return std::make_unique<TExprFailFunction>();
    // An unknown name yields an element that carries the error, not nullptr. Names are compared
    // exactly, so "upper" ends here while "UPPER" does not.
    return std::make_unique<TQREvElementError>(u"Neznáma funkcia knižnice: " + name);
  }
  Integer Calls = 0;
};

// --- object space ----------------------------------------------------------------

class TExprObjectSpace : public botest::TStubObjectSpace {
 public:
  TExprObjectSpace() : fLibrary(NewObject<TExprFunctionLibrary>()) {
    fContext = ZtNewApplicationContext(nullptr);
    IntfCast<IZtApplicationContextInternals>(fContext)->RegisterExtension(
        IZtQRFunctionLibrary::IID, static_cast<IZtQRFunctionLibrary*>(fLibrary.get()));
  }
  // The context is disposed in the destructor's body, before any member is destroyed, so the
  // library registered in it is still held by fLibrary at that moment.
  ~TExprObjectSpace() override {
    IPtr<IZtDisposable> disposable;
    if (Supports<IZtDisposable>(fContext, disposable)) disposable->Dispose();
  }

  // The stored object of a class and OID, for Load to find.
  TExprFields& Row(const TGUID& classId, StringView oid) { return fRows[Key(classId, oid)]; }
  // Unlike Row, which adds an empty row for a new key, this never creates one, so a lookup cannot
  // make a missing object appear to exist.
  const TExprFields* FindRow(const TGUID& classId, StringView oid) const {
    auto it = fRows.find(Key(classId, oid));
    return it == fRows.end() ? nullptr : &it->second;
  }
  TExprFunctionLibrary* Library() const { return fLibrary.get(); }

  using botest::TStubObjectSpace::CreateObject;
  IPtr<IZtApplicationContext> GetAppContext() override { return fContext; }
  // The attempt is counted first, so raised and empty loads show in Loads too. FailLoads wins over
  // a missing row: the former raises, the latter returns nullptr.
  IPtr<IZtBusinessObject> Load(const TGUID& clsid, StringView oid, bool, TZtSupportsBOCaching) override {
    ++Loads;
    if (FailLoads) throw ZtError(1, u"load failed", esSerious);
    const TExprFields* row = FindRow(clsid, oid);
    if (!row) return nullptr;
    auto* object = NewObject<TExprObject>(this, clsid);
    // The reference is taken before Load runs, so the object is released if Load raises.
    IPtr<IZtBusinessObject> result(object);
    object->Load(oid, nullptr);
    // Set after loading, and only when a test has chosen a state; otherwise the object keeps its
    // initial one.
    if (LoadedState) object->SetState(*LoadedState);
    return result;
  }
  // Counts the call even when CreateNothing makes it return nullptr. A new object has no OID and
  // no fields until its Load is called or a test fills Fields().
  IPtr<IZtBusinessObject> CreateObject(const TGUID& clsid) override {
    ++Creations;
    if (CreateNothing) return nullptr;
    return NewObject<TExprObject>(this, clsid);
  }

  Integer Loads = 0;
  Integer Creations = 0;
  bool FailLoads = false;
  bool CreateNothing = false;
  std::optional<TZtBusinessObjectStates> LoadedState;

 private:
  // The class is part of the key, so the same OID may stand in two classes without clashing. The
  // OID is compared exactly, case included.
  static String Key(const TGUID& classId, StringView oid) { return ZRLGuid::Pack(classId) + u"/" + String(oid); }

  IPtr<TExprFunctionLibrary> fLibrary;
  IPtr<IZtApplicationContext> fContext;
  std::map<String, TExprFields> fRows;
};

// Raises for a missing row before anything is changed, so the object keeps its previous fields and
// OID and LoadCount counts successful loads only. Loading again copies the row afresh.
inline void TExprObject::Load(StringView oid, TZtParameters*) {
  const TExprFields* row = fSpace->FindRow(fClassId, oid);
  if (!row) throw ZtError(2, u"no object " + String(oid), esSerious);
  fFields.CopyFrom(*row);
  fOID = String(oid);
  ++fLoads;
}

// --- the registry ------------------------------------------------------------------

class TExprChannelRegistry : public TZtApplicationContextExtension, public virtual IZtReportChannelACe {
 public:
  ZT_INTERFACE_TABLE(TZtApplicationContextExtension, IZtReportChannelACe)
  String CreateChannel(IZtObjectSpace* objectSpace) override {
    // The number only grows, so a dropped name is not handed out again: once "channel1" is
    // dropped, the next channel is "channel2".
    const String name = u"channel" + ZRLString::IntToStr(++fNext);
    fItems[name] = std::make_unique<TZtReportChannelItem>(std::make_unique<TZtReportChannel>(objectSpace));
    return name;
  }
  // Destroys the item, so pointers got from GetChannel for this name must not be used afterwards.
  // An unknown name is ignored.
  void DropChannel(StringView name) override { fItems.erase(String(name)); }
  TZtReportChannelItem* GetChannel(StringView name) override {
    auto it = fItems.find(String(name));
    return it == fItems.end() ? nullptr : it->second.get();
  }

 private:
  Integer fNext = 0;
  std::map<String, std::unique_ptr<TZtReportChannelItem>> fItems;
};

// The client settings as the IF function reads them.
class TExprClientSettings : public TZtZantorClientACE {
 public:
  bool GetQRFuncIfErrorAsFalse() override { return IfErrorAsFalse; }
  bool IfErrorAsFalse = false;
};

// A registry and the client settings in the top context, an object space
// with the library, and one channel over it, for the length of a test.
class TExprHost {
 public:
  // The channel is created last, over a plain pointer to the space. The extensions go into the
  // shared top context and are later removed by IID, not by object, so two hosts should not be
  // alive at once.
  TExprHost()
      : fRegistry(NewObject<TExprChannelRegistry>()),
        fSpace(NewObject<TExprObjectSpace>()),
        fSettings(NewObject<TExprClientSettings>()) {
    auto top = IntfCast<IZtApplicationContextInternals>(ZtTopContext());
    top->RegisterExtension(IZtReportChannelACe::IID, static_cast<IZtReportChannelACe*>(fRegistry.get()));
    top->RegisterExtension(IZtZantorClientACe::IID, static_cast<IZtZantorClientACe*>(fSettings.get()));
    fChannelName = fRegistry->CreateChannel(fSpace.get());
  }
  // The channel goes first, while the space it was created over is still held by fSpace. The
  // extensions are then unregistered in the reverse of the order they were registered in.
  ~TExprHost() {
    fRegistry->DropChannel(fChannelName);
    auto top = IntfCast<IZtApplicationContextInternals>(ZtTopContext());
    top->UnregisterExtension(IZtZantorClientACe::IID, true);
    top->UnregisterExtension(IZtReportChannelACe::IID, true);
  }
  void SetIfErrorAsFalse(bool value) { fSettings->IfErrorAsFalse = value; }
  // A copy would drop the same channel and unregister the same extensions a second time in its
  // destructor.
  TExprHost(const TExprHost&) = delete;
  TExprHost& operator=(const TExprHost&) = delete;

  const String& Channel() const { return fChannelName; }
  // The lookup result is used unchecked, so this must not be called once a test has dropped the
  // channel through Registry().
  TZtReportChannel* ChannelObject() const { return fRegistry->GetChannel(fChannelName)->Channel(); }
  TExprObjectSpace* Space() const { return fSpace.get(); }
  TExprChannelRegistry* Registry() const { return fRegistry.get(); }

 private:
  IPtr<TExprChannelRegistry> fRegistry;
  IPtr<TExprObjectSpace> fSpace;
  IPtr<TExprClientSettings> fSettings;
  String fChannelName;
};

// --- data sets -----------------------------------------------------------------------

class TExprDataSetReader : public TInterfacedObject, public virtual IZtDataSetToEvaluator {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtDataSetToEvaluator)
  explicit TExprDataSetReader(vcl::TDataSet* dataSet) : fDataSet(dataSet) {}
  // The field is looked up anew on each call, and a name the data set lacks reaches Create as a
  // null field.
  TFieldToEvaluatorData GetFieldToEvaluatorData(StringView fieldName) override {
    return TFieldToEvaluatorData::Create(fDataSet->FindField(fieldName));
  }

 private:
  // Not owned: the data set must outlive the reader.
  vcl::TDataSet* fDataSet;
};

}  // namespace exprtest
