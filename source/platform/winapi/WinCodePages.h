// The operating system's code-page conversions (8-bit text <-> UTF-16), done
// with this system's own tables so that every machine converts alike.
//
// Known code pages: 1250 (Windows-1250), 28591 (ISO-8859-1), 28592
// (ISO-8859-2), 852 (DOS Latin-2), 895 (DOS Czech/Slovak, Kamenický), 20127
// (US-ASCII) and 65001 (UTF-8);
// CP_ACP (0) stands for the machine's ANSI code page, which is 1250 here.
//
// Single-byte pages encode with best fit, as the operating system does by
// default: a character the page cannot hold becomes its best-fit stand-in
// when it has one (`BestFitChar`: typographic quotes, dashes and spaces by
// their ASCII forms, Latin letters with diacritics by their base letter),
// else the default character ("?"). A byte the page leaves undefined
// decodes to "?". Windows-1250's five unassigned bytes (81 83 88 90
// 98) decode to the C1 controls U+0081 etc. and encode back, as the operating
// system does. UTF-8 decoding replaces each maximal invalid subsequence by
// U+FFFD; encoding replaces a lone surrogate by U+FFFD.
#pragma once

#include <string>
#include <string_view>

#include "platform/rtl/RtlTypes.h"

namespace rtl {

inline constexpr Word CP_ACP = 0;
inline constexpr Word CP_UTF8 = 65001;

// Encoding flag: no best fit, every character the page lacks becomes the
// default character.
inline constexpr Cardinal WC_NO_BEST_FIT_CHARS = 0x400;

// The machine's ANSI code page: fixed at 1250 on this system.
Word GetACP();

// Does this unit convert the code page? (CP_ACP counts as 1250.)
bool IsCodePageSupported(Word codePage);
// One byte per character (every known page except UTF-8).
bool IsSingleByteCodePage(Word codePage);

// Bytes of `codePage` to UTF-16. Never fails on the bytes; an unknown code
// page raises EEncodingError "Invalid code page".
String CodePageToUnicode(Word codePage, std::string_view bytes);

// The ASCII character a single-byte page writes for `c` when it lacks `c`,
// or 0 when `c` has no best fit.
Char BestFitChar(Char c);

// UTF-16 to bytes of `codePage`. A character the page cannot hold (a
// surrogate pair counts as one character) becomes its best fit (unless
// `flags` holds WC_NO_BEST_FIT_CHARS), else `defaultChar`, or "?" when
// `defaultChar` itself has no byte in the page; `*usedDefault` (if given)
// tells whether the default was used (a best fit does not count). For UTF-8
// `defaultChar` is not used: a lone surrogate becomes U+FFFD and counts as a
// default. An unknown code page raises EEncodingError "Invalid code page".
std::string UnicodeToCodePage(Word codePage, StringView text, Char defaultChar = u'?',
                              bool* usedDefault = nullptr, Cardinal flags = 0);

// The same conversions into a caller's buffer, as the operating system's
// calls do it: with `dst` null or `dstLen` 0 they only return the number of
// units the result needs; otherwise they convert into `dst` and return the
// number written, or 0 (for non-empty input) when `dst` is too small, in
// which case the buffer's contents are undefined. Unknown code pages raise
// EEncodingError "Invalid code page".
size_t MultiByteToWideChar(Word codePage, std::string_view bytes, Char* dst, size_t dstLen);
size_t WideCharToMultiByte(Word codePage, StringView text, char* dst, size_t dstLen,
                           Char defaultChar = u'?', bool* usedDefault = nullptr,
                           Cardinal flags = 0);

}  // namespace rtl
