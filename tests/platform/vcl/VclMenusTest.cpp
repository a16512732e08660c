// Shortcut texts both ways.
#include "platform/vcl/VclMenus.h"

#include <gtest/gtest.h>

#include <ctime>
#include <functional>

#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlUnicode.h"

namespace {

using namespace vcl;

// Takes each key through four conversions: packed into a shortcut, written as text, read back from
// that text, and unpacked into key and modifiers. The expected text fixes the order of the
// modifiers as Shift, Ctrl, Alt, and names a key by its unshifted character, so VK_OEM_PLUS reads
// "=".
TEST(VclMenus, ShortCutTextsBothWays) {
  struct TCase {
    Word Key;
    TShiftState Shift;
    const char16_t* Text;
  };
  const TCase cases[] = {
      {VK_RETURN, {}, u"Enter"},         {'1', {ssCtrl}, u"Ctrl+1"},
      {VK_F5, {ssShift}, u"Shift+F5"},   {VK_F12, {ssShift, ssCtrl, ssAlt}, u"Shift+Ctrl+Alt+F12"},
      {'A', {ssAlt}, u"Alt+A"},          {VK_DELETE, {ssCtrl}, u"Ctrl+Del"},
      {VK_ESCAPE, {}, u"Esc"},           {VK_NEXT, {}, u"PgDn"},
      {Word(VK_NUMPAD0 + 3), {}, u"Num 3"},        {VK_OEM_PLUS, {ssCtrl}, u"Ctrl+="},
  };
  for (const TCase& c : cases) {
    const TShortCut s = ShortCut(c.Key, c.Shift);
    EXPECT_EQ(ShortCutToText(s), c.Text);
    EXPECT_EQ(TextToShortCut(c.Text), s) << rtl::StringToUtf8(c.Text);
    Word key;
    TShiftState shift;
    ShortCutToKey(s, key, shift);
    EXPECT_EQ(key, c.Key);
    EXPECT_TRUE(shift == c.Shift);
  }
}

// Reading ignores case, spaces and the order of the modifiers. Text that names no complete, known
// shortcut gives scNone and raises nothing, so a caller has to test for scNone.
TEST(VclMenus, TextsAreReadLeniently) {
  EXPECT_EQ(TextToShortCut(u"ctrl + shift+f5"), ShortCut(VK_F5, {ssShift, ssCtrl}));
  EXPECT_EQ(TextToShortCut(u" enter "), ShortCut(VK_RETURN, {}));
  EXPECT_EQ(TextToShortCut(u"Ctrl+"), scNone);
  EXPECT_EQ(TextToShortCut(u"Hyper+X"), scNone);
  EXPECT_EQ(TextToShortCut(u""), scNone);
  EXPECT_EQ(ShortCutToText(ShortCut(0xFF, {ssCtrl})), u"") << "a key without a name";
  // A key code must fit into one byte; 0x1FF would run into the bits above it, so the result is
  // scNone.
  EXPECT_EQ(ShortCut(0x1FF, {}), scNone);
}

}  // namespace

// --- menu items, popup menus ---------------------------------------------------

#include "platform/vcl/VclActnList.h"
#include "platform/vcl/VclExtCtrls.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclResponder.h"
#include "platform/vcl/VclStdCtrls.h"
#include "platform/vcl/VclTestSupport.h"
#include "TestSupport.h"

namespace {

using namespace vcl;
using vcltest::TRecorder;

// The owner decides the item's lifetime; the item has no parent until the caller adds it to one.
// An empty name is allowed, so many unnamed items can share an owner.
TMenuItem* NewItem(TComponent* owner, StringView name, StringView caption) {
  auto* item = new TMenuItem(owner);
  item->SetName(name);
  item->SetCaption(caption);
  return item;
}

TEST(VclMenus, ItemsFormATree) {
  TComponent owner;
  TMenuItem* root = NewItem(&owner, u"Root", u"");
  TMenuItem* a = NewItem(&owner, u"A", u"&Súbor");
  TMenuItem* b = NewItem(&owner, u"B", u"Ú&pravy");
  TMenuItem* c = NewItem(&owner, u"C", u"Tlač && náhľad");
  root->Add({a, b});
  // Inserting at 1 gives the order A, C, B.
  root->Insert(1, c);
  EXPECT_EQ(root->Count(), 3);
  EXPECT_EQ(c->MenuIndex(), 1);
  EXPECT_EQ(c->Parent(), root);
  // Find compares captions without the accelerator mark and without regard to case, but a doubled
  // "&&" has to be written as in the caption.
  EXPECT_EQ(root->Find(u"súbor"), a);
  EXPECT_EQ(root->Find(u"tlač && NÁHĽAD"), c);
  EXPECT_EQ(root->Find(u"Nič"), nullptr);
  EXPECT_EQ(StripHotkey(u"Ú&pravy"), u"Úpravy");
  // The accelerator comes back in upper case; 0 means that the caption has none, and "&&" does not
  // count as one.
  EXPECT_EQ(GetHotkey(u"Ú&pravy"), u'P');
  EXPECT_EQ(GetHotkey(u"A && B"), 0);
  // Commands must differ between items, because a menu can be searched for an item by its command.
  EXPECT_NE(a->Command(), b->Command());

  // An index past the end is clamped: 99 among three items becomes 2, and the order is now A, B,
  // C.
  c->SetMenuIndex(99);
  EXPECT_EQ(root->Items(2), c);
  EXPECT_THROW(root->Add(a), EMenuError) << "an item has one parent";
  EXPECT_THROW(a->Add(root), EMenuError) << "an item cannot hold its parent";
  // Reading accepts 0 to Count - 1, here up to 2; inserting at 5 would leave a gap and is refused
  // too.
  EXPECT_THROW(root->Items(3), EMenuError);
  EXPECT_THROW(root->Insert(5, NewItem(&owner, u"D", u"x")), EMenuError);
  // Delete takes the item out of its parent but does not free it, so A can be used again below.
  root->Delete(0);
  EXPECT_EQ(a->Parent(), nullptr);
  a->Add(NewItem(&owner, u"E", u"Pod"));
  rtl::FreeObject(a);  // frees its sub-item too, and leaves its owner
  EXPECT_EQ(owner.FindComponent(u"E"), nullptr);
  // Freeing an item also takes it out of its parent: with A deleted and B freed, C alone remains.
  rtl::FreeObject(b);
  EXPECT_EQ(root->Count(), 1);
}

TEST(VclMenus, RadioItemsKeepOneCheckedAndLinesAreTidied) {
  TComponent owner;
  TMenuItem* root = NewItem(&owner, u"Root", u"");
  std::vector<TMenuItem*> radios;
  for (const char16_t* name : {u"Small", u"Medium", u"Large"}) {
    TMenuItem* item = NewItem(&owner, name, name);
    item->SetRadioItem(true);
    item->SetGroupIndex(1);
    item->SetAutoCheck(true);
    root->Add(item);
    radios.push_back(item);
  }
  // A radio item of group 2 under the same parent, there to show that the group index limits which
  // siblings are unchecked.
  TMenuItem* other = NewItem(&owner, u"Other", u"Iná skupina");
  other->SetRadioItem(true);
  other->SetGroupIndex(2);
  other->SetChecked(true);
  root->Add(other);
  radios[0]->SetChecked(true);
  // Click does the checking itself because AutoCheck is set, and unchecks the other item of group
  // 1.
  radios[2]->Click();
  EXPECT_FALSE(radios[0]->Checked());
  EXPECT_TRUE(radios[2]->Checked());
  radios[2]->Click();
  EXPECT_TRUE(radios[2]->Checked()) << "clicking the checked one keeps it";
  EXPECT_TRUE(other->Checked()) << "another group is not touched";
  radios[1]->SetEnabled(false);
  radios[1]->Click();
  EXPECT_TRUE(radios[2]->Checked()) << "a disabled item does nothing";

  // Lines: first, doubled and last ones go.
  TMenuItem* menu = NewItem(&owner, u"Lines", u"");
  std::vector<TMenuItem*> items;
  for (const char16_t* caption : {u"-", u"A", u"-", u"-", u"B", u"-"}) {
    items.push_back(NewItem(&owner, u"", caption));
    menu->Add(items.back());
  }
  // The result tells whether the visibility of a line changed. Surplus lines are hidden and stay
  // in the menu, so a second call finds nothing to do and returns false.
  EXPECT_TRUE(menu->RethinkLines());
  std::vector<bool> visible;
  for (TMenuItem* i : items) visible.push_back(i->Visible());
  EXPECT_EQ(visible, (std::vector<bool>{false, true, true, false, true, false}));
  EXPECT_FALSE(menu->RethinkLines());
}

TEST(VclMenus, AMergedMenuReplacesItsGroups) {
  TComponent owner;
  // The menus are declared after their owner, so they are destroyed before it and have left it by
  // the time it frees what it still owns.
  TMainMenu main(&owner);
  TMainMenu child(&owner);
  auto add = [&](TMainMenu& m, StringView caption, Byte group) {
    TMenuItem* item = NewItem(&owner, u"", caption);
    item->SetGroupIndex(group);
    m.Items()->Add(item);
    return item;
  };
  add(main, u"Súbor", 0);
  add(main, u"Úpravy", 1);
  add(main, u"Okno", 9);
  add(child, u"Doklad", 1);
  add(child, u"Tlač", 5);
  auto captions = [](const std::vector<TMenuItem*>& items) {
    std::vector<std::string> c;
    for (TMenuItem* i : items) c.push_back(U8(i->Caption()));
    return c;
  };
  // The group index decides both place and replacement. Group 1 exists in both menus, so "Doklad"
  // takes the place of "Úpravy"; group 5 exists in the child alone and slots in between 1 and 9.
  main.Merge(&child);
  EXPECT_EQ(captions(main.ShownItems()), (std::vector<std::string>{"Súbor", "Doklad", "Tlač", "Okno"}));
  // A command search on the main menu must also reach merged items, although they still belong to
  // the child.
  EXPECT_EQ(main.FindItem(child.Items()->Items(1)->Command(), fkCommand), child.Items()->Items(1));
  main.Unmerge(&child);
  EXPECT_EQ(captions(main.ShownItems()), (std::vector<std::string>{"Súbor", "Úpravy", "Okno"}));
}

// A form with an edit whose popup menu has a plain item, a sub-menu built
// when it opens and a radio group.
class PopupMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseHeadlessBackend(DefaultHeadlessScreen(), true);
    // Setting a handler returns the one before it; it is kept so that TearDown can put it back for
    // later tests.
    FrameworkRefusal = SetModalRefusalHandler(nullptr);
    Form = new TForm;
    Form->SetBounds(100, 100, 400, 300);
    Edit = new TEdit(Form);
    Edit->SetName(u"Edit");
    Edit->SetParent(Form);
    Menu = new TPopupMenu(Form);
    Menu->SetName(u"EditMenu");
    Menu->OnPopup = rtl::MethodOf<&TRecorder::Popup>(&Events);
    Copy = Add(Menu->Items(), u"Copy", u"&Kopírovať");
    Copy->SetShortCut(ShortCut('C', {ssCtrl}));
    Add(Menu->Items(), u"Line", u"-");
    Recent = Add(Menu->Items(), u"Recent", u"&Posledné");
    // Replaces the plain recorder that Add connected; FillRecent therefore logs the click itself.
    Recent->OnClick = rtl::MethodOf<&PopupMenuTest::FillRecent>(this);
    // Without a sub-item "Posledné" would be a plain item to click; the placeholder makes it a
    // sub-menu that can open and be filled.
    Add(Recent, u"Placeholder", u"(prázdne)");
    View = Add(Menu->Items(), u"View", u"&Zobrazenie");
    for (const char16_t* name : {u"Small", u"Medium", u"Large"}) {
      TMenuItem* item = Add(View, name, name);
      item->SetRadioItem(true);
      item->SetGroupIndex(1);
      item->SetAutoCheck(true);
    }
    // Starts the group on Medium, so a test can see the check move to either neighbour.
    View->Items(1)->SetChecked(true);
    Edit->SetPopupMenu(Menu);
    Form->Show();
    Application->ProcessMessages();
  }
  void TearDown() override {
    // The script and the refusal handler are process-wide, so both are undone before the form goes
    // and the last messages run.
    Responder.Uninstall();
    SetModalRefusalHandler(FrameworkRefusal);
    rtl::FreeObject(Form);
    Application->ProcessMessages();
  }

  // Every item is owned by the form, whatever its parent in the menu. Separator lines get no
  // handler, as they cannot be chosen.
  TMenuItem* Add(TMenuItem* parent, StringView name, StringView caption) {
    TMenuItem* item = NewItem(Form, name, caption);
    if (caption != u"-") item->OnClick = rtl::MethodOf<&TRecorder::Click>(&Events);
    parent->Add(item);
    return item;
  }
  // Runs as the click handler of "Posledné" when its sub-menu opens. The old content is cleared
  // first, so the placeholder is gone and two items remain, not three.
  void FillRecent(TObject* sender) {
    Events.Click(sender);
    Recent->Clear();
    for (const char16_t* name : {u"Order1", u"Order2"}) Add(Recent, name, name);
  }
  // A right click on the edit; the menu's loop runs in it.
  void RightClick() {
    // The click does not return until the menu has closed, so a script that answers the menu must
    // be installed before this call.
    MouseClick(WindowCenter(Edit->Handle()), mbRight);
    Application->ProcessMessages();
  }
  // Joins the responder's lines as UTF-8 text, which the tests attach to a failed expectation.
  std::string Transcript() const {
    std::string t;
    for (const String& line : Responder.Transcript()) t += U8(line) + "\n";
    return t;
  }

  // Declares a user present for as long as the fixture lives; without that the menu would not show
  // at all.
  vcltest::TInteractiveScope Interactive{true};
  TScriptedResponder Responder;
  TModalRefusalHandler FrameworkRefusal;
  TForm* Form = nullptr;
  TEdit* Edit = nullptr;
  TPopupMenu* Menu = nullptr;
  TMenuItem* Copy = nullptr;
  TMenuItem* Recent = nullptr;
  TMenuItem* View = nullptr;
  TRecorder Events;
};

TEST_F(PopupMenuTest, ASubMenuIsBuiltWhenItOpensAndItsItemIsClicked) {
  // The path names captions without accelerator marks. Order2 does not exist when the script is
  // written; it appears when the first part of the path opens the sub-menu.
  Responder.Expect(u"EditMenu").Menu(u"Posledné/Order2");
  Responder.Install();
  RightClick();
  EXPECT_TRUE(Responder.Finished()) << Transcript() << U8(Responder.Failure());
  // The order shows that OnPopup runs before anything is shown, and that opening a sub-menu counts
  // as a click on its parent item.
  EXPECT_EQ(Events.Log, (std::vector<std::string>{"popup:EditMenu", "click:Recent", "click:Order2"}));
  EXPECT_EQ(Recent->Count(), 2);
  // The menu remembers the control that was right-clicked, also after it has closed.
  EXPECT_EQ(Menu->PopupComponent(), Edit);
  EXPECT_FALSE(Menu->MenuActive());
}

TEST_F(PopupMenuTest, ARadioGroupKeepsOneCheckedAndKeysWork) {
  // By the mouse, then by keys: Down to "Zobrazenie", Right opens it with
  // its first item highlighted, Enter picks it; Esc leaves a third showing.
  Responder.Expect(u"EditMenu").Menu(u"Zobrazenie/Large");
  // Expectations are used up in order, one for each right click below. End goes to the last item,
  // "Zobrazenie"; Right enters it on Small, which Enter chooses.
  Responder.Expect(u"EditMenu").Load(u"key End\nkey Right\nkey Enter");
  Responder.Expect(u"EditMenu").Load(u"key Down\nkey Esc");
  Responder.Install();
  RightClick();
  EXPECT_TRUE(View->Items(2)->Checked());
  EXPECT_FALSE(View->Items(1)->Checked());
  RightClick();
  EXPECT_TRUE(View->Items(0)->Checked());
  EXPECT_FALSE(View->Items(2)->Checked());
  // Drops the clicks of the first two menus, so the log below belongs to the third alone.
  Events.Clear();
  RightClick();
  EXPECT_TRUE(Responder.Finished()) << Transcript() << U8(Responder.Failure());
  EXPECT_EQ(Events.Log, std::vector<std::string>{"popup:EditMenu"}) << "Esc chooses nothing";
  // An accelerator chooses its item.
  TScriptedResponder keys;
  // The letter is typed in lower case and still matches the accelerator of "&Kopírovať".
  keys.Expect(u"EditMenu").Type(u"k");
  // Installed while Responder still is; the responder installed last answers the next menu.
  keys.Install();
  Events.Clear();
  RightClick();
  EXPECT_TRUE(keys.Finished()) << U8(keys.Failure());
  EXPECT_EQ(Events.Log, (std::vector<std::string>{"popup:EditMenu", "click:Copy"}));
}

TEST_F(PopupMenuTest, ADisabledOrMissingItemFailsTheScript) {
  Copy->SetEnabled(false);
  Responder.Expect(u"EditMenu").Menu(u"Kopírovať");
  Responder.Install();
  RightClick();
  // The script cannot choose a disabled item. Its failure names the caption and closes the menu,
  // so the right click returns and the log holds no click.
  EXPECT_NE(U8(Responder.Failure()).find("Item 'Kopírovať' is disabled"), std::string::npos)
      << U8(Responder.Failure());
  EXPECT_FALSE(Menu->MenuActive());
  EXPECT_EQ(Events.Log, std::vector<std::string>{"popup:EditMenu"});
}

TEST_F(PopupMenuTest, AKeyRunsTheShortCutOfTheNearestPopupMenuBeforeTheFormAndKeyDown) {
  // A panel whose menu copies and refreshes; on it an edit with the edit
  // menu and a bare edit without a menu; the form's actions copy and find.
  auto* panel = new TPanel(Form);
  panel->SetName(u"Panel");
  panel->SetParent(Form);
  panel->SetBounds(10, 40, 300, 200);
  auto* panelMenu = new TPopupMenu(Form);
  panelMenu->SetName(u"PanelMenu");
  // Ctrl+C now has three claimants: the edit menu, the panel's menu and the form's action. The
  // cases below show which one wins for each focused edit.
  Add(panelMenu->Items(), u"PanelCopy", u"Kopírovať &všetko")->SetShortCut(ShortCut('C', {ssCtrl}));
  TMenuItem* refresh = Add(panelMenu->Items(), u"Refresh", u"&Obnoviť");
  refresh->SetShortCut(ShortCut('R', {ssCtrl}));
  panel->SetPopupMenu(panelMenu);
  auto* actions = new TActionList(Form);
  // FormCopy must not show up in any expected log, since a popup menu nearer to the focus takes
  // Ctrl+C first; FormFind has no such rival.
  for (const auto& [name, key] : {std::pair{u"FormCopy", 'C'}, std::pair{u"FormFind", 'F'}}) {
    auto* action = new TAction(Form);
    action->SetName(name);
    action->SetShortCut(ShortCut(Word(key), {ssCtrl}));
    action->SetOnExecute(rtl::MethodOf<&TRecorder::Click>(&Events));
    action->SetActionList(actions);
  }
  // The parent is set before the bounds, so ControlCount already includes the new edit: the first
  // lands at 40, the second at 80.
  const auto edit = [&](StringView name, TPopupMenu* menu) {
    auto* e = new TEdit(Form);
    e->SetName(name);
    e->SetText(u"");
    e->SetParent(panel);
    e->SetBounds(10, panel->ControlCount() * 40, 200, 24);
    e->SetPopupMenu(menu);
    e->OnKeyDown = rtl::MethodOf<&TRecorder::KeyDown>(&Events);
    return e;
  };
  TEdit* inner = edit(u"Inner", Menu);
  // With no menu of its own, this edit leaves the search to go on to its parent, the panel.
  TEdit* bare = edit(u"Bare", nullptr);
  Application->ProcessMessages();
  struct TCase {
    TEdit* Focused;
    char Key;  // with Ctrl
    bool RefreshEnabled;
    std::vector<std::string> Log;
    TPopupMenu* Ran;  // the menu that ran an item, told the control it hangs on
    TControl* Component;
  };
  // 17 is the Ctrl key going down, which always reaches the edit. A second keydown entry (82 for
  // R, 75 for K) appears only when no shortcut took the letter; otherwise a click entry stands in
  // its place.
  const TCase cases[] = {
      {inner, 'C', true, {"keydown 17:Inner", "click:Copy"}, Menu, inner},  // its own menu first
      {bare, 'C', true, {"keydown 17:Bare", "click:PanelCopy"}, panelMenu, panel},
      {inner, 'R', true, {"keydown 17:Inner", "click:Refresh"}, panelMenu, panel},
      {inner, 'R', false, {"keydown 17:Inner", "keydown 82:Inner"}, nullptr, nullptr},  // disabled: not run
      {bare, 'F', true, {"keydown 17:Bare", "click:FormFind"}, nullptr, nullptr},       // then the form's
      {bare, 'K', true, {"keydown 17:Bare", "keydown 75:Bare"}, nullptr, nullptr},      // no shortcut
  };
  for (const TCase& c : cases) {
    refresh->SetEnabled(c.RefreshEnabled);
    // Clears what the case before left behind, so a stale component cannot satisfy the check.
    Menu->SetPopupComponent(nullptr);
    panelMenu->SetPopupComponent(nullptr);
    c.Focused->SetFocus();
    Application->ProcessMessages();
    Events.Clear();
    TypeKey(Word(c.Key), {ssCtrl});
    Application->ProcessMessages();
    const std::string what = U8(c.Focused->Name()) + " Ctrl+" + c.Key;
    EXPECT_EQ(Events.Log, c.Log) << what;
    // Where no menu ran an item there is nothing to compare; those cases are covered by the log.
    if (c.Ran) {
      EXPECT_EQ(c.Ran->PopupComponent(), c.Component) << what;
    }
    EXPECT_EQ(c.Focused->Text(), u"") << what << ": a key taken as a shortcut types nothing";
  }
}

TEST_F(PopupMenuTest, KeysThroughAPopupMenuOfFiftyThousandItemsDoNotWalkItsItems) {
  constexpr Integer kItems = 50000;
  TMenuItem* last = nullptr;
  for (Integer i = 0; i < kItems; ++i) {
    // The menu itself owns these items. They stay unnamed; the last one alone gets a name, because
    // the log identifies items by name.
    last = new TMenuItem(Menu);
    last->SetCaption(u"Položka " + rtl::IntToStr(i));
    Menu->Items()->Add(last);
  }
  last->SetName(u"Last");
  last->SetShortCut(ShortCut(VK_F5, {ssCtrl}));
  last->OnClick = rtl::MethodOf<&TRecorder::Click>(&Events);
  Edit->SetText(u"abc");
  Edit->SetFocus();
  Application->ProcessMessages();
  constexpr Integer kKeys = 5000;
  const std::clock_t start = std::clock();
  // None of these arrows is a shortcut, so each one is looked up in the menu without success. A
  // walk over the items would cost 5,000 times 50,000, or 250 million visits. Left and Right in
  // turn keep the caret in place.
  for (Integer i = 0; i < kKeys; ++i) TypeKey(i % 2 ? VK_LEFT : VK_RIGHT);
  Application->ProcessMessages();
  const double seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
  EXPECT_TRUE(Events.Log.empty());
  // The other half of the promise: a fast lookup must still find a shortcut that sits on the very
  // last item.
  TypeKey(VK_F5, {ssCtrl});
  Application->ProcessMessages();
  EXPECT_EQ(Events.Log, std::vector<std::string>{"click:Last"}) << "the last item's shortcut runs it";
  // Gives an earlier item the same shortcut after the lookup has been used. The lookup has to
  // notice the change, and the item that comes first in the menu wins, not the one that had the
  // shortcut first.
  Copy->SetShortCut(ShortCut(VK_F5, {ssCtrl}));
  Events.Clear();
  TypeKey(VK_F5, {ssCtrl});
  Application->ProcessMessages();
  EXPECT_EQ(Events.Log, std::vector<std::string>{"click:Copy"}) << "the first item of a shortcut runs";
  EXPECT_EQ(Edit->Text(), u"abc");
  // Under the sanitizers the walk takes about four times as long.
  EXPECT_LT(seconds, kSanitized ? 4.0 : 1.0) << kKeys << " keys through a menu of " << kItems << " items";
}

TEST_F(PopupMenuTest, AClickOutsideLeavesTheMenu) {
  // The step runs inside the menu's loop and is given the menu's window; a point 30 pixels left of
  // and above its corner lies outside it.
  Responder.Expect(u"EditMenu").Do(u"click outside", [](TCustomForm* window) {
    MouseClick(window->ClientToScreen(TPoint(-30, -30)));
  });
  Responder.Install();
  RightClick();
  EXPECT_TRUE(Responder.Finished()) << Transcript() << U8(Responder.Failure());
  EXPECT_EQ(Events.Log, std::vector<std::string>{"popup:EditMenu"});
}

TEST_F(PopupMenuTest, WithoutAUserTheMenuDoesNotShow) {
  // Overrides the fixture's scope for this test. OnPopup still runs, but no loop starts, so the
  // right click returns although no responder is installed.
  vcltest::TInteractiveScope nobody(false);
  RightClick();
  EXPECT_EQ(Events.Log, std::vector<std::string>{"popup:EditMenu"});
  EXPECT_FALSE(Menu->MenuActive());
}

TEST_F(PopupMenuTest, TheMenuPaintsItsItems) {
  const std::string dir = testing::TempDir();
  Responder.Expect(u"EditMenu").Do(u"open and draw", [&](TCustomForm* window) {
    ASSERT_TRUE(Menu->MenuActive());
    EXPECT_EQ(Menu->MenuWindow(), window);
    // End and Right open the sub-menu of "Zobrazenie", so two menu windows exist when the pictures
    // are taken.
    TypeKey(VK_END);
    TypeKey(VK_RIGHT);
    Application->ProcessMessages();
    EXPECT_TRUE(SaveWindowToPng(window->Handle(), rtl::Utf8ToString(dir + "popup_menu.png")));
    std::vector<HWND> tops = GetTopLevelWindows();
    // The sub-menu's window is the topmost one.
    EXPECT_TRUE(SaveWindowToPng(tops.front(), rtl::Utf8ToString(dir + "popup_submenu.png")));
    // One Esc for each open level: the first closes the sub-menu, the second the menu, which lets
    // the right click return.
    TypeKey(VK_ESCAPE);
    TypeKey(VK_ESCAPE);
  });
  Responder.Install();
  RightClick();
  EXPECT_TRUE(Responder.Finished()) << Transcript() << U8(Responder.Failure());
  EXPECT_TRUE(PathExists(dir + "popup_menu.png"));
}

// What an owner-drawn menu measured and drew.
struct TOwnerDrawnRows {
  // Holds one entry for each draw call, in drawing order. The test uses the position in this list
  // as the item's index.
  std::vector<std::pair<std::string, TRect>> Drawn;
  std::vector<std::string> Selected;
  // The fixed size makes the layout predictable: the row height of 30 is the one the test divides
  // the monitor's height by.
  void Measure(TObject*, TCanvas*, Integer& width, Integer& height) {
    width = 120;
    height = 30;
  }
  void Draw(TObject* sender, TCanvas*, TRect rect, bool selected) {
    const std::string name = U8(static_cast<TMenuItem*>(sender)->Name());
    Drawn.emplace_back(name, rect);
    // Collects the highlighted rows; after one full repaint there should be exactly one.
    if (selected) Selected.push_back(name);
  }
};

TEST_F(PopupMenuTest, OwnerDrawnItemsFlowIntoColumnsThatLeftAndRightCross) {
  TOwnerDrawnRows rows;
  // Removes the fixture's own items, so that item i is also row i.
  Menu->Items()->Clear();
  Menu->SetOwnerDraw(true);
  Menu->SetAutoColumns(true);
  for (int i = 0; i < 60; ++i) {
    TMenuItem* item = Add(Menu->Items(), rtl::Utf8ToString("Item" + std::to_string(i)),
                          rtl::Utf8ToString("Polozka " + std::to_string(i)));
    item->OnMeasureItem = rtl::MethodOf<&TOwnerDrawnRows::Measure>(&rows);
    item->OnDrawItem = rtl::MethodOf<&TOwnerDrawnRows::Draw>(&rows);
  }
  // A column ends where the next row would pass the monitor's bottom.
  const TPoint at = WindowCenter(Edit->Handle());
  // On a monitor 1080 pixels high this gives 1076 / 30 = 35 rows, so Item0 to Item34 fill the
  // first column and Item35 starts the second.
  const Integer perColumn = (Screen->MonitorFromPoint(at)->Height() - 4) / 30;
  // With 60 or more rows in a column there would be no second column, and the index used below
  // would run past the list.
  ASSERT_LT(perColumn, 60);
  Responder.Expect(u"EditMenu").Do(u"draw and cross the columns", [&](TCustomForm* window) {
    // The menu may have painted while opening; clearing first leaves one entry for each of the 60
    // items.
    rows.Drawn.clear();
    window->Repaint();
    ASSERT_EQ(rows.Drawn.size(), 60u);
    const TRect first = rows.Drawn[0].second;
    EXPECT_EQ(first.Width(), 120);
    EXPECT_EQ(first.Height(), 30);
    const TRect next = rows.Drawn[size_t(perColumn)].second;
    EXPECT_EQ(next.Top, first.Top) << "a new column starts at the top";
    EXPECT_GE(next.Left, first.Right);
    // The last row of the first column must still stand under the first one, so the break comes
    // neither early nor late.
    EXPECT_EQ(rows.Drawn[size_t(perColumn) - 1].second.Left, first.Left);
    // Down to the second row, Right to its neighbour, Left back, Right again.
    TypeKey(VK_DOWN);
    TypeKey(VK_DOWN);
    TypeKey(VK_RIGHT);
    TypeKey(VK_LEFT);
    TypeKey(VK_RIGHT);
    Application->ProcessMessages();
    rows.Selected.clear();
    window->Repaint();
    // The second row has index 1, and its neighbour to the right is one column further, perColumn
    // + 1. With 35 rows in a column that is Item36.
    EXPECT_EQ(rows.Selected, std::vector<std::string>{"Item" + std::to_string(perColumn + 1)});
    // Enter chooses the highlighted row and ends the menu, which the click entry in the log
    // confirms.
    TypeKey(VK_RETURN);
  });
  Responder.Install();
  RightClick();
  EXPECT_TRUE(Responder.Finished()) << Transcript() << U8(Responder.Failure());
  EXPECT_EQ(Events.Log, (std::vector<std::string>{"popup:EditMenu", "click:Item" + std::to_string(perColumn + 1)}));
}

}  // namespace

// --- automatic accelerators and the menu bar ----------------------------------------

namespace {

using vcltest::TRecorder;

TEST(VclMenus, AutomaticAcceleratorsTakeTheFirstFreeLetter) {
  struct TCase {
    std::vector<const char16_t*> Captions;
    std::vector<const char16_t*> After;
    bool Changed;
  };
  // Accelerators given by hand are reserved before free letters are handed out. In the first case
  // S goes to "Súbor", so "Spustiť" moves on to P; U belongs to "&Upraviť" further down, so
  // "Uložiť" takes L. Lines are passed over.
  const TCase cases[] = {
      {{u"Súbor", u"Spustiť", u"&Upraviť", u"Uložiť", u"-", u"Koniec"},
       {u"&Súbor", u"S&pustiť", u"&Upraviť", u"U&ložiť", u"-", u"&Koniec"}, true},
      // A hand-given accelerator used twice: the later item moves when it can.
      {{u"&Nový", u"&Nástroje"}, {u"&Nový", u"N&ástroje"}, true},
      // Nothing free: the caption stays; "&&" is a plain "&".
      {{u"A", u"A", u"Tlač && export"}, {u"&A", u"A", u"&Tlač && export"}, true},
      {{u"&Áno", u"&Nie"}, {u"&Áno", u"&Nie"}, false},
      {{u"1. riadok", u"?"}, {u"&1. riadok", u"?"}, true},
  };
  for (const TCase& c : cases) {
    // A fresh owner for each case frees its items at the end of the round, so no letter stays
    // taken for the next.
    TComponent owner;
    TMenuItem* root = NewItem(&owner, u"", u"");
    for (const char16_t* caption : c.Captions) root->Add(NewItem(&owner, u"", caption));
    EXPECT_EQ(root->RethinkHotkeys(), c.Changed) << U8(c.Captions[0]);
    for (size_t i = 0; i < c.After.size(); ++i) EXPECT_EQ(U8(root->Items(Integer(i))->Caption()), U8(c.After[i]));
    EXPECT_FALSE(root->RethinkHotkeys()) << "a second pass changes nothing";
  }
  // Manual: on the menu, or on an item for its sub-items.
  TComponent owner;
  TPopupMenu menu(&owner);
  menu.Items()->Add(NewItem(&owner, u"", u"Súbor"));
  TMenuItem* sub = NewItem(&owner, u"", u"&Iné");
  menu.Items()->Add(sub);
  sub->Add(NewItem(&owner, u"", u"Hore"));
  // The manual setting on the menu also reaches the sub-item, which has none of its own, so
  // neither level is changed.
  menu.SetAutoHotkeys(maManual);
  EXPECT_FALSE(menu.Items()->RethinkHotkeys());
  EXPECT_FALSE(sub->RethinkHotkeys());
  EXPECT_EQ(menu.Items()->Items(0)->Caption(), u"Súbor");
  // The item's own setting overrides the one on the menu, and it applies to its sub-items.
  sub->SetAutoHotkeys(maAutomatic);
  EXPECT_TRUE(sub->RethinkHotkeys());
  EXPECT_EQ(sub->Items(0)->Caption(), u"&Hore");
}

// A form with a main menu: "Súbor" (Otvoriť, Koniec), "Editácia" built when
// it opens, "Pomoc" without sub-items.
class MenuBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseHeadlessBackend(DefaultHeadlessScreen(), true);
    FrameworkRefusal = SetModalRefusalHandler(nullptr);
    Form = new TForm;
    Form->SetName(u"Doklady");
    Form->SetBounds(100, 100, 400, 300);
    Menu = new TMainMenu(Form);
    Menu->SetName(u"MainMenu");
    // The menu is built but not given to the form, nor is the form shown; each test does both in
    // the order it wants to check.
    File = Add(Menu->Items(), u"File", u"&Súbor");
    Open = Add(File, u"Open", u"&Otvoriť");
    Add(File, u"Quit", u"Koniec");
    // Has no accelerator by hand. The tests that press Alt+E rely on the automatic one.
    Edit = Add(Menu->Items(), u"Edit", u"Editácia");
    Edit->OnClick = rtl::MethodOf<&MenuBarTest::FillEdit>(this);
    // Makes "Editácia" an item with a sub-menu, so that clicking it opens the menu and does not
    // end there.
    Add(Edit, u"Placeholder", u"(prázdne)");
    Help = Add(Menu->Items(), u"Help", u"Pomoc");
  }
  void TearDown() override {
    Responder.Uninstall();
    SetModalRefusalHandler(FrameworkRefusal);
    rtl::FreeObject(Form);
    Application->ProcessMessages();
  }
  TMenuItem* Add(TMenuItem* parent, StringView name, StringView caption) {
    TMenuItem* item = NewItem(Form, name, caption);
    item->OnClick = rtl::MethodOf<&TRecorder::Click>(&Events);
    parent->Add(item);
    return item;
  }
  // Runs whenever the sub-menu opens. The swap happens only while the placeholder is the sole
  // item, so later openings log the click but do not add Cut and Paste again.
  void FillEdit(TObject* sender) {
    Events.Click(sender);
    if (Edit->Count() == 1 && Edit->Items(0)->Name() == u"Placeholder") {
      rtl::FreeObject(Edit->Items(0));
      Add(Edit, u"Cut", u"Vystrihnúť");
      Add(Edit, u"Paste", u"Prilepiť");
    }
  }
  // The result is in screen coordinates, as the mouse helpers expect, and follows the bar's
  // present layout, so it has to be asked for again after the bar changes.
  TPoint ItemCenter(Integer index) {
    const TRect r = Form->MenuBar()->ItemScreenRect(index);
    return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  }
  void ClickItem(Integer index) {
    MouseClick(ItemCenter(index));
    Application->ProcessMessages();
  }
  // Unlike the popup fixture's version, this one also ends with the responder's failure text.
  std::string Transcript() const {
    std::string t;
    for (const String& line : Responder.Transcript()) t += U8(line) + "\n";
    return t + U8(Responder.Failure());
  }

  vcltest::TInteractiveScope Interactive{true};
  TScriptedResponder Responder;
  TModalRefusalHandler FrameworkRefusal;
  TForm* Form = nullptr;
  TMainMenu* Menu = nullptr;
  TMenuItem *File = nullptr, *Open = nullptr, *Edit = nullptr, *Help = nullptr;
  TRecorder Events;
};

TEST_F(MenuBarTest, TheBarTakesABandAboveTheClientArea) {
  // The client height without a bar is the reference for the checks below: the band must come out
  // of it and be given back in full.
  const Integer designed = Form->ClientHeight();
  Form->SetMenu(Menu);
  const Integer withMenu = Form->ClientHeight();
  EXPECT_LT(withMenu, designed) << "the band is counted before the window exists";
  Form->Show();
  Application->ProcessMessages();
  const HWND wnd = Form->Handle();
  const Integer band = GetMenuBarHeight(wnd);
  EXPECT_GT(band, 0);
  EXPECT_EQ(Form->ClientHeight(), withMenu);
  EXPECT_EQ(designed - band, withMenu);
  TRect bar;
  ASSERT_TRUE(GetMenuBarRect(wnd, bar));
  // The bar ends where the client area begins, so client coordinates start below it.
  EXPECT_EQ(bar.Bottom, Form->ClientOrigin().Y);
  EXPECT_EQ(bar.Width(), Form->ClientWidth());
  // A point inside the bar must be reported as menu, not as client area or caption.
  EXPECT_EQ(SendMessage(wnd, WM_NCHITTEST, 0, MakeLParam(bar.Left + 5, bar.Top + 5)), HTMENU);
  // Automatic accelerators for the bar's items.
  EXPECT_EQ(Edit->Caption(), u"&Editácia");
  EXPECT_EQ(Help->Caption(), u"&Pomoc");
  // The pixels start with the bar.
  TSize size;
  Integer stride = 0;
  ASSERT_TRUE(WindowPixels(wnd, size, stride));
  // The window's pixels cover the bar as well, so a client point lies lower in them by the height
  // of the band.
  EXPECT_EQ(size.cy, band + Form->ClientHeight());
  // A narrow form wraps the items into two rows; without a menu no band.
  Form->SetWidth(150);
  Application->ProcessMessages();
  EXPECT_GT(GetMenuBarHeight(wnd), band);
  EXPECT_EQ(Form->MenuBar()->Items()[0].Rect.Top, 0);
  // The third item is the one that no longer fits at a width of 150 and moves to the second row.
  EXPECT_GT(Form->MenuBar()->Items()[2].Rect.Top, 0);
  // The frame keeps its height, so whatever the bar gains the client area loses.
  EXPECT_EQ(Form->ClientHeight() + GetMenuBarHeight(wnd), designed);
  Form->SetWidth(400);
  // The bar lists visible items only; hiding "Pomoc" leaves two, and indexes into the bar then no
  // longer match those of the menu.
  Help->SetVisible(false);
  EXPECT_EQ(Form->MenuBar()->Items().size(), 2u);
  Form->SetMenu(nullptr);
  EXPECT_EQ(GetMenuBarHeight(wnd), 0);
  EXPECT_EQ(Form->ClientHeight(), designed);
  EXPECT_FALSE(GetMenuBarRect(wnd, bar));
}

// A menu bar that comes, takes a second row or goes after the form is shown
// changes the client area inside the same frame: the aligned children follow
// it. A bar given to a shown form left a status bar aligned to the bottom
// below the client area, out of sight, and the client-aligned panel a band
// too tall.
TEST_F(MenuBarTest, AlignedChildrenFollowTheBandOfTheBar) {
  // The bottom panel keeps its 21 pixels and the client-aligned one takes the rest, so a client
  // height that was not passed on shows up in one or the other.
  auto* status = new TPanel(Form);
  status->SetParent(Form);
  status->SetAlign(alBottom);
  status->SetHeight(21);
  auto* records = new TPanel(Form);
  records->SetParent(Form);
  records->SetAlign(alClient);
  Form->Show();
  Application->ProcessMessages();
  // The two panels must tile the client area exactly: the lower one ends at its bottom edge, and
  // the upper one runs from 0 to where the lower one starts.
  const auto fits = [&](const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(status->Top() + status->Height(), Form->ClientHeight());
    EXPECT_EQ(records->Top(), 0);
    EXPECT_EQ(records->Height(), status->Top());
    EXPECT_EQ(records->Width(), Form->ClientWidth());
  };
  fits("without a bar");
  // No messages are processed before the check, so the children have to be realigned within
  // SetMenu itself; the same holds when the bar is taken away below.
  Form->SetMenu(Menu);
  EXPECT_GT(GetMenuBarHeight(Form->Handle()), 0);
  fits("with a bar");
  Form->SetWidth(150);
  Application->ProcessMessages();
  fits("with a bar of two rows");
  Form->SetMenu(nullptr);
  fits("without the bar again");
}

TEST_F(MenuBarTest, AClickOpensTheSubMenuAndItsItemIsChosen) {
  Form->SetMenu(Menu);
  Form->Show();
  Application->ProcessMessages();
  // A sub-menu opened from the bar is announced under the main menu's name, not under that of the
  // bar item.
  Responder.Expect(u"MainMenu").Menu(u"Otvoriť");
  Responder.Expect(u"MainMenu").Menu(u"Prilepiť");
  Responder.Install();
  ClickItem(0);
  Application->ProcessMessages();
  EXPECT_EQ(Events.Log, (std::vector<std::string>{"click:File", "click:Open"}));
  // A sub-menu built when it opens.
  Events.Clear();
  // "Prilepiť" is not in the menu before this click; FillEdit adds it while the sub-menu opens.
  ClickItem(1);
  Application->ProcessMessages();
  EXPECT_TRUE(Responder.Finished()) << Transcript();
  EXPECT_EQ(Events.Log, (std::vector<std::string>{"click:Edit", "click:Paste"}));
  // An item without sub-items is clicked at once.
  Events.Clear();
  ClickItem(2);
  Application->ProcessMessages();
  EXPECT_EQ(Events.Log, std::vector<std::string>{"click:Help"});
  // After the click the bar must be back at rest, with no item lit and no tracking going on.
  EXPECT_EQ(Form->MenuBar()->Hot(), -1);
  EXPECT_FALSE(Form->MenuBar()->Tracking());
}

TEST_F(MenuBarTest, AScriptWorksTheMenuBarOfAModalForm) {
  Form->SetMenu(Menu);
  // Two names are in play: a step for the form picks an item in its bar, and the sub-menu that
  // opens is then answered by a step for the menu. The third step gives a path for the bar, which
  // is refused.
  Responder.Expect(u"Doklady").Menu(u"Editácia");
  Responder.Expect(u"MainMenu").Menu(u"Vystrihnúť");
  Responder.Expect(u"Doklady").Menu(u"Súbor/Otvoriť");
  Responder.Install();
  // The script's failure ends the modal loop and reaches the caller of ShowModal as an exception.
  EXPECT_THROW(Form->ShowModal(), EResponderError);
  EXPECT_NE(Transcript().find("one item at a time"), std::string::npos) << Transcript();
  // The first two steps took effect; the refused path clicked neither of its items.
  EXPECT_EQ(Events.Log, (std::vector<std::string>{"click:Edit", "click:Cut"}));
  TScriptedResponder missing;
  missing.Expect(u"Doklady").Menu(u"Okno");
  missing.Install();
  EXPECT_THROW(Form->ShowModal(), EResponderError);
  EXPECT_NE(U8(missing.Failure()).find("No item 'Okno' in the menu bar"), std::string::npos) << U8(missing.Failure());
  // The responder installed last is removed first; the fixture's own follows in TearDown.
  missing.Uninstall();
}

TEST_F(MenuBarTest, AltF10AndAcceleratorsOpenTheMenusAndArrowsMoveAlongTheBar) {
  Form->SetMenu(Menu);
  // With the focus in an edit, the menu keys have to get past a control that takes keys itself.
  auto* box = new TEdit(Form);
  box->SetParent(Form);
  Form->Show();
  box->SetFocus();
  Application->ProcessMessages();
  struct TCase {
    const char* Name;
    std::function<void()> Press;
    const char16_t* Script;
    std::vector<std::string> Log;
  };
  // A menu opened by key starts with its first row lit: Enter alone chooses it, and one Down leads
  // to the second row. Moving along the bar lights the first row again, so Right and Down end on
  // "Prilepiť". Each sub-menu passed on the way logs a click on its bar item.
  const TCase cases[] = {
      // Alt alone and F10: the first item's sub-menu, its first row lit.
      {"alt", [] { TypeKey(VK_MENU); }, u"key Enter", {"click:File", "click:Open"}},
      {"f10", [] { TypeKey(VK_F10); }, u"key Down\nkey Enter", {"click:File", "click:Quit"}},
      // Alt and an accelerator (automatic ones included).
      {"alt+e", [] { TypeKey('E', {ssAlt}); }, u"key Enter", {"click:Edit", "click:Cut"}},
      // Right moves to the next item's sub-menu, Left back.
      {"right", [] { TypeKey(VK_F10); }, u"key Right\nkey Down\nkey Enter", {"click:File", "click:Edit", "click:Paste"}},
      {"left", [] { TypeKey('E', {ssAlt}); }, u"key Left\nkey Enter", {"click:Edit", "click:File", "click:Open"}},
      // Esc leaves without choosing; Alt with a letter no item has does nothing.
      {"esc", [] { TypeKey(VK_F10); }, u"key Esc", {"click:File"}},
      {"alt+q", [] { TypeKey('Q', {ssAlt}); }, nullptr, {}},
  };
  for (const TCase& c : cases) {
    Events.Clear();
    TScriptedResponder script;
    // Without a script no menu is expected; if one opened, its bar item would show up in the log.
    if (c.Script) {
      String text;
      for (const char16_t* p = c.Script; *p; ++p) text += *p;
      script.Expect(u"MainMenu").Load(text);
    }
    script.Install();
    c.Press();
    Application->ProcessMessages();
    Application->ProcessMessages();
    EXPECT_TRUE(script.Finished()) << c.Name << " " << U8(script.Failure());
    EXPECT_EQ(Events.Log, c.Log) << c.Name;
    // Each case has its own responder, which must be gone before the next one is installed.
    script.Uninstall();
  }
}

TEST_F(MenuBarTest, TheMouseMovesAlongTheBarAndAPressOnTheOpenItemClosesIt) {
  Form->SetMenu(Menu);
  Form->Show();
  Application->ProcessMessages();
  const std::string dir = testing::TempDir();
  Responder.Expect(u"MainMenu").Do(u"draw and move on", [&](TCustomForm* window) {
    EXPECT_EQ(Form->MenuBar()->Hot(), 0);
    Application->ProcessMessages();
    EXPECT_TRUE(SaveWindowToPng(Form->Handle(), rtl::Utf8ToString(dir + "menu_bar.png")));
    EXPECT_TRUE(SaveWindowToPng(window->Handle(), rtl::Utf8ToString(dir + "menu_bar_sub.png")));
    // With a sub-menu open, moving the pointer over the next bar item is enough to switch to it;
    // that menu then meets the second expectation.
    MouseMove(ItemCenter(1));
  });
  Responder.Expect(u"MainMenu").Do(u"press the open item", [&](TCustomForm*) {
    EXPECT_EQ(Form->MenuBar()->Hot(), 1);
    // Only the press is sent here. It closes the menu by itself, and the release follows once the
    // loop has ended.
    MouseDown(ItemCenter(1));
  });
  Responder.Install();
  ClickItem(0);
  Application->ProcessMessages();
  EXPECT_TRUE(Responder.Finished()) << Transcript();
  // Both sub-menus opened, and nothing in them was chosen.
  EXPECT_EQ(Events.Log, (std::vector<std::string>{"click:File", "click:Edit"}));
  MouseUp(ItemCenter(1));
  Application->ProcessMessages();
  EXPECT_TRUE(PathExists(dir + "menu_bar.png"));
  // The bar as painted: the open item lit, the rest in the bar's colour.
  EXPECT_EQ(Form->MenuBar()->Hot(), -1);
}

TEST_F(MenuBarTest, AFormFreedWhileItsMenuIsOpenLeavesNothingBehind) {
  Form->SetMenu(Menu);
  Form->Show();
  Application->ProcessMessages();
  Responder.Expect(u"MainMenu").Do(u"free the form", [&](TCustomForm*) {
    // The form owns the menu whose loop is running at this moment, so the loop has to end without
    // touching the form, the bar or the items again.
    rtl::FreeObject(Form);
    // Keeps TearDown from freeing the form a second time.
    Form = nullptr;
  });
  Responder.Install();
  ClickItem(0);
  Application->ProcessMessages();
  EXPECT_EQ(Form, nullptr);
  EXPECT_EQ(Events.Log, std::vector<std::string>{"click:File"});
}

}  // namespace

// --- the popup menu as a real window ----------------------------------------------

#include <csignal>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/vcl/VclXcb.h"
#include "platform/vcl/VclXvfbSupport.h"

namespace {

using namespace vcl;

// Runs the menus in real windows on an X server, with xdotool as the user. Input arrives from
// another process, so the tests wait for a state with a time limit and do not expect results
// straight after sending.
class VclMenusX11 : public vcltest::X11Test {
 protected:
  // Pops `menu` up; once it shows and has the keyboard, xdotool does what
  // `input` makes of the menu's place on the screen. A watchdog ends the
  // menu's loop should nothing answer it. True when the input ended the
  // menu and xdotool ended with 0.
  bool PopupWithXdotool(TPopupMenu* menu, TPoint at, std::function<std::vector<std::string>(TRect)> input) {
    vcltest::TXdotoolSteps steps(XdotoolPath, Server.Display, 60);
    // The arguments are made late, because the menu's place on the screen is not known until its
    // window is up.
    steps.ThenMade([&] { return input(GetSurfaceRect(menu->MenuWindow()->Handle())); },
                   [&] { return vcltest::MenuUp(menu); });
    // Returns only when the menu has closed, so the steps must be prepared before this call.
    menu->Popup(at.X, at.Y);
    const bool fired = steps.Fired();
    steps.Stop();
    // If the watchdog had to end the menu, the result is false whatever xdotool did.
    return !fired && steps.Run();
  }
};

TEST_F(VclMenusX11, APopupMenuIsARealWindowThatKeysAndTheMouseDrive) {
  vcltest::TRecorder events;
  auto* form = new TForm;
  form->SetCaption(u"Doklady");
  form->SetBounds(100, 100, 320, 200);
  auto* menu = new TPopupMenu(form);
  menu->SetName(u"DocumentMenu");
  auto add = [&](TMenuItem* parent, StringView name, StringView caption) {
    auto* item = new TMenuItem(form);
    item->SetName(name);
    item->SetCaption(caption);
    item->OnClick = rtl::MethodOf<&vcltest::TRecorder::Click>(&events);
    parent->Add(item);
    return item;
  };
  add(menu->Items(), u"Copy", u"&Kopírovať");
  TMenuItem* view = add(menu->Items(), u"View", u"&Zobrazenie");
  for (const char16_t* name : {u"Small", u"Medium", u"Large"}) {
    TMenuItem* item = add(view, name, name);
    // No group index is set; siblings with the same default index still form one group, as the
    // checks below show.
    item->SetRadioItem(true);
    item->SetAutoCheck(true);
  }
  view->Items(1)->SetChecked(true);
  form->Show();
  ASSERT_TRUE(Application->ProcessMessagesUntil([&] { return form->Active(); }, 10000));
  // The window is found by its caption, so this text has to match the one set above.
  ASSERT_TRUE(FocusWindow("Doklady"));

  // Keys: End to "Zobrazenie", Right opens its sub-menu, End, Return.
  EXPECT_TRUE(PopupWithXdotool(menu, TPoint(150, 150), [](TRect) {
    // The delay gives the sub-menu 40 milliseconds between keys to open. The first End reaches
    // "Zobrazenie", the second the last radio item.
    return std::vector<std::string>{"key", "--delay", "40", "End", "Right", "End", "Return"};
  }));
  // The clicks may still be on their way when the menu has closed. If the wait runs out, the
  // comparison below reports what did arrive.
  Application->ProcessMessagesUntil([&] { return events.Log.size() >= 2; }, 10000);
  EXPECT_EQ(events.Log, (std::vector<std::string>{"click:View", "click:Large"}));
  EXPECT_TRUE(view->Items(2)->Checked());
  EXPECT_FALSE(view->Items(1)->Checked());

  // The mouse: a click on the first item.
  events.Clear();
  // A point 30 pixels in and 10 down from the menu's corner falls on its first row.
  EXPECT_TRUE(PopupWithXdotool(menu, TPoint(150, 150),
                               [](TRect shown) { return vcltest::ClickArgs(TPoint(shown.Left + 30, shown.Top + 10)); }));
  Application->ProcessMessagesUntil([&] { return !events.Log.empty(); }, 10000);
  EXPECT_EQ(events.Log, std::vector<std::string>{"click:Copy"});

  rtl::FreeObject(form);
}

TEST_F(VclMenusX11, AMenuBarShowsAboveTheClientAreaAndOpensByMouseAndKeys) {
  vcltest::TRecorder events;
  auto* form = new TForm;
  form->SetCaption(u"Faktury");
  form->SetBounds(100, 100, 360, 220);
  auto* menu = new TMainMenu(form);
  menu->SetName(u"FormMenu");
  auto add = [&](TMenuItem* parent, StringView name, StringView caption) {
    auto* item = new TMenuItem(form);
    item->SetName(name);
    item->SetCaption(caption);
    item->OnClick = rtl::MethodOf<&vcltest::TRecorder::Click>(&events);
    parent->Add(item);
    return item;
  };
  TMenuItem* file = add(menu->Items(), u"File", u"Súbor");
  add(file, u"Open", u"Otvoriť");
  add(file, u"Quit", u"Koniec");
  TMenuItem* edit = add(menu->Items(), u"Edit", u"Editácia");
  add(edit, u"Cut", u"Vystrihnúť");
  add(edit, u"Paste", u"Prilepiť");
  form->SetMenu(menu);
  form->Show();
  ASSERT_TRUE(Application->ProcessMessagesUntil([&] { return form->Active(); }, 10000));
  ASSERT_TRUE(FocusWindow("Faktury"));
  // The display's window holds the bar and the client area.
  const TRect surface = GetSurfaceRect(form->Handle());
  // The real window holds both parts, so its height is the client height plus the band.
  EXPECT_EQ(surface.Height(), form->ClientHeight() + GetMenuBarHeight(form->Handle()));
  const TRect second = form->MenuBar()->ItemScreenRect(1);
  // Keys go to the focused window (the open menu's): xdotool is given no
  // window for them, so a key released after the menu closed is harmless.
  // Each key waits until the menu the step before opened shows and has the
  // keyboard; should a menu never get its keys, its loop is ended.

  // A click on "Editácia", then Down Down Return in its menu.
  {
    vcltest::TXdotoolSteps steps(XdotoolPath, Server.Display);
    // A menu opened by the mouse has no row lit: the first Down reaches "Vystrihnúť", the second
    // "Prilepiť".
    steps.Then(vcltest::ClickArgs(TPoint((second.Left + second.Right) / 2, second.Top + 5)))
        .ThenInNewWindow({"key", "--delay", "40", "Down", "Down", "Return"});
    EXPECT_TRUE(steps.Run([&] { return events.Log.size() >= 2; }));
  }
  EXPECT_EQ(events.Log, (std::vector<std::string>{"click:Edit", "click:Paste"}));

  // Alt and the automatic accelerator of "Súbor", then Right to the next
  // item's menu and Return on its first row.
  events.Clear();
  ASSERT_TRUE(FocusWindow("Faktury"));
  {
    vcltest::TXdotoolSteps steps(XdotoolPath, Server.Display);
    // Opened by key, each menu starts on its first row, so Return after Right picks "Vystrihnúť"
    // without a Down. Each key waits for the menu opened by the one before it.
    steps.Then({"key", "alt+s"}).ThenInNewWindow({"key", "Right"}).ThenInNewWindow({"key", "Return"});
    EXPECT_TRUE(steps.Run([&] { return events.Log.size() >= 3; }));
  }
  EXPECT_EQ(events.Log, (std::vector<std::string>{"click:File", "click:Edit", "click:Cut"}));

  // F10 opens the first item's menu; Down and Return choose its second row.
  events.Clear();
  ASSERT_TRUE(FocusWindow("Faktury"));
  // One Down is enough here, as F10 opens the menu with its first row already lit.
  EXPECT_TRUE(MenuKeys("F10", {"--delay", "40", "Down", "Return"}, [&] { return events.Log.size() >= 2; }));
  EXPECT_EQ(events.Log, (std::vector<std::string>{"click:File", "click:Quit"}));

  rtl::FreeObject(form);
}

}  // namespace

// --- menus and action lists in the component stream ----------------------------

#include <cstring>
#include <string>

#include "platform/classes/ClassesFiler.h"
#include "platform/classes/ClassesFilerText.h"
#include "platform/rtl/RtlClasses.h"

namespace {

using namespace vcl;

// Plain pointers into one component tree: the form owns the rest, so freeing Form releases
// everything and leaves the other pointers dangling.
struct TMenuStreamForm {
  TForm* Form;
  TActionList* List;
  TAction* Save;
  TAction* Print;
  TMainMenu* Menu;
  TPopupMenu* Popup;
};

// A form with an action list of two actions, a main menu with a sub-menu
// whose first item runs an action, and a popup menu.
TMenuStreamForm NewMenuStreamForm() {
  TMenuStreamForm f{};
  f.Form = rtl::NewObject<TForm>(nullptr);
  f.Form->SetName(u"Root");
  f.List = new TActionList(f.Form);
  f.List->SetName(u"Akcie");
  f.Save = new TAction(f.Form);
  f.Save->SetName(u"actSave");
  f.Save->SetCaption(u"&Uložiť");
  f.Save->SetShortCut(TShortCut(0x4000 | 'S'));
  f.Save->SetCategory(u"Súbor");
  f.Print = new TAction(f.Form);
  f.Print->SetName(u"actPrint");
  f.Print->SetCaption(u"&Tlač");
  // The disabled state and the other unusual settings here are deliberate values that a reader
  // falling back to defaults would lose.
  f.Print->SetEnabled(false);
  f.Print->SetActionList(f.List);
  f.Save->SetActionList(f.List);  // after Print: the list's order is kept
  f.Menu = new TMainMenu(f.Form);
  f.Menu->SetName(u"Menu");
  f.Menu->SetAutoMerge(true);
  TMenuItem* file = NewItem(f.Form, u"miFile", u"&Súbor");
  f.Menu->Items()->Add(file);
  // The caption stays empty here; the action supplies it in the next step, which is why the stream
  // must not hold it for this item.
  TMenuItem* save = NewItem(f.Form, u"miSave", u"");
  save->SetAction(f.Save);
  TMenuItem* quit = NewItem(f.Form, u"miQuit", u"&Koniec");
  // The shortcut, group, radio and checked settings sit on one item, so the reading test can check
  // them together.
  quit->SetShortCut(TShortCut(0x8000 | 'X'));
  quit->SetGroupIndex(2);
  quit->SetRadioItem(true);
  quit->SetChecked(true);
  file->Add({save, quit});
  f.Menu->Items()->Add(NewItem(f.Form, u"miHelp", u"&Pomoc"));
  f.Popup = new TPopupMenu(f.Form);
  f.Popup->SetName(u"Popup");
  f.Popup->SetAutoPopup(false);
  f.Popup->Items()->Add(NewItem(f.Form, u"miCopy", u"&Kopírovať"));
  return f;
}

TEST(VclMenusStream, MenusAndActionListsReadBackWithTheirItemsAndActions) {
  UseHeadlessBackend();
  // Another test in the same process may have registered the form class already.
  if (!GetClass(u"TForm")) RegisterClass(TForm::StaticClass());
  for (const char16_t* name : {u"TActionList", u"TAction", u"TMainMenu", u"TPopupMenu", u"TMenuItem"})
    EXPECT_NE(GetClass(name), nullptr) << rtl::StringToUtf8(name) << " is registered by its unit";
  TMenuStreamForm f = NewMenuStreamForm();
  const std::string text = rtl::StringToUtf8(ComponentToText(f.Form));
  // Items nest under their menu and their parent item; the actions under
  // their list; an item's caption that its action supplies is not written.
  const size_t menuAt = text.find("component Menu: TMainMenu");
  ASSERT_NE(menuAt, std::string::npos) << text;
  // Each search starts at the hit before it, so finding all three proves their order in the text.
  const size_t fileAt = text.find("object miFile: TMenuItem", menuAt);
  ASSERT_NE(fileAt, std::string::npos) << text;
  const size_t saveAt = text.find("object miSave: TMenuItem", fileAt);
  ASSERT_NE(saveAt, std::string::npos) << text;
  EXPECT_NE(text.find("Action = actSave", saveAt), std::string::npos) << text;
  // The search starts behind the menu item, so the action's own caption earlier in the text does
  // not count.
  EXPECT_EQ(text.find("Caption = '&Uložiť'", saveAt), std::string::npos) << "the action's caption\n" << text;
  EXPECT_NE(text.find("object actPrint: TAction", text.find("component Akcie: TActionList")), std::string::npos)
      << text;
  // Items are owned by the form too; written as its direct components as well, they would be read
  // twice.
  EXPECT_EQ(text.find("component miFile"), std::string::npos) << text;

  rtl::TMemoryStream stream;
  WriteComponentToStream(&stream, f.Form);
  stream.SetPosition(0);
  // With no root given, the reader creates the form itself from its registered class.
  TComponent* read = ReadComponentFromStream(&stream, nullptr);
  auto* list = dynamic_cast<TActionList*>(read->FindComponent(u"Akcie"));
  auto* menu = dynamic_cast<TMainMenu*>(read->FindComponent(u"Menu"));
  auto* popup = dynamic_cast<TPopupMenu*>(read->FindComponent(u"Popup"));
  ASSERT_TRUE(list && menu && popup);
  ASSERT_EQ(list->ActionCount(), 2);
  // Print joined the list first although Save was created first, so the stream must follow the
  // list and not the order of creation.
  EXPECT_EQ(list->Actions(0)->Name(), u"actPrint");
  EXPECT_EQ(list->Actions(1)->Name(), u"actSave");
  auto* save = dynamic_cast<TAction*>(list->Actions(1));
  ASSERT_NE(save, nullptr);
  EXPECT_EQ(save->ShortCut(), TShortCut(0x4000 | 'S'));
  EXPECT_EQ(save->Category(), u"Súbor");
  EXPECT_FALSE(dynamic_cast<TAction*>(list->Actions(0))->Enabled());
  EXPECT_TRUE(menu->AutoMerge());
  EXPECT_FALSE(popup->AutoPopup());
  ASSERT_EQ(menu->Items()->Count(), 2);
  TMenuItem* file = menu->Items()->Items(0);
  EXPECT_EQ(file->Name(), u"miFile");
  // For the stream, the parent of a top-level item is the menu itself, not the hidden root item
  // that Items() returns; deeper items name their parent item.
  EXPECT_EQ(file->GetParentComponent(), menu);
  EXPECT_EQ(menu->Items()->Items(1)->Name(), u"miHelp");
  ASSERT_EQ(file->Count(), 2);
  // The link must lead to the action that was read with this form, not to the one in the original.
  EXPECT_EQ(file->Items(0)->Action(), save);
  EXPECT_EQ(file->Items(0)->Caption(), u"&Uložiť");
  EXPECT_EQ(file->Items(0)->GetParentComponent(), file);
  TMenuItem* quit = file->Items(1);
  EXPECT_EQ(quit->ShortCut(), TShortCut(0x8000 | 'X'));
  EXPECT_EQ(quit->GroupIndex(), 2);
  EXPECT_TRUE(quit->RadioItem() && quit->Checked());
  ASSERT_EQ(popup->Items()->Count(), 1);
  EXPECT_EQ(popup->Items()->Items(0)->Caption(), u"&Kopírovať");
  EXPECT_EQ(read->ComponentCount(), f.Form->ComponentCount()) << "nothing made twice";

  rtl::TMemoryStream again;
  // Writing the copy again must give the same bytes, which also catches differences in properties
  // that the checks above do not name.
  WriteComponentToStream(&again, read);
  EXPECT_EQ(again.Size(), stream.Size());
  EXPECT_EQ(0, std::memcmp(again.Memory(), stream.Memory(), size_t(stream.Size())));

  // Read into a form that already holds the same menu and list (as its
  // constructor made them): nothing joins twice.
  TMenuStreamForm built = NewMenuStreamForm();
  // The first reading moved the position, so the stream is rewound before it is read again.
  stream.SetPosition(0);
  ReadComponentIntoRoot(&stream, built.Form);
  // Existing components are matched and updated; had the reader added them again, these counts
  // would be doubled.
  EXPECT_EQ(built.Menu->Items()->Count(), 2);
  EXPECT_EQ(built.Menu->Items()->Items(0)->Count(), 2);
  EXPECT_EQ(built.List->ActionCount(), 2);
  rtl::FreeObject(built.Form);
  rtl::FreeObject(read);
  rtl::FreeObject(f.Form);
}

}  // namespace
