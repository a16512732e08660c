// `ZRLStream`: the static helper through which framework code copies,
// compares, reads and writes the platform's byte streams: whole-stream byte
// and text reads, text writes in a chosen code page, in-place re-encoding
// detection of a UTF-16 byte-order mark, and copies between streams and the
// component-streaming reader and writer.
//
// Counts are 64-bit. A stream argument that is not assigned is an internal
// fault (assertion). The streams' read and write errors and the encoding
// errors of ZRLEncoding pass unchanged to the caller. No state; any thread
// may call, each on its own streams.
#pragma once

#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlException.h"

namespace rtl {
class TReader;
class TWriter;
}  // namespace rtl

namespace zt {

struct ZRLStream {
  ZRLStream() = delete;

  // Copies `count` bytes from source's position into destination, or, when
  // count <= 0, everything until the source delivers less than asked.
  // Reads with Read and writes with WriteBuffer through a buffer that starts
  // at 256 bytes and grows fourfold up to 64 KiB (never beyond the remaining
  // count). Returns the number of bytes copied, which is less than count
  // when the source ends first.
  static Int64 Copy(TStream* source, TStream* destination, Int64 count);
  // Copies exactly `count` bytes read with the component-streaming reader
  // (which raises EReadError "Stream read error" when its data ends first)
  // into destination, through the same growing buffer; count <= 0 copies
  // nothing and returns 0.
  static Int64 CopyFromReader(rtl::TReader* reader, TStream* destination, Int64 count);
  // As Copy, writing into the component-streaming writer (raw bytes, no
  // tag).
  static Int64 CopyToWriter(TStream* source, rtl::TWriter* writer, Int64 count);

  // False when the sizes differ; else both streams are read from position 0
  // in blocks of `blockSize` (which must be positive: assertion) and compared
  // byte for byte. Both positions are left where the comparison stopped.
  static bool Equal(TStream* stream1, TStream* stream2, Integer blockSize);

  // Writes all bytes at the position; nothing for an empty array.
  static void WriteBytes(TStream* stream, const TBytes& bytes);
  // The text's bytes in `codePage` (ZRLEncoding::NewEncoding), without a
  // byte-order mark, through WriteBytes.
  static void WriteString(TStream* stream, StringView text, Integer codePage);

  // `count` bytes from `position`; the stream's position is restored
  // afterwards, also when the read fails. With `readBuffer` fewer bytes than
  // count raise EReadError; without, the result holds the bytes there were.
  // A count of 0 or less gives an empty array without touching the stream.
  // Memory grows with the bytes delivered, not with the count asked.
  static TBytes ReadBytes(TStream* stream, Int64 position, Int64 count, bool readBuffer);
  // The whole content (position 0, count = size, exact read).
  static TBytes ReadBytes(TStream* stream);
  // The whole content decoded with `codePage`; a byte-order mark decodes
  // like any other bytes.
  static String ReadString(TStream* stream, Integer codePage);

  // Reads the whole content, converts it between the code pages
  // (ZRLEncoding::Convert), empties the stream and writes the result; the
  // position ends after it.
  static void ConvertEncoding(TStream* stream, Integer sourceCodePage, Integer destCodePage);

  // True when the stream starts with FF FE (littleEndian set True) or FE FF
  // (littleEndian set False); else False, littleEndian unchanged. A stream
  // of fewer than 2 bytes gives False. The position is restored.
  static bool ContainsUTF16(TStream* stream, bool& littleEndian);
  static bool ContainsUTF16(TStream* stream);
};

}  // namespace zt
