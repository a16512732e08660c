// The build-information service.
#include "zt/zrl/uBuildInfoACe.h"

#include "base/lib/Core/uCoreFunc.h"
#include "platform/rtl/RtlFormat.h"
#include "zt/zrl/iLocalization.h"
#include "zt/zrl/iVeltoSystem.h"
#include "zt/zrl/iZRLFileUtils.h"
#include "zt/zrl/iZRLSystem.h"
#include "zt/zrl/uVers.h"

namespace zt {

Integer TZtBuildInfoACe::GetMajorVersion() { return ZtVersionMajor(); }
Integer TZtBuildInfoACe::GetMinorVersion() { return ZtVersionMinor(); }
String TZtBuildInfoACe::GetNationalLocalization() { return CFxLocalization::CurrentCode(); }
SmallInt TZtBuildInfoACe::GetSystemID() { return SmallInt(ZRLVeltoSystem::SystemID() & 0xFF); }
String TZtBuildInfoACe::GetRawSystemCode() { return ZRLVeltoSystem::RawSystemCode(); }
String TZtBuildInfoACe::VersionString() { return ZtVersionText(); }

String TZtBuildInfoACe::VersionStringWithHotFix() {
  TLoadedScope scope(*this);
  if (!HasHotfix()) return VersionString();
  return Format(ZtVersionWithHotfixFormat,
                {GetMajorVersion(), GetMinorVersion(), GetBuildVersion(), GetHotfixVersion(), u""});
}

String TZtBuildInfoACe::DefaultConfigFileName() {
  const String module = ZRLFile::ToSystemPath(ZRLSystem::GetDLLName(ZRLSystem::HInstance()));
  const size_t slash = module.find_last_of(u'/');
  const String folder = slash == String::npos ? String() : module.substr(0, slash + 1);
  return ZtTidyDirPath(folder) + ZtServicePackFile;
}

}  // namespace zt
