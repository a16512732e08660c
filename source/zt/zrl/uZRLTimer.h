// The framework timer: runs a procedure again and again on a thread of its
// own, at an interval that may change while it runs, and stops within half a
// second when asked (at once here: the sleep wakes on a stop request).
//
// `TZtTimerAllPlatforms` is the part every platform shares (interval, stop
// flag, the procedure and its two locks); `TZtTimer` owns the thread.
//
// What the thread uses - the interval, the stop flag, the procedure and the
// two locks - lives in a block the thread holds a reference to, so freeing
// a timer never frees anything under a running thread. Freeing a started
// timer stops it; when the thread does not end within `WaitTimeout`, the
// destructor waits for it to end all the same (the procedure may still be
// using what its owner is about to free). Only a timer freed from inside
// its own procedure lets its thread finish alone.
//
// The thread ends by running the per-thread clean-up (FinalizeThreadVars).
#pragma once

#include <pthread.h>

#include <atomic>
#include <functional>
#include <memory>

#include "platform/rtl/RtlObject.h"
#include "platform/rtl/RtlTypes.h"

namespace zt {

inline constexpr char16_t SZtTimerAbandoned[] = u"Timer (%s): ABANDONED";
inline constexpr char16_t SZtTimerTimeout[] = u"Timer (%s): TIMEOUT";
inline constexpr char16_t SZtTimerFailed[] = u"Timer: ";

// The timer procedure; the sender is the timer.
using TZtTimerProc = std::function<void(TObject* sender)>;

class TZtTimerAllPlatforms : public TObject {
 public:
  // Not started, not terminated, interval 1000 ms, thread id 0.
  explicit TZtTimerAllPlatforms(String name);
  ~TZtTimerAllPlatforms() override;

  // `proc` must be given and the timer must not be started (each an
  // assertion failure). A failing thread start leaves it not started.
  void StartTimer(TZtTimerProc proc);
  // Not started: nothing. Otherwise asks the thread to end and, unless
  // `fromOnTimer` (the call comes from inside the procedure, which cannot
  // wait for its own thread), waits for it (EndTimerThread) and counts the
  // timer as stopped. A thread that does not end in time raises the
  // assertion failure "Timer (%s): TIMEOUT" and the timer stays started.
  void StopTimer(bool fromOnTimer);
  // Disarms the procedure; when it returns, the procedure is not running
  // and will not be called again.
  void Dispose();

  Cardinal Interval() const;
  // The running thread takes a new value at the start of its next cycle.
  void SetInterval(Cardinal value);
  bool Started() const { return fStarted; }
  bool Terminated() const;
  Cardinal ThreadID() const;
  const String& Name() const { return fName; }

 protected:
  // What the thread shares with its timer (see the unit comment).
  struct TShared;

  virtual void StartTimerThread() = 0;
  virtual void EndTimerThread() = 0;

  // The thread body: cycles of sleep and call until terminated, then the
  // per-thread clean-up. `sender` is what the procedure receives.
  static void RunTimerThread(const std::shared_ptr<TShared>& shared, TObject* sender);

  String fName;
  std::atomic<bool> fStarted{false};
  std::shared_ptr<TShared> fShared;
};

class TZtTimer : public TZtTimerAllPlatforms {
 public:
  explicit TZtTimer(String name);
  // Stops a started timer (its failure swallowed), then, when the thread is
  // still there, waits for it to end (see the unit comment).
  ~TZtTimer() override;

  Integer WaitTimeout() const { return fWaitTimeout; }
  void SetWaitTimeout(Integer value) { fWaitTimeout = value; }

 protected:
  // Creation failure raises EThread "Thread creation error: %s".
  void StartTimerThread() override;
  // Waits at most WaitTimeout ms; "Timer (%s): TIMEOUT" when the thread is
  // still running then, "Timer: <name>" for any other failure (a wait by the
  // timer's own thread among them).
  void EndTimerThread() override;

 private:
  Integer fWaitTimeout = 2500;
  pthread_t fHandle{};
  bool fHasHandle = false;
};

}  // namespace zt
