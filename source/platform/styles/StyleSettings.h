// The user's style choice in the per-user registry store: key
// "\Software\Velto Software\Zantor\SelectedStyle", value
// "SelectedStyleIndex", the choice's ordinal written as a decimal string.
#pragma once

#include "platform/rtl/RtlTypes.h"

namespace vcl {

inline constexpr char16_t SelectedStyleKey[] = u"\\Software\\Velto Software\\Zantor\\SelectedStyle";
inline constexpr char16_t SelectedStyleValue[] = u"SelectedStyleIndex";

// False when the store cannot be written.
bool WriteSelectedStyleIndex(rtl::Integer index);
// False (and `index` unchanged) when there is no value or it is no number.
bool ReadSelectedStyleIndex(rtl::Integer& index);

}  // namespace vcl
