// The unused-numbers cleaner settings: section [UnusedNumbers] of
// ZANTOR.CFG. Implemented in uZantorUnusedNumbersACe.h.
#pragma once

#include "zt/zrl/iAppContext.h"

namespace zt {

struct IZtZantorUnusedNumbersACe : virtual IZtApplicationContextExtension {
  static constexpr TGUID IID = TGUID::Parse("{B16089A6-6C9C-4D85-9481-55FBB461CAFE}");
  virtual Integer CleanInterval() = 0;            // at least 10
  virtual Integer CleanCorrectedTimeDelta() = 0;  // at least 10
  virtual Integer NewOrdNumberTryInterval() = 0;  // at least 1
  virtual Integer MaxProcessed() = 0;             // at least 1
  virtual bool CleanerDeactivate() = 0;
};

}  // namespace zt
