// One UTF-8 decoder for bytes fed piece by piece (TUtf8Decoder): it finds
// the first byte that is no UTF-8, and hands each well-formed sequence of
// several bytes, with the bytes around it, to a caller's test, stopping at
// the first the test takes. Its one test here, IsUtf8Evidence, tells UTF-8
// written under a one-byte code page (windows-1250, ISO-8859-2) from
// genuine code-page text whose bytes pair into UTF-8 by chance. Header
// only: the order reader (Core) and the statement reader (hbd) share it.
//
// The evidence rule, decided for the whole file. Each well-formed sequence
// of several bytes is read both ways, with the bytes around it: as UTF-8
// (is it a character a person writes there?) and in the code page (is it
// a capital and a sign or letter that a word of the region writes there?).
//   - Not the code page's (a capital glued after a small letter, a byte the
//     code page leaves undefined, a sign before a small letter, Â Ä Ĺ
//     ending a word or Â Ă Ä Ĺ beginning one before a small letter, two
//     or more sequences back to back of one non-Latin script, runs of
//     three-byte sequences, signs and letters no word makes, four bytes):
//     UTF-8, and the walk stops there. A file holding one is refused
//     whatever else it holds ("Novák" is "NovĂˇk", "Šport" "Ĺ port",
//     "Məmmədov" "MÉ™mmÉ™dov", "华为" "ĺŤŽä¸ş").
//   - Both readings are text ("Ač" and "AÄŤ", "DŮM" and "DĹ®M", "Я" and
//     "ĐŻ", "PRÍKAZY" and "PRĂŤKAZY"): UTF-8 only when no byte of the file
//     is ill-formed UTF-8. Genuine code-page text nearly always has one
//     (š, ž, ť alone; ú, ý, ř lead nothing).
//   - Not UTF-8 text (a Cyrillic, Greek or other non-Latin letter glued to a
//     Latin letter: "POZNAŃ”", "TORUŃ–B", "TEĎ…"; a three-byte character
//     inside a Latin word: "píšťala"; a combining accent on a letter that
//     never carries it: "PĚŠKY"; a Latin Extended-B letter between
//     capitals or alone before a no-break space, ellipsis or dash: "ČŠI",
//     "Blok Č - vchod"; a small letter after two capitals: "SPÄŤ"; Ŏ ŏ:
//     "DĹŽKA"): no evidence.
// Measured on the Slovak, Czech, Hungarian, Polish, German, Russian and
// Ukrainian messages of the system's translations (215,000 lines, each
// alone): no line in 1250 or ISO-8859-2 is taken for UTF-8, and every line
// in UTF-8 is but one (a click letter, "ǂUngkue"); beside a code-page
// line, 0.05-0.5% of the UTF-8 lines beyond ASCII (capitals, lone Cyrillic
// letters) are read in the code page.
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
  int Before2 = -1;           // the byte before that
  int After = -1;             // the byte after it; -1 at the end
  uint32_t PrevCp = 0;        // the sequence that ends where this one
  int PrevLength = 0;         // begins (0: none)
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
        Lead(p[i], fFed + i, i > 0 ? int(p[i - 1]) : fLast,
             i > 1 ? int(p[i - 2]) : i == 1 ? fLast : fLast2);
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
      if (--fNeed == 0) {
        fEnd = fFed + i;
        fEndCp = fSequence.Cp;
        fEndLength = fSequence.Length;
        if (fTest) fPending = true;
      }
    }
    if (n > 1) fLast2 = p[n - 2];
    else if (n == 1) fLast2 = fLast;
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
        // A character right after another is named from the first of them
        // (the run it stands in).
        fMatch = fSequence.PrevLength > 0 ? fPrevious : fSequence;
        fFound = true;
        break;
      case vMatchIfAllWellFormed:
        if (!fHasLater) fLater = fSequence;
        fHasLater = true;
        break;
      default: break;
    }
    fPrevious = fSequence;
  }

  void IllFormed(size_t at) {
    if (fIllFormed == size_t(-1)) fIllFormed = at;
  }

  void Lead(unsigned char b, size_t at, int before, int before2) {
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
    fSequence.Before2 = before2;
    fSequence.PrevLength = at == fEnd ? fEndLength : 0;
    fSequence.PrevCp = at == fEnd ? fEndCp : 0;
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
  int fLast = -1, fLast2 = -1;
  size_t fEnd = size_t(-1);  // where the last well-formed sequence ended
  uint32_t fEndCp = 0;
  int fEndLength = 0;
  unsigned char fLow = 0x80, fHigh = 0xBF;
  TUtf8Sequence fSequence;  // the one being read
  TUtf8Sequence fMatch, fLater, fPrevious;
};

namespace utf8latin {

// The class of a byte read in code page 1250 (iso: ISO-8859-2): 0 no
// letter (an ASCII sign, blank or digit, a sign beyond ASCII), 1 a
// capital, 2 a small letter, 3 a byte the code page leaves undefined or
// gives to a control.
inline int Class(int b, bool iso) {
  if (b < 0) return 0;
  if (b < 0x80) return b >= 'A' && b <= 'Z' ? 1 : b >= 'a' && b <= 'z' ? 2 : 0;
  if (b >= 0xC0) return b == 0xD7 || b == 0xF7 ? 0 : b <= 0xDE ? 1 : 2;
  if (iso) {
    if (b < 0xA0) return 3;
    switch (b) {
      case 0xA1: case 0xA3: case 0xA5: case 0xA6: case 0xA9: case 0xAA: case 0xAB: case 0xAC: case 0xAE: case 0xAF:
        return 1;
      case 0xB1: case 0xB3: case 0xB5: case 0xB6: case 0xB9: case 0xBA: case 0xBB: case 0xBC: case 0xBE: case 0xBF:
        return 2;
      default: return 0;
    }
  }
  switch (b) {
    case 0x81: case 0x83: case 0x88: case 0x90: case 0x98: return 3;
    case 0x8A: case 0x8C: case 0x8D: case 0x8E: case 0x8F: case 0xA3: case 0xA5: case 0xAA: case 0xAF: case 0xBC:
      return 1;
    case 0x9A: case 0x9C: case 0x9D: case 0x9E: case 0x9F: case 0xB3: case 0xB5: case 0xB9: case 0xBA: case 0xBE:
    case 0xBF:
      return 2;
    default: return 0;
  }
}

inline bool AsciiLetter(int b) { return b >= 0 && b < 0x80 && ((b | 0x20) >= 'a' && (b | 0x20) <= 'z'); }

// Whether a letter of Latin-1 or Latin Extended-A is a small one.
inline bool SmallLatin(uint32_t cp) {
  if (cp >= 0xDF && cp <= 0xFF) return cp != 0xF7;
  if ((cp >= 0x100 && cp <= 0x137) || (cp >= 0x14A && cp <= 0x177)) return (cp & 1) != 0;
  if ((cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E)) return (cp & 1) == 0;
  return cp == 0x138 || cp == 0x149 || cp == 0x17F;
}

// Whether the combining accent goes on the letter in a language written
// in decomposed form (c and U+030C for č).
inline bool AccentFits(uint32_t cp, int before) {
  if (!AsciiLetter(before)) return false;
  const char letter = char(before | 0x20);
  const char* on = nullptr;
  switch (cp) {
    case 0x300: case 0x302: on = "aeiou"; break;
    case 0x301: on = "aeiouyclnrszgkmpw"; break;
    case 0x303: on = "aoun"; break;
    case 0x306: on = "agu"; break;
    case 0x307: on = "zcegi"; break;
    case 0x308: on = "aeiouy"; break;
    case 0x30A: on = "au"; break;
    case 0x30B: on = "ou"; break;
    case 0x30C: on = "cdenrstzl"; break;
    case 0x327: on = "cst"; break;
    case 0x328: on = "aeiu"; break;
    default: return false;
  }
  return std::strchr(on, letter) != nullptr;
}

// Whether bytes C2-DF and 80-BF, with the bytes around them, are what a
// word in code page 1250 (iso: ISO-8859-2) writes: a capital (or ß, ×)
// and a sign or letter.
inline bool CodePageWord(const TUtf8Sequence& s, bool iso) {
  const int lead = Class(s.Bytes[0], iso), second = Class(s.Bytes[1], iso);
  const int before = Class(s.Before, iso), after = Class(s.After, iso);
  if (second == 3) return false;
  if (lead != 1) return true;             // ß or × and a sign or letter
  if (before == 2) return false;          // a capital after a small letter
  // Â Ă Ä Ĺ (the leads of UTF-8's Latin-1 and Latin Extended-A) begin no
  // word of the region before a small letter, and only Ă ends one.
  const int first = s.Bytes[0];
  if (second == 0) {
    // A capital ending a word before a sign; a sign before a small letter
    // only as an apostrophe or a dash.
    const int b = s.Bytes[1];
    if (first == 0xC2 || first == 0xC4 || first == 0xC5) return false;
    return after != 2 || (!iso && first != 0xC3 && (b == 0x92 || b == 0x96 || b == 0x97));
  }
  if (second == 1) return after != 2;     // two capitals in a word in capitals
  return before == 0 && first > 0xC5;    // a capital and a small letter begin a word
}

}  // namespace utf8latin

// Whether the sequence is evidence of UTF-8 written under a one-byte code
// page (the rule at the top of this file).
inline TUtf8Decoder::TVerdict IsUtf8Evidence(const TUtf8Sequence& s) {
  using V = TUtf8Decoder;
  namespace u = utf8latin;
  const uint32_t cp = s.Cp;
  for (int k = 1; k < s.Length; ++k)
    if (u::Class(s.Bytes[k], false) == 3) return V::vMatch;  // undefined in the code page
  if (s.Length == 4) return V::vMatch;
  if (s.Length == 3) {
    if ((cp >= 0x1E00 && cp <= 0x1EFF) || (cp >= 0x2000 && cp <= 0x2BFF) || (cp >= 0x3000 && cp <= 0x303F) ||
        (cp >= 0xFE00 && cp <= 0xFE0F) || cp == 0xFEFF || (cp >= 0xFF00 && cp <= 0xFFEF) || cp == 0xFFFD)
      return V::vMatch;
    // A run of sequences: a small letter of the code page and two signs or
    // letters, back to back with another, is no word ("ĺŤŽä¸ş" for "华为").
    if (s.PrevLength >= 2) return V::vMatch;
    // Glued to a Latin letter it is a word of the code page ("píšťala",
    // "déšť"); standing alone, both.
    return u::AsciiLetter(s.Before) || u::AsciiLetter(s.After) ? V::vNone : V::vMatchIfAllWellFormed;
  }
  const bool codePage = u::CodePageWord(s, false) || u::CodePageWord(s, true);
  const bool glued = u::AsciiLetter(s.Before) || u::AsciiLetter(s.After);
  bool utf8;
  if (cp >= 0x300 && cp <= 0x36F) {
    utf8 = u::AccentFits(cp, s.Before);
  } else if ((cp >= 0xA0 && cp <= 0x17F) || (cp >= 0x218 && cp <= 0x21B)) {
    // Ŏ ŏ: no European language writes them ("ĹŽ" of DĹŽKA in 1250). A
    // small letter after two capitals ("SPč" for SPÄŤ) or before a capital
    // ("PêUNE" for PĂŞUNE) is no text.
    const bool small = u::SmallLatin(cp);
    const bool afterTwoCapitals = s.Before >= 'A' && s.Before <= 'Z' && u::Class(s.Before2, false) != 0;
    const bool beforeCapital = s.After >= 'A' && s.After <= 'Z';
    utf8 = cp != 0x14E && cp != 0x14F && !(small && (afterTwoCapitals || beforeCapital));
  } else if (cp >= 0x180 && cp <= 0x2FF) {
    // Latin Extended-B, IPA, modifiers: among small letters ("Məmmədov",
    // "Xiǎo"), or alone before no sign that sets off a single letter (a
    // no-break space, an ellipsis, a dash: "Blok Č - vchod") and no letter
    // of either code page ("ČŽ").
    const int b = s.Bytes[1];
    utf8 = (s.Before >= 'a' && s.Before <= 'z') || (s.After >= 'a' && s.After <= 'z') ||
           (!glued && b != 0xA0 && b != 0x85 && b != 0x96 && b != 0x97 && u::Class(b, false) % 3 == 0 &&
            u::Class(b, true) % 3 == 0);
  } else {
    // Greek, Cyrillic, Armenian, Hebrew, Arabic and the rest: never glued
    // to a Latin letter; a run of one script is no code-page word.
    if (s.PrevLength == 2 && (s.PrevCp >> 7) == (cp >> 7) && s.PrevCp >= 0x370) return V::vMatch;
    utf8 = !glued;
  }
  // Neither reading is text: a non-Latin letter glued to a Latin one is
  // the code page's (another code page than these, CP852 "Tě" is "Tا");
  // a Latin letter is UTF-8 unless the file holds bytes that are no UTF-8.
  if (!codePage) return utf8 ? V::vMatch : cp >= 0x370 ? V::vNone : V::vMatchIfAllWellFormed;
  return utf8 ? V::vMatchIfAllWellFormed : V::vNone;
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
