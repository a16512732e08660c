// The list box (VclStdCtrls.h): its items, selection, scrolling and
// painting.
#include "platform/vcl/VclStdCtrls.h"

#include <algorithm>

#include "platform/graphics/GfxDC.h"
#include "platform/graphics/GfxMeasureDevice.h"
#include "platform/rtl/RtlCharacter.h"
#include "platform/rtl/RtlLocale.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclClipboard.h"

namespace vcl {

// ===========================================================================
// List box

namespace {
// The bar takes this strip from the right of the client area. ItemsWidth, Paint, the hit test in
// WndProc and ScrollBarClick all rely on it, and ScrollBarClick also takes it as the height of the
// arrow at either end.
constexpr Integer kScrollBarWidth = 17;
}

// Inserting an unselected flag at the same index keeps later flags beside their strings. The
// current item follows its string: with item 3 current, an insertion at 1 or at 3 makes it 4,
// while one at 4 leaves it at 3.
void TListBoxStrings::InsertItem(Integer index, const String& s, TObject* object) {
  rtl::TStringList::InsertItem(index, s, object);
  auto& sel = fOwner->fSelected;
  if (size_t(index) <= sel.size()) sel.insert(sel.begin() + index, false);
  if (fOwner->fItemIndex >= index) ++fOwner->fItemIndex;
  fOwner->ItemsChanged();
}

// The current index follows its string: in a list of ten with item 5 current, deleting item 2
// makes it 4, and deleting item 5 itself leaves no current item.
void TListBoxStrings::Delete(Integer index) {
  rtl::TStringList::Delete(index);
  auto& sel = fOwner->fSelected;
  if (size_t(index) < sel.size()) sel.erase(sel.begin() + index);
  if (fOwner->fItemIndex == index) fOwner->fItemIndex = -1;
  else if (fOwner->fItemIndex > index) --fOwner->fItemIndex;
  fOwner->ItemsChanged();
}

void TListBoxStrings::Clear() {
  rtl::TStringList::Clear();
  fOwner->fSelected.clear();
  fOwner->fItemIndex = -1;
  fOwner->fAnchor = -1;
  fOwner->fTopIndex = 0;
  fOwner->ItemsChanged();
}

void TListBoxStrings::Exchange(Integer index1, Integer index2) {
  rtl::TStringList::Exchange(index1, index2);
  auto& sel = fOwner->fSelected;
  // Testing the larger index covers both. The flag is copied into a real bool because vector<bool>
  // hands out proxies, and a proxy would show the new value once its slot was overwritten.
  if (size_t(std::max(index1, index2)) < sel.size()) {
    const bool a = sel[size_t(index1)];
    sel[size_t(index1)] = sel[size_t(index2)];
    sel[size_t(index2)] = a;
  }
  fOwner->ItemsChanged();
}

// Changes that the string list reports by this route also end in ItemsChanged, so the flags and
// indexes are fitted to the new count.
void TListBoxStrings::Changed() {
  rtl::TStringList::Changed();
  fOwner->ItemsChanged();
}

TCustomListBox::TCustomListBox(TComponent* owner) : TCustomControl(owner), fItems(new TListBoxStrings(this)) {
  // The mouse capture keeps moves coming while the button is held outside the list, which the drag
  // selection in WndProc needs. The control can be opaque because Paint fills the whole client
  // area first.
  fControlStyle = {csDoubleClicks, csOpaque, csCaptureMouse};
  SetParentColor(false);
  SetColor(clWindow);
  fWidth = 121;
  fHeight = 97;
  SetTabStop(true);
  SetBorderStyle(bsSingle);
}

TCustomListBox::~TCustomListBox() { rtl::FreeObject(fItems); }

void TCustomListBox::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  // The scroll bar is drawn inside the client area (no WS_VSCROLL frame).
  params.Style |= LBS_NOTIFY | LBS_HASSTRINGS;
  if (fSorted) params.Style |= LBS_SORT;
  // Extended selection has an effect only together with multi-select; without it the flag changes
  // no style bit.
  if (fMultiSelect) params.Style |= fExtendedSelect ? LBS_EXTENDEDSEL : LBS_MULTIPLESEL;
  if (fStyle == lbOwnerDrawFixed || fStyle == lbVirtualOwnerDraw) params.Style |= LBS_OWNERDRAWFIXED;
  if (fStyle == lbOwnerDrawVariable) params.Style |= LBS_OWNERDRAWVARIABLE;
  params.WinClassName = u"LISTBOX";
}

// Restores the rules the other methods index by: one flag per item, and current, anchor and top
// indexes below the count. If ten items shrink to four, a current item 5 becomes -1 and a top
// index 7 becomes 3. For an empty list the inner max keeps the upper bound at 0, since std::clamp
// must not get bounds in the wrong order.
void TCustomListBox::ItemsChanged() {
  const Integer n = fItems->Count();
  if (Integer(fSelected.size()) != n) fSelected.resize(size_t(n), false);
  if (fItemIndex >= n) fItemIndex = -1;
  if (fAnchor >= n) fAnchor = -1;
  fTopIndex = std::clamp(fTopIndex, 0, std::max(0, n - 1));
  Invalidate();
}

// Assign copies the strings into the list's own object, so fItems stays the same pointer, bound to
// this control, and the caller keeps its argument.
void TCustomListBox::SetItems(rtl::TStrings* value) { fItems->Assign(value); }

// An index past the end is reported as no item, without altering the field.
Integer TCustomListBox::ItemIndex() const { return fItemIndex < fItems->Count() ? fItemIndex : -1; }

// An index out of range means no current item and raises nothing. In a single-selection list the
// flags mirror the current item, so one flag at most is set; in a multi-select list they are left
// alone. The anchor moves along, so a later Shift range starts here. Neither Click nor
// LBN_SELCHANGE is raised from here; UserSelect does that.
void TCustomListBox::SetItemIndex(Integer value) {
  if (value < -1 || value >= fItems->Count()) value = -1;
  if (!fMultiSelect) {
    std::fill(fSelected.begin(), fSelected.end(), false);
    if (value >= 0) fSelected[size_t(value)] = true;
  }
  fItemIndex = value;
  fAnchor = value;
  if (value >= 0) MakeVisible(value);
  Invalidate();
}

void TCustomListBox::SetMultiSelect(bool value) {
  if (fMultiSelect == value) return;
  fMultiSelect = value;
  // Runs after the field has changed, so SetItemIndex takes its single-selection path and drops
  // all flags but that of the current item. The window is then recreated because the mode is a
  // style bit set in CreateParams.
  if (!value) SetItemIndex(ItemIndex());
  RecreateWnd();
}

// An index outside the list raises an error, whereas a missing flag for a valid item counts as not
// selected.
bool TCustomListBox::Selected(Integer index) const {
  if (index < 0 || index >= fItems->Count())
    throw rtl::EListError(rtl::Format(u"List index out of bounds (%d)", {index}));
  return size_t(index) < fSelected.size() && fSelected[size_t(index)];
}

void TCustomListBox::SetSelected(Integer index, bool value) {
  if (index < 0 || index >= fItems->Count())
    throw rtl::EListError(rtl::Format(u"List index out of bounds (%d)", {index}));
  // With single selection the flag cannot change apart from the current item, so the work goes
  // through SetItemIndex. Deselecting an item that isn't current does nothing. With multi-select
  // the flag changes and the current item stays.
  if (!fMultiSelect) {
    if (value) SetItemIndex(index);
    else if (fItemIndex == index) SetItemIndex(-1);
    return;
  }
  fSelected[size_t(index)] = value;
  Invalidate();
}

Integer TCustomListBox::SelCount() const {
  // -1 tells a single-selection list apart from a multi-select list with nothing selected, which
  // gives 0.
  if (!fMultiSelect) return -1;
  return Integer(std::count(fSelected.begin(), fSelected.end(), true));
}

// In a multi-select list the current item and the anchor survive, so the focus rectangle stays
// where it was.
void TCustomListBox::ClearSelection() {
  if (fMultiSelect) {
    std::fill(fSelected.begin(), fSelected.end(), false);
    Invalidate();
  } else {
    SetItemIndex(-1);
  }
}

void TCustomListBox::SelectAll() {
  // A single-selection list must not have more than one flag set.
  if (!fMultiSelect) return;
  std::fill(fSelected.begin(), fSelected.end(), true);
  Invalidate();
}

void TCustomListBox::SetSorted(bool value) {
  if (fSorted == value) return;
  fSorted = value;
  fItems->SetSorted(value);
  // Sorting can move strings to other indexes without moving their flags, so the old selection and
  // current item would point at the wrong strings and are dropped.
  std::fill(fSelected.begin(), fSelected.end(), false);
  fItemIndex = -1;
  Invalidate();
}

void TCustomListBox::SetStyle(TListBoxStyle value) {
  if (fStyle == value) return;
  fStyle = value;
  // The owner-draw bits are chosen from the style in CreateParams, so a new window is needed to
  // carry them.
  RecreateWnd();
  Invalidate();
}

// Without a set height, the height of a line of text in the control's font is measured on a
// measuring device, so no window is needed. The result isn't stored, so a change of font takes
// effect by itself, at the cost of measuring again in each call.
Integer TCustomListBox::ItemHeight() const {
  if (fItemHeight > 0) return fItemHeight;
  TMeasureDevice device;
  TDeviceContext context(&device);
  TCanvas canvas;
  canvas.SetHandle(&context);
  canvas.SetFont(Font());
  const Integer h = canvas.TextHeight(u"Ag");
  // The canvas lets go of the local context before the locals are destroyed.
  canvas.SetHandle(nullptr);
  return std::max<Integer>(1, h);
}

void TCustomListBox::SetItemHeight(Integer value) {
  // Zero and negative heights are ignored, so a height once set can be replaced here but not
  // returned to the measured one.
  if (value <= 0 || fItemHeight == value) return;
  fItemHeight = value;
  Invalidate();
}

void TCustomListBox::MeasureItem(Integer index, Integer& height) {
  if (OnMeasureItem) OnMeasureItem(this, index, height);
}

// The variable style lets the handler change the common height for this item; a handler that
// leaves it alone keeps the default. The minimum of 1 makes loops that stack items move on even if
// a handler answers 0.
Integer TCustomListBox::HeightOf(Integer index) {
  Integer h = ItemHeight();
  if (fStyle == lbOwnerDrawVariable) MeasureItem(index, h);
  return std::max<Integer>(1, h);
}

// Adds up heights from the first item, not from the top one, and stops as soon as they exceed the
// client height. At 97 pixels and 13 per item, seven items take 91 and fit; the eighth makes 104
// and brings up the bar.
bool TCustomListBox::ScrollBarShown() {
  const Integer h = ClientHeight();
  Integer total = 0;
  for (Integer i = 0; i < fItems->Count(); ++i) {
    total += HeightOf(i);
    if (total > h) return true;
  }
  // Even when all items would fit, a list that is scrolled down keeps its bar so that the hidden
  // first items can be reached.
  return fTopIndex > 0;
}

Integer TCustomListBox::ItemsWidth() {
  return std::max(0, ClientWidth() - (ScrollBarShown() ? kScrollBarWidth : 0));
}

// Counts the items fully visible from the top index; one cut off at the bottom isn't counted. The
// result is at least 1, so paging moves even when an item is taller than the list. With variable
// heights it depends on the scroll position.
Integer TCustomListBox::PageCount() {
  const Integer h = ClientHeight();
  Integer used = 0, n = 0;
  for (Integer i = fTopIndex; i < fItems->Count(); ++i) {
    used += HeightOf(i);
    if (used > h) break;
    ++n;
  }
  return std::max<Integer>(1, n);
}

void TCustomListBox::SetTopIndex(Integer value) {
  const Integer n = fItems->Count();
  value = std::clamp(value, 0, std::max(0, n - 1));
  // Not further than the last page needs.
  Integer last = n, used = 0;
  const Integer h = ClientHeight();
  while (last > 0 && used + HeightOf(last - 1) <= h) used += HeightOf(--last);
  // The loop walked back from the end while whole items still fitted. With 20 items of 13 pixels
  // in 97, seven fit, last is 13, and a request for 18 becomes 13. If the last item alone is too
  // tall, last stays at n and the clamp above decides.
  value = std::min(value, std::max(0, last));
  if (value == fTopIndex) return;
  fTopIndex = value;
  Invalidate();
}

// Scrolls as little as needed. An item above the top becomes the top, within the limit of
// SetTopIndex; for one below, items are dropped from the top until it fits.
void TCustomListBox::MakeVisible(Integer index) {
  if (index < 0 || index >= fItems->Count()) return;
  if (index < fTopIndex) {
    SetTopIndex(index);
    return;
  }
  const Integer h = ClientHeight();
  Integer used = 0;
  for (Integer i = fTopIndex; i <= index; ++i) used += HeightOf(i);
  // With top 0, index 9 and 13 pixels each in 97, used starts at 130; dropping three items leaves
  // 91, so the top becomes 3. Stopping at index shows an item taller than the list from its upper
  // edge.
  Integer top = fTopIndex;
  while (used > h && top < index) used -= HeightOf(top++);
  if (top != fTopIndex) {
    // Needs no check against the last page: the items from top - 1 to index overflowed the list,
    // so the last page starts no earlier than top.
    fTopIndex = top;
    Invalidate();
  }
}

// Coordinates are relative to the top item and aren't clipped. With top 3 and heights of 13, item
// 1 starts at -26. An invalid index gives an empty rectangle.
TRect TCustomListBox::ItemRect(Integer index) {
  if (index < 0 || index >= fItems->Count()) return TRect();
  Integer y = 0;
  if (index >= fTopIndex) {
    for (Integer i = fTopIndex; i < index; ++i) y += HeightOf(i);
  } else {
    for (Integer i = index; i < fTopIndex; ++i) y -= HeightOf(i);
  }
  return TRect(0, y, ItemsWidth(), y + HeightOf(index));
}

// With top 3 and heights of 13, a Y of 30 falls in the third row and gives item 5. A miss,
// including one beside the items or on the scroll bar, gives -1 or, without existing, the item
// count. Y isn't checked against the bottom edge, so a drag below the list finds items further
// down.
Integer TCustomListBox::ItemAtPos(TPoint pos, bool existing) {
  const Integer n = fItems->Count();
  if (pos.X >= 0 && pos.X < ItemsWidth() && pos.Y >= 0) {
    Integer y = 0;
    for (Integer i = fTopIndex; i < n; ++i) {
      const Integer h = HeightOf(i);
      if (pos.Y < y + h) return i;
      y += h;
    }
  }
  return existing ? -1 : n;
}

void TCustomListBox::DrawItem(Integer index, TRect rect, TOwnerDrawState state) {
  if (OnDrawItem && fStyle != lbStandard) {
    OnDrawItem(this, index, rect, state);
    return;
  }
  // In the colours Paint prepared on the canvas (a descendant may have
  // changed them before calling this).
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->FillRect(rect);
  // The background is already filled, so the text is drawn with a clear brush. In a row of 20 with
  // text 13 high it starts 3 pixels down.
  c->Brush()->SetStyle(bsClear);
  const String text = fItems->Strings(index);
  c->TextRect(rect, rect.Left + 2, rect.Top + (rect.Height() - c->TextHeight(u"Ag")) / 2, text);
}

void TCustomListBox::Paint() {
  TCanvas* c = Canvas();
  const TRect r = ClientRect();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(fColor);
  c->FillRect(r);
  const bool focused = fFocusShown || Focused();
  // Drawn as its window stands: a list whose window was left enabled while
  // the control reports itself disabled (a popup's list that never takes
  // the focus) shows normal items.
  const bool enabled = fHandle ? IsWindowEnabled(fHandle) : Enabled();
  const Integer n = fItems->Count();
  Integer y = 0;
  const Integer width = ItemsWidth();
  // Stops at the first item that would start below the client area, so a long list costs no more
  // to paint than its visible part, apart from the scroll bar sums.
  for (Integer i = fTopIndex; i < n && y < r.Bottom; ++i) {
    const TRect item(0, y, width, y + HeightOf(i));
    y = item.Bottom;
    TOwnerDrawState state;
    if (size_t(i) < fSelected.size() && fSelected[size_t(i)]) state.Include(odSelected);
    if (focused && i == fItemIndex) state.Include(odFocused);
    if (!enabled) state.Include(odDisabled);
    // Font and brush are set again for each item, because DrawItem or its handler may have left
    // other values on the canvas.
    c->Font()->Assign(Font());
    const bool selected = state.Contains(odSelected);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(selected ? clHighlight : fColor);
    c->Font()->SetColor(!enabled ? clGrayText : selected ? clHighlightText : Font()->Color());
    DrawItem(i, item, state);
    if (state.Contains(odFocused)) {
      // DrawItem leaves the brush clear, and a handler may leave anything, so the colours are
      // restored before the focus rectangle is drawn.
      c->Brush()->SetStyle(bsSolid);
      c->Brush()->SetColor(state.Contains(odSelected) ? clHighlight : fColor);
      c->Font()->SetColor(state.Contains(odSelected) ? clHighlightText : clWindowText);
      c->DrawFocusRect(item);
    }
  }
  // An empty list still shows that it has the focus, where its first item would be.
  if (focused && n == 0) {
    c->Brush()->SetColor(fColor);
    c->DrawFocusRect(TRect(0, 0, width, ItemHeight()));
  }
  if (ScrollBarShown()) {
    // Arrows at both ends, a thumb in proportion to the page (the look of
    // every scroll bar, the style's when one is active).
    TScrollInfo info;
    // The range is in items, not pixels: 20 items give 0 to 19, with the top index as the
    // position.
    info.nMax = std::max(0, n - 1);
    info.nPage = UINT(std::max(0, PageCount()));
    info.nPos = fTopIndex;
    DrawScrollBar(c->Handle(), LayoutScrollBar(TRect(r.Right - kScrollBarWidth, 0, r.Right, r.Bottom), true, info),
                  enabled, -1);
  }
}

void TCustomListBox::ScrollBarClick(TPoint p) {
  const TRect r = ClientRect();
  const Integer page = PageCount();
  if (p.Y < kScrollBarWidth) SetTopIndex(fTopIndex - 1);
  else if (p.Y >= r.Bottom - kScrollBarWidth) SetTopIndex(fTopIndex + 1);
  else {
    const Integer n = fItems->Count();
    const Integer track = r.Height() - 2 * kScrollBarWidth;
    // Paint's thumb position is worked out again from the same values. With a height of 134, 20
    // items, a page of 5 and top 6, the track is 100, the thumb 25 and the free part 75, so the
    // thumb starts at 17 + 75 * 6 / 15 = 47. A press at 40 pages up to 1; one at 60, on the thumb
    // or below it, pages down to 11. SetTopIndex keeps the target in range.
    const Integer thumbTop =
        kScrollBarWidth + (track - track * std::min(page, n) / std::max<Integer>(1, n)) * fTopIndex /
                              std::max<Integer>(1, n - page);
    SetTopIndex(p.Y < thumbTop ? fTopIndex - page : fTopIndex + page);
  }
}

// The common path for selections made with mouse and keyboard. It applies the rules of the
// selection mode, scrolls the item into view and then reports a change. The toggle flag is true
// for a press or the space bar and false for drags and arrow keys, which must not flip items they
// pass.
void TCustomListBox::UserSelect(Integer index, TShiftState shift, bool toggle) {
  const Integer n = fItems->Count();
  if (n == 0) return;
  index = std::clamp(index, 0, n - 1);
  const Integer oldIndex = fItemIndex;
  // Whether the selection changed follows from the step where it touches
  // one item (a list of one selection is its current item); where it is set
  // anew, it is compared with what it was.
  bool changed = false;
  if (!fMultiSelect) {
    SetItemIndex(index);
  } else if (!fExtendedSelect) {
    fItemIndex = index;
    if (toggle) {
      fSelected[size_t(index)] = !fSelected[size_t(index)];
      changed = true;
    }
  } else if (shift.Contains(ssShift)) {
    const std::vector<bool> before = fSelected;
    // The anchor stays put during a Shift selection, so the range can grow and shrink around it:
    // with anchor 3, item 6 selects 3 to 6 and then item 1 selects 1 to 3. With Ctrl held too, the
    // range is added to the earlier selection.
    if (fAnchor < 0) fAnchor = index;
    if (!shift.Contains(ssCtrl)) std::fill(fSelected.begin(), fSelected.end(), false);
    for (Integer i = std::min(fAnchor, index); i <= std::max(fAnchor, index); ++i) fSelected[size_t(i)] = true;
    fItemIndex = index;
    changed = fSelected != before;
  } else if (shift.Contains(ssCtrl)) {
    fItemIndex = index;
    fAnchor = index;
    if (toggle) {
      fSelected[size_t(index)] = !fSelected[size_t(index)];
      changed = true;
    }
  } else {
    const std::vector<bool> before = fSelected;
    std::fill(fSelected.begin(), fSelected.end(), false);
    fSelected[size_t(index)] = true;
    fItemIndex = index;
    fAnchor = index;
    changed = fSelected != before;
  }
  MakeVisible(index);
  Invalidate();
  // A move of the current item counts as a change even if no flag changed; picking the sole
  // selected item again reports nothing. The parent's window gets its notification before Click
  // runs, and Click runs even without windows.
  if (changed || fItemIndex != oldIndex) {
    if (fHandle && fParent && fParent->HandleAllocated())
      SendMessage(fParent->Handle(), WM_COMMAND, MakeWParam(GetDlgCtrlID(fHandle), LBN_SELCHANGE), LPARAM(fHandle));
    Click();
  }
}

void TCustomListBox::WndProc(TMessage& message) {
  // Taken before the message is handled, so it is the old count for a message that adds or deletes
  // items.
  const Integer n = fItems->Count();
  switch (message.Msg) {
    case WM_GETDLGCODE:
      // Tells a dialog to leave arrow keys and characters to the list instead of using them for
      // navigation.
      message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
      return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (!Focused() && CanFocus()) SetFocus();
      const TPoint p(XFromLParam(message.LParam), YFromLParam(message.LParam));
      // Handled before the inherited mouse handling, so a press on the bar selects nothing.
      if (ScrollBarShown() && p.X >= ClientWidth() - kScrollBarWidth) {
        ScrollBarClick(p);
        message.Result = 0;
        return;
      }
      TCustomControl::WndProc(message);
      const Integer index = ItemAtPos(p, true);
      // The second press of a double click doesn't select again, or it would flip back an item
      // toggled by the first.
      if (index >= 0 && message.Msg == WM_LBUTTONDOWN) UserSelect(index, KeyboardStateToShiftState(), true);
      // The list's own double click (the list box takes no click events
      // from the control's default handling).
      if (message.Msg == WM_LBUTTONDBLCLK) DblClick();
      return;
    }
    case WM_MOUSEMOVE:
      // Dragging with the button down moves the current item (not in the
      // toggling kind of multi-select).
      if (fControlState.Contains(csLButtonDown) && (!fMultiSelect || fExtendedSelect)) {
        const TPoint p(XFromLParam(message.LParam), YFromLParam(message.LParam));
        // Above the upper edge, each mouse move scrolls up by one item and the new top item is
        // selected.
        if (p.Y < 0) SetTopIndex(fTopIndex - 1);
        // An X of 0 keeps the drag working when the pointer strays sideways. Below the last item
        // ItemAtPos gives n, which the next test rejects.
        const Integer index = p.Y < 0 ? fTopIndex : ItemAtPos(TPoint(0, p.Y), false);
        if (index >= 0 && index < n && index != fItemIndex)
          UserSelect(index, fMultiSelect ? TShiftState{ssShift} : TShiftState{}, false);
      }
      break;
    case WM_KEYDOWN: {
      // The inherited handling comes first so that a key handler can use up the key by setting it
      // to 0.
      TCustomControl::WndProc(message);
      const Word key = Word(message.WParam);
      if (key == 0 || n == 0) return;
      const Integer current = fItemIndex < 0 ? -1 : fItemIndex;
      Integer next = -2;
      switch (key) {
        case VK_UP: next = current - 1; break;
        case VK_DOWN: next = current + 1; break;
        case VK_HOME: next = 0; break;
        case VK_END: next = n - 1; break;
        // A page step keeps one item in common with the previous page: with a page of 7, item 10
        // goes to 4 or 16.
        case VK_PRIOR: next = current - std::max<Integer>(1, PageCount() - 1); break;
        case VK_NEXT: next = current + std::max<Integer>(1, PageCount() - 1); break;
        case VK_SPACE:
          // Adding Ctrl makes UserSelect toggle this one item in extended mode instead of
          // replacing the selection.
          if (fMultiSelect && current >= 0) UserSelect(current, KeyboardStateToShiftState() + TShiftState{ssCtrl}, true);
          return;
        default: return;
      }
      // Brings steps past either end back into the list. With no current item, Down gives 0 and Up
      // gives -2, which becomes 0 too.
      next = std::clamp(next, 0, n - 1);
      TShiftState shift = KeyboardStateToShiftState();
      if (fMultiSelect && !fExtendedSelect) {
        // In the toggling mode the keys move just the focus; the flags stay, and no change is
        // reported.
        fItemIndex = next;
        MakeVisible(next);
        Invalidate();
      } else if (next != current || (fMultiSelect && !shift.Contains(ssShift))) {
        // Ctrl is taken out so that a movement key selects rather than merely moving. In extended
        // mode a key without Shift gets here even at the end of the list, which reduces the
        // selection to the current item.
        UserSelect(next, shift - TShiftState{ssCtrl}, false);
      }
      return;
    }
    case WM_MOUSEWHEEL:
      // The high word is read as signed: 0xFF88 is -120 and scrolls down. The sign alone counts,
      // so a message moves three items whatever its distance.
      SetTopIndex(fTopIndex + (SmallInt(HiWord(message.WParam)) > 0 ? -3 : 3));
      message.Result = 1;
      return;
    case WM_SIZE:
      TCustomControl::WndProc(message);
      // A taller window may fit more items, so the same top index is put through the last-page
      // limit again.
      SetTopIndex(fTopIndex);
      Invalidate();
      return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // Cleared before the inherited handling runs, since DefaultHandler may then set it for
      // WM_SETFOCUS.
      fFocusShown = false;
      Invalidate();
      break;
    case LB_SELECTSTRING: {
      const auto* text = reinterpret_cast<const rtl::Char*>(message.LParam);
      const Integer start = Integer(message.WParam);
      Integer found = LB_ERR;
      if (text && n > 0) {
        const String prefix = rtl::AnsiUpperCase(text);
        // -1, or 0xFFFF (a 16-bit -1): from the top.
        const Integer from = start >= 0 && start < n && start != 0xFFFF ? start + 1 : 0;
        // Looks at all items once, wrapping at the end, and ignores case. In a list of five, start
        // 3 gives the order 4, 0, 1, 2, 3, so the starting item comes last; start 4 makes from 5,
        // which wraps to 0.
        for (Integer k = 0; k < n; ++k) {
          const Integer i = (from + k) % n;
          if (rtl::AnsiUpperCase(fItems->Strings(i)).starts_with(prefix)) {
            found = i;
            break;
          }
        }
      }
      if (found != LB_ERR) {
        SetItemIndex(found);
        MakeVisible(found);
      }
      message.Result = found;
      return;
    }
    case LB_GETCOUNT:
      message.Result = n;
      return;
    case LB_GETCURSEL:
      message.Result = ItemIndex();
      return;
    case LB_SETCURSEL:
      // The cast through a signed type lets -1 arrive as -1, which clears the current item. No
      // change is reported to the parent.
      SetItemIndex(Integer(NativeInt(message.WParam)));
      message.Result = ItemIndex();
      return;
    case LB_GETSEL: {
      const Integer i = Integer(NativeInt(message.WParam));
      message.Result = (i >= 0 && i < n) ? (Selected(i) ? 1 : 0) : LB_ERR;
      return;
    }
    case LB_SETSEL: {
      const Integer i = Integer(message.LParam);
      // The index comes in LParam and the state in WParam; index -1 addresses all items.
      if (i == -1) {
        for (Integer k = 0; k < n; ++k) SetSelected(k, message.WParam != 0);
      } else if (i >= 0 && i < n) {
        SetSelected(i, message.WParam != 0);
      }
      message.Result = 0;
      return;
    }
    case LB_GETTOPINDEX:
      message.Result = fTopIndex;
      return;
    case LB_SETTOPINDEX:
      SetTopIndex(Integer(message.WParam));
      message.Result = 0;
      return;
    case LB_GETITEMHEIGHT:
      message.Result = HeightOf(Integer(message.WParam));
      return;
    case LB_SETITEMHEIGHT:
      SetItemHeight(LoWord(NativeUInt(message.LParam)));
      message.Result = 0;
      return;
    case LB_GETITEMRECT:
      if (auto* r = reinterpret_cast<TRect*>(message.LParam)) *r = ItemRect(Integer(message.WParam));
      message.Result = (Integer(message.WParam) >= 0 && Integer(message.WParam) < n) ? 1 : LB_ERR;
      return;
    case LB_ITEMFROMPOINT: {
      const Integer i = ItemAtPos(TPoint(XFromLParam(message.LParam), YFromLParam(message.LParam)), false);
      // A miss gives the last item in the low word and 1 in the high word: with five items, 4 and
      // 1. An empty list gives 0 and 1.
      message.Result = i < n ? i : MakeLParam(std::max(0, n - 1), 1);
      return;
    }
    case LB_GETTEXTLEN: {
      const Integer i = Integer(message.WParam);
      message.Result = (i >= 0 && i < n) ? Integer(fItems->Strings(i).size()) : LB_ERR;
      return;
    }
    case LB_ADDSTRING:
      if (const auto* text = reinterpret_cast<const rtl::Char*>(message.LParam)) message.Result = fItems->Add(text);
      return;
    case LB_DELETESTRING: {
      const Integer i = Integer(message.WParam);
      if (i >= 0 && i < n) fItems->Delete(i);
      // The index is judged by the count before the deletion, while the answer is the count after
      // it. Deleting the last of five items therefore returns 4, not an error.
      message.Result = i >= 0 && i < n ? fItems->Count() : LB_ERR;
      return;
    }
    case LB_RESETCONTENT:
      fItems->Clear();
      message.Result = 0;
      return;
    default:
      break;
  }
  TCustomControl::WndProc(message);
}

void TCustomListBox::DefaultHandler(TMessage& message) {
  // What the window's own procedure does with the focus: the list draws as
  // focused (also when the message is handed here without the focus).
  if (message.Msg == WM_SETFOCUS || message.Msg == WM_KILLFOCUS) {
    fFocusShown = message.Msg == WM_SETFOCUS;
    Invalidate();
  }
  TCustomControl::DefaultHandler(message);
}

}  // namespace vcl
