// The framework's radio group: the platform radio group bound to a
// data-set field through the stored values behind its items, following the
// field's data protection, with items that the program enables, disables
// and focuses one by one; and its style hook.
//
// The value of item i is entry i of `Values` when that entry exists and is
// not empty, else the item's text. `Value` selects the first item whose
// value equals it exactly, or none; a value that matches no item is kept
// all the same. A bound group shows the field's protected text ("*****"
// when data protection hides it, which matches no item) and writes its
// value back through the protected setter (nothing reaches a hidden field).
#pragma once

#include "platform/styles/StyleHooks.h"
#include "platform/vcl/VclExtCtrls.h"
#include "zt/zcl/iZCLEdit.h"
#include "zt/zcl/uZtDataLinks.h"

namespace zt {

class TZCLRadioGroup : public vcl::TCustomRadioGroup,
                       public virtual IZtCorrectDataProtectionAccessible,
                       public virtual IZtDataLinkControl {
  VCL_CLASS(TZCLRadioGroup, vcl::TCustomRadioGroup)
  explicit TZCLRadioGroup(vcl::TComponent* owner = nullptr);
  ~TZCLRadioGroup() override;
  ZT_INTERFACE_TABLE(vcl::TCustomRadioGroup, IZtCorrectDataProtectionAccessible, IZtDataLinkControl)

  bool ReadOnly() const;
  // Remembered; the effective state (the request or the field's data
  // protection, applied again on binding and on every record shown)
  // disables the group.
  void SetReadOnly(bool value);
  // What the program asked of Enabled (stored with the form); the group is
  // enabled only while it is also not read-only.
  bool RequestedEnabled() const { return fBaseEnabled; }
  void SetEnabled(bool value) override;
  String DataField() const;
  void SetDataField(StringView value);
  vcl::TDataSource* DataSource() const;
  void SetDataSource(vcl::TDataSource* value);
  vcl::TField* Field() const;
  TZtFieldDataLink* DataLink() const { return fDataLink; }
  bool Bound() const;

  rtl::TStrings* Values() const { return fValues; }
  void SetValues(rtl::TStrings* value);
  void SetItems(rtl::TStrings* value);
  // The item's stored value (see the top).
  String ButtonValue(Integer index) const;
  // Bound: the value the group stands for; unbound: the chosen item's
  // value ("" when none is chosen).
  String Value() const;
  void SetValue(StringView value);

  bool GetItemEnabled(Integer index) const;
  // Disabling the chosen item clears the choice first.
  void SetItemEnabled(Integer index, bool value);
  void SetItemFocus(Integer index);

  // IZtCorrectDataProtectionAccessible
  void ReapplyReadOnly() override { SetReadOnly(fBaseReadOnly); }
  // IZtDataLinkControl
  bool IsDataLinkUsable() override { return Bound(); }
  bool GetDataLinkEnabled() override;
  void SetDataLinkEnabled(bool value) override;

  rtl::TNotifyEvent OnChange;

  void Loaded() override;
  void WndProc(vcl::TMessage& message) override;

 protected:
  bool CanModify() override;
  void Click() override;
  virtual void Change();
  void KeyPress(rtl::Char& key) override;
  void Notification(vcl::TComponent* component, vcl::TOperation operation) override;
  void ChangeName(StringView newName) override;

 private:
  void EnsureDataLink();
  void LinkDataChange(rtl::TObject*);
  void LinkUpdateData(rtl::TObject*);
  void CMExit(vcl::TMessage& message);
  // Applies the field's data protection again when it changed since it
  // was last applied.
  void FollowProtection();

  TZtFieldDataLink* fDataLink = nullptr;
  String fValue;
  rtl::TStringList* fValues = nullptr;
  bool fInSetValue = false;
  bool fReadOnly = false;
  bool fBaseReadOnly = false;
  bool fBaseEnabled = true;
  bool fHiddenApplied = false;  // the field was hidden when ReadOnly was last applied
};

// Frame and caption of framework radio groups under a custom style: the
// group-box element with a gap for the caption, the caption centred in the
// named font colour.
class TZCLRadioGrouptStyleHook : public vcl::TGroupBoxStyleHook {
 public:
  explicit TZCLRadioGrouptStyleHook(vcl::TWinControl* control) : vcl::TGroupBoxStyleHook(control) {}
  // The frame starts at the top edge when there is no caption.
  virtual bool DrawFrameFromTop() { return false; }

 protected:
  vcl::TRect GetCaptionRect(vcl::TCanvas* canvas) override;
  void Paint(vcl::TCanvas* canvas) override;
};

// Unit start-up: the style hook for TZCLRadioGroup.
void InitializeZCLRadioGroup();
void FinalizeZCLRadioGroup();

}  // namespace zt
