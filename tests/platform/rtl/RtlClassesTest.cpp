#include "platform/rtl/RtlClasses.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/rtl/RtlEncoding.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlFd.h"
#include "platform/rtl/RtlUnicode.h"
#include "FileFaults.h"
#include "TestSupport.h"

namespace {

using namespace rtl;

TBytes Contents(TCustomMemoryStream& s) {
  const auto* p = static_cast<const Byte*>(s.Memory());
  return TBytes(p, p + s.Size());
}

// A stream that hands out its data in pieces of at most `piece` bytes, as a
// pipe does, and accepts at most `limit` bytes in all.
class TTrickleStream : public TStream {
 public:
  TTrickleStream(TBytes data, Integer piece, Integer limit = MaxInt)
      : fData(std::move(data)), fPiece(piece), fLimit(limit) {}
  Integer Read(void* buffer, Integer count) override {
    const auto n = Integer(std::min<Int64>({count, fPiece, Int64(fData.size()) - fPos}));
    if (n <= 0) return 0;
    std::memcpy(buffer, fData.data() + fPos, size_t(n));
    fPos += n;
    return n;
  }
  Integer Write(const void*, Integer count) override {
    const Integer n = std::min({count, fPiece, fLimit - fWritten});
    fWritten += n;
    return n;
  }
  Int64 Seek(Int64 offset, TSeekOrigin origin) override {
    fPos = (origin == soBeginning ? 0 : origin == soCurrent ? fPos : Int64(fData.size())) + offset;
    return fPos;
  }
  Integer Written() const { return fWritten; }

 private:
  TBytes fData;
  Integer fPiece;
  Integer fLimit;
  Integer fWritten = 0;
  Int64 fPos = 0;
};

// ---------------------------------------------------------------------------
// Memory streams

TEST(RtlMemoryStream, ReadWriteSeekFollowOneContract) {
  TMemoryStream s;
  EXPECT_EQ(s.Size(), 0);
  EXPECT_EQ(s.Memory(), nullptr);
  s.WriteBuffer("abcdef", 6);
  EXPECT_EQ(s.Position(), 6);
  EXPECT_EQ(s.Size(), 6);

  struct Case {
    Int64 Offset;
    TSeekOrigin Origin;
    Int64 Expected;
  };
  const Case cases[] = {
      {2, soBeginning, 2}, {1, soCurrent, 3}, {-2, soEnd, 4}, {0, soEnd, 6},
      {10, soBeginning, 10},  // past the end is allowed
      {-1, soBeginning, -1},  // before the beginning is refused...
  };
  for (const auto& c : cases) EXPECT_EQ(s.Seek(c.Offset, c.Origin), c.Expected);
  EXPECT_EQ(s.Position(), 10);  // ...and leaves the position as it was

  char buf[8] = {};
  EXPECT_EQ(s.Read(buf, 8), 0);  // at/past the end reads nothing
  s.SetPosition(4);
  EXPECT_EQ(s.Read(buf, 8), 2);  // a short read returns what there is
  EXPECT_EQ(std::string(buf, 2), "ef");
  EXPECT_EQ(s.Read(buf, 0), 0);
  EXPECT_EQ(s.Read(buf, -5), 0);
}

TEST(RtlMemoryStream, WritingPastTheEndZeroFillsTheGap) {
  TMemoryStream s;
  s.WriteBuffer("xyz", 3);
  s.SetSize(1);  // old bytes "yz" remain in the block but are cut off
  s.SetPosition(4);
  s.WriteBuffer("Q", 1);
  EXPECT_EQ(Contents(s), B({'x', 0, 0, 0, 'Q'}));

  // SetSize growing also reads as zeros, and shrinking pulls the position in.
  s.SetSize(8);
  EXPECT_EQ(Contents(s), B({'x', 0, 0, 0, 'Q', 0, 0, 0}));
  s.SetPosition(8);
  s.SetSize(2);
  EXPECT_EQ(s.Position(), 2);
  EXPECT_EQ(s.Size(), 2);
}

TEST(RtlMemoryStream, GrowsLinearlyAndClears) {
  TMemoryStream s;
  const std::string piece = "0123456789";
  for (int i = 0; i < 100000; ++i) s.WriteBuffer(piece.data(), 10);
  EXPECT_EQ(s.Size(), 1000000);
  EXPECT_GE(s.Capacity(), s.Size());
  const auto* p = static_cast<const char*>(s.Memory());
  EXPECT_EQ(std::string(p + 999990, 10), piece);
  s.Clear();
  EXPECT_EQ(s.Size(), 0);
  EXPECT_EQ(s.Position(), 0);
  EXPECT_EQ(s.Memory(), nullptr);
}

TEST(RtlMemoryStream, ShortTransfersRaise) {
  TMemoryStream s;
  s.WriteBuffer("abc", 3);
  s.SetPosition(1);
  char buf[4];
  try {
    s.ReadBuffer(buf, 3);
    FAIL() << "no exception";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), u"Stream read error");
  }
  TBytes bytes = B({1, 2});
  EXPECT_THROW(s.WriteBuffer(bytes, 3), EWriteError);  // more than the array holds

  TTrickleStream full({}, 4, 5);
  try {
    full.WriteBuffer("abcdefgh", 8);
    FAIL() << "no exception";
  } catch (const EWriteError& e) {
    EXPECT_EQ(e.Message(), u"Stream write error");
  }
  EXPECT_EQ(full.Written(), 5);
}

TEST(RtlStream, ReadBufferCollectsPiecesFromPartialReads) {
  TTrickleStream pipe(B({1, 2, 3, 4, 5, 6, 7}), 2);
  TBytes out;
  pipe.ReadBuffer(out, 7);
  EXPECT_EQ(out, B({1, 2, 3, 4, 5, 6, 7}));
}

// Counts what it is given, bytes and positions, without reading them.
class TCountingStream : public TStream {
 public:
  Integer Read(void*, Integer) override { return 0; }
  Integer Write(const void* buffer, Integer count) override {
    if (fNext != nullptr && buffer != fNext) fGap = true;
    fNext = static_cast<const Byte*>(buffer) + count;
    fWritten += count;
    return count;
  }
  Int64 Seek(Int64, TSeekOrigin) override { return fWritten; }
  Int64 fWritten = 0;
  bool fGap = false;

 private:
  const Byte* fNext = nullptr;
};

// Buffers beyond what one Integer counts (2 GiB and 4 GiB, the lengths
// where a 32-bit count turns negative or wraps to a few bytes) are written
// whole, in order. The buffer is reserved address space that is never read.
TEST(RtlStream, WriteBytesWritesBuffersOfAnyLength) {
  const Int64 sizes[] = {0, 1, Int64(MaxInt), Int64(MaxInt) + 1, (Int64(1) << 32) + 10};
  const size_t reserved = size_t((Int64(1) << 32) + 10);
  void* area = ::mmap(nullptr, reserved, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(area, MAP_FAILED);
  for (const Int64 size : sizes) {
    SCOPED_TRACE(size);
    TCountingStream out;
    out.WriteBytes(area, size_t(size));
    EXPECT_EQ(out.fWritten, size);
    EXPECT_FALSE(out.fGap);
  }
  ::munmap(area, reserved);
}

TEST(RtlStream, CopyFromWholeOrCount) {
  TBytesStream source(B({1, 2, 3, 4, 5}));
  source.SetPosition(3);

  TMemoryStream dest;
  EXPECT_EQ(dest.CopyFrom(&source, 0), 5);  // 0: everything, from the start
  EXPECT_EQ(Contents(dest), B({1, 2, 3, 4, 5}));

  source.SetPosition(1);
  TMemoryStream part;
  EXPECT_EQ(part.CopyFrom(&source, 3), 3);
  EXPECT_EQ(Contents(part), B({2, 3, 4}));
  EXPECT_EQ(source.Position(), 4);

  source.SetPosition(4);
  EXPECT_THROW(part.CopyFrom(&source, 2), EReadError);  // one byte short
}

TEST(RtlStream, CopyFromLargerThanOneChunk) {
  TBytes big(3 * 1024 * 1024 + 17);
  for (size_t i = 0; i < big.size(); ++i) big[i] = Byte(i * 7);
  TBytesStream source(big);
  TMemoryStream dest;
  EXPECT_EQ(dest.CopyFrom(&source, 0), Int64(big.size()));
  EXPECT_EQ(Contents(dest), big);
}

TEST(RtlMemoryStream, LoadAndSaveStreams) {
  TBytesStream source(B({9, 8, 7}));
  source.SetPosition(2);
  TMemoryStream m;
  m.WriteBuffer("old contents", 12);
  m.LoadFromStream(&source);  // whole source, replacing what was there
  EXPECT_EQ(Contents(m), B({9, 8, 7}));
  EXPECT_EQ(m.Position(), 0);

  m.SetPosition(2);
  TMemoryStream out;
  m.SaveToStream(&out);  // whatever the position
  EXPECT_EQ(Contents(out), B({9, 8, 7}));
}

TEST(RtlBytesStream, BytesFollowTheSize) {
  TBytesStream s(B({1, 2, 3}));
  EXPECT_EQ(s.Size(), 3);
  EXPECT_EQ(s.Position(), 0);
  s.Seek(0, soEnd);
  s.WriteBuffer("\x04\x05", 2);
  EXPECT_EQ(s.Bytes(), B({1, 2, 3, 4, 5}));
  s.SetSize(4);
  EXPECT_EQ(s.Bytes(), B({1, 2, 3, 4}));
  s.SetPosition(6);
  s.WriteBuffer("\x09", 1);
  EXPECT_EQ(s.Bytes(), B({1, 2, 3, 4, 0, 0, 9}));
  EXPECT_EQ(Contents(s), s.Bytes());
}

TEST(RtlStringStream, TextInItsEncoding) {
  const String text = S("Žltý kôň");
  TStringStream ansi(text);
  EXPECT_EQ(ansi.Size(), 8);  // one byte per character in 1250
  EXPECT_EQ(ansi.DataString(), text);
  EXPECT_EQ(ansi.ReadString(4), S("Žltý"));
  EXPECT_EQ(ansi.ReadString(100), S(" kôň"));

  TStringStream utf8(text, TEncoding::UTF8());
  EXPECT_EQ(utf8.Size(), 12);
  utf8.Seek(0, soEnd);
  utf8.WriteString(S("!ä"));
  EXPECT_EQ(utf8.DataString(), text + S("!ä"));
}

// ---------------------------------------------------------------------------
// File streams

class RtlFileStream : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/plavex-stream-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    fDir = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(fDir); }
  String Path(const std::string& name) const { return S(fDir + "/" + name); }

  std::string fDir;
};

TEST_F(RtlFileStream, CreateWriteReopenRead) {
  const String name = Path("a.bin");
  {
    TFileStream f(name, fmCreate);
    f.WriteBuffer("hello world", 11);
    EXPECT_EQ(f.Size(), 11);
    EXPECT_EQ(f.Seek(-5, soEnd), 6);
    f.WriteBuffer("WORLD", 5);
  }
  {
    TFileStream f(name, fmOpenRead | fmShareDenyNone);
    char buf[32] = {};
    f.ReadBuffer(buf, 11);
    EXPECT_EQ(std::string(buf, 11), "hello WORLD");
    EXPECT_EQ(f.Read(buf, 5), 0);
    EXPECT_THROW(f.ReadBuffer(buf, 1), EReadError);
    EXPECT_EQ(f.Write("x", 1), 0);  // opened for reading only
  }
  {
    TFileStream f(name, fmOpenReadWrite);
    f.SetSize(5);
    EXPECT_EQ(f.Size(), 5);
    EXPECT_EQ(f.Position(), 5);
  }
  {
    TFileStream f(name, fmCreate);  // truncates
    EXPECT_EQ(f.Size(), 0);
  }
}

TEST_F(RtlFileStream, BackslashIsAPathDelimiter) {
  std::filesystem::create_directory(fDir + "/sub");
  String name = Path("sub\\b.txt");
  {
    TFileStream f(name, fmCreate);
    f.WriteBuffer("x", 1);
  }
  EXPECT_TRUE(std::filesystem::exists(fDir + "/sub/b.txt"));
  TFileStream f(name, fmOpenRead);
  EXPECT_EQ(f.FileName(), Path("sub/b.txt"));
}

TEST_F(RtlFileStream, OpenErrorsNameTheFileAndTheReason) {
  struct Case {
    const char* Name;
    Word Mode;
    const char* Expected;  // the message, %s = the directory
    bool Create;
  };
  const Case cases[] = {
      {"missing.txt", fmOpenRead, "Cannot open file \"%s/missing.txt\". No such file or directory", false},
      {"nodir/x.txt", fmCreate, "Cannot create file \"%s/nodir/x.txt\". No such file or directory", true},
      {".", fmOpenRead, "Cannot open file \"%s\". Is a directory", false},
      {".", fmOpenReadWrite, "Cannot open file \"%s\". Is a directory", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string expected = c.Expected;
    expected.replace(expected.find("%s"), 2, fDir);
    try {
      TFileStream f(Path(c.Name), c.Mode);
      ADD_FAILURE() << "no exception";
    } catch (const EFCreateError& e) {
      EXPECT_TRUE(c.Create);
      EXPECT_EQ(StringToUtf8(e.Message()), expected);
    } catch (const EFOpenError& e) {
      EXPECT_FALSE(c.Create);
      EXPECT_EQ(StringToUtf8(e.Message()), expected);
    }
  }
}

TEST_F(RtlFileStream, HandleIsNotInherited) {
  TFileStream f(Path("c.bin"), fmCreate);
  EXPECT_NE(fcntl(f.Handle(), F_GETFD) & FD_CLOEXEC, 0);
}

TEST_F(RtlFileStream, MemoryStreamToFileAndBack) {
  TMemoryStream m;
  TBytes data(70000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = Byte(i % 251);
  m.WriteBuffer(data);
  m.SaveToFile(Path("m.bin"));

  TMemoryStream back;
  back.LoadFromFile(Path("m.bin"));
  EXPECT_EQ(Contents(back), data);
  EXPECT_THROW(back.LoadFromFile(Path("none.bin")), EFOpenError);
  EXPECT_EQ(Contents(back), data);  // a failed load leaves the contents
}


// ---------------------------------------------------------------------------
// Files replaced whole

using filefaults::Names;
using filefaults::ReadAll;
using filefaults::TOutcome;
using filefaults::WriteAll;

std::string Bytes200k(char seed) {
  std::string s(200 * 1024, ' ');
  for (size_t i = 0; i < s.size(); ++i) s[i] = char(seed + i % 61);
  return s;
}

TEST_F(RtlFileStream, AReplacedFileChangesOnlyAtCommit) {
  const std::string target = fDir + "/a.txt";
  WriteAll(target, "old");
  ::chmod(target.c_str(), 0640);
  {
    TReplacingFileStream f(Path("a.txt"));
    f.WriteBuffer("new bytes", 9);
    f.SetSize(3);
    EXPECT_EQ(ReadAll(target), "old") << "nothing is seen before Commit";
  }
  EXPECT_EQ(ReadAll(target), "old") << "a stream destroyed without Commit publishes nothing";
  EXPECT_EQ(Names(fDir), std::set<std::string>{"a.txt"});
  {
    TReplacingFileStream f(Path("a.txt"));
    f.WriteBuffer("new bytes", 9);
    f.Seek(0, soBeginning);
    f.WriteBuffer("N", 1);
    f.Commit();
    EXPECT_THROW(f.WriteBuffer("x", 1), EWriteError) << "a committed file takes no more bytes";
  }
  EXPECT_EQ(ReadAll(target), "New bytes");
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u) << "the replaced file's permissions are kept";
  EXPECT_EQ(Names(fDir), std::set<std::string>{"a.txt"});
  // A new file: 0666 less the umask, or the rights asked for.
  WriteFileReplacing(Path("b.txt"), "b", 1);
  { TReplacingFileStream f(Path("c.txt"), 0600); f.Commit(); }
  ASSERT_EQ(::stat((fDir + "/c.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(ReadAll(fDir + "/b.txt"), "b");
}

// A symbolic link stays a link; the file it ends at takes the new bytes.
TEST_F(RtlFileStream, ReplacingThroughALinkKeepsTheLink) {
  std::filesystem::create_directory(fDir + "/real");
  struct Case {
    const char* Link;
    const char* Points;  // the link's text
    const char* Final;   // the file written, under fDir
    bool Exists;
  };
  const Case cases[] = {
      {"rel.txt", "real/one.txt", "real/one.txt", true},
      {"chain.txt", "rel.txt", "real/one.txt", true},  // link to a link
      {"abs.txt", "", "real/two.txt", true},            // absolute (filled in below)
      {"dangling.txt", "real/new.txt", "real/new.txt", false},
      {"real/up.txt", "../plain.txt", "plain.txt", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Link);
    const std::string final = fDir + "/" + c.Final;
    if (c.Exists) WriteAll(final, "old");
    const std::string points = *c.Points ? c.Points : final;
    const std::string link = fDir + "/" + c.Link;
    std::filesystem::create_symlink(points, link);
    WriteFileReplacing(Path(c.Link), "new", 3);
    ASSERT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::filesystem::read_symlink(link).string(), points);
    EXPECT_EQ(ReadAll(final), "new");
  }
  EXPECT_EQ(Names(fDir + "/real"), (std::set<std::string>{"new.txt", "one.txt", "two.txt", "up.txt"}));
}

// What may not be replaced is refused before anything is written, naming
// the file and the reason; a device or a pipe is written into.
TEST_F(RtlFileStream, ReplacingRefusesWhatItMayNotReplace) {
  std::filesystem::create_directory(fDir + "/folder");
  WriteAll(fDir + "/ro.txt", "kept");
  ::chmod((fDir + "/ro.txt").c_str(), 0444);
  struct Case {
    const char* Name;
    const char* Reason;
    bool Root;  // also refused for root
  };
  const Case cases[] = {
      {"folder", "Is a directory", true},
      {"nodir/x.txt", "No such file or directory", true},
      {"ro.txt", "Permission denied", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    if (!c.Root && ::geteuid() == 0) continue;
    try {
      TReplacingFileStream f(Path(c.Name));
      ADD_FAILURE() << "not refused";
    } catch (const EFCreateError& e) {
      EXPECT_EQ(Msg(e), "Cannot create file \"" + fDir + "/" + c.Name + "\". " + c.Reason);
    }
  }
  EXPECT_EQ(ReadAll(fDir + "/ro.txt"), "kept");
  EXPECT_EQ(Names(fDir), (std::set<std::string>{"folder", "ro.txt"}));
  WriteFileReplacing(u"/dev/null", "x", 1);
  struct stat st {};
  ASSERT_EQ(::stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// Links that never end at a file are refused as open() refuses them, and
// stay links: a loop was replaced by a regular file. A pipe that nobody
// reads is refused at once (the save waited for ever); one that is read
// takes every byte.
TEST_F(RtlFileStream, ALinkLoopOrAPipeNobodyReadsIsRefused) {
  const std::string dir = fDir + "/l";
  std::filesystem::create_directory(dir);
  std::filesystem::create_symlink("loop2", dir + "/loop1");
  std::filesystem::create_symlink("loop1", dir + "/loop2");
  std::filesystem::create_symlink("self", dir + "/self");
  for (int i = 0; i < 41; ++i)  // one link more than the system follows
    std::filesystem::create_symlink("c" + std::to_string(i + 1), dir + "/c" + std::to_string(i));
  WriteAll(dir + "/c41", "end");
  ASSERT_EQ(::mkfifo((dir + "/fifo").c_str(), 0600), 0);
  struct Case {
    const char* Name;
    const char* Reason;
  };
  const Case cases[] = {
      {"loop1", "Too many levels of symbolic links"},
      {"self", "Too many levels of symbolic links"},
      {"c0", "Too many levels of symbolic links"},
      {"fifo", "No such device or address"},
  };
  const std::set<std::string> before = Names(dir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const TOutcome o = filefaults::detail::InChild([&](TOutcome& out) {
      ::alarm(10);  // a save that waits for ever ends here
      filefaults::detail::Run([&] { WriteFileReplacing(S(dir + "/" + c.Name), "new", 3); }, out);
    });
    EXPECT_EQ(o.Kind, TOutcome::kRaised);
    EXPECT_EQ(o.Message, "Cannot create file \"" + dir + "/" + c.Name + "\". " + c.Reason);
  }
  EXPECT_EQ(Names(dir), before);
  for (const char* link : {"loop1", "loop2", "self", "c0"}) EXPECT_TRUE(std::filesystem::is_symlink(dir + "/" + link));
  EXPECT_EQ(ReadAll(dir + "/c41"), "end");
  EXPECT_TRUE(std::filesystem::is_fifo(dir + "/fifo"));

  // Read slowly by another process: more than the pipe holds at once goes
  // through, the writer waiting for the reader.
  const std::string bytes = Bytes200k('p');
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t reader = ::fork();
  if (reader == 0) {
    const int fd = ::open((dir + "/fifo").c_str(), O_RDONLY);
    (void)!::write(ready[1], "r", 1);
    std::string got;
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) {
      got.append(buf, size_t(n));
      ::usleep(200);
    }
    ::_exit(got == bytes ? 0 : 1);
  }
  // The reader opens the pipe before the save (the open of a reader waits
  // for a writer, so the save is tried until the reader is there).
  for (int tries = 0; tries < 1000; ++tries) {
    try {
      WriteFileReplacing(S(dir + "/fifo"), bytes.data(), bytes.size());
      break;
    } catch (const EFCreateError&) {
      ::usleep(1000);
    }
  }
  int status = 0;
  ::waitpid(reader, &status, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the reader did not get every byte";
}

// A link in a shared sticky folder (like /tmp) is followed only when it is
// the saving user's or the folder's owner's, as the system's rule for such
// links has it: one that another user planted there, pointing at the
// saver's own file, had that file replaced. The saver is a child running
// as another user; root is needed to make the users.
TEST_F(RtlFileStream, ALinkAnotherUserPlantedInASharedFolderIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as other users";
  constexpr uid_t kSaver = 65534, kOther = 12345;
  ::chmod(fDir.c_str(), 0755);
  const std::string shared = fDir + "/shared", own = fDir + "/own";
  ASSERT_EQ(::mkdir(shared.c_str(), 01777), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  ASSERT_EQ(::mkdir(own.c_str(), 0755), 0);
  ASSERT_EQ(::chown(own.c_str(), kSaver, kSaver), 0);
  struct Case {
    const char* Name;
    uid_t LinkOwner;
    const char* Report;  // what the save said
    const char* After;   // the saver's file
  };
  const Case cases[] = {
      {"planted by another user", kOther,
       "Cannot create file \"SHARED/report.csv\". Permission denied", "precious"},
      {"the saver's own link", kSaver, "saved", "new"},
      {"the folder owner's link", 0, "saved", "new"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string file = own + "/precious.txt", link = shared + "/report.csv";
    std::filesystem::remove(link);
    WriteAll(file, "precious");
    ASSERT_EQ(::chown(file.c_str(), kSaver, kSaver), 0);
    ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
    ASSERT_EQ(::lchown(link.c_str(), c.LinkOwner, c.LinkOwner), 0);
    const TOutcome o = filefaults::detail::InChild([&](TOutcome& out) {
      if (::setgid(kSaver) != 0 || ::setuid(kSaver) != 0) {
        out.Kind = TOutcome::kSkipped;
        return;
      }
      filefaults::detail::Run([&] { WriteFileReplacing(S(link), "new", 3); }, out);
      if (out.Kind == TOutcome::kReturned) out.Message = "saved";
    });
    if (o.Kind == TOutcome::kSkipped) GTEST_SKIP() << "cannot act as another user";
    std::string report = c.Report;
    if (const size_t at = report.find("SHARED"); at != std::string::npos) report.replace(at, 6, shared);
    EXPECT_EQ(o.Message, report);
    EXPECT_EQ(ReadAll(file), c.After);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
  }
}

// A file replaced keeps its access list and the notes programs keep on it:
// the new file had neither, so that a user the list let in lost the file
// and the owning group, which the list let only read, could write it (its
// mode's group bits are the list's mask).
TEST_F(RtlFileStream, AReplacedFileKeepsItsAccessListAndNotes) {
  const std::string file = fDir + "/shared.txt";
  WriteAll(file, "old");
  ::chmod(file.c_str(), 0640);
  // user::rw-, user:65534:rw-, group::r--, mask::rw-, other::---
  const auto entry = [](uint16_t tag, uint16_t perm, uint32_t id) {
    std::string e(8, '\0');
    std::memcpy(e.data(), &tag, 2);
    std::memcpy(e.data() + 2, &perm, 2);
    std::memcpy(e.data() + 4, &id, 4);
    return e;
  };
  std::string acl("\x02\0\0\0", 4);
  acl += entry(0x01, 6, ~0u) + entry(0x02, 6, 65534) + entry(0x04, 4, ~0u) + entry(0x10, 6, ~0u) + entry(0x20, 0, ~0u);
  if (::setxattr(file.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
    GTEST_SKIP() << "no access lists here: " << std::strerror(errno);
  ASSERT_EQ(::setxattr(file.c_str(), "user.origin", "bank", 4, 0), 0);
  struct stat before {};
  ASSERT_EQ(::stat(file.c_str(), &before), 0);
  WriteFileReplacing(Path("shared.txt"), "new", 3);
  EXPECT_EQ(ReadAll(file), "new");
  struct stat after {};
  ASSERT_EQ(::stat(file.c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
  for (const auto& [name, value] : {std::pair<const char*, std::string>{"system.posix_acl_access", acl},
                                    std::pair<const char*, std::string>{"user.origin", "bank"}}) {
    std::string got(256, '\0');
    const ssize_t n = ::getxattr(file.c_str(), name, got.data(), got.size());
    got.resize(n > 0 ? size_t(n) : 0);
    EXPECT_EQ(got, value) << name;
  }
}

// A descriptor named by its /proc entry (/dev/stdout, /dev/fd/N, or a link
// to one) is written where its opener put it: a log opened for appending is
// appended to, a pipe or a socket takes the bytes, and the file a
// descriptor names is never replaced by name. Each case runs in a child
// whose descriptor `Fd` is set up as `How`; the child reports the log's (or
// the pipe's) bytes, and whether the log is still the file it opened.
TEST_F(RtlFileStream, ADescriptorIsWrittenWhereItsOpenerPutIt) {
  enum THow { kAppended, kPipe, kSocket, kReadOnly, kOtherProcess, kDeleted };
  struct Case {
    const char* Name;  // saved to; "link" is a link in fDir to /dev/stdout
    int Fd;
    THow How;
    const char* Report;
  };
  const Case cases[] = {
      {"/dev/stdout", 1, kAppended, "log line\nnew | same file"},
      {"/dev/fd/3", 3, kAppended, "log line\nnew | same file"},
      {"/proc/self/fd/3", 3, kAppended, "log line\nnew | same file"},
      {"link", 1, kAppended, "log line\nnew | same file"},
      {"/dev/stdout", 1, kPipe, "new"},
      {"/dev/stdout", 1, kSocket, "new"},
      // the log removed while the descriptor is open: no file "app.log (deleted)" is made
      {"/dev/stdout", 1, kDeleted, "log line\nnew"},
      {"/dev/stdin", 0, kReadOnly, "Cannot create file \"/dev/stdin\". Bad file descriptor | log line\n"},
      // the test's own descriptor of the log, reached through its /proc entry
      {"/proc/PARENT/fd/FD", 3, kOtherProcess, "Cannot create file \"/proc/PARENT/fd/FD\". Invalid argument | log line\n"},
  };
  const std::string log = fDir + "/app.log";
  const std::string link = fDir + "/link";
  std::filesystem::create_symlink("/dev/stdout", link);
  for (const Case& c : cases) {
    static const char* const kHow[] = {"appended", "pipe", "socket", "read only", "other process", "deleted"};
    SCOPED_TRACE(std::string(c.Name) + " " + kHow[c.How]);
    WriteAll(log, "log line\n");
    struct stat before {};
    ASSERT_EQ(::stat(log.c_str(), &before), 0);
    const TFd mine(::open(log.c_str(), O_RDONLY | O_CLOEXEC));
    std::string name = c.Name == std::string("link") ? link : c.Name;
    std::string report = c.Report;
    for (std::string* s : {&name, &report}) {
      if (size_t at = s->find("PARENT"); at != std::string::npos) s->replace(at, 6, std::to_string(::getpid()));
      if (size_t at = s->find("FD"); at != std::string::npos && c.How == kOtherProcess)
        s->replace(at, 2, std::to_string(mine.Get()));
    }
    const TOutcome o = filefaults::detail::InChild([&](TOutcome& out) {
      int other[2] = {-1, -1};
      if (c.How == kPipe) (void)!::pipe(other);
      if (c.How == kSocket) (void)!::socketpair(AF_UNIX, SOCK_STREAM, 0, other);
      const int fd = c.How == kAppended || c.How == kDeleted ? ::open(log.c_str(), O_WRONLY | O_APPEND)
                     : c.How == kReadOnly ? ::open(log.c_str(), O_RDONLY)
                     : c.How == kOtherProcess ? ::open("/dev/null", O_WRONLY)
                                              : other[1];
      ::dup2(fd, c.Fd);
      if (c.How == kDeleted) {
        ::unlink(log.c_str());
        filefaults::detail::Run([&] { WriteFileReplacing(S(name), "new", 3); }, out);
        out.Message = ReadAll("/proc/self/fd/" + std::to_string(c.Fd));
        return;
      }
      filefaults::detail::Run([&] { WriteFileReplacing(S(name), "new", 3); }, out);
      if (c.How == kPipe || c.How == kSocket) {
        ::close(c.Fd);
        ::close(other[1]);
        out.Message = std::string(16, '\0');
        const ssize_t n = ::read(other[0], out.Message.data(), out.Message.size());
        out.Message.resize(n > 0 ? size_t(n) : 0);
        return;
      }
      struct stat after {};
      const bool same = ::stat(log.c_str(), &after) == 0 && after.st_ino == before.st_ino;
      out.Message = (out.Kind == TOutcome::kRaised ? out.Message + " | " : "") + ReadAll(log) +
                    (out.Kind == TOutcome::kRaised ? "" : same ? " | same file" : " | replaced");
    });
    EXPECT_EQ(o.Message, report);
    const std::set<std::string> names =
        c.How == kDeleted ? std::set<std::string>{"link"} : std::set<std::string>{"app.log", "link"};
    EXPECT_EQ(filefaults::Names(fDir), names);
  }
}

// A file size limit reached midway: the write raises, naming the file and
// the reason, and the old file is as it was; killed there by the limit's
// signal, the process leaves the old file too, and the next save of the
// file leaves nothing of the killed one's.
TEST_F(RtlFileStream, AWriteThatFailsMidwayLeavesTheOldFile) {
  const std::string target = fDir + "/big.bin";
  const std::string old = Bytes200k('a');
  WriteAll(target, old);
  const std::string fresh = Bytes200k('A');
  const auto save = [&] { WriteFileReplacing(Path("big.bin"), fresh.data(), fresh.size()); };
  const TOutcome raised = filefaults::UnderFileSizeLimit(64 * 1024, true, save);
  ASSERT_EQ(raised.Kind, TOutcome::kRaised) << raised.Message;
  EXPECT_EQ(raised.Message, "Cannot write file \"" + target + "\". File too large");
  EXPECT_EQ(ReadAll(target), old);
  EXPECT_EQ(Names(fDir), std::set<std::string>{"big.bin"});

  const TOutcome killed = filefaults::UnderFileSizeLimit(64 * 1024, false, save);
  ASSERT_EQ(killed.Kind, TOutcome::kSignalled);
  EXPECT_EQ(killed.Signal, SIGXFSZ);
  EXPECT_EQ(ReadAll(target), old);
  save();
  EXPECT_EQ(ReadAll(target), fresh);
  EXPECT_EQ(Names(fDir), std::set<std::string>{"big.bin"});
}

TEST_F(RtlFileStream, AFullFileSystemLeavesTheOldFile) {
  const std::string target = fDir + "/big.bin";
  const std::string old = Bytes200k('a');
  const std::string fresh = Bytes200k('A') + Bytes200k('B');
  const TOutcome o = filefaults::OnFullTmpfs(
      fDir, 1 << 20, 64 * 1024, [&] { WriteAll(target, old); },
      [&] { WriteFileReplacing(Path("big.bin"), fresh.data(), fresh.size()); }, target);
  if (o.Kind == TOutcome::kSkipped) GTEST_SKIP() << o.Message;
  ASSERT_EQ(o.Kind, TOutcome::kRaised);
  EXPECT_EQ(o.Message, "Cannot write file \"" + target + "\". No space left on device");
  EXPECT_EQ(o.After, old);
}

// A writer killed (SIGKILL) with half its bytes written: the old file is as
// it was, and once the file is saved again nothing of the killed writer's
// is left beside it.
TEST_F(RtlFileStream, AWriterKilledMidwayLeavesNothingThatLasts) {
  const std::string target = fDir + "/k.txt";
  WriteAll(target, "old");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    TReplacingFileStream f(Path("k.txt"));
    const std::string half(100000, 'h');
    f.WriteBuffer(half.data(), Integer(half.size()));
    (void)!::write(ready[1], "w", 1);
    for (;;) ::pause();
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  EXPECT_EQ(ReadAll(target), "old");
  WriteFileReplacing(Path("k.txt"), "new", 3);
  EXPECT_EQ(ReadAll(target), "new");
  EXPECT_EQ(Names(fDir), std::set<std::string>{"k.txt"});
}

// Private files that killed writers left beside a file go with its next
// save; those of living writers and of other files stay, and so does every
// file that is no private file of this framework, whatever its name looks
// like: a user's hidden backup, another program's temporary, a file whose
// name has a number of a process that is gone.
TEST_F(RtlFileStream, TheNextSaveRemovesWhatKilledWritersLeftAndNothingElse) {
  pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ::waitpid(dead, nullptr, 0);
  struct Case {
    std::string Name;
    bool Held;  // a writer at work holds its lock
    bool Stays;
  };
  const Case cases[] = {
      {".a.txt.plavex-tmp.Ab3dE9", false, false},  // a killed writer's
      {".a.txt.plavex-tmp.Zz9999", true, true},    // a living writer's
      {".b.txt.plavex-tmp.abcdef", false, true},   // another file's
      {".a.txt.plavex-tmp.short", false, true},
      {".a.txt.backup", false, true},  // the user's own
      {".a.txt.old001", false, true},
      {".a.txt.aB3dE9", false, true},  // another program's temporary
      {"a.txt.tmp" + std::to_string(dead) + "_17", false, true},
      {"a.txt.tmp99999_1", false, true},
  };
  std::vector<int> held;
  std::set<std::string> after{"a.txt"};
  for (const Case& c : cases) {
    WriteAll(fDir + "/" + c.Name, "left");
    if (c.Held) {
      held.push_back(::open((fDir + "/" + c.Name).c_str(), O_RDONLY | O_CLOEXEC));
      ASSERT_EQ(::flock(held.back(), LOCK_EX), 0);
    }
    if (c.Stays) after.insert(c.Name);
  }
  WriteFileReplacing(Path("a.txt"), "a", 1);
  for (const int fd : held) ::close(fd);
  EXPECT_EQ(Names(fDir), after);
  for (const Case& c : cases) {
    if (c.Stays) {
      EXPECT_EQ(ReadAll(fDir + "/" + c.Name), "left") << c.Name;
    }
  }
}

// A save costs the same beside any number of files: each save read the
// whole folder of its place for what killed writers had left there, 0.15 to
// 0.28 s beside 200,000 files, so that N saves into a folder of N files
// cost N squared. Processor time of 20 saves, least of three, beside 3,000
// and 60,000 names.
TEST_F(RtlFileStream, ASaveCostsTheSameBesideAnyNumberOfFiles) {
  const auto fill = [](const std::string& folder, int count) {
    std::filesystem::create_directory(folder);
    for (int i = 0; i < count; ++i) {
      const int fd = ::open((folder + "/f" + std::to_string(i)).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      ASSERT_GE(fd, 0);
      ::close(fd);
    }
  };
  fill(fDir + "/few", 3000);
  fill(fDir + "/many", 60000);
  const auto cpu = [] {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
  };
  const auto saves = [&](const std::string& folder) {
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
      const double start = cpu();
      for (int i = 0; i < 20; ++i) WriteFileReplacing(S(folder + "/target"), "saved", 5);
      best = std::min(best, cpu() - start);
    }
    return best;
  };
  const double few = saves(fDir + "/few");
  const double many = saves(fDir + "/many");
  EXPECT_LT(many, few * 3 + 0.002) << "3,000 names " << few << " s, 60,000 names " << many << " s";
}

// In a folder of more names than one save reads, what a killed writer left
// goes within as many saves of its place as the folder has parts, and
// nothing else goes.
TEST_F(RtlFileStream, WhatAKilledWriterLeftInALargeFolderGoesWithinAFewSaves) {
  for (int i = 0; i < 5000; ++i) WriteAll(fDir + "/f" + std::to_string(i), "");
  WriteAll(fDir + "/.a.txt.plavex-tmp.Ab3dE9", "left");
  int saves = 0;
  while (std::filesystem::exists(fDir + "/.a.txt.plavex-tmp.Ab3dE9") && saves < 10) {
    WriteFileReplacing(Path("a.txt"), "a", 1);
    ++saves;
  }
  EXPECT_LE(saves, 3);
  EXPECT_FALSE(std::filesystem::exists(fDir + "/.a.txt.plavex-tmp.Ab3dE9"));
  EXPECT_EQ(Names(fDir).size(), 5001u);
}

// Beside more names than one save reads, what killed writers left went
// only with saves of one process: each new process read the same first
// part of the folder, so that a program saving once a run never removed a
// leftover beyond it (14 of 20 stayed after 100 one-save runs). Each save
// here is made by a process of its own; all leftovers go within as many
// saves as the folder has parts (and one more), and nothing else goes.
TEST_F(RtlFileStream, WhatKilledWritersLeftInALargeFolderGoesWithOneSavePerProcess) {
  char cacheTmpl[] = "/tmp/plavex-cache-XXXXXX";
  ASSERT_NE(::mkdtemp(cacheTmpl), nullptr);
  const std::string cache = cacheTmpl;
  const char* oldCache = std::getenv("XDG_CACHE_HOME");
  const std::string kept = oldCache ? oldCache : "";
  ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
  for (const int files : {5000, 20000}) {
    SCOPED_TRACE(std::to_string(files) + " names");
    const std::string folder = fDir + "/n" + std::to_string(files);
    std::filesystem::create_directory(folder);
    for (int i = 0; i < files; ++i) {
      const int fd = ::open((folder + "/f" + std::to_string(i)).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      ASSERT_GE(fd, 0);
      ::close(fd);
    }
    std::mt19937 random(files);
    std::vector<std::string> left;
    for (int i = 0; i < 20; ++i) {
      std::string tail;
      for (int j = 0; j < 6; ++j) tail += "abcdefghijklmnopqrstuvwxyz"[random() % 26];
      left.push_back(folder + "/.a.txt.plavex-tmp." + tail);
      WriteAll(left.back(), "left");
    }
    const auto remaining = [&] {
      return std::count_if(left.begin(), left.end(), [](const std::string& f) { return std::filesystem::exists(f); });
    };
    const int parts = files / 2048 + 1;
    int saves = 0;
    while (remaining() > 0 && saves < 3 * parts) {
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        WriteFileReplacing(S(folder + "/a.txt"), "a", 1);
        ::_exit(0);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      ++saves;
    }
    EXPECT_EQ(remaining(), 0) << "after " << saves << " one-save processes";
    EXPECT_LE(saves, parts + 1);
    EXPECT_EQ(Names(folder).size(), size_t(files) + 1);
  }
  if (oldCache)
    ::setenv("XDG_CACHE_HOME", kept.c_str(), 1);
  else
    ::unsetenv("XDG_CACHE_HOME");
  std::filesystem::remove_all(cache);
}

}  // namespace
