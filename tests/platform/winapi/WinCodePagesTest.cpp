#include "platform/winapi/WinCodePages.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlUnicode.h"

namespace {

using namespace rtl;

constexpr Word kSingleBytePages[] = {1250, 28591, 28592, 852, 20127};

std::string Chars(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(char(v));
  return s;
}

std::string Hex(std::string_view bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string s;
  for (unsigned char c : bytes) {
    if (!s.empty()) s += ' ';
    s += kDigits[c >> 4];
    s += kDigits[c & 15];
  }
  return s;
}

// Text in each page, both ways. The bytes are the published code-page
// values of the Slovak letters (and a few more) in that page.
struct KnownText {
  Word CodePage;
  const char* Utf8;
  const char* Hex;
};

const KnownText kKnownTexts[] = {
    {1250, "čšžľťňôä", "E8 9A 9E BE 9D F2 F4 E4"},
    {1250, "ČŠŽĽŤŇ€", "C8 8A 8E BC 8D D2 80"},
    {1250, "áéíóúýŕĺ ÁÉÍÓÚÝŔĹ", "E1 E9 ED F3 FA FD E0 E5 20 C1 C9 CD D3 DA DD C0 C5"},
    {1250, "§°„“", "A7 B0 84 93"},
    {28592, "čšžľťňôä", "E8 B9 BE B5 BB F2 F4 E4"},
    {28592, "ČŠŽĽŤŇ", "C8 A9 AE A5 AB D2"},
    {852, "čšžľťňôä", "9F E7 A7 96 9C E5 93 84"},
    {852, "ČŠŽĽŤŇ", "AC E6 A6 95 9B D5"},
    {852, "áéíóúý ÁÉÍÓÚÝ §°", "A0 82 A1 A2 A3 EC 20 B5 90 D6 E0 E9 ED 20 F5 F8"},
    {28591, "ôäáé§°ÿ", "F4 E4 E1 E9 A7 B0 FF"},
    {20127, "Plain ASCII ~", "50 6C 61 69 6E 20 41 53 43 49 49 20 7E"},
    {65001, "Žltý kôň €", "C5 BD 6C 74 C3 BD 20 6B C3 B4 C5 88 20 E2 82 AC"},
    {65001, "\xF0\x9F\x98\x80", "F0 9F 98 80"},  // U+1F600, a surrogate pair in UTF-16
};

TEST(WinCodePages, KnownTextsBothWays) {
  for (const auto& row : kKnownTexts) {
    SCOPED_TRACE(testing::Message() << "code page " << row.CodePage << ": " << row.Utf8);
    const String text = S(row.Utf8);
    bool usedDefault = true;
    const std::string bytes = UnicodeToCodePage(row.CodePage, text, u'?', &usedDefault);
    EXPECT_EQ(Hex(bytes), row.Hex);
    EXPECT_FALSE(usedDefault);
    EXPECT_EQ(CodePageToUnicode(row.CodePage, bytes), text);
  }
}

// Every defined byte of every single-byte page decodes to one character that
// encodes back to the same byte, and no two bytes share a character.
TEST(WinCodePages, EveryDefinedByteRoundTrips) {
  for (Word cp : kSingleBytePages) {
    SCOPED_TRACE(testing::Message() << "code page " << cp);
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(char(b));
    const String decoded = CodePageToUnicode(cp, all);
    ASSERT_EQ(decoded.size(), 256u);
    for (int b = 0; b < 256; ++b) {
      const bool defined = !(cp == 20127 && b >= 0x80);
      if (!defined) {
        EXPECT_EQ(decoded[size_t(b)], u'?') << "byte " << b;
        continue;
      }
      if (b < 0x80) {
        EXPECT_EQ(decoded[size_t(b)], Char(b)) << "ASCII byte " << b;
      }
      bool usedDefault = true;
      const std::string back =
          UnicodeToCodePage(cp, StringView(&decoded[size_t(b)], 1), u'?', &usedDefault);
      EXPECT_EQ(back, std::string(1, char(b))) << "byte " << b;
      EXPECT_FALSE(usedDefault) << "byte " << b;
    }
  }
}

TEST(WinCodePages, Latin1IsTheFirst256CodePoints) {
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(CodePageToUnicode(28591, std::string(1, char(b))), String(1, Char(b)));
  }
}

// The five bytes Windows-1250 leaves unassigned map to the C1 controls of
// the same number, both ways, as the operating system maps them.
TEST(WinCodePages, Windows1250UnassignedBytesAreC1Controls) {
  const std::string bytes = Chars({0x81, 0x83, 0x88, 0x90, 0x98});
  const String text = {0x81, 0x83, 0x88, 0x90, 0x98};
  EXPECT_EQ(CodePageToUnicode(1250, bytes), text);
  EXPECT_EQ(UnicodeToCodePage(1250, text), bytes);
  // Other C1 controls have no byte in 1250 (0x80 is the euro sign).
  EXPECT_EQ(UnicodeToCodePage(1250, String{0x80, 0x9F}), "??");
}

struct Unmappable {
  Word CodePage;
  String Text;
  std::string Expected;
};

TEST(WinCodePages, UnmappableCharactersBecomeTheDefault) {
  const Unmappable rows[] = {
      {1250, u"\u0416\u00E6", "??"},               // Ж æ: no best fit
      {1250, u"a\u4E2Db", "a?b"},                  // a Chinese character
      {1250, u"x\U0001F600y", "x?y"},              // a surrogate pair is one character
      {1250, String{u'a', 0xD800, u'b'}, "a?b"},   // lone high surrogate
      {1250, String{0xDC00, 0xD800}, "??"},        // reversed pair: two lone halves
      {28592, u"\u20AC", "?"},                     // no euro sign in ISO-8859-2
      {852, u"\u20AC\u0416", "??"},
      {28591, u"\u0416", "?"},                     // Ж is not Latin-1
      {20127, u"\u20ACx\u00E6", "?x?"},            // nothing above 7F in US-ASCII
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "code page " << row.CodePage << " text " << StringToUtf8(row.Text));
    bool usedDefault = false;
    EXPECT_EQ(UnicodeToCodePage(row.CodePage, row.Text, u'?', &usedDefault), row.Expected);
    EXPECT_TRUE(usedDefault);
  }
}

// Characters a page lacks are written as their best fit where they have
// one; only the rest become the default (which alone sets usedDefault).
TEST(WinCodePages, BestFit) {
  const struct {
    Word CodePage;
    const char* Utf8;
    const char* Hex;
    bool UsedDefault;
  } rows[] = {
      // The bank's text: quotes and the en dash have no byte in 852, ľ has.
      {852, "„Zľava“ – 10 %", "22 5A 96 61 76 61 22 20 2D 20 31 30 20 25", false},
      // 1250 holds these quotes and the dash itself.
      {1250, "„Zľava“ –", "84 5A BE 61 76 61 93 20 96", false},
      {20127, "‘a’ ‚b‛ «c» — −1", "27 61 27 20 27 62 27 20 22 63 22 20 2D 20 2D 31", false},
      {20127, "Čučoriedka Ťažký ôsmy", "43 75 63 6F 72 69 65 64 6B 61 20 54 61 7A 6B 79 20 6F 73 6D 79",
       false},
      {28591, "Łódź ŐŰ ħ", "4C F3 64 7A 20 4F 55 20 68", false},  // ó is Latin-1
      {852, "Ångström\u00A0ø", "41 6E 67 73 74 72 94 6D FF 6F", false},  // NBSP is FF in 852
      {20127, "a\u00A0b\u2009c", "61 20 62 20 63", false},             // spaces
      {852, "€ Ж ±", "3F 20 3F 20 3F", true},                          // no best fit
      {1250, "\xF0\x9F\x98\x80", "3F", true},                          // nor beyond the BMP
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "code page " << row.CodePage << " text " << row.Utf8);
    bool usedDefault = !row.UsedDefault;
    EXPECT_EQ(Hex(UnicodeToCodePage(row.CodePage, S(row.Utf8), u'?', &usedDefault)), row.Hex);
    EXPECT_EQ(usedDefault, row.UsedDefault);
  }
  // Without best fit every missing character is the default.
  bool usedDefault = false;
  EXPECT_EQ(UnicodeToCodePage(852, S("„a“–"), u'?', &usedDefault, WC_NO_BEST_FIT_CHARS), "?a??");
  EXPECT_TRUE(usedDefault);
  char buffer[8] = {};
  EXPECT_EQ(WideCharToMultiByte(20127, S("é"), buffer, sizeof buffer, u'?', nullptr, WC_NO_BEST_FIT_CHARS), 1u);
  EXPECT_EQ(buffer[0], '?');
  EXPECT_EQ(BestFitChar(u'\u201E'), u'"');
  EXPECT_EQ(BestFitChar(u'\u0150'), u'O');
  EXPECT_EQ(BestFitChar(u'\u0416'), 0);
  EXPECT_EQ(BestFitChar(u'a'), 0);
}

// Characters beyond the BMP are two code units but one byte: the output is
// sized by units and cut, and a caller's buffer of exactly the byte count
// is never overrun. Long texts, so that the output is on the heap where
// the sanitizer sees every byte past its end.
TEST(WinCodePages, SurrogatePairsNeverOverrunTheOutput) {
  String text;
  for (int i = 0; i < 1000; ++i) text += u"\U0001F600";
  text += u"end";
  for (Word cp : kSingleBytePages) {
    SCOPED_TRACE(cp);
    std::string expected(1000, '?');
    expected.append("end");
    EXPECT_EQ(UnicodeToCodePage(cp, text), expected);
    const size_t need = WideCharToMultiByte(cp, text, nullptr, 0);
    ASSERT_EQ(need, expected.size());
    std::vector<char> exact(need);
    EXPECT_EQ(WideCharToMultiByte(cp, text, exact.data(), exact.size()), need);
    EXPECT_EQ(std::string(exact.begin(), exact.end()), expected);
    std::vector<char> small(need - 1);
    EXPECT_EQ(WideCharToMultiByte(cp, text, small.data(), small.size()), 0u);
  }
}

TEST(WinCodePages, DefaultCharacterMustItselfFitThePage) {
  EXPECT_EQ(UnicodeToCodePage(1250, u"a\u4E2D", u'*'), "a*");
  EXPECT_EQ(UnicodeToCodePage(1250, u"a\u4E2D", u'\u010D'), Chars({'a', 0xE8}));  // č is in 1250
  EXPECT_EQ(UnicodeToCodePage(1250, u"a\u4E2D", u'\u4E2E'), "a?");
  EXPECT_EQ(UnicodeToCodePage(20127, u"\u00E6", u'\u00E9'), "?");  // é has no byte: not "e"
}

TEST(WinCodePages, Us_AsciiHighBytesDecodeToQuestionMarks) {
  EXPECT_EQ(CodePageToUnicode(20127, Chars({'A', 0x80, 0xE8, 0xFF, 'z'})), u"A???z");
}

TEST(WinCodePages, NulAndEmptyInputPassThrough) {
  for (Word cp : {Word(1250), Word(852), Word(20127), CP_UTF8}) {
    EXPECT_EQ(UnicodeToCodePage(cp, String(3, Char(0))), std::string(3, '\0'));
    EXPECT_EQ(CodePageToUnicode(cp, std::string(3, '\0')), String(3, Char(0)));
    EXPECT_EQ(UnicodeToCodePage(cp, u""), "");
    EXPECT_EQ(CodePageToUnicode(cp, ""), u"");
  }
}

// Each maximal invalid subsequence becomes one U+FFFD; the bytes after it
// are decoded afresh.
TEST(WinCodePages, Utf8InvalidInputIsReplaced) {
  struct Row {
    std::string Bytes;
    String Expected;
    const char* Why;
  };
  const Row rows[] = {
      {Chars({0x80}), u"\uFFFD", "stray continuation byte"},
      {Chars({'a', 0xBF, 'b'}), u"a\uFFFDb", "stray continuation inside text"},
      {Chars({0xC0, 0x80}), u"\uFFFD\uFFFD", "overlong NUL: C0 is never a lead byte"},
      {Chars({0xC1, 0xBF}), u"\uFFFD\uFFFD", "overlong 7F"},
      {Chars({0xE0, 0x80, 0x80}), u"\uFFFD\uFFFD\uFFFD", "overlong three-byte form"},
      {Chars({0xED, 0xA0, 0x80}), u"\uFFFD\uFFFD\uFFFD", "encoded surrogate D800"},
      {Chars({0xF4, 0x90, 0x80, 0x80}), u"\uFFFD\uFFFD\uFFFD\uFFFD", "above U+10FFFF"},
      {Chars({0xF5, 'a'}), u"\uFFFDa", "F5 is never a lead byte"},
      {Chars({0xFF, 0xFE}), u"\uFFFD\uFFFD", "FF FE"},
      {Chars({0xE2, 0x82}), u"\uFFFD", "truncated at the end: one replacement"},
      {Chars({0xE2, 0x82, 'A'}), u"\uFFFDA", "truncated before ASCII"},
      {Chars({0xF0, 0x9F, 0x98}), u"\uFFFD", "truncated four-byte form"},
      {Chars({0xC3, 0xC3, 0xA1}), u"\uFFFD\u00E1", "lead byte followed by a new sequence"},
      {Chars({0xEF, 0xBF, 0xBD}), u"\uFFFD", "a real U+FFFD stays one"},
      {Chars({0xF4, 0x8F, 0xBF, 0xBF}), u"\U0010FFFF", "the highest code point"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(CodePageToUnicode(CP_UTF8, row.Bytes), row.Expected) << row.Why;
    // The process's other UTF-8 entry (S(), the stream readers) is the same codec.
    EXPECT_EQ(Utf8ToString(row.Bytes), row.Expected) << row.Why;
  }
}

TEST(WinCodePages, Utf8EncodesLoneSurrogatesAsReplacement) {
  bool usedDefault = false;
  EXPECT_EQ(UnicodeToCodePage(CP_UTF8, String{u'a', 0xDC00, u'b'}, u'?', &usedDefault),
            Chars({'a', 0xEF, 0xBF, 0xBD, 'b'}));
  EXPECT_TRUE(usedDefault);
  EXPECT_EQ(UnicodeToCodePage(CP_UTF8, String{0xD83D}, u'?', &usedDefault),
            Chars({0xEF, 0xBF, 0xBD}));
  UnicodeToCodePage(CP_UTF8, u"\U0001F600", u'?', &usedDefault);
  EXPECT_FALSE(usedDefault);
}

// UTF-8 is written in bulk, runs of ASCII a block at a time: each kind of
// character, at every place around a block's edge, comes out as the
// decoder reads it back, as long as the counting call says, and only with
// room for all of it.
TEST(WinCodePages, Utf8EncodesEveryCharacterAtEveryPlace) {
  const struct {
    String Char;
    size_t Bytes;
    String ReadBack;
  } kinds[] = {
      {u"\u00E1", 2, u"\u00E1"},         {u"\u20AC", 3, u"\u20AC"},
      {u"\U0001F600", 4, u"\U0001F600"}, {String{Char(0xD83D)}, 3, u"\uFFFD"},  // a lone surrogate
  };
  for (const auto& kind : kinds) {
    for (size_t length = 0; length <= 9; ++length) {
      for (size_t at = 0; at <= length; ++at) {
        const String ascii(length, u'a');
        const String text = ascii.substr(0, at) + kind.Char + ascii.substr(at);
        SCOPED_TRACE(testing::Message() << "length " << length << ", at " << at << ", " << Hex(StringToUtf8(kind.ReadBack)));
        bool usedDefault = false;
        const std::string bytes = UnicodeToCodePage(CP_UTF8, text, u'?', &usedDefault);
        EXPECT_EQ(bytes.size(), length + kind.Bytes);
        EXPECT_EQ(usedDefault, kind.ReadBack != kind.Char);
        EXPECT_EQ(CodePageToUnicode(CP_UTF8, bytes), ascii.substr(0, at) + kind.ReadBack + ascii.substr(at));
        EXPECT_EQ(StringToUtf8(text), bytes);
        ASSERT_EQ(WideCharToMultiByte(CP_UTF8, text, nullptr, 0), bytes.size());
        std::vector<char> exact(bytes.size());
        EXPECT_EQ(WideCharToMultiByte(CP_UTF8, text, exact.data(), exact.size()), bytes.size());
        EXPECT_EQ(std::string(exact.begin(), exact.end()), bytes);
        std::vector<char> small(bytes.size() - 1);
        EXPECT_EQ(WideCharToMultiByte(CP_UTF8, text, small.data(), small.size()), 0u);
      }
    }
  }
}

TEST(WinCodePages, AnsiCodePageIs1250) {
  EXPECT_EQ(GetACP(), 1250);
  EXPECT_EQ(UnicodeToCodePage(CP_ACP, u"\u010D\u20AC"), Chars({0xE8, 0x80}));
  EXPECT_EQ(CodePageToUnicode(CP_ACP, Chars({0x9E})), u"\u017E");
  EXPECT_TRUE(IsCodePageSupported(CP_ACP));
  EXPECT_TRUE(IsSingleByteCodePage(CP_ACP));
}

TEST(WinCodePages, UnknownCodePagesAreRefused) {
  for (Word cp : {Word(437), Word(1252), Word(65000), Word(12345)}) {
    SCOPED_TRACE(cp);
    EXPECT_FALSE(IsCodePageSupported(cp));
    try {
      CodePageToUnicode(cp, "a");
      ADD_FAILURE() << "no exception";
    } catch (const EEncodingError& e) {
      EXPECT_EQ(e.Message(), u"Invalid code page");
    }
    EXPECT_THROW(UnicodeToCodePage(cp, u"a"), EEncodingError);
  }
  for (Word cp : {Word(1250), Word(28591), Word(28592), Word(852), Word(20127), CP_UTF8})
    EXPECT_TRUE(IsCodePageSupported(cp)) << cp;
  EXPECT_FALSE(IsSingleByteCodePage(CP_UTF8));
}

// A long text crosses every internal buffer boundary of the converters.
TEST(WinCodePages, LongTextRoundTrips) {
  String text;
  const String chunk = S("Žltý kôň úpel ďábelské ódy. 0123456789 ");
  while (text.size() < (1u << 20)) text += chunk;
  const std::string bytes = UnicodeToCodePage(1250, text);
  EXPECT_EQ(bytes.size(), text.size());
  EXPECT_EQ(CodePageToUnicode(1250, bytes), text);
}

}  // namespace
