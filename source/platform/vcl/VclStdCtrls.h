// The standard controls the window kernel itself needs: the push button
// (with the default and cancel roles that Enter and Esc reach) and the
// single-line edit. Other standard controls build on the same base.
//
// Button: a click (mouse, Space on the focused button, Enter when it is
// the default button or has the focus, Esc when it is the cancel button,
// its accelerator "&x" with Alt, BM_CLICK) sets the form's ModalResult to
// the button's and fires OnClick.
//
// Label, check box, radio button, combo box, list box and memo: see their
// classes.
//
// Edit: the text with a selection (start and length in UTF-16 units); typed
// characters replace the selection (up to MaxLength when it is not 0),
// Backspace and Delete remove, arrows, Home and End move the caret (Shift
// extends the selection), Ctrl+C/X/V/Z copy, cut, paste and undo through
// the clipboard; a read-only edit changes nothing. OnChange follows every
// change of the text, also one made by the program.
//
// What a person does works in whole characters (RtlCharacter.h): the caret
// never stops inside a cluster (a character with its combining marks, a
// surrogate pair, an emoji sequence); Backspace and Delete remove a whole
// cluster, word moves and deletions take a base character and its marks
// together; a character beyond the basic plane typed as its two halves is
// inserted whole when the second half comes, or not at all. MaxLength
// counts characters (a surrogate pair is one) and TextCapacity UTF-16
// units; typed or pasted text is cut to both at a cluster's edge.
#pragma once

#include "platform/rtl/RtlStringList.h"
#include "platform/vcl/VclControls.h"
#include "platform/vcl/VclForms.h"

namespace vcl {

// ---------------------------------------------------------------------------
// Owner-drawn items

enum TOwnerDrawStateItem : Byte {
  odSelected, odGrayed, odDisabled, odChecked, odFocused, odDefault, odHotLight, odInactive, odNoAccel,
  odNoFocusRect, odReserved1, odReserved2, odComboBoxEdit
};
using TOwnerDrawState = rtl::TSet<TOwnerDrawStateItem>;
// The ODS_ flags of a state, and back.
Cardinal OwnerDrawStateToFlags(TOwnerDrawState state);
TOwnerDrawState FlagsToOwnerDrawState(Cardinal flags);

// WM_DRAWITEM / CN_DRAWITEM carry a pointer to this in LParam.
struct TDrawItemStruct {
  Cardinal CtlType = 0;  // ODT_
  Cardinal CtlID = 0;
  Integer ItemID = -1;
  Cardinal ItemAction = 0;  // ODA_
  Cardinal ItemState = 0;   // ODS_
  HWND HwndItem = 0;
  HDC hDC = nullptr;
  TRect RcItem;
  NativeUInt ItemData = 0;
};

// WM_MEASUREITEM / CN_MEASUREITEM carry a pointer to this in LParam.
struct TMeasureItemStruct {
  Cardinal CtlType = 0;
  Cardinal CtlID = 0;
  Integer ItemID = -1;
  Integer ItemWidth = 0;
  Integer ItemHeight = 0;
  NativeUInt ItemData = 0;
};

using TDrawItemEvent = rtl::TMethod<void(TWinControl*, Integer, TRect, TOwnerDrawState)>;
using TMeasureItemEvent = rtl::TMethod<void(TWinControl*, Integer, Integer&)>;

class TButtonControl : public TCustomControl {
  VCL_CLASS(TButtonControl, TCustomControl)
  explicit TButtonControl(TComponent* owner = nullptr);
  static void RegisterMessages();

 protected:
  void WMLButtonDown(TMessage& m);
};

// Push buttons with a drop-down part at the right edge, and command links
// (a larger caption over a note); the DEF forms are the default button's.
inline constexpr Cardinal BS_SPLITBUTTON = 0x000C;
inline constexpr Cardinal BS_DEFSPLITBUTTON = 0x000D;
inline constexpr Cardinal BS_COMMANDLINK = 0x000E;
inline constexpr Cardinal BS_DEFCOMMANDLINK = 0x000F;
inline constexpr Cardinal BS_TYPEMASK = 0x000F;
// A push button's images (LParam: TButtonImageList*) and a command link's
// note: BCM_SETNOTE takes the text (LParam, zero-ended); BCM_GETNOTE
// copies it into LParam, whose size in characters with the ending zero
// WParam points to (too small: false and the size needed); both fail on
// buttons that are no command links.
inline constexpr UINT BCM_GETIMAGELIST = 0x1603;
inline constexpr UINT BCM_SETNOTE = 0x1609;
inline constexpr UINT BCM_GETNOTE = 0x160A;
inline constexpr UINT BCM_GETNOTELENGTH = 0x160B;

// The look of a push button: plain, a command link (a larger caption over
// a note, `CommandLinkHint`, beside an arrow or the button's image) or a
// split button (a drop-down part at the right edge).
enum TButtonStyle : Byte { bsPushButton, bsCommandLink, bsSplitButton };
RTL_ENUM_TYPEINFO(TButtonStyle, u"bsPushButton", u"bsCommandLink", u"bsSplitButton")
// Where a push button's image sits beside its caption.
enum TImageAlignment : Byte { iaLeft, iaRight, iaTop, iaBottom, iaCenter };
RTL_ENUM_TYPEINFO(TImageAlignment, u"iaLeft", u"iaRight", u"iaTop", u"iaBottom", u"iaCenter")

// BCM_GETIMAGELIST and BCM_SETIMAGELIST: the images of a push button's
// states (normal, hot, pressed, disabled, defaulted; one image stands for
// all), the space around the image and its place (an ImageAlignment).
class TCustomImageList;
class TChangeLink;
struct TButtonImageList {
  TCustomImageList* ImageList = nullptr;
  TRect Margin;
  Cardinal Align = iaLeft;
};

class TCustomButton : public TButtonControl {
  VCL_CLASS(TCustomButton, TButtonControl)
  explicit TCustomButton(TComponent* owner = nullptr);
  ~TCustomButton() override;

  // Changing the style makes the window again.
  TButtonStyle Style() const { return fStyle; }
  void SetStyle(TButtonStyle value);
  // A command link's note, drawn in a smaller font below the caption
  // (BCM_SETNOTE and BCM_GETNOTE reach it too).
  const String& CommandLinkHint() const { return fCommandLinkHint; }
  void SetCommandLinkHint(StringView value);
  // The button's image: `ImageIndex` of `Images`, and for the hot,
  // pressed, disabled and selected (default or focused) states their own
  // indexes when given (-1: the normal one). The window's image list
  // (BCM_GETIMAGELIST) holds the five in that order, or is nil without a
  // normal image.
  TCustomImageList* Images() const { return fImages; }
  void SetImages(TCustomImageList* value);
  Integer ImageIndex() const { return fImageIndexes[0]; }
  void SetImageIndex(Integer value) { SetStateImageIndex(0, value); }
  Integer HotImageIndex() const { return fImageIndexes[1]; }
  void SetHotImageIndex(Integer value) { SetStateImageIndex(1, value); }
  Integer PressedImageIndex() const { return fImageIndexes[2]; }
  void SetPressedImageIndex(Integer value) { SetStateImageIndex(2, value); }
  Integer DisabledImageIndex() const { return fImageIndexes[3]; }
  void SetDisabledImageIndex(Integer value) { SetStateImageIndex(3, value); }
  Integer SelectedImageIndex() const { return fImageIndexes[4]; }
  void SetSelectedImageIndex(Integer value) { SetStateImageIndex(4, value); }
  TImageAlignment ImageAlignment() const { return fImageAlignment; }
  void SetImageAlignment(TImageAlignment value);

  bool Default() const { return fDefault; }
  void SetDefault(bool value);
  bool Cancel() const { return fCancel; }
  void SetCancel(bool value) { fCancel = value; }
  TModalResult ModalResult() const { return fModalResult; }
  void SetModalResult(TModalResult value) { fModalResult = value; }
  // Enter clicks this button: it is the default one and no other button
  // has the focus, or it has the focus itself.
  bool IsActiveDefault() const { return fActive; }
  // The caption breaks into lines at the button's width.
  bool WordWrap() const { return fWordWrap; }
  void SetWordWrap(bool value);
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
  void BMSetStyle(TMessage& m);
  void BCMSetNote(TMessage& m);
  void BCMGetNote(TMessage& m);
  void BCMGetNoteLength(TMessage& m);
  void BCMGetImageList(TMessage& m);
  void Paint() override;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  // The window's style is a command link.
  bool IsCommandLinkWindow() const;
  void SetStateImageIndex(Integer state, Integer value);
  // Makes the window's image list again from Images and the indexes.
  void UpdateImageList();
  void ImageListChange(TObject* sender);

  TButtonStyle fStyle = bsPushButton;
  String fCommandLinkHint;
  TCustomImageList* fImages = nullptr;
  Integer fImageIndexes[5] = {-1, -1, -1, -1, -1};
  TImageAlignment fImageAlignment = iaLeft;
  TChangeLink* fImageChangeLink = nullptr;
  TCustomImageList* fStateImages = nullptr;  // the window's image list (owned)
  bool fDefault = false;
  bool fCancel = false;
  bool fActive = false;
  bool fSpaceDown = false;
  bool fMouseInside = false;
  bool fWordWrap = false;
  TModalResult fModalResult = mrNone;
};

class TButton : public TCustomButton {
  VCL_CLASS(TButton, TCustomButton)
  explicit TButton(TComponent* owner = nullptr) : TCustomButton(owner) {}
};

// True when `caption` marks `ch` as its accelerator ("&x", ignoring case).
bool IsAccel(rtl::Char ch, StringView caption);

enum TEditCharCase : Byte { ecNormal, ecUpperCase, ecLowerCase };
RTL_ENUM_TYPEINFO(TEditCharCase, u"ecNormal", u"ecUpperCase", u"ecLowerCase")

// The edit. Text a person selects (with the mouse, Shift and the arrows,
// Ctrl+A) becomes the selection of the moment that other programs paste
// with a middle click; a middle click in the edit pastes it there.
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
  // Characters (a surrogate pair is one); 0: no limit.
  Integer MaxLength() const { return fMaxLength; }
  void SetMaxLength(Integer value);
  // UTF-16 units the user's input may make the text take (0: no limit):
  // what a data-aware control's field holds.
  Integer TextCapacity() const { return fTextCapacity; }
  void SetTextCapacity(Integer value) { fTextCapacity = std::max(0, value); }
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
  rtl::TAlignment Alignment() const { return fAlignment; }
  void SetAlignment(rtl::TAlignment value);
  // Typed and pasted letters are made upper or lower case.
  TEditCharCase CharCase() const { return fCharCase; }
  void SetCharCase(TEditCharCase value);
  // The selection shows only while the edit has the focus.
  bool HideSelection() const { return fHideSelection; }
  void SetHideSelection(bool value);
  // Grey text shown while the edit is empty and not focused.
  const String& TextHint() const { return fTextHint; }
  void SetTextHint(StringView value);
  // Space kept free at the left and right of the text (EM_SETMARGINS).
  Integer LeftMargin() const { return fLeftMargin; }
  Integer RightMargin() const { return fRightMargin; }

  TNotifyEvent OnChange;

  void DefaultHandler(TMessage& message) override;
  static void RegisterMessages();

 protected:
  virtual void Change();
  // Asked before the user's input changes the text (typing, deleting,
  // cutting, pasting, undoing); false drops the input.
  virtual bool CanModifyText() { return true; }
  // The edit paints itself as focused (selection and caret).
  virtual bool ShowsFocus() { return Focused(); }
  // The margins are set again (after the window was made and the font
  // changed); nothing here.
  virtual void UpdateEditMargins() {}
  // The hint text reaches the window (after TextHint changed).
  virtual void DoSetTextHint(StringView value);
  void CreateWnd() override;
  void CreateParams(TCreateParams& params) override;
  void Paint() override;
  void CMEnter(TMessage& m);
  // A press places the caret; a third press right after a double click
  // selects the whole text.
  void WMLButtonDown(TMessage& m);
  // A double click selects the word under the mouse.
  void WMLButtonDblClk(TMessage& m);
  void WMMouseMove(TMessage& m);
  void WMFocusChanged(TMessage& m);
  // The mouse selected: the selection of the moment takes the text.
  void WMLButtonUp(TMessage& m);
  // A middle click pastes the selection of the moment where it clicked.
  void WMMButtonUp(TMessage& m);
  // Puts the text a middle click pastes in place of the selection.
  virtual void InsertPasted(StringView text) { Replace(text, true); }
  // Text selected by the mouse or the keys becomes the selection of the
  // moment (PrimarySelection, VclClipboard.h); a password never does.
  void OfferSelection();
  // The character position nearest to a client point.
  virtual Integer CharAtPoint(TPoint p) { return PositionAt(p.X); }

  // Words for Ctrl+Left/Right, Ctrl+Backspace/Delete and the double click:
  // runs of letters, digits and "_"; blanks (and line breaks) between them
  // belong to the word before. A cluster is of the kind of its first
  // character, so a letter keeps its marks. The start of the word before
  // `position`, and the start of the word after it.
  Integer WordStartBefore(Integer position) const;
  Integer WordStartAfter(Integer position) const;
  // Back from `position` over the clusters of the kind: where the run of
  // them ends before it. It walks the text once however long the run.
  Integer RunStartBefore(Integer position, Integer kind) const;
  static Integer CharKind(char32_t c);
  // The kind of the cluster that starts at `position`.
  Integer ClusterKind(Integer position) const;
  // The caret's step back and forth: the edge of the cluster before and
  // after `position`.
  Integer ClusterBefore(Integer position) const;
  Integer ClusterAfter(Integer position) const;

  // Replaces the selection (cut to MaxLength, cased by CharCase); the caret
  // ends after the new text. OnChange follows a change. `typed`: the
  // character of one key, which goes on the run of keys typed just before
  // it (see fTypedFrom).
  void Replace(StringView text, bool canUndo, bool typed = false);
  // What a text set anew brings: measured again, the caret at its start,
  // nothing to undo, not modified, OnChange.
  void TextSetAnew();
  void Move(Integer to, bool extend);
  void Remember();
  // The text as shown (password characters for a password).
  String Shown() const;
  // `count` units of it from `start`.
  String ShownPart(Integer start, Integer count) const;
  // Adds `piece` to the end of the text with what WM_SETTEXT does to a
  // new text (the caret to the start, nothing to undo, not modified,
  // OnChange), without copying the text before it.
  void AppendAsSetText(StringView piece);
  // The text changed: what it measured is measured again when asked.
  void TextMeasuresChanged() {
    fCaretXs.Length = SIZE_MAX;
    ++fTextChanges;
  }
  // Counts the changes of the text: what was made of it is stale when the
  // count moved on.
  size_t fTextChanges = 0;
  // Line breaks are kept in pasted text (the memo).
  bool fMultiLine = false;
  Integer fAnchor = 0;
  Integer fCaret = 0;

 private:
  // The character position nearest to a client x (a search among the
  // measured positions).
  Integer PositionAt(Integer x);
  Integer TextX(Integer position);
  // Where every caret position of the shown text lies from its start (the
  // widths of its prefixes), measured once per text, font and password
  // character: a click, a caret move or a repaint then costs the same in a
  // text of any length.
  struct TCaretXs {
    std::shared_ptr<const TFontInstance> Font;
    rtl::Char PasswordChar = 0;
    size_t Length = SIZE_MAX;
    bool RightToLeft = false;  // it has right-to-left characters
    std::vector<Integer> X;    // Length + 1 positions
  };
  const TCaretXs& CaretXs();
  // Draws the shown units [start, start + count) whose left edge is at
  // `x`, only those the clip rectangle can show (all of them in a text
  // with right-to-left characters, which reorder).
  void DrawShown(TCanvas* c, const TRect& clip, Integer y, Integer start, Integer count);
  TCaretXs fCaretXs;

  Integer fMaxLength = 0;
  Integer fTextCapacity = 0;
  // The first half of a surrogate pair typed, waiting for the second.
  rtl::Char fTypedHigh = 0;
  // The run of keys typed last, [fTypedFrom, fTypedTo) (-1: none), while
  // nothing else changed the text (fTypedChanges) and the caret stands at
  // its end: a character that goes on the one before (a mark, the next
  // emoji of a joined sequence, a skin tone) and does not fit takes back
  // what the run typed of that one, and the characters that go on it after
  // it are refused too (fTypedRefused, the character refused so far).
  Integer fTypedFrom = -1;
  Integer fTypedTo = -1;
  size_t fTypedChanges = 0;
  String fTypedRefused;
  bool fReadOnly = false;
  bool fModified = false;
  rtl::Char fPasswordChar = 0;
  bool fAutoSelect = true;
  bool fCanUndo = false;
  String fUndoText;
  Integer fUndoAnchor = 0;
  Integer fUndoCaret = 0;
  Integer fScrollX = 0;  // pixels of text scrolled out at the left
  // When and where the last double click was (0: none since).
  Cardinal fDoubleClickTime = 0;
  TPoint fDoubleClickPos;
  rtl::TAlignment fAlignment = rtl::taLeftJustify;
  TEditCharCase fCharCase = ecNormal;
  bool fHideSelection = true;
  String fTextHint;
  Integer fLeftMargin = 0;
  Integer fRightMargin = 0;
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
// (The platform calls it TTextLayout; that name is the canvas's text layout here.)
enum TVerticalLayout : Byte { tlTop, tlCenter, tlBottom };
// Where a label too narrow for its text (AutoSize off, or word-wrapped
// lines too long) shows "...": not at all, in the middle of a path, at
// the end, or after the last whole word.
enum TEllipsisPosition : Byte { epNone, epPathEllipsis, epEndEllipsis, epWordEllipsis };
RTL_ENUM_TYPEINFO(TEllipsisPosition, u"epNone", u"epPathEllipsis", u"epEndEllipsis", u"epWordEllipsis")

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
  // Where the text sits vertically in a label higher than the text.
  TVerticalLayout Layout() const { return fLayout; }
  void SetLayout(TVerticalLayout value);
  TEllipsisPosition EllipsisPosition() const { return fEllipsisPosition; }
  void SetEllipsisPosition(TEllipsisPosition value);
  void AdjustSize() override;
  void WndProc(TMessage& message) override;

 protected:
  // The text painted and measured (the caption here).
  virtual String GetLabelText() { return Caption(); }
  void Paint() override;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  TTextFormat Format() const;
  rtl::TAlignment fAlignment = rtl::taLeftJustify;
  bool fWordWrap = false;
  bool fShowAccelChar = true;
  bool fTransparent = false;
  TVerticalLayout fLayout = tlTop;
  TEllipsisPosition fEllipsisPosition = epNone;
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
  // taRightJustify (the default): the caption right of the box;
  // taLeftJustify: left of it.
  rtl::TAlignment Alignment() const { return fAlignment; }
  void SetAlignment(rtl::TAlignment value);
  bool WordWrap() const { return fWordWrap; }
  void SetWordWrap(bool value);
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
  bool fWordWrap = false;
  rtl::TAlignment fAlignment = rtl::taRightJustify;
};

class TCheckBox : public TCustomCheckBox {
  VCL_CLASS(TCheckBox, TCustomCheckBox)
  explicit TCheckBox(TComponent* owner = nullptr) : TCustomCheckBox(owner) {}
};

// ---------------------------------------------------------------------------
// Radio button

// One choice of a group: the radio buttons of one parent. A click (mouse,
// Space, its accelerator with Alt, BM_CLICK) checks it and unchecks the
// others of its parent; the arrow keys move to the next or previous
// enabled button of the parent and check it. A checked button is a tab
// stop, an unchecked one is not. OnClick fires when the button becomes
// checked.
class TRadioButton : public TButtonControl {
  VCL_CLASS(TRadioButton, TButtonControl)
  explicit TRadioButton(TComponent* owner = nullptr);

  bool Checked() const { return fChecked; }
  virtual void SetChecked(bool value);
  rtl::TAlignment Alignment() const { return fAlignment; }
  void SetAlignment(rtl::TAlignment value);
  bool WordWrap() const { return fWordWrap; }
  void SetWordWrap(bool value);
  void WndProc(TMessage& message) override;

 protected:
  void CreateParams(TCreateParams& params) override;
  void Paint() override;

 private:
  // The radio buttons of the same parent, in tab order.
  std::vector<TRadioButton*> Group();
  bool fChecked = false;
  bool fSpaceDown = false;
  bool fWordWrap = false;
  rtl::TAlignment fAlignment = rtl::taRightJustify;
};

// ---------------------------------------------------------------------------
// List box

enum TListBoxStyle : Byte { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable, lbVirtual, lbVirtualOwnerDraw };

class TCustomListBox;

// The items of a list box: a string list (with objects) that tells its
// list box about every change, so that selection and painting follow.
class TListBoxStrings : public rtl::TStringList {
 public:
  explicit TListBoxStrings(TCustomListBox* owner) : fOwner(owner) {}
  void Delete(Integer index) override;
  void Clear() override;
  void Exchange(Integer index1, Integer index2) override;

 protected:
  void InsertItem(Integer index, const String& s, TObject* object) override;
  void Changed() override;

 private:
  TCustomListBox* fOwner;
};

// A list of items to choose from. One item is the current one
// (`ItemIndex`, with the focus rectangle); without MultiSelect it is the
// selected one, with MultiSelect any set of items is selected (`Selected`):
// ExtendedSelect (the default) selects with Shift (a range from the anchor)
// and Ctrl (one more item) as a plain click replaces the selection;
// without it every click and Space toggle an item. Up, Down, Home, End,
// Page Up and Page Down move the current item, the mouse wheel scrolls. A
// choice by the user fires OnClick; one by the program (ItemIndex,
// Selected) fires nothing. The list scrolls by whole items (`TopIndex`);
// a vertical scroll bar shows at the right while not all items fit.
// Owner-drawn styles paint each item through `DrawItem` (OnDrawItem), and
// lbOwnerDrawVariable asks each item's height (OnMeasureItem).
//
// LB_ messages answer as the platform's do; LB_SELECTSTRING selects the
// first item starting with the text (ignoring case) after the start index
// in WParam, wrapping (-1, 0xFFFF or an index outside the list: from the
// top).
// WM_SETFOCUS handed straight to `DefaultHandler` makes the list draw as
// focused while the focus stays elsewhere (a drop-down list floating below
// the control that keeps the keys), until WM_KILLFOCUS.
class TCustomListBox : public TCustomControl {
  VCL_CLASS(TCustomListBox, TCustomControl)
  explicit TCustomListBox(TComponent* owner = nullptr);
  ~TCustomListBox() override;

  rtl::TStrings* Items() const { return fItems; }
  void SetItems(rtl::TStrings* value);
  Integer Count() const { return fItems->Count(); }
  // -1: none.
  Integer ItemIndex() const;
  virtual void SetItemIndex(Integer value);
  bool MultiSelect() const { return fMultiSelect; }
  void SetMultiSelect(bool value);
  bool ExtendedSelect() const { return fExtendedSelect; }
  void SetExtendedSelect(bool value) { fExtendedSelect = value; }
  bool Selected(Integer index) const;
  void SetSelected(Integer index, bool value);
  Integer SelCount() const;
  void ClearSelection();
  void SelectAll();
  bool Sorted() const { return fSorted; }
  void SetSorted(bool value);
  TListBoxStyle Style() const { return fStyle; }
  void SetStyle(TListBoxStyle value);
  // The height of one item (for lbStandard the font's).
  Integer ItemHeight() const;
  void SetItemHeight(Integer value);
  Integer TopIndex() const { return fTopIndex; }
  void SetTopIndex(Integer value);
  // The item at a client point; with `existing` false a point below the
  // last item gives Count, else -1.
  Integer ItemAtPos(TPoint pos, bool existing);
  // The item's rectangle in client coordinates (empty for an item outside
  // the list).
  TRect ItemRect(Integer index);
  // Scrolls the list so that the item is seen.
  void MakeVisible(Integer index);
  TCanvas* Canvas() const { return TCustomControl::Canvas(); }

  TDrawItemEvent OnDrawItem;
  TMeasureItemEvent OnMeasureItem;

  void WndProc(TMessage& message) override;
  void DefaultHandler(TMessage& message) override;

 protected:
  friend class TListBoxStrings;
  friend class TCustomComboBox;
  // Paints one item on Canvas (OnDrawItem when assigned, else the text).
  virtual void DrawItem(Integer index, TRect rect, TOwnerDrawState state);
  virtual void MeasureItem(Integer index, Integer& height);
  // The item's own height (lbOwnerDrawVariable asks MeasureItem).
  Integer HeightOf(Integer index);
  void CreateParams(TCreateParams& params) override;
  void Paint() override;
  // The width the items take (the client less a shown scroll bar).
  Integer ItemsWidth();
  bool ScrollBarShown();
  // How many whole items fit from TopIndex on.
  Integer PageCount();
  // A choice of the user: the current item moves, the selection follows.
  void UserSelect(Integer index, TShiftState shift, bool toggle);
  void ItemsChanged();
  TListBoxStrings* fItems;
  std::vector<bool> fSelected;
  Integer fItemIndex = -1;
  Integer fAnchor = -1;
  Integer fTopIndex = 0;
  bool fFocusShown = false;  // drawn as focused (WM_SETFOCUS to DefaultHandler)

 private:
  void ScrollBarClick(TPoint p);
  bool fMultiSelect = false;
  bool fExtendedSelect = true;
  bool fSorted = false;
  TListBoxStyle fStyle = lbStandard;
  Integer fItemHeight = 0;  // 0: the font's
};

class TListBox : public TCustomListBox {
  VCL_CLASS(TListBox, TCustomListBox)
  explicit TListBox(TComponent* owner = nullptr) : TCustomListBox(owner) {}
};

// ---------------------------------------------------------------------------
// Combo box

enum TComboBoxStyle : Byte { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

class TCustomComboBox;

// The inner edit of a combo box that can be typed into: its window is a
// child of the combo box's window, while the focus stays with the combo
// box, which hands it the keys.
class TComboBoxEdit : public TCustomEdit {
  VCL_CLASS(TComboBoxEdit, TCustomEdit)
  explicit TComboBoxEdit(TCustomComboBox* combo);
  TCustomComboBox* ComboBox() const { return fCombo; }
  void WndProc(TMessage& message) override;

 protected:
  bool ShowsFocus() override;
  void Change() override;
  // The combo box decides (TCustomComboBox::CanModifyText).
  bool CanModifyText() override;

 private:
  // The edit's own handling, handed to the combo box's ComboWndProc.
  void EditWndProc(TMessage& message) { TCustomEdit::WndProc(message); }
  TCustomComboBox* fCombo;
};

// The drop-down list of a combo box: a top-level window that does not take
// the activation, holding the mouse capture while it shows.
class TComboBoxList : public TCustomListBox {
  VCL_CLASS(TComboBoxList, TCustomListBox)
  explicit TComboBoxList(TCustomComboBox* combo);
  TCustomComboBox* ComboBox() const { return fCombo; }
  void ShowAt(const TRect& screenBounds);
  void HideList();
  void WndProc(TMessage& message) override;

 protected:
  // A one-pixel border (the kernel draws it: the list has no caption).
  void CreateParams(TCreateParams& params) override;
  void DrawItem(Integer index, TRect rect, TOwnerDrawState state) override;
  void MeasureItem(Integer index, Integer& height) override;

 private:
  TCustomComboBox* fCombo;
  bool fEntered = false;  // the mouse was over the list with the button down
};

// A choice among `Items` (with their Objects). The selected item's text
// shows in the box; csDropDown and csSimple have an inner edit (`EditHandle`)
// whose text may be any text; the list styles show only items.
//
// Keys with the list closed: Up, Down, Home, End, Page Up, Page Down and
// the mouse wheel move the selection; F4 and Alt+Down drop the list down.
// With the list down (`DroppedDown`, its window `ListHandle`), the keys
// move the highlight in the list; Enter or a click on an item picks it;
// Esc, a click outside, F4, Alt+Up and the loss of the focus close it
// without a choice. Typed characters in csDropDownList choose the next
// item starting with them (typed quickly in a row, with the ones before:
// `AutoComplete`); in csDropDown they go into the edit, which completes
// the text from the first item starting with it and selects the part added.
//
// A choice by the user fires OnClick and OnSelect (OnChange when there is
// no OnSelect); one made by the program (ItemIndex) fires nothing. Editing
// the text fires OnChange. OnDropDown and OnCloseUp bracket the list.
// Owner-drawn styles paint the items (in the list and in the box) through
// `DrawItem`. The items and the selection live in the control, so they
// survive RecreateWnd. CB_ messages answer as the platform's do.
class TCustomComboBox : public TCustomControl {
  VCL_CLASS(TCustomComboBox, TCustomControl)
  explicit TCustomComboBox(TComponent* owner = nullptr);
  ~TCustomComboBox() override;

  rtl::TStrings* Items() const;
  virtual void SetItems(rtl::TStrings* value);
  // -1: none.
  Integer ItemIndex() const;
  virtual void SetItemIndex(Integer value);
  TComboBoxStyle Style() const { return fStyle; }
  virtual void SetStyle(TComboBoxStyle value);
  bool AutoComplete() const { return fAutoComplete; }
  void SetAutoComplete(bool value) { fAutoComplete = value; }
  bool AutoDropDown() const { return fAutoDropDown; }
  void SetAutoDropDown(bool value) { fAutoDropDown = value; }
  bool AutoCloseUp() const { return fAutoCloseUp; }
  void SetAutoCloseUp(bool value) { fAutoCloseUp = value; }
  // Milliseconds between typed keys that still continue the search.
  Cardinal AutoCompleteDelay() const { return fAutoCompleteDelay; }
  void SetAutoCompleteDelay(Cardinal value) { fAutoCompleteDelay = value; }
  Integer DropDownCount() const { return fDropDownCount; }
  void SetDropDownCount(Integer value) { fDropDownCount = std::max(1, value); }
  Integer ItemHeight() const;
  void SetItemHeight(Integer value);
  // 0: no limit (the inner edit's).
  Integer MaxLength() const { return fMaxLength; }
  void SetMaxLength(Integer value);
  // The inner edit's TextCapacity.
  Integer TextCapacity() const { return fTextCapacity; }
  void SetTextCapacity(Integer value);
  TEditCharCase CharCase() const { return fCharCase; }
  void SetCharCase(TEditCharCase value);
  bool Sorted() const { return fSorted; }
  // Switching on sorts the items (KeepItemsSorted).
  virtual void SetSorted(bool value);
  bool DroppedDown() const;
  void SetDroppedDown(bool value);
  // The width of the list (CB_SETDROPPEDWIDTH; never below the box's).
  Integer DroppedWidth() const { return fDroppedWidth; }
  // The inner edit's selection (csDropDown, csSimple).
  Integer SelStart();
  void SetSelStart(Integer value);
  Integer SelLength();
  void SetSelLength(Integer value);
  String SelText();
  void SetSelText(StringView value);
  void SelectAll();
  // The inner edit's window (0 for the list styles) and the list's window
  // (0 until the list first drops down).
  HWND EditHandle();
  HWND ListHandle() const;
  TComboBoxEdit* Edit() const { return fEdit; }
  TComboBoxList* List() const { return fList; }
  TCanvas* Canvas() const { return TCustomControl::Canvas(); }
  // Selects as the user does (see above): ItemIndex, then CBN_SELCHANGE,
  // which clicks and selects.
  void Select(Integer index);
  // The first item starting with `text` (ignoring the case of every
  // letter, "ž" as "Ž"), from `start` + 1 on, wrapping; -1 when none.
  Integer FindItem(StringView text, Integer start = -1) const;

  TNotifyEvent OnChange;
  TNotifyEvent OnSelect;
  TNotifyEvent OnDropDown;
  TNotifyEvent OnCloseUp;
  TDrawItemEvent OnDrawItem;
  TMeasureItemEvent OnMeasureItem;

  void WndProc(TMessage& message) override;

 protected:
  friend class TComboBoxEdit;
  friend class TComboBoxList;
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void Paint() override;
  virtual void Change();
  // Asked before the user's typing, deleting, cutting or pasting changes
  // the inner edit's text; false drops the input.
  virtual bool CanModifyText() { return true; }
  // Asked before the user's choice of an item (by a key, the wheel or the
  // list) is made; false (or an exception) leaves the choice as it was.
  virtual bool CanSelect(Integer) { return true; }
  // Sorted changed: the item list sorts itself from now on (or no longer),
  // the chosen item staying chosen.
  virtual void KeepItemsSorted(bool sorted);
  // Puts `list` (new, empty) in the place of the item list, which gives it
  // its items and goes: a descendant that must see each change of the items
  // brings a list of its own from its constructor.
  void ReplaceItemList(rtl::TStringList* list);
  // A choice of the user was made (after Click): OnSelect, or OnChange
  // when there is no OnSelect.
  virtual void Select();
  // Before the list shows (fires OnDropDown) and after it closed (OnCloseUp).
  virtual void DropDown();
  virtual void CloseUp();
  // Closes the list; with `accept` the highlighted item is chosen.
  void CloseList(bool accept);
  // Paints an item on Canvas (OnDrawItem when owner-drawn and assigned).
  virtual void DrawItem(Integer index, TRect rect, TOwnerDrawState state);
  virtual void MeasureItem(Integer index, Integer& height);
  // Every message the inner edit gets passes here first; `proc` is the
  // edit's own handling.
  virtual void ComboWndProc(TMessage& message, HWND child, const TWndMethod& proc);
  // Keys typed into a list style: the search described above.
  void SearchKey(rtl::Char key);
  // The edit's text changed by the user: completion, OnChange.
  void EditChanged();
  bool HasEdit() const { return fStyle == csDropDown || fStyle == csSimple; }
  TRect ButtonRect();
  // Sets the text without choosing an item by it: a list style then shows
  // it while no item is chosen (a value that is none of the items).
  void SetTextSilently(StringView text);

 private:
  void UpdateEdit();
  // One handler per message WndProc answers (it routes them; see there).
  void HandleGetDlgCode(TMessage& message);
  void HandleWantSpecialKey(TMessage& message);
  void HandleSysKeyDown(TMessage& message);
  void HandleKeyDown(TMessage& message);
  void HandleChar(TMessage& message);
  void HandleEditCommand(TMessage& message);
  void HandleMouseWheel(TMessage& message);
  void HandleLButtonDown(TMessage& message);
  void HandleSetFocus(TMessage& message);
  void HandleKillFocus(TMessage& message);
  void HandleCancelMode(TMessage& message);
  void HandleLayoutChanged(TMessage& message);
  void HandleSetText(TMessage& message);
  void HandleCommand(TMessage& message);
  void HandleDrawItem(TMessage& message);
  void HandleGetCount(TMessage& message);
  void HandleGetCurSel(TMessage& message);
  void HandleSetCurSel(TMessage& message);
  void HandleShowDropDown(TMessage& message);
  void HandleGetDroppedState(TMessage& message);
  void HandleSetDroppedWidth(TMessage& message);
  void HandleGetItemHeight(TMessage& message);
  void HandleSetItemHeight(TMessage& message);
  void HandleGetTextLength(TMessage& message);
  void HandleGetEditSel(TMessage& message);
  void HandleSetEditSel(TMessage& message);
  void HandleLimitText(TMessage& message);
  void HandleAddString(TMessage& message);
  void HandleDeleteString(TMessage& message);
  void HandleResetContent(TMessage& message);
  void HandleFindString(TMessage& message);
  rtl::TStringList* fItems;
  TComboBoxEdit* fEdit = nullptr;
  TComboBoxList* fList = nullptr;
  Integer fItemIndex = -1;
  TComboBoxStyle fStyle = csDropDown;
  bool fAutoComplete = true;
  bool fAutoDropDown = false;
  bool fAutoCloseUp = false;
  Cardinal fAutoCompleteDelay = 500;
  Integer fDropDownCount = 8;
  Integer fItemHeight = 0;
  Integer fMaxLength = 0;
  Integer fTextCapacity = 0;
  TEditCharCase fCharCase = ecNormal;
  bool fSorted = false;
  Integer fDroppedWidth = 0;
  String fFilter;
  Cardinal fLastTime = 0;
  bool fCompleting = false;
  bool fSilent = false;
};

class TComboBox : public TCustomComboBox {
  VCL_CLASS(TComboBox, TCustomComboBox)
  explicit TComboBox(TComponent* owner = nullptr) : TCustomComboBox(owner) {}
};

// ---------------------------------------------------------------------------
// Memo

// Scoped: the shift state has its own ssHorizontal.
enum class TScrollStyle : Byte { ssNone, ssHorizontal, ssVertical, ssBoth };
RTL_ENUM_TYPEINFO(TScrollStyle, u"ssNone", u"ssHorizontal", u"ssVertical", u"ssBoth")

class TCustomMemo;

// The lines of a memo: reading and writing them reads and writes the
// memo's text (lines joined by CR LF).
class TMemoStrings : public rtl::TStrings {
 public:
  explicit TMemoStrings(TCustomMemo* memo) : fMemo(memo) {}
  Integer GetCount() const override;
  String Get(Integer index) const override;
  void Put(Integer index, const String& s) override;
  void Insert(Integer index, const String& s) override;
  void Delete(Integer index) override;
  void Clear() override;
  String GetTextStr() const override;
  void SetTextStr(const String& value) override;
  // While an update runs, added lines wait and join the text once, when
  // it ends or before anything else reads or changes the lines.
  Integer Add(const String& s) override;

 protected:
  void SetUpdateState(bool updating) override;

 private:
  friend class TCustomMemo;
  std::vector<String> Split() const;
  void Join(const std::vector<String>& lines);
  // The waiting lines join the text.
  void Flush();
  void DropPending();
  // Puts `piece`, `lines` lines each ended by CR LF, at the end of a text
  // of `before` lines whose breaks are all CR LF (after a break closing
  // its last line), as joining the lines anew would, at the cost of the
  // lines alone; `plain`: no line holds a break of its own, so the count
  // of lines is kept.
  void AppendLines(String& piece, Integer before, Integer lines, bool plain);
  // Waiting line `k` of `pending`, whose lines start at `starts`.
  static StringView PendingLine(const String& pending, const std::vector<size_t>& starts, size_t k);
  // The count of lines of the text (without the waiting ones), counted
  // once per change of the text; `crlfOnly` tells whether every line
  // break in it is CR LF, the break the lines are joined with.
  Integer CountLines(bool* crlfOnly = nullptr) const;
  TCustomMemo* fMemo;
  // The waiting lines, each followed by CR LF as a join writes it, and
  // where each starts.
  String fPendingText;
  std::vector<size_t> fPendingStarts;
  Integer fPendingAfter = 0;  // the count of lines before them
  mutable size_t fCountedAt = SIZE_MAX;  // the text's change count when counted
  mutable Integer fCount = 0;
  mutable bool fCRLFOnly = true;
};

// A text of several lines. Enter starts a new line (WantReturns; without
// it Enter reaches the form's default button), Tab types a tab only with
// WantTabs. With WordWrap (the default) lines break at the width of the
// text area; Up, Down, Page Up and Page Down move the caret by shown
// lines, Home and End to the start and end of a shown line, Ctrl+Home and
// Ctrl+End to the start and end of the text. The text scrolls to keep the
// caret in view; ScrollBars shows a vertical bar at the right (ssVertical,
// ssBoth; no horizontal bar is drawn) that scrolls by line and page when clicked.
class TCustomMemo : public TCustomEdit {
  VCL_CLASS(TCustomMemo, TCustomEdit)
  explicit TCustomMemo(TComponent* owner = nullptr);
  ~TCustomMemo() override;

  rtl::TStrings* Lines() const { return fLines; }
  void SetLines(rtl::TStrings* value);
  bool WordWrap() const { return fWordWrap; }
  void SetWordWrap(bool value);
  TScrollStyle ScrollBars() const { return fScrollBars; }
  void SetScrollBars(TScrollStyle value);
  bool WantReturns() const { return fWantReturns; }
  void SetWantReturns(bool value) { fWantReturns = value; }
  bool WantTabs() const { return fWantTabs; }
  void SetWantTabs(bool value) { fWantTabs = value; }
  // The caret as (column, line) of the text's lines.
  TPoint CaretPosition() const;
  void SetCaretPosition(TPoint value);
  // The first shown line (of the wrapped lines).
  Integer TopLine() const { return fTopLine; }
  Integer VisibleLineCount();
  // The lines as shown: their start in the text and their length (wrapped
  // once per text, width, font and wrapping; valid until one of them
  // changes).
  struct TShownLine {
    Integer Start = 0;
    Integer Length = 0;
  };
  const std::vector<TShownLine>& ShownLines();

  void DefaultHandler(TMessage& message) override;
  static void RegisterMessages();

 protected:
  void CreateParams(TCreateParams& params) override;
  void Paint() override;
  void KeyDown(Word& key, TShiftState shift) override;
  void WMLButtonDownMemo(TMessage& m);
  void WMMouseMoveMemo(TMessage& m);
  Integer CharAtPoint(TPoint p) override { return PositionAtPoint(p); }

 private:
  friend class TMemoStrings;
  // Adds `piece` to the end of the text with what setting the whole text
  // does (the caret to the start, nothing to undo, OnChange and
  // CM_TEXTCHANGED), without copying the text before it: a line added
  // to the lines costs the line, not the text.
  void AppendText(StringView piece);
  TRect TextArea();
  Integer LineOf(const std::vector<TShownLine>& lines, Integer position) const;
  // Where each caret position of a shown line lies from the line's start.
  std::vector<Integer> LineXs(const TShownLine& line);
  // The position of a shown line nearest to `x` from the line's start.
  Integer NearestInLine(const TShownLine& line, Integer x);
  Integer PositionAtPoint(TPoint p);
  void ScrollToCaret();
  void ScrollBy(Integer lines);
  TMemoStrings* fLines;
  bool fWordWrap = true;
  TScrollStyle fScrollBars = TScrollStyle::ssNone;
  bool fWantReturns = true;
  bool fWantTabs = false;
  Integer fTopLine = 0;
  Integer fDesiredX = -1;    // the x that Up and Down keep
  Integer fLastCaret = -1;   // the caret the view was last fitted to
  size_t fLastLength = 0;
  struct TShownCache {
    size_t TextChanges = SIZE_MAX;
    Integer Width = -1;
    std::shared_ptr<const TFontInstance> Font;
    bool WordWrap = false;
    std::vector<TShownLine> Lines;
  };
  TShownCache fShown;
};

class TMemo : public TCustomMemo {
  VCL_CLASS(TMemo, TCustomMemo)
  explicit TMemo(TComponent* owner = nullptr) : TCustomMemo(owner) {}
};

void InitializeVclStdCtrls();
void FinalizeVclStdCtrls();

}  // namespace vcl
