// Drives a file writer into a failure midway, as a program meets it: a file
// size limit (RLIMIT_FSIZE) reached during the write, the process killed by
// that limit, or a small file system that runs full. Each runs the writer in
// a forked child, so that the limit, the signal and the mount stay there;
// the child reports what the writer raised through a pipe.
#pragma once

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlUnicode.h"

namespace filefaults {

struct TOutcome {
  enum TKind { kRaised = 1, kReturned = 2, kSignalled = 3, kSkipped = 4, kBroken = 5 };
  int Kind = kBroken;
  // What the writer raised (kRaised), why the case was skipped (kSkipped).
  std::string Message;
  // The signal that ended the child (kSignalled).
  int Signal = 0;
  // The target's bytes after the write, read in the child (OnFullTmpfs).
  std::string After;
};

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The names in `folder`.
inline std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(folder)) out.insert(e.path().filename().string());
  return out;
}

namespace detail {

inline void Put(int fd, const std::string& s) {
  const uint32_t n = uint32_t(s.size());
  (void)!::write(fd, &n, sizeof n);
  size_t done = 0;
  while (done < s.size()) {
    const ssize_t w = ::write(fd, s.data() + done, s.size() - done);
    if (w <= 0) return;
    done += size_t(w);
  }
}

inline bool Get(int fd, std::string& s) {
  uint32_t n = 0;
  if (::read(fd, &n, sizeof n) != ssize_t(sizeof n)) return false;
  s.assign(n, '\0');
  size_t done = 0;
  while (done < n) {
    const ssize_t r = ::read(fd, s.data() + done, n - done);
    if (r <= 0) return false;
    done += size_t(r);
  }
  return true;
}

// Runs `body` in a child that reports (kind, message, after); the parent
// collects the report and how the child ended.
inline TOutcome InChild(const std::function<void(TOutcome&)>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    TOutcome o;
    body(o);
    const std::string kind(1, char(o.Kind));
    Put(fds[1], kind);
    Put(fds[1], o.Message);
    Put(fds[1], o.After);
    ::_exit(0);
  }
  ::close(fds[1]);
  TOutcome o;
  std::string kind;
  if (Get(fds[0], kind) && kind.size() == 1) {
    o.Kind = kind[0];
    Get(fds[0], o.Message);
    Get(fds[0], o.After);
  }
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(status)) {
    o.Kind = TOutcome::kSignalled;
    o.Signal = WTERMSIG(status);
  }
  return o;
}

inline void Run(const std::function<void()>& write, TOutcome& o) {
  try {
    write();
    o.Kind = TOutcome::kReturned;
  } catch (const rtl::Exception& e) {
    o.Kind = TOutcome::kRaised;
    o.Message = rtl::StringToUtf8(e.Message());
  } catch (const std::exception& e) {
    o.Kind = TOutcome::kRaised;
    o.Message = e.what();
  }
}

}  // namespace detail

// Runs `write` in a child whose files may not grow past `limit` bytes. With
// `ignoreSignal` a write past the limit fails with EFBIG ("File too large");
// without it the child is killed by SIGXFSZ there, midway.
inline TOutcome UnderFileSizeLimit(rlim_t limit, bool ignoreSignal, const std::function<void()>& write) {
  return detail::InChild([&](TOutcome& o) {
    ::signal(SIGXFSZ, ignoreSignal ? SIG_IGN : SIG_DFL);
    rlimit small{};
    ::getrlimit(RLIMIT_FSIZE, &small);
    small.rlim_cur = limit;
    if (::setrlimit(RLIMIT_FSIZE, &small) != 0) {
      o.Kind = TOutcome::kSkipped;
      o.Message = "no file size limit";
      return;
    }
    detail::Run(write, o);
  });
}

// Runs `write` in a child where `folder` is a fresh tmpfs of `size` bytes,
// mounted in the child's own mount namespace: `prepare` makes the old file
// there, the rest of the room is filled but for `room` bytes, then `write`
// runs and the bytes of `target` are read back. kSkipped where this process
// may not mount (no root, no mount namespaces).
inline TOutcome OnFullTmpfs(const std::string& folder, size_t size, size_t room,
                            const std::function<void()>& prepare, const std::function<void()>& write,
                            const std::string& target) {
  return detail::InChild([&](TOutcome& o) {
    const std::string options = "size=" + std::to_string(size);
    if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("plavex-full", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) {
      o.Kind = TOutcome::kSkipped;
      o.Message = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
      return;
    }
    prepare();
    // Fill the file system, then give `room` bytes back.
    const std::string filler = folder + "/filler";
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    static char block[65536];
    off_t total = 0;
    for (;;) {
      const ssize_t n = ::write(fd, block, sizeof block);
      if (n <= 0) break;
      total += n;
    }
    (void)!::ftruncate(fd, total > off_t(room) ? total - off_t(room) : 0);
    ::close(fd);
    detail::Run(write, o);
    o.After = ReadAll(target);
    ::unlink(filler.c_str());
  });
}

}  // namespace filefaults
