// The framework's memo and progress bar.
//
// `TZCLCustMemo` binds the platform memo to a field. A text field is shown
// at once (its edit text while focused and modifiable, else its display
// text); a blob field is loaded when AutoDisplay is on, otherwise it shows
// its display label in parentheses until Enter or a double click loads it.
// Until a value that may be edited is shown (`MemoLoaded`), the memo's
// window is read-only and typed keys are dropped. A field hidden by data
// protection shows "*****" and cannot be typed into. A field that goes away
// (the data set closed or freed) leaves the memo empty.
//
// Bound editing: every change a person makes (typing, Backspace, Delete,
// Ctrl+Backspace, the clipboard) puts the data set into edit mode first
// and is dropped when it cannot edit; typed text never takes more than a
// text field holds (its size, TextCapacity);
// leaving the memo writes the record while the data set edits, inserts or
// sets a key (a failure keeps the focus in the memo and is raised again).
// Esc neither resets the field nor reaches OnKeyPress. Cut, paste, undo and
// clear on a read-only memo are dropped; a failing one puts the text back
// and raises nothing (`AfterClipboardFailure`).
//
// Read-only: the request, or the field's data protection; the memo stays
// enabled and keeps its colour and tab stop.
//
// Painted as a copy (csPaintCopy, WM_PAINT with a device context), a bound
// memo shows its field without loading it: a text field's protected
// display text, a blob's protected text (line breaks as CR LF) with
// AutoDisplay, else its display label in parentheses; through a hidden
// "EDIT" paint control.
//
// `TZCLCustMemoStyleHook` frames the memo under a custom style in the named
// colour of its state (focused and editable "qcl_EditFocusFrame", read-only
// or disabled "qcl_EditFrameDisabled", else "qcl_EditFrameUnfocused").
//
// `TZCLProgressBar` is the platform's progress bar, 17 pixels high.
#pragma once

#include "platform/styles/StyleHooks.h"
#include "platform/vcl/VclComCtrls.h"
#include "platform/vcl/VclPaintControl.h"
#include "platform/vcl/VclStdCtrls.h"
#include "zt/zcl/iZCLEdit.h"
#include "zt/zcl/uZtDataLinks.h"

namespace zt {

inline constexpr char16_t SZCLMemoProtectedText[] = u"*****";
// A blob not yet loaded, or one that could not be: its label or message.
inline constexpr char16_t SZCLMemoBlobCaption[] = u"(%s)";

class TZCLCustMemo : public vcl::TCustomMemo,
                     public virtual IZtCorrectDataProtectionAccessible,
                     public virtual IZtDataLinkControl {
  VCL_CLASS(TZCLCustMemo, vcl::TCustomMemo)
  ZT_INTERFACE_TABLE(vcl::TCustomMemo, IZtCorrectDataProtectionAccessible, IZtDataLinkControl)
  explicit TZCLCustMemo(vcl::TComponent* owner = nullptr);
  ~TZCLCustMemo() override;

  String DataField() const;
  void SetDataField(StringView value);
  vcl::TDataSource* DataSource() const;
  void SetDataSource(vcl::TDataSource* value);
  // The bound field, else nil.
  vcl::TField* Field() const;
  TZtFieldDataLink* DataLink() const { return fDataLink; }
  // The link is usable (data source, data set and field name).
  bool Bound() const;

  // The link's ReadOnly when it has a data source, else the window's.
  bool ReadOnly() const;
  void SetReadOnly(bool value);
  bool AutoDisplay() const { return fAutoDisplay; }
  // Turning it on loads a blob.
  void SetAutoDisplay(bool value);
  bool ShowFrameOnFocus() const { return fShowFrameOnFocus; }
  void SetShowFrameOnFocus(bool value) { fShowFrameOnFocus = value; }
  // The shown text is the field's real value and may be edited.
  bool MemoLoaded() const { return fMemoLoaded; }
  bool OEMConvert() const { return fOEMConvert; }
  void SetOEMConvert(bool value) { fOEMConvert = value; }

  // IZtCorrectDataProtectionAccessible
  void ReapplyReadOnly() override { SetReadOnly(fBaseReadOnly); }
  // IZtDataLinkControl
  bool IsDataLinkUsable() override { return Bound(); }
  bool GetDataLinkEnabled() override;
  void SetDataLinkEnabled(bool value) override;

  // The memo's own answer first, then, while bound, its data link's.
  bool ExecuteAction(vcl::TBasicAction* action) override;
  bool UpdateAction(vcl::TBasicAction* action) override;

  void Loaded() override;
  void WndProc(vcl::TMessage& message) override;

  // --- the operations descendants override, in their fixed order ---
  virtual void AfterClipboardFailure() {}
  virtual void AfterPaste() {}
  virtual void AfterCut() {}
  virtual void AfterUndo() {}
  virtual void AfterClear() {}
  // These four abort silently on a read-only memo.
  virtual void BeforePaste();
  virtual void BeforeCut();
  virtual void BeforeUndo();
  virtual void BeforeClear();
  virtual void AfterUnboundClipboardChange() {}
  // Loads a bound blob that is not loaded yet.
  virtual void LoadMemo();

  // The hidden window that paints the memo as a copy.
  vcl::TPaintControl* PaintControl() const { return fPaintControl; }

 protected:
  void Notification(vcl::TComponent* component, vcl::TOperation operation) override;
  void Change() override;
  bool CanModifyText() override;
  void KeyDown(Word& key, vcl::TShiftState shift) override;
  void KeyPress(rtl::Char& key) override;
  void DataChange();
  void EditingChange();
  void UpdateData();

 private:
  void EnsureDataLink();
  void LinkDataChange(rtl::TObject*);
  // Applies the field's data protection again when it changed since it
  // was last applied.
  void FollowProtection();
  void LinkUpdateData(rtl::TObject*) { UpdateData(); }
  void LinkEditingChange(rtl::TObject*) { EditingChange(); }
  bool BlobField() const;
  void SetFocused(bool value);
  void SetPlatformReadOnly(bool value) { vcl::TCustomMemo::SetReadOnly(value); }
  // The window's read-only state: the program's ReadOnly, the field hidden,
  // or (bound) a value not loaded or a field that cannot be modified.
  void ApplyPlatformReadOnly();
  enum class TClip : Byte { Cut, Paste, Undo, Clear };
  void Clipboard(vcl::TMessage& message, TClip kind);
  void CMEnter(vcl::TMessage& message);
  void CMExit(vcl::TMessage& message);
  // The text a copy shows (see the top).
  String CopyText() const;
  void PaintCopy(vcl::HDC dc);

  TZtFieldDataLink* fDataLink = nullptr;
  vcl::TPaintControl* fPaintControl = nullptr;
  bool fShowFrameOnFocus = true;
  bool fAutoDisplay = true;
  bool fFocused = false;
  bool fMemoLoaded = false;
  bool fBaseReadOnly = false;
  bool fHiddenApplied = false;  // the field was hidden when ReadOnly was last applied
  bool fOEMConvert = false;
};

class TZCLMemo : public TZCLCustMemo {
  VCL_CLASS(TZCLMemo, TZCLCustMemo)
  explicit TZCLMemo(vcl::TComponent* owner = nullptr) : TZCLCustMemo(owner) {}
};

// Paints framework memos' frames under a custom style (see the top).
class TZCLCustMemoStyleHook : public vcl::TMemoStyleHook {
 public:
  explicit TZCLCustMemoStyleHook(vcl::TWinControl* control);

 protected:
  void PaintNC(vcl::TCanvas* canvas) override;
  void WndProc(vcl::TMessage& message) override;
  void UpdateColors() override;
};

class TZCLCustProgressBar : public vcl::TProgressBar {
  VCL_CLASS(TZCLCustProgressBar, vcl::TProgressBar)
  explicit TZCLCustProgressBar(vcl::TComponent* owner = nullptr);
};

class TZCLProgressBar : public TZCLCustProgressBar {
  VCL_CLASS(TZCLProgressBar, TZCLCustProgressBar)
  explicit TZCLProgressBar(vcl::TComponent* owner = nullptr) : TZCLCustProgressBar(owner) {}
};

// Unit start-up: the memo's style hook for TZCLCustMemo and TZCLMemo, the
// memo's and progress bar's published properties.
void InitializeZCLMemo();
void FinalizeZCLMemo();

}  // namespace zt
