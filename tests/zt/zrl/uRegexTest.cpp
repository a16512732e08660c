#include "zt/zrl/uRegex.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <gtest/gtest.h>

#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/ZrlScratch.h"

namespace {

using namespace zt;
using zrltest::ScopedEnv;
using Opt = TZtRegEx::TZtPerlRegExOptions;
using Opts = TZtRegEx::TZtPerlRegExOption;

// The subject after replacing the first match of `pattern` by `tmpl`.
String ReplaceFirst(StringView pattern, StringView subject, StringView tmpl) {
  TZtRegEx re;
  re.SetRegEx(pattern);
  re.SetSubject(subject);
  re.SetReplacement(tmpl);
  EXPECT_TRUE(re.Match()) << StringToUtf8(pattern);
  re.Replace();
  return re.Subject();
}

Integer CountMatches(StringView pattern, StringView subject, Opts options) {
  TZtRegEx re;
  re.SetOptions(options);
  re.SetRegEx(pattern);
  re.SetSubject(subject);
  if (!re.Match()) return 0;
  Integer n = 1;
  while (re.MatchAgain()) ++n;
  return n;
}

template <class F>
String RegexError(F&& f) {
  try {
    f();
  } catch (const EZtRegex& e) {
    return e.Message();
  }
  return u"<no EZtRegex>";
}

TEST(ZtRegExTemplate, Forms) {
  struct Case {
    const char16_t* Pattern;
    const char16_t* Subject;
    const char16_t* Template;
    const char16_t* Result;
  } cases[] = {
      {u"a", u"xay", u"$$", u"x$y"},
      {u"a", u"xay", u"\\\\", u"x\\y"},
      {u"a", u"xay", u"\\$1", u"x$1y"},
      {u"a", u"xay", u"<$", u"x<$y"},            // a final "$" or "\" is never special
      {u"a", u"xay", u"<\\", u"x<\\y"},
      {u"(b)", u"abc", u"[$0|$&|\\&]", u"a[b|b|b]c"},
      {u"(b)", u"abc", u"${1}0", u"ab0c"},
      {u"(b)", u"abc", u"$12", u"ab2c"},         // no group 12: group 1, then "2"
      {u"(b)", u"abc", u"$5", u"ac"},            // a group above the count disappears
      {u"(b)(x)?", u"abc", u"[$2]", u"a[]c"},
      {u"(a)|(b)", u"b", u"[$1]", u"[]"},        // a group that did not take part
      {u"(b)", u"abc", u"\\1$+", u"abbc"},
      {u"(\\w+)", u"john", u"\\U1", u"JOHN"},
      {u"(\\w+)", u"john", u"\\U$1", u"\\Ujohn"},  // only a number may follow the case letter
      {u"(\\w+)", u"hELLO", u"\\F1 \\L1 \\u1", u"Hello hello HELLO"},
      {u"(.+)", u"JOHN O'NEIL-SMITH", u"\\I1", u"John O'neil-Smith"},
      {u"(.+)", u"ľudovít štúr(a.b)x", u"\\I1", u"Ľudovít Štúr(A.B)x"},
      {u"(b)", u"abc", u"<\\U>", u"a<\\U>c"},
      {u"(?<w>b)", u"abc", u"${w}${nope}", u"ab${nope}c"},
      {u"(?<w>b)", u"abc", u"\\g<w>\\g<nope>", u"abc"},
      {u"(?<w>b)", u"abc", u"\\g<w.", u"a\\g<w.c"},   // no closing ">": stays
      {u"(?<w>b)", u"abc", u"\\gx\\g<", u"a\\gx\\g<c"},
      {u"(b)", u"abc", u"${x|${}|${1", u"a${x|${}|${1c"},
      {u"b", u"abc", u"[$`|$'|$_]", u"a[a|c|abc]c"},
      {u"b", u"abc", u"[\\`|\\'|\\_]", u"a[a|c|\\_]c"},  // "_" is the dollar form's only
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Template));
    EXPECT_EQ(ReplaceFirst(c.Pattern, c.Subject, c.Template), c.Result);
  }
}

TEST(ZtRegExTemplate, ReplaceAllAndTheOneShotReplace) {
  struct Case {
    const char16_t* Subject;
    const char16_t* From;
    const char16_t* To;
    const char16_t* Result;
  } cases[] = {
      {u"aaa", u"a", u"b", u"bbb"},
      {u"x12y3", u"(\\d+)", u"<$1>", u"x<12>y<3>"},
      {u"aaa", u"a", u"aa", u"aaaaaa"},   // inserted text is never rescanned
      {u"a-b-c", u"-", u"", u"abc"},
  };
  for (const auto& c : cases) {
    String s = c.Subject;
    EXPECT_TRUE(ZRLRegEx::Replace(s, c.From, c.To));
    EXPECT_EQ(s, c.Result);
  }
  String s = u"abc";
  EXPECT_FALSE(ZRLRegEx::Replace(s, u"x", u"y"));
  EXPECT_EQ(s, u"abc");
  EXPECT_FALSE(ZRLRegEx::Replace(s, u"A", u"y"));
  EXPECT_TRUE(ZRLRegEx::Replace(s, u"A", u"y", {Opt::preCaseLess}));
  EXPECT_EQ(s, u"ybc");
}

// ReplaceAll gives what Replace and MatchAgain in turn give, where the
// later matches see the replacements made (lookbehinds, anchors, $` and
// $_) and where they cannot (its one pass over the unchanged subject).
TEST(ZtRegExTemplate, ReplaceAllIsReplaceThenMatchAgain) {
  const struct {
    const char16_t* Subject;
    const char16_t* From;
    const char16_t* To;
    bool MultiLine;
  } cases[] = {
      {u"aaa", u"a", u"b", false},
      {u"x12y3", u"(\\d+)", u"<$1>", false},
      {u"abc", u"x*", u"-", false},                    // empty matches
      {u"aaa", u"^a", u"", false},                     // the anchor meets each new start
      {u"baa", u"(?<=b)a", u"b", false},               // the lookbehind sees replacements
      {u"one two", u"\\b\\w", u"[$&]", false},
      {u"a-b-c", u"-", u"$`|$'", false},               // text before and after the match
      {u"a-b", u"-", u"$_", false},                    // the whole subject
      {u"ab\ncd\nef", u"^.", u"X", true},
      {u"a\nb\n", u"\\n", u"", true},
      {u"a\nb", u"b$", u"\n", true},
      {u"\u017Eab\u00E1c", u"[^a-z]", u"?", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Subject) + " / " + StringToUtf8(c.From) + " / " + StringToUtf8(c.To));
    auto make = [&](TZtRegEx& re) {
      if (c.MultiLine) re.SetOptions({Opt::preMultiLine});
      re.SetRegEx(c.From);
      re.SetSubject(c.Subject);
      re.SetReplacement(c.To);
    };
    TZtRegEx loop, all;
    make(loop);
    make(all);
    if (loop.Match()) {
      do {
        loop.Replace();
      } while (loop.MatchAgain());
    }
    all.ReplaceAll();
    EXPECT_EQ(all.Subject(), loop.Subject());
    EXPECT_EQ(all.Start(), loop.Start());
    EXPECT_EQ(all.FoundMatch(), loop.FoundMatch());
  }
  // Many matches in a long subject (the one pass is linear in them).
  String subject;
  for (int i = 0; i < 50000; ++i) subject += u"ab ";
  String replaced = subject;
  EXPECT_TRUE(ZRLRegEx::Replace(replaced, u"\\s+", u"_"));
  EXPECT_EQ(replaced.size(), subject.size());
  EXPECT_EQ(replaced.substr(0, 6), u"ab_ab_");
}

TEST(ZtRegExOptions, EachOption) {
  struct Case {
    const char16_t* Pattern;
    const char16_t* Subject;
    Opts Options;
    bool Matches;
  } cases[] = {
      {u"a", u"A", {}, false},
      {u"a", u"A", {Opt::preCaseLess}, true},
      {u"a.b", u"a\nb", {}, false},
      {u"a.b", u"a\nb", {Opt::preSingleLine}, true},
      {u"a b # comment", u"ab", {}, false},
      {u"a b # comment", u"ab", {Opt::preExtended}, true},
      {u"b", u"ab", {Opt::preAnchored}, false},
      {u"^x$", u"a\nx\nb", {}, false},
      {u"^x$", u"a\nx\nb", {Opt::preMultiLine}, true},
      // Only an empty match is possible: never a match.
      {u"x*", u"abc", {}, false},
      {u"^", u"abc", {}, false},
      // Unicode properties decide \w and \d; surrogate pairs are two units.
      {u"^\\w+$", u"čučoriedka", {}, true},
      {u"^\\d$", u"\u0663", {}, true},
      {u"^.$", u"\U0001F600", {}, false},
      {u"^..$", u"\U0001F600", {}, true},
      {u"^.$", u"\xD800", {}, true},  // a lone surrogate is no error
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Pattern) + " / " + StringToUtf8(c.Subject));
    TZtRegEx re;
    re.SetOptions(c.Options);
    EXPECT_EQ(re.Options(), c.Options);
    re.SetRegEx(c.Pattern);
    re.SetSubject(c.Subject);
    EXPECT_EQ(re.Match(), c.Matches);
  }
  // Lazy quantifiers and non-capturing groups.
  TZtRegEx re;
  re.SetOptions({Opt::preUnGreedy, Opt::preNoAutoCapture});
  re.SetRegEx(u"(a+)(?<n>b+)");
  re.SetSubject(u"aaabb");
  ASSERT_TRUE(re.Match());
  EXPECT_EQ(re.MatchedExpression(), u"aaab");
  EXPECT_EQ(re.SubExpressionCount(), 1);
  EXPECT_EQ(re.GetSubExpressions(1), u"b");
}

TEST(ZtRegExOptions, MultiLineWithEveryLineEnd) {
  const String subject = u"x1\r\nx2\nx3\rx4\u2028x5\u0085x6";
  EXPECT_EQ(CountMatches(u"^x", subject, {Opt::preMultiLine}), 6);
  EXPECT_EQ(CountMatches(u"^x", subject, {}), 1);
  EXPECT_EQ(CountMatches(u"\\d$", subject, {Opt::preMultiLine}), 6);
}

TEST(ZtRegExOptions, AnchoredMatchAgainStartsAtStart) {
  TZtRegEx re;
  re.SetOptions({Opt::preAnchored});
  re.SetRegEx(u"b");
  re.SetSubject(u"abb");
  EXPECT_FALSE(re.Match());
  re.SetStart(2);
  EXPECT_TRUE(re.MatchAgain());
  EXPECT_EQ(re.MatchedOffset(), 2);
  EXPECT_TRUE(re.MatchAgain());
  EXPECT_EQ(re.MatchedOffset(), 3);
  EXPECT_FALSE(re.MatchAgain());
}

TEST(ZtRegEx, GroupsAndOffsets) {
  TZtRegEx re;
  EXPECT_EQ(re.Start(), 0);
  re.SetRegEx(u"(a)|(b)");
  re.SetSubject(u"xxb");
  EXPECT_EQ(re.Start(), 1);
  ASSERT_TRUE(re.Match());
  EXPECT_TRUE(re.FoundMatch());
  EXPECT_EQ(re.MatchedExpression(), u"b");
  EXPECT_EQ(re.MatchedOffset(), 3);
  EXPECT_EQ(re.MatchedLength(), 1);
  EXPECT_EQ(re.Start(), 4);
  EXPECT_EQ(re.SubExpressionCount(), 2);
  EXPECT_EQ(re.GetSubExpressionOffsets(0), std::make_pair(3, 3));
  EXPECT_EQ(re.GetSubExpressionOffsets(1), std::make_pair(0, -1));
  EXPECT_EQ(re.GetSubExpressions(1), u"");
  EXPECT_EQ(re.GetSubExpressionOffsets(2), std::make_pair(3, 3));
  EXPECT_EQ(RegexError([&] { re.GetSubExpressions(3); }), u"Invalid subexpression index 3");
  EXPECT_EQ(RegexError([&] { re.GetSubExpressionOffsets(-1); }), u"Invalid subexpression index -1");
  // MatchAgain from past the end finds nothing and keeps Start.
  EXPECT_FALSE(re.MatchAgain());
  EXPECT_FALSE(re.FoundMatch());
  re.SetStart(99);
  EXPECT_FALSE(re.MatchAgain());
  re.SetStart(-3);
  EXPECT_EQ(re.Start(), 1);
}

TEST(ZtRegEx, Texts) {
  TZtRegEx re;
  EXPECT_EQ(RegexError([&] { re.Match(); }), u"Nie je zadaný regulárny výraz");
  re.SetRegEx(u" \t ");
  EXPECT_EQ(RegexError([&] { re.Study(); }), u"Nie je zadaný regulárny výraz");
  EXPECT_EQ(RegexError([&] { re.MatchAgain(); }), u"Nie je zadaný regulárny výraz");
  re.SetRegEx(u"a");
  re.SetSubject(u"b");
  EXPECT_EQ(RegexError([&] { re.SubExpressionCount(); }),
            u"Zistenie počtu nájdených skupín je možné po predchádzajúcom nájdení zhody");
  EXPECT_EQ(RegexError([&] { re.Replace(); }),
            u"Pre nahradenie je vyžadované predchádzajúce nájdenie zhody");
  EXPECT_FALSE(re.Match());
  EXPECT_EQ(RegexError([&] { re.Replace(); }),
            u"Pre nahradenie je vyžadované predchádzajúce nájdenie zhody");
  // A pattern that does not compile is reported when it is used.
  re.SetRegEx(u"(ab");
  re.Study();
  const String error = RegexError([&] { re.Match(); });
  const String head = u"Chyba pri uskutočňovaní regulárneho výrazu (";
  EXPECT_EQ(error.substr(0, head.size()), head) << StringToUtf8(error);
  EXPECT_NE(error.find(u"at offset 3"), String::npos) << StringToUtf8(error);
  EXPECT_EQ(error.back(), u')');
}

TEST(ZtRegEx, StateAfterChanges) {
  TZtRegEx re;
  re.SetRegEx(u"a");
  re.SetSubject(u"aA");
  re.SetReplacement(u"x");
  ASSERT_TRUE(re.Match());
  // The same pattern keeps the match; a new subject keeps the groups.
  re.SetRegEx(u"a");
  EXPECT_TRUE(re.FoundMatch());
  re.SetSubject(u"zzz");
  EXPECT_EQ(re.Start(), 1);
  EXPECT_EQ(re.MatchedExpression(), u"a");
  re.SetSubject(u"aA");
  ASSERT_TRUE(re.Match());

  // New options wait for the next compilation, which follows a replacement.
  re.SetOptions({Opt::preCaseLess});
  {
    TZtRegEx control;
    control.SetRegEx(u"a");
    control.SetSubject(u"aA");
    ASSERT_TRUE(control.Match());
    control.SetOptions({Opt::preCaseLess});
    EXPECT_FALSE(control.MatchAgain());  // still compiled without the option
  }
  EXPECT_EQ(re.Replace(), u"x");
  EXPECT_FALSE(re.FoundMatch());
  EXPECT_EQ(re.Subject(), u"xA");
  EXPECT_EQ(re.Start(), 2);
  EXPECT_TRUE(re.MatchAgain());  // compiled again, now case-blind
  EXPECT_EQ(re.MatchedOffset(), 2);

  // A different pattern drops the match.
  re.SetRegEx(u"b");
  EXPECT_FALSE(re.FoundMatch());
  EXPECT_EQ(re.MatchedLength(), 0);
}

// Accepts empty matches, to show the engine options pass through the hook.
class TEmptyMatchRegEx : public TZtRegEx {
 protected:
  void AdjustEngineOptions(TEngineOptions& options) override {
    TZtRegEx::AdjustEngineOptions(options);
    options.Match &= ~Cardinal(PCRE2_NOTEMPTY);
  }
};

TEST(ZtRegEx, EngineOptionsHookAndEmptyMatches) {
  TEmptyMatchRegEx re;
  re.SetRegEx(u"x*");
  re.SetSubject(u"ab");
  ASSERT_TRUE(re.Match());
  EXPECT_EQ(re.MatchedLength(), 0);
  EXPECT_EQ(re.Start(), 2);  // an empty match moves on one character
  EXPECT_TRUE(re.MatchAgain());
  EXPECT_EQ(re.MatchedOffset(), 2);
  re.SetReplacement(u"-");
  re.SetSubject(u"ab");
  EXPECT_TRUE(re.ReplaceAll());
  EXPECT_EQ(re.Subject(), u"-a-b-");
}

TEST(ZRLRegEx, FindHelpers) {
  EXPECT_TRUE(ZRLRegEx::Match(u"abc123", u"\\d{3}"));
  EXPECT_FALSE(ZRLRegEx::Match(u"abc", u"\\d"));
  EXPECT_EQ(ZRLRegEx::FindAll(u"5", u"(\\d)(\\d)?"), TZtRegExFuncFindResult{u"5"});
  EXPECT_EQ(ZRLRegEx::FindAll(u"a1b2", u"([a-z])(\\d)"), (TZtRegExFuncFindResult{u"a", u"1"}));
  EXPECT_TRUE(ZRLRegEx::FindAll(u"abc", u"(\\d)").empty());
  EXPECT_EQ(ZRLRegEx::FindFirst(u"ab12c34", u"(\\d+)"), u"12");
  EXPECT_EQ(ZRLRegEx::FindFirst(u"ab12c", u"\\d+"), u"");
  EXPECT_EQ(ZRLRegEx::FindFirst(u"abc", u"(\\d+)"), u"");
  EXPECT_THROW(ZRLRegEx::Match(u"abc", u""), EZtRegex);
}

TEST(ZRLRegEx, Escaping) {
  EXPECT_EQ(TZtRegEx::EscapeRegExChars(u"a.b*c"), u"a\\.b\\*c");
  EXPECT_EQ(TZtRegEx::EscapeRegExChars(u"$()*+.?[\\]^{|}"), u"\\$\\(\\)\\*\\+\\.\\?\\[\\\\\\]\\^\\{\\|\\}");
  EXPECT_EQ(TZtRegEx::EscapeRegExChars(String(u"a\0b", 3)), u"a\\0b");
  EXPECT_EQ(TZtRegEx::EscapeRegExChars(u"# /-x y"), u"# /-x y");
  // An escaped text matches itself literally.
  const String literal = u"cena (EUR): 1.5*[x]+{y}|$^?\\";
  EXPECT_TRUE(ZRLRegEx::Match(literal, u"^" + TZtRegEx::EscapeRegExChars(literal) + u"$"));
}

TEST(ZtRegExLibrary, NameSettingAndMissingLibrary) {
  struct Restore {
    ~Restore() { ZtSetRegExLibraryName(u""); }
  } restore;
  {
    ScopedEnv env(u"PLAVEX_PCRE2_LIBRARY", nullptr);
    EXPECT_EQ(ZtRegExLibraryName(), u"libpcre2-16.so.0");
  }
  {
    ScopedEnv env(u"PLAVEX_PCRE2_LIBRARY", u"/opt/pcre/libpcre2-16.so");
    EXPECT_EQ(ZtRegExLibraryName(), u"/opt/pcre/libpcre2-16.so");
    ZtSetRegExLibraryName(u"/nonexistent/libpcre2-16.so.0");
    EXPECT_EQ(ZtRegExLibraryName(), u"/nonexistent/libpcre2-16.so.0");  // the call wins
  }
  // A pattern compiled before keeps working with its library.
  TZtRegEx before;
  ZtSetRegExLibraryName(u"");
  before.SetRegEx(u"a+");
  before.SetSubject(u"baa");
  ASSERT_TRUE(before.Match());

  ZtSetRegExLibraryName(u"/nonexistent/libpcre2-16.so.0");
  EXPECT_FALSE(ZtRegExLibraryLoaded());
  TZtRegEx re;
  re.SetRegEx(u"a");
  re.SetSubject(u"a");
  EXPECT_EQ(RegexError([&] { re.Match(); }), u"PCRE library not loaded");
  EXPECT_EQ(RegexError([&] { ZRLRegEx::Match(u"a", u"a"); }), u"PCRE library not loaded");
  // A library without the engine's entries counts as missing too.
  ZtSetRegExLibraryName(u"libm.so.6");
  EXPECT_FALSE(ZtRegExLibraryLoaded());
  EXPECT_TRUE(before.MatchAgain() == false);  // no more "a" after position 3
  EXPECT_EQ(before.MatchedExpression(), u"");

  ZtSetRegExLibraryName(u"");
  EXPECT_TRUE(ZtRegExLibraryLoaded());
  EXPECT_TRUE(re.Match());
}

}  // namespace
