// Finds UTF-8 written under a one-byte code page: the first well-formed
// UTF-8 sequence of several bytes that decodes to a Latin letter or sign
// (U+00A0-U+024F, the dashes and quotation marks U+2013-U+201E, the euro
// sign). Read with the code page, such a sequence is mojibake ("Ă­" for
// "í"). Sequences that decode to other scripts do not count: genuine code
// page text pairs into them by chance ("ÝŠ" in windows-1250 is U+074A).
// Bytes that are no UTF-8 are stepped over, so a file of code-page text
// with UTF-8 rows in it, or UTF-8 with one character cut in two, is found
// too. Header only: the order reader (Core) and the statement reader (hbd)
// share it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace zt {

class TUtf8LatinFinder {
 public:
  // Looks at the next `n` bytes; a sequence may run on into the next call.
  void Feed(const unsigned char* p, size_t n) {
    size_t i = 0;
    while (!fFound && i < n) {
      if (fNeed == 0) {
        // ASCII goes eight bytes at a time.
        while (i + 8 <= n) {
          uint64_t word;
          std::memcpy(&word, p + i, 8);
          if ((word & 0x8080808080808080ull) != 0) break;
          i += 8;
        }
        if (i >= n) break;
        Lead(p[i], fFed + i);
        ++i;
        continue;
      }
      const unsigned char b = p[i];
      if (b < fLow || b > fHigh) {
        // The sequence breaks off: the byte starts afresh.
        fNeed = 0;
        continue;
      }
      fLow = 0x80;
      fHigh = 0xBF;
      fCp = fCp << 6 | (b & 0x3F);
      fBytes[fLength++] = b;
      ++i;
      if (--fNeed == 0 && IsLatin(fCp)) fFound = true;
    }
    fFed += n;
  }

  // A sequence was found; no more bytes change the finding.
  bool Found() const { return fFound; }
  // Its first byte's offset among the bytes fed, its bytes as "C3 AD" and
  // the character they decode to, in UTF-8.
  size_t Offset() const { return fStart; }
  std::string Bytes() const {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string s;
    for (int k = 0; k < fLength; ++k) {
      if (k) s += ' ';
      s += kHex[fBytes[k] >> 4];
      s += kHex[fBytes[k] & 15];
    }
    return s;
  }
  std::string Character() const { return std::string(reinterpret_cast<const char*>(fBytes), size_t(fLength)); }

  static bool IsLatin(uint32_t cp) {
    return (cp >= 0xA0 && cp <= 0x24F) || (cp >= 0x2013 && cp <= 0x201E) || cp == 0x20AC;
  }

 private:
  void Lead(unsigned char b, size_t at) {
    if (b < 0x80) return;
    fLow = 0x80;
    fHigh = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
      fNeed = 1;
      fCp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      fNeed = 2;
      fCp = b & 0x0F;
      if (b == 0xE0) fLow = 0xA0;   // no overlong forms
      if (b == 0xED) fHigh = 0x9F;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
      fNeed = 3;
      fCp = b & 0x07;
      if (b == 0xF0) fLow = 0x90;
      if (b == 0xF4) fHigh = 0x8F;  // nothing beyond U+10FFFF
    } else {
      return;  // no lead byte of UTF-8
    }
    fStart = at;
    fBytes[0] = b;
    fLength = 1;
  }

  size_t fFed = 0;
  size_t fStart = 0;
  bool fFound = false;
  int fNeed = 0;
  int fLength = 0;
  uint32_t fCp = 0;
  unsigned char fLow = 0x80, fHigh = 0xBF;
  unsigned char fBytes[4] = {};
};

}  // namespace zt
