// Text measured in a control's font, read-only applied to groups of
// controls of every kind, whether a control is displayed, helper panels;
// form placement kept on the work area, the grid column that fills the
// grid, searches by name and combo filling, on the headless back-end.
#include "base/lib/cmpl/uCtlFunc.h"

#include <gtest/gtest.h>

#include "base/lib/Core/uParams.h"
#include "base/lib/cmpl/uZtComponentTreeView.h"
#include "base/lib/cmpl/uZtDBGrid.h"
#include "base/lib/cmpl/uZtPageControl.h"
#include "platform/graphics/GfxFonts.h"
#include "platform/vcl/VclComCtrls.h"
#include "platform/vcl/VclListView.h"
#include "platform/vcl/VclToolWin.h"
#include "zt/zcl/uZCLCheckBox.h"
#include "zt/zcl/uZCLGroupBox.h"
#include "zt/zcl/uZCLRadioGroup.h"
#include "zt/zcl/uZCLPanel.h"
#include "zt/zcl/uZtPanel.h"
#include "zt/zcl/uZtSpeedButton.h"
#include "zt/zcl/uZtToolBar.h"
#include "zt/zcl/uWmUser.h"
#include "platform/vcl/VclExtCtrls.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclMenus.h"
#include "platform/vcl/VclStdCtrls.h"
#include "zt/zcl/ZclTestSupport.h"
#include "zt/zcl/uZCLComboBox.h"
// The framework functions come before the grid unit, which brings the
// platform's shift state into the framework namespace.
#include "zt/zrl/uFunc.h"  // NOLINT(build/include_order)
#include "zt/zvcl/uVclDBGrids.h"

namespace {

using namespace zcltest;

class CtlFunc : public ::testing::Test {
 protected:
  void SetUp() override {
    vcl::UseHeadlessBackend(TwoMonitors());
    Form = Make<vcl::TForm>(nullptr);
    Form->SetBounds(10, 10, 400, 300);
  }
  void TearDown() override { Form.reset(); }
  TOwned<vcl::TForm> Form;
};

TEST_F(CtlFunc, PlacementStaysOnTheWorkArea) {
  struct Case {
    const char* Name;
    Integer Top, Left, Width, Height, State;
    TRect Normal;  // expected normal rectangle
    Integer Shown;
  } cases[] = {
      {"inside", 100, 200, 400, 300, 1, TRect(200, 100, 600, 400), 1},
      {"below the bottom", 900, 50, 400, 300, 1, TRect(50, 740, 450, 1040), 1},
      {"above and left", -50, -80, 400, 300, 1, TRect(0, 0, 400, 300), 1},
      {"past the right", 10, 1800, 400, 300, 1, TRect(1520, 10, 1920, 310), 1},
      // Larger than the work area: maximised, coming back to the work area.
      {"higher than the work area", 0, 0, 400, 1200, 1, TRect(0, 0, 400, 1040), 3},
      {"a hundred thousand pixels each way", 10, 10, 100000, 100000, 1, TRect(0, 0, 1920, 1040), 3},
      {"wider than the work area, off it", 500, -3000, 5000, 300, 1, TRect(0, 500, 1920, 800), 3},
      {"stored maximised", 10, 10, 400, 300, 3, TRect(10, 10, 410, 310), 3},
  };
  Form->SetVisible(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Form->SetWindowState(vcl::wsNormal);
    zt::ZtSetFormPlacement(Form.get(), c.Top, c.Left, c.Width, c.Height, c.State);
    Integer top, left, width, height, state;
    zt::ZtGetFormPlacement(Form.get(), top, left, width, height, state);
    EXPECT_EQ(TRect(left, top, left + width, top + height), c.Normal);
    EXPECT_EQ(state, c.Shown);
  }
}

TEST_F(CtlFunc, PlacementThroughParametersAndOfAHiddenForm) {
  TZtParameters params;
  params.GetOrCreateParam(dtInteger, u"Top")->SetAsInteger(20);
  params.GetOrCreateParam(dtInteger, u"Left")->SetAsInteger(30);
  params.GetOrCreateParam(dtInteger, u"Width")->SetAsInteger(500);
  // Height and State missing: the form's own height, normal.
  ASSERT_FALSE(Form->Visible());
  zt::ZtSetFormPlacement(Form.get(), &params);
  EXPECT_EQ(Form->WindowState(), vcl::wsNormal);
  TZtParameters out;
  zt::ZtGetFormPlacement(Form.get(), &out);
  EXPECT_EQ(out.ParamAsInteger(u"Top", -1), 20);
  EXPECT_EQ(out.ParamAsInteger(u"Left", -1), 30);
  EXPECT_EQ(out.ParamAsInteger(u"Width", -1), 500);
  EXPECT_EQ(out.ParamAsInteger(u"Height", -1), 300);
  EXPECT_FALSE(Form->Visible());

  // Too large for the work area: the hidden form will come up maximised.
  zt::ZtSetFormPlacement(Form.get(), 0, 0, 2500, 300, 1);
  EXPECT_EQ(Form->WindowState(), vcl::wsMaximized);
  EXPECT_FALSE(Form->Visible());
  EXPECT_FALSE(Form->ControlState().Contains(vcl::csRecreating));
}

// The stretched column makes the shown columns end at the client edge, as
// the grid lays them out: the indicator (17) and a line (1) after each
// column, none for a hidden column, and the framework grid's edges (5 on
// either side) without column lines.
TEST_F(CtlFunc, StretchGridColumnFillsTheClientWidth) {
  struct Case {
    const char* Name;
    bool Framework;
    std::vector<Integer> Widths;
    Integer Hidden;  // a hidden column, -1: none
    Integer Index, Width;
    Integer Expected;  // the stretched column's width
    Integer Column;    // which column that is
  } cases[] = {
      // room 300 - 18; (50+1) + (60+1) + 40 = 152
      {"narrow columns, last stretched", false, {50, 60, 40}, -1, -1, 40, 40 + 282 - 152, 2},
      {"narrow columns, first stretched", false, {50, 60, 40}, -1, 0, 50, 50 + 282 - 152, 0},
      {"index past the end means the last", false, {50, 60, 40}, -1, 7, 40, 40 + 282 - 152, 2},
      {"wider than the grid", false, {200, 200, 40}, -1, 1, 80, 80, 1},
      {"exactly full is left alone", false, {100, 100, 80}, -1, 2, 80, 80, 2},
      // (50+1) + 60 = 111: the last shown column is stretched
      {"a hidden last column", false, {50, 60, 40}, 2, -1, 60, 60 + 282 - 111, 1},
      // room 300 - 5 - 5 - 17; the framework grid draws no column lines
      {"the framework grid's edges", true, {50, 60, 40}, -1, -1, 40, 40 + 273 - 150, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    zt::TZVclDBGrid* grid = c.Framework ? new zt::TZtDBGrid(Form.get()) : new zt::TZVclDBGrid(Form.get());
    grid->SetParent(Form.get());
    grid->SetBorderStyle(vcl::bsNone);
    grid->SetBounds(0, 0, 300, 200);
    for (Integer w : c.Widths) grid->Columns()->Add()->SetWidth(w);
    if (c.Hidden >= 0) grid->Columns()->GetColumn(c.Hidden)->SetVisible(false);
    ASSERT_EQ(grid->ClientWidth(), 300);
    zt::ZtStretchGridColumn(grid, c.Index, c.Width);
    EXPECT_EQ(grid->Columns()->GetColumn(c.Column)->Width(), c.Expected);
    rtl::FreeObject(grid);
  }
}

TEST_F(CtlFunc, FindChildControlSearchesDepthFirstByNameAndExactClass) {
  auto* outer = new vcl::TPanel(Form.get());
  outer->SetParent(Form.get());
  outer->SetName(u"Outer");
  auto* inner = new vcl::TPanel(Form.get());
  inner->SetParent(outer);
  inner->SetName(u"Inner");
  auto* edit = new vcl::TEdit(Form.get());
  edit->SetParent(inner);
  edit->SetName(u"Amount");
  auto* label = new vcl::TLabel(Form.get());
  label->SetParent(Form.get());
  label->SetName(u"Caption1");
  auto* later = new vcl::TCustomEdit(Form.get());
  later->SetParent(Form.get());
  later->SetName(u"Caption2");

  EXPECT_EQ(zt::ZtFindChildControl(Form.get(), u"amount"), edit);
  EXPECT_EQ(zt::ZtFindChildControl(Form.get(), u"INNER"), inner);
  EXPECT_EQ(zt::ZtFindChildControl(Form.get(), u"caption1", vcl::TLabel::StaticClass()), label);
  // A class given must be exact: a subclass of it does not count.
  EXPECT_EQ(zt::ZtFindChildControl(Form.get(), u"Amount", vcl::TCustomEdit::StaticClass()), nullptr);
  EXPECT_EQ(zt::ZtFindChildControl(Form.get(), u"Amount", vcl::TButton::StaticClass()), nullptr);
  EXPECT_EQ(zt::ZtFindChildControl(Form.get(), u"Caption2", vcl::TCustomEdit::StaticClass()), later);
  EXPECT_EQ(zt::ZtFindChildControl(Form.get(), u"Nothing"), nullptr);
  EXPECT_EQ(zt::ZtFindChildControl(nullptr, u"Amount"), nullptr);
}

TEST_F(CtlFunc, SearchMenuItemInPreOrderNeverTheItemItself) {
  auto* menu = new vcl::TPopupMenu(Form.get());
  auto add = [&](vcl::TMenuItem* parent, const char16_t* name) {
    auto* item = new vcl::TMenuItem(menu);
    item->SetName(name);
    parent->Add(item);
    return item;
  };
  vcl::TMenuItem* root = menu->Items();
  root->SetName(u"Top");
  vcl::TMenuItem* file = add(root, u"File");
  vcl::TMenuItem* deep = add(file, u"Open");
  add(root, u"Edit");
  vcl::TMenuItem* second = add(root, u"Open2");
  EXPECT_EQ(zt::ZtSearchMenuItem(u"open", root), deep);
  EXPECT_EQ(zt::ZtSearchMenuItem(u"Open2", root), second);
  EXPECT_EQ(zt::ZtSearchMenuItem(u"Top", root), nullptr);
  EXPECT_EQ(zt::ZtSearchMenuItem(u"Open", deep), nullptr);
}

TEST_F(CtlFunc, FillComboItemsGivesValuesOnlyToBoundOrForcedFrameworkCombos) {
  const std::vector<String> items{u"jeden", u"dva", u"tri"};
  auto* plain = new vcl::TComboBox(Form.get());
  plain->SetParent(Form.get());
  zt::ZtFillComboItems(plain, items, true);
  EXPECT_EQ(plain->Items()->Count(), 3);

  auto* combo = new zt::TZCLComboBox(Form.get());
  combo->SetParent(Form.get());
  combo->Values()->Add(u"old");
  zt::ZtFillComboItems(combo, items, false);  // not bound: items only
  EXPECT_EQ(combo->Items()->Text(), u"jeden\r\ndva\r\ntri\r\n");
  EXPECT_EQ(combo->Values()->Count(), 1);
  zt::ZtFillComboItems(combo, items, true);
  EXPECT_EQ(combo->Values()->Text(), u"0\r\n1\r\n2\r\n");
}

TEST_F(CtlFunc, FocusControlMovesTheFocusOnlyWhereItCan) {
  Form->SetVisible(true);
  auto* first = new vcl::TEdit(Form.get());
  first->SetParent(Form.get());
  auto* second = new vcl::TEdit(Form.get());
  second->SetParent(Form.get());
  first->SetFocus();
  zt::ZtFocusControl(second);
  EXPECT_TRUE(second->Focused());
  second->SetEnabled(false);
  zt::ZtFocusControl(first);
  EXPECT_TRUE(first->Focused());
  zt::ZtFocusControl(nullptr);
  zt::ZtFocusControl(second);  // disabled: the focus stays
  EXPECT_TRUE(first->Focused());
}

TEST_F(CtlFunc, TextAndCharactersAreMeasuredInTheControlsFont) {
  vcl::TTestFontScope font;
  auto* label = new vcl::TLabel(Form.get());
  EXPECT_EQ(ZtMeasureText(nullptr, u"abc"), 0);
  EXPECT_EQ(ZtMeasureText(label, u""), 1);
  const Integer narrow = ZtMeasureText(label, u"iiii");
  label->Font()->SetSize(label->Font()->Size() * 2);
  EXPECT_GT(ZtMeasureText(label, u"iiii"), narrow) << "the control's font is used";

  const Integer nine = CFxCtrls::CharsToPixels(label, 9, dtAverage, false);
  const Integer ten = CFxCtrls::CharsToPixels(label, 10, dtAverage, false);
  const Integer one = CFxCtrls::CharsToPixels(label, 1, dtMin, false);
  EXPECT_EQ(nine, 9 * one) << "fewer than ten characters add no widest share";
  EXPECT_GT(ten, 10 * one);
  EXPECT_EQ(CFxCtrls::CharsToPixels(label, 3, dtMax, false), 3 * (ZtMeasureText(label, u"W") - 1));
  EXPECT_EQ(CFxCtrls::CharsToPixels(nullptr, 3, dtMax, false), 0);
}

// A window control that keeps its own read-only state.
class TOwnReadOnlyControl : public vcl::TCustomControl {
 public:
  using vcl::TCustomControl::TCustomControl;
  int Asked = -1;
  void WndProc(vcl::TMessage& m) override {
    if (m.Msg == zt::ZtWinMsgSetReadOnly) {
      Asked = int(m.WParam);
      m.Result = 1;
      return;
    }
    vcl::TCustomControl::WndProc(m);
  }
};

TEST_F(CtlFunc, ReadOnlyReachesEveryKindOfControl) {
  auto add = [&](auto* control) {
    control->SetParent(Form.get());
    return control;
  };
  auto* edit = add(new vcl::TEdit(Form.get()));
  auto* list = add(new vcl::TListBox(Form.get()));
  auto* view = add(new vcl::TListView(Form.get()));
  auto* button = add(new vcl::TButton(Form.get()));
  auto* group = add(new zt::TZCLGroupBox(Form.get()));
  auto* combo = add(new zt::TZCLComboBox(Form.get()));
  auto* own = add(new TOwnReadOnlyControl(Form.get()));
  auto* panel = add(new vcl::TPanel(Form.get()));
  auto* speed = add(new zt::TZtSpeedButton(Form.get()));
  auto* plainSpeed = add(new zt::TZCLSpeedButton(Form.get()));
  auto* upDown = add(new vcl::TUpDown(Form.get()));
  auto* picker = add(new vcl::TDateTimePicker(Form.get()));
  auto* tree = add(new zt::TZtComponentTreeView(Form.get()));
  view->SetTabStop(true);
  list->SetTabStop(true);

  ZtApplyReadOnlyToControls(
      {edit, list, view, button, group, combo, own, panel, speed, plainSpeed, upDown, picker, tree, nullptr}, true);
  EXPECT_TRUE(edit->ReadOnly());
  EXPECT_FALSE(edit->TabStop()) << "a read-only edit leaves the tab order";
  EXPECT_EQ(edit->Color(), vcl::cl3DLight);
  EXPECT_TRUE(view->ReadOnly());
  EXPECT_TRUE(view->TabStop()) << "a list view keeps its tab stop to scroll";
  EXPECT_FALSE(list->Enabled()) << "a list box without ReadOnly is disabled";
  EXPECT_FALSE(button->Enabled());
  EXPECT_TRUE(group->Enabled()) << "group boxes are left alone";
  EXPECT_TRUE(combo->ReadOnly());
  EXPECT_EQ(own->Asked, 1);
  EXPECT_TRUE(panel->Enabled());
  EXPECT_FALSE(speed->Enabled()) << "a product speed button is disabled";
  EXPECT_TRUE(plainSpeed->Enabled()) << "a framework speed button has no ReadOnly";
  EXPECT_TRUE(upDown->ReadOnly());
  EXPECT_FALSE(upDown->Enabled()) << "a read-only up-down shows disabled";
  EXPECT_TRUE(picker->ReadOnly());
  EXPECT_FALSE(picker->TabStop());
  EXPECT_EQ(picker->Color(), vcl::cl3DLight);
  EXPECT_TRUE(tree->ReadOnly());
  EXPECT_TRUE(tree->Enabled()) << "the component tree view stays usable to browse";

  const struct {
    vcl::TControl* Control;
    bool Answer;
  } answers[] = {{edit, true}, {view, true}, {list, false}, {button, true}, {group, true},
                 {combo, false}, {own, true}, {panel, false}, {speed, true}, {plainSpeed, false},
                 {upDown, true}, {picker, true}, {tree, true}, {nullptr, false}};
  for (const auto& a : answers)
    EXPECT_EQ(CFxCtrls::SetReadOnly(a.Control, false), a.Answer) << (a.Control ? rtl::StringToUtf8(a.Control->ClassName()) : "nil");
  EXPECT_FALSE(edit->ReadOnly());
  EXPECT_TRUE(edit->TabStop());
  EXPECT_EQ(edit->Color(), vcl::clWindow);
  EXPECT_TRUE(list->Enabled());
  EXPECT_TRUE(button->Enabled());
  EXPECT_FALSE(combo->ReadOnly());
  EXPECT_EQ(own->Asked, 0);
  EXPECT_TRUE(upDown->Enabled());
  EXPECT_TRUE(picker->TabStop());
  EXPECT_EQ(picker->Color(), vcl::clWindow);
  EXPECT_FALSE(tree->ReadOnly());

  ZtApplyVisibleToControls({edit, button, nullptr}, false);
  EXPECT_FALSE(edit->Visible());
  EXPECT_FALSE(button->Visible());
}

// A page made read-only and editable again gives back the choice controls
// the program had disabled still disabled, and the others enabled.
TEST_F(CtlFunc, ReadOnlyLiftedKeepsWhatTheProgramDisabled) {
  auto* combo = new zt::TZCLComboBox(Form.get());
  auto* check = new zt::TZCLCheckBox(Form.get());
  auto* group = new zt::TZCLRadioGroup(Form.get());
  auto* upDown = new vcl::TUpDown(Form.get());
  auto* picker = new vcl::TDateTimePicker(Form.get());
  group->Items()->Add(u"A");
  const std::vector<vcl::TControl*> controls = {combo, check, group, upDown, picker};
  for (vcl::TControl* c : controls) c->SetParent(Form.get());
  for (const bool disabled : {true, false}) {
    SCOPED_TRACE(disabled ? "disabled by the program" : "enabled");
    for (vcl::TControl* c : controls) c->SetEnabled(!disabled);
    ZtApplyReadOnlyToControls(controls, true);
    for (vcl::TControl* c : controls) EXPECT_FALSE(c->Enabled()) << rtl::StringToUtf8(c->ClassName());
    ZtApplyReadOnlyToControls(controls, false);
    for (vcl::TControl* c : controls) EXPECT_EQ(c->Enabled(), !disabled) << rtl::StringToUtf8(c->ClassName());
  }
  EXPECT_FALSE(check->ReadOnly());
  EXPECT_FALSE(combo->ReadOnly());
  EXPECT_FALSE(group->ReadOnly());
  EXPECT_FALSE(upDown->ReadOnly());
  EXPECT_FALSE(picker->ReadOnly());
}

// The least width of a tool bar shows its rightmost visible button whole;
// hidden buttons take no room, and a bar without one needs none.
TEST_F(CtlFunc, AToolBarNeedsTheWidthOfItsVisibleButtons) {
  auto* bar = new zt::TZtToolBar(Form.get());
  bar->SetParent(Form.get());
  bar->SetButtonWidth(40);
  std::vector<vcl::TToolButton*> buttons;
  for (int i = 0; i < 3; ++i) {
    auto* b = new vcl::TToolButton(Form.get());
    b->SetParent(bar);
    buttons.push_back(b);
  }
  const auto rightOf = [](vcl::TControl* c) { return c->Left() + c->Width(); };
  EXPECT_EQ(CFxCtrls::GetToolbarMinWidth(bar), rightOf(buttons[2]));
  EXPECT_GT(rightOf(buttons[2]), rightOf(buttons[1]));
  buttons[2]->SetVisible(false);
  EXPECT_EQ(CFxCtrls::GetToolbarMinWidth(bar), rightOf(buttons[1]));
  buttons[0]->SetVisible(false);
  buttons[1]->SetVisible(false);
  EXPECT_EQ(CFxCtrls::GetToolbarMinWidth(bar), 0);
}

TEST_F(CtlFunc, AControlOnAnInactivePageIsNotDisplayed) {
  auto* pages = new zt::TZtPageControl(Form.get());
  pages->SetParent(Form.get());
  auto* first = new zt::TZtTabSheet(Form.get());
  first->SetPageControl(pages);
  auto* second = new zt::TZtTabSheet(Form.get());
  second->SetPageControl(pages);
  auto* edit = new vcl::TEdit(Form.get());
  edit->SetParent(second);
  pages->SetActivePage(first);
  Form->Show();
  EXPECT_FALSE(CFxCtrls::IsDisplayed(edit));
  pages->SetActivePage(second);
  EXPECT_TRUE(CFxCtrls::IsDisplayed(edit));
  pages->SetEnabled(false);
  EXPECT_FALSE(CFxCtrls::IsDisplayed(edit));
  pages->SetEnabled(true);
  auto* orphan = new vcl::TEdit(Form.get());
  EXPECT_FALSE(CFxCtrls::IsDisplayed(orphan)) << "no form";
}

TEST_F(CtlFunc, HelperPanelsHoldWhatTheyAreMadeFor) {
  auto* panel = CFxCtrls::CreateBorderedPanel(Form.get(), Form.get(), u"pnTop", 6, vcl::alTop);
  EXPECT_EQ(panel->Name(), u"pnTop");
  EXPECT_EQ(panel->Caption(), u"");
  EXPECT_EQ(panel->BorderWidth(), 6);
  EXPECT_EQ(panel->Align(), vcl::alTop);
  EXPECT_EQ(panel->BevelOuter(), vcl::bvNone);
  EXPECT_EQ(panel->Parent(), Form.get());

  auto* label = new vcl::TLabel(Form.get());
  label->SetParent(Form.get());
  label->SetBounds(30, 40, 80, 15);
  auto* holder = CFxCtrls::CreateLabelPanel(Form.get(), Form.get(), label);
  EXPECT_EQ(label->Parent(), holder);
  EXPECT_EQ(holder->Left(), 30);
  EXPECT_EQ(holder->Top(), 40);
  EXPECT_EQ(label->ClientToScreen(TPoint(0, 0)), Form->ClientToScreen(TPoint(30, 40))) << "the label stays put";
  EXPECT_THROW(CFxCtrls::CreateLabelPanel(Form.get(), Form.get(), nullptr), rtl::EAssertionFailed);
  EXPECT_THROW(CFxCtrls::CreateBorderedPanel(nullptr, Form.get(), u"x", 0, vcl::alNone), rtl::EAssertionFailed);
}

}  // namespace
