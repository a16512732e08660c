// The framework's combo box on a real X11 display (Xvfb of the test's
// own), driven with xdotool as a person would: its list dropped with a
// click on its button, and, in the framework's style, the list's scroll bar
// held down on its arrow until it repeats, its thumb dragged and let go;
// a box with a colour of its own shows it behind its text. The form and
// the dropped list are drawn as PNG in the system look and the framework's
// style. Skipped, with the reason, without Xvfb or xdotool.
#include <gtest/gtest.h>

#include <string>

#include "platform/rtl/RtlConvert.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclStdCtrls.h"
#include "platform/vcl/VclWindows.h"
#include "platform/vcl/VclXvfbSupport.h"
#include "zt/zcl/ZclXvfbFormSupport.h"
#include "zt/zcl/uZCLComboBox.h"
#include "zt/zcl/uZtComboBox.h"

namespace {

using namespace zt;

class ZCLComboBoxXcb : public zcltest::X11FormTest {
 protected:
  void RegisterHooks() override {
    vcl::TStyleManager::RegisterStyleHook(TZtComboBox::StaticClass(),
                                          vcl::StyleHookClass<TZCLCustComboBoxStyleHook>(u"TZCLCustComboBoxStyleHook"));
  }
  void UseLook(bool styled) {
    X11FormTest::UseLook(styled, {{u"qcl_EditBackEnabled", 0xFFFFFF},
                                  {u"qcl_EditBackFocused", 0xFFFFFF},
                                  {u"qcl_EditBackDisabled", 0xEBE5DF},
                                  {u"qcl_EditFrameUnfocused", 0xB4A898},
                                  {u"qcl_EditFrameDisabled", 0xD3CBC2},
                                  {u"qcl_ControlBasicColorFull", 0x897312}});
  }
  bool MouseAt(vcl::TPoint p) { return Xdotool({"mousemove", std::to_string(p.X), std::to_string(p.Y)}); }
  static Integer TopIndex(vcl::TCustomComboBox* combo) {
    return Integer(vcl::SendMessage(combo->ListHandle(), vcl::LB_GETTOPINDEX, 0, 0));
  }
  // The screen point of a point of the list window.
  static vcl::TPoint OnList(vcl::TCustomComboBox* combo, vcl::TPoint p) {
    vcl::TRect list;
    vcl::GetWindowRect(combo->ListHandle(), list);
    return vcl::TPoint(list.Left + p.X, list.Top + p.Y);
  }
  static vcl::TPoint Centre(const vcl::TRect& r) { return vcl::TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2); }
};

TEST_F(ZCLComboBoxXcb, TheDroppedListScrollsByItsBarAndAColourOfTheBoxShows) {
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    UseLook(styled);
    auto* form = rtl::NewObject<vcl::TForm>(nullptr);
    const std::string title = styled ? "ZclComboStyled" : "ZclCombo";
    form->SetCaption(rtl::Utf8ToString(title));
    form->SetBounds(120, 100, 360, 200);
    auto* items = rtl::NewObject<TZtComboBox>(form);
    items->SetParent(form);
    items->SetBounds(10, 10, 220, 23);
    items->SetStyle(vcl::csDropDownList);
    items->SetDropDownCount(8);
    for (Integer i = 1; i <= 40; ++i) items->Items()->Add(u"Položka " + rtl::IntToStr(i));
    items->SetItemIndex(0);
    auto* coloured = rtl::NewObject<TZtComboBox>(form);
    coloured->SetParent(form);
    coloured->SetBounds(10, 60, 220, 23);
    coloured->SetColor(vcl::TColor(0x99FFFF));
    coloured->SetText(u"Farba");
    form->Show();
    ASSERT_TRUE(FocusWindow(title));
    ASSERT_TRUE(ShowsOnScreen(form->Handle()));

    // The box's own colour behind its text (a point right of the text).
    const vcl::TPoint behind = coloured->ClientToScreen(vcl::TPoint(150, coloured->Height() / 2));
    EXPECT_EQ(DrawnColor(form->Handle(), behind), vcl::TColor(0x99FFFF));

    // A click on the button drops the list.
    ASSERT_TRUE(ClickAt(items->ClientToScreen(vcl::TPoint(items->Width() - 8, items->Height() / 2))));
    ASSERT_TRUE(Until([&] { return items->DroppedDown(); }));
    ASSERT_TRUE(Until([&] { return OnScreen(items->ListHandle()); }));
    EXPECT_EQ(TopIndex(items), 0);

    if (styled) {
      auto* hook = dynamic_cast<TZCLCustComboBoxStyleHook*>(vcl::TStyleManager::Engine()->HookOf(items, false));
      ASSERT_NE(hook, nullptr);
      ASSERT_EQ(hook->ListHandle(), items->ListHandle()) << "the list is run by the hook";
      ASSERT_FALSE(hook->ListBoxDownRect().IsEmpty());
      // Held down on the down arrow: one line at once, then it repeats
      // until the button is let go.
      ASSERT_TRUE(MouseAt(OnList(items, Centre(hook->ListBoxDownRect()))));
      ASSERT_TRUE(Xdotool({"mousedown", "1"}));
      ASSERT_TRUE(Until([&] { return TopIndex(items) >= 1; }));
      EXPECT_EQ(hook->DownState(), vcl::tsArrowBtnDownPressed);
      ASSERT_TRUE(Until([&] { return hook->ListBoxTimerCode() == 6; })) << "the repeat after the first 300 ms";
      ASSERT_TRUE(Until([&] { return TopIndex(items) >= 4; }));
      ASSERT_TRUE(Xdotool({"mouseup", "1"}));
      ASSERT_TRUE(Until([&] { return hook->ListBoxTimerCode() == 0; }));
      const Integer held = TopIndex(items);
      vcl::Application->ProcessMessages();
      EXPECT_EQ(TopIndex(items), held) << "no more lines once let go";
      EXPECT_TRUE(items->DroppedDown());

      // The thumb dragged down 40 pixels and let go: the list follows it.
      const vcl::TRect thumb = hook->ListBoxThumbRect();
      ASSERT_TRUE(MouseAt(OnList(items, Centre(thumb))));
      ASSERT_TRUE(Xdotool({"mousedown", "1"}));
      ASSERT_TRUE(Until([&] { return hook->ThumbState() == vcl::tsThumbBtnVertPressed; }));
      ASSERT_TRUE(MouseAt(OnList(items, Centre(thumb) + vcl::TPoint(0, 40))));
      ASSERT_TRUE(Until([&] { return TopIndex(items) > held + 4; }));
      ASSERT_TRUE(Xdotool({"mouseup", "1"}));
      ASSERT_TRUE(Until([&] { return hook->ThumbState() != vcl::tsThumbBtnVertPressed; }));
      EXPECT_TRUE(items->DroppedDown()) << "letting go of the thumb chooses nothing";
      // Away from the bar, over the items: every part is normal again.
      ASSERT_TRUE(MouseAt(OnList(items, vcl::TPoint(30, 30))));
      ASSERT_TRUE(Until([&] {
        return hook->ThumbState() == vcl::tsThumbBtnVertNormal && hook->UpState() == vcl::tsArrowBtnUpNormal &&
               hook->DownState() == vcl::tsArrowBtnDownNormal;
      }));
    } else {
      // The list's own bar: a click on its down arrow scrolls one line.
      vcl::TRect client;
      vcl::GetClientRect(items->ListHandle(), client);
      vcl::TPoint arrow(client.Right - 8, client.Bottom - 8);
      vcl::ClientToScreen(items->ListHandle(), arrow);
      ASSERT_TRUE(ClickAt(arrow));
      ASSERT_TRUE(Until([&] { return TopIndex(items) == 1; }));
    }
    vcl::Application->ProcessMessages();
    EXPECT_TRUE(vcl::SaveWindowToPng(items->ListHandle(), rtl::Utf8ToString(Png("zcl-combo-list" + Look(styled)))));
    EXPECT_TRUE(vcl::SaveWindowToPng(form->Handle(), rtl::Utf8ToString(Png("zcl-combo" + Look(styled)))));
    ASSERT_TRUE(Keys({"Escape"}));
    ASSERT_TRUE(Until([&] { return !items->DroppedDown(); }));
    EXPECT_EQ(items->ItemIndex(), 0) << "the list closed without a choice";
    rtl::FreeObject(form);
    vcl::Application->ProcessMessages();
  }
}

}  // namespace
