// The framework timer (see the header).
#include "zt/zrl/uZRLTimer.h"

#include <cxxabi.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>

#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlLocks.h"
#include "zt/zrl/iZRLSystem.h"
#include "zt/zrl/uThreadVars.h"

namespace zt {

struct TZtTimerAllPlatforms::TShared {
  TCriticalSection TimerLock;    // guards Interval
  TCriticalSection DisposeLock;  // guards OnTimer; held while it runs
  Cardinal Interval = 1000;
  TZtTimerProc OnTimer;
  std::atomic<bool> Terminated{false};
  std::atomic<Cardinal> ThreadID{0};
  // Wakes a sleeping thread when a stop is asked.
  std::mutex WakeLock;
  std::condition_variable Wake;
  // Under WakeLock: the starter is done with the timer object, so the new
  // thread may run the procedure (which may free the timer).
  bool Released = false;

  void RequestStop() {
    {
      std::lock_guard lk(WakeLock);
      Terminated.store(true);
    }
    Wake.notify_all();
  }
  // Sleeps `ms` milliseconds or until a stop is asked.
  void Sleep(Cardinal ms) {
    std::unique_lock lk(WakeLock);
    Wake.wait_for(lk, std::chrono::milliseconds(ms), [this] { return Terminated.load(); });
  }
};

// ---------------------------------------------------------------------------
// TZtTimerAllPlatforms

TZtTimerAllPlatforms::TZtTimerAllPlatforms(String name)
    : fName(std::move(name)), fShared(std::make_shared<TShared>()) {}

TZtTimerAllPlatforms::~TZtTimerAllPlatforms() {
  // A concrete timer has stopped (or waited for) its thread already; a
  // thread still there ends on its own and keeps the shared block alive.
  fShared->RequestStop();
}

void TZtTimerAllPlatforms::StartTimer(TZtTimerProc proc) {
  ZT_ASSERT(static_cast<bool>(proc));
  ZT_ASSERT(!fStarted);
  {
    std::lock_guard lk(fShared->DisposeLock);
    fShared->OnTimer = std::move(proc);
  }
  {
    std::lock_guard lk(fShared->WakeLock);
    fShared->Terminated.store(false);
  }
  // Counted as started before the thread runs, so that a procedure that
  // stops its own timer at once finds it started; a failed start undoes it.
  fStarted = true;
  try {
    StartTimerThread();
  } catch (...) {
    fStarted = false;
    throw;
  }
}

void TZtTimerAllPlatforms::StopTimer(bool fromOnTimer) {
  if (!fStarted) return;
  fShared->RequestStop();
  if (!fromOnTimer) {
    EndTimerThread();
    fStarted = false;
  }
}

void TZtTimerAllPlatforms::Dispose() {
  std::lock_guard lk(fShared->DisposeLock);
  fShared->OnTimer = nullptr;
}

Cardinal TZtTimerAllPlatforms::Interval() const {
  std::lock_guard lk(fShared->TimerLock);
  return fShared->Interval;
}

void TZtTimerAllPlatforms::SetInterval(Cardinal value) {
  std::lock_guard lk(fShared->TimerLock);
  if (fShared->Interval != value) fShared->Interval = value;
}

bool TZtTimerAllPlatforms::Terminated() const { return fShared->Terminated.load(); }

Cardinal TZtTimerAllPlatforms::ThreadID() const { return fShared->ThreadID.load(); }

void TZtTimerAllPlatforms::RunTimerThread(const std::shared_ptr<TShared>& shared, TObject* sender) {
  TShared& s = *shared;
  try {
    while (!s.Terminated.load()) {
      Cardinal remaining;
      {
        std::lock_guard lk(s.TimerLock);
        remaining = s.Interval;
      }
      while (!s.Terminated.load()) {
        if (remaining < 500) {
          if (remaining > 0) s.Sleep(remaining);
          break;
        }
        s.Sleep(500);
        remaining -= 500;
      }
      if (!s.Terminated.load()) {
        std::lock_guard lk(s.DisposeLock);
        if (s.OnTimer) {
          try {
            s.OnTimer(sender);
          } catch (const abi::__forced_unwind&) {
            throw;
          } catch (...) {
            // The procedure's failure never ends the timer.
          }
        }
      }
    }
  } catch (const abi::__forced_unwind&) {
    throw;
  } catch (...) {
  }
  FinalizeThreadVars();
}

// ---------------------------------------------------------------------------
// TZtTimer

namespace {

struct TTimerThreadStart {
  std::shared_ptr<void> Keep;  // the shared block, kept by the thread
  void (*Run)(const std::shared_ptr<void>&, TObject*) = nullptr;
  TObject* Sender = nullptr;
};

void* TimerThreadEntry(void* arg) {
  std::unique_ptr<TTimerThreadStart> start(static_cast<TTimerThreadStart*>(arg));
  start->Run(start->Keep, start->Sender);
  return nullptr;
}

}  // namespace

TZtTimer::TZtTimer(String name) : TZtTimerAllPlatforms(std::move(name)) {}

TZtTimer::~TZtTimer() {
  if (fStarted) {
    try {
      StopTimer(false);
    } catch (...) {
    }
  }
  if (fHasHandle) {
    // The thread did not end in time. It may still be inside the procedure,
    // which uses what the timer's owner frees next: wait for it. Only the
    // timer's own thread cannot wait for itself; it finishes alone with
    // the shared block it holds.
    fShared->RequestStop();
    if (::pthread_equal(::pthread_self(), fHandle))
      ::pthread_detach(fHandle);
    else
      ::pthread_join(fHandle, nullptr);
    fHasHandle = false;
  }
}

void TZtTimer::StartTimerThread() {
  // Only this copy of the shared block is used once the thread runs: the
  // procedure may free the timer as soon as the thread is released.
  const std::shared_ptr<TShared> shared = fShared;
  shared->ThreadID.store(0);
  {
    std::lock_guard lk(shared->WakeLock);
    shared->Released = false;
  }
  auto start = std::make_unique<TTimerThreadStart>();
  start->Keep = shared;
  start->Sender = this;
  start->Run = [](const std::shared_ptr<void>& keep, TObject* sender) {
    auto shared = std::static_pointer_cast<TShared>(keep);
    {
      // Tell the starter that the id is there, and wait until it is done.
      std::unique_lock lk(shared->WakeLock);
      shared->ThreadID.store(ZRLSystem::GetCurrentThreadId());
      shared->Wake.notify_all();
      shared->Wake.wait(lk, [&] { return shared->Released; });
    }
    RunTimerThread(shared, sender);
  };
  pthread_t thread{};
  const int rc = ::pthread_create(&thread, nullptr, TimerThreadEntry, start.get());
  if (rc != 0) throw EThread(Format(SThreadCreateError, {SysErrorMessage(rc)}));
  start.release();  // the thread owns it now
  fHandle = thread;
  fHasHandle = true;
  // The id is known once the thread runs; then the thread is released.
  {
    std::unique_lock lk(shared->WakeLock);
    shared->Wake.wait(lk, [&] { return shared->ThreadID.load() != 0; });
    shared->Released = true;
  }
  shared->Wake.notify_all();
}

void TZtTimer::EndTimerThread() {
  if (!fHasHandle) return;
  timespec deadline{};
  ::clock_gettime(CLOCK_REALTIME, &deadline);
  const Int64 timeout = fWaitTimeout < 0 ? 0 : fWaitTimeout;
  deadline.tv_sec += time_t(timeout / 1000);
  deadline.tv_nsec += long(timeout % 1000) * 1000000L;
  if (deadline.tv_nsec >= 1000000000L) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1000000000L;
  }
  const int rc = ::pthread_equal(::pthread_self(), fHandle)
                     ? EDEADLK
                     : ::pthread_timedjoin_np(fHandle, nullptr, &deadline);
  if (rc == 0) {
    fHasHandle = false;
    return;
  }
  if (rc == ETIMEDOUT) AssertFailed(Format(SZtTimerTimeout, {fName}), __FILE__, __LINE__);
  AssertFailed(String(SZtTimerFailed) + fName, __FILE__, __LINE__);
}

}  // namespace zt
