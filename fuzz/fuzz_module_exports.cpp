// The module Plavex.hbd loaded as a host loads it (dlopen) and driven only
// through its thirteen exports, in an order and with arguments the fuzzer
// chooses: settings blobs, payment orders, statement files (plain or
// zipped), extra properties and buffer sizes. No display and no person: the
// module runs non-interactively; its logs, registry and certificate stores
// are pointed into a scratch folder, and the folders it exports into and
// imports from are set there before every export and import.
//
// The input is a sequence of calls; each starts with one byte, the call
// (modulo 14), and takes its arguments from what follows: a byte for a
// buffer size, or a 16-bit little-endian length and that many bytes for a
// blob, an order or a statement.
//
// Settings may name commands to run after an export or before an import:
// this program refuses to start any process (its posix_spawn and
// posix_spawnp, which the module's calls reach, fail with EPERM), so no
// command of the fuzzer's making ever runs.
//
// No export may crash, hang, leak or let anything escape; a copy never
// writes past the buffer it is given, and copies are the start of the
// whole: the settings blob as GetPropertiesSize counts it, the received
// statement as ReceiveBankStatement sized it; nothing is written outside
// the scratch folder.
//
// Seeds: fuzz/corpus/module_exports.
#include <dlfcn.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FuzzFixedRun.h"
#include "Plavex.h"

namespace {

[[noreturn]] void Finding(const std::string& what) {
  std::fprintf(stderr, "fuzz finding: %s\n", what.c_str());
  std::abort();
}

// The thirteen exports, one table: the module's slots and their binding
// are made from it.
#define PLAVEX_FUZZ_EXPORTS(X)                                                                                  \
  X(GetDriverName) X(GetDriverID) X(GetBankInfo) X(GetSupportedStructureID) X(InitDriverProperties)              \
  X(EditProperties) X(GetPropertiesSize) X(GetPropertiesData) X(SendPaymentOrder) X(ReceiveBankStatement)        \
  X(GetReceivedData) X(GetWhoIsWho) X(SetExtraProperty)

struct TModule {
#define PLAVEX_FUZZ_SLOT(name) decltype(&::name) name = nullptr;
  PLAVEX_FUZZ_EXPORTS(PLAVEX_FUZZ_SLOT)
#undef PLAVEX_FUZZ_SLOT
};

TModule gM;
std::string gFolder;  // "out" (exports), "in" (imports), "state", "config"
constexpr uint8_t kGuard = 0xA5;
constexpr size_t kGuardBytes = 16;

template <class F>
void Bind(void* handle, F& f, const char* name) {
  f = reinterpret_cast<F>(::dlsym(handle, name));
  if (f == nullptr) Finding(std::string("the module has no export ") + name);
}

std::u16string U16(const std::string& s) {
  std::u16string out;
  for (unsigned char c : s) out.push_back(char16_t(c));
  return out;
}

void SetExtra(const char16_t* name, const std::string& value) {
  if (gM.SetExtraProperty(name, U16(value).c_str()) != 1) Finding("an extra property was not set");
}

// The input, consumed from the front.
struct TInput {
  const uint8_t* Data;
  size_t Size;
  bool Empty() const { return Size == 0; }
  uint8_t Byte() {
    if (Size == 0) return 0;
    --Size;
    return *Data++;
  }
  std::vector<uint8_t> Blob() {
    size_t n = size_t(Byte()) | size_t(Byte()) << 8;
    n = std::min(n, Size);
    std::vector<uint8_t> b(Data, Data + n);
    Data += n;
    Size -= n;
    return b;
  }
};

// A buffer of `size` bytes with guard bytes behind it.
struct TGuarded {
  std::vector<uint8_t> Bytes;
  size_t Size;
  explicit TGuarded(size_t size) : Bytes(size + kGuardBytes, kGuard), Size(size) {}
  uint8_t* Data() { return Bytes.data(); }
  void Check(const char* what) const {
    for (size_t i = Size; i < Bytes.size(); ++i)
      if (Bytes[i] != kGuard) Finding(std::string(what) + " wrote past its buffer");
  }
};

// A size around `whole`, chosen by `pick`.
int32_t SizeAround(int32_t whole, uint8_t pick) {
  switch (pick & 7) {
    case 0: return 0;
    case 1: return 1;
    case 2: return whole / 2;
    case 3: return whole - 1;
    case 4: return whole;
    case 5: return whole + 1;
    case 6: return -1;
    default: return int32_t(pick);
  }
}

std::vector<uint8_t> gReceived;  // what the last successful receive gave

void OnlyScratch() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(gFolder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name != "out" && name != "in" && name != "state" && name != "config")
      Finding("a file outside its folder: " + entry.path().string());
  }
}

void Empty(const std::string& folder) {
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  std::filesystem::create_directory(folder, ec);
}

void Call(uint8_t op, TInput& in) {
  switch (op % 14) {
    case 0: {
      const size_t bytes = in.Byte();
      TGuarded buf(bytes);
      const int32_t n = gM.GetDriverName(reinterpret_cast<char16_t*>(buf.Data()), int32_t(bytes));
      if (n < 0 || size_t(n) * 2 > bytes) Finding("GetDriverName counted beyond its buffer");
      buf.Check("GetDriverName");
      break;
    }
    case 1: {
      uint8_t guid[16 + kGuardBytes];
      std::memset(guid, kGuard, sizeof guid);
      gM.GetDriverID(guid);
      gM.GetDriverID(nullptr);
      for (size_t i = 16; i < sizeof guid; ++i)
        if (guid[i] != kGuard) Finding("GetDriverID wrote past its GUID");
      break;
    }
    case 2: (void)gM.GetBankInfo(); break;
    case 3:
      if (gM.GetSupportedStructureID() != 1) Finding("another structure version");
      break;
    case 4: {
      const uint8_t how = in.Byte();
      const std::vector<uint8_t> blob = in.Blob();
      if (how == 0xFF)
        (void)gM.InitDriverProperties(nullptr, int32_t(blob.size()));
      else if (how == 0xFE)
        (void)gM.InitDriverProperties(blob.data(), -1);
      else
        (void)gM.InitDriverProperties(blob.data(), int32_t(blob.size()));
      break;
    }
    case 5:
      if (gM.EditProperties() != 0) Finding("the settings dialog was shown without a person");
      break;
    case 6:
    case 7: {
      const int32_t whole = gM.GetPropertiesSize();
      if (whole < 0) Finding("a negative settings size");
      TGuarded all{size_t(whole)};
      if (gM.GetPropertiesData(all.Data(), whole) != whole) Finding("the settings blob was not copied whole");
      all.Check("GetPropertiesData");
      const int32_t size = SizeAround(whole, in.Byte());
      TGuarded part(size_t(std::max(size, 0)));
      const int32_t n = gM.GetPropertiesData(part.Data(), size);
      if (n != std::clamp(size, 0, whole)) Finding("a cut settings copy of the wrong size");
      if (n > 0 && std::memcmp(part.Data(), all.Data(), size_t(n)) != 0) Finding("a cut settings copy differs");
      part.Check("GetPropertiesData");
      if (gM.GetPropertiesData(nullptr, whole) != 0) Finding("settings copied into no buffer");
      break;
    }
    case 8: {
      const std::vector<uint8_t> order = in.Blob();
      SetExtra(u"ExportPath", gFolder + "/out");
      (void)gM.SendPaymentOrder(order.data(), int32_t(order.size()));
      Empty(gFolder + "/out");
      break;
    }
    case 9: {
      const uint8_t how = in.Byte();
      const std::vector<uint8_t> statement = in.Blob();
      Empty(gFolder + "/in");
      const std::string file = gFolder + "/in/" + ((how & 1) ? "statement.zip" : "statement.csv");
      {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(statement.data()), std::streamsize(statement.size()));
      }
      SetExtra(u"ImportPath", (how & 2) ? std::string() : gFolder + "/in");
      SetExtra(u"ImportFile", file);
      const int32_t size = gM.ReceiveBankStatement();
      if (size < 0) Finding("a negative statement size");
      if (size > 0) {
        TGuarded all{size_t(size)};
        if (gM.GetReceivedData(all.Data(), size) != size) Finding("the statement was not copied whole");
        all.Check("GetReceivedData");
        if (size < 2 || all.Bytes[0] != 0xFF || all.Bytes[1] != 0xFE) Finding("a statement without its mark");
        gReceived.assign(all.Bytes.begin(), all.Bytes.begin() + size);
      } else {
        // A failed receive keeps what was received before.
        TGuarded before(gReceived.size());
        if (gM.GetReceivedData(before.Data(), int32_t(gReceived.size())) != int32_t(gReceived.size()) ||
            !std::equal(gReceived.begin(), gReceived.end(), before.Bytes.begin()))
          Finding("a failed receive changed the received statement");
      }
      Empty(gFolder + "/in");
      break;
    }
    case 10: {
      const int32_t whole = int32_t(gReceived.size());
      const int32_t size = SizeAround(whole, in.Byte());
      TGuarded part(size_t(std::max(size, 0)));
      const int32_t n = gM.GetReceivedData(part.Data(), size);
      if (n < 0 || n > std::max(size, 0)) Finding("a received copy beyond its buffer");
      if (n > 0 && (size_t(n) > gReceived.size() || std::memcmp(part.Data(), gReceived.data(), size_t(n)) != 0))
        Finding("a cut received copy differs");
      part.Check("GetReceivedData");
      break;
    }
    case 11: (void)gM.GetWhoIsWho(); break;
    case 12: {
      static const char16_t* const kNames[] = {u"RunVisual", u"ExportFile", u"runvisual", u"Iný", u""};
      const uint8_t pick = in.Byte();
      const std::vector<uint8_t> value = in.Blob();
      std::u16string text;
      for (size_t i = 0; i + 1 < value.size(); i += 2) {
        const char16_t c = char16_t(value[i] | value[i + 1] << 8);
        if (c != 0) text.push_back(c);
      }
      if (gM.SetExtraProperty(kNames[pick % 5], text.c_str()) != 1) Finding("an extra property was not set");
      break;
    }
    default:
      if (gM.SetExtraProperty(nullptr, nullptr) != 1) Finding("an extra property without a name was refused");
      break;
  }
  OnlyScratch();
}

}  // namespace

// No process is started from this program.
extern "C" int posix_spawn(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*,
                           char* const[], char* const[]) {
  return EPERM;
}
extern "C" int posix_spawnp(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*,
                            char* const[], char* const[]) {
  return EPERM;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzrun::FixTheRun();
  // A fixed name where it is free (see MakeScratchFolder).
  const char* tmp = std::getenv("TMPDIR");
  gFolder = std::string(tmp && *tmp ? tmp : "/tmp") + "/plavex_fuzz_exports";
  if (::mkdir(gFolder.c_str(), 0700) != 0) {
    gFolder += "_XXXXXX";
    if (::mkdtemp(gFolder.data()) == nullptr) Finding("no scratch folder");
  }
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(gFolder, ec);
  });
  for (const char* sub : {"out", "in", "state", "config"}) std::filesystem::create_directory(gFolder + "/" + sub);
  // No person and no display; everything the module writes for itself
  // goes into the scratch folder.
  ::unsetenv("DISPLAY");
  ::unsetenv("PLAVEX_RESPONDER_SCRIPT");
  ::setenv("XDG_STATE_HOME", (gFolder + "/state").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (gFolder + "/state").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (gFolder + "/config").c_str(), 1);
  ::setenv("PLAVEX_REGISTRY_FILE", (gFolder + "/config/registry.ini").c_str(), 1);
  ::setenv("PLAVEX_CERT_ROOT", (gFolder + "/config").c_str(), 1);
  // The module's calls must reach this program's refusals.
  if (::dlsym(RTLD_DEFAULT, "posix_spawn") != reinterpret_cast<void*>(&posix_spawn) ||
      ::dlsym(RTLD_DEFAULT, "posix_spawnp") != reinterpret_cast<void*>(&posix_spawnp))
    Finding("the refusal of processes is not the one the module would reach");
  void* handle = ::dlopen(PLAVEX_FUZZ_MODULE, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) Finding(std::string("the module does not load: ") + ::dlerror());
#define PLAVEX_FUZZ_BIND(name) Bind(handle, gM.name, #name);
  PLAVEX_FUZZ_EXPORTS(PLAVEX_FUZZ_BIND)
#undef PLAVEX_FUZZ_BIND
  // The module started: it answers who it is.
  if (gM.GetWhoIsWho() == 0) Finding("the module's project did not start");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Every input starts from the module's empty settings, as a host that
  // hands in its settings first.
  (void)gM.InitDriverProperties(nullptr, 0);
  for (const char16_t* name : {u"RunVisual", u"ImportPath", u"ImportFile", u"ExportPath", u"ExportFile"})
    gM.SetExtraProperty(name, u"");
  gM.SetExtraProperty(u"RunVisual", u"N");
  TInput in{data, size};
  for (int calls = 0; !in.Empty() && calls < 64; ++calls) Call(in.Byte(), in);
  return 0;
}
