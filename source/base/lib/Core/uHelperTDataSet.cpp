// Data-set helpers.
#include "base/lib/Core/uHelperTDataSet.h"

namespace zt {

bool HasAutoFields(const vcl::TDataSet& dataSet) {
  return !dataSet.Fields()->LifeCycles().Contains(vcl::lcPersistent);
}

}  // namespace zt
