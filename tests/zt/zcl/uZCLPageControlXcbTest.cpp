// The product page control, a main menu with a hosted form's menu merged
// in, and the choice dialog on a real X11 display
// (Xvfb of the test's own), driven with xdotool as a person would: tabs
// clicked, Ctrl+Tab and Alt with a tab's accelerator; a merged item chosen
// from the bar with Alt and the arrows; choices picked with
// the arrow keys and Enter, with a click and with a double click, and the
// dialog left with Escape. Both are drawn as PNG in the system look and
// the framework's style. Skipped, with the reason, without Xvfb or xdotool.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <functional>

#include "base/lib/cmpl/uZtMainMenu.h"
#include "base/lib/cmpl/uZtPageControl.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclExtCtrls.h"
#include "platform/vcl/VclStdCtrls.h"
#include "platform/vcl/VclXvfbSupport.h"
#include "zt/zcl/ZclXvfbFormSupport.h"
#include "zt/zcl/fChoice.h"
#include "zt/zcl/uZCLButton.h"
#include "zt/zcl/uZCLEdit.h"
#include "zt/zcl/uZCLLabel.h"
#include "zt/zcl/uZtRadioGroup.h"

namespace {

using namespace zt;

class ZCLPageControlXcb : public zcltest::X11FormTest {
 protected:
  void RegisterHooks() override {
    RegisterZCLButtonStyleHook();
    InitializeZtRadioGroup();
    RegisterZCLPageControlStyleHook(TZCLPageControl::StaticClass());
    RegisterZCLPageControlStyleHook(TZtPageControl::StaticClass());
  }
  void UseLook(bool styled) { X11FormTest::UseLook(styled, PageControlColors()); }
  // Spawns xdotool without waiting (the caller pumps): the window named
  // `window` gets the keyboard first, then `args` run.
  pid_t Spawn(const std::string& window, const std::vector<std::string>& args) {
    std::vector<std::string> all{"search", "--sync", "--onlyvisible", "--name", window, "windowfocus", "--sync"};
    all.insert(all.end(), args.begin(), args.end());
    return X11FormTest::Spawn(all);
  }
};

TEST_F(ZCLPageControlXcb, TabsAreSwitchedByClicksCtrlTabAndAccelerators) {
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    UseLook(styled);
    auto* form = rtl::NewObject<vcl::TForm>(nullptr);
    const std::string title = styled ? "PagesStyled" : "Pages";
    form->SetCaption(rtl::Utf8ToString(title));
    form->SetBounds(80, 80, 460, 300);
    auto* pages = rtl::NewObject<TZtPageControl>(form);
    pages->SetParent(form);
    pages->SetAlign(vcl::alClient);
    std::vector<TZtTabSheet*> sheets;
    for (const char16_t* caption : {u"&Všeobecné", u"&Platby", u"&Účty"}) {
      auto* sheet = rtl::NewObject<TZtTabSheet>(form);
      sheet->SetCaption(caption);
      sheet->SetPageControl(pages);
      auto* edit = rtl::NewObject<vcl::TEdit>(form);
      edit->SetParent(sheet);
      edit->SetBounds(12, 12, 200, 22);
      edit->SetText(caption + 1);
      sheets.push_back(sheet);
    }
    pages->SetActivePage(sheets[0]);
    form->Show();
    ASSERT_TRUE(FocusWindow(title));
    ASSERT_TRUE(ShowsOnScreen(form->Handle()));

    const vcl::TRect third = pages->TabRect(2);
    ASSERT_TRUE(ClickAt(pages->ClientToScreen(vcl::TPoint((third.Left + third.Right) / 2, third.Top + 8))));
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return pages->ActivePage() == sheets[2]; }, 10000));
    ASSERT_TRUE(Keys({"ctrl+Tab"}));
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return pages->ActivePage() == sheets[0]; }, 10000));
    ASSERT_TRUE(Keys({"alt+p"}));
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return pages->ActivePage() == sheets[1]; }, 10000));
    form->Update();
    vcl::Application->ProcessMessages();
    EXPECT_TRUE(vcl::SaveWindowToPng(form->Handle(), rtl::Utf8ToString(Png(styled ? "pages-styled.png" : "pages.png"))));
    rtl::FreeObject(form);
    vcl::Application->ProcessMessages();
  }
}

TEST_F(ZCLPageControlXcb, TheChoiceDialogAnswersKeysClicksAndEscape) {
  const std::vector<String> items{u"Platobný príkaz", u"", u"Hromadný príkaz", u"Inkaso"};
  // One hint per choice shown (the empty item has none).
  const String hints = u"Jeden príkaz na úhradu.\nViac príkazov naraz.\nInkaso z účtu platiteľa.";
  // Runs the dialog; `act` runs (once) from a timer while it is on the
  // screen and starts what the person does.
  const auto run = [&](const std::function<void(TChoiceDialogForm*)>& act) {
    vcl::TTimer timer;
    bool acted = false;
    struct TTick {
      std::function<void()> Fn;
      void OnTimer(rtl::TObject*) { Fn(); }
    } tick{[&] {
      auto* form = dynamic_cast<TChoiceDialogForm*>(vcl::Screen->ActiveForm());
      if (acted || !form || !form->HandleAllocated() || !OnScreen(form->Handle())) return;
      acted = true;
      act(form);
    }};
    timer.SetInterval(50);
    timer.SetOnTimer(rtl::MethodOf<&TTick::OnTimer>(&tick));
    vcltest::TQuitWatchdog watchdog(60);
    const Integer result = ZtChoiceDialog(nullptr, u"Druh príkazu", items, 2, 0, hints);
    EXPECT_FALSE(watchdog.Fired());
    EXPECT_TRUE(acted);
    Reap();
    return result;
  };
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    UseLook(styled);
    // Down from "Hromadný príkaz" to "Inkaso", a picture, then Enter.
    EXPECT_EQ(run([&](TChoiceDialogForm* form) {
                ASSERT_GT(Spawn("Druh príkazu", {"key", "--delay", "80", "Down"}), 0);
                ASSERT_TRUE(vcl::Application->ProcessMessagesUntil(
                    [&] { return form->rgChoices->ItemIndex() == 2; }, 10000));
                EXPECT_EQ(form->lblInfo->Caption(), u"Inkaso z účtu platiteľa.");
                form->Update();
                EXPECT_TRUE(vcl::SaveWindowToPng(
                    form->Handle(), rtl::Utf8ToString(Png(styled ? "choice-styled.png" : "choice.png"))));
                ASSERT_GT(Spawn("Druh príkazu", {"key", "Return"}), 0);
              }),
              3);
    // A click on the first choice, then OK clicked.
    EXPECT_EQ(run([&](TChoiceDialogForm* form) {
                vcl::TGroupButton* first = form->rgChoices->Buttons(0);
                const vcl::TPoint p = first->ClientToScreen(vcl::TPoint(6, first->Height() / 2));
                const vcl::TPoint ok = form->btnOK->ClientToScreen(vcl::TPoint(30, 12));
                ASSERT_GT(Spawn("Druh príkazu", {"mousemove", std::to_string(p.X), std::to_string(p.Y), "click", "1", "sleep", "0.3",
                                 "mousemove", std::to_string(ok.X), std::to_string(ok.Y), "click", "1"}),
                          0);
              }),
              0);
    // A double click on a choice answers it at once.
    EXPECT_EQ(run([&](TChoiceDialogForm* form) {
                vcl::TGroupButton* last = form->rgChoices->Buttons(2);
                const vcl::TPoint p = last->ClientToScreen(vcl::TPoint(6, last->Height() / 2));
                ASSERT_GT(Spawn("Druh príkazu", {"mousemove", std::to_string(p.X), std::to_string(p.Y), "click", "--repeat", "2",
                                 "--delay", "60", "1"}),
                          0);
              }),
              3);
    // Escape cancels.
    EXPECT_EQ(run([&](TChoiceDialogForm*) { ASSERT_GT(Spawn("Druh príkazu", {"key", "Escape"}), 0); }), -1);
  }
}

struct TMergedClicks {
  std::vector<std::string> Log;
  void Click(rtl::TObject* sender) {
    Log.push_back(rtl::StringToUtf8(static_cast<vcl::TComponent*>(sender)->Name()));
  }
};

TEST_F(ZCLPageControlXcb, AMergedMenuIsUsedFromTheBarAndTakenOutAgain) {
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    UseLook(styled);
    TMergedClicks clicks;
    auto* form = rtl::NewObject<vcl::TForm>(nullptr);
    const std::string title = styled ? "MergedStyled" : "Merged";
    form->SetName(u"Container");
    form->SetCaption(rtl::Utf8ToString(title));
    form->SetBounds(80, 80, 460, 260);
    auto* menu = new TZtMainMenu(form);
    menu->SetAutoHotkeys(vcl::maManual);
    const auto add = [&](vcl::TComponent* owner, vcl::TMenuItem* parent, const char16_t* name,
                         const char16_t* caption) {
      auto* item = new vcl::TMenuItem(owner);
      item->SetName(name);
      item->SetCaption(caption);
      item->OnClick = rtl::MethodOf<&TMergedClicks::Click>(&clicks);
      parent->Add(item);
      return item;
    };
    add(form, add(form, menu->Items(), u"miSubor", u"&Súbor"), u"miKoniec", u"&Koniec");
    add(form, menu->Items(), u"miPomoc", u"&Pomoc");
    form->SetMenu(menu);

    auto* site = rtl::NewObject<vcl::TForm>(nullptr);
    site->SetName(u"Site");
    auto* siteMenu = new vcl::TMainMenu(site);
    vcl::TMenuItem* siteFile = add(site, siteMenu->Items(), u"miSubor", u"&Súbor platieb");
    add(site, siteFile, u"miExport", u"&Export");
    add(site, add(site, siteMenu->Items(), u"miNastroje", u">&Nástroje"), u"miVolby", u"&Voľby");
    menu->Merge(siteMenu);
    form->Show();
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return form->Active(); }, 10000));
    ASSERT_TRUE(FocusWindow(title));
    ASSERT_TRUE(ShowsOnScreen(form->Handle()));
    EXPECT_TRUE(vcl::SaveWindowToPng(form->Handle(), rtl::Utf8ToString(Png(styled ? "merged-styled.png" : "merged.png"))));

    // Alt+S opens the merged "Súbor platieb"; its second row is the site's Export.
    EXPECT_TRUE(MenuKeys("alt+s", {"--delay", "40", "Down", "Return"}, [&] { return clicks.Log.size() >= 2; }));
    EXPECT_EQ(clicks.Log, (std::vector<std::string>{"miSubor", "miExport"}));
    // The rightmost item is last on the bar without its ">".
    clicks.Log.clear();
    ASSERT_TRUE(FocusWindow(title));
    EXPECT_TRUE(MenuKeys("alt+n", {"Return"}, [&] { return clicks.Log.size() >= 2; }));
    EXPECT_EQ(clicks.Log, (std::vector<std::string>{"miNastroje", "miVolby"}));
    EXPECT_EQ(menu->Items()->Items(menu->Items()->Count() - 1)->Caption(), u"&Nástroje");

    menu->UnMerge();
    EXPECT_EQ(menu->Items()->Count(), 2);
    EXPECT_EQ(menu->Items()->Items(0)->Caption(), u"&Súbor");
    EXPECT_EQ(siteMenu->Items()->Items(1)->Caption(), u">&Nástroje");
    rtl::FreeObject(form);
    rtl::FreeObject(site);
    vcl::Application->ProcessMessages();
  }
}

// The look changed by the style manager alone while the window shows (the
// framework's own "colours reloaded" message never comes): the page
// control lays its tabs out in the new look at once, so that a click on
// a tab where the person sees it switches the page, and an edit's button
// gives up the other look's picture and colours. Both ways, drawn as PNG.
class ZCLStyleChangeXcb : public zcltest::StyledX11Test {};

TEST_F(ZCLStyleChangeXcb, ARunTimeStyleChangeReachesTheTabsAndAnEditsButtonAtOnce) {
  for (const bool toStyled : {true, false}) {
    SCOPED_TRACE(toStyled ? "system to Kestrix" : "Kestrix to system");
    UseLook(!toStyled);
    auto* form = rtl::NewObject<vcl::TForm>(nullptr);
    const std::string title = toStyled ? "StyleToKestrix" : "StyleToSystem";
    form->SetCaption(rtl::Utf8ToString(title));
    form->SetBounds(80, 80, 460, 300);
    auto* pages = rtl::NewObject<TZtPageControl>(form);
    pages->SetParent(form);
    pages->SetAlign(vcl::alClient);
    std::vector<TZtTabSheet*> sheets;
    for (const char16_t* caption : {u"Platobné príkazy", u"Bankové výpisy", u"Podpis"}) {
      auto* sheet = rtl::NewObject<TZtTabSheet>(form);
      sheet->SetCaption(caption);
      sheet->SetPageControl(pages);
      sheets.push_back(sheet);
    }
    pages->SetActivePage(sheets[0]);
    auto* edit = rtl::NewObject<TZCLEdit>(form);
    edit->SetParent(sheets[0]);
    edit->SetBounds(12, 12, 220, 23);
    edit->SetText(u"C:\\Vypisy");
    edit->Button()->SetVisible(true);
    form->Show();
    ASSERT_TRUE(FocusWindow(title));
    ASSERT_TRUE(ShowsOnScreen(form->Handle()));
    const Integer tabHeight = pages->TabRect(0).Height();
    EXPECT_EQ(edit->GetImages() != nullptr, !toStyled);
    EXPECT_EQ(edit->EditButtonNormalColor() == vcl::clFuchsia, toStyled);

    if (toStyled)
      vcl::TStyleManager::SetStyle(vcl::TStyleManager::LoadFromFile(rtl::S(PLAVEX_STYLE_FILES) + u"/Kestrix.vsf"));
    else
      vcl::TStyleManager::SetStyle(static_cast<vcl::TCustomStyleServices*>(nullptr));
    const vcl::TRect second = pages->TabRect(1);
    // The styled tabs are the taller ones.
    EXPECT_EQ(second.Height() > tabHeight, toStyled) << "the tabs keep the other look's size";
    EXPECT_NE(second.Height(), tabHeight) << "the tabs keep the other look's size";
    EXPECT_EQ(edit->GetImages() != nullptr, toStyled) << "the button's picture of the other look";
    EXPECT_EQ(edit->EditButtonNormalColor() == vcl::clFuchsia, !toStyled);
    ASSERT_TRUE(ClickAt(
        pages->ClientToScreen(vcl::TPoint((second.Left + second.Right) / 2, second.Top + second.Height() / 2))));
    ASSERT_TRUE(Until([&] { return pages->ActivePage() == sheets[1]; }));
    pages->SetActivePage(sheets[0]);
    form->Update();
    vcl::Application->ProcessMessages();
    EXPECT_TRUE(vcl::SaveWindowToPng(form->Handle(), rtl::Utf8ToString(Png("style-changed" + Look(toStyled)))));
    rtl::FreeObject(form);
    vcl::Application->ProcessMessages();
  }
}

}  // namespace
