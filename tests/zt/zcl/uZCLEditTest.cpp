// The framework edit on a form of the headless back-end: a bound edit shows
// and writes its field, hides protected fields, guards the clipboard, and
// runs the drop-down protocol with the calendar popup.
#include "zt/zcl/uZCLEdit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "base/lib/Core/iDataSet.h"
#include "platform/classes/ClassesFiler.h"
#include "platform/classes/ClassesFilerTestSupport.h"
#include "platform/db/DbTestSupport.h"
#include "platform/graphics/GfxFonts.h"
#include "platform/rtl/RtlDateTime.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclClipboard.h"
#include "platform/vcl/VclDBActns.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclKeyInputSupport.h"
#include "platform/vcl/VclWindows.h"
#include "TestSupport.h"
#include "zt/zcl/ZclTestSupport.h"

namespace {

using namespace zt;
using namespace zcltest;
using vcltest::MakeNumbered;
using vcltest::TRefDataSet;

// Hides the field AMOUNT.
class TEditProtectingDataSet : public TRefDataSet, public virtual IZtDatasetDataProtection {
 public:
  ZT_INTERFACE_TABLE(TRefDataSet, IZtDatasetDataProtection)
  bool Accessible(StringView fieldName, StringView) override { return fieldName != u"AMOUNT"; }
  // Forwards to the test by name, so both questions get the same answer for a field.
  bool AccessibleByField(vcl::TField* field) override { return Accessible(field->FieldName(), u""); }
};

// An edit with the calendar popup that takes the accepted date as typed
// text, and that can make a clipboard operation fail.
class TDateTestEdit : public TZCLCustEdit {
 public:
  using TZCLCustEdit::TZCLCustEdit;
  TZCLPopupWindow* CreatePopup() override { return ZCLPopupCalendarFactory(this); }
  bool AcceptsTypedText() override { return Accepting; }
  // Called when the popup closes accepting. The date is fetched from the popup through its value
  // interface and written as day.month.year, so 11 March 2026 becomes 11.03.2026.
  void DoApplyTypedText() override {
    auto value = IntfCast<IZtPopupValue<TDate>>(GetPopup()->GetValue());
    SetText(rtl::FormatDateTime(u"dd.mm.yyyy", value->GetValue()));
  }
  // FailStandard matters only together with FailPaste and is tested first; otherwise the
  // framework's exception would be thrown in its place.
  void AfterPaste() override {
    if (FailPaste && FailStandard) throw std::runtime_error("paste failed");
    if (FailPaste) throw rtl::Exception(u"paste failed");
  }
  // Counts the failure notices, so a test can see that the edit handled the exception, whichever
  // of the two kinds it was.
  void AfterClipboardFailure() override { ++Failures; }
  bool Accepting = true;
  bool FailPaste = false;
  bool FailStandard = false;  // with a standard exception, not the framework's
  Integer Failures = 0;
};

// Holds two edits on one shown form, so a test can make the first lose the focus by giving it to
// the second. Bind connects the first to a data set through the fixture's own source.
class ZCLEdit : public ::testing::Test, protected vcltest::TKeyTyping {
 protected:
  void SetUp() override {
    vcl::UseHeadlessBackend();
    Form = Make<vcl::TForm>(nullptr);
    Form->SetBounds(100, 100, 400, 300);
    Edit = rtl::NewObject<TDateTestEdit>(Form.get());
    Edit->SetName(u"edtValue");
    // Naming a control can put the name into its text, so the text is emptied after SetName.
    Edit->SetText(u"");
    Edit->SetBounds(10, 10, 150, 23);
    Edit->SetParent(Form.get());
    Other = rtl::NewObject<vcl::TEdit>(Form.get());
    Other->SetName(u"edtOther");
    Other->SetBounds(10, 60, 150, 23);
    Other->SetParent(Form.get());
    Form->Show();
    Edit->SetFocus();
    Pump();
  }
  void TearDown() override { Form.reset(); }
  // The field name goes last, when the edit already has a source and a data set to look it up in.
  void Bind(vcl::TDataSet* ds, StringView field) {
    Source.SetDataSet(ds);
    Edit->SetDataSource(&Source);
    Edit->SetDataField(field);
  }
  // A member, so it outlives the edit, which goes with the form in TearDown.
  vcl::TDataSource Source;
  TOwned<vcl::TForm> Form;
  TDateTestEdit* Edit = nullptr;
  vcl::TEdit* Other = nullptr;
};

TEST_F(ZCLEdit, ABoundEditShowsTheFieldAndWritesItOnEnterAndOnLeaving) {
  auto ds = MakeNumbered(2);
  Bind(ds.get(), u"NAME");
  EXPECT_EQ(Edit->Text(), u"Name 1");
  EXPECT_EQ(Edit->Field(), ds->FieldByName(u"NAME"));
  EXPECT_EQ(Edit->MaxLength(), 30);  // the string field's size
  // Nobody touches the edit here: the data link tells it that the record changed.
  ds->Next();
  EXPECT_EQ(Edit->Text(), u"Name 2");

  // Typing puts the data set into edit mode; Enter writes the field and
  // never reaches the text.
  Edit->SelectAll();
  Type(u"Alfa");
  EXPECT_EQ(ds->State(), vcl::dsEdit);
  Key(vcl::VK_RETURN);
  EXPECT_EQ(ds->FieldByName(u"NAME")->AsString(), u"Alfa");
  EXPECT_EQ(Edit->Text(), u"Alfa");

  // Leaving writes too.
  Edit->SelectAll();
  Type(u"Beta");
  // Moving the focus makes the edit write its text, with no Enter pressed.
  Other->SetFocus();
  Pump();
  EXPECT_EQ(ds->FieldByName(u"NAME")->AsString(), u"Beta");

  // Escape reloads the field and selects all.
  Edit->SetFocus();
  Pump();
  Edit->SelectAll();
  Type(u"Gama");
  // Nothing was posted since Alfa and Beta were typed, so getting Beta back, and not Name 2, shows
  // that Escape reloads the field's current value and does not cancel the record's changes.
  Key(vcl::VK_ESCAPE);
  EXPECT_EQ(Edit->Text(), u"Beta");
  // The whole of Beta, four characters.
  EXPECT_EQ(Edit->SelLength(), 4);

  // CM_GETDATALINK answers the link while bound.
  EXPECT_EQ(Edit->Perform(vcl::CM_GETDATALINK), vcl::LRESULT(Edit->DataLink()));
  EXPECT_EQ(Edit->Perform(vcl::WM_GETDLGCODE), 133);
}

TEST_F(ZCLEdit, AFocusedBoundEditAnswersTheDataSetActions) {
  auto ds = MakeNumbered(3);
  auto* list = rtl::NewObject<vcl::TActionList>(Form.get());
  auto* next = rtl::NewObject<vcl::TDataSetNext>(Form.get());
  auto* post = rtl::NewObject<vcl::TDataSetPost>(Form.get());
  next->SetActionList(list);
  post->SetActionList(list);

  // Unbound, nobody takes them: they are disabled.
  EXPECT_FALSE(next->Execute());
  // The failed Execute switched the action off, which is why it is switched on by hand once the
  // edit is bound.
  EXPECT_FALSE(next->Enabled());

  Bind(ds.get(), u"NAME");
  next->SetEnabled(true);
  EXPECT_TRUE(next->Execute());
  EXPECT_EQ(Edit->Text(), u"Name 2");
  // The record is only being browsed, so there is nothing to post yet; the typing below opens it
  // for editing, and the second Update finds the action available.
  post->Update();
  EXPECT_FALSE(post->Enabled());
  Edit->SelectAll();
  Type(u"Delta");
  post->Update();
  ASSERT_TRUE(post->Enabled());
  // Posting writes what was typed first, as leaving the edit would.
  EXPECT_TRUE(post->Execute());
  EXPECT_EQ(ds->State(), vcl::dsBrowse);
  // Neither Enter nor a change of focus came after the typing, so the post itself must have
  // fetched the text from the edit.
  EXPECT_EQ(ds->FieldByName(u"NAME")->AsString(), u"Delta");
}

// The protection has to win over explicit requests: SetReadOnly(false) and SetEnabled(true) are
// both called and neither takes effect while the edit is bound to AMOUNT.
TEST_F(ZCLEdit, AProtectedFieldShowsStarsAndStaysReadOnly) {
  TEditProtectingDataSet ds;
  ds.FieldDefs()->Add(u"NAME", vcl::ftWideString, 20);
  ds.FieldDefs()->Add(u"AMOUNT", vcl::ftFloat);
  ds.Open();
  ds.AppendRecord({rtl::Variant(u"A"), rtl::Variant(12.5)});
  // The field holds 12.5, which must not appear in the text.
  Bind(&ds, u"AMOUNT");
  EXPECT_EQ(Edit->Text(), u"*****");
  Edit->ReapplyReadOnly();
  EXPECT_TRUE(Edit->ReadOnly());
  Edit->SetReadOnly(false);  // asked editable: the protection still holds
  EXPECT_TRUE(Edit->ReadOnly());
  Edit->SetEnabled(true);
  EXPECT_FALSE(Edit->Enabled());
  Edit->SelectAll();
  Type(u"99");
  EXPECT_EQ(Edit->Text(), u"*****");
  // The keys must not even open the record for editing.
  EXPECT_EQ(ds.State(), vcl::dsBrowse);

  // The state follows the field and does not stick to the edit: on an accessible field the same
  // edit is editable again and shows the value.
  Edit->SetDataField(u"NAME");
  Edit->ReapplyReadOnly();
  EXPECT_FALSE(Edit->ReadOnly());
  EXPECT_EQ(Edit->Text(), u"A");
}

TEST_F(ZCLEdit, TypingIntoARefusingDataSetOrAnInvalidCharacterIsDropped) {
  auto ds = MakeNumbered(1);
  Bind(ds.get(), u"ID");
  // The beep counter is shared by the whole process, so only its increase is compared.
  const Cardinal beeps = vcl::MessageBeepCount();
  // Puts the caret behind the 1, so an accepted 5 gives 15.
  Edit->SetSelStart(1);
  Type(u"x");  // not valid for an integer field
  EXPECT_EQ(Edit->Text(), u"1");
  EXPECT_EQ(vcl::MessageBeepCount(), beeps + 1);
  EXPECT_EQ(ds->State(), vcl::dsBrowse);
  // Now the character is valid but the data set refuses edit mode. The same key goes through once
  // the refusal is lifted, so it was the data set that stopped it.
  ds->SetReadOnly(true);
  Type(u"5");
  EXPECT_EQ(Edit->Text(), u"1");
  ds->SetReadOnly(false);
  Type(u"5");
  EXPECT_EQ(Edit->Text(), u"15");
}

// Each case selects the last three characters of "Name 1" and sends one clipboard message. Pasting
// XY over "e 1" gives NamXY, cutting or clearing leaves Nam, and a refused or failed operation
// must leave Name 1.
TEST_F(ZCLEdit, ClipboardOperationsAskTheLinkAndRestoreTheTextOnFailure) {
  struct TCase {
    const char* Name;
    vcl::UINT Msg;
    // Set on the data set after binding, so the edit still shows the field and is stopped only
    // when it asks to edit.
    bool DataSetReadOnly;  // the link refuses edit mode
    bool EditReadOnly;
    bool Fail;
    const char16_t* Text;  // afterwards
    Integer Failures;
    bool Standard = false;  // the failure is a standard exception
  };
  const TCase cases[] = {
      {"paste", vcl::WM_PASTE, false, false, false, u"Nam" u"XY", 0},
      {"paste refused", vcl::WM_PASTE, true, false, false, u"Name 1", 0},
      {"paste read-only", vcl::WM_PASTE, false, true, false, u"Name 1", 0},
      {"paste failing", vcl::WM_PASTE, false, false, true, u"Name 1", 1},
      {"paste failing with a standard exception", vcl::WM_PASTE, false, false, true, u"Name 1", 1, true},
      {"cut", vcl::WM_CUT, false, false, false, u"Nam", 0},
      {"cut refused", vcl::WM_CUT, true, false, false, u"Name 1", 0},
      {"clear", vcl::WM_CLEAR, false, false, false, u"Nam", 0},
      {"clear refused", vcl::WM_CLEAR, true, false, false, u"Name 1", 0},
      {"clear read-only", vcl::WM_CLEAR, false, true, false, u"Name 1", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new data set for each case, as the successful ones change the text and open the record.
    auto ds = MakeNumbered(1);
    Bind(ds.get(), u"NAME");
    Edit->SetReadOnly(c.EditReadOnly);
    ds->SetReadOnly(c.DataSetReadOnly);
    Edit->FailPaste = c.Fail;
    Edit->FailStandard = c.Standard;
    Edit->Failures = 0;
    // Filled again each time, because the cut case replaces the clipboard's contents with what it
    // cut.
    vcl::Clipboard()->SetAsText(u"XY");
    Edit->SetSelStart(3);
    Edit->SetSelLength(3);
    Edit->Perform(c.Msg);
    Pump();
    EXPECT_EQ(Edit->Text(), c.Text);
    EXPECT_EQ(Edit->Failures, c.Failures);
    if (c.Fail) {
      // After a failure the restored text is selected whole: "Name 1" has six characters.
      EXPECT_EQ(Edit->SelLength(), 6);
    }
    // The data set dies at the end of this round while the edit lives on, so the link is cut
    // first.
    Edit->SetDataSource(nullptr);
    Edit->SetReadOnly(false);
    // The other two switches are set at the top of each round; this one is also lowered for
    // whatever follows the loop.
    Edit->FailPaste = false;
  }
}

TEST_F(ZCLEdit, AnUnboundEditUndoesAndClearsAsAPlainEdit) {
  Edit->SetText(u"abc");
  Edit->SelectAll();
  Type(u"x");
  EXPECT_EQ(Edit->Text(), u"x");
  // Typing over the selection counts as one step, so a single undo brings back the replaced text.
  Edit->Perform(vcl::WM_UNDO);
  EXPECT_EQ(Edit->Text(), u"abc");
  Edit->SelectAll();
  Edit->Perform(vcl::WM_CLEAR);
  EXPECT_EQ(Edit->Text(), u"");
}

TEST_F(ZCLEdit, TheCalendarDropsDownWithoutTakingTheFocusAndClosesByKeys) {
  EXPECT_EQ(Edit->GetPopup(), Edit->GetPopup());  // made once
  auto* popup = dynamic_cast<TZCLPopupCalendar*>(Edit->GetPopup());
  ASSERT_NE(popup, nullptr);
  // The pointer object keeps the new value alive until the call returns. The cast picks the date
  // interface, which is the one the popup's value is read through.
  popup->SetValue(IPtr<IInterface>(static_cast<IZtPopupValue<TDate>*>(
                                       rtl::NewObject<TZtPopupValue<TDate>>(rtl::EncodeDate(2026, 2, 10))))
                      .get());

  Edit->DropDown(true);
  Pump();
  ASSERT_TRUE(Edit->IsPopupShown());
  // The popup is visible while the edit keeps the focus and the form stays active, so keys still
  // arrive at the edit, which passes them on.
  EXPECT_TRUE(Edit->Focused());
  EXPECT_TRUE(Form->Active());
  EXPECT_TRUE(vcl::IsWindowVisible(popup->Handle()));
  EXPECT_EQ(popup->Width(), popup->Calendar()->Width() + 2);
  // Under the edit, on the screen.
  vcl::TRect popupRect;
  vcl::GetWindowRect(popup->Handle(), popupRect);
  // The popup's rectangle is in screen coordinates, so the edit's bottom edge is converted before
  // the two are compared.
  const vcl::TPoint editBottom = Edit->ClientToScreen(vcl::TPoint(0, Edit->ClientHeight()));
  EXPECT_GE(popupRect.Top, editBottom.Y);
  // While shown with the edit disabled, typing does nothing.
  Type(u"1");
  EXPECT_EQ(Edit->Text(), u"");

  // Keys go to the calendar; Enter accepts and the typed text is applied.
  Key(vcl::VK_ADD);
  // From 10.02.2026 the plain plus adds a day, giving 11.02.2026, and Shift with plus adds a
  // month, giving 11.03.2026, the text expected below.
  Key(vcl::VK_ADD, {vcl::ssShift});
  Key(vcl::VK_RETURN);
  EXPECT_FALSE(Edit->IsPopupShown());
  // The read-only state that blocked the typing above lasts only while the popup is open.
  EXPECT_FALSE(Edit->ReadOnly());
  EXPECT_EQ(Edit->Text(), u"11.03.2026");
  // All ten characters of the date are selected, so the next key typed would replace it.
  EXPECT_EQ(Edit->SelLength(), 10);
  EXPECT_TRUE(Edit->Focused());

  // Escape closes without accepting.
  Edit->SetText(u"");
  // The calendar still has a date, and the text was emptied first, so an accept by mistake would
  // show up as text.
  Edit->DropDown(false);
  Pump();
  ASSERT_TRUE(Edit->IsPopupShown());
  Key(vcl::VK_ESCAPE);
  EXPECT_FALSE(Edit->IsPopupShown());
  EXPECT_EQ(Edit->Text(), u"");

  // Leaving the edit closes the popup without accepting.
  Edit->DropDown(false);
  Pump();
  Other->SetFocus();
  Pump();
  EXPECT_FALSE(Edit->IsPopupShown());
  EXPECT_EQ(Edit->Text(), u"");

  // A read-only edit does not drop down; CloseUp with nothing shown does
  // nothing.
  Edit->SetFocus();
  Edit->SetReadOnly(true);
  Edit->DropDown(false);
  EXPECT_FALSE(Edit->IsPopupShown());
  Edit->SetReadOnly(false);
  // Asks for accepting although nothing is open; the date left in the calendar must not be
  // applied.
  Edit->CloseUp(true);
  EXPECT_EQ(Edit->Text(), u"");
}

// The steps run on one open popup and each starts where the one before ended. Arrows and Page keys
// change only the calendar's date, while Home, End and Delete change only the edit's caret,
// selection or text.
TEST_F(ZCLEdit, WhileTheCalendarShowsItsWalkingKeysStayThereAndTheOthersWorkInTheEdit) {
  auto* popup = dynamic_cast<TZCLPopupCalendar*>(Edit->GetPopup());
  ASSERT_NE(popup, nullptr);
  popup->Calendar()->SetDate(rtl::EncodeDate(2026, 5, 20));
  Edit->SetText(u"20.05.2026");
  // In the middle of the text, so an arrow key that reached the edit would be noticed by the caret
  // moving away from 5.
  Edit->SetSelStart(5);
  Edit->DropDown(false);
  Pump();
  ASSERT_TRUE(Edit->IsPopupShown());
  using vcl::ssShift;
  struct TStep {
    const char* name;
    Word key;
    vcl::TShiftState shift;
    TDate date;
    const char16_t* text;
    Integer selStart, selLength;
  } steps[] = {
      {"Left: the day before", vcl::VK_LEFT, {}, rtl::EncodeDate(2026, 5, 19), u"20.05.2026", 5, 0},
      {"Right: the day after", vcl::VK_RIGHT, {}, rtl::EncodeDate(2026, 5, 20), u"20.05.2026", 5, 0},
      {"Up: a week before", vcl::VK_UP, {}, rtl::EncodeDate(2026, 5, 13), u"20.05.2026", 5, 0},
      {"Down: a week after", vcl::VK_DOWN, {}, rtl::EncodeDate(2026, 5, 20), u"20.05.2026", 5, 0},
      {"Page Down: a month after", vcl::VK_NEXT, {}, rtl::EncodeDate(2026, 6, 20), u"20.05.2026", 5, 0},
      {"Page Up: a month before", vcl::VK_PRIOR, {}, rtl::EncodeDate(2026, 5, 20), u"20.05.2026", 5, 0},
      {"Home moves the caret", vcl::VK_HOME, {}, rtl::EncodeDate(2026, 5, 20), u"20.05.2026", 0, 0},
      {"End moves the caret", vcl::VK_END, {}, rtl::EncodeDate(2026, 5, 20), u"20.05.2026", 10, 0},
      {"Shift+Home selects", vcl::VK_HOME, {ssShift}, rtl::EncodeDate(2026, 5, 20), u"20.05.2026", 0, 10},
      {"Delete deletes in the edit", vcl::VK_DELETE, {}, rtl::EncodeDate(2026, 5, 20), u"", 0, 0},
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.name);
    // End leaves the caret at 10, so Shift+Home selects ten characters back to 0 and Delete then
    // removes the whole text.
    Key(step.key, step.shift);
    EXPECT_EQ(popup->Calendar()->Date(), step.date);
    EXPECT_EQ(Edit->Text(), step.text);
    EXPECT_EQ(Edit->SelStart(), step.selStart);
    EXPECT_EQ(Edit->SelLength(), step.selLength);
    EXPECT_TRUE(Edit->IsPopupShown());
  }
  // Delete emptied the text, so the date here comes from the calendar, which still stands at 20
  // May.
  Key(vcl::VK_RETURN);
  EXPECT_FALSE(Edit->IsPopupShown());
  EXPECT_EQ(Edit->Text(), u"20.05.2026");
}

// Covers the two mouse endings: a click on a day takes that day and closes, and a button released
// outside the popup closes without taking anything.
TEST_F(ZCLEdit, ClickingADayAcceptsAndReleasingOutsideCancels) {
  auto* popup = dynamic_cast<TZCLPopupCalendar*>(Edit->GetPopup());
  popup->Calendar()->SetDate(rtl::EncodeDate(2026, 5, 1));
  Edit->DropDown(true);
  Pump();
  ASSERT_TRUE(Edit->IsPopupShown());
  // Find the 20th on the calendar.
  vcl::TPoint day;
  bool found = false;
  // The layout depends on the font, so the day is searched for in steps of two pixels. `found`
  // stands in both loop conditions, which ends the search at the first hit.
  for (Integer y = 0; y < popup->Calendar()->Height() && !found; y += 2)
    for (Integer x = 0; x < popup->Calendar()->Width() && !found; x += 2) {
      const auto hit = popup->Calendar()->HitTest(vcl::TPoint(x, y));
      // The date alone is not enough: the point must also lie on a day cell and not on another
      // part of the calendar.
      if (hit.Part == vcl::mchCalendarDate && hit.Date == rtl::EncodeDate(2026, 5, 20)) {
        day = vcl::TPoint(x, y);
        found = true;
      }
    }
  ASSERT_TRUE(found);
  vcl::MouseClick(popup->Calendar()->ClientToScreen(day));
  Pump();
  EXPECT_FALSE(Edit->IsPopupShown());
  EXPECT_EQ(Edit->Text(), u"20.05.2026");
  EXPECT_TRUE(Edit->Focused());

  // Pressed on the popup's frame area and released outside: cancelled.
  Edit->SetText(u"");
  Edit->DropDown(true);
  Pump();
  ASSERT_TRUE(Edit->IsPopupShown());
  // Word(-5) packs the coordinate as 65531, the 16-bit form of -5. Read with or without a sign,
  // the point lies outside the popup.
  popup->Perform(vcl::WM_LBUTTONUP, 0, vcl::MakeLParam(Word(-5), Word(-5)));
  Pump();
  EXPECT_FALSE(Edit->IsPopupShown());
  EXPECT_EQ(Edit->Text(), u"");
}

// KeyDown is called directly on a popup that was never dropped down, so the key handling is tested
// without focus or messages.
TEST(ZCLPopupCalendar, KeysStepTheDateFromTheCalendarOrFromToday) {
  vcl::UseHeadlessBackend();
  auto form = Make<vcl::TForm>(nullptr);
  auto* edit = rtl::NewObject<TZCLCustEdit>(form.get());
  edit->SetParent(form.get());
  auto* popup = static_cast<TZCLPopupCalendar*>(ZCLPopupCalendarFactory(edit));
  struct TCase {
    TDate Start;
    Word Key;
    vcl::TShiftState Shift;
    // Zero cannot be an expected date here, so it marks the keys that jump to today.
    TDate Expected;  // 0: today + `Days`
    Integer Days;
  };
  // A leap day, so the steps must shorten the date where the target month lacks it: a year either
  // way lands on 28 February, while a month either way keeps the 29th.
  const TDate d = rtl::EncodeDate(2024, 2, 29);
  const TCase cases[] = {
      {d, vcl::VK_ADD, {}, rtl::EncodeDate(2024, 3, 1), 0},
      {d, vcl::VK_ADD, {vcl::ssShift}, rtl::EncodeDate(2024, 3, 29), 0},
      {d, vcl::VK_ADD, {vcl::ssShift, vcl::ssCtrl}, rtl::EncodeDate(2025, 2, 28), 0},
      {d, vcl::VK_SUBTRACT, {}, rtl::EncodeDate(2024, 2, 28), 0},
      {d, vcl::VK_SUBTRACT, {vcl::ssShift}, rtl::EncodeDate(2024, 1, 29), 0},
      {d, vcl::VK_SUBTRACT, {vcl::ssShift, vcl::ssCtrl}, rtl::EncodeDate(2023, 2, 28), 0},
      {d, vcl::VK_ADD, {vcl::ssCtrl}, d, 0},  // no effect, goes to the calendar
      {d, vcl::VK_RIGHT, {}, rtl::EncodeDate(2024, 3, 1), 0},  // the calendar's own key
      {d, u'T', {}, 0, 0},
      {d, vcl::VK_F5, {}, 0, 0},
  };
  for (const TCase& c : cases) {
    popup->Calendar()->SetDate(c.Start);
    // KeyDown takes the key by reference and may change it, so it gets a copy and the table stays
    // as it is.
    Word key = c.Key;
    // Read before the key as well as after, so a run that crosses midnight passes with either day.
    const TDate before = rtl::Date();
    popup->KeyDown(key, c.Shift);
    const TDate got = popup->Calendar()->Date();
    if (c.Expected != 0) {
      EXPECT_EQ(got, c.Expected) << c.Key;
    } else {
      EXPECT_TRUE(got == before || got == rtl::Date()) << c.Key;
      // A zeroed key tells the caller that it was used up and must not be handled again.
      EXPECT_EQ(key, 0);
    }
  }
  // An empty date counts from today.
  popup->Calendar()->SetDate(0);
  Word key = vcl::VK_ADD;
  const TDate today = rtl::Date();
  popup->KeyDown(key, {});
  EXPECT_TRUE(popup->Calendar()->Date() == today + 1 || popup->Calendar()->Date() == rtl::Date() + 1);
  auto value = IntfCast<IZtPopupValue<TDate>>(popup->GetValue());
  // The value offered to the edit is whatever the calendar shows, including a date reached by
  // keys.
  EXPECT_EQ(value->GetValue(), popup->Calendar()->Date());
}

// Times are fractions of a day. Stepping down from 00:30 on day 0 gives 23:30 on day 0 and not a
// negative value, while from day 45000 it gives 23:30 on day 44999. Stepping up from 23:30 simply
// runs on into the next day, 1 + 00:30.
TEST(ZCLPopupCalendar, TimeStepsWrapOnlyDownwards) {
  const double h = 1.0 / 24, m = 1.0 / 1440, s = 1.0 / 86400;
  const double half = 0.5 * h;  // 00:30
  struct TCase {
    double (*Step)(double);
    double Value, Expected;
  };
  const TCase cases[] = {
      {CFxMonthCalendar::DecHour, half, 23.5 * h},
      {CFxMonthCalendar::DecHour, 45000 + half, 44999 + 23.5 * h},
      {CFxMonthCalendar::IncHour, 23.5 * h, 1 + half},
      {CFxMonthCalendar::DecMin, 0, 1 - m},
      {CFxMonthCalendar::IncMin, 0, m},
      {CFxMonthCalendar::DecSec, 0, 1 - s},
      {CFxMonthCalendar::IncSec, 0, s},
  };
  // The fractions are not exact in binary, so the results are compared within 1e-9 of a day, less
  // than a tenth of a millisecond.
  for (const TCase& c : cases) EXPECT_NEAR(c.Step(c.Value), c.Expected, 1e-9);
  // The second argument is used only when the first is zero.
  EXPECT_EQ(CFxMonthCalendar::NvlDate(0, 7), 7);
  EXPECT_EQ(CFxMonthCalendar::NvlDate(3, 7), 3);
  // The quarter of a day, 06:00, survives the step although the leap day is cut back to the 28th.
  EXPECT_EQ(CFxMonthCalendar::DecYear(rtl::EncodeDate(2024, 2, 29) + 0.25), rtl::EncodeDate(2023, 2, 28) + 0.25);
}

}  // namespace

namespace {

// A form with edits in several states and the calendar dropped down, in the
// system look and under the framework's style; the PNGs go to the test
// output folder.
void RenderEditForm(const std::string& suffix) {
  // Declared before the form, the data set and the source are destroyed after it, so the bound
  // edit never outlives them.
  auto ds = MakeNumbered(1);
  vcl::TDataSource source;
  source.SetDataSet(ds.get());
  auto form = Make<vcl::TForm>(nullptr);
  form->SetBounds(50, 50, 320, 290);
  form->SetCaption(u"Edits");
  // The form owns what this makes; the returned pointer is only for further settings.
  const auto add = [&](StringView name, Integer top) {
    auto* edit = rtl::NewObject<TDateTestEdit>(form.get());
    edit->SetName(name);
    edit->SetBounds(10, top, 180, 23);
    edit->SetParent(form.get());
    return edit;
  };
  TDateTestEdit* plain = add(u"edtPlain", 10);
  plain->SetText(u"Účet 221000");
  TDateTestEdit* bound = add(u"edtBound", 40);
  bound->SetDataSource(&source);
  bound->SetDataField(u"NAME");
  TDateTestEdit* masked = add(u"edtMasked", 70);
  // The 1 in the mask keeps the separators as part of the text, so the date is assigned together
  // with its dots.
  masked->SetEditMask(u"00/00/0000;1;_");
  masked->SetText(u"24.12.2026");
  TDateTestEdit* readOnly = add(u"edtReadOnly", 100);
  readOnly->SetText(u"len na čítanie");
  readOnly->SetReadOnly(true);
  auto* buttoned = rtl::NewObject<TZCLEdit>(form.get());
  buttoned->SetName(u"edtButtoned");
  buttoned->SetBounds(10, 165, 180, 23);
  buttoned->SetParent(form.get());
  buttoned->SetText(u"s tlačidlom");
  buttoned->Button()->SetVisible(true);
  // A bevel between the border and the text, the button inside it.
  auto* bevelled = rtl::NewObject<TZCLEdit>(form.get());
  bevelled->SetName(u"edtBevelled");
  bevelled->SetBounds(10, 200, 180, 27);
  bevelled->SetParent(form.get());
  bevelled->SetText(u"so zrazeným okrajom");
  bevelled->SetBevelKind(bkSoft);
  bevelled->SetBevelWidth(2);
  bevelled->Button()->SetVisible(true);
  TDateTestEdit* date = add(u"edtDate", 130);
  date->SetText(u"");
  form->Show();
  // The edit that drops the calendar has to have the focus, since losing it closes the popup.
  date->SetFocus();
  vcl::Application->ProcessMessages();
  auto* popup = static_cast<TZCLPopupCalendar*>(date->GetPopup());
  // A fixed today keeps the picture the same on whatever day the test runs; the selected date is
  // ten days later, so the two marks fall on different cells.
  popup->Calendar()->SetToday(rtl::EncodeDate(2026, 12, 14));
  popup->Calendar()->SetDate(rtl::EncodeDate(2026, 12, 24));
  date->DropDown(true);
  form->Update();
  vcl::Application->ProcessMessages();
  // In a helper a failed ASSERT leaves only the helper; the calling test carries on with the next
  // look.
  ASSERT_TRUE(date->IsPopupShown());
  const std::string dir = testing::TempDir();
  // Only the saving is checked. The pictures are not compared with anything and are meant to be
  // looked at.
  EXPECT_TRUE(vcl::SaveWindowToPng(form->Handle(), rtl::Utf8ToString(dir + "zcl_edits" + suffix + ".png")));
  EXPECT_TRUE(vcl::SaveWindowToPng(popup->Handle(), rtl::Utf8ToString(dir + "zcl_calendar" + suffix + ".png")));
  date->CloseUp(false);
}

TEST(ZCLEditRender, EditsAndTheCalendarPaintInBothLooks) {
  vcl::TTestFontScope testFont;
  vcl::UseHeadlessBackend(vcl::DefaultHeadlessScreen(), true);
  // Starts from the system look even if an earlier test left a style active.
  vcl::TStyleManager::Reset();
  RenderEditForm("");
  // Loading only makes the style known; SetStyle then selects it by name.
  vcl::TStyleManager::LoadFromFile(rtl::Utf8ToString(std::string(PLAVEX_STYLE_FILES) + "/Kestrix.vsf"));
  vcl::TStyleManager::SetStyle(u"kestrix");
  RenderEditForm("_styled");
  // The style and the back-end are shared by the process, so both are set back for the tests that
  // follow.
  vcl::TStyleManager::Reset();
  vcl::UseHeadlessBackend();
}

// The component stream keeps an edit's text only when it is the edit's
// own: not empty, not its name in any case, not shown from a bound field.
TEST(ZCLEditStreaming, TheTextIsStoredOnlyWhenItIsTheEditsOwn) {
  vcl::UseHeadlessBackend();
  struct TCase {
    const char* what;
    const char16_t* text;
    bool bound;
    bool stored;
  };
  const TCase cases[] = {
      {"own text", u"Vlastný", false, true},
      {"empty", u"", false, false},
      {"the name in another case", u"EDTNAME", false, false},
      {"shown from the field", u"", true, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TOwned<vcl::TForm> form = Make<vcl::TForm>(nullptr);
    form->SetName(u"Root");
    auto* edit = new TZCLEdit(form.get());
    edit->SetName(u"edtName");
    edit->SetParent(form.get());
    // Set after the name, so it replaces any text that naming the edit brought with it; the empty
    // case depends on this order.
    edit->SetText(c.text);
    auto ds = MakeNumbered(1);
    vcl::TDataSource source;
    if (c.bound) {
      source.SetDataSet(ds.get());
      edit->SetDataSource(&source);
      edit->SetDataField(u"NAME");
      // Makes sure the edit really shows a text, so that its absence from the stream is due to the
      // binding and not to an empty edit.
      ASSERT_EQ(edit->Text(), u"Name 1");
    }
    rtl::TMemoryStream stream;
    vcl::WriteComponentToStream(&stream, form.get());
    const std::vector<String> written = filertest::WrittenProperties(stream, u"edtName");
    EXPECT_EQ(std::find(written.begin(), written.end(), String(u"Text")) != written.end(), c.stored);
    // The source and the data set were declared after the form and die before it, so the edit must
    // be unbound by then.
    if (c.bound) edit->SetDataSource(nullptr);
    // With no text in the stream there is nothing to compare after reading.
    if (!c.stored) continue;
    TOwned<vcl::TForm> existing = Make<vcl::TForm>(nullptr);
    // Writing left the position at the end; without the rewind the reader would find nothing.
    stream.SetPosition(0);
    vcl::ReadComponentIntoRoot(&stream, existing.get());
    // The edit was not made by hand on this form: the reader created it from the class name in the
    // stream, so it is found by its component name.
    auto* read = dynamic_cast<TZCLEdit*>(existing->FindComponent(u"edtName"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Text(), c.text);
  }
}

}  // namespace
