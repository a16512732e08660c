// The platform's short string: at most 255 bytes of 8-bit text in the
// process default code page (DefaultSystemCodePage), kept with its length.
// Longer input is cut to 255 bytes; nothing else can fail.
#pragma once

#include <cstring>
#include <string_view>

#include "platform/rtl/RtlTypes.h"

namespace rtl {

class ShortString {
 public:
  static constexpr size_t MaxLength = 255;

  ShortString() = default;
  // The first 255 bytes of `bytes`.
  explicit ShortString(std::string_view bytes) {
    fLength = Byte(bytes.size() < MaxLength ? bytes.size() : MaxLength);
    std::memcpy(fData, bytes.data(), fLength);
  }

  size_t Length() const { return fLength; }
  std::string_view View() const { return std::string_view(fData, fLength); }

  friend bool operator==(const ShortString& a, const ShortString& b) { return a.View() == b.View(); }

 private:
  Byte fLength = 0;
  char fData[MaxLength] = {};
};

}  // namespace rtl
