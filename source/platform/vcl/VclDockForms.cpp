// The floating dock form and the floating of a control into one.
#include "platform/vcl/VclDockForms.h"

#include "platform/rtl/RtlException.h"
#include "platform/vcl/VclStdCtrls.h"

namespace vcl {

TCustomDockForm::TCustomDockForm(TComponent* owner) : TCustomForm(owner) {
  SetBorderStyle(bsSizeToolWin);
  SetBorderIcons(TBorderIcons{biSystemMenu});
}

void TCustomDockForm::WndProc(TMessage& message) {
  switch (message.Msg) {
    case CM_DIALOGKEY:
      // Escape reaches the form only when the focused control does not
      // want it; an edit keeps it to drop what was typed (a cell editor
      // closes so, and the next Escape closes the form).
      if (Word(message.WParam) == VK_ESCAPE && GetKeyState(VK_MENU) >= 0 &&
          !dynamic_cast<TCustomEdit*>(ActiveControl())) {
        Close();
        message.Result = 1;
        return;
      }
      break;
    case CM_CONTROLLISTCHANGE:
      // Told before the control leaves: the last one leaving empties the
      // form, which has nothing more to show.
      if (message.LParam == 0 && ControlCount() == 1 && Controls(0) == reinterpret_cast<TControl*>(message.WParam) &&
          !ComponentState().Contains(csDestroying))
        Release();
      break;
    default:
      break;
  }
  TCustomForm::WndProc(message);
}

TDragDockObject::TDragDockObject(TControl* control) : TDragControlObject(control) { GetCursorPos(fStart); }

void TDragDockObject::Finished(TObject*, Integer, Integer, bool accepted) {
  if (accepted || Cancelling() || !Control()) return;
  auto* form = dynamic_cast<TCustomDockForm*>(Control()->Parent());
  if (!form) return;
  const TPoint end = DragPos();
  form->SetBounds(form->Left() + end.X - fStart.X, form->Top() + end.Y - fStart.Y, form->Width(), form->Height());
}

TCustomForm* ManualFloat(TControl* control, TCustomFormClass siteClass, const TRect& screenRect) {
  if (!control) throw rtl::EInvalidOperation(u"No control to float");
  if (!siteClass) siteClass = TCustomFormClass::Of<TCustomDockForm>();
  TCustomForm* form = siteClass.Create(Application);
  try {
    form->SetBounds(screenRect.Left, screenRect.Top, form->Width(), form->Height());
    form->SetClientSize({screenRect.Width(), screenRect.Height()});
    control->SetBounds(0, 0, screenRect.Width(), screenRect.Height());
    control->SetParent(form);
  } catch (...) {
    // The form frees its controls with it: the control leaves it first.
    if (control->Parent() == form) control->SetParent(nullptr);
    rtl::FreeObject(form);
    throw;
  }
  return form;
}

}  // namespace vcl
