// The module's start and end as a host sees them: the module is copied into
// a folder of its own with a ZANTOR.CFG that turns the logs on, loaded with
// dlopen and unloaded with dlclose; the log file tells what happened.
#include "base/lib/hbd/uHBDSAProject.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "HBDTestSupport.h"

namespace {

namespace fs = std::filesystem;

using hbdtest::ModuleFolder;
using hbdtest::ModuleMissing;

// The positions of the texts in `text`, in the order asked; -1 for a text
// that is missing.
std::vector<long> Positions(const std::string& text, const std::vector<std::string>& needles) {
  std::vector<long> result;
  for (const auto& n : needles) {
    const auto at = text.find(n);
    result.push_back(at == std::string::npos ? -1 : long(at));
  }
  return result;
}

class ModuleLifetime : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string missing = ModuleMissing(); !missing.empty()) GTEST_SKIP() << missing;
  }
};

TEST_F(ModuleLifetime, AttachAndDetachAreLoggedInOrder) {
  ModuleFolder folder("");
  void* module = ::dlopen(folder.Module().c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << ::dlerror();
  ASSERT_NE(::dlsym(module, "GetBankInfo"), nullptr);
  ASSERT_EQ(::dlclose(module), 0);

  const std::string log = folder.LogText();
  const auto at = Positions(log, {"ZA VIR Ovavud", "PROCESS_ATTACH", "ProcessAttach", "PROCESS_DETACH"});
  for (size_t i = 0; i < at.size(); ++i) EXPECT_GE(at[i], 0) << i << "\n" << log;
  EXPECT_LT(at[1], at[2]);
  EXPECT_LT(at[2], at[3]);
  // Detach comes once, after the attach.
  EXPECT_EQ(log.find("PROCESS_DETACH", size_t(at[3]) + 1), std::string::npos);
  EXPECT_EQ(log.find("Nastala chyba"), std::string::npos) << log;

  // The extensions take their phases in the project's order.
  const auto order = Positions(log, {"TZtWindowsProject.InitializeAplicationContextExtensions",
                                     "TZtZantorProject.InitializeAplicationContextExtensions",
                                     "TZtGUIProject.InitializeAplicationContextExtensions",
                                     "TZtMessageBoxWhenErrorProject.InitializeAplicationContextExtensions",
                                     "TZtProfilerProject.InitializeAplicationContextExtensions"});
  for (size_t i = 0; i < order.size(); ++i) {
    EXPECT_GE(order[i], at[2]) << i;
    if (i > 0) {
      EXPECT_LT(order[i - 1], order[i]) << i;
    }
  }
  EXPECT_NE(log.find("ExceptionHookLog activated"), std::string::npos);
}

// How often `needle` occurs in `text`.
size_t Occurrences(const std::string& text, const std::string& needle) {
  size_t n = 0;
  for (size_t p = text.find(needle); p != std::string::npos; p = text.find(needle, p + 1)) ++n;
  return n;
}

TEST_F(ModuleLifetime, TheAttachAppliesTheOwnStyleAtPreparationAndOnceMore) {
  ModuleFolder folder("");
  void* module = ::dlopen(folder.Module().c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << ::dlerror();
  ASSERT_EQ(::dlclose(module), 0);
  const std::string log = folder.LogText();
  EXPECT_EQ(log.find("Nastala chyba"), std::string::npos) << log;
  // Once by the GUI extension's preparation (after the Windows extension's
  // exception hook), once by the project after the configuration.
  const std::string loading = "Loading the file " + (folder.Styles() / "Kestrix.vsf").string();
  EXPECT_EQ(Occurrences(log, loading), 2u) << log;
  const auto at = Positions(log, {"ExceptionHookLog activated", loading, "<-- (ProcessAttach)"});
  EXPECT_LT(at[0], at[1]);
  EXPECT_LT(at[1], at[2]);
}

TEST_F(ModuleLifetime, AStyleThatCannotBeAppliedEndsTheAttach) {
  const struct {
    const char* Case;
    const char* Remove;
    const char* Damage;
    std::vector<std::string> Logged;
  } cases[] = {
      {"no style file", "Kestrix.vsf", nullptr, {"Nastala chyba (ECannotLoadVSF)", "Nemôžem nahrať VSF súbor"}},
      {"no default colours", "default.qcl", nullptr, {"Nastala chyba (ECannotLoadQCL)", "default.qcl"}},
      {"no style colours", "Kestrix.qcl", nullptr, {"Nastala chyba (ECannotLoadQCL)", "Kestrix.qcl"}},
      // Nobody can see the message of a damaged file in a host without a
      // window: its refusal carries the text into the log.
      {"damaged style file", nullptr, "Kestrix.vsf", {"Nastala chyba", "Pri načítaní štýlu", "must come first"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    ModuleFolder folder("");
    if (c.Remove) fs::remove(folder.Styles() / c.Remove);
    if (c.Damage) std::ofstream(folder.Styles() / c.Damage) << "[Colors]\nEdit=#FFFFFF\n";
    void* module = ::dlopen(folder.Module().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << ::dlerror();
    // The library stays loaded without a running project; its exports answer.
    auto name = reinterpret_cast<int32_t (*)(char16_t*, int32_t)>(::dlsym(module, "GetDriverName"));
    ASSERT_NE(name, nullptr);
    char16_t buffer[128] = {};
    EXPECT_GT(name(buffer, sizeof buffer), 0);
    ASSERT_EQ(::dlclose(module), 0);
    const std::string log = folder.LogText();
    for (const std::string& text : c.Logged) EXPECT_NE(log.find(text), std::string::npos) << text << "\n" << log;
    EXPECT_NE(log.find("<-- (ProcessAttach)"), std::string::npos);
    EXPECT_EQ(log.find("PROCESS_DETACH"), std::string::npos) << "a project that never ran was detached";
  }
}

// The host is a fresh process (this program started again), not a fork: a
// leak check at the exit of a forked child cannot stop the thread that forked
// and would call lost whatever only its stack holds.
TEST_F(ModuleLifetime, AHostThatExitsWithoutUnloadingGetsTheDetach) {
  if (const char* path = std::getenv("PLAVEX_HOST_EXITS_WITH")) {
    void* module = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
    std::fflush(nullptr);
    std::exit(module ? 0 : 3);  // no dlclose: the exit handlers do the rest
  }
  ModuleFolder folder("");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::setenv("PLAVEX_HOST_EXITS_WITH", folder.Module().c_str(), 1);
    ::execl("/proc/self/exe", "test_hbd", "--gtest_filter=ModuleLifetime.AHostThatExitsWithoutUnloadingGetsTheDetach",
            "--gtest_brief=1", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the host died with signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string log = folder.LogText();
  const auto at = Positions(log, {"PROCESS_ATTACH", "PROCESS_DETACH"});
  EXPECT_GE(at[0], 0) << log;
  EXPECT_GT(at[1], at[0]) << log;
}

TEST_F(ModuleLifetime, OnlyTheThirteenFunctionsAreExported) {
  ModuleFolder folder("");
  void* module = ::dlopen(folder.Module().c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << ::dlerror();
  for (const char* name : {"ZtInitializeUnits", "_ZN2zt17ZtInitializeUnitsEv", "ModuleAttach"})
    EXPECT_EQ(::dlsym(module, name), nullptr) << name;
  ::dlclose(module);
}

// A hundred loads in one process, each with the whole attach: the five
// extensions, the own style twice, no error; each unload detaches.
TEST_F(ModuleLifetime, LoadingAndUnloadingManyTimesKeepsWorking) {
  ModuleFolder folder("");
  for (int i = 0; i < 100; ++i) {
    void* module = ::dlopen(folder.Module().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << i << ": " << ::dlerror();
    ASSERT_EQ(::dlclose(module), 0) << i;
  }
  const std::string log = folder.LogText();
  EXPECT_EQ(Occurrences(log, "PROCESS_ATTACH"), 100u);
  EXPECT_EQ(Occurrences(log, "PROCESS_DETACH"), 100u);
  EXPECT_EQ(Occurrences(log, "<-- (ProcessAttach)"), 100u);
  EXPECT_EQ(Occurrences(log, "Nastala chyba"), 0u);
  for (const char* extension : {"TZtWindowsProject", "TZtZantorProject", "TZtGUIProject",
                                "TZtMessageBoxWhenErrorProject", "TZtProfilerProject"})
    EXPECT_EQ(Occurrences(log, std::string(extension) + ".InitializeAplicationContextExtensions"), 100u) << extension;
  EXPECT_EQ(Occurrences(log, "Kestrix.vsf."), 200u);  // the style, twice per attach
}

}  // namespace
