/*
 * Covers a package of business object entries addressed by cookies, its indexes over OID and keys,
 * and the collection items that read from it. TPackageFixture ties a package to an object space
 * and a two-key definition; Walk and Seek look into an index by its position, where 0 is the OID
 * and key n sits at n + 1. TPackageCollectionFixture puts a collection on top, whose items hold a
 * cookie and ask the package for everything else. Indexes must be rebuilt once before use, and a
 * key index is filled when it is first fetched.
 */
#include "base/lib/Core/uDataPkg.h"

#include <gtest/gtest.h>

#include "BusinessObjectFakes.h"
#include "TestSupport.h"
#include "base/lib/Core/uParams.h"
#include "base/lib/Core/uWaitWinObject.h"
#include "base/lib/cmpl/uDbUtil.h"
#include "platform/rtl/RtlStringList.h"
#include "zt/zrl/uInteractiveACe.h"

namespace {

using namespace zt;
using botest::MakeKeys;
using botest::TFakeBusinessObject;
using botest::TFakeField;
using botest::TFakeMoniker;
using botest::TFakeObjectSpace;

const TGUID kPkgFirmClass = TGUID::Parse("{7A1C0D2E-3B4F-4C5D-9E8F-1A2B3C4D5E6F}");

// Returns 0 when f raises no ZtError; exceptions of other types pass through.
Integer PackageErrorCode(const std::function<void()>& f) {
  try {
    f();
  } catch (const ZtError& e) {
    return e.ErrorCode();
  }
  return 0;
}

// Records what the package reports through its wait window.
class TRecordingWaitWin : public TZtQuietWaitWinObject {
 public:
  std::vector<std::string> Calls;
  void Start(StringView caption, StringView text, Integer, Integer) override {
    Calls.push_back("start " + U8(caption) + " | " + U8(text));
  }
  void SetText(StringView text) override { Calls.push_back("text " + U8(text)); }
  void Stop(Integer timeOut) override { Calls.push_back("stop " + std::to_string(timeOut)); }
};

// A package of firms with the keys Name (text) and Code (integer) over an
// object space that knows the class.
struct TPackageFixture {
  // Declared before the package, so it is destroyed after the package that refers to it.
  IPtr<TFakeObjectSpace> space{NewObject<TFakeObjectSpace>()};
  std::unique_ptr<TZtMonikerPackage> package{new TZtMonikerPackage()};

  TPackageFixture() {
    // The class knows the same two fields that the keys definition names, so keys can also be read
    // from an object.
    space->Classes[kPkgFirmClass] = {TFakeField(u"Name"), TFakeField(u"Code", dtInteger, 0)};
    package->SetObjectSpace(space.get());
    package->SetBusinessObjectCLSID(kPkgFirmClass);
    package->KeysDefinition()->Assign(MakeKeys({{u"Name", u"Name", ktString}, {u"Code", u"Code", ktInteger}}).get());
  }
  // The cookies the index of `position` walks, in key order.
  std::vector<NativeInt> Walk(Integer position) {
    std::vector<NativeInt> cookies;
    // Fetching a key index builds it if it is not active yet, so some tests call Walk just for
    // this effect and ignore the result.
    TZtPackageIndex* index = package->GetIndex(position);
    String key;
    NativeInt data = 0;
    for (bool ok = index->FirstKey(key, data); ok; ok = index->NextKey(key, data)) cookies.push_back(data);
    return cookies;
  }
  NativeInt Seek(Integer position, StringView key) {
    // Starts at -1, which is what the tests expect for a key that is not in the index; valid
    // cookies start at 0.
    NativeInt data = -1;
    package->GetIndex(position)->SeekKey(String(key), data);
    return data;
  }
};

// A cookie is the position at which an entry was added. Delete empties that position without
// closing the gap, so the other cookies keep their meaning: after deleting 1, the walk goes 0, 2,
// -1, Count stays 3 and UsedItemCount drops to 2. Clear is what starts the numbering again at 0.
TEST(MonikerPackage, CookiesStayValidWhileOtherEntriesGo) {
  TZtMonikerPackage package;
  EXPECT_EQ(package.GetFirstCookie(), -1);
  EXPECT_EQ(package.Add(u"A"), 0);
  EXPECT_EQ(package.Add(u"B"), 1);
  EXPECT_EQ(package.Add(u"C"), 2);
  package.Delete(1);
  EXPECT_EQ(package.GetFirstCookie(), 0);
  EXPECT_EQ(package.GetNextCookie(0), 2);
  EXPECT_EQ(package.GetNextCookie(2), -1);
  // Stepping on from an impossible cookie ends the walk with -1, whereas GetOID, Delete and
  // GetMoniker raise for one.
  EXPECT_EQ(package.GetNextCookie(-7), -1);
  EXPECT_EQ(package.UsedItemCount(), 2);
  EXPECT_EQ(package.Count(), 3);
  EXPECT_FALSE(package.IsValidCookie(1));
  EXPECT_FALSE(package.IsValidCookie(3));
  // A deleted cookie, one past the end and a negative one are treated alike.
  for (Integer cookie : {1, 3, -1}) {
    EXPECT_EQ(PackageErrorCode([&] { package.GetOID(cookie); }), ZtErrDataPackageInvalidCookie) << cookie;
    EXPECT_EQ(PackageErrorCode([&] { package.Delete(cookie); }), ZtErrDataPackageInvalidCookie) << cookie;
    EXPECT_EQ(PackageErrorCode([&] { package.GetMoniker(cookie); }), ZtErrDataPackageInvalidCookie) << cookie;
  }
  package.Clear();
  EXPECT_EQ(package.Count(), 0);
  EXPECT_EQ(package.Add(u"D"), 0);
}

TEST(MonikerPackage, RowsOfValuesGiveOidAndKeysAndFeedTheActiveKeyIndexes) {
  TPackageFixture f;
  f.package->RebuildIndexes();
  f.Walk(1);  // the Name index is active from now on
  // The second argument is the column of the OID, and the remaining values become the keys in
  // order. Column 0 gives OID "A" with keys "B" and "30".
  const Integer a = f.package->Add({u"A", u"B", u"30"}, 0);
  EXPECT_EQ(f.package->GetOID(a), u"A");
  EXPECT_EQ(f.package->GetKey(a, 0), u"B");
  EXPECT_EQ(f.package->GetKey(a, 1), u"30");
  // With the OID in column 1, "B2" is taken out and the keys are "A2" and "7", the values on
  // either side of it.
  const Integer b = f.package->Add({u"A2", u"B2", u"7"}, 1);
  EXPECT_EQ(f.package->GetOID(b), u"B2");
  EXPECT_EQ(f.package->GetKey(b, 0), u"A2");
  // The Name index was already active when the row was added, so this proves that Add feeds it and
  // that no later build did.
  EXPECT_EQ(f.Seek(1, u"A2"), b);
  EXPECT_EQ(f.Seek(0, u"B2"), b);
  EXPECT_EQ(f.package->GetKeyByName(u"code", b), u"7");
  EXPECT_EQ(f.package->GetKeyByExpression(u"CODE", a), u"30");
  // A single value is the OID whatever the ID column says; it has no keys.
  const Integer c = f.package->Add({u"ONLY"}, 3);
  EXPECT_EQ(f.package->GetOID(c), u"ONLY");
  EXPECT_EQ(f.package->GetKey(c, 0), u"");
  // An entry without keys answers any key number with an empty text. Entry a has two keys, so
  // asking it for a third raises an error.
  EXPECT_EQ(f.package->GetKey(c, 5), u"");
  EXPECT_EQ(PackageErrorCode([&] { f.package->GetKey(a, 2); }), ZtErrDataPackageGetKey);

  // The other overloads read their values in order.
  TZtParameters params;
  params.NewFromDataType(dtString, u"ID")->SetAsString(u"P1");
  params.NewFromDataType(dtString, u"Name")->SetAsString(u"Pe");
  params.NewFromDataType(dtInteger, u"Code")->SetAsInteger(12);
  // Works like a row of values: parameter 0 gives the OID and the others the keys, with the
  // integer 12 stored as the text "12".
  const Integer p = f.package->Add(&params, 0);
  EXPECT_EQ(f.package->GetOID(p), u"P1");
  EXPECT_EQ(f.package->GetKey(p, 1), u"12");
  // The Code index, built now, orders by number and leaves out the entry
  // without keys.
  EXPECT_EQ(f.Walk(2), (std::vector<NativeInt>{b, p, a}));
}

TEST(MonikerPackage, AFilterThatRejectsAnEntryLeavesItsCookieInvalid) {
  struct TRejectB {
    // Decides by the OID, so the entry has its values by the time the filter sees it.
    void Filter(TZtPackageItem* item, bool& accept) { accept = item->OID() != u"B"; }
  } filter;
  TZtMonikerPackage package;
  package.SetOnFilterItem(MethodOf<&TRejectB::Filter>(&filter));
  const Integer a = package.Add({u"A", u"x"}, 0);
  // Add still returns the cookie of the rejected entry, so a caller using a filter has to ask
  // IsValidCookie before going on with it.
  const Integer b = package.Add({u"B", u"y"}, 0);
  EXPECT_TRUE(package.IsValidCookie(a));
  EXPECT_FALSE(package.IsValidCookie(b));
  EXPECT_EQ(package.UsedItemCount(), 1);
  // The plain OID overload asks no filter.
  EXPECT_TRUE(package.IsValidCookie(package.Add(u"B")));
}

TEST(MonikerPackage, IndexAccessNeedsRebuiltIndexesAndAValidNumber) {
  TPackageFixture f;
  f.package->Add(u"A");
  // Having an entry is not enough: until RebuildIndexes has run, index access raises
  // ZtErrDataPackageNotIndexed.
  EXPECT_EQ(PackageErrorCode([&] { f.package->GetIndex(0); }), ZtErrDataPackageNotIndexed);
  EXPECT_EQ(PackageErrorCode([&] { f.package->GetIndexByKeyIndex(0); }), ZtErrDataPackageNotIndexed);
  f.package->RebuildIndexes();
  EXPECT_TRUE(f.package->Indexed());
  // One index for the OID and one for each of the two keys, so the valid numbers are 0 to 2.
  EXPECT_EQ(f.package->IndexCount(), 3);
  EXPECT_EQ(PackageErrorCode([&] { f.package->GetIndex(3); }), ZtErrDataPackageInvalidIndex);
  EXPECT_EQ(PackageErrorCode([&] { f.package->GetIndex(-1); }), ZtErrDataPackageInvalidIndex);
  // Key 1 is "Code", and its index is at 2 because the OID takes position 0. A key number with no
  // index gives -1 instead of an error.
  EXPECT_EQ(f.package->GetIndexByKeyIndex(1), 2);
  EXPECT_EQ(f.package->GetIndexByKeyIndex(2), -1);
  EXPECT_EQ(f.package->GetIndexByExpression(u"name"), 1);
  EXPECT_EQ(f.package->GetIndexByExpression(u"none"), -1);
  // Names are matched without regard to case.
  EXPECT_EQ(f.package->IndexByName(u"CODE"), f.package->GetIndex(2));
  EXPECT_TRUE(f.package->GetIndex(0)->Active());
  EXPECT_FALSE(f.package->IndexByName(u"Name")->Active());  // built when first used

  // Clear takes the indexes out of use but keeps the objects. After the next rebuild the old OID
  // "A" must no longer be found in them.
  f.package->Clear();
  EXPECT_FALSE(f.package->Indexed());
  EXPECT_EQ(f.package->IndexCount(), 3);  // kept, inactive
  const Integer b = f.package->Add(u"B");
  f.package->RebuildIndexes();
  EXPECT_EQ(f.Seek(0, u"B"), b);
  EXPECT_EQ(f.Seek(0, u"A"), -1);
}

TEST(MonikerPackage, TheOidIndexRefusesDuplicatesAndAFailedAddLeavesNothing) {
  TPackageFixture f;
  f.package->RebuildIndexes();
  // Activates the Name index, so that a failed Add has more than the OID index to clean up.
  f.Walk(1);
  const Integer a = f.package->Add({u"A", u"Name A", u"1"}, 0);
  EXPECT_EQ(PackageErrorCode([&] { f.package->Add({u"A", u"Name B", u"2"}, 0); }), ZtErrDataPackageAddKey);
  EXPECT_EQ(PackageErrorCode([&] { f.package->Add(u"A"); }), ZtErrDataPackageAddKey);
  EXPECT_EQ(f.package->UsedItemCount(), 1);
  EXPECT_EQ(f.Walk(1), (std::vector<NativeInt>{a}));  // "Name B" was taken out again

  // A duplicate new OID is refused and the old one stays found.
  const Integer b = f.package->Add({u"B", u"Name B", u"2"}, 0);
  // The failed change must leave b under its old OID, so both "B" and "A" are looked up
  // afterwards.
  EXPECT_EQ(PackageErrorCode([&] { f.package->SetOID(b, u"A"); }), ZtErrDataPackageAddKey);
  EXPECT_EQ(f.Seek(0, u"B"), b);
  EXPECT_EQ(f.Seek(0, u"A"), a);
  f.package->SetOID(b, u"C");
  EXPECT_EQ(f.Seek(0, u"C"), b);
  // After a successful change the old OID must be gone, or a lookup would lead to an entry that
  // now has another one.
  EXPECT_EQ(f.Seek(0, u"B"), -1);
}

TEST(MonikerPackage, DeletingAndChangingKeysKeepTheIndexesInStep) {
  TPackageFixture f;
  const Integer a = f.package->Add({u"A", u"Beta", u"2"}, 0);
  const Integer b = f.package->Add({u"B", u"Alfa", u"1"}, 0);
  const Integer c = f.package->Add(u"C");  // no keys: in no key index
  // Runs after the entries were added, so the indexes are filled from existing entries here and
  // not by Add.
  f.package->RebuildIndexes();
  EXPECT_EQ(f.Walk(1), (std::vector<NativeInt>{b, a}));
  // Entry a goes from "Beta" to "Aaa" and so moves in front of "Alfa", in an index that is already
  // active.
  f.package->SetKey(a, 0, u"Aaa");
  EXPECT_EQ(f.Walk(1), (std::vector<NativeInt>{a, b}));
  f.package->SetKey(c, 0, u"Zeta");  // the entry's keys grow into the index
  EXPECT_EQ(f.Walk(1), (std::vector<NativeInt>{a, b, c}));
  f.package->Delete(a);
  // c had joined the Name index through SetKey, so deleting it must take it out there as well as
  // from the OID index.
  f.package->Delete(c);
  EXPECT_EQ(f.Walk(1), (std::vector<NativeInt>{b}));
  EXPECT_EQ(f.Walk(0), (std::vector<NativeInt>{b}));
}

TEST(MonikerPackage, CloneRenumbersTheValidEntries) {
  TPackageFixture f;
  f.package->Add({u"A", u"Alfa", u"1"}, 0);
  f.package->Add(u"B");
  f.package->Add({u"C", u"Gama", u"3"}, 0);
  f.package->Delete(1);
  f.package->RebuildIndexes();
  // The caller owns the clone, hence the unique_ptr.
  std::unique_ptr<TZtMonikerPackage> clone(f.package->Clone());
  EXPECT_EQ(clone->Count(), 2);
  EXPECT_EQ(clone->GetOID(0), u"A");
  // Entry C had cookie 2 in the source and gets 1 here, because the deleted entry is not copied.
  // Cookies of the source are therefore no use in the clone.
  EXPECT_EQ(clone->GetOID(1), u"C");
  EXPECT_EQ(clone->GetKey(1, 0), u"Gama");
  EXPECT_TRUE(clone->Indexed());
  NativeInt found = -1;
  EXPECT_TRUE(clone->GetIndex(0)->SeekKey(u"C", found));
  // The clone's index returns the new cookie and not the 2 of the source.
  EXPECT_EQ(found, 1);
  // The definition and the object space are shared and not copied, so a key description changed
  // through one package is seen by the other.
  EXPECT_EQ(clone->KeysDefinition().get(), f.package->KeysDefinition().get());
  EXPECT_EQ(clone->ObjectSpace().get(), f.package->ObjectSpace().get());
}

TEST(MonikerPackage, UnknownKeysNameTheKeyOrTheExpression) {
  TPackageFixture f;
  const Integer a = f.package->Add(u"A");
  try {
    f.package->GetKeyByExpression(u"Firm.Street", a);
    FAIL();
  } catch (const ZtError& e) {
    EXPECT_EQ(e.ErrorCode(), ZtErrDataPackageUnknownKey);
    // Checks a part of the message, since more text follows the opening bracket.
    EXPECT_NE(Msg(e).find("V package není klíč Expression=Firm.Street ("), std::string::npos) << Msg(e);
  }
  try {
    // The first argument is the filter text, which is placed in front of the message about the
    // unknown key.
    f.package->GetKeyByName(u"Street = 'x'", u"Street", a);
    FAIL();
  } catch (const ZtError& e) {
    EXPECT_EQ(e.ErrorCode(), ZtErrDataPackageUnknownKey);
    // Searching backward from position 0 can match just at the start, so this tests that the
    // message begins with the filter text.
    EXPECT_EQ(Msg(e).rfind("Nie je možné filtrovať za \"Street = 'x'\".", 0), 0u) << Msg(e);
    EXPECT_NE(Msg(e).find("V package není klíč Street"), std::string::npos);
  }
  // "Name" is a known key, so the error here comes from the cookie alone.
  EXPECT_EQ(PackageErrorCode([&] { f.package->GetKeyByName(u"f", u"Name", 9); }), ZtErrDataPackageInvalidCookie);
}

TEST(MonikerPackage, MonikersOpenOnDemandAndTheOldestUnusedOnesClose) {
  TPackageFixture f;
  for (Integer i = 0; i < 201; ++i) f.package->Add(f.space->NextId());
  // Holding this pointer keeps the moniker in use outside the package, which must save it from
  // being closed further down.
  IPtr<IZtBusinessMoniker> held = f.package->GetMoniker(0);
  auto* fake = dynamic_cast<TFakeMoniker*>(held.get());
  ASSERT_NE(fake, nullptr);
  EXPECT_EQ(fake->ConnectedTo, static_cast<IInterface*>(f.space.get()));
  EXPECT_EQ(fake->OID, f.package->GetOID(0));
  EXPECT_EQ(f.package->GetMoniker(0).get(), held.get());  // kept while open
  // The object of entry 1 has unsaved changes.
  dynamic_cast<TFakeMoniker*>(f.package->GetMoniker(1).get())->Object->State = {osUpdated};
  // With 0 and 1 this makes 200 open monikers, the most the package keeps before it starts
  // closing.
  for (Integer cookie = 2; cookie < 200; ++cookie) f.package->GetMoniker(cookie);
  EXPECT_EQ(f.package->OpenedCookies().size(), 200u);
  f.package->GetMoniker(200);  // the 201st
  const std::vector<Integer>& opened = f.package->OpenedCookies();
  // Opening the 201st brings the number down to 100: entries 0 and 1 stay because they are in use
  // or modified, and with 103 to 200 that is 2 + 98.
  ASSERT_EQ(opened.size(), 100u);
  EXPECT_EQ(opened[0], 0);  // held by the test
  EXPECT_EQ(opened[1], 1);  // modified
  EXPECT_EQ(opened[2], 103);  // 101 closed, 2 to 102
  EXPECT_EQ(opened.back(), 200);
  EXPECT_EQ(f.package->Item(2)->Moniker(), nullptr);
  EXPECT_NE(f.package->Item(150)->Moniker(), nullptr);
}

TEST(MonikerPackage, AnEntryAddedWithItsMonikerReadsItsKeysFromTheObject) {
  TPackageFixture f;
  f.package->RebuildIndexes();
  // Activates the Code index while the package is empty, so the entry has to enter it through Add.
  f.Walk(2);
  IPtr<TFakeBusinessObject> object = f.space->NewFake(kPkgFirmClass);
  object->Param(u"Name")->SetAsString(u"Alfa");
  object->Param(u"Code")->SetAsInteger(5);
  IPtr<TFakeMoniker> moniker(NewObject<TFakeMoniker>(object));
  // No values are passed: the keys are read from the object's fields "Name" and "Code".
  const Integer cookie = f.package->Add(moniker.get());
  EXPECT_EQ(f.package->GetKey(cookie, 0), u"Alfa");
  EXPECT_EQ(f.Seek(2, u"5"), cookie);
  EXPECT_EQ(f.package->OpenedCookies(), (std::vector<Integer>{cookie}));
  // A later change of the object moves the entry in the active indexes.
  object->Param(u"Code")->SetAsInteger(9);
  // Reads the keys from the object again and moves the entry in the active index, so 5 is no
  // longer found and 9 is.
  f.package->PopulateKeys(cookie, false);
  EXPECT_EQ(f.Seek(2, u"5"), -1);
  EXPECT_EQ(f.Seek(2, u"9"), cookie);

  IPtr<IZtBusinessMoniker> withKeys = f.package->GetMonikerWithKeys(cookie);
  EXPECT_EQ(moniker->Definition.get(), f.package->KeysDefinition().get());
  // GetMonikerWithKeys hands the moniker the package's definition and the current key values, here
  // with 9 and not the first 5.
  EXPECT_EQ(moniker->Keys, (std::vector<String>{u"Alfa", u"9"}));
}

TEST(MonikerPackage, DefaultKeysDefinitionTakesDefaultInternalAndCustomKeysTheClassKnows) {
  TPackageFixture f;
  auto key = [](const char16_t* name, TZtBusinessKeyFlags flags) {
    TZtBusinessKeyDescRecord r;
    r.SetName(name);
    r.SetExpression(name);
    r.DataType = ktString;
    r.Flags = flags;
    return r;
  };
  // The keys set on this object have to reach the package through the object space, so the test
  // relies on the space returning the same dummy again.
  auto dummy = IPtr<TFakeBusinessObject>(
      dynamic_cast<TFakeBusinessObject*>(f.space->GetDummyObject(kPkgFirmClass).get()));
  dummy->Keys = {key(u"ID", {kfInternal}), key(u"Name", {kfDefault}), key(u"Code", {}), key(u"Street", {}),
                 key(u"City", {})};
  struct TCustom : TInterfacedObject, virtual IZtMonikerPackageCustomKeys {
    ZT_INTERFACE_TABLE(TInterfacedObject, IZtMonikerPackageCustomKeys)
    void Add(rtl::TStrings* names) override {
      // The custom list may name keys the class does not know: "City" is taken, "Unknown" is left
      // out without an error.
      names->Add(u"City");
      names->Add(u"Unknown");
    }
  };
  IPtr<IZtMonikerPackageCustomKeys> custom(NewObject<TCustom>());
  rtl::TStringList defaults;
  defaults.Add(u"Code");
  defaults.Add(u"Nope");
  String defaultKey = u"Street";
  f.package->SetDefaultKeysDefinition(kPkgFirmClass, &defaults, defaultKey, custom.get());
  rtl::TStringList names;
  f.package->KeysDefinition()->FillKeyNames(&names);
  // The order shows the steps: the given defaults first (Code; Nope is unknown), then the internal
  // and default keys in class order (ID, Name), then the custom key City, and last the default key
  // Street, which no other step had added.
  EXPECT_EQ(U8(names.Text()), "Code\r\nID\r\nName\r\nCity\r\nStreet\r\n");
  EXPECT_EQ(defaultKey, u"Street");

  String missing = u"Nope";
  // The default key is passed by reference and may be replaced. "Nope" is unknown, so it becomes
  // "Name"; "ID" comes earlier but is internal.
  f.package->SetDefaultKeysDefinition(kPkgFirmClass, nullptr, missing, custom.get());
  EXPECT_EQ(missing, u"Name");  // the first key that is not internal
}

TEST(MonikerPackage, BuildingAnIndexReportsThroughTheWaitWindow) {
  IPtr<TRecordingWaitWin> recorder(NewObject<TRecordingWaitWin>());
  TZtWaitWinObjectMaker previous =
      CFxWaitWinObjectFactory::SetMaker([&] { return IPtr<IZtWaitWinObject>(recorder.get()); });
  TPackageFixture f;
  // Restored at once because the maker is shared by the whole process. The package keeps the
  // recorder, which it took while the fixture was being constructed.
  CFxWaitWinObjectFactory::SetMaker(previous);
  f.package->SetDescription(u"Firmy");
  // Leaves one key, so index 1 is the Name index and its display name appears in the texts below.
  f.package->KeysDefinition()->GetKeyDescriptions()->Clear();
  TZtBusinessKeyDescRecord name;
  name.SetName(u"Name");
  name.SetDisplayName(u"Názov");
  name.DataType = ktString;
  f.package->KeysDefinition()->GetKeyDescriptions()->Add(name);
  f.package->Add({u"A", u"x"}, 0);
  struct TProfiler {
    std::vector<std::string> Calls;
    void Enter(StringView m) { Calls.push_back("enter " + U8(m)); }
    void Exit(StringView m) { Calls.push_back("exit " + U8(m)); }
  } profiler;
  f.package->SetOnProfilerEnterProc(MethodOf<&TProfiler::Enter>(&profiler));
  f.package->SetOnProfilerExitProc(MethodOf<&TProfiler::Exit>(&profiler));
  f.package->RebuildIndexes();
  // RebuildIndexes may have reported work of its own; clearing both lists leaves what the first
  // use of index 1 adds.
  recorder->Calls.clear();
  profiler.Calls.clear();
  f.package->GetIndex(1);
  // The sort opens its window inside that of the loading step, so two starts are followed by two
  // stops.
  EXPECT_EQ(recorder->Calls, (std::vector<std::string>{
                                 "start Balíček - Firmy | Načítanie dát kľúča - Názov...",
                                 "text Načítanie dát kľúča - Názov - 1",
                                 "start Balíček - Firmy | Triedim kľúč - Názov",
                                 "stop 100",
                                 "stop 100",
                             }));
  EXPECT_EQ(profiler.Calls, (std::vector<std::string>{"enter Index_DoEndBuild", "exit Index_DoEndBuild"}));
  EXPECT_EQ(f.package->GetIndex(0)->IndexName(), u"Primárny kľúč");

  // A process that may not show windows keeps the wait window it has.
  IPtr<TZtInteractiveACe> interaction(NewObject<TZtInteractiveACe>());
  interaction->SetToNonInteractive();
  IntfCast<IZtApplicationContextInternals>(f.space->GetAppContext())
      ->RegisterExtension(IZtInteractiveACe::IID, static_cast<IZtInteractiveACe*>(interaction.get()));
  IPtr<IZtWaitWinObject> other(NewObject<TZtQuietWaitWinObject>());
  // With the non-interactive extension registered, this call must leave the recorder in place, as
  // the next check shows.
  f.package->SetWaitWin(other.get());
  EXPECT_EQ(f.package->WaitWin().get(), static_cast<IZtWaitWinObject*>(recorder.get()));
}

}  // namespace

namespace {

using namespace zt;

// A package collection that makes plain package items and records the
// events its items send.
class TRecordingPackageCollection : public TZtCustPackageDataCollection {
 public:
  using TZtCustPackageDataCollection::TZtCustPackageDataCollection;
  std::vector<TZtDataItemEventType> Events;
  // The collection takes its new items from here when FillCollection or AddCookie needs one.
  TZtDataItem* CreateDataItem() override { return new TZtMonikerPackageData(); }
  void ItemNotification(TZtDataItem* item, TZtDataItemEventType event) override {
    // Noted first and then passed to the base class, which still has to do its usual handling of
    // the event.
    Events.push_back(event);
    TZtCustPackageDataCollection::ItemNotification(item, event);
  }
};

struct TPackageCollectionFixture : TPackageFixture {
  // Destroyed before the package, because members of a derived class go before those of its base;
  // the collection was given a plain pointer to that package.
  IPtr<TRecordingPackageCollection> collection{NewObject<TRecordingPackageCollection>()};
  TPackageCollectionFixture() {
    collection->SetDataPointer(package.get());
    collection->SetKeysDefinition(package->KeysDefinition().get());
  }
  TZtMonikerPackageData* Item(Integer index) { return collection->GetPackageData(index); }
};

TEST(PackageData, AnItemWithoutACollectionAnswersEmpty) {
  // An item reaches its package through its collection. Without one the reads return empty values
  // and raise nothing, even though a cookie is set.
  TZtMonikerPackageData item(4);
  EXPECT_EQ(item.Cookie(), 4);
  EXPECT_EQ(item.Package(), nullptr);
  EXPECT_EQ(item.Key(), u"");
  EXPECT_EQ(item.GroupKey(), u"");
  EXPECT_EQ(item.MonikerOID(), u"");
  EXPECT_EQ(item.GetAdditionalKey(0), u"");
  EXPECT_EQ(item.GetAdditionalKeyByName(u"Name"), u"");
  EXPECT_EQ(item.GetAdditionalKeyByExpression(u"Name"), u"");
  EXPECT_FALSE(item.HasMoniker());
  EXPECT_EQ(item.Moniker(), nullptr);
  EXPECT_EQ(TZtMonikerPackageData().Cookie(), -1);
}

TEST(PackageData, ItemsAnswerTheirEntrysKeysByTheCollectionsOrder) {
  TPackageCollectionFixture f;
  f.package->Add({u"0000000001", u"Beta", u"2"}, 0);
  f.package->Add(u"gone");
  f.package->Add({u"0000000003", u"Alfa", u"1"}, 0);
  f.package->Delete(1);
  f.package->FillCollection(f.collection.get());
  ASSERT_EQ(f.collection->Count(), 2);
  // The deleted entry is skipped, so item index and cookie drift apart: index 1 holds cookie 2.
  // FindDataItem searches by cookie.
  EXPECT_EQ(f.Item(1)->Cookie(), 2);
  EXPECT_EQ(f.collection->FindDataItem(2), f.Item(1));
  EXPECT_EQ(f.collection->FindDataItem(1), nullptr);
  // Order 0 makes the OID the key of an item; orders 1 and 2 pick the package's keys "Name" and
  // "Code".
  f.collection->SetOrder(0);
  EXPECT_EQ(f.Item(0)->Key(), u"0000000001");
  f.collection->SetOrder(2);
  EXPECT_EQ(f.Item(0)->Key(), u"2");
  EXPECT_EQ(f.Item(1)->ID(), u"0000000003");
  EXPECT_EQ(f.Item(1)->GetAdditionalKeyByName(u"name"), u"Alfa");
  EXPECT_EQ(f.Item(1)->GetAdditionalKeyByExpression(u"Code"), u"1");
  EXPECT_EQ(f.Item(1)->GetAdditionalKey(0), u"Alfa");
  // Grouped by a key the package does not know: no group key, no error.
  f.collection->SetGroupKeyName(u"Name");
  f.collection->SetGrouped(true);
  EXPECT_EQ(f.Item(1)->GroupKey(), u"Alfa");
  f.collection->SetGroupKeyName(u"Street");
  EXPECT_EQ(f.Item(1)->GroupKey(), u"");

  f.collection->Events.clear();
  // The item has cookie 0 already, so nothing changes and no event is sent. The change to 2 sends
  // one.
  f.Item(0)->SetCookie(0);
  EXPECT_TRUE(f.collection->Events.empty());
  f.Item(0)->SetCookie(2);
  EXPECT_EQ(f.collection->Events, (std::vector<TZtDataItemEventType>{deChangeKey}));
  // A cookie that names no entry.
  f.Item(0)->SetCookie(7);
  EXPECT_EQ(PackageErrorCode([&] { f.Item(0)->HasMoniker(); }), ZtErrDataPackageInvalidCookie);
}

TEST(PackageData, SavingAndChangedDataReachTheEntryAndItsIndexes) {
  TPackageCollectionFixture f;
  f.package->RebuildIndexes();
  // Makes the Name index active before the entry exists, so it has to follow both the Add and the
  // later rename.
  f.Walk(1);
  IPtr<TFakeBusinessObject> object = f.space->NewFake(kPkgFirmClass, u"NEWOBJECT1");
  object->Param(u"Name")->SetAsString(u"Alfa");
  IPtr<TFakeMoniker> moniker(NewObject<TFakeMoniker>(object));
  const Integer cookie = f.package->Add(moniker.get());
  f.collection->AddCookie(cookie);
  f.collection->SetOrder(1);
  TZtMonikerPackageData* item = f.Item(0);
  EXPECT_TRUE(item->HasMoniker());
  EXPECT_EQ(item->Moniker().get(), static_cast<IZtBusinessMoniker*>(moniker.get()));

  // The object gets its identity on saving, and a new name.
  f.collection->Events.clear();
  object->Param(u"Name")->SetAsString(u"Gama");
  // Plays the part of saving, which gives an object its final OID; item->Save then has to notice
  // the difference and pass it to the package.
  moniker->OID = u"0000000042";
  item->Save();
  EXPECT_EQ(object->Saves, 1);
  EXPECT_EQ(f.package->GetOID(cookie), u"0000000042");
  EXPECT_EQ(f.Seek(0, u"0000000042"), cookie);
  EXPECT_EQ(f.Seek(0, u"NEWOBJECT1"), -1);
  EXPECT_EQ(f.Seek(1, u"Gama"), cookie);
  // The OID and a key both changed, yet the collection gets a single event.
  EXPECT_EQ(f.collection->Events, (std::vector<TZtDataItemEventType>{deChangeKey}));
  // The new OID closed the entry's moniker; the next read opens another.
  EXPECT_FALSE(item->HasMoniker());
}

TEST(PackageData, TheFirstMonikerOfAnItemIsOfferedTheDataSetsLoadCacheOnce) {
  struct TCachingMoniker : TFakeMoniker, virtual IZtExternalLoadCache {
    ZT_INTERFACE_TABLE(TFakeMoniker, IZtExternalLoadCache)
    using TFakeMoniker::TFakeMoniker;
    IPtr<IZtBusinessObjectLoadCache> Cache;
    // Counts the offers, which the stored cache alone could not show, because a second offer would
    // set the same pointer.
    Integer Sets = 0;
    IPtr<IZtBusinessObjectLoadCache> GetExternalLoadCache() override { return Cache; }
    void SetExternalLoadCache(IZtBusinessObjectLoadCache* value) override {
      ++Sets;
      Cache = value;
    }
  };
  TPackageFixture f;
  // Declared before the collection built on it, so it is destroyed after it.
  TZtCommonDataSet dataSet;
  dataSet.SetLoadCache(true);
  IPtr<TRecordingPackageCollection> collection(NewObject<TRecordingPackageCollection>(&dataSet));
  collection->SetDataPointer(f.package.get());
  IPtr<TCachingMoniker> moniker(NewObject<TCachingMoniker>(f.space->NewFake(kPkgFirmClass)));
  collection->AddCookie(f.package->Add(moniker.get()));
  TZtMonikerPackageData* item = collection->GetPackageData(0);
  item->Moniker();
  // The second read finds the moniker already supplied, so the count must stay at 1.
  item->Moniker();
  EXPECT_EQ(moniker->Sets, 1);
  EXPECT_EQ(moniker->Cache.get(), dataSet.ExternalLoadCache().get());
}

}  // namespace
