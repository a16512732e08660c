// `TZtStringGrid`: the framework's string grid as forms use it. It follows
// the two display settings the framework's grids share: the row-height mode
// (1: compact rows) and whether vertical lines are drawn. Nothing in the
// module sets them, so rows are 22 pixels high and no vertical lines show.
#pragma once

#include "zt/zvcl/uZCLStringGrid.h"

namespace zt {

class TZtStringGrid : public TZCLStringGrid {
  VCL_CLASS(TZtStringGrid, TZCLStringGrid)
 public:
  explicit TZtStringGrid(vcl::TComponent* aOwner = nullptr);

 protected:
  Integer GetDefaultRowHeight() override { return 22; }
};

}  // namespace zt
