/*
 * Checks how the outcome of an evaluation, meaning its error type, value and message, becomes what
 * a caller shows, tests or raises. The display tests build a record through one helper and read it
 * back through chained calls that fill out parameters, so a masked value, a colour or a message
 * can be compared for success, data protection and exception alike. The last test does the same
 * for the condition, executive and amount records, reusing one record while its error type
 * changes.
 */
#include <gtest/gtest.h>

#include "base/lib/Core/uEvalObjResultTypes.h"
#include "platform/rtl/RtlDateTime.h"
#include "zt/zrl/uError.h"

namespace evalresulttest {

using namespace zt;

// Data stays "value" even for a failure, so a test can tell that the result methods replace it
// with stars or the message instead of passing it through.
TZtEvalDisplayResult Display(TZtEvalErrorType type, double ext = 0) {
  TZtEvalDisplayResult r;
  r.Data = u"value";
  r.DataExt = ext;
  r.ExceptionType = type;
  if (type != ZtEvETNone) r.ExceptionError = u"M";
  return r;
}

TEST(EvalResultDisplay, EachOutcomeMapsToItsOutwardValues) {
  struct Case {
    TZtEvalErrorType type;
    const char16_t* shown;
    double extend;
    Integer color;
    TZtEvaluationConditionResult condition;
    const char16_t* message;
    const char16_t* messagePassingProtection;
  };
  // The success row shows that the colour is cut, not rounded: 255.9 gives 255, where rounding
  // would give 256.
  const Case cases[] = {
      {ZtEvETNone, u"value", 255.9, 255, ZtECRTrue, u"", u""},
      {ZtEvETDataProtection, u"*****", 0, 16777215, ZtECRDataProtection, u"M", u""},
      {ZtEvETException, u"M", 0, 16777215, ZtECRError, u"M", u"M"},
  };
  for (const Case& c : cases) {
    const TZtEvalDisplayResult r = Display(c.type, 255.9);
    String text;
    // The starting values differ from the expected ones, so an out parameter that a call leaves
    // unwritten fails the comparison.
    double ext = -1;
    Integer color = -1;
    TZtEvaluationConditionResult condition = ZtECRFalse;
    String message = u"old";
    String passing = u"old";
    r.ResultString(text).ResultExtend(ext).ResultBackColor(color).EvaluateResult(condition);
    r.ErrorMessage(message).ErrorMessagePassDataProtection(passing);
    EXPECT_EQ(text, c.shown);
    EXPECT_EQ(ext, c.extend);
    EXPECT_EQ(color, c.color);
    EXPECT_EQ(condition, c.condition);
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(passing, c.messagePassingProtection);
    EXPECT_EQ(r.IsError(), c.type != ZtEvETNone);
    TZtEvalDisplayResult adjusted;
    EXPECT_EQ(r.Result(adjusted).Data, c.shown);  // the adjusted copy comes back
    EXPECT_EQ(adjusted.Data, c.shown);
    EXPECT_EQ(r.Data, u"value");                  // the receiver stays
  }
}

TEST(EvalResultDisplay, ColoursPercentAndDates) {
  Integer color = 0;
  Display(ZtEvETNone, -1.5).ResultBackColor(color);
  EXPECT_EQ(color, -1);
  // 1e20 is far beyond the range of Integer, so it cannot be converted and the fallback colour is
  // expected.
  Display(ZtEvETNone, 1e20).ResultBackColor(color);  // no colour value: the failure colour
  EXPECT_EQ(color, ZtEvFailedBackColor);

  TZtEvalDisplayResult v;
  EXPECT_EQ(Display(ZtEvETNone, 0).ResultPercent(v).Data, u"0%");
  EXPECT_EQ(Display(ZtEvETNone, 1).ResultPercent(v).Data, u"100%");
  // 0.256 is 25.6 percent, which rounds up to 26.
  EXPECT_EQ(Display(ZtEvETNone, 0.256).ResultPercent(v).Data, u"26%");
  // Here v is both the out argument and the target of the assignment, so the returned record must
  // survive being assigned to itself.
  v = Display(ZtEvETDataProtection, 5).ResultPercent(v);
  EXPECT_EQ(v.Data, u"*****");
  EXPECT_EQ(v.DataExt, 0);
  v = Display(ZtEvETException, 5).ResultDateTime(v, u"");
  EXPECT_EQ(v.Data, u"M");
  EXPECT_EQ(v.DataExt, 0);
  EXPECT_EQ(Display(ZtEvETNone, EncodeDate(2024, 3, 5)).ResultDateTime(v, u"yyyy-mm-dd").Data,
            u"2024-03-05");
  EXPECT_EQ(Display(ZtEvETNone, EncodeDate(2024, 3, 5)).ResultDateTime(v, u"").Data,
            FormatDateTime(u"", EncodeDate(2024, 3, 5)));
}

TEST(EvalResultDisplay, RaisingKeepsOnlyTheMessage) {
  EXPECT_NO_THROW(Display(ZtEvETNone).RaiseError());
  EXPECT_NO_THROW(Display(ZtEvETDataProtection).RaiseErrorExceptDataProtection());
  // Both failure types raise here, while RaiseErrorExceptDataProtection stays silent for data
  // protection and raises for an exception.
  for (TZtEvalErrorType type : {ZtEvETDataProtection, ZtEvETException}) {
    try {
      Display(type).RaiseError();
      ADD_FAILURE();
    } catch (const ZtError& e) {
      EXPECT_EQ(e.Message(), u"M");
      EXPECT_EQ(e.ErrorCode(), 0);
      EXPECT_EQ(e.Severity(), esInformational);
    }
  }
  EXPECT_THROW(Display(ZtEvETException).RaiseErrorExceptDataProtection(), ZtError);
}

TEST(EvalResultRecords, ConditionExecutiveAndAmount) {
  TZtEvalConditionResult c;
  c.Data = true;
  TZtEvaluationConditionResult outcome;
  c.Result(outcome);
  EXPECT_EQ(outcome, ZtECRTrue);
  // Data is still true at this point, so ZtECRError shows that the error type is looked at first.
  c.ExceptionType = ZtEvETException;  // an error wins over Data
  c.Result(outcome);
  EXPECT_EQ(outcome, ZtECRError);
  c.Data = false;
  c.ExceptionType = ZtEvETNone;
  c.Result(outcome);
  EXPECT_EQ(outcome, ZtECRFalse);

  TZtEvalQRAExecutiveResult q;
  EXPECT_EQ(q.Status(), ZtECRTrue);
  q.ExceptionType = ZtEvETDataProtection;
  q.ExceptionError = u"P";
  EXPECT_EQ(q.Status(), ZtECRDataProtection);
  String m;
  q.ErrorMessagePassDataProtection(m);
  EXPECT_EQ(m, u"");

  TZtEvalAmountResult a;
  a.Data = 12.5;
  double value = 0;
  a.Result(value);
  EXPECT_EQ(value, 12.5);
  a.ExceptionType = ZtEvETDataProtection;
  // The earlier 12.5 must be overwritten with 0; a caller that ignores Status would otherwise go
  // on with a stale amount.
  a.Result(value);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(a.Status(), ZtECRDataProtection);
}

}  // namespace evalresulttest
