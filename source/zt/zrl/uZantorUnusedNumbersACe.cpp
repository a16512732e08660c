// The unused-numbers cleaner settings.
#include "zt/zrl/uZantorUnusedNumbersACe.h"

#include <limits>

namespace zt {

namespace {
// Resets, reads and logs the cleaner's settings. The four numbers are read with kMaxInteger as
// upper bound, so in effect just the minimum limits them, and their fallback is a literal that has
// to agree with SetDefaults and the header's initialisers; the flag falls back to its current
// value instead.
constexpr Integer kMaxInteger = std::numeric_limits<Integer>::max();
}  // namespace

void TZtZantorUnusedNumbersACe::SetDefaults() {
  fCleanInterval = 20;
  fCleanCorrectedTimeDelta = 30;
  fNewOrdNumberTryInterval = 30;
  fMaxProcessed = 20;
  fCleanerDeactivate = false;
}

void TZtZantorUnusedNumbersACe::ReadValues(IZtSectionReader* reader) {
  // With the minimum of 10 a configured 5 is read as 10, while a text such as abc gives 20.
  fCleanInterval = reader->ReadInteger(u"CleanInterval", 10, kMaxInteger, 20);
  fCleanCorrectedTimeDelta = reader->ReadInteger(u"CleanCorrectedTimeDelta", 10, kMaxInteger, 30);
  fNewOrdNumberTryInterval = reader->ReadInteger(u"NewOrdNumberTryInterval", 1, kMaxInteger, 30);
  fMaxProcessed = reader->ReadInteger(u"MaxProcessed", 1, kMaxInteger, 20);
  fCleanerDeactivate = reader->ReadBool(u"CleanerDeactivate", fCleanerDeactivate);
}

void TZtZantorUnusedNumbersACe::WriteValuesToLog(IZtCfgSectionLog* log) {
  log->LogInteger(u"CleanInterval", CleanInterval());
  log->LogInteger(u"CleanCorrectedTimeDelta", CleanCorrectedTimeDelta());
}

}  // namespace zt
