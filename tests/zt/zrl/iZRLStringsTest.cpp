/*
 * Feeds the string helpers with tables of inputs and expected results: searching, character tests,
 * padding, splitting and joining, quoting, tokens, Base64, character buffers and one-letter
 * Booleans. Positions count from 1, and 0 stands for not found. Many routines come in near twins
 * that differ in how they treat case, empty items or a delimiter at the end, and the tables set
 * such twins side by side. Routines that take tokens off a string shorten the caller's variable,
 * so their checks follow the remaining text from call to call.
 */
#include "zt/zrl/iZRLStrings.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iGenericsCollectionsFactory.h"
#include "zt/zrl/iZRLBools.h"
#include "TestSupport.h"

namespace {

using namespace zt;

// Copies a list into a vector in index order, so that contents and order can be compared in one
// step.
std::vector<String> Items(TStrings& list) {
  std::vector<String> out;
  for (Integer i = 0; i < list.Count(); ++i) out.push_back(list.Strings(i));
  return out;
}

std::vector<String> Items(IZtList<String>* list) { return list->ToArray(); }

// ---------------------------------------------------------------------------
// Search and replace

TEST(ZRLString, Search) {
  struct Case {
    const char16_t* S;
    const char16_t* Sub;
    TZRLSROptions Options;
    // The search starts at this position and the result counts from it too: c in abcabc from 4 is
    // the third character of the remaining abc, hence 3 and not 6.
    Integer First;
    Integer Expected;
  };
  // With no options case is ignored, and srCase makes the match exact. A start beyond the text or
  // an empty search text gives 0. In the last case the text from position 2 is "aj ČAJ", which
  // puts the hit at 4.
  const Case cases[] = {
      {u"Hello world", u"WORLD", {}, 1, 7},
      {u"Hello world", u"WORLD", {srCase}, 1, 0},
      {u"abc", u"b", {srWord}, 1, 0},
      {u"a b", u"b", {srWord}, 1, 3},
      {u"ab b", u"b", {srWord}, 1, 4},      // the first hit is inside a word
      {u"bb b", u"b", {srWord}, 1, 2},      // a hit right after a rejected one has a left boundary...
      {u"bbx b", u"b", {srWord}, 1, 5},     // ...but still needs its right one
      {u"x, y", u"y", {srWord}, 1, 4},
      {u"abcabc", u"c", {}, 4, 3},          // counted within the part from `first`
      {u"abc", u"c", {}, 9, 0},
      {u"abc", u"", {}, 1, 0},
      {u"Čaj ČAJ", u"čaj", {srWord}, 2, 4}, // locale upper case: č and Č match
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(String(c.S) + u" / " + c.Sub));
    EXPECT_EQ(ZRLString::Search(c.S, c.Sub, c.Options, c.First), c.Expected);
  }
}

TEST(ZRLString, SearchReplace) {
  struct Case {
    const char16_t* S;
    const char16_t* Sub;
    const char16_t* Replacement;
    TZRLSROptions Options;
    const char16_t* Expected;
    Integer Count;
  };
  // Without srAll one hit is tried, and if srWord rejects it the search does not go on to a later
  // one. Hits do not overlap: in aaa the first two letters become b and the single a that is left
  // stays, giving ba.
  const Case cases[] = {
      {u"a-b-c", u"-", u"+", {srAll}, u"a+b+c", 2},
      {u"a-b-c", u"-", u"+", {}, u"a+b-c", 1},
      {u"Abc aBC", u"abc", u"x", {srAll}, u"x x", 2},          // case ignored, replacement as given
      {u"Abc aBC", u"abc", u"x", {srAll, srCase}, u"Abc aBC", 0},
      {u"cat concat cat", u"cat", u"dog", {srAll, srWord}, u"dog concat dog", 2},
      {u"concat cat", u"cat", u"dog", {srWord}, u"concat cat", 0},  // first hit fails: nothing
      {u"Xa xa", u"A", u"_", {srAll}, u"X_ x_", 2},            // untouched text keeps its case
      {u"abc", u"", u"x", {srAll}, u"abc", 0},
      {u"aaa", u"aa", u"b", {srAll}, u"ba", 1},                // no overlap
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(String(c.S) + u" / " + c.Sub));
    // No case expects -1, so a count that was never written would be noticed, also where nothing
    // is replaced.
    Integer count = -1;
    EXPECT_EQ(ZRLString::SearchReplace(c.S, c.Sub, c.Replacement, c.Options, count), c.Expected);
    EXPECT_EQ(count, c.Count);
    // The form without a count must give the same text.
    EXPECT_EQ(ZRLString::SearchReplace(c.S, c.Sub, c.Replacement, c.Options), c.Expected);
  }
}

TEST(ZRLString, Positions) {
  struct Case {
    const char16_t* Chars;
    const char16_t* S;
    // First and last position of a character from the set, then first and last position of one
    // outside it. For the set xy in abyxc these are y at 3, x at 4, a at 1 and c at 5.
    Integer Pos, PosR, Inv, InvR;
  };
  const Case cases[] = {
      {u"xy", u"abyxc", 3, 4, 1, 5},
      {u"abcdefgh", u"zzczz", 3, 3, 1, 5},  // chars longer than s
      {u"ab", u"abab", 1, 4, 0, 0},
      {u"q", u"", 0, 0, 0, 0},
      {u"", u"abc", 0, 0, 1, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(String(c.Chars) + u" / " + c.S));
    EXPECT_EQ(ZRLString::CharPos(c.Chars, c.S), c.Pos);
    EXPECT_EQ(ZRLString::CharPosR(c.Chars, c.S), c.PosR);
    EXPECT_EQ(ZRLString::CharPosInv(c.Chars, c.S), c.Inv);
    EXPECT_EQ(ZRLString::CharPosInvR(c.Chars, c.S), c.InvR);
  }
  // Looks for the last start, not for the last separate piece: aa begins at 1, 2 and 3 in aaaa.
  EXPECT_EQ(ZRLString::PosAtR(u"aa", u"aaaa"), 3);  // overlapping occurrences
  EXPECT_EQ(ZRLString::PosAtR(u"x", u"aaaa"), 0);
  EXPECT_EQ(ZRLString::PosAtR(u"", u"aaaa"), 0);
  EXPECT_EQ(ZRLString::Pos(u"b", u"abcb"), 2);
  EXPECT_EQ(ZRLString::Pos(u"", u"abc"), 0);
  // PosEx counts from the start of the whole text, unlike Search: the b found from 3 on is
  // reported as 4. A start of 0 or one past the end gives 0.
  EXPECT_EQ(ZRLString::PosEx(u"b", u"abcb", 3), 4);
  EXPECT_EQ(ZRLString::PosEx(u"b", u"abcb", 0), 0);
  EXPECT_EQ(ZRLString::PosEx(u"b", u"abcb", 5), 0);
}

// ---------------------------------------------------------------------------
// Classes and counts

TEST(ZRLString, CharacterClasses) {
  // Holds letters with and without accents, a digit from another script and several quotation
  // marks, so that counting by ASCII ranges would give other numbers.
  const String s = S("Ab1 ČĎ ľ٣ ”’\"'@");
  EXPECT_EQ(ZRLString::DigitCount(s), 2);       // 1 and the Arabic-Indic three
  EXPECT_EQ(ZRLString::CapsLetterCount(s), 3);  // A Č Ď
  EXPECT_EQ(ZRLString::LowLetterCount(s), 2);   // b ľ
  EXPECT_EQ(ZRLString::SpecCharCount(s), 6);    // 3 spaces, ” ’ @ (not " or ')
  EXPECT_EQ(ZRLString::CharCount(u' ', s), 3);

  struct Case {
    const char16_t* S;
    bool Numeric, Integer, Hex, WideHex, Blank, BlankEx;
  };
  // The empty text passes every test but IsInteger, so a caller who needs content has to check for
  // it separately. A sign is accepted by IsInteger and refused by IsNumeric. The wide form wants
  // groups of four digits that end in 00, so 41004200 passes as 4100 and 4200.
  const Case cases[] = {
      {u"", true, false, true, true, true, true},
      {u"+", false, false, false, false, false, false},
      {u"-12", false, true, false, false, false, false},
      {u"+7", false, true, false, false, false, false},
      {u"12a", false, false, true, false, false, false},
      {u"41004200", true, true, true, true, false, false},
      {u"4100420", true, true, true, false, false, false},  // incomplete group
      {u"4142", true, true, true, false, false, false},     // not "00" at the end
      {u"0aFf", false, false, true, false, false, false},
      {u" \t\r\n", false, false, false, false, true, true},
      {u"\x01 ", false, false, false, false, true, false},  // a control: blank, not BlankEx
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.S));
    EXPECT_EQ(ZRLString::IsNumeric(c.S), c.Numeric);
    EXPECT_EQ(ZRLString::IsInteger(c.S), c.Integer);
    EXPECT_EQ(ZRLString::IsHexString(c.S), c.Hex);
    EXPECT_EQ(ZRLString::IsWideHexString(c.S), c.WideHex);
    EXPECT_EQ(ZRLString::IsBlank(c.S), c.Blank);
    EXPECT_EQ(ZRLString::IsBlankEx(c.S), c.BlankEx);
  }

  const TSysCharSet digits = MakeCharRange('0', '9');
  EXPECT_TRUE(ZRLString::ValidateThruPattern(u"", digits));
  EXPECT_TRUE(ZRLString::ValidateThruPattern(u"0123", digits));
  EXPECT_FALSE(ZRLString::ValidateThruPattern(u"01a", digits));
  // A character above 255 never matches, whatever its low byte.
  EXPECT_FALSE(ZRLString::ValidateThruPattern(u"\u0130", MakeCharRange(0, 255)));
}

// ---------------------------------------------------------------------------
// Parts and padding

TEST(ZRLString, PrefixesAndSuffixes) {
  struct Case {
    const char16_t* Prefix;
    const char16_t* Text;
    const char16_t* RemovePrefix;
    const char16_t* EnsureNoPrefix;
  };
  // RemovePrefix raises the text to upper case and compares it with the prefix as given, so its
  // prefix must be passed in upper case. EnsureNoPrefix ignores case on both sides, accented
  // letters included. A prefix longer than the text leaves it unchanged.
  const Case cases[] = {
      {u"XYZ", u"xyzdef", u"def", u"def"},
      {u"xyz", u"xyzdef", u"xyzdef", u"def"},  // lower-case prefix never matches RemovePrefix
      {u"ČA", u"čaj", u"čaj", u"j"},           // RemovePrefix upper-cases A-Z only
      {u"abcdefg", u"abc", u"abc", u"abc"},
      {u"", u"abc", u"abc", u"abc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(String(c.Prefix) + u" / " + c.Text));
    EXPECT_EQ(ZRLString::RemovePrefix(c.Prefix, c.Text), c.RemovePrefix);
    EXPECT_EQ(ZRLString::EnsureNoPrefix(c.Prefix, c.Text), c.EnsureNoPrefix);
  }
  EXPECT_EQ(ZRLString::RemoveSufix(u".TXT", u"a.txt"), u"a");
  // The suffix routine follows the same rule as RemovePrefix: a lower-case suffix does not match
  // even an identical ending.
  EXPECT_EQ(ZRLString::RemoveSufix(u".txt", u"a.txt"), u"a.txt");
  EXPECT_EQ(ZRLString::EnsureNoSuffix(u".TXT", u"a.txt"), u"a");
  EXPECT_EQ(ZRLString::AddSuffix(u"/", u"dir"), u"dir/");
  // The suffix is added only when it is not there yet, so a second call changes nothing.
  EXPECT_EQ(ZRLString::AddSuffix(u"/", u"dir/"), u"dir/");
  EXPECT_EQ(ZRLString::UpperFirstCharacter(u"ábc"), u"ábc");  // A-Z only
  EXPECT_EQ(ZRLString::UpperFirstCharacter(u"abc"), u"Abc");
  EXPECT_EQ(ZRLString::UpperFirstCharacter(u""), u"");
}

TEST(ZRLString, PartsAndFill) {
  EXPECT_EQ(ZRLString::Left(u"abc", 2), u"ab");
  EXPECT_EQ(ZRLString::Left(u"abc", 9), u"abc");
  // Counts out of range are cut to what the text has: too large gives all of it, negative gives
  // the empty text.
  EXPECT_EQ(ZRLString::Left(u"abc", -1), u"");
  EXPECT_EQ(ZRLString::Right(u"abc", 2), u"bc");
  EXPECT_EQ(ZRLString::Right(u"abc", 9), u"abc");
  EXPECT_EQ(ZRLString::Right(u"abc", 0), u"");
  // Takes a position and not a length: from the third character of abcd on.
  EXPECT_EQ(ZRLString::Rest(u"abcd", 3), u"cd");
  EXPECT_EQ(ZRLString::Rest(u"abcd", 9), u"");

  struct Delimited {
    const char16_t* S;
    const char16_t* Left;
    const char16_t* Right;
    // Decides what a missing right delimiter means: true takes everything up to the end of the
    // text, false gives the empty text. A missing left delimiter gives the empty text either way.
    bool OpenEnd;
    const char16_t* Expected;
  };
  // The first right delimiter after the left one closes the part, so <<a>>b>> gives a and not
  // a>>b.
  const Delimited cases[] = {
      {u"x[abc]y", u"[", u"]", false, u"abc"},
      {u"x[abc", u"[", u"]", false, u""},
      {u"x[abc", u"[", u"]", true, u"abc"},
      {u"xabc]", u"[", u"]", true, u""},
      {u"x[abc]", u"", u"]", true, u""},   // an empty delimiter counts as absent
      {u"x[abc]", u"[", u"", true, u"abc]"},
      {u"<<a>>b>>", u"<<", u">>", false, u"a"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ZRLString::GetDelimitedSubstr(c.S, c.Left, c.Right, c.OpenEnd), c.Expected)
        << StringToUtf8(c.S);

  String s = u"abcdef";
  // Ten characters are asked for from position 5, but only 5 and 6 exist; the text does not grow.
  ZRLString::FillChar(s, 5, 10, u'*');  // cut at the end
  EXPECT_EQ(s, u"abcd**");
  ZRLString::FillChar(s, 7, 1, u'#');   // past the end: unchanged
  EXPECT_EQ(s, u"abcd**");
  ZRLString::FillChar(s, 1, 2, u'-');
  EXPECT_EQ(s, u"--cd**");
  // Positions start at 1. 0 is refused before anything is written, which the next check confirms.
  EXPECT_THROW(ZRLString::FillChar(s, 0, 1, u'x'), EAssertionFailed);
  EXPECT_EQ(s, u"--cd**");
}

TEST(ZRLString, Padding) {
  struct Case {
    const char16_t* S;
    Integer N;
    Char Ch;
    const char16_t* L;
    const char16_t* R;
    const char16_t* C;
  };
  // A text that is too long is cut: PadL and PadR both keep its beginning, PadC its middle. An odd
  // number goes to the right in PadC. For ab in 5 there are three fill characters, one left and
  // two right; vwxyz in 2 loses one character on the left and two on the right, leaving wx.
  const Case cases[] = {
      {u"12345", 3, u'0', u"123", u"123", u"234"},
      {u"ab", 5, u'*', u"***ab", u"ab***", u"*ab**"},
      {u"vwxyz", 2, u' ', u"vw", u"vw", u"wx"},
      {u"ab", 6, u'.', u"....ab", u"ab....", u"..ab.."},
      {u"", 3, u'x', u"xxx", u"xxx", u"xxx"},
      {u"abc", 3, u'x', u"abc", u"abc", u"abc"},
      {u"abc", 0, u'x', u"", u"", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.S) + " " + std::to_string(c.N));
    EXPECT_EQ(ZRLString::PadL(c.S, c.N, c.Ch), c.L);
    EXPECT_EQ(ZRLString::PadR(c.S, c.N, c.Ch), c.R);
    EXPECT_EQ(ZRLString::PadC(c.S, c.N, c.Ch), c.C);
  }
}

TEST(ZRLString, SmallTransforms) {
  EXPECT_EQ(ZRLString::StripNonAlphaNumeric(u"a-1 ž_B"), u"a1B");
  // Each listed character is reduced on its own: the run of a in mixed case becomes one a, and the
  // two spaces become one.
  EXPECT_EQ(ZRLString::RemoveDuplicateCharacters(u"aaaAb  c", u"a "), u"ab c");
  EXPECT_EQ(ZRLString::RemoveDuplicateCharacters(u"xAAx", u"a"), u"xAAx");  // only an exact pair starts it
  EXPECT_EQ(ZRLString::RemoveDuplicateCharacters(u"xaAx", u"a"), u"xaAx");
  EXPECT_EQ(ZRLString::RemoveDuplicateCharacters(u"xaaAAx", u"a"), u"xax");  // replacing ignores case
  // The prefix is followed by the code in four hex digits, filled up with zeros: Ž is 017D and €
  // is 20AC, while the plain a is kept.
  EXPECT_EQ(ZRLString::EncodeNotAsciiAsHex(S("aŽ€"), u"\\u"), u"a\\u017D\\u20AC");
  EXPECT_EQ(ZRLString::Replicate(u'x', 3), u"xxx");
  // A negative count gives the empty text and no error.
  EXPECT_EQ(ZRLString::Replicate(u'x', -3), u"");
  EXPECT_EQ(ZRLString::DupeString(u"ab", 3), u"ababab");
  EXPECT_EQ(ZRLString::LineBreak(2), u"\r\n\r\n");

  const String sorted = ZRLString::SortChars(S("dČcBa"));
  EXPECT_EQ(sorted, S("aBcČd"));  // Slovak order: č after c, case ignored

  const String r = ZRLString::Random(2000);
  EXPECT_EQ(r.size(), 2000u);
  EXPECT_TRUE(ZRLString::ValidateThruPattern(r, MakeCharRange('0', '9') | MakeCharRange('A', 'Z')));
  // There are 10 digits and 26 letters. With 2000 even draws a missing character is practically
  // impossible, so this does not fail by chance.
  EXPECT_EQ(std::set<Char>(r.begin(), r.end()).size(), 36u);
  EXPECT_EQ(ZRLString::Random(0), u"");

  EXPECT_TRUE(ZRLString::Same(u"Abc", u"aBC", false));
  EXPECT_FALSE(ZRLString::Same(u"Abc", u"aBC", true));
  EXPECT_FALSE(ZRLString::Same(u"Č", u"č", false));  // A-Z only
}

TEST(ZRLString, CompareWithStringSort) {
  // The last argument picks the order: true for the Slovak one, false for the invariant one. The
  // result is checked as exactly -1, 0 or 1.
  EXPECT_EQ(ZRLString::CompareStrWithStringSort(u"a", u"b", true), -1);
  EXPECT_EQ(ZRLString::CompareStrWithStringSort(u"b", u"a", false), 1);
  EXPECT_EQ(ZRLString::CompareTextWithStringSort(u"ABC", u"abc", true), 0);
  EXPECT_EQ(ZRLString::CompareTextWithStringSort(u"ABC", u"abc", false), 0);
  // The Str form tells case apart where the Text form gives 0; the sign is left open here.
  EXPECT_NE(ZRLString::CompareStrWithStringSort(u"ABC", u"abc", false), 0);
  // Punctuation sorts as a symbol, before letters and digits.
  EXPECT_EQ(ZRLString::CompareStrWithStringSort(u"-b", u"a", false), -1);
  // "ch" is one letter after "h" in the Slovak order, not in the invariant one.
  EXPECT_EQ(ZRLString::CompareTextWithStringSort(S("chlieb"), S("hora"), true), 1);
  // Read letter by letter, c comes before h, hence the opposite sign.
  EXPECT_EQ(ZRLString::CompareTextWithStringSort(S("chlieb"), S("hora"), false), -1);
}

// ---------------------------------------------------------------------------
// Splitting, joining, trapping

TEST(ZRLString, Split) {
  struct Case {
    const char16_t* Text;
    const char16_t* Delimiter;
    std::vector<String> Parts;
  };
  // A delimiter at the end adds no empty part, while one at the start or two in a row do. The
  // empty text has no parts at all, and an empty delimiter leaves the text whole.
  const Case cases[] = {
      {u"a;;b;", u";", {u"a", u"", u"b"}},
      {u";a", u";", {u"", u"a"}},
      {u"", u";", {}},
      {u"abc", u"", {u"abc"}},
      {u"a<>b<>c", u"<>", {u"a", u"b", u"c"}},
      {u"abc", u";", {u"abc"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Text));
    const auto list = ZRLString::Split(c.Text, c.Delimiter);
    EXPECT_EQ(Items(list.get()), c.Parts);
  }
  auto list = CFxCollectionsFactory<String>::NewList();
  list->Add(u"old");
  // This form fills a list the caller supplies and empties it first, so "old" is gone.
  ZRLString::Split(u"x,y", u",", list.get());
  EXPECT_EQ(Items(list.get()), (std::vector<String>{u"x", u"y"}));
  EXPECT_THROW(ZRLString::Split(u"x", u",", nullptr), EAssertionFailed);

  // The result answers for its own interface and for the list's.
  const auto split = ZRLString::Split(u"a", u",");
  IPtr<IZtList<String>> asList;
  EXPECT_TRUE(Supports(split, asList));
}

TEST(ZRLString, Join) {
  struct Case {
    std::vector<String> Items;
    const char16_t* Plain;
    const char16_t* Quoted;
  };
  // A delimiter is written only when the text built so far is not blank. For a, empty, b the text
  // grows from "a" to "a," and then "a,,b"; for empty, a it is still blank at the second item, so
  // the result is just a. Leading empty items are therefore lost unless quoting is on.
  const Case cases[] = {
      {{u"a", u"", u"b"}, u"a,,b", u"'a','','b'"},
      {{u"", u"a"}, u"a", u"'','a'"},        // quoting makes the first item non-blank
      {{u" ", u"a"}, u" a", u"' ','a'"},     // a blank start takes no delimiter
      {{}, u"", u""},
      {{u"it's"}, u"it's", u"'it's'"},      // apostrophes are not doubled
  };
  for (const auto& c : cases) {
    TStringList strings;
    auto list = CFxCollectionsFactory<String>::NewList();
    for (const auto& item : c.Items) {
      strings.Add(item);
      list->Add(item);
    }
    EXPECT_EQ(ZRLString::Join(&strings, u","), c.Plain);
    EXPECT_EQ(ZRLString::Join(list.get(), u",", false), c.Plain);
    EXPECT_EQ(ZRLString::Join(list.get(), u",", true), c.Quoted);
  }
  // The cast picks the overload, since a bare nullptr would fit more than one. A missing list
  // joins to the empty text.
  EXPECT_EQ(ZRLString::Join(static_cast<TStrings*>(nullptr), u","), u"");

  auto set = CFxHashSetFactory<String>::New(0);
  set->Add(u"x");
  set->Add(u"y");
  const String joined = ZRLString::Join(set.get(), u"+", [](const String& s) { return u"[" + s + u"]"; });
  // A hash set promises no order, so both sequences are accepted. The function wraps each item
  // before it is joined, and the delimiter stays outside the brackets.
  EXPECT_TRUE(joined == u"[x]+[y]" || joined == u"[y]+[x]") << StringToUtf8(joined);
  auto blankSet = CFxHashSetFactory<String>::New(0);
  blankSet->Add(u" ");
  blankSet->Add(u"z");
  const String withBlank = ZRLString::Join(blankSet.get(), u",");
  EXPECT_TRUE(withBlank == u" ,z" || withBlank == u"z, ") << StringToUtf8(withBlank);  // no blank test
}

TEST(ZRLString, TrapAndTrim) {
  String s = u"ab;cd;";
  // Returns the text before the first delimiter and takes both off the variable, so repeated calls
  // walk through it. Without a delimiter the whole rest is returned and the variable ends up
  // empty.
  EXPECT_EQ(ZRLString::TrapStr(s, u';'), u"ab");
  EXPECT_EQ(s, u"cd;");
  EXPECT_EQ(ZRLString::TrapStr(s, u';'), u"cd");
  EXPECT_EQ(s, u"");
  s = u"tail";
  EXPECT_EQ(ZRLString::TrapStr(s, u';'), u"tail");
  EXPECT_EQ(s, u"");
  s = u" \t x y \t;rest";
  // Trims the piece that was cut off, at both ends; the space between x and y stays.
  EXPECT_EQ(ZRLString::TrapStrTrim(s, u';'), u"x y");
  EXPECT_EQ(s, u"rest");

  TStringList list;
  list.Add(u"old");
  ZRLString::TrapStrToStrings(u";a;;b;", u';', &list);
  // Empty pieces are kept, also the first one, but the delimiter at the end adds none. The old
  // item was cleared first.
  EXPECT_EQ(Items(list), (std::vector<String>{u"", u"a", u"", u"b"}));

  EXPECT_EQ(ZRLString::Trim(u"xxaxbxx", u"x"), u"axb");
  // The second argument is a set of characters and not a text: yx strips the leading xy whatever
  // the order, and stops at the a.
  EXPECT_EQ(ZRLString::TrimL(u"xyaxy", u"yx"), u"axy");
  EXPECT_EQ(ZRLString::TrimR(u"xyaxy", u"yx"), u"xya");
  EXPECT_EQ(ZRLString::Trim(u"xxx", u"x"), u"");
}

TEST(ZRLString, Quoting) {
  struct Case {
    const char16_t* V;
    const char16_t* Quoted;
    const char16_t* IfNeed;
    const char16_t* DeQuoted;
  };
  // QuotedStr always adds apostrophes and never doubles those inside. QuotedStrIfNeed leaves a
  // text of at least two characters alone when it already begins and ends with one; a single
  // apostrophe still gets its pair.
  const Case cases[] = {
      {u"it's", u"'it's'", u"'it's'", u"it's"},
      {u"'x'", u"''x''", u"'x'", u"x"},
      {u"'", u"'''", u"'''", u"'"},   // one character is not a quoted text
      {u"''", u"''''", u"''", u""},
      {u"", u"''", u"''", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.V));
    EXPECT_EQ(ZRLString::QuotedStr(c.V), c.Quoted);
    EXPECT_EQ(ZRLString::QuotedStrIfNeed(c.V), c.IfNeed);
    EXPECT_EQ(ZRLString::DeQuotedStr(c.V), c.DeQuoted);
  }
  EXPECT_EQ(ZRLString::DoubleQuotedStr(u"a\"b"), u"\"a\"b\"");
  // Quotes only when the text holds one of the listed characters, here a space, which it does not.
  // When it does quote, apostrophes inside are doubled, unlike in QuotedStr.
  EXPECT_EQ(ZRLString::SysQuotedStrWhenContainsChars(u"it's", u" "), u"it's");
  EXPECT_EQ(ZRLString::SysQuotedStrWhenContainsChars(u"it's", u"'"), u"'it''s'");
  EXPECT_EQ(ZRLString::SysQuotedStrWhenContainsChars(u"a b", u" ,"), u"'a b'");
}

TEST(ZRLString, BytesAnd8BitStrings) {
  // Each character gives two bytes, the low one first: U+017D becomes 7D 01.
  EXPECT_EQ(ZRLString::BytesOf(u"A\u017D"), B({0x41, 0x00, 0x7D, 0x01}));
  EXPECT_EQ(ZRLString::StringOf(B({0x41, 0x00, 0x7D, 0x01})), u"A\u017D");
  EXPECT_EQ(ZRLString::UnicodeStringOf(B({0x41, 0x00})), u"A");
  // Byte strings are taken as code page 1250, where 8E is Ž.
  EXPECT_EQ(ZRLString::AnsiStringOf(B({0x8E, 0x61})).ToString(), S("Ža"));
  EXPECT_EQ(ZRLString::AnsiStringOf(B({0x8E})).CodePage(), 1250);
  const TZtAnsiString z = ZRLString::ZtAnsiStringOf(B({0x8E, 0x61}));
  EXPECT_EQ(z.CodePage(), 1250);
  // The literal is split because a hex escape goes on as long as hex digits follow, and the a
  // would become part of it.
  EXPECT_EQ(z.Bytes(), "\x8E" "a");
  // Counts bytes and not characters: 3 characters of two bytes here, 3 of one byte below.
  EXPECT_EQ(ZRLString::ByteLength(u"abc"), 6);
  EXPECT_EQ(ZRLString::ByteLength(AnsiString("abc")), 3);
  EXPECT_EQ(ZRLString::AnsiBytesOf(AnsiString("ab")), B({'a', 'b'}));

  // C8 and 8E are capital letters with a caron in 1250; lower-casing that followed the code page
  // would change them.
  const AnsiString lowered = ZRLAnsiString::LowerCase(AnsiString(std::string("AbZ\xC8\x8E"), 1250));
  EXPECT_EQ(lowered.Bytes(), "abz\xC8\x8E");  // bytes 128-255 kept
  EXPECT_EQ(lowered.CodePage(), 1250);

  AnsiString a("abc", 852);
  ZRLString::SetLength(a, 5);
  // The length is passed because the two added bytes are zero, and a plain literal would end at
  // the first of them.
  EXPECT_EQ(a.Bytes(), std::string("abc\0\0", 5));
  EXPECT_EQ(a.CodePage(), 852);
}

// ---------------------------------------------------------------------------
// Tokens

TEST(ZRLToken, StringGetToken) {
  String s = u";;ab;;cd;";
  // Delimiters before the token are skipped and the whole run after it is removed, so cd; is left
  // and no empty token can appear. An empty result therefore means that nothing is left.
  EXPECT_EQ(ZRLToken::GetToken(s, u";"), u"ab");
  EXPECT_EQ(s, u"cd;");
  EXPECT_EQ(ZRLToken::GetToken(s, u";"), u"cd");
  EXPECT_EQ(s, u"");
  EXPECT_EQ(ZRLToken::GetToken(s, u";"), u"");

  s = u"a, b,;c;;";
  // Works from the right end: the two semicolons at the end are dropped, c is taken, and the ",;"
  // before it goes as well. A space is not in the set, so the next token keeps its leading one.
  EXPECT_EQ(ZRLToken::GetTokenR(s, u";,"), u"c");
  EXPECT_EQ(s, u"a, b");
  EXPECT_EQ(ZRLToken::GetTokenR(s, u";,"), u" b");
  EXPECT_EQ(s, u"a");
  EXPECT_EQ(ZRLToken::GetTokenR(s, u";,"), u"a");
  EXPECT_EQ(s, u"");
}

TEST(ZRLToken, BooleanGetToken) {
  struct Case {
    const char16_t* S;
    // True skips empty tokens; false returns them, except after a delimiter at the end.
    bool IgnoreBlank;
    std::vector<String> Tokens;
  };
  const Case cases[] = {
      {u"a,,b", false, {u"a", u"", u"b"}},
      {u",a", false, {u"", u"a"}},
      {u"a,", false, {u"a"}},  // no empty last token
      {u"a,,b", true, {u"a", u"b"}},
      {u",,a,,", true, {u"a"}},
      {u"", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.S));
    // The loop uses up its text, so it works on a copy. The returned flag ends it, not an empty
    // token, since an empty token can be a real one.
    String s = c.S, token;
    std::vector<String> tokens;
    while (ZRLToken::GetToken(s, u",", token, c.IgnoreBlank)) tokens.push_back(token);
    EXPECT_EQ(tokens, c.Tokens);

    TStringList list;
    list.Add(u"old");
    // Must give the same tokens as the loop above and replace what the list held.
    ZRLToken::TokenToStrings(c.S, u',', &list, c.IgnoreBlank);
    EXPECT_EQ(Items(list), c.Tokens);
  }
}

TEST(ZRLToken, ListsAndCompaction) {
  TStringList list;
  ZRLToken::TokenToStringsX(u";a;;b c;", u"; ", &list);
  EXPECT_EQ(Items(list), (std::vector<String>{u"a", u"b", u"c"}));
  // False as the last argument keeps the items already there and adds d after them.
  ZRLToken::TokenToStringsX(u"d", u";", &list, false);
  EXPECT_EQ(Items(list), (std::vector<String>{u"a", u"b", u"c", u"d"}));

  TStringList items;
  for (const char16_t* item : {u"", u"", u"x", u"", u"y"}) items.Add(item);
  // A separator is written only once there is text before it: the two empty items in front vanish,
  // while the one between x and y leaves its mark.
  EXPECT_EQ(ZRLToken::TokenFromStrings(u';', &items), u"x;;y");  // leading empties leave no separators
  EXPECT_EQ(ZRLToken::TokenFromStringsX(u", ", &items), u"x, , y");

  struct Case {
    const char16_t* S;
    const char16_t* Expected;
  };
  // Both ; and , separate, empty tokens are dropped, and the result is sorted. Equal tokens are
  // counted without regard to case and shown in the spelling that came first: b,A;a gives A(2); b.
  // A single occurrence gets no number.
  const Case cases[] = {
      {u"b;a;b", u"a; b(2)"},
      {u";a,,a;", u"a(2)"},
      {u"b,A;a", u"A(2); b"},
      {u"  ", u""},
      {u"x; x", u" x; x"},  // spaces around a token are part of it (and sort first)
  };
  for (const auto& c : cases)
    EXPECT_EQ(ZRLToken::CompactTokenedString(c.S), c.Expected) << StringToUtf8(c.S);
}

// ---------------------------------------------------------------------------
// Base64, buffers, Booleans

TEST(ZRLBase64, EncodeAndDecode) {
  struct Case {
    TBytes Bytes;
    const char16_t* Text;
  };
  // FF EE is 111111 111110 1110 in bits; the last group is filled up to 111000, giving values 63,
  // 62 and 56, written / + 4, and one = completes the four characters.
  const Case cases[] = {
      {B({'a', 'b', 'c'}), u"YWJj"}, {B({0}), u"AA=="}, {B({0xFF, 0xEE}), u"/+4="},
      {TBytes{}, u""},               {B({'f', 'o', 'o', 'b', 'a', 'r'}), u"Zm9vYmFy"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ZRLBase64::EncodeBase64(c.Bytes), c.Text);
    EXPECT_EQ(ZRLBase64::DecodeBase64(c.Text), c.Bytes);
  }
  EXPECT_EQ(ZRLBase64::DecodeBase64(u"YW Jj\r\n"), B({'a', 'b', 'c'}));
  EXPECT_EQ(ZRLBase64::DecodeBase64(u"Y\u017DW*Jj"), B({'a', 'b', 'c'}));  // strangers skipped
  // Y and Q are 24 and 16, in bits 011000 010000; the first eight make 61, the letter a, and the
  // remaining four are dropped. Missing = signs are accepted.
  EXPECT_EQ(ZRLBase64::DecodeBase64(u"YQ"), B({'a'}));   // 2 left-over values: 1 byte
  EXPECT_EQ(ZRLBase64::DecodeBase64(u"YWI"), B({'a', 'b'}));
  EXPECT_EQ(ZRLBase64::DecodeBase64(u"Y"), TBytes{});     // 1 left-over value: nothing

  TBytesStream stream(B({'a', 'b', 'c'}));
  stream.SetPosition(2);
  // Encodes the whole stream from its start although the position is 2, and puts the position back
  // afterwards.
  EXPECT_EQ(ZRLBase64::EncodeBase64(&stream), u"YWJj");
  EXPECT_EQ(stream.Position(), 2);
  EXPECT_THROW(ZRLBase64::EncodeBase64(static_cast<TStream*>(nullptr)), EAssertionFailed);
}

TEST(ZRLMem, CharBuffers) {
  // Sizes are given in characters and not in bytes, and this call returns them zeroed.
  Char* p = ZRLMem::CharAllocMem(4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(p[i], 0);
  p[3] = u'x';
  // The block may move, so the pointer is updated through the argument; the old content comes
  // along, which the x at index 3 proves.
  ZRLMem::CharReallocMem(p, 100);
  EXPECT_EQ(p[3], u'x');
  ZRLMem::CharFreeMem(p);
  ZRLMem::CharGetMem(p, 10);
  ZRLMem::CharFreeMem(p);
}

TEST(ZRLBool, OneLetterText) {
  EXPECT_EQ(ZRLBool::ToStr(true), u"A");
  EXPECT_EQ(ZRLBool::ToStr(false), u"N");
  struct Case {
    const char16_t* Text;
    bool Value;
  };
  // A and a alone mean true. Everything else is false without an error: Y, the empty text, a
  // doubled AA and the accented Á.
  const Case cases[] = {{u"A", true}, {u"a", true}, {u"N", false}, {u"Y", false},
                        {u"", false}, {u"AA", false}, {u"Á", false}};
  for (const auto& c : cases) EXPECT_EQ(ZRLBool::ToBool(c.Text), c.Value) << StringToUtf8(c.Text);
}

}  // namespace
