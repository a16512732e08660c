#include "zt/zvcl/uVclGridsEdit.h"

#include "platform/vcl/VclWindows.h"

namespace zt {

using namespace vcl;

TZVclInplaceEdit::TZVclInplaceEdit(TComponent* owner) : TCustomEdit(owner) {
  SetParentCtl3DOff();
}

void TZVclInplaceEdit::SetParentCtl3DOff() {
  SetTabStop(false);
  SetBorderStyle(bsNone);
  SetVisible(false);
}

void TZVclInplaceEdit::LoadCellContents() {
  SetText(u"");
  fEditMask = fGrid->QueryEditMask(fGrid->Col(), fGrid->Row());
  SetText(fGrid->QueryEditText(fGrid->Col(), fGrid->Row()));
  fEditLimit = fGrid->QueryEditLimit();
  SetMaxLength(fEditLimit < 0 ? 0 : fEditLimit);
  SetReadOnly(fEditLimit == -1);
}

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
  if (fGrid && fGrid->Focused() && CanFocus()) SetFocus();
}

void TZVclInplaceEdit::HideEditor() {
  if (!Visible()) return;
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
  TCustomEdit::Change();
  if (fGrid && Visible()) fGrid->FlushEditorText();
}

void TZVclInplaceEdit::KeyDown(Word& key, TShiftState shift) {
  if (!fGrid) {
    TCustomEdit::KeyDown(key, shift);
    return;
  }
  const bool forward = fGrid->Options().Contains(goAlwaysShowEditor);
  const Integer len = Integer(Text().size());
  const Integer selStart = SelStart(), selEnd = SelStart() + SelLength();
  const bool atRight = CaretPos() == len && (selStart == 0 || selStart == selEnd) && selEnd == len;
  const bool atLeft = CaretPos() == 0 && selStart == 0 && (selEnd == 0 || selEnd == len);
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
      if (key == VK_F2) {
        Deselect();
        key = 0;
      }
      return;
    default: break;
  }
  if (key != 0) {
    if (fGrid->OnKeyDown) fGrid->OnKeyDown(fGrid, key, shift);
    if (key != 0) TCustomEdit::KeyDown(key, shift);
  }
}

void TZVclInplaceEdit::KeyUp(Word& key, TShiftState shift) {
  if (fGrid)
    fGrid->KeyUp(key, shift);
  else
    TCustomEdit::KeyUp(key, shift);
}

void TZVclInplaceEdit::KeyPress(rtl::Char& key) {
  if (fGrid) {
    fGrid->KeyPress(key);
    if (key >= 32 && !fGrid->EditorAcceptsKey(key)) key = 0;
  }
  switch (key) {
    case 9:
    case 27: key = 0; break;
    case 13: {
      const Integer len = Integer(Text().size());
      if (SelStart() == 0 && SelLength() == len)
        Deselect();
      else
        SelectAll();
      key = 0;
      break;
    }
    default:
      if ((key == 8 || key == 22 || key == 24 || key >= 32) && !EditCanModify()) key = 0;
      break;
  }
  if (key != 0) TCustomEdit::KeyPress(key);
}

void TZVclInplaceEdit::DblClick() {
  if (fGrid)
    fGrid->DblClick();
  else
    TCustomEdit::DblClick();
}

void TZVclInplaceEdit::WndProc(vcl::TMessage& m) {
  switch (m.Msg) {
    case WM_GETDLGCODE:
      TCustomEdit::WndProc(m);
      if (fGrid && fGrid->Options().Contains(goTabs)) m.Result |= DLGC_WANTTAB;
      return;
    case WM_PASTE:
    case WM_CUT:
    case WM_CLEAR:
      if (EditCanModify()) TCustomEdit::WndProc(m);
      return;
    case WM_LBUTTONDOWN:
      if (fClickTime != 0 && GetMessageTime() - fClickTime < GetDoubleClickTime()) m.Msg = WM_LBUTTONDBLCLK;
      fClickTime = 0;
      break;
    default: break;
  }
  TCustomEdit::WndProc(m);
}

}  // namespace zt
