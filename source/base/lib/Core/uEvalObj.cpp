/*
 * Evaluates textual expressions whose names stand for parameters, business-object fields, data-set
 * fields or field-list entries, and converts the outcome to the type the caller asks for. Parsing
 * a name only queues an element; calculating that element asks the registered providers in turn
 * until one answers. The object and field-list evaluators register their providers once, in the
 * constructor, and the providers read the evaluator's present state through small adapters. So the
 * source of the values has to be bound before evaluating: the wrapper methods bind it for one call
 * and unbind it on return or exception.
 */
#include "base/lib/Core/uEvalObj.h"

#include <cmath>

#include "base/lib/Core/iBusinessObjects.h"
#include "base/lib/Core/iObjectSpaces.h"
#include "base/lib/Core/iRepChnlACe.h"
#include "base/lib/Core/iTCPComm.h"
#include "base/lib/Core/uCoreFunc.h"
#include "base/lib/Core/uParams.h"
#include "base/lib/Core/uRepChnl.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlDateTime.h"
#include "platform/rtl/RtlFloat.h"
#include "platform/rtl/RtlFormat.h"
#include "zt/zrl/iDateTime.h"
#include "zt/zrl/iFormatSettings.h"
#include "zt/zrl/iGenericsCollectionsFactory.h"
#include "zt/zrl/iZRLFloats.h"
#include "zt/zrl/iZRLGuids.h"
#include "zt/zrl/uClasses.h"
#include "zt/zrl/uError.h"
#include "zt/zrl/uFunc.h"
#include "zt/zrl/uZtObjects.h"

namespace zt {

namespace {

// A parameter made by CreateFieldParamRec belongs to the code that asked for it and is given back
// through FreeObject, not through a plain delete. The unique_ptr built on this does so on every
// exit, and does nothing when it holds null, which callers use for parameters they merely borrow.
struct TEvalObjFreeObject {
  void operator()(TObject* object) const { FreeObject(object); }
};
using TEvalObjOwnedParam = std::unique_ptr<TZtParameter, TEvalObjFreeObject>;

bool EvalObjIsBlank(StringView text) { return ZtTextIsVoid(text); }

// Rounds half to even; False when no 64-bit integer holds the value.
bool EvalObjRound(double value, Int64& result) {
  // Assuming the default rounding mode, 2.5 gives 2 and 3.5 gives 4.
  const double r = std::nearbyint(value);
  // The upper bound is exclusive because 2^63 itself is exactly representable as a double but not
  // as an Int64, while -2^63 fits both. Writing the test as a negated "in range" also refuses NaN,
  // for which both comparisons are false. On refusal `result` keeps its old value.
  if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) return false;
  result = Int64(r);
  return true;
}

// Keeps the low 32 bits instead of failing on large values: 4294967301 (2^32 + 5) becomes 5, and
// 2147483648 becomes -2147483648. The detour through unsigned types makes the cut explicit.
Integer EvalObjLow32(Int64 value) { return Integer(std::uint32_t(UInt64(value))); }

// The parameter data type of a field type (ftUnknown .. ftFmtMemo keep
// their ordinal).
TZtDataType EvalObjFieldTypeToDataType(vcl::TFieldType type) {
  // The direct cast relies on both enumerations running in parallel up to ftFmtMemo; inserting a
  // value into one of them alone would shift the results. Types after that point need their own
  // case, such as ftLargeint to dtInt64. FieldDataToResult uses the outcome only to pick the
  // caption of a type it refuses.
  if (type <= vcl::ftFmtMemo) return TZtDataType(type);
  switch (type) {
    case vcl::ftTypedBinary: return dtTypedBinary;
    case vcl::ftCursor: return dtCursor;
    case vcl::ftWideString: return dtString;
    case vcl::ftLargeint: return dtInt64;
    case vcl::ftWideMemo: return dtMemo;
    default: return dtUnknown;
  }
}

String EvalObjFormatNumber(double value, StringView floatMask) {
  return FormatFloat(floatMask, value, ZRLFormatSettings::Current());
}

}  // namespace

// ---------------------------------------------------------------------------

TDateTime ZtDMYTextToDate(StringView text) {
  try {
    String rest = ZtStripChars(text, u" ");
    if (rest == u".  .") return CFxDate::NullDate();
    const size_t d = rest.find(u'.');
    if (d == String::npos) return CFxDate::NullDate();
    const String dayText = rest.substr(0, d);
    rest.erase(0, d + 1);
    const size_t m = rest.find(u'.');
    if (m == String::npos) return CFxDate::NullDate();
    const String monthText = rest.substr(0, m);
    const String yearText = rest.substr(m + 1);
    Integer day = 0;
    Integer month = 0;
    Integer year = 0;
    if (!TryStrToInt(ZtStripChars(dayText, u" "), day) ||
        !TryStrToInt(ZtStripChars(monthText, u" "), month) ||
        !TryStrToInt(ZtStripChars(yearText, u" "), year))
      return CFxDate::NullDate();
    // The ranges have to be checked before the casts to Word below: a year of 67560 would
    // otherwise wrap to 2024 and pass. The check is coarse on purpose of the next step only:
    // 31.2.2024 gets through here and is refused by TryEncodeDate.
    if (day < 1 || month < 1 || year < 1 || day > 31 || month > 12 || year > 9999)
      return CFxDate::NullDate();
    TDateTime date = 0;
    if (!TryEncodeDate(Word(year), Word(month), Word(day), date)) return CFxDate::NullDate();
    return date;
  } catch (...) {
    return CFxDate::NullDate();
  }
}

// ===========================================================================
// TZtQREvaluator

TQREvResult TZtQREvaluator::TZtCalculateVariable::ParameterToResult(const TZtParameter* param) const {
  // Maps the many parameter types onto the four value kinds an expression can work with (text,
  // integer, double, boolean). A type without a mapping becomes an error result naming its caption
  // rather than an exception, so the failure travels through the expression like any other error
  // value.
  TQREvResult r;
  switch (param->DataType()) {
    case dtString:
    case dtVarBytes:
    case dtMemo:
    case dtGuid:
      r.Kind = resString;
      r.strResult = param->AsString();
      break;
    case dtSmallint:
    case dtInteger:
    case dtWord:
      r.Kind = resInt;
      r.intResult = param->AsInteger();
      break;
    // Read with AsInt64 apart from the smaller integer types, so that values beyond 32 bits are
    // not passed through AsInteger. Both branches end in the same 64-bit result field.
    case dtInt64:
      r.Kind = resInt;
      r.intResult = param->AsInt64();
      break;
    case dtBoolean:
      r.Kind = resBool;
      r.booResult = param->AsBoolean();
      break;
    case dtFloat:
    case dtCurrency:
    case dtBCD:
      r.Kind = resDouble;
      r.dblResult = param->AsFloat();
      break;
    case dtDate:
    case dtTime:
    case dtDateTime:
      // Dates have two forms. When the adapter asks for text, as during TryEvalAsString, the
      // result is the parameter's own string; otherwise it is the numeric date value, which
      // expressions can add to and compare. Without an adapter the numeric form is used.
      if (fAdapter && fAdapter->GetDateAsString()) {
        r.Kind = resString;
        r.strResult = param->AsString();
      } else {
        r.Kind = resDouble;
        r.dblResult = param->AsFloat();
      }
      break;
    default:
      MakeErrorResult(r, Format(SZtEvUnknownDataType, {ZtDataTypeCaptions[param->DataType()]}));
      break;
  }
  return r;
}

// The name is looked up anew at each calculation, not at parse time, so the value comes from
// whatever is bound to the evaluator at that moment. The second argument, the element queue, is
// not needed because a variable takes no operands.
void TZtQREvaluatorVariable::Value(TQREvResult& result, TQRFiFo*) {
  result = fEvaluator->CalculateVariable(fName);
}

TZtQREvaluator::TZtQREvaluator() = default;
TZtQREvaluator::~TZtQREvaluator() = default;

// Derived evaluators override this to return their own type. That matters because Assign copies no
// providers: the new instance has to get suitable ones from its own constructor.
std::unique_ptr<TQREvaluator> TZtQREvaluator::NewInstance() const {
  return std::make_unique<TZtQREvaluator>();
}

void TZtQREvaluator::AddVariableEvaluator(IZtCalculateVariable* provider) {
  fVariableEvaluators.emplace_back(provider);
}

// The source must be a TZtQREvaluator or derived from it; another type, and null too, raises
// EInvalidCast before anything is changed. The variable providers are not carried over here, since
// in the derived evaluators each one is tied by its adapter to the evaluator that made it.
void TZtQREvaluator::Assign(TQREvaluator* source) {
  auto* framework = dynamic_cast<TZtQREvaluator*>(source);
  if (!framework) throw EInvalidCast(SInvalidCast);
  TQREvaluator::Assign(source);
  fDateAsString = framework->fDateAsString;
}

void TZtQREvaluator::ParseDataField(TQREvResult& result, StringView name) {
  // The error kind is only a placeholder while parsing. The real value comes later from the
  // element queued below: a variable element for a name, or an error element for an empty name, so
  // that the empty name too is reported when the expression is calculated.
  result.Kind = resError;
  if (name.empty())
    PutElement(std::make_unique<TQREvElementError>(SZtEvEmptyName));
  else
    PutElement(std::make_unique<TZtQREvaluatorVariable>(this, name));
}

// Providers are asked in the order of registration and the first that returns True ends the
// search, even if what it delivers is an error result. Registration order is therefore precedence:
// in TZtObjectEvaluator a parameter hides an object field of the same name. A name that nobody
// knows becomes an error result, not an exception.
TQREvResult TZtQREvaluator::CalculateVariable(const String& name) {
  TQREvResult r;
  for (const IPtr<IZtCalculateVariable>& provider : fVariableEvaluators)
    if (provider->CalculateVariable(name, r)) return r;
  MakeErrorResult(r, Format(SZtEvUnknownVariable, {name}));
  return r;
}

// Turns exceptions of a calculation into error results, with some let through. A lost connection
// and the ZtError with code 10502 are always rethrown; a data-protection error is rethrown only
// when `passDataProtection` is set. Handlers are tried from top to bottom, so the specific ones
// have to stay above the one for Exception, or they would never be reached.
TQREvResult TZtQREvaluator::EvalGuarded(StringView expr, bool passDataProtection) {
  TQREvResult r;
  try {
    Calculate(r, StatementOf(expr));
  } catch (const ETCPDisconnected&) {
    throw;
  } catch (const EDataProtection& e) {
    if (passDataProtection) throw;
    MakeErrorResult(r, e.Message());
  } catch (const ZtError& e) {
    if (e.ErrorCode() == 10502) throw;
    MakeErrorResult(r, e.Message());
  } catch (const Exception& e) {
    MakeErrorResult(r, e.Message());
  }
  return r;
}

TQREvResult TZtQREvaluator::Eval(StringView expr) { return EvalGuarded(expr, false); }

TQREvResult TZtQREvaluator::EvalExcept(StringView expr) { return EvalGuarded(expr, true); }

// Stores the value in `outParams` by the kind of the result, and reports failures in the returned
// record. Unlike EvalGuarded it rethrows neither data-protection errors nor other Exceptions: the
// first get their own exception type, the rest the general one. A blank expression returns the
// untouched default record and leaves `outParams` as it was.
TZtEvalQRAExecutiveResult TZtQREvaluator::EvalQRAExecutive(StringView expression,
                                                          TZtParameter* outParams) {
  TZtEvalQRAExecutiveResult r;
  if (EvalObjIsBlank(expression)) return r;
  try {
    TQREvResult v;
    Calculate(v, StatementOf(expression));
    switch (v.Kind) {
      case resInt:
        // The target decides the width: an Int64 parameter receives the full value, while any
        // other type gets the low 32 bits through SetAsInteger.
        if (outParams->DataType() == dtInt64)
          outParams->SetAsInt64(v.intResult);
        else
          outParams->SetAsInteger(EvalObjLow32(v.intResult));
        break;
      case resDouble:
        outParams->SetAsFloat(v.dblResult);
        break;
      case resString:
        outParams->SetAsString(v.strResult);
        break;
      case resBool:
        outParams->SetAsBoolean(v.booResult);
        break;
      default:
        r.ExceptionType = ZtEvETException;
        r.ExceptionError = v.strResult;
        break;
    }
  } catch (const EDataProtection& e) {
    r.ExceptionType = ZtEvETDataProtection;
    r.ExceptionError = e.Message();
  } catch (const Exception& e) {
    r.ExceptionType = ZtEvETException;
    r.ExceptionError = e.Message();
  }
  return r;
}

// Accepts numbers only. Where TryEvalAsFloat would convert the text "12" or a boolean, this method
// reports "not a number" together with the expression. A blank expression yields the default
// result without an exception type being set.
TZtEvalAmountResult TZtQREvaluator::EvalAmount(StringView expression) {
  TZtEvalAmountResult r;
  if (EvalObjIsBlank(expression)) return r;
  try {
    TQREvResult v;
    Calculate(v, StatementOf(expression));
    switch (v.Kind) {
      case resInt:
        r.Data = double(v.intResult);
        break;
      case resDouble:
        r.Data = v.dblResult;
        break;
      case resString:
      case resBool:
        r.ExceptionType = ZtEvETException;
        r.ExceptionError = Format(SZtEvNotANumber, {String(expression)});
        break;
      default:
        r.ExceptionType = ZtEvETException;
        r.ExceptionError = v.strResult;
        break;
    }
  } catch (const EDataProtection& e) {
    r.ExceptionType = ZtEvETDataProtection;
    r.ExceptionError = e.Message();
  } catch (const Exception& e) {
    r.ExceptionType = ZtEvETException;
    r.ExceptionError = e.Message();
  }
  return r;
}

// Evaluates an expression and writes the value to `par` only if its kind suits the field's data
// type; a mismatch or an error result adds one message with the quoted field name to `errList`.
// Data-protection errors are listed in the same way, while other exceptions leave the method. A
// blank expression changes nothing and reports nothing.
void TZtQREvaluator::FieldsMultiChange(StringView expression, PZtBusinessFieldDescRecord fieldDef,
                                       TZtParameter* par, rtl::TStrings* errList) {
  if (EvalObjIsBlank(expression)) return;
  const String quoted = u"\"" + fieldDef->Name + u"\"";
  try {
    TQREvResult v;
    Calculate(v, StatementOf(expression));
    bool accepted = true;
    if (v.Kind == resError) {
      accepted = false;
    } else {
      switch (fieldDef->DataType) {
        case dtString:
        case dtMemo:
          accepted = v.Kind == resString;
          if (accepted) par->SetAsString(v.strResult);
          break;
        case dtInteger:
          accepted = v.Kind == resInt;
          if (accepted) par->SetAsInteger(EvalObjLow32(v.intResult));
          break;
        case dtBoolean:
          accepted = v.Kind == resBool;
          if (accepted) par->SetAsBoolean(v.booResult);
          break;
        case dtFloat:
          // Integers are widened for a float field, but the reverse does not hold: an integer
          // field refuses a double, so an expression giving 5.0 as a double is reported and not
          // stored.
          accepted = v.Kind == resInt || v.Kind == resDouble;
          if (accepted) par->SetAsFloat(v.Kind == resInt ? double(v.intResult) : v.dblResult);
          break;
        case dtDateTime:
          // A double is taken as the date value itself, while a text is read as day.month.year by
          // ZtDMYTextToDate. A text that is no valid date therefore stores the null date and
          // counts as accepted, without a message. Integers are refused.
          accepted = v.Kind == resDouble || v.Kind == resString;
          if (v.Kind == resDouble)
            par->SetAsDateTime(v.dblResult);
          else if (v.Kind == resString)
            par->SetAsDateTime(ZtDMYTextToDate(v.strResult));
          break;
        default:
          break;
      }
    }
    if (!accepted) errList->Add(Format(SZtEvFieldError, {quoted}));
  } catch (const EDataProtection& e) {
    errList->Add(Format(SZtEvFieldDataProtection, {quoted, e.Message()}));
  }
}

// --- the typed family ------------------------------------------------------------

bool TZtQREvaluator::TryEvalAsString(StringView expr, String& result, String& error,
                                     StringView floatMask) {
  // Both outputs are reset first, so an early return never leaves values of a former call behind.
  // A blank expression then counts as success with an empty text.
  error.clear();
  result.clear();
  if (EvalObjIsBlank(expr)) return true;
  // Asks for dates as text for the length of this call, since a date shown as its day number would
  // be of no use here. The other typed methods leave the flag alone. The scope has to be open
  // before Eval, because variables are converted while the expression is being calculated.
  TDateAsStringScope dates(this, true);
  const TQREvResult v = Eval(expr);
  switch (v.Kind) {
    case resInt:
      // The mask applies to numbers only; texts, dates delivered as text, and booleans ignore it.
      // An integer is converted to double to be formatted, so with a mask integers beyond 2^53 may
      // lose their last digits, while without one IntToStr stays exact.
      result = floatMask.empty() ? IntToStr(v.intResult)
                                 : EvalObjFormatNumber(double(v.intResult), floatMask);
      return true;
    case resDouble:
      result = floatMask.empty() ? FloatToStr(v.dblResult) : EvalObjFormatNumber(v.dblResult, floatMask);
      return true;
    case resString:
      result = v.strResult;
      return true;
    case resBool:
      result = ZtBoolToYesNoWord(v.booResult);
      return true;
    default:
      error = v.strResult;
      return false;
  }
}

// Converts whichever kind the expression yields. A double is rounded half to even, so 2.5 gives 2,
// but the text "2.5" is an error because a text must itself be an integer. A blank expression is
// success with 0.
bool TZtQREvaluator::TryEvalAsInteger(StringView expr, Int64& result, String& error) {
  error.clear();
  result = 0;
  if (EvalObjIsBlank(expr)) return true;
  const TQREvResult v = Eval(expr);
  switch (v.Kind) {
    case resInt:
      result = v.intResult;
      return true;
    case resDouble:
      // Refused for NaN, infinities and values outside the 64-bit range. EvalObjRound does not
      // touch its output then, so `result` stays 0 beside the error text.
      if (EvalObjRound(v.dblResult, result)) return true;
      error = Format(SZtEvInvalidInteger, {FloatToStr(v.dblResult)});
      return false;
    case resString:
      if (TryStrToInt64(v.strResult, result)) return true;
      error = Format(SZtEvInvalidInteger, {v.strResult});
      return false;
    case resBool:
      result = v.booResult ? 1 : 0;
      return true;
    default:
      error = v.strResult;
      return false;
  }
}

// Follows TryEvalAsInteger in its treatment of blanks and booleans: blank is success with 0, and
// booleans become 1 or 0. A text has to be readable as a number, or it is quoted in the error.
bool TZtQREvaluator::TryEvalAsFloat(StringView expr, double& result, String& error) {
  error.clear();
  result = 0;
  if (EvalObjIsBlank(expr)) return true;
  const TQREvResult v = Eval(expr);
  switch (v.Kind) {
    case resInt:
      result = double(v.intResult);
      return true;
    case resDouble:
      result = v.dblResult;
      return true;
    case resString:
      if (TryStrToFloat(v.strResult, result)) return true;
      error = Format(SZtEvInvalidFloat, {v.strResult});
      return false;
    case resBool:
      result = v.booResult ? 1 : 0;
      return true;
    default:
      error = v.strResult;
      return false;
  }
}

bool TZtQREvaluator::TryEvalAsBoolean(StringView expr, bool& result, String& error) {
  error.clear();
  // A blank expression counts as True, so a condition left empty is a condition that holds. This
  // differs from the numeric variants, whose blank value is 0.
  result = true;
  if (EvalObjIsBlank(expr)) return true;
  const TQREvResult v = Eval(expr);
  switch (v.Kind) {
    case resInt:
      result = v.intResult != 0;
      return true;
    case resDouble:
      // Decided by IsZero6 instead of an exact comparison with 0, so that a tiny remainder of
      // floating-point arithmetic need not turn a condition true.
      result = !CFxFloat::IsZero6(v.dblResult);
      return true;
    case resString:
      // Only emptiness matters for a text; its words are not interpreted, so the text "False" is
      // true here. Expressions that mean a truth value should yield a boolean, not a text.
      result = !ZtTextIsVoid(v.strResult);
      return true;
    case resBool:
      result = v.booResult;
      return true;
    default:
      error = v.strResult;
      return false;
  }
}

// Numbers are taken directly as date values, in which the whole part counts days and the fraction
// is the time of day: 1.5 is noon on 31 December 1899. A text goes through the general date-time
// conversion, not through ZtDMYTextToDate. A blank expression succeeds with the null date.
bool TZtQREvaluator::TryEvalAsDateTime(StringView expr, TDateTime& result, String& error) {
  error.clear();
  result = CFxDate::NullDate();
  if (EvalObjIsBlank(expr)) return true;
  const TQREvResult v = Eval(expr);
  switch (v.Kind) {
    case resInt:
      result = double(v.intResult);
      return true;
    case resDouble:
      result = v.dblResult;
      return true;
    case resString:
      if (CFxDateTime::TryStrToDateTime(v.strResult, result)) return true;
      error = Format(SZtEvInvalidDateTime, {v.strResult});
      return false;
    case resBool:
      result = v.booResult ? 1 : 0;
      return true;
    default:
      error = v.strResult;
      return false;
  }
}

// The raising variants wrap the matching Try method and turn its error text into one ZtError that
// also names the expression. Exceptions that EvalGuarded lets through, such as a lost connection,
// arrive unwrapped.
String TZtQREvaluator::EvalAsString(StringView expr, StringView floatMask) {
  String result, error;
  if (!TryEvalAsString(expr, result, error, floatMask)) RaiseEvaluationError(expr, error);
  return result;
}

// The default replaces failures only. A blank expression is a success for TryEvalAsString, so it
// returns the empty text and not `def`. The other Def variants behave alike with their own blank
// values.
String TZtQREvaluator::EvalAsStringDef(StringView expr, StringView def, StringView floatMask) {
  String result, error;
  return TryEvalAsString(expr, result, error, floatMask) ? result : String(def);
}

Int64 TZtQREvaluator::EvalAsInteger(StringView expr) {
  // Needs no start value, because TryEvalAsInteger sets it before its first return. The float,
  // boolean and date variants below rely on the same promise of their Try methods.
  Int64 result;
  String error;
  if (!TryEvalAsInteger(expr, result, error)) RaiseEvaluationError(expr, error);
  return result;
}

Int64 TZtQREvaluator::EvalAsIntegerDef(StringView expr, Int64 def) {
  Int64 result;
  String error;
  return TryEvalAsInteger(expr, result, error) ? result : def;
}

double TZtQREvaluator::EvalAsFloat(StringView expr) {
  double result;
  String error;
  if (!TryEvalAsFloat(expr, result, error)) RaiseEvaluationError(expr, error);
  return result;
}

double TZtQREvaluator::EvalAsFloatDef(StringView expr, double def) {
  double result;
  String error;
  return TryEvalAsFloat(expr, result, error) ? result : def;
}

bool TZtQREvaluator::EvalAsBoolean(StringView expr) {
  bool result;
  String error;
  if (!TryEvalAsBoolean(expr, result, error)) RaiseEvaluationError(expr, error);
  return result;
}

// The blank rule is easy to miss here: a blank expression with `def` False still gives True,
// because TryEvalAsBoolean succeeds with True. `def` is returned only if the evaluation fails.
bool TZtQREvaluator::EvalAsBooleanDef(StringView expr, bool def) {
  bool result;
  String error;
  return TryEvalAsBoolean(expr, result, error) ? result : def;
}

TDateTime TZtQREvaluator::EvalAsDateTime(StringView expr) {
  TDateTime result;
  String error;
  if (!TryEvalAsDateTime(expr, result, error)) RaiseEvaluationError(expr, error);
  return result;
}

TDateTime TZtQREvaluator::EvalAsDateTimeDef(StringView expr, TDateTime def) {
  TDateTime result;
  String error;
  return TryEvalAsDateTime(expr, result, error) ? result : def;
}

// The one place that builds the evaluation error, with the reason first and the expression second,
// in the order the message format expects its arguments. It never returns, which the callers use
// by continuing as if the value were valid; FindParameter raises through it as well.
void TZtQREvaluator::RaiseEvaluationError(StringView expr, StringView error) {
  throw ZtError::CreateFmt(ZtEvEvaluationErrorCode, SZtEvEvaluationError, esSerious,
                           {String(error), String(expr)});
}

// ===========================================================================
// Parameters, business objects and data sets

bool TZtParametersEvaluator::TZtParametersCalculateVariable::CalculateVariable(const String& name,
                                                                            TQREvResult& result) {
  // Fetched on each look-up, not kept, because the evaluator binds another list for each call.
  // Without a list the answer is "not mine", so the next provider is asked.
  TZtParameters* params = fParametersAdapter->GetVariables();
  if (!params) return false;
  bool owned = false;
  TZtParameter* p = FindParameter(params, name, owned);
  if (!p) return false;
  // FindParameter returns either a parameter of the bound list, which must not be freed, or one
  // made just for this look-up. The guard takes hold of the second sort only, and frees it after
  // ParameterToResult has read the value.
  const TEvalObjOwnedParam ownedParam(owned ? p : nullptr);
  result = ParameterToResult(p);
  return true;
}

// Reads one field of a business object into a new parameter. A null object or an unknown field
// gives null, meaning the name was not found, whereas an object that is not a TZtCOMObject raises
// EInvalidCast.
TZtParameter* TZtParametersEvaluator::TZtParametersCalculateVariable::GetObjectField(
    TObject* object, StringView fieldName, bool& owned) {
  if (!object) return nullptr;
  auto* com = dynamic_cast<TZtCOMObject*>(object);
  if (!com) throw EInvalidCast(SInvalidCast);
  const IPtr<IZtBusinessData> data = IntfCast<IZtBusinessData>(static_cast<IZtInstance*>(com));
  TEvalObjOwnedParam p(data->CreateFieldParamRec(fieldName));
  if (!p) return nullptr;
  // The parameter stays guarded while the value is read, so an exception frees it. `owned` is set
  // only after that, together with the release, so the caller never sees the flag without the
  // parameter that goes with it.
  data->GetFieldValueRec(p.get(), TZtDataTypes(), false);
  owned = true;
  return p.release();
}

// Resolves dotted names step by step. For "A.B.C" the whole name is tried first, so a parameter
// whose own name contains dots wins. Then "A" is looked up: if it is an object, "B.C" is asked of
// it as a field name; if it holds a list, the search starts again there with "B.C". `owned`
// becomes True only when the end of the path is an object field.
TZtParameter* TZtParametersEvaluator::TZtParametersCalculateVariable::FindParameter(
    TZtParameters* params, StringView name, bool& owned) {
  owned = false;
  if (!params) return nullptr;
  if (TZtParameter* p = params->ParamByName(name)) return p;
  // A name without a dot has been tried in full already, and one starting with a dot has no head
  // to look up; both are simply not found.
  const size_t dot = name.find(u'.');
  if (dot == StringView::npos || dot == 0) return nullptr;
  const StringView head = name.substr(0, dot);
  const StringView tail = name.substr(dot + 1);
  TZtParameter* p = params->ParamByName(head);
  if (!p) return nullptr;
  // A reference held as data is followed only when it names a live
  // business-data object: anything else (a freed object, a number that is
  // no address) is the invalid-cast error, never read.
  const auto liveObject = [](TObject* object) {
    if (object && !ZtIsLiveCOMObject(object)) throw EInvalidCast(SInvalidCast);
    return object;
  };
  switch (p->DataType()) {
    case dtObject:
      return GetObjectField(liveObject(p->AsObject()), tail, owned);
    case dtInteger: {
      auto* integer = dynamic_cast<TZtIntegerParameter*>(p);
      if (!integer || !integer->IsFullInt64())
        TZtQREvaluator::RaiseEvaluationError(name, SZtEvObjectAsInteger);
      return GetObjectField(
          liveObject(reinterpret_cast<TObject*>(static_cast<std::intptr_t>(integer->AsFullInt64()))), tail, owned);
    }
    default:
      // Every other type is treated as a possible nested list. The recursion starts with the null
      // check above, so a null list ends the search as "not found". Each step drops one part of
      // the name, so the depth is bounded by the number of dots.
      return FindParameter(p->AsList(), tail, owned);
  }
}

// Gives the provider a view of the evaluator's present binding. It stores only a plain pointer
// back to the evaluator and reads the fields at each call, so one adapter made in the constructor
// serves all later bindings. It must not be used after the evaluator is gone.
class TZtObjectEvaluator::TZtObjectAdapter : public TZtInterfacedObject,
                                             public virtual IZtObjectAdapter {
 public:
  ZT_INTERFACE_TABLE(TZtInterfacedObject, IZtObjectAdapter, TZtQREvaluator::IZtAdapter)
  explicit TZtObjectAdapter(TZtObjectEvaluator* evaluator) : fEvaluator(evaluator) {}
  bool GetDateAsString() override { return fEvaluator->fDateAsString; }
  IPtr<IZtBusinessObject> GetBusinessObject() override { return fEvaluator->fBusinessObject; }
  IPtr<IZtDataSetToEvaluator> GetDataSet() override { return fEvaluator->fDataSet; }

 private:
  TZtObjectEvaluator* fEvaluator;
};

// The counterpart for the parameter list. Having its own adapter lets the general parameter
// provider of TZtParametersEvaluator work inside the object evaluator without knowing that class.
class TZtObjectEvaluator::TZtParametersAdapter
    : public TZtInterfacedObject,
      public virtual TZtParametersEvaluator::IZtParametersAdapter {
 public:
  ZT_INTERFACE_TABLE(TZtInterfacedObject, TZtParametersEvaluator::IZtParametersAdapter,
                     TZtQREvaluator::IZtAdapter)
  explicit TZtParametersAdapter(TZtObjectEvaluator* evaluator) : fEvaluator(evaluator) {}
  bool GetDateAsString() override { return fEvaluator->fDateAsString; }
  TZtParameters* GetVariables() override { return fEvaluator->fVariables; }

 private:
  TZtObjectEvaluator* fEvaluator;
};

// Looks the name up in the bound object or, only if none is bound, in the bound data set. An
// object that lacks the field ends the look-up with False; the data set is then not consulted,
// even if both are bound.
bool TZtObjectEvaluator::TZtObjectCalculateVariable::CalculateVariable(const String& name,
                                                                       TQREvResult& result) {
  IZtObjectAdapter* adapter = fObjectAdapter;
  if (const IPtr<IZtBusinessObject> object = adapter->GetBusinessObject()) {
    const IPtr<IZtBusinessData> data = IntfCast<IZtBusinessData>(object);
    const TEvalObjOwnedParam p(data->CreateFieldParamRec(name));
    if (!p) return false;
    data->GetFieldValueRec(p.get(), TZtDataTypes(), false);
    result = ParameterToResult(p.get());
    return true;
  }
  if (const IPtr<IZtDataSetToEvaluator> dataSet = adapter->GetDataSet()) {
    const TFieldToEvaluatorData d = dataSet->GetFieldToEvaluatorData(name);
    // The unknown field type is how the data set says it has no such field; returning False lets
    // CalculateVariable report an unknown variable in place of a wrong type.
    if (d.DataType == vcl::ftUnknown) return false;
    result = FieldDataToResult(d);
    return true;
  }
  return false;
}

// Does for a data-set field what ParameterToResult does for a parameter, including the two forms
// of a date. The record carries one member per value form, and the type decides which one is read,
// so the data set has to fill the member that matches its DataType.
TQREvResult TZtObjectEvaluator::TZtObjectCalculateVariable::FieldDataToResult(
    const TFieldToEvaluatorData& data) const {
  TQREvResult r;
  switch (data.DataType) {
    case vcl::ftString:
    case vcl::ftVarBytes:
    case vcl::ftMemo:
    case vcl::ftWideString:
    case vcl::ftGuid:
      r.Kind = resString;
      r.strResult = data.DataString;
      break;
    case vcl::ftSmallint:
    case vcl::ftInteger:
    case vcl::ftWord:
      r.Kind = resInt;
      r.intResult = data.DataInt;
      break;
    case vcl::ftBoolean:
      r.Kind = resBool;
      r.booResult = data.DataBoolean;
      break;
    case vcl::ftFloat:
    case vcl::ftCurrency:
    case vcl::ftBCD:
      r.Kind = resDouble;
      r.dblResult = data.DataDouble;
      break;
    case vcl::ftDate:
    case vcl::ftTime:
    case vcl::ftDateTime:
      if (fAdapter && fAdapter->GetDateAsString()) {
        r.Kind = resString;
        r.strResult = data.DataString;
      } else {
        r.Kind = resDouble;
        r.dblResult = data.DataDouble;
      }
      break;
    default:
      MakeErrorResult(r, Format(SZtEvUnknownDataType,
                                {ZtDataTypeCaptions[EvalObjFieldTypeToDataType(data.DataType)]}));
      break;
  }
  return r;
}

// Binds an object, a data set and/or parameters for one call and clears
// them on every exit.
class TZtObjectEvaluator::TBinding {
 public:
  // Bit flags that select which arguments count: a null object with the Object flag binds "no
  // object", whereas without the flag the argument is ignored and the evaluator's object stays as
  // it is.
  enum : unsigned { Object = 1, DataSet = 2, Params = 4, Dates = 8 };

  TBinding(TZtObjectEvaluator* evaluator, unsigned what, IZtBusinessObject* object,
           IZtDataSetToEvaluator* dataSet, TZtParameters* params)
      : fEvaluator(evaluator), fWhat(what), fSavedDates(evaluator->fDateAsString) {
    if (what & Object) evaluator->fBusinessObject = object;
    if (what & DataSet) evaluator->fDataSet = dataSet;
    if (what & Params) evaluator->fVariables = params;
    if (what & Dates) evaluator->fDateAsString = true;
  }
  // Runs on normal return and on exceptions alike, so the evaluator does not keep pointers to
  // things the caller may free after the call. The date flag is put back to its value from before
  // the call, not to False, so a caller that had set it keeps its setting.
  ~TBinding() {
    fEvaluator->fVariables = nullptr;
    if (fWhat & Object) fEvaluator->fBusinessObject = nullptr;
    if (fWhat & DataSet) fEvaluator->fDataSet = nullptr;
    if (fWhat & Dates) fEvaluator->fDateAsString = fSavedDates;
  }
  // Copying is ruled out because each copy would undo the same binding again at its own end.
  TBinding(const TBinding&) = delete;
  TBinding& operator=(const TBinding&) = delete;

 private:
  TZtObjectEvaluator* fEvaluator;
  unsigned fWhat;
  bool fSavedDates;
};

// The order of the two registrations is the precedence of names: parameters are asked before the
// fields of the object or data set. With a parameter "Code" and an object field "Code", the
// expression `Code` reads the parameter.
TZtObjectEvaluator::TZtObjectEvaluator() {
  IPtr<TZtParametersEvaluator::IZtParametersAdapter> parametersAdapter(
      NewObject<TZtParametersAdapter>(this));
  AddVariableEvaluator(
      NewObject<TZtParametersEvaluator::TZtParametersCalculateVariable>(parametersAdapter.get()));
  IPtr<IZtObjectAdapter> objectAdapter(NewObject<TZtObjectAdapter>(this));
  AddVariableEvaluator(NewObject<TZtObjectCalculateVariable>(objectAdapter.get()));
}

TZtObjectEvaluator::~TZtObjectEvaluator() = default;

std::unique_ptr<TQREvaluator> TZtObjectEvaluator::NewInstance() const {
  return std::make_unique<TZtObjectEvaluator>();
}

// Takes over the current bindings as well, so a copy can resolve the same names as its source. The
// parameter list is shared by pointer and still belongs to the caller. A source that is a
// TZtQREvaluator of another class passes on only the base part.
void TZtObjectEvaluator::Assign(TQREvaluator* source) {
  TZtQREvaluator::Assign(source);
  if (auto* other = dynamic_cast<TZtObjectEvaluator*>(source)) {
    fBusinessObject = other->fBusinessObject;
    fDataSet = other->fDataSet;
    fVariables = other->fVariables;
  }
}

// The wrappers share one form: bind the sources for this call, run the inherited method, and let
// the destructor of `bind` clear them after the return value has been made.
TZtEvalConditionResult TZtObjectEvaluator::EvalCondition(TZtParameters* params, StringView condition) {
  TBinding bind(this, TBinding::Params, nullptr, nullptr, params);
  return TQREvaluator::EvalCondition(condition);
}

TZtEvalConditionResult TZtObjectEvaluator::EvalCondition(IZtBusinessObject* object,
                                                         TZtParameters* params, StringView condition) {
  TBinding bind(this, TBinding::Object | TBinding::Params, object, nullptr, params);
  return TQREvaluator::EvalCondition(condition);
}

TZtEvalConditionResult TZtObjectEvaluator::EvalCondition(IZtDataSetToEvaluator* dataSet,
                                                         TZtParameters* params, StringView condition) {
  // Holds a reference for the whole call. The adapter hands out counted references during
  // evaluation, and if no other were held, dropping the first one would free the data set halfway
  // through. Being declared before `bind`, it is also released after the binding is cleared. The
  // other data-set overloads do the same.
  const IPtr<IZtDataSetToEvaluator> held(dataSet);
  TBinding bind(this, TBinding::DataSet | TBinding::Params, nullptr, dataSet, params);
  return TQREvaluator::EvalCondition(condition);
}

TZtEvalDisplayResult TZtObjectEvaluator::EvalDisplay(IZtBusinessObject* object, TZtParameters* params,
                                                     StringView expression, StringView floatMask) {
  TBinding bind(this, TBinding::Object | TBinding::Params, object, nullptr, params);
  return TQREvaluator::EvalDisplay(expression, floatMask);
}

TZtEvalDisplayResult TZtObjectEvaluator::EvalDisplay(IZtDataSetToEvaluator* dataSet,
                                                     TZtParameters* params, StringView expression,
                                                     StringView floatMask) {
  const IPtr<IZtDataSetToEvaluator> held(dataSet);
  TBinding bind(this, TBinding::DataSet | TBinding::Params, nullptr, dataSet, params);
  return TQREvaluator::EvalDisplay(expression, floatMask);
}

TZtEvalDisplayResult TZtObjectEvaluator::EvalDisplayWithDateTimeOption(IZtBusinessObject* object,
                                                                       TZtParameters* params,
                                                                       StringView expression,
                                                                       StringView floatMask) {
  // Differs from EvalDisplay just by the Dates flag: date variables reach the expression as texts.
  // They then display as dates, but arithmetic on them inside the expression no longer works on
  // day numbers.
  TBinding bind(this, TBinding::Object | TBinding::Params | TBinding::Dates, object, nullptr, params);
  return TQREvaluator::EvalDisplay(expression, floatMask);
}

TZtEvalDisplayResult TZtObjectEvaluator::EvalDisplayWithDateTimeOption(IZtDataSetToEvaluator* dataSet,
                                                                       TZtParameters* params,
                                                                       StringView expression,
                                                                       StringView floatMask) {
  const IPtr<IZtDataSetToEvaluator> held(dataSet);
  TBinding bind(this, TBinding::DataSet | TBinding::Params | TBinding::Dates, nullptr, dataSet, params);
  return TQREvaluator::EvalDisplay(expression, floatMask);
}

TZtEvalQRAExecutiveResult TZtObjectEvaluator::EvalQRAExecutive(IZtBusinessObject* object,
                                                               TZtParameters* params,
                                                               StringView expression,
                                                               TZtParameter* outParams) {
  TBinding bind(this, TBinding::Object | TBinding::Params, object, nullptr, params);
  return TZtQREvaluator::EvalQRAExecutive(expression, outParams);
}

TZtEvalAmountResult TZtObjectEvaluator::EvalAmount(IZtBusinessObject* object, TZtParameters* params,
                                                   StringView expression) {
  TBinding bind(this, TBinding::Object | TBinding::Params, object, nullptr, params);
  return TZtQREvaluator::EvalAmount(expression);
}

void TZtObjectEvaluator::FieldsMultiChange(IZtBusinessObject* object, TZtParameters* params,
                                           StringView expression, PZtBusinessFieldDescRecord fieldDef,
                                           TZtParameter* par, rtl::TStrings* errList) {
  TBinding bind(this, TBinding::Object | TBinding::Params, object, nullptr, params);
  TZtQREvaluator::FieldsMultiChange(expression, fieldDef, par, errList);
}

// --- the EvalObject family ---------------------------------------------------------

#define ZT_EVAL_OBJECT(params) TBinding bind(this, TBinding::Object | (params), object, nullptr, paramSet)

// Pattern for the family below. The macro declares `bind` from the local names `object` and
// `paramSet`, so each method has to provide both, even where no parameters are passed. With 0 the
// Params flag is missing and the null `paramSet` is ignored; the overloads with a `params`
// argument pass TBinding::Params.
TQREvResult TZtObjectEvaluator::EvalObject(IZtBusinessObject* object, StringView expr) {
  TZtParameters* paramSet = nullptr;
  ZT_EVAL_OBJECT(0);
  return Eval(expr);
}

// Lets data-protection errors reach the caller as exceptions, whereas EvalObject returns them as
// an error result like any other failure.
TQREvResult TZtObjectEvaluator::EvalObjectExcept(IZtBusinessObject* object, StringView expr) {
  TZtParameters* paramSet = nullptr;
  ZT_EVAL_OBJECT(0);
  return EvalExcept(expr);
}

String TZtObjectEvaluator::EvalObjectAsString(IZtBusinessObject* object, StringView expr,
                                              StringView floatMask) {
  TZtParameters* paramSet = nullptr;
  ZT_EVAL_OBJECT(0);
  return EvalAsString(expr, floatMask);
}

String TZtObjectEvaluator::EvalObjectAsString(IZtBusinessObject* object, TZtParameters* params,
                                              StringView expr, StringView floatMask) {
  TZtParameters* paramSet = params;
  ZT_EVAL_OBJECT(TBinding::Params);
  return EvalAsString(expr, floatMask);
}

// As with EvalAsStringDef, `def` stands in for a failed evaluation only; a blank expression gives
// the empty text.
String TZtObjectEvaluator::EvalObjectAsStringDef(IZtBusinessObject* object, StringView expr,
                                                 StringView def, StringView floatMask) {
  TZtParameters* paramSet = nullptr;
  ZT_EVAL_OBJECT(0);
  return EvalAsStringDef(expr, def, floatMask);
}

// Returns False with the reason in `error` when evaluation fails, but exceptions that EvalGuarded
// passes on, such as a lost connection, still come out of the Try methods; the binding is cleared
// then too.
bool TZtObjectEvaluator::TryEvalObjectAsString(IZtBusinessObject* object, StringView expr,
                                               String& result, String& error, StringView floatMask) {
  result.clear();
  error.clear();
  TZtParameters* paramSet = nullptr;
  ZT_EVAL_OBJECT(0);
  return TryEvalAsString(expr, result, error, floatMask);
}

bool TZtObjectEvaluator::TryEvalObjectAsString(IZtBusinessObject* object, TZtParameters* params,
                                               StringView expr, String& result, String& error,
                                               StringView floatMask) {
  result.clear();
  error.clear();
  TZtParameters* paramSet = params;
  ZT_EVAL_OBJECT(TBinding::Params);
  return TryEvalAsString(expr, result, error, floatMask);
}

Int64 TZtObjectEvaluator::EvalObjectAsInteger(IZtBusinessObject* object, StringView expr) {
  TZtParameters* paramSet = nullptr;
  ZT_EVAL_OBJECT(0);
  return EvalAsInteger(expr);
}

Int64 TZtObjectEvaluator::EvalObjectAsIntegerDef(IZtBusinessObject* object, StringView expr, Int64 def) {
  TZtParameters* paramSet = nullptr;
  ZT_EVAL_OBJECT(0);
  return EvalAsIntegerDef(expr, def);
}

bool TZtObjectEvaluator::TryEvalObjectAsInteger(IZtBusinessObject* object, StringView expr,
                                                Int64& result, String& error) {
  error.clear();
  TZtParameters* paramSet = nullptr;
  ZT_EVAL_OBJECT(0);
  return TryEvalAsInteger(expr, result, error);
}

double TZtObjectEvaluator::EvalObjectAsFloat(IZtBusinessObject* object, StringView expr) {
  TZtParameters* paramSet = nullptr;
  ZT_EVAL_OBJECT(0);
  return EvalAsFloat(expr);
}

double TZtObjectEvaluator::EvalObjectAsFloatDef(IZtBusinessObject* object, StringView expr, double def) {
  TZtParameters* paramSet = nullptr;
  ZT_EVAL_OBJECT(0);
  return EvalAsFloatDef(expr, def);
}

bool TZtObjectEvaluator::TryEvalObjectAsFloat(IZtBusinessObject* object, StringView expr,
                                              double& result, String& error) {
  error.clear();
  TZtParameters* paramSet = nullptr;
  ZT_EVAL_OBJECT(0);
  return TryEvalAsFloat(expr, result, error);
}

bool TZtObjectEvaluator::TryEvalObjectAsFloat(IZtBusinessObject* object, TZtParameters* params,
                                              StringView expr, double& result, String& error) {
  error.clear();
  TZtParameters* paramSet = params;
  ZT_EVAL_OBJECT(TBinding::Params);
  return TryEvalAsFloat(expr, result, error);
}

bool TZtObjectEvaluator::EvalObjectAsBoolean(IZtBusinessObject* object, StringView expr) {
  TZtParameters* paramSet = nullptr;
  ZT_EVAL_OBJECT(0);
  return EvalAsBoolean(expr);
}

bool TZtObjectEvaluator::EvalObjectAsBoolean(IZtBusinessObject* object, TZtParameters* params,
                                             StringView expr) {
  TZtParameters* paramSet = params;
  ZT_EVAL_OBJECT(TBinding::Params);
  return EvalAsBoolean(expr);
}

// A blank expression is True whatever `def` is, so callers for whom "no condition" means False
// have to test for it themselves.
bool TZtObjectEvaluator::EvalObjectAsBooleanDef(IZtBusinessObject* object, StringView expr, bool def) {
  TZtParameters* paramSet = nullptr;
  ZT_EVAL_OBJECT(0);
  return EvalAsBooleanDef(expr, def);
}

bool TZtObjectEvaluator::TryEvalObjectAsBoolean(IZtBusinessObject* object, StringView expr,
                                                bool& result, String& error) {
  error.clear();
  TZtParameters* paramSet = nullptr;
  ZT_EVAL_OBJECT(0);
  return TryEvalAsBoolean(expr, result, error);
}

bool TZtObjectEvaluator::TryEvalObjectAsBoolean(IZtBusinessObject* object, TZtParameters* params,
                                                StringView expr, bool& result, String& error) {
  error.clear();
  TZtParameters* paramSet = params;
  ZT_EVAL_OBJECT(TBinding::Params);
  return TryEvalAsBoolean(expr, result, error);
}

TDateTime TZtObjectEvaluator::EvalObjectAsDateTime(IZtBusinessObject* object, StringView expr) {
  TZtParameters* paramSet = nullptr;
  ZT_EVAL_OBJECT(0);
  return EvalAsDateTime(expr);
}

TDateTime TZtObjectEvaluator::EvalObjectAsDateTimeDef(IZtBusinessObject* object, StringView expr,
                                                      TDateTime def) {
  TZtParameters* paramSet = nullptr;
  ZT_EVAL_OBJECT(0);
  return EvalAsDateTimeDef(expr, def);
}

// On failure `result` holds no meaningful date; use it only when the method returns True.
bool TZtObjectEvaluator::TryEvalObjectAsDateTime(IZtBusinessObject* object, StringView expr,
                                                 TDateTime& result, String& error) {
  error.clear();
  TZtParameters* paramSet = nullptr;
  ZT_EVAL_OBJECT(0);
  return TryEvalAsDateTime(expr, result, error);
}

#undef ZT_EVAL_OBJECT

// ===========================================================================
// Field lists

TZtFieldListItem::TZtFieldListItem(StringView name, StringView description, TZtDataType dataType,
                                   bool objectLink, const TGUID& classID)
    : fDataType(dataType),
      fObjectLink(objectLink),
      fClassID(classID),
      fDescription(description),
      fName(name),
      fValue(TZtParameter::CreateFromDataType(dataType, name)) {
  fValue->SetName(name);
}

// The pointer is released first and the parameter then freed through FreeObject, so that the smart
// pointer is empty when its own destructor runs and does not free it again.
TZtFieldListItem::~TZtFieldListItem() {
  if (fValue) FreeObject(fValue.release());
}

// Sorting makes IndexOfName a look-up in an ordered list, but it also means that indexes follow
// the names and not the order of adding: after adding "B" and then "A", index 0 is "A". An index
// may shift with the next Add, so do not keep one. Names have to be unique.
TZtFieldList::TZtFieldList() : fItems(CFxCollectionsFactory<TZtFieldListItem*>::NewStrings()) {
  fItems->SetSorted(true);
  fItems->SetDuplicates(dupError);
}

TZtFieldList::~TZtFieldList() { Clear(); }

Integer TZtFieldList::Count() const { return fItems->GetCount(); }

// The returned parameter is where the caller puts the field's value. It belongs to the list and
// stays valid until the list is cleared or destroyed, even when later entries move its index,
// because items are allocated one by one.
TZtParameter* TZtFieldList::Add(StringView name, StringView description, TZtDataType dataType) {
  return AddItem(name, description, dataType, false, TGUID());
}

// A link is stored as a string parameter holding the id of the object, with the class beside it.
// The field-list provider follows it for dotted names: for "Firm.Name" it loads the object that
// "Firm" refers to and reads its field "Name".
TZtParameter* TZtFieldList::AddObjectLink(StringView name, StringView description, const TGUID& classID) {
  return AddItem(name, description, dtString, true, classID);
}

TZtParameter* TZtFieldList::AddItem(StringView name, StringView description, TZtDataType dataType,
                                    bool objectLink, const TGUID& classID) {
  // The item stays guarded until the list has accepted it. If AddData throws, as for a name
  // already present, the item is freed here; only after success does ownership pass to the list.
  auto item = std::make_unique<TZtFieldListItem>(name, description, dataType, objectLink, classID);
  fItems->AddData(String(name), item.get());
  return item.release()->Value();
}

void TZtFieldList::Clear() {
  const Integer n = fItems->GetCount();
  // The string list stores plain pointers and does not free them, so the items have to be deleted
  // before the entries go. Parameters obtained from Add or AddObjectLink are invalid afterwards.
  for (Integer i = 0; i < n; ++i) delete fItems->GetDataValue(i);
  fItems->Clear();
}

Integer TZtFieldList::IndexOfName(StringView name) const { return fItems->IndexOf(String(name)); }

TZtFieldListItem* TZtFieldList::GetItems(Integer index) const { return fItems->GetDataValue(index); }

// Makes a deep copy: every item is created anew with its own parameter, and the value is copied
// into it, so later changes to the source do not show here. A null source just empties the list.
void TZtFieldList::Assign(const TZtFieldList* list) {
  Clear();
  if (!list) return;
  for (Integer i = 0; i < list->Count(); ++i) {
    const TZtFieldListItem* source = list->GetItems(i);
    TZtParameter* value = AddItem(source->Name(), source->Description(), source->DataType(),
                                  source->ObjectLink(), source->ClassID());
    value->Assign(source->Value());
  }
}

// Opens the evaluator's private state to the provider: the bound list, the cache of linked objects
// and the caching switch. The object space is asked of the evaluator only when an object has to be
// created, so expressions without links need no report channel.
class TZtFieldListEvaluator::TZtFieldListAdapter : public TZtInterfacedObject,
                                                   public virtual IZtFieldListAdapter {
 public:
  ZT_INTERFACE_TABLE(TZtInterfacedObject, IZtFieldListAdapter, TZtQREvaluator::IZtAdapter)
  explicit TZtFieldListAdapter(TZtFieldListEvaluator* evaluator) : fEvaluator(evaluator) {}
  bool GetDateAsString() override { return fEvaluator->fDateAsString; }
  TZtFieldList* GetVariables() override { return fEvaluator->fVariables; }
  TZtSortedInterfaceList* GetObjects() override { return fEvaluator->fObjects.get(); }
  IPtr<IZtObjectSpace> ObjectSpace() override { return fEvaluator->GetObjectSpace(); }
  bool LoadCaching() override { return fEvaluator->fLoadCaching; }

 private:
  TZtFieldListEvaluator* fEvaluator;
};

bool TZtFieldListEvaluator::TZtFieldListCalculateVariable::CalculateVariable(const String& name,
                                                                            TQREvResult& result) {
  TZtFieldList* list = fFieldListAdapter->GetVariables();
  if (!list) return false;
  const size_t dot = name.find(u'.');
  // A name without a dot, or with one in front, is looked up whole. Unlike the parameter search, a
  // name with a dot further on is never tried as one entry: it is always read as link and field.
  if (dot == String::npos || dot == 0) {
    const Integer i = list->IndexOfName(name);
    if (i < 0) return false;
    result = ParameterToResult(list->GetItems(i)->Value());
    return true;
  }
  const String head = name.substr(0, dot);
  const String tail = name.substr(dot + 1);
  const Integer i = list->IndexOfName(head);
  // An unknown head or a name ending in its dot, such as "Firm.", is answered with False, so the
  // expression reports an unknown variable and no object is loaded.
  if (i < 0 || ZtTextIsVoid(tail)) return false;
  const TZtFieldListItem* item = list->GetItems(i);
  // The linked object is shared by all links of its class, so its field has to be read before the
  // next look-up can load other data into it. That holds here because the value is converted into
  // `result` before returning.
  const IPtr<IZtBusinessData> object = GetLinkedObject(item->ClassID(), item->Value()->AsString());
  if (!object) return false;
  const TEvalObjOwnedParam p(object->CreateFieldParamRec(tail));
  if (!p) return false;
  object->GetFieldValueRec(p.get(), TZtDataTypes(), false);
  result = ParameterToResult(p.get());
  return true;
}

// Keeps one object per class, not per id: the cache key is the packed class id, and the object is
// reloaded when a different id is wanted. Two links to the same class, with ids X and Y, therefore
// use one instance that is loaded with X and then with Y. If the class gives no object, null comes
// back and nothing is cached.
IPtr<IZtBusinessData> TZtFieldListEvaluator::TZtFieldListCalculateVariable::GetLinkedObject(
    const TGUID& classID, const String& oid) {
  IZtFieldListAdapter* adapter = fFieldListAdapter;
  const String key = ZRLGuid::Pack(classID);
  TZtSortedInterfaceList* cache = adapter->GetObjects();
  IPtr<IZtBusinessData> data;
  if (const IPtr<IInterface> cached = cache->FindObject(key)) {
    data = IntfCast<IZtBusinessData>(cached);
  } else {
    const IPtr<IZtObjectSpace> objectSpace = adapter->ObjectSpace();
    const IPtr<IZtBusinessObject> created = objectSpace->CreateObject(classID);
    if (!created) return nullptr;
    data = IntfCast<IZtBusinessData>(created);
    cache->Add(key, data.get());
  }
  const IPtr<IZtBusinessObject> object = IntfCast<IZtBusinessObject>(data);
  // Loading is skipped only if caching is switched on and the object already holds the wanted id.
  // With caching off it is loaded at each look-up, which shows changes made in between at the cost
  // of one load per use. A newly created object is loaded unless its id already matches under
  // caching.
  if (!adapter->LoadCaching() || object->GetOID() != oid) object->Load(oid, nullptr);
  return data;
}

TZtFieldListEvaluator::TZtFieldListEvaluator()
    : fObjects(std::make_unique<TZtSortedInterfaceList>(dupError)) {
  IPtr<IZtFieldListAdapter> adapter(NewObject<TZtFieldListAdapter>(this));
  AddVariableEvaluator(NewObject<TZtFieldListCalculateVariable>(adapter.get()));
}

// The cached objects are let go first, and the list is deleted only if the evaluator owns it; a
// list lent by a caller is left alone.
TZtFieldListEvaluator::~TZtFieldListEvaluator() {
  fObjects.reset();
  if (fOwnsVariables) delete fVariables;
  fVariables = nullptr;
}

std::unique_ptr<TQREvaluator> TZtFieldListEvaluator::NewInstance() const {
  return std::make_unique<TZtFieldListEvaluator>();
}

// Replaces the list and frees the former one if it was owned. The early return is essential:
// setting the same list again would otherwise free it and keep the dead pointer. The ownership
// flag is not changed here; callers that change ownership have to set it themselves afterwards.
void TZtFieldListEvaluator::SetVariables(TZtFieldList* value) {
  if (value == fVariables) return;
  if (fOwnsVariables) delete fVariables;
  fVariables = value;
}

void TZtFieldListEvaluator::Assign(TQREvaluator* source) {
  TZtQREvaluator::Assign(source);
  auto* other = dynamic_cast<TZtFieldListEvaluator*>(source);
  if (!other) return;
  fLoadCaching = other->fLoadCaching;
  // Ownership decides between copying and sharing. An owned list is deep-copied, since two
  // evaluators freeing one list would free it twice; a borrowed list is shared by pointer, and its
  // owner has to outlive both users.
  if (other->fOwnsVariables) {
    auto copy = std::make_unique<TZtFieldList>();
    copy->Assign(other->fVariables);
    // SetVariables has to run before the flag is set, because it reads the old flag to decide
    // whether the former list is to be freed. The other branch keeps the same order.
    SetVariables(copy.release());
    fOwnsVariables = true;
  } else {
    SetVariables(other->fVariables);
    fOwnsVariables = false;
  }
  // Hands over the cached linked objects under their class keys, so the target refers to the same
  // instances instead of creating its own.
  for (Integer i = 0; i < other->fObjects->Count(); ++i)
    fObjects->Add(other->fObjects->GetItem(i), other->fObjects->GetObject(i).get());
}

// The object space comes from the report channel whose number the evaluator carries, looked up in
// the top context. A channel that is not registered, or one without an object space, is an
// assertion failure and not an evaluation error text of its own.
IPtr<IZtObjectSpace> TZtFieldListEvaluator::GetObjectSpace() {
  auto registry = IntfCast<IZtReportChannelACe>(ZtTopContext());
  TZtReportChannelItem* item = registry->GetChannel(ReportChannel());
  ZT_ASSERT_MSG(item, u"No report channel " + ReportChannel());
  IPtr<IZtObjectSpace> objectSpace = item->GetObjectSpace();
  ZT_ASSERT_MSG(objectSpace, u"Report channel without an object space");
  return objectSpace;
}

template <class F>
auto TZtFieldListEvaluator::WithFields(TZtFieldList* fields, F&& f) -> decltype(f()) {
  // An evaluator that owns its list keeps it: the call's list is lent for
  // the call only (going through SetVariables would free the own list, and
  // then the caller's).
  struct TUnbind {
    // Remembers the owned list, or null if there is none, before anything is rebound. Its
    // destructor runs after f() has delivered its value and also when f() throws, so the lent list
    // is never left bound. Without an owned list the evaluator ends with no list at all.
    TZtFieldListEvaluator* Self;
    TZtFieldList* Owned;
    ~TUnbind() {
      if (Owned) {
        Self->fVariables = Owned;
        Self->fOwnsVariables = true;
      } else {
        Self->SetVariables(nullptr);
      }
    }
  } unbind{this, fOwnsVariables ? fVariables : nullptr};
  if (unbind.Owned) {
    // Ownership is switched off while the caller's list is in place; otherwise a SetVariables or
    // the evaluator's destructor would free a list that belongs to the caller. The destructor of
    // `unbind` restores both the list and the flag.
    fOwnsVariables = false;
    fVariables = fields;
  } else {
    SetVariables(fields);
  }
  return f();
}

// All methods below follow this form: the lambda runs while `fields` is bound, and its return type
// becomes that of WithFields. The base method is named in full because the overload of this class
// has a different parameter list.
TZtEvalConditionResult TZtFieldListEvaluator::EvalCondition(TZtFieldList* fields, StringView condition) {
  return WithFields(fields, [&] { return TQREvaluator::EvalCondition(condition); });
}

TZtEvalDisplayResult TZtFieldListEvaluator::EvalDisplay(TZtFieldList* fields, StringView expression,
                                                        StringView floatMask) {
  return WithFields(fields, [&] { return TQREvaluator::EvalDisplay(expression, floatMask); });
}

TZtEvalDisplayResult TZtFieldListEvaluator::EvalDisplayWithDateTimeOption(TZtFieldList* fields,
                                                                          StringView expression,
                                                                          StringView floatMask) {
  return WithFields(fields, [&] {
    // Opened inside the lambda, so the date flag is restored before the field list is unbound.
    // Date fields then enter the expression as texts and are displayed as such.
    TDateAsStringScope dates(this, true);
    return TQREvaluator::EvalDisplay(expression, floatMask);
  });
}

TQREvResult TZtFieldListEvaluator::EvalFields(TZtFieldList* fields, StringView expr) {
  return WithFields(fields, [&] { return Eval(expr); });
}

// Passes data-protection errors on as exceptions; EvalFields turns them into an error result. In
// both cases the field list is unbound.
TQREvResult TZtFieldListEvaluator::EvalFieldsExcept(TZtFieldList* fields, StringView expr) {
  return WithFields(fields, [&] { return EvalExcept(expr); });
}

String TZtFieldListEvaluator::EvalFieldsAsString(TZtFieldList* fields, StringView expr,
                                                 StringView floatMask) {
  return WithFields(fields, [&] { return EvalAsString(expr, floatMask); });
}

String TZtFieldListEvaluator::EvalFieldsAsStringDef(TZtFieldList* fields, StringView expr,
                                                    StringView def, StringView floatMask) {
  return WithFields(fields, [&] { return EvalAsStringDef(expr, def, floatMask); });
}

// Clearing both outputs before binding means that they hold nothing of a former call even if an
// exception leaves before TryEvalAsString gets to reset them.
bool TZtFieldListEvaluator::TryEvalFieldsAsString(TZtFieldList* fields, StringView expr,
                                                  String& result, String& error, StringView floatMask) {
  result.clear();
  error.clear();
  return WithFields(fields, [&] { return TryEvalAsString(expr, result, error, floatMask); });
}

Int64 TZtFieldListEvaluator::EvalFieldsAsInteger(TZtFieldList* fields, StringView expr) {
  return WithFields(fields, [&] { return EvalAsInteger(expr); });
}

Int64 TZtFieldListEvaluator::EvalFieldsAsIntegerDef(TZtFieldList* fields, StringView expr, Int64 def) {
  return WithFields(fields, [&] { return EvalAsIntegerDef(expr, def); });
}

bool TZtFieldListEvaluator::TryEvalFieldsAsInteger(TZtFieldList* fields, StringView expr,
                                                   Int64& result, String& error) {
  error.clear();
  return WithFields(fields, [&] { return TryEvalAsInteger(expr, result, error); });
}

double TZtFieldListEvaluator::EvalFieldsAsFloat(TZtFieldList* fields, StringView expr) {
  return WithFields(fields, [&] { return EvalAsFloat(expr); });
}

double TZtFieldListEvaluator::EvalFieldsAsFloatDef(TZtFieldList* fields, StringView expr, double def) {
  return WithFields(fields, [&] { return EvalAsFloatDef(expr, def); });
}

bool TZtFieldListEvaluator::TryEvalFieldsAsFloat(TZtFieldList* fields, StringView expr,
                                                 double& result, String& error) {
  error.clear();
  return WithFields(fields, [&] { return TryEvalAsFloat(expr, result, error); });
}

bool TZtFieldListEvaluator::EvalFieldsAsBoolean(TZtFieldList* fields, StringView expr) {
  return WithFields(fields, [&] { return EvalAsBoolean(expr); });
}

// Here too `def` covers failures only: a blank expression returns True, since it counts as a
// condition that holds.
bool TZtFieldListEvaluator::EvalFieldsAsBooleanDef(TZtFieldList* fields, StringView expr, bool def) {
  return WithFields(fields, [&] { return EvalAsBooleanDef(expr, def); });
}

bool TZtFieldListEvaluator::TryEvalFieldsAsBoolean(TZtFieldList* fields, StringView expr,
                                                   bool& result, String& error) {
  error.clear();
  return WithFields(fields, [&] { return TryEvalAsBoolean(expr, result, error); });
}

TDateTime TZtFieldListEvaluator::EvalFieldsAsDateTime(TZtFieldList* fields, StringView expr) {
  return WithFields(fields, [&] { return EvalAsDateTime(expr); });
}

// A blank expression returns the null date and not `def`, because the evaluation itself has
// succeeded.
TDateTime TZtFieldListEvaluator::EvalFieldsAsDateTimeDef(TZtFieldList* fields, StringView expr,
                                                         TDateTime def) {
  return WithFields(fields, [&] { return EvalAsDateTimeDef(expr, def); });
}

bool TZtFieldListEvaluator::TryEvalFieldsAsDateTime(TZtFieldList* fields, StringView expr,
                                                    TDateTime& result, String& error) {
  error.clear();
  return WithFields(fields, [&] { return TryEvalAsDateTime(expr, result, error); });
}

}  // namespace zt
