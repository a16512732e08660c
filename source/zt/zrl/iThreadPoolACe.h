// The thread-pool service: runs the framework's background tasks, grouped
// by a context identification (a text naming the owner of the tasks); each
// group has its task list and one pool per pool type, created on first use.
// Implemented in uThreadPoolACe.h; the pools and tasks are those of
// uZRLTasks.h.
#pragma once

#include <initializer_list>

#include "zt/zrl/iAppContext.h"
#include "zt/zrl/uZRLTasks.h"

namespace zt {

enum TZtThreadPoolType : Byte { ptMain, ptExecuting };

// A set of pool types.
class TZtThreadPoolTypes {
 public:
  constexpr TZtThreadPoolTypes() = default;
  constexpr TZtThreadPoolTypes(std::initializer_list<TZtThreadPoolType> types) {
    for (TZtThreadPoolType t : types) fBits = Byte(fBits | (1u << t));
  }
  constexpr bool Contains(TZtThreadPoolType t) const { return (fBits & (1u << t)) != 0; }
  constexpr bool Empty() const { return fBits == 0; }

 private:
  Byte fBits = 0;
};

// Offered by every task handed to the service.
struct IZtThreadPoolTaskIdentification : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{8D303FD9-B0C9-4376-9887-B419E1431DAD}");
  // A text that describes the task to a reader of the logs.
  virtual String GetTaskDescription() = 0;
  // The owner of the task (the group it belongs to).
  virtual String GetContextIdentification() = 0;
  // What kind of task it is within its group.
  virtual String GetTaskIdentification() = 0;
};

struct IZtThreadPoolTaskType : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{C206BB18-5414-42EF-AD8C-5EEEF979272E}");
  virtual TZtThreadPoolType GetThreadPoolType() = 0;
};

struct IZtThreadPoolACe : virtual IZtApplicationContextExtension {
  static constexpr TGUID IID = TGUID::Parse("{DE418562-5833-4D35-A470-36ED3A2D42D2}");
  // Adds the task to its group and starts it.
  virtual void AddAndStart(ITask* task) = 0;
  // Takes the task out of its group (nothing when it is not there).
  virtual void Remove(ITask* task) = 0;
  // Tasks of the group with exactly that task identification and one of the
  // types (an empty set: every type) that are neither cancelled nor failed.
  virtual Integer GetNotCanceledTasksCount(StringView contextId, StringView taskId,
                                           TZtThreadPoolTypes types) = 0;
  // Cancels the waiting and running tasks of the group (of every group
  // when `contextId` is blank) with that task identification (any when
  // empty or when the group is blank) and one of the types.
  virtual void ClearTasks(StringView contextId, StringView taskId, TZtThreadPoolTypes types) = 0;
  // The group's pool of that type, made and sized on first use; null after
  // ShutDown. The pool belongs to the service and lives until ShutDown.
  virtual TThreadPool* GetThreadPool(StringView contextId, TZtThreadPoolType type) = 0;
  // Cancels every task, frees every pool; the service does nothing after.
  virtual void ShutDown() = 0;
};

}  // namespace zt
