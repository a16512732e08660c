// Conversions between the framework string (UTF-16) and UTF-8, plus the few
// ASCII-only character helpers the base layer needs itself.
//
// Malformed input never fails: each maximal ill-formed UTF-8 subsequence
// (the longest prefix of a valid sequence, or one stray byte) becomes one
// U+FFFD, a lone surrogate becomes U+FFFD, exactly as the code-page
// conversions of platform/winapi/WinCodePages.h do (they are the one codec).
#pragma once

#include "platform/rtl/RtlTypes.h"

namespace rtl {

String Utf8ToString(std::string_view utf8);
std::string StringToUtf8(StringView text);

// File names. The file system's names are bytes, mostly UTF-8 but not
// always: a name that is not valid UTF-8 must still reach the person and
// come back to the file system as the very same bytes. So a name becomes a
// string with each byte of an ill-formed UTF-8 sequence kept as the lone
// surrogate U+DC80..U+DCFF (its value + 0xDC00), and a string becomes a name
// with each such lone surrogate written back as its byte. Every name read
// from the file system (a listing, the current folder, a program's
// argument, the environment) is taken with `FileNameToString`, and every
// name handed to the file system is made with `StringToFileName`; a name's
// bytes then survive the round trip whatever they are. A lone surrogate
// outside that range (text from elsewhere) is written as U+FFFD, as
// `StringToUtf8` does, and no surrogate ever becomes an ASCII byte such as
// "/" or NUL. Neither fails, and both are linear in their input.
String FileNameToString(std::string_view bytes);
std::string StringToFileName(StringView name);

// A `String` from plain ASCII/UTF-8 text written in C++ source (`S("abc")`).
inline String S(std::string_view utf8) { return Utf8ToString(utf8); }

inline bool IsAsciiDigit(Char c) { return c >= u'0' && c <= u'9'; }
inline Char AsciiUpper(Char c) { return (c >= u'a' && c <= u'z') ? Char(c - 32) : c; }
inline Char AsciiLower(Char c) { return (c >= u'A' && c <= u'Z') ? Char(c + 32) : c; }

// The platform's UpperCase/LowerCase/SameText/CompareText: ASCII letters only.
String UpperCase(StringView s);
String LowerCase(StringView s);
bool SameText(StringView a, StringView b);
int CompareText(StringView a, StringView b);
// Ordinal comparison by UTF-16 code units: negative, 0 or positive.
int CompareStr(StringView a, StringView b);

// Blanks and control characters (<= U+0020) removed from either end.
String Trim(StringView s);
String TrimLeft(StringView s);
String TrimRight(StringView s);

}  // namespace rtl
