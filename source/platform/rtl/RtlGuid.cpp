// GUID text form and byte layout.
#include "platform/rtl/RtlGuid.h"

namespace rtl {

std::array<Byte, 16> TGUID::ToBytes() const {
  std::array<Byte, 16> b{};
  b[0] = Byte(D1);
  b[1] = Byte(D1 >> 8);
  b[2] = Byte(D1 >> 16);
  b[3] = Byte(D1 >> 24);
  b[4] = Byte(D2);
  b[5] = Byte(D2 >> 8);
  b[6] = Byte(D3);
  b[7] = Byte(D3 >> 8);
  for (int i = 0; i < 8; ++i) b[8 + i] = D4[i];
  return b;
}

TGUID TGUID::FromBytes(const Byte* b) {
  TGUID g;
  g.D1 = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
         std::uint32_t(b[3]) << 24;
  g.D2 = std::uint16_t(b[4] | b[5] << 8);
  g.D3 = std::uint16_t(b[6] | b[7] << 8);
  for (int i = 0; i < 8; ++i) g.D4[i] = b[8 + i];
  return g;
}

String TGUID::ToString() const {
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  String s;
  s.reserve(38);
  auto put = [&](std::uint64_t v, int digits) {
    for (int i = digits - 1; i >= 0; --i) s.push_back(kHex[(v >> (i * 4)) & 0xF]);
  };
  s.push_back(u'{');
  put(D1, 8);
  s.push_back(u'-');
  put(D2, 4);
  s.push_back(u'-');
  put(D3, 4);
  s.push_back(u'-');
  put(D4[0], 2);
  put(D4[1], 2);
  s.push_back(u'-');
  for (int i = 2; i < 8; ++i) put(D4[i], 2);
  s.push_back(u'}');
  return s;
}

bool StringToGUID(StringView text, TGUID& guid) {
  guid = TGUID{};
  if (text.size() != 38) return false;
  std::string narrow(38, '\0');
  for (size_t i = 0; i < 38; ++i) {
    if (text[i] > 0x7F) return false;
    narrow[i] = char(text[i]);
  }
  return TGUID::TryParse(narrow, guid);
}

String GUIDToString(const TGUID& guid) { return guid.ToString(); }

size_t TGUIDHash::operator()(const TGUID& g) const noexcept {
  auto b = g.ToBytes();
  std::uint64_t lo, hi;
  std::memcpy(&lo, b.data(), 8);
  std::memcpy(&hi, b.data() + 8, 8);
  return size_t(lo * 0x9E3779B97F4A7C15ull ^ (hi + 0x632BE59BD9B4E019ull + (lo << 6)));
}

}  // namespace rtl
