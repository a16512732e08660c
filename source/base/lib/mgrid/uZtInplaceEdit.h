// The multi grid's in-place editor: one framework edit laid over the cell
// of the grid's selected column while the grid is in edit mode. It shows
// the text the grid gives it, reports each change of its text back to the
// grid and hands the keys of navigation and commands to the grid's key
// handling. Pick-list columns drop a list down (TZtPopupListbox, with a
// type-ahead search), date columns a calendar.
#pragma once

#include <vector>

#include "base/lib/Core/Roll.Interfaces.h"
#include "platform/rtl/RtlFormatSettings.h"
#include "platform/vcl/VclStdCtrls.h"
#include "zt/profilere/iProfiler.h"
#include "zt/zcl/uZCLEdit.h"

namespace vcl {
class TMonthCalendar;
class TTimer;
}  // namespace vcl

namespace zt {
class TZtRollComboEditPopup;
struct IZtBusinessObject;
}  // namespace zt

namespace zt::mg {

class TZtMultiGrid;
class TZtMultiGridCustomColumn;
class TZtMultiGridDateColumn;
class TZtMultiGridCustomRollColumn;
class TZtInplaceEdit;

enum TZtEditStyle : rtl::Byte { esSimple, esEllipsis, esPickList, esDataList };

// The drop-down lists of the editor (its pick list and its lookup list): a
// borderless tool window over the desktop, not clipped by the form, that
// takes clicks without taking the activation.
class TZtPopupListbox : public vcl::TCustomListBox {
  VCL_CLASS(TZtPopupListbox, vcl::TCustomListBox)
  explicit TZtPopupListbox(vcl::TComponent* owner = nullptr);
  // Shown at those screen bounds, on top.
  void ShowAt(const vcl::TRect& screenBounds);
  void HideList();
  void WndProc(vcl::TMessage& message) override;
  const String& SearchText() const { return fSearchText; }
  // Type-ahead: characters typed within two seconds of each other search
  // together (at most 32 of them).
  void KeyPress(rtl::Char& key) override;
  // The tick count the search uses (replaceable by tests).
  static rtl::Cardinal (*TickCount)();
  // The editor keeps the keyboard while the list is down (a click chooses
  // without taking the focus, which would close the list unaccepted).
  bool CanFocus() override { return false; }

 protected:
  void CreateParams(vcl::TCreateParams& params) override;
  void MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, Integer x, Integer y) override;

 private:
  String fSearchText;
  rtl::Cardinal fSearchTickCount = 0;
};

// The lookup list of a lookup field's cell: the result texts of the lookup
// data set's records, each line with the key of its record.
class TPopupDataList : public TZtPopupListbox {
  VCL_CLASS(TPopupDataList, TZtPopupListbox)
  explicit TPopupDataList(vcl::TComponent* owner = nullptr) : TZtPopupListbox(owner) {}
  // The lines of the lookup data set of `field` (a lookup field), the one
  // of the record's own key chosen (none when it has none).
  void Fill(vcl::TField* field);
  // The key of a line; Null outside the lines.
  rtl::Variant KeyOf(Integer index) const;
  void ClearKeys() { fKeys.clear(); }

 private:
  std::vector<rtl::Variant> fKeys;
};

// The shift state of the live keyboard: Shift, Ctrl and Alt as they are
// held now.
vcl::TShiftState ZtKeyboardShiftState();
// Takes one pending message `msg` of the window (and its children) out of
// the queue; a quit message taken with it is posted again.
void ZtDiscardPendingMessage(vcl::HWND window, vcl::UINT msg);

class TZtInplaceEdit : public TZCLEdit {
  VCL_CLASS(TZtInplaceEdit, TZCLEdit)
  explicit TZtInplaceEdit(vcl::TComponent* owner = nullptr);
  ~TZtInplaceEdit() override;

  void SetGrid(TZtMultiGrid* grid) { fGrid = grid; }
  TZtMultiGrid* Grid() const { return fGrid; }
  // Placed over the rectangle (grid client coordinates) and shown; an
  // empty rectangle hides it.
  void Move(const vcl::TRect& loc);
  void Hide();
  bool IsVisible();
  // Style, mask, text and limits from the grid's selected column.
  virtual void UpdateContents();
  // Sets the text without completion and without telling the grid.
  void InitValue(StringView text);
  // The button's colours: transparent (the colour key) in every state, or
  // those of the look (the framework edit's own).
  void ResetColors(bool useTransparent);
  void Deselect();
  TZtEditStyle EditStyle() const { return fEditStyle; }
  bool ListVisible() const { return fListVisible; }
  TZtPopupListbox* PickListBox() const { return fPickList; }
  // The list of a lookup field (its lookup data set's result texts).
  TPopupDataList* DataListBox() const { return fDataList; }
  // The list of the edit style (pick or lookup list), nil for the others.
  TZtPopupListbox* ActiveList() const;
  void DropDownList();
  void CloseList(bool accept);
  // The selected date column's calendar is open (the column says so).
  bool DatePopupVisible() const { return fDatePopupVisible; }
  void SetDatePopupVisible(bool value) { fDatePopupVisible = value; }
  // The selected column when it is a date column, else nil.
  TZtMultiGridDateColumn* DateColumn();

  // Decimal places allowed while typing a number (0: no number rule).
  rtl::Byte DecimalPlaces() const { return fDecimalPlaces; }
  bool IsKeyValid(rtl::Char key) override;

  // --- the suggestions of roll columns whose roll offers them ---
  // The popup of suggestions (nil for other columns).
  TZCLPopupWindow* CreatePopup() override;
  TZtRollComboEditPopup* SuggestionPopup();
  // The selected column when it is a roll column, else nil.
  TZtMultiGridCustomRollColumn* RollColumn();
  // Each change of the text restarts the pause before the suggestions.
  void StartSuggestions();
  void PrepareSuggestions();
  void StartChangeTimer();
  void StopChangeTimer();
  void ProcessChangeTimer(rtl::TObject* sender);
  bool IsChangePending() override;
  // The client configuration's pause before suggestions, in milliseconds.
  Integer WhispererDelay();
  // Refills the suggestions for the text; with `acceptSingle` a single
  // suggestion is taken at once.
  void RefreshSuggestions(bool acceptSingle);
  // Writes the suggested object's ID into the column's field.
  void ApplyRollItem(IZtWhispererItem* item);
  void DoApplyTypedText() override;
  // The suggestions listed in the shown popup (0 when none shows).
  Integer SuggestionCount();
  bool SuggestionsShown();

  bool EditCanModify() override;
  bool AcceptsTypedText() override { return true; }
  // The button shows its glyphs in every look.
  bool TakesComponentImages() override { return true; }
  bool DoIsPopupShown() override;
  void DropDown(bool disableEdit) override;
  void CloseUp(bool accept) override;
  void DoButtonClick() override;
  void WndProc(vcl::TMessage& message) override;

 protected:
  void Change() override;
  void KeyDown(Word& key, vcl::TShiftState shift) override;
  void KeyPress(rtl::Char& key) override;
  void KeyUp(Word& key, vcl::TShiftState shift) override;
  void DblClick() override;

 private:
  void SetEditStyle(TZtEditStyle value);
  // A lookup field whose key the record may change, in a column and grid
  // that edit: the editor drops the lookup list down.
  bool UsesLookupList(TZtMultiGridCustomColumn* col);
  bool ListKeyDown(Word key, vcl::TShiftState shift);
  void SetTextFromPopup(rtl::TObject* sender, const String& text);
  IPtr<IZtRoll> RollForPopup();
  // The roll of the selected roll column when it offers suggestions.
  IPtr<IZtRoll> SuggestingRoll();
  IPtr<IZtBusinessObject> CurrentDataObject();
  // Up, Down and Enter before the grid sees them; true when claimed.
  bool SuggestionChildKey(Word key);
  vcl::TTimer* fChangeTimer = nullptr;
  IPtr<IZtProfiler> fProfiler;
  TZtMultiGrid* fGrid = nullptr;
  String fLastText;
  Word fKey = 0;
  bool fBlock = false;
  TZtPopupListbox* fPickList = nullptr;
  TPopupDataList* fDataList = nullptr;
  TZtEditStyle fEditStyle = esSimple;
  bool fListVisible = false;
  bool fWasCtrlSpace = false;
  // The selected column used the last key: its character is dropped.
  bool fSwallowChar = false;
  bool fDatePopupVisible = false;
  rtl::Byte fDecimalPlaces = 0;
  rtl::TFormatSettings fFS;
  // Typed characters as the field needs them: the decimal separator for
  // "," and "." in a float field, digits for the letters of the top row
  // of a Czech or Slovak keyboard in a number field.
  void CorrectNumericKey(rtl::Char& key);
  // The date column's characters; true when the key was used up.
  bool DateKeyPress(rtl::Char& key);
  rtl::Byte ColumnDecimalPlaces(TZtMultiGridCustomColumn* column);
};

// Under a custom style the editor draws no frame of its own: the framework
// edit's hook with an empty non-client painting.
class TZtInplaceEditStyleHook : public TZCLCustEditStyleHook {
 public:
  using TZCLCustEditStyleHook::TZCLCustEditStyleHook;

 protected:
  void PaintNC(vcl::TCanvas*) override {}
};

}  // namespace zt::mg
