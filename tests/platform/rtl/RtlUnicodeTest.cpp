#include "platform/rtl/RtlUnicode.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using namespace rtl;

// Each name's bytes as the file system holds them, and the string the
// framework shows for them.
TEST(RtlUnicode, FileNameBytesBecomeTheirStringAndComeBackWhole) {
  struct Case {
    const char* bytes;
    const char16_t* text;
  };
  const Case cases[] = {
      {"", u""},
      {"statement.CDF", u"statement.CDF"},
      {"V\xC3\xBDpis \xE2\x82\xAC.ap", u"V\u00FDpis \u20AC.ap"},       // valid UTF-8
      {"\xF0\x9F\x93\x84.ap", u"\U0001F4C4.ap"},                          // a pair
      {"V\xFDpis.ap", u"V\xDCFDpis.ap"},                                  // code page 1250's ý
      {"a\xC3", u"a\xDCC3"},                                              // cut at the end
      {"\xE2\x82.ap", u"\xDCE2\xDC82.ap"},                                // cut before a dot
      {"\xC0\xAF", u"\xDCC0\xDCAF"},                                      // an overlong "/" stays two bytes
      {"\xE0\x80\xAF", u"\xDCE0\xDC80\xDCAF"},                            // overlong in three
      {"\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},                            // an encoded surrogate
      {"\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},                  // above U+10FFFF
      {"\xF5\xFF\xFE", u"\xDCF5\xDCFF\xDCFE"},                            // never a lead
      {"\x80x", u"\xDC80x"},                                              // a stray continuation
      {"\xC3\xA9\xE9\xC3\xA9", u"\u00E9\xDCE9\u00E9"},                    // good, bad, good
      {"\xF0\x9F\x93\xFF", u"\xDCF0\xDC9F\xDC93\xDCFF"},                  // a pair cut by a bad byte
  };
  for (const Case& c : cases) {
    const std::string bytes = c.bytes;
    EXPECT_EQ(FileNameToString(bytes), String(c.text)) << bytes;
    EXPECT_EQ(StringToFileName(c.text), bytes) << bytes;
  }
}

// Names the file system cannot have come from: text typed or handed over
// by a host. A lone surrogate outside the range of kept bytes is written as
// U+FFFD, and no surrogate ever becomes a byte below 0x80 (a "/" or a NUL
// that would name another file).
TEST(RtlUnicode, TextWithOtherLoneSurrogatesNamesNoOtherFile) {
  struct Case {
    const char16_t* text;
    const char* bytes;
  };
  const Case cases[] = {
      {u"a\xD800", "a\xEF\xBF\xBD"},
      {u"\xDC2F", "\xEF\xBF\xBD"},                  // would be "/"
      {u"\xDC00x", "\xEF\xBF\xBDx"},                // would be NUL
      {u"\xDC7F", "\xEF\xBF\xBD"},
      {u"\xDBFF\xDFFF", "\xF4\x8F\xBF\xBF"},        // a pair stays a pair
      {u"\xD83D\xDCC4\xDCC4", "\xF0\x9F\x93\x84\xC4"},  // a pair, then a kept byte
      {u"\xDCC4\xD83D", "\xC4\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) EXPECT_EQ(StringToFileName(c.text), std::string(c.bytes));
}

// Every name of one or two bytes, and many longer ones drawn from the bytes
// that make UTF-8 and break it, come back as the same bytes; a name that is
// valid UTF-8 reads as the process's UTF-8 text does.
TEST(RtlUnicode, EveryNameSurvivesTheRoundTrip) {
  const auto check = [](const std::string& bytes) {
    const String text = FileNameToString(bytes);
    ASSERT_EQ(StringToFileName(text), bytes);
    const std::string utf8 = StringToUtf8(Utf8ToString(bytes));
    if (utf8 == bytes) {
      ASSERT_EQ(text, Utf8ToString(bytes));
    }
  };
  for (int a = 0; a < 256; ++a) {
    check(std::string(1, char(a)));
    for (int b = 0; b < 256; ++b) check(std::string{char(a), char(b)});
  }
  const unsigned char alphabet[] = {'a', '/', 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC2, 0xDF,
                                    0xE0, 0xE1, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
  std::mt19937 random(99);
  std::uniform_int_distribution<size_t> length(1, 9), pick(0, sizeof alphabet - 1);
  for (int n = 0; n < 100000; ++n) {
    std::string bytes(length(random), '\0');
    for (char& c : bytes) c = char(alphabet[pick(random)]);
    check(bytes);
  }
}

}  // namespace
