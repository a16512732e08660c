// Arbitrary bytes as compressed data and as data to compress, through the
// framework's zlib streams. The first byte chooses the window bits of the
// decompression stream (zlib, raw deflate, gzip, either by its header) and
// the compression level; the second the size of the pieces read and where a
// seek goes; the rest is the data.
//
// Inflating the data whole (ZRLZLibFunc::Decompress), into the
// component-streaming writer, and piece by piece through the decompression
// stream with seeks forward, back and from the end gives the same bytes, or
// fails with EZDecompressionError. Deflated and inflated again (also from
// the component-streaming reader) the data comes back unchanged, and so
// does a blob packed and unpacked as the marshaller stores blobs. A crash, a
// leak, a hang or any other exception is a finding. Inflating stops at
// 8 MiB.
//
// Seeds: fuzz/corpus/zlib_streams (zlib, raw and gzip data, an empty
// stream, data ending early, a stored block).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "base/lib/Core/uMarshal.h"
#include "platform/rtl/RtlFiler.h"
#include "platform/rtl/RtlZLib.h"
#include "zt/zrl/iZRLZLib.h"
#include "zt/zrl/iZRLZLibFunc.h"
#include "zt/zrl/uZRLMemoryStream.h"
#include "FuzzStartUnits.h"

namespace {

using namespace zt;

constexpr Int64 kLimit = 8 << 20;
constexpr Integer kWindowBits[] = {15, -15, 31, 47};
constexpr Integer kPieces[] = {1, 2, 3, 7, 64, 1000, 4096, 65536};

[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "fuzz finding: %s\n", what);
  std::abort();
}

// The bytes `work` wrote into a memory stream, or nothing when the data was
// refused.
template <class F>
std::optional<TBytes> Inflated(F&& work) {
  try {
    TZRLMemoryStream out;
    work(out);
    return out.ToBytes();
  } catch (const EZDecompressionError&) {
    return std::nullopt;
  }
}

// The stream read to `limit` in pieces of `piece` bytes.
TBytes ReadPieces(TStream& stream, Integer piece, Int64 limit) {
  TBytes all;
  TBytes buffer(size_t(piece), 0);
  while (Int64(all.size()) < limit) {
    const Integer n = stream.Read(buffer.data(), piece);
    if (n < 0 || n > piece) Finding("a read beyond its piece");
    if (n == 0) break;
    all.insert(all.end(), buffer.begin(), buffer.begin() + n);
  }
  return all;
}

bool StartsWith(const TBytes& whole, size_t at, const TBytes& part) {
  return at <= whole.size() && part.size() <= whole.size() - at &&
         std::equal(part.begin(), part.end(), whole.begin() + Int64(at));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t mode = data[0];
  const uint8_t shape = data[1];
  const TBytes bytes(data + 2, data + size);
  const Integer piece = kPieces[shape & 7];

  // The zlib form, whole, then into the component-streaming writer.
  const std::optional<TBytes> whole = Inflated([&](TZRLMemoryStream& out) {
    TZRLMemoryStream source(bytes);
    ZRLZLibFunc::Decompress(&source, &out, kLimit);
  });
  const std::optional<TBytes> written = Inflated([&](TZRLMemoryStream& out) {
    TZRLMemoryStream source(bytes);
    rtl::TWriter writer(&out, 4096);
    ZRLZLibFunc::DecompressToWriter(&source, &writer, kLimit);
    writer.FlushBuffer();
  });
  if (whole.has_value() != written.has_value() || (whole && *whole != *written))
    Finding("inflated into the writer otherwise");

  // Piece by piece with the chosen window bits, then seeks.
  const Integer bits = kWindowBits[mode & 3];
  const std::optional<TBytes> pieces = Inflated([&](TZRLMemoryStream& out) {
    TZRLMemoryStream source(bytes);
    TZDecompressionStream stream(&source, bits);
    const TBytes all = ReadPieces(stream, piece, kLimit);
    out.WriteBuffer(all);
  });
  if (bits == 15 && (whole.has_value() != pieces.has_value() || (whole && *whole != *pieces)))
    Finding("inflated in pieces otherwise");
  if (pieces && Int64(pieces->size()) < kLimit) {
    const size_t total = pieces->size();
    const size_t at = total == 0 ? 0 : size_t(shape) * 2654435761u % (total + 1);
    TZRLMemoryStream source(bytes);
    TZDecompressionStream stream(&source, bits);
    if (stream.Seek(Int64(at), soBeginning) != Int64(at)) Finding("a forward seek landed elsewhere");
    const TBytes rest = ReadPieces(stream, piece, kLimit);
    if (!StartsWith(*pieces, at, rest) || at + rest.size() != total) Finding("after a seek the data differs");
    // Back to the start, and to the end.
    if (stream.Seek(0, soBeginning) != 0) Finding("a seek back landed elsewhere");
    if (ReadPieces(stream, piece, kLimit) != *pieces) Finding("read again from the start the data differs");
    if (stream.Seek(0, soEnd) != Int64(total)) Finding("the end is not the size");
    try {
      stream.Seek(-1, soBeginning);
      Finding("a seek before the start was taken");
    } catch (const EZDecompressionError&) {
    }
  }

  // Deflated and inflated again, both ways in.
  const Integer level = (mode >> 2) & 3;
  {
    TZRLMemoryStream plain(bytes);
    TZRLMemoryStream packed;
    if (ZRLZLibFunc::Compress(&plain, &packed, 0, level) != Int64(bytes.size()))
      Finding("not every byte was compressed");
    packed.SetPosition(0);
    TZRLMemoryStream back;
    ZRLZLibFunc::Decompress(&packed, &back, 0);
    if (back.ToBytes() != bytes) Finding("deflated and inflated the data differs");
  }
  {
    TZRLMemoryStream plain(bytes);
    rtl::TReader reader(&plain, 1024);
    TZRLMemoryStream packed;
    ZRLZLibFunc::CompressFromReader(&reader, &packed, Int64(bytes.size()), level);
    packed.SetPosition(0);
    TZRLMemoryStream back;
    ZRLZLibFunc::Decompress(&packed, &back, 0);
    if (back.ToBytes() != bytes) Finding("deflated from the reader the data differs");
  }

  // A blob as the marshaller stores it.
  const TBytes stored = TZtMarshal::PackBlob(bytes);
  const std::unique_ptr<TStream> unpacked = TZtMarshal::UnpackBlob(stored);
  if (ReadPieces(*unpacked, 65536, Int64(bytes.size()) + 1) != bytes) Finding("a packed blob unpacks otherwise");
  return 0;
}
