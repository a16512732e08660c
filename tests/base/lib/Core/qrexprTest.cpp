/*
 * Tests the expression evaluator from the parser up to stored environments. A text is parsed into
 * a queue of elements in prefix order; evaluation takes the first element, which pulls its
 * operands from the same queue and fills a TQREvResult tagged with its kind. Calculate parses,
 * evaluates and drops the queue in one call, while Prepare followed by several Value calls reuses
 * one parse. Names are resolved through data sets, a report channel or an environment set on the
 * evaluator. Many tests compare results as "kind:text" strings.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "base/lib/Core/ExprTestSupport.h"
#include "base/lib/Core/qrexpr.h"
#include "platform/classes/ClassesFiler.h"
#include "platform/classes/ClassesFilerTestSupport.h"
#include "platform/classes/ClassesFilerText.h"
#include "platform/db/DbTestSupport.h"
#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlDateTime.h"
#include "platform/rtl/RtlFiler.h"
#include "platform/rtl/RtlFloat.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"

namespace qrexprtest {

using namespace zt;
using exprtest::TExprHost;

// The value as "kind:text" (errors as "error:message").
std::string Shown(const TQREvResult& r) {
  // Only the member that belongs to Kind is read, so leftovers in the others do not show. Doubles
  // are written with invariant settings: 2.5 appears here as 2.5, while the evaluator's own text
  // conversion gives 2,5.
  switch (r.Kind) {
    case resInt:
      return "int:" + std::to_string(r.intResult);
    case resDouble:
      return "double:" + StringToUtf8(FloatToStr(r.dblResult, TFormatSettings::Invariant()));
    case resString:
      return "string:" + StringToUtf8(r.strResult);
    case resBool:
      return r.booResult ? "bool:true" : "bool:false";
    default:
      return "error:" + StringToUtf8(r.strResult);
  }
}

// Works on the caller's evaluator, so the channel, data sets and environment set there apply.
// Exceptions pass through to the test.
std::string Calc(TQREvaluator& e, StringView text) {
  TQREvResult r;
  e.Calculate(r, text);
  return Shown(r);
}

std::string Calc(StringView text) {
  TQREvaluator e;
  return Calc(e, text);
}

struct TCalcCase {
  const char16_t* text;
  const char* expected;
};

// All cases run on one evaluator, so a state left behind by one case would disturb the next.
// Expression errors are expected as results; an exception counts as a failure of its case and the
// table goes on.
void CheckTable(TQREvaluator& e, std::initializer_list<TCalcCase> cases) {
  for (const TCalcCase& c : cases) {
    try {
      EXPECT_EQ(Calc(e, c.text), c.expected) << StringToUtf8(c.text);
    } catch (const Exception& ex) {
      ADD_FAILURE() << StringToUtf8(c.text) << " raised " << StringToUtf8(ex.Message());
    }
  }
}

// --- parser and operators -------------------------------------------------------

TEST(QRParser, WritesThePrefixQueue) {
  TQREvaluator e;
  e.Prepare(u"1+2*3");
  TQRFiFo* q = e.GetFifo();
  // Prefix order puts each operator before its operands: + 1 * 2 3 makes five elements, and the
  // multiplication is the right operand of the plus.
  ASSERT_EQ(q->Count(), 5);
  auto op = [&](Integer i) { return dynamic_cast<TQREvElementOperator*>(q->Items(i)); };
  ASSERT_TRUE(op(0));
  EXPECT_EQ(op(0)->OpCode(), opPlus);
  EXPECT_TRUE(dynamic_cast<TQREvElementConstant*>(q->Items(1)));
  ASSERT_TRUE(op(2));
  EXPECT_EQ(op(2)->OpCode(), opMul);
  TQREvResult r;
  e.Value(r);
  EXPECT_EQ(Shown(r), "int:7");
  // Prepared once, evaluated again.
  e.Value(r);
  EXPECT_EQ(Shown(r), "int:7");
}

// Chains nest to the right, so the operator that follows a minus or a slash is flipped to keep the
// usual left-to-right value: 100/10/5 becomes 100/(10*5) = 2. Without the flip it would be
// 100/(10/5) = 50.
TEST(QRParser, GroupingSignsLiteralsAndErrors) {
  TQREvaluator e;
  // The kind of a number follows from its text and the operator: an integer too large for 64 bits
  // becomes a double, and a division gives a double even when it comes out whole. Text literals
  // keep doubled quotes as they are written. Syntax errors come back as error results with a
  // message.
  CheckTable(e, {
      {u"1+2*3", "int:7"},
      {u"10-4-3", "int:3"},          // a - (b + c)
      {u"10-4+3", "int:9"},          // a - (b - c)
      {u"100/10/5", "double:2"},     // a / (b * c)
      {u"100/10*5", "double:50"},    // a / (b / c)
      {u"2*3-4", "int:2"},
      {u"2 - (3 - 1)", "int:0"},     // parentheses are not flipped
      {u"5 - 2 or 1", "int:2"},      // 5 - (2 or 1)
      {u"5\u00963", "int:2"},        // the en dash of old texts is a minus
      {u"-5", "int:-5"},
      {u"(-5)", "int:-5"},
      {u"+5", "int:5"},
      {u"2 * -3", "error:Chyba vo výraze: "},
      {u"2 - -3", "error:Chyba vo výraze: "},
      // Unspaced, as user-facing evaluation sees it once blanks are gone: a
      // sign right after "+" or "-" reads as the spaced form, never flipped.
      {u"2--3", "error:Chyba vo výraze: "},
      {u"1-+2", "error:Chyba vo výraze: "},
      {u"10-4--3", "error:Chyba vo výraze: "},
      {u"2+-3", "error:Chyba vo výraze: "},
      {u"2 + -3", "error:Chyba vo výraze: "},
      {u"2++3", "error:Chyba vo výraze: "},
      {u"2-(-3)", "int:5"},
      // A leading "--" is a bare sign before the minus, spaced or not.
      {u"--3", "error:Nedovolený znak v numerickej konštante \"0-\""},
      {u"- -3", "error:Nedovolený znak v numerickej konštante \"0-\""},
      {u"2*-3", "error:Nedovolený znak v numerickej konštante \"2*\""},
      {u" -5", "error:Chyba vo výraze: "},
      {u"1e5", "double:100000"},
      {u"1e-5", "error:Nedovolený znak v numerickej konštante \"1e\""},
      {u"12abc", "error:Nedovolený znak v numerickej konštante \"12abc\""},
      {u"99999999999999999999", "double:1E20"},
      {u"1.5", "double:1.5"},
      {u"1.2.3", "error:Nedovolený znak v numerickej konštante \"1,2,3\""},
      {u"'abc'", "string:abc"},
      {u"'abc", "error:Chýbajúci '"},
      {u"'", "string:"},
      {u"'it''s'", "string:it''s"},
      {u"(1", "error:Chýbajúci )"},
      {u"[a", "error:Chýbajúci ]"},
      {u"#", "error:Chyba vo výraze: #"},
      {u"", "string: "},
      {u"   ", "error:Chyba vo výraze: "},
      {u"1 + ", "error:Chyba vo výraze: "},
      {u"not 5", "int:-5"},
      {u"not (-2.5)", "double:2.5"},
      {u"not 'x'", "error:x"},
      {u"NOT (1=2)", "bool:true"},
      {u"not(1=1)", "bool:false"},
      {u"(1 > 0) and (2 < 3)", "bool:true"},
      // No chaining: the right side of ">" is a sum whose factor "2 < 3"
      // reaches the number parser whole.
      {u"1 > 0 and 2 < 3", "error:Nedovolený znak v numerickej konštante \"2 < 3\""},
  });
}

TEST(QROperators, CoercionArithmeticAndComparison) {
  TQREvaluator e;
  // An integer with a double gives a double, and a string on either side of a plus turns the other
  // side into text, so '5' + 1 is 51 and not 6. On integers "and" and "or" work bit by bit: 6 is
  // 110 and 3 is 011, which gives 010 = 2 and 111 = 7. Integer addition wraps around at the 64-bit
  // limit.
  CheckTable(e, {
      {u"1 + 2.5", "double:3.5"},
      {u"2.5 + 1", "double:3.5"},
      {u"'5' + 1", "string:51"},
      {u"1 + '5'", "string:15"},
      {u"'a' + (1 = 1)", "string:aÁno"},
      {u"7 / 2", "double:3.5"},
      {u"6 / 3", "double:2"},
      {u"1 / 0", "error:Nie je možné deliť nulou"},
      {u"1.0 / 0", "error:Nie je možné deliť nulou"},
      {u"'a' / 2", "error:Nie je možné deliť znakový výraz"},
      {u"'a' - 'b'", "error:Nie je možné odčítať znakový výraz"},
      {u"'a' * 'b'", "error:Nie je možné násobiť znakový výraz"},
      {u"(1=1) + (1=1)", "error:Nie je možné pričítať boolovský výraz"},
      {u"(1=1) - (1=1)", "error:Nie je možné odčítať boolovský výraz"},
      {u"(1=1) * (1=1)", "error:Nie je možné násobiť boolovský výraz"},
      {u"(1=1) / (1=1)", "error:Nie je možné deliť boolovský výraz"},
      {u"'abc' < 'abd'", "bool:true"},
      {u"'B' < 'a'", "bool:true"},       // ordinal by code unit
      {u"'a' = 'A'", "bool:false"},
      {u"'b' >= 'b'", "bool:true"},
      {u"2 <= 1.5", "bool:false"},
      {u"2 <> 3", "bool:true"},
      {u"(1=1) < (1=2)", "error:Operátor < nie je kompatibilný s boolovským výrazom"},
      {u"(1=1) >= (1=2)", "error:Operátor >= nie je kompatibilný s boolovským výrazom"},
      {u"(1=1) = (2=2)", "bool:true"},
      {u"(1=1) <> (1=2)", "bool:true"},
      {u"6 and 3", "int:2"},
      {u"6 or 3", "int:7"},
      {u"(1=1) and (1=2)", "bool:false"},
      {u"(1=1) or (1=2)", "bool:true"},
      {u"1.5 or 2", "error:Operátor OR nie je kompatibilný s numerickým výrazom"},
      {u"'a' and 'b'", "error:Operátor AND nie je kompatibilný so znakovým výrazom"},
      {u"9223372036854775807 + 1", "int:-9223372036854775808"},
      {u"(1/0) + 'a'/2", "error:Nie je možné deliť nulou"},  // the left error wins
  });
}

TEST(QROperators, MissingOperandAndNaN) {
  TQRFiFo q;
  // Built by hand with one operand too few; the plus must report an incomplete expression when the
  // queue runs out.
  q.Put(std::make_unique<TQREvElementOperator>(opPlus));
  TQREvResult one;
  one.intResult = 1;
  q.Put(std::make_unique<TQREvElementConstant>(one));
  // Start puts the reading position at the first element. Get then hands out the operator, which
  // takes its operands from the queue passed to Value, so Start has to come first.
  q.Start();
  TQREvResult r;
  q.Get()->Value(r, &q);
  EXPECT_EQ(Shown(r), "error:" + StringToUtf8(SQREvIncomplete));

  TQREvResult nan;
  nan.Kind = resDouble;
  nan.dblResult = std::numeric_limits<double>::quiet_NaN();
  // A NaN is not equal to itself and has no order, so of these three comparisons only the unequal
  // one is true.
  for (TQREvOperator op : {opEqual, opLess, opUnequal}) {
    TQRFiFo nq;
    nq.Put(std::make_unique<TQREvElementOperator>(op));
    nq.Put(std::make_unique<TQREvElementConstant>(nan));
    nq.Put(std::make_unique<TQREvElementConstant>(nan));
    nq.Start();
    nq.Get()->Value(r, &nq);
    EXPECT_EQ(r.booResult, op == opUnequal);
  }
}

TEST(QRValues, ResultToStringAndNegation) {
  TQREvResult r;
  r.Kind = resBool;
  r.booResult = false;
  EXPECT_EQ(ResultToString(r), u"Nie");
  r.Kind = resDouble;
  r.dblResult = 2.5;
  EXPECT_EQ(ResultToString(r), u"2,5");
  // An error has no text value of its own, so converting it raises, with the general message put
  // before the stored one.
  MakeErrorResult(r, u"zlé");
  try {
    ResultToString(r);
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Chyba vo výraze: zlé");
  }
  // The kind has to be set again because r still holds the error from above. The positive
  // counterpart of the smallest 64-bit integer does not fit, so the value stays the same.
  r.Kind = resInt;
  r.intResult = std::numeric_limits<Int64>::min();
  NegateResult(r);
  EXPECT_EQ(r.intResult, std::numeric_limits<Int64>::min());  // wraps
}

// A function that collects its arguments; the second one raises.
class TQRTestCollector : public TQREvElementFunction {};

TEST(QRFunctions, ArgumentsAreFreedWhenCollectingRaises) {
  TQRFiFo q;
  // The queue owns the function; the raw pointer is kept to look into its argument list after the
  // exception.
  auto* f = new TQRTestCollector;
  q.Put(f);
  q.Put(std::make_unique<TQREvElementString>(u"first"));
  q.Put(std::make_unique<exprtest::TExprThrowingElement>());
  // The arguments follow their function in the queue, and this element marks where they end.
  q.Put(std::make_unique<TQREvElementArgumentEnd>());
  q.Start();
  TQREvResult r;
  EXPECT_THROW(q.Get()->Value(r, &q), Exception);
  // "first" had been collected before the second argument raised, so a count of 0 shows that the
  // list is emptied on the way out of the exception too.
  EXPECT_EQ(f->AccessArgList()->GetCount(), 0);
}

// --- the evaluator ----------------------------------------------------------------

TEST(QREvaluator, StatesAndConversions) {
  TQREvaluator e;
  TQREvResult r;
  try {
    e.Value(r);
    ADD_FAILURE();
  } catch (const Exception& ex) {
    EXPECT_EQ(ex.Message(), u"Evaluátor nie je pripravený");
  }
  EXPECT_FALSE(e.IsAggreg());
  e.SetAggregate(true);  // no queue: no effect
  EXPECT_FALSE(e.Aggregate());

  // In contrast to Prepare, Calculate leaves no queue behind once it succeeds.
  e.Calculate(r, u"1+1");
  EXPECT_FALSE(e.Prepared());
  EXPECT_EQ(e.GetFifo(), nullptr);

  // Returns the evaluator so that the conversion can follow in the same expression.
  auto conv = [&](StringView text) {
    e.Prepare(text);
    return &e;
  };
  EXPECT_EQ(conv(u"5/2")->AsInteger(), 2);  // half to even
  EXPECT_EQ(conv(u"7/2")->AsInteger(), 4);
  // 4294967297 is 2^32 + 1, so cutting it to 32 bits leaves 1 and no range error is raised.
  EXPECT_EQ(conv(u"4294967297")->AsInteger(), 1);  // the low 32 bits
  EXPECT_EQ(conv(u"'true'")->AsBoolean(), true);
  EXPECT_EQ(conv(u"'False'")->AsBoolean(), false);
  EXPECT_EQ(conv(u"3")->AsFloat(), 3.0);
  EXPECT_EQ(conv(u"1=1")->AsString(), u"Áno");
  EXPECT_EQ(conv(u"2.5")->AsString(), u"2,5");
  EXPECT_EQ(conv(u"'x'")->AsVariant().AsString(), u"x");

  // The conversion comes as a callable, so that it runs inside the try block and after Prepare.
  auto raises = [&](StringView text, auto convert, const char16_t* message) {
    e.Prepare(text);
    try {
      convert();
      ADD_FAILURE() << StringToUtf8(text);
    } catch (const Exception& ex) {
      EXPECT_EQ(ex.Message(), message) << StringToUtf8(text);
    }
  };
  raises(u"'5'", [&] { e.AsInteger(); }, u"Nie je numerická hodnota");
  raises(u"1=1", [&] { e.AsFloat(); }, u"Nie je numerická hodnota");
  raises(u"'yes'", [&] { e.AsBoolean(); }, u"Nie je boolovská hodnota");
  raises(u"1", [&] { e.AsBoolean(); }, u"Nie je boolovská hodnota");
  raises(u"1/0", [&] { e.AsString(); }, u"Chyba vo výraze: Nie je možné deliť nulou");
  raises(u"1/0", [&] { e.AsVariant(); }, u"Chyba vo výraze: Nie je možné deliť nulou");
  // The product is beyond the range of a double, and asking for it as an integer raises.
  raises(u"1e300*1e300", [&] { e.AsInteger(); }, u"Invalid floating point operation");
}

TEST(QREvaluator, EvalConditionAndDisplay) {
  TQREvaluator e;
  struct Case {
    const char16_t* text;
    bool data;
  };
  // Any result is reduced to a boolean: zero, an empty text and a blank text are false, other
  // numbers and texts are true. A missing condition, or one that holds only a comment, counts as
  // fulfilled. What follows a semicolon does not matter, so "1 = 1; 1 = 2" is true.
  for (const Case& c : {Case{u"", true}, Case{u"{comment only}", true}, Case{u"0", false},
                        Case{u"0.0", false}, Case{u"''", false}, Case{u"' '", false},
                        Case{u"2", true}, Case{u"'x'", true}, Case{u"1 = 1; 1 = 2", true},
                        Case{u"1 AND 0", false}}) {
    const TZtEvalConditionResult r = e.EvalCondition(c.text);
    EXPECT_EQ(r.Data, c.data) << StringToUtf8(c.text);
    EXPECT_EQ(r.ExceptionType, ZtEvETNone) << StringToUtf8(c.text);
  }
  // The error is returned and not raised, and its text is the bare message, without the prefix
  // that the As conversions put before it.
  const TZtEvalConditionResult bad = e.EvalCondition(u"1/0");
  EXPECT_EQ(bad.ExceptionType, ZtEvETException);
  EXPECT_EQ(bad.ExceptionError, u"Nie je možné deliť nulou");

  TZtEvalDisplayResult d = e.EvalDisplay(u"", u"0.00");
  EXPECT_EQ(d.Data, u"");
  EXPECT_EQ(d.ExceptionType, ZtEvETNone);
  // Data is the text for display and DataExt the number behind it. An empty format falls back to
  // the plain text form of the value, which also has the decimal comma.
  d = e.EvalDisplay(u"1/4", u"0.00");
  EXPECT_EQ(d.Data, u"0,25");
  EXPECT_EQ(d.DataExt, 0.25);
  d = e.EvalDisplay(u"1/4", u"");
  EXPECT_EQ(d.Data, u"0,25");
  // The thousands separator is a no-break space, U+00A0, so a comparison with an ordinary blank
  // would fail.
  d = e.EvalDisplay(u"1234", u"#,##0.00");
  EXPECT_EQ(d.Data, u"1\u00A0234,00");
  EXPECT_EQ(d.DataExt, 1234);
  d = e.EvalDisplay(u"'x' {note}", u"");
  EXPECT_EQ(d.Data, u"x");
  EXPECT_TRUE(d.DataIsString);
  d = e.EvalDisplay(u"1=1", u"");
  EXPECT_EQ(d.Data, u"Áno");
  EXPECT_TRUE(d.DataBool);
  d = e.EvalDisplay(u"1/0", u"");
  EXPECT_EQ(d.ExceptionType, ZtEvETException);
  EXPECT_EQ(d.ExceptionError, u"Nie je možné deliť nulou");
}

TEST(QREvaluator, DataSetListsAndClone) {
  // Declared before the list and the evaluators, which hold mere pointers to it, so it is
  // destroyed after them.
  auto a = vcltest::MakeNumbered(1);
  IPtr<IZtList<vcl::TDataSet*>> list = CFxCollectionsFactory<vcl::TDataSet*>::NewList();
  list->Add(a.get());
  TQREvaluator source;
  source.SetReportChannel(u"R");
  source.SetDataSetsList(list.get());
  TQREvaluator target;
  target.Assign(&source);
  target.Assign(&source);  // appended again
  EXPECT_EQ(target.DataSets()->GetCount(), 2);
  EXPECT_EQ(target.ReportChannel(), u"R");
  // Assign adds to the list the target already has, which gives two entries above; a clone starts
  // without one and ends up with a single entry.
  std::unique_ptr<TQREvaluator> copy = source.Clone();
  EXPECT_EQ(copy->DataSets()->GetCount(), 1);
  EXPECT_EQ(copy->ReportChannel(), u"R");
  // Null removes the list altogether and does not just empty it.
  target.SetDataSetsList(nullptr);
  EXPECT_EQ(target.DataSets(), nullptr);
}

// --- nesting --------------------------------------------------------------------

String Repeat(StringView part, Integer n) {
  String s;
  for (Integer i = 0; i < n; ++i) s += part;
  return s;
}

TEST(QRNesting, DeepTextsBecomeAnErrorInsteadOfUsingTheStack) {
  const std::string tooDeep = "error:" + StringToUtf8(Format(SQREvTooDeep, {QRMaxNestingDepth}));
  const Integer n = 5000;
  TQREvaluator e;
  // Four ways to nest: parentheses, a long sum, a long difference and a prefix operator. The
  // flat-looking sum belongs here because chains nest to the right: 1+1+1 is 1+(1+1), one level
  // deeper for each plus.
  EXPECT_EQ(Calc(e, Repeat(u"(", n) + u"1" + Repeat(u")", n)), tooDeep);
  EXPECT_EQ(Calc(e, u"1" + Repeat(u"+1", n)), tooDeep);
  EXPECT_EQ(Calc(e, Repeat(u"1-", n) + u"1"), tooDeep);
  EXPECT_EQ(Calc(e, Repeat(u"not ", n) + u"1"), tooDeep);
  // Ordinary nesting is far below the limit.
  EXPECT_EQ(Calc(e, Repeat(u"(", 100) + u"2" + Repeat(u")", 100)), "int:2");
  EXPECT_EQ(Calc(e, u"0" + Repeat(u"+1", 200)), "int:200");
}

// Counts its parses: each parse of a text with a bracketed name asks for
// the name once; the name reads as 1 and, unlike a data field, leaves the
// parse reusable.
class TQRParseCounter : public TQREvaluator {
 public:
  int Parses = 0;

 protected:
  // The value goes into the result and, as a constant, into the queue; later evaluations read only
  // the queue and do not come back here.
  void ParseDataField(TQREvResult& result, StringView) override {
    ++Parses;
    TQREvResult one;
    one.intResult = 1;
    result = one;
    PutElement(std::make_unique<TQREvElementConstant>(one));
  }
};

// A function whose value is another evaluator's Calculate, one nesting
// level down.
class TQRCalculateInside : public TQREvElementFunction {
 public:
  // The target is held by reference, so it must outlive the queue this element is put into.
  TQRCalculateInside(TQREvaluator& target, String text) : fTarget(target), fText(std::move(text)) {}

 protected:
  void Calculate(TQREvResult& result) override { fTarget.Calculate(result, fText); }

 private:
  TQREvaluator& fTarget;
  String fText;
};

TEST(QRNesting, ATooDeepParseIsKeptForItsTextAndLevel) {
  const std::string tooDeep = "error:" + StringToUtf8(Format(SQREvTooDeep, {QRMaxNestingDepth}));
  // [x] stands before the deep part, so it is met, and the parse counted, before the parser gives
  // up at the nesting limit.
  const String text = u"[x] + " + Repeat(u"(", 2000) + u"1" + Repeat(u")", 2000);
  TQRParseCounter e;
  EXPECT_EQ(Calc(e, text), tooDeep);
  EXPECT_EQ(Calc(e, text), tooDeep);
  // Two evaluations but one parse: the failure is remembered too, so a text that is too deep is
  // not parsed again each time it is evaluated.
  EXPECT_EQ(e.Parses, 1);
  // Inside another evaluation the deep part starts a level sooner: parsed
  // anew, and kept for that level.
  TQRFiFo outer;
  outer.Put(std::make_unique<TQRCalculateInside>(e, text));
  outer.Put(std::make_unique<TQREvElementArgumentEnd>());
  for (int i = 0; i < 2; ++i) {
    // Start rewinds the queue for each round. The first round parses at the new level and the
    // second finds that parse kept, so both together add one and the total becomes 2.
    outer.Start();
    TQREvResult r;
    outer.Get()->Value(r, &outer);
    EXPECT_EQ(Shown(r), tooDeep);
  }
  EXPECT_EQ(e.Parses, 2);
}

TEST(QRNesting, NestedLazyFunctionsAreBoundedToo) {
  TExprHost host;
  TQREvaluator e;
  e.SetReportChannel(host.Channel());
  // The arguments of IF are texts that are parsed only when evaluated, so no single parse sees the
  // whole nesting. The depth has to be counted across evaluations that run inside one another: 600
  // levels are refused, 20 are fine.
  const Integer n = 600;
  const String text = Repeat(u"IF(1=1,", n) + u"'x'" + Repeat(u",0)", n);
  EXPECT_EQ(Calc(e, text), "error:" + StringToUtf8(Format(SQREvTooDeep, {QRMaxNestingDepth})));
  EXPECT_EQ(Calc(e, Repeat(u"IF(1=1,", 20) + u"'x'" + Repeat(u",0)", 20)), "string:x");
}

// The deepest texts fit in the stack of a thread of 1 MiB (the size of a
// Windows thread's stack).
TEST(QRNesting, FitsInASmallThreadStack) {
  TExprHost host;
  // Carries the channel name into the thread and the results out of it; the test reads them only
  // after the join.
  struct TArg {
    String Channel;
    std::vector<std::string> Shown;
  } arg{host.Channel(), {}};
  auto body = [](void* p) -> void* {
    auto* a = static_cast<TArg*>(p);
    // No exception may leave the thread's body. It becomes a text starting with "raised", which
    // the check for "error:" at the end then turns down.
    try {
      TQREvaluator e;
      e.SetReportChannel(a->Channel);
      // At the full limit, each of the four texts runs through as many nested calls as the
      // evaluator allows before it reports the error.
      const Integer n = QRMaxNestingDepth;
      a->Shown.push_back(Calc(e, Repeat(u"(", n) + u"1" + Repeat(u"+1)", n)));
      a->Shown.push_back(Calc(e, Repeat(u"IF(1=1,", n) + u"1" + Repeat(u",0)", n)));
      a->Shown.push_back(Calc(e, Repeat(u"IfCase(1,1,", n) + u"1" + Repeat(u",0)", n)));
      a->Shown.push_back(Calc(e, Repeat(u"UPPER(", n) + u"1" + Repeat(u")", n)));
    } catch (const Exception& ex) {
      a->Shown.push_back("raised " + StringToUtf8(ex.Message()));
    }
    return nullptr;
  };
  pthread_attr_t attr;
  pthread_attr_init(&attr);
#if defined(PLAVEX_TEST_ADDRESS_SANITIZED)
  // AddressSanitizer's frames are several times larger.
  pthread_attr_setstacksize(&attr, 8u << 20);
#else
  // The nesting limit helps only if that many levels fit in this stack. A higher limit, or larger
  // stack frames in the parser, would make this test overrun it.
  pthread_attr_setstacksize(&attr, 1024 * 1024u);
#endif
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attr, body, &arg), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  ASSERT_EQ(arg.Shown.size(), 4u);
  for (const std::string& shown : arg.Shown) EXPECT_EQ(shown.substr(0, 6), "error:");
}

// --- named functions ----------------------------------------------------------------

TEST(QRFunctions, LazyFunctions) {
  TExprHost host;
  TQREvaluator e;
  e.SetReportChannel(host.Channel());
  // IfCase compares its first argument with each case in turn and falls back to the last argument.
  // Two floats match to six places, so 2.0000001 matches 2.0, but a float does not match an
  // integer case, so 2.0 against 2 gives the default. ARGS answers with one letter for each
  // argument's kind: ARGS(1,,'b') gives i for integer, e for error and s for string.
  CheckTable(e, {
      {u"IF(1 = 1, 'a', 'b')", "string:a"},
      {u"IF(1 = 2, 'a', 'b')", "string:b"},
      {u"IF(1, 'a', 'b')", "string:b"},  // a non-boolean condition counts as False
      {u"IF(1 = 1, 'a')", "error:Zlé parametre pre IF"},
      {u"IF()", "error:Zlé parametre pre IF"},
      {u"IF(1/0 = 1, 'a', 'b')", "error:Nie je možné deliť nulou"},
      {u"IF(1 = 1, 'a', 1/0)", "string:a"},  // the branch not taken is never evaluated
      {u"IF(1 = 1, 'a', 'b,c')", "string:a"},
      {u"IfCase(2, 1, 'one', 2, 'two', 'other')", "string:two"},
      {u"IfCase(3, 1, 'one', 2, 'two', 'other')", "string:other"},
      {u"IfCase(2.0000001, 2.0, 'x', 'y')", "string:x"},
      {u"IfCase(2.0, 2, 'x', 'y')", "string:y"},
      {u"IfCase('A', 'a', 1, 0)", "int:0"},
      {u"IfCase(1, 2, 3)", "error:Zlé parametre pre IfCase"},
      {u"IfCase(5, 1, 'x', 5)", "int:5"},
      {u"IfCase(1/0, 1, 'x', 5)", "error:Nie je možné deliť nulou"},
      {u"ZtDataProtectionCatch(PROTECTED(), 'hidden')", "string:hidden"},
      {u"ZtDataProtectionCatch(1, 2, 3)", "error:Zlé parametre pre ZtDataProtectionCatch"},
      {u"UPPER('abc') + '!'", "string:ABC!"},
      {u"ARGS(1,,'b')", "string:ies"},      // an empty argument is an error
      {u"ARGS(1,)", "string:e"},            // one argument "1,"
      {u"ARGS('x,y', (1))", "string:si"},
      {u"NOSUCH(1)", "error:Neznáma funkcia knižnice: NOSUCH"},
      {u"nosuch", "error:"},                // a name: no field, no environment
      {u"abc(d", "error:"},
  });
  // A name that cannot be resolved puts nothing into the queue, so the plus finds only one
  // operand. On its own the same name gives an error without a message.
  EXPECT_EQ(Calc(e, u"1 + nosuch"), "error:" + StringToUtf8(SQREvIncomplete));
}

TEST(QRFunctions, IfErrorAsFalseFollowsTheClientSetting) {
  TExprHost host;
  host.SetIfErrorAsFalse(true);
  TQREvaluator e;
  e.SetReportChannel(host.Channel());
  // With the setting off, as in the table above, this condition makes the whole IF an error; here
  // it counts as false and the second branch is taken.
  EXPECT_EQ(Calc(e, u"IF(1/0 = 1, 'a', 'b')"), "string:b");
}

TEST(QRFunctions, WithoutAChannelNamesAreDropped) {
  TExprHost host;
  TQREvaluator e;
  e.SetReportChannel(u"no such channel");
  EXPECT_EQ(Calc(e, u"UPPER('a')"), "error:");
  // The host exists but its channel was not the one named, so its function library must not have
  // been reached.
  EXPECT_EQ(host.Space()->Library()->Calls, 0);
}

TEST(QRFunctions, ErrorsOfTheEvaluationOperations) {
  TExprHost host;
  TQREvaluator e;
  e.SetReportChannel(host.Channel());
  // Codes 15000 and 15001 leave EvalCondition as exceptions, while code 7 is put into the result.
  // EvalDisplay catches 15000 as well and keeps the number in ExceptionCode.
  EXPECT_THROW(e.EvalCondition(u"FAIL(15000)"), ZtError);
  EXPECT_THROW(e.EvalCondition(u"FAIL(15001)"), ZtError);
  TZtEvalConditionResult c = e.EvalCondition(u"FAIL(7)");
  EXPECT_EQ(c.ExceptionType, ZtEvETException);
  EXPECT_EQ(c.ExceptionError, u"Zlyhanie 7");
  c = e.EvalCondition(u"PROTECTED()");
  EXPECT_EQ(c.ExceptionType, ZtEvETDataProtection);
  const TZtEvalDisplayResult d = e.EvalDisplay(u"FAIL(15000)", u"");
  EXPECT_EQ(d.ExceptionType, ZtEvETException);
  EXPECT_EQ(d.ExceptionCode, 15000);
  EXPECT_EQ(e.EvalDisplay(u"PROTECTED()", u"").ExceptionType, ZtEvETDataProtection);

  // An exception out of Value leaves the evaluator prepared with the text.
  TQREvResult r;
  EXPECT_THROW(e.Calculate(r, u"FAIL(1)"), ZtError);
  EXPECT_TRUE(e.Prepared());
}

TEST(QRFunctions, AggregationTakesOneStepPerCall) {
  TExprHost host;
  TQREvaluator e;
  e.SetReportChannel(host.Channel());
  e.Prepare(u"SUM(2)");
  EXPECT_TRUE(e.IsAggreg());
  // Each step adds 2, which makes 6 after three. Aggregation is switched on only for the length of
  // a step, so the Value call below reads the sum without adding to it; it would otherwise give 8.
  for (int i = 0; i < 3; ++i) e.DoAggregate();
  EXPECT_FALSE(e.Aggregate());
  TQREvResult r;
  e.Value(r);
  EXPECT_EQ(Shown(r), "int:6");
  e.Reset();
  e.Value(r);
  EXPECT_EQ(Shown(r), "int:0");
}

// --- data fields -----------------------------------------------------------------------

class QRDataFields : public ::testing::Test {
 protected:
  void SetUp() override {
    orders = vcltest::MakeNumbered(3);
    orders->SetName(u"Orders");
    list = CFxCollectionsFactory<vcl::TDataSet*>::NewList();
    // A data set that was never opened comes first, so the search for a field has to get past it
    // to reach Orders.
    list->Add(other.get());
    list->Add(orders.get());
    e.SetDataSetsList(list.get());
  }
  // Members are destroyed in reverse order: the evaluator goes first, then the list, then the data
  // sets that both point to. Keep the evaluator last.
  std::unique_ptr<vcltest::TRefDataSet> orders;
  std::unique_ptr<vcltest::TRefDataSet> other = std::make_unique<vcltest::TRefDataSet>();
  IPtr<IZtList<vcl::TDataSet*>> list;
  TQREvaluator e;
};

TEST_F(QRDataFields, FieldsReadTheCurrentRecord) {
  // One parse serves all records, since the field is read when Value runs. The first amounts are
  // 1.5 and 3, so the doubled values are 3 and then 6.
  e.Prepare(u"[Amount] * 2");
  TQREvResult r;
  e.Value(r);
  EXPECT_EQ(Shown(r), "double:3");
  orders->Next();
  e.Value(r);
  EXPECT_EQ(Shown(r), "double:6");
  // The cursor is on the second record now. Names are matched without regard to case, and an empty
  // data set part, as in [.Name], is accepted. A name that is not found gives an error without a
  // message.
  CheckTable(e, {
      {u"[orders.amount]", "double:3"},
      {u"[.Name]", "string:Name 2"},
      {u"[ID] + 1", "int:3"},
      {u"[Orders.Nothing]", "error:"},
      {u"[Unknown.Amount]", "error:"},
  });
  // Default fields are made anew when the data set opens again.
  e.Prepare(u"[NAME]");
  // The expression was prepared with the field of the first opening, so Value has to find the new
  // field and must not use the old pointer.
  orders->Close();
  orders->Open();
  orders->AppendRecord({Variant(9), Variant(u"Name 9"), Variant(1.0)});
  e.Value(r);
  EXPECT_EQ(Shown(r), "string:Name 9");
}

TEST_F(QRDataFields, ClosedDataSetsAndFieldKinds) {
  orders->Close();
  EXPECT_EQ(Calc(e, u"[Amount]"), "error:");
  auto dated = std::make_unique<vcltest::TRefDataSet>();
  dated->FieldDefs()->Add(u"DAY", vcl::ftDateTime);
  dated->FieldDefs()->Add(u"CODE", vcl::ftString, 5);
  dated->FieldDefs()->Add(u"OK", vcl::ftBoolean);
  dated->Open();
  dated->AppendRecord({Variant(0.0), Variant(u"a"), Variant(true)});
  dated->AppendRecord({Variant(EncodeDate(2024, 1, 1)), Variant(u"b"), Variant(false)});
  dated->First();
  list->Add(dated.get());
  // The data set joined the list after the evaluator had received it, so the list is taken away
  // and given again.
  e.SetDataSetsList(nullptr);
  e.SetDataSetsList(list.get());
  // Dates are read as text, and the date value 0 counts as no date, which gives an empty string.
  EXPECT_EQ(Calc(e, u"[DAY]"), "string:");
  EXPECT_EQ(Calc(e, u"[OK]"), "bool:true");
  EXPECT_EQ(Calc(e, u"[CODE]"), "error:Neznámy typ položky: CODE");
  dated->Next();
  EXPECT_EQ(Calc(e, u"[DAY]"), "string:1.1.2024");
}

// A name the function library does not know, with empty parentheses, is
// read as the name alone; with arguments it stays an unknown function.
TEST_F(QRDataFields, EmptyParenthesesReadTheName) {
  TExprHost host;
  e.SetReportChannel(host.Channel());
  orders->First();
  EXPECT_EQ(Calc(e, u"Amount"), "double:1.5");
  EXPECT_EQ(Calc(e, u"Amount()"), "double:1.5");
  EXPECT_EQ(Calc(e, u"Amount() * 2"), "double:3");
  // Together the two checks ask for an error that carries a message, in contrast to the silent
  // error of a name that is not found.
  EXPECT_EQ(Calc(e, u"Amount(1)").rfind("error:", 0), 0u);
  EXPECT_NE(Calc(e, u"Amount(1)"), "error:");
}

TEST_F(QRDataFields, ObjectPathsGoThroughTheReportChannel) {
  TExprHost host;
  e.SetReportChannel(host.Channel());
  const TGUID customerClass = TGUID::Parse("{11111111-2222-3333-4444-555555555555}");
  // Ties the values of a field to the class of the objects they identify. The path
  // [Orders.Name.Title] then takes the ID from NAME, loads that object and reads its Title.
  host.ChannelObject()->Definitions()->Add(u"orders.name=" + ZRLGuid::Pack(customerClass));
  // The NAME field of Orders holds the customer's OID.
  orders->First();
  orders->Edit();
  orders->FieldByName(u"NAME")->SetAsString(u"CUST000001");
  orders->Post();
  host.Space()->Row(customerClass, u"CUST000001").SetString(u"Title", u"Firma a.s.");
  e.Prepare(u"[Orders.Name.Title]");
  TQREvResult r;
  e.Value(r);
  EXPECT_EQ(Shown(r), "string:Firma a.s.");
  // The path stays prepared, but its ID can no longer be read from the closed data set; the
  // message names the expression that is missing.
  orders->Close();
  e.Value(r);
  EXPECT_EQ(Shown(r), "error:Pre vyhodnotenie výrazu musí byť na tlačovej zostave použitý výraz "
                      "\"ORDERS.NAME\".");
}

TEST_F(QRDataFields, ObjectPathsOfTheOwnIDClassReadTheIDField) {
  TExprHost host;
  e.SetReportChannel(host.Channel());
  const TGUID orderClass = TGUID::Parse("{21111111-2222-3333-4444-555555555555}");
  // The special class says that the path starts from the record's own object, so the ID field and
  // the class given for it on the next line are used in place of NAME.
  host.ChannelObject()->Definitions()->Add(u"ORDERS.NAME=" + ZRLGuid::Pack(QREvOwnIDClass));
  host.ChannelObject()->Definitions()->Add(u"ORDERS.ID=" + ZRLGuid::Pack(orderClass));
  orders->First();
  // ID 1 is the OID text "1", which is no set OID: nothing is loaded.
  e.Prepare(u"[Orders.Name.Title]");
  TQREvResult r;
  e.Value(r);
  EXPECT_EQ(Shown(r), "string:");
  // An ID that is not set is turned down before the object space is asked, so not even a failed
  // load is counted.
  EXPECT_EQ(host.Space()->Loads, 0);
}

// A prepared expression with lazy functions gives, row by row and at every
// evaluation, what a fresh parse of the same text gives.
TEST_F(QRDataFields, PreparedLazyFunctionsAgreeWithAFreshParse) {
  TExprHost host;
  e.SetReportChannel(host.Channel());
  // The reference: Calc parses the text anew at each call, so nothing kept from an earlier row can
  // influence it.
  TQREvaluator fresh;
  fresh.SetReportChannel(host.Channel());
  fresh.SetDataSetsList(list.get());
  const char16_t* texts[] = {
      u"IF([ID] > 1, UPPER([NAME]), [Amount] * 2)",
      u"IfCase([ID], 1, 'one', 2, [NAME], 'other') + '!'",
      u"ZtDataProtectionCatch(IF([ID] = 2, PROTECTED(), [ID]), 'hidden')",
      u"IF([ID] = 3, IF([Amount] > 4, 'big', 'small'), nosuch)",  // a name never resolved
      u"IF([ID] > 1, SUM([ID]), 0)",
      u"IF(1/0 = 1, 'a', 'b')",
      u"IfCase([NAME], 'Name 2', 1/0, 0)",
      u"IF([ID] = 1, ZtDataProtectionCatch(PROTECTED(), IfCase([ID], 1, 'x', 'y')), 0)",
      // Number cases against floats (six places) and a kind that differs.
      u"IfCase([Amount], 3, 'int three', 4.5, 'four and a half', 1.5000001, 'near', 'none')",
      u"IfCase([NAME], 2, 'two', 'Name 3', 'three', 0)",
      u"IfCase([ID] + 0.0, 2, 'int', 2.0, 'float', 'none') + IF([ID] = 3, 'x', 'y')",
  };
  for (const char16_t* text : texts) {
    SCOPED_TRACE(StringToUtf8(text));
    e.Prepare(text);
    // The second pass starts over at the first record with the inner texts already parsed, so a
    // value wrongly kept from another row would differ from the fresh one.
    for (int pass = 0; pass < 2; ++pass) {
      orders->First();
      for (int row = 1; !orders->Eof(); ++row, orders->Next()) {
        TQREvResult r;
        e.Value(r);
        EXPECT_EQ(Shown(r), Calc(fresh, text)) << "row " << row << ", pass " << pass;
      }
    }
  }
  // Aggregating keeps the results of the texts inside the function too.
  e.Prepare(u"IF(1 = 1, SUM(2), 0)");
  for (int i = 0; i < 3; ++i) e.DoAggregate();
  EXPECT_EQ(Calc(fresh, u"IF(1 = 1, SUM(2), 0)"), "int:0");
  TQREvResult r;
  e.Value(r);
  EXPECT_EQ(Shown(r), "int:0");
}

// A caller may keep one result for every row and expression: what the
// previous value left in it (a longer text, another kind) never shows
// through, also where a text field is null.
TEST_F(QRDataFields, AResultKeptAcrossRowsReadsAsAFreshOne) {
  TExprHost host;
  e.SetReportChannel(host.Channel());
  TQREvaluator fresh;
  fresh.SetReportChannel(host.Channel());
  fresh.SetDataSetsList(list.get());
  // The fourth record has a null name, the case where a text left over from the row before could
  // remain in the result.
  orders->AppendRecord({Variant(4), Variant::Null(), Variant(6.0)});
  const char16_t* texts[] = {
      u"IfCase([ID], 1, 'one', 2, 'two', 'many') + ' ' + [NAME]",
      u"[NAME]",
      u"IF([ID] > 2, [NAME], 'a longer text than any name')",
      u"[ID] = 1",
      u"'x' + [NAME] + 'y'",
      u"[Amount] + [ID]",
  };
  TQREvResult kept;
  // The result starts out filled, so the first evaluation is tested against leftovers as well.
  kept.strResult = u"left over from before";
  for (int pass = 0; pass < 2; ++pass) {
    for (const char16_t* text : texts) {
      SCOPED_TRACE(StringToUtf8(text));
      e.Prepare(text);
      orders->First();
      for (int row = 1; !orders->Eof(); ++row, orders->Next()) {
        e.Value(kept);
        EXPECT_EQ(Shown(kept), Calc(fresh, text)) << "row " << row << ", pass " << pass;
      }
    }
  }
  // A null text counts as empty when joined, so 'x' and 'y' end up next to each other.
  orders->Last();
  EXPECT_EQ(Calc(fresh, u"'x' + [NAME] + 'y'"), "string:xy");
}

// The texts of a prepared expression are parsed at its first evaluation
// only; a change of the data sets, or a name that could not be resolved,
// has them parsed again.
TEST_F(QRDataFields, PreparedLazyFunctionsParseTheirTextsOnce) {
  TExprHost host;
  e.SetReportChannel(host.Channel());
  // A reference and not a copy: each later use reads the library's current count.
  const Integer& made = host.Space()->Library()->Calls;  // functions made by parsing
  e.Prepare(u"IF([ID] > 1, UPPER([NAME]), UPPER('none'))");
  // Taken after Prepare, so the difference counts only functions made while the branches were
  // parsed at evaluation.
  const Integer afterPrepare = made;
  auto value = [this] {
    TQREvResult r;
    e.Value(r);
    return Shown(r);
  };
  std::vector<std::string> shown;
  for (int pass = 0; pass < 3; ++pass)
    for (orders->First(); !orders->Eof(); orders->Next()) shown.push_back(value());
  // Three passes over three records make nine evaluations, but UPPER is created once for each of
  // the two branches.
  EXPECT_EQ(made - afterPrepare, 2) << "each branch once";
  EXPECT_EQ(shown[0], "string:NONE");
  // Index 7 is the second record of the third pass (2 * 3 + 1), long after the branch was first
  // parsed.
  EXPECT_EQ(shown[7], "string:NAME 2");

  // A text changed on the element is parsed anew.
  e.Prepare(u"IF(1 = 1, 'a', 'b')");
  EXPECT_EQ(value(), "string:a");
  auto* lazy = dynamic_cast<TQREvLazyFunction*>(e.GetFifo()->Items(0));
  ASSERT_NE(lazy, nullptr);
  // Argument 1 is the branch taken, and its parse is already kept. The new result shows that a
  // kept parse is used only as long as the text stays the same.
  lazy->Parameters()->Put(1, u"'c'");
  EXPECT_EQ(value(), "string:c");

  // A data set added to the evaluator's list is seen by the texts.
  auto days = std::make_unique<vcltest::TRefDataSet>();
  days->FieldDefs()->Add(u"DAY", vcl::ftInteger);
  days->Open();
  days->AppendRecord({Variant(17)});
  e.Prepare(u"IF(1 = 1, [DAY], 0)");
  EXPECT_EQ(value(), "error:");
  IPtr<IZtList<vcl::TDataSet*>> more = CFxCollectionsFactory<vcl::TDataSet*>::NewList();
  more->Add(days.get());
  e.SetDataSetsList(more.get());
  EXPECT_EQ(value(), "int:17");

  // A data set opened after the first evaluation.
  days->Close();
  e.SetDataSetsList(nullptr);
  e.SetDataSetsList(more.get());
  e.Prepare(u"IF(1 = 1, [DAY] + 1, 0)");
  EXPECT_EQ(value(), "error:" + StringToUtf8(SQREvIncomplete));
  days->Open();
  days->AppendRecord({Variant(4)});
  EXPECT_EQ(value(), "int:5");

  // A report channel set after an evaluation is seen by the texts; setting
  // the same one again keeps what was parsed.
  e.Prepare(u"IF(1 = 1, UPPER('a'), 'b')");
  EXPECT_EQ(value(), "string:A");
  e.SetReportChannel(u"no such channel");
  EXPECT_EQ(value(), "error:");
  e.SetReportChannel(host.Channel());
  EXPECT_EQ(value(), "string:A");
  const Integer beforeSameChannel = made;
  e.SetReportChannel(host.Channel());
  EXPECT_EQ(value(), "string:A");
  EXPECT_EQ(made, beforeSameChannel);
}

// --- environments -------------------------------------------------------------------

TEST_F(QRDataFields, EnvironmentExpressionsUseEachOther) {
  TQREvEnvironment env;
  env.SetDataSetsList(list.get());
  env.AddFunction(u"Total", u"[Amount] * 2");
  env.AddFunction(u"total", u"0");  // the first expression stays
  // A and B refer to each other, so evaluating either of them has to end in an error and not in
  // endless recursion.
  env.AddFunction(u"A", u"[B] + 1");
  env.AddFunction(u"B", u"[A] + 1");
  env.AddFunction(u"Five", u"5");
  env.AddFunction(u"Text", u"'x'");
  // Six calls but five expressions, since Total and total are one name.
  EXPECT_EQ(env.Count(), 5);
  env.Prepare();

  TQREvaluator user;
  user.SetEnvironment(&env);
  EXPECT_EQ(Calc(user, u"[Total] + 1"), "double:4");
  EXPECT_EQ(Calc(user, u"[A]"), "error:Rekurzívne volanie nie je dovolené");

  // A new result is an integer by default, so setting intResult is enough.
  env.UpdateConstant(u"five", [] {
    TQREvResult v;
    v.intResult = 7;
    return v;
  }());
  EXPECT_EQ(Calc(user, u"[Five]"), "int:7");
  TQREvResult number;
  number.intResult = 3;
  env.UpdateConstant(u"Text", number);  // a string element takes strings only
  EXPECT_EQ(Calc(user, u"[Text]"), "string:x");
  TQREvEnvironment::SetStringConstant(env.GetConstant(u"Text"), u"y");
  EXPECT_EQ(Calc(user, u"[Text]"), "string:y");
  EXPECT_EQ(env.GetConstant(u"nothing"), nullptr);

  TQREvResult r;
  env.Value(r, u"five");
  EXPECT_EQ(Shown(r), "int:7");

  // Prepared twice, unprepared twice.
  env.Prepare();
  env.Unprepare();
  EXPECT_TRUE(env.Prepared());
  env.Unprepare();
  EXPECT_FALSE(env.Prepared());
  env.Unprepare();  // below zero: nothing
  env.Prepare();
  EXPECT_TRUE(env.Prepared());
  EXPECT_EQ(Calc(user, u"[Total]"), "double:3");
}

TEST(QREnvironment, AWrapperOutlivingItsFunctionReportsAnUnknownFunction) {
  TQREvEnvironment env;
  env.AddFunction(u"N", u"1");
  env.Prepare();
  TQREvaluator user;
  user.SetEnvironment(&env);
  user.Prepare(u"[N] + 1");
  // The user's queue still refers to the deleted function, so evaluation has to notice that it is
  // gone and report its name.
  env.DeleteFunction(u"n");
  TQREvResult r;
  user.Value(r);
  EXPECT_EQ(Shown(r), "error:Neznáma funkcia: N");
}

TEST(QREnvironment, DataPropertyRoundTrip) {
  TQREvEnvironment env;
  env.AddFunction(u"A", u"1 + 1");
  env.AddFunction(u"B", u"'b'");
  TBytesStream stream;
  {
    TWriter writer(&stream, 64);
    env.WriteData(writer);
    // Moves what is still in the writer's 64-byte buffer into the stream; without it the reader
    // below could find the data incomplete.
    writer.FlushBuffer();
  }
  TQREvEnvironment copy;
  // WriteData stores the expressions without their names, so the receiving environment needs the
  // names first, in the same order.
  copy.Add(u"A");
  copy.Add(u"B");
  stream.SetPosition(0);
  {
    TReader reader(&stream, 64);
    copy.ReadData(reader);
  }
  copy.Prepare();
  TQREvResult r;
  copy.Value(r, u"a");
  EXPECT_EQ(Shown(r), "int:2");
  copy.Value(r, u"b");
  EXPECT_EQ(Shown(r), "string:b");

  TQREvEnvironment tooFew;
  tooFew.Add(u"A");
  stream.SetPosition(0);
  TReader reader(&stream, 64);
  // Two expressions are stored but there is only one name, which raises; the surplus one is not
  // dropped silently.
  EXPECT_THROW(tooFew.ReadData(reader), EStringListError);
}

// A component that keeps an environment, streamed in place.
class TQrEnvHolder : public vcl::TComponent {
  VCL_CLASS(TQrEnvHolder, vcl::TComponent)
  explicit TQrEnvHolder(vcl::TComponent* owner = nullptr) : vcl::TComponent(owner) {}
  TQREvEnvironment* Env() const { return fEnv.get(); }

 private:
  // The holder owns the environment and offers it through a getter alone, so streaming fills this
  // object in place and it has to exist from construction on.
  std::unique_ptr<TQREvEnvironment> fEnv = std::make_unique<TQREvEnvironment>();
};

void RegisterQrEnvHolder() {
  // The initializer of a static runs once, so calling this function again does not register the
  // class a second time.
  static const bool done = [] {
    rtl::RegisterPublishedClass<TQrEnvHolder, vcl::TComponent>().Property(u"Env", &TQrEnvHolder::Env);
    vcl::RegisterClass(TQrEnvHolder::StaticClass());
    return true;
  }();
  (void)done;
}

TEST(QREnvironment, AComponentStreamKeepsTheNamesAndThenTheirExpressions) {
  RegisterQrEnvHolder();
  TQrEnvHolder holder;
  holder.SetName(u"Holder");
  holder.Env()->AddFunction(u"Total", u"2 * 21");
  holder.Env()->AddFunction(u"Name", u"'n'");
  TQrEnvHolder existing;
  // This expression is not in the stream, so reading must remove it and not add to it; the lookup
  // of "old" further down checks that.
  existing.Env()->AddFunction(u"Old", u"1");
  const filertest::TFtRoundTrip r = filertest::RoundTrip(&holder, &existing);
  EXPECT_EQ(r.Fresh, r.Original);
  EXPECT_EQ(r.Existing, r.Original);
  EXPECT_EQ(r.BytesFromText, r.Bytes);
  // The names have to come before the expressions, because the expressions are assigned to
  // existing names. Names are stored in upper case, and quotes inside a text are doubled, so 'n'
  // is written as '''n'''.
  EXPECT_NE(r.Text.find(u"  Env.Strings = (\n    'TOTAL'\n    'NAME')\n  Env.DATA = (\n    '2 * 21'\n    '''n''')\n"),
            String::npos)
      << StringToUtf8(r.Text);
  existing.Env()->Prepare();
  TQREvResult value;
  existing.Env()->Value(value, u"total");
  EXPECT_EQ(Shown(value), "int:42");
  existing.Env()->Value(value, u"old");
  EXPECT_EQ(value.Kind, resError);
  existing.Env()->Unprepare();

  // An empty environment still writes its (empty) expressions.
  TQrEnvHolder empty;
  empty.SetName(u"Empty");
  rtl::TMemoryStream stream;
  vcl::WriteComponentToStream(&stream, &empty);
  EXPECT_EQ(filertest::WrittenProperties(stream, u"Empty"), std::vector<String>{u"Env.DATA"});

  // More expressions than names: refused, naming the property; the holder
  // keeps what it had.
  const std::string text =
      "object Holder: TQrEnvHolder\n  Env.Strings = (\n    'A')\n  Env.DATA = (\n    '1'\n    '2')\nend\n";
  rtl::TMemoryStream in, bad;
  in.WriteBuffer(text.data(), Integer(text.size()));
  in.SetPosition(0);
  vcl::ComponentTextToStream(&in, &bad);
  // The conversion leaves the position at the end of what it wrote, so the stream is rewound
  // before it is read.
  bad.SetPosition(0);
  try {
    vcl::ReadComponentIntoRoot(&bad, &holder);
    ADD_FAILURE() << "read";
  } catch (const vcl::EComponentReadError& e) {
    EXPECT_NE(e.Message().find(u"Holder.Env.DATA"), String::npos) << StringToUtf8(e.Message());
  }
  // The stream names only A before the surplus expression is met, yet the holder must still have
  // both of its own names after the failed read.
  EXPECT_EQ(holder.Env()->Count(), 2);
  EXPECT_EQ(holder.Env()->Strings(0), u"TOTAL");
}

}  // namespace qrexprtest
