// The shutdown-flag service: records that the project was asked to end.
// Registered in the project context; implemented in uProjectShutdownACe.h.
#pragma once

#include "zt/zrl/iAppContext.h"

namespace zt {

struct IZtProjectShutdownACe : virtual IZtApplicationContextExtension {
  static constexpr TGUID IID = TGUID::Parse("{992E6C58-0617-4E95-8C96-CA09D0DE66A1}");
  // Sets the flag for the rest of the context's life.
  virtual void Terminate() = 0;
  virtual bool Terminated() = 0;
};

}  // namespace zt
