// The framework's memory streams: `TZRLCustomMemoryStream`, a stream over
// one block of memory, and `TZRLMemoryStream`, which owns and grows its block
// in steps of 8192 bytes. They carry the persistent streams and the byte
// buffers handed between components.
//
// Positions are not clamped: a seek may go anywhere, also before the
// beginning; `Read` and `Write` at a negative position move nothing and
// return 0. Writing beyond the end grows the content; the gap between the
// old end and the write position (and the bytes `SetSize` adds) reads as
// zero bytes.
//
// Limits: content and capacity are 32-bit as the framework's own streams
// are, so a memory stream holds at most 2147483647 bytes; a write that would
// end beyond that moves nothing and returns 0, a `SetSize` beyond it raises.
// Not thread-safe.
#pragma once

#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlException.h"

namespace zt {

class TZRLCustomMemoryStream : public TStream {
 public:
  // Copies min(count, size - position) bytes from the position and advances
  // it; 0 when the position or the count is negative or nothing lies after
  // the position.
  Integer Read(void* buffer, Integer count) override;
  // The block belongs to whoever set it: this class writes nothing and
  // returns 0 (the growing stream below overrides it).
  Integer Write(const void* buffer, Integer count) override;
  // Sets and returns the position (offset, position + offset or size +
  // offset); not clamped.
  Int64 Seek(Int64 offset, TSeekOrigin origin) override;
  Int64 GetSize() override { return FSize; }

  // Writes the whole content, whatever the position, with WriteBuffer
  // (whose error passes on); nothing for empty content.
  virtual void SaveToStream(TStream* stream);
  // Creates or truncates the file and saves into it; a file that cannot be
  // created raises EFCreateError.
  void SaveToFile(StringView fileName);

  // The content's bytes (null while there are none).
  void* Memory() const { return FMemory; }

 protected:
  TZRLCustomMemoryStream() = default;
  // Points the stream at a block (not freed by this class) of `size` bytes.
  void SetMemoryBlock(void* memory, NativeInt size);

  Byte* FMemory = nullptr;
  NativeInt FSize = 0;
  NativeInt FPosition = 0;
};

class TZRLMemoryStream : public TZRLCustomMemoryStream {
 public:
  TZRLMemoryStream() = default;
  // A stream holding a copy of `bytes`, positioned at 0.
  explicit TZRLMemoryStream(const TBytes& bytes);
  ~TZRLMemoryStream() override;
  TZRLMemoryStream(const TZRLMemoryStream&) = delete;
  TZRLMemoryStream& operator=(const TZRLMemoryStream&) = delete;

  // Writes at the position, growing the content to position + count when
  // it was smaller, and returns count. 0 (nothing moves) when the position
  // or the count is negative, when position + count is not positive or
  // when it lies beyond 2147483647. Out of memory raises EStreamError "Out
  // of memory while expanding memory stream".
  Integer Write(const void* buffer, Integer count) override;
  // Sets the capacity for the new size and the size; a position beyond the
  // new end moves to the end. A negative size counts as 0; a size beyond
  // 2147483647, or memory that is not there, raises EStreamError "Out of
  // memory while expanding memory stream" and changes nothing.
  void SetSize(Int64 newSize) override;

  // Frees the block; size and position 0.
  void Clear();
  // Positions `stream` at 0 and reads its whole content into this stream,
  // resized to the source's size; this stream's position is kept unless it
  // now lies beyond the end. A short read raises EReadError.
  void LoadFromStream(TStream* stream);
  // Opens the file for reading (other writers denied) and loads it; a file
  // that cannot be opened raises EFOpenError and leaves the stream as it was.
  void LoadFromFile(StringView fileName);
  // The whole content as a new array; the position does not change.
  TBytes ToBytes() const;

  // The whole file as bytes (EFOpenError when it cannot be opened).
  static TBytes LoadFileToBytes(StringView fileName);
  // Writes `bytes` as the whole file (EFCreateError when it cannot be
  // created).
  static void SaveBytesToFile(StringView fileName, const TBytes& bytes);

  Integer Capacity() const { return FCapacity; }

 protected:
  // Makes the block hold `newCapacity` bytes; see Realloc for the rounding.
  void SetCapacity(Integer newCapacity);
  // The data block for a capacity. A request above 0 that differs from the
  // current size is rounded up to a multiple of 8192 (never beyond
  // 2147483647); the current capacity keeps the block, 0 frees it; else the
  // block is allocated or reallocated, the content up to the smaller size
  // kept. Allocation failure raises EStreamError "Out of memory while
  // expanding memory stream" and leaves the old block in place.
  virtual void* Realloc(Integer& newCapacity);

  Integer FCapacity = 0;
};

}  // namespace zt
