// The platform's zlib streams over zlib's deflate and inflate. The only file
// that sees zlib; its result codes become exceptions in RaiseZError.
#include "platform/rtl/RtlZLib.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlUnicode.h"

namespace rtl {

namespace {

// Size of the fixed buffers: compressed output (compression) and compressed
// input (decompression).
constexpr uInt kBufferSize = 64 * 1024;

int ZLevel(TZCompressionLevel level) {
  switch (level) {
    case TZCompressionLevel::zcFastest: return Z_BEST_SPEED;
    case TZCompressionLevel::zcDefault: return Z_DEFAULT_COMPRESSION;
    case TZCompressionLevel::zcMax: return Z_BEST_COMPRESSION;
    case TZCompressionLevel::zcNone:
    default: return Z_NO_COMPRESSION;
  }
}

// zlib's text for a failure: the stream's own message where zlib left one,
// else the text of the result code.
template <class E>
[[noreturn]] void RaiseZError(int code, const z_stream& z) {
  const char* text = z.msg ? z.msg : zError(code);
  throw E(Utf8ToString(text ? text : "zlib error"));
}

}  // namespace

// ---------------------------------------------------------------------------
// TZCompressionStream

struct TZCompressionStream::TState {
  z_stream z{};
  bool started = false;
  bool finished = false;
  // A destination write failed: the compressed data is incomplete for good,
  // nothing more is written.
  bool broken = false;
  Byte out[kBufferSize];
};

TZCompressionStream::TZCompressionStream(TStream* dest, TZCompressionLevel level,
                                         Integer windowBits)
    : fState(std::make_unique<TState>()), fDest(dest) {
  if (!dest) throw EArgumentNilException(SArgumentNil);
  const int ret = deflateInit2(&fState->z, ZLevel(level), Z_DEFLATED, windowBits, 8,
                               Z_DEFAULT_STRATEGY);
  if (ret != Z_OK) RaiseZError<EZCompressionError>(ret, fState->z);
  fState->started = true;
}

TZCompressionStream::~TZCompressionStream() {
  try {
    Finish();
  } catch (...) {
    // A destructor must not raise; callers that care call Finish first.
  }
  if (fState->started) deflateEnd(&fState->z);
}

Integer TZCompressionStream::Read(void*, Integer) { throw EZCompressionError(SZInvalid); }

Integer TZCompressionStream::Write(const void* buffer, Integer count) {
  if (count <= 0) return 0;
  TState& s = *fState;
  if (s.finished || s.broken) throw EZCompressionError(SZInvalid);
  z_stream& z = s.z;
  z.next_in = static_cast<Bytef*>(const_cast<void*>(buffer));
  z.avail_in = uInt(count);
  try {
    while (z.avail_in > 0) {
      z.next_out = s.out;
      z.avail_out = kBufferSize;
      const int ret = deflate(&z, Z_NO_FLUSH);
      if (ret != Z_OK && ret != Z_BUF_ERROR) RaiseZError<EZCompressionError>(ret, z);
      const auto produced = Integer(kBufferSize - z.avail_out);
      if (produced > 0) fDest->WriteBuffer(s.out, produced);
    }
  } catch (...) {
    s.broken = true;
    z.next_in = nullptr;
    z.avail_in = 0;
    throw;
  }
  z.next_in = nullptr;
  return count;
}

Int64 TZCompressionStream::Seek(Int64 offset, TSeekOrigin origin) {
  const auto taken = Int64(fState->z.total_in);
  if ((origin == soBeginning && offset == taken) || (origin != soBeginning && offset == 0))
    return taken;
  throw EZCompressionError(SZInvalid);
}

void TZCompressionStream::Finish() {
  TState& s = *fState;
  if (s.finished || s.broken) return;
  z_stream& z = s.z;
  z.next_in = nullptr;
  z.avail_in = 0;
  try {
    for (;;) {
      z.next_out = s.out;
      z.avail_out = kBufferSize;
      const int ret = deflate(&z, Z_FINISH);
      if (ret != Z_OK && ret != Z_STREAM_END && ret != Z_BUF_ERROR)
        RaiseZError<EZCompressionError>(ret, z);
      const auto produced = Integer(kBufferSize - z.avail_out);
      if (produced > 0) fDest->WriteBuffer(s.out, produced);
      if (ret == Z_STREAM_END) break;
    }
  } catch (...) {
    s.broken = true;
    throw;
  }
  s.finished = true;
}

// ---------------------------------------------------------------------------
// TZDecompressionStream

struct TZDecompressionStream::TState {
  z_stream z{};
  bool started = false;
  bool ended = false;
  Byte in[kBufferSize];
};

TZDecompressionStream::TZDecompressionStream(TStream* source, Integer windowBits)
    : fState(std::make_unique<TState>()), fSource(source), fSourceStart(-1) {
  if (!source) throw EArgumentNilException(SArgumentNil);
  const int ret = inflateInit2(&fState->z, windowBits);
  if (ret != Z_OK) RaiseZError<EZDecompressionError>(ret, fState->z);
  fState->started = true;
  try {
    fSourceStart = source->Seek(0, soCurrent);
  } catch (const Exception&) {
    fSourceStart = -1;  // a source that cannot tell its position cannot be re-read
  }
}

TZDecompressionStream::~TZDecompressionStream() {
  if (fState->started) inflateEnd(&fState->z);
}

Integer TZDecompressionStream::Read(void* buffer, Integer count) {
  TState& s = *fState;
  if (count <= 0 || s.ended) return 0;
  z_stream& z = s.z;
  z.next_out = static_cast<Bytef*>(buffer);
  z.avail_out = uInt(count);
  // The source gave nothing more: inflate may still end the data with the
  // bits it holds (a read that filled the buffer may have stopped there).
  bool sourceEnded = false;
  while (z.avail_out > 0) {
    if (z.avail_in == 0 && !sourceEnded) {
      const Integer n = fSource->Read(s.in, Integer(kBufferSize));
      if (n > 0) {
        z.next_in = s.in;
        z.avail_in = uInt(n);
      } else {
        sourceEnded = true;
      }
    }
    const uInt room = z.avail_out;
    const int ret = inflate(&z, Z_NO_FLUSH);
    if (sourceEnded && (ret == Z_OK || ret == Z_BUF_ERROR) && z.avail_out == room) {
      // The source ended inside the compressed data.
      fPosition += count - Integer(z.avail_out);
      z.next_out = nullptr;
      throw EZDecompressionError(SZDataTruncated);
    }
    if (ret == Z_STREAM_END) {
      s.ended = true;
      // Hand the bytes read beyond the compressed data back to the source.
      if (z.avail_in > 0) fSource->Seek(-Int64(z.avail_in), soCurrent);
      z.avail_in = 0;
      break;
    }
    if (ret == Z_OK || (ret == Z_BUF_ERROR && z.avail_in == 0)) continue;
    fPosition += count - Integer(z.avail_out);
    z.next_out = nullptr;
    RaiseZError<EZDecompressionError>(ret, z);
  }
  const Integer done = count - Integer(z.avail_out);
  z.next_out = nullptr;
  z.avail_out = 0;
  fPosition += done;
  return done;
}

Integer TZDecompressionStream::Write(const void*, Integer) {
  throw EZDecompressionError(SZInvalid);
}

void TZDecompressionStream::Restart() {
  if (fSourceStart < 0 || fSource->Seek(fSourceStart, soBeginning) != fSourceStart)
    throw EZDecompressionError(SZInvalid);
  TState& s = *fState;
  const int ret = inflateReset(&s.z);
  if (ret != Z_OK) RaiseZError<EZDecompressionError>(ret, s.z);
  s.z.next_in = nullptr;
  s.z.avail_in = 0;
  s.ended = false;
  fPosition = 0;
}

void TZDecompressionStream::Skip(Int64 count) {
  std::vector<Byte> scratch(kBufferSize);
  while (count != 0) {
    const auto want = Integer(count < 0 ? Int64(kBufferSize) : std::min<Int64>(count, kBufferSize));
    const Integer n = Read(scratch.data(), want);
    if (n <= 0) break;
    if (count > 0) count -= n;
  }
}

Int64 TZDecompressionStream::Seek(Int64 offset, TSeekOrigin origin) {
  Int64 target;
  switch (origin) {
    case soCurrent: target = fPosition + offset; break;
    case soEnd:
      Skip(-1);
      target = fPosition + offset;
      break;
    case soBeginning:
    default: target = offset; break;
  }
  if (target < 0) throw EZDecompressionError(SZInvalid);
  if (target < fPosition) Restart();
  if (target > fPosition) Skip(target - fPosition);
  return fPosition;
}

}  // namespace rtl
