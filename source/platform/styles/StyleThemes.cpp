/*
 * Translates the detail kinds of themed controls into an element, part and state, and those in
 * turn into the class name, state name and glyph that a style file uses. GetElementDetails does
 * the first step; DetailName and DetailGlyph do the second, both through InfoOf, so name and glyph
 * come from the same row. Buttons and headers carry a real part and state, while the other
 * elements put the detail's ordinal in the state and look it up in a table here. The tables are
 * indexed by enum value, so their order must follow the enums. Style colours and fonts are
 * converted to and from their names by the same kind of table.
 */
#include "platform/styles/StyleThemes.h"

#include <array>
#include <span>

#include "platform/rtl/RtlConvert.h"

namespace vcl {

namespace {

// A detail kind's class, state and mark in a style file.
struct TDetailInfo {
  // The class is a dotted path such as "Button.Push", whose first piece names the element. Class
  // and state point to string literals or to the constants below, so a row can be copied freely
  // and nothing has to be released.
  const char16_t* Class;
  const char16_t* State;
  TDetailGlyph Glyph;
};

// These four are the states FourStates can answer. States outside that set, such as "Focused" or
// "Selected", are written as literals in the rows that need them.
constexpr char16_t kNormal[] = u"Normal";
constexpr char16_t kHot[] = u"Hot";
constexpr char16_t kPressed[] = u"Pressed";
constexpr char16_t kDisabled[] = u"Disabled";

// --- Buttons: part and state ---------------------------------------------------

struct TButtonInfo {
  // Selects the case in ButtonInfo. Parts 0 and 5 have no case of their own there and end as the
  // plain "Button" class.
  Integer Part;
  // Counts within the part. For radio buttons and check boxes it packs two facts: the low two bits
  // are the normal, hot, pressed or disabled look, and the higher bits say whether the box is
  // checked or mixed.
  Integer State;
};

// Indexed by the ordinal of TThemedButton, so each pair must stay at the position of its
// enumerator. Push buttons jump from state 3 to 6: ordinal 5 gives {1, 3}, disabled, and ordinal 6
// gives {1, 6}, which ButtonInfo names "Defaulted".
constexpr TButtonInfo kButtonParts[] = {
    {0, 0}, {0, 0},                                              // don't care, root
    {1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 6}, {1, 7},              // push
    {2, 0}, {2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5}, {2, 6}, {2, 7},  // radio
    {3, 0}, {3, 1}, {3, 2}, {3, 3}, {3, 4}, {3, 5}, {3, 6}, {3, 7}, {3, 8}, {3, 9}, {3, 10}, {3, 11},  // check
    {4, 0}, {4, 1},                                              // group box
    {5, 0},                                                      // user
    {6, 0}, {6, 1}, {6, 2}, {6, 3}, {6, 6},                      // command link
    {7, 0}, {7, 1}, {7, 2}, {7, 3}, {7, 6},                      // command-link glyph
};
// Stops the build when the enum gains or loses a detail and the table does not follow. It compares
// the count only, so two swapped pairs would still compile and draw the wrong state.
static_assert(std::size(kButtonParts) == size_t(tbCommandLinkGlyphDefaulted) + 1);

// Keeps only the low two bits, so one function serves the unchecked, checked and mixed groups
// alike. Checked radio state 6 gives 6 & 3 = 2, pressed; mixed check box state 9 gives 9 & 3 = 1,
// hot.
const char16_t* FourStates(Integer s) {
  switch (s & 3) {
    case 1: return kHot;
    case 2: return kPressed;
    case 3: return kDisabled;
    default: return kNormal;
  }
}

// Turns a part and state from kButtonParts into the style file's names. Every switch has a
// default, so an unknown part or push state still yields a usable row instead of failing.
TDetailInfo ButtonInfo(Integer part, Integer state) {
  switch (part) {
    case 1:
      switch (state) {
        case 1: return {u"Button.Push", kHot, dgNone};
        case 2: return {u"Button.Push", kPressed, dgNone};
        case 3: return {u"Button.Push", kDisabled, dgNone};
        case 4: return {u"Button.Push", u"Focused", dgNone};
        // Both defaulted states share one name, so a style file cannot tell 6 from 7.
        case 6:
        case 7: return {u"Button.Push", u"Defaulted", dgNone};
        default: return {u"Button.Push", kNormal, dgNone};
      }
    // States 0 to 3 are unchecked and 4 to 7 checked. State 7 therefore reads as
    // "Button.RadioChecked", Disabled, with the dot; state 3 is the same look without it.
    case 2: return {state >= 4 ? u"Button.RadioChecked" : u"Button.Radio", FourStates(state),
                    state >= 4 ? dgRadioDot : dgNone};
    case 3: {
      // The mixed test has to come first, because a mixed state is also at least 4 and would
      // otherwise be taken for checked. State 10 gives "Button.CheckMixed", Pressed, while state 6
      // gives "Button.CheckChecked", Pressed.
      const char16_t* cls = state >= 8 ? u"Button.CheckMixed" : state >= 4 ? u"Button.CheckChecked" : u"Button.Check";
      return {cls, FourStates(state), state >= 8 ? dgMixed : state >= 4 ? dgCheck : dgNone};
    }
    case 4: return {u"Button.GroupBox", state == 1 ? kDisabled : kNormal, dgNone};
    // State 6 is tested before FourStates is asked, since 6 & 3 = 2 would turn a defaulted command
    // link into a pressed one. The glyph part below follows the same rule.
    case 6: return {u"Button.CommandLink", state == 6 ? u"Defaulted" : FourStates(state), dgNone};
    case 7: return {u"Button.CommandLinkGlyph", state == 6 ? u"Defaulted" : FourStates(state), dgArrowRight};
    default: return {u"Button", kNormal, dgNone};
  }
}

// --- Elements whose state is the detail's ordinal ------------------------------------

constexpr TDetailInfo kComboBox[] = {
    {u"ComboBox", kNormal, dgNone}, {u"ComboBox", kNormal, dgNone},
    {u"ComboBox.DropDown", kNormal, dgArrowDown}, {u"ComboBox.DropDown", kHot, dgArrowDown},
    {u"ComboBox.DropDown", kPressed, dgArrowDown}, {u"ComboBox.DropDown", kDisabled, dgArrowDown},
    {u"ComboBox.Border", kNormal, dgNone}, {u"ComboBox.Border", kHot, dgNone},
    {u"ComboBox.Border", u"Focused", dgNone}, {u"ComboBox.Border", kDisabled, dgNone},
    {u"ComboBox.ReadOnly", kNormal, dgNone}, {u"ComboBox.ReadOnly", kHot, dgNone},
    {u"ComboBox.ReadOnly", kPressed, dgNone}, {u"ComboBox.ReadOnly", kDisabled, dgNone},
};
// Ties the table to the last enumerator of its enum. Adding a detail means adding a row at the
// same position; the check sees a missing row but not a misplaced one.
static_assert(std::size(kComboBox) == size_t(tcReadOnlyDisabled) + 1);

// Rows 2 to 7 are the text states and rows 8 to 11 the border states. Row 10, for example, is
// "Edit.Border", Focused.
constexpr TDetailInfo kEdit[] = {
    {u"Edit", kNormal, dgNone}, {u"Edit", kNormal, dgNone},
    {u"Edit.Text", kNormal, dgNone}, {u"Edit.Text", kHot, dgNone}, {u"Edit.Text", u"Selected", dgNone},
    {u"Edit.Text", kDisabled, dgNone}, {u"Edit.Text", u"Focused", dgNone}, {u"Edit.Text", u"ReadOnly", dgNone},
    {u"Edit.Border", kNormal, dgNone}, {u"Edit.Border", kHot, dgNone}, {u"Edit.Border", u"Focused", dgNone},
    {u"Edit.Border", kDisabled, dgNone},
};
static_assert(std::size(kEdit) == size_t(teEditBorderNoScrollDisabled) + 1);

// Several details share a row's content: rows 3 and 4 are both a selected cell, and rows 8 and 9
// repeat the normal cell and the normal fixed cell. The repeats must stay, because removing one
// would shift every later ordinal.
constexpr TDetailInfo kGrid[] = {
    {u"Grid", kNormal, dgNone}, {u"Grid", kNormal, dgNone},
    {u"Grid.Cell", kNormal, dgNone}, {u"Grid.Cell", u"Selected", dgNone}, {u"Grid.Cell", u"Selected", dgNone},
    {u"Grid.FixedCell", kNormal, dgNone}, {u"Grid.FixedCell", kHot, dgNone}, {u"Grid.FixedCell", kPressed, dgNone},
    {u"Grid.Cell", kNormal, dgNone}, {u"Grid.FixedCell", kNormal, dgNone}, {u"Grid.Indicator", kNormal, dgArrowRight},
};
static_assert(std::size(kGrid) == size_t(tgIndicatorArrow) + 1);

// Kinds that a style file does not distinguish fall together here, such as rows 15 to 17, all a
// disabled bar item. The order inside a group follows the enum and not a fixed pattern: the check
// background starts with Disabled at row 24, then has Normal twice, whereas the check mark starts
// with Normal.
constexpr TDetailInfo kMenu[] = {
    {u"Menu", kNormal, dgNone}, {u"Menu", kNormal, dgNone}, {u"Menu.Item", kNormal, dgNone},
    {u"Menu.Item", u"Selected", dgNone}, {u"Menu.Item", u"Demoted", dgNone}, {u"Menu.DropDown", kNormal, dgNone},
    {u"Menu.BarItem", kNormal, dgNone}, {u"Menu.BarDropDown", kNormal, dgNone}, {u"Menu.Chevron", kNormal, dgNone},
    {u"Menu.Separator", kNormal, dgNone}, {u"Menu.BarBackground", kNormal, dgNone},
    {u"Menu.BarBackground", u"Inactive", dgNone}, {u"Menu.BarItem", kNormal, dgNone},
    {u"Menu.BarItem", kHot, dgNone}, {u"Menu.BarItem", kPressed, dgNone}, {u"Menu.BarItem", kDisabled, dgNone},
    {u"Menu.BarItem", kDisabled, dgNone}, {u"Menu.BarItem", kDisabled, dgNone},
    {u"Menu.PopupBackground", kNormal, dgNone}, {u"Menu.PopupBorders", kNormal, dgNone},
    {u"Menu.PopupCheckMark", kNormal, dgCheck}, {u"Menu.PopupCheckMark", kDisabled, dgCheck},
    {u"Menu.PopupBullet", kNormal, dgRadioDot}, {u"Menu.PopupBullet", kDisabled, dgRadioDot},
    {u"Menu.PopupCheckBackground", kDisabled, dgNone}, {u"Menu.PopupCheckBackground", kNormal, dgNone},
    {u"Menu.PopupCheckBackground", kNormal, dgNone}, {u"Menu.PopupGutter", kNormal, dgNone},
    {u"Menu.PopupItem", kNormal, dgNone}, {u"Menu.PopupItem", kHot, dgNone},
    {u"Menu.PopupItem", kDisabled, dgNone}, {u"Menu.PopupItem", kDisabled, dgNone},
    {u"Menu.PopupSeparator", kNormal, dgNone}, {u"Menu.PopupSubMenu", kNormal, dgArrowRight},
    {u"Menu.PopupSubMenu", kDisabled, dgArrowRight},
};
static_assert(std::size(kMenu) == size_t(tmPopupSubMenuDisabled) + 1);

// After the two general rows come groups of four in the order normal, hot, pressed, disabled.
// Ordinal 12 is thus the third row of the group starting at 10: "ScrollBar.ArrowLeft", Pressed.
// The four track groups, rows 26 to 41, all use the one class "ScrollBar.Track".
constexpr TDetailInfo kScrollBar[] = {
    {u"ScrollBar", kNormal, dgNone}, {u"ScrollBar", kNormal, dgNone},
    {u"ScrollBar.ArrowUp", kNormal, dgArrowUp}, {u"ScrollBar.ArrowUp", kHot, dgArrowUp},
    {u"ScrollBar.ArrowUp", kPressed, dgArrowUp}, {u"ScrollBar.ArrowUp", kDisabled, dgArrowUp},
    {u"ScrollBar.ArrowDown", kNormal, dgArrowDown}, {u"ScrollBar.ArrowDown", kHot, dgArrowDown},
    {u"ScrollBar.ArrowDown", kPressed, dgArrowDown}, {u"ScrollBar.ArrowDown", kDisabled, dgArrowDown},
    {u"ScrollBar.ArrowLeft", kNormal, dgArrowLeft}, {u"ScrollBar.ArrowLeft", kHot, dgArrowLeft},
    {u"ScrollBar.ArrowLeft", kPressed, dgArrowLeft}, {u"ScrollBar.ArrowLeft", kDisabled, dgArrowLeft},
    {u"ScrollBar.ArrowRight", kNormal, dgArrowRight}, {u"ScrollBar.ArrowRight", kHot, dgArrowRight},
    {u"ScrollBar.ArrowRight", kPressed, dgArrowRight}, {u"ScrollBar.ArrowRight", kDisabled, dgArrowRight},
    {u"ScrollBar.ThumbHorz", kNormal, dgNone}, {u"ScrollBar.ThumbHorz", kHot, dgNone},
    {u"ScrollBar.ThumbHorz", kPressed, dgNone}, {u"ScrollBar.ThumbHorz", kDisabled, dgNone},
    {u"ScrollBar.ThumbVert", kNormal, dgNone}, {u"ScrollBar.ThumbVert", kHot, dgNone},
    {u"ScrollBar.ThumbVert", kPressed, dgNone}, {u"ScrollBar.ThumbVert", kDisabled, dgNone},
    {u"ScrollBar.Track", kNormal, dgNone}, {u"ScrollBar.Track", kHot, dgNone},
    {u"ScrollBar.Track", kPressed, dgNone}, {u"ScrollBar.Track", kDisabled, dgNone},
    {u"ScrollBar.Track", kNormal, dgNone}, {u"ScrollBar.Track", kHot, dgNone},
    {u"ScrollBar.Track", kPressed, dgNone}, {u"ScrollBar.Track", kDisabled, dgNone},
    {u"ScrollBar.Track", kNormal, dgNone}, {u"ScrollBar.Track", kHot, dgNone},
    {u"ScrollBar.Track", kPressed, dgNone}, {u"ScrollBar.Track", kDisabled, dgNone},
    {u"ScrollBar.Track", kNormal, dgNone}, {u"ScrollBar.Track", kHot, dgNone},
    {u"ScrollBar.Track", kPressed, dgNone}, {u"ScrollBar.Track", kDisabled, dgNone},
    {u"ScrollBar.SizeBox", kNormal, dgGrip}, {u"ScrollBar.SizeBox", kNormal, dgGrip},
};
static_assert(std::size(kScrollBar) == size_t(tsSizeBoxLeftAlign) + 1);

// The five item states appear twice, at rows 2 to 6 and again at 7 to 11, so both groups of tab
// details draw alike. Ordinals 4 and 9 both give "Tab.Item", Selected.
constexpr TDetailInfo kTab[] = {
    {u"Tab", kNormal, dgNone}, {u"Tab", kNormal, dgNone},
    {u"Tab.Item", kNormal, dgNone}, {u"Tab.Item", kHot, dgNone}, {u"Tab.Item", u"Selected", dgNone},
    {u"Tab.Item", kDisabled, dgNone}, {u"Tab.Item", u"Focused", dgNone},
    {u"Tab.Item", kNormal, dgNone}, {u"Tab.Item", kHot, dgNone}, {u"Tab.Item", u"Selected", dgNone},
    {u"Tab.Item", kDisabled, dgNone}, {u"Tab.Item", u"Focused", dgNone},
    {u"Tab.Pane", kNormal, dgNone}, {u"Tab.Body", kNormal, dgNone},
};
static_assert(std::size(kTab) == size_t(ttBody) + 1);

// A checked button has its own hot state, "CheckedHot", so the plain button group is six rows long
// (2 to 7) and the drop-down groups after it start at 8 and 12.
constexpr TDetailInfo kToolBar[] = {
    {u"ToolBar", kNormal, dgNone}, {u"ToolBar", kNormal, dgNone},
    {u"ToolBar.Button", kNormal, dgNone}, {u"ToolBar.Button", kHot, dgNone}, {u"ToolBar.Button", kPressed, dgNone},
    {u"ToolBar.Button", kDisabled, dgNone}, {u"ToolBar.Button", u"Checked", dgNone},
    {u"ToolBar.Button", u"CheckedHot", dgNone},
    {u"ToolBar.DropDownButton", kNormal, dgArrowDown}, {u"ToolBar.DropDownButton", kHot, dgArrowDown},
    {u"ToolBar.DropDownButton", kPressed, dgArrowDown}, {u"ToolBar.DropDownButton", kDisabled, dgArrowDown},
    {u"ToolBar.SplitDropDown", kNormal, dgArrowDown}, {u"ToolBar.SplitDropDown", kHot, dgArrowDown},
    {u"ToolBar.SplitDropDown", kPressed, dgArrowDown}, {u"ToolBar.SplitDropDown", kDisabled, dgArrowDown},
    {u"ToolBar.Separator", kNormal, dgNone}, {u"ToolBar.SeparatorVert", kNormal, dgNone},
};
static_assert(std::size(kToolBar) == size_t(ttbSeparatorVertNormal) + 1);

// The glyph rows pair plus with closed and minus with opened, and the hot pair repeats this: row 7
// is plus, 8 minus, 9 hot plus, 10 hot minus. State name and glyph must change together, or the
// sign would contradict the node.
constexpr TDetailInfo kTreeview[] = {
    {u"TreeView", kNormal, dgNone}, {u"TreeView", kNormal, dgNone},
    {u"TreeView.Item", kNormal, dgNone}, {u"TreeView.Item", kHot, dgNone}, {u"TreeView.Item", u"Selected", dgNone},
    {u"TreeView.Item", kDisabled, dgNone}, {u"TreeView.Item", u"SelectedNotFocus", dgNone},
    {u"TreeView.Glyph", kNormal, dgPlus}, {u"TreeView.Glyph", u"Opened", dgMinus},
    {u"TreeView.Glyph", kHot, dgPlus}, {u"TreeView.Glyph", u"OpenedHot", dgMinus},
    {u"TreeView.Branch", kNormal, dgNone},
};
static_assert(std::size(kTreeview) == size_t(ttBranch) + 1);

// The caption buttons share the class "Window.CaptionButton" and differ only in their glyph, so
// the name alone does not identify the button; DetailGlyph is needed too. Row 20 is the hot
// minimize button and row 24 the hot restore button. The close button has a class of its own. The
// three pairs of frame rows, 5 to 10, are identical.
constexpr TDetailInfo kWindow[] = {
    {u"Window", kNormal, dgNone}, {u"Window", kNormal, dgNone},
    {u"Window.Caption", u"Active", dgNone}, {u"Window.Caption", u"Inactive", dgNone},
    {u"Window.Caption", kDisabled, dgNone},
    {u"Window.Frame", u"Active", dgNone}, {u"Window.Frame", u"Inactive", dgNone},
    {u"Window.Frame", u"Active", dgNone}, {u"Window.Frame", u"Inactive", dgNone},
    {u"Window.Frame", u"Active", dgNone}, {u"Window.Frame", u"Inactive", dgNone},
    {u"Window.CloseButton", kNormal, dgClose}, {u"Window.CloseButton", kHot, dgClose},
    {u"Window.CloseButton", kPressed, dgClose}, {u"Window.CloseButton", kDisabled, dgClose},
    {u"Window.CaptionButton", kNormal, dgMaximize}, {u"Window.CaptionButton", kHot, dgMaximize},
    {u"Window.CaptionButton", kPressed, dgMaximize}, {u"Window.CaptionButton", kDisabled, dgMaximize},
    {u"Window.CaptionButton", kNormal, dgMinimize}, {u"Window.CaptionButton", kHot, dgMinimize},
    {u"Window.CaptionButton", kPressed, dgMinimize}, {u"Window.CaptionButton", kDisabled, dgMinimize},
    {u"Window.CaptionButton", kNormal, dgRestore}, {u"Window.CaptionButton", kHot, dgRestore},
    {u"Window.CaptionButton", kPressed, dgRestore}, {u"Window.CaptionButton", kDisabled, dgRestore},
    {u"Window.CaptionButton", kNormal, dgHelp}, {u"Window.CaptionButton", kHot, dgHelp},
    {u"Window.CaptionButton", kPressed, dgHelp}, {u"Window.CaptionButton", kDisabled, dgHelp},
    {u"Window.CaptionButton", kNormal, dgNone}, {u"Window.CaptionButton", kHot, dgNone},
    {u"Window.CaptionButton", kPressed, dgNone}, {u"Window.CaptionButton", kDisabled, dgNone},
};
static_assert(std::size(kWindow) == size_t(twSysButtonDisabled) + 1);

// A detail beyond the last row is caught by the size test in InfoOf and answered as plain "Panel",
// Normal. The same holds for the three tables that follow, each with its own element name.
constexpr TDetailInfo kPanel[] = {
    {u"Panel", kNormal, dgNone}, {u"Panel", kNormal, dgNone}, {u"Panel", kNormal, dgNone},
    {u"Panel.Bevel", kNormal, dgNone},
};
constexpr TDetailInfo kTextLabel[] = {
    {u"TextLabel", kNormal, dgNone}, {u"TextLabel", kNormal, dgNone}, {u"TextLabel", kNormal, dgNone},
    {u"TextLabel", kDisabled, dgNone},
};
// Uses "SelectedNotFocus" for a selected item, as the tree view does, and has no glyph rows.
constexpr TDetailInfo kListView[] = {
    {u"ListView", kNormal, dgNone}, {u"ListView", kNormal, dgNone}, {u"ListView.Item", kNormal, dgNone},
    {u"ListView.Item", kHot, dgNone}, {u"ListView.Item", u"Selected", dgNone},
    {u"ListView.Item", kDisabled, dgNone}, {u"ListView.Item", u"SelectedNotFocus", dgNone},
};
constexpr TDetailInfo kCheckListBox[] = {
    {u"CheckListBox", kNormal, dgNone}, {u"CheckListBox", kNormal, dgNone},
    {u"CheckListBox.Item", kNormal, dgNone}, {u"CheckListBox.Item", kDisabled, dgNone},
};

// Pairs an element with its rows. The span does not own them; it refers to the constant arrays
// above, which live as long as the program.
struct TElementTable {
  TThemedElement Element;
  std::span<const TDetailInfo> Infos;
};

// Buttons and headers are missing on purpose: InfoOf answers them from part and state before it
// looks here. An element without an entry, such as the explorer bar, gets its name from
// kElementNames with the state Normal.
const TElementTable kTables[] = {
    {teComboBox, kComboBox}, {teEdit, kEdit}, {teGrid, kGrid}, {teMenu, kMenu}, {teScrollBar, kScrollBar},
    {teTab, kTab}, {teToolBar, kToolBar}, {teTreeview, kTreeview}, {teWindow, kWindow}, {tePanel, kPanel},
    {teTextLabel, kTextLabel}, {teListView, kListView}, {teCheckListBox, kCheckListBox},
};

// Searches in sequence and returns a pointer into kTables, which stays valid for the whole run.
// Null means the element has no rows of its own, and the caller must test for it.
const std::span<const TDetailInfo>* TableOf(TThemedElement element) {
  for (const auto& t : kTables)
    if (t.Element == element) return &t.Infos;
  return nullptr;
}

// Part 0 marks the state as a table index; InfoOf consults a table only for that part. The ordinal
// is not checked here, since InfoOf does the range test.
TThemedElementDetails Ordinal(TThemedElement element, Integer ordinal) { return {element, 0, ordinal}; }

// Indexed by TThemedElement and used when no finer row exists. A new element needs its name at the
// position of its enumerator.
constexpr const char16_t* kElementNames[] = {
    u"Button", u"Clock", u"ComboBox", u"DatePicker", u"Edit", u"ExplorerBar", u"FlyOut", u"Header", u"Link",
    u"ListView", u"Menu", u"MenuBand", u"MonthCal", u"Navigation", u"Page", u"Progress", u"Rebar", u"ScrollBar",
    u"Spin", u"StartPanel", u"Status", u"Tab", u"TaskBand", u"TaskBar", u"TaskDialog", u"TextStyle", u"ToolBar",
    u"ToolTip", u"TrackBar", u"TrayNotify", u"TreeView", u"Window", u"CategoryButtons", u"CategoryPanelGroup",
    u"CheckListBox", u"ControlBar", u"DataNavButtons", u"Grid", u"Hint", u"Panel", u"TabSet", u"TextLabel",
    u"MPlayerButtons", u"ToggleSwitch", u"SearchIndicators"};
static_assert(std::size(kElementNames) == size_t(teSearchIndicators) + 1);

// --- Colour names -------------------------------------------------------------

constexpr const char16_t* kStyleColorNames[] = {
    u"Border", u"ButtonDisabled", u"ButtonFocused", u"ButtonHot", u"ButtonNormal", u"ButtonPressed",
    u"CategoryButtons", u"CategoryButtonsGradientBase", u"CategoryButtonsGradientEnd", u"CategoryPanelGroup",
    u"ComboBox", u"ComboBoxDisabled", u"Edit", u"EditDisabled", u"Grid", u"GenericBackground",
    u"GenericGradientBase", u"GenericGradientEnd", u"HintGradientBase", u"HintGradientEnd", u"ListBox",
    u"ListBoxDisabled", u"ListView", u"Panel", u"PanelDisabled", u"Splitter", u"ToolBarGradientBase",
    u"ToolBarGradientEnd", u"TreeView", u"Window"};
static_assert(std::size(kStyleColorNames) == size_t(StyleColorCount));

// Indexed by TStyleFont, and also the list StyleFontFromName searches. The spelling is therefore
// part of what is recognised, "CatgeoryButtonsHot" included: changing a letter here changes which
// names are found.
constexpr const char16_t* kStyleFontNames[] = {
    u"ButtonTextDisabled", u"ButtonTextFocused", u"ButtonTextHot", u"ButtonTextNormal", u"ButtonTextPressed",
    u"CaptionTextInactive", u"CaptionTextNormal", u"CategoryPanelGroupHeaderHot",
    u"CategoryPanelGroupHeaderNormal", u"CatgeoryButtonsCategoryNormal", u"CatgeoryButtonsCategorySelected",
    u"CatgeoryButtonsHot", u"CatgeoryButtonsNormal", u"CatgeoryButtonsSelected", u"CheckBoxTextDisabled",
    u"CheckBoxTextFocused", u"CheckBoxTextHot", u"CheckBoxTextNormal", u"CheckBoxTextPressed",
    u"ComboBoxItemDisabled", u"ComboBoxItemFocused", u"ComboBoxItemHot", u"ComboBoxItemNormal",
    u"ComboBoxItemSelected", u"EditBoxTextDisabled", u"EditBoxTextFocused", u"EditBoxTextHot",
    u"EditBoxTextNormal", u"EditBoxTextSelected", u"GridItemFixedHot", u"GridItemFixedNormal",
    u"GridItemFixedPressed", u"GridItemNormal", u"GridItemSelected", u"GroupBoxTextDisabled",
    u"GroupBoxTextNormal", u"HeaderSectionTextDisabled", u"HeaderSectionTextHot", u"HeaderSectionTextNormal",
    u"HeaderSectionTextPressed", u"ListItemTextDisabled", u"ListItemTextFocused", u"ListItemTextHot",
    u"ListItemTextNormal", u"ListItemTextSelected", u"MenuItemTextDisabled", u"MenuItemTextHot",
    u"MenuItemTextNormal", u"MenuItemTextSelected", u"PanelTextDisabled", u"PanelTextNormal",
    u"PopupMenuItemTextDisabled", u"PopupMenuItemTextHot", u"PopupMenuItemTextNormal",
    u"PopupMenuItemTextSelected", u"RadioButtonTextDisabled", u"RadioButtonTextFocused", u"RadioButtonTextHot",
    u"RadioButtonTextNormal", u"RadioButtonTextPressed", u"SmCaptionTextInactive", u"SmCaptionTextNormal",
    u"StatusPanelTextDisabled", u"StatusPanelTextNormal", u"TabTextActiveDisabled", u"TabTextActiveHot",
    u"TabTextActiveNormal", u"TabTextInactiveDisabled", u"TabTextInactiveHot", u"TabTextInactiveNormal",
    u"TextLabelDisabled", u"TextLabelFocused", u"TextLabelHot", u"TextLabelNormal", u"ToolItemTextDisabled",
    u"ToolItemTextHot", u"ToolItemTextNormal", u"ToolItemTextSelected", u"TreeItemTextDisabled",
    u"TreeItemTextFocused", u"TreeItemTextHot", u"TreeItemTextNormal", u"TreeItemTextSelected",
    u"WindowTextDisabled", u"WindowTextNormal"};
static_assert(std::size(kStyleFontNames) == size_t(StyleFontCount));


// Compares without regard to case for the letters A to Z only, independent of any locale. 'B' (66)
// becomes 'b' (98) by adding 32; an accented letter must match exactly.
bool SameAscii(StringView a, StringView b) {
  // Names of different length cannot match, and the test also lets the loop index both strings by
  // the length of the first.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'A' && x <= u'Z') x = char16_t(x + 32);
    if (y >= u'A' && y <= u'Z') y = char16_t(y + 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

// A value at or beyond the count yields an empty string instead of reading past the table.
String StyleColorName(TStyleColor color) {
  return Integer(color) < StyleColorCount ? String(kStyleColorNames[color]) : String();
}

String StyleFontName(TStyleFont font) {
  return Integer(font) < StyleFontCount ? String(kStyleFontNames[font]) : String();
}

// Tries the names in enum order, so the position of the match is the colour itself: "border"
// matches entry 0. Without a match `color` keeps its old value, which lets a caller set a default
// beforehand.
bool StyleColorFromName(StringView name, TStyleColor& color) {
  for (Integer i = 0; i < StyleColorCount; ++i)
    if (SameAscii(name, kStyleColorNames[i])) {
      color = TStyleColor(i);
      return true;
    }
  return false;
}

// Works as StyleColorFromName does, over the font names, and likewise leaves `font` untouched when
// it returns false.
bool StyleFontFromName(StringView name, TStyleFont& font) {
  for (Integer i = 0; i < StyleFontCount; ++i)
    if (SameAscii(name, kStyleFontNames[i])) {
      font = TStyleFont(i);
      return true;
    }
  return false;
}

// An ordinal outside the table falls back to entry 0, part 0 and state 0, which ButtonInfo names
// plain "Button". Ordinal 14 gives {2, 6}, the pressed look of a checked radio button.
TThemedElementDetails GetElementDetails(TThemedButton detail) {
  const size_t i = size_t(detail) < std::size(kButtonParts) ? size_t(detail) : 0;
  return {teButton, kButtonParts[i].Part, kButtonParts[i].State};
}
TThemedElementDetails GetElementDetails(TThemedComboBox d) { return Ordinal(teComboBox, d); }
TThemedElementDetails GetElementDetails(TThemedEdit d) { return Ordinal(teEdit, d); }
// Headers are mapped by name rather than by ordinal because their states restart at 0 for each
// part: state 1 is a hot item but a downward sort arrow. InfoOf relies on exactly these numbers.
TThemedElementDetails GetElementDetails(TThemedHeader d) {
  switch (d) {
    case thHeaderItemNormal: return {teHeader, HP_HEADERITEM_PART, 0};
    case thHeaderItemHot: return {teHeader, HP_HEADERITEM_PART, 1};
    case thHeaderItemPressed: return {teHeader, HP_HEADERITEM_PART, 2};
    case thHeaderSortArrowSortedUp: return {teHeader, HP_HEADERSORTARROW_PART, 0};
    case thHeaderSortArrowSortedDown: return {teHeader, HP_HEADERSORTARROW_PART, 1};
    // Details without a case get part 0 and state 0. InfoOf takes every part other than the sort
    // arrow for a header item, so the state read there is Normal.
    default: return {teHeader, 0, 0};
  }
}
TThemedElementDetails GetElementDetails(TThemedGrid d) { return Ordinal(teGrid, d); }
TThemedElementDetails GetElementDetails(TThemedMenu d) { return Ordinal(teMenu, d); }
TThemedElementDetails GetElementDetails(TThemedScrollBar d) { return Ordinal(teScrollBar, d); }
TThemedElementDetails GetElementDetails(TThemedTab d) { return Ordinal(teTab, d); }
TThemedElementDetails GetElementDetails(TThemedToolBar d) { return Ordinal(teToolBar, d); }
TThemedElementDetails GetElementDetails(TThemedTreeview d) { return Ordinal(teTreeview, d); }
TThemedElementDetails GetElementDetails(TThemedWindow d) { return Ordinal(teWindow, d); }
TThemedElementDetails GetElementDetails(TThemedPanel d) { return Ordinal(tePanel, d); }
TThemedElementDetails GetElementDetails(TThemedTextLabel d) { return Ordinal(teTextLabel, d); }
// No table exists for this element or for the start panel, so the ordinal has no effect on the
// name: every detail resolves to the element's own name, Normal, without a glyph.
TThemedElementDetails GetElementDetails(TThemedExplorerBar d) { return Ordinal(teExplorerBar, d); }
TThemedElementDetails GetElementDetails(TThemedStartPanel d) { return Ordinal(teStartPanel, d); }
TThemedElementDetails GetElementDetails(TThemedListView d) { return Ordinal(teListView, d); }
TThemedElementDetails GetElementDetails(TThemedCheckListBox d) { return Ordinal(teCheckListBox, d); }

namespace {

// Goes from the most specific source to the most general: button and header rules, then the
// element's table, then the bare element name. It always returns a filled row, so its callers need
// no failure path.
TDetailInfo InfoOf(const TThemedElementDetails& d) {
  if (d.Element == teButton) return ButtonInfo(d.Part, d.State);
  if (d.Element == teHeader) {
    // Only state 0 sorts up; any other state counts as down, for the name and the glyph alike.
    if (d.Part == HP_HEADERSORTARROW_PART)
      return {u"Header.SortArrow", d.State == 0 ? u"SortedUp" : u"SortedDown", d.State == 0 ? dgSortUp : dgSortDown};
    return {u"Header.Item", d.State == 1 ? kHot : d.State == 2 ? kPressed : kNormal, dgNone};
  }
  // Negative states are refused before the conversion to size_t, which would turn them into huge
  // indexes. With part 0, scroll bar state 4 gives "ScrollBar.ArrowUp", Pressed; state 44 is one
  // past the last row and falls through to "ScrollBar", Normal.
  if (const auto* table = TableOf(d.Element); table && d.Part == 0 && d.State >= 0 &&
                                                size_t(d.State) < table->size())
    return (*table)[size_t(d.State)];
  // An element value outside the enum is read as entry 0, "Button", so the lookup stays inside the
  // array.
  const size_t e = size_t(d.Element) < std::size(kElementNames) ? size_t(d.Element) : 0;
  return {kElementNames[e], kNormal, dgNone};
}

}  // namespace

// Gives the pair under which a style file describes the element. Different details may give the
// same pair, so a name cannot be turned back into one detail.
TDetailName DetailName(const TThemedElementDetails& details) {
  const TDetailInfo info = InfoOf(details);
  return {info.Class, info.State};
}

// Carries what the name leaves out, for example which symbol a "Window.CaptionButton" shows;
// dgNone means there is none.
TDetailGlyph DetailGlyph(const TThemedElementDetails& details) { return InfoOf(details).Glyph; }

}  // namespace vcl
