// `TZtStringGrid`: the framework's string grid as forms use it.
#pragma once

#include "zt/zvcl/uZCLStringGrid.h"

namespace zt {

class TZtStringGrid : public TZCLStringGrid {
  VCL_CLASS(TZtStringGrid, TZCLStringGrid)
 public:
  explicit TZtStringGrid(vcl::TComponent* aOwner = nullptr);
};

}  // namespace zt
