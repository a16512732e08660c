// Controls: parents and children, layout (alignment, anchors, margins,
// padding, constraints, auto-size), handles made lazily and made again
// without losing state, scaling, the tree dump, the pointer's shape.
#include "platform/vcl/VclControls.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/vcl/VclExtCtrls.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclStdCtrls.h"
#include "platform/vcl/VclTestSupport.h"
#include "zt/zrl/uUnitList.h"

namespace {

using namespace vcl;

// Counts what it hears without passing it on.
class TForgetful : public TComponent {
 public:
  int Heard = 0;

 protected:
  void Notification(TComponent*, TOperation) override { ++Heard; }
};

TEST(VclControls, ParentFreesItsChildren) {
  auto* parent = new TWinControl;
  auto* child = new TControl;
  child->SetParent(parent);
  EXPECT_EQ(child->Parent(), parent);
  EXPECT_EQ(parent->ControlCount(), 1);
  EXPECT_EQ(parent->Controls(0), child);
  EXPECT_THROW(parent->Controls(1), rtl::EListError);
  auto* leaving = new TControl;
  leaving->SetParent(parent);
  rtl::FreeObject(leaving);  // leaves its parent
  EXPECT_EQ(parent->ControlCount(), 1);
  auto* watcher = new TForgetful;
  child->FreeNotification(watcher);
  rtl::FreeObject(parent);
  EXPECT_EQ(watcher->Heard, 1);  // the child went with its parent
  rtl::FreeObject(watcher);
}

TEST(VclControls, ChildOwnedByAnotherComponentLeavesThatOwnerToo) {
  TComponent form;
  auto* panel = new TWinControl(&form);
  auto* button = new TControl(&form);
  button->SetParent(panel);
  rtl::FreeObject(panel);
  EXPECT_EQ(form.ComponentCount(), 0);
}

// A host that exits without unloading the module finalises the units from
// its exit handlers, after the static objects made since the module started
// are gone: the table of window handles, first filled by the first window,
// must outlive the finalisation that empties it. Checked in a fresh process
// of this program (here the table may exist already), where it fails under
// AddressSanitizer with the table made on first use.
TEST(VclControls, TheHandleTableOutlivesTheFinalisationAtExit) {
  if (std::getenv("PLAVEX_EXIT_ORDER")) {
    std::atexit([] { zt::ZtFinalizeUnits(); });
    UseHeadlessBackend();
    auto* form = new TForm(nullptr);
    form->SetBounds(0, 0, 100, 80);
    (void)form->Handle();
    const bool made = form->HandleAllocated();
    rtl::FreeObject(form);
    std::exit(made ? 0 : 2);
  }
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::setenv("PLAVEX_EXIT_ORDER", "1", 1);
    ::execl("/proc/self/exe", "test_platform", "--gtest_filter=VclControls.TheHandleTableOutlivesTheFinalisationAtExit",
            "--gtest_brief=1", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

TEST(VclControls, NoControlIsAParentOfItself) {
  auto* outer = new TWinControl;
  auto* inner = new TWinControl;
  inner->SetParent(outer);
  EXPECT_THROW(outer->SetParent(inner), rtl::EInvalidOperation);
  EXPECT_THROW(outer->SetParent(outer), rtl::EInvalidOperation);
  EXPECT_EQ(outer->Parent(), nullptr);
  EXPECT_EQ(inner->Parent(), outer);
  rtl::FreeObject(outer);
}

TEST(VclControls, ShowHintReachesEveryLevelOfChildrenThatTakeTheirParents) {
  UseHeadlessBackend();
  auto* form = new TForm;
  // A panel with its children before it has a parent, as controls made
  // with their own children are.
  auto* panel = new TPanel(form);
  auto* inner = new TPanel(form);
  auto* label = new TLabel(form);
  auto* own = new TLabel(form);
  inner->SetParent(panel);
  label->SetParent(inner);
  own->SetShowHint(false);
  own->SetParent(inner);
  panel->SetParent(form);
  struct TStep {
    bool FormShowHint;
    bool InnerOwn;  // the inner panel sets its own (false) after the form's
  };
  for (const TStep& step : {TStep{true, false}, TStep{false, false}, TStep{true, true}}) {
    form->SetShowHint(step.FormShowHint);
    if (step.InnerOwn) inner->SetShowHint(false);
    EXPECT_EQ(panel->ShowHint(), step.FormShowHint);
    EXPECT_EQ(inner->ShowHint(), step.InnerOwn ? false : step.FormShowHint);
    EXPECT_EQ(label->ShowHint(), step.InnerOwn ? false : step.FormShowHint);
    EXPECT_FALSE(own->ShowHint()) << "a control's own setting stays";
  }
  // Taking the parent's again follows it at once.
  inner->SetParentShowHint(true);
  EXPECT_TRUE(inner->ShowHint());
  EXPECT_TRUE(label->ShowHint());
  rtl::FreeObject(form);
}

// A window control that accepts children, as panels do.
class TBox : public TCustomControl {
 public:
  explicit TBox(TComponent* owner = nullptr) : TCustomControl(owner) { fControlStyle.Include(csAcceptsControls); }
};

// A form without frame (its client area is its whole size), with children.
class LayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseHeadlessBackend();
    fForm = new TForm;
    fForm->SetBorderStyle(bsNone);
    fForm->SetBounds(0, 0, 400, 300);
  }
  void TearDown() override { rtl::FreeObject(fForm); }

  TControl* Add(String name, TAlign align, TRect bounds, bool window = true) {
    TControl* c = window ? static_cast<TControl*>(new TBox(fForm)) : new TGraphicControl(fForm);
    c->SetName(name);
    c->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    c->SetParent(fForm);
    c->SetAlign(align);
    return c;
  }

  TForm* fForm = nullptr;
};

TEST_F(LayoutTest, AlignmentTakesTheEdgesInOrder) {
  struct TCase {
    const char16_t* Name;
    TAlign Align;
    TRect Bounds;
    TRect Expected;  // after the form became 400 x 300
  };
  // Declared out of order: tops go by their top, lefts by their left,
  // bottoms and rights from the edge inwards.
  const TCase cases[] = {
      {u"Top2", alTop, {0, 50, 10, 80}, {0, 20, 400, 50}},       // second from the top
      {u"Top1", alTop, {0, 0, 10, 20}, {0, 0, 400, 20}},         // first from the top
      {u"Bottom", alBottom, {0, 0, 10, 40}, {0, 260, 400, 300}},
      {u"Left", alLeft, {0, 0, 60, 10}, {0, 50, 60, 260}},
      {u"Right", alRight, {0, 0, 70, 10}, {330, 50, 400, 260}},
      {u"Client", alClient, {0, 0, 1, 1}, {60, 50, 330, 260}},
  };
  for (const TCase& c : cases) Add(c.Name, c.Align, c.Bounds);
  for (const TCase& c : cases)
    EXPECT_EQ(fForm->FindChildControl(c.Name)->BoundsRect(), c.Expected) << rtl::StringToUtf8(c.Name);
  // Resizing the form lays everything out again.
  fForm->SetBounds(0, 0, 500, 400);
  EXPECT_EQ(fForm->FindChildControl(u"Client")->BoundsRect(), TRect(60, 50, 430, 360));
  EXPECT_EQ(fForm->FindChildControl(u"Bottom")->BoundsRect(), TRect(0, 360, 500, 400));
  // A hidden control gives its place up.
  fForm->FindChildControl(u"Left")->Hide();
  EXPECT_EQ(fForm->FindChildControl(u"Client")->BoundsRect(), TRect(0, 50, 430, 360));
}

TEST_F(LayoutTest, AnchorsKeepTheirDistances) {
  struct TCase {
    const char16_t* Name;
    TAnchors Anchors;
    TRect Bounds;
    TRect Expected;  // after the form grew by 100 x 50
  };
  const TCase cases[] = {
      {u"TopLeft", {akLeft, akTop}, {10, 10, 60, 30}, {10, 10, 60, 30}},
      {u"BottomRight", {akRight, akBottom}, {300, 250, 380, 280}, {400, 300, 480, 330}},
      {u"Stretched", {akLeft, akTop, akRight}, {10, 100, 390, 120}, {10, 100, 490, 120}},
      {u"AllFour", {akLeft, akTop, akRight, akBottom}, {20, 140, 380, 240}, {20, 140, 480, 290}},
      {u"Centred", {}, {150, 150, 250, 170}, {200, 176, 300, 196}},
  };
  for (const TCase& c : cases) {
    TControl* control = Add(c.Name, alNone, c.Bounds);
    control->SetAnchors(c.Anchors);
  }
  fForm->SetBounds(0, 0, 500, 350);
  for (const TCase& c : cases)
    EXPECT_EQ(fForm->FindChildControl(c.Name)->BoundsRect(), c.Expected) << rtl::StringToUtf8(c.Name);
  // Back to the first size: back to the first places.
  fForm->SetBounds(0, 0, 400, 300);
  for (const TCase& c : cases)
    EXPECT_EQ(fForm->FindChildControl(c.Name)->BoundsRect(), c.Bounds) << rtl::StringToUtf8(c.Name);
}

TEST_F(LayoutTest, MarginsPaddingAndConstraints) {
  fForm->Padding()->SetBounds(5, 6, 7, 8);
  TControl* top = Add(u"Top", alTop, {0, 0, 10, 30});
  top->SetAlignWithMargins(true);
  top->Margins()->SetBounds(1, 2, 3, 4);
  TControl* client = Add(u"Client", alClient, {0, 0, 10, 10});
  client->Constraints()->SetMaxWidth(200);
  EXPECT_EQ(top->BoundsRect(), TRect(6, 8, 390, 38));
  // The client area below, as wide as its constraint lets it be.
  EXPECT_EQ(client->BoundsRect(), TRect(5, 42, 205, 292));
  client->Constraints()->SetMinHeight(400);
  EXPECT_EQ(client->Height(), 400);
  // A maximum below the minimum moves the minimum.
  client->Constraints()->SetMaxHeight(100);
  EXPECT_EQ(client->Constraints()->MinHeight(), 100);
  EXPECT_EQ(client->Height(), 100);
}

TEST_F(LayoutTest, DisabledAlignmentWaitsForTheLastEnable) {
  TControl* a = Add(u"A", alNone, {0, 0, 10, 10});
  fForm->DisableAlign();
  fForm->DisableAlign();
  a->SetAlign(alClient);
  EXPECT_EQ(a->BoundsRect(), TRect(0, 0, 10, 10));
  fForm->EnableAlign();
  EXPECT_EQ(a->BoundsRect(), TRect(0, 0, 10, 10));
  fForm->EnableAlign();
  EXPECT_EQ(a->BoundsRect(), TRect(0, 0, 400, 300));
}

TEST_F(LayoutTest, AutoSizeFitsAroundTheChildren) {
  auto* box = static_cast<TWinControl*>(Add(u"Box", alNone, {10, 10, 50, 50}));
  auto* inner = new TBox(fForm);
  inner->SetBounds(5, 5, 100, 60);
  inner->SetParent(box);
  box->Padding()->SetBounds(0, 0, 4, 4);
  box->SetAutoSize(true);
  EXPECT_EQ(box->BoundsRect(), TRect(10, 10, 119, 79));
  inner->SetWidth(20);
  EXPECT_EQ(box->Width(), 29);
}

TEST_F(LayoutTest, AnAlignedAutoSizedControlFitsOnlyTheSideItsAlignmentLeavesFree) {
  struct TCase {
    const char16_t* Name;
    TAlign Align;
    TRect Expected;  // in the 400 x 300 form, around a 100 x 60 child at 5, 5
  };
  const TCase cases[] = {
      {u"Top", alTop, {0, 0, 400, 69}},
      {u"Bottom", alBottom, {0, 231, 400, 300}},
      {u"Left", alLeft, {0, 0, 109, 300}},
      {u"Right", alRight, {291, 0, 400, 300}},
      {u"Client", alClient, {0, 0, 400, 300}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(rtl::StringToUtf8(c.Name));
    auto* box = static_cast<TWinControl*>(Add(c.Name, c.Align, {10, 10, 50, 50}));
    auto* inner = new TBox(fForm);
    inner->SetBounds(5, 5, 100, 60);
    inner->SetParent(box);
    box->Padding()->SetBounds(0, 0, 4, 4);
    box->SetAutoSize(true);
    EXPECT_EQ(box->BoundsRect(), c.Expected);
    rtl::FreeObject(inner);
    rtl::FreeObject(box);
  }
}

TEST_F(LayoutTest, ClientAreaWithoutAHandleLeavesOutTheFrame) {
  auto* form = new TForm;
  form->SetBorderStyle(bsDialog);
  form->SetBounds(0, 0, 300, 200);
  const TRect c = form->ClientRect();
  EXPECT_FALSE(form->HandleAllocated()) << "measuring makes no window";
  form->Show();
  EXPECT_EQ(form->ClientRect(), c) << "the window agrees";
  form->SetClientSize({320, 240});
  EXPECT_EQ(form->ClientWidth(), 320);
  EXPECT_EQ(form->ClientHeight(), 240);
  rtl::FreeObject(form);
}

TEST_F(LayoutTest, HandlesAreMadeWhenShownAndRemadeWithoutLoss) {
  auto* box = static_cast<TWinControl*>(Add(u"Box", alNone, {10, 10, 200, 100}));
  auto* edit = new TEdit(fForm);
  edit->SetParent(box);
  edit->SetText(u"kept");
  EXPECT_FALSE(fForm->HandleAllocated());
  EXPECT_FALSE(edit->HandleAllocated());
  fForm->Show();
  ASSERT_TRUE(edit->HandleAllocated());
  edit->SetFocus();
  const HWND oldBox = box->Handle(), oldEdit = edit->Handle();
  EXPECT_EQ(GetParent(oldEdit), oldBox);
  box->RecreateWnd();
  EXPECT_NE(box->Handle(), oldBox);
  EXPECT_FALSE(IsWindow(oldBox));
  EXPECT_FALSE(IsWindow(oldEdit));
  ASSERT_TRUE(edit->HandleAllocated());
  EXPECT_EQ(GetParent(edit->Handle()), box->Handle());
  EXPECT_EQ(edit->Text(), u"kept");
  EXPECT_EQ(GetWindowText(edit->Handle()), u"kept");
  EXPECT_EQ(box->ControlCount(), 1);
  EXPECT_TRUE(edit->Focused()) << "the focus comes back";
  EXPECT_EQ(fForm->ActiveControl(), edit);
  TRect r;
  GetWindowRect(box->Handle(), r);
  EXPECT_EQ(r, TRect(10, 10, 200, 100));
}

// A drop-down window: a control of its parent whose window is a popup.
class TDropDownBox : public TCustomControl {
 public:
  explicit TDropDownBox(TComponent* owner = nullptr) : TCustomControl(owner) {}

 protected:
  void CreateParams(TCreateParams& params) override {
    TCustomControl::CreateParams(params);
    params.Style = WS_POPUP | WS_BORDER;
  }
};

TEST_F(LayoutTest, APopupWindowsBoundsAreOnTheScreenSoSizingItKeepsItWhereItWasShown) {
  fForm->SetBounds(100, 100, 400, 300);
  auto* box = static_cast<TWinControl*>(Add(u"Box", alNone, {10, 10, 200, 100}));
  fForm->Show();
  auto* drop = new TDropDownBox(fForm);
  drop->SetParent(box);
  SetWindowPos(drop->Handle(), HWND_TOP, 300, 400, 120, 60, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  EXPECT_EQ(drop->Left(), 300);
  EXPECT_EQ(drop->Top(), 400);
  drop->SetHeight(90);
  drop->SetWidth(150);
  TRect r;
  GetWindowRect(drop->Handle(), r);
  EXPECT_EQ(r, TRect(300, 400, 450, 490));
  // A child window still counts from its parent's client area.
  GetWindowRect(box->Handle(), r);
  EXPECT_EQ(r.TopLeft(), TPoint(110, 110));
  EXPECT_EQ(box->Left(), 10);
}

TEST_F(LayoutTest, AControlWithoutParentHasNoWindow) {
  auto* lone = new TBox;
  EXPECT_THROW(lone->Handle(), rtl::EInvalidOperation);
  rtl::FreeObject(lone);
}

TEST_F(LayoutTest, ScalingScalesBoundsConstraintsAndMargins) {
  TControl* a = Add(u"A", alNone, {10, 20, 110, 70});
  a->Constraints()->SetMinWidth(40);
  a->Margins()->SetBounds(2, 2, 2, 2);
  auto* box = static_cast<TWinControl*>(Add(u"Box", alNone, {0, 100, 100, 200}));
  auto* inner = new TBox(fForm);
  inner->SetBounds(10, 10, 20, 20);
  inner->SetParent(box);
  box->ScaleBy(3, 2);
  EXPECT_EQ(box->BoundsRect(), TRect(0, 100, 150, 250)) << "a control keeps its place";
  EXPECT_EQ(inner->BoundsRect(), TRect(15, 15, 45, 45));
  EXPECT_EQ(a->CurrentPPI(), 96);
  a->ScaleForPPI(144);
  EXPECT_EQ(a->CurrentPPI(), 144);
  EXPECT_EQ(a->BoundsRect(), TRect(15, 30, 165, 105));
  EXPECT_EQ(a->Constraints()->MinWidth(), 60);
  EXPECT_EQ(a->Margins()->Left(), 3);
}

TEST_F(LayoutTest, TheTreeDumpShowsNamesClassesBoundsAndTexts) {
  fForm->SetName(u"Main");
  auto* box = static_cast<TWinControl*>(Add(u"Box", alNone, {1, 2, 30, 40}));
  auto* edit = new TEdit(fForm);
  edit->SetName(u"Edit1");
  edit->SetParent(box);
  edit->SetBounds(3, 4, 20, 10);
  edit->SetText(u"abc");
  box->Hide();
  EXPECT_EQ(DumpControlTree(fForm),
            u"Main: TForm (0, 0, 400, 300) hidden \"Main\"\n"
            u"  Box: TBox (1, 2, 29, 38) hidden \"Box\"\n"
            u"    Edit1: TEdit (3, 4, 20, 10) visible \"abc\"\n");
}

// A form of panels with splitters between them, an edit, a button and a
// label that shows a hand: the pointer's shape over each of them.
struct TCursorForm {
  TForm* Form = new TForm;
  TEdit* Edit = nullptr;
  TCursorForm() {
    Form->SetBounds(100, 100, 400, 300);
    auto* top = new TPanel(Form);
    top->SetParent(Form);
    top->SetAlign(alTop);
    top->SetHeight(50);
    auto* rows = new TSplitter(Form);
    rows->SetTop(60);  // below the panel
    rows->SetAlign(alTop);
    rows->SetHeight(3);
    rows->SetParent(Form);
    auto* left = new TPanel(Form);
    left->SetParent(Form);
    left->SetAlign(alLeft);
    left->SetWidth(80);
    auto* columns = new TSplitter(Form);
    columns->SetLeft(90);  // right of the panel
    columns->SetParent(Form);
    Edit = new TEdit(Form);
    Edit->SetParent(Form);
    Edit->SetBounds(100, 70, 150, 24);
    auto* button = new TButton(Form);
    button->SetParent(Form);
    button->SetBounds(100, 110, 75, 25);
    auto* link = new TLabel(Form);
    link->SetParent(Form);
    link->SetBounds(100, 150, 80, 16);
    link->SetCaption(u"www.banka.sk");
    link->SetCursor(crHandPoint);
    Form->Show();
    Application->ProcessMessages();
  }
  ~TCursorForm() { rtl::FreeObject(Form); }
  TCursorShape At(Integer x, Integer y) {
    MouseMove(Form->ClientToScreen(TPoint(x, y)));
    return GetCursor();
  }
};

TEST(VclCursors, ThePointerTakesTheShapeOfWhatIsUnderIt) {
  UseHeadlessBackend();
  TCursorForm f;
  struct TCase {
    Integer X, Y;
    TCursorShape Shape;
  } const cases[] = {
      {150, 82, TCursorShape::IBeam},      // the edit
      {120, 122, TCursorShape::Arrow},     // the button
      {81, 150, TCursorShape::HSplit},     // between the columns
      {200, 51, TCursorShape::VSplit},     // between the rows
      {110, 158, TCursorShape::HandPoint}, // the label
      {40, 150, TCursorShape::Arrow},      // a panel
      {300, 250, TCursorShape::Arrow},     // the form
  };
  for (const TCase& c : cases) EXPECT_EQ(f.At(c.X, c.Y), c.Shape) << c.X << ", " << c.Y;
  // A cursor of its own wins over the edit's I-beam; disabled, the arrow.
  f.Edit->SetCursor(crHandPoint);
  EXPECT_EQ(f.At(150, 82), TCursorShape::HandPoint);
  f.Edit->SetCursor(crDefault);
  f.Edit->SetEnabled(false);
  EXPECT_EQ(f.At(150, 82), TCursorShape::Arrow);
  f.Edit->SetEnabled(true);
  EXPECT_EQ(f.At(150, 82), TCursorShape::IBeam);
}

TEST(VclCursors, TheScreensCursorShowsAtOnceOverEveryWindowUntilReset) {
  UseHeadlessBackend();
  TCursorForm f;
  ASSERT_EQ(f.At(150, 82), TCursorShape::IBeam);
  // Work that pumps nothing: the hourglass shows without a move.
  Screen->SetCursor(crHourGlass);
  EXPECT_EQ(GetCursor(), TCursorShape::Wait);
  EXPECT_EQ(f.At(81, 150), TCursorShape::Wait) << "not even a splitter shows its own";
  EXPECT_EQ(f.At(150, 82), TCursorShape::Wait);
  // Reset, the window under the pointer chooses again at once.
  Screen->SetCursor(crDefault);
  EXPECT_EQ(GetCursor(), TCursorShape::IBeam);
  Screen->SetCursor(crSQLWait);
  EXPECT_EQ(GetCursor(), TCursorShape::SQLWait);
  Screen->SetCursor(crDefault);
}

}  // namespace
