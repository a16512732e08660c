// Every control class of the platform and of the framework, for the tests
// and the fuzz target of the component stream: how to make each, the text
// it takes as its own, and a form holding one of each.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "platform/classes/ClassesPersistent.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/vcl/VclButtons.h"
#include "platform/vcl/VclComCtrls.h"
#include "platform/vcl/VclExtCtrls.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclListView.h"
#include "platform/vcl/VclMask.h"
#include "platform/vcl/VclStdCtrls.h"
#include "platform/vcl/VclToolWin.h"
#include "platform/vcl/VclTreeView.h"
#include "zt/zcl/uZCLButton.h"
#include "zt/zcl/uZCLDirectoryEdit.h"
#include "zt/zcl/uZCLEdit.h"
#include "zt/zcl/uZCLGroupBox.h"
#include "zt/zcl/uZCLImage.h"
#include "zt/zcl/uZCLLabel.h"
#include "zt/zcl/uZCLListBox.h"
#include "zt/zcl/uZCLMemo.h"
#include "zt/zcl/uZCLPanel.h"
#include "zt/zcl/uZCLSpeedButton.h"
#include "zt/zcl/uZCLToolBar.h"
#include "zt/zcl/uZCLTreeView.h"
#include "zt/zcl/uZVclComCtrls.h"
#include "zt/zcl/uZtDirectoryEdit.h"
#include "zt/zcl/uZtEdit.h"
#include "zt/zcl/uZtLabel.h"
#include "zt/zcl/uZtToolBar.h"
#include "zt/zvcl/uVclGrids.h"
#include "adopted/zal/uZALVirtualStringTree.h"
#include "base/lib/cmpl/uZtComponentTreeView.h"
#include "base/lib/cmpl/uZtDBNavigator.h"
#include "base/lib/cmpl/uZtCustComboEdit.h"
#include "base/lib/cmpl/uZtCustRollComboEdit.h"
#include "zt/zcl/uZCLBevel.h"
#include "zt/zcl/uZCLComboButton.h"
#include "zt/zcl/uZCLControlBox.h"
#include "zt/zcl/uZtBevel.h"
#include "zt/zcl/uZtComboButton.h"
#include "zt/zcl/uZtMemo.h"
#include "base/lib/cmpl/uZtPageControl.h"
#include "base/lib/mgrid/uZtMultiGrid.h"
#include "platform/vcl/VclVirtualTrees.h"
#include "zt/zcl/uZCLCheckBox.h"
#include "zt/zcl/uZCLComboBox.h"
#include "zt/zcl/uZCLPageControl.h"
#include "zt/zcl/uZCLRadioGroup.h"
#include "zt/zcl/uZtButton.h"
#include "zt/zcl/uZtCheckBox.h"
#include "zt/zcl/uZtComboBox.h"
#include "zt/zcl/uZtRadioGroup.h"
#include "zt/zcl/uZCLPopupWindow.h"
#include "zt/zcl/uZtControlBox.h"
#include "zt/zcl/uZtPanel.h"
#include "zt/zcl/uZtSpeedButton.h"
#include "zt/zcl/uZCLMultiAction.h"
#include "zt/zcl/uZtMultiAction.h"
#include "adopted/zal/uZALSynEdit.h"
#include "base/lib/cmpl/uZtDBGrid.h"
#include "base/lib/cmpl/uZtInfoGridPanel.h"
#include "base/lib/paspar/uZtSynEdit.h"
#include "platform/codeedit/CodeEdit.h"
#include "zt/zcl/uZCLDBGrid.h"
#include "zt/zcl/uZCLInfoGridPanel.h"
#include "zt/zvcl/uVclDBGrids.h"
#include "zt/zvcl/uZCLStringGrid.h"
#include "zt/zvcl/uZtListBox.h"
#include "zt/zvcl/uZCLSplitter.h"
#include "zt/zvcl/uZtStringGrid.h"

namespace zclstreamtest {

using vcl::TComponent;
using vcl::TControl;

// Holds one table of control classes and builds from it a form that carries an instance of each. A
// row couples a factory with a text and an optional step that sets further properties.
// NewEveryControlForm walks the rows in order: it makes the control with the form as owner, then
// sets its name, parent and text, and runs the step last. The steps rely on that order, since they
// fill lists and derive names from the control's own name. A step casts the control to the class
// it needs and uses the result directly, so a row may only name a step whose class its factory's
// product is or derives from.
struct TEveryControlKind {
  const char* name;
  // The argument becomes the control's owner. The result is a plain pointer that the caller does
  // not free, because in the VCL a component is freed with its owner.
  std::function<TControl*(TComponent*)> make;
  // A memo keeps its text as lines, each ending in a line break.
  const char16_t* text = u"Vlastný text";
  // Sets the class's own properties away from their defaults (after the
  // text), so that reading them back is seen.
  std::function<void(TControl*)> own = nullptr;
};

// Helpers of the `own` steps.
inline void EveryControlLines(rtl::TStrings* lines, std::initializer_list<const char16_t*> texts) {
  // Clearing first leaves exactly the given texts in the given order, whatever the control put
  // there before. The callers depend on this when they select an entry by its index afterwards.
  lines->Clear();
  for (const char16_t* t : texts) lines->Add(t);
}

// Serves the TZCLComboBox and the TZtComboBox row, so it may only touch what TZCLComboBox itself
// offers.
inline void OwnComboBox(TControl* c) {
  auto* combo = dynamic_cast<zt::TZCLComboBox*>(c);
  combo->SetStyle(vcl::csDropDownList);
  EveryControlLines(combo->Items(), {u"Prvá", u"Druhá", u"Tretia"});
  // Three values stand beside the three items, so a position means the same entry in both lists:
  // position 1 is "Druhá" in the items and "2" in the values. Keep the two lists equally long when
  // changing either.
  EveryControlLines(combo->Values(), {u"1", u"2", u"3"});
  // The index counts from 0, so 1 selects "Druhá". It has to follow the filling of the items, as
  // an empty list has no entry 1 to select.
  combo->SetItemIndex(1);
  combo->SetDroppedWidth(240);
  combo->SetCorrectCaseByList(true);
  combo->SetDropDownCount(12);
}

// Shared by the TZCLCheckBox and TZtCheckBox rows. The plain TCheckBox row has no step and keeps
// its constructor's settings.
inline void OwnCheckBox(TControl* c) {
  auto* box = dynamic_cast<zt::TZCLCheckBox*>(c);
  box->SetAllowGrayed(true);
  // Grayed is the third state, which neither a checked nor an unchecked box can be confused with
  // after reading back. It is allowed on the line before, so that the two properties agree.
  box->SetState(vcl::cbGrayed);
  box->SetAlignment(rtl::taLeftJustify);
  // The text holds a semicolon and an accented letter, and both have to come back unchanged.
  box->SetValueChecked(u"Áno;A");
  box->SetValueUnchecked(u"Nie");
  box->SetTransparent(false);
  box->SetPageHeader(true);
}

// Used for both framework radio groups. What only the derived class has is set at the end, behind
// a cast that may fail.
inline void OwnRadioGroup(TControl* c) {
  auto* group = dynamic_cast<zt::TZCLRadioGroup*>(c);
  EveryControlLines(group->Items(), {u"Jeden", u"Dva", u"Tri"});
  EveryControlLines(group->Values(), {u"J", u"D", u"T"});
  group->SetColumns(2);
  // Index 2 is the last of the three entries, "Tri" with the value "T", so the items must be in
  // place before it is set.
  group->SetItemIndex(2);
  // For a plain TZCLRadioGroup the cast gives null and the property is skipped. The variable may
  // share its name with the namespace: in the lookup of a name before "::" the language ignores
  // variables, so zt::TZtRadioGroup still finds the namespace.
  if (auto* zt = dynamic_cast<zt::TZtRadioGroup*>(c)) zt->SetDrawFrameFromTop(true);
}

// Only the TZtPageControl row uses this step; the other page control rows go without one. It adds
// no pages, so just the control's own properties are changed.
inline void OwnPageControl(TControl* c) {
  auto* pages = dynamic_cast<zt::TZtPageControl*>(c);
  pages->SetExpandTabsToTop(true);
  pages->SetTabSpecialColor(vcl::clRed);
}

inline void OwnTabControl(TControl* c) {
  auto* tabs = dynamic_cast<vcl::TTabControl*>(c);
  EveryControlLines(tabs->Tabs(), {u"Účty", u"Platby", u"Výpisy"});
  // Selects "Výpisy", the last of the three tabs counted from 0. The tabs are added first, because
  // the index refers to a tab that has to exist.
  tabs->SetTabIndex(2);
  tabs->SetMultiLine(true);
  tabs->SetTabPosition(vcl::tpBottom);
  tabs->SetStyle(vcl::tsButtons);
  tabs->SetTabWidth(60);
}

inline void OwnZtPanel(TControl* c) {
  auto* panel = dynamic_cast<zt::TZtPanel*>(c);
  panel->SetPaintBorder(true);
  panel->SetBottomInModalDialog(true);
}

inline void OwnZtControlBox(TControl* c) {
  auto* box = dynamic_cast<zt::TZtControlBox*>(c);
  box->SetLayoutDistance(4);
  box->SetMoreButtonShow(true);
  box->SetMoreButtonCaption(u"Viac");
}

inline void OwnZtSpeedButton(TControl* c) {
  auto* button = dynamic_cast<zt::TZtSpeedButton*>(c);
  button->SetMarkDropDown(false);
  // This step assigns no image list, so 3 is streamed as a bare number and need not match a
  // picture.
  button->SetImageIndex(3);
}

inline void OwnMultiMenuControl(TControl* c) {
  auto* control = dynamic_cast<zt::TZCLMultiMenuControl*>(c);
  EveryControlLines(control->Items(), {u"Nový", u"Otvoriť"});
  // In the VCL's shortcut layout the low byte is the key and the high bits are the modifiers. 'M'
  // is 0x4D, so the value is 0x404D, which is Ctrl+M.
  control->SetShortCut(vcl::TShortCut(0x4000 | 'M'));
}

// Serves the TZtCustComboEdit and TZtCustRollComboEdit rows. The minimum length is set even though
// completion is switched off, so the two properties are streamed independently of each other.
inline void OwnComboEdit(TControl* c) {
  auto* edit = dynamic_cast<zt::TZtCustComboEdit*>(c);
  edit->SetComplete(false);
  edit->SetMinLengthComplete(3);
}

inline void OwnVirtualTree(TControl* c) {
  // The cast goes to the common base because three rows share this step: TVirtualStringTree,
  // TZALVirtualStringTree and TZtComponentTreeView. Both properties are reachable from that base.
  auto* tree = dynamic_cast<vcl::TBaseVirtualTree*>(c);
  tree->SetIndent(24);
  tree->SetDefaultNodeHeight(20);
}

inline void OwnNavigator(TControl* c) {
  auto* navigator = dynamic_cast<zt::TZtDBNavigator*>(c);
  navigator->SetConfirmDelete(false);
  navigator->SetBtnWidth(30);
}

// A string grid as loading leaves it: the designed row height 25 stands
// for the system's (22), and the header row gets its height.
inline void OwnStringGrid(TControl* c) {
  auto* grid = dynamic_cast<zt::TZCLCustStringGrid*>(c);
  grid->SetDefaultRowHeight(22);
  // The grid's own value is passed back, so the number stays as it was and the call is made for
  // the setter's effect. It comes after the row height because in the VCL grid a new default row
  // height resets the heights of single rows, the header's included.
  grid->SetDefaultHeaderHeight(grid->DefaultHeaderHeight());
}

// Options, layout and images of the grid, and a column of each kind that
// streams (owned by the grid's owner, shown in the grid).
inline void OwnMultiGrid(TControl* c) {
  namespace mg = zt::mg;
  auto* grid = dynamic_cast<mg::TZtMultiGrid*>(c);
  // Starting from the default set and both adding and removing members makes the streamed set
  // differ in two directions: a reader that only adds to the defaults would keep goAllowDelete and
  // be noticed.
  mg::TZtMultiGridOptions options = mg::ZtMultiGridDefaultOptions();
  options.Include(mg::goGap);
  options.Include(mg::goMultiSelect);
  options.Exclude(mg::goAllowDelete);
  grid->SetOptions(options);
  grid->SetGapSize(8);
  grid->SetReadOnly(true);
  // Layout 1 is where the lookup and roll columns are put below. The other four columns never set
  // a layout.
  grid->SetDefaultLayout(1);
  grid->SetImageFieldName(u"IKONA");
  // The columns get the grid's owner, which is the form when called from NewEveryControlForm, and
  // not the grid itself. They are therefore components of the form, named alongside the controls.
  TComponent* owner = c->Owner();
  const auto join = [&](mg::TZtMultiGridCustomColumn* column, const char16_t* name, const char16_t* field) {
    // Component names must be unique within one owner, so the grid's name goes in front. The grid
    // is the 33rd row and is called "Ctl33", which makes the first column "Ctl33Name". The grid
    // must already have its name when this runs.
    column->SetName(c->Name() + name);
    column->SetFieldName(field);
    // Ownership alone does not show a column in the grid; this call attaches it.
    column->SetParentComponent(grid);
  };
  auto* text = new mg::TZtMultiGridColumn(owner);
  join(text, u"Name", u"NAME");
  text->SetCaption(u"Meno");
  text->SetHint(u"Meno klienta");
  text->SetWidth(140);
  text->SetElastic(true);
  EveryControlLines(text->PickList(), {u"Ján", u"Mária"});
  auto* flag = new mg::TZtMultiGridBooleanColumn(owner);
  join(flag, u"Active", u"ACTIVE");
  // Of line and order, this column changes only the order, the date column only the line, and the
  // time column both. Each property is thus streamed alone as well as together with the other.
  flag->SetOrder(1);
  auto* date = new mg::TZtMultiGridDateColumn(owner);
  join(date, u"Date", u"DATE");
  date->SetLine(1);
  date->SetShowTime(true);
  auto* time = new mg::TZtMultiGridNumericTimeColumn(owner);
  join(time, u"Time", u"TIME");
  time->SetLine(1);
  time->SetOrder(1);
  // In the VCL's mask syntax the semicolons separate three parts: "99:99" accepts up to four
  // digits around a colon, "1" keeps the colon in the stored text, and "0" is the character shown
  // for a blank.
  time->SetEditMask(u"99:99;1;0");
  auto* lookup = new mg::TZtMultiGridLookupColumn(owner);
  join(lookup, u"Kind", u"KIND");
  lookup->SetLayout(1);
  // Each line is a name and a value joined by "=", the pair form of TStrings, so "A" stands for
  // "Aktívny".
  EveryControlLines(lookup->Values(), {u"A=Aktívny", u"P=Pasívny"});
  lookup->SetTextFromField(true);
  auto* roll = new mg::TZtMultiGridRollColumn(owner);
  join(roll, u"Partner", u"PARTNER");
  roll->SetLayout(1);
  roll->SetOrder(1);
  // Parse turns the braced text into a TGUID, so a property that is neither text, number nor flag
  // passes through the stream too.
  roll->SetClassGuid(rtl::TGUID::Parse("{6C1D2E3F-4A5B-4C6D-8E9F-0A1B2C3D4E5F}"));
  roll->SetSecurityMask(3);
  roll->SetForcedField(true);
  EveryControlLines(roll->Parameters(), {u"_Active=1"});
  roll->SetCallGetTextEvent(true);
}

inline const std::vector<TEveryControlKind>& EveryControlKind() {
  // Built on the first call and kept until the program ends, so callers may hold the returned
  // reference. The fields are filled by position: a row that needs a step must spell out its text
  // even when that is the default one. Row order decides the control names, so inserting a row
  // renumbers the controls after it; a new class is best appended.
  static const std::vector<TEveryControlKind> kinds = {
      {"TZCLLabel", [](TComponent* o) -> TControl* { return new zt::TZCLLabel(o); }},
      {"TZtLabel", [](TComponent* o) -> TControl* { return new zt::TZtLabel(o); }},
      {"TZCLButton", [](TComponent* o) -> TControl* { return new zt::TZCLButton(o); }},
      {"TZCLPanel", [](TComponent* o) -> TControl* { return new zt::TZCLPanel(o); }},
      {"TZCLGroupBox", [](TComponent* o) -> TControl* { return new zt::TZCLGroupBox(o); }},
      {"TZCLListBox", [](TComponent* o) -> TControl* { return new zt::TZCLListBox(o); }},
      {"TZCLMemo", [](TComponent* o) -> TControl* { return new zt::TZCLMemo(o); }, u"Vlastný text\r\n"},
      {"TZCLProgressBar", [](TComponent* o) -> TControl* { return new zt::TZCLProgressBar(o); }},
      {"TZCLTreeView", [](TComponent* o) -> TControl* { return new zt::TZCLTreeView(o); }},
      {"TZCLImage", [](TComponent* o) -> TControl* { return new zt::TZCLImage(o); }},
      {"TZCLToolBar", [](TComponent* o) -> TControl* { return new zt::TZCLToolBar(o); }},
      {"TZtToolBar", [](TComponent* o) -> TControl* { return new zt::TZtToolBar(o); }},
      {"TZCLDirectoryEdit", [](TComponent* o) -> TControl* { return new zt::TZCLDirectoryEdit(o); }},
      {"TZtDirectoryEdit", [](TComponent* o) -> TControl* { return new zt::TZtDirectoryEdit(o); }},
      {"TZVclPageControl", [](TComponent* o) -> TControl* { return new zt::TZVclPageControl(o); }},
      {"TZVclStringGrid", [](TComponent* o) -> TControl* { return new zt::TZVclStringGrid(o); }},
      {"TZCLEdit", [](TComponent* o) -> TControl* { return new zt::TZCLEdit(o); }},
      {"TZtEdit", [](TComponent* o) -> TControl* { return new zt::TZtEdit(o); }},
      {"TZCLSpeedButton", [](TComponent* o) -> TControl* { return new zt::TZCLSpeedButton(o); }},
      {"TZCLComboBox", [](TComponent* o) -> TControl* { return new zt::TZCLComboBox(o); }, u"Vlastný text", OwnComboBox},
      {"TZtComboBox", [](TComponent* o) -> TControl* { return new zt::TZtComboBox(o); }, u"Vlastný text", OwnComboBox},
      {"TZCLCheckBox", [](TComponent* o) -> TControl* { return new zt::TZCLCheckBox(o); }, u"Vlastný text", OwnCheckBox},
      {"TZtCheckBox", [](TComponent* o) -> TControl* { return new zt::TZtCheckBox(o); }, u"Vlastný text", OwnCheckBox},
      {"TZCLRadioGroup", [](TComponent* o) -> TControl* { return new zt::TZCLRadioGroup(o); }, u"Vlastný text", OwnRadioGroup},
      {"TZtRadioGroup", [](TComponent* o) -> TControl* { return new zt::TZtRadioGroup(o); }, u"Vlastný text", OwnRadioGroup},
      {"TZtButton", [](TComponent* o) -> TControl* { return new zt::TZtButton(o); }},
      {"TZCLPageControl", [](TComponent* o) -> TControl* { return new zt::TZCLPageControl(o); }},
      {"TZtPageControl", [](TComponent* o) -> TControl* { return new zt::TZtPageControl(o); }, u"Vlastný text", OwnPageControl},
      {"TVirtualStringTree", [](TComponent* o) -> TControl* { return new vcl::TVirtualStringTree(o); }, u"Vlastný text", OwnVirtualTree},
      {"TZALVirtualStringTree", [](TComponent* o) -> TControl* { return new zt::TZALVirtualStringTree(o); }, u"Vlastný text", OwnVirtualTree},
      {"TZtComponentTreeView", [](TComponent* o) -> TControl* { return new zt::TZtComponentTreeView(o); }, u"Vlastný text", OwnVirtualTree},
      {"TZtDBNavigator", [](TComponent* o) -> TControl* { return new zt::TZtDBNavigator(o); }, u"Vlastný text", OwnNavigator},
      {"TZtMultiGrid", [](TComponent* o) -> TControl* { return new zt::mg::TZtMultiGrid(o); }, u"Vlastný text", OwnMultiGrid},
      {"TZtMemo", [](TComponent* o) -> TControl* { return new zt::TZtMemo(o); }, u"Vlastný text\r\n"},
      {"TZCLBevel", [](TComponent* o) -> TControl* { return new zt::TZCLBevel(o); }},
      {"TZtBevel", [](TComponent* o) -> TControl* { return new zt::TZtBevel(o); }},
      {"TZCLControlBox", [](TComponent* o) -> TControl* { return new zt::TZCLControlBox(o); }},
      {"TZCLComboButton", [](TComponent* o) -> TControl* { return new zt::TZCLComboButton(o); }},
      {"TZtComboButton", [](TComponent* o) -> TControl* { return new zt::TZtComboButton(o); }},
      {"TEdit", [](TComponent* o) -> TControl* { return new vcl::TEdit(o); }},
      {"TMemo", [](TComponent* o) -> TControl* { return new vcl::TMemo(o); }, u"Vlastný text\r\n"},
      {"TMaskEdit", [](TComponent* o) -> TControl* { return new vcl::TMaskEdit(o); }},
      {"TButton", [](TComponent* o) -> TControl* { return new vcl::TButton(o); }},
      {"TCheckBox", [](TComponent* o) -> TControl* { return new vcl::TCheckBox(o); }},
      {"TRadioButton", [](TComponent* o) -> TControl* { return new vcl::TRadioButton(o); }},
      {"TListBox", [](TComponent* o) -> TControl* { return new vcl::TListBox(o); }},
      {"TComboBox", [](TComponent* o) -> TControl* { return new vcl::TComboBox(o); }},
      {"TLabel", [](TComponent* o) -> TControl* { return new vcl::TLabel(o); }},
      {"TPanel", [](TComponent* o) -> TControl* { return new vcl::TPanel(o); }},
      {"TGroupBox", [](TComponent* o) -> TControl* { return new vcl::TGroupBox(o); }},
      {"TRadioGroup", [](TComponent* o) -> TControl* { return new vcl::TRadioGroup(o); }},
      {"TBevel", [](TComponent* o) -> TControl* { return new vcl::TBevel(o); }},
      {"TImage", [](TComponent* o) -> TControl* { return new vcl::TImage(o); }},
      {"TSplitter", [](TComponent* o) -> TControl* { return new vcl::TSplitter(o); }},
      {"TScrollBar", [](TComponent* o) -> TControl* { return new vcl::TScrollBar(o); }},
      {"TPageControl", [](TComponent* o) -> TControl* { return new vcl::TPageControl(o); }},
      {"TProgressBar", [](TComponent* o) -> TControl* { return new vcl::TProgressBar(o); }},
      {"TMonthCalendar", [](TComponent* o) -> TControl* { return new vcl::TMonthCalendar(o); }},
      {"TUpDown", [](TComponent* o) -> TControl* { return new vcl::TUpDown(o); }},
      {"TDateTimePicker", [](TComponent* o) -> TControl* { return new vcl::TDateTimePicker(o); }},
      {"TSpeedButton", [](TComponent* o) -> TControl* { return new vcl::TSpeedButton(o); }},
      {"TToolBar", [](TComponent* o) -> TControl* { return new vcl::TToolBar(o); }},
      {"TTreeView", [](TComponent* o) -> TControl* { return new vcl::TTreeView(o); }},
      {"TListView", [](TComponent* o) -> TControl* { return new vcl::TListView(o); }},
      {"TTabControl", [](TComponent* o) -> TControl* { return new vcl::TTabControl(o); }, u"Vlastný text", OwnTabControl},
      {"TScrollBox", [](TComponent* o) -> TControl* { return new vcl::TScrollBox(o); }},
      {"TZCLMonthCalendar", [](TComponent* o) -> TControl* { return new zt::TZCLMonthCalendar(o); }},
      {"TZCLMultiMenuControl", [](TComponent* o) -> TControl* { return new zt::TZCLMultiMenuControl(o); }, u"Vlastný text", OwnMultiMenuControl},
      {"TZtMultiMenuControl", [](TComponent* o) -> TControl* { return new zt::TZtMultiMenuControl(o); }, u"Vlastný text", OwnMultiMenuControl},
      {"TZtCustComboEdit", [](TComponent* o) -> TControl* { return new zt::TZtCustComboEdit(o); }, u"Vlastný text", OwnComboEdit},
      {"TZtCustRollComboEdit", [](TComponent* o) -> TControl* { return new zt::TZtCustRollComboEdit(o); }, u"Vlastný text", OwnComboEdit},
      {"TZtPanel", [](TComponent* o) -> TControl* { return new zt::TZtPanel(o); }, u"Vlastný text", OwnZtPanel},
      {"TZtSpeedButton", [](TComponent* o) -> TControl* { return new zt::TZtSpeedButton(o); }, u"Vlastný text", OwnZtSpeedButton},
      {"TZtControlBox", [](TComponent* o) -> TControl* { return new zt::TZtControlBox(o); }, u"Vlastný text", OwnZtControlBox},
      {"TToolButton", [](TComponent* o) -> TControl* { return new vcl::TToolButton(o); }},
      {"TTabSheet", [](TComponent* o) -> TControl* { return new vcl::TTabSheet(o); }},
      {"TZvclTabSheet", [](TComponent* o) -> TControl* { return new zt::TZvclTabSheet(o); }},
      {"TZCLTabSheet", [](TComponent* o) -> TControl* { return new zt::TZCLTabSheet(o); }},
      {"TZtTabSheet", [](TComponent* o) -> TControl* { return new zt::TZtTabSheet(o); }},
      {"TSynEdit", [](TComponent* o) -> TControl* { return new vcl::TSynEdit(o); }, u"Vlastný text\r\n"},
      {"TZALSynEdit", [](TComponent* o) -> TControl* { return new zt::TZALSynEdit(o); }, u"Vlastný text\r\n"},
      {"TZtSynEdit", [](TComponent* o) -> TControl* { return new zt::TZtSynEdit(o); }, u"Vlastný text\r\n"},
      {"TZtListBox", [](TComponent* o) -> TControl* { return new zt::TZtListBox(o); }},
      {"TZCLSplitter", [](TComponent* o) -> TControl* { return new zt::TZCLSplitter(o); }},
      {"TZVclDrawGrid", [](TComponent* o) -> TControl* { return new zt::TZVclDrawGrid(o); }},
      {"TZVclDBGrid", [](TComponent* o) -> TControl* { return new zt::TZVclDBGrid(o); }},
      {"TZCLDBGrid", [](TComponent* o) -> TControl* { return new zt::TZCLDBGrid(o); }},
      {"TZtDBGrid", [](TComponent* o) -> TControl* { return new zt::TZtDBGrid(o); }},
      {"TZCLStringGrid", [](TComponent* o) -> TControl* { return new zt::TZCLStringGrid(o); }, u"Vlastný text", OwnStringGrid},
      {"TZtStringGrid", [](TComponent* o) -> TControl* { return new zt::TZtStringGrid(o); }, u"Vlastný text", OwnStringGrid},
      {"TZCLInfoGridPanel", [](TComponent* o) -> TControl* { return new zt::TZCLInfoGridPanel(o); }},
      {"TZtInfoGridPanel", [](TComponent* o) -> TControl* { return new zt::TZtInfoGridPanel(o); }},
  };
  return kinds;
}

// A form "Root" with one control of each kind, "Ctl1" ..., each with its
// own text.
inline vcl::TForm* NewEveryControlForm() {
  // The form has no owner, so the caller has to free it. Doing so also frees the controls and the
  // grid's columns, which are owned by the form.
  vcl::TForm* form = rtl::NewObject<vcl::TForm>(nullptr);
  form->SetName(u"Root");
  int n = 0;
  for (const TEveryControlKind& kind : EveryControlKind()) {
    TControl* control = kind.make(form);
    // The counter is raised before use, so the first row, TZCLLabel, becomes "Ctl1". The name is
    // set before the text because in the VCL naming a control can also change its caption, which
    // would otherwise replace the row's text.
    control->SetName(u"Ctl" + rtl::IntToStr(++n));
    // The parent comes before the text and the step: in the VCL, controls such as combo boxes keep
    // their lines in the window itself, and a child window cannot be created without a parent.
    control->SetParent(form);
    control->SetText(kind.text);
    // Rows without a step hold an empty function, and calling one would throw
    // std::bad_function_call. Running the step last lets its settings prevail over whatever
    // setting the text did.
    if (kind.own) kind.own(control);
  }
  return form;
}

}  // namespace zclstreamtest
