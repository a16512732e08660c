// The deferred timer release service (IZtFreeTimerLaterACe). The list of
// objects exists from the service's initialisation to its finalisation,
// which frees every object in it, in the order they were added. The list
// sits behind a small lock of its own, so Add may come from any thread.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "zt/zrl/iFreeTimerLaterACe.h"
#include "zt/zrl/uAppContext.h"

namespace zt {

class TZtFreeTimerLaterACe : public TZtApplicationContextExtension, public virtual IZtFreeTimerLaterACe {
 public:
  using inherited = TZtApplicationContextExtension;
  ZT_INTERFACE_TABLE(inherited, IZtFreeTimerLaterACe)

  ~TZtFreeTimerLaterACe() override;

  void Add(TObject* timer) override;
  // How many objects wait to be freed.
  Integer Count();

 protected:
  void DoInitialize() override;
  void DoFinalize() override;

 private:
  std::mutex fListLock;
  std::unique_ptr<std::vector<TObject*>> fTimers;
};

}  // namespace zt
