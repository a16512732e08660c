// The code editor bound to one field of a data set, the way the
// framework's data-aware edits are.
//
// The link is made on the first write of DataSource or DataField and owned
// by the editor; without a usable link (data source, data set, field name)
// the editor is a plain code editor. Each record change loads the field's
// text (a BLOB field as UTF-16 through a blob stream, with the undo history
// emptied), except the one change that follows the start of editing on an
// existing record, so the user's first character stays and can be undone.
// A text-changing command first asks the link into edit mode; when the
// data set refuses, the command is dropped (the text could not be saved).
// Escape brings the stored text back. Leaving the editor writes the record
// while the data set edits, inserts or sets a key; a failure other than an
// abort keeps the focus in the editor and propagates.
//
// A field hidden by the data protection shows "*****" and makes the editor
// read-only. A blob the data set cannot open shows the reason in
// parentheses.
#pragma once

#include "platform/codeedit/CodeEdit.h"
#include "platform/db/DbDataLinks.h"
#include "zt/zcl/uZtDataLinks.h"

namespace zt {

inline constexpr char16_t SZALSynEditProtectedText[] = u"*****";

class TZALSynEdit : public vcl::TCustomSynEdit, public virtual IZtDataLinkControl {
  VCL_CLASS(TZALSynEdit, vcl::TCustomSynEdit)
  explicit TZALSynEdit(vcl::TComponent* owner = nullptr);
  ~TZALSynEdit() override;
  ZT_INTERFACE_TABLE(vcl::TCustomSynEdit, IZtDataLinkControl)

  String DataField() const;
  void SetDataField(StringView value);
  vcl::TDataSource* DataSource() const;
  void SetDataSource(vcl::TDataSource* value);
  // The bound field, else nil.
  vcl::TField* Field() const;
  TZtFieldDataLink* DataLink() const { return FDataLink; }
  // The link's read-only state, with the editor's own as default.
  bool ReadOnly() const;
  // Stored in the editor and the link, or-ed with the field being hidden.
  void SetReadOnly(bool value);
  // The editor has the focus.
  bool Editing() const { return fEditing; }

  // IZtDataLinkControl
  bool IsDataLinkUsable() override;
  bool GetDataLinkEnabled() override;
  void SetDataLinkEnabled(bool value) override;

  void Loaded() override;
  void WndProc(vcl::TMessage& message) override;

  // Raised after the text was loaded from the field.
  rtl::TNotifyEvent fLoadData;
  rtl::TNotifyEvent& OnLoadData() { return fLoadData; }

 protected:
  void Notification(vcl::TComponent* component, vcl::TOperation operation) override;
  void ExecuteCommand(vcl::TSynEditorCommand command, rtl::Char ch, const String* data) override;
  void DoChange() override;
  void LinesChanged() override;
  void DoEnter() override;
  void DoExit() override;

 private:
  bool Usable() const;
  void CreateDataLink();
  void DataChange(rtl::TObject* sender);
  void EditingChange(rtl::TObject* sender);
  void UpdateData(rtl::TObject* sender);
  void LoadBlob();
  void SetEditing(bool value);

  TZtFieldDataLink* FDataLink = nullptr;
  bool FBeginEdit = false;
  bool fEditing = false;
  // The text is being loaded from the field (no edit, no write back).
  bool fLoading = false;
};

// Unit start-up: the scrolling style hook for the editor's class.
void InitializeZALSynEdit();
void FinalizeZALSynEdit();

}  // namespace zt
