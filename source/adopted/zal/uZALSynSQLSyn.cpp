/*
 * Registers the SQL highlighter's class once at start-up, for lookup by name.
 */
#include "adopted/zal/uZALSynSQLSyn.h"

namespace zt {

void InitializeZALSynSQLSyn() { vcl::RegisterClasses({TZALSynSQLSyn::StaticClass()}); }

}  // namespace zt
