// The data data set's writing side: posting, validating, deleting, cached
// updates and the message boxes on the way.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "base/lib/cmpl/RowDataSet.h"
#include "zt/zrl/uFunc.h"

namespace {

using namespace zt;
using botest::TFakeField;
using dstest::TRowDataSet;
using dstest::TRowItem;

// Answers message boxes from a script and writes down what was asked.
struct TScriptedBoxes {
  std::vector<TZtMessageBoxRequest> Asked;
  std::vector<Integer> Answers;
  TScriptedBoxes() {
    ZtSetMessageBoxHook([this](const TZtMessageBoxRequest& r) {
      Asked.push_back(r);
      if (Answers.empty()) return Integer(1);
      const Integer a = Answers.front();
      Answers.erase(Answers.begin());
      return a;
    });
  }
  ~TScriptedBoxes() { ZtSetMessageBoxHook(nullptr); }
  TScriptedBoxes(const TScriptedBoxes&) = delete;
  TScriptedBoxes& operator=(const TScriptedBoxes&) = delete;
};

std::unique_ptr<TRowDataSet> EditRows(Integer count) {
  auto ds = std::make_unique<TRowDataSet>(
      std::vector<TFakeField>{TFakeField(u"Name"), TFakeField(u"Code", dtInteger, 0)});
  for (Integer i = 1; i <= count; ++i) {
    const String n = rtl::Utf8ToString(std::to_string(i));
    ds->StoreRow(u"000000000" + n, {Variant(u"Row " + n), Variant(int(i))});
  }
  return ds;
}

// The item a newly inserted record will get, told how to validate.
class TValidatingRows : public TRowDataSet {
 public:
  using TRowDataSet::TRowDataSet;
  std::function<void(TRowItem*)> Prepare;
  TZtDataItem* NewDataItem() override {
    auto* item = static_cast<TRowItem*>(TRowDataSet::NewDataItem());
    if (Prepare) Prepare(item);
    return item;
  }
};

std::unique_ptr<TValidatingRows> ValidatingRows(Integer count) {
  auto ds = std::make_unique<TValidatingRows>(
      std::vector<TFakeField>{TFakeField(u"Name"), TFakeField(u"Code", dtInteger, 0)});
  for (Integer i = 1; i <= count; ++i) {
    const String n = rtl::Utf8ToString(std::to_string(i));
    ds->StoreRow(u"000000000" + n, {Variant(u"Row " + n), Variant(int(i))});
  }
  return ds;
}

TEST(DataDataSetEdit, EditingAndInsertingWriteTheItemsAndSaveThem) {
  auto ds = EditRows(2);
  ds->Open();
  ds->Edit();
  ds->FieldByName(u"Name")->SetAsString(u"edited");
  ds->Post();
  EXPECT_EQ(U8(ds->Row(0)->Values.ParamByName(u"Name")->AsString()), "edited");
  EXPECT_EQ(ds->Row(0)->Saves, 1);
  ds->Append();
  ds->FieldByName(u"Name")->SetAsString(u"new");
  ds->FieldByName(u"Code")->SetAsInteger(3);
  ds->Post();
  EXPECT_EQ(ds->RecordCount(), 3);
  EXPECT_EQ(ds->RecNo(), 3);
  EXPECT_EQ(U8(ds->Row(2)->Values.ParamByName(u"Name")->AsString()), "new");
  EXPECT_EQ(ds->Store.Saves, 2);
  // Inserting in the middle puts the item at the cursor.
  ds->First();
  ds->Next();
  ds->Insert();
  ds->FieldByName(u"Name")->SetAsString(u"middle");
  ds->Post();
  EXPECT_EQ(U8(ds->Row(1)->Values.ParamByName(u"Name")->AsString()), "middle");
  EXPECT_EQ(U8(ds->FieldByName(u"Name")->AsString()), "middle");
}

TEST(DataDataSetEdit, AFailedValidationOfANewRecordLeavesCollectionAndCursorAsTheyWere) {
  TScriptedBoxes boxes;
  auto ds = ValidatingRows(2);
  ds->Prepare = [](TRowItem* item) {
    item->CanSave = false;
    item->ValidateField = u"Name";
  };
  ds->Open();
  ds->Last();
  ds->Append();
  ds->FieldByName(u"Name")->SetAsString(u"refused");
  EXPECT_THROW(ds->Post(), EAbort);
  ASSERT_EQ(boxes.Asked.size(), 1u);
  EXPECT_EQ(U8(boxes.Asked[0].Caption), "Row 1000");
  EXPECT_EQ(boxes.Asked[0].Text,
            u"Objekt nespĺňa podmienky pre uloženie. Konkrétnu príčinu nie je možné v tejto chvíli špecifikovať.");
  EXPECT_EQ(boxes.Asked[0].Type, mdWarning);
  EXPECT_EQ(ds->State(), vcl::dsInsert);
  EXPECT_EQ(ds->Collection()->GetCount(), 2);
  EXPECT_EQ(ds->Discards, 1);
  ds->Cancel();
  EXPECT_EQ(ds->RecNo(), 2);
  EXPECT_EQ(U8(ds->FieldByName(u"Name")->AsString()), "Row 2");
}

struct TSoftAbortLog {
  Integer Aborts = 0;
  void Abort(vcl::TDataSet*) { ++Aborts; }
};

TEST(DataDataSetEdit, SoftWarningsAskUnlessSwitchedOff) {
  TScriptedBoxes boxes;
  auto ds = EditRows(1);
  ds->Open();
  TRowItem* row = ds->Row(0);
  row->ValidateMessage = u"Strange code";
  row->ValidateField = u"Code";
  TSoftAbortLog log;
  ds->OnSoftValidateAbort = MethodOf<&TSoftAbortLog::Abort>(&log);
  // No: the field gets the focus and the post is aborted.
  boxes.Answers = {7};
  ds->Edit();
  ds->FieldByName(u"Code")->SetAsInteger(99);
  EXPECT_THROW(ds->Post(), EAbort);
  ASSERT_EQ(boxes.Asked.size(), 1u);
  EXPECT_EQ(boxes.Asked[0].Text, u"Strange code\r\nChcete záznam napriek tomu uložiť?");
  EXPECT_EQ(boxes.Asked[0].Buttons, mdbYesNo);
  EXPECT_EQ(log.Aborts, 1);
  EXPECT_EQ(row->Saves, 0);
  // Yes: saved.
  boxes.Answers = {6};
  ds->Post();
  EXPECT_EQ(row->Saves, 1);
  // Switched off: no question.
  ds->SetOptions({doNoSoftValidate});
  ds->Edit();
  ds->FieldByName(u"Code")->SetAsInteger(98);
  ds->Post();
  EXPECT_EQ(boxes.Asked.size(), 2u);
  EXPECT_EQ(row->Saves, 2);
}

TEST(DataDataSetEdit, ValuesTheItemRefusesGiveAWarningAndAbort) {
  TScriptedBoxes boxes;
  auto ds = EditRows(1);
  ds->Open();
  ds->Row(0)->Refuse1531 = true;
  ds->Edit();
  ds->FieldByName(u"Code")->SetAsInteger(5);
  EXPECT_THROW(ds->Post(), EAbort);
  ASSERT_EQ(boxes.Asked.size(), 1u);
  EXPECT_EQ(boxes.Asked[0].Caption, u"Upozornenie");
  EXPECT_EQ(boxes.Asked[0].Text, u"Zmena hodnoty niektorých položiek nie je povolená.");
  ds->Cancel();
}

TEST(DataDataSetEdit, OtherPostFailuresBecomeDatabaseErrorsWithTheSuffix) {
  auto ds = EditRows(1);
  ds->Open();
  ds->Row(0)->FailSave = true;
  ds->Edit();
  try {
    ds->Post();
    ADD_FAILURE();
  } catch (const EZtDatabaseError& e) {
    EXPECT_EQ(e.Message(), u"disk full\r\nZáznam nie je možné uložiť.");
  }
  ds->SetInteractiveErrorMessages(false);
  try {
    ds->Post();
    ADD_FAILURE();
  } catch (const EZtDatabaseError& e) {
    EXPECT_EQ(e.Message(), u"disk full");
  }
  ds->Cancel();
}

TEST(DataDataSetEdit, DeletionQuestionsAndRefusals) {
  TScriptedBoxes boxes;
  auto ds = EditRows(3);
  ds->Open();
  // Soft refusal answered No: nothing deleted.
  ds->Row(0)->DeleteOk = false;
  ds->Row(0)->DeleteMessage = u"Used elsewhere";
  boxes.Answers = {7};
  EXPECT_THROW(ds->Delete(), EAbort);
  EXPECT_EQ(ds->RecordCount(), 3);
  EXPECT_EQ(boxes.Asked.back().Text, u"Used elsewhere\r\nChcete záznam napriek tomu zmazať?");
  // Hard refusal: a warning and abort.
  ds->Row(0)->CanDelete = false;
  EXPECT_THROW(ds->Delete(), EAbort);
  EXPECT_EQ(boxes.Asked.back().Text, u"Used elsewhere\r\nZáznam nie je možné zmazať.");
  EXPECT_EQ(boxes.Asked.back().Type, mdWarning);
  // Ignored with doNoSoftDelete.
  ds->SetOptions({doNoSoftDelete});
  const size_t asked = boxes.Asked.size();
  ds->Delete();
  EXPECT_EQ(boxes.Asked.size(), asked);
  EXPECT_EQ(ds->RecordCount(), 2);
  EXPECT_EQ(ds->Store.Deletes, 1);
  EXPECT_EQ(U8(ds->FieldByName(u"Name")->AsString()), "Row 2");
}

// A question handler answers the item's objections to its deletion in
// place of the dialogs: its answer decides for a soft objection and for a
// refusal alike, and an untouched answer lets the row go.
struct TDeleteAnswerHook : TObject {
  enum TAnswer { aKeep, aLetGo, aUntouched } Answer = aKeep;
  std::vector<String> Messages;
  void Validate(TZtDataDataSet*, const String& msg, bool& perform) {
    Messages.push_back(msg);
    if (Answer != aUntouched) perform = Answer == aLetGo;
  }
};

TEST(DataDataSetEdit, AQuestionHandlersAnswerDecidesWhetherAnObjectedRowGoes) {
  struct TCase {
    bool CanDelete;
    TDeleteAnswerHook::TAnswer Answer;
    bool Deleted;
  };
  const TCase cases[] = {
      {true, TDeleteAnswerHook::aKeep, false},      {true, TDeleteAnswerHook::aLetGo, true},
      {true, TDeleteAnswerHook::aUntouched, true},  {false, TDeleteAnswerHook::aKeep, false},
      {false, TDeleteAnswerHook::aLetGo, true},     {false, TDeleteAnswerHook::aUntouched, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.CanDelete ? "soft objection" : "refusal") + ", answer " + std::to_string(c.Answer));
    TScriptedBoxes boxes;
    auto ds = EditRows(2);
    ds->Open();
    ds->Row(0)->DeleteOk = false;
    ds->Row(0)->CanDelete = c.CanDelete;
    ds->Row(0)->DeleteMessage = u"Posted already";
    TDeleteAnswerHook hook;
    hook.Answer = c.Answer;
    ds->OnValidateDelete = MethodOf<&TDeleteAnswerHook::Validate>(&hook);
    if (c.Deleted)
      EXPECT_NO_THROW(ds->Delete());
    else
      EXPECT_THROW(ds->Delete(), EAbort);
    EXPECT_EQ(hook.Messages, std::vector<String>{u"Posted already"});
    EXPECT_TRUE(boxes.Asked.empty()) << "the handler stands in for every dialog";
    EXPECT_EQ(ds->RecordCount(), c.Deleted ? 1 : 2);
    EXPECT_EQ(ds->Store.Deletes, c.Deleted ? 1 : 0);
    EXPECT_EQ(U8(ds->FieldByName(u"Name")->AsString()), c.Deleted ? "Row 2" : "Row 1");
  }
}

TEST(DataDataSetEdit, CachedInsertThenDeleteLeavesNothingAndSavesNothing) {
  auto ds = EditRows(1);
  ds->SetCachedUpdates(true);
  ds->Open();
  ds->Append();
  ds->FieldByName(u"Name")->SetAsString(u"temporary");
  ds->Post();
  EXPECT_EQ(ds->Updates()->Count(), 1);
  ds->Delete();
  EXPECT_EQ(ds->Updates()->Count(), 0);
  EXPECT_EQ(ds->RecordCount(), 1);
  ds->ApplyUpdates();
  EXPECT_EQ(ds->Store.Saves, 0);
  EXPECT_EQ(ds->Store.Deletes, 0);
}

TEST(DataDataSetEdit, CachedEditsKeepOneBucketAndClosingAppliesThem) {
  auto ds = EditRows(2);
  ds->SetCachedUpdates(true);
  ds->Open();
  ds->Edit();
  ds->FieldByName(u"Code")->SetAsInteger(10);
  ds->Post();
  ds->Edit();
  ds->FieldByName(u"Code")->SetAsInteger(11);
  ds->Post();
  ASSERT_EQ(ds->Updates()->Count(), 1);
  auto* bucket = static_cast<TZtDataUpdateBucket*>(ds->Updates()->GetBucket(0));
  EXPECT_EQ(bucket->State(), TZtDataUpdateOperations{uoUpdate});
  EXPECT_EQ(ds->Store.Saves, 0);
  EXPECT_THROW(ds->SetCachedUpdates(false), vcl::EDatabaseError);
  ds->Close();
  EXPECT_EQ(ds->Store.Saves, 1);
  EXPECT_EQ(ds->Store.Find(u"0000000001")->ParamByName(u"Code")->AsInteger(), 11);
}

TEST(DataDataSetEdit, CancellingACachedDeletePutsTheItemBackWithoutRefresh) {
  auto ds = EditRows(2);
  ds->SetCachedUpdates(true);
  ds->Open();
  ds->Edit();
  ds->FieldByName(u"Code")->SetAsInteger(10);
  ds->Post();
  TRowItem* row = ds->Row(0);
  ds->Delete();
  EXPECT_EQ(ds->RecordCount(), 1);
  EXPECT_EQ(ds->Deleted()->GetCount(), 1);
  auto* bucket = static_cast<TZtDataUpdateBucket*>(ds->Updates()->GetBucket(0));
  EXPECT_EQ(bucket->State(), (TZtDataUpdateOperations{uoUpdate, uoDelete}));
  ds->CancelUpdates();
  EXPECT_EQ(ds->RecordCount(), 2);
  EXPECT_EQ(ds->Deleted()->GetCount(), 0);
  EXPECT_EQ(row->Refreshes, 0);
  EXPECT_EQ(ds->Updates()->Count(), 0);
  // A cancelled update refreshes the item.
  ds->First();
  ds->Edit();
  ds->FieldByName(u"Code")->SetAsInteger(12);
  ds->Post();
  TRowItem* edited = static_cast<TRowItem*>(ds->CurrentItem());
  ds->CancelUpdates();
  EXPECT_EQ(edited->Refreshes, 1);
}

TEST(DataDataSetEdit, ApplyingACachedDeleteDeletesAndForgetsTheItem) {
  auto ds = EditRows(2);
  ds->SetCachedUpdates(true);
  ds->SetOptions({doAutoSelectOnPost});
  ds->Open();
  ds->Delete();
  EXPECT_EQ(ds->Store.Deletes, 0);
  ds->ApplyUpdates();
  EXPECT_EQ(ds->Store.Deletes, 1);
  EXPECT_EQ(ds->Deleted()->GetCount(), 0);
  EXPECT_EQ(ds->Store.Order.size(), 1u);
}

TEST(DataDataSetEdit, ValidateNowOnAnInsertedRecordLeavesTheCollectionUnchanged) {
  TScriptedBoxes boxes;
  auto ds = ValidatingRows(2);
  ds->Prepare = [](TRowItem* item) { item->CanSave = false; };
  ds->Open();
  ds->Append();
  EXPECT_FALSE(ds->ValidateNow());
  EXPECT_EQ(ds->Collection()->GetCount(), 2);
  EXPECT_EQ(ds->State(), vcl::dsInsert);
  ds->Prepare = nullptr;
  EXPECT_TRUE(ds->ValidateNow());
  EXPECT_EQ(ds->Collection()->GetCount(), 2);
  ds->Cancel();
  ds->Edit();
  EXPECT_TRUE(ds->ValidateNow());
  ds->Cancel();
  EXPECT_NE(AssertionText([&] { ds->ValidateNow(); }), u"(no assertion)");
}

TEST(DataDataSetEdit, AppendRecordWithoutDataSavesAnItemWithoutItsValues) {
  auto ds = EditRows(1);
  ds->Open();
  ds->AppendRecordWithoutData();
  EXPECT_EQ(ds->RecordCount(), 2);
  EXPECT_EQ(ds->Row(1)->Writes, 0);
  EXPECT_EQ(ds->Row(1)->Saves, 1);
  ds->AppendRecord({Variant(u"with data"), Variant(7)});
  EXPECT_EQ(ds->Row(2)->Writes, 1);
  EXPECT_EQ(U8(ds->Row(2)->Values.ParamByName(u"Name")->AsString()), "with data");
}

TEST(DataDataSetEdit, PostPendingChangesSkipsTheSoftQuestionOnlyForThePost) {
  TScriptedBoxes boxes;
  auto ds = EditRows(1);
  ds->Open();
  ds->Row(0)->ValidateMessage = u"Strange";
  ds->Row(0)->ValidateField = u"Code";
  ZtPostPendingChanges(ds.get(), nullptr, nullptr, true);  // browsing: nothing
  ds->Edit();
  ZtPostPendingChanges(ds.get(), nullptr, nullptr, true);
  EXPECT_TRUE(boxes.Asked.empty());
  EXPECT_FALSE(ds->Options().Contains(doNoSoftValidate));
  ds->SetOptions({doNoSoftValidate});
  ds->Edit();
  ZtPostPendingChanges(ds.get(), nullptr, nullptr, true);
  EXPECT_TRUE(ds->Options().Contains(doNoSoftValidate));
}

}  // namespace
