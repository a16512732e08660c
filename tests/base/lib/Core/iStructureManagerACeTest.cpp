/*
 * Exercises the global structure manager, which is reached only inside callbacks given to Read and
 * Write. The tests share this one manager, so each undoes its change: the first removes its
 * structure, the second initializes the manager again after finalizing it.
 */
#include "base/lib/Core/iStructureManagerACe.h"

#include <gtest/gtest.h>

namespace {

using namespace zt;

constexpr TGUID kManagedClass = TGUID::Parse("{0B7C5E2A-4F31-4A6D-8E90-2C1D3B4A5F6E}");

TEST(GlobalStructureManager, ReadAndWriteHandOutTheSameManager) {
  IZtStructureManager* read = nullptr;
  IZtStructureManager* written = nullptr;
  StructureManager::Read([&](IZtStructureManager* m) { read = m; });
  StructureManager::Write([&](IZtStructureManager* m) { written = m; });
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read, written);

  StructureManager::Write([](IZtStructureManager* m) {
    TZtBusinessFieldDescRecord f;
    f.Code = 1;
    f.Name = u"Name";
    f.DataType = dtString;
    m->GetStructureAs<IZtStructureDefinition>(kManagedClass)->RegisterField(f);
  });
  bool has = false;
  StructureManager::Read([&](IZtStructureManager* m) {
    has = m->GetStructureAs<IZtBOFieldsStructure>(kManagedClass)->HasField(1);
    IntfCast<IZtStructureManagerService>(m)->RemoveStructure(kManagedClass);
  });
  EXPECT_TRUE(has);
}

TEST(GlobalStructureManager, WithoutAManagerReadSkipsAndWriteGetsNil) {
  FinalizeStructureManager();
  bool readCalled = false;
  bool writeCalled = false;
  // Starts as a non-null pointer, so a null seen afterwards must have come from the Write
  // callback.
  IZtStructureManager* written = reinterpret_cast<IZtStructureManager*>(1);
  StructureManager::Read([&](IZtStructureManager*) { readCalled = true; });
  StructureManager::Write([&](IZtStructureManager* m) {
    writeCalled = true;
    written = m;
  });
  // Restored before the checks, so later tests find a manager whatever the checks report.
  InitializeStructureManager();
  EXPECT_FALSE(readCalled);
  EXPECT_TRUE(writeCalled);
  EXPECT_EQ(written, nullptr);
}

}  // namespace
