#include <gtest/gtest.h>

#include <iconv.h>

#include <string>
#include <vector>

#include "base/lib/Core/uUtf8Latin.h"

namespace {

using namespace zt;

// The text converted from UTF-8 by the C library (not by the module's
// tables); empty when a character has no byte in the code page.
std::string Iconv(const std::string& utf8, const char* to) {
  iconv_t cd = ::iconv_open(to, "UTF-8");
  if (cd == iconv_t(-1)) return {};
  std::string in = utf8, out(utf8.size() * 4 + 16, '\0');
  char* ip = in.data();
  char* op = out.data();
  size_t il = in.size(), ol = out.size();
  const size_t done = ::iconv(cd, &ip, &il, &op, &ol);
  ::iconv_close(cd);
  if (done == size_t(-1)) return {};
  out.resize(out.size() - ol);
  return out;
}

// Whether the finder takes the bytes for UTF-8, fed whole and fed one byte
// at a time (a sequence and the bytes around it run across pieces); both
// must agree.
bool FoundUtf8(const std::string& bytes, std::string* character = nullptr) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  TUtf8LatinFinder whole, bytewise;
  whole.Feed(p, bytes.size());
  whole.End();
  for (size_t i = 0; i < bytes.size(); ++i) bytewise.Feed(p + i, 1);
  bytewise.End();
  EXPECT_EQ(whole.Found(), bytewise.Found()) << bytes;
  if (whole.Found()) {
    EXPECT_EQ(whole.Offset(), bytewise.Offset()) << bytes;
    if (character) *character = whole.Character();
  }
  return whole.Found();
}

// Texts of a Slovak or Czech bank's orders and statements: towns, firms,
// banks, descriptions with quotes, dashes, no-break spaces, the euro, and
// names of the neighbours' languages, in small letters and in capitals.
const char* const kCorpus[] = {
    "\u010C\u0160I Praha",                               // ČŠI Praha
    "Dod\u00E1vka \u201EKOL\u00C1\u010C\u201C 03",       // Dodávka „KOLÁČ“ 03
    "MRAV\u010C\u2013Ladce",                             // MRAVČ–Ladce
    "Tovar \u010C\u00A05",                               // Tovar Č<NBSP>5
    "Pek\u00E1re\u0148 \u201EKOL\u00C1\u010C\u201C Nitra",
    "\u010C\u017D Cargo",                                 // ČŽ
    "MRAV\u010C\u00A0\u2013 \u010C\u0164 s.r.o.",
    "\u00C9\u0160 \u00C9\u017D",
    "P\u0102\u015EUNE SRL",                              // PĂŞUNE
    "SP\u00C4\u0164 ZA TOVAR",                           // SPÄŤ
    "OP\u00C4\u0164 DEV\u00C4\u0164 P\u00C4\u0164DESIAT",
    "Z\u00C4\u0164 \u0160TEFAN",
    "D\u0139\u017DKA 5 m, d\u013A\u017Eka potrubia",   // DĹŽKA with small letters
    "D\u0139\u017DN\u00CDK",                             // DĹŽNÍK
    "\u00DAhrada fakt\u00FAry \u010D. 15, \u017Dilina",
    "Po\u0161tov\u00E1 3, Ko\u0161ice",
    "N\u00E1jom \u2013 marec 2024",
    "\u0160KODA AUTO a.s.",
    "\u017DELEZNICE SLOVENSKEJ REPUBLIKY",
    "V\u00DD\u0160KA s.r.o.",
    "\u00DA\u017DITOK 03/2024",
    "\u0164A\u017DBA \u0160TRKU",
    "\u201E\u010Caj\u201C \u2013 5 ks \u2026 3 \u20AC",
    "\u010Cierna nad Tisou",
    "\u0160a\u013Ea",
    "Ru\u017Eomberok",
    "\u0160t\u00FArovo",
    "\u017Dd\u00E1r nad S\u00E1zavou",
    "\u00DAst\u00ED nad Labem",
    "\u010Cesk\u00E9 Bud\u011Bjovice",
    "Hradec Kr\u00E1lov\u00E9",
    "P\u0159erov",
    "T\u0159inec",
    "\u010CEZ, a. s.",
    "\u010CSOB",
    "V\u0161eobecn\u00E1 \u00FAverov\u00E1 banka",
    "Slovensk\u00E1 sporite\u013E\u0148a",
    "Po\u0161tov\u00E1 banka",
    "Komer\u010Dn\u00ED banka",
    "\u010Cesk\u00E1 spo\u0159itelna",
    "Kraj Vyso\u010Dina",
    "Bratislava\u2013Petr\u017Ealka",
    "Nov\u00E9 Z\u00E1mky",
    "B\u00E1novce nad Bebravou",
    "Ve\u013Ek\u00FD Krt\u00ED\u0161",
    "Liptovsk\u00FD Mikul\u00E1\u0161",
    "Spi\u0161sk\u00E1 Nov\u00E1 Ves",
    "Ro\u017E\u0148ava",
    "P\u00FAchov",
    "Sere\u010F",
    "DUNAJSK\u00C1 STREDA",
    "VE\u013DK\u00DD KRT\u00CD\u0160",
    "LIPTOVSK\u00DD MIKUL\u00C1\u0160",
    "\u017D\u010E\u00C1R NAD S\u00C1ZAVOU",
    "\u010CESK\u00C9 BUD\u011AJOVICE",
    "\u00DAST\u00CD NAD LABEM",
    "P\u0158EROV",
    "T\u0158INEC",
    "\u0160T\u00DAROVO",
    "RO\u017D\u0147AVA",
    "NOV\u00C9 Z\u00C1MKY",
    "SERE\u010E",
    "\u010CIERNA NAD TISOU",
    "\u0160A\u013DA",
    "\u201EPek\u00E1re\u0148 u \u010Ci\u010Da\u201C",
    "Firma \u201E\u017D\u013DT\u00DD DOM\u201C",
    "Dl\u017En\u00E1 suma: 1\u00A0250,00 \u20AC",
    "\u00A7 5 ods. 2",
    "teplota 20 \u00B0C",
    "Hlavn\u00E1 1 \u2013 3",
    "Dunaszerdahely \u2013 Sz\u0151l\u0151 Kft., \u0150R\u00DCL\u0150",
    "KOM\u00C1RNO \u2013 KOM\u00C1ROM",
    "Gy\u0151r",
    "M\u00FCller GmbH, Stra\u00DFe 5",
    "GR\u00D6SSE \u00C4NDERUNG",
    "\u00D6sterreich",
    "\u0141\u00F3d\u017A, \u0141\u00D3D\u0179",
    "Gda\u0144sk, \u015Al\u0105sk, \u015AL\u0104SK",
    "Timi\u015Foara, \u0162ARA",
    "\u010Cakovec \u2013 \u0110AKOVO",
    "\u0160\u0164\u00DAR \u2013 \u201EP\u00C4\u0164\u201C",
    "Ob\u010Dianske zdru\u017Eenie \u201EKRA\u010C\u201C",
    "\u010C\u00EDslo \u00FA\u010Dtu: 19\u20131234567899/0200",
    "\u00C1\u010E\u00C9\u011A\u00CD\u0147\u00D3\u0158\u0160\u0164\u00DA\u016E\u00DD\u017D \u00E1\u010F\u00E9\u011B\u00ED\u0148\u00F3\u0159\u0161\u0165\u00FA\u016F\u00FD\u017E",
    "\u00C4\u0139\u013D\u0154\u00D4 \u00E4\u013A\u013E\u0155\u00F4",
    "Kaviare\u0148 \u201ECAF\u00C9\u201C",          // É“ after a letter
    "V\u011A\u0160TEC, v\u011Bštec",
    "PŘEDVINUTÍ\u2026",                                 // Í… is U+0345
};

// UTF-8 whose characters beyond ASCII are signs or letters of other
// scripts, each of which code page 1250 reads as two or three others.
const char* const kUtf8Only[] = {
    "Faktura 12\u2026",             // …
    "\u2022 najom",                 // •
    "Brand\u2122",                  // ™
    "\u041E\u043B\u0435\u043D\u0430 \u041F\u0435\u0442\u0440\u0435\u043D\u043A\u043E",
    "\u041F\u043B\u0430\u0442\u0456\u0436",
    "\u20AC 150",
    "\u0391\u03B8\u03AE\u03BD\u03B1",
    "\u010D. 5",                    // č alone
    "D\u016EM",                     // DŮM: in ISO-8859-2 the bytes of DĹŽ
    "OK \u2713",
    "\u2116 5",
    "Platba \U0001F600",
    "c\u030Cas",                    // č decomposed: c and a caron
    "Cafe \u0253",                  // ɓ standing alone
    "Timi\u0219oara",               // ș with a comma below
};

// Every text of the corpus in code page 1250 and in ISO-8859-2 is taken as
// the code page's, and in UTF-8 as UTF-8; UTF-8 of signs and other scripts
// is UTF-8 too.
TEST(Utf8UnderACodePage, RealTextsAreToldApart) {
  int codePage = 0, utf8 = 0;
  for (const char* text : kCorpus) {
    SCOPED_TRACE(text);
    for (const char* name : {"CP1250", "ISO-8859-2"}) {
      const std::string bytes = Iconv(text, name);
      if (bytes.empty()) continue;  // a character the code page lacks (… in ISO-8859-2)
      std::string character;
      EXPECT_FALSE(FoundUtf8(bytes, &character)) << name << ": read as UTF-8 \"" << character << "\"";
      ++codePage;
    }
    EXPECT_TRUE(FoundUtf8(text));
    ++utf8;
  }
  for (const char* text : kUtf8Only) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(FoundUtf8(text));
    ++utf8;
  }
  EXPECT_GT(codePage, 150);
  EXPECT_GT(utf8, 90);
}

// Where the code-page and the UTF-8 reading are the same bytes, a small
// letter inside a word in capitals is the code page's ("SPč" is no text),
// a capital is UTF-8 unless the file holds bytes that are no UTF-8 (its
// small letters), whose reading then decides.
TEST(Utf8UnderACodePage, ThePairsBothReadingsShareAreDecidedByTheRest) {
  const std::string dlzka = Iconv("D\u0139\u017DKA", "ISO-8859-2");  // C5 AE: "DŮKA" in UTF-8
  ASSERT_EQ(dlzka, "D\xC5\xAE" "KA");
  EXPECT_TRUE(FoundUtf8(dlzka));
  EXPECT_FALSE(FoundUtf8(dlzka + Iconv(" d\u013A\u017Eka", "ISO-8859-2")));
  EXPECT_FALSE(FoundUtf8(Iconv("SP\u00C4\u0164", "CP1250")));
  // Not inside a word in capitals: UTF-8.
  EXPECT_TRUE(FoundUtf8("\xC4\x8D" "as"));   // "čas", the bytes of "ÄŤ"
  EXPECT_TRUE(FoundUtf8("P\xC4\x8D" "a"));   // a small letter after it
}

// Code-page text whose capitals and signs pair into well-formed UTF-8: a
// Cyrillic, Greek or Latin-1 letter glued to Latin capitals (Polish Ń,
// Romanian Ă Î, Czech Ď before a quote, dash or ellipsis), a combining ring
// on a letter that never carries it (ĚŠ), a single capital before a no-break
// space or an ellipsis. Each is the code page's, alone in the file and
// beside a line of code-page text (which holds bytes that are no UTF-8).
TEST(Utf8UnderACodePage, CapitalsBeforeSignsOfTheCodePageAreNoUtf8) {
  const char* const texts[] = {
      "\u201EBUDEX POZNA\u0143\u201D",        // „BUDEX POZNAŃ”: Ń” is є
      "TORU\u0143\u2013Bydgoszcz",            // Ń– is і
      "KO\u0143\u2026",                       // Ń… is х
      "Sklep Pozna\u0144",
      "\u201ECASA NOU\u0102\u201D SRL",       // Ă” is Ô
      "A HOT\u0102R\u00CE\u201D",             // Î” is Δ
      "TE\u010E\u2026", "LO\u010E\u2026",     // Ď… is υ
      "P\u011A\u0160KY",                      // ĚŠ is a ring on P
      "Obec M\u011A\u0160ICE",
      "V\u011A\u0160TEC s.r.o.",
      "Blok \u010C\u00A0- vchod",             // Č<NBSP> is Ƞ
      "sektor \u010C\u00A0(sever)",
      "Tovar \u00C9\u00A0",                   // É<NBSP> is ɠ
      "Blok \u010C\u2026",                    // Č… is ȅ
      "DEV\u00C4\u0164\u201C", "\u201E\u010CKD\u201C", "RTV\u0160\u2013STV",
      "\u201EM\u00DCLLER & S\u00D6HNE\u201C \u2013 GR\u00DC\u00DFE",
      "\u201EK\u0150SZEGI \u0150RS\u00C9G\u201C \u2013 \u00DAJ",
      "\u201E\u0141\u00D3D\u0179 \u2013 \u015AWI\u0118TOKRZYSKA\u201C",
      "\u017B\u00D3\u0141TA \u0141\u0104KA",
      "\u0110UR\u0110EVAC \u2013 \u010CAKOVEC",
      "p\u00ED\u0161\u0165ala, d\u00E9\u0161\u0165",  // ED 9A 9D: Hangul in a word
  };
  const std::string other = Iconv("Ko\u0161ice", "CP1250");
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    for (const char* name : {"CP1250", "ISO-8859-2"}) {
      const std::string bytes = Iconv(text, name);
      if (bytes.empty()) continue;
      std::string character;
      EXPECT_FALSE(FoundUtf8(bytes, &character)) << name << ": read as UTF-8 \"" << character << "\"";
      EXPECT_FALSE(FoundUtf8(bytes + "\n" + other, &character)) << name << ": read as UTF-8 \"" << character << "\"";
    }
    EXPECT_TRUE(FoundUtf8(text));
  }
}

// UTF-8 of other scripts and of letters that no code-page word makes is
// found: a run of characters of one script (CJK, Hangul, Thai, Devanagari,
// Georgian, Armenian, Arabic, Hebrew), a capital of the code page glued to
// small letters (ə, ǎ), a byte the code page leaves undefined (Ґ), wide and
// mathematical letters, the ideographic space, the replacement character.
// Found also in a file whose other lines are code-page text (refused as
// mixed); the pairs both readings share (Ač is also AÄŤ) only where no
// byte is ill-formed.
TEST(Utf8UnderACodePage, OtherScriptsAndLettersNoWordMakesAreUtf8) {
  struct Case {
    const char* Text;
    bool AlsoBesideCodePage;
  } cases[] = {
      {"\u534E\u4E3A\u6280\u672F\u6709\u9650\u516C\u53F8", true},  // 华为技术有限公司
      {"\u682A\u5F0F\u4F1A\u793E", true},                          // 株式会社
      {"\uC0BC\uC131\uC804\uC790", true},                          // 삼성전자
      {"\u05E9\u05DC\u05D5\u05DD \u05D1\u05E2\"\u05DE", true},
      {"\u0634\u0631\u0643\u0629", true},                          // شركة
      {"\u0E1A\u0E23\u0E34\u0E29\u0E31\u0E17", true},              // บริษัท
      {"\u10D7\u10D1\u10D8\u10DA\u10D8\u10E1\u10D8", true},        // თბილისი
      {"\u0535\u0580\u0587\u0561\u0576", true},                    // Երևան
      {"\u092D\u093E\u0930\u0924", true},                          // भारत
      {"M\u0259mm\u0259dov", true},
      {"L\u01DA Xi\u01CEo", true},
      {"\u0490", true},                                            // Ґ
      {"\U0001D405\U0001D41A\U0001D424", true},                    // 𝐅𝐚𝐤
      {"\uFF21\uFF22\uFF23 s.r.o.", true},                         // ＡＢＣ
      {"Mu\uFFFDller", true},
      {"a\u3000b", true},
      {"Nov\u00E1k, \u017Dilina", true},
      {"\u0160t\u00FArovo", true},
      {"A\u010D je", false},                                       // the bytes of "AÄŤ je"
      {"A\u0165", false},                                          // "AĹĄ"
      {"D\u016EM", false},
      {"\u00A7 5", true},                                         // Â never ends a word
      {"\u042F", false},
  };
  const std::string other = Iconv("Ko\u0161ice", "CP1250");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_TRUE(FoundUtf8(c.Text));
    EXPECT_EQ(FoundUtf8(other + "\n" + c.Text), c.AlsoBesideCodePage);
  }
}

// The decoder finds the first byte that is no UTF-8 wherever the pieces are
// cut, and a character cut at the end.
TEST(Utf8UnderACodePage, TheFirstIllFormedByteIsFound) {
  struct Case {
    const char* Bytes;
    size_t At;  // npos: UTF-8
  } cases[] = {
      {"abc", size_t(-1)},
      {"\xC5\xA1t\xC3\xAD", size_t(-1)},
      {"ab\xE1" "c", 3},           // a lead broken off by "c"
      {"ab\x9A", 2},               // a byte that begins nothing
      {"abcdefgh\xC0\x80", 8},     // an overlong form
      {"\xED\xA0\x80", 1},         // a surrogate
      {"\xF4\x90\x80\x80", 1},     // beyond U+10FFFF
      {"ab\xE2\x82", 4},           // cut at the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Bytes);
    const std::string bytes = c.Bytes;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    TUtf8Decoder whole, bytewise;
    whole.Feed(p, bytes.size());
    whole.End();
    for (size_t i = 0; i < bytes.size(); ++i) bytewise.Feed(p + i, 1);
    bytewise.End();
    EXPECT_EQ(whole.FirstIllFormed(), c.At);
    EXPECT_EQ(bytewise.FirstIllFormed(), c.At);
  }
}

}  // namespace
