// The timer follows the kernel's clock; the radio group keeps one item
// checked; the scroll-bar control answers the kernel's scroll calls; the
// panel's frame; controls freed while focused or captured.
#include "platform/vcl/VclExtCtrls.h"

#include <gtest/gtest.h>

#include <functional>

#include "TestSupport.h"
#include "platform/graphics/GfxBitmap.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclResponder.h"
#include "platform/vcl/VclTestSupport.h"

namespace {

using namespace vcl;

// Time moves only when the fake clock is advanced, and a due timer fires only when messages are
// processed, so each step here does both. Every state that should be silent is given 1000 ms, four
// intervals of 250.
TEST(VclExtCtrls, TheTimerFiresOnlyWhileEnabledAndAssigned) {
  UseHeadlessBackend();
  TFakeClock clock;
  vcltest::TRecorder events;
  TTimer timer;
  timer.SetName(u"T");
  timer.SetInterval(250);
  clock.Advance(1000);
  Application->ProcessMessages();
  EXPECT_TRUE(events.Log.empty()) << "no OnTimer, no timer";
  timer.SetOnTimer(rtl::MethodOf<&vcltest::TRecorder::Timer>(&events));
  // 249 ms after the handler was assigned nothing may fire, and one more makes the full 250. The
  // 1000 ms that passed before the assignment do not count.
  clock.Advance(249);
  Application->ProcessMessages();
  EXPECT_TRUE(events.Log.empty());
  clock.Advance(1);
  Application->ProcessMessages();
  EXPECT_EQ(events.Log.size(), 1u);
  timer.SetEnabled(false);
  clock.Advance(1000);
  Application->ProcessMessages();
  EXPECT_EQ(events.Log.size(), 1u);
  timer.SetEnabled(true);
  // An interval of zero stops the timer even though it is enabled.
  timer.SetInterval(0);
  clock.Advance(1000);
  Application->ProcessMessages();
  EXPECT_EQ(events.Log.size(), 1u);
}

// A radio group of three items with a count of OnClick.
class TRadioForm : public TForm {
 public:
  explicit TRadioForm(TComponent* owner = nullptr) : TForm(owner) {
    SetName(u"Radios");
    SetBounds(0, 0, 300, 200);
    Group = new TRadioGroup(this);
    Group->SetName(u"Group");
    Group->SetParent(this);
    Group->SetBounds(10, 10, 200, 120);
    Group->SetCaption(u"Platba");
    Group->Items()->Add(u"&Hotovosť");
    Group->Items()->Add(u"&Karta");
    Group->Items()->Add(u"&Prevod");
    // The buttons exist once their items are added, so they are named only now. Scripts reach them
    // by path, such as Group/Item1.
    for (Integer i = 0; i < 3; ++i) Group->Buttons(i)->SetName(u"Item" + rtl::IntToStr(i));
    // Assigned last, so that building the group cannot add to Clicks.
    Group->OnClick = rtl::MethodOf<&TRadioForm::GroupClick>(this);
  }
  void GroupClick(TObject*) { ++Clicks; }
  // Writes one digit for each button, read from the buttons and not from ItemIndex. With the
  // middle one of three checked it gives 010, and two checked at once would show as two ones.
  std::string Checks() const {
    std::string s;
    for (Integer i = 0; i < Group->ButtonCount(); ++i) s += Group->Buttons(i)->Checked() ? '1' : '0';
    return s;
  }
  TRadioGroup* Group;
  Integer Clicks = 0;
};

TEST(VclRadioGroup, OneItemIsCheckedWhicheverWayItIsChosen) {
  UseHeadlessBackend();
  vcltest::TInteractiveScope interactive(true);
  // Start is the index set before the form shows, with -1 for none checked; Clicks counts only
  // what the script itself causes.
  struct TCase {
    const char* What;
    Integer Start;
    const char16_t* Script;
    Integer Index;
    const char* Checks;
    Integer Clicks;
  };
  // In the Space row the first click lands on the item already checked and counts nothing. Down
  // moves the check to item 1, Up moves it back to item 0, and Space on a checked item changes
  // nothing, which makes 2. Alt+P picks item 2 by the accelerator in its caption.
  const TCase cases[] = {
      {"a click on an item", -1, u"click Group/Item1", 1, "010", 1},
      {"a click moves the check", 0, u"click Group/Item2", 2, "001", 1},
      {"a click on the checked item", 1, u"click Group/Item1", 1, "010", 0},
      {"the arrows move the check with the focus", 0, u"click Group/Item0\nkey Down", 1, "010", 1},
      {"Space checks the focused item", 0, u"click Group/Item0\nkey Down\nkey Up\nkey Space", 0, "100", 2},
      {"Alt and an item's accelerator", 0, u"key Alt+P", 2, "001", 1},
  };
  for (const TCase& c : cases) {
    TRadioForm* form = rtl::NewObject<TRadioForm>(nullptr);
    form->Group->SetItemIndex(c.Start);
    // Setting the index in code raises OnClick as well, so the count is cleared before the script
    // runs.
    form->Clicks = 0;
    TScriptedResponder r;
    r.Expect(u"Radios").Load(c.Script).Close();
    // ShowModal returns only when the form closes, so the responder that plays the script and
    // closes the form must be in place beforehand.
    r.Install();
    form->ShowModal();
    EXPECT_TRUE(r.Finished()) << c.What << ": " << U8(r.Failure());
    EXPECT_EQ(form->Group->ItemIndex(), c.Index) << c.What;
    EXPECT_EQ(form->Checks(), c.Checks) << c.What;
    EXPECT_EQ(form->Clicks, c.Clicks) << c.What;
    for (Integer i = 0; i < 3; ++i)
      EXPECT_EQ(form->Group->Buttons(i)->TabStop(), i == c.Index) << c.What << ": only the checked item is a tab stop";
    r.Uninstall();
    rtl::FreeObject(form);
  }
  // In code: OnClick follows every change; the index is kept within the items.
  TRadioForm* form = rtl::NewObject<TRadioForm>(nullptr);
  // From no item checked, 7 is cut down to the last index, 2, and counts as one change. Setting 2
  // again is no change and raises nothing.
  form->Group->SetItemIndex(7);
  EXPECT_EQ(form->Group->ItemIndex(), 2);
  EXPECT_EQ(form->Clicks, 1);
  form->Group->SetItemIndex(2);
  EXPECT_EQ(form->Clicks, 1);
  // Removing the checked last item takes its button away and moves the check to the new last one,
  // index 1.
  form->Group->Items()->Delete(2);
  EXPECT_EQ(form->Group->ButtonCount(), 2);
  EXPECT_EQ(form->Group->ItemIndex(), 1);
  EXPECT_EQ(form->Checks(), "01");
  EXPECT_THROW(form->Group->SetColumns(0), rtl::EInvalidOperation);
  // Two items in two columns stand side by side, so the first must lie further left.
  form->Group->SetColumns(2);
  EXPECT_LT(form->Group->Buttons(0)->Left(), form->Group->Buttons(1)->Left());
  rtl::FreeObject(form);
}

TEST(VclScrollBar, TheControlAnswersTheKernelsScrollCalls) {
  UseHeadlessBackend();
  TForm* form = rtl::NewObject<TForm>(nullptr);
  auto* bar = new TScrollBar(form);
  bar->SetParent(form);
  bar->SetBounds(10, 10, 200, 17);
  Integer changes = 0;
  struct TCounter : rtl::TObject {
    Integer* N;
    void Change(TObject*) { ++*N; }
  } counter;
  // The counter writes through a pointer to the local changes, so both must outlive the bar, which
  // is freed with the form at the end.
  counter.N = &changes;
  bar->OnChange = rtl::MethodOf<&TCounter::Change>(&counter);
  TScrollInfo in;
  in.fMask = SIF_ALL;
  in.nMin = 0;
  in.nMax = 50;
  in.nPage = 10;
  in.nPos = 49;
  // The highest position is nMax - nPage + 1, here 50 - 10 + 1 = 41, so the 49 asked for is cut to
  // 41. The call returns the position actually set, and the whole update raises OnChange once.
  EXPECT_EQ(SetScrollInfo(bar->Handle(), SB_CTL, in, true), 41);
  EXPECT_EQ(bar->Position(), 41);
  EXPECT_EQ(bar->PageSize(), 10);
  EXPECT_EQ(changes, 1);
  TScrollInfo out;
  out.fMask = SIF_ALL;
  EXPECT_TRUE(GetScrollInfo(bar->Handle(), SB_CTL, out));
  EXPECT_EQ(out.nMax, 50);
  // With no thumb being dragged, the track position equals the position.
  EXPECT_EQ(out.nTrackPos, 41);
  // This call returns the position from before, still 41, while -3 is raised to the minimum, 0.
  EXPECT_EQ(SetScrollPos(bar->Handle(), SB_CTL, -3, true), 41);
  EXPECT_EQ(GetScrollPos(bar->Handle(), SB_CTL), 0);
  // End goes to 41, the last position that still shows a full page, not to the maximum of 50. Page
  // up then takes off one page of 10, leaving 31.
  bar->Perform(WM_KEYDOWN, VK_END, 0);
  EXPECT_EQ(bar->Position(), 41);
  bar->Perform(WM_KEYDOWN, VK_PRIOR, 0);
  EXPECT_EQ(bar->Position(), 31);
  // A held arrow repeats on the kernel's clock.
  {
    TFakeClock clock;
    form->Show();
    bar->SetPosition(0);
    // In a bar 200 wide, x = 195 falls on the arrow at the far end.
    const TPoint arrow = bar->ClientToScreen(TPoint(195, 8));
    MouseDown(arrow);
    Application->ProcessMessages();
    EXPECT_EQ(bar->Position(), 1);
    // The press itself makes one step, and holding for 400 ms and then 50 ms more brings two
    // repeats, 3 in all. After the release another 500 ms must add none.
    clock.Advance(400);
    Application->ProcessMessages();
    clock.Advance(50);
    Application->ProcessMessages();
    EXPECT_EQ(bar->Position(), 3);
    MouseUp(arrow);
    clock.Advance(500);
    Application->ProcessMessages();
    EXPECT_EQ(bar->Position(), 3);
  }
  // A minimum of 10 above a maximum of 0 is refused as a whole: the maximum read next is still 50.
  // A page of 60 is refused too, as it exceeds the range from 0 to 50.
  EXPECT_THROW(bar->SetParams(5, 10, 0), rtl::EInvalidOperation);
  EXPECT_EQ(bar->Max(), 50);
  EXPECT_THROW(bar->SetPageSize(60), rtl::EInvalidOperation);
  rtl::FreeObject(form);
}

TEST(VclPanel, BevelsAndBorderFrameTheClientArea) {
  UseHeadlessBackend();
  TForm* form = rtl::NewObject<TForm>(nullptr);
  auto* panel = new TPanel(form);
  panel->SetParent(form);
  panel->SetBounds(0, 0, 100, 60);
  auto* child = new TPanel(form);
  child->SetParent(panel);
  child->SetAlign(alClient);
  // The child fills the panel's client area, so its bounds show the frame: one bevel of width 1 on
  // each side by default.
  EXPECT_EQ(child->BoundsRect(), TRect(1, 1, 99, 59));
  panel->SetBevelInner(bvLowered);
  panel->SetBevelWidth(2);
  panel->SetBorderWidth(3);
  // Two bevels of 2 and a border of 3 take 7 from each side, so 100 x 60 leaves the area from (7,
  // 7) to (93, 53).
  EXPECT_EQ(child->BoundsRect(), TRect(7, 7, 93, 53));
  // A negative border is taken as 0 and raises no exception.
  panel->SetBorderWidth(-4);
  EXPECT_EQ(panel->BorderWidth(), 0);
  rtl::FreeObject(form);
}

// Controls freed in the middle of the user's work: no dangling focus,
// capture or group entry (the sanitizer build watches the memory).
TEST(VclExtCtrlsLifetime, ControlsFreedWhileFocusedOrCapturedLeaveNothingBehind) {
  UseHeadlessBackend();
  vcltest::TInteractiveScope interactive(true);
  TRadioForm* form = rtl::NewObject<TRadioForm>(nullptr);
  auto* bar = new TScrollBar(form);
  bar->SetName(u"Bar");
  bar->SetParent(form);
  bar->SetBounds(10, 150, 200, 17);
  auto* splitter = new TSplitter(form);
  splitter->SetParent(form);
  TScriptedResponder r;
  r.Expect(u"Radios")
      .Click(u"Group/Item1")
      .Do(u"free the focused item",
          [&](TCustomForm*) {
            // Item 1 was just clicked, so it has both the focus and the check. Freeing the button
            // itself, not its item, must take it out of the group and leave nothing checked. The
            // Down key that follows is then sent with the focused control gone.
            rtl::FreeObject(form->Group->Buttons(1));
            EXPECT_EQ(form->Group->ButtonCount(), 2);
            EXPECT_EQ(form->Group->ItemIndex(), -1);
          })
      .Key(u"Down")
      .Do(u"press the scroll bar and free it",
          [&](TCustomForm*) {
            const TPoint p = bar->ClientToScreen(TPoint(100, 8));
            MouseDown(p);
            Application->ProcessMessages();
            // Makes sure the press did capture the mouse; otherwise the check after freeing the
            // bar would prove nothing.
            EXPECT_NE(GetCapture(), 0u);
            rtl::FreeObject(bar);
            EXPECT_EQ(GetCapture(), 0u);
            // These events are queued and handled only once this step has returned, long after the
            // bar is gone, so they must find no trace of it.
            MouseMove(TPoint(p.X + 20, p.Y));
            MouseUp(TPoint(p.X + 20, p.Y));
          })
      .Do(u"free the group while an item has the focus",
          [&](TCustomForm*) {
            // The focus is put inside the group first, so freeing the group takes the focused
            // button with it. The Tab that follows has to look for the next control without it.
            form->Group->Buttons(0)->SetFocus();
            rtl::FreeObject(form->Group);
          })
      .Key(u"Tab")
      .Close();
  r.Install();
  form->ShowModal();
  EXPECT_TRUE(r.Finished()) << U8(r.Failure());
  r.Uninstall();
  rtl::FreeObject(form);
}

TEST(VclSplitter, TurnedAcrossItKeepsItsThickness) {
  UseHeadlessBackend();
  TForm* form = rtl::NewObject<TForm>(nullptr);
  form->SetBounds(0, 0, 400, 200);
  auto* splitter = new TSplitter(form);
  splitter->SetParent(form);
  // The bounds expected below are built from the client size, as the form's outer size includes
  // its frame.
  const Integer w = form->ClientWidth(), h = form->ClientHeight();
  ASSERT_EQ(splitter->BoundsRect(), TRect(0, 0, 3, h)) << "made for the left edge";
  struct TTurn {
    TAlign Align;
    TRect Bounds;
    TCursor Cursor;
  };
  // The order matters, since each row starts from the one before. Left to top and bottom to right
  // turn the splitter across, so its 3 pixels change between width and height, while top to bottom
  // keeps the direction. The cursor follows the direction.
  const TTurn turns[] = {
      {alTop, {0, 0, w, 3}, crVSplit},
      {alBottom, {0, h - 3, w, h}, crVSplit},
      {alRight, {w - 3, 0, w, h}, crHSplit},
      {alLeft, {0, 0, 3, h}, crHSplit},
  };
  for (const TTurn& t : turns) {
    splitter->SetAlign(t.Align);
    EXPECT_EQ(splitter->BoundsRect(), t.Bounds) << int(t.Align);
    EXPECT_EQ(splitter->Cursor(), t.Cursor) << int(t.Align);
  }
  // A thickness of its own goes along too.
  splitter->SetWidth(6);
  // The width of 6 must become the height when the splitter lies along the top.
  splitter->SetAlign(alTop);
  EXPECT_EQ(splitter->Height(), 6);
  rtl::FreeObject(form);
}

TEST(VclSplitter, DraggingResizesTheControlBeforeItWithinMinSize) {
  UseHeadlessBackend();
  TFakeClock clock;
  TForm* form = rtl::NewObject<TForm>(nullptr);
  form->SetBounds(0, 0, 400, 200);
  auto* left = new TPanel(form);
  left->SetParent(form);
  left->SetAlign(alLeft);
  left->SetWidth(100);
  auto* splitter = new TSplitter(form);
  splitter->SetParent(form);
  // Controls with the same alignment are laid out by position, so 101 puts the splitter after the
  // panel that ends at 100. Alignment then pulls it up against that edge.
  splitter->SetLeft(101);
  splitter->SetMinSize(40);
  auto* rest = new TPanel(form);
  rest->SetParent(form);
  rest->SetAlign(alClient);
  Integer moved = 0;
  struct TCounter : rtl::TObject {
    Integer* N;
    void Moved(TObject*) { ++*N; }
  } counter;
  counter.N = &moved;
  splitter->OnMoved = rtl::MethodOf<&TCounter::Moved>(&counter);
  form->Show();
  ASSERT_EQ(splitter->Left(), 100);
  ASSERT_EQ(splitter->FindControl(), left);
  // Each row starts from the width the last one left: 100 + 50 = 150, then 150 - 60 = 90. Next, 90
  // - 60 = 30 is under the minimum of 40 but not under half of it, so it stops at 40. Last, 40 -
  // 30 = 10 is under 20, so the panel closes to 0.
  struct Row {
    TResizeStyle Style;
    Integer Dx;
    Integer Width;
  };
  // Live or at the release, the width follows; never below MinSize, and a
  // drag below half of it snaps the control shut.
  for (const Row& r : {Row{rsUpdate, 50, 150}, Row{rsPattern, -60, 90}, Row{rsUpdate, -60, 40}, Row{rsPattern, -30, 0}}) {
    splitter->SetResizeStyle(r.Style);
    // Taken anew for each row, because the splitter has moved with the panel's edge. The later
    // points count from this fixed screen position even when a live drag moves the splitter.
    const TPoint p = splitter->ClientToScreen(TPoint(1, 50));
    MouseDown(p);
    Application->ProcessMessages();
    MouseMove(TPoint(p.X + r.Dx / 2, p.Y));
    Application->ProcessMessages();
    MouseMove(TPoint(p.X + r.Dx, p.Y));
    Application->ProcessMessages();
    MouseUp(TPoint(p.X + r.Dx, p.Y));
    Application->ProcessMessages();
    EXPECT_EQ(left->Width(), r.Width) << r.Dx;
    EXPECT_EQ(splitter->Left(), left->Width()) << "the splitter follows the edge";
  }
  // OnMoved comes once for each finished drag, not for each mouse move, and also for the drag that
  // closes the panel.
  EXPECT_EQ(moved, 4);
  rtl::FreeObject(form);
}

TEST(VclImage, ThePictureIsPlacedByStretchProportionalAndCenter) {
  TImage image;
  image.SetBounds(0, 0, 100, 50);
  TBitmap bitmap;
  bitmap.SetSize(40, 40);
  image.Picture()->SetGraphic(&bitmap);
  struct Row {
    bool Stretch, Proportional, Center;
    TRect Want;
  };
  // The picture is 40 x 40 in an area of 100 x 50. Centred, it starts at (100 - 40) / 2 = 30 and
  // (50 - 40) / 2 = 5. Stretched in proportion, the height sets the scale, 50 / 40 = 1.25, giving
  // 50 x 50, which centred starts at 25.
  const Row rows[] = {
      {false, false, false, TRect(0, 0, 40, 40)},
      {false, false, true, TRect(30, 5, 70, 45)},
      {true, false, false, TRect(0, 0, 100, 50)},
      {true, true, false, TRect(0, 0, 50, 50)},
      {true, true, true, TRect(25, 0, 75, 50)},
      {false, true, true, TRect(30, 5, 70, 45)},  // proportional only shrinks
  };
  for (const Row& r : rows) {
    image.SetStretch(r.Stretch);
    image.SetProportional(r.Proportional);
    image.SetCenter(r.Center);
    EXPECT_EQ(image.DestRect(), r.Want) << r.Stretch << r.Proportional << r.Center;
  }
  // With AutoSize on, assigning the resized bitmap makes the control take its size, 64 x 32, in
  // place of the 100 x 50 set before.
  image.SetAutoSize(true);
  bitmap.SetSize(64, 32);
  image.Picture()->SetGraphic(&bitmap);
  EXPECT_EQ(image.Width(), 64);
  EXPECT_EQ(image.Height(), 32);
  EXPECT_NE(image.Canvas(), nullptr);
}

}  // namespace
