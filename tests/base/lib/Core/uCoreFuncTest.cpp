/*
 * Checks the core helpers: the ten-character object identifiers, rounding by kind and by step, the
 * text, list and path helpers, and the CFxString methods. Where inputs vary, a test walks a local
 * table of cases and traces the current row, so that a failure names it. The tests share no state
 * with one another. Inside a test the order of calls can matter, because a cursor, a string or a
 * list is handed from one check to the next and carries the result so far. Text positions count
 * from 1, with 0 for "not found".
 */
#include "base/lib/Core/uCoreFunc.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <limits>

#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/rtl/RtlUnicode.h"

namespace {

using namespace zt;

// Copies the items in list order, so that one vector comparison checks their number, order and
// text together.
std::vector<String> Items(rtl::TStrings& list) {
  std::vector<String> out;
  for (Integer i = 0; i < list.Count(); ++i) out.push_back(list.Strings(i));
  return out;
}

// ---------------------------------------------------------------------------
// Object identifiers

TEST(CoreFuncOID, NumberToOIDAndBack) {
  // An ordinary OID holds base-36 digits with the lowest first, then the site: 36 is 0 + 1 * 36
  // and starts "01". The sites "~~" and "##" put a single marker in front and nine digits with the
  // highest first. So 123456789, with the digits 2 1 I 3 V 9 from the top, appears as "9V3I12" in
  // one form and as "21I3V9" in the other.
  struct Case {
    Int64 Number;
    const char16_t* Site;
    const char16_t* OID;
  };
  const Case cases[] = {
      {0, u"01", u"0000000001"},
      {1, u"01", u"1000000001"},
      {35, u"01", u"Z000000001"},
      {36, u"01", u"0100000001"},
      {1295, u"01", u"ZZ00000001"},
      {1296, u"01", u"0010000001"},
      {123456789, u"01", u"9V3I120001"},
      {2821109907455LL, u"01", u"ZZZZZZZZ01"},  // 36^8 - 1, the largest at a two-character site
      {12345, u"A", u"XI9000000A"},               // a one-character site leaves nine digits
      {1, u"~~", u"~000000001"},
      {123456789, u"~~", u"~00021I3V9"},
      {123456789, u"##", u"#00021I3V9"},
      {101559956668415LL, u"##", u"#ZZZZZZZZZ"},  // 36^9 - 1
      {0, u"##", u"#000000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Number << " @ " << StringToUtf8(c.Site));
    EXPECT_EQ(ZtNumberToOID(c.Number, c.Site), c.OID);
    // The reader gets no site: the first character alone tells it which digit order applies.
    EXPECT_EQ(ZtOIDToNumber(c.OID), c.Number);
  }
}

// In an ordinary OID the first eight characters count as digits. Eight underscores therefore give
// -(1 + 36 + ... + 36^7) = -(36^8 - 1) / 35 = -80603140213, and the last two add nothing.
TEST(CoreFuncOID, ReadingIgnoresTheSiteAndCountsForeignCharactersAsMinusOne) {
  struct Case {
    const char16_t* OID;
    Int64 Number;
  };
  const Case cases[] = {
      {u"1000000099", 1},
      {u"__________", -80603140213LL},  // every character counts -1
      {u"1a00000001", 1 - 36},          // lower case is not a digit
      {u"~00000000Z", 35},
      {u"#0000000 1", 1 - 36},          // a blank counts -1 too
      {u"1", 1},                         // short texts: missing digit places read as 0
      {u"", 0},
      {u"~Z", 35LL * 2821109907456LL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.OID));
    // Places are counted from the left even in a short text. The Z of "~Z" stands at the highest
    // of the nine places, worth 36^8, while the "1" alone stands at the lowest place of an
    // ordinary OID.
    EXPECT_EQ(ZtOIDToNumber(c.OID), c.Number);
  }
}

TEST(CoreFuncOID, NumbersThatDoNotFitAreRefusedNotCut) {
  // Cut to its low digits, 36^8 would give "0000000001", the OID of number 0.
  struct Case {
    Int64 Number;
    const char16_t* Site;
  };
  // The limit follows from the room the site leaves in ten characters: eight digits beside a
  // two-character site, nine beside a one-character site or behind a marker.
  const Case cases[] = {
      {2821109907456LL, u"01"},      // 36^8
      {101559956668416LL, u"##"},    // 36^9
      {101559956668416LL, u"~~"},
      {101559956668416LL, u"A"},     // 36^9 at a one-character site
      {1, u"0123456789"},            // a site that fills the whole OID leaves no room
      {-5, u"01"},                   // a negative number would read as object 0
      {-1, u"~~"},
      {std::numeric_limits<Int64>::min(), u"##"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Number << " @ " << StringToUtf8(c.Site));
    try {
      ZtNumberToOID(c.Number, c.Site);
      // FAIL() returns from the test, so the first number that is accepted ends the loop. An
      // exception of another type is not caught here and fails the test as well.
      FAIL();
    } catch (const EAssertionFailed& e) {
      // Searching backwards from position 0 can match at the start only, which makes this a prefix
      // test. The source line number that follows in the message stays unchecked, so edits to the
      // implementation do not break the test.
      EXPECT_EQ(e.Message().rfind(u"Number constraints " + IntToStr(c.Number) + u" (uCoreFunc.cpp, line ", 0), 0u)
          << StringToUtf8(e.Message());
    }
  }
  // Zero needs no digit, so a site of ten characters is accepted and becomes the whole OID. With
  // the same site, 1 is refused above.
  EXPECT_EQ(ZtNumberToOID(0, u"0123456789"), u"0123456789");
}

TEST(CoreFuncOID, SitesWithSpecialCharactersAreRefused) {
  struct Case {
    const char16_t* Site;
    const char16_t* Message;
  };
  // The marker characters are accepted in the doubled sites "~~" and "##", not alone or mixed with
  // others. When both occur, as in "~#", the message names "~".
  const Case cases[] = {
      {u"~1", u"Site constraints ~"},
      {u"1#", u"Site constraints #"},
      {u"~#", u"Site constraints ~"},
      {u"~", u"Site constraints ~"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Site));
    try {
      ZtNumberToOID(1, c.Site);
      FAIL();
    } catch (const EAssertionFailed& e) {
      EXPECT_EQ(e.Message().rfind(String(c.Message) + u" (uCoreFunc.cpp, line ", 0), 0u)
          << StringToUtf8(e.Message());
    }
  }
}

TEST(CoreFuncOID, UnsetAndSystemTests) {
  struct Case {
    const char16_t* OID;
    bool Unset;
    bool System;
  };
  // Unset means all zeros, all blanks or fewer than ten characters. System means that the eighth
  // character is "0", which for a full ordinary OID is a number below 36^7 = 78364164096. A
  // leading marker rules that out, although "#000000000" has a "0" there too. The two answers are
  // independent: ten blanks are unset but not system.
  const Case cases[] = {
      {u"0000000000", true, true},
      {u"          ", true, false},
      {u"1000000001", false, true},
      {u"ZZZZZZZ001", false, true},   // below 36^7
      {u"ZZZZZZZZ01", false, false},
      {u"__________", false, false},
      {u"~00000000Z", false, false},  // special OIDs are never system
      {u"#000000000", false, false},
      {u"100000000", true, true},     // nine characters: unset, but the 8th is "0"
      {u"1000000", true, false},      // fewer than 8 characters
      {u"", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.OID));
    EXPECT_EQ(ZtOIDIsUnset(c.OID), c.Unset);
    EXPECT_EQ(ZtOIDSystemTest(c.OID), c.System);
  }
}

// ---------------------------------------------------------------------------
// Rounding by a packed rounding rule

TEST(CoreFuncRounding, PriceKindsAndSpecs) {
  // Kinds 0, 1 and 2 keep two, three and four decimals; the fallback keeps five.
  EXPECT_DOUBLE_EQ(ZtRoundPriceByKind(1.23456, 0), 1.23);
  EXPECT_DOUBLE_EQ(ZtRoundPriceByKind(1.23456, 1), 1.235);
  EXPECT_DOUBLE_EQ(ZtRoundPriceByKind(1.23456, 2), 1.2346);
  EXPECT_DOUBLE_EQ(ZtRoundPriceByKind(1.234565, 3), 1.23457);
  EXPECT_DOUBLE_EQ(ZtRoundPriceByKind(1.234565, -1), 1.23457);  // any other kind
  // The double nearest to 2.675 lies slightly below it, so rounding its exact binary value would
  // give 2.67. The decimal half has to go up all the same.
  EXPECT_DOUBLE_EQ(ZtRoundPriceByKind(2.675, 0), 2.68);

  // The last two fields give the step as value * 10^exponent, here 5 * 10^-2 = 0.05. 1.23 is 24.6
  // steps and goes to 25, which is 1.25; 1.22 is 24.4 steps and goes to 24, which is 1.20.
  EXPECT_DOUBLE_EQ(ZtRoundBySpec(1.23, {ctArithmetic, 5, -2}), 1.25);
  EXPECT_DOUBLE_EQ(ZtRoundBySpec(1.22, {ctArithmetic, 5, -2}), 1.20);
  EXPECT_DOUBLE_EQ(ZtRoundBySpec(17, {ctArithmetic, 5, 0}), 15);
  // A positive exponent makes a coarse step: 1 * 10^2 = 100, and 12.34 steps go up to 13.
  EXPECT_DOUBLE_EQ(ZtRoundBySpec(1234, {ctUp, 1, 2}), 1300);
  // Compared exactly, because without rounding the value must come back unchanged.
  EXPECT_EQ(ZtRoundBySpec(1.23456, {ctNone, 1, -2}), 1.23456);
  // This type gives a small non-zero value at least one step: 0.001 is a tenth of a step and would
  // otherwise become 0.
  EXPECT_DOUBLE_EQ(ZtRoundBySpec(0.001, {ctArithmeticSK, 1, -2}), 0.01);
  EXPECT_DOUBLE_EQ(ZtDecimalStep(25, -3), 0.025);
  EXPECT_DOUBLE_EQ(ZtRoundByStep(0.004, ctArithmeticSK, 0.01), 0.01);

  EXPECT_EQ(ZtRoundTypeNames[ctNone], S("Žiadne"));
  EXPECT_EQ(ZtRoundTypeNames[ctArithmeticSK], u"Aritm. s minimom");
}

TEST(CoreFuncRounding, CFxFloatForwards) {
  // Both sides are rounded to two decimals before they are compared: 1.005 and 1.0149 both become
  // 1.01, while 1.004 becomes 1.00.
  EXPECT_EQ(CFxFloat::Compare2(1.005, 1.0149), 0);
  EXPECT_TRUE(CFxFloat::LessThan2(1.004, 1.005));
  EXPECT_DOUBLE_EQ(CFxFloat::RoundArithmetic(1.005, 2), 1.01);
  // The minimum of one step keeps the sign of the value.
  EXPECT_DOUBLE_EQ(CFxFloat::RoundByValue(-0.004, ctArithmeticSK, 0.01), -0.01);
  // At two decimals the divisor 0.001 is zero, so the answer is 0 and not 1000.
  EXPECT_EQ(CFxFloat::DivideDef2(1, 0.001), 0);
  EXPECT_EQ(CFxFloat::FloatToStr(0.5, u'.'), u"0.5");
}

// ---------------------------------------------------------------------------
// Lists, tokens and characters

TEST(CoreFuncText, AppendItem) {
  struct Case {
    const char16_t* S;
    const char16_t* Item;
    const char16_t* Separator;
    bool WithSpace;
    const char16_t* Expected;
  };
  // The separator goes only between two non-empty texts, so a list can be built in a loop without
  // a special first step. The flag adds a blank after the separator.
  const Case cases[] = {
      {u"A", u"", u",", true, u"A"},
      {u"", u"B", u",", true, u"B"},
      {u"A", u"B", u",", true, u"A, B"},
      {u"A", u"B", u";", false, u"A;B"},
      {u"", u"", u",", true, u""},
  };
  for (const auto& c : cases) EXPECT_EQ(ZtAppendItem(c.S, c.Item, c.Separator, c.WithSpace), c.Expected);
  EXPECT_EQ(ZtAppendCommaItem(ZtAppendCommaItem(u"A", u"B"), u"C"), u"A, B, C");

  // Append and Prepend change their first argument and also return it, so each check below starts
  // from the text the previous one left.
  String to = u"x";
  EXPECT_EQ(CFxString::Append(to, u"y", u"-"), u"x-y");
  EXPECT_EQ(to, u"x-y");
  EXPECT_EQ(CFxString::Prepend(to, u"w", u"-"), u"w-x-y");
  EXPECT_EQ(CFxString::AppendLines(to, u"z"), u"w-x-y\r\nz");
  String empty;
  EXPECT_EQ(CFxString::PrependLines(empty, u"a"), u"a");
}

TEST(CoreFuncText, ReadNextPart) {
  // Two adjacent separators enclose an empty part, which is returned and not skipped. An empty
  // result therefore does not mark the end; the cursor does.
  const String s = u"a;;b";
  Integer pos = 1;
  EXPECT_EQ(ZtReadNextPart(s, u";", pos), u"a");
  EXPECT_EQ(pos, 3);
  EXPECT_EQ(ZtReadNextPart(s, u";", pos), u"");
  EXPECT_EQ(pos, 4);
  EXPECT_EQ(ZtReadNextPart(s, u";", pos), u"b");
  // The last part leaves the cursor where it would be after one more separator: length 4, plus 1,
  // plus the separator's length 1.
  EXPECT_EQ(pos, 6);
  EXPECT_EQ(ZtReadNextPart(s, u";", pos), u"");  // past the end: nothing, no crash
  EXPECT_EQ(pos, 6);

  pos = 1;
  // Parts come back without their outer blanks, but the cursor counts the raw text: "=>" stands at
  // 6 and 7, so the next part begins at 8.
  EXPECT_EQ(ZtReadNextPart(u" key => value ", u"=>", pos), u"key");
  EXPECT_EQ(pos, 8);
  EXPECT_EQ(ZtReadNextPart(u" key => value ", u"=>", pos), u"value");
  EXPECT_EQ(pos, 14 + 1 + 2);
}

TEST(CoreFuncText, TokensAndCharacters) {
  // Each cut removes the token from s together with its delimiters, so after one cut at either end
  // only "b" is left.
  String s = u" a, b ,c ";
  EXPECT_EQ(ZtCutFirstToken(s, u" ,"), u"a");
  EXPECT_EQ(ZtCutLastToken(s, u" ,"), u"c");
  EXPECT_EQ(s, u"b");

  EXPECT_EQ(ZtTranslateChars(u"abc", u"ab", u"X"), u"Xc");  // b has no partner: dropped
  EXPECT_EQ(ZtTranslateChars(u"abca", u"aa", u"XY"), u"XbcX");  // the first occurrence decides
  EXPECT_EQ(ZtStripChars(u"--a-b--", u"-"), u"a-b");
  EXPECT_EQ(ZtStripCharsLeft(u"--a--", u"-"), u"a--");
  EXPECT_EQ(ZtStripCharsRight(u"--a--", u"-"), u"--a");
  // The result is the earliest position in the text of any listed character: ";" at 3 wins over
  // "," at 5, although "," is listed first.
  EXPECT_EQ(ZtFirstOfChars(u",;", u"ab;c,d"), 3);
  EXPECT_EQ(ZtSubTextPos(u"cd", u"abcd"), 3);
  EXPECT_EQ(ZtCountOfChar(u'a', u"banana"), 3);
  EXPECT_EQ(ZtCharsFrom(u"abcdef", 3), u"cdef");
  EXPECT_EQ(ZtCharsFrom(u"abc", 0), u"abc");
  EXPECT_EQ(ZtCharsFrom(u"abc", 9), u"");
  EXPECT_EQ(ZtFirstChars(u"abc", 2), u"ab");
  EXPECT_EQ(ZtLastChars(u"abc", 2), u"bc");
  EXPECT_EQ(ZtLastChars(u"abc", 9), u"abc");
  EXPECT_EQ(ZtLeftPad(u"7", 3, u'0'), u"007");
  EXPECT_EQ(ZtRightPad(u"7", 3, u'_'), u"7__");
  EXPECT_EQ(ZtLeftPad(u"12345", 3, u'0'), u"123");  // cut to the first characters
  EXPECT_TRUE(ZtTextIsVoid(u""));
  EXPECT_TRUE(ZtTextIsVoid(u" \t "));
  EXPECT_FALSE(ZtTextIsVoid(u" x "));

  rtl::TStringList list;
  ZtSplitIntoList(u"a;;b", u';', &list, false);
  EXPECT_EQ(Items(list), (std::vector<String>{u"a", u"", u"b"}));
  // The split replaces the list's old content, or the three items from above would still be there.
  // The flag leaves out empty items.
  ZtSplitIntoList(u"a;;b", u';', &list, true);
  EXPECT_EQ(Items(list), (std::vector<String>{u"a", u"b"}));
}

TEST(CoreFuncText, Paths) {
  EXPECT_EQ(ZtEnsureBackslash(u"/srv/dir"), u"/srv/dir/");
  EXPECT_EQ(ZtEnsureBackslash(u"/srv/dir/"), u"/srv/dir/");
  EXPECT_EQ(ZtEnsureBackslash(u"C:\\dir\\"), u"C:\\dir\\");  // a host's backslash counts
  EXPECT_EQ(ZtWithBackslash(u""), u"/");
  EXPECT_EQ(ZtDropBackslash(u"/srv/dir/"), u"/srv/dir");
  EXPECT_EQ(ZtDropBackslash(u"C:\\dir\\"), u"C:\\dir");
  EXPECT_EQ(ZtDropBackslash(u"/srv/dir"), u"/srv/dir");
  EXPECT_EQ(ZtTidyDirPath(u"  /srv/dir  "), u"/srv/dir/");
  // Blank input stays empty; adding a separator to it would turn it into the root directory.
  EXPECT_EQ(ZtTidyDirPath(u"   "), u"");
  // Blank parts are skipped, and a part that already ends in a separator gets no second one.
  EXPECT_EQ(ZtJoinPathParts({u"/srv", u" ", u"dir/", u"file"}), u"/srv/dir/file");
  EXPECT_EQ(ZtJoinPathParts({u"in\\", u"file"}), u"in\\file");
  // An empty first part adds no leading separator, so the path stays relative.
  EXPECT_EQ(ZtJoinPathParts(std::vector<String>{u"", u"a", u"b"}), u"a/b");

  String name1, name2;
  // The call creates the file on disk and does not just pick a name, so the test has to delete
  // both files itself.
  ASSERT_TRUE(ZtNewTempFile(name1));
  ASSERT_TRUE(ZtNewTempFile(name2));
  EXPECT_NE(name1, name2);
  const std::string path = StringToUtf8(name1);
  EXPECT_EQ(::access(path.c_str(), F_OK), 0);
  ::unlink(path.c_str());
  ::unlink(StringToUtf8(name2).c_str());
}

TEST(CoreFuncText, BooleansNumbersAndChoices) {
  EXPECT_EQ(ZtBoolToAN(true), u"A");
  EXPECT_EQ(ZtBoolToAN(false), u"N");
  EXPECT_TRUE(ZtANToBool(u"a"));
  EXPECT_FALSE(ZtANToBool(u"N"));
  // Only the single letter counts, in either case; a word that begins with it is false.
  EXPECT_FALSE(ZtANToBool(u"Ano"));
  EXPECT_EQ(ZtBoolToTrueFalse(true), u"True");
  EXPECT_TRUE(ZtTrueFalseToBool(u"true"));
  EXPECT_FALSE(ZtTrueFalseToBool(u"yes"));

  EXPECT_EQ(ZtFloatToDotText(1.5), u"1.5");
  EXPECT_EQ(ZtFloatToDotText(-1234.25), u"-1234.25");
  struct Case {
    const char16_t* Text;
    double Value;
  };
  const Case cases[] = {
      {u"1.5", 1.5}, {u"1,5", 1.5},  // the locale's separator is the fallback
      {u"", 0},      {u"  ", 0},     {u"abc", 0}, {u"1.5.5", 0}, {u"-2.25", -2.25},
      {u"1e3", 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Text));
    // Text that is not a number gives 0 and no exception. The expected values are exact in binary,
    // so no tolerance is needed.
    EXPECT_EQ(ZtDotTextToFloat(c.Text), c.Value);
  }

  EXPECT_EQ(ZtSmallerInt(3, -2), -2);
  EXPECT_EQ(ZtLargerInt(3, -2), 3);
  Integer a = 1, b = 2;
  ZtSwapInt(a, b);
  // One number checks both variables: 21 needs a = 2 and b = 1.
  EXPECT_EQ(a * 10 + b, 21);
  EXPECT_EQ(ZtPickInt(false, 1, 2), 2);
  EXPECT_EQ(ZtPickStr(true, u"x", u"y"), u"x");
  EXPECT_EQ(ZtPickVariant(false, Variant(1), Variant(u"y")).AsString(), u"y");
}

// ---------------------------------------------------------------------------
// CFxString

TEST(CoreFuncCFxString, Pieces) {
  EXPECT_EQ(CFxString::PosRight(u"ab", u"xabyab"), 5);
  EXPECT_EQ(CFxString::PosRight(u"q", u"xab"), 0);
  EXPECT_EQ(CFxString::PosRight(u"", u"xab"), 0);
  // The cut is made at whichever listed character comes first in the text, here "=", although ";"
  // is listed before it. Without any of them the whole text is returned.
  EXPECT_EQ(CFxString::GetBefore(u"key=value;x", u";="), u"key");
  EXPECT_EQ(CFxString::GetBefore(u"plain", u";="), u"plain");
  EXPECT_EQ(CFxString::ExcludeChars(u"a-b_c", u"-_", u""), u"abc");
  EXPECT_EQ(CFxString::ExcludeChars(u"a-b", u"-", u"<->"), u"a<->b");
  EXPECT_TRUE(CFxString::AnsiSame(S("Čaj"), S("čAJ")));
  // The comparison ignores case but not accents, unlike the token search further down.
  EXPECT_FALSE(CFxString::AnsiSame(S("Čaj"), u"caj"));
  EXPECT_EQ(CFxString::Upper(S("žltý kôň")), S("ŽLTÝ KÔŇ"));
  EXPECT_EQ(CFxString::Lower(S("ŽLTÝ")), S("žltý"));
  EXPECT_TRUE(CFxString::IsBlank(u" \r\n"));
}

TEST(CoreFuncCFxString, IndentLines) {
  struct Case {
    const char16_t* What;
    const char16_t* Expected;
  };
  // CR LF, LF and CR each count as one break and come out as CR LF. The last line gets a break
  // even if it had none, and an empty line still gets the prefix.
  const Case cases[] = {
      {u"a\r\nb\nc\rd", u"> a\r\n> b\r\n> c\r\n> d\r\n"},
      {u"a\r\n", u"> a\r\n"},          // a final break starts no new line
      {u"a\n\nb", u"> a\r\n> \r\n> b\r\n"},
      {u"", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.What));
    EXPECT_EQ(CFxString::IndentLines(c.What, u"> "), c.Expected);
  }
}

TEST(CoreFuncCFxString, TokensToList) {
  rtl::TStringList list;
  list.Add(u"old");
  // The last argument decides whether the list is cleared first: "old" survives here and is gone
  // after the next call. Empty tokens between delimiters are not added.
  CFxString::TokensToList(u" a, b,,c ", u" ,", &list, false);
  EXPECT_EQ(Items(list), (std::vector<String>{u"old", u"a", u"b", u"c"}));
  CFxString::TokensToList(u"x", u",", &list, true);
  EXPECT_EQ(Items(list), (std::vector<String>{u"x"}));
  EXPECT_THROW(CFxString::TokensToList(u"x", u",", nullptr, true), EAssertionFailed);
}

TEST(CoreFuncCFxString, SearchTokensInText) {
  struct Case {
    const char* Searching;
    const char* Searched;
    bool Found;
  };
  // Every blank-separated token must occur somewhere in the text, in any order, as part of a word,
  // ignoring case and accents. A search without tokens matches even an empty text.
  const Case cases[] = {
      {"cerv kon", "Červený kôň", true},
      {"  KÔŇ   červ ", "Červený kôň", true},
      {"cerv pes", "Červený kôň", false},
      {"", "anything", true},
      {"   ", "", true},
      {"a", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Searching);
    EXPECT_EQ(CFxString::AnsiSearchTokensInText(S(c.Searching), S(c.Searched)), c.Found);
  }
}

TEST(CoreFuncCFxString, RemoveXmlBannedChars) {
  String in;
  for (Char c = 0; c < 0x100; ++c) in += c;
  // Below 0x20 only LF and CR survive. They stand in ascending order, as in the input, because the
  // whole string is compared.
  String expected = u"\n\r";
  for (Char c = 0x20; c < 0x100; ++c)
    if (c != 0x81 && c != 0x83 && c != 0x88 && c != 0x90 && c != 0x98) expected += c;
  EXPECT_EQ(CFxString::RemoveXmlBannedChars(in), expected);
  // The tab is removed as well, although XML itself allows it.
  EXPECT_EQ(CFxString::RemoveXmlBannedChars(u"a\tb\x0B"), u"ab");
}

}  // namespace
