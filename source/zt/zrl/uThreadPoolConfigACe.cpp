// The thread-pool configuration service.
#include "zt/zrl/uThreadPoolConfigACe.h"

namespace zt {

void TZtThreadPoolConfigACe::SetDefaults() {
  fThreadMaxAge = ZtDefaultThreadMaxAge;
  fThreadMainCount = ZtDefaultThreadMainCount;
  fThreadExecutingCount = ZtDefaultThreadExecutingCount;
}

void TZtThreadPoolConfigACe::ReadValues(IZtSectionReader* reader) {
  // A negative age in the file is kept as its unsigned bit pattern.
  fThreadMaxAge = Cardinal(reader->ReadInteger(u"ThreadMaxAge", Integer(ZtDefaultThreadMaxAge)));
  fThreadMainCount = reader->ReadInteger(u"ThreadMainCount", ZtDefaultThreadMainCount);
  fThreadExecutingCount = reader->ReadInteger(u"ThreadExecutingCount", ZtDefaultThreadExecutingCount);
}

void TZtThreadPoolConfigACe::WriteValuesToLog(IZtCfgSectionLog* log) {
  log->LogInteger(u"ThreadMaxAge", Integer(GetThreadMaxAge()));
  log->LogInteger(u"ThreadMainCount", GetThreadMainCount());
  log->LogInteger(u"ThreadExecutingCount", GetThreadExecutingCount());
}

}  // namespace zt
