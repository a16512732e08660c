#include "platform/rtl/RtlLocale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "platform/rtl/RtlUnicode.h"

namespace {

using namespace rtl;

struct OrderCase {
  const char* a;  // UTF-8
  const char* b;
  int str;   // AnsiCompareStr(a, b)
  int text;  // AnsiCompareText(a, b)
};

TEST(RtlLocale, SlovakCollationOrder) {
  const OrderCase cases[] = {
      {"h", "ch", -1, -1},         // "ch" is one letter after "h"
      {"ch", "i", -1, -1},
      {"hrad", "chata", -1, -1},
      {"cz", "ch", -1, -1},        // ... so every "c" word comes before it
      {"Chata", "hrad", 1, 1},
      {"c", "č", -1, -1},          // "č" is a letter of its own after "c"
      {"cz", "ča", -1, -1},
      {"č", "d", -1, -1},
      {"a", "ä", -1, -1},
      {"ä", "b", -1, -1},
      {"o", "ô", -1, -1},
      {"ô", "p", -1, -1},
      {"Č", "č", 1, 0},            // case: lower first, equal without case
      {"a", "A", -1, 0},
      {"Ab", "aC", -1, -1},        // letters decide before case
      {"a", "B", -1, -1},          // not by code unit
      {"Z", "a", 1, 1},
      {"e", "é", -1, -1},          // accents count even without case
      {"ŽLTÝ", "žltý", 1, 0},
      {"", "a", -1, -1},
      {"abc", "abc", 0, 0},
      {"a b", "ab", -1, -1},       // blanks sort before letters, they are not ignored
      {"1", "a", -1, -1},
      {"9", "10", 1, 1},           // digits one by one
  };
  for (const auto& c : cases) {
    const String a = S(c.a), b = S(c.b);
    EXPECT_EQ(AnsiCompareStr(a, b), c.str) << c.a << " vs " << c.b;
    EXPECT_EQ(AnsiCompareStr(b, a), -c.str) << c.b << " vs " << c.a;
    EXPECT_EQ(AnsiCompareText(a, b), c.text) << c.a << " vs " << c.b;
    EXPECT_EQ(AnsiSameStr(a, b), c.str == 0) << c.a << " vs " << c.b;
    EXPECT_EQ(AnsiSameText(a, b), c.text == 0) << c.a << " vs " << c.b;
  }
}

TEST(RtlLocale, SortsAWordListInSlovakOrder) {
  std::vector<String> words;
  for (const char* w : {"chlieb", "cesta", "Čaj", "hora", "ihla", "čaj", "ďateľ", "dom", "Ano", "ano"})
    words.push_back(S(w));
  std::sort(words.begin(), words.end(),
            [](const String& x, const String& y) { return AnsiCompareStr(x, y) < 0; });
  std::vector<String> expected;
  // "ď" is no letter of its own: it differs from "d" only by its accent.
  for (const char* w : {"ano", "Ano", "cesta", "čaj", "Čaj", "ďateľ", "dom", "hora", "chlieb", "ihla"})
    expected.push_back(S(w));
  EXPECT_EQ(words, expected);
}

TEST(RtlLocale, CaseMappingKeepsTheLength) {
  const std::pair<const char*, const char*> upper[] = {
      {"žltý kôň úpel ďábelské ódy", "ŽLTÝ KÔŇ ÚPEL ĎÁBELSKÉ ÓDY"},
      {"straße", "STRAßE"},  // one to one: no "SS"
      {"abc123-_", "ABC123-_"},
      {"", ""},
  };
  for (auto [in, out] : upper) {
    EXPECT_EQ(AnsiUpperCase(S(in)), S(out)) << in;
    EXPECT_EQ(AnsiLowerCase(S(out)), AnsiLowerCase(S(in))) << in;
  }
  EXPECT_EQ(AnsiLowerCase(S("ĽUBOŠ ČIŽMÁR")), S("ľuboš čižmár"));
  EXPECT_EQ(AnsiUpperCase(u"\U00010428"), u"\U00010400");  // a surrogate pair maps as one letter
}

TEST(RtlLocale, EachThreadCompares) {
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i)
        if (AnsiCompareStr(S("chata"), S("hrad")) != 1 || AnsiCompareText(S("Č"), S("č")) != 0) ++wrong;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong, 0);
}

}  // namespace
