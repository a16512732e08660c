/*
 * Checks the shared log of exception notifications. Its notifier is called directly with an
 * exception that is never thrown, while a recording handle stands in for the profiler. The counter
 * and the recorded calls are then compared.
 */
#include "zt/zrl/uExceptionHookLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/RtlUnicode.h"
#include "zt/profilere/iProfiler.h"

namespace {

using namespace zt;

// A profiling handle that records what it is told.
class TRecordingProfiler : public TInterfacedObject, public virtual IZtProfiler {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtProfiler)
  std::vector<std::string> Calls;

  void EnterProc(StringView aClass, StringView aMethod, IZtMethodData*) override {
    Calls.push_back("enter " + StringToUtf8(aClass) + "." + StringToUtf8(aMethod));
  }
  // The overloads that take a number leave a "#", so a call through the wrong one shows up in the
  // comparison.
  void EnterProc(StringView, Integer, IZtMethodData*) override { Calls.push_back("enter #"); }
  void ExitProc(StringView aClass, StringView aMethod, IZtMethodData*) override {
    Calls.push_back("exit " + StringToUtf8(aClass) + "." + StringToUtf8(aMethod));
  }
  void ExitProc(StringView, Integer, IZtMethodData*) override { Calls.push_back("exit #"); }
  bool GetEnabled() override { return true; }
  String GetArea() override { return u"Exception"; }
  IPtr<IZtMethodData> NewMethodData(const std::vector<String>&, const TVarRecs&) override { return nullptr; }
  IPtr<IZtProfilerOwner> GetOwner() override { return nullptr; }
};

// Every notification is counted and, while the profiler's exception area
// has a handle, entered and left there under the log's class.
TEST(ExceptionHookLog, NotificationsAreCountedAndReportedToTheExceptionArea) {
  TZtExceptionHookLog* log = ZtExceptionHookLog();
  ASSERT_NE(log, nullptr);
  // Reading also resets the counter, which drops whatever earlier exceptions in the process have
  // added.
  log->AtomicGetAndClear();
  // The test keeps its own reference, so the recorded calls can still be read after the handle has
  // been cleared.
  IPtr<TRecordingProfiler> profiler(NewObject<TRecordingProfiler>());
  ZtSetExceptionProfiler(profiler.get());
  const Exception e(u"probe");
  log->ExceptNotifier()(&e);
  log->ExceptNotifier()(&e);
  ZtClearExceptionProfiler(profiler.get());
  log->ExceptNotifier()(&e);  // no handle: counted only
  // Three calls are counted, but only the two made while the handle was set leave an enter and an
  // exit each, four entries in all.
  EXPECT_EQ(log->AtomicGetAndClear(), 3u);
  EXPECT_EQ(profiler->Calls, (std::vector<std::string>{
                                 "enter TZtExceptionHookLog.ExceptNotifyProc",
                                 "exit TZtExceptionHookLog.ExceptNotifyProc",
                                 "enter TZtExceptionHookLog.ExceptNotifyProc",
                                 "exit TZtExceptionHookLog.ExceptNotifyProc",
                             }));
}

}  // namespace
