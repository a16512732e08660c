// Speed buttons: groups keep one button down, AllowAllUp lets the last go.
#include "platform/vcl/VclButtons.h"

#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclResponder.h"
#include "platform/vcl/VclTestSupport.h"

namespace {

using namespace vcl;

// Three buttons of group 1 (A, B, C), one outside any group (Plain).
class TSpeedForm : public TForm {
 public:
  explicit TSpeedForm(TComponent* owner = nullptr) : TForm(owner) {
    SetName(u"Speed");
    SetBounds(0, 0, 300, 100);
    for (const char16_t* name : {u"A", u"B", u"C", u"Plain"}) {
      auto* b = new TSpeedButton(this);
      b->SetName(name);
      b->SetCaption(name);
      b->SetParent(this);
      // The position comes from the count before this button is added, so the four start at 10,
      // 60, 110 and 160 with gaps of 10 between them.
      b->SetBounds(10 + 50 * Integer(Buttons.size()), 10, 40, 22);
      if (String(name) != u"Plain") b->SetGroupIndex(1);
      b->OnClick = rtl::MethodOf<&TSpeedForm::Clicked>(this);
      Buttons.push_back(b);
    }
  }
  void Clicked(TObject* sender) { Log += U8(static_cast<TSpeedButton*>(sender)->Name()) + ";"; }
  // One digit per button in creation order: "0010" means that C alone is down.
  std::string Downs() const {
    std::string s;
    for (TSpeedButton* b : Buttons) s += b->Down() ? '1' : '0';
    return s;
  }
  std::vector<TSpeedButton*> Buttons;
  std::string Log;
};

TEST(VclSpeedButton, AGroupKeepsOneButtonDown) {
  UseHeadlessBackend();
  vcltest::TInteractiveScope interactive(true);
  struct TCase {
    const char* What;
    bool AllowAllUp;
    const char16_t* Script;
    const char* Downs;
    const char* Clicks;
  };
  // The two "click B" scripts differ only in AllowAllUp: the second click leaves "0100" without it
  // and "0000" with it. Both log "B;B;", since a click is reported even when the button does not
  // move.
  const TCase cases[] = {
      {"a click presses a group button", false, u"click A", "1000", "A;"},
      {"the next one releases the first", false, u"click A\nclick C", "0010", "A;C;"},
      {"the one down stays down", false, u"click B\nclick B", "0100", "B;B;"},
      {"AllowAllUp lets it go", true, u"click B\nclick B", "0000", "B;B;"},
      {"a plain button springs back", false, u"click A\nclick Plain", "1000", "A;Plain;"},
  };
  for (const TCase& c : cases) {
    // Each case gets a fresh form, so no button starts down and the click log starts empty.
    TSpeedForm* form = rtl::NewObject<TSpeedForm>(nullptr);
    // The flag is set on B and read back from A, which shows that it belongs to the group and not
    // to one button.
    form->Buttons[1]->SetAllowAllUp(c.AllowAllUp);
    EXPECT_EQ(form->Buttons[0]->AllowAllUp(), c.AllowAllUp) << "the group shares AllowAllUp";
    TScriptedResponder r;
    r.Expect(u"Speed").Load(c.Script).Close();
    // The responder must be in place before ShowModal, which returns only once the form closes.
    // The script's final Close brings that about.
    r.Install();
    form->ShowModal();
    EXPECT_TRUE(r.Finished()) << c.What << ": " << U8(r.Failure());
    EXPECT_EQ(form->Downs(), c.Downs) << c.What;
    EXPECT_EQ(form->Log, c.Clicks) << c.What;
    r.Uninstall();
    rtl::FreeObject(form);
  }
}

TEST(VclSpeedButton, DownInCodeFollowsTheSameRules) {
  UseHeadlessBackend();
  TSpeedForm* form = rtl::NewObject<TSpeedForm>(nullptr);
  auto& b = form->Buttons;
  // Plain has group index 0, and setting Down on such a button has no effect.
  b[3]->SetDown(true);
  EXPECT_FALSE(b[3]->Down()) << "no group, never down";
  b[0]->SetDown(true);
  // Pressing C releases A from code just as a click would.
  b[2]->SetDown(true);
  EXPECT_EQ(form->Downs(), "0010");
  b[2]->SetDown(false);
  EXPECT_TRUE(b[2]->Down()) << "the last one down stays without AllowAllUp";
  // With the flag set, the same call that was refused above now leaves the whole group up.
  b[2]->SetAllowAllUp(true);
  b[2]->SetDown(false);
  EXPECT_EQ(form->Downs(), "0000");
  EXPECT_TRUE(form->Log.empty()) << "no clicks from code";
  rtl::FreeObject(form);
}

TEST(VclSpeedButton, AButtonFreedWhileHeldLeavesNoCapture) {
  UseHeadlessBackend();
  TSpeedForm* form = rtl::NewObject<TSpeedForm>(nullptr);
  form->Show();
  // The screen point is worked out while the button exists, because the release further down needs
  // it after the button is gone.
  const TPoint p = form->Buttons[0]->ClientToScreen(TPoint(5, 5));
  MouseDown(p);
  Application->ProcessMessages();
  // This confirms that the button really is held, so the free below happens in the middle of a
  // press.
  EXPECT_EQ(form->Buttons[0]->State(), bsDown);
  rtl::FreeObject(form->Buttons[0]);
  // The form's own list does not notice the free, so the dead pointer is removed by hand.
  form->Buttons.erase(form->Buttons.begin());
  MouseUp(p);
  Application->ProcessMessages();
  EXPECT_TRUE(form->Log.empty());
  // Zero means that no window holds the mouse. The release after the free produced no click
  // either.
  EXPECT_EQ(GetCapture(), 0u);
  rtl::FreeObject(form);
}

}  // namespace
