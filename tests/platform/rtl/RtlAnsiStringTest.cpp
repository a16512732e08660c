#include "platform/rtl/RtlAnsiString.h"

#include <gtest/gtest.h>

#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlUnicode.h"

namespace {

using namespace rtl;

const String kSlovak = S("Žltý kôň úpel ďábelské ódy");

TEST(RtlAnsiString, DefaultCodePageIs1250) {
  EXPECT_EQ(DefaultSystemCodePage, 1250);
  EXPECT_EQ(AnsiString().CodePage(), 1250);
  EXPECT_EQ(AnsiString("abc").CodePage(), 1250);
  EXPECT_EQ(AnsiString::FromString(u"x").CodePage(), 1250);
  EXPECT_EQ(AnsiString(std::string("x"), 0).CodePage(), 1250);  // CP_ACP means the default
}

TEST(RtlAnsiString, ConvertsThroughItsCodePage) {
  const AnsiString a = AnsiString::FromString(S("čšž€"));
  EXPECT_EQ(a.Bytes(), std::string("\xE8\x9A\x9E\x80"));
  EXPECT_EQ(a.Length(), 4u);
  EXPECT_EQ(a.ToString(), S("čšž€"));

  const AnsiString dos = AnsiString::FromString(S("čšž"), 852);
  EXPECT_EQ(dos.CodePage(), 852);
  EXPECT_EQ(dos.Bytes(), std::string("\x9F\xE7\xA7"));
  EXPECT_EQ(dos.ToString(), S("čšž"));

  const AnsiString utf8 = AnsiString::FromString(kSlovak, 65001);
  EXPECT_EQ(utf8.Bytes(), "Žltý kôň úpel ďábelské ódy");
  EXPECT_EQ(utf8.ToString(), kSlovak);

  // The same bytes read in another page give another text.
  EXPECT_EQ(AnsiString(std::string("\xE8"), 852).ToString(), S("Ŕ"));
}

TEST(RtlAnsiString, UnmappableCharactersBecomeQuestionMarks) {
  EXPECT_EQ(AnsiString::FromString(S("a€ř"), 28592).Bytes(), "a?\xF8");
  EXPECT_EQ(AnsiString::FromString(S("中x")).ToString(), u"?x");
}

TEST(RtlAnsiString, CarriesRawBytesUntouched) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(char(b));
  const RawByteString raw(all);
  EXPECT_EQ(raw.Bytes(), all);
  EXPECT_EQ(raw.ToBytes().size(), 256u);
  EXPECT_EQ(AnsiString::FromBytes(raw.ToBytes()).Bytes(), all);
}

TEST(RtlAnsiString, ConvertToAndSetCodePage) {
  const AnsiString a = AnsiString::FromString(kSlovak);
  const AnsiString b = a.ConvertTo(852);
  EXPECT_EQ(b.CodePage(), 852);
  EXPECT_NE(b.Bytes(), a.Bytes());
  EXPECT_EQ(b.ToString(), kSlovak);

  AnsiString c = a;
  c.SetCodePage(28592);  // converting: the text stays
  EXPECT_EQ(c.ToString(), kSlovak);
  AnsiString d = a;
  d.SetCodePage(852, false);  // retagging: the bytes stay
  EXPECT_EQ(d.Bytes(), a.Bytes());
  EXPECT_NE(d.ToString(), kSlovak);
}

TEST(RtlAnsiString, ConcatenationConvertsTheRightOperand) {
  AnsiString a = AnsiString::FromString(S("č"));
  a += AnsiString::FromString(S("ž"), 852);
  EXPECT_EQ(a.CodePage(), 1250);
  EXPECT_EQ(a.Bytes(), "\xE8\x9E");
  EXPECT_EQ((a + AnsiString("!")).Bytes(), "\xE8\x9E!");
}

TEST(RtlAnsiString, ComparesBytesOrTextAcrossCodePages) {
  const AnsiString a1250 = AnsiString::FromString(S("kôň"));
  const AnsiString a852 = AnsiString::FromString(S("kôň"), 852);
  EXPECT_EQ(a1250, a852);  // different bytes, same text
  EXPECT_NE(a1250, AnsiString::FromString(S("kon")));
  // Same page: bytes compare unsigned, so 0xE8 sorts after "z".
  EXPECT_LT(AnsiString("z"), AnsiString::FromString(S("č")));
  EXPECT_GT(AnsiString("b"), AnsiString("a"));
}

TEST(RtlAnsiString, RefusesPagesThatAreNotEightBit) {
  for (Word cp : {Word(1200), Word(1201), Word(12345)}) {
    SCOPED_TRACE(cp);
    try {
      AnsiString::FromString(u"a", cp);
      ADD_FAILURE() << "no exception";
    } catch (const EEncodingError& e) {
      EXPECT_EQ(e.Message(), u"Invalid code page");
    }
    EXPECT_THROW(AnsiString(std::string("a"), cp), EEncodingError);
    AnsiString s("a");
    EXPECT_THROW(s.SetCodePage(cp), EEncodingError);
    EXPECT_EQ(s.CodePage(), 1250);
  }
}

}  // namespace
