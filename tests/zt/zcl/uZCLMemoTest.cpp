// The framework memo bound to text and blob fields on a form of the
// headless back-end: what it shows, typing and leaving, blobs loaded on
// demand, data protection, Esc, the clipboard on a read-only memo, a data
// set closed or freed under it, actions passed to its link; PasteText and
// the progress bar's height.
#include "zt/zcl/uZCLMemo.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "base/lib/Core/iDataSet.h"
#include "platform/db/DbTestSupport.h"
#include "platform/graphics/GfxFonts.h"
#include "platform/graphics/GfxRasterDevice.h"
#include "platform/graphics/GfxRecordingDevice.h"
#include "platform/vcl/VclClipboard.h"
#include "platform/vcl/VclDBActns.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclKeyInputSupport.h"
#include "zt/zcl/ZclTestSupport.h"
#include "zt/zcl/uZtMemo.h"

namespace {

using namespace zcltest;
using vcltest::TRefDataSet;

// Hides the field SECRET.
class TMemoProtectingDataSet : public TRefDataSet, public virtual IZtDatasetDataProtection {
 public:
  // SECRET holds real values in the records, so a test can tell a masked field from an empty one.
  ZT_INTERFACE_TABLE(TRefDataSet, IZtDatasetDataProtection)
  bool Accessible(StringView fieldName, StringView) override { return fieldName != u"SECRET"; }
  // Asks Accessible by the field's name, so both ways of asking agree: SECRET is refused, NAME and
  // NOTE are allowed.
  bool AccessibleByField(vcl::TField* field) override { return Accessible(field->FieldName(), u""); }
};

// Counts what reached OnKeyPress and the clipboard hooks.
class TCountingMemo : public TZtMemo {
 public:
  using TZtMemo::TZtMemo;
  // Throws on demand from inside a clipboard operation. FailPaste is looked at first, so with both
  // flags set the rtl::Exception is the one raised.
  void AfterUnboundClipboardChange() override {
    if (FailPaste) throw rtl::Exception(u"paste failed");
    if (FailStd) throw std::runtime_error("paste failed");
  }
  void AfterClipboardFailure() override { ++Failures; }
  // SetUp makes this the memo's OnKeyPress handler. Keys therefore holds the characters that got
  // as far as the event, and a key swallowed earlier leaves no trace in it.
  void KeyPressed(TObject*, rtl::Char& key) { Keys += key; }
  bool FailPaste = false;
  bool FailStd = false;  // a hook failing with a standard exception
  int Failures = 0;
  String Keys;
};

// Puts a memo and a plain edit on one shown form over a two-record data set. The edit is there to
// take the focus away from the memo. The memo starts unbound, so a test has to call Bind before it
// expects field text.
class ZCLMemo : public ::testing::Test, protected vcltest::TKeyTyping {
 protected:
  void SetUp() override {
    vcl::UseHeadlessBackend();
    Data = std::make_unique<TMemoProtectingDataSet>();
    // The fields must be defined before Open, and the order of the values in AppendRecord follows
    // the order of these definitions.
    Data->FieldDefs()->Add(u"NAME", vcl::ftWideString, 40);
    Data->FieldDefs()->Add(u"NOTE", vcl::ftWideMemo);
    Data->FieldDefs()->Add(u"SECRET", vcl::ftWideString, 20);
    Data->Open();
    Data->FieldByName(u"NOTE")->SetDisplayLabel(u"Poznámka");
    Data->AppendRecord({Variant(u"first"), Variant(u"line one\r\nline two"), Variant(u"pin")});
    Data->AppendRecord({Variant(u"second"), Variant(u"other note"), Variant(u"pin2")});
    // Appending leaves the cursor on the record just added, so this goes back to "first", the
    // record the tests start from.
    Data->First();
    Source.SetDataSet(Data.get());
    Form = Make<vcl::TForm>(nullptr);
    Form->SetBounds(100, 100, 400, 300);
    Memo = rtl::NewObject<TCountingMemo>(Form.get());
    Memo->SetBounds(10, 10, 200, 100);
    Memo->SetParent(Form.get());
    Memo->OnKeyPress = rtl::MethodOf<&TCountingMemo::KeyPressed>(Memo);
    Other = rtl::NewObject<vcl::TEdit>(Form.get());
    Other->SetBounds(10, 150, 100, 23);
    Other->SetParent(Form.get());
    Form->Show();
    Pump();
  }
  // The form goes first and takes the memo and the edit it owns with it while the data source
  // still exists. Only then is the source detached, so no control is told about that change.
  void TearDown() override {
    Form.reset();
    Source.SetDataSet(nullptr);
  }
  // An empty field name leaves the memo unbound even though the data source is set, which the
  // paint test uses for its last case.
  void Bind(StringView field) {
    Memo->SetDataSource(&Source);
    Memo->SetDataField(field);
  }
  // The messages caused by the focus change are handled before a test starts to type.
  void Focus() {
    Memo->SetFocus();
    Pump();
  }
  vcl::TTestFontScope Font;
  std::unique_ptr<TMemoProtectingDataSet> Data;
  vcl::TDataSource Source;
  TOwned<vcl::TForm> Form;
  TCountingMemo* Memo = nullptr;
  vcl::TEdit* Other = nullptr;
};

TEST_F(ZCLMemo, ATextFieldIsShownTypedIntoAndWrittenOnLeaving) {
  Bind(u"NAME");
  EXPECT_EQ(Memo->Text(), u"first");
  EXPECT_TRUE(Memo->MemoLoaded());
  EXPECT_EQ(Memo->Field(), Data->FieldByName(u"NAME"));
  Focus();
  // Ctrl+End moves the caret behind the text, so the typed character is appended: "first" becomes
  // "first!".
  Key(vcl::VK_END, {vcl::ssCtrl});
  Type(u"!");
  // The first typed character alone takes the data set from browsing to editing; the test never
  // calls Edit.
  EXPECT_EQ(Data->State(), vcl::dsEdit);
  EXPECT_EQ(Memo->Text(), u"first!");
  Other->SetFocus();
  Pump();
  // Read before Post, so it is losing the focus that wrote the text into the field.
  EXPECT_EQ(Data->FieldByName(u"NAME")->AsString(), u"first!");
  // Moving on shows the next record.
  Data->Post();
  Data->Next();
  EXPECT_EQ(Memo->Text(), u"second");
}

TEST_F(ZCLMemo, ABlobWithoutAutoDisplayShowsItsLabelUntilEnterOrADoubleClick) {
  Memo->SetAutoDisplay(false);
  Bind(u"NOTE");
  EXPECT_EQ(Memo->Text(), u"(Poznámka)");
  EXPECT_FALSE(Memo->MemoLoaded());
  Focus();
  Type(u"x");  // dropped while not loaded
  EXPECT_EQ(Memo->Text(), u"(Poznámka)");
  EXPECT_EQ(Data->State(), vcl::dsBrowse);
  // Enter loads the blob where the letter before it was dropped; the CR LF in the stored note then
  // gives two lines.
  Key(vcl::VK_RETURN);
  EXPECT_TRUE(Memo->MemoLoaded());
  EXPECT_EQ(Memo->Lines()->Count(), 2);
  EXPECT_EQ(Memo->Lines()->Strings(1), u"line two");

  // Another record starts unloaded again, although the blob of the previous one had been fetched.
  Data->Next();
  EXPECT_EQ(Memo->Text(), u"(Poznámka)");
  Memo->Perform(vcl::WM_LBUTTONDBLCLK, 0, 0);
  EXPECT_EQ(Memo->Text(), u"other note");
  // With AutoDisplay the blob is loaded at once.
  Data->First();
  Memo->SetAutoDisplay(true);
  EXPECT_EQ(Memo->Lines()->Strings(0), u"line one");
}

TEST_F(ZCLMemo, AProtectedFieldShowsStarsAndRefusesTyping) {
  Bind(u"SECRET");
  EXPECT_EQ(Memo->Text(), u"*****");
  EXPECT_FALSE(Memo->MemoLoaded());
  EXPECT_TRUE(Memo->ReadOnly()) << "bound, the protection holds without being asked";
  // The data protection's request to take the read-only state again.
  Memo->ReapplyReadOnly();
  EXPECT_TRUE(Memo->ReadOnly());
  Focus();
  Type(u"abc");
  EXPECT_EQ(Memo->Text(), u"*****");
  EXPECT_EQ(Data->State(), vcl::dsBrowse);
  // The data set itself still hands out "pin": the stars exist in the memo and were not written to
  // the field.
  EXPECT_EQ(Data->FieldByName(u"SECRET")->AsString(), u"pin");
}

TEST_F(ZCLMemo, EscNeitherResetsTheFieldNorReachesOnKeyPress) {
  Bind(u"NAME");
  Focus();
  Key(vcl::VK_END, {vcl::ssCtrl});
  Type(u"z");
  // Proves that the handler is connected. Without it, the unchanged Keys after Esc would say
  // nothing.
  ASSERT_EQ(Memo->Keys, u"z");
  Key(vcl::VK_ESCAPE);
  EXPECT_EQ(Memo->Keys, u"z");
  EXPECT_EQ(Memo->Text(), u"firstz");
  // The typed "z" and the edit state both survive, so Esc cancelled neither the text nor the
  // record.
  EXPECT_EQ(Data->State(), vcl::dsEdit);
}

TEST_F(ZCLMemo, TheClipboardOnAReadOnlyMemoIsDroppedAndAFailurePutsTheTextBack) {
  vcl::Clipboard()->SetAsText(u"pasted");
  Memo->SetText(u"kept");
  Memo->SetReadOnly(true);
  // With everything selected, a paste or clear that got through would replace or remove "kept", so
  // the unchanged text shows that both were dropped.
  Memo->SelectAll();
  Memo->Perform(vcl::WM_PASTE, 0, 0);
  Memo->Perform(vcl::WM_CLEAR, 0, 0);
  EXPECT_EQ(Memo->Text(), u"kept");
  Memo->SetReadOnly(false);
  // The hook now throws during the paste. The text must be back to "kept", the failure hook must
  // run once, and the exception must not leave Perform.
  Memo->FailPaste = true;
  Memo->SelectAll();
  Memo->Perform(vcl::WM_PASTE, 0, 0);
  EXPECT_EQ(Memo->Text(), u"kept");
  EXPECT_EQ(Memo->Failures, 1);
  Memo->FailPaste = false;
  // The same round with a standard exception, which does not come from the rtl classes; the
  // failure count goes from 1 to 2.
  Memo->FailStd = true;
  Memo->SelectAll();
  Memo->Perform(vcl::WM_PASTE, 0, 0);
  EXPECT_EQ(Memo->Text(), u"kept");
  EXPECT_EQ(Memo->Failures, 2);
  // With both flags off the same message succeeds, so the earlier results came from the failing
  // hook and not from the clipboard or the selection.
  Memo->FailStd = false;
  Memo->SelectAll();
  Memo->Perform(vcl::WM_PASTE, 0, 0);
  EXPECT_EQ(Memo->Text(), u"pasted");
}

TEST_F(ZCLMemo, AClosedOrFreedDataSetLeavesTheMemoEmptyAndRaisesNothing) {
  Bind(u"NAME");
  ASSERT_EQ(Memo->Text(), u"first");
  Focus();
  // The memo has the focus while its data set closes, so the typing and the focus change that
  // follow run without a field to write to.
  EXPECT_NO_THROW(Data->Close());
  EXPECT_EQ(Memo->Text(), u"");
  EXPECT_EQ(Memo->Field(), nullptr);
  EXPECT_NO_THROW(Type(u"abc"));
  EXPECT_NO_THROW(Other->SetFocus());
  Pump();
  Data->Open();
  // The new record becomes the current one, and the memo shows it without being bound again.
  Data->AppendRecord({Variant(u"again"), Variant(u""), Variant(u"")});
  EXPECT_EQ(Memo->Text(), u"again");
  // Frees the data set while the source and the memo are still connected to it. Pasting and asking
  // for the data link must then work without a data set, and the link is reported as 0.
  Data.reset();
  EXPECT_EQ(Memo->Text(), u"");
  EXPECT_FALSE(Memo->Bound());
  EXPECT_NO_THROW(Memo->Perform(vcl::WM_PASTE, 0, 0));
  EXPECT_EQ(Memo->Perform(vcl::CM_GETDATALINK, 0, 0), 0);
}

TEST_F(ZCLMemo, TheStandardDataSetActionsReachTheBoundDataSet) {
  Bind(u"NAME");
  EXPECT_NE(Memo->Perform(vcl::CM_GETDATALINK, 0, 0), 0);
  // The action is given no data source of its own. It finds the data set through the memo, which
  // answers CM_GETDATALINK with a non-zero link while bound.
  auto* next = new vcl::TDataSetNext(Form.get());
  EXPECT_TRUE(Memo->ExecuteAction(next));
  EXPECT_EQ(Memo->Text(), u"second");
  Data->Last();
  // True means that the memo handled the update, not that the action is available: on the last
  // record the action ends up disabled.
  EXPECT_TRUE(Memo->UpdateAction(next));
  EXPECT_FALSE(next->Enabled());  // at the end
}

// The caret ends at SelStart plus the length of the pasted text. Pasting "abc" at 2 gives 2 + 3 =
// 5; pasting "x" over the three characters from 1 removes "234" and gives 1 + 1 = 2. An empty
// paste without a selection changes nothing.
TEST_F(ZCLMemo, PasteTextReplacesTheSelectionAndPutsTheCaretAfterIt) {
  struct Case {
    const char16_t* Text;
    Integer SelStart, SelLength;
    const char16_t* Paste;
    const char16_t* Result;
    Integer Caret;
  } cases[] = {
      {u"12345", 2, 0, u"abc", u"12abc345", 5},
      {u"12345", 1, 3, u"x", u"1x5", 2},
      {u"", 0, 0, u"abc", u"abc", 3},
      {u"12345", 5, 0, u"", u"12345", 5},
  };
  for (const Case& c : cases) {
    Memo->SetText(c.Text);
    Memo->SetSelStart(c.SelStart);
    Memo->SetSelLength(c.SelLength);
    Memo->PasteText(c.Paste);
    EXPECT_EQ(Memo->Text(), c.Result);
    EXPECT_EQ(Memo->SelStart(), c.Caret);
    EXPECT_EQ(Memo->SelLength(), 0);
  }
}

TEST_F(ZCLMemo, TheProgressBarIs17PixelsHigh) {
  auto* bar = new TZCLProgressBar(Form.get());
  EXPECT_EQ(bar->Height(), 17);
}


// The texts a WM_PAINT with a device context draws, the memo marked as
// painted as a copy or not.
std::vector<String> PaintedTexts(vcl::TWinControl* memo, bool asCopy) {
  vcl::TRasterDevice raster(memo->Width(), memo->Height());
  vcl::TRecordingDevice recorder({memo->Width(), memo->Height()}, &raster);
  vcl::TDeviceContext dc(&recorder);
  // The state is kept and put back after painting, so the copy flag does not leak into later
  // paints of the same memo.
  vcl::TControlState state = memo->ControlState();
  if (asCopy) memo->SetControlState(state + vcl::TControlState{vcl::csPaintCopy});
  // The address of the device context travels in WPARAM, so the drawing lands in the recorder
  // instead of the window.
  memo->Perform(vcl::WM_PAINT, vcl::WPARAM(&dc), 0);
  memo->SetControlState(state);
  std::vector<String> texts;
  for (const auto& r : recorder.RecordsOf(u"TextOut")) texts.push_back(r.Text);
  return texts;
}

TEST_F(ZCLMemo, PaintedAsACopyItShowsTheFieldWithoutLoadingIt) {
  const struct {
    const char16_t* Field;
    bool AutoDisplay;
    const char16_t* Copy;
  } cases[] = {
      {u"NAME", true, u"first"},
      {u"SECRET", true, u"*****"},
      {u"NOTE", false, u"(Poznámka)"},
      {u"NOTE", true, u"line one\r\nline two"},
      {u"", true, u""},  // unbound
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(rtl::StringToUtf8(c.Field));
    Memo->SetAutoDisplay(c.AutoDisplay);
    Bind(c.Field);
    // Taken before painting, because the cases start differently: a protected field or a blob
    // showing its label is not loaded, and painting must not change that.
    const bool loaded = Memo->MemoLoaded();
    PaintedTexts(Memo, true);
    EXPECT_EQ(Memo->PaintControl()->Text(), c.Copy);
    EXPECT_EQ(Memo->MemoLoaded(), loaded) << "painting a copy loads nothing";
  }
  // A blob's lone line feeds become CR LF; the copy is drawn into the
  // given device context, line by line.
  Memo->SetAutoDisplay(true);
  Bind(u"NOTE");
  Data->Edit();
  Data->FieldByName(u"NOTE")->SetAsString(u"jeden\ndva");
  Data->Post();
  const std::vector<String> texts = PaintedTexts(Memo, true);
  EXPECT_EQ(Memo->PaintControl()->Text(), u"jeden\r\ndva");
  EXPECT_EQ(texts, (std::vector<String>{u"jeden", u"dva"}));
  // Not as a copy, the memo paints itself; a new window size makes the
  // copy's window again.
  EXPECT_FALSE(PaintedTexts(Memo, false).empty());
  // Needed for the last check to mean something: a handle that was never made would also count as
  // not allocated after the resize.
  ASSERT_TRUE(Memo->PaintControl()->HandleAllocated());
  Memo->SetWidth(150);
  EXPECT_FALSE(Memo->PaintControl()->HandleAllocated());
}

}  // namespace
