#include "platform/rtl/RtlLocale.h"

#include <gtest/gtest.h>

#include <unicode/ucol.h>

#include <algorithm>
#include <random>
#include <thread>

#include "platform/rtl/RtlUnicode.h"
#include "TestSupport.h"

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

// Texts of printable ASCII characters are compared without ICU; they must
// sort exactly as the Slovak collator sorts them, at both strengths: every
// text of one or two such characters, and many longer ones rich in "c",
// "h", case and punctuation. Sorted by the collator, each neighbouring pair
// must compare alike (which, both orders being total, makes them the same
// order on the whole set).
TEST(RtlLocale, AsciiTextsSortAsTheSlovakCollatorSortsThem) {
  std::vector<String> texts{String()};
  for (Char a = 0x20; a < 0x7F; ++a) {
    texts.push_back(String(1, a));
    for (Char b = 0x20; b < 0x7F; ++b) texts.push_back(String{a, b});
  }
  const std::u16string alphabet = u"cChHhcCaAzZ09 -_.,/\\'~$sS";
  std::mt19937 random(38);
  for (int i = 0; i < 6000; ++i) {
    String t(random() % 9, u' ');
    for (Char& c : t) c = alphabet[random() % alphabet.size()];
    texts.push_back(t);
  }
  for (const bool ignoreCase : {false, true}) {
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open("sk", &status);
    ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    ucol_setStrength(collator, ignoreCase ? UCOL_SECONDARY : UCOL_TERTIARY);
    const auto icu = [collator](const String& a, const String& b) {
      const UCollationResult r = ucol_strcoll(collator, a.data(), int32_t(a.size()), b.data(), int32_t(b.size()));
      return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
    };
    std::vector<String> sorted = texts;
    std::stable_sort(sorted.begin(), sorted.end(), [&](const String& a, const String& b) { return icu(a, b) < 0; });
    int mismatches = 0;
    for (size_t i = 1; i < sorted.size() && mismatches < 10; ++i) {
      const String& a = sorted[i - 1];
      const String& b = sorted[i];
      const int ours = ignoreCase ? AnsiCompareText(a, b) : AnsiCompareStr(a, b);
      const int theirs = icu(a, b);
      if (ours != theirs) {
        ++mismatches;
        ADD_FAILURE() << "\"" << U8(a) << "\" vs \"" << U8(b) << "\": " << ours << ", the collator " << theirs
                      << (ignoreCase ? " (case-blind)" : "");
      }
      EXPECT_EQ(ignoreCase ? AnsiSameText(a, b) : AnsiSameStr(a, b), theirs == 0);
    }
    // Sorted by our comparison, the same input comes out in the very same
    // sequence.
    std::vector<String> ours = texts;
    std::stable_sort(ours.begin(), ours.end(), [&](const String& a, const String& b) {
      return (ignoreCase ? AnsiCompareText(a, b) : AnsiCompareStr(a, b)) < 0;
    });
    EXPECT_TRUE(ours == sorted) << (ignoreCase ? "case-blind" : "case-sensitive");
    ucol_close(collator);
  }
  // Case mapping of ASCII texts changes the letters only.
  EXPECT_EQ(AnsiUpperCase(u"ch-Ab_z~9"), u"CH-AB_Z~9");
  EXPECT_EQ(AnsiLowerCase(u"CH-Ab_Z~9"), u"ch-ab_z~9");
}

// A list of texts in which some go the ASCII way and some through the
// collator (accents, control characters, characters beyond Latin) sorts,
// shuffled in any order, into exactly the sequence the Slovak collator
// gives, at both strengths.
TEST(RtlLocale, MixedTextsSortAsTheSlovakCollatorSortsThem) {
  const char* const table[] = {
      "chata", "Chata", "CHATA", "cHata", "hrad", "Hrad", "hrách", "čaj", "Čaj", "cukor", "Cukor", "ciel",
      "dom", "ďaleko", "Dom", "ihla", "íver", "I", "i", "lano", "ľan", "Ľan", "Lano", "o", "ó", "ô", "ö",
      "rak", "ŕba", "s", "š", "Š", "S", "t", "ť", "z", "ž", "Z", "Ž", "a", "á", "ä", "A", "Á", "Ä", "ab", "a b",
      "a-b", "a_b", "a\tb", "a\tc", "ab\n", "1", "10", "2", "½", "²", "x1", "x01", "X1", "", " ", "  ",
      "-", "_", ".", "~", "$", "€", "€1", "$1", "α", "Ω", "я", "中", "ch ch", "ch-ch", "c h", "cH", "Ch",
      "CH", "ch", "h", "ci", "cz", "čh", "chč", "Faktura 12", "faktúra 12", "Faktura 2", "FAKTURA 12",
  };
  std::vector<String> texts;
  for (const char* t : table) texts.push_back(Utf8ToString(t));
  std::mt19937 random(38);
  for (const bool ignoreCase : {false, true}) {
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open("sk", &status);
    ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    ucol_setStrength(collator, ignoreCase ? UCOL_SECONDARY : UCOL_TERTIARY);
    const auto byCollator = [collator](const String& a, const String& b) {
      return ucol_strcoll(collator, a.data(), int32_t(a.size()), b.data(), int32_t(b.size())) == UCOL_LESS;
    };
    const auto byUs = [ignoreCase](const String& a, const String& b) {
      return (ignoreCase ? AnsiCompareText(a, b) : AnsiCompareStr(a, b)) < 0;
    };
    // The sort keys, compared as bytes, give the same sequence.
    const auto byKey = [ignoreCase](const String& a, const String& b) {
      return ignoreCase ? AnsiTextSortKey(a) < AnsiTextSortKey(b) : AnsiStrSortKey(a) < AnsiStrSortKey(b);
    };
    for (int round = 0; round < 5; ++round) {
      std::shuffle(texts.begin(), texts.end(), random);
      std::vector<String> expected = texts, got = texts, keyed = texts;
      std::stable_sort(expected.begin(), expected.end(), byCollator);
      std::stable_sort(got.begin(), got.end(), byUs);
      std::stable_sort(keyed.begin(), keyed.end(), byKey);
      ASSERT_EQ(got.size(), expected.size());
      for (size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(U8(got[i]), U8(expected[i])) << "at " << i << (ignoreCase ? " (case-blind)" : "");
        ASSERT_EQ(U8(keyed[i]), U8(expected[i])) << "key at " << i << (ignoreCase ? " (case-blind)" : "");
      }
    }
    ucol_close(collator);
  }
}

}  // namespace
