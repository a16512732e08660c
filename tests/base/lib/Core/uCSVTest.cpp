/*
 * Pins down how CSV text is split, read, edited and written back. The parser and composer deal in
 * values as stored, quotes included; the iterator removes the quotes only when a value is read,
 * and the mutable iterator adds them when one is set. Lines are reached by moves, which parse the
 * line they arrive at and, in the mutable iterator, first commit the edited one. The last part
 * holds a separate text writer to the same output as the mutable iterator.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "base/lib/Core/uCSV.h"
#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlDateTime.h"
#include "platform/rtl/RtlEncoding.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/uError.h"
#include "TestSupport.h"

namespace {

using namespace zt;
using testing::HasSubstr;

// Takes only the first Size() bytes, so spare room at the end of the stream's buffer cannot upset
// a comparison.
TBytes Content(TBytesStream& s) {
  const TBytes& b = s.Bytes();
  return TBytes(b.begin(), b.begin() + std::ptrdiff_t(s.Size()));
}

// Returns the values in their stored form, with quotes still on; ValuesOf below gives them as
// read.
std::vector<String> Tokens(StringView line, Char delimiter = u',') {
  TZtCSVParser parser;
  parser.SetDelimiter(delimiter);
  TStringList list;
  parser.Parse(line, &list);
  return list.ToStringArray();
}

std::vector<String> ValuesOf(TZtCSVIterator& it) {
  std::vector<String> out;
  for (Integer i = 0; i < it.ValueCount(); ++i) out.push_back(it.ValueToString(i));
  return out;
}

// ---------------------------------------------------------------------------
// Parser

TEST(CSVParser, SplitsAtDelimitersOutsideQuotesAndKeepsValuesAsStored) {
  struct Case {
    const char16_t* Line;
    std::vector<String> Tokens;
  };
  // A line with n delimiters outside quotes gives n + 1 values: two in "a,b," make three. The
  // empty line is the exception, with none instead of one.
  const Case cases[] = {
      {u"a,b,", {u"a", u"b", u""}},  // a final delimiter adds an empty value
      {u",", {u"", u""}},
      {u",,", {u"", u"", u""}},
      {u"", {}},  // an empty line has no values at all
      {u"a", {u"a"}},
      {u"\"x,y\",z", {u"\"x,y\"", u"z"}},        // the delimiter belongs to the quoted part
      {u"\"a\"\"b\",c", {u"\"a\"\"b\"", u"c"}},  // a doubled quote stays as it stands in the line
      {u"a\"b,c\",d", {u"a\"b,c\"", u"d"}},      // a quote inside a value opens a quoted part too
      {u"a,\"b", {u"a", u"\"b"}},                // an open quote runs to the end of the line
      {u"\"a,", {u"\"a,"}},                      // ... and a final delimiter inside it adds none
      {u" a , b ", {u" a ", u" b "}},            // blanks belong to the values
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.Line));
    EXPECT_EQ(Tokens(c.Line), c.Tokens);
  }
}

TEST(CSVParser, AddsWithoutClearingAndUsesItsOwnDelimiter) {
  TZtCSVParser parser;
  parser.SetDelimiter(u';');
  TStringList list;
  list.Add(u"old");
  parser.Parse(u"a,b;c", &list);
  EXPECT_EQ(list.ToStringArray(), (std::vector<String>{u"old", u"a,b", u"c"}));
  // The list is a precondition: null is refused by an assertion, even for a line that would parse.
  EXPECT_THROW(parser.Parse(u"a", nullptr), EAssertionFailed);
}

TEST(CSVComposer, JoinsAsTheyAre) {
  TZtCSVComposer composer;
  TStringList list;
  // No values compose to an empty line, the counterpart of an empty line parsing to no values.
  EXPECT_EQ(composer.Compose(&list), u"");
  list.Add(u"\"a b\"");
  list.Add(u"");
  list.Add(u"c");
  // The composer only joins. Quotes must already be in the value, and an empty value shows as two
  // delimiters in a row.
  EXPECT_EQ(composer.Compose(&list), u"\"a b\",,c");
  composer.SetDelimiter(u';');
  EXPECT_EQ(composer.Compose(&list), u"\"a b\";;c");
}

// ---------------------------------------------------------------------------
// Reading values

TEST(CSVIterator, ValuesAreUnquotedWhenRead) {
  struct Case {
    const char16_t* Line;
    std::vector<String> Values;
  };
  // Quotes come off only when the value both starts and ends with one and these are two separate
  // characters; then each doubled quote inside becomes one. For "a""b" the outer pair goes and the
  // inner pair becomes a single quote, giving a"b.
  const Case cases[] = {
      {u"\"x,y\",z", {u"x,y", u"z"}},
      {u"\"a\"\"b\"", {u"a\"b"}},        // a doubled quote inside quotes is one
      {u"\"a\"\"\"\"b\"", {u"a\"\"b"}},  // two written quotes read back as two
      {u"\"\"", {u""}},                  // an empty quoted value
      {u"\"", {u"\""}},                  // a lone quote is no quoted value
      {u"a\"\"b", {u"a\"\"b"}},          // not enclosed: taken as it is
      {u"\"abc", {u"\"abc"}},            // quote at the start only
      {u"abc\"", {u"abc\""}},            // quote at the end only
      {u" \"x\" ", {u" \"x\" "}},        // blanks around quotes: not enclosed
      {u"\"hello world\",1", {u"hello world", u"1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.Line));
    TZtCSVIterator it;
    it.SetText(c.Line);
    ASSERT_TRUE(it.Next());
    EXPECT_EQ(ValuesOf(it), c.Values);
  }
}

TEST(CSVIterator, AMissingValueRaisesError17500NamingItemAndLine) {
  TZtCSVIterator it;
  it.SetText(u"a,b\r\n\r\nc");
  ASSERT_TRUE(it.Next());
  ASSERT_TRUE(it.Next());  // the empty line
  EXPECT_EQ(it.ValueCount(), 0);
  EXPECT_FALSE(it.ExistsValue(0));
  // The empty line has no index 0, so even the smallest index fails like a negative or a too large
  // one.
  for (const Integer index : {0, -1, 5}) {
    SCOPED_TRACE(index);
    try {
      (void)it.ValueToString(index);
      FAIL() << "no error";
    } catch (const ZtError& e) {
      EXPECT_EQ(e.ErrorCode(), 17500);
      EXPECT_EQ(e.Severity(), esFatal);
      // The message takes the index as asked and the line counted from 0: the empty line is the
      // second one, so it is reported as 1.
      EXPECT_EQ(e.Message(), Format(SZtCSVValueAccess, {index, 1}));
    }
  }
  EXPECT_EQ(Format(SZtCSVValueAccess, {0, 1}),
            S("Chyba prístupu k položke. Položka č.0 na riadku 1 neexistuje."));
  // Every typed read checks the index the same way.
  EXPECT_THROW((void)it.ValueToInteger(0), ZtError);
  EXPECT_THROW((void)it.ValueToFloat(0), ZtError);
  EXPECT_THROW((void)it.ValueToDate(0), ZtError);
}

TEST(CSVIterator, NumbersThatDoNotReadGiveOneForIntegersAndZeroForFloats) {
  TZtCSVIterator it;
  it.SetDecimalSeparator(u',');
  // The third value has to be quoted, because the decimal separator is also the delimiter here;
  // bare, 1234,50 would split into two values.
  it.SetText(u"42,abc,\"1234,50\",-125.50,9000000000,\"\",-7");
  ASSERT_TRUE(it.Next());
  EXPECT_EQ(it.ValueToInteger(0), 42);
  EXPECT_EQ(it.ValueToInteger(1), 1);  // not 0
  EXPECT_EQ(it.ValueToInt64(1), 1);
  EXPECT_EQ(it.ValueToInteger(5), 1);  // empty
  EXPECT_EQ(it.ValueToInteger(6), -7);
  // 9000000000 is beyond 32 bits, so it is read through the 64-bit call.
  EXPECT_EQ(it.ValueToInt64(4), 9000000000LL);
  EXPECT_DOUBLE_EQ(it.ValueToFloat(2), 1234.5);
  EXPECT_DOUBLE_EQ(it.ValueToFloat(1), 0);
  EXPECT_DOUBLE_EQ(it.ValueToFloat(3), 0);  // "." is not the separator here
  // The stored text is converted on each read, so a new separator works on the current line
  // without another move.
  it.SetDecimalSeparator(u'.');
  EXPECT_DOUBLE_EQ(it.ValueToFloat(3), -125.5);
}

TEST(CSVIterator, DatesAreReadByTheirFormat) {
  struct Case {
    const char16_t* Format;
    const char16_t* Text;
    Word Year, Month, Day;
  };
  // Parts are found by their place in the format. A text two characters longer than a YY format
  // has a four-digit year: for YYMMDD and 20240301 the year takes places 1 to 4, so the month is
  // read from 5 and 6 instead of 3 and 4.
  const Case cases[] = {
      {u"DD.MM.YY", u"05.03.24", 2024, 3, 5},
      {u"dd.mm.yy", u"05.03.24", 2024, 3, 5},  // the format is upper-cased
      {u"DD.MM.YYYY", u"29.02.2024", 2024, 2, 29},
      {u"YYYYMMDD", u"19991231", 1999, 12, 31},
      {u"MM/DD/YYYY", u"12/01/1850", 1850, 12, 1},
      {u"DD.MM.YY", u"01.03.2024", 2024, 3, 1},  // a four-digit year is that year
      {u"DD.MM.YY", u"01.03.1950", 1950, 3, 1},  // ... whatever the current century
      {u"YYMMDD", u"20240301", 2024, 3, 1},      // the places after it move on by two
      {u"YY-MM-DD", u"1999-12-31", 1999, 12, 31},
      {u"DD.MM.YYYY", u"01.03.0950", 950, 3, 1},  // never shifted to a nearer century
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.Format) + " " + U8(c.Text));
    EXPECT_EQ(TZtCSVIterator::TextToDate(c.Format, c.Text), EncodeDate(c.Year, c.Month, c.Day));
  }
}

TEST(CSVIterator, TwoDigitYearsGoToTheNearestCentury) {
  Word y, m, d;
  DecodeDate(Date(), y, m, d);
  // The year 50 years away is on the edge: a tie goes to the later century.
  for (const Integer offset : {0, 49, 50, -49, -50}) {
    SCOPED_TRACE(offset);
    const Integer full = Integer(y) + offset;
    // In 2024, offset 50 writes 74 and means 2074. Offset -50 is 1974 and also writes 74, with
    // 2074 equally far away, so the later one is expected. Offset -49 gives 75, and 1975 is nearer
    // than 2075.
    const Integer expected = offset == -50 ? full + 100 : full;
    const String text = Format(u"01.01.%.2d", {full % 100});
    EXPECT_EQ(TZtCSVIterator::TextToDate(u"DD.MM.YY", text), EncodeDate(Word(expected), 1, 1));
  }
}

TEST(CSVIterator, UnreadableDatesRaiseTheConversionError) {
  struct Case {
    const char16_t* Format;
    const char16_t* Text;
  };
  // Each part must be plain digits in its full width, so a sign is refused even where an ordinary
  // number conversion would take it. The length must match the format exactly or, for YY, be two
  // longer: 05.03.202 has 9 characters, which is neither 8 nor 10.
  const Case cases[] = {
      {u"DD.MM.YY", u"5.3.24"},    // "5." is no number
      {u"DD.MM.YY", u"31.02.24"},  // no such day
      {u"DD.MM.YY", u"05.13.24"}, {u"DD.MM.YY", u""},
      {u"DD.MM.YY", u"05.03."},  // the year is missing from the text
      {u"DD.MM", u"05.03"},      // the format has no year: not silently some year
      {u"YYYY", u"2024"},        // nor a month and day
      {u"", u"05.03.24"},         {u"DD.MM.YY", u"+5.03.24"},
      {u"DD.MM.YY", u"05.03.24 trailing"},  // more than the format holds
      {u"DD.MM.YY", u"05.03.24 "},
      {u"DD.MM.YY", u"05.03.202"},      // neither two nor four digits of year
      {u"DD.MM.YY", u"05.03.20245"},
      {u"DD.MM.YY", u"05.03.2"},        // a part cut short
      {u"DD.MM.YYYY", u"05.03.24"},
      {u"DD.MM.YY", u"05.03.0000"},     // no year 0
      {u"DD.MM.YY", u"31.02.2024"},
      {u"DD.MM.YYYY", u"05.03.2024x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.Format) + " " + U8(c.Text));
    EXPECT_THROW((void)TZtCSVIterator::TextToDate(c.Format, c.Text), EConvertError);
  }
}

// ---------------------------------------------------------------------------
// Moves

TEST(CSVIterator, MovesStopAtBothEndsAndParseTheLineTheyReach) {
  TZtCSVIterator it;
  EXPECT_FALSE(it.First());
  EXPECT_EQ(it.CurrentLine(), -1);
  EXPECT_FALSE(it.Last());
  EXPECT_FALSE(it.Next());
  // Positions run from -1, before the first line, to the line count, after the last. With no lines
  // these are -1 and 0, and neither is a line.
  EXPECT_EQ(it.CurrentLine(), 0);  // the line count
  EXPECT_FALSE(it.Prev());
  EXPECT_EQ(it.CurrentLine(), -1);

  // CRLF, LF and CR each end a line, and the final CR does not open a fourth, empty one.
  it.SetText(u"a\r\nb,c\nd\r");
  EXPECT_EQ(it.LineCount(), 3);
  ASSERT_TRUE(it.Next());
  EXPECT_EQ(ValuesOf(it), (std::vector<String>{u"a"}));
  ASSERT_TRUE(it.Last());
  EXPECT_EQ(ValuesOf(it), (std::vector<String>{u"d"}));
  EXPECT_FALSE(it.Next());
  EXPECT_FALSE(it.Next());
  // A Next that fails again stays at 3. If the position kept growing, a single Prev would not get
  // back onto the last line.
  EXPECT_EQ(it.CurrentLine(), 3);
  ASSERT_TRUE(it.Prev());  // back onto the last line, parsed again
  EXPECT_EQ(it.CurrentLine(), 2);
  ASSERT_TRUE(it.Prev());
  EXPECT_EQ(ValuesOf(it), (std::vector<String>{u"b", u"c"}));
  ASSERT_TRUE(it.First());
  EXPECT_FALSE(it.Prev());
  EXPECT_FALSE(it.Prev());
  EXPECT_EQ(it.CurrentLine(), -1);
}

TEST(CSVIterator, SettingTextResetsThePositionAndKeepsTheOldValuesUntilAMove) {
  TZtCSVIterator it;
  it.SetText(u"a,b");
  ASSERT_TRUE(it.Next());
  it.SetText(u"x");
  EXPECT_EQ(it.CurrentLine(), -1);
  // Still the two values of "a,b": values change only when a move parses a line, so callers must
  // move after SetText before they read.
  EXPECT_EQ(it.ValueCount(), 2);
  ASSERT_TRUE(it.Next());
  EXPECT_EQ(ValuesOf(it), (std::vector<String>{u"x"}));
}

TEST(CSVIterator, TextEndsEveryLineWithCRLF) {
  TZtCSVIterator it;
  EXPECT_EQ(it.Text(), u"");
  it.SetText(u"a\nb\r\n\r\nc");
  // Any line end is written as CRLF, and the last line gets one even when the source had none.
  // Without lines the text stays empty.
  EXPECT_EQ(it.Text(), u"a\r\nb\r\n\r\nc\r\n");
}

// ---------------------------------------------------------------------------
// Writing values

TEST(CSVWriter, QuotesByTheFixedRules) {
  struct Case {
    const char16_t* Value;
    const char16_t* Stored;
  };
  // A blank, tab, CR, LF, quote or the current delimiter in a value calls for quotes; a semicolon
  // does not while the delimiter is a comma. Quotes inside are doubled before the value is
  // enclosed, so a lone quote becomes four: two for itself and two around it. An empty value stays
  // bare, so a line holding only that is an empty line and parses to no values.
  const Case cases[] = {
      {u"plain", u"plain"},
      {u"", u""},
      {u"hello world", u"\"hello world\""},
      {u"\"hello world\"", u"\"\"\"hello world\"\"\""},  // its quotes are part of the value
      {u"a,b", u"\"a,b\""},
      {u"tab\there", u"\"tab\there\""},
      {u"cr\rlf\n", u"\"cr\rlf\n\""},
      {u"say \"hi\" now", u"\"say \"\"hi\"\" now\""},
      {u"a\"b", u"\"a\"\"b\""},   // a quote is reason enough
      {u"\"", u"\"\"\"\""},
      {u"\"q\"", u"\"\"\"q\"\"\""},
      {u"\" x", u"\"\"\" x\""},  // quote at the start only
      {u"x \"", u"\"x \"\"\""},  // quote at the end only
      {u"a;b", u"a;b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.Value));
    TZtCSVMutableIterator w;
    w.Append();
    w.ValueFromString(0, c.Value);
    EXPECT_EQ(w.Text(), String(c.Stored) + u"\r\n");
  }
}

TEST(CSVWriter, AlwaysQuotingQuotesStringsAndDatesButNotNumbers) {
  TZtCSVMutableIterator w;
  // Applies to strings and dates whatever they hold, so even the empty value gets a pair of
  // quotes.
  w.SetAllwaysQuoteString(true);
  w.SetDateFormat(u"DD.MM.YY");
  w.Append();
  w.ValueFromString(0, u"plain");
  w.ValueFromString(1, u"");
  w.ValueFromString(2, u"\"q\"");  // its quotes are kept
  w.ValueFromDate(3, EncodeDate(2024, 3, 5));
  w.ValueFromInteger(4, 1);
  w.ValueFromFloat(5, 2.5, 2);
  EXPECT_EQ(w.Text(), u"\"plain\",\"\",\"\"\"q\"\"\",\"05.03.24\",1,2.50\r\n");
}

TEST(CSVWriter, NumbersAndDatesAreQuotedOnlyWhenTheyHoldTheDelimiter) {
  TZtCSVMutableIterator w;
  // With a comma as both separator and delimiter, a number with decimals must be quoted to stay
  // one value. 7 with no decimals holds no comma and stays bare.
  w.SetDecimalSeparator(u',');
  w.SetDateFormat(u"DD.MM.YY");
  w.Append();
  w.ValueFromInteger(0, 1);
  w.ValueFromFloat(1, 1234.5, 2);  // 1234,50 holds the delimiter
  // Without a digit count only the needed decimals are written, 1234,5 and not 1234,50.
  w.ValueFromFloat(2, 1234.5);
  w.ValueFromInt64(3, -9000000000LL);
  w.ValueFromDate(4, EncodeDate(2024, 3, 5));
  w.ValueFromFloat(5, 7, 0);
  EXPECT_EQ(w.Text(), u"1,\"1234,50\",\"1234,5\",-9000000000,05.03.24,7\r\n");

  // With the separator left at its default dot, the same number needs no quotes.
  TZtCSVMutableIterator dot;
  dot.Append();
  dot.ValueFromFloat(0, 1234.5, 2);
  dot.ValueFromFloat(1, 0.125, 3);
  EXPECT_EQ(dot.Text(), u"1234.50,0.125\r\n");
}

TEST(CSVWriter, NeverQuotingStoresTextsAsTheyAre) {
  TZtCSVMutableIterator w;
  w.SetNeverQuoteString(true);
  w.Append();
  w.ValueFromString(0, u"hello world");
  w.ValueFromString(1, u"a,b");
  // The delimiter inside the second value goes out bare, so this line would parse as three values.
  // With this setting the caller has to keep delimiters out of the texts.
  EXPECT_EQ(w.Text(), u"hello world,a,b\r\n");
}

TEST(CSVWriter, ContradictoryQuotingIsRefusedAndTheOldSettingStays) {
  TZtCSVMutableIterator w;
  w.SetAllwaysQuoteString(true);
  // Caught by hand because the message is checked too. The setter must refuse before it stores, or
  // both flags would be on afterwards.
  try {
    w.SetNeverQuoteString(true);
    FAIL() << "accepted";
  } catch (const EAssertionFailed& e) {
    EXPECT_THAT(U8(e.Message()), HasSubstr(U8(SZtCSVQuotingConflict)));
  }
  EXPECT_FALSE(w.NeverQuoteString());
  EXPECT_TRUE(w.AllwaysQuoteString());

  // The same conflict the other way round: whichever flag was set first wins.
  TZtCSVMutableIterator v;
  v.SetNeverQuoteString(true);
  EXPECT_THROW(v.SetAllwaysQuoteString(true), EAssertionFailed);
  EXPECT_FALSE(v.AllwaysQuoteString());
}

TEST(CSVWriter, ValuesPadTheLineWithEmptyValues) {
  TZtCSVMutableIterator w;
  w.Append();
  // Setting index 3 on an empty line first fills 0 to 2 with empty values. Setting index 1 then
  // replaces one of these, so the count stays 4.
  w.ValueFromString(3, u"d");
  w.ValueFromString(1, u"b");
  EXPECT_EQ(w.ValueCount(), 4);
  EXPECT_EQ(w.Text(), u",b,,d\r\n");
  EXPECT_THROW(w.ValueFromString(-1, u"x"), EStringListError);
}

TEST(CSVWriter, WhatIsWrittenReadsBackUnchanged) {
  // Quotes at every position, doubled quotes, delimiters, blanks, tabs and accented letters; no
  // value here contains a line end.
  const std::vector<String> values = {
      u"plain",    u"",       u"hello world", u"a,b",         u"say \"hi\" now",
      u"x \"\" y", u"\"\" x", u"x \"\"",      u"tab\tinside", S("Žluťoučký kůň, ľad"),
      u" lead",    u"trail ", u",",           u"\" \"",        u"\"",
      u"\"\"",     u"a\"b",   u"\"enclosed\"", u"\"a,b\"",       u"O'Brien \"Bob\", Jr.",
  };
  TZtCSVMutableIterator w;
  w.Append();
  for (size_t i = 0; i < values.size(); ++i) w.ValueFromString(Integer(i), values[i]);
  w.Append();
  w.ValueFromString(0, u"second");

  TZtCSVIterator r;
  r.SetText(w.Text());
  ASSERT_TRUE(r.Next());
  // Writing doubles and encloses, reading undoes both, so the two sets of rules must change
  // together.
  EXPECT_EQ(ValuesOf(r), values);
  ASSERT_TRUE(r.Next());
  EXPECT_EQ(ValuesOf(r), (std::vector<String>{u"second"}));
  EXPECT_FALSE(r.Next());
}

TEST(CSVWriter, LinesThatAreOnlyVisitedStayCharacterForCharacter) {
  // Forms the writer itself would not produce. Unquoting and quoting again would turn the open
  // quote line into """open,", so a visited line has to be put back from its stored values.
  const String text =
      u"\"a\"\"b\",c\r\n\"x,\"\"y\",z\r\n,\r\n\r\na,b,\r\n\"open,\r\n\"a\"\"\"\"b\"\r\n";
  TZtCSVMutableIterator w;
  w.SetText(text);
  while (w.Next()) {
  }
  EXPECT_EQ(w.Text(), text);
}

TEST(CSVWriter, AppendInsertAndPrependPlaceNewLines) {
  TZtCSVMutableIterator w;
  w.Append();  // a fresh writer starts at line 0
  EXPECT_EQ(w.CurrentLine(), 0);
  w.ValueFromString(0, u"a");
  // Append places the new line at current + 1, Insert at current and Prepend at current - 1, and
  // each makes it the current line.
  w.Append();
  w.ValueFromString(0, u"c");
  w.Insert();  // before "c", which moves down
  EXPECT_EQ(w.CurrentLine(), 1);
  EXPECT_EQ(w.ValueCount(), 0);
  w.ValueFromString(0, u"b");
  EXPECT_EQ(w.Text(), u"a\r\nb\r\nc\r\n");

  ASSERT_TRUE(w.Last());
  w.Prepend();  // at current - 1: before "b"
  EXPECT_EQ(w.CurrentLine(), 1);
  w.ValueFromString(0, u"p");
  EXPECT_EQ(w.Text(), u"a\r\np\r\nb\r\nc\r\n");

  w.Clear();
  EXPECT_EQ(w.LineCount(), 0);
  EXPECT_EQ(w.CurrentLine(), -1);
  EXPECT_EQ(w.Text(), u"");
}

TEST(CSVWriter, LineEditingAtAnImpossiblePlaceFailsAndChangesNothing) {
  TZtCSVMutableIterator w;
  w.SetText(u"a\r\nb");
  while (w.Next()) {
  }
  // The position is 2, after the last line, so the new line would go to 3 while only 0 to 2 are
  // possible.
  EXPECT_THROW(w.Append(), EStringListError);  // past the end
  EXPECT_EQ(w.CurrentLine(), 2);
  EXPECT_EQ(w.LineCount(), 2);

  ASSERT_TRUE(w.First());
  EXPECT_THROW(w.Prepend(), EStringListError);  // before the first line
  // A refused edit must leave the position alone too, or later values would land in another line.
  EXPECT_EQ(w.CurrentLine(), 0);
  EXPECT_EQ(w.Text(), u"a\r\nb\r\n");

  TZtCSVMutableIterator fresh;
  // A fresh writer stands at -1, so Prepend would aim at -2 and Insert at -1; only Append, at 0,
  // can succeed.
  EXPECT_THROW(fresh.Prepend(), EStringListError);
  EXPECT_THROW(fresh.Insert(), EStringListError);
  EXPECT_EQ(fresh.LineCount(), 0);
}

TEST(CSVWriter, AMoveCommitsTheEditedLine) {
  TZtCSVMutableIterator w;
  w.SetText(u"a,b\r\nc");
  ASSERT_TRUE(w.Next());
  w.ValueFromString(1, u"B B");
  ASSERT_TRUE(w.Next());  // commits line 0
  w.ValueFromString(0, u"C");
  EXPECT_EQ(w.Text(), u"a,\"B B\"\r\nC\r\n");  // reading Text commits the current line
}

TEST(CSVWriter, SetLineDataTakesPiecesAsTheyAre) {
  TZtCSVMutableIterator w;
  w.Append();
  // Empty pieces are dropped: of the five delimited places only a and "b c" hold something. The
  // quotes are already in the stored form and are not doubled again.
  w.SetLineData(u",a,,\"b c\",");
  EXPECT_EQ(w.ValueCount(), 2);
  EXPECT_EQ(w.Text(), u"a,\"b c\"\r\n");
}

TEST(CSVWriter, DelimiterReachesParserAndComposer) {
  TZtCSVMutableIterator w;
  w.SetDelimiter(u';');
  w.Append();
  w.ValueFromString(0, u"a,b");
  w.ValueFromString(1, u"c;d");
  // The comma is ordinary text once the delimiter is a semicolon, so only the second value is
  // quoted.
  EXPECT_EQ(w.Text(), u"a,b;\"c;d\"\r\n");
  // First commits the line and parses it again, so the parser must split at the semicolon too.
  ASSERT_TRUE(w.First());
  EXPECT_EQ(ValuesOf(w), (std::vector<String>{u"a,b", u"c;d"}));
}

// ---------------------------------------------------------------------------
// Streams and files

TEST(CSVWriter, StreamsUseTheEncoding) {
  TZtCSVMutableIterator w;
  w.Append();
  w.ValueFromString(0, S("ľad"));
  w.ValueFromString(1, S("Žofia"));
  TBytesStream out;
  w.SaveToStream(&out);  // 1250 has no byte-order mark
  // In code page 1250, the default of both writer and reader, each accented letter is a single
  // byte: 0xBE and 0x8E here.
  const TBytes expected = {0xBE, 'a', 'd', ',', 0x8E, 'o', 'f', 'i', 'a', '\r', '\n'};
  EXPECT_EQ(Content(out), expected);

  // Saving leaves the stream at its end; without going back, the load would find nothing to read.
  out.SetPosition(0);
  TZtCSVIterator r;
  r.LoadFromStream(&out);
  ASSERT_TRUE(r.Next());
  EXPECT_EQ(ValuesOf(r), (std::vector<String>{S("ľad"), S("Žofia")}));

  TZtCSVMutableIterator u8;
  u8.SetEncoding(TEncoding::UTF8());
  u8.Append();
  u8.ValueFromString(0, S("ľ"));
  TBytesStream bom;
  u8.SaveToStream(&bom);
  // UTF-8 output starts with the three-byte mark EF BB BF unless SetWriteBOM(false) is called; the
  // letter itself takes two bytes, C4 BE.
  EXPECT_EQ(Content(bom), (TBytes{0xEF, 0xBB, 0xBF, 0xC4, 0xBE, '\r', '\n'}));
  u8.SetWriteBOM(false);
  TBytesStream plain;
  u8.SaveToStream(&plain);
  EXPECT_EQ(Content(plain), (TBytes{0xC4, 0xBE, '\r', '\n'}));

  EXPECT_THROW(r.LoadFromStream(nullptr), EAssertionFailed);
  EXPECT_THROW(w.SaveToStream(nullptr), EAssertionFailed);
}

TEST(CSVWriter, SavingOverALongerFileEmptiesItFirst) {
  // A writable array, because mkstemp puts the generated name over the X characters.
  char tmpl[] = "/tmp/plavex_csv_XXXXXX";
  const int fd = ::mkstemp(tmpl);
  ASSERT_GE(fd, 0);
  ::close(fd);
  const String name = Utf8ToString(tmpl);
  {
    // The inner scope closes this stream before SaveToFile opens the same name.
    TFileStream f(name, fmCreate);
    const std::string old(100, 'x');
    f.WriteBuffer(old.data(), Integer(old.size()));
  }
  TZtCSVMutableIterator w;
  w.Append();
  w.ValueFromString(0, u"a");
  w.SaveToFile(name);
  TZtCSVIterator r;
  r.LoadFromFile(name);
  // Only 3 bytes are saved over 100; without emptying the file, 97 old characters would follow
  // them.
  EXPECT_EQ(r.Text(), u"a\r\n");
  ::unlink(tmpl);
  w.SaveToFile(name);  // created when missing
  r.LoadFromFile(name);
  EXPECT_EQ(r.LineCount(), 1);
  ::unlink(tmpl);
  // Loading, unlike saving, needs an existing file.
  EXPECT_THROW(r.LoadFromFile(name), EFOpenError);
}

}  // namespace

namespace {

// The same lines through the text writer and through a mutable iterator.
void ExpectWriterMatchesIterator(const std::vector<std::vector<String>>& lines, Char delimiter, Char quote) {
  TZtCSVTextWriter writer(delimiter, quote);
  TZtCSVMutableIterator iterator;
  iterator.SetDelimiter(delimiter);
  iterator.SetQuoteChar(quote);
  for (const auto& values : lines) {
    iterator.Append();
    for (size_t i = 0; i < values.size(); ++i) {
      writer.Value(values[i]);
      iterator.ValueFromString(Integer(i), values[i]);
    }
    writer.EndLine();
  }
  // Text is compared before TakeText, and both must give the complete output.
  EXPECT_EQ(writer.Text(), iterator.Text());
  EXPECT_EQ(writer.TakeText(), iterator.Text());
}

}  // namespace

TEST(CSVTextWriter, WritesWhatTheIteratorComposes) {
  ExpectWriterMatchesIterator({}, u',', u'"');
  // The last two lines, one empty value and no values, both come out as empty lines.
  ExpectWriterMatchesIterator({{u"1", u"a b", u"", u"x,y", u"say \"hi\"", u"\t", u"\r\n", u"plain"}, {u""}, {}},
                              u',', u'"');
  // The roles swap here: semicolon and apostrophe call for quotes, while comma and double quote
  // are ordinary characters.
  ExpectWriterMatchesIterator({{u"a;b", u"a,b", u"it's", u"\"", u"ok"}}, u';', u'\'');
  // Any values of the characters that matter.
  std::mt19937 random(7);
  // Holds both delimiters, both quotes, blanks, line ends and a non-ASCII letter. The array also
  // counts its closing zero, hence the size less one when a character is picked.
  const char16_t alphabet[] = u"ab ,;\"'\t\r\nč";
  std::vector<std::vector<String>> lines(50);
  for (auto& values : lines) {
    // From 0 to 5 values a line, each of 0 to 5 characters, so empty lines and empty values turn
    // up as well.
    values.resize(random() % 6);
    for (String& v : values)
      for (size_t n = random() % 6; n > 0; --n) v += alphabet[random() % (std::size(alphabet) - 1)];
  }
  ExpectWriterMatchesIterator(lines, u',', u'"');
  // The same values again, with other characters now needing quotes.
  ExpectWriterMatchesIterator(lines, u';', u'\'');
}
