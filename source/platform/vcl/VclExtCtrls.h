// The timer component: OnTimer every Interval milliseconds while Enabled,
// on the main thread when the message pump runs (a WM_TIMER of the window
// kernel, so it follows the kernel's clock). Interval 0, Enabled off or no
// OnTimer: no timer runs.
#pragma once

#include "platform/classes/ClassesComponent.h"
#include "platform/rtl/RtlEvents.h"
#include "platform/vcl/VclWindows.h"

namespace vcl {

class TTimer : public TComponent {
  VCL_CLASS(TTimer, TComponent)
  explicit TTimer(TComponent* owner = nullptr);
  ~TTimer() override;

  bool Enabled() const { return fEnabled; }
  void SetEnabled(bool value);
  Cardinal Interval() const { return fInterval; }
  void SetInterval(Cardinal value);
  const rtl::TNotifyEvent& OnTimer() const { return fOnTimer; }
  void SetOnTimer(rtl::TNotifyEvent value);

 protected:
  virtual void Timer();

 private:
  void UpdateTimer();
  void WndProc(TMessage& m);

  bool fEnabled = true;
  Cardinal fInterval = 1000;
  rtl::TNotifyEvent fOnTimer;
  HWND fWindow = 0;
};

}  // namespace vcl
