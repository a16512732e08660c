/*
 * Lays out child controls in one line, down, across, or from the far edge, and can move those that
 * don't fit into a drop-down form behind a "more" button. Property setters end in Relayout, and
 * the realignment runs AlignControls, which first takes earlier moved controls back, then sorts,
 * places and moves out the overflow again. The drop-down holds a second box of the same class with
 * its own button switched off. ShowMoreForm sizes and opens that form; losing focus, Escape or
 * executing an action of a moved control closes it.
 */
#include "zt/zcl/uZCLControlBox.h"

#include "zt/zcl/uZtControlBox.h"

#include <algorithm>

#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclActnList.h"
#include "zt/zcl/iDPIScaling.h"
#include "zt/zcl/uWmUser.h"
#include "zt/zcl/uZCLFunc.h"
#include "zt/zcl/uZCLFxFunc.h"

namespace zt {

using namespace vcl;

namespace {

constexpr char16_t kMoreButtonHint[] = u"Ďalšie tlačidlá";

// Suspends a box's alignment for a scope (also when it is left by an
// exception).
struct TControlBoxAlignHold {
  // May be null, in which case the hold does nothing.
  TWinControl* Control;
  explicit TControlBoxAlignHold(TWinControl* control) : Control(control) {
    if (Control) Control->DisableAlign();
  }
  ~TControlBoxAlignHold() {
    if (Control) Control->EnableAlign();
  }
  // A copy would call EnableAlign a second time for one DisableAlign, so copying is ruled out.
  TControlBoxAlignHold(const TControlBoxAlignHold&) = delete;
  TControlBoxAlignHold& operator=(const TControlBoxAlignHold&) = delete;
};

// A control with any other alignment or anchors keeps its own place and takes no part in the line.
bool ControlBoxFree(TControl* c) { return c->Align() == alNone && c->Anchors() == TAnchors{akLeft, akTop}; }

// The height a control gets when it changes boxes: a separator stays thin.
Integer ControlBoxRowHeight(TControl* c) {
  // A TZCLPanel, or a class derived from it, counts as a separator with 2 before scaling; other
  // controls get 25. The height is set both on moving out and on coming back.
  return CFxDPIScaling::ScaleByFont(dynamic_cast<TZCLPanel*>(c) ? 2 : 25);
}

}  // namespace

TZCLCustControlBox::TZCLCustControlBox(TComponent* owner) : TZCLPanel(owner) {
  SetWidth(80);
  SetHeight(120);
}

TZCLCustControlBox::~TZCLCustControlBox() {
  // The objects are owned by this component as well, so they are deleted and cleared here, before
  // the base destructor goes through what it owns. The button goes before the form because the
  // form can be its parent at that moment.
  delete fAppEvents;
  fAppEvents = nullptr;
  delete fMoreBtn;
  fMoreBtn = nullptr;
  // The drop-down box goes with its form.
  fMoreCB = nullptr;
  delete fMoreFrm;
  fMoreFrm = nullptr;
}

void TZCLCustControlBox::Relayout() {
  // Realign runs AlignControls again; Invalidate repaints the background that moved controls
  // uncover.
  Realign();
  Invalidate();
}

void TZCLCustControlBox::SetLayoutType(TLayoutType value) {
  if (fLayoutType == value) return;
  fLayoutType = value;
  Relayout();
}

void TZCLCustControlBox::SetLayoutDirection(TLayoutDirection value) {
  if (fLayoutDirection == value) return;
  fLayoutDirection = value;
  Relayout();
}

void TZCLCustControlBox::SetLayoutDistance(Integer value) {
  if (fLayoutDistance == value) return;
  fLayoutDistance = value;
  Relayout();
}

void TZCLCustControlBox::SetMoreButtonShow(bool value) {
  fMoreButtonShow = value;
  // The application events are hooked once, the first time the button is switched on, and stay
  // hooked when it is switched off. AppActionExecute and AppDeactivate therefore have to cope with
  // a drop-down that does not exist.
  if (value && !fAppEvents) {
    fAppEvents = new TApplicationEvents(this);
    fAppEvents->OnActionExecute = rtl::MethodOf<&TZCLCustControlBox::AppActionExecute>(this);
    fAppEvents->OnDeactivate = rtl::MethodOf<&TZCLCustControlBox::AppDeactivate>(this);
  }
  Relayout();
}

void TZCLCustControlBox::SetMoreButtonSize(Integer value) {
  fMoreButtonSize = value;
  Relayout();
}

void TZCLCustControlBox::SetMoreButtonOffset(Integer value) {
  fMoreButtonOffset = value;
  Relayout();
}

void TZCLCustControlBox::SetMoreButtonCaption(StringView value) {
  fMoreButtonCaption = String(value);
  Relayout();
}

void TZCLCustControlBox::SetMoreButtonShortCaption(StringView value) {
  fMoreButtonShortCaption = String(value);
  Relayout();
}

void TZCLCustControlBox::SetTopOffsetColor(TColor value) {
  fTopOffsetColor = value;
  Invalidate();
}

void TZCLCustControlBox::Loaded() {
  TZCLPanel::Loaded();
  // One layout in the client area (the bounds would shift it by the box's
  // own position in its parent).
  TRect r = ClientRect();
  AlignControls(nullptr, r);
}

void TZCLCustControlBox::ZtStyleColorsChanged(TMessage& m) {
  // The reset comes before the inherited handler gets the message.
  CFxTheme::ResetTabSheetColor();
  vcl::InheritedMessage<TZCLCustControlBox>(this, m);
}

void TZCLCustControlBox::Paint() {
  TZCLPanel::Paint();
  if (fTopOffset <= 0) return;
  // The strip above the controls takes the property's colour under a custom style only; with
  // styles off or the system style it is clWindow. AlignControls keeps this strip free by moving
  // the top down by the same offset.
  const bool custom = TStyleManager::Enabled() && !StyleServices()->IsSystemStyle();
  Canvas()->Brush()->SetStyle(bsSolid);
  Canvas()->Brush()->SetColor(custom ? fTopOffsetColor : clWindow);
  Canvas()->FillRect(TRect(0, 0, Width(), fTopOffset - 1));
}

bool TZCLCustControlBox::CanAutoSize(Integer& newWidth, Integer& newHeight) {
  const Integer width = Width(), height = Height();
  if (!TZCLPanel::CanAutoSize(newWidth, newHeight)) return false;
  // A side that Align dictates keeps its current size, so auto-sizing does not work against the
  // parent's layout. With alTop the width stays and the height may change; with alClient both
  // stay.
  const TAlign align = Align();
  if (align == alTop || align == alBottom || align == alClient) newWidth = width;
  if (align == alLeft || align == alRight || align == alClient) newHeight = height;
  return true;
}

// [SECTION] layout -----------------------------------------------------------------------------------------

void TZCLCustControlBox::SortControls(std::vector<TControl*>& list) {
  // Puts the controls into line order: by position first, then regrouped so that the line follows
  // the tab order. With an edit B, a label behind it and an edit A by position, and a tab order of
  // A, B, the result is A, B, label.
  const bool vertical = Vertical();
  std::sort(list.begin(), list.end(),
            [vertical](TControl* a, TControl* b) { return vertical ? a->Top() < b->Top() : a->Left() < b->Left(); });
  // Controls with an alignment go to the end, so they do not come between the ones the line is
  // made of. The stable partition keeps the position order in both groups.
  std::stable_partition(list.begin(), list.end(), [](TControl* c) { return c->Align() == alNone; });
  std::vector<TWinControl*> tabOrder;
  GetTabOrderList(tabOrder);
  auto inTabOrder = [&](TControl* c) {
    return std::find(tabOrder.begin(), tabOrder.end(), c) != tabOrder.end();
  };
  std::vector<TControl*> result;
  std::vector<bool> taken(list.size(), false);
  // The leading controls that are not in the tab order keep their place.
  for (size_t i = 0; i < list.size() && !inTabOrder(list[i]); ++i) {
    result.push_back(list[i]);
    taken[i] = true;
  }
  // Each windowed control in tab order, with the graphic controls behind it.
  for (TWinControl* w : tabOrder) {
    auto it = std::find(list.begin(), list.end(), static_cast<TControl*>(w));
    // The tab order list also covers controls nested inside children, and those are not in this
    // list.
    if (it == list.end()) continue;
    size_t i = size_t(it - list.begin());
    if (taken[i]) continue;
    result.push_back(list[i]);
    taken[i] = true;
    // A run of graphic controls ends at the next windowed control, so a label stays with the
    // control it follows.
    for (size_t j = i + 1; j < list.size() && !inTabOrder(list[j]) && !taken[j]; ++j) {
      result.push_back(list[j]);
      taken[j] = true;
    }
  }
  // Appends whatever is still left, so the result holds the same controls as the input.
  for (size_t i = 0; i < list.size(); ++i)
    if (!taken[i]) result.push_back(list[i]);
  list = std::move(result);
}

// Runs on each layout pass while the button is on. Form and button are created once; the rest puts
// the button back to its unplaced state.
void TZCLCustControlBox::CreateMoreControls() {
  if (!fMoreFrm) {
    fMoreFrm = new TForm(this);
    fMoreFrm->SetPosition(poDesigned);
    fMoreFrm->SetBorderStyle(bsNone);
    fMoreFrm->SetFormStyle(fsNormal);
    // Lets the form see Escape before the focused control does.
    fMoreFrm->SetKeyPreview(true);
    fMoreFrm->OnDeactivate = rtl::MethodOf<&TZCLCustControlBox::MoreFormDeactivate>(this);
    fMoreFrm->OnKeyDown = rtl::MethodOf<&TZCLCustControlBox::MoreFormKeyDown>(this);
    fMoreFrm->SetAutoSize(false);
    fMoreFrm->SetBounds(0, 0, 0, 0);
    fMoreCB = new TZCLCustControlBox(fMoreFrm);
    fMoreCB->SetParent(fMoreFrm);
    fMoreCB->SetVisible(true);
    fMoreCB->SetBevelWidth(1);
    // Keeps the inner box from building a drop-down of its own.
    fMoreCB->SetMoreButtonShow(false);
    // Written straight to the fields, since each setter would start another layout.
    fMoreCB->fLayoutDirection = fLayoutDirection;
    fMoreCB->fLayoutDistance = fLayoutDistance;
    fMoreCB->fLayoutType = fLayoutType;
    fMoreCB->OnResize = rtl::MethodOf<&TZCLCustControlBox::MoreBoxResize>(this);
    fMoreCB->SetBounds(0, 0, 0, 0);
    fMoreCB->SetAutoSize(false);
    fMoreCB->SetAlign(alNone);
  }
  if (!fMoreBtn) {
    fMoreBtn = new TZCLButton(this);
    fMoreBtn->OnClick = rtl::MethodOf<&TZCLCustControlBox::ShowMoreForm>(this);
  }
  // Parked, invisible, on the drop-down form until something is moved out.
  fMoreBtn->SetParent(fMoreFrm);
  fMoreBtn->SetTabOrder(-1);
  const bool vertical = Vertical();
  // A size of 18 gives the full caption in a vertical box (at least 15) and the short one in a
  // horizontal box (below 30).
  fMoreBtn->SetCaption(fMoreButtonSize >= (vertical ? 15 : 30) ? fMoreButtonCaption : fMoreButtonShortCaption);
  fMoreBtn->SetShowHint(true);
  fMoreBtn->SetHint(kMoreButtonHint);
  if (vertical) fMoreBtn->SetHeight(fMoreButtonSize);
  else fMoreBtn->SetWidth(fMoreButtonSize);
  fMoreBtn->SetVisible(false);
  // FitOrMoveToMoreBox reads -1 as "no button placed yet", so the first test of a pass leaves no
  // room for it.
  fMoreBtn->SetLeft(-1);
  fMoreBtn->SetTop(-1);
}

// Undoes the previous pass, so each layout starts from the full set of controls and a box that has
// grown shows them again.
void TZCLCustControlBox::BringBackMovedControls() {
  TControlBoxAlignHold hold(fMoreCB);
  // Counts down because SetParent takes the control out of the list being walked.
  for (Integer i = fMoreCB->ControlCount() - 1; i >= 0; --i) {
    TControl* c = fMoreCB->Controls(i);
    if (c == fMoreBtn || c == fMoreCB) continue;
    c->SetParent(this);
    c->SetHeight(ControlBoxRowHeight(c));
    auto* w = dynamic_cast<TWinControl*>(c);
    if (fLayoutDirection == ldHorizontalRight) {
      c->SetLeft(-1);
      if (w) w->SetTabOrder(0);
    } else if (fLayoutDirection == ldVerticalBottom) {
      // Keeps its position; first in the tab order like the others coming
      // back at the start of the line.
      if (w) w->SetTabOrder(0);
    }
  }
}

// One full layout pass. The order matters: the old overflow must be back in this box before the
// controls are collected, and every control must be placed before the overflow is measured. In the
// course of it, rect shrinks to the space still free.
void TZCLCustControlBox::AlignControls(TControl* control, TRect& rect) {
  rect.Top += fTopOffset;
  // Kept from before the aligned children and the line take their share; the button's limits are
  // worked out from it.
  const TRect orig = rect;
  if (fMoreButtonShow) CreateMoreControls();
  // The platform's alignment of aligned children; the sides they took get
  // the distance too.
  const TRect before = rect;
  TZCLPanel::AlignControls(control, rect);
  // An unchanged rect means that no aligned child took space and the border was not taken off
  // either, so it is done here.
  if (rect == before) {
    AdjustClientRect(rect);
  } else {
    // Border and bevels alone shrink each side by b; more than that means an aligned child sits
    // there. With b = 1, a top that moved by 21 gets the distance added, one that moved by 1 does
    // not.
    Integer b = BorderWidth();
    if (BevelInner() != bvNone) b += BevelWidth();
    if (BevelOuter() != bvNone) b += BevelWidth();
    if (rect.Left - before.Left > b) rect.Left += fLayoutDistance;
    if (rect.Top - before.Top > b) rect.Top += fLayoutDistance;
    if (before.Right - rect.Right > b) rect.Right -= fLayoutDistance;
    if (before.Bottom - rect.Bottom > b) rect.Bottom -= fLayoutDistance;
  }
  if (fMoreButtonShow) BringBackMovedControls();
  std::vector<TControl*> list;
  for (Integer i = 0; i < ControlCount(); ++i) list.push_back(Controls(i));
  SortControls(list);

  // The layout along the line.
  const bool vertical = Vertical();
  // These directions fill from the far edge, so the list is walked from its end and still reads in
  // order on screen. With a right edge of 200, a distance of 8 and widths of 40, the last control
  // gets 160 to 200 and the one before it 112 to 152.
  const bool backwards = fLayoutDirection == ldVerticalBottom || fLayoutDirection == ldHorizontalRight;
  const Integer n = Integer(list.size());
  for (Integer k = 0; k < n; ++k) {
    TControl* c = list[size_t(backwards ? n - 1 - k : k)];
    // Hidden controls leave no gap, but in the designer they are laid out too.
    if (!ControlBoxFree(c) || !(c->Visible() || ComponentState().Contains(csDesigning))) continue;
    TRect r = rect;
    if (vertical) {
      r.Left += fLayoutDistance;
      r.Right -= fLayoutDistance;
    }
    switch (fLayoutDirection) {
      case ldVertical:
        // Each control takes its own size along the line, and rect moves past it plus the
        // distance. From top 0 with heights of 25 and a distance of 8, the controls start at 0, 33
        // and 66.
        r.Bottom = r.Top + c->Height();
        rect.Top = r.Bottom + fLayoutDistance;
        break;
      case ldHorizontal:
        r.Right = r.Left + c->Width();
        rect.Left = r.Right + fLayoutDistance;
        break;
      case ldVerticalBottom:
        r.Top = r.Bottom - c->Height();
        rect.Bottom = r.Top - fLayoutDistance;
        break;
      case ldHorizontalRight:
        r.Left = r.Right - c->Width();
        rect.Right = r.Left - fLayoutDistance;
        break;
    }
    // With ltAutosize the control is stretched across the line. The other types keep its own size
    // and shift it: in a row 40 high, a centred control of height 20 moves down by 10.
    if (fLayoutType != ltAutosize) {
      Integer shift = 0;
      if (vertical) {
        r.Right = r.Left + c->Width();
        if (fLayoutType == ltCenter) shift = (rect.Right - r.Right) / 2;
        else if (fLayoutType == ltOpposite) shift = rect.Right - r.Right;
        r.Left += shift;
        r.Right += shift;
      } else {
        r.Bottom = r.Top + c->Height();
        if (fLayoutType == ltCenter) shift = (rect.Bottom - r.Bottom) / 2;
        else if (fLayoutType == ltOpposite) shift = rect.Bottom - r.Bottom;
        r.Top += shift;
        r.Bottom += shift;
      }
    }
    c->SetBoundsRect(r);
  }

  // What does not fit goes into the drop-down box, from the end of the line.
  if (fMoreButtonShow) {
    Integer baseLeft = 0, baseTop = 0;
    switch (fLayoutDirection) {
      case ldVertical:
        // The furthest place the button may take, but never closer to the start than its offset.
        // With a top of 0, a bottom of 100, size 18 and offset 5 this is 77.
        baseTop = std::max(orig.Bottom - fMoreButtonSize - fMoreButtonOffset, orig.Top + fMoreButtonOffset);
        break;
      case ldHorizontal:
        baseLeft = std::max(rect.Right - fMoreButtonSize - fMoreButtonOffset, orig.Left + fMoreButtonOffset);
        break;
      default:
        baseLeft = rect.Left + fMoreButtonOffset;
        baseTop = rect.Top + fMoreButtonOffset;
        break;
    }
    // Holds the inner box still until the whole overflow has been moved, instead of laying it out
    // for each control.
    TControlBoxAlignHold hold(fMoreCB);
    for (Integer k = 0; k < n; ++k) {
      TControl* c = list[size_t(backwards ? k : n - 1 - k)];
      // Taken before the move, which changes the control's bounds.
      const TRect kr = c->BoundsRect();
      if (!FitOrMoveToMoreBox(c, rect)) continue;
      switch (fLayoutDirection) {
        // Gives the space of the moved control back, so the next test and the button's position
        // use the new free area.
        case ldVertical: rect.Top = kr.Top - fLayoutDistance; break;
        case ldHorizontal: rect.Left = kr.Left - fLayoutDistance; break;
        case ldVerticalBottom: rect.Bottom = kr.Bottom + fLayoutDistance; break;
        case ldHorizontalRight: rect.Right = kr.Right + fLayoutDistance; break;
      }
      PlaceMoreButton(list, c, kr, rect, baseLeft, baseTop);
    }
  }
}

// True when the control was moved into the drop-down box.
bool TZCLCustControlBox::FitOrMoveToMoreBox(TControl* k, const TRect& rect) {
  // Decides by the bounds the line has just set. Example, going down to 100 with controls ending
  // at 25, 58, 91 and 124: the fourth goes and the button lands at 77. That is above the free area
  // starting at 91, so the third goes too and the button moves to 68. The second ends at 58,
  // before 68 - 5, and stays.
  if (k->Align() != alNone || !k->Visible() || k == fMoreBtn) return false;
  bool fits;
  const TRect b = fMoreBtn->BoundsRect();
  const bool onBox = fMoreBtn->Parent() == this;
  // A placed button that sticks out of the free area still overlaps the line, so one more control
  // has to go.
  if (onBox && !(b.Left >= rect.Left && b.Top >= rect.Top && b.Right <= rect.Right && b.Bottom <= rect.Bottom)) {
    fits = false;
  } else {
    // A button at -1 has not been placed yet.
    switch (fLayoutDirection) {
      case ldVertical:
        fits = k->BoundsRect().Bottom < rect.Bottom &&
               (k->BoundsRect().Bottom < b.Top - fMoreButtonOffset || b.Top == -1);
        break;
      case ldHorizontal:
        fits = k->BoundsRect().Right < rect.Right &&
               (k->BoundsRect().Right < b.Left - fMoreButtonOffset || b.Left == -1);
        break;
      case ldVerticalBottom:
        fits = rect.Top < k->Top() && (b.Bottom + fMoreButtonOffset < k->Top() || b.Top == -1);
        break;
      default:
        fits = rect.Left < k->Left() && (b.Right + fMoreButtonOffset < k->Left() || b.Left == -1);
        break;
    }
  }
  if (fits) return false;
  // Across the line the inner box needs the largest control plus a margin on both sides; along the
  // line the sizes add up.
  const Integer twice = 2 * fLayoutDistance;
  if (Vertical()) {
    fMoreCB->SetWidth(std::max(fMoreCB->Width(), k->Width() + twice));
    fMoreCB->SetHeight(fMoreCB->Height() + k->Height() + fLayoutDistance);
  } else {
    fMoreCB->SetHeight(std::max(fMoreCB->Height(), k->Height() + twice));
    fMoreCB->SetWidth(fMoreCB->Width() + k->Width() + fLayoutDistance);
  }
  // The control leaves this box here, but the caller's list still holds it, which is why
  // PlaceMoreButton checks the parent.
  k->SetParent(fMoreCB);
  k->SetHeight(ControlBoxRowHeight(k));
  auto* w = dynamic_cast<TWinControl*>(k);
  // Top or Left -1 puts it before the ones moved earlier.
  switch (fLayoutDirection) {
    case ldVertical:
      k->SetTop(-1);
      if (w) w->SetTabOrder(0);
      fMoreFrm->SetWidth(std::max(fMoreFrm->Width(), k->Width() + twice));
      break;
    case ldHorizontal:
      k->SetLeft(-1);
      if (w) w->SetTabOrder(0);
      fMoreFrm->SetHeight(std::max(fMoreFrm->Height(), k->Height() + twice));
      break;
    case ldVerticalBottom: fMoreFrm->SetWidth(std::max(fMoreFrm->Width(), k->Width() + twice)); break;
    case ldHorizontalRight: fMoreFrm->SetHeight(std::max(fMoreFrm->Height(), k->Height() + twice)); break;
  }
  return true;
}

// Called after each moved control, so the button follows the shrinking line, and its last position
// is the one that stays.
void TZCLCustControlBox::PlaceMoreButton(const std::vector<TControl*>& list, TControl* moved, const TRect& kr,
                                         const TRect& rect, Integer baseLeft, Integer baseTop) {
  // The end of the last visible control still standing before the moved one; used when the line
  // runs down or to the right.
  Integer a = 0;
  for (TControl* c : list) {
    if (c == moved || c == fMoreBtn || !c->Visible() || c->Parent() != this) continue;
    const TRect cr = c->BoundsRect();
    if (fLayoutDirection == ldVertical && cr.Bottom <= kr.Top) a = std::max(a, cr.Bottom);
    if (fLayoutDirection == ldHorizontal && cr.Right <= kr.Left) a = std::max(a, cr.Right);
  }
  fMoreBtn->SetParent(this);
  fMoreBtn->SetVisible(true);
  switch (fLayoutDirection) {
    // Follows the line at twice the offset but stops at the limit. With a = 58, offset 5 and a
    // limit of 77 it goes to 68.
    case ldVertical: fMoreBtn->SetTop(std::min(a + 2 * fMoreButtonOffset, baseTop)); break;
    case ldHorizontal: fMoreBtn->SetLeft(std::min(a + 2 * fMoreButtonOffset, baseLeft)); break;
    case ldVerticalBottom: fMoreBtn->SetTop(baseTop); break;
    case ldHorizontalRight: fMoreBtn->SetLeft(baseLeft); break;
  }
  const TRect client = ClientRect();
  if (Vertical()) {
    // Just under half the box, set against the far side: a width of 200 without border gives 96,
    // and with a distance of 8 the left edge is 96 as well. The next lines cut it off where an
    // aligned child has taken the side.
    fMoreBtn->SetWidth((Width() - BorderWidth() - 8) / 2);
    fMoreBtn->SetLeft(client.Right - fMoreBtn->Width() - BorderWidth() - fLayoutDistance);
    if (fMoreBtn->Left() + fMoreBtn->Width() > rect.Right) fMoreBtn->SetWidth(rect.Right - fMoreBtn->Left());
  } else {
    fMoreBtn->SetHeight((Height() - BorderWidth() - 8) / 2);
    fMoreBtn->SetTop(client.Bottom - fMoreBtn->Height() - BorderWidth() - fLayoutDistance);
    if (fMoreBtn->Top() + fMoreBtn->Height() > rect.Bottom) fMoreBtn->SetHeight(rect.Bottom - fMoreBtn->Top());
  }
  // The tab order of the first windowed control at or below the button
  // (the last of a row at one height).
  Integer g = -1;
  TWinControl* previous = nullptr;
  for (TControl* c : list) {
    auto* w = dynamic_cast<TWinControl*>(c);
    if (!w || w == fMoreBtn || w->Parent() != this || w->Top() < fMoreBtn->Top()) continue;
    if (g == -1) g = w->TabOrder();
    else if (previous && !(w->Top() > previous->Top())) g = w->TabOrder();
    previous = w;
  }
  // Without such a control 999 is passed, well beyond the orders in use, to put the button at the
  // end.
  fMoreBtn->SetTabOrder(g < 0 ? 999 : g);
}

// [SECTION] the drop-down ----------------------------------------------------------------------------------

void TZCLCustControlBox::ShowMoreForm(rtl::TObject*) {
  // Nothing opens before the first layout with the button, or while the drop-down box is empty.
  if (!fMoreFrm || !fMoreCB || fMoreCB->ControlCount() == 0) return;
  fMoreCB->SetAutoSize(true);
  fMoreCB->Realign();
  fMoreCB->Invalidate();
  const bool vertical = Vertical();
  fMoreCB->SetAlign(vertical ? alTop : alLeft);
  Integer height = 0;
  // Each control counts with its height plus 8, so two controls of 25 give 66.
  for (Integer i = 0; i < fMoreCB->ControlCount(); ++i) height += fMoreCB->Controls(i)->Height() + 8;
  fMoreCB->SetHeight(height);
  fMoreFrm->SetHeight(fMoreCB->Height());
  fMoreFrm->SetWidth(fMoreCB->Width());
  // The position depends on the form's size, so it is worked out after the size is set and applied
  // before Show, and the form does not jump.
  const TRect at = ZCLRect::AbsoluteBoundsRect(fMoreBtn);
  const TPoint p = ZCLRect::GetHappyPosition(at, fMoreFrm->Width(), fMoreFrm->Height(), false);
  fMoreFrm->SetBounds(p.X, p.Y, fMoreFrm->Width(), fMoreFrm->Height());
  fMoreFrm->Show();
}

void TZCLCustControlBox::CloseMoreForm() {
  // Callable at any time, also before the form exists or when it is already closed, so the event
  // handlers need no checks of their own.
  if (fMoreFrm && fMoreFrm->Visible()) fMoreFrm->Close();
}

void TZCLCustControlBox::MoreFormDeactivate(rtl::TObject*) {
  if (fMoreButtonShow) CloseMoreForm();
}

void TZCLCustControlBox::MoreFormKeyDown(rtl::TObject*, Word& key, TShiftState) {
  // 27 is the Escape key.
  if (key == 27) CloseMoreForm();
}

void TZCLCustControlBox::MoreBoxResize(rtl::TObject*) {
  // The destructor clears fMoreCB before it deletes the form, so a resize during that deletion
  // ends here.
  if (!fMoreFrm || !fMoreCB) return;
  // Follows the box along the line only; the size across it is set by FitOrMoveToMoreBox and
  // ShowMoreForm.
  if (Vertical()) fMoreFrm->SetHeight(fMoreCB->Height());
  else fMoreFrm->SetWidth(fMoreCB->Width());
}

void TZCLCustControlBox::AppActionExecute(TBasicAction* action, bool&) {
  if (!fMoreCB || !action) return;
  for (Integer i = 0; i < fMoreCB->ControlCount(); ++i)
    if (fMoreCB->Controls(i)->Action() == action) {
      CloseMoreForm();
      return;
    }
}

// Covers switching to another application while the drop-down is open.
void TZCLCustControlBox::AppDeactivate(rtl::TObject*) { CloseMoreForm(); }

// [SECTION] unit start-up ----------------------------------------------------------------------------------

void TZCLCustControlBox::RegisterMessages() {
  RegisterMessageHandlers<TZCLCustControlBox, TZCLPanel>().Handler(ZtWinMsgStyleChanged,
                                                                   &TZCLCustControlBox::ZtStyleColorsChanged);
}

void InitializeZCLControlBox() {
  // The handlers are bound to the common base class, so the style message reaches the classes
  // derived from it.
  TZCLCustControlBox::RegisterMessages();
  using B = TZCLCustControlBox;
  // A Default sets nothing; it is the value that streaming leaves out, so it has to match the
  // field's initial value. If the two differ, a property saved at its default loads as something
  // else.
  rtl::RegisterPublishedClass<TZCLControlBox, TZCLPanel>()
      .Property(u"LayoutType", &B::LayoutType, &B::SetLayoutType)
      .Default(B::ltAutosize)
      .Property(u"LayoutDirection", &B::LayoutDirection, &B::SetLayoutDirection)
      .Default(B::ldVertical)
      .Property(u"LayoutDistance", &B::LayoutDistance, &B::SetLayoutDistance)
      .Default(8)
      .Property(u"MoreButtonShow", &B::MoreButtonShow, &B::SetMoreButtonShow)
      .Default(false)
      .Property(u"MoreButtonSize", &B::MoreButtonSize, &B::SetMoreButtonSize)
      .Default(18)
      .Property(u"MoreButtonOffset", &B::MoreButtonOffset, &B::SetMoreButtonOffset)
      .Default(5)
      .Property(u"MoreButtonCaption", &B::MoreButtonCaption, &B::SetMoreButtonCaption)
      .Property(u"MoreButtonShortCaption", &B::MoreButtonShortCaption, &B::SetMoreButtonShortCaption);
  // The product control box streams the framework box's properties.
  RegisterClasses({TZCLControlBox::StaticClass(), TZtControlBox::StaticClass()});
}

void FinalizeZCLControlBox() {
  // Takes the classes out of streaming first, then drops the property table and the message
  // handlers they rely on.
  UnRegisterClass(TZtControlBox::StaticClass());
  UnRegisterClass(TZCLControlBox::StaticClass());
  rtl::UnregisterPublishedClass(typeid(TZCLControlBox));
  UnregisterMessageHandlers(typeid(TZCLCustControlBox));
}

}  // namespace zt
