// The product page control: ShowPage and SetPageVisible with their
// events, the effective active page, actions by page, pages whose frames
// hear leaving and entering and become read-only by the form's edit state,
// tab accelerators a focused control may keep, navigators hidden on
// inactive pages, the active page across a new window, the owner-drawn
// tabs, frames that fail to go when their page goes, and the mark on the
// selected tab while the keyboard is on the tab row, in both looks.
#include "base/lib/cmpl/uZtPageControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "base/lib/cmpl/uZtDBNavigator.h"
#include "platform/graphics/GfxFonts.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclBackend.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclResponder.h"
#include "platform/vcl/VclStdCtrls.h"
#include "platform/vcl/VclTestSupport.h"
#include "platform/vcl/VclWindows.h"
#include "zt/zcl/ZclTestSupport.h"
#include "zt/zcl/iControls.h"
#include "zt/zcl/iFrame.h"
#include "zt/zcl/uZCLAction.h"
#include "zt/zcl/uZtActionListController.h"
#include "zt/zrl/ZrlScratch.h"

namespace {

using namespace zt;
using namespace zcltest;
using TPageLog = std::vector<std::string>;

// A frame controller that is its own frame and writes what it hears.
class TLoggingPageFrame : public rtl::TInterfacedObject,
                          public virtual IZtFrameController,
                          public virtual IZtFrame,
                          public virtual IZtDisposable {
 public:
  ZT_INTERFACE_TABLE(rtl::TInterfacedObject, IZtFrameController, IZtFrame, IZtDisposable)
  TLoggingPageFrame(std::string name, TPageLog* log) : fName(std::move(name)), fLog(log) {}
  // The answer CanLeave gives. With false, ShowPage stops on the old page and returns false.
  bool MayLeave = true;
  // Makes Dispose throw, but only after it has written its log entry, so a test can still prove
  // that Dispose was reached.
  bool RefusesToGo = false;

  IPtr<IZtFrameController> New() override { return nullptr; }
  IPtr<IZtFrameController> New(const String&) override { return nullptr; }
  void Remove(IZtFrameController*) override {}
  void Remove(IZtFrame*) override {}
  void Add(IZtFrame*) override {}
  IPtr<IZtFrame> Add(const String&, IZtWinControl*, const TGUID&, std::span<const IPtr<IInterface>>,
                     vcl::TDataSource*, const TGUID&, IZtFrameDataStamp*) override {
    return nullptr;
  }
  bool GetIsInteractive() override { return true; }
  void SetIsInteractive(bool) override {}
  void FormShow() override {}
  IPtr<IZtFrame> FindFrame(const String&) override { return nullptr; }
  IPtr<IZtFrame> FrameByName(const String&) override { return nullptr; }

  // Frames and the fixture's event handlers write into one log, so a test can compare the order of
  // frame calls and control events in a single list.
  void Activate() override { fLog->push_back("activate " + fName); }
  void Deactivate() override { fLog->push_back("deactivate " + fName); }
  bool GetActivated() override { return false; }
  void Refresh() override {}
  String GetName() override { return rtl::Utf8ToString(fName); }
  void SetName(const String&) override {}
  void LoadProperties(TZtParameters*) override {}
  void SaveProperties(TZtParameters*) override {}
  void ResetToDefault() override {}
  bool GetReadOnly() override { return false; }
  // Logs the value handed in and stores nothing; GetReadOnly goes on answering false, so tests
  // must read the edit state from the log.
  void SetReadOnly(bool readOnly) override { fLog->push_back(std::string(readOnly ? "read-only " : "editable ") + fName); }
  void FocusControl(vcl::TDataSource*, const String&, bool&) override {}
  bool CanLeave() override {
    // Written before the answer is given, so a refused leave also shows up as "can leave".
    fLog->push_back("can leave " + fName);
    return MayLeave;
  }
  void Resync() override {}
  void SetFirstFocus() override {}
  void Dispose() override {
    fLog->push_back("dispose " + fName);
    // The exception text carries the frame's name, which lets the test tell from the log whose
    // disposal failed.
    if (RefusesToGo) throw rtl::Exception(u"the host form refuses to go: " + GetName());
  }

 private:
  std::string fName;
  // Not owned. The log must outlive the frame, because Dispose still writes to it while the form
  // is being torn down.
  TPageLog* fLog;
};

// A form that says whether editing is allowed.
class TEditStateForm : public vcl::TForm, public virtual IZtEditState {
 public:
  ZT_INTERFACE_TABLE(vcl::TForm, IZtEditState)
  explicit TEditStateForm(vcl::TComponent* owner) : vcl::TForm(owner) {}
  // Read through IZtEditState when a page is shown: false makes the arriving frame "read-only",
  // true makes it "editable".
  bool Editable = true;
  bool EditingAllowed() override { return Editable; }
};

// An edit that keeps Alt plus a character for itself.
class TKeepsHotKeysEdit : public vcl::TEdit, public virtual IZtNoProcessTabHotKey {
 public:
  // The class overrides nothing. Carrying the interface is enough to make the page control leave
  // Alt plus a character alone while this edit has the focus.
  ZT_INTERFACE_TABLE(vcl::TEdit, IZtNoProcessTabHotKey)
  using vcl::TEdit::TEdit;
};

// Builds a form with one page control and three pages, each with a logging frame. The form owns
// the control and the pages, so the raw pointers to them are valid only while the form lives and
// the object has not been freed by the test itself.
class ZtPageControlTest : public ::testing::Test {
 public:
  void SetUp() override {
    vcl::UseHeadlessBackend();
    Form = Make<TEditStateForm>(nullptr);
    Form->SetBounds(0, 0, 400, 300);
    Control = rtl::NewObject<TZtPageControl>(Form.get());
    Control->SetParent(Form.get());
    Control->SetBounds(10, 10, 380, 250);
    for (const char16_t* name : {u"Page1", u"Page2", u"Page3"}) {
      auto* sheet = rtl::NewObject<TZtTabSheet>(Form.get());
      sheet->SetName(name);
      // The names give "&Page1", "&Page2" and "&Page3", so all three tabs share the accelerator P.
      // The Alt test relies on this to check which of them wins.
      sheet->SetCaption(String(u"&") + name);
      sheet->SetPageControl(Control);
      // The fixture keeps its own reference to each frame, so a test can set the flags of a frame
      // and free its page without losing the frame object.
      Frames.push_back(IPtr<TLoggingPageFrame>(rtl::NewObject<TLoggingPageFrame>(rtl::StringToUtf8(name), &Log)));
      sheet->SetFrameController(Frames.back().get());
    }
    // The first page is made active before the events are connected, and the log is cleared at the
    // end, so each test starts on Page1 with an empty log.
    Control->SetActivePage(Control->GetPage(0));
    Control->OnChanging = rtl::MethodOf<&ZtPageControlTest::Changing>(this);
    Control->OnChange = rtl::MethodOf<&ZtPageControlTest::Changed>(this);
    Log.clear();
  }
  // Frees the form while Log and Frames still exist, since the frames are disposed with their
  // pages and write to the log as they go.
  void TearDown() override { Form.reset(); }
  void Changing(rtl::TObject*, bool& allow) {
    // Logged whatever the answer is, so a change refused by the event still leaves "changing"
    // behind.
    Log.push_back("changing");
    allow = Allow;
  }
  void Changed(rtl::TObject*) { Log.push_back("change"); }
  void Veto(rtl::TObject*, TZtTabSheet*, bool& can) { can = false; }
  TZtTabSheet* Page(Integer i) { return Control->GetPage(i); }

  // Declared before Frames and Form, and therefore destroyed after them; the frames hold a pointer
  // to it.
  TPageLog Log;
  bool Allow = true;
  std::vector<IPtr<TLoggingPageFrame>> Frames;
  TOwned<TEditStateForm> Form;
  TZtPageControl* Control = nullptr;
};

TEST_F(ZtPageControlTest, ShowPageAsksTheEventsAndTellsTheFrames) {
  // Showing the page that is already active counts as success, though neither the events nor the
  // frame are asked.
  EXPECT_TRUE(Control->ShowPage(Page(0)));
  EXPECT_TRUE(Log.empty()) << "the active page fires nothing";

  Frames[0]->MayLeave = false;
  EXPECT_FALSE(Control->ShowPage(Page(1)));
  EXPECT_EQ(Control->ActivePage(), Page(0));
  // The event is asked first and the frame second. The refusal ends the switch there, so Page1 is
  // never deactivated and no "change" follows.
  EXPECT_EQ(Log, (TPageLog{"changing", "can leave Page1"}));

  Log.clear();
  Frames[0]->MayLeave = true;
  Allow = false;
  EXPECT_FALSE(Control->ShowPage(Page(1)));
  EXPECT_EQ(Control->ActivePage(), Page(0));

  Log.clear();
  Allow = true;
  Form->Editable = false;
  EXPECT_TRUE(Control->ShowPage(Page(2)));
  EXPECT_EQ(Control->ActivePage(), Page(2));
  // The old frame is asked and deactivated before "change"; the new one gets its edit state before
  // it is activated, so it already knows whether it may be edited when it wakes. Page1 gets no
  // "read-only" entry, as the state goes to the arriving page.
  EXPECT_EQ(Log, (TPageLog{"changing", "can leave Page1", "deactivate Page1", "change", "read-only Page3",
                           "activate Page3"}));

  // Through the framework interface the same road.
  Log.clear();
  Form->Editable = true;
  IPtr<IZCLPageControl> intf;
  ASSERT_TRUE(Supports<IZCLPageControl>(static_cast<rtl::TObject*>(Control), intf));
  IPtr<IZCLTabSheet> sheet;
  ASSERT_TRUE(Supports<IZCLTabSheet>(static_cast<rtl::TObject*>(Page(1)), sheet));
  // Here the page is passed as an interface, and the log must match that of ShowPage step for
  // step, with Page3 now the page being left.
  EXPECT_TRUE(intf->ZtSetActivePage(sheet.get()));
  EXPECT_EQ(Log, (TPageLog{"changing", "can leave Page3", "deactivate Page3", "change", "editable Page2",
                           "activate Page2"}));
}

TEST_F(ZtPageControlTest, AnOnlyPageWithAHiddenTabIsTheEffectiveActivePage) {
  // With no active page set, an effective one can come only from a page that is visible although
  // its tab is hidden.
  Control->SetActivePage(static_cast<TZtTabSheet*>(nullptr));
  EXPECT_EQ(GetEffectiveActivePage(Control), nullptr);
  Page(1)->SetTabVisible(false);
  EXPECT_EQ(GetEffectiveActivePage(Control), nullptr) << "only a page that shows counts";
  Page(1)->SetVisible(true);
  EXPECT_EQ(GetEffectiveActivePage(Control), Page(1));
  EXPECT_TRUE(IsImplicitActivePage(Control, Page(1)));
  Log.clear();
  // The implicit active page is treated like a truly active one: success without events or calls
  // to its frame.
  EXPECT_TRUE(Control->ShowPage(Page(1)));
  EXPECT_TRUE(Log.empty());

  auto* action = rtl::NewObject<TZCLAction>(Form.get());
  // Passed by reference and still true before the second call, so the false found afterwards was
  // set by PrepareActionByPage for the category "Page1", which does not name the implicit page.
  bool active = true;
  action->SetCategory(u"Page2");
  Control->PrepareActionByPage(nullptr, action, active);
  EXPECT_TRUE(active);
  action->SetCategory(u"Page1");
  Control->PrepareActionByPage(nullptr, action, active);
  EXPECT_FALSE(active);

  // A second visible page with a hidden tab makes the choice ambiguous, and the answer goes back
  // to null instead of the first of the two.
  Page(2)->SetTabVisible(false);
  Page(2)->SetVisible(true);
  EXPECT_EQ(GetEffectiveActivePage(Control), nullptr) << "two such pages: none";
  EXPECT_THROW(GetEffectiveActivePage(nullptr), rtl::EAssertionFailed);
}

TEST_F(ZtPageControlTest, CategoriesNameThePagesOfAnAction) {
  // A category is a list of whole page names, compared without regard to case. Comma, semicolon,
  // brackets and the section sign all separate names, so "(Page1);[x]" holds Page1, while "Page10"
  // does not match Page1. The star stands for every page only when it is the whole category: "*
  // Page2" does not match Page1. An empty category matches no page here.
  const struct {
    const char16_t *Page, *Category;
    bool Matches;
  } cases[] = {
      {u"Page1", u"*", true},         {u"page1", u"Page1, Page2", true}, {u"PAGE2", u"Page1, Page2", true},
      {u"Page3", u"Page1, Page2", false}, {u"Page1", u"", false},          {u"Page1", u"(Page1);[x]", true},
      {u"Page1", u"Page10", false},   {u"Page1", u"* Page2", false},     {u"Strana", u"a\u00A7Strana", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PageMatchesCategory(c.Page, c.Category), c.Matches)
        << rtl::StringToUtf8(c.Page) << " / " << rtl::StringToUtf8(c.Category);
}

TEST_F(ZtPageControlTest, SetPageVisibleHidesTheActivePageAfterMovingAway) {
  // The result tells whether the visibility was changed, so asking for the state the page already
  // has gives false.
  EXPECT_FALSE(Control->SetPageVisible(Page(1), true)) << "already visible";
  Control->ShowPage(Page(1));
  // Page2 is active at this point, so the control has to move to another page before the tab can
  // disappear.
  EXPECT_TRUE(Control->SetPageVisible(Page(1), false));
  EXPECT_FALSE(Page(1)->TabVisible());
  EXPECT_EQ(Control->ActivePage(), Page(0)) << "the previous page with a visible tab";

  // The handler clears its can argument whatever page it is asked about, so the tab hidden above
  // has to stay hidden.
  Control->OnSetPageVisible = rtl::MethodOf<&ZtPageControlTest::Veto>(this);
  EXPECT_FALSE(Control->SetPageVisible(Page(1), true)) << "a veto is no success";
  EXPECT_FALSE(Page(1)->TabVisible());
}

TEST_F(ZtPageControlTest, AltWithATabsAcceleratorSwitchesUnlessTheFocusedControlKeepsIt) {
  auto* plain = rtl::NewObject<vcl::TEdit>(Form.get());
  plain->SetParent(Page(0));
  auto* keeper = rtl::NewObject<TKeepsHotKeysEdit>(Form.get());
  keeper->SetParent(Page(0));
  keeper->SetTop(40);
  // The form has to be on screen before the edits can take the focus, on which the answer to the
  // accelerator depends.
  Form->Show();
  auto alt = [&](char16_t ch) {
    // Zero-initialized, so Result stays 0 unless the control handles the character; 1 means it was
    // taken.
    vcl::TMessage m{};
    m.Msg = vcl::CM_DIALOGCHAR;
    m.WParam = vcl::WPARAM(ch);
    Control->Dispatch(m);
    return m.Result;
  };
  keeper->SetFocus();
  EXPECT_EQ(alt(u'P'), 0);
  EXPECT_EQ(Control->ActivePage(), Page(0));

  Control->ShowPage(Page(0));
  plain->SetFocus();
  Log.clear();
  // Lower case matches the capital P of the captions. All three tabs qualify and the first is
  // taken, which is already active: the key counts as handled although the page stays the same.
  EXPECT_EQ(alt(u'p'), 1);
  EXPECT_EQ(Control->ActivePage(), Page(0)) << "the first tab with that accelerator";
  Log.clear();
  // Without an ampersand Page1 loses its accelerator, and D then belongs to the second page alone.
  Page(0)->SetCaption(u"Prvá");
  Page(1)->SetCaption(u"&Druhá");
  EXPECT_EQ(alt(u'd'), 1);
  EXPECT_EQ(Control->ActivePage(), Page(1));
  // The accelerator runs through the same questions and notifications as ShowPage, so a frame or
  // the event can be asked before the page is left.
  EXPECT_EQ(Log, (TPageLog{"changing", "can leave Page1", "deactivate Page1", "change", "editable Page2",
                           "activate Page2"}));
}

TEST_F(ZtPageControlTest, NavigatorsShowOnlyOnTheActivePage) {
  auto* panel = rtl::NewObject<vcl::TPanel>(Form.get());
  // The navigator sits inside a panel, so the page control has to look below the direct children
  // of a page to find it.
  panel->SetParent(Page(1));
  auto* navigator = rtl::NewObject<TZtCustomDBNavigator>(Form.get());
  navigator->SetParent(panel);
  auto* first = rtl::NewObject<TZtCustomDBNavigator>(Form.get());
  first->SetParent(Page(0));
  Form->Show();
  // Page3 holds no navigator, so both must be hidden now; showing Page2 next brings back only its
  // own.
  Control->ShowPage(Page(2));
  EXPECT_FALSE(navigator->Visible());
  EXPECT_FALSE(first->Visible());
  Control->ShowPage(Page(1));
  EXPECT_TRUE(navigator->Visible());
  EXPECT_FALSE(first->Visible());
}

TEST_F(ZtPageControlTest, ANewWindowKeepsTheActivePage) {
  Form->Show();
  Control->ShowPage(Page(2));
  // Drops the window, and HandleNeeded makes the new one at once. The active page has to be
  // carried over, and with all tabs visible its tab index is 2.
  Control->RecreateWnd();
  Control->HandleNeeded();
  EXPECT_EQ(Control->ActivePage(), Page(2));
  EXPECT_EQ(Control->TabIndex(), 2);
}

TEST_F(ZtPageControlTest, ControllersAreDisposedWithTheirHolders) {
  Log.clear();
  // Freeing a page disposes its controller even though the fixture still holds a reference to it.
  // The log has one entry: the frames of the other pages are not touched.
  rtl::FreeObject(Page(1));
  EXPECT_EQ(Log, (TPageLog{"dispose Page2"}));
}

// A frame whose host form fails to go when its page or page control goes
// is logged, and the holder goes all the same: a destructor raises nothing.
TEST_F(ZtPageControlTest, AFrameThatFailsToGoIsLoggedWhenItsHolderGoes) {
  zrltest::ScopedEnv ods(u"PLAVEX_ODS", u"1");
  // The cases run in order and the page control has to come last, because Page() reaches the
  // sheets through it and Control dangles once it is freed.
  const struct {
    const char* Holder;
    std::function<void()> Free;
    const char* Logged;
    const char* Reason;
  } cases[] = {
      {"tab sheet", [&] { rtl::FreeObject(Page(1)); }, "Error in TZtTabSheet.Dispose", "the host form refuses to go: Page2"},
      {"page control",
       [&] {
         // This frame belongs to the control itself, not to a page, and is not kept in Frames, so
         // the test must not touch it after the control is freed. It is judged by the log entry
         // alone.
         auto* frame = rtl::NewObject<TLoggingPageFrame>("Control", &Log);
         frame->RefusesToGo = true;
         Control->SetFrameController(frame);
         rtl::FreeObject(Control);
       },
       "Error in TZtCustomPageControl.Dispose", "the host form refuses to go: Control"},
  };
  Frames[1]->RefusesToGo = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Holder);
    // Captured around the freeing only, so the texts searched for below come from this holder.
    testing::internal::CaptureStderr();
    c.Free();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(c.Logged), std::string::npos) << log;
    EXPECT_NE(log.find(c.Reason), std::string::npos) << log;
  }
  EXPECT_NE(std::find(Log.begin(), Log.end(), "dispose Control"), Log.end());
}

// The actions of the three pages and the keys that run them.
struct TPageActionsLog {
  std::vector<std::string> Ran;
  void Executed(rtl::TObject* sender) {
    Ran.push_back(rtl::StringToUtf8(static_cast<vcl::TComponent*>(sender)->Name()));
  }
};

TEST_F(ZtPageControlTest, TheShownPagesActionTakesAKeyAHiddenPageAlsoHas) {
  // The actions keep a pointer to this local object and live until the form goes in TearDown, so
  // none of them may be executed after the test body ends.
  TPageActionsLog ran;
  auto* list = new vcl::TActionList(Form.get());
  const auto action = [&](const char16_t* name, const char16_t* category, Word key) {
    auto* a = new TZCLAction(Form.get());
    a->SetName(name);
    a->SetCategory(category);
    a->SetShortCut(vcl::ShortCut(key, {}));
    a->SetOnExecute(rtl::MethodOf<&TPageActionsLog::Executed>(&ran));
    // Joins the list last, when name, category and key are set. The list order is therefore the
    // order of the calls below, which the cases depend on.
    a->SetActionList(list);
    return a;
  };
  // The hidden pages' actions stand first in the list.
  TZCLAction* save2 = action(u"save2", u"Page2", vcl::VK_F5);
  // No other action uses F2, so it keeps working although Page2 is hidden.
  action(u"only2", u"Page2", vcl::VK_F2);
  TZCLAction* save1 = action(u"save1", u"Page1", vcl::VK_F5);
  TZCLAction* print3 = action(u"print3", u"Page3", vcl::VK_F3);
  TZCLAction* print1 = action(u"print1", u"Page1", vcl::VK_F3);
  // The star makes this action active on all pages. On Page3 it shares F4 with close3, and being
  // listed first it is the one that runs.
  action(u"close", u"*", vcl::VK_F4);
  action(u"close3", u"Page3", vcl::VK_F4);
  auto* controller = new TZtActionListController(Form.get());
  controller->SetActionList(list);
  // From here on the control withholds the key of a hidden page's action when an action of the
  // shown page has the same one; the withheld shortcut reads as 0.
  Control->SetActionListController(controller);

  const struct {
    Integer Page;
    Word Key;
    const char* Runs;  // "" nothing
    const char* Why;
  } cases[] = {
      {0, vcl::VK_F5, "save1", "the shown page's action, though a hidden one stands first"},
      {1, vcl::VK_F5, "save2", "the other page shown"},
      {0, vcl::VK_F2, "only2", "a key the shown page lacks stays with the hidden page's action"},
      {0, vcl::VK_F3, "print1", "the shown page's action, listed after the hidden one"},
      {2, vcl::VK_F3, "print3", "the key back with its page"},
      {2, vcl::VK_F4, "close", "an action of every page is active on each"},
      {0, vcl::VK_F4, "close", "and alone with its key elsewhere"},
  };
  // The rows share one control and one list, so they also check that withheld keys come back: F5
  // runs save1 on Page1 and then save2 once Page2 is shown.
  for (const auto& c : cases) {
    ASSERT_TRUE(Control->ShowPage(Page(c.Page)));
    ran.Ran.clear();
    vcl::TMessage key{vcl::WM_KEYDOWN, rtl::NativeUInt(c.Key), 0, 0};
    const bool handled = Form->IsShortCut(key);
    EXPECT_EQ(handled, *c.Runs != 0) << c.Why;
    EXPECT_EQ(ran.Ran, *c.Runs ? std::vector<std::string>{c.Runs} : std::vector<std::string>{}) << c.Why;
  }

  // The shown page's action disabled: the key runs nothing, also after the
  // hidden one is disabled and enabled again.
  ASSERT_TRUE(Control->ShowPage(Page(0)));
  // A disabled action still claims its key for the shown page, so F5 must not fall through to
  // save2 on the hidden one. Toggling save2 must not hand it the key either.
  save1->SetEnabled(false);
  save2->SetEnabled(false);
  save2->SetEnabled(true);
  ran.Ran.clear();
  vcl::TMessage f5{vcl::WM_KEYDOWN, vcl::VK_F5, 0, 0};
  EXPECT_FALSE(Form->IsShortCut(f5));
  EXPECT_TRUE(ran.Ran.empty());
  save1->SetEnabled(true);

  // A shortcut given to a hidden action meanwhile is kept; without the
  // page control every action has its own key again.
  print3->SetShortCut(vcl::ShortCut(vcl::VK_F12, {}));
  // Taking the controller away gives back the withheld keys. Page1 is shown, so save2 regains F5,
  // while print3 keeps the F12 it was given while hidden instead of its earlier F3.
  Control->SetActionListController(nullptr);
  EXPECT_EQ(save2->ShortCut(), vcl::ShortCut(vcl::VK_F5, {}));
  EXPECT_EQ(save1->ShortCut(), vcl::ShortCut(vcl::VK_F5, {}));
  EXPECT_EQ(print1->ShortCut(), vcl::ShortCut(vcl::VK_F3, {}));
  EXPECT_EQ(print3->ShortCut(), vcl::ShortCut(vcl::VK_F12, {}));
  // A hidden action freed while it holds no key leaves nothing behind.
  Control->SetActionListController(controller);
  ASSERT_TRUE(Control->ShowPage(Page(1)));
  EXPECT_EQ(save1->ShortCut(), 0);
  // save1 is freed while its key is withheld. Removing the controller afterwards would restore
  // that key, so the control must have forgotten the action by then.
  rtl::FreeObject(save1);
  Control->SetActionListController(nullptr);
  EXPECT_EQ(save2->ShortCut(), vcl::ShortCut(vcl::VK_F5, {}));
}

TEST_F(ZtPageControlTest, OwnDrawnTabsAreOnlyForTabsBesideOrBelow) {
  // The control still has its initial tab position here, which the call refuses with an assertion;
  // after the move to the bottom it is accepted.
  EXPECT_THROW(Control->SetOwnerDrawTabs(), rtl::EAssertionFailed);
  Control->SetTabPosition(vcl::tpBottom);
  Control->SetOwnerDrawTabs();
  EXPECT_TRUE(Control->OwnerDraw());
  // The control connects its own drawing handler; the test sets none.
  EXPECT_TRUE(bool(Control->OnDrawTab));
  Form->Show();
  Form->Update();  // paints through the control's own painter
}

// The painted pixels of a rectangle of a control, read from its form.
std::vector<std::uint32_t> PaintedPixels(vcl::TForm* form, vcl::TControl* control, const vcl::TRect& r) {
  vcl::TSize size;
  Integer stride = 0;
  const std::uint32_t* pixels = vcl::WindowPixels(form->Handle(), size, stride);
  const vcl::TRect surface = vcl::GetSurfaceRect(form->Handle());
  const vcl::TPoint at = control->ClientToScreen(r.TopLeft());
  std::vector<std::uint32_t> out;
  for (Integer y = 0; y < r.Height(); ++y)
    for (Integer x = 0; x < r.Width(); ++x) {
      // Screen position less the origin of the window's surface gives the pixel position: with
      // at.X 15, Left 10 and x 2 the column is 7.
      const Integer px = at.X - surface.Left + x, py = at.Y - surface.Top + y;
      const bool inside = pixels && px >= 0 && py >= 0 && px < size.cx && py < size.cy;
      // The stride counts pixels, not bytes, as it indexes 32-bit values. The top byte is masked
      // off so that only the colour is compared; a point outside the surface gets 0xFFFFFFFF,
      // which no masked pixel can equal.
      out.push_back(inside ? pixels[size_t(py) * size_t(stride) + size_t(px)] & 0xFFFFFF : 0xFFFFFFFF);
    }
  return out;
}

// Shift+Tab from the edit on the active page takes the keyboard to the tab
// row and the selected tab shows it; Tab gives it back to the edit and the
// tab looks as before. In the system look and in the framework's style.
TEST(ZtPageControlFocusMark, TheSelectedTabIsMarkedWhileTheTabRowHasTheKeyboard) {
  vcl::TTestFontScope testFont;
  vcltest::TInteractiveScope interactive{true};
  vcl::UseHeadlessBackend(vcl::DefaultHeadlessScreen(), true);
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "styled" : "system look");
    // Each round starts from the system look, whatever style was set before it.
    vcl::TStyleManager::Reset();
    if (styled) {
      vcl::TStyleManager::LoadFromFile(rtl::Utf8ToString(std::string(PLAVEX_STYLE_FILES) + "/Kestrix.vsf"));
      vcl::TStyleManager::SetStyle(u"kestrix");
    }
    TOwned<vcl::TForm> form = Make<vcl::TForm>(nullptr);
    form->SetName(u"Pages");
    form->SetBounds(0, 0, 320, 200);
    auto* control = rtl::NewObject<TZtPageControl>(form.get());
    control->SetParent(form.get());
    control->SetBounds(10, 10, 300, 170);
    for (const char16_t* name : {u"Prvá", u"Druhá"}) {
      auto* sheet = rtl::NewObject<TZtTabSheet>(form.get());
      sheet->SetCaption(name);
      sheet->SetPageControl(control);
    }
    control->SetActivePage(control->GetPage(0));
    auto* edit = rtl::NewObject<vcl::TEdit>(form.get());
    edit->SetParent(control->GetPage(0));
    edit->SetBounds(10, 10, 120, 24);

    // Handles pending messages and paints before reading, so the pixels show the current focus and
    // not the state before the last key.
    const auto tab = [&] {
      vcl::Application->ProcessMessages();
      form->Update();
      return PaintedPixels(form.get(), control, control->TabRect(control->TabIndex()));
    };
    std::vector<std::uint32_t> plain, marked, again;
    bool tabsFocused = false, editFocusedAgain = false;
    vcl::TScriptedResponder r;
    r.Expect(u"Pages")
        .Do(u"the edit has the focus", [&](vcl::TCustomForm*) {
          edit->SetFocus();
          // A failed assertion leaves only this step of the script, not the test. The list plain
          // then stays empty, which is checked after the form has closed.
          ASSERT_TRUE(edit->Focused());
          plain = tab();
        })
        .Key(u"Shift+Tab")
        .Do(u"the tab row has the focus", [&](vcl::TCustomForm*) {
          tabsFocused = control->Focused();
          marked = tab();
        })
        .Png(rtl::Utf8ToString(testing::TempDir() + "page_control_focus" + (styled ? "_styled" : "") + ".png"))
        .Key(u"Tab")
        .Do(u"the edit has it again", [&](vcl::TCustomForm*) {
          editFocusedAgain = edit->Focused();
          again = tab();
        })
        .Close();
    // Must be in place before ShowModal, which does not return until the script has closed the
    // form.
    r.Install();
    form->ShowModal();
    EXPECT_TRUE(r.Finished()) << rtl::StringToUtf8(r.Failure());
    r.Uninstall();
    EXPECT_TRUE(tabsFocused);
    EXPECT_TRUE(editFocusedAgain);
    ASSERT_FALSE(plain.empty());
    // Compared as a plain condition, so a failure prints the message and not two long lists of
    // pixels.
    EXPECT_TRUE(marked != plain) << "the selected tab shows no mark while the tab row has the keyboard";
    EXPECT_TRUE(again == plain) << "the mark stays after the focus went back to the edit";
    form.reset();
  }
  // Puts the style and the backend back for the tests that follow in the same process.
  vcl::TStyleManager::Reset();
  vcl::UseHeadlessBackend();
}

}  // namespace
