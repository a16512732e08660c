#include "zt/zcl/uZCLEdit.h"

#include <algorithm>

#include "platform/classes/ClassesPersistent.h"
#include "platform/graphics/GfxDC.h"
#include "platform/rtl/RtlTypInfo.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclWindows.h"
#include "zt/zcl/uHelperTCustomEdit.h"
#include "zt/zcl/uHelperTControl.h"
#include "zt/profilere/iProfiler.h"
#include "zt/zcl/iImageListACe.h"
#include "zt/zcl/iVeltoStylesACe.h"
#include "zt/zcl/uHelperTWinControl.h"
#include "zt/zcl/uZCLBitmap.h"
#include "zt/zcl/uZCLFunc.h"
#include "zt/zcl/uZCLImageList.h"

namespace zt {

using namespace vcl;

TZCLCustEdit::TZCLCustEdit(TComponent* owner) : TCustomMaskEdit(owner) {
  fControlStyle.Include(csReplicatable);
}

TZCLCustEdit::~TZCLCustEdit() {
  FreePopup();
  delete fDataLink;
  fDataLink = nullptr;
}

// --- data link -----------------------------------------------------------------------------------

void TZCLCustEdit::EnsureDataLink() {
  if (fDataLink) return;
  fDataLink = new TZtFieldDataLink;
  fDataLink->SetControl(this);
  fDataLink->OnUpdateData = rtl::MethodOf<&TZCLCustEdit::LinkUpdateData>(this);
  fDataLink->OnActiveChange = rtl::MethodOf<&TZCLCustEdit::LinkActiveChange>(this);
  fDataLink->OnDataChange = rtl::MethodOf<&TZCLCustEdit::LinkDataChange>(this);
  fDataLink->OnEditingChange = rtl::MethodOf<&TZCLCustEdit::LinkEditingChange>(this);
}

bool TZCLCustEdit::Bound() const { return TComponentHelper::DataLinkUsable(fDataLink); }

void TZCLCustEdit::LinkUpdateData(rtl::TObject*) {
  ZT_ASSERT_MSG(Bound(), u"uZCLEdit");
  DoValidateEdit();
  UpdateData();
}

void TZCLCustEdit::LinkActiveChange(rtl::TObject* sender) {
  BeforeActiveChange(sender);
  if (Bound() && fDataLink->Active()) ActiveChange();
}

void TZCLCustEdit::LinkDataChange(rtl::TObject* sender) {
  FollowProtection();
  BeforeDataChange(sender);
  if (Bound()) DataChange();
}

void TZCLCustEdit::LinkEditingChange(rtl::TObject* sender) {
  BeforeEditingChange(sender);
  if (Bound()) EditingChange();
}

String TZCLCustEdit::DataField() const { return fDataLink ? fDataLink->FieldName() : String(); }

void TZCLCustEdit::SetDataField(StringView value) {
  EnsureDataLink();
  fDataLink->SetFieldName(value);
  FollowProtection();
  DataFieldChanged();
}

TDataSource* TZCLCustEdit::DataSource() const { return fDataLink ? fDataLink->DataSource() : nullptr; }

void TZCLCustEdit::SetDataSource(TDataSource* value) {
  EnsureDataLink();
  if (TDataSource* previous = fDataLink->DataSource(); previous && previous != value)
    previous->RemoveFreeNotification(this);
  fDataLink->SetDataSource(value);
  if (value) value->FreeNotification(this);
  FollowProtection();
  DataSourceChanged();
}

TField* TZCLCustEdit::Field() const { return Bound() ? fDataLink->Field() : nullptr; }

bool TZCLCustEdit::DataSetEditing() const {
  if (!Bound()) return false;
  TDataSet* ds = fDataLink->DataSet();
  return ds && (ds->State() == dsEdit || ds->State() == dsInsert || ds->State() == dsSetKey);
}

void TZCLCustEdit::UpdateData() {
  ZT_ASSERT_MSG(Bound() && fDataLink->Field(), u"uZCLEdit");
  TField* field = fDataLink->Field();
  // The field's own text typed back (a change taken back) writes nothing:
  // written, a number's text in a shorter format would round the value.
  const String text = Text();
  if (!field->IsNull() && text == field->Text()) return;
  field->SetText(text);
}

void TZCLCustEdit::DataChange() {
  TField* field = fDataLink->Field();
  if (!field) {
    SetTextCapacity(0);
    SetAlignment(rtl::taLeftJustify);
    SetEditMask(u"");
    SetEditText(ComponentState().Contains(csDesigning) ? Name() : String());
    return;
  }
  if (!TComponentHelper::DataLinkAccessible(fDataLink)) {
    SetEditText(SZCLEditProtectedText);
    return;
  }
  const auto alignment = static_cast<rtl::TAlignment>(field->Alignment());
  if (Alignment() != alignment) {
    SetEditText(u"");
    SetAlignment(alignment);
  }
  SetEditMask(field->EditMask());
  if (!ComponentState().Contains(csDesigning) &&
      (field->DataType() == ftString || field->DataType() == ftWideString) && MaxLength() == 0)
    SetMaxLength(field->Size());
  // MaxLength counts characters, the field UTF-16 units: typed text never
  // takes more than the field holds.
  SetTextCapacity(TComponentHelper::FieldTextCapacity(field));
  if (fFocused && fDataLink->CanModify()) {
    SetText(field->Text());
  } else {
    // The field's own value, shown anew: nothing the person changed, so
    // leaving the edit neither checks it against the mask nor writes it,
    // in every state of the record.
    SetEditText(field->DisplayText());
    SetModified(false);
  }
}

void TZCLCustEdit::EditingChange() { SetPlatformReadOnly(fDataLink->ReadOnly()); }

bool TZCLCustEdit::IsKeyValid(rtl::Char key) {
  if (Bound() && fDataLink->Field()) return fDataLink->Field()->IsValidChar(key);
  return true;
}

// --- read-only and enabled state -----------------------------------------------------------------

bool TZCLCustEdit::ReadOnly() const {
  return TComponentHelper::DataLinkReadOnly(fDataLink, TCustomMaskEdit::ReadOnly());
}

void TZCLCustEdit::SetReadOnly(bool value) {
  fBaseReadOnly = value;
  fHiddenApplied = !TComponentHelper::DataLinkAccessible(fDataLink);
  const bool state = value || fHiddenApplied;
  SetPlatformReadOnly(state);
  TComponentHelper::ApplyDataLinkReadOnly(this, fDataLink, state);
  if (fHiddenApplied) FocusNextBeforeDisabling(this);
  TCustomMaskEdit::SetEnabled(fBaseEnabled && !fHiddenApplied);
}

void TZCLCustEdit::SetEnabled(bool value) {
  fBaseEnabled = value;
  const bool enabled = value && TComponentHelper::DataLinkAccessible(fDataLink);
  if (!enabled) FocusNextBeforeDisabling(this);
  TCustomMaskEdit::SetEnabled(enabled);
}

void TZCLCustEdit::FollowProtection() {
  const bool hidden = !TComponentHelper::DataLinkAccessible(fDataLink);
  if (hidden == fHiddenApplied) return;
  fHiddenApplied = hidden;
  ReapplyReadOnly();
}

bool TZCLCustEdit::IsDataLinkUsable() { return Bound(); }

bool TZCLCustEdit::ExecuteAction(vcl::TBasicAction* action) {
  return TCustomMaskEdit::ExecuteAction(action) || (Bound() && fDataLink->ExecuteAction(action));
}

bool TZCLCustEdit::UpdateAction(vcl::TBasicAction* action) {
  return TCustomMaskEdit::UpdateAction(action) || (Bound() && fDataLink->UpdateAction(action));
}
bool TZCLCustEdit::GetDataLinkEnabled() { return TComponentHelper::DataLinkEnabled(fDataLink); }
void TZCLCustEdit::SetDataLinkEnabled(bool value) { TComponentHelper::SetDataLinkEnabled(fDataLink, value); }

bool TZCLCustEdit::EditCanModify() {
  if (Bound()) return fDataLink->Edit();
  return TCustomMaskEdit::EditCanModify();
}

void TZCLCustEdit::Reset() {
  if (Bound()) {
    fDataLink->Reset();
    SelectAll();
  } else {
    TCustomMaskEdit::Reset();
  }
}

void TZCLCustEdit::Change() {
  if (Bound()) fDataLink->Modified();
  TCustomMaskEdit::Change();
}

// --- streaming and naming ------------------------------------------------------------------------

void TZCLCustEdit::ChangeName(StringView newName) {
  TCustomMaskEdit::ChangeName(newName);
  if (ComponentState().Contains(csDesigning) && TComponentHelper::IsDefaultCaption(this, fDataLink, Text()))
    SetText(newName);
}

bool TZCLCustEdit::IsTextStored() { return TComponentHelper::HasOwnCaption(this, fDataLink, Text()); }

void TZCLCustEdit::Loaded() {
  TCustomMaskEdit::Loaded();
  if (fDataLink && fDataLink->DataSource()) TComponentHelper::SetDataLinkReadOnly(fDataLink, TCustomMaskEdit::ReadOnly());
  if (ComponentState().Contains(csDesigning)) LinkDataChange(this);
}

void TZCLCustEdit::Notification(TComponent* component, TOperation operation) {
  TCustomMaskEdit::Notification(component, operation);
  if (operation != opRemove) return;
  if (fDataLink && component == fDataLink->DataSource()) SetDataSource(nullptr);
  if (component == fPopup) fPopup = nullptr;
}

// --- keys ----------------------------------------------------------------------------------------

void TZCLCustEdit::KeyDown(Word& key, vcl::TShiftState shift) {
  if (IsPopupShown()) {
    // The popup sees the key first and clears the keys it uses for itself;
    // a key it leaves goes on to the edit's own handling (caret, selection,
    // Delete), as in any edit. Enter and Escape still reach KeyPress.
    fPopup->KeyDown(key, shift);
    return;
  }
  TCustomEditHelper::DataLinkKeyDown(this, fDataLink, key, shift);
  // Behind a mask the key itself takes the typing back: its character
  // must not reach the form then.
  fEscTakesBack = key == VK_ESCAPE && Bound() && fDataLink->IsModified();
  TCustomMaskEdit::KeyDown(key, shift);
}

void TZCLCustEdit::HandleEnterEscape(rtl::Char& key) {
  const bool popup = IsPopupShown();
  if (!(key == 13 || key == 27 || (key == 10 && popup))) return;
  if (popup) {
    CloseUp(key != 27);
    key = 0;
    return;
  }
  // Esc takes typed text back first; the next Esc is the form's.
  const bool takesBack = fEscTakesBack;
  fEscTakesBack = false;
  if (key == 27 && Bound() && (takesBack || fDataLink->IsModified())) {
    fDataLink->Reset();
    SelectAll();
    key = 0;
    return;
  }
  // Enter writes the record first: the form's default button acts on a
  // value the record took, never after it was refused.
  if (key == 13 && !ReadOnly() && DataSetEditing() && !WriteRecord()) {
    SelectAll();
    key = 0;
    return;
  }
  if (TCustomForm* form = GetParentForm(this); form && form->HandleAllocated())
    PostMessage(form->Handle(), CM_DIALOGKEY, WPARAM(key), 0);
  if (key == 13) {
    TCustomMaskEdit::KeyPress(key);
    key = 0;
  }
}

bool TZCLCustEdit::WriteRecord() {
  try {
    fDataLink->UpdateRecord();
  } catch (const rtl::EAbort&) {
    fDataLink->Reset();
    return false;
  }
  return true;
}

void TZCLCustEdit::KeyPress(rtl::Char& key) {
  HandleEnterEscape(key);
  if (key == 0) return;
  const bool valid = IsKeyValid(key);
  TCustomEditHelper::DataLinkKeyPress(this, fDataLink, key, valid);
  if (key == 0) return;
  TCustomMaskEdit::KeyPress(key);
}

// --- popup protocol ------------------------------------------------------------------------------

TZCLPopupWindow* TZCLCustEdit::GetPopup() {
  if (!fPopup) {
    fPopup = CreatePopup();
    if (fPopup) {
      fPopup->OnCloseUp = rtl::MethodOf<&TZCLCustEdit::CloseUp>(this);
      fPopup->FreeNotification(this);
    }
  }
  return fPopup;
}

void TZCLCustEdit::FreePopup() {
  TZCLPopupWindow* popup = fPopup;
  fPopup = nullptr;
  if (popup) rtl::FreeObject(popup);
}

TPoint TZCLCustEdit::PopupPosition() {
  TRect r = ClientRect();
  const TPoint topLeft = ClientToScreen(r.TopLeft());
  r = rtl::Bounds(topLeft.X, topLeft.Y, r.Width(), r.Height());
  return ZCLRect::GetHappyPosition(r, fPopup->Width(), fPopup->Height(), false);
}

void TZCLCustEdit::DropDown(bool disableEdit) {
  if (Bound()) fDataLink->Edit();
  fDisableEditOnPopup = disableEdit;
  ShowPopup();
}

void TZCLCustEdit::ShowPopup() {
  if (!GetPopup() || ReadOnly() || !Enabled() || IsPopupShown() || !Focused()) return;
  BeforeDropDown();
  if (CanFocus()) SetFocus();
  fPopup->Show(PopupPosition());
  if (fDisableEditOnPopup) SetPlatformReadOnly(true);
}

void TZCLCustEdit::CloseUp(bool accept) {
  if (!IsPopupShown()) {
    if (IsChangePending() && accept && EditCanModify() && ApplyTypedText() && Focused()) SelectAll();
    return;
  }
  if (HWND capture = GetCapture()) SendMessage(capture, WM_CANCELMODE);
  BeforeCloseUp();
  fPopup->Hide();
  try {
    if (CanFocus() && fForcedFocusOnPopupClose) {
      SetFocus();
      if (Focused()) RecreateCaret();
    }
  } catch (const rtl::Exception&) {
  }
  fForcedFocusOnPopupClose = true;
  // The popup's own read-only state ends; what the program asked for
  // meanwhile (and the field's protection) holds.
  ReapplyReadOnly();
  Invalidate();
  fDisableWhispererWindowUpdate = true;
  try {
    if (accept && EditCanModify() && ApplyTypedText() && Focused()) SelectAll();
  } catch (...) {
    fDisableWhispererWindowUpdate = false;
    throw;
  }
  fDisableWhispererWindowUpdate = false;
}

// The edit paints its own caret from its focus; a repaint puts it back.
void TZCLCustEdit::RecreateCaret() { Invalidate(); }

bool TZCLCustEdit::ApplyTypedText() {
  const bool accepts = AcceptsTypedText();
  if (accepts) {
    if (Bound()) fDataLink->Edit();
    DoApplyTypedText();
    SelectAll();
  }
  return accepts;
}

bool TZCLCustEdit::ContainsControl(TControl* control) const {
  if (!control || control == this) return false;
  for (TControl* c = control->Parent(); c; c = c->Parent())
    if (c == this) return true;
  return false;
}

void TZCLCustEdit::SetFocused(bool value) {
  if (fFocused == value) return;
  fFocused = value;
  if (Alignment() != rtl::taLeftJustify && !IsMasked()) Invalidate();
  // Entered, the edit shows the field's text to edit in place of its
  // display text (a number's format rounds: 1.2345 shown as 1.23 would be
  // stored as 1.23 once touched), left, the display text again; a value
  // being typed stays as it is.
  TField* field = Bound() ? fDataLink->Field() : nullptr;
  if (field && !fDataLink->IsModified() && TComponentHelper::DataLinkAccessible(fDataLink) &&
      field->DisplayText() != field->Text())
    fDataLink->Reset();
}

// --- messages ------------------------------------------------------------------------------------

void TZCLCustEdit::BeforePaste(vcl::TMessage&) {
  if (ReadOnly()) rtl::Abort();
}
void TZCLCustEdit::BeforeCut(vcl::TMessage&) {
  if (ReadOnly()) rtl::Abort();
}
void TZCLCustEdit::BeforeUndo(vcl::TMessage&) {
  if (ReadOnly()) rtl::Abort();
}
void TZCLCustEdit::BeforeClear(vcl::TMessage&) {
  if (ReadOnly()) rtl::Abort();
}

void TZCLCustEdit::Clipboard(vcl::TMessage& message, TZCLCustEdit::TClip kind) {
  try {
    switch (kind) {
      case TClip::Paste: BeforePaste(message); break;
      case TClip::Cut: BeforeCut(message); break;
      case TClip::Undo: BeforeUndo(message); break;
      case TClip::Clear: BeforeClear(message); break;
    }
  } catch (const rtl::EAbort&) {
    return;
  }
  const String text = Text();
  auto platform = [&] {
    switch (kind) {
      case TClip::Paste: WMPaste(message); break;
      case TClip::Cut: WMCut(message); break;
      case TClip::Undo: TCustomMaskEdit::DefaultHandler(message); break;
      case TClip::Clear: WMClear(message); break;
    }
  };
  try {
    if (!Bound()) {
      platform();
      if (kind != TClip::Cut) {
        AfterUnboundClipboardChange();
        StateChanged();
      }
    } else if (fDataLink->Edit()) {
      platform();
      switch (kind) {
        case TClip::Paste: AfterPaste(); break;
        case TClip::Cut: AfterCut(); break;
        case TClip::Undo: AfterUndo(); break;
        case TClip::Clear: AfterClear(); break;
      }
    }
  } catch (const EDBEditError&) {
    // A paste the mask refuses whole: the masked edit put its text back;
    // the person hears why.
    throw;
  } catch (...) {
    SetText(text);
    SelectAll();
    if (CanFocus()) SetFocus();
    AfterClipboardFailure();
  }
}

void TZCLCustEdit::CMEnter(vcl::TMessage& message) {
  SetFocused(true);
  StateChanged();
  TCustomMaskEdit::WndProc(message);
  if (Bound() && !fDataLink->CanModify()) SetPlatformReadOnly(true);
  if (fAutoSelectOnEnter && !ReadOnly()) PostMessage(Handle(), EM_SETSEL, 0, LPARAM(-1));
}

void TZCLCustEdit::CMExit(vcl::TMessage& message) {
  if (ReadOnly()) return;
  try {
    const bool canExit = CanExit();
    BeforeExitUpdateRecord();
    if (DataSetEditing() && !ReadOnly()) WriteRecord();
    if (canExit) {
      SetFocused(false);
      DoCheckCursor();
      StateChanged();
      TCustomMaskEdit::WndProc(message);
    } else {
      SelectAll();
      if (CanFocus()) SetFocus();
    }
  } catch (...) {
    SelectAll();
    if (CanFocus()) SetFocus();
    throw;
  }
}

void TZCLCustEdit::CMCancelMode(vcl::TMessage& message) {
  TCustomMaskEdit::WndProc(message);
  if (IsPopupShown() && !ContainsControl(reinterpret_cast<TControl*>(message.LParam))) CloseUp(AcceptOnLeave());
}

void TZCLCustEdit::WMKillFocus(vcl::TMessage& message) {
  TCustomMaskEdit::WndProc(message);
  ValidateEdit();
  fForcedFocusOnPopupClose = false;
  CloseUp(AcceptOnLeave());
}

void TZCLCustEdit::WndProc(vcl::TMessage& message) {
  switch (message.Msg) {
    case WM_PASTE: Clipboard(message, TClip::Paste); return;
    case WM_CUT: Clipboard(message, TClip::Cut); return;
    case WM_UNDO: Clipboard(message, TClip::Undo); return;
    case WM_CLEAR: Clipboard(message, TClip::Clear); return;
    case WM_GETDLGCODE: message.Result = DLGC_WANTARROWS | DLGC_WANTALLKEYS | DLGC_WANTCHARS; return;
    case CM_GETDATALINK: message.Result = LRESULT(Bound() ? fDataLink : nullptr); return;
    case CM_ENTER: CMEnter(message); return;
    case CM_EXIT: CMExit(message); return;
    case CM_CANCELMODE: CMCancelMode(message); return;
    case WM_KILLFOCUS: WMKillFocus(message); return;
    case WM_NCCALCSIZE: {
      TCustomMaskEdit::WndProc(message);
      // The bevel lies between the border and the text area.
      const Integer size = BevelEdgeSize();
      auto* r = reinterpret_cast<TRect*>(message.LParam);
      if (size <= 0 || !r) return;
      if (fBevelEdges.Contains(beLeft)) r->Left += size;
      if (fBevelEdges.Contains(beTop)) r->Top += size;
      if (fBevelEdges.Contains(beRight)) r->Right -= size;
      if (fBevelEdges.Contains(beBottom)) r->Bottom -= size;
      r->Right = std::max(r->Left, r->Right);
      r->Bottom = std::max(r->Top, r->Bottom);
      return;
    }
    case WM_NCPAINT:
      TCustomMaskEdit::WndProc(message);
      PaintBevel();
      return;
    case CN_CTLCOLORSTATIC:
      // Asked for a read-only or disabled edit. In the system look a
      // read-only edit in the window's colour shows the button face, as a
      // disabled one does, so that it is told from an editable one (under a
      // custom style the style hook answers with its own disabled look).
      TCustomMaskEdit::WndProc(message);
      if (HDC dc = reinterpret_cast<HDC>(message.WParam);
          dc && Enabled() && Color() == clWindow && !TStyleManager::IsCustomStyleActive())
        SetBkColor(dc, ColorToRGB(clBtnFace));
      return;
    default: TCustomMaskEdit::WndProc(message);
  }
}

// --- bevel ---------------------------------------------------------------------------------------

Integer TZCLCustEdit::BevelEdgeSize() const {
  if (fBevelKind == bkNone) return 0;
  Integer size = 0;
  if (fBevelInner != bvNone) size += fBevelWidth;
  if (fBevelOuter != bvNone) size += fBevelWidth;
  return size;
}

void TZCLCustEdit::BevelChanged() { Perform(CM_BORDERCHANGED); }

void TZCLCustEdit::SetBevelKind(TBevelKind value) {
  if (fBevelKind == value) return;
  fBevelKind = value;
  BevelChanged();
}

void TZCLCustEdit::SetBevelInner(TBevelCut value) {
  if (fBevelInner == value) return;
  fBevelInner = value;
  BevelChanged();
}

void TZCLCustEdit::SetBevelOuter(TBevelCut value) {
  if (fBevelOuter == value) return;
  fBevelOuter = value;
  BevelChanged();
}

void TZCLCustEdit::SetBevelWidth(Integer value) {
  if (value < 1) value = 1;
  if (fBevelWidth == value) return;
  fBevelWidth = value;
  BevelChanged();
}

void TZCLCustEdit::SetBevelEdges(TBevelEdges value) {
  if (fBevelEdges == value) return;
  fBevelEdges = value;
  BevelChanged();
}

namespace {

Cardinal BevelCutEdge(TBevelCut cut, bool inner) {
  switch (cut) {
    case bvLowered: return inner ? BDR_SUNKENINNER : BDR_SUNKENOUTER;
    case bvRaised: return inner ? BDR_RAISEDINNER : BDR_RAISEDOUTER;
    default: return 0;
  }
}

}  // namespace

void TZCLCustEdit::PaintBevel() {
  const Integer size = BevelEdgeSize();
  if (size <= 0 || !HandleAllocated()) return;
  TRect window;
  if (!GetWindowRect(Handle(), window)) return;
  TPoint origin(0, 0);
  vcl::ClientToScreen(Handle(), origin);
  TRect client;
  GetClientRect(Handle(), client);
  // The bevel's rectangle in window coordinates: the client area widened
  // by the bevel on the edges it takes.
  TRect r = client;
  r.Offset(origin.X - window.Left, origin.Y - window.Top);
  Cardinal sides = 0;
  if (fBevelEdges.Contains(beLeft)) r.Left -= size, sides |= BF_LEFT;
  if (fBevelEdges.Contains(beTop)) r.Top -= size, sides |= BF_TOP;
  if (fBevelEdges.Contains(beRight)) r.Right += size, sides |= BF_RIGHT;
  if (fBevelEdges.Contains(beBottom)) r.Bottom += size, sides |= BF_BOTTOM;
  Cardinal flags = sides | BF_ADJUST;
  if (fBevelKind == bkSoft) flags |= BF_SOFT;
  if (fBevelKind == bkFlat) flags |= BF_FLAT;
  HDC dc = GetWindowDC(Handle());
  if (!dc) return;
  // The band under the rings in the edit's colour (the rings are one
  // pixel each; a wider bevel leaves the rest of its width plain).
  {
    TCanvas canvas;
    canvas.SetHandle(dc);
    canvas.Brush()->SetColor(Color());
    const Integer top = sides & BF_TOP ? size : 0, bottom = sides & BF_BOTTOM ? size : 0;
    const Integer left = sides & BF_LEFT ? size : 0, right = sides & BF_RIGHT ? size : 0;
    canvas.FillRect(TRect(r.Left, r.Top, r.Right, r.Top + top));
    canvas.FillRect(TRect(r.Left, r.Bottom - bottom, r.Right, r.Bottom));
    canvas.FillRect(TRect(r.Left, r.Top, r.Left + left, r.Bottom));
    canvas.FillRect(TRect(r.Right - right, r.Top, r.Right, r.Bottom));
    canvas.SetHandle(nullptr);
  }
  const Cardinal outerEdge = BevelCutEdge(fBevelOuter, false);
  const Cardinal innerEdge = BevelCutEdge(fBevelInner, true);
  if (outerEdge) {
    DrawEdge(dc, r, outerEdge, flags);
    // BF_ADJUST moved the rectangle by one pixel; the next ring starts
    // BevelWidth pixels inside.
    const Integer rest = fBevelWidth - 1;
    if (sides & BF_LEFT) r.Left += rest;
    if (sides & BF_TOP) r.Top += rest;
    if (sides & BF_RIGHT) r.Right -= rest;
    if (sides & BF_BOTTOM) r.Bottom -= rest;
  }
  if (innerEdge) DrawEdge(dc, r, innerEdge, flags);
  ReleaseDC(Handle(), dc);
}


// --- TZCLEditButtonGlyph -------------------------------------------------------------------------

TZCLEditButtonGlyph::TZCLEditButtonGlyph(TZCLEditButton* button)
    : TCustomControl(button->EditControl()), fButton(button) {
  fControlStyle.Include(csClickEvents);
  fControlStyle.Include(csCaptureMouse);
  SetVisible(false);
  SetTabStop(false);
  SetParent(button->EditControl());
  fBitMap = rtl::NewObject<TZtBitmap>();
  fBitMap->SetPixelFormat(pf32bit);
}

TZCLEditButtonGlyph::~TZCLEditButtonGlyph() {
  if (fCustomHint) fCustomHint->HideHint();
  rtl::FreeObject(fBitMap);
}

void TZCLEditButtonGlyph::SetCustomHint(TCustomHint* value) {
  if (fCustomHint == value) return;
  if (fCustomHint) {
    fCustomHint->HideHint();
    fCustomHint->RemoveFreeNotification(this);
  }
  fCustomHint = value;
  if (value) value->FreeNotification(this);
}

void TZCLEditButtonGlyph::Notification(TComponent* component, TOperation operation) {
  TCustomControl::Notification(component, operation);
  if (operation == opRemove && component == fCustomHint) fCustomHint = nullptr;
}

void TZCLEditButtonGlyph::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  params.Style &= ~WS_TABSTOP;
  params.ExStyle |= WS_EX_COMPOSITED;
}

void TZCLEditButtonGlyph::CreateWnd() {
  TCustomControl::CreateWnd();
  if (!Visible()) return;
  TZCLCustButtonedEdit* edit = fButton->EditControl();
  edit->UpdateEditMargins();
  if (!edit->ReadOnly()) SetEnabled(true);
}

void TZCLEditButtonGlyph::Click() {
  // The edit is the sender of the button's click.
  if (OnClick) OnClick(fButton->EditControl());
}

bool TZCLEditButtonGlyph::IsMouseOverGlyph() {
  if (!HandleAllocated()) return false;
  TPoint p;
  if (!GetCursorPos(p)) return false;
  return ClientRect().Contains(ScreenToClient(p));
}

Integer TZCLEditButtonGlyph::CurrentImageIndex() {
  if (!fButton->EditControl()->GetImages() || !Visible()) return -1;
  Integer index = fButton->ImageIndex();
  if (Enabled()) {
    if (fState == bsHot && fButton->HotImageIndex() != -1) index = fButton->HotImageIndex();
    else if (fState == bsPushed && fButton->PressedImageIndex() != -1) index = fButton->PressedImageIndex();
    return index + 1;
  }
  return fButton->DisabledImageIndex() != -1 ? fButton->DisabledImageIndex() : index;
}

void TZCLEditButtonGlyph::PrepareBitmap(Integer imageIndex) {
  if (imageIndex < 0 || imageIndex == fBitMapIndexLoaded) return;
  TCustomImageList* images = fButton->EditControl()->GetImages();
  fBitMap->SetSize(ClientWidth(), ClientHeight());
  TCanvas* c = fBitMap->Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(imageIndex >= (images ? images->Count() : 0) ? clRed : clFuchsia);
  c->FillRect(TRect(0, 0, ClientWidth(), ClientHeight()));
  fBitMap->SetTransparentColor(clFuchsia);
  fBitMap->SetTransparent(true);
  if (images && imageIndex < images->Count())
    images->Draw(c, (ClientWidth() - images->Width()) / 2, (ClientHeight() - images->Height()) / 2, imageIndex, true);
  fBitMapIndexLoaded = imageIndex;
}

void TZCLEditButtonGlyph::PaintGlyph(const TRect& rect) {
  if (!Visible()) return;
  TZCLCustButtonedEdit* edit = fButton->EditControl();
  if (TStyleManager::IsCustomStyleActive()) {
    TColor font = clWindowText, brush = clWindow;
    ZCLEditStyleColors(edit, font, brush);
    SetColor(brush);
  }
  PrepareBitmap(CurrentImageIndex());
  TColor back;
  if (edit->ReadOnly() || !edit->Enabled()) back = edit->EditButtonDisabledColor();
  else if (fState == bsHot || IsMouseOverGlyph()) back = edit->EditButtonHotColor();
  else if (edit->Focused()) back = edit->EditButtonFocusedColor();
  else back = edit->EditButtonNormalColor();
  TCanvas* c = Canvas();
  if (back != clFuchsia) {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(back);
    c->FillRect(rect);
  }
  if (fBitMapIndexLoaded >= 0) c->Draw(rect.Left, rect.Top, fBitMap);
}

void TZCLEditButtonGlyph::Paint() {
  TCustomControl::Paint();
  if (fButton->EditControl()->GetImages() && Visible()) PaintGlyph(ClientRect());
}

void TZCLEditButtonGlyph::Repaint_() {
  Invalidate();
}

void TZCLEditButtonGlyph::WndProc(vcl::TMessage& message) {
  TZCLCustButtonedEdit* edit = fButton->EditControl();
  if (message.Msg == WM_CONTEXTMENU && !edit->PopupMenu()) return;
  if (message.Msg == CM_HINTSHOW && fCustomHint) {
    // The custom hint shows the glyph's hint instead of the application.
    fCustomHint->SetTitle(GetShortHint(Hint()));
    const String longHint = GetLongHint(Hint());
    fCustomHint->SetDescription(longHint == fCustomHint->Title() ? String() : longHint);
    fCustomHint->ShowHint(this);
    message.Result = 1;
    return;
  }
  if (fCustomHint && (message.Msg == CM_MOUSELEAVE || message.Msg == WM_LBUTTONDOWN)) fCustomHint->HideHint();
  TCustomControl::WndProc(message);
  switch (message.Msg) {
    case WM_LBUTTONDOWN:
      if (TPopupMenu* menu = fButton->DropDownMenu()) {
        if (!edit->ComponentState().Contains(csDesigning)) {
          const TPoint p = ClientToScreen(TPoint(0, edit->Height()));
          menu->Popup(p.X, p.Y);
        }
      } else {
        fState = bsPushed;
      }
      Repaint_();
      break;
    case WM_LBUTTONUP:
    case CM_MOUSELEAVE:
      fState = bsNormal;
      Repaint_();
      break;
    case CM_MOUSEENTER:
      fState = bsHot;
      Repaint_();
      break;
    case CM_VISIBLECHANGED:
      fButton->UpdateBounds();
      Repaint_();
      break;
    case CM_STYLECHANGED:
      ResetBitmapIndex();
      break;
    default:
      break;
  }
}

// --- TZCLEditButton ------------------------------------------------------------------------------

TZCLEditButton::TZCLEditButton(TZCLCustButtonedEdit* edit) : fEditControl(edit) {
  fGlyph = rtl::NewObject<TGlyph>(this);
}

TZCLEditButton::~TZCLEditButton() {
  TGlyph* glyph = fGlyph;
  fGlyph = nullptr;
  glyph->SetParent(nullptr);
  rtl::FreeObject(glyph);
}

rtl::HResult TZCLEditButton::QueryInterface(const rtl::TGUID& iid, void** obj) noexcept {
  if (rtl::QueryInterfaceTable<IZCLEditButton, rtl::IInterface>(this, iid, obj)) return rtl::S_OK;
  *obj = nullptr;
  return rtl::E_NOINTERFACE;
}

TPersistent* TZCLEditButton::GetOwner() const { return fEditControl; }

Integer TZCLEditButton::Width() const { return fGlyph && fGlyph->Visible() ? fGlyph->Width() : 0; }

void TZCLEditButton::SetImageIndex(Integer value) {
  if (value == fImageIndex) return;
  fImageIndex = value;
  if (fGlyph->State() == TGlyph::bsNormal) fGlyph->Invalidate();
}

void TZCLEditButton::SetHotImageIndex(Integer value) {
  if (value == fHotImageIndex) return;
  fHotImageIndex = value;
  if (fGlyph->State() == TGlyph::bsHot) fGlyph->Invalidate();
}

void TZCLEditButton::SetPressedImageIndex(Integer value) {
  if (value == fPressedImageIndex) return;
  fPressedImageIndex = value;
  if (fGlyph->State() == TGlyph::bsPushed) fGlyph->Invalidate();
}

void TZCLEditButton::SetDisabledImageIndex(Integer value) {
  if (value == fDisabledImageIndex) return;
  fDisabledImageIndex = value;
  if (!fGlyph->Enabled()) fGlyph->Invalidate();
}

void TZCLEditButton::SetImageWidth(Integer value) {
  fImageWidth = value;
  UpdateBounds();
}

void TZCLEditButton::SetDropDownMenu(TPopupMenu* value) {
  if (fDropDownMenu == value) return;
  fDropDownMenu = value;
  if (value) value->FreeNotification(fEditControl);
}

bool TZCLEditButton::Enabled() const { return fGlyph->Enabled(); }

void TZCLEditButton::SetEnabled(bool value) {
  if (value == fGlyph->Enabled()) return;
  fGlyph->SetEnabled(value);
  fGlyph->Invalidate();
}

bool TZCLEditButton::Visible() const { return fGlyph->Visible(); }

void TZCLEditButton::SetVisible(bool value) {
  fGlyph->SetVisible(value);
  fEditControl->UpdateEditMargins();
}

String TZCLEditButton::Hint() const { return fGlyph->Hint(); }

void TZCLEditButton::SetHint(StringView value) {
  if (fGlyph->Hint() != value) fGlyph->SetHint(value);
}

void TZCLEditButton::UpdateBounds() {
  if (!fGlyph) return;
  const Integer width = fImageWidth;
  Integer height = fEditControl->Height() - 2;
  Integer left = fEditControl->Width() - width - 3;
  if (fEditControl->BorderStyle() != bsNone) {
    left -= 1;
    height -= 2;
  }
  if (const Integer bevel = fEditControl->BevelEdgeSize(); bevel > 0) {
    const TBevelEdges edges = fEditControl->BevelEdges();
    if (edges.Contains(beRight)) left -= bevel;
    if (edges.Contains(beTop)) height -= bevel;
    if (edges.Contains(beBottom)) height -= bevel;
  }
  fGlyph->SetBounds(left, 0, width, std::max(0, height));
  fGlyph->ResetBitmapIndex();
}

// --- TZCLCustButtonedEdit ------------------------------------------------------------------------

TZCLCustButtonedEdit::TZCLCustButtonedEdit(TComponent* owner) : TZCLCustEdit(owner) {
  FCanvas = rtl::NewObject<TControlCanvas>();
  FCanvas->SetControl(this);
  FImageChangeLink = rtl::NewObject<TChangeLink>();
  FImageChangeLink->SetOnChange(rtl::MethodOf<&TZCLCustButtonedEdit::ImagesChanged>(this));
  fButton = rtl::NewObject<TZCLEditButton>(this);
  fButton->Glyph()->OnClick = rtl::MethodOf<&TZCLCustButtonedEdit::GlyphClick>(this);
  InitButtonColors();
}

TZCLCustButtonedEdit::~TZCLCustButtonedEdit() {
  if (FImages) {
    FImages->UnRegisterChanges(FImageChangeLink);
    if (FImages->Owner() == this) rtl::FreeObject(FImages);
    FImages = nullptr;
  }
  rtl::FreeObject(FCanvas);
  rtl::FreeObject(FImageChangeLink);
  TZCLEditButton* button = fButton;
  fButton = nullptr;
  rtl::FreeObject(button);
}

void TZCLCustButtonedEdit::TakeImages(TCustomImageList* value) {
  FImages = value;
  if (!value) return;
  value->RegisterChanges(FImageChangeLink);
  value->FreeNotification(this);
  fButton->SetImageWidth(value->Width());
}

TCustomImageList* TZCLCustButtonedEdit::GetImages() {
  if (!FImages && TakesComponentImages()) {
    if (auto registry = ContextQuery<IZtImageListACe>(ZtTopContext().get())) {
      if (TCustomImageList* list = registry->GetImageList(u"ComponentImages")) {
        TakeImages(list);
        InitButtonImages();
      }
    }
  }
  return FImages;
}

bool TZCLCustButtonedEdit::TakesComponentImages() { return TStyleManager::IsCustomStyleActive(); }

void TZCLCustButtonedEdit::SetImages(TCustomImageList* value) {
  if (value == FImages) return;
  if (FImages) {
    if (FImages->Owner() == this) rtl::FreeObject(FImages);
    else FImages->UnRegisterChanges(FImageChangeLink);
  }
  FImages = nullptr;
  TakeImages(value);
  if (fButton) {
    fButton->UpdateBounds();
    UpdateEditMargins();
  }
}

void TZCLCustButtonedEdit::ImagesChanged(rtl::TObject*) {
  if (HandleAllocated()) UpdateEditMargins();
}

void TZCLCustButtonedEdit::InitButtonImages() {
  fButton->SetImageIndex(2);
  fButton->SetDisabledImageIndex(0);
  fButton->SetHotImageIndex(4);
  fButton->SetPressedImageIndex(4);
}

void TZCLCustButtonedEdit::InitButtonColors() {
  if (!TStyleManager::IsCustomStyleActive()) {
    fEditButtonNormalColor = clFuchsia;
    fEditButtonDisabledColor = clFuchsia;
    fEditButtonFocusedColor = clFuchsia;
    fEditButtonHotColor = ZtNamedColor(u"qcl_EditButtonHot", clFuchsia);
    return;
  }
  const auto named = [](StringView name) { return ZtNamedColor(name, clFuchsia); };
  fEditButtonNormalColor = named(u"qcl_EditBackEnabled");
  fEditButtonDisabledColor = named(u"qcl_EditBackDisabled");
  fEditButtonHotColor = named(u"qcl_EditBackEnabled");
  fEditButtonFocusedColor = named(u"qcl_EditBackEnabled");
}

void TZCLCustButtonedEdit::ButtonClick() {
  if (Bound()) DataLink()->Edit();
  if (OnButtonClick) OnButtonClick(this);
  else DoButtonClick();
}

void TZCLCustButtonedEdit::DoButtonClick() {
  if (IsPopupShown()) CloseUp(true);
  else DropDown(true);
}

void TZCLCustButtonedEdit::GlyphClick(rtl::TObject*) {
  const auto profiler = [this]() -> IPtr<IZtProfiler> {
    IPtr<IZtProfiler> out;
    if (!fProfiler)
      if (auto service = ContextQuery<IZtProfilerACe>(ZtTopContext().get())) fProfiler = service->GetCPNTProfiler();
    if (fProfiler) Supports(fProfiler, out);
    return out;
  };
  if (auto p = profiler()) p->EnterProc(Name(), u"OnGlyphButtonClick", nullptr);
  try {
    RevealAndFocus(this);
    ButtonClick();
  } catch (...) {
    if (auto p = profiler()) p->ExitProc(Name(), u"OnGlyphButtonClick", nullptr);
    throw;
  }
  if (auto p = profiler()) p->ExitProc(Name(), u"OnGlyphButtonClick", nullptr);
}

void TZCLCustButtonedEdit::KeyDown(Word& key, vcl::TShiftState shift) {
  if (fButton->Visible() && ShortCut(key, shift) == fClickKey) {
    fButton->Click();
    key = 0;
    return;
  }
  TZCLCustEdit::KeyDown(key, shift);
}

void TZCLCustButtonedEdit::Notification(TComponent* component, TOperation operation) {
  TZCLCustEdit::Notification(component, operation);
  if (operation != opRemove || !fButton) return;
  if (component == FImages) {
    FImages = nullptr;
    fButton->UpdateBounds();
    UpdateEditMargins();
  }
  if (component == fButton->DropDownMenu()) fButton->SetDropDownMenu(nullptr);
}

void TZCLCustButtonedEdit::UpdateEditMargins() {
  if (!HandleAllocated() || !fButton) return;
  const Integer right = fButton->Visible() ? fButton->Glyph()->Width() + 1 : 0;
  Perform(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MakeLParam(0, Word(right)));
  DoSetTextHint(TextHint());
  Invalidate();
}

void TZCLCustButtonedEdit::DefaultHandler(vcl::TMessage& message) {
  TZCLCustEdit::DefaultHandler(message);
  // The edit painted its text: the glyph over it is painted again. (The
  // button follows the edit's size in WndProc.)
  if (fButton && message.Msg == CN_CTLCOLOREDIT) fButton->Glyph()->Invalidate();
}

void TZCLCustButtonedEdit::WndProc(vcl::TMessage& message) {
  const bool loading = ComponentState().Contains(csLoading);
  switch (message.Msg) {
    case CN_CTLCOLOREDIT:
    case CN_CTLCOLORSTATIC:
      // The edit's painting leaves the glyph alone.
      if (HDC dc = reinterpret_cast<HDC>(message.WParam); dc && fButton && fButton->Visible()) {
        const TZCLEditButtonGlyph* glyph = fButton->Glyph();
        const bool styled = TStyleManager::Enabled() && TStyleManager::IsCustomStyleActive();
        ExcludeClipRect(dc, glyph->Left(), glyph->Top() + (styled ? 1 : 2),
                        glyph->Left() + glyph->Width() - (styled ? 0 : 1), glyph->Height());
      }
      break;
    case EM_SETREADONLY:
      TZCLCustEdit::WndProc(message);
      if (fButton) fButton->SetEnabled(message.WParam == 0);
      return;
    case CM_STYLECHANGED:
      TZCLCustEdit::WndProc(message);
      SetImages(nullptr);
      InitButtonColors();
      return;
    default:
      break;
  }
  TZCLCustEdit::WndProc(message);
  if (!fButton) return;
  switch (message.Msg) {
    case WM_SIZE:
    case WM_WINDOWPOSCHANGED:
      fButton->UpdateBounds();
      break;
    case CM_FONTCHANGED:
      if (!loading) UpdateEditMargins();
      break;
    case CM_CTL3DCHANGED:
    case CM_BORDERCHANGED:
      if (!loading) fButton->UpdateBounds();
      break;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
      Invalidate();
      fButton->Glyph()->Invalidate();
      break;
    default:
      break;
  }
}

// --- style hook ----------------------------------------------------------------------------------

void ZCLEditStyleColors(TWinControl* control, TColor& fontColor, TColor& brushColor) {
  TCustomStyleServices* style = StyleServices();
  auto* edit = dynamic_cast<TZCLCustEdit*>(control);
  const bool disabled = edit ? (edit->ReadOnly() || !edit->Enabled()) : !control->Enabled();
  if (disabled) {
    brushColor = style->GetStyleColor(scEditDisabled);
    fontColor = style->GetStyleFontColor(sfEditBoxTextDisabled);
    return;
  }
  if (!edit) {
    brushColor = style->GetStyleColor(scEdit);
    fontColor = style->GetStyleFontColor(sfEditBoxTextNormal);
    return;
  }
  const auto isSystem = [](TColor c) { return (Cardinal(c) & 0xFF000000u) != 0; };
  brushColor = isSystem(edit->Color()) ? style->GetStyleColor(scEdit) : edit->Color();
  fontColor = isSystem(edit->Font()->Color()) ? style->GetStyleFontColor(sfEditBoxTextNormal) : edit->Font()->Color();
}

TZCLCustEditStyleHook::TZCLCustEditStyleHook(TWinControl* control) : TEditStyleHook(control) { UpdateColors(); }

void TZCLCustEditStyleHook::UpdateColors() {
  if (!StyleActive()) {
    TEditStyleHook::UpdateColors();
    return;
  }
  TColor font = clWindowText, brush = clWindow;
  ZCLEditStyleColors(Control(), font, brush);
  Brush()->SetColor(brush);
  SetFontColor(font);
}

namespace {
// The combo boxes' selection message (CB_SETCURSEL), which the framework's
// edit hook treats as a change of state too.
constexpr Cardinal kZclEditComboSelChange = 0x014E;
}  // namespace

void TZCLCustEditStyleHook::WndProc(vcl::TMessage& message) {
  // Under a custom style the colour messages and the changes of the edit's
  // state take the framework's colours instead of the platform hook's.
  const bool colourMessage = (message.Msg >= WM_CTLCOLORMSGBOX && message.Msg <= WM_CTLCOLORSTATIC) ||
                             (message.Msg >= CN_CTLCOLORMSGBOX && message.Msg <= CN_CTLCOLORSTATIC);
  const bool stateMessage = message.Msg == EM_SETREADONLY || message.Msg == kZclEditComboSelChange ||
                            message.Msg == CM_ENABLEDCHANGED || message.Msg == CM_COLORCHANGED ||
                            message.Msg == CM_FONTCHANGED;
  if (StyleActive() && colourMessage) {
    UpdateColors();
    if (HDC dc = reinterpret_cast<HDC>(message.WParam)) {
      SetTextColor(dc, ColorToRGB(FontColor()));
      SetBkColor(dc, ColorToRGB(Brush()->Color()));
      message.Result = 1;
      Handled = true;
    }
  } else if (StyleActive() && stateMessage) {
    // The edit handles the change itself and is painted again in the new
    // colours.
    UpdateColors();
    Invalidate();
  } else {
    TEditStyleHook::WndProc(message);
  }
  if (message.Msg == WM_ERASEBKGND) InvalidateNC();
}

void TZCLCustEditStyleHook::PaintBackground(TCanvas* canvas) {
  if (StyleActive())
    if (auto* edit = dynamic_cast<TZCLCustButtonedEdit*>(Control()); edit && edit->Button()->Visible()) {
      const TRect r = edit->Button()->Glyph()->BoundsRect();
      ExcludeClipRect(canvas->Handle(), r.Left, r.Top, r.Right, r.Bottom);
    }
  TEditStyleHook::PaintBackground(canvas);
}

void TZCLCustEditStyleHook::PaintNC(TCanvas* canvas) {
  if (!StyleActive()) {
    TEditStyleHook::PaintNC(canvas);
    return;
  }
  if (!Handle()) return;
  UpdateColors();
  TRect r;
  GetWindowRect(Handle(), r);
  r.Offset(-r.Left, -r.Top);
  HDC dc = canvas->Handle();
  const Integer saved = SaveDC(dc);
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(clWhite);
  canvas->FrameRect(r);
  canvas->FrameRect(TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1));
  // Only the frame: the area inside the two rings, less the bottom band,
  // is the control's.
  ExcludeClipRect(dc, 2, 2, r.Width() - 2, r.Height() - 6);
  auto* edit = dynamic_cast<TZCLCustEdit*>(Control());
  const bool editable = edit && !edit->ReadOnly() && edit->Enabled();
  const char16_t* name = u"qcl_EditFrameUnfocused";
  if (edit) {
    if (Focused()) name = edit->ShowFrameOnFocus() && editable ? u"qcl_EditFocusFrame" : u"qcl_EditFrameDisabled";
    else name = editable ? u"qcl_EditFrameUnfocused" : u"qcl_EditFrameDisabled";
  }
  const TColor color = ZtNamedColor(name, clGray);
  canvas->Brush()->SetStyle(bsClear);
  canvas->Pen()->SetColor(color);
  canvas->RoundRect(1, 1, r.Width() - 1, r.Height() - 1, 2, 2);
  RestoreDC(dc, saved);
}

// --- unit start-up -------------------------------------------------------------------------------

namespace {

rtl::PTypeInfo BevelEdgesType() {
  static const rtl::TTypeInfo info = rtl::MakeSetTypeInfo(u"TBevelEdges", rtl::TypeInfo<TBevelEdge>());
  return &info;
}

}  // namespace

void InitializeZCLEdit() {
  TStyleManager::RegisterStyleHook(TZCLEdit::StaticClass(),
                                   StyleHookClass<TZCLCustEditStyleHook>(u"TZCLCustEditStyleHook"));
  // The text is stored only when it is the edit's own (not empty, not its
  // name, not supplied by a bound field).
  rtl::RegisterPublishedClass<TZCLEdit, TCustomMaskEdit>()
      .Property(u"Text", &TControl::Text, &TControl::SetText)
      .Stored(&TZCLCustEdit::IsTextStored)
      .Property(u"DataField", &TZCLEdit::DataField, &TZCLEdit::SetDataField)
      .Property(u"DataSource", &TZCLEdit::DataSource, &TZCLEdit::SetDataSource)
      .Property(u"ReadOnly", &TZCLEdit::ReadOnly, &TZCLEdit::SetReadOnly)
      .Default(false)
      .Property(
          u"BevelEdges", [](TZCLEdit* e) { return Int64(e->BevelEdges().Bits()); },
          [](TZCLEdit* e, Int64 bits) { e->SetBevelEdges(TBevelEdges::FromBits(UInt64(bits))); }, BevelEdgesType())
      .Default(Int64(TBevelEdges{beLeft, beTop, beRight, beBottom}.Bits()))
      .Property(u"BevelInner", &TZCLEdit::BevelInner, &TZCLEdit::SetBevelInner)
      .Default(bvRaised)
      .Property(u"BevelOuter", &TZCLEdit::BevelOuter, &TZCLEdit::SetBevelOuter)
      .Default(bvLowered)
      .Property(u"BevelKind", &TZCLEdit::BevelKind, &TZCLEdit::SetBevelKind)
      .Default(bkNone)
      .Property(u"BevelWidth", &TZCLEdit::BevelWidth, &TZCLEdit::SetBevelWidth)
      .Default(1);
  RegisterClass(TZCLEdit::StaticClass());
}

void FinalizeZCLEdit() {
  TStyleManager::UnRegisterStyleHook(TZCLEdit::StaticClass(),
                                     StyleHookClass<TZCLCustEditStyleHook>(u"TZCLCustEditStyleHook"));
  UnRegisterClass(TZCLEdit::StaticClass());
  rtl::UnregisterPublishedClass(typeid(TZCLEdit));
}

}  // namespace zt
