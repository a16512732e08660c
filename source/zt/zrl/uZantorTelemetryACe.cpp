// The telemetry settings service.
#include "zt/zrl/uZantorTelemetryACe.h"

#include "platform/rtl/RtlFormat.h"
#include "zt/zrl/uVers.h"

namespace zt {

// Supplies the telemetry settings: a table of defaults by build kind, their loading into the
// fields, the reading of overrides, the log lines and a comparison with the defaults. SetDefaults
// has to run before ReadValues, which passes each field's current value as the fallback.
// ZtTelemetryMeasurementData ties the parts together: its ID forms the key names of a measurement,
// and its interval class picks one of the five default intervals.
TZtTelemetryDefaults ZtTelemetryDefaultsFor(Integer buildKind) {
  switch (buildKind) {
    case 0:
      // The braces follow the member order: Timer, the five intervals by class, the connection log
      // limit, then the two addresses. Here a measurement of class 0 gets 60 and one of classes 1
      // to 4 gets 600.
      return {60, {60, 600, 600, 600, 600}, 600, ZtTelemetryTestingMainURL, ZtTelemetryRoleURL};
    case 1:
      return {600, {600, 3600, 86400, 604800, 2592000}, 86400, ZtTelemetryMainURL, ZtTelemetryRoleURL};
    default:
      ZT_ASSERT_MSG(false, u"uZantorTelemetryACe: unknown build kind");
      return {};
  }
}

Integer TZtZantorTelemetryACe::BuildKind() { return ZtBuildKind(); }

Integer TZtZantorTelemetryACe::GetInterval(TZtTelemetryMeasurements measurement) {
  // The cast turns a negative value into a very large one, so a single comparison refuses both
  // ends of the range before the array is indexed.
  ZT_ASSERT(size_t(measurement) < ZtTelemetryMeasurementCount);
  return LockedValue(fInterval[measurement]);
}

String TZtZantorTelemetryACe::GetRaiseException(TZtTelemetryMeasurements measurement) {
  ZT_ASSERT(size_t(measurement) < ZtTelemetryMeasurementCount);
  return LockedValue(fRaiseException[measurement]);
}

void TZtZantorTelemetryACe::SetDefaults() {
  const TZtTelemetryDefaults d = ZtTelemetryDefaultsFor(BuildKind());
  fEnabled = true;
  fTimer = d.Timer;
  for (size_t m = 0; m < ZtTelemetryMeasurementCount; ++m) {
    // The default follows the measurement's interval class, not its position: with build kind 1 a
    // measurement of class 2 gets 86400.
    fInterval[m] = d.Interval(TZtTelemetryMeasurements(m));
    fRaiseException[m].clear();
  }
  fMaximumRecordsForOneSend = ZtTelemetryDefaultMaximumRecordsForOneSend;
  fMainURL = d.MainURL;
  fRoleURL = d.RoleURL;
  fTelemetryTrySendDays = ZtTelemetryDefaultTrySendDays;
  fTelemetryDataPreservationDays = ZtTelemetryDefaultDataPreservationDays;
  fLabels.clear();
  fAppServerConnectionsLogMaxTimeToSave = d.AppServerConnectionsLogMaxTimeToSave;
}

void TZtZantorTelemetryACe::ReadValues(IZtSectionReader* reader) {
  fEnabled = reader->ReadBool(u"Enabled", fEnabled);
  fTimer = reader->ReadInteger(u"Timer", fTimer);
  for (size_t m = 0; m < ZtTelemetryMeasurementCount; ++m) {
    const char16_t* id = ZtTelemetryMeasurementData[m].ID;
    // The ID is the prefix of both keys: a measurement with the ID Abc would read Abc.Interval and
    // Abc.RaiseException.
    fInterval[m] = reader->ReadInteger(Format(u"%s.Interval", {id}), fInterval[m]);
    fRaiseException[m] = reader->ReadString(Format(u"%s.RaiseException", {id}), fRaiseException[m]);
  }
  fMaximumRecordsForOneSend = reader->ReadInteger(u"MaximumRecordsForOneSend", fMaximumRecordsForOneSend);
  fMainURL = reader->ReadString(u"MainURL", fMainURL);
  fRoleURL = reader->ReadString(u"RoleURL", fRoleURL);
  fTelemetryTrySendDays = reader->ReadInteger(u"TrySendDays", fTelemetryTrySendDays);
  fTelemetryDataPreservationDays = reader->ReadInteger(u"DataPreservationDays", fTelemetryDataPreservationDays);
  fLabels = reader->ReadString(u"Labels", fLabels);
  fAppServerConnectionsLogMaxTimeToSave =
      reader->ReadInteger(u"AppServerConnectionsLogMaxTimeToSave", fAppServerConnectionsLogMaxTimeToSave);
}

void TZtZantorTelemetryACe::WriteValuesToLog(IZtCfgSectionLog* log) {
  log->LogBoolean(u"Enabled", GetEnabled());
  log->LogInteger(u"Timer", GetTimer());
  for (size_t m = 0; m < ZtTelemetryMeasurementCount; ++m) {
    const auto measurement = TZtTelemetryMeasurements(m);
    const char16_t* id = ZtTelemetryMeasurementData[m].ID;
    log->LogInteger(Format(u"%s.Interval", {id}), GetInterval(measurement));
    log->LogString(Format(u"%s.RaiseException", {id}), GetRaiseException(measurement));
  }
  log->LogInteger(u"MaximumRecordsForOneSend", GetMaximumRecordsForOneSend());
  log->LogString(u"MainURL", GetMainURL());
  log->LogString(u"RoleURL", GetRoleURL());
  log->LogInteger(u"TrySendDays", GetTelemetryTrySendDays());
  log->LogInteger(u"DataPreservationDays", GetTelemetryDataPreservationDays());
  log->LogString(u"Labels", GetLabels());
}

// Compares with the defaults of the current build kind, so the same file may give another answer
// under another kind. The labels and the RaiseException texts take no part in it.
bool TZtZantorTelemetryACe::IsSetDefaultValues() {
  TLoadedScope scope(*this);
  const TZtTelemetryDefaults d = ZtTelemetryDefaultsFor(BuildKind());
  if (!GetEnabled()) return false;
  if (GetTimer() != d.Timer) return false;
  if (GetMaximumRecordsForOneSend() != ZtTelemetryDefaultMaximumRecordsForOneSend) return false;
  if (GetMainURL() != d.MainURL || GetRoleURL() != d.RoleURL) return false;
  if (GetTelemetryTrySendDays() != ZtTelemetryDefaultTrySendDays ||
      GetTelemetryDataPreservationDays() != ZtTelemetryDefaultDataPreservationDays)
    return false;
  if (GetAppServerConnectionsLogMaxTimeToSave() != d.AppServerConnectionsLogMaxTimeToSave) return false;
  for (size_t m = 0; m < ZtTelemetryMeasurementCount; ++m)
    if (GetInterval(TZtTelemetryMeasurements(m)) != d.Interval(TZtTelemetryMeasurements(m))) return false;
  return true;
}

}  // namespace zt
