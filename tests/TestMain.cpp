// Test program entry: the framework's units are initialised once around all
// test cases, as the module does around its host's calls.
#include <gtest/gtest.h>

#include "zt/zrl/uUnitList.h"

namespace {
class UnitEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { zt::ZtInitializeUnits(); }
  void TearDown() override { zt::ZtFinalizeUnits(); }
};
}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new UnitEnvironment);
  return RUN_ALL_TESTS();
}
