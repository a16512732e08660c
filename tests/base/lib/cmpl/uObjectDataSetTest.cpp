// Object data sets over fake business objects of the host.
#include "base/lib/cmpl/uObjectDataSet.h"

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "base/lib/Core/Backend.Types.h"
#include "base/lib/Core/BusinessObjectFakes.h"
#include "base/lib/Core/iStructures.h"
#include "zt/zrl/uAppContext.h"
#include "platform/db/DbDataLinks.h"
#include "zt/zrl/iZRLGuids.h"
#include "zt/zrl/uFunc.h"

namespace {

using namespace zt;
using botest::TFakeBusinessObject;
using botest::TFakeField;
using botest::TFakeMoniker;
using botest::TFakeObjectSpace;

// Runs object data sets over fake business objects and checks opening, editing, saving,
// cancelling, hiding, filling and bookmarks. TFirmFixture gives the data set its object space
// through an event, adds one moniker for each object and keeps the objects, so a test can set an
// object's state or failure flags and then watch what the data set does with it. A typed value
// normally waits in the record until Post, while memos and forced updates reach the object at
// once. Where a message is expected, TObjectBoxes takes over the message boxes, so nothing waits
// for a user.
const TGUID kFirmClassId = TGUID::Parse("{7A1B2C3D-4E5F-4061-8273-9485A6B7C8D9}");

// Answers message boxes and writes down what was shown.
struct TObjectBoxes {
  std::vector<TZtMessageBoxRequest> Shown;
  TObjectBoxes() {
    ZtSetMessageBoxHook([this](const TZtMessageBoxRequest& r) {
      Shown.push_back(r);
      return Integer(1);
    });
  }
  // The hook captures this object's address, so it must be removed before Shown is destroyed; a
  // later message box would write into a dead vector.
  ~TObjectBoxes() { ZtSetMessageBoxHook(nullptr); }
  // A copy would record nothing, since the hook points at the original, and its destructor would
  // remove the hook while the original still needs it.
  TObjectBoxes(const TObjectBoxes&) = delete;
  TObjectBoxes& operator=(const TObjectBoxes&) = delete;
};

// A firm class (Name, Code, Note, Firm_ID as a link) and an object data set
// over it that finds the space through its event.
struct TFirmFixture {
  IPtr<TFakeObjectSpace> space{NewObject<TFakeObjectSpace>()};
  std::unique_ptr<TZtObjectDataSet> ds = std::make_unique<TZtObjectDataSet>();
  // Kept in the order of the records: objects[0] is "Firm 1" with Code 1, objects[1] is "Firm 2"
  // with Code 2, and so on.
  std::vector<IPtr<TFakeBusinessObject>> objects;

  void GetSpace(TObject*, IPtr<IZtObjectSpace>& result) { result = space; }

  explicit TFirmFixture(Integer count = 3, TZtDataType noteType = dtString) {
    TFakeField link(u"Parent_ID");
    // Parent_ID gets its code by hand, so the loop below, which fills in only codes that are 0,
    // leaves it alone.
    link.Code = 4;
    space->Classes[kFirmClassId] = {TFakeField(u"Name"), TFakeField(u"Code", dtInteger, 0),
                                    TFakeField(u"Note", noteType, noteType == dtMemo ? 0 : 40), link};
    // Numbers the remaining fields by name: Name gets 1, Code gets 2 and Note gets 3, next to the
    // 4 of Parent_ID. The codes therefore stay distinct within the class.
    for (auto& f : space->Classes[kFirmClassId])
      if (f.Code == 0) f.Code = f.Name == u"Name" ? 1 : (f.Name == u"Code" ? 2 : 3);
    ds->SetOnGetObjectSpace(MethodOf<&TFirmFixture::GetSpace>(this));
    ds->SetBusinessObjectCLSID(ZRLGuid::Pack(kFirmClassId));
    for (Integer i = 1; i <= count; ++i) {
      IPtr<TFakeBusinessObject> o = space->NewFake(kFirmClassId);
      o->Param(u"Name")->SetAsString(u"Firm " + rtl::Utf8ToString(std::to_string(i)));
      o->Param(u"Code")->SetAsInteger(i);
      objects.push_back(o);
      IPtr<TFakeMoniker> m(NewObject<TFakeMoniker>(o));
      m->CLSID = kFirmClassId;
      ds->AddMoniker(m.get());
    }
  }
  // Frees the data set first, while the objects and the space still exist. Plain member order
  // would release the objects vector before the data set that works over them.
  ~TFirmFixture() { ds.reset(); }
};

TEST(ObjectDataSet, OpensWithTheClassesFieldsAndReadsTheObjects) {
  TFirmFixture f;
  f.ds->Open();
  EXPECT_EQ(f.ds->RecordCount(), 3);
  EXPECT_NE(f.ds->FindField(u"Note"), nullptr);
  EXPECT_EQ(U8(f.ds->FieldByName(u"Name")->AsString()), "Firm 1");
  f.ds->Next();
  EXPECT_EQ(f.ds->FieldByName(u"Code")->AsInteger(), 2);
  EXPECT_EQ(f.ds->CurrentObject().get(), f.objects[1].get());
  EXPECT_EQ(f.ds->CurrentObjectOID(), f.objects[1]->OID);
  EXPECT_EQ(f.ds->BusinessObjectCLSID(), ZRLGuid::Pack(kFirmClassId));
  EXPECT_TRUE(f.ds->HasUnicodeData(u"Name"));
  // Released monikers are kept by their items.
  EXPECT_EQ(f.ds->GetAllMonikers()->GetCount(), 3);
}

TEST(ObjectDataSet, WithoutRecordsThereIsNoObject) {
  TFirmFixture f(0);
  // Asked both before and after Open, because a closed data set and an open one without records
  // must both answer null and an empty id instead of raising.
  EXPECT_EQ(f.ds->CurrentObject(), nullptr);
  EXPECT_EQ(f.ds->CurrentObjectOID(), u"");
  f.ds->Open();
  EXPECT_EQ(f.ds->CurrentObject(), nullptr);
  EXPECT_EQ(f.ds->ActiveObject(), nullptr);
  EXPECT_EQ(f.ds->CurrentObjectOID(), u"");
  // Without a current object there is nothing that could protect a value, so a real field counts
  // as accessible, and so does a null one.
  EXPECT_TRUE(f.ds->AccessibleByField(nullptr));
  EXPECT_TRUE(f.ds->AccessibleByField(f.ds->FieldByName(u"Note")));
}

// A bookmark is an address: only one of an item the data set holds is
// followed; anything else (other bytes, another data set's item, an item
// that is gone) answers an empty id.
TEST(ObjectDataSet, BookmarkToIDFollowsOnlyItemsOfTheDataSet) {
  TObjectBoxes boxes;
  TFirmFixture f;
  f.ds->Open();
  f.ds->Next();
  const TBytes second = f.ds->GetBookmark();
  EXPECT_EQ(f.ds->BookmarkToID(second), f.objects[1]->OID);
  // These bytes have the length of a bookmark but match no item, so the answer is an empty id; the
  // address must be looked up among the items and not followed.
  EXPECT_EQ(f.ds->BookmarkToID(TBytes(8, 0x41)), u"");
  EXPECT_EQ(f.ds->BookmarkToID(TBytes(8, 0)), u"");
  // Seven bytes cannot hold a bookmark at all, and a wrong length raises, unlike an unknown
  // address of the right length.
  EXPECT_THROW(f.ds->BookmarkToID(TBytes(7, 1)), EBookmark);
  TFirmFixture other(1);
  other.ds->Open();
  // This address belongs to a live item, but of another data set, so being a valid pointer is not
  // enough.
  EXPECT_EQ(f.ds->BookmarkToID(other.ds->GetBookmark()), u"");
  f.ds->Close();  // the items are freed
  // The saved bookmark still carries the freed item's address. With no items left it matches
  // nothing, and the freed memory is not read.
  EXPECT_EQ(f.ds->BookmarkToID(second), u"");
}

// The host's object factory, as the design-time structure reaches it.
class TDesignTimeFactory : public TZtApplicationContextExtension, public virtual IZtObjectFactoryACe {
 public:
  using inherited = TZtApplicationContextExtension;
  ZT_INTERFACE_TABLE(inherited, IZtObjectFactoryACe)
  explicit TDesignTimeFactory(TFakeObjectSpace* space) : fSpace(space) {}
  // Writes down the class asked for and answers with a new fake of that class from the space.
  IPtr<IInterface> CreateObject(const TGUID& classId) override {
    Asked.push_back(classId);
    return IPtr<IInterface>(static_cast<IZtBusinessObject*>(fSpace->NewFake(classId).get()));
  }
  std::vector<TGUID> Asked;

 private:
  // Not owned: the fixture that holds the space is declared before the factory in the test and so
  // outlives it.
  TFakeObjectSpace* fSpace;
};

// While designed, the data set's structure comes from an object of its
// class that the host's object factory (one interface, one GUID) makes.
TEST(ObjectDataSet, AtDesignTimeTheObjectFactoryGivesTheStructure) {
  TFirmFixture f;
  IPtr<IZtApplicationContext> top = ZtTopContext();
  IPtr<IInterface> existing;
  // A factory already registered in the top context could answer in place of the one under test,
  // so the test stops here if there is one.
  ASSERT_FALSE(top->SupportsExtension(IZtObjectFactoryACe::IID, existing) && existing);
  auto* factory = NewObject<TDesignTimeFactory>(f.space.get());
  // Holds a reference of the test's own, so that Asked can still be read after the factory has
  // been unregistered.
  IPtr<IZtObjectFactoryACe> factoryRef(factory);
  IntfCast<IZtApplicationContextInternals>(top)->RegisterExtension(IZtObjectFactoryACe::IID,
                                                                   static_cast<IZtObjectFactoryACe*>(factory));
  f.ds->SetDesigning(true);
  rtl::TStringList all;
  const IPtr<IZtFieldsStructure> structure = f.ds->GetFieldsStructure(&all);
  // Taken out as soon as the structure has been read, so that the factory does not stay behind in
  // the top context for later code.
  IntfCast<IZtApplicationContextInternals>(top)->UnregisterExtension(IZtObjectFactoryACe::IID, false);
  // The four fields are those the fixture gave the class: Name, Code, Note and Parent_ID.
  EXPECT_EQ(structure->GetCount(), 4);
  EXPECT_EQ(factory->Asked, std::vector<TGUID>{kFirmClassId});
}

TEST(ObjectDataSet, ProtectedFieldsRaiseWhenTouched) {
  TFirmFixture f;
  f.objects[0]->ClosedFields = {u"Note"};
  f.ds->Open();
  EXPECT_FALSE(f.ds->Accessible(u"Note", u""));
  EXPECT_TRUE(f.ds->Accessible(u"Note", u"Name"));
  try {
    f.ds->FieldByName(u"Note")->AsString();
    ADD_FAILURE();
  } catch (const EDataProtection_CannotRead& e) {
    // The message names the field, the class and the id of the record, so the expected text has to
    // be built with the OID of the object.
    EXPECT_EQ(e.Message(), u"Nemáte oprávnenie k hodnote chránenej položky \"Note\" z triedy \"Fake\" záznamu \"" +
                               f.objects[0]->OID + u"\"!");
  }
  f.ds->Next();
  // Protection belongs to the object and not to the field: objects[1] closes nothing, so the same
  // field can be read after moving on.
  EXPECT_NO_THROW(f.ds->FieldByName(u"Note")->AsString());
}

struct TPrefillLog {
  std::vector<std::string> Log;
  void Before(TZtCustomObjectDataSet*, IZtBusinessObject*) { Log.push_back("before prefill"); }
  void Final(TZtCustomObjectDataSet*, IZtBusinessObject*) { Log.push_back("final prefill"); }
};

TEST(ObjectDataSet, InsertingCreatesAPrefilledObjectThatThePostedItemKeeps) {
  TFirmFixture f;
  TPrefillLog log;
  f.ds->OnBeforePrefillObject = MethodOf<&TPrefillLog::Before>(&log);
  f.ds->OnFinalPrefillObject = MethodOf<&TPrefillLog::Final>(&log);
  f.ds->Open();
  f.ds->Append();
  // Holds the new object across Post, so that the later comparison by address shows that the
  // posted item kept this very object and did not load or create another.
  IPtr<IZtBusinessObject> fresh = f.ds->CurrentObject();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(f.ds->ActiveObject().get(), fresh.get());
  auto* object = dynamic_cast<TFakeBusinessObject*>(fresh.get());
  EXPECT_EQ(object->News, 1);
  EXPECT_EQ(object->Prefills, 1);
  // Both events run once for one insertion, the "before" event ahead of the "final" one, and the
  // object counts a single prefill.
  EXPECT_EQ(log.Log, (std::vector<std::string>{"before prefill", "final prefill"}));
  f.ds->FieldByName(u"Name")->SetAsString(u"Brand new");
  f.ds->Post();
  EXPECT_EQ(f.ds->RecordCount(), 4);
  EXPECT_EQ(object->Saves, 1);
  EXPECT_EQ(U8(object->Param(u"Name")->AsString()), "Brand new");
  EXPECT_EQ(f.ds->CurrentObject().get(), fresh.get());
  // The posted item needs a moniker, and exactly one was made for the new object.
  EXPECT_EQ(f.space->Factory->NewMonikers, 1);
}

TEST(ObjectDataSet, AWrittenMemoGoesIntoTheCurrentObject) {
  TFirmFixture f(2, dtMemo);
  f.ds->Open();
  f.ds->Next();
  // With noteType dtMemo the field is created as a blob field, whose writes take another path than
  // those of plain strings.
  auto* note = dynamic_cast<vcl::TBlobField*>(f.ds->FieldByName(u"Note"));
  ASSERT_NE(note, nullptr);
  f.ds->Edit();
  note->SetAsString(u"a long note");
  // The text is in the object before Post, unlike a plain string field, which by default waits in
  // the record.
  EXPECT_EQ(U8(f.objects[1]->Param(u"Note")->AsString()), "a long note");
  // The cursor stands on the second record, so the write must follow it and leave the first
  // object's Note empty.
  EXPECT_EQ(U8(f.objects[0]->Param(u"Note")->AsString()), "");
  EXPECT_EQ(U8(note->AsString()), "a long note");
  f.ds->Post();
  EXPECT_EQ(U8(f.ds->FieldByName(u"Note")->AsString()), "a long note");
}

TEST(ObjectDataSet, ForcedFieldUpdatesGoIntoTheObjectAtOnce) {
  TObjectBoxes boxes;
  TFirmFixture f;
  f.ds->Open();
  f.ds->Edit();
  f.ds->FieldByName(u"Name")->SetAsString(u"typed");
  // Without forced updates the typed text is only in the record being edited, so the object still
  // has its old name and Cancel can simply drop the edit.
  EXPECT_EQ(U8(f.objects[0]->Param(u"Name")->AsString()), "Firm 1");
  f.ds->Cancel();
  f.ds->SetForcedFieldUpdates(true);
  f.ds->Edit();
  f.ds->FieldByName(u"Name")->SetAsString(u"typed");
  EXPECT_EQ(U8(f.objects[0]->Param(u"Name")->AsString()), "typed");
  f.objects[0]->ReadOnlyFields = {u"Code"};
  // With forced updates the object sees the value during the assignment, so a read-only field is
  // refused right here and not at Post: the user gets one box and the assignment ends in EAbort.
  EXPECT_THROW(f.ds->FieldByName(u"Code")->SetAsInteger(9), EAbort);
  ASSERT_EQ(boxes.Shown.size(), 1u);
  EXPECT_EQ(boxes.Shown[0].Caption, u"Upozornenie");
  // The field is named to the user by its display label.
  EXPECT_EQ(boxes.Shown[0].Text.substr(0, 28), u"Zmena hodnoty \"Label Code\" n");
  f.ds->Cancel();
}

TEST(ObjectDataSet, CancellingRefreshesOnlyChangedObjectsUnlessForced) {
  TFirmFixture f;
  f.ds->Open();
  f.ds->Edit();
  f.ds->Cancel();
  // The object's state did not include osUpdated, so there was nothing to bring back and Cancel
  // did not reload it.
  EXPECT_EQ(f.objects[0]->Refreshes, 0);
  f.objects[0]->State = {osUpdated};
  f.ds->Edit();
  f.ds->Cancel();
  EXPECT_EQ(f.objects[0]->Refreshes, 1);
  // Clears the state again, so that the third refresh decision can come only from ForcedRefresh.
  // The count goes 0, 1, 2 over the three cancels.
  f.objects[0]->State = {};
  f.ds->SetForcedRefresh(true);
  f.ds->Edit();
  f.ds->Cancel();
  EXPECT_EQ(f.objects[0]->Refreshes, 2);
}

TEST(ObjectDataSet, AFailedRefreshBeforeEditTellsTheUserAndAborts) {
  TObjectBoxes boxes;
  TFirmFixture f;
  f.ds->SetRefreshBeforeEdit(true);
  f.ds->Open();
  f.ds->Edit();
  EXPECT_EQ(f.objects[0]->Refreshes, 1);
  f.ds->Cancel();
  f.objects[0]->FailRefresh = true;
  // The refresh runs before the data set enters edit. When it fails, the user is told in an error
  // box, the Edit is aborted and the state is still dsBrowse, so no Cancel is needed.
  EXPECT_THROW(f.ds->Edit(), EAbort);
  ASSERT_FALSE(boxes.Shown.empty());
  EXPECT_EQ(boxes.Shown.back().Caption, u"Chyba");
  EXPECT_EQ(boxes.Shown.back().Type, mdError);
  EXPECT_EQ(f.ds->State(), vcl::dsBrowse);
}

TEST(ObjectDataSet, ASaveErrorOfAValidObjectSaysTheRecordCannotBeSaved) {
  TFirmFixture f;
  f.ds->Open();
  f.objects[0]->FailSave = true;
  f.objects[0]->SaveErrorCode = 1000;
  // An empty state means the object is not invalid, so the failure is reported as a record that
  // cannot be saved and the object is not made again.
  f.objects[0]->State = {};
  f.ds->Edit();
  f.ds->FieldByName(u"Name")->SetAsString(u"x");
  try {
    f.ds->Post();
    ADD_FAILURE();
  } catch (const vcl::EDatabaseError& e) {
    // The object's own error text comes first, then a line break, then the data set's sentence.
    EXPECT_EQ(e.Message(), u"save refused\r\nZáznam nie je možné uložiť.");
  }
  f.ds->Cancel();
}

TEST(ObjectDataSet, AValidationErrorOfAValidObjectIsShownAndFocusesNothingHeadless) {
  TObjectBoxes boxes;
  TFirmFixture f;
  f.ds->Open();
  f.objects[0]->FailSave = true;
  f.objects[0]->State = {};
  // A message on an object that is not invalid turns the failed save into a validation error: the
  // text is shown alone in a warning box and Post ends in EAbort instead of a database error.
  f.objects[0]->ErrorMessage = u"Name is required";
  f.objects[0]->ErrorField = u"Name";
  f.ds->Edit();
  f.ds->FieldByName(u"Name")->SetAsString(u"x");
  EXPECT_THROW(f.ds->Post(), EAbort);
  ASSERT_EQ(boxes.Shown.size(), 1u);
  EXPECT_EQ(boxes.Shown[0].Text, u"Name is required");
  EXPECT_EQ(boxes.Shown[0].Type, mdWarning);
  // The record stays in edit after the refusal, so the value can be corrected and posted again.
  EXPECT_EQ(f.ds->State(), vcl::dsEdit);
  f.ds->Cancel();
}

// Objects whose save fails because they turned invalid.
TEST(ObjectDataSet, ANewObjectThatCouldNotBeSavedIsMadeAgain) {
  TFirmFixture f;
  f.ds->Open();
  f.ds->Append();
  auto* object = dynamic_cast<TFakeBusinessObject*>(f.ds->CurrentObject().get());
  object->FailSave = true;
  // osInvalid is what separates this case from the two save errors above: the object can no longer
  // be used as it is.
  object->State = {osNew, osInvalid};
  f.ds->FieldByName(u"Name")->SetAsString(u"lost");
  try {
    f.ds->Post();
    ADD_FAILURE();
  } catch (const vcl::EDatabaseError& e) {
    // Only one word of the message is looked for, so the test does not depend on the rest of its
    // wording.
    EXPECT_NE(e.Message().find(u"zabudnuté"), String::npos);
  }
  EXPECT_EQ(f.ds->State(), vcl::dsInsert);
  // The first New and Prefill came from Append, the second from the failed Post. Both are counted
  // on the same object, so it is started afresh and not replaced.
  EXPECT_EQ(object->News, 2);
  EXPECT_EQ(object->Prefills, 2);
  // Nothing was posted: the three original records remain and the data set is still inserting.
  EXPECT_EQ(f.ds->RecordCount(), 3);
  f.ds->Cancel();
}

struct THideLog {
  Integer Hides = 0;
  void Hide(TZtCustomObjectDataSet*, IZtBusinessObject*) { ++Hides; }
};

TEST(ObjectDataSet, HideValidatesThroughOnValidateHide) {
  TFirmFixture f;
  THideLog log;
  f.ds->OnValidateHide = MethodOf<&THideLog::Hide>(&log);
  f.ds->Open();
  f.objects[0]->DeleteAllowed = false;  // a delete validation would refuse
  f.ds->Hide();
  EXPECT_EQ(log.Hides, 1);
  // Hiding takes the record away and also deletes the object behind it, although DeleteAllowed is
  // false; only the validation differs from Delete.
  EXPECT_EQ(f.ds->RecordCount(), 2);
  EXPECT_EQ(f.objects[0]->Deletes, 1);
  f.objects[1]->DeleteAllowed = true;
  // After Hide the next record is current, so this deletes objects[1]. It goes through the
  // ordinary delete validation, and the count of hide validations stays at 1.
  f.ds->Delete();
  EXPECT_EQ(log.Hides, 1);
  EXPECT_EQ(f.objects[1]->Deletes, 1);
}

// A data set that writes down LastSelectedItemNotFound.
class TRestoringDataSet : public TZtObjectDataSet {
 public:
  using TZtObjectDataSet::TZtObjectDataSet;
  std::vector<bool> NotFound;

 protected:
  // Records the argument of each call, so the length of NotFound also tells how often the method
  // was called.
  void LastSelectedItemNotFound(bool found) override { NotFound.push_back(found); }
};

struct TAfterScrollCount {
  Integer Count = 0;
  void After(vcl::TDataSet*) { ++Count; }
};

TEST(ObjectDataSet, RefreshAndRestoreLastSelectedItem) {
  IPtr<TFakeObjectSpace> space(NewObject<TFakeObjectSpace>());
  space->Classes[kFirmClassId] = {TFakeField(u"Name")};
  // Set up by hand, because the fixture creates a plain TZtObjectDataSet and the override must be
  // in place here.
  TRestoringDataSet ds;
  struct TSpaceOf {
    IPtr<TFakeObjectSpace> Space;
    void Get(TObject*, IPtr<IZtObjectSpace>& r) { r = Space; }
  } spaceOf{space};
  ds.SetOnGetObjectSpace(MethodOf<&TSpaceOf::Get>(&spaceOf));
  ds.SetBusinessObjectCLSID(ZRLGuid::Pack(kFirmClassId));
  TAfterScrollCount scrolls;
  ds.AfterScroll = MethodOf<&TAfterScrollCount::After>(&scrolls);
  ds.Open();
  // Opening may scroll too, so the count starts again from zero before the call being measured.
  scrolls.Count = 0;
  EXPECT_FALSE(ds.RefreshAndRestoreLastSelectedItem());
  // Even with no item to restore, AfterScroll comes once, so whoever follows the cursor is told of
  // the refresh.
  EXPECT_EQ(scrolls.Count, 1);
  // The remembered object is gone after the refresh (nothing reloads it).
  IPtr<TFakeMoniker> m(NewObject<TFakeMoniker>(space->NewFake(kFirmClassId)));
  ds.AddMoniker(m.get());
  // The moniker was added to a data set that is already open; the records have to be synchronised
  // before it can be the selected item.
  ds.Resync({});
  scrolls.Count = 0;
  EXPECT_FALSE(ds.RefreshAndRestoreLastSelectedItem());
  // There is one entry for two calls: the first found no selected item to remember, so it did not
  // report a missing one.
  EXPECT_EQ(ds.NotFound, std::vector<bool>{false});
  EXPECT_EQ(scrolls.Count, 1);
}

TEST(ObjectDataSet, DottedCalculatedFieldsComeFromTheReferencedObject) {
  TFirmFixture f;
  // The key is the whole dotted path as the calculated field spells it, not the name of the last
  // field alone.
  f.objects[0]->Referenced[u"Parent_ID.Name"] = u"Mother firm";
  auto add = [&](const char16_t* name) {
    // The data set is passed as the owner and frees the field, so the test does not delete it.
    auto* field = new vcl::TWideStringField(f.ds.get());
    field->SetFieldName(name);
    field->SetSize(30);
    field->SetFieldKind(vcl::fkCalculated);
    field->SetDataSet(f.ds.get());
    return field;
  };
  // As in the VCL, a data set with fields of its own does not create the default ones, so Name and
  // Code are added by hand as well.
  for (const char16_t* n : {u"Name", u"Code"}) {
    vcl::TField* field = n[0] == u'N' ? static_cast<vcl::TField*>(new vcl::TWideStringField(f.ds.get()))
                                      : static_cast<vcl::TField*>(new vcl::TIntegerField(f.ds.get()));
    field->SetFieldName(n);
    if (n[0] == u'N') field->SetSize(40);
    field->SetDataSet(f.ds.get());
  }
  vcl::TField* one = add(u"Parent_ID.Name");
  vcl::TField* two = add(u"Parent_ID.Town.Name");
  f.ds->Open();
  EXPECT_EQ(U8(one->AsString()), "Mother firm");
  // No value is stored for this longer path, so the field is empty and reading it does not raise.
  EXPECT_EQ(U8(two->AsString()), "");
}

TEST(ObjectDataSet, AssigningASetUpMovesTheFieldsAndKeepsOnOpen) {
  TFirmFixture f;
  auto* field = new vcl::TWideStringField(f.ds.get());
  field->SetFieldName(u"Name");
  field->SetSize(40);
  field->SetDataSet(f.ds.get());
  struct TOpenLog {
    Integer Opens = 0, Closes = 0;
    void Open(TZtCustomDataSet*) { ++Opens; }
    void Close(TZtCustomDataSet*) { ++Closes; }
  } source, target;
  f.ds->OnOpen = MethodOf<&TOpenLog::Open>(&source);
  f.ds->OnClose = MethodOf<&TOpenLog::Close>(&source);
  f.ds->SetForcedFieldUpdates(true);
  TZtObjectDataSet copy;
  copy.OnOpen = MethodOf<&TOpenLog::Open>(&target);
  // The fields are moved and not copied, so the source ends with none and the copy with one.
  // Set-up values such as the class and ForcedFieldUpdates are carried over.
  copy.ZtAssignDataset(f.ds.get());
  EXPECT_EQ(f.ds->FieldCount(), 0);
  EXPECT_EQ(copy.FieldCount(), 1);
  EXPECT_TRUE(copy.ForcedFieldUpdates());
  EXPECT_EQ(copy.BusinessObjectCLSID(), ZRLGuid::Pack(kFirmClassId));
  // Both handlers are the same method on different logs, so the comparison shows whose handler it
  // is. The copy's own OnOpen stays, while OnClose, which it did not have, comes from the source.
  EXPECT_EQ(copy.OnOpen, MethodOf<&TOpenLog::Open>(&target));
  EXPECT_EQ(copy.OnClose, MethodOf<&TOpenLog::Close>(&source));
}

// A moniker collection of the host with rows of several states.
class TRowsCollection : public TInterfacedObject, public virtual IZtBusinessMonikerCollection {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtBusinessMonikerCollection)
  std::vector<IPtr<IZtBusinessMoniker>> Rows;
  IPtr<IZtObjectSpace> Space;
  class TEnum : public TInterfacedObject, public virtual IZtBusinessMonikerEnumerator {
   public:
    ZT_INTERFACE_TABLE(TInterfacedObject, IZtBusinessMonikerEnumerator)
    explicit TEnum(TRowsCollection* owner) : fOwner(owner) {}
    // The index starts at -1, so MoveNext must come before the first GetCurrent. With four rows
    // the calls reach 0, 1, 2 and 3, and the fifth answers false.
    bool MoveNext() override { return ++fIndex < Integer(fOwner->Rows.size()); }
    IPtr<IZtBusinessMoniker> GetCurrent() override { return fOwner->Rows[size_t(fIndex)]; }

   private:
    // A plain pointer: the collection has to outlive its enumerators.
    TRowsCollection* fOwner;
    Integer fIndex = -1;
  };
  IPtr<IZtBusinessMonikerEnumerator> GetEnumerator(IInterface*) override {
    return IPtr<IZtBusinessMonikerEnumerator>(NewObject<TEnum>(this));
  }
  TGUID GetCLSID() override { return kFirmClassId; }
  IPtr<IZtObjectSpace> GetObjectSpace() override { return Space; }
  Integer GetCount() override { return Integer(Rows.size()); }
  // Filling only reads the collection, so this and the other changing or searching methods give
  // fixed answers or do nothing.
  IPtr<IZtBusinessObject> AddNewObject() override { return nullptr; }
  Integer IndexOfObject(IZtBusinessObject*) override { return -1; }
  void Remove(Integer) override {}
  String GetOID(Integer index) override { return Rows[size_t(index)]->GetOID(); }
  IPtr<IZtBusinessObject> GetBusinessObject(Integer index) override { return Rows[size_t(index)]->GetBusinessObject(); }
};

struct TRowFilter {
  void Filter(IZtBusinessMoniker* row, bool& accept) { accept = row->GetOID() != Refused; }
  String Refused;
};

TEST(ObjectDataSet, FillingFromAMonikerCollectionSkipsDeletedAndRefusedRows) {
  TFirmFixture f(0);
  IPtr<TRowsCollection> rows(NewObject<TRowsCollection>());
  rows->Space = f.space;
  // Each row has its own reason: row 0 is plain, row 1 is deleted, row 2 is marked for deletion
  // and row 3 will be refused by the filter. Only row 0 may come through.
  for (int i = 0; i < 4; ++i) {
    IPtr<TFakeBusinessObject> o = f.space->NewFake(kFirmClassId);
    if (i == 1) o->State = {osDeleted};
    if (i == 2) o->State = {osMarkForDelete};
    rows->Rows.push_back(IPtr<IZtBusinessMoniker>(NewObject<TFakeMoniker>(o)));
  }
  TRowFilter filter;
  filter.Refused = rows->Rows[3]->GetOID();
  f.ds->OnFilterRowEvent = MethodOf<&TRowFilter::Filter>(&filter);
  // The data set is not opened here, so the result is read from its collection and not from
  // records.
  f.ds->FillFromCollectionMoniker(rows.get());
  ASSERT_EQ(f.ds->Collection()->GetCount(), 1);
  EXPECT_EQ(f.ds->Collection()->GetItem(0)->GetID(), rows->Rows[0]->GetOID());
}

TEST(ObjectDataSet, ADetailFollowsAMasterThatRefreshesItsCurrentItem) {
  TFirmFixture master, detail;
  vcl::TDataSource source;
  source.SetDataSet(master.ds.get());
  detail.ds->SetMasterSource(&source);
  detail.ds->SetMasterFields(u"Code");
  master.ds->Open();
  struct TOpenCount {
    Integer Opens = 0;
    void Open(TZtCustomDataSet*) { ++Opens; }
  } opens;
  detail.ds->OnOpen = MethodOf<&TOpenCount::Open>(&opens);
  detail.ds->Open();
  // Opening the detail has already counted, so the check is made against this number and not
  // against zero.
  const Integer before = opens.Opens;
  master.ds->RefreshCurrentItem();
  // The master neither scrolled nor changed its Code, yet refreshing its item must reopen the
  // detail, once and not twice.
  EXPECT_EQ(opens.Opens, before + 1);
  EXPECT_EQ(master.objects[0]->Refreshes, 1);
}

TEST(ObjectDataSet, HashesNoticeChangedRows) {
  TFirmFixture f;
  f.ds->Open();
  const Cardinal buffer = f.ds->GetHashOfActiveBuffer();
  const Cardinal object = f.ds->GetHashOfCurrentObject();
  // Writes past the data set straight into the object. The object's hash changes at once, while
  // the record buffer still holds the values read earlier and keeps its hash until Resync reads
  // them again.
  f.objects[0]->Param(u"Code")->SetAsInteger(77);
  EXPECT_NE(f.ds->GetHashOfCurrentObject(), object);
  EXPECT_EQ(f.ds->GetHashOfActiveBuffer(), buffer);
  f.ds->Resync({});
  EXPECT_NE(f.ds->GetHashOfActiveBuffer(), buffer);
}

}  // namespace
