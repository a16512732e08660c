// Text from fuzzer bytes: the first byte chooses the decoding of the rest,
// even as UTF-8, odd as UTF-16LE code units (an odd last byte is dropped).
// Targets whose first bytes choose more than the decoding take the choice
// themselves and decode the rest with DecodeFuzzTextAs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/rtl/RtlUnicode.h"

namespace zt {

inline String DecodeFuzzTextAs(bool utf16, const uint8_t* data, size_t size) {
  if (!utf16) return Utf8ToString(std::string_view(reinterpret_cast<const char*>(data), size));
  String s;
  for (size_t i = 0; i + 1 < size; i += 2) s.push_back(Char(data[i] | (data[i + 1] << 8)));
  return s;
}

inline String DecodeFuzzText(const uint8_t* data, size_t size) {
  if (size == 0) return String();
  return DecodeFuzzTextAs(data[0] % 2 != 0, data + 1, size - 1);
}

}  // namespace zt
