/*
 * Draws and runs a row of buttons that steer a data set: moving through records, shifting them up
 * or down, finding, inserting, appending, deleting, plus nine free user buttons. State comes in
 * through the data link, whose events end in DataChanged, EditingChanged and ActiveChanged, and
 * these switch the buttons on and off. A click goes the other way, from the button through
 * ButtonClickHandler to BtnClick, which raises the events and acts on the data set or the linked
 * grid. LayoutButtons places the buttons by FVisibleButtons and moves those that do not fit into a
 * drop-down menu, whose items stay bound to their hidden buttons. The buttons must exist before
 * layout or state updates can do anything, so both return early until InitButtons has made them.
 */
#include "base/lib/cmpl/uZtDBNavigator.h"

#include <algorithm>

#include "base/lib/Core/iMoveRecords.h"
#include "base/lib/Core/iBusinessObjects.h"
#include "base/lib/cmpl/iGridFindDialog.h"
#include "base/lib/cmpl/uDataSet.h"
#include "base/lib/cmpl/uObjectDataSet.h"
#include "base/lib/cmpl/uZtDBGrid.h"
#include "base/lib/mgrid/uZtMultiGrid.h"
#include "base/lib/cmpl/uZtPopupMenu.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/styles/StyleServices.h"
#include "platform/styles/StyleThemes.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclWindows.h"
#include "zt/zcl/iImageListACe.h"
#include "zt/zcl/iVeltoStylesACe.h"
#include "zt/zcl/uHelperTControl.h"
#include "zt/zcl/uWmUser.h"
#include "zt/zcl/uZCLFxFunc.h"
#include "zt/zrl/iAppContext.h"
#include "zt/zrl/uFunc.h"

namespace zt {

using namespace vcl;

namespace {

// Default texts of one button; the navigator copies them into its own fCaptions and fHints, so
// changing a caption later leaves this table alone.
struct TNavButtonText {
  const char16_t* Caption;
  const char16_t* Hint;
};

// Indexed directly by TZtNavigateBtn, so the rows must keep the order of that enumeration. A
// missing row would still compile and leave null pointers at the end of the table.
constexpr TNavButtonText kNavTexts[ZtNavButtonCount] = {
    {u"Prvý", u"Prvý"},
    {u"Predchádzajúci", u"Predchádzajúci"},
    {u"Ďalší", u"Ďalší"},
    {u"Posledný", u"Posledný"},
    {u"Nahor", u"Nahor"},
    {u"Dole", u"Dole"},
    {u"Hľadať", u"Hľadať (Ctrl+F)"},
    {u"Vložiť", u"Vložiť (Alt+Ins)"},
    {u"Pridať", u"Pridať (Ctrl+Alt+Ins)"},
    {u"Vymazať", u"Vymazať (Alt+Del)"},
    {u"User1", u"User1"},
    {u"User2", u"User2"},
    {u"User3", u"User3"},
    {u"User4", u"User4"},
    {u"User5", u"User5"},
    {u"User6", u"User6"},
    {u"User7", u"User7"},
    {u"User8", u"User8"},
    {u"User9", u"User9"},
};

// The names the captions and hints are published under.
constexpr const char16_t* kNavNames[ZtNavButtonCount] = {
    u"First", u"Prior", u"Next",  u"Last",  u"Up",    u"Down",  u"Find",  u"Insert", u"Append", u"Delete",
    u"User1", u"User2", u"User3", u"User4", u"User5", u"User6", u"User7", u"User8",  u"User9"};

// The order the buttons are made in and the movement buttons laid out in.
constexpr TZtNavigateBtn kNavCreateOrder[ZtNavButtonCount] = {
    ztnbPrior,  ztnbNext,   ztnbFirst, ztnbLast,  ztnbUp,    ztnbDown,  ztnbFind,  ztnbInsert, ztnbAppend, ztnbDelete,
    ztnbUser1, ztnbUser2, ztnbUser3, ztnbUser4, ztnbUser5, ztnbUser6, ztnbUser7, ztnbUser8, ztnbUser9};

// Pixels between the movement group and the action buttons. With all seven movement buttons shown
// at the default width of 24, the actions start at 7 * 24 + 35 = 203.
constexpr Integer kNavActionGap = 35;

}  // namespace

// The index is not range-checked here: the button must be below ZtNavButtonCount.
String ZtNavDefaultCaption(TZtNavigateBtn button) { return kNavTexts[button].Caption; }
String ZtNavDefaultHint(TZtNavigateBtn button) { return kNavTexts[button].Hint; }

// [SECTION] TZtNavButton ----------------------------------------------------------------------------

TZtNavButton::TZtNavButton(TComponent* owner) : TZtSpeedButton(owner) {}

// The timer is made without an owner, so the button has to free it; it is null when the button
// never repeated.
TZtNavButton::~TZtNavButton() { rtl::FreeObject(FRepeatTimer); }

// Measures the width the caption needs in the current style. LayoutButtons relies on it for the
// action buttons and for the drop-down button; the movement buttons have a fixed width instead.
Integer TZtNavButton::GetOptimalWidth() {
  Integer width = 0;
  String caption = Caption();
  // Accelerator marks are not drawn as characters, so they must not count towards the width.
  std::erase(caption, u'&');
  TControlCanvas canvas;
  canvas.SetControl(this);
  canvas.SetFont(Font());
  // Without styles, or with a custom style, the margin is two letters W: a 40 pixel caption with
  // an 11 pixel W gives 40 + 22 = 62. The system style is asked for its own text extent and
  // margins below.
  if (!TStyleManager::Enabled() || !StyleServices()->IsSystemStyle()) {
    width = canvas.TextWidth(caption) + 2 * canvas.TextWidth(u"W");
  } else {
    HDC dc = canvas.Handle();
    TCustomStyleServices* style = StyleServices();
    const TThemedElementDetails details = style->GetElementDetails(tbPushButtonNormal);
    TRect extent;
    if (CFxTheme::GetThemeTextExtent(details.Element, dc, details.Part, details.State, caption, DT_SINGLELINE,
                                     nullptr, extent) != S_OK) {
      // The canvas lets go of its device context before the assertion is raised, since the
      // FreeHandle at the end is not reached then.
      canvas.FreeHandle();
      rtl::AssertFailed(u"The style gave no text extent", __FILE__, __LINE__);
    }
    width = extent.Width();
    const TRect bounds(0, 0, Width(), Height());
    TRect content;
    // The left content margin is counted four times, so a margin of 3 adds 12 pixels. If the style
    // gives no content rectangle, the bare text extent stands.
    if (style->GetElementContentRect(dc, details, bounds, content)) width += 4 * (content.Left - bounds.Left);
  }
  canvas.FreeHandle();
  // Room for the arrow is added only when the button both shows the mark and has a menu, so
  // InitButtons assigns the two before the first layout.
  if (MarkDropDown() && DropDownMenu()) width += ZCLDropDownMarkWidth;
  return width;
}

void TZtNavButton::Paint() {
  TZtSpeedButton::Paint();
  // With styles on, an enabled button with a caption gets no focus frame from here; the frame is
  // left for glyph-only or disabled buttons and for running without styles.
  if (TStyleManager::Enabled() && Enabled() && !Caption().empty()) return;
  auto* navigator = dynamic_cast<TZtDBNavigator*>(Parent());
  // HandleAllocated is tested first because asking for Handle would create the window in the
  // middle of painting. The focus belongs to the navigator's window, as the buttons have none of
  // their own.
  if (!navigator || !navigator->HandleAllocated() || GetFocus() != navigator->Handle()) return;
  if (navigator->FocusedButton() != FIndex) return;
  TRect r(3, 3, Width() - 3, Height() - 3);
  // The frame shifts by one pixel while the button is held down.
  if (State() == bsDown) r.Offset(1, 1);
  Canvas()->DrawFocusRect(r);
}

// Holding the left button repeats the click on buttons that carry nsAllowTimer, which InitButtons
// gives to Prior and Next. The timer is created on the first press and kept for later ones.
void TZtNavButton::MouseDown(TMouseButton button, vcl::TShiftState shift, Integer x, Integer y) {
  TZtSpeedButton::MouseDown(button, shift, x, y);
  if (!FNavStyle.Contains(nsAllowTimer) || button != mbLeft) return;
  if (!FRepeatTimer) {
    FRepeatTimer = new TTimer(nullptr);
    FRepeatTimer->SetOnTimer(rtl::MethodOf<&TZtNavButton::TimerExpired>(this));
  }
  // Switching the timer off and on again starts the first 400 ms wait afresh, even if it was still
  // running at the 100 ms pace of an earlier press.
  FRepeatTimer->SetEnabled(false);
  FRepeatTimer->SetInterval(400);
  FRepeatTimer->SetEnabled(true);
}

void TZtNavButton::MouseUp(TMouseButton button, vcl::TShiftState shift, Integer x, Integer y) {
  // The timer stops before the inherited handling, so no repeat can fire while whatever that
  // handling sets off is still running.
  if (FRepeatTimer) FRepeatTimer->SetEnabled(false);
  TZtSpeedButton::MouseUp(button, shift, x, y);
}

void TZtNavButton::TimerExpired(rtl::TObject*) {
  // After the first wait the pace rises: a button held for 700 ms ticks at about 400, 500, 600 and
  // 700 ms. A tick clicks only while the button is down and has the mouse; otherwise it passes
  // without effect and the timer runs on.
  FRepeatTimer->SetInterval(100);
  if (State() != bsDown || !MouseCapture()) return;
  try {
    Click();
  } catch (...) {
    // A failing click ends the repetition; otherwise the same error would come back every 100 ms
    // while the button is held.
    FRepeatTimer->SetEnabled(false);
    throw;
  }
}

// Passes the new state on to whoever is bound to the button, in this unit the overflow menu item
// that stands in for it.
void TZtNavButton::CMEnabledChanged(vcl::TMessage& m) {
  InheritedMessage<TZtNavButton>(this, m);
  if (OnEnabledChange) OnEnabledChange(this);
}

// [SECTION] TZtNavMenuItem --------------------------------------------------------------------------

TZtNavMenuItem::~TZtNavMenuItem() { UnbindNavButton(); }

// Ties the item to one button and lets go of the earlier one first. A button has a single
// OnEnabledChange slot, so the item bound last is the one that hears of changes. Null only
// unbinds.
void TZtNavMenuItem::BindNavButton(TZtNavButton* button) {
  UnbindNavButton();
  fNavButton = button;
  if (!button) return;
  button->OnEnabledChange = rtl::MethodOf<&TZtNavMenuItem::ButtonEnabledChanged>(this);
  button->FreeNotification(this);
}

// Takes back both ties, the event and the free notification. The destructor calls it so that a
// button outliving its item does not call into a freed object.
void TZtNavMenuItem::UnbindNavButton() {
  if (!fNavButton) return;
  fNavButton->OnEnabledChange = {};
  fNavButton->RemoveFreeNotification(this);
  fNavButton = nullptr;
}

void TZtNavMenuItem::ButtonEnabledChanged(rtl::TObject*) {
  if (fNavButton) SetEnabled(fNavButton->Enabled());
}

// The click is handed to the hidden button and so takes the same way as a click on the button
// itself, through ButtonClickHandler with its checks and events.
void TZtNavMenuItem::Click() {
  TMenuItem::Click();
  if (fNavButton) fNavButton->Click();
}

void TZtNavMenuItem::Notification(TComponent* component, TOperation operation) {
  TMenuItem::Notification(component, operation);
  // The button is being destroyed, so only the pointer is dropped; its event and notification list
  // are left untouched.
  if (operation == opRemove && component == fNavButton) fNavButton = nullptr;
}

// [SECTION] TZtNavDataLink --------------------------------------------------------------------------

TZtNavDataLink::TZtNavDataLink(TZtDBNavigator* navigator) : FNavigator(navigator) {
  // The link's three events are routed to the navigator's methods of the same purpose; each
  // handler does nothing once FNavigator is null.
  fOnEditingChanged = rtl::MethodOf<&TZtNavDataLink::LinkEditingChanged>(this);
  fOnDataSetChanged = rtl::MethodOf<&TZtNavDataLink::LinkDataChanged>(this);
  fOnActiveChanged = rtl::MethodOf<&TZtNavDataLink::LinkActiveChanged>(this);
  SetVisualControl(true);
}

// From here on an event raised while the link is being taken down no longer reaches the navigator.
TZtNavDataLink::~TZtNavDataLink() { FNavigator = nullptr; }

void TZtNavDataLink::LinkEditingChanged(rtl::TObject*) {
  if (FNavigator) FNavigator->EditingChanged();
}
void TZtNavDataLink::LinkDataChanged(rtl::TObject*) {
  if (FNavigator) FNavigator->DataChanged();
}
void TZtNavDataLink::LinkActiveChanged(rtl::TObject*) {
  if (FNavigator) FNavigator->ActiveChanged();
}

// [SECTION] TZtDBNavigator: construction and layout --------------------------------------------------

TZtDBNavigator::TZtDBNavigator(TComponent* owner) : TZtCustomDBNavigator(owner) {
  // Without csAcceptsControls the designer does not drop other controls into the panel, and
  // without csSetCaption the panel's caption does not follow its name.
  TControlStyle style = ControlStyle();
  style.Exclude(csAcceptsControls);
  style.Exclude(csSetCaption);
  SetControlStyle(style);
  // The link must exist before ActiveChanged runs at the end of the constructor, and the visible
  // set, caption types and texts must be set before InitButtons, which reads them.
  FDataLink = new TZtNavDataLink(this);
  for (Integer i = ztnbFirst; i <= ztnbDelete; ++i) FVisibleButtons.Include(TZtNavigateBtn(i));
  FBtnCaptionType = ztnbtText;
  FBtnMoveCaptionType = ztnbtGlypth;
  for (Integer i = 0; i < ZtNavButtonCount; ++i) {
    fCaptions[i] = kNavTexts[i].Caption;
    fHints[i] = kNavTexts[i].Hint;
  }
  fConfirmText = SZtNavConfirmText;
  InitButtons();
  SetWidth(241);
  SetHeight(25);
  FBtnWidth = 50;
  FBtnMoveWidth = 24;
  FFocusedButton = ztnbFirst;
  FConfirmDelete = true;
  SetFullRepaint(false);
  // Without a data source yet, the data buttons start disabled (a form
  // that is loaded sets them again in Loaded).
  ActiveChanged();
}

TZtDBNavigator::~TZtDBNavigator() {
  // The menu items let go of their buttons before either goes.
  if (fDropDownMenu) fDropDownMenu->Items()->Clear();
  // The pointer is cleared as well because DataSource and Notification test it and may still be
  // asked during the rest of the destruction.
  rtl::FreeObject(FDataLink);
  FDataLink = nullptr;
  rtl::FreeObject(fDropDownButton);
  fDropDownButton = nullptr;
}

// Makes the nineteen buttons and the drop-down button once. The bounds given here are provisional;
// LayoutButtons sets the real ones when the window exists.
void TZtDBNavigator::InitButtons() {
  // Without an image list service the buttons get neither list name nor image index.
  const bool images = ZtImageListACe() != nullptr;
  const TColor linkColor = ZtNamedColor(u"qcl_LabelLink", clHotLight);
  const TColor linkDisabledColor = ZtNamedColor(u"qcl_LabelLinkDisabled", clGrayText);
  Integer x = 0;
  for (TZtNavigateBtn index : kNavCreateOrder) {
    auto* button = new TZtNavButton(this);
    const bool move = ZtNavIsMoveButton(index);
    button->SetFlat(move);
    button->SetIndex(index);
    button->SetVisible(FVisibleButtons.Contains(index));
    button->SetBounds(x, 0, 25, 18);
    x += 25;
    // A caption too long for its button ends in an ellipsis instead of being cut off.
    button->SetDrawTextFlags(button->DrawTextFlags() | Integer(DT_END_ELLIPSIS));
    button->SetEnabled(false);
    button->SetEnabled(true);
    button->OnClick = rtl::MethodOf<&TZtDBNavigator::ButtonClickHandler>(this);
    button->OnMouseDown = rtl::MethodOf<&TZtDBNavigator::ButtonMouseDown>(this);
    button->SetParent(this);
    // Only the action and user buttons are drawn as links; the movement buttons are flat buttons
    // instead.
    if (!move) {
      button->SetDrawAsLink(true);
      button->SetDrawAsLinkEnabledColor(linkColor);
      button->SetDrawAsLinkDisabledColor(linkDisabledColor);
    }
    if (images) button->SetImageListName(SZtNavigatorImages);
    button->SetDrawHotAsExclusive(true);
    // Stored by the button's own index, not by the order of creation, so Buttons[ztnbFirst] is
    // First although Prior is made before it.
    Buttons[index] = button;
  }
  if (images) {
    Buttons[ztnbPrior]->SetImageIndex(0);
    Buttons[ztnbNext]->SetImageIndex(1);
    Buttons[ztnbFirst]->SetImageIndex(2);
    Buttons[ztnbLast]->SetImageIndex(3);
    Buttons[ztnbFind]->SetImageIndex(4);
    Buttons[ztnbUp]->SetImageIndex(5);
    Buttons[ztnbDown]->SetImageIndex(6);
  }

  // Without an owner, so the navigator's destructor frees it. It is also kept out of Buttons, so
  // loops over that array do not reach it and it is shown, enabled and placed separately.
  fDropDownButton = new TZtNavButton(nullptr);
  fDropDownButton->SetFlat(false);
  fDropDownButton->SetVisible(false);
  fDropDownButton->SetEnabled(true);
  fDropDownButton->SetParent(this);
  fDropDownButton->SetCaption(SZtNavMoreCaption);
  fDropDownButton->SetHint(SZtNavMoreHint);
  fDropDownButton->SetParentFont(true);
  fDropDownButton->SetLayout(blGlyphRight);
  fDropDownButton->SetMarkDropDown(true);
  fDropDownMenu = new TZtPopupMenu(this);
  fDropDownButton->SetDropDownMenu(fDropDownMenu);
  fDropDownButton->OnClick = rtl::MethodOf<&TZtDBNavigator::DropDownClick>(this);
  fDropDownButton->SetBounds(0, 0, 0, 0);

  ApplyCaptionsAndHints();
  for (TZtNavigateBtn index : {ztnbPrior, ztnbNext}) {
    TZtNavButtonStyles navStyle = Buttons[index]->NavStyle();
    navStyle.Include(nsAllowTimer);
    Buttons[index]->SetNavStyle(navStyle);
  }
}

// Hints are set in every case. The caption is set, and the glyph cleared, only where the button's
// group uses ztnbtText; with another caption type the caption is left as it is.
void TZtDBNavigator::ApplyCaptionsAndHints() {
  for (Integer i = 0; i < ZtNavButtonCount; ++i) {
    TZtNavButton* button = Buttons[i];
    if (!button) continue;
    button->SetHint(fHints[i]);
    const bool text = ZtNavIsMoveButton(TZtNavigateBtn(i)) ? FBtnMoveCaptionType == ztnbtText
                                                           : FBtnCaptionType == ztnbtText;
    if (text) {
      button->Glyph()->Assign(nullptr);
      button->SetCaption(fCaptions[i]);
    }
  }
}

// A hidden button is put just past the right edge with no size, so it takes no room in the row.
void TZtDBNavigator::ParkButton(TZtNavButton* button) { button->SetBounds(Width() + 1, 0, 0, 0); }

// Places everything from left to right in two rounds: first each visible button at its wanted
// size, then, if the row is too long, a second pass that finds where the menu has to take over.
void TZtDBNavigator::LayoutButtons() {
  const TComponentState state = ComponentState();
  // Nothing can be placed while the form loads, before the window exists or before InitButtons is
  // done; Loaded and WMSize call again later.
  if (state.Contains(csLoading) || !HandleAllocated() || !Buttons[ztnbFirst] || !fDropDownButton) return;
  Integer x = 0;
  // The first seven entries of kNavCreateOrder are the movement buttons and Find, so on screen
  // Prior and Next stand before First and Last.
  for (Integer i = 0; i <= ztnbFind; ++i) {
    TZtNavButton* button = Buttons[kNavCreateOrder[i]];
    if (FVisibleButtons.Contains(button->Index())) {
      button->SetBounds(x, 0, FBtnMoveWidth, Height());
      x += FBtnMoveWidth;
    } else {
      ParkButton(button);
    }
  }
  x += kNavActionGap;
  const Integer actionStart = x;
  fDropDownButton->SetVisible(false);
  // An earlier pass may have hidden overflowing buttons, so visibility is taken from
  // FVisibleButtons again before anything is measured.
  for (TZtNavButton* button : Buttons) button->SetVisible(FVisibleButtons.Contains(button->Index()));
  for (Integer i = ztnbInsert; i < ZtNavButtonCount; ++i) {
    TZtNavButton* button = Buttons[i];
    if (button->Visible()) {
      const Integer width = button->GetOptimalWidth();
      button->SetBounds(x, 0, width, Height());
      x += width;
    } else {
      ParkButton(button);
    }
  }
  if (!state.Contains(csDesigning) && x > Width()) {
    if (Align() == alLeft) {
      // A left-aligned navigator grows instead of using the menu. The size message leads back into
      // this method, where the row now fits and the growth ends.
      SetWidth(x);
    } else {
      // Clearing frees the items of the previous pass, and their destructors release the buttons,
      // before new items are bound.
      fDropDownMenu->Items()->Clear();
      const Integer moreWidth = fDropDownButton->GetOptimalWidth();
      x = actionStart;
      bool overflowing = false;
      for (Integer i = ztnbInsert; i < ZtNavButtonCount; ++i) {
        TZtNavButton* button = Buttons[i];
        if (!button->Visible()) continue;
        if (overflowing) {
          AddOverflowItem(button);
          button->SetVisible(false);
        } else if (x + button->Width() + moreWidth > Width()) {
          AddOverflowItem(button);
          button->SetVisible(false);
          fDropDownButton->SetBounds(x, 0, moreWidth, Height());
          fDropDownButton->SetMarkDropDown(true);
          fDropDownButton->SetVisible(true);
          x += moreWidth;
          overflowing = true;
        } else {
          x += button->Width();
        }
      }
    }
  }
  ApplyCaptionsAndHints();
}

// The item copies caption and enabled state once; binding it afterwards keeps the enabled state in
// step, while a later caption change shows only when the menu is built again.
void TZtDBNavigator::AddOverflowItem(TZtNavButton* button) {
  auto* item = new TZtNavMenuItem(fDropDownMenu);
  item->SetCaption(button->Caption());
  item->SetTag(button->Index());
  item->SetEnabled(button->Enabled());
  fDropDownMenu->Items()->Add(item);
  item->BindNavButton(button);
}

// A plain click on the button opens the menu too, not just one on its arrow.
void TZtDBNavigator::DropDownClick(rtl::TObject*) { fDropDownButton->CheckBtnMenuDropDown(); }

void TZtDBNavigator::SetCaption(TZtNavigateBtn button, StringView value) {
  if (fCaptions[button] == value) return;
  fCaptions[button] = String(value);
  ApplyCaptionsAndHints();
}

void TZtDBNavigator::SetHint(TZtNavigateBtn button, StringView value) {
  if (fHints[button] == value) return;
  fHints[button] = String(value);
  ApplyCaptionsAndHints();
}

void TZtDBNavigator::SetVisibleButtons(TZtButtonSet value) {
  FVisibleButtons = value;
  LayoutButtons();
}

void TZtDBNavigator::SetBtnCaptionType(TZtNavButtonCaptionType value) {
  FBtnCaptionType = value;
  LayoutButtons();
}

void TZtDBNavigator::SetBtnMoveCaptionType(TZtNavButtonCaptionType value) {
  FBtnMoveCaptionType = value;
  LayoutButtons();
}

void TZtDBNavigator::SetBtnWidth(Integer value) {
  FBtnWidth = value;
  if (ComponentState().Contains(csDesigning)) LayoutButtons();
}

void TZtDBNavigator::SetBtnMoveWidth(Integer value) {
  FBtnMoveWidth = value;
  LayoutButtons();
}

void TZtDBNavigator::Loaded() {
  // The inherited call comes first because it ends the loading state, and LayoutButtons returns at
  // once while that state is set. SetDataSource also skips its update during loading, so both are
  // made up for here.
  TZtCustomDBNavigator::Loaded();
  LayoutButtons();
  ActiveChanged();
  for (TZtNavButton* button : Buttons) button->SetParentFont(true);
}

// [SECTION] TZtDBNavigator: keys and focus ----------------------------------------------------------

void TZtDBNavigator::RepaintFocusedPair(TZtNavigateBtn old) {
  if (old == FFocusedButton) return;
  Buttons[old]->Invalidate();
  Buttons[FFocusedButton]->Invalidate();
}

// Space clicks the focused button if it is enabled, the left and right arrows move the focus
// between buttons, and other keys go to the base class.
void TZtDBNavigator::KeyDown(Word& key, vcl::TShiftState shift) {
  const TZtNavigateBtn old = FFocusedButton;
  switch (key) {
    case VK_SPACE:
      if (Buttons[FFocusedButton]->Enabled()) Buttons[FFocusedButton]->Click();
      return;
    case VK_LEFT:
    case VK_RIGHT: {
      // The nearest visible button that way; past the last one the focus
      // rests on the end button.
      const Integer step = key == VK_LEFT ? -1 : 1;
      TZtNavigateBtn next = step < 0 ? ztnbFirst : ztnbUser9;
      // Buttons moved into the overflow menu are passed over too, as LayoutButtons takes their
      // visibility away.
      for (Integer i = Integer(FFocusedButton) + step; i >= 0 && i < ZtNavButtonCount; i += step)
        if (Buttons[i]->Visible()) {
          next = TZtNavigateBtn(i);
          break;
        }
      FFocusedButton = next;
      RepaintFocusedPair(old);
      return;
    }
    default: TZtCustomDBNavigator::KeyDown(key, shift);
  }
}

void TZtDBNavigator::ButtonMouseDown(rtl::TObject* sender, TMouseButton, vcl::TShiftState, Integer, Integer) {
  auto* button = dynamic_cast<TZtNavButton*>(sender);
  if (!button) return;
  const TZtNavigateBtn old = FFocusedButton;
  // Set before SetFocus, because WMSetFocus repaints the button this field names. If the navigator
  // already has the focus, no such message comes and the old and new buttons are repainted
  // directly.
  FFocusedButton = button->Index();
  if (!TabStop()) return;
  if (!Focused()) {
    if (CanFocus()) SetFocus();
  } else {
    RepaintFocusedPair(old);
  }
}

void TZtDBNavigator::WMSize(vcl::TMessage& m) {
  // The inherited handling comes first so that the layout works with the new width and height.
  InheritedMessage<TZtDBNavigator>(this, m);
  LayoutButtons();
}

void TZtDBNavigator::WMSetFocus(vcl::TMessage& m) {
  InheritedMessage<TZtDBNavigator>(this, m);
  Buttons[FFocusedButton]->Invalidate();
}

void TZtDBNavigator::WMKillFocus(vcl::TMessage& m) {
  InheritedMessage<TZtDBNavigator>(this, m);
  Buttons[FFocusedButton]->Invalidate();
}

// Asks Windows to send the arrow keys here; a dialog would otherwise use them to move between
// controls and KeyDown would not see them.
void TZtDBNavigator::WMGetDlgCode(vcl::TMessage& m) { m.Result = DLGC_WANTARROWS; }

void TZtDBNavigator::CMEnabledChanged(vcl::TMessage& m) {
  InheritedMessage<TZtDBNavigator>(this, m);
  // Disabling the navigator greys its data buttons and enabling it brings them back by the data
  // set's state; while loading this waits for Loaded.
  if (!ComponentState().Contains(csLoading)) ActiveChanged();
}

void TZtDBNavigator::ZtThemeChanged(vcl::TMessage&) {
  if (TStyleManager::Enabled()) {
    SetPanelColor(pcDefault);
  } else {
    SetPanelColor(pcCustomStrict);
    SetColor(clBtnFace);
  }
}

// [SECTION] TZtDBNavigator: data ------------------------------------------------------------------------

TDataSource* TZtDBNavigator::DataSource() const { return FDataLink ? FDataLink->DataSource() : nullptr; }

void TZtDBNavigator::SetDataSource(TDataSource* value) {
  TDataSource* old = FDataLink->DataSource();
  // The notification from the old source is given up only when the source really changes; setting
  // the same one again keeps it.
  if (old && old != value) old->RemoveFreeNotification(this);
  FDataLink->SetDataSource(value);
  if (!ComponentState().Contains(csLoading)) ActiveChanged();
  if (value) value->FreeNotification(this);
}

void TZtDBNavigator::SetReadOnly(bool value) {
  fReadOnly = value;
  ActiveChanged();
}

void TZtDBNavigator::Notification(TComponent* component, TOperation operation) {
  TZtCustomDBNavigator::Notification(component, operation);
  if (operation != opRemove) return;
  // The link lets go of a source that is being destroyed, which also disables the data buttons.
  if (FDataLink && component == DataSource()) SetDataSource(nullptr);
  if (component == fZtMultiGrid || component == fZtDBGrid) {
    if (component == fZtMultiGrid) fZtMultiGrid = nullptr;
    if (component == fZtDBGrid) fZtDBGrid = nullptr;
    // Find goes with the grid.
    if (!ComponentState().Contains(csDestroying)) ActiveChanged();
  }
}

// At most one of the two grids is set: assigning one clears the other. Assigning null while the
// other kind is in use returns at once, since this pointer is null already, and leaves the other
// grid in place.
void TZtDBNavigator::SetZtMultiGrid(mg::TZtMultiGrid* value) {
  if (value == fZtMultiGrid) return;
  fZtMultiGrid = value;
  fZtDBGrid = nullptr;
  if (value) value->FreeNotification(this);
  ActiveChanged();
}

void TZtDBNavigator::SetZtDBGrid(TZtDBGrid* value) {
  if (value == fZtDBGrid) return;
  fZtDBGrid = value;
  fZtMultiGrid = nullptr;
  if (value) value->FreeNotification(this);
  ActiveChanged();
}

void TZtDBNavigator::SetButtonEnabled(TZtNavigateBtn button, bool value) {
  if (Buttons[button]) Buttons[button]->SetEnabled(value);
}

// Sets the buttons by the cursor's position. Bof and Eof are both true for an empty data set, so
// no movement is offered there. Moving a record also needs the navigator not to be read-only,
// while plain browsing does not.
void TZtDBNavigator::DataChanged() {
  const bool active = FDataLink->Active();
  TDataSet* dataSet = active ? FDataLink->DataSet() : nullptr;
  const bool up = Enabled() && dataSet && !dataSet->Bof();
  const bool down = Enabled() && dataSet && !dataSet->Eof();
  const bool hasRecord = dataSet && !dataSet->IsEmpty();
  SetButtonEnabled(ztnbFirst, up);
  SetButtonEnabled(ztnbPrior, up);
  SetButtonEnabled(ztnbNext, down);
  SetButtonEnabled(ztnbLast, down);
  SetButtonEnabled(ztnbUp, up && !fReadOnly);
  SetButtonEnabled(ztnbDown, down && !fReadOnly);
  // Find only where the host can make the find dialog (a tool without it
  // would answer the click with nothing but an error).
  SetButtonEnabled(ztnbFind, active && hasRecord && (fZtMultiGrid || fZtDBGrid) && fFindDialogAvailable);
  SetButtonEnabled(ztnbDelete, !fReadOnly && Enabled() && dataSet && dataSet->CanModify() && hasRecord);
  SetButtonEnabled(ztnbInsert, !fReadOnly);
  SetButtonEnabled(ztnbAppend, !fReadOnly);
  if (OnChangeEnabled) OnChangeEnabled(this);
}

void TZtDBNavigator::EditingChanged() {
  TDataSet* dataSet = FDataLink->Active() ? FDataLink->DataSet() : nullptr;
  const bool canInsert = !fReadOnly && Enabled() && dataSet && dataSet->CanModify();
  SetButtonEnabled(ztnbInsert, canInsert);
  SetButtonEnabled(ztnbAppend, canInsert);
  if (OnChangeEnabled) OnChangeEnabled(this);
}

void TZtDBNavigator::ActiveChanged() {
  // May be called while the buttons do not exist yet; there is nothing to switch then.
  if (!Buttons[ztnbFirst]) return;
  if (Enabled() && FDataLink->Active()) {
    // Asked here and remembered, so that DataChanged, which runs on each data event, need not ask
    // again. Without a grid the dialog is not asked about at all, and this is why setting a grid
    // calls ActiveChanged.
    fFindDialogAvailable = (fZtMultiGrid || fZtDBGrid) && CFxGridFindDialog::CanExecute();
    DataChanged();
    // Must follow DataChanged: that one sets Insert and Append by fReadOnly alone, and this one
    // narrows them by whether the data set can be modified.
    EditingChanged();
  } else {
    for (Integer i = ztnbFirst; i <= ztnbDelete; ++i) SetButtonEnabled(TZtNavigateBtn(i), false);
  }
  // User buttons are only ever switched on here, not off, so the program controls those without
  // the flag. Number 3 reads flag [2] and enables ztnbUser3.
  for (Integer n = 1; n <= 9; ++n)
    if (fAllwaysEnabledUser[n - 1]) SetButtonEnabled(TZtNavigateBtn(ztnbUser1 + n - 1), true);
  if (fDropDownButton) fDropDownButton->SetEnabled(true);
  // With an active link this is the third call in one pass, after those in DataChanged and
  // EditingChanged, so a handler must bear being called repeatedly.
  if (OnChangeEnabled) OnChangeEnabled(this);
}

// [SECTION] TZtDBNavigator: actions ---------------------------------------------------------------------

void TZtDBNavigator::ButtonClickHandler(rtl::TObject* sender) {
  auto* button = dynamic_cast<TZtNavButton*>(sender);
  if (!button) return;
  // Starts at the navigator's own parent: a click is dropped when a container further up is
  // disabled or not showing, for instance one that comes through a key or a menu item.
  for (TWinControl* c = Parent(); c; c = c->Parent())
    if (!c->Enabled() || !c->Visible() || !c->Showing()) return;
  BtnClick(button->Index());
}

// The order is OnBeforeClick, BeforeAction, the data action, OnClick. Without an active data
// source only the first and last are raised, which is how user buttons work without data. In the
// designer no event is raised.
void TZtDBNavigator::BtnClick(TZtNavigateBtn index) {
  const bool designing = ComponentState().Contains(csDesigning);
  if (!designing && OnBeforeClick) OnBeforeClick(this, index);
  // Read after OnBeforeClick, so a handler may still assign or open the data source for this very
  // click.
  TDataSource* source = DataSource();
  if (source && source->State() != dsInactive) {
    bool allow = true;
    if (!designing && BeforeAction) BeforeAction(this, index, allow);
    // A refused action ends the click altogether; OnClick is not raised either.
    if (!allow) return;
    TDataSet* dataSet = source->DataSet();
    switch (index) {
      case ztnbFirst: dataSet->First(); break;
      case ztnbPrior: dataSet->Prior(); break;
      case ztnbNext: dataSet->Next(); break;
      case ztnbLast: dataSet->Last(); break;
      case ztnbUp: MoveUp(); break;
      case ztnbDown: MoveDown(); break;
      case ztnbFind:
        if (fZtMultiGrid) fZtMultiGrid->FindValueInGrid();
        if (fZtDBGrid) fZtDBGrid->FindValueInGrid();
        break;
      case ztnbInsert: dataSet->Insert(); break;
      case ztnbAppend: CFxDataset::Append(dataSet); break;
      case ztnbDelete: DeleteRecord(dataSet); break;
      default: break;  // the user buttons have no data action
    }
  }
  if (!designing && OnClick) OnClick(this, index);
}

void TZtDBNavigator::DeleteRecord(TDataSet* dataSet) {
  // A grid deletes its selected rows itself, with its own question.
  if (fZtMultiGrid || fZtDBGrid) {
    // FConfirmDelete and the confirm text play no part when a grid is linked.
    if (fZtMultiGrid) fZtMultiGrid->DoDelete();
    if (fZtDBGrid) fZtDBGrid->DoDelete();
    return;
  }
  if (FConfirmDelete) {
    TObject* parent = GetParentForm(this, true);
    // Only an explicit cancel stops the deletion; any other result goes on to delete.
    if (ZtMessageDialog(SZtNavConfirmCaption, fConfirmText, mdConfirm, mdbOkCancel, 0, TMsgDlgParams(), parent, false,
                        0) == mrCancel)
      return;
  }
  dataSet->Delete();
}

void TZtDBNavigator::MoveUp() { MoveRecord(true); }
void TZtDBNavigator::MoveDown() { MoveRecord(false); }

// An assigned OnMoveUp or OnMoveDown replaces the built-in move completely. Otherwise the data set
// must offer IZtMoveRecord; without it nothing happens.
void TZtDBNavigator::MoveRecord(bool up) {
  const rtl::TNotifyEvent& handler = up ? OnMoveUp : OnMoveDown;
  if (handler) {
    handler(this);
    return;
  }
  TDataSource* source = DataSource();
  TDataSet* dataSet = source ? source->DataSet() : nullptr;
  IPtr<IZtMoveRecord> mover;
  if (!dataSet || !Supports<IZtMoveRecord>(static_cast<rtl::TObject*>(dataSet), mover)) return;
  // The calls are counted by the data set, so each way out, an exception included, must reach
  // EnableControls once or the bound controls stay frozen.
  dataSet->DisableControls();
  try {
    const TDataSetState state = dataSet->State();
    // Just the current record moves when no multi grid is linked, when nothing is selected there,
    // or while a record is being edited or inserted, because moving several rows means jumping
    // from record to record.
    if (!fZtMultiGrid || fZtMultiGrid->SelectedRows()->Count() == 0 || state == dsEdit || state == dsInsert) {
      if (up) mover->MoveUp();
      else mover->MoveDown();
    } else {
      MoveSelectedRows(dataSet, mover.get(), up);
    }
  } catch (...) {
    dataSet->EnableControls();
    throw;
  }
  dataSet->EnableControls();
}

// Moves the selected rows by one place each and keeps the gaps between them: with 2, 3 and 5
// selected, moving up gives 1, 2 and 4.
void TZtDBNavigator::MoveSelectedRows(TDataSet* dataSet, IZtMoveRecord* mover, bool up) {
  // The rows are reached by their bookmarks, which stay with a record that
  // moves; a row's place is its business object's position where the data
  // set has one, else its record number.
  const TBookmark start = dataSet->GetBookmark();
  // The selection is copied out first, as it is cleared and filled again at the end.
  std::vector<TBookmark> selected;
  fZtMultiGrid->FillListFromSelectedRows(selected, false);
  struct TNavRow {
    TBookmark Bookmark;
    Integer Position;
  };
  std::vector<TNavRow> rows;
  // Null for a data set of another kind, and then the record number serves as the position.
  auto* objects = dynamic_cast<TZtCustomObjectDataSet*>(dataSet);
  for (const TBookmark& b : selected) {
    dataSet->GotoBookmark(b);
    IPtr<IZtDataRow> row;
    const bool positioned = objects && Supports<IZtDataRow>(objects->CurrentObject().get(), row);
    rows.push_back({b, positioned ? row->GetPosition() : dataSet->RecNo()});
  }
  // The row nearest the edge moves first, so that none passes another.
  std::stable_sort(rows.begin(), rows.end(), [up](const TNavRow& a, const TNavRow& b) {
    // Upwards the smallest position comes first, downwards the largest, so the front row is the
    // one the edge test looks at.
    return up ? a.Position < b.Position : a.Position > b.Position;
  });
  // If the leading row is already at the edge, none of the rows moves: with 1 and 4 selected,
  // moving up leaves both in place instead of closing the gap between them.
  const bool atEdge = !rows.empty() && (up ? rows.front().Position <= 1 : rows.front().Position >= dataSet->RecordCount());
  if (!atEdge) {
    for (const TNavRow& r : rows) {
      dataSet->GotoBookmark(r.Bookmark);
      if (up) mover->MoveUp();
      else mover->MoveDown();
    }
  }
  // Returns to the record that was current before, at whatever place it has now.
  dataSet->GotoBookmark(start);
  // The moved rows selected again, in their new order.
  fZtMultiGrid->BeginSelectedRowsChange();
  try {
    fZtMultiGrid->SelectedRows()->Clear();
    for (const TNavRow& r : rows) fZtMultiGrid->SelectedRows()->AddItem(r.Bookmark);
  } catch (...) {
    // The change must be ended on failure too, or the grid would stay inside its selection update.
    fZtMultiGrid->EndSelectedRowsChange();
    throw;
  }
  fZtMultiGrid->EndSelectedRowsChange();
}

// [SECTION] registration --------------------------------------------------------------------------------

void InitializeZtDBNavigator() {
  // Connects the window and control messages to the handlers above; without this step they are not
  // called.
  RegisterMessageHandlers<TZtNavButton, TGraphicControl>().Handler(CM_ENABLEDCHANGED,
                                                                           &TZtNavButton::CMEnabledChanged);
  RegisterMessageHandlers<TZtDBNavigator, TZCLCustPanel>()
      .Handler(WM_SIZE, &TZtDBNavigator::WMSize)
      .Handler(WM_SETFOCUS, &TZtDBNavigator::WMSetFocus)
      .Handler(WM_KILLFOCUS, &TZtDBNavigator::WMKillFocus)
      .Handler(WM_GETDLGCODE, &TZtDBNavigator::WMGetDlgCode)
      .Handler(CM_ENABLEDCHANGED, &TZtDBNavigator::CMEnabledChanged)
      .Handler(ZtWinMsgThemeChanged, &TZtDBNavigator::ZtThemeChanged);

  // Caption and hint properties are built from kNavNames, for example CaptionFirst and HintFirst.
  // The lambdas capture the button by value because they are kept after the loop ends.
  auto table = rtl::RegisterPublishedClass<TZtDBNavigator, TCustomPanel>();
  for (Integer i = 0; i < ZtNavButtonCount; ++i) {
    const auto button = TZtNavigateBtn(i);
    table.Property(String(u"Caption") + kNavNames[i], [button](TZtDBNavigator* n) { return n->Caption(button); },
                   [button](TZtDBNavigator* n, const String& v) { n->SetCaption(button, v); })
        .Stored([button](TZtDBNavigator* n) { return n->IsCaptionStored(button); });
    table.Property(String(u"Hint") + kNavNames[i], [button](TZtDBNavigator* n) { return n->Hint(button); },
                   [button](TZtDBNavigator* n, const String& v) { n->SetHint(button, v); })
        .Stored([button](TZtDBNavigator* n) { return n->IsHintStored(button); });
  }
  for (Integer n = 1; n <= 9; ++n)
    table.Property(u"AllwaysEnabledUser" + rtl::IntToStr(n),
                   [n](TZtDBNavigator* nav) { return nav->AllwaysEnabledUser(n); },
                   [n](TZtDBNavigator* nav, bool v) { nav->SetAllwaysEnabledUser(n, v); })
        .Default(false);
  // Stored and Default belong to the property named just before them, so a new property must not
  // be put between the two.
  table.Property(u"DataSource", &TZtDBNavigator::DataSource, &TZtDBNavigator::SetDataSource)
      .Property(u"ReadOnly", &TZtDBNavigator::ReadOnly, &TZtDBNavigator::SetReadOnly)
      .Default(false)
      .Property(u"BtnCaptionType", &TZtDBNavigator::BtnCaptionType, &TZtDBNavigator::SetBtnCaptionType)
      .Property(u"BtnMoveCaptionType", &TZtDBNavigator::BtnMoveCaptionType, &TZtDBNavigator::SetBtnMoveCaptionType)
      .Property(u"BtnWidth", &TZtDBNavigator::BtnWidth, &TZtDBNavigator::SetBtnWidth)
      .Property(u"BtnMoveWidth", &TZtDBNavigator::BtnMoveWidth, &TZtDBNavigator::SetBtnMoveWidth)
      .Property(u"ConfirmText", &TZtDBNavigator::ConfirmText, &TZtDBNavigator::SetConfirmText)
      .Stored(&TZtDBNavigator::IsConfirmTextStored)
      .Property(u"ConfirmDelete", &TZtDBNavigator::ConfirmDelete, &TZtDBNavigator::SetConfirmDelete)
      .Default(true)
      .Property(u"ZtMultiGrid", &TZtDBNavigator::ZtMultiGrid, &TZtDBNavigator::SetZtMultiGrid)
      .Property(u"ZtDBGrid", &TZtDBNavigator::ZtDBGrid, &TZtDBNavigator::SetZtDBGrid);
  RegisterClass(TZtDBNavigator::StaticClass());
}

// Undoes the registration in reverse order: the class is withdrawn first, then its property table.
void FinalizeZtDBNavigator() {
  UnRegisterClass(TZtDBNavigator::StaticClass());
  rtl::UnregisterPublishedClass(typeid(TZtDBNavigator));
}

}  // namespace zt
