// Work with repainting and alignment suspended.
#include "zt/zcl/iAntiFlicker.h"

#include "base/lib/Core/uObjects.h"
#include "zt/zcl/iZCLControlOverrideDisableAlign.h"
#include "zt/zcl/uHelperTWinControl.h"
#include "zt/zrl/iGenericsCollectionsFactory.h"

namespace zt {

namespace {

IPtr<IZtHashSet<vcl::TWinControl*>> gSuspended;

void SuspendRedraw(vcl::TWinControl* control) {
  // A window that handles WM_SETREDRAW answers 0; any other answer is taken as a refusal.
  if (vcl::SendMessage(control->Handle(), vcl::WM_SETREDRAW, 0, 0) != 0)
    throw EZCLSetRedraw(SZCLSetRedrawNotSupported);
}

void ResumeRedraw(vcl::TWinControl* control) {
  const vcl::HWND wnd = control->Handle();
  if (vcl::SendMessage(wnd, vcl::WM_SETREDRAW, 1, 0) != 0) throw EZCLSetRedraw(SZCLSetRedrawNotSupported);
  // Changes made while drawing was off are not on the screen yet, so the window, its frame and its
  // children are invalidated here; without RDW_UPDATENOW the painting itself waits for WM_PAINT.
  vcl::RedrawWindow(wnd, nullptr,
                    vcl::RDW_FRAME | vcl::RDW_ALLCHILDREN | vcl::RDW_ERASE | vcl::RDW_INVALIDATE |
                        vcl::RDW_NOINTERNALPAINT);
}

}  // namespace

void CFxAntiFlicker::Run(vcl::TWinControl* control, const std::function<void()>& proc, bool withDisableRedraw,
                         bool withDisableAlign) {
  if (!control) {
    proc();
    return;
  }
  // Decided once, so the end undoes what the start did even if proc changes the visible page.
  const bool redraw = withDisableRedraw && ZtFrameworkConfig.AntiFlickerRedrawWindow && IsOnVisiblePage(control);
  const bool owning = gSuspended && !gSuspended->Contains(control);
  // Only the run that adds the control suspends it; a nested run just calls proc and its flags are
  // not looked at. Before InitializeAntiFlicker there is no set, and proc runs plainly.
  if (!owning) {
    proc();
    return;
  }
  gSuspended->Add(control);
  try {
    if (redraw) SuspendRedraw(control);
    if (withDisableAlign) {
      IPtr<IZCLControlOverrideAlign> own;
      if (Supports<IZCLControlOverrideAlign>(static_cast<IInterface*>(control), own)) own->BeforeDisableAlign();
      control->DisableAlign();
    }
  } catch (...) {
    // The work never started: the control leaves the set, so that later
    // runs work.
    gSuspended->Remove(control);
    throw;
  }
  struct TResume {
    vcl::TWinControl* Control;
    bool Redraw, Align;
    // Alignment comes back first, while drawing is still off, so the realigned children paint
    // once. An exception leaves this destructor only if none is in flight already, as a second one
    // during unwinding would end the process.
    ~TResume() noexcept(false) {
      const bool unwinding = std::uncaught_exceptions() > 0;
      try {
        if (Align) {
          Control->EnableAlign();
          IPtr<IZCLControlOverrideAlign> own;
          if (Supports<IZCLControlOverrideAlign>(static_cast<IInterface*>(Control), own)) own->AfterEnableAlign();
        }
        if (Redraw) ResumeRedraw(Control);
      } catch (...) {
        gSuspended->Remove(Control);
        if (!unwinding) throw;
        return;
      }
      gSuspended->Remove(Control);
    }
  } resume{control, redraw, withDisableAlign};
  proc();
}

bool CFxAntiFlicker::Active() { return gSuspended && gSuspended->GetCount() > 0; }

void InitializeAntiFlicker() { gSuspended = CFxHashSetFactory<vcl::TWinControl*>::New(0); }

void FinalizeAntiFlicker() { gSuspended = nullptr; }

}  // namespace zt
