/*
 * Shows a title and description in a hint window that is created on the first non-empty show and
 * reused after that. Hiding only releases the window's handle, so visibility is judged from the
 * handle and not from the pointer.
 */
#include "platform/vcl/VclCustomHint.h"

namespace vcl {

TCustomHint::TCustomHint(TComponent* owner) : TComponent(owner) {}

TCustomHint::~TCustomHint() {
  // The window is created without an owner, so this delete is what frees it.
  THintWindow* window = fWindow;
  fWindow = nullptr;
  delete window;
}

String TCustomHint::HintText() const {
  if (fDescription.empty()) return fTitle;
  if (fTitle.empty()) return fDescription;
  return fTitle + u"\r\n" + fDescription;
}

void TCustomHint::ShowHint(TControl* control) {
  if (!control) return;
  ShowHint(control->ClientToScreen(TPoint(0, control->Height())));
}

void TCustomHint::ShowHint(TPoint screenPoint) {
  const String text = HintText();
  if (text.empty()) {
    HideHint();
    return;
  }
  if (!fWindow) fWindow = new THintWindow(nullptr);
  TRect r = fWindow->CalcHintRect(Screen ? Screen->Width() : 0, text);
  r.Offset(screenPoint.X, screenPoint.Y);
  fWindow->ActivateHint(r, text);
}

void TCustomHint::HideHint() {
  if (fWindow) fWindow->ReleaseHandle();
}

bool TCustomHint::Showing() const { return fWindow && fWindow->HandleAllocated() && IsWindowVisible(fWindow->Handle()); }

}  // namespace vcl
