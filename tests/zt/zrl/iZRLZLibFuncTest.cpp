#include "zt/zrl/iZRLZLibFunc.h"

#include <zlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/rtl/RtlFiler.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iZRLZLib.h"
#include "zt/zrl/uZRLMemoryStream.h"
#include "zt/zrl/uZRLZLib.h"
#include "TestSupport.h"

namespace {

using namespace zt;

TBytes Bytes(const std::string& s) { return TBytes(s.begin(), s.end()); }

// Text-like data that compresses, but differently at each level.
TBytes SampleData(size_t n, unsigned seed = 1) {
  static const char* const kWords[] = {"ucet ",   "platba ", "SK31 ",  "1200,50 ", "EUR ",
                                       "vypis ",  "banka ",  "\r\n",   "suma ",    "2024 "};
  TBytes out;
  out.reserve(n);
  unsigned x = seed;
  while (out.size() < n) {
    x = x * 1103515245u + 12345u;
    if ((x >> 16) % 7 == 0) {
      out.push_back(Byte(x >> 8));  // some noise
      continue;
    }
    const char* w = kWords[(x >> 16) % 10];
    for (; *w && out.size() < n; ++w) out.push_back(Byte(*w));
  }
  return out;
}

TBytes Compress(const TBytes& data, Integer level) {
  TZRLMemoryStream source(data), dest;
  EXPECT_EQ(ZRLZLibFunc::Compress(&source, &dest, 0, level), Int64(data.size()));
  return dest.ToBytes();
}

TBytes Decompress(const TBytes& compressed) {
  TZRLMemoryStream source(compressed), dest;
  const Int64 n = ZRLZLibFunc::Decompress(&source, &dest, 0);
  EXPECT_EQ(n, dest.Size());
  return dest.ToBytes();
}

// zlib's own one-shot routines, for comparison.
TBytes ZlibCompress(const TBytes& data, int level) {
  uLongf size = compressBound(uLong(data.size()));
  TBytes out(size);
  EXPECT_EQ(compress2(out.data(), &size, data.data(), uLong(data.size()), level), Z_OK);
  out.resize(size);
  return out;
}

TBytes ZlibUncompress(const TBytes& compressed, size_t expectedSize) {
  uLongf size = uLongf(expectedSize);
  TBytes out(std::max<size_t>(expectedSize, 1));
  EXPECT_EQ(uncompress(out.data(), &size, compressed.data(), uLong(compressed.size())), Z_OK);
  out.resize(size);
  return out;
}

// The message of the decompression error `compressed` gives; empty when it
// decompresses.
std::string DecompressError(const TBytes& compressed) {
  try {
    Decompress(compressed);
  } catch (const EZDecompressionError& e) {
    return StringToUtf8(e.Message());
  }
  return {};
}

// A source of `size` zero bytes that holds none of them.
class TZerosStream : public TStream {
 public:
  explicit TZerosStream(Int64 size) : fSize(size) {}
  Integer Read(void* buffer, Integer count) override {
    const auto n = Integer(std::clamp<Int64>(fSize - fPos, 0, count));
    std::memset(buffer, 0, size_t(n));
    fPos += n;
    return n;
  }
  Integer Write(const void*, Integer) override { return 0; }
  Int64 Seek(Int64 offset, TSeekOrigin origin) override {
    fPos = (origin == soBeginning ? 0 : origin == soCurrent ? fPos : fSize) + offset;
    return fPos;
  }

 private:
  Int64 fSize;
  Int64 fPos = 0;
};

// A destination that keeps nothing: it counts the bytes and the largest
// single write; `Refuse` makes every write fail.
class TSinkStream : public TStream {
 public:
  Integer Read(void*, Integer) override { return 0; }
  Integer Write(const void*, Integer count) override {
    if (Refuse) return 0;
    Total += count;
    Largest = std::max(Largest, count);
    return count;
  }
  Int64 Seek(Int64, TSeekOrigin) override { return Total; }

  Int64 Total = 0;
  Integer Largest = 0;
  bool Refuse = false;
};

TEST(ZRLZLib, ConvertZCompressionLevel) {
  struct Case {
    Integer Level;
    TZRLZCompressionLevel Expected;
  };
  const Case cases[] = {
      {-5, ZRLZLib::zcNone},   {-1, ZRLZLib::zcNone},   {0, ZRLZLib::zcNone},
      {1, ZRLZLib::zcFastest}, {2, ZRLZLib::zcDefault}, {3, ZRLZLib::zcMax},
      {4, ZRLZLib::zcFastest}, {7, ZRLZLib::zcFastest}, {MaxInt, ZRLZLib::zcFastest},
  };
  for (const auto& c : cases) EXPECT_EQ(ZRLZLib::ConvertZCompressionLevel(c.Level), c.Expected)
      << c.Level;
}

TEST(ZRLZLibFunc, KnownBytesOfAbc) {
  const TBytes compressed = Compress(Bytes("abc"), 2);
  ASSERT_GE(compressed.size(), 6u);
  EXPECT_EQ(TBytes(compressed.begin(), compressed.begin() + 2), B({0x78, 0x9C}));
  EXPECT_EQ(TBytes(compressed.end() - 4, compressed.end()), B({0x02, 0x4D, 0x01, 0x27}));

  TZRLMemoryStream source(compressed), dest;
  EXPECT_EQ(ZRLZLibFunc::Decompress(&source, &dest, 0), 3);
  EXPECT_EQ(dest.ToBytes(), Bytes("abc"));
}

// The header tells the level; level none really stores.
TEST(ZRLZLibFunc, HeaderAndSizeFollowTheLevel) {
  const TBytes data = SampleData(20000);
  struct Case {
    Integer Level;
    Byte Header2;
    bool Stored;
  };
  const Case cases[] = {
      {-5, 0x01, true}, {0, 0x01, true},   {1, 0x01, false},
      {2, 0x9C, false}, {3, 0xDA, false},  {9, 0x01, false},  // above 3: fastest
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Level);
    const TBytes compressed = Compress(data, c.Level);
    EXPECT_EQ(compressed[0], 0x78);
    EXPECT_EQ(compressed[1], c.Header2);
    if (c.Stored) {
      EXPECT_GT(compressed.size(), data.size());
    } else {
      EXPECT_LT(compressed.size(), data.size() / 2);
    }
    EXPECT_EQ(Decompress(compressed), data);
  }
  // The platform level behind an out-of-range framework value is none.
  TZRLMemoryStream dest;
  {
    TZRLZCompressionStream z(&dest, TZRLZCompressionLevel(17), 15);
    z.WriteBuffer(data.data(), Integer(data.size()));
  }  // completed by the destructor
  EXPECT_EQ(dest.ToBytes()[1], 0x01);
  EXPECT_GT(size_t(dest.Size()), data.size());
  EXPECT_EQ(Decompress(dest.ToBytes()), data);
}

// Every level and the sizes around the copy buffer, both ways and against
// zlib's own compress() and uncompress().
TEST(ZRLZLibFunc, RoundTripsAndZlibCompatibility) {
  const int zlibLevel[] = {0, 1, 6, 9};
  for (const size_t size : {size_t(0), size_t(1), size_t(65535), size_t(65536), size_t(1) << 20}) {
    const TBytes data = SampleData(size, unsigned(size));
    for (Integer level = 0; level <= 3; ++level) {
      SCOPED_TRACE(testing::Message() << "size " << size << " level " << level);
      TZRLMemoryStream source(data), dest;
      EXPECT_EQ(ZRLZLibFunc::Compress(&source, &dest, 0, level), Int64(size));
      EXPECT_EQ(source.Position(), Int64(size));
      const TBytes ours = dest.ToBytes();

      EXPECT_EQ(Decompress(ours), data);
      EXPECT_EQ(ZlibUncompress(ours, size), data);
      EXPECT_EQ(Decompress(ZlibCompress(data, zlibLevel[level])), data);
    }
  }
}

TEST(ZRLZLibFunc, CountsLimitBothWays) {
  const TBytes data = SampleData(100000);
  TZRLMemoryStream source(data), compressed;
  source.SetPosition(10);
  EXPECT_EQ(ZRLZLibFunc::Compress(&source, &compressed, 70000, 2), 70000);
  EXPECT_EQ(source.Position(), 70010);
  const TBytes part(data.begin() + 10, data.begin() + 70010);
  EXPECT_EQ(Decompress(compressed.ToBytes()), part);

  struct Case {
    Int64 Count;
    Int64 Expected;
  };
  const Case cases[] = {{1, 1}, {300, 300}, {65536, 65536}, {69999, 69999}, {70000, 70000},
                        {500000, 70000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Count);
    compressed.SetPosition(0);
    TZRLMemoryStream out;
    EXPECT_EQ(ZRLZLibFunc::Decompress(&compressed, &out, c.Count), c.Expected);
    EXPECT_EQ(out.ToBytes(), TBytes(part.begin(), part.begin() + c.Expected));
  }

  // Nothing to compress still gives a complete zlib stream.
  TZRLMemoryStream empty, out;
  EXPECT_EQ(ZRLZLibFunc::Compress(&empty, &out, 0, 2), 0);
  EXPECT_EQ(out.ToBytes(), B({0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01}));
}

// The reader and writer forms: compressing exactly `count` bytes taken from
// a component-streaming reader, decompressing into such a writer.
TEST(ZRLZLibFunc, FromReaderAndToWriter) {
  const TBytes data = SampleData(200000);
  TZRLMemoryStream source(data);
  rtl::TReader reader(&source, 1024);
  TZRLMemoryStream compressed;
  EXPECT_EQ(ZRLZLibFunc::CompressFromReader(&reader, &compressed, 150000, 3), 150000);
  const TBytes part(data.begin(), data.begin() + 150000);
  EXPECT_EQ(Decompress(compressed.ToBytes()), part);

  compressed.SetPosition(0);
  TZRLMemoryStream sink;
  {
    rtl::TWriter writer(&sink, 1024);
    EXPECT_EQ(ZRLZLibFunc::DecompressToWriter(&compressed, &writer, 0), 150000);
    writer.FlushBuffer();
  }
  EXPECT_EQ(sink.ToBytes(), part);

  // A count of 0 still writes a complete, empty zlib stream.
  TZRLMemoryStream empty;
  EXPECT_EQ(ZRLZLibFunc::CompressFromReader(&reader, &empty, 0, 2), 0);
  EXPECT_EQ(empty.ToBytes(), B({0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01}));
  // More than the reader has: its read error.
  TZRLMemoryStream partial;
  EXPECT_THROW(ZRLZLibFunc::CompressFromReader(&reader, &partial, 100000, 2), EReadError);
}

// Compressed data cut anywhere, including inside the header and the
// checksum, is an error, not a short success.
TEST(ZRLZLibFunc, TruncatedDataRaises) {
  const TBytes compressed = Compress(SampleData(3000), 2);
  for (size_t n = 0; n < compressed.size(); ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(DecompressError(TBytes(compressed.begin(), compressed.begin() + n)),
              "Unexpected end of compressed data");
  }
  const TBytes big = Compress(SampleData(1 << 20), 3);
  EXPECT_EQ(DecompressError(TBytes(big.begin(), big.begin() + big.size() / 2)),
            "Unexpected end of compressed data");
}

TEST(ZRLZLibFunc, CorruptDataRaisesZlibsError) {
  const TBytes good = Compress(Bytes("abcabcabc hello hello"), 2);
  struct Case {
    const char* Name;
    TBytes Data;
    const char* Expected;
  };
  TBytes badSum = good;
  badSum.back() ^= 0x01;
  TBytes badMethod = good;
  badMethod[0] = 0x79;
  const Case cases[] = {
      {"wrong header check", badMethod, "incorrect header check"},
      {"gzip data", B({0x1F, 0x8B, 0x08, 0x00, 0x00, 0x00}), "incorrect header check"},
      {"checksum changed", badSum, "incorrect data check"},
      {"preset dictionary asked", B({0x78, 0xBB, 0x00, 0x00, 0x00, 0x01}), "need dictionary"},
      {"reserved block type", B({0x78, 0x9C, 0x07, 0x00}), "invalid block type"},
      {"stored length check", B({0x78, 0x01, 0x01, 0x05, 0x00, 0x00, 0x00}),
       "invalid stored block lengths"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(DecompressError(c.Data), c.Expected);
  }

  // Every single bit flipped: an error, or (in the unused bits of the last
  // byte of deflate data) the same bytes; never a crash or other output.
  const TBytes data = SampleData(2000);
  const TBytes compressed = Compress(data, 3);
  int errors = 0;
  for (size_t i = 0; i < compressed.size(); ++i) {
    for (int bit = 0; bit < 8; ++bit) {
      TBytes bad = compressed;
      bad[i] ^= Byte(1 << bit);
      try {
        EXPECT_EQ(Decompress(bad), data) << "byte " << i << " bit " << bit;
      } catch (const EZDecompressionError&) {
        ++errors;
      }
    }
  }
  EXPECT_GT(errors, int(compressed.size() * 8) - 8);
}

// Decompression stops at the end of the compressed data and leaves what
// follows in the source.
TEST(ZRLZLibFunc, DataAfterTheEndStaysInTheSource) {
  TBytes input = Compress(SampleData(5000), 2);
  const size_t end = input.size();
  for (char c : std::string("TAIL")) input.push_back(Byte(c));
  TZRLMemoryStream source(input), dest;
  EXPECT_EQ(ZRLZLibFunc::Decompress(&source, &dest, 0), 5000);
  EXPECT_EQ(source.Position(), Int64(end));
  char tail[4];
  source.ReadBuffer(tail, 4);
  EXPECT_EQ(std::string(tail, 4), "TAIL");
}

// 64 MiB of zeros in about 64 KiB: decompression hands the data on in
// pieces no larger than the copy buffer and reads the source only as far as
// the output asked for needs.
TEST(ZRLZLibFunc, DecompressionBombStreamsInPieces) {
  constexpr Int64 kSize = Int64(64) << 20;
  TZerosStream zeros(kSize);
  TZRLMemoryStream bomb;
  EXPECT_EQ(ZRLZLibFunc::Compress(&zeros, &bomb, 0, 3), kSize);
  EXPECT_LT(bomb.Size(), 200 * 1024);

  bomb.SetPosition(0);
  TSinkStream sink;
  EXPECT_EQ(ZRLZLibFunc::Decompress(&bomb, &sink, 0), kSize);
  EXPECT_EQ(sink.Total, kSize);
  EXPECT_LE(sink.Largest, 65536);

  bomb.SetPosition(0);
  TSinkStream few;
  EXPECT_EQ(ZRLZLibFunc::Decompress(&bomb, &few, 1000), 1000);
  EXPECT_LE(bomb.Position(), 64 * 1024);
}

TEST(ZRLZLibFunc, StreamErrorsPassAndNothingLeaks) {
  const TBytes data = SampleData(300000);
  TZRLMemoryStream source(data);
  TSinkStream refusing;
  refusing.Refuse = true;
  EXPECT_THROW(ZRLZLibFunc::Compress(&source, &refusing, 0, 1), EWriteError);

  TZRLMemoryStream compressed(Compress(data, 1));
  EXPECT_THROW(ZRLZLibFunc::Decompress(&compressed, &refusing, 0), EWriteError);

  // Even a tiny input reports the failing write.
  TZRLMemoryStream tiny(Bytes("abc"));
  EXPECT_THROW(ZRLZLibFunc::Compress(&tiny, &refusing, 0, 2), EWriteError);

  TZRLMemoryStream s;
  EXPECT_THROW(ZRLZLibFunc::Compress(nullptr, &s, 0, 2), EAssertionFailed);
  EXPECT_THROW(ZRLZLibFunc::Decompress(&s, nullptr, 0), EAssertionFailed);
}

// Positioning in the uncompressed data.
TEST(ZRLZDecompressionStream, Seek) {
  const TBytes data = SampleData(200000);
  TZRLMemoryStream compressed(Compress(data, 2));
  TZRLZDecompressionStream z(&compressed, 15);
  Byte buf[10];
  auto expectAt = [&](Int64 position) {
    z.ReadBuffer(buf, 10);
    EXPECT_EQ(TBytes(buf, buf + 10), TBytes(data.begin() + position, data.begin() + position + 10));
  };

  z.ReadBuffer(buf, 10);
  EXPECT_EQ(z.Seek(-1, soCurrent), 0);  // answered with 0, nothing moves
  EXPECT_EQ(z.Position(), 10);
  struct Case {
    Int64 Offset;
    TSeekOrigin Origin;
    Int64 Expected;
  };
  const Case cases[] = {
      {100000, soBeginning, 100000},  // forward: decompressed and dropped
      {50, soBeginning, 50},          // backward: started again
      {-2, soCurrent, 58},
      {-10, soEnd, 199990},
      {0, soBeginning, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Expected);
    EXPECT_EQ(z.Seek(c.Offset, c.Origin), c.Expected);
    expectAt(c.Expected);
  }
  EXPECT_EQ(z.Size(), 200000);
  EXPECT_EQ(z.Position(), 10);
  EXPECT_EQ(z.Seek(500000, soBeginning), 200000);  // beyond the end: at the end
  EXPECT_EQ(z.Read(buf, 10), 0);
  EXPECT_THROW(z.Seek(-5, soBeginning), EZDecompressionError);
  EXPECT_THROW(z.Write("x", 1), EZDecompressionError);
}

// Read in pieces of any size, and from any position a seek reaches, the
// stream gives the whole data: also where a piece ends when inflate has
// taken the last input byte but not yet reached the end of the data with
// it (the raw data below ends in such a byte).
TEST(ZRLZDecompressionStream, PiecesOfAnySizeEndTheData) {
  const TBytes raw = B({0x0b, 0xc8, 0x49, 0x2c, 0xc9, 0x4f, 0xca, 0x3b, 0xbc, 0x57, 0xa1, 0xa0, 0xe8, 0xf0, 0xda, 0xec, 0xc4,
                        0x2a, 0x05, 0x13, 0x73, 0x43, 0x43, 0x2b, 0x05, 0x43, 0x23, 0x53, 0x02, 0x00, 0x06, 0xa3, 0x12, 0x00});
  const std::string expected = "Platobn\xc3\xbd pr\xc3\xadkaz 4711: 12" + std::string(40, '5') + "Z`";
  struct Case {
    const char* Name;
    TBytes Compressed;
    Integer Bits;
    TBytes Data;
  };
  const Case cases[] = {
      {"raw", raw, -15, Bytes(expected)},
      {"zlib", Compress(SampleData(300), 2), 15, SampleData(300)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const Integer size = Integer(c.Data.size());
    for (Integer piece = 1; piece <= size + 1; ++piece) {
      for (Integer at = 0; at <= size; ++at) {
        SCOPED_TRACE(piece * 1000 + at);
        TZRLMemoryStream compressed(c.Compressed);
        TZRLZDecompressionStream z(&compressed, c.Bits);
        ASSERT_EQ(z.Seek(at, soBeginning), at);
        TBytes read;
        TBytes buffer(size_t(piece), 0);
        for (Integer n; (n = z.Read(buffer.data(), piece)) > 0;) read.insert(read.end(), buffer.begin(), buffer.begin() + n);
        ASSERT_EQ(read, TBytes(c.Data.begin() + at, c.Data.end()));
      }
    }
  }
}

TEST(ZRLZCompressionStream, IsWriteOnly) {
  TZRLMemoryStream dest;
  TZRLZCompressionStream z(&dest, ZRLZLib::zcDefault, 15);
  z.WriteBuffer("hello", 5);
  EXPECT_EQ(z.Position(), 5);
  EXPECT_EQ(z.Size(), 5);
  char buf[4];
  try {
    z.Read(buf, 4);
    FAIL() << "no exception";
  } catch (const EZCompressionError& e) {
    EXPECT_EQ(e.Message(), u"Invalid ZStream operation!");
  }
  EXPECT_THROW(z.Seek(0, soBeginning), EZCompressionError);
  z.Finish();
  EXPECT_THROW(z.Write("x", 1), EZCompressionError);
  EXPECT_EQ(Decompress(dest.ToBytes()), Bytes("hello"));
}

}  // namespace
