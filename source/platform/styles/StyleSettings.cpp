/*
 * Keeps the user's style choice as text in one per-user registry value: 3 is written as "3", and
 * reading parses it back, failing on a missing value or non-numeric text.
 */
#include "platform/styles/StyleSettings.h"

#include "platform/rtl/RtlConvert.h"
#include "platform/winapi/WinRegistry.h"

namespace vcl {

bool WriteSelectedStyleIndex(rtl::Integer index) {
  return rtl::RegWriteString(rtl::HKEY_CURRENT_USER, SelectedStyleKey, SelectedStyleValue, rtl::IntToStr(index));
}

bool ReadSelectedStyleIndex(rtl::Integer& index) {
  rtl::String text;
  if (!rtl::RegReadString(rtl::HKEY_CURRENT_USER, SelectedStyleKey, SelectedStyleValue, text)) return false;
  return rtl::TryStrToInt(text, index);
}

}  // namespace vcl
