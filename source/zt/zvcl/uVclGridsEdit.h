// The grid's in-place editor: a borderless single-line masked edit that the
// grid creates on first need, parents to itself and places exactly over the
// current cell. It is loaded with a cell's text, edit mask and length limit
// through the grid's Query* hooks, writes every change back at once
// (StoreEditText), passes the navigation keys to the grid, beeps at a
// character the grid refuses, and keeps nothing but its text when the grid
// forbids changes (a limit of -1).
#pragma once

#include "platform/vcl/VclMask.h"
#include "platform/vcl/VclStdCtrls.h"
#include "zt/zvcl/uVclGrids.h"

namespace zt {

class TZVclInplaceEdit : public vcl::TCustomMaskEdit {
  VCL_CLASS(TZVclInplaceEdit, vcl::TCustomMaskEdit)
  explicit TZVclInplaceEdit(vcl::TComponent* owner = nullptr);

  TZVclCustomGrid* Grid() const { return fGrid; }
  void SetGrid(TZVclCustomGrid* grid) { fGrid = grid; }
  // Text, mask and limit of the grid's current cell.
  virtual void LoadCellContents();
  // The limit the cell asked for: 0 none, -1 no changes at all.
  Integer EditLimit() const { return fEditLimit; }
  // Hides the window (an empty rectangle) or moves it over `loc` and shows
  // it; the grid's focus passes to it.
  void PlaceAt(const TRect& loc, bool redraw);
  void Move(const TRect& loc) { PlaceAt(loc, true); }
  void UpdateLoc(const TRect& loc) { PlaceAt(loc, false); }
  void HideEditor();
  // The caret at the end, nothing selected.
  void Deselect();
  bool PosEqual(const TRect& rect);
  bool EditorVisible();
  void SetClickTime(rtl::Cardinal time) { fClickTime = time; }
  rtl::Cardinal ClickTime() const { return fClickTime; }

  void WndProc(vcl::TMessage& message) override;

 protected:
  void KeyDown(Word& key, TShiftState shift) override;
  void KeyUp(Word& key, TShiftState shift) override;
  void KeyPress(rtl::Char& key) override;
  void DblClick() override;
  void Change() override;

 public:
  // Changes only while the grid lets the cell change.
  bool EditCanModify() override;

 private:

 private:
  void SetParentCtl3DOff();
  TZVclCustomGrid* fGrid = nullptr;
  rtl::Cardinal fClickTime = 0;
  Integer fEditLimit = 0;
};

// The pick list of the editor below: a list floating as a top-level window
// with a thin border that selects the first item starting with what was
// typed (a pause of over two seconds starts a new search).
class TPopupListbox : public vcl::TCustomListBox {
  VCL_CLASS(TPopupListbox, vcl::TCustomListBox)
  explicit TPopupListbox(vcl::TComponent* owner = nullptr) : TCustomListBox(owner) {}
  const String& SearchText() const { return fSearchText; }

 protected:
  void CreateParams(vcl::TCreateParams& params) override;
  void CreateWnd() override;
  void KeyPress(rtl::Char& key) override;
  void MouseUp(vcl::TMouseButton button, TShiftState shift, Integer x, Integer y) override;

 private:
  String fSearchText;
  rtl::Cardinal fSearchTickCount = 0;
};

using TOnGetPickListItems = rtl::TMethod<void(Integer, Integer, rtl::TStrings*)>;

// The in-place editor with a button at its right edge: none (esSimple), an
// ellipsis that raises OnEditButtonClick (esEllipsis), or a drop-down pick
// list (esPickList); the grid chooses per cell (QueryEditStyle). Alt+Up or
// Alt+Down opens and closes the list, Enter takes its item, Escape closes
// it; a double click cycles through the items.
class TZVclInplaceEditList : public TZVclInplaceEdit {
  VCL_CLASS(TZVclInplaceEditList, TZVclInplaceEdit)
  explicit TZVclInplaceEditList(vcl::TComponent* owner = nullptr);

  vcl::TWinControl* ActiveList() const { return fActiveList; }
  void SetActiveList(vcl::TWinControl* value) { fActiveList = value; }
  Integer ButtonWidth() const { return fButtonWidth; }
  void SetButtonWidth(Integer value);
  Integer DropDownRows() const { return fDropDownRows; }
  void SetDropDownRows(Integer value) { fDropDownRows = value; }
  bool ListVisible() const { return fListVisible; }
  void SetListVisible(bool value) { fListVisible = value; }
  bool PickListLoaded() const { return fPickListLoaded; }
  void SetPickListLoaded(bool value) { fPickListLoaded = value; }
  TEditStyle EditStyle() const { return fEditStyle; }
  bool Pressed() const { return fPressed; }
  // The mouse is over the editor: its button is drawn hot under a style.
  bool MouseInControl() const { return fMouseInControl; }
  // Created on first read.
  TPopupListbox* PickList();

  rtl::TNotifyEvent OnEditButtonClick;
  TOnGetPickListItems OnGetPickListitems;

  void LoadCellContents() override;
  virtual void DropDown();
  virtual void CloseUp(bool accept);
  virtual void DoDropDownKeys(Word& key, TShiftState shift);
  virtual void DoEditButtonClick();
  virtual void DoGetPickListItems();
  // The text from before editing, stored in the cell again.
  void RestoreContents();
  TRect ButtonRect();
  bool OverButton(TPoint p);

  void WndProc(vcl::TMessage& message) override;
  void KeyDown(Word& key, TShiftState shift) override;

 protected:
  void MouseDown(vcl::TMouseButton button, TShiftState shift, Integer x, Integer y) override;
  void MouseMove(TShiftState shift, Integer x, Integer y) override;
  void MouseUp(vcl::TMouseButton button, TShiftState shift, Integer x, Integer y) override;
  void DblClick() override;
  void Paint() override;
  void ChangeScale(Integer m, Integer d, bool isDpiChange) override;

 private:
  void ApplyMargins();
  void StopTracking();
  void TrackButton(Integer x, Integer y);
  void TakeValue(const String& value);

  Integer fButtonWidth = 17;
  TPopupListbox* fPickList = nullptr;
  vcl::TWinControl* fActiveList = nullptr;
  TEditStyle fEditStyle = esSimple;
  Integer fDropDownRows = 0;
  bool fListVisible = false;
  bool fTracking = false;
  bool fPressed = false;
  bool fMouseInControl = false;
  bool fPickListLoaded = false;
  String fOriginalText;
};

}  // namespace zt
