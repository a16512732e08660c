// The data-aware grid's companions: its columns, its data link and its list
// of selected rows.
//
// Columns. A `TColumn` binds a field of the grid's data set by name and has
// its own look (colour, font, alignment, width, read-only flag, pick list,
// button style, popup menu) and a `TColumnTitle`. Every look property either
// holds a value the user assigned (its flag is in `AssignedValues`) or
// follows a default computed on every read from the field or the grid. A
// column the grid made for a field ("default" column, not stored) hands
// alignment, read-only flag, caption and width to the field instead. The
// collection `TDBGridColumns` reports each change to the grid and saves the
// assigned, non-default values of its columns to a stream.
//
// Data link. `TGridDataLink` maps the grid's data columns to fields of the
// data set, relays the data set's notifications to the grid, and remembers
// whether the user changed the current cell's text.
//
// Selected rows. `TBookmarkList` is the data-access layer's set of bookmarks
// with the grid's repaints added; `Refresh` asks a data set that can list
// its invalid bookmarks itself (IZtOwnGetInvalidBookmaks) instead of testing
// each one.
#pragma once

#include <limits>
#include <memory>
#include <vector>

#include "base/lib/Core/iDataSet.h"
#include "platform/classes/ClassesCollection.h"
#include "platform/classes/ClassesReadState.h"
#include "platform/db/DbBookmarkList.h"
#include "platform/db/DbDataLinks.h"
#include "platform/db/DbDataSet.h"
#include "platform/db/DbFields.h"
#include "platform/graphics/GfxCanvas.h"
#include "platform/graphics/GfxGraphics.h"
#include "platform/vcl/VclDockForms.h"
#include "zt/zvcl/uVclGrids.h"
#include "zt/zvcl/uVclGridsEdit.h"

namespace vcl {
class TPopupMenu;
}

namespace zt {

using vcl::TBookmark;
using vcl::TDataSet;
using vcl::TDataSource;
using vcl::TField;

inline constexpr char16_t SGridTooManyColumns[] = u"Grid requested to display more than 256 columns";
inline constexpr char16_t SGridDataSetClosed[] = u"Cannot perform this operation on a closed dataset";
inline constexpr char16_t SGridDataSetUnidirectional[] = u"Operation not allowed on a unidirectional dataset";
inline constexpr char16_t SGridColumnStreamFormat[] = u"Invalid column stream";

enum TColumnValue : rtl::Byte {
  cvColor, cvWidth, cvFont, cvAlignment, cvReadOnly, cvTitleColor, cvTitleCaption, cvTitleAlignment,
  cvTitleFont, cvImeMode, cvImeName
};
using TColumnValues = rtl::TSet<TColumnValue>;
enum TColumnButtonStyle : rtl::Byte { cbsAuto, cbsEllipsis, cbsNone };
enum TDBGridColumnsState : rtl::Byte { csDefault, csCustomized };

class TColumn;
class TDBGridColumns;
class TZVclCustomDBGrid;
using TColumnClass = vcl::TClassOf<TColumn>;

// --- column title -----------------------------------------------------------------

class TColumnTitle : public vcl::TPersistent {
  VCL_CLASS(TColumnTitle, vcl::TPersistent)
  explicit TColumnTitle(TColumn* column = nullptr);
  ~TColumnTitle() override;

  void Assign(vcl::TPersistent* source) override;
  TColumn* Column() const { return fColumn; }

  TAlignment Alignment() const;
  void SetAlignment(TAlignment value);
  String Caption() const;
  virtual void SetCaption(StringView value);
  TColor Color() const;
  void SetColor(TColor value);
  // The assigned font, or the default copied in (silently) when it differs.
  vcl::TFont* Font();
  void SetFont(vcl::TFont* value);
  bool IsFontScaled() const { return fIsFontScaled; }

  TAlignment DefaultAlignment() const { return taLeftJustify; }
  TColor DefaultColor() const;
  vcl::TFont* DefaultFont() const;
  String DefaultCaption() const;
  virtual void RestoreDefaults();
  void RefreshDefaultFont();

  // What the column stream writes (the streaming rule).
  bool IsAlignmentStored() const;
  bool IsCaptionStored() const;
  bool IsColorStored() const;
  bool IsFontStored() const;

 private:
  friend class TColumn;
  void FontChanged(TObject* sender);

  TColumn* fColumn;
  String fCaption;
  std::unique_ptr<vcl::TFont> fFont;
  TColor fColor = vcl::clBtnFace;
  TAlignment fAlignment = taLeftJustify;
  bool fIsFontScaled = false;
};

// --- column ------------------------------------------------------------------------

class TColumn : public vcl::TCollectionItem {
  VCL_CLASS(TColumn, vcl::TCollectionItem)
  explicit TColumn(vcl::TCollection* collection = nullptr);
  ~TColumn() override;

  void Assign(vcl::TPersistent* source) override;
  String GetDisplayName() const override;
  void SetIndex(Integer value) override;

  TZVclCustomDBGrid* Grid() const;
  TColumnValues AssignedValues() const { return fAssignedValues; }
  bool Stored() const { return fStored; }

  TAlignment Alignment() const;
  virtual void SetAlignment(TAlignment value);
  TColumnButtonStyle ButtonStyle() const { return fButtonStyle; }
  void SetButtonStyle(TColumnButtonStyle value);
  TColor Color() const;
  void SetColor(TColor value);
  rtl::Cardinal DropDownRows() const { return fDropDownRows; }
  void SetDropDownRows(rtl::Cardinal value) { fDropDownRows = value; }
  bool Expanded() const { return fExpanded && Expandable(); }
  void SetExpanded(bool value);
  bool RawExpanded() const { return fExpanded; }
  const String& FieldName() const { return fFieldName; }
  void SetFieldName(StringView value);
  vcl::TFont* Font();
  void SetFont(vcl::TFont* value);
  // Created on first read.
  rtl::TStrings* PickList();
  bool HasPickList() const { return fPickList != nullptr; }
  // nil frees the list; anything else is copied into it.
  void SetPickList(rtl::TStrings* value);
  vcl::TPopupMenu* PopupMenu() const { return fPopupMenu; }
  void SetPopupMenu(vcl::TPopupMenu* value);
  bool ReadOnly() const;
  virtual void SetReadOnly(bool value);
  TColumnTitle* Title() const { return fTitle.get(); }
  void SetTitle(TColumnTitle* value) { fTitle->Assign(value); }
  // -1 while the column is not showing.
  Integer Width() const;
  virtual void SetWidth(Integer value);
  // The assigned width, else the default (showing or not).
  Integer RealWidth() const;
  bool Visible() const;
  void SetVisible(bool value);
  bool RawVisible() const { return fVisible; }

  // An object field (ADT or array) that shows its children as columns.
  bool Expandable() const;
  TField* Field();
  virtual void SetField(TField* value);
  TColumn* ParentColumn();
  Integer Depth();
  bool Showing();
  bool IsFontScaled() const { return fIsFontScaled; }

  TAlignment DefaultAlignment() const;
  TColor DefaultColor() const;
  vcl::TFont* DefaultFont() const;
  bool DefaultReadOnly() const;
  Integer DefaultWidth() const;
  virtual void RestoreDefaults();
  void RefreshDefaultFont();

  // What the column stream writes (the streaming rule).
  bool IsAlignmentStored() const;
  bool IsColorStored() const;
  bool IsFontStored() const { return fAssignedValues.Contains(cvFont); }
  bool IsReadOnlyStored() const;
  bool IsWidthStored() const;

 protected:
  friend class TColumnTitle;
  friend class TDBGridColumns;
  friend class TZVclCustomDBGrid;
  virtual TColumnTitle* CreateTitle();
  void ColumnChanged(bool allItems) { Changed(allItems); }
  TField* BoundField() const { return fField; }
  void SetStored(bool value) { fStored = value; }

 private:
  void FontChanged(TObject* sender);
  bool ShowsActiveLinkField();

  TField* fField = nullptr;
  String fFieldName;
  TColor fColor = vcl::clWindow;
  Integer fWidth = 0;
  std::unique_ptr<TColumnTitle> fTitle;
  std::unique_ptr<vcl::TFont> fFont;
  std::unique_ptr<rtl::TStrings> fPickList;
  vcl::TPopupMenu* fPopupMenu = nullptr;
  rtl::Cardinal fDropDownRows = 7;
  TColumnButtonStyle fButtonStyle = cbsAuto;
  TAlignment fAlignment = taLeftJustify;
  bool fReadonly = false;
  TColumnValues fAssignedValues;
  bool fVisible = true;
  bool fExpanded = true;
  bool fStored = true;
  bool fIsFontScaled = false;
};

// --- the column collection ------------------------------------------------------------

class TDBGridColumns : public vcl::TCollection {
  VCL_CLASS(TDBGridColumns, vcl::TCollection)
  explicit TDBGridColumns(TZVclCustomDBGrid* grid = nullptr, TColumnClass columnClass = nullptr);

  TZVclCustomDBGrid* Grid() const { return fGrid; }
  TColumn* Add() { return static_cast<TColumn*>(TCollection::Add()); }
  TColumn* GetColumn(Integer index) const { return static_cast<TColumn*>(Items(index)); }
  TColumn* operator[](Integer index) const { return GetColumn(index); }
  void SetColumn(Integer index, TColumn* value) { SetItem(index, value); }

  TDBGridColumnsState State() const;
  void SetState(TDBGridColumnsState value);
  void RestoreDefaults();
  void RebuildColumns();

  // The columns' assigned, non-default properties (see the unit's stream
  // format in the source).
  void SaveToStream(rtl::TStream* s);
  void LoadFromStream(rtl::TStream* s);
  void SaveToFile(StringView fileName);
  void LoadFromFile(StringView fileName);

  // A default column (not stored), as the grid makes them for fields.
  TColumn* InternalAdd();

 protected:
  void Update(vcl::TCollectionItem* item) override;

 private:
  TZVclCustomDBGrid* fGrid;
};

// The reading direction of a column's text.
vcl::TBiDiMode ColumnBiDiMode(TColumn* column);

// --- the data link ---------------------------------------------------------------------

class TGridDataLink : public vcl::TDataLink {
  VCL_CLASS(TGridDataLink, vcl::TDataLink)
  explicit TGridDataLink(TZVclCustomDBGrid* grid = nullptr);
  ~TGridDataLink() override;

  TZVclCustomDBGrid* Grid() const { return fGrid; }
  void DetachGrid() { fGrid = nullptr; }
  Integer FieldCount() const { return fFieldCount; }
  // Always True; raises EInvalidGridOperation past the largest map.
  bool AddMapping(StringView fieldName);
  void ClearMapping();
  void Modified() { fModified = true; }
  bool IsModified() const { return fModified; }
  // Drops the user's text (reloading the cell), else cancels the data set.
  void Reset();
  TField* GetFields(Integer index) const;
  TField* Fields(Integer index) const { return GetFields(index); }
  Integer GetMappedIndex(Integer colIndex) const;
  bool DefaultFields() const;
  bool SparseMap() const { return fSparseMap; }
  void SetSparseMap(bool value) { fSparseMap = value; }
  void SetBufferCount(Integer value) override;

  static constexpr Integer MaxMapSize = 0x0FFFFFFF;

 protected:
  void ActiveChanged() override;
  void DataSetChanged() override;
  void DataSetScrolled(Integer distance) override;
  void EditingChanged() override;
  void FocusControl(TField** field) override;
  void LayoutChanged() override;
  void RecordChanged(TField* field) override;
  virtual bool RowFlagQuery() { return false; }

 public:
  // Writes the user's pending text to the field.
  void UpdateData() override;

 private:
  TZVclCustomDBGrid* fGrid;
  Integer fFieldCount = 0;
  std::vector<Integer> fFieldMap;
  bool fModified = false;
  bool fInUpdateData = false;
  bool fSparseMap = false;
};

// --- selected rows ------------------------------------------------------------------------

class TBookmarkList : public vcl::TBookmarkList {
 public:
  explicit TBookmarkList(TZVclCustomDBGrid* grid);

  TZVclCustomDBGrid* Grid() const { return fGrid; }
  bool Refresh();
  // Clears the list and notes the link's state (the grid calls it when its
  // link opens or closes).
  void SetLinkActive(bool value);
  bool LinkActive() const { return fLinkActive; }
  using vcl::TBookmarkList::CurrentRowBookmark;
  Integer CompareBookmarks(const TBookmark& a, const TBookmark& b);

 protected:
  void InvalidateAll() override;
  void InvalidateCurrentRow() override;

 private:
  TZVclCustomDBGrid* fGrid;
  bool fLinkActive = false;
};

// --- the data-aware grid (the part the columns and the link need) --------------------------

enum TDBGridOption : rtl::Byte {
  dgEditing, dgAlwaysShowEditor, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs,
  dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit, dgMultiSelect, dgTitleClick,
  dgTitleHotTrack, dgDisableColumnEditing, dgDisableSorting
};
using TDBGridOptions = rtl::TSet<TDBGridOption>;
inline const TDBGridOptions DefaultDBGridOptions{dgEditing,     dgTitles,         dgIndicator,     dgColumnResize,
                                                 dgColLines,    dgRowLines,       dgTabs,          dgConfirmDelete,
                                                 dgCancelOnExit, dgTitleClick,    dgTitleHotTrack};

using TDBGridClickEvent = rtl::TMethod<void(TColumn*)>;
using TDrawDataCellEvent = rtl::TMethod<void(TObject*, const TRect&, TField*, TGridDrawState)>;
using TDrawColumnCellEvent = rtl::TMethod<void(TObject*, const TRect&, Integer, TColumn*, TGridDrawState)>;

// Writes `text` into `rect` (filled with the canvas brush first) at the
// offsets (dx, dy) with the alignment; the text never reaches past
// `rightLimit`. Right-aligned text ends 3 pixels before the right edge.
void WriteCellText(vcl::TCanvas* canvas, TRect rect, Integer dx, Integer dy, StringView text, TAlignment alignment,
                   bool rightToLeft, Integer rightLimit);
// The caption rectangle of a title cell (room for a sort marker with
// gdSortMarker).
TRect ComputeTitleCaptionRect(vcl::TCanvas* canvas, const TRect& rect, TGridDrawState state, StringView caption,
                              TAlignment alignment);

// The indicator kinds a row can show.
enum TIndicatorKind : Integer { ikCurrent = 0, ikEdit = 1, ikInsert = 2, ikMultiDot = 3, ikMultiArrow = 4 };

// The drop-down list of a lookup field: the rows of the data set of its
// list source, each shown by its list field and known by its key field;
// the key value chooses the row shown selected.
class TDBLookupListBox : public TPopupListbox {
  VCL_CLASS(TDBLookupListBox, TPopupListbox)
  explicit TDBLookupListBox(vcl::TComponent* owner = nullptr) : TPopupListbox(owner) {}

  TDataSource* ListSource() const { return fListSource; }
  // Reads the rows of the source's data set (none without one).
  void SetListSource(TDataSource* value);
  const String& KeyField() const { return fKeyField; }
  void SetKeyField(StringView value) { fKeyField = String(value); }
  const String& ListField() const { return fListField; }
  void SetListField(StringView value) { fListField = String(value); }
  // The key of the selected row; Null with none selected.
  rtl::Variant KeyValue() const;
  void SetKeyValue(const rtl::Variant& value);
  Integer RowCount() const { return fRowCount; }
  void SetRowCount(Integer value) { fRowCount = value; }

 private:
  void LoadRows();

  TDataSource* fListSource = nullptr;
  String fKeyField, fListField;
  std::vector<rtl::Variant> fKeys;
  rtl::Variant fKeyValue;
  Integer fRowCount = 7;
};

// The data-aware grid's editor: its pick list comes from the column, its
// font and read-only state from the column too; a lookup field drops down
// the rows of its lookup data set and the choice goes to the key field.
class TDBGridInplaceEdit : public TZVclInplaceEditList {
  VCL_CLASS(TDBGridInplaceEdit, TZVclInplaceEditList)
  explicit TDBGridInplaceEdit(vcl::TComponent* owner = nullptr);
  void LoadCellContents() override;
  void DropDown() override;
  void CloseUp(bool accept) override;
  void DoEditButtonClick() override;
  // Made on first use.
  TDBLookupListBox* DataList() const { return fDataList; }
  bool UseDataList() const { return fUseDataList; }
  void SetUseDataList(bool value) { fUseDataList = value; }

 private:
  TDBLookupListBox* fDataList = nullptr;
  bool fUseDataList = false;
  TDataSource* fLookupSource = nullptr;
};

class TZVclCustomDBGrid : public TZVclCustomGrid, public vcl::IReadStateKeeper {
  VCL_CLASS(TZVclCustomDBGrid, TZVclCustomGrid)
  explicit TZVclCustomDBGrid(vcl::TComponent* owner = nullptr);
  ~TZVclCustomDBGrid() override;

  // A refused read puts back whether the columns follow the data set's
  // fields (a stream's Columns make them the form's own; written and read
  // back, they would stay so), the current column and the marks the read
  // dropped when it turned multi-selection off.
  std::function<void()> KeepReadState() override;

  TDBGridColumns* Columns() const { return fColumns; }
  void SetColumns(TDBGridColumns* value) { fColumns->Assign(value); }
  TGridDataLink* DataLink() const { return fDataLink; }
  TDataSource* DataSource() const { return fDataLink->DataSource(); }
  void SetDataSource(TDataSource* value);
  TBookmarkList* SelectedRows() const { return fBookmarks; }
  TDBGridOptions DBOptions() const { return fOptions; }
  void SetDBOptions(TDBGridOptions value);
  bool ReadOnly() const { return fReadOnly; }
  void SetReadOnly(bool value);
  vcl::TFont* TitleFont() const { return fTitleFont.get(); }
  void SetTitleFont(vcl::TFont* value);
  bool UpdateFields() const { return fUpdateFields; }
  void SetUpdateFields(bool value) { fUpdateFields = value; }
  bool LayoutFromDataset() const { return fLayoutFromDataset; }
  Integer VerticalRowPadding() const { return fVerticalRowPadding; }
  void SetVerticalRowPadding(Integer value);
  Integer FieldCount() const { return fDataLink->FieldCount(); }
  TField* GetFields(Integer fieldIndex) const { return fDataLink->GetFields(fieldIndex); }
  bool ValidFieldIndex(Integer fieldIndex) const { return fDataLink->GetMappedIndex(fieldIndex) != -1; }
  TField* SelectedField();
  void SetSelectedField(TField* value);
  Integer SelectedIndex() const { return RawToDataColumn(Col()); }
  void SetSelectedIndex(Integer value);
  Integer TitleOffset() const { return fTitleOffset; }
  Integer IndicatorOffset() const { return fIndicatorOffset; }
  TColor InternalColor() { return CellAreaColor(); }
  bool GetIsColumnFixed(Integer columnIndex) const { return DataToRawColumn(columnIndex) < FixedCols(); }

  Integer RawToDataColumn(Integer col) const { return col - fIndicatorOffset; }
  Integer DataToRawColumn(Integer col) const { return col + fIndicatorOffset; }

  // Layout brackets (see the source).
  void BeginLayout();
  void EndLayout();
  bool TryBeginLayout();
  void CancelLayout();
  // Leaves the layout to a queued message (one at a time) and cancels the
  // bracket open now.
  void DeferLayout();
  void InvalidateTitleRows();
  static constexpr vcl::UINT WM_DEFERRED_LAYOUT = vcl::WM_USER + 100;
  void LockUpdates() { ++fUpdateLock; }
  void UnlockUpdates() {
    if (fUpdateLock > 0) --fUpdateLock;
  }
  bool UpdatesLocked() const { return fUpdateLock > 0; }
  virtual void LayoutChanged();
  void RebuildLayout();
  void UpdateRowCount();
  virtual void UpdateColumnGeometry();

  // What the link reports.
  virtual void LinkActiveChanged(bool value);
  virtual void DataChanged();
  virtual void ScrollData(Integer distance);
  virtual void RecordChanged(TField* field);
  virtual void WriteEditTextToField();
  void InvalidateIndicator();
  virtual void RefreshVerticalScrollBar();
  bool IsRecordSelected(Integer record);
  void InvalidateSelectedRows();
  bool ScrollBarVisible() const { return fOldScrollBarVisible; }
  virtual bool TryAcquireFocus();
  // The current grid row follows the link's active record.
  void SyncCurrentRow();
  void MoveToColumn(Integer rawCol, Integer direction);

  // Editing and input.
  bool CanModifyField(TField* field);
  bool EditorAcceptsKey(rtl::Char key) override;
  bool CanEditorModify() override { return CanModifyField(SelectedField()); }
  String QueryEditText(Integer col, Integer row) override;
  void StoreEditText(Integer col, Integer row, const String& value) override { fEditText = value; }
  String QueryEditMask(Integer col, Integer row) override;
  Integer QueryEditLimit() override;
  TEditStyle QueryEditStyle(Integer col, Integer row) override;
  void KeyDown(Word& key, TShiftState shift) override;
  void KeyPress(rtl::Char& key) override;
  bool AcquireFocus() const { return fAcquireFocus; }
  void SetAcquireFocus(bool value) { fAcquireFocus = value; }
  // The confirmation before deleting rows; True to delete.
  virtual bool DeletePrompt();
  // The editor's button (or Ctrl+Enter in it): OnEditButtonClick, else the
  // popup grid of the selected column.
  virtual void EditButtonClick();
  // No position for ShowPopupEditor: the popup floats at the current cell.
  static constexpr Integer kNoPopupPosition = std::numeric_limits<Integer>::min();
  // A column over a nested data-set field shows the nested records in a
  // grid of this grid's class, owned by this grid and floating in a dock
  // form of its own at the screen point (x, y), or at the current cell.
  // A grid already showing those records is focused again instead. Other
  // columns show nothing.
  virtual void ShowPopupEditor(TColumn* column, Integer x = kNoPopupPosition, Integer y = kNoPopupPosition);
  // How the grid is dragged: a popup grid is dockable (dkDock) and starts
  // a drag from its top-left corner cell.
  vcl::TDragKind DragKind() const { return fDragKind; }
  void SetDragKind(vcl::TDragKind value) { fDragKind = value; }
  // The class of the form the grid floats in (nil: the floating dock form).
  vcl::TCustomFormClass FloatingDockSiteClass() const { return fFloatingDockSiteClass; }
  void SetFloatingDockSiteClass(vcl::TCustomFormClass value) { fFloatingDockSiteClass = value; }
  TDBGridClickEvent OnCellClick;
  TDBGridClickEvent OnTitleClick;
  rtl::TNotifyEvent OnColEnter;
  rtl::TNotifyEvent OnColExit;
  rtl::TNotifyEvent OnEditButtonClick;

  virtual TDBGridColumns* CreateColumns();
  virtual TGridDataLink* CreateDataLink();
  // Makes the column collection anew through CreateColumns: a descendant's
  // constructor calls it for its own kind of collection, which the base
  // constructor's call cannot make yet. The columns so far are dropped;
  // no layout runs (the grid has no window yet).
  void RecreateColumns();
  // Makes the data link anew through CreateDataLink, for the same reason,
  // and the selected-rows list with it (empty); a descendant's constructor
  // calls it before the grid has a data source or selected rows.
  void RecreateDataLink();

  // Drawing.
  void DefaultDrawDataCell(const TRect& rect, TField* field, TGridDrawState state);
  void DefaultDrawColumnCell(const TRect& rect, Integer dataCol, TColumn* column, TGridDrawState state);
  virtual String GetCellText(Integer row, Integer col);
  // A field's display text; the message of an error reading it. A lost
  // server connection passes to the caller, and from then on the grid
  // reads no field (the cells show empty) until its link opens again.
  String SafeFieldDisplayText(TField* field);
  TRect TitleTextRect(Integer col, const TRect& rect, TGridDrawState state);
  TRect TitleSpanRect(TColumn* column, Integer row, TColumn*& master);
  // The point lies on the expand button of an object field's title;
  // `column` is the title's column (nil off the titles).
  bool HitExpandButton(Integer x, Integer y, TColumn*& column);
  TDrawDataCellEvent OnDrawDataCell;
  TDrawColumnCellEvent OnDrawColumnCell;
  Integer IndicatorWidth() const { return fIndicatorWidth; }
  // The grid draws its own cells; the engine's drawing stays off.
  bool DefaultDrawing() const { return fDBDefaultDrawing; }
  void SetDefaultDrawing(bool value) {
    fDBDefaultDrawing = value;
    InvalidateAll();
  }

  // Columns that are showing, in collection order.
  const std::vector<TColumn*>& VisibleColumns() const { return fVisibleColumns; }

 protected:
  friend class TColumn;
  friend class TDBGridColumns;
  friend class TGridDataLink;
  void Notification(vcl::TComponent* component, vcl::TOperation operation) override;
  void Loaded() override;
  void CreateWnd() override;
  Integer CalcColWidthForText(Integer textLength, StringView caption, TObject* columnObj) override;
  bool MayShowEditor() override;
  void ColWidthsChanged() override;
  void ColumnMoved(Integer from, Integer to) override;
  virtual void BuildFieldMap();
  virtual Integer GetFixedColumnCount() { return fIndicatorOffset; }
  // Whether the person can mark rows (a layer with a switch of its own
  // answers by it).
  virtual bool MarksRows() const { return fOptions.Contains(dgMultiSelect); }
  // Drops the marks once a read turned multi-selection off; while the read
  // can still be refused they are kept aside (no copy) for it to put back.
  void DropMarksAfterRead();
  virtual Integer GetMinTitleRowHeight() { return 0; }
  virtual Integer GetMinDataRowHeight() { return DefaultRowHeight(); }
  virtual bool ActiveRowSelected() { return false; }
  void DrawGridCell(Integer col, Integer row, const TRect& rect, TGridDrawState state, bool flag) override;
  void PaintCellBackground(const TRect& rect, TColor color, TGridDrawState state, Integer col, Integer row,
                           TZtSortState sortState) override;
  void PaintSelectedCellBackground(const TRect& rect, TGridDrawState state, Integer col, Integer row) override;
  virtual TAlignment ColumnAlignment(Integer col);
  virtual void DrawStyleCellText(vcl::TCanvas* canvas, TRect textRect, String text, bool titleText,
                                 vcl::TTextFormat format);
  virtual String GetFieldDisplayText(TField* field) { return field->DisplayText(); }
  virtual bool IsCellHighlighted(Integer dataCol, Integer dataRow, StringView value, TGridDrawState state);
  virtual void GetRowIndicator(Integer row, const TRect& rect, Integer& kind) {}
  virtual void DrawRowIndicator(const TRect& rect, rtl::Char glyph, TColor fontColor, Integer x);
  // The indicator column is at least twice its width at 96 dpi: its images
  // come in double size.
  bool DoubleSizeIndicator() const;
  virtual void DrawRowIndicatorExtras(const TRect&) {}
  virtual TColor GetStyledTitleFontColor(TColumn*) { return vcl::clNone; }
  virtual TColor GetStyledTitleColor(TColumn*) { return vcl::clBtnFace; }
  virtual void DrawDataCell(const TRect& rect, TField* field, TGridDrawState state);
  virtual void DrawColumnCell(const TRect& rect, Integer dataCol, TColumn* column, TGridDrawState state);
  virtual void BeforeDrawColumnCell(const TRect&, Integer, TColumn*, TGridDrawState) {}
  virtual bool KeepsEditorOnRecordChange() { return false; }
  String fEditText;
  void WndProc(vcl::TMessage& message) override;
  bool DoMouseWheelDown(TShiftState shift, TPoint mousePos) override;
  bool DoMouseWheelUp(TShiftState shift, TPoint mousePos) override;
  void MouseDown(vcl::TMouseButton button, TShiftState shift, Integer x, Integer y) override;
  void MouseUp(vcl::TMouseButton button, TShiftState shift, Integer x, Integer y) override;
  virtual void CellClick(TColumn* column) {
    if (OnCellClick) OnCellClick(column);
  }
  virtual void TitleClick(TColumn* column) {
    if (fOptions.Contains(dgTitleClick) && OnTitleClick) OnTitleClick(column);
  }
  virtual void ColEnter() {
    if (OnColEnter) OnColEnter(this);
  }
  virtual void ColExit() {
    if (OnColExit) OnColExit(this);
  }
  void DoExit() override;
  TZVclInplaceEdit* NewInplaceEditor() override { return new TDBGridInplaceEdit(this); }
  void ChangeScale(Integer m, Integer d, bool isDpiChange) override;
  void InvalidateSelectionOnFocus(bool focused) override;
  void DoTopLeftChanged() override;
  void ScrollSelectionTimed(bool left, bool right, bool up, bool down) override;
  // A dockable grid is dragged as a dock drag (its floating form moves).
  void DoStartDrag(vcl::TDragObject*& dragObject) override;

 public:
  TMovedEvent OnColumnMoved;

 protected:

 private:
  void TitleFontChanged(TObject* sender);
  void WMVScroll(vcl::TMessage& m);
  // A right click over a column with a popup menu of automatic popup shows
  // that menu instead of the grid's; false when the column has none.
  bool ShowColumnPopupMenu(vcl::TMessage& m);
  void ClearSelection();
  void DoSelection(bool select, Integer direction, TShiftState shift);
  void NextRow(bool select, TShiftState shift);
  void PriorRow(bool select, TShiftState shift);
  void TabMove(bool goForward);
  bool InsertingUntouched();
  void MeasureRowHeights();
  void DoRebuildLayout();
  void DrawTitleCell(Integer col, Integer gridRow, TRect rect, TGridDrawState& state, bool flag);
  void CleanMixedColumns();
  void BindDefaultColumns();

  std::unique_ptr<vcl::TFont> fTitleFont;
  bool fReadOnly = false;
  bool fLayoutFromDataset = false;
  TDBGridOptions fOptions;
  rtl::Byte fTitleOffset = 1;
  rtl::Byte fIndicatorOffset = 1;
  Integer fIndicatorWidth = 17;
  rtl::Byte fUpdateLock = 0;
  rtl::Byte fLayoutLock = 0;
  bool fSelfChangingTitleFont = false;
  TGridDataLink* fDataLink = nullptr;
  TDBGridColumns* fColumns = nullptr;
  std::vector<TColumn*> fVisibleColumns;
  TBookmarkList* fBookmarks = nullptr;
  // dgMultiSelect went off while a stream was read: the marks go in Loaded.
  bool fSelectionDropPending = false;
  // Where a read in progress keeps the marks it dropped (KeepReadState).
  std::weak_ptr<vcl::TBookmarkList> fMarksAside;
  Integer fVerticalRowPadding = 7;
  bool fUpdateFields = true;
  Integer fSelRow = 0;
  bool fDBDefaultDrawing = true;
  bool fAcquireFocus = true;
  bool fSelecting = false;
  bool fInColExit = false;
  TBookmark fSelectionAnchor;
  TGridRect fSelectionOnKillFocus{-1, -1, -1, -1};
  bool fOldScrollBarVisible = false;
  bool fConnectionLost = false;
  rtl::Cardinal fLastScrollTime = 0;
  vcl::TDragKind fDragKind = vcl::dkDrag;
  vcl::TCustomFormClass fFloatingDockSiteClass;
  std::unique_ptr<vcl::TDragDockObject> fDockDrag;
  // Frees the popup grids this grid owns (last first).
  void FreePopupGrids();
};

class TZVclDBGrid : public TZVclCustomDBGrid {
  VCL_CLASS(TZVclDBGrid, TZVclCustomDBGrid)
  explicit TZVclDBGrid(vcl::TComponent* owner = nullptr) : TZVclCustomDBGrid(owner) {}
};

}  // namespace zt
