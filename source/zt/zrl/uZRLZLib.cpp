// The framework's compression and decompression streams.
#include "zt/zrl/uZRLZLib.h"

namespace zt {

namespace {

// Maps the framework's compression levels onto the platform zlib stream's when a compression
// stream is built, and answers one particular seek itself on the decompression side; the deflating
// and inflating stay in the platform classes.
TZCompressionLevel PlatformLevel(TZRLZCompressionLevel level) {
  switch (level) {
    case ZRLZLib::zcFastest: return TZCompressionLevel::zcFastest;
    case ZRLZLib::zcDefault: return TZCompressionLevel::zcDefault;
    case ZRLZLib::zcMax: return TZCompressionLevel::zcMax;
    case ZRLZLib::zcNone:
    default: return TZCompressionLevel::zcNone;
  }
}

}  // namespace

TZRLCustomZCompressionStream::TZRLCustomZCompressionStream(TStream* destination,
                                                           TZRLZCompressionLevel level,
                                                           Integer windowBits)
    : TZCompressionStream(destination, PlatformLevel(level), windowBits) {}

Int64 TZRLZDecompressionStream::Seek(Int64 offset, TSeekOrigin origin) {
  // Both conditions must hold, so -1 from another origin still reaches the platform stream. The 0
  // is a fixed answer, not the current position.
  if (offset == -1 && origin == soCurrent) return 0;
  return TZRLCustomZDecompressionStream::Seek(offset, origin);
}

}  // namespace zt
