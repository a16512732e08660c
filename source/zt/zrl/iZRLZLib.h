// The framework's compression level (`ZRLZLib::TZRLZCompressionLevel`) and
// its conversion from the plain integer callers pass around.
//
// Compressed data is always in the zlib format (RFC 1950, window bits 15):
// a two-byte header (78 01 for zcNone and zcFastest, 78 9C for zcDefault,
// 78 DA for zcMax), the deflate data (RFC 1951) and the Adler-32 checksum of
// the uncompressed bytes, most significant byte first. No length prefix and
// no header of the framework's own.
#pragma once

#include "platform/rtl/RtlTypes.h"

namespace zt {

struct ZRLZLib {
  ZRLZLib() = delete;

  // zlib levels 0, 1, 6 (zlib's default) and 9.
  enum TZRLZCompressionLevel : Byte { zcNone, zcFastest, zcDefault, zcMax };

  // Below 0: zcNone; 0 to 3: the level with that ordinal; above 3:
  // zcFastest.
  static TZRLZCompressionLevel ConvertZCompressionLevel(Integer level);
};

using TZRLZCompressionLevel = ZRLZLib::TZRLZCompressionLevel;

}  // namespace zt
