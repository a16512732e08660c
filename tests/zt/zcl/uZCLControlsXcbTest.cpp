// The framework memo, list box, product button with its action and the
// progress bar on a real X11 display (Xvfb of the test's own), driven with
// xdotool as a person would: typing into the bound memo and leaving it with
// Tab, hovering and clicking list rows, clicking the button and pressing
// Escape in the memo; and a group box holding a bordered and a transparent
// panel, a button with an icon, a command link with its note and a tree
// view scrolled through its own bars. The forms are drawn as PNG in the
// system look and the framework's style. Skipped, with the reason, without
// Xvfb or xdotool.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/db/DbTestSupport.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclXvfbSupport.h"
#include "platform/graphics/GfxBitmap.h"
#include "platform/graphics/GfxImageList.h"
#include "zt/zcl/ZclControlsTestSupport.h"
#include "zt/zcl/uZCLAction.h"
#include "zt/zcl/uZCLButton.h"
#include "zt/zcl/uZCLGroupBox.h"
#include "zt/zcl/uZCLListBox.h"
#include "zt/zcl/uZCLPanel.h"
#include "zt/zcl/uZCLTreeView.h"
#include "zt/zcl/uZtButton.h"
#include "zt/zcl/uZtMemo.h"

namespace {

using namespace zt;

struct TClicks {
  int Runs = 0;
  void Run(rtl::TObject*) { ++Runs; }
};

class ZCLControlsXcb : public vcltest::X11Test {
 protected:
  void TearDown() override {
    vcl::TStyleManager::Reset();
    vcltest::X11Test::TearDown();
  }
};

TEST_F(ZCLControlsXcb, MemoListAndActionButtonAreUsedWithKeysAndClicks) {
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    vcl::TStyleManager::Reset();
    if (styled)
      vcl::TStyleManager::SetStyle(vcl::TStyleManager::LoadFromFile(rtl::S(PLAVEX_STYLE_FILES) + u"/Kestrix.vsf"));
    vcltest::TRefDataSet data;
    data.FieldDefs()->Add(u"NOTE", vcl::ftWideString, 60);
    data.Open();
    data.AppendRecord({Variant(u"Prvá poznámka")});
    data.First();
    vcl::TDataSource source;
    source.SetDataSet(&data);
    TClicks clicks;

    auto* form = rtl::NewObject<vcl::TForm>(nullptr);
    const std::string title = styled ? "ZclControlsStyled" : "ZclControls";
    form->SetCaption(rtl::Utf8ToString(title));
    form->SetBounds(100, 100, 420, 260);
    auto* memo = rtl::NewObject<TZtMemo>(form);
    memo->SetParent(form);
    memo->SetBounds(10, 10, 190, 110);
    memo->SetDataSource(&source);
    memo->SetDataField(u"NOTE");
    auto* list = rtl::NewObject<TZCLListBox>(form);
    list->SetParent(form);
    list->SetBounds(210, 10, 190, 110);
    list->SetHighLightRow(true);
    for (const char16_t* s : {u"Bratislava", u"Košice", u"Žilina", u"Nitra"}) list->Items()->Add(s);
    auto* action = rtl::NewObject<TZCLAction>(form);
    action->SetCaption(u"Uložiť");
    action->SetHint(u"Uloží záznam");
    action->SetOnExecute(rtl::MethodOf<&TClicks::Run>(&clicks));
    auto* button = rtl::NewObject<TZtButton>(form);
    button->SetParent(form);
    button->SetBounds(10, 130, 90, 26);
    button->SetAction(action);
    button->OnClick = rtl::MethodOf<&TZCLCustAction::StandardClickEvent>(static_cast<TZCLCustAction*>(action));
    auto* bar = rtl::NewObject<TZCLProgressBar>(form);
    bar->SetParent(form);
    bar->SetBounds(10, 170, 390, bar->Height());
    bar->SetPosition(40);
    form->Show();
    ASSERT_TRUE(FocusWindow(title));
    ASSERT_TRUE(ShowsOnScreen(form->Handle()));

    // Typing into the memo puts the data set into edit mode; Escape keeps
    // what was typed; Tab writes it into the record.
    ASSERT_TRUE(ClickAt(memo->ClientToScreen(vcl::TPoint(150, 8))));
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return memo->Focused(); }, 10000));
    ASSERT_TRUE(Keys({"ctrl+End", "space", "a", "b"}));
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return memo->Text() == u"Prvá poznámka ab"; }, 10000))
        << rtl::StringToUtf8(memo->Text());
    EXPECT_EQ(data.State(), vcl::dsEdit);
    ASSERT_TRUE(Keys({"Escape"}));
    vcl::Application->ProcessMessages();
    EXPECT_EQ(memo->Text(), u"Prvá poznámka ab");
    ASSERT_TRUE(Keys({"Tab"}));
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return !memo->Focused(); }, 10000));
    EXPECT_EQ(data.FieldByName(u"NOTE")->AsString(), u"Prvá poznámka ab");

    // Hovering a row highlights it; a click chooses it.
    const vcl::TRect row = list->ItemRect(2);
    ASSERT_TRUE(Xdotool({"mousemove", std::to_string(list->ClientToScreen(vcl::TPoint(40, row.Top + 3)).X),
                         std::to_string(list->ClientToScreen(vcl::TPoint(40, row.Top + 3)).Y)}));
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return list->HighLightIndex() == 2; }, 10000));
    ASSERT_TRUE(ClickAt(list->ClientToScreen(vcl::TPoint(40, list->ItemRect(1).Top + 3))));
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return list->ItemIndex() == 1; }, 10000));

    // The button runs its action once per click, after the click.
    ASSERT_TRUE(ClickAt(button->ClientToScreen(vcl::TPoint(40, 12))));
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return clicks.Runs == 1; }, 10000));
    // Keep the pointer over the list for the picture.
    ASSERT_TRUE(Xdotool({"mousemove", std::to_string(list->ClientToScreen(vcl::TPoint(40, list->ItemRect(3).Top + 3)).X),
                         std::to_string(list->ClientToScreen(vcl::TPoint(40, list->ItemRect(3).Top + 3)).Y)}));
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return list->HighLightIndex() == 3; }, 10000));
    form->Update();
    vcl::Application->ProcessMessages();
    const auto png = std::filesystem::path(testing::TempDir()) / (styled ? "zcl-controls-styled.png" : "zcl-controls.png");
    EXPECT_TRUE(vcl::SaveWindowToPng(form->Handle(), rtl::Utf8ToString(png.string())));
    rtl::FreeObject(form);
    vcl::Application->ProcessMessages();
  }
}


TEST_F(ZCLControlsXcb, PanelsIconButtonCommandLinkAndTreeBarsAreUsedWithKeysAndClicks) {
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    vcl::TStyleManager::Reset();
    RegisterZCLButtonStyleHook();
    vcl::TStyleManager::RegisterStyleHook(TZCLGroupBox::StaticClass(),
                                          vcl::StyleHookClass<TZCLGroupBoxStyleHook>(u"TZCLGroupBoxStyleHook"));
    if (styled)
      vcl::TStyleManager::SetStyle(vcl::TStyleManager::LoadFromFile(rtl::S(PLAVEX_STYLE_FILES) + u"/Kestrix.vsf"));
    // The named colours of the look (the colour tables' values).
    auto styles = IPtr<zcltest::TNamedColorStyles>(rtl::NewObject<zcltest::TNamedColorStyles>());
    for (const auto& [name, colour] : std::initializer_list<std::pair<const char16_t*, vcl::TColor>>{
             {u"qcl_StyleFontColor", styled ? 0x33291F : vcl::clWindowText},
             {u"qcl_GlyphFaceEnabled", styled ? 0x4B3F32 : vcl::clBtnText},
             {u"qcl_PanelColorWizardWhite", 0xFFFFFF},
             {u"qcl_ActiveRecordHavingFocusBack", styled ? 0x897312 : vcl::clHighlight},
             {u"qcl_ActiveRecordHavingFocusFont", styled ? 0xFFFFFF : vcl::clHighlightText},
             {u"qcl_ActiveSelectedRecordWithoutFocusBack", vcl::cl3DLight},
             {u"qcl_InactiveSelectedRecordHavingFocusFont", vcl::clWindowText}})
      styles->Colors[name] = colour;
    zcltest::TTopService service(IZtVeltoStyleManagerACe::IID, static_cast<IZtVeltoStyleManagerACe*>(styles.get()));
    TClicks saves, links;
    auto* form = rtl::NewObject<vcl::TForm>(nullptr);
    const std::string title = styled ? "ZclPanelsStyled" : "ZclPanels";
    form->SetCaption(rtl::Utf8ToString(title));
    form->SetBounds(100, 100, 520, 300);
    // A group box with a bordered white panel and, inside it, a transparent
    // panel with a caption over a graphic the white panel does not have.
    auto* group = rtl::NewObject<TZCLGroupBox>(form);
    group->SetParent(form);
    group->SetBounds(10, 8, 240, 130);
    group->SetCaption(u"&Platby");
    auto* framed = rtl::NewObject<TZCLPanel>(form);
    framed->SetParent(group);
    framed->SetBounds(12, 24, 216, 94);
    framed->SetPanelColor(TZCLCustPanel::pcWizardWhite);
    framed->SetBorderStyle(vcl::bsSingle);
    framed->SetPaintBorder(true);
    auto* glass = rtl::NewObject<TZCLPanel>(form);
    glass->SetParent(framed);
    glass->SetBounds(10, 10, 190, 40);
    glass->SetPanelColor(TZCLCustPanel::pcTransparent);
    glass->SetCaption(u"Priehľadný panel");
    // Buttons: one with an icon, a command link with its note.
    auto* images = rtl::NewObject<vcl::TImageList>(form);
    images->SetSize(16, 16);
    {
      vcl::TBitmap icon(16, 16);
      icon.Canvas()->Brush()->SetColor(vcl::clFuchsia);
      icon.Canvas()->FillRect(vcl::TRect(0, 0, 16, 16));
      icon.Canvas()->Brush()->SetColor(vcl::TColor(0x2E8B57));
      icon.Canvas()->Ellipse(vcl::TRect(1, 1, 15, 15));
      images->AddMasked(&icon, vcl::clFuchsia);
    }
    auto* save = rtl::NewObject<TZCLButton>(form);
    save->SetParent(form);
    save->SetBounds(10, 150, 110, 28);
    save->SetCaption(u"Uložiť");
    save->SetImages(images);
    save->SetImageIndex(0);
    save->OnClick = rtl::MethodOf<&TClicks::Run>(&saves);
    auto* link = rtl::NewObject<TZCLButton>(form);
    link->SetParent(form);
    link->SetBounds(10, 190, 240, 64);
    link->SetStyle(vcl::bsCommandLink);
    link->SetCaption(u"Pokračovať");
    link->SetCommandLinkHint(u"Zmeny sa zapíšu do súboru výpisu.");
    link->OnClick = rtl::MethodOf<&TClicks::Run>(&links);
    // A tree with more and longer rows than it shows.
    auto* tree = rtl::NewObject<TZCLTreeView>(form);
    tree->SetParent(form);
    tree->SetBounds(270, 10, 230, 244);
    for (int i = 0; i < 40; ++i)
      tree->Items()->Add(nullptr, rtl::Utf8ToString("Položka " + std::to_string(i + 1) + " s dlhým názvom účtu"));
    form->Show();
    ASSERT_TRUE(FocusWindow(title));
    ASSERT_TRUE(ShowsOnScreen(form->Handle()));
    ASSERT_TRUE(vcl::GetWindowLong(tree->Handle(), vcl::GWL_STYLE) & vcl::WS_VSCROLL);

    // The icon button clicks; Tab moves on to the command link, which
    // Space and Enter press.
    ASSERT_TRUE(ClickAt(save->ClientToScreen(vcl::TPoint(60, 14))));
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return saves.Runs == 1; }, 10000));
    ASSERT_TRUE(Keys({"Tab"}));
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return link->Focused(); }, 10000));
    ASSERT_TRUE(Keys({"space", "Return"}));
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return links.Runs == 2; }, 10000)) << links.Runs;
    // Escape on a form without a cancel button changes nothing.
    ASSERT_TRUE(Keys({"Escape"}));
    vcl::Application->ProcessMessages();
    EXPECT_EQ(links.Runs, 2);
    EXPECT_EQ(saves.Runs, 1);

    // A click low in the tree's vertical bar pages down; one on its
    // horizontal bar scrolls sideways.
    const Integer cw = tree->ClientWidth(), ch = tree->ClientHeight();
    vcl::TTreeNode* top = tree->TopItem();
    ASSERT_TRUE(ClickAt(tree->ClientToScreen(vcl::TPoint(cw + 8, ch - 30))));
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return tree->TopItem() != top; }, 10000));
    if (vcl::GetWindowLong(tree->Handle(), vcl::GWL_STYLE) & vcl::WS_HSCROLL) {
      ASSERT_TRUE(ClickAt(tree->ClientToScreen(vcl::TPoint(cw - 30, ch + 8))));
      ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return tree->HorzScrollPos() > 0; }, 10000));
    }
    tree->SetFocus();
    tree->Items()->Item(12)->SetSelected(true);
    // The pointer off the buttons for the picture.
    ASSERT_TRUE(Xdotool({"mousemove", std::to_string(form->ClientToScreen(vcl::TPoint(200, 280)).X),
                         std::to_string(form->ClientToScreen(vcl::TPoint(200, 280)).Y)}));
    form->Update();
    vcl::Application->ProcessMessages();
    const auto png = std::filesystem::path(testing::TempDir()) / (styled ? "zcl-panels-styled.png" : "zcl-panels.png");
    EXPECT_TRUE(vcl::SaveWindowToPng(form->Handle(), rtl::Utf8ToString(png.string())));
    rtl::FreeObject(form);
    vcl::Application->ProcessMessages();
  }
}

}  // namespace
