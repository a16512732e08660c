/*
 * Switches the program between the system look and a style loaded from a file, and reads pixels
 * back to see what controls, borders and scroll bars become. The style manager is state shared by
 * the whole process: it holds the registered styles, the active one and the hook classes, and its
 * engine attaches a hook to each styled control. The tests that need windows choose the headless
 * backend first, then build and show a form, let messages run, and only then read colours. Forms
 * are freed inside the test, before the fixture resets the manager.
 */
#include "platform/styles/StyleServices.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <tuple>
#include <vector>

#include "TestSupport.h"
#include "platform/graphics/GfxBitmap.h"
#include "platform/styles/StyleHooks.h"
#include "platform/styles/StyleSettings.h"
#include "platform/styles/StyleTestSupport.h"
#include "platform/vcl/VclButtons.h"
#include "platform/vcl/VclComCtrls.h"
#include "platform/vcl/VclExtCtrls.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclStdCtrls.h"
#include "platform/winapi/WinEnvironment.h"
#include "platform/winapi/WinRegistry.h"

namespace {

using namespace vcl;

// A hook that counts what it painted.
class TCountingHook : public TStyleHook {
 public:
  // The flag is set in the constructor, so it already holds when the hook is first asked to paint.
  explicit TCountingHook(TWinControl* control) : TStyleHook(control) { OverridePaint = true; }
  // Shared by every instance, because the test never creates the hook itself. It keeps its value
  // between uses, so a test sets it to 0 before counting.
  static inline Integer Paints = 0;

 protected:
  void Paint(TCanvas* canvas) override {
    ++Paints;
    canvas->Brush()->SetColor(RGB(1, 2, 3));
    canvas->FillRect(Control()->ClientRect());
  }
};

// A button class of its own, with a hook of its own.
class TFancyButton : public TButton {
  // Gives the class its own StaticClass(), which is the key for registration, so a hook can be
  // registered for this button without touching TButton.
  VCL_CLASS(TFancyButton, TButton)
  explicit TFancyButton(TComponent* owner = nullptr) : TButton(owner) {}
};

// Resets the manager on both sides of a test, since an active style or an extra hook registration
// would otherwise reach the next test and change its colours.
class StyleServicesTest : public ::testing::Test {
 protected:
  void SetUp() override { TStyleManager::Reset(); }
  void TearDown() override { TStyleManager::Reset(); }

  // Loading also registers the style under its name, so a second call within one test throws; a
  // test that needs the style again keeps the pointer.
  static TCustomStyleServices* Kestrix() { return TStyleManager::LoadFromFile(styletest::StyleFile("Kestrix.vsf")); }
};

TEST_F(StyleServicesTest, TheManagerSwitchesBetweenTheSystemLookAndAStyle) {
  EXPECT_TRUE(StyleServices()->IsSystemStyle());
  EXPECT_FALSE(TStyleManager::IsCustomStyleActive());
  EXPECT_TRUE(TStyleManager::Enabled());
  // Read before any style is active, because GetSysColor answers with the style's colours later
  // on.
  const TColorRef desktopFace = GetSysColor(COLOR_BTNFACE);
  TCustomStyleServices* style = Kestrix();
  // The failed second load leaves the first registration usable, as the next lines show.
  EXPECT_THROW(Kestrix(), EStyleEngineException);  // a name is registered once
  // The name is given in lower case and still finds the style.
  TStyleManager::SetStyle(u"kestrix");
  EXPECT_EQ(StyleServices(), style);
  EXPECT_TRUE(TStyleManager::IsCustomStyleActive());
  // While the style is active its system colours are the desktop's.
  EXPECT_EQ(ColorToRGB(clBtnFace), TColorRef(RGB(0xE9, 0xED, 0xF1)));
  // For an unknown name the Try form returns false and the plain form throws.
  EXPECT_FALSE(TStyleManager::TrySetStyle(u"Nothing"));
  EXPECT_THROW(TStyleManager::SetStyle(u"Nothing"), EStyleEngineException);
  TStyleManager::SetStyle(TStyleManager::SystemStyle());
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), desktopFace);
  // The system style is listed too, ahead of the loaded one.
  EXPECT_EQ(TStyleManager::StyleNames(), (std::vector<String>{u"Windows", u"Kestrix"}));
  // Unregistering the active style gives way to the system style.
  TStyleManager::SetStyle(style);
  TStyleManager::UnRegisterStyle(style);
  EXPECT_TRUE(StyleServices()->IsSystemStyle());
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), desktopFace);
}

TEST_F(StyleServicesTest, HookRegistrationsAreCountedAndTheLatestWins) {
  // A hook class is a value that can be compared: asking again with the same type and name gives
  // an equal one, which the comparisons below rely on.
  const TStyleHookClass counting = StyleHookClass<TCountingHook>(u"TCountingHook");
  const TStyleHookClass button = StyleHookClass<TButtonStyleHook>(u"TButtonStyleHook");
  EXPECT_EQ(TStyleManager::HookClassFor(TButton::StaticClass()), button);
  TStyleManager::RegisterStyleHook(TButton::StaticClass(), counting);
  // Registering the same hook twice is not merged. The count goes to 2, the first removal leaves 1
  // and the hook stays in force, and the second brings it to 0 and uncovers the standard button
  // hook. Each registration therefore needs its own removal.
  TStyleManager::RegisterStyleHook(TButton::StaticClass(), counting);
  EXPECT_EQ(TStyleManager::StyleHookRegistrations(TButton::StaticClass(), counting), 2);
  EXPECT_EQ(TStyleManager::HookClassFor(TButton::StaticClass()), counting);
  TStyleManager::UnRegisterStyleHook(TButton::StaticClass(), counting);
  EXPECT_EQ(TStyleManager::HookClassFor(TButton::StaticClass()), counting);
  TStyleManager::UnRegisterStyleHook(TButton::StaticClass(), counting);
  EXPECT_EQ(TStyleManager::StyleHookRegistrations(TButton::StaticClass(), counting), 0);
  EXPECT_EQ(TStyleManager::HookClassFor(TButton::StaticClass()), button);
  // A class without its own registration takes its nearest ancestor's.
  EXPECT_EQ(TStyleManager::HookClassFor(TEdit::StaticClass()),
            StyleHookClass<TEditStyleHook>(u"TEditStyleHook"));
  // Neither the label class nor an ancestor of it has a hook, and the answer is null, so callers
  // have to test it.
  EXPECT_EQ(TStyleManager::HookClassFor(TLabel::StaticClass()), nullptr);
  TStyleManager::UnRegisterStyleHook(TButton::StaticClass(), counting);  // not registered: nothing
}

TEST_F(StyleServicesTest, HooksPaintOnlyUnderACustomStyleAndGoWithTheirControl) {
  UseHeadlessBackend(DefaultHeadlessScreen(), true);
  // The hook of the control's own class, not its ancestor's.
  TStyleManager::RegisterStyleHook(TFancyButton::StaticClass(), StyleHookClass<TCountingHook>(u"TCountingHook"));
  auto* form = new TForm;
  form->SetBounds(0, 0, 200, 100);
  auto* button = new TFancyButton(form);
  button->SetBounds(10, 10, 80, 25);
  button->SetParent(form);
  form->Show();
  Application->ProcessMessages();
  // Cleared after the messages have run, so paints caused by showing the form are not counted.
  TCountingHook::Paints = 0;
  button->Repaint();
  // The hook is registered, yet the repaint did not reach it, because the system look is still
  // active.
  EXPECT_EQ(TCountingHook::Paints, 0);
  TStyleManager::SetStyle(Kestrix());
  Application->ProcessMessages();
  button->Repaint();
  // More than zero and not an exact number, since switching the style may repaint the button
  // before the explicit call does.
  EXPECT_GT(TCountingHook::Paints, 0);
  EXPECT_GT(TStyleManager::Engine()->HookCount(), 0);
  rtl::FreeObject(button);
  // The button's hook went with it.
  EXPECT_EQ(TStyleManager::Engine()->HookOf(button, false), nullptr);
  rtl::FreeObject(form);
  // Freeing the form takes the remaining hooks along, including the form's own; a count above zero
  // would mean hooks left behind for controls that are gone.
  EXPECT_EQ(TStyleManager::Engine()->HookCount(), 0);
}

TEST_F(StyleServicesTest, StandardControlsGetTheHookOfTheirKind) {
  UseHeadlessBackend(DefaultHeadlessScreen(), true);
  // Here the style is active before the controls exist, the opposite order to the hook test above,
  // so controls created later get their hooks too.
  TStyleManager::SetStyle(Kestrix());
  auto* form = new TForm;
  form->SetBounds(0, 0, 300, 200);
  auto* radio = new TRadioButton(form);
  auto* list = new TListBox(form);
  auto* memo = new TMemo(form);
  auto* edit = new TEdit(form);
  int top = 0;
  // The increment runs inside the call, so the tops are 40, 80, 120 and 160.
  for (TWinControl* c : std::initializer_list<TWinControl*>{radio, list, memo, edit}) {
    c->SetBounds(10, top += 40, 120, 30);
    c->SetParent(form);
  }
  form->Show();
  Application->ProcessMessages();
  auto* engine = TStyleManager::Engine();
  EXPECT_NE(dynamic_cast<TRadioButtonStyleHook*>(engine->HookOf(radio, false)), nullptr);
  EXPECT_NE(dynamic_cast<TListBoxStyleHook*>(engine->HookOf(list, false)), nullptr);
  EXPECT_NE(dynamic_cast<TMemoStyleHook*>(engine->HookOf(memo, false)), nullptr);
  // An edit keeps the edit's hook, not the memo's.
  TStyleHook* editHook = engine->HookOf(edit, false);
  EXPECT_NE(dynamic_cast<TEditStyleHook*>(editHook), nullptr);
  // The cast above would also succeed for a hook class derived from the edit's, so this second
  // check is needed to rule out the memo's hook.
  EXPECT_EQ(dynamic_cast<TMemoStyleHook*>(editHook), nullptr);
  rtl::FreeObject(form);
  EXPECT_EQ(engine->HookCount(), 0);
}

TEST_F(StyleServicesTest, AnEditsHookTakesTheDisabledColoursWhileTheEditIsDisabled) {
  UseHeadlessBackend(DefaultHeadlessScreen(), true);
  TCustomStyleServices* style = Kestrix();
  TStyleManager::SetStyle(style);
  auto* form = new TForm;
  form->SetBounds(0, 0, 300, 200);
  auto* edit = new TEdit(form);
  auto* memo = new TMemo(form);
  edit->SetBounds(10, 10, 120, 24);
  memo->SetBounds(10, 50, 120, 60);
  edit->SetParent(form);
  memo->SetParent(form);
  form->Show();
  Application->ProcessMessages();
  for (TWinControl* control : std::initializer_list<TWinControl*>{edit, memo}) {
    // The hook is fetched once and kept through all three changes, so it is the same object whose
    // colours must follow the control.
    TStyleHook* hook = TStyleManager::Engine()->HookOf(control, false);
    ASSERT_NE(hook, nullptr);
    // Starts and ends disabled, so the change is seen in both directions and a hook that takes its
    // colours only once fails.
    for (const bool enabled : {false, true, false}) {
      control->SetEnabled(enabled);
      EXPECT_EQ(hook->Brush()->Color(), style->GetStyleColor(enabled ? scEdit : scEditDisabled)) << enabled;
      EXPECT_EQ(hook->FontColor(), style->GetStyleFontColor(enabled ? sfEditBoxTextNormal : sfEditBoxTextDisabled))
          << enabled;
    }
  }
  rtl::FreeObject(form);
}

TEST_F(StyleServicesTest, ElementsDrawInTheSystemLookAndInTheStyle) {
  TBitmap bitmap(40, 30);
  // The elements are drawn into a bitmap, so this test needs no window and no backend.
  HDC dc = bitmap.Canvas()->Handle();
  const TRect r(0, 0, 40, 30);
  // The details are plain numbers that do not depend on a style: this value is obtained under the
  // system look and used again after the switch.
  const TThemedElementDetails hot = StyleServices()->GetElementDetails(tbPushButtonHot);
  EXPECT_EQ(hot, (TThemedElementDetails{teButton, 1, 1}));
  ASSERT_TRUE(StyleServices()->DrawElement(dc, hot, r));
  // The point (20, 15) is the middle of the 40 by 30 button, well away from its border.
  EXPECT_EQ(bitmap.Canvas()->Pixels(20, 15), ColorToRGB(clBtnFace));
  TStyleManager::SetStyle(Kestrix());
  ASSERT_TRUE(StyleServices()->DrawElement(dc, hot, r));
  // The style's hot push button: its border, and a face between its gradient colours.
  EXPECT_EQ(bitmap.Canvas()->Pixels(20, 0), RGB(0x2A, 0x8F, 0xA6));
  const TColor face = bitmap.Canvas()->Pixels(20, 15);
  // The exact blue at the middle row depends on how the gradient is stepped, so only its two ends
  // are used as limits.
  EXPECT_GE(GetBValue(face), 0xEB);
  EXPECT_LE(GetBValue(face), 0xF9);
  TRect content;
  ASSERT_TRUE(StyleServices()->GetElementContentRect(dc, hot, r, content));
  // The content area loses 4 pixels at the left and right and 3 at the top and bottom, so 40 by 30
  // becomes 32 by 24.
  EXPECT_EQ(content, TRect(4, 3, 36, 27));
  TSize size;
  ASSERT_TRUE(StyleServices()->GetElementSize(dc, StyleServices()->GetElementDetails(tbCheckBoxCheckedNormal),
                                              esActual, size));
  EXPECT_EQ(size, TSize(13, 13));
  EXPECT_EQ(StyleServices()->GetStyleFontColor(sfHeaderSectionTextNormal), RGB(0x32, 0x3F, 0x4B));
  EXPECT_EQ(StyleServices()->GetStyleColor(scWindow), RGB(0xE9, 0xED, 0xF1));
  // Known detail numbers of the engine.
  EXPECT_EQ(GetElementDetails(tmPopupItemNormal), (TThemedElementDetails{teMenu, 0, 28}));
  EXPECT_EQ(GetElementDetails(ttbButtonNormal), (TThemedElementDetails{teToolBar, 0, 2}));
  EXPECT_EQ(GetElementDetails(tbPushButtonDefaulted), (TThemedElementDetails{teButton, 1, 6}));
  EXPECT_EQ(GetElementDetails(thHeaderSortArrowSortedDown), (TThemedElementDetails{teHeader, 16, 1}));
}

TEST_F(StyleServicesTest, TheSameFormLooksDifferentInTheStyle) {
  UseHeadlessBackend(DefaultHeadlessScreen(), true);
  // Builds the form, reads three pixels and frees it again. The look comes from the style that is
  // active at the time of the call, so the two results differ only through the SetStyle between
  // them.
  auto render = [](const char* file) {
    (void)file;
    auto* form = new TForm;
    form->SetBounds(0, 0, 200, 160);
    auto* button = new TButton(form);
    button->SetBounds(10, 10, 80, 25);
    button->SetCaption(u"OK");
    button->SetParent(form);
    auto* check = new TCheckBox(form);
    check->SetBounds(10, 50, 100, 19);
    check->SetChecked(true);
    check->SetParent(form);
    form->Show();
    Application->ProcessMessages();
    // Coordinates are relative to the client area of the control itself, not to the form. Each
    // GetDC is paired with a ReleaseDC.
    auto pixel = [](TWinControl* control, Integer x, Integer y) {
      HDC dc = GetDC(control->Handle());
      const TColor color = TColor(GetPixel(dc, x, y));
      ReleaseDC(control->Handle(), dc);
      return color;
    };
    // The middle of the top edge of the 80 pixel wide button.
    const TColor buttonBorder = pixel(button, 40, 0);
    const TColor checkFace = pixel(check, 2, 14);
    const TColor formFace = pixel(form, 150, 60);
    rtl::FreeObject(form);
    // The order matters: index 0 is the button's border, 1 the check box, 2 the form.
    return std::vector<TColor>{buttonBorder, checkFace, formFace};
  };
  const auto system = render("system");
  // Has to be read before SetStyle, since clBtnFace means the style's face colour afterwards and
  // the last comparison would test the wrong look.
  const TColor desktopFace = TColor(ColorToRGB(clBtnFace));
  TStyleManager::SetStyle(Kestrix());
  const auto styled = render("kestrix");
  EXPECT_EQ(styled[0], RGB(0x12, 0x73, 0x89));  // the focused push button framed in the accent colour
  EXPECT_EQ(styled[1], RGB(0x12, 0x73, 0x89));  // a checked box filled in the accent colour
  EXPECT_EQ(styled[2], RGB(0xE9, 0xED, 0xF1));  // the form in the style's face colour
  EXPECT_NE(system[0], styled[0]);
  EXPECT_NE(system[1], styled[1]);
  EXPECT_EQ(system[2], desktopFace);
}

TEST_F(StyleServicesTest, ScrollBarsTabsAndGroupsPaintInTheStyle) {
  UseHeadlessBackend(DefaultHeadlessScreen(), true);
  TStyleManager::SetStyle(Kestrix());
  auto* form = new TForm;
  form->SetBounds(0, 0, 300, 260);
  auto* bar = new TScrollBar(form);
  bar->SetBounds(10, 10, 104, 17);
  bar->SetParent(form);
  auto* tabs = new TTabControl(form);
  tabs->SetBounds(10, 40, 200, 60);
  tabs->Tabs()->Add(u"Jan");
  tabs->Tabs()->Add(u"Feb");
  // The tabs are added first, so that index 0 exists when it is selected.
  tabs->SetTabIndex(0);
  tabs->SetParent(form);
  auto* group = new TGroupBox(form);
  group->SetBounds(10, 110, 200, 60);
  group->SetCaption(u"Suma");
  group->SetParent(form);
  // A speed button has no window of its own and is painted by its parent, so its pixel is read
  // through the form. The point (240, 10) is 20 pixels in from its left edge at 220, on its top
  // row.
  auto* speed = new TSpeedButton(form);
  speed->SetBounds(220, 10, 40, 22);
  speed->SetParent(form);
  form->Show();
  Application->ProcessMessages();
  auto pixel = [](TWinControl* control, Integer x, Integer y) {
    HDC dc = GetDC(control->Handle());
    const TColor color = TColor(GetPixel(dc, x, y));
    ReleaseDC(control->Handle(), dc);
    return color;
  };
  // The thumb of a horizontal bar at position 0 follows the left arrow.
  EXPECT_EQ(pixel(bar, 25, 8), RGB(0xC5, 0xCE, 0xD6));
  // Further right on the same row, past the thumb, where the track shows.
  EXPECT_EQ(pixel(bar, 60, 8), RGB(0xDF, 0xE5, 0xEB));
  // The selected tab in the style's selected-tab fill, the other in its normal fill.
  const TRect selected = tabs->TabRect(tabs->TabIndex());
  const TRect other = tabs->TabRect(1 - tabs->TabIndex());
  // Close to the corner, inside the tab's border and before its caption, so that text cannot
  // colour the point.
  EXPECT_EQ(pixel(tabs, selected.Left + 3, selected.Top + 4), RGB(0xFF, 0xFF, 0xFF));
  EXPECT_EQ(pixel(tabs, other.Left + 3, other.Top + 4), RGB(0xDF, 0xE5, 0xEB));
  // The group box frame in the style's group-box border.
  EXPECT_EQ(pixel(group, 100, 59), RGB(0xB8, 0xC2, 0xCC));
  // A speed button's face is the style's push button.
  EXPECT_EQ(pixel(form, 240, 10), RGB(0xA7, 0xB3, 0xBE));
  rtl::FreeObject(form);
}

TEST_F(StyleServicesTest, TheBarsWindowsDrawThemselvesFollowTheStyle) {
  UseHeadlessBackend(DefaultHeadlessScreen(), true);
  auto* form = new TForm;
  form->SetBounds(0, 0, 400, 260);
  // A scroll-bar control (its style hook paints it), a list box drawing
  // its bar in its client area, and a window with its own bar in its frame.
  auto* bar = new TScrollBar(form);
  bar->SetKind(sbVertical);
  bar->SetBounds(10, 10, 17, 120);
  bar->SetParent(form);
  auto* list = new TListBox(form);
  list->SetBounds(40, 10, 150, 120);
  // Far more rows than fit into 120 pixels, so the list needs a scroll bar.
  for (int i = 0; i < 40; ++i) list->Items()->Add(u"Položka");
  list->SetParent(form);
  form->Show();
  Application->ProcessMessages();
  // This window is created directly through the window functions and has no control object behind
  // it. Its bar lies in the frame, outside the client area.
  TWindowCreateInfo info;
  info.ClassName = u"Pane";
  info.Style = WS_CHILD | WS_VISIBLE | WS_VSCROLL;
  info.X = 220;
  info.Y = 10;
  info.Width = 100;
  info.Height = 120;
  info.Parent = form->Handle();
  const HWND pane = CreateWindowEx(info);
  TScrollInfo range;
  // Only the fields named in the mask are taken over, so the range, page and position flags must
  // all be present.
  range.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  range.nMax = 99;
  range.nPage = 10;
  SetScrollInfo(pane, SB_VERT, range, true);
  // The thumbs at the top of their tracks, just below the up arrows.
  auto thumbs = [&] {
    RedrawWindow(form->Handle(), nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    RedrawWindow(pane, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
    Application->ProcessMessages();
    std::vector<TColorRef> colors;
    // Each x is near the middle of a vertical bar: 8 in the 17 pixel wide control, 8 from the
    // right edge of the list's client area, and 92 in the 100 pixel wide pane.
    for (const auto& [wnd, x, frame] : {std::tuple{bar->Handle(), 8, false}, std::tuple{list->Handle(), list->ClientWidth() - 8, false},
                                        std::tuple{pane, 92, true}}) {
      // The window's DC starts at the outer corner and covers the frame, where the pane keeps its
      // bar; the client DC does not reach it.
      HDC dc = frame ? GetWindowDC(wnd) : GetDC(wnd);
      colors.push_back(GetPixel(dc, x, 20));
      ReleaseDC(wnd, dc);
    }
    return colors;
  };
  const std::vector<TColorRef> system = thumbs();
  // All three colours are compared with the first, so the test asks for one common look without
  // fixing the colour itself.
  EXPECT_EQ(system, std::vector<TColorRef>(3, system[0])) << "one look for every bar";
  TStyleManager::SetStyle(Kestrix());
  const std::vector<TColorRef> styled = thumbs();
  EXPECT_EQ(styled, std::vector<TColorRef>(3, styled[0])) << "the bars the windows draw look as the style's control";
  // Without this check, bars that ignore the style altogether would also pass, as they would still
  // be equal to each other.
  EXPECT_NE(styled[0], system[0]);
  // The pane is no component of the form, so it is destroyed by its handle, while its parent
  // window still exists.
  DestroyWindow(pane);
  rtl::FreeObject(form);
}

// Paints the part of its parent that lies under it, or its own colour.
class TSeeThrough : public TCustomControl {
 public:
  explicit TSeeThrough(TComponent* owner) : TCustomControl(owner) {}
  // Null means the whole client area. The rectangle is not owned and is read at each paint, so it
  // has to outlive the painting.
  const TRect* Bounds = nullptr;
  // The result of the latest paint, kept because the test cannot see what Paint returned.
  bool Drawn = false;

 protected:
  void Paint() override {
    // Red goes on first, so that wherever the parent's picture does not reach, the red stays
    // visible.
    Canvas()->Brush()->SetColor(clRed);
    Canvas()->FillRect(ClientRect());
    Drawn = StyleServices()->DrawParentBackground(Handle(), Canvas()->Handle(), nullptr, false, Bounds);
  }
};

// A blue square the form paints itself.
class TBlueSquare : public TGraphicControl {
 public:
  // A graphic control has no window and is drawn while its parent paints, so the square is part of
  // what the form can show under the child.
  explicit TBlueSquare(TComponent* owner) : TGraphicControl(owner) {}

 protected:
  void Paint() override {
    Canvas()->Brush()->SetColor(clBlue);
    Canvas()->FillRect(ClientRect());
  }
};

TEST_F(StyleServicesTest, AChildShowsWhatItsParentPaintsUnderIt) {
  UseHeadlessBackend(DefaultHeadlessScreen(), true);
  auto* form = new TForm;
  form->SetBounds(0, 0, 300, 200);
  // A colour unlike the square's blue and the child's red, so each pixel tells who painted it.
  form->SetColor(TColor(RGB(0x20, 0x40, 0x60)));
  auto* square = new TBlueSquare(form);
  square->SetBounds(30, 30, 20, 20);
  square->SetParent(form);
  auto* child = new TSeeThrough(form);
  child->SetBounds(20, 20, 100, 80);  // over the square, which sits at (10, 10) in it
  child->SetParent(form);
  form->Show();
  Application->ProcessMessages();
  auto pixel = [&](Integer x, Integer y) {
    HDC dc = GetDC(child->Handle());
    const TColorRef color = GetPixel(dc, x, y);
    ReleaseDC(child->Handle(), dc);
    return color;
  };
  EXPECT_TRUE(child->Drawn);
  // The child sits at (20, 20), so its point (15, 15) is (35, 35) in the form, inside the square
  // that covers 30 to 49. The point (5, 5) is (25, 25) there and misses it. A drawing that forgot
  // to shift by the child's position would show the form's colour at the first point.
  EXPECT_EQ(pixel(15, 15), TColorRef(RGB(0, 0, 0xFF)));           // the square, at its place in the form
  EXPECT_EQ(pixel(5, 5), TColorRef(RGB(0x20, 0x40, 0x60)));       // the form's background
  EXPECT_EQ(pixel(90, 70), TColorRef(RGB(0x20, 0x40, 0x60)));
  // Limited to a part of the child: the rest keeps the child's own colour.
  const TRect part(0, 0, 12, 12);
  child->Bounds = &part;
  child->Repaint();
  // The last pixel inside the 12 by 12 part; it is (31, 31) in the form and so on the square.
  EXPECT_EQ(pixel(11, 11), TColorRef(RGB(0, 0, 0xFF)));
  EXPECT_EQ(pixel(5, 5), TColorRef(RGB(0x20, 0x40, 0x60)));
  // Still over the square, but outside the part, so the red remains.
  EXPECT_EQ(pixel(15, 15), TColorRef(RGB(0xFF, 0, 0)));
  // Only for elements with transparent parts when asked so; never without a parent.
  HDC dc = GetDC(child->Handle());
  // The push button stands for an element without transparent parts and the check box for one with
  // them; with the last argument true, only the second gets its background drawn.
  const TThemedElementDetails push = StyleServices()->GetElementDetails(tbPushButtonNormal);
  const TThemedElementDetails check = StyleServices()->GetElementDetails(tbCheckBoxUncheckedNormal);
  EXPECT_FALSE(StyleServices()->DrawParentBackground(child->Handle(), dc, &push, true));
  EXPECT_TRUE(StyleServices()->DrawParentBackground(child->Handle(), dc, &check, true));
  EXPECT_FALSE(StyleServices()->DrawParentBackground(form->Handle(), dc, nullptr, false));
  ReleaseDC(child->Handle(), dc);
  rtl::FreeObject(form);
}

TEST_F(StyleServicesTest, ABorderIsPaintedAsTheStylesEditBorder) {
  UseHeadlessBackend(DefaultHeadlessScreen(), true);
  auto* form = new TForm;
  form->SetBounds(0, 0, 300, 200);
  auto* framed = new TPanel(form);
  // Without a bevel, the single border is the one edge the panel has, so the pixels read below
  // cannot come from a bevel.
  framed->SetBevelOuter(bvNone);
  framed->SetBorderStyle(bsSingle);
  framed->SetBounds(10, 10, 100, 60);
  framed->SetParent(form);
  // A panel with neither bevel nor border: its first client pixel must keep the face colour when a
  // border is asked for.
  auto* plain = new TPanel(form);
  plain->SetBevelOuter(bvNone);
  plain->SetBounds(150, 10, 100, 60);
  plain->SetParent(form);
  form->Show();
  Application->ProcessMessages();
  // Reads through the window's DC, where (0, 0) is the outermost corner of the border; the client
  // version below starts inside it.
  auto frame = [](TWinControl* control, Integer x, Integer y) {
    HDC dc = GetWindowDC(control->Handle());
    const TColorRef color = GetPixel(dc, x, y);
    ReleaseDC(control->Handle(), dc);
    return color;
  };
  auto client = [](TWinControl* control, Integer x, Integer y) {
    HDC dc = GetDC(control->Handle());
    const TColorRef color = GetPixel(dc, x, y);
    ReleaseDC(control->Handle(), dc);
    return color;
  };
  // Paints both borders and returns the outer ring, the inner ring, the framed panel's first
  // client pixel and the plain panel's. The last two show that the painting stays out of the
  // client areas.
  auto paint = [&] {
    StyleServices()->PaintBorder(framed, true);
    StyleServices()->PaintBorder(plain, true);
    return std::vector<TColorRef>{frame(framed, 0, 0), frame(framed, 1, 1), client(framed, 0, 0),
                                  client(plain, 0, 0)};
  };
  // Holds the face colour of the system look only; the comparison after the switch asks for
  // clBtnFace again, because its value has changed by then.
  const TColorRef face = ColorToRGB(clBtnFace);
  // The system look: the sunken edge of the platform.
  EXPECT_EQ(paint(), (std::vector<TColorRef>{TColorRef(ColorToRGB(clBtnShadow)), TColorRef(ColorToRGB(cl3DDkShadow)),
                                             face, face}));
  TStyleManager::SetStyle(Kestrix());
  // PaintBorder leaves the client areas alone, so they must be redrawn in the style first, or they
  // could still show the old face colour.
  RedrawWindow(form->Handle(), nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  // The style's edit border and its inner ring; the client area and a
  // window without a border are left alone.
  EXPECT_EQ(paint(), (std::vector<TColorRef>{TColorRef(RGB(0xA7, 0xB3, 0xBE)), TColorRef(RGB(0xFF, 0xFF, 0xFF)),
                                             TColorRef(ColorToRGB(clBtnFace)), TColorRef(ColorToRGB(clBtnFace))}));
  // The border follows the control's state at the time of the call: the same panel now gets a
  // lighter outer ring.
  framed->SetEnabled(false);
  StyleServices()->PaintBorder(framed, false);
  EXPECT_EQ(frame(framed, 0, 0), TColorRef(RGB(0xCB, 0xD2, 0xD9)));
  rtl::FreeObject(form);
}

TEST_F(StyleServicesTest, TheStyleChoiceIsKeptInTheUserRegistry) {
  String old;
  // The variable decides which file stands in for the registry. Its old value is saved together
  // with whether it existed, because the test changes it for the whole process.
  const bool hadOld = rtl::GetEnvVar(u"PLAVEX_REGISTRY_FILE", old);
  // Must be a writable array and not a pointer to a literal, since mkdtemp replaces the six X
  // characters in place.
  char dir[] = "/tmp/plavex_style_XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::string file = std::string(dir) + "/registry.ini";
  rtl::SetEnvVar(u"PLAVEX_REGISTRY_FILE", rtl::Utf8ToString(file));
  Integer index = -1;
  // The directory is new and empty, so nothing is stored yet and the read reports false.
  EXPECT_FALSE(ReadSelectedStyleIndex(index));
  EXPECT_TRUE(WriteSelectedStyleIndex(2));
  // The variable still holds -1 if the failed read left it alone, so the 2 checked next has to
  // come from the file.
  EXPECT_TRUE(ReadSelectedStyleIndex(index));
  EXPECT_EQ(index, 2);
  String stored;
  EXPECT_TRUE(rtl::RegReadString(rtl::HKEY_CURRENT_USER, u"Software\\Velto Software\\Zantor\\SelectedStyle",
                                 u"selectedstyleindex", stored));
  // The index is kept as text, so the number 2 comes back as the string "2".
  EXPECT_EQ(stored, u"2");
  // A variable that was not set before is removed and not set to an empty text, which later code
  // could tell apart.
  if (hadOld)
    rtl::SetEnvVar(u"PLAVEX_REGISTRY_FILE", old);
  else
    rtl::UnsetEnvVar(u"PLAVEX_REGISTRY_FILE");
  // The file goes first, because rmdir removes only empty directories.
  std::remove(file.c_str());
  ::rmdir(dir);
}

}  // namespace
