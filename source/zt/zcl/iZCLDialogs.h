// `ZCLDialog`, the one entry through which the framework shows a form
// modally, and the interfaces of modal dialogs.
//
// Around the platform's ShowModal it keeps the framework's rules: the
// interactive check first (non-interactive: the interaction service's
// error, nothing changed); a single or tool-window border shown as a dialog
// border, a sizeable tool window as sizeable (put back afterwards); the
// system menu as the only border icon; the parent as explicit popup
// parent; a screen-centred form centred on the work area of the monitor
// nearest the parent's (or its own) top-left corner; the calling thread's
// wait window suspended; the application's task-bar button hidden for a
// dialog without parent (ZtNoParentForm); the parent veiled by the blur
// cover (BlurDialog) unless the form opts out. Everything it changes on
// the parent and the application is restored on every exit. The modal
// loop runs on the main thread: a caller on another thread waits for the
// result. Logs: "WindowsInfo" and "ModalWindows"; the user-interaction
// profiler when one is set up.
#pragma once

#include "platform/vcl/VclForms.h"
#include "zt/zrl/iAppContext.h"

namespace zt {

// Runs before the dialog is shown: loads its stored properties.
struct IZtCutomModalDialog : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{F2491324-A6BC-475F-A31D-F358CC98C6B3}");
  virtual void DialogLoadProperties() = 0;
};

// Marks forms with the modal-dialog look.
struct IZtModalDialogLook : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{25427AE4-AB38-419B-B1D8-BE4C39CCA07B}");
};

// Marks a form whose parent is not veiled while it is up.
struct IZtWithoutBlurForm : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{556B4BED-1235-4ADC-B947-B59229DA17B1}");
};

struct ZCLDialog {
  ZCLDialog() = delete;
  // The form's modal result. The parent: a form, nil or a special parent
  // value. A nil form or a form as its own parent is an assertion failure.
  static Integer ShowModal(vcl::TCustomForm* form, TObject* parentForm);
  // With the form GetParentForm finds for the control.
  static Integer ShowModal(vcl::TCustomForm* form, vcl::TControl* parentControl);
  // The first control from `control` up that is a form (assertions: the
  // control is given, and every control on the way has a parent).
  static vcl::TCustomForm* GetParentForm(vcl::TControl* control);
  // The popup parent set, the platform's ShowModal on the main thread
  // (ZtShowOnGuiThread: from another thread only while the main thread
  // pumps messages, else refused at once).
  static Integer InternalShowModal(vcl::TCustomForm* form, vcl::TCustomForm* parent);
};

// Unit finalisation: the cached profiler goes.
void FinalizeZCLDialogs();

}  // namespace zt
