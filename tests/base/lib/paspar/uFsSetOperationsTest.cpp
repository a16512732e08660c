#include "base/lib/paspar/uFsSetOperations.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/HostScript.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/rtl/RtlVariant.h"
#include "platform/script/ScriptNodes.h"

namespace {

using namespace zt;

// "[1, 2]" for an array, "true"/"false", or the value's text.
std::string FsSetText(const Variant& v) {
  if (v.VarType() == (varArray | varVariant)) {
    std::string out = "[";
    bool first = true;
    for (const Variant& e : v.ArrayView()) {
      if (!first) out += ", ";
      out += rtl::StringToUtf8(e.AsString());
      first = false;
    }
    return out + "]";
  }
  if (v.VarType() == varBoolean) return v.AsBoolean() ? "true" : "false";
  return rtl::StringToUtf8(v.AsString());
}

class TFsTestNode : public script::TfsExpressionNode {
 public:
  TFsTestNode(script::TfsVarType type, String typeName) : TfsExpressionNode(type, std::move(typeName)) {}
  Variant Value() override { return Variant(5); }
};

TEST(uFsSetOperations, CanProcessSetsAndEnumerations) {
  script::TfsSetNode setA;
  script::TfsSetNode setB;
  TFsTestNode colours(script::fvtEnum, u"TColors");
  TFsTestNode moreColours(script::fvtEnum, u"TColors");
  TFsTestNode styles(script::fvtEnum, u"TStyles");
  TFsTestNode number(script::fvtInt, u"");
  struct Case {
    script::TfsExpressionNode* Left;
    script::TfsExpressionNode* Right;
    bool Expected;
  };
  const Case cases[] = {
      {&setA, &setB, true},           {&setA, &colours, true},         {&colours, &setB, true},
      {&colours, &moreColours, true}, {&colours, &styles, false},      // type names differ
      {&setA, &number, false},        {&number, &number, false},       {nullptr, &setA, false},
      {&setA, nullptr, false},
  };
  for (const auto& c : cases) EXPECT_EQ(CFxSetOperations::CanProcess(c.Left, c.Right), c.Expected);
}

TEST(uFsSetOperations, MasksOfSetValues) {
  struct Case {
    Variant Value;
    Cardinal Mask;
  };
  const Case cases[] = {
      {VarArrayOf({1, 3}), 0x0Au},
      {VarArrayOf({1, 1}), 0x02u},  // an element named twice is still one
      {VarArrayOf({0, 31, 32, -1, 40}), 0x80000001u},
      {VarArrayOf({Variant(u"x"), 2}), 0x04u},
      {Variant(5), 5u},
      {Variant(Int64(0x1FFFFFFFFll)), 0xFFFFFFFFu},
      {Variant(u"5"), 0u},  // neither array nor number: the empty set
      {Variant(), 0u},
      {Variant(true), 0u},
  };
  for (const auto& c : cases) EXPECT_EQ(CFxSetOperations::ValueToMask(c.Value), c.Mask) << FsSetText(c.Value);
  EXPECT_EQ(FsSetText(CFxSetOperations::MaskToValue(0x80000005u)), "[0, 2, 31]");
  EXPECT_EQ(FsSetText(CFxSetOperations::MaskToValue(0)), "[]");
  EXPECT_EQ(VarArrayLowBound(CFxSetOperations::MaskToValue(6), 1), 0);
  EXPECT_EQ(CFxSetOperations::MaskToValue(6).ArrayView()[0].VarType(), varInteger);
}

// Scripts run in the script host's interpreter, whose operator nodes use
// the set operations.
TEST(uFsSetOperations, ScriptsCombineSets) {
  struct Case {
    const char16_t* Expression;
    const char* Result;
  };
  const Case cases[] = {
      {u"[1, 3] = [3, 1]", "true"},
      {u"[1, 3] <> [3, 1]", "false"},
      {u"[1, 3] <> [1]", "true"},
      {u"[1, 3] + [2]", "[1, 2, 3]"},
      {u"[1, 2, 3] - [2]", "[1, 3]"},
      {u"[1, 2] * [2, 3]", "[2]"},
      {u"[] + []", "[]"},
      // An enumeration-typed set variable holds its elements as bits.
      {u"[0, 2] = Style", "true"},
      {u"Style = [0, 2]", "true"},
      {u"Style + [1]", "[0, 1, 2]"},
      {u"Style + Other", "[0, 1, 2]"},      // one enumeration type
      {u"Style * Other", "[]"},
      {u"Style + Colour", "13"},            // different types: ordinary addition
      // Elements above 31 do not survive.
      {u"[1, 40] + [2]", "[1, 2]"},
      {u"[33] = []", "true"},
      // Results of set operations are sets again.
      {u"([1] + [2]) = [2, 1]", "true"},
      {u"([1, 2] + [3]) - [1]", "[2, 3]"},
      // Ordinary operators stay ordinary.
      {u"2 + 3 * 4", "14"},
      {u"'a' + 'b'", "ab"},
      {u"7 div 2 = 3", "true"},
  };
  host::THostScript script;
  script.DeclareVariable(u"Style", script::fvtEnum, u"TStyles", Variant(5));
  script.DeclareVariable(u"Other", script::fvtEnum, u"TStyles", Variant(2));
  script.DeclareVariable(u"Colour", script::fvtEnum, u"TColors", Variant(8));
  for (const auto& c : cases)
    EXPECT_EQ(FsSetText(script.Evaluate(c.Expression)), c.Result) << rtl::StringToUtf8(c.Expression);

  script.Run(u"s := [1, 2] + [3]; t := s - [2]; same := t = [3, 1]; n := 2 * 21");
  EXPECT_EQ(FsSetText(script.Variable(u"t")), "[1, 3]");
  EXPECT_EQ(FsSetText(script.Variable(u"same")), "true");
  EXPECT_EQ(FsSetText(script.Variable(u"n")), "42");
}

TEST(uFsSetOperations, BadScriptsRaiseClearErrors) {
  host::THostScript script;
  struct Case {
    const char16_t* Text;
    const char* Message;  // part of the message
  };
  const Case cases[] = {
      {u"[1, 2", "']' expected"},
      {u"x + 1", "Unknown name 'x'"},
      {u"[1] + 2", "do not fit the operator '+'"},
      {u"1 div 0", "Division by zero"},
      {u"[1..3]", "not supported"},
      {u"1 2", "Unexpected '2'"},
      {u"", "Expression expected"},
      {u"99999999999999999999", "out of range"},
  };
  for (const auto& c : cases) {
    try {
      script.Evaluate(c.Text);
      ADD_FAILURE() << rtl::StringToUtf8(c.Text);
    } catch (const host::EHostScript& e) {
      EXPECT_NE(rtl::StringToUtf8(e.Message()).find(c.Message), std::string::npos)
          << rtl::StringToUtf8(c.Text) << ": " << rtl::StringToUtf8(e.Message());
    }
  }
  // Nesting and statement counts are bounded.
  EXPECT_THROW(script.Evaluate(String(5000, u'(') + u"1" + String(5000, u')')), host::EHostScript);
  String many;
  for (int i = 0; i <= host::THostScript::MaxSteps; ++i) many += u"a := 1;";
  EXPECT_THROW(script.Run(many), host::EHostScript);
  EXPECT_THROW(script.Run(u"a = 1"), host::EHostScript);
}

// A chain of operators nests one node per operator, so long chains count
// against the depth limit as parentheses do, and every operator is a step
// of the run: 100,000 operators are refused with the interpreter's error
// instead of overflowing the stack.
TEST(uFsSetOperations, LongOperatorChainsAreRefused) {
  const auto chain = [](const String& first, const String& next, int operators) {
    String text = first;
    for (int i = 0; i < operators; ++i) text += next;
    return text;
  };
  // Many operators in shallow trees: one set constructor of sums per
  // statement, two statements.
  const String sums = u"s := [" + chain(u"1 + 1", u", 1 + 1", 5999) + u"]";
  const struct {
    String Text;
    bool Statement;
    const char* Message;  // part of the message; "" evaluates
  } cases[] = {
      {chain(u"1", u" + 1", 100000), false, "nested too deep"},
      {u"a := " + chain(u"1", u" * 1", 100000), true, "nested too deep"},
      {chain(u"1", u" = 1", 100000), false, "nested too deep"},
      {chain(u"(1 + 1)", u" - (1 + 1)", 100000), false, "nested too deep"},
      {chain(u"-", u" -", 100000) + u"1", false, "nested too deep"},
      {sums + u"; " + sums, true, "Too many operations"},
      {chain(u"1", u" + 1", 98), false, ""},
      {sums, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(rtl::StringToUtf8(c.Text.substr(0, 30)));
    host::THostScript script;
    try {
      if (c.Statement)
        script.Run(c.Text);
      else
        EXPECT_EQ(FsSetText(script.Evaluate(c.Text)), "99");
      EXPECT_STREQ(c.Message, "");
    } catch (const host::EHostScript& e) {
      EXPECT_NE(std::string(c.Message), "");
      EXPECT_NE(rtl::StringToUtf8(e.Message()).find(c.Message), std::string::npos) << rtl::StringToUtf8(e.Message());
    }
  }
}

}  // namespace
