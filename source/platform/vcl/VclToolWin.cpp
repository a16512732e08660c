// The tool bar, its buttons and their action link.
#include "platform/vcl/VclToolWin.h"

#include <algorithm>
#include <array>

#include "platform/classes/ClassesMessages.h"
#include "platform/graphics/GfxDC.h"
#include "platform/graphics/GfxImageList.h"
#include "platform/graphics/GfxMeasureDevice.h"
#include "platform/vcl/VclForms.h"

namespace vcl {

namespace {
// Shared by the width ButtonSize gives, the hit test in MouseDown and the painted arrow strip, so
// these three agree.
constexpr Integer kDropArrowWidth = 14;
// Replaces the default width when a button becomes a separator or divider.
constexpr Integer kSeparatorWidth = 8;
}  // namespace

// ===========================================================================
// TToolWindow

TToolWindow::TToolWindow(TComponent* owner) : TCustomControl(owner) {
  SetColor(clBtnFace);
  fParentColor = false;
}

void TToolWindow::SetEdgeBorders(TEdgeBorders value) {
  if (fEdgeBorders == value) return;
  fEdgeBorders = value;
  // The edges take room from the client area through AdjustClientRect, so the controls inside have
  // to be aligned again.
  Realign();
  Invalidate();
}

// Two pixels per edge match the two lines Paint draws there; a change to one needs the same change
// in the other, or controls would cover the edge.
void TToolWindow::AdjustClientRect(TRect& rect) {
  TCustomControl::AdjustClientRect(rect);
  if (fEdgeBorders.Contains(ebLeft)) rect.Left += 2;
  if (fEdgeBorders.Contains(ebTop)) rect.Top += 2;
  if (fEdgeBorders.Contains(ebRight)) rect.Right -= 2;
  if (fEdgeBorders.Contains(ebBottom)) rect.Bottom -= 2;
}

void TToolWindow::Paint() {
  TCanvas* c = Canvas();
  const TRect r = ClientRect();
  c->Brush()->SetColor(Color());
  c->FillRect(r);
  // LineTo leaves out its end point, so the ends are given as r.Right and r.Bottom, one past the
  // last pixel.
  auto line = [&](Integer x1, Integer y1, Integer x2, Integer y2, TColor color) {
    c->Pen()->SetColor(color);
    c->MoveTo(x1, y1);
    c->LineTo(x2, y2);
  };
  if (fEdgeBorders.Contains(ebTop)) {
    line(r.Left, r.Top, r.Right, r.Top, clBtnShadow);
    line(r.Left, r.Top + 1, r.Right, r.Top + 1, clBtnHighlight);
  }
  if (fEdgeBorders.Contains(ebBottom)) {
    line(r.Left, r.Bottom - 2, r.Right, r.Bottom - 2, clBtnShadow);
    line(r.Left, r.Bottom - 1, r.Right, r.Bottom - 1, clBtnHighlight);
  }
  if (fEdgeBorders.Contains(ebLeft)) {
    line(r.Left, r.Top, r.Left, r.Bottom, clBtnShadow);
    line(r.Left + 1, r.Top, r.Left + 1, r.Bottom, clBtnHighlight);
  }
  if (fEdgeBorders.Contains(ebRight)) {
    line(r.Right - 2, r.Top, r.Right - 2, r.Bottom, clBtnShadow);
    line(r.Right - 1, r.Top, r.Right - 1, r.Bottom, clBtnHighlight);
  }
}

// ===========================================================================
// TToolButton

TToolButton::TToolButton(TComponent* owner) : TGraphicControl(owner) {
  SetBounds(0, 0, 23, 22);
  fControlStyle.Include(csCaptureMouse);
  fControlStyle.Include(csClickEvents);
  // Without csDoubleClicks a quick second press counts as another click, so rapid clicking on a
  // button isn't lost.
  fControlStyle.Exclude(csDoubleClicks);
}

TToolButton::~TToolButton() {
  // The bar holds plain pointers to its buttons, so a dying button must leave the list before its
  // memory goes.
  if (auto* bar = dynamic_cast<TToolBar*>(fParent)) bar->RemoveButton(this);
  SetDropdownMenu(nullptr);
}

TToolBar* TToolButton::ToolBar() const { return dynamic_cast<TToolBar*>(fParent); }

// The position is searched for at each call and not stored, so it follows insertions and moves.
// Without a tool bar, or when not listed, the result is -1.
Integer TToolButton::Index() const {
  TToolBar* bar = ToolBar();
  if (!bar) return -1;
  const auto it = std::find(bar->fButtons.begin(), bar->fButtons.end(), this);
  return it == bar->fButtons.end() ? -1 : Integer(it - bar->fButtons.begin());
}

// The button leaves the old bar while fParent still names it and joins the new one after the
// inherited call has set the parent, so the layout run by AddButton already finds it as a child.
// Setting the same parent again changes nothing and keeps the button's place in the order.
void TToolButton::SetParent(TWinControl* parent) {
  if (parent == fParent) return;
  if (auto* old = dynamic_cast<TToolBar*>(fParent)) old->RemoveButton(this);
  TGraphicControl::SetParent(parent);
  if (auto* bar = dynamic_cast<TToolBar*>(parent)) bar->AddButton(this);
}

void TToolButton::UpdateBar() {
  if (TToolBar* bar = ToolBar()) bar->LayoutButtons();
  Invalidate();
}

void TToolButton::SetStyle(TToolButtonStyle value) {
  if (fStyle == value) return;
  fStyle = value;
  // 23 is the width set by the constructor, taken here as a sign that no other width was chosen.
  // Such a button shrinks to 8, while one that is 30 wide stays 30.
  if ((value == tbsSeparator || value == tbsDivider) && Width() == 23) SetWidth(kSeparatorWidth);
  UpdateBar();
}

bool TToolButton::IsCheckGroupMember() const { return fStyle == tbsCheck && fGrouped; }

void TToolButton::SetDown(bool value) {
  if (fDown == value) return;
  fDown = value;
  // The neighbours of a group: grouped check buttons next to each other.
  if (value && IsCheckGroupMember()) {
    if (TToolBar* bar = ToolBar()) {
      // Walks outwards from this button to both sides and stops at the first one that isn't a
      // grouped check button. In the order A, B, separator, C, pressing A releases B but not C.
      // Setting Down to false leaves the neighbours alone, so code can leave a whole group up;
      // Click is what prevents that for the user.
      const Integer me = Index();
      for (Integer step : {-1, 1})
        for (Integer i = me + step; i >= 0 && i < bar->ButtonCount(); i += step) {
          TToolButton* b = bar->Buttons(i);
          if (!b->IsCheckGroupMember()) break;
          if (b->fDown) {
            b->fDown = false;
            b->Invalidate();
          }
        }
    }
  }
  Invalidate();
}

// Has no immediate effect on the neighbours; the next SetDown or Click applies the new grouping.
void TToolButton::SetGrouped(bool value) { fGrouped = value; }

void TToolButton::SetMarked(bool value) {
  if (fMarked == value) return;
  fMarked = value;
  Invalidate();
}

void TToolButton::SetIndeterminate(bool value) {
  if (fIndeterminate == value) return;
  fIndeterminate = value;
  Invalidate();
}

void TToolButton::SetImageIndex(Integer value) {
  if (fImageIndex == value) return;
  fImageIndex = value;
  Invalidate();
}

void TToolButton::SetWrap(bool value) {
  if (fWrap == value) return;
  fWrap = value;
  UpdateBar();
}

// The menu is referred to, not owned. The free notification makes it announce its end to
// Notification, and the old menu's is withdrawn before the pointer changes.
void TToolButton::SetDropdownMenu(TPopupMenu* value) {
  if (fDropdownMenu == value) return;
  if (fDropdownMenu) fDropdownMenu->RemoveFreeNotification(this);
  fDropdownMenu = value;
  if (fDropdownMenu) fDropdownMenu->FreeNotification(this);
}

void TToolButton::Notification(TComponent* component, TOperation operation) {
  TGraphicControl::Notification(component, operation);
  // The menu is being destroyed, so the pointer is just dropped and no further call is made to it.
  if (operation == opRemove && component == fDropdownMenu) fDropdownMenu = nullptr;
}

// Zero for the other styles lets callers add or subtract it without checking the style.
Integer TToolButton::DropDownWidth() const { return fStyle == tbsDropDown ? kDropArrowWidth : 0; }

// The state of a check button changes before the inherited Click, so a click handler already sees
// the new Down value.
void TToolButton::Click() {
  if (fStyle == tbsSeparator || fStyle == tbsDivider) return;
  if (fStyle == tbsCheck) {
    auto* action = dynamic_cast<TCustomAction*>(Action());
    // An auto-checking action flips itself, and Down follows it.
    if (!(action && action->AutoCheck())) {
      // An ungrouped button toggles. In a group, a button that is already down stays down unless
      // all may be up, so a click can't leave the group without a choice.
      if (!fDown) SetDown(true);
      else if (!fGrouped || fAllowAllUp) SetDown(false);
    }
  }
  TGraphicControl::Click();
}

// On a bar with a window the request goes through the bar's CN_NOTIFY, and TToolBar::CNNotify
// opens the menu; otherwise it is opened here. Both place it under the button's lower left corner.
// The notification may live on the stack because Perform returns after the message is handled.
bool TToolButton::CheckMenuDropdown() {
  if (!fDropdownMenu || !fParent) return false;
  if (TToolBar* bar = ToolBar(); bar && bar->HandleAllocated()) {
    TToolBarNotify notify{bar->Handle(), TBN_DROPDOWN, Index()};
    bar->Perform(CN_NOTIFY, 0, LPARAM(&notify));
    return true;
  }
  const TPoint at = fParent->ClientToScreen(TPoint(Left(), Top() + Height()));
  // Tells the menu which control it was opened for, before its handlers can ask.
  fDropdownMenu->SetPopupComponent(this);
  fDropdownMenu->Popup(at.X, at.Y);
  return true;
}

void TToolButton::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TGraphicControl::MouseDown(button, shift, x, y);
  if (button != mbLeft || !Enabled() || fStyle == tbsSeparator || fStyle == tbsDivider) return;
  fPressed = true;
  // On a drop-down button 37 pixels wide the arrow strip starts at x 23.
  fInArrow = fStyle == tbsDropDown && x >= Width() - DropDownWidth();
  Invalidate();
  // With neither a click handler nor an action the face would have nothing to do, so it opens the
  // menu too.
  const bool wholeButtonDrops = fStyle == tbsDropDown && !OnClick && !Action();
  if (fDropdownMenu && (fInArrow || wholeButtonDrops)) {
    // The menu takes the mouse; the press is no click.
    fControlState.Exclude(csClicked);
    // MouseMove checks csLButtonDown, so clearing it also ends the tracking of the pressed look.
    fControlState.Exclude(csLButtonDown);
    SetMouseCapture(false);
    // Painted at once rather than by Invalidate, so that the button shows as pressed before the
    // menu opens.
    Repaint();
    CheckMenuDropdown();
    fPressed = false;
    fInArrow = false;
    Invalidate();
  }
}

void TToolButton::MouseMove(TShiftState shift, Integer x, Integer y) {
  TGraphicControl::MouseMove(shift, x, y);
  // While the button is held, the pressed look follows the pointer out of the button and back.
  // Moves from outside arrive because the control captures the mouse.
  if (!fControlState.Contains(csLButtonDown)) return;
  const bool inside = ClientRect().Contains(TPoint(x, y));
  if (inside != fPressed) {
    fPressed = inside;
    Invalidate();
  }
}

void TToolButton::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TGraphicControl::MouseUp(button, shift, x, y);
  if (button != mbLeft) return;
  // Resets just the look; the click isn't raised here.
  fPressed = false;
  fInArrow = false;
  Invalidate();
}

void TToolButton::CMMouseEnter(TMessage& m) {
  TControl::CMMouseEnter(m);
  fHot = true;
  Invalidate();
}

void TToolButton::CMMouseLeave(TMessage& m) {
  TControl::CMMouseLeave(m);
  fHot = false;
  Invalidate();
}

void TToolButton::CMTextChanged(TMessage& m) {
  TControl::CMTextChanged(m);
  // The caption takes part in ButtonSize, so a new text can change the width and move the buttons
  // after it.
  UpdateBar();
}

TControlActionLink* TToolButton::CreateActionLink() { return new TToolButtonActionLink(this); }

void TToolButton::ActionChange(TObject* sender, bool checkDefaults) {
  TGraphicControl::ActionChange(sender, checkDefaults);
  auto* action = dynamic_cast<TCustomAction*>(sender);
  if (!action) return;
  // When only defaults are to be filled in, a button that is already down and an image index other
  // than -1 are kept. Otherwise both are taken from the action.
  if (!checkDefaults || !fDown) SetDown(action->Checked());
  if (!checkDefaults || fImageIndex == -1) SetImageIndex(action->ImageIndex());
}

void TToolButton::Paint() {
  TCanvas* c = Canvas();
  const TRect r = ClientRect();
  TToolBar* bar = ToolBar();
  // Whoever painted the bar's face has already drawn the buttons, and painting here would cover
  // them.
  if (bar && bar->FacePaintsButtons()) return;
  auto line = [&](Integer x1, Integer y1, Integer x2, Integer y2, TColor color) {
    c->Pen()->SetColor(color);
    c->MoveTo(x1, y1);
    c->LineTo(x2, y2);
  };
  if (fStyle == tbsSeparator) return;
  if (fStyle == tbsDivider) {
    const Integer x = r.Width() / 2 - 1;
    line(x, r.Top + 2, x, r.Bottom - 2, clBtnShadow);
    line(x + 1, r.Top + 2, x + 1, r.Bottom - 2, clBtnHighlight);
    return;
  }
  // Down and marked are lasting states, pressed a passing one. All three sink the border, but the
  // light fill below is for the lasting ones.
  const bool sunken = fDown || fPressed || fMarked;
  const bool flat = bar ? bar->Flat() : true;
  if (fDown || fMarked) {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clBtnHighlight);
    c->FillRect(TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1));
  }
  // On a flat bar a border appears when the button is sunken, or when the pointer is over it and
  // it is enabled. Swapping the two colours turns the raised look into a sunken one.
  if (sunken || !flat || (fHot && Enabled())) {
    const TColor topLeft = sunken ? clBtnShadow : clBtnHighlight;
    const TColor bottomRight = sunken ? clBtnHighlight : clBtnShadow;
    line(r.Left, r.Bottom - 1, r.Left, r.Top, topLeft);
    line(r.Left, r.Top, r.Right - 1, r.Top, topLeft);
    line(r.Right - 1, r.Top, r.Right - 1, r.Bottom - 1, bottomRight);
    // Runs leftwards to r.Left - 1 because the end point isn't drawn; stopping at r.Left would
    // leave the corner pixel out.
    line(r.Right - 1, r.Bottom - 1, r.Left - 1, r.Bottom - 1, bottomRight);
    if (fStyle == tbsDropDown) line(r.Right - kDropArrowWidth, r.Top + 2, r.Right - kDropArrowWidth, r.Bottom - 2,
                                    clBtnShadow);
  }
  // Picture, caption and arrow move by one pixel right and down together, so that the face seems
  // to be pushed in.
  const Integer shift = sunken ? 1 : 0;
  TRect content(r.Left + 2 + shift, r.Top + 2 + shift, r.Right - 2 - DropDownWidth() + shift, r.Bottom - 2 + shift);
  // A disabled button takes its picture from the disabled list if the bar has one, else from the
  // normal list.
  TCustomImageList* images = bar ? (!Enabled() && bar->DisabledImages() ? bar->DisabledImages() : bar->Images())
                                 : nullptr;
  const bool hasImage = images && fImageIndex >= 0 && fImageIndex < images->Count() && fStyle != tbsTextButton;
  // A button without a usable picture shows its caption even if the bar hides captions, so that it
  // isn't blank.
  const bool showCaption = (bar && bar->ShowCaptions()) || fStyle == tbsTextButton || !hasImage;
  const bool list = bar && bar->List();
  if (hasImage) {
    Integer x, y;
    // The picture is placed first and cuts its part off the content rectangle; the caption then
    // gets what is left, to the right in list mode or below otherwise.
    if (showCaption && list) {
      x = content.Left + 2;
      y = content.Top + (content.Height() - images->Height()) / 2;
      content.Left = x + images->Width() + 4;
    } else if (showCaption) {
      x = content.Left + (content.Width() - images->Width()) / 2;
      y = content.Top + 1;
      content.Top = y + images->Height() + 1;
    } else {
      x = content.Left + (content.Width() - images->Width()) / 2;
      y = content.Top + (content.Height() - images->Height()) / 2;
    }
    // Pictures from the disabled list already look disabled, so they are drawn as enabled ones; a
    // normal picture on a disabled button is not.
    images->Draw(c, x, y, fImageIndex, Enabled() || (bar && bar->DisabledImages()));
  }
  if (showCaption) {
    String caption = Caption();
    c->Font()->Assign(Font());
    c->Font()->SetColor(Enabled() ? clBtnText : clGrayText);
    c->Brush()->SetStyle(bsClear);
    TTextFormat format{tfSingleLine, tfVerticalCenter};
    format.Include(list && hasImage ? tfLeft : tfCenter);
    c->TextRect(content, caption, format);
  }
  if (fStyle == tbsDropDown) {
    const TColor color = Enabled() ? clBtnText : clGrayText;
    c->Pen()->SetColor(color);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(color);
    // Centres the triangle in the strip: at a width of 37 and height of 22, ax is 29 and ay 11, so
    // it spans x 26 to 32 and y 10 to 13.
    const Integer ax = r.Right - kDropArrowWidth / 2 - 1 + shift, ay = r.Height() / 2 + shift;
    c->Polygon({TPoint(ax - 3, ay - 1), TPoint(ax + 3, ay - 1), TPoint(ax, ay + 2)});
  }
}

void TToolButton::RegisterMessages() {
  RegisterMessageHandlers<TToolButton, TGraphicControl>()
      .Handler(CM_MOUSEENTER, &TToolButton::CMMouseEnter)
      .Handler(CM_MOUSELEAVE, &TToolButton::CMMouseLeave)
      .Handler(CM_TEXTCHANGED, &TToolButton::CMTextChanged);
}

// ===========================================================================
// TToolBar

TToolBar::TToolBar(TComponent* owner) : TToolWindow(owner) {
  SetBounds(0, 0, 150, 29);
  SetAlign(alTop);
  fControlStyle.Include(csAcceptsControls);
  // The top edge takes two pixels, so the first row of buttons starts at y 2 in a new bar.
  SetEdgeBorders({ebTop});
}

void TToolBar::SetDrawingStyle(TToolBarDrawingStyle value) {
  if (fDrawingStyle == value) return;
  fDrawingStyle = value;
  Invalidate();
}

// Goes through the message, so a change from code and one sent to the window share the range check
// in TBSetHotItem.
void TToolBar::SetHotButton(Integer index) { Perform(TB_SETHOTITEM, WPARAM(index), 0); }

void TToolBar::TBGetHotItem(TMessage& m) { m.Result = LRESULT(fHotButton); }

// Answers with the previous hot button. An index outside the bar, including -1, means none.
void TToolBar::TBSetHotItem(TMessage& m) {
  const Integer index = Integer(NativeInt(m.WParam));
  m.Result = LRESULT(fHotButton);
  fHotButton = index >= 0 && index < ButtonCount() ? index : -1;
  Invalidate();
}

void TToolBar::CNNotify(TMessage& m) {
  const auto* notify = reinterpret_cast<const TToolBarNotify*>(m.LParam);
  m.Result = 0;
  // The item is used as an index into the buttons, so a notification of another kind or with an
  // index outside the list ends here.
  if (!notify || notify->Code != TBN_DROPDOWN || notify->Item < 0 || notify->Item >= ButtonCount()) return;
  TToolButton* button = Buttons(notify->Item);
  TPopupMenu* menu = button->DropdownMenu();
  if (!menu) return;
  const TPoint at = ClientToScreen(TPoint(button->Left(), button->Top() + button->Height()));
  menu->SetPopupComponent(button);
  menu->Popup(at.X, at.Y);
}

void TToolBar::PaintWindow(HDC dc) {
  // A style hook that paints the buttons says so again in this paint.
  fFacePaintsButtons = false;
  TToolWindow::PaintWindow(dc);
}

void TToolBar::RegisterMessages() {
  RegisterMessageHandlers<TToolBar, TToolWindow>()
      .Handler(TB_GETHOTITEM, &TToolBar::TBGetHotItem)
      .Handler(TB_SETHOTITEM, &TToolBar::TBSetHotItem)
      .Handler(CN_NOTIFY, &TToolBar::CNNotify);
}

TToolBar::~TToolBar() {
  // Loops over a copy, because RemoveButton erases from fButtons and would invalidate the
  // iterators of a loop over the list itself.
  for (TToolButton* b : std::vector<TToolButton*>(fButtons)) RemoveButton(b);
  // Clearing both image lists withdraws their free notifications, so they don't call a bar that is
  // gone.
  SetImages(nullptr);
  SetDisabledImages(nullptr);
}

void TToolBar::AddButton(TToolButton* button) {
  // A button already in the list keeps its place, so one button can't be laid out twice.
  if (std::find(fButtons.begin(), fButtons.end(), button) != fButtons.end()) return;
  // Placed after the buttons to its left (by position), else last.
  auto pos = fButtons.end();
  // A button at 0, 0 counts as not placed and goes last.
  if (button->Left() > 0 || button->Top() > 0) {
    pos = std::find_if(fButtons.begin(), fButtons.end(), [&](TToolButton* b) {
      // Finds the first button that belongs after the new one: lower by more than half a button
      // height, or in about the same row and further right. With buttons at 0, 23 and 46, a new
      // one at 30 goes before the one at 46. The position matters just for the order, as the
      // layout then assigns new bounds.
      return b->Top() > button->Top() + button->Height() / 2 ||
             (std::abs(b->Top() - button->Top()) <= button->Height() / 2 && b->Left() > button->Left());
    });
  }
  fButtons.insert(pos, button);
  LayoutButtons();
}

void TToolBar::RemoveButton(TToolButton* button) {
  fButtons.erase(std::remove(fButtons.begin(), fButtons.end(), button), fButtons.end());
  // During destruction the remaining buttons aren't laid out again.
  if (!ComponentState().Contains(csDestroying)) LayoutButtons();
}

// The index counts positions after the button has been taken out: moving A to 2 in A, B, C, D
// gives B, C, A, D. An index too large puts it last, and a button not on the bar is ignored.
void TToolBar::MoveButton(TToolButton* button, Integer index) {
  auto it = std::find(fButtons.begin(), fButtons.end(), button);
  if (it == fButtons.end()) return;
  fButtons.erase(it);
  index = std::clamp(index, 0, Integer(fButtons.size()));
  fButtons.insert(fButtons.begin() + index, button);
  LayoutButtons();
}

void TToolBar::SetButtonWidth(Integer value) {
  // The value is a minimum, since ButtonSize can widen a button for its caption. Zero and negative
  // values are ignored.
  if (fButtonWidth == value || value <= 0) return;
  fButtonWidth = value;
  LayoutButtons();
}

void TToolBar::SetButtonHeight(Integer value) {
  if (fButtonHeight == value || value <= 0) return;
  fButtonHeight = value;
  LayoutButtons();
}

void TToolBar::SetShowCaptions(bool value) {
  if (fShowCaptions == value) return;
  fShowCaptions = value;
  LayoutButtons();
  Invalidate();
}

void TToolBar::SetList(bool value) {
  if (fList == value) return;
  fList = value;
  LayoutButtons();
  Invalidate();
}

void TToolBar::SetFlat(bool value) {
  if (fFlat == value) return;
  fFlat = value;
  Invalidate();
}

void TToolBar::SetWrapable(bool value) {
  if (fWrapable == value) return;
  fWrapable = value;
  LayoutButtons();
}

void TToolBar::SetIndent(Integer value) {
  if (fIndent == value) return;
  fIndent = std::max(0, value);
  LayoutButtons();
}

void TToolBar::SetImages(TCustomImageList* value) {
  if (fImages == value) return;
  // The old list's notification is withdrawn before the new one is asked for, so Notification
  // hears about the list in use. The destructor calls this too, where layout and repaint are
  // skipped.
  if (fImages) fImages->RemoveFreeNotification(this);
  fImages = value;
  if (fImages) fImages->FreeNotification(this);
  if (!ComponentState().Contains(csDestroying)) {
    LayoutButtons();
    Invalidate();
  }
}

void TToolBar::SetDisabledImages(TCustomImageList* value) {
  if (fDisabledImages == value) return;
  if (fDisabledImages) fDisabledImages->RemoveFreeNotification(this);
  fDisabledImages = value;
  if (fDisabledImages) fDisabledImages->FreeNotification(this);
  // No layout is needed, because ButtonSize measures with the normal images alone.
  if (!ComponentState().Contains(csDestroying)) Invalidate();
}

void TToolBar::Notification(TComponent* component, TOperation operation) {
  TToolWindow::Notification(component, operation);
  if (operation != opRemove) return;
  // The list is being destroyed, so the pointer is dropped directly and not through the setter,
  // which would call the list again.
  if (component == fImages) fImages = nullptr;
  if (component == fDisabledImages) fDisabledImages = nullptr;
}

// Separators and dividers keep their own width. The others start from the bar's button size and
// grow for a caption that will be shown, measured in the button's own font without needing a
// window.
TSize TToolBar::ButtonSize(TToolButton* button) {
  if (button->Style() == tbsSeparator || button->Style() == tbsDivider) return TSize(button->Width(), fButtonHeight);
  Integer width = fButtonWidth, height = fButtonHeight;
  const bool hasImage = fImages && button->ImageIndex() >= 0 && button->Style() != tbsTextButton;
  if (fShowCaptions || button->Style() == tbsTextButton || !hasImage) {
    TMeasureDevice device;
    TDeviceContext context(&device);
    TCanvas canvas;
    canvas.SetHandle(&context);
    canvas.SetFont(button->Font());
    const String caption = button->Caption();
    const TSize text = caption.empty() ? TSize(0, 0) : canvas.TextExtent(caption);
    canvas.SetHandle(nullptr);
    // With a 16 pixel picture and a 40 by 13 caption, list mode needs 16 + 40 + 14 = 70 in width.
    // Otherwise the width is 40 + 10 = 50 and the height 16 + 13 + 8 = 37. The arrow strip of a
    // drop-down button is added at the end, making 50 into 64.
    if (hasImage && fList) {
      width = std::max(width, fImages->Width() + text.cx + 14);
    } else {
      width = std::max(width, text.cx + 10);
      if (hasImage && !caption.empty()) height = std::max(height, fImages->Height() + text.cy + 8);
    }
  }
  return TSize(width + button->DropDownWidth(), height);
}

// Places the visible buttons from left to right in rows of equal height, starts a new row where
// needed, and then fits the bar's height if it sizes itself. It overwrites the buttons' bounds, so
// a position set by hand lasts until the next layout.
void TToolBar::LayoutButtons() {
  // SetBounds and SetHeight below can lead back here through AlignControls; the flag makes such a
  // nested call return at once.
  if (fLayingOut || ComponentState().Contains(csDestroying)) return;
  fLayingOut = true;
  // The destructor clears the flag however the function is left, also by an exception. A flag left
  // set would stop later layouts.
  struct TDone {
    bool& Flag;
    ~TDone() { Flag = false; }
  } done{fLayingOut};
  TRect client = ClientRect();
  AdjustClientRect(client);
  // One row height for all: the tallest button.
  Integer rowHeight = fButtonHeight;
  std::vector<TSize> sizes;
  for (TToolButton* b : fButtons) {
    // Hidden buttons get an entry too, so sizes[i] belongs to fButtons[i], but they don't raise
    // the row height.
    sizes.push_back(ButtonSize(b));
    if (b->Visible()) rowHeight = std::max(rowHeight, sizes.back().cy);
  }
  Integer x = client.Left + fIndent, y = client.Top, rows = fButtons.empty() ? 0 : 1;
  bool wrapNext = false;
  for (size_t i = 0; i < fButtons.size(); ++i) {
    TToolButton* b = fButtons[i];
    if (!b->Visible()) continue;
    const TSize size = sizes[i];
    // The test on x keeps at least one button in a row, so a button wider than the bar doesn't
    // cause an empty row. With a client area from 0 to 150, no indent and buttons 60 wide, the
    // third would end at 180 and starts the second row.
    if (fWrapable && x > client.Left + fIndent && (wrapNext || x + size.cx > client.Right)) {
      x = client.Left + fIndent;
      y += rowHeight;
      ++rows;
    }
    // Wrap breaks the row after its button, so it is remembered for the next visible one. It has
    // no effect unless the bar is wrapable.
    wrapNext = b->Wrap();
    b->SetBounds(x, y, size.cx, rowHeight);
    x += size.cx;
  }
  fRowCount = rows;
  if (AutoSize()) {
    // The frame is what the height loses to the edges: 29 less a client height of 27 is 2, so two
    // rows of 22 need 46. An empty bar keeps the height of one row.
    const Integer frame = Height() - client.Height();
    const Integer wanted = std::max(rows, 1) * rowHeight + frame;
    if (wanted != Height()) SetHeight(wanted);
  }
}

void TToolBar::AlignControls(TControl* control, TRect& rect) {
  TToolWindow::AlignControls(control, rect);
  // Runs after the inherited alignment, so the bar has the last word on where its buttons stand.
  LayoutButtons();
}

// Uses the row count of the last layout instead of wrapping anew, with the same height sum as
// LayoutButtons. The width is left as it came.
bool TToolBar::CanAutoSize(Integer& newWidth, Integer& newHeight) {
  (void)newWidth;
  TRect client = ClientRect();
  AdjustClientRect(client);
  Integer rowHeight = fButtonHeight;
  for (TToolButton* b : fButtons)
    if (b->Visible()) rowHeight = std::max(rowHeight, ButtonSize(b).cy);
  newHeight = std::max(fRowCount, 1) * rowHeight + (Height() - client.Height());
  return true;
}

// ===========================================================================
// TToolButtonActionLink

bool TToolButtonActionLink::IsCheckedLinked() {
  auto* a = dynamic_cast<TCustomAction*>(fAction);
  // A button counts as linked as long as its state equals the action's. Once it has been set
  // differently by hand, changes of the action no longer overwrite it.
  return a && fButton->Down() == a->Checked();
}

bool TToolButtonActionLink::IsImageIndexLinked() {
  auto* a = dynamic_cast<TCustomAction*>(fAction);
  return a && fButton->ImageIndex() == a->ImageIndex();
}

void TToolButtonActionLink::SetChecked(bool value) {
  // The link is judged by the action's present value, so this has to be called before the action
  // takes on the new one; afterwards the two would differ and nothing would be passed on.
  if (IsCheckedLinked()) fButton->SetDown(value);
}

void TToolButtonActionLink::SetImageIndex(Integer value) {
  if (IsImageIndexLinked()) fButton->SetImageIndex(value);
}

// ===========================================================================

// The classes this unit's forms may name in a stream: registered at
// start-up, forgotten at the end.
static std::array<TPersistentClass, 2> ToolWinStreamedClasses() {
  // Used by both start-up and shutdown, so the classes unregistered are those that were
  // registered.
  return {TToolBar::StaticClass(), TToolButton::StaticClass()};
}

void InitializeVclToolWin() {
  TToolButton::RegisterMessages();
  TToolBar::RegisterMessages();
  rtl::RegisterPublishedClass<TToolWindow, TCustomControl>();
  // Publishing the caption with its getter and setter lets it be read and set by name.
  rtl::RegisterPublishedClass<TToolButton, TGraphicControl>().Property(u"Caption", &TControl::Caption,
                                                                        &TControl::SetCaption);
  RegisterClasses(ToolWinStreamedClasses());
}

void FinalizeVclToolWin() {
  // Takes back what InitializeVclToolWin registered, largely in reverse order, so no table keeps
  // entries for these classes.
  UnRegisterClasses(ToolWinStreamedClasses());
  UnregisterMessageHandlers(typeid(TToolBar));
  UnregisterMessageHandlers(typeid(TToolButton));
  rtl::UnregisterPublishedClass(typeid(TToolButton));
  rtl::UnregisterPublishedClass(typeid(TToolWindow));
}

}  // namespace vcl
