// Child processes: command-line words, program look-up, posix_spawn, the
// handle table with its waiting threads, and the captured run.
#include "zt/zrl/uZRLProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlFd.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/uThreadVars.h"

extern char** environ;

namespace zt {

// ---------------------------------------------------------------------------
// Command-line words

namespace {
bool IsWordBreak(Char c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }
}  // namespace

bool ZtSplitCommandLine(StringView commandLine, std::vector<String>& words) {
  words.clear();
  String word;
  bool inWord = false;  // a word has begun (an empty quoted part counts)
  size_t i = 0;
  const size_t n = commandLine.size();
  while (i < n) {
    const Char c = commandLine[i];
    if (IsWordBreak(c)) {
      if (inWord) words.push_back(std::move(word));
      word.clear();
      inWord = false;
      ++i;
    } else if (c == u'\'') {
      const size_t close = commandLine.find(u'\'', i + 1);
      if (close == StringView::npos) return false;
      word.append(commandLine.substr(i + 1, close - i - 1));
      inWord = true;
      i = close + 1;
    } else if (c == u'"') {
      ++i;
      bool closed = false;
      while (i < n) {
        const Char d = commandLine[i];
        if (d == u'"') {
          closed = true;
          ++i;
          break;
        }
        if (d == u'\\' && i + 1 < n &&
            (commandLine[i + 1] == u'"' || commandLine[i + 1] == u'\\' ||
             commandLine[i + 1] == u'$' || commandLine[i + 1] == u'`')) {
          word.push_back(commandLine[i + 1]);
          i += 2;
        } else {
          word.push_back(d);
          ++i;
        }
      }
      if (!closed) return false;
      inWord = true;
    } else if (c == u'\\') {
      if (i + 1 >= n) return false;
      word.push_back(commandLine[i + 1]);
      inWord = true;
      i += 2;
    } else {
      word.push_back(c);
      inWord = true;
      ++i;
    }
  }
  if (inWord) words.push_back(std::move(word));
  return true;
}

// ---------------------------------------------------------------------------
// Program look-up and start

namespace {
constexpr const char* kDefaultSearchPath = "/usr/local/bin:/usr/bin:/bin";

// An executable regular file; EACCES is noted for a file that is not.
bool IsRunnable(const std::string& path, int& error) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (::access(path.c_str(), X_OK) != 0) {
    error = EACCES;
    return false;
  }
  return true;
}
}  // namespace

String ZtFindProgram(StringView program, int& error) {
  error = ENOENT;
  if (program.empty() || program.find(Char(0)) != StringView::npos) return String();
  const std::string name = StringToUtf8(program);
  if (program.find(u'/') != StringView::npos) {
    if (!IsRunnable(name, error)) return String();
    error = 0;
    return String(program);
  }
  const char* env = std::getenv("PATH");
  const std::string searchPath = env ? env : kDefaultSearchPath;
  size_t start = 0;
  while (start <= searchPath.size()) {
    size_t end = searchPath.find(':', start);
    if (end == std::string::npos) end = searchPath.size();
    const std::string dir = searchPath.substr(start, end - start);
    start = end + 1;
    // An empty or relative entry would search the current folder: skipped.
    if (dir.empty() || dir[0] != '/') continue;
    const std::string candidate = dir.back() == '/' ? dir + name : dir + "/" + name;
    if (IsRunnable(candidate, error)) {
      error = 0;
      return Utf8ToString(candidate);
    }
  }
  return String();
}

namespace {

// What both ways of starting a child need, prepared before anything starts.
struct TSpawnPlan {
  std::string File;
  std::vector<std::string> Args;
  std::vector<char*> Argv;
  int OutputFd = -1;
};

// Finds the program and prepares the arguments; false (with `error`) when
// the child cannot be started.
bool Plan(const std::vector<String>& argv, int outputFd, TSpawnPlan& plan, int& error) {
  error = 0;
  if (argv.empty()) {
    error = ENOENT;
    return false;
  }
  const String path = ZtFindProgram(argv[0], error);
  if (path.empty()) return false;
  plan.Args.reserve(argv.size());
  for (const auto& a : argv) {
    if (a.find(Char(0)) != String::npos) {  // cannot travel in an argument vector
      error = EINVAL;
      return false;
    }
    plan.Args.push_back(StringToUtf8(a));
  }
  for (auto& a : plan.Args) plan.Argv.push_back(a.data());
  plan.Argv.push_back(nullptr);
  plan.File = StringToUtf8(path);
  plan.OutputFd = outputFd;
  return true;
}

int SpawnPlain(TSpawnPlan& plan, int& error) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  if ((error = ::posix_spawn_file_actions_init(&actions)) != 0) return -1;
  if ((error = ::posix_spawnattr_init(&attr)) != 0) {
    ::posix_spawn_file_actions_destroy(&actions);
    return -1;
  }
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  sigdelset(&all, SIGKILL);
  sigdelset(&all, SIGSTOP);
  const int outputFd = plan.OutputFd;
  int rc = ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (rc == 0 && outputFd >= 0) rc = ::posix_spawn_file_actions_adddup2(&actions, outputFd, 1);
  if (rc == 0 && outputFd >= 0) rc = ::posix_spawn_file_actions_adddup2(&actions, outputFd, 2);
  if (rc == 0) rc = ::posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  if (rc == 0)
    rc = ::posix_spawnattr_setflags(
        &attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  if (rc == 0) rc = ::posix_spawnattr_setpgroup(&attr, 0);
  if (rc == 0) rc = ::posix_spawnattr_setsigmask(&attr, &none);
  if (rc == 0) rc = ::posix_spawnattr_setsigdefault(&attr, &all);
  pid_t pid = -1;
  if (rc == 0) rc = ::posix_spawn(&pid, plan.File.c_str(), &actions, &attr, plan.Argv.data(), environ);
  ::posix_spawnattr_destroy(&attr);
  ::posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    error = rc;
    return -1;
  }
  return int(pid);
}

// A child that must end with this process is started with the parent-death
// signal (SIGKILL). The kernel sends it when the thread that started the
// child ends, not the process, so such children are started by one thread
// that lives until the units are finalised (when they are killed anyway):
// `gSpawner`. The child side runs async-signal-safe calls only.
int ForkWithParentDeath(TSpawnPlan& plan, int& error) {
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    error = errno;
    return -1;
  }
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    int failure = 0;
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) failure = errno;
    if (!failure && ::getppid() != parent) ::_exit(127);  // the parent is gone already
    ::setpgid(0, 0);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig)
      if (sig != SIGKILL && sig != SIGSTOP) ::sigaction(sig, &dfl, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    const int input = ::open("/dev/null", O_RDONLY);
    if (!failure && (input < 0 || ::dup2(input, 0) < 0)) failure = errno;
    if (!failure && plan.OutputFd >= 0 && (::dup2(plan.OutputFd, 1) < 0 || ::dup2(plan.OutputFd, 2) < 0))
      failure = errno;
    if (!failure) {
      // Everything above 2 closes, the report pipe at the exec.
      if (report[1] > 3) ::close_range(3, unsigned(report[1]) - 1, 0);
      ::close_range(unsigned(report[1]) + 1, ~0U, 0);
      ::execve(plan.File.c_str(), plan.Argv.data(), environ);
      failure = errno;
    }
    (void)!::write(report[1], &failure, sizeof failure);
    ::_exit(127);
  }
  const int forkError = errno;
  ::close(report[1]);
  if (pid < 0) {
    ::close(report[0]);
    error = forkError;
    return -1;
  }
  ::setpgid(pid, pid);  // also here, so the group exists before anyone kills it
  int failure = 0;
  ssize_t n;
  do n = ::read(report[0], &failure, sizeof failure);
  while (n < 0 && errno == EINTR);
  ::close(report[0]);
  if (n == ssize_t(sizeof failure)) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    error = failure ? failure : ENOEXEC;
    return -1;
  }
  return int(pid);
}

// The thread that starts the children that end with this process.
class TSpawner {
 public:
  int Spawn(TSpawnPlan& plan, int& error) {
    std::unique_lock lk(fLock);
    if (!fThread.joinable()) {
      if (fStopping) {
        error = ESHUTDOWN;
        return -1;
      }
      fThread = std::thread([this] { Run(); });
    }
    TRequest request{&plan};
    fQueue.push_back(&request);
    fWake.notify_all();
    fDone.wait(lk, [&] { return request.Done; });
    error = request.Error;
    return request.Pid;
  }

  // Ends the thread (the children it started get their signal).
  void Stop() {
    std::thread thread;
    {
      std::lock_guard lk(fLock);
      fStopping = true;
      fWake.notify_all();
      thread = std::move(fThread);
    }
    if (thread.joinable()) thread.join();
    std::lock_guard lk(fLock);
    fStopping = false;
  }

 private:
  struct TRequest {
    TSpawnPlan* Plan;
    int Pid = -1;
    int Error = 0;
    bool Done = false;
  };

  void Run() {
    std::unique_lock lk(fLock);
    for (;;) {
      fWake.wait(lk, [this] { return fStopping || !fQueue.empty(); });
      if (fQueue.empty()) break;
      TRequest* request = fQueue.front();
      fQueue.erase(fQueue.begin());
      lk.unlock();
      request->Pid = ForkWithParentDeath(*request->Plan, request->Error);
      lk.lock();
      request->Done = true;
      fDone.notify_all();
    }
    lk.unlock();
    FinalizeThreadVars();
  }

  std::mutex fLock;
  std::condition_variable fWake, fDone;
  std::vector<TRequest*> fQueue;
  std::thread fThread;
  bool fStopping = false;
};

TSpawner gSpawner;

}  // namespace

int ZtSpawn(const std::vector<String>& argv, int outputFd, int& error, bool endWithProcess) {
  TSpawnPlan plan;
  if (!Plan(argv, outputFd, plan, error)) return -1;
  return endWithProcess ? gSpawner.Spawn(plan, error) : SpawnPlain(plan, error);
}

// ---------------------------------------------------------------------------
// The handle table

namespace {

constexpr Cardinal kUnknownExitCode = 0xFFFFFFFFu;

Cardinal ExitCodeOf(int status) {
  if (WIFEXITED(status)) return Cardinal(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return Cardinal(128 + WTERMSIG(status));
  return kUnknownExitCode;
}

struct TChild {
  pid_t Pid = -1;
  bool KillAtFinalize = false;
  std::mutex Lock;
  std::condition_variable EndedSignal;
  // Set under Lock in the same step that reaps the child, so that while it
  // is False the id (and the process group) cannot have been reused.
  bool Ended = false;
  bool HasWaiter = false;  // a thread waits for the child
  bool Terminated = false;
  Cardinal TerminateCode = 0;
  Cardinal ExitCode = ZtStillActive;
  std::function<void(Cardinal)> OnEnd;

  // Reaps the child (under Lock); `block` waits for it.
  void ReapLocked(bool block) {
    int status = 0;
    pid_t r;
    do {
      r = ::waitpid(Pid, &status, block ? 0 : WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == 0) return;  // still running
    Ended = true;
    if (r != Pid) {
      // Reaped elsewhere (SIGCHLD ignored, or a foreign waitpid): the
      // status is lost.
      ExitCode = kUnknownExitCode;
    } else if (Terminated && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
      ExitCode = TerminateCode;
    } else {
      ExitCode = ExitCodeOf(status);
    }
    EndedSignal.notify_all();
  }
};

// The waiting threads. Each waits for its child's end or for the wake-up of
// the unit's finalisation, whichever comes first. An ended thread is joined
// when the next one starts, and the finalisation wakes and joins them all:
// no thread runs this code after the units were finalised (a module is
// unloaded right after).
struct TWaiters {
  std::mutex Lock;
  std::vector<std::thread> Threads;
  std::vector<std::thread::id> Ended;  // ended threads not joined yet
  int WakeFd = -1;                     // readable once the finalisation began

  // A process that ends without finalising the units leaves them running.
  ~TWaiters() {
    for (std::thread& t : Threads)
      if (t.joinable()) t.detach();
  }
};
TWaiters gWaiters;

// Joins the ended threads (caller holds gWaiters.Lock).
void JoinEndedWaitersLocked() {
  for (const std::thread::id& id : gWaiters.Ended) {
    for (auto it = gWaiters.Threads.begin(); it != gWaiters.Threads.end(); ++it) {
      if (it->get_id() != id) continue;
      it->join();
      gWaiters.Threads.erase(it);
      break;
    }
  }
  gWaiters.Ended.clear();
}

// The waiting thread: waits until the child ends (its process descriptor
// becomes readable) and reaps it under the child's lock; woken by the
// finalisation first, it reaps the child only when it has ended, and
// otherwise leaves the waiting to ZtWaitChild.
void WaitForChild(std::shared_ptr<TChild> child, int pidFd, int wakeFd) {
  pollfd fds[2] = {{pidFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
  int ready;
  do {
    ready = ::poll(fds, 2, -1);
  } while (ready < 0 && errno == EINTR);
  ::close(pidFd);
  std::function<void(Cardinal)> onEnd;
  Cardinal exitCode = 0;
  {
    std::lock_guard lk(child->Lock);
    const bool ended = ready > 0 && fds[0].revents != 0;
    if (!child->Ended) child->ReapLocked(ended);
    child->HasWaiter = false;
    child->EndedSignal.notify_all();  // a waiting ZtWaitChild polls from now on
    if (child->Ended) {
      onEnd = std::move(child->OnEnd);
      exitCode = child->ExitCode;
    }
  }
  child.reset();
  // Told outside the child's lock; what it raises stays here.
  if (onEnd) {
    try {
      onEnd(exitCode);
    } catch (...) {
    }
  }
  std::lock_guard lk(gWaiters.Lock);
  gWaiters.Ended.push_back(std::this_thread::get_id());
}

std::mutex gTableLock;
std::map<THandle, std::shared_ptr<TChild>> gTable;
std::vector<std::weak_ptr<TChild>> gKillAtFinalize;
THandle gNextHandle = 0;

std::shared_ptr<TChild> Find(THandle handle) {
  std::lock_guard lk(gTableLock);
  auto it = gTable.find(handle);
  return it == gTable.end() ? nullptr : it->second;
}

// Kills the group while the child has not been reaped (caller holds Lock).
bool KillGroupLocked(TChild& c) {
  if (c.Ended) return false;
  return ::kill(-c.Pid, SIGKILL) == 0 || ::kill(c.Pid, SIGKILL) == 0;
}

}  // namespace

THandle ZtAdoptChild(int pid, TZtSpawnOptions options) {
  auto child = std::make_shared<TChild>();
  child->Pid = pid_t(pid);
  child->KillAtFinalize = options.KillAtFinalize;
  child->OnEnd = std::move(options.OnEnd);
  // The child is not reaped yet, so its id still names it.
  const int pidFd = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
  if (pidFd >= 0) {
    std::lock_guard lk(gWaiters.Lock);
    JoinEndedWaitersLocked();
    if (gWaiters.WakeFd < 0) gWaiters.WakeFd = ::eventfd(0, EFD_CLOEXEC);
    try {
      if (gWaiters.WakeFd < 0) throw std::system_error(errno, std::generic_category());
      child->HasWaiter = true;
      gWaiters.Threads.emplace_back(WaitForChild, child, pidFd, gWaiters.WakeFd);
      ::pthread_setname_np(gWaiters.Threads.back().native_handle(), "ZtChildWait");
    } catch (const std::system_error&) {
      // No thread to spare: the waits below poll for the child instead.
      child->HasWaiter = false;
      ::close(pidFd);
    }
  }
  std::lock_guard lk(gTableLock);
  const THandle handle = ++gNextHandle;
  gTable.emplace(handle, child);
  if (options.KillAtFinalize) gKillAtFinalize.push_back(child);
  return handle;
}

bool ZtWaitChild(THandle handle, Cardinal timeoutMs) {
  const auto child = Find(handle);
  if (!child) return false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::unique_lock lk(child->Lock);
  while (!child->Ended) {
    if (!child->HasWaiter) child->ReapLocked(false);
    if (child->Ended) break;
    const auto step = child->HasWaiter ? std::chrono::milliseconds(1000) : std::chrono::milliseconds(10);
    if (timeoutMs == ZtInfinite) {
      child->EndedSignal.wait_for(lk, step);
    } else {
      const auto now = std::chrono::steady_clock::now();
      if (now >= deadline) return false;
      child->EndedSignal.wait_for(lk, std::min<std::chrono::steady_clock::duration>(step, deadline - now));
    }
  }
  return true;
}

bool ZtChildExitCode(THandle handle, Cardinal& exitCode) {
  const auto child = Find(handle);
  if (!child) return false;
  std::lock_guard lk(child->Lock);
  if (!child->Ended && !child->HasWaiter) child->ReapLocked(false);
  exitCode = child->ExitCode;
  return true;
}

bool ZtTerminateChild(THandle handle, Cardinal exitCode) {
  const auto child = Find(handle);
  if (!child) return false;
  std::lock_guard lk(child->Lock);
  if (!KillGroupLocked(*child)) return false;
  child->Terminated = true;
  child->TerminateCode = exitCode;
  return true;
}

bool ZtSignalChild(THandle handle, int signal) {
  const auto child = Find(handle);
  if (!child) return false;
  std::lock_guard lk(child->Lock);
  if (!child->HasWaiter && !child->Ended) child->ReapLocked(false);
  if (child->Ended) return false;
  return ::kill(-child->Pid, signal) == 0 || ::kill(child->Pid, signal) == 0;
}

bool ZtCloseChild(THandle handle) {
  std::lock_guard lk(gTableLock);
  return gTable.erase(handle) > 0;
}

bool ZtOpenDocument(const String& target) { return ZtOpenDocument(target, nullptr); }

bool ZtOpenDocument(const String& target, std::function<void(bool opened)> opened) {
  int error = 0;
  const int pid = ZtSpawn({u"xdg-open", target}, -1, error);
  if (pid < 0) return false;
  TZtSpawnOptions options;
  if (opened) options.OnEnd = [opened = std::move(opened)](Cardinal exitCode) { opened(exitCode == 0); };
  ZtCloseChild(ZtAdoptChild(pid, std::move(options)));
  return true;
}

void FinalizeZRLProcess() {
  // The children started to end with this process lose their parent thread
  // here; those still running are killed below as well.
  gSpawner.Stop();
  std::vector<std::shared_ptr<TChild>> victims;
  {
    std::lock_guard lk(gTableLock);
    for (auto& w : gKillAtFinalize)
      if (auto c = w.lock()) victims.push_back(std::move(c));
    gKillAtFinalize.clear();
  }
  for (auto& c : victims) {
    std::lock_guard lk(c->Lock);
    KillGroupLocked(*c);
  }
  std::vector<std::thread> waiters;
  int wakeFd;
  {
    std::lock_guard lk(gWaiters.Lock);
    waiters.swap(gWaiters.Threads);
    gWaiters.Ended.clear();
    wakeFd = gWaiters.WakeFd;
    gWaiters.WakeFd = -1;
  }
  if (wakeFd >= 0) {
    const uint64_t one = 1;
    while (::write(wakeFd, &one, sizeof one) < 0 && errno == EINTR) {
    }
  }
  for (std::thread& t : waiters) t.join();
  if (wakeFd >= 0) ::close(wakeFd);
}

// ---------------------------------------------------------------------------
// The captured run

namespace {

// How long the output is still read after the program ended while
// something it started keeps the pipe open.
constexpr auto kDrainAfterExit = std::chrono::milliseconds(500);

bool HasEnded(pid_t pid) {
  siginfo_t info{};
  info.si_pid = 0;
  if (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) < 0) return errno != EINTR;
  return info.si_pid == pid;
}

int ReapBlocking(pid_t pid) {
  int status = 0;
  pid_t r;
  do {
    r = ::waitpid(pid, &status, 0);
  } while (r < 0 && errno == EINTR);
  return r == pid ? status : -1;
}

using rtl::TFd;

}  // namespace

bool ZtRunCaptured(const std::vector<String>& argv,
                   const std::function<void(const Byte*, size_t)>& sink, Cardinal timeoutMs,
                   TZtRunResult& result, int& error) {
  result = TZtRunResult();
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) RaiseLastOSError(errno);
  TFd readEnd(fds[0]);
  const int pid = ZtSpawn(argv, fds[1], error);
  ::close(fds[1]);
  if (pid < 0) return false;

  using Clock = std::chrono::steady_clock;
  const bool limited = timeoutMs != ZtInfinite;
  const auto deadline = Clock::now() + std::chrono::milliseconds(limited ? timeoutMs : 0);
  bool ended = false;
  bool pipeOpen = true;
  Clock::time_point endedAt{};
  std::vector<Byte> buffer(64 * 1024);
  try {
    for (;;) {
      if (!ended && HasEnded(pid)) {
        ended = true;
        endedAt = Clock::now();
      }
      if (!ended && limited && !result.TimedOut && Clock::now() >= deadline) {
        ::kill(-pid, SIGKILL);
        result.TimedOut = true;
      }
      if (ended && (!pipeOpen || Clock::now() - endedAt > kDrainAfterExit)) break;

      int waitMs = ended ? 0 : 50;
      if (limited && !result.TimedOut) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        waitMs = std::max(0, std::min(waitMs, int(left.count())));
      }
      if (!pipeOpen) {  // the program closed its output but runs on
        std::this_thread::sleep_for(std::chrono::milliseconds(std::max(waitMs, 1)));
        continue;
      }
      pollfd p{readEnd.Get(), POLLIN, 0};
      const int ready = ::poll(&p, 1, waitMs);
      if (ready < 0) {
        if (errno == EINTR) continue;
        pipeOpen = false;
        continue;
      }
      if (ready == 0) {
        if (ended) pipeOpen = false;  // ended and nothing more pending
        continue;
      }
      const ssize_t got = ::read(readEnd.Get(), buffer.data(), buffer.size());
      if (got > 0) {
        if (sink) sink(buffer.data(), size_t(got));
      } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        pipeOpen = false;
      }
    }
  } catch (...) {
    if (!ended) ::kill(-pid, SIGKILL);
    ReapBlocking(pid);
    throw;
  }
  const int status = ReapBlocking(pid);
  result.ExitCode = status < 0 ? kUnknownExitCode : ExitCodeOf(status);
  return true;
}

}  // namespace zt
