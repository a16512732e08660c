// The grid's in-place editor: a borderless single-line edit that the grid
// creates on first need, parents to itself and places exactly over the
// current cell. It is loaded with a cell's text, mask and length limit
// through the grid's Query* hooks, writes every change back at once
// (StoreEditText), passes the navigation keys to the grid, and keeps
// nothing but its text when the grid forbids changes (a limit of -1).
#pragma once

#include "platform/vcl/VclStdCtrls.h"
#include "zt/zvcl/uVclGrids.h"

namespace zt {

class TZVclInplaceEdit : public vcl::TCustomEdit {
  VCL_CLASS(TZVclInplaceEdit, vcl::TCustomEdit)
  explicit TZVclInplaceEdit(vcl::TComponent* owner = nullptr);

  TZVclCustomGrid* Grid() const { return fGrid; }
  void SetGrid(TZVclCustomGrid* grid) { fGrid = grid; }
  // Text, mask and limit of the grid's current cell.
  virtual void LoadCellContents();
  // The input mask the cell asked for ("" for none).
  const String& EditMask() const { return fEditMask; }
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
  bool EditCanModify();

 private:
  void SetParentCtl3DOff();
  TZVclCustomGrid* fGrid = nullptr;
  rtl::Cardinal fClickTime = 0;
  String fEditMask;
  Integer fEditLimit = 0;
};

}  // namespace zt
