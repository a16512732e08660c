// The module Plavex.hbd loaded as a host loads it (dlopen with RTLD_NOW |
// RTLD_LOCAL) and driven only through its thirteen exports. The module keeps
// one driver object for the whole run, so every test first resets the
// settings and the extra properties it relies on.
#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <iconv.h>
#include <malloc.h>
#include <sys/ptrace.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "HBDTestSupport.h"
#include "Plavex.h"
#include "base/lib/Core/uBankCodes.h"
#include "base/lib/Core/uCSV.h"
#include "base/lib/Core/uMixFunc.h"
#include "base/lib/Core/uParams.h"

using namespace hbdtest;
using rtl::TBytes;

namespace {

struct Module {
  void* Handle = nullptr;
  decltype(&::GetDriverName) GetDriverName = nullptr;
  decltype(&::GetDriverID) GetDriverID = nullptr;
  decltype(&::GetBankInfo) GetBankInfo = nullptr;
  decltype(&::GetSupportedStructureID) GetSupportedStructureID = nullptr;
  decltype(&::InitDriverProperties) InitDriverProperties = nullptr;
  decltype(&::EditProperties) EditProperties = nullptr;
  decltype(&::GetPropertiesSize) GetPropertiesSize = nullptr;
  decltype(&::GetPropertiesData) GetPropertiesData = nullptr;
  decltype(&::SendPaymentOrder) SendPaymentOrder = nullptr;
  decltype(&::ReceiveBankStatement) ReceiveBankStatement = nullptr;
  decltype(&::GetReceivedData) GetReceivedData = nullptr;
  decltype(&::GetWhoIsWho) GetWhoIsWho = nullptr;
  decltype(&::SetExtraProperty) SetExtraProperty = nullptr;
  std::string Error;

  // Empty when the module is there; then Error tells whether it loaded.
  std::string Missing = ModuleMissing();

  Module() {
    if (!Missing.empty()) return;
    Handle = ::dlopen(ModulePath().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (Handle == nullptr) {
      Error = ::dlerror();
      return;
    }
    Bind(GetDriverName, "GetDriverName");
    Bind(GetDriverID, "GetDriverID");
    Bind(GetBankInfo, "GetBankInfo");
    Bind(GetSupportedStructureID, "GetSupportedStructureID");
    Bind(InitDriverProperties, "InitDriverProperties");
    Bind(EditProperties, "EditProperties");
    Bind(GetPropertiesSize, "GetPropertiesSize");
    Bind(GetPropertiesData, "GetPropertiesData");
    Bind(SendPaymentOrder, "SendPaymentOrder");
    Bind(ReceiveBankStatement, "ReceiveBankStatement");
    Bind(GetReceivedData, "GetReceivedData");
    Bind(GetWhoIsWho, "GetWhoIsWho");
    Bind(SetExtraProperty, "SetExtraProperty");
  }

  template <class F>
  void Bind(F& f, const char* name) {
    f = reinterpret_cast<F>(::dlsym(Handle, name));
    if (f == nullptr) Error += std::string("missing export ") + name + "; ";
  }

  static Module& Get() {
    static Module m;
    return m;
  }
};

// A host unloads the module before it ends; the module is unloaded once
// after all tests, as a host would.
class ModuleUnload : public ::testing::Environment {
 public:
  void TearDown() override {
    Module& m = Module::Get();
    if (m.Handle != nullptr) ::dlclose(m.Handle);
    m.Handle = nullptr;
  }
};
[[maybe_unused]] ::testing::Environment* const kModuleUnload =
    ::testing::AddGlobalTestEnvironment(new ModuleUnload);

class PlavexModule : public ::testing::Test {
 protected:
  Module& M = Module::Get();
  Scratch fDir;

  void SetUp() override {
    if (!M.Missing.empty()) GTEST_SKIP() << M.Missing;
    ASSERT_TRUE(M.Error.empty()) << M.Error;
    M.InitDriverProperties(nullptr, 0);
    for (const char16_t* name :
         {u"RunVisual", u"ImportPath", u"ImportFile", u"ExportPath", u"ExportFile", u"ReceivedDataOffset"})
      M.SetExtraProperty(name, u"");
    M.SetExtraProperty(u"RunVisual", u"N");
  }

  void Init(const std::vector<TSetting>& settings) {
    const TBytes blob = Blob(settings);
    ASSERT_EQ(M.InitDriverProperties(blob.data(), int32_t(blob.size())), 1);
  }

  TBytes Properties() {
    TBytes out(size_t(M.GetPropertiesSize()));
    EXPECT_EQ(M.GetPropertiesData(out.data(), int32_t(out.size())), int32_t(out.size()));
    return out;
  }

  // The settings as the host would read them back.
  zt::TZtParameters* Settings() {
    fSettings = std::make_unique<zt::TZtParameters>();
    fSettings->LoadFromBytes(Properties());
    return fSettings.get();
  }
  String Setting(const char16_t* name) { return Settings()->ParamAsString(name, u"<none>"); }

  int32_t Send(const std::string& xml) {
    return M.SendPaymentOrder(reinterpret_cast<const uint8_t*>(xml.data()), int32_t(xml.size()));
  }

  std::string Received(int32_t size) {
    std::string out(size_t(size), '\0');
    EXPECT_EQ(M.GetReceivedData(reinterpret_cast<uint8_t*>(out.data()), size), size);
    return out;
  }

  void Set(const char16_t* name, const std::string& value) { M.SetExtraProperty(name, U16(value).c_str()); }

 private:
  std::unique_ptr<zt::TZtParameters> fSettings;
};

// The text converted from UTF-8 by the C library, independent of the
// module's own code-page tables.
std::string Iconv(const std::string& utf8, const char* to) {
  iconv_t cd = ::iconv_open(to, "UTF-8");
  if (cd == iconv_t(-1)) return "<no iconv " + std::string(to) + ">";
  std::string in = utf8, out(utf8.size() * 4 + 16, '\0');
  char* ip = in.data();
  char* op = out.data();
  size_t il = in.size(), ol = out.size();
  ::iconv(cd, &ip, &il, &op, &ol);
  ::iconv_close(cd);
  out.resize(out.size() - ol);
  return out;
}

// The peak resident memory of this process, in bytes.
long long PeakBytes() {
  struct rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  return (long long)usage.ru_maxrss * 1024;
}

// Runs one test of this program again in a fresh process with `variable`
// set to `value` (and no memory held back by the address sanitizer, so that
// the process's peak is the program's own); true when it ends with 0.
bool RunAgainWith(const char* test, const char* variable, const std::string& value) {
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    ::setenv(variable, value.c_str(), 1);
    const char* asan = std::getenv("ASAN_OPTIONS");
    ::setenv("ASAN_OPTIONS", ((asan ? std::string(asan) + ":" : std::string()) + "quarantine_size_mb=0").c_str(), 1);
    const std::string filter = std::string("--gtest_filter=") + test;
    ::execl("/proc/self/exe", "test_hbd", filter.c_str(), "--gtest_brief=1", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

const std::string kStatementXmlHead = "<?xml version=\"1.0\" encoding=\"UTF-16LE\"?>";

std::string Utf16Document(const std::string& utf8) { return "\xFF\xFE" + Utf16Bytes(U16(utf8)); }

// The entries of a folder, names only, sorted.
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The folder the statement file `statementFile` lay in when it is the
// folder of its own that an archive named `stem`.zip was unpacked into
// inside `in` ("" otherwise). The import removes it when it ends.
std::string UnpackedInto(const String& statementFile, const std::string& in, const std::string& stem) {
  const std::string file = U8(statementFile);
  const std::string folder = file.substr(0, file.rfind('/'));
  const std::string name = folder.substr(folder.rfind('/') + 1);
  if (folder.substr(0, folder.rfind('/')) != in || name.size() != stem.size() + 7 || !name.starts_with(stem + "_"))
    return "";
  return folder;
}

}  // namespace

// ---------------------------------------------------------------------------
// Identity

TEST_F(PlavexModule, DriverNameFitsTheBufferOrNothingIsWritten) {
  struct Case {
    int32_t Bytes;
    int32_t Result;
    const char* Written;
  } cases[] = {
      {6, 3, "VUB"},  // exactly the three characters, no terminating zero
      {8, 3, "VUB"},
      {4, 0, ""},  // too small: nothing written
      {7, 0, ""},  // odd byte size
      {0, 0, ""},
      {-2, 0, ""},
  };
  for (const auto& c : cases) {
    char16_t buf[8];
    std::fill(std::begin(buf), std::end(buf), u'#');
    EXPECT_EQ(M.GetDriverName(buf, c.Bytes), c.Result) << c.Bytes;
    const std::u16string written = U16(c.Written);
    EXPECT_EQ(std::u16string(buf, written.size()), written) << c.Bytes;
    EXPECT_EQ(buf[written.size()], u'#') << c.Bytes;
  }
  EXPECT_EQ(M.GetDriverName(nullptr, 6), 0);
}

// The graphics libraries are loaded on first use only: loading the module
// maps none of them. Checked in a fresh process of this program that does
// nothing else (other tests may draw).
TEST_F(PlavexModule, LoadingMapsNoGraphicsLibrary) {
  static const char* const kLibraries[] = {"libcairo", "libpixman", "libfreetype", "libpng16", "libjpeg"};
  if (std::getenv("PLAVEX_CHECK_MAPS")) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    bool clean = true;
    while (std::getline(maps, line))
      for (const char* library : kLibraries)
        if (line.find(library) != std::string::npos) {
          std::fprintf(stderr, "mapped at load: %s\n", line.c_str());
          clean = false;
        }
    std::fflush(nullptr);
    _exit(clean ? 0 : 1);  // the answer; nothing else of this process matters
  }
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setenv("PLAVEX_CHECK_MAPS", "1", 1);
    execl("/proc/self/exe", "test_hbd", "--gtest_filter=PlavexModule.LoadingMapsNoGraphicsLibrary",
          "--gtest_brief=1", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

TEST_F(PlavexModule, IdentityValues) {
  uint8_t guid[16];
  std::memset(guid, 0xAA, sizeof guid);
  M.GetDriverID(guid);
  const uint8_t expected[16] = {0xD6, 0x4B, 0x8B, 0xBD, 0x3D, 0xF0, 0x7B, 0x44,
                                0x82, 0x2A, 0x35, 0x65, 0xA4, 0x90, 0xDB, 0xC2};
  EXPECT_EQ(std::memcmp(guid, expected, 16), 0);
  EXPECT_EQ(M.GetBankInfo(), 36);
  EXPECT_EQ(M.GetSupportedStructureID(), 1);
  EXPECT_EQ(M.GetWhoIsWho(), 37004);
  EXPECT_EQ(M.SetExtraProperty(u"RunVisual", nullptr), 1);
  EXPECT_EQ(M.SetExtraProperty(nullptr, nullptr), 1);
}

// ---------------------------------------------------------------------------
// Settings blob

TEST_F(PlavexModule, SettingsBlobRoundTripsByteForByte) {
  const std::vector<TSetting> settings = {
      Str(u"ExportPath", u"/data/out"), Str(u"ExportFileExt", u"CDF"), Bool(u"TrimZeros", true),
      Int(u"ImportEncoding", 2), Str(u"RunAfterExport", rtl::S("echo \"%1\" ; ľščť"))};
  Init(settings);
  // The blob plus "SupportNonVisualExecution" = 11, in the list's own form.
  std::vector<TSetting> withFlag = settings;
  withFlag.push_back(Int(u"SupportNonVisualExecution", 11));
  const TBytes expected = Blob(withFlag);
  EXPECT_EQ(M.GetPropertiesSize(), int32_t(expected.size()));
  const TBytes first = Properties();
  EXPECT_EQ(first, expected);
  // What the host stores comes back unchanged.
  ASSERT_EQ(M.InitDriverProperties(first.data(), int32_t(first.size())), 1);
  EXPECT_EQ(Properties(), first);
  // A short buffer takes the first bytes.
  TBytes part(5, 0xEE);
  EXPECT_EQ(M.GetPropertiesData(part.data(), 5), 5);
  EXPECT_TRUE(std::equal(part.begin(), part.end(), first.begin()));
  EXPECT_EQ(M.GetPropertiesData(nullptr, 5), 0);
}

// The most a settings blob may cost the module, in times its size: its
// settings as objects, nothing else.
constexpr long long kBlobMemoryBound = 12;

// A settings blob of 300,000 keys handed in and read back: the module
// reads it where it lies and writes it into the host's buffer, so that it
// costs the settings' objects and no copies of itself (a 50 MB blob took
// 1 GB). Measured in a fresh process as the growth of its peak memory.
TEST_F(PlavexModule, TheSettingsBlobCostsItsSettingsAndNoCopiesOfIt) {
  if (const char* path = std::getenv("PLAVEX_SETTINGS_BLOB")) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> blob((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<uint8_t> back(blob.size() + 4096, 1);  // the host's buffer, touched
    const long long before = PeakBytes();
    bool ok = M.InitDriverProperties(blob.data(), int32_t(blob.size())) == 1;
    const int32_t size = M.GetPropertiesSize();
    ok = ok && size > int32_t(blob.size()) && size <= int32_t(back.size()) &&
         M.GetPropertiesData(back.data(), size) == size;
    const long long grown = PeakBytes() - before;
    std::fprintf(stderr, "blob of %zu bytes: read back %s, the peak grew by %lld bytes (%.1fx)\n", blob.size(),
                 ok ? "whole" : "NOT", grown, double(grown) / double(blob.size()));
    std::fflush(nullptr);
    _exit(ok && grown < kBlobMemoryBound * (long long)blob.size() ? 0 : 1);  // the answer
  }
  zt::TZtParameters settings;
  for (int i = 0; i < 300000; ++i) {
    const String name = u"Key" + U16(std::to_string(i));
    if (i % 2) settings.NewFromDataType(zt::dtString, name)->SetAsString(u"C:\\Banka\\Vypisy\\" + name);
    else settings.NewFromDataType(zt::dtInteger, name)->SetAsInteger(i);
  }
  const TBytes blob = settings.SaveToBytes();
  const std::string path = fDir.Join("settings.blob");
  WriteAll(path, std::string(blob.begin(), blob.end()));
  EXPECT_TRUE(RunAgainWith("PlavexModule.TheSettingsBlobCostsItsSettingsAndNoCopiesOfIt", "PLAVEX_SETTINGS_BLOB", path));
}

TEST_F(PlavexModule, EmptyBlobClearsTheSettings) {
  Init({Str(u"ExportPath", u"/x")});
  ASSERT_EQ(M.InitDriverProperties(nullptr, 0), 1);
  EXPECT_EQ(Properties(), zt::TZtParameters().SaveToBytes());
  EXPECT_FALSE(Settings()->ParamExist(u"SupportNonVisualExecution"));
}

// A settings blob is taken only when it is read whole, to its last byte.
// A damaged one - cut short, with bytes after its end, with a member count
// made smaller (which would read as fewer settings), gone wild - leaves the
// settings as they were; the refusal names why in "ErrorMessage_NV" and in
// the module's log (checked in a process of its own, with a copy of the
// module that writes a log).
TEST_F(PlavexModule, DamagedBlobsLeaveTheSettingsAsTheyWere) {
  Init({Str(u"ExportPath", u"/kept"), Str(u"ImportPath", u"/kept/in")});
  const TBytes before = Properties();
  const TBytes good = Blob({Str(u"ExportPath", u"/new"), Str(u"ImportFileExt", u"CSV")});
  const TBytes one = Blob({Str(u"ExportPath", u"/new")});
  std::vector<TBytes> damaged;
  for (size_t cut : {2ul, 5ul, good.size() / 2, good.size() - 1}) damaged.emplace_back(good.begin(), good.begin() + long(cut));
  damaged.push_back(TBytes(64, 0xFF));
  damaged.push_back(TBytes{0x00, 0x01, 0x02, 0x7F, 0x80, 0x10, 0x00, 0x00});
  TBytes huge = good;
  for (size_t i = 8; i < huge.size(); i += 7) huge[i] = 0xFF;  // lengths and counts gone wild
  damaged.push_back(huge);
  TBytes trailing = good;
  trailing.insert(trailing.end(), {'x', 'y', 'z'});
  damaged.push_back(trailing);
  // The blob of two settings with the member count of the blob of one (the
  // first byte where the two differ).
  TBytes fewer = good;
  const size_t count = size_t(std::mismatch(one.begin(), one.end(), good.begin()).first - one.begin());
  fewer[count] = one[count];
  damaged.push_back(fewer);
  for (const TBytes& blob : damaged) {
    const int32_t result = M.InitDriverProperties(blob.data(), int32_t(blob.size()));
    EXPECT_EQ(result, 0) << blob.size();
    zt::TZtParameters* now = Settings();
    const String said = now->ParamAsString(u"ErrorMessage_NV", u"");
    EXPECT_TRUE(said.starts_with(u"Nastavenia neboli prevzaté, platia doterajšie: ")) << U8(said);
    now->DeleteByName(u"ErrorMessage_NV");
    EXPECT_EQ(now->SaveToBytes(), before) << blob.size();
    Init({Str(u"ExportPath", u"/kept"), Str(u"ImportPath", u"/kept/in")});
  }
  M.InitDriverProperties(trailing.data(), int32_t(trailing.size()));
  EXPECT_NE(Setting(u"ErrorMessage_NV").find(u"za koncom nastavení sú ďalšie bajty (3), ktoré k nim nepatria"),
            String::npos)
      << U8(Setting(u"ErrorMessage_NV"));
  // One byte is no blob at all (a blob holds its version and its count):
  // a host that hands it in learns that its settings were not taken, and
  // the settings stay.
  Init({Str(u"ExportPath", u"/kept"), Str(u"ImportPath", u"/kept/in")});
  for (const uint8_t byte : {uint8_t(7), good[0]}) {
    EXPECT_EQ(M.InitDriverProperties(&byte, 1), 0);
    EXPECT_EQ(Setting(u"ExportPath"), u"/kept");
    EXPECT_TRUE(Setting(u"ErrorMessage_NV").starts_with(u"Nastavenia neboli prevzaté, platia doterajšie: "))
        << U8(Setting(u"ErrorMessage_NV"));
  }
  // A call that names no blob: a size below 0, bytes without their place.
  const struct {
    const uint8_t* Data;
    int32_t Size;
    const char16_t* Reason;
  } unnamed[] = {
      {good.data(), -4, u"veľkosť nastavení -4 je záporná."},
      {good.data(), -1, u"veľkosť nastavení -1 je záporná."},
      {nullptr, -1, u"veľkosť nastavení -1 je záporná."},
      {nullptr, 5, u"nastavenia s veľkosťou 5 bajtov neboli odovzdané (prázdny ukazovateľ)."},
      {nullptr, 10, u"nastavenia s veľkosťou 10 bajtov neboli odovzdané (prázdny ukazovateľ)."},
  };
  for (const auto& call : unnamed) {
    SCOPED_TRACE(call.Size);
    Init({Str(u"ExportPath", u"/kept"), Str(u"ImportPath", u"/kept/in")});
    EXPECT_EQ(M.InitDriverProperties(call.Data, call.Size), 0);
    EXPECT_EQ(Setting(u"ExportPath"), u"/kept");
    EXPECT_EQ(Setting(u"ErrorMessage_NV"), String(u"Nastavenia neboli prevzaté, platia doterajšie: ") + call.Reason);
  }
  if (std::getenv("PLAVEX_DAMAGED_BLOB_LOG") != nullptr) return;
  ModuleFolder folder("");
  const char* module = std::getenv("PLAVEX_MODULE");
  const std::string old = module ? module : "";
  ::setenv("PLAVEX_MODULE", folder.Module().c_str(), 1);
  EXPECT_TRUE(RunAgainWith("PlavexModule.DamagedBlobsLeaveTheSettingsAsTheyWere", "PLAVEX_DAMAGED_BLOB_LOG", "1"));
  if (module)
    ::setenv("PLAVEX_MODULE", old.c_str(), 1);
  else
    ::unsetenv("PLAVEX_MODULE");
  EXPECT_NE(folder.LogText().find("VUB: Nastavenia neboli prevzaté, platia doterajšie: za koncom nastavení sú ďalšie "
                                  "bajty (3), ktoré k nim nepatria."),
            std::string::npos)
      << folder.LogText();
}

// ---------------------------------------------------------------------------
// Payment orders

TEST_F(PlavexModule, OrderBecomesDomesticAndForeignFilesInCodePage1250) {
  Init({Str(u"ExportFileExt", u"CDF")});
  Set(u"ExportPath", fDir.Path());
  ASSERT_EQ(Send(SampleOrder()), 1);
  const std::string domestic =
      "1,05.03.24,000019-1234567899,000000-0123456788,1100,\"1500,00\",EUR,2024001,0308,55,"
      "\"Faktúra č. 2024001 za služby\"\r\n";
  const std::string foreign =
      "\"Dodávateľ a.s.\",\"Dodávateľ a.s.\x1BHlavná 1\x1B" "60200 Brno\x1B" "CZ\","
      "CZ6508000000192000145399,\"Česká spořitelna\x1BOlbrachtova 1929/62\x1B" "14000 Praha\x1B" "CZ\","
      "GIBACZPX,CZK,\"250,50\",008,CZ,3,1,000019-1234567899,\"Invoice 17\x1B\x1B\x1B\","
      "05.03.24,01.03.24,,,,,\r\n";
  EXPECT_EQ(ReadAll(fDir.Join("T05032024.CDF")), Iconv(domestic, "CP1250"));
  EXPECT_EQ(ReadAll(fDir.Join("Z05032024.CDF")), Iconv(foreign, "CP1250"));
  // Two success lines, CR LF between them; the state is not touched.
  EXPECT_EQ(Setting(u"ErrorMessage_NV"),
            u"Bol vytvorený súbor s platobnými príkazmi:\r\n" + fDir.U("T05032024.CDF") +
                u"\r\nBol vytvorený súbor s platobnými príkazmi:\r\n" + fDir.U("Z05032024.CDF"));
  EXPECT_EQ(Setting(u"Result_State"), u"<none>");
  // The next export of the same due date takes the next free names.
  ASSERT_EQ(Send(SampleOrder()), 1);
  EXPECT_EQ(ReadAll(fDir.Join("T05032024_001.CDF")), Iconv(domestic, "CP1250"));
  EXPECT_EQ(ReadAll(fDir.Join("Z05032024_001.CDF")), Iconv(foreign, "CP1250"));
}

TEST_F(PlavexModule, ExportEncodingsGiveTheirBytes) {
  const std::string order = SampleOrder();
  struct Case {
    int Encoding;
    const char* Iconv;  // null: UTF-16LE as it is
  } cases[] = {{0, "CP1250"}, {1, "UTF-8"}, {2, "ISO-8859-2"}, {3, "CP852"}, {5, nullptr}};
  const std::string domestic =
      "1,05.03.24,000019-1234567899,000000-0123456788,1100,\"1500,00\",EUR,2024001,0308,55,"
      "\"Faktúra č. 2024001 za služby\"\r\n";
  for (const auto& c : cases) {
    Scratch dir;
    Init({Str(u"ExportFileExt", u"txt"), Bool(u"SupportEncoding", true), Int(u"ExportEncoding", c.Encoding)});
    Set(u"ExportPath", dir.Path());
    ASSERT_EQ(Send(order), 1) << c.Encoding;
    const std::string expected = c.Iconv ? Iconv(domestic, c.Iconv) : Utf16Bytes(U16(domestic));
    EXPECT_EQ(ReadAll(dir.Join("T05032024.txt")), expected) << c.Encoding;
  }
}

TEST_F(PlavexModule, OrdersThatAreNotXmlAreReported) {
  Init({Str(u"ExportFileExt", u"CDF")});
  Set(u"ExportPath", fDir.Path());
  const std::string full = SampleOrder();
  for (const std::string& bad : {std::string("no xml at all"), full.substr(0, full.size() / 2), std::string(),
                                 std::string("\xFF\xFE<\0a", 5)}) {
    EXPECT_EQ(Send(bad), 0);
    const String message = Setting(u"ErrorMessage_NV");
    EXPECT_TRUE(message.starts_with(u"Pri exporte platobného príkazu došlo k chybe:\r\n")) << U8(message);
    EXPECT_GT(message.size(), std::u16string(u"Pri exporte platobného príkazu došlo k chybe:\r\n").size());
    EXPECT_EQ(Setting(u"Result_State"), u"N");
  }
  EXPECT_EQ(M.SendPaymentOrder(nullptr, 10), 0);
  EXPECT_EQ(M.SendPaymentOrder(reinterpret_cast<const uint8_t*>("x"), -1), 0);
  EXPECT_FALSE(Exists(fDir.Join("T05032024.CDF")));
}

TEST_F(PlavexModule, OrderWithoutRowsWritesNothing) {
  Init({Str(u"ExportFileExt", u"CDF")});
  Set(u"ExportPath", fDir.Path());
  EXPECT_EQ(Send("<Order><DueDate>20240305</DueDate><Rows/></Order>"), 0);
  EXPECT_EQ(Setting(u"ErrorMessage_NV"), u"");
  EXPECT_EQ(Setting(u"Result_State"), u"<none>");
}

TEST_F(PlavexModule, ExportFileNamesStayInTheExportFolder) {
  Set(u"ExportPath", fDir.MakeDir("out"));
  for (const char16_t* ext : {u"../../evil", u"a/b", u"a\\b", u"..", u"x..y"}) {
    Init({Str(u"ExportFileExt", ext)});
    EXPECT_EQ(Send(SampleOrder()), 0) << U8(ext);
    const String message = Setting(u"ErrorMessage_NV");
    EXPECT_TRUE(message.starts_with(u"Pri vytváraní súboru platobného príkazu došlo k chybe: \r\n")) << U8(message);
    EXPECT_EQ(Setting(u"Result_State"), u"N");
  }
  std::string ls;
  EXPECT_FALSE(Exists(fDir.Join("evil"))) << "left the folder";
  EXPECT_FALSE(Exists(fDir.Join("out/T05032024.a")));
  // A name with a NUL inside.
  Init({Str(u"ExportFileExt", std::u16string(u"CDF\0/x", 6))});
  EXPECT_EQ(Send(SampleOrder()), 0);
  EXPECT_EQ(Setting(u"Result_State"), u"N");
}

// Every name of the domestic file is taken: the order fails whole, the
// foreign file is not written either.
TEST_F(PlavexModule, ExhaustedFileNamesFailTheOrder) {
  Init({Str(u"ExportFileExt", u"CDF")});
  Set(u"ExportPath", fDir.Path());
  WriteAll(fDir.Join("T05032024.CDF"), "old");
  for (int i = 1; i <= 999; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "T05032024_%03d.CDF", i);
    WriteAll(fDir.Join(name), "old");
  }
  EXPECT_EQ(Send(SampleOrder()), 0);
  const String message = Setting(u"ErrorMessage_NV");
  EXPECT_TRUE(message.starts_with(u"Pri vytváraní súboru platobného príkazu došlo k chybe: \r\n")) << U8(message);
  EXPECT_EQ(message.find(u"Bol vytvorený"), String::npos) << U8(message);
  EXPECT_EQ(Setting(u"Result_State"), u"N");
  EXPECT_EQ(ReadAll(fDir.Join("T05032024.CDF")), "old");
  EXPECT_FALSE(Exists(fDir.Join("Z05032024.CDF")));
  EXPECT_FALSE(Exists(fDir.Join("T05032024_1000.CDF")));
  EXPECT_EQ(Entries(fDir.Path()).size(), 1000u);
}

// A folder that is not there (or is a file) is reported once, not by each
// file that would fail in it.
TEST_F(PlavexModule, MissingExportFolderIsReportedOnce) {
  WriteAll(fDir.Join("file"), "x");
  for (const std::string& folder : {fDir.Join("missing"), fDir.Join("file")}) {
    Init({Str(u"ExportFileExt", u"CDF")});
    Set(u"ExportPath", folder);
    EXPECT_EQ(Send(SampleOrder()), 0) << folder;
    EXPECT_EQ(Setting(u"ErrorMessage_NV"),
              u"Adresár " + U16(folder) + u"/ neexistuje, v operácii nie je možné pokračovať.");
    EXPECT_EQ(Setting(u"Result_State"), u"N");
  }
}

TEST_F(PlavexModule, FolderOfExportFileAndBackslashes) {
  Init({Str(u"ExportFileExt", u"CDF"), Str(u"ExportPath", u"/nonexistent/setting")});
  // The extra "ExportFile" names the folder when "ExportPath" is blank.
  Set(u"ExportPath", "  ");
  Set(u"ExportFile", fDir.Path() + "/whatever.xml");
  ASSERT_EQ(Send(SampleOrder()), 1);
  EXPECT_TRUE(Exists(fDir.Join("T05032024.CDF")));
  // A Windows-style folder from the settings is written with "/".
  Scratch other;
  std::string windows = other.Path();
  std::replace(windows.begin(), windows.end(), '/', '\\');
  Init({Str(u"ExportFileExt", u"CDF"), Str(u"ExportPath", U16(windows))});
  Set(u"ExportFile", "");
  ASSERT_EQ(Send(SampleOrder()), 1);
  EXPECT_TRUE(Exists(other.Join("T05032024.CDF")));
}

namespace {

// The foreign row of the sample order, `count` times more: the foreign
// file grows to some 250 bytes a row, the domestic one stays one line.
std::string ManyForeignRows(int count) {
  const std::string order = SampleOrder();
  const size_t from = order.rfind("<Row>");
  const size_t to = order.rfind("</Row>") + 6;
  std::string rows;
  for (int i = 0; i < count; ++i) rows += order.substr(from, to - from);
  return rows;
}

// The files a run reported as written ("Bol vytvorený súbor ..."), in order.
std::vector<std::string> ReportedFiles(const String& messages) {
  const String head = u"Bol vytvorený súbor s platobnými príkazmi:\r\n";
  std::vector<std::string> files;
  for (size_t at = messages.find(head); at != String::npos; at = messages.find(head, at + 1)) {
    const size_t from = at + head.size();
    const size_t to = messages.find(u"\r\n", from);
    files.push_back(U8(messages.substr(from, to == String::npos ? String::npos : to - from)));
  }
  return files;
}

}  // namespace

// A disk that fills while the second file of an order is written (a file
// size limit stands in for it, in a process of its own): neither file is
// left, the failure names the file and says that none was written. With
// room again the same order takes the first names, as if the failed run
// had never been.
TEST_F(PlavexModule, AnOrderThatDoesNotFitLeavesNoFile) {
  if (const char* folder = std::getenv("PLAVEX_FULL_DISK_FOLDER")) {
    // The child: at most 64 KiB a file; the foreign file needs more.
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    const rlim_t unlimited = limit.rlim_cur;
    limit.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    Init({Str(u"ExportFileExt", u"CDF")});
    Set(u"ExportPath", folder);
    const std::string order = SampleOrder(ManyForeignRows(1000));
    EXPECT_EQ(Send(order), 0);
    const String message = Setting(u"ErrorMessage_NV");
    EXPECT_TRUE(message.starts_with(u"Pri vytváraní súboru platobného príkazu došlo k chybe: \r\n" +
                                    U16(std::string(folder) + "/Z05032024.CDF: ")))
        << U8(message);
    EXPECT_TRUE(message.ends_with(u"\r\nNebol zapísaný žiadny súbor platobného príkazu.")) << U8(message);
    EXPECT_EQ(Setting(u"Result_State"), u"N");
    EXPECT_EQ(Entries(folder), std::vector<std::string>{});
    limit.rlim_cur = unlimited;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    Init({Str(u"ExportFileExt", u"CDF")});
    EXPECT_EQ(Send(order), 1);
    EXPECT_EQ(Entries(folder), (std::vector<std::string>{"T05032024.CDF", "Z05032024.CDF"}));
    return;
  }
  const std::string folder = fDir.MakeDir("out");
  ASSERT_TRUE(RunAgainWith("PlavexModule.AnOrderThatDoesNotFitLeavesNoFile", "PLAVEX_FULL_DISK_FOLDER", folder));
  EXPECT_EQ(Entries(folder), (std::vector<std::string>{"T05032024.CDF", "Z05032024.CDF"}));
}

// Two hosts export into one folder at the same time, many times: each
// file a run reports is its own, whole, and no run removes or takes
// another's. Each host is a process of this program of its own that loads
// the module and exports the sample order again and again, noting the
// files its runs reported.
TEST_F(PlavexModule, TwoHostsExportingIntoOneFolderNeverTakeEachOthersFiles) {
  constexpr int kRuns = 150;
  if (const char* folder = std::getenv("PLAVEX_RACE_FOLDER")) {
    Init({Str(u"ExportFileExt", u"CDF")});
    Set(u"ExportPath", folder);
    std::ofstream log(std::string(folder) + ".log." + std::to_string(::getpid()));
    for (int i = 0; i < kRuns; ++i) {
      ASSERT_EQ(Send(SampleOrder()), 1) << U8(Setting(u"ErrorMessage_NV"));
      for (const std::string& file : ReportedFiles(Setting(u"ErrorMessage_NV"))) log << file << "\n";
    }
    return;
  }
  // The bytes every file must hold.
  const std::string once = fDir.MakeDir("once");
  Init({Str(u"ExportFileExt", u"CDF")});
  Set(u"ExportPath", once);
  ASSERT_EQ(Send(SampleOrder()), 1);
  const std::string domestic = ReadAll(once + "/T05032024.CDF"), foreign = ReadAll(once + "/Z05032024.CDF");
  const std::string folder = fDir.MakeDir("shared");
  std::vector<pid_t> hosts;
  for (int h = 0; h < 2; ++h) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::setenv("PLAVEX_RACE_FOLDER", folder.c_str(), 1);
      ::execl("/proc/self/exe", "test_hbd",
              "--gtest_filter=PlavexModule.TwoHostsExportingIntoOneFolderNeverTakeEachOthersFiles", "--gtest_brief=1",
              static_cast<char*>(nullptr));
      _exit(127);
    }
    hosts.push_back(child);
  }
  for (const pid_t child : hosts) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  std::vector<std::string> reported;
  for (const pid_t child : hosts) {
    std::ifstream log(folder + ".log." + std::to_string(child));
    for (std::string line; std::getline(log, line);) reported.push_back(line);
  }
  ASSERT_EQ(reported.size(), size_t(2 * 2 * kRuns));
  const std::set<std::string> distinct(reported.begin(), reported.end());
  EXPECT_EQ(distinct.size(), reported.size()) << "a file was reported by two runs";
  std::vector<std::string> names;
  for (const std::string& file : reported) {
    const std::string name = file.substr(file.rfind('/') + 1);
    names.push_back(name);
    EXPECT_EQ(ReadAll(file), name[0] == 'T' ? domestic : foreign) << file;
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(Entries(folder), names);
}

namespace {

// Runs `test` of this program in a child traced from here and kills it
// (SIGKILL) as it enters its `cutAt`-th call that gives a payment file its
// name in `folder` (linkat, renameat2 or link of a name there beginning
// with T or Z): the moment a power loss or an OOM kill can hit between the
// files of an order. As the child enters its first such call, `takenMeanwhile`
// (when not empty) is written in the folder: another host's file that took
// that name after the child had chosen it. True when the child was killed
// there.
bool RunCutOffAtLink(const char* test, const std::string& folder, int cutAt,
                     const std::string& takenMeanwhile = std::string()) {
#if defined(__x86_64__)
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    ::setenv("PLAVEX_CUT_FOLDER", folder.c_str(), 1);
    ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    const std::string filter = std::string("--gtest_filter=") + test;
    ::execl("/proc/self/exe", "test_hbd", filter.c_str(), "--gtest_brief=1", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) return false;
  ::ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
  const std::string mem = "/proc/" + std::to_string(child) + "/mem";
  bool entering = true;
  int links = 0;
  for (int signal = 0;;) {
    if (::ptrace(PTRACE_SYSCALL, child, nullptr, reinterpret_cast<void*>(intptr_t(signal))) != 0) return false;
    if (::waitpid(child, &status, 0) != child) return false;
    if (WIFEXITED(status) || WIFSIGNALED(status)) return false;
    signal = 0;
    if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
      if (WSTOPSIG(status) != SIGTRAP) signal = WSTOPSIG(status);
      continue;
    }
    const bool entry = entering;
    entering = !entering;
    if (!entry) continue;
    user_regs_struct regs{};
    if (::ptrace(PTRACE_GETREGS, child, nullptr, &regs) != 0) return false;
    uint64_t target = 0;
    if (regs.orig_rax == SYS_linkat || regs.orig_rax == SYS_renameat2)
      target = regs.r10;
    else if (regs.orig_rax == SYS_link)
      target = regs.rsi;
    else
      continue;
    char path[4096] = {};
    const int fd = ::open(mem.c_str(), O_RDONLY | O_CLOEXEC);
    const ssize_t n = fd >= 0 ? ::pread(fd, path, sizeof path - 1, off_t(target)) : -1;
    if (fd >= 0) ::close(fd);
    if (n <= 0) continue;
    const std::string name(path);
    if (name.size() <= folder.size() + 1 || name.compare(0, folder.size() + 1, folder + "/") != 0) continue;
    const char first = name[folder.size() + 1];
    if (first != 'T' && first != 'Z') continue;
    if (++links == 1 && !takenMeanwhile.empty()) {
      std::ofstream(folder + "/" + takenMeanwhile, std::ios::binary) << "another host's file\n";
    }
    if (links < cutAt) continue;
    ::kill(child, SIGKILL);
    return ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }
#else
  (void)test, (void)folder, (void)cutAt, (void)takenMeanwhile;
  return false;
#endif
}

}  // namespace

// An export cut off between the links of its two files (a kill, a power
// loss) left part of its order published. Exporting that order again
// publishes the rest and never the published file a second time (its
// payments would go to the bank twice), also when its first name was taken
// by another host's file meanwhile; another order is refused naming what
// was published, as is any order while a file the cut-off run published is
// gone, and the record stays until that order is completed or the person
// removes it.
TEST_F(PlavexModule, AnOrderCutOffBetweenItsFilesIsCompletedNeverPaidTwice) {
  if (const char* folder = std::getenv("PLAVEX_CUT_FOLDER")) {
    Init({Str(u"ExportFileExt", u"CDF")});
    Set(u"ExportPath", folder);
    Send(SampleOrder());
    return;
  }
#if !defined(__x86_64__)
  GTEST_SKIP() << "the kill at a call is placed by reading x86-64 registers";
#endif
  const std::string once = fDir.MakeDir("once");
  Init({Str(u"ExportFileExt", u"CDF")});
  Set(u"ExportPath", once);
  ASSERT_EQ(Send(SampleOrder()), 1);
  const std::string domestic = ReadAll(once + "/T05032024.CDF"), foreign = ReadAll(once + "/Z05032024.CDF");
  std::string other = SampleOrder();
  other.replace(other.find("<Amount>1500</Amount>"), 21, "<Amount>1600</Amount>");
  using Names = std::vector<std::string>;
  const std::string kJournal = ".plavex-export.journal";
  const auto shown = [](const std::string& folder) {
    Names names;
    for (const std::string& e : Entries(folder))
      if (e[0] != '.') names.push_back(e);
    return names;
  };
  // Then: what the export after the cut-off one does.
  enum Then { kCompleted, kRefusedUntilCompleted, kRefusedUntilRemoved };
  struct Case {
    const char* Name;
    int CutAt;
    const char* TakenMeanwhile;
    Names LeftByCut;
    bool Other;
    bool PublishedRemoved;
    Then After;
    // The extension of the runs after the cut.
    const char16_t* Ext;
    // kCompleted: the files there then, and those reported (the order's).
    Names Published, Reported;
    const char* Told;
  };
  const char* const kCutOffTold = "bol prerušený po zapísaní súborov T05032024.CDF; súbory Z05032024.CDF zapísané neboli";
  const char* const kGoneTold = "súborov T05032024.CDF; súbor T05032024.CDF tam už nie je alebo bol zmenený";
  const Case cases[] = {
      {"cut at the foreign file, the same order again", 2, "", {"T05032024.CDF"}, false, false, kCompleted, u"CDF",
       {"T05032024.CDF", "Z05032024.CDF"}, {"T05032024.CDF", "Z05032024.CDF"}, ""},
      {"cut at the domestic file, the same order again", 1, "", {}, false, false, kCompleted, u"CDF",
       {"T05032024.CDF", "Z05032024.CDF"}, {"T05032024.CDF", "Z05032024.CDF"}, ""},
      {"cut at the foreign file, another order", 2, "", {"T05032024.CDF"}, true, false, kRefusedUntilCompleted, u"CDF",
       {}, {}, kCutOffTold},
      {"cut at the foreign file, the same order under another extension", 2, "", {"T05032024.CDF"}, false, false,
       kRefusedUntilCompleted, u"TXT", {}, {}, "súborov T05032024.CDF (T05032024.TXT); tento export by ich pomenoval inak"},
      {"cut at the domestic file, another order", 1, "", {}, true, false, kCompleted, u"CDF",
       {"T05032024.CDF", "Z05032024.CDF"}, {"T05032024.CDF", "Z05032024.CDF"}, ""},
      {"domestic name taken meanwhile, cut at the foreign file", 3, "T05032024.CDF",
       {"T05032024.CDF", "T05032024_001.CDF"}, false, false, kCompleted, u"CDF",
       {"T05032024.CDF", "T05032024_001.CDF", "Z05032024.CDF"}, {"T05032024_001.CDF", "Z05032024.CDF"}, ""},
      {"domestic name taken meanwhile, cut at its next name", 2, "T05032024.CDF", {"T05032024.CDF"}, false, false,
       kCompleted, u"CDF", {"T05032024.CDF", "T05032024_001.CDF", "Z05032024.CDF"}, {"T05032024_001.CDF", "Z05032024.CDF"},
       ""},
      {"published half removed, the same order again", 2, "", {"T05032024.CDF"}, false, true, kRefusedUntilRemoved,
       u"CDF", {}, {}, kGoneTold},
      {"published half removed, another order", 2, "", {"T05032024.CDF"}, true, true, kRefusedUntilRemoved, u"CDF",
       {}, {}, kGoneTold},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string folder = fDir.MakeDir("cut" + std::to_string(n++));
    ASSERT_TRUE(RunCutOffAtLink("PlavexModule.AnOrderCutOffBetweenItsFilesIsCompletedNeverPaidTwice", folder, c.CutAt,
                                c.TakenMeanwhile));
    ASSERT_EQ(shown(folder), c.LeftByCut);
    if (c.PublishedRemoved) {
      ASSERT_EQ(::unlink((folder + "/T05032024.CDF").c_str()), 0);
    }
    const Names before = shown(folder);
    const auto send = [&](const std::string& order, const char16_t* ext) {
      Init({Str(u"ExportFileExt", ext)});
      Set(u"ExportPath", folder);
      return Send(order);
    };
    const auto expectPublished = [&](const Names& published, const Names& reported) {
      const String messages = Setting(u"ErrorMessage_NV");
      EXPECT_EQ(shown(folder), published) << U8(messages);
      Names paths;
      for (const std::string& name : reported) {
        paths.push_back(folder + "/" + name);
        EXPECT_EQ(ReadAll(folder + "/" + name), name[0] == 'T' ? domestic : foreign) << name;
      }
      EXPECT_EQ(ReportedFiles(messages), paths);
    };
    if (c.After == kCompleted) {
      EXPECT_EQ(send(c.Other ? other : SampleOrder(), c.Ext), 1);
      if (c.Other) {
        EXPECT_EQ(shown(folder), c.Published) << U8(Setting(u"ErrorMessage_NV"));
      } else {
        expectPublished(c.Published, c.Reported);
      }
      if (std::string(c.TakenMeanwhile) != "") {
        EXPECT_EQ(ReadAll(folder + "/" + c.TakenMeanwhile), "another host's file\n");
      }
      EXPECT_EQ(Entries(folder), shown(folder)) << "a completed order leaves no record";
      continue;
    }
    // Refused, nothing written, told why, and refused again: another
    // order's run does not end the record of the cut-off one.
    for (int again = 0; again < 2; ++again) {
      SCOPED_TRACE(again);
      EXPECT_EQ(send(c.Other ? other : SampleOrder(), c.Ext), 0);
      const String messages = Setting(u"ErrorMessage_NV");
      EXPECT_NE(messages.find(U16(c.Told)), String::npos) << U8(messages);
      EXPECT_EQ(ReportedFiles(messages), Names{});
      EXPECT_EQ(shown(folder), before);
      EXPECT_EQ(Entries(folder).size(), before.size() + 1) << "the record of the cut-off order stays";
      if (!before.empty()) {
        EXPECT_EQ(ReadAll(folder + "/T05032024.CDF"), domestic);
      }
    }
    if (c.After == kRefusedUntilCompleted) {
      // The cut-off order completed publishes the rest alone.
      EXPECT_EQ(send(SampleOrder(), u"CDF"), 1);
      expectPublished({"T05032024.CDF", "Z05032024.CDF"}, {"T05032024.CDF", "Z05032024.CDF"});
    } else {
      // The person removes the record once the files are checked.
      ASSERT_EQ(::unlink((folder + "/" + kJournal).c_str()), 0);
    }
    EXPECT_EQ(Entries(folder), shown(folder));
    EXPECT_EQ(send(other, u"CDF"), 1) << U8(Setting(u"ErrorMessage_NV"));
    EXPECT_EQ(shown(folder).size(), before.size() + (c.After == kRefusedUntilCompleted ? 3 : 2));
  }
}

// Whatever stands under the name of the export folder's record that is no
// record of its own (a file of another name linked to it, a FIFO) is
// refused naming it and left as it is: never emptied, never removed.
TEST_F(PlavexModule, SomethingElseUnderTheExportRecordsNameIsLeftAsItIs) {
  struct Case {
    const char* Name;
    std::function<void(const std::string& record)> Make;
  };
  const Case cases[] = {
      {"a file's second name",
       [](const std::string& record) {
         WriteAll(record + ".victim", "precious data\n");
         ASSERT_EQ(::link((record + ".victim").c_str(), record.c_str()), 0);
       }},
      {"a FIFO", [](const std::string& record) { ASSERT_EQ(::mkfifo(record.c_str(), 0600), 0); }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string folder = fDir.MakeDir("record" + std::to_string(n++));
    const std::string record = folder + "/.plavex-export.journal";
    c.Make(record);
    const std::vector<std::string> before = Entries(folder);
    struct stat made {};
    ASSERT_EQ(::lstat(record.c_str(), &made), 0);
    Init({Str(u"ExportFileExt", u"CDF")});
    Set(u"ExportPath", folder);
    EXPECT_EQ(Send(SampleOrder()), 0);
    const String messages = Setting(u"ErrorMessage_NV");
    EXPECT_NE(messages.find(U16(record + " nie je súbor, do ktorého export zaznamenáva")), String::npos) << U8(messages);
    EXPECT_EQ(Entries(folder), before);
    struct stat kept {};
    ASSERT_EQ(::lstat(record.c_str(), &kept), 0);
    EXPECT_EQ(kept.st_ino, made.st_ino);
    EXPECT_EQ(kept.st_mode, made.st_mode);
    if (S_ISREG(kept.st_mode)) {
      EXPECT_EQ(ReadAll(record), "precious data\n");
    }
  }
}

namespace {

// Each test user acts in a child of its own: `user` of the group `group`
// (umask 022), started once `go` is written to, exporting the sample order
// into `folder` `runs` times. Its pipe carries the messages of the runs
// that were refused, and its exit status their number (77: the child
// cannot act as that user).
struct TUserExports {
  pid_t Child = -1;
  int Messages = -1;
};

}  // namespace

class PlavexModuleUsers : public PlavexModule {
 protected:
  static constexpr gid_t kGroup = 4000;
  static constexpr uid_t kAnna = 12345, kBoris = 23456, kOutsider = 34567;

  void SetUp() override {
    PlavexModule::SetUp();
    if (IsSkipped()) return;
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as other users";
    ASSERT_EQ(::chmod(fDir.Path().c_str(), 0755), 0);
  }

  TUserExports ExportAs(uid_t user, const std::string& folder, int runs, int go) {
    int fds[2];
    TUserExports e;
    if (::pipe(fds) != 0) return e;
    e.Child = ::fork();
    if (e.Child == 0) {
      ::close(fds[0]);
      char start = 0;
      if (go >= 0 && ::read(go, &start, 1) != 1) ::_exit(100);
      const gid_t groups[] = {kGroup};
      if (::setgroups(1, groups) != 0 || ::setgid(kGroup) != 0 || ::setuid(user) != 0) ::_exit(77);
      ::umask(022);
      Init({Str(u"ExportFileExt", u"CDF")});
      Set(u"ExportPath", folder);
      int refused = 0;
      for (int i = 0; i < runs; ++i) {
        if (Send(SampleOrder()) == 1) continue;
        ++refused;
        const std::string text = U8(Setting(u"ErrorMessage_NV")) + "\n";
        (void)!::write(fds[1], text.data(), text.size());
      }
      ::_exit(refused);
    }
    ::close(fds[1]);
    e.Messages = fds[0];
    return e;
  }

  // The messages of the child's refused runs and their number (-1: the
  // child did not end by itself, 77: it could not act as the user).
  static std::pair<int, std::string> Ended(const TUserExports& e) {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(e.Messages, buffer, sizeof buffer)) != 0;) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;
      text.append(buffer, size_t(n));
    }
    ::close(e.Messages);
    int status = 0;
    while (::waitpid(e.Child, &status, 0) < 0 && errno == EINTR) {
    }
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
  }

  std::pair<int, std::string> ExportOnceAs(uid_t user, const std::string& folder) {
    return Ended(ExportAs(user, folder, 1, -1));
  }

  // A process that holds the lock of `file` for `seconds` (the run of
  // another host), holding it when this returns.
  static pid_t HoldLock(const std::string& file, double seconds) {
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
      const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
      (void)!::write(ready[1], "x", 1);
      std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
      ::_exit(0);
    }
    ::close(ready[1]);
    char x = 0;
    (void)!::read(ready[0], &x, 1);
    ::close(ready[0]);
    return child;
  }

  // A shared folder of `mode` owned by `owner` and the test group.
  std::string SharedFolder(const std::string& name, mode_t mode, uid_t owner) {
    const std::string folder = fDir.MakeDir(name);
    EXPECT_EQ(::chown(folder.c_str(), owner, kGroup), 0);
    EXPECT_EQ(::chmod(folder.c_str(), mode), 0);
    return folder;
  }
};

namespace {

// The names of a folder's entries that are no payment files.
std::vector<std::string> Journals(const std::string& folder) {
  std::vector<std::string> names;
  for (const std::string& e : Entries(folder))
    if (e[0] == '.') names.push_back(e);
  return names;
}

}  // namespace

// Two users of a group export into a folder they share at the same moment,
// again and again: each run takes its turn at the folder's record, in a
// sticky folder as in a setgid one. In a sticky folder (3775, 1777) the
// record a member's running export held was taken for a stranger's, and
// the other member's export refused, telling him to have the folder's
// owner remove a file that was gone a moment later.
TEST_F(PlavexModuleUsers, TwoUsersExportingAtOnceIntoASharedFolderTakeTurns) {
  constexpr int kRuns = 20;
  const struct {
    const char* Name;
    mode_t Mode;
  } cases[] = {{"sticky group folder", 03775}, {"sticky folder of all", 01777}, {"setgid group folder", 02775}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string folder = SharedFolder("shared" + std::to_string(n++), c.Mode, 0);
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    const TUserExports anna = ExportAs(kAnna, folder, kRuns, go[0]);
    const TUserExports boris = ExportAs(kBoris, folder, kRuns, go[0]);
    ::close(go[0]);
    ASSERT_EQ(::write(go[1], "ab", 2), 2);
    ::close(go[1]);
    for (const TUserExports& e : {anna, boris}) {
      const auto [refused, messages] = Ended(e);
      if (refused == 77) GTEST_SKIP() << "cannot act as another user";
      EXPECT_EQ(refused, 0) << messages;
    }
    EXPECT_EQ(Entries(folder).size(), size_t(2 * 2 * kRuns));
    EXPECT_EQ(Journals(folder), std::vector<std::string>{});
  }
}

// A record that holds nothing stands for no order, and nobody holds it: the
// export of a run killed before it noted its order or before its first file
// took its name (the host crashed, the OOM killer), or an empty file any
// user put in a folder of all. It stopped every other user's export into a
// sticky folder until its owner exported there again (or for good, for a
// planted one), and in a folder where the others may not write it, as the
// folder owner's. Each case exports as another member, then as the
// record's owner, who takes his record.
TEST_F(PlavexModuleUsers, ARecordThatHoldsNothingStopsNoExport) {
  // Notes the order's domestic file, not published (and not there).
  const char* const kNoted = "0 00000000000000ca 0123456789abcdef 5430353033323032342e434446\n";
  const struct {
    const char* Name;
    mode_t Mode;
    uid_t FolderOwner;
    uid_t RecordOwner;
    double HeldFor;  // s that its maker holds its lock meanwhile
    const char* Holds = "";
  } cases[] = {
      {"a member's in a sticky group folder", 03775, 0, kAnna, 0},
      {"a member's in a sticky group folder, held a moment", 03775, 0, kAnna, 1},
      {"a member's noting an order none of whose files took its name", 03775, 0, kAnna, 0, kNoted},
      {"a member's in a setgid group folder", 02775, 0, kAnna, 0},
      {"the folder owner's in his sticky group folder", 03775, kAnna, kAnna, 0},
      {"an outsider's in a folder of all", 01777, 0, kOutsider, 0},
      {"an outsider's in a folder of all, held a moment", 01777, 0, kOutsider, 1},
      {"an outsider's noting an order none of whose files took its name", 01777, 0, kOutsider, 0, kNoted},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string folder = SharedFolder("empty" + std::to_string(n++), c.Mode, c.FolderOwner);
    const std::string record = folder + "/.plavex-export.journal";
    WriteAll(record, c.Holds);
    ASSERT_EQ(::chown(record.c_str(), c.RecordOwner, kGroup), 0);
    ASSERT_EQ(::chmod(record.c_str(), 0644), 0);
    struct stat made {};
    ASSERT_EQ(::stat(record.c_str(), &made), 0);
    const pid_t holder = c.HeldFor > 0 ? HoldLock(record, c.HeldFor) : -1;
    const auto start = std::chrono::steady_clock::now();
    const auto [refused, messages] = ExportOnceAs(kBoris, folder);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (holder > 0) ::waitpid(holder, nullptr, 0);
    if (refused == 77) GTEST_SKIP() << "cannot act as another user";
    EXPECT_EQ(refused, 0) << messages;
    if (c.HeldFor > 0) {
      EXPECT_GE(took, c.HeldFor * 0.9) << "did not wait for the run that held the record";
    }
    EXPECT_EQ(Entries(folder).size(), 3u);
    EXPECT_EQ(Journals(folder), std::vector<std::string>{".plavex-export.journal"});
    struct stat kept {};
    ASSERT_EQ(::stat(record.c_str(), &kept), 0);
    EXPECT_EQ(kept.st_ino, made.st_ino);
    EXPECT_EQ(ReadAll(record), c.Holds);
    if (c.RecordOwner == kOutsider) continue;
    const auto [ownerRefused, ownerMessages] = ExportOnceAs(c.RecordOwner, folder);
    EXPECT_EQ(ownerRefused, 0) << ownerMessages;
    EXPECT_EQ(Entries(folder).size(), 4u);
    EXPECT_EQ(Journals(folder), std::vector<std::string>{}) << "the owner's run took its record";
  }
}

// An order cut off between its files while its run noted it in a record of
// its user beside another user's record that holds nothing is completed by
// that user's next export of it, whether the other record is still there or
// gone meanwhile, and never paid twice; another member meanwhile is refused
// naming the record of the cut-off order, which stays until its completion.
TEST_F(PlavexModuleUsers, AnOrderCutOffBesideARecordThatHoldsNothingIsCompleted) {
#if !defined(__x86_64__)
  GTEST_SKIP() << "the kill at a call is placed by reading x86-64 registers";
#endif
  const std::string once = fDir.MakeDir("once");
  Init({Str(u"ExportFileExt", u"CDF")});
  Set(u"ExportPath", once);
  ASSERT_EQ(Send(SampleOrder()), 1);
  const std::string domestic = ReadAll(once + "/T05032024.CDF"), foreign = ReadAll(once + "/Z05032024.CDF");
  const struct {
    const char* Name;
    bool RecordRemoved;  // the other record is gone before the order is completed
  } cases[] = {{"the other record stays", false}, {"the other record gone meanwhile", true}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string folder = SharedFolder("cutbeside" + std::to_string(n++), 01777, 0);
    const std::string record = folder + "/.plavex-export.journal", own = folder + "/.plavex-export.0.journal";
    WriteAll(record, "");
    ASSERT_EQ(::chown(record.c_str(), kOutsider, kOutsider), 0);
    ASSERT_EQ(::chmod(record.c_str(), 0644), 0);
    ASSERT_TRUE(RunCutOffAtLink("PlavexModule.AnOrderCutOffBetweenItsFilesIsCompletedNeverPaidTwice", folder, 2));
    ASSERT_EQ(Entries(folder), (std::vector<std::string>{".plavex-export.0.journal", ".plavex-export.journal",
                                                         "T05032024.CDF"}));
    const auto [refused, messages] = ExportOnceAs(kAnna, folder);
    if (refused == 77) GTEST_SKIP() << "cannot act as another user";
    EXPECT_EQ(refused, 1);
    EXPECT_NE(messages.find(own), std::string::npos) << messages;
    if (c.RecordRemoved) {
      ASSERT_EQ(::unlink(record.c_str()), 0);
    }
    Init({Str(u"ExportFileExt", u"CDF")});
    Set(u"ExportPath", folder);
    EXPECT_EQ(Send(SampleOrder()), 1);
    const String told = Setting(u"ErrorMessage_NV");
    EXPECT_EQ(ReportedFiles(told), (std::vector<std::string>{folder + "/T05032024.CDF", folder + "/Z05032024.CDF"}))
        << U8(told);
    EXPECT_EQ(ReadAll(folder + "/T05032024.CDF"), domestic);
    EXPECT_EQ(ReadAll(folder + "/Z05032024.CDF"), foreign);
    EXPECT_EQ(Entries(folder).size(), c.RecordRemoved ? 2u : 3u) << "a completed order leaves no record of its own";
  }
}

// In a folder shared by all whose files only their owners may remove
// (1777, as /tmp), a record that holds entries of a user who is neither
// the exporting one nor the folder's owner is not taken, under the
// folder's record's name or a user's beside it: what it holds cannot be
// told from a cut-off order. The export is refused naming it and its owner,
// at once or once the run that held it let it go, and leaves it as it is;
// a record held for longer than a run waits is refused naming the process.
TEST_F(PlavexModule, ARecordAnotherUserPutInASharedStickyFolderIsNotTaken) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the record to another user";
  constexpr uid_t kOutsider = 23456;
  const std::string kEntry = "1 00000000000000ca 0123456789abcdef 5430353033323032342e434446\n";
  struct Case {
    const char* Name;
    const char* Record;  // its name in the folder
    std::string Holds;
    double HeldFor;  // s that its maker holds its lock (-1: throughout)
    const char* Told;
  };
  const char* const kStranger = ", v ktorom sa zaznamenáva zápis platobných príkazov do adresára, patrí "
                                "používateľovi s číslom 23456";
  const Case cases[] = {
      {"a record", ".plavex-export.journal", kEntry, 0, kStranger},
      {"a record, held a moment", ".plavex-export.journal", kEntry, 1, kStranger},
      {"a user's record", ".plavex-export.23456.journal", kEntry, 0, kStranger},
      {"empty, held throughout", ".plavex-export.journal", "", -1, "práve zapisuje iný export (proces "},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string folder = fDir.MakeDir("sticky" + std::to_string(n++));
    ASSERT_EQ(::chmod(folder.c_str(), 01777), 0);
    const std::string record = folder + "/" + c.Record;
    WriteAll(record, c.Holds);
    ASSERT_EQ(::chown(record.c_str(), kOutsider, kOutsider), 0);
    ASSERT_EQ(::chmod(record.c_str(), 0644), 0);
    const int held = ::open(record.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    if (c.HeldFor != 0) {
      ASSERT_EQ(::flock(held, LOCK_EX), 0);
    }
    Init({Str(u"ExportFileExt", u"CDF")});
    Set(u"ExportPath", folder);
    std::thread letGo([&] {
      if (c.HeldFor <= 0) return;
      std::this_thread::sleep_for(std::chrono::duration<double>(c.HeldFor));
      ::close(held);
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Send(SampleOrder()), 0);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    letGo.join();
    if (c.HeldFor <= 0) ::close(held);
    if (c.HeldFor != 0) {
      EXPECT_GE(took, c.HeldFor < 0 ? 9.0 : c.HeldFor * 0.9) << "did not wait for the run that held the record";
    }
    EXPECT_LT(took, c.HeldFor < 0 ? 30.0 : 5.0 + c.HeldFor);
    const String messages = Setting(u"ErrorMessage_NV");
    EXPECT_NE(messages.find(U16(c.HeldFor < 0 ? std::string(c.Told) : record + c.Told)), String::npos)
        << U8(messages);
    EXPECT_EQ(Entries(folder), std::vector<std::string>{c.Record});
    EXPECT_EQ(ReadAll(record), c.Holds);
  }
}

// ---------------------------------------------------------------------------
// Statements

namespace {
const std::string kStatement =
    "01.03.24,19-1234567899/0200,Platba,123456789,1100,\"-125,50\",EUR,0001234,0308,,05.03.24,faktúra 1\r\n"
    "01.03.24,19-1234567899/0200,,5-987,0900,\"1000,00\",EUR,42,,77,,\"Nájom, marec\"\r\n";

const std::string kStatementRows =
    "<Rows><Row><DocDate>20240305</DocDate><Credit>N</Credit><Amount>125.5</Amount>"
    "<CurrencyCode>EUR</CurrencyCode><CurrencyBankCode></CurrencyBankCode><VarSymbol>0001234</VarSymbol>"
    "<OwnBankAccount>00001912345678990200</OwnBankAccount><BankAccount>00000001234567891100</BankAccount>"
    "<SpecSymbol></SpecSymbol><ConstSymbolCode>0308</ConstSymbolCode>"
    "<Description>Platba, faktúra 1</Description><ExternalNumber>0</ExternalNumber>"
    "<LegalSeqNumber>0</LegalSeqNumber><IBANCode></IBANCode><FirmName></FirmName></Row>"
    "<Row><DocDate>20240301</DocDate><Credit>A</Credit><Amount>1000</Amount>"
    "<CurrencyCode>EUR</CurrencyCode><CurrencyBankCode></CurrencyBankCode><VarSymbol>42</VarSymbol>"
    "<OwnBankAccount>00001912345678990200</OwnBankAccount><BankAccount>00000500000009870900</BankAccount>"
    "<SpecSymbol>77</SpecSymbol><ConstSymbolCode></ConstSymbolCode>"
    "<Description>Nájom, marec</Description><ExternalNumber>0</ExternalNumber>"
    "<LegalSeqNumber>0</LegalSeqNumber><IBANCode></IBANCode><FirmName></FirmName></Row></Rows>";
}  // namespace

TEST_F(PlavexModule, StatementFileBecomesUtf16XmlWithMarkAndDeclaration) {
  Init({});
  WriteAll(fDir.Join("stmt.csv"), Iconv(kStatement, "CP1250"));
  Set(u"ImportFile", fDir.Join("stmt.csv"));
  const int32_t size = M.ReceiveBankStatement();
  const std::string expected = Utf16Document(kStatementXmlHead +
                                             "<VELTO-KV-BankStatement><DocDate>20240301</DocDate>" +
                                             kStatementRows + "</VELTO-KV-BankStatement>");
  ASSERT_EQ(size, int32_t(expected.size()));
  EXPECT_EQ(Received(size), expected);
  EXPECT_EQ(M.GetReceivedData(nullptr, 0), 0);
  // A short buffer takes the first bytes.
  std::string part(10, '\0');
  EXPECT_EQ(M.GetReceivedData(reinterpret_cast<uint8_t*>(part.data()), 10), 10);
  EXPECT_EQ(part, expected.substr(0, 10));
  EXPECT_EQ(Setting(u"StatementFileName"), fDir.U("stmt.csv"));
  EXPECT_EQ(Setting(u"ErrorMessage_NV"), u"");

  // A failed import keeps the last statement.
  Set(u"ImportFile", fDir.Join("gone.csv"));
  EXPECT_EQ(M.ReceiveBankStatement(), 0);
  EXPECT_EQ(Received(size), expected);
}

// A host with little memory reads the statement document in pieces, each
// from the byte the extra property "ReceivedDataOffset" names. Pieces of
// any size read one after the other, and pieces read in any order, join
// into the document; at or past its end, and from an offset that is no
// number, nothing is copied.
TEST_F(PlavexModule, TheStatementDocumentIsReadInPieces) {
  Init({Bool(u"SupportEncoding", true), Int(u"ImportEncoding", 1)});
  // Rows that take every road of the writer: escapes, characters of two
  // and of four bytes, texts of many lengths.
  std::string csv;
  for (int i = 0; i < 120; ++i)
    csv += "01.03.24,19-1234567899/0200,\"Platba <č." + std::to_string(i) + "> & \xF0\x9F\x98\x80 " +
           std::string(size_t(i % 97), 'x') + "\",2000145399,0200,\"-" + std::to_string(i + 1) +
           ",50\",EUR,1,0308,,01.03.24,Dodávateľ\r\n";
  WriteAll(fDir.Join("stmt.csv"), csv);
  Set(u"ImportFile", fDir.Join("stmt.csv"));
  const int32_t size = M.ReceiveBankStatement();
  ASSERT_GT(size, 65536);
  const std::string whole = Received(size);
  const auto piece = [&](int64_t offset, int32_t length) {
    Set(u"ReceivedDataOffset", std::to_string(offset));
    std::string out(size_t(length), '\0');
    const int32_t got = M.GetReceivedData(reinterpret_cast<uint8_t*>(out.data()), length);
    out.resize(size_t(std::max(got, 0)));
    return out;
  };
  for (const int32_t length : {1, 2, 7, 64, 4095, 65536}) {
    std::string joined;
    for (int32_t at = 0; at < size; at += length) joined += piece(at, length);
    EXPECT_EQ(joined, whole) << length;
  }
  std::mt19937 random(86);
  for (int i = 0; i < 60; ++i) {
    const int32_t at = int32_t(random() % uint32_t(size)), length = 1 + int32_t(random() % 9000);
    EXPECT_EQ(piece(at, length), whole.substr(size_t(at), size_t(length))) << at << " " << length;
  }
  for (const std::string& offset : {std::to_string(size), std::to_string(size + 10), std::string("-2"),
                                    std::string("x"), std::string("1e3")}) {
    Set(u"ReceivedDataOffset", offset);
    char buf[16];
    EXPECT_EQ(M.GetReceivedData(reinterpret_cast<uint8_t*>(buf), 16), 0) << offset;
  }
  Set(u"ReceivedDataOffset", "");
  EXPECT_EQ(Received(size), whole);
  // The document of an empty statement, too.
  WriteAll(fDir.Join("empty.csv"), "");
  Set(u"ImportFile", fDir.Join("empty.csv"));
  const int32_t empty = M.ReceiveBankStatement();
  ASSERT_GT(empty, 0);
  const std::string root = Received(empty);
  std::string joined;
  for (int32_t at = 0; at < empty; at += 3) joined += piece(at, 3);
  EXPECT_EQ(joined, root);
}

// The processor time this process has taken, in seconds.
double ProcessorSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Values of a megabyte and more - a description, an escaped second part of
// one, a bank code of characters above U+00FF, a specific symbol of quotes
// written doubled - are imported and fetched by a host in small pieces in
// time that grows with their size: each piece goes on inside the value
// where the last one stopped. Written again from the row's start for every
// piece, such a statement took minutes.
TEST_F(PlavexModule, LongValuesAreFetchedInPiecesInLinearTime) {
  Init({});
  constexpr size_t kLong = size_t(1) << 20;
  const std::string head = "01.03.24,19-1234567899/0200,";
  std::string escaped, doubled;
  for (size_t i = 0; i < kLong / 2; ++i) escaped += "&<";
  for (size_t i = 0; i < kLong / 2; ++i) doubled += "\"\"";
  std::string wide;
  for (size_t i = 0; i < kLong; ++i) wide += "\xC5\xA1";  // š
  const std::string csv =
      head + "\"" + std::string(kLong, 'a') + "\",2000145399,0200,\"-1,50\",EUR,1,0308,,,x\r\n" +
      head + "d,2000145399,0200,\"2,00\",EUR,1,0308,,,\"" + escaped + "\"\r\n" +
      head + "d,\"" + wide + "\",0200,\"3,00\",EUR,1,0308,,,x\r\n" +
      head + "d,2000145399,0200,\"4,00\",EUR,1,0308,\"" + doubled + "\",,x\r\n";
  WriteAll(fDir.Join("long.csv"), Iconv(csv, "CP1250"));
  Set(u"ImportFile", fDir.Join("long.csv"));
  const double start = ProcessorSeconds();
  // Bounded in processor time, which a busy machine does not stretch; a
  // pass over the document for each piece takes several times the bound.
  constexpr double kBound = 10;
  const int32_t size = M.ReceiveBankStatement();
  ASSERT_GT(size, int32_t(12 * kLong)) << U8(Setting(u"ErrorMessage_NV"));
  constexpr int32_t kPiece = 4096;
  std::string joined;
  joined.reserve(size_t(size));
  std::string out(kPiece, '\0');
  for (int32_t at = 0; at < size; at += kPiece) {
    Set(u"ReceivedDataOffset", std::to_string(at));
    const int32_t got = M.GetReceivedData(reinterpret_cast<uint8_t*>(out.data()), kPiece);
    ASSERT_EQ(got, std::min(kPiece, size - at)) << at;
    joined.append(out, 0, size_t(got));
    if (ProcessorSeconds() - start > kBound) {
      FAIL() << "fetching " << size << " bytes in pieces took more than " << kBound
             << " s of processor time; " << at << " bytes were fetched";
    }
  }
  const double taken = ProcessorSeconds() - start;
  EXPECT_LT(taken, kBound);
  Set(u"ReceivedDataOffset", "");
  const std::string whole = Received(size);
  EXPECT_EQ(joined, whole);
  for (const char16_t* value : {u"<Description>aaaa", u"d, &amp;&lt;&amp;&lt;", u"šššš", u"<SpecSymbol>\"\"\"\""})
    EXPECT_NE(whole.find(Utf16Bytes(value)), std::string::npos) << U8(value);
}

// One value of 5 MB and one of 50 MB - a description, and a specific
// symbol of quotes written doubled - are imported and fetched by a host in
// the tool's pieces of 128 KiB in processor time that grows with their
// size: the large one takes about ten times the small one, far below the
// minutes a pass over the value for each piece took.
TEST_F(PlavexModule, ALongValueTakesTimeInProportionToItsSize) {
  const std::string head = "01.03.24,19-1234567899/0200,";
  struct Case {
    const char* What;
    std::function<std::string(size_t)> Line;
  } cases[] = {
      {"description",
       [&](size_t n) { return head + "\"" + std::string(n, 'a') + "\",2000145399,0200,\"-1,50\",EUR,1,0308,,,x\r\n"; }},
      {"doubled quotes",
       [&](size_t n) {
         std::string quotes;
         quotes.reserve(n);
         while (quotes.size() + 2 <= n) quotes += "\"\"";
         return head + "d,2000145399,0200,\"4,00\",EUR,1,0308,\"" + quotes + "\",,x\r\n";
       }},
  };
  WriteAll(fDir.Join("empty.csv"), "");
  for (const Case& c : cases) {
    double taken[2] = {};
    for (int large = 0; large < 2; ++large) {
      const size_t bytes = size_t(large ? 50 : 5) * 1000 * 1000;
      WriteAll(fDir.Join("long.csv"), c.Line(bytes));
      // Both sizes are measured alike, as a host meets them: no statement
      // of an earlier import held and the memory freed since given back,
      // so that each takes its memory anew. (A value of 50 MB gets memory
      // mapped for it anyway, while one of 5 MB reused what the import
      // before it left: the large one alone paid for touching its pages
      // first, some 0.3 s of system time.) The least of three runs: the one
      // a busy machine stretched least.
      taken[large] = 1e9;
      for (int run = 0; run < 3; ++run) {
        Init({});
        Set(u"ImportFile", fDir.Join("empty.csv"));
        ASSERT_GT(M.ReceiveBankStatement(), 0);
        ::malloc_trim(0);
        Set(u"ImportFile", fDir.Join("long.csv"));
        const double start = ProcessorSeconds();
        const int32_t size = M.ReceiveBankStatement();
        ASSERT_GT(size, int32_t(bytes)) << c.What << ": " << U8(Setting(u"ErrorMessage_NV"));
        constexpr int32_t kPiece = 128 * 1024;
        std::string out(kPiece, '\0');
        for (int32_t at = 0; at < size; at += kPiece) {
          Set(u"ReceivedDataOffset", std::to_string(at));
          const int32_t got = M.GetReceivedData(reinterpret_cast<uint8_t*>(out.data()), kPiece);
          ASSERT_EQ(got, std::min(kPiece, size - at)) << c.What << " at " << at;
        }
        Set(u"ReceivedDataOffset", "");
        taken[large] = std::min(taken[large], ProcessorSeconds() - start);
      }
    }
    if (std::getenv("PLAVEX_TEST_FIGURES"))
      std::printf("%s: 5 MB %.4f s, 50 MB %.4f s\n", c.What, taken[0], taken[1]);
    // Ten times the size: about ten times the time; a pass over the value
    // for each piece makes it a hundred times.
    EXPECT_LT(taken[1], 25 * taken[0] + 0.5) << c.What << ": 5 MB " << taken[0] << " s, 50 MB " << taken[1] << " s";
    EXPECT_LT(taken[1], 20.0) << c.What;
  }
}

TEST_F(PlavexModule, StatementInOtherEncodings) {
  struct Case {
    int Encoding;
    std::string Bytes;
  } cases[] = {{1, kStatement}, {2, Iconv(kStatement, "ISO-8859-2")}, {3, Iconv(kStatement, "CP852")},
               {5, Utf16Bytes(U16(kStatement))}};
  for (const auto& c : cases) {
    Init({Bool(u"SupportEncoding", true), Int(u"ImportEncoding", c.Encoding)});
    WriteAll(fDir.Join("s.csv"), c.Bytes);
    Set(u"ImportFile", fDir.Join("s.csv"));
    const int32_t size = M.ReceiveBankStatement();
    ASSERT_GT(size, 0) << c.Encoding;
    EXPECT_NE(Received(size).find(Utf16Bytes(u"<Description>Nájom, marec</Description>")), std::string::npos)
        << c.Encoding;
  }
}

TEST_F(PlavexModule, EmptyStatementGivesTheRootOnly) {
  Init({});
  WriteAll(fDir.Join("empty.csv"), "");
  Set(u"ImportFile", fDir.Join("empty.csv"));
  const int32_t size = M.ReceiveBankStatement();
  const std::string expected = Utf16Document(kStatementXmlHead + "<VELTO-KV-BankStatement/>");
  ASSERT_EQ(size, int32_t(expected.size()));
  EXPECT_EQ(Received(size), expected);
}

TEST_F(PlavexModule, ImportFailuresAreReported) {
  const String failedPrefix = u"VUB: Pri spracovaní obsahu výpisu došlo k chybe:\r\n";
  struct Case {
    const char* What;
    std::string Content;
    String Message;  // "" : only the prefix is checked
  } cases[] = {
      {"11 values", "01.03.24,19-1234567899/0200,a,1,0200,\"1,00\",EUR,1,2,3,05.03.24\r\n",
       failedPrefix + u"Chyba prístupu k položke. Položka č.11 na riadku 0 neexistuje."},
      {"short second line",
       "01.03.24,19-19/0200,a,1,0200,\"1,00\",EUR,1,2,3,,x\r\n01.03.24,19-19/0200\r\n",
       failedPrefix + u"Chyba prístupu k položke. Položka č.2 na riadku 1 neexistuje."},
      {"empty line inside", "01.03.24,19-19/0200,a,1,0200,\"1,00\",EUR,1,2,3,,x\r\n\r\nmore\r\n",
       failedPrefix + u"Chyba prístupu k položke. Položka č.1 na riadku 1 neexistuje."},
      {"bad booking date", "1.3.2024,19-19/0200,a,1,0200,\"1,00\",EUR,1,2,3,,x\r\n", u""},
      {"impossible due date", "01.03.24,19-19/0200,a,1,0200,\"1,00\",EUR,1,2,3,31.02.24,x\r\n", u""},
      {"binary garbage", std::string("\x01\x02,\xFF\xFE\x00\x00,,,", 10), u""},
  };
  for (const auto& c : cases) {
    Init({});
    WriteAll(fDir.Join("bad.csv"), c.Content);
    Set(u"ImportFile", fDir.Join("bad.csv"));
    EXPECT_EQ(M.ReceiveBankStatement(), 0) << c.What;
    const String message = Setting(u"ErrorMessage_NV");
    if (c.Message.empty())
      EXPECT_TRUE(message.starts_with(failedPrefix) && message.size() > failedPrefix.size())
          << c.What << ": " << U8(message);
    else
      EXPECT_EQ(message, c.Message) << c.What;
    EXPECT_EQ(Setting(u"Result_State"), u"N") << c.What;
  }
}

TEST_F(PlavexModule, MissingFilesAndFolders) {
  // A missing statement file.
  Init({});
  Set(u"ImportFile", fDir.Join("none.csv"));
  EXPECT_EQ(M.ReceiveBankStatement(), 0);
  EXPECT_EQ(Setting(u"ErrorMessage_NV"), u"Súbor " + fDir.U("none.csv") + u" neexistuje.");
  EXPECT_EQ(Setting(u"Result_State"), u"N");
  // A missing import folder.
  Init({});
  Set(u"ImportFile", "");
  Set(u"ImportPath", fDir.Join("nofolder"));
  EXPECT_EQ(M.ReceiveBankStatement(), 0);
  EXPECT_EQ(Setting(u"ErrorMessage_NV"),
            u"Adresár " + fDir.U("nofolder/") + u" neexistuje, v operácii nie je možné pokračovať.");
  EXPECT_EQ(Setting(u"Result_State"), u"N");
  // No file named at all: nothing to report beyond the result.
  Init({});
  Set(u"ImportPath", fDir.Path());
  EXPECT_EQ(M.ReceiveBankStatement(), 0);
  EXPECT_EQ(Setting(u"ErrorMessage_NV"), u"");
}

TEST_F(PlavexModule, ZippedStatements) {
  const String archiveEmpty = u" neobsahuje žiadne súbory alebo je porušený. Import bude ukončený.";
  // The archive's single entry is the statement.
  {
    Scratch dir;
    MakeZip(dir.Join("v.zip"), {{"vypis.txt", Iconv(kStatement, "CP1250")}});
    Init({Bool(u"ZtHBDStatementZipped", true)});
    Set(u"ImportFile", dir.Join("v.zip"));
    const int32_t size = M.ReceiveBankStatement();
    ASSERT_GT(size, 0) << U8(Setting(u"ErrorMessage_NV"));
    EXPECT_NE(Received(size).find(Utf16Bytes(U16(kStatementRows))), std::string::npos);
    EXPECT_EQ(Setting(u"ZippedFileName"), dir.U("v.zip"));
    // Unpacked into a new folder of the archive's own, which goes when the
    // import ends: the archive is what stays.
    const std::string unpacked = UnpackedInto(Setting(u"StatementFileName"), dir.Path(), "v");
    ASSERT_FALSE(unpacked.empty()) << U8(Setting(u"StatementFileName"));
    EXPECT_EQ(Setting(u"StatementFileName"), U16(unpacked + "/vypis.txt"));
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"v.zip"});
  }
  // Several entries: the one with the import extension (any case).
  {
    Scratch dir;
    MakeZip(dir.Join("v.zip"), {{"readme.txt", "not a statement"}, {"b.Csv", Iconv(kStatement, "CP1250")}});
    Init({Bool(u"ZtHBDStatementZipped", true), Str(u"ImportFileExt", u"CSV")});
    Set(u"ImportFile", dir.Join("v.zip"));
    EXPECT_GT(M.ReceiveBankStatement(), 0) << U8(Setting(u"ErrorMessage_NV"));
    const String file = Setting(u"StatementFileName");
    EXPECT_EQ(file, U16(UnpackedInto(file, dir.Path(), "v") + "/b.Csv"));
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"v.zip"});
  }
  // Empty and damaged archives.
  for (const std::string& bytes : {std::string(), std::string("PK\x05\x06", 4) + std::string(18, '\0'),
                                   std::string("this is no archive"), std::string("PK\x03\x04garbage", 11)}) {
    Scratch dir;
    if (bytes.empty())
      MakeZip(dir.Join("v.zip"), {});
    else
      WriteAll(dir.Join("v.zip"), bytes);
    Init({Bool(u"ZtHBDStatementZipped", true)});
    Set(u"ImportFile", dir.Join("v.zip"));
    EXPECT_EQ(M.ReceiveBankStatement(), 0);
    EXPECT_EQ(Setting(u"ErrorMessage_NV"), u"VUB: Archív " + dir.U("v.zip") + archiveEmpty) << bytes.size();
    EXPECT_EQ(Setting(u"Result_State"), u"N");
  }
  // A missing archive: the file report once.
  {
    Init({Bool(u"ZtHBDStatementZipped", true)});
    Set(u"ImportFile", fDir.Join("none.zip"));
    EXPECT_EQ(M.ReceiveBankStatement(), 0);
    EXPECT_EQ(Setting(u"ErrorMessage_NV"), u"Súbor " + fDir.U("none.zip") + u" neexistuje.");
  }
}

// What killed imports of an archive left beside it (their unpacked folders,
// whose lock no living import holds) goes with the next import of that
// archive; a folder of that form holding anything else stays.
TEST_F(PlavexModule, AnImportRemovesWhatKilledImportsOfItsArchiveLeft) {
  Scratch dir;
  MakeZip(dir.Join("v.zip"), {{"vypis.txt", Iconv(kStatement, "CP1250")}});
  struct Left {
    const char* Folder;
    std::vector<const char*> Files;
    bool Stays;
  };
  const Left left[] = {
      {"v_AbC123", {"vypis.txt"}, false},
      {"v_Part01", {".zt-0123456789abcdef.part"}, false},
      {"v_Empty1", {}, false},
      {"v_Mine01", {"vypis.txt", "mine.txt"}, true},
      {"w_AbC123", {"vypis.txt"}, true},
  };
  for (const Left& l : left) {
    ASSERT_EQ(::mkdir(dir.Join(l.Folder).c_str(), 0700), 0);
    for (const char* f : l.Files) WriteAll(dir.Join(std::string(l.Folder) + "/" + f), "left");
  }
  Init({Bool(u"ZtHBDStatementZipped", true)});
  Set(u"ImportFile", dir.Join("v.zip"));
  ASSERT_GT(M.ReceiveBankStatement(), 0) << U8(Setting(u"ErrorMessage_NV"));
  std::vector<std::string> expected{"v.zip"};
  for (const Left& l : left)
    if (l.Stays) expected.push_back(l.Folder);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Entries(dir.Path()), expected);
  EXPECT_EQ(ReadAll(dir.Join("v_Mine01/mine.txt")), "left");
}

TEST_F(PlavexModule, ArchiveEntriesCannotLeaveTheImportFolder) {
  const std::string in = fDir.MakeDir("in");
  const std::string parent = "Meno súboru obsahuje časť \"..\" (nadradená zložka); také mená sa nerozbaľujú.";
  const std::pair<const char*, std::string> cases[] = {
      {"../escaped.csv", parent},
      {"/tmp/plavex_abs_escape.csv",
       "Meno súboru je absolútne (začína lomkou alebo písmenom jednotky), viedlo by mimo cieľovej zložky."},
      {"sub/../../escaped.csv", parent},
      {"sub/../escaped.csv", parent},  // ".." is refused also where it stays inside
      {"escaped.csv/.", "Meno súboru nepomenúva žiadny súbor (má len časti \".\" a lomky)."},
  };
  for (const auto& [evil, reason] : cases) {
    MakeZip(fDir.Join("in/v.zip"), {{evil, Iconv(kStatement, "CP1250")}});
    Init({Bool(u"ZtHBDStatementZipped", true)});
    Set(u"ImportFile", in + "/v.zip");
    EXPECT_EQ(M.ReceiveBankStatement(), 0) << evil;
    EXPECT_EQ(U8(Setting(u"ErrorMessage_NV")), "VUB: Nie je možné rozbaliť súbor " + std::string(evil) + ". " + reason);
    EXPECT_EQ(Setting(u"Result_State"), u"N");
    // Nothing is left of the refused unpacking.
    EXPECT_EQ(Entries(in), std::vector<std::string>{"v.zip"}) << evil;
  }
  EXPECT_FALSE(Exists(fDir.Join("escaped.csv")));
  EXPECT_FALSE(Exists("/tmp/plavex_abs_escape.csv"));
  EXPECT_FALSE(Exists(fDir.Join("in/sub")));
}

TEST_F(PlavexModule, DefaultStatementFileComesFromTheSettingsFolder) {
  const std::string setting = fDir.MakeDir("setting");
  WriteAll(setting + "/DEFAULT.CSV", kStatement);
  WriteAll(fDir.Join("other.csv"), "broken");
  Init({Str(u"ImportPath", U16(setting)), Bool(u"SupportDefaultImportFileName", true),
        Str(u"DefaultImportFileName", u"DEFAULT.CSV"), Bool(u"SupportEncoding", true), Int(u"ImportEncoding", 1)});
  Set(u"ImportFile", fDir.Join("other.csv"));
  EXPECT_GT(M.ReceiveBankStatement(), 0) << U8(Setting(u"ErrorMessage_NV"));
  EXPECT_EQ(Setting(u"StatementFileName"), U16(setting + "/DEFAULT.CSV"));
  // The file the host named was passed over: a warning names both.
  const String warning = u"Upozornenie: namiesto súboru " + fDir.U("other.csv") +
                         u" bol importovaný predvolený súbor výpisu " + U16(setting + "/DEFAULT.CSV") +
                         u" (SupportDefaultImportFileName, DefaultImportFileName).";
  EXPECT_EQ(Setting(u"ErrorMessage_NV"), warning);
  EXPECT_EQ(Setting(u"Result_State"), u"<none>");
  // The archive the host named, the same.
  MakeZip(fDir.Join("other.zip"), {{"x.csv", "broken"}});
  Init({Str(u"ImportPath", U16(setting)), Bool(u"SupportDefaultImportFileName", true),
        Str(u"DefaultImportFileName", u"DEFAULT.CSV"), Bool(u"SupportEncoding", true), Int(u"ImportEncoding", 1),
        Bool(u"ZtHBDStatementZipped", true)});
  Set(u"ImportFile", fDir.Join("other.zip"));
  EXPECT_GT(M.ReceiveBankStatement(), 0) << U8(Setting(u"ErrorMessage_NV"));
  EXPECT_NE(Setting(u"ErrorMessage_NV").find(u"namiesto súboru " + fDir.U("other.zip") +
                                             u" bol importovaný predvolený súbor výpisu " +
                                             U16(setting + "/DEFAULT.CSV")),
            String::npos)
      << U8(Setting(u"ErrorMessage_NV"));
  // The default file named as the host's file: nothing to warn of.
  Init({Str(u"ImportPath", U16(setting)), Bool(u"SupportDefaultImportFileName", true),
        Str(u"DefaultImportFileName", u"DEFAULT.CSV"), Bool(u"SupportEncoding", true), Int(u"ImportEncoding", 1)});
  Set(u"ImportFile", setting + "/DEFAULT.CSV");
  EXPECT_GT(M.ReceiveBankStatement(), 0);
  EXPECT_EQ(Setting(u"ErrorMessage_NV"), u"");
}

TEST_F(PlavexModule, SepaModeParsesNothing) {
  Init({Int(u"SEPAStatementMode", 1)});
  Set(u"ImportFile", fDir.Join("none.csv"));
  const int32_t size = M.ReceiveBankStatement();
  const std::string expected = Utf16Document(kStatementXmlHead + "<VELTO-KV-BankStatement><Rows/></VELTO-KV-BankStatement>");
  ASSERT_EQ(size, int32_t(expected.size()));
  EXPECT_EQ(Received(size), expected);
}

TEST_F(PlavexModule, EditPropertiesWithoutADisplayFails) {
  // No settings dialog can be shown inside a test host: the call fails
  // without touching the settings.
  Init({Str(u"ExportPath", u"/x")});
  const TBytes before = Properties();
  EXPECT_EQ(M.EditProperties(), 0);
  const TBytes after = Properties();
  zt::TZtParameters p;
  p.LoadFromBytes(after);
  EXPECT_EQ(p.ParamAsString(u"ExportPath", u""), u"/x");
}

// ---------------------------------------------------------------------------
// Real bank files and real orders

namespace {

// Text for an XML element: the five delimiters escaped, CR and LF as
// character references so that they reach the order as they are.
std::string XmlText(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\r': out += "&#13;"; break;
      case '\n': out += "&#10;"; break;
      default: out += c;
    }
  }
  return out;
}

// An order of the sample company due on 5 March 2024 (its document of 1
// March) with the given rows.
std::string OrderOf(const std::string& rows,
                    const std::string& head = "<DueDate>20240305</DueDate><DocDate>20240301</DocDate>") {
  return "<PaymentOrder><CompanyName>Firma</CompanyName>" + head +
         "<LocalCountryCode>SK</LocalCountryCode><BankAccount><BankAccount>19-1234567899/0200</BankAccount>"
         "<BankCountryCode>SK</BankCountryCode></BankAccount><Rows>" +
         rows + "</Rows></PaymentOrder>";
}

// A bank identifier code of `country` for a payee's `account`: the BIC of
// its bank where the account names a Slovak or Czech bank code of a known
// BIC, else one made of "BANK" and the country.
std::string BICOfAccount(const std::string& account, const std::string& country) {
  const zt::StringView bics =
      zt::ZtBankCodeBICs(U16(country), zt::ZtAccountNumberPiece(U16(account), zt::ibpBankCode));
  return bics.empty() ? "BANK" + country + "33" : U8(zt::String(bics.substr(0, 8)));
}

std::string ForeignRow(const std::string& account, const std::string& country, const std::string& name = "Payee",
                       const std::string& description = "Invoice") {
  return "<Row><Amount>10</Amount><CurrencyCode>USD</CurrencyCode><CountryCode>" + country +
         "</CountryCode><TargetBankName>Bank</TargetBankName><SwiftCode>" + BICOfAccount(account, country) +
         "</SwiftCode><TargetBankAccount>" +
         XmlText(account) + "</TargetBankAccount><TargetBankCountryCode>" +
         country + "</TargetBankCountryCode><Description>" + XmlText(description) +
         "</Description><TargetCompany><Name>" + XmlText(name) + "</Name></TargetCompany></Row>";
}

std::string DomesticRow(const std::string& amount, const std::string& description = "Invoice",
                        const std::string& extra = "") {
  return "<Row><Amount>" + amount + "</Amount><CurrencyCode>EUR</CurrencyCode><TargetBankAccount>123/1100"
         "</TargetBankAccount><TargetBankCountryCode>SK</TargetBankCountryCode><Description>" +
         XmlText(description) + "</Description>" + extra + "</Row>";
}

// The lines of an export file written in UTF-16LE, read back by the
// framework's own CSV iterator.
std::vector<std::vector<String>> ReadBackUtf16(const std::string& path) {
  const std::string bytes = ReadAll(path);
  String text(bytes.size() / 2, u'\0');
  std::memcpy(text.data(), bytes.data(), text.size() * 2);
  zt::TZtCSVIterator it;
  it.SetText(text);
  std::vector<std::vector<String>> lines;
  while (it.Next()) {
    std::vector<String> values;
    for (rtl::Integer i = 0; i < it.ValueCount(); ++i) values.push_back(it.ValueToString(i));
    lines.push_back(values);
  }
  return lines;
}

const std::string kLine1 =
    "01.03.24,19-1234567899/0200,Platba,123456789,1100,\"-125,50\",EUR,0001234,0308,,05.03.24,faktúra 1";

}  // namespace

// A foreign account is written as an IBAN where the payee's bank country
// has IBANs (a Slovak or Czech domestic account is made into one), else as
// it stands; an account that is neither is refused, never written.
TEST_F(PlavexModule, ForeignAccountsAreNeverMadeIntoIBANs) {
  struct Case {
    const char* Account;
    const char* Country;
    const char* Value2;  // what the foreign line carries; null: refused
  } cases[] = {
      {"123456789", "US", "123456789"},                                // no IBAN country: as given
      {"12345/xyz 99", "US", "12345/xyz 99"},                          // ... with its separators
      {"DE89370400440532013000", "DE", "DE89370400440532013000"},      // an IBAN stays
      {"0532013000/37040044", "DE", nullptr},                          // a German account is no IBAN
      {"19-2000145399/0800", "CZ", "CZ6508000000192000145399"},        // a Czech one is made one
      {"2000145399", "CZ", nullptr},                                   // ... not without its bank code
      {"0000192000145399/0800", "CZ", "CZ6508000000192000145399"},     // ... padded to 16 digits too
      {"000000192000145399/0800", "CZ", nullptr},                      // ... not of 18
      {"GB29 NWBK 6016 1331 9268 19", "GB", "GB29NWBK60161331926819"},  // written compact
      {"GB29 nwbk 6016 1331 9268 19", "GB", "GB29NWBK60161331926819"},  // in capitals
      {"DE89370400440532013000", "US", nullptr},                       // an IBAN of another country
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Account) + " " + c.Country);
    Scratch dir;
    Init({Str(u"ExportFileExt", u"CDF"), Bool(u"SupportEncoding", true), Int(u"ExportEncoding", 5)});
    Set(u"ExportPath", dir.Path());
    if (c.Value2 == nullptr) {
      EXPECT_EQ(Send(OrderOf(ForeignRow(c.Account, c.Country))), 0);
      const std::string messages = U8(Setting(u"ErrorMessage_NV"));
      EXPECT_NE(messages.find("\"" + std::string(c.Account) + "\" (TargetBankAccount)"), std::string::npos) << messages;
      EXPECT_TRUE(Entries(dir.Path()).empty());
      continue;
    }
    ASSERT_EQ(Send(OrderOf(ForeignRow(c.Account, c.Country))), 1) << c.Account << U8(Setting(u"ErrorMessage_NV"));
    const auto lines = ReadBackUtf16(dir.Join("Z05032024.CDF"));
    ASSERT_EQ(lines.size(), 1u) << c.Account;
    ASSERT_EQ(lines[0].size(), 20u) << c.Account;
    EXPECT_EQ(U8(lines[0][2]), c.Value2) << c.Account << " " << c.Country;
  }
}

TEST_F(PlavexModule, EveryExportLineReadsBackWithItsValues) {
  struct Case {
    std::string Name, Description;
    std::string Value0;    // the foreign line's payee name [1..20]
    std::string Payee;     // the first sub-field of value 1: the name [1..35]
    std::string Domestic;  // the domestic line's description [1..35]
  } cases[] = {
      {"O\"Brien", "say \"hi\"", "O\"Brien", "O\"Brien", "say \"hi\""},
      {"\"Quoted Ltd\"", "\"all quoted\"", "\"Quoted Ltd\"", "\"Quoted Ltd\"", "\"all quoted\""},
      {"a,b", "x,\"y\",z", "a,b", "a,b", "x,\"y\",z"},
      {"\"", "\"\"", "\"", "\"", "\"\""},
      {"Line1\r\nLine2\nLine3", "two\rlines", "Line1 Line2 Line3", "Line1 Line2 Line3", "two lines"},
      {"Tab\tinside", "tab\there", "Tab\tinside", "Tab\tinside", "tab\there"},
      {"Name with, comma and \"quotes\" and more", "d", "Name with, comma and",
       "Name with, comma and \"quotes\" and m", "d"},
  };
  for (const auto& c : cases) {
    Scratch dir;
    Init({Str(u"ExportFileExt", u"CDF"), Bool(u"SupportEncoding", true), Int(u"ExportEncoding", 5)});
    Set(u"ExportPath", dir.Path());
    ASSERT_EQ(Send(OrderOf(ForeignRow("123456789", "US", c.Name, c.Description) +
                           DomesticRow("5", c.Description))),
              1)
        << c.Name;
    const auto foreign = ReadBackUtf16(dir.Join("Z05032024.CDF"));
    const auto domestic = ReadBackUtf16(dir.Join("T05032024.CDF"));
    ASSERT_EQ(foreign.size(), 1u) << c.Name;
    ASSERT_EQ(domestic.size(), 1u) << c.Name;
    ASSERT_EQ(foreign[0].size(), 20u) << c.Name;
    ASSERT_EQ(domestic[0].size(), 11u) << c.Name;
    EXPECT_EQ(U8(foreign[0][0]), c.Value0);
    EXPECT_EQ(U8(foreign[0][1]).substr(0, U8(foreign[0][1]).find('\x1B')), c.Payee);
    EXPECT_EQ(std::count(foreign[0][1].begin(), foreign[0][1].end(), u'\x1B'), 3) << c.Name;
    EXPECT_EQ(std::count(foreign[0][12].begin(), foreign[0][12].end(), u'\x1B'), 3) << c.Name;
    EXPECT_EQ(U8(domestic[0][10]), c.Domestic);
    EXPECT_EQ(U8(domestic[0][5]), "5,00");
  }
}

TEST_F(PlavexModule, UnreadableOrderAmountsAndDatesFailTheOrder) {
  struct Case {
    const char* What;
    std::string Order;
    const char* Message;  // after the export failure's first line
  } cases[] = {
      {"huge amount", OrderOf(DomesticRow("1e400")), "Suma \"1e400\" na riadku 0 platobného príkazu nie je číslo."},
      {"NaN", OrderOf(DomesticRow("NaN")), "Suma \"NaN\" na riadku 0 platobného príkazu nie je číslo."},
      {"blank inside", OrderOf(DomesticRow("1 234.50")),
       "Suma \"1 234.50\" na riadku 0 platobného príkazu nie je číslo."},
      {"second row", OrderOf(DomesticRow("1") + DomesticRow("abc")),
       "Suma \"abc\" na riadku 1 platobného príkazu nie je číslo."},
      {"due date", OrderOf(DomesticRow("1"), "<DueDate>2024-03-05</DueDate>"),
       "Hodnota \"2024-03-05\" prvku DueDate nie je dátum v tvare RRRRMMDD."},
      {"impossible due date", OrderOf(DomesticRow("1"), "<DueDate>20240230</DueDate>"),
       "Hodnota \"20240230\" prvku DueDate nie je dátum v tvare RRRRMMDD."},
      {"row due date", OrderOf(DomesticRow("1", "d", "<DueDate>5.3.2024</DueDate>")),
       "Hodnota \"5.3.2024\" prvku DueDate na riadku 0 platobného príkazu nie je dátum v tvare RRRRMMDD."},
      {"a line break inside a due date", OrderOf(DomesticRow("1"), "<DueDate>2024&#10;0305</DueDate>"),
       "Hodnota \"2024\n0305\" prvku DueDate nie je dátum v tvare RRRRMMDD."},
      {"a line break inside an amount", OrderOf(DomesticRow("1&#10;0")),
       "Suma \"1\n0\" na riadku 0 platobného príkazu nie je číslo."},
  };
  for (const auto& c : cases) {
    Scratch dir;
    Init({Str(u"ExportFileExt", u"CDF")});
    Set(u"ExportPath", dir.Path());
    EXPECT_EQ(Send(c.Order), 0) << c.What;
    EXPECT_EQ(Setting(u"ErrorMessage_NV"), u"Pri exporte platobného príkazu došlo k chybe:\r\n" + U16(c.Message))
        << c.What;
    EXPECT_EQ(Setting(u"Result_State"), u"N") << c.What;
    EXPECT_FALSE(Exists(dir.Join("T05032024.CDF"))) << c.What;
    EXPECT_FALSE(Exists(dir.Join("T30121899.CDF"))) << c.What;
  }
  // Amounts that are numbers (either decimal separator, blanks around).
  Init({Str(u"ExportFileExt", u"CDF")});
  Set(u"ExportPath", fDir.Path());
  ASSERT_EQ(Send(OrderOf(DomesticRow("12.5") + DomesticRow("7,25") + DomesticRow(" 3 "))), 1)
      << U8(Setting(u"ErrorMessage_NV"));
  const std::string file = ReadAll(fDir.Join("T05032024.CDF"));
  for (const char* amount : {"\"12,50\"", "\"7,25\"", "\"3,00\""})
    EXPECT_NE(file.find(amount), std::string::npos) << amount;
}

// ---------------------------------------------------------------------------
// Payments the bank would misread are refused

namespace {

const std::string kRefused = "Platobný príkaz nie je možné exportovať, nebol zapísaný žiadny súbor:\r\n";

// The elements of one row; an element whose value is kAbsent is left out.
using Fields = std::vector<std::pair<std::string, std::string>>;
const std::string kAbsent = "\x01";

Fields With(Fields fields, const std::string& name, const std::string& value) {
  for (auto& [n, v] : fields)
    if (n == name) {
      v = value;
      return fields;
    }
  fields.emplace_back(name, value);
  return fields;
}

// A domestic and a foreign row that the bank reads as written.
Fields DomesticFields() {
  return {{"Amount", "5"},          {"CurrencyCode", "EUR"},        {"VarSymbol", "1234567890"},
          {"ConstSymbolCode", "0308"}, {"SpecSymbol", "55"},          {"TargetBankAccount", "19-2000145399/0200"},
          {"TargetBankCountryCode", "SK"}, {"PaymentType", "1"},      {"Description", "Invoice"}};
}
Fields ForeignFields() {
  return {{"Amount", "10"},         {"CurrencyCode", "EUR"},        {"CountryCode", "AT"},
          {"ConstSymbolCode", "8"}, {"TargetBankAccount", "AT611904300234573201"},
          {"TargetBankCountryCode", "AT"}, {"PaymentType", "2"},     {"Description", "Invoice"},
          {"TargetBankName", "Alpenbank"}, {"SwiftCode", "ALPEATWW"}, {"TargetCompany", "<Name>Huber GmbH</Name>"}};
}

// A foreign row's fields for a bank in `country`: the payee's and its
// bank's country and a bank identifier code of that country.
Fields InCountry(const Fields& f, const std::string& country) {
  // The BIC of a Slovak or Czech payee's bank where it is known.
  std::string account;
  for (const auto& [name, value] : f)
    if (name == "TargetBankAccount") account = value;
  std::string bic = BICOfAccount(account, country);
  if (bic.starts_with("BANK")) bic = "ALPE" + country + "WW";
  return With(With(With(f, "CountryCode", country), "TargetBankCountryCode", country), "SwiftCode", bic);
}

// The elements of a row; "TargetCompany" holds its elements as XML.
std::string RowOf(const Fields& fields) {
  std::string row = "<Row>";
  for (const auto& [name, value] : fields)
    if (value != kAbsent) row += "<" + name + ">" + (name == "TargetCompany" ? value : XmlText(value)) + "</" + name + ">";
  return row + "</Row>";
}

// An order due on 5 March 2024 (its document of 1 March) paid from a valid
// own account, unless other values are given (kAbsent leaves the element
// out).
std::string Order(const std::string& rows, const std::string& dueDate = "20240305",
                  const std::string& own = "19-1234567899/0200", const std::string& docDate = "20240301") {
  std::string head = "<PaymentOrder><CompanyName>Firma</CompanyName><LocalCountryCode>SK</LocalCountryCode>";
  if (dueDate != kAbsent) head += "<DueDate>" + dueDate + "</DueDate>";
  if (docDate != kAbsent) head += "<DocDate>" + docDate + "</DocDate>";
  if (own != kAbsent)
    head += "<BankAccount><BankAccount>" + XmlText(own) + "</BankAccount><BankCountryCode>SK</BankCountryCode></BankAccount>";
  return head + "<Rows>" + rows + "</Rows></PaymentOrder>";
}

const std::string kDomestic = RowOf(DomesticFields());
const std::string kForeign = RowOf(ForeignFields());

// The predicate of an IBAN whose account fails its country's check digits.
std::string NationalCheck(const std::string& country) {
  return "nie je platný IBAN krajiny " + country + ": číslo účtu v ňom nevyhovuje kontrolným čísliciam tejto krajiny.";
}

std::string AccountReason(const std::string& account, int row, const std::string& why) {
  return "Účet príjemcu \"" + account + "\" (TargetBankAccount) na riadku " + std::to_string(row) +
         " platobného príkazu " + why;
}
const std::string kNotAnAccount = "nie je číslo účtu v tvare [predčíslie-]číslo/kód banky ani IBAN.";
const std::string kBankCode = "nemá kód banky zo štyroch číslic.";
const std::string kBadIBAN = "nie je platný IBAN (nesprávny kód krajiny alebo kontrolné číslice).";
const std::string kNumberCheck = "má číslo, ktoré nevyhovuje kontrole čísla účtu (modulo 11).";
const std::string kPrefixCheck = "má predčíslie, ktoré nevyhovuje kontrole čísla účtu (modulo 11).";
std::string UnknownBankCode(const std::string& code, const std::string& country) {
  return "má kód banky " + code + ", ktorý nemá žiadna banka v krajine " + country +
         " (zoznam kódov bánk národnej banky).";
}

const std::string kNoCountry =
    "Na riadku 0 platobného príkazu chýba krajina banky príjemcu (TargetBankCountryCode alebo CountryCode): bez nej "
    "nie je známe, či ide o tuzemskú platbu (SK) alebo o zahraničnú; tuzemskú platbu určí aj PaymentType 1.";
const std::string kNotIBANOfAT =
    "nie je IBAN krajiny AT (TargetBankCountryCode): platby do tejto krajiny idú na IBAN, ktorý sa začína kódom "
    "krajiny (bez slova \"IBAN\").";

std::string CountryReason(const std::string& value, const std::string& element) {
  return "Krajina \"" + value + "\" (" + element +
         ") na riadku 0 platobného príkazu nie je kód krajiny podľa ISO 3166 (dve písmená).";
}

std::string BICReason(const std::string& value) {
  return "Kód banky \"" + value +
         "\" (SwiftCode) na riadku 0 platobného príkazu nie je kód BIC (8 alebo 11 znakov: 4 písmená banky, kód "
         "krajiny podľa ISO 3166, 2 a prípadne ďalšie 3 písmená alebo číslice).";
}

// The order with its own account's country replaced.
std::string OwnCountry(std::string order, const std::string& country) {
  const std::string from = "<BankCountryCode>SK</BankCountryCode>";
  order.replace(order.find(from), from.size(), "<BankCountryCode>" + country + "</BankCountryCode>");
  return order;
}

std::string SymbolReason(const std::string& what, const std::string& value, const std::string& element, int digits) {
  return what + " \"" + value + "\" (" + element + ") na riadku 0 platobného príkazu nie je číslo s najviac " +
         std::to_string(digits) + " číslicami.";
}

}  // namespace

// The own and the payee's domestic account padded to 16 digits without a
// dash, as banks and statements write them, are the accounts they pad: the
// order is written as that of the accounts with a dash. 11 to 15 digits
// without a dash stay refused (a digit typed too many).
TEST_F(PlavexModule, AccountsPaddedTo16DigitsAreTheAccountsTheyPad) {
  const auto exported = [&](const std::string& own, const std::string& payee) {
    Scratch dir;
    Init({Str(u"ExportFileExt", u"CDF")});
    Set(u"ExportPath", dir.Path());
    if (Send(Order(RowOf(With(DomesticFields(), "TargetBankAccount", payee)), "20240305", own)) != 1)
      return "refused: " + U8(Setting(u"ErrorMessage_NV"));
    return ReadAll(dir.Join("T05032024.CDF"));
  };
  const std::string plain = exported("19-1234567899/0200", "2000145399/0200");
  ASSERT_NE(plain.find("000019-1234567899,000000-2000145399,0200"), std::string::npos) << plain;
  EXPECT_EQ(exported("0000191234567899/0200", "0000002000145399/0200"), plain);
  EXPECT_EQ(exported("0000191234567899", "2000145399/0200"), plain);
  for (const char* own : {"191234567899/0200", "00000191234567899/0200"})
    EXPECT_NE(exported(own, "2000145399/0200").find("(BankAccount) nie je číslo účtu"), std::string::npos) << own;
}

TEST_F(PlavexModule, PaymentsTheBankWouldMisreadAreRefused) {
  const Fields d = DomesticFields(), f = ForeignFields();
  const std::string amountNot = " (Amount) na riadku 0 platobného príkazu nie je väčšia ako nula.";
  struct Case {
    const char* What;
    std::string Order;
    std::string Reasons;  // after the first line
  } cases[] = {
      {"no due date", Order(kDomestic, kAbsent), "Platobný príkaz nemá dátum splatnosti (DueDate)."},
      {"empty due date", Order(kDomestic, ""), "Platobný príkaz nemá dátum splatnosti (DueDate)."},
      {"no own account", Order(kDomestic, "20240305", kAbsent), "Platobný príkaz nemá vlastný účet (BankAccount)."},
      {"own number fails the check", Order(kForeign, "20240305", "19-1234567890/0200"),
       "Vlastný účet \"19-1234567890/0200\" (BankAccount) " + kNumberCheck},
      {"own prefix fails the check", Order(kDomestic, "20240305", "26-1234567899/0200"),
       "Vlastný účet \"26-1234567899/0200\" (BankAccount) " + kPrefixCheck},
      {"own account abroad", Order(kDomestic, "20240305", "AT611904300234573201"),
       "Vlastný účet \"AT611904300234573201\" (BankAccount) je IBAN, z ktorého nie je možné zostaviť tuzemský účet."},
      // The lines carry the own account without its bank code: an account
      // of another bank would be read as the bank's own account of that
      // number, which the order did not name.
      {"own account of another bank", Order(kDomestic, "20240305", "19-1234567899/1100"),
       "Vlastný účet \"19-1234567899/1100\" (BankAccount) je účet banky s kódom 1100; súbory banky s kódom 0200 "
       "zapisujú vlastný účet bez kódu banky, banka by ho čítala ako svoj účet."},
      {"own IBAN of another bank", Order(kForeign, "20240305", "SK0811000000191234567899"),
       "Vlastný účet \"SK0811000000191234567899\" (BankAccount) je účet banky s kódom 1100; súbory banky s kódom 0200 "
       "zapisujú vlastný účet bez kódu banky, banka by ho čítala ako svoj účet."},
      {"own Czech IBAN", Order(kDomestic, "20240305", "CZ6508000000192000145399"),
       "Vlastný účet \"CZ6508000000192000145399\" (BankAccount) je účet banky s kódom 0800; súbory banky s kódom 0200 "
       "zapisujú vlastný účet bez kódu banky, banka by ho čítala ako svoj účet."},
      {"IBAN with wrong check digits", Order(RowOf(With(d, "TargetBankAccount", "SK0012000000198742637541"))),
       AccountReason("SK0012000000198742637541", 0, kBadIBAN)},
      {"no account at all", Order(RowOf(With(d, "TargetBankAccount", "hello"))), AccountReason("hello", 0, kNotAnAccount)},
      {"missing account", Order(RowOf(With(d, "TargetBankAccount", kAbsent))),
       "Na riadku 0 platobného príkazu chýba účet príjemcu (TargetBankAccount)."},
      {"blank account", Order(RowOf(With(d, "TargetBankAccount", " "))),
       "Na riadku 0 platobného príkazu chýba účet príjemcu (TargetBankAccount)."},
      {"number fails the check", Order(RowOf(With(d, "TargetBankAccount", "123456789/1100"))),
       AccountReason("123456789/1100", 0, kNumberCheck)},
      {"only zeros", Order(RowOf(With(d, "TargetBankAccount", "0/1100"))), AccountReason("0/1100", 0, kNumberCheck)},
      {"three-digit bank code", Order(RowOf(With(d, "TargetBankAccount", "123456788/110"))),
       AccountReason("123456788/110", 0, kBankCode)},
      {"five-digit bank code", Order(RowOf(With(d, "TargetBankAccount", "123456788/11000"))),
       AccountReason("123456788/11000", 0, kBankCode)},
      {"no bank code", Order(RowOf(With(d, "TargetBankAccount", "123456788"))), AccountReason("123456788", 0, kBankCode)},
      {"seven-digit prefix", Order(RowOf(With(d, "TargetBankAccount", "1234567-123456788/1100"))),
       AccountReason("1234567-123456788/1100", 0, kNotAnAccount)},
      {"three digits after the dash", Order(RowOf(With(d, "TargetBankAccount", "19-123/0200"))),
       AccountReason("19-123/0200", 0,
                     "je nejednoznačný: tri číslice za pomlčkou by sa čítali ako časť čísla; doplňte číslo účtu "
                     "nulami na desať číslic.")},
      {"foreign IBAN in a domestic row", Order(RowOf(With(d, "TargetBankAccount", "AT611904300234573201"))),
       AccountReason("AT611904300234573201", 0, "je IBAN, z ktorého nie je možné zostaviť tuzemský účet.")},
      {"foreign IBAN with wrong check digits", Order(RowOf(With(f, "TargetBankAccount", "AT611904300234573299"))),
       AccountReason("AT611904300234573299", 0, kBadIBAN)},
      // An IBAN has its country's length and form, letters and digits only.
      {"Slovak IBAN a digit short", Order(RowOf(With(d, "TargetBankAccount", "SK081100922507000000051"))),
       AccountReason("SK081100922507000000051", 0, "nie je platný IBAN: má 23 znakov, IBAN krajiny SK má 24 znakov.")},
      {"Slovak IBAN a digit long", Order(RowOf(With(d, "TargetBankAccount", "SK72020000001920001453990"))),
       AccountReason("SK72020000001920001453990", 0, "nie je platný IBAN: má 25 znakov, IBAN krajiny SK má 24 znakov.")},
      {"foreign IBAN a digit long", Order(RowOf(With(f, "TargetBankAccount", "AT2219043002345732015"))),
       AccountReason("AT2219043002345732015", 0, "nie je platný IBAN: má 21 znakov, IBAN krajiny AT má 20 znakov.")},
      {"a point inside", Order(RowOf(With(f, "TargetBankAccount", "AT6119043.234573201"))),
       AccountReason("AT6119043.234573201", 0,
                     "nie je platný IBAN: obsahuje znak \".\" (IBAN má len písmená a číslice, medzery sa vynechávajú).")},
      {"no country of the registry", Order(RowOf(With(f, "TargetBankAccount", "XX831234567890123456"))),
       AccountReason("XX831234567890123456", 0, "nie je platný IBAN: kód krajiny \"XX\" nie je v registri krajín IBAN.")},
      {"a digit where the bank's letters go", Order(RowOf(With(f, "TargetBankAccount", "GB29NW1K60161331926819"))),
       AccountReason("GB29NW1K60161331926819", 0, "nie je platný IBAN krajiny GB: 7. znak \"1\" má byť písmeno.")},
      {"foreign account made into an IBAN",
       Order(RowOf(With(With(With(f, "TargetBankAccount", "19-2000145398/0800"), "TargetBankCountryCode", "CZ"),
                        "SwiftCode", "ALPECZWW"))),
       AccountReason("19-2000145398/0800", 0, kNumberCheck)},
      {"foreign row without an account", Order(RowOf(With(f, "TargetBankAccount", kAbsent))),
       "Na riadku 0 platobného príkazu chýba účet príjemcu (TargetBankAccount)."},
      {"negative amount", Order(RowOf(With(d, "Amount", "-5"))), "Suma \"-5\"" + amountNot},
      {"zero amount", Order(RowOf(With(f, "Amount", "0"))), "Suma \"0\"" + amountNot},
      {"missing amount", Order(RowOf(With(d, "Amount", kAbsent))), "Suma \"0\"" + amountNot},
      {"three decimals", Order(RowOf(With(d, "Amount", "12.345"))),
       "Suma \"12.345\" (Amount) na riadku 0 platobného príkazu má viac ako dve desatinné miesta."},
      {"too large to be exact", Order(RowOf(With(f, "Amount", "10000000000000"))),
       "Suma \"10000000000000\" (Amount) na riadku 0 platobného príkazu je väčšia ako 9999999999999,99."},
      {"long variable symbol", Order(RowOf(With(d, "VarSymbol", "12345678901"))),
       SymbolReason("Variabilný symbol", "12345678901", "VarSymbol", 10)},
      {"letters in the variable symbol", Order(RowOf(With(d, "VarSymbol", "12a"))),
       SymbolReason("Variabilný symbol", "12a", "VarSymbol", 10)},
      {"long specific symbol", Order(RowOf(With(d, "SpecSymbol", "12345678901"))),
       SymbolReason("Špecifický symbol", "12345678901", "SpecSymbol", 10)},
      {"long constant symbol", Order(RowOf(With(d, "ConstSymbolCode", "03080"))),
       SymbolReason("Konštantný symbol", "03080", "ConstSymbolCode", 4)},
      {"blank in the constant symbol", Order(RowOf(With(d, "ConstSymbolCode", "0 308"))),
       SymbolReason("Konštantný symbol", "0 308", "ConstSymbolCode", 4)},
      {"long constant symbol abroad", Order(RowOf(With(f, "ConstSymbolCode", "12345"))),
       SymbolReason("Konštantný symbol", "12345", "ConstSymbolCode", 4)},
      {"two-letter currency", Order(RowOf(With(d, "CurrencyCode", "EU"))),
       "Mena \"EU\" (CurrencyCode) na riadku 0 platobného príkazu nie je kód z troch veľkých písmen."},
      {"four-letter currency", Order(RowOf(With(f, "CurrencyCode", "EURO"))),
       "Mena \"EURO\" (CurrencyCode) na riadku 0 platobného príkazu nie je kód z troch veľkých písmen."},
      {"small letters", Order(RowOf(With(d, "CurrencyCode", "eur"))),
       "Mena \"eur\" (CurrencyCode) na riadku 0 platobného príkazu nie je kód z troch veľkých písmen."},
      {"no currency", Order(RowOf(With(d, "CurrencyCode", kAbsent))),
       "Mena \"\" (CurrencyCode) na riadku 0 platobného príkazu nie je kód z troch veľkých písmen."},
      // Amounts as they are written: more than two decimals after the point
      // or the comma (1,500 may mean one thousand five hundred).
      {"three decimals after a comma", Order(RowOf(With(d, "Amount", "1,500"))),
       "Suma \"1,500\" (Amount) na riadku 0 platobného príkazu má viac ako dve desatinné miesta."},
      {"three decimals after a point", Order(RowOf(With(f, "Amount", "1.500"))),
       "Suma \"1.500\" (Amount) na riadku 0 platobného príkazu má viac ako dve desatinné miesta."},
      {"a third decimal of zero", Order(RowOf(With(d, "Amount", " 12.300 "))),
       "Suma \"12.300\" (Amount) na riadku 0 platobného príkazu má viac ako dve desatinné miesta."},
      // Currencies of ISO 4217 only.
      {"no ISO currency", Order(RowOf(With(d, "CurrencyCode", "ABC"))),
       "Mena \"ABC\" (CurrencyCode) na riadku 0 platobného príkazu nie je kód meny podľa ISO 4217."},
      {"no currency at all", Order(RowOf(With(f, "CurrencyCode", "XXX"))),
       "Mena \"XXX\" (CurrencyCode) na riadku 0 platobného príkazu nie je kód meny podľa ISO 4217."},
      // Withdrawn currencies: the Slovak crown (2009), the Croatian kuna
      // (2023), the Netherlands Antillean guilder (2025).
      {"a withdrawn currency", Order(RowOf(With(d, "CurrencyCode", "SKK"))),
       "Mena \"SKK\" (CurrencyCode) na riadku 0 platobného príkazu nie je kód meny podľa ISO 4217."},
      {"a currency withdrawn in 2023", Order(RowOf(With(f, "CurrencyCode", "HRK"))),
       "Mena \"HRK\" (CurrencyCode) na riadku 0 platobného príkazu nie je kód meny podľa ISO 4217."},
      {"a currency withdrawn in 2025", Order(RowOf(With(f, "CurrencyCode", "ANG"))),
       "Mena \"ANG\" (CurrencyCode) na riadku 0 platobného príkazu nie je kód meny podľa ISO 4217."},
      // Values the order does not define.
      {"payment type 3", Order(RowOf(With(d, "PaymentType", "3"))),
       "Druh platby \"3\" (PaymentType) na riadku 0 platobného príkazu nie je 0, 1 ani 2."},
      {"payment type 255", Order(RowOf(With(d, "PaymentType", "255"))),
       "Druh platby \"255\" (PaymentType) na riadku 0 platobného príkazu nie je 0, 1 ani 2."},
      {"payment type -1", Order(RowOf(With(f, "PaymentType", "-1"))),
       "Druh platby \"-1\" (PaymentType) na riadku 0 platobného príkazu nie je 0, 1 ani 2."},
      {"payment type in words", Order(RowOf(With(d, "PaymentType", "local"))),
       "Druh platby \"local\" (PaymentType) na riadku 0 platobného príkazu nie je 0, 1 ani 2."},
      {"fees of 7", Order(RowOf(With(f, "ForeignIssue", "7"))),
       "Platiteľ poplatkov \"7\" (ForeignIssue) na riadku 0 platobného príkazu nie je 0 (OUR), 1 (BEN) ani 2 (SHA)."},
      {"fees of -1", Order(RowOf(With(f, "ForeignIssue", "-1"))),
       "Platiteľ poplatkov \"-1\" (ForeignIssue) na riadku 0 platobného príkazu nie je 0 (OUR), 1 (BEN) ani 2 (SHA)."},
      {"urgency of 7", Order(RowOf(With(d, "Urgent", "7"))),
       "Naliehavosť \"7\" (Urgent) na riadku 0 platobného príkazu nie je 0 (bežná) ani 1 (naliehavá)."},
      {"urgency in words", Order(RowOf(With(f, "Urgent", "áno"))),
       "Naliehavosť \"áno\" (Urgent) na riadku 0 platobného príkazu nie je 0 (bežná) ani 1 (naliehavá)."},
      // Countries: a row names one (or is domestic by PaymentType 1), each
      // a code of ISO 3166, and a domestic payment goes to a Slovak bank.
      {"a payment without any country", Order(RowOf(With(With(d, "PaymentType", kAbsent), "TargetBankCountryCode", kAbsent))),
       kNoCountry},
      {"a blank country", Order(RowOf(With(With(d, "PaymentType", kAbsent), "TargetBankCountryCode", " \n "))),
       kNoCountry},
      // Until the row names its country, neither kind's checks speak: not
      // the document date of a foreign line, not the domestic account.
      {"a payment without any country, of an order without a document date",
       Order(RowOf(With(With(With(d, "PaymentType", kAbsent), "TargetBankCountryCode", kAbsent), "TargetBankAccount",
                        "2000145398/0200")),
             "20240305", "19-1234567899/0200", kAbsent),
       kNoCountry},
      {"a padded country, an account failing its check",
       Order(RowOf(With(With(With(d, "PaymentType", kAbsent), "TargetBankCountryCode", "SK "), "TargetBankAccount",
                        "2000145398/0200"))),
       AccountReason("2000145398/0200", 0, kNumberCheck)},
      {"a country on a line of its own, an account failing its check",
       Order(RowOf(With(With(With(d, "PaymentType", kAbsent), "TargetBankCountryCode", "\nsk\n"), "TargetBankAccount",
                        "2000145398/0200"))),
       AccountReason("2000145398/0200", 0, kNumberCheck)},
      {"a country of no code", Order(RowOf(With(With(d, "PaymentType", kAbsent), "TargetBankCountryCode", "XX"))),
       CountryReason("XX", "TargetBankCountryCode")},
      {"a country of three letters", Order(RowOf(With(With(d, "PaymentType", kAbsent), "TargetBankCountryCode", "SVK"))),
       CountryReason("SVK", "TargetBankCountryCode")},
      {"a country by its name", Order(RowOf(With(With(d, "PaymentType", kAbsent), "TargetBankCountryCode", "Slovensko"))),
       CountryReason("Slovensko", "TargetBankCountryCode")},
      {"a payee's country of three letters", Order(RowOf(With(f, "CountryCode", "AUT"))), CountryReason("AUT", "CountryCode")},
      {"a payee's country by its name", Order(RowOf(With(f, "CountryCode", "Austria"))),
       CountryReason("Austria", "CountryCode")},
      {"both countries by their name",
       Order(RowOf(With(With(f, "CountryCode", "Austria"), "TargetBankCountryCode", kAbsent))),
       CountryReason("Austria", "CountryCode")},
      {"a foreign payment without any country",
       Order(RowOf(With(With(f, "CountryCode", kAbsent), "TargetBankCountryCode", kAbsent))),
       "Zahraničná platba na riadku 0 platobného príkazu nemá krajinu príjemcu ani jeho banky (CountryCode, "
       "TargetBankCountryCode)."},
      {"a domestic payment to a Czech bank", Order(RowOf(With(d, "TargetBankCountryCode", "CZ"))),
       "Tuzemská platba (PaymentType 1) na riadku 0 platobného príkazu ide do banky v krajine CZ "
       "(TargetBankCountryCode): súbor tuzemských platieb nesie len účty bánk na Slovensku."},
      {"a Czech IBAN in a domestic row", Order(RowOf(With(d, "TargetBankAccount", "CZ6508000000192000145399"))),
       AccountReason("CZ6508000000192000145399", 0,
                     "je IBAN krajiny CZ: súbor tuzemských platieb nesie len účty bánk na Slovensku (zahraničná "
                     "platba: PaymentType 2).")},
      {"an own account in Czechia",
       OwnCountry(Order(kDomestic), "CZ"),
       "Krajina vlastného účtu CZ (BankAccount/BankCountryCode, inak LocalCountryCode) nie je SK: vlastný účet je "
       "účet tejto banky na Slovensku."},
      {"an own account's country by its name", OwnCountry(Order(kDomestic), "Slovakia"),
       "Krajina vlastného účtu \"Slovakia\" (BankAccount/BankCountryCode, inak LocalCountryCode) nie je kód krajiny "
       "podľa ISO 3166 (dve písmená)."},
      // Where the payee's bank country has IBANs, the account is one of that
      // country; elsewhere letters, digits, blanks, "-", "/" and "." only.
      {"the letter O for a zero", Order(RowOf(With(f, "TargetBankAccount", "AT4O2497530495294516"))),
       AccountReason("AT4O2497530495294516", 0, "nie je platný IBAN krajiny AT: 4. znak \"O\" má byť číslica.")},
      {"a letter too many",
       Order(RowOf(InCountry(With(f, "TargetBankAccount", "DES5801274622981499992"), "DE"))),
       AccountReason("DES5801274622981499992", 0, "nie je platný IBAN krajiny DE: 3. znak \"S\" má byť číslica.")},
      {"the word IBAN before it", Order(RowOf(With(f, "TargetBankAccount", "IBAN AT61 1904 3002 3457 3201"))),
       AccountReason("IBAN AT61 1904 3002 3457 3201", 0, kNotIBANOfAT)},
      {"a national form", Order(RowOf(With(f, "TargetBankAccount", "12345/xyz 99"))),
       AccountReason("12345/xyz 99", 0, kNotIBANOfAT)},
      {"an IBAN of another country",
       Order(RowOf(With(With(f, "TargetBankCountryCode", "DE"), "SwiftCode", "ALPEDEWW"))),
       AccountReason("AT611904300234573201", 0,
                     "je IBAN krajiny AT, banka príjemcu je však v krajine DE (TargetBankCountryCode).")},
      // The country's own check digits inside its IBAN hold as the ISO ones
      // do: each of these passes ISO 13616 with one national digit wrong.
      {"a Spanish IBAN whose account check digits fail",
       Order(RowOf(InCountry(With(f, "TargetBankAccount", "ES7826543728330986754039"), "ES"))),
       AccountReason("ES7826543728330986754039", 0, NationalCheck("ES"))},
      {"a Belgian IBAN whose account check digits fail",
       Order(RowOf(InCountry(With(f, "TargetBankAccount", "BE15 4270 4580 3940"), "BE"))),
       AccountReason("BE15 4270 4580 3940", 0, NationalCheck("BE"))},
      {"a Norwegian IBAN whose account check digit fails",
       Order(RowOf(InCountry(With(f, "TargetBankAccount", "NO9088716860057"), "NO"))),
       AccountReason("NO9088716860057", 0, NationalCheck("NO"))},
      {"a Montenegrin IBAN whose account check digits fail",
       Order(RowOf(InCountry(With(f, "TargetBankAccount", "ME52505000012345678950"), "ME"))),
       AccountReason("ME52505000012345678950", 0, NationalCheck("ME"))},
      {"a Czech IBAN abroad whose number fails the national check",
       Order(RowOf(InCountry(With(f, "TargetBankAccount", "CZ9208000000192000145398"), "CZ"))),
       AccountReason("CZ9208000000192000145398", 0, kNumberCheck)},
      // A bank code that no bank of the account's country has (the
      // national bank's list): a domestic account, an IBAN, and a Czech
      // account in a foreign row, which would be made into an IBAN.
      {"a domestic account of bank code 9999", Order(RowOf(With(d, "TargetBankAccount", "2000145399/9999"))),
       AccountReason("2000145399/9999", 0, UnknownBankCode("9999", "SK"))},
      {"a domestic account of bank code 0000", Order(RowOf(With(d, "TargetBankAccount", "2000145399/0000"))),
       AccountReason("2000145399/0000", 0, UnknownBankCode("0000", "SK"))},
      {"a domestic account of a Czech bank code", Order(RowOf(With(d, "TargetBankAccount", "19-2000145399/0800"))),
       AccountReason("19-2000145399/0800", 0, UnknownBankCode("0800", "SK"))},
      {"a Slovak IBAN of bank code 9999 in a domestic row",
       Order(RowOf(With(d, "TargetBankAccount", "SK8999990000002000145399"))),
       AccountReason("SK8999990000002000145399", 0, UnknownBankCode("9999", "SK"))},
      {"a Czech account of a Slovak bank code abroad",
       Order(RowOf(InCountry(With(f, "TargetBankAccount", "2000145399/0200"), "CZ"))),
       AccountReason("2000145399/0200", 0, UnknownBankCode("0200", "CZ"))},
      {"a Czech account of bank code 9999 abroad",
       Order(RowOf(InCountry(With(f, "TargetBankAccount", "2000145399/9999"), "CZ"))),
       AccountReason("2000145399/9999", 0, UnknownBankCode("9999", "CZ"))},
      {"a Czech account of bank code 9999 abroad, beside one of 6363 taken",
       Order(RowOf(InCountry(With(f, "TargetBankAccount", "2000145399/6363"), "CZ")) +
             RowOf(InCountry(With(f, "TargetBankAccount", "2000145399/9999"), "CZ"))),
       AccountReason("2000145399/9999", 1, UnknownBankCode("9999", "CZ"))},
      {"a Czech IBAN of bank code 9999 abroad",
       Order(RowOf(InCountry(With(f, "TargetBankAccount", "CZ9199990000002000145399"), "CZ"))),
       AccountReason("CZ9199990000002000145399", 0, UnknownBankCode("9999", "CZ"))},
      {"a sign no account holds",
       Order(RowOf(InCountry(With(f, "TargetBankAccount", "123;456"), "US"))),
       AccountReason("123;456", 0,
                     "obsahuje znak \";\": účet mimo krajín IBAN sa zapisuje len písmenami bez diakritiky, číslicami, "
                     "medzerami a znakmi \"-\", \"/\" a \".\".")},
      // Blanks around a code are no part of it; a line break or a tab
      // inside one is.
      {"a line break inside a currency", Order(RowOf(With(d, "CurrencyCode", "EU\nR"))),
       "Mena \"EU R\" (CurrencyCode) na riadku 0 platobného príkazu nie je kód z troch veľkých písmen."},
      {"a line break inside a fee bearer", Order(RowOf(With(f, "ForeignIssue", "1\n2"))),
       "Platiteľ poplatkov \"1 2\" (ForeignIssue) na riadku 0 platobného príkazu nie je 0 (OUR), 1 (BEN) ani 2 (SHA)."},
      {"a line break inside a payment type", Order(RowOf(With(d, "PaymentType", "1\n1"))),
       "Druh platby \"1 1\" (PaymentType) na riadku 0 platobného príkazu nie je 0, 1 ani 2."},
      {"a line break inside a bank identifier code", Order(RowOf(With(f, "SwiftCode", "GIBA\nATWW"))),
       BICReason("GIBA ATWW")},
      {"a line break inside a variable symbol", Order(RowOf(With(d, "VarSymbol", "12\r\n34"))),
       SymbolReason("Variabilný symbol", "12 34", "VarSymbol", 10)},
      {"a tab inside a specific symbol", Order(RowOf(With(d, "SpecSymbol", "12\t34"))),
       SymbolReason("Špecifický symbol", "12\\x0934", "SpecSymbol", 10)},
      // A foreign payment names whom it goes to and the bank that takes it.
      {"a foreign payment without its payee's name", Order(RowOf(With(f, "TargetCompany", kAbsent))),
       "Zahraničnej platbe na riadku 0 platobného príkazu chýba meno príjemcu (TargetCompany/Name): banka ju bez "
       "toho nevykoná."},
      {"a foreign payment with a blank payee's name", Order(RowOf(With(f, "TargetCompany", "<Name> </Name>"))),
       "Zahraničnej platbe na riadku 0 platobného príkazu chýba meno príjemcu (TargetCompany/Name): banka ju bez "
       "toho nevykoná."},
      {"a foreign payment without its payee's bank",
       Order(RowOf(With(With(f, "TargetBankName", ""), "SwiftCode", kAbsent))),
       "Zahraničnej platbe na riadku 0 platobného príkazu chýba názov banky príjemcu (TargetBankName), kód BIC "
       "banky príjemcu (SwiftCode): banka ju bez toho nevykoná."},
      // The bank's field for a foreign account holds 34 characters, as the
      // longest IBAN.
      {"a foreign account longer than the bank's field",
       Order(RowOf(InCountry(With(f, "TargetBankAccount", std::string(35, '7')), "US"))),
       AccountReason(std::string(35, '7'), 0,
                     "má 35 znakov: účet zahraničnej platby má v súbore banky najviac 34 znakov.")},
      // Codes are never cut to their field.
      {"a constant symbol of four digits abroad", Order(RowOf(With(f, "ConstSymbolCode", "1234"))),
       "Konštantný symbol \"1234\" (ConstSymbolCode) na riadku 0 platobného príkazu má viac ako tri platné číslice: "
       "zahraničná platba ho nesie tromi číslicami."},
      {"a bank code with blanks inside", Order(RowOf(With(f, "SwiftCode", "GIBA AT WW"))), BICReason("GIBA AT WW")},
      {"a bank code of no country", Order(RowOf(With(f, "SwiftCode", "GIBAQQWW"))), BICReason("GIBAQQWW")},
      {"a bank code too long", Order(RowOf(With(f, "SwiftCode", "GIBAATWWXXXX"))), BICReason("GIBAATWWXXXX")},
      // The bank routes a foreign payment by its bank identifier code: one
      // of another country than the payee's bank sends it elsewhere.
      {"a bank code of another country", Order(RowOf(With(f, "SwiftCode", "DEUTDEFF"))),
       "Kód banky \"DEUTDEFF\" (SwiftCode) na riadku 0 platobného príkazu je kód banky v krajine DE, banka príjemcu je "
       "však v krajine AT (TargetBankCountryCode)."},
      {"a bank code of another country, in small letters", Order(RowOf(With(f, "SwiftCode", " deutdeff "))),
       "Kód banky \"DEUTDEFF\" (SwiftCode) na riadku 0 platobného príkazu je kód banky v krajine DE, banka príjemcu je "
       "však v krajine AT (TargetBankCountryCode)."},
      // ... and so does the code of another bank of the payee's bank's
      // country than the one that keeps a Slovak or Czech account.
      {"a Czech IBAN with another Czech bank's code",
       Order(RowOf(With(InCountry(With(f, "TargetBankAccount", "CZ4108000000191234567899"), "CZ"), "SwiftCode",
                        "KOMBCZPP"))),
       "Kód banky \"KOMBCZPP\" (SwiftCode) na riadku 0 platobného príkazu je kód inej banky, ako vedie účet "
       "príjemcu: kód banky 0800 v krajine CZ má banka s kódom BIC GIBACZPX."},
      {"a Slovak IBAN with another Slovak bank's code, of eleven letters",
       Order(RowOf(With(InCountry(With(f, "TargetBankAccount", "SK08 1100 0000 1912 3456 7899"), "SK"), "SwiftCode",
                        "SUBASKBXXXX"))),
       "Kód banky \"SUBASKBXXXX\" (SwiftCode) na riadku 0 platobného príkazu je kód inej banky, ako vedie účet "
       "príjemcu: kód banky 1100 v krajine SK má banka s kódom BIC TATRSKBX."},
      {"a Czech account made an IBAN with another Czech bank's code in small letters",
       Order(RowOf(With(InCountry(With(f, "TargetBankAccount", "19-2000145399/0800"), "CZ"), "SwiftCode",
                        " kombczpp "))),
       "Kód banky \"KOMBCZPP\" (SwiftCode) na riadku 0 platobného príkazu je kód inej banky, ako vedie účet "
       "príjemcu: kód banky 0800 v krajine CZ má banka s kódom BIC GIBACZPX."},
      {"a code of Prima banka's taken-over bank code, of a third bank",
       Order(RowOf(With(InCountry(With(f, "TargetBankAccount", "SK8431000000192000145399"), "SK"), "SwiftCode",
                        "GIBASKBX"))),
       "Kód banky \"GIBASKBX\" (SwiftCode) na riadku 0 platobného príkazu je kód inej banky, ako vedie účet "
       "príjemcu: kód banky 3100 v krajine SK má banka s kódom BIC LUBASKBX alebo KOMASK2X."},
      {"a row's due date of the last century", Order(RowOf(With(d, "DueDate", "19991231"))),
       "Dátum splatnosti \"19991231\" (DueDate) na riadku 0 platobného príkazu nie je z rokov 2000 až 2099 (banka ho "
       "zapisuje dvoma číslicami roka)."},
      // Elements given twice, of which only the first would count.
      {"a second Rows", Order(kDomestic + "</Rows><Rows>" + kDomestic),
       "Prvok Rows je v platobnom príkaze viac ako raz; platil by len prvý."},
      {"two amounts", Order(RowOf([&] { Fields two = d; two.emplace_back("amount", "20"); return two; }())),
       "Prvok Amount je na riadku 0 platobného príkazu viac ako raz (\"5\", \"20\"); platil by len prvý."},
      {"two payee names", Order(kDomestic + RowOf(With(f, "TargetCompany", kAbsent)).insert(5, "<TargetCompany><Name>A</Name><Name>B</Name></TargetCompany>")),
       "Prvok TargetCompany/Name je na riadku 1 platobného príkazu viac ako raz (\"A\", \"B\"); platil by len prvý."},
      {"two due dates", Order(kDomestic, "20240305</DueDate><DueDate>20240306"),
       "Prvok DueDate je v platobnom príkaze viac ako raz (\"20240305\", \"20240306\"); platil by len prvý."},
      {"two own accounts",
       [&] {
         std::string order = Order(kDomestic);
         order.insert(order.find("<BankCountryCode>"), "<BankAccount>27-2000145399/0200</BankAccount>");
         return order;
       }(),
       "Prvok BankAccount/BankAccount je v platobnom príkaze viac ako raz (\"19-1234567899/0200\", "
       "\"27-2000145399/0200\"); platil by len prvý."},
      // Dates two digits of a year carry, and a document date for the
      // foreign lines.
      {"due date of the next century", Order(kDomestic, "21240305"),
       "Dátum splatnosti \"21240305\" (DueDate) platobného príkazu nie je z rokov 2000 až 2099 (banka ho zapisuje "
       "dvoma číslicami roka)."},
      {"due date of the last century", Order(kDomestic, "19240305"),
       "Dátum splatnosti \"19240305\" (DueDate) platobného príkazu nie je z rokov 2000 až 2099 (banka ho zapisuje "
       "dvoma číslicami roka)."},
      {"due date of the year 1", Order(kDomestic, "00010101"),
       "Dátum splatnosti \"00010101\" (DueDate) platobného príkazu nie je z rokov 2000 až 2099 (banka ho zapisuje "
       "dvoma číslicami roka)."},
      {"document date of the last century", Order(kDomestic + kForeign, "20240305", "19-1234567899/0200", "19991231"),
       "Dátum dokladu \"19991231\" (DocDate) platobného príkazu nie je z rokov 2000 až 2099 (banka ho zapisuje "
       "dvoma číslicami roka)."},
      {"a foreign row without a document date", Order(kDomestic + kForeign, "20240305", "19-1234567899/0200", kAbsent),
       "Platobný príkaz nemá dátum dokladu (DocDate), ktorý sa zapisuje do zahraničnej platby na riadku 1."},
      // Every reason of the order, in order: the order's own, then row by row.
      {"several at once", Order(kDomestic + RowOf(With(With(f, "Amount", "-1"), "CurrencyCode", "E")), kAbsent),
       "Platobný príkaz nemá dátum splatnosti (DueDate).\r\n"
       "Suma \"-1\" (Amount) na riadku 1 platobného príkazu nie je väčšia ako nula.\r\n"
       "Mena \"E\" (CurrencyCode) na riadku 1 platobného príkazu nie je kód z troch veľkých písmen."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    Scratch dir;
    Init({Str(u"ExportFileExt", u"CDF")});
    Set(u"ExportPath", dir.Path());
    EXPECT_EQ(Send(c.Order), 0);
    EXPECT_EQ(U8(Setting(u"ErrorMessage_NV")), kRefused + c.Reasons);
    EXPECT_EQ(Setting(u"Result_State"), u"N");
    EXPECT_TRUE(Entries(dir.Path()).empty()) << ::testing::PrintToString(Entries(dir.Path()));
  }
}

// A foreign payment to a Slovak or Czech account goes out with a code of
// the bank that keeps it: its BIC of eight or eleven letters (any branch),
// that of a bank which took the code over, or any code where the account's
// bank code has no known BIC.
TEST_F(PlavexModule, ABankIdentifierCodeOfThePayeesBankIsTaken) {
  const struct {
    const char* Account;
    const char* Country;
    const char* BIC;
  } cases[] = {
      {"SK0811000000191234567899", "SK", "TATRSKBX"},
      {"SK0811000000191234567899", "SK", "TATRSKBXXXX"},
      {"SK0811000000191234567899", "SK", "TATRSKBA123"},  // another place and branch of the bank
      {"SK8431000000192000145399", "SK", "KOMASK2X"},     // Prima banka's own code
      {"SK8431000000192000145399", "SK", "LUBASKBX"},
      {"CZ4108000000191234567899", "CZ", "GIBACZPX"},
      {"19-2000145399/0800", "CZ", "GIBACZPXXXX"},  // a domestic account made an IBAN
      {"CZ6761000000192000145399", "CZ", "RZBCCZPP"},  // Equa bank's code, now Raiffeisenbank's
      {"CZ6761000000192000145399", "CZ", "EQBKCZPP"},
      {"CZ0563630000002000145399", "CZ", "PTRSCZPP"},  // no BIC known for 6363
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Account) + " " + c.BIC);
    Scratch dir;
    Init({Str(u"ExportFileExt", u"CDF")});
    Set(u"ExportPath", dir.Path());
    const Fields row = With(InCountry(With(ForeignFields(), "TargetBankAccount", c.Account), c.Country), "SwiftCode",
                            c.BIC);
    EXPECT_EQ(Send(Order(RowOf(row))), 1) << U8(Setting(u"ErrorMessage_NV"));
  }
}

// Codes reach the bank as the codes the order meant: a country padded to
// its column, on a line of its own or in small letters decides and is
// written as the code; a bank identifier code likewise; a constant symbol
// keeps its value in the three digits of a foreign line; each row's line
// carries the row's own due date; an urgent row is named in a warning.
TEST_F(PlavexModule, CodesDatesAndCountriesReachTheBankAsMeant) {
  const Fields d = DomesticFields(), f = ForeignFields();
  const Fields automatic = With(d, "PaymentType", kAbsent);
  struct Case {
    const char* What;
    std::string Order;
    const char* File;          // the file the row goes to
    std::vector<std::pair<size_t, std::string>> Values;  // its values by index
  } cases[] = {
      {"a padded country", Order(RowOf(With(automatic, "TargetBankCountryCode", "SK "))), "T05032024.CDF",
       {{7, "1234567890"}, {3, "000019-2000145399"}}},
      {"a country on a line of its own", Order(RowOf(With(automatic, "TargetBankCountryCode", "\nSK\n"))),
       "T05032024.CDF", {{7, "1234567890"}}},
      {"a country in small letters", Order(RowOf(With(automatic, "TargetBankCountryCode", "sk"))), "T05032024.CDF",
       {{7, "1234567890"}}},
      {"the payee's country for the bank's",
       Order(RowOf(With(With(automatic, "TargetBankCountryCode", ""), "CountryCode", " SK"))), "T05032024.CDF",
       {{7, "1234567890"}}},
      {"no own country: the own account's",
       [&] {
         std::string order = Order(RowOf(automatic));
         for (const std::string cut : {"<BankCountryCode>SK</BankCountryCode>", "<LocalCountryCode>SK</LocalCountryCode>"})
           order.erase(order.find(cut), cut.size());
         return order;
       }(),
       "T05032024.CDF", {{7, "1234567890"}}},
      {"a padded own country", OwnCountry(Order(RowOf(automatic)), "sk "), "T05032024.CDF", {{7, "1234567890"}}},
      {"a Slovak IBAN in a domestic row", Order(RowOf(With(d, "TargetBankAccount", "SK09 1100 0000 1987 4263 7541"))),
       "T05032024.CDF", {{3, "000019-8742637541"}, {4, "1100"}}},
      {"a domestic row of its own day", Order(RowOf(With(d, "DueDate", "20240310")) + kDomestic), "T05032024.CDF",
       {{1, "10.03.24"}, {11 + 1, "05.03.24"}}},
      {"codes of a foreign row",
       Order(RowOf(With(With(With(With(f, "CountryCode", "at"), "TargetBankCountryCode", " AT\n"), "SwiftCode",
                             "gibaatwwxxx "),
                        "ConstSymbolCode", "0308"))),
       "Z05032024.CDF", {{8, "AT"}, {4, "GIBAATWWXXX"}, {7, "308"}, {2, "AT611904300234573201"}}},
      {"a short constant symbol", Order(RowOf(With(f, "ConstSymbolCode", "8"))), "Z05032024.CDF", {{7, "008"}}},
      // Every code padded to its column or on a line of its own is the
      // code it holds, as countries are.
      {"codes of a domestic row padded",
       Order(RowOf({{"Amount", "\t5 "}, {"CurrencyCode", "EUR "}, {"VarSymbol", " 1234567890\t"},
                    {"ConstSymbolCode", "\n0308\n"}, {"SpecSymbol", "55  "}, {"TargetBankAccount", " 19-2000145399/0200 "},
                    {"TargetBankCountryCode", "SK"}, {"PaymentType", " 1\r\n"}, {"DueDate", " 20240310 "},
                    {"Urgent", "0 "}})),
       "T05032024.CDF",
       {{1, "10.03.24"}, {3, "000019-2000145399"}, {4, "0200"}, {5, "5,00"}, {6, "EUR"}, {7, "1234567890"},
        {8, "0308"}, {9, "55"}}},
      {"codes of a foreign row padded",
       Order(RowOf(With(With(With(With(f, "ForeignIssue", "2\n"), "CurrencyCode", "\tUSD"), "TargetBankAccount",
                                  " AT611904300234573201 "),
                        "PaymentType", "2 "))),
       "Z05032024.CDF", {{2, "AT611904300234573201"}, {5, "USD"}, {9, "3"}}},

      {"a foreign row of its own day", Order(RowOf(With(f, "DueDate", "20240311"))), "Z05032024.CDF",
       {{13, "11.03.24"}, {14, "01.03.24"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    Scratch dir;
    Init({Str(u"ExportFileExt", u"CDF"), Bool(u"SupportEncoding", true), Int(u"ExportEncoding", 5)});
    Set(u"ExportPath", dir.Path());
    ASSERT_EQ(Send(c.Order), 1) << U8(Setting(u"ErrorMessage_NV"));
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{c.File});
    const auto lines = ReadBackUtf16(dir.Join(c.File));
    ASSERT_FALSE(lines.empty());
    // Indexes past a line's values go on in the next line.
    for (const auto& [index, value] : c.Values) {
      const size_t width = lines[0].size();
      ASSERT_LT(index / width, lines.size());
      EXPECT_EQ(U8(lines[index / width][index % width]), value) << index;
    }
  }
  // An urgent row goes as the bank's files carry it, and the warning says
  // so, naming the row.
  Scratch dir;
  Init({Str(u"ExportFileExt", u"CDF")});
  Set(u"ExportPath", dir.Path());
  ASSERT_EQ(Send(Order(kDomestic + RowOf(With(f, "Urgent", "1")))), 1) << U8(Setting(u"ErrorMessage_NV"));
  EXPECT_NE(U8(Setting(u"ErrorMessage_NV"))
                .find("Upozornenie: súbory banky nenesú naliehavosť platby; platby označené ako naliehavé (Urgent 1) "
                      "banka spracuje ako bežné: riadok 1."),
            std::string::npos)
      << U8(Setting(u"ErrorMessage_NV"));
}

// The same refusals of elements given twice, from a document only the
// tree reads (a document type declaration), and the bound on rows there.
TEST_F(PlavexModule, RepeatedElementsAreRefusedOnEitherRoadOfReading) {
  const Fields d = DomesticFields();
  Fields two = d;
  two.emplace_back("Amount", "20");
  struct Case {
    std::string Order, Reason;
  } cases[] = {
      {Order(kDomestic + "</Rows><Rows>" + kDomestic), "Prvok Rows je v platobnom príkaze viac ako raz; platil by len prvý."},
      {Order(RowOf(two)),
       "Prvok Amount je na riadku 0 platobného príkazu viac ako raz (\"5\", \"20\"); platil by len prvý."},
      {Order(kDomestic, "20240305</DueDate><duedate>20240306</duedate><DueDate>20240307"),
       "Prvok DueDate je v platobnom príkaze viac ako raz (\"20240305\", \"20240306\"); platil by len prvý."},
  };
  for (const auto& c : cases)
    for (const std::string& prolog : {std::string(), std::string("<!DOCTYPE PaymentOrder>")}) {
      SCOPED_TRACE(prolog + c.Order);
      Init({Str(u"ExportFileExt", u"CDF")});
      Set(u"ExportPath", fDir.Path());
      EXPECT_EQ(Send(prolog + c.Order), 0);
      EXPECT_EQ(U8(Setting(u"ErrorMessage_NV")), kRefused + c.Reason);
      EXPECT_TRUE(Entries(fDir.Path()).empty());
    }
}

// A value that holds elements is refused, naming the element and its row,
// on either road of reading: the text around the elements alone
// ("10<b>0</b>.5" read as 10.5) is not what the order wrote. Comments and
// CDATA sections inside a value are no elements: the value is their text.
TEST_F(PlavexModule, ValuesHoldingElementsAreRefusedOnEitherRoadOfReading) {
  const Fields d = DomesticFields(), f = ForeignFields();
  const std::string marker = "\x02";
  // The order with the marker's value replaced by raw XML.
  const auto raw = [&](std::string order, const std::string& xml) {
    order.replace(order.find(marker), marker.size(), xml);
    return order;
  };
  const std::string nested = " obsahuje ďalšie prvky: jeho hodnota je len text (prvky v ňom by sa vynechali).";
  struct Case {
    const char* What;
    std::string Order;
    std::string Reason;
  } cases[] = {
      {"an amount", raw(Order(RowOf(With(d, "Amount", marker))), "10<b>0</b>.5"),
       "Prvok Amount na riadku 0 platobného príkazu" + nested},
      {"a variable symbol", raw(Order(RowOf(With(d, "VarSymbol", marker))), "12<b>3</b>4"),
       "Prvok VarSymbol na riadku 0 platobného príkazu" + nested},
      {"a description of the second row", raw(Order(kDomestic + RowOf(With(d, "Description", marker))), "A<br/>B"),
       "Prvok Description na riadku 1 platobného príkazu" + nested},
      {"an element alone", raw(Order(RowOf(With(f, "SwiftCode", marker))), "<code>GIBAATWW</code>"),
       "Prvok SwiftCode na riadku 0 platobného príkazu" + nested},
      {"a payee's name", raw(Order(RowOf(With(f, "TargetCompany", kAbsent)).insert(5, "<TargetCompany><Name>" + marker + "</Name></TargetCompany>")), "Huber <b>GmbH</b>"),
       "Prvok TargetCompany/Name na riadku 0 platobného príkazu" + nested},
      {"the due date", raw(Order(kDomestic, marker), "2024<m>03</m>05"), "Prvok DueDate platobného príkazu" + nested},
      {"the own account", raw(Order(kDomestic, "20240305", marker), "19-<n>1234567899</n>/0200"),
       "Prvok BankAccount/BankAccount platobného príkazu" + nested},
  };
  for (const auto& c : cases)
    for (const std::string& prolog : {std::string(), std::string("<!DOCTYPE PaymentOrder>")}) {
      SCOPED_TRACE(std::string(c.What) + (prolog.empty() ? "" : ", read as a tree"));
      Init({Str(u"ExportFileExt", u"CDF")});
      Set(u"ExportPath", fDir.Path());
      EXPECT_EQ(Send(prolog + c.Order), 0);
      EXPECT_EQ(U8(Setting(u"ErrorMessage_NV")), "Pri exporte platobného príkazu došlo k chybe:\r\n" + c.Reason);
      EXPECT_EQ(Setting(u"Result_State"), u"N");
      EXPECT_TRUE(Entries(fDir.Path()).empty()) << ::testing::PrintToString(Entries(fDir.Path()));
    }
  // Comments and CDATA sections inside a value.
  const struct {
    const char* Xml;
    const char* Written;
  } whole[] = {{"10<!-- ten -->0.5", "\"100,50\""}, {"<![CDATA[12]]>.5", "\"12,50\""}};
  for (const auto& w : whole)
    for (const std::string& prolog : {std::string(), std::string("<!DOCTYPE PaymentOrder>")}) {
      SCOPED_TRACE(w.Xml + prolog);
      Scratch dir;
      Init({Str(u"ExportFileExt", u"CDF")});
      Set(u"ExportPath", dir.Path());
      ASSERT_EQ(Send(prolog + raw(Order(RowOf(With(d, "Amount", marker))), w.Xml)), 1)
          << U8(Setting(u"ErrorMessage_NV"));
      EXPECT_NE(ReadAll(dir.Join("T05032024.CDF")).find(w.Written), std::string::npos);
    }
}

// A refusal names the reasons of the first twenty rows that have any, then
// how many more rows have them: its text stays small for any order.
TEST_F(PlavexModule, RefusalsNameTheFirstRowsAndCountTheRest) {
  const Fields d = DomesticFields();
  std::string rows;
  for (int i = 0; i < 30; ++i) rows += i % 3 == 1 ? RowOf(With(d, "CurrencyCode", "ABC")) : kDomestic;
  Init({Str(u"ExportFileExt", u"CDF")});
  Set(u"ExportPath", fDir.Path());
  EXPECT_EQ(Send(Order(rows)), 0);
  std::string expected = kRefused;
  for (int i = 1; i < 30; i += 3)
    expected += "Mena \"ABC\" (CurrencyCode) na riadku " + std::to_string(i) +
                " platobného príkazu nie je kód meny podľa ISO 4217.\r\n";
  expected.resize(expected.size() - 2);
  EXPECT_EQ(U8(Setting(u"ErrorMessage_NV")), expected);  // ten rows: all named
  // 10,000 rows of nothing (no amount, currency or country; the account
  // waits for the country): three reasons each, twenty rows named.
  std::string empty;
  for (int i = 0; i < 10000; ++i) empty += "<x/>";
  EXPECT_EQ(Send(Order(empty)), 0);
  const std::string message = U8(Setting(u"ErrorMessage_NV"));
  EXPECT_LT(message.size(), 12000u);
  EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 61);
  EXPECT_NE(message.find("riadku 19 platobného príkazu nie je kód z troch veľkých písmen."), std::string::npos);
  EXPECT_EQ(message.find("riadku 20 "), std::string::npos);
  EXPECT_TRUE(message.ends_with(
      "\r\nĎalšie riadky platobného príkazu, ktoré nie je možné exportovať: 9980 (prvý z nich je riadok 20)."))
      << message.substr(message.size() - 200);
  EXPECT_EQ(Setting(u"Result_State"), u"N");
  EXPECT_TRUE(Entries(fDir.Path()).empty());
}

// An order of more rows than the driver takes is refused before its rows
// are made, on either road of reading; the memory it takes is a small
// multiple of its size (5 MB of 1.3 million empty rows).
TEST_F(PlavexModule, OrdersOfTooManyRowsAreRefusedBeforeTheRowsAreMade) {
  if (const char* path = std::getenv("PLAVEX_MANY_ROWS_ORDER")) {
    const std::string order = ReadAll(path);
    Init({Str(u"ExportFileExt", u"CDF")});
    const long long before = PeakBytes();
    const int32_t result = Send(order);
    const long long grown = PeakBytes() - before;
    const bool refused = U8(Setting(u"ErrorMessage_NV")).find("má viac ako 100000 riadkov") != std::string::npos;
    std::fprintf(stderr, "order of %zu bytes: result %d, refused %d, the peak grew by %lld bytes\n", order.size(),
                 result, int(refused), grown);
    std::fflush(nullptr);
    _exit(result == 0 && refused && grown < 8 * (long long)order.size() ? 0 : 1);
  }
  const std::string tooMany =
      "Pri exporte platobného príkazu došlo k chybe:\r\nPlatobný príkaz má viac ako 100000 riadkov (prvkov v Rows); "
      "spracovať je možné najviac 100000 riadkov.";
  std::string rows;
  for (int i = 0; i < 100001; ++i) rows += "<x/>";
  for (const std::string& prolog : {std::string(), std::string("<!DOCTYPE PaymentOrder>")}) {
    SCOPED_TRACE(prolog);
    Init({Str(u"ExportFileExt", u"CDF")});
    Set(u"ExportPath", fDir.Path());
    EXPECT_EQ(Send(prolog + Order(rows)), 0);
    EXPECT_EQ(U8(Setting(u"ErrorMessage_NV")), tooMany);
    EXPECT_EQ(Setting(u"Result_State"), u"N");
  }
  // 100,000 rows are taken (and refused for what they hold).
  EXPECT_EQ(Send(Order(rows.substr(4))), 0);
  EXPECT_TRUE(U8(Setting(u"ErrorMessage_NV")).starts_with(kRefused));
  // The memory of 1.3 million, in a process of its own.
  std::string many;
  many.reserve(5300000);
  for (int i = 0; i < 1300000; ++i) many += "<x/>";
  const std::string path = fDir.Join("many.xml");
  WriteAll(path, Order(many));
  EXPECT_TRUE(RunAgainWith("PlavexModule.OrdersOfTooManyRowsAreRefusedBeforeTheRowsAreMade", "PLAVEX_MANY_ROWS_ORDER",
                           path));
}

// A due date before the day of the export is written, with a warning; the
// day is the machine's unless PLAVEX_EXPORT_TODAY names one.
TEST_F(PlavexModule, ADueDateBeforeTheDayOfTheExportIsWarnedAbout) {
  struct Case {
    const char* Today;
    std::string Rows;
    const char* Warning;  // null: none
  } cases[] = {
      {"20240301", kDomestic, nullptr},
      {"20240305", kDomestic + kForeign, nullptr},  // due on the day itself
      {"20240306", kDomestic,
       "Upozornenie: dátum splatnosti 05.03.2024 (DueDate) platobného príkazu (riadok 0) je pred dňom exportu "
       "06.03.2024."},
      {"20250101", kDomestic + kForeign + kDomestic,
       "Upozornenie: dátum splatnosti 05.03.2024 (DueDate) platobného príkazu (riadky 0 až 2) je pred dňom exportu "
       "01.01.2025."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Today);
    ::setenv("PLAVEX_EXPORT_TODAY", c.Today, 1);
    Scratch dir;
    Init({Str(u"ExportFileExt", u"CDF")});
    Set(u"ExportPath", dir.Path());
    EXPECT_EQ(Send(Order(c.Rows)), 1);
    const std::string messages = U8(Setting(u"ErrorMessage_NV"));
    if (c.Warning)
      EXPECT_EQ(messages.substr(0, messages.find('\r')), c.Warning);
    else
      EXPECT_TRUE(messages.starts_with("Bol vytvorený súbor")) << messages;
    EXPECT_EQ(Setting(u"Result_State"), u"<none>");
  }
  ::setenv("PLAVEX_EXPORT_TODAY", "20240301", 1);
  // Without a day given, it is the machine's: a due date long past is one.
  ::unsetenv("PLAVEX_EXPORT_TODAY");
  Init({Str(u"ExportFileExt", u"CDF")});
  Set(u"ExportPath", fDir.Path());
  const bool sent = Send(Order(kDomestic, "20010101")) == 1;
  ::setenv("PLAVEX_EXPORT_TODAY", "20240301", 1);
  ASSERT_TRUE(sent);
  EXPECT_TRUE(U8(Setting(u"ErrorMessage_NV")).starts_with("Upozornenie: dátum splatnosti 01.01.2001 (DueDate)"));
}

// An import or export encoding other than code page 1250 does nothing
// without "SupportEncoding" = 1: the run says so with a warning and goes
// on in code page 1250 (a user who set "ImportEncoding=1" alone learns why
// the letters came out wrong); where it applies, or where the bank's SEPA
// setting decides, nothing is said.
TEST_F(PlavexModule, AnEncodingWithoutSupportEncodingIsSaidToBeUnused) {
  const auto warning = [](const std::string& key, int value) {
    return "Upozornenie: nastavenie " + key + " (" + std::to_string(value) +
           ") sa nepoužilo, lebo nastavenie SupportEncoding nie je zapnuté (1); platí kódovanie WINDOWS_1250.";
  };
  WriteAll(fDir.Join("stmt.csv"), Iconv(kStatement, "CP1250"));
  struct Case {
    const char* What;
    bool Import;
    std::vector<TSetting> Settings;
    std::string Warning;  // empty: none
  } cases[] = {
      {"UTF-8 statements alone", true, {Int(u"ImportEncoding", 1)}, warning("ImportEncoding", 1)},
      {"UTF-8 statements, support off", true, {Bool(u"SupportEncoding", false), Int(u"ImportEncoding", 2)},
       warning("ImportEncoding", 2)},
      {"code page 1250 statements alone", true, {Int(u"ImportEncoding", 0)}, ""},
      {"UTF-8 statements supported", true, {Bool(u"SupportEncoding", true), Int(u"ImportEncoding", 0)}, ""},
      {"code page 852 exports alone", false, {Int(u"ExportEncoding", 3)}, warning("ExportEncoding", 3)},
      {"code page 852 exports supported", false, {Bool(u"SupportEncoding", true), Int(u"ExportEncoding", 3)}, ""},
      {"the SEPA setting decides the export", false, {Int(u"ExportEncoding", 3), Str(u"SEPACheckEncoding", u"")}, ""},
      {"an export's encoding says nothing to an import", true, {Int(u"ExportEncoding", 1)}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Scratch dir;
    std::vector<TSetting> settings = c.Settings;
    settings.push_back(Str(u"ExportFileExt", u"CDF"));
    Init(settings);
    if (c.Import) {
      Set(u"ImportFile", fDir.Join("stmt.csv"));
      EXPECT_GT(M.ReceiveBankStatement(), 0);
    } else {
      Set(u"ExportPath", dir.Path());
      EXPECT_EQ(Send(Order(RowOf(DomesticFields()))), 1);
    }
    const std::string messages = U8(Setting(u"ErrorMessage_NV"));
    if (c.Warning.empty())
      EXPECT_EQ(messages.find("SupportEncoding"), std::string::npos) << messages;
    else
      EXPECT_EQ(messages.substr(0, messages.find('\r')), c.Warning) << messages;
    EXPECT_EQ(Setting(u"Result_State"), u"<none>");
  }
}

// Characters the export encoding lacks are written as "?" or a like
// character, with one warning naming the rows and fields whose written
// texts held them.
TEST_F(PlavexModule, CharactersTheEncodingLacksAreNamedInOneWarning) {
  const Fields d = DomesticFields(), f = ForeignFields();
  const std::string lacking = "Upozornenie: kódovanie súboru platobného príkazu (%) nemá niektoré znaky textov "
                              "platobného príkazu; boli zapísané ako \"?\" alebo ako podobný znak: ";
  const auto warning = [&](const std::string& encoding, const std::string& named) {
    std::string w = lacking;
    w.replace(w.find('%'), 1, encoding);
    return w + named + ".";
  };
  const std::string omega = "<TargetCompany><Name>Ωmega 😀 Χ GmbH</Name><City>Wien</City></TargetCompany>";
  struct Case {
    const char* What;
    std::vector<TSetting> Settings;
    std::string Rows;
    std::string Warning;  // empty: none
  } cases[] = {
      {"Greek letters and a smiley", {},
       kDomestic + RowOf(With(f, "TargetCompany", kAbsent)).insert(5, omega),
       warning("WINDOWS_1250", "riadok 1 (TargetCompany/Name)")},
      {"Slovak and German letters, the euro", {},
       RowOf(With(d, "Description", "Faktúra č. 5, Straße, 100 €")), ""},
      {"the euro in code page 852", {Bool(u"SupportEncoding", true), Int(u"ExportEncoding", 3)},
       RowOf(With(d, "Description", "Faktúra 100 €")) + RowOf(With(f, "Description", "Œuvre")),
       warning("CP_852", "riadok 0 (Description), riadok 1 (Description)")},
      {"beyond the field's width, nothing", {},
       RowOf(With(d, "Description", std::string(35, 'x') + "Ω")), ""},
      {"UTF-8 holds everything", {Bool(u"SupportEncoding", true), Int(u"ExportEncoding", 1)},
       RowOf(With(f, "TargetCompany", kAbsent)).insert(5, omega), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    Scratch dir;
    std::vector<TSetting> settings = c.Settings;
    settings.push_back(Str(u"ExportFileExt", u"CDF"));
    Init(settings);
    Set(u"ExportPath", dir.Path());
    ASSERT_EQ(Send(Order(c.Rows)), 1) << U8(Setting(u"ErrorMessage_NV"));
    const std::string messages = U8(Setting(u"ErrorMessage_NV"));
    if (c.Warning.empty())
      EXPECT_EQ(messages.find("kódovanie súboru"), std::string::npos) << messages;
    else
      EXPECT_EQ(messages.substr(0, messages.find('\r')), c.Warning);
    EXPECT_EQ(Setting(u"Result_State"), u"<none>");
  }
  // The name as the bank's file holds it.
  Scratch dir;
  Init({Str(u"ExportFileExt", u"CDF")});
  Set(u"ExportPath", dir.Path());
  ASSERT_EQ(Send(Order(RowOf(With(f, "TargetCompany", kAbsent)).insert(5, omega))), 1);
  const std::string file = ReadAll(dir.Join("Z05032024.CDF"));
  EXPECT_TRUE(file.starts_with("\"?mega ? ? GmbH\",")) << file.substr(0, 40);
}

// What the rules let through is written as the order says it.
TEST_F(PlavexModule, PaymentsAtTheEdgesOfTheRulesAreWrittenAsTheOrderSaysThem) {
  const Fields d = DomesticFields(), f = ForeignFields();
  Init({Str(u"ExportFileExt", u"CDF"), Bool(u"SupportEncoding", true), Int(u"ExportEncoding", 5)});
  Set(u"ExportPath", fDir.Path());
  const std::string rows =
      RowOf(With(With(d, "TargetBankAccount", "SK09 1100 0000 1987 4263 7541"), "Amount", "0.01")) +
      RowOf(With(With(With(d, "Amount", "9999999999999.99"), "VarSymbol", ""), "ConstSymbolCode", "")) +
      RowOf(With(With(d, "TargetBankAccount", "000035-0001234562/1100"), "Amount", "12.30")) +
      RowOf(With(f, "ConstSymbolCode", "0308")) +
      RowOf(InCountry(With(f, "TargetBankAccount", "ACCT 1234-5678/90." + std::string(16, '7')), "US"));
  // The own account's bank code is not written, so it may be left out.
  ASSERT_EQ(Send(Order(rows, "20240305", "19-1234567899")), 1) << U8(Setting(u"ErrorMessage_NV"));
  const auto domestic = ReadBackUtf16(fDir.Join("T05032024.CDF"));
  ASSERT_EQ(domestic.size(), 3u);
  EXPECT_EQ(U8(domestic[0][2]), "000019-1234567899");
  EXPECT_EQ(U8(domestic[0][3]) + "/" + U8(domestic[0][4]), "000019-8742637541/1100");
  EXPECT_EQ(U8(domestic[0][5]), "0,01");
  EXPECT_EQ(U8(domestic[1][5]), "9999999999999,99");
  EXPECT_EQ(U8(domestic[1][7]) + U8(domestic[1][8]), "");
  EXPECT_EQ(U8(domestic[2][3]) + "/" + U8(domestic[2][4]) + " " + U8(domestic[2][5]), "000035-0001234562/1100 12,30");
  const auto foreign = ReadBackUtf16(fDir.Join("Z05032024.CDF"));
  ASSERT_EQ(foreign.size(), 2u);
  EXPECT_EQ(U8(foreign[0][7]), "308");  // the constant symbol 0308 in three digits
  // An account of 34 characters, the most the bank's field holds.
  EXPECT_EQ(U8(foreign[1][2]), "ACCT 1234-5678/90." + std::string(16, '7'));
  EXPECT_EQ(Setting(u"Result_State"), u"<none>");
}

// ---------------------------------------------------------------------------
// Accounts and IBANs against an independent check

namespace {

// The remainder by 97 of an IBAN's digits with letters as two digits (A is
// 10), the BBAN first, then the country and the check digits.
// A text cut to the bank's field never ends in half of a character
// written as two UTF-16 units (an emoji, a rare letter): in UTF-16LE the
// file held a lone surrogate no reader takes, in UTF-8 a replacement
// character. The field ends before such a character instead; the four
// pieces of a foreign description likewise.
TEST_F(PlavexModule, TextsAreCutBetweenCharactersNotInsideThem) {
  const std::string a34(34, 'a'), b33(33, 'b');
  const std::string emoji = "\xF0\x9F\x98\x80";  // U+1F600, two UTF-16 units
  const std::string domesticOrder = Order(RowOf(With(DomesticFields(), "Description", a34 + emoji + "xyz")));
  const std::string foreignOrder = Order(RowOf(With(ForeignFields(), "Description", a34 + emoji + b33 + "xyz")));
  for (const int encoding : {1, 5}) {
    SCOPED_TRACE(encoding);
    Scratch dir;
    Init({Str(u"ExportFileExt", u"txt"), Bool(u"SupportEncoding", true), Int(u"ExportEncoding", encoding)});
    Set(u"ExportPath", dir.MakeDir("domestic"));
    ASSERT_EQ(Send(domesticOrder), 1) << U8(Setting(u"ErrorMessage_NV"));
    Set(u"ExportPath", dir.MakeDir("foreign"));
    ASSERT_EQ(Send(foreignOrder), 1) << U8(Setting(u"ErrorMessage_NV"));
    const auto text = [&](const std::string& file) {
      const std::string bytes = ReadAll(dir.Join(file));
      if (encoding == 1) return bytes;
      std::u16string units(bytes.size() / 2, u'\0');
      std::memcpy(units.data(), bytes.data(), units.size() * 2);
      for (size_t i = 0; i < units.size(); ++i) {
        const bool high = units[i] >= 0xD800 && units[i] <= 0xDBFF;
        const bool low = units[i] >= 0xDC00 && units[i] <= 0xDFFF;
        EXPECT_FALSE(low) << "a lone second half at " << i;
        if (high) {
          EXPECT_TRUE(i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) << i;
          ++i;
        }
      }
      return U8(String(units.begin(), units.end()));
    };
    // Domestic: 34 letters, then the emoji would have been cut in half.
    EXPECT_NE(text("domestic/T05032024.txt").find("," + a34 + "\r\n"), std::string::npos);
    // Foreign: the first piece ends before the emoji, the second starts
    // with it and holds 35 units.
    EXPECT_NE(text("foreign/Z05032024.txt").find(a34 + "\x1B" + emoji + b33 + "\x1B" + "xyz"), std::string::npos)
        << text("foreign/Z05032024.txt");
  }
}

int IbanRemainder(const std::string& iban) {
  const std::string moved = iban.substr(4) + iban.substr(0, 4);
  int r = 0;
  for (const char c : moved) {
    const int v = c >= '0' && c <= '9' ? c - '0' : c - 'A' + 10;
    r = v >= 10 ? (r * 100 + v) % 97 : (r * 10 + v) % 97;
  }
  return r;
}

// The IBAN of a country and a BBAN, with the check digits that make it
// pass.
std::string MakeIban(const std::string& country, const std::string& bban) {
  const int check = 98 - IbanRemainder(country + "00" + bban);
  return country + char('0' + check / 10) + char('0' + check % 10) + bban;
}

// The national check of a prefix or number: the digits weighted from the
// right by 1 2 4 8 5 10 9 7 3 6 sum to a multiple of 11.
bool WeightsPass(const std::string& digits) {
  static const int kWeights[10] = {6, 3, 7, 9, 10, 5, 8, 4, 2, 1};
  if (digits.empty() || digits.size() > 10) return false;
  int sum = 0;
  for (size_t i = 0; i < digits.size(); ++i) sum += kWeights[10 - digits.size() + i] * (digits[i] - '0');
  return sum % 11 == 0;
}

// The verdicts of python3-stdnum for lines "kind<TAB>text" ("D" a domestic
// account: the format and the checksums of stdnum.cz.bankaccount, whose
// bank table is left out; otherwise an IBAN: stdnum.iban with the national
// checks of the countries it has them for, the Belgian bank table left
// out), one "1" or "0" a line, after a first line of the registry's
// countries; `output` what Python said besides.
std::vector<std::string> StdnumVerdicts(const Scratch& dir, const std::vector<std::pair<char, std::string>>& items,
                                        std::string& output) {
  const char* kScript = R"PY(
import sys
from stdnum import iban, numdb
from stdnum.be import iban as be_iban
from stdnum.cz import bankaccount
from stdnum.exceptions import ValidationError
def international(text):
    try:
        number = iban.validate(text, check_country=False)
    except ValidationError:
        return False
    if number.startswith('BE'):
        return number[-2:] == be_iban._calc_check_digits(number[4:-2])
    return iban.is_valid(number)
def domestic(text):
    try:
        prefix, root, bank = bankaccount._split(bankaccount.compact(text))
        return bankaccount._calc_checksum(prefix) == 0 and bankaccount._calc_checksum(root) == 0
    except ValidationError:
        return False
out = open(sys.argv[2], 'w')
countries = sorted(l.split()[0] for l in open(numdb.__file__.replace('numdb.py', 'iban.dat'))
                   if l.strip() and not l.startswith('#') and not l.startswith(' '))
out.write(' '.join(countries) + '\n')
for line in open(sys.argv[1], encoding='utf-8'):
    kind, text = line.rstrip('\n').split('\t', 1)
    ok = domestic(text) if kind == 'D' else international(text)
    out.write('1\n' if ok else '0\n')
)PY";
  WriteAll(dir.Join("verdicts.py"), kScript);
  std::string input;
  for (const auto& [kind, text] : items) input += std::string(1, kind) + "\t" + text + "\n";
  WriteAll(dir.Join("in.txt"), input);
  if (RunProgram({"/usr/bin/python3", dir.Join("verdicts.py"), dir.Join("in.txt"), dir.Join("out.txt")}, output) != 0)
    return {};
  std::vector<std::string> lines;
  std::istringstream in(ReadAll(dir.Join("out.txt")));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

// Accounts and IBANs - valid ones, with one character changed, two swapped,
// one dropped or doubled, of wrong lengths with check digits made to fit,
// and in the forms people write them (blanks anywhere, "IBAN " before it,
// a letter O for a zero, a letter too many, a national form with a slash)
// - are exported as payments to a bank of the IBAN's country, and the
// export's verdict is compared with python3-stdnum's. The driver never
// takes what stdnum refuses; where it refuses what stdnum takes, the case
// is one of the deliberate, safer refusals listed below.
TEST_F(PlavexModule, AccountsAndIBANsAgreeWithAnIndependentCheck) {
  std::mt19937 random(86);
  const auto pick = [&](size_t n) { return size_t(random() % n); };
  const auto digits = [&](size_t n) {
    std::string d;
    for (size_t i = 0; i < n; ++i) d += char('0' + pick(10));
    return d;
  };
  // A prefix or number of `n` digits (two or more) that passes the
  // national check (not all zeros).
  const auto weighted = [&](size_t n) {
    for (;;) {
      const std::string d = digits(n);
      if (WeightsPass(d) && d.find_first_not_of('0') != std::string::npos) return d;
    }
  };
  // Mutations of the characters at [from, to) of a text: one changed, two
  // next to each other swapped, one dropped, one doubled.
  // (Only letters and digits are touched.)
  const auto mutate = [&](std::string s, size_t from, size_t to, int how) {
    const auto alnum = [&](size_t i) { return std::isalnum(static_cast<unsigned char>(s[i])) != 0; };
    std::vector<size_t> places;
    for (size_t i = from; i < to; ++i)
      if (alnum(i)) places.push_back(i);
    const size_t at = places[pick(places.size())];
    const auto change = [&] {
      const char c = s[at];
      s[at] = c >= '0' && c <= '9' ? char('0' + (c - '0' + 1 + pick(9)) % 10) : char('A' + (c - 'A' + 1 + pick(25)) % 26);
    };
    switch (how) {
      case 0: change(); break;
      case 1:
        if (at + 1 < to && alnum(at + 1) && s[at] != s[at + 1])
          std::swap(s[at], s[at + 1]);
        else
          change();
        break;
      case 2: s.erase(at, 1); break;
      default: s.insert(at, 1, s[at]);
    }
    return s;
  };
  const auto grouped = [](const std::string& iban) {
    std::string g;
    for (size_t i = 0; i < iban.size(); ++i) g += (i > 0 && i % 4 == 0 ? " " : "") + std::string(1, iban[i]);
    return g;
  };
  const auto lower = [](std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  const std::string banks[] = {"0200", "1100", "0900", "7500", "0800", "0100", "5600", "8330"};
  // The BBAN of a country whose IBAN holds national check digits (as
  // python3-stdnum checks them) with those made to fit.
  const auto nationalFit = [&](const std::string& country, std::string bban) {
    const auto digit = [&](size_t at) { return bban[at] - '0'; };
    const auto two = [](int v) { return std::string{char('0' + v / 10), char('0' + v % 10)}; };
    if (country == "SK" || country == "CZ") {
      // A bank of the country (the driver keeps their codes).
      const std::string code = country == "SK" ? banks[pick(3)] : banks[4 + pick(2)];
      bban = code + weighted(6) + weighted(10);
    } else if (country == "BE") {
      int r = 0;
      for (size_t i = 0; i < 10; ++i) r = (r * 10 + digit(i)) % 97;
      bban.replace(10, 2, two(r == 0 ? 97 : r));
    } else if (country == "ES") {
      const auto check = [&](const std::string& d) {
        static const int kWeights[10] = {1, 2, 4, 8, 5, 10, 9, 7, 3, 6};
        int sum = 0;
        for (size_t i = 0; i < 10; ++i) sum += kWeights[i] * (d[i] - '0');
        return char('0' + (sum % 11 < 2 ? sum % 11 : 11 - sum % 11));
      };
      bban[8] = check("00" + bban.substr(0, 8));
      bban[9] = check(bban.substr(10, 10));
    } else if (country == "ME") {
      int r = 0;
      for (size_t i = 0; i < 16; ++i) r = (r * 10 + digit(i)) % 97;
      bban.replace(16, 2, two(((1 - r * 100) % 97 + 97) % 97));
    } else if (country == "NO") {
      static const int kWeights[10] = {6, 7, 8, 9, 4, 5, 6, 7, 8, 9};
      bban[0] = '1';  // not the old postal giro's bank "0000"
      for (int sum = 10; sum == 10;) {
        bban[9] = char('0' + pick(10));
        sum = 0;
        for (size_t i = 0; i < 10; ++i) sum += kWeights[i] * digit(i);
        sum %= 11;
        bban[10] = char('0' + sum % 10);
      }
    }
    return bban;
  };

  // 'D' a domestic account in a domestic row, 'S' a Slovak or Czech IBAN in
  // a domestic row, 'F' an account in a foreign row to a bank of the
  // country in `countries` (that of the IBAN it was made from).
  std::vector<std::pair<char, std::string>> items;
  std::vector<std::string> countries;
  const auto add = [&](char kind, const std::string& text, const std::string& country = "") {
    items.emplace_back(kind, text);
    countries.push_back(country);
  };
  for (int i = 0; i < 160; ++i) {
    const std::string prefix = pick(2) ? weighted(2 + pick(5)) : "";
    const std::string number = weighted(2 + pick(9));
    const std::string bank = banks[pick(std::size(banks))];
    const std::string account = (prefix.empty() ? "" : prefix + "-") + number + "/" + bank;
    add('D', account);
    for (int how = 0; how < 4; ++how) add('D', mutate(account, 0, account.size(), how));
    // Its IBAN, and one of an account that fails the national check.
    const std::string bban = bank + std::string(6 - prefix.size(), '0') + prefix +
                             std::string(10 - number.size(), '0') + number;
    const std::string country = pick(2) ? "SK" : "CZ";
    const std::string iban = MakeIban(country, bban);
    add('S', iban);
    add('S', grouped(iban));
    add('S', mutate(iban, 2, iban.size(), int(pick(4))));
    add('S', MakeIban(country, mutate(bban, 0, bban.size(), 2 + int(pick(2)))));
    if (i % 4 == 0) add('S', MakeIban(country, mutate(bban, 4, bban.size(), 0)));
    if (i % 8 == 0) add('S', lower(iban));
  }
  for (rtl::Integer c = 1; c < zt::ZtIBANCountryCount; ++c) {
    const std::string country = U8(zt::ZtIBANCountries[c].Code);
    const std::string format = U8(zt::ZtIBANCountries[c].Format);
    for (int round = 0; round < 2; ++round) {
      std::string bban;
      for (size_t f = 0; f < format.size();) {
        const size_t bang = format.find('!', f);
        const int count = std::stoi(format.substr(f, bang - f));
        const char kind = format[bang + 1];
        for (int k = 0; k < count; ++k) {
          const bool digit = kind == 'n' || (kind == 'c' && pick(2));
          bban += digit ? char('0' + pick(10)) : char('A' + pick(26));
        }
        f = bang + 2;
      }
      // The first round's account passes its national check where its
      // country has one, the second's is drawn at random.
      if (round == 0) bban = nationalFit(country, bban);
      const std::string iban = MakeIban(country, bban);
      add('F', iban, country);
      for (int how = 0; how < 4; ++how) add('F', mutate(iban, 2, iban.size(), how), country);
      add('F', MakeIban(country, mutate(bban, 0, bban.size(), 2 + round)), country);  // lengths
      if (round == 0) {
        add('F', grouped(iban), country);
        add('F', country + lower(iban.substr(2)), country);
        add('F', pick(2) ? lower(iban) : lower(grouped(iban)), country);
        std::string dashed = grouped(iban);
        std::replace(dashed.begin(), dashed.end(), ' ', pick(2) ? '-' : '.');
        add('F', dashed, country);
        // A letter where a digit goes, or the other way round, with check
        // digits that fit.
        std::string wrong = bban;
        const size_t at = pick(wrong.size());
        wrong[at] = wrong[at] >= '0' && wrong[at] <= '9' ? char('A' + pick(26)) : char('0' + pick(10));
        add('F', MakeIban(country, wrong), country);
        // Forms met in orders: blanks anywhere, the word IBAN before it, a
        // letter O for a zero, a letter too many after the country, a
        // character short, a national form with a slash (Slovak and Czech
        // domestic accounts are made into IBANs, so not theirs).
        add('F', iban.substr(0, 2) + " " + iban.substr(2, 5) + "  " + iban.substr(7), country);
        add('F', "IBAN " + grouped(iban), country);
        std::string oh = iban;
        if (const size_t zero = oh.find('0', 4); zero != std::string::npos)
          oh[zero] = 'O';
        else if (const size_t one = oh.find('1', 4); one != std::string::npos)
          oh[one] = 'I';
        if (oh != iban) add('F', oh, country);
        add('F', country + char('A' + pick(26)) + iban.substr(2), country);
        add('F', iban.substr(0, iban.size() - 1), country);
        if (country != "SK" && country != "CZ")
          add('F', bban.substr(0, bban.size() / 2) + "/" + bban.substr(bban.size() / 2), country);
      }
    }
  }
  for (const char* unknown : {"XX", "AN", "US", "QQ"})
    add('F', MakeIban(unknown, digits(16)), zt::ZtIsISOCountryCode(U16(unknown)) ? unknown : "AT");
  ASSERT_GE(items.size(), 2000u);

  std::string output;
  if (RunProgram({"/usr/bin/python3", "-c", "import stdnum.iban, stdnum.cz.bankaccount"}, output) != 0)
    GTEST_SKIP() << "Debian's python3 with python3-stdnum is needed (scripts/setup.sh)";
  Scratch work;
  const std::vector<std::string> verdicts = StdnumVerdicts(work, items, output);
  ASSERT_FALSE(verdicts.empty()) << output;
  ASSERT_EQ(verdicts.size(), items.size() + 1);
  // The driver's table holds the registry's countries that stdnum knows.
  std::set<std::string> ours, theirs;
  for (rtl::Integer c = 1; c < zt::ZtIBANCountryCount; ++c) ours.insert(U8(zt::ZtIBANCountries[c].Code));
  std::istringstream registry(verdicts[0]);
  for (std::string code; registry >> code;) theirs.insert(code);
  EXPECT_EQ(ours, theirs);

  // The deliberate refusals: what the driver refuses and stdnum takes.
  const auto deliberate = [&](char kind, const std::string& text) -> const char* {
    std::string compact;
    for (const char c : text)
      if (c != ' ') compact += c;
    if (kind == 'S' && compact.starts_with("CZ"))
      return "a Czech IBAN in a domestic row (the domestic file carries accounts of Slovak banks only)";
    if (kind != 'D' && std::islower(static_cast<unsigned char>(compact[0])))
      return "the country code of an IBAN in small letters (the registry's codes are capitals)";
    if (kind != 'D' && compact.find_first_of("-.") != std::string::npos)
      return "an IBAN with dashes or points (stdnum drops them; the bank's file must not hold them)";
    if (kind != 'D' && (compact.starts_with("SK") || compact.starts_with("CZ")) &&
        (!WeightsPass(compact.substr(8, 6)) || !WeightsPass(compact.substr(14, 10)) ||
         compact.substr(14, 10) == "0000000000"))
      return "a Slovak or Czech IBAN whose prefix or number fails the national check";
    if (kind != 'D' && (compact.starts_with("SK") || compact.starts_with("CZ")) && compact.size() >= 8 &&
        !zt::ZtIsKnownBankCode(U16(compact.substr(0, 2)), U16(compact.substr(4, 4))))
      return "a Slovak or Czech IBAN of a bank code that no bank of its country has";
    const size_t dash = compact.find('-'), slash = compact.find('/');
    if (kind == 'D' && slash != std::string::npos && compact.size() - slash - 1 == 4 &&
        !zt::ZtIsKnownBankCode(u"SK", U16(compact.substr(slash + 1))))
      return "a domestic account of a bank code that no Slovak bank has (0800, 0100 are Czech)";
    if (kind == 'D' && dash != std::string::npos && slash != std::string::npos && slash - dash == 4)
      return "three digits after the dash, which the bank's pieces read as part of the number";
    if (kind == 'D' && slash != std::string::npos && compact.size() - slash - 1 > 4)
      return "a bank code of more than four digits (stdnum reads the first four)";
    return nullptr;
  };
  Init({Str(u"ExportFileExt", u"CDF")});
  Set(u"ExportPath", fDir.Path());
  std::map<std::string, int> deliberateCounts;
  int bothTake = 0, bothRefuse = 0;
  // Foreign IBANs taken by both, by their country.
  std::map<std::string, int> takenByCountry;
  for (size_t i = 0; i < items.size(); ++i) {
    const auto& [kind, text] = items[i];
    SCOPED_TRACE(std::string(1, kind) + " " + text);
    Fields row = kind == 'F' ? ForeignFields() : DomesticFields();
    row = With(row, "TargetBankAccount", text);
    if (kind == 'F') row = InCountry(row, countries[i]);
    const bool taken = Send(Order(RowOf(row))) == 1;
    if (taken) {
      std::filesystem::remove(fDir.Join(kind == 'F' ? "Z05032024.CDF" : "T05032024.CDF"));
    } else {
      // Refused for the account alone.
      const std::string messages = U8(Setting(u"ErrorMessage_NV"));
      ASSERT_NE(messages.find("(TargetBankAccount)"), std::string::npos) << messages;
      ASSERT_EQ(std::count(messages.begin(), messages.end(), '\n'), 1) << messages;
    }
    const bool stdnumTakes = verdicts[i + 1] == "1";
    if (taken == stdnumTakes) {
      ++(taken ? bothTake : bothRefuse);
      if (taken && kind == 'F') ++takenByCountry[countries[i]];
      continue;
    }
    ASSERT_FALSE(taken) << "the driver takes what stdnum refuses";
    const char* why = deliberate(kind, text);
    ASSERT_NE(why, nullptr) << "refused, although stdnum takes it: " << U8(Setting(u"ErrorMessage_NV"));
    ++deliberateCounts[why];
  }
  EXPECT_GT(bothTake, 600);
  EXPECT_GT(bothRefuse, 800);
  // Valid IBANs of the countries with national check digits were among
  // them (they were made to pass it).
  for (const char* country : {"BE", "ES", "ME", "NO", "SK", "CZ"}) EXPECT_GT(takenByCountry[country], 0) << country;
  for (const auto& [why, count] : deliberateCounts) std::printf("deliberate refusal (%d): %s\n", count, why.c_str());
  EXPECT_TRUE(Entries(fDir.Path()).empty());
}

// An order whose texts cannot be known is refused with the reason, on both
// of the order's readers (a document type declaration sends it to the
// tree): a declaration that names another encoding than the byte-order
// mark or a code page for a file whose bytes are UTF-8 (read either way,
// every name and description would differ from the order's), or a
// reference to an entity that only a DTD outside the document could
// declare (no such DTD is read, and the value without it is another one:
// "1&dec;5" would be 15).
TEST_F(PlavexModule, OrdersWhoseTextsCannotBeKnownAreRefused) {
  const std::string text = "P\u00EDla \u0164a\u017Eba \u010D\u0161\u017E";
  const std::string body = Order(RowOf(With(DomesticFields(), "Description", text)));
  const std::string mark = "\xEF\xBB\xBF";
  const auto declared = [](const std::string& encoding) {
    return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>\n";
  };
  const std::string outside = "<!DOCTYPE PaymentOrder SYSTEM \"erp-order.dtd\">\n";
  const std::string xhtml =
      "<!DOCTYPE PaymentOrder PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
      "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n";
  const auto replaced = [](std::string order, const std::string& from, const std::string& to) {
    return order.replace(order.find(from), from.size(), to);
  };
  const auto contradiction = [](const std::string& mark, const std::string& encoding) {
    return "The byte-order mark says the document is in " + mark + ", but its XML declaration says encoding=\"" +
           encoding + "\"";
  };
  const auto written = [](const std::string& encoding, int line) {
    return "The XML declaration says encoding=\"" + encoding +
           "\", but the document is written in UTF-8 (its first letter of several bytes is on line " +
           std::to_string(line) + ": bytes C3 AD, in UTF-8 \"\u00ED\")";
  };
  struct Case {
    const char* What;
    std::string Bytes;
    std::string Reason;  // empty: exported, with the description and amount as meant
    const char* Amount = "\"5,00\"";
  } cases[] = {
      {"UTF-8 mark, windows-1250 declared", mark + declared("windows-1250") + body,
       contradiction("UTF-8", "windows-1250")},
      {"UTF-8 mark, ISO-8859-2 declared", mark + declared("ISO-8859-2") + body, contradiction("UTF-8", "ISO-8859-2")},
      {"UTF-8 mark, cp1250 declared, to the tree", mark + declared("cp1250") + outside + body,
       contradiction("UTF-8", "cp1250")},
      {"UTF-16LE mark, windows-1250 declared", Iconv(mark + declared("windows-1250") + body, "UTF-16LE"),
       contradiction("UTF-16LE", "windows-1250")},
      {"UTF-16BE mark, UTF-8 declared", Iconv(mark + declared("UTF-8") + body, "UTF-16BE"),
       contradiction("UTF-16BE", "UTF-8")},
      {"UTF-16LE mark, UTF-16BE declared", Iconv(mark + declared("UTF-16BE") + body, "UTF-16LE"),
       contradiction("UTF-16LE", "UTF-16BE")},
      // No mark: a file saved as UTF-8 under a declaration of a code page.
      {"UTF-8, windows-1250 declared", declared("windows-1250") + body, written("windows-1250", 2)},
      {"UTF-8, windows-1250 declared, lines ended by CR alone",
       replaced(declared("windows-1250"), "\n", "\r\r\r") + body, written("windows-1250", 4)},
      {"UTF-8, windows-1250 declared, lines ended by CR LF",
       replaced(declared("windows-1250"), "\n", "\r\n\r\n") + body, written("windows-1250", 3)},
      {"UTF-8, iso-8859-2 declared, to the tree", declared("iso-8859-2") + outside + body,
       written("iso-8859-2", 3)},
      {"UTF-8, windows-1252 declared", declared("windows-1252") + body, written("windows-1252", 2)},
      {"UTF-8, CP852 declared", declared("CP852") + body, written("CP852", 2)},
      {"windows-1250 declared and written", declared("windows-1250") + Iconv(body, "CP1250"), ""},
      {"ISO-8859-2 declared and written, to the tree", declared("ISO-8859-2") + outside + Iconv(body, "ISO-8859-2"),
       ""},
      {"UTF-8 declared and written", declared("UTF-8") + body, ""},
      {"UTF-8 mark, utf-8 declared", mark + declared("utf-8") + body, ""},
      {"UTF-8 mark, no declaration", mark + body, ""},
      {"UTF-16LE mark, UTF-16 declared", Iconv(mark + declared("UTF-16") + body, "UTF-16LE"), ""},
      {"UTF-16BE mark, UTF-16BE declared, to the tree", Iconv(mark + declared("UTF-16BE") + outside + body, "UTF-16BE"),
       ""},
      {"an outside DTD's entity in an amount", declared("UTF-8") + outside + replaced(body, "<Amount>5<", "<Amount>1&dec;5<"),
       "Entity 'dec' not defined"},
      {"an outside DTD's entity in a symbol", declared("UTF-8") + outside + replaced(body, "<VarSymbol>1234567890<",
                                                                                  "<VarSymbol>12345&sep;67890<"),
       "Entity 'sep' not defined"},
      {"a public DTD's entity in a description", declared("UTF-8") + xhtml + replaced(body, text, "&nbsp;" + text),
       "Entity 'nbsp' not defined"},
      {"an entity the document declares", declared("UTF-8") + "<!DOCTYPE PaymentOrder [<!ENTITY dec \".\">]>\n" +
                                            replaced(body, "<Amount>5<", "<Amount>1&dec;5<"),
       "", "\"1,50\""},
  };
  Init({Str(u"ExportFileExt", u"CDF")});
  Set(u"ExportPath", fDir.Path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const int32_t result = Send(c.Bytes);
    const std::string messages = U8(Setting(u"ErrorMessage_NV"));
    if (!c.Reason.empty()) {
      EXPECT_EQ(result, 0);
      EXPECT_NE(messages.find(c.Reason), std::string::npos) << messages;
      EXPECT_EQ(U8(Setting(u"Result_State")), "N");
      EXPECT_TRUE(Entries(fDir.Path()).empty());
      continue;
    }
    ASSERT_EQ(result, 1) << messages;
    const std::string file = ReadAll(fDir.Join("T05032024.CDF"));
    EXPECT_NE(file.find(Iconv(text, "CP1250")), std::string::npos) << file;
    EXPECT_NE(file.find(c.Amount), std::string::npos) << file;
    std::filesystem::remove(fDir.Join("T05032024.CDF"));
  }
}

// Whether the bytes under a one-byte declaration are UTF-8 is told by what
// they read as in UTF-8: a Latin letter or sign ("\xC3\xAD" for "í") is
// UTF-8 written under the wrong label, wherever it stands (beside code-page
// bytes, beside a character cut in two); code-page capitals that pair into
// letters of other scripts ("ÝŠ" as U+074A) are the code page's own text.
TEST_F(PlavexModule, CodePageTextPairingIntoUtf8IsNoUtf8) {
  const auto declared = [](const std::string& encoding) {
    return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>\n";
  };
  const auto written = [](const std::string& encoding, const std::string& bytes, const std::string& letter) {
    return "The XML declaration says encoding=\"" + encoding +
           "\", but the document is written in UTF-8 (its first letter of several bytes is on line 2: bytes " +
           bytes + ", in UTF-8 \"" + letter + "\")";
  };
  const auto order = [](const std::string& company, const std::string& description) {
    std::string o = Order(RowOf(With(DomesticFields(), "Description", "D")));
    o.replace(o.find("<CompanyName>Firma<"), 19, "<CompanyName>" + company + "<");
    return o.replace(o.find("<Description>D<"), 15, "<Description>" + description + "<");
  };
  const std::string hornad = Iconv("Drevov\u00FDroba Horn\u00E1d", "CP1250");
  struct Case {
    const char* What;
    std::string Bytes;
    std::string Reason;    // empty: exported
    std::string Expected = {};  // then this description, in the UTF-8 the test writes
  } cases[] = {
      {"windows-1250 capitals ÝŠ (U+074A)", declared("windows-1250") + order("Firma", Iconv("V\u00DD\u0160KA s.r.o.", "CP1250")),
       "", "V\u00DD\u0160KA s.r.o."},
      {"windows-1250 Úž (U+069E)", declared("windows-1250") + order("Firma", Iconv("\u00DA\u017Eitok 03/2024", "CP1250")),
       "", "\u00DA\u017Eitok 03/2024"},
      {"ISO-8859-2 Úž", declared("ISO-8859-2") + order("Firma", Iconv("\u00DA\u017Eina s.r.o.", "ISO-8859-2")), "",
       "\u00DA\u017Eina s.r.o."},
      {"CP852 ěž (U+0627)", declared("CP852") + order("Firma", Iconv("T\u011B\u017Eba Kolin", "CP852")), "",
       "T\u011B\u017Eba Kolin"},
      {"UTF-8 row beside a windows-1250 company",
       declared("windows-1250") + order(hornad, "P\u00EDla \u0164a\u017Eba"),
       written("windows-1250", "C3 AD", "\u00ED")},
      {"UTF-8 with a character cut in two", declared("windows-1250") + order("Firma", "\u0164a\u017Eba \xC4"),
       written("windows-1250", "C5 A4", "\u0164")},
      {"a UTF-8 dash beside code-page letters",
       declared("windows-1250") + order(hornad, "Platba \u2013 marec"), written("windows-1250", "E2 80 93", "\u2013")},
      // Capitals before Š, Ž, Ť, a quote, a dash or a no-break space pair
      // into Latin Extended-B (ČŠ is U+020A) or, inside a word in capitals,
      // into a small Latin letter (ÄŤ is č, ĂŞ ê): the code page's text.
      {"windows-1250 ČŠI", declared("windows-1250") + order("Firma", Iconv("\u010C\u0160I Praha", "CP1250")), "",
       "\u010C\u0160I Praha"},
      {"ISO-8859-2 ČŠI", declared("ISO-8859-2") + order("Firma", Iconv("\u010C\u0160I Praha", "ISO-8859-2")), "",
       "\u010C\u0160I Praha"},
      {"windows-1250 KOLÁČ in quotes",
       declared("windows-1250") + order("Firma", Iconv("Dod\u00E1vka \u201EKOL\u00C1\u010C\u201C 03", "CP1250")), "",
       "Dod\u00E1vka \u201EKOL\u00C1\u010C\u201C 03"},
      {"windows-1250 Č before a dash", declared("windows-1250") + order("Firma", Iconv("MRAV\u010C\u2013Ladce", "CP1250")),
       "", "MRAV\u010C\u2013Ladce"},
      {"windows-1250 Č before a no-break space",
       declared("windows-1250") + order("Firma", Iconv("Tovar \u010C\u00A05", "CP1250")), "", "Tovar \u010C\u00A05"},
      {"windows-1250 PĂŞUNE", declared("windows-1250") + order("Firma", Iconv("P\u0102\u015EUNE SRL", "CP1250")), "",
       "P\u0102\u015EUNE SRL"},
      {"windows-1250 SPÄŤ", declared("windows-1250") + order("Firma", Iconv("VRATENIE SP\u00C4\u0164", "CP1250")), "",
       "VRATENIE SP\u00C4\u0164"},
      // UTF-8 of signs and other scripts, each two or three characters in
      // the code page.
      {"UTF-8 ellipsis", declared("windows-1250") + order("Firma", "Faktura 12\u2026"),
       written("windows-1250", "E2 80 A6", "\u2026")},
      {"UTF-8 bullet", declared("windows-1250") + order("Firma", "\u2022 najom"),
       written("windows-1250", "E2 80 A2", "\u2022")},
      {"UTF-8 trade mark", declared("windows-1250") + order("Firma", "Brand\u2122"),
       written("windows-1250", "E2 84 A2", "\u2122")},
      {"UTF-8 Cyrillic", declared("ISO-8859-2") + order("Firma", "\u041E\u043B\u0435\u043D\u0430"),
       written("ISO-8859-2", "D0 9E", "\u041E")},
      {"UTF-8 č alone", declared("windows-1250") + order("Firma", "Platba \u010D. 5"),
       written("windows-1250", "C4 8D", "\u010D")},
  };
  Init({Str(u"ExportFileExt", u"CDF")});
  Set(u"ExportPath", fDir.Path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const int32_t result = Send(c.Bytes);
    const std::string messages = U8(Setting(u"ErrorMessage_NV"));
    if (!c.Reason.empty()) {
      EXPECT_EQ(result, 0);
      EXPECT_NE(messages.find(c.Reason), std::string::npos) << messages;
      EXPECT_TRUE(Entries(fDir.Path()).empty());
      continue;
    }
    ASSERT_EQ(result, 1) << messages;
    const std::string file = ReadAll(fDir.Join("T05032024.CDF"));
    EXPECT_NE(file.find(Iconv(c.Expected, "CP1250")), std::string::npos) << file;
    std::filesystem::remove(fDir.Join("T05032024.CDF"));
  }

  // The same rule for statements, read with a one-byte code page or as
  // UTF-8.
  const auto line = [](const std::string& text) {
    return "01.03.24,19-1234567899/0200,Platba,123456789,1100,\"-125,50\",EUR,0001234,0308,,05.03.24," + text + "\r\n";
  };
  const auto codePage = [&](const std::string& utf8, const char* iconvName) { return line(Iconv(utf8, iconvName)); };
  struct StatementCase {
    const char* What;
    std::vector<TSetting> Settings;
    std::string Bytes;
    std::string Reason;    // empty: imported
    std::string Expected = {};  // then this description
  } statements[] = {
      {"windows-1250 capitals ÝŠ", {}, codePage("V\u00DD\u0160KA s.r.o.", "CP1250"), "",
       "Platba, V\u00DD\u0160KA s.r.o."},
      {"CP852 ěž", {Bool(u"SupportEncoding", true), Int(u"ImportEncoding", 3)},
       codePage("T\u011B\u017Eba Kolin", "CP852"), "", "Platba, T\u011B\u017Eba Kolin"},
      {"UTF-8 with a character cut in two, read with windows-1250", {},
       line("\u00DAhrada fakt\u00FAry") + line("marec \xC4"),
       "je zrejme v k\u00F3dovan\u00ED UTF-8, ale mal by sa \u010D\u00EDta\u0165 v k\u00F3dovan\u00ED "
       "WINDOWS_1250 (na riadku 0 s\u00FA bajty C3 9A, v UTF-8 znak \u201E\u00DA\u201C)"},
      {"a UTF-8 line beside a windows-1250 line", {},
       line(Iconv("Drevov\u00FDroba", "CP1250")) + line("P\u00EDla"),
       "(na riadku 1 s\u00FA bajty C3 AD, v UTF-8 znak \u201E\u00ED\u201C)"},
      {"UTF-8 with a character cut in two, read as UTF-8",
       {Bool(u"SupportEncoding", true), Int(u"ImportEncoding", 1)}, line("\u00DAhrada") + line("marec \xC4"),
       "je v k\u00F3dovan\u00ED UTF-8, ale obsahuje bajt, ktor\u00FD v UTF-8 nie je (0xC4, na riadku 1;"},
      {"windows-1250 ČŠI", {}, codePage("\u010C\u0160I Praha", "CP1250"), "", "Platba, \u010C\u0160I Praha"},
      {"windows-1250 KOLÁČ in quotes", {}, codePage("Pek\u00E1re\u0148 \u201EKOL\u00C1\u010C\u201C Nitra", "CP1250"),
       "", "Platba, Pek\u00E1re\u0148 \u201EKOL\u00C1\u010C\u201C Nitra"},
      {"windows-1250 Č before a no-break space", {}, codePage("Tovar \u010C\u00A05", "CP1250"), "",
       "Platba, Tovar \u010C\u00A05"},
      {"ISO-8859-2 SPÄŤ", {Bool(u"SupportEncoding", true), Int(u"ImportEncoding", 2)},
       codePage("VRATENIE SP\u00C4\u0164 d\u013A\u017Eka", "ISO-8859-2"), "",
       "Platba, VRATENIE SP\u00C4\u0164 d\u013A\u017Eka"},
      {"UTF-8 ellipsis", {}, line("Faktura 12\u2026"), "(na riadku 0 s\u00FA bajty E2 80 A6, v UTF-8 znak \u201E\u2026\u201C)"},
      {"UTF-8 Cyrillic", {}, line("\u041E\u043B\u0435\u043D\u0430"),
       "(na riadku 0 s\u00FA bajty D0 9E, v UTF-8 znak \u201E\u041E\u201C)"},
  };
  for (const StatementCase& c : statements) {
    SCOPED_TRACE(c.What);
    Init(c.Settings);
    WriteAll(fDir.Join("s.csv"), c.Bytes);
    Set(u"ImportFile", fDir.Join("s.csv"));
    const int32_t size = M.ReceiveBankStatement();
    const std::string messages = U8(Setting(u"ErrorMessage_NV"));
    if (!c.Reason.empty()) {
      EXPECT_EQ(size, 0);
      EXPECT_NE(messages.find(c.Reason), std::string::npos) << messages;
      EXPECT_EQ(messages.find("WINDOWS_1250; skontrolujte"), std::string::npos) << messages;
      continue;
    }
    ASSERT_GT(size, 0) << messages;
    EXPECT_NE(Received(size).find(Utf16Bytes(U16("<Description>" + c.Expected + "</Description>"))), std::string::npos);
  }
}

// Orders made from a good one with one value spoiled at random: none may be
// exported. The seed is fixed, so that every run checks the same orders;
// PLAVEX_SPOILED_ORDER_SEED=n checks the orders of another, and a failure
// prints the seed it ran with.
TEST_F(PlavexModule, SpoiledOrdersAreNeverExported) {
  uint64_t seed = 20240305;
  if (const char* given = std::getenv("PLAVEX_SPOILED_ORDER_SEED"); given && *given)
    seed = std::strtoull(given, nullptr, 10);
  SCOPED_TRACE("PLAVEX_SPOILED_ORDER_SEED=" + std::to_string(seed));
  std::mt19937_64 random(seed);
  const auto pick = [&](size_t n) { return size_t(random() % n); };
  const auto digits = [&](size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += char('0' + pick(10));
    return s;
  };
  // One digit of a number that passes a check made another: every check
  // here (the accounts' weights, IBAN's modulo 97) finds that. Digits of a
  // bank code (after "/") have no check and are left alone.
  const auto changeDigit = [&](std::string s) {
    std::vector<size_t> at;
    for (size_t i = 0; i < s.size() && s[i] != '/'; ++i)
      if (s[i] >= '0' && s[i] <= '9') at.push_back(i);
    char& c = s[at[pick(at.size())]];
    c = char('0' + (c - '0' + 1 + pick(9)) % 10);
    return s;
  };
  const auto letterInside = [&](std::string s) {
    s.insert(s.begin() + std::ptrdiff_t(pick(s.size() + 1)), char('a' + pick(26)));
    return s;
  };
  struct Spoiler {
    const char* What;
    std::function<std::string(const Fields&, const Fields&)> Make;  // the order from the good rows
  };
  const std::vector<Spoiler> spoilers = {
      {"due date", [&](const Fields& d, const Fields& f) {
         return Order(RowOf(d) + RowOf(f), pick(2) ? kAbsent : "");
       }},
      {"own account", [&](const Fields& d, const Fields& f) {
         const std::string spoilt[] = {changeDigit("19-1234567899/0200"), letterInside("19-1234567899/0200"),
                                       kAbsent};
         return Order(RowOf(d) + RowOf(f), "20240305", spoilt[pick(3)]);
       }},
      {"domestic account", [&](const Fields& d, const Fields& f) {
         const std::string good = d[5].second;
         const std::string spoilt[] = {changeDigit(good), letterInside(good), good.substr(0, good.size() - 1),
                                       good + digits(1 + pick(3)), "SK00" + digits(20), kAbsent};
         return Order(RowOf(With(d, "TargetBankAccount", spoilt[pick(6)])) + RowOf(f));
       }},
      {"foreign IBAN", [&](const Fields& d, const Fields& f) {
         return Order(RowOf(d) + RowOf(With(f, "TargetBankAccount", changeDigit("AT611904300234573201"))));
       }},
      {"amount", [&](const Fields& d, const Fields& f) {
         const std::string spoilt[] = {"-" + digits(1 + pick(5)), "0", "0.00", kAbsent,
                                       std::to_string(1 + pick(9999)) + "." + digits(2) + char('1' + pick(9)),
                                       "1" + digits(13 + pick(3))};
         const std::string amount = spoilt[pick(6)];
         return pick(2) ? Order(RowOf(With(d, "Amount", amount)) + RowOf(f))
                        : Order(RowOf(d) + RowOf(With(f, "Amount", amount)));
       }},
      {"symbol", [&](const Fields& d, const Fields& f) {
         const char* names[] = {"VarSymbol", "SpecSymbol", "ConstSymbolCode"};
         const size_t which = pick(3);
         const size_t longest = which == 2 ? 4 : 10;
         const std::string value = pick(2) ? digits(longest + 1 + pick(5)) : letterInside(digits(pick(longest)));
         // A foreign line carries the constant symbol only.
         if (which == 2 && pick(2)) return Order(RowOf(d) + RowOf(With(f, names[which], value)));
         return Order(RowOf(With(d, names[which], value)) + RowOf(f));
       }},
      {"country", [&](const Fields& d, const Fields& f) {
         const std::string capitals = {char('A' + pick(26)), char('A' + pick(26)), char('A' + pick(26))};
         const std::string spoilt[] = {capitals, "XX", "QQ", "ZZ", "UK", "Slovensko", "S K", "SK1", "S"};
         const std::string country = spoilt[pick(std::size(spoilt))];
         switch (pick(4)) {
           case 0:  // a payment the country decides
             return Order(RowOf(With(With(d, "PaymentType", kAbsent), "TargetBankCountryCode", pick(3) ? country : kAbsent)) +
                          RowOf(f));
           case 1:  // declared domestic, to a bank abroad
             return Order(RowOf(With(d, "TargetBankCountryCode", pick(2) ? "CZ" : "at")) + RowOf(f));
           case 2: return Order(RowOf(d) + RowOf(With(f, "CountryCode", country)));
           default: return Order(RowOf(d) + RowOf(With(f, "TargetBankCountryCode", country)));
         }
       }},
      {"foreign account form", [&](const Fields& d, const Fields& f) {
         const std::string spoilt[] = {"AT6119043OO234573201", "IBAN AT61 1904 3002 3457 3201",
                                       digits(5) + "/" + digits(4), "DE89370400440532013000",
                                       "AT" + std::string(1, char('A' + pick(26))) + "611904300234573201",
                                       "AT61190430023457320"};
         return Order(RowOf(d) + RowOf(With(f, "TargetBankAccount", spoilt[pick(std::size(spoilt))])));
       }},
      {"foreign code", [&](const Fields& d, const Fields& f) {
         if (pick(2)) return Order(RowOf(d) + RowOf(With(f, "ConstSymbolCode", char('1' + pick(9)) + digits(3))));
         const std::string spoilt[] = {"GIBAATW", "GIBAATWWX", "GIBA-TWW", "GIBAQQWW", "GIBAAT WWXXX", "G1BAATWW"};
         return Order(RowOf(d) + RowOf(With(f, "SwiftCode", spoilt[pick(std::size(spoilt))])));
       }},
      {"row's due date", [&](const Fields& d, const Fields& f) {
         const std::string spoilt[] = {"19991231", "21000101", "19000228"};
         const std::string date = spoilt[pick(std::size(spoilt))];
         return pick(2) ? Order(RowOf(With(d, "DueDate", date)) + RowOf(f))
                        : Order(RowOf(d) + RowOf(With(f, "DueDate", date)));
       }},
      {"currency", [&](const Fields& d, const Fields& f) {
         const std::string spoilt[] = {"EU", "EURO", "eur", "E1R", "", kAbsent};
         const std::string currency = spoilt[pick(6)];
         return pick(2) ? Order(RowOf(With(d, "CurrencyCode", currency)) + RowOf(f))
                        : Order(RowOf(d) + RowOf(With(f, "CurrencyCode", currency)));
       }},
  };
  for (int round = 0; round < 60; ++round) {
    // A good order of one domestic and one foreign row, with a valid
    // domestic account of a random number.
    Fields d = DomesticFields();
    std::string number;
    for (;;) {
      number = digits(9);
      static const int kWeights[9] = {6, 3, 7, 9, 10, 5, 8, 4, 2};
      int sum = 0;
      for (int i = 0; i < 9; ++i) sum += kWeights[i] * (number[size_t(i)] - '0');
      const int check = (11 - sum % 11) % 11;
      if (check < 10 && number != "000000000") {
        number += char('0' + check);
        break;
      }
    }
    d = With(d, "TargetBankAccount", "19-" + number + "/0200");
    const Fields f = ForeignFields();
    const Spoiler& spoiler = spoilers[pick(spoilers.size())];
    const std::string order = spoiler.Make(d, f);
    SCOPED_TRACE(std::string(spoiler.What) + ": " + order);
    Scratch dir;
    Init({Str(u"ExportFileExt", u"CDF")});
    Set(u"ExportPath", dir.Path());
    ASSERT_EQ(Send(order), 0);
    ASSERT_TRUE(U8(Setting(u"ErrorMessage_NV")).starts_with(kRefused)) << U8(Setting(u"ErrorMessage_NV"));
    ASSERT_EQ(Setting(u"Result_State"), u"N");
    ASSERT_TRUE(Entries(dir.Path()).empty());
    // The good order itself is exported.
    if (round % 20 == 0) {
      Init({Str(u"ExportFileExt", u"CDF")});
      ASSERT_EQ(Send(Order(RowOf(d) + RowOf(f))), 1) << U8(Setting(u"ErrorMessage_NV"));
    }
  }
}

// Texts longer than the bank's fields are cut to them as before, and one
// warning names the rows and fields whose texts were cut.
TEST_F(PlavexModule, TextsCutToTheBanksFieldsAreNamedInOneWarning) {
  const std::string description40 = "Faktúra 2024000117 za rezivo a materiál";  // 39 characters + 1
  ASSERT_EQ(U16(description40 + "!").size(), 40u);
  const std::string description150(150, 'x');
  Fields d = With(DomesticFields(), "Description", description40 + "!");
  Fields f = With(ForeignFields(), "Description", description150);
  const std::string rows = RowOf(d) + RowOf(DomesticFields()) + RowOf(f) +
                           "<Row><Amount>1</Amount><CurrencyCode>EUR</CurrencyCode><TargetBankAccount>"
                           "AT611904300234573201</TargetBankAccount><TargetBankCountryCode>AT</TargetBankCountryCode>"
                           "<TargetBankName>Raiffeisenlandesbank Oberösterreich Aktiengesellschaft</TargetBankName>"
                           "<SwiftCode>RZOOAT2L</SwiftCode><TargetCompany><Name>Sägewerkzeuge Huber GmbH</Name></TargetCompany></Row>";
  Init({Str(u"ExportFileExt", u"CDF"), Bool(u"SupportEncoding", true), Int(u"ExportEncoding", 5)});
  Set(u"ExportPath", fDir.Path());
  ASSERT_EQ(Send(Order(rows)), 1) << U8(Setting(u"ErrorMessage_NV"));
  const std::string messages = U8(Setting(u"ErrorMessage_NV"));
  EXPECT_EQ(messages.substr(0, messages.find('\r')),
            "Upozornenie: texty platobného príkazu boli skrátené na šírku polí banky (meno príjemcu na 20 znakov, "
            "popis zahraničnej platby na 4 × 35 znakov, ostatné texty na 35 znakov): riadok 0 (Description), "
            "riadok 2 (Description), riadok 3 (TargetCompany/Name, TargetBankName).");
  EXPECT_EQ(Setting(u"Result_State"), u"<none>");
  // The cuts themselves are the bank's widths.
  const auto domestic = ReadBackUtf16(fDir.Join("T05032024.CDF"));
  EXPECT_EQ(U8(domestic[0][10]), U8(U16(description40).substr(0, 35)));
  const auto foreign = ReadBackUtf16(fDir.Join("Z05032024.CDF"));
  EXPECT_EQ(U8(foreign[0][12]), std::string(35, 'x') + "\x1B" + std::string(35, 'x') + "\x1B" +
                                    std::string(35, 'x') + "\x1B" + std::string(35, 'x'));
  EXPECT_EQ(U8(foreign[1][0]), "Sägewerkzeuge Huber ");
  // Many rows: twenty are named, then how many more.
  std::string many;
  for (int i = 0; i < 25; ++i) many += RowOf(d);
  ASSERT_EQ(Send(Order(many)), 1);
  const std::string warning = U8(Setting(u"ErrorMessage_NV"));
  EXPECT_NE(warning.find("riadok 19 (Description), a ďalšie riadky (5)."), std::string::npos) << warning;
  EXPECT_EQ(warning.find("riadok 20 "), std::string::npos) << warning;
}

// A command around export or import that cannot start or ends with a
// failure status is reported as a warning; the run goes on.
TEST_F(PlavexModule, FailingCommandsAroundExportAndImportAreWarnedAbout) {
  const std::string file = fDir.Join("T05032024.CDF");
  struct Case {
    const char* Command;
    std::string Warning;  // the text after "Upozornenie (RunAfterExport): "
  } cases[] = {
      {"false", "Príkaz \"false\" skončil s kódom 1."},
      {"/bin/sh -c 'kill -TERM $$' %1", "Príkaz \"/bin/sh -c kill -TERM $$ " + file + "\" skončil s kódom 143."},
      {"/nonexistent/cmd %1", "Príkaz \"/nonexistent/cmd " + file + "\" nie je možné spustiť: "},
      {"'unclosed %1", "Príkaz \"'unclosed %1\" nie je možné rozdeliť na slová (neuzavreté úvodzovky alebo \\ na konci)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Command);
    Init({Str(u"ExportFileExt", u"CDF"), Str(u"RunAfterExport", U16(c.Command))});
    Set(u"ExportPath", fDir.Path());
    std::filesystem::remove(file);
    ASSERT_EQ(Send(Order(kDomestic)), 1);
    const std::string messages = U8(Setting(u"ErrorMessage_NV"));
    const std::string written = "Bol vytvorený súbor s platobnými príkazmi:\r\n" + file + "\r\n";
    ASSERT_TRUE(messages.starts_with(written + "Upozornenie (RunAfterExport): " + c.Warning)) << messages;
    EXPECT_EQ(messages.find('\n', written.size()), std::string::npos) << messages;  // one warning
    EXPECT_EQ(Setting(u"Result_State"), u"<none>");
  }
  // Before an import: the import goes on.
  Init({Str(u"RunBeforeImport", u"false %2")});
  WriteAll(fDir.Join("s.csv"), Iconv(kStatement, "CP1250"));
  Set(u"ImportFile", fDir.Join("s.csv"));
  ASSERT_GT(M.ReceiveBankStatement(), 0);
  EXPECT_EQ(U8(Setting(u"ErrorMessage_NV")),
            "Upozornenie (RunBeforeImport): Príkaz \"false " + fDir.Path() + "/\" skončil s kódom 1.");
  EXPECT_EQ(Setting(u"Result_State"), u"<none>");
}

// The warning is written to the module's log too: the host tool runs a
// copy of the module whose configuration turns the log on.
TEST_F(PlavexModule, FailingCommandsAreWrittenToTheLog) {
  const std::string tool = BuiltToolPath();
  if (tool.empty()) GTEST_SKIP() << "the host tool plavex is not built";
  ModuleFolder folder("");
  WriteAll(fDir.Join("order.xml"), Order(kDomestic));
  std::string output;
  EXPECT_EQ(RunProgram({tool, "--module", folder.Module(), "-s", "ExportFileExt=CDF", "-s", "RunAfterExport=false",
                        "export", fDir.Join("order.xml"), fDir.Path()},
                       output),
            0)
      << output;
  EXPECT_NE(output.find("Upozornenie (RunAfterExport): Príkaz \"false\" skončil s kódom 1."), std::string::npos)
      << output;
  EXPECT_NE(folder.LogText().find("VUB: Upozornenie (RunAfterExport): Príkaz \"false\" skončil s kódom 1."),
            std::string::npos)
      << folder.LogText();
}

// A drawing into a PNG removes the drawing folders that killed runs left
// beside its output (whose lock no living run holds); a folder of that form
// holding anything else stays.
TEST_F(PlavexModule, ADrawingRemovesWhatKilledDrawingsLeftBesideIt) {
  const std::string tool = BuiltToolPath();
  if (tool.empty()) GTEST_SKIP() << "the host tool plavex is not built";
  ModuleFolder folder("");
  Scratch dir;
  struct Left {
    const char* Folder;
    std::vector<const char*> Files;
    mode_t Mode;
    bool Stays;
  };
  const Left left[] = {
      {".plavex-Left01", {"drawn.png"}, 0700, false},
      {".plavex-Left02", {}, 0700, false},
      {".plavex-Mine01", {"drawn.png", "notes.txt"}, 0700, true},
      {".plavex-Mine02", {"drawn.png"}, 0755, true},
  };
  for (const Left& l : left) {
    ASSERT_EQ(::mkdir(dir.Join(l.Folder).c_str(), 0700), 0);
    for (const char* f : l.Files) WriteAll(dir.Join(std::string(l.Folder) + "/" + f), "left");
    ::chmod(dir.Join(l.Folder).c_str(), l.Mode);
  }
  std::string output;
  ASSERT_EQ(RunProgram({tool, "--module", folder.Module(), "edit", "--png", dir.Join("e.png")}, output), 0) << output;
  std::vector<std::string> expected{"e.png"};
  for (const Left& l : left)
    if (l.Stays) expected.push_back(l.Folder);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Entries(dir.Path()), expected);
}

TEST_F(PlavexModule, StatementDatesAndAmountsAreReadOrRefused) {
  const String failed = u"VUB: Pri spracovaní obsahu výpisu došlo k chybe:\r\n";
  struct Case {
    const char* What;
    std::string Booked, Due, Amount;
    const char* DocDate;    // the row's date; null: the import fails
    const char* Message;    // the failure's text after the prefix; null: not checked
  } cases[] = {
      {"two-digit years", "01.03.24", "05.03.24", "\"1,00\"", "20240305", nullptr},
      {"four-digit years", "01.03.2024", "05.03.2024", "\"1,00\"", "20240305", nullptr},
      {"old four-digit year", "01.03.24", "05.03.1950", "\"1,00\"", "19500305", nullptr},
      {"empty amount", "01.03.24", "", "", "20240301", nullptr},
      {"date and a time", "01.03.24 10:00", "", "\"1,00\"", nullptr,
       "Dátum \"01.03.24 10:00\" (položka č.0) na riadku 1 nie je platný dátum v tvare DD.MM.RR alebo DD.MM.RRRR."},
      {"three-digit year", "01.03.202", "", "\"1,00\"", nullptr,
       "Dátum \"01.03.202\" (položka č.0) na riadku 1 nie je platný dátum v tvare DD.MM.RR alebo DD.MM.RRRR."},
      {"no such day", "31.02.24", "", "\"1,00\"", nullptr,
       "Dátum \"31.02.24\" (položka č.0) na riadku 1 nie je platný dátum v tvare DD.MM.RR alebo DD.MM.RRRR."},
      {"no such month", "01.03.24", "32.13.24", "\"1,00\"", nullptr,
       "Dátum \"32.13.24\" (položka č.10) na riadku 1 nie je platný dátum v tvare DD.MM.RR alebo DD.MM.RRRR."},
      {"a letter after it", "01.03.24", "1.3.2024x", "\"1,00\"", nullptr,
       "Dátum \"1.3.2024x\" (položka č.10) na riadku 1 nie je platný dátum v tvare DD.MM.RR alebo DD.MM.RRRR."},
      {"no date", "01.03.24", "tomorrow", "\"1,00\"", nullptr,
       "Dátum \"tomorrow\" (položka č.10) na riadku 1 nie je platný dátum v tvare DD.MM.RR alebo DD.MM.RRRR."},
      {"blank in the amount", "01.03.24", "", "\"1 234,50\"", nullptr,
       "Suma \"1 234,50\" (položka č.5) na riadku 1 nie je číslo."},
      {"thousands point", "01.03.24", "", "\"1.234,50\"", nullptr,
       "Suma \"1.234,50\" (položka č.5) na riadku 1 nie je číslo."},
      {"letters", "01.03.24", "", "abc", nullptr, "Suma \"abc\" (položka č.5) na riadku 1 nie je číslo."},
      // Nothing is rounded: a third decimal is no amount the bank wrote.
      {"three decimals", "01.03.24", "", "\"1,005\"", nullptr,
       "Suma \"1,005\" (položka č.5) na riadku 1 má viac ako dve desatinné miesta."},
      {"three decimals rounding up", "01.03.24", "", "\"12,345\"", nullptr,
       "Suma \"12,345\" (položka č.5) na riadku 1 má viac ako dve desatinné miesta."},
      {"below a hundredth", "01.03.24", "", "\"-0,004\"", nullptr,
       "Suma \"-0,004\" (položka č.5) na riadku 1 má viac ako dve desatinné miesta."},
      {"many decimals", "01.03.24", "", "\"1,0000000001\"", nullptr,
       "Suma \"1,0000000001\" (položka č.5) na riadku 1 má viac ako dve desatinné miesta."},
      {"an exponent", "01.03.24", "", "\"1,5E2\"", nullptr, "Suma \"1,5E2\" (položka č.5) na riadku 1 nie je číslo."},
      // A control character of a value is shown as \xHH: the message is
      // one line of text a host shows or logs.
      {"a control character in the amount", "01.03.24", "", "\"1\x1B" "00\"", nullptr,
       "Suma \"1\\x1B00\" (položka č.5) na riadku 1 nie je číslo."},
      {"a tab in the due date", "01.03.24", "05.03\t24", "\"1,00\"", nullptr,
       "Dátum \"05.03\\x0924\" (položka č.10) na riadku 1 nie je platný dátum v tvare DD.MM.RR alebo DD.MM.RRRR."},
      // Beyond 13 digits before the comma a double no longer holds the
      // hundredths: the statement would carry 100000000000000 or
      // 12345678901234600.
      {"the largest amount", "01.03.24", "", "\"-9999999999999,99\"", "20240301", nullptr},
      {"fourteen digits", "01.03.24", "", "\"99999999999999,99\"", nullptr,
       "Suma \"99999999999999,99\" (položka č.5) na riadku 1 je v absolútnej hodnote väčšia ako 9999999999999,99."},
      {"seventeen digits", "01.03.24", "", "\"-12345678901234567,89\"", nullptr,
       "Suma \"-12345678901234567,89\" (položka č.5) na riadku 1 je v absolútnej hodnote väčšia ako "
       "9999999999999,99."},
      {"a sign and many digits", "01.03.24", "", "\"+100000000000000000000000\"", nullptr,
       "Suma \"+100000000000000000000000\" (položka č.5) na riadku 1 je v absolútnej hodnote väčšia ako "
       "9999999999999,99."},
  };
  for (const auto& c : cases) {
    Init({});
    const std::string line = c.Booked + ",19-1234567899/0200,a,1,1100," + c.Amount + ",EUR,1,2,3," + c.Due + ",x";
    WriteAll(fDir.Join("s.csv"), Iconv(kLine1 + "\r\n" + line + "\r\n", "CP1250"));
    Set(u"ImportFile", fDir.Join("s.csv"));
    const int32_t size = M.ReceiveBankStatement();
    if (c.DocDate != nullptr) {
      ASSERT_GT(size, 0) << c.What << ": " << U8(Setting(u"ErrorMessage_NV"));
      EXPECT_NE(Received(size).find(Utf16Bytes(U16(std::string("<Row><DocDate>") + c.DocDate))), std::string::npos)
          << c.What;
      continue;
    }
    EXPECT_EQ(size, 0) << c.What;
    const String message = Setting(u"ErrorMessage_NV");
    EXPECT_TRUE(message.starts_with(failed) && message.size() > failed.size()) << c.What << ": " << U8(message);
    if (c.Message != nullptr) {
      EXPECT_EQ(message, failed + U16(c.Message)) << c.What;
    }
    EXPECT_EQ(Setting(u"Result_State"), u"N") << c.What;
  }
}

// An account of a statement line written as an IBAN keeps its country and
// bank code: the counter-party's IBAN is stored whole, its account and bank
// code are those it holds (a Slovak or Czech IBAN) or the IBAN itself; an
// own account given as an IBAN keeps its own bank code. An account the
// domestic form cannot hold is kept as written, never cut into another.
TEST_F(PlavexModule, StatementAccountsAreKeptAsTheBankWroteThem) {
  struct Case {
    const char* What;
    std::string Own, Counter, Bank;
    const char* OwnAccount;
    const char* Account;
    const char* IBAN;
  } cases[] = {
      {"domestic form", "19-1234567899/0200", "19-8742637541", "1100", "00001912345678990200",
       "00001987426375411100", ""},
      {"Slovak IBAN, no bank code", "19-1234567899/0200", "SK0911000000198742637541", "", "00001912345678990200",
       "00001987426375411100", "SK0911000000198742637541"},
      {"Slovak IBAN printed", "19-1234567899/0200", "SK09 1100 0000 1987 4263 7541", "", "00001912345678990200",
       "00001987426375411100", "SK0911000000198742637541"},
      {"Slovak IBAN and a bank code", "19-1234567899/0200", "sk0911000000198742637541", "1100",
       "00001912345678990200", "00001987426375411100", "SK0911000000198742637541"},
      {"Czech IBAN", "19-1234567899/0200", "CZ6508000000192000145399", "", "00001912345678990200",
       "00001920001453990800", "CZ6508000000192000145399"},
      {"Austrian IBAN", "19-1234567899/0200", "AT611904300234573201", "", "00001912345678990200",
       "AT611904300234573201", "AT611904300234573201"},
      {"own account as an IBAN of this bank", "SK0402000000191234567899", "19-8742637541", "1100",
       "00001912345678990200", "00001987426375411100", ""},
      {"own account as an IBAN in small letters", "sk04 0200 0000 1912 3456 7899", "19-8742637541", "1100",
       "00001912345678990200", "00001987426375411100", ""},
      // Value 4 is a code: the blanks around it are no part of it.
      {"a bank code with blanks around it", "19-1234567899/0200", "2000145399", " 0200 ", "00001912345678990200",
       "00000020001453990200", ""},
      {"a Slovak IBAN and its bank code with blanks", "19-1234567899/0200", "SK0911000000198742637541", " 1100",
       "00001912345678990200", "00001987426375411100", "SK0911000000198742637541"},
      {"an account naming its bank code, value 4 the same with blanks", "19-1234567899/0200", "2000145399/0200",
       "0200 ", "00001912345678990200", "00000020001453990200", ""},
      {"a prefix of seven digits", "19-1234567899/0200", "1234567-12345678", "0900", "00001912345678990200",
       "1234567-123456780900", ""},
      {"a number of eleven digits", "19-1234567899/0200", "19-12345678991", "0900", "00001912345678990200",
       "19-123456789910900", ""},
      // A bank code is written once: the one the account names, else value
      // 4 (this bank's for the own account).
      {"accounts naming their bank codes", "19-123/0200", "19-8742637541/1100", "1100", "19-123/0200",
       "00001987426375411100", ""},
      {"an account naming its bank code, value 4 empty", "19-1234567899/0200", "8742637541/1100", "",
       "00001912345678990200", "00000087426375411100", ""},
      {"an account with a slash and no code, value 4 giving it", "19-1234567899/0200", "2000145399/", "0200",
       "00001912345678990200", "00000020001453990200", ""},
      {"an own account without its bank code", "19-1234567899", "19-8742637541", "1100", "00001912345678990200",
       "00001987426375411100", ""},
      {"no counter-party (fees)", "19-1234567899/0200", "", "", "00001912345678990200", "", ""},
      // Blanks around the own account's separators are no part of it.
      {"an own account with blanks around its separators", "19 - 1234567899 / 0200", "19-8742637541", "1100",
       "00001912345678990200", "00001987426375411100", ""},
      {"an own account padded by the bank", "0000191234567899", "19-8742637541", "1100", "00001912345678990200",
       "00001987426375411100", ""},
      // Twenty digits are the prefix (6), number (10) and bank code (4), as
      // this driver writes them: read so, never glued to value 4.
      {"an own account of twenty digits", "00001912345678990200", "19-8742637541", "1100",
       "00001912345678990200", "00001987426375411100", ""},
      {"a counter-party of twenty digits, value 4 empty", "19-1234567899/0200", "00000020001453990200", "",
       "00001912345678990200", "00000020001453990200", ""},
      {"a counter-party of twenty digits, value 4 the same", "19-1234567899/0200", " 00000020001453990200 ",
       "0200", "00001912345678990200", "00000020001453990200", ""},
      // A text that only looks like an IBAN is no IBAN: kept as written.
      {"a counter-party IBAN with wrong check digits", "19-1234567899/0200", "SK0012000000198742637541", "",
       "00001912345678990200", "SK0012000000198742637541", ""},
      {"a counter-party text shaped like an IBAN", "19-1234567899/0200", "XX12345", "", "00001912345678990200",
       "XX12345", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    Init({});
    const std::string line =
        "01.03.24,\"" + c.Own + "\",a,\"" + c.Counter + "\"," + c.Bank + ",\"-1,00\",EUR,1,2,3,,x";
    WriteAll(fDir.Join("s.csv"), Iconv(line + "\r\n", "CP1250"));
    Set(u"ImportFile", fDir.Join("s.csv"));
    const int32_t size = M.ReceiveBankStatement();
    ASSERT_GT(size, 0) << U8(Setting(u"ErrorMessage_NV"));
    const std::string xml = Received(size);
    const auto has = [&](const std::string& element, const std::string& value) {
      return xml.find(Utf16Bytes(U16("<" + element + ">" + value + "</" + element + ">"))) != std::string::npos;
    };
    EXPECT_TRUE(has("OwnBankAccount", c.OwnAccount));
    EXPECT_TRUE(has("BankAccount", c.Account));
    EXPECT_TRUE(std::string(c.IBAN).empty() ? has("IBANCode", "") || xml.find(Utf16Bytes(u"<IBANCode/>")) != std::string::npos
                                            : has("IBANCode", c.IBAN));
  }
}

// A statement line whose own account is blank or of another bank or
// country, whose accounts name another bank code than the line gives, or
// whose value 4 is no bank code, is refused naming the line: the statement
// would carry another account than the bank's.
TEST_F(PlavexModule, StatementAccountsThatContradictTheLineAreRefused) {
  struct Case {
    const char* What;
    std::string Own, Counter, Bank;
    const char* Message;
  } cases[] = {
      {"a blank own account", "", "19-8742637541", "1100", "Vlastný účet (položka č.1) na riadku 1 je prázdny."},
      {"an own account of blanks", "  ", "19-8742637541", "1100", "Vlastný účet (položka č.1) na riadku 1 je prázdny."},
      {"an own account of another bank", "19-1234567899/1100", "19-8742637541", "1100",
       "Vlastný účet \"19-1234567899/1100\" (položka č.1) na riadku 1 má kód banky 1100; výpis je výpisom banky s "
       "kódom 0200."},
      {"a counter-party of two bank codes", "19-1234567899/0200", "19-8742637541/1100", "0900",
       "Účet \"19-8742637541/1100\" (položka č.3) na riadku 1 má kód banky 1100, kód banky \"0900\" (položka č.4) "
       "je iný."},
      // An IBAN names its bank code and country as the domestic form does.
      {"an own IBAN of another Slovak bank", "SK0811000000191234567899", "19-8742637541", "1100",
       "Vlastný účet \"SK0811000000191234567899\" (položka č.1) na riadku 1 má kód banky 1100; výpis je výpisom banky "
       "s kódom 0200."},
      {"an own IBAN of another Slovak bank, printed", "SK08 1100 0000 1912 3456 7899", "19-8742637541", "1100",
       "Vlastný účet \"SK08 1100 0000 1912 3456 7899\" (položka č.1) na riadku 1 má kód banky 1100; výpis je "
       "výpisom banky s kódom 0200."},
      {"an own Czech IBAN", "CZ4108000000191234567899", "19-8742637541", "1100",
       "Vlastný účet \"CZ4108000000191234567899\" (položka č.1) na riadku 1 je IBAN krajiny CZ; výpis je výpisom "
       "banky s kódom 0200 na Slovensku."},
      {"an own Austrian IBAN", "AT611904300234573201", "19-8742637541", "1100",
       "Vlastný účet \"AT611904300234573201\" (položka č.1) na riadku 1 je IBAN krajiny AT; výpis je výpisom banky "
       "s kódom 0200 na Slovensku."},
      {"a Slovak counter-party IBAN of another code than value 4", "19-1234567899/0200", "SK0811000000191234567899",
       "0900",
       "Účet \"SK0811000000191234567899\" (položka č.3) na riadku 1 má kód banky 1100, kód banky \"0900\" "
       "(položka č.4) je iný."},
      {"a Czech counter-party IBAN of another code than value 4", "19-1234567899/0200", "CZ4108000000191234567899",
       "0200",
       "Účet \"CZ4108000000191234567899\" (položka č.3) na riadku 1 má kód banky 0800, kód banky \"0200\" "
       "(položka č.4) je iný."},
      // An own account that is no account of this bank's form: the host
      // would book the line against an account it does not have.
      {"an own account of letters", "ABC", "19-8742637541", "1100",
       "Vlastný účet \"ABC\" (položka č.1) na riadku 1 nie je číslo účtu v tvare [predčíslie-]číslo/kód banky ani "
       "IBAN."},
      {"an own bank code alone", "/0200", "19-8742637541", "1100",
       "Vlastný účet \"/0200\" (položka č.1) na riadku 1 nie je číslo účtu v tvare [predčíslie-]číslo/kód banky ani "
       "IBAN."},
      {"an own account of two dashes", "19--1234567899/0200", "19-8742637541", "1100",
       "Vlastný účet \"19--1234567899/0200\" (položka č.1) na riadku 1 nie je číslo účtu"},
      {"an own number of eleven digits", "19-12345678999/0200", "19-8742637541", "1100",
       "Vlastný účet \"19-12345678999/0200\" (položka č.1) na riadku 1 nie je číslo účtu"},
      {"an own prefix of seven digits", "1234567-1234567899/0200", "19-8742637541", "1100",
       "Vlastný účet \"1234567-1234567899/0200\" (položka č.1) na riadku 1 nie je číslo účtu"},
      {"an own account of two bank codes", "19-1234567899/0200/1100", "19-8742637541", "1100",
       "Vlastný účet \"19-1234567899/0200/1100\" (položka č.1) na riadku 1 nemá kód banky zo štyroch číslic."},
      {"an own bank code of three digits", "19-1234567899/200", "19-8742637541", "1100",
       "Vlastný účet \"19-1234567899/200\" (položka č.1) na riadku 1 nemá kód banky zo štyroch číslic."},
      {"an own bank code cut off", "19-1234567899/", "19-8742637541", "1100",
       "Vlastný účet \"19-1234567899/\" (položka č.1) na riadku 1 nemá kód banky zo štyroch číslic."},
      {"an own account of twenty digits of another bank", "00001912345678990900", "19-8742637541", "1100",
       "Vlastný účet \"00001912345678990900\" (položka č.1) na riadku 1 má kód banky 0900; výpis je výpisom banky "
       "s kódom 0200."},
      {"an own account of twenty digits failing its check", "00001912345678900200", "19-8742637541", "1100",
       "Vlastný účet \"00001912345678900200\" (položka č.1) na riadku 1 má číslo, ktoré nevyhovuje kontrole "
       "čísla účtu (modulo 11)."},
      {"a counter-party of twenty digits naming another code than value 4", "19-1234567899/0200",
       "00000020001453990200", "0900",
       "Účet \"00000020001453990200\" (položka č.3) na riadku 1 má kód banky 0200, kód banky \"0900\" (položka "
       "č.4) je iný."},
      {"a blank between the digits of an own account", "19 123/0200", "19-8742637541", "1100",
       "Vlastný účet \"19 123/0200\" (položka č.1) na riadku 1 nie je číslo účtu"},
      {"an own number of zeros", "0/0200", "19-8742637541", "1100",
       "Vlastný účet \"0/0200\" (položka č.1) na riadku 1 má číslo, ktoré nevyhovuje kontrole čísla účtu (modulo "
       "11)."},
      {"an own number failing its check", "19-1234567890/0200", "19-8742637541", "1100",
       "Vlastný účet \"19-1234567890/0200\" (položka č.1) na riadku 1 má číslo, ktoré nevyhovuje kontrole čísla "
       "účtu (modulo 11)."},
      {"an own prefix failing its check", "26-1234567899/0200", "19-8742637541", "1100",
       "Vlastný účet \"26-1234567899/0200\" (položka č.1) na riadku 1 má predčíslie, ktoré nevyhovuje kontrole "
       "čísla účtu (modulo 11)."},
      {"an own IBAN whose number fails its check", "SK5302000000191234567890", "19-8742637541", "1100",
       "Vlastný účet \"SK5302000000191234567890\" (položka č.1) na riadku 1 má číslo, ktoré nevyhovuje kontrole "
       "čísla účtu (modulo 11)."},
      {"an own IBAN with wrong check digits", "SK0502000000191234567899", "19-8742637541", "1100",
       "Vlastný účet \"SK0502000000191234567899\" (položka č.1) na riadku 1 nie je platný IBAN (nesprávny kód "
       "krajiny alebo kontrolné číslice)."},
      {"an own IBAN one digit short", "SK040200000019123456789", "19-8742637541", "1100",
       "Vlastný účet \"SK040200000019123456789\" (položka č.1) na riadku 1 nie je platný IBAN: má 23 znakov, IBAN "
       "krajiny SK má 24 znakov."},
      {"an own IBAN of another bank, too short", "SK99110000001912345678", "19-8742637541", "1100",
       "Vlastný účet \"SK99110000001912345678\" (položka č.1) na riadku 1 nie je platný IBAN: má 22 znakov"},
      {"an own IBAN of no country", "XX0402000000191234567899", "19-8742637541", "1100",
       "Vlastný účet \"XX0402000000191234567899\" (položka č.1) na riadku 1 nie je platný IBAN: kód krajiny \"XX\" "
       "nie je v registri krajín IBAN."},
      {"an own IBAN with a bank code after it", "SK0402000000191234567899/0200", "19-8742637541", "1100",
       "Vlastný účet \"SK0402000000191234567899/0200\" (položka č.1) na riadku 1 nie je platný IBAN: obsahuje znak "
       "\"/\""},
      // Value 4 is four digits or blank: anything else would be glued to
      // the account or lost.
      {"a bank code of five digits", "19-1234567899/0200", "2000145399", "02000",
       "Kód banky \"02000\" (položka č.4) na riadku 1 nie je kód banky zo štyroch číslic."},
      {"a bank code of letters", "19-1234567899/0200", "2000145399", "ABCD",
       "Kód banky \"ABCD\" (položka č.4) na riadku 1 nie je kód banky zo štyroch číslic."},
      {"an IBAN in value 4 after an account", "19-1234567899/0200", "2000145399", "SK0911000000198742637541",
       "Kód banky \"SK0911000000198742637541\" (položka č.4) na riadku 1 nie je kód banky zo štyroch číslic."},
      {"an IBAN in value 4, value 3 empty", "19-1234567899/0200", "", "SK0911000000198742637541",
       "Kód banky \"SK0911000000198742637541\" (položka č.4) na riadku 1 nie je kód banky zo štyroch číslic."},
      {"a bank code of three digits", "19-1234567899/0200", "2000145399", "200",
       "Kód banky \"200\" (položka č.4) na riadku 1 nie je kód banky zo štyroch číslic."},
      // The code after the account's slash is a bank code as value 4 is.
      {"an account naming a code of five digits", "19-1234567899/0200", "2000145399/99999", "",
       "Kód banky \"99999\" za lomkou účtu \"2000145399/99999\" (položka č.3) na riadku 1 nie je kód banky zo "
       "štyroch číslic."},
      {"an account naming a code of five digits, value 4 the same", "19-1234567899/0200", "2000145399/02000", "",
       "Kód banky \"02000\" za lomkou účtu \"2000145399/02000\" (položka č.3) na riadku 1 nie je kód banky zo "
       "štyroch číslic."},
      {"an account naming a code of three digits", "19-1234567899/0200", "2000145399/020", "",
       "Kód banky \"020\" za lomkou účtu \"2000145399/020\" (položka č.3) na riadku 1 nie je kód banky zo "
       "štyroch číslic."},
      {"an account naming a code with a letter", "19-1234567899/0200", "2000145399/02a0", "",
       "Kód banky \"02a0\" za lomkou účtu \"2000145399/02a0\" (položka č.3) na riadku 1 nie je kód banky zo "
       "štyroch číslic."},
      {"an account naming two codes", "19-1234567899/0200", "2000145399/0200/0200", "",
       "Kód banky \"0200/0200\" za lomkou účtu \"2000145399/0200/0200\" (položka č.3) na riadku 1 nie je kód "
       "banky zo štyroch číslic."},
      {"an account with a slash and no code, value 4 blank", "19-1234567899/0200", "2000145399/", "",
       "Kód banky \"\" za lomkou účtu \"2000145399/\" (položka č.3) na riadku 1 nie je kód banky zo štyroch "
       "číslic."},
      // A no-break space (byte A0 of the code page) is named: shown, it
      // looks like the blanks the text says are dropped.
      {"an own IBAN printed with no-break spaces", "SK04\xA0" "0200\xA0" "0000\xA0" "1912\xA0" "3456\xA0" "7899",
       "19-8742637541", "1100",
       "(položka č.1) na riadku 1 nie je platný IBAN: obsahuje znak \"pevná medzera U+00A0\" (IBAN má len písmená a "
       "číslice, medzery sa vynechávajú)."},
  };
  // Whether the rows get the own account or not (RecogniseOwnBankAccount),
  // the line is no line of this bank's statement.
  for (const bool recognise : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.What) + (recognise ? "" : ", the own account not given to the rows"));
      Init({Bool(u"RecogniseOwnBankAccount", recognise)});
      const std::string good = "01.03.24,19-1234567899/0200,a,19-8742637541,1100,\"-1,00\",EUR,1,2,3,,x\r\n";
      const std::string line =
          "01.03.24,\"" + c.Own + "\",a,\"" + c.Counter + "\"," + c.Bank + ",\"-1,00\",EUR,1,2,3,,x\r\n";
      WriteAll(fDir.Join("s.csv"), good + line + good);
      Set(u"ImportFile", fDir.Join("s.csv"));
      EXPECT_EQ(M.ReceiveBankStatement(), 0);
      EXPECT_NE(U8(Setting(u"ErrorMessage_NV")).find(c.Message), std::string::npos)
          << U8(Setting(u"ErrorMessage_NV"));
      EXPECT_EQ(Setting(u"Result_State"), u"N");
    }
  }
}

// A statement is the bank's own data: a counter-party's bank code of four
// digits is taken as the bank wrote it, also one that no list of this
// module holds (a code assigned after the list was made), in value 4, after
// the account's slash or inside an IBAN.
TEST_F(PlavexModule, StatementBankCodesAreCheckedForTheirFormOnly) {
  struct Case {
    const char* Counter;
    const char* Bank;
    const char* Account;  // <BankAccount> as imported
  } cases[] = {
      {"2000145399", "6363", "00000020001453996363"},
      {"2000145399", "8390", "00000020001453998390"},
      {"2000145399", "9999", "00000020001453999999"},
      {"2000145399", "0000", "00000020001453990000"},
      {"2000145399/9950", "", "00000020001453999950"},
      {"CZ9199990000002000145399", "", "00000020001453999999"},
      {"SK4008000000198742637541", "", "00001987426375410800"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Counter) + " " + c.Bank);
    Init({});
    WriteAll(fDir.Join("s.csv"), "01.03.24,19-1234567899/0200,a,\"" + std::string(c.Counter) + "\"," + c.Bank +
                                     ",\"-1,00\",EUR,1,2,3,,x\r\n");
    Set(u"ImportFile", fDir.Join("s.csv"));
    const int32_t size = M.ReceiveBankStatement();
    ASSERT_GT(size, 0) << U8(Setting(u"ErrorMessage_NV"));
    EXPECT_NE(Received(size).find(Utf16Bytes(U16("<BankAccount>" + std::string(c.Account) + "</BankAccount>"))),
              std::string::npos);
  }
}

// A line whose items cannot be told apart as the bank's layout has them is
// refused, never read with its values moved into other items: a line break
// inside quotes (the line cut in two), a stray quote (the delimiters after
// it no longer split), and a 13th value (an unquoted comma in a text moves
// every later value one item on: the bank code became the amount, 200.00).
// Quotes that close on the line, holding commas and doubled quotes, are
// read as written; the failure names its line also where it lies deep in a
// large file, read in parts.
TEST_F(PlavexModule, StatementLinesWhoseItemsWouldMoveAreRefused) {
  const std::string good = "01.03.24,19-1234567899/0200,a,19-8742637541,1100,\"-1,00\",EUR,1,2,3,,x\r\n";
  std::string many;
  for (int i = 0; i < 20000; ++i) many += good;
  ASSERT_GT(many.size(), size_t(1) << 20);  // parts of their own, read on threads
  const std::string unclosed = " výpisu má úvodzovky, ktoré sa na ňom neuzatvárajú: hodnota v úvodzovkách nemôže "
                               "pokračovať na ďalšom riadku a úvodzovka v hodnote sa zdvojuje.";
  const std::string thirteen = " výpisu má 13 položiek; riadok výpisu banky má 12 položiek (č.0 až č.11), ďalšia "
                               "položka by posunula hodnoty (napríklad čiarka v texte bez úvodzoviek).";
  struct Case {
    const char* What;
    std::string Before, Line;
    const char* Description;  // the row's description when read; null: refused
    std::string Message;      // after "Riadok N", N the line after Before
  } cases[] = {
      {"CR LF inside the quoted description", good,
       "01.03.24,19-1234567899/0200,\"Platba\r\nfaktúra\",19-8742637541,1100,\"-1,00\",EUR,1,2,3,,x\r\n", nullptr,
       unclosed},
      {"LF inside the last value", good,
       "01.03.24,19-1234567899/0200,a,19-8742637541,1100,\"-1,00\",EUR,1,2,3,,\"x\ny\"\r\n", nullptr, unclosed},
      // The second half would be a line of its own with 12 values.
      {"a line break making a line of 12 values", good,
       "01.03.24,19-1234567899/0200,a,19-8742637541,1100,\"-1,00\",EUR,1,2,3,,\"x\r\n"
       "02.03.24,19-1234567899/0200,b,19-8742637541,1100,9,EUR,1,2,3,,y\"\r\n",
       nullptr, unclosed},
      {"a stray quote", good, "01.03.24,19-1234567899/0200,a\"b,19-8742637541,1100,\"-1,00\",EUR,1,2,3,,x\r\n",
       nullptr, unclosed},
      {"a stray quote in the last line without a break", good,
       "01.03.24,19-1234567899/0200,a,19-8742637541,1100,\"-1,00\",EUR,1,2,3,,\"x", nullptr, unclosed},
      {"an unquoted comma in the description", good,
       "01.03.24,19-1234567899/0200,Platba, faktúra 1,2000000001,0200,\"-1,01\",EUR,1,0308,,05.03.24,x\r\n", nullptr,
       thirteen},
      {"a comma after the last value", good,
       "01.03.24,19-1234567899/0200,a,19-8742637541,1100,\"-1,00\",EUR,1,2,3,,x,\r\n", nullptr, thirteen},
      {"the broken line deep in a large file", many,
       "01.03.24,19-1234567899/0200,\"a\r\nb\",19-8742637541,1100,\"-1,00\",EUR,1,2,3,,x\r\n", nullptr, unclosed},
      {"13 values deep in a large file", many,
       "01.03.24,19-1234567899/0200,a,19-8742637541,1100,\"-1,00\",EUR,1,2,3,,x,y\r\n", nullptr, thirteen},
      // Read as written.
      {"commas and doubled quotes inside quotes", good,
       "01.03.24,19-1234567899/0200,\"Platba, \"\"marec\"\"\",19-8742637541,1100,\"-1,00\",EUR,1,2,3,,x\r\n",
       "Platba, \"marec\", x", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    Init({});
    // A line without a break is the file's last.
    WriteAll(fDir.Join("s.csv"), Iconv(c.Before + c.Line + (c.Line.ends_with('\n') ? good : ""), "CP1250"));
    Set(u"ImportFile", fDir.Join("s.csv"));
    const int32_t size = M.ReceiveBankStatement();
    if (c.Description != nullptr) {
      ASSERT_GT(size, 0) << U8(Setting(u"ErrorMessage_NV"));
      EXPECT_NE(Received(size).find(Utf16Bytes(U16(std::string("<Description>") + c.Description + "</Description>"))),
                std::string::npos);
      continue;
    }
    EXPECT_EQ(size, 0);
    const size_t line = size_t(std::count(c.Before.begin(), c.Before.end(), '\n'));
    EXPECT_EQ(U8(Setting(u"ErrorMessage_NV")), "VUB: Pri spracovaní obsahu výpisu došlo k chybe:\r\nRiadok " +
                                                   std::to_string(line) + c.Message);
    EXPECT_EQ(Setting(u"Result_State"), u"N");
  }
}

// A statement in UTF-16 (by its byte-order mark or by ImportEncoding 5) of
// an odd number of bytes is refused naming the file: its last character is
// cut (it was dropped with the end of the last value). The character 0 in
// such a file read by ImportEncoding fails it as it does after a mark: the
// values around it would be joined.
TEST_F(PlavexModule, Utf16StatementsThatAreNoWholeCharactersAreRefused) {
  const std::string utf16 = Iconv(kStatement, "UTF-16LE");
  const std::vector<TSetting> utf16Setting = {Bool(u"SupportEncoding", true), Int(u"ImportEncoding", 5)};
  struct Case {
    const char* What;
    std::string Bytes;
    std::vector<TSetting> Settings;
    std::string Message;  // after the file's name
  } cases[] = {
      {"UTF-16LE mark and a byte more", "\xFF\xFE" + utf16 + "x", {},
       " v kódovaní UTF-16LE má nepárny počet bajtov (" + std::to_string(utf16.size() + 3) +
           "): jeho posledný znak je neúplný; súbor je zrejme poškodený alebo nie je v kódovaní UTF-16LE."},
      {"UTF-16BE mark and a byte more", "\xFE\xFF" + Iconv(kStatement, "UTF-16BE") + std::string(1, '\0'), {},
       " v kódovaní UTF-16BE má nepárny počet bajtov (" + std::to_string(utf16.size() + 3) +
           "): jeho posledný znak je neúplný; súbor je zrejme poškodený alebo nie je v kódovaní UTF-16BE."},
      {"UTF-16LE by the settings and a byte more", utf16 + "y", utf16Setting,
       " v kódovaní UTF_16 má nepárny počet bajtov (" + std::to_string(utf16.size() + 1) +
           "): jeho posledný znak je neúplný; súbor je zrejme poškodený alebo nie je v kódovaní UTF_16."},
      {"the character 0 on line 1 by the settings",
       Iconv(kLine1 + "\r\n", "UTF-16LE") + std::string(2, '\0') + utf16, utf16Setting,
       " v kódovaní UTF_16 (ImportEncoding) obsahuje na riadku 1 znak s kódom 0, ktorý text výpisu nemá; súbor je "
       "zrejme poškodený alebo nie je v kódovaní UTF_16."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    Init(c.Settings);
    WriteAll(fDir.Join("s.csv"), c.Bytes);
    Set(u"ImportFile", fDir.Join("s.csv"));
    EXPECT_EQ(M.ReceiveBankStatement(), 0);
    EXPECT_EQ(U8(Setting(u"ErrorMessage_NV")),
              "VUB: Pri spracovaní obsahu výpisu došlo k chybe:\r\nSúbor výpisu " + fDir.Join("s.csv") + c.Message);
    EXPECT_EQ(Setting(u"Result_State"), u"N");
  }
}

// A statement in UTF-16 holding half of a character written as two units
// without its other half is refused naming the file and the line (read on,
// U+FFFD would have taken its place, as a byte that is no UTF-8 would); a
// whole pair is the character.
TEST_F(PlavexModule, Utf16HalvesOfCharactersAreRefused) {
  const std::string head = kLine1 + "\r\n01.03.24,19-1234567899/0200,a";
  const std::string tail = "b,19-8742637541,1100,\"-1,00\",EUR,1,2,3,,x\r\n";
  const std::string le = "\xFF\xFE";
  const std::vector<TSetting> utf16Setting = {Bool(u"SupportEncoding", true), Int(u"ImportEncoding", 5)};
  struct Case {
    const char* What;
    std::string Bytes;
    std::vector<TSetting> Settings;
    const char* Encoding;  // named in the refusal; null: imported
  } cases[] = {
      {"a first half alone after a mark", le + Iconv(head, "UTF-16LE") + std::string("\x00\xD8", 2) +
                                              Iconv(tail, "UTF-16LE"),
       {}, "UTF-16LE"},
      {"a second half alone by the settings", Iconv(head, "UTF-16LE") + std::string("\x00\xDC", 2) +
                                                  Iconv(tail, "UTF-16LE"),
       utf16Setting, "UTF_16"},
      {"a first half before a letter, big-endian", "\xFE\xFF" + Iconv(head, "UTF-16BE") + std::string("\xD8\x3D", 2) +
                                                       Iconv(tail, "UTF-16BE"),
       {}, "UTF-16BE"},
      {"a whole pair", le + Iconv(head + "\U0001F600" + tail, "UTF-16LE"), {}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    Init(c.Settings);
    WriteAll(fDir.Join("s.csv"), c.Bytes);
    Set(u"ImportFile", fDir.Join("s.csv"));
    const int32_t size = M.ReceiveBankStatement();
    if (c.Encoding == nullptr) {
      ASSERT_GT(size, 0) << U8(Setting(u"ErrorMessage_NV"));
      EXPECT_NE(Received(size).find(Utf16Bytes(U16(std::string("<Description>a\U0001F600b, x</Description>")))),
                std::string::npos);
      EXPECT_EQ(Setting(u"ErrorMessage_NV"), u"");
      continue;
    }
    EXPECT_EQ(size, 0);
    EXPECT_EQ(U8(Setting(u"ErrorMessage_NV")),
              "VUB: Súbor výpisu " + fDir.Join("s.csv") + " nie je platný text v kódovaní " + c.Encoding +
                  " (na riadku 1 je polovica znaku bez druhej polovice): texty výpisu by neboli tie, ktoré zapísala "
                  "banka. Import bude ukončený.");
    EXPECT_EQ(U8(Setting(u"Result_State")), "N");
  }
}

// An empty amount is read as 0, and one warning names its lines (the
// first twenty, then how many more); the import succeeds.
TEST_F(PlavexModule, EmptyStatementAmountsAreNamedInOneWarning) {
  const auto line = [](const std::string& amount) {
    return "01.03.24,19-1234567899/0200,a,1,1100," + amount + ",EUR,1,2,3,,x\r\n";
  };
  struct Case {
    int Lines;
    std::vector<int> Empty;
    const char* Warning;  // null: none
  } cases[] = {
      {3, {}, nullptr},
      {4, {1, 3}, "Upozornenie: prázdna suma (položka č.5) bola načítaná ako 0: riadok 1, riadok 3."},
      {30, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 29},
       "Upozornenie: prázdna suma (položka č.5) bola načítaná ako 0: riadok 0, riadok 1, riadok 2, riadok 3, "
       "riadok 4, riadok 5, riadok 6, riadok 7, riadok 8, riadok 9, riadok 10, riadok 11, riadok 12, riadok 13, "
       "riadok 14, riadok 15, riadok 16, riadok 17, riadok 18, riadok 19, a ďalšie riadky (3)."},
  };
  for (const auto& c : cases) {
    Init({});
    std::string content;
    for (int i = 0; i < c.Lines; ++i)
      content += line(std::find(c.Empty.begin(), c.Empty.end(), i) != c.Empty.end() ? "\"\"" : "\"2,50\"");
    WriteAll(fDir.Join("s.csv"), content);
    Set(u"ImportFile", fDir.Join("s.csv"));
    const int32_t size = M.ReceiveBankStatement();
    ASSERT_GT(size, 0) << U8(Setting(u"ErrorMessage_NV"));
    EXPECT_EQ(Setting(u"ErrorMessage_NV"), c.Warning ? U16(c.Warning) : u"") << c.Lines;
    EXPECT_EQ(Setting(u"Result_State"), u"<none>");
    const std::string xml = Received(size);
    const bool emptyAmount = xml.find(Utf16Bytes(u"<Amount></Amount>")) != std::string::npos ||
                             xml.find(Utf16Bytes(u"<Amount/>")) != std::string::npos;
    EXPECT_EQ(emptyAmount, !c.Empty.empty()) << c.Lines;
  }
  // A failed import names its failure alone.
  Init({});
  WriteAll(fDir.Join("s.csv"), line("") + line("abc"));
  EXPECT_EQ(M.ReceiveBankStatement(), 0);
  EXPECT_EQ(U8(Setting(u"ErrorMessage_NV")),
            "VUB: Pri spracovaní obsahu výpisu došlo k chybe:\r\nSuma \"abc\" (položka č.5) na riadku 1 nie je číslo.");
}

// A statement of thousands of lines is read in parts on several threads, or
// on one, or on the calling thread alone: what a line means never depends
// on where the parts fall or which thread reads them. A failing line,
// a line of blanks followed by more lines, empty amounts and the
// statement's date are reported as for a small statement, with the true
// line indexes, wherever they stand - the lines swept lie around the
// places where the text is cut (every 1,311th line or so at 100 characters
// a line) and far from them - and a statement marked as UTF-8 (read
// whole) gives the very document a plain one (read piece by piece) gives.
TEST_F(PlavexModule, LargeStatementsReadTheSameWhereverTheLinesFall) {
  // As many helper threads as the machine gives, one, and none
  // (PLAVEX_HELPER_THREADS=0, as the fuzz targets run: the parts are read
  // on the calling thread as they are taken over).
  struct TLimitGone {
    ~TLimitGone() { ::unsetenv("PLAVEX_HELPER_THREADS"); }
  } gone;
  for (const char* limit : {static_cast<const char*>(nullptr), "1", "0"}) {
    SCOPED_TRACE(limit ? std::string("PLAVEX_HELPER_THREADS=") + limit : std::string("threads unbounded"));
    if (limit)
      ::setenv("PLAVEX_HELPER_THREADS", limit, 1);
    else
      ::unsetenv("PLAVEX_HELPER_THREADS");
    constexpr int kLines = 6000;
    // Lines of 100 characters (CR LF included), booked on `day`.
    const auto line = [](int i, const char* amount, const char* day = "01") {
      char text[128];
      std::snprintf(text, sizeof text, "%s.03.24,19-1234567899/0200,\"Platba %06d\",2000145399,0200,%s,EUR,%010d,0308,,,x",
                    day, i, amount, i);
      std::string l = text;
      l.insert(l.size() - 1, 98 - l.size(), 'y');  // the second part of the description
      return l + "\r\n";
    };
    const auto statement = [&](const std::function<std::string(int)>& at) {
      std::string text;
      for (int i = 0; i < kLines; ++i) text += at(i);
      return text;
    };
    const std::string failedPrefix = "VUB: Pri spracovaní obsahu výpisu došlo k chybe:\r\n";
    std::vector<int> places;
    for (int boundary : {1311, 2621, 3932, 5242})
      for (int d = -1; d <= 1; ++d) places.push_back(boundary + d);
    places.push_back(1);
    places.push_back(4000);
    places.push_back(kLines - 1);
    for (const int bad : places) {
      // A line that cannot be read.
      Init({});
      WriteAll(fDir.Join("s.csv"), statement([&](int i) { return line(i, i == bad ? "\"1,5x\"" : "\"1,50\""); }));
      Set(u"ImportFile", fDir.Join("s.csv"));
      EXPECT_EQ(M.ReceiveBankStatement(), 0) << bad;
      EXPECT_EQ(U8(Setting(u"ErrorMessage_NV")),
                failedPrefix + "Suma \"1,5x\" (položka č.5) na riadku " + std::to_string(bad) + " nie je číslo.");
      // An empty line and a line of blanks before more lines.
      for (const char* blank : {"", "  \t"}) {
        if (bad == kLines - 1) break;  // at the end: no row
        Init({});
        WriteAll(fDir.Join("s.csv"), statement([&](int i) {
                   return i == bad ? std::string(blank) + "\r\n" : line(i, "\"1,50\"");
                 }));
        EXPECT_EQ(M.ReceiveBankStatement(), 0) << bad;
        EXPECT_EQ(U8(Setting(u"ErrorMessage_NV")),
                  failedPrefix + "Chyba prístupu k položke. Položka č.1 na riadku " + std::to_string(bad) + " neexistuje.")
            << bad;
      }
    }
    // Two lines that cannot be read: the first one is named, whichever part
    // is read first.
    Init({});
    WriteAll(fDir.Join("s.csv"), statement([&](int i) {
               return line(i, i == 1312 ? "\"abc\"" : i == 5000 ? "\"1,501\"" : "\"1,50\"");
             }));
    EXPECT_EQ(M.ReceiveBankStatement(), 0);
    EXPECT_EQ(U8(Setting(u"ErrorMessage_NV")), failedPrefix + "Suma \"abc\" (položka č.5) na riadku 1312 nie je číslo.");

    // Empty amounts named in one warning, in the lines' order; lines of
    // blanks at the end are no rows; one booked date is the statement's.
    std::vector<int> empty;
    for (int i = 1300; i < 1325; ++i) empty.push_back(i);
    empty.push_back(5999);
    const std::string lines = statement([&](int i) {
      return line(i, std::find(empty.begin(), empty.end(), i) != empty.end() ? "\"\"" : "\"1,50\"");
    });
    std::string warning = "Upozornenie: prázdna suma (položka č.5) bola načítaná ako 0: ";
    for (int i = 1300; i < 1320; ++i) warning += "riadok " + std::to_string(i) + ", ";
    warning += "a ďalšie riadky (6).";
    std::string plain;
    {
      Init({});
      WriteAll(fDir.Join("s.csv"), lines + "\r\n  \r\n\r\n");
      Set(u"ImportFile", fDir.Join("s.csv"));
      const int32_t size = M.ReceiveBankStatement();
      ASSERT_GT(size, 0) << U8(Setting(u"ErrorMessage_NV"));
      EXPECT_EQ(U8(Setting(u"ErrorMessage_NV")), warning);
      plain = Received(size);
      EXPECT_NE(plain.find(Utf16Bytes(u"<VELTO-KV-BankStatement><DocDate>20240301</DocDate>")), std::string::npos);
      size_t rows = 0;
      for (size_t at = plain.find(Utf16Bytes(u"<Row>")); at != std::string::npos;
           at = plain.find(Utf16Bytes(u"<Row>"), at + 1))
        ++rows;
      EXPECT_EQ(rows, size_t(kLines));
      EXPECT_NE(plain.find(Utf16Bytes(u"<Description>Platba 005999, yyy")), std::string::npos);
    }
    {
      Init({});
      WriteAll(fDir.Join("s.csv"), "\xEF\xBB\xBF" + lines + "\r\n  \r\n\r\n");
      Set(u"ImportFile", fDir.Join("s.csv"));
      const int32_t size = M.ReceiveBankStatement();
      ASSERT_GT(size, 0) << U8(Setting(u"ErrorMessage_NV"));
      EXPECT_EQ(U8(Setting(u"ErrorMessage_NV")), warning);
      EXPECT_EQ(Received(size), plain);
    }
    // Another booked date on one line only, in the first part or in the
    // last: the statement has no date of its own.
    for (const int other : {0, 2000, kLines - 1}) {
      Init({});
      WriteAll(fDir.Join("s.csv"), statement([&](int i) { return line(i, "\"1,50\"", i == other ? "02" : "01"); }));
      Set(u"ImportFile", fDir.Join("s.csv"));
      const int32_t size = M.ReceiveBankStatement();
      ASSERT_GT(size, 0) << U8(Setting(u"ErrorMessage_NV"));
      EXPECT_EQ(Received(size).find(Utf16Bytes(u"<VELTO-KV-BankStatement><DocDate>")), std::string::npos) << other;
    }
  }
}

// A statement in UTF-16 without a byte-order mark, read with a one-byte code
// page or as UTF-8, fails at its first byte 0, naming the line and the
// likely encoding; any other byte 0 is refused the same way.
TEST_F(PlavexModule, StatementsInUtf16WithoutAMarkAreNamed) {
  const std::string lines = kLine1 + "\r\n" + kLine1 + "\r\n";
  std::string many;  // more than one piece of the file reader
  for (int i = 0; i < 3000; ++i) many += kLine1 + "\r\n";
  ASSERT_GT(many.size(), size_t(1) << 18);
  struct Case {
    const char* What;
    std::string Bytes;
    std::vector<TSetting> Settings;
    int Line;
    const char* Encoding;
    const char* Likely;
  } cases[] = {
      {"UTF-16LE", Iconv(lines, "UTF-16LE"), {}, 0, "WINDOWS_1250", "UTF-16LE"},
      {"UTF-16BE", Iconv(lines, "UTF-16BE"), {}, 0, "WINDOWS_1250", "UTF-16BE"},
      {"UTF-16LE read as UTF-8", Iconv(lines, "UTF-16LE"),
       {Bool(u"SupportEncoding", true), Int(u"ImportEncoding", 1)}, 0, "UTF_8", "UTF-16LE"},
      // A byte 0 after a character (an odd place) is taken for UTF-16LE.
      {"a byte 0 on line 2", lines + "0" + std::string(1, '\0'), {}, 2, "WINDOWS_1250", "UTF-16LE"},
      {"a byte 0 after many lines", many + "0" + std::string(1, '\0'),
       {Bool(u"SupportEncoding", true), Int(u"ImportEncoding", 2)}, 3000, "ISO_8859_2", "UTF-16LE"},
      {"line breaks of CR alone", "a\rb\r\rcd" + std::string(1, '\0'),
       {Bool(u"SupportEncoding", true), Int(u"ImportEncoding", 1)}, 3, "UTF_8", "UTF-16LE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    Init(c.Settings);
    WriteAll(fDir.Join("s.csv"), c.Bytes);
    Set(u"ImportFile", fDir.Join("s.csv"));
    EXPECT_EQ(M.ReceiveBankStatement(), 0);
    EXPECT_EQ(U8(Setting(u"ErrorMessage_NV")),
              "VUB: Pri spracovaní obsahu výpisu došlo k chybe:\r\nSúbor výpisu " + fDir.Join("s.csv") +
                  " obsahuje na riadku " + std::to_string(c.Line) + " bajt 0, ktorý text v kódovaní " + c.Encoding +
                  " nemá; zrejme je v kódovaní " + c.Likely +
                  " bez značky BOM. Skontrolujte kódovanie vstupného súboru (ImportEncoding).");
    EXPECT_EQ(Setting(u"Result_State"), u"N");
  }
  // With the encoding set to UTF-16LE, or a byte-order mark, it is read.
  Init({Bool(u"SupportEncoding", true), Int(u"ImportEncoding", 5)});
  WriteAll(fDir.Join("s.csv"), Iconv(lines, "UTF-16LE"));
  EXPECT_GT(M.ReceiveBankStatement(), 0) << U8(Setting(u"ErrorMessage_NV"));
  Init({});
  WriteAll(fDir.Join("s.csv"), "\xFF\xFE" + Iconv(lines, "UTF-16LE"));
  EXPECT_GT(M.ReceiveBankStatement(), 0) << U8(Setting(u"ErrorMessage_NV"));
}

// A statement file larger than the import takes is refused before a byte
// of it is read (a file of zeros would otherwise fail at its first byte).
TEST_F(PlavexModule, StatementsAboveTheSizeBoundAreRefusedUnread) {
  const std::string file = fDir.Join("big.csv");
  const long long bound = 256LL << 20;
  for (const std::vector<TSetting>& settings :
       {std::vector<TSetting>{}, {Bool(u"SupportEncoding", true), Int(u"ImportEncoding", 1)}}) {
    Init(settings);
    {
      std::ofstream(file, std::ios::binary).close();
      ASSERT_EQ(::truncate(file.c_str(), bound + 1), 0);  // sparse: takes no room
    }
    Set(u"ImportFile", file);
    EXPECT_EQ(M.ReceiveBankStatement(), 0);
    EXPECT_EQ(U8(Setting(u"ErrorMessage_NV")),
              "VUB: Pri spracovaní obsahu výpisu došlo k chybe:\r\nSúbor výpisu " + file + " má " +
                  std::to_string(bound + 1) + " bajtov; spracovať je možné najviac " + std::to_string(bound) +
                  " bajtov. Import bude ukončený.");
    EXPECT_EQ(Setting(u"Result_State"), u"N");
  }
}

TEST_F(PlavexModule, StatementsWithByteOrderMarksAndTrailingBlankLines) {
  const std::string& text = kStatement;
  struct Case {
    const char* What;
    std::string Bytes;
    int Encoding;  // the import encoding set; -1 none
  } cases[] = {
      {"UTF-8 mark over the default code page", "\xEF\xBB\xBF" + text, -1},
      {"UTF-8 mark over UTF-16", "\xEF\xBB\xBF" + text, 5},
      {"UTF-16LE mark over the default code page", "\xFF\xFE" + Utf16Bytes(U16(text)), -1},
      {"UTF-16LE mark with UTF-16", "\xFF\xFE" + Utf16Bytes(U16(text)), 5},
      {"UTF-16BE mark", "\xFE\xFF" + Iconv(text, "UTF-16BE"), 0},
      {"mark decoded by UTF-8 itself", "\xEF\xBB\xBF" + text, 1},
      {"blank lines at the end", Iconv(text, "CP1250") + "\r\n\r\n   \r\n\t\n\n", -1},
      {"no line break at the end", Iconv(text.substr(0, text.size() - 2), "CP1250"), -1},
  };
  for (const auto& c : cases) {
    if (c.Encoding >= 0)
      Init({Bool(u"SupportEncoding", true), Int(u"ImportEncoding", c.Encoding)});
    else
      Init({});
    WriteAll(fDir.Join("s.csv"), c.Bytes);
    Set(u"ImportFile", fDir.Join("s.csv"));
    const int32_t size = M.ReceiveBankStatement();
    ASSERT_GT(size, 0) << c.What << ": " << U8(Setting(u"ErrorMessage_NV"));
    const std::string xml = Received(size);
    EXPECT_NE(xml.find(Utf16Bytes(U16(kStatementRows))), std::string::npos) << c.What;
    EXPECT_EQ(Setting(u"ErrorMessage_NV"), u"") << c.What;
  }
  // A blank line between rows still fails.
  Init({});
  WriteAll(fDir.Join("s.csv"), kLine1 + "\r\n\r\n" + kLine1 + "\r\n");
  Set(u"ImportFile", fDir.Join("s.csv"));
  EXPECT_EQ(M.ReceiveBankStatement(), 0);
  EXPECT_EQ(Setting(u"Result_State"), u"N");
}

// A statement of 16 MB of line breaks is an empty statement; the blank
// lines waited as a text each until a row came (40 bytes a line: 8 MB of
// them took 361 MB). Measured in a fresh process as the growth of its peak
// memory while the statement is read: a few times the file, not forty.
TEST_F(PlavexModule, BlankLinesOfAStatementCostNoMemoryEach) {
  if (const char* path = std::getenv("PLAVEX_BLANK_STATEMENT")) {
    Init({});
    Set(u"ImportFile", path);
    struct stat st {};
    ::stat(path, &st);
    const long long before = PeakBytes();
    const int32_t size = M.ReceiveBankStatement();
    const long long grown = PeakBytes() - before;
    std::fprintf(stderr, "statement of %lld bytes: result %d, the peak grew by %lld bytes\n", (long long)st.st_size,
                 size, grown);
    std::fflush(nullptr);
    _exit(size > 0 && grown < 8 * (long long)st.st_size ? 0 : 1);  // the answer; nothing else matters here
  }
  const std::string path = fDir.Join("blank.csv");
  WriteAll(path, std::string(size_t(16) << 20, '\n'));
  EXPECT_TRUE(RunAgainWith("PlavexModule.BlankLinesOfAStatementCostNoMemoryEach", "PLAVEX_BLANK_STATEMENT", path));
}

// A statement in UTF-8 that would be read with a one-byte code page (the
// default one or one chosen) is refused: its letters would reach the
// statement as other characters ("Ăšhrada" for "Úhrada").
TEST_F(PlavexModule, Utf8ReadWithACodePageIsRefused) {
  struct Case {
    std::vector<TSetting> Settings;
    const char16_t* Encoding;
  } cases[] = {
      {{}, u"WINDOWS_1250"},
      {{Bool(u"SupportEncoding", true), Int(u"ImportEncoding", 2)}, u"ISO_8859_2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.Encoding));
    Init(c.Settings);
    WriteAll(fDir.Join("s.csv"), kStatement);  // UTF-8 with Slovak letters, no mark
    Set(u"ImportFile", fDir.Join("s.csv"));
    EXPECT_EQ(M.ReceiveBankStatement(), 0);
    EXPECT_EQ(Setting(u"ErrorMessage_NV"),
              u"VUB: Súbor výpisu " + fDir.U("s.csv") + u" je zrejme v kódovaní UTF-8, ale mal by sa čítať v kódovaní " +
                  c.Encoding + u" (na riadku 0 sú bajty C3 BA, v UTF-8 znak „ú“)" +
                  u": texty výpisu by neboli tie, ktoré zapísala banka. Import bude ukončený. Nastavte kódovanie "
                  u"vstupného súboru (SupportEncoding=1, ImportEncoding=1 pre UTF-8).");
    EXPECT_EQ(Setting(u"Result_State"), u"N");
  }
  // Read as UTF-8, it is the statement.
  Init({Bool(u"SupportEncoding", true), Int(u"ImportEncoding", 1)});
  WriteAll(fDir.Join("s.csv"), kStatement);
  Set(u"ImportFile", fDir.Join("s.csv"));
  EXPECT_GT(M.ReceiveBankStatement(), 0) << U8(Setting(u"ErrorMessage_NV"));
  // Plain ASCII and real code-page text are not refused nor warned about.
  const std::string ascii =
      "01.03.24,19-1234567899/0200,Platba,123456789,1100,\"-125,50\",EUR,0001234,0308,,05.03.24,faktura 1\r\n";
  for (const std::string& bytes : {ascii, Iconv(kStatement, "CP1250")}) {
    Init({});
    WriteAll(fDir.Join("s.csv"), bytes);
    EXPECT_GT(M.ReceiveBankStatement(), 0) << U8(Setting(u"ErrorMessage_NV"));
    EXPECT_EQ(Setting(u"ErrorMessage_NV").find(u"Upozornenie"), String::npos);
  }
}

TEST_F(PlavexModule, OnlyRegularFilesAreReadAsStatements) {
  ASSERT_EQ(::mkfifo(fDir.Join("fifo").c_str(), 0600), 0);
  fDir.MakeDir("folder");
  struct Case {
    std::string Path;
    String Message;
  } cases[] = {
      {fDir.Join("fifo"), u"Súbor " + fDir.U("fifo") + u" neexistuje."},
      {"/dev/zero", u"Súbor /dev/zero neexistuje."},
      {fDir.Join("folder"), u"Cesta " + fDir.U("folder") + u" vedie k adresáru, nie k súboru."},
  };
  for (const bool zipped : {false, true}) {
    for (const auto& c : cases) {
      Init({Bool(u"ZtHBDStatementZipped", zipped)});
      Set(u"ImportFile", c.Path);
      EXPECT_EQ(M.ReceiveBankStatement(), 0) << c.Path;
      EXPECT_EQ(Setting(u"ErrorMessage_NV"), c.Message) << c.Path;
      EXPECT_EQ(Setting(u"Result_State"), u"N") << c.Path;
    }
  }
}

TEST_F(PlavexModule, ReadingFailuresAreReportedAndKeepTheLastStatement) {
  Init({});
  WriteAll(fDir.Join("good.csv"), Iconv(kStatement, "CP1250"));
  Set(u"ImportFile", fDir.Join("good.csv"));
  const int32_t size = M.ReceiveBankStatement();
  ASSERT_GT(size, 0);
  const std::string first = Received(size);
  // An import encoding that names no code page.
  Init({Bool(u"SupportEncoding", true), Int(u"ImportEncoding", 9)});
  EXPECT_EQ(M.ReceiveBankStatement(), 0);
  const String message = Setting(u"ErrorMessage_NV");
  EXPECT_TRUE(message.starts_with(u"VUB: Pri spracovaní obsahu výpisu došlo k chybe:\r\n")) << U8(message);
  EXPECT_GT(message.size(), 60u);
  EXPECT_EQ(Setting(u"Result_State"), u"N");
  EXPECT_EQ(Received(size), first);
}

TEST_F(PlavexModule, ZippedStatementsInFolders) {
  const std::string statement = Iconv(kStatement, "CP1250");
  // An archive made of a folder: folder entries, files under it.
  {
    Scratch dir;
    MakeZip(dir.Join("v.zip"), {{"vypisy/", ""}, {"vypisy/marec/", ""}, {"vypisy/marec/stmt.csv", statement}});
    Init({Bool(u"ZtHBDStatementZipped", true)});
    Set(u"ImportFile", dir.Join("v.zip"));
    const int32_t size = M.ReceiveBankStatement();
    ASSERT_GT(size, 0) << U8(Setting(u"ErrorMessage_NV"));
    EXPECT_NE(Received(size).find(Utf16Bytes(U16(kStatementRows))), std::string::npos);
    const std::string unpacked = UnpackedInto(Setting(u"StatementFileName"), dir.Path(), "v");
    EXPECT_EQ(Setting(u"StatementFileName"), U16(unpacked + "/stmt.csv"));
    EXPECT_EQ(Setting(u"ErrorMessage_NV"), u"");
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"v.zip"});
  }
  // Two files of one bare name: refused, nothing written.
  {
    Scratch dir;
    MakeZip(dir.Join("v.zip"), {{"a/stmt.csv", statement}, {"b/stmt.csv", "other"}});
    Init({Bool(u"ZtHBDStatementZipped", true)});
    Set(u"ImportFile", dir.Join("v.zip"));
    EXPECT_EQ(M.ReceiveBankStatement(), 0);
    EXPECT_EQ(Setting(u"ErrorMessage_NV"),
              u"VUB: Nie je možné rozbaliť súbor b/stmt.csv. Archív obsahuje viac súborov s menom stmt.csv.");
    EXPECT_EQ(Setting(u"Result_State"), u"N");
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"v.zip"});
  }
  // Only folders: no files.
  {
    Scratch dir;
    MakeZip(dir.Join("v.zip"), {{"empty/", ""}});
    Init({Bool(u"ZtHBDStatementZipped", true)});
    Set(u"ImportFile", dir.Join("v.zip"));
    EXPECT_EQ(M.ReceiveBankStatement(), 0);
    EXPECT_EQ(Setting(u"ErrorMessage_NV"), u"VUB: Archív " + dir.U("v.zip") +
                                               u" neobsahuje žiadne súbory alebo je porušený. Import bude ukončený.");
  }
}

TEST_F(PlavexModule, AnArchiveOfOneStatementUnpacksItAndNamesTheOtherFiles) {
  const std::string statement = Iconv(kStatement, "CP1250");
  Scratch dir;
  MakeZip(dir.Join("v.zip"), {{"a.txt", "notes"}, {"x/b.csv", statement}});
  Init({Bool(u"ZtHBDStatementZipped", true), Str(u"ImportFileExt", u"csv")});
  Set(u"ImportFile", dir.Join("v.zip"));
  ASSERT_GT(M.ReceiveBankStatement(), 0) << U8(Setting(u"ErrorMessage_NV"));
  const std::string unpacked = UnpackedInto(Setting(u"StatementFileName"), dir.Path(), "v");
  EXPECT_EQ(Setting(u"StatementFileName"), U16(unpacked + "/b.csv"));
  EXPECT_EQ(Setting(u"ErrorMessage_NV"), u"Archív " + dir.U("v.zip") +
                                             u" obsahuje viac súborov; importovaný bol súbor b.csv, rozbalený do "
                                             u"zložky " +
                                             U16(unpacked) + u"/. Ostatné súbory archívu neboli rozbalené: a.txt");
  EXPECT_EQ(Setting(u"Result_State"), u"<none>");
  EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"v.zip"});
}

// An archive of two days' statements imported without windows: the
// statement XML carries one, and a host that moves the archive away after
// the import would lose the other, so the import is refused with the
// statements named and nothing unpacked; the same import names the archive
// in the tool's road as well.
TEST_F(PlavexModule, AnArchiveOfSeveralStatementsIsRefusedWithoutWindows) {
  const std::string statement = Iconv(kStatement, "CP1250");
  struct Case {
    const char* What;
    std::vector<std::pair<std::string, std::string>> Entries;
    const char* Ext;
    const char* Named;
  } cases[] = {
      {"two statements of the import extension", {{"a.txt", "notes"}, {"x/0103.csv", statement}, {"0203.CSV", statement}},
       "csv", "0103.csv, 0203.CSV"},
      {"two files, no extension set", {{"0103.txt", statement}, {"0203.txt", statement}}, "", "0103.txt, 0203.txt"},
      {"two files, none of the extension", {{"0103.txt", statement}, {"0203.txt", statement}}, "csv",
       "0103.txt, 0203.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    Scratch dir;
    MakeZip(dir.Join("v.zip"), c.Entries);
    Init({Bool(u"ZtHBDStatementZipped", true), Str(u"ImportFileExt", U16(c.Ext))});
    Set(u"ImportFile", dir.Join("v.zip"));
    EXPECT_EQ(M.ReceiveBankStatement(), 0);
    EXPECT_EQ(U8(Setting(u"ErrorMessage_NV")),
              "VUB: Archív " + dir.Join("v.zip") + " obsahuje viac výpisov: " + c.Named +
                  ". Import bez okien načíta jeden výpis; importujte každý výpis zo samostatného súboru alebo ho "
                  "vyberte v okne importu. Import bude ukončený.");
    EXPECT_EQ(Setting(u"Result_State"), u"N");
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"v.zip"});
  }
}

// Unpacking never replaces a file: not one beside the archive, not the
// archive itself, not what an earlier import unpacked.
TEST_F(PlavexModule, UnpackingAnArchiveReplacesNoFile) {
  const std::string statement = Iconv(kStatement, "CP1250");
  Scratch dir;
  WriteAll(dir.Join("b.csv"), "mine");
  MakeZip(dir.Join("two.zip"), {{"a.txt", "notes"}, {"b.csv", statement}});
  MakeZip(dir.Join("self.zip"), {{"self.zip", statement}});
  const std::string two = ReadAll(dir.Join("two.zip")), self = ReadAll(dir.Join("self.zip"));
  std::set<std::string> folders;
  for (const char* archive : {"two.zip", "self.zip", "two.zip"}) {
    SCOPED_TRACE(archive);
    Init({Bool(u"ZtHBDStatementZipped", true), Str(u"ImportFileExt", u"csv")});
    Set(u"ImportFile", dir.Join(archive));
    const int32_t size = M.ReceiveBankStatement();
    ASSERT_GT(size, 0) << U8(Setting(u"ErrorMessage_NV"));
    EXPECT_NE(Received(size).find(Utf16Bytes(U16(kStatementRows))), std::string::npos);
    // Each import unpacks into a folder of its own.
    const std::string stem = std::string(archive).substr(0, std::string(archive).find('.'));
    const std::string folder = UnpackedInto(Setting(u"StatementFileName"), dir.Path(), stem);
    EXPECT_FALSE(folder.empty()) << U8(Setting(u"StatementFileName"));
    folders.insert(folder);
  }
  EXPECT_EQ(folders.size(), 3u);
  EXPECT_EQ(ReadAll(dir.Join("b.csv")), "mine");
  EXPECT_EQ(ReadAll(dir.Join("two.zip")), two);
  EXPECT_EQ(ReadAll(dir.Join("self.zip")), self);
  // The copies went when their imports ended; nothing else did.
  EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"b.csv", "self.zip", "two.zip"}));
}

// The unpacked copy of an archive goes when the import ends, whatever the
// end (a statement that cannot be parsed as well), so that imports never
// pile copies up.
TEST_F(PlavexModule, TheUnpackedCopyOfAnArchiveGoesWhenTheImportEnds) {
  const std::string statement = Iconv(kStatement, "CP1250");
  Scratch dir;
  MakeZip(dir.Join("bad.zip"), {{"x.csv", "short,line"}});
  MakeZip(dir.Join("good.zip"), {{"x.csv", statement}});
  for (int i = 0; i < 3; ++i) {
    Init({Bool(u"ZtHBDStatementZipped", true)});
    Set(u"ImportFile", dir.Join("bad.zip"));
    EXPECT_EQ(M.ReceiveBankStatement(), 0);
    Set(u"ImportFile", dir.Join("good.zip"));
    EXPECT_GT(M.ReceiveBankStatement(), 0);
  }
  EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"bad.zip", "good.zip"}));
}

// The entries' count and the size of what would be unpacked are checked
// before anything is unpacked; an entry that yields more than it claims is
// not unpacked either.
TEST_F(PlavexModule, ArchiveLimitsAreCheckedBeforeAnythingIsUnpacked) {
  struct Case {
    const char* What;
    std::function<void(const std::string&)> Make;
    std::string Message;  // after "VUB: "; "%s" stands for the archive
  } cases[] = {
      {"1001 entries",
       [](const std::string& path) {
         std::vector<std::pair<std::string, std::string>> entries;
         for (int i = 0; i <= 1000; ++i) entries.emplace_back("e" + std::to_string(i) + ".csv", "");
         MakeZip(path, entries);
       },
       "Archív %s obsahuje 1001 položiek; spracovať je možné najviac 1000. Import bude ukončený."},
      {"a statement of 300 MiB",
       [](const std::string& path) { WriteAll(path, RawZip({{"big.csv", "01.03.24", 300u << 20}})); },
       "Súbory archívu %s by po rozbalení mali 314572800 bajtov; rozbaliť je možné najviac 268435456 bajtov. "
       "Import bude ukončený."},
      {"more bytes than recorded",
       [](const std::string& path) { WriteAll(path, RawZip({{"big.csv", std::string(100000, 'x'), 10}})); },
       "Nie je možné rozbaliť súbor big.csv. Obsah súboru v archíve je poškodený, zašifrovaný alebo dlhší, ako "
       "archív uvádza."},
      {"a symbolic link", [](const std::string& path) { WriteAll(path, RawZip({{"s.csv", "/etc/passwd", 11, true}})); },
       "Nie je možné rozbaliť súbor s.csv. Položka archívu nie je obyčajný súbor (odkaz alebo iný zvláštny súbor)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    Scratch dir;
    const std::string archive = dir.Join("v.zip");
    c.Make(archive);
    Init({Bool(u"ZtHBDStatementZipped", true)});
    Set(u"ImportFile", archive);
    EXPECT_EQ(M.ReceiveBankStatement(), 0);
    std::string message = c.Message;
    if (const size_t at = message.find("%s"); at != std::string::npos) message.replace(at, 2, archive);
    EXPECT_EQ(U8(Setting(u"ErrorMessage_NV")), "VUB: " + message);
    EXPECT_EQ(Setting(u"Result_State"), u"N");
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"v.zip"});
  }
  // A folder the archive cannot be unpacked into is named with the reason.
  Scratch dir;
  MakeZip(dir.Join("v.zip"), {{"a.csv", kStatement}});
  Init({Bool(u"ZtHBDStatementZipped", true)});
  Set(u"ImportFile", dir.Join("v.zip"));
  Set(u"ImportPath", "/proc/");
  EXPECT_EQ(M.ReceiveBankStatement(), 0);
  EXPECT_TRUE(U8(Setting(u"ErrorMessage_NV"))
                  .starts_with("VUB: Zložku na rozbalenie archívu " + dir.Join("v.zip") +
                               " nie je možné vytvoriť v adresári /proc/: "))
      << U8(Setting(u"ErrorMessage_NV"));
}

// A statement read as UTF-8 that is not (by the settings or after a UTF-8
// mark): refused, naming the first byte that is no UTF-8, its line and the
// likely encoding; read on, each such byte would have reached the statement
// as U+FFFD.
TEST_F(PlavexModule, StatementReadAsUtf8ThatIsNoneIsRefused) {
  const std::string ascii =
      "01.03.24,19-1234567899/0200,Platba,123456789,1100,\"-125,50\",EUR,0001234,0308,,05.03.24,faktura 1\r\n";
  const std::vector<TSetting> utf8Setting = {Bool(u"SupportEncoding", true), Int(u"ImportEncoding", 1)};
  struct Case {
    const char* What;
    std::string Bytes;
    std::vector<TSetting> Settings;
    int Line;  // -1: imported
    const char* Byte = "";
  } cases[] = {
      {"code page 1250", Iconv(kStatement, "CP1250"), utf8Setting, 0, "0xFA"},
      {"code page 1250 on the second line", ascii + Iconv(kStatement, "CP1250"), utf8Setting, 1, "0xFA"},
      {"cut at the end", ascii + ascii + "01.03.24,19-19/0200,a,1,0200,\"1,00\",EUR,1,2,3,,x\xE8", utf8Setting, 2,
       "0xE8"},
      {"cut after two bytes of three", ascii + "01.03.24,19-19/0200,a,1,0200,\"1,00\",EUR,1,2,3,,x\xE2\x82", utf8Setting,
       1, "0xE2"},
      {"after a UTF-8 mark", "\xEF\xBB\xBF" + ascii + Iconv(kStatement, "CP1250"), {}, 1, "0xFA"},
      // A character begun and broken off by an ASCII byte: the byte that
      // began it (0xDA before "h" of code page 1250 "Úhrada").
      {"a letter of code page 1250 before an ASCII one",
       ascii + Iconv("01.03.24,19-19/0200,\u00DAhrada,1,0200,\"1,00\",EUR,1,2,3,,x\r\n", "CP1250"), utf8Setting, 1,
       "0xDA"},
      {"UTF-8", kStatement, utf8Setting, -1},
      {"UTF-8 after a mark", "\xEF\xBB\xBF" + kStatement, {}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    Init(c.Settings);
    WriteAll(fDir.Join("s.csv"), c.Bytes);
    Set(u"ImportFile", fDir.Join("s.csv"));
    const int32_t size = M.ReceiveBankStatement();
    if (c.Line < 0) {
      ASSERT_GT(size, 0) << U8(Setting(u"ErrorMessage_NV"));
      EXPECT_EQ(Setting(u"ErrorMessage_NV"), u"");
      continue;
    }
    EXPECT_EQ(size, 0);
    EXPECT_EQ(U8(Setting(u"ErrorMessage_NV")),
              "VUB: Súbor výpisu " + fDir.Join("s.csv") + " nie je platný text v kódovaní UTF-8 (prvý chybný bajt, " +
                  c.Byte + ", je na riadku " + std::to_string(c.Line) +
                  "): texty výpisu by neboli tie, ktoré zapísala banka. Import bude ukončený. Súbor je zrejme v "
                  "kódovaní WINDOWS_1250; skontrolujte kódovanie vstupného súboru (ImportEncoding).");
    EXPECT_EQ(U8(Setting(u"Result_State")), "N");
  }
}

// A statement without rows is imported as the empty document, with a word.
TEST_F(PlavexModule, StatementWithoutRowsIsNamedInAWarning) {
  for (const std::string& bytes : {std::string(), std::string("\xEF\xBB\xBF"), std::string("\r\n  \r\n\t\n")}) {
    SCOPED_TRACE(bytes.size());
    Init({});
    WriteAll(fDir.Join("s.csv"), bytes);
    Set(u"ImportFile", fDir.Join("s.csv"));
    ASSERT_GT(M.ReceiveBankStatement(), 0) << U8(Setting(u"ErrorMessage_NV"));
    EXPECT_EQ(U8(Setting(u"ErrorMessage_NV")),
              "Upozornenie: súbor výpisu " + fDir.Join("s.csv") + " neobsahuje žiadne riadky.");
    EXPECT_EQ(Setting(u"Result_State"), u"<none>");
  }
}

// What a host reads back: the messages of the last export or import only;
// "Result_State" once "N" stays "N" until the host hands in its settings
// again.
TEST_F(PlavexModule, MessagesBelongToTheLastCallAndTheFailedStateStays) {
  Init({Str(u"ExportFileExt", u"CDF")});
  Set(u"ImportFile", fDir.Join("none.csv"));
  EXPECT_EQ(M.ReceiveBankStatement(), 0);
  EXPECT_EQ(Setting(u"Result_State"), u"N");
  Set(u"ExportPath", fDir.Path());
  ASSERT_EQ(Send(SampleOrder()), 1);
  EXPECT_TRUE(Setting(u"ErrorMessage_NV").starts_with(u"Bol vytvorený súbor")) << U8(Setting(u"ErrorMessage_NV"));
  EXPECT_EQ(Setting(u"ErrorMessage_NV").find(u"neexistuje"), String::npos);
  EXPECT_EQ(Setting(u"Result_State"), u"N");
  // An order that is no XML at all is reported after what is there.
  EXPECT_EQ(Send("not xml"), 0);
  EXPECT_TRUE(Setting(u"ErrorMessage_NV").starts_with(u"Bol vytvorený súbor"));
  EXPECT_NE(Setting(u"ErrorMessage_NV").find(u"\r\nPri exporte platobného príkazu došlo k chybe:"), String::npos);
  // The host's settings handed in again start clean.
  Init({Str(u"ExportFileExt", u"CDF")});
  EXPECT_EQ(Setting(u"Result_State"), u"<none>");
}

// The libraries that only some paths need (ICU for collation and code
// pages, libxml2 for order documents, certificates and digests, statement
// archives) are loaded on their first use: loading the module maps none of
// them. Checked in a fresh process of this program that
// loads the module and does nothing else.
TEST(PlavexModuleStart, LoadingMapsNoLibraryThatOnlySomePathsNeed) {
  static const char* const kLibraries[] = {"libicu", "libxml2", "libcrypto", "libzip"};
  if (!ModuleMissing().empty()) GTEST_SKIP() << ModuleMissing();
  const auto mapped = [] {
    std::set<std::string> names;
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
      if (const size_t slash = line.rfind('/'); slash != std::string::npos) names.insert(line.substr(slash + 1));
    return names;
  };
  if (std::getenv("PLAVEX_CHECK_START_MAPS")) {
    const std::set<std::string> before = mapped();
    void* module = ::dlopen(ModulePath().c_str(), RTLD_NOW | RTLD_LOCAL);
    int status = module ? 0 : 2;
    for (const std::string& name : mapped())
      for (const char* library : kLibraries)
        if (!before.count(name) && name.find(library) != std::string::npos) {
          std::fprintf(stderr, "mapped at load: %s\n", name.c_str());
          status = 1;
        }
    std::fflush(nullptr);
    _exit(status);  // the answer; nothing else of this process matters
  }
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::setenv("PLAVEX_CHECK_START_MAPS", "1", 1);
    ::execl("/proc/self/exe", "test_hbd", "--gtest_filter=PlavexModuleStart.LoadingMapsNoLibraryThatOnlySomePathsNeed",
            "--gtest_brief=1", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}
