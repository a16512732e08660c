// The database-client service: section [Server] of ZANTOR.CFG; three texts,
// empty by default, read with their current values as defaults and all
// logged.
#pragma once

#include "zt/zrl/iZantorServerACe.h"
#include "zt/zrl/uCfgReaderACe.h"

namespace zt {

inline constexpr char16_t ZtServerSection[] = u"Server";

class TZtZantorServerACe : public TZtZantorConfigSectionACe, public virtual IZtZantorServerACe {
 public:
  using inherited = TZtZantorConfigSectionACe;
  ZT_INTERFACE_TABLE(inherited, IZtZantorServerACe)

  String GetOCIDLL() override { return LockedValue(fOCIDLL); }
  String GetFBClientDLL() override { return LockedValue(fFBClientDLL); }
  String GetSQLNCLIGUID() override { return LockedValue(fSQLNCLIGUID); }

 protected:
  void AddSectionNames(TStrings* list) override { list->Add(ZtServerSection); }
  void SetDefaults() override;
  void ReadValues(IZtSectionReader* reader) override;
  void WriteValuesToLog(IZtCfgSectionLog* log) override;

 private:
  String fFBClientDLL;
  String fOCIDLL;
  String fSQLNCLIGUID;
};

}  // namespace zt
