// Walking another thread's stack by signalling it.
#include "zt/zrl/uZtStackWalk.h"

#include <execinfo.h>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <mutex>

#include "platform/rtl/RtlExceptTracking.h"
#include "platform/rtl/RtlFormat.h"
#include "zt/zrl/iZRLSystem.h"

namespace zt {

namespace {

constexpr int kMaxFrames = 128;

// One walk at a time: the requester names the thread it asks (gTarget) and
// opens the request (gState kWaiting) under gWalkMutex; the handler serves
// only on that thread, claims the request (kClaimed) before it writes the
// frames, and posts the semaphore. A signal that arrives late, or on
// another thread, finds no request for its thread and does nothing.
enum : int { kIdle, kWaiting, kClaimed };

std::mutex gWalkMutex;
sem_t gAnswered;
void* gFrames[kMaxFrames];
std::atomic<int> gFrameCount{0};
std::atomic<pthread_t> gTarget{};
std::atomic<int> gState{kIdle};
bool gInstalled = false;
struct sigaction gPreviousAction;

int WalkSignal() { return SIGRTMIN + 4; }

void OnWalkSignal(int, siginfo_t*, void*) {
  const int saved = errno;
  int waiting = kWaiting;
  if (pthread_equal(gTarget.load(), pthread_self()) && gState.compare_exchange_strong(waiting, kClaimed)) {
    gFrameCount.store(backtrace(gFrames, kMaxFrames));
    sem_post(&gAnswered);
  }
  errno = saved;
}

bool EnsureHandler() {
  if (gInstalled) return true;
  void* probe[1];
  backtrace(probe, 1);  // loads the unwinder outside the signal handler
  if (sem_init(&gAnswered, 0, 0) != 0) return false;
  struct sigaction action {};
  action.sa_sigaction = OnWalkSignal;
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&action.sa_mask);
  if (sigaction(WalkSignal(), &action, &gPreviousAction) != 0) return false;
  gInstalled = true;
  return true;
}

}  // namespace

Word ZtUnwindThreadStack(NativeUInt threadHandle, Integer skip, Integer count, void** buffer) {
  if (count - 1 < skip) return 0;
  // A thread handle is the address of the thread's descriptor; a value in
  // the first page is none and must not reach the signal call.
  if (threadHandle < 4096) return 0;
  std::lock_guard lk(gWalkMutex);
  if (!EnsureHandler()) return 0;
  const auto target = static_cast<pthread_t>(threadHandle);
  gTarget.store(target);
  gState.store(kWaiting);
  struct TClose {
    ~TClose() {
      gState.store(kIdle);
      gTarget.store(pthread_t{});
    }
  } close;
  if (pthread_kill(target, WalkSignal()) != 0) return 0;
  timespec deadline{};
  clock_gettime(CLOCK_REALTIME, &deadline);
  deadline.tv_sec += 1;
  int rc;
  while ((rc = sem_timedwait(&gAnswered, &deadline)) != 0 && errno == EINTR) {
  }
  if (rc != 0) {
    // No answer in time. Withdrawn before the handler claims it, the
    // request is over; claimed, the handler is writing: wait for its post.
    int waiting = kWaiting;
    if (gState.compare_exchange_strong(waiting, kIdle)) return 0;
    while (sem_wait(&gAnswered) != 0 && errno == EINTR) {
    }
  }
  // Frames 0-1 are the handler and the signal trampoline; the first address
  // kept is the return address of the frame the thread stands in. Frames to
  // skip shorten the walk, never drop the thread's own frames.
  const int total = gFrameCount.load();
  int stored = 0;
  for (int i = 2; i < total && stored < count - skip; ++i) buffer[stored++] = gFrames[i];
  return Word(stored);
}

String ZtThreadCallstackText(NativeUInt threadHandle) {
  String text;
  try {
    void* frames[kMaxFrames];
    const Word n = ZtUnwindThreadStack(threadHandle, 0, kMaxFrames, frames);
    if (n == 0) {
      text += u"no callstack returned\r\n";
    } else {
      for (const String& line : StackLines(std::vector<void*>(frames, frames + n))) {
        text += line;
        text += u"\r\n";
      }
    }
  } catch (const Exception& e) {
    text += Format(u"Exception when try to get callstack %0:s: %1:s", {e.ClassName(), e.Message()});
    text += u"\r\n";
  }
  return text;
}

void InitializeStackWalk() { ZRLSystem::SetRetrieveCallstack(ZtThreadCallstackText); }

void FinalizeStackWalk() {
  ZRLSystem::SetRetrieveCallstack(nullptr);
  std::lock_guard lk(gWalkMutex);
  if (gInstalled) {
    sigaction(WalkSignal(), &gPreviousAction, nullptr);
    sem_destroy(&gAnswered);
    gInstalled = false;
  }
}

}  // namespace zt
