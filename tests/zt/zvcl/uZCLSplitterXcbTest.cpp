// The framework's splitter and list box on a real X11 display (Xvfb of the
// test's own), driven with xdotool as a person would: the pointer resting
// on the splitter (its line grows and takes the hot colour), the splitter
// dragged to widen the panel beside it, the pointer leaving it; items of
// the multi-select list chosen with a click and a Ctrl+click, kept chosen
// when the list's window is made again, and left alone by Enter and
// Escape. Drawn as PNG in the system look and the framework's style.
// Skipped, with the reason, without Xvfb or xdotool.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclExtCtrls.h"
#include "platform/vcl/VclForms.h"
#include "zt/zcl/ZclXvfbFormSupport.h"
#include "zt/zvcl/uZCLSplitter.h"
#include "zt/zvcl/uZtListBox.h"

namespace {

using namespace zt;

class SplitterListXcb : public zcltest::StyledX11Test {
 protected:
  static std::string At(Integer v) { return std::to_string(v); }
  // A named colour of the look as drawn.
  vcl::TColorRef Named(const char16_t* name) {
    return vcl::ColorToRGB(vcl::StyleServices()->GetSystemColor(SourceStyles->GetVELTOColor(name)));
  }
  // How many pixels across the splitter's middle show `colour`.
  Integer LineWidth(vcl::TForm* form, TZCLSplitter* splitter, vcl::TColorRef colour) {
    Integer n = 0;
    for (Integer x = 0; x < splitter->Width(); ++x)
      n += vcl::ColorToRGB(DrawnColor(form->Handle(), form->ClientToScreen(vcl::TPoint(
                                                          splitter->Left() + x, splitter->Top() + splitter->Height() / 2)))) ==
           colour;
    return n;
  }
  std::vector<Integer> Chosen(TZtListBox* list) {
    std::vector<Integer> out;
    for (Integer i = 0; i < list->Count(); ++i)
      if (list->Selected(i)) out.push_back(i);
    return out;
  }
  vcl::TPoint ItemAt(TZtListBox* list, Integer index) {
    const vcl::TRect r = list->ItemRect(index);
    return list->ClientToScreen(vcl::TPoint(r.Left + 30, (r.Top + r.Bottom) / 2));
  }
};

TEST_F(SplitterListXcb, TheSplitterIsDraggedAndListItemsAreChosen) {
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    UseLook(styled);
    zcltest::TOwned<vcl::TForm> form = zcltest::Make<vcl::TForm>(nullptr);
    const std::string title = styled ? "SplitListStyled" : "SplitList";
    form->SetCaption(rtl::Utf8ToString(title));
    form->SetBounds(80, 80, 420, 240);
    auto* panel = new vcl::TPanel(form.get());
    panel->SetParent(form.get());
    panel->SetAlign(vcl::alLeft);
    panel->SetWidth(120);
    panel->SetCaption(u"Filter");
    auto* splitter = new TZCLSplitter(form.get());
    splitter->SetParent(form.get());
    splitter->SetAlign(vcl::alLeft);
    splitter->SetLeft(130);
    splitter->SetWidth(7);
    splitter->SetSplitterColor(TZCLCustSplitter::scDivider);
    auto* list = new TZtListBox(form.get());
    list->SetParent(form.get());
    list->SetAlign(vcl::alClient);
    list->SetMultiSelect(true);
    for (const char16_t* item : {u"Banka", u"Účet", u"Platba", u"Avízo", u"Obrat"}) list->Items()->Add(item);
    form->Show();
    ASSERT_TRUE(FocusWindow(title));
    ASSERT_TRUE(ShowsOnScreen(form->Handle()));
    ASSERT_EQ(splitter->Left(), 120);

    // The pointer on the splitter: a line of 3 pixels in the hot colour.
    const vcl::TPoint grip = form->ClientToScreen(vcl::TPoint(splitter->Left() + 3, splitter->Top() + 60));
    ASSERT_TRUE(Xdotool({"mousemove", At(grip.X), At(grip.Y)}));
    ASSERT_TRUE(Until([&] { return splitter->MouseOn(); }));
    vcl::Application->ProcessMessages();
    form->Update();
    EXPECT_EQ(LineWidth(form.get(), splitter, Named(u"qcl_SplitterLineColorOver")), 3);
    EXPECT_TRUE(vcl::SaveWindowToPng(form->Handle(), rtl::Utf8ToString(Png("splitter-hot" + Look(styled)))));

    // Dragged 60 pixels to the right: the panel is as much wider.
    ASSERT_TRUE(Xdotool({"mousedown", "1", "mousemove", At(grip.X + 30), At(grip.Y), "mousemove", At(grip.X + 60),
                         At(grip.Y), "mouseup", "1"}));
    ASSERT_TRUE(Until([&] { return panel->Width() == 180; })) << panel->Width();
    EXPECT_EQ(splitter->Left(), 180);

    // A click on an item, a Ctrl+click on another: both chosen; the pointer
    // has left the splitter, whose line is thin again.
    ASSERT_TRUE(ClickAt(ItemAt(list, 1)));
    ASSERT_TRUE(Until([&] { return Chosen(list) == std::vector<Integer>{1}; }));
    EXPECT_FALSE(splitter->MouseOn());
    const vcl::TPoint other = ItemAt(list, 3);
    ASSERT_TRUE(Xdotool({"mousemove", At(other.X), At(other.Y), "keydown", "ctrl", "click", "1", "keyup", "ctrl"}));
    ASSERT_TRUE(Until([&] { return Chosen(list) == (std::vector<Integer>{1, 3}); }));
    vcl::Application->ProcessMessages();
    form->Update();
    EXPECT_EQ(LineWidth(form.get(), splitter, Named(u"qcl_SplitterLineColor")), 1);
    EXPECT_EQ(LineWidth(form.get(), splitter, Named(u"qcl_SplitterLineColorOver")), 0);

    // A new window for the list keeps both chosen; Enter and Escape change
    // nothing.
    list->RecreateWnd();
    ASSERT_TRUE(list->HandleAllocated());
    EXPECT_EQ(Chosen(list), (std::vector<Integer>{1, 3}));
    list->SetFocus();
    ASSERT_TRUE(Keys({"Return", "Escape"}));
    vcl::Application->ProcessMessages();
    EXPECT_EQ(Chosen(list), (std::vector<Integer>{1, 3}));
    EXPECT_TRUE(form->Visible());
    form->Update();
    EXPECT_TRUE(vcl::SaveWindowToPng(form->Handle(), rtl::Utf8ToString(Png("splitter-list" + Look(styled)))));
    form->Hide();
  }
}

}  // namespace
