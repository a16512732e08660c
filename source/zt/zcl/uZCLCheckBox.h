// The framework's check box: the platform check box bound to a data-set
// field, following the field's data protection and drawn transparently;
// and its style hook.
//
// Field state: a missing or null field shows grayed; a Boolean field its
// value; an integer field checked when not 0 (while ValueChecked and
// ValueUnchecked are the defaults "True" and "False"); any other field by
// its text, compared ignoring case with the entries of ValueChecked and
// ValueUnchecked (separated by ";", blanks around them ignored), grayed when
// it matches neither. Writing back: grayed clears the field, a Boolean field
// gets the check, an integer field read by its value 1 or 0, any other field
// the first entry of ValueChecked or ValueUnchecked. Showing a record never marks the field modified; a user's
// click while the link edits writes the field at once. A field hidden by
// data protection shows grayed and makes the box read-only and disabled.
#pragma once

#include "platform/styles/StyleHooks.h"
#include "platform/vcl/VclStdCtrls.h"
#include "zt/zcl/iZCLEdit.h"
#include "zt/zcl/uZCLAction.h"
#include "zt/zcl/uDataLinkEventStates.h"
#include "zt/zcl/uZtDataLinks.h"

namespace zt {

inline constexpr char16_t SZCLCheckBoxValueChecked[] = u"True";
inline constexpr char16_t SZCLCheckBoxValueUnchecked[] = u"False";

class TZCLCustCheckBox : public vcl::TCustomCheckBox,
                         public virtual IZtCorrectDataProtectionAccessible,
                         public virtual IZtDataLinkControl {
  VCL_CLASS(TZCLCustCheckBox, vcl::TCustomCheckBox)
  explicit TZCLCustCheckBox(vcl::TComponent* owner = nullptr);
  ~TZCLCustCheckBox() override;
  ZT_INTERFACE_TABLE(vcl::TCustomCheckBox, IZtCorrectDataProtectionAccessible, IZtDataLinkControl)

  bool ReadOnly() const;
  // Remembered; the effective state (the request or the field's data
  // protection, applied again on binding and on every record shown)
  // disables the box.
  void SetReadOnly(bool value);
  // What the program asked of Enabled (stored with the form); the box is
  // enabled only while it is also not read-only.
  bool RequestedEnabled() const { return fBaseEnabled; }
  String DataField() const;
  void SetDataField(StringView value);
  vcl::TDataSource* DataSource() const;
  void SetDataSource(vcl::TDataSource* value);
  vcl::TField* Field() const;
  TZtFieldDataLink* DataLink() const { return fDataLink; }
  bool Bound() const;

  String ValueChecked() const { return fValueCheck; }
  void SetValueChecked(StringView value);
  String ValueUnchecked() const { return fValueUncheck; }
  void SetValueUnchecked(StringView value);
  // The background is not painted: the parent's shows through.
  bool Transparent() const { return fTransparent; }
  void SetTransparent(bool value);
  bool PageHeader() const { return fPageHeader; }
  void SetPageHeader(bool value) { fPageHeader = value; }
  // The state the bound field stands for (see the top).
  vcl::TCheckBoxState FieldState();

  void SetEnabled(bool value) override;
  void Toggle() override;
  // IZtCorrectDataProtectionAccessible
  void ReapplyReadOnly() override { SetReadOnly(fBaseReadOnly); }
  // IZtDataLinkControl
  bool IsDataLinkUsable() override { return Bound(); }
  bool GetDataLinkEnabled() override;
  void SetDataLinkEnabled(bool value) override;

  // The field (or the own state) shown again.
  virtual void DataChange();
  // The caption's width on the box's canvas plus 18.
  virtual Integer GetOptimalWidth();

  void Loaded() override;
  void WndProc(vcl::TMessage& message) override;

 protected:
  void Click() override;
  void KeyPress(rtl::Char& key) override;
  void Paint() override;
  void ActionChange(rtl::TObject* sender, bool checkDefaults) override;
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
  // An integer field while ValueChecked and ValueUnchecked are the default
  // texts: it is read and written by its value (not 0: checked).
  bool ReadsIntegerValue(const vcl::TField& field) const;

  TZtFieldDataLink* fDataLink = nullptr;
  bool fReadOnly = false;
  bool fBaseReadOnly = false;
  bool fBaseEnabled = true;
  bool fHiddenApplied = false;  // the field was hidden when ReadOnly was last applied
  String fValueCheck = SZCLCheckBoxValueChecked;
  String fValueUncheck = SZCLCheckBoxValueUnchecked;
  bool fTransparent = true;
  bool fPageHeader = false;
  // Set while the field's value is being shown: the click that setting the
  // state fires writes nothing back.
  TZtDataLinkEventStates fDataLinkEventStates;
};

class TZCLCheckBox : public TZCLCustCheckBox {
  VCL_CLASS(TZCLCheckBox, TZCLCustCheckBox)
  explicit TZCLCheckBox(vcl::TComponent* owner = nullptr) : TZCLCustCheckBox(owner) {}
};

// An action the action list controller shows as a check box (its class
// alone says so).
class TZCLCustCheckAction : public TZCLAction {
  VCL_CLASS(TZCLCustCheckAction, TZCLAction)
  explicit TZCLCustCheckAction(vcl::TComponent* owner = nullptr) : TZCLAction(owner) {}
};

// An action that stands for a separator: a thin panel among generated
// controls, a separator line among generated menu items.
class TZCLCustSeparatorAction : public TZCLCustAction {
  VCL_CLASS(TZCLCustSeparatorAction, TZCLCustAction)
  explicit TZCLCustSeparatorAction(vcl::TComponent* owner = nullptr) : TZCLCustAction(owner) {}
  // A new item owned by the action, captioned "-".
  vcl::TMenuItem* CreateMenuItem() override;
};

// Paints framework check boxes under a custom style: a 14 by 14 box left
// (or right: right-to-left reading, BS_LEFTTEXT), the caption in the named
// font colour of the state and a focus rectangle around it.
class TZCLCustCheckBoxStyleHook : public vcl::TCheckBoxStyleHook {
 public:
  explicit TZCLCustCheckBoxStyleHook(vcl::TWinControl* control);

 protected:
  void Paint(vcl::TCanvas* canvas) override;
};

// Caption placement shared by the check-box and radio-button hooks: the
// caption measured in (0, 0, width - 24, height), centred vertically beside
// a mark on the left or the right; `boxRect` gets the mark's rectangle.
vcl::TRect ZCLMarkCaptionRect(vcl::TCanvas* canvas, vcl::TWinControl* control, StringView caption, bool wordWrap,
                              vcl::TSize mark, vcl::TRect& boxRect);
// Draws a caption as the framework's check and radio hooks do: the named
// font colour, the plain style text for a quiet control, the condensed text
// with its accelerator underline for a checked, hot or focused one, and the
// focus rectangle. With `ownFontColour` a control whose font has a colour
// of its own draws its caption plainly in that colour.
void ZCLDrawMarkCaption(vcl::TCanvas* canvas, vcl::TStyleHook* hook, vcl::TWinControl* control,
                        const vcl::TThemedElementDetails& details, StringView caption, vcl::TRect textRect,
                        bool wordWrap, bool emphasised, bool focused, bool ownFontColour = true);

// Unit start-up: the style hook for TZCLCustCheckBox and TZCLCheckBox.
void InitializeZCLCheckBox();
void FinalizeZCLCheckBox();

}  // namespace zt
