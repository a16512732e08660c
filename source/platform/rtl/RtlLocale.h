// The platform's locale-aware string routines: comparison and case mapping
// under the user's locale, which on this system is always Slovak. The
// machine's locale is never read.
//
// Comparison follows the Slovak collation: letters in alphabet order with
// upper and lower case together ("a" < "B" < "c"), "č" after "c", "ä" after
// "a", "ô" after "o", and the digraph "ch" as one letter after "h". Accents
// always count; case counts only in the "Str" forms, where at otherwise equal
// text the lower-case letter sorts first. Punctuation and blanks sort before
// digits and letters; control characters other than the blanks are ignored.
// The result is -1, 0 or 1.
//
// Case mapping is one code point to one code point (Unicode simple case
// mapping), so the length never changes ("ß" stays "ß").
//
// Limits: the word-sort special weighting of hyphen and apostrophe that some
// platforms apply is not reproduced; they sort as ordinary punctuation.
#pragma once

#include <string>

#include "platform/rtl/RtlTypes.h"

namespace rtl {

// Case-sensitive comparison. Raises ENotSupportedException when the Slovak
// collation cannot be loaded (the ICU data is missing).
int AnsiCompareStr(StringView a, StringView b);
// Comparison that ignores case but not accents ("Č" equals "č", not "c").
int AnsiCompareText(StringView a, StringView b);
bool AnsiSameStr(StringView a, StringView b);
// The collation key of `s` under the comparison of AnsiCompareText: two keys
// compare (as byte strings) exactly as AnsiCompareText compares the texts.
// For sorting many texts, where each text's key is made once.
std::string AnsiTextSortKey(StringView s);
// The same under the comparison of AnsiCompareStr.
std::string AnsiStrSortKey(StringView s);
// Appends the key of AnsiTextSortKey (ignoreCase) or AnsiStrSortKey to `out`.
void AppendSortKey(std::string& out, StringView s, bool ignoreCase);
bool AnsiSameText(StringView a, StringView b);

String AnsiUpperCase(StringView s);
String AnsiLowerCase(StringView s);

}  // namespace rtl
