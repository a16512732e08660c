// lookup3's hashlittle, byte-at-a-time form.
#include "platform/rtl/RtlHash.h"

namespace rtl {

namespace {

constexpr Cardinal Rot(Cardinal x, int k) { return (x << k) | (x >> (32 - k)); }

inline void Mix(Cardinal& a, Cardinal& b, Cardinal& c) {
  a -= c; a ^= Rot(c, 4);  c += b;
  b -= a; b ^= Rot(a, 6);  a += c;
  c -= b; c ^= Rot(b, 8);  b += a;
  a -= c; a ^= Rot(c, 16); c += b;
  b -= a; b ^= Rot(a, 19); a += c;
  c -= b; c ^= Rot(b, 4);  b += a;
}

inline void Final(Cardinal& a, Cardinal& b, Cardinal& c) {
  c ^= b; c -= Rot(b, 14);
  a ^= c; a -= Rot(c, 11);
  b ^= a; b -= Rot(a, 25);
  c ^= b; c -= Rot(b, 16);
  a ^= c; a -= Rot(c, 4);
  b ^= a; b -= Rot(a, 14);
  c ^= b; c -= Rot(b, 24);
}

inline Cardinal Word32(const Byte* k) {
  return Cardinal(k[0]) | (Cardinal(k[1]) << 8) | (Cardinal(k[2]) << 16) | (Cardinal(k[3]) << 24);
}

}  // namespace

Cardinal HashLittle(const void* key, size_t length, Cardinal initval) {
  const Byte* k = static_cast<const Byte*>(key);
  Cardinal a, b, c;
  a = b = c = 0xdeadbeefu + Cardinal(length) + initval;
  while (length > 12) {
    a += Word32(k);
    b += Word32(k + 4);
    c += Word32(k + 8);
    Mix(a, b, c);
    length -= 12;
    k += 12;
  }
  switch (length) {
    case 12: c += Cardinal(k[11]) << 24; [[fallthrough]];
    case 11: c += Cardinal(k[10]) << 16; [[fallthrough]];
    case 10: c += Cardinal(k[9]) << 8; [[fallthrough]];
    case 9: c += k[8]; [[fallthrough]];
    case 8: b += Cardinal(k[7]) << 24; [[fallthrough]];
    case 7: b += Cardinal(k[6]) << 16; [[fallthrough]];
    case 6: b += Cardinal(k[5]) << 8; [[fallthrough]];
    case 5: b += k[4]; [[fallthrough]];
    case 4: a += Cardinal(k[3]) << 24; [[fallthrough]];
    case 3: a += Cardinal(k[2]) << 16; [[fallthrough]];
    case 2: a += Cardinal(k[1]) << 8; [[fallthrough]];
    case 1: a += k[0]; break;
    case 0: return c;
  }
  Final(a, b, c);
  return c;
}

}  // namespace rtl
