// The framework's stream helper.
#include "zt/zrl/iZRLStreams.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlFiler.h"
#include "zt/zrl/iZRLEncodings.h"

namespace zt {

namespace {

// Copies, compares, reads, writes and re-encodes byte streams. The three copy operations share one
// loop, CopyThrough, and differ only in the read and write callbacks they pass. Text operations
// are built on the byte operations: an encoding turns text into bytes for WriteBytes, or decodes
// what ReadBytes returns. ReadBytes and ContainsUTF16 put the stream's position back through
// TPositionKeeper, while copies, comparisons and writes leave it moved.
constexpr Integer kFirstCopyBuffer = 256;
// The buffer grows while it is not larger than this.
constexpr Integer kGrowCopyBufferUpTo = 65535;
// The most bytes ReadBytes asks for in one step.
constexpr Int64 kReadStep = 64 * 1024;

// Restores a stream's position when it leaves scope (also on failure).
class TPositionKeeper {
 public:
  explicit TPositionKeeper(TStream* stream) : fStream(stream), fPosition(stream->Position()) {}
  // Destructors are noexcept by default, so noexcept(false) is needed for a failing seek on the
  // normal path to reach the caller instead of ending the program.
  ~TPositionKeeper() noexcept(false) {
    // A restoring seek that fails while another error is on its way must
    // not end the program; the first error is the one the caller sees.
    if (std::uncaught_exceptions() > fUncaught) {
      try {
        fStream->SetPosition(fPosition);
      } catch (...) {
      }
    } else {
      fStream->SetPosition(fPosition);
    }
  }
  TPositionKeeper(const TPositionKeeper&) = delete;
  TPositionKeeper& operator=(const TPositionKeeper&) = delete;

 private:
  TStream* fStream;
  Int64 fPosition;
  // Compared by count rather than with zero, so a keeper created while an earlier exception is
  // already unwinding still reports its own seek failure.
  int fUncaught = std::uncaught_exceptions();
};

// The copy loop of Copy, CopyToWriter and CopyFromReader: `read` delivers
// up to n bytes (fewer at the end), `write` takes them.
template <class Read, class Write>
Int64 CopyThrough(Int64 count, Read&& read, Write&& write) {
  // For a count of 1000 the first pass moves 256 bytes and leaves 744; the buffer grows to
  // min(1024, 744) = 744 and the second pass finishes. Without a limit it grows 256, 1024, 4096,
  // 16384, 65536 and then stays.
  std::vector<Byte> buffer(static_cast<size_t>(kFirstCopyBuffer));
  Int64 total = 0;
  for (;;) {
    const auto bufferSize = Integer(buffer.size());
    const Integer asked = count > 0 ? Integer(std::min<Int64>(count, bufferSize)) : bufferSize;
    const Integer n = read(buffer.data(), asked);
    if (n > 0) write(buffer.data(), n);
    const Integer delivered = std::max(n, 0);
    total += delivered;
    if (count > 0) {
      // Must leave here: a count reduced to 0 would mean "copy everything" in the next pass.
      if (delivered == count) break;
      count -= delivered;
    }
    // A buffer that was not filled means the source has ended.
    if (delivered < bufferSize) break;
    if (bufferSize <= kGrowCopyBufferUpTo && (count <= 0 || count >= bufferSize)) {
      Int64 grown = Int64(bufferSize) * 4;
      if (count > 0) grown = std::min(grown, count);
      buffer.resize(size_t(grown));
    }
  }
  return total;
}

}  // namespace

Int64 ZRLStream::Copy(TStream* source, TStream* destination, Int64 count) {
  ZT_ASSERT(source != nullptr);
  ZT_ASSERT(destination != nullptr);
  return CopyThrough(
      count, [source](Byte* p, Integer n) { return source->Read(p, n); },
      [destination](const Byte* p, Integer n) { destination->WriteBuffer(p, n); });
}

Int64 ZRLStream::CopyToWriter(TStream* source, rtl::TWriter* writer, Int64 count) {
  ZT_ASSERT(source != nullptr);
  ZT_ASSERT(writer != nullptr);
  return CopyThrough(
      count, [source](Byte* p, Integer n) { return source->Read(p, n); },
      [writer](const Byte* p, Integer n) { writer->Write(p, n); });
}

Int64 ZRLStream::CopyFromReader(rtl::TReader* reader, TStream* destination, Int64 count) {
  ZT_ASSERT(reader != nullptr);
  ZT_ASSERT(destination != nullptr);
  // CopyThrough takes a count of 0 or less as "until the end", which a reader that raises at its
  // end can't serve.
  if (count <= 0) return 0;
  // The reader delivers all it is asked for or raises, so each pass moves
  // min(count, buffer) bytes until the count is used up.
  return CopyThrough(
      count, [reader](Byte* p, Integer n) { reader->Read(p, n); return n; },
      [destination](const Byte* p, Integer n) { destination->WriteBuffer(p, n); });
}

bool ZRLStream::Equal(TStream* stream1, TStream* stream2, Integer blockSize) {
  ZT_ASSERT(stream1 != nullptr);
  ZT_ASSERT(stream2 != nullptr);
  ZT_ASSERT(blockSize > 0);
  if (stream1->Size() != stream2->Size()) return false;
  stream1->SetPosition(0);
  stream2->SetPosition(0);
  std::vector<Byte> block1(static_cast<size_t>(blockSize));
  std::vector<Byte> block2(static_cast<size_t>(blockSize));
  for (;;) {
    const Integer n1 = stream1->Read(block1.data(), blockSize);
    const Integer n2 = stream2->Read(block2.data(), blockSize);
    if (n1 != n2) return false;
    // Both streams ended together with no difference found.
    if (n1 <= 0) return true;
    if (std::memcmp(block1.data(), block2.data(), size_t(n1)) != 0) return false;
  }
}

void ZRLStream::WriteBytes(TStream* stream, const TBytes& bytes) {
  ZT_ASSERT(stream != nullptr);
  size_t done = 0;
  while (done < bytes.size()) {
    // WriteBuffer takes a 32-bit count, so a larger array goes out in pieces of at most MaxInt
    // bytes.
    const auto n = Integer(std::min<size_t>(bytes.size() - done, size_t(MaxInt)));
    stream->WriteBuffer(bytes.data() + done, n);
    done += size_t(n);
  }
}

void ZRLStream::WriteString(TStream* stream, StringView text, Integer codePage) {
  ZT_ASSERT(stream != nullptr);
  WriteBytes(stream, ZRLEncoding::NewEncoding(codePage)->GetBytes(text));
}

TBytes ZRLStream::ReadBytes(TStream* stream, Int64 position, Int64 count, bool readBuffer) {
  ZT_ASSERT(stream != nullptr);
  TBytes result;
  if (count <= 0) return result;
  TPositionKeeper keep(stream);
  stream->SetPosition(position);
  // A count of 150000 is read in steps of 65536, 65536 and 18928 bytes.
  while (Int64(result.size()) < count) {
    const size_t done = result.size();
    const auto step = Integer(std::min<Int64>(count - Int64(done), kReadStep));
    result.resize(done + size_t(step));
    if (readBuffer) {
      stream->ReadBuffer(result.data() + done, step);
      continue;
    }
    const Integer n = stream->Read(result.data() + done, step);
    // Cuts the array back to what arrived. A short read alone does not end the loop; only a read
    // that delivers nothing does.
    result.resize(done + size_t(std::max(n, 0)));
    if (n <= 0) break;
  }
  return result;
}

TBytes ZRLStream::ReadBytes(TStream* stream) {
  ZT_ASSERT(stream != nullptr);
  return ReadBytes(stream, 0, stream->Size(), true);
}

String ZRLStream::ReadString(TStream* stream, Integer codePage) {
  ZT_ASSERT(stream != nullptr);
  const auto encoding = ZRLEncoding::NewEncoding(codePage);
  return encoding->GetString(ReadBytes(stream));
}

void ZRLStream::ConvertEncoding(TStream* stream, Integer sourceCodePage, Integer destCodePage) {
  ZT_ASSERT(stream != nullptr);
  // The whole result exists before the stream is emptied, so a failing read or conversion leaves
  // the content as it was.
  const TBytes converted = ZRLEncoding::Convert(ReadBytes(stream), sourceCodePage, destCodePage);
  stream->SetSize(0);
  stream->SetPosition(0);
  WriteBytes(stream, converted);
}

bool ZRLStream::ContainsUTF16(TStream* stream, bool& littleEndian) {
  ZT_ASSERT(stream != nullptr);
  TPositionKeeper keep(stream);
  if (stream->Size() < 2) return false;
  stream->SetPosition(0);
  Byte mark[2] = {};
  if (stream->Read(mark, 2) != 2) return false;
  if (mark[0] == 0xFF && mark[1] == 0xFE) {
    littleEndian = true;
    return true;
  }
  if (mark[0] == 0xFE && mark[1] == 0xFF) {
    littleEndian = false;
    return true;
  }
  return false;
}

bool ZRLStream::ContainsUTF16(TStream* stream) {
  bool littleEndian = false;
  return ContainsUTF16(stream, littleEndian);
}

}  // namespace zt
