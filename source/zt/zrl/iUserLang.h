// `CFxUserLang`: the code of the user-interface language.
#pragma once

#include "platform/rtl/RtlTypes.h"

namespace zt {

struct CFxUserLang {
  CFxUserLang() = delete;
  // Always "cs".
  static String UserLanguage();
};

}  // namespace zt
