/*
 * Makes the highlighter class known to the VCL class registry.
 */
#include "base/lib/paspar/uZtSynSQLSyn.h"

namespace zt {

void InitializeZtSynSQLSyn() { vcl::RegisterClasses({TZtSynSQLSyn::StaticClass()}); }

}  // namespace zt
