// The framework memo, list box, product button with its action and the
// progress bar on a real X11 display (Xvfb of the test's own), driven with
// xdotool as a person would: typing into the bound memo and leaving it with
// Tab, hovering and clicking list rows, clicking the button and pressing
// Escape in the memo; and a group box holding a bordered and a transparent
// panel, a button with an icon, a command link with its note and a tree
// view scrolled through its own bars; a radio group, radio buttons,
// bevels, a GIF picture and a grid whose thumb scrolls when it is let go.
// The forms are drawn as PNG in the system look and the framework's style.
// Skipped, with the reason, without Xvfb or xdotool.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/db/DbTestSupport.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclCustomHint.h"
#include "platform/vcl/VclXvfbSupport.h"
#include "platform/graphics/GfxBitmap.h"
#include "platform/graphics/GfxImageList.h"
#include "zt/zcl/ZclControlsTestSupport.h"
#include "zt/zcl/uZCLAction.h"
#include "zt/zcl/uZCLButton.h"
#include "zt/zcl/uZCLEdit.h"
#include "zt/zcl/uZCLGroupBox.h"
#include "zt/zcl/uZCLListBox.h"
#include "zt/zcl/uZCLPanel.h"
#include "zt/zcl/uZCLTreeView.h"
#include "zt/zcl/uZtButton.h"
#include "zt/zcl/uZtMemo.h"
#include "platform/graphics/GfxGifImage.h"
#include "platform/vcl/VclExtCtrls.h"
#include "platform/vcl/VclStdCtrls.h"
#include "zt/zcl/uVeltoStylesACe.h"
#include "zt/zcl/uZCLImage.h"
#include "zt/zcl/uZCLScrollingStyleHook.h"
#include "zt/zcl/uZtBevel.h"
#include "zt/zcl/uZtRadioGroup.h"
#include "zt/zvcl/uVclGrids.h"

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


TEST_F(ZCLControlsXcb, RadioMarksBevelsGifAndGridThumbAreUsedWithKeysAndClicks) {
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    vcl::TStyleManager::Reset();
    const vcl::TStyleHookClass radioHook =
        vcl::StyleHookClass<TZCLCustRadioButtonStyleHook>(u"TZCLCustRadioButtonStyleHook");
    vcl::TStyleManager::RegisterStyleHook(vcl::TRadioButton::StaticClass(), radioHook);
    vcl::TStyleManager::RegisterStyleHook(vcl::TGroupButton::StaticClass(), radioHook);
    vcl::TStyleManager::RegisterStyleHook(TZtRadioGroup::StaticClass(),
                                          vcl::StyleHookClass<TZtRadioGrouptStyleHook>(u"TZtRadioGrouptStyleHook"));
    vcl::TStyleManager::RegisterStyleHook(TZVclStringGrid::StaticClass(),
                                          vcl::StyleHookClass<TZCLScrollingStyleHook>(u"TZCLScrollingStyleHook"));
    if (styled)
      vcl::TStyleManager::SetStyle(vcl::TStyleManager::LoadFromFile(rtl::S(PLAVEX_STYLE_FILES) + u"/Kestrix.vsf"));
    auto styles = IPtr<zcltest::TNamedColorStyles>(rtl::NewObject<zcltest::TNamedColorStyles>());
    for (const auto& [name, colour] : std::initializer_list<std::pair<const char16_t*, vcl::TColor>>{
             {u"qcl_StyleFontColor", styled ? 0x33291F : vcl::clWindowText},
             {u"qcl_GlyphFaceEnabled", styled ? 0x4B3F32 : vcl::clBtnText},
             {u"qcl_BevelPosColorRaised", 0x2E8B57},
             {u"qcl_BevelPosColorLowered", 0x8B4513},
             {u"qcl_ScrollBarBetweenColor", 0x3366CC}})
      styles->Colors[name] = colour;
    // The styled look runs without the style service: every control then
    // paints in the platform's colours, the framework panels too.
    std::unique_ptr<zcltest::TTopService> service;
    if (!styled)
      service = std::make_unique<zcltest::TTopService>(IZtVeltoStyleManagerACe::IID,
                                                       static_cast<IZtVeltoStyleManagerACe*>(styles.get()));

    auto* form = rtl::NewObject<vcl::TForm>(nullptr);
    const std::string title = styled ? "ZclMarksStyled" : "ZclMarks";
    form->SetCaption(rtl::Utf8ToString(title));
    form->SetBounds(100, 100, 480, 330);
    auto* group = rtl::NewObject<TZtRadioGroup>(form);
    group->SetParent(form);
    group->SetBounds(10, 8, 200, 110);
    group->SetCaption(u"&Formát výpisu");
    for (const char16_t* item : {u"CSV", u"XML", u"GIF obrázok"}) group->Items()->Add(item);
    group->SetItemIndex(0);
    auto* daily = rtl::NewObject<vcl::TRadioButton>(form);
    daily->SetParent(form);
    daily->SetBounds(230, 14, 110, 20);
    daily->SetCaption(u"&Denne");
    daily->SetChecked(true);
    auto* monthly = rtl::NewObject<vcl::TRadioButton>(form);
    monthly->SetParent(form);
    monthly->SetBounds(230, 40, 110, 20);
    monthly->SetCaption(u"&Mesačne");
    // A bordered white framework panel holding a transparent one with a
    // caption.
    auto* framed = rtl::NewObject<TZCLPanel>(form);
    framed->SetParent(form);
    framed->SetBounds(226, 68, 122, 50);
    framed->SetPanelColor(TZCLCustPanel::pcWizardWhite);
    framed->SetBorderStyle(vcl::bsSingle);
    framed->SetPaintBorder(true);
    auto* glass = rtl::NewObject<TZCLPanel>(form);
    glass->SetParent(framed);
    glass->SetBounds(4, 4, 110, 38);
    glass->SetPanelColor(TZCLCustPanel::pcTransparent);
    glass->SetCaption(u"Priehľadný");
    // Bevels: a line under the choices and a box around the picture.
    auto* line = rtl::NewObject<TZtBevel>(form);
    line->SetParent(form);
    line->SetBounds(10, 126, 460, 2);
    line->SetShape(vcl::bsTopLine);
    auto* box = rtl::NewObject<TZtBevel>(form);
    box->SetParent(form);
    box->SetBounds(356, 10, 112, 84);
    box->SetShape(vcl::bsBox);
    box->SetStyle(vcl::bsRaised);
    box->SetVisualStyle(bvsVisibleInAllStyles);
    // A GIF picture: a disc with a transparent surround.
    vcl::TBitmap disc(96, 64);
    disc.Canvas()->Brush()->SetColor(vcl::clFuchsia);
    disc.Canvas()->FillRect(vcl::TRect(0, 0, 96, 64));
    disc.Canvas()->Brush()->SetColor(vcl::TColor(0x2E8BE8));
    disc.Canvas()->Pen()->SetColor(vcl::TColor(0x1C5A9A));
    disc.Canvas()->Ellipse(vcl::TRect(16, 2, 80, 62));
    disc.SetTransparentColor(vcl::clFuchsia);
    disc.SetTransparent(true);
    vcl::TGIFImage gifSource;
    gifSource.Assign(&disc);
    rtl::TBytesStream gifBytes;
    gifSource.SaveToStream(&gifBytes);
    gifBytes.SetPosition(0);
    vcl::TGIFImage gif;
    gif.LoadFromStream(&gifBytes);
    auto* image = rtl::NewObject<TZCLImage>(form);
    image->SetParent(form);
    image->SetBounds(364, 20, 96, 64);
    image->Picture()->SetGraphic(&gif);
    // A grid with more rows than it shows.
    auto* grid = rtl::NewObject<TZVclStringGrid>(form);
    grid->SetParent(form);
    grid->SetBounds(10, 140, 440, 150);
    grid->SetColCount(8);
    grid->SetRowCount(60);
    TGridOptions options = grid->Options();
    options.Include(goThumbTracking);
    grid->SetOptions(options);
    for (Integer r = 0; r < 60; ++r) grid->SetCells(0, r, rtl::Utf8ToString("Riadok " + std::to_string(r)));
    form->Show();
    ASSERT_TRUE(FocusWindow(title));
    ASSERT_TRUE(ShowsOnScreen(form->Handle()));

    // A click on the second item chooses it; Down moves on to the third.
    vcl::TGroupButton* second = group->Buttons(1);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(ClickAt(second->ClientToScreen(vcl::TPoint(8, second->Height() / 2))));
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return group->ItemIndex() == 1; }, 10000));
    ASSERT_TRUE(Keys({"Down"}));
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return group->ItemIndex() == 2; }, 10000))
        << group->ItemIndex();
    // A click on the second radio button checks it and unchecks the first.
    ASSERT_TRUE(ClickAt(monthly->ClientToScreen(vcl::TPoint(6, 10))));
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return monthly->Checked(); }, 10000));
    EXPECT_FALSE(daily->Checked());
    // Escape on a form without a cancel button changes nothing.
    ASSERT_TRUE(Keys({"Escape"}));
    vcl::Application->ProcessMessages();
    EXPECT_TRUE(monthly->Checked());

    // The grid's thumb dragged down: the styled grid scrolls when it is
    // let go; either way it ends further down.
    vcl::TScrollBarInfo bar;
    ASSERT_TRUE(vcl::GetScrollBarInfo(grid->Handle(), vcl::OBJID_VSCROLL, bar));
    const vcl::TPoint thumb((bar.rcScrollBar.Left + bar.rcScrollBar.Right) / 2,
                            bar.rcScrollBar.Top + (bar.xyThumbTop + bar.xyThumbBottom) / 2);
    ASSERT_TRUE(Xdotool({"mousemove", std::to_string(thumb.X), std::to_string(thumb.Y), "mousedown", "1", "mousemove",
                         std::to_string(thumb.X), std::to_string(thumb.Y + 30), "mousemove", std::to_string(thumb.X),
                         std::to_string(thumb.Y + 50), "mouseup", "1"}));
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return grid->TopRow() > 1; }, 10000)) << grid->TopRow();
    // The drag's later moves and its release may still be on their way on a
    // slow machine: the grid has to come to rest and stay there.
    Integer top = grid->TopRow();
    for (int quiet = 0, rounds = 0; quiet < 4 && rounds < 60; ++rounds) {
      if (vcl::Application->ProcessMessagesUntil([&] { return grid->TopRow() != top; }, 150)) {
        top = grid->TopRow();
        quiet = 0;
      } else {
        ++quiet;
      }
    }
    EXPECT_GT(top, 1);
    vcl::Application->ProcessMessages();
    EXPECT_EQ(grid->TopRow(), top);

    ASSERT_TRUE(Xdotool({"mousemove", std::to_string(form->ClientToScreen(vcl::TPoint(300, 120)).X),
                         std::to_string(form->ClientToScreen(vcl::TPoint(300, 120)).Y)}));
    form->Update();
    vcl::Application->ProcessMessages();
    const auto png = std::filesystem::path(testing::TempDir()) / (styled ? "zcl-marks-styled.png" : "zcl-marks.png");
    EXPECT_TRUE(vcl::SaveWindowToPng(form->Handle(), rtl::Utf8ToString(png.string())));
    rtl::FreeObject(form);
    vcl::Application->ProcessMessages();
  }
}

TEST_F(ZCLControlsXcb, ABevelledEditsButtonShowsItsCustomHintAndIsClicked) {
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    vcl::TStyleManager::Reset();
    if (styled)
      vcl::TStyleManager::SetStyle(vcl::TStyleManager::LoadFromFile(rtl::S(PLAVEX_STYLE_FILES) + u"/Kestrix.vsf"));
    TClicks clicks;
    auto* form = rtl::NewObject<vcl::TForm>(nullptr);
    const std::string title = styled ? "ZclBevelEditStyled" : "ZclBevelEdit";
    form->SetCaption(rtl::Utf8ToString(title));
    form->SetBounds(100, 100, 320, 140);
    form->SetShowHint(true);
    auto* plain = rtl::NewObject<TZCLEdit>(form);
    plain->SetParent(form);
    plain->SetBounds(10, 10, 200, 23);
    plain->SetText(u"bez okraja");
    plain->Button()->SetVisible(true);
    auto* edit = rtl::NewObject<TZCLEdit>(form);
    edit->SetParent(form);
    edit->SetBounds(10, 50, 200, 29);
    edit->SetText(u"so zrazeným okrajom");
    edit->SetBevelKind(bkFlat);
    edit->SetBevelWidth(2);
    edit->Button()->SetVisible(true);
    edit->Button()->SetHint(u"Výber|Otvorí zoznam na výber");
    auto* hint = rtl::NewObject<vcl::TCustomHint>(form);
    edit->Button()->SetCustomHint(hint);
    edit->OnButtonClick = rtl::MethodOf<&TClicks::Run>(&clicks);
    form->Show();
    ASSERT_TRUE(FocusWindow(title));
    ASSERT_TRUE(ShowsOnScreen(form->Handle()));

    // The bevelled edit's button sits inside the bevel, left of the plain one's.
    TZCLEditButtonGlyph* glyph = edit->Button()->Glyph();
    EXPECT_LT(glyph->Left(), plain->Button()->Glyph()->Left());
    // Resting the pointer on the button shows the custom hint under it.
    const vcl::TPoint over = glyph->ClientToScreen(vcl::TPoint(glyph->Width() / 2, glyph->Height() / 2));
    ASSERT_TRUE(Xdotool({"mousemove", std::to_string(over.X), std::to_string(over.Y)}));
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return hint->Showing(); }, 10000));
    EXPECT_EQ(hint->Window()->Text(), u"Výber\r\nOtvorí zoznam na výber");
    form->Update();
    vcl::Application->ProcessMessages();
    const auto dir = std::filesystem::path(testing::TempDir());
    EXPECT_TRUE(vcl::SaveWindowToPng(hint->Window()->Handle(),
                                     rtl::Utf8ToString((dir / (styled ? "zcl-edit-hint-styled.png" : "zcl-edit-hint.png")).string())));
    // A click hides it and runs the button.
    ASSERT_TRUE(ClickAt(over));
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return clicks.Runs == 1; }, 10000));
    EXPECT_FALSE(hint->Showing());
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return edit->Focused(); }, 10000));
    ASSERT_TRUE(Keys({"End", "x"}));
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return edit->Text() == u"so zrazeným okrajomx"; }, 10000))
        << rtl::StringToUtf8(edit->Text());
    // Alt+Down clicks it from the keyboard.
    ASSERT_TRUE(Keys({"alt+Down"}));
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return clicks.Runs == 2; }, 10000));
    ASSERT_TRUE(Xdotool({"mousemove", std::to_string(form->ClientToScreen(vcl::TPoint(280, 110)).X),
                         std::to_string(form->ClientToScreen(vcl::TPoint(280, 110)).Y)}));
    form->Update();
    vcl::Application->ProcessMessages();
    EXPECT_TRUE(vcl::SaveWindowToPng(
        form->Handle(), rtl::Utf8ToString((dir / (styled ? "zcl-edit-bevel-styled.png" : "zcl-edit-bevel.png")).string())));
    rtl::FreeObject(form);
    vcl::Application->ProcessMessages();
  }
}

}  // namespace
