// The tab and page controls under the scripted responder (page changes
// by keys and clicks, refused by OnChanging, hidden tabs skipped), tab
// geometry, the progress bar, the month calendar and the up-down with its
// edit.
#include "platform/vcl/VclComCtrls.h"

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/vcl/VclExtCtrls.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclResponder.h"
#include "platform/vcl/VclSimulatedInput.h"
#include "platform/vcl/VclStdCtrls.h"
#include "platform/vcl/VclTestSupport.h"

namespace {

using namespace vcl;

// Pages Alfa, Beta (its tab hidden), Cyril and Delta, an edit on each.
class TPagesForm : public TForm {
 public:
  // The form owns every control it makes, so freeing the form frees them all; the parent only
  // decides where each one shows. The two handlers are attached last, so nothing done while
  // building can reach Log.
  explicit TPagesForm(TComponent* owner = nullptr) : TForm(owner) {
    SetName(u"Pages");
    SetBounds(0, 0, 400, 300);
    Control = new TPageControl(this);
    Control->SetName(u"PC");
    Control->SetParent(this);
    Control->SetBounds(10, 10, 380, 250);
    for (const char16_t* caption : {u"&Alfa", u"&Beta", u"&Cyril", u"&Delta"}) {
      auto* sheet = new TTabSheet(this);
      // Dropping the first character removes the ampersand: "&Alfa" gives the sheet name Alfa and
      // the edit name EditAlfa, by which the scripts find the edit.
      sheet->SetName(String(caption).substr(1));
      sheet->SetCaption(caption);
      sheet->SetPageControl(Control);
      auto* edit = new TEdit(this);
      edit->SetName(u"Edit" + String(caption).substr(1));
      edit->SetParent(sheet);
      edit->SetBounds(10, 10, 120, 21);
      Sheets.push_back(sheet);
    }
    // From here tab numbers and page numbers differ. Beta keeps page index 1 but has no tab, so
    // Cyril is page 2 and tab 1, and Delta is page 3 and tab 2.
    Sheets[1]->SetTabVisible(false);
    Control->SetActivePage(Sheets[0]);
    Control->OnChanging = rtl::MethodOf<&TPagesForm::Changing>(this);
    Control->OnChange = rtl::MethodOf<&TPagesForm::Change>(this);
  }
  void Changing(TObject*, bool& allow) {
    // Logged before the answer is given, so a refused change leaves "changing" alone in Log.
    Log.push_back("changing");
    allow = !Refuse;
  }
  // The new page is already the active one when OnChange runs, so the name logged is the page
  // arrived at. There must be an active page here.
  void Change(TObject*) { Log.push_back("change:" + U8(Control->ActivePage()->Name())); }
  // The centre of a tab on the screen.
  TPoint TabPoint(Integer tab) {
    // The argument is a tab index, not a page index. The rectangle is in the control's own
    // coordinates, and the click needs a screen point.
    const TRect r = Control->TabRect(tab);
    return Control->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
  }

  TPageControl* Control;
  std::vector<TTabSheet*> Sheets;
  std::vector<std::string> Log;
  bool Refuse = false;
};

class PageControlTest : public ::testing::Test {
 protected:
  void SetUp() override { UseHeadlessBackend(); }
  // Frees the form a test leaves in Form. A test that frees it itself must set Form back to null,
  // or it would be freed twice. The messages still queued are then handled before the next test
  // starts.
  void TearDown() override {
    if (Form) rtl::FreeObject(Form);
    Application->ProcessMessages();
  }
  vcltest::TInteractiveScope Interactive{true};
  TPagesForm* Form = nullptr;
};

TEST_F(PageControlTest, PageChangesByKeysAndClicksAsTheUserMakesThem) {
  // Steps adds its actions to a script that runs later, inside ShowModal. Active is the name of
  // the page expected at the end, and Log the exact events on the way there.
  struct TCase {
    const char* What;
    Integer Start;  // page index
    bool Refuse;
    std::function<void(TScriptedResponder&, TPagesForm*)> Steps;
    const char* Active;
    std::vector<std::string> Log;
  };
  const auto key = [](const char16_t* k) {
    return [k](TScriptedResponder& r, TPagesForm*) { r.Key(k); };
  };
  const auto clickTab = [](Integer tab) {
    return [tab](TScriptedResponder& r, TPagesForm* f) {
      // The form and the tab number are captured by value because this runs after the enclosing
      // lambda has returned. The tab's place is worked out at that moment, with the form already
      // on screen.
      r.Do(u"click tab", [f, tab](TCustomForm*) { MouseClick(f->TabPoint(tab)); });
    };
  };
  const auto focusTabs = [](const char16_t* k) {
    return [k](TScriptedResponder& r, TPagesForm* f) {
      // The focus goes to the page control itself, so that Left and Right choose tabs instead of
      // moving the caret in an edit.
      r.Do(u"focus the tabs", [f](TCustomForm*) { f->Control->SetFocus(); }).Key(k);
    };
  };
  // Start counts pages while clickTab counts tabs. From page 0, Ctrl+Tab passes page 1, whose tab
  // is hidden, and lands on page 2, Cyril; a click on tab 2 reaches page 3, Delta.
  const TCase cases[] = {
      {"Ctrl+Tab skips the hidden tab", 0, false, key(u"Ctrl+Tab"), "Cyril", {"changing", "change:Cyril"}},
      {"Ctrl+Shift+Tab wraps backwards", 0, false, key(u"Ctrl+Shift+Tab"), "Delta", {"changing", "change:Delta"}},
      {"Ctrl+Tab wraps forwards", 3, false, key(u"Ctrl+Tab"), "Alfa", {"changing", "change:Alfa"}},
      {"Ctrl+Shift+Tab skips the hidden tab", 2, false, key(u"Ctrl+Shift+Tab"), "Alfa",
       {"changing", "change:Alfa"}},
      {"OnChanging refuses Ctrl+Tab", 0, true, key(u"Ctrl+Tab"), "Alfa", {"changing"}},
      {"a click on a tab", 0, false, clickTab(2), "Delta", {"changing", "change:Delta"}},
      {"OnChanging refuses a click", 0, true, clickTab(2), "Alfa", {"changing"}},
      {"a click on the selected tab changes nothing", 0, false, clickTab(0), "Alfa", {}},
      {"Right on the focused tabs", 0, false, focusTabs(u"Right"), "Cyril", {"changing", "change:Cyril"}},
      {"Left at the first tab stays", 0, false, focusTabs(u"Left"), "Alfa", {}},
      {"OnChanging refuses Right", 0, true, focusTabs(u"Right"), "Alfa", {"changing"}},
      {"Alt and a tab's accelerator", 0, false, key(u"Alt+D"), "Delta", {"changing", "change:Delta"}},
  };
  for (const TCase& c : cases) {
    // Each case starts from a fresh form with an empty Log. It is kept in the fixture's member so
    // that TearDown still frees it if the case is left early.
    Form = rtl::NewObject<TPagesForm>(nullptr);
    // Choosing the start page in code fires no events, so the cases that begin on page 2 or 3 also
    // start with an empty Log.
    Form->Control->SetActivePageIndex(c.Start);
    Form->Refuse = c.Refuse;
    std::string active;
    bool editVisible = false;
    TScriptedResponder r;
    r.Expect(u"Pages");
    c.Steps(r, Form);
    // The state is copied into locals while the form is still open, since the edit can be showing
    // only as long as its form is.
    r.Do(u"look", [&](TCustomForm*) {
       TTabSheet* page = Form->Control->ActivePage();
       active = page ? U8(page->Name()) : "";
       // The sheet's one child is its edit. IsShowing takes the parents into account, so it tells
       // whether the page really came into view, which the edit's own Visible flag would not.
       editVisible = page && page->Controls(0)->IsShowing();
     })
        .Close();
    // The script must be in place before ShowModal, which returns only once the form is closed,
    // here by the script's last step.
    r.Install();
    Form->ShowModal();
    EXPECT_TRUE(r.Finished()) << c.What << "\n" << U8(r.Failure());
    EXPECT_EQ(active, c.Active) << c.What;
    EXPECT_TRUE(editVisible) << c.What << ": the active page shows";
    EXPECT_EQ(Form->Log, c.Log) << c.What;
    // The sheets' own flags must agree as well: the active page is visible and the other three are
    // hidden, Beta among them.
    for (TTabSheet* s : Form->Sheets) EXPECT_EQ(s->Visible(), s == Form->Control->ActivePage()) << c.What;
    // Taken out before the responder goes out of scope at the end of this round.
    r.Uninstall();
    rtl::FreeObject(Form);
    Form = nullptr;
  }
}

TEST_F(PageControlTest, TabsFollowThePagesWhoseTabsAreVisible) {
  Form = rtl::NewObject<TPagesForm>(nullptr);
  TPageControl* pc = Form->Control;
  // Joins the captions in tab order with their ampersands kept, so one string shows which tabs
  // exist, their order and their text.
  auto tabs = [&] {
    std::string s;
    for (Integer i = 0; i < pc->Tabs()->Count(); ++i) s += U8(pc->Tabs()->Strings(i)) + ";";
    return s;
  };
  EXPECT_EQ(tabs(), "&Alfa;&Cyril;&Delta;");
  // A page without a tab answers -1, and the pages after it move up by one: Cyril is tab 1
  // although it is page 2.
  EXPECT_EQ(Form->Sheets[1]->TabIndex(), -1);
  EXPECT_EQ(Form->Sheets[2]->TabIndex(), 1);
  EXPECT_EQ(Form->Sheets[2]->PageIndex(), 2);
  // Setting pages in code fires nothing and keeps the tab in step.
  pc->SetActivePage(Form->Sheets[3]);
  // Delta is page 3, but with Beta's tab hidden it is the third tab, index 2. The next lines go
  // the other way, from tab 1 to page 2.
  EXPECT_EQ(pc->TabIndex(), 2);
  pc->SetTabIndex(1);
  EXPECT_EQ(pc->ActivePage(), Form->Sheets[2]);
  EXPECT_TRUE(Form->Log.empty());
  // An active page whose tab is hidden stays active without a selected tab.
  pc->SetActivePage(Form->Sheets[1]);
  EXPECT_EQ(pc->ActivePage(), Form->Sheets[1]);
  EXPECT_EQ(pc->TabIndex(), -1);
  Form->Sheets[1]->SetTabVisible(true);
  EXPECT_EQ(tabs(), "&Alfa;&Beta;&Cyril;&Delta;");
  // Beta was the active page all along, so its tab is selected as soon as it exists.
  EXPECT_EQ(pc->TabIndex(), 1);
  Form->Sheets[1]->SetCaption(u"B&eta");
  EXPECT_EQ(tabs(), "&Alfa;B&eta;&Cyril;&Delta;");
  // Moving a page moves its tab; the selection stays with it.
  Form->Sheets[1]->SetPageIndex(3);
  // Beta goes from place 1 to place 3, and Cyril and Delta each move down by one. The Sheets
  // vector keeps its old order, so Sheets[1] is still Beta below.
  EXPECT_EQ(tabs(), "&Alfa;&Cyril;&Delta;B&eta;");
  EXPECT_EQ(pc->TabIndex(), 3);
  EXPECT_EQ(pc->ActivePageIndex(), 3);
  // Freeing the active page activates the next one.
  rtl::FreeObject(Form->Sheets[1]);
  // The vector does not follow the page control, so the pointer to the freed sheet has to be taken
  // out by hand.
  Form->Sheets.erase(Form->Sheets.begin() + 1);
  EXPECT_EQ(pc->PageCount(), 3);
  EXPECT_EQ(tabs(), "&Alfa;&Cyril;&Delta;");
  ASSERT_NE(pc->ActivePage(), nullptr);
  // Beta was the last page, so the search for the next one wraps round to the first.
  EXPECT_EQ(pc->ActivePage()->Name(), u"Alfa");
  // Three pages are left, with indices 0 to 2, so 3 is the first index refused.
  EXPECT_THROW(pc->Pages(3), rtl::EListError);
  // After the erase Sheets[2] is Delta, now the last page, and the search forward from it wraps to
  // Alfa.
  EXPECT_EQ(pc->FindNextPage(Form->Sheets[2], true, true), Form->Sheets[0]);
}

TEST_F(PageControlTest, TheFirstPageAddedInCodeShows) {
  TForm* form = rtl::NewObject<TForm>(nullptr);
  auto* pc = new TPageControl(form);
  pc->SetParent(form);
  auto* first = new TTabSheet(form);
  first->SetPageControl(pc);
  auto* second = new TTabSheet(form);
  second->SetParent(pc);  // the same as SetPageControl
  EXPECT_EQ(pc->PageCount(), 2);
  EXPECT_EQ(second->PageControl(), pc);
  // The test activates no page itself: the first one added becomes active, and the second joins
  // hidden behind it.
  EXPECT_EQ(pc->ActivePage(), first);
  EXPECT_EQ(pc->TabIndex(), 0);
  EXPECT_TRUE(first->Visible());
  EXPECT_FALSE(second->Visible());
  // Leaving the page control takes the page and its tab out but does not destroy the sheet, which
  // the form still owns.
  second->SetPageControl(nullptr);
  EXPECT_EQ(pc->PageCount(), 1);
  EXPECT_EQ(pc->Tabs()->Count(), 1);
  rtl::FreeObject(second);
  rtl::FreeObject(form);
}

TEST_F(PageControlTest, APageControlOfTwentyThousandTabsFillsAndFreesAtOnce) {
  TForm* form = rtl::NewObject<TForm>(nullptr);
  form->SetBounds(0, 0, 640, 480);
  auto* pc = new TPageControl(form);
  pc->SetParent(form);
  pc->SetAlign(alClient);
  // The form is shown before the filling, so the cost measured is that of adding pages to a
  // control already on screen.
  form->Show();
  constexpr Integer kTabs = 20000;
  // std::clock counts processor time, so a pause in which other programs run does not add to the
  // measured time.
  const std::clock_t start = std::clock();
  for (Integer i = 0; i < kTabs; ++i) {
    auto* sheet = new TTabSheet(form);
    sheet->SetCaption(u"Strana " + rtl::IntToStr(i));
    sheet->SetPageControl(pc);
  }
  // Kept inside the timed part, so that work put off to the message queue is counted too.
  Application->ProcessMessages();
  const double fill = double(std::clock() - start) / CLOCKS_PER_SEC;
  // The checks below use index kTabs - 1, so they make sense only if this count holds.
  ASSERT_EQ(pc->Tabs()->Count(), kTabs);
  EXPECT_EQ(pc->ActivePageIndex(), 0);
  EXPECT_EQ(pc->ActivePage()->BoundsRect(), pc->DisplayRect()) << "the shown page fills the body";
  EXPECT_GT(pc->TabRect(kTabs - 1).Right, pc->Width()) << "the last tab lies beyond the arrows";
  pc->SetActivePageIndex(kTabs - 1);
  // At most 19 tabs may lie from the first shown one to the last: the first must be 19981 or
  // later, and the last is 19999.
  EXPECT_GT(pc->FirstVisibleTab(), kTabs - 20) << "the chosen last tab is scrolled into view";
  EXPECT_LE(pc->TabRect(kTabs - 1).Right, pc->Width());
  const std::clock_t freeing = std::clock();
  rtl::FreeObject(form);
  Application->ProcessMessages();
  const double freed = double(std::clock() - freeing) / CLOCKS_PER_SEC;
  // Under the sanitizers the walk takes about four times as long.
  EXPECT_LT(fill, kSanitized ? 8.0 : 2.0) << kTabs << " tabs filled";
  EXPECT_LT(freed, kSanitized ? 8.0 : 2.0) << kTabs << " tabs freed";
}

// Ctrl+Tab, a click on a scroll arrow and a repaint among fifty thousand
// tabs cost what they cost among a few: the tabs are laid out once, the next
// page is found from the active one's place, only the shown tabs are drawn,
// and the page coming into view alone is placed in the body.
TEST_F(PageControlTest, AmongFiftyThousandTabsCtrlTabAndARepaintTouchOnlyTheTabsInView) {
  TForm* form = rtl::NewObject<TForm>(nullptr);
  form->SetBounds(0, 0, 640, 480);
  auto* pc = new TPageControl(form);
  pc->SetParent(form);
  pc->SetAlign(alClient);
  // Starting from tab 25000, a thousand steps forward and a thousand back stay far from both ends,
  // so wrapping round plays no part.
  constexpr Integer kTabs = 50000, kSteps = 1000, kMiddle = kTabs / 2;
  for (Integer i = 0; i < kTabs; ++i) {
    auto* sheet = new TTabSheet(form);
    sheet->SetCaption(u"Strana " + rtl::IntToStr(i));
    sheet->SetPageControl(pc);
  }
  form->Show();
  pc->SetFocus();
  pc->SetActivePageIndex(kMiddle);
  Application->ProcessMessages();
  const Integer arrows = pc->Width() - 2 * 12;  // the arrows take at least this
  // A tab counts as in view only when it is shown whole. One scrolled out has a negative left
  // edge, and one reaching past the arrows' limit is not counted either.
  const auto inView = [&](Integer tab) {
    const TRect r = pc->TabRect(tab);
    return r.Left >= 0 && r.Right <= arrows;
  };
  EXPECT_TRUE(inView(kMiddle));

  const std::clock_t start = std::clock();
  for (Integer i = 0; i < kSteps; ++i) {
    TypeKey(VK_TAB, {ssCtrl});
    // Handling the messages after each key makes every step pay for its own repaint, instead of
    // many steps sharing one at the end.
    Application->ProcessMessages();
  }
  const double forward = double(std::clock() - start) / CLOCKS_PER_SEC;
  // All tabs are visible here, so page and tab numbers agree: 25000 + 1000 = 26000.
  EXPECT_EQ(pc->ActivePageIndex(), kMiddle + kSteps);
  EXPECT_EQ(pc->TabIndex(), kMiddle + kSteps);
  EXPECT_TRUE(inView(kMiddle + kSteps)) << "the chosen tab is scrolled into view";
  EXPECT_FALSE(inView(pc->FirstVisibleTab() - 1)) << "the line scrolled by whole tabs";
  // Going forward, the line scrolls no further than the chosen tab needs, so that tab ends up at
  // the right edge of the view.
  EXPECT_FALSE(inView(kMiddle + kSteps + 1)) << "the chosen tab is the last in view";
  EXPECT_EQ(pc->ActivePage()->BoundsRect(), pc->DisplayRect()) << "the page shown fills the body";
  EXPECT_FALSE(pc->Pages(kMiddle + kSteps - 1)->Visible()) << "the page left is hidden";

  const std::clock_t back = std::clock();
  for (Integer i = 0; i < kSteps; ++i) {
    TypeKey(VK_TAB, {ssCtrl, ssShift});
    Application->ProcessMessages();
  }
  const double backward = double(std::clock() - back) / CLOCKS_PER_SEC;
  EXPECT_EQ(pc->ActivePageIndex(), kMiddle);
  EXPECT_EQ(pc->FirstVisibleTab(), kMiddle) << "going back, the chosen tab comes in first";
  EXPECT_TRUE(inView(kMiddle));

  const std::clock_t painting = std::clock();
  for (Integer i = 0; i < kSteps; ++i) pc->Repaint();
  const double painted = double(std::clock() - painting) / CLOCKS_PER_SEC;

  // A click on the right arrow moves the line by one tab.
  const TRect last = pc->TabRect(kTabs - 1);
  // About half the tabs still lie to the right, so the arrow has room to scroll.
  const Integer first = pc->FirstVisibleTab();
  // Eight pixels in from the right edge is on the right arrow. The height comes from the last tab,
  // which lies in the same single row as the shown ones.
  MouseClick(pc->ClientToScreen(TPoint(pc->Width() - 8, (last.Top + last.Bottom) / 2)));
  Application->ProcessMessages();
  EXPECT_EQ(pc->FirstVisibleTab(), first + 1);
  EXPECT_EQ(pc->TabRect(first + 1).Left, 2) << "the first shown tab starts where an unscrolled line does";
  EXPECT_EQ(pc->TabRect(first).Right, pc->TabRect(first + 1).Left) << "the one before lies left of it";
  rtl::FreeObject(form);
  Application->ProcessMessages();
  // Each step used to lay out, realign and search all fifty thousand tabs:
  // four seconds for these steps, against a twentieth of a second now.
  const double bound = kSanitized ? 4.0 : 1.0;
  EXPECT_LT(forward, bound) << kSteps << " Ctrl+Tab";
  EXPECT_LT(backward, bound) << kSteps << " Ctrl+Shift+Tab";
  EXPECT_LT(painted, bound) << kSteps << " repaints";
}

TEST_F(PageControlTest, FreeingThePageThatHoldsTheFocusLeavesNothingBehind) {
  Form = rtl::NewObject<TPagesForm>(nullptr);
  TScriptedResponder r;
  r.Expect(u"Pages")
      .Click(u"EditAlfa")
      .Do(u"free the page",
          [&](TCustomForm*) {
            // A failed ASSERT leaves this lambda only, not the test: the sheet is then not freed
            // and the script goes on to its next step.
            ASSERT_TRUE(Form->Sheets[0]->Controls(0)->Name() == u"EditAlfa");
            // The sheet destroys its child, so the edit clicked a moment ago goes while it holds
            // the focus.
            rtl::FreeObject(Form->Sheets[0]);
            Form->Sheets.erase(Form->Sheets.begin());
          })
      .Do(u"look",
          [&](TCustomForm*) {
            ASSERT_NE(Form->Control->ActivePage(), nullptr);
            // Beta comes next in page order but is passed over because its tab is hidden.
            EXPECT_EQ(Form->Control->ActivePage()->Name(), u"Cyril") << "the next page with a visible tab";
            // The form must have let go of the destroyed edit and chosen no other control in its
            // place.
            EXPECT_EQ(Form->ActiveControl(), nullptr);
          })
      .Click(u"EditCyril")
      .Key(u"Ctrl+Tab")
      .Do(u"look",
          [&](TCustomForm*) {
            ASSERT_NE(Form->Control->ActivePage(), nullptr);
            EXPECT_EQ(Form->Control->ActivePage()->Name(), u"Delta");
          })
      .Click(u"EditDelta")
      .Type(u"x")
      .Do(u"free the page control",
          [&](TCustomForm*) {
            // The sheets left go with the page control that is their parent, so both the pointer
            // to it and the whole vector are cleared. The keys that follow reach a form without
            // any controls.
            rtl::FreeObject(Form->Control);
            Form->Control = nullptr;
            Form->Sheets.clear();
          })
      .Key(u"Tab")
      .Type(u"y")
      .Close();
  r.Install();
  Form->ShowModal();
  EXPECT_TRUE(r.Finished()) << U8(r.Failure());
  EXPECT_EQ(Form->ActiveControl(), nullptr);
  // Form is not freed here: it is still set, so TearDown does it.
  r.Uninstall();
}

// A tab control on `form` at its top left, `width` by `height`, holding
// the tabs `captions`.
TTabControl* NewTabControl(TForm* form, Integer width, Integer height,
                           std::initializer_list<const char16_t*> captions = {}) {
  // The form owns the control, so callers free the form and not the result.
  auto* tc = new TTabControl(form);
  tc->SetParent(form);
  tc->SetBounds(0, 0, width, height);
  for (const char16_t* caption : captions) tc->Tabs()->Add(caption);
  return tc;
}

TEST(VclTabControl, TabsThatDoNotFitScrollOrWrapIntoRows) {
  UseHeadlessBackend();
  TForm* form = rtl::NewObject<TForm>(nullptr);
  auto* tc = NewTabControl(form, 200, 120);
  for (Integer i = 0; i < 12; ++i) tc->Tabs()->Add(u"Záložka " + rtl::IntToStr(i));
  EXPECT_EQ(tc->RowCount(), 1);
  EXPECT_EQ(tc->TabIndex(), 0) << "the first tab is selected as it comes";
  // Kept as the place where an unscrolled line begins, against which the scrolled positions below
  // are compared.
  const TRect first = tc->TabRect(0);
  EXPECT_GT(tc->TabRect(11).Right, 200) << "the last tab lies beyond the arrows";
  tc->ScrollTabs(2);
  EXPECT_EQ(tc->FirstVisibleTab(), 2);
  EXPECT_LT(tc->TabRect(0).Left, 0) << "scrolled-out tabs lie at negative positions";
  EXPECT_EQ(tc->TabRect(2).Left, first.Left);
  // The point lies three pixels inside the place tab 0 had. After scrolling by two, tab 2 lies
  // there, and its own index is the answer, not its place in view.
  EXPECT_EQ(tc->IndexOfTabAt(first.Left + 3, (first.Top + first.Bottom) / 2), 2);
  tc->ScrollTabs(-5);
  // Going back five from tab 2 stops at the first tab.
  EXPECT_EQ(tc->FirstVisibleTab(), 0);
  tc->SetTabIndex(11);  // a selected tab is scrolled into view
  EXPECT_GT(tc->FirstVisibleTab(), 0);
  tc->SetMultiLine(true);
  EXPECT_GT(tc->RowCount(), 2);
  // The selected tab's row lies next to the body.
  const TRect selected = tc->TabRect(11);
  // No row may reach lower than the one with the selected tab, and the body begins at or below
  // that row's edge.
  for (Integer i = 0; i < 12; ++i) EXPECT_LE(tc->TabRect(i).Bottom, selected.Bottom);
  EXPECT_GE(tc->DisplayRect().Top, selected.Bottom);
  // The selection follows its tab as tabs come and go.
  tc->Tabs()->Insert(0, u"Nová");
  // The tab put in front moves the selected one from 11 to 12.
  EXPECT_EQ(tc->TabIndex(), 12);
  tc->Tabs()->Delete(12);
  // Deleting the selected tab leaves none selected; the selection does not pass to a neighbour.
  EXPECT_EQ(tc->TabIndex(), -1);
  EXPECT_THROW(tc->SetTabHeight(-1), rtl::EInvalidOperation);
  rtl::FreeObject(form);
}

// Whatever changes the tabs or the font, the tabs lie as in a control
// given the same tabs afresh: no caption keeps a width measured before.
TEST(VclTabControl, EveryChangeOfTheCaptionsOrTheFontLaysTheTabsOutAsNew) {
  UseHeadlessBackend();
  TForm* form = rtl::NewObject<TForm>(nullptr);
  form->SetBounds(0, 0, 900, 300);
  auto* tc = NewTabControl(form, 880, 120, {u"A", u"Bravo", u"Cé", u"Delta Delta"});
  struct TStep {
    const char* What;
    std::function<void(rtl::TStrings*)> Do;
  };
  // The steps run in this order on one control, and each works on the tabs the last one left. The
  // sort casts the strings to TStringList, so the tabs must be kept in one.
  const TStep steps[] = {
      {"a caption put", [](rtl::TStrings* t) { t->Put(0, u"Alfa Alfa Alfa"); }},
      {"an exchange", [](rtl::TStrings* t) { t->Exchange(0, 2); }},
      {"a move", [](rtl::TStrings* t) { t->Move(3, 0); }},
      {"a sort", [](rtl::TStrings* t) { static_cast<rtl::TStringList*>(t)->Sort(); }},
      {"a delete and an insert", [](rtl::TStrings* t) {
         // After the sort the tabs are Alfa, Bravo, Cé, Delta. Deleting index 1 drops Bravo, and
         // inserting at 2 puts the new caption between Cé and Delta.
         t->Delete(1);
         t->Insert(2, u"&Echo echo");
       }},
      {"puts inside an update", [](rtl::TStrings* t) {
         t->BeginUpdate();
         // Two captions change before the update ends, so both widths must be measured again
         // although the change is announced as one.
         t->Put(1, u"F");
         t->Put(2, u"Golf golf golf golf");
         t->EndUpdate();
       }},
      {"strings assigned", [](rtl::TStrings* t) {
         // This list is gone when the step returns, and the comparison runs after that, so the
         // tabs must hold their own copies.
         rtl::TStringList other;
         for (const char16_t* caption : {u"Hotel", u"I", u"Juliett Juliett"}) other.Add(caption);
         t->Assign(&other);
       }},
      {"cleared and filled", [](rtl::TStrings* t) {
         t->Clear();
         t->Add(u"Kilo kilo");
         t->Add(u"L");
       }},
  };
  // Gives a new control the same size, font, tab position, captions and selection, then compares
  // every tab and the body. Its different place on the form does not matter, as the rectangles are
  // relative to each control.
  const auto sameAsNew = [&](const char* what) {
    auto* fresh = new TTabControl(form);
    fresh->SetParent(form);
    fresh->SetBounds(0, 150, 880, 120);
    fresh->Font()->Assign(tc->Font());
    fresh->SetTabPosition(tc->TabPosition());
    fresh->Tabs()->Assign(tc->Tabs());
    fresh->SetTabIndex(tc->TabIndex());
    for (Integer i = 0; i < tc->Tabs()->Count(); ++i)
      EXPECT_EQ(tc->TabRect(i), fresh->TabRect(i)) << what << ": tab " << i;
    EXPECT_EQ(tc->DisplayRect(), fresh->DisplayRect()) << what;
    // Freed at once, so the form does not gather one more control with each comparison.
    rtl::FreeObject(fresh);
  };
  for (const TStep& step : steps) {
    (void)tc->TabRect(0);  // the widths measured before the change
    // The widths have just been measured for the old captions, so one kept by mistake would show
    // up in the comparison.
    step.Do(tc->Tabs());
    sameAsNew(step.What);
  }
  const Integer before = tc->TabRect(0).Width();
  tc->Font()->SetSize(tc->Font()->Size() * 2);
  EXPECT_GT(tc->TabRect(0).Width(), before) << "a larger font widens the tabs";
  sameAsNew("a larger font");
  tc->SetTabPosition(tpLeft);
  sameAsNew("tabs on the left");
  rtl::FreeObject(form);
}

TEST(VclProgressBar, ThePositionStaysWithinARangeThatIsNeverInverted) {
  // The bar has no owner, parent or window: the range and position rules work without them.
  TProgressBar bar;
  bar.SetRange(10, 20);
  struct Row {
    Integer Set;
    Integer Want;
  };
  for (const Row& r : {Row{15, 15}, Row{5, 10}, Row{25, 20}}) {
    bar.SetPosition(r.Set);
    EXPECT_EQ(bar.Position(), r.Want) << r.Set;
  }
  // A maximum of 5 would lie below the minimum of 10, so it is refused with an exception instead
  // of moving the minimum.
  EXPECT_THROW(bar.SetMax(5), rtl::EInvalidOperation);
  EXPECT_EQ(bar.Max(), 20) << "a refused range changes nothing";
  bar.SetStep(4);
  bar.SetPosition(18);
  bar.StepIt();
  // The minimum follows the maximum as the next position: four steps from 18 go 19, 20, 10, 11.
  EXPECT_EQ(bar.Position(), 11) << "past the maximum it starts again";
  bar.SetMin(15);
  // Raising the minimum to 15 pulls the position up from 11.
  EXPECT_EQ(bar.Position(), 15);
}

TEST(VclMonthCalendar, DaysAndMonthsByMouseAndKeys) {
  UseHeadlessBackend();
  TForm* form = rtl::NewObject<TForm>(nullptr);
  auto* cal = new TMonthCalendar(form);
  cal->SetParent(form);
  cal->SetDate(rtl::EncodeDate(2024, 2, 29));
  EXPECT_EQ(cal->VisibleMonth(), rtl::EncodeDate(2024, 2, 1));
  Integer changes = 0;
  // The handler needs an object to be bound to. This one is local, and the form with its calendar
  // is freed before it goes out of scope.
  struct TCounter : rtl::TObject {
    Integer* N;
    void Change(TObject*) { ++*N; }
  } counter;
  counter.N = &changes;
  cal->OnChange = rtl::MethodOf<&TCounter::Change>(&counter);
  // The grid starts on the Monday before the first (1 February 2024 is a Thursday).
  bool found = false;
  // Tries the points row by row from the top left, so the first hit on a day of the previous month
  // is the first cell of the grid.
  for (Integer y = 0; y < cal->Height() && !found; ++y)
    for (Integer x = 0; x < cal->Width() && !found; ++x) {
      const TMonthCalendarHitInfo hit = cal->HitTest(TPoint(x, y));
      if (hit.Part == mchCalendarDatePrev) {
        // Three days before Thursday, 1 February, is Monday, 29 January.
        EXPECT_EQ(hit.Date, rtl::EncodeDate(2024, 1, 29));
        found = true;
      }
    }
  EXPECT_TRUE(found);
  cal->Perform(WM_KEYDOWN, VK_RIGHT, 0);
  // 2024 is a leap year, so the day after 29 February is 1 March, and the month shown follows the
  // date.
  EXPECT_EQ(cal->Date(), rtl::EncodeDate(2024, 3, 1));
  EXPECT_EQ(cal->VisibleMonth(), rtl::EncodeDate(2024, 3, 1));
  cal->Perform(WM_KEYDOWN, VK_NEXT, 0);
  EXPECT_EQ(cal->Date(), rtl::EncodeDate(2024, 4, 1));
  // One change for each of the two keys. The first SetDate came before the handler was attached
  // and is not counted.
  EXPECT_EQ(changes, 2);
  cal->SetMaxDate(rtl::EncodeDate(2024, 4, 3));
  cal->Perform(WM_KEYDOWN, VK_DOWN, 0);
  // A week down from 1 April would be 8 April, so the date stops at the maximum.
  EXPECT_EQ(cal->Date(), rtl::EncodeDate(2024, 4, 3)) << "kept within MaxDate";
  rtl::FreeObject(form);
}

// An up-down and its edit outlive each other in either order: freed
// first, the up-down gives the edit back its own keys; the edit freed
// first leaves the up-down without an associate.
TEST(VclUpDown, AnUpDownAndItsEditMayBeFreedInEitherOrder) {
  UseHeadlessBackend();
  for (const bool upDownFirst : {true, false}) {
    SCOPED_TRACE(upDownFirst ? "up-down freed first" : "edit freed first");
    TForm* form = rtl::NewObject<TForm>(nullptr);
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    auto* upDown = new TUpDown(form);
    upDown->SetPosition(4);
    upDown->SetAssociate(edit);
    edit->HandleNeeded();
    // The key goes to the edit, not to the up-down: once associated, the up-down answers the
    // edit's arrow keys, going from 4 to 5 and writing the new position as the text.
    edit->Perform(WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(upDown->Position(), 5);
    EXPECT_EQ(edit->Text(), u"5");
    if (upDownFirst) {
      rtl::FreeObject(upDown);
      edit->Perform(WM_KEYDOWN, VK_UP, 0);
      // With the up-down gone, the same key no longer counts: the text stays at 5 and does not
      // become 6.
      EXPECT_EQ(edit->Text(), u"5");
    } else {
      rtl::FreeObject(edit);
      EXPECT_EQ(upDown->Associate(), nullptr);
      // Without an associate the position still changes; there is just no text to write it to.
      upDown->SetPosition(7);
      EXPECT_EQ(upDown->Position(), 7);
    }
    rtl::FreeObject(form);
  }
}

// Records the tabs an owner-drawn tab control asks to have painted.
class TTabPainter : public rtl::TObject {
 public:
  // Notes each call as the index, a star for the active tab and a question mark for an empty
  // rectangle, so one string checks the order, the selection and that each tab was given room.
  void DrawTab(TCustomTabControl*, Integer index, const TRect& rect, bool active) {
    Drawn += std::to_string(index) + (active ? "*" : "") + (rect.IsEmpty() ? "?" : "") + ";";
  }
  std::string Drawn;
};

// Children aligned in the body share it as they are shown and hidden: one
// filling the body takes what an edge-aligned one leaves, and gets it back
// when that one hides.
TEST(VclTabControl, ChildrenShareTheBodyAsTheyAreShownAndHidden) {
  UseHeadlessBackend();
  TForm* form = rtl::NewObject<TForm>(nullptr);
  form->SetBounds(0, 0, 400, 300);
  auto* tc = NewTabControl(form, 300, 200, {u"Jeden", u"Dva"});
  auto* top = new TPanel(form);
  // Hidden before it gets a parent and an alignment, so the 30 pixels it asks for are not taken
  // from the body at the start.
  top->SetVisible(false);
  top->SetParent(tc);
  top->SetHeight(30);
  top->SetAlign(alTop);
  auto* fill = new TPanel(form);
  fill->SetParent(tc);
  fill->SetAlign(alClient);
  auto* other = new TPanel(form);
  other->SetVisible(false);
  other->SetParent(tc);
  other->SetAlign(alClient);
  // Read once before the steps as the measure for all of them. With the top panel shown, a filler
  // begins 30 pixels lower and keeps the other three edges.
  const TRect body = tc->DisplayRect();
  const TRect below(body.Left, body.Top + 30, body.Right, body.Bottom);
  struct TStep {
    const char* What;
    std::function<void()> Do;
    TRect Fill;
  };
  // The steps build on each other. Two fillers do not divide the space between them: both get the
  // same rectangle, and only the edge-aligned panel makes it smaller.
  const TStep steps[] = {
      {"all of the body", [] {}, body},
      {"another filler shown", [&] { other->SetVisible(true); }, body},
      {"the top one shown", [&] { top->SetVisible(true); }, below},
      {"the other filler hidden", [&] { other->SetVisible(false); }, below},
      {"the other filler shown again", [&] { other->SetVisible(true); }, below},
      {"the top one hidden", [&] { top->SetVisible(false); }, body},
      {"the top one fills too", [&] {
         // Once it fills too, it is no longer aligned to an edge and takes nothing from the
         // others, so all three cover the whole body.
         top->SetVisible(true);
         top->SetAlign(alClient);
       }, body},
  };
  for (const TStep& step : steps) {
    step.Do();
    EXPECT_EQ(fill->BoundsRect(), step.Fill) << step.What;
    // The bounds of a hidden panel are not checked, since only shown ones are expected to follow
    // the body.
    if (other->Visible()) {
      EXPECT_EQ(other->BoundsRect(), step.Fill) << step.What;
    }
  }
  rtl::FreeObject(form);
}

TEST(VclTabControl, AnOwnerDrawnControlLeavesTheTabsToOnDrawTab) {
  UseHeadlessBackend(DefaultHeadlessScreen(), true);
  TForm* form = rtl::NewObject<TForm>(nullptr);
  form->SetBounds(0, 0, 300, 200);
  auto* tc = new TTabControl(form);
  tc->SetParent(form);
  tc->SetAlign(alClient);
  for (const char16_t* t : {u"Jeden", u"Dva", u"Tri"}) tc->Tabs()->Add(t);
  // Selecting the middle tab makes drawing it last differ from plain index order, which selecting
  // the last one would not show.
  tc->SetTabIndex(1);
  TTabPainter painter;
  tc->SetOwnerDraw(true);
  // Attached before the form is shown, so the very first paint already goes to the handler. The
  // painter is a local that outlives the form.
  tc->OnDrawTab = rtl::MethodOf<&TTabPainter::DrawTab>(&painter);
  form->Show();
  // Lets the paint asked for by Show take place before the record is read.
  Application->ProcessMessages();
  EXPECT_EQ(painter.Drawn, "0;2;1*;") << "the selected tab is drawn last";
  rtl::FreeObject(form);
}

}  // namespace
