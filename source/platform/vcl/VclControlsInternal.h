// What the units of the controls (VclControls*.cpp) share beyond
// VclControls.h: the handle map, the control holding the mouse, the style
// engine's entry and the scaling arithmetic. Only those units include it.
#pragma once

#include <unordered_map>

#include "platform/vcl/VclControls.h"

namespace vcl {

// Set by the style manager (SetStyleEngineEntry).
extern TStyleEngineEntry gStyleEngineEntry;

// Window handles of the window controls that own them.
std::unordered_map<HWND, TWinControl*>& HandleMap();

// The control that has the mouse captured (a graphic control captures
// through its parent's window).
extern TControl* gCaptureControl;

// v * m / d, rounded half away from zero; v when d is 0.
Integer MulDivInt(Integer v, Integer m, Integer d);

}  // namespace vcl
