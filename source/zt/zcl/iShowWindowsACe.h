// The framework's window-level decisions shared by its forms: which window
// counts as the active one, how modal, top-most and popup forms build their
// windows, hiding the application's task-bar button around dialogs without
// a parent, the suspension of the wait window around message boxes and
// modal dialogs, and the one call of the platform's message box
// (`CFxShowWindows::MessageBox`).
//
// Parents of message boxes and modal dialogs are forms, nil, or one of two
// special values that are never forms: `ZtNoParentForm()` (no owner
// window) and `ZtTopMostNoParentForm()` (no owner window, top-most).
//
// Diagnostics go to the "WindowsInfo" log. The operations act on the
// calling thread's windows (the main thread's) and never raise, except
// MessageBox, which reports a window that cannot be shown.
#pragma once

#include "platform/vcl/VclControls.h"
#include "zt/zrl/iAppContext.h"
#include "zt/zrl/iInteractiveACe.h"

namespace vcl {
class TCustomForm;
}

namespace zt {

inline constexpr NativeUInt ZtNoParentFormValue = 0xEFFFFFFF;
inline constexpr NativeUInt ZtTopMostNoParentFormValue = 0xDFFFFFFF;
inline TObject* ZtNoParentForm() { return reinterpret_cast<TObject*>(ZtNoParentFormValue); }
inline TObject* ZtTopMostNoParentForm() { return reinterpret_cast<TObject*>(ZtTopMostNoParentFormValue); }
inline bool ZtIsSpecialParentForm(const void* parent) {
  const auto value = reinterpret_cast<NativeUInt>(parent);
  return value == ZtNoParentFormValue || value == ZtTopMostNoParentFormValue;
}
// The form behind a parent argument: nil for nil, a special value or an
// object that is no form.
vcl::TCustomForm* ZtRealParentForm(TObject* parent);

// The form is shown with the desktop as owner window.
struct IZtShowWithoutPopupForm : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{FFCC7418-0486-4BA5-AEDE-BDC16F50930C}");
  virtual bool GetShowWithoutPopupForm() = 0;
  virtual void SetShowWithoutPopupForm(bool value) = 0;
};

// The form is shown top-most with the desktop as owner window.
struct IZtShowTopMostForm : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{AC0CB17F-2DB7-4D56-91A7-6C9032E34827}");
  virtual bool GetShowTopMostForm() = 0;
  virtual void SetShowTopMostForm(bool value) = 0;
};

// Marks a form that may appear over the splash screen.
struct IZtOverSplashForm : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{D7D53B06-F6AF-4A70-A220-172385A0AA4C}");
};

// Marks a tool form.
struct IZtToolForm : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{65B56B08-F734-4FC3-8ED3-EE42760BB6C6}");
};

struct CFxShowWindows {
  CFxShowWindows() = delete;

  // The window to treat as active: the thread's active window, else the
  // last active popup of the application window; an invisible window and
  // the application window itself count as none (0).
  static vcl::HWND ActiveFormHandle();
  // The form of ActiveFormHandle (nil when it is no form).
  static vcl::TCustomForm* ActiveForm();
  // The first visible window from the active window down the z-order.
  static vcl::HWND ActiveWindowHandle();

  static void CreateModalFormParams(vcl::TCustomForm* form, vcl::TCreateParams& params);
  static void CreateModalFormParamsWithoutPopupForm(vcl::TCustomForm* form, vcl::TCreateParams& params);
  static void CreateModalFormTopMostForm(vcl::TCustomForm* form, vcl::TCreateParams& params);
  static void CreatePopupFormParams(vcl::TCustomForm* form, vcl::TCreateParams& params);
  // CreatePopupFormParams, then the form leaves the popup children of the
  // application's main form (when there is one): its window is the
  // desktop's and does not follow the main form's.
  static void CreateRuntimePopupFormParams(vcl::TCustomForm* form, vcl::TCreateParams& params);
  static void CreateTestingPopupFormParams(vcl::TCustomForm* form, vcl::TCreateParams& params);

  // The application window's extended style (0 without one).
  static NativeInt GetAppExtStyle();
  static void SetAppExtStyle(NativeInt exStyle);
  static void HideAppOnTaskBar(vcl::HWND wnd);
  static void ShowWindowOnTaskBar(vcl::HWND wnd);
  static void ShowAppOnTaskBar(vcl::HWND wnd);
  static void InitializeApplicationHandle(vcl::HWND wnd);
  static void SetWindowText(vcl::HWND wnd, StringView text);
  // Before: the calling thread's wait window is suspended; after: resumed.
  static void MessageBoxHandler(vcl::HWND popupWnd, bool before);
  static void ModalDialogHandler(vcl::HWND popupWnd, bool before);

  // The platform's message box over `popupWnd` (a window, 0, or a special
  // parent value); its result (0 when it failed).
  static Integer MessageBox(StringView text, StringView caption, Cardinal flags, NativeUInt popupWnd);
};

// The interactive check of the framework's windows: the interaction
// service of the top context refuses a window in non-interactive mode
// (its error). Without the service the window kernel's own gate decides.
void ZtCheckCanShowWindow(StringView windowName, IZtCannotShowFormErrorMessage* errorMessage);

// The application window (0 in a library) and whether it is visible.
vcl::HWND ZtApplicationWindow();
bool ZtApplicationWindowVisible();

}  // namespace zt
