// The module loaded and unloaded a hundred times by a host that uses no ICU
// of its own (nor links the framework): every load runs the whole attach
// (the five project extensions, the own style applied twice: the style
// files lie beside the module) and every unload really unloads the module;
// ICU goes with it, and descriptors, threads and memory end as they were
// after the first few cycles. No log is written, which would cost more than
// the cycles themselves; that each of a hundred loads attaches completely
// the module-lifetime tests read in the log (uHBDSAProjectTest.cpp).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "HBDTestSupport.h"

namespace {

namespace fs = std::filesystem;

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

TEST(ModuleUnload, HundredFullAttachesAndDetachesInAHostWithoutIcuLeaveNothingBehind) {
  const std::string module = Env("PLAVEX_MODULE"), host = Env("PLAVEX_CYCLE_HOST");
  if (module.empty() || host.empty()) GTEST_SKIP() << "PLAVEX_MODULE or PLAVEX_CYCLE_HOST is not set";
  // A folder of its own with the style files, without ZANTOR.CFG.
  char pattern[] = "/tmp/plavex-unload-XXXXXX";
  const fs::path dir = ::mkdtemp(pattern);
  hbdtest::CopyModuleInto(dir.string());
  const std::string command = "'" + host + "' '" + (dir / "Plavex.hbd").string() + "' 100";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char line[512] = {};
  const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
  const int status = ::pclose(pipe);
  fs::remove_all(dir);
  ASSERT_TRUE(read) << "the host wrote nothing";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "host status " << status << ": " << line;
  int unloaded = -1, icu = -1, fds0 = 0, fds1 = 0, threads0 = 0, threads1 = 0;
  unsigned long long heap0 = 0, heap1 = 0;
  ASSERT_EQ(std::sscanf(line, "unloaded=%d icu=%d fds=%d,%d threads=%d,%d heap=%llu,%llu", &unloaded, &icu,
                        &fds0, &fds1, &threads0, &threads1, &heap0, &heap1),
            8)
      << line;
  EXPECT_EQ(unloaded, 1) << "a dlclose left the module loaded";
  EXPECT_EQ(icu, 0) << "ICU stayed loaded after the module";
  EXPECT_EQ(fds1, fds0) << line;
  EXPECT_EQ(threads1, threads0) << line;
  // 95 cycles: well below a kilobyte each (the loader's own bookkeeping
  // aside, nothing should stay at all).
  EXPECT_LT(heap1, heap0 + 95 * 1024) << line;

}

}  // namespace
