// Calls on the main thread: from a worker they run when the main thread
// pumps messages, never before.
#include "zt/zcl/uZCLFileDialogs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/classes/ClassesThread.h"
#include "platform/rtl/RtlException.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "zt/zrl/iZRLThreadHelper.h"

namespace {

using namespace zt;

TEST(ZtCallOnMainThread, AWorkersCallRunsOnTheMainThreadWhenThePumpRuns) {
  vcl::UseHeadlessBackend();
  std::atomic<bool> ranOnMain{false};
  std::atomic<bool> done{false};
  bool result = false;
  std::thread worker([&] {
    result = ZtCallOnMainThread([&] {
      ranOnMain = vcl::IsMainThread();
      return true;
    });
    done = true;
  });
  // The call waits in the queue: it has not run and cannot run until the
  // main thread pumps.
  while (vcl::PendingSynchronizeCount() == 0) std::this_thread::yield();
  EXPECT_FALSE(ranOnMain);
  EXPECT_FALSE(done);
  // The flag is set on the main thread inside the pump; the worker's own
  // `done` comes after and wakes nobody, so it is checked after the join.
  EXPECT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return ranOnMain.load(); }, 10000));
  worker.join();
  EXPECT_TRUE(done);
  EXPECT_TRUE(ranOnMain);
  EXPECT_TRUE(result);
}

TEST(ZtCallOnMainThread, TheVariantCopiesItsValuesThereAndBack) {
  String text = u"in";
  Integer number = 1;
  std::thread worker([&] {
    ZtCallOnMainThread(text, number, [](String& t, Integer& n) {
      t += u"-out";
      n = 42;
      return false;
    });
  });
  while (vcl::PendingSynchronizeCount() == 0) std::this_thread::yield();
  EXPECT_EQ(text, u"in");
  vcl::Application->ProcessMessagesUntil([&] { return vcl::PendingSynchronizeCount() == 0; }, 10000);
  worker.join();
  EXPECT_EQ(text, u"in-out");
  EXPECT_EQ(number, 42);
  // On the main thread it runs at once.
  EXPECT_TRUE(ZtCallOnMainThread([] { return true; }));
}

TEST(ZtCallOnMainThread, TheHelperReturnsValuesAndFailures) {
  EXPECT_EQ(ZRLThreadHelper::CallOnMainThread([] { return 7; }), 7);
  std::string caught;
  std::thread worker([&] {
    try {
      ZRLThreadHelper::CallOnMainThread([]() -> int { throw rtl::EConvertError(u"main"); });
    } catch (const rtl::EConvertError&) {
      caught = "EConvertError";
    }
  });
  while (vcl::PendingSynchronizeCount() == 0) std::this_thread::yield();
  vcl::Application->ProcessMessagesUntil([&] { return vcl::PendingSynchronizeCount() == 0; }, 10000);
  worker.join();
  EXPECT_EQ(caught, "EConvertError");
}

}  // namespace
