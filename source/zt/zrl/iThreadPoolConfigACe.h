// The thread-pool configuration service: section [AsynchronousTaskProcessing]
// of ZANTOR.CFG - how long an idle worker thread lives and how many threads
// each pool type gets. Implemented in uThreadPoolConfigACe.h.
#pragma once

#include "zt/zrl/iAppContext.h"

namespace zt {

// The text of the error a consumer raises when its context lacks the service.
inline constexpr char16_t SZtNoThreadPoolConfigACe[] =
    u"Aplikačný kontext neimplementuje interface IZtThreadPoolConfigACe";

struct IZtThreadPoolConfigACe : virtual IZtApplicationContextExtension {
  static constexpr TGUID IID = TGUID::Parse("{5DDB8771-0C7D-4830-BB74-7B37A6CA3919}");
  // Seconds an idle worker waits for work before it ends.
  virtual Cardinal GetThreadMaxAge() = 0;
  // Threads of the pools of type ptExecuting.
  virtual Integer GetThreadExecutingCount() = 0;
  // Threads of the pools of type ptMain.
  virtual Integer GetThreadMainCount() = 0;
};

}  // namespace zt
