/*
 * Checks the elapsed-time comparison of CFxPerformance on fixed start and end values, which covers
 * a counter that wraps between them, and then against the live tick counters.
 */
#include "zt/zrl/iPerformance.h"

#include <gtest/gtest.h>

#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlUnicode.h"

namespace {

using namespace zt;

TEST(CFxPerformance, IsLessSurvivesWrapAround) {
  struct Case32 {
    Cardinal Start, End, Interval;
    bool Less;
  } c32[] = {
      // Wrapped: elapsed = 4294967295 - (4294967000 - 200) = 495.
      {4294967000u, 200u, 1000u, true},
      {4294967000u, 200u, 400u, false},
      {4294967000u, 200u, 495u, false},
      {4294967000u, 200u, 496u, true},
      {100u, 600u, 500u, false},
      {100u, 599u, 500u, true},
      {7u, 7u, 1u, true},
      {7u, 7u, 0u, false},
  };
  for (const auto& c : c32)
    EXPECT_EQ(CFxPerformance::isLess32(c.Start, c.End, c.Interval), c.Less)
        << c.Start << " " << c.End << " " << c.Interval;
  // The 64-bit form counts a wrapped span as the 32-bit one does: with max = ~0, max - ((max - 10)
  // - 10) = 20, so interval 21 gives true and 20 gives false. Plain unsigned subtraction would
  // give 21 and fail the first of these rows.
  struct Case64 {
    UInt64 Start, End, Interval;
    bool Less;
  } c64[] = {
      {5, 5, 1, true},
      {5, 5, 0, false},
      {~UInt64(0) - 10, 10, 21, true},   // elapsed 20
      {~UInt64(0) - 10, 10, 20, false},
      {1000, 1999, 1000, true},
      {1000, 2000, 1000, false},
  };
  for (const auto& c : c64)
    EXPECT_EQ(CFxPerformance::isLess(c.Start, c.End, c.Interval), c.Less) << c.Start << " " << c.End;
}

TEST(CFxPerformance, AgainstTheClock) {
  const Cardinal t32 = CFxPerformance::GetTickCount();
  const UInt64 t64 = CFxPerformance::GetTickCount64();
  EXPECT_TRUE(CFxPerformance::isLess(t32, Cardinal(60000)));
  EXPECT_TRUE(CFxPerformance::isLess(t64, UInt64(60000)));
  // The comparison is strict and unsigned, so nothing is less than 0, even when the clock has not
  // moved since t64.
  EXPECT_FALSE(CFxPerformance::isLess(t64, UInt64(0)));
}

TEST(CFxPerformance, CheckIntervalIsNotSupported) {
  try {
    CFxPerformance::CheckInterval();
    ADD_FAILURE() << "no assertion";
  } catch (const EAssertionFailed& e) {
    // The match stops before the line number, so the assertion may move within its source file.
    EXPECT_NE(e.Message().find(u"Assertion failure (iPerformance.cpp, line "), String::npos)
        << StringToUtf8(e.Message());
  }
}

}  // namespace
