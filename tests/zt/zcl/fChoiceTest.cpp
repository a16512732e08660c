// The choice dialog driven headless by the scripted responder: empty items
// left out with the preselection following them, hints following the
// choice, the help button only with a help context, the size grown by the
// choices, a double click choosing, and every way of cancelling.
#include "zt/zcl/fChoice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/graphics/GfxFonts.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclExtCtrls.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclResponder.h"
#include "zt/zcl/uZCLButton.h"
#include "zt/zcl/uZCLLabel.h"
#include "zt/zcl/uZCLPanel.h"
#include "zt/zcl/uZtRadioGroup.h"
#include "zt/zcl/ZclTestSupport.h"

namespace {

using namespace zt;

// Each test queues steps in Steps and calls Run, which opens the dialog, plays the steps against
// it and hands back the dialog's answer. Steps stays filled between calls, so several runs in a
// test replay the same script unless it is replaced.
class ChoiceDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vcl::UseHeadlessBackend();
    vcl::SetInteractiveCheck([] { return true; });
  }
  void TearDown() override { vcl::SetInteractiveCheck(OldCheck); }
  // Runs the dialog with the responder's script; `look` sees the form first.
  Integer Run(const std::vector<String>& items, Integer index, Integer help, StringView hints,
              const std::function<void(TChoiceDialogForm*)>& look = nullptr, vcl::TCustomForm* parent = nullptr) {
    vcl::TScriptedResponder responder;
    responder.Expect(u"ChoiceDialogForm");
    if (look) responder.Do(u"look", [look](vcl::TCustomForm* f) { look(dynamic_cast<TChoiceDialogForm*>(f)); });
    for (auto& step : Steps) step(responder);
    responder.Install();
    // Neither an item index nor the -1 of a cancelled dialog, so a run that threw cannot pass for
    // an answer.
    Integer result = -2;
    try {
      result = ZtChoiceDialog(parent, u"Vyberte si", items, index, help, hints);
    } catch (const rtl::Exception& e) {
      // A framework exception becomes a test failure here instead of leaving Run, so the local
      // responder is still uninstalled before it goes out of scope.
      ADD_FAILURE() << rtl::StringToUtf8(e.Message());
    }
    responder.Uninstall();
    EXPECT_TRUE(responder.Failure().empty()) << rtl::StringToUtf8(responder.Failure());
    EXPECT_TRUE(responder.Finished());
    return result;
  }

  // Read while the fixture is constructed, which is before SetUp replaces the check, so TearDown
  // can put the earlier one back.
  std::function<bool()> OldCheck = vcl::InteractiveCheck();
  std::vector<std::function<void(vcl::TScriptedResponder&)>> Steps;
  vcl::TTestFontScope Font;
};

TEST_F(ChoiceDialogTest, EmptyItemsAreLeftOutAndTheChoiceAnswersItsOwnIndex) {
  Steps.push_back([](vcl::TScriptedResponder& r) { r.Key(u"Enter"); });
  const struct {
    Integer Index, Position, Answer;
  } cases[] = {{2, 1, 2}, {1, 0, 0}, {0, 0, 0}, {-5, 0, 0}};
  // In A, empty, C the caller's index 2 is button 1 and comes back as 2. Index 1 names the
  // left-out item and -5 none at all; both fall back to button 0.
  for (const auto& c : cases) {
    Integer position = -2;
    EXPECT_EQ(Run({u"A", u"", u"C"}, c.Index, 0, u"",
                  [&](TChoiceDialogForm* f) { position = f->rgChoices->ItemIndex(); }),
              c.Answer)
        << c.Index;
    EXPECT_EQ(position, c.Position) << c.Index;
  }
}

TEST_F(ChoiceDialogTest, TheCaptionsAndTheHelpButtonAreTheDialogsOwn) {
  Steps.push_back([](vcl::TScriptedResponder& r) { r.Cancel(); });
  Integer widthWithHelp = 0, widthWithout = 0;
  EXPECT_EQ(Run({u"Jeden", u"Dva"}, 0, 12, u"", [&](TChoiceDialogForm* f) {
              EXPECT_EQ(f->Caption(), u"Vyberte si");
              EXPECT_EQ(f->btnOK->Caption(), u"OK");
              EXPECT_EQ(f->btnCancel->Caption(), u"Storno");
              EXPECT_EQ(f->btnHelp->Caption(), u"Nápoveda");
              EXPECT_TRUE(f->pnHelp->Visible());
              EXPECT_FALSE(f->pnInfo->Visible()) << "no hints, no info line";
              EXPECT_EQ(f->HelpContext(), 12);
              widthWithHelp = f->Width();
            }),
            -1);
  EXPECT_EQ(Run({u"Jeden", u"Dva"}, 0, 0, u"", [&](TChoiceDialogForm* f) {
              EXPECT_FALSE(f->pnHelp->Visible());
              widthWithout = f->Width();
            }),
            -1);
  // Only the help context differs between the two runs, 12 against 0, so the 81 pixels are what
  // the help panel adds to the width.
  EXPECT_EQ(widthWithHelp - widthWithout, 81);
}

// Over a parent on the second monitor the dialog opens in the middle of
// that monitor's work area; without a parent, in the middle of the first.
TEST_F(ChoiceDialogTest, TheDialogOpensInTheMiddleOfItsParentsMonitor) {
  // Replaces the backend from SetUp before the parent window is made, so that parent and dialog
  // share the two-monitor desktop.
  vcl::UseHeadlessBackend(zcltest::TwoMonitors());
  Steps.push_back([](vcl::TScriptedResponder& r) { r.Cancel(); });
  auto* parent = rtl::NewObject<vcl::TForm>(nullptr);
  parent->SetCaption(u"Faktúry");
  parent->SetBounds(2300, 200, 600, 400);
  parent->Show();
  struct TCase {
    vcl::TCustomForm* Parent;
    vcl::TRect WorkArea;
  } cases[] = {{parent, vcl::TRect(1980, 0, 3200, 1024)}, {nullptr, vcl::TRect(0, 0, 1920, 1040)}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Parent ? "over the parent" : "without a parent");
    vcl::TRect shown;
    Run({u"Jeden", u"Dva"}, 0, 0, u"", [&](TChoiceDialogForm* f) { shown = f->BoundsRect(); }, c.Parent);
    // The work area's left edge has to be added: on the second monitor a dialog 300 wide would
    // open at 1980 + (1220 - 300) / 2 = 2440.
    EXPECT_EQ(shown.Left, c.WorkArea.Left + (c.WorkArea.Width() - shown.Width()) / 2);
    EXPECT_EQ(shown.Top, c.WorkArea.Top + (c.WorkArea.Height() - shown.Height()) / 2);
  }
  rtl::FreeObject(parent);
}

TEST_F(ChoiceDialogTest, MoreChoicesMakeTheDialogHigher) {
  Steps.push_back([](vcl::TScriptedResponder& r) { r.Cancel(); });
  Integer one = 0, three = 0, textHeight = 0;
  Run({u"A"}, 0, 0, u"", [&](TChoiceDialogForm* f) {
    one = f->Height();
    f->rgChoices->Canvas()->SetFont(f->rgChoices->Font());
    textHeight = f->rgChoices->Canvas()->TextHeight(u"Wy");
  });
  Run({u"A", u"B", u"C"}, 0, 0, u"", [&](TChoiceDialogForm* f) { three = f->Height(); });
  // Each added choice takes 1.8 text heights, rounded per choice and then doubled: a text height
  // of 13 gives 23.4, so 23 and 46 in all, where rounding the sum 46.8 would give 47.
  EXPECT_EQ(three - one, 2 * Integer(std::lround(textHeight * 1.8)));
}

TEST_F(ChoiceDialogTest, TheHintFollowsTheChosenItem) {
  Steps.push_back([](vcl::TScriptedResponder& r) {
    r.Do(u"third", [](vcl::TCustomForm* f) {
      auto* form = dynamic_cast<TChoiceDialogForm*>(f);
      vcl::TGroupButton* third = form->rgChoices->Buttons(2);
      vcl::MouseClick(third->ClientToScreen(vcl::TPoint(8, third->Height() / 2)));
      // Handles the messages of the click before the script goes on, so the next step reads the
      // hint already changed.
      vcl::Application->ProcessMessages();
    });
  });
  String shown;
  Steps.push_back([&](vcl::TScriptedResponder& r) {
    r.Do(u"read", [&](vcl::TCustomForm* f) { shown = dynamic_cast<TChoiceDialogForm*>(f)->lblInfo->Caption(); });
    r.Key(u"Enter");
  });
  EXPECT_EQ(Run({u"A", u"B", u"C"}, 0, 0, u"h1\nh2\nh3\nh4\nh5"), 2);
  EXPECT_EQ(shown, u"h3");
  EXPECT_EQ(Run({u"A", u"B", u"C"}, 0, 0, u"h1\nh2"), 2);
  EXPECT_EQ(shown, u"h2") << "past the hints: the last one";
  // An empty hint keeps what the label shows.
  EXPECT_EQ(Run({u"A", u"B", u"C"}, 0, 0, u"h1\nh2\n\nh4"), 2);
  // The click goes from item 0 straight to item 2, whose hint is the empty third line, so h1 of
  // the preselected item stays and h2 never appears.
  EXPECT_EQ(shown, u"h1");
}

TEST_F(ChoiceDialogTest, ALongHintMakesTheInfoLineHigher) {
  Steps.push_back([](vcl::TScriptedResponder& r) { r.Cancel(); });
  Integer shortLine = 0, longLine = 0;
  Run({u"A", u"B"}, 0, 0, u"krátka", [&](TChoiceDialogForm* f) { shortLine = f->lblInfo->Height(); });
  const String lengthy =
      u"Veľmi dlhá nápoveda, ktorá sa do jedného riadka nezmestí, a preto sa zalomí do niekoľkých riadkov pod "
      u"voľbami dialógu.";
  Run({u"A", u"B"}, 0, 0, String(u"krátka\n") + lengthy, [&](TChoiceDialogForm* f) {
    // Item 0 with its short hint is chosen, yet the label is already higher because of item 1's
    // long hint, so the height does not follow the current choice alone.
    longLine = f->lblInfo->Height();
    EXPECT_EQ(f->lblInfo->Caption(), u"krátka") << "the label keeps the chosen item's hint";
    EXPECT_EQ(f->pnAllBottom->Height(), longLine + f->pnBottom->Height());
  });
  EXPECT_GT(longLine, shortLine);
}

TEST_F(ChoiceDialogTest, ADoubleClickChoosesAndEveryCancelAnswersMinusOne) {
  Steps.push_back([](vcl::TScriptedResponder& r) {
    r.Do(u"double click", [](vcl::TCustomForm* f) {
      auto* form = dynamic_cast<TChoiceDialogForm*>(f);
      vcl::TGroupButton* second = form->rgChoices->Buttons(1);
      const vcl::TPoint p = second->ClientToScreen(vcl::TPoint(8, second->Height() / 2));
      // A full click and a second press at the same point make the double click. The script has no
      // Enter after it, so the dialog must close by itself.
      vcl::MouseClick(p);
      vcl::MouseDown(p);
      vcl::MouseUp(p);
      vcl::Application->ProcessMessages();
    });
  });
  EXPECT_EQ(Run({u"A", u"B", u"C"}, 0, 0, u""), 1);

  for (const auto& cancel : std::vector<std::function<void(vcl::TScriptedResponder&)>>{
           [](vcl::TScriptedResponder& r) { r.Key(u"Esc"); },
           [](vcl::TScriptedResponder& r) { r.Click(u"btnCancel"); },
           [](vcl::TScriptedResponder& r) { r.Close(); },
       }) {
    // Replaces the double-click script, which would otherwise close the dialog before the cancel
    // is tried.
    Steps = {cancel};
    // Item 1 is preselected, so the -1 shows that cancelling drops the selection instead of
    // returning it.
    EXPECT_EQ(Run({u"A", u"B"}, 1, 0, u""), -1);
  }
  Steps = {[](vcl::TScriptedResponder& r) { r.Click(u"btnOK"); }};
  EXPECT_EQ(Run({u"A", u"B"}, 1, 0, u""), 1);
}

}  // namespace
