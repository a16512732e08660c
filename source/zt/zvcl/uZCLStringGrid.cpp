// The framework's string grid.
#include "zt/zvcl/uZCLStringGrid.h"

namespace zt {

TZCLCustStringGrid::TZCLCustStringGrid(vcl::TComponent* aOwner) : TZVclStringGrid(aOwner) {}

TZCLCustStringGrid::~TZCLCustStringGrid() = default;

}  // namespace zt
