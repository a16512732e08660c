// `TZtListBox`: the framework list box that keeps its multiple selection
// when its window is made again (a changed window style re-creates it): the
// selected indexes are noted when the window goes and selected again when
// the new one is made. A single-select list is left to the platform. It is
// painted through the platform's list-box style hook, registered for the
// class by the unit.
#pragma once

#include <optional>
#include <vector>

#include "zt/zcl/uZCLListBox.h"

namespace zt {

class TZtListBox : public TZCLListBox {
  VCL_CLASS(TZtListBox, TZCLListBox)
  explicit TZtListBox(vcl::TComponent* aOwner = nullptr) : TZCLListBox(aOwner) {}

 protected:
  void CreateWnd() override;
  void DestroyWnd() override;

 private:
  // The selected indexes, ascending, while the window is being made again.
  std::optional<std::vector<Integer>> fRestoreSelectedList;
};

void InitializeZtListBox();
void FinalizeZtListBox();

}  // namespace zt
