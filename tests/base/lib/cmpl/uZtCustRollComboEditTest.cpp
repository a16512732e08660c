// The roll combo edit over the host stand-in's roll of firms, driven
// headless with the kernel's keys: look-ups by ID, suggestions after the
// pause, picking with arrows and Enter, Enter before the pause, Escape, an
// unknown text that opens the roll's list, a roll that fails, suggestions
// for an older text, Tab, the previous text, the multi choice an object
// data set's field asks for, and the combo bases' typed part.
#include "base/lib/cmpl/uZtCustRollComboEdit.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "HostRollTesting.h"
#include "HostTesting.h"
#include "RollComboEditTestSupport.h"
#include "adopted/zal/uZALMemoryData.h"
#include "base/lib/Core/BusinessObjectFakes.h"
#include "base/lib/Core/iFieldDescriptions.h"
#include "base/lib/Core/uParams.h"
#include "base/lib/cmpl/uObjectDataSet.h"
#include "base/lib/cmpl/uZtRollComboEditPopup.h"
#include "base/lib/cmpl/uZtRollService.h"
#include "base/lib/cmpl/uZtSiteRequests.h"
#include "platform/db/DbDataLinks.h"
#include "host/HostDatabase.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclResponder.h"
#include "platform/vcl/VclStdCtrls.h"
#include "platform/vcl/VclExtCtrls.h"
#include "zt/zcl/iDPIScaling.h"
#include "zt/zrl/uFunc.h"

namespace {

using namespace zt;
using zt::host::testing::FirmsRollClass;

// The roll's list as a person answers it: records the parameters it was
// opened with and picks the record `Pick` (none: cancelled).
struct TListAnswer {
  TListAnswer() = default;
  explicit TListAnswer(String pick) : Pick(std::move(pick)) {}
  String Pick;
  Integer Opened = 0;
  String AskedID;
};
TListAnswer* gRollListAnswer = nullptr;

class TTestShowRoll : public TZtInterfacedObject, public virtual IZtShowRoll {
 public:
  ZT_INTERFACE_TABLE(TZtInterfacedObject, IZtShowRoll)
  bool Execute(IZtContext*, vcl::TCustomForm*, IZtRoll* roll, TZtParameters* params, const String&) override {
    ++gRollListAnswer->Opened;
    gRollListAnswer->AskedID = params->ParamAsString(u"_ID", u"");
    if (gRollListAnswer->Pick.empty()) return false;
    params->GetOrCreateParam(dtString, u"_ID")->SetAsString(gRollListAnswer->Pick);
    return roll->LookUp(params);
  }
};

// A business object whose fields give the edit parameters the test sets
// (by field code).
class TRollEditParamsObject : public botest::TFakeBusinessObject {
 public:
  using botest::TFakeBusinessObject::TFakeBusinessObject;
  TZtEditMethod GetFieldEditMethod(Integer code, rtl::TStrings* enumeration) override {
    if (auto it = EditParams.find(code); it != EditParams.end())
      for (const String& line : it->second) enumeration->Add(line);
    return emCombo;
  }
  std::map<Integer, std::vector<String>> EditParams;
};

// An object space whose dummy object of any class is that object.
class TRollEditParamsSpace : public botest::TFakeObjectSpace {
 public:
  using botest::TFakeObjectSpace::GetDummyObject;
  IPtr<IZtBusinessObject> GetDummyObject(const TGUID&) override { return IPtr<IZtBusinessObject>(Dummy.get()); }
  void GetSpace(rtl::TObject*, IPtr<IZtObjectSpace>& result) { result = IPtr<IZtObjectSpace>(this); }
  IPtr<TRollEditParamsObject> Dummy;
};

class RollComboEdit : public rolledittest::TRollEditFormTest {
 protected:
  void SetUp() override {
    f.Host().SetRecording(true);
    MakeForm();
    Other = rtl::NewObject<vcl::TEdit>(Form);
    Other->SetParent(Form);
    Other->SetBounds(10, 60, 160, 23);
    ShowForm();
    gRollListAnswer = &Answer;
    ZtRollServiceIOC()->Exchange(ZtShowRollServiceName,
                                 [] { return IPtr<IInterface>(static_cast<IZtShowRoll*>(NewObject<TTestShowRoll>())); });
  }
  void TearDown() override {
    ZtRollServiceIOC()->RestoreAll();
    gRollListAnswer = nullptr;
    FreeForm();
  }
  // Waits (bounded) for the suggestions to show after the pause.
  bool WaitForSuggestions() {
    return vcl::Application->ProcessMessagesUntil([&] { return Edit->IsPopupShown(); }, 5000);
  }

  vcl::TEdit* Other = nullptr;
  TListAnswer Answer;
};

TEST_F(RollComboEdit, AnIdShowsItsRecordsCodeAndTheConnectedControlItsName) {
  Choose(u"0000000201");
  EXPECT_EQ(Edit->Text(), u"BETA");
  EXPECT_EQ(Label->Caption(), u"Beta a.s.");
  const Integer lookUps = f.Host().CountCalls(u"Roll.LookUp");
  Choose(u"0000000201");  // the same ID again asks nothing
  EXPECT_EQ(f.Host().CountCalls(u"Roll.LookUp"), lookUps);
  Choose(u"0000000999");  // an ID the roll does not know
  EXPECT_EQ(Edit->Text(), u"");
  EXPECT_EQ(Label->Caption(), u"");
  Edit->SetTextField(u"NAME");
  Choose(u"0000000601");
  EXPECT_EQ(Edit->Text(), u"Alžbeta Gama");
  EXPECT_FALSE(Edit->Button()->Hint().empty());
}

TEST_F(RollComboEdit, TypedTextIsPickedFromSuggestionsOrTheRollsList) {
  struct TCase {
    const char* name;
    const char16_t* typed;
    std::vector<Word> keys;  // after the suggestions show (none: Enter at once)
    bool waitForSuggestions;
    const char16_t* pick;  // the roll's list answer (empty: cancelled)
    const char16_t* text;
    const char16_t* dataText;
    Integer listOpened;
  } cases[] = {
      {"first suggestion", u"b", {vcl::VK_RETURN}, true, u"", u"BETA", u"0000000201", 0},
      {"arrow then Enter", u"b", {vcl::VK_DOWN, vcl::VK_RETURN}, true, u"", u"BRAVO", u"0000000301", 0},
      {"a name's prefix", u"alž", {vcl::VK_RETURN}, true, u"", u"GAMA", u"0000000601", 0},
      {"Enter before the pause", u"gam", {vcl::VK_RETURN}, false, u"", u"GAMA", u"0000000601", 0},
      {"Escape keeps the value", u"br", {vcl::VK_ESCAPE}, true, u"", u"ALFA", u"0000000101", 0},
      {"unknown text, list picks", u"zzz", {vcl::VK_RETURN}, false, u"0000000501", u"100%", u"0000000501", 1},
      {"unknown text, list cancelled", u"zzz", {vcl::VK_RETURN}, false, u"", u"ALFA", u"0000000101", 1},
      {"hostile text", u"'; DROP TABLE FIRMS; --", {vcl::VK_RETURN}, false, u"", u"ALFA", u"0000000101", 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    Choose(u"0000000101");
    Edit->SetFocus();
    Edit->SelectAll();
    Answer = TListAnswer{String(c.pick)};
    Type(c.typed);
    if (c.waitForSuggestions) {
      ASSERT_TRUE(WaitForSuggestions());
      ASSERT_GT(Edit->SuggestionPopup()->ItemCount(), 0);
    } else {
      EXPECT_FALSE(Edit->IsPopupShown());
    }
    for (Word key : c.keys) Key(key);
    EXPECT_FALSE(Edit->IsPopupShown());
    EXPECT_EQ(Edit->Text(), c.text) << rtl::StringToUtf8(Edit->Text());
    EXPECT_EQ(Edit->DataText(), c.dataText);
    EXPECT_EQ(Answer.Opened, c.listOpened);
  }
  auto connection = f.Host().Database().OwnConnection();
  auto count = connection->Prepare(u"SELECT COUNT(*) FROM FIRMS");
  ASSERT_TRUE(count->Step());
  EXPECT_EQ(count->ColumnInt64(0), 6);
}

TEST_F(RollComboEdit, TheListOpensOnTheFirstMatchOfTheTypedText) {
  Choose(u"0000000101");
  Edit->SelectAll();
  Answer = TListAnswer{u"0000000301"};
  Type(u"zz");
  Key(vcl::VK_DOWN, vcl::TShiftState{vcl::ssAlt});  // the button's shortcut
  EXPECT_EQ(Answer.Opened, 1);
  EXPECT_EQ(Answer.AskedID, u"");  // nothing begins with zz
  EXPECT_EQ(Edit->DataText(), u"0000000301");
  Edit->SelectAll();
  Answer = TListAnswer{u""};
  Type(u"bet");
  Key(vcl::VK_DOWN, vcl::TShiftState{vcl::ssAlt});
  EXPECT_EQ(Answer.AskedID, u"0000000201");
  EXPECT_EQ(Edit->DataText(), u"0000000301");  // cancelled: unchanged
}

TEST_F(RollComboEdit, ARollThatFailsLeavesThePreviousValueAndSaysWhy) {
  Choose(u"0000000201");
  vcl::TScriptedResponder responder;
  responder.Load(u"expect Chyba\nanswer OK\n");
  responder.Install();
  const std::function<bool()> oldCheck = vcl::InteractiveCheck();
  vcl::SetInteractiveCheck([] { return true; });
  struct TUninstall {
    vcl::TScriptedResponder& R;
    std::function<bool()> Check;
    ~TUninstall() {
      R.Uninstall();
      vcl::SetInteractiveCheck(Check);
    }
  } uninstall{responder, oldCheck};
  f.Host().Database().OwnConnection()->Exec(u"ALTER TABLE FIRMS RENAME TO FIRMS_GONE");
  Edit->SelectAll();
  Type(u"al");
  Key(vcl::VK_RETURN);
  EXPECT_EQ(Edit->DataText(), u"0000000201");
  EXPECT_EQ(Edit->Text(), u"BETA");
  EXPECT_TRUE(responder.Finished()) << "the error was not shown";
}

TEST_F(RollComboEdit, SuggestionsForAnOlderTextAreDropped) {
  Choose(u"0000000101");
  Edit->SelectAll();
  Type(u"b");
  // The roll answers while the user types on: the answer is for "b".
  Edit->OnBeforeValidate = {};
  auto* popup = Edit->SuggestionPopup();
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(Edit->ChangeTimerActive());
  Edit->SetSelStart(1);
  Edit->SetSelLength(0);
  vcl::TypeText(u"r");  // queued, not yet handled
  ASSERT_TRUE(WaitForSuggestions());
  EXPECT_EQ(Edit->Text(), u"br");
  ASSERT_EQ(popup->ItemCount(), 1);  // BRAVO only: nothing shown for "b"
  Key(vcl::VK_ESCAPE);
}

TEST_F(RollComboEdit, ABoundEditWritesTheChosenIDsAndKeepsOnlyWholeOnesThatFit) {
  auto ds = std::make_unique<TZALMemoryDataset>();
  ds->FieldDefs()->Add(u"FIRMA", vcl::ftString, 10);
  ds->FieldDefs()->Add(u"FIRMY", vcl::ftString, 25);
  ds->Open();
  ds->AppendRecord({rtl::Variant(u"0000000101"), rtl::Variant(u"0000000301")});
  ds->First();
  auto* source = rtl::NewObject<vcl::TDataSource>(Form);
  source->SetDataSet(ds.get());
  Edit->SetDataSource(source);
  Edit->SetDataField(u"FIRMA");
  EXPECT_EQ(Edit->Text(), u"ALFA");
  EXPECT_EQ(Label->Caption(), u"Alfa s.r.o.");
  // A firm typed and taken goes into the field.
  Edit->SetFocus();
  Edit->SelectAll();
  Type(u"beta");
  Key(vcl::VK_RETURN);
  EXPECT_EQ(ds->State(), vcl::dsEdit);
  EXPECT_EQ(ds->FieldByName(u"FIRMA")->AsString(), u"0000000201");
  ds->Post();

  // Several firms in a field too short for all of them: the person is
  // told, and the IDs that fit whole stay.
  auto* several = rtl::NewObject<rolledittest::TFirmRollEdit>(Form, true);
  several->SetParent(Form);
  several->SetBounds(10, 100, 200, 23);
  several->OnGetContext = rtl::MethodOf<&TRollEditFormTest::Context>(this);
  several->SetDataSource(source);
  several->SetDataField(u"FIRMY");
  // A plain data set gives its fields no edit parameters: the choice of
  // several firms is the edit's own.
  several->SetMultiChoice(true);
  EXPECT_EQ(several->Text(), u"BRAVO");
  std::vector<String> boxes;
  ZtSetMessageBoxHook([&](const TZtMessageBoxRequest& r) {
    boxes.push_back(r.Caption);
    return vcl::mrOk;
  });
  several->SetFocus();
  several->SelectAll();
  Key(vcl::VK_DELETE);
  for (const char16_t* part : {u"a", u"l", u",", u"b", u"e", u",", u"g"}) Type(part);
  Key(vcl::VK_RETURN);
  ZtSetMessageBoxHook(nullptr);
  EXPECT_EQ(boxes, std::vector<String>{u"Príliš mnoho odkazov"});
  EXPECT_EQ(ds->FieldByName(u"FIRMY")->AsString(), u"0000000101;0000000201");
  EXPECT_EQ(several->DataText(), u"0000000101;0000000201");
  EXPECT_EQ(several->Text(), u"ALFA,BETA");
  ds->Post();
  Edit->SetDataSource(nullptr);
  several->SetDataSource(nullptr);
}

TEST_F(RollComboEdit, ClearingTheTextClosesTheSuggestionsAndStopsTheTimer) {
  Edit->SelectAll();
  Type(u"b");
  ASSERT_TRUE(WaitForSuggestions());
  Key(vcl::VK_BACK);
  EXPECT_FALSE(Edit->IsPopupShown());
  EXPECT_FALSE(Edit->ChangeTimerActive());
}

TEST_F(RollComboEdit, TheFieldsEditParametersInAnObjectDataSetChooseSeveralOrOne) {
  const Integer userField = ZtFirstUserFieldCode + 1, predefinedField = 7;
  IPtr<TRollEditParamsSpace> space(NewObject<TRollEditParamsSpace>());
  botest::TFakeField firms(u"Firms"), owner(u"Owner_ID");
  firms.Code = userField;
  owner.Code = predefinedField;
  space->Dummy = IPtr<TRollEditParamsObject>(
      NewObject<TRollEditParamsObject>(space.get(), std::vector<botest::TFakeField>{firms, owner}, u"0000000000"));
  auto objects = std::make_unique<TZtObjectDataSet>();
  objects->SetOnGetObjectSpace(rtl::MethodOf<&TRollEditParamsSpace::GetSpace>(space.get()));
  objects->SetBusinessObjectCLSID(ZRLGuid::Pack(TGUID::Parse("{5C0E2A41-7B13-4F86-9D2A-31E6B8C4F017}")));
  auto plain = std::make_unique<TZALMemoryDataset>();
  plain->FieldDefs()->Add(u"Firms", vcl::ftString, 40);
  auto* source = rtl::NewObject<vcl::TDataSource>(Form);
  struct TCase {
    const char* name;
    vcl::TDataSet* dataSet;
    const char16_t* field;
    std::vector<String> params;  // the field's edit parameters
    bool before, after;
  } cases[] = {
      {"\"A\" switches it on", objects.get(), u"Firms", {u"Caption=Firmy", u"_MultiChoice=A"}, false, true},
      {"\"N\" switches it off", objects.get(), u"Firms", {u"_MultiChoice=N"}, true, false},
      {"without the parameter it is off", objects.get(), u"Firms", {u"Caption=Firmy"}, true, false},
      {"a predefined field leaves it", objects.get(), u"Owner_ID", {u"_MultiChoice=A"}, false, false},
      {"a predefined field leaves it on", objects.get(), u"Owner_ID", {u"_MultiChoice=N"}, true, true},
      {"a data set of another kind switches it off", plain.get(), u"Firms", {u"_MultiChoice=A"}, true, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    space->Dummy->EditParams = {{userField, c.params}, {predefinedField, c.params}};
    auto* edit = rtl::NewObject<rolledittest::TFirmRollEdit>(Form, c.before);
    edit->SetParent(Form);
    edit->OnGetContext = rtl::MethodOf<&TRollEditFormTest::Context>(this);
    source->SetDataSet(c.dataSet);
    edit->SetDataSource(source);
    edit->SetDataField(c.field);
    EXPECT_EQ(edit->GetMultiChoice(), c.after);
    edit->SetDataSource(nullptr);
    rtl::FreeObject(edit);
  }
  source->SetDataSet(nullptr);
}

TEST_F(RollComboEdit, ATabInsertsNothingAndLeavesWithTheHighlightedSuggestion) {
  struct TCase {
    const char* name;
    bool suggestions;  // "al" typed and Down pressed in the suggestions
    const char16_t* text;
    const char16_t* dataText;
  } cases[] = {
      {"no suggestions", false, u"BETA", u"0000000201"},
      {"suggestions shown", true, u"GAMA", u"0000000601"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    Choose(u"0000000201");
    Edit->SetFocus();
    Pump();
    if (c.suggestions) {
      Edit->SelectAll();
      Type(u"al");
      ASSERT_TRUE(WaitForSuggestions());
      Key(vcl::VK_DOWN);
    }
    Key(vcl::VK_TAB);
    EXPECT_TRUE(Other->Focused());
    EXPECT_FALSE(Edit->IsPopupShown());
    EXPECT_EQ(Edit->Text(), c.text);
    EXPECT_EQ(Edit->DataText(), c.dataText);
  }
  // A Tab character reaching the edit itself is dropped.
  Edit->SetFocus();
  Pump();
  Edit->SetSelStart(2);
  Edit->SetSelLength(0);
  Edit->Perform(vcl::WM_CHAR, 9, 0);
  EXPECT_EQ(Edit->Text(), u"GAMA");
}

TEST_F(RollComboEdit, ThePreviousTextComesBackAndTwiceSwapsBack) {
  // Writing the value leaves nothing else to put back.
  Choose(u"0000000201");
  Edit->UpdatePreviousText();
  EXPECT_EQ(Edit->Text(), u"BETA");
  // The typed text that End replaced with the highlighted suggestion comes
  // back, and the suggestion again.
  Edit->SetFocus();
  Edit->SelectAll();
  Type(u"al");
  ASSERT_TRUE(WaitForSuggestions());
  Key(vcl::VK_END);
  ASSERT_EQ(Edit->Text(), u"ALFA");
  Edit->UpdatePreviousText();
  EXPECT_EQ(Edit->Text(), u"al");
  Edit->UpdatePreviousText();
  EXPECT_EQ(Edit->Text(), u"ALFA");
  EXPECT_EQ(Edit->DataText(), u"0000000201") << "only the text is put back";
  Key(vcl::VK_ESCAPE);
}

TEST(RollComboEditParts, TheTypedPartIsTheTokenAtTheCaret) {
  struct TCase {
    const char16_t* text;
    Integer caret;
    const char16_t* part;
    Integer start, length;
  } cases[] = {
      {u"abc,de", 6, u"de", 5, 2}, {u"abc,de", 2, u"ab", 1, 3}, {u"abc,", 4, u"", 1, -1},
      {u"abc", 0, u"", 1, 3},      {u"", 0, u"", 1, -1},
  };
  for (const TCase& c : cases) {
    Integer start = 0, length = -1;
    EXPECT_EQ(ZtTokenAtCaret(c.text, c.caret, start, length), c.part) << rtl::StringToUtf8(c.text) << c.caret;
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(length, c.length);
  }
}

TEST(RollComboEditParts, TheSiteRequestMessengerDeliversInOrderAndKeepsWhatAHandlerKeeps) {
  struct TReceiver : vcl::TComponent {
    std::vector<IZtSiteRequest*> Seen;
    bool Keep = false;
    void Handle(vcl::TMessage& m) {
      Seen.push_back(reinterpret_cast<IZtSiteRequest*>(m.WParam));
      m.Result = Keep ? 1 : 0;
    }
  };
  vcl::RegisterMessageHandlers<TReceiver, vcl::TComponent>().Handler(0x6000, &TReceiver::Handle);
  TReceiver receiver;
  const TGUID site = TGUID::Parse("{11111111-2222-3333-4444-555555555555}");
  TZtSiteRequestMessenger messenger;
  IPtr<IZtSiteRequest> a(NewObject<TZtValidateRequest>()), b(NewObject<TZtValidateRequest>());
  messenger.Add(a.get(), site, 0x6000, &receiver);
  messenger.Add(b.get(), site, 0x6000, &receiver);
  receiver.Keep = true;
  messenger.Proceed(site);
  EXPECT_EQ(messenger.QueuedCount(site), 2);
  receiver.Keep = false;
  messenger.Proceed(site);
  ASSERT_EQ(receiver.Seen.size(), 4u);
  EXPECT_EQ(receiver.Seen[2], a.get());
  EXPECT_EQ(receiver.Seen[3], b.get());
  EXPECT_FALSE(messenger.HasQueue(site));
  messenger.Add(a.get(), site, 0x6000, &receiver);
  messenger.Cancel(site);
  messenger.Proceed(site);
  EXPECT_EQ(receiver.Seen.size(), 4u);
  // Answering a cancelled request leaves it cancelled.
  a->Cancel();
  a->Answer();
  EXPECT_EQ(a->GetStatus(), srsCanceled);
  b->Answer();
  b->Cancel();
  EXPECT_EQ(b->GetStatus(), srsCanceled);
  vcl::UnregisterMessageHandlers(typeid(TReceiver));
}

TEST(RollComboEditParts, TheSiteRequestMessengerForgetsAReceiverThatIsFreed) {
  // Freed before the site answers, or by another receiver's handler during
  // the walk: no message reaches a freed object and its requests go.
  struct TReceiver : vcl::TComponent {
    std::vector<IZtSiteRequest*>* Seen = nullptr;
    TReceiver* FreeOnAnswer = nullptr;
    void Handle(vcl::TMessage& m) {
      Seen->push_back(reinterpret_cast<IZtSiteRequest*>(m.WParam));
      if (FreeOnAnswer) delete std::exchange(FreeOnAnswer, nullptr);
    }
  };
  vcl::RegisterMessageHandlers<TReceiver, vcl::TComponent>().Handler(0x6001, &TReceiver::Handle);
  const TGUID site = TGUID::Parse("{21111111-2222-3333-4444-555555555555}");
  const TGUID other = TGUID::Parse("{31111111-2222-3333-4444-555555555555}");
  TZtSiteRequestMessenger messenger;
  std::vector<IZtSiteRequest*> seen;
  IPtr<IZtSiteRequest> a(NewObject<TZtValidateRequest>()), b(NewObject<TZtValidateRequest>()),
      c(NewObject<TZtValidateRequest>());
  auto* gone = new TReceiver;
  gone->Seen = &seen;
  TReceiver stays;
  stays.Seen = &seen;
  messenger.Add(a.get(), site, 0x6001, gone);
  messenger.Add(b.get(), other, 0x6001, gone);
  messenger.Add(c.get(), site, 0x6001, &stays);
  delete gone;
  EXPECT_EQ(messenger.QueuedCount(site), 1);
  EXPECT_FALSE(messenger.HasQueue(other));
  messenger.Proceed(site);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], c.get());

  // The first receiver's handler frees the second while the walk goes on.
  seen.clear();
  auto* second = new TReceiver;
  second->Seen = &seen;
  stays.FreeOnAnswer = second;
  messenger.Add(a.get(), site, 0x6001, &stays);
  messenger.Add(b.get(), site, 0x6001, second);
  messenger.Add(c.get(), site, 0x6001, &stays);
  messenger.Proceed(site);
  EXPECT_EQ(seen, (std::vector<IZtSiteRequest*>{a.get(), c.get()}));
  EXPECT_FALSE(messenger.HasQueue(site));
  vcl::UnregisterMessageHandlers(typeid(TReceiver));
}

TEST(RollComboEditParts, TheSearchedWordsAreFoundWithoutCaseAndDiacritics) {
  struct TCase {
    std::vector<String> words;  // upper case, without diacritics
    const char16_t* text;
    Integer at, length;
  } cases[] = {
      {{u"GAMA"}, u"Alžbeta Gama", 9, 4},
      {{u"GAMA", u"ALZBETA"}, u"Alžbeta Gama", 1, 7},
      {{u"ZBE"}, u"ALŽBETA", 3, 3},
      {{u"A", u"AL"}, u"Alžbeta", 1, 2},  // the same place: the later word
      {{u"X"}, u"Alžbeta", 0, -1},
      {{}, u"Alžbeta", 0, -1},
      {{u"ÚČ"}, u"Účet", 0, -1},  // words come folded: this one never matches
      // Positions and lengths are the original text's: a Hangul syllable
      // folds into three letters, a combining mark into nothing and stays
      // with its letter, a lone surrogate stands for itself.
      {{u"GAMA"}, u"한국어 Gama", 5, 4},
      {{u"E"}, u"Re\u0301mi", 2, 2},
      {{u"MI"}, u"Re\u0301mi", 4, 2},
      {{u"GA"}, u"\xD800 Ga", 3, 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(rtl::StringToUtf8(c.text));
    Integer length = -1;
    EXPECT_EQ(ZtFindFilterWord(c.words, c.text, length), c.at);
    EXPECT_EQ(length, c.length);
  }
}

TEST(RollComboEditParts, PackedDisplaySettingsReadWithDefaults) {
  auto* form = rtl::NewObject<vcl::TForm>(nullptr);
  form->SetName(u"DlgX");
  auto* panel = rtl::NewObject<vcl::TPanel>(form);
  panel->SetName(u"pnClient");
  panel->SetParent(form);
  auto* edit = rtl::NewObject<rolledittest::TFirmRollEdit>(form);
  edit->SetName(u"edtFirm");
  edit->SetParent(panel);
  edit->SetWidth(120);
  TZtParameters untouched;
  ZtCollectRollComboEditSettings(&untouched, form, u"");
  EXPECT_EQ(untouched.Count(), 0);
  edit->SetPackedExtraProperties(u"Name;;200;0;0");
  EXPECT_EQ(edit->TextField(), u"Name");
  EXPECT_EQ(edit->Width(), 200);
  TZtParameters stored;
  ZtCollectRollComboEditSettings(&stored, form, u"");
  ASSERT_EQ(stored.Count(), 1);
  EXPECT_EQ(stored.GetParam(0)->Name(), u"\\DlgX\\pnClient\\edtFirm");
  EXPECT_EQ(stored.GetParam(0)->AsString(), u"Name;;200;0;0");
  edit->SetPackedExtraProperties(u"Code");
  EXPECT_EQ(edit->Width(), 30);
  edit->RevertToDefaultExtraProperties();
  EXPECT_EQ(edit->TextField(), u"Code");
  EXPECT_EQ(edit->Width(), 120);
  EXPECT_FALSE(edit->IsExtraPropertiesSet());
  ZtApplyRollComboEditSettings(&stored, form, u"");
  EXPECT_EQ(edit->Width(), 200);
  rtl::FreeObject(form);
}

// A stored width or place past any window (a hand-edited or damaged
// setting) is taken as no value: the edit and its label keep sizes a
// window can have, instead of bounds that overflow.
TEST_F(RollComboEdit, StoredSizesPastAnyWindowGiveTheDefaults) {
  String field, connectedField;
  Integer width = 0, left = 0, connectedWidth = 0;
  Edit->GetExtraProperties(field, connectedField, width, left, connectedWidth);
  const String fields = field + u";" + connectedField + u";";
  for (const char16_t* numbers : {u"2147483647;2147483000;2147483647", u"32768;40000;99999", u"-1;-2147483648;0"}) {
    SCOPED_TRACE(rtl::StringToUtf8(numbers));
    Edit->SetPackedExtraProperties(fields + numbers);
    Pump();
    EXPECT_EQ(Edit->GetControlForSizing()->Width(), CFxDPIScaling::Scale(30));
    EXPECT_EQ(Label->Left(), 0);
    EXPECT_EQ(Label->Width(), 0);
  }
  Edit->SetPackedExtraProperties(fields + u"400;300;120");
  EXPECT_EQ(Edit->GetControlForSizing()->Width(), CFxDPIScaling::Scale(400));
  EXPECT_EQ(Label->Left(), CFxDPIScaling::Scale(300));
  EXPECT_EQ(Label->Width(), CFxDPIScaling::Scale(120));
}

}  // namespace
