// Terminating signals: holds for the whole process and files removed when
// such a signal ends it.
//
// One handler serves both: installed for every terminating signal while a
// hold or a registered path is in force, it notes the signal during a hold
// and otherwise removes the registered paths as the process's own
// disposition ends it. The registered paths live in chunks of slots that
// are only ever added (never freed while the process runs), so that the
// handler walks them without a lock; a slot is emptied before its entry is
// freed, and the freeing waits until no handler is walking.
#include "platform/rtl/RtlSignals.h"

#include <sched.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace rtl {

namespace {

struct TSignalPathEntry {
  bool Folder;
  char Path[1];  // the rest follows
};

constexpr size_t kSignalPathSlots = 256;
struct TSignalPathChunk {
  std::atomic<TSignalPathEntry*> Slots[kSignalPathSlots] = {};
  std::atomic<TSignalPathChunk*> Next{nullptr};
};
TSignalPathChunk gSignalPaths;

// Handlers walking the slots now.
std::atomic<int> gSignalPathWalks{0};
// Holds in force for each signal; the first signal noted during them.
std::atomic<int> gSignalHolds[NSIG];
std::atomic<int> gSignalCame{0};
// Whether each held signal came: set by the handler on whichever thread took
// the signal and read by the holder's thread, so atomic (lock-free, which a
// handler may use), not only volatile.
std::atomic<int> gSignalNoted[NSIG];
static_assert(std::atomic<int>::is_always_lock_free);
// Handlers deciding now whether a signal ends the process, and whether one
// decided it does. A hold or a path that begins on another thread while a
// handler decides waits for the decision: a hold that the handler did not
// see must not go on into work that the signal would cut in two, and a path
// registered after the handler's walk would stay. Each side announces
// itself before it looks at the other (both sequentially consistent), so
// that one of them always sees the other.
std::atomic<int> gSignalDeciding{0};
std::atomic<bool> gSignalEnding{false};

std::mutex gSignalLock;  // installing, the counts below, adding chunks
int gSignalHoldCount = 0;
size_t gSignalPathCount = 0;
bool gSignalInstalled[NSIG];
// What the process had for each signal before this unit's handler.
struct sigaction gSignalSaved[NSIG];

bool IsDefaultAction(const struct sigaction& a) {
  return reinterpret_cast<void*>(a.sa_handler) == reinterpret_cast<void*>(SIG_DFL);
}
bool IsIgnoredAction(const struct sigaction& a) {
  return reinterpret_cast<void*>(a.sa_handler) == reinterpret_cast<void*>(SIG_IGN);
}

void RemoveSignalPaths() noexcept {
  gSignalPathWalks.fetch_add(1);
  for (const bool folders : {false, true})
    for (TSignalPathChunk* c = &gSignalPaths; c != nullptr; c = c->Next.load())
      for (std::atomic<TSignalPathEntry*>& slot : c->Slots)
        if (TSignalPathEntry* e = slot.load(); e != nullptr && e->Folder == folders) {
          if (folders)
            ::rmdir(e->Path);
          else
            ::unlink(e->Path);
        }
  gSignalPathWalks.fetch_sub(1);
}

void OnTerminatingSignal(int signal, siginfo_t* info, void* context) {
  gSignalDeciding.fetch_add(1);
  // A process that a signal ends may have had this handler put back by a
  // hold that began meanwhile (which waits for the end): the signal raised
  // again ends it all the same.
  if (gSignalHolds[signal].load() > 0 && !gSignalEnding.load()) {
    gSignalNoted[signal] = 1;
    int none = 0;
    gSignalCame.compare_exchange_strong(none, signal);
    gSignalDeciding.fetch_sub(1);
    return;
  }
  const struct sigaction& own = gSignalSaved[signal];
  if (IsDefaultAction(own) || gSignalEnding.load()) {
    // The process ends by the signal as it would have; a hold or a path that
    // begins from now on waits for the end.
    gSignalEnding.store(true);
    RemoveSignalPaths();
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    ::sigemptyset(&dfl.sa_mask);
    ::sigaction(signal, &dfl, nullptr);
    ::raise(signal);  // blocked in here: taken when the handler returns
    return;
  }
  gSignalDeciding.fetch_sub(1);
  if (IsIgnoredAction(own)) return;
  const struct sigaction called = own;
  // A handler of one delivery: the default stands for the next.
  if (called.sa_flags & SA_RESETHAND) {
    gSignalSaved[signal].sa_handler = SIG_DFL;
    gSignalSaved[signal].sa_flags = 0;
  }
  if (called.sa_flags & SA_SIGINFO)
    called.sa_sigaction(signal, info, context);
  else
    called.sa_handler(signal);
  // The process's handler left the signal to end it.
  struct sigaction now {};
  sigset_t pending;
  if (::sigaction(signal, nullptr, &now) == 0 && IsDefaultAction(now) && ::sigpending(&pending) == 0 &&
      ::sigismember(&pending, signal))
    RemoveSignalPaths();
}

// After announcing a hold or a path, or ending a hold: waits while a handler
// on another thread decides whether its signal ends the process (or notes it
// for a hold it saw). Where it ends it, the thread waits for the end, having
// removed `path` (which the handler's walk may have missed) first.
void AwaitSignalDecision(const char* path = nullptr, bool folder = false) noexcept {
  while (gSignalDeciding.load() > 0 && !gSignalEnding.load()) ::sched_yield();
  if (!gSignalEnding.load()) return;
  if (path != nullptr) {
    if (folder)
      ::rmdir(path);
    else
      ::unlink(path);
  }
  for (;;) ::pause();
}

bool IsTerminatingHandler(const struct sigaction& a) {
  return (a.sa_flags & SA_SIGINFO) && a.sa_sigaction == &OnTerminatingSignal;
}

const int kTerminatingSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,   SIGALRM, SIGUSR1, SIGUSR2,
                             SIGPIPE, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO};

// Caller holds gSignalLock; once the first hold or path comes.
void InstallSignalHandlerLocked() {
  for (int signal = 1; signal < NSIG; ++signal) {
    bool terminating = signal >= SIGRTMIN && signal <= SIGRTMAX;
    for (const int s : kTerminatingSignals) terminating |= s == signal;
    if (!terminating || gSignalInstalled[signal]) continue;
    struct sigaction old {};
    if (::sigaction(signal, nullptr, &old) != 0 || IsIgnoredAction(old)) continue;
    // The real-time signals only at their default: their handlers may carry
    // values that a signal raised again would not.
    if (signal >= SIGRTMIN && !IsDefaultAction(old) && !IsTerminatingHandler(old)) continue;
    // Our own handler left standing by someone who put it back: what it
    // stood for is still the process's.
    if (!IsTerminatingHandler(old)) gSignalSaved[signal] = old;
    struct sigaction now {};
    now.sa_sigaction = &OnTerminatingSignal;
    // Calls of other threads are restarted after the signal as the
    // process's own handler has them (always where the default action
    // would have ended the process).
    now.sa_flags = SA_SIGINFO | (IsDefaultAction(gSignalSaved[signal]) ? SA_RESTART : gSignalSaved[signal].sa_flags & SA_RESTART);
    ::sigfillset(&now.sa_mask);
    if (::sigaction(signal, &now, nullptr) == 0) gSignalInstalled[signal] = true;
  }
}

// Caller holds gSignalLock; once the last hold and path went.
void UninstallSignalHandlerLocked() {
  for (int signal = 1; signal < NSIG; ++signal) {
    if (!gSignalInstalled[signal]) continue;
    gSignalInstalled[signal] = false;
    struct sigaction now {};
    if (::sigaction(signal, nullptr, &now) == 0 && IsTerminatingHandler(now)) ::sigaction(signal, &gSignalSaved[signal], nullptr);
  }
}

// A process that ends by exit() while paths are registered (a handler of
// its own that exits, another thread) removes them; a module unloaded
// leaves no handler of its code behind.
struct TSignalPathsAtExit {
  ~TSignalPathsAtExit() {
    std::lock_guard lock(gSignalLock);
    if (gSignalPathCount > 0) RemoveSignalPaths();
    UninstallSignalHandlerLocked();
  }
} gSignalPathsAtExit;

}  // namespace

TTerminatingSignalsHeld::TTerminatingSignalsHeld(bool endingOnly) : fEndingOnly(endingOnly) {
  {
    std::lock_guard lock(gSignalLock);
    if (gSignalHoldCount++ == 0) {
      gSignalCame.store(0);
      if (gSignalPathCount == 0) InstallSignalHandlerLocked();
    }
    for (int s = 1; s < NSIG; ++s)
      if (IsHeld(s) && gSignalHolds[s].fetch_add(1) == 0) gSignalNoted[s] = 0;
  }
  AwaitSignalDecision();
}

bool TTerminatingSignalsHeld::IsHeld(int signal) const {
  if (fEndingOnly) return signal == SIGINT || signal == SIGTERM || signal == SIGHUP || signal == SIGQUIT;
  return true;
}

TTerminatingSignalsHeld::~TTerminatingSignalsHeld() {
  // The failure its holder reports is not the polling's below.
  const int error = errno;
  // A held signal sent to the process meanwhile that no thread has taken
  // yet (the kernel hands it to a thread of its choice, which may take it
  // only after this one went on) is taken here and noted, as if it had
  // reached the handler.
  sigset_t held, before;
  ::sigemptyset(&held);
  for (int s = 1; s < NSIG; ++s)
    if (IsHeld(s) && gSignalHolds[s].load() > 0) ::sigaddset(&held, s);
  if (::pthread_sigmask(SIG_BLOCK, &held, &before) == 0) {
    const struct timespec now {};
    for (int s; (s = ::sigtimedwait(&held, nullptr, &now)) > 0;) {
      gSignalNoted[s] = 1;
      int none = 0;
      gSignalCame.compare_exchange_strong(none, s);
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  }
  bool noted[NSIG] = {};
  {
    std::lock_guard lock(gSignalLock);
    bool last[NSIG] = {};
    for (int s = 1; s < NSIG; ++s)
      if (IsHeld(s) && gSignalHolds[s].fetch_sub(1) == 1) last[s] = true;
    // A handler that saw this hold before it ended notes its signal before
    // it is read (under the lock, which a new hold that clears the notes
    // waits for).
    AwaitSignalDecision();
    for (int s = 1; s < NSIG; ++s)
      if (last[s]) noted[s] = gSignalNoted[s] != 0;
    if (--gSignalHoldCount == 0 && gSignalPathCount == 0) UninstallSignalHandlerLocked();
  }
  // Raised again as they came: each then does what the process's
  // disposition (or the removal above it) does. On this thread where it
  // takes the signal, so that it has taken effect when this returns: sent
  // to the process, it reached another thread some time later, while this
  // one went on and published the next order's files. A thread that blocks
  // the signal leaves it to the process's other threads.
  sigset_t blocked;
  const bool maskKnown = ::pthread_sigmask(SIG_BLOCK, nullptr, &blocked) == 0;
  for (int s = 1; s < NSIG; ++s) {
    if (!noted[s]) continue;
    if (maskKnown && !::sigismember(&blocked, s))
      ::raise(s);
    else
      ::kill(::getpid(), s);
  }
  errno = error;
}

int TTerminatingSignalsHeld::Came() { return gSignalCame.load(); }

TRemovedOnSignal& TRemovedOnSignal::operator=(TRemovedOnSignal&& other) noexcept {
  if (this != &other) {
    Clear();
    fEntry = other.fEntry;
    other.fEntry = nullptr;
  }
  return *this;
}

void TRemovedOnSignal::Set(const std::string& path, bool folder) {
  Clear();
  auto* entry = static_cast<TSignalPathEntry*>(std::malloc(sizeof(TSignalPathEntry) + path.size()));
  if (entry == nullptr) throw std::bad_alloc();
  entry->Folder = folder;
  std::memcpy(entry->Path, path.c_str(), path.size() + 1);
  {
    std::lock_guard lock(gSignalLock);
    for (TSignalPathChunk* chunk = &gSignalPaths; fEntry == nullptr;) {
      for (std::atomic<TSignalPathEntry*>& slot : chunk->Slots)
        if (slot.load() == nullptr) {
          slot.store(entry);
          fEntry = entry;
          if (gSignalPathCount++ == 0 && gSignalHoldCount == 0) InstallSignalHandlerLocked();
          break;
        }
      if (fEntry != nullptr) break;
      if (chunk->Next.load() == nullptr) chunk->Next.store(new TSignalPathChunk);
      chunk = chunk->Next.load();
    }
  }
  AwaitSignalDecision(entry->Path, entry->Folder);
}

void TRemovedOnSignal::Clear() {
  if (fEntry == nullptr) return;
  auto* entry = static_cast<TSignalPathEntry*>(fEntry);
  fEntry = nullptr;
  {
    std::lock_guard lock(gSignalLock);
    for (TSignalPathChunk* c = &gSignalPaths; c != nullptr; c = c->Next.load())
      for (std::atomic<TSignalPathEntry*>& slot : c->Slots)
        if (slot.load() == entry) slot.store(nullptr);
    if (--gSignalPathCount == 0 && gSignalHoldCount == 0) UninstallSignalHandlerLocked();
  }
  // A handler that read the slot before it was emptied is done with it.
  while (gSignalPathWalks.load() > 0) ::sched_yield();
  std::free(entry);
}

}  // namespace rtl
