// The framework's one-letter Boolean text: "A" (áno) for True, "N" for False.
#pragma once

#include "platform/rtl/RtlTypes.h"

namespace zt {

struct ZRLBool {
  ZRLBool() = delete;

  // "A" or "N".
  static String ToStr(bool value);
  // True only for "A" in either case; every other text (the empty one too)
  // is False.
  static bool ToBool(StringView text);
};

}  // namespace zt
