// Work on a window control with its repainting and/or the alignment of its
// children suspended, so that a bulk change paints once at the end.
//
// Nested runs on one control suspend and resume it once (a process-wide
// set of the controls being suspended, used on the GUI thread only). The
// redraw suspension (WM_SETREDRAW) is made only for a control on a visible
// page, and only while the framework setting AntiFlickerRedrawWindow is on
// (the default); resuming repaints the control with its frame and
// children.
#pragma once

#include <functional>

#include "platform/rtl/RtlException.h"
#include "platform/vcl/VclControls.h"

namespace zt {

using rtl::Exception;
RTL_DECLARE_EXCEPTION(EZCLSetRedraw, Exception)
inline constexpr char16_t SZCLSetRedrawNotSupported[] = u"Windows správa WM_SETREDRAW nie je podporovaná.";

struct CFxAntiFlicker {
  CFxAntiFlicker() = delete;
  // Without a control only `proc` runs. Exceptions of `proc` reach the
  // caller after everything is resumed; a window that refuses the redraw
  // message raises EZCLSetRedraw (before `proc` when suspending).
  static void Run(vcl::TWinControl* control, const std::function<void()>& proc, bool withDisableRedraw,
                  bool withDisableAlign);
  // A run has suspended some control.
  static bool Active();
};

void InitializeAntiFlicker();
void FinalizeAntiFlicker();

}  // namespace zt
