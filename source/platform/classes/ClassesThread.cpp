// The main thread and the main-thread queue.
#include "platform/classes/ClassesThread.h"

#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>

#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlFormat.h"

namespace vcl {

using rtl::Integer;
using rtl::String;

namespace {

constexpr char16_t SMainThreadStopped[] = u"The main thread no longer runs queued calls";
constexpr char16_t SCheckSynchronizeThread[] =
    u"CheckSynchronize called from thread $%x, which is NOT the main thread";

thread_local Cardinal tThreadId = 0;
std::atomic<Cardinal> gMainThreadId{0};

// One call in the queue. A waited-for call is shared with its waiting
// thread, which reads Done and Error under the queue's lock.
struct TSyncCall {
  TThreadProcedure Proc;
  TThread* Sender = nullptr;
  bool Waited = false;
  bool Started = false;  // taken out of the queue by the main thread
  bool Done = false;
  std::exception_ptr Error;
};

struct TSyncQueue {
  std::mutex Lock;
  std::condition_variable Finished;
  std::deque<std::shared_ptr<TSyncCall>> Calls;
  bool Stopped = false;
  std::function<void()> Wake;
  // Message loops of the main thread running now (under Lock; the atomic
  // mirrors it for readers without the lock).
  Integer Loops = 0;
  std::atomic<Integer> LoopsSeen{0};
};

TSyncQueue& SyncQueue() {
  static TSyncQueue queue;
  return queue;
}

void Wake(TSyncQueue& q) {
  std::function<void()> wake;
  {
    std::lock_guard lock(q.Lock);
    wake = q.Wake;
  }
  if (wake) wake();
}

// Queues `call`; false when the queue no longer takes calls.
bool Enqueue(const std::shared_ptr<TSyncCall>& call) {
  TSyncQueue& q = SyncQueue();
  {
    std::lock_guard lock(q.Lock);
    if (q.Stopped) return false;
    q.Calls.push_back(call);
  }
  Wake(q);
  return true;
}

}  // namespace

Cardinal CurrentThreadID() {
  if (tThreadId == 0) tThreadId = Cardinal(::gettid());
  return tThreadId;
}

Cardinal MainThreadID() { return gMainThreadId.load(std::memory_order_relaxed); }

bool IsMainThread() {
  const Cardinal main = MainThreadID();
  if (main == 0) return ::gettid() == ::getpid();
  return CurrentThreadID() == main;
}

void TThread::Synchronize(TThread* thread, const TThreadProcedure& proc) {
  if (!proc) return;
  if (IsMainThread()) {
    proc();
    return;
  }
  auto call = std::make_shared<TSyncCall>();
  call->Proc = proc;
  call->Sender = thread;
  call->Waited = true;
  if (!Enqueue(call)) throw rtl::EThread(String(SMainThreadStopped));
  TSyncQueue& q = SyncQueue();
  std::unique_lock lock(q.Lock);
  q.Finished.wait(lock, [&] { return call->Done; });
  if (call->Error) std::rethrow_exception(call->Error);
}

bool TThread::SynchronizeInLoop(const TThreadProcedure& proc) {
  if (IsMainThread()) {
    if (proc) proc();
    return true;
  }
  if (!proc) return MainThreadRunsLoop();
  auto call = std::make_shared<TSyncCall>();
  call->Proc = proc;
  call->Waited = true;
  TSyncQueue& q = SyncQueue();
  {
    std::lock_guard lock(q.Lock);
    if (q.Stopped || q.Loops == 0) return false;
    q.Calls.push_back(call);
  }
  Wake(q);
  std::unique_lock lock(q.Lock);
  q.Finished.wait(lock, [&] { return call->Done || (!call->Started && q.Loops == 0); });
  if (!call->Done) {
    // The last loop ended before the main thread took the call: it is
    // taken back and never runs.
    std::erase(q.Calls, call);
    return false;
  }
  if (call->Error) std::rethrow_exception(call->Error);
  return true;
}

void TThread::Queue(TThread* thread, TThreadProcedure proc) {
  if (!proc) return;
  if (IsMainThread()) {
    proc();
    return;
  }
  ForceQueue(thread, std::move(proc));
}

void TThread::ForceQueue(TThread* thread, TThreadProcedure proc) {
  if (!proc) return;
  auto call = std::make_shared<TSyncCall>();
  call->Proc = std::move(proc);
  call->Sender = thread;
  if (!Enqueue(call) && !IsMainThread()) throw rtl::EThread(String(SMainThreadStopped));
}

void TThread::RemoveQueuedEvents(TThread* thread) {
  TSyncQueue& q = SyncQueue();
  std::lock_guard lock(q.Lock);
  std::erase_if(q.Calls, [&](const std::shared_ptr<TSyncCall>& c) { return !c->Waited && c->Sender == thread; });
}

bool CheckSynchronize() {
  if (!IsMainThread())
    throw rtl::EThread(rtl::Format(SCheckSynchronizeThread, {Integer(CurrentThreadID())}));
  TSyncQueue& q = SyncQueue();
  size_t count;
  {
    std::lock_guard lock(q.Lock);
    count = q.Calls.size();
  }
  bool ran = false;
  for (; count > 0; --count) {
    std::shared_ptr<TSyncCall> call;
    {
      std::lock_guard lock(q.Lock);
      if (q.Calls.empty()) break;
      call = std::move(q.Calls.front());
      q.Calls.pop_front();
      call->Started = true;
    }
    ran = true;
    if (!call->Waited) {
      call->Proc();  // a failure leaves here; the rest stays queued
      continue;
    }
    try {
      call->Proc();
    } catch (...) {
      call->Error = std::current_exception();
    }
    {
      std::lock_guard lock(q.Lock);
      call->Done = true;
    }
    q.Finished.notify_all();
  }
  return ran;
}

Cardinal PendingSynchronizeCount() {
  TSyncQueue& q = SyncQueue();
  std::lock_guard lock(q.Lock);
  return Cardinal(q.Calls.size());
}

TMainThreadLoop::TMainThreadLoop() : fCounted(IsMainThread()) {
  if (!fCounted) return;
  TSyncQueue& q = SyncQueue();
  std::lock_guard lock(q.Lock);
  q.LoopsSeen.store(++q.Loops);
}

TMainThreadLoop::~TMainThreadLoop() {
  if (!fCounted) return;
  TSyncQueue& q = SyncQueue();
  {
    std::lock_guard lock(q.Lock);
    q.LoopsSeen.store(--q.Loops);
    if (q.Loops > 0) return;
  }
  // Callers whose calls were not taken stop waiting.
  q.Finished.notify_all();
}

bool MainThreadRunsLoop() { return SyncQueue().LoopsSeen.load() > 0; }

void SetWakeMainThread(std::function<void()> wake) {
  TSyncQueue& q = SyncQueue();
  std::lock_guard lock(q.Lock);
  q.Wake = std::move(wake);
}

void InitializeClassesThread() {
  gMainThreadId.store(CurrentThreadID());
  TSyncQueue& q = SyncQueue();
  std::lock_guard lock(q.Lock);
  q.Stopped = false;
}

void FinalizeClassesThread() {
  TSyncQueue& q = SyncQueue();
  {
    std::lock_guard lock(q.Lock);
    q.Stopped = true;
    for (auto& call : q.Calls) {
      if (!call->Waited) continue;
      call->Error = std::make_exception_ptr(rtl::EThread(String(SMainThreadStopped)));
      call->Done = true;
    }
    q.Calls.clear();
    q.Wake = nullptr;
  }
  q.Finished.notify_all();
}

}  // namespace vcl
