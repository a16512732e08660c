// The list view: items as rows under a header of columns (report), as
// large icons with their captions below in rows (icon), as small icons with
// their captions beside in rows (small icon) or in columns (list).
//
// Items are either held by the view (`Items()->Add`) or, with `OwnerData`
// (a virtual list), only counted (`Items()->SetCount`): the view then asks
// OnData for an item's texts each time it needs them - for the rows it
// paints and for `Items()->Item(i)` - so that painting costs the rows in
// view, whatever the count. The item handed to OnData is one the view
// reuses: it is valid until the next item is asked for.
//
// Selection lives in the view: `ItemIndex` (the selected item, -1 when
// none; setting it selects only that item), `Selected`, `SelCount`, the
// focused item (`ItemFocused`); with `MultiSelect`, Ctrl-clicks toggle and
// Shift-clicks select a range. OnSelectItem tells each change of an item's
// selection (for a range in a virtual list, once for the range's focused
// item).
//
// Keys move the focus and the selection (the arrows, PgUp, PgDn, Home,
// End; in the icon styles and the list across the lines as well), the
// wheel scrolls, a click on the header fires OnColumnClick, dragging the
// divider at a column's right edge sizes the column. The items scroll by
// whole lines (`TopIndex` is the first item in view: a row's first in
// report and the icon styles, a column's first in the list); a scroll bar
// is drawn (at the bottom for the list, else at the right) while the items
// do not all fit, and clicks on it page. The icon styles and the list lay
// out as many items as the count, without asking a virtual list for any
// but the ones painted.
//
// Editing: unless `ReadOnly`, F2, `TListItem::EditCaption` or a click on
// the caption of the item that was already focused and selected (once the
// double-click time passed without a second click) opens an edit over the
// caption, if OnEditing allows. Enter or the loss of the focus ends it:
// OnEdited may change the text, which a held item then takes as its
// caption; Esc ends it without a change.
//
// OnCustomDrawItem and OnCustomDrawSubItem may set the canvas's colours
// and font before a row or cell is drawn, or draw it themselves (the
// default drawing off).
#pragma once

#include <memory>
#include <set>
#include <vector>

#include "platform/rtl/RtlStringList.h"
#include "platform/vcl/VclControls.h"
#include "platform/vcl/VclCustomDraw.h"

namespace vcl {

class TCustomListView;
class TListItems;
class TCustomImageList;

enum TViewStyle : Byte { vsIcon, vsSmallIcon, vsList, vsReport };
RTL_ENUM_TYPEINFO(TViewStyle, u"vsIcon", u"vsSmallIcon", u"vsList", u"vsReport")

class TCaptionEdit;

class TListColumn {
 public:
  explicit TListColumn(TCustomListView* owner) : fOwner(owner) {}
  const String& Caption() const { return fCaption; }
  void SetCaption(StringView value);
  Integer Width() const { return fWidth; }
  void SetWidth(Integer value);
  rtl::TAlignment Alignment() const { return fAlignment; }
  void SetAlignment(rtl::TAlignment value);
  NativeInt Tag() const { return fTag; }
  void SetTag(NativeInt value) { fTag = value; }
  Integer Index() const;

 private:
  TCustomListView* fOwner;
  String fCaption;
  Integer fWidth = 50;
  rtl::TAlignment fAlignment = rtl::taLeftJustify;
  NativeInt fTag = 0;
};

class TListColumns {
 public:
  explicit TListColumns(TCustomListView* owner) : fOwner(owner) {}
  TListColumn* Add();
  Integer Count() const { return Integer(fColumns.size()); }
  // 0 .. Count - 1, else EListError.
  TListColumn* Items(Integer index) const;
  void Delete(Integer index);
  void Clear();
  Integer IndexOf(const TListColumn* column) const;

 private:
  TCustomListView* fOwner;
  std::vector<std::unique_ptr<TListColumn>> fColumns;
};

class TListItem : public TObject {
 public:
  explicit TListItem(TListItems* owner);
  ~TListItem() override;

  const String& Caption() const { return fCaption; }
  void SetCaption(StringView value);
  // The texts of the columns after the first.
  rtl::TStrings* SubItems() const { return fSubItems; }
  Integer ImageIndex() const { return fImageIndex; }
  void SetImageIndex(Integer value);
  void* Data() const { return fData; }
  void SetData(void* value) { fData = value; }
  Integer Index() const { return fIndex; }
  bool Selected() const;
  void SetSelected(bool value);
  bool Focused() const;
  void SetFocused(bool value);
  TListItems* Owner() const { return fOwner; }
  TCustomListView* ListView() const;
  // Scrolls the view until the item is in view.
  void MakeVisible(bool partialOK = false);
  // The item's row (its cell in the other styles) in the view's client
  // coordinates.
  TRect DisplayRect() const;
  // Opens the edit over the caption (false when the view refuses).
  bool EditCaption();
  void CancelEdit();

 private:
  friend class TListItems;
  friend class TCustomListView;
  void Changed();
  TListItems* fOwner;
  String fCaption;
  rtl::TStringList* fSubItems;
  Integer fImageIndex = -1;
  void* fData = nullptr;
  Integer fIndex = -1;
};

class TListItems : public TObject {
 public:
  explicit TListItems(TCustomListView* owner) : fOwner(owner) {}
  ~TListItems() override;

  TCustomListView* Owner() const { return fOwner; }
  Integer Count() const;
  // A virtual list's number of items (EInvalidOperation for a list that
  // holds its items); selection beyond the new count goes.
  void SetCount(Integer value);
  // 0 .. Count - 1, else EListError; in a virtual list filled by OnData.
  TListItem* Item(Integer index);
  // Held items only (EInvalidOperation in a virtual list).
  TListItem* Add();
  TListItem* Insert(Integer index);
  void Delete(Integer index);
  void Clear();
  // Painting waits until the last EndUpdate.
  void BeginUpdate();
  void EndUpdate();

 private:
  friend class TCustomListView;
  friend class TListItem;
  void Renumber(size_t from);
  TCustomListView* fOwner;
  std::vector<std::unique_ptr<TListItem>> fItems;
  Integer fCount = 0;  // virtual
  std::unique_ptr<TListItem> fTemp;
  Integer fUpdateCount = 0;
};

using TLVOwnerDataEvent = rtl::TMethod<void(TObject*, TListItem*)>;
using TLVSelectItemEvent = rtl::TMethod<void(TObject*, TListItem*, bool)>;
using TLVColumnClickEvent = rtl::TMethod<void(TObject*, TListColumn*)>;
using TLVCustomDrawItemEvent = rtl::TMethod<void(TCustomListView*, TListItem*, TCustomDrawState, bool&)>;
using TLVCustomDrawSubItemEvent = rtl::TMethod<void(TCustomListView*, TListItem*, Integer, TCustomDrawState, bool&)>;
using TLVEditingEvent = rtl::TMethod<void(TObject*, TListItem*, bool&)>;
using TLVEditedEvent = rtl::TMethod<void(TObject*, TListItem*, String&)>;

class TCustomListView : public TCustomControl {
  VCL_CLASS(TCustomListView, TCustomControl)
  explicit TCustomListView(TComponent* owner = nullptr);
  ~TCustomListView() override;

  TListColumns* Columns() const { return fColumns.get(); }
  TListItems* Items() const { return fItems.get(); }
  TViewStyle ViewStyle() const { return fViewStyle; }
  void SetViewStyle(TViewStyle value);
  bool OwnerData() const { return fOwnerData; }
  // Switching empties the list and its selection.
  void SetOwnerData(bool value);
  bool RowSelect() const { return fRowSelect; }
  void SetRowSelect(bool value);
  bool MultiSelect() const { return fMultiSelect; }
  void SetMultiSelect(bool value);
  bool ReadOnly() const { return fReadOnly; }
  void SetReadOnly(bool value) { fReadOnly = value; }
  bool HideSelection() const { return fHideSelection; }
  void SetHideSelection(bool value);
  bool GridLines() const { return fGridLines; }
  void SetGridLines(bool value);
  bool ShowColumnHeaders() const { return fShowColumnHeaders; }
  void SetShowColumnHeaders(bool value);
  TCustomImageList* SmallImages() const { return fSmallImages; }
  void SetSmallImages(TCustomImageList* value);
  // The images of the icon style.
  TCustomImageList* LargeImages() const { return fLargeImages; }
  void SetLargeImages(TCustomImageList* value);

  // --- selection -----------------------------------------------------------------------
  Integer ItemIndex() const { return fSelected.empty() ? -1 : *fSelected.begin(); }
  void SetItemIndex(Integer value);
  // The first selected item (nil when none).
  TListItem* Selected();
  void SetSelected(TListItem* item);
  Integer SelCount() const { return Integer(fSelected.size()); }
  bool IsSelected(Integer index) const { return fSelected.count(index) != 0; }
  void SelectIndex(Integer index, bool selected);
  void ClearSelection();
  void SelectAll();
  TListItem* ItemFocused();
  Integer FocusedIndex() const { return fFocused; }
  void SetFocusedIndex(Integer value);

  // --- rows and scrolling --------------------------------------------------------------
  Integer TopIndex() const { return fTopIndex; }
  void SetTopIndex(Integer value);
  TListItem* TopItem();
  // Rows that fit the client area (whole rows; in the other styles the
  // lines: rows of icons, columns of the list).
  Integer VisibleRowCount();
  Integer RowHeight();
  // 0 but in report.
  Integer HeaderHeight();
  // The size of an item's cell in the icon styles and the list.
  TSize CellSize();
  // Items in one line of the icon styles (a row) or the list (a column).
  Integer ItemsPerLine();
  // Scrolls by pixels (vertical: whole rows).
  void Scroll(Integer dx, Integer dy);
  // The item under a client point (nil when none).
  TListItem* GetItemAt(Integer x, Integer y);
  Integer IndexAt(Integer x, Integer y);
  // Repaints the rows of `first` .. `last`.
  void UpdateItems(Integer first, Integer last);

  // --- editing ---------------------------------------------------------------------------
  bool IsEditing() const;
  // The item being edited (-1: none).
  Integer EditingIndex() const { return fEditIndex; }

  TLVOwnerDataEvent OnData;
  TLVSelectItemEvent OnSelectItem;
  TLVColumnClickEvent OnColumnClick;
  TLVCustomDrawItemEvent OnCustomDrawItem;
  TLVCustomDrawSubItemEvent OnCustomDrawSubItem;
  TLVEditingEvent OnEditing;
  TLVEditedEvent OnEdited;

  static void RegisterMessages();

 protected:
  friend class TListItems;
  friend class TListItem;
  friend class TListColumn;
  friend class TListColumns;
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) override;
  void MouseMove(TShiftState shift, Integer x, Integer y) override;
  void MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) override;
  void DblClick() override;
  void KeyDown(Word& key, TShiftState shift) override;
  void Notification(TComponent* component, TOperation operation) override;
  void DoEnter() override;
  void DoExit() override;
  void WMGetDlgCode(TMessage& m);
  void CMMouseWheel(TMessage& m);
  void CMFontChanged(TMessage& m);
  void WMTimer(TMessage& m);
  void WMCancelMode(TMessage& m);
  // OnEditing (and not ReadOnly).
  virtual bool CanEdit(TListItem* item);
  // OnEdited, then a held item takes the text.
  virtual void Edit(TListItem* item, String& text);
  // Fills a virtual item (OnData).
  virtual void OwnerDataFetch(TListItem* item);
  void ItemsChanged();
  void ColumnsChanged();
  // A row's rectangle (client coordinates); an item's cell in the other
  // styles.
  TRect RowRect(Integer index);
  // The caption's part of it (where the edit goes).
  TRect CaptionRect(Integer index);

 private:
  void DrawRow(TCanvas* c, Integer index, const TRect& row);
  void MoveFocus(Integer index, TShiftState shift);
  void SelectRange(Integer from, Integer to);
  void Changing(Integer index, bool selected);
  TRect ScrollBarRect();
  bool ScrollBarShown();
  Integer TotalColumnsWidth() const;
  bool IsReport() const { return fViewStyle == vsReport; }
  // The client area the items lie in (without the header and a bar).
  TRect ItemsArea();
  Integer LineCount();
  Integer FirstLine();
  void SetFirstLine(Integer line);
  void DrawCell(TCanvas* c, Integer index, const TRect& cell);
  void PaintCells(TCanvas* c, const TRect& clip);
  // The column whose right edge is at a header point (-1: none).
  Integer DividerAt(Integer x, Integer y);
  bool StartEdit(Integer index);
  void EditDone(Integer index, const String& text, bool accepted);
  void CancelEditing();
  void ScrollIntoView(Integer index, bool partialOK);
  void DrawScrollBar(TCanvas* c, const TRect& bar, bool vertical, Integer total, Integer first, Integer page);

  std::unique_ptr<TListColumns> fColumns;
  std::unique_ptr<TListItems> fItems;
  TViewStyle fViewStyle = vsIcon;
  bool fOwnerData = false;
  bool fRowSelect = false;
  bool fMultiSelect = false;
  bool fReadOnly = false;
  bool fHideSelection = true;
  bool fGridLines = false;
  bool fShowColumnHeaders = true;
  TCustomImageList* fSmallImages = nullptr;
  TCustomImageList* fLargeImages = nullptr;
  std::set<Integer> fSelected;
  Integer fFocused = -1;
  Integer fAnchor = -1;
  Integer fTopIndex = 0;
  Integer fLeftOffset = 0;
  Integer fRowHeight = 0;  // 0: from the font
  Integer fCellWidth = 0;  // the list's and small icons' cells; 0: to measure
  Integer fSizingColumn = -1;
  Integer fSizingStartX = 0;
  Integer fSizingStartWidth = 0;
  TCaptionEdit* fEdit = nullptr;
  Integer fEditIndex = -1;
  bool fPressedFocused = false;  // the press was on the focused, selected item's caption
};

class TListView : public TCustomListView {
  VCL_CLASS(TListView, TCustomListView)
  explicit TListView(TComponent* owner = nullptr) : TCustomListView(owner) {}
};

// Unit start-up: the message tables of the list view.
void InitializeVclListView();
void FinalizeVclListView();

}  // namespace vcl
