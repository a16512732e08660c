// The framework's string grid (see uZtStringGrid for the display settings it
// follows).
#pragma once

#include "zt/zvcl/uVclGrids.h"

namespace zt {

class TZCLCustStringGrid : public TZVclStringGrid {
  VCL_CLASS(TZCLCustStringGrid, TZVclStringGrid)
 public:
  explicit TZCLCustStringGrid(vcl::TComponent* aOwner = nullptr);
  ~TZCLCustStringGrid() override;
};

class TZCLStringGrid : public TZCLCustStringGrid {
  VCL_CLASS(TZCLStringGrid, TZCLCustStringGrid)
 public:
  using TZCLCustStringGrid::TZCLCustStringGrid;
};

}  // namespace zt
