// One UTF-8 decoder for bytes fed piece by piece (TUtf8Decoder): it finds
// the first byte that is no UTF-8, and hands each well-formed sequence of
// several bytes, with the bytes around it, to a caller's test, stopping at
// the first the test takes. Its one test here, IsUtf8Evidence, tells UTF-8
// written under a one-byte code page (windows-1250, ISO-8859-2) from
// genuine code-page text whose bytes pair into UTF-8 by chance. Header
// only: the order reader (Core) and the statement reader (hbd) share it.
//
// The evidence rule. Read with code page 1250 or ISO-8859-2, a sequence of
// two bytes is a capital letter (C2-DF: Â Ă Ä Ĺ ... Č É ... Ý ß) followed
// by a byte 80-BF: a sign (“ – … NBSP § °) or one of the letters Š Ť Ž Ľ Ł
// Ą Ş Ż š ť ž ľ ł ą ş ż. Genuine text writes such pairs in words in
// capitals and before quotes and dashes (ČŠI, KOLÁČ“, MRAVČ–, DĹŽKA, SPÄŤ,
// PĂŞUNE). A sequence counts as UTF-8 only when it decodes to a character
// a person writes in a text of these banks and the code-page reading of the
// same bytes is no such text:
//   - two bytes into Latin-1 (U+00A0-U+00FF), Latin Extended-A (U+0100-
//     U+017F, not Ŏ ŏ, which no European language writes: "ĹŽ" of DĹŽKA
//     in 1250), Romanian Ș ș Ț ț (U+0218-U+021B), Greek (U+0386-U+03CE)
//     or basic Cyrillic (U+0400-U+045F). Some of these pairs are also two
//     capitals that words in capitals write (ĂŞ, ÄŤ in 1250 and in
//     ISO-8859-2, ĹŽ in ISO-8859-2, ÎŞ, ĹĽ of an alphabet); after
//     a capital (A-Z, or a code-page capital C0-DE) and before no small
//     letter a-z, a small letter of UTF-8 there is no evidence ("SPÄŤ" is
//     "SPč", "PĂŞUNE" "Pêune": no UTF-8 text writes them), and a capital
//     counts only when no byte of the file is ill-formed UTF-8 ("DĹŽKA" in
//     ISO-8859-2 is the bytes of "DŮKA": genuine code-page text has its
//     small letters, which are no UTF-8, elsewhere);
//   - two bytes into Latin Extended-B, IPA or a spacing modifier (U+0180-
//     U+02FF) standing alone, with no letter or digit and no byte beyond
//     ASCII on either side, whose second byte is a sign in the code page
//     ("Cafe ɓ"; "É“" of "CAFÉ“" has a letter before it, "Č<NBSP>5" a digit
//     after it, "ČŽ" is two capitals);
//   - a combining accent U+0300-U+030C after a letter A-Z, a-z (text in
//     decomposed form: "c" and U+030C for "č"); after a capital only when
//     no byte is ill-formed ("VĚŠTEC" in the code page);
//   - three bytes into Latin Extended Additional (U+1E00-U+1EFF), the
//     punctuation, currency, letter-like, arrow, technical, box, shape and
//     dingbat signs (U+2000-U+2BFF: – “ „ … • € ™ № → ✓) or a byte-order
//     mark (U+FEFF): "â€", "â„", "âś", "ď»ż" in the code page;
//   - four bytes into pictographs (U+1F000-U+1FFFF), "đź" in the code page.
// Latin Extended-B and IPA inside words, other accents, Armenian, Hebrew,
// Arabic and Syriac pairs (leads C6-CD, D2-DF: Č É Í Ó Ú Ý before a sign or Š Ž; "Í…" is
// U+0345) and other three-byte characters ("plášť" is E1 9A 9D, Ogham;
// "déšť" a CJK sign) are what the code page pairs into, not what a person
// writes here. Measured on the Slovak, Czech, Hungarian, Polish and German
// messages of the system's translations (106,000 lines, each alone): no
// line in 1250 or ISO-8859-2 is taken for UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace zt {

// One well-formed sequence of several bytes.
struct TUtf8Sequence {
  uint32_t Cp = 0;            // the code point
  size_t Offset = 0;          // its first byte's offset among the bytes fed
  unsigned char Bytes[4] = {};
  int Length = 0;
  int Before = -1;            // the byte before it; -1 at the start
  int After = -1;             // the byte after it; -1 at the end
};

class TUtf8Decoder {
 public:
  // What a test says of a sequence: nothing, a match (the walk stops
  // there), or a match only if no byte of all those fed is ill-formed (the
  // first such is kept, and taken at the end when none was met).
  enum TVerdict { vNone, vMatch, vMatchIfAllWellFormed };
  using TTest = TVerdict (*)(const TUtf8Sequence&);

  // `test`: which sequence to stop at (none: only the first ill-formed
  // byte is looked for, and the walk stops there).
  explicit TUtf8Decoder(TTest test = nullptr) : fTest(test) {}

  // Looks at the next `n` bytes; a sequence may run on into the next call.
  void Feed(const unsigned char* p, size_t n) {
    size_t i = 0;
    while (!Done() && i < n) {
      if (fPending) {
        fPending = false;
        fSequence.After = p[i];
        Judge();
        continue;
      }
      if (fNeed == 0) {
        // ASCII goes eight bytes at a time.
        while (i + 8 <= n) {
          uint64_t word;
          std::memcpy(&word, p + i, 8);
          if ((word & 0x8080808080808080ull) != 0) break;
          i += 8;
        }
        if (i >= n) break;
        Lead(p[i], fFed + i, i > 0 ? int(p[i - 1]) : fLast);
        ++i;
        continue;
      }
      const unsigned char b = p[i];
      if (b < fLow || b > fHigh) {
        // The sequence breaks off at this byte, which starts afresh.
        IllFormed(fFed + i);
        fNeed = 0;
        continue;
      }
      fLow = 0x80;
      fHigh = 0xBF;
      fSequence.Cp = fSequence.Cp << 6 | (b & 0x3F);
      fSequence.Bytes[fSequence.Length++] = b;
      ++i;
      if (--fNeed == 0 && fTest) fPending = true;
    }
    if (n > 0) fLast = p[n - 1];
    fFed += n;
  }

  // All bytes are fed: a sequence at the very end is tested (nothing after
  // it), one cut off there is no UTF-8.
  void End() {
    if (Done()) return;
    if (fPending) {
      fPending = false;
      fSequence.After = -1;
      Judge();
    }
    if (fNeed > 0) {
      IllFormed(fFed);
      fNeed = 0;
    }
    if (!fFound && fHasLater && fIllFormed == size_t(-1)) {
      fMatch = fLater;
      fFound = true;
    }
  }

  // The test took a sequence; no more bytes change the finding.
  bool Found() const { return fFound; }
  const TUtf8Sequence& Match() const { return fMatch; }
  // Where the bytes stop being UTF-8: the offset of the first byte that can
  // begin no character or breaks off a sequence begun before it, or the
  // end of the bytes when their last character is cut; npos when they are
  // UTF-8.
  size_t FirstIllFormed() const { return fIllFormed; }

  // The match's bytes as "C3 AD" and the character they decode to, in UTF-8.
  std::string Bytes() const {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string s;
    for (int k = 0; k < fMatch.Length; ++k) {
      if (k) s += ' ';
      s += kHex[fMatch.Bytes[k] >> 4];
      s += kHex[fMatch.Bytes[k] & 15];
    }
    return s;
  }
  std::string Character() const {
    return std::string(reinterpret_cast<const char*>(fMatch.Bytes), size_t(fMatch.Length));
  }
  size_t Offset() const { return fMatch.Offset; }

 private:
  // With a test the walk ends at its match, without one at the first byte
  // that is no UTF-8.
  bool Done() const { return fTest ? fFound : fIllFormed != size_t(-1); }

  void Judge() {
    switch (fTest(fSequence)) {
      case vMatch:
        fMatch = fSequence;
        fFound = true;
        break;
      case vMatchIfAllWellFormed:
        if (!fHasLater) fLater = fSequence;
        fHasLater = true;
        break;
      default: break;
    }
  }

  void IllFormed(size_t at) {
    if (fIllFormed == size_t(-1)) fIllFormed = at;
  }

  void Lead(unsigned char b, size_t at, int before) {
    if (b < 0x80) return;
    fLow = 0x80;
    fHigh = 0xBF;
    uint32_t cp = 0;
    if (b >= 0xC2 && b <= 0xDF) {
      fNeed = 1;
      cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      fNeed = 2;
      cp = b & 0x0F;
      if (b == 0xE0) fLow = 0xA0;   // no overlong forms
      if (b == 0xED) fHigh = 0x9F;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
      fNeed = 3;
      cp = b & 0x07;
      if (b == 0xF0) fLow = 0x90;
      if (b == 0xF4) fHigh = 0x8F;  // nothing beyond U+10FFFF
    } else {
      IllFormed(at);  // no lead byte of UTF-8
      return;
    }
    fSequence.Cp = cp;
    fSequence.Offset = at;
    fSequence.Before = before;
    fSequence.Bytes[0] = b;
    fSequence.Length = 1;
  }

  TTest fTest;
  size_t fFed = 0;
  size_t fIllFormed = size_t(-1);
  bool fFound = false;
  bool fPending = false;
  bool fHasLater = false;
  int fNeed = 0;
  int fLast = -1;
  unsigned char fLow = 0x80, fHigh = 0xBF;
  TUtf8Sequence fSequence;  // the one being read
  TUtf8Sequence fMatch, fLater;
};

// Whether the sequence is evidence of UTF-8 written under a one-byte code
// page (the rule at the top of this file).
inline TUtf8Decoder::TVerdict IsUtf8Evidence(const TUtf8Sequence& s) {
  using V = TUtf8Decoder;
  const uint32_t cp = s.Cp;
  if (s.Length == 3)
    return (cp >= 0x1E00 && cp <= 0x1EFF) || (cp >= 0x2000 && cp <= 0x2BFF) || cp == 0xFEFF ? V::vMatch
                                                                                              : V::vNone;
  if (s.Length == 4) return cp >= 0x1F000 && cp <= 0x1FFFF ? V::vMatch : V::vNone;
  const bool capitalBefore = (s.Before >= 'A' && s.Before <= 'Z') || (s.Before >= 0xC0 && s.Before <= 0xDE && s.Before != 0xD7);
  const bool smallAfter = s.After >= 'a' && s.After <= 'z';
  // A combining accent after a letter: text in decomposed form ("c" and
  // U+030C for "č"); after a capital, "VĚŠTEC" in the code page.
  if (cp >= 0x300 && cp <= 0x30C) {
    if ((s.Before | 0x20) < 'a' || (s.Before | 0x20) > 'z') return V::vNone;
    return capitalBefore && !smallAfter ? V::vMatchIfAllWellFormed : V::vMatch;
  }
  // Romanian Ș ș Ț ț (U+0218-U+021B) are "Č" before an unassigned byte, ™,
  // š or › in 1250.
  const bool latin = (cp >= 0xA0 && cp <= 0x17F && cp != 0x14E && cp != 0x14F) || (cp >= 0x218 && cp <= 0x21B);
  const bool greek = cp >= 0x386 && cp <= 0x3CE;
  const bool cyrillic = cp >= 0x400 && cp <= 0x45F;
  // Latin Extended-B, IPA and spacing modifiers standing alone between
  // blanks or signs ("Cafe ɓ"): in the code page a capital glued to a sign
  // with neither a letter nor a digit on either side, which no word is
  // ("KOLÁČ“", "Č<NBSP>5" have one; "ČŽ" is two letters).
  if (cp >= 0x180 && cp <= 0x2FF && !latin) {
    // The letters of 1250 and ISO-8859-2 among the bytes 80-BF.
    static constexpr unsigned char kLetters[] = {0x8A, 0x8C, 0x8D, 0x8E, 0x8F, 0x9A, 0x9C, 0x9D, 0x9E, 0x9F,
                                                 0xA1, 0xA3, 0xA5, 0xA6, 0xA9, 0xAA, 0xAB, 0xAC, 0xAE, 0xAF,
                                                 0xB1, 0xB3, 0xB5, 0xB6, 0xB9, 0xBA, 0xBB, 0xBC, 0xBE, 0xBF};
    const auto alone = [](int b) {
      return b < 0 || (b < 0x80 && !((b | 0x20) >= 'a' && (b | 0x20) <= 'z') && !(b >= '0' && b <= '9'));
    };
    return alone(s.Before) && alone(s.After) && !std::memchr(kLetters, s.Bytes[1], sizeof kLetters) ? V::vMatch
                                                                                                     : V::vNone;
  }
  if (!latin && !greek && !cyrillic) return V::vNone;
  // The pairs of capitals that words in capitals of the region's languages
  // write and UTF-8 reads as a letter of these blocks: ĂŞ (Romanian), ÄŤ
  // (Slovak PÄŤ, SPÄŤ; 1250 and ISO-8859-2), ĹŽ (Slovak DĹŽKA, ISO-8859-2;
  // in 1250 it is Ŏ, no evidence), ÎŞ (Romanian ÎŞI), ĹĽ (the Slovak
  // alphabet written out, 1250 and ISO-8859-2).
  static constexpr uint16_t kCapitalPairs[] = {0xC3AA, 0xC48D, 0xC4AB, 0xC5AE, 0xCEAA, 0xC5BC, 0xC5A5};
  const uint16_t pair = uint16_t(s.Bytes[0] << 8 | s.Bytes[1]);
  bool twoCapitals = false;
  for (const uint16_t p : kCapitalPairs) twoCapitals = twoCapitals || p == pair;
  if (!twoCapitals || !capitalBefore || smallAfter) return V::vMatch;
  // Two capitals inside a word in capitals. As UTF-8 a small letter there
  // ("PÄŤ" is "Pč") is no text; a capital ("DĹŽKA" in ISO-8859-2 is "DŮKA")
  // is, unless the bytes elsewhere are no UTF-8.
  bool small = false;
  if (cp >= 0xDF && cp <= 0xFF)
    small = cp != 0xF7;
  else if ((cp >= 0x100 && cp <= 0x137) || (cp >= 0x14A && cp <= 0x177))
    small = (cp & 1) != 0;
  else if ((cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E))
    small = (cp & 1) == 0;
  else if (cp == 0x138 || cp == 0x149 || cp == 0x17F)
    small = true;
  else if (greek)
    small = cp >= 0x3AC;
  else if (cyrillic)
    small = cp >= 0x430;
  return small ? V::vNone : V::vMatchIfAllWellFormed;
}

// Finds UTF-8 written under a one-byte code page: the first sequence that
// IsUtf8Evidence takes. Bytes that are no UTF-8 are stepped over, so a
// file of code-page text with UTF-8 rows in it, or UTF-8 with one character
// cut in two, is found too.
class TUtf8LatinFinder : public TUtf8Decoder {
 public:
  TUtf8LatinFinder() : TUtf8Decoder(IsUtf8Evidence) {}
};

}  // namespace zt
