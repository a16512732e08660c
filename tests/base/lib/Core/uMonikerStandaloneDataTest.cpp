/*
 * Tests a data item that wraps a business moniker: it copies field values between the moniker's
 * object and a parameter list, refreshes and validates the object, and supplies the keys by which
 * a collection sorts and groups its items. A fixture stacks fakes in order, from object space to
 * object to moniker to item. Tests set flags on the fakes, call the item, then check its results
 * and the counters the fakes kept. Those counters add up over a test, so later expectations
 * include earlier calls.
 */
#include "base/lib/Core/uMonikerStandaloneData.h"

#include <gtest/gtest.h>

#include "BusinessObjectFakes.h"
#include "TestSupport.h"
#include "zt/profilere/iProfiler.h"

namespace {

using namespace zt;
using botest::TFakeBusinessObject;
using botest::TFakeField;
using botest::TFakeMoniker;
using botest::TFakeObjectSpace;

const TGUID kFirmClass = TGUID::Parse("{0B3D6C1E-2F4A-4B5C-8D9E-0A1B2C3D4E5F}");

// An object space with a firm class (Name, Code, Note) and one firm.
struct TMonikerFixture {
  IPtr<TFakeObjectSpace> space{NewObject<TFakeObjectSpace>()};
  IPtr<TFakeBusinessObject> object;
  IPtr<TFakeMoniker> moniker;
  // Plain pointer to the same item as owner. It stays usable after owner.release(), when a
  // collection holds the item.
  TZtMonikerStandaloneData* item;
  std::unique_ptr<TZtMonikerStandaloneData> owner;

  TMonikerFixture() {
    space->Classes[kFirmClass] = {TFakeField(u"Name"), TFakeField(u"Code", dtInteger, 0), TFakeField(u"Note")};
    object = space->NewFake(kFirmClass);
    object->Param(u"Name")->SetAsString(u"Alfa");
    object->Param(u"Code")->SetAsInteger(7);
    object->Param(u"Note")->SetAsString(u"secret");
    // The two strings are the moniker's key values, in the order of the key definition a test
    // installs later: Name first, then Code.
    moniker = IPtr<TFakeMoniker>(NewObject<TFakeMoniker>(object, std::vector<String>{u"Alfa", u"7"}));
    owner.reset(NewObject<TZtMonikerStandaloneData>(IPtr<IZtBusinessMoniker>(moniker)));
    item = owner.get();
  }
  // Fills a parameter list with values that differ from the object's (old and 99 against Alfa and
  // 7), so a test can tell a copied or cleared value from one left alone.
  void Request(TZtParameters& p) {
    p.NewFromDataType(dtString, u"Name")->SetAsString(u"old");
    p.NewFromDataType(dtInteger, u"Code")->SetAsInteger(99);
    p.NewFromDataType(dtString, u"Note")->SetAsString(u"old");
  }
};

TEST(MonikerData, FieldValuesComeFromTheObjectAndClosedFieldsComeBackCleared) {
  TMonikerFixture f;
  TZtParameters p;
  f.Request(p);
  f.item->GetFieldValues(&p);
  EXPECT_EQ(U8(p.ParamByName(u"Name")->AsString()), "Alfa");
  EXPECT_EQ(p.ParamByName(u"Code")->AsInteger(), 7);

  // A closed field does not keep the caller's value: Note goes in as old and comes back empty,
  // while Name is still read.
  f.object->ClosedFields = {u"Note"};
  TZtParameters q;
  f.Request(q);
  f.item->GetFieldValues(&q);
  EXPECT_EQ(U8(q.ParamByName(u"Name")->AsString()), "Alfa");
  EXPECT_EQ(U8(q.ParamByName(u"Note")->AsString()), "");
}

// Two ways to have no usable object: its state is invalid, or the moniker fails to deliver it.
// Both must end without an exception and with the request's old and 99 replaced by an empty string
// and 0.
TEST(MonikerData, AnInvalidObjectOrOneTheMonikerCannotGiveClearsEveryValue) {
  for (int way = 0; way < 2; ++way) {
    TMonikerFixture f;
    if (way == 0)
      f.object->State = {osInvalid};
    else
      f.moniker->FailObject = true;
    TZtParameters p;
  f.Request(p);
    EXPECT_NO_THROW(f.item->GetFieldValues(&p));
    EXPECT_EQ(U8(p.ParamByName(u"Name")->AsString()), "") << way;
    EXPECT_EQ(p.ParamByName(u"Code")->AsInteger(), 0) << way;
  }
}

// With Note closed, the write skips it without an error: Name changes from Alfa to old, but Note
// keeps secret.
TEST(MonikerData, WritingGoesToTheOpenFieldsOnly) {
  TMonikerFixture f;
  f.object->ClosedFields = {u"Note"};
  TZtParameters p;
  f.Request(p);
  f.item->SetFieldValues(&p);
  EXPECT_EQ(U8(f.object->Param(u"Name")->AsString()), "old");
  EXPECT_EQ(U8(f.object->Param(u"Note")->AsString()), "secret");
}

TEST(MonikerData, RefreshOnlyForALoadedObjectThatIsNotNew) {
  struct TCase {
    bool newObject, loaded, hasMoniker;
    Integer refreshes;
  };
  // The first row meets all conditions and refreshes once. The other rows each break one
  // condition: a new object, a moniker that is not loaded, no moniker at all.
  for (const TCase c : {TCase{false, true, true, 1}, TCase{true, true, true, 0}, TCase{false, false, true, 0},
                        TCase{false, true, false, 0}}) {
    TMonikerFixture f;
    if (c.newObject) f.object->State = {osNew};
    f.moniker->Loaded = c.loaded;
    if (!c.hasMoniker) f.item->SetMoniker(nullptr);
    f.item->Refresh();
    EXPECT_EQ(f.object->Refreshes, c.refreshes);
  }
}

TEST(MonikerData, ValidateRunsInItsOwnTransactionOnlyWhenNoneRuns) {
  TMonikerFixture f;
  // Both outputs start with the opposite of the expected result, so the checks prove that Validate
  // overwrites them even on success.
  String msg = u"stale";
  bool canSave = false;
  EXPECT_EQ(U8(f.item->Validate(msg, canSave)), "");
  EXPECT_TRUE(canSave);
  EXPECT_EQ(U8(msg), "");
  EXPECT_EQ(f.space->Starts, 1);
  EXPECT_EQ(f.space->Commits, 1);
  EXPECT_EQ(f.object->Invalidates, 1);

  // With a transaction already running, Validate must leave it to its owner, so both counters stay
  // at 1 from the first call.
  f.space->InTransaction = true;
  f.item->Validate(msg, canSave);
  EXPECT_EQ(f.space->Starts, 1);
  EXPECT_EQ(f.space->Commits, 1);

  // A failure inside Validate's own transaction rolls it back and passes the exception on. Commits
  // is still 1, from the first call.
  f.space->InTransaction = false;
  f.object->FailValidate = true;
  EXPECT_THROW(f.item->Validate(msg, canSave), Exception);
  EXPECT_EQ(f.space->RollBacks, 1);
  EXPECT_EQ(f.space->Commits, 1);
}

TEST(MonikerData, SoftAndHardValidationFailures) {
  TMonikerFixture f;
  f.object->ErrorMessage = u"Check the name";
  f.object->ErrorField = u"Name";
  // A soft failure reports the field and message but still allows saving. A hard failure, set
  // further down, forbids it.
  f.object->SoftValid = false;
  String msg;
  bool canSave = false;
  EXPECT_EQ(U8(f.item->Validate(msg, canSave)), "Name");
  EXPECT_TRUE(canSave);
  EXPECT_EQ(U8(msg), "Check the name");
  f.object->HardValid = false;
  f.item->Validate(msg, canSave);
  EXPECT_FALSE(canSave);
  // A refused object is not soft-validated.
  EXPECT_EQ(std::count(f.object->Calls.begin(), f.object->Calls.end(), String(u"SoftValidate")), 1);

  bool canDelete = false;
  // The delete check fills the message on refusal and must empty it again once deletion is
  // allowed, or the old text would linger.
  f.object->DeleteAllowed = false;
  EXPECT_FALSE(f.item->ValidateDelete(msg, canDelete));
  EXPECT_FALSE(canDelete);
  EXPECT_EQ(U8(msg), "Check the name");
  f.object->DeleteAllowed = true;
  EXPECT_TRUE(f.item->ValidateDelete(msg, canDelete));
  EXPECT_TRUE(canDelete);
  EXPECT_EQ(U8(msg), "");
}

TEST(MonikerStandaloneData, TheKeyFollowsTheCollectionsOrder) {
  TMonikerFixture f;
  EXPECT_EQ(U8(f.item->GetKey()), "");  // no collection
  IPtr<IZtDataCollection> col(NewObject<TZtDataCollection>());
  // The collection takes the item over, so the fixture lets go of it first; otherwise both would
  // delete it.
  f.owner.release();
  col->AddItem(f.item);
  // With no order chosen the key is the object's OID.
  EXPECT_EQ(f.item->GetKey(), f.object->OID);
  IPtr<IZtKeysDefinition> keys = botest::MakeKeys({{u"Name", u"Name", ktString}, {u"Code", u"Code", ktInteger}});
  f.moniker->Definition = keys;
  col->SetKeysDefinition(keys.get());
  // Orders count from 1 here: order 2 picks the second key, Code, whose value is 7.
  col->SetOrder(2);
  EXPECT_EQ(U8(f.item->GetKey()), "7");
  // Naming the group key is not enough: the group key stays empty until grouping is switched on.
  // The name matches regardless of case, as name finds Name.
  col->SetGroupKeyName(u"name");
  EXPECT_EQ(U8(f.item->GetGroupKey()), "");
  col->SetGrouped(true);
  EXPECT_EQ(U8(f.item->GetGroupKey()), "Alfa");
  EXPECT_EQ(U8(f.item->GetAdditionalKeyByExpression(u"CODE")), "7");
  EXPECT_EQ(U8(f.item->GetAdditionalKeyByExpression(u"none")), "");
}

// Looking a key up by expression gives an empty string when the moniker supports no keys, but
// asking by index raises a cast error. Callers that cannot be sure must use the expression.
TEST(MonikerStandaloneData, AMonikerWithoutKeysHasNoAdditionalKeys) {
  TZtMonikerStandaloneData item(IPtr<IZtBusinessMoniker>(NewObject<botest::TPlainMoniker>()));
  EXPECT_EQ(U8(item.GetAdditionalKeyByExpression(u"Name")), "");
  EXPECT_THROW(item.GetAdditionalKey(0), EIntfCastError);
  EXPECT_EQ(U8(item.GetID()), "0000000007");
}

TEST(MonikerStandaloneData, ANewMonikerMovesTheItemToItsKeysPlace) {
  TMonikerFixture f;
  IPtr<IZtDataCollection> col(NewObject<TZtDataCollection>());
  col->SetSorted(true);
  auto* other = NewObject<TZtMonikerStandaloneData>(
      IPtr<IZtBusinessMoniker>(NewObject<TFakeMoniker>(f.space->NewFake(kFirmClass, u"0000000500"))));
  col->AddItem(other);
  f.owner.release();
  col->AddItem(f.item);
  // The item was added second but stands first, since its OID sorts before 0000000500.
  EXPECT_EQ(col->GetItem(0), f.item);
  // The new OID 0000000900 sorts after 0000000500, so replacing the moniker must move the item
  // from index 0 to 1 without any call on the collection.
  f.item->SetMoniker(IPtr<IZtBusinessMoniker>(NewObject<TFakeMoniker>(f.space->NewFake(kFirmClass, u"0000000900"))));
  EXPECT_EQ(col->GetItem(1), f.item);
}

// A profiler that writes down what it is told.
class TRecordingProfiler : public TInterfacedObject, public virtual IZtProfiler {
 public:
  // Only the overloads that take a method name write to the log. Calls through the Integer
  // overloads would leave no trace, so the log check also fixes which overload is used.
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtProfiler)
  std::vector<std::string> Log;
  void EnterProc(StringView c, StringView m, IZtMethodData*) override { Log.push_back("enter " + U8(c) + "." + U8(m)); }
  void EnterProc(StringView, Integer, IZtMethodData*) override {}
  void ExitProc(StringView c, StringView m, IZtMethodData*) override { Log.push_back("exit " + U8(c) + "." + U8(m)); }
  void ExitProc(StringView, Integer, IZtMethodData*) override {}
  bool GetEnabled() override { return true; }
  String GetArea() override { return u"DS"; }
  IPtr<IZtMethodData> NewMethodData(const std::vector<String>&, const TVarRecs&) override { return nullptr; }
  IPtr<IZtProfilerOwner> GetOwner() override { return nullptr; }
};

TEST(MonikerData, TheProfilerBracketsReadingAndWritingAlsoOnFailure) {
  TMonikerFixture f;
  IPtr<TRecordingProfiler> profiler(NewObject<TRecordingProfiler>());
  f.item->SetProfiler2(profiler.get(), u"");
  TZtParameters p;
  f.Request(p);
  f.item->GetFieldValues(&p);
  // The read-only Code field makes the write throw part way. The exit entry must still follow the
  // enter entry, or the profiler's nesting would be left open.
  f.object->ReadOnlyFields = {u"Code"};
  EXPECT_THROW(f.item->SetFieldValues(&p), ZtError);
  const std::string cls = U8(f.item->ClassName());
  EXPECT_EQ(profiler->Log, (std::vector<std::string>{"enter " + cls + ".GetFieldValues", "exit " + cls + ".GetFieldValues",
                                                     "enter " + cls + ".SetFieldValues", "exit " + cls + ".SetFieldValues"}));
}

}  // namespace

namespace {

TEST(MonikerData, WithoutAStoredRecordNoRefreshBeforeEditIsNeeded) {
  TMonikerFixture f;
  // No table is known for the class: the stored version cannot be found.
  EXPECT_FALSE(f.item->NeedRefreshBeforeEdit());
}

}  // namespace
