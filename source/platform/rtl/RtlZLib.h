// The platform's zlib streams: `TZCompressionStream`, a write-only stream
// that deflates what is written to it into a destination stream, and
// `TZDecompressionStream`, a read-only stream that inflates from a source
// stream.
//
// The format follows the window bits given (15: the zlib format of RFC 1950
// with its two-byte header and Adler-32 trailer; negative: raw deflate; 16 +
// bits: gzip), as zlib itself reads them. Neither stream owns the stream it
// works on; both keep only fixed-size buffers, so memory does not depend on
// the size of the data. zlib's own types stay inside RtlZLib.cpp.
//
// Errors: zlib's failures raise EZCompressionError / EZDecompressionError
// with zlib's text ("incorrect header check", "invalid distance too far
// back", "incorrect data check", ...); compressed data that ends before its
// end marker raises EZDecompressionError "Unexpected end of compressed
// data"; operations a stream does not support (reading a compression stream,
// writing a decompression stream, seeking where it cannot go) raise the
// stream's error "Invalid ZStream operation!". Errors of the underlying
// stream (EReadError, EWriteError, ...) pass unchanged.
#pragma once

#include <memory>

#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlException.h"

namespace rtl {

RTL_DECLARE_EXCEPTION(EZLibError, Exception)
RTL_DECLARE_EXCEPTION(EZCompressionError, EZLibError)
RTL_DECLARE_EXCEPTION(EZDecompressionError, EZLibError)

// zlib levels 0, 1, 6 (zlib's default) and 9.
enum class TZCompressionLevel : Byte { zcNone, zcFastest, zcDefault, zcMax };

class TZCompressionStream : public TStream {
 public:
  // Starts a deflate stream into `dest` (not owned; it must outlive this
  // stream). A failed start (bad window bits, no memory) raises
  // EZCompressionError.
  explicit TZCompressionStream(TStream* dest,
                               TZCompressionLevel level = TZCompressionLevel::zcDefault,
                               Integer windowBits = 15);
  // Completes the compressed data in the destination when `Finish` has not
  // run yet; an error while doing so is swallowed (call `Finish` to see it).
  ~TZCompressionStream() override;

  // Always raises EZCompressionError "Invalid ZStream operation!".
  Integer Read(void* buffer, Integer count) override;
  // Takes all `count` bytes and returns count (0 for count <= 0); compressed
  // output goes to the destination with WriteBuffer, whose error passes on.
  // Writing after `Finish` raises EZCompressionError.
  Integer Write(const void* buffer, Integer count) override;
  // Answers only seeks that land where the stream is (the number of bytes
  // taken so far, which is also its size); any other raises
  // EZCompressionError "Invalid ZStream operation!".
  Int64 Seek(Int64 offset, TSeekOrigin origin) override;

  // Flushes everything into the destination and writes the end of the
  // compressed data (the Adler-32 trailer in the zlib format). Runs once;
  // later calls do nothing. The destination's write error passes on.
  void Finish();

 private:
  struct TState;
  std::unique_ptr<TState> fState;
  TStream* fDest;
};

class TZDecompressionStream : public TStream {
 public:
  // Inflates from the current position of `source` (not owned; it must
  // outlive this stream). A failed start raises EZDecompressionError.
  explicit TZDecompressionStream(TStream* source, Integer windowBits = 15);
  ~TZDecompressionStream() override;

  // Fills `buffer` with up to `count` uncompressed bytes; fewer only at the
  // end of the compressed data. Bad data raises EZDecompressionError with
  // zlib's text, data cut short EZDecompressionError "Unexpected end of
  // compressed data". When the end is reached, a seekable source is left
  // just behind the compressed data.
  Integer Read(void* buffer, Integer count) override;
  // Always raises EZDecompressionError "Invalid ZStream operation!".
  Integer Write(const void* buffer, Integer count) override;
  // Positions in the uncompressed data: forward by decompressing and
  // dropping, backward by starting again from where the source stood at
  // construction (the source must be seekable, else EZDecompressionError
  // "Invalid ZStream operation!"); from the end by decompressing to the end
  // first. A target past the end stops at the end, one before the
  // beginning raises EZDecompressionError. Returns the new position.
  Int64 Seek(Int64 offset, TSeekOrigin origin) override;

 private:
  void Restart();
  // Decompresses and drops up to `count` bytes (everything with -1).
  void Skip(Int64 count);

  struct TState;
  std::unique_ptr<TState> fState;
  TStream* fSource;
  Int64 fSourceStart;
  Int64 fPosition = 0;
};

}  // namespace rtl
