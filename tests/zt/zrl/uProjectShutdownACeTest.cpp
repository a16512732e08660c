// The shutdown flag and the deferred timer release.
#include "zt/zrl/uProjectShutdownACe.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "ContextServiceTestSupport.h"
#include "zt/zrl/uFreeTimerLaterACe.h"

namespace {

using namespace zt;
using cstest::ScopedContext;

TEST(ProjectShutdown, TerminatedOnceAndForGoodWithoutTheLock) {
  ScopedContext context;
  const IPtr<IZtProjectShutdownACe> s = context.Serve<TZtProjectShutdownACe, IZtProjectShutdownACe>();
  EXPECT_FALSE(s->Terminated());
  // Another thread holding the service's lock does not delay the flag.
  s->Lock();
  std::thread([&] { s->Terminate(); }).join();
  s->Unlock();
  EXPECT_TRUE(s->Terminated());
  s->Terminate();
  EXPECT_TRUE(s->Terminated());
}

// A stand-in for a timer component that reports when it is freed.
class TFakeTimer : public TObject {
 public:
  explicit TFakeTimer(std::vector<std::string>& freed, std::string name)
      : fFreed(freed), fName(std::move(name)) {}
  ~TFakeTimer() override { fFreed.push_back(fName); }

 private:
  std::vector<std::string>& fFreed;
  std::string fName;
};

TEST(FreeTimerLater, TimersHandedOverAreFreedWithTheContext) {
  std::vector<std::string> freed;
  {
    ScopedContext context;
    const IPtr<IZtFreeTimerLaterACe> s = context.Serve<TZtFreeTimerLaterACe, IZtFreeTimerLaterACe>();
    TFakeTimer* a = NewObject<TFakeTimer>(freed, "a");
    s->Add(a);
    s->Add(NewObject<TFakeTimer>(freed, "b"));
    s->Add(a);  // handed over twice: still freed once
    EXPECT_TRUE(freed.empty());
  }
  EXPECT_EQ(freed, (std::vector<std::string>{"a", "b"}));
}

TEST(FreeTimerLater, NilIsRefusedAndAddsNothing) {
  ScopedContext context;
  auto* object = NewObject<TZtFreeTimerLaterACe>();
  IPtr<IZtFreeTimerLaterACe> registered(static_cast<IZtFreeTimerLaterACe*>(object));
  context.Register<IZtFreeTimerLaterACe>(registered.get());
  const IPtr<IZtFreeTimerLaterACe> s = ContextQuery<IZtFreeTimerLaterACe>(context.get());
  try {
    s->Add(nullptr);
    FAIL() << "taken";
  } catch (const ETimerNotAssigned& e) {
    EXPECT_EQ(e.Message(), u"Timer nie je priradený!");
  }
  EXPECT_EQ(object->Count(), 0);
  // The refusal is also an EFreeTimerLater.
  EXPECT_THROW(s->Add(nullptr), EFreeTimerLater);
}

TEST(FreeTimerLater, AfterFinalisationATimerStaysItsCallers) {
  std::vector<std::string> freed;
  auto* object = NewObject<TZtFreeTimerLaterACe>();
  IPtr<IZtFreeTimerLaterACe> s(static_cast<IZtFreeTimerLaterACe*>(object));
  {
    ScopedContext context;
    context.Register<IZtFreeTimerLaterACe>(s.get());
    ContextQuery<IZtFreeTimerLaterACe>(context.get());
  }
  TFakeTimer* late = NewObject<TFakeTimer>(freed, "late");
  s->Add(late);
  EXPECT_EQ(object->Count(), 0);
  s = nullptr;  // the service goes; the timer is not freed with it
  EXPECT_TRUE(freed.empty());
  FreeObject(late);
  EXPECT_EQ(freed, (std::vector<std::string>{"late"}));
}

TEST(FreeTimerLater, AddFromManyThreads) {
  std::vector<std::vector<std::string>> perThread(8);  // each thread's timers report here
  auto context = std::make_unique<ScopedContext>();
  const IPtr<IZtFreeTimerLaterACe> s = context->Serve<TZtFreeTimerLaterACe, IZtFreeTimerLaterACe>();
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) s->Add(NewObject<TFakeTimer>(perThread[t], "x"));
    });
  for (std::thread& th : threads) th.join();
  context.reset();  // disposes the context and with it the service
  size_t total = 0;
  for (const auto& v : perThread) total += v.size();
  EXPECT_EQ(total, 400u);
}

}  // namespace
