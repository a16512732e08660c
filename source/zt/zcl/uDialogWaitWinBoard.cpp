// A wait board in the caption of a dialog.
#include "zt/zcl/uDialogWaitWinBoard.h"

#include "platform/rtl/RtlFormat.h"
#include "platform/vcl/VclForms.h"

namespace zt {

void TZtDialogWaitWinBoard::ShowItem(const TZtWaitWinItem& item) {
  if (!fForm) return;
  // Taken once, before the first change: a later reading would store a composed caption, and
  // HideBoard would put that back.
  if (!fCaptionStored) {
    fCaption = fForm->Caption();
    fCaptionStored = true;
  }
  // Starting from the stored caption makes entries replace one another instead of piling up.
  String caption = fCaption;
  if (!item.Caption.empty()) caption = Format(u"%s - %s", {caption, item.Caption});
  if (!item.Text.empty()) caption = Format(u"%s - %s", {caption, item.Text});
  fForm->SetCaption(caption);
}

void TZtDialogWaitWinBoard::HideBoard() {
  if (fForm && fCaptionStored) fForm->SetCaption(fCaption);
}

void TZtDialogWaitWinBoard::DisposeResources() {
  fForm = nullptr;
  inherited::DisposeResources();
}

}  // namespace zt
