// The build-information service (IZtBuildInfoACe): the version numbers fixed
// at build time, the national localisation, the product edition, and the
// number of an installed hotfix, read from the INI file "ServicePack.ver"
// in the module file's own folder (section [SERVICEPACK], key Version;
// 0 or a missing file means no hotfix). Only HasHotfix, GetHotfixVersion and
// VersionStringWithHotFix load the file; the other answers never do.
#pragma once

#include "zt/zrl/iBuildInfoACe.h"
#include "zt/zrl/uCfgReaderACe.h"

namespace zt {

inline constexpr char16_t ZtServicePackFile[] = u"ServicePack.ver";
inline constexpr char16_t ZtServicePackSection[] = u"SERVICEPACK";
inline constexpr Integer ZtBuildVersion = 11;
inline constexpr char16_t ZtVersionWithHotfixFormat[] = u"%d.%d.%d.%d%s";
inline constexpr char16_t ZtBuildConfiguration[] = u"release";

class TZtBuildInfoACe : public TZtConfigSectionACe, public virtual IZtBuildInfoACe {
 public:
  using inherited = TZtConfigSectionACe;
  ZT_INTERFACE_TABLE(inherited, IZtBuildInfoACe)

  bool HasHotfix() override { return LockedValue(fVersion) != 0; }
  Integer GetHotfixVersion() override { return LockedValue(fVersion); }
  Integer GetMajorVersion() override;
  Integer GetMinorVersion() override;
  Integer GetBuildVersion() override { return ZtBuildVersion; }
  String GetNationalLocalization() override;
  // The edition identifier's low byte.
  SmallInt GetSystemID() override;
  String GetRawSystemCode() override;
  String VersionString() override;
  // "24.0.11.<hotfix>" with a hotfix, else VersionString.
  String VersionStringWithHotFix() override;
  String BuildConfiguration() override { return ZtBuildConfiguration; }

 protected:
  // The module file's folder + "ServicePack.ver".
  String DefaultConfigFileName() override;
  void AddSectionNames(TStrings* list) override { list->Add(ZtServicePackSection); }
  void SetDefaults() override { fVersion = 0; }
  void ReadValues(IZtSectionReader* reader) override { fVersion = reader->ReadInteger(u"Version", fVersion); }
  void WriteValuesToLog(IZtCfgSectionLog* log) override { log->LogInteger(u"Version", GetHotfixVersion()); }

 private:
  Integer fVersion = 0;
};

}  // namespace zt
