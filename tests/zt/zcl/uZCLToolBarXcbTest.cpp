// A main form with the product's tool bar, main menu and page control on a
// real X11 display (Xvfb of the test's own), driven with xdotool as a
// person would: a tool button clicked and its action's shortcut pressed, a
// check button flipped, a drop-down arrow clicked and an item of its menu
// chosen with the keys, a child form's menu merged in and used from the
// bar with Alt, a page made read-only refusing what is typed. A second
// form runs its page's actions through an action list controller: the
// generated buttons, combo button and menu items clicked, a multi-action's
// items chosen by their keys and from the menu, the page change bringing
// the other page's actions (and its action for a key both pages have),
// child forms' menus merged and taken out as they come and go. Drawn as PNG
// in the system look and the framework's style (the menu bar in the style's
// look through the framework's form hook).
// Skipped, with the reason, without Xvfb or xdotool.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <functional>

#include "base/lib/cmpl/uCtlFunc.h"
#include "base/lib/cmpl/uZtMainMenu.h"
#include "base/lib/cmpl/uZtPageControl.h"
#include "base/lib/cmpl/uZtPopupMenu.h"
#include "platform/vcl/VclExtCtrls.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclStdCtrls.h"
#include "platform/vcl/VclXvfbSupport.h"
#include "zt/zcl/ZclXvfbFormSupport.h"
#include "zt/zcl/uZCLComboButton.h"
#include "zt/zcl/uZCLFormStyleHook.h"
#include "zt/zcl/uZtActionListController.h"
#include "zt/zcl/uZtButton.h"
#include "zt/zcl/uZtComboButton.h"
#include "zt/zcl/uZtControlBox.h"
#include "zt/zcl/uZtMultiAction.h"
#include "zt/zcl/uZtToolBar.h"

namespace {

using namespace zt;

struct TMainFormLog {
  std::vector<std::string> Lines;
  void ComboClicked(rtl::TObject*, Integer index) { Lines.push_back("combo " + std::to_string(index)); }
  void ItemExecuted(rtl::TObject* sender, Integer index) {
    Lines.push_back(rtl::StringToUtf8(static_cast<vcl::TComponent*>(sender)->Name()) + " " + std::to_string(index));
  }
  void Clicked(rtl::TObject* sender) {
    Lines.push_back(rtl::StringToUtf8(static_cast<vcl::TComponent*>(sender)->Name()));
  }
};

class ZtMainFormXcb : public zcltest::X11FormTest {
 protected:
  void RegisterHooks() override {
    RegisterZCLPageControlStyleHook(TZtPageControl::StaticClass());
    RegisterZCLToolBarStyleHook(TZtToolBar::StaticClass());
    RegisterZCLButtonStyleHook();
    RegisterZCLComboButtonStyleHook(TZCLComboButton::StaticClass());
    RegisterZCLComboButtonStyleHook(TZtComboButton::StaticClass());
    // The framework's form hook, as the style service puts it on every
    // form: the menu bar in the style's look.
    vcl::TStyleManager::RegisterStyleHook(vcl::TForm::StaticClass(),
                                          vcl::StyleHookClass<TZCLFormStyleHook>(u"TZCLFormStyleHook"));
  }
  void UseLook(bool styled) { X11FormTest::UseLook(styled, PageControlColors()); }
  static std::string At(vcl::TPoint p) { return std::to_string(p.X) + " " + std::to_string(p.Y); }
};

TEST_F(ZtMainFormXcb, ToolBarMenuAndPagesAreDrivenByTheMouseAndTheKeys) {
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    UseLook(styled);
    TMainFormLog log;
    auto* form = rtl::NewObject<vcl::TForm>(nullptr);
    const std::string title = styled ? "MainStyled" : "Main";
    form->SetName(u"MainForm");
    form->SetCaption(rtl::Utf8ToString(title));
    form->SetBounds(60, 60, 520, 340);
    const auto item = [&](vcl::TComponent* owner, vcl::TMenuItem* parent, const char16_t* name,
                          const char16_t* caption) {
      auto* i = new vcl::TMenuItem(owner);
      i->SetName(name);
      i->SetCaption(caption);
      i->OnClick = rtl::MethodOf<&TMainFormLog::Clicked>(&log);
      parent->Add(i);
      return i;
    };
    // The main menu: Súbor with Koniec.
    auto* menu = new TZtMainMenu(form);
    menu->SetAutoHotkeys(vcl::maManual);
    item(form, item(form, menu->Items(), u"miSubor", u"&Súbor"), u"miKoniec", u"&Koniec");
    form->SetMenu(menu);
    // An action with a shortcut behind the first tool button.
    auto* actions = new vcl::TActionList(form);
    auto* actNew = new vcl::TAction(form);
    actNew->SetName(u"actNovy");
    actNew->SetCaption(u"Nový");
    actNew->SetShortCut(vcl::ShortCut('N', {vcl::ssCtrl}));
    actNew->SetActionList(actions);
    actNew->SetOnExecute(rtl::MethodOf<&TMainFormLog::Clicked>(&log));
    // The tool bar: Nový, Tučné (check), a separator, Tlač (drop-down).
    auto* bar = rtl::NewObject<TZtToolBar>(form);
    bar->SetParent(form);
    bar->SetShowCaptions(true);
    bar->SetButtonWidth(64);
    bar->SetButtonHeight(26);
    const auto button = [&](vcl::TToolButtonStyle style, const char16_t* caption) {
      auto* b = new vcl::TToolButton(form);
      b->SetStyle(style);
      b->SetCaption(caption);
      b->SetParent(bar);
      return b;
    };
    vcl::TToolButton* newButton = button(vcl::tbsButton, u"Nový");
    newButton->SetAction(actNew);
    vcl::TToolButton* bold = button(vcl::tbsCheck, u"Tučné");
    button(vcl::tbsSeparator, u"");
    vcl::TToolButton* print = button(vcl::tbsDropDown, u"Tlač");
    print->OnClick = rtl::MethodOf<&TMainFormLog::Clicked>(&log);
    print->SetName(u"tbTlac");
    // The framework's popup menu draws its items: a radio mark for the
    // checked " .." item, the default item bold.
    auto* printMenu = new TZtPopupMenu(form);
    printMenu->SetName(u"pmTlac");
    item(form, printMenu->Items(), u"miNahlad", u"&Náhľad")->SetDefault(true);
    item(form, printMenu->Items(), u"miTlacit", u"&Tlačiť");
    item(form, printMenu->Items(), u"miSep", u"-");
    item(form, printMenu->Items(), u"miSirka", u"Na ší&rku ..")->SetChecked(true);
    print->SetDropdownMenu(printMenu);
    // The pages, each with an edit.
    auto* pages = rtl::NewObject<TZtPageControl>(form);
    pages->SetParent(form);
    pages->SetAlign(vcl::alClient);
    std::vector<TZtTabSheet*> sheets;
    std::vector<vcl::TEdit*> edits;
    for (const char16_t* caption : {u"&Príkaz", u"&Účet"}) {
      auto* sheet = rtl::NewObject<TZtTabSheet>(form);
      sheet->SetCaption(caption);
      sheet->SetPageControl(pages);
      auto* edit = rtl::NewObject<vcl::TEdit>(form);
      edit->SetParent(sheet);
      edit->SetBounds(12, 12, 200, 22);
      sheets.push_back(sheet);
      edits.push_back(edit);
    }
    // A combo button on the first page: Uložiť, and two ways of Uložiť ako.
    auto* combo = rtl::NewObject<TZCLComboButton>(form);
    combo->SetParent(sheets[0]);
    combo->SetBounds(12, 50, 130, 26);
    combo->SetCaption(u"Uložiť");
    combo->SetSubItemsDelimiter(u"\\");
    for (const char16_t* text : {u"Uložiť", u"Uložiť ako\\Šablónu", u"Uložiť ako\\Kópiu"}) combo->Items()->Add(text);
    combo->OnClick = rtl::MethodOf<&TMainFormLog::ComboClicked>(&log);
    pages->SetActivePage(sheets[0]);
    form->Show();
    ASSERT_TRUE(FocusWindow(title));
    ASSERT_TRUE(ShowsOnScreen(form->Handle()));
    vcltest::TQuitWatchdog watchdog(90);

    // The tool button runs its action; so does the action's shortcut.
    const vcl::TPoint newAt = bar->ClientToScreen(vcl::TPoint(newButton->Left() + 20, newButton->Top() + 12));
    ASSERT_TRUE(ClickAt(newAt));
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return log.Lines.size() == 1; }, 10000));
    ASSERT_TRUE(Keys({"ctrl+n"}));
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return log.Lines.size() == 2; }, 10000));
    EXPECT_EQ(log.Lines, (std::vector<std::string>{"actNovy", "actNovy"}));
    // The check button stays down after a click.
    ASSERT_TRUE(ClickAt(bar->ClientToScreen(vcl::TPoint(bold->Left() + 20, bold->Top() + 12))));
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return bold->Down(); }, 10000));
    // The arrow opens the print menu; Down twice and Enter choose Tlačiť.
    log.Lines.clear();
    const vcl::TPoint arrow =
        bar->ClientToScreen(vcl::TPoint(print->Left() + print->Width() - 5, print->Top() + 12));
    // The open menu is drawn to PNG once it shows, before the keys.
    bool snapped = false;
    {
      vcltest::TXdotoolSteps steps(XdotoolPath, Server.Display);
      steps.Then(vcltest::ClickArgs(arrow)).Then({"key", "--delay", "80", "Down", "Down", "Return"}, [&] {
        if (!vcltest::MenuUp(printMenu)) return false;
        snapped = vcl::SaveWindowToPng(printMenu->MenuWindow()->Handle(),
                                       rtl::Utf8ToString(Png(styled ? "popup-styled.png" : "popup.png")));
        return true;
      });
      EXPECT_TRUE(steps.Run([&] { return !log.Lines.empty(); }));
    }
    EXPECT_TRUE(snapped);
    EXPECT_EQ(log.Lines, std::vector<std::string>{"miTlacit"}) << "the menu's item, not the button's click";

    // The combo button: its main part clicks item 0; its arrow opens the
    // menu, where Down, Down, Right and Enter choose the first item of the
    // sub-menu "Uložiť ako", Šablónu (index 1).
    log.Lines.clear();
    ASSERT_TRUE(ClickAt(combo->ClientToScreen(vcl::TPoint(30, 13))));
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return log.Lines.size() == 1; }, 10000));
    const vcl::TPoint comboArrow = combo->ClientToScreen(vcl::TPoint(combo->Width() - 8, 13));
    {
      vcltest::TXdotoolSteps steps(XdotoolPath, Server.Display);
      steps.Then(vcltest::ClickArgs(comboArrow)).ThenInNewWindow({"key", "--delay", "80", "Down", "Down", "Right", "Return"});
      EXPECT_TRUE(steps.Run([&] { return log.Lines.size() == 2; }));
    }
    EXPECT_EQ(log.Lines, (std::vector<std::string>{"combo 0", "combo 1"}));

    // A child form's menu merged in and used with Alt; taken out again.
    auto* child = rtl::NewObject<vcl::TForm>(nullptr);
    child->SetName(u"Child");
    auto* childMenu = new vcl::TMainMenu(child);
    item(child, item(child, childMenu->Items(), u"miUcty", u"Úč&ty"), u"miZoznam", u"&Zoznam účtov");
    menu->Merge(childMenu);
    log.Lines.clear();
    ASSERT_TRUE(FocusWindow(title));
    EXPECT_TRUE(MenuKeys("alt+t", {"Return"}, [&] { return log.Lines.size() >= 2; }));
    EXPECT_EQ(log.Lines, (std::vector<std::string>{"miUcty", "miZoznam"}));
    form->Update();
    vcl::Application->ProcessMessages();
    EXPECT_TRUE(vcl::SaveWindowToPng(form->Handle(), rtl::Utf8ToString(Png(styled ? "main-styled.png" : "main.png"))));
    menu->UnMerge();
    EXPECT_EQ(menu->Items()->Count(), 1);
    rtl::FreeObject(child);

    // The second page made read-only refuses what is typed.
    std::vector<vcl::TControl*> onPage;
    for (Integer i = 0; i < sheets[1]->ControlCount(); ++i) onPage.push_back(sheets[1]->Controls(i));
    ZtApplyReadOnlyToControls(onPage, true);
    ASSERT_TRUE(Keys({"ctrl+Tab"}));
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return pages->ActivePage() == sheets[1]; }, 10000));
    ASSERT_TRUE(ClickAt(edits[1]->ClientToScreen(vcl::TPoint(20, 10))));
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return edits[1]->Focused(); }, 10000));
    ASSERT_TRUE(Xdotool({"type", "--delay", "40", "abc"}));
    vcl::Application->ProcessMessages();
    EXPECT_EQ(edits[1]->Text(), u"") << "read-only";
    ASSERT_TRUE(ClickAt(pages->ClientToScreen(vcl::TPoint(pages->TabRect(0).Left + 20, pages->TabRect(0).Top + 8))));
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return pages->ActivePage() == sheets[0]; }, 10000));
    ASSERT_TRUE(ClickAt(edits[0]->ClientToScreen(vcl::TPoint(20, 10))));
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return edits[0]->Focused(); }, 10000));
    ASSERT_TRUE(Xdotool({"type", "--delay", "40", "abc"}));
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return edits[0]->Text() == u"abc"; }, 10000));
    watchdog.Stop();
    rtl::FreeObject(form);
    vcl::Application->ProcessMessages();
  }
}

TEST_F(ZtMainFormXcb, PageActionsMergedMenusAndKeysDriveTheMainForm) {
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    UseLook(styled);
    TMainFormLog log;
    auto* form = rtl::NewObject<vcl::TForm>(nullptr);
    const std::string title = styled ? "AkcieStyled" : "Akcie";
    form->SetName(u"AkcieForm");
    form->SetCaption(rtl::Utf8ToString(title));
    form->SetBounds(60, 60, 560, 360);
    const auto item = [&](vcl::TComponent* owner, vcl::TMenuItem* parent, const char16_t* name,
                          const char16_t* caption) {
      auto* i = new vcl::TMenuItem(owner);
      i->SetName(name);
      i->SetCaption(caption);
      i->OnClick = rtl::MethodOf<&TMainFormLog::Clicked>(&log);
      parent->Add(i);
      return i;
    };
    // The main menu: Súbor with Koniec, and Akcie filled by the controller.
    auto* menu = new TZtMainMenu(form);
    menu->SetAutoHotkeys(vcl::maManual);
    item(form, item(form, menu->Items(), u"miSubor", u"&Súbor"), u"miKoniec", u"&Koniec");
    vcl::TMenuItem* akcie = item(form, menu->Items(), u"miAkcie", u"&Akcie");
    akcie->OnClick = nullptr;
    form->SetMenu(menu);
    // The actions: two of the first page (one of them a multi-action with
    // numbered items), one of the second, one of every page kept apart, and
    // one behind a tool button.
    auto* actions = new vcl::TActionList(form);
    const auto action = [&](auto* a, const char16_t* name, const char16_t* caption, const char16_t* category) {
      a->SetName(name);
      a->SetCaption(caption);
      a->SetCategory(category);
      a->SetOnExecute(rtl::MethodOf<&TMainFormLog::Clicked>(&log));
      a->SetActionList(actions);
      return a;
    };
    // The second page saves with the first page's key; listed first, it
    // must still leave the key to the shown page's action.
    auto* actUcetUlozit = action(new TZCLAction(form), u"actUcetUlozit", u"Uložiť účet", u"pgUcet");
    actUcetUlozit->SetShortCut(vcl::ShortCut('S', {vcl::ssCtrl}));
    actUcetUlozit->SetShowControl(false);
    actUcetUlozit->SetShowMenuItem(false);
    auto* actUlozit = action(new TZCLAction(form), u"actUlozit", u"&Uložiť", u"pgDoklad");
    actUlozit->SetShortCut(vcl::ShortCut('S', {vcl::ssCtrl}));
    auto* actTlac = action(new TZtMultiAction(form), u"actTlac", u"&Tlač", u"pgDoklad");
    actTlac->SetShortCut(vcl::TextToShortCut(u"F5"));
    actTlac->SetShortCutCtrlNumber(true);
    actTlac->Items()->Add(u"Náhľad");
    actTlac->Items()->Add(u"Tlačiť");
    actTlac->SetOnExecute(nullptr);
    actTlac->OnExecuteItem = rtl::MethodOf<&TMainFormLog::ItemExecuted>(&log);
    action(new TZCLAction(form), u"actUcet", u"Úč&et", u"pgUcet");
    action(new TZCLAction(form), u"actZavriet", u"&Zavrieť", u"*")->SetKeepApart(true);
    auto* actNovy = action(new TZCLAction(form), u"actNovy", u"Nový", u"*");
    actNovy->SetShowControl(false);
    actNovy->SetShowMenuItem(false);
    actNovy->SetShortCut(vcl::ShortCut('N', {vcl::ssCtrl}));
    // The tool bar's button gets its action from the controller.
    auto* bar = rtl::NewObject<TZtToolBar>(form);
    bar->SetParent(form);
    bar->SetShowCaptions(true);
    bar->SetButtonWidth(64);
    bar->SetButtonHeight(26);
    auto* newButton = new vcl::TToolButton(form);
    newButton->SetCaption(u"Nový");
    newButton->SetParent(bar);
    actNovy->SetToolControl(newButton);
    // The control box at the right, the pages filling the rest.
    auto* box = rtl::NewObject<TZtControlBox>(form);
    box->SetParent(form);
    box->SetAlign(vcl::alRight);
    box->SetWidth(120);
    box->SetBevelOuter(vcl::bvNone);
    auto* pages = rtl::NewObject<TZtPageControl>(form);
    pages->SetParent(form);
    pages->SetAlign(vcl::alClient);
    std::vector<TZtTabSheet*> sheets;
    std::vector<vcl::TEdit*> edits;
    for (const auto& [name, caption] : {std::pair{u"pgDoklad", u"&Doklad"}, std::pair{u"pgUcet", u"Úč&et"}}) {
      auto* sheet = rtl::NewObject<TZtTabSheet>(form);
      sheet->SetName(name);
      sheet->SetCaption(caption);
      sheet->SetPageControl(pages);
      auto* edit = rtl::NewObject<vcl::TEdit>(form);
      edit->SetParent(sheet);
      edit->SetBounds(12, 12, 200, 22);
      sheets.push_back(sheet);
      edits.push_back(edit);
    }
    pages->SetActivePage(sheets[0]);
    auto* controller = new TZtActionListController(form);
    controller->SetControlBox(box);
    controller->SetMenuItem(akcie);
    controller->SetActionList(actions);
    pages->SetActionListController(controller);
    const auto generated = [&] {
      std::vector<std::string> names;
      for (vcl::TControl* c : controller->GeneratedControls()) names.push_back(rtl::StringToUtf8(c->Name()));
      return names;
    };
    const auto captions = [&](vcl::TMenuItem* parent) {
      std::vector<std::string> out;
      for (Integer i = 0; i < parent->Count(); ++i)
        if (parent->Items(i)->Visible()) out.push_back(rtl::StringToUtf8(parent->Items(i)->Caption()));
      return out;
    };
    EXPECT_EQ(generated(), (std::vector<std::string>{"CactUlozit", "CactTlac", "CactZavriet"}));
    EXPECT_EQ(captions(akcie), (std::vector<std::string>{"&Uložiť", "&Tlač", "-", "&Zavrieť"}));
    ASSERT_EQ(newButton->Action(), actNovy);
    form->Show();
    ASSERT_TRUE(FocusWindow(title));
    ASSERT_TRUE(ShowsOnScreen(form->Handle()));
    vcltest::TQuitWatchdog watchdog(120);
    const auto waitLines = [&](size_t n) {
      return vcl::Application->ProcessMessagesUntil([&] { return log.Lines.size() >= n; }, 10000);
    };

    // The generated button, the action's shortcut and the tool button.
    auto* saveButton = dynamic_cast<TZtButton*>(controller->GeneratedControls()[0]);
    ASSERT_NE(saveButton, nullptr);
    ASSERT_TRUE(ClickAt(saveButton->ClientToScreen(vcl::TPoint(20, 10))));
    ASSERT_TRUE(waitLines(1));
    ASSERT_TRUE(Keys({"ctrl+s"}));
    ASSERT_TRUE(waitLines(2));
    ASSERT_TRUE(ClickAt(bar->ClientToScreen(vcl::TPoint(newButton->Left() + 20, newButton->Top() + 12))));
    ASSERT_TRUE(waitLines(3));
    ASSERT_TRUE(Keys({"ctrl+n"}));
    ASSERT_TRUE(waitLines(4));
    EXPECT_EQ(log.Lines, (std::vector<std::string>{"actUlozit", "actUlozit", "actNovy", "actNovy"}));

    // The multi-action: F5 runs the first item, Ctrl+2 the second; the
    // combo button's arrow opens its items (Down, Down, Enter: the second).
    log.Lines.clear();
    ASSERT_TRUE(Keys({"F5"}));
    ASSERT_TRUE(waitLines(1));
    ASSERT_TRUE(Keys({"ctrl+2"}));
    ASSERT_TRUE(waitLines(2));
    auto* combo = dynamic_cast<TZtComboButton*>(controller->GeneratedControls()[1]);
    ASSERT_NE(combo, nullptr);
    ASSERT_TRUE(combo->HasDropDown());
    const vcl::TPoint comboArrow = combo->ClientToScreen(vcl::TPoint(combo->Width() - 7, combo->Height() / 2));
    {
      vcltest::TXdotoolSteps steps(XdotoolPath, Server.Display);
      steps.Then(vcltest::ClickArgs(comboArrow)).ThenInNewWindow({"key", "--delay", "80", "Down", "Down", "Return"});
      EXPECT_TRUE(steps.Run([&] { return log.Lines.size() >= 3; }));
    }
    // Alt+A opens Akcie; Down to Tlač, Right into its items, Down, Enter.
    ASSERT_TRUE(MenuKeys("alt+a", {"--delay", "120", "Down", "Right", "Down", "Return"}, [&] { return log.Lines.size() >= 4; }));
    EXPECT_EQ(log.Lines, (std::vector<std::string>{"actTlac 0", "actTlac 1", "actTlac 1", "actTlac 1"}));
    form->Update();
    vcl::Application->ProcessMessages();
    EXPECT_TRUE(
        vcl::SaveWindowToPng(form->Handle(), rtl::Utf8ToString(Png(styled ? "actions-styled.png" : "actions.png"))));

    // The second page brings its own action; the kept-apart one stays.
    log.Lines.clear();
    ASSERT_TRUE(ClickAt(pages->ClientToScreen(vcl::TPoint(pages->TabRect(1).Left + 20, pages->TabRect(1).Top + 8))));
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return pages->ActivePage() == sheets[1]; }, 10000));
    EXPECT_EQ(generated(), (std::vector<std::string>{"CactUcet", "CactZavriet"}));
    EXPECT_EQ(captions(akcie), (std::vector<std::string>{"Úč&et", "-", "&Zavrieť"}));
    ASSERT_TRUE(ClickAt(controller->GeneratedControls()[0]->ClientToScreen(vcl::TPoint(20, 10))));
    ASSERT_TRUE(waitLines(1));
    ASSERT_TRUE(MenuKeys("alt+a", {"--delay", "120", "Down", "Return"}, [&] { return log.Lines.size() >= 2; }));
    // Ctrl+S now saves the shown page's account.
    ASSERT_TRUE(Keys({"ctrl+s"}));
    ASSERT_TRUE(waitLines(3));
    EXPECT_EQ(log.Lines, (std::vector<std::string>{"actUcet", "actZavriet", "actUcetUlozit"}));

    // Child forms come and go: their menus join the bar and leave it again.
    log.Lines.clear();
    auto* child1 = rtl::NewObject<vcl::TForm>(nullptr);
    auto* menu1 = new vcl::TMainMenu(child1);
    item(child1, item(child1, menu1->Items(), u"miUcty", u"Úč&ty"), u"miZoznam", u"&Zoznam účtov");
    menu->Merge(menu1);
    auto* child2 = rtl::NewObject<vcl::TForm>(nullptr);
    auto* menu2 = new vcl::TMainMenu(child2);
    item(child2, item(child2, menu2->Items(), u"miVykazy", u"&Výkazy"), u"miMesacny", u"&Mesačný výkaz");
    menu->Merge(menu2);
    EXPECT_EQ(captions(menu->Items()), (std::vector<std::string>{"&Súbor", "&Akcie", "Úč&ty", "&Výkazy"}));
    ASSERT_TRUE(FocusWindow(title));
    ASSERT_TRUE(MenuKeys("alt+v", {"Return"}, [&] { return log.Lines.size() >= 2; }));
    form->Update();
    vcl::Application->ProcessMessages();
    EXPECT_TRUE(vcl::SaveWindowToPng(
        form->Handle(), rtl::Utf8ToString(Png(styled ? "actions-merged-styled.png" : "actions-merged.png"))));
    menu->UnMerge();
    rtl::FreeObject(child2);
    EXPECT_EQ(captions(menu->Items()), (std::vector<std::string>{"&Súbor", "&Akcie", "Úč&ty"}));
    ASSERT_TRUE(MenuKeys("alt+t", {"Return"}, [&] { return log.Lines.size() >= 4; }));
    menu->UnMerge();
    rtl::FreeObject(child1);
    EXPECT_EQ(captions(menu->Items()), (std::vector<std::string>{"&Súbor", "&Akcie"}));
    EXPECT_EQ(log.Lines, (std::vector<std::string>{"miVykazy", "miMesacny", "miUcty", "miZoznam"}));

    // The whole second page read-only: what is typed is refused.
    std::vector<vcl::TControl*> onPage;
    for (Integer i = 0; i < sheets[1]->ControlCount(); ++i) onPage.push_back(sheets[1]->Controls(i));
    ZtApplyReadOnlyToControls(onPage, true);
    ASSERT_TRUE(ClickAt(edits[1]->ClientToScreen(vcl::TPoint(20, 10))));
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return edits[1]->Focused(); }, 10000));
    ASSERT_TRUE(Xdotool({"type", "--delay", "40", "abc"}));
    vcl::Application->ProcessMessages();
    EXPECT_EQ(edits[1]->Text(), u"") << "read-only";
    watchdog.Stop();
    rtl::FreeObject(form);
    vcl::Application->ProcessMessages();
  }
}

}  // namespace
