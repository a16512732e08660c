// The combo box (VclStdCtrls.h): its edit, its dropped list and the
// control that joins them.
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
// Combo box

namespace {
// Pixels kept at the right end for the drop button. ButtonRect and UpdateEdit both subtract it, so
// the inner edit ends just before the button: in a client area 145 wide the button covers 128 to
// 145 and the edit 1 to 127.
constexpr Integer kComboButtonWidth = 17;

// Letters compared ignoring their case, every letter as the list box's
// search takes it ("ž" as "Ž", not only ASCII); accents count. Case
// mapping keeps the length, so a prefix of units stays one.
bool SameLetters(StringView a, StringView b) {
  return a.size() == b.size() && rtl::AnsiUpperCase(a) == rtl::AnsiUpperCase(b);
}
bool StartsWithLetters(StringView text, StringView prefix) {
  // An empty prefix fits any text. FindItem turns an empty text away before it gets here;
  // HandleFindString does not, so an empty string there finds the very next item.
  return text.size() >= prefix.size() && SameLetters(text.substr(0, prefix.size()), prefix);
}
}  // namespace

// Made without an owner, so the combo box frees it in its destructor. It is no tab stop, since the
// box is the one stop for both, and it does not select by itself: the box calls SelectAll when it
// gets the focus or a new item.
TComboBoxEdit::TComboBoxEdit(TCustomComboBox* combo) : TCustomEdit(nullptr), fCombo(combo) {
  SetBorderStyle(bsNone);
  SetTabStop(false);
  SetAutoSelect(false);
}

// The keyboard focus stays on the combo box's window and keys are handed down from there, so the
// edit has to ask the box whether to look focused.
bool TComboBoxEdit::ShowsFocus() { return fCombo->Focused(); }

// Every change of the edit's text is passed up here; EditChanged then decides by fSilent whether
// the user made it or the box itself did.
void TComboBoxEdit::Change() {
  TCustomEdit::Change();
  fCombo->EditChanged();
}

bool TComboBoxEdit::CanModifyText() { return fCombo->CanModifyText(); }

// Messages take a detour through the combo box: ComboWndProc gets the edit's own handler as proc,
// calls it first and can then act on the result, as it does to complete typed text.
void TComboBoxEdit::WndProc(TMessage& message) {
  const TWndMethod proc = rtl::MethodOf<&TComboBoxEdit::EditWndProc>(this);
  switch (message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // A click in the edit focuses the combo box, which keeps the focus.
      if (!fCombo->Focused() && fCombo->CanFocus()) fCombo->SetFocus();
      // The box could not take the focus, so the click is dropped; otherwise the edit would begin
      // a selection in a control that gets no keys.
      if (!fCombo->Focused()) return;
      break;
    default:
      break;
  }
  fCombo->ComboWndProc(message, fHandle, proc);
}

// Like the edit it has no owner and is freed by the combo box. fVisible starts false because
// DroppedDown reads it as the one sign that the list is open.
TComboBoxList::TComboBoxList(TCustomComboBox* combo) : TCustomListBox(nullptr), fCombo(combo) {
  SetTabStop(false);
  fVisible = false;
}

// The list is a popup and not a child, so it can reach past the edges of the form.
// WS_EX_NOACTIVATE keeps the form active while the list is used, and the form's root window as
// parent of a popup becomes its owner, which keeps the list above it.
void TComboBoxList::CreateParams(TCreateParams& params) {
  TCustomListBox::CreateParams(params);
  params.Style = WS_POPUP | WS_BORDER | WS_CLIPSIBLINGS;
  params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
  params.WndParent = fCombo->HandleAllocated() ? GetAncestor(fCombo->Handle(), GA_ROOT) : 0;
  params.WinClassName = u"ComboLBox";
}

void TComboBoxList::ShowAt(const TRect& screenBounds) {
  SetBounds(screenBounds.Left, screenBounds.Top, screenBounds.Width(), screenBounds.Height());
  const HWND h = Handle();
  SetWindowPos(h, HWND_TOPMOST, screenBounds.Left, screenBounds.Top, screenBounds.Width(), screenBounds.Height(),
               SWP_SHOWWINDOW | SWP_NOACTIVATE);
  fVisible = true;
  fShowing = true;
  // Until the pointer has been pressed or dragged over the items, a button release chooses
  // nothing. Without this the release of the very click that opened the list could pick an item.
  fEntered = false;
  MakeVisible(fItemIndex);
  Invalidate();
  // With the capture, presses anywhere outside come to the list too, and that is how WndProc
  // learns that it has to close.
  SetCapture(h);
}

// The flags are cleared before the capture is released, because ReleaseCapture sends
// WM_CAPTURECHANGED at once. With fVisible still true that handler would call CloseList(false) in
// the middle of a closing already under way.
void TComboBoxList::HideList() {
  fVisible = false;
  fShowing = false;
  if (!fHandle) return;
  if (GetCapture() == fHandle) ReleaseCapture();
  ShowWindow(fHandle, SW_HIDE);
}

// Lends the list's device context to the combo box's canvas for one item, so that an OnDrawItem
// handler drawing on the box's Canvas paints into the list. The handle is taken back on the error
// path as well, or the canvas would keep drawing to a context that belongs to the list.
void TComboBoxList::DrawItem(Integer index, TRect rect, TOwnerDrawState state) {
  auto* canvas = dynamic_cast<TControlCanvas*>(fCombo->Canvas());
  HDC dc = Canvas()->Handle();
  if (!canvas || !dc) return;
  canvas->FreeHandle();
  canvas->SetHandle(dc);
  canvas->SetFont(fCombo->Font());
  try {
    fCombo->DrawItem(index, rect, state);
  } catch (...) {
    canvas->SetHandle(nullptr);
    throw;
  }
  canvas->SetHandle(nullptr);
}

void TComboBoxList::MeasureItem(Integer index, Integer& height) { fCombo->MeasureItem(index, height); }

// While the list holds the capture, points may lie outside its client area, even at negative
// coordinates, so each mouse case tests `inside` first. ItemsWidth marks where the items end and
// the scroll bar begins.
void TComboBoxList::WndProc(TMessage& message) {
  const TPoint p(XFromLParam(message.LParam), YFromLParam(message.LParam));
  const bool inside = ClientRect().Contains(p);
  switch (message.Msg) {
    case WM_MOUSEMOVE:
      if (inside && p.X < ItemsWidth()) {
        // Moving in with the left button held counts as entering: a press on the drop button, a
        // drag into the list and a release over an item chooses that item in one gesture.
        fEntered = fEntered || (GetKeyState(VK_LBUTTON) < 0);
        const Integer index = ItemAtPos(p, true);
        if (index >= 0 && index != fItemIndex) SetItemIndex(index);
      }
      message.Result = 0;
      return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (!inside) {
        fCombo->CloseList(false);
      } else if (p.X >= ItemsWidth()) {
        TCustomListBox::WndProc(message);  // the scroll bar
        // Whatever the inherited handling did with the capture, an open list needs it back, or
        // later clicks outside would no longer close it.
        if (fHandle && fVisible) SetCapture(fHandle);
      } else {
        fEntered = true;
        const Integer index = ItemAtPos(p, true);
        if (index >= 0) SetItemIndex(index);
      }
      message.Result = 0;
      return;
    case WM_LBUTTONUP:
      // A release chooses only over a real item and after a press or drag there; over empty space
      // or outside, the list stays open.
      if (inside && p.X < ItemsWidth() && fEntered && ItemAtPos(p, true) >= 0) fCombo->CloseList(true);
      message.Result = 0;
      return;
    case WM_CAPTURECHANGED:
      // The capture went elsewhere (another window took it): the list goes.
      if (fVisible && LPARAM(fHandle) != message.LParam) fCombo->CloseList(false);
      message.Result = 0;
      return;
    case WM_MOUSEACTIVATE:
      // The click is still delivered, but the list's window does not become the active one.
      message.Result = MA_NOACTIVATE;
      return;
    case WM_SETFOCUS:
      // The focus stays with the combo box.
      if (fCombo->CanFocus()) fCombo->SetFocus();
      return;
    default:
      break;
  }
  TCustomListBox::WndProc(message);
}

// The box holds the master state: fText, fItemIndex and fItems. The edit mirrors fText, and the
// list gets a copy of the items each time it drops. Moving the highlight by mouse or keys in the
// open list leaves fItemIndex alone until CloseList(true) takes it over. Both inner controls exist
// in every style; HasEdit tells whether the edit is in use.
TCustomComboBox::TCustomComboBox(TComponent* owner) : TCustomControl(owner), fItems(new rtl::TStringList) {
  fControlStyle = {csCaptureMouse, csSetCaption, csDoubleClicks, csFixedHeight, csOpaque};
  SetParentColor(false);
  SetColor(clWindow);
  fWidth = 145;
  fHeight = 21;
  SetTabStop(true);
  SetBorderStyle(bsSingle);
  fEdit = new TComboBoxEdit(this);
  fList = new TComboBoxList(this);
}

TCustomComboBox::~TCustomComboBox() {
  // The list may be down (holding the capture) and the edit's window lives
  // in ours: both go before the control.
  if (fList) fList->HideList();
  rtl::FreeObject(fList);
  fList = nullptr;
  rtl::FreeObject(fEdit);
  fEdit = nullptr;
  rtl::FreeObject(fItems);
  fItems = nullptr;
}

rtl::TStrings* TCustomComboBox::Items() const { return fItems; }

// Takes ownership of `list`: its contents are replaced by the present items and the old list is
// freed, so a pointer got earlier from Items() must not be used afterwards. Null or the list
// already in use changes nothing.
void TCustomComboBox::ReplaceItemList(rtl::TStringList* list) {
  if (!list || list == fItems) return;
  list->Assign(fItems);
  rtl::TStringList* previous = fItems;
  fItems = list;
  rtl::FreeObject(previous);
}

void TCustomComboBox::SetItems(rtl::TStrings* value) {
  fItems->Assign(value);
  SetItemIndex(-1);
}

// Items can be removed directly through Items(), without the box adjusting fItemIndex. An index
// past the end therefore reads as no choice: with fItemIndex 4 and only four items left the answer
// is -1.
Integer TCustomComboBox::ItemIndex() const { return fItemIndex < fItems->Count() ? fItemIndex : -1; }

// Sets the text as the box's own doing. While fSilent is set, HandleSetText does not look for a
// matching item and EditChanged returns without calling Change. The former value is put back, not
// plain false, so nested calls stay silent to the end of the outer one.
void TCustomComboBox::SetTextSilently(StringView text) {
  const bool silent = fSilent;
  fSilent = true;
  try {
    SetText(text);
  } catch (...) {
    fSilent = silent;
    throw;
  }
  fSilent = silent;
}

// The program's way to choose: anything out of range becomes -1, and no OnSelect or OnChange
// follows from here. Choices by the user go through Select(Integer), which calls this and then
// reports.
void TCustomComboBox::SetItemIndex(Integer value) {
  if (value < -1 || value >= fItems->Count()) value = -1;
  fItemIndex = value;
  // A drop-down combo box keeps its text when nothing is chosen.
  if (value >= 0 || !HasEdit()) SetTextSilently(value >= 0 ? fItems->Strings(value) : String());
  if (fList && fList->Visible()) fList->SetItemIndex(value);
  if (HasEdit() && fEdit && Focused()) fEdit->SelectAll();
  Invalidate();
}

void TCustomComboBox::SetStyle(TComboBoxStyle value) {
  if (fStyle == value) return;
  fStyle = value;
  // A list style can show only items, so free text left over from an edit style is dropped when no
  // item is chosen.
  if (!HasEdit() && fItemIndex < 0 && !fText.empty()) SetTextSilently(u"");
  // The style bits are read in CreateParams, so the window has to be made anew for the new style
  // to reach it.
  RecreateWnd();
  Invalidate();
}

// A height that was set wins over the list's own; 13 serves only while there is no list.
Integer TCustomComboBox::ItemHeight() const {
  if (fItemHeight > 0) return fItemHeight;
  return fList ? fList->ItemHeight() : 13;
}

void TCustomComboBox::SetItemHeight(Integer value) {
  if (value > 0) fItemHeight = value;
  Invalidate();
}

void TCustomComboBox::SetMaxLength(Integer value) {
  // Negative values become 0, which ComboFitsLimits takes as no limit. The box keeps the number as
  // well, since UpdateEdit hands it to the edit again.
  fMaxLength = std::max(0, value);
  if (fEdit) fEdit->SetMaxLength(fMaxLength);
}

void TCustomComboBox::SetTextCapacity(Integer value) {
  fTextCapacity = std::max(0, value);
  if (fEdit) fEdit->SetTextCapacity(fTextCapacity);
}

void TCustomComboBox::SetCharCase(TEditCharCase value) {
  fCharCase = value;
  if (fEdit) fEdit->SetCharCase(value);
}

void TCustomComboBox::SetSorted(bool value) {
  if (fSorted == value) return;
  fSorted = value;
  KeepItemsSorted(value);
  Invalidate();
}

// Sorting moves the items, so the choice is remembered by its text and looked up again. With "b"
// and "a" and index 0, sorting puts "b" second and the index becomes 1.
void TCustomComboBox::KeepItemsSorted(bool sorted) {
  const String current = ItemIndex() >= 0 ? fItems->Strings(ItemIndex()) : String();
  fItems->SetSorted(sorted);
  if (!current.empty()) fItemIndex = fItems->IndexOf(current);
}

// Looks from the item after `start` round to `start` itself, which comes last; -1 means that
// nothing fits or the text is empty. The double remainder keeps the index in range for a negative
// start too: with four items, start -1 begins at item 0 and start 3 wraps to item 0 as well.
Integer TCustomComboBox::FindItem(StringView text, Integer start) const {
  const Integer n = fItems->Count();
  if (text.empty() || n == 0) return -1;
  for (Integer k = 1; k <= n; ++k) {
    const Integer i = ((start + k) % n + n) % n;
    const String item = fItems->Strings(i);
    if (StartsWithLetters(item, text)) return i;
  }
  return -1;
}

// A choice made by the user. CanSelect may refuse it; otherwise the index changes first and
// CBN_SELCHANGE is sent to the box itself, where HandleCommand calls Click and Select(), so
// handlers already see the new item.
void TCustomComboBox::Select(Integer index) {
  if (index < 0 || index >= fItems->Count() || !CanSelect(index)) return;
  SetItemIndex(index);
  Perform(WM_COMMAND, MakeWParam(0, CBN_SELCHANGE), LPARAM(fHandle));
}

void TCustomComboBox::Change() {
  if (OnChange) OnChange(this);
}

// OnSelect takes the place of OnChange for a choice from the items; OnChange is called only when
// no OnSelect is set.
void TCustomComboBox::Select() {
  if (OnSelect) OnSelect(this);
  else Change();
}

void TCustomComboBox::DropDown() {
  if (OnDropDown) OnDropDown(this);
}

void TCustomComboBox::CloseUp() {
  if (OnCloseUp) OnCloseUp(this);
}

bool TCustomComboBox::DroppedDown() const { return fList && fList->Visible(); }

void TCustomComboBox::SetDroppedDown(bool value) {
  if (value == DroppedDown()) return;
  if (!value) {
    CloseList(false);
    return;
  }
  if (!HandleAllocated() || !IsWindowVisible(fHandle)) return;
  // Runs before the items are copied, so an OnDropDown handler can still fill or change Items for
  // this very opening.
  DropDown();
  if (!fList || DroppedDown()) return;  // OnDropDown may have freed or dropped
  fList->SetFont(Font());
  fList->SetItemHeight(ItemHeight());
  fList->SetStyle(fStyle == csOwnerDrawFixed      ? lbOwnerDrawFixed
                  : fStyle == csOwnerDrawVariable ? lbOwnerDrawVariable
                                                  : lbStandard);
  // The list shows a copy, taken after font, height and style are set, and before HeightOf is
  // asked about its items below.
  fList->Items()->Assign(fItems);
  fList->SetItemIndex(ItemIndex());
  // Below the box (above it when the screen ends), as many items as
  // DropDownCount lets.
  TRect box;
  GetWindowRect(fHandle, box);
  const Integer shown = std::max<Integer>(1, std::min(fDropDownCount, fItems->Count()));
  Integer height = 2;
  for (Integer i = 0; i < shown && i < fItems->Count(); ++i) height += fList->HeightOf(i);
  // An empty list still opens one item high instead of as a bare frame.
  if (fItems->Count() == 0) height += ItemHeight();
  const Integer width = std::max(fDroppedWidth, box.Width());
  TRect work;
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  Integer top = box.Bottom;
  // The list moves above the box only if it fits there entirely. With the box from 679 to 700, a
  // height of 130 and a work area from 0 to 768, 830 is too low, so the top becomes 549. When
  // neither side has room it stays below.
  if (top + height > work.Bottom && box.Top - height >= work.Top) top = box.Top - height;
  fList->ShowAt(rtl::Bounds(box.Left, top, width, height));
  Invalidate();
}

// Does nothing when the list is already closed, so the focus, capture and cancel handlers can all
// call it. The highlighted index is read first, the list hidden next, and only then is the choice
// made: OnSelect finds the list closed, and OnCloseUp comes last.
void TCustomComboBox::CloseList(bool accept) {
  if (!DroppedDown()) return;
  const Integer chosen = fList->ItemIndex();
  fList->HideList();
  Invalidate();
  if (accept && chosen >= 0) {
    try {
      Select(chosen);
    } catch (...) {
      // A choice refused with an error: the list closed all the same.
      if (fList) CloseUp();
      throw;
    }
    if (fList == nullptr) return;
  }
  CloseUp();
}

// The selection lives in the inner edit alone. In a list style the getters of this group answer 0
// or an empty string and the setters do nothing.
Integer TCustomComboBox::SelStart() { return HasEdit() ? fEdit->SelStart() : 0; }
void TCustomComboBox::SetSelStart(Integer value) {
  if (HasEdit()) fEdit->SetSelStart(value);
}
Integer TCustomComboBox::SelLength() { return HasEdit() ? fEdit->SelLength() : 0; }
void TCustomComboBox::SetSelLength(Integer value) {
  if (HasEdit()) fEdit->SetSelLength(value);
}
String TCustomComboBox::SelText() { return HasEdit() ? fEdit->SelText() : String(); }
void TCustomComboBox::SetSelText(StringView value) {
  if (HasEdit()) fEdit->SetSelText(value);
}
void TCustomComboBox::SelectAll() {
  if (HasEdit()) fEdit->SelectAll();
}

// Asking for the edit's handle creates the box's window if need be, whereas ListHandle only
// reports a window that already exists.
HWND TCustomComboBox::EditHandle() {
  if (!HasEdit()) return 0;
  HandleNeeded();
  return fEdit->HandleAllocated() ? fEdit->Handle() : 0;
}

HWND TCustomComboBox::ListHandle() const { return fList && fList->HandleAllocated() ? fList->Handle() : 0; }

TRect TCustomComboBox::ButtonRect() {
  const TRect r = ClientRect();
  // In a box narrower than the button, the left side stops at the client edge: a width of 10 would
  // give -7 and yields 0.
  return TRect(std::max(r.Left, r.Right - kComboButtonWidth), r.Top, r.Right, r.Bottom);
}

// Brings the inner edit in line with the box, and is called again whenever window, size, font,
// colour or enabled state changes. In a list style, or without a window, the edit is only detached
// and keeps its object.
void TCustomComboBox::UpdateEdit() {
  if (!fEdit) return;
  if (!HasEdit() || !fHandle) {
    fEdit->SetParentWindow(0);
    return;
  }
  const TRect r = ClientRect();
  fEdit->SetFont(Font());
  fEdit->SetColor(fColor);
  fEdit->SetEnabled(Enabled());
  fEdit->SetMaxLength(fMaxLength);
  fEdit->SetTextCapacity(fTextCapacity);
  fEdit->SetCharCase(fCharCase);
  fEdit->SetBounds(1, 1, std::max(0, r.Width() - kComboButtonWidth - 2), std::max(0, r.Height() - 2));
  // Set only when different, and silently: copying the box's text down must not come back through
  // EditChanged as something the user typed.
  if (fEdit->Text() != fText) {
    fSilent = true;
    fEdit->SetText(fText);
    fSilent = false;
  }
  fEdit->SetParentWindow(fHandle);
}

void TCustomComboBox::CreateWnd() {
  // The inherited call comes first because both steps below need fHandle.
  TCustomControl::CreateWnd();
  if (MeasuringParams()) return;
  // The list's window first, then the edit's, each told to the combo box
  // as a child made (WM_PARENTNOTIFY), as the platform's combo box does.
  if (fList) {
    fList->HandleNeeded();
    SendMessage(fHandle, WM_PARENTNOTIFY, MakeWParam(WM_CREATE, 0), LPARAM(fList->Handle()));
  }
  UpdateEdit();
  if (HasEdit() && fEdit && fEdit->HandleAllocated())
    SendMessage(fHandle, WM_PARENTNOTIFY, MakeWParam(WM_CREATE, 0), LPARAM(fEdit->Handle()));
}

void TCustomComboBox::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  switch (fStyle) {
    case csDropDown: params.Style |= CBS_DROPDOWN; break;
    case csSimple: params.Style |= CBS_SIMPLE; break;
    case csDropDownList: params.Style |= CBS_DROPDOWNLIST; break;
    case csOwnerDrawFixed: params.Style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED; break;
    case csOwnerDrawVariable: params.Style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE; break;
  }
  params.Style |= CBS_HASSTRINGS | CBS_AUTOHSCROLL;
  if (fSorted) params.Style |= CBS_SORT;
  // Paint fills the whole client area and draws the text there too; clipping the children keeps
  // that from covering the edit's window.
  params.Style |= WS_CLIPCHILDREN;
  params.WinClassName = u"COMBOBOX";
}

void TCustomComboBox::DestroyWnd() {
  // The list is hidden directly and not through CloseList, so losing the window calls no
  // OnCloseUp. It also gives back the capture before the window goes.
  if (fList) fList->HideList();
  // The edit's window is one of ours: it goes with it.
  TCustomControl::DestroyWnd();
}

void TCustomComboBox::EditChanged() {
  if (fSilent || !fEdit) return;
  fText = fEdit->Text();
  // The window's stored text is updated through DefWindowProc, past this class's WndProc. Sent as
  // an ordinary message, WM_SETTEXT would reach HandleSetText, which would search the items as if
  // the program had set the text.
  if (fHandle) DefWindowProc(fHandle, WM_SETTEXT, 0, LPARAM(fText.c_str()));
  if (!fCompleting) {
    // Typed text no longer names the chosen item.
    if (fItemIndex >= 0 && fItems->Strings(fItemIndex) != fText) fItemIndex = -1;
    // The highlight follows the typing; a text that begins no item gives -1 and clears it.
    if (DroppedDown()) fList->SetItemIndex(FindItem(fText));
  }
  Change();
}

void TCustomComboBox::SearchKey(rtl::Char key) {
  const Cardinal now = GetTickCount();
  // A pause of at least fAutoCompleteDelay starts a new run. The unsigned subtraction stays right
  // when the tick count wraps: from 0xFFFFFFF0 to 0x10 is still 32 milliseconds.
  if (now - fLastTime >= fAutoCompleteDelay) fFilter.clear();
  fLastTime = now;
  if (key == u'\b') {
    // Backspace takes back a whole character cluster, so no half of a pair stays behind; the item
    // found so far is kept.
    fFilter.resize(rtl::ClusterStartBefore(fFilter, fFilter.size()));
    return;
  }
  if (key < 0x20) return;
  if (fAutoDropDown && !DroppedDown()) SetDroppedDown(true);
  const Integer current = DroppedDown() ? fList->ItemIndex() : ItemIndex();
  Integer found = -1;
  if (fAutoComplete) {
    // The typed run first; a run of one repeated letter steps through the
    // items starting with it.
    found = FindItem(fFilter + key, current - 1);
    // With Bath, Berlin and Bern and Berlin current, "b" then "e" stays on Berlin, because the
    // longer run is tried from the current item on. "b" then "b" finds no "bb", so the run starts
    // over and the search from the item after Berlin gives Bern.
    if (found < 0) {
      fFilter.clear();
      found = FindItem(String(1, key), current);
    }
    if (found >= 0) fFilter += key;
  } else {
    found = FindItem(String(1, key), current);
  }
  if (found < 0) return;
  // In an open list only the highlight moves and nothing is reported yet; in a closed box the item
  // is chosen at once, with its events.
  if (DroppedDown()) {
    fList->SetItemIndex(found);
    if (fAutoCloseUp && SameLetters(fItems->Strings(found), fFilter)) CloseList(true);
  } else if (found != ItemIndex()) {
    Select(found);
  }
}

namespace {

// `text` is within the box's MaxLength and TextCapacity (what typing may
// enter).
bool ComboFitsLimits(const TCustomComboBox& box, StringView text) {
  // The capacity is compared with the length in units, MaxLength with the number of characters, so
  // both have to be tested. Zero or less switches a limit off.
  if (box.TextCapacity() > 0 && text.size() > size_t(box.TextCapacity())) return false;
  return box.MaxLength() <= 0 || rtl::CharCount(text) <= size_t(box.MaxLength());
}

}  // namespace

void TCustomComboBox::ComboWndProc(TMessage& message, HWND, const TWndMethod& proc) {
  // The edit handles the message first, so the code below sees the text and caret with the new
  // character already in place.
  proc(message);
  if (message.Msg == WM_CHAR && fAutoComplete && !fCompleting && HasEdit()) {
    // Completion of typed text from the first item starting with it.
    const rtl::Char ch = rtl::Char(message.WParam);
    // The first half of a pair typed nothing yet.
    if (ch < 0x20 || ch == 0x7F || (ch >= 0xD800 && ch <= 0xDBFF)) return;
    const Integer typed = fEdit->SelStart();
    // Completion applies only when the caret stands at the very end with nothing selected; text
    // typed in the middle is left as it is.
    if (fEdit->SelLength() != 0 || typed != Integer(fEdit->Text().size())) return;
    const String prefix = fEdit->Text();
    const Integer found = FindItem(prefix);
    if (fAutoDropDown && !DroppedDown()) SetDroppedDown(true);
    if (found < 0) return;
    const String item = fItems->Strings(found);
    // An item longer than the box may hold is not completed: the box would
    // show what it cannot keep.
    if (!ComboFitsLimits(*this, item)) return;
    // Tells EditChanged to keep fItemIndex. The completed text may differ from the item in case,
    // and its exact comparison would otherwise drop the choice set here.
    fCompleting = true;
    try {
      fItemIndex = found;
      // The typed letters keep their case and only the rest comes from the item: "pa" with the
      // item "Paris" gives "paris", with "ris" selected from position 2 over 3 units. The next
      // letter typed replaces that tail.
      fEdit->SetText(prefix + item.substr(prefix.size()));
      fEdit->SetSelStart(Integer(prefix.size()));
      fEdit->SetSelLength(Integer(item.size() - prefix.size()));
      if (DroppedDown()) fList->SetItemIndex(found);
    } catch (...) {
      fCompleting = false;
      throw;
    }
    fCompleting = false;
  }
}

// The combo box answers its messages in WndProc, before its ancestors' own
// handling (the style engine's hook, the focus checks of TWinControl, the
// drag start of TControl), as the list below routes them; each handler
// calls the inherited WndProc itself where the message goes on from there.
void TCustomComboBox::WndProc(TMessage& message) {
  using THandler = void (TCustomComboBox::*)(TMessage&);
  struct TRoute {
    UINT Msg;
    THandler Handler;
  };
  static constexpr TRoute kRoutes[] = {
      {WM_GETDLGCODE, &TCustomComboBox::HandleGetDlgCode},
      {CM_WANTSPECIALKEY, &TCustomComboBox::HandleWantSpecialKey},
      {WM_SYSKEYDOWN, &TCustomComboBox::HandleSysKeyDown},
      {WM_KEYDOWN, &TCustomComboBox::HandleKeyDown},
      {WM_CHAR, &TCustomComboBox::HandleChar},
      {WM_CUT, &TCustomComboBox::HandleEditCommand},
      {WM_COPY, &TCustomComboBox::HandleEditCommand},
      {WM_PASTE, &TCustomComboBox::HandleEditCommand},
      {WM_CLEAR, &TCustomComboBox::HandleEditCommand},
      {WM_UNDO, &TCustomComboBox::HandleEditCommand},
      {WM_MOUSEWHEEL, &TCustomComboBox::HandleMouseWheel},
      {WM_LBUTTONDOWN, &TCustomComboBox::HandleLButtonDown},
      {WM_LBUTTONDBLCLK, &TCustomComboBox::HandleLButtonDown},
      {WM_SETFOCUS, &TCustomComboBox::HandleSetFocus},
      {WM_KILLFOCUS, &TCustomComboBox::HandleKillFocus},
      {CM_CANCELMODE, &TCustomComboBox::HandleCancelMode},
      {WM_CANCELMODE, &TCustomComboBox::HandleCancelMode},
      {WM_SIZE, &TCustomComboBox::HandleLayoutChanged},
      {CM_FONTCHANGED, &TCustomComboBox::HandleLayoutChanged},
      {CM_COLORCHANGED, &TCustomComboBox::HandleLayoutChanged},
      {CM_ENABLEDCHANGED, &TCustomComboBox::HandleLayoutChanged},
      {WM_SETTEXT, &TCustomComboBox::HandleSetText},
      {WM_COMMAND, &TCustomComboBox::HandleCommand},
      {CN_COMMAND, &TCustomComboBox::HandleCommand},
      {WM_DRAWITEM, &TCustomComboBox::HandleDrawItem},
      {CN_DRAWITEM, &TCustomComboBox::HandleDrawItem},
      {CB_GETCOUNT, &TCustomComboBox::HandleGetCount},
      {CB_GETCURSEL, &TCustomComboBox::HandleGetCurSel},
      {CB_SETCURSEL, &TCustomComboBox::HandleSetCurSel},
      {CB_SHOWDROPDOWN, &TCustomComboBox::HandleShowDropDown},
      {CB_GETDROPPEDSTATE, &TCustomComboBox::HandleGetDroppedState},
      {CB_SETDROPPEDWIDTH, &TCustomComboBox::HandleSetDroppedWidth},
      {CB_GETITEMHEIGHT, &TCustomComboBox::HandleGetItemHeight},
      {CB_SETITEMHEIGHT, &TCustomComboBox::HandleSetItemHeight},
      {CB_GETLBTEXTLEN, &TCustomComboBox::HandleGetTextLength},
      {CB_GETEDITSEL, &TCustomComboBox::HandleGetEditSel},
      {CB_SETEDITSEL, &TCustomComboBox::HandleSetEditSel},
      {CB_LIMITTEXT, &TCustomComboBox::HandleLimitText},
      {CB_ADDSTRING, &TCustomComboBox::HandleAddString},
      {CB_DELETESTRING, &TCustomComboBox::HandleDeleteString},
      {CB_RESETCONTENT, &TCustomComboBox::HandleResetContent},
      {CB_FINDSTRING, &TCustomComboBox::HandleFindString},
      {CB_FINDSTRINGEXACT, &TCustomComboBox::HandleFindString},
  };
  for (const TRoute& route : kRoutes)
    if (route.Msg == message.Msg) {
      (this->*route.Handler)(message);
      return;
    }
  TCustomControl::WndProc(message);
}

// Arrows and characters are claimed from the form, but Tab is not, so it still moves on to the
// next control.
void TCustomComboBox::HandleGetDlgCode(TMessage& message) { message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; }

void TCustomComboBox::HandleWantSpecialKey(TMessage& message) {
  // Enter and Esc close a dropped list instead of reaching the form.
  if ((message.WParam == VK_RETURN || message.WParam == VK_ESCAPE) && DroppedDown()) {
    message.Result = 1;
    return;
  }
  TCustomControl::WndProc(message);
}

void TCustomComboBox::HandleSysKeyDown(TMessage& message) {
  if (message.WParam == VK_DOWN || message.WParam == VK_UP) {
    TCustomControl::WndProc(message);
    // Alt with Up or Down opens or closes the list. The key is tested again because a key handler
    // run by the inherited call may have set it to 0 to swallow it.
    if (message.WParam) SetDroppedDown(!DroppedDown());
    message.Result = 0;
    return;
  }
  TCustomControl::WndProc(message);
}

// Key handlers run first through the inherited call and can cancel the key by zeroing it. After
// that F4 toggles the list, an open list moves its highlight, and the closed box moves its choice;
// a key that none of these uses goes to the inner edit.
void TCustomComboBox::HandleKeyDown(TMessage& message) {
  const Integer count = fItems->Count();
  TCustomControl::WndProc(message);
  const Word key = Word(message.WParam);
  if (key == 0) return;
  if (key == VK_F4) {
    SetDroppedDown(!DroppedDown());
    return;
  }
  if (DroppedDown()) {
    const Integer at = fList->ItemIndex();
    Integer next = at;
    switch (key) {
      case VK_RETURN: CloseList(true); return;
      case VK_ESCAPE: CloseList(false); return;
      case VK_UP: next = at > 0 ? at - 1 : 0; break;
      case VK_DOWN: next = at + 1 < count ? at + 1 : at; break;
      // A page step is one less than the visible items, so one stays in view as a guide, but at
      // least 1. From item 10 with eight visible, Page Up goes to 3.
      case VK_PRIOR: next = std::max(0, at - std::max<Integer>(1, fList->PageCount() - 1)); break;
      case VK_NEXT: next = std::min(count - 1, at + std::max<Integer>(1, fList->PageCount() - 1)); break;
      case VK_HOME:
        // With an edit, Home and End belong to the caret: `next` stays as it was and the key goes
        // on to the edit at the end of this method.
        if (HasEdit()) break;
        next = 0;
        break;
      case VK_END:
        if (HasEdit()) break;
        next = count - 1;
        break;
      default: break;
    }
    if (next != at && count > 0) {
      fList->SetItemIndex(std::clamp(next, 0, count - 1));
      return;
    }
  }
  const Integer current = ItemIndex();
  // -2 marks a key that does not navigate. It cannot be -1, since that is a possible result
  // meaning no item.
  Integer next = -2;
  switch (key) {
    case VK_UP: next = current > 0 ? current - 1 : current; break;
    case VK_DOWN: next = current + 1 < count ? current + 1 : current; break;
    case VK_PRIOR: next = count > 0 ? std::max(0, current - 8) : -1; break;
    case VK_NEXT: next = std::min(count - 1, current + 8); break;
    case VK_HOME:
    case VK_LEFT:
      if (!HasEdit()) next = key == VK_HOME ? (count > 0 ? 0 : -1) : (current > 0 ? current - 1 : current);
      break;
    case VK_END:
    case VK_RIGHT:
      if (!HasEdit()) next = key == VK_END ? count - 1 : (current + 1 < count ? current + 1 : current);
      break;
    default: break;
  }
  if (next != -2) {
    // At either end of the list the index does not move, so nothing is chosen again and no event
    // repeats.
    if (next != current && next >= 0) Select(next);
    return;
  }
  // Everything else edits the text.
  if (HasEdit() && fEdit->HandleAllocated()) fEdit->Perform(WM_KEYDOWN, message.WParam, message.LParam);
}

// A key press handler may zero the character in the inherited call. The rest goes to the edit,
// from where ComboWndProc completes it, or in a list style to SearchKey. Enter, Esc and Tab are
// held back, as they are commands and not text.
void TCustomComboBox::HandleChar(TMessage& message) {
  TCustomControl::WndProc(message);
  if (message.WParam == 0) return;
  if (HasEdit()) {
    if (fEdit->HandleAllocated() && message.WParam != VK_RETURN && message.WParam != VK_ESCAPE &&
        message.WParam != VK_TAB)
      fEdit->Perform(WM_CHAR, message.WParam, message.LParam);
  } else {
    SearchKey(rtl::Char(message.WParam));
  }
}

// Cut, copy, paste, clear and undo go to the inner edit.
void TCustomComboBox::HandleEditCommand(TMessage& message) {
  if (HasEdit() && fEdit->HandleAllocated()) message.Result = fEdit->Perform(message.Msg, 0, 0);
}

void TCustomComboBox::HandleMouseWheel(TMessage& message) {
  const Integer count = fItems->Count();
  const Integer current = ItemIndex();
  const Integer delta = SmallInt(HiWord(message.WParam)) > 0 ? -1 : 1;
  // Each message moves one item, whatever the size of the turn; wheel up goes to the previous one.
  // With nothing chosen either direction ends at item 0. The inner maximum keeps the upper bound
  // from falling below 0 for an empty list, which std::clamp does not allow.
  const Integer next = std::clamp(current + delta, 0, std::max(count - 1, 0));
  if (count > 0 && next != current && !DroppedDown()) Select(next);
  message.Result = 1;
}

void TCustomComboBox::HandleLButtonDown(TMessage& message) {
  if (!Focused() && CanFocus()) SetFocus();
  if (!Focused()) return;
  TCustomControl::WndProc(message);
  const TPoint p(XFromLParam(message.LParam), YFromLParam(message.LParam));
  if (!HasEdit() || ButtonRect().Contains(p)) {
    // The inherited press handling may have captured the mouse for the box; it is let go before
    // the list opens, since the list takes the capture for itself.
    if (MouseCapture()) SetMouseCapture(false);
    SetDroppedDown(!DroppedDown());
  }
}

void TCustomComboBox::HandleSetFocus(TMessage& message) {
  TCustomControl::WndProc(message);
  if (HasEdit() && fEdit) {
    fEdit->SelectAll();
    fEdit->Invalidate();
  }
  Invalidate();
}

void TCustomComboBox::HandleKillFocus(TMessage& message) {
  // The list closes before the inherited handling, so OnCloseUp comes ahead of whatever the loss
  // of focus sets off.
  CloseList(false);
  TCustomControl::WndProc(message);
  if (fEdit) fEdit->Invalidate();
  Invalidate();
}

void TCustomComboBox::HandleCancelMode(TMessage& message) {
  CloseList(false);
  TCustomControl::WndProc(message);
}

// Size, font, colour or enabled state changed: the inner edit follows.
void TCustomComboBox::HandleLayoutChanged(TMessage& message) {
  TCustomControl::WndProc(message);
  if (fHandle) UpdateEdit();
}

void TCustomComboBox::HandleSetText(TMessage& message) {
  const Integer count = fItems->Count();
  TCustomControl::WndProc(message);
  if (!fSilent) {
    // The program names the text: the item of that text is chosen
    // (a list style keeps its choice when there is none).
    Integer found = -1;
    for (Integer i = 0; i < count; ++i)
      if (SameLetters(fItems->Strings(i), fText)) {
        found = i;
        break;
      }
    // An edit style follows the search even to -1, because free text is allowed there. A list
    // style changes its index only for a match.
    if (found >= 0 || HasEdit()) fItemIndex = found;
    if (!HasEdit()) {
      // A list style shows only items: a text of none is refused.
      const Integer shown = ItemIndex();
      // The text goes back to an item's own spelling. In a list style with Red and Green, setting
      // "red" chooses item 0 and shows "Red"; setting "blue" afterwards keeps "Red" and answers 0.
      SetTextSilently(shown >= 0 ? fItems->Strings(shown) : String());
      message.Result = found >= 0 ? 1 : 0;
    }
  }
  // This runs for silent changes too, since it is how SetTextSilently reaches the edit. The flag
  // keeps the copy from being reported as typing.
  if (fEdit && HasEdit() && fEdit->Text() != fText) {
    const bool silent = fSilent;
    fSilent = true;
    fEdit->SetText(fText);
    fSilent = silent;
  }
  Invalidate();
}

void TCustomComboBox::HandleCommand(TMessage& message) {
  if (HiWord(message.WParam) == CBN_SELCHANGE) {
    Click();
    Select();
    message.Result = 0;
    return;
  }
  TCustomControl::WndProc(message);
}

// Lends the message's device context to the box's canvas for one item, as TComboBoxList::DrawItem
// does with the list's. A message without a context goes to the inherited handling.
void TCustomComboBox::HandleDrawItem(TMessage& message) {
  if (auto* item = reinterpret_cast<TDrawItemStruct*>(message.LParam); item && item->hDC) {
    auto* canvas = dynamic_cast<TControlCanvas*>(Canvas());
    canvas->FreeHandle();
    canvas->SetHandle(item->hDC);
    canvas->SetFont(Font());
    try {
      DrawItem(item->ItemID, item->RcItem, FlagsToOwnerDrawState(item->ItemState));
    } catch (...) {
      canvas->SetHandle(nullptr);
      throw;
    }
    canvas->SetHandle(nullptr);
    message.Result = 1;
    return;
  }
  TCustomControl::WndProc(message);
}

void TCustomComboBox::HandleGetCount(TMessage& message) { message.Result = fItems->Count(); }

void TCustomComboBox::HandleGetCurSel(TMessage& message) { message.Result = ItemIndex(); }

void TCustomComboBox::HandleSetCurSel(TMessage& message) {
  // The cast through NativeInt keeps a -1 sent as WPARAM a -1, which clears the choice. The result
  // is the index really in force, so an index out of range also answers -1.
  SetItemIndex(Integer(NativeInt(message.WParam)));
  message.Result = ItemIndex();
}

void TCustomComboBox::HandleShowDropDown(TMessage& message) {
  SetDroppedDown(message.WParam != 0);
  message.Result = 1;
}

void TCustomComboBox::HandleGetDroppedState(TMessage& message) { message.Result = DroppedDown() ? 1 : 0; }

void TCustomComboBox::HandleSetDroppedWidth(TMessage& message) {
  fDroppedWidth = Integer(message.WParam);
  message.Result = std::max(fDroppedWidth, fWidth);
}

void TCustomComboBox::HandleGetItemHeight(TMessage& message) { message.Result = ItemHeight(); }

void TCustomComboBox::HandleSetItemHeight(TMessage& message) {
  SetItemHeight(Integer(message.LParam));
  message.Result = 0;
}

void TCustomComboBox::HandleGetTextLength(TMessage& message) {
  const Integer count = fItems->Count();
  const Integer i = Integer(NativeInt(message.WParam));
  message.Result = (i >= 0 && i < count) ? Integer(fItems->Strings(i).size()) : CB_ERR;
}

// Either pointer may be null and is then skipped. The result packs both ends into 16-bit halves,
// so positions beyond 65535 are complete only through the pointers.
void TCustomComboBox::HandleGetEditSel(TMessage& message) {
  const Integer start = SelStart(), end = SelStart() + SelLength();
  if (auto* p = reinterpret_cast<Cardinal*>(message.WParam)) *p = Cardinal(start);
  if (auto* p = reinterpret_cast<Cardinal*>(message.LParam)) *p = Cardinal(end);
  message.Result = MakeLParam(start, end);
}

void TCustomComboBox::HandleSetEditSel(TMessage& message) {
  // The halves are widened with their sign, so 0xFFFF arrives at the edit as -1; EM_SETSEL with 0
  // and -1 selects the whole text.
  if (HasEdit() && fEdit->HandleAllocated())
    fEdit->Perform(EM_SETSEL, WPARAM(SmallInt(LoWord(NativeUInt(message.LParam)))),
                   LPARAM(SmallInt(HiWord(NativeUInt(message.LParam)))));
  message.Result = 1;
}

void TCustomComboBox::HandleLimitText(TMessage& message) {
  SetMaxLength(Integer(message.WParam));
  message.Result = 1;
}

void TCustomComboBox::HandleAddString(TMessage& message) {
  if (const auto* text = reinterpret_cast<const rtl::Char*>(message.LParam)) message.Result = fItems->Add(text);
}

void TCustomComboBox::HandleDeleteString(TMessage& message) {
  const Integer count = fItems->Count();
  const Integer i = Integer(message.WParam);
  if (i >= 0 && i < count) {
    fItems->Delete(i);
    // The choice follows its item: with item 3 chosen, deleting item 1 makes the index 2, and
    // deleting the chosen item itself leaves none.
    if (fItemIndex == i) fItemIndex = -1;
    else if (fItemIndex > i) --fItemIndex;
  }
  message.Result = i >= 0 && i < count ? fItems->Count() : CB_ERR;
}

void TCustomComboBox::HandleResetContent(TMessage& message) {
  fItems->Clear();
  fItemIndex = -1;
  message.Result = 0;
}

// CB_FINDSTRING (an item starting with the text) and CB_FINDSTRINGEXACT,
// from the item after WParam on, wrapping.
void TCustomComboBox::HandleFindString(TMessage& message) {
  const Integer count = fItems->Count();
  message.Result = CB_ERR;
  const auto* text = reinterpret_cast<const rtl::Char*>(message.LParam);
  if (!text || count == 0) return;
  const StringView wanted(text);
  // A start of -1 begins at item 0. The start item itself is tried last, so a single match is
  // found again from its own position.
  const Integer start = Integer(NativeInt(message.WParam));
  for (Integer k = 1; k <= count; ++k) {
    const Integer i = ((start + k) % count + count) % count;
    const String item = fItems->Strings(i);
    const bool hit = message.Msg == CB_FINDSTRINGEXACT ? SameLetters(item, wanted) : StartsWithLetters(item, wanted);
    if (hit) {
      message.Result = i;
      return;
    }
  }
}

void TCustomComboBox::MeasureItem(Integer index, Integer& height) {
  // In the other styles, or without a handler, the height passed in stays as it is.
  if (OnMeasureItem && fStyle == csOwnerDrawVariable) OnMeasureItem(this, index, height);
}

void TCustomComboBox::DrawItem(Integer index, TRect rect, TOwnerDrawState state) {
  // A handler replaces the default drawing completely, background included, and is called only in
  // the owner-draw styles. From Paint the index may be -1, when no item is chosen.
  if (OnDrawItem && (fStyle == csOwnerDrawFixed || fStyle == csOwnerDrawVariable)) {
    OnDrawItem(this, index, rect, state);
    return;
  }
  TCanvas* c = Canvas();
  const bool selected = state.Contains(odSelected);
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(selected ? clHighlight : fColor);
  c->FillRect(rect);
  // The box with no item chosen shows its text (in a list style: a value
  // that is none of the items, set by the program).
  const bool item = index >= 0 && index < fItems->Count();
  if (!item && (!state.Contains(odComboBoxEdit) || fText.empty())) return;
  c->Brush()->SetStyle(bsClear);
  c->Font()->SetColor(!Enabled() ? clGrayText : selected ? clHighlightText : clWindowText);
  // Centred by the height of a fixed sample with a tall and a hanging letter, so the text does not
  // shift from item to item with the letters it holds.
  c->TextRect(rect, rect.Left + 2, rect.Top + (rect.Height() - c->TextHeight(u"Ag")) / 2,
              item ? fItems->Strings(index) : fText);
}

void TCustomComboBox::Paint() {
  TCanvas* c = Canvas();
  const TRect r = ClientRect();
  c->Brush()->SetColor(Enabled() ? fColor : clBtnFace);
  c->FillRect(r);
  DrawFrameControl(c->Handle(), ButtonRect(), DFC_SCROLL,
                   DFCS_SCROLLCOMBOBOX | (Enabled() ? 0 : DFCS_INACTIVE) | (DroppedDown() ? DFCS_PUSHED : 0));
  if (HasEdit()) {
    // The inner edit's window shows the text over this; a picture of the
    // control alone (PaintTo) gets it from here.
    c->Brush()->SetStyle(bsClear);
    c->Font()->SetColor(Enabled() ? clWindowText : clGrayText);
    const TRect text(r.Left + 3, r.Top + 1, ButtonRect().Left - 2, r.Bottom - 1);
    c->TextRect(text, text.Left, text.Top + (text.Height() - c->TextHeight(u"Ag")) / 2, fText);
    return;
  }
  const TRect text(r.Left + 2, r.Top + 2, ButtonRect().Left - 2, r.Bottom - 2);
  // While the list is open it carries the highlight, so the box itself is drawn as if unfocused.
  const bool focused = Focused() && !DroppedDown();
  TOwnerDrawState state{odComboBoxEdit};
  if (focused) state = state + TOwnerDrawState{odSelected, odFocused};
  if (!Enabled()) state.Include(odDisabled);
  const Integer index = ItemIndex();
  if (fStyle == csOwnerDrawFixed || fStyle == csOwnerDrawVariable) {
    // The box's own field uses the same drawing as the list's items; odComboBoxEdit in the state
    // lets a handler tell the two apart.
    DrawItem(index, text, state);
  } else {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(focused ? clHighlight : (Enabled() ? fColor : clBtnFace));
    c->FillRect(text);
    String caption = index >= 0 ? fItems->Strings(index) : Text();
    c->Brush()->SetStyle(bsClear);
    c->Font()->SetColor(!Enabled() ? clGrayText : focused ? clHighlightText : clWindowText);
    TRect inner = text;
    inner.Left += 1;
    c->TextRect(inner, caption, {tfLeft, tfVerticalCenter, tfSingleLine, tfNoPrefix, tfEndEllipsis});
  }
  if (focused) {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clHighlight);
    c->DrawFocusRect(text);
  }
}

}  // namespace vcl
