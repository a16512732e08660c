// The framework's window-level decisions.
#include "zt/zcl/iShowWindowsACe.h"

#include "platform/vcl/VclDialogs.h"
#include "platform/vcl/VclForms.h"
#include "zt/zcl/uHelperTForm.h"
#include "zt/zcl/uWaitWin.h"
#include "zt/zrl/iInteractiveACe.h"
#include "zt/zrl/uAppContext.h"
#include "zt/zrl/uZRLLogs.h"
#include "zt/zrl/uZRLSpecialLogs.h"

namespace zt {

namespace {

constexpr char16_t kShowWindowsClass[] = u"CFxShowWindows";

// Frames a procedure with the enter and leave lines of "WindowsInfo".
class TWindowsInfoFrame {
 public:
  // Builds the text once, for example "CFxShowWindows.MessageBox", so that the enter and leave
  // lines match.
  explicit TWindowsInfoFrame(StringView method) : fText(String(kShowWindowsClass) + u"." + String(method)) {
    CFxLog::Log(LogWindowsInfo, llEnter, [&] { return fText; });
  }
  ~TWindowsInfoFrame() {
    // A destructor must not let an exception out: during unwinding, or from an implicitly noexcept
    // destructor, it would end the program. A failing log line is therefore dropped.
    try {
      CFxLog::Log(LogWindowsInfo, llLeave, [&] { return fText; });
    } catch (...) {
    }
  }

 private:
  String fText;
};

// The lambda captures `format` and `args` by reference, and the argument list lives only as long
// as the call, so the lambda must not be kept for later.
void WindowsInfoDebug(StringView format, std::initializer_list<TVarRec> args) {
  CFxLog::Log(LogWindowsInfo, llDebug, [&] { return Format(format, args); });
}

vcl::HWND VisibleOrNone(vcl::HWND wnd) { return wnd && vcl::IsWindowVisible(wnd) ? wnd : 0; }

}  // namespace

vcl::TCustomForm* ZtRealParentForm(TObject* parent) {
  // The special values are numbers dressed as pointers. They must be sorted out before the
  // dynamic_cast, which reads the object behind the pointer and would touch invalid memory.
  if (!parent || ZtIsSpecialParentForm(parent)) return nullptr;
  return dynamic_cast<vcl::TCustomForm*>(parent);
}

void ZtCheckCanShowWindow(StringView windowName, IZtCannotShowFormErrorMessage* errorMessage) {
  const IPtr<IZtApplicationContext> top = ZtTopContext();
  if (!top) return;
  if (const IPtr<IZtInteractiveACe> service = ContextQuery<IZtInteractiveACe>(top.get()))
    service->CheckCanShowWindow(windowName, errorMessage);
}

vcl::HWND ZtApplicationWindow() { return vcl::Application ? vcl::Application->Handle() : 0; }

bool ZtApplicationWindowVisible() {
  const vcl::HWND app = ZtApplicationWindow();
  return app && vcl::IsWindowVisible(app);
}

vcl::HWND CFxShowWindows::ActiveFormHandle() {
  TWindowsInfoFrame frame(u"ActiveFormHandle");
  // No event of the application supplies a window here.
  vcl::HWND candidate = 0;
  WindowsInfoDebug(u"%s - event - %d", {u"ActiveFormHandle", Int64(candidate)});
  if (!candidate) {
    candidate = VisibleOrNone(vcl::GetActiveWindow());
    WindowsInfoDebug(u"%s - GetActiveWindow - %d", {u"ActiveFormHandle", Int64(candidate)});
  }
  const vcl::HWND app = ZtApplicationWindow();
  // GetLastActivePopup returns the window it was given when that window has no active popup. The
  // comparison with `app` below turns this case into 0, so callers never take the application
  // window for a form.
  if (!candidate && app) candidate = vcl::GetLastActivePopup(app);
  candidate = VisibleOrNone(candidate);
  if (candidate == app) candidate = 0;
  WindowsInfoDebug(u"%s - GetLastActivePopup - %d", {u"ActiveFormHandle", Int64(candidate)});
  return candidate;
}

vcl::TCustomForm* CFxShowWindows::ActiveForm() {
  return dynamic_cast<vcl::TCustomForm*>(vcl::FindControl(ActiveFormHandle()));
}

vcl::HWND CFxShowWindows::ActiveWindowHandle() {
  // Unlike ActiveFormHandle this does not exclude the application window. GW_HWNDNEXT steps
  // through sibling windows in z-order whatever thread owns them, so the result need not belong to
  // the calling thread.
  for (vcl::HWND wnd = vcl::GetActiveWindow(); wnd; wnd = vcl::GetWindow(wnd, vcl::GW_HWNDNEXT))
    if (vcl::IsWindowVisible(wnd)) return wnd;
  return 0;
}

void CFxShowWindows::CreateModalFormParams(vcl::TCustomForm*, vcl::TCreateParams&) {}

// Changes the parameters only for a form that implements IZtShowWithoutPopupForm and has its flag
// set. ZCLDialog::ShowModal sets that flag on each call: true for ZtNoParentForm(), false for any
// other parent.
void CFxShowWindows::CreateModalFormParamsWithoutPopupForm(vcl::TCustomForm* form, vcl::TCreateParams& params) {
  IPtr<IZtShowWithoutPopupForm> own;
  if (form && Supports<IZtShowWithoutPopupForm>(static_cast<IInterface*>(form), own) &&
      own->GetShowWithoutPopupForm())
    params.WndParent = vcl::GetDesktopWindow();
}

// The counterpart for ZtTopMostNoParentForm(): ZCLDialog::ShowModal sets the flag read here. The
// desktop becomes the owner as above, and WS_EX_TOPMOST keeps the window above the ordinary ones.
void CFxShowWindows::CreateModalFormTopMostForm(vcl::TCustomForm* form, vcl::TCreateParams& params) {
  IPtr<IZtShowTopMostForm> own;
  if (form && Supports<IZtShowTopMostForm>(static_cast<IInterface*>(form), own) && own->GetShowTopMostForm()) {
    params.WndParent = vcl::GetDesktopWindow();
    params.ExStyle |= vcl::WS_EX_TOPMOST;
  }
}

void CFxShowWindows::CreatePopupFormParams(vcl::TCustomForm*, vcl::TCreateParams& params) {
  // WS_EX_APPWINDOW gives the window its own task-bar button, while WS_EX_TOOLWINDOW would keep it
  // off the task bar; hence one is added and the other cleared.
  params.ExStyle = (params.ExStyle | vcl::WS_EX_APPWINDOW) & ~vcl::WS_EX_TOOLWINDOW;
  params.WndParent = vcl::GetDesktopWindow();
}

void CFxShowWindows::CreateRuntimePopupFormParams(vcl::TCustomForm* form, vcl::TCreateParams& params) {
  CreatePopupFormParams(form, params);
  if (vcl::Application)
    if (vcl::TCustomForm* main = vcl::Application->MainForm()) RemovePopupChild(main, form);
}

void CFxShowWindows::CreateTestingPopupFormParams(vcl::TCustomForm*, vcl::TCreateParams& params) {
  // Only the style bits change here and the owner window stays as passed in. WS_EX_NOACTIVATE
  // keeps a click from bringing the window to the foreground.
  params.ExStyle = (params.ExStyle & ~vcl::WS_EX_APPWINDOW) | vcl::WS_EX_NOACTIVATE;
}

NativeInt CFxShowWindows::GetAppExtStyle() {
  const vcl::HWND app = ZtApplicationWindow();
  return app ? vcl::GetWindowLong(app, vcl::GWL_EXSTYLE) : 0;
}

// Writes the whole style word, not single bits: a value saved earlier with GetAppExtStyle also
// overwrites every style change made in between.
void CFxShowWindows::SetAppExtStyle(NativeInt exStyle) {
  if (const vcl::HWND app = ZtApplicationWindow()) vcl::SetWindowLong(app, vcl::GWL_EXSTYLE, exStyle);
}

void CFxShowWindows::HideAppOnTaskBar(vcl::HWND wnd) {
  if (!vcl::IsWindow(wnd)) return;
  // The cast comes before the complement so that the mask has the full width of NativeInt. The
  // complement of a 32-bit unsigned constant would widen with zeros and clear the upper half as
  // well.
  vcl::SetWindowLong(wnd, vcl::GWL_EXSTYLE, vcl::GetWindowLong(wnd, vcl::GWL_EXSTYLE) & ~NativeInt(vcl::WS_EX_APPWINDOW));
  vcl::SetWindowPos(wnd, 0, 0, 0, 0, 0, 0xB7);
}

// Sets the bit that HideAppOnTaskBar clears and also removes WS_EX_TOOLWINDOW. A handle that is no
// window, 0 included, is ignored, so callers need not check for a missing application window.
void CFxShowWindows::ShowWindowOnTaskBar(vcl::HWND wnd) {
  if (!vcl::IsWindow(wnd)) return;
  const NativeInt style = vcl::GetWindowLong(wnd, vcl::GWL_EXSTYLE);
  vcl::SetWindowLong(wnd, vcl::GWL_EXSTYLE,
                     (style | NativeInt(vcl::WS_EX_APPWINDOW)) & ~NativeInt(vcl::WS_EX_TOOLWINDOW));
}

void CFxShowWindows::ShowAppOnTaskBar(vcl::HWND wnd) { ShowWindowOnTaskBar(wnd); }

void CFxShowWindows::InitializeApplicationHandle(vcl::HWND wnd) { ShowWindowOnTaskBar(wnd); }

void CFxShowWindows::SetWindowText(vcl::HWND wnd, StringView text) {
  if (vcl::IsWindow(wnd)) vcl::SetWindowText(wnd, text);
}

// Each call with `before` true needs a matching one with false on the same thread, or the wait
// window stays suspended. CFxShowWindows::MessageBox does not make these calls itself.
void CFxShowWindows::MessageBoxHandler(vcl::HWND, bool before) {
  if (before)
    ThreadWaitWinManager().Break();
  else
    ThreadWaitWinManager().UnBreak();
}

void CFxShowWindows::ModalDialogHandler(vcl::HWND, bool before) {
  if (before)
    ThreadWaitWinManager().Break();
  else
    ThreadWaitWinManager().UnBreak();
}

Integer CFxShowWindows::MessageBox(StringView text, StringView caption, Cardinal flags, NativeUInt popupWnd) {
  TWindowsInfoFrame frame(u"MessageBox");
  const vcl::HWND active = ActiveFormHandle();
  WindowsInfoDebug(u"ShowWindows.MessageBox: ActiveWindow - %d", {Int64(active)});
  const vcl::HWND app = ZtApplicationWindow();
  NativeUInt owner;
  // The owner is picked in this order: the top-most marker (0), the caller's window, the active
  // form, the application window. ZtNoParentFormValue passes through the second branch unchanged
  // and is resolved just before the box is shown.
  if (popupWnd == ZtTopMostNoParentFormValue)
    owner = 0;
  else if (popupWnd)
    owner = popupWnd;
  else if (active)
    owner = active;
  else
    owner = app;
  WindowsInfoDebug(u"ShowWindows.MessageBox: TaskActiveWindow - %d", {Int64(owner)});
  // Asked before any window is moved, so a refusal leaves the application window where it was.
  ZtCheckCanShowWindow(String(caption) + u" " + String(text), nullptr);

  // A box over a window on another monitor than the application window's:
  // the application window moves to that monitor's centre meanwhile.
  TRect appRect;
  bool appMoved = false;
  if (active && app && vcl::MonitorFromWindow(active, vcl::MONITOR_DEFAULTTONEAREST) !=
                           vcl::MonitorFromWindow(app, vcl::MONITOR_DEFAULTTONEAREST)) {
    vcl::TMonitorInfo info;
    if (vcl::GetMonitorInfo(vcl::MonitorFromWindow(active, vcl::MONITOR_DEFAULTTONEAREST), info) &&
        vcl::GetWindowRect(app, appRect)) {
      // A monitor spanning 1920 to 3840 across and 0 to 1080 down gives (2880, 540). That is where
      // the top left corner of the application window goes; SWP_NOSIZE keeps its size.
      const TPoint centre((info.rcMonitor.Left + info.rcMonitor.Right) / 2,
                          (info.rcMonitor.Top + info.rcMonitor.Bottom) / 2);
      vcl::SetWindowPos(app, 0, centre.X, centre.Y, 0, 0,
                        vcl::SWP_NOSIZE | vcl::SWP_NOZORDER | vcl::SWP_NOREDRAW | vcl::SWP_NOACTIVATE);
      appMoved = true;
    }
  }
  // The clean-up sits in a destructor so that it runs after the box has returned its result and
  // also when an exception leaves the method.
  struct TRestore {
    bool Moved;
    vcl::HWND App;
    TRect Rect;
    vcl::HWND Active;
    ~TRestore() {
      if (Moved && vcl::IsWindow(App))
        vcl::SetWindowPos(App, 0, (Rect.Left + Rect.Right) / 2, (Rect.Top + Rect.Bottom) / 2, 0, 0,
                          vcl::SWP_NOSIZE | vcl::SWP_NOZORDER | vcl::SWP_NOREDRAW | vcl::SWP_NOACTIVATE);
      // The window that was active may have been closed or hidden while the box was open, so its
      // state is checked again before it is activated.
      if (Active && vcl::IsWindow(Active) && vcl::IsWindowVisible(Active)) vcl::SetActiveWindow(Active);
    }
  } restore{appMoved, app, appRect, active};

  // The other windows of the thread are disabled by the box's own modal
  // loop, which also gives the activation and the focus back.
  if (vcl::Application && vcl::Application->MainForm() && vcl::Application->MainForm()->UseRightToLeftReading())
    flags |= vcl::MB_RTLREADING;
  // The marker is not a window handle and must not reach the platform. It becomes 0 without
  // MB_TOPMOST, whereas an owner that is already 0 gets the flag: that is the case for
  // ZtTopMostNoParentFormValue, and also for `popupWnd` 0 with neither an active form nor an
  // application window.
  if (owner == ZtNoParentFormValue)
    owner = 0;
  else if (owner == 0)
    flags |= vcl::MB_TOPMOST;
  return vcl::MessageBox(vcl::HWND(owner), text, caption, flags);
}

}  // namespace zt
