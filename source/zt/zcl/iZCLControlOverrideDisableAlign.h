// A control that takes part when its alignment is suspended.
#pragma once

#include "platform/rtl/RtlInterface.h"

namespace zt {

struct IZCLControlOverrideAlign : virtual rtl::IInterface {
  static constexpr rtl::TGUID IID = rtl::TGUID::Parse("{4A83DAC1-9F8A-464B-80DA-C5445B742494}");
  // Alignment is about to be suspended.
  virtual void BeforeDisableAlign() = 0;
  // Alignment was resumed.
  virtual void AfterEnableAlign() = 0;
};

}  // namespace zt
