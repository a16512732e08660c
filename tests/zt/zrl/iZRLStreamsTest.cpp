/*
 * Runs byte and text streams through copying, comparing, reading and re-encoding, and checks the
 * bytes, the returned counts and the stream positions. Sources are memory streams filled from
 * short literals or a generated pattern, and one stream type records the size of each read so that
 * buffer growth can be seen. Copies start at the source's position, while Equal, ReadBytes and
 * ConvertEncoding choose their own start; what happens to the position afterwards is part of each
 * check.
 */
#include "zt/zrl/iZRLStreams.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/rtl/RtlFiler.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iZRLEncodings.h"
#include "zt/zrl/uZRLMemoryStream.h"
#include "TestSupport.h"

namespace {

using namespace zt;

// The i / 256 term shifts each run of 256 bytes by one, so a block copied twice or left out shows
// up: byte 0 is 0, while byte 256 is 7936 + 1, cut to 1.
TBytes Pattern(size_t n) {
  TBytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = Byte((i * 31 + i / 256) & 0xFF);
  return b;
}

// A source that records how many bytes each Read asked for.
class TAskedStream : public TZRLMemoryStream {
 public:
  using TZRLMemoryStream::TZRLMemoryStream;
  // Notes the size asked for, not the size delivered, before the base class reads; a read that
  // meets the end is recorded in full.
  Integer Read(void* buffer, Integer count) override {
    Asked.push_back(count);
    return TZRLMemoryStream::Read(buffer, count);
  }
  std::vector<Integer> Asked;
};

// The copy buffer starts at 256 bytes, grows fourfold to 64 KiB and never
// beyond the remaining count.
TEST(ZRLStream, CopyBufferGrowth) {
  struct Case {
    const char* Name;
    size_t SourceSize;
    // Zero or a negative number means everything up to the end of the source.
    Int64 Count;
    Int64 Copied;
    std::vector<Integer> Asked;
  };
  // In the first case the four growing reads bring 21760 bytes and four of 64 KiB bring 283904.
  // The fifth gets the last 16096, and being short it ends the copy without another read. With
  // 70000 wanted, 70000 - 21760 = 48240 limits the last request. A source of exactly 256 bytes
  // needs a second read to find its end.
  const Case cases[] = {
      {"all of 300000", 300000, 0, 300000,
       {256, 1024, 4096, 16384, 65536, 65536, 65536, 65536, 65536}},
      {"count beyond the source", 5, 10, 5, {10}},
      {"negative count: all", 300, -1, 300, {256, 1024}},
      {"exactly one buffer, then the empty end", 256, 0, 256, {256, 1024}},
      {"count capped by the rest", 300, 300, 300, {256, 44}},
      {"grown to the remaining count", 100000, 70000, 70000, {256, 1024, 4096, 16384, 48240}},
      {"empty source", 0, 0, 0, {256}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TBytes data = Pattern(c.SourceSize);
    TAskedStream source(data);
    TZRLMemoryStream dest;
    EXPECT_EQ(ZRLStream::Copy(&source, &dest, c.Count), c.Copied);
    EXPECT_EQ(source.Asked, c.Asked);
    EXPECT_EQ(dest.ToBytes(), TBytes(data.begin(), data.begin() + c.Copied));
  }

  // From the source's position, not its start.
  TZRLMemoryStream source(B({1, 2, 3, 4}));
  source.SetPosition(1);
  TZRLMemoryStream dest;
  EXPECT_EQ(ZRLStream::Copy(&source, &dest, 2), 2);
  EXPECT_EQ(dest.ToBytes(), B({2, 3}));
}

// The copies through the component-streaming reader and writer: raw bytes,
// no tags, the reader insisting on every byte it is asked for.
TEST(ZRLStream, CopyFromReaderAndToWriter) {
  const TBytes data = Pattern(300000);
  {
    TZRLMemoryStream source(data), dest;
    source.SetPosition(7);
    TAskedStream sink;
    {
      rtl::TWriter writer(&sink, 4096);
      // Count 0 means all the rest here, 300000 - 7 = 299993 bytes. CopyFromReader below takes 0
      // as nothing, so the two are not mirror images.
      EXPECT_EQ(ZRLStream::CopyToWriter(&source, &writer, 0), Int64(data.size() - 7));
      // The writer holds back up to a buffer of data; without the flush the sink could lack the
      // tail when it is compared.
      writer.FlushBuffer();
    }
    EXPECT_EQ(sink.ToBytes(), TBytes(data.begin() + 7, data.end()));

    sink.SetPosition(0);
    // The reader fetches ahead into its own buffer, so the later copies have to go on through this
    // same reader and not through the sink's position.
    rtl::TReader reader(&sink, 4096);
    EXPECT_EQ(ZRLStream::CopyFromReader(&reader, &dest, 100000), 100000);
    EXPECT_EQ(dest.ToBytes(), TBytes(data.begin() + 7, data.begin() + 100007));
    EXPECT_EQ(ZRLStream::CopyFromReader(&reader, &dest, 0), 0);   // nothing
    EXPECT_EQ(ZRLStream::CopyFromReader(&reader, &dest, -5), 0);
    // More than the reader holds: its read error, after what it had.
    try {
      // After the first 100000 bytes 199993 are left, fewer than the 300000 asked for.
      ZRLStream::CopyFromReader(&reader, &dest, 300000);
      ADD_FAILURE() << "no read error";
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), u"Stream read error");
    }
  }
  {
    TZRLMemoryStream source(B({1, 2, 3, 4, 5}));
    TZRLMemoryStream sink;
    rtl::TWriter writer(&sink, 64);
    EXPECT_EQ(ZRLStream::CopyToWriter(&source, &writer, 3), 3);
    // Two bytes are left after the first three, and the return value tells the caller so; no error
    // is raised when the source runs short.
    EXPECT_EQ(ZRLStream::CopyToWriter(&source, &writer, 10), 2);  // the source ends first
    writer.FlushBuffer();
    EXPECT_EQ(sink.ToBytes(), B({1, 2, 3, 4, 5}));
  }
}

TEST(ZRLStream, Equal) {
  struct Case {
    const char* Name;
    TBytes A;
    TBytes B;
    Integer BlockSize;
    bool Expected;
  };
  TBytes big = Pattern(10000);
  TBytes bigLast = big;
  // Flips one bit in the last byte. With blocks of 7, 10000 bytes make 1428 full blocks and a rest
  // of 4, so the difference sits in the short final block.
  bigLast.back() ^= 1;
  const Case cases[] = {
      {"two empty", {}, {}, 16, true},
      {"same", B({1, 2, 3}), B({1, 2, 3}), 2, true},
      {"sizes differ", B({1, 2, 3}), B({1, 2}), 16, false},
      {"last byte differs", big, bigLast, 7, false},
      {"same, many odd blocks", big, big, 7, true},
      {"same, one block larger than both", big, big, 65536, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TZRLMemoryStream a(c.A), b(c.B);
    a.SetPosition(1);  // compared from the start, whatever the positions
    EXPECT_EQ(ZRLStream::Equal(&a, &b, c.BlockSize), c.Expected);
  }
  TZRLMemoryStream a(B({1, 2, 3}));
  // A block size of 0 could never move forward, so it is refused even for a stream compared with
  // itself.
  EXPECT_THROW(ZRLStream::Equal(&a, &a, 0), EAssertionFailed);
}

TEST(ZRLStream, ReadBytesRestoresThePosition) {
  struct Case {
    const char* Name;
    Int64 Position;
    Int64 Count;
    // True demands the full count and raises EReadError when the stream is shorter; false returns
    // what there is.
    bool ReadBuffer;
    TBytes Expected;  // empty with Fails: EReadError
    bool Fails;
  };
  const Case cases[] = {
      {"short, ordinary read", 0, 10, false, B({1, 2, 3, 4}), false},
      {"short, exact read fails", 0, 10, true, {}, true},
      {"middle", 1, 2, true, B({2, 3}), false},
      {"count 0", 2, 0, true, {}, false},
      {"negative count", 2, -3, true, {}, false},
      {"beyond the end, ordinary", 9, 2, false, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TZRLMemoryStream s(B({1, 2, 3, 4}));
    s.SetPosition(3);
    if (c.Fails) {
      EXPECT_THROW(ZRLStream::ReadBytes(&s, c.Position, c.Count, c.ReadBuffer), EReadError);
    } else {
      EXPECT_EQ(ZRLStream::ReadBytes(&s, c.Position, c.Count, c.ReadBuffer), c.Expected);
    }
    // Checked after the failing case too: the position must come back even when the read raises.
    EXPECT_EQ(s.Position(), 3);
  }

  // A huge count asked of a small stream costs no huge memory and fails
  // (exact) or gives what there is (ordinary).
  TZRLMemoryStream s(B({1, 2}));
  // The count is 2 to the power of 40. The cast comes before the shift because an int is too
  // narrow for it.
  EXPECT_EQ(ZRLStream::ReadBytes(&s, 0, Int64(1) << 40, false), B({1, 2}));
  EXPECT_THROW(ZRLStream::ReadBytes(&s, 0, Int64(1) << 40, true), EReadError);

  const TBytes big = Pattern(200000);
  TZRLMemoryStream whole(big);
  whole.SetPosition(5);
  // Without further arguments the whole stream is read from its start, not from position 5.
  EXPECT_EQ(ZRLStream::ReadBytes(&whole), big);
  EXPECT_EQ(whole.Position(), 5);
}

// ContainsUTF16 reads the first two bytes and leaves the position alone.
TEST(ZRLStream, ContainsUTF16) {
  struct Case {
    const char* Name;
    TBytes Bytes;
    bool Expected;
    int LittleEndian;  // 1, 0, or -1 for "left unchanged"
  };
  const Case cases[] = {
      {"big-endian mark", B({0xFE, 0xFF, 0x00, 0x41}), true, 0},
      {"little-endian mark", B({0xFF, 0xFE, 0x41, 0x00}), true, 1},
      {"just the mark", B({0xFF, 0xFE}), true, 1},
      {"UTF-8 mark", B({0xEF, 0xBB, 0xBF}), false, -1},
      {"text", B({'a', 'b'}), false, -1},
      {"one byte", B({0xFF}), false, -1},
      {"empty", B({}), false, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Both starting values are tried, since with one alone a flag left unchanged could not be told
    // from a flag set to that value.
    for (const bool initial : {false, true}) {
      TZRLMemoryStream s(c.Bytes);
      // For the empty stream this lies past the end, and it has to be restored there as well.
      s.SetPosition(1);
      bool littleEndian = initial;
      EXPECT_EQ(ZRLStream::ContainsUTF16(&s, littleEndian), c.Expected);
      EXPECT_EQ(littleEndian, c.LittleEndian < 0 ? initial : c.LittleEndian == 1);
      EXPECT_EQ(s.Position(), 1);
      EXPECT_EQ(ZRLStream::ContainsUTF16(&s), c.Expected);
    }
  }
}

// Text written in a code page and read back; a byte-order mark is never
// written and never skipped.
TEST(ZRLStream, TextInCodePages) {
  const String text = S("Čučoriedka ťava");
  struct Case {
    Integer CodePage;
    size_t Bytes;
  };
  // The text has 15 characters. Code pages 1250 and 852 take one byte for each, UTF-16 two, and
  // UTF-8 one more for each of Č, č and ť: 15 + 3 = 18.
  const Case cases[] = {{1250, 15}, {65001, 18}, {1200, 30}, {1201, 30}, {852, 15}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.CodePage);
    TZRLMemoryStream s;
    ZRLStream::WriteString(&s, text, c.CodePage);
    EXPECT_EQ(size_t(s.Size()), c.Bytes);
    // There is no rewind in between, so ReadString has to return the whole text wherever writing
    // left the position.
    EXPECT_EQ(ZRLStream::ReadString(&s, c.CodePage), text);
  }

  TZRLMemoryStream marked(B({0xEF, 0xBB, 0xBF, 'a'}));
  // The three mark bytes decode to the character U+FEFF, which stays in the text; a caller who
  // does not want it must remove it.
  EXPECT_EQ(ZRLStream::ReadString(&marked, 65001), u"\uFEFFa");

  TZRLMemoryStream s;
  ZRLStream::WriteBytes(&s, {});
  EXPECT_EQ(s.Size(), 0);
  EXPECT_THROW(ZRLStream::WriteString(&s, u"x", 4242), EZRLEncoding);
}

TEST(ZRLStream, ConvertEncodingInPlace) {
  TZRLMemoryStream s(B({'a', 0x9E, 0xE8}));  // "ažč" in 1250
  s.SetPosition(1);
  ZRLStream::ConvertEncoding(&s, 1250, 65001);
  EXPECT_EQ(s.ToBytes(), B({'a', 0xC5, 0xBE, 0xC4, 0x8D}));
  // The whole content was converted although the position was 1, and the stream is left at the end
  // of the new five bytes.
  EXPECT_EQ(s.Position(), 5);

  ZRLStream::ConvertEncoding(&s, 65001, 1200);
  EXPECT_EQ(s.ToBytes(), B({'a', 0, 0x7E, 0x01, 0x0D, 0x01}));

  // Longer content shrinking: nothing of the old content stays behind.
  ZRLStream::ConvertEncoding(&s, 1200, 1250);
  // Six bytes become three, so the stream has to be cut to its new size; otherwise three bytes of
  // the UTF-16 text would follow.
  EXPECT_EQ(s.ToBytes(), B({'a', 0x9E, 0xE8}));
}

TEST(ZRLStream, MissingStreamIsAnAssertion) {
  TZRLMemoryStream s;
  try {
    ZRLStream::ReadBytes(nullptr);
    FAIL() << "no exception";
  } catch (const EAssertionFailed& e) {
    // The assertion text names the source file that made the check; the rest of the message is
    // left open.
    EXPECT_NE(StringToUtf8(e.Message()).find("iZRLStreams.cpp"), std::string::npos);
  }
  EXPECT_THROW(ZRLStream::Copy(&s, nullptr, 0), EAssertionFailed);
  EXPECT_THROW(ZRLStream::WriteBytes(nullptr, B({1})), EAssertionFailed);
  EXPECT_THROW(ZRLStream::ContainsUTF16(nullptr), EAssertionFailed);
  EXPECT_THROW(ZRLStream::Equal(nullptr, &s, 1), EAssertionFailed);
}

}  // namespace
