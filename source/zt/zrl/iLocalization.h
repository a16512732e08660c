// The build's national localisation: which country's rules the framework
// follows and the 8-bit code page that goes with it. This system is built for
// the Slovak localisation; nothing here reads the machine's settings.
#pragma once

#include <bitset>

#include "platform/rtl/RtlTypes.h"

namespace zt {

struct CFxLocalization {
  CFxLocalization() = delete;

  enum TKind : Byte { lkCzech, lkSlovak, lkSwitzer };
  // A set of kinds, indexed by `TKind`.
  using TKindSet = std::bitset<3>;

  // Two-letter codes of the kinds, in `TKind` order: "CZ", "SK", "CH".
  static constexpr const char16_t* KindCodes[3] = {u"CZ", u"SK", u"CH"};

  // lkSlovak.
  static constexpr TKind Current() { return lkSlovak; }
  // "SK".
  static String CurrentCode();
  // 1250.
  static constexpr Integer AnsiCodePage() { return 1250; }
  // "Unknown national localization SK": the text of the assertion of code
  // that meets a kind it does not handle.
  static String UnknownLocalizationText();
};

inline constexpr char16_t SZtUnknownLocalization[] = u"Unknown national localization %0:s";

}  // namespace zt
