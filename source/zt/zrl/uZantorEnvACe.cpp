// The environment service.
#include "zt/zrl/uZantorEnvACe.h"

#include "platform/rtl/RtlFormat.h"
#include "platform/winapi/WinEnvironment.h"
#include "platform/winapi/WinRegistry.h"
#include "zt/zrl/iZRLFileUtils.h"
#include "zt/zrl/iZRLSystem.h"

namespace zt {

namespace {

// Answers where the program's folders are and which user flags are set. The folders build on two
// bases, the module's folder and the local folder, each worked out on demand and cached once it is
// not empty. The flags are not cached: each query reads the environment or the registry again, so
// a change shows at the next call. The setters write to the registry only, so a developer or
// system-user variable that is set keeps deciding whatever was stored.
String EnvWithTrailingDelimiter(String path) {
  if (!path.empty() && path.back() != u'/') path.push_back(u'/');
  return path;
}

}  // namespace

String TZtZantorEnvACe::GetExePath() {
  {
    // An empty string marks the cache as unfilled. The inner block releases the lock before the
    // module is looked up, so the lookup does not hold up other callers.
    std::lock_guard lk(fCacheLock);
    if (!fExePath.empty()) return fExePath;
  }
  const String module = ZRLFile::ToSystemPath(ZRLSystem::GetDLLName(ZRLSystem::HInstance()));
  const size_t slash = module.find_last_of(u'/');
  // Adding 1 keeps the slash: "/opt/z/lib.so" gives "/opt/z/". A name without a slash gives "",
  // which leaves the cache unfilled.
  const String folder = slash == String::npos ? String() : module.substr(0, slash + 1);
  std::lock_guard lk(fCacheLock);
  // A thread that finished first keeps its value, so callers see one folder.
  if (fExePath.empty()) fExePath = folder;
  return fExePath;
}

String TZtZantorEnvACe::GetLocalDir() {
  {
    std::lock_guard lk(fCacheLock);
    if (!fLocalDir.empty()) return fLocalDir;
  }
  const String value = ZRLFile::ToSystemPath(GetEnvVarOrEmpty(ZtEnvLocalDir));
  // An unset variable is not remembered; the next call reads the environment again.
  if (value.empty()) return String();
  std::lock_guard lk(fCacheLock);
  if (fLocalDir.empty()) fLocalDir = EnvWithTrailingDelimiter(value);
  return fLocalDir;
}

String TZtZantorEnvACe::UnderLocalDir(StringView relative) {
  const String local = GetLocalDir();
  // Without this test the result would be a bare "devtools/", which would resolve against the
  // current directory.
  return local.empty() ? String() : local + String(relative);
}

String TZtZantorEnvACe::GetDevtoolsDir() { return UnderLocalDir(u"devtools/"); }
String TZtZantorEnvACe::GetDefsDir_Export() { return UnderLocalDir(u"defs/exports/"); }
String TZtZantorEnvACe::GetDefsDir_Report() { return UnderLocalDir(u"defs/reports/"); }
String TZtZantorEnvACe::GetDefsDir_B2BExport() { return UnderLocalDir(u"defs/b2bexports/"); }
String TZtZantorEnvACe::GetDefsDir_UserForms() { return UnderLocalDir(u"defs/userforms/"); }

String TZtZantorEnvACe::GetDatabaseDir() {
  const String local = GetLocalDir();
  // The fallback is the module's folder itself, with no "db/" added.
  return local.empty() ? GetExePath() : local + u"db/";
}

bool TZtZantorEnvACe::Exists(StringView fileName) { return ZRLFile::Exists(fileName); }

bool TZtZantorEnvACe::IsFromLocalDir(StringView fileName) {
  const String full = ZRLFile::GetFullPath(ZRLFile::ToSystemPath(fileName), u"");
  // The local folder in the same absolute, normalised form.
  const String local = GetLocalDir();
  // The trailing slash makes the comparison stop at a folder boundary: with "/data/local/", the
  // file "/data/local2/a" does not match.
  const String prefix = local.empty() ? String() : EnvWithTrailingDelimiter(ZRLFile::GetFullPath(local, u""));
  return full.compare(0, prefix.size(), prefix) == 0;
}

bool TZtZantorEnvACe::ReadEnvironmentFlag(StringView name, bool& value) {
  String text;
  // Leaves `value` untouched when the variable is not set, so callers must test the result first.
  if (!GetEnvVar(name, text)) return false;
  value = text != u"0";
  return true;
}

bool TZtZantorEnvACe::ReadRegistryFlag(StringView valueName) {
  String text;
  return RegReadString(HKEY_CURRENT_USER, ZtZantorRegistryKey, valueName, text) && text == u"1";
}

void TZtZantorEnvACe::WriteRegistryFlag(StringView valueName, bool value) {
  if (!value) {
    // The result is ignored because an absent value already reads as False.
    RegDeleteValue(HKEY_CURRENT_USER, ZtZantorRegistryKey, valueName);
    return;
  }
  if (!RegWriteString(HKEY_CURRENT_USER, ZtZantorRegistryKey, valueName, u"1"))
    throw EZtZantorEnvACe(Format(SZtZantorEnvCannotStore,
                                 {String(u"HKEY_CURRENT_USER/") + ZtZantorRegistryKey + u"/" + String(valueName)}) +
                          u" " + RegLastWriteError());
}

bool TZtZantorEnvACe::GetIsDeveloper() {
  bool flag = false;
  if (ReadEnvironmentFlag(ZtEnvIsDeveloper, flag)) return flag;
  return ReadRegistryFlag(ZtZantorRegDevelopment);
}

bool TZtZantorEnvACe::GetIsSystemUser() {
  // Asked before the system-user flag, so a developer stays a system user even with
  // ZANTOR_IS_SYSTEM_USER set to "0" or after SetIsSystemUser(false).
  if (GetIsDeveloper()) return true;
  bool flag = false;
  if (ReadEnvironmentFlag(ZtEnvIsSystemUser, flag)) return flag;
  return ReadRegistryFlag(ZtZantorRegSystemUser);
}

void TZtZantorEnvACe::SetIsDeveloper(bool value) { WriteRegistryFlag(ZtZantorRegDevelopment, value); }
void TZtZantorEnvACe::SetIsSystemUser(bool value) { WriteRegistryFlag(ZtZantorRegSystemUser, value); }
bool TZtZantorEnvACe::GetIsWageDeveloper() { return ReadRegistryFlag(ZtZantorRegWageDevelopment); }
bool TZtZantorEnvACe::GetIsSecretOle() { return ReadRegistryFlag(ZtZantorRegSecretOLE); }
void TZtZantorEnvACe::SetIsSecretOle(bool value) { WriteRegistryFlag(ZtZantorRegSecretOLE, value); }

}  // namespace zt
