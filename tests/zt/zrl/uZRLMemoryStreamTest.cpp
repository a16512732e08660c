#include "zt/zrl/uZRLMemoryStream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/rtl/RtlUnicode.h"
#include "TestSupport.h"

namespace {

using namespace zt;

TBytes Filled(size_t n, Byte value) { return TBytes(n, value); }

// The capacity follows the 8192-byte steps: one row per size reached by one
// write on a new stream.
TEST(ZRLMemoryStream, CapacityGrowsInStepsOf8192) {
  struct Case {
    Integer Size;
    Integer Capacity;
  };
  const Case cases[] = {
      {1, 8192}, {8191, 8192}, {8192, 8192}, {8193, 16384}, {20000, 24576}, {65536, 65536},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Size);
    TZRLMemoryStream s;
    const TBytes data = Filled(size_t(c.Size), 7);
    EXPECT_EQ(s.Write(data.data(), c.Size), c.Size);
    EXPECT_EQ(s.Size(), c.Size);
    EXPECT_EQ(s.Capacity(), c.Capacity);
  }

  // Grown a byte at a time: the block is reallocated only at the steps.
  TZRLMemoryStream s;
  s.WriteBuffer("x", 1);
  EXPECT_EQ(s.Capacity(), 8192);
  const void* block = s.Memory();
  s.SetSize(8192);
  EXPECT_EQ(s.Memory(), block);  // a size equal to the capacity keeps the block
  s.SetSize(8193);
  EXPECT_EQ(s.Capacity(), 16384);
  s.SetSize(100);
  EXPECT_EQ(s.Capacity(), 8192);  // shrinking gives memory back
  s.SetSize(0);
  EXPECT_EQ(s.Capacity(), 0);
  EXPECT_EQ(s.Memory(), nullptr);
}

// Positions are not clamped; reads and writes at a bad position move nothing.
TEST(ZRLMemoryStream, SeekReadWriteContract) {
  TZRLMemoryStream s(B({'a', 'b', 'c', 'd', 'e', 'f'}));
  EXPECT_EQ(s.Position(), 0);
  struct SeekCase {
    Int64 Offset;
    TSeekOrigin Origin;
    Int64 Expected;
  };
  const SeekCase seeks[] = {
      {2, soBeginning, 2}, {1, soCurrent, 3}, {-2, soEnd, 4}, {0, soEnd, 6},
      {10, soBeginning, 10},  // beyond the end
      {-3, soBeginning, -3},  // before the beginning: taken as it is
      {1, soCurrent, -2},
  };
  for (const auto& c : seeks) EXPECT_EQ(s.Seek(c.Offset, c.Origin), c.Expected);

  char buf[8] = {};
  struct IoCase {
    Int64 Position;
    Integer Count;
    Integer Read;  // bytes Read moves from there
    Integer Wrote;  // bytes Write moves from there (on a copy)
  };
  const IoCase io[] = {
      {-2, 4, 0, 0},  // negative position
      {0, -1, 0, 0},  // negative count
      {4, 8, 2, 8},   // a short read returns what there is
      {6, 4, 0, 4},   // at the end
      {9, 1, 0, 1},   // beyond the end: a write grows the content
      {0, 0, 0, 0},   // position + count not positive
  };
  for (const auto& c : io) {
    SCOPED_TRACE(c.Position);
    s.SetPosition(c.Position);
    EXPECT_EQ(s.Read(buf, c.Count), c.Read);
    EXPECT_EQ(s.Position(), c.Position + c.Read);
    TZRLMemoryStream w(B({'a', 'b', 'c', 'd', 'e', 'f'}));
    w.SetPosition(c.Position);
    EXPECT_EQ(w.Write("12345678", c.Count), c.Wrote);
    EXPECT_EQ(w.Position(), c.Position + c.Wrote);
  }

  // A zero-byte write beyond the end still extends the content.
  TZRLMemoryStream z;
  z.SetPosition(3);
  EXPECT_EQ(z.Write("", 0), 0);
  EXPECT_EQ(z.Size(), 3);
  EXPECT_EQ(z.ToBytes(), B({0, 0, 0}));
}

// Bytes a write beyond the end skips, or SetSize adds, are zero, also where
// the block held earlier content.
TEST(ZRLMemoryStream, GapsReadAsZeroNotStaleMemory) {
  TZRLMemoryStream empty;
  empty.Seek(10, soBeginning);
  empty.WriteBuffer("\x01\x02", 2);
  EXPECT_EQ(empty.Size(), 12);
  EXPECT_EQ(empty.ToBytes(), B({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2}));

  TZRLMemoryStream s;
  const TBytes old = Filled(6000, 0xAA);
  s.WriteBuffer(old);
  s.SetSize(4);  // the block keeps its old bytes beyond the size
  s.SetPosition(5000);
  s.WriteBuffer("\x01", 1);
  TBytes expected = Filled(5001, 0);
  std::fill(expected.begin(), expected.begin() + 4, 0xAA);
  expected[5000] = 1;
  EXPECT_EQ(s.ToBytes(), expected);

  s.SetSize(2);
  s.SetSize(4);
  EXPECT_EQ(s.ToBytes(), B({0xAA, 0xAA, 0, 0}));
}

TEST(ZRLMemoryStream, SetSizeMovesAPositionBeyondTheEnd) {
  TZRLMemoryStream s(B({1, 2, 3, 4, 5, 6}));
  s.SetPosition(5);
  s.SetSize(0);
  EXPECT_EQ(s.Position(), 0);

  s.SetSize(6);
  s.SetPosition(3);
  s.SetSize(4);
  EXPECT_EQ(s.Position(), 3);  // still inside: kept
  s.SetSize(-5);               // negative: as 0
  EXPECT_EQ(s.Size(), 0);
}

// Content is 32-bit: beyond 2147483647 bytes nothing changes.
TEST(ZRLMemoryStream, ContentLimitedTo2GiB) {
  TZRLMemoryStream s(B({1, 2, 3}));
  s.SetPosition(2);
  try {
    s.SetSize(Int64(MaxInt) + 1);
    FAIL() << "no exception";
  } catch (const EStreamError& e) {
    EXPECT_EQ(e.Message(), u"Out of memory while expanding memory stream");
  }
  EXPECT_EQ(s.ToBytes(), B({1, 2, 3}));
  EXPECT_EQ(s.Position(), 2);

  s.SetPosition(MaxInt - 1);
  EXPECT_EQ(s.Write("ab", 2), 0);  // would end at 2^31
  EXPECT_EQ(s.Size(), 3);
  EXPECT_THROW(s.WriteBuffer("ab", 2), EWriteError);
}

TEST(ZRLMemoryStream, LoadFromStreamKeepsThePositionInside) {
  TZRLMemoryStream source(B({9, 8, 7, 6}));
  source.SetPosition(3);  // the source is read from its start

  TZRLMemoryStream s(B({1, 2, 3, 4, 5, 6, 7, 8}));
  s.SetPosition(2);
  s.LoadFromStream(&source);
  EXPECT_EQ(s.ToBytes(), B({9, 8, 7, 6}));
  EXPECT_EQ(s.Position(), 2);
  EXPECT_EQ(source.Position(), 4);

  s.SetPosition(7);
  TZRLMemoryStream shorter(B({5}));
  s.LoadFromStream(&shorter);
  EXPECT_EQ(s.Position(), 1);  // beyond the new end: at the end

  s.LoadFromStream(&s);  // from itself: unchanged
  EXPECT_EQ(s.ToBytes(), B({5}));
}

TEST(ZRLMemoryStream, SaveToStreamWritesTheWholeContent) {
  TZRLMemoryStream s(B({1, 2, 3}));
  s.SetPosition(2);
  TZRLMemoryStream out;
  s.SaveToStream(&out);
  EXPECT_EQ(out.ToBytes(), B({1, 2, 3}));
  EXPECT_EQ(s.Position(), 2);

  TZRLMemoryStream empty, out2;
  empty.SaveToStream(&out2);
  EXPECT_EQ(out2.Size(), 0);

  s.Clear();
  EXPECT_EQ(s.Size(), 0);
  EXPECT_EQ(s.Position(), 0);
  EXPECT_EQ(s.Capacity(), 0);
  EXPECT_EQ(s.Memory(), nullptr);
}

// A stream over a block that someone else owns: it reads, it does not write.
class TFixedStream : public TZRLCustomMemoryStream {
 public:
  TFixedStream(void* block, NativeInt size) { SetMemoryBlock(block, size); }
};

TEST(ZRLMemoryStream, CustomStreamOverAForeignBlock) {
  Byte block[4] = {1, 2, 3, 4};
  TFixedStream s(block, 4);
  Byte buf[4] = {};
  EXPECT_EQ(s.Read(buf, 3), 3);
  EXPECT_EQ(buf[2], 3);
  EXPECT_EQ(s.Write("zz", 2), 0);
  EXPECT_EQ(block[3], 4);
  TZRLMemoryStream out;
  s.SaveToStream(&out);
  EXPECT_EQ(out.ToBytes(), B({1, 2, 3, 4}));
}

class ZRLMemoryStreamFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/plavex-zrlmem-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    fDir = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(fDir); }
  String Path(const std::string& name) const { return S(fDir + "/" + name); }

  std::string fDir;
};

TEST_F(ZRLMemoryStreamFiles, SaveLoadAndBytes) {
  TBytes data(20000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = Byte(i % 253);
  TZRLMemoryStream s(data);
  s.SaveToFile(Path("a.bin"));
  EXPECT_EQ(TZRLMemoryStream::LoadFileToBytes(Path("a.bin")), data);

  TZRLMemoryStream::SaveBytesToFile(Path("b.bin"), B({4, 5}));
  TZRLMemoryStream back;
  back.LoadFromFile(Path("b.bin"));
  EXPECT_EQ(back.ToBytes(), B({4, 5}));

  TZRLMemoryStream::SaveBytesToFile(Path("b.bin"), {});  // truncates
  EXPECT_EQ(TZRLMemoryStream::LoadFileToBytes(Path("b.bin")), TBytes{});

  EXPECT_THROW(back.LoadFromFile(Path("missing.bin")), EFOpenError);
  EXPECT_EQ(back.ToBytes(), B({4, 5}));  // a failed open changes nothing
  EXPECT_THROW(TZRLMemoryStream::LoadFileToBytes(Path("missing.bin")), EFOpenError);
  EXPECT_THROW(s.SaveToFile(Path("no/dir.bin")), EFCreateError);
}

}  // namespace
