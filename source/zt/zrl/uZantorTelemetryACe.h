// The telemetry settings service: section [Telemetry] of ZANTOR.CFG.
//
// Several defaults depend on the module's build kind (ZtBuildKind): kind 0
// (development) has short intervals and the testing store, kind 1 the long
// intervals and the general collector; another kind is an internal fault
// (assertion failure). The addresses are placeholders under the reserved
// ".example" domain until the real collector is configured in the file.
// The configuration log masks passwords in the addresses.
#pragma once

#include <array>

#include "zt/zrl/iZantorTelemetryACe.h"
#include "zt/zrl/uCfgReaderACe.h"

namespace zt {

inline constexpr char16_t ZtTelemetrySection[] = u"Telemetry";
inline constexpr char16_t ZtTelemetryTestingMainURL[] = u"https://telemetry-test.velto-software.example/store/records";
inline constexpr char16_t ZtTelemetryMainURL[] = u"https://telemetry.velto-software.example/collect";
inline constexpr char16_t ZtTelemetryRoleURL[] = u"https://telemetry.velto-software.example/roles";
inline constexpr Integer ZtTelemetryDefaultMaximumRecordsForOneSend = 50;
inline constexpr Integer ZtTelemetryDefaultTrySendDays = 14;
inline constexpr Integer ZtTelemetryDefaultDataPreservationDays = 37;

// The defaults of a build kind (0 or 1; another is an assertion failure).
struct TZtTelemetryDefaults {
  Integer Timer;
  std::array<Integer, 5> Intervals;  // by interval class
  Integer AppServerConnectionsLogMaxTimeToSave;
  const char16_t* MainURL;
  const char16_t* RoleURL;
  Integer Interval(TZtTelemetryMeasurements m) const {
    return Intervals[ZtTelemetryMeasurementData[m].Interval];
  }
};
TZtTelemetryDefaults ZtTelemetryDefaultsFor(Integer buildKind);

class TZtZantorTelemetryACe : public TZtZantorConfigSectionACe, public virtual IZtZantorTelemetryACe {
 public:
  using inherited = TZtZantorConfigSectionACe;
  ZT_INTERFACE_TABLE(inherited, IZtZantorTelemetryACe)

  bool GetEnabled() override { return LockedValue(fEnabled); }
  Integer GetTimer() override { return LockedValue(fTimer); }
  // A measurement outside the table is an assertion failure.
  Integer GetInterval(TZtTelemetryMeasurements measurement) override;
  Integer GetMaximumRecordsForOneSend() override { return LockedValue(fMaximumRecordsForOneSend); }
  String GetMainURL() override { return LockedValue(fMainURL); }
  String GetRoleURL() override { return LockedValue(fRoleURL); }
  String GetLabels() override { return LockedValue(fLabels); }
  Integer GetTelemetryTrySendDays() override { return LockedValue(fTelemetryTrySendDays); }
  Integer GetTelemetryDataPreservationDays() override {
    return LockedValue(fTelemetryDataPreservationDays);
  }
  String GetRaiseException(TZtTelemetryMeasurements measurement) override;
  bool IsSetDefaultValues() override;
  Integer GetAppServerConnectionsLogMaxTimeToSave() override {
    return LockedValue(fAppServerConnectionsLogMaxTimeToSave);
  }

 protected:
  void AddSectionNames(TStrings* list) override { list->Add(ZtTelemetrySection); }
  void SetDefaults() override;
  void ReadValues(IZtSectionReader* reader) override;
  void WriteValuesToLog(IZtCfgSectionLog* log) override;
  // ZtBuildKind(); a test may pretend another kind.
  virtual Integer BuildKind();

 private:
  bool fEnabled = true;
  Integer fTimer = 0;
  std::array<Integer, ZtTelemetryMeasurementCount> fInterval{};
  Integer fMaximumRecordsForOneSend = ZtTelemetryDefaultMaximumRecordsForOneSend;
  String fMainURL;
  String fRoleURL;
  Integer fTelemetryTrySendDays = ZtTelemetryDefaultTrySendDays;
  Integer fTelemetryDataPreservationDays = ZtTelemetryDefaultDataPreservationDays;
  std::array<String, ZtTelemetryMeasurementCount> fRaiseException;
  String fLabels;
  Integer fAppServerConnectionsLogMaxTimeToSave = 0;
};

}  // namespace zt
