// The vocabulary of the style engine: themed elements and their details
// (element, part, state), the style's colours (sc*) and font colours (sf*),
// and the detail kinds that controls ask for (push-button states, tab items,
// scroll-bar parts, ...).
//
// A detail is the triple the engine draws by. Buttons (push, radio, check,
// group box, command link) and header items carry a part number and a
// state within it; every other element uses part 0 and the ordinal of its
// detail kind as the state (the popup-menu item in its normal state is
// element teMenu, part 0, state 28). `GetElementDetails` gives the triple of
// a detail kind; `DetailName` and `DetailState` give the names under which a
// style file describes it ("Button.Push" / "Hot").
#pragma once

#include "platform/graphics/GfxColors.h"
#include "platform/graphics/GfxTypes.h"
#include "platform/rtl/RtlTypes.h"

namespace vcl {

using rtl::Integer;
using rtl::String;
using rtl::StringView;

enum TThemedElement : rtl::Byte {
  teButton, teClock, teComboBox, teDatePicker, teEdit, teExplorerBar, teFlyOut, teHeader, teLink, teListView,
  teMenu, teMenuBand, teMonthCal, teNavigation, tePage, teProgress, teRebar, teScrollBar, teSpin, teStartPanel,
  teStatus, teTab, teTaskBand, teTaskBar, teTaskDialog, teTextStyle, teToolBar, teToolTip, teTrackBar, teTrayNotify,
  teTreeview, teWindow, teCategoryButtons, teCategoryPanelGroup, teCheckListBox, teControlBar, teDataNavButtons,
  teGrid, teHint, tePanel, teTabSet, teTextLabel, teMPlayerButtons, teToggleSwitch, teSearchIndicators
};

struct TThemedElementDetails {
  TThemedElement Element = teButton;
  Integer Part = 0;
  Integer State = 0;
  bool operator==(const TThemedElementDetails&) const = default;
};

// Buttons (element teButton): parts 1 push button, 2 radio, 3 check box,
// 4 group box, 5 user button, 6 command link, 7 command-link glyph.
enum TThemedButton : rtl::Byte {
  tbButtonDontCare, tbButtonRoot,
  tbPushButtonNormal, tbPushButtonHot, tbPushButtonPressed, tbPushButtonDisabled, tbPushButtonDefaulted,
  tbPushButtonDefaultedAnimating,
  tbRadioButtonUncheckedNormal, tbRadioButtonUncheckedHot, tbRadioButtonUncheckedPressed,
  tbRadioButtonUncheckedDisabled, tbRadioButtonCheckedNormal, tbRadioButtonCheckedHot, tbRadioButtonCheckedPressed,
  tbRadioButtonCheckedDisabled,
  tbCheckBoxUncheckedNormal, tbCheckBoxUncheckedHot, tbCheckBoxUncheckedPressed, tbCheckBoxUncheckedDisabled,
  tbCheckBoxCheckedNormal, tbCheckBoxCheckedHot, tbCheckBoxCheckedPressed, tbCheckBoxCheckedDisabled,
  tbCheckBoxMixedNormal, tbCheckBoxMixedHot, tbCheckBoxMixedPressed, tbCheckBoxMixedDisabled,
  tbGroupBoxNormal, tbGroupBoxDisabled, tbUserButton,
  tbCommandLinkNormal, tbCommandLinkHot, tbCommandLinkPressed, tbCommandLinkDisabled, tbCommandLinkDefaulted,
  tbCommandLinkGlyphNormal, tbCommandLinkGlyphHot, tbCommandLinkGlyphPressed, tbCommandLinkGlyphDisabled,
  tbCommandLinkGlyphDefaulted
};
// Push-button states of part 1.
inline constexpr Integer PBS_NORMAL_STATE = 0, PBS_HOT_STATE = 1, PBS_PRESSED_STATE = 2, PBS_DISABLED_STATE = 3,
                         PBS_DEFAULTED_STATE = 6;

enum TThemedComboBox : rtl::Byte {
  tcComboBoxDontCare, tcComboBoxRoot,
  tcDropDownButtonNormal, tcDropDownButtonHot, tcDropDownButtonPressed, tcDropDownButtonDisabled,
  tcBorderNormal, tcBorderHot, tcBorderFocused, tcBorderDisabled,
  tcReadOnlyNormal, tcReadOnlyHot, tcReadOnlyPressed, tcReadOnlyDisabled
};

enum TThemedEdit : rtl::Byte {
  teEditDontCare, teEditRoot,
  teEditTextNormal, teEditTextHot, teEditTextSelected, teEditTextDisabled, teEditTextFocused, teEditTextReadOnly,
  teEditBorderNoScrollNormal, teEditBorderNoScrollHot, teEditBorderNoScrollFocused, teEditBorderNoScrollDisabled
};

// Header items (element teHeader): part 1 item (states normal 0, hot 1,
// pressed 2), part 16 sort arrow (states 0 sorted up, 1 sorted down).
enum TThemedHeader : rtl::Byte {
  thHeaderDontCare, thHeaderRoot,
  thHeaderItemNormal, thHeaderItemHot, thHeaderItemPressed,
  thHeaderSortArrowSortedUp, thHeaderSortArrowSortedDown
};
inline constexpr Integer HP_HEADERITEM_PART = 1, HP_HEADERSORTARROW_PART = 16;

enum TThemedGrid : rtl::Byte {
  tgGridDontCare, tgGridRoot,
  tgCellNormal, tgCellSelected, tgCellRowSelectedLeft, tgFixedCellNormal, tgFixedCellHot, tgFixedCellPressed,
  tgGradientCellNormal, tgGradientFixedCellNormal, tgIndicatorArrow
};

enum TThemedMenu : rtl::Byte {
  tmMenuDontCare, tmMenuRoot, tmMenuItemNormal, tmMenuItemSelected, tmMenuItemDemoted, tmMenuDropDown,
  tmMenuBarItem, tmMenuBarDropDown, tmChevron, tmSeparator, tmMenuBarBackgroundActive,
  tmMenuBarBackgroundInactive, tmMenuBarItemNormal, tmMenuBarItemHot, tmMenuBarItemPushed, tmMenuBarItemDisabled,
  tmMenuBarItemDisabledHot, tmMenuBarItemDisabledPushed, tmPopupBackground, tmPopupBorders,
  tmPopupCheckMarkNormal, tmPopupCheckMarkDisabled, tmPopupBulletNormal, tmPopupBulletDisabled,
  tmPopupCheckBackgroundDisabled, tmPopupCheckBackgroundNormal, tmPopupCheckBackgroundBitmap, tmPopupGutter,
  tmPopupItemNormal, tmPopupItemHot, tmPopupItemDisabled, tmPopupItemDisabledHot, tmPopupSeparator,
  tmPopupSubMenuNormal, tmPopupSubMenuDisabled
};

enum TThemedScrollBar : rtl::Byte {
  tsScrollBarDontCare, tsScrollBarRoot,
  tsArrowBtnUpNormal, tsArrowBtnUpHot, tsArrowBtnUpPressed, tsArrowBtnUpDisabled,
  tsArrowBtnDownNormal, tsArrowBtnDownHot, tsArrowBtnDownPressed, tsArrowBtnDownDisabled,
  tsArrowBtnLeftNormal, tsArrowBtnLeftHot, tsArrowBtnLeftPressed, tsArrowBtnLeftDisabled,
  tsArrowBtnRightNormal, tsArrowBtnRightHot, tsArrowBtnRightPressed, tsArrowBtnRightDisabled,
  tsThumbBtnHorzNormal, tsThumbBtnHorzHot, tsThumbBtnHorzPressed, tsThumbBtnHorzDisabled,
  tsThumbBtnVertNormal, tsThumbBtnVertHot, tsThumbBtnVertPressed, tsThumbBtnVertDisabled,
  tsLowerTrackHorzNormal, tsLowerTrackHorzHot, tsLowerTrackHorzPressed, tsLowerTrackHorzDisabled,
  tsUpperTrackHorzNormal, tsUpperTrackHorzHot, tsUpperTrackHorzPressed, tsUpperTrackHorzDisabled,
  tsLowerTrackVertNormal, tsLowerTrackVertHot, tsLowerTrackVertPressed, tsLowerTrackVertDisabled,
  tsUpperTrackVertNormal, tsUpperTrackVertHot, tsUpperTrackVertPressed, tsUpperTrackVertDisabled,
  tsSizeBoxRightAlign, tsSizeBoxLeftAlign
};

enum TThemedTab : rtl::Byte {
  ttTabDontCare, ttTabRoot,
  ttTabItemNormal, ttTabItemHot, ttTabItemSelected, ttTabItemDisabled, ttTabItemFocused,
  ttTopTabItemNormal, ttTopTabItemHot, ttTopTabItemSelected, ttTopTabItemDisabled, ttTopTabItemFocused,
  ttPane, ttBody
};

enum TThemedToolBar : rtl::Byte {
  ttbToolBarDontCare, ttbToolBarRoot,
  ttbButtonNormal, ttbButtonHot, ttbButtonPressed, ttbButtonDisabled, ttbButtonChecked, ttbButtonCheckedHot,
  ttbDropDownButtonNormal, ttbDropDownButtonHot, ttbDropDownButtonPressed, ttbDropDownButtonDisabled,
  ttbSplitButtonDropDownNormal, ttbSplitButtonDropDownHot, ttbSplitButtonDropDownPressed,
  ttbSplitButtonDropDownDisabled, ttbSeparatorNormal, ttbSeparatorVertNormal
};

enum TThemedTreeview : rtl::Byte {
  ttTreeviewDontCare, ttTreeviewRoot,
  ttItemNormal, ttItemHot, ttItemSelected, ttItemDisabled, ttItemSelectedNotFocus,
  ttGlyphClosed, ttGlyphOpened, ttHotGlyphClosed, ttHotGlyphOpened, ttBranch
};

// Window frames and caption buttons.
enum TThemedWindow : rtl::Byte {
  twWindowDontCare, twWindowRoot,
  twCaptionActive, twCaptionInactive, twCaptionDisabled,
  twFrameLeftActive, twFrameLeftInactive, twFrameRightActive, twFrameRightInactive,
  twFrameBottomActive, twFrameBottomInactive,
  twCloseButtonNormal, twCloseButtonHot, twCloseButtonPushed, twCloseButtonDisabled,
  twMaxButtonNormal, twMaxButtonHot, twMaxButtonPushed, twMaxButtonDisabled,
  twMinButtonNormal, twMinButtonHot, twMinButtonPushed, twMinButtonDisabled,
  twRestoreButtonNormal, twRestoreButtonHot, twRestoreButtonPushed, twRestoreButtonDisabled,
  twHelpButtonNormal, twHelpButtonHot, twHelpButtonPushed, twHelpButtonDisabled,
  twSysButtonNormal, twSysButtonHot, twSysButtonPushed, twSysButtonDisabled
};

enum TThemedPanel : rtl::Byte { tpPanelDontCare, tpPanelRoot, tpPanelBackground, tpPanelBevel };

enum TThemedTextLabel : rtl::Byte { ttlTextLabelDontCare, ttlTextLabelRoot, ttlTextLabelNormal, ttlTextLabelDisabled };

enum TThemedExplorerBar : rtl::Byte {
  tebExplorerBarDontCare, tebExplorerBarRoot, tebHeaderBackgroundNormal, tebHeaderCloseNormal, tebNormalGroupHead,
  tebSpecialGroupHead
};

enum TThemedStartPanel : rtl::Byte { tspStartPanelDontCare, tspStartPanelRoot, tspUserPane, tspMorePrograms };

enum TThemedListView : rtl::Byte {
  tlListviewDontCare, tlListviewRoot, tlListItemNormal, tlListItemHot, tlListItemSelected, tlListItemDisabled,
  tlListItemSelectedNotFocus
};

enum TThemedCheckListBox : rtl::Byte {
  tclCheckListBoxDontCare, tclCheckListBoxRoot, tclListItemNormal, tclListItemDisabled
};

// The style's colours; the ordinals are stored and compared by name
// elsewhere ("edit" is 12, "window" 29).
enum TStyleColor : rtl::Byte {
  scBorder, scButtonDisabled, scButtonFocused, scButtonHot, scButtonNormal, scButtonPressed, scCategoryButtons,
  scCategoryButtonsGradientBase, scCategoryButtonsGradientEnd, scCategoryPanelGroup, scComboBox,
  scComboBoxDisabled, scEdit, scEditDisabled, scGrid, scGenericBackground, scGenericGradientBase,
  scGenericGradientEnd, scHintGradientBase, scHintGradientEnd, scListBox, scListBoxDisabled, scListView, scPanel,
  scPanelDisabled, scSplitter, scToolBarGradientBase, scToolBarGradientEnd, scTreeView, scWindow
};
inline constexpr Integer StyleColorCount = Integer(scWindow) + 1;

// The style's font colours.
enum TStyleFont : rtl::Byte {
  sfButtonTextDisabled, sfButtonTextFocused, sfButtonTextHot, sfButtonTextNormal, sfButtonTextPressed,
  sfCaptionTextInactive, sfCaptionTextNormal, sfCategoryPanelGroupHeaderHot, sfCategoryPanelGroupHeaderNormal,
  sfCatgeoryButtonsCategoryNormal, sfCatgeoryButtonsCategorySelected, sfCatgeoryButtonsHot,
  sfCatgeoryButtonsNormal, sfCatgeoryButtonsSelected, sfCheckBoxTextDisabled, sfCheckBoxTextFocused,
  sfCheckBoxTextHot, sfCheckBoxTextNormal, sfCheckBoxTextPressed, sfComboBoxItemDisabled, sfComboBoxItemFocused,
  sfComboBoxItemHot, sfComboBoxItemNormal, sfComboBoxItemSelected, sfEditBoxTextDisabled, sfEditBoxTextFocused,
  sfEditBoxTextHot, sfEditBoxTextNormal, sfEditBoxTextSelected, sfGridItemFixedHot, sfGridItemFixedNormal,
  sfGridItemFixedPressed, sfGridItemNormal, sfGridItemSelected, sfGroupBoxTextDisabled, sfGroupBoxTextNormal,
  sfHeaderSectionTextDisabled, sfHeaderSectionTextHot, sfHeaderSectionTextNormal, sfHeaderSectionTextPressed,
  sfListItemTextDisabled, sfListItemTextFocused, sfListItemTextHot, sfListItemTextNormal, sfListItemTextSelected,
  sfMenuItemTextDisabled, sfMenuItemTextHot, sfMenuItemTextNormal, sfMenuItemTextSelected, sfPanelTextDisabled,
  sfPanelTextNormal, sfPopupMenuItemTextDisabled, sfPopupMenuItemTextHot, sfPopupMenuItemTextNormal,
  sfPopupMenuItemTextSelected, sfRadioButtonTextDisabled, sfRadioButtonTextFocused, sfRadioButtonTextHot,
  sfRadioButtonTextNormal, sfRadioButtonTextPressed, sfSmCaptionTextInactive, sfSmCaptionTextNormal,
  sfStatusPanelTextDisabled, sfStatusPanelTextNormal, sfTabTextActiveDisabled, sfTabTextActiveHot,
  sfTabTextActiveNormal, sfTabTextInactiveDisabled, sfTabTextInactiveHot, sfTabTextInactiveNormal,
  sfTextLabelDisabled, sfTextLabelFocused, sfTextLabelHot, sfTextLabelNormal, sfToolItemTextDisabled,
  sfToolItemTextHot, sfToolItemTextNormal, sfToolItemTextSelected, sfTreeItemTextDisabled, sfTreeItemTextFocused,
  sfTreeItemTextHot, sfTreeItemTextNormal, sfTreeItemTextSelected, sfWindowTextDisabled, sfWindowTextNormal
};
inline constexpr Integer StyleFontCount = Integer(sfWindowTextNormal) + 1;

// Names without their prefix ("Edit", "EditBoxTextNormal").
String StyleColorName(TStyleColor color);
String StyleFontName(TStyleFont font);
// By name ignoring the case of A-Z; false for an unknown name.
bool StyleColorFromName(StringView name, TStyleColor& color);
bool StyleFontFromName(StringView name, TStyleFont& font);


enum TElementSize : rtl::Byte { esMinimum, esActual, esStretch };

struct TElementMargins {
  Integer cxLeftWidth = 0, cxRightWidth = 0, cyTopHeight = 0, cyBottomHeight = 0;
  bool operator==(const TElementMargins&) const = default;
};

// The triple of a detail kind.
TThemedElementDetails GetElementDetails(TThemedButton detail);
TThemedElementDetails GetElementDetails(TThemedComboBox detail);
TThemedElementDetails GetElementDetails(TThemedEdit detail);
TThemedElementDetails GetElementDetails(TThemedHeader detail);
TThemedElementDetails GetElementDetails(TThemedGrid detail);
TThemedElementDetails GetElementDetails(TThemedMenu detail);
TThemedElementDetails GetElementDetails(TThemedScrollBar detail);
TThemedElementDetails GetElementDetails(TThemedTab detail);
TThemedElementDetails GetElementDetails(TThemedToolBar detail);
TThemedElementDetails GetElementDetails(TThemedTreeview detail);
TThemedElementDetails GetElementDetails(TThemedWindow detail);
TThemedElementDetails GetElementDetails(TThemedPanel detail);
TThemedElementDetails GetElementDetails(TThemedTextLabel detail);
TThemedElementDetails GetElementDetails(TThemedExplorerBar detail);
TThemedElementDetails GetElementDetails(TThemedStartPanel detail);
TThemedElementDetails GetElementDetails(TThemedListView detail);
TThemedElementDetails GetElementDetails(TThemedCheckListBox detail);

// How a style file names a detail: the class ("Button.Push", "ScrollBar.
// ArrowUp", "Tab.Item") and the state within it ("Normal", "Hot", "Pressed",
// "Disabled", "Defaulted", "Focused", "Selected", "Checked" ...). Unknown
// triples give the element's name and "Normal".
struct TDetailName {
  String Class;
  String State;
};
TDetailName DetailName(const TThemedElementDetails& details);

// Drawing marks that belong to a detail class (a check mark on a checked
// box, an arrow on a scroll button).
enum TDetailGlyph : rtl::Byte {
  dgNone, dgCheck, dgMixed, dgRadioDot, dgArrowUp, dgArrowDown, dgArrowLeft, dgArrowRight, dgPlus, dgMinus,
  dgClose, dgMaximize, dgMinimize, dgRestore, dgHelp, dgSortUp, dgSortDown, dgGrip
};
TDetailGlyph DetailGlyph(const TThemedElementDetails& details);

}  // namespace vcl
