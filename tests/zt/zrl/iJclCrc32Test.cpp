#include "zt/zrl/iJclCrc32.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace zt;

TEST(ZtCrc32, Vectors) {
  struct Case {
    const char* Bytes;
    Cardinal Value;
    Cardinal Crc;
  } cases[] = {
      {"123456789", 0, 0x373C5870u},  // not the zip CRC (0xCBF43926)
      {"abc", 0, 0xAD13F0CAu},
      {"", 0, 0xC704DD7Bu},
      {"abc", 0x12345678u, 0xBF27A6B2u},  // the value is XORed into the result
      {"", 0xFFFFFFFFu, 0xC704DD7Bu ^ 0xFFFFFFFFu},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ZtCrc32Buffer(c.Bytes, Integer(std::strlen(c.Bytes)), c.Value), c.Crc) << c.Bytes;
    EXPECT_EQ(ZtCrc32WithTable(ZtCrc32Table, c.Bytes, Integer(std::strlen(c.Bytes)), c.Value), c.Crc);
  }
  EXPECT_EQ(ZtCrc32Table[0], 0u);
  EXPECT_EQ(ZtCrc32Table[1], 0x04C11DB7u);
  EXPECT_EQ(ZtCrc32Table[2], 0x09823B6Eu);
}

TEST(ZtCrc32, MatchesTheDirectFormOverUtf16Keys) {
  // The hashed-key callers pass the UTF-16 bytes of a string; the result is
  // the plain non-reflected CRC with the register started at 0xC704DD7B.
  const char16_t key[] = u"1234TZtObject.Method";
  const auto* bytes = reinterpret_cast<const Byte*>(key);
  const Integer length = Integer(std::char_traits<char16_t>::length(key) * 2);
  Cardinal direct = 0xC704DD7Bu;
  for (Integer i = 0; i < length; ++i) {
    direct ^= Cardinal(bytes[i]) << 24;
    for (int k = 0; k < 8; ++k) direct = (direct & 0x80000000u) ? (direct << 1) ^ 0x04C11DB7u : direct << 1;
  }
  EXPECT_EQ(ZtCrc32Buffer(key, length, 0), direct);
  // A caller's table is used as given: with an all-zero table every byte
  // is shifted out and only the value stays.
  TZtCrc32Table zero{};
  EXPECT_EQ(ZtCrc32WithTable(zero, "\x01\x02", 2, 0xABCDEF01u), 0xABCDEF01u);
}

}  // namespace
