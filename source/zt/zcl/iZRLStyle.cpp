// The style context.
#include "zt/zcl/iZRLStyle.h"

#include <mutex>

namespace zt {

namespace {
std::mutex gLock;
IPtr<IZtApplicationContext> gStyleContext;
}  // namespace

IPtr<IZtApplicationContext> ZtStyleContext() {
  std::lock_guard<std::mutex> guard(gLock);
  return gStyleContext;
}

void ZtSetStyleContext(IZtApplicationContext* context) {
  IPtr<IZtApplicationContext> previous;
  std::lock_guard<std::mutex> guard(gLock);
  previous = std::move(gStyleContext);
  gStyleContext = context;
}

void FinalizeZRLStyle() { ZtSetStyleContext(nullptr); }

}  // namespace zt
