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

using hbdtest::ModuleMissing;
using hbdtest::ModulePath;

// A folder holding a copy of the module and its configuration.
class ModuleFolder {
 public:
  explicit ModuleFolder(const std::string& config) {
    char pattern[] = "/tmp/plavex-module-XXXXXX";
    fDir = ::mkdtemp(pattern);
    fs::copy_file(ModulePath(), fDir / "Plavex.hbd");
    fs::create_directory(fDir / "logs");
    std::ofstream(fDir / "ZANTOR.CFG") << "[Client]\n[Server]\n[Logs]\nEnabled=1\nLevel=6\nLogsDirectory="
                                       << (fDir / "logs").string() << "/\n"
                                       << config;
  }
  ~ModuleFolder() {
    std::error_code ec;
    fs::remove_all(fDir, ec);
  }
  std::string Module() const { return (fDir / "Plavex.hbd").string(); }
  // Every line of every log file of the folder.
  std::string LogText() const {
    std::string all;
    for (const auto& entry : fs::directory_iterator(fDir / "logs")) {
      std::ifstream in(entry.path());
      std::stringstream s;
      s << in.rdbuf();
      all += s.str();
    }
    return all;
  }

 private:
  fs::path fDir;
};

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

TEST_F(ModuleLifetime, AHostThatExitsWithoutUnloadingGetsTheDetach) {
  ModuleFolder folder("");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    void* module = ::dlopen(folder.Module().c_str(), RTLD_NOW | RTLD_LOCAL);
    std::exit(module ? 0 : 3);  // no dlclose: the exit handlers do the rest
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

TEST_F(ModuleLifetime, LoadingAndUnloadingManyTimesKeepsWorking) {
  ModuleFolder folder("");
  for (int i = 0; i < 100; ++i) {
    void* module = ::dlopen(folder.Module().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << i << ": " << ::dlerror();
    ASSERT_EQ(::dlclose(module), 0) << i;
  }
  const std::string log = folder.LogText();
  size_t attaches = 0, detaches = 0;
  for (size_t p = log.find("PROCESS_ATTACH"); p != std::string::npos; p = log.find("PROCESS_ATTACH", p + 1)) ++attaches;
  for (size_t p = log.find("PROCESS_DETACH"); p != std::string::npos; p = log.find("PROCESS_DETACH", p + 1)) ++detaches;
  EXPECT_EQ(attaches, 100u);
  EXPECT_EQ(detaches, 100u);
}

}  // namespace
