// The platform's GUID record: a 32-bit, two 16-bit (little-endian in memory)
// and eight single-byte fields, 16 bytes in all, with the text form
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
#pragma once

#include <array>
#include <compare>
#include <cstring>

#include "platform/rtl/RtlTypes.h"

namespace rtl {

struct TGUID {
  std::uint32_t D1 = 0;
  std::uint16_t D2 = 0;
  std::uint16_t D3 = 0;
  std::uint8_t D4[8] = {0, 0, 0, 0, 0, 0, 0, 0};

  // Parses the braced text form at compile time or run time; any other text
  // is a programming error in a constant expression and gives the null GUID
  // at run time (use `TryParse` to tell).
  static constexpr TGUID Parse(std::string_view text) {
    TGUID g;
    TryParse(text, g);
    return g;
  }
  static constexpr bool TryParse(std::string_view t, TGUID& g) {
    if (t.size() != 38 || t[0] != '{' || t[37] != '}' || t[9] != '-' || t[14] != '-' ||
        t[19] != '-' || t[24] != '-')
      return false;
    auto hex = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      return -1;
    };
    auto field = [&](size_t pos, size_t len, std::uint64_t& v) {
      v = 0;
      for (size_t i = 0; i < len; ++i) {
        int h = hex(t[pos + i]);
        if (h < 0) return false;
        v = (v << 4) | std::uint64_t(h);
      }
      return true;
    };
    std::uint64_t v = 0;
    TGUID r;
    if (!field(1, 8, v)) return false;
    r.D1 = std::uint32_t(v);
    if (!field(10, 4, v)) return false;
    r.D2 = std::uint16_t(v);
    if (!field(15, 4, v)) return false;
    r.D3 = std::uint16_t(v);
    constexpr size_t pos[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
      if (!field(pos[i], 2, v)) return false;
      r.D4[i] = std::uint8_t(v);
    }
    g = r;
    return true;
  }

  constexpr bool IsNull() const { return *this == TGUID{}; }

  // The 16 bytes in memory order (D1, D2, D3 little-endian, then D4).
  std::array<Byte, 16> ToBytes() const;
  static TGUID FromBytes(const Byte* bytes16);

  // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper-case hexadecimal.
  String ToString() const;

  friend constexpr bool operator==(const TGUID& a, const TGUID& b) {
    if (a.D1 != b.D1 || a.D2 != b.D2 || a.D3 != b.D3) return false;
    for (int i = 0; i < 8; ++i)
      if (a.D4[i] != b.D4[i]) return false;
    return true;
  }
};

static_assert(sizeof(TGUID) == 16);

// Parses the braced text form; false (and the null GUID) on anything else.
bool StringToGUID(StringView text, TGUID& guid);
String GUIDToString(const TGUID& guid);

struct TGUIDHash {
  size_t operator()(const TGUID& g) const noexcept;
};

}  // namespace rtl
