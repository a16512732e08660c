// The framework's compression and decompression streams over the
// platform's zlib streams (platform/rtl/RtlZLib.h, which describes the
// behaviour and the errors).
//
// `TZRLZCompressionStream` is the class ZRLZLibFunc creates for compressing;
// `TZRLZDecompressionStream` the one for decompressing, which answers a seek
// by -1 from the current position with 0 and does nothing.
#pragma once

#include "platform/rtl/RtlZLib.h"
#include "zt/zrl/iZRLZLib.h"

namespace zt {

class TZRLCustomZCompressionStream : public TZCompressionStream {
 public:
  // Deflates into `destination` at the platform level of the same name (a
  // value outside the four gives zcNone) with `windowBits`.
  TZRLCustomZCompressionStream(TStream* destination, TZRLZCompressionLevel level,
                               Integer windowBits);
};

class TZRLZCompressionStream : public TZRLCustomZCompressionStream {
 public:
  using TZRLCustomZCompressionStream::TZRLCustomZCompressionStream;
};

class TZRLCustomZDecompressionStream : public TZDecompressionStream {
 public:
  using TZDecompressionStream::TZDecompressionStream;
};

class TZRLZDecompressionStream : public TZRLCustomZDecompressionStream {
 public:
  using TZRLCustomZDecompressionStream::TZRLCustomZDecompressionStream;
  // Seek(-1, soCurrent) returns 0 and does nothing; every other seek is the
  // platform decompression stream's.
  Int64 Seek(Int64 offset, TSeekOrigin origin) override;
};

}  // namespace zt
