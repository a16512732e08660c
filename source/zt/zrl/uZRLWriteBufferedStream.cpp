// The write-buffered stream.
#include "zt/zrl/uZRLWriteBufferedStream.h"

#include <algorithm>
#include <cstring>

#include "platform/rtl/RtlConsts.h"

namespace zt {

namespace {

// Gathers small writes in one memory block and hands them to the target in larger pieces. Write
// copies bytes in at fBufferPosition, and Flush alone empties the block, so the methods that use
// or replace the target or the block call it first. Between calls fBufferPosition stays below
// fBufferSize, or both are 0.
constexpr Integer kDefaultBufferSize = 4096;
constexpr Integer kTargetBufferSize = 10240;

std::unique_ptr<Byte[]> NewBuffer(Integer size) {
  if (size < 0) throw EArgumentOutOfRangeException(SArgumentOutOfRange);
  return std::make_unique<Byte[]>(size_t(size));
}

}  // namespace

TZRLWriteBufferedStream::TZRLWriteBufferedStream()
    : TZRLWriteBufferedStream(kDefaultBufferSize, nullptr) {}

TZRLWriteBufferedStream::TZRLWriteBufferedStream(TStream* stream)
    : TZRLWriteBufferedStream(kTargetBufferSize, stream) {}

TZRLWriteBufferedStream::TZRLWriteBufferedStream(Integer bufferSize, TStream* stream)
    : fBufferSize(bufferSize), fMemory(NewBuffer(bufferSize)), fStream(stream) {}

TZRLWriteBufferedStream::~TZRLWriteBufferedStream() {
  try {
    Flush();
  } catch (...) {
    // Errors while closing are swallowed; the remaining steps still run.
  }
  fMemory.reset();
  if (fIAmStreamOwner) delete fStream;
  fStream = nullptr;
}

Integer TZRLWriteBufferedStream::Read(void*, Integer) {
  throw ZtWriteBufferedStreamReadError(SZtWriteBufferedNotSupported);
}

Int64 TZRLWriteBufferedStream::Seek(Int64, TSeekOrigin) {
  throw ZtWriteBufferedStreamSeekError(SZtWriteBufferedNotSupported);
}

void TZRLWriteBufferedStream::SetSize(Int64) {
  throw ZtWriteBufferedStreamSetSizeError(SZtWriteBufferedNotSupported);
}

Integer TZRLWriteBufferedStream::Write(const void* buffer, Integer count) {
  if (count < 0) return 0;
  // Flushing first keeps earlier bytes ahead of this block. With a buffer size of 0 every
  // non-empty write goes this way, so the loop below never runs without room.
  if (count > fBufferSize) {
    Flush();
    return fStream ? fStream->Write(buffer, count) : count;
  }
  const auto* p = static_cast<const Byte*>(buffer);
  Integer left = count;
  while (left > 0) {
    // With size 10, position 7 and count 5, 3 bytes fill the buffer and flush it, then 2 land at
    // its start.
    const Integer n = std::min(left, fBufferSize - fBufferPosition);
    std::memcpy(fMemory.get() + fBufferPosition, p, size_t(n));
    fBufferPosition += n;
    p += n;
    left -= n;
    if (fBufferPosition == fBufferSize) Flush();
  }
  return count;
}

void TZRLWriteBufferedStream::Flush() {
  const Integer pending = fBufferPosition;
  // Reset before the write, which may raise; a later Flush, such as the destructor's, then finds
  // nothing pending.
  fBufferPosition = 0;
  if (pending > 0 && fStream) fStream->WriteBuffer(fMemory.get(), pending);
}

void TZRLWriteBufferedStream::Clear() {
  Flush();
  if (fStream) fStream->SetSize(0);
}

TStream* TZRLWriteBufferedStream::Stream() {
  Flush();
  return fStream;
}

void TZRLWriteBufferedStream::SetStream(TStream* stream) {
  Flush();
  if (fStream && fIAmStreamOwner && fStream != stream) delete fStream;
  fStream = stream;
}

void TZRLWriteBufferedStream::SetBufferSize(Integer value) {
  if (value < 0) throw EArgumentOutOfRangeException(SArgumentOutOfRange);
  // Pending bytes must leave before their block is replaced, and position 0 fits any new size.
  Flush();
  if (value != fBufferSize) {
    fMemory = NewBuffer(value);  // the old buffer stays when this fails
    fBufferSize = value;
  }
}

}  // namespace zt
