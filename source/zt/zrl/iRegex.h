// `EZtRegex`, the one exception of the framework's regular expressions
// (`TZtRegEx` and `ZRLRegEx`, zt/zrl/uRegex.h), and its texts.
#pragma once

#include "platform/rtl/RtlException.h"

namespace zt {

RTL_DECLARE_EXCEPTION(EZtRegex, Exception)

inline constexpr char16_t SZtRegexEmpty[] = u"Nie je zadaný regulárny výraz";
inline constexpr char16_t SZtRegexNoMatchForCount[] =
    u"Zistenie počtu nájdených skupín je možné po predchádzajúcom nájdení zhody";
inline constexpr char16_t SZtRegexNoMatchForReplace[] =
    u"Pre nahradenie je vyžadované predchádzajúce nájdenie zhody";
inline constexpr char16_t SZtRegexExecError[] = u"Chyba pri uskutočňovaní regulárneho výrazu (%s)";
// The engine's own texts.
inline constexpr char16_t SZtRegexLibraryNotLoaded[] = u"PCRE library not loaded";
inline constexpr char16_t SZtRegexBadIndex[] = u"Invalid subexpression index %d";
inline constexpr char16_t SZtRegexCompileError[] = u"%s at offset %d";

}  // namespace zt
