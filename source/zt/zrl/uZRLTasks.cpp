// The framework's task and thread-pool facility.
#include "zt/zrl/uZRLTasks.h"

#include <chrono>
#include <deque>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/uThreadVars.h"

namespace zt {

// What a pool queues: the work and what to do when it will never run.
struct TThreadPoolWork {
  std::function<void()> Run;
  std::function<void()> Discard;
};

// The pool's state, shared by the pool object and its workers.
class TThreadPoolCore : public std::enable_shared_from_this<TThreadPoolCore> {
 public:
  TThreadPoolCore() {
    const unsigned cpus = std::thread::hardware_concurrency();
    fMax = std::min<Integer>(ZtThreadPoolMaxWorkers, Integer(cpus ? cpus : 1) * 25);
  }

  // False when the pool is closed or no worker can be started for the work
  // (the caller discards it then).
  bool Enqueue(TThreadPoolWork work) {
    std::vector<std::thread> reaped;
    bool queued = true;
    {
      std::unique_lock lk(fLock);
      if (fClosed) return false;
      fQueue.push_back(std::move(work));
      if (Integer(fQueue.size()) > fIdle && fWorkers < fMax) {
        Reap(reaped);
        try {
          ++fWorkers;
          std::thread worker(&TThreadPoolCore::WorkerMain, shared_from_this());
          fThreads.push_back(std::move(worker));
        } catch (const std::system_error&) {
          --fWorkers;
          if (fWorkers == 0) {
            // Nobody would ever run it.
            fQueue.pop_back();
            queued = false;
          }
        }
      }
      if (queued) fWorkAvailable.notify_one();
    }
    for (std::thread& t : reaped) t.join();
    return queued;
  }

  // Closes the pool: discards the queue and waits for every worker (but
  // the calling one).
  void Close() {
    std::deque<TThreadPoolWork> dropped;
    std::vector<std::thread> threads;
    {
      std::lock_guard lk(fLock);
      fClosed = true;
      dropped.swap(fQueue);
      threads.swap(fThreads);
      fExited.clear();
      fWorkAvailable.notify_all();
    }
    for (TThreadPoolWork& w : dropped)
      if (w.Discard) w.Discard();
    const std::thread::id self = std::this_thread::get_id();
    for (std::thread& t : threads) {
      if (t.get_id() == self)
        t.detach();
      else
        t.join();
    }
  }

  std::mutex fLock;
  std::condition_variable fWorkAvailable;
  std::deque<TThreadPoolWork> fQueue;
  std::vector<std::thread> fThreads;
  std::vector<std::thread::id> fExited;  // ended workers not joined yet
  std::function<Cardinal()> fIdleTimeout;
  Integer fMin = 1;
  Integer fMax = 1;
  Integer fWorkers = 0;
  Integer fIdle = 0;
  bool fClosed = false;

 private:
  // Moves the threads of ended workers out (joined by the caller without
  // the lock).
  void Reap(std::vector<std::thread>& out) {
    for (const std::thread::id& id : fExited) {
      for (auto it = fThreads.begin(); it != fThreads.end(); ++it) {
        if (it->get_id() == id) {
          out.push_back(std::move(*it));
          fThreads.erase(it);
          break;
        }
      }
    }
    fExited.clear();
  }

  // The idle timeout; false when the provider raised.
  bool IdleTimeout(Cardinal& seconds) {
    std::function<Cardinal()> provider;
    {
      std::lock_guard lk(fLock);
      provider = fIdleTimeout;
    }
    seconds = ZtThreadPoolDefaultIdleTimeout;
    if (!provider) return true;
    try {
      seconds = provider();
      return true;
    } catch (...) {
      return false;
    }
  }

  static void WorkerMain(std::shared_ptr<TThreadPoolCore> core) { core->WorkerLoop(); }

  void WorkerLoop() {
    for (;;) {
      Cardinal timeout = 0;
      const bool haveTimeout = IdleTimeout(timeout);
      std::unique_lock lk(fLock);
      if (fQueue.empty() && !fClosed) {
        if (!haveTimeout) {
          Leave();
          break;
        }
        ++fIdle;
        const auto ready = [this] { return fClosed || !fQueue.empty(); };
        bool woke = true;
        // Above a year the wait has no end (and no overflow).
        if (timeout >= 365u * 24 * 3600)
          fWorkAvailable.wait(lk, ready);
        else
          woke = fWorkAvailable.wait_for(lk, std::chrono::seconds(timeout), ready);
        --fIdle;
        if (!woke) {
          Leave();
          break;
        }
      }
      if (fQueue.empty()) {  // closed
        Leave();
        break;
      }
      TThreadPoolWork work = std::move(fQueue.front());
      fQueue.pop_front();
      lk.unlock();
      try {
        work.Run();
      } catch (...) {
        // The work reports its own failures; nothing may end the worker.
      }
    }
    // A closing pool joins this thread, so it waits for the clean-up too;
    // otherwise the next Enqueue joins it once it is listed as ended.
    FinalizeThreadVars();
    std::lock_guard lk(fLock);
    if (!fClosed) fExited.push_back(std::this_thread::get_id());
  }

  // With the lock held, as the worker decides to end: it stops counting at
  // once, so work queued from now on starts a new worker instead of
  // waiting for this one.
  void Leave() { --fWorkers; }
};

// ---------------------------------------------------------------------------
// TThreadPool

TThreadPool::TThreadPool() : fCore(std::make_shared<TThreadPoolCore>()) {}

TThreadPool::~TThreadPool() { fCore->Close(); }

void TThreadPool::Close() { fCore->Close(); }

bool TThreadPool::SetMinWorkerThreads(Integer value) {
  std::lock_guard lk(fCore->fLock);
  if (value < 0 || value > fCore->fMax) return false;
  fCore->fMin = value;
  return true;
}

bool TThreadPool::SetMaxWorkerThreads(Integer value) {
  std::lock_guard lk(fCore->fLock);
  if (value < 1 || value < fCore->fMin) return false;
  fCore->fMax = std::min(value, ZtThreadPoolMaxWorkers);
  return true;
}

Integer TThreadPool::MinWorkerThreads() const {
  std::lock_guard lk(fCore->fLock);
  return fCore->fMin;
}

Integer TThreadPool::MaxWorkerThreads() const {
  std::lock_guard lk(fCore->fLock);
  return fCore->fMax;
}

void TThreadPool::SetIdleTimeoutProvider(std::function<Cardinal()> provider) {
  std::lock_guard lk(fCore->fLock);
  fCore->fIdleTimeout = std::move(provider);
}

Integer TThreadPool::WorkerCount() const {
  std::lock_guard lk(fCore->fLock);
  return fCore->fWorkers;
}

Integer TThreadPool::IdleWorkerCount() const {
  std::lock_guard lk(fCore->fLock);
  return fCore->fIdle;
}

Integer TThreadPool::QueuedCount() const {
  std::lock_guard lk(fCore->fLock);
  return Integer(fCore->fQueue.size());
}

// ---------------------------------------------------------------------------
// TZtTask

TZtTask::TZtTask(TThreadPool* pool, TProc proc) : fProc(std::move(proc)) {
  if (pool) fPool = pool->Core();
}

TZtTask::~TZtTask() = default;

void TZtTask::Start() {
  {
    std::lock_guard lk(fLock);
    if (fStatus != TTaskStatus::Created) return;
    fStatus = TTaskStatus::WaitingToRun;
  }
  const std::shared_ptr<TThreadPoolCore> pool = fPool.lock();
  // The queued work keeps the task alive until it has run or been dropped.
  const IPtr<ITask> keep(static_cast<ITask*>(this));
  TThreadPoolWork work{[keep, this] { Execute(); }, [keep, this] { Discard(); }};
  if (!pool || !pool->Enqueue(std::move(work))) Discard();
}

void TZtTask::Execute() {
  {
    std::lock_guard lk(fLock);
    if (fStatus != TTaskStatus::WaitingToRun) {
      fFinished = true;
      fFinishedSignal.notify_all();
      return;
    }
    fStatus = TTaskStatus::Running;
  }
  TTaskStatus outcome = TTaskStatus::Completed;
  String failure;
  try {
    if (fProc) fProc(this);
  } catch (const EOperationCancelled&) {
    outcome = TTaskStatus::Canceled;
  } catch (const Exception& e) {
    outcome = TTaskStatus::Exception;
    failure = e.Message();
  } catch (const std::exception& e) {
    outcome = TTaskStatus::Exception;
    failure = Utf8ToString(e.what());
  } catch (...) {
    outcome = TTaskStatus::Exception;
  }
  std::lock_guard lk(fLock);
  // A task cancelled while it ran stays cancelled.
  if (fStatus == TTaskStatus::Running) {
    fStatus = outcome;
    fFailure = std::move(failure);
  }
  fFinished = true;
  fFinishedSignal.notify_all();
}

void TZtTask::Discard() {
  std::lock_guard lk(fLock);
  if (fStatus == TTaskStatus::Created || fStatus == TTaskStatus::WaitingToRun)
    fStatus = TTaskStatus::Canceled;
  if (fStatus != TTaskStatus::Running) {
    fFinished = true;
    fFinishedSignal.notify_all();
  }
}

void TZtTask::Cancel() {
  std::lock_guard lk(fLock);
  switch (fStatus) {
    case TTaskStatus::Created:
    case TTaskStatus::WaitingToRun:
      // It will not run: a worker that meets it skips it.
      fStatus = TTaskStatus::Canceled;
      fFinished = true;
      fFinishedSignal.notify_all();
      break;
    case TTaskStatus::Running:
      fStatus = TTaskStatus::Canceled;
      break;
    default:
      break;
  }
}

TTaskStatus TZtTask::Status() {
  std::lock_guard lk(fLock);
  return fStatus;
}

bool TZtTask::Wait(Cardinal timeoutMs) {
  std::unique_lock lk(fLock);
  if (timeoutMs == ZtTaskInfinite) {
    fFinishedSignal.wait(lk, [this] { return fFinished; });
    return true;
  }
  return fFinishedSignal.wait_for(lk, std::chrono::milliseconds(timeoutMs), [this] { return fFinished; });
}

void TZtTask::CheckCanceled() {
  if (Status() == TTaskStatus::Canceled) throw EOperationCancelled(String(SZtOperationCancelled));
}

String TZtTask::FailureMessage() {
  std::lock_guard lk(fLock);
  return fFailure;
}

}  // namespace zt
