// The framework's string grid as forms use it.
#include "zt/zvcl/uZtStringGrid.h"

#include "zt/zcl/uZCLGridDisplayOptions.h"

namespace zt {

// Takes the grid's look from the shared display options: the row-size option picks the default row
// and header heights, and a value other than 0 or 1 keeps the inherited ones.
bool TZtStringGrid::DrawsVertLines() { return VerticalGridLinesOption(); }

Integer TZtStringGrid::GetDefaultRowHeight() {
  switch (GridRowSizeOption()) {
    case 0: return 25;
    case 1: return 20;
    default: return TZCLStringGrid::GetDefaultRowHeight();
  }
}

Integer TZtStringGrid::GetDefaultHeaderHeight() {
  switch (GridRowSizeOption()) {
    case 0: return 30;
    case 1: return 25;
    default: return TZCLStringGrid::GetDefaultHeaderHeight();
  }
}

}  // namespace zt
