// Dragging between controls on the headless back-end, driven by queued
// mouse and key input: automatic and manual drags, the threshold, accepting
// and refusing targets, Escape, a drag object of the source's own, the
// drag image, and controls freed during a drag; then on an X11 display
// driven with xdotool.
#include "platform/vcl/VclDragDrop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/GfxBitmap.h"
#include "platform/graphics/GfxCanvas.h"
#include "platform/vcl/VclExtCtrls.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclStdCtrls.h"
#include "platform/vcl/VclTreeView.h"
#include "platform/vcl/VclTestSupport.h"
#include "platform/vcl/VclXvfbSupport.h"

namespace {

using namespace vcl;
using Log = std::vector<std::string>;

// A panel whose drag shows one 16 x 16 image with its hot spot at (4, 6).
class TImagePanel : public TPanel {
 public:
  // The third argument makes this panel the owner of the list, so the class has no destructor. The
  // bitmap is freed before a drag can start, so a drag shows red pixels only if the list kept
  // pixels of its own.
  explicit TImagePanel(TComponent* owner) : TPanel(owner), fImages(new TDragImageList(16, 16, this)) {
    auto* bitmap = new TBitmap;
    bitmap->SetSize(16, 16);
    bitmap->Canvas()->Brush()->SetColor(clRed);
    bitmap->Canvas()->FillRect(TRect(0, 0, 16, 16));
    fImages->Add(bitmap, nullptr);
    rtl::FreeObject(bitmap);
    // Picks image 0 and sets its hot spot: with the pointer at p, the image's top left corner
    // stands at (p.X - 4, p.Y - 6).
    fImages->SetDragImage(0, 4, 6);
  }
  // Hands out the same list for each drag, and the panel keeps it afterwards. The tree view tested
  // below has a list only while its drag lasts.
  TDragImageList* GetDragImages() override { return fImages; }

 private:
  TDragImageList* fImages;
};

// Three 80 x 80 panels stand side by side with gaps of 20 pixels, and a label without a window of
// its own stands to their right. Events writes what the controls are told as short strings, so a
// test can compare a whole drag, order included, with one expected list.
class DragDropTest : public ::testing::Test {
 public:
  void SetUp() override {
    UseHeadlessBackend(DefaultHeadlessScreen(), true);
    Form = new TForm;
    Form->SetBounds(0, 0, 400, 300);
    Source = Add(new TImagePanel(Form), u"Source", 10);
    Target = Add(new TPanel(Form), u"Target", 110);
    Refusing = Add(new TPanel(Form), u"Refusing", 210);
    Label = new TLabel(Form);
    Label->SetName(u"Label");
    Label->SetParent(Form);
    Label->SetBounds(300, 20, 60, 20);
    Source->SetDragMode(dmAutomatic);
    Events.Source(Source);
    Events.Target(Target, true);
    // Refusing is hooked up like the others so that entering and leaving it are logged; the false
    // only makes it turn the drop down.
    Events.Target(Refusing, false);
    Events.Target(Label, true);
    // Clicks is there to stay empty: a press that became a drag must not also count as a click on
    // the source.
    Source->OnClick = rtl::MethodOf<&vcltest::TRecorder::Click>(&Clicks);
    Form->Show();
    Pump();
  }
  // The drag is cancelled before the form goes, since a test that stopped halfway would otherwise
  // leave drag state that belongs to controls being freed. Freeing the form frees the controls it
  // owns, so a test that frees one itself has nothing more to undo here.
  void TearDown() override {
    CancelDrag();
    rtl::FreeObject(Form);
    Pump();
  }
  template <class C>
  C* Add(C* c, StringView name, Integer left) {
    // The name has to be set because the log entries identify controls by it.
    c->SetName(name);
    c->SetParent(Form);
    c->SetBounds(left, 20, 80, 80);
    return c;
  }
  // Simulated input is only queued; handlers run when the messages are processed. Down, Move and
  // Up therefore pump after each event, so an expectation on the next line sees its effect.
  static void Pump() { Application->ProcessMessages(); }
  // A point `dx`, `dy` from the centre of a control, on the screen.
  static TPoint At(TControl* c, Integer dx = 0, Integer dy = 0) {
    // For an 80 x 80 panel with dx and dy of 5 the client point is (45, 45), the numbers that the
    // drop entry in the log then shows.
    return c->ClientToScreen(TPoint(c->Width() / 2 + dx, c->Height() / 2 + dy));
  }
  static void Down(TPoint p) {
    MouseDown(p);
    Pump();
  }
  static void Move(TPoint p) {
    MouseMove(p);
    Pump();
  }
  static void Up(TPoint p) {
    MouseUp(p);
    Pump();
  }

  TForm* Form = nullptr;
  TImagePanel* Source = nullptr;
  TPanel* Target = nullptr;
  TPanel* Refusing = nullptr;
  TLabel* Label = nullptr;
  vcltest::TDragRecorder Events;
  vcltest::TRecorder Clicks;
};

TEST_F(DragDropTest, AnAutomaticDragDropsOnATargetThatAcceptsIt) {
  Down(At(Source));
  EXPECT_EQ(Events.Log, Log{"start:Source"}) << "the press asks the source";
  EXPECT_TRUE(Source->Dragging());
  EXPECT_FALSE(DragActive()) << "not before the mouse moved the threshold";
  // The two moves bracket the threshold: one pixel short leaves the drag waiting, exactly
  // DragThreshold() pixels starts it.
  Move(At(Source, DragThreshold() - 1));
  EXPECT_FALSE(DragActive());
  Move(At(Source, DragThreshold()));
  EXPECT_TRUE(DragActive());
  EXPECT_EQ(GetCursor(), TCursorShape::NoDrop) << "the source itself takes no drop (no OnDragOver)";
  // The first move onto the target is logged as an enter, the second as a move within it. The
  // release at 5, 5 from the centre then drops at 45,45 (40 + 5 each way).
  Move(At(Target));
  Move(At(Target, 5, 5));
  EXPECT_EQ(GetCursor(), TCursorShape::Drag);
  Up(At(Target, 5, 5));
  EXPECT_EQ(Events.Log,
            (Log{"start:Source", "enter:Target", "move:Target", "drop:Target<Source@45,45", "end:Source>Target"}));
  EXPECT_FALSE(Source->Dragging());
  EXPECT_EQ(DragControl(), nullptr);
  EXPECT_EQ(GetCapture(), 0u);
  EXPECT_TRUE(Clicks.Log.empty()) << "the press was the drag's";
  // A graphic control is a target too.
  Events.Log.clear();
  // One long move both passes the threshold and reaches the label, so no move entry appears
  // between enter and drop. The centre of the 60 x 20 label gives 30,10.
  Down(At(Source));
  Move(At(Label));
  Up(At(Label));
  EXPECT_EQ(Events.Log, (Log{"start:Source", "enter:Label", "drop:Label<Source@30,10", "end:Source>Label"}));
}

TEST_F(DragDropTest, ARefusingTargetEscapeOrAReleaseBeforeTheThresholdDropNothing) {
  // The loop below makes the press; drive does the rest of the gesture, release included. The log
  // must match in full, so an extra event fails a row too.
  struct Row {
    const char* what;
    std::function<void(DragDropTest&)> drive;
    Log log;
  };
  const Row rows[] = {
      {"released over a target that refuses",
       [](DragDropTest& t) {
         Move(At(t.Refusing));
         EXPECT_EQ(GetCursor(), TCursorShape::NoDrop);
         Up(At(t.Refusing));
       },
       {"start:Source", "enter:Refusing", "leave:Refusing", "end:Source>nil"}},
      {"Escape over an accepting target",
       [](DragDropTest& t) {
         // Escape ends the drag while the button is still down. The later release adds nothing to
         // the log, so the entries stop at the end with no target.
         Move(At(t.Target));
         TypeKey(VK_ESCAPE);
         Pump();
         EXPECT_FALSE(t.Source->Dragging());
         Up(At(t.Target));
       },
       {"start:Source", "enter:Target", "leave:Target", "end:Source>nil"}},
      {"released before the threshold", [](DragDropTest& t) { Up(At(t.Source, 1, 1)); },
       {"start:Source", "end:Source>nil"}},
      {"released over the form, which takes nothing",
       [](DragDropTest& t) {
         // Five pixels in from the bottom right corner of the client area lies clear of all the
         // controls. The form has no drag handlers, so only start and end are logged.
         const TPoint corner = t.Form->ClientToScreen(TPoint(t.Form->ClientWidth() - 5, t.Form->ClientHeight() - 5));
         Move(corner);
         Up(corner);
       },
       {"start:Source", "end:Source>nil"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Events.Log.clear();
    Down(At(Source));
    r.drive(*this);
    EXPECT_EQ(Events.Log, r.log);
    // Each row begins with a new press on the same source, so a drag or a mouse capture left over
    // from one row would spoil the next.
    EXPECT_EQ(DragControl(), nullptr);
    EXPECT_EQ(GetCapture(), 0u);
  }
  // Clicks is not cleared between rows, so this one check covers them all, even the row that
  // presses and releases within the source.
  EXPECT_TRUE(Clicks.Log.empty());
}

// A drag object of the source's own, and the handlers of a control
// dragged by hand.
class TOwnObject : public TDragObject {
 public:
  std::vector<std::string> Ends;
  // Keeps the target's name and the outcome, which shows both that the drag reports its end to the
  // object and how often it does.
  void Finished(TObject* target, Integer, Integer, bool accepted) override {
    Ends.push_back(vcltest::TDragRecorder::NameOf(target) + (accepted ? " accepted" : " refused"));
  }
};
// Object is what StartDrag hands out through its reference parameter; Seen is what the drop
// handler received as its source, kept so that the test can compare the two pointers.
struct TManualHandlers : public rtl::TObject {
  TOwnObject* Object = nullptr;
  TObject* Seen = nullptr;
  void MouseDown(TObject* sender, TMouseButton, TShiftState, Integer, Integer) {
    // Passing true starts the drag at the press itself, without waiting for the threshold.
    static_cast<TControl*>(sender)->BeginDrag(true);
  }
  void StartDrag(TObject*, TDragObject*& object) { object = Object; }
  void Drop(TObject*, TObject* source, Integer, Integer) { Seen = source; }
};

TEST_F(DragDropTest, AManualDragWithAnObjectOfTheSourcesOwn) {
  // A control dragged by hand: BeginDrag from its mouse-down handler, at
  // once; OnStartDrag hands over its own object, which the targets see.
  TOwnObject object;
  TManualHandlers handlers;
  // The object lives on the stack and stays the test's own, so the drag must have finished with it
  // before the test returns.
  handlers.Object = &object;
  Target->SetDragMode(dmManual);
  Target->OnMouseDown = rtl::MethodOf<&TManualHandlers::MouseDown>(&handlers);
  Target->OnStartDrag = rtl::MethodOf<&TManualHandlers::StartDrag>(&handlers);
  // This replaces the recorder's drop handler on Refusing, while its drag-over handler stays.
  // Adding the control to Accepting below turns that answer into a yes.
  Refusing->OnDragDrop = rtl::MethodOf<&TManualHandlers::Drop>(&handlers);
  Events.Accepting.push_back(Refusing);
  Down(At(Target));
  EXPECT_TRUE(DragActive()) << "started at once";
  Move(At(Refusing));
  Up(At(Refusing));
  // The target is given the drag object itself, not the control being dragged.
  EXPECT_EQ(handlers.Seen, &object);
  EXPECT_EQ(object.Ends, std::vector<std::string>{"Refusing accepted"});
  EXPECT_EQ(DragControl(), nullptr);
  // Forms are not dragged.
  EXPECT_THROW(Form->BeginDrag(true), rtl::EInvalidOperation);
}

TEST_F(DragDropTest, TheDragImageFollowsThePointerOverTargetsThatShowIt) {
  // The style is read into a set, extended and written back, so the control keeps the flags it
  // had.
  TControlStyle style = Target->ControlStyle();
  style.Include(csDisplayDragImage);
  Target->SetControlStyle(style);
  Down(At(Source));
  Move(At(Refusing));
  // The drag is already active here, so a zero window comes from the missing flag and not from a
  // drag that never began.
  EXPECT_EQ(DragImageWindow(), 0u) << "a target without csDisplayDragImage shows none";
  const TPoint p = At(Target, 3, 7);
  Move(p);
  const HWND image = DragImageWindow();
  ASSERT_NE(image, 0u);
  TRect r;
  GetWindowRect(image, r);
  EXPECT_EQ(r, rtl::Bounds(p.X - 4, p.Y - 6, 16, 16)) << "its hot spot on the pointer";
  // The window lies right under the pointer. If hit testing found it, the drag would lose the
  // target beneath.
  EXPECT_EQ(WindowFromPoint(p), Target->Handle()) << "the image is not what the pointer finds";
  TSize size;
  Integer stride = 0;
  const std::uint32_t* pixels = WindowPixels(image, size, stride);
  ASSERT_NE(pixels, nullptr);
  // Samples the pixel at (8, 8), the middle of the image. The stride is used as a count of pixels,
  // and the mask drops the top byte so that only the colour is compared.
  EXPECT_EQ(pixels[size_t(8) * size_t(stride) + 8] & 0xFFFFFFu, 0xFF0000u) << "the image is painted";
  Move(At(Target, 10, 10));
  // The handle is the one read before, so the same window must have moved along with the pointer.
  GetWindowRect(image, r);
  EXPECT_EQ(r.TopLeft(), At(Target, 10 - 4, 10 - 6));
  Up(At(Target, 10, 10));
  EXPECT_FALSE(IsWindow(image)) << "gone with the drag";
}

TEST_F(DragDropTest, ATreeViewDragsTheImageOfTheNodeUnderThePress) {
  auto* tree = new TTreeView(Form);
  tree->SetParent(Form);
  tree->SetBounds(10, 120, 150, 120);
  TTreeNode* first = tree->Items()->Add(nullptr, u"Príkazy");
  TTreeNode* second = tree->Items()->Add(nullptr, u"Výpisy z účtu");
  // Selecting the first node gives the last check its meaning: a press on the second would change
  // the selection if it were taken as a plain click.
  tree->SetSelected(first);
  tree->SetDragMode(dmAutomatic);
  TControlStyle style = Target->ControlStyle();
  style.Include(csDisplayDragImage);
  Target->SetControlStyle(style);
  Pump();
  const TRect text = second->DisplayRect(true);
  // The press lies 6 pixels right of and 3 below the text's corner. That offset must become the
  // hot spot, so the image later stands at p minus (6, 3), as large as the text.
  const TPoint press = tree->ClientToScreen(TPoint(text.Left + 6, text.Top + 3));
  Down(press);
  ASSERT_NE(tree->GetDragImages(), nullptr);
  const TPoint p = At(Target);
  Move(p);
  const HWND image = DragImageWindow();
  ASSERT_NE(image, 0u);
  TRect r;
  GetWindowRect(image, r);
  EXPECT_EQ(r, rtl::Bounds(p.X - 6, p.Y - 3, text.Width(), text.Height())) << "held where the press took the text";
  Up(p);
  EXPECT_EQ(tree->GetDragImages(), nullptr);
  EXPECT_EQ(tree->Selected(), first) << "the press dragged instead of selecting";
}

TEST_F(DragDropTest, AControlFreedDuringADragEndsItOrLeavesIt) {
  // The target under the pointer goes: the drag goes on without it.
  Down(At(Source));
  Move(At(Target));
  // The target is freed while the pointer is over it, with no message processed in between; the
  // next move must not reach it.
  rtl::FreeObject(Target);
  Target = nullptr;
  Move(At(Refusing));
  Up(At(Refusing));
  EXPECT_EQ(Events.Log.back(), "end:Source>nil");
  // The source goes: the drag ends, cancelled; nothing holds the mouse.
  Events.Log.clear();
  Down(At(Source));
  Move(At(Refusing));
  rtl::FreeObject(Source);
  Source = nullptr;
  // Checked without pumping first: freeing the source has to end the drag and release the mouse at
  // once, not at some later message.
  EXPECT_EQ(DragControl(), nullptr);
  EXPECT_EQ(GetCapture(), 0u);
  Move(At(Refusing, 5, 5));
  Up(At(Refusing, 5, 5));
  // The target still hears that the drag left it, but there is no end entry, as the source that
  // would report it is gone. The move and release after that add nothing.
  EXPECT_EQ(Events.Log, (Log{"start:Source", "enter:Refusing", "leave:Refusing"}));
}

// On a display of its own: a person drags with the mouse (xdotool presses,
// moves and lets go); the image shows on the screen over the target.
class DragDropOnX11 : public vcltest::X11Test {};

TEST_F(DragDropOnX11, APersonDragsFromOneControlToAnother) {
  auto* form = new TForm;
  form->SetCaption(u"Presun platby");
  form->SetBounds(100, 100, 360, 200);
  auto* source = new TImagePanel(form);
  source->SetName(u"Source");
  source->SetParent(form);
  source->SetBounds(20, 20, 100, 100);
  source->SetDragMode(dmAutomatic);
  auto* target = new TPanel(form);
  target->SetName(u"Target");
  target->SetParent(form);
  target->SetBounds(200, 20, 100, 100);
  TControlStyle style = target->ControlStyle();
  style.Include(csDisplayDragImage);
  target->SetControlStyle(style);
  vcltest::TDragRecorder events;
  events.Source(source);
  events.Target(target, true);
  form->Show();
  // Here input arrives through the X server in its own time, so the test waits for a state, up to
  // 10 seconds, instead of pumping once.
  ASSERT_TRUE(Application->ProcessMessagesUntil([&] { return form->Active(); }, 10000));
  ASSERT_TRUE(ShowsOnScreen(form->Handle()));
  auto pointer = [&](TControl* c, Integer x, Integer y) {
    const TPoint p = c->ClientToScreen(TPoint(x, y));
    return std::vector<std::string>{"mousemove", std::to_string(p.X), std::to_string(p.Y)};
  };
  // Joins the pointer move and a button action into one xdotool call, such as mousemove X Y
  // mousedown 1, so the press falls where the pointer was just put.
  auto xdo = [&](std::vector<std::string> a, std::vector<std::string> more = {}) {
    a.insert(a.end(), more.begin(), more.end());
    return Xdotool(a);
  };

  ASSERT_TRUE(xdo(pointer(source, 50, 50), {"mousedown", "1"}));
  // Waits until the press has been handled before moving; the moves that follow belong to a drag
  // already begun.
  ASSERT_TRUE(Application->ProcessMessagesUntil([&] { return source->Dragging(); }, 10000));
  ASSERT_TRUE(xdo(pointer(source, 60, 55)));
  ASSERT_TRUE(xdo(pointer(target, 30, 40)));
  ASSERT_TRUE(xdo(pointer(target, 40, 50)));
  ASSERT_TRUE(Application->ProcessMessagesUntil([&] { return DragImageWindow() != 0; }, 10000));
  const HWND image = DragImageWindow();
  EXPECT_TRUE(ShowsOnScreen(image)) << "the drag image shows above the form";
  // With the variable set, the form's area of the screen is saved as a picture. It is taken before
  // the release, while the drag image still shows.
  if (const char* dir = std::getenv("PLAVEX_XVFB_PNG_DIR")) {
    TRect shot;
    GetWindowRect(form->Handle(), shot);
    SaveScreenToPng(shot, rtl::Utf8ToString(std::string(dir) + "/drag.png"));
  }
  ASSERT_TRUE(xdo({"mouseup", "1"}));
  ASSERT_TRUE(Application->ProcessMessagesUntil([&] { return !source->Dragging(); }, 10000));
  // Guards the next two lines, since front and back must not be called on an empty vector.
  ASSERT_FALSE(events.Log.empty());
  EXPECT_EQ(events.Log.front(), "start:Source");
  EXPECT_EQ(events.Log.back(), "end:Source>Target");
  // Only the first entry, the last one and the drop are compared, because the number of moves
  // delivered on a real display can vary. The drop point 40,50 is the last place the pointer was
  // sent to.
  EXPECT_NE(std::find(events.Log.begin(), events.Log.end(), "drop:Target<Source@40,50"), events.Log.end())
      << ::testing::PrintToString(events.Log);
  EXPECT_FALSE(IsWindow(image));

  // Escape during a drag cancels it; the release afterwards drops nothing.
  events.Log.clear();
  ASSERT_TRUE(xdo(pointer(source, 50, 50), {"mousedown", "1"}));
  ASSERT_TRUE(xdo(pointer(target, 30, 40)));
  // The drag must be active before Escape is sent, or the key could arrive ahead of the moves.
  ASSERT_TRUE(Application->ProcessMessagesUntil([&] { return DragActive(); }, 10000));
  ASSERT_TRUE(Keys({"Escape"}));
  EXPECT_TRUE(Application->ProcessMessagesUntil([&] { return !source->Dragging(); }, 10000));
  // Escape ends the drag but not the press, so the button still has to be let go.
  ASSERT_TRUE(xdo({"mouseup", "1"}));
  Application->ProcessMessages();
  EXPECT_EQ(events.Log.back(), "end:Source>nil") << ::testing::PrintToString(events.Log);
  rtl::FreeObject(form);
}

}  // namespace
