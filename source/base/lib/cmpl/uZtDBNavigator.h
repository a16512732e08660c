// The framework's record navigator: a panel of up to nineteen buttons that
// move through the data set of its data source, move rows up and down,
// insert, append and delete records, and offer nine free buttons.
//
// Look and layout. The seven movement buttons (first, prior, next, last,
// up, down, find) are narrow flat buttons with the images of the
// "DBNavigatorImages2020" list, each `BtnMoveWidth` wide; after them a
// fixed gap of 35 pixels; then the twelve action buttons (insert, append,
// delete, User1 .. User9) drawn as links sized to their captions. Action
// buttons that do not fit move into the drop-down menu of a "Viac" button
// (a navigator aligned alLeft widens itself instead). Either group shows
// captions instead of images with the caption type `ztnbtText`. Captions
// and hints are stored only when they differ from their defaults.
//
// Keys: Left and Right move the focus between the visible buttons, Space
// clicks the focused one. Prior and Next repeat while held (after 400 ms,
// then every 100 ms).
//
// Actions and states. A click runs `BtnClick`: OnBeforeClick, then, with an
// active data source, BeforeAction (which may refuse) and the button's
// data action, then OnClick. Up and Down move the current record through
// the data set's IZtMoveRecord (OnMoveUp / OnMoveDown replace that). The
// buttons follow the data set: first and prior are enabled off the first
// record, next and last off the last one, up and down likewise unless
// `ReadOnly`, delete on a record of a modifiable data set, insert and
// append unless `ReadOnly`; without an active data set the ten data
// buttons are disabled. User buttons keep their state (`AllwaysEnabledUserN`
// switches one on whenever the states are set again).
//
// Grids. The navigator may serve one grid, a multi grid (`ZtMultiGrid`) or
// a DB grid (`ZtDBGrid`; setting one clears the other). Find opens that
// grid's find dialog and is enabled only with a grid and a record; Delete
// is the grid's own (the selected rows, with the grid's question), and
// only without a grid asks "Vymazať riadok?" (unless `ConfirmDelete` is
// off) before deleting the current record. Up and Down move every row
// selected in the multi grid, the row nearest the edge first, and keep
// them selected; nothing moves when the selection already touches the
// edge.
//
// Main thread only.
#pragma once

#include <array>

#include "platform/rtl/RtlSet.h"
#include "platform/vcl/VclExtCtrls.h"
#include "platform/vcl/VclMenus.h"
#include "zt/zcl/uZCLPanel.h"
#include "zt/zcl/uZtDataLinks.h"
#include "zt/zcl/uZtSpeedButton.h"

namespace zt {

class TZtDBGrid;
struct IZtMoveRecord;
namespace mg {
class TZtMultiGrid;
}

class TZtDBNavigator;

enum TZtNavigateBtn : Byte {
  ztnbFirst, ztnbPrior, ztnbNext, ztnbLast, ztnbUp, ztnbDown, ztnbFind, ztnbInsert, ztnbAppend, ztnbDelete,
  ztnbUser1, ztnbUser2, ztnbUser3, ztnbUser4, ztnbUser5, ztnbUser6, ztnbUser7, ztnbUser8, ztnbUser9
};
RTL_ENUM_TYPEINFO(TZtNavigateBtn, u"ztnbFirst", u"ztnbPrior", u"ztnbNext", u"ztnbLast", u"ztnbUp", u"ztnbDown",
                  u"ztnbFind", u"ztnbInsert", u"ztnbAppend", u"ztnbDelete", u"ztnbUser1", u"ztnbUser2", u"ztnbUser3",
                  u"ztnbUser4", u"ztnbUser5", u"ztnbUser6", u"ztnbUser7", u"ztnbUser8", u"ztnbUser9")
inline constexpr Integer ZtNavButtonCount = 19;
using TZtButtonSet = rtl::TSet<TZtNavigateBtn>;

enum TZtNavButtonCaptionType : Byte { ztnbtText, ztnbtGlypth };
RTL_ENUM_TYPEINFO(TZtNavButtonCaptionType, u"ztnbtText", u"ztnbtGlypth")

enum TZtNavButtonStyle : Byte { nsAllowTimer, nsFocusRect };
using TZtNavButtonStyles = rtl::TSet<TZtNavButtonStyle>;

using EZtNavClick = rtl::TMethod<void(rtl::TObject*, TZtNavigateBtn)>;
using EZtNavClickAllow = rtl::TMethod<void(rtl::TObject*, TZtNavigateBtn, bool&)>;
using EZtChangeEnabled = rtl::TNotifyEvent;

inline constexpr char16_t SZtNavigatorImages[] = u"DBNavigatorImages2020";
inline constexpr char16_t SZtNavMoreCaption[] = u"Viac";
inline constexpr char16_t SZtNavMoreHint[] = u"Ďalšie voľby ...";
inline constexpr char16_t SZtNavConfirmCaption[] = u"Potvrdenie";
inline constexpr char16_t SZtNavConfirmText[] = u"Vymazať riadok?";

// The default caption and hint of a button.
String ZtNavDefaultCaption(TZtNavigateBtn button);
String ZtNavDefaultHint(TZtNavigateBtn button);
// The seven movement buttons (the others are action buttons).
inline bool ZtNavIsMoveButton(TZtNavigateBtn button) { return button <= ztnbFind; }

class TZtNavButton : public TZtSpeedButton {
  VCL_CLASS(TZtNavButton, TZtSpeedButton)
  explicit TZtNavButton(vcl::TComponent* owner = nullptr);
  ~TZtNavButton() override;

  TZtNavigateBtn Index() const { return FIndex; }
  void SetIndex(TZtNavigateBtn value) { FIndex = value; }
  TZtNavButtonStyles NavStyle() const { return FNavStyle; }
  void SetNavStyle(TZtNavButtonStyles value) { FNavStyle = value; }
  // Told after every change of Enabled.
  rtl::TNotifyEvent OnEnabledChange;
  // The width the caption needs (see the top of the unit).
  Integer GetOptimalWidth();
  // The repeat timer (nil until the first press of a repeating button).
  vcl::TTimer* RepeatTimer() const { return FRepeatTimer; }

 protected:
  void Paint() override;
  void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, Integer x, Integer y) override;
  void MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, Integer x, Integer y) override;

 private:
  friend void InitializeZtDBNavigator();
  void CMEnabledChanged(vcl::TMessage& m);
  void TimerExpired(rtl::TObject* sender);

  TZtNavigateBtn FIndex = ztnbFirst;
  TZtNavButtonStyles FNavStyle;
  vcl::TTimer* FRepeatTimer = nullptr;
};

// An item of the "Viac" menu standing for a button that did not fit: it
// follows the button's Enabled and clicks it.
class TZtNavMenuItem : public vcl::TMenuItem {
  VCL_CLASS(TZtNavMenuItem, vcl::TMenuItem)
  explicit TZtNavMenuItem(vcl::TComponent* owner = nullptr) : vcl::TMenuItem(owner) {}
  ~TZtNavMenuItem() override;

  TZtNavButton* NavButton() const { return fNavButton; }
  void BindNavButton(TZtNavButton* button);
  void UnbindNavButton();
  void Click() override;

 protected:
  void Notification(vcl::TComponent* component, vcl::TOperation operation) override;

 private:
  void ButtonEnabledChanged(rtl::TObject* sender);
  TZtNavButton* fNavButton = nullptr;
};

class TZtNavDataLink : public TZtDataLink {
  VCL_CLASS(TZtNavDataLink, TZtDataLink)
  explicit TZtNavDataLink(TZtDBNavigator* navigator = nullptr);
  ~TZtNavDataLink() override;

 private:
  void LinkEditingChanged(rtl::TObject*);
  void LinkDataChanged(rtl::TObject*);
  void LinkActiveChanged(rtl::TObject*);
  TZtDBNavigator* FNavigator;
};

class TZtCustomDBNavigator : public TZCLCustPanel {
  VCL_CLASS(TZtCustomDBNavigator, TZCLCustPanel)
  explicit TZtCustomDBNavigator(vcl::TComponent* owner = nullptr) : TZCLCustPanel(owner) {}
};

class TZtDBNavigator : public TZtCustomDBNavigator, public virtual IZtDataLinkControl {
  VCL_CLASS(TZtDBNavigator, TZtCustomDBNavigator)
  ZT_INTERFACE_TABLE(TZtCustomDBNavigator, IZtDataLinkControl)
  explicit TZtDBNavigator(vcl::TComponent* owner = nullptr);
  ~TZtDBNavigator() override;

  TZtNavButton* GetButton(TZtNavigateBtn index) const { return Buttons[index]; }
  // The "Viac" button and its menu.
  TZtNavButton* DropDownButton() const { return fDropDownButton; }

  const String& Caption(TZtNavigateBtn button) const { return fCaptions[button]; }
  void SetCaption(TZtNavigateBtn button, StringView value);
  bool IsCaptionStored(TZtNavigateBtn button) const { return fCaptions[button] != ZtNavDefaultCaption(button); }
  const String& Hint(TZtNavigateBtn button) const { return fHints[button]; }
  void SetHint(TZtNavigateBtn button, StringView value);
  bool IsHintStored(TZtNavigateBtn button) const { return fHints[button] != ZtNavDefaultHint(button); }

  TZtButtonSet VisibleButtons() const { return FVisibleButtons; }
  void SetVisibleButtons(TZtButtonSet value);
  TZtNavButtonCaptionType BtnCaptionType() const { return FBtnCaptionType; }
  void SetBtnCaptionType(TZtNavButtonCaptionType value);
  TZtNavButtonCaptionType BtnMoveCaptionType() const { return FBtnMoveCaptionType; }
  void SetBtnMoveCaptionType(TZtNavButtonCaptionType value);
  // Kept with the form; the layout does not use it.
  Integer BtnWidth() const { return FBtnWidth; }
  void SetBtnWidth(Integer value);
  Integer BtnMoveWidth() const { return FBtnMoveWidth; }
  void SetBtnMoveWidth(Integer value);
  const String& ConfirmText() const { return fConfirmText; }
  void SetConfirmText(StringView value) { fConfirmText = String(value); }
  bool IsConfirmTextStored() const { return fConfirmText != SZtNavConfirmText; }
  bool ConfirmDelete() const { return FConfirmDelete; }
  void SetConfirmDelete(bool value) { FConfirmDelete = value; }
  bool ReadOnly() const { return fReadOnly; }
  void SetReadOnly(bool value);
  bool AllwaysEnabledUser(Integer number) const { return fAllwaysEnabledUser[number - 1]; }
  void SetAllwaysEnabledUser(Integer number, bool value) { fAllwaysEnabledUser[number - 1] = value; }
  TZtNavigateBtn FocusedButton() const { return FFocusedButton; }

  vcl::TDataSource* DataSource() const;
  void SetDataSource(vcl::TDataSource* value);
  TZtNavDataLink* DataLink() const { return FDataLink; }
  // The grid the navigator serves (see the top); setting one clears the
  // other.
  mg::TZtMultiGrid* ZtMultiGrid() const { return fZtMultiGrid; }
  void SetZtMultiGrid(mg::TZtMultiGrid* value);
  TZtDBGrid* ZtDBGrid() const { return fZtDBGrid; }
  void SetZtDBGrid(TZtDBGrid* value);

  EZtNavClick OnClick;
  EZtNavClick OnBeforeClick;
  EZtChangeEnabled OnChangeEnabled;
  EZtNavClickAllow BeforeAction;
  rtl::TNotifyEvent OnMoveUp;
  rtl::TNotifyEvent OnMoveDown;

  // What one button does (see the top).
  virtual void BtnClick(TZtNavigateBtn index);
  // The enabled-state rules.
  void DataChanged();
  void EditingChanged();
  void ActiveChanged();
  void MoveUp();
  void MoveDown();
  // Places the buttons (the "Viac" menu when they do not fit).
  void LayoutButtons();

  void Loaded() override;
  void GetChildren(const vcl::TGetChildProc& proc, vcl::TComponent* root) override {}

  // IZtDataLinkControl
  bool IsDataLinkUsable() override { return true; }
  bool GetDataLinkEnabled() override { return FDataLink->GetEnabled(); }
  void SetDataLinkEnabled(bool value) override { FDataLink->SetEnabled(value); }

 protected:
  void Notification(vcl::TComponent* component, vcl::TOperation operation) override;
  void KeyDown(Word& key, vcl::TShiftState shift) override;

 private:
  friend void InitializeZtDBNavigator();
  void InitButtons();
  void ApplyCaptionsAndHints();
  void SetButtonEnabled(TZtNavigateBtn button, bool value);
  void MoveRecord(bool up);
  // The rows selected in the multi grid, each moved once (see the top).
  void MoveSelectedRows(vcl::TDataSet* dataSet, IZtMoveRecord* mover, bool up);
  void DeleteRecord(vcl::TDataSet* dataSet);
  void ParkButton(TZtNavButton* button);
  void AddOverflowItem(TZtNavButton* button);
  void ButtonClickHandler(rtl::TObject* sender);
  void ButtonMouseDown(rtl::TObject* sender, vcl::TMouseButton button, vcl::TShiftState shift, Integer x,
                       Integer y);
  void DropDownClick(rtl::TObject* sender);
  void RepaintFocusedPair(TZtNavigateBtn old);

  void WMSize(vcl::TMessage& m);
  void WMSetFocus(vcl::TMessage& m);
  void WMKillFocus(vcl::TMessage& m);
  void WMGetDlgCode(vcl::TMessage& m);
  void CMEnabledChanged(vcl::TMessage& m);
  void ZtThemeChanged(vcl::TMessage& m);

  std::array<String, ZtNavButtonCount> fCaptions;
  std::array<String, ZtNavButtonCount> fHints;
  std::array<bool, 9> fAllwaysEnabledUser{};
  bool fReadOnly = false;
  TZtNavDataLink* FDataLink = nullptr;
  TZtButtonSet FVisibleButtons;
  TZtNavButtonCaptionType FBtnCaptionType = ztnbtText;
  TZtNavButtonCaptionType FBtnMoveCaptionType = ztnbtGlypth;
  Integer FBtnWidth = 50;
  Integer FBtnMoveWidth = 24;
  String fConfirmText;
  TZtNavigateBtn FFocusedButton = ztnbFirst;
  bool FConfirmDelete = true;
  std::array<TZtNavButton*, ZtNavButtonCount> Buttons{};
  TZtNavButton* fDropDownButton = nullptr;
  vcl::TPopupMenu* fDropDownMenu = nullptr;
  mg::TZtMultiGrid* fZtMultiGrid = nullptr;
  TZtDBGrid* fZtDBGrid = nullptr;
  // The grids' find dialog can be made (asked when the navigator becomes
  // active or gets another grid).
  bool fFindDialogAvailable = false;
};

void InitializeZtDBNavigator();
void FinalizeZtDBNavigator();

}  // namespace zt
