// The exception of the framework's file helpers (`ZRLFile`).
#pragma once

#include "platform/rtl/RtlException.h"

namespace zt {

RTL_DECLARE_EXCEPTION(EZRLFile, Exception)

inline constexpr char16_t SZRLSpecialFolderError[] =
    u"Chyba pri volaní winapi funkcie SHGetSpecialFolderLocation";

}  // namespace zt
