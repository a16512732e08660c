// The up-down and the date-time picker on an X11 display, driven as a
// person would with xdotool: the up-down's arrows clicked and the arrow
// keys pressed in its edit, from a number typed there; the picker's fields
// chosen by a click and the arrow keys, stepped and typed, in the date and
// in the time. Drawn as PNG in the system look and under a custom style.
#include "platform/vcl/VclComCtrls.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/RtlDateTime.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclStdCtrls.h"
#include "platform/vcl/VclXvfbLookSupport.h"

namespace {

class ComCtrlsXcb : public vcltest::X11LookTest {
 protected:
  void TearDown() override {
    Form.reset();
    vcltest::X11LookTest::TearDown();
  }
  // In the look: a form at (60, 60) named `name` and "System" or "Styled".
  void MakeForm(bool styled, const std::string& name) {
    Form.reset();
    UseLook(styled);
    Form.reset(new vcl::TForm);
    Form->SetBounds(60, 60, 260, 120);
    fName = name + (styled ? "Styled" : "System");
    Form->SetCaption(rtl::Utf8ToString(fName));
  }
  bool ShowForm() {
    Form->Show();
    return FocusWindow(fName) && ShowsOnScreen(Form->Handle());
  }
  void SavePng(bool styled, const std::string& name) {
    Form->Repaint();
    EXPECT_TRUE(vcl::SaveWindowToPng(Form->Handle(), rtl::Utf8ToString(Png(name + (styled ? "-styled.png" : ".png")))));
  }
  // A screen point of a control, in client coordinates.
  static vcl::TPoint At(vcl::TControl* control, rtl::Integer x, rtl::Integer y) {
    return control->ClientToScreen(vcl::TPoint(x, y));
  }

  std::unique_ptr<vcl::TForm> Form;

 private:
  std::string fName;
};

TEST_F(ComCtrlsXcb, UpDownStepsByItsArrowsAndTheKeysOfItsEdit) {
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    MakeForm(styled, "UpDown");
    auto* edit = new vcl::TEdit(Form.get());
    edit->SetParent(Form.get());
    edit->SetBounds(20, 20, 80, 24);
    auto* upDown = new vcl::TUpDown(Form.get());
    upDown->SetRange(0, 10);
    upDown->SetIncrement(3);
    upDown->SetPosition(5);
    upDown->SetAssociate(edit);
    EXPECT_EQ(edit->Text(), u"5");
    EXPECT_EQ(upDown->Parent(), Form.get());
    EXPECT_EQ(upDown->Left(), 100) << "it sits right of its edit";
    EXPECT_EQ(upDown->Height(), 24);
    ASSERT_TRUE(ShowForm());
    vcltest::TQuitWatchdog watchdog(90);

    const vcl::TPoint up = At(upDown, upDown->Width() / 2, upDown->Height() / 4);
    const vcl::TPoint down = At(upDown, upDown->Width() / 2, upDown->Height() * 3 / 4);
    // Up twice goes no further than the maximum; down steps back.
    ASSERT_TRUE(ClickAt(up));
    ASSERT_TRUE(Until([&] { return upDown->Position() == 8; }));
    ASSERT_TRUE(ClickAt(up));
    ASSERT_TRUE(Until([&] { return upDown->Position() == 10; }));
    ASSERT_TRUE(ClickAt(down));
    ASSERT_TRUE(Until([&] { return upDown->Position() == 7 && edit->Text() == u"7"; }));
    // A number typed into the edit is where Up starts from; Down stops at
    // the minimum.
    ASSERT_TRUE(ClickAt(At(edit, 40, 12)));
    ASSERT_TRUE(Until([&] { return edit->Focused(); }));
    ASSERT_TRUE(Keys({"End", "BackSpace", "2", "Up"}));
    ASSERT_TRUE(Until([&] { return upDown->Position() == 5 && edit->Text() == u"5"; })) << rtl::StringToUtf8(edit->Text());
    ASSERT_TRUE(Keys({"Down", "Down", "Down"}));
    ASSERT_TRUE(Until([&] { return edit->Text() == u"0"; })) << rtl::StringToUtf8(edit->Text());
    EXPECT_EQ(upDown->Position(), 0);
    EXPECT_TRUE(edit->Focused()) << "the arrows stay in the edit, not the dialog's navigation";
    SavePng(styled, "updown");

    // Read-only, the arrows do nothing, and the up-down shows disabled.
    upDown->SetReadOnly(true);
    ASSERT_TRUE(ClickAt(up));
    ASSERT_TRUE(Keys({"Up"}));
    vcl::Application->ProcessMessages();
    EXPECT_EQ(upDown->Position(), 0);
    EXPECT_EQ(edit->Text(), u"0");
    EXPECT_TRUE(upDown->RequestedEnabled());
    SavePng(styled, "updown-readonly");
    watchdog.Stop();
  }
}

TEST_F(ComCtrlsXcb, DatePickerFieldsAreSteppedAndTyped) {
  const rtl::TFormatSettings saved = rtl::FormatSettings;
  rtl::FormatSettings.ShortDateFormat = u"d. M. yyyy";
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    MakeForm(styled, "DatePicker");
    auto* picker = new vcl::TDateTimePicker(Form.get());
    picker->SetParent(Form.get());
    picker->SetBounds(20, 20, 160, 24);
    picker->SetDateTime(rtl::EncodeDateTime(2026, 2, 27, 10, 30, 0, 0));
    int changes = 0;
    struct TCount : rtl::TObject {
      int* Count;
      void Changed(rtl::TObject*) { ++*Count; }
    } counter;
    counter.Count = &changes;
    picker->OnChange = rtl::MethodOf<&TCount::Changed>(&counter);
    EXPECT_EQ(picker->Text(), u"27. 2. 2026");
    ASSERT_TRUE(ShowForm());
    vcltest::TQuitWatchdog watchdog(90);

    const auto day = [&](rtl::Word y, rtl::Word m, rtl::Word d) { return rtl::EncodeDateTime(y, m, d, 10, 30, 0, 0); };
    // A click on the day chooses it; Up runs past the month's last day to
    // its first, Right goes on to the month.
    ASSERT_TRUE(ClickAt(At(picker, 8, 12)));
    ASSERT_TRUE(Until([&] { return picker->Focused() && picker->FieldIndex() == 0; }));
    ASSERT_TRUE(Keys({"Up", "Up", "Right", "Up"}));
    ASSERT_TRUE(Until([&] { return picker->DateTime() == day(2026, 3, 1); })) << rtl::StringToUtf8(picker->Text());
    // Typed: the day 31 (two digits fill it), the month 4 (no second digit
    // fits; April has no 31st), then the year's four digits.
    ASSERT_TRUE(Keys({"Home", "3", "1", "4", "2", "0", "2", "8"}));
    ASSERT_TRUE(Until([&] { return picker->DateTime() == day(2028, 4, 30); })) << rtl::StringToUtf8(picker->Text());
    EXPECT_EQ(picker->Text(), u"30. 4. 2028");
    EXPECT_EQ(picker->FieldIndex(), 2);
    EXPECT_EQ(changes, 7);
    SavePng(styled, "datepicker");
    watchdog.Stop();
  }
  rtl::FormatSettings = saved;
}

TEST_F(ComCtrlsXcb, TimePickerFieldsWrapAndKeepTheDay) {
  const rtl::TFormatSettings saved = rtl::FormatSettings;
  rtl::FormatSettings.LongTimeFormat = u"H:mm:ss";
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    MakeForm(styled, "TimePicker");
    auto* picker = new vcl::TDateTimePicker(Form.get());
    picker->SetParent(Form.get());
    picker->SetBounds(20, 20, 160, 24);
    picker->SetKind(vcl::dtkTime);
    picker->SetDateTime(rtl::EncodeDateTime(2026, 5, 6, 23, 59, 0, 0));
    EXPECT_EQ(picker->Text(), u"23:59:00");
    ASSERT_TRUE(ShowForm());
    vcltest::TQuitWatchdog watchdog(90);

    // The hour wraps to 0 on the same day; a minute digit that allows no
    // second one fills the field; the second wraps back to 59.
    ASSERT_TRUE(ClickAt(At(picker, 8, 12)));
    ASSERT_TRUE(Until([&] { return picker->Focused(); }));
    ASSERT_TRUE(Keys({"Up", "Right", "7", "Down"}));
    ASSERT_TRUE(Until([&] { return picker->DateTime() == rtl::EncodeDateTime(2026, 5, 6, 0, 7, 59, 0); }))
        << rtl::StringToUtf8(picker->Text());
    EXPECT_EQ(picker->Text(), u"0:07:59");
    SavePng(styled, "timepicker");
    watchdog.Stop();
  }
  rtl::FormatSettings = saved;
}

}  // namespace
