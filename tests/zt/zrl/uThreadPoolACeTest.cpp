#include "zt/zrl/uThreadPoolACe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <mutex>
#include <random>
#include <thread>

#include "ContextServiceTestSupport.h"
#include "zt/zrl/uThreadPoolConfigACe.h"

namespace {

using namespace zt;
using namespace std::chrono_literals;
using cstest::ScopedContext;
using cstest::ScopedZantorCfg;

// A task whose status the test sets; Start and Cancel move it as a task
// of the platform would.
class TFakeTask : public TInterfacedObject,
                  public virtual ITask,
                  public virtual IZtThreadPoolTaskIdentification,
                  public virtual IZtThreadPoolTaskType {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, ITask, IZtThreadPoolTaskIdentification, IZtThreadPoolTaskType)
  TFakeTask(String context, String id, TZtThreadPoolType type, TTaskStatus status = TTaskStatus::Created)
      : fContext(std::move(context)), fId(std::move(id)), fType(type), fStatus(status) {}

  void Start() override {
    if (fStatus == TTaskStatus::Created) fStatus = TTaskStatus::WaitingToRun;
  }
  void Cancel() override { fStatus = TTaskStatus::Canceled; }
  TTaskStatus Status() override { return fStatus; }
  bool Wait(Cardinal) override { return true; }
  void CheckCanceled() override {}
  String FailureMessage() override { return String(); }
  String GetTaskDescription() override { return String(); }
  String GetContextIdentification() override { return fContext; }
  String GetTaskIdentification() override { return fId; }
  TZtThreadPoolType GetThreadPoolType() override { return fType; }

  void Set(TTaskStatus status) { fStatus = status; }

 private:
  String fContext, fId;
  TZtThreadPoolType fType;
  std::atomic<TTaskStatus> fStatus;
};

IPtr<ITask> Fake(StringView context, StringView id, TZtThreadPoolType type,
                 TTaskStatus status = TTaskStatus::Created, TFakeTask** object = nullptr) {
  auto* task = NewObject<TFakeTask>(String(context), String(id), type, status);
  if (object) *object = task;
  return IPtr<ITask>(static_cast<ITask*>(task));
}

// The service and its configuration in a context of their own; the file
// is a scratch ZANTOR.CFG (none unless given).
class ThreadPoolService : public ::testing::Test {
 protected:
  void Start(const std::string& cfg = "", bool withConfig = true) {
    if (!cfg.empty()) fCfg.Write(cfg);
    if (withConfig) fContext.Serve<TZtThreadPoolConfigACe, IZtThreadPoolConfigACe>();
    fPool = fContext.Serve<TZtThreadPoolACe, IZtThreadPoolACe>();
  }
  void TearDown() override {
    if (fPool) fPool->ShutDown();
  }

  ScopedZantorCfg fCfg;
  ScopedContext fContext;
  IPtr<IZtThreadPoolACe> fPool;
};

TEST_F(ThreadPoolService, OnePoolPerContextAndTypeSizedFromTheConfiguration) {
  Start("[AsynchronousTaskProcessing]\nThreadMainCount=4\n");
  TThreadPool* main = fPool->GetThreadPool(u"Sales", ptMain);
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(fPool->GetThreadPool(u"Sales", ptMain), main);
  TThreadPool* exec = fPool->GetThreadPool(u"Sales", ptExecuting);
  TThreadPool* other = fPool->GetThreadPool(u"Stock", ptMain);
  EXPECT_NE(exec, main);
  EXPECT_NE(other, main);
  EXPECT_EQ(main->MinWorkerThreads(), 4);
  EXPECT_EQ(main->MaxWorkerThreads(), 4);
  EXPECT_EQ(exec->MinWorkerThreads(), 1);
  EXPECT_EQ(exec->MaxWorkerThreads(), 1);
}

TEST_F(ThreadPoolService, ACountBelowOneStillGivesOneWorker) {
  Start("[AsynchronousTaskProcessing]\nThreadMainCount=0\nThreadExecutingCount=-3\n");
  for (TZtThreadPoolType type : {ptMain, ptExecuting}) {
    TThreadPool* pool = fPool->GetThreadPool(u"X", type);
    EXPECT_EQ(pool->MaxWorkerThreads(), 1);
  }
  const IPtr<ITask> task = ZtNewThreadPoolTask(fPool.get(), u"X", u"t", ptMain, [](ITask*) {});
  fPool->AddAndStart(task.get());
  EXPECT_TRUE(task->Wait(10000));
  EXPECT_EQ(task->Status(), TTaskStatus::Completed);
}

TEST_F(ThreadPoolService, WithoutTheConfigurationServiceTheNewPoolStaysUnsized) {
  Start("", /*withConfig=*/false);
  try {
    fPool->GetThreadPool(u"Sales", ptMain);
    FAIL() << "sized";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Aplikačný kontext neimplementuje interface IZtThreadPoolConfigACe");
  }
  // The pool was kept: the next call hands it out without asking again.
  EXPECT_NE(fPool->GetThreadPool(u"Sales", ptMain), nullptr);
}

TEST_F(ThreadPoolService, CountingNotCancelledTasks) {
  Start();
  TFakeTask* failed = nullptr;
  const IPtr<ITask> tasks[] = {
      Fake(u"A", u"print", ptMain),
      Fake(u"A", u"print", ptExecuting),
      Fake(u"A", u"print", ptMain, TTaskStatus::Created, &failed),
      Fake(u"A", u"Print", ptMain),  // another identification (case counts)
      Fake(u"A", u"", ptMain),
      Fake(u"B", u"print", ptMain),
  };
  for (const IPtr<ITask>& t : tasks) fPool->AddAndStart(t.get());
  failed->Set(TTaskStatus::Exception);
  struct Case {
    const char16_t* Context;
    const char16_t* Id;
    TZtThreadPoolTypes Types;
    Integer Expected;
  };
  const Case cases[] = {
      {u"A", u"print", {}, 2},                      // every type; the failed one not counted
      {u"A", u"print", {ptMain}, 1},
      {u"A", u"print", {ptExecuting}, 1},
      {u"A", u"print", {ptMain, ptExecuting}, 2},
      {u"A", u"", {}, 1},                           // empty matches only the empty identification
      {u"B", u"print", {}, 1},
      {u"C", u"print", {}, 0},                      // unknown context
      {u"a", u"print", {}, 0},                      // context identifications are exact
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(cstest::U8(String(c.Context) + u"/" + c.Id));
    EXPECT_EQ(fPool->GetNotCanceledTasksCount(c.Context, c.Id, c.Types), c.Expected);
  }
  tasks[0]->Cancel();
  EXPECT_EQ(fPool->GetNotCanceledTasksCount(u"A", u"print", {}), 1);
  fPool->Remove(tasks[1].get());
  fPool->Remove(tasks[1].get());  // not there any more: nothing
  EXPECT_EQ(fPool->GetNotCanceledTasksCount(u"A", u"print", {}), 0);
}

TEST_F(ThreadPoolService, ClearingCancelsOnlyWaitingAndRunningTasks) {
  Start();
  TFakeTask* running = nullptr;
  TFakeTask* done = nullptr;
  const IPtr<ITask> a1 = Fake(u"A", u"x", ptMain);
  const IPtr<ITask> a2 = Fake(u"A", u"y", ptExecuting);
  const IPtr<ITask> a3 = Fake(u"A", u"x", ptMain, TTaskStatus::Created, &running);
  const IPtr<ITask> a4 = Fake(u"A", u"x", ptMain, TTaskStatus::Created, &done);
  const IPtr<ITask> b1 = Fake(u"B", u"x", ptMain);
  for (ITask* t : {a1.get(), a2.get(), a3.get(), a4.get(), b1.get()}) fPool->AddAndStart(t);
  running->Set(TTaskStatus::Running);
  done->Set(TTaskStatus::Completed);

  fPool->ClearTasks(u"A", u"x", {ptExecuting});  // no task of A is both x and executing
  EXPECT_EQ(a1->Status(), TTaskStatus::WaitingToRun);
  fPool->ClearTasks(u"A", u"x", {});
  EXPECT_EQ(a1->Status(), TTaskStatus::Canceled);
  EXPECT_EQ(a3->Status(), TTaskStatus::Canceled);
  EXPECT_EQ(a4->Status(), TTaskStatus::Completed);  // finished tasks stay as they are
  EXPECT_EQ(a2->Status(), TTaskStatus::WaitingToRun);
  EXPECT_EQ(b1->Status(), TTaskStatus::WaitingToRun);
  // A blank context clears every context, whatever identification is given.
  fPool->ClearTasks(u"  ", u"nothing-matches-this", {});
  EXPECT_EQ(a2->Status(), TTaskStatus::Canceled);
  EXPECT_EQ(b1->Status(), TTaskStatus::Canceled);
  EXPECT_EQ(a4->Status(), TTaskStatus::Completed);
}

TEST_F(ThreadPoolService, ATaskWithoutTheTaskInterfacesIsRefused) {
  Start();
  const IPtr<ITask> bare(static_cast<ITask*>(NewObject<TZtTask>(nullptr, TZtTask::TProc())));
  EXPECT_THROW(fPool->AddAndStart(bare.get()), EIntfCastError);
  EXPECT_EQ(bare->Status(), TTaskStatus::Created);
}

TEST_F(ThreadPoolService, AfterShutDownNothingStartsAndNoPoolIsGiven) {
  Start();
  TThreadPool* before = fPool->GetThreadPool(u"A", ptMain);
  ASSERT_NE(before, nullptr);
  const IPtr<ITask> waiting = Fake(u"A", u"x", ptMain);
  fPool->AddAndStart(waiting.get());
  fPool->ShutDown();
  EXPECT_EQ(waiting->Status(), TTaskStatus::Canceled);
  const IPtr<ITask> late = Fake(u"A", u"x", ptMain);
  fPool->AddAndStart(late.get());
  EXPECT_EQ(late->Status(), TTaskStatus::Created);
  EXPECT_EQ(fPool->GetThreadPool(u"A", ptMain), nullptr);
  EXPECT_EQ(fPool->GetNotCanceledTasksCount(u"A", u"x", {}), 0);
  fPool->ShutDown();  // again: nothing
  // A task made for the shut-down service has no pool and is cancelled when started.
  const IPtr<ITask> orphan = ZtNewThreadPoolTask(fPool.get(), u"A", u"x", ptMain, [](ITask*) {});
  orphan->Start();
  EXPECT_EQ(orphan->Status(), TTaskStatus::Canceled);
  // The pool taken before the shutdown (a producer racing the shutdown
  // holds one) is still an object, closed: its task is discarded.
  const IPtr<ITask> raced = NewObject<TZtThreadPoolTask>(before, u"A", u"x", ptMain, [](ITask*) {});
  raced->Start();
  EXPECT_EQ(raced->Status(), TTaskStatus::Canceled);
  EXPECT_EQ(before->WorkerCount(), 0);
}

TEST_F(ThreadPoolService, TasksOfOneContextAndTypeRunOneAfterAnother) {
  Start();
  std::atomic<int> active{0}, most{0}, ran{0};
  std::vector<IPtr<ITask>> tasks;
  for (int i = 0; i < 40; ++i) {
    tasks.push_back(ZtNewThreadPoolTask(fPool.get(), u"A", u"serial", ptMain, [&](ITask*) {
      const int now = ++active;
      int seen = most.load();
      while (now > seen && !most.compare_exchange_weak(seen, now)) {
      }
      std::this_thread::sleep_for(200us);
      --active;
      ++ran;
    }));
    fPool->AddAndStart(tasks.back().get());
  }
  for (const IPtr<ITask>& t : tasks) ASSERT_TRUE(t->Wait(10000));
  EXPECT_EQ(ran.load(), 40);
  EXPECT_EQ(most.load(), 1);
}

TEST_F(ThreadPoolService, AFailingTaskIsNotCounted) {
  Start();
  const IPtr<ITask> task = ZtNewThreadPoolTask(fPool.get(), u"A", u"f", ptExecuting,
                                               [](ITask*) { throw Exception(String(u"zlyhanie")); });
  fPool->AddAndStart(task.get());
  ASSERT_TRUE(task->Wait(10000));
  EXPECT_EQ(task->Status(), TTaskStatus::Exception);
  EXPECT_EQ(task->FailureMessage(), u"zlyhanie");
  EXPECT_EQ(fPool->GetNotCanceledTasksCount(u"A", u"f", {}), 0);
}

TEST_F(ThreadPoolService, ShutDownCancelsARunningTaskAndWaitsForIt) {
  Start();
  std::atomic<bool> started{false}, ended{false};
  const IPtr<ITask> task = ZtNewThreadPoolTask(fPool.get(), u"A", u"long", ptMain, [&](ITask* self) {
    started = true;
    for (;;) {
      self->CheckCanceled();
      std::this_thread::sleep_for(1ms);
    }
  });
  fPool->AddAndStart(task.get());
  while (!started) std::this_thread::yield();
  fPool->ShutDown();
  EXPECT_EQ(task->Status(), TTaskStatus::Canceled);
  EXPECT_TRUE(task->Wait(0));  // already over when ShutDown returned
  (void)ended;
}

// Workers that end as soon as they are idle (ThreadMaxAge=0) while work
// keeps arriving: no task may be left waiting for a worker that is leaving.
TEST_F(ThreadPoolService, WorkArrivingWhileTheLastWorkerLeavesStillRuns) {
  Start("[AsynchronousTaskProcessing]\nThreadMaxAge=0\n");
  for (int i = 0; i < 500; ++i) {
    const IPtr<ITask> task = ZtNewThreadPoolTask(fPool.get(), u"A", u"t", ptMain, [](ITask*) {});
    fPool->AddAndStart(task.get());
    ASSERT_TRUE(task->Wait(60000)) << "task " << i << " never ran";
    EXPECT_EQ(task->Status(), TTaskStatus::Completed);
    fPool->Remove(task.get());
  }
}

// Many producers, cancellations and counts at once, then a shutdown while
// tasks still run and the producers are at work. The shutdown waits for
// tasks that ran to their end, not for a time: under load a fixed pause may
// pass before any task was queued. Everything must end within the bound; a
// dead-lock ends the program instead of hanging it.
TEST_F(ThreadPoolService, StressAddCancelCountAndShutDownWhileRunning) {
  Start("[AsynchronousTaskProcessing]\nThreadMainCount=3\nThreadExecutingCount=2\n");
  constexpr int kProducers = 6;
  constexpr int kTasksEach = 300;
  // Producers add this many tasks each, then wait until kCompletedFirst
  // tasks have completed before they add the rest, so that the shutdown
  // meets them adding.
  constexpr int kBeforeShutDown = kTasksEach / 2;
  constexpr int kCompletedFirst = 5;
  const char16_t* contexts[] = {u"Sales", u"Stock", u"Bank", u"Mail"};

  std::atomic<int> executed{0}, startedAfterShutDown{0};
  std::atomic<bool> shutDownDone{false};
  std::mutex allLock;
  std::vector<IPtr<ITask>> all;
  // The tasks whose work has ended, in that order, and the gate the
  // producers wait at.
  std::mutex doneLock;
  std::condition_variable doneSignal;
  std::vector<IPtr<ITask>> done;
  bool gateOpen = false;

  auto body = [&] {
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
      producers.emplace_back([&, p] {
        std::mt19937 rng(p);
        for (int i = 0; i < kTasksEach; ++i) {
          if (i == kBeforeShutDown) {
            std::unique_lock lk(doneLock);
            doneSignal.wait(lk, [&] { return gateOpen; });
          }
          const char16_t* ctx = contexts[rng() % 4];
          const TZtThreadPoolType type = rng() % 2 ? ptMain : ptExecuting;
          const bool longRunning = rng() % 10 == 0;
          IPtr<IZtThreadPoolACe> service = fPool;
          IPtr<ITask> task = ZtNewThreadPoolTask(fPool.get(), ctx, longRunning ? u"long" : u"short", type,
                                                 [&, service, longRunning](ITask* self) {
                                                   if (shutDownDone) ++startedAfterShutDown;
                                                   ++executed;
                                                   const int rounds = longRunning ? 2000 : 3;
                                                   for (int r = 0; r < rounds; ++r) {
                                                     self->CheckCanceled();
                                                     std::this_thread::sleep_for(50us);
                                                   }
                                                   // Calls back into the service from a worker.
                                                   service->Remove(self);
                                                   {
                                                     std::lock_guard lk(doneLock);
                                                     done.emplace_back(self);
                                                   }
                                                   doneSignal.notify_all();
                                                 });
          fPool->AddAndStart(task.get());
          {
            std::lock_guard lk(allLock);
            all.push_back(task);
          }
          if (i % 25 == 0) fPool->ClearTasks(ctx, u"long", {});
          if (i % 40 == 0) fPool->ClearTasks(u"", u"", {type});
          if (i % 10 == 0) fPool->GetNotCanceledTasksCount(ctx, u"short", {});
        }
      });
    }
    // Some tasks must have completed (a task whose work ended may still be
    // cancelled until its status is set: Wait settles it).
    int completedFirst = 0;
    size_t seen = 0;
    {
      std::unique_lock lk(doneLock);
      while (completedFirst < kCompletedFirst) {
        doneSignal.wait(lk, [&] { return done.size() > seen; });
        const IPtr<ITask> task = done[seen++];
        lk.unlock();
        task->Wait(ZtTaskInfinite);
        if (task->Status() == TTaskStatus::Completed) ++completedFirst;
        lk.lock();
      }
      gateOpen = true;
    }
    doneSignal.notify_all();
    // Shut down while the producers are at work again.
    fPool->ShutDown();
    shutDownDone = true;
    for (std::thread& t : producers) t.join();
  };

  auto run = std::async(std::launch::async, body);
  if (run.wait_for(120s) != std::future_status::ready) {
    std::fprintf(stderr, "thread-pool stress test: no progress within the bound (dead-lock?)\n");
    std::abort();
  }
  run.get();

  // Every task is over: run to its end, cancelled, or never started (made
  // after the shutdown: no pool, or added to the shut-down service).
  int completed = 0, canceled = 0, created = 0;
  for (const IPtr<ITask>& t : all) {
    switch (t->Status()) {
      case TTaskStatus::Completed: ++completed; break;
      case TTaskStatus::Canceled: ++canceled; break;
      case TTaskStatus::Created: ++created; break;
      default: ADD_FAILURE() << "status " << int(t->Status());
    }
    if (t->Status() != TTaskStatus::Created) {
      EXPECT_TRUE(t->Wait(0));
    }
  }
  EXPECT_EQ(completed + canceled + created, kProducers * kTasksEach);
  EXPECT_GT(completed, 0);
  EXPECT_LE(completed, executed.load());
  EXPECT_EQ(startedAfterShutDown.load(), 0);
  EXPECT_EQ(fPool->GetThreadPool(u"Sales", ptMain), nullptr);
}

}  // namespace
