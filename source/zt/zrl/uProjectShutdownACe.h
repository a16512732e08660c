// The shutdown-flag service: False until Terminate, True from then on for
// the rest of the project context's life. One atomic Boolean; no lock.
#pragma once

#include <atomic>

#include "zt/zrl/iProjectShutdownACe.h"
#include "zt/zrl/uAppContextExt.h"

namespace zt {

class TZtProjectShutdownACe : public TZtACeWithLogSupport, public virtual IZtProjectShutdownACe {
 public:
  using inherited = TZtACeWithLogSupport;
  ZT_INTERFACE_TABLE(inherited, IZtProjectShutdownACe)

  void Terminate() override { fTerminated.store(true); }
  bool Terminated() override { return fTerminated.load(); }

 private:
  std::atomic<bool> fTerminated{false};
};

}  // namespace zt
