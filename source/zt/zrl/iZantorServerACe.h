// The database-client service: section [Server] of ZANTOR.CFG (the client
// libraries of the database servers). Implemented in uZantorServerACe.h.
#pragma once

#include "zt/zrl/iAppContext.h"

namespace zt {

struct IZtZantorServerACe : virtual IZtApplicationContextExtension {
  static constexpr TGUID IID = TGUID::Parse("{BD78380E-7786-44A2-A9B9-0DD4F7E31B7E}");
  virtual String GetOCIDLL() = 0;
  virtual String GetFBClientDLL() = 0;
  virtual String GetSQLNCLIGUID() = 0;
};

}  // namespace zt
