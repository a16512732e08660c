// `ZRLZLibFunc`: compression and decompression from one stream into another
// in the zlib format (window bits 15; see iZRLZLib.h), also from the
// component-streaming reader and into its writer. All stream through the
// copies of ZRLStream and never hold the whole data in memory.
//
// Errors of the streams and zlib's errors (EZDecompressionError for corrupt
// or truncated compressed data and a wrong header) pass unchanged; the
// compression or decompression stream is freed also on failure. A stream
// argument that is not assigned is an assertion failure.
#pragma once

#include "platform/rtl/RtlClasses.h"

namespace rtl {
class TReader;
class TWriter;
}  // namespace rtl

namespace zt {

struct ZRLZLibFunc {
  ZRLZLibFunc() = delete;

  // Deflates `count` bytes from source's position (all of them when count
  // <= 0) into destination at ConvertZCompressionLevel(level) and completes
  // the zlib data there. Returns the number of uncompressed bytes read.
  static Int64 Compress(TStream* source, TStream* destination, Int64 count, Integer level);
  // The same from the component-streaming reader (ZRLStream::CopyFromReader):
  // exactly `count` bytes are read (EReadError when the reader's data ends
  // first); count <= 0 compresses nothing but still writes a complete,
  // empty zlib stream.
  static Int64 CompressFromReader(rtl::TReader* reader, TStream* destination, Int64 count,
                                  Integer level);
  // Inflates the zlib data at source's position into destination: `count`
  // uncompressed bytes, or all of them up to the end of the compressed data
  // when count <= 0. Returns the number of uncompressed bytes written.
  // Compressed data that ends early raises EZDecompressionError "Unexpected
  // end of compressed data".
  static Int64 Decompress(TStream* source, TStream* destination, Int64 count);
  // The same into the component-streaming writer (ZRLStream::CopyToWriter).
  static Int64 DecompressToWriter(TStream* source, rtl::TWriter* writer, Int64 count);
};

}  // namespace zt
