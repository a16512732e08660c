// A container that tells the labels placed on it which font colour to
// take.
#pragma once

#include "platform/graphics/GfxColors.h"
#include "platform/rtl/RtlInterface.h"

namespace zt {

struct IZtLabelOnPanel : virtual rtl::IInterface {
  static constexpr rtl::TGUID IID = rtl::TGUID::Parse("{853446DC-247F-40A9-B6C8-46041070424F}");
  // True when the labels take `color`.
  virtual bool GetLabelFontColor(vcl::TColor& color) = 0;
};

}  // namespace zt
