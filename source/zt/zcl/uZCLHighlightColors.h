// The highlight colours of grids and editors, named style colours read
// from the style service at every call.
#pragma once

#include "platform/graphics/GfxColors.h"
#include "platform/rtl/RtlTypes.h"

namespace zt {

struct CFxHighlightColors {
  CFxHighlightColors() = delete;

  static vcl::TColor GridDynamicGroupingColor();
  static vcl::TColor GroupingColor();
  static vcl::TColor Highlight();
  // 0 green, 1 yellow, 2 red signal colours; any other value white.
  static vcl::TColor SCMSuppliersColors(rtl::Integer colorType);
  // With the style services enabled, the style's highlight colour; else
  // the colour of the active record with the focus.
  static vcl::TColor Validation();
};

}  // namespace zt
