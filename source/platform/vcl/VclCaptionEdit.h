// The edit in which list views and tree views let the user change an
// item's caption in place.
//
// `Start` places it over the caption (bounds in the view's client
// coordinates), fills it with the text, selects it all and gives it the
// focus. Enter or the loss of the focus ends the edit with the text
// (`OnDone(text, true)`), Esc ends it without (`OnDone(old text, false)`);
// either way it hides and the focus goes back to the view. `Finish` ends
// it from the program. One edit serves a view for all its edits; it ends
// once however it is ended (a handler that ends it again does nothing).
#pragma once

#include <functional>

#include "platform/vcl/VclStdCtrls.h"

namespace vcl {

class TCaptionEdit : public TCustomEdit {
  VCL_CLASS(TCaptionEdit, TCustomEdit)
  // (text, accepted)
  using TDoneProc = std::function<void(const String&, bool)>;

  // Parented to `view`, hidden until Start.
  explicit TCaptionEdit(TWinControl* view);

  void Start(const TRect& bounds, StringView text, TDoneProc done);
  // Ends a running edit (with the text when `accept`).
  void Finish(bool accept);
  // Forgets a running edit without telling anyone (its view is going).
  void Abandon() {
    fEditing = false;
    fDone = nullptr;
  }
  bool Editing() const { return fEditing; }

  void WndProc(TMessage& message) override;

 private:
  TWinControl* fView;
  TDoneProc fDone;
  String fOriginal;
  bool fEditing = false;
};

}  // namespace vcl
