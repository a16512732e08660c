#include "zt/zrl/uVariantARC.h"

#include <gtest/gtest.h>

#include <vector>

#include "zt/zrl/uHelperTObject.h"

namespace {

using namespace zt;

std::vector<std::string> gEvents;

class TTracked : public TObject {
 public:
  explicit TTracked(const char* name) : fName(name) {}
  ~TTracked() override { gEvents.push_back(std::string("freed ") + fName); }

 private:
  const char* fName;
};

class TCounted : public TInterfacedObject {
 public:
  ~TCounted() override { gEvents.push_back("counted freed"); }
};

class VariantARC : public ::testing::Test {
 protected:
  void SetUp() override { gEvents.clear(); }
};

TEST_F(VariantARC, LastCopyFreesTheInstanceAfterNotifyingObservers) {
  auto* obj = new TTracked("a");
  Variant v1 = ZtARCVariant(obj);
  ASSERT_EQ(v1.VarType(), ZtARCVarType());
  TARCObserver* observer =
      ZtARCObserveFree(v1, [](TObject*) { gEvents.push_back("observed"); });
  ASSERT_NE(observer, nullptr);
  Variant v2 = v1;
  EXPECT_EQ(ZtARCRefCount(v1), 2);
  EXPECT_EQ(v2.AsInt64(), Int64(reinterpret_cast<NativeInt>(obj)));
  v1.Clear();
  EXPECT_TRUE(gEvents.empty());
  EXPECT_EQ(ZtARCRefCount(v2), 1);
  v2.Clear();  // the observer goes with the record
  EXPECT_EQ(gEvents, (std::vector<std::string>{"observed", "freed a"}));
}

TEST_F(VariantARC, ExpropriatedAndStillCountedInstancesAreNotFreed) {
  TTracked owned("owned");
  {
    Variant v = TObjectHelper::ToARCScriptingInstance(&owned);
    ZtARCExpropriate(v);
  }
  EXPECT_TRUE(gEvents.empty());

  IPtr<IInterface> keep(NewObject<TCounted>());  // count 1 through this reference
  {
    Variant v = ZtARCVariant(dynamic_cast<TObject*>(keep.get()));
  }
  EXPECT_TRUE(gEvents.empty());
  keep = nullptr;
  EXPECT_EQ(gEvents, (std::vector<std::string>{"counted freed"}));

  // a free procedure of one's own; its exception does not escape
  bool called = false;
  {
    Variant v = ZtARCVariant(&owned, [&called](TObject*) {
      called = true;
      throw Exception(u"boom");
    });
  }
  EXPECT_TRUE(called);
}

TEST_F(VariantARC, ConversionsOtherThanInt64AreRefused) {
  TTracked obj("c");
  Variant v = ZtARCVariant(&obj, [](TObject*) {});
  EXPECT_EQ(v.AsInt64(), Int64(reinterpret_cast<NativeInt>(&obj)));
  try {
    (void)v.AsString();
    FAIL();
  } catch (const EVariantARCUnsupportedCastTo& e) {
    EXPECT_EQ(e.Message(),
              String(u"Konverzia z variantov ARC typu do variantov typu 258 nie je podporovaná"));
  }
}

TEST_F(VariantARC, UseAfterReleaseElsewhereRaisesAndFreesNothing) {
  auto* obj = new TTracked("d");
  Variant v = ZtARCVariant(obj);
  Variant copy = v;
  PARCInfo info = ZtARCInfo(v);
  // Its owner frees it, and the guard reports the release.
  TARCInfo::ReleasedByARCGuard(info, obj);
  delete obj;
  EXPECT_THROW((void)copy.AsInt64(), EVariantARCUseAfterInstanceRelease);
  try {
    (void)copy.AsInt64();
  } catch (const EVariantARCUseAfterInstanceRelease& e) {
    EXPECT_EQ(e.Message().rfind(u"Objekt je použitý po svojom uvoľnení\r\n\r\nScripting type: ", 0), 0u);
    EXPECT_NE(e.Message().find(u", already released !!!"), String::npos);
  }
  gEvents.clear();
  v.Clear();
  copy.Clear();
  EXPECT_TRUE(gEvents.empty());  // not freed a second time
}

TEST_F(VariantARC, ComparisonByInstance) {
  TTracked a("a"), b("b");
  auto noFree = [](TObject*) {};
  const Variant va = ZtARCVariant(&a, noFree);
  const Variant va2 = va;
  const Variant va3 = ZtARCVariant(&a, noFree);
  const Variant vb = ZtARCVariant(&b, noFree);
  const Variant vnil = ZtARCVariant(nullptr, noFree);
  EXPECT_TRUE(VarSameValue(va, va2));
  EXPECT_TRUE(VarSameValue(va, va3));
  EXPECT_FALSE(VarSameValue(va, vb));
  const Variant zero = Variant(static_cast<unsigned char>(0));
  EXPECT_TRUE(VarSameValue(vnil, zero));
  EXPECT_FALSE(VarSameValue(va, zero));
  EXPECT_THROW(VarSameValue(va, Variant(u"x")), EVariantError);
}

}  // namespace
