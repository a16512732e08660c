// The deferred timer release service.
#include "zt/zrl/uFreeTimerLaterACe.h"

#include <algorithm>
#include <exception>

namespace zt {

TZtFreeTimerLaterACe::~TZtFreeTimerLaterACe() {
  try {
    DoFinalize();
  } catch (...) {
  }
}

void TZtFreeTimerLaterACe::DoInitialize() {
  inherited::DoInitialize();
  std::lock_guard lk(fListLock);
  if (!fTimers) fTimers = std::make_unique<std::vector<TObject*>>();
}

void TZtFreeTimerLaterACe::DoFinalize() {
  std::unique_ptr<std::vector<TObject*>> timers;
  {
    std::lock_guard lk(fListLock);
    timers = std::move(fTimers);
  }
  if (timers) {
    // Every object is freed even when one of them raises; the first error
    // passes on afterwards.
    std::exception_ptr first;
    for (TObject* timer : *timers) {
      try {
        FreeObject(timer);
      } catch (...) {
        if (!first) first = std::current_exception();
      }
    }
    if (first) std::rethrow_exception(first);
  }
  inherited::DoFinalize();
}

void TZtFreeTimerLaterACe::Add(TObject* timer) {
  if (!timer) throw ETimerNotAssigned(String(SZtTimerNotAssigned));
  std::lock_guard lk(fListLock);
  // An object handed over twice is still freed once.
  if (fTimers && std::find(fTimers->begin(), fTimers->end(), timer) == fTimers->end())
    fTimers->push_back(timer);
}

Integer TZtFreeTimerLaterACe::Count() {
  std::lock_guard lk(fListLock);
  return fTimers ? Integer(fTimers->size()) : 0;
}

}  // namespace zt
