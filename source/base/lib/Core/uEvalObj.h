// The framework's expression evaluators.
//
// `TZtQREvaluator` extends the expression evaluator (qrexpr.h): every name
// an expression reads ([Name], or a bare name that is no function) becomes
// a variable resolved at evaluation time by an ordered chain of variable
// providers, each reading one kind of bound data through an adapter; and it
// adds the framework's evaluation operations (`Eval`, `EvalExcept`,
// `EvalQRAExecutive`, `EvalAmount`, `FieldsMultiChange` and the typed family
// TryEvalAs... / EvalAs... / EvalAs...Def), which report ordinary failures
// as results instead of exceptions. It installs no provider itself.
//
// `TZtObjectEvaluator` resolves names among a parameter set first, then as
// fields of a business object (or, without one, of a data set's current
// record); `TZtFieldListEvaluator` resolves them in a field list, whose
// object-link items reach fields of business objects (Link.Field). Both
// bind their data for one call and clear it on every exit, exceptions
// included.
//
// Ownership runs one way: evaluator -> providers -> adapters; an adapter's
// way back to its evaluator is a plain pointer. An evaluator serves one
// thread at a time and is not re-entered from inside its own evaluation.
//
// Expressions that name only bracketed fields, literals and operators are
// parsed once per evaluator and text (qrexpr.h keeps the queue), so the
// per-row cost of a grid column is the evaluation itself.
#pragma once

#include <memory>
#include <vector>

#include "base/lib/Core/iDataSetToEvaluator.h"
#include "base/lib/Core/iFieldDescriptions.h"
#include "base/lib/Core/qrexpr.h"
#include "zt/zrl/iGenericsStrings.h"
#include "zt/zrl/uZtObjects.h"

namespace rtl {
class TStrings;
}

namespace zt {

struct IZtBusinessObject;
struct IZtBusinessData;
struct IZtObjectSpace;
class TZtParameter;
class TZtParameters;
class TZtSortedInterfaceList;

inline constexpr char16_t SZtEvUnknownVariable[] = u"Neznáma premenná: %s";
inline constexpr char16_t SZtEvUnknownDataType[] = u"Neznámy dátový typ: %s";
inline constexpr char16_t SZtEvEmptyName[] = u"Chyba";
inline constexpr char16_t SZtEvNotANumber[] = u"Výsledok výrazu \"%s\" nie je číslo.";
inline constexpr char16_t SZtEvFieldError[] = u"Chyba vo výraze položky %s";
inline constexpr char16_t SZtEvFieldDataProtection[] =
    u"Výraz pre naplnenie položky %s nie je možné vyhodnotiť z dôvodu ochrany údajov: \"%s\"";
inline constexpr char16_t SZtEvEvaluationError[] =
    u"Pri vyhodnocovaní výrazu došlo k chybe:\r\n%s\r\n\r\nVýraz:\r\n%s";
inline constexpr char16_t SZtEvObjectAsInteger[] = u"Try evaluate object as integer on 64b. platform";
inline constexpr char16_t SZtEvInvalidInteger[] = u"'%s' is not a valid integer value";
inline constexpr char16_t SZtEvInvalidFloat[] = u"'%s' is not a valid floating point value";
inline constexpr char16_t SZtEvInvalidDateTime[] = u"'%s' is not a valid date and time";

// The error code of RaiseEvaluationError.
inline constexpr Integer ZtEvEvaluationErrorCode = 15600;

// A date written as day.month.year; the empty mask ".  ." and anything that
// is no valid date give the null date (never raises).
TDateTime ZtDMYTextToDate(StringView text);

// ---------------------------------------------------------------------------

class TZtQREvaluator : public TQREvaluator {
 public:
  // The base of every adapter: whether dates reach the expression as text.
  struct IZtAdapter : virtual IInterface {
    static constexpr TGUID IID = TGUID::Parse("{49C7FDAE-55B8-4E6F-83F5-96A81AFBCA3D}");
    virtual bool GetDateAsString() = 0;
  };
  // A variable provider: True and `result` set when the name is its own;
  // False (result untouched) otherwise.
  struct IZtCalculateVariable : virtual IInterface {
    static constexpr TGUID IID = TGUID::Parse("{CD14C44F-6B34-415C-B372-A99C6A0044A7}");
    virtual bool CalculateVariable(const String& name, TQREvResult& result) = 0;
  };

  // The base of the providers; it keeps its adapter.
  class TZtCalculateVariable : public TZtInterfacedObject, public virtual IZtCalculateVariable {
   public:
    ZT_INTERFACE_TABLE(TZtInterfacedObject, IZtCalculateVariable)
    explicit TZtCalculateVariable(IZtAdapter* adapter) : fAdapter(adapter) {}

    // A parameter's value by its data type: texts, integers, booleans and
    // floats as such; dates as text while the adapter asks for it, else as
    // the date-time number; any other type the error "Neznámy dátový typ".
    TQREvResult ParameterToResult(const TZtParameter* param) const;

   protected:
    IPtr<IZtAdapter> fAdapter;
  };

  TZtQREvaluator();
  ~TZtQREvaluator() override;

  // Takes the source's dates-as-text setting too (the source must be a
  // framework evaluator: EInvalidCast otherwise); the providers stay this
  // instance's own.
  void Assign(TQREvaluator* source) override;
  // The first provider's answer for the name; none gives the error
  // "Neznáma premenná: <name>". Providers may raise (EDataProtection).
  virtual TQREvResult CalculateVariable(const String& name);

  // The raw result of the first statement. ETCPDisconnected, ZtError 10502
  // and non-platform exceptions pass; any other exception (EDataProtection
  // in Eval too) becomes an error result with its message.
  TQREvResult Eval(StringView expr);
  // As Eval, but EDataProtection passes as well.
  TQREvResult EvalExcept(StringView expr);
  // Writes the value into `outParams` (integers as Int64 into a dtInt64
  // parameter, else their low 32 bits); a blank expression does nothing.
  TZtEvalQRAExecutiveResult EvalQRAExecutive(StringView expression, TZtParameter* outParams);
  // The value as an amount; a string or boolean value fails with "Výsledok
  // výrazu "<expression>" nie je číslo.".
  TZtEvalAmountResult EvalAmount(StringView expression);
  // The new value of the field `fieldDef` for a bulk change into `par`;
  // problems are appended to `errList` as lines. Only EDataProtection is
  // turned into a line; other exceptions pass.
  void FieldsMultiChange(StringView expression, PZtBusinessFieldDescRecord fieldDef, TZtParameter* par,
                         rtl::TStrings* errList);

  // The typed family. A try form answers True with the value or False with
  // the failure text; a blank expression succeeds with the initial value
  // (empty, 0, 0, True, the null date). A plain form raises the evaluation
  // error (ZtError 15600) on failure; a form with a default answers the
  // default on failure. Exceptions that Eval lets pass pass here too.
  bool TryEvalAsString(StringView expr, String& result, String& error, StringView floatMask);
  String EvalAsString(StringView expr, StringView floatMask);
  String EvalAsStringDef(StringView expr, StringView def, StringView floatMask);
  bool TryEvalAsInteger(StringView expr, Int64& result, String& error);
  Int64 EvalAsInteger(StringView expr);
  Int64 EvalAsIntegerDef(StringView expr, Int64 def);
  bool TryEvalAsFloat(StringView expr, double& result, String& error);
  double EvalAsFloat(StringView expr);
  double EvalAsFloatDef(StringView expr, double def);
  bool TryEvalAsBoolean(StringView expr, bool& result, String& error);
  bool EvalAsBoolean(StringView expr);
  bool EvalAsBooleanDef(StringView expr, bool def);
  bool TryEvalAsDateTime(StringView expr, TDateTime& result, String& error);
  TDateTime EvalAsDateTime(StringView expr);
  TDateTime EvalAsDateTimeDef(StringView expr, TDateTime def);

  // ZtError 15600 (serious): "Pri vyhodnocovaní výrazu došlo k chybe:",
  // the error, and the expression after "Výraz:".
  [[noreturn]] static void RaiseEvaluationError(StringView expr, StringView error);

  bool DateAsString() const { return fDateAsString; }

 protected:
  // Every name becomes a variable element (empty brackets the error
  // "Chyba"); the kind of a variable is known only when it is evaluated.
  void ParseDataField(TQREvResult& result, StringView name) override;
  std::unique_ptr<TQREvaluator> NewInstance() const override;
  // Providers are asked in the order they were added.
  void AddVariableEvaluator(IZtCalculateVariable* provider);

  // Sets fDateAsString for a scope and restores it on every exit.
  class TDateAsStringScope {
   public:
    TDateAsStringScope(TZtQREvaluator* evaluator, bool value)
        : fEvaluator(evaluator), fSaved(evaluator->fDateAsString) {
      evaluator->fDateAsString = value;
    }
    ~TDateAsStringScope() { fEvaluator->fDateAsString = fSaved; }
    TDateAsStringScope(const TDateAsStringScope&) = delete;
    TDateAsStringScope& operator=(const TDateAsStringScope&) = delete;

   private:
    TZtQREvaluator* fEvaluator;
    bool fSaved;
  };

  bool fDateAsString = false;

 private:
  TQREvResult EvalGuarded(StringView expr, bool passDataProtection);

  std::vector<IPtr<IZtCalculateVariable>> fVariableEvaluators;
};

// The element of a name: its value is the evaluator's CalculateVariable.
class TZtQREvaluatorVariable : public TQREvElement {
 public:
  TZtQREvaluatorVariable(TZtQREvaluator* evaluator, StringView name)
      : fEvaluator(evaluator), fName(name) {}
  void Value(TQREvResult& result, TQRFiFo* fifo) override;
  const String& Name() const { return fName; }

 private:
  TZtQREvaluator* fEvaluator;
  String fName;
};

// ---------------------------------------------------------------------------
// Parameters, business objects and data sets

// The scope of the parameters provider.
struct TZtParametersEvaluator {
  struct IZtParametersAdapter : virtual TZtQREvaluator::IZtAdapter {
    static constexpr TGUID IID = TGUID::Parse("{0DF27880-E282-4051-B835-02EAF330D80F}");
    virtual TZtParameters* GetVariables() = 0;
  };

  // Resolves a name among the bound parameter set: a member by name
  // (ASCII case ignored), else Head.Tail: Tail in the member list of the
  // parameter Head, or the field Tail of the business object that Head
  // holds (dtObject, or a dtInteger holding a full 64-bit object
  // reference).
  class TZtParametersCalculateVariable : public TZtQREvaluator::TZtCalculateVariable {
   public:
    explicit TZtParametersCalculateVariable(IZtParametersAdapter* adapter)
        : TZtCalculateVariable(adapter), fParametersAdapter(adapter) {}
    bool CalculateVariable(const String& name, TQREvResult& result) override;
    // A new parameter with the value of the object's field (owned := True),
    // nil for a nil object or an unknown field. The object must be a
    // TZtCOMObject (EInvalidCast) answering IZtBusinessData (EIntfCastError).
    virtual TZtParameter* GetObjectField(TObject* object, StringView fieldName, bool& owned);
    TZtParameter* FindParameter(TZtParameters* params, StringView name, bool& owned);

   private:
    IZtParametersAdapter* fParametersAdapter;  // the same object as fAdapter
  };
};

class TZtObjectEvaluator : public TZtQREvaluator {
 public:
  struct IZtObjectAdapter : virtual TZtQREvaluator::IZtAdapter {
    static constexpr TGUID IID = TGUID::Parse("{A99328C4-3910-4056-A99A-E42C997BE750}");
    virtual IPtr<IZtBusinessObject> GetBusinessObject() = 0;
    virtual IPtr<IZtDataSetToEvaluator> GetDataSet() = 0;
  };
  class TZtObjectAdapter;
  class TZtParametersAdapter;
  // A field of the bound business object, else of the bound data set.
  class TZtObjectCalculateVariable : public TZtQREvaluator::TZtCalculateVariable {
   public:
    explicit TZtObjectCalculateVariable(IZtObjectAdapter* adapter)
        : TZtCalculateVariable(adapter), fObjectAdapter(adapter) {}
    bool CalculateVariable(const String& name, TQREvResult& result) override;
    TQREvResult FieldDataToResult(const TFieldToEvaluatorData& data) const;

   private:
    IZtObjectAdapter* fObjectAdapter;  // the same object as fAdapter
  };

  TZtObjectEvaluator();
  ~TZtObjectEvaluator() override;
  // Copies the source's bindings too (references, not data).
  void Assign(TQREvaluator* source) override;

  using TQREvaluator::EvalCondition;
  using TQREvaluator::EvalDisplay;
  using TZtQREvaluator::EvalAmount;
  using TZtQREvaluator::EvalQRAExecutive;
  using TZtQREvaluator::FieldsMultiChange;

  TZtEvalConditionResult EvalCondition(TZtParameters* params, StringView condition);
  TZtEvalConditionResult EvalCondition(IZtBusinessObject* object, TZtParameters* params,
                                       StringView condition);
  TZtEvalConditionResult EvalCondition(IZtDataSetToEvaluator* dataSet, TZtParameters* params,
                                       StringView condition);
  TZtEvalDisplayResult EvalDisplay(IZtBusinessObject* object, TZtParameters* params,
                                   StringView expression, StringView floatMask);
  TZtEvalDisplayResult EvalDisplay(IZtDataSetToEvaluator* dataSet, TZtParameters* params,
                                   StringView expression, StringView floatMask);
  // As EvalDisplay with dates as text.
  TZtEvalDisplayResult EvalDisplayWithDateTimeOption(IZtBusinessObject* object, TZtParameters* params,
                                                     StringView expression, StringView floatMask);
  TZtEvalDisplayResult EvalDisplayWithDateTimeOption(IZtDataSetToEvaluator* dataSet,
                                                     TZtParameters* params, StringView expression,
                                                     StringView floatMask);
  TZtEvalQRAExecutiveResult EvalQRAExecutive(IZtBusinessObject* object, TZtParameters* params,
                                             StringView expression, TZtParameter* outParams);
  TZtEvalAmountResult EvalAmount(IZtBusinessObject* object, TZtParameters* params,
                                 StringView expression);
  void FieldsMultiChange(IZtBusinessObject* object, TZtParameters* params, StringView expression,
                         PZtBusinessFieldDescRecord fieldDef, TZtParameter* par, rtl::TStrings* errList);

  // The EvalObject family: bind the object (and the parameters where
  // given) and delegate to the operation of the same kind.
  TQREvResult EvalObject(IZtBusinessObject* object, StringView expr);
  TQREvResult EvalObjectExcept(IZtBusinessObject* object, StringView expr);
  String EvalObjectAsString(IZtBusinessObject* object, StringView expr, StringView floatMask);
  String EvalObjectAsString(IZtBusinessObject* object, TZtParameters* params, StringView expr,
                            StringView floatMask);
  String EvalObjectAsStringDef(IZtBusinessObject* object, StringView expr, StringView def,
                               StringView floatMask);
  bool TryEvalObjectAsString(IZtBusinessObject* object, StringView expr, String& result,
                             String& error, StringView floatMask);
  bool TryEvalObjectAsString(IZtBusinessObject* object, TZtParameters* params, StringView expr,
                             String& result, String& error, StringView floatMask);
  Int64 EvalObjectAsInteger(IZtBusinessObject* object, StringView expr);
  Int64 EvalObjectAsIntegerDef(IZtBusinessObject* object, StringView expr, Int64 def);
  bool TryEvalObjectAsInteger(IZtBusinessObject* object, StringView expr, Int64& result,
                              String& error);
  double EvalObjectAsFloat(IZtBusinessObject* object, StringView expr);
  double EvalObjectAsFloatDef(IZtBusinessObject* object, StringView expr, double def);
  bool TryEvalObjectAsFloat(IZtBusinessObject* object, StringView expr, double& result,
                            String& error);
  bool TryEvalObjectAsFloat(IZtBusinessObject* object, TZtParameters* params, StringView expr,
                            double& result, String& error);
  bool EvalObjectAsBoolean(IZtBusinessObject* object, StringView expr);
  bool EvalObjectAsBoolean(IZtBusinessObject* object, TZtParameters* params, StringView expr);
  bool EvalObjectAsBooleanDef(IZtBusinessObject* object, StringView expr, bool def);
  bool TryEvalObjectAsBoolean(IZtBusinessObject* object, StringView expr, bool& result,
                              String& error);
  bool TryEvalObjectAsBoolean(IZtBusinessObject* object, TZtParameters* params, StringView expr,
                              bool& result, String& error);
  TDateTime EvalObjectAsDateTime(IZtBusinessObject* object, StringView expr);
  TDateTime EvalObjectAsDateTimeDef(IZtBusinessObject* object, StringView expr, TDateTime def);
  bool TryEvalObjectAsDateTime(IZtBusinessObject* object, StringView expr, TDateTime& result,
                               String& error);

  // The bindings of the call under way (nil between calls).
  const IPtr<IZtBusinessObject>& BusinessObject() const { return fBusinessObject; }
  const IPtr<IZtDataSetToEvaluator>& DataSet() const { return fDataSet; }
  TZtParameters* Variables() const { return fVariables; }

 protected:
  std::unique_ptr<TQREvaluator> NewInstance() const override;

 private:
  class TBinding;

  IPtr<IZtBusinessObject> fBusinessObject;
  IPtr<IZtDataSetToEvaluator> fDataSet;
  TZtParameters* fVariables = nullptr;
};

// ---------------------------------------------------------------------------
// Field lists

class TZtFieldListItem : public TObject {
 public:
  // The value is a new parameter of the data type (ZtError 1300 for
  // dtUnknown, dtBCD and dtAutoInc) named like the item.
  TZtFieldListItem(StringView name, StringView description, TZtDataType dataType, bool objectLink,
                   const TGUID& classID);
  ~TZtFieldListItem() override;

  TZtDataType DataType() const { return fDataType; }
  bool ObjectLink() const { return fObjectLink; }
  const TGUID& ClassID() const { return fClassID; }
  const String& Description() const { return fDescription; }
  const String& Name() const { return fName; }
  TZtParameter* Value() const { return fValue.get(); }

 private:
  TZtDataType fDataType;
  bool fObjectLink;
  TGUID fClassID;
  String fDescription;
  String fName;
  std::unique_ptr<TZtParameter> fValue;
};

// Named, typed values kept sorted by name (letter case ignored); a name
// added twice raises the string list's duplicate error.
class TZtFieldList : public TObject {
 public:
  TZtFieldList();
  ~TZtFieldList() override;
  TZtFieldList(const TZtFieldList&) = delete;
  TZtFieldList& operator=(const TZtFieldList&) = delete;

  Integer Count() const;
  // The new item's value parameter, for the caller to fill (the item keeps
  // it).
  TZtParameter* Add(StringView name, StringView description, TZtDataType dataType);
  // A dtString item holding the OID of an object of class `classID`.
  TZtParameter* AddObjectLink(StringView name, StringView description, const TGUID& classID);
  TZtParameter* AddItem(StringView name, StringView description, TZtDataType dataType,
                        bool objectLink, const TGUID& classID);
  void Clear();
  Integer IndexOfName(StringView name) const;
  // By position in name order.
  TZtFieldListItem* GetItems(Integer index) const;
  // A copy of `list`'s items and values (nil: cleared).
  void Assign(const TZtFieldList* list);

 private:
  IPtr<IZtStrings<TZtFieldListItem*>> fItems;
};

class TZtFieldListEvaluator : public TZtQREvaluator {
 public:
  struct IZtFieldListAdapter : virtual TZtQREvaluator::IZtAdapter {
    static constexpr TGUID IID = TGUID::Parse("{1C157821-3AEE-4D3F-94E4-1EB030B47F29}");
    virtual TZtFieldList* GetVariables() = 0;
    virtual TZtSortedInterfaceList* GetObjects() = 0;
    virtual IPtr<IZtObjectSpace> ObjectSpace() = 0;
    virtual bool LoadCaching() = 0;
  };
  class TZtFieldListAdapter;
  // A plain name reads the item's value; Link.Field the field of the
  // object the link item points to (one cached object per class, loaded
  // with the item's OID).
  class TZtFieldListCalculateVariable : public TZtQREvaluator::TZtCalculateVariable {
   public:
    explicit TZtFieldListCalculateVariable(IZtFieldListAdapter* adapter)
        : TZtCalculateVariable(adapter), fFieldListAdapter(adapter) {}
    bool CalculateVariable(const String& name, TQREvResult& result) override;
    IPtr<IZtBusinessData> GetLinkedObject(const TGUID& classID, const String& oid);

   private:
    IZtFieldListAdapter* fFieldListAdapter;  // the same object as fAdapter
  };

  TZtFieldListEvaluator();
  ~TZtFieldListEvaluator() override;
  // Copies LoadCaching, the field list (deep when the source owns it,
  // shared otherwise) and the cached objects entry by entry.
  void Assign(TQREvaluator* source) override;

  TZtFieldList* Variables() const { return fVariables; }
  // Frees the current list first when it is owned.
  void SetVariables(TZtFieldList* value);
  bool OwnsVariables() const { return fOwnsVariables; }
  void SetOwnsVariables(bool value) { fOwnsVariables = value; }
  TZtSortedInterfaceList* Objects() const { return fObjects.get(); }
  bool LoadCaching() const { return fLoadCaching; }
  void SetLoadCaching(bool value) { fLoadCaching = value; }
  // The object space of the evaluator's report channel (assertion failures
  // without a channel or without an object space).
  IPtr<IZtObjectSpace> GetObjectSpace();

  using TQREvaluator::EvalCondition;
  using TQREvaluator::EvalDisplay;

  TZtEvalConditionResult EvalCondition(TZtFieldList* fields, StringView condition);
  TZtEvalDisplayResult EvalDisplay(TZtFieldList* fields, StringView expression, StringView floatMask);
  TZtEvalDisplayResult EvalDisplayWithDateTimeOption(TZtFieldList* fields, StringView expression,
                                                     StringView floatMask);
  TQREvResult EvalFields(TZtFieldList* fields, StringView expr);
  TQREvResult EvalFieldsExcept(TZtFieldList* fields, StringView expr);
  String EvalFieldsAsString(TZtFieldList* fields, StringView expr, StringView floatMask);
  String EvalFieldsAsStringDef(TZtFieldList* fields, StringView expr, StringView def,
                               StringView floatMask);
  bool TryEvalFieldsAsString(TZtFieldList* fields, StringView expr, String& result, String& error,
                             StringView floatMask);
  Int64 EvalFieldsAsInteger(TZtFieldList* fields, StringView expr);
  Int64 EvalFieldsAsIntegerDef(TZtFieldList* fields, StringView expr, Int64 def);
  bool TryEvalFieldsAsInteger(TZtFieldList* fields, StringView expr, Int64& result, String& error);
  double EvalFieldsAsFloat(TZtFieldList* fields, StringView expr);
  double EvalFieldsAsFloatDef(TZtFieldList* fields, StringView expr, double def);
  bool TryEvalFieldsAsFloat(TZtFieldList* fields, StringView expr, double& result, String& error);
  bool EvalFieldsAsBoolean(TZtFieldList* fields, StringView expr);
  bool EvalFieldsAsBooleanDef(TZtFieldList* fields, StringView expr, bool def);
  bool TryEvalFieldsAsBoolean(TZtFieldList* fields, StringView expr, bool& result, String& error);
  TDateTime EvalFieldsAsDateTime(TZtFieldList* fields, StringView expr);
  TDateTime EvalFieldsAsDateTimeDef(TZtFieldList* fields, StringView expr, TDateTime def);
  bool TryEvalFieldsAsDateTime(TZtFieldList* fields, StringView expr, TDateTime& result,
                               String& error);

 protected:
  std::unique_ptr<TQREvaluator> NewInstance() const override;

 private:
  template <class F>
  auto WithFields(TZtFieldList* fields, F&& f) -> decltype(f());

  TZtFieldList* fVariables = nullptr;
  bool fOwnsVariables = false;
  std::unique_ptr<TZtSortedInterfaceList> fObjects;
  bool fLoadCaching = false;
};

}  // namespace zt
