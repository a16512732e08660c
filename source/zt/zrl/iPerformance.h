// `CFxPerformance`: millisecond tick counts and tests whether fewer than a
// given number of milliseconds have passed, which survive the counter's
// wrap-around.
#pragma once

#include "platform/rtl/RtlTypes.h"

namespace zt {

struct CFxPerformance {
  CFxPerformance() = delete;

  // Milliseconds since the system started: 32 bits (wraps after about
  // 49.7 days) and 64 bits (ZRLSystem).
  static Cardinal GetTickCount();
  static UInt64 GetTickCount64();

  // True while fewer than `interval` milliseconds have passed since `start`
  // on the current 32-bit / 64-bit count.
  static bool isLess(Cardinal start, Cardinal interval);
  static bool isLess(UInt64 start, UInt64 interval);
  // The same for a given end count. elapsed = end - start when end >= start;
  // when the counter wrapped (end < start), elapsed = M - (start - end)
  // with M the counter's largest value; the result is elapsed < interval.
  static bool isLess(UInt64 start, UInt64 end, UInt64 interval);
  // The 32-bit test for a given end count.
  static bool isLess32(Cardinal start, Cardinal end, Cardinal interval);

  // Not supported: an internal assertion.
  [[noreturn]] static void CheckInterval();
};

}  // namespace zt
