// The framework's own task and thread-pool facility: `TThreadPool`, a pool
// of worker threads that runs queued work, and `TZtTask`, a task that runs
// one procedure on a pool and can be cancelled and waited for (`ITask`).
//
// Pool: workers are started on demand, one more whenever queued work
// outnumbers the idle workers, up to MaxWorkerThreads (the default is 25
// per logical processor; every value is capped at ZtThreadPoolMaxWorkers).
// MinWorkerThreads is the platform's lower bound for the maximum and is
// otherwise only kept. When not even one worker can be started for new
// work, the work is discarded (its task becomes Canceled). A worker that has waited for work longer than the
// idle timeout (seconds, asked from the pool's provider each time it starts
// to wait; 300 without one) ends; when the provider raises, the worker ends
// at once (no work is lost: work that arrives later starts a new worker).
// Every worker runs the per-thread clean-up (FinalizeThreadVars) as its
// last action.
//
// Freeing a pool closes it: queued work is discarded (its tasks become
// Canceled), the workers are asked to end, and the destructor waits until
// each has ended - also for a task that is still running, so running tasks
// should be cancelled first and their procedures should watch for it
// (ITask::CheckCanceled). A pool freed from one of its own workers does not
// wait for that worker. Work queued on a closed pool is discarded.
//
// Task: Created -> (Start) WaitingToRun -> Running -> Completed, or
// Exception when the procedure raises, or Canceled (Cancel in any of the
// first three states, or the procedure raised EOperationCancelled). Cancel
// is co-operative for a running task: its status reads Canceled at once,
// the procedure ends when it notices. A task refers to its pool weakly, so
// it may outlive the pool (it is then cancelled when started).
//
// Locks: each pool has one lock, each task one; a task's lock is never
// held while its procedure runs or while the pool's lock is taken.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/rtl/RtlInterface.h"
#include "platform/rtl/RtlObject.h"

namespace zt {

enum class TTaskStatus : Byte { Created, WaitingToRun, Running, Completed, WaitingForChildren, Canceled, Exception };

RTL_DECLARE_EXCEPTION(EOperationCancelled, Exception)

inline constexpr char16_t SZtOperationCancelled[] = u"Operation cancelled";
inline constexpr Cardinal ZtTaskInfinite = 0xFFFFFFFFu;
inline constexpr Integer ZtThreadPoolMaxWorkers = 256;
inline constexpr Cardinal ZtThreadPoolDefaultIdleTimeout = 300;

struct ITask : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{0F6C2C43-5E2B-4B6E-9C0E-7B1D3A3F8E21}");
  // Created: queues the task on its pool (WaitingToRun); a task without a
  // pool, or whose pool is closed, becomes Canceled. Any other state:
  // nothing.
  virtual void Start() = 0;
  // Created, WaitingToRun or Running: Canceled. Otherwise nothing.
  virtual void Cancel() = 0;
  virtual TTaskStatus Status() = 0;
  // True when the task has finished (completed, failed, cancelled and not
  // running) within `timeoutMs` (ZtTaskInfinite waits for ever). A task
  // that was never started finishes only when cancelled.
  virtual bool Wait(Cardinal timeoutMs) = 0;
  // Raises EOperationCancelled when the task is cancelled (for procedures).
  virtual void CheckCanceled() = 0;
  // The message of the exception that ended the procedure ("" otherwise).
  virtual String FailureMessage() = 0;
};

class TThreadPoolCore;

class TThreadPool : public TObject {
 public:
  TThreadPool();
  // Closes the pool (see the unit comment).
  ~TThreadPool() override;
  // Closes the pool now, as freeing it does; the object stays, a closed
  // pool. Again, or freeing it afterwards, does nothing more.
  void Close();

  // False (nothing changed) below 0 or above MaxWorkerThreads.
  bool SetMinWorkerThreads(Integer value);
  // False (nothing changed) below 1 or below MinWorkerThreads; a value above
  // ZtThreadPoolMaxWorkers is taken as that.
  bool SetMaxWorkerThreads(Integer value);
  Integer MinWorkerThreads() const;
  Integer MaxWorkerThreads() const;
  // The idle timeout in seconds, asked by a worker each time it starts to
  // wait; none: ZtThreadPoolDefaultIdleTimeout.
  void SetIdleTimeoutProvider(std::function<Cardinal()> provider);
  // Live workers, idle workers, queued work.
  Integer WorkerCount() const;
  Integer IdleWorkerCount() const;
  Integer QueuedCount() const;

  const std::shared_ptr<TThreadPoolCore>& Core() const { return fCore; }

 private:
  std::shared_ptr<TThreadPoolCore> fCore;
};

// A task running `proc` on a pool. Make it with NewObject.
class TZtTask : public TInterfacedObject, public virtual ITask {
 public:
  using TProc = std::function<void(ITask* task)>;
  ZT_INTERFACE_TABLE(TInterfacedObject, ITask)

  // `pool` may be null (the task can then only be cancelled).
  TZtTask(TThreadPool* pool, TProc proc);
  ~TZtTask() override;

  void Start() override;
  void Cancel() override;
  TTaskStatus Status() override;
  bool Wait(Cardinal timeoutMs) override;
  void CheckCanceled() override;
  String FailureMessage() override;

 private:
  void Execute();
  // Never ran and never will: Canceled.
  void Discard();

  std::weak_ptr<TThreadPoolCore> fPool;
  TProc fProc;
  std::mutex fLock;
  std::condition_variable fFinishedSignal;
  TTaskStatus fStatus = TTaskStatus::Created;
  bool fFinished = false;
  String fFailure;
};

}  // namespace zt
