/*
 * Turns the outcome of an evaluation into what callers consume: a status, a value, display text or
 * an exception. The readers branch on ExceptionType first, and where it reports a failure they
 * substitute a fallback for the value. They are const and hand back a result object by value, so
 * calls can be chained, with outputs written through reference parameters. The failure type and
 * error text survive each step, so an error reader still works at the end of a chain.
 */
#include "base/lib/Core/uEvalObjResultTypes.h"

#include <cmath>

#include "base/lib/Core/uCoreFunc.h"
#include "platform/rtl/RtlDateTime.h"
#include "platform/rtl/RtlFormat.h"
#include "zt/zrl/uError.h"

namespace zt {

namespace {

// Success maps to ZtECRTrue and ZtECRFalse is never produced, so a caller with a real boolean must
// handle success itself. Unlisted types count as errors.
TZtEvaluationConditionResult EvResStatusOf(TZtEvalErrorType type) {
  switch (type) {
    case ZtEvETNone:
      return ZtECRTrue;
    case ZtEvETDataProtection:
      return ZtECRDataProtection;
    default:
      return ZtECRError;
  }
}

String EvResFailureText(TZtEvalErrorType type, const String& error) {
  return type == ZtEvETNone ? String() : error;
}

// Unlike EvResFailureText, this leaves a data protection failure blank, so callers can stay silent
// about it.
String EvResErrorOnlyText(TZtEvalErrorType type, const String& error) {
  return type == ZtEvETException ? error : String();
}

// The text shown in place of a value: the mask or the error text.
String EvResShownFailure(TZtEvalErrorType type, const String& error) {
  // Call only after a failure: the success type would fall through to the error text.
  return type == ZtEvETDataProtection ? String(ZtEvDataProtectionMask) : error;
}

}  // namespace

// --- TZtEvalConditionResult -------------------------------------------------

TZtEvalConditionResult TZtEvalConditionResult::Result(TZtEvaluationConditionResult& value) const {
  // Data is consulted only on success; a failed condition yields an error status, not ZtECRFalse.
  value = ExceptionType == ZtEvETNone ? (Data ? ZtECRTrue : ZtECRFalse) : EvResStatusOf(ExceptionType);
  return *this;
}

TZtEvalConditionResult TZtEvalConditionResult::ErrorMessage(String& errorMessage) const {
  errorMessage = EvResFailureText(ExceptionType, ExceptionError);
  return *this;
}

TZtEvalConditionResult TZtEvalConditionResult::ErrorMessagePassDataProtection(
    String& errorMessage) const {
  errorMessage = EvResErrorOnlyText(ExceptionType, ExceptionError);
  return *this;
}

// --- TZtEvalDisplayResult ---------------------------------------------------

TZtEvalDisplayResult TZtEvalDisplayResult::Result(TZtEvalDisplayResult& value) const {
  value = *this;
  // Only the text is replaced on failure; DataExt keeps its copied value, unlike in ResultDateTime
  // and ResultPercent.
  if (ExceptionType != ZtEvETNone) value.Data = EvResShownFailure(ExceptionType, ExceptionError);
  return value;
}

TZtEvalDisplayResult TZtEvalDisplayResult::ResultString(String& value) const {
  value = ExceptionType == ZtEvETNone ? Data : EvResShownFailure(ExceptionType, ExceptionError);
  return *this;
}

TZtEvalDisplayResult TZtEvalDisplayResult::ResultExtend(double& value) const {
  // A failure reads as 0, the same as a genuine zero, so ExceptionType must tell them apart.
  value = ExceptionType == ZtEvETNone ? DataExt : 0;
  return *this;
}

TZtEvalDisplayResult TZtEvalDisplayResult::ResultDateTime(TZtEvalDisplayResult& value,
                                                          StringView displayMask) const {
  value = *this;
  if (ExceptionType == ZtEvETNone) {
    value.Data = FormatDateTime(displayMask, DataExt);
  } else {
    value.DataExt = 0;
    value.Data = EvResShownFailure(ExceptionType, ExceptionError);
  }
  // Returns the converted copy, not the original, so a chained ResultString picks up the formatted
  // date.
  return value;
}

TZtEvalDisplayResult TZtEvalDisplayResult::ResultPercent(TZtEvalDisplayResult& value) const {
  value = *this;
  if (ExceptionType == ZtEvETNone) {
    // DataExt is a fraction: 0.256 becomes 25.6, is rounded to 26 and padded to ten places, hence
    // the removal of spaces. The doubled percent sign prints one.
    value.Data = ZtStripChars(Format(u"%10.0f%%", {DataExt * 100}), u" ");
  } else {
    value.DataExt = 0;
    value.Data = EvResShownFailure(ExceptionType, ExceptionError);
  }
  return value;
}

TZtEvalDisplayResult TZtEvalDisplayResult::ResultBackColor(Integer& value) const {
  if (ExceptionType != ZtEvETNone) {
    value = ZtEvFailedBackColor;
  } else {
    // A colour is a 32-bit value: what does not fit (or is no number) reads
    // as the failure colour rather than as an arbitrary one.
    const double t = std::trunc(DataExt);
    // Truncating first lets 2147483647.9 pass as 2147483647, while 2147483648 fails. NaN fails
    // both comparisons, so it never reaches the cast, which would be undefined for it.
    value = (t >= -2147483648.0 && t <= 2147483647.0) ? Integer(t) : ZtEvFailedBackColor;
  }
  return *this;
}

TZtEvalDisplayResult TZtEvalDisplayResult::ErrorMessage(String& errorMessage) const {
  errorMessage = EvResFailureText(ExceptionType, ExceptionError);
  return *this;
}

TZtEvalDisplayResult TZtEvalDisplayResult::ErrorMessagePassDataProtection(
    String& errorMessage) const {
  errorMessage = EvResErrorOnlyText(ExceptionType, ExceptionError);
  return *this;
}

TZtEvalDisplayResult TZtEvalDisplayResult::EvaluateResult(
    TZtEvaluationConditionResult& value) const {
  // ZtECRTrue here means the evaluation succeeded, whatever value it gave.
  value = EvResStatusOf(ExceptionType);
  return *this;
}

void TZtEvalDisplayResult::RaiseError() const {
  if (ExceptionType != ZtEvETNone) throw ZtError(0, ExceptionError, esInformational);
}

void TZtEvalDisplayResult::RaiseErrorExceptDataProtection() const {
  // A data protection failure returns normally here, whereas RaiseError throws for it too.
  if (ExceptionType == ZtEvETException) throw ZtError(0, ExceptionError, esInformational);
}

// --- TZtEvalQRAExecutiveResult ------------------------------------------------

TZtEvaluationConditionResult TZtEvalQRAExecutiveResult::Status() const {
  return EvResStatusOf(ExceptionType);
}

TZtEvalQRAExecutiveResult TZtEvalQRAExecutiveResult::ErrorMessage(String& errorMessage) const {
  errorMessage = EvResFailureText(ExceptionType, ExceptionError);
  return *this;
}

TZtEvalQRAExecutiveResult TZtEvalQRAExecutiveResult::ErrorMessagePassDataProtection(
    String& errorMessage) const {
  errorMessage = EvResErrorOnlyText(ExceptionType, ExceptionError);
  return *this;
}

// --- TZtEvalAmountResult ----------------------------------------------------------

TZtEvaluationConditionResult TZtEvalAmountResult::Status() const { return EvResStatusOf(ExceptionType); }

TZtEvalAmountResult TZtEvalAmountResult::Result(double& value) const {
  value = ExceptionType == ZtEvETNone ? Data : 0;
  return *this;
}

TZtEvalAmountResult TZtEvalAmountResult::ErrorMessage(String& errorMessage) const {
  errorMessage = EvResFailureText(ExceptionType, ExceptionError);
  return *this;
}

TZtEvalAmountResult TZtEvalAmountResult::ErrorMessagePassDataProtection(
    String& errorMessage) const {
  errorMessage = EvResErrorOnlyText(ExceptionType, ExceptionError);
  return *this;
}

}  // namespace zt
