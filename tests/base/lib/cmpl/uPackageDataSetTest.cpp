// Package and compact data sets over packages of fake business objects.
#include "base/lib/cmpl/uPackageDataSet.h"

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "base/lib/Core/BusinessObjectFakes.h"
#include "zt/zrl/iZRLGuids.h"

namespace {

using namespace zt;
using botest::MakeKeys;
using botest::TFakeBusinessObject;
using botest::TFakeField;
using botest::TFakeObjectSpace;

// Runs package data sets, whose records stand for entries of a moniker package, and a compact data
// set that brings its own package. The fixture fills a package with three firms, hands it to the
// data set together with the space event, and lets tests open, seek and sort. Sorting by a class
// key missing from the package's definition adds that key to the package, unless the data set's
// event forbids it.
const TGUID kPkgDsFirmClass = TGUID::Parse("{2D4F6A8C-0E1B-4C3D-9F5A-7B9C1D3E5F70}");

TZtBusinessKeyDescRecord PkgDsKey(const char16_t* name, TZtKeyDataType type, TZtBusinessKeyFlags flags = {}) {
  TZtBusinessKeyDescRecord r;
  // Name and expression are the same, so each key reads the field it is named after.
  r.SetName(name);
  r.SetExpression(name);
  r.DataType = type;
  r.Flags = flags;
  return r;
}

// A package of three firms (OID, Name, Code) keyed by Name; the class also
// has the keys ID (internal) and Code.
struct TPackageDataSetFixture {
  IPtr<TFakeObjectSpace> space{NewObject<TFakeObjectSpace>()};
  TZtMonikerPackage package;
  std::unique_ptr<TZtPackageDataSet> ds = std::make_unique<TZtPackageDataSet>();
  Integer addedIndexes = 0;

  void GetSpace(TObject*, IPtr<IZtObjectSpace>& result) { result = space; }
  void IndexAdded(TObject*) { ++addedIndexes; }

  TPackageDataSetFixture() {
    space->Classes[kPkgDsFirmClass] = {TFakeField(u"Name"), TFakeField(u"Code", dtInteger, 0)};
    auto dummy = IPtr<TFakeBusinessObject>(
        dynamic_cast<TFakeBusinessObject*>(space->GetDummyObject(kPkgDsFirmClass).get()));
    // The class's keys are set on its dummy object. The package itself starts with Name only,
    // which leaves Code as a usable key that sorting has to add.
    dummy->Keys = {PkgDsKey(u"ID", ktString, {kfInternal}), PkgDsKey(u"Name", ktString),
                   PkgDsKey(u"Code", ktInteger)};
    package.SetBusinessObjectCLSID(kPkgDsFirmClass);
    package.KeysDefinition()->Assign(MakeKeys({{u"Name", u"Name", ktString}}).get());
    package.Add({u"0000000001", u"Beta", u"30"}, 0);
    package.Add({u"0000000002", u"Alfa", u"4"}, 0);
    package.Add({u"0000000003", u"Gama", u"10"}, 0);
    ds->SetPackage(&package);
    ds->SetOnGetObjectSpace(MethodOf<&TPackageDataSetFixture::GetSpace>(this));
    ds->SetAutoFill(true);
    ds->OnAddIndex = MethodOf<&TPackageDataSetFixture::IndexAdded>(this);
  }
  // The data set works over the package and the space, so it goes first, before either of them is
  // destroyed.
  ~TPackageDataSetFixture() { ds.reset(); }
  // The OIDs of the records in the data set's order.
  std::string Oids() {
    std::string out;
    ds->First();
    while (!ds->Eof()) {
      // The ids are ten characters long, so cutting off nine leaves the last digit: "0000000002"
      // becomes "2 ". The walk leaves the cursor at the end of the data set.
      out += U8(ds->CurrentObjectOID()).substr(9) + " ";
      ds->Next();
    }
    return out;
  }
};

TEST(PackageDataSet, OpensOverThePackagesEntriesAndSeeksThroughItsOidIndex) {
  TPackageDataSetFixture f;
  // The package has the space before Open, merely from setting the package and the event.
  EXPECT_EQ(f.package.ObjectSpace().get(), static_cast<IZtObjectSpace*>(f.space.get()));
  f.ds->Open();
  EXPECT_EQ(f.ds->RecordCount(), 3);
  EXPECT_EQ(f.Oids(), "1 2 3 ");
  EXPECT_EQ(f.ds->KeysDefinition().get(), f.package.KeysDefinition().get());
  EXPECT_EQ(f.ds->Collection()->GetKeysDefinition().get(), f.package.KeysDefinition().get());
  // Not indexed: the collection is searched.
  EXPECT_TRUE(f.ds->SeekID(u"0000000002"));
  EXPECT_EQ(f.ds->CurrentObjectOID(), u"0000000002");
  f.package.RebuildIndexes();
  EXPECT_TRUE(f.ds->SeekID(u"0000000003"));
  EXPECT_EQ(f.ds->CurrentObjectOID(), u"0000000003");
  EXPECT_FALSE(f.ds->SeekID(u"0000000009"));
  // An entry without an item in the collection is not found either.
  f.package.Add(u"0000000004");
  EXPECT_FALSE(f.ds->SeekID(u"0000000004"));
  f.ds->DeleteCookie(0);
  EXPECT_EQ(f.ds->RecordCount(), 2);
  // Cookie 3 is the fourth entry, "0000000004", which had no item until now. Two items are left
  // after the deletion, so the new one gets index 2.
  EXPECT_EQ(f.ds->AddCookie(3), 2);
}

TEST(PackageDataSet, WithoutAPackageEveryPackageReadFails) {
  TZtPackageDataSet ds;
  EXPECT_THROW(ds.Package(), EZtDatabaseError);
  EXPECT_THROW(ds.GetBusinessObjectCLSIDValue(), EZtDatabaseError);
  EXPECT_THROW(ds.Open(), Exception);
  TZtMonikerPackage package;
  ds.SetPackage(&package);
  // A package whose class was not set gives no keys to sort by, so the answer is false and not an
  // exception.
  EXPECT_FALSE(ds.CanSortField(u"Name"));  // the null class
}

TEST(PackageDataSet, SortingByAKeyTheDefinitionLacksAddsItToThePackageOnce) {
  TPackageDataSetFixture f;
  f.ds->Open();
  EXPECT_TRUE(f.ds->CanSortField(u"Code"));  // any usable key of the class
  // ID is a key of the class too, but its kfInternal flag keeps it from being offered for sorting.
  EXPECT_FALSE(f.ds->CanSortField(u"ID"));
  EXPECT_TRUE(f.ds->SortByField(u"Name", dssAscending));
  // By name the order is Alfa, Beta, Gama, which are entries 2, 1 and 3.
  EXPECT_EQ(f.Oids(), "2 1 3 ");
  EXPECT_EQ(f.addedIndexes, 0);
  EXPECT_TRUE(f.ds->SortByField(u"Code", dssDescending));
  // The codes are 30, 10 and 4 in descending order, entries 1, 3 and 2. Compared as text, "4"
  // would come first, so this also shows that the integer key type is used.
  EXPECT_EQ(f.Oids(), "1 3 2 ");
  EXPECT_EQ(f.addedIndexes, 1);
  EXPECT_EQ(f.package.KeysDefinition()->GetKeyDescriptions()->Count(), 2);
  EXPECT_TRUE(f.package.Indexed());
  EXPECT_TRUE(f.ds->SortByField(u"Name", dssAscending));
  // Code is in the definition by now, so going back to it adds nothing: one event and two key
  // descriptions remain.
  EXPECT_TRUE(f.ds->SortByField(u"Code", dssAscending));
  EXPECT_EQ(f.Oids(), "2 3 1 ");
  EXPECT_EQ(f.addedIndexes, 1);
  EXPECT_EQ(f.package.KeysDefinition()->GetKeyDescriptions()->Count(), 2);
  ASSERT_EQ(f.ds->GetSortingItemsCount(), 1);
  EXPECT_EQ(f.ds->GetSortingItems(0)->GetName(), u"Code");
}

TEST(PackageDataSet, AKeyMayBeAddedOnlyWhenTheDataSetAllows) {
  TPackageDataSetFixture f;
  struct TRefuse {
    bool Can() { return false; }
  } refuse;
  f.ds->OnCanAddIndex = MethodOf<&TRefuse::Can>(&refuse);
  f.ds->Open();
  EXPECT_FALSE(f.ds->SortByField(u"Code", dssAscending));
  // A refused key must leave everything as it was: the collection unsorted, the definition with
  // Name alone and no index event.
  EXPECT_FALSE(f.ds->Collection()->GetSorted());
  EXPECT_EQ(f.package.KeysDefinition()->GetKeyDescriptions()->Count(), 1);
  EXPECT_EQ(f.addedIndexes, 0);
}

TEST(CompactDataSet, OwnsItsPackageAndKeysItByKeyNames) {
  IPtr<TFakeObjectSpace> space{NewObject<TFakeObjectSpace>()};
  space->Classes[kPkgDsFirmClass] = {TFakeField(u"Name"), TFakeField(u"Code", dtInteger, 0)};
  auto dummy = IPtr<TFakeBusinessObject>(
      dynamic_cast<TFakeBusinessObject*>(space->GetDummyObject(kPkgDsFirmClass).get()));
  dummy->Keys = {PkgDsKey(u"ID", ktString, {kfInternal}), PkgDsKey(u"Name", ktString), PkgDsKey(u"Code", ktInteger)};
  struct TSpace {
    IPtr<TFakeObjectSpace> Space;
    void Get(TObject*, IPtr<IZtObjectSpace>& result) { result = Space; }
  } finder{space};
  // Declared after the space and the finder, so it is destroyed before them and can ask for the
  // space until its end.
  TZtCompactDataSet ds;
  ds.SetBusinessObjectCLSID(ZRLGuid::Pack(kPkgDsFirmClass));
  ds.KeyNames()->Add(u"Code");
  ds.SetMaxMonikers(7);
  EXPECT_EQ(ds.Package()->MaxMonikers(), 7);
  ds.SetOnGetObjectSpace(MethodOf<&TSpace::Get>(&finder));
  // Each entry holds the id and then the value of the one key, Code.
  ds.Package()->Add({u"0000000001", u"5"}, 0);
  ds.Package()->Add({u"0000000002", u"3"}, 0);
  ds.SetAutoFill(true);
  ds.Open();
  EXPECT_EQ(ds.RecordCount(), 2);
  rtl::TStringList names;
  ds.Package()->KeysDefinition()->FillKeyNames(&names);
  // The package's definition is built from KeyNames alone, so the class's other keys, ID and Name,
  // are not in it.
  EXPECT_EQ(U8(names.Text()), "Code\r\n");
  EXPECT_TRUE(ds.SortByField(u"Code", dssAscending));
  ds.First();
  // Code 3 sorts before Code 5, so the second entry added comes first.
  EXPECT_EQ(ds.CurrentObjectOID(), u"0000000002");
  EXPECT_THROW(ds.SetKeyNames(&names), Exception);  // only while closed
}

}  // namespace
