// The thread-pool configuration service: section [AsynchronousTaskProcessing]
// of ZANTOR.CFG: ThreadMaxAge (300 s), ThreadMainCount (1) and
// ThreadExecutingCount (1), each read with its constant default. The
// service does not limit the values; the pool keeps its own bounds
// (uZRLTasks.h).
#pragma once

#include "zt/zrl/iThreadPoolConfigACe.h"
#include "zt/zrl/uCfgReaderACe.h"

namespace zt {

inline constexpr char16_t ZtThreadPoolConfigSection[] = u"AsynchronousTaskProcessing";
inline constexpr Cardinal ZtDefaultThreadMaxAge = 300;
inline constexpr Integer ZtDefaultThreadMainCount = 1;
inline constexpr Integer ZtDefaultThreadExecutingCount = 1;

class TZtThreadPoolConfigACe : public TZtZantorConfigSectionACe, public virtual IZtThreadPoolConfigACe {
 public:
  using inherited = TZtZantorConfigSectionACe;
  ZT_INTERFACE_TABLE(inherited, IZtThreadPoolConfigACe)

  Cardinal GetThreadMaxAge() override { return LockedValue(fThreadMaxAge); }
  Integer GetThreadExecutingCount() override { return LockedValue(fThreadExecutingCount); }
  Integer GetThreadMainCount() override { return LockedValue(fThreadMainCount); }

 protected:
  void AddSectionNames(TStrings* list) override { list->Add(ZtThreadPoolConfigSection); }
  void SetDefaults() override;
  void ReadValues(IZtSectionReader* reader) override;
  void WriteValuesToLog(IZtCfgSectionLog* log) override;

 private:
  Cardinal fThreadMaxAge = ZtDefaultThreadMaxAge;
  Integer fThreadMainCount = ZtDefaultThreadMainCount;
  Integer fThreadExecutingCount = ZtDefaultThreadExecutingCount;
};

}  // namespace zt
