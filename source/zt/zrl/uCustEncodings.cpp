// The table-driven single-byte encoding.
#include "zt/zrl/uCustEncodings.h"

#include <algorithm>

#include "platform/winapi/WinCodePages.h"

namespace zt {

// Converts between UTF-16 and a single-byte code page, one code unit to one byte, so the counts
// are equal both ways and a surrogate pair takes two bytes. Decoding indexes the subclass's table
// directly, while encoding searches a reverse copy sorted by character. Both stop at the shorter
// of input and buffer and return the number of units converted.
TZtCustomEncoding::TZtCustomEncoding() { fIsSingleByte = true; }

Char TZtCustomEncoding::GetUnmappedByte(Char) const { return u'?'; }

const std::array<TZtCustomEncoding::TReverseEntry, 128>& TZtCustomEncoding::Reverse() const {
  // The once flag lets concurrent first calls build the array a single time; afterwards it is only
  // read.
  std::call_once(fReverseOnce, [this] {
    const TCharTable& table = GetCharTable();
    for (size_t i = 0; i < 128; ++i) fReverse[i] = {table[i], Byte(128 + i)};
    // Stability keeps the lower byte first among equal characters, and lower_bound then finds that
    // one. A character at both table[2] and table[7] is written as 130.
    std::stable_sort(fReverse.begin(), fReverse.end(),
                     [](const TReverseEntry& a, const TReverseEntry& b) { return a.Ch < b.Ch; });
  });
  return fReverse;
}

Integer TZtCustomEncoding::GetByteCount(const Char*, Integer charCount) const { return charCount; }

Integer TZtCustomEncoding::GetBytes(const Char* chars, Integer charCount, Byte* bytes,
                                   Integer byteCount) const {
  const auto& reverse = Reverse();
  const Integer n = std::min(charCount, byteCount);
  for (Integer i = 0; i < n; ++i) {
    const Char c = chars[i];
    if (c < 128) {
      bytes[i] = Byte(c);
      continue;
    }
    const auto it = std::lower_bound(
        reverse.begin(), reverse.end(), c,
        [](const TReverseEntry& e, Char ch) { return e.Ch < ch; });
    if (it != reverse.end() && it->Ch == c) {
      bytes[i] = it->Value;
    } else if (const Char fit = rtl::BestFitChar(c)) {
      bytes[i] = Byte(fit);  // always ASCII
    } else {
      bytes[i] = Byte(GetUnmappedByte(c) & 0xFF);
    }
  }
  return n;
}

Integer TZtCustomEncoding::GetCharCount(const Byte*, Integer byteCount) const { return byteCount; }

Integer TZtCustomEncoding::GetChars(const Byte* bytes, Integer byteCount, Char* chars,
                                   Integer charCount) const {
  const TCharTable& table = GetCharTable();
  const Integer n = std::min(charCount, byteCount);
  for (Integer i = 0; i < n; ++i) {
    const Byte b = bytes[i];
    chars[i] = b < 128 ? Char(b) : table[b - 128];
  }
  return n;
}

}  // namespace zt
