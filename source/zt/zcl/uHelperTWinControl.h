// Framework operations on the platform's controls and forms: focusing that
// respects tab sheets and the form's state, visibility through tab sheets,
// the path of tabbed containers, handle destruction for recreation, and the
// blur cover that veils a parent form while a dialog is up over it.
//
// Tab sheets and page controls are recognised by their interfaces
// (IZCLTabSheet, IZCLPageControl, iControls.h), whatever class implements
// them.
//
// The blur cover: `BlurDialog` lays a white child window at alpha 180 over
// the whole client area of the parent form when the client setting
// ModalDialogVeil is on (a context without client settings: no cover);
// `UnblurDialog` removes one again. The cover is a borderless form named
// "_blurer" among the parent's controls; it is never activated and never
// takes the focus, and it keeps its bounds (it does not follow a later
// resize). Covers of nested dialogs stack. GUI thread only.
#pragma once

#include "platform/vcl/VclForms.h"
#include "zt/zcl/iControls.h"
#include "zt/zrl/iAppContext.h"

namespace zt {

// A hidden control that can be asked to show itself when a path to it is
// revealed.
struct IZtShowHiddenControl : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{961F76E5-B64C-4950-88DD-3F83187BD1F1}");
  virtual void ShowHiddenControl() = 0;
};

// Marks the site forms.
struct IZtSiteFormMarker : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{04CFBAA0-357B-4136-9C54-8843FD67869E}");
};

// The control can take the focus and its top-level form is visible and
// enabled.
bool CanFocusInForm(vcl::TWinControl* control);
// Focuses the control when CanFocusInForm.
void TrySetFocus(vcl::TWinControl* control);
// Makes the way to the component visible: its tab sheets become the
// active pages of their page controls; a form without parent counts when
// it is enabled. Whether the way is open.
bool RevealPath(vcl::TComponent* component);
// TrySetFocus when RevealPath succeeds (window controls only).
void RevealAndFocus(vcl::TComponent* component);
// Visible, and every tab sheet on the way up is its page control's active
// page.
bool IsOnVisiblePage(vcl::TWinControl* control);
// The names of the tabbed containers above the control, "." between them
// ("TSiteForm" first when the way ends in a site form); empty when none.
String TabbedParentPath(vcl::TWinControl* control);
// False for nil; true for a child at any depth.
bool ContainsControl(vcl::TWinControl* container, vcl::TControl* control);
// The active window (CFxShowWindows::ActiveWindowHandle) is the control's
// window or the window of one of its parents.
bool ContainsActiveWindow(vcl::TWinControl* control);
void CallSelectNext(vcl::TWinControl* container, vcl::TWinControl* current, bool goForward, bool checkTabStop);
// Before a control that is enabled and holds its form's focus (itself or a
// control inside it) is disabled: the focus moves on to the next control
// of the form's tab order that can take it, so that the person keeps a
// focused control. Nothing when there is none.
void FocusNextBeforeDisabling(vcl::TWinControl* control);
// Destroys the window handle, marked as recreating meanwhile (unless it
// has none or is recreating already).
void DestroyHandleForRecreate(vcl::TWinControl* control);

// ShowScrollBar and SetScrollInfo on the window (the SetScrollInfo
// result); while a custom style is active (styles on, not the system
// style) the window's frame is painted again (WM_NCPAINT).
Integer SetStyledScrollInfo(vcl::TWinControl* control, vcl::HWND wnd, Integer bar, const vcl::TScrollInfo& info,
                            bool redraw);

// --- the blur cover ---------------------------------------------------------------------

inline constexpr char16_t ZtBlurerName[] = u"_blurer";
inline constexpr vcl::TColor ZtBlurColor = vcl::clWhite;
inline constexpr Byte ZtBlurAlpha = 180;

class TBluringForm : public vcl::TCustomForm {
  VCL_CLASS(TBluringForm, vcl::TCustomForm)
  explicit TBluringForm(vcl::TComponent* owner = nullptr) : vcl::TCustomForm(owner) {}
  // Turns the new form into a cover of the control's client area.
  void Cover(vcl::TWinControl* control, vcl::TColor color, Byte alphaBlendValue);
};

// A cover over the control (made without owner; UnblurDialog frees it).
void CoverWithBlur(vcl::TWinControl* control, vcl::TColor color, Byte alphaBlendValue);
// A nil context is an assertion failure ("BlurDialog").
void BlurDialog(vcl::TCustomForm* parentForm, IZtApplicationContext* context);
// Frees the first cover among the form's controls; nothing without one.
void UnblurDialog(vcl::TCustomForm* form);

}  // namespace zt
