#include "platform/rtl/RtlIcu.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/rtl/RtlLocale.h"

namespace {

// Collators kept by threads (this one and one still running) are closed
// before ICU's caches go, and ICU serves again afterwards: Slovak sorts "ch"
// after "h", which the root collation does not.
TEST(IcuFinalization, ClosesEveryThreadsCollatorsFirstAndIcuServesAgain) {
  std::atomic<int> step{0};
  int workerBefore = 0, workerAfter = 0;
  std::thread worker([&] {
    workerBefore = rtl::AnsiCompareText(u"chata", u"hora");
    step = 1;
    while (step != 2) std::this_thread::yield();
    workerAfter = rtl::AnsiCompareText(u"chata", u"hora");
  });
  while (step != 1) std::this_thread::yield();
  EXPECT_GT(rtl::AnsiCompareStr(u"chata", u"hora"), 0);
  rtl::FinalizeIcu();
  EXPECT_GT(rtl::AnsiCompareStr(u"chata", u"hora"), 0);
  step = 2;
  worker.join();
  EXPECT_GT(workerBefore, 0);
  EXPECT_GT(workerAfter, 0);
}

}  // namespace
