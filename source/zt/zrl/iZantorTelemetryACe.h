// The telemetry settings service: section [Telemetry] of ZANTOR.CFG -
// whether telemetry is on, how often each of fifteen measurements is taken,
// how records are sent and kept, and where they go. Implemented in
// uZantorTelemetryACe.h.
#pragma once

#include "zt/zrl/iAppContext.h"

namespace zt {

enum TZtTelemetryMeasurements : Byte {
  tmOSVersion,
  tmZantorCfg,
  tmBasicPerformance,
  tmLicenceUsage,
  tmLicenceAppsUsage,
  tmLicenceCfg,
  tmConnectionInfo,
  tmAppServerStart,
  tmApplicationsUsage,
  tmUsedSites,
  tmRoleApps,
  tmFirmParameters,
  tmUsedSitesActions,
  tmCrashInfo,
  tmClientConnections,
};
inline constexpr size_t ZtTelemetryMeasurementCount = 15;

enum TZtTelemetryMeasurementIntervals : Byte { tmiWhenPossible, tmiShort, tmiNormal, tmiLong, tmiVeryLong };

struct TZtTelemetryMeasurementDataR {
  const char16_t* ID;  // the prefix of the measurement's keys
  TZtTelemetryMeasurementIntervals Interval;
};

// Indexed by measurement.
inline constexpr TZtTelemetryMeasurementDataR ZtTelemetryMeasurementData[ZtTelemetryMeasurementCount] = {
    {u"osversion", tmiNormal},
    {u"zantorcfg", tmiNormal},
    {u"basicperformance", tmiShort},
    {u"licenceusage", tmiNormal},
    {u"licenceappsusage", tmiNormal},
    {u"licencecfg", tmiNormal},
    {u"connectioninfo", tmiNormal},
    {u"appserverstart", tmiNormal},
    {u"applicationsusage", tmiNormal},
    {u"usedsites", tmiNormal},
    {u"roleapps", tmiNormal},
    {u"firmparameters", tmiLong},
    {u"usedsiteactions", tmiVeryLong},
    {u"crashinfo", tmiWhenPossible},
    {u"clientconnections", tmiLong},
};

struct IZtZantorTelemetryACe : virtual IZtApplicationContextExtension {
  static constexpr TGUID IID = TGUID::Parse("{D55FA85A-81EF-4A81-A231-00DB8A628F32}");
  virtual bool GetEnabled() = 0;
  virtual Integer GetTimer() = 0;  // seconds
  virtual Integer GetInterval(TZtTelemetryMeasurements measurement) = 0;  // seconds
  virtual Integer GetMaximumRecordsForOneSend() = 0;
  virtual String GetMainURL() = 0;
  virtual String GetRoleURL() = 0;
  virtual String GetLabels() = 0;
  virtual Integer GetTelemetryTrySendDays() = 0;
  virtual Integer GetTelemetryDataPreservationDays() = 0;
  virtual String GetRaiseException(TZtTelemetryMeasurements measurement) = 0;
  // Every setting but the labels and the raise-exception texts has its
  // default value.
  virtual bool IsSetDefaultValues() = 0;
  virtual Integer GetAppServerConnectionsLogMaxTimeToSave() = 0;
};

}  // namespace zt
