/*
 * Edits the current cell of a grid in place: LoadCellContents pulls the cell's mask, text and
 * limit from the grid, PlaceAt shows the field over the cell, and Change hands typed text back
 * through FlushEditorText. Keys are first offered to the grid or its handlers, so that moving
 * between cells works while the editor has the focus. The list variant adds a button that drops a
 * popup list or fires a callback. LoadCellContents must run for a cell before its button is used,
 * since it sets fEditStyle and fActiveList, on which painting, mouse and key handling depend. The
 * popup never holds the keyboard focus; the editor passes keys on to it while fListVisible is set.
 */
#include "zt/zvcl/uVclGridsEdit.h"

#include <algorithm>

#include "platform/graphics/GfxCanvas.h"
#include "platform/graphics/GfxColors.h"
#include "platform/graphics/GfxDC.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclDialogs.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclWindows.h"

namespace zt {

using namespace vcl;

TZVclInplaceEdit::TZVclInplaceEdit(TComponent* owner) : TCustomMaskEdit(owner) {
  SetParentCtl3DOff();
}

// The editor starts hidden, borderless and outside the tab order; PlaceAt is what makes it
// visible.
void TZVclInplaceEdit::SetParentCtl3DOff() {
  SetTabStop(false);
  SetBorderStyle(bsNone);
  SetVisible(false);
}

void TZVclInplaceEdit::LoadCellContents() {
  // The old text goes before the mask changes, so the previous cell's text never meets the new
  // cell's mask.
  SetText(u"");
  SetEditMask(fGrid->QueryEditMask(fGrid->Col(), fGrid->Row()));
  SetText(fGrid->QueryEditText(fGrid->Col(), fGrid->Row()));
  fEditLimit = fGrid->QueryEditLimit();
  // A mask sets its own length (its places, literals among them); the
  // field's size counts UTF-16 units without literals: typed text never
  // takes more than the field holds, a character whole or not at all.
  if (!IsMasked()) SetMaxLength(fEditLimit < 0 ? 0 : fEditLimit);
  SetTextCapacity(fEditLimit < 0 ? 0 : fEditLimit);
  // A limit of -1 means a read-only cell. For the length settings above, any negative limit
  // becomes 0.
  SetReadOnly(fEditLimit == -1);
}

// Shows the editor over a cell, or hides it when the rectangle is empty, as for a cell with no
// visible area.
void TZVclInplaceEdit::PlaceAt(const TRect& loc, bool redraw) {
  if (loc.IsEmpty()) {
    HideEditor();
    return;
  }
  HandleNeeded();
  if (!Visible()) redraw = true;
  (void)redraw;
  SetBounds(loc.Left, loc.Top, loc.Width(), loc.Height());
  SetVisible(true);
  Invalidate();
  // The focus moves in only if the grid has it, so placing the editor never pulls the focus from
  // another control.
  if (fGrid && fGrid->Focused() && CanFocus()) SetFocus();
}

void TZVclInplaceEdit::HideEditor() {
  if (!Visible()) return;
  // The focus has to be read before hiding, because a hidden window loses it and the test would
  // then fail. The grid gets it back, so the keyboard stays with the grid.
  const bool hadFocus = HandleAllocated() && Focused();
  SetVisible(false);
  if (hadFocus && fGrid && fGrid->CanFocus()) fGrid->SetFocus();
}

void TZVclInplaceEdit::Deselect() {
  SetSelStart(Integer(Text().size()));
}

bool TZVclInplaceEdit::PosEqual(const TRect& rect) { return BoundsRect() == rect; }

bool TZVclInplaceEdit::EditorVisible() { return Visible(); }

bool TZVclInplaceEdit::EditCanModify() { return fGrid && fGrid->CanEditorModify(); }

void TZVclInplaceEdit::Change() {
  TCustomMaskEdit::Change();
  // While the editor is visible, each change goes to the grid at once. Changes made while it is
  // hidden are not written back.
  if (fGrid && Visible()) fGrid->FlushEditorText();
}

void TZVclInplaceEdit::KeyDown(Word& key, TShiftState shift) {
  if (!fGrid) {
    TCustomMaskEdit::KeyDown(key, shift);
    return;
  }
  // Left, Right, Home and End leave the cell only under goAlwaysShowEditor, and then only with
  // Ctrl or at the matching end of the text.
  const bool forward = fGrid->Options().Contains(goAlwaysShowEditor);
  const Integer len = Integer(Text().size());
  const Integer selStart = SelStart(), selEnd = SelStart() + SelLength();
  // With "abc", this holds when the caret is at 3 and either nothing or the whole text is
  // selected. A selection from 1 to 3 fails, so the key first acts inside the text.
  const bool atRight = CaretPos() == len && (selStart == 0 || selStart == selEnd) && selEnd == len;
  const bool atLeft = CaretPos() == 0 && selStart == 0 && (selEnd == 0 || selEnd == len);
  // Zeroing the key marks it as used: the tail of this method then skips both the grid's OnKeyDown
  // and the edit's own handling.
  auto sendToGrid = [&] {
    fGrid->KeyDown(key, shift);
    key = 0;
  };
  switch (key) {
    case VK_TAB:
      if (!shift.Contains(ssAlt)) sendToGrid();
      break;
    case VK_ESCAPE:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_UP:
    case VK_DOWN: sendToGrid(); break;
    case VK_END:
    case VK_RIGHT:
      if (forward && (shift.Contains(ssCtrl) || atRight)) sendToGrid();
      break;
    case VK_HOME:
    case VK_LEFT:
      if (forward && (shift.Contains(ssCtrl) || atLeft)) sendToGrid();
      break;
    case VK_INSERT:
      // Plain Insert belongs to the grid. Shift+Insert is the paste key, so it is dropped when the
      // cell may not change.
      if (shift.Empty())
        sendToGrid();
      else if (shift == TShiftState{ssShift} && !EditCanModify())
        key = 0;
      break;
    case VK_DELETE:
      if (shift.Contains(ssCtrl))
        sendToGrid();
      else if (!EditCanModify())
        key = 0;
      break;
    case VK_F2:
      if (fGrid->OnKeyDown) fGrid->OnKeyDown(fGrid, key, shift);
      // The key is tested again because the handler may have cleared or replaced it. F2 then drops
      // the selection and puts the caret at the end, and never reaches the inherited code.
      if (key == VK_F2) {
        Deselect();
        key = 0;
      }
      return;
    default: break;
  }
  if (key != 0) {
    if (fGrid->OnKeyDown) fGrid->OnKeyDown(fGrid, key, shift);
    if (key != 0) TCustomMaskEdit::KeyDown(key, shift);
  }
}

void TZVclInplaceEdit::KeyUp(Word& key, TShiftState shift) {
  if (fGrid)
    fGrid->KeyUp(key, shift);
  else
    TCustomMaskEdit::KeyUp(key, shift);
}

// The grid sees the character first and may change it. Control characters below 32 skip the
// EditorAcceptsKey test, so Backspace still works in a cell that takes, say, digits only.
void TZVclInplaceEdit::KeyPress(rtl::Char& key) {
  if (fGrid) {
    fGrid->KeyPress(key);
    if (key >= 32 && !fGrid->EditorAcceptsKey(key)) {
      MessageBeep(MB_OK);
      key = 0;
    }
  }
  switch (key) {
    // Tab and Escape also arrive as characters after their key-down; they are dropped here so the
    // edit does nothing with them.
    case 9:
    case 27: key = 0; break;
    case 13: {
      const Integer len = Integer(Text().size());
      // Enter toggles: with the whole text selected it puts the caret at the end, otherwise it
      // selects everything.
      if (SelStart() == 0 && SelLength() == len)
        Deselect();
      else
        SelectAll();
      key = 0;
      break;
    }
    default:
      // These are the characters that alter text: Backspace (8), Ctrl+V (22), Ctrl+X (24) and the
      // printable ones. Ctrl+C (3) is not among them, so copying works in a cell that can't be
      // changed.
      if ((key == 8 || key == 22 || key == 24 || key >= 32) && !EditCanModify()) key = 0;
      break;
  }
  if (key != 0) TCustomMaskEdit::KeyPress(key);
}

void TZVclInplaceEdit::DblClick() {
  if (fGrid)
    fGrid->DblClick();
  else
    TCustomMaskEdit::DblClick();
}

void TZVclInplaceEdit::WndProc(vcl::TMessage& m) {
  switch (m.Msg) {
    case WM_GETDLGCODE:
      TCustomMaskEdit::WndProc(m);
      // Without this flag dialog navigation would take Tab before KeyDown could send it to the
      // grid. The inherited call runs first because its result is extended, not replaced.
      if (fGrid && fGrid->Options().Contains(goTabs)) m.Result |= DLGC_WANTTAB;
      return;
    case CM_WANTSPECIALKEY:
      // Enter is the editing grid's, as when the grid itself has the focus:
      // it writes the cell, and never goes past the typed text to the
      // form's default button.
      if (fGrid && m.WParam == VK_RETURN && fGrid->Options().Contains(goEditing)) {
        m.Result = 1;
        return;
      }
      break;
    case WM_PASTE:
    case WM_CUT:
    case WM_CLEAR:
      // These messages can also come from the context menu, which bypasses KeyDown and KeyPress,
      // so the permission is checked here as well.
      if (EditCanModify()) TCustomMaskEdit::WndProc(m);
      return;
    case WM_LBUTTONDOWN:
      // A press soon after fClickTime counts as the second half of a double click: with 1000
      // stored, a message at 1300 and a limit of 500 ms, 300 < 500 turns it into one. The time is
      // used once and then cleared.
      if (fClickTime != 0 && GetMessageTime() - fClickTime < GetDoubleClickTime()) m.Msg = WM_LBUTTONDBLCLK;
      fClickTime = 0;
      break;
    default: break;
  }
  TCustomMaskEdit::WndProc(m);
}

// ---------------------------------------------------------------------------------
// The popup list

void TPopupListbox::CreateParams(TCreateParams& params) {
  TCustomListBox::CreateParams(params);
  params.Style |= WS_BORDER;
  params.ExStyle |= WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
  params.WindowClassStyle |= CS_SAVEBITS;
}

void TPopupListbox::CreateWnd() {
  TCustomListBox::CreateWnd();
  // It floats: a top-level window that never takes the activation.
  vcl::SetParent(Handle(), 0);
  // The list's own window procedure is told it has the focus, so it behaves as focused while the
  // real focus stays in the editor.
  vcl::TMessage m{WM_SETFOCUS, 0, 0, 0};
  DefaultHandler(m);
}

// Searches by typing: characters less than about two seconds apart build one prefix, so "a" then
// "b" looks for "ab", while "b" after a longer pause starts anew. Backspace and Escape clear the
// prefix, which stops growing at 32 characters.
void TPopupListbox::KeyPress(rtl::Char& key) {
  if (key == 8 || key == 27) {
    fSearchText.clear();
  } else if (key >= 32) {
    const Cardinal now = GetTickCount();
    if (now - fSearchTickCount > 2000) fSearchText.clear();
    fSearchTickCount = now;
    if (fSearchText.size() < 32) fSearchText += key;
    Perform(LB_SELECTSTRING, 0xFFFF, LPARAM(fSearchText.c_str()));
    key = 0;
  }
  TCustomListBox::KeyPress(key);
}

void TPopupListbox::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TCustomListBox::MouseUp(button, shift, x, y);
  // The owner is the editor that created the list in PickList. Releasing inside the list takes the
  // selected item; releasing outside closes it without a choice.
  if (auto* editor = dynamic_cast<TZVclInplaceEditList*>(Owner()))
    editor->CloseUp(x >= 0 && y >= 0 && x < Width() && y < Height());
}

// ---------------------------------------------------------------------------------
// The editor with a button

TZVclInplaceEditList::TZVclInplaceEditList(TComponent* owner) : TZVclInplaceEdit(owner) {
  fButtonWidth = GetSystemMetrics(SM_CXVSCROLL);
}

void TZVclInplaceEditList::SetButtonWidth(Integer value) {
  if (value == fButtonWidth) return;
  fButtonWidth = value;
  ApplyMargins();
}

void TZVclInplaceEditList::ChangeScale(Integer m, Integer d, bool isDpiChange) {
  fButtonWidth = GetSystemMetrics(SM_CXVSCROLL);
  TZVclInplaceEdit::ChangeScale(m, d, isDpiChange);
}

// Does nothing before the window exists; LoadCellContents calls it again for each cell, as the
// style and thus the margin may differ.
void TZVclInplaceEditList::ApplyMargins() {
  if (!HandleAllocated()) return;
  // The text keeps clear of the button.
  const Integer margin = fEditStyle == esSimple ? 0 : fButtonWidth + 2;
  const bool rtl = Grid() && Grid()->UseRightToLeftAlignment();
  // The low word is the left margin and the high word the right one. They swap in right-to-left
  // layout, where ButtonRect puts the button on the left.
  Perform(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN,
          rtl ? MakeLParam(margin, 0) : MakeLParam(0, margin));
  Invalidate();
}

// Creates the list on first use. The editor is its owner and frees it, so callers must not delete
// it.
TPopupListbox* TZVclInplaceEditList::PickList() {
  if (!fPickList) {
    fPickList = new TPopupListbox(this);
    fPickList->SetVisible(false);
    fPickList->SetParent(this);
    fPickList->SetItemHeight(11);
  }
  return fPickList;
}

TRect TZVclInplaceEditList::ButtonRect() {
  if (Grid() && Grid()->UseRightToLeftAlignment()) return TRect(0, 0, fButtonWidth, Height());
  return TRect(Width() - fButtonWidth, 0, Width(), Height());
}

bool TZVclInplaceEditList::OverButton(TPoint p) { return fEditStyle != esSimple && ButtonRect().Contains(p); }

void TZVclInplaceEditList::LoadCellContents() {
  // fActiveList stays null for every style but esPickList, and DropDown does nothing without it.
  // Clearing fPickListLoaded makes the next use ask for this cell's items.
  fActiveList = nullptr;
  fPickListLoaded = false;
  fButtonWidth = GetSystemMetrics(SM_CXVSCROLL);
  fEditStyle = Grid() ? Grid()->QueryEditStyle(Grid()->Col(), Grid()->Row()) : esSimple;
  if (fEditStyle == esPickList) fActiveList = PickList();
  TZVclInplaceEdit::LoadCellContents();
  // Taken after the inherited load, so RestoreContents returns to the text the cell had when
  // editing began.
  fOriginalText = Text();
  ApplyMargins();
}

void TZVclInplaceEditList::DoGetPickListItems() {
  if (!fPickListLoaded) {
    if (OnGetPickListitems && Grid()) OnGetPickListitems(Grid()->Col(), Grid()->Row(), PickList()->Items());
    // An empty list does not count as loaded, so the handler is asked again next time.
    fPickListLoaded = PickList()->Count() > 0;
  }
}

void TZVclInplaceEditList::DoEditButtonClick() {
  if (OnEditButtonClick) OnEditButtonClick(Grid());
}

void TZVclInplaceEditList::RestoreContents() {
  SetText(fOriginalText);
  if (Grid()) Grid()->FlushEditorText();
}

void TZVclInplaceEditList::DropDown() {
  if (fListVisible || !fActiveList) return;
  fActiveList->SetWidth(Width());
  if (fActiveList == fPickList) {
    DoGetPickListItems();
    fPickList->SetColor(Color());
    fPickList->SetFont(Font());
    fPickList->SetStyleElements(StyleElements());
    const Integer ih = fPickList->ItemHeight();
    const Integer n = fPickList->Count();
    // The rows and the list's own frame, as the window has it: no row is
    // cut off or scrolled away.
    fPickList->HandleNeeded();
    const Integer frame = fPickList->Height() - fPickList->ClientHeight();
    // With fDropDownRows 8, rows of 16 pixels and a frame of 2, twenty items give 8 * 16 + 2 = 130
    // and three items give 50.
    fPickList->SetHeight((fDropDownRows > 0 && n >= fDropDownRows ? fDropDownRows : n) * ih + frame);
    // Text that matches no item leaves nothing selected, and CloseUp then has nothing to take.
    fPickList->SetItemIndex(Text().empty() ? -1 : fPickList->Items()->IndexOf(Text()));
    Integer widest = 0;
    TCanvas* c = fPickList->Canvas();
    c->SetFont(fPickList->Font());
    for (Integer i = 0; i < n; ++i) widest = std::max(widest, c->TextWidth(fPickList->Items()->Strings(i)));
    // The list starts as wide as the editor and only grows: width 100, client width 98 and a
    // widest item of 150 give 100 + 150 - 98 = 152.
    if (widest > fPickList->ClientWidth()) fPickList->SetWidth(fPickList->Width() + widest - fPickList->ClientWidth());
  }
  TPoint p = ClientToScreen(TPoint(0, 0));
  Integer y = p.Y + Height();
  // A list that would pass the bottom of the screen opens above the editor instead. On a height of
  // 1080, an editor at 1000 that is 20 high and a list of 130 reach 1150, so the list goes to 870.
  if (y + fActiveList->Height() > Screen->Height()) y = p.Y - fActiveList->Height();
  fActiveList->HandleNeeded();
  // The window is shown directly, without activating it, so the form stays active. fListVisible,
  // not the control's Visible, tells whether the list is open.
  vcl::SetWindowPos(fActiveList->Handle(), HWND_TOP, p.X, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  fListVisible = true;
  Invalidate();
  if (HandleAllocated()) vcl::SetFocus(Handle());
}

void TZVclInplaceEditList::CloseUp(bool accept) {
  if (!fListVisible || fActiveList != fPickList || !fPickList) return;
  // Whoever holds the mouse capture, such as a list in mid-drag, must let go before the window
  // disappears.
  if (HWND cap = GetCapture()) SendMessage(cap, WM_CANCELMODE, 0, 0);
  String value;
  bool taken = false;
  if (fPickList->ItemIndex() >= 0) {
    value = fPickList->Items()->Strings(fPickList->ItemIndex());
    taken = true;
  }
  vcl::SetWindowPos(fPickList->Handle(), 0, 0, 0, 0, 0,
                    SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_HIDEWINDOW);
  // Cleared before TakeValue, which can throw: by then the list is already closed and the state
  // consistent.
  fListVisible = false;
  Invalidate();
  // Choosing the text already present writes nothing, so the cell is not marked as modified.
  if (accept && taken && value != Text()) TakeValue(value);
}

// Shared by the popup list and the double click. The length test comes before any change, so a
// refused item leaves both the editor and the grid as they were; a MaxLength of 0 means no limit.
void TZVclInplaceEditList::TakeValue(const String& value) {
  // An item longer than the cell's limit (its field's size) is refused:
  // taken, the field would keep it cut.
  if (MaxLength() > 0 && value.size() > size_t(MaxLength()))
    throw rtl::Exception(rtl::Format(SGridPickItemTooLong, {value}));
  // A cell the grid keeps from changes takes no choice either.
  if (!EditCanModify()) return;
  Perform(WM_SETTEXT, 0, LPARAM(value.c_str()));
  SetModified(true);
  if (Grid()) Grid()->StoreEditText(Grid()->Col(), Grid()->Row(), value);
}

// Alt+Up and Alt+Down open the list, or close it and take the item. In an open list Enter takes
// and Escape cancels. A key set to 0 tells WndProc that it was used.
void TZVclInplaceEditList::DoDropDownKeys(Word& key, TShiftState shift) {
  if ((key == VK_UP || key == VK_DOWN) && shift.Contains(ssAlt)) {
    if (fListVisible)
      CloseUp(true);
    else
      DropDown();
    key = 0;
  } else if ((key == VK_RETURN || key == VK_ESCAPE) && !shift.Contains(ssAlt) && fListVisible) {
    CloseUp(key == VK_RETURN);
    key = 0;
  }
}

void TZVclInplaceEditList::WndProc(vcl::TMessage& m) {
  if (fEditStyle == esPickList && (m.Msg == WM_KEYDOWN || m.Msg == WM_SYSKEYDOWN || m.Msg == WM_CHAR)) {
    Word key = Word(m.WParam);
    TShiftState shift = KeyDataToShiftState(m.LParam);
    // For WM_CHAR the value is a character, not a key: "&" is 38 and "(" is 40, the same numbers
    // as VK_UP and VK_DOWN. With the shift state empty they can't pass for Alt+Up or Alt+Down.
    if (m.Msg == WM_CHAR) shift = {};
    DoDropDownKeys(key, shift);
    if (key == 0) return;
    m.WParam = key;
    // While the list is open, remaining keys go to it alone: arrows move its selection and
    // characters feed its search, leaving the editor's text untouched.
    if (fListVisible && fActiveList) {
      fActiveList->Perform(m.Msg, m.WParam, m.LParam);
      return;
    }
  }
  // A quick second press on the button is swallowed, since DblClick would otherwise step to the
  // next item or fire the button again.
  if ((m.Msg == WM_LBUTTONDBLCLK) && OverButton(TPoint(XFromLParam(m.LParam), YFromLParam(m.LParam)))) return;
  if (m.Msg == WM_KILLFOCUS) {
    TZVclInplaceEdit::WndProc(m);
    CloseUp(false);
    return;
  }
  if (m.Msg == CM_CANCELMODE) {
    auto* from = reinterpret_cast<TControl*>(m.LParam);
    // The message carries the control that caused it. The editor and its list are exempt, or a
    // click in the list would close it before an item could be taken.
    if (from != this && from != fActiveList) CloseUp(false);
  }
  if (m.Msg == WM_CANCELMODE) StopTracking();
  TZVclInplaceEdit::WndProc(m);
  if ((m.Msg == CM_MOUSEENTER || m.Msg == CM_MOUSELEAVE) && fEditStyle != esSimple) {
    const bool inside = m.Msg == CM_MOUSEENTER;
    if (inside != fMouseInControl) {
      fMouseInControl = inside;
      // Only the styled button is drawn differently under the mouse, so no repaint is needed
      // otherwise.
      if (TStyleManager::IsCustomStyleActive()) Invalidate();
    }
  }
}

void TZVclInplaceEditList::KeyDown(Word& key, TShiftState shift) {
  if (fEditStyle == esEllipsis &&
      ((key == VK_RETURN && shift == TShiftState{ssCtrl}) || (key == VK_DOWN && shift == TShiftState{ssAlt}))) {
    DoEditButtonClick();
    TMsg pending;
    // The keystroke may have queued a character as well; it is removed so that it does not reach
    // KeyPress after the callback.
    if (HandleAllocated()) PeekMessage(pending, Handle(), WM_CHAR, WM_CHAR, PM_REMOVE);
    key = 0;
    return;
  }
  TZVclInplaceEdit::KeyDown(key, shift);
}

void TZVclInplaceEditList::TrackButton(Integer x, Integer y) {
  const bool pressed = fTracking && ButtonRect().Contains(TPoint(x, y));
  // The button is repainted only when its pressed look flips, not on each mouse move.
  if (pressed != fPressed) {
    fPressed = pressed;
    const TRect r = ButtonRect();
    if (HandleAllocated()) InvalidateRect(Handle(), &r, false);
  }
}

void TZVclInplaceEditList::StopTracking() {
  if (!fTracking) return;
  // The point lies above the button's rectangle, so this releases the button and repaints it if it
  // was down.
  TrackButton(-1, -1);
  fTracking = false;
  SetMouseCapture(false);
}

void TZVclInplaceEditList::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  if (button == mbLeft && OverButton(TPoint(x, y))) {
    if (fListVisible) {
      CloseUp(false);
    } else {
      SetMouseCapture(true);
      fTracking = true;
      TrackButton(x, y);
      // The list opens on the press, not the release, so the user can drag straight into it. An
      // ellipsis button has no list and waits for MouseUp.
      if (fActiveList) DropDown();
    }
  }
  TZVclInplaceEdit::MouseDown(button, shift, x, y);
}

void TZVclInplaceEditList::MouseMove(TShiftState shift, Integer x, Integer y) {
  if (fTracking) {
    TrackButton(x, y);
    if (fListVisible && fActiveList) {
      const TPoint p = fActiveList->ScreenToClient(ClientToScreen(TPoint(x, y)));
      if (fActiveList->ClientRect().Contains(p)) {
        // The editor gives up the capture before the simulated press, so the list can take the
        // mouse over and finish the drag in its own MouseUp.
        StopTracking();
        fActiveList->Perform(WM_LBUTTONDOWN, 0, MakeLParam(p.X, p.Y));
        return;
      }
    }
  }
  TZVclInplaceEdit::MouseMove(shift, x, y);
}

void TZVclInplaceEditList::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  // Saved first because StopTracking clears fPressed. Dragging off the button before releasing has
  // already cleared it, which cancels the click.
  const bool wasPressed = fPressed;
  StopTracking();
  if (button == mbLeft && fEditStyle == esEllipsis && wasPressed) DoEditButtonClick();
  TZVclInplaceEdit::MouseUp(button, shift, x, y);
}

void TZVclInplaceEditList::DblClick() {
  // A double-click handler on the grid takes precedence over stepping through the items or
  // pressing the button.
  if (fEditStyle == esSimple || (Grid() && Grid()->OnDblClick)) {
    TZVclInplaceEdit::DblClick();
    return;
  }
  if (fEditStyle == esPickList && fActiveList == fPickList) {
    DoGetPickListItems();
    const Integer n = fPickList->Count();
    if (n > 0) {
      // Steps to the next item and wraps round: with three items, -1 goes to 0, 1 to 2, and 2 back
      // to 0.
      const Integer next = fPickList->ItemIndex() + 1 < n ? fPickList->ItemIndex() + 1 : 0;
      fPickList->SetItemIndex(next);
      TakeValue(fPickList->Items()->Strings(next));
      SelectAll();
    }
  } else if (fEditStyle == esEllipsis) {
    DoEditButtonClick();
  }
}

void TZVclInplaceEditList::Paint() {
  TZVclInplaceEdit::Paint();
  if (fEditStyle == esSimple) return;
  TCanvas* c = Canvas();
  TRect r = ButtonRect();
  c->Brush()->SetStyle(bsSolid);
  const bool styled = TStyleManager::IsCustomStyleActive();
  if (styled) {
    // The style's own button: a drop-down button for the pick list, a push
    // button under the dots; hot while the mouse is over the editor.
    TCustomStyleServices* style = StyleServices();
    if (fEditStyle == esPickList) {
      const TThemedComboBox state = !fActiveList ? tcDropDownButtonDisabled
                                    : fPressed   ? tcDropDownButtonPressed
                                    : fMouseInControl ? tcDropDownButtonHot
                                                      : tcDropDownButtonNormal;
      style->DrawElement(c->Handle(), style->GetElementDetails(state), r);
      // The style drew on the raw handle, so the canvas must select its own tools again before
      // further use.
      c->Refresh();
      return;
    }
    const TThemedButton state = fPressed ? tbPushButtonPressed : fMouseInControl ? tbPushButtonHot : tbPushButtonNormal;
    const TThemedElementDetails details = style->GetElementDetails(state);
    style->DrawElement(c->Handle(), details, r);
    c->Refresh();
    TColor dots = clBtnText;
    // The style may have no text color for this state; the dots then use the system's button text
    // color.
    if (!style->GetElementColor(details, ecTextColor, dots) || dots == clNone) dots = clBtnText;
    c->Brush()->SetColor(dots);
  } else {
    c->Brush()->SetColor(clBtnFace);
    c->FillRect(r);
    TRect e = r;
    DrawEdge(c->Handle(), e, fPressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    c->Brush()->SetColor(fEditStyle == esPickList && !fActiveList ? clGrayText : clBtnText);
  }
  const Integer shift = fPressed ? 1 : 0;
  if (fEditStyle == esEllipsis) {
    // Three dots.
    const Integer w = std::max<Integer>(1, fButtonWidth >> 3);
    const Integer x = r.Left + (r.Width() >> 1) - 1 + shift;
    const Integer y = r.Top + (r.Height() >> 1) - 1 + shift;
    // A 17-pixel button gives w = 2: three squares of 2 pixels at offsets -4, 0 and 4, with gaps
    // of 2.
    for (const Integer dx : {-2 * w, 0, 2 * w}) c->FillRect(TRect(x + dx, y, x + dx + w, y + w));
  } else {
    // A small arrow pointing down.
    const Integer cx = r.Left + r.Width() / 2 + shift;
    const Integer cy = r.Top + r.Height() / 2 - 1 + shift;
    // Four rows, 7, 5, 3 and 1 pixels wide, each centered on cx; the right edge is exclusive,
    // hence + 4 against - 3.
    for (Integer i = 0; i < 4; ++i) c->FillRect(TRect(cx - 3 + i, cy + i - 1, cx + 4 - i, cy + i));
  }
}

}  // namespace zt
