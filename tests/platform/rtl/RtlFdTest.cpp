// Files replaced and published whole where the file system cannot make a
// file without a name (no O_TMPFILE, or no /proc to name it by later): the
// private file is then a hidden ".NAME.plavex-tmp.XXXXXX" beside its place, which must
// do all that the nameless one does. Each case runs in a forked child with
// an empty file system over /proc in a mount namespace of its own, which
// takes the nameless road away; the child reports what it saw.
#include "platform/rtl/RtlFd.h"

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "FileFaults.h"
#include "TestSupport.h"
#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlUnicode.h"

namespace {

using namespace rtl;
using filefaults::ReadAll;
using filefaults::TOutcome;
using filefaults::WriteAll;

// The names in `dir`, sorted, with the random tail of a hidden private
// name shown as XXXXXX.
std::string Listing(const std::string& dir) {
  std::string out;
  for (std::string name : filefaults::Names(dir)) {
    if (name.size() > 7 && name[0] == '.' && name[name.size() - 7] == '.') name.replace(name.size() - 6, 6, "XXXXXX");
    out += (out.empty() ? "" : " ") + name;
  }
  return out;
}

// Runs `body` in a child where /proc is an empty file system, so that no
// file without a name can be made; what `body` returns (or raises) comes
// back as the outcome's message. kSkipped where this process may not mount.
TOutcome WithoutUnnamedFiles(const std::function<std::string()>& body) {
  return filefaults::detail::InChild([&](TOutcome& o) {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("plavex-noproc", "/proc", "tmpfs", 0, "size=64k") != 0) {
      o.Kind = TOutcome::kSkipped;
      o.Message = std::string("cannot mount over /proc: ") + std::strerror(errno);
      return;
    }
    if (::access("/proc/self/fd", X_OK) == 0) {
      o.Kind = TOutcome::kSkipped;
      o.Message = "/proc is still there";
      return;
    }
    filefaults::detail::Run([&] { o.Message = body(); }, o);
  });
}

// Runs `body` in a child on the road `hidden` names: without files without
// a name (WithoutUnnamedFiles), or as the system gives it.
TOutcome OnRoad(bool hidden, const std::function<std::string()>& body) {
  if (hidden) return WithoutUnnamedFiles(body);
  return filefaults::detail::InChild([&](TOutcome& o) { filefaults::detail::Run([&] { o.Message = body(); }, o); });
}

class RtlPrivateFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/plavex-private-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    fDir = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(fDir); }
  std::string Path(const std::string& name) const { return fDir + "/" + name; }
  String Name(const std::string& name) const { return Utf8ToString(Path(name)); }

  std::string fDir;
};

// Every road of a replaced file, on the hidden name: seen only beside the
// target while it is written, gone once it is published or given up, and
// the target as it was until Commit.
TEST_F(RtlPrivateFile, TheHiddenNameDoesTheWorkOfTheNamelessFile) {
  struct Case {
    const char* Name;
    std::function<std::string()> Body;
    int Kind;
    const char* Report;  // what the child saw, or what it raised
    const char* After;   // the target's bytes
  };
  const std::string target = Path("a.txt");
  const Case cases[] = {
      {"replaced at Commit",
       [&] {
         TReplacingFileStream f(Name("a.txt"));
         f.WriteBuffer("new", 3);
         std::string seen = Listing(fDir) + " | " + ReadAll(target);
         f.Commit();
         return seen + " | " + Listing(fDir);
       },
       TOutcome::kReturned, ".a.txt.plavex-tmp.XXXXXX a.txt | old | a.txt", "new"},
      {"given up without Commit",
       [&] {
         { TReplacingFileStream f(Name("a.txt")); f.WriteBuffer("new", 3); }
         return Listing(fDir);
       },
       TOutcome::kReturned, "a.txt", "old"},
      {"a write refused midway",
       [&] {
         ::signal(SIGXFSZ, SIG_IGN);
         rlimit small{};
         ::getrlimit(RLIMIT_FSIZE, &small);
         small.rlim_cur = 16 * 1024;
         ::setrlimit(RLIMIT_FSIZE, &small);
         const std::string big(64 * 1024, 'b');
         WriteFileReplacing(Name("a.txt"), big.data(), big.size());
         return std::string("written");
       },
       TOutcome::kRaised, "", "old"},
      {"published where a file stands",
       [&] {
         TPrivateFile file;
         if (!file.Create(target, 0644)) return std::string("not created: ") + std::strerror(errno);
         (void)file.Write("new", 3);
         const bool published = file.Publish(target);
         std::string seen = std::string(published ? "published" : std::strerror(errno)) + " | " + Listing(fDir);
         file.Close();
         return seen + " | " + Listing(fDir);
       },
       TOutcome::kReturned, "File exists | .a.txt.plavex-tmp.XXXXXX a.txt | a.txt", "old"},
      {"published under a free name",
       [&] {
         TPrivateFile file;
         if (!file.Create(Path("b.txt"), 0644)) return std::string("not created: ") + std::strerror(errno);
         (void)file.Write("bbb", 3);
         const bool published = file.Publish(Path("b.txt"));
         file.Close();
         return std::string(published ? "published" : std::strerror(errno)) + " | " + Listing(fDir) + " | " +
                ReadAll(Path("b.txt"));
       },
       TOutcome::kReturned, "published | a.txt b.txt | bbb", "old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::filesystem::remove(Path("b.txt"));
    WriteAll(target, "old");
    const TOutcome o = WithoutUnnamedFiles(c.Body);
    if (o.Kind == TOutcome::kSkipped) GTEST_SKIP() << o.Message;
    EXPECT_EQ(o.Kind, c.Kind) << o.Message;
    if (c.Kind == TOutcome::kRaised) {
      EXPECT_EQ(o.Message, "Cannot write file \"" + target + "\". File too large");
      EXPECT_EQ(Listing(fDir), "a.txt");
    } else {
      EXPECT_EQ(o.Message, c.Report);
    }
    EXPECT_EQ(ReadAll(target), c.After);
  }
}

// A writer killed on the hidden name: the old file is as it was, the
// hidden file is left (nothing runs at SIGKILL), and the next save of the
// same file removes it; one that a terminating signal ends takes its
// hidden file with it.
TEST_F(RtlPrivateFile, WhatAKilledWriterLeftOnTheHiddenNameGoesWithTheNextSave) {
  struct Case {
    const char* Name;
    int Signal;
    const char* Left;  // the folder after the kill
  };
  const Case cases[] = {
      {"SIGKILL", SIGKILL, ".k.txt.plavex-tmp.XXXXXX k.txt"},
      {"SIGTERM", SIGTERM, "k.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteAll(Path("k.txt"), "old");
    const TOutcome o = WithoutUnnamedFiles([&] {
      TReplacingFileStream f(Name("k.txt"));
      const std::string half(100000, 'h');
      f.WriteBuffer(half.data(), Integer(half.size()));
      ::raise(c.Signal);
      return std::string("not ended");
    });
    if (o.Kind == TOutcome::kSkipped) GTEST_SKIP() << o.Message;
    ASSERT_EQ(o.Kind, TOutcome::kSignalled) << o.Message;
    EXPECT_EQ(o.Signal, c.Signal);
    EXPECT_EQ(ReadAll(Path("k.txt")), "old");
    EXPECT_EQ(Listing(fDir), c.Left);
    const TOutcome again = WithoutUnnamedFiles([&] {
      WriteFileReplacing(Name("k.txt"), "new", 3);
      return Listing(fDir);
    });
    EXPECT_EQ(again.Kind, TOutcome::kReturned) << again.Message;
    EXPECT_EQ(again.Message, "k.txt");
    EXPECT_EQ(ReadAll(Path("k.txt")), "new");
  }
}

// A save that fails at its end, where the new file takes the target's
// name, says why on both roads: the reason was lost on the way (the file
// without a name reported "Resource temporarily unavailable", left by the
// signal road, for every failure there).
TEST_F(RtlPrivateFile, AFailedPublishingSaysItsReason) {
  struct Case {
    const char* Name;
    bool Hidden;
    std::function<void()> Spoil;  // done between the writing and Commit
    const char* Reason;
  };
  const std::string sub = Path("sub");
  const std::string target = sub + "/t.txt";
  const auto becomesFolder = [&] {
    std::filesystem::remove(target);
    std::filesystem::create_directory(target);
    WriteAll(target + "/inside", "x");
  };
  const auto folderGone = [&] { std::filesystem::remove_all(sub); };
  const Case cases[] = {
      {"nameless, the target became a folder", false, becomesFolder, "Is a directory"},
      {"hidden, the target became a folder", true, becomesFolder, "Is a directory"},
      {"nameless, the folder is gone", false, folderGone, "No such file or directory"},
      {"hidden, the folder is gone", true, folderGone, "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::filesystem::remove_all(sub);
    std::filesystem::create_directory(sub);
    WriteAll(target, "old");
    const TOutcome o = OnRoad(c.Hidden, [&] {
      TReplacingFileStream f(Utf8ToString(target));
      f.WriteBuffer("new", 3);
      c.Spoil();
      f.Commit();
      return std::string("committed");
    });
    if (o.Kind == TOutcome::kSkipped) GTEST_SKIP() << o.Message;
    EXPECT_EQ(o.Kind, TOutcome::kRaised);
    EXPECT_EQ(o.Message, "Cannot write file \"" + target + "\". " + c.Reason);
  }
}

// A new file's permissions are what its writer asks less the umask, on
// both roads, also where /proc cannot tell the umask: the hidden road made
// the file 0644 under a umask of 077 there (settings and bank files
// readable by every user).
TEST_F(RtlPrivateFile, ANewFileTakesTheUmask) {
  struct Case {
    mode_t Umask;
    Cardinal Rights;  // 0: the writer's default
    mode_t Mode;
  };
  const Case cases[] = {
      {077, 0, 0600}, {027, 0, 0640}, {022, 0, 0644}, {0, 0, 0666}, {077, 0644, 0600}, {0, 0640, 0640},
  };
  for (const bool hidden : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(hidden ? "hidden" : "nameless") + ", umask " + std::to_string(c.Umask) + ", rights " +
                   std::to_string(c.Rights));
      std::filesystem::remove(Path("n.txt"));
      std::filesystem::remove(Path("p.txt"));
      const TOutcome o = OnRoad(hidden, [&] {
        ::umask(c.Umask);
        { TReplacingFileStream f(Name("n.txt"), c.Rights); f.WriteBuffer("n", 1); f.Commit(); }
        TPrivateFile file;
        if (!file.Create(Path("p.txt"), c.Rights ? c.Rights : 0666) || !file.Publish(Path("p.txt")))
          return std::string("not published: ") + std::strerror(errno);
        return std::string("made");
      });
      if (o.Kind == TOutcome::kSkipped) GTEST_SKIP() << o.Message;
      ASSERT_EQ(o.Message, "made");
      for (const char* name : {"n.txt", "p.txt"}) {
        struct stat st {};
        ASSERT_EQ(::stat(Path(name).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.Mode) << name;
      }
    }
  }
}

// A save killed by a terminating signal at any moment of its work leaves
// the file whole (as it was, or as the new save made it) and nothing beside
// it, on both roads of the private file: a child saves the file again and
// again and is sent the signal after a random wait. A hidden name made just
// before the signal came was left behind while the signal road did not yet
// know it, and so was the name a file without a name takes on its way to
// replacing the file (42 runs of these 240).
TEST_F(RtlPrivateFile, ATerminatingSignalAtAnyMomentOfASaveLeavesNothingBeside) {
  struct Case {
    const char* Name;
    bool Hidden;  // no file without a name: the hidden road
    int Signal;
  };
  const Case cases[] = {
      {"hidden, SIGTERM", true, SIGTERM},    {"hidden, SIGINT", true, SIGINT},
      {"hidden, SIGHUP", true, SIGHUP},      {"nameless, SIGTERM", false, SIGTERM},
      {"nameless, SIGINT", false, SIGINT},   {"nameless, SIGHUP", false, SIGHUP},
  };
  constexpr int kRuns = 40;
  // A file system in memory, where a save costs no disk: the moments of
  // its work weigh as they do to the processor.
  char tmpl[] = "/dev/shm/plavex-signalled-XXXXXX";
  if (::mkdtemp(tmpl) == nullptr) GTEST_SKIP() << "no /dev/shm";
  const std::string dir = tmpl;
  const std::string target = dir + "/t.txt";
  const std::string older(3000, 'o'), newer(5000, 'n');
  std::mt19937 random(20261217);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    for (int run = 0; run < kRuns; ++run) {
      SCOPED_TRACE("run " + std::to_string(run));
      WriteAll(target, older);
      int ready[2];
      ASSERT_EQ(::pipe(ready), 0);
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        ::close(ready[0]);
        char said = 'r';
        if (c.Hidden && (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                         ::mount("plavex-noproc", "/proc", "tmpfs", 0, "size=64k") != 0))
          said = 's';
        // The signal ends a program that did not choose otherwise, also when
        // the test itself was started with it ignored (a job started in the
        // background of a shell ignores SIGINT) or held; so before the
        // parent may send it.
        ::signal(c.Signal, SIG_DFL);
        sigset_t held;
        sigemptyset(&held);
        sigaddset(&held, c.Signal);
        ::sigprocmask(SIG_UNBLOCK, &held, nullptr);
        (void)!::write(ready[1], &said, 1);
        if (said == 's') ::_exit(0);
        const String name = Utf8ToString(target);
        for (;;) WriteFileReplacing(name, newer.data(), newer.size());
      }
      ::close(ready[1]);
      char said = 0;
      (void)!::read(ready[0], &said, 1);
      ::close(ready[0]);
      if (said == 'r') {
        ::usleep(useconds_t(std::uniform_int_distribution<int>(200, 3000)(random)));
        ::kill(child, c.Signal);
      }
      int status = 0;
      while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
      if (said == 's') {
        std::filesystem::remove_all(dir);
        GTEST_SKIP() << "cannot mount over /proc";
      }
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.Signal) << "status " << status;
      const std::string after = ReadAll(target);
      EXPECT_TRUE(after == older || after == newer) << after.size() << " bytes";
      EXPECT_EQ(Listing(dir), "t.txt");
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
