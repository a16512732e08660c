// The framework's bevel: a platform bevel painted in one colour, one pixel
// wide. With `VisualStyle` bvsVisibleInAllStyles the colour is a named
// style colour ("qcl_BevelPosColorRaised" for a raised bevel,
// "qcl_BevelPosColorLowered" for a lowered one), so that the bevel stays
// visible under every style; with bvsDefault it is clBtnShadow (raised) or
// clBtnHighlight (lowered), and under a custom style the style's
// clBtnShadow (raised) or its button colour (lowered).
//
// Shapes: a box is one closed outline of the client area less one pixel; a
// frame two outlines, one pixel apart; the lines are two pixels thick at
// their edge. In the designer a spacer is a dotted XOR rectangle and the
// other shapes draw with a solid black pen.
//
// Named colours come from the style service of the top application
// context; without one the bvsDefault colours are used.
#pragma once

#include "platform/vcl/VclExtCtrls.h"

namespace zt {

enum TZtBevelVisualStyle : Byte { bvsDefault, bvsVisibleInAllStyles };
RTL_ENUM_TYPEINFO(TZtBevelVisualStyle, u"bvsDefault", u"bvsVisibleInAllStyles")

class TZCLBevel : public vcl::TBevel {
  VCL_CLASS(TZCLBevel, vcl::TBevel)
  explicit TZCLBevel(vcl::TComponent* owner = nullptr) : vcl::TBevel(owner) {}

  TZtBevelVisualStyle VisualStyle() const { return fVisualStyle; }
  // Only stores the value (the next paint uses it).
  void SetVisualStyle(TZtBevelVisualStyle value) { fVisualStyle = value; }

  // The one colour of the bevel's lines.
  vcl::TColor LineColor();

 protected:
  void Paint() override;

 private:
  TZtBevelVisualStyle fVisualStyle = bvsDefault;
};

void InitializeZCLBevel();
void FinalizeZCLBevel();

}  // namespace zt
