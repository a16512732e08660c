// Shared pieces of the driver tests: a scratch folder, whole-file reading
// and writing, UTF-16 helpers, settings blobs and small ZIP archives made
// with the framework's own classes, and sample orders and statements.
#pragma once

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "adopted/zal/iZipFileFactory.h"
#include "adopted/zal/uZipFile.h"
#include "base/lib/Core/uParams.h"
#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlUnicode.h"

namespace hbdtest {

using rtl::String;

// The sample orders of the tests are due on 5 March 2024: the exports of
// this program (and of the programs it starts) count 1 March 2024 as their
// day, so that no warning about a due date in the past comes with them. A
// test of that warning sets its own day.
[[maybe_unused]] inline const bool kExportDaySet = ::setenv("PLAVEX_EXPORT_TODAY", "20240301", 1) == 0;

// The module the tests load as a host does: $PLAVEX_MODULE when set (ctest
// sets it), else the one this build makes, so that a test program also
// runs on its own.
inline std::string ModulePath() {
  if (const char* env = std::getenv("PLAVEX_MODULE"); env != nullptr && *env != '\0') return env;
#ifdef PLAVEX_BUILT_MODULE
  return PLAVEX_BUILT_MODULE;
#else
  return "";
#endif
}

// Why the module tests cannot run ("" when they can): the one skip reason of
// every suite that loads the module.
inline std::string ModuleMissing() {
  const std::string path = ModulePath();
  struct stat st {};
  if (path.empty()) return "no module named: set PLAVEX_MODULE to Plavex.hbd";
  if (::stat(path.c_str(), &st) != 0)
    return "the module " + path + " is not there: build the target plavex_module, or set PLAVEX_MODULE";
  return "";
}

// Copies the module into `folder` with what it reads beside itself at its
// start: the style files and colour tables of "Styles/" (without them the
// attach ends at the style).
inline void CopyModuleInto(const std::string& folder) {
  namespace fs = std::filesystem;
  const fs::path module = ModulePath();
  fs::copy_file(module, fs::path(folder) / "Plavex.hbd", fs::copy_options::overwrite_existing);
  fs::create_directories(fs::path(folder) / "Styles");
  for (const auto& entry : fs::directory_iterator(module.parent_path() / "Styles"))
    fs::copy_file(entry.path(), fs::path(folder) / "Styles" / entry.path().filename(),
                  fs::copy_options::overwrite_existing);
}

// A folder holding a copy of the module and a ZANTOR.CFG that turns the
// logs on (into "logs/" of the folder), with `config` appended.
class ModuleFolder {
 public:
  explicit ModuleFolder(const std::string& config) {
    namespace fs = std::filesystem;
    char pattern[] = "/tmp/plavex-module-XXXXXX";
    fDir = ::mkdtemp(pattern);
    CopyModuleInto(fDir.string());
    fs::create_directory(fDir / "logs");
    std::ofstream(fDir / "ZANTOR.CFG") << "[Client]\n[Server]\n[Logs]\nEnabled=1\nLevel=6\nLogsDirectory="
                                       << (fDir / "logs").string() << "/\n"
                                       << config;
  }
  ~ModuleFolder() {
    std::error_code ec;
    std::filesystem::remove_all(fDir, ec);
  }
  ModuleFolder(const ModuleFolder&) = delete;
  ModuleFolder& operator=(const ModuleFolder&) = delete;
  std::string Module() const { return (fDir / "Plavex.hbd").string(); }
  std::filesystem::path Styles() const { return fDir / "Styles"; }
  std::filesystem::path Path() const { return fDir; }
  // Every line of every log file of the folder.
  std::string LogText() const {
    std::string all;
    for (const auto& entry : std::filesystem::directory_iterator(fDir / "logs")) {
      std::ifstream in(entry.path());
      std::stringstream s;
      s << in.rdbuf();
      all += s.str();
    }
    return all;
  }

 private:
  std::filesystem::path fDir;
};

class Scratch {
 public:
  Scratch() {
    char tmpl[] = "/tmp/plavex_hbd_XXXXXX";
    fPath = ::mkdtemp(tmpl);
  }
  ~Scratch() { std::system(("rm -rf '" + fPath + "'").c_str()); }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  const std::string& Path() const { return fPath; }
  std::string Join(const std::string& rel) const { return fPath + "/" + rel; }
  String U(const std::string& rel = "") const { return rtl::Utf8ToString(rel.empty() ? fPath : Join(rel)); }
  std::string MakeDir(const std::string& rel) const {
    ::mkdir(Join(rel).c_str(), 0755);
    return Join(rel);
  }

 private:
  std::string fPath;
};

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteAll(const std::string& path, const std::string& data) {
  std::ofstream(path, std::ios::binary) << data;
}

inline bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

inline std::u16string U16(const std::string& utf8) { return rtl::Utf8ToString(utf8); }
inline std::string U8(const std::u16string& s) { return rtl::StringToUtf8(s); }

// The UTF-16LE bytes of the text (no byte-order mark).
inline std::string Utf16Bytes(const std::u16string& s) {
  return std::string(reinterpret_cast<const char*>(s.data()), s.size() * 2);
}

// A settings blob of string, Boolean and integer members.
struct TSetting {
  const char16_t* Name;
  enum { Str, Bool, Int } Kind;
  String Text;
  rtl::Integer Number = 0;
};
inline TSetting Str(const char16_t* name, const String& v) { return {name, TSetting::Str, v, 0}; }
inline TSetting Bool(const char16_t* name, bool v) { return {name, TSetting::Bool, u"", v ? 1 : 0}; }
inline TSetting Int(const char16_t* name, rtl::Integer v) { return {name, TSetting::Int, u"", v}; }

inline void Fill(zt::TZtParameters& p, const std::vector<TSetting>& settings) {
  for (const auto& s : settings) {
    switch (s.Kind) {
      case TSetting::Str: p.GetOrCreateParam(zt::dtString, s.Name)->SetAsString(s.Text); break;
      case TSetting::Bool: p.GetOrCreateParam(zt::dtBoolean, s.Name)->SetAsBoolean(s.Number != 0); break;
      case TSetting::Int: p.GetOrCreateParam(zt::dtInteger, s.Name)->SetAsInteger(s.Number); break;
    }
  }
}

inline rtl::TBytes Blob(const std::vector<TSetting>& settings) {
  zt::TZtParameters p;
  Fill(p, settings);
  return p.SaveToBytes();
}

// A ZIP archive of the entries (name, content), written by the framework.
inline void MakeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
  rtl::IPtr<zt::IZtZipFile> zip = zt::CfxZipFileFactory::NewZipFile();
  zip->Open(rtl::Utf8ToString(path), zt::zfomWrite);
  for (const auto& [name, data] : entries) {
    rtl::TBytesStream stream(rtl::TBytes(data.begin(), data.end()));
    zip->Add(&stream, rtl::Utf8ToString(name));
  }
  zip->Close();
}

// One entry of RawZip: stored as it is; its recorded size may differ from
// its data, and it may be a symbolic link (its data the link's target).
struct TRawEntry {
  std::string Name;
  std::string Data;
  uint32_t RecordedSize;
  bool Link = false;
};

// A ZIP archive written byte by byte, for archives that the framework's own
// writer never makes (sizes that lie, links).
inline std::string RawZip(const std::vector<TRawEntry>& entries) {
  const auto crc32 = [](const std::string& data) {
    uint32_t crc = 0xFFFFFFFFu;
    for (const unsigned char c : data) {
      crc ^= c;
      for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
  };
  const auto put = [](std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += char((value >> (8 * i)) & 0xFF);
  };
  std::string local, central;
  for (const TRawEntry& e : entries) {
    const uint32_t offset = uint32_t(local.size());
    const uint32_t crc = crc32(e.Data);
    put(local, 0x04034b50, 4);
    put(local, 20, 2);                     // version needed
    put(local, 0, 2);                      // flags
    put(local, 0, 2);                      // stored
    put(local, 0, 2);                      // time
    put(local, 0x21, 2);                   // 1 January 1980
    put(local, crc, 4);
    put(local, uint32_t(e.Data.size()), 4);
    put(local, e.RecordedSize, 4);
    put(local, uint32_t(e.Name.size()), 2);
    put(local, 0, 2);
    local += e.Name + e.Data;
    put(central, 0x02014b50, 4);
    put(central, (3u << 8) | 20, 2);       // made on Unix
    put(central, 20, 2);
    put(central, 0, 2);
    put(central, 0, 2);
    put(central, 0, 2);
    put(central, 0x21, 2);
    put(central, crc, 4);
    put(central, uint32_t(e.Data.size()), 4);
    put(central, e.RecordedSize, 4);
    put(central, uint32_t(e.Name.size()), 2);
    put(central, 0, 2);                    // extra
    put(central, 0, 2);                    // comment
    put(central, 0, 2);                    // disk
    put(central, 0, 2);                    // internal attributes
    put(central, uint32_t(e.Link ? 0120777 : 0100644) << 16, 4);
    put(central, offset, 4);
    central += e.Name;
  }
  std::string out = local + central;
  put(out, 0x06054b50, 4);
  put(out, 0, 2);
  put(out, 0, 2);
  put(out, uint32_t(entries.size()), 2);
  put(out, uint32_t(entries.size()), 2);
  put(out, uint32_t(central.size()), 4);
  put(out, uint32_t(local.size()), 4);
  put(out, 0, 2);
  return out;
}

// Runs a program to its end with standard output and error into `output`;
// its exit status, or -1 when it could not run or was killed.
inline int RunProgram(const std::vector<std::string>& args, std::string& output) {
  char pattern[] = "/tmp/plavex-run-XXXXXX";
  const int fd = ::mkstemp(pattern);
  if (fd < 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(fd);
  int status = 0;
  const bool waited = pid > 0 && ::waitpid(pid, &status, 0) == pid;
  output = ReadAll(pattern);
  ::unlink(pattern);
  return waited && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The host tool this build makes ("" when it is not built).
inline std::string BuiltToolPath() {
  if (const char* env = std::getenv("PLAVEX_TOOL"); env != nullptr && *env != '\0') return env;
#ifdef PLAVEX_BUILT_TOOL
  if (::access(PLAVEX_BUILT_TOOL, X_OK) == 0) return PLAVEX_BUILT_TOOL;
#endif
  return "";
}

// A payment order: the ordering company with its account, one domestic
// and one foreign row, due on 5 March 2024.
inline std::string SampleOrder(const std::string& extraRows = "") {
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<PaymentOrder>
  <CompanyName>Firma s.r.o.</CompanyName>
  <DueDate>20240305</DueDate>
  <DocDate>20240301</DocDate>
  <OrdNumber>7</OrdNumber>
  <LocalCountryCode>SK</LocalCountryCode>
  <BankAccount>
    <BankAccount>19-1234567899/0200</BankAccount>
    <BankCountryCode>SK</BankCountryCode>
  </BankAccount>
  <Rows>
    <Row>
      <Position>1</Position>
      <Description>Faktúra č. 2024001 za služby</Description>
      <Amount>1500</Amount>
      <CurrencyCode>EUR</CurrencyCode>
      <VarSymbol>2024001</VarSymbol>
      <ConstSymbolCode>0308</ConstSymbolCode>
      <SpecSymbol>55</SpecSymbol>
      <TargetBankAccount>123456788/1100</TargetBankAccount>
      <TargetBankCountryCode>SK</TargetBankCountryCode>
    </Row>
    <Row>
      <Position>2</Position>
      <Description>Invoice 17</Description>
      <Amount>250.5</Amount>
      <CurrencyCode>CZK</CurrencyCode>
      <CountryCode>CZ</CountryCode>
      <ForeignIssue>2</ForeignIssue>
      <ConstSymbolCode>8</ConstSymbolCode>
      <TargetBankAccount>CZ6508000000192000145399</TargetBankAccount>
      <TargetBankName>Česká spořitelna</TargetBankName>
      <SwiftCode>GIBACZPX</SwiftCode>
      <TargetBankCountryCode>CZ</TargetBankCountryCode>
      <TargetBankStreet>Olbrachtova 1929/62</TargetBankStreet>
      <TargetBankCity>Praha</TargetBankCity>
      <TargetBankPostCode>14000</TargetBankPostCode>
      <TargetBankCountry>CZ</TargetBankCountry>
      <TargetCompany>
        <Name>Dodávateľ a.s.</Name>
        <Street>Hlavná 1</Street>
        <City>Brno</City>
        <PostCode>60200</PostCode>
        <Country>CZ</Country>
      </TargetCompany>
    </Row>)" + extraRows + R"(
  </Rows>
</PaymentOrder>
)";
}

}  // namespace hbdtest
