// The framework's memory streams.
#include "zt/zrl/uZRLMemoryStream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/rtl/RtlConsts.h"

namespace zt {

namespace {

// The block grows in steps of this size.
constexpr Int64 kMemoryDelta = 8192;
// The most bytes one WriteBuffer call of SaveToStream hands on.
constexpr Int64 kSaveChunk = Int64(1) << 30;

// a + b, held at the ends of the 64-bit range instead of wrapping.
Int64 SaturatingAdd(Int64 a, Int64 b) {
  Int64 r;
  if (__builtin_add_overflow(a, b, &r)) return b > 0 ? INT64_MAX : INT64_MIN;
  return r;
}

}  // namespace

// ---------------------------------------------------------------------------
// TZRLCustomMemoryStream

void TZRLCustomMemoryStream::SetMemoryBlock(void* memory, NativeInt size) {
  FMemory = static_cast<Byte*>(memory);
  FSize = size;
}

Integer TZRLCustomMemoryStream::Read(void* buffer, Integer count) {
  if (FPosition < 0 || count < 0) return 0;
  const Int64 available = Int64(FSize) - FPosition;
  if (available <= 0) return 0;
  const auto n = Integer(std::min<Int64>(count, available));
  // memmove: a stream may be read into its own block (LoadFromStream(self)).
  if (n > 0) std::memmove(buffer, FMemory + FPosition, size_t(n));
  FPosition += n;
  return n;
}

Integer TZRLCustomMemoryStream::Write(const void*, Integer) { return 0; }

Int64 TZRLCustomMemoryStream::Seek(Int64 offset, TSeekOrigin origin) {
  switch (origin) {
    case soCurrent: FPosition = SaturatingAdd(FPosition, offset); break;
    case soEnd: FPosition = SaturatingAdd(FSize, offset); break;
    case soBeginning:
    default: FPosition = offset; break;
  }
  return FPosition;
}

void TZRLCustomMemoryStream::SaveToStream(TStream* stream) {
  if (!stream) throw EArgumentNilException(SArgumentNil);
  Int64 done = 0;
  while (done < FSize) {
    const auto n = Integer(std::min<Int64>(Int64(FSize) - done, kSaveChunk));
    stream->WriteBuffer(FMemory + done, n);
    done += n;
  }
}

void TZRLCustomMemoryStream::SaveToFile(StringView fileName) {
  rtl::TReplacingFileStream file(fileName);
  SaveToStream(&file);
  file.Commit();
}

// ---------------------------------------------------------------------------
// TZRLMemoryStream

TZRLMemoryStream::TZRLMemoryStream(const TBytes& bytes) {
  if (bytes.size() > size_t(MaxInt)) throw EStreamError(SMemoryStreamError);
  if (!bytes.empty()) WriteBytes(bytes.data(), bytes.size());
  FPosition = 0;
}

TZRLMemoryStream::~TZRLMemoryStream() { Clear(); }

void* TZRLMemoryStream::Realloc(Integer& newCapacity) {
  if (newCapacity > 0 && newCapacity != FSize) {
    const Int64 rounded = (Int64(newCapacity) + kMemoryDelta - 1) / kMemoryDelta * kMemoryDelta;
    newCapacity = Integer(std::min<Int64>(rounded, MaxInt));
  }
  if (newCapacity == FCapacity) return FMemory;
  if (newCapacity <= 0) {
    std::free(FMemory);
    newCapacity = 0;
    return nullptr;
  }
  void* p = std::realloc(FCapacity > 0 ? FMemory : nullptr, size_t(newCapacity));
  if (!p) throw EStreamError(SMemoryStreamError);
  return p;
}

void TZRLMemoryStream::SetCapacity(Integer newCapacity) {
  void* p = Realloc(newCapacity);
  FMemory = static_cast<Byte*>(p);
  FCapacity = newCapacity;
}

void TZRLMemoryStream::SetSize(Int64 newSize) {
  if (newSize > MaxInt) throw EStreamError(SMemoryStreamError);
  if (newSize < 0) newSize = 0;
  const NativeInt oldSize = FSize;
  SetCapacity(Integer(newSize));
  // Bytes added at the end read as zeros, not as whatever the block held.
  if (newSize > oldSize) std::memset(FMemory + oldSize, 0, size_t(newSize - oldSize));
  FSize = NativeInt(newSize);
  if (FPosition > FSize) FPosition = FSize;
}

Integer TZRLMemoryStream::Write(const void* buffer, Integer count) {
  if (FPosition < 0 || count < 0) return 0;
  const Int64 end = Int64(FPosition) + count;
  if (end <= 0 || end > MaxInt) return 0;
  if (end > FSize) {
    if (end > FCapacity) SetCapacity(Integer(end));
    // The gap between the old end and the position reads as zeros.
    if (FPosition > FSize) std::memset(FMemory + FSize, 0, size_t(FPosition - FSize));
    FSize = NativeInt(end);
  }
  if (count > 0) std::memmove(FMemory + FPosition, buffer, size_t(count));
  FPosition = NativeInt(end);
  return count;
}

void TZRLMemoryStream::Clear() {
  SetCapacity(0);
  FSize = 0;
  FPosition = 0;
}

void TZRLMemoryStream::LoadFromStream(TStream* stream) {
  if (!stream) throw EArgumentNilException(SArgumentNil);
  stream->SetPosition(0);
  const Int64 count = stream->GetSize();
  SetSize(count);
  if (FSize > 0) stream->ReadBuffer(FMemory, Integer(FSize));
}

void TZRLMemoryStream::LoadFromFile(StringView fileName) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&file);
}

TBytes TZRLMemoryStream::ToBytes() const {
  if (FSize <= 0) return {};
  return TBytes(FMemory, FMemory + FSize);
}

TBytes TZRLMemoryStream::LoadFileToBytes(StringView fileName) {
  TZRLMemoryStream stream;
  stream.LoadFromFile(fileName);
  return stream.ToBytes();
}

void TZRLMemoryStream::SaveBytesToFile(StringView fileName, const TBytes& bytes) {
  rtl::WriteFileReplacing(fileName, bytes.data(), bytes.size());
}

}  // namespace zt
