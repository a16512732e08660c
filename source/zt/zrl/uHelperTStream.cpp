// Length-prefixed texts on any stream.
#include "zt/zrl/uHelperTStream.h"

#include <algorithm>
#include <bit>

#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlUnicode.h"

namespace zt {

namespace {

static_assert(std::endian::native == std::endian::little,
              "the text records are little-endian and written from memory as they stand");

constexpr Word kUtf8CodePage = 65001;
// The most bytes read or written in one step; a record's content is read in
// steps of this size so memory follows what the stream delivers.
constexpr Integer kCopyStep = 64 * 1024;

void WriteLength(TStream& stream, Integer n) { stream.WriteBufferData(n); }

Integer ReadLength(TStream& stream) {
  Integer n = 0;
  stream.ReadBufferData(n);
  return n;
}

// A record of `byteCount` bytes must fit in what the stream holds after its
// position, where the stream can tell: a length read from a damaged file,
// or from a source that has no end of its own (a device, whose size is 0),
// is refused before anything is read or allocated.
void CheckRecordFits(TStream& stream, Int64 byteCount) {
  const Int64 position = stream.Position();
  const Int64 size = stream.Size();
  if (position >= 0 && size >= 0 && byteCount > size - position) throw EReadError(SReadError);
}

// `byteCount` bytes from `data`, in steps.
void WriteBytes(TStream& stream, const void* data, Int64 byteCount) {
  const auto* p = static_cast<const Byte*>(data);
  while (byteCount > 0) {
    const auto n = Integer(std::min<Int64>(byteCount, kCopyStep));
    stream.WriteBuffer(p, n);
    p += n;
    byteCount -= n;
  }
}

// Exactly `count` elements into `out` (cleared first), read in steps.
template <class Container>
void ReadElements(TStream& stream, Integer count, Container& out) {
  using Elem = typename Container::value_type;
  constexpr Integer kPerStep = kCopyStep / Integer(sizeof(Elem));
  out.clear();
  Integer done = 0;
  while (done < count) {
    const Integer n = std::min(count - done, kPerStep);
    out.resize(size_t(done) + size_t(n));
    stream.ReadBuffer(out.data() + done, n * Integer(sizeof(Elem)));
    done += n;
  }
}

}  // namespace

void TStreamHelper::PutWideText(StringView text) {
  if (text.size() > size_t(MaxInt)) throw EWriteError(SWriteError);
  WriteLength(fStream, Integer(text.size()));
  WriteBytes(fStream, text.data(), Int64(text.size()) * 2);
}

String TStreamHelper::GetWideText() {
  const Integer n = ReadLength(fStream);
  String text;
  if (n > 0) {
    CheckRecordFits(fStream, Int64(n) * 2);
    ReadElements(fStream, n, text);
  }
  return text;
}

void TStreamHelper::PutRawUTF8Text(const RawByteString& text) {
  if (text.CodePage() != kUtf8CodePage) {
    PutRawUTF8Text(text.ConvertTo(kUtf8CodePage));
    return;
  }
  if (text.Length() > size_t(MaxInt)) throw EWriteError(SWriteError);
  WriteLength(fStream, Integer(text.Length()));
  WriteBytes(fStream, text.View().data(), Int64(text.Length()));
}

void TStreamHelper::PutUTF8Text(StringView text) {
  PutRawUTF8Text(RawByteString(StringToUtf8(text), kUtf8CodePage));
}

RawByteString TStreamHelper::GetRawUTF8Text() {
  const Integer n = ReadLength(fStream);
  std::string bytes;
  if (n > 0) {
    CheckRecordFits(fStream, n);
    ReadElements(fStream, n, bytes);
  }
  return RawByteString(std::move(bytes), kUtf8CodePage);
}

String TStreamHelper::GetUTF8Text() { return GetRawUTF8Text().ToString(); }

}  // namespace zt
