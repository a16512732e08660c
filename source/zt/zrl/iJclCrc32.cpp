// The framework's CRC-32.
#include "zt/zrl/iJclCrc32.h"

namespace zt {

namespace {
// Computes a checksum from a 256-entry table that is built at compile time. Buffer bytes pass
// through the register first, then the four bytes of `value`; both public functions share that
// loop and differ only in whose table they use.
constexpr TZtCrc32Table MakeTable() {
  TZtCrc32Table t{};
  for (Cardinal i = 0; i < 256; ++i) {
    Cardinal r = i << 24;
    for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : (r << 1);
    // For i = 1 the bit reaches the top after seven shifts and the eighth leaves 0x04C11DB7; i = 2
    // gets there one shift sooner, so that result is shifted once more to 0x09823B6E.
    t[i] = r;
  }
  return t;
}
}  // namespace

constexpr TZtCrc32Table kTable = MakeTable();
static_assert(kTable[1] == 0x04C11DB7u && kTable[2] == 0x09823B6Eu);

const TZtCrc32Table ZtCrc32Table = kTable;

Cardinal ZtCrc32WithTable(const TZtCrc32Table& table, const void* buffer, Integer length,
                          Cardinal value) {
  Cardinal r = ZtCrc32Start;
  const auto* p = static_cast<const Byte*>(buffer);
  for (Integer i = 0; i < length; ++i) r = (r << 8) ^ table[r >> 24] ^ p[i];
  // Bytes enter at the low end, so these four rounds also push the last buffer bytes through the
  // table.
  for (int k = 0; k < 4; ++k) {
    r = (r << 8) ^ table[r >> 24] ^ (value >> 24);
    value <<= 8;
  }
  return r;
}

Cardinal ZtCrc32Buffer(const void* buffer, Integer length, Cardinal value) {
  return ZtCrc32WithTable(kTable, buffer, length, value);
}

}  // namespace zt
