// The data stamp a frame keeps for its form: what the hash means belongs to
// the frame forms; a frame only stores the stamp and hands it out.
#pragma once

#include "platform/rtl/RtlInterface.h"

namespace zt {

using rtl::Cardinal;
using rtl::IInterface;
using rtl::TGUID;

struct IZtFrameDataStamp : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{0F56375E-D5F6-46CB-9365-A68BE0A1EF73}");
  virtual Cardinal Hash() = 0;
};

}  // namespace zt
