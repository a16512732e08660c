// The profiler's data-version check and its two process-wide handles.
#include "zt/profilere/iProfiler.h"

#include <mutex>

namespace zt {

void CFxProfilerFunc::CheckDataVersion(TZtProfilerDataVersion aRead,
                                       TZtProfilerDataVersion aCurrent) {
  if (aRead == 0 || aRead > aCurrent) throw EProfilerDataVersion(SZtProfilerDataInconsistent);
}

namespace {
// The exception hook reads its handle from any thread while the service may
// set or clear it: both handles sit behind one small lock.
std::mutex gHandlesLock;
IPtr<IZtProfiler> gExceptionProfiler;
IPtr<IZtProfiler> gScriptProfiler;

IPtr<IZtProfiler> Read(const IPtr<IZtProfiler>& slot) {
  std::lock_guard guard(gHandlesLock);
  return slot;
}

void Write(IPtr<IZtProfiler>& slot, IZtProfiler* value) {
  IPtr<IZtProfiler> old;
  {
    std::lock_guard guard(gHandlesLock);
    old = std::exchange(slot, IPtr<IZtProfiler>(value));
  }
  // `old` is released outside the lock.
}

void ClearIf(IPtr<IZtProfiler>& slot, IZtProfiler* expected) {
  IPtr<IZtProfiler> old;
  {
    std::lock_guard guard(gHandlesLock);
    if (slot.get() == expected) old = std::exchange(slot, nullptr);
  }
}
}  // namespace

IPtr<IZtProfiler> ZtExceptionProfiler() { return Read(gExceptionProfiler); }
IPtr<IZtProfiler> ZtScriptProfiler() { return Read(gScriptProfiler); }
void ZtSetExceptionProfiler(IZtProfiler* aValue) { Write(gExceptionProfiler, aValue); }
void ZtSetScriptProfiler(IZtProfiler* aValue) { Write(gScriptProfiler, aValue); }
void ZtClearExceptionProfiler(IZtProfiler* aExpected) { ClearIf(gExceptionProfiler, aExpected); }
void ZtClearScriptProfiler(IZtProfiler* aExpected) { ClearIf(gScriptProfiler, aExpected); }

void FinalizeProfiler() {
  Write(gExceptionProfiler, nullptr);
  Write(gScriptProfiler, nullptr);
}

}  // namespace zt
