// Design pixels (made at 96 pixels per inch) to the screen's pixel density.
// At 96 every conversion returns its argument. `Scale`/`Unscale` go by the
// ratio of the densities (halves away from zero), `ScaleByFont`/
// `UnscaleByFont` by the height of the message font for the density.
#pragma once

#include "zt/zrl/iAppContext.h"

namespace zt {

struct CFxDPIScaling {
  CFxDPIScaling() = delete;

  static bool IsDefaultDPI();
  // -11 up to 96; else Floor(density x -11 / 96).
  static Integer FontHeightForPPI(Integer pixelsPerInch);
  static Integer ScreenFontHeight();
  static Integer ScaleByFont(Integer n);
  static Integer UnscaleByFont(Integer n);
  static Integer Scale(Integer n);
  static Integer Unscale(Integer n);
  // Whether stored sizes are scaled: false at 96; else the client setting
  // ScaleUI, true when the context has no client settings. A nil context
  // is an assertion failure.
  static bool ScaleUI(IZtApplicationContext* appContext);
};

// The platform's MulDiv: a x b / c rounded to the nearest integer (halves
// away from zero); -1 when c is 0.
Integer ZtMulDiv(Integer a, Integer b, Integer c);

}  // namespace zt
