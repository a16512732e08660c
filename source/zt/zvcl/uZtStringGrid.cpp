// The framework's string grid as forms use it.
#include "zt/zvcl/uZtStringGrid.h"

namespace zt {

TZtStringGrid::TZtStringGrid(vcl::TComponent* aOwner) : TZCLStringGrid(aOwner) {
  TGridOptions options = Options();
  options.Exclude(goVertLine);
  SetOptions(options);
}

}  // namespace zt
