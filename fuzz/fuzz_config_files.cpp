// Arbitrary bytes as the configuration files a machine's administrator
// edits: "ZANTOR.CFG" (and the hotfix file "ServicePack.ver", read by the
// same reader), as the section services and the logs read it, and the
// per-user registry file. The bytes up to the first zero byte are the
// configuration file, the rest is the registry file.
//
// Every section service of the file, made once in a context of its own, is
// loaded again and asked for every value it logs; the logs' configuration is read
// again and a log that reads it writes a few lines through the targets it
// configures (into a scratch folder: a file naming a logs folder of its own
// is not tried). Values are read from the registry file under the keys and
// names it holds; one more value written there leaves every other value
// reading as before, and so does deleting it again.
//
// Bad input is read as the default of each value, never raised; a crash, a
// leak, a hang, any exception, a value that changes when another is
// written, or a file outside the scratch folder is a finding.
//
// Seeds: fuzz/corpus/config_files.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "FuzzDriverSupport.h"
#include "platform/rtl/RtlIniFiles.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/winapi/WinRegistry.h"
#include "zt/zrl/iZRLSystem.h"
#include "zt/zrl/uAppContext.h"
#include "zt/zrl/uAppContextExt.h"
#include "zt/zrl/uBuildInfoACe.h"
#include "zt/zrl/uCfgReaderACe.h"
#include "zt/zrl/uThreadPoolConfigACe.h"
#include "zt/zrl/uZRLLogs.h"
#include "zt/zrl/uZantorBIACe.h"
#include "zt/zrl/uZantorClientACe.h"
#include "zt/zrl/uZantorDataProtectionACe.h"
#include "zt/zrl/uZantorScriptDebuggerACe.h"
#include "zt/zrl/uZantorServerACe.h"
#include "zt/zrl/uZantorTasksACe.h"
#include "zt/zrl/uZantorTelemetryACe.h"
#include "zt/zrl/uZantorUnusedNumbersACe.h"
#include "FuzzUnits.h"

namespace {

using namespace zt;
using fuzzdriver::Finding;

std::string gFolder;  // holds "ZANTOR.CFG", "logs" and the registry file

void WriteFile(const std::string& name, const uint8_t* data, size_t size) {
  std::ofstream out(gFolder + "/" + name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

template <class F>
void NoError(const char* what, F&& work) {
  try {
    work();
  } catch (const std::exception& e) {
    Finding(what, &e);
  }
}

template <class C, class I>
IPtr<I> Serve(IZtApplicationContext* context) {
  IPtr<I> service(static_cast<I*>(NewObject<C>()));
  IntfCast<IZtApplicationContextInternals>(context)->RegisterExtension(I::IID, service.get());
  return ContextQuery<I>(context);
}

// The services, made once in a context of their own and loaded again for
// every input (as Reload does when the file changes).
struct TServices {
  IPtr<IZtApplicationContext> Context = ZtNewApplicationContext(nullptr);
  IPtr<IZtZantorClientACe> Client = Serve<TZtZantorClientACE, IZtZantorClientACe>(Context.get());
  IPtr<IZtZantorBIACe> BI = Serve<TZtZantorBIACE, IZtZantorBIACe>(Context.get());
  IPtr<IZtZantorServerACe> Server = Serve<TZtZantorServerACe, IZtZantorServerACe>(Context.get());
  IPtr<IZtZantorTasksACe> Tasks = Serve<TZtZantorTasksACe, IZtZantorTasksACe>(Context.get());
  IPtr<IZtZantorTelemetryACe> Telemetry = Serve<TZtZantorTelemetryACe, IZtZantorTelemetryACe>(Context.get());
  IPtr<IZtZantorDataProtectionACe> Protection =
      Serve<TZtZantorDataProtectionACe, IZtZantorDataProtectionACe>(Context.get());
  IPtr<IZtZantorUnusedNumbersACe> Unused = Serve<TZtZantorUnusedNumbersACe, IZtZantorUnusedNumbersACe>(Context.get());
  IPtr<IZtZantorScriptDebuggerACe> Debugger =
      Serve<TZtZantorScriptDebuggerACe, IZtZantorScriptDebuggerACe>(Context.get());
  IPtr<IZtThreadPoolConfigACe> Pool = Serve<TZtThreadPoolConfigACe, IZtThreadPoolConfigACe>(Context.get());
  IPtr<IZtBuildInfoACe> Build = Serve<TZtBuildInfoACe, IZtBuildInfoACe>(Context.get());
  TZtCustomLog* Log = NewObject<TZtCustomLog>(String(u"FuzzConfig"), true);

  ~TServices() {
    FreeObject(Log);
    IntfCast<IZtDisposable>(Context)->Dispose();
  }
  std::vector<IInterface*> All() const {
    return {Client.get(), BI.get(), Server.get(), Tasks.get(), Telemetry.get(), Protection.get(), Unused.get(),
            Debugger.get(), Pool.get(), Build.get()};
  }
};
TServices* gServices = nullptr;

void Sections(const String& file) {
  TServices& s = *gServices;
  NoError("a section service raised", [&] {
    for (IInterface* service : s.All()) {
      IPtr<IZtCfgSectionACe> section = IntfCast<IZtCfgSectionACe>(IPtr<IInterface>(service));
      // The hotfix file is read by the same reader: the same bytes.
      if (service == s.Build.get())
        section->Reload(file);
      else
        section->Reload();
      section->LogConfiguration();
    }
    (void)s.BI->GetServer();
    (void)s.Client->GetServerName();
    (void)s.Build->VersionStringWithHotFix();
    for (Byte m = 0; m < 8; ++m) (void)s.Telemetry->GetRaiseException(TZtTelemetryMeasurements(m));
    (void)s.Telemetry->IsSetDefaultValues();
  });
}

void Logs() {
  NoError("the logs' configuration raised", [&] {
    ZtRefreshLogConfiguration(u"");
    TZtCustomLog* log = gServices->Log;
    for (Byte kind = llSystem; kind <= llDebug; ++kind)
      CFxLog::Log(log, TZtFineLogLevel(kind), u"riadok %d", {Integer(kind)});
    CFxLog::LogFmt(log, llText, u"%s %d", {String(u"x"), Integer(1)});
    (void)ZtLogFileName();
    (void)ZtGetLogFileSettings();
  });
}

// The (key, name) pairs the registry file names, crudely: "[key]" lines
// and "name=" lines, read as UTF-8.
std::vector<std::pair<String, String>> RegistryNames(const uint8_t* data, size_t size) {
  std::vector<std::pair<String, String>> names;
  String key;
  const String text = Utf8ToString(std::string_view(reinterpret_cast<const char*>(data), size));
  size_t start = 0;
  while (start < text.size() && names.size() < 64) {
    size_t end = text.find_first_of(u"\r\n", start);
    if (end == String::npos) end = text.size();
    const String line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line[0] == u'[') {
      const size_t close = line.find(u']');
      key = line.substr(1, close == String::npos ? String::npos : close - 1);
      const String prefix = u"HKEY_CURRENT_USER\\";
      if (key.compare(0, prefix.size(), prefix) == 0) key = key.substr(prefix.size());
    } else if (const size_t eq = line.find(u'='); eq != String::npos) {
      const String name = line.substr(0, eq);
      names.emplace_back(key, name == u"@" ? String() : name);
    }
  }
  return names;
}

struct TRead {
  bool Exists = false;
  bool HasString = false;
  bool HasInteger = false;
  String Text;
  Integer Number = 0;
  bool operator==(const TRead&) const = default;
};

std::vector<TRead> ReadAll(const std::vector<std::pair<String, String>>& names) {
  std::vector<TRead> values;
  for (const auto& [key, name] : names) {
    TRead r;
    r.Exists = RegValueExists(HKEY_CURRENT_USER, key, name);
    r.HasString = RegReadString(HKEY_CURRENT_USER, key, name, r.Text);
    r.HasInteger = RegReadInteger(HKEY_CURRENT_USER, key, name, r.Number);
    (void)RegKeyExists(HKEY_CURRENT_USER, key);
    values.push_back(r);
  }
  return values;
}

void Registry(const uint8_t* data, size_t size) {
  WriteFile("registry.ini", data, size);
  NoError("the registry raised", [&] {
    const auto names = RegistryNames(data, size);
    const std::vector<TRead> before = ReadAll(names);
    const String key = u"Software\\Velto Software\\Fuzz";
    if (!RegWriteString(HKEY_CURRENT_USER, key, u"Added", u"a\\b\r\nc")) Finding("the registry was not written");
    String added;
    if (!RegReadString(HKEY_CURRENT_USER, key, u"Added", added) || added != u"a\\b\r\nc")
      Finding("a written value reads otherwise");
    // The added value itself may be among the names.
    std::vector<TRead> after = ReadAll(names);
    for (size_t i = 0; i < names.size(); ++i)
      if (SameText(names[i].first, key) && SameText(names[i].second, u"Added")) after[i] = before[i];
    if (after != before) Finding("a value changed when another was written");
    if (!RegDeleteValue(HKEY_CURRENT_USER, key, u"Added")) Finding("a written value could not be deleted");
    std::vector<TRead> deleted = ReadAll(names);
    for (size_t i = 0; i < names.size(); ++i)
      if (SameText(names[i].first, key) && SameText(names[i].second, u"Added")) deleted[i] = before[i];
    if (deleted != before) Finding("a value changed when another was deleted");
  });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gFolder = fuzzdriver::ScratchFolder("plavex_fuzz_config");
  ::setenv("PLAVEX_REGISTRY_FILE", (gFolder + "/registry.ini").c_str(), 1);
  StartFuzzUnits();
  std::filesystem::create_directory(gFolder + "/logs");
  const String file = Utf8ToString(gFolder + "/ZANTOR.CFG");
  ZtSetZantorConfigFileName(file);
  ZtSetLogConfigurationFile(file);
  ZtSetDefaultLogsDirectory(Utf8ToString(gFolder + "/logs"));
  gServices = new TServices;
  // Gone before the units are finalised.
  std::atexit([] { delete gServices; });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t* zero = static_cast<const uint8_t*>(std::memchr(data, 0, size));
  const size_t cfgSize = zero ? size_t(zero - data) : size;
  WriteFile("ZANTOR.CFG", data, cfgSize);
  const String file = Utf8ToString(gFolder + "/ZANTOR.CFG");

  // The logs write where the file says: only the scratch folder is tried.
  bool ownFolder = false;
  NoError("the configuration file raised", [&] {
    const TMemIniFile ini(file);
    const String machineLogs = ZRLSystem::GetMachineName() + u":Logs";
    ownFolder = !Trim(ini.ReadString(u"Logs", u"LogsDirectory", u"")).empty() ||
                !Trim(ini.ReadString(machineLogs, u"LogsDirectory", u"")).empty();
  });
  Sections(file);
  if (!ownFolder) Logs();
  if (zero) Registry(zero + 1, size - cfgSize - 1);

  // Only the files named here, the registry's lock and what the logs wrote.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(gFolder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name != "ZANTOR.CFG" && name != "logs" && name != "registry.ini" && name != "registry.ini.lock")
      Finding(("a file outside its place: " + entry.path().string()).c_str());
  }
  fuzzdriver::Empty(gFolder + "/logs");
  return 0;
}
