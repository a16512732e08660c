// `TZtFileIterator`: the file iterator of the product's forms. It adds
// nothing to the framework's iterator (uZCLFileIterator.h).
#pragma once

#include "zt/zcl/uZCLFileIterator.h"

namespace zt {

class TZtFileIterator : public TZCLFileIterator {
  VCL_CLASS(TZtFileIterator, TZCLFileIterator)
  using TZCLFileIterator::TZCLFileIterator;
};

}  // namespace zt
