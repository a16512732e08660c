// The database-client service.
#include "zt/zrl/uZantorServerACe.h"

namespace zt {

// Resets, reads and logs the three client texts; each read passes the field as its own default, so
// SetDefaults has to run first, or a value from an earlier read would outlive a key removed from
// the section.
void TZtZantorServerACe::SetDefaults() {
  fFBClientDLL.clear();
  fOCIDLL.clear();
  fSQLNCLIGUID.clear();
}

void TZtZantorServerACe::ReadValues(IZtSectionReader* reader) {
  fFBClientDLL = reader->ReadString(u"FBClientDLL", fFBClientDLL);
  fOCIDLL = reader->ReadString(u"OCIDLL", fOCIDLL);
  fSQLNCLIGUID = reader->ReadString(u"SQLNCLIGUID", fSQLNCLIGUID);
}

void TZtZantorServerACe::WriteValuesToLog(IZtCfgSectionLog* log) {
  log->LogString(u"FBClientDLL", GetFBClientDLL());
  log->LogString(u"OCIDLL", GetOCIDLL());
  log->LogString(u"SQLNCLIGUID", GetSQLNCLIGUID());
}

}  // namespace zt
