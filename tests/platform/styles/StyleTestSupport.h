// Shared helpers of the style tests.
#pragma once

#include <string>

#include "platform/rtl/RtlUnicode.h"

namespace styletest {

inline rtl::String StyleFile(const char* name) {
  return rtl::Utf8ToString(std::string(PLAVEX_STYLE_FILES) + "/" + name);
}

}  // namespace styletest
