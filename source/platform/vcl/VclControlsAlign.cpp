// Alignment and anchors: a control's Align, Anchors and AutoSize, and
// how a window control lays out and scales its children.
#include "platform/vcl/VclControls.h"

#include <algorithm>
#include <unordered_map>

#include "platform/graphics/GfxDC.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclActnList.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclMenus.h"
#include "platform/vcl/VclControlsInternal.h"

namespace vcl {

// ===========================================================================
// TControl

void TControl::SetAlign(TAlign value) {
  if (fAlign == value) return;
  const TAlign old = fAlign;
  fAlign = value;
  // A new alignment replaces the anchors with the edges it holds on to, so anchors set earlier are
  // lost; alNone and alCustom get left and top. A caller that wants other anchors has to set them
  // after Align.
  fAnchors = TAnchors{akLeft, akTop};
  switch (value) {
    case alTop: fAnchors = {akLeft, akTop, akRight}; break;
    case alBottom: fAnchors = {akLeft, akRight, akBottom}; break;
    case alLeft: fAnchors = {akLeft, akTop, akBottom}; break;
    case alRight: fAnchors = {akRight, akTop, akBottom}; break;
    case alClient: fAnchors = {akLeft, akTop, akRight, akBottom}; break;
    default: break;
  }
  if (old != alNone || value != alNone) RequestAlign();
  UpdateAnchorRules();
}

// Changing the anchors moves nothing by itself: UpdateAnchorRules takes the present bounds as the
// new starting point, and the next layout of the parent works from there.
void TControl::SetAnchors(TAnchors value) {
  if (fAnchors == value) return;
  fAnchors = value;
  UpdateAnchorRules();
}

void TControl::SetAlignWithMargins(bool value) {
  if (AlignWithMargins() == value) return;
  if (value) fControlStyle.Include(csAlignWithMargins);
  else fControlStyle.Exclude(csAlignWithMargins);
  RequestAlign();
}

void TControl::SetAutoSize(bool value) {
  if (fAutoSize == value) return;
  fAutoSize = value;
  if (value) AdjustSize();
}

bool TControl::CanAutoSize(Integer&, Integer&) { return false; }

// Asks CanAutoSize for the wanted size and calls SetBounds only when it differs from the present
// one. That comparison ends the circle AlignControl, AdjustSize, SetBounds, Realign once the size
// has settled.
void TControl::AdjustSize() {
  if (!fAutoSize || ComponentState().Contains(csLoading)) return;
  Integer w = fWidth, h = fHeight;
  if (CanAutoSize(w, h) && (w != fWidth || h != fHeight)) SetBounds(fLeft, fTop, w, h);
}

void TControl::RequestAlign() {
  if (fParent) fParent->AlignControl(this);
}

// Records the bounds and the parent's client size that ApplyAnchors later measures from. While the
// parent is aligning nothing is recorded: SetBounds called from ApplyAnchors comes back here, and
// a new record at each step would let rounding losses and widths cut to 0 pile up.
void TControl::UpdateAnchorRules() {
  if (!fParent || fParent->fControlState.Contains(csAligning) || fAlign != alNone) return;
  fAnchorBounds = BoundsRect();
  const TRect pc = fParent->ClientRect();
  fAnchorParentSize = TSize(pc.Width(), pc.Height());
  fAnchorsValid = true;
}

// Works from the recorded bounds, not the present ones, so a parent that shrinks and grows back
// returns the control to where it was. Left and top anchors alone need no work, as the position is
// already relative to that corner.
void TControl::ApplyAnchors(TSize parentSize) {
  if (!fAnchorsValid || fAlign != alNone) return;
  if (fAnchors == TAnchors{akLeft, akTop}) return;
  const TRect b = fAnchorBounds;
  auto axis = [](Integer pos, Integer size, Integer oldParent, Integer newParent, bool near, bool far, Integer& newPos,
                 Integer& newSize) {
    newPos = pos;
    newSize = size;
    const Integer delta = newParent - oldParent;
    if (near && far) {
      // Held at both ends, the size takes the whole change: a width of 50 in a parent going from
      // 200 to 260 becomes 110. Going from 200 to 100 would give -50, which is cut to 0.
      newSize = std::max(0, size + delta);
    } else if (far) {
      newPos = pos + delta;
    } else if (!near && oldParent > 0) {
      // Held at neither end, the centre keeps its share of the parent. Position 40 and size 20 in
      // a parent going from 100 to 200 give (80 + 20) * 200 / 200 = 100 for the centre, less 10,
      // so 90. The product is taken in 64 bits, and an old parent size of 0 is left out because it
      // is the divisor.
      newPos = Integer((Int64(pos) * 2 + size) * newParent / (Int64(oldParent) * 2)) - size / 2;
    }
  };
  Integer x, w, y, h;
  axis(b.Left, b.Width(), fAnchorParentSize.cx, parentSize.cx, fAnchors.Contains(akLeft), fAnchors.Contains(akRight),
       x, w);
  axis(b.Top, b.Height(), fAnchorParentSize.cy, parentSize.cy, fAnchors.Contains(akTop), fAnchors.Contains(akBottom),
       y, h);
  SetBounds(x, y, w, h);
}

// ===========================================================================
// TWinControl

// --- layout -------------------------------------------------------------------------------

void TWinControl::DisableAlign() { ++fAlignLevel; }

// Calls pair with DisableAlign and may nest. Requests made in between leave just the
// csAlignmentNeeded mark, so the outermost call does a single Realign however many there were.
void TWinControl::EnableAlign() {
  if (fAlignLevel > 0) --fAlignLevel;
  if (fAlignLevel == 0 && fControlState.Contains(csAlignmentNeeded)) Realign();
}

void TWinControl::Realign() { AlignControl(nullptr); }

// While alignment is disabled or the control is loading, the request is only marked for later.
// Otherwise the level is raised during the layout, so requests from children being placed end up
// as marks too instead of starting a layout within the layout.
void TWinControl::AlignControl(TControl* control) {
  if (ComponentState().Contains(csDestroying)) return;
  if (fAlignLevel != 0 || ComponentState().Contains(csLoading)) {
    fControlState.Include(csAlignmentNeeded);
    return;
  }
  DisableAlign();
  try {
    TRect rect = ClientRect();
    AlignControls(control, rect);
  } catch (...) {
    fControlState.Exclude(csAlignmentNeeded);
    --fAlignLevel;
    throw;
  }
  // Drops the marks the children left while being placed, since this pass has dealt with them. The
  // level goes down directly and not through EnableAlign, which could start another Realign.
  fControlState.Exclude(csAlignmentNeeded);
  --fAlignLevel;
  // Comes after the level is back down: the children now have their places, and a change of size
  // here may lay them out again.
  if (AutoSize()) AdjustSize();
}

void TWinControl::AdjustClientRect(TRect& rect) {
  rect.Left += fPadding->Left();
  rect.Top += fPadding->Top();
  rect.Right -= fPadding->Right();
  rect.Bottom -= fPadding->Bottom();
}

namespace {

// Whether c1 goes before c2 among the controls of one alignment.
bool AlignsBefore(TControl* c1, TControl* c2, TAlign align) {
  switch (align) {
    case alTop: return c1->Top() < c2->Top();
    // Compares the far edges, as bottom and right controls stack inwards from there. Equal edges
    // count as before, so of two such controls the one inserted later goes first; for top and left
    // it goes after.
    case alBottom: return c1->Top() + c1->Height() >= c2->Top() + c2->Height();
    case alLeft: return c1->Left() < c2->Left();
    case alRight: return c1->Left() + c1->Width() >= c2->Left() + c2->Width();
    default: return false;
  }
}

}  // namespace

// Builds the visible controls of one alignment by insertion, in order of position, and then places
// them one by one. The given control enters the list first, so at an equal Top or Left it stays
// ahead of the others. For alClient and alCustom AlignsBefore is false throughout, which leaves
// the child order.
void TWinControl::DoAlign(TControl* control, TAlign align, TRect& rect) {
  std::vector<TControl*> list;
  auto counts = [&](TControl* c) { return c->fAlign == align && c->fVisible; };
  if (control && counts(control)) list.push_back(control);
  for (TControl* c : fControls) {
    if (c == control || !counts(c)) continue;
    size_t j = 0;
    while (j < list.size() && !AlignsBefore(c, list[j], align)) ++j;
    list.insert(list.begin() + Integer(j), c);
  }
  for (TControl* c : list) PlaceAligned(c, align, rect);
}

void TWinControl::PlaceAligned(TControl* c, TAlign align, TRect& rect) {
  const bool margins = c->AlignWithMargins();
  const Integer ml = margins ? c->fMargins->Left() : 0, mt = margins ? c->fMargins->Top() : 0;
  const Integer mr = margins ? c->fMargins->Right() : 0, mb = margins ? c->fMargins->Bottom() : 0;
  Integer left = rect.Left + ml, top = rect.Top + mt;
  Integer width = rect.Width() - ml - mr, height = rect.Height() - mt - mb;
  switch (align) {
    case alTop:
    case alBottom:
      height = c->fHeight;
      if (align == alBottom) top = rect.Bottom - mb - height;
      break;
    case alLeft:
    case alRight:
      width = c->fWidth;
      if (align == alRight) left = rect.Right - mr - width;
      break;
    case alCustom:
      left = c->fLeft;
      top = c->fTop;
      width = c->fWidth;
      height = c->fHeight;
      CustomAlignPosition(c, left, top, width, height, rect);
      break;
    default:
      break;
  }
  // A margin larger than the room left would make the size negative, so it is cut to 0.
  c->SetBounds(left, top, std::max(0, width), std::max(0, height));
  // The size the control took (its constraints may have had a say).
  switch (align) {
    // Takes the used strip off the free rectangle for the controls that follow. With margins of 3
    // and a height of 20 the top moves from 0 to 26, but not past the bottom. Client and custom
    // controls take nothing, so several client-aligned ones cover the same area.
    case alTop: rect.Top = std::min(rect.Bottom, rect.Top + mt + c->fHeight + mb); break;
    case alBottom: rect.Bottom = std::max(rect.Top, rect.Bottom - mt - c->fHeight - mb); break;
    case alLeft: rect.Left = std::min(rect.Right, rect.Left + ml + c->fWidth + mr); break;
    case alRight: rect.Right = std::max(rect.Left, rect.Right - ml - c->fWidth - mr); break;
    default: break;
  }
}

void TWinControl::AlignControls(TControl* control, TRect& rect) {
  if (fControls.empty()) return;
  AdjustClientRect(rect);
  const TRect client = ClientRect();
  WhileAligning([&] {
    // The order decides who gets the corners: top and bottom controls span the full width, left
    // and right ones share the height between them, and client controls get what remains.
    for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient, alCustom}) DoAlign(control, a, rect);
    const TSize size(client.Width(), client.Height());
    // Anchors use the full client size without the padding, the same measure UpdateAnchorRules
    // recorded. The loop runs over a copy, so a change to the child list during SetBounds does not
    // disturb it.
    for (TControl* c : std::vector<TControl*>(fControls))
      if (c->fAlign == alNone && c->fVisible) c->ApplyAnchors(size);
  });
}

bool TWinControl::CanAutoSize(Integer& newWidth, Integer& newHeight) {
  if (fControls.empty()) return false;
  Integer right = 0, bottom = 0;
  for (TControl* c : fControls) {
    if (!c->fVisible) continue;
    const bool margins = c->AlignWithMargins();
    const Integer mr = margins ? c->fMargins->Right() : 0, mb = margins ? c->fMargins->Bottom() : 0;
    // A control stretched across the width by its alignment says nothing about the width needed,
    // so it is left out here; the same goes for the height below.
    if (c->fAlign != alTop && c->fAlign != alBottom && c->fAlign != alClient)
      right = std::max(right, c->fLeft + c->fWidth + mr);
    if (c->fAlign != alLeft && c->fAlign != alRight && c->fAlign != alClient)
      bottom = std::max(bottom, c->fTop + c->fHeight + mb);
  }
  const TRect client = ClientRect();
  const Integer frameW = fWidth - client.Width(), frameH = fHeight - client.Height();
  // An aligned control keeps the extent its alignment gives it: a control
  // aligned to the top or bottom fits only its height, one aligned left or
  // right only its width, a client-aligned one neither.
  if (fAlign != alTop && fAlign != alBottom && fAlign != alClient) newWidth = right + fPadding->Right() + frameW;
  if (fAlign != alLeft && fAlign != alRight && fAlign != alClient) newHeight = bottom + fPadding->Bottom() + frameH;
  return true;
}

void TWinControl::ChangeScale(Integer m, Integer d, bool isDpiChange) {
  // Children, padding and own bounds change one after the other. With alignment held back, no
  // layout mixes scaled and unscaled sizes, and EnableAlign makes up for the requests at the end,
  // also when an exception passes through.
  DisableAlign();
  try {
    for (TControl* c : std::vector<TControl*>(fControls)) c->ChangeScale(m, d, isDpiChange);
    // Written straight to the fields. A padding of 3 scaled by 3 / 2 is 4.5 and becomes 5.
    fPadding->fLeft = MulDivInt(fPadding->fLeft, m, d);
    fPadding->fTop = MulDivInt(fPadding->fTop, m, d);
    fPadding->fRight = MulDivInt(fPadding->fRight, m, d);
    fPadding->fBottom = MulDivInt(fPadding->fBottom, m, d);
    TControl::ChangeScale(m, d, isDpiChange);
  } catch (...) {
    EnableAlign();
    throw;
  }
  EnableAlign();
}

}  // namespace vcl
