// The framework configuration loader.
#include "base/lib/Core/uObjects.h"

#include <cstdlib>
#include <limits>

#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlIniFiles.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iLocalization.h"
#include "zt/zrl/iZALCrypt.h"
#include "zt/zrl/iZRLFileUtils.h"
#include "zt/zrl/iZRLSystem.h"
#include "zt/zrl/iZRLZantorEnv.h"

namespace zt {

// Fills the process-wide settings from the configuration file and then corrects values that are
// out of range or depend on others. InitializeObjects triggers the read through
// ZtLoadModuleConfig, and FinalizeObjects puts the initial values back. The table macro
// ZT_FRAMEWORK_CONFIG drives both the fields and their reading, so a new setting needs just a row
// there unless it also needs a correction.
TZtFrameworkConfig ZtFrameworkConfig;

namespace {

constexpr char16_t SConfigFileName[] = u"ZANTOR.CFG";
constexpr char16_t SDefaultStorageDLL[] = u"ZtStg.dll";
constexpr char16_t SDefaultStorageFile[] = u"Storage";
constexpr Integer kDefaultRecordCount = 250;
constexpr Integer kDefaultByteCount = 100000000;

// Counts nested initialisations: only the first call loads the settings, and only the finalisation
// matching it resets them.
int gInitCount = 0;

// One value by its type, with the default for a missing key.
bool ReadValue(const TMemIniFile& ini, StringView section, StringView key, bool def) {
  return ini.ReadBool(section, key, def);
}
Integer ReadValue(const TMemIniFile& ini, StringView section, StringView key, Integer def) {
  return ini.ReadInteger(section, key, def);
}
String ReadValue(const TMemIniFile& ini, StringView section, StringView key, const String& def) {
  return ini.ReadString(section, key, def);
}

String BlankToEmpty(const String& text) { return Trim(text).empty() ? String() : text; }

}  // namespace

String ZtServerLocaleForLocalization() {
  switch (CFxLocalization::Current()) {
    case CFxLocalization::lkCzech: return u"cs_CZ.cp1250";
    case CFxLocalization::lkSlovak: return u"sk_SK.cp1250";
    case CFxLocalization::lkSwitzer: return u"de_CH.utf8";
  }
  ZT_ASSERT_MSG(false, CFxLocalization::UnknownLocalizationText());
  return String();
}

String ZtTextOrDefault(StringView text, StringView def) { return String(text.empty() ? def : text); }

bool ZtIntfSupports(IInterface* intf, const TGUID& iid) {
  ZT_ASSERT(intf != nullptr);
  return Supports(intf, iid);
}

void ZtReadFrameworkConfig(StringView folder) {
  TZtFrameworkConfig& c = ZtFrameworkConfig;
  // Reset by hand because, when no keys are read, the other fields keep their previous values; a
  // file that is read but lacks the key sets Local to true.
  c.Local = false;
  String base(folder);
  for (char16_t& ch : base)
    if (ch == u'\\') ch = u'/';
  // The name is appended without a delimiter, so the folder must end in one: "C:\zt\" becomes
  // "C:/zt/ZANTOR.CFG".
  const String fileName = base + SConfigFileName;
  if (ZRLFile::IsRegularFile(fileName)) {
    TMemIniFile ini(fileName);
    if (ini.SectionExists(u"Client") && ini.SectionExists(u"Server")) {
      Integer proxyPasswordType = 0;
// Each table row becomes one assignment, and the cast of the default picks the ReadValue overload.
// The Port row, for example, reads key "Port" of section "Server" as an Integer with default 8090.
#define ZT_CONFIG_READ(section, key, field, type, def, initial) \
  c.field = ReadValue(ini, u"" #section, u"" #key, type(def));
      ZT_FRAMEWORK_CONFIG(ZT_CONFIG_READ)
#undef ZT_CONFIG_READ
      proxyPasswordType = ini.ReadInteger(u"HttpProxy", u"ProxyPasswordType", 0);
      if (c.ServerName.empty()) c.ServerName = ZRLSystem::GetHostComputerName();
      c.StorageDLLPath = ZRLFile::GetFullPath(ZtTextOrDefault(c.StorageDLL, SDefaultStorageDLL), base);
      // The absolute value; that of the smallest integer does not fit and
      // stays the largest one.
      c.POSMaxWaitTime = c.POSMaxWaitTime == std::numeric_limits<Integer>::min()
                             ? std::numeric_limits<Integer>::max()
                             : std::abs(c.POSMaxWaitTime);
      if (proxyPasswordType == 1) {
        try {
          String plain = ZALPassword::Unscramble(c.ProxyPassword);
          // The last 5 characters of the unscrambled text are not part of the password: 12
          // characters leave 7, while 5 or fewer leave it empty.
          c.ProxyPassword = plain.size() > 5 ? plain.substr(0, plain.size() - 5) : String();
        } catch (const Exception&) {
          c.ProxyPassword.clear();
        }
      }
    }
  }
  if (BlankToEmpty(c.StorageFile).empty()) c.StorageFile = SDefaultStorageFile;
  // Local mode overrides a configured ServerName, so this must follow the reading of both.
  if (c.Local) c.ServerName = ZRLSystem::GetHostComputerName();
  // Limits are inclusive: 10 and 1000 stay, 9 and 1001 become 250. For the byte count only
  // negative values are replaced, so 0 stays.
  if (c.RestoreTransactionRecordCount < 10 || c.RestoreTransactionRecordCount > 1000)
    c.RestoreTransactionRecordCount = kDefaultRecordCount;
  if (c.RestoreTransactionByteCount < 0) c.RestoreTransactionByteCount = kDefaultByteCount;
}

void ZtLoadModuleConfig() { ZtReadFrameworkConfig(ZRLZantorEnv::ZRLPackagePath()); }

void InitializeObjects() {
  if (gInitCount++ != 0) return;
  ZtLoadModuleConfig();
}

void FinalizeObjects() {
  if (gInitCount == 0 || --gInitCount != 0) return;
  ZtFrameworkConfig = TZtFrameworkConfig();
}

}  // namespace zt
