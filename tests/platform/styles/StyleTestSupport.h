// Shared helpers of the style tests.
#pragma once

#include <string>

#include "platform/rtl/RtlUnicode.h"

namespace styletest {

inline rtl::String StyleFile(const char* name) {
  std::string path = PLAVEX_STYLE_FILES;
  path.append("/").append(name);
  return rtl::Utf8ToString(path);
}

}  // namespace styletest
