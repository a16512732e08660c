// The platform's Unicode character facts: the general category of a
// character, Unicode normalisation and the composite folding that splits
// precomposed letters, comparison in the invariant locale, and the 8-bit
// character set type. (Comparison and case mapping in the user's locale are
// in RtlLocale.h.)
//
// Categories and normalisation follow the Unicode data the system carries
// (ICU), never the machine's locale. A character here is one UTF-16 code
// unit; a lone surrogate has the category ucSurrogate.
#pragma once

#include <bitset>
#include <string_view>

#include "platform/rtl/RtlTypes.h"

namespace rtl {

// The Unicode general categories, in the platform's order.
enum class TUnicodeCategory : Byte {
  ucControl,               // Cc
  ucFormat,                // Cf
  ucUnassigned,            // Cn
  ucPrivateUse,            // Co
  ucSurrogate,             // Cs
  ucLowercaseLetter,       // Ll
  ucModifierLetter,        // Lm
  ucOtherLetter,           // Lo
  ucTitlecaseLetter,       // Lt
  ucUppercaseLetter,       // Lu
  ucCombiningMark,         // Mc (spacing combining mark)
  ucEnclosingMark,         // Me
  ucNonSpacingMark,        // Mn
  ucDecimalNumber,         // Nd
  ucLetterNumber,          // Nl
  ucOtherNumber,           // No
  ucConnectPunctuation,    // Pc
  ucDashPunctuation,       // Pd
  ucClosePunctuation,      // Pe
  ucFinalPunctuation,      // Pf
  ucInitialPunctuation,    // Pi
  ucOtherPunctuation,      // Po
  ucOpenPunctuation,       // Ps
  ucCurrencySymbol,        // Sc
  ucModifierSymbol,        // Sk
  ucMathSymbol,            // Sm
  ucOtherSymbol,           // So
  ucLineSeparator,         // Zl
  ucParagraphSeparator,    // Zp
  ucSpaceSeparator,        // Zs
};

TUnicodeCategory GetUnicodeCategory(Char c);
// The category of a whole character (a code point beyond the basic plane
// too).
TUnicodeCategory GetCodePointCategory(char32_t c);
inline bool IsDecimalDigit(Char c) { return GetUnicodeCategory(c) == TUnicodeCategory::ucDecimalNumber; }
inline bool IsUpperLetter(Char c) { return GetUnicodeCategory(c) == TUnicodeCategory::ucUppercaseLetter; }
inline bool IsLowerLetter(Char c) { return GetUnicodeCategory(c) == TUnicodeCategory::ucLowercaseLetter; }

// Whole characters in UTF-16 text, as text controls count and move by
// them. A character is one code point: a surrogate pair is one character
// (a lone surrogate counts as one too). A cluster is what a person sees as
// one character: a character with the combining marks that follow it (and
// variation selectors, emoji skin tones and tags), characters joined by a
// zero-width joiner, two regional indicators (a flag), and CR LF. Positions
// are in UTF-16 units; a position past the end is taken as the end.

// The code point at `i` and how many units it takes (1 or 2).
char32_t CodePointAt(StringView text, size_t i, size_t* units = nullptr);
// The start of the character that ends at `position` (0 at the start).
size_t CharStartBefore(StringView text, size_t position);
// The end of the character that starts at `position`.
size_t CharEndAfter(StringView text, size_t position);
// The number of characters.
size_t CharCount(StringView text);
// The text without the halves of surrogate pairs that stand alone (what a
// person can neither see nor type as a character).
String WithoutLoneHalves(StringView text);
// The units the first `chars` characters of the text take.
size_t UnitsOfChars(StringView text, size_t chars);
// The start of the cluster that ends at `position`, and the end of the one
// that starts there.
size_t ClusterStartBefore(StringView text, size_t position);
size_t ClusterEndAfter(StringView text, size_t position);
// The last cluster boundary at or before `position` (the start and the end
// of the text are boundaries).
size_t ClusterBoundaryAtOrBefore(StringView text, size_t position);
// A cluster boundary at or before `position` found without counting
// clusters: the start of a character that joins nothing before it. A run
// of joined characters or of flags (whose pairs count from the run's
// start) is walked back to its start. Counting forward from it with
// ClusterEndAfter meets every boundary up to `position`, so a walk back
// over many clusters takes these a stretch at a time instead of asking
// ClusterStartBefore once per cluster (each of which walks the run again).
size_t ClusterAnchorAtOrBefore(StringView text, size_t position);

enum class TNormalizationForm : Byte { nfC, nfD, nfKC, nfKD };

// Normalises `source` into `dest`, as the operating system's call does:
// returns the length of the result, or a value <= 0 on failure (the negated
// error code of the Unicode library; `dest` is then empty). An empty source
// gives 0 and an empty `dest`; ill-formed UTF-16 (a lone surrogate) fails.
Integer NormalizeString(TNormalizationForm form, StringView source, String& dest);

// Composite folding: every precomposed character replaced by its base
// character and combining marks (canonical decomposition). Ill-formed UTF-16
// raises EOSError (ERROR_INVALID_PARAMETER's errno, EINVAL).
String FoldComposite(StringView source);

// Comparison in the invariant locale (the root collation of the Unicode
// data, not the user's), with punctuation sorting as symbols before digits
// and letters: -1, 0 or 1, or -2 when the collation cannot be loaded.
Integer CompareStringInvariant(StringView a, StringView b, bool ignoreCase);
// Closes the two collators CompareStringInvariant keeps open for the
// process (they open again on the next use). Called before ICU's caches are
// freed (RtlIcu.h).
void CloseInvariantCollators();

// A set of 8-bit character codes (the platform's `set of AnsiChar`).
using TSysCharSet = std::bitset<256>;

// The set of the given characters; "a-z" style ranges are not expanded.
TSysCharSet MakeCharSet(std::string_view members);
// The set of the codes first..last.
TSysCharSet MakeCharRange(Byte first, Byte last);

}  // namespace rtl
