// The in-place caption edit of list views and tree views.
#include "platform/vcl/VclCaptionEdit.h"

namespace vcl {

TCaptionEdit::TCaptionEdit(TWinControl* view) : TCustomEdit(view), fView(view) {
  SetVisible(false);
  SetTabStop(false);
  SetBorderStyle(bsSingle);
  SetParent(view);
}

void TCaptionEdit::Start(const TRect& bounds, StringView text, TDoneProc done) {
  if (fEditing) Finish(true);
  fDone = std::move(done);
  fOriginal = String(text);
  fEditing = true;
  SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
  SetText(text);
  SetVisible(true);
  SelectAll();
  if (CanFocus()) SetFocus();
}

void TCaptionEdit::Finish(bool accept) {
  if (!fEditing) return;
  fEditing = false;
  const String text = accept ? Text() : fOriginal;
  TDoneProc done = std::move(fDone);
  fDone = nullptr;
  // The focus goes back to the view before the edit hides.
  if (Focused() && fView->CanFocus()) fView->SetFocus();
  SetVisible(false);
  if (done) done(text, accept);
}

void TCaptionEdit::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_GETDLGCODE:
      TCustomEdit::WndProc(message);
      message.Result |= DLGC_WANTALLKEYS | DLGC_WANTARROWS;
      return;
    case WM_KEYDOWN:
      if (fEditing && (message.WParam == VK_RETURN || message.WParam == VK_ESCAPE)) {
        Finish(message.WParam == VK_RETURN);
        message.Result = 0;
        return;
      }
      break;
    case WM_CHAR:
      // Enter and Esc typed after the key ended the edit type nothing.
      if (message.WParam == u'\r' || message.WParam == 27) {
        message.Result = 0;
        return;
      }
      break;
    case WM_KILLFOCUS:
      TCustomEdit::WndProc(message);
      Finish(true);
      return;
    default:
      break;
  }
  TCustomEdit::WndProc(message);
}

}  // namespace vcl
