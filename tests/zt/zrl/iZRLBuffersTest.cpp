/*
 * Checks the conversion between bytes and hexadecimal text in ZRLBuffer and the byte array helpers
 * in ZRLBytes. Many cases sit on the borders: empty or null input, lengths outside the array, odd
 * or bad digits. For conversions that fail, the tests also fix what the destination holds
 * afterwards, because callers may still look at it.
 */
#include "zt/zrl/iZRLBuffers.h"

#include <gtest/gtest.h>

#include "platform/rtl/RtlUnicode.h"
#include "TestSupport.h"

namespace {

using namespace zt;

TEST(ZRLBuffer, BinToHexForms) {
  EXPECT_EQ(ZRLBuffer::BinToHex(B({0x00, 0x0F, 0xF0, 0xFF})), u"000FF0FF");
  EXPECT_EQ(ZRLBuffer::BinToHex(TBytes{}), u"");
  const Byte raw[3] = {0xAB, 0xCD, 0xEF};
  EXPECT_EQ(ZRLBuffer::BinToHex(raw, 2), u"ABCD");
  EXPECT_EQ(ZRLBuffer::BinToHex(nullptr, 4), u"");
  EXPECT_EQ(ZRLBuffer::BinToHex(StringView(u"A\u017D")), u"41007D01");  // low byte first
  // The literal is split because \x8Ea would be read as one longer escape.
  EXPECT_EQ(ZRLBuffer::BinToHex(AnsiString("\x8E" "a")), u"8E61");
}

TEST(ZRLBuffer, HexToBinIntoMemory) {
  Byte out[4] = {};
  ZRLBuffer::HexToBin(u"000ff0FF", out, 4);
  EXPECT_EQ(TBytes(out, out + 4), B({0x00, 0x0F, 0xF0, 0xFF}));

  struct Case {
    const char16_t* Hex;
    Integer Size;
    const char* Message;
    TBytes Written;  // the buffer afterwards (it starts as EE EE EE EE)
  };
  // The size is checked before anything is written: 8 digits need 4 bytes, so a size of 3 leaves
  // the buffer untouched. Bad digits are noticed pair by pair, so the pairs before them are
  // already stored, as 12 is in the last row.
  const Case cases[] = {
      {u"000ff0FF", 3, "Výstupný buffer nie je kompatibilný. Očakáva sa 4 bajtov, ale je 3.",
       B({0xEE, 0xEE, 0xEE, 0xEE})},
      {u"00GG", 2, "Reťazec obsahuje neplatné hexadecimálne znaky.", B({0x00, 0xEE, 0xEE, 0xEE})},
      {u"0G00", 2, "Reťazec obsahuje neplatné hexadecimálne znaky.", B({0xEE, 0xEE, 0xEE, 0xEE})},
      {u"12 4", 2, "Reťazec obsahuje neplatné hexadecimálne znaky.", B({0x12, 0xEE, 0xEE, 0xEE})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Hex));
    Byte buf[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    try {
      ZRLBuffer::HexToBin(c.Hex, buf, c.Size);
      ADD_FAILURE() << "no exception";
    } catch (const ZRLBuffer::EHexadecimalConversion& e) {
      EXPECT_EQ(StringToUtf8(e.Message()), c.Message);
    }
    EXPECT_EQ(TBytes(buf, buf + 4), c.Written);
  }
}

TEST(ZRLBuffer, HexToBinIntoArraysAndText) {
  TBytes bytes;
  ZRLBuffer::HexToBin(u"0a0B0", bytes);  // the odd trailing digit is ignored
  EXPECT_EQ(bytes, B({0x0A, 0x0B}));
  // Empty text has to clear the two bytes left from the call before.
  ZRLBuffer::HexToBin(u"", bytes);
  EXPECT_TRUE(bytes.empty());
  EXPECT_THROW(ZRLBuffer::HexToBin(u"zz", bytes), ZRLBuffer::EHexadecimalConversion);

  String text;
  ZRLBuffer::HexToBin(u"41007D01", text);
  EXPECT_EQ(text, u"A\u017D");

  AnsiString a8 = AnsiString("", 852);
  ZRLBuffer::HexToBin(AnsiString("8e61"), a8);
  // The bytes are stored as they are, with no conversion between code pages.
  EXPECT_EQ(a8.Bytes(), "\x8E" "a");
  EXPECT_EQ(a8.CodePage(), 852);  // the destination keeps its page

  Byte raw[2];
  ZRLBuffer::HexToBin(AnsiString("FFfe"), raw, 2);
  EXPECT_EQ(raw[0], 0xFF);
  EXPECT_EQ(raw[1], 0xFE);
}

TEST(ZRLBuffer, HexToBinAsCardinal) {
  struct Case {
    const char16_t* Hex;
    Cardinal Value;
  };
  // The first pair is the lowest byte: 0102 gives 1 + 2 * 256 = 513. Missing high bytes become
  // zero; as v starts at 12345 = 0x3039, a call that wrote just one byte for "07" would leave
  // 0x3007.
  const Case cases[] = {
      {u"", 0}, {u"07", 7}, {u"0102", 513}, {u"FF000000", 255}, {u"FFFFFFFF", 0xFFFFFFFF},
  };
  for (const auto& c : cases) {
    Cardinal v = 12345;
    ZRLBuffer::HexToBin(c.Hex, v);
    EXPECT_EQ(v, c.Value) << StringToUtf8(c.Hex);
  }
  Cardinal v = 12345;
  try {
    ZRLBuffer::HexToBin(u"0102030405", v);
    FAIL() << "no exception";
  } catch (const ZRLBuffer::EHexadecimalConversion& e) {
    EXPECT_EQ(StringToUtf8(e.Message()), "Zakódované číslo má väčší rozsah ako cardinal.");
  }
  // Five bytes don't fit, and the old value survives the exception.
  EXPECT_EQ(v, 12345u);
}

TEST(ZRLBytes, CopyClamps) {
  const TBytes five = B({1, 2, 3, 4, 5});
  struct Case {
    Integer Start, Length;
    TBytes Expected;
  };
  // A negative start is moved to 0 and the length is not shortened for it, so (-2, 2) gives the
  // first two bytes. A length past the end is cut.
  const Case cases[] = {
      {3, 10, B({4, 5})}, {-2, 2, B({1, 2})}, {7, 2, {}}, {1, -1, {}}, {0, 5, five}, {5, 1, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ZRLBytes::Copy(five, c.Start, c.Length), c.Expected) << c.Start << "," << c.Length;
  EXPECT_EQ(ZRLBytes::Left(five, 2), B({1, 2}));
  EXPECT_EQ(ZRLBytes::Right(five, 2), B({4, 5}));
  EXPECT_EQ(ZRLBytes::Right(five, 9), five);
  EXPECT_EQ(ZRLBytes::Right(five, -1), TBytes{});

  EXPECT_EQ(ZRLBytes::Copy(five.data(), 3), B({1, 2, 3}));
  // Null data is accepted with length 0; with length 1 it raises the exception below.
  EXPECT_EQ(ZRLBytes::Copy(nullptr, 0), TBytes{});
  EXPECT_EQ(ZRLBytes::Copy(five.data(), -4), TBytes{});
  try {
    ZRLBytes::Copy(nullptr, 1);
    FAIL() << "no exception";
  } catch (const ZRLBytes::EZRLBytes& e) {
    EXPECT_EQ(e.Message(), u"Cannot copy nil data!");
  }
}

TEST(ZRLBytes, SearchReplaceAndCompare) {
  // The pattern comes first, the index counts from 0 and the first hit wins. A pattern that is
  // empty or longer than the data gives -1.
  EXPECT_EQ(ZRLBytes::Pos(B({0x42}), B({0x41, 0x42, 0x42})), 1);
  EXPECT_EQ(ZRLBytes::Pos(B({1, 2, 3}), B({1, 2})), -1);
  EXPECT_EQ(ZRLBytes::Pos(B({9}), B({1, 2})), -1);
  EXPECT_EQ(ZRLBytes::Pos(TBytes{}, B({1, 2})), -1);

  struct Case {
    TBytes Source, From, To, Expected;
  };
  const Case cases[] = {
      {B({0x41, 0x41}), B({0x41}), B({0x42}), B({0x42, 0x42})},
      {B({0x41, 0x42, 0x41}), B({0x41, 0x42}), B({0x43}), B({0x43, 0x41})},
      {B({1, 1, 1}), B({1, 1}), B({2}), B({2, 1})},          // no overlap
      {B({1, 2, 3}), B({3}), TBytes{}, B({1, 2})},            // a hit at the very end
      {B({1, 2}), B({9}), B({7}), B({1, 2})},
      {B({1, 2}), TBytes{}, B({7}), B({1, 2})},               // empty pattern: unchanged
  };
  for (const auto& c : cases) EXPECT_EQ(ZRLBytes::ReplaceBytes(c.Source, c.From, c.To), c.Expected);

  EXPECT_TRUE(ZRLBytes::Compare(TBytes{}, TBytes{}));
  EXPECT_TRUE(ZRLBytes::Compare(B({1, 2}), {1, 2}));
  EXPECT_FALSE(ZRLBytes::Compare(B({1, 2}), {1, 2, 3}));
  EXPECT_FALSE(ZRLBytes::Compare(B({1, 2}), B({1, 3})));
}

TEST(ZRLBytes, BuildAndConvert) {
  EXPECT_EQ(ZRLBytes::Add(B({1}), B({2, 3})), B({1, 2, 3}));
  // The old content shows that AdRange replaces the array and does not append to it; the joined
  // bytes are also returned.
  TBytes result = B({9});
  EXPECT_EQ(ZRLBytes::AdRange(result, {B({1}), TBytes{}, B({2, 3})}), B({1, 2, 3}));
  EXPECT_EQ(result, B({1, 2, 3}));
  EXPECT_EQ(ZRLBytes::Dupe(B({1, 2}), 3), B({1, 2, 1, 2, 1, 2}));
  EXPECT_EQ(ZRLBytes::Dupe(B({1, 2}), 0), TBytes{});
  EXPECT_EQ(ZRLBytes::Dupe(TBytes{}, 3), TBytes{});
  EXPECT_EQ(ZRLBytes::Length({1, 2, 3}), 3);

  const auto p = reinterpret_cast<const void*>(std::uintptr_t(0x0102030405060708ull));
  // The bytes follow memory order, lowest first, so this expects 64-bit pointers on a
  // little-endian machine. A null pointer gives an empty array and not eight zeros.
  EXPECT_EQ(ZRLBytes::PointerToBytes(p), B({8, 7, 6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(ZRLBytes::PointerToBytes(nullptr), TBytes{});

  const TBytes r = ZRLBytes::Random(5000);
  EXPECT_EQ(r.size(), 5000u);
  EXPECT_EQ(std::count(r.begin(), r.end(), 0xFF), 0);  // never FF
  // Guards against a range that ends too early. If the other 255 values are equally likely, FE is
  // absent from 5000 draws about 3 times in a billion.
  EXPECT_GT(std::count(r.begin(), r.end(), 0xFE), 0);

  const Variant v = ZRLBytes::ToVariant(B({1, 2, 3}));
  EXPECT_TRUE(v.IsArray());
  EXPECT_EQ(v.AsBytes(), B({1, 2, 3}));
}

}  // namespace
