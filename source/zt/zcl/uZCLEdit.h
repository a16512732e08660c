// The framework's single-line edit base: a masked edit with a field data
// link, a drop-down popup protocol and guarded clipboard handling.
//
// Binding: the link is made on the first write of DataSource or DataField
// and owned by the edit; the edit is bound while the link is usable (data
// source, data set and field name). A field hidden by the data set's data
// protection shows "*****" and makes the edit read-only and disabled; the
// protection is applied on binding and on every record shown, and lifted
// again (back to what the program asked) when the field shows.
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

#include "platform/graphics/GfxImageList.h"
#include "platform/styles/StyleHooks.h"
#include "platform/vcl/VclCustomHint.h"
#include "platform/vcl/VclExtCtrls.h"
#include "platform/vcl/VclMask.h"
#include "platform/vcl/VclMenus.h"
#include "platform/vcl/VclShortCuts.h"
#include "zt/zcl/iZCLEdit.h"
#include "zt/zcl/uZCLPopupWindow.h"
#include "zt/zcl/uZtDataLinks.h"

namespace zt {

inline constexpr char16_t SZCLEditProtectedText[] = u"*****";

// The bevel an edit draws inside its border, around the text area: its
// kind (none, tiled, soft or flat edges), the edges it takes and the cut
// of its inner and outer ring, each ring BevelWidth pixels wide.
enum TBevelKind : Byte { bkNone, bkTile, bkSoft, bkFlat };
RTL_ENUM_TYPEINFO(TBevelKind, u"bkNone", u"bkTile", u"bkSoft", u"bkFlat")
enum TBevelEdge : Byte { beLeft, beTop, beRight, beBottom };
RTL_ENUM_TYPEINFO(TBevelEdge, u"beLeft", u"beTop", u"beRight", u"beBottom")
using TBevelEdges = rtl::TSet<TBevelEdge>;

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
  // field is hidden, and goes to the link (not while loading). The edit is
  // enabled when the program asks it and the field is not hidden.
  void SetReadOnly(bool value);
  bool ShowFrameOnFocus() const { return fShowFrameOnFocus; }
  void SetShowFrameOnFocus(bool value) { fShowFrameOnFocus = value; }

  // The bevel (see TBevelKind); each change is a border change
  // (CM_BORDERCHANGED), so the window's frame is made again.
  TBevelKind BevelKind() const { return fBevelKind; }
  void SetBevelKind(TBevelKind value);
  vcl::TBevelCut BevelInner() const { return fBevelInner; }
  void SetBevelInner(vcl::TBevelCut value);
  vcl::TBevelCut BevelOuter() const { return fBevelOuter; }
  void SetBevelOuter(vcl::TBevelCut value);
  Integer BevelWidth() const { return fBevelWidth; }
  void SetBevelWidth(Integer value);
  TBevelEdges BevelEdges() const { return fBevelEdges; }
  void SetBevelEdges(TBevelEdges value);
  // Pixels the bevel takes on each edge it draws (0 without a bevel).
  Integer BevelEdgeSize() const;

  String DataField() const;
  void SetDataField(StringView value);
  vcl::TDataSource* DataSource() const;
  void SetDataSource(vcl::TDataSource* value);
  // The bound field, else nil.
  vcl::TField* Field() const;
  TZtFieldDataLink* DataLink() const { return fDataLink; }
  // The link is usable (bound).
  bool Bound() const;
  // The edit's own answer first, then, while bound, its data link's (the
  // standard data-set actions act on the bound data source).
  bool ExecuteAction(vcl::TBasicAction* action) override;
  bool UpdateAction(vcl::TBasicAction* action) override;

  TZCLPopupWindow* GetPopup();
  // The popup when it has been made (never makes it).
  TZCLPopupWindow* PopupIfMade() const { return fPopup; }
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

  // Remembered as the program's own; the edit is enabled only while the
  // field is not hidden.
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
  virtual void SetInheritedReadOnly(bool value) { SetPlatformReadOnly(value); }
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
  // The masked edit's own read-only state, through EM_SETREADONLY.
  void SetPlatformReadOnly(bool value) { Perform(vcl::EM_SETREADONLY, value ? 1 : 0); }

  void Change() override;
  void KeyDown(Word& key, vcl::TShiftState shift) override;
  void KeyPress(rtl::Char& key) override;
  void Notification(vcl::TComponent* component, vcl::TOperation operation) override;
  void ChangeName(StringView newName) override;

  bool fDisableWhispererWindowUpdate = false;
  bool fDisableEditOnPopup = false;
  bool fForcedFocusOnPopupClose = true;
  // The last key down was an Esc that finds typed text to take back.
  bool fEscTakesBack = false;

 private:
  void LinkUpdateData(rtl::TObject* sender);
  void LinkActiveChange(rtl::TObject* sender);
  void LinkDataChange(rtl::TObject* sender);
  void LinkEditingChange(rtl::TObject* sender);
  // Applies the field's data protection again when it changed since it
  // was last applied.
  void FollowProtection();
  void HandleEnterEscape(rtl::Char& key);
  bool DataSetEditing() const;
  // The record takes the edit's text; a check that refuses it silently
  // (EAbort) shows the field's value again, and the answer is false.
  bool WriteRecord();
  void CMEnter(vcl::TMessage& message);
  void CMExit(vcl::TMessage& message);
  void CMCancelMode(vcl::TMessage& message);
  void WMKillFocus(vcl::TMessage& message);
  // The pattern of the four clipboard messages.
  enum class TClip : Byte { Paste, Cut, Undo, Clear };
  void Clipboard(vcl::TMessage& message, TClip kind);
  void BevelChanged();
  void PaintBevel();

  TZtFieldDataLink* fDataLink = nullptr;
  TZCLPopupWindow* fPopup = nullptr;
  bool fShowFrameOnFocus = true;
  bool fFocused = false;
  bool fAutoSelectOnEnter = false;
  bool fBaseReadOnly = false;
  bool fBaseEnabled = true;
  bool fHiddenApplied = false;  // the field was hidden when ReadOnly was last applied
  TBevelKind fBevelKind = bkNone;
  vcl::TBevelCut fBevelInner = vcl::bvRaised;
  vcl::TBevelCut fBevelOuter = vcl::bvLowered;
  Integer fBevelWidth = 1;
  TBevelEdges fBevelEdges{beLeft, beTop, beRight, beBottom};
};


// --- the buttoned edit -------------------------------------------------------------------------

class TZCLCustButtonedEdit;
class TZCLEditButton;

// The button's window: a child of the edit at its right edge that shows
// the current image of the button's image list.
class TZCLEditButtonGlyph : public vcl::TCustomControl {
  VCL_CLASS(TZCLEditButtonGlyph, vcl::TCustomControl)
  enum TButtonState : Byte { bsNormal, bsHot, bsPushed };
  explicit TZCLEditButtonGlyph(TZCLEditButton* button);
  ~TZCLEditButtonGlyph() override;

  TButtonState State() const { return fState; }
  TZCLEditButton* Button() const { return fButton; }
  void Click() override;
  void PaintGlyph(const vcl::TRect& rect);
  void ResetBitmapIndex() { fBitMapIndexLoaded = -1; }
  // -1 without an image list or while hidden; otherwise the image of the
  // state (see the header of TZCLEditButton).
  Integer CurrentImageIndex();
  void PrepareBitmap(Integer imageIndex);
  bool IsMouseOverGlyph();
  // A hint shown in place of the application's hint window (nil: the
  // application's); the glyph's hint text becomes its title (the short
  // part) and description (the long part).
  vcl::TCustomHint* CustomHint() const { return fCustomHint; }
  void SetCustomHint(vcl::TCustomHint* value);

 protected:
  void CreateParams(vcl::TCreateParams& params) override;
  void CreateWnd() override;
  void Paint() override;
  void WndProc(vcl::TMessage& message) override;

 private:
  void Repaint_();
  void Notification(vcl::TComponent* component, vcl::TOperation operation) override;
  TZCLEditButton* fButton;
  vcl::TCustomHint* fCustomHint = nullptr;
  TButtonState fState = bsNormal;
  vcl::TBitmap* fBitMap = nullptr;
  Integer fBitMapIndexLoaded = -1;
};

// The embedded button of a buttoned edit. Image choice: the normal image
// is ImageIndex + 1; hot and pressed take HotImageIndex and
// PressedImageIndex + 1 when set; a disabled button shows
// DisabledImageIndex as it stands (or ImageIndex + 1 when unset). An index
// beyond the list paints the button red.
class TZCLEditButton : public vcl::TPersistent, public virtual IZCLEditButton {
  VCL_CLASS(TZCLEditButton, vcl::TPersistent)
  using TGlyph = TZCLEditButtonGlyph;
  explicit TZCLEditButton(TZCLCustButtonedEdit* edit);
  ~TZCLEditButton() override;

  // Not counted: the edit owns the button.
  rtl::HResult QueryInterface(const rtl::TGUID& iid, void** obj) noexcept override;
  Integer _AddRef() noexcept override { return -1; }
  Integer _Release() override { return -1; }
  Integer GetWidth() override { return Width(); }

  TZCLCustButtonedEdit* EditControl() const { return fEditControl; }
  TGlyph* Glyph() const { return fGlyph; }
  // The glyph's width while visible, else 0.
  Integer Width() const;
  Integer ImageIndex() const { return fImageIndex; }
  void SetImageIndex(Integer value);
  Integer HotImageIndex() const { return fHotImageIndex; }
  void SetHotImageIndex(Integer value);
  Integer PressedImageIndex() const { return fPressedImageIndex; }
  void SetPressedImageIndex(Integer value);
  Integer DisabledImageIndex() const { return fDisabledImageIndex; }
  void SetDisabledImageIndex(Integer value);
  Integer ImageWidth() const { return fImageWidth; }
  void SetImageWidth(Integer value);
  vcl::TPopupMenu* DropDownMenu() const { return fDropDownMenu; }
  void SetDropDownMenu(vcl::TPopupMenu* value);
  bool Enabled() const;
  void SetEnabled(bool value);
  bool Visible() const;
  void SetVisible(bool value);
  String Hint() const;
  void SetHint(StringView value);
  vcl::TCustomHint* CustomHint() const { return fGlyph->CustomHint(); }
  void SetCustomHint(vcl::TCustomHint* value) { fGlyph->SetCustomHint(value); }
  void Click() { fGlyph->Click(); }
  // Places the glyph at the edit's right edge inside its border and bevels.
  virtual void UpdateBounds();

 protected:
  vcl::TPersistent* GetOwner() const override;

 private:
  Integer fImageIndex = -1;
  Integer fDisabledImageIndex = -1;
  Integer fHotImageIndex = -1;
  Integer fPressedImageIndex = -1;
  vcl::TPopupMenu* fDropDownMenu = nullptr;
  TZCLCustButtonedEdit* fEditControl;
  TGlyph* fGlyph = nullptr;
  Integer fImageWidth = 16;
};

// The edit with a button at its right edge. The button starts hidden;
// when shown, its width is kept free of text, Alt+Down (ClickKey) clicks
// it, and a click puts the link into edit mode and runs OnButtonClick, or
// else drops the popup down (or closes it accepting). Read-only edits
// disable the button.
class TZCLCustButtonedEdit : public TZCLCustEdit, public virtual IZCLButtonInCustomEdit {
  VCL_CLASS(TZCLCustButtonedEdit, TZCLCustEdit)
  explicit TZCLCustButtonedEdit(vcl::TComponent* owner = nullptr);
  ~TZCLCustButtonedEdit() override;
  ZT_INTERFACE_TABLE(TZCLCustEdit, IZCLButtonInCustomEdit)

  IZCLEditButton* GetButton() override { return fButton; }
  TZCLEditButton* Button() const { return fButton; }
  void SetButton(TZCLEditButton* value) { fButton->Assign(value); }
  // The button's images: set, or "ComponentImages" of the image-list
  // registry when `TakesComponentImages`.
  vcl::TCustomImageList* GetImages();
  void SetImages(vcl::TCustomImageList* value);
  vcl::TShortCut ClickKey() const { return fClickKey; }
  void SetClickKey(vcl::TShortCut value) { fClickKey = value; }
  vcl::TColor EditButtonNormalColor() const { return fEditButtonNormalColor; }
  vcl::TColor EditButtonDisabledColor() const { return fEditButtonDisabledColor; }
  vcl::TColor EditButtonHotColor() const { return fEditButtonHotColor; }
  vcl::TColor EditButtonFocusedColor() const { return fEditButtonFocusedColor; }
  rtl::TNotifyEvent OnButtonClick;

  void WndProc(vcl::TMessage& message) override;
  void DefaultHandler(vcl::TMessage& message) override;
  void UpdateEditMargins() override;

  virtual void InitButtonImages();
  virtual void InitButtonColors();
  // Whether `GetImages` takes "ComponentImages" when no list is set; by
  // default under a custom style only, so that the system look's button
  // shows no picture unless a list is set.
  virtual bool TakesComponentImages();
  virtual void ButtonClick();
  virtual void DoButtonClick();

 protected:
  void KeyDown(Word& key, vcl::TShiftState shift) override;
  void Notification(vcl::TComponent* component, vcl::TOperation operation) override;
  void SetEditButtonFocusedColor(vcl::TColor value) { fEditButtonFocusedColor = value; }
  void SetEditButtonColors(vcl::TColor normal, vcl::TColor disabled, vcl::TColor hot) {
    fEditButtonNormalColor = normal;
    fEditButtonDisabledColor = disabled;
    fEditButtonHotColor = hot;
  }

 private:
  friend class TZCLEditButtonGlyph;
  void ImagesChanged(rtl::TObject* sender);
  void GlyphClick(rtl::TObject* sender);
  void TakeImages(vcl::TCustomImageList* value);

  vcl::TControlCanvas* FCanvas = nullptr;
  vcl::TCustomImageList* FImages = nullptr;
  vcl::TChangeLink* FImageChangeLink = nullptr;
  TZCLEditButton* fButton = nullptr;
  vcl::TShortCut fClickKey = 32808;  // Alt+Down
  vcl::TColor fEditButtonNormalColor = vcl::clFuchsia;
  vcl::TColor fEditButtonDisabledColor = vcl::clFuchsia;
  vcl::TColor fEditButtonHotColor = vcl::clFuchsia;
  vcl::TColor fEditButtonFocusedColor = 0;
  IPtr<IInterface> fProfiler;
};

class TZCLEdit : public TZCLCustButtonedEdit {
  VCL_CLASS(TZCLEdit, TZCLCustButtonedEdit)
  explicit TZCLEdit(vcl::TComponent* owner = nullptr) : TZCLCustButtonedEdit(owner) {}
};

// The colours a framework edit paints with under a custom style: the
// disabled look for read-only or disabled framework edits (and disabled
// other controls), else the edit's own colours where they are not system
// colours.
void ZCLEditStyleColors(vcl::TWinControl* control, vcl::TColor& fontColor, vcl::TColor& brushColor);

// Frame and background of framework edits under a custom style: a rounded
// frame in the named colour of the edit's state, the glyph left out of the
// background.
class TZCLCustEditStyleHook : public vcl::TEditStyleHook {
 public:
  explicit TZCLCustEditStyleHook(vcl::TWinControl* control);

 protected:
  void WndProc(vcl::TMessage& message) override;
  void PaintBackground(vcl::TCanvas* canvas) override;
  void PaintNC(vcl::TCanvas* canvas) override;
  void UpdateColors() override;
};

// Unit start-up: the style hook for TZCLEdit.
void InitializeZCLEdit();
void FinalizeZCLEdit();

}  // namespace zt
