// The framework's single-line edit base: a masked edit with a field data
// link, a drop-down popup protocol and guarded clipboard handling.
//
// Binding: the link is made on the first write of DataSource or DataField
// and owned by the edit; the edit is bound while the link is usable (data
// source, data set and field name). A field hidden by the data set's data
// protection shows "*****" and makes the edit read-only and disabled.
// Typing, Delete, Backspace, cut, paste, clear and undo first ask the link
// into edit mode and are dropped when it refuses; a clipboard operation
// that fails puts the text back and raises nothing. Enter and leaving the
// edit write the text to the field while the data set edits, inserts or
// sets a key.
//
// Popup protocol: `DropDown` asks `CreatePopup` once for the window (nil in
// the base), shows it under the edit without taking the focus (optionally
// making the edit read-only meanwhile) and forwards keys to it; `CloseUp`
// hides it, refocuses the edit, lifts the popup's read-only state and, when
// accepting, applies typed text. Descendants fill the protocol in by
// overriding the virtual operations declared below, in this order.
#pragma once

#include "platform/vcl/VclMask.h"
#include "zt/zcl/iZCLEdit.h"
#include "zt/zcl/uZCLPopupWindow.h"
#include "zt/zcl/uZtDataLinks.h"

namespace zt {

inline constexpr char16_t SZCLEditProtectedText[] = u"*****";

class TZCLCustEdit : public vcl::TCustomMaskEdit,
                     public virtual IZtCorrectDataProtectionAccessible,
                     public virtual IZtDataLinkControl {
  VCL_CLASS(TZCLCustEdit, vcl::TCustomMaskEdit)
  explicit TZCLCustEdit(vcl::TComponent* owner = nullptr);
  ~TZCLCustEdit() override;
  ZT_INTERFACE_TABLE(vcl::TCustomMaskEdit, IZtCorrectDataProtectionAccessible, IZtDataLinkControl)

  // The link's ReadOnly when it has a data source, else the platform state.
  bool ReadOnly() const;
  // Remembered; the platform state becomes true when asked or when the
  // field is hidden, and goes to the link (not while loading).
  void SetReadOnly(bool value);
  bool ShowFrameOnFocus() const { return fShowFrameOnFocus; }
  void SetShowFrameOnFocus(bool value) { fShowFrameOnFocus = value; }

  String DataField() const;
  void SetDataField(StringView value);
  vcl::TDataSource* DataSource() const;
  void SetDataSource(vcl::TDataSource* value);
  // The bound field, else nil.
  vcl::TField* Field() const;
  TZtFieldDataLink* DataLink() const { return fDataLink; }
  // The link is usable (bound).
  bool Bound() const;

  TZCLPopupWindow* GetPopup();
  void FreePopup();
  bool IsPopupShown() { return DoIsPopupShown(); }
  // AcceptsTypedText; when it answers true the typed text is applied
  // (the link into edit mode, DoApplyTypedText, select all).
  bool ApplyTypedText();
  // The control lies inside the edit (the edit itself does not).
  bool ContainsControl(vcl::TControl* control) const;
  bool IsTextStored();

  // IZtCorrectDataProtectionAccessible
  void ReapplyReadOnly() override { SetReadOnly(fBaseReadOnly); }
  // IZtDataLinkControl
  bool IsDataLinkUsable() override;
  bool GetDataLinkEnabled() override;
  void SetDataLinkEnabled(bool value) override;

  void SetEnabled(bool value) override;
  bool EditCanModify() override;
  void Reset() override;
  void Loaded() override;
  void WndProc(vcl::TMessage& message) override;

  // --- the operations descendants override, in their fixed order ---
  virtual void DataFieldChanged() {}
  virtual void DataSourceChanged() {}
  virtual bool ReservedQuery() { return false; }
  virtual void DoValidateEdit() { ValidateEdit(); }
  virtual void UpdateData();
  virtual void BeforeActiveChange(rtl::TObject*) {}
  virtual void ActiveChange() {}
  virtual void BeforeDataChange(rtl::TObject*) {}
  virtual void DataChange();
  virtual void BeforeEditingChange(rtl::TObject*) {}
  virtual void EditingChange();
  virtual void SetInheritedReadOnly(bool value) { vcl::TCustomMaskEdit::SetReadOnly(value); }
  virtual TZCLPopupWindow* CreatePopup() { return nullptr; }
  virtual void BeforeDropDown() {}
  virtual void BeforeCloseUp() {}
  virtual bool AcceptsTypedText() { return false; }
  virtual void DoApplyTypedText() {}
  virtual bool DoIsPopupShown() { return fPopup && fPopup->Visible(); }
  virtual void DropDown(bool disableEdit);
  virtual void CloseUp(bool accept);
  virtual bool AcceptOnLeave() { return false; }
  virtual bool IsChangePending() { return false; }
  virtual bool IsKeyValid(rtl::Char key);
  virtual bool CanExit() { return true; }
  virtual void StateChanged() {}
  virtual void DoCheckCursor() { CheckCursor(); }
  virtual void AfterClipboardFailure() {}
  virtual void AfterPaste() {}
  virtual void AfterCut() {}
  virtual void AfterUndo() {}
  virtual void AfterClear() {}
  virtual void BeforePaste(vcl::TMessage& message);
  virtual void BeforeCut(vcl::TMessage& message);
  virtual void BeforeUndo(vcl::TMessage& message);
  virtual void BeforeClear(vcl::TMessage& message);
  virtual void AfterUnboundClipboardChange() {}
  virtual void BeforeExitUpdateRecord() {}

 protected:
  void SetAutoSelectOnEnter(bool value) { fAutoSelectOnEnter = value; }
  bool GetAutoSelectOnEnter() const { return fAutoSelectOnEnter; }
  void SetFocused(bool value);
  void ShowPopup();
  // The screen point under (or above) the edit where the popup fits.
  vcl::TPoint PopupPosition();
  void RecreateCaret();
  void EnsureDataLink();

  void Change() override;
  void KeyDown(Word& key, vcl::TShiftState shift) override;
  void KeyPress(rtl::Char& key) override;
  void Notification(vcl::TComponent* component, vcl::TOperation operation) override;
  void ChangeName(StringView newName) override;

  bool fDisableWhispererWindowUpdate = false;
  bool fDisableEditOnPopup = false;
  bool fForcedFocusOnPopupClose = true;

 private:
  void LinkUpdateData(rtl::TObject* sender);
  void LinkActiveChange(rtl::TObject* sender);
  void LinkDataChange(rtl::TObject* sender);
  void LinkEditingChange(rtl::TObject* sender);
  void HandleEnterEscape(rtl::Char& key);
  bool DataSetEditing() const;
  void CMEnter(vcl::TMessage& message);
  void CMExit(vcl::TMessage& message);
  void CMCancelMode(vcl::TMessage& message);
  void WMKillFocus(vcl::TMessage& message);
  // The pattern of the four clipboard messages.
  enum class TClip : Byte { Paste, Cut, Undo, Clear };
  void Clipboard(vcl::TMessage& message, TClip kind);

  TZtFieldDataLink* fDataLink = nullptr;
  TZCLPopupWindow* fPopup = nullptr;
  bool fShowFrameOnFocus = true;
  bool fFocused = false;
  bool fAutoSelectOnEnter = false;
  bool fBaseReadOnly = false;
};


}  // namespace zt
