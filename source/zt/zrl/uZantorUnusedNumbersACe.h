// The unused-numbers cleaner settings: section [UnusedNumbers] of
// ZANTOR.CFG. The four intervals and counts are clamped reads (a value
// below the minimum reads as the minimum; a value that is no integer reads
// as the default); the configuration log shows only CleanInterval and
// CleanCorrectedTimeDelta.
#pragma once

#include "zt/zrl/iZantorUnusedNumbersACe.h"
#include "zt/zrl/uCfgReaderACe.h"

namespace zt {

inline constexpr char16_t ZtUnusedNumbersSection[] = u"UnusedNumbers";

class TZtZantorUnusedNumbersACe : public TZtZantorConfigSectionACe,
                                  public virtual IZtZantorUnusedNumbersACe {
 public:
  using inherited = TZtZantorConfigSectionACe;
  ZT_INTERFACE_TABLE(inherited, IZtZantorUnusedNumbersACe)

  Integer CleanInterval() override { return LockedValue(fCleanInterval); }
  Integer CleanCorrectedTimeDelta() override { return LockedValue(fCleanCorrectedTimeDelta); }
  Integer NewOrdNumberTryInterval() override { return LockedValue(fNewOrdNumberTryInterval); }
  Integer MaxProcessed() override { return LockedValue(fMaxProcessed); }
  bool CleanerDeactivate() override { return LockedValue(fCleanerDeactivate); }

 protected:
  void AddSectionNames(TStrings* list) override { list->Add(ZtUnusedNumbersSection); }
  void SetDefaults() override;
  void ReadValues(IZtSectionReader* reader) override;
  void WriteValuesToLog(IZtCfgSectionLog* log) override;

 private:
  Integer fCleanInterval = 20;
  Integer fCleanCorrectedTimeDelta = 30;
  Integer fNewOrdNumberTryInterval = 30;
  Integer fMaxProcessed = 20;
  bool fCleanerDeactivate = false;
};

}  // namespace zt
