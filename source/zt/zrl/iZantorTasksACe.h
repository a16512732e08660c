// The task service address: section [Tasks] of ZANTOR.CFG. Implemented in
// uZantorTasksACe.h.
#pragma once

#include "zt/zrl/iAppContext.h"

namespace zt {

struct IZtZantorTasksACe : virtual IZtApplicationContextExtension {
  static constexpr TGUID IID = TGUID::Parse("{F37799AB-4D7E-490E-8370-02BF875FAF1F}");
  virtual String GetURL() = 0;
};

}  // namespace zt
