// The deferred timer release service: takes over timer objects (which
// cannot free themselves from inside their own procedure) and frees them
// when the service is finalised with its context. Registered in the top
// context; implemented in uFreeTimerLaterACe.h.
#pragma once

#include "platform/rtl/RtlObject.h"
#include "zt/zrl/iAppContext.h"

namespace zt {

RTL_DECLARE_EXCEPTION(EFreeTimerLater, Exception)
RTL_DECLARE_EXCEPTION(ETimerNotAssigned, EFreeTimerLater)

inline constexpr char16_t SZtTimerNotAssigned[] = u"Timer nie je priradený!";

struct IZtFreeTimerLaterACe : virtual IZtApplicationContextExtension {
  static constexpr TGUID IID = TGUID::Parse("{02591FA7-202B-4D63-BEC7-636B00BA1A8C}");
  // Takes `timer` over (it is freed with FreeObject when the service is
  // finalised; handing the same object over again changes nothing). Null raises ETimerNotAssigned "Timer nie je priradený!".
  // Before the service's initialisation and after its finalisation the
  // object is not taken over: it stays its caller's.
  virtual void Add(TObject* timer) = 0;
};

}  // namespace zt
