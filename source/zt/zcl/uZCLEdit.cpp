#include "zt/zcl/uZCLEdit.h"

#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclWindows.h"
#include "zt/zcl/uHelperTCustomEdit.h"
#include "zt/zcl/uHelperTControl.h"
#include "zt/zcl/uZCLFunc.h"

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
  DataFieldChanged();
}

TDataSource* TZCLCustEdit::DataSource() const { return fDataLink ? fDataLink->DataSource() : nullptr; }

void TZCLCustEdit::SetDataSource(TDataSource* value) {
  EnsureDataLink();
  if (TDataSource* previous = fDataLink->DataSource(); previous && previous != value)
    previous->RemoveFreeNotification(this);
  fDataLink->SetDataSource(value);
  if (value) value->FreeNotification(this);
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
  fDataLink->Field()->SetText(Text());
}

void TZCLCustEdit::DataChange() {
  TField* field = fDataLink->Field();
  if (!field) {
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
  if (Focused() && fDataLink->CanModify()) {
    SetText(field->Text());
  } else {
    SetEditText(field->DisplayText());
    if (fDataLink->Editing()) SetModified(true);
  }
}

void TZCLCustEdit::EditingChange() { TCustomMaskEdit::SetReadOnly(fDataLink->ReadOnly()); }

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
  const bool state = value || !TComponentHelper::DataLinkAccessible(fDataLink);
  TCustomMaskEdit::SetReadOnly(state);
  TComponentHelper::ApplyDataLinkReadOnly(this, fDataLink, state);
}

void TZCLCustEdit::SetEnabled(bool value) {
  TCustomMaskEdit::SetEnabled(value && TComponentHelper::DataLinkAccessible(fDataLink));
}

bool TZCLCustEdit::IsDataLinkUsable() { return Bound(); }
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
    // The popup takes the key (Enter and Escape still reach KeyPress).
    fPopup->KeyDown(key, shift);
    key = 0;
    return;
  }
  TCustomEditHelper::DataLinkKeyDown(this, fDataLink, key, shift);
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
  if (TCustomForm* form = GetParentForm(this); form && form->HandleAllocated())
    PostMessage(form->Handle(), CM_DIALOGKEY, WPARAM(key), 0);
  if (key == 13) {
    if (!ReadOnly() && DataSetEditing()) fDataLink->UpdateRecord();
    TCustomMaskEdit::KeyPress(key);
    key = 0;
  }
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
  if (fDisableEditOnPopup) TCustomMaskEdit::SetReadOnly(true);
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
  SetReadOnly(false);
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
  } catch (const rtl::Exception&) {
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
  if (Bound() && !fDataLink->CanModify()) TCustomMaskEdit::SetReadOnly(true);
  if (fAutoSelectOnEnter && !ReadOnly()) PostMessage(Handle(), EM_SETSEL, 0, LPARAM(-1));
}

void TZCLCustEdit::CMExit(vcl::TMessage& message) {
  if (ReadOnly()) return;
  try {
    const bool canExit = CanExit();
    BeforeExitUpdateRecord();
    if (DataSetEditing() && !ReadOnly()) {
      try {
        fDataLink->UpdateRecord();
      } catch (const rtl::EAbort&) {
      }
    }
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
    default: TCustomMaskEdit::WndProc(message);
  }
}


}  // namespace zt
