// The main thread and its queue of calls from other threads.
//
// The main thread is the GUI thread: the thread that initialised the units
// (in the module, the thread that loaded it). Windows, controls and forms
// live on it. Other threads reach it through the main-thread queue:
// `TThread::Synchronize` queues a call and waits until the main thread has
// run it; `TThread::Queue` queues it and returns at once. Queued calls run
// only inside `CheckSynchronize` on the main thread, which the message pump
// and modal loops call; a main thread that does not pump runs none of them,
// and a thread waiting in `Synchronize` waits until it does.
//
// Every queued call makes the wake procedure run (`SetWakeMainThread`), on
// the queuing thread, so that a pump waiting for messages wakes up.
//
// Message loops. A loop of the main thread that runs the queued calls while
// it waits (the application's Run, a modal loop) declares itself with a
// `TMainThreadLoop` for as long as it runs, so that other threads can tell
// whether a call they queue will be taken: `SynchronizeInLoop` queues a call
// only while such a loop runs and takes it back when the last loop ends
// before the call was taken, so that its caller never waits on a main
// thread that does not pump.
//
// Failures: an exception raised by a synchronised call is raised again in
// the calling thread; one raised by a queued call leaves `CheckSynchronize`
// on the main thread (the calls after it stay queued). When the units are
// finalised, calls still queued are dropped and waiting threads get EThread
// "The main thread no longer runs queued calls"; so does every later call
// from another thread.
#pragma once

#include <functional>

#include "platform/rtl/RtlObject.h"
#include "platform/rtl/RtlTypes.h"

namespace vcl {

using rtl::Cardinal;

using TThreadProcedure = std::function<void()>;

// The calling thread's id (the kernel's thread id).
Cardinal CurrentThreadID();
// The main thread's id; 0 before the units were initialised.
Cardinal MainThreadID();
// True on the main thread (before the units are initialised: on the
// process's first thread).
bool IsMainThread();

// The part of the platform's thread class that other code needs: the
// main-thread queue. `thread` only tags a queued call, so that
// `RemoveQueuedEvents` can drop the calls of one sender; it may be nil.
class TThread {
 public:
  TThread() = delete;

  // On the main thread: runs `proc` at once. Elsewhere: queues it, waits
  // until the main thread has run it, and raises again what it raised.
  static void Synchronize(TThread* thread, const TThreadProcedure& proc);
  static void Synchronize(const TThreadProcedure& proc) { Synchronize(nullptr, proc); }
  // On the main thread: runs `proc` at once; true. Elsewhere, while the main
  // thread runs a message loop (`TMainThreadLoop`): queues it, waits until
  // the main thread has run it, raises again what it raised; true. False,
  // and `proc` never runs, when the main thread runs no loop, or leaves its
  // last loop before it took the call.
  static bool SynchronizeInLoop(const TThreadProcedure& proc);
  // On the main thread: runs `proc` at once. Elsewhere: queues it and
  // returns without waiting.
  static void Queue(TThread* thread, TThreadProcedure proc);
  static void Queue(TThreadProcedure proc) { Queue(nullptr, std::move(proc)); }
  // Queues `proc` even on the main thread (it runs at the next pump).
  static void ForceQueue(TThread* thread, TThreadProcedure proc);
  // Drops the queued (not waited-for) calls tagged with `thread`.
  static void RemoveQueuedEvents(TThread* thread);
};

// Runs the calls queued so far (calls they queue run next time); true when
// it ran any. On another thread than the main thread it raises EThread.
bool CheckSynchronize();
// The number of calls waiting in the queue.
Cardinal PendingSynchronizeCount();

// Declares, on the main thread, a message loop that runs the queued calls
// while it waits, for the life of the object (loops nest).
class TMainThreadLoop {
 public:
  TMainThreadLoop();
  ~TMainThreadLoop();
  TMainThreadLoop(const TMainThreadLoop&) = delete;
  TMainThreadLoop& operator=(const TMainThreadLoop&) = delete;

 private:
  bool fCounted;
};
// Any thread: the main thread is inside a message loop now.
bool MainThreadRunsLoop();

// Runs whenever a call is queued, on the queuing thread (nil: nothing).
void SetWakeMainThread(std::function<void()> wake);

// Unit start-up: the calling thread becomes the main thread. The finaliser
// drops what is queued and refuses waiting and later calls (see the top).
void InitializeClassesThread();
void FinalizeClassesThread();

}  // namespace vcl
