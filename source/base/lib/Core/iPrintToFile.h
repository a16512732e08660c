// Captions of the print-to-file formats, by format index.
#pragma once

#include "platform/rtl/RtlTypes.h"

namespace zt {

inline constexpr Integer ZtPrintToFileFormatCount = 9;
// Format 2 ends with two blanks.
extern const Char* const ZtPrintToFileFormatCaptions[ZtPrintToFileFormatCount];

}  // namespace zt
