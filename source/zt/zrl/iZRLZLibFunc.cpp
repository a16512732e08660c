// Stream-to-stream compression and decompression.
#include "zt/zrl/iZRLZLibFunc.h"

#include <memory>

#include "platform/rtl/RtlException.h"
#include "zt/zrl/iZRLStreams.h"
#include "zt/zrl/uZRLZLib.h"

namespace zt {

namespace {

constexpr Integer kWindowBits = 15;

}  // namespace

Int64 ZRLZLibFunc::Compress(TStream* source, TStream* destination, Int64 count, Integer level) {
  ZT_ASSERT(source != nullptr);
  ZT_ASSERT(destination != nullptr);
  auto compressor = std::make_unique<TZRLZCompressionStream>(
      destination, ZRLZLib::ConvertZCompressionLevel(level), kWindowBits);
  const Int64 total = ZRLStream::Copy(source, compressor.get(), count);
  // Completed here rather than in the destructor, so that a failing write of
  // the last compressed bytes reaches the caller.
  compressor->Finish();
  return total;
}

Int64 ZRLZLibFunc::CompressFromReader(rtl::TReader* reader, TStream* destination, Int64 count,
                                      Integer level) {
  ZT_ASSERT(reader != nullptr);
  ZT_ASSERT(destination != nullptr);
  auto compressor = std::make_unique<TZRLZCompressionStream>(
      destination, ZRLZLib::ConvertZCompressionLevel(level), kWindowBits);
  const Int64 total = ZRLStream::CopyFromReader(reader, compressor.get(), count);
  compressor->Finish();
  return total;
}

Int64 ZRLZLibFunc::Decompress(TStream* source, TStream* destination, Int64 count) {
  ZT_ASSERT(source != nullptr);
  ZT_ASSERT(destination != nullptr);
  auto decompressor = std::make_unique<TZRLZDecompressionStream>(source, kWindowBits);
  return ZRLStream::Copy(decompressor.get(), destination, count);
}

Int64 ZRLZLibFunc::DecompressToWriter(TStream* source, rtl::TWriter* writer, Int64 count) {
  ZT_ASSERT(source != nullptr);
  ZT_ASSERT(writer != nullptr);
  auto decompressor = std::make_unique<TZRLZDecompressionStream>(source, kWindowBits);
  return ZRLStream::CopyToWriter(decompressor.get(), writer, count);
}

}  // namespace zt
