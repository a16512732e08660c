/*
 * Turns GUIDs into the 26-character packed text and the braced registry text and back, and
 * compares each result with fixed values. The fixed pairs pin the bit layout; malformed input then
 * shows which routines answer with the null GUID, which raise EConvertError and which return
 * false. Newly created GUIDs go through the same packing and unpacking at the end.
 */
#include "zt/zrl/iZRLGuids.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlUnicode.h"

namespace {

using namespace zt;

// Sets all 128 bits. 25 characters of 5 bits carry 125 of them, so the last character holds three
// ones and two zero padding bits: 11100, or 28, which is written W.
TGUID Full() {
  TGUID g;
  g.D1 = 0xFFFFFFFF;
  g.D2 = g.D3 = 0xFFFF;
  for (auto& b : g.D4) b = 0xFF;
  return g;
}

// D1 is packed from its low byte up: the bytes start 33 22, in bits 00110 01100, values 6 and 12,
// hence the A and G that open the packed text.
constexpr TGUID kExample = TGUID::Parse("{00112233-4455-6677-8899-AABBCCDDEEFF}");

TEST(ZRLGuid, PackedVectorsBothWays) {
  struct Case {
    TGUID Guid;
    const char16_t* Packed;
  };
  const Case cases[] = {
      {TGUID{}, u"00000000000000000000000000"},
      {Full(), u"ZZZZZZZZZZZZZZZZZZZZZZZZZW"},
      {kExample, u"AGL1202PCLVQH24TPEXWTRJIZW"},
      // One bit: the top bit of byte 0 is the top bit of the first character;
      // the lowest bit of byte 15 lands in the last character before the two
      // padding bits.
      {TGUID::Parse("{00000080-0000-0000-0000-000000000000}"), u"K0000000000000000000000000"},
      {TGUID::Parse("{00000000-0000-0000-0000-000000000001}"), u"00000000000000000000000004"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Packed));
    EXPECT_EQ(ZRLGuid::Pack(c.Guid), c.Packed);
    EXPECT_EQ(ZRLGuid::Unpack(c.Packed), c.Guid);
    EXPECT_TRUE(ZRLGuid::Compare(c.Guid, StringView(c.Packed)));
  }
  EXPECT_EQ(ZRLGuid::NullPacked(), u"00000000000000000000000000");
  EXPECT_EQ(ZRLGuid::FullPacked(), u"ZZZZZZZZZZZZZZZZZZZZZZZZZW");
}

TEST(ZRLGuid, UnpackIsLenient) {
  // Lower case reads as upper case; "6"-"9" read as "A"-"D".
  EXPECT_EQ(ZRLGuid::Unpack(u"agl1202pclvqh24tpexwtrjizw"), kExample);
  // The adjacent literals join into one text of 26 characters, the length Unpack needs.
  EXPECT_EQ(ZRLGuid::Unpack(u"6000000000000000000000000"  u"0"), ZRLGuid::Unpack(u"A0000000000000000000000000"));
  // The two padding bits are dropped.
  EXPECT_EQ(ZRLGuid::Unpack(u"ZZZZZZZZZZZZZZZZZZZZZZZZZZ"), Full());

  // Lengths 0, 25 and 27 give the null GUID and no exception, so a null result does not tell bad
  // text from a packed null GUID.
  for (const char16_t* wrong : {u"", u"AGL1202PCLVQH24TPEXWTRJIZ", u"AGL1202PCLVQH24TPEXWTRJIZWA"}) {
    SCOPED_TRACE(StringToUtf8(wrong));
    EXPECT_TRUE(ZRLGuid::Unpack(wrong).IsNull());
    EXPECT_TRUE(ZRLGuid::IsNull(StringView(wrong)));
  }
}

TEST(ZRLGuid, RegistryFormAndUnpackEx) {
  EXPECT_EQ(ZRLGuid::ToString(kExample), u"{00112233-4455-6677-8899-AABBCCDDEEFF}");
  EXPECT_EQ(ZRLGuid::ToGuid(u"{00112233-4455-6677-8899-aabbccddeeff}"), kExample);
  EXPECT_EQ(ZRLGuid::UnpackEx(u"{00112233-4455-6677-8899-AABBCCDDEEFF}"), kExample);
  EXPECT_EQ(ZRLGuid::UnpackEx(u"AGL1202PCLVQH24TPEXWTRJIZW"), kExample);
  EXPECT_TRUE(ZRLGuid::UnpackEx(u"short").IsNull());
  try {
    // Braced text that does not parse raises, while the unbraced text of a wrong length above
    // gives the null GUID; a caller of UnpackEx has to expect both.
    ZRLGuid::UnpackEx(u"{not a guid}");
    FAIL() << "no exception";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"'{not a guid}' is not a valid GUID value");
  }
  EXPECT_THROW(ZRLGuid::ToGuid(u"00112233-4455-6677-8899-AABBCCDDEEFF"), EConvertError);
}

TEST(ZRLGuid, NullFullTests) {
  EXPECT_TRUE(ZRLGuid::IsNull(TGUID{}));
  EXPECT_TRUE(ZRLGuid::IsFull(Full()));
  EXPECT_FALSE(ZRLGuid::IsFull(kExample));
  EXPECT_TRUE(ZRLGuid::IsNullOrFull(Full()));
  EXPECT_FALSE(ZRLGuid::IsNullOrFull(kExample));
  EXPECT_TRUE(ZRLGuid::IsFull(StringView(u"ZZZZZZZZZZZZZZZZZZZZZZZZZW")));
  EXPECT_FALSE(ZRLGuid::IsFull(StringView(u"ZZZ")));  // wrong length: null, not full
}

TEST(ZRLGuid, Validation) {
  struct Case {
    const char16_t* Text;
    bool Guid;
    bool Packed;
  };
  // The packed check is stricter than Unpack: the text ending in a small w is refused here
  // although Unpack reads lower case.
  const Case cases[] = {
      {u"{00112233-4455-6677-8899-aabbccddeeff}", true, false},
      {u"00112233-4455-6677-8899-aabbccddeeff", false, false},   // no braces
      {u"{00112233-4455-6677-8899-aabbccddeefg}", false, false}, // g is no digit
      {u"{00112233-4455-6677-8899-aabbccdd-eff}", true, false},  // a dash in a digit place passes
      {u"{00112233:4455-6677-8899-aabbccddeeff}", false, false},
      {u"AGL1202PCLVQH24TPEXWTRJIZW", false, true},
      {u"99999999999999999999999999", false, true},  // never written, still valid
      {u"AGL1202PCLVQH24TPEXWTRJIZw", false, false}, // lower case
      {u"AGL1202PCLVQH24TPEXWTRJIZ", false, false},  // 25 characters
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Text));
    EXPECT_EQ(ZRLGuid::IsValidGUID(c.Text), c.Guid);
    EXPECT_EQ(ZRLGuid::IsValidPackedGUID(c.Text), c.Packed);
  }
}

TEST(ZRLGuid, CreateNewGivesDistinctVersion4Guids) {
  std::set<String> seen;
  for (int i = 0; i < 200; ++i) {
    const TGUID g = ZRLGuid::CreateNew();
    // Version 4 has 4 in the top four bits of D3 and binary 10 in the top two of D4[0], so that
    // byte lies between 0x80 and 0xBF.
    EXPECT_EQ(g.D3 >> 12, 4);
    EXPECT_EQ(g.D4[0] & 0xC0, 0x80);
    const String packed = ZRLGuid::Pack(g);
    EXPECT_TRUE(ZRLGuid::IsValidPackedGUID(packed));
    EXPECT_EQ(ZRLGuid::Unpack(packed), g);
    seen.insert(packed);
  }
  // The set drops repeats, so 200 entries mean that no two packed texts were equal.
  EXPECT_EQ(seen.size(), 200u);
  EXPECT_EQ(ZRLGuid::CreateNewPacked().size(), 26u);
}

}  // namespace
