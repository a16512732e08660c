/*
 * Checks the arithmetic, validation, ordering and creation of ten-character object ids written
 * with the digits 0-9 and A-Z. There are two layouts. A site-suffixed id holds its counter in the
 * first eight characters, lowest digit on the left, followed by a two-character site. An id marked
 * with ~ or # holds its counter after the marker, lowest digit on the right. Inc, Compare, ToOID
 * and ToInt must agree on this direction, and an infix reserves characters next to the site or the
 * marker.
 */
#include "base/lib/Core/iOID.h"

#include <gtest/gtest.h>

#include "platform/rtl/RtlUnicode.h"
#include "TestSupport.h"

namespace {

using namespace zt;

// Order names the digit to raise, counted from the lowest one: from the left without a marker,
// from the right with one. Z wraps to 0 and carries on, so Z000000001 becomes 0100000001 and
// ~00000000Z becomes ~000000010. A character that is no digit turns into 0 and stops there.
TEST(OID, IncTable) {
  struct Case {
    const char16_t* oid;
    Integer order;
    const char16_t* infix;
    const char16_t* expected;
  } cases[] = {
      {u"B000000001", 1, u"", u"C000000001"},
      {u"Z000000001", 1, u"", u"0100000001"},
      {u"9000000001", 1, u"", u"A000000001"},
      {u"ZZZZZZ0001", 1, u"", u"0000001001"},
      {u"ZZZZZZZ101", 8, u"", u"ZZZZZZZ201"},  // order 8 reaches the site side
      {u"000000000Y", 10, u"", u"000000000Z"},
      {u"a000000001", 1, u"", u"0000000001"},  // lower case is no digit: no carry
      {u"0Z00000001", 2, u"XY", u"0010000001"},  // the infix plays no part here
      {u"~00000000Z", 1, u"", u"~000000010"},
      {u"~AB0000ZZZ", 1, u"AB", u"~AB0001000"},
      {u"~00000000~", 1, u"", u"~000000000"},
      {u"#0ZZZZZZZZ", 1, u"", u"#100000000"},
      {u"~12345678Z", 9, u"", u"~22345678Z"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CFxOID::Inc(c.oid, c.order, c.infix), c.expected)
        << rtl::StringToUtf8(c.oid) << " order " << c.order;
}

// Without a marker, a carry may not leave the seventh digit: ZZZZZZZ001 fails although its eighth
// digit is 0, while order 8 may raise that digit directly. With a marker, the carry stops at the
// infix if one is given, and otherwise at the marker; the two cases have different messages.
TEST(OID, IncErrors) {
  struct Case {
    const char16_t* oid;
    Integer order;
    const char16_t* infix;
    const char16_t* message;
  } cases[] = {
      {u"ZZZZZZZ001", 1, u"", SZtOIDMaxSizeReached},
      {u"ZZZZZZZZ01", 8, u"", SZtOIDMaxSizeReached},
      {u"~ZZZZZZZZZ", 1, u"", SZtOIDMaxSizeContactMaker},
      {u"~ABZZZZZZZ", 1, u"AB", SZtOIDMaxSizeInRangeReached},
      {u"1000000001", 0, u"", u"Out of range (Order 0)"},
      {u"1000000001", -3, u"", u"Out of range (Order -3)"},
      {u"1000000001", 11, u"", u"Out of range (Order 11)"},  // past the string
      {u"~000000001", 10, u"", u"Out of range (Order 10)"},  // would overwrite the marker
      {u"~000000001", 11, u"", u"Out of range (Order 11)"},
      {u"abc", 1, u"", u"Wrong length (Length 3)"},
      {u"", 1, u"", u"Wrong length (Length 0)"},
      {u"", 0, u"", u"Out of range (Order 0)"},  // the order is checked first
  };
  for (const Case& c : cases) {
    try {
      CFxOID::Inc(c.oid, c.order, c.infix);
      // Records the failure without leaving the test, so the remaining cases still run.
      ADD_FAILURE() << rtl::StringToUtf8(c.oid) << " order " << c.order;
    } catch (const EOID& e) {
      EXPECT_EQ(e.Message(), c.message) << rtl::StringToUtf8(c.oid) << " order " << c.order;
    }
  }
}

// An id needs exactly ten characters, upper-case digits, and a marker at most in the first place.
// The ten underscores of a full id are therefore not valid.
TEST(OID, Validation) {
  struct Case {
    const char16_t* id;
    bool valid;
  } ids[] = {
      {u"~123456789", true}, {u"A1B2C3D401", true},  {u"0000000000", true},
      {u"#ZZZZZZZZZ", true}, {u"~12345678~", false}, {u"__________", false},
      {u"a1B2C3D401", false}, {u"123456789", false}, {u"", false},
      {u"12345678901", false},
  };
  for (const Case& c : ids) EXPECT_EQ(CFxOID::IsValid(c.id), c.valid) << rtl::StringToUtf8(c.id);

  // The infix is expected right before the site, or right after the marker. The site texts ~~ and
  // ## stand for the two marked layouts, so a marked id never matches site 01. An empty infix is
  // not checked.
  struct SiteCase {
    const char16_t* id;
    const char16_t* infix;
    const char16_t* site;
    bool valid;
  } sites[] = {
      {u"12345678AB", u"AB", u"", true},
      {u"123456AB01", u"AB", u"01", true},
      {u"123456AB01", u"", u"01", true},
      {u"123456AB01", u"AB", u"02", false},
      {u"123456ab01", u"ab", u"01", false},  // not an OID at all
      {u"~AB1234567", u"AB", u"~~", true},
      {u"~AB1234567", u"AB", u"01", false},
      {u"~AB1234567", u"AB", u"##", false},
      {u"#AB1234567", u"AB", u"##", true},
      {u"~AB1234567", u"", u"~~", true},
      {u"~AB1234567", u"ABCDEFGHIJKL", u"~~", false},  // longer than the OID
      {u"1234567801", u"ABCDEFGHIJ", u"01", false},
  };
  for (const SiteCase& c : sites)
    EXPECT_EQ(CFxOID::IsValid(c.id, c.infix, c.site), c.valid)
        << rtl::StringToUtf8(c.id) << " " << rtl::StringToUtf8(c.infix) << " "
        << rtl::StringToUtf8(c.site);
}

TEST(OID, EmptyFullSystemAndLengths) {
  EXPECT_TRUE(CFxOID::IsEmpty(u""));
  EXPECT_TRUE(CFxOID::IsEmpty(u"0000000000"));
  EXPECT_TRUE(CFxOID::IsEmpty(u"          "));
  // A text of the wrong length counts as empty, and GetCorrectWhenEmpty turns it into ten zeros
  // like the other empty forms.
  EXPECT_TRUE(CFxOID::IsEmpty(u"12"));
  EXPECT_FALSE(CFxOID::IsEmpty(u"1000000001"));
  EXPECT_TRUE(CFxOID::IsFull(u"__________"));
  EXPECT_TRUE(CFxOID::IsEmptyOrFull(u"__________"));
  EXPECT_TRUE(CFxOID::IsEmptyOrFull(u""));
  EXPECT_FALSE(CFxOID::IsEmptyOrFull(u"1000000001"));
  EXPECT_EQ(CFxOID::GetCorrectWhenEmpty(u""), u"0000000000");
  EXPECT_EQ(CFxOID::GetCorrectWhenEmpty(u"ab"), u"0000000000");
  EXPECT_EQ(CFxOID::GetCorrectWhenEmpty(u"          "), u"0000000000");
  EXPECT_EQ(CFxOID::GetCorrectWhenEmpty(u"1000000001"), u"1000000001");
  EXPECT_TRUE(CFxOID::IsZeroOrValidLength(u""));
  EXPECT_FALSE(CFxOID::IsValidLength(u""));
  EXPECT_TRUE(CFxOID::IsValidLength(u"__________"));
  // The first two ids differ in the eighth character alone, 0 against 1, and that decides. A
  // marked id is not a system one even with 0 in that place.
  EXPECT_TRUE(CFxOID::IsSystem(u"1234567001"));
  EXPECT_FALSE(CFxOID::IsSystem(u"1234567101"));
  EXPECT_FALSE(CFxOID::IsSystem(u"~234567001"));
  EXPECT_EQ(CFxOID::Length(), 10);
  EXPECT_EQ(CFxOID::Null(), u"0000000000");
  EXPECT_EQ(CFxOID::Full(), u"__________");
}

// The site is compared first, then the counter by its numeric value and not as text: 1000000001
// holds 1 and 0100000001 holds 36, so the first is smaller although its text sorts later.
TEST(OID, Compare) {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    int expected;
  } cases[] = {
      {u"1000000001", u"0100000001", -1},  // counter 1 before counter 36
      {u"Z000000001", u"0100000001", -1},  // 35 before 36
      {u"1000000002", u"2000000001", 1},   // the site first
      {u"~000000001", u"ZZZZZZZZ01", 1},   // marked after site-suffixed
      {u"ZZZZZZZZ01", u"#000000001", -1},
      {u"#000000001", u"~000000001", -1},  // two marked: by their text
      {u"~000000002", u"~000000010", -1},
      {u"", u"0000000000", 1},  // two different empty values: 1 either way
      {u"0000000000", u"", 1},
      {u"1000000001", u"", 1},
      {u"", u"1000000001", -1},
      {u"1000000001", u"1000000001", 0},
  };
  // Just the sign of the result is compared, so Compare is free to return other magnitudes.
  for (const Case& c : cases)
    EXPECT_EQ(SignOf(CFxOID::Compare(c.a, c.b)), c.expected)
        << rtl::StringToUtf8(c.a) << " " << rtl::StringToUtf8(c.b);
}

TEST(OID, RandomAndNumbers) {
  // The ids are random, so one pass proves little; the loop repeats the checks on 200 sets of ids.
  for (int i = 0; i < 200; ++i) {
    const String a = CFxOID::CreateRandomOID(nullptr);
    EXPECT_TRUE(CFxOID::IsValid(a, u"", u"01")) << rtl::StringToUtf8(a);
    const String b = CFxOID::CreateRandomOIDInSite(u"02", u"XY");
    ASSERT_EQ(b.size(), 10u);
    // Infix and site fill the last four places, which leaves six random characters in front.
    EXPECT_EQ(b.substr(6), u"XY02");
    EXPECT_TRUE(CFxOID::IsValid(b, u"XY", u"02"));
    EXPECT_EQ(CFxOID::CreateRandomOID(nullptr, u"Q").substr(7), u"Q01");
  }
  // A posfix that leaves no random digit cannot make a new OID.
  EXPECT_EQ(CFxOID::CreateRandomOIDInSite(u"01", u"1234567").size(), 10u);
  // The infix alone has eight characters here, and the message reports that length without the two
  // of the site. The seven-character infix above still leaves one random digit.
  try {
    CFxOID::CreateRandomOIDInSite(u"00", u"00000000");
    FAIL();
  } catch (const EOID& e) {
    EXPECT_EQ(e.Message(), u"Posfix too long (Length 8)");
  }
  // 36 is 10 in base 36. Written with the lowest digit first it starts 01, and after a marker it
  // ends in 10.
  EXPECT_EQ(CFxOID::ToOID(36, u"01"), u"0100000001");
  EXPECT_EQ(CFxOID::ToInt(u"0100000001"), 36);
  EXPECT_EQ(CFxOID::ToOID(36, u"~~"), u"~000000010");
  EXPECT_EQ(CFxOID::ToInt(u"~000000010"), 36);
  // 1295 is 35 * 36 + 35, so its id starts with ZZ. The increment carries twice, to 001, which is
  // 36 * 36 = 1296.
  EXPECT_EQ(CFxOID::ToInt(CFxOID::Inc(CFxOID::ToOID(1295, u"01"), 1, u"")), 1296);
}

}  // namespace
