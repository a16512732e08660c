#include "zt/zrl/iZRLEncodings.h"

#include <gtest/gtest.h>

#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iAnsiStrings.h"
#include "zt/zrl/iLocalization.h"
#include "zt/zrl/uEncodingCP895.h"
#include "TestSupport.h"

namespace {

using namespace zt;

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

TEST(ZRLEncoding, UnitStateAfterInitialisation) {
  EXPECT_EQ(DefaultSystemCodePage, 1250);
  EXPECT_EQ(ZtAnsiCodePage, 1250);
  ASSERT_NE(ZtAnsiEncoding, nullptr);
  EXPECT_EQ(ZtAnsiEncoding->CodePage(), 1250u);
  EXPECT_EQ(ZtAsciiEncoding()->CodePage(), 20127u);
  EXPECT_EQ(CFxLocalization::Current(), CFxLocalization::lkSlovak);
  EXPECT_EQ(CFxLocalization::CurrentCode(), u"SK");
  EXPECT_EQ(CFxLocalization::AnsiCodePage(), 1250);
  EXPECT_EQ(CFxLocalization::UnknownLocalizationText(), u"Unknown national localization SK");
}

TEST(ZRLEncoding, ZtAnsiStringIsAlways1250) {
  const Word saved = DefaultSystemCodePage;
  DefaultSystemCodePage = 852;  // whatever the default, the framework string stays 1250
  const TZtAnsiString s(StringView(S("čšž")));
  const TZtAnsiString e;
  DefaultSystemCodePage = saved;
  EXPECT_EQ(s.CodePage(), 1250);
  EXPECT_EQ(e.CodePage(), 1250);
  EXPECT_EQ(s.Bytes(), "\xE8\x9A\x9E");
  EXPECT_EQ(TZtAnsiString(AnsiString::FromString(S("čšž"), 852)).Bytes(), "\xE8\x9A\x9E");
}

// Code page 895 both ways.
TEST(ZRLEncoding, CodePage895Vectors) {
  const auto enc = ZRLEncoding::NewEncoding(895);
  ASSERT_NE(dynamic_cast<TZtEncodingCP895*>(enc.get()), nullptr);
  EXPECT_EQ(enc->CodePage(), 895u);
  EXPECT_EQ(enc->EncodingName(), u"895   (Kamenicky)");
  EXPECT_TRUE(enc->IsSingleByte());
  EXPECT_TRUE(enc->GetPreamble().empty());
  EXPECT_EQ(enc->GetMaxByteCount(7), 7);
  EXPECT_EQ(enc->GetMaxCharCount(7), 7);

  struct Case {
    const char* Utf8;
    const char* Hex;
  };
  const Case cases[] = {
      {"Čučoriedka", "80 75 87 6F 72 69 65 64 6B 61"},
      {"Žltý kôň", "92 6C 74 98 20 6B 93 A4"},
      {"\xC2\xA0", "FF"},         // U+00A0 is the last byte
      {"ĽľŤťŔŕ", "9C 8C 86 9F AB AA"},
      {"αβπ∞", "E0 E1 E3 EC"},    // Greek and symbols of the lower half
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Utf8);
    const TBytes bytes = enc->GetBytes(S(c.Utf8));
    EXPECT_EQ(Hex(bytes), c.Hex);
    EXPECT_EQ(enc->GetString(bytes), S(c.Utf8));
  }

  TBytes ascii(128);
  for (int b = 0; b < 128; ++b) ascii[size_t(b)] = Byte(b);
  const String text = enc->GetString(ascii);
  for (int b = 0; b < 128; ++b) ASSERT_EQ(text[size_t(b)], Char(b));
  EXPECT_EQ(enc->GetBytes(text), ascii);

  // The clone is the same page.
  const auto clone = enc->Clone();
  EXPECT_EQ(clone->EncodingName(), u"895   (Kamenicky)");
  EXPECT_EQ(Hex(clone->GetBytes(S("Ž"))), "92");
}

// A character the page cannot hold is stored as its best fit, else as "?",
// never as the low byte of its code (which would turn U+0150 into "P" and
// U+20AC into "¼").
TEST(ZRLEncoding, CodePage895StoresBestFitOrQuestionMarkForUnmappable) {
  const auto enc = ZRLEncoding::NewEncoding(895);
  struct Case {
    const char* Utf8;
    const char* Hex;
  };
  const Case cases[] = {
      {"Ő", "4F"},          // U+0150 (low byte 50 = "P"): best fit O
      {"€", "3F"},          // U+20AC, low byte AC = "¼": no best fit
      {"aЖb", "61 3F 62"},  // neighbours untouched
      {"„Zľava“ – 10 %", "22 5A 8C 61 76 61 22 20 2D 20 31 30 20 25"},
      {"\xF0\x9F\x98\x80", "3F 3F"},  // one byte per UTF-16 unit
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Utf8);
    EXPECT_EQ(Hex(enc->GetBytes(S(c.Utf8))), c.Hex);
  }
  EXPECT_EQ(enc->GetString(enc->GetBytes(S("Ő"))), u"O");
}

TEST(ZRLEncoding, NewEncodingByNumber) {
  struct Case {
    Integer CodePage;
    Cardinal Expected;
    const char* Preamble;
  };
  const Case cases[] = {
      {0, 1250, ""},  // 0 is the ANSI page
      {1250, 1250, ""},   {852, 852, ""},          {28592, 28592, ""}, {20127, 20127, ""},
      {65001, 65001, "EF BB BF"}, {1200, 1200, "FF FE"}, {1201, 1201, "FE FF"},
      {895, 895, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.CodePage);
    const auto enc = ZRLEncoding::NewEncoding(c.CodePage);
    EXPECT_EQ(enc->CodePage(), c.Expected);
    EXPECT_EQ(Hex(enc->GetPreamble()), c.Preamble);
    EXPECT_FALSE(TEncoding::IsStandardEncoding(enc.get()));  // the caller owns it
  }
}

TEST(ZRLEncoding, NewEncodingErrors) {
  struct Case {
    Integer CodePage;
    const char* Message;
  };
  const Case cases[] = {
      {999, "Nie je možné vytvoriť triedu pre kódovú stránku 999. [Invalid code page]"},
      {1252, "Nie je možné vytvoriť triedu pre kódovú stránku 1252. [Invalid code page]"},
      {-1, "Nie je možné vytvoriť triedu pre kódovú stránku -1. [Invalid code page]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.CodePage);
    try {
      ZRLEncoding::NewEncoding(c.CodePage);
      ADD_FAILURE() << "no exception";
    } catch (const EZRLEncoding& e) {
      EXPECT_EQ(StringToUtf8(e.Message()), c.Message);
    }
  }
}

TEST(ZRLEncoding, NewEncodingByName) {
  EXPECT_NE(dynamic_cast<TZtEncodingCP895*>(ZRLEncoding::NewEncoding(StringView(u"895   (Kamenicky)")).get()),
            nullptr);
  EXPECT_EQ(ZRLEncoding::NewEncoding(StringView(u"windows-1250"))->CodePage(), 1250u);
  EXPECT_EQ(ZRLEncoding::NewEncoding(StringView(u"UTF-8"))->CodePage(), 65001u);

  struct Case {
    const char16_t* Name;
    const char* Message;
  };
  const Case cases[] = {
      // one space instead of three goes to the platform lookup, which fails
      {u"895 (Kamenicky)", "Nie je možné vytvoriť triedu pre kódovanie 895 (Kamenicky). [Invalid encoding name]"},
      {u"", "Nie je možné vytvoriť triedu pre kódovanie . [Invalid encoding name]"},
  };
  for (const auto& c : cases) {
    try {
      ZRLEncoding::NewEncoding(StringView(c.Name));
      ADD_FAILURE() << "no exception";
    } catch (const EZRLEncoding& e) {
      EXPECT_EQ(StringToUtf8(e.Message()), c.Message);
    }
  }
}

TEST(ZRLEncoding, ConvertBetweenPages) {
  const String text = S("Žltý kôň");
  for (Integer cp : {852, 895, 28592, 65001, 1201}) {
    SCOPED_TRACE(cp);
    const TBytes bytes = ZRLEncoding::Convert(text, cp);
    const TBytes back = ZRLEncoding::Convert(bytes, cp, 1200);
    EXPECT_EQ(ZRLEncoding::Convert(text, 1200), back);
    EXPECT_EQ(TEncoding::Unicode()->GetString(back), text);
  }
  EXPECT_EQ(Hex(ZRLEncoding::Convert(text, 852)), "A6 6C 74 EC 20 6B 93 E5");
  EXPECT_EQ(Hex(ZRLEncoding::Convert(u"Ža", 1200)), "7D 01 61 00");
  // No mark is added by the conversions.
  EXPECT_EQ(Hex(ZRLEncoding::Convert(u"a", 65001)), "61");
  EXPECT_EQ(Hex(ZRLEncoding::Convert(u"a", *TEncoding::UTF8())), "61");
  // Between encoding objects.
  const auto cp895 = ZRLEncoding::NewEncoding(895);
  EXPECT_EQ(Hex(ZRLEncoding::Convert(B({0x8E, 0x6C}), *TEncoding::ANSI(), *cp895)), "92 6C");
  // -1 is a programming error.
  try {
    ZRLEncoding::Convert(u"a", -1);
    ADD_FAILURE() << "no exception";
  } catch (const EAssertionFailed& e) {
    EXPECT_NE(e.Message().find(u"iZRLEncodings"), String::npos);
  }
  EXPECT_THROW(ZRLEncoding::Convert(B({0x41}), 1250, 4711), EZRLEncoding);
}

TEST(ZRLEncoding, WritePreamble) {
  struct Case {
    Integer CodePage;
    TBytes Before;
    TBytes After;
  };
  const Case cases[] = {
      {65001, {}, B({0xEF, 0xBB, 0xBF})},
      {1200, {}, B({0xFF, 0xFE})},
      {1201, {}, B({0xFE, 0xFF})},
      {1250, {}, {}},
      {895, {}, {}},
      // A stream at 0 that holds data gets the mark over its first bytes.
      {65001, B({1, 2, 3, 4, 5}), B({0xEF, 0xBB, 0xBF, 4, 5})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.CodePage);
    TBytesStream s(c.Before);
    ZRLEncoding::WritePreamble(&s, c.CodePage);
    EXPECT_EQ(s.Bytes(), c.After);
  }

  try {
    ZRLEncoding::WritePreamble(nullptr, 65001);
    ADD_FAILURE() << "no exception";
  } catch (const EZRLEncoding& e) {
    EXPECT_EQ(StringToUtf8(e.Message()), "Nie je možné zapísať preamble do nevytvoreného streamu.");
  }
  TBytesStream moved(B({1, 2}));
  moved.SetPosition(1);
  try {
    ZRLEncoding::WritePreamble(&moved, 65001);
    ADD_FAILURE() << "no exception";
  } catch (const EZRLEncoding& e) {
    EXPECT_EQ(StringToUtf8(e.Message()), "Pre zápis preamble musí byť stream nastavený na pozíciu 0.");
  }
  EXPECT_EQ(moved.Bytes(), B({1, 2}));
}

TEST(ZRLEncoding, ConsoleCodePageWithoutRegistry) { EXPECT_EQ(ZRLEncoding::ConsoleCodePage(), -1); }

TEST(ZRLEncoding, CorrectToAnsiCharacters) {
  struct Case {
    const char* In;
    const char* Out;
  };
  const Case cases[] = {
      {"", ""},
      {"Žltý kôň €", "Žltý kôň €"},        // all in 1250
      {"C\xCC\x8C" "aj", "Čaj"},            // C + combining caron composes to Č
      {"Āĉ", "Ac"},                         // letters with marks fall back to the base
      {"中x", "?x"},                        // nothing fits
      {"\xF0\x9F\x98\x80", "?"},            // a surrogate pair is one character
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.In);
    EXPECT_EQ(StringToUtf8(ZRLEncoding::CorrectToAnsiCharacters(S(c.In))), c.Out);
  }
}

TEST(ZRLEncoding, RemoveDiacritics) {
  struct Case {
    const char* In;
    const char* Out;
  };
  const Case cases[] = {
      {"", ""},
      {"Čučoriedka", "Cucoriedka"},
      {"Žltý kôň úpel ďábelské ódy", "Zlty kon upel dabelske ody"},
      {"łß", "łß"},                  // no decomposition: kept
      {"C\xCC\x8C", "C"},            // a mark already apart is dropped too
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.In);
    EXPECT_EQ(StringToUtf8(ZRLEncoding::RemoveDiacritics(S(c.In))), c.Out);
  }
  EXPECT_THROW(ZRLEncoding::RemoveDiacritics(String(1, Char(0xD800))), EOSError);
}

}  // namespace
