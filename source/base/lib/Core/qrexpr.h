// The framework's expression language and its evaluator.
//
// An expression is a short text such as «IF([Amount] > 100, 'big', 'small')»
// or «[Orders.Price] * 1.2»: comparisons (< <= > >= = <>), "+" "-" "or",
// "*" "/" "and", "not", numbers, 'strings', [data fields], dotted object
// paths and named functions. `TQREvaluator::Prepare` parses it once into a
// queue of elements in prefix order (an operator, then its left operand's
// elements, then its right operand's); `Value` evaluates the queue as often
// as needed, each element pulling its operands from the queue behind it.
//
// The parser builds no tree: each level splits its text at its leftmost
// top-level operator (outside quotes, brackets and parentheses), so chains
// group to the right and "-" and "/" chains are kept right by swapping the
// operators of the right operand (a - b - c is a - (b + c)). Comparisons
// bind loosest, then + - or, then * / and, then factors. The text is
// scanned once when it is prepared (the level of every character); each
// step then visits only the characters at its own level and swaps
// operators by marking its part, so preparing takes time in proportion to
// the text however deeply it nests.
//
// Errors are values: a malformed part becomes an error element and the
// expression's value is then an error result (`resError` with a Slovak
// message); type and arithmetic errors are error results too. Exceptions are
// reserved for misuse (an unprepared evaluator, converting a result to a
// type it does not have), for data protection and for missing services.
//
// Names: a function name is resolved while preparing, through the report
// channel registry and the host's function library (IF, IfCase and
// ZtDataProtectionCatch evaluate their arguments lazily); a bracketed or
// unclaimed name is a field of the evaluator's data sets, a DataSet.Field.Rest
// path through the report channel, or a named expression of the evaluator's
// environment (`TQREvEnvironment`).
//
// Hostile texts: the parser and the evaluation recurse, so every thread
// keeps one nesting count across parsing, evaluation and nested evaluators;
// beyond `QRMaxNestingDepth` levels the deeper part becomes the error
// "Výraz je príliš hlboko vnorený" instead of using more stack.
//
// An evaluator, its queue and an environment are used by one thread at a
// time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/lib/Core/uEvalObjResultTypes.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/rtl/RtlVariant.h"
#include "zt/zrl/iGenericsCollections.h"
#include "zt/zrl/uGenericsCollections.h"

namespace rtl {
class TReader;
class TWriter;
}  // namespace rtl

namespace vcl {
class TDataSet;
class TField;
}  // namespace vcl

namespace zt {

// ---------------------------------------------------------------------------
// Messages

inline constexpr char16_t SQREvMissing[] = u"Chýbajúci %s";
inline constexpr char16_t SQREvExpressionError[] = u"Chyba vo výraze: %s";
inline constexpr char16_t SQREvBadNumber[] = u"Nedovolený znak v numerickej konštante \"%s\"";
inline constexpr char16_t SQREvIncomplete[] =
    u"Neúplný príkaz. (Vo funkcii alebo vo výraze chýba nejaký parameter (položka) alebo ho nie "
    u"je možné dohľadať.)";
inline constexpr char16_t SQREvBoolOperator[] = u"Operátor %s nie je kompatibilný s boolovským výrazom";
inline constexpr char16_t SQREvNumericOperator[] =
    u"Operátor %s nie je kompatibilný s numerickým výrazom";
inline constexpr char16_t SQREvStringOperator[] =
    u"Operátor %s nie je kompatibilný so znakovým výrazom";
inline constexpr char16_t SQREvAddBool[] = u"Nie je možné pričítať boolovský výraz";
inline constexpr char16_t SQREvSubString[] = u"Nie je možné odčítať znakový výraz";
inline constexpr char16_t SQREvSubBool[] = u"Nie je možné odčítať boolovský výraz";
inline constexpr char16_t SQREvMulString[] = u"Nie je možné násobiť znakový výraz";
inline constexpr char16_t SQREvMulBool[] = u"Nie je možné násobiť boolovský výraz";
inline constexpr char16_t SQREvDivZero[] = u"Nie je možné deliť nulou";
inline constexpr char16_t SQREvDivString[] = u"Nie je možné deliť znakový výraz";
inline constexpr char16_t SQREvDivBool[] = u"Nie je možné deliť boolovský výraz";
inline constexpr char16_t SQREvNotPrepared[] = u"Evaluátor nie je pripravený";
inline constexpr char16_t SQREvNotNumeric[] = u"Nie je numerická hodnota";
inline constexpr char16_t SQREvNotBoolean[] = u"Nie je boolovská hodnota";
inline constexpr char16_t SQREvBadParameters[] = u"Zlé parametre pre %s";
inline constexpr char16_t SQREvUnknownFieldType[] = u"Neznámy typ položky: %s";
inline constexpr char16_t SQREvReportNeedsField[] =
    u"Pre vyhodnotenie výrazu musí byť na tlačovej zostave použitý výraz \"%s.%s\".";
inline constexpr char16_t SQREvRecursion[] = u"Rekurzívne volanie nie je dovolené";
inline constexpr char16_t SQREvUnknownFunction[] = u"Neznáma funkcia: %s";
inline constexpr char16_t SQREvTooDeep[] = u"Výraz je príliš hlboko vnorený (najviac %d úrovní).";
inline constexpr char16_t SQREvNoChannel[] = u"Kanál tlačovej zostavy \"%s\" nie je zaregistrovaný.";

// The separator of function arguments.
inline constexpr Char ArgumentSeparator = u',';

// The deepest nesting of parse steps and element evaluations (together, per
// thread) before the deeper part of an expression becomes an error.
inline constexpr Integer QRMaxNestingDepth = 1000;

// ---------------------------------------------------------------------------
// Values

enum TQREvResultType : Byte { resInt, resDouble, resString, resBool, resError };

// The value of an element or an expression. All fields are present at once;
// `Kind` says which one holds the value (the message of an error is in
// strResult, possibly empty).
struct TQREvResult {
  TQREvResultType Kind = resInt;
  Int64 intResult = 0;
  double dblResult = 0;
  String strResult;
  bool booResult = false;
};

enum TQREvOperator : Byte {
  opLess,
  opLessOrEqual,
  opGreater,
  opGreaterOrEqual,
  opEqual,
  opUnequal,
  opPlus,
  opMinus,
  opOr,
  opMul,
  opDiv,
  opAnd,
  opErr
};

void MakeErrorResult(TQREvResult& result, StringView message);
// The value as text: integers in decimal, floats by the process-wide format
// settings, booleans "Áno" / "Nie". An error raises Exception "Chyba vo
// výraze: <message>".
String ResultToString(const TQREvResult& result);
// Arithmetic negation for numbers, logical for booleans; a string or an
// error becomes an error (a string's text is its message).
void NegateResult(TQREvResult& result);

// A new stamp for an evaluator's state: never 0, never given twice.
std::uint64_t QRNewStateStamp();

class TQREvElement;
class TQREvaluator;
class TQREvEnvironment;
class TQRText;
class TQRTextScans;

// ---------------------------------------------------------------------------
// The element queue

class TQRFiFo : public TObject {
 public:
  TQRFiFo();
  ~TQRFiFo() override;
  TQRFiFo(const TQRFiFo&) = delete;
  TQRFiFo& operator=(const TQRFiFo&) = delete;

  // When set, function elements run their aggregation step when evaluated.
  bool Aggreg() const { return FAggreg; }
  void SetAggreg(bool value) { FAggreg = value; }

  // Appends; the queue owns the element from here on.
  void Put(TQREvElement* value);
  void Put(std::unique_ptr<TQREvElement> value) { Put(value.release()); }
  // Rewinds the read position.
  void Start() { FNextItem = 0; }
  // The element at the read position (which advances), nil past the end;
  // the element stays in the queue.
  TQREvElement* Get() {
    return FNextItem < FiFo.size() ? FiFo[FNextItem++] : nullptr;
  }
  // Removes the first element and hands it over; nil when empty.
  std::unique_ptr<TQREvElement> GetAndFree();

  Integer Count() const { return Integer(FiFo.size()); }
  // The element at `index`, nil outside 0..Count-1.
  TQREvElement* Items(Integer index) const;

 private:
  bool FAggreg = false;
  std::vector<TQREvElement*> FiFo;
  size_t FNextItem = 0;
};

// ---------------------------------------------------------------------------
// Elements

class TQREvElement : public TObject {
 public:
  TQREvElement();
  ~TQREvElement() override;

  // Fills `result` with the element's value, taking operands from `fifo`.
  // The base gives an error without message.
  virtual void Value(TQREvResult& result, TQRFiFo* fifo);
  virtual void Reset() {}
  // True only for the argument end (asked for each argument collected).
  virtual bool IsArgumentEnd() const { return false; }

  const String& ReportChannel() const { return fReportChannel; }
  void SetReportChannel(StringView value) { fReportChannel = String(value); }
  // True for elements that aggregate over rows.
  bool IsAggreg() const { return FIsAggreg; }
  void SetIsAggreg(bool value) { FIsAggreg = value; }

 protected:
  String fReportChannel;
  bool FIsAggreg = false;
};

class TQREvElementConstant : public TQREvElement {
 public:
  explicit TQREvElementConstant(const TQREvResult& value) : FValue(value) {}
  void Value(TQREvResult& result, TQRFiFo* fifo) override;
  // The stored value (environments change constants in place).
  TQREvResult& StoredValue() { return FValue; }

 private:
  TQREvResult FValue;
};

class TQREvElementString : public TQREvElement {
 public:
  explicit TQREvElementString(String value) : FValue(std::move(value)) {}
  void Value(TQREvResult& result, TQRFiFo* fifo) override;
  const String& Text() const { return FValue; }
  void SetText(StringView value) { FValue = String(value); }

 private:
  String FValue;
};

class TQREvElementError : public TQREvElement {
 public:
  explicit TQREvElementError(String errorMessage) : FErrorMessage(std::move(errorMessage)) {}
  void Value(TQREvResult& result, TQRFiFo* fifo) override;
  const String& ErrorMessage() const { return FErrorMessage; }

 private:
  String FErrorMessage;
};

// Negates the value of the next element (NegateResult).
class TQREvElementNegate : public TQREvElement {
 public:
  void Value(TQREvResult& result, TQRFiFo* fifo) override;
};

// Ends the arguments of a function element in the queue.
class TQREvElementArgumentEnd : public TQREvElement {
 public:
  bool IsArgumentEnd() const override { return true; }
};

class TQREvElementOperator : public TQREvElement {
 public:
  explicit TQREvElementOperator(TQREvOperator opCode) : FOpCode(opCode) {}
  // Evaluates the next two elements as the operands; the first error from
  // the left is the result; then both are brought to one kind (an integer
  // and a float both become floats, any other mix both strings) and the
  // operator applied (see the tables in the .cpp).
  void Value(TQREvResult& result, TQRFiFo* fifo) override;
  TQREvOperator OpCode() const { return FOpCode; }

 private:
  TQREvOperator FOpCode;
};

// An argument value of a function element.
class TQREvResultClass : public TObject {
 public:
  TQREvResult EvResult;
};

using TQREvArgListBase = TZtList<TQREvResultClass*>;
class TQREvArgList : public TQREvArgListBase {
 public:
  static IPtr<IZtList<TQREvResultClass*>> New();
};

// The base of function elements: evaluating one collects its arguments
// (the elements up to the argument end, each evaluated), runs the
// aggregation step while the queue aggregates, then `Calculate`. The
// argument values live only during `Value` (freed on every exit).
class TQREvElementFunction : public TQREvElement {
 public:
  TQREvElementFunction();
  ~TQREvElementFunction() override;

  void Value(TQREvResult& result, TQRFiFo* fifo) override;
  const IPtr<IZtList<TQREvResultClass*>>& AccessArgList() const { return ArgList; }

 protected:
  virtual void GetArguments(TQRFiFo* fifo);
  virtual void AggregateStep() {}
  // The function's value from the arguments; the base gives an error.
  virtual void Calculate(TQREvResult& result);
  void FreeArguments();

  IPtr<IZtList<TQREvResultClass*>> ArgList;
};

// The queue of one text kept for its next evaluation at the same nesting
// level (see TQREvLazyFunction); whoever keeps it drops it when the text
// changes.
struct TQRKeptQueue {
  std::unique_ptr<TQRFiFo> FiFo;
  Integer Level = 0;
  // The queue's only element when it is a plain constant or string, or a
  // data field of the plain evaluator (whose value needs neither a reset
  // nor the evaluator), else nil.
  TQREvElement* Constant = nullptr;
  // The value of that element when it is a number constant, else nil.
  const TQREvResult* ConstantValue = nullptr;
};

// The three functions whose arguments stay texts until they are needed: a
// clone of the evaluator that parsed the call calculates only the texts the
// function chooses. The clone and the queue of each text it parsed stay
// with the element, so that a prepared expression parses each text once
// however often it is evaluated; a fresh clone parses them anew when the
// evaluator's report channel or data sets have changed since, for the
// framework's evaluators (whose clones take more of their state), when the
// element is already being evaluated, and for a text whose parse left a
// part unresolved or in error.
class TQREvLazyFunction : public TQREvElementFunction {
 public:
  TQREvLazyFunction();
  ~TQREvLazyFunction() override;

  // Runs the aggregation step while the queue aggregates, then Calculate;
  // the function has no argument values to collect or free.
  void Value(TQREvResult& result, TQRFiFo* fifo) override;

  // The argument texts, unparsed, in order.
  rtl::TStringList* Parameters() const { return fParameters.get(); }
  // The evaluator that parsed the call (not owned).
  TQREvaluator* Evaluator() const { return fEvaluator; }
  void SetEvaluator(TQREvaluator* value) {
    fEvaluator = value;
    fKeptStamp = 0;
  }

 protected:
  // The evaluator of the argument texts for one evaluation of the function.
  class TArguments {
   public:
    explicit TArguments(TQREvLazyFunction& function);
    ~TArguments();
    TArguments(const TArguments&) = delete;
    TArguments& operator=(const TArguments&) = delete;
    // The value of the argument text at `index`.
    void Calculate(TQREvResult& result, Integer index);
    // The value of the argument text at `index` when its kept queue is a
    // number constant (what Calculate would give), else nil.
    const TQREvResult* KeptConstant(Integer index) const;

   private:
    TQREvLazyFunction& fFunction;
    std::unique_ptr<TQREvaluator> fFresh;  // when the kept clone cannot serve
  };

  // Takes nothing from the queue.
  void GetArguments(TQRFiFo* fifo) override {}
  std::unique_ptr<TQREvaluator> CloneEvaluator() const;

  std::unique_ptr<rtl::TStringList> fParameters;
  TQREvaluator* fEvaluator = nullptr;

 private:
  // The argument texts changed: their kept queues go.
  void ParametersChanged(TObject* sender);

  std::unique_ptr<TQREvaluator> fKeptClone;
  std::vector<TQRKeptQueue> fKeptQueues;  // by argument index
  // The evaluator's state stamp when the kept clone was last found to be
  // what a clone made then would be (0: not known), and the clone's own.
  std::uint64_t fKeptStamp = 0;
  std::uint64_t fKeptCloneStamp = 0;
  bool fEvaluating = false;
};

// IF(condition, then, else): a true boolean condition chooses the second
// text, anything else the third; an error condition is the value, or counts
// as false when the client setting QRFuncIfErrorAsFalse is on.
class TQREvIfFunction : public TQREvLazyFunction {
 protected:
  void Calculate(TQREvResult& result) override;
};

// IfCase(selector, case1, result1, ..., default): the result of the first
// case of the same kind and value as the selector (floats at six decimal
// places, strings case-sensitively), else the default.
class TQREvIfCaseFunction : public TQREvLazyFunction {
 protected:
  void Calculate(TQREvResult& result) override;
};

// ZtDataProtectionCatch(value, fallback): the fallback's value when reading
// the first raises EDataProtection.
class TQREvZtDataProtectionCatchFunction : public TQREvLazyFunction {
 protected:
  void Calculate(TQREvResult& result) override;
};

// A field of a data set, read at every evaluation by the field's class.
class TQREvElementDataField : public TQREvElement {
 public:
  explicit TQREvElementDataField(vcl::TField* field);
  void Value(TQREvResult& result, TQRFiFo* fifo) override;

 private:
  // How a field class is read; decided once per field object.
  // frWideStringValue: the class itself, whose AsString is its GetValue.
  enum TFieldReading : Byte {
    frUnknown,
    frWideStringValue,
    frWideString,
    frInteger,
    frFloat,
    frBoolean,
    frDateTime,
    frBlob,
    frOther
  };

  vcl::TDataSet* FDataSet;
  Integer FFieldNo;
  vcl::TField* FField;
  vcl::TField* fReadingOf = nullptr;
  TFieldReading fReading = frUnknown;
};

// A DataSet.Field.Rest path: the field's value is an object ID whose
// object's field Rest is read through the report channel.
class TQREvElementMultiPointField : public TQREvElement {
 public:
  TQREvElementMultiPointField(StringView expression, StringView dataSetName, StringView fieldName,
                              IPtr<IZtList<vcl::TDataSet*>> dataSets, StringView reportChannel);
  void Value(TQREvResult& result, TQRFiFo* fifo) override;

 private:
  IPtr<IZtList<vcl::TDataSet*>> fDataSets;
  String fDataSetName;
  String FFieldName;
  String fExpression;
};

// The class identity whose DataSet.Field paths read through the data set's
// own ID field.
inline constexpr TGUID QREvOwnIDClass = TGUID::Parse("{E2C77501-1802-11D3-A0FC-006008ABDC8E}");

// ---------------------------------------------------------------------------
// The host's function library

// Reached with GetExtension on the application context of the report
// channel's object space. It makes the element of an upper-case function
// name, which the caller owns: a TQREvElementFunction descendant for a name
// it knows (IF, IfCase and ZtDataProtectionCatch as the lazy classes above),
// a TQREvElementError for one it does not.
struct IZtQRFunctionLibrary : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{120AC491-D462-4414-A2E2-CE5C1FBEC010}");
  virtual std::unique_ptr<TQREvElement> CreateFunction(const String& upperCaseName) = 0;
};

// ---------------------------------------------------------------------------
// The evaluator

class TQREvaluator : public TObject {
 public:
  TQREvaluator();
  ~TQREvaluator() override;
  TQREvaluator(const TQREvaluator&) = delete;
  TQREvaluator& operator=(const TQREvaluator&) = delete;

  // The name of the report channel that name resolution uses.
  const String& ReportChannel() const { return fReportChannel; }
  void SetReportChannel(StringView value) {
    fReportChannel = String(value);
    fStateStamp = QRNewStateStamp();
  }
  // A number that changes whenever the report channel or the data sets are
  // set (unique across the evaluators of the process), so that a clone's
  // likeness need not be compared again while it stays.
  std::uint64_t StateStamp() const { return fStateStamp; }
  // The queue of the prepared expression (nil before the first Prepare and
  // after UnPrepare).
  TQRFiFo* GetFifo() const { return FiFo.get(); }
  bool Prepared() const { return FPrepared; }
  void SetPrepared(bool value) { FPrepared = value; }
  // Named expressions for names that are no field (not owned).
  TQREvEnvironment* Environment() const { return FEnvironment; }
  void SetEnvironment(TQREvEnvironment* value) { FEnvironment = value; }
  // True when any element of the queue aggregates.
  bool IsAggreg() const;
  bool Aggregate() const;
  void SetAggregate(bool value);

  // Parses the text into a new queue (the text "' '" for an empty one);
  // only name resolution may raise.
  void Prepare(StringView strExpr);
  void UnPrepare();
  // Resets every element of the queue.
  void Reset();
  // Evaluates the prepared queue; Exception "Evaluátor nie je pripravený"
  // when not prepared. An empty queue gives an error without message.
  void Value(TQREvResult& result);
  // Prepare, Value, UnPrepare. When Value raises, the evaluator stays
  // prepared with the text.
  void Calculate(TQREvResult& result, StringView strExpr);
  // Evaluates once with aggregation on, so that aggregating functions take
  // one step; EDataProtection is swallowed, other exceptions pass.
  void DoAggregate();

  // The value converted; they raise Exception (texts in the .cpp table).
  String AsString();
  Integer AsInteger();
  double AsFloat();
  bool AsBoolean();
  Variant AsVariant();

  // Evaluates the first statement of a condition (comments removed): a
  // blank one holds; numbers hold when not 0, strings when not blank.
  // Failures come back in the record; ZtError 15000 and 15001 pass.
  TZtEvalConditionResult EvalCondition(StringView condition);
  // Evaluates the first statement of a display expression: the value as
  // text (numbers with `floatMask` when given); failures in the record.
  TZtEvalDisplayResult EvalDisplay(StringView expression, StringView floatMask);

  // The data sets whose fields expressions may name (nil: none). Appends
  // to the list already held; nil drops it.
  void SetDataSetsList(IZtList<vcl::TDataSet*>* dataSets);
  // Appends the held data sets to `dataSets` (which must be given).
  void FillDataSetsList(IZtList<vcl::TDataSet*>* dataSets);
  const IPtr<IZtList<vcl::TDataSet*>>& DataSets() const { return FDataSets; }

  // A new evaluator of the same class with this one's report channel and
  // data sets; the caller owns it.
  std::unique_ptr<TQREvaluator> Clone();
  // Whether `clone`, made by Clone earlier, is what Clone would make now:
  // only for the plain evaluator (the framework's evaluators give their
  // clones more of their state) with the same report channel and data sets.
  bool ClonedAsNow(const TQREvaluator& clone) const;
  // Calculate with a queue kept in `kept` for the text: the kept queue
  // serves when it was parsed at the same nesting level, else the text is
  // parsed and its queue kept, unless a part of it was left unresolved or
  // in error. The kept queue's elements are reset before each use, as a
  // fresh parse would make them. `text` is asked (and BeforePrepare run)
  // only for a parse.
  void CalculateKept(TQREvResult& result, const std::function<String()>& text, TQRKeptQueue& kept);
  // The part of CalculateKept for a kept queue that serves: true when it
  // served (the result is set), false when nothing was done.
  bool CalculateWithKept(TQREvResult& result, TQRKeptQueue& kept);
  // Takes the report channel and appends the source's data sets.
  virtual void Assign(TQREvaluator* source);

 protected:
  // --- name resolution -------------------------------------------------------
  // A name with an argument list (`argumentText`, or nil for a name without
  // one).
  virtual void ParseFunction(TQREvResult& result, StringView name, const TQRText* argumentText);
  // A bracketed name, or a name no function claims.
  virtual void ParseDataField(TQREvResult& result, StringView name);
  void ParseEnvironmentName(TQREvResult& result, StringView name);
  virtual void BeforeValue() {}
  virtual void BeforePrepare(StringView strExpr) {}
  // A new evaluator of this object's class, made as its constructor makes
  // it (each class with its own constructor overrides this).
  virtual std::unique_ptr<TQREvaluator> NewInstance() const;

  // --- the parser ------------------------------------------------------------
  // Each step takes a part of the text being prepared (TQRText, in the .cpp),
  // which knows its characters' levels, so no step scans more than the
  // characters at its own level.
  void ParseRelation(const TQRText& text, TQREvResult& result);
  void ParseSum(const TQRText& text, TQREvResult& result);
  // The right operand of "+" or "-" (as the operator's swap reads it): a
  // sign right after the operator reads as it does after a blank.
  void ParseSumOperand(const TQRText& right, TQREvResult& result);
  void ParseTerm(const TQRText& text, TQREvResult& result);
  void ParseFactor(const TQRText& text, TQREvResult& result);
  // What ParseSum makes of "0-" followed by the text: a factor's minus sign.
  void ParseNegative(const TQRText& text, TQREvResult& result);
  void ParseNumber(StringView text, TQREvResult& result);
  void ParseString(StringView text, TQREvResult& result);
  void ParseIdentifier(const TQRText& text, TQREvResult& result);

  // Appends an error element with the message and makes it the scratch
  // result.
  void PutError(TQREvResult& result, String message);
  void PutElement(std::unique_ptr<TQREvElement> element);
  // The error element of a part nested too deeply.
  void ParseTooDeep(TQREvResult& result);

  // Whether this evaluator may keep the queue of `Calculate` for the next
  // call with the same text at the same nesting level (a part nested too
  // deeply depends on the level the parse starts at). Only queues made of
  // elements whose meaning depends on nothing but the text are kept (see
  // ParseFunction and ParseDataField, which mark a parse as not reusable).
  void MarkParseNotReusable() { fParseReusable = false; }

  // The first statement of a text (comments removed, in the parser's
  // normal form), remembered for the last text asked.
  const String& StatementOf(StringView text);

 private:
  String fReportChannel;
  IPtr<IZtList<vcl::TDataSet*>> FDataSets;
  std::unique_ptr<TQRFiFo> FiFo;
  bool FPrepared = false;
  TQREvEnvironment* FEnvironment = nullptr;
  std::uint64_t fStateStamp = QRNewStateStamp();

  // The texts the running Prepare reads (nil outside Prepare).
  TQRTextScans* fScans = nullptr;
  // False once the running Prepare has dropped a name it could not resolve.
  bool fParseResolved = true;

  // The kept queue of the last Calculate, its text and nesting level.
  bool fParseReusable = true;
  std::unique_ptr<TQRFiFo> fKeptFiFo;
  String fKeptText;
  Integer fKeptLevel = 0;
  bool fHasLastStatement = false;
  String fLastRawText;
  String fLastStatement;
};

// ---------------------------------------------------------------------------
// Environments of named expressions

// One named expression with an evaluator of its own.
class TQREvEmbeddedFunction : public TQREvElement {
 public:
  explicit TQREvEmbeddedFunction(StringView expression);
  ~TQREvEmbeddedFunction() override;

  // The evaluator's value; "Rekurzívne volanie nie je dovolené" when the
  // function is already being evaluated.
  void Value(TQREvResult& result, TQRFiFo* fifo) override;
  void Reset() override;
  const String& Expression() const { return FExpression; }
  // The element at `index` of the prepared queue; nil when not prepared or
  // beyond the queue.
  TQREvElement* Peek(Integer index) const;
  TQREvaluator* Evaluator() const { return fEvaluator.get(); }
  // Expires when the function is freed.
  std::weak_ptr<TQREvElement*> Handle() const { return fHandle; }

 private:
  std::shared_ptr<TQREvElement*> fHandle;
  std::unique_ptr<TQREvaluator> fEvaluator;
  String FExpression;
  bool FInEvaluate = false;
};

// Stands in a queue for an embedded function the environment owns. When
// the function has been freed since (deleted from its environment, or the
// environment freed first), the wrapper's value is "Neznáma funkcia".
class TQREvElementWrapper : public TQREvElement {
 public:
  TQREvElementWrapper(TQREvEmbeddedFunction* embeddedFunction, StringView name);
  void Value(TQREvResult& result, TQRFiFo* fifo) override;
  // Nil once the function is freed.
  TQREvElement* EmbeddedFunction() const;

 private:
  std::weak_ptr<TQREvElement*> FEmbeddedFunction;
  String fName;
};

// A named set of expressions: each line is an upper-case name whose object
// is its TQREvEmbeddedFunction (owned). Prepare and Unprepare count; only
// the first Prepare prepares the expressions (with the environment's data
// sets and the environment itself, so they may use each other) and only
// the matching last Unprepare unprepares them.
class TQREvEnvironment : public rtl::TStringList {
 public:
  TQREvEnvironment();
  ~TQREvEnvironment() override;

  // Frees the embedded functions, then empties the list.
  void Clear() override;
  // Adds the name (upper-cased) unless present; prepares the new expression
  // at once while the environment is prepared.
  void AddFunction(StringView name, StringView expression);
  void DeleteFunction(StringView name);
  void Prepare();
  void Unprepare();
  bool Prepared() const { return PrepareCount > 0; }
  void Update() {}
  // The value of the named expression; an error without message for an
  // unknown name.
  void Value(TQREvResult& result, StringView name);
  // A new element for the name (the caller owns it): a wrapper of the
  // named expression, or the error element "Neznáma funkcia: <name>".
  std::unique_ptr<TQREvElement> Element(StringView name);
  // The first element of the named expression's prepared queue; nil for an
  // unknown name.
  TQREvElement* GetConstant(StringView name);
  static void SetConstant(TQREvElement* constant, const TQREvResult& value);
  void UpdateConstant(StringView name, const TQREvResult& value);
  static void SetStringConstant(TQREvElement* constant, StringView value);
  static void SetIntegerConstant(TQREvElement* constant, Int64 value);
  static void SetFloatConstant(TQREvElement* constant, double value);
  static void SetBooleanConstant(TQREvElement* constant, bool value);
  void SetDataSetsList(IZtList<vcl::TDataSet*>* dataSets);
  void FillDataSetsList(IZtList<vcl::TDataSet*>* dataSets);

  // The stored property "DATA": a list of the lines' expressions, in line
  // order (the names are the lines themselves, stored before it).
  void WriteData(rtl::TWriter& writer) const;
  // Makes line i's object a new embedded function with the i-th expression
  // read; more expressions than lines raise the string list's index error.
  void ReadData(rtl::TReader& reader);

 private:
  TQREvEmbeddedFunction* FunctionAt(Integer index) const;
  void PrepareFunction(TQREvEmbeddedFunction* function);

  Integer PrepareCount = 0;
  IPtr<IZtList<vcl::TDataSet*>> OwnDataSets;
  IPtr<IZtList<vcl::TDataSet*>> FDatasets;
};

// Unit start-up: an environment streamed as a property of a component
// keeps "DATA" (`WriteData`, `ReadData`), always written, after its lines;
// the finaliser removes it.
void InitializeQRExpr();
void FinalizeQRExpr();

}  // namespace zt
