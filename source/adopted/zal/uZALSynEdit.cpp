/*
 * Moves text between the code editor and one data set field through a field data link. DataChange
 * brings the field's text in, ExecuteCommand asks for edit mode before a change, and DoChange,
 * LinesChanged and DoExit send the text back through UpdateData. Two flags keep these directions
 * apart: fLoading marks text that comes from the field, and FBeginEdit skips the one reload that
 * entering edit mode causes.
 */
#include "adopted/zal/uZALSynEdit.h"

#include "platform/db/DbDataSet.h"
#include "platform/db/DbFields.h"
#include "platform/rtl/RtlEncoding.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclMessages.h"
#include "zt/zcl/uHelperTControl.h"
#include "zt/zcl/uZCLScrollingStyleHook.h"

namespace zt {

using namespace vcl;

TZALSynEdit::TZALSynEdit(TComponent* owner) : TCustomSynEdit(owner) {}

TZALSynEdit::~TZALSynEdit() {
  delete FDataLink;
  FDataLink = nullptr;
}

bool TZALSynEdit::Usable() const { return TComponentHelper::DataLinkUsable(FDataLink); }

// Does nothing once a link exists, so both setters may call it in either order.
void TZALSynEdit::CreateDataLink() {
  if (FDataLink) return;
  FDataLink = new TZtFieldDataLink;
  FDataLink->SetControl(this);
  FDataLink->OnDataChange = rtl::MethodOf<&TZALSynEdit::DataChange>(this);
  FDataLink->OnEditingChange = rtl::MethodOf<&TZALSynEdit::EditingChange>(this);
  FDataLink->OnUpdateData = rtl::MethodOf<&TZALSynEdit::UpdateData>(this);
}

String TZALSynEdit::DataField() const { return Usable() ? FDataLink->FieldName() : String(); }

void TZALSynEdit::SetDataField(StringView value) {
  CreateDataLink();
  FDataLink->SetFieldName(value);
}

TDataSource* TZALSynEdit::DataSource() const { return Usable() ? FDataLink->DataSource() : nullptr; }

void TZALSynEdit::SetDataSource(TDataSource* value) {
  CreateDataLink();
  // The link itself is asked, because DataSource() answers null while the link is not usable.
  // Setting the same source again keeps its notification.
  if (TDataSource* previous = FDataLink->DataSource(); previous && previous != value)
    previous->RemoveFreeNotification(this);
  FDataLink->SetDataSource(value);
  if (value) value->FreeNotification(this);
}

TField* TZALSynEdit::Field() const { return Usable() ? FDataLink->Field() : nullptr; }

bool TZALSynEdit::ReadOnly() const { return TComponentHelper::DataLinkReadOnly(FDataLink, TCustomSynEdit::ReadOnly()); }

void TZALSynEdit::SetReadOnly(bool value) {
  // A hidden field wins over the caller: SetReadOnly(false) on it still stores True in both the
  // editor and the link.
  const bool state = value || !TComponentHelper::DataLinkAccessible(FDataLink);
  TCustomSynEdit::SetReadOnly(state);
  TComponentHelper::ApplyDataLinkReadOnly(this, FDataLink, state);
}

bool TZALSynEdit::IsDataLinkUsable() { return Usable(); }

bool TZALSynEdit::GetDataLinkEnabled() { return TComponentHelper::DataLinkEnabled(FDataLink); }

void TZALSynEdit::SetDataLinkEnabled(bool value) { TComponentHelper::SetDataLinkEnabled(FDataLink, value); }

void TZALSynEdit::Loaded() {
  TCustomSynEdit::Loaded();
  // Takes the editor's own flag, since ReadOnly() would ask the link that is being set here.
  TComponentHelper::SetDataLinkReadOnly(FDataLink, TCustomSynEdit::ReadOnly());
  // In the designer the editor shows its name.
  if (ComponentState().Contains(csDesigning)) DataChange(this);
}

void TZALSynEdit::Notification(TComponent* component, TOperation operation) {
  TCustomSynEdit::Notification(component, operation);
  // Lets go of a data source that is being destroyed, before the link's pointer to it dangles.
  if (operation == opRemove && FDataLink && component == FDataLink->DataSource()) SetDataSource(nullptr);
}

void TZALSynEdit::WndProc(TMessage& message) {
  if (message.Msg == CM_GETDATALINK) {
    message.Result = LRESULT(FDataLink);
    return;
  }
  TCustomSynEdit::WndProc(message);
}

// --- the link's handlers ---------------------------------------------------------

void TZALSynEdit::DataChange(rtl::TObject*) {
  if (!Usable()) return;
  TField* field = FDataLink->Field();
  // SetText below can raise the change handlers; the flag stops them from marking the link
  // modified or writing the text back.
  fLoading = true;
  try {
    if (!field) {
      SetText(ComponentState().Contains(csDesigning) ? Name() : String());
    } else if (FBeginEdit) {
      // The change that entering edit mode caused keeps the user's text.
      FBeginEdit = false;
    } else {
      // Loading replaces the whole text, so the caret is noted first and put back afterwards.
      const vcl::TBufferCoord caret = CaretXY();
      if (TComponentHelper::DataLinkAccessible(FDataLink)) {
        if (field->IsBlob()) LoadBlob();
        else SetText(field->DisplayText());
        SetCaretXY(caret);
        SetModified(false);
        // Cleared before the event, so that a change the OnLoadData handler makes to the text
        // counts as an edit and marks the link modified.
        fLoading = false;
        if (fLoadData) fLoadData(this);
      } else {
        SetText(SZALSynEditProtectedText);
        SetModified(false);
      }
    }
  } catch (...) {
    // A flag left set would keep all later typing from being marked as modified.
    fLoading = false;
    throw;
  }
  fLoading = false;
}

// Reads the blob as UTF-16 into the lines. Only EInvalidOperation is turned into text in the
// editor; other errors propagate through DataChange, which clears fLoading.
void TZALSynEdit::LoadBlob() {
  TField* field = FDataLink->Field();
  try {
    std::unique_ptr<rtl::TStream> stream = FDataLink->DataSet()->CreateBlobStream(field, bmRead);
    Lines()->BeginUpdate();
    try {
      Lines()->LoadFromStream(stream.get(), rtl::TEncoding::Unicode());
    } catch (...) {
      Lines()->EndUpdate();
      throw;
    }
    Lines()->EndUpdate();
    SetModified(false);
    ClearUndo();
  } catch (const rtl::EInvalidOperation& e) {
    SetText(rtl::Format(u"(%s)", {e.Message()}));
  }
  EditingChange(this);
}

void TZALSynEdit::EditingChange(rtl::TObject*) {
  // An insert is left out: a new record must load its own text, not keep that of the record shown
  // before.
  if (Usable() && FDataLink->Editing() && FDataLink->DataSource()->State() != dsInsert) FBeginEdit = true;
}

void TZALSynEdit::UpdateData(rtl::TObject*) {
  // The check for access keeps the "*****" shown for a hidden field from being written over its
  // real value.
  if (!Usable() || !FDataLink->Field() || !TComponentHelper::DataLinkAccessible(FDataLink)) return;
  TField* field = FDataLink->Field();
  if (!field->IsBlob()) {
    field->SetAsString(Text());
    return;
  }
  std::unique_ptr<rtl::TStream> stream = FDataLink->DataSet()->CreateBlobStream(field, bmWrite);
  const bool bom = Lines()->WriteBOM();
  // The blob gets the text without a byte order mark. The setting belongs to the lines, so it is
  // put back on success and on failure alike.
  Lines()->SetWriteBOM(false);
  try {
    Lines()->SaveToStream(stream.get(), rtl::TEncoding::Unicode());
  } catch (...) {
    Lines()->SetWriteBOM(bom);
    throw;
  }
  Lines()->SetWriteBOM(bom);
}

// --- editing -----------------------------------------------------------------------

void TZALSynEdit::ExecuteCommand(TSynEditorCommand command, rtl::Char ch, const String* data) {
  if (Usable()) {
    // Escape resets the link and still goes on to the base; only a refused edit drops a command.
    // Commands outside the range tested below reach the base without asking the data set.
    if (command == ecChar && ch == u'\x1B') {
      FDataLink->Reset();
    } else if (command >= ecDeleteLastChar && command <= 1000) {
      // A change the data set cannot take is not made.
      if (!FDataLink->Edit()) return;
    }
  }
  TCustomSynEdit::ExecuteCommand(command, ch, data);
}

void TZALSynEdit::DoChange() {
  if (Usable() && !fLoading) FDataLink->Modified();
  TCustomSynEdit::DoChange();
}

// The base tells DoChange, which has marked the link modified already.
void TZALSynEdit::LinesChanged() {
  TCustomSynEdit::LinesChanged();
  if (!Usable() || fLoading) return;
  // Passes the text on while the record is being edited, without waiting for the editor to lose
  // the focus.
  if (FDataLink->Editing()) FDataLink->UpdateRecord();
}

// --- focus ---------------------------------------------------------------------------

void TZALSynEdit::SetEditing(bool value) {
  if (fEditing == value) return;
  fEditing = value;
  // Entering or leaving resets the link, which shows the field's text afresh; a blob is spared
  // this reload.
  if (FDataLink && !(FDataLink->Field() && FDataLink->Field()->IsBlob())) FDataLink->Reset();
}

void TZALSynEdit::DoEnter() {
  SetEditing(true);
  TCustomSynEdit::DoEnter();
}

// The record is written before SetEditing(false), whose reset would otherwise replace the typed
// text with the stored one. After a failure other than an abort, neither SetEditing nor the base
// runs, so the editor still counts as being edited.
void TZALSynEdit::DoExit() {
  if (Usable() && !ReadOnly()) {
    const TDataSetState state = FDataLink->DataSource()->State();
    if (state == dsEdit || state == dsInsert || state == dsSetKey) {
      try {
        FDataLink->UpdateRecord();
      } catch (const rtl::EAbort&) {
        // An abort leaves the record as it is.
      } catch (...) {
        SetFocus();
        throw;
      }
    }
  }
  SetEditing(false);
  TCustomSynEdit::DoExit();
}

void InitializeZALSynEdit() {
  TStyleManager::RegisterStyleHook(TZALSynEdit::StaticClass(),
                                   StyleHookClass<TZCLScrollingStyleHook>(u"TZCLScrollingStyleHook"));
  RegisterClass(TZALSynEdit::StaticClass());
}

// Takes back both registrations, in reverse order.
void FinalizeZALSynEdit() {
  UnRegisterClass(TZALSynEdit::StaticClass());
  TStyleManager::UnRegisterStyleHook(TZALSynEdit::StaticClass(),
                                     StyleHookClass<TZCLScrollingStyleHook>(u"TZCLScrollingStyleHook"));
}

}  // namespace zt
