// The task service address: section [Tasks] of ZANTOR.CFG, one text, URL
// (empty by default). The configuration log masks a password in it.
#pragma once

#include "zt/zrl/iZantorTasksACe.h"
#include "zt/zrl/uCfgReaderACe.h"

namespace zt {

inline constexpr char16_t ZtTasksSection[] = u"Tasks";

class TZtZantorTasksACe : public TZtZantorConfigSectionACe, public virtual IZtZantorTasksACe {
 public:
  using inherited = TZtZantorConfigSectionACe;
  ZT_INTERFACE_TABLE(inherited, IZtZantorTasksACe)

  // Also the reader of the property URL.
  String GetURL() override { return LockedValue(fURL); }
  String URL() { return GetURL(); }

 protected:
  void AddSectionNames(TStrings* list) override { list->Add(ZtTasksSection); }
  void SetDefaults() override { fURL.clear(); }
  void ReadValues(IZtSectionReader* reader) override { fURL = reader->ReadString(u"URL", fURL); }
  void WriteValuesToLog(IZtCfgSectionLog* log) override { log->LogString(u"URL", GetURL()); }

 private:
  String fURL;
};

}  // namespace zt
