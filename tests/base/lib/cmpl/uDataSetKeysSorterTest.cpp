// The key sorter of object data sets over fake business objects.
#include "base/lib/cmpl/uDataSetKeysSorter.h"

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "base/lib/Core/BusinessObjectFakes.h"
#include "zt/zrl/iZRLGuids.h"

namespace {

using namespace zt;
using botest::MakeKeys;
using botest::TFakeBusinessObject;
using botest::TFakeField;
using botest::TFakeMoniker;
using botest::TFakeObjectSpace;

const TGUID kSorterFirmClass = TGUID::Parse("{5C2E9A41-7B3D-4E8F-A061-2B4C6D8E0F13}");

// The name identifies the key, the expression says which field's value it sorts by. The tests
// depend on keeping the two apart.
TZtBusinessKeyDescRecord SorterKey(const char16_t* name, const char16_t* expression, TZtKeyDataType type,
                                   TZtBusinessKeyFlags flags = {}) {
  TZtBusinessKeyDescRecord r;
  r.SetName(name);
  r.SetExpression(expression);
  r.DataType = type;
  r.Flags = flags;
  return r;
}

// Firms with the keys ID (internal), FirmName (expression Name), Code
// (expression Number) and Number (expression Code): the data set's keys
// definition holds FirmName and Number.
struct TSorterFixture {
  IPtr<TFakeObjectSpace> space{NewObject<TFakeObjectSpace>()};
  // The data set calls back into this fixture for its object space and for order changes, so it
  // must not outlive the other members.
  std::unique_ptr<TZtObjectDataSet> ds = std::make_unique<TZtObjectDataSet>();
  Integer orderChanges = 0;

  void GetSpace(TObject*, IPtr<IZtObjectSpace>& result) { result = space; }
  void OrderChanged(TObject*) { ++orderChanges; }

  TSorterFixture() {
    // The class has to be registered before the dummy object is requested, since the space builds
    // objects from this entry.
    space->Classes[kSorterFirmClass] = {TFakeField(u"Name"), TFakeField(u"Code", dtInteger, 0)};
    auto dummy = IPtr<TFakeBusinessObject>(
        dynamic_cast<TFakeBusinessObject*>(space->GetDummyObject(kSorterFirmClass).get()));
    // The last two keys are crossed on purpose: Code sorts by Number and Number sorts by Code.
    // Code that confuses a key's name with its expression picks the wrong key.
    dummy->Keys = {SorterKey(u"ID", u"ID", ktString, {kfInternal}), SorterKey(u"FirmName", u"Name", ktString),
                   SorterKey(u"Code", u"Number", ktInteger), SorterKey(u"Number", u"Code", ktInteger)};
    ds->SetOnGetObjectSpace(MethodOf<&TSorterFixture::GetSpace>(this));
    ds->SetBusinessObjectCLSID(ZRLGuid::Pack(kSorterFirmClass));
    ds->SetKeysDefinition(MakeKeys({{u"FirmName", u"Name", ktString}, {u"Number", u"Code", ktInteger}}).get());
    ds->OnChangeOrder = MethodOf<&TSorterFixture::OrderChanged>(this);
    const char16_t* names[] = {u"Beta", u"Alfa", u"Gama"};
    // As text these would sort 2, 30, 4, as numbers 2, 4, 30. The difference shows whether the
    // integer key is compared as a number.
    const char16_t* codes[] = {u"2", u"30", u"4"};
    for (Integer i = 0; i < 3; ++i) {
      IPtr<TFakeBusinessObject> o = space->NewFake(kSorterFirmClass);
      o->Param(u"Name")->SetAsString(names[i]);
      o->Param(u"Code")->SetAsString(codes[i]);
      // The key values follow the order of the keys definition above, first FirmName, then Number.
      IPtr<TFakeMoniker> m(NewObject<TFakeMoniker>(o, std::vector<String>{names[i], codes[i]}));
      m->CLSID = kSorterFirmClass;
      ds->AddMoniker(m.get());
    }
  }
  // Destroys the data set while the whole fixture is still alive, because its handlers point here.
  ~TSorterFixture() { ds.reset(); }
  std::string Names() {
    std::string out;
    ds->First();
    while (!ds->Eof()) {
      // A blank follows each name, the last one too, so the expected texts end with one.
      out += U8(ds->FieldByName(u"Name")->AsString()) + " ";
      ds->Next();
    }
    return out;
  }
};

TEST(KeysSorter, AnObjectDataSetSortsByTheKeyAFieldStandsFor) {
  TSorterFixture f;
  f.ds->Open();
  EXPECT_EQ(f.Names(), "Beta Alfa Gama ");
  EXPECT_TRUE(f.ds->SortByField(u"Name", dssAscending));
  EXPECT_EQ(f.Names(), "Alfa Beta Gama ");
  // Orders count the keys of the data set's definition from 1: FirmName is 1 and Number is 2.
  EXPECT_EQ(f.ds->Collection()->GetOrder(), 1);
  EXPECT_EQ(f.orderChanges, 1);
  ASSERT_EQ(f.ds->GetSortingItemsCount(), 1);
  // The sorting item carries the name of the field that was asked for, not that of the key
  // FirmName.
  EXPECT_EQ(f.ds->GetSortingItems(0)->GetName(), u"Name");
  // "Code" is the expression of Number (numbers), not the key named Code.
  EXPECT_TRUE(f.ds->SortByField(u"Code", dssDescending));
  // Descending by number gives 30, 4, 2, that is Alfa, Gama, Beta. Compared as text it would be 4,
  // 30, 2 and Gama would lead.
  EXPECT_EQ(f.Names(), "Alfa Gama Beta ");
  EXPECT_EQ(f.ds->Collection()->GetOrder(), 2);
  EXPECT_TRUE(f.ds->Collection()->GetDescendingOrder());
}

TEST(KeysSorter, InternalUnknownAndUndefinedKeysCannotSort) {
  TSorterFixture f;
  f.ds->Open();
  EXPECT_TRUE(f.ds->CanSortField(u"Name"));
  // The field is called "Code"; the lower-case spelling shows that case does not matter.
  EXPECT_TRUE(f.ds->CanSortField(u"code"));
  EXPECT_FALSE(f.ds->CanSortField(u"ID"));  // internal
  EXPECT_FALSE(f.ds->CanSortField(u"Street"));  // no key
  // The key Code (expression Number) is no key of the data set's
  // definition, and an object data set adds none.
  EXPECT_FALSE(f.ds->CanSortField(u"Number"));
  // A field that cannot sort is answered with false, and no sorting item is left behind.
  EXPECT_FALSE(f.ds->SortByField(u"ID", dssAscending));
  EXPECT_EQ(f.ds->GetSortingItemsCount(), 0);

  IPtr<TZRLFieldsSortCrate> crate(NewObject<TZRLFieldsSortCrate>());
  crate->Add(u"Name", dssAscending, u"");
  crate->Add(u"Code", dssAscending, u"");
  // Each of the two fields can sort alone, so it is their combination that is refused: one key is
  // in force at a time.
  EXPECT_THROW(f.ds->SortData(crate.get()), EZRLDataSetSorterException);
}

TEST(KeysSorter, MappedFieldsSortByTheirKeyAndTheSortInForceNamesTheField) {
  TSorterFixture f;
  // Connects the field name Firm, which is neither a key nor an expression, with the key FirmName.
  f.ds->Mappings()->Add(u"Firm=FirmName");
  f.ds->Open();
  IPtr<IZRLSorter> own = f.ds->IOC()->NewAs<IZRLSorter>(ZtObjectDataSetSorterName);
  auto* sorter = dynamic_cast<TZtCustomDatasetKeysSorter*>(own.get());
  ASSERT_NE(sorter, nullptr);
  // These indexes fit the class's keys counted from 0: ID 0, FirmName 1, Code 2, Number 3. They
  // are not the order numbers of the collection. Field Number therefore gives 2, and the internal
  // ID gives -1.
  EXPECT_EQ(sorter->KeyIndexForField(u"Firm"), 1);
  EXPECT_EQ(sorter->KeyNameForField(u"Firm"), u"FirmName");
  EXPECT_EQ(sorter->KeyIndexForField(u"Number"), 2);  // the expression of Code wins
  EXPECT_EQ(sorter->KeyIndexForField(u"ID"), -1);
  EXPECT_TRUE(f.ds->SortByField(u"Firm", dssDescending));
  EXPECT_EQ(f.Names(), "Gama Beta Alfa ");
  EXPECT_EQ(f.ds->GetSortingItems(0)->GetName(), u"Firm");
  // The sort was made through the data set, yet the sorter reports it, again under the field's
  // name and not the key's.
  IPtr<IZRLFieldsSortCrate> current = sorter->GetCurrentSortCrate();
  ASSERT_EQ(current->GetCount(), 1);
  EXPECT_EQ(current->GetItems(0)->GetName(), u"Firm");
  EXPECT_EQ(current->GetItems(0)->GetSortingType(), dssDescending);
}

}  // namespace
