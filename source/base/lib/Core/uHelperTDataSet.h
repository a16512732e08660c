// Whether a data set makes its fields itself when it opens.
#pragma once

#include "platform/db/DbDataSet.h"

namespace zt {

// True when no field of the data set is persistent (defined at design
// time): the data set creates its fields on open and destroys them on close.
bool HasAutoFields(const vcl::TDataSet& dataSet);

}  // namespace zt
