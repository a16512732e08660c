/*
 * Covers string lists that carry an integer or an interface reference beside each string. The
 * integer cases check sorting by the attached value and the import of a platform string list whose
 * object slots hold numbers. The interface cases count live probe objects to show when the list
 * takes and gives up its references.
 */
#include <gtest/gtest.h>

#include <climits>

#include "platform/rtl/RtlStringList.h"
#include "zt/zrl/iGenericsCollectionsFactory.h"
#include "zt/zrl/iGenericsSpecializedCollectionsFactory.h"

namespace {

using namespace zt;

using Strings = std::vector<String>;

TEST(ZtIntegerStrings, SortDataValuesOrdersBySignedValue) {
  // INT_MAX minus INT_MIN does not fit in 32 bits, so a comparer that subtracts could put "max"
  // before "min"; the values must be compared directly.
  const struct {
    std::vector<std::pair<const char16_t*, Integer>> input;
    Strings expected;
  } cases[] = {
      {{{u"a", 3}, {u"b", 1}, {u"c", 2}}, {u"b", u"c", u"a"}},
      {{{u"big", 2000000000}, {u"neg", -5}}, {u"neg", u"big"}},        // signed, no subtraction
      {{{u"max", INT_MAX}, {u"min", INT_MIN}, {u"zero", 0}}, {u"min", u"zero", u"max"}},
      {{{u"only", 1}}, {u"only"}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    auto l = CFxSpecializedCollectionsFactory::NewIntegerStrings();
    for (auto [s, v] : c.input) l->AddData(s, v);
    l->SetSorted(false);
    l->SortDataValues();
    EXPECT_EQ(l->ToStringArray(), c.expected);
    // Each value is looked up through its string, which proves that the sort moved the pairs and
    // not just one half of them.
    for (auto [s, v] : c.input) EXPECT_EQ(l->GetDataValue(l->IndexOf(s)), v) << "keeps its value";
    EXPECT_FALSE(l->GetSorted());
  }
  // Sorted is not looked at: the order by value replaces the sorted order.
  auto sorted = CFxSpecializedCollectionsFactory::NewIntegerStrings();
  // With Sorted on, the strings go in as a, b; sorting by value then gives b (1), a (2), while the
  // flag still reads true.
  sorted->SetSorted(true);
  sorted->AddData(u"a", 2);
  sorted->AddData(u"b", 1);
  sorted->SortDataValues();
  EXPECT_EQ(sorted->ToStringArray(), (Strings{u"b", u"a"}));
  EXPECT_TRUE(sorted->GetSorted());
}

TEST(ZtIntegerStrings, AddStringsTakesObjectSlotsAsNumbers) {
  // The platform list has only an object pointer per string, so numbers travel cast to pointers; a
  // null slot reads as 0.
  TStringList platform;
  platform.AddObject(u"seven", ZRLTypeCast::NativeIntToTObject(7));
  platform.AddObject(u"none", nullptr);
  platform.AddObject(u"minus", ZRLTypeCast::NativeIntToTObject(-3));
  auto integers = CFxSpecializedCollectionsFactory::NewIntegerStrings();
  integers->AddStrings(&platform);
  EXPECT_EQ(integers->ToDataValuesArray(), (std::vector<Integer>{7, 0, -3}));
  // The general integer list ignores the object slots and fills in the default value, 0, for each
  // string.
  auto plain = CFxCollectionsFactory<Integer>::NewStrings();
  plain->AddStrings(&platform);
  EXPECT_EQ(plain->ToDataValuesArray(), (std::vector<Integer>{0, 0, 0}));
}

TEST(ZtIntegerStrings, AnswersForItsInterfaces) {
  auto l = CFxSpecializedCollectionsFactory::NewIntegerStrings();
  auto other = CFxSpecializedCollectionsFactory::NewIntegerStrings();
  l->Add(u"x");
  EXPECT_EQ(other->GetCount(), 0);
  IPtr<IZtStrings<Integer>> generic;
  ASSERT_TRUE(Supports(l, generic));
  EXPECT_EQ(generic->GetCount(), 1);
  IPtr<IZtIntegerStrings> back;
  ASSERT_TRUE(Supports(generic, back));
  EXPECT_FALSE(Supports(l.get(), IZtInterfaceStrings::IID));
}

// Number of probes alive; the constructor and destructor keep it, so a drop shows that the last
// reference was released.
int gAlive = 0;
struct ISpecProbe : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{2E7F4C18-93A5-4D6B-8F21-C0B5A7E4D913}");
};
class TSpecProbe : public TInterfacedObject, public virtual ISpecProbe {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, ISpecProbe)
  TSpecProbe() { ++gAlive; }
  ~TSpecProbe() override { --gAlive; }
};

TEST(ZtInterfaceStrings, HoldsCountedReferencesComparedByIdentity) {
  gAlive = 0;
  {
    auto l = CFxSpecializedCollectionsFactory::NewInterfaceStrings();
    IPtr<IInterface> a(NewObject<TSpecProbe>());
    IPtr<IInterface> b(NewObject<TSpecProbe>());
    l->AddData(u"a", a);
    l->AddData(u"b", b);
    EXPECT_EQ(l->IndexOfData(b), 1);
    EXPECT_EQ(l->IndexOfData(IPtr<IInterface>(NewObject<TSpecProbe>())), -1);  // an equal but other object
    a.Reset();
    EXPECT_EQ(gAlive, 2);  // the list keeps it
    // The local reference to this probe is already gone, so deleting the entry destroys the object
    // at once.
    l->Delete(0);
    EXPECT_EQ(gAlive, 1);
    IPtr<IInterface> out(NewObject<TSpecProbe>());
    EXPECT_FALSE(l->TryGetValue(u"missing", out));
    EXPECT_EQ(out, nullptr);  // cleared before the look-up
    TStringList platform;
    platform.AddObject(u"p", ZRLTypeCast::NativeIntToTObject(5));
    l->AddStrings(&platform);
    // Index 1 is the imported "p", behind the remaining "b". Its slot held the number 5, which
    // must not be taken for an interface pointer.
    EXPECT_EQ(l->GetDataValue(1), nullptr);
    EXPECT_TRUE(Supports(l.get(), IZtStrings<IPtr<IInterface>>::IID));
  }
  EXPECT_EQ(gAlive, 0);
}

}  // namespace
