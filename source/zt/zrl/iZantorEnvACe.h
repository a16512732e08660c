// The environment service: where the framework's files are (the module's
// folder, the optional local working folder and the folders under it) and
// which special user roles apply (developer, system user, wage developer,
// "SecretOLE"). Registered in the top context by the framework's project
// extension; implemented in uZantorEnvACe.h.
#pragma once

#include "zt/zrl/iAppContext.h"

namespace zt {

struct IZtZantorEnvACe : virtual IZtApplicationContextExtension {
  static constexpr TGUID IID = TGUID::Parse("{E13ABA32-1328-4AFA-B21D-438AD054C0A5}");
  // The folder of the module file (the library itself), ending with "/".
  virtual String GetExePath() = 0;
  // $LOCALDIR with a trailing "/", or "" while it is unset or empty.
  virtual String GetLocalDir() = 0;
  // The local folder + "devtools/"; "" without a local folder.
  virtual String GetDevtoolsDir() = 0;
  // The local folder + "defs/exports/", "defs/reports/", "defs/b2bexports/"
  // and "defs/userforms/"; "" without a local folder.
  virtual String GetDefsDir_Export() = 0;
  virtual String GetDefsDir_Report() = 0;
  virtual String GetDefsDir_B2BExport() = 0;
  virtual String GetDefsDir_UserForms() = 0;
  // The local folder + "db/"; GetExePath without a local folder.
  virtual String GetDatabaseDir() = 0;
  // An existing file (links followed).
  virtual bool Exists(StringView fileName) = 0;
  // The absolute, normalised form of `fileName` begins with the local
  // folder (always True without one).
  virtual bool IsFromLocalDir(StringView fileName) = 0;
  virtual bool GetIsSystemUser() = 0;
  virtual void SetIsSystemUser(bool value) = 0;
  virtual bool GetIsDeveloper() = 0;
  virtual void SetIsDeveloper(bool value) = 0;
  virtual bool GetIsWageDeveloper() = 0;
  virtual bool GetIsSecretOle() = 0;
  virtual void SetIsSecretOle(bool value) = 0;
};

}  // namespace zt
