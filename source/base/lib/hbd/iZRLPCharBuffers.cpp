// Host character buffers.
#include "base/lib/hbd/iZRLPCharBuffers.h"

#include <algorithm>
#include <new>

#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlFormat.h"

namespace zt {

Char* ZRLPCharStringBuff::MakeBuffer(Integer charSize) {
  if (charSize < 0) throw EZRLInvalidBuffer(Format(SZRLInvalidBuffer, {charSize}));
  // Widening before the + 1 keeps the largest Integer from overflowing; the trailing ()
  // zero-fills, and nothrow yields the null tested next.
  Char* buffer = new (std::nothrow) Char[size_t(charSize) + 1]();
  if (buffer == nullptr) throw EOutOfMemory(SOutOfMemory);
  return buffer;
}

void ZRLPCharStringBuff::FreeBuffer(Char*& buffer) {
  delete[] buffer;
  buffer = nullptr;
}

Integer ZRLPCharStringBuff::CopyStringToBuffer(StringView stringSrc, Char* bufferDest,
                                               Integer bufferCharSize) {
  // A null buffer with capacity 0 passes: only an empty string then gets past the length check,
  // and nothing is copied.
  if (bufferCharSize < 0 || (bufferDest == nullptr && bufferCharSize > 0))
    throw EZRLInvalidBuffer(Format(SZRLInvalidBuffer, {bufferCharSize}));
  const Int64 length = Int64(stringSrc.size());
  if (length > bufferCharSize)
    throw EZRLTooSmallBuffer(Format(SZRLTooSmallBuffer, {bufferCharSize, length}));
  std::copy(stringSrc.begin(), stringSrc.end(), bufferDest);
  // The cast cannot truncate, as length is at most bufferCharSize here.
  return Integer(length);
}

String ZRLPCharStringBuff::GetStringFormBuffer(const Char* bufferDest) {
  if (bufferDest == nullptr) return String();
  // Reads up to a zero, which CopyStringToBuffer does not write; a MakeBuffer buffer already ends
  // in one.
  return String(bufferDest);
}

}  // namespace zt
