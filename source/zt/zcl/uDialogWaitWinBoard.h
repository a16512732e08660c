// A wait board in the caption of a dialog: "<caption> - <entry caption> -
// <entry text>", the parts that are empty left out; hiding puts the
// dialog's own caption back.
#pragma once

#include "zt/zcl/uWaitWin.h"

namespace vcl {
class TCustomForm;
}

namespace zt {

class TZtDialogWaitWinBoard : public TZtWaitWinBoard {
 public:
  explicit TZtDialogWaitWinBoard(vcl::TCustomForm* form) : fForm(form) {}
  void ShowItem(const TZtWaitWinItem& item) override;
  void HideBoard() override;

 protected:
  void DisposeResources() override;

 private:
  vcl::TCustomForm* fForm;
  String fCaption;
  bool fCaptionStored = false;
};

}  // namespace zt
