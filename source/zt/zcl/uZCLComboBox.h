// The framework's combo box: the platform combo box with a field data
// link, read-only handling that follows the field's data protection, a list
// of stored values behind the shown items, auto-complete that takes over
// the letter case of the list entry, an automatic drop-down width and
// guarded clipboard handling; and its style hook.
//
// Values: while `Values` has entries (`EnableValues`), item i stands for
// value i. A bound combo box shows the field's text as the item whose value
// (or, without values, whose text) equals it, and writes that value back;
// a value that is not among them leaves no item chosen; a drop-down box
// with values shows the value itself, an item chosen only when its text
// and its value are both the value; a list style shows such a value as its
// text (never an empty box over a value). A field hidden by
// data protection shows "*****" and makes the control read-only, disabled
// and no tab stop; a list-style box shows it as a drop-down box meanwhile.
//
// Bound editing: a key, cut, paste, undo or clear first asks the link into
// edit mode and is dropped when the record refuses (a change that got
// through another way is undone: the record's text comes back); a choice
// from the list writes the field at once, typed text is written when the
// box is left (or the record posted), as the edit does, so the field's
// checks see whole values; Esc puts the field's value back. While the box
// shows a text field's value, it takes no more than the field holds (its
// size, TextCapacity). A drop-down box with values writes the value of the
// chosen item, the field's own value shown as it stands (left so, or typed
// back), the value of the item whose text was typed, or a value typed as it
// stands; an empty text clears the field, and any other text is refused
// (an error naming it when the box is left, the focus staying). An item
// without a value is refused when chosen (or when a completion chose it
// and the box is left), with an error naming it. A completion of typed
// text in a bound box with an edit shows and writes the item as listed,
// and so does an item's whole text typed in other letters ("czk" for CZK;
// the case of every letter is ignored, "ž" as "Ž"); typing over the
// completed part, or taking it back, leaves the letters as the person
// typed them. Esc that closes the dropped list only closes it;
// the next Esc takes the typing back.
// Cut, paste, undo and clear on a read-only box are dropped; a failing one
// puts the text back and raises nothing.
//
// Pairs: each item keeps the value it was paired with, whatever happens to
// either list afterwards and however the items are shown. An item gets the
// first value no item has when it comes; a value that comes goes to the
// first item without one, in the order the program gave the items (an item
// added is last in that order, one inserted before another comes just
// before it). So items and values given whole (in either order, or after
// clearing either list), added or inserted in turn, pair as they would in
// an unsorted box. Deleting an item frees its value (it waits for the next
// item that comes), deleting a value leaves its item without one; an item
// without a value stands for "". Values keeps the program's order; the
// stream writes each item's value in the item's place.
//
// Sorted: the items are shown sorted (ignoring case, stably), each with
// its object and its value, the chosen item staying chosen; Sorted changes
// nothing else.
//
// Read-only (the program's ReadOnly or data protection) shows the box in
// cl3DLight, disabled and out of the tab order; the program's own Color,
// TabStop and Enabled are kept apart and come back with the read-only
// state's end (RequestedColor, RequestedTabStop, RequestedEnabled). A box
// that has the focus when it is disabled hands it to the next control.
//
// The style hook (under a custom style only) frames the box in the named
// colour of its state, fills it with the named background colour and draws
// the drop-down button as a picture of the "ComponentImages" list.
#pragma once

#include <optional>
#include <vector>

#include "platform/styles/StyleHooks.h"
#include "platform/vcl/VclStdCtrls.h"
#include "zt/zcl/iZCLEdit.h"
#include "zt/zcl/uZtDataLinks.h"

namespace vcl {
class TCustomImageList;
}

namespace zt {

class TZCLComboList;

inline constexpr char16_t SZCLComboBoxProtectedText[] = u"*****";
inline constexpr char16_t SZCLComboBoxInCtrlGrid[] = u"Control cannot be used in a DBCtrlGrid";
// A drop-down box with values left with a text that names no item.
inline constexpr char16_t SZCLComboBoxNotAnItem[] = u"Text „%s“ nie je medzi položkami zoznamu.";
// An item chosen from the list that the bound field cannot hold whole.
inline constexpr char16_t SZCLComboBoxItemTooLong[] = u"Položka „%s“ je dlhšia, ako pole „%s“ pojme.";
// An item of a box with values that has no value of its own.
inline constexpr char16_t SZCLComboBoxItemWithoutValue[] = u"Položka „%s“ nemá hodnotu, ktorú by pole „%s“ dostalo.";

class TZCLCustComboBox : public vcl::TCustomComboBox,
                         public virtual IZtCorrectDataProtectionAccessible,
                         public virtual IZtDataLinkControl {
  VCL_CLASS(TZCLCustComboBox, vcl::TCustomComboBox)
  explicit TZCLCustComboBox(vcl::TComponent* owner = nullptr);
  ~TZCLCustComboBox() override;
  ZT_INTERFACE_TABLE(vcl::TCustomComboBox, IZtCorrectDataProtectionAccessible, IZtDataLinkControl)

  // The link's ReadOnly when it has a data source, else the effective state.
  bool ReadOnly() const;
  // Remembered; the effective state is the request or the field's data
  // protection, applied again on binding and on every record shown. A
  // read-only box is cl3DLight, disabled and no tab stop.
  void SetReadOnly(bool value);
  // What the program asked of Enabled, Color and TabStop (stored with the
  // form); the box is enabled and a tab stop only while it is also not
  // read-only, and read-only it is cl3DLight.
  bool RequestedEnabled() const { return fBaseEnabled; }
  vcl::TColor RequestedColor() const { return fBaseColor; }
  bool RequestedTabStop() const { return fBaseTabStop; }
  bool ShowFrameOnFocus() const { return fShowFrameOnFocus; }
  void SetShowFrameOnFocus(bool value) { fShowFrameOnFocus = value; }

  String DataField() const;
  void SetDataField(StringView value);
  vcl::TDataSource* DataSource() const;
  void SetDataSource(vcl::TDataSource* value);
  // The bound field, else nil.
  vcl::TField* Field() const;
  TZtFieldDataLink* DataLink() const { return fDataLink; }
  bool Bound() const;

  // The values behind the items (an owned list), in the order the program
  // gave them (see the top); ItemValue gives the value of a shown item.
  rtl::TStrings* Values() const;
  void SetValues(rtl::TStrings* value);
  bool EnableValues() const;
  // The value of shown item `index` ("" when it has none), and its index
  // in Values (-1 when none).
  String ItemValue(Integer index) const;
  Integer ItemValueIndex(Integer index) const;
  // The first shown item whose value is `value`, -1 when none.
  Integer IndexOfValue(StringView value) const;
  // The values as they are streamed: the value of each item in the order
  // the items are shown ("" for one without), then the values no item has.
  std::vector<String> StreamedValues() const;
  // -1: as wide as the widest item (and the scroll bar when needed).
  Integer DroppedWidth() const { return fDroppedWidth; }
  void SetDroppedWidth(Integer value) { fDroppedWidth = value; }
  bool CorrectCaseByList() const { return fCorrectCaseByList; }
  void SetCorrectCaseByList(bool value) { fCorrectCaseByList = value; }
  // Sorts the items ignoring case; each keeps its object and its value.
  void SortItems();

  // What a change of the item or value list did (told by the lists).
  enum class TListChange : Byte { Inserted, Deleted, Cleared, Exchanged, Moved };

  // The text that stands for the value: the edit text of a drop-down box
  // without values, else the value (or item) at ItemIndex, "" when none.
  String GetComboText();
  // Shows a value: the item whose value (or text) it is; a drop-down box
  // takes the text as it is when no item matches. `force` clears the
  // choice first.
  void SetComboText(StringView value, bool force);

  void SetItems(rtl::TStrings* value) override;
  void SetItemIndex(Integer value) override;
  void SetStyle(vcl::TComboBoxStyle value) override;
  void SetEnabled(bool value) override;
  void SetColor(vcl::TColor value) override;
  void SetTabStop(bool value) override;

  // IZtCorrectDataProtectionAccessible
  void ReapplyReadOnly() override { SetReadOnly(fBaseReadOnly); }
  // IZtDataLinkControl
  bool IsDataLinkUsable() override { return Bound(); }
  bool GetDataLinkEnabled() override;
  void SetDataLinkEnabled(bool value) override;

  rtl::TNotifyEvent OnValueChanged;

  void Loaded() override;
  void WndProc(vcl::TMessage& message) override;

  // --- the operations descendants override, in their fixed order ---
  virtual void AfterClipboardFailure() {}
  virtual void AfterPaste() {}
  virtual void AfterCut() {}
  virtual void AfterUndo() {}
  virtual void AfterClear() {}
  virtual void BeforeCut();
  virtual void BeforePaste();
  virtual void BeforeUndo();
  virtual void BeforeClear();
  virtual void AfterUnboundClipboardChange() {}

 protected:
  void Change() override;
  bool CanModifyText() override;
  // A bound box refuses an item that its field cannot hold whole, with an
  // error that says so.
  bool CanSelect(Integer index) override;
  void KeepItemsSorted(bool sorted) override;
  void Click() override;
  void DropDown() override;
  void KeyDown(Word& key, vcl::TShiftState shift) override;
  void KeyPress(rtl::Char& key) override;
  void CreateWnd() override;
  void ComboWndProc(vcl::TMessage& message, vcl::HWND child, const vcl::TWndMethod& proc) override;
  void Notification(vcl::TComponent* component, vcl::TOperation operation) override;
  void ChangeName(StringView newName) override;
  // OnValueChanged.
  void DoValueChanged();
  void DataChange();
  void UpdateData();
  void EditingChange();
  // The typed text chooses the first item starting with it, in the item's
  // own letter case; false when none does.
  bool SelectItem(const String& text);

 private:
  void EnsureDataLink();
  void LinkDataChange(rtl::TObject*);
  // Applies the field's data protection again when it changed since it
  // was last applied.
  void FollowProtection();
  void LinkUpdateData(rtl::TObject*) { UpdateData(); }
  void LinkEditingChange(rtl::TObject*) { EditingChange(); }
  friend class TZCLComboList;
  void ValuesChanged(rtl::TObject*);
  void ItemsChanged(rtl::TObject*);
  // Keeps the pairs (see the top) through a change of either list: `a`
  // (and `b`) are the indexes the change names.
  void ListChanged(bool items, TListChange change, Integer a, Integer b);
  // Entry i of the list is now the one that was at order[i].
  void ListRearranged(bool items, const std::vector<Integer>& order);
  // Pairs item i with value i when the pairs are not `count` (a change
  // that failed half way).
  void ResyncPairs(Integer count);
  // The first value no item has, -1 when none.
  Integer FreeValueIndex() const;
  // Sorts the items with their values and objects (stably, by the item
  // list's comparison); the chosen item stays chosen.
  void SortPairs();
  // After a change: a sorted box sorts its items; an unsorted box's order
  // is the program's.
  void SettlePairs();
  // The inner edit is read-only while the box is, or the link cannot
  // modify the field.
  void SetEditReadOnly();
  // The text the field gets from a drop-down box with values (see the top).
  String TypedValue();
  // The field's size while the box shows a text field's value, else 0.
  void UpdateTextCapacity();
  // What is shown stands for the value: the item whose value (or text) it
  // is, or for a box with an edit the text itself.
  bool Shows(StringView value);
  // The record takes what the box holds; a check that refuses it silently
  // (EAbort) shows the field's value again, and the answer is false.
  bool WriteRecord();
  void CorrectCaseKeyPress(rtl::Char& key);
  // The item at `index` has a value where the box has values; else an
  // error naming the item and the field.
  void CheckItemValue(Integer index);
  // A completion of typed text stands: the item shown whole in its own
  // letters, the part the person did not type selected.
  bool CompletionStands();
  // After the inner edit's message (see the top): a completion the
  // platform made shows the item as listed; typing over or taking back
  // the completed part gives the person's own letters back.
  void FollowCompletion(bool stood);
  // After a key: the text it made is an item's whole text in other
  // letters, the item chosen: the item is shown as listed.
  void ShowTypedItemAsListed();
  enum class TClip : Byte { Cut, Paste, Undo, Clear };
  // The hooks around a cut, paste, undo or clear the inner edit has done;
  // a failure puts back `before`, the text the edit had.
  void Clipboard(TClip kind, const String& before);
  void CMExit(vcl::TMessage& message);

  TZtFieldDataLink* fDataLink = nullptr;
  TZCLComboList* fItemList = nullptr;  // Items()
  TZCLComboList* fValues = nullptr;
  // Per shown item: the index of its value in fValues (-1: none), and its
  // place in the order the program gave the items.
  std::vector<Integer> fItemSlot;
  std::vector<Integer> fItemRank;
  bool fShowFrameOnFocus = true;
  bool fReadOnly = false;
  bool fBaseReadOnly = false;
  bool fBaseEnabled = true;
  vcl::TColor fBaseColor = vcl::clWindow;
  bool fBaseTabStop = true;
  bool fReadOnlyLook = false;      // cl3DLight stands for the program's colour
  bool fBaseParentColor = false;   // the colour was the parent's before
  bool fSortingPairs = false;
  bool fCompletingTyped = false;   // typed text is completed from the list
  bool fRestoringText = false;     // the record's text is shown again
  bool fHiddenApplied = false;  // the field was hidden when ReadOnly was last applied
  // The text before the inner edit's clipboard operation that is being
  // handed to the box (empty: the box's own message).
  std::optional<String> fTextBeforeClipboard;
  vcl::TComboBoxStyle fOrigComboBoxStyle = vcl::csDropDown;
  bool fDataProtectionChangingStyle = false;
  Integer fDroppedWidth = -1;
  bool fCorrectCaseByList = false;
  bool fEscClosesList = false;   // the Esc being handled closes the dropped list
  Integer fCompletedItem = -1;   // the completion standing (CompletionStands)
  String fCompletedTyped;        // what the person typed of it, in their letters
  bool fFollowingCompletion = false;  // asking or changing the edit for it
  Cardinal fLastTime = 0;
  String fFilter;
};

class TZCLComboBox : public TZCLCustComboBox {
  VCL_CLASS(TZCLComboBox, TZCLCustComboBox)
  explicit TZCLComboBox(vcl::TComponent* owner = nullptr);
};

// Paints framework combo boxes under a custom style (see the top), and
// paints and runs the scroll bar of their dropped list.
//
// The list: when the box makes its list window (WM_PARENTNOTIFY), the hook
// puts its own window procedure in front of the list's (and takes it out
// again when it goes). While the list shows a scroll bar, the hook draws
// that bar in the style's elements (track, thumb and arrows, each normal,
// hot under the pointer or pressed) and answers the mouse on it itself: an
// arrow scrolls one line, the track a page, the thumb is dragged; an arrow
// or the track held down repeats after 300 ms and then every 50 ms (the
// track until the thumb reaches the pointer), until the button is let go
// or the pointer leaves what it holds. The list's frame is drawn in the
// style's window-frame colour. Clicks elsewhere in the list are the list's
// own.
//
// The colours of the box's inner edit (WM_CTLCOLOR... from it) are the
// hook's: the box's own Color while it is an explicit colour, else the
// named background colour; the chosen item of a box without an edit is
// drawn by the box itself (WM_DRAWITEM).
class TZCLCustComboBoxStyleHook : public vcl::TComboBoxStyleHook {
 public:
  explicit TZCLCustComboBoxStyleHook(vcl::TWinControl* control);
  ~TZCLCustComboBoxStyleHook() override;

  // 2 while the control is hidden; 0 disabled, 4 with the mouse inside, 2
  // otherwise; plus 1 with the focus.
  Integer ButtonImageIndex();
  // The client rectangle inset by 2, its left edge 15 pixels from its
  // right (18 from the left for right-to-left reading).
  vcl::TRect ButtonRect() override;
  bool MouseOnButton() const { return fMouseOnButton; }
  // The list window the hook runs (0 until the box made it).
  vcl::HWND ListHandle() const { return fListHandle; }
  // The list's scroll bar, in the list window's coordinates: the whole bar,
  // its up arrow, its down arrow and its thumb (all empty while the list
  // shows no bar).
  vcl::TRect ListBoxScrollRect();
  vcl::TRect ListBoxUpRect();
  vcl::TRect ListBoxDownRect();
  vcl::TRect ListBoxThumbRect();
  // The repeating action running on the list's bar (0: none; 1 up, 2 down,
  // 3 page up, 4 page down, waiting their first 300 ms; 5 to 8 the same,
  // repeating every 50 ms).
  Integer ListBoxTimerCode() const { return fListBoxTimerCode; }
  vcl::TThemedScrollBar ThumbState() const { return fVSliderState; }
  vcl::TThemedScrollBar UpState() const { return fVUpState; }
  vcl::TThemedScrollBar DownState() const { return fVDownState; }

 protected:
  void WndProc(vcl::TMessage& message) override;
  void Paint(vcl::TCanvas* canvas) override;
  void MouseLeave() override;
  // Has the box draw item `index` into `rect` of the canvas (WM_DRAWITEM).
  virtual void DrawItem(vcl::TCanvas* canvas, Integer index, const vcl::TRect& rect, bool selected);
  // The list window's messages, before the list's own procedure.
  virtual vcl::LRESULT ListBoxWndProc(vcl::UINT msg, vcl::WPARAM wParam, vcl::LPARAM lParam);
  virtual void PaintBorder(vcl::TCanvas* canvas);
  void UpdateColors();

 private:
  using vcl::TComboBoxStyleHook::DrawItem;
  vcl::TComboBoxStyle ComboStyle() const;
  void HookList(vcl::HWND list);
  void UnhookList();
  vcl::LRESULT CallListProc(vcl::UINT msg, vcl::WPARAM wParam, vcl::LPARAM lParam);
  bool ListHasScrollBar();
  bool ListRightToLeft();
  vcl::TRect ListWindowRect();
  vcl::TRect ListBoxBoundsRect();
  vcl::TRect ListBoxTrackRect();
  Integer ListBoxPageSize();
  Integer ListBoxTopIndex();
  void ListBoxSetTopIndex(Integer value);
  void DrawListBoxScrollBar(vcl::HDC dc = nullptr);
  void DrawListBoxBorder();
  void SetListBoxTimer(Integer code);
  void StopListBoxTimer();
  void ListBoxTimer();
  void ListBoxStatesNormal();
  // A point of the list window's client area in window coordinates.
  vcl::TPoint ListClientToWindow(vcl::LPARAM lParam);
  bool ListBoxLButtonDown(vcl::TPoint p);
  void ListBoxMouseMove(vcl::TPoint p);
  bool ListBoxLButtonUp(vcl::TPoint p);

  vcl::TCustomImageList* fButtonImageList = nullptr;
  bool fMouseOnButton = false;
  vcl::HWND fListHandle = 0;
  vcl::HWND fEditHandle = 0;
  vcl::TWindowProc fDefListBoxProc;
  vcl::TPoint fDownPos, fMovePos;
  Integer fDownSliderPos = 0;
  Integer fInvsibleCount = 0;
  Integer fSliderSize = 0;
  vcl::TThemedScrollBar fVSliderState = vcl::tsThumbBtnVertNormal;
  vcl::TThemedScrollBar fVUpState = vcl::tsArrowBtnUpNormal;
  vcl::TThemedScrollBar fVDownState = vcl::tsArrowBtnDownNormal;
  bool fIgnoreStyleChanged = false;
  Integer fListBoxTimerCode = 0;
  bool fListBoxUpBtnDown = false, fListBoxDownBtnDown = false;
  bool fListBoxTrackUpDown = false, fListBoxTrackDownDown = false;
  bool fThumbDragged = false;
  bool fCapturedForBar = false;
};

// Unit start-up: the style hook for TZCLComboBox.
void InitializeZCLComboBox();
void FinalizeZCLComboBox();

}  // namespace zt
