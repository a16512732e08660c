// The calendar popup of a framework edit on a real X11 display (Xvfb of the
// test's own): the popup opens as its own window under the edit without
// taking the activation from the form, and a click with xdotool on a day
// closes it accepting. Skipped, with the reason, without Xvfb or xdotool.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/RtlDateTime.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclWindows.h"
#include "platform/vcl/VclXcb.h"
#include "platform/vcl/VclXvfbSupport.h"
#include "zt/zcl/uZCLEdit.h"

namespace {

using namespace zt;

class TXcbDateEdit : public TZCLCustEdit {
 public:
  using TZCLCustEdit::TZCLCustEdit;
  TZCLPopupWindow* CreatePopup() override { return ZCLPopupCalendarFactory(this); }
  bool AcceptsTypedText() override { return true; }
  void DoApplyTypedText() override {
    auto value = IntfCast<IZtPopupValue<TDate>>(GetPopup()->GetValue());
    SetText(rtl::FormatDateTime(u"dd.mm.yyyy", value->GetValue()));
  }
};

class ZCLPopupXcb : public vcltest::X11Test {};

TEST_F(ZCLPopupXcb, TheCalendarOpensUnderTheEditAndAClickedDayIsAccepted) {
  auto* form = rtl::NewObject<vcl::TForm>(nullptr);
  form->SetCaption(u"Dátum");
  form->SetBounds(100, 100, 320, 120);
  auto* edit = rtl::NewObject<TXcbDateEdit>(form);
  edit->SetParent(form);
  edit->SetBounds(10, 10, 150, 24);
  form->Show();
  edit->SetFocus();
  ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return form->Active() && edit->Focused(); }, 10000));

  auto* popup = static_cast<TZCLPopupCalendar*>(edit->GetPopup());
  popup->Calendar()->SetDate(rtl::EncodeDate(2026, 5, 1));
  edit->DropDown(true);
  ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return vcl::IsWindowVisible(popup->Handle()); }, 10000));
  EXPECT_TRUE(form->Active()) << "the popup took the activation";
  EXPECT_TRUE(edit->Focused());
  vcl::TRect popupRect;
  vcl::GetWindowRect(popup->Handle(), popupRect);
  EXPECT_GE(popupRect.Top, edit->ClientToScreen(vcl::TPoint(0, edit->ClientHeight())).Y);

  vcl::TPoint day;
  bool found = false;
  for (Integer y = 0; y < popup->Calendar()->Height() && !found; ++y)
    for (Integer x = 0; x < popup->Calendar()->Width() && !found; ++x) {
      const auto hit = popup->Calendar()->HitTest(vcl::TPoint(x, y));
      if (hit.Part == vcl::mchCalendarDate && hit.Date == rtl::EncodeDate(2026, 5, 20)) {
        day = popup->Calendar()->ClientToScreen(vcl::TPoint(x + 3, y + 3));
        found = true;
      }
    }
  ASSERT_TRUE(found);

  // The window is shown on our side before the server has mapped it: the
  // click waits until the server shows it.
  vcl::SetWindowText(popup->Handle(), u"CalendarPopup");
  ASSERT_TRUE(Xdotool({"search", "--sync", "--onlyvisible", "--name", "CalendarPopup"}));
  ASSERT_TRUE(ClickAt(day));
  EXPECT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return !edit->IsPopupShown(); }, 10000));
  EXPECT_EQ(edit->Text(), u"20.05.2026");
  EXPECT_TRUE(edit->Focused());
  EXPECT_TRUE(form->Active());

  rtl::FreeObject(form);
}

}  // namespace
