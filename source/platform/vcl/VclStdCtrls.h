// The standard controls the window kernel itself needs: the push button
// (with the default and cancel roles that Enter and Esc reach) and the
// single-line edit. Other standard controls build on the same base.
//
// Button: a click (mouse, Space on the focused button, Enter when it is
// the default button or has the focus, Esc when it is the cancel button,
// its accelerator "&x" with Alt, BM_CLICK) sets the form's ModalResult to
// the button's and fires OnClick.
//
// Label, check box and combo box: see their classes.
//
// Edit: the text with a selection (start and length in UTF-16 units); typed
// characters replace the selection (up to MaxLength when it is not 0),
// Backspace and Delete remove, arrows, Home and End move the caret (Shift
// extends the selection), Ctrl+C/X/V/Z copy, cut, paste and undo through
// the clipboard; a read-only edit changes nothing. OnChange follows every
// change of the text, also one made by the program.
#pragma once

#include "platform/rtl/RtlStringList.h"
#include "platform/vcl/VclControls.h"
#include "platform/vcl/VclForms.h"

namespace vcl {

class TButtonControl : public TCustomControl {
  VCL_CLASS(TButtonControl, TCustomControl)
  explicit TButtonControl(TComponent* owner = nullptr);
  static void RegisterMessages();

 protected:
  void WMLButtonDown(TMessage& m);
};

class TCustomButton : public TButtonControl {
  VCL_CLASS(TCustomButton, TButtonControl)
  explicit TCustomButton(TComponent* owner = nullptr);

  bool Default() const { return fDefault; }
  void SetDefault(bool value);
  bool Cancel() const { return fCancel; }
  void SetCancel(bool value) { fCancel = value; }
  TModalResult ModalResult() const { return fModalResult; }
  void SetModalResult(TModalResult value) { fModalResult = value; }
  // Enter clicks this button: it is the default one and no other button
  // has the focus, or it has the focus itself.
  bool IsActiveDefault() const { return fActive; }
  void Click() override;

  static void RegisterMessages();

 protected:
  void CreateParams(TCreateParams& params) override;
  void CMDialogKey(TMessage& m);
  void CMDialogChar(TMessage& m);
  void CMFocusChanged(TMessage& m);
  void WMGetDlgCode(TMessage& m);
  void WMKeyDown(TMessage& m);
  void WMKeyUp(TMessage& m);
  void BMClick(TMessage& m);
  void WMFocusChanged(TMessage& m);
  void WMMouseMove(TMessage& m);
  void Paint() override;

 private:
  bool fDefault = false;
  bool fCancel = false;
  bool fActive = false;
  bool fSpaceDown = false;
  bool fMouseInside = false;
  TModalResult fModalResult = mrNone;
};

class TButton : public TCustomButton {
  VCL_CLASS(TButton, TCustomButton)
  explicit TButton(TComponent* owner = nullptr) : TCustomButton(owner) {}
};

// True when `caption` marks `ch` as its accelerator ("&x", ignoring case).
bool IsAccel(rtl::Char ch, StringView caption);

class TCustomEdit : public TCustomControl {
  VCL_CLASS(TCustomEdit, TCustomControl)
  explicit TCustomEdit(TComponent* owner = nullptr);

  Integer SelStart() const { return std::min(fAnchor, fCaret); }
  void SetSelStart(Integer value);
  Integer SelLength() const { return std::abs(fCaret - fAnchor); }
  void SetSelLength(Integer value);
  String SelText() const;
  void SetSelText(StringView value);
  void SelectAll();
  void ClearSelection();
  void Clear() { SetText(u""); }
  // 0: no limit.
  Integer MaxLength() const { return fMaxLength; }
  void SetMaxLength(Integer value);
  bool ReadOnly() const { return fReadOnly; }
  void SetReadOnly(bool value);
  bool Modified() const { return fModified; }
  void SetModified(bool value) { fModified = value; }
  rtl::Char PasswordChar() const { return fPasswordChar; }
  void SetPasswordChar(rtl::Char value);
  bool AutoSelect() const { return fAutoSelect; }
  void SetAutoSelect(bool value) { fAutoSelect = value; }
  bool CanUndo() const { return fCanUndo; }
  void Undo() { Perform(WM_UNDO); }
  void ClearUndo() { fCanUndo = false; }
  void CopyToClipboard() { Perform(WM_COPY); }
  void CutToClipboard() { Perform(WM_CUT); }
  void PasteFromClipboard() { Perform(WM_PASTE); }
  // The caret position (UTF-16 units).
  Integer CaretPos() const { return fCaret; }

  TNotifyEvent OnChange;

  void DefaultHandler(TMessage& message) override;
  static void RegisterMessages();

 protected:
  virtual void Change();
  void CreateParams(TCreateParams& params) override;
  void Paint() override;
  void CMEnter(TMessage& m);
  void WMLButtonDown(TMessage& m);
  void WMMouseMove(TMessage& m);
  void WMFocusChanged(TMessage& m);

 private:
  // The text as shown (password characters for a password).
  String Shown() const;
  // The character position nearest to a client x.
  Integer PositionAt(Integer x);
  Integer TextX(Integer position);
  void Replace(StringView text, bool canUndo);
  void Move(Integer to, bool extend);
  void Remember();

  Integer fAnchor = 0;
  Integer fCaret = 0;
  Integer fMaxLength = 0;
  bool fReadOnly = false;
  bool fModified = false;
  rtl::Char fPasswordChar = 0;
  bool fAutoSelect = true;
  bool fCanUndo = false;
  String fUndoText;
  Integer fUndoAnchor = 0;
  Integer fUndoCaret = 0;
  Integer fScrollX = 0;  // pixels of text scrolled out at the left
};

class TEdit : public TCustomEdit {
  VCL_CLASS(TEdit, TCustomEdit)
  explicit TEdit(TComponent* owner = nullptr) : TCustomEdit(owner) {}
};

// ---------------------------------------------------------------------------
// Label


// A caption painted on the parent: "&x" underlines its accelerator, which
// (with Alt) focuses `FocusControl`. AutoSize (on by default) fits the
// bounds to the text; WordWrap breaks it at the control's width.
class TCustomLabel : public TGraphicControl {
  VCL_CLASS(TCustomLabel, TGraphicControl)
  explicit TCustomLabel(TComponent* owner = nullptr);

  rtl::TAlignment Alignment() const { return fAlignment; }
  void SetAlignment(rtl::TAlignment value);
  bool WordWrap() const { return fWordWrap; }
  void SetWordWrap(bool value);
  bool ShowAccelChar() const { return fShowAccelChar; }
  void SetShowAccelChar(bool value);
  bool Transparent() const { return fTransparent; }
  void SetTransparent(bool value);
  TWinControl* FocusControl() const { return fFocusControl; }
  void SetFocusControl(TWinControl* value);
  void AdjustSize() override;
  void WndProc(TMessage& message) override;

 protected:
  void Paint() override;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  TTextFormat Format() const;
  rtl::TAlignment fAlignment = rtl::taLeftJustify;
  bool fWordWrap = false;
  bool fShowAccelChar = true;
  bool fTransparent = false;
  TWinControl* fFocusControl = nullptr;
};

class TLabel : public TCustomLabel {
  VCL_CLASS(TLabel, TCustomLabel)
  explicit TLabel(TComponent* owner = nullptr) : TCustomLabel(owner) {}
};

// ---------------------------------------------------------------------------
// Check box

enum TCheckBoxState : Byte { cbUnchecked, cbChecked, cbGrayed };

// A box with a caption: a click (mouse, Space, its accelerator with Alt,
// BM_CLICK) moves it to its next state (unchecked, checked, grayed when
// AllowGrayed); every change of the state fires OnClick.
class TCustomCheckBox : public TButtonControl {
  VCL_CLASS(TCustomCheckBox, TButtonControl)
  explicit TCustomCheckBox(TComponent* owner = nullptr);

  TCheckBoxState State() const { return fState; }
  void SetState(TCheckBoxState value);
  bool Checked() const { return fState == cbChecked; }
  void SetChecked(bool value) { SetState(value ? cbChecked : cbUnchecked); }
  bool AllowGrayed() const { return fAllowGrayed; }
  void SetAllowGrayed(bool value) { fAllowGrayed = value; }
  // The next state, as a click gives it.
  virtual void Toggle();
  void WndProc(TMessage& message) override;

 protected:
  void CreateParams(TCreateParams& params) override;
  void Paint() override;

 private:
  TCheckBoxState fState = cbUnchecked;
  bool fAllowGrayed = false;
  bool fSpaceDown = false;
};

class TCheckBox : public TCustomCheckBox {
  VCL_CLASS(TCheckBox, TCustomCheckBox)
  explicit TCheckBox(TComponent* owner = nullptr) : TCustomCheckBox(owner) {}
};

// ---------------------------------------------------------------------------
// Combo box

enum TComboBoxStyle : Byte { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

// A choice among `Items`: the selected item's text shows in the box. The
// list does not drop down here: Up, Down, Home, End, Page Up, Page Down
// and the mouse wheel move the selection, as they do on a closed combo
// box. A selection made by the user (keys, `Select`) fires OnClick and
// OnSelect (OnChange when there is no OnSelect); one made by the program
// (ItemIndex) fires nothing. CB_GETCOUNT, CB_GETCURSEL, CB_SETCURSEL and
// CB_FINDSTRINGEXACT (LParam: a String*) answer as the platform's do.
class TCustomComboBox : public TCustomControl {
  VCL_CLASS(TCustomComboBox, TCustomControl)
  explicit TCustomComboBox(TComponent* owner = nullptr);
  ~TCustomComboBox() override;

  rtl::TStrings* Items() const;
  void SetItems(rtl::TStrings* value);
  // -1: none.
  Integer ItemIndex() const;
  void SetItemIndex(Integer value);
  TComboBoxStyle Style() const { return fStyle; }
  void SetStyle(TComboBoxStyle value) { fStyle = value; }
  // Selects as the user does (see above).
  void Select(Integer index);
  TNotifyEvent OnChange;
  TNotifyEvent OnSelect;
  void WndProc(TMessage& message) override;

 protected:
  void CreateParams(TCreateParams& params) override;
  void Paint() override;
  virtual void Change();

 private:
  rtl::TStringList* fItems;
  Integer fItemIndex = -1;
  TComboBoxStyle fStyle = csDropDown;
};

class TComboBox : public TCustomComboBox {
  VCL_CLASS(TComboBox, TCustomComboBox)
  explicit TComboBox(TComponent* owner = nullptr) : TCustomComboBox(owner) {}
};

void InitializeVclStdCtrls();
void FinalizeVclStdCtrls();

}  // namespace vcl
