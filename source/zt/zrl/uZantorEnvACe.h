// The environment service (IZtZantorEnvACe).
//
// Inputs: the environment variables LOCALDIR (a folder), ZANTOR_IS_DEVELOPER
// and ZANTOR_IS_SYSTEM_USER (flags: set and not exactly "0" is True), and
// the string values "Development", "SystemUser", "WageDevelopment" and
// "SecretOLE" of the key "\Software\Velto Software\Zantor" under
// HKEY_CURRENT_USER in this system's registry store
// (platform/winapi/WinRegistry.h); a value counts as set only when it holds
// exactly "1". An environment flag that is set wins over the registry.
// A developer is always a system user.
//
// Folders are this system's: "/" between the parts, a trailing "/" on
// every folder returned; a LOCALDIR written with "\" is read with "/".
// Path prefixes compare exactly: file names on this system are
// case-sensitive, so a folder differing only in case is another folder.
//
// Failure: a setter that cannot store its value raises EZtZantorEnvACe;
// removing a value never raises; a read that finds nothing gives False.
// The service's lock is not used; the two cached folders sit behind a
// small lock of their own.
#pragma once

#include <mutex>

#include "zt/zrl/iZantorEnvACe.h"
#include "zt/zrl/uAppContext.h"

namespace zt {

RTL_DECLARE_EXCEPTION(EZtZantorEnvACe, Exception)

inline constexpr char16_t SZtZantorEnvCannotStore[] = u"Nepodarilo sa uložiť hodnotu do registrov windows (%s)";
inline constexpr char16_t ZtZantorRegistryKey[] = u"\\Software\\Velto Software\\Zantor";
inline constexpr char16_t ZtZantorRegDevelopment[] = u"Development";
inline constexpr char16_t ZtZantorRegSystemUser[] = u"SystemUser";
inline constexpr char16_t ZtZantorRegWageDevelopment[] = u"WageDevelopment";
inline constexpr char16_t ZtZantorRegSecretOLE[] = u"SecretOLE";
inline constexpr char16_t ZtEnvLocalDir[] = u"LOCALDIR";
inline constexpr char16_t ZtEnvIsDeveloper[] = u"ZANTOR_IS_DEVELOPER";
inline constexpr char16_t ZtEnvIsSystemUser[] = u"ZANTOR_IS_SYSTEM_USER";

class TZtZantorEnvACe : public TZtApplicationContextExtension, public virtual IZtZantorEnvACe {
 public:
  using inherited = TZtApplicationContextExtension;
  ZT_INTERFACE_TABLE(inherited, IZtZantorEnvACe)

  String GetExePath() override;
  String GetLocalDir() override;
  String GetDevtoolsDir() override;
  String GetDefsDir_Export() override;
  String GetDefsDir_Report() override;
  String GetDefsDir_B2BExport() override;
  String GetDefsDir_UserForms() override;
  String GetDatabaseDir() override;
  bool Exists(StringView fileName) override;
  bool IsFromLocalDir(StringView fileName) override;
  bool GetIsSystemUser() override;
  void SetIsSystemUser(bool value) override;
  bool GetIsDeveloper() override;
  void SetIsDeveloper(bool value) override;
  bool GetIsWageDeveloper() override;
  bool GetIsSecretOle() override;
  void SetIsSecretOle(bool value) override;

  // The environment flag: True and `value` when the variable is set
  // (value: not exactly "0"); False when it is not set.
  static bool ReadEnvironmentFlag(StringView name, bool& value);
  // True exactly when the registry value holds "1".
  static bool ReadRegistryFlag(StringView valueName);
  // True: stores "1" (EZtZantorEnvACe when that fails); False: removes the
  // value (a missing value or key is no error).
  static void WriteRegistryFlag(StringView valueName, bool value);

 private:
  // The local folder + `relative` ("" without a local folder).
  String UnderLocalDir(StringView relative);

  std::mutex fCacheLock;
  String fExePath;
  String fLocalDir;
};

}  // namespace zt
