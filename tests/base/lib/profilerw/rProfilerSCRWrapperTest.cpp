// The scripting area: class captions by descriptor for packed GUIDs only,
// method captions with the script kind, and method texts of another form.
#include "base/lib/profilerw/rProfilerSCRWrapper.h"

#include <gtest/gtest.h>

#include "ProfilerAreasTestSupport.h"
#include "platform/rtl/RtlConvert.h"
#include "zt/profilere/uMethodStatistics.h"

namespace {

using namespace zt;
using ScriptArea = profareastest::AreasFixture;

const TGUID kScrClass = TGUID::Parse("{9F8E7D6C-5B4A-4392-8170-6F5E4D3C2B1A}");

TEST(ScriptKinds, LowEightBitsNameTheKind) {
  const struct {
    Integer Kind;
    const char16_t* Name;
  } cases[] = {{0, u"lib"},   {1, u"businessObject"}, {2, u"site"},    {3, u"roll"},
               {4, u"documentImportManager"},         {5, u"service"}, {6, u"unknown"},
               {256, u"lib"}, {261, u"service"},      {-2, u"unknown"}};
  for (const auto& c : cases) EXPECT_EQ(TZtProfilerAreaSCR::GetScriptKindName(c.Kind), c.Name) << c.Kind;
}

TEST_F(ScriptArea, MethodCaptionsCarryTheScriptKind) {
  const struct {
    const char16_t* Method;
    const char16_t* Caption;
  } cases[] = {
      {u"TFoo?Run?-1", u"TFoo.Run"},
      {u"TFoo?Run?4", u"TFoo.Run.documentImportManager"},
      {u"TFoo?Run?256", u"TFoo.Run.lib"},
      {u"TFoo??1", u"TFoo..businessObject"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(rtl::StringToUtf8(c.Method));
    EXPECT_EQ(Display(u"SCR", u"Script", c.Method), String(u"SCR.Script.") + c.Caption);
  }
  // A text of another form is listed as recorded, under its area and
  // class (it read as an assertion message); a kind that is no 32-bit
  // number is an unknown kind (it read as the conversion's error).
  const struct {
    const char16_t* Method;
    const char16_t* Caption;
  } odd[] = {
      {u"hello world", u"hello world"},
      {u"no marks here", u"no marks here"},
      {u"A?B?99999999999", u"A.B.unknown"},
      {u"A?B?\u0663", u"A.B.unknown"},
  };
  for (const auto& c : odd) {
    SCOPED_TRACE(rtl::StringToUtf8(c.Method));
    EXPECT_EQ(rtl::StringToUtf8(Display(u"SCR", u"Script", c.Method)),
              rtl::StringToUtf8(String(u"SCR.Script.") + c.Caption));
  }
}

// The area's pattern takes a method text apart as the plain pattern
// "(\S+)\?(\S*)\?(-?\d+)" would, on every short text of the characters that
// matter (marks, signs, digits, other characters, blanks of two kinds),
// and costs a long text its length: a long run of marks is listed as
// recorded, as of another form.
TEST_F(ScriptArea, MethodTextsSplitAsTheGreedyPatternWithinTheTextsLength) {
  EXPECT_EQ(profareastest::FirstDifference(TZtProfilerAreaSCR::Pattern, u"(\\S+)\\?(\\S*)\\?(-?\\d+)",
                                           u"?1-a \u3000", 7),
            "");
  const String marks(300000, u'?');
  EXPECT_EQ(Display(u"SCR", u"Script", u"TFoo" + marks + u"Run?4"),
            u"SCR.Script.TFoo" + marks.substr(1) + u".Run.documentImportManager");
  EXPECT_EQ(Display(u"SCR", u"Script", marks), u"SCR.Script." + marks);
}

// The area takes every short text of the characters that matter (marks,
// signs, digits of two scripts, other characters, blanks of five kinds and
// a control that is no blank) apart as its pattern does in the expression
// engine, and a word of ten million characters is captioned by its parts:
// the engine gave up on it and the call was listed as recorded.
TEST_F(ScriptArea, MethodTextsSplitAsThePatternAtAnySize) {
  TZtRegEx regex;
  regex.SetRegEx(TZtProfilerAreaSCR::Pattern);
  profareastest::ForEachText(u"?1-a \t\u3000\u0085\u0663\u180e\x1c", 5, [&](const String& text) {
    const std::vector<String> groups = profareastest::MatchGroups(regex, text);
    if (groups.empty()) {
      EXPECT_EQ(rtl::StringToUtf8(Display(u"SCR", u"S", text)), rtl::StringToUtf8(ZtShownMethodText(u"SCR.S." + text)));
      return !::testing::Test::HasFailure();
    }
    Integer kind = -2;
    if (groups[3].find(u'\u0663') == String::npos) kind = StrToInt(groups[3]);
    const String caption =
        groups[1] + u"." + groups[2] + (kind == -1 ? String() : u"." + TZtProfilerAreaSCR::GetScriptKindName(kind));
    EXPECT_EQ(rtl::StringToUtf8(Display(u"SCR", u"S", text)), rtl::StringToUtf8(ZtShownMethodText(u"SCR.S." + caption)));
    return !::testing::Test::HasFailure();
  });
  const String xs(10000000, u'x');
  EXPECT_EQ(Display(u"SCR", u"Cls", u"Cls?Meth?1" + xs), u"SCR.Cls.Cls.Meth.businessObject");
  EXPECT_EQ(Display(u"SCR", u"Cls", xs + u"?Meth?-1 a?b?2"), u"SCR.Cls." + xs + u".Meth");
}

TEST_F(ScriptArea, OnlyPackedGuidsAreLookedUp) {
  StoreClass(kScrClass, u"TInvoiceScript");
  const String packed = ZRLGuid::Pack(kScrClass);
  ASSERT_EQ(packed.size(), 26u);
  EXPECT_EQ(Display(u"SCR", packed, u"C?m?-1"), u"SCR.TInvoiceScript.C.m");
  EXPECT_EQ(Display(u"SCR", u"TFoo", u"C?m?-1"), u"SCR.TFoo.C.m");
  const String unknown = ZRLGuid::Pack(TGUID::Parse("{11111111-2222-3333-4444-555555555555}"));
  EXPECT_EQ(Display(u"SCR", unknown, u"C?m?-1"), u"SCR." + unknown + u".C.m");
}

}  // namespace
