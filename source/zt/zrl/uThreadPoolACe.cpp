// The thread-pool service.
#include "zt/zrl/uThreadPoolACe.h"

#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iThreadPoolConfigACe.h"

namespace zt {

namespace {

// Groups tasks and worker pools by context id in one map, guarded by fMonitor. The map exists from
// DoInitialize until ShutDown, and its absence is how the other methods know the service is
// closed. Tasks name their own context, are listed and started by AddAndStart, and stay listed
// until Remove or the shutdown, even when canceled. Pools are made on the first request for a
// context and type.
String ContextIdOf(ITask* task) {
  return IntfCast<IZtThreadPoolTaskIdentification>(task)->GetContextIdentification();
}

}  // namespace

TZtThreadPoolACe::TZtThreadPoolACe() = default;

TZtThreadPoolACe::~TZtThreadPoolACe() {
  // An exception leaving a destructor would end the program. After DoFinalize the map is already
  // gone and ShutDown returns at once.
  try {
    ShutDown();
  } catch (...) {
  }
}

void TZtThreadPoolACe::DoInitialize() {
  inherited::DoInitialize();
  std::lock_guard lk(fMonitor);
  fThreadData = std::make_unique<std::map<String, TZtThreadData>>();
}

void TZtThreadPoolACe::DoFinalize() {
  ShutDown();
  inherited::DoFinalize();
}

TZtThreadPoolACe::TZtThreadData& TZtThreadPoolACe::EnsureContext(const String& contextId) {
  // Creates an empty group for an unknown id, so the caller must hold the monitor and have checked
  // the map. The reference survives later insertions because std::map does not move its elements.
  return (*fThreadData)[contextId];
}

void TZtThreadPoolACe::AddAndStart(ITask* task) {
  std::lock_guard lk(fMonitor);
  // After the shutdown the task is neither kept nor started, and the caller gets no sign of it.
  if (!fThreadData) return;
  TZtThreadData& data = EnsureContext(ContextIdOf(task));
  // Listing comes before the start, so a Remove from another thread, which waits for the monitor,
  // finds the task.
  data.Tasks.emplace_back(task);
  task->Start();
}

void TZtThreadPoolACe::Remove(ITask* task) {
  std::lock_guard lk(fMonitor);
  if (!fThreadData) return;
  const auto it = fThreadData->find(ContextIdOf(task));
  if (it == fThreadData->end()) return;
  std::vector<IPtr<ITask>>& tasks = it->second.Tasks;
  for (auto t = tasks.begin(); t != tasks.end(); ++t) {
    // Compares the object, not its task id, and drops one entry only. The group and its pools stay
    // even when the list becomes empty.
    if (t->get() == task) {
      tasks.erase(t);
      break;
    }
  }
}

Integer TZtThreadPoolACe::GetNotCanceledTasksCount(StringView contextId, StringView taskId,
                                                   TZtThreadPoolTypes types) {
  std::lock_guard lk(fMonitor);
  if (!fThreadData) return 0;
  const auto it = fThreadData->find(String(contextId));
  if (it == fThreadData->end()) return 0;
  const std::vector<IPtr<ITask>> snapshot = it->second.Tasks;
  Integer count = 0;
  for (const IPtr<ITask>& task : snapshot) {
    if (!types.Empty() && !types.Contains(IntfCast<IZtThreadPoolTaskType>(task)->GetThreadPoolType()))
      continue;
    // The id must match exactly; unlike in ClearContext, an empty taskId is no wildcard here.
    if (IntfCast<IZtThreadPoolTaskIdentification>(task)->GetTaskIdentification() != taskId) continue;
    const TTaskStatus status = task->Status();
    // Every status but these two counts, so a listed task need not be waiting or running to be
    // included.
    if (status != TTaskStatus::Canceled && status != TTaskStatus::Exception) ++count;
  }
  return count;
}

// Cancels matching tasks without taking them off the list. An empty type set or an empty taskId
// means no restriction. The caller holds the monitor.
void TZtThreadPoolACe::ClearContext(TZtThreadData& data, StringView taskId, TZtThreadPoolTypes types) {
  const std::vector<IPtr<ITask>> tasks = data.Tasks;
  for (const IPtr<ITask>& task : tasks) {
    const String id = IntfCast<IZtThreadPoolTaskIdentification>(task)->GetTaskIdentification();
    if (!types.Empty() && !types.Contains(IntfCast<IZtThreadPoolTaskType>(task)->GetThreadPoolType()))
      continue;
    if (!taskId.empty() && id != taskId) continue;
    const TTaskStatus status = task->Status();
    if (status == TTaskStatus::WaitingToRun || status == TTaskStatus::Running) task->Cancel();
  }
}

void TZtThreadPoolACe::ClearTasks(StringView contextId, StringView taskId, TZtThreadPoolTypes types) {
  std::lock_guard lk(fMonitor);
  if (!fThreadData) return;
  if (Trim(contextId).empty()) {
    // A blank context id addresses all contexts, and then taskId is not applied: (" ", "A", {})
    // cancels waiting and running tasks whatever their id.
    for (auto& [id, data] : *fThreadData) ClearContext(data, u"", types);
    return;
  }
  const auto it = fThreadData->find(String(contextId));
  if (it != fThreadData->end()) ClearContext(it->second, taskId, types);
}

TThreadPool* TZtThreadPoolACe::GetThreadPool(StringView contextId, TZtThreadPoolType type) {
  // The configuration is looked up before the monitor is taken, so the
  // monitor is never held while waiting for a context's lock.
  const IPtr<IZtApplicationContext> owner = GetOwnerContext();
  const IPtr<IZtThreadPoolConfigACe> config = ContextQuery<IZtThreadPoolConfigACe>(owner.get());
  std::lock_guard lk(fMonitor);
  if (!fThreadData) return nullptr;
  TZtThreadData& data = EnsureContext(String(contextId));
  auto& slot = data.ThreadPool[type];
  // An existing pool is returned as it is, so the worker counts are read only when the pool is
  // made.
  if (slot) return slot.get();
  slot = std::make_unique<TThreadPool>();
  TThreadPool* pool = slot.get();
  if (!config) throw Exception(String(SZtNoThreadPoolConfigACe));
  // A pool needs a worker to run anything: a count below 1 gives one.
  const Integer configured =
      type == ptMain ? config->GetThreadMainCount() : config->GetThreadExecutingCount();
  const Integer count = configured < 1 ? 1 : configured;
  // Equal minimum and maximum give a pool of fixed size: a configured 4 gives 4 workers, a
  // configured 0 gives 1.
  pool->SetMinWorkerThreads(count);
  pool->SetMaxWorkerThreads(count);
  // The workers ask the configuration itself, not the context.
  pool->SetIdleTimeoutProvider([config] { return config->GetThreadMaxAge(); });
  return pool;
}

void TZtThreadPoolACe::ShutDown() {
  {
    std::lock_guard lk(fMonitor);
    if (!fThreadData) return;
  }
  // ClearTasks takes the monitor itself, which is why the block above has already released it.
  ClearTasks(u"", u"", {});
  std::vector<std::unique_ptr<TThreadPool>> pools;
  std::unique_ptr<std::map<String, TZtThreadData>> data;
  {
    std::lock_guard lk(fMonitor);
    // The monitor was free during the canceling, so another ShutDown may have taken the map
    // meanwhile.
    if (!fThreadData) return;
    for (auto& [id, group] : *fThreadData) {
      for (TZtThreadPoolType type : {ptMain, ptExecuting}) {
        const auto it = group.ThreadPool.find(type);
        // The pools are moved out of the groups so that dropping the map does not destroy them
        // before they are closed.
        if (it != group.ThreadPool.end() && it->second) pools.push_back(std::move(it->second));
      }
    }
    data = std::move(fThreadData);
  }
  // The task lists go first; then every pool is closed, whatever another
  // one raised. The closed pools live as long as the service: a caller may
  // still hold one it took before the shutdown.
  data.reset();
  for (std::unique_ptr<TThreadPool>& pool : pools) {
    try {
      // Closing runs without the monitor, so a task that calls the service meanwhile is not
      // blocked by this thread.
      pool->Close();
    } catch (...) {
    }
  }
  std::lock_guard lk(fMonitor);
  for (std::unique_ptr<TThreadPool>& pool : pools) fClosedPools.push_back(std::move(pool));
}

// ---------------------------------------------------------------------------

TZtThreadPoolTask::TZtThreadPoolTask(TThreadPool* pool, String contextId, String taskId,
                                     TZtThreadPoolType type, TProc proc, String description)
    : TZtTask(pool, std::move(proc)),
      fContextId(std::move(contextId)),
      fTaskId(std::move(taskId)),
      fType(type),
      fDescription(std::move(description)) {}

IPtr<ITask> ZtNewThreadPoolTask(IZtThreadPoolACe* service, StringView contextId, StringView taskId,
                                TZtThreadPoolType type, TZtTask::TProc proc) {
  // Asking for the pool creates it when needed; after the shutdown it is null and is passed on as
  // such. The new task is neither listed nor started until AddAndStart.
  TThreadPool* pool = service->GetThreadPool(contextId, type);
  return static_cast<ITask*>(NewObject<TZtThreadPoolTask>(pool, String(contextId), String(taskId), type,
                                                          std::move(proc)));
}

}  // namespace zt
