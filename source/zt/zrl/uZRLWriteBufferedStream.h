// `TZRLWriteBufferedStream`: a write-only stream that collects small writes
// in a buffer and passes them on to a target stream as few large writes (the
// profiler's record stream). The target sees the bytes in write order.
//
// Buffered bytes reach the target on `Flush`, `Clear`, a change of `Stream`
// or `BufferSize`, a write larger than the buffer, a full buffer, and
// destruction. Without a target, buffered bytes are dropped.
//
// Reading, seeking and resizing are not supported (the position and size
// are therefore not available either). The target is a raw pointer; with
// `IAmStreamOwner` set (the default) this stream deletes it. Not
// thread-safe.
#pragma once

#include <memory>

#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlException.h"

namespace zt {

RTL_DECLARE_EXCEPTION(ZtWriteBufferedStreamError, Exception)
RTL_DECLARE_EXCEPTION(ZtWriteBufferedStreamReadError, ZtWriteBufferedStreamError)
RTL_DECLARE_EXCEPTION(ZtWriteBufferedStreamSeekError, ZtWriteBufferedStreamError)
RTL_DECLARE_EXCEPTION(ZtWriteBufferedStreamSetSizeError, ZtWriteBufferedStreamError)

inline constexpr char16_t SZtWriteBufferedNotSupported[] = u"Function not supported";

class TZRLWriteBufferedStream : public TStream {
 public:
  // A buffer of 4096 bytes and no target.
  TZRLWriteBufferedStream();
  // A buffer of 10240 bytes before `stream`.
  explicit TZRLWriteBufferedStream(TStream* stream);
  // A buffer of `bufferSize` bytes before `stream` (null: none). A negative
  // size raises EArgumentOutOfRangeException.
  TZRLWriteBufferedStream(Integer bufferSize, TStream* stream);
  // Flushes, frees the buffer and, with `IAmStreamOwner`, deletes the
  // target; a failing flush is swallowed and the rest still runs.
  ~TZRLWriteBufferedStream() override;
  TZRLWriteBufferedStream(const TZRLWriteBufferedStream&) = delete;
  TZRLWriteBufferedStream& operator=(const TZRLWriteBufferedStream&) = delete;

  // Raise ZtWriteBufferedStreamReadError / ...SeekError / ...SetSizeError
  // "Function not supported".
  Integer Read(void* buffer, Integer count) override;
  Int64 Seek(Int64 offset, TSeekOrigin origin) override;
  void SetSize(Int64 newSize) override;

  // A write larger than `BufferSize` flushes the buffer and goes straight
  // to the target, returning the target's result (without a target the
  // bytes are dropped and `count` returned). A smaller one is appended to
  // the buffer, which is passed on whole each time it fills; returns count.
  // 0 for a negative count. The target's write error passes on.
  Integer Write(const void* buffer, Integer count) override;

  // Writes the buffered bytes to the target (WriteBuffer: a short write
  // raises EWriteError); the buffer is empty afterwards, also when the
  // write failed (the bytes are then lost, never written twice) and when
  // there is no target.
  void Flush();
  // Flush, then the target's size is set to 0.
  void Clear();

  // Flushes, then gives the target.
  TStream* Stream();
  // Flushes; with `IAmStreamOwner` the old target is deleted (unless it is
  // the new one); then `stream` is kept. The ownership flag stays as it is.
  // A failing flush raises and leaves the old target in place.
  void SetStream(TStream* stream);

  Integer BufferSize() const { return fBufferSize; }
  // Flushes; a different size replaces the buffer. A negative size raises
  // EArgumentOutOfRangeException and changes nothing.
  void SetBufferSize(Integer value);

  bool IAmStreamOwner() const { return fIAmStreamOwner; }
  void SetIAmStreamOwner(bool value) { fIAmStreamOwner = value; }

 private:
  Integer fBufferSize;
  std::unique_ptr<Byte[]> fMemory;
  Integer fBufferPosition = 0;
  TStream* fStream;
  bool fIAmStreamOwner = true;
};

}  // namespace zt
