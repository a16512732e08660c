// Test program entry: the framework's units are initialised once around all
// test cases, as the module does around its host's calls.
#include <gtest/gtest.h>

#include <cstdio>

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
}  // namespace

int main(int argc, char** argv) {
  // A test that needs a process of its own (EXPECT_EXIT) gets the program
  // started afresh, with its units initialised anew, instead of a copy of
  // this process with whatever the tests before left in it (and its threads).
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new ShuffleSeedPrinter);
  ::testing::AddGlobalTestEnvironment(new UnitEnvironment);
  return RUN_ALL_TESTS();
}
