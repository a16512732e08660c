// The timer component.
#include "platform/vcl/VclExtCtrls.h"

#include "platform/vcl/VclControls.h"
#include "platform/vcl/VclForms.h"

namespace vcl {

namespace {
constexpr NativeUInt kTimerId = 1;
}

TTimer::TTimer(TComponent* owner) : TComponent(owner) {}

TTimer::~TTimer() {
  fEnabled = false;
  if (fWindow) DeallocateHWnd(fWindow);
  fWindow = 0;
}

void TTimer::UpdateTimer() {
  if (fWindow) KillTimer(fWindow, kTimerId);
  if (fInterval == 0 || !fEnabled || !fOnTimer) return;
  if (!fWindow) fWindow = AllocateHWnd([this](TMessage& m) { WndProc(m); });
  SetTimer(fWindow, kTimerId, fInterval);
}

void TTimer::WndProc(TMessage& m) {
  if (m.Msg == WM_TIMER) {
    try {
      Timer();
    } catch (...) {
      ApplicationHandleException(this);
    }
    m.Result = 0;
    return;
  }
  m.Result = DefWindowProc(fWindow, m.Msg, m.WParam, m.LParam);
}

void TTimer::Timer() {
  if (fEnabled && fOnTimer) fOnTimer(this);
}

void TTimer::SetEnabled(bool value) {
  if (fEnabled == value) return;
  fEnabled = value;
  UpdateTimer();
}

void TTimer::SetInterval(Cardinal value) {
  if (fInterval == value) return;
  fInterval = value;
  UpdateTimer();
}

void TTimer::SetOnTimer(rtl::TNotifyEvent value) {
  fOnTimer = value;
  UpdateTimer();
}

}  // namespace vcl
