// Test program entry: the framework's units are initialised once around all
// test cases, as the module does around its host's calls.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "zt/zrl/uUnitList.h"

namespace {
class UnitEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { zt::ZtInitializeUnits(); }
  void TearDown() override { zt::ZtFinalizeUnits(); }
};

// The brief output leaves out the seed of a shuffled order: printed here, so
// that an order that failed can be run again.
class ShuffleSeedPrinter : public ::testing::EmptyTestEventListener {
 public:
  void OnTestIterationStart(const ::testing::UnitTest& unit, int iteration) override {
    if (!GTEST_FLAG_GET(shuffle) || !GTEST_FLAG_GET(brief)) return;
    std::printf("Shuffled: --gtest_shuffle --gtest_random_seed=%d (repetition %d)\n", unit.random_seed(),
                iteration + 1);
    std::fflush(stdout);
  }
};

// The folder testing::TempDir() names: one of this run's own, so that test
// programs running at once (ctest -j, or several people's runs on one
// machine) never write, read or remove each other's files under one name.
// It goes when the run has passed and stays, named, when a test failed.
// A TEST_TMPDIR given from outside is used as it stands and kept; the
// processes the program starts for its death tests find it so.
class TestTempDir {
 public:
  TestTempDir() {
    if (const char* given = std::getenv("TEST_TMPDIR"); given && *given) return;
    const char* base = std::getenv("TMPDIR");
    std::string path = std::string(base && *base == '/' ? base : "/tmp") + "/plavex-test.XXXXXX";
    if (!::mkdtemp(path.data())) return;  // testing::TempDir() keeps its own choice
    fPath = path;
    ::setenv("TEST_TMPDIR", fPath.c_str(), 1);
  }
  void Finish(bool passed) {
    if (fPath.empty()) return;
    if (passed) {
      std::error_code ignored;
      std::filesystem::remove_all(fPath, ignored);
    } else {
      std::printf("The tests' files are kept in %s\n", fPath.c_str());
    }
  }

 private:
  std::string fPath;
};
}  // namespace

int main(int argc, char** argv) {
  // The tests never use the display of the person who started them: those
  // that show windows on a display start an Xvfb of their own and name it
  // to what they run; a module loaded here, or a window of the kernel's
  // chosen by the environment, must not find the person's.
  ::unsetenv("DISPLAY");
  TestTempDir temp;
  // A test that needs a process of its own (EXPECT_EXIT) gets the program
  // started afresh, with its units initialised anew, instead of a copy of
  // this process with whatever the tests before left in it (and its threads).
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new ShuffleSeedPrinter);
  ::testing::AddGlobalTestEnvironment(new UnitEnvironment);
  const int result = RUN_ALL_TESTS();
  temp.Finish(result == 0);
  return result;
}
