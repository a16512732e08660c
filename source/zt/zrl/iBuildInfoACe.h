// The build-information service: the module's version numbers, hot-fix and
// localisation as the library host reports them. Only the interface lives
// here; the host's service extension implements it.
#pragma once

#include "platform/rtl/RtlInterface.h"
#include "zt/zrl/iAppContext.h"

namespace zt {

struct IZtBuildInfoACe : virtual IZtApplicationContextExtension {
  static constexpr TGUID IID = TGUID::Parse("{82417FCA-43C4-41CC-A420-EE87E59B3648}");
  virtual bool HasHotfix() = 0;
  virtual Integer GetHotfixVersion() = 0;
  virtual Integer GetMajorVersion() = 0;  // 24
  virtual Integer GetMinorVersion() = 0;  // 0
  virtual Integer GetBuildVersion() = 0;  // 11
  // The localisation code ("SK" for the Slovak localisation).
  virtual String GetNationalLocalization() = 0;
  virtual SmallInt GetSystemID() = 0;
  virtual String GetRawSystemCode() = 0;
  // ZtVersionText (zt/zrl/uVers.h).
  virtual String VersionString() = 0;
  virtual String VersionStringWithHotFix() = 0;
  virtual String BuildConfiguration() = 0;
};

}  // namespace zt
