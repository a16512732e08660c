// Tick counts and wrap-safe elapsed tests.
#include "zt/zrl/iPerformance.h"

#include <limits>

#include "platform/rtl/RtlException.h"
#include "zt/zrl/iZRLSystem.h"

namespace zt {

namespace {
// Tests whether the time between two tick counts is shorter than an interval, with one template
// for both counter widths. The two-argument overloads read the current count as the end, the
// others take it from the caller.
template <class T>
bool Less(T start, T end, T interval) {
  const T elapsed = end >= start ? T(end - start) : T(std::numeric_limits<T>::max() - (start - end));
  // Strict comparison: start 1000 and end 1500 give 500, which passes for 501 but not for 500.
  return elapsed < interval;
}
}  // namespace

Cardinal CFxPerformance::GetTickCount() { return ZRLSystem::GetTickCount(); }

UInt64 CFxPerformance::GetTickCount64() { return ZRLSystem::GetTickCount64(); }

// The type of `start` picks the counter, so a 32-bit start must stay a Cardinal.
bool CFxPerformance::isLess(Cardinal start, Cardinal interval) {
  return Less<Cardinal>(start, GetTickCount(), interval);
}

bool CFxPerformance::isLess(UInt64 start, UInt64 interval) {
  return Less<UInt64>(start, GetTickCount64(), interval);
}

bool CFxPerformance::isLess(UInt64 start, UInt64 end, UInt64 interval) {
  return Less<UInt64>(start, end, interval);
}

// Cardinals passed to the three-argument isLess would widen to UInt64, and a wrapped count would
// then be measured against the 64-bit maximum.
bool CFxPerformance::isLess32(Cardinal start, Cardinal end, Cardinal interval) {
  return Less<Cardinal>(start, end, interval);
}

void CFxPerformance::CheckInterval() { AssertFailed(StringView(), __FILE__, __LINE__); }

}  // namespace zt
