#include "platform/rtl/RtlEncoding.h"

#include <gtest/gtest.h>

#include "platform/rtl/RtlAnsiString.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlUnicode.h"
#include "TestSupport.h"

namespace {

using namespace rtl;

std::string Hex(const TBytes& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string s;
  for (Byte c : bytes) {
    if (!s.empty()) s += ' ';
    s += kDigits[c >> 4];
    s += kDigits[c & 15];
  }
  return s;
}

TEST(RtlEncoding, StandardObjects) {
  struct Case {
    TEncoding* Encoding;
    Cardinal CodePage;
    bool SingleByte;
    const char* Preamble;
    const char* Name;
  };
  const Case cases[] = {
      {TEncoding::Default(), 1250, true, "", "1250  (ANSI - Central Europe)"},
      {TEncoding::ANSI(), 1250, true, "", "1250  (ANSI - Central Europe)"},
      {TEncoding::ASCII(), 20127, true, "", "20127 (US-ASCII)"},
      {TEncoding::UTF8(), 65001, false, "EF BB BF", "65001 (UTF-8)"},
      {TEncoding::Unicode(), 1200, false, "FF FE", "1200  (Unicode)"},
      {TEncoding::BigEndianUnicode(), 1201, false, "FE FF", "1201  (Unicode - Big-Endian)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(c.Encoding->CodePage(), c.CodePage);
    EXPECT_EQ(c.Encoding->IsSingleByte(), c.SingleByte);
    EXPECT_EQ(Hex(c.Encoding->GetPreamble()), c.Preamble);
    EXPECT_EQ(StringToUtf8(c.Encoding->EncodingName()), c.Name);
    EXPECT_TRUE(TEncoding::IsStandardEncoding(c.Encoding));
    auto clone = c.Encoding->Clone();
    EXPECT_FALSE(TEncoding::IsStandardEncoding(clone.get()));
    EXPECT_EQ(clone->CodePage(), c.CodePage);
    EXPECT_EQ(Hex(clone->GetPreamble()), c.Preamble);
  }
  EXPECT_EQ(TEncoding::Default(), TEncoding::Default());  // one shared object
}

// Text in each encoding, both ways.
TEST(RtlEncoding, BytesOfTextPerEncoding) {
  struct Case {
    Integer CodePage;
    const char* Utf8;
    const char* Hex;
  };
  const Case cases[] = {
      {1250, "Žltý kôň €", "8E 6C 74 FD 20 6B F4 F2 20 80"},
      {0, "Žltý kôň", "8E 6C 74 FD 20 6B F4 F2"},  // 0 is the ANSI page, 1250
      {852, "Žltý kôň", "A6 6C 74 EC 20 6B 93 E5"},
      {28592, "Žltý kôň", "AE 6C 74 FD 20 6B F4 F2"},
      {895, "Čučoriedka", "80 75 87 6F 72 69 65 64 6B 61"},
      {895, "Žltý kôň", "92 6C 74 98 20 6B 93 A4"},
      {895, "\xC2\xA0", "FF"},  // U+00A0, the last byte of the page
      {20127, "ASCII ~", "41 53 43 49 49 20 7E"},
      {65001, "Žltý", "C5 BD 6C 74 C3 BD"},  // no preamble in GetBytes
      {1200, "Ža", "7D 01 61 00"},
      {1201, "Ža", "01 7D 00 61"},
      {1200, "\xF0\x9F\x98\x80", "3D D8 00 DE"},  // a surrogate pair stays two units
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.CodePage << ": " << c.Utf8);
    const auto enc = TEncoding::GetEncoding(c.CodePage);
    const String text = S(c.Utf8);
    const TBytes bytes = enc->GetBytes(text);
    EXPECT_EQ(Hex(bytes), c.Hex);
    EXPECT_EQ(enc->GetByteCount(text), Integer(bytes.size()));
    EXPECT_EQ(enc->GetString(bytes), text);
    EXPECT_EQ(enc->GetCharCount(bytes), Integer(text.size()));
  }
}

// A character a single-byte page cannot hold is stored as "?", never as the
// low byte of its code (U+0150 "Ő" would otherwise become "P").
// A character the page lacks becomes its best fit, else "?".
TEST(RtlEncoding, UnmappableCharactersBecomeBestFitOrQuestionMarks) {
  struct Case {
    Integer CodePage;
    const char* Utf8;
    const char* Hex;
  };
  const Case cases[] = {
      {1250, "a中b", "61 3F 62"},
      {1250, "\xF0\x9F\x98\x80", "3F"},  // a surrogate pair is one character
      {895, "Ő", "4F"},                  // U+0150: best fit O (the low byte would be 50 "P")
      {895, "€", "3F"},                  // U+20AC: low byte would be AC "¼"
      {895, "ß", "3F"},                  // E1 in the DOS pages is beta here
      {852, "€", "3F"},
      {20127, "á", "61"},
      {20127, "é€", "65 3F"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.CodePage << ": " << c.Utf8);
    EXPECT_EQ(Hex(TEncoding::GetEncoding(c.CodePage)->GetBytes(S(c.Utf8))), c.Hex);
  }
}

TEST(RtlEncoding, Page895TableAndAscii) {
  const auto enc = TEncoding::GetEncoding(895);
  EXPECT_TRUE(enc->IsSingleByte());
  // Bytes 00-7F are ASCII both ways; every byte 80-FF round-trips and no two
  // bytes share a character.
  TBytes all(256);
  for (int b = 0; b < 256; ++b) all[size_t(b)] = Byte(b);
  const String text = enc->GetString(all);
  ASSERT_EQ(text.size(), 256u);
  for (int b = 0; b < 128; ++b) EXPECT_EQ(text[size_t(b)], Char(b));
  EXPECT_EQ(enc->GetBytes(text), all);
  // Spot checks of the places where 895 differs from the usual DOS symbols.
  EXPECT_EQ(text[0xE1], Char(0x03B2));
  EXPECT_EQ(text[0xE6], Char(0x03BC));
  EXPECT_EQ(text[0xED], Char(0x2205));
  EXPECT_EQ(text[0xF8], Char(0x2218));
  EXPECT_EQ(text[0xF9], Char(0x00B7));
  EXPECT_EQ(text[0xFA], Char(0x2219));
}

TEST(RtlEncoding, Utf16OddTrailingByteAndIllFormedUtf8) {
  EXPECT_EQ(TEncoding::Unicode()->GetString(B({0x61, 0x00, 0x62})), u"a\uFFFD");
  EXPECT_EQ(TEncoding::BigEndianUnicode()->GetString(B({0x00, 0x61, 0x62})), u"a\uFFFD");
  EXPECT_EQ(TEncoding::Unicode()->GetCharCount(B({0x61, 0x00, 0x62})), 2);
  EXPECT_EQ(TEncoding::UTF8()->GetString(B({0x61, 0xC3, 0x62, 0xFF})), u"a\uFFFDb\uFFFD");
  EXPECT_EQ(TEncoding::UTF8()->GetCharCount(B({0x61, 0xC3, 0x62, 0xFF})), 4);
}

TEST(RtlEncoding, BufferEncodingDetectsByteOrderMarks) {
  TEncoding* const kNone = nullptr;
  struct Case {
    TBytes Buffer;
    TEncoding* Given;     // null: detect
    TEncoding* Expected;  // the encoding afterwards
    Integer Length;
  };
  const Case cases[] = {
      {B({0xEF, 0xBB, 0xBF, 0x41}), kNone, TEncoding::UTF8(), 3},
      {B({0xFF, 0xFE, 0x41, 0x00}), kNone, TEncoding::Unicode(), 2},
      {B({0xFE, 0xFF, 0x00, 0x41}), kNone, TEncoding::BigEndianUnicode(), 2},
      {B({0xEF, 0xBB, 0xBF}), kNone, TEncoding::UTF8(), 3},  // the mark alone
      {B({0xEF, 0xBB}), kNone, TEncoding::Default(), 0},     // a cut mark is no mark
      {B({0x41, 0x42}), kNone, TEncoding::Default(), 0},
      {TBytes{}, kNone, TEncoding::Default(), 0},
      // A given encoding is kept; only its own mark counts.
      {B({0xEF, 0xBB, 0xBF, 0x41}), TEncoding::UTF8(), TEncoding::UTF8(), 3},
      {B({0xFF, 0xFE, 0x41, 0x00}), TEncoding::UTF8(), TEncoding::UTF8(), 0},
      {B({0xFF, 0xFE, 0x41, 0x00}), TEncoding::ANSI(), TEncoding::ANSI(), 0},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(testing::Message() << "row " << i);
    TEncoding* enc = cases[i].Given;
    EXPECT_EQ(TEncoding::GetBufferEncoding(cases[i].Buffer, enc), cases[i].Length);
    EXPECT_EQ(enc, cases[i].Expected);
  }
  // Another default is honoured.
  TEncoding* enc = nullptr;
  EXPECT_EQ(TEncoding::GetBufferEncoding(B({0x41}), enc, TEncoding::UTF8()), 0);
  EXPECT_EQ(enc, TEncoding::UTF8());
}

TEST(RtlEncoding, GetEncodingByNumberAndName) {
  EXPECT_EQ(TEncoding::GetEncoding(0)->CodePage(), 1250u);
  EXPECT_EQ(TEncoding::GetEncoding(65001)->GetPreamble(), B({0xEF, 0xBB, 0xBF}));
  EXPECT_TRUE(TMBCSEncoding(65001).GetPreamble().empty());  // the plain page has none

  struct NameCase {
    const char16_t* Name;
    Cardinal CodePage;
  };
  const NameCase names[] = {
      {u"windows-1250", 1250}, {u"UTF-8", 65001},    {u"utf-16", 1200},
      {u"utf-16BE", 1201},     {u"ISO-8859-2", 28592}, {u"ibm852", 852},
      {u"us-ascii", 20127},
  };
  for (const auto& n : names) EXPECT_EQ(TEncoding::GetEncoding(StringView(n.Name))->CodePage(), n.CodePage);

  for (Integer bad : {1, 999, 1252, 70000, -1}) {
    SCOPED_TRACE(bad);
    try {
      TEncoding::GetEncoding(bad);
      ADD_FAILURE() << "no exception";
    } catch (const EEncodingError& e) {
      EXPECT_EQ(e.Message(), u"Invalid code page");
    }
  }
  try {
    TEncoding::GetEncoding(StringView(u"895 (Kamenicky)"));
    ADD_FAILURE() << "no exception";
  } catch (const EEncodingError& e) {
    EXPECT_EQ(e.Message(), u"Invalid encoding name");
  }
}

TEST(RtlEncoding, RangeFormsCheckTheirArguments) {
  const TEncoding& enc = *TEncoding::ANSI();
  TBytes out(4, 0xEE);
  EXPECT_EQ(enc.GetBytes(u"abcdef", 1, 3, out, 1), 3);
  EXPECT_EQ(out, B({0xEE, 'b', 'c', 'd'}));
  EXPECT_THROW(enc.GetBytes(u"abcdef", 1, 3, out, 2), EEncodingError);  // no room
  EXPECT_THROW(enc.GetBytes(u"abc", 2, 2, out, 0), EEncodingError);     // past the text
  EXPECT_THROW(enc.GetBytes(u"abc", -1, 1, out, 0), EEncodingError);
  EXPECT_THROW(enc.GetBytes(u"abc", 0, 1, out, 5), EEncodingError);
  EXPECT_EQ(out, B({0xEE, 'b', 'c', 'd'}));  // a refused call writes nothing

  const TBytes bytes = B({'x', 'y', 'z'});
  EXPECT_EQ(enc.GetString(bytes, 1, 2), u"yz");
  EXPECT_EQ(enc.GetString(bytes, 3, 0), u"");
  EXPECT_THROW(enc.GetString(bytes, 2, 2), EEncodingError);
  EXPECT_THROW(enc.GetString(bytes, -1, 1), EEncodingError);
  EXPECT_THROW(enc.GetCharCount(bytes, 0, 4), EEncodingError);
}

// The range form sizes its check by the bytes needed: with characters
// beyond the BMP that is fewer than the code units, and the conversion must
// stay within it.
TEST(RtlEncoding, RangeFormWithSurrogatePairsStaysInItsRoom) {
  String text;
  for (int i = 0; i < 500; ++i) text += u"\U0001F600";
  for (Integer cp : {1250, 852, 28592, 20127}) {
    SCOPED_TRACE(cp);
    const auto owned = TEncoding::GetEncoding(cp);
    const TEncoding& enc = *owned;
    TBytes out(size_t(enc.GetByteCount(text)));
    ASSERT_EQ(out.size(), 500u);
    EXPECT_EQ(enc.GetBytes(text, 0, Integer(text.size()), out, 0), 500);
    EXPECT_EQ(out, TBytes(500, '?'));
    EXPECT_EQ(enc.GetBytes(text).size(), 500u);
    EXPECT_EQ(AnsiString::FromString(text, Word(cp)).Bytes(), std::string(500, '?'));
  }
}

TEST(RtlEncoding, ConvertKeepsBytesOfTheMark) {
  const auto cp852 = TEncoding::GetEncoding(852);
  const TBytes ansi = TEncoding::ANSI()->GetBytes(S("Žltý kôň"));
  EXPECT_EQ(Hex(TEncoding::Convert(*TEncoding::ANSI(), *cp852, ansi)), "A6 6C 74 EC 20 6B 93 E5");
  // A UTF-8 mark is decoded as U+FEFF, which 1250 cannot hold.
  EXPECT_EQ(Hex(TEncoding::Convert(*TEncoding::UTF8(), *TEncoding::ANSI(), B({0xEF, 0xBB, 0xBF, 0x41}))),
            "3F 41");
  EXPECT_EQ(Hex(TEncoding::Convert(*TEncoding::ANSI(), *TEncoding::Unicode(), ansi, 1, 2)),
            "6C 00 74 00");
}

}  // namespace
