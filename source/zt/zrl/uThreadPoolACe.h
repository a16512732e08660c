// The thread-pool service (IZtThreadPoolACe) and the framework's pool task.
//
// Every operation but ShutDown runs entirely under the service's one
// re-entrant monitor lock and does nothing once the service is shut down
// (or before its initialisation). The pools of a group are sized from the
// thread-pool configuration service (IZtThreadPoolConfigACe) of the context
// the service was initialised in: pools of type ptMain get ThreadMainCount
// workers, ptExecuting ThreadExecutingCount (minimum, then maximum; a
// count below 1 gives one worker, the pool caps large ones); their
// workers end after ThreadMaxAge idle seconds. Without that service,
// GetThreadPool raises "Aplikačný kontext neimplementuje interface
// IZtThreadPoolConfigACe" (the new pool stays, unsized).
//
// ShutDown cancels every waiting and running task under the lock, takes
// the pools out and forgets the groups, then - after the lock is released,
// so a task that calls the service while it ends cannot dead-lock it -
// closes the pools, each of which waits for its workers. Call it before the
// context is disposed when running tasks use the context (the context holds
// its own lock while it disposes its services). A pool GetThreadPool gave
// stays a valid object while the service lives (closed by the shutdown,
// freed with the service), so a task made with it while the service shuts
// down is only discarded.
//
// A task handed to the service must offer IZtThreadPoolTaskIdentification
// and IZtThreadPoolTaskType; one that lacks either makes the operation
// raise the platform's interface-cast error. TZtThreadPoolTask offers both.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "zt/zrl/iThreadPoolACe.h"
#include "zt/zrl/uAppContextExt.h"

namespace zt {

class TZtThreadPoolACe : public TZtACeWithLogSupport, public virtual IZtThreadPoolACe {
 public:
  using inherited = TZtACeWithLogSupport;
  ZT_INTERFACE_TABLE(inherited, IZtThreadPoolACe)

  TZtThreadPoolACe();
  ~TZtThreadPoolACe() override;

  void AddAndStart(ITask* task) override;
  void Remove(ITask* task) override;
  Integer GetNotCanceledTasksCount(StringView contextId, StringView taskId, TZtThreadPoolTypes types) override;
  void ClearTasks(StringView contextId, StringView taskId, TZtThreadPoolTypes types) override;
  TThreadPool* GetThreadPool(StringView contextId, TZtThreadPoolType type) override;
  void ShutDown() override;

 protected:
  void DoInitialize() override;
  // ShutDown, then the inherited step.
  void DoFinalize() override;

 private:
  struct TZtThreadData {
    std::vector<IPtr<ITask>> Tasks;  // in order of adding
    std::map<TZtThreadPoolType, std::unique_ptr<TThreadPool>> ThreadPool;
  };

  TZtThreadData& EnsureContext(const String& contextId);
  void ClearContext(TZtThreadData& data, StringView taskId, TZtThreadPoolTypes types);

  std::recursive_mutex fMonitor;
  std::unique_ptr<std::map<String, TZtThreadData>> fThreadData;
  // The pools ShutDown closed, kept until the service ends.
  std::vector<std::unique_ptr<TThreadPool>> fClosedPools;
};

// A task of the framework's pools: runs `proc` on the group's pool of its
// type. Make it with NewObject.
class TZtThreadPoolTask : public TZtTask,
                          public virtual IZtThreadPoolTaskIdentification,
                          public virtual IZtThreadPoolTaskType {
 public:
  using inherited = TZtTask;
  ZT_INTERFACE_TABLE(inherited, IZtThreadPoolTaskIdentification, IZtThreadPoolTaskType)

  TZtThreadPoolTask(TThreadPool* pool, String contextId, String taskId, TZtThreadPoolType type,
                    TProc proc, String description = String());

  String GetTaskDescription() override { return fDescription; }
  String GetContextIdentification() override { return fContextId; }
  String GetTaskIdentification() override { return fTaskId; }
  TZtThreadPoolType GetThreadPoolType() override { return fType; }

 private:
  const String fContextId;
  const String fTaskId;
  const TZtThreadPoolType fType;
  const String fDescription;
};

// A new task on `service`'s pool for the group and type (a task without a
// pool - it is cancelled when started - after the service's ShutDown).
// Raises what GetThreadPool raises.
IPtr<ITask> ZtNewThreadPoolTask(IZtThreadPoolACe* service, StringView contextId, StringView taskId,
                                TZtThreadPoolType type, TZtTask::TProc proc);

}  // namespace zt
