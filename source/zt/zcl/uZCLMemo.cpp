/*
 * Ties a multi-line edit window to a data field through a data link, and colours and frames it
 * under a custom style. The link's data event runs DataChange, which shows the field's text and
 * sets fMemoLoaded; ApplyPlatformReadOnly combines that flag with the requested read-only state
 * and the field's protection into the window's own state. Changes by the user go the other way: a
 * key or clipboard message asks the link for edit mode, Change reports the modification, and
 * CMExit has the link update the record, with UpdateData handing over the text. The style hook
 * reads the memo's read-only and enabled state to choose its colours.
 */
#include "zt/zcl/uZCLMemo.h"

#include "base/lib/cmpl/uHelperTField.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/vcl/VclWindows.h"
#include "zt/zcl/iVeltoStylesACe.h"
#include "zt/zcl/uHelperTControl.h"
#include "zt/zrl/uAppContext.h"

namespace zt {

using namespace vcl;

namespace {

// Serves as both the constructor's height and the published default. The two must agree, because a
// height equal to the default is not written to the form and has to come from the constructor.
constexpr Integer kZCLProgressBarHeight = 17;

// True in the states where leaving the memo may have something to write; with no data set, or one
// that is only browsing, CMExit skips the update.
bool MemoDataSetEditing(TDataSet* dataSet) {
  if (!dataSet) return false;
  const TDataSetState state = dataSet->State();
  return state == dsEdit || state == dsInsert || state == dsSetKey;
}

}  // namespace

// [SECTION] construction and the data link ------------------------------------------------------

TZCLCustMemo::TZCLCustMemo(TComponent* owner) : TCustomMemo(owner) {
  fControlStyle.Include(csReplicatable);
  fAutoDisplay = true;
  fPaintControl = rtl::NewObject<TPaintControl>(this, u"EDIT");
  // The copy's window has to be multi-line because CopyText hands it text with line breaks.
  fPaintControl->SetStyle(ES_MULTILINE);
  fShowFrameOnFocus = true;
}

TZCLCustMemo::~TZCLCustMemo() {
  rtl::FreeObject(fPaintControl);
  fPaintControl = nullptr;
  delete fDataLink;
  fDataLink = nullptr;
}

// Both binding setters call this first, so the three events are wired before the link is given a
// source or a field name.
void TZCLCustMemo::EnsureDataLink() {
  if (fDataLink) return;
  fDataLink = new TZtFieldDataLink;
  fDataLink->SetControl(this);
  fDataLink->OnDataChange = rtl::MethodOf<&TZCLCustMemo::LinkDataChange>(this);
  fDataLink->OnUpdateData = rtl::MethodOf<&TZCLCustMemo::LinkUpdateData>(this);
  fDataLink->OnEditingChange = rtl::MethodOf<&TZCLCustMemo::LinkEditingChange>(this);
}

bool TZCLCustMemo::Bound() const { return TComponentHelper::DataLinkUsable(fDataLink); }

String TZCLCustMemo::DataField() const { return fDataLink ? fDataLink->FieldName() : String(); }

void TZCLCustMemo::SetDataField(StringView value) {
  EnsureDataLink();
  fDataLink->SetFieldName(value);
  FollowProtection();
  ApplyPlatformReadOnly();
}

TDataSource* TZCLCustMemo::DataSource() const { return fDataLink ? fDataLink->DataSource() : nullptr; }

void TZCLCustMemo::SetDataSource(TDataSource* value) {
  EnsureDataLink();
  // Setting the same source again must not drop its registration. The free notification is what
  // brings opRemove to Notification, which then lets go of a source about to be destroyed.
  if (TDataSource* previous = fDataLink->DataSource(); previous && previous != value)
    previous->RemoveFreeNotification(this);
  fDataLink->SetDataSource(value);
  if (value) value->FreeNotification(this);
  FollowProtection();
  ApplyPlatformReadOnly();
}

// ApplyPlatformReadOnly comes last because it depends on fMemoLoaded, which DataChange has just
// decided.
void TZCLCustMemo::LinkDataChange(rtl::TObject*) {
  FollowProtection();
  DataChange();
  ApplyPlatformReadOnly();
}

void TZCLCustMemo::FollowProtection() {
  // Compares "hidden now" with "hidden when last applied". If an accessible field becomes hidden,
  // true differs from false and ReapplyReadOnly runs SetReadOnly with the stored request; while
  // nothing changes, the call is skipped.
  if (!TComponentHelper::DataLinkAccessible(fDataLink) != fHiddenApplied) ReapplyReadOnly();
}

TField* TZCLCustMemo::Field() const { return Bound() ? fDataLink->Field() : nullptr; }

bool TZCLCustMemo::BlobField() const {
  TField* field = Field();
  return field && field->IsBlob();
}

bool TZCLCustMemo::GetDataLinkEnabled() { return TComponentHelper::DataLinkEnabled(fDataLink); }
void TZCLCustMemo::SetDataLinkEnabled(bool value) { TComponentHelper::SetDataLinkEnabled(fDataLink, value); }

bool TZCLCustMemo::ExecuteAction(TBasicAction* action) {
  return TCustomMemo::ExecuteAction(action) || (Bound() && fDataLink->ExecuteAction(action));
}

bool TZCLCustMemo::UpdateAction(TBasicAction* action) {
  return TCustomMemo::UpdateAction(action) || (Bound() && fDataLink->UpdateAction(action));
}

void TZCLCustMemo::Notification(TComponent* component, TOperation operation) {
  TCustomMemo::Notification(component, operation);
  if (operation == opRemove && fDataLink && component == fDataLink->DataSource()) SetDataSource(nullptr);
}

void TZCLCustMemo::Loaded() {
  TCustomMemo::Loaded();
  // What was asked of ReadOnly (the window's state holds more while bound).
  TComponentHelper::SetDataLinkReadOnly(fDataLink, fBaseReadOnly || fHiddenApplied);
  // In the designer the text is refreshed once loading is over; with a link but no field that is
  // the memo's name.
  if (ComponentState().Contains(csDesigning)) DataChange();
}

// [SECTION] read-only state ---------------------------------------------------------------------

bool TZCLCustMemo::ReadOnly() const { return TComponentHelper::DataLinkReadOnly(fDataLink, TCustomMemo::ReadOnly()); }

// The request and the protection are kept apart so that one can end without losing the other. With
// `value` false on a hidden field, fBaseReadOnly is false, fHiddenApplied true and the link
// read-only; once the field is accessible again, FollowProtection calls this with false and the
// memo is writable as requested.
void TZCLCustMemo::SetReadOnly(bool value) {
  fBaseReadOnly = value;
  fHiddenApplied = !TComponentHelper::DataLinkAccessible(fDataLink);
  const bool readOnly = value || fHiddenApplied;
  TComponentHelper::ApplyDataLinkReadOnly(this, fDataLink, readOnly);
  ApplyPlatformReadOnly();
}

void TZCLCustMemo::ApplyPlatformReadOnly() {
  // Bound: a value not loaded, or a field that cannot be modified, cannot
  // be typed into; a modifiable one asks the link into edit mode at the
  // first change (CanModifyText).
  const bool bound = Bound();
  SetPlatformReadOnly(fBaseReadOnly || fHiddenApplied || (bound && (!fMemoLoaded || !fDataLink->CanModify())));
}

bool TZCLCustMemo::CanModifyText() {
  if (!Bound()) return true;
  // Edit() is asked last because it can switch the data set into edit mode, which a memo that is
  // read-only or not loaded must not cause.
  return fMemoLoaded && !ReadOnly() && fDataLink->Edit();
}

void TZCLCustMemo::SetAutoDisplay(bool value) {
  if (fAutoDisplay == value) return;
  // Turning it off leaves a loaded blob on show; the caption returns with the next data change
  // that arrives outside editing.
  fAutoDisplay = value;
  if (value) LoadMemo();
}

// [SECTION] the field's value -------------------------------------------------------------------

void TZCLCustMemo::DataChange() {
  // The cases are tested in order: a protected field, a blob, any other field, then a link without
  // a field. A memo that has no link keeps its text.
  TField* field = Field();
  // Typed text never takes more than a text field holds.
  SetTextCapacity(TComponentHelper::FieldTextCapacity(field));
  // Protection is tested before any branch that reads the value, so a hidden value is not put into
  // the window.
  if (field && !TComponentHelper::DataLinkAccessible(fDataLink)) {
    if (field->IsBlob() && (fAutoDisplay || (fDataLink->Editing() && fMemoLoaded))) Lines()->SetText(SZCLMemoProtectedText);
    else SetText(SZCLMemoProtectedText);
    // Cleared after the text is set, because Change sets the flag whenever it runs. While it is
    // false, the asterisks cannot be typed over.
    fMemoLoaded = false;
    return;
  }
  if (field && field->IsBlob()) {
    // A blob loaded by hand stays loaded while its record is being edited, even with AutoDisplay
    // off.
    if (fAutoDisplay || (fDataLink->Editing() && fMemoLoaded)) {
      // LoadMemo returns at once while the flag is set, so it is cleared to force a fresh read.
      fMemoLoaded = false;
      LoadMemo();
    } else {
      SetText(rtl::Format(SZCLMemoBlobCaption, {field->DisplayLabel()}));
      fMemoLoaded = false;
      EditingChange();
    }
  } else if (field) {
    SetText(fFocused && fDataLink->CanModify() ? field->Text() : field->DisplayText());
    fMemoLoaded = true;
  } else if (fDataLink) {
    // Bound to nothing (no data set, a closed one, no such field): empty.
    SetText(ComponentState().Contains(csDesigning) ? Name() : String());
    fMemoLoaded = false;
  }
  if (HandleAllocated()) RedrawWindow(Handle(), nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
}

void TZCLCustMemo::LoadMemo() {
  if (fMemoLoaded || !BlobField()) return;
  TField* field = Field();
  try {
    Lines()->SetText(ProtectedAsString(*field));
    fMemoLoaded = true;
  } catch (const rtl::EInvalidOperation& e) {
    // The message takes the place of the value, in parentheses. Other exceptions leave the method
    // before EditingChange.
    Lines()->SetText(rtl::Format(SZCLMemoBlobCaption, {e.Message()}));
  }
  // Loading can change fMemoLoaded, and with it whether the window may be typed into.
  EditingChange();
}

void TZCLCustMemo::EditingChange() { ApplyPlatformReadOnly(); }

void TZCLCustMemo::UpdateData() {
  if (TField* field = Field()) field->SetText(Text());
}

// [SECTION] focus and keys ----------------------------------------------------------------------

void TZCLCustMemo::SetFocused(bool value) {
  if (fFocused == value) return;
  fFocused = value;
  // DataChange chooses between edit text and display text by fFocused, so a text field is shown
  // again after the flag has changed. A blob has one text for both and is left alone.
  if (Bound() && fDataLink->Field() && !fDataLink->Field()->IsBlob()) fDataLink->Reset();
}

void TZCLCustMemo::CMEnter(TMessage& message) {
  SetFocused(true);
  TCustomMemo::WndProc(message);
  // Writable only with a loaded value: typed into a blob not loaded yet,
  // the text would replace its caption and be written as its value. The
  // first change puts the link into edit mode.
  if (Bound() && fDataLink->CanModify()) EditingChange();
}

void TZCLCustMemo::CMExit(TMessage& message) {
  // UpdateRecord is reached only with a bound, writable memo whose data set is in an editing
  // state; otherwise leaving just ends the focus.
  if (Bound() && MemoDataSetEditing(fDataLink->DataSet()) && !ReadOnly()) {
    try {
      fDataLink->UpdateRecord();
    } catch (const rtl::EAbort&) {
      // Refused without a word: the memo shows what the record holds.
      fDataLink->Reset();
    } catch (...) {
      // The rethrow skips SetFocused(false), so fFocused stays true and the rejected text remains
      // selected for correction.
      SelectAll();
      if (CanFocus()) SetFocus();
      throw;
    }
  }
  // Must follow the update: ending the focus resets a text field to its display text, which would
  // replace what was typed before it was written.
  SetFocused(false);
  TCustomMemo::WndProc(message);
}

void TZCLCustMemo::KeyDown(Word& key, TShiftState shift) {
  TCustomMemo::KeyDown(key, shift);
  // Delete and Shift+Insert change the text without arriving as a character in KeyPress, so edit
  // mode is requested here.
  if (Bound() && fMemoLoaded && (key == VK_DELETE || (key == VK_INSERT && shift.Contains(ssShift))))
    fDataLink->Edit();
  if (key == Word(u'A') && shift == TShiftState{ssCtrl}) SelectAll();
}

void TZCLCustMemo::KeyPress(rtl::Char& key) {
  if (key == u'\x1B') return;
  TCustomMemo::KeyPress(key);
  if (!Bound()) return;
  if (!fMemoLoaded) {
    // The key is dropped afterwards in either case, so the Enter that loads a blob does not also
    // add a line break to it.
    if (key == u'\r') LoadMemo();
    key = 0;
    return;
  }
  TField* field = fDataLink->Field();
  // Only characters from 32 up are checked against the field; control characters such as Backspace
  // would otherwise be refused as invalid input.
  if (key >= 32 && field && !field->IsValidChar(key)) {
    MessageBeep(0);
    key = 0;
    return;
  }
  // A control character outside this list passes on without putting the data set into edit mode.
  const bool editingKey = key >= 32 || key == u'\b' || key == u'\t' || key == u'\n' || key == u'\r' ||
                          key == 22 || key == 24;
  if (!editingKey) return;
  // When the link refuses edit mode, the key is cleared so that the window does not change text
  // the record cannot take.
  if (field && !fDataLink->Edit()) key = 0;
}

void TZCLCustMemo::Change() {
  // The flag is read before it is set below: a change made while no value was loaded, such as
  // showing a caption, is not reported to the link as a modification.
  if (Bound() && fMemoLoaded) fDataLink->Modified();
  fMemoLoaded = true;
  TCustomMemo::Change();
}

// [SECTION] clipboard and messages --------------------------------------------------------------

void TZCLCustMemo::BeforePaste() {
  // Abort raises EAbort, which Clipboard catches to drop the message silently. Cut, undo and clear
  // call this method too, so an override of BeforePaste affects all four.
  if (ReadOnly()) rtl::Abort();
}
void TZCLCustMemo::BeforeCut() { BeforePaste(); }
void TZCLCustMemo::BeforeUndo() { BeforePaste(); }
void TZCLCustMemo::BeforeClear() { BeforePaste(); }

// Runs in three steps: the Before method may veto, the inherited WndProc changes the text, and an
// After method follows. Unbound memos get AfterUnboundClipboardChange in place of the four
// specific ones.
void TZCLCustMemo::Clipboard(TMessage& message, TClip kind) {
  try {
    switch (kind) {
      case TClip::Cut: BeforeCut(); break;
      case TClip::Paste: BeforePaste(); break;
      case TClip::Undo: BeforeUndo(); break;
      case TClip::Clear: BeforeClear(); break;
    }
  } catch (const rtl::EAbort&) {
    return;
  }
  // Taken before the change so that a failure can be undone. If AfterPaste throws, for example,
  // the pasted text is already in the window and is replaced by this copy.
  const String text = Lines()->Text();
  try {
    if (!Bound()) {
      // An unbound memo has no record to put into edit mode; a bound one whose link refuses it
      // gets neither the change nor an After call.
      TCustomMemo::WndProc(message);
      AfterUnboundClipboardChange();
    } else if (fDataLink->Edit()) {
      TCustomMemo::WndProc(message);
      switch (kind) {
        case TClip::Cut: AfterCut(); break;
        case TClip::Paste: AfterPaste(); break;
        case TClip::Undo: AfterUndo(); break;
        case TClip::Clear: AfterClear(); break;
      }
    }
  } catch (...) {
    Lines()->SetText(text);
    SelectAll();
    if (CanFocus()) SetFocus();
    AfterClipboardFailure();
  }
}

// Reads the field and not the memo's lines, since a painted copy can stand for another record than
// the one the memo shows.
String TZCLCustMemo::CopyText() const {
  TField* field = Bound() ? Field() : nullptr;
  if (!field) return String();
  if (!BlobField()) return ProtectedDisplayText(*field);
  if (!fAutoDisplay) return rtl::Format(SZCLMemoBlobCaption, {field->DisplayLabel()});
  // Every line break as CR LF.
  const String text = ProtectedAsString(*field);
  String copy;
  copy.reserve(text.size());
  // A CR followed by LF counts as one break. "a\r\nb" keeps its single break, while "a\n\rb" holds
  // two and becomes "a\r\n\r\nb".
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\r' || c == u'\n') {
      copy += u"\r\n";
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else {
      copy += c;
    }
  }
  return copy;
}

void TZCLCustMemo::PaintCopy(HDC dc) {
  const HWND copy = fPaintControl->Handle();
  if (!copy) return;
  // The copy takes the memo's client size so that its text has the same room; it is neither raised
  // nor activated.
  SetWindowPos(copy, 0, 0, 0, ClientWidth(), ClientHeight(), SWP_NOZORDER | SWP_NOACTIVATE);
  const String text = CopyText();
  SendMessage(copy, WM_SETTEXT, 0, LPARAM(text.c_str()));
  // Background first, then text, both into the caller's device context.
  SendMessage(copy, WM_ERASEBKGND, WPARAM(dc), 0);
  SendMessage(copy, WM_PAINT, WPARAM(dc), 0);
}

void TZCLCustMemo::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_CREATE:
    case WM_WINDOWPOSCHANGED:
    case CM_FONTCHANGED:
      // The copy's window is made again in the new size and font.
      fPaintControl->DestroyHandle();
      break;
    case WM_PAINT:
      // Both conditions are needed: without the copy state or a device context the memo paints
      // itself as usual.
      if (fControlState.Contains(csPaintCopy) && message.WParam) {
        PaintCopy(reinterpret_cast<HDC>(message.WParam));
        message.Result = 0;
        return;
      }
      break;
    // The clipboard, enter and exit handlers pass the message to the inherited WndProc themselves
    // where it applies. The cases return so that it is not processed a second time below.
    case WM_CUT: Clipboard(message, TClip::Cut); return;
    case WM_PASTE: Clipboard(message, TClip::Paste); return;
    case WM_UNDO: Clipboard(message, TClip::Undo); return;
    case WM_CLEAR: Clipboard(message, TClip::Clear); return;
    // The pointer travels as an integer, so it is converted to the base class first; the receiver
    // can then read it back as a TDataLink.
    case CM_GETDATALINK: message.Result = Bound() ? LRESULT(static_cast<TDataLink*>(fDataLink)) : 0; return;
    case CM_ENTER: CMEnter(message); return;
    case CM_EXIT: CMExit(message); return;
    case WM_LBUTTONDBLCLK:
      if (!fMemoLoaded && Bound()) {
        LoadMemo();
        return;
      }
      break;
    default: break;
  }
  TCustomMemo::WndProc(message);
}

// [SECTION] style hook --------------------------------------------------------------------------

namespace {

// A read-only memo takes the disabled colours although it is still enabled; any other control goes
// by Enabled alone.
bool MemoCountsAsDisabled(TWinControl* control) {
  if (auto* memo = dynamic_cast<TZCLCustMemo*>(control)) return memo->ReadOnly() || !memo->Enabled();
  return !control->Enabled();
}

}  // namespace

TZCLCustMemoStyleHook::TZCLCustMemoStyleHook(TWinControl* control) : TMemoStyleHook(control) { UpdateColors(); }

void TZCLCustMemoStyleHook::UpdateColors() {
  TCustomStyleServices* style = StyleServices();
  if (MemoCountsAsDisabled(Control())) {
    Brush()->SetColor(style->GetStyleColor(scEditDisabled));
    SetFontColor(style->GetStyleFontColor(sfEditBoxTextDisabled));
    return;
  }
  // A plain RGB colour has a zero top byte, while system colours carry 0xFF there. A memo coloured
  // 0x00C0FFC0 keeps that background; one left at clWindow (0xFF000005) gets the style's edit
  // colour.
  const auto isSystem = [](TColor c) { return (Cardinal(c) & 0xFF000000u) != 0; };
  auto* memo = dynamic_cast<TZCLCustMemo*>(Control());
  Brush()->SetColor(memo && !isSystem(memo->Color()) ? memo->Color() : style->GetStyleColor(scEdit));
  SetFontColor(style->GetStyleFontColor(sfEditBoxTextNormal));
}

void TZCLCustMemoStyleHook::WndProc(TMessage& message) {
  switch (message.Msg) {
    case CM_ENABLEDCHANGED:
    case CM_COLORCHANGED:
      UpdateColors();
      break;
    case CN_CTLCOLORMSGBOX:
    case CN_CTLCOLOREDIT:
    case CN_CTLCOLORLISTBOX:
    case CN_CTLCOLORBTN:
    case CN_CTLCOLORDLG:
    case CN_CTLCOLORSCROLLBAR:
    case CN_CTLCOLORSTATIC:
      // The memo's text and background in the hook's colours, fresh.
      if (!StyleActive()) break;
      // The two messages above do not cover a change of ReadOnly, which also decides the colours,
      // so they are worked out for each request.
      UpdateColors();
      if (HDC dc = reinterpret_cast<HDC>(message.WParam)) {
        SetTextColor(dc, ColorToRGB(FontColor()));
        SetBkColor(dc, ColorToRGB(Brush()->Color()));
        message.Result = 1;
        Handled = true;
      }
      return;
    default:
      break;
  }
  TMemoStyleHook::WndProc(message);
}

void TZCLCustMemoStyleHook::PaintNC(TCanvas* canvas) {
  if (!Control()->Visible()) return;
  TMemoStyleHook::PaintNC(canvas);
  if (!StyleActive() || !Handle()) return;
  TRect r;
  GetWindowRect(Handle(), r);
  // Moves the rectangle from screen to window coordinates: (100, 50, 300, 150) becomes (0, 0, 200,
  // 100).
  r.Offset(-r.Left, -r.Top);
  HDC dc = canvas->Handle();
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(clWhite);
  canvas->FrameRect(r);
  canvas->FrameRect(TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1));
  // Keeps the drawing below to the two-pixel border. In a 200 by 100 window, (2, 2, 198, 98) is
  // excluded, so the rounded frame cannot run into the text area.
  ExcludeClipRect(dc, r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2);
  auto* memo = dynamic_cast<TZCLCustMemo*>(Control());
  const char16_t* name = u"qcl_EditFrameUnfocused";
  if (memo) {
    const bool editable = !memo->ReadOnly() && memo->Enabled();
    if (Focused()) name = memo->ShowFrameOnFocus() && editable ? u"qcl_EditFocusFrame" : u"qcl_EditFrameDisabled";
    else name = editable ? u"qcl_EditFrameUnfocused" : u"qcl_EditFrameDisabled";
  }
  // A clear brush makes RoundRect draw its outline only and leaves the white border around it.
  canvas->Brush()->SetStyle(bsClear);
  canvas->Pen()->SetColor(ZtNamedColor(name, clGray));
  canvas->RoundRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1, 2, 2);
}

// [SECTION] progress bar ------------------------------------------------------------------------

TZCLCustProgressBar::TZCLCustProgressBar(TComponent* owner) : TProgressBar(owner) { SetHeight(kZCLProgressBarHeight); }

// [SECTION] unit start-up -----------------------------------------------------------------------

void InitializeZCLMemo() {
  // Both memo classes get their own registration, and FinalizeZCLMemo withdraws both.
  TStyleManager::RegisterStyleHook(TZCLCustMemo::StaticClass(),
                                   StyleHookClass<TZCLCustMemoStyleHook>(u"TZCLCustMemoStyleHook"));
  TStyleManager::RegisterStyleHook(TZCLMemo::StaticClass(),
                                   StyleHookClass<TZCLCustMemoStyleHook>(u"TZCLCustMemoStyleHook"));
  // The defaults must match what the constructor sets, since a property at its default is not
  // stored.
  rtl::RegisterPublishedClass<TZCLCustMemo, TCustomMemo>()
      .Property(u"ReadOnly", &TZCLCustMemo::ReadOnly, &TZCLCustMemo::SetReadOnly)
      .Default(false)
      .Property(u"AutoDisplay", &TZCLCustMemo::AutoDisplay, &TZCLCustMemo::SetAutoDisplay)
      .Default(true)
      .Property(u"DataField", &TZCLCustMemo::DataField, &TZCLCustMemo::SetDataField);
  rtl::RegisterPublishedClass<TZCLCustProgressBar, TProgressBar>()
      .Property(u"Height", &TZCLCustProgressBar::Height, &TZCLCustProgressBar::SetHeight)
      .Default(kZCLProgressBarHeight);
  RegisterClass(TZCLProgressBar::StaticClass());
}

void FinalizeZCLMemo() {
  UnRegisterClass(TZCLProgressBar::StaticClass());
  rtl::UnregisterPublishedClass(typeid(TZCLCustProgressBar));
  rtl::UnregisterPublishedClass(typeid(TZCLCustMemo));
  // Each class is checked on its own, so a hook that is not registered is passed over.
  for (TPersistentClass cls : {TZCLCustMemo::StaticClass(), TZCLMemo::StaticClass()})
    if (TStyleManager::StyleHookRegistrations(cls, StyleHookClass<TZCLCustMemoStyleHook>(u"TZCLCustMemoStyleHook")) > 0)
      TStyleManager::UnRegisterStyleHook(cls, StyleHookClass<TZCLCustMemoStyleHook>(u"TZCLCustMemoStyleHook"));
}

}  // namespace zt
