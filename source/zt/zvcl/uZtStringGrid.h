// `TZtStringGrid`: the framework's string grid as forms use it. It follows
// the two display settings the framework's grids share: the row-size mode
// (0 rows of 25 and a header of 30 pixels, 1 the smaller 20 and 25, taken
// when the grid is loaded) and whether vertical lines are drawn. Nothing in
// the module sets them, so the normal heights show and no vertical lines.
#pragma once

#include "zt/zvcl/uZCLStringGrid.h"

namespace zt {

class TZtStringGrid : public TZCLStringGrid {
  VCL_CLASS(TZtStringGrid, TZCLStringGrid)
 public:
  explicit TZtStringGrid(vcl::TComponent* aOwner = nullptr) : TZCLStringGrid(aOwner) {}

 protected:
  bool DrawsVertLines() override;
  Integer GetDefaultRowHeight() override;
  Integer GetDefaultHeaderHeight() override;
};

}  // namespace zt
