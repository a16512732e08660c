// `TZtMemorySelectionDialog`: the selection dialog over a memory data set
// (`dtMain`, no fields of its own: descendants define them). The grid is
// read-only. GUI thread only.
#pragma once

#include "base/objrepos/fCustomSelectionDialog.h"

namespace zt {

class TZtMemoryDataset;

class TZtMemorySelectionDialog : public TZtCustomSelectionDialog {
  VCL_CLASS(TZtMemorySelectionDialog, TZtCustomSelectionDialog)
  explicit TZtMemorySelectionDialog(vcl::TComponent* owner = nullptr);

  TZtMemoryDataset* dtMain = nullptr;
};

}  // namespace zt
