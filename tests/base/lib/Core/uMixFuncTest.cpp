/*
 * Checks the helper functions for bank account numbers, bank-file encodings, number formats, text
 * substitution, counted messages and component properties against expected results. Most tests
 * walk a table of rows and hand each input to one helper; the IBAN and account helpers are also
 * run on random text and compared with a second, step-by-step version of the same rule written
 * here. FakeParams stands for a settings list in the encoding and substitution tests, so the
 * template helpers can be run without a real one. The tests share no changing state apart from the
 * property table of TMixLabel, which has to be registered before its properties are looked up by
 * name.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>

#include "base/lib/Core/uMixFunc.h"
#include "platform/classes/ClassesComponent.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlFloat.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iZRLStrings.h"
#include "TestSupport.h"

namespace {

using namespace zt;

// A settings list as the driver's: named members with a text value.
struct FakeMember {
  String FName;
  String FValue;
  const String& Name() const { return FName; }
  String AsString() const { return FValue; }
};

// Offers lookup by name, typed reads with a default, and access by index, which is the shape the
// template helpers are given in these tests. Members keep the order in which a test lists them.
struct FakeParams {
  std::vector<FakeMember> Members;

  // Names are compared without regard to case and the first match wins, so a second member with
  // the same name is out of reach here. The pointer leads into Members and holds until that vector
  // changes.
  const FakeMember* Find(StringView name) const {
    for (const auto& m : Members)
      if (SameText(m.FName, name)) return &m;
    return nullptr;
  }
  bool ParamExist(StringView name) const { return Find(name) != nullptr; }
  // The default serves two cases: a member that is absent, and one whose text is no integer. The
  // empty value of SEPACheckEncoding, for example, would read as def.
  Integer ParamAsInteger(StringView name, Integer def) const {
    const FakeMember* m = Find(name);
    return m ? StrToIntDef(m->FValue, def) : def;
  }
  // A member that is present decides by itself, and the default counts just for an absent one. The
  // comparison is exact, so "True" gives true while "true", "1" and an empty value give false even
  // when def is true.
  bool ParamAsBoolean(StringView name, bool def) const {
    const FakeMember* m = Find(name);
    return m ? m->FValue == u"True" : def;
  }
  Integer Count() const { return Integer(Members.size()); }
  // The index starts at 0 and has to stay below Count(), as nothing is tested here. The pointer
  // belongs to the list.
  const FakeMember* GetParam(Integer i) const { return &Members[size_t(i)]; }
};

// ---------------------------------------------------------------------------
// IBAN check digits

TEST(MixFuncIBAN, CheckPassesForValidIBANsOnly) {
  // Passes is the whole verdict of the check. Which rule refused a text, and at which place, is
  // tested separately through ZtCheckIBAN.
  struct Case {
    const char16_t* Text;
    bool Passes;
  };
  const Case cases[] = {
      {u"SK3112000000198742637541", true},
      {u"SK31 1200 0000 1987 4263 7541", true},  // groups of four
      {u"CZ6508000000192000145399", true},
      {u"DE89370400440532013000", true},
      {u"GB29NWBK60161331926819", true},
      {u"GB29nwbk60161331926819", true},  // letters after the country are upper-cased
      {u"FR1420041010050500013M02606", true},
      {u"CH9300762011623852957", true},
      {u"AT611904300234573201", true},
      {u"MR1300020001010000123456753", true},
      {u"PT50000201231234567890154", true},
      {u"SK3112000000198742637542", false},  // last digit changed
      {u"SK1312000000198742637541", false},  // check digits swapped
      {u"CZ6508000000192000145398", false},
      {u"sk3112000000198742637541", false},               // country code in lower case
      {u"XX3112000000198742637541", false},               // no such country
      {u"SK31", false},                                   // 4 characters
      {u"SK31120000001987426375410000000000000", false},  // 37 characters
      {u"", false},
      // Each country's length and form: a dropped or a doubled digit with
      // check digits made to fit does not pass.
      {u"SK72020000001920001453990", false},  // 25 characters
      {u"SK081100922507000000051", false},    // 23 characters
      {u"GB88WEST1234569876543", false},      // 21 characters
      {u"GB22WEST123456987654322", false},     // 23 characters
      {u"AT6119043.234573201", false},         // a point is no "00"
      {u"AT61-1904-3002-3457-3201", false},    // nor a dash
      {u"DE89\t370400440532013000", false},  // nor a tab
      {u"GB2912NK60161331926819", false},     // digits where the bank's letters go
      {u"AN6100000000000000000", false},      // no country of the registry
      // Countries of the registry.
      {u"AD1200012030200359100100", true},
      {u"VA59001123000012345678", true},
      {u"FO6264600001631634", true},
      {u"GL8964710001000206", true},
      {u"EG380019000500000000263180002", true},
      {u"LY83002048000020100120361", true},
      {u"RU0204452560040702810412345678901", true},
      {u"SD2129010501234001", true},
      {u"BI4210000100010000332045181", true},
      {u"DJ2100010000000154000100186", true},
      {u"SV62CENR00000000000000700025", true},
  };
  for (const auto& c : cases) {
    // The rows share one EXPECT line, so the trace adds the text of the current row to a failure
    // message.
    SCOPED_TRACE(U8(c.Text));
    EXPECT_EQ(ZtIBANCheckPasses(c.Text), c.Passes);
  }
}

// The length of the country comes before the check digits: an IBAN one
// character short or long fails even when its check digits are right.
TEST(MixFuncIBAN, EachCountryHasItsLength) {
  const String valid = u"SK3112000000198742637541";
  // The valid number has 24 characters and is filled up with twelve blanks to 36. It must still
  // pass, which shows that the length is taken after the blanks are dropped.
  String padded = valid;
  while (padded.size() < 36) padded += u' ';
  EXPECT_TRUE(ZtIBANCheckPasses(padded));  // blanks do not count
  // "DE", the right check digits and `digits` ones.
  const auto de = [](size_t digits) {
    // An account part made of ones is enough, because the check digits are worked out from it
    // afterwards. That leaves the length as the one thing that can be wrong.
    const String bban(digits, u'1');
    String moved = bban;
    // Check digits are computed over the account part followed by the country and "00" in place of
    // the digits still to be found. The result then goes between the country and the account part.
    moved.append(u"DE00");
    String iban(u"DE");
    iban.append(ZtIBANCheckDigits(moved));
    iban.append(bban);
    return iban;
  };
  // Eighteen digits and the four characters before them make 22, the length for this country. This
  // row proves that the lambda builds numbers that pass, so the failures below come from the
  // length.
  EXPECT_TRUE(ZtIBANCheckPasses(de(18)));
  // These give totals of 21, 23 and 35 characters: one short, one long, and far too long.
  for (const size_t digits : {size_t(17), size_t(19), size_t(31)}) {
    SCOPED_TRACE(digits);
    const TZtIBANCheck check = ZtCheckIBAN(de(digits));
    EXPECT_EQ(check.Fault, afIBANLength);
    EXPECT_EQ(check.Length, Integer(digits + 4));
    // The country found is reported even though the check failed on the length, so a caller can
    // still name the country in a message.
    EXPECT_EQ(ZtIBANCountries[check.Country].Code, StringView(u"DE"));
  }
}

// What ZtCheckIBAN finds, in its order, and where.
TEST(MixFuncIBAN, CheckNamesTheFaultAndItsPlace) {
  // Position counts from 1 in the text without blanks, and 0 means the fault has no single place.
  // In "AT61 1904 3002 3457 320á" the last letter is at 20, although it is the 24th character as
  // typed. Expected holds the form's letter for that place, 'n' for a digit or 'a' for a capital,
  // and is set for form faults alone.
  struct Case {
    const char16_t* Text;
    TZtAccountFault Fault;
    Integer Position;
    Char Character, Expected;
  } cases[] = {
      {u"SK31 1200 0000 1987 4263 7541", afNone, 0, 0, 0},
      {u"AT6119043.234573201", afIBANCharacter, 10, u'.', 0},  // before the length
      {u"AT61 1904 3002 3457 320\u00E1", afIBANCharacter, 20, u'\u00E1', 0},
      {u"sk3112000000198742637541", afIBANCountry, 0, 0, 0},
      {u"XK", afIBANLength, 0, 0, 0},
      {u"SK3A12000000198742637541", afIBANForm, 4, u'A', u'n'},
      {u"SK31120000001987426375X1", afIBANForm, 23, u'X', u'n'},
      {u"GB29NW1K60161331926819", afIBANForm, 7, u'1', u'a'},
      {u"GB29nwbk60161331926819", afNone, 0, 0, 0},  // letters are read as capitals
      {u"SK3212000000198742637541", afIBANCheckDigits, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.Text));
    const TZtIBANCheck check = ZtCheckIBAN(c.Text);
    EXPECT_EQ(check.Fault, c.Fault);
    EXPECT_EQ(check.Position, c.Position);
    EXPECT_EQ(check.Character, c.Character);
    EXPECT_EQ(check.Expected, c.Expected);
  }
  // The compact form loses its blanks and gains capitals, including in the country code.
  // ZtCheckIBAN still refuses a country typed in lower case, so the two must not be taken as one
  // step.
  EXPECT_EQ(ZtIBANCompact(u"gb29 nwbk 6016 1331 9268 19"), u"GB29NWBK60161331926819");
}

// A payee's IBAN is checked as ZtCheckIBAN does, then with the national
// check of the account inside where its country has one.
TEST(MixFuncIBAN, AccountCheckAddsTheNationalCheck) {
  // Failing rows carry ISO check digits that fit, except the first, so the national check is what
  // refuses them. For the Norwegian row with bank "0000", Luhn's sum over 1234566 is 6+3+5+8+3+4+1
  // = 30, which divides by 10; over 1234567 it is 31 and fails. For the Belgian rows, 5335000000
  // is 97 times 55000000, so the remainder is 0.
  struct Case {
    const char16_t* Text;
    TZtAccountFault Fault;
  } cases[] = {
      {u"SK3212000000198742637541", afIBANCheckDigits},  // the ISO check comes first
      {u"AT611904300234573201", afNone},                 // no national check known
      {u"SK2802000000192000145399", afNone},
      {u"CZ3808000000212000145399", afPrefixCheck},
      {u"CZ9208000000192000145398", afNumberCheck},
      {u"BE68539007547034", afNone},
      {u"BE54533500000097", afNone},  // a remainder of 0 is written 97
      {u"BE54533500000000", afIBANNationalCheck},
      {u"BE60510007547000", afIBANNationalCheck},
      {u"ES9121000418450200051332", afNone},
      {u"ES2921000418460200051332", afIBANNationalCheck},  // the branch's digit
      {u"ES6421000418450200051333", afIBANNationalCheck},  // the number's digit
      {u"ME25505000012345678951", afNone},
      {u"ME52505000012345678950", afIBANNationalCheck},
      {u"NO9386011117947", afNone},
      {u"NO6686011117948", afIBANNationalCheck},
      {u"NO0500001234566", afNone},  // the bank "0000": seven digits, Luhn's check
      {u"NO7500001234567", afIBANNationalCheck},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.Text));
    EXPECT_EQ(ZtCheckIBANAccount(c.Text), c.Fault);
  }
  // A country in lower case ends the check before the national part is reached. The two lines
  // after it show that blanks between the groups do not shift the places the national check reads.
  EXPECT_EQ(ZtCheckIBANAccount(u"es91 2100 0418 4502 0005 1332"), afIBANCountry);
  EXPECT_EQ(ZtCheckIBANAccount(u"ES91 2100 0418 4502 0005 1332"), afNone);
  EXPECT_EQ(ZtCheckIBANAccount(u"ES64 2100 0418 4502 0005 1333"), afIBANNationalCheck);
}

TEST(MixFuncIBAN, CheckDigitParts) {
  // A becomes 10, Z becomes 35, and digits stay as they are. The dash and the small a together
  // give "0000", so letters must be made capitals before this step if they are to count with their
  // own value.
  EXPECT_EQ(ZtIBANLettersToDigits(u"AZ09-a"), u"1035090000");
  struct Case {
    const char16_t* Digits;
    Integer Mod;
  };
  // The numbers are far longer than an integer can hold, so the remainder has to be carried along
  // piece by piece. As 100 leaves 3 on division by 97, 1000000 leaves 3*3*3 = 27.
  const Case cases[] = {
      {u"", 0},
      {u"97", 0},
      {u"98", 1},
      {u"0000001", 1},
      {u"1000000", 27},  // a carried single digit is written with two digits
      {u"123456789012345678901234567890", 52},
      {u"99999999999999", 52},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.Digits));
    EXPECT_EQ(ZtMod97OfDigits(c.Digits), c.Mod);
  }
  // Anything but digits is refused with an exception, a minus sign included. An empty text is no
  // error and counts as 0.
  EXPECT_THROW((void)ZtMod97OfDigits(u"12a"), EConvertError);
  EXPECT_THROW((void)ZtMod97OfDigits(u"-1"), EConvertError);
  EXPECT_EQ(ZtIBANCheckDigits(u"12000000198742637541SK00"), u"31");
  // The digits are 98 minus the remainder, written with two places. An empty text has remainder 0
  // and gives 98; "96" gives 98 - 96 = 2, written "02".
  EXPECT_EQ(ZtIBANCheckDigits(u""), u"98");
  EXPECT_EQ(ZtIBANCheckDigits(u"96"), u"02");
}

// The check reads as its rule says, for any text: blanks dropped, letters
// and digits only, a known country, its length, two digits and the
// country's form behind them (letters as capitals), and check digits equal
// to those of the rest (upper-cased) moved before the country and "00".
TEST(MixFuncIBAN, CheckFollowsItsRuleForAnyText) {
  // Written for clarity, not speed, and used as the yardstick for ZtIBANCheckPasses. The tests run
  // in an order that protects the later steps: once the length matches the country's, the substr
  // calls and the lookups in form stay inside the text.
  const auto byRule = [](StringView text) {
    String compact;
    for (const Char c : text)
      if (c != u' ') compact += c;
    for (const Char c : compact)
      if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))) return false;
    // Index 0 stands for "no such country". The length of Pattern is the full length of an IBAN of
    // that country, with the country code and check digits counted in.
    const Integer country = ZtIBANCountryIndex(compact);
    if (country == 0 || compact.size() != StringView(ZtIBANCountries[country].Pattern).size()) return false;
    // The form spelt out one character a place: "2!n3!a" is "nnaaa".
    String form = u"nn";
    const String format = ZtIBANCountries[country].Format;
    // For "2!n3!a" the first round finds the mark at 1 and appends two 'n'; the next starts at 3,
    // finds the mark at 4 and appends three 'a'.
    for (size_t f = 0; f < format.size(); f += 2) {
      const size_t bang = format.find(u'!', f);
      form.append(size_t(StrToInt(format.substr(f, bang - f))), format[bang + 1]);
      // Together with the loop's own step of 2 this moves past the mark and the letter behind it,
      // to the next number.
      f = bang;
    }
    const String upper = UpperCase(compact);
    // The form begins with the two check digits, which stand behind the country code, hence the
    // shift by 2. A place marked 'c' is tested by neither line and takes a digit or a letter.
    for (size_t i = 2; i < upper.size(); ++i) {
      const Char c = upper[i];
      if (form[i - 2] == u'n' && !(c >= u'0' && c <= u'9')) return false;
      if (form[i - 2] == u'a' && !(c >= u'A' && c <= u'Z')) return false;
    }
    const String moved =
        UpperCase(StringView(compact).substr(4)) + UpperCase(StringView(compact).substr(0, 2)) + u"00";
    // For the valid Slovak number the remainder of the moved text is 67, and 98 - 67 gives its
    // check digits 31. Comparing as two-place text keeps a leading zero significant.
    const Integer check = 98 - ZtMod97OfDigits(ZtIBANLettersToDigits(moved));
    return UpperCase(StringView(compact).substr(2, 2)) == Format(u"%.2d", {check});
  };
  // The fixed seed gives the same texts in each run, so a failure can be repeated.
  std::mt19937 random(38);
  // Besides digits and letters there are a blank, a tab, a dash, a letter outside ASCII and a
  // control character, to reach the places where a character is dropped or refused. The array's
  // closing zero is left out below by taking one less than its size.
  const Char alphabet[] = u"0123456789ABCZabz \t-\x17e\x01";
  for (int i = 0; i < 20000; ++i) {
    // Valid IBANs with changes, and texts from a small alphabet.
    String text = i % 2 ? String(u"SK3112000000198742637541") : String(u"GB29NWBK60161331926819");
    // Between none and three changes are made. About a quarter of the texts stay valid, so the
    // accepting path is compared as well as the refusing ones.
    const int edits = int(random() % 4);
    for (int e = 0; e < edits; ++e) {
      // The position may equal the length. In that case there is no character to replace, and the
      // new one is inserted at the end.
      const size_t at = random() % (text.size() + 1);
      const Char c = alphabet[random() % (std::size(alphabet) - 1)];
      if (random() % 2 && at < text.size())
        text[at] = c;
      else
        text.insert(at, 1, c);
    }
    ASSERT_EQ(ZtIBANCheckPasses(text), byRule(text)) << U8(text);
    // The digits are worked out from the text as it stands, without dropping blanks or making
    // capitals. Preparing the text is left to the caller.
    ASSERT_EQ(ZtIBANCheckDigits(text), Format(u"%.2d", {98 - ZtMod97OfDigits(ZtIBANLettersToDigits(text))}))
        << U8(text);
  }
}

// Only the first two characters are looked at, so "SK31" finds the same entry as "SK" would. The
// fixed numbers tie the test to the order of the table, and an entry put in between moves those
// after it.
TEST(MixFuncIBAN, CountryIndexComparesExactly) {
  EXPECT_EQ(ZtIBANCountryIndex(u"AL"), 1);
  EXPECT_EQ(ZtIBANCountryIndex(u"SK31"), 59);
  EXPECT_EQ(ZtIBANCountryIndex(u"TL"), 72);
  EXPECT_EQ(ZtIBANCountryIndex(u"VA"), 82);
  EXPECT_EQ(ZtIBANCountryIndex(u"sk"), 0);
  EXPECT_EQ(ZtIBANCountryIndex(u"S"), 0);
  EXPECT_EQ(ZtIBANCountryIndex(u"--"), 0);
  EXPECT_EQ(ZtIBANCountryIndex(u"AN"), 0);  // never in the registry
  // The count starts at 1 because 0 is the answer for an unknown country. If a code stood twice,
  // the search would give the first entry's index for the second and this line would fail.
  for (Integer i = 1; i < ZtIBANCountryCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ZtIBANCountryIndex(ZtIBANCountries[i].Code), i);  // no code twice
    const StringView pattern = ZtIBANCountries[i].Pattern;
    EXPECT_EQ(pattern.substr(0, 2), u"LL");
    // The layout is as long as the check digits and the form.
    Integer length = 4;
    const String format = ZtIBANCountries[i].Format;
    for (size_t f = 0; f < format.size();) {
      const size_t bang = format.find(u'!', f);
      // This has to stop the test at once, since bang is used as a position on the next lines. The
      // same holds for the letter behind the mark.
      ASSERT_NE(bang, String::npos);
      length += StrToInt(format.substr(f, bang - f));
      ASSERT_TRUE(bang + 1 < format.size() && StringView(u"nac").find(format[bang + 1]) != StringView::npos);
      f = bang + 2;
    }
    // The layout and the form describe the same country in two ways. If they differed in length, a
    // number could have the right length and still run past the end of its form.
    EXPECT_EQ(Integer(pattern.size()), length) << U8(ZtIBANCountries[i].Code);
  }
}

// ---------------------------------------------------------------------------
// Pieces

TEST(MixFuncIBAN, PiecesFromTheLayout) {
  // A piece is made of the characters whose places carry its letter in the country's layout. For
  // the French number that is 20041 for the bank, 01005 for the branch, 0500013M026 for the
  // account and 06 for the national check. A kind without a place in the layout, an unknown kind
  // and an unknown country give an empty text.
  struct Case {
    const char16_t* IBAN;
    Integer Kind;
    const char16_t* Piece;
  };
  const Case cases[] = {
      {u"SK3112000000198742637541", ibpPrefix, u"000019"},
      {u"SK3112000000198742637541", ibpNumber, u"8742637541"},
      {u"SK3112000000198742637541", ibpBankCode, u"1200"},
      {u"SK3112000000198742637541", ibpAccount, u""},  // never a piece of the layout
      {u"SK3112000000198742637541", ibpCountry, u"SK"},
      {u"SK3112000000198742637541", ibpCheckDigits, u"31"},
      {u"SK3112000000198742637541", ibpBranch, u""},  // the layout has no E
      {u"SK3112000000198742637541", ibpFixedDigits, u""},
      {u"SK311200000019874263754199", ibpFixedDigits, u"99"},  // past the layout's end
      {u"SK3112000000198742637541", 13, u""},
      {u"SK3112000000198742637541", -1, u""},
      {u"FR1420041010050500013M02606", ibpBankCode, u"20041"},
      {u"FR1420041010050500013M02606", ibpBranch, u"01005"},
      {u"FR1420041010050500013M02606", ibpNumber, u"0500013M026"},
      {u"FR1420041010050500013M02606", ibpNationalCheck, u"06"},
      {u"MR1300020001010000123456753", ibpFixedDigits, u"13"},
      {u"MR1300020001010000123456753", ibpCheckDigits, u""},  // fixed digits, no X
      {u"PT50000201231234567890154", ibpFixedDigits, u"50"},
      {u"XX3112000000198742637541", ibpNumber, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.IBAN) + " kind " + std::to_string(c.Kind));
    // The layout is applied without checking the number first: the row with two digits too many
    // still gets an answer, with "99" counted as fixed digits.
    EXPECT_EQ(ZtIBANPieceFromLayout(c.IBAN, c.Kind), c.Piece);
  }
}

TEST(MixFuncAccount, DomesticPieces) {
  // Account3 is the piece of kind ibpAccount, which keeps the account as written without blanks
  // and bank code. The other three are padded with zeros to 6, 10 and 4 places, or cut to that
  // length from the left end.
  struct Case {
    const char16_t* Account;
    const char16_t* Prefix;
    const char16_t* Number;
    const char16_t* BankCode;
    const char16_t* Account3;
  };
  // Without a dash the last ten digits are the number and what stands before them is the prefix,
  // so 192000145399 splits into 19 and 2000145399. A lone "/" is an account with empty parts and
  // gives zeros, whereas a blank text is no account and gives empty pieces.
  const Case cases[] = {
      {u"19-2000145399/0800", u"000019", u"2000145399", u"0800", u"19-2000145399"},
      {u" 19 - 2000145399 / 0800 ", u"000019", u"2000145399", u"0800", u"19-2000145399"},
      // the dash four places before the slash joins the number
      {u"123-456/0200", u"000000", u"0000123456", u"0200", u"123456"},
      {u"1234567890", u"000000", u"1234567890", u"0000", u"1234567890"},
      {u"1234567890123", u"000123", u"4567890123", u"0000", u"1234567890123"},
      {u"000019-8742637541/1200", u"000019", u"8742637541", u"1200", u"000019-8742637541"},
      {u"2000145399/0800", u"000000", u"2000145399", u"0800", u"2000145399"},
      {u"192000145399/0800", u"000019", u"2000145399", u"0800", u"192000145399"},
      {u"1234567-12345678901/0200", u"123456", u"1234567890", u"0200", u"1234567-12345678901"},
      {u"/", u"000000", u"0000000000", u"0000", u""},
      {u"", u"", u"", u"", u""},
      {u"   ", u"", u"", u"", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.Account));
    EXPECT_EQ(ZtAccountNumberPiece(c.Account, ibpPrefix), c.Prefix);
    EXPECT_EQ(ZtAccountNumberPiece(c.Account, ibpNumber), c.Number);
    EXPECT_EQ(ZtAccountNumberPiece(c.Account, ibpBankCode), c.BankCode);
    EXPECT_EQ(ZtAccountNumberPiece(c.Account, ibpAccount), c.Account3);
    // These kinds belong to an IBAN or do not exist, so a domestic account answers them with an
    // empty text, not with zeros.
    for (const Integer other : {4, 5, 6, 7, 8, 9, 12, 13, -1})
      EXPECT_EQ(ZtAccountNumberPiece(c.Account, other), u"") << other;
  }
}

TEST(MixFuncAccount, IBANPiecesAreThoseOfTheCompactForm) {
  const String grouped = u"SK31 1200 0000 1987 4263 7541";
  const String compact = u"SK3112000000198742637541";
  // The range runs one past the known kinds at the lower end as well, so unknown kinds are
  // compared too.
  for (Integer kind = -1; kind <= 13; ++kind) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(ZtAccountNumberPiece(grouped, kind), ZtAccountNumberPiece(compact, kind));
  }
  EXPECT_EQ(ZtAccountNumberPiece(compact, ibpPrefix), u"000019");
  EXPECT_EQ(ZtAccountNumberPiece(compact, ibpCountry), u"SK");
  // Kind 3 of an IBAN: prefix and number, the prefix only when not all zeros.
  EXPECT_EQ(ZtAccountNumberPiece(compact, ibpAccount), u"0000198742637541");
  // The prefix is 000000 here and is left out, which gives the ten-digit number alone. With the
  // prefix 000019 above, its leading zeros stay.
  EXPECT_EQ(ZtAccountNumberPiece(u"SK4512000000008742637541", ibpAccount), u"8742637541");
  EXPECT_EQ(ZtAccountNumberPiece(u"DE89370400440532013000", ibpAccount), u"0532013000");
}

// An account is rebuilt as country, check digits, bank code, prefix of six and number of ten. So
// 19-2000145399/0800 becomes 0800, 000019 and 2000145399 behind "CZ65".
TEST(MixFuncAccount, AccountToIBAN) {
  struct Case {
    const char16_t* Account;
    const char16_t* Country;
    const char16_t* IBAN;
  };
  const Case cases[] = {
      {u"19-2000145399/0800", u"CZ", u"CZ6508000000192000145399"},
      {u"000019-8742637541/1200", u"SK", u"SK3112000000198742637541"},
      {u"8742637541/1200", u"SK", u"SK4512000000008742637541"},
      // the prefix and number padded to 16 digits, as banks write them
      {u"0000198742637541/1200", u"SK", u"SK3112000000198742637541"},
      {u"0000192000145399/0800", u"CZ", u"CZ6508000000192000145399"},
      // an IBAN comes back as it was given, blanks and all
      {u"SK31 1200 0000 1987 4263 7541", u"CZ", u"SK31 1200 0000 1987 4263 7541"},
      {u"DE89370400440532013000", u"SK", u"DE89370400440532013000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.Account));
    const String iban = ZtAccountToIBAN(c.Account, c.Country);
    EXPECT_EQ(iban, c.IBAN);
    EXPECT_TRUE(ZtIBANCheckPasses(iban));
    // Feeding the result back in must change nothing, so a caller may convert a field twice
    // without harm.
    EXPECT_EQ(ZtAccountToIBAN(iban, c.Country), iban);
  }
  // No IBAN is guessed: the account is left as it is (an empty IBAN).
  const Case none[] = {
      {u"", u"SK", u""},
      {u"  ", u"SK", u""},
      {u"123456789", u"US", u""},            // a country without a table entry
      {u"123456789/0800", u"DE", u"" },      // a country whose IBAN is no domestic account
      {u"19-2000145399/0800", u"cz", u""},   // country codes are upper case
      {u"19-2000145399/0800", u"CZE", u""},
      {u"123456789", u"SK", u""},            // no bank code: no made-up "0000"
      {u"19-2000145399/08", u"SK", u""},      // a short bank code
      {u"1234567-2000145399/0800", u"SK", u""},  // a prefix longer than 6 digits
      {u"12345678901/0800", u"SK", u""},     // a number longer than 10 digits
      {u"000000012345678901/0800", u"SK", u""},  // 18 digits: longer than prefix and number padded
      {u"19-20001A5399/0800", u"SK", u""},   // a letter inside
      {u"19-2000-145399/0800", u"SK", u""},  // two dashes
  };
  // An empty result is the one sign that no IBAN could be made. A caller has to test for it and
  // keep the account as typed.
  for (const auto& c : none) {
    SCOPED_TRACE(U8(c.Account) + " " + U8(c.Country));
    EXPECT_EQ(ZtAccountToIBAN(c.Account, c.Country), u"");
  }
  // Blanks inside a domestic account are ignored.
  EXPECT_EQ(ZtAccountToIBAN(u"19 - 2000145399 / 0800", u"CZ"), u"CZ6508000000192000145399");
}

// The pieces of a domestic account worked out the plain way, step by step
// on copies: what the account functions must give for any text.
String ReferencePiece(StringView account, Integer part) {
  String compact;
  for (const Char c : account)
    if (c != u' ') compact += c;
  // A valid IBAN is handed back to the function under test, so for these texts the comparison
  // shows just that blanks make no difference. The pieces themselves are tested with fixed values
  // above.
  if (ZtIBANCheckPasses(compact)) return ZtAccountNumberPiece(compact, part);  // the table's pieces
  if (part < 0 || part > 3 || ZRLString::IsBlank(compact)) return String();
  // Positions count from 1 and 0 means "not found", and the arithmetic below relies on both. The
  // search gives the first slash and the first dash.
  const auto pos = [&](Char c) { const size_t p = compact.find(c); return p == String::npos ? 0 : Integer(p + 1); };
  Integer slash = pos(u'/'), dash = pos(u'-');
  // In "123-456/0200" the slash is at 8 and the dash at 4, exactly four places before it. The dash
  // is taken out, the slash moves to 7, and "123456" becomes the number with no prefix.
  if (slash >= 5 && compact[size_t(slash - 5)] == u'-') {
    compact.erase(size_t(slash - 5), 1);
    // The dash is forgotten only if the one removed was the first; an earlier dash still divides
    // prefix and number. This must come before the slash is moved, because the test uses its old
    // position.
    if (dash == slash - 4) dash = 0;
    --slash;
  }
  // Start and count may fall outside the text. A start below 1 is raised to 1, and a count below 1
  // or a start past the end gives an empty text, so substr is not asked for a position beyond the
  // end.
  const auto copy = [&](Integer from, Integer count) {
    from = std::max(from, 1);
    return count < 1 || size_t(from) > compact.size() ? String() : compact.substr(size_t(from - 1), size_t(count));
  };
  // Short text gets zeros in front, while long text loses its right end: the prefix "1234567"
  // becomes "123456".
  const auto pad = [](const String& s, size_t n) { return s.size() >= n ? s.substr(0, n) : String(n - s.size(), u'0') + s; };
  const Integer length = Integer(compact.size());
  switch (part) {
    case ibpPrefix:
      // A dash marks the prefix directly. Without one it is whatever stands before the last ten
      // characters of the account, which needs a slash at 12 or later, or more than ten characters
      // when there is no slash. For 192000145399/0800 the slash is at 13 and two characters, "19",
      // are taken.
      return pad(dash > 0 ? copy(1, dash - 1) : slash >= 12 ? copy(1, slash - 11)
                 : slash == 0 && length > 10 ? copy(1, length - 10) : String(), 6);
    // With a dash the number runs from there to the slash, or to the end if there is none. A dash
    // behind the slash gives a negative count, hence an empty text and ten zeros. Without a dash
    // the last ten characters before the slash are taken, or fewer if there are fewer.
    case ibpNumber:
      return pad(dash > 0 ? (slash > 0 ? copy(dash + 1, slash - dash - 1) : copy(dash + 1, length))
                 : slash > 0 ? copy(std::max(1, slash - 10), slash - std::max(1, slash - 10))
                 : compact.substr(compact.size() > 10 ? compact.size() - 10 : 0), 10);
    // At most four characters behind the slash count. Without a slash the result is "0000", which
    // ZtAccountToIBAN must not take for a real bank code.
    case ibpBankCode: return pad(slash > 0 ? copy(slash + 1, 4) : String(), 4);
    default: return slash > 0 ? copy(1, slash - 1) : compact;
  }
}

TEST(MixFuncAccount, PiecesAndIBANsOfAnyTextFollowTheSteps) {
  std::mt19937 random(38);
  // The digits are repeated so that most characters drawn are digits; dashes, slashes, blanks and
  // four letters come up more rarely.
  const char16_t alphabet[] = u"0123456789012345678901234567890123456789--//  SKCZ";
  String out;
  int made = 0;
  for (int round = 0; round < 6000; ++round) {
    String account;
    const size_t n = random() % 60;  // longer ones too
    for (size_t i = 0; i < n; ++i) account += alphabet[random() % (std::size(alphabet) - 1)];
    if (round % 2 == 1) {
      // Mostly the domestic form "[prefix-]number/bank code", of any lengths.
      const auto digits = [&](size_t most) {
        String d(random() % (most + 1), u'0');
        for (Char& c : d) c = Char(u'0' + random() % 10);
        return d;
      };
      account = (random() % 3 ? digits(7) + u"-" : String()) + digits(11) + (random() % 4 ? u"/" + digits(5) : String());
      if (random() % 5 == 0) account.insert(random() % (account.size() + 1), 1, u' ');
    }
    // Random text would hardly ever be a valid IBAN, so one is put in every seventh round to
    // exercise that branch.
    if (round % 7 == 0) account = u"SK31 1200 0000 1987 4263 7541";
    SCOPED_TRACE(U8(account));
    for (Integer part = -1; part <= 13; ++part) {
      const String expected = ReferencePiece(account, part);
      ASSERT_EQ(ZtAccountNumberPiece(account, part), expected) << part;
      // The text is filled beforehand to show that the function adds to what is there and does not
      // clear it.
      out = u"kept:";
      ZtAppendAccountNumberPiece(account, part, out);
      ASSERT_EQ(out, u"kept:" + expected) << part;
    }
    // An IBAN made from a domestic account is its pieces behind the
    // country and check digits that pass.
    for (const char16_t* country : {u"SK", u"CZ"}) {
      const String iban = ZtAccountToIBAN(account, country);
      // For a valid IBAN the country argument has no effect, and the text comes back as typed,
      // blanks included.
      if (ZtIBANCheckPasses(account)) {
        ASSERT_EQ(iban, account);
      } else if (!iban.empty()) {
        ++made;
        const String bban = ReferencePiece(account, ibpBankCode) + ReferencePiece(account, ibpPrefix) +
                            ReferencePiece(account, ibpNumber);
        // The check digits are computed over bank code, prefix and number followed by the country
        // and "00", and then placed in front. The bank code comes first, although it is written
        // last in the domestic form.
        ASSERT_EQ(iban, country + ZtIBANCheckDigits(bban + country + u"00") + bban);
        ASSERT_TRUE(ZtIBANCheckPasses(iban));
      }
    }
  }
  // An empty result skips the comparison above. This lower bound makes sure that enough accounts
  // were converted for the test to mean something.
  EXPECT_GT(made, 300);
}

// ---------------------------------------------------------------------------
// Bank-file encodings

// Country codes are those of ISO 3166-1 (the list of the system's
// iso-codes where it is installed) and XK; every country of the IBAN
// registry is one. Codes as hosts hand them over become the code; any
// other text stays as written, for the check to refuse it.
TEST(MixFuncCountry, CodesOfISO3166) {
  for (const char16_t* code : {u"SK", u"CZ", u"AT", u"DE", u"US", u"XK", u"ZW", u"AD"})
    EXPECT_TRUE(ZtIsISOCountryCode(code)) << U8(code);
  // The comparison is exact: lower case, a trailing blank and a three-letter code are refused.
  // "UK" is refused as well, since the ISO code of that country is GB.
  for (const char16_t* code : {u"", u"S", u"XX", u"QQ", u"AN", u"UK", u"sk", u"SK ", u"SVK", u"S1", u"ZZ", u"AA"})
    EXPECT_FALSE(ZtIsISOCountryCode(code)) << U8(code);
  for (Integer c = 1; c < ZtIBANCountryCount; ++c)
    EXPECT_TRUE(ZtIsISOCountryCode(ZtIBANCountries[c].Code)) << U8(ZtIBANCountries[c].Code);
  // Where the list is not installed this part is passed over without a failure, and the fixed
  // codes above are all that is checked.
  if (std::FILE* f = std::fopen("/usr/share/iso-codes/json/iso_3166-1.json", "rb")) {
    std::string json;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) json.append(buffer, n);
    std::fclose(f);
    int listed = 0;
    // The text searched for has 12 characters, so the code starts 12 places after the match and
    // the search goes on from there.
    for (size_t at = 0; (at = json.find("\"alpha_2\": \"", at)) != std::string::npos; at += 12) {
      const std::string code = json.substr(at + 12, 2);
      EXPECT_TRUE(ZtIsISOCountryCode(rtl::Utf8ToString(code))) << code;
      ++listed;
    }
    // Guards against a change in the list's layout: if the search text were not found, the loop
    // would check nothing and still pass.
    EXPECT_GE(listed, 249);
  }
  // White space at the ends is dropped and letters are made capitals only if two plain letters
  // remain. Otherwise the text comes back untouched, so "  " keeps its blanks and "Slovensko" its
  // small letters.
  const struct {
    const char16_t* Given;
    const char16_t* Code;
  } normal[] = {{u"SK", u"SK"},     {u"SK ", u"SK"},     {u"\nsk\r\n", u"SK"}, {u"\tcZ", u"CZ"},
                {u"", u""},         {u"  ", u"  "},      {u"SVK", u"SVK"},     {u"Slovensko", u"Slovensko"},
                {u"S K", u"S K"},   {u"ÁT", u"ÁT"},      {u"A1", u"A1"}};
  for (const auto& n : normal) EXPECT_EQ(U8(ZtNormalCountryCode(n.Given)), U8(n.Code)) << U8(n.Given);
}

TEST(MixFuncCountry, BankIdentifierCodes) {
  // The accepted codes have 8 or 11 characters. The fifth and sixth must be letters for the
  // country, while the places behind them may hold digits, as in "ABCDXK22".
  for (const char16_t* code : {u"GIBAATWW", u"GIBAATWWXXX", u"SUBASKBX", u"DEUTDEFF500", u"ABCDXK22"})
    EXPECT_TRUE(ZtIsBICShaped(code)) << U8(code);
  for (const char16_t* code : {u"", u"GIBAATW", u"GIBAATWWXX", u"GIBAATWWXXXX", u"gibaatww", u"GIB1ATWW",
                               u"GIBAA1WW", u"GIBA ATWW", u"GIBAATW-"})
    EXPECT_FALSE(ZtIsBICShaped(code)) << U8(code);
  // Follows the same idea as for countries: outer white space goes and letters become capitals
  // when the outcome has the right shape. A blank inside or a length of 9 leaves the text as it
  // was, for the shape check to refuse.
  EXPECT_EQ(U8(ZtNormalBIC(u" gibaatwwxxx\n")), "GIBAATWWXXX");
  EXPECT_EQ(U8(ZtNormalBIC(u"GIBA AT WW")), "GIBA AT WW");
  EXPECT_EQ(U8(ZtNormalBIC(u"GIBAATWWX")), "GIBAATWWX");
}

TEST(MixFuncEncoding, FillListGivesTheNamesInOrdinalOrder) {
  // The position of a name is the number the settings store for that encoding, so UTF_16 is 5.
  // Changing the order would give existing settings another meaning.
  TStringList list;
  CFxHBDEncoding::FillList(&list);
  EXPECT_EQ(list.ToStringArray(), (std::vector<String>{u"WINDOWS_1250", u"UTF_8", u"ISO_8859_2",
                                                       u"CP_852", u"CP_895", u"UTF_16"}));
  EXPECT_THROW(CFxHBDEncoding::FillList(nullptr), EAssertionFailed);
}

TEST(MixFuncEncoding, ExportAndImportEncodingFollowTheSettings) {
  // SEPACheckEncoding counts even with an empty value. For export, the check together with an
  // order encoding decides first, then the support switch with its own value, then the check alone
  // as UTF-8, and last WINDOWS_1250. For import the SEPA settings play no part, and without
  // support the encoding handed in is kept.
  struct Case {
    const char* Note;
    std::vector<FakeMember> Settings;
    TZtHBDEncoding Export;
    TZtHBDEncoding Import;  // with hbdWINDOWS_1250 given
  };
  // In the last row 260 is 256 + 4 and 513 is 512 + 1, so the lowest bytes 4 and 1 select CP_895
  // and UTF_8.
  const Case cases[] = {
      {"empty settings", {}, hbdWINDOWS_1250, hbdWINDOWS_1250},
      {"SEPA check alone", {{u"SEPACheckEncoding", u""}}, hbdUTF_8, hbdWINDOWS_1250},
      {"SEPA check is final only with the SEPA order encoding",
       {{u"SEPACheckEncoding", u""}, {u"SupportEncoding", u"True"}, {u"ExportEncoding", u"3"}},
       hbdCP_852,
       hbdWINDOWS_1250},
      {"SEPA order encoding wins",
       {{u"SEPACheckEncoding", u""},
        {u"SEPAOrderEncoding", u"5"},
        {u"SupportEncoding", u"True"},
        {u"ExportEncoding", u"3"}},
       hbdUTF_16,
       hbdWINDOWS_1250},
      {"SEPA order encoding without the check",
       {{u"SEPAOrderEncoding", u"5"}},
       hbdWINDOWS_1250,
       hbdWINDOWS_1250},
      {"support off",
       {{u"SupportEncoding", u"False"}, {u"ExportEncoding", u"2"}, {u"ImportEncoding", u"1"}},
       hbdWINDOWS_1250,
       hbdWINDOWS_1250},
      {"support without values", {{u"SupportEncoding", u"True"}}, hbdWINDOWS_1250, hbdWINDOWS_1250},
      {"values without support",
       {{u"ExportEncoding", u"2"}, {u"ImportEncoding", u"2"}},
       hbdWINDOWS_1250,
       hbdWINDOWS_1250},
      {"support on",
       {{u"SupportEncoding", u"True"}, {u"ExportEncoding", u"2"}, {u"ImportEncoding", u"5"}},
       hbdISO_8859_2,
       hbdUTF_16},
      {"only the lowest byte counts",
       {{u"SupportEncoding", u"True"}, {u"ExportEncoding", u"260"}, {u"ImportEncoding", u"513"}},
       hbdCP_895,
       hbdUTF_8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Note);
    const FakeParams params{c.Settings};
    // The list is read once into a plain settings value, and both calls below work from that
    // value.
    const auto settings = TZtHBDEncodingSettings::Of(&params);
    EXPECT_EQ(CFxHBDEncoding::ExportEncoding(settings), c.Export);
    EXPECT_EQ(CFxHBDEncoding::ImportEncoding(settings, hbdWINDOWS_1250), c.Import);
  }
  // Without settings the given statement encoding stays.
  EXPECT_EQ(
      CFxHBDEncoding::ImportEncoding(TZtHBDEncodingSettings::Of<FakeParams>(nullptr), hbdCP_852),
      hbdCP_852);
}

TEST(MixFuncEncoding, EveryEncodingConvertsBothWays) {
  // "Žť" in each code page.
  struct Case {
    TZtHBDEncoding Encoding;
    TBytes Bytes;
  };
  const Case cases[] = {
      {hbdWINDOWS_1250, {0x8E, 0x9D}}, {hbdUTF_8, {0xC5, 0xBD, 0xC5, 0xA5}},
      {hbdISO_8859_2, {0xAE, 0xBB}},   {hbdCP_852, {0xA6, 0x9C}},
      {hbdCP_895, {0x92, 0x9F}},       {hbdUTF_16, {0x7D, 0x01, 0x65, 0x01}},
  };
  // UTF-16 is held with the low byte first: Ž is U+017D and becomes 7D 01, ť is U+0165 and becomes
  // 65 01. Payment orders start from this form and bank statements end in it.
  const TBytes utf16 = {0x7D, 0x01, 0x65, 0x01};
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(ZtHBDEncodingNames[c.Encoding]));
    TZtHBDEncodingSettings settings;
    settings.SupportEncoding = true;
    settings.ExportEncoding = c.Encoding;
    settings.ImportEncoding = c.Encoding;
    // The two calls run in opposite directions, so a wrong entry in a code page is noticed both
    // when writing and when reading.
    EXPECT_EQ(CFxHBDEncoding::PaymentOrderConvertCharSet(utf16, settings), c.Bytes);
    EXPECT_EQ(CFxHBDEncoding::BankStatementConvertCharSet(c.Bytes, settings, hbdWINDOWS_1250),
              utf16);
    EXPECT_EQ(ZtConvertCodePage(c.Bytes, c.Encoding, hbdUTF_16), utf16);
    EXPECT_EQ(ZtConvertCodePage(utf16, hbdUTF_16, c.Encoding), c.Bytes);
  }
  // Neither side is UTF-16 here. Ž has to get from A6 in one code page to AE in the other.
  EXPECT_EQ(ZtConvertCodePage({0xA6}, hbdCP_852, hbdISO_8859_2), (TBytes{0xAE}));
}

TEST(MixFuncEncoding, TheTemplateReadsASettingsList) {
  // The list can be passed directly, without building the settings first. The empty
  // SEPACheckEncoding selects UTF-8 for the order, so Ž comes out as C5 BD, but it leaves the
  // statement in the encoding given.
  const FakeParams params{{{u"SEPACheckEncoding", u""}}};
  EXPECT_EQ(CFxHBDEncoding::PaymentOrderConvertCharSet(TBytes{0x7D, 0x01}, &params),
            (TBytes{0xC5, 0xBD}));
  EXPECT_EQ(CFxHBDEncoding::BankStatementConvertCharSet(TBytes{0x8E}, &params, hbdWINDOWS_1250),
            (TBytes{0x7D, 0x01}));
  // The cast gives the template its type, which a bare nullptr could not. With no list the order
  // is written in WINDOWS_1250, where Ž is 8E.
  EXPECT_EQ(CFxHBDEncoding::PaymentOrderConvertCharSet(TBytes{0x7D, 0x01},
                                                       static_cast<FakeParams*>(nullptr)),
            (TBytes{0x8E}));
}

// The mark FF FE turns into EF BB BF and back, and is neither added nor removed. Code that reads
// the result must expect it at the front if the source had it.
TEST(MixFuncEncoding, AByteOrderMarkIsConvertedLikeAnyCharacter) {
  TZtHBDEncodingSettings utf8;
  utf8.SEPACheckEncoding = true;
  EXPECT_EQ(CFxHBDEncoding::PaymentOrderConvertCharSet({0xFF, 0xFE, 0x41, 0x00}, utf8),
            (TBytes{0xEF, 0xBB, 0xBF, 0x41}));
  TZtHBDEncodingSettings utf16;
  utf16.SupportEncoding = true;
  utf16.ImportEncoding = hbdUTF_16;
  const TBytes withMark = {0xFF, 0xFE, 0x41, 0x00};
  EXPECT_EQ(CFxHBDEncoding::BankStatementConvertCharSet(withMark, utf16, hbdWINDOWS_1250),
            withMark);
  TZtHBDEncodingSettings fromUtf8;
  fromUtf8.SupportEncoding = true;
  fromUtf8.ImportEncoding = hbdUTF_8;
  EXPECT_EQ(CFxHBDEncoding::BankStatementConvertCharSet({0xEF, 0xBB, 0xBF, 0x41}, fromUtf8,
                                                        hbdWINDOWS_1250),
            withMark);
}

TEST(MixFuncEncoding, AnEncodingOutsideTheSixIsRefused) {
  TZtHBDEncodingSettings settings;
  settings.SupportEncoding = true;
  // Six is the first number behind the last encoding, 5, and 255 is the highest that fits in the
  // byte the settings use. Both ends of the invalid range are covered.
  settings.ExportEncoding = 6;
  settings.ImportEncoding = 255;
  // The exception is caught by hand because its message is compared as well: it has to carry the
  // number that was refused.
  try {
    (void)CFxHBDEncoding::PaymentOrderConvertCharSet({0x41, 0x00}, settings);
    FAIL() << "accepted";
  } catch (const EZRLEncoding& e) {
    EXPECT_EQ(e.Message(), Format(SZtHBDUnknownEncoding, {6}));
  }
  EXPECT_THROW((void)CFxHBDEncoding::BankStatementConvertCharSet({0x41}, settings, hbdWINDOWS_1250),
               EZRLEncoding);
  // An unknown source is refused too, even though the target encoding is valid.
  EXPECT_THROW((void)ZtConvertCodePage({0x41}, TZtHBDEncoding(7), hbdUTF_8), EZRLEncoding);
}

// ---------------------------------------------------------------------------
// Number formatting

class NumberFormats : public TInterfacedObject, public virtual IZtNumberFormatService {
 public:
  // The table lets the service be found from a plain IInterface pointer, which is how the
  // formatting functions receive the provider.
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtNumberFormatService)
  String TranslateNumberFormat(StringView format) override {
    // "Money" is the single name known here. An empty answer means that there is no translation
    // for the format.
    return format == u"Money" ? String(u"0.00") : String();
  }
};

TEST(MixFuncFormat, FloatPatterns) {
  struct Case {
    const char16_t* Text;
    bool Pattern;
  };
  // The accepted patterns consist of #, 0, comma, point and E in either case. A blank, a plus sign
  // or other letters turn the text into something else, such as a format name to be translated.
  const Case cases[] = {
      {u"#,##0.00", true}, {u"", true},         {u"0.00E", true},  {u"0e0", true},
      {u"# ##0", false},   {u"0.0E+00", false}, {u"Money", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.Text));
    EXPECT_EQ(ZtIsFloatPattern(c.Text), c.Pattern);
  }
}

TEST(MixFuncFormat, SeparatorAndProvider) {
  // The pattern is written with a point whatever separator is wanted; the separator argument
  // changes just the output.
  EXPECT_EQ(ZtFormatFloatWithSeparator(u"#.##", 1234.567, u'.', nullptr), u"1234.57");
  EXPECT_EQ(ZtFormatFloatWithSeparator(u"#.##", 1234.567, u',', nullptr), u"1234,57");
  EXPECT_EQ(ZtFormatFloatPattern(u"0.000", 2.5, nullptr, u""), FormatFloat(u"0.000", 2.5));

  // The smart pointer owns the object and must outlive the calls below, as lookup is a bare
  // pointer to the same object.
  IPtr<IZtNumberFormatService> provider(NewObject<NumberFormats>());
  IInterface* lookup = provider.get();
  // "Money" is no float pattern, so the provider is asked and gives "0.00", which yields 1234,50.
  // A blank format falls back to the built-in pattern with up to three decimals, and "0.0" is used
  // as it stands.
  EXPECT_EQ(ZtFormatFloatWithSeparator(u"Money", 1234.5, u',', lookup), u"1234,50");
  EXPECT_EQ(ZtFormatFloatWithSeparator(u"   ", 1234.5, u'.', lookup),
            u"1234.5");  // "#########0.###"
  EXPECT_EQ(ZtFormatFloatWithSeparator(u"0.0", 1234.56, u'.', lookup), u"1234.6");

  // A provider without the service: only the blank format is replaced.
  IPtr<IInterface> plain(NewObject<TInterfacedObject>());
  EXPECT_EQ(ZtFormatFloatWithSeparator(u"  ", 0.125, u'.', plain.get()), u"0.125");
}

// ---------------------------------------------------------------------------
// Substitution

TEST(MixFuncSubstitute, FromNameValueLines) {
  // Upper makes capitals of the inserted values and leaves the surrounding text alone, so "Dear"
  // keeps its small letters.
  struct Case {
    const char* Note;
    const char16_t* Text;
    std::vector<String> Lines;
    bool Upper;
    const char16_t* Result;
  };
  // A pass goes through the entries in order, each working on the text left by the one before.
  // With A=B then B=C one pass turns A into C; in the reverse order the first pass gives B and the
  // second gives C. Lines without a name before the equals sign are passed over.
  const Case cases[] = {
      {"one pass and a pass that finds nothing",
       u"Dear NAME",
       {u"NAME=Novak"},
       true,
       u"Dear NOVAK"},
      {"names ignore case", u"dear name, NaMe", {u"NAME=Novak"}, false, u"dear Novak, Novak"},
      {"later entries in the same pass", u"A", {u"A=B", u"B=C"}, false, u"C"},
      {"earlier entries in the next pass", u"A", {u"B=C", u"A=B"}, false, u"C"},
      {"the first value of a name", u"N", {u"N=first", u"N=second"}, false, u"first"},
      {"an entry without a name", u"x=y", {u"novalue", u"=z"}, false, u"x=y"},
      {"no names at all", u"plain", {}, false, u"plain"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Note);
    TStringList list;
    for (const auto& l : c.Lines) list.Add(l);
    EXPECT_EQ(ZtSubstituteFromList(c.Text, &list, c.Upper), c.Result);
  }
  EXPECT_EQ(ZtSubstituteFromList(u"NAME", nullptr, true), u"NAME");
}

TEST(MixFuncSubstitute, ANameThatBringsItselfBackStops) {
  TStringList list;
  list.Add(u"X=xX");  // every pass doubles the names
  // Names ignore case, so both letters of "xX" match again and the length goes 1, 2, 4 and so on.
  // The limit on passes ends this, and the length shows that exactly that many were made.
  const String result = ZtSubstituteFromList(u"X", &list, false);
  EXPECT_EQ(result.size(), size_t(1) << ZtSubstituteMaxPasses);
  list.Clear();
  list.Add(u"A=B");
  list.Add(u"B=A");
  // Within one pass A becomes B and the second entry turns it back into A, so the text is the same
  // after each pass.
  EXPECT_EQ(ZtSubstituteFromList(u"A", &list, false), u"A");
}

TEST(MixFuncSubstitute, FromASettingsList) {
  const FakeParams params{{{u"CITY", u"Žilina"}, {u"ZIP", u"010 01"}}};
  // The name is found as "city" in lower case, and capitals are made of letters outside ASCII too:
  // ž becomes Ž.
  EXPECT_EQ(ZtSubstituteFromParams(u"ZIP city", &params, true), S("010 01 ŽILINA"));
  EXPECT_EQ(ZtSubstituteFromParams(u"ZIP", static_cast<FakeParams*>(nullptr), true), u"ZIP");
}

// ---------------------------------------------------------------------------
// Deleted records

TEST(MixFuncTexts, DeletedRecords) {
  // Slovak has one form for 1, one for 2 to 4 and one for 5 and more. The verb, the adjective and
  // the noun change together, and for 0 the first message is a sentence of its own.
  struct Case {
    Integer Count;
    const char* Deleted;
    const char* Prompt;
  };
  // The row for 21 shows that the whole number decides, not its last digit: it takes the form of
  // 5. Negative counts take that form as well.
  const Case cases[] = {
      {0, "Neboli vymazané žiadne záznamy.", "Naozaj chcete vymazať 0 označených záznamov?"},
      {1, "Bol vymazaný 1 záznam.", "Naozaj chcete vymazať 1 označený záznam?"},
      {2, "Boli vymazané 2 záznamy.", "Naozaj chcete vymazať 2 označené záznamy?"},
      {4, "Boli vymazané 4 záznamy.", "Naozaj chcete vymazať 4 označené záznamy?"},
      {5, "Bolo vymazaných 5 záznamov.", "Naozaj chcete vymazať 5 označených záznamov?"},
      {-1, "Bolo vymazaných -1 záznamov.", "Naozaj chcete vymazať -1 označených záznamov?"},
      {21, "Bolo vymazaných 21 záznamov.", "Naozaj chcete vymazať 21 označených záznamov?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Count);
    EXPECT_EQ(ZtDeletedCountText(c.Count), S(c.Deleted));
    EXPECT_EQ(ZtDeleteMarkedPrompt(c.Count), S(c.Prompt));
  }
}

// ---------------------------------------------------------------------------
// Published properties by name, on components

class TMixLabel : public vcl::TComponent {
 public:
  using vcl::TComponent::TComponent;
  // The getter and setter pairs below are what the property table is built from, so their types
  // decide which kind of value a property takes.
  String Caption() const { return fCaption; }
  void SetCaption(String v) { fCaption = std::move(v); }
  Integer Width() const { return fWidth; }
  void SetWidth(Integer v) { fWidth = v; }
  bool Visible() const { return fVisible; }
  void SetVisible(bool v) { fVisible = v; }
  TMixLabel* FocusControl() const { return fFocusControl; }
  void SetFocusControl(TMixLabel* v) { fFocusControl = v; }

 private:
  String fCaption;
  Integer fWidth = 0;
  bool fVisible = true;
  // Points to another label without owning it; the test keeps both labels alive together.
  TMixLabel* fFocusControl = nullptr;
};

void RegisterMixLabel() {
  // A static local is initialised once, so the class is registered a single time however often a
  // test calls this function.
  static const bool done = [] {
    // Naming the base class links the table to that of TComponent, which is how Name and Tag are
    // reached through a label.
    RegisterPublishedClass<TMixLabel, vcl::TComponent>()
        .Property(u"Caption", &TMixLabel::Caption, &TMixLabel::SetCaption)
        .Property(u"Width", &TMixLabel::Width, &TMixLabel::SetWidth)
        .Property(u"Visible", &TMixLabel::Visible, &TMixLabel::SetVisible)
        .Property(u"FocusControl", &TMixLabel::FocusControl, &TMixLabel::SetFocusControl);
    return true;
  }();
  (void)done;
}

TEST(MixFuncProperties, ReadAndWriteComponentPropertiesByName) {
  // Must come before the first lookup. Until then a label would show just the properties of its
  // nearest registered ancestor, and Caption would not be found.
  RegisterMixLabel();
  TMixLabel label, other;
  vcl::TComponent plain;
  // Every component publishes Name and Tag; a class without a table of its
  // own shows its nearest registered ancestor's.
  EXPECT_TRUE(ZtPropExists(&plain, u"Name"));
  EXPECT_FALSE(ZtPropExists(&plain, u"Caption"));
  EXPECT_TRUE(ZtPropExists(&label, u"caption"));
  ZtAssignStrProp(&label, u"Caption", u"Vklad");
  EXPECT_EQ(ZtStrPropValue(&label, u"Caption"), u"Vklad");
  ZtAssignStrProp(&plain, u"Caption", u"x");  // not published: nothing happens
  EXPECT_EQ(ZtStrPropValue(&plain, u"Caption"), u"");
  ZtAssignStrProp(&plain, u"Name", u"Plain1");
  EXPECT_EQ(plain.Name(), u"Plain1");
  ZtAssignOrdProp(&label, u"Width", 33);
  EXPECT_EQ(ZtOrdPropValue(&label, u"Width"), 33);
  // Reading a property that is not published gives 0, an empty text or nullptr, according to its
  // kind. A caller who has to tell this from a real 0 asks ZtPropExists first.
  EXPECT_EQ(ZtOrdPropValue(&plain, u"Width"), 0);
  ZtAssignBooleanProp(&label, u"Visible", false);
  EXPECT_FALSE(label.Visible());
  ZtAssignObjectProp(&label, u"FocusControl", &other);
  EXPECT_EQ(ZtObjectPropValue(&label, u"FocusControl"), &other);
  // The class of the object is checked before writing. A plain component is no TMixLabel, so the
  // call changes nothing and the earlier label stays.
  ZtAssignObjectProp(&label, u"FocusControl", &plain);  // not a label: not written
  EXPECT_EQ(label.FocusControl(), &other);
  EXPECT_EQ(ZtObjectPropValue(&plain, u"FocusControl"), nullptr);
  // A wrong kind of value is treated differently from a missing name: writing a number to an
  // object property raises an exception, while an unpublished name is passed over quietly.
  EXPECT_THROW(ZtAssignOrdProp(&label, u"FocusControl", 1), EPropertyConvertError);
}

}  // namespace
