// The fixed byte-to-character tables of the single-byte code pages that the
// code-page conversions know (see WinCodePages.h for the conversions).
#pragma once

#include <array>
#include <cstddef>

#include "platform/rtl/RtlTypes.h"

namespace rtl::codepages {

// One UTF-16 code unit per byte value.
using Char16Table = std::array<Char, 256>;

// Marks a byte that its code page leaves undefined. U+FFFF is a noncharacter,
// so no real mapping uses it.
inline constexpr Char kNoChar = 0xFFFF;

extern const Char16Table kCodePage1250;   // Windows-1250
extern const Char16Table kCodePage28591;  // ISO-8859-1
extern const Char16Table kCodePage28592;  // ISO-8859-2
extern const Char16Table kCodePage852;    // DOS Latin-2
extern const Char16Table kCodePage20127;  // US-ASCII
extern const Char16Table kCodePage895;    // DOS Czech/Slovak (Kamenický)

// The best-fit table: a character that a single-byte page lacks and the
// ASCII character written in its place (typographic quotes, dashes and
// spaces by their plain forms, Latin letters with diacritics by their base
// letter). Sorted by `From`.
struct BestFitEntry {
  Char From;
  char To;
};
extern const BestFitEntry kBestFit[];
extern const size_t kBestFitCount;

}  // namespace rtl::codepages
