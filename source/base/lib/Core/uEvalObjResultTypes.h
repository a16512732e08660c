// The result records of the expression evaluators' evaluation operations.
//
// An evaluation either succeeds (the record holds the value) or fails with
// a data-protection refusal (the user may not see a value) or an error (an
// error value of the expression or an exception); the record says which in
// `ExceptionType` and carries the failure text in `ExceptionError`. The
// methods turn the three outcomes into what consumers need: display texts
// ("*****" for a refusal, the error text for an error), numbers and colours
// (0 or white on failure), three-state condition outcomes, messages, or a
// re-raised ZtError. Records are plain values and never refer back to the
// evaluator.
#pragma once

#include "platform/rtl/RtlTypes.h"

namespace zt {

enum TZtEvalErrorType : Byte { ZtEvETNone, ZtEvETDataProtection, ZtEvETException };

enum TZtEvaluationConditionResult : Byte { ZtECRFalse, ZtECRTrue, ZtECRError, ZtECRDataProtection };

// What a data-protection refusal shows in place of a value.
inline constexpr char16_t ZtEvDataProtectionMask[] = u"*****";
// The colour of a failed colour expression (white).
inline constexpr Integer ZtEvFailedBackColor = 16777215;

struct TZtEvalConditionResult {
  bool Data = false;
  TZtEvalErrorType ExceptionType = ZtEvETNone;
  String ExceptionError;

  // True / False by Data on success, else Error or DataProtection.
  TZtEvalConditionResult Result(TZtEvaluationConditionResult& value) const;
  // The failure text of either failure kind; empty on success.
  TZtEvalConditionResult ErrorMessage(String& errorMessage) const;
  // The failure text of an error only (a refusal passes as no error).
  TZtEvalConditionResult ErrorMessagePassDataProtection(String& errorMessage) const;
};

struct TZtEvalDisplayResult {
  String Data;
  bool DataBool = false;
  double DataExt = 0;
  TZtEvalErrorType ExceptionType = ZtEvETNone;
  String ExceptionError;
  Integer ExceptionCode = 0;
  bool DataIsString = false;

  // `value` := a copy with Data replaced by "*****" or the error text on
  // failure; returns that adjusted copy.
  TZtEvalDisplayResult Result(TZtEvalDisplayResult& value) const;
  // The display text: Data, "*****" or the error text.
  TZtEvalDisplayResult ResultString(String& value) const;
  // DataExt on success, else 0.
  TZtEvalDisplayResult ResultExtend(double& value) const;
  // As Result, with DataExt written as a date-time by `displayMask` (the
  // process-wide format settings) on success and DataExt 0 on failure.
  TZtEvalDisplayResult ResultDateTime(TZtEvalDisplayResult& value, StringView displayMask) const;
  // As ResultDateTime, with DataExt as a whole percentage ("26%").
  TZtEvalDisplayResult ResultPercent(TZtEvalDisplayResult& value) const;
  // DataExt truncated toward zero on success, else white (16777215).
  TZtEvalDisplayResult ResultBackColor(Integer& value) const;
  TZtEvalDisplayResult ErrorMessage(String& errorMessage) const;
  TZtEvalDisplayResult ErrorMessagePassDataProtection(String& errorMessage) const;
  // True on success (whatever DataBool holds), else Error or DataProtection.
  TZtEvalDisplayResult EvaluateResult(TZtEvaluationConditionResult& value) const;
  // Data protection counts as an error here.
  bool IsError() const { return ExceptionType != ZtEvETNone; }
  // Raises ZtError (code 0, informational) with ExceptionError for either
  // failure kind / for an error only; nothing on success.
  void RaiseError() const;
  void RaiseErrorExceptDataProtection() const;
};

struct TZtEvalQRAExecutiveResult {
  TZtEvalErrorType ExceptionType = ZtEvETNone;
  String ExceptionError;

  TZtEvaluationConditionResult Status() const;
  TZtEvalQRAExecutiveResult ErrorMessage(String& errorMessage) const;
  TZtEvalQRAExecutiveResult ErrorMessagePassDataProtection(String& errorMessage) const;
};

struct TZtEvalAmountResult {
  double Data = 0;
  TZtEvalErrorType ExceptionType = ZtEvETNone;
  String ExceptionError;

  TZtEvaluationConditionResult Status() const;
  // Data on success, else 0.
  TZtEvalAmountResult Result(double& value) const;
  TZtEvalAmountResult ErrorMessage(String& errorMessage) const;
  TZtEvalAmountResult ErrorMessagePassDataProtection(String& errorMessage) const;
};

}  // namespace zt
