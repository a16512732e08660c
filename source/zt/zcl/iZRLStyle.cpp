// The style context.
#include "zt/zcl/iZRLStyle.h"

#include <mutex>

namespace zt {

namespace {
std::mutex gStyleLock;
IPtr<IZtApplicationContext> gStyleContext;
}  // namespace

IPtr<IZtApplicationContext> ZtStyleContext() {
  std::lock_guard<std::mutex> guard(gStyleLock);
  return gStyleContext;
}

void ZtSetStyleContext(IZtApplicationContext* context) {
  // Declared before the guard so that it is destroyed after the lock is released: dropping the
  // last reference can run the old context's destructor, and a call from there back into this unit
  // would block on the mutex.
  IPtr<IZtApplicationContext> previous;
  std::lock_guard<std::mutex> guard(gStyleLock);
  previous = std::move(gStyleContext);
  gStyleContext = context;
}

IPtr<IZtApplicationContext> ZtStyleOrTopContext() {
  IPtr<IZtApplicationContext> context = ZtStyleContext();
  return context ? context : ZtTopContext();
}

void FinalizeZRLStyle() { ZtSetStyleContext(nullptr); }

}  // namespace zt
