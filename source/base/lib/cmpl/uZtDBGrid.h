// The framework DB grid: the styled DB grid with multi-selection that works
// on data sets walked by record number (sequenced) and on others, Shift and
// Shift+Ctrl range selection from the keyboard, lists of the selected rows,
// bulk delete with its confirmation, clipboard copy as tab-separated text,
// sort markers in the titles and sorting in memory by a title click.
//
// Every operation that walks rows comes in a Sequenced and a NotSequenced
// variant; the one without that ending chooses by `IsDataSetSequenced`.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "base/lib/Core/iDataSet.h"
#include "base/lib/Core/iObjectSpaces.h"
#include "base/lib/Core/uFileUtils.h"
#include "base/lib/Core/iZRLDataSetSorter.h"
#include "base/lib/Core/uEvalObj.h"
#include "base/lib/cmpl/iZtGridComponents.h"
#include "base/lib/cmpl/uZtAutoConfirmation.h"
#include "base/lib/cmpl/uZtDBGridColumns.h"
#include "base/lib/cmpl/uZtDBGridPainter.h"
#include "base/lib/cmpl/uZtDBGridUtils.h"
#include "base/lib/cmpl/uZtInfoGridPanel.h"
#include "base/lib/cmpl/uZtPopupMenu.h"
#include "base/lib/cmpl/uZtSpreadsheetExport.h"
#include "platform/graphics/GfxBitmap.h"
#include "platform/graphics/GfxImageList.h"

namespace zt {

class TZtDBGrid;

enum TZtDBGridOption : rtl::Byte { zgoAllowDelete };
using TZtDBGridOptions = rtl::TSet<TZtDBGridOption>;
enum TZtHowToSelectCommonDataSet : rtl::Byte { hsAll, hsInverse };

using TZtDbGridAfterSelectionChangedEvent = rtl::TMethod<void(TObject*, rtl::TStrings*)>;
using TZtOnAcceptKeyEvent = rtl::TMethod<void(Word, TShiftState, bool&)>;
using TZtRebuildTitleMenuEvent = rtl::TMethod<void(TZtPopupMenu*, TColumn*)>;
// Names of fields beyond the grid's columns that the find dialog offers.
using TZtGetAdditionalFieldsForFindDialog = rtl::TMethod<void(TObject*, String&)>;

inline constexpr char16_t SZtTitleMenuSortAscending[] = u"Triediť vzostupne";
inline constexpr char16_t SZtTitleMenuSortDescending[] = u"Triediť zostupne";
inline constexpr char16_t SZtTitleMenuHideColumn[] = u"Skryť tento stĺpec";
inline constexpr char16_t SZtTitleMenuLayouts[] = u"Zobrazenie stĺpcov";
inline constexpr char16_t SZtTitleMenuGlobal[] = u"(globálna)";
inline constexpr char16_t SZtTitleMenuDefault[] = u"(východiskové)";
inline constexpr char16_t SZtTitleMenuColumnEditor[] = u"Editor stĺpcov";
inline constexpr char16_t SZtTitleMenuSortDialog[] = u"Nastaviť triedenie";

// Class ID under which the object factory makes the host's column-layout
// manager.
inline constexpr TGUID CLSID_ZtGridColumnsManager = TGUID::Parse("{22D38CFF-0433-4335-A5AD-BCD850E5A762}");

// The grid's identity for column layouts.
struct TZtGridIdentification {
  rtl::Byte GridIdentificator = 0;
  TGUID GridID{};
  TGUID BOCLSID{};
  String Name;
};

using TZtOnShowCellHint = rtl::TMethod<void(String&, Integer, Integer)>;
using TDBGridOnCanVisibleColumnEvent = rtl::TMethod<bool(TColumn*)>;

// The message that clicks a title by column index (WParam).
inline constexpr vcl::UINT ZM_TITLEPRESS = 0x443B;

class TZtDBGrid : public TZCLDBGrid, public IZtGridToColumnConnector, public virtual IZtGrid {
  VCL_CLASS(TZtDBGrid, TZCLDBGrid)

 public:
  ZT_INTERFACE_TABLE(TZCLDBGrid, IZtGrid)
  // The grid's cell object: decides whether a title cell shows a sort
  // marker and which.
  class TZtCell : public TZCLCell {
   public:
    explicit TZtCell(TZtDBGrid* grid) : TZCLCell(grid), fZtGrid(grid) {}
    // Only fixed title cells of data columns of a grid with title buttons
    // and sorting show a marker, and never smNA; a shown marker adds
    // gdSortMarker to the state, and the sort state follows the marker.
    // The canvas brush takes the title's background.
    void GetSortProperties(TColumn* column, bool pressed, bool& showMarker, TZtSortState& sortState,
                           TSortMarker& marker, TField* field, TGridDrawState& state, Integer col, Integer row);

   private:
    TZtDBGrid* fZtGrid;
  };

  // Sorting in memory through the data set's own sorter.
  class TZtSorterManager : public rtl::TObject {
   public:
    explicit TZtSorterManager(TZtDBGrid* grid) : fGrid(grid) {}
    ZT_SCRIPTING_MEMBERS
    // The grid's data set as a sorter; nil when it cannot sort.
    IPtr<IZRLDataSetSort> Sorter();
    // The column's field name; for a column without one whose extender is
    // active, what the extender evaluates.
    String GetFieldFromColumn(TColumn* column);

   private:
    TZtDBGrid* fGrid;
  };

  // The menu of a right click on a title: sorting by the clicked column.
  // Column layouts need a layout manager, which this grid has not, so the
  // menu offers what sorting the data set allows.
  class TZtTitleMenu : public TZtPopupMenu {
    VCL_CLASS(TZtTitleMenu, TZtPopupMenu)
    explicit TZtTitleMenu(vcl::TComponent* owner = nullptr);
    // The column under the screen point, the items for it, and the menu.
    void Show(Integer x, Integer y, bool colIsFixed);
    void RebuildMenus(bool colIsFixed);
    // AfterRebuildTitleMenu first; shown only when it has items.
    void Popup(Integer x, Integer y) override;
    IPtr<IZRLDataSetSort> GetSorter();
    TZtColumn* CurrentCol() const { return fCurrentCol; }
    void SetCurrentCol(TZtColumn* value) { fCurrentCol = value; }
    // The context the memory order-by dialog runs in.
    void InitContext(IZtContext* context) { fContext = context; }

   private:
    void SortClick(TObject* sender);
    void LayoutClick(TObject* sender);
    void VolatileLayoutClick(TObject* sender);
    void CloseLayoutClick(TObject* sender);
    void UnsavedLayoutClick(TObject* sender);
    void FactoryLayoutClick(TObject* sender);
    void EditorClick(TObject* sender);
    void HideColumnClick(TObject* sender);
    void MemorySortClick(TObject* sender);
    // The host's order-by dialog over the data set's dynamic SQL.
    void DynSQLSortClick(TObject* sender);
    // The item of a kept layout ("name .."), checked when it is the active
    // one; nil without the layout.
    vcl::TMenuItem* NewKeptLayoutItem(IZtGridLayout* layout, IZtGridLayout* active, rtl::TNotifyEvent click);
    TZtDBGrid* fGrid;
    TZtColumn* fCurrentCol = nullptr;
    IPtr<IZtContext> fContext;
  };

  // The lines the grid sorts record identifiers with.
  using TZtTypedStringList = TZtDBGridTypedStringList;

  explicit TZtDBGrid(vcl::TComponent* owner = nullptr);
  ~TZtDBGrid() override;
  TZtTitleMenu* GetTitleMenu();
  TZtRebuildTitleMenuEvent AfterRebuildTitleMenu;

  TZtDBGridColumns* Columns() const { return static_cast<TZtDBGridColumns*>(TZCLDBGrid::Columns()); }
  TZtDBGridOptions ZtOptions() const { return fZtOptions; }
  void SetZtOptions(TZtDBGridOptions value) { fZtOptions = value; }
  bool ShowMemorySortingMenu() const { return fShowMemorySortingMenu; }
  void SetShowMemorySortingMenu(bool value) { fShowMemorySortingMenu = value; }
  bool SuppressTitleColumnsSeparators() const { return fSuppressTitleColumnsSeparators; }
  void SetSuppressTitleColumnsSeparators(bool value) { fSuppressTitleColumnsSeparators = value; }
  TGridCoord MouseCell() const { return fMouseCell; }
  TPoint MouseCoordinates() const { return fMouseCoordinates; }
  TZtDbGridAfterSelectionChangedEvent AfterSelectionChanged;
  TZtOnAcceptKeyEvent OnAcceptKey;

  // --- data-set tests ---------------------------------------------------------------
  bool IsDataDataSetDriven();
  bool IsDataSetDriven();
  bool IsDataDataSetDrivenForMark() { return IsDataSetDriven(); }
  // Raises without a data source or data set.
  bool IsDataSetSequenced();

  // --- selection -------------------------------------------------------------------------
  // "" or an empty list: all rows; else the rows whose IDs are listed
  // (separated by ";"). The number of selected rows.
  Integer SelectRows(StringView rows);
  Integer SelectRows(rtl::TStrings* rows);
  Integer SelectRowsSequenced(rtl::TStrings* rows);
  Integer SelectRowsNotSequenced(rtl::TStrings* rows);
  Integer SelectRowsInCommonDataSet(TZtHowToSelectCommonDataSet how, rtl::TStrings* list);
  // Every selected row unselected; the number of rows still selected
  // (see the source for data sets without IDs).
  Integer UnSelectRows();
  void InvertSelectedRows();
  void SelectAll() { SelectRows(nullptr); }
  void UnselectAll() { UnSelectRows(); }
  bool CheckSelectedRows() { return SelectedRows()->Count() > 0; }
  // One AfterSelectionChanged for all the changes inside the bracket.
  void BeginSelectedRowsChange() { ++fBeginEndSelectedRowsChangeCounter; }
  void EndSelectedRowsChange();
  void DoSelectedRowsChange();
  bool ActiveRowSelected() override;

  // --- lists from rows -------------------------------------------------------------------
  // The bookmarks of the selected rows in data-set order; the current
  // row's when none is selected. The data set's position may move.
  void FillSortedListFromSelectedRows(std::vector<TBookmark>& list);
  // The selected bookmarks in the selection's order; the current one when
  // none is selected and `useRowSelect`.
  void FillListFromSelectedRows(std::vector<TBookmark>& list, bool useRowSelect);
  // The selected rows' record numbers (1-based, data-set order) as text;
  // the current row's when none is selected and `useRowSelect`.
  void FillListFromSelectedRows(rtl::TStrings* list, bool useRowSelect);

  // --- keys, mouse, bookmarks ---------------------------------------------------------------
  void KeyDown(Word& key, TShiftState shift) override;
  // True when the key was not handled and goes on to the inherited keys.
  bool KeyDownSequenced(Word& key, TShiftState shift);
  bool KeyDownNotSequenced(Word& key, TShiftState shift);
  bool GotoNextBookmark();
  bool GotoPrevBookmark();
  // The selected rows' bookmarks in data-set order, with the current
  // record's while a walk starts from a record that is not selected; kept
  // until the selection or the data set changes. The data set's position
  // may move.
  const std::vector<TBookmark>& GetSortedSelectedRows();
  void DropSortedSelectedRows() { fSortedSelectedRowsValid = false; }

  // --- delete and find -----------------------------------------------------------------
  // The current record, or every selected row after one question.
  void DoDelete();
  // The host's find dialog for this grid, in the context of the grid's
  // object space, with the fields OnGetAdditionalFieldsForFindDialog adds.
  void FindValueInGrid();
  TZtGetAdditionalFieldsForFindDialog OnGetAdditionalFieldsForFindDialog;
  // The object space found from OnGetObjectSpace (asked first), the grid
  // and its data source; nil when none has one.
  IPtr<IZtObjectSpace> ObjectSpace();
  TZtOnGetObjectSpaceEvent OnGetObjectSpace;

  // --- clipboard and text rows ----------------------------------------------------------
  // The selected rows (or the current one) as tab-separated text with a
  // title line; with `withQuestion`, more than `limit` rows ask first.
  void SaveDataToClipboard2(bool withQuestion, Integer limit);
  String DataText2(bool withQuestion, Integer limit, bool& done);
  void CopyCellContentToClipboard();
  String GetDataTitleLine(rtl::TStrings* names, TDataSet* dataSet);
  String GetDataRowLine(rtl::TStrings* names, TDataSet* dataSet);
  // With `multiLineCells`, a cell whose text holds CR LF is written on one
  // line and its full text listed under its sheet column and `row`; `row`
  // counts the lines.
  String GetDataRowLine(rtl::TStrings* names, TDataSet* dataSet, std::vector<TZtMultiLineCell>* multiLineCells,
                        Integer& row);
  String FlattenMultiLineCell(StringView lineText, StringView valueText,
                              std::vector<TZtMultiLineCell>* multiLineCells, Integer row, Integer col);

  // --- spreadsheet export ----------------------------------------------------------------
  // The selected rows (or the current one) as a spreadsheet file that the
  // desktop's spreadsheet application opens; with `withQuestion`, more than
  // `limit` rows ask first. Without a data source or data set it raises.
  // "Nebol nájdený žiaden tabuľkový procesor." when nothing opens the file;
  // an opened file stays while the grid lives.
  void ExportData(bool withQuestion, Integer limit);
  // The import type and number format of each entry of the names list.
  std::vector<TZtExportColumn> ExportColumns(rtl::TStrings* names, TDataSet* dataSet);
  // The desktop's application opened for the file; false when none was.
  virtual bool OpenExportFile(StringView path);
  String GetFieldCellText(TField* field, TDataSet* dataSet);

  // --- column layouts ---------------------------------------------------------------------
  // The column-layout manager: the host's (made by the object factory)
  // once the grid has an object space, the no-op one until then and at
  // design time.
  IPtr<IZtGridManager> ColumnsMgr() { return GetColumnsMgr(); }
  virtual IPtr<IZtGridManager> GetColumnsMgr();
  TDBGridColumns* GetColumns() override { return Columns(); }
  TGUID GetGridID() override { return fGridIdentification.GridID; }
  void SetGridID(const TGUID& value);
  // The identity as GUID text in braces, and in the packed form.
  String GridID() const;
  String GridIDPacked() const;
  TZtGridIdentification GridIdentification() const { return fGridIdentification; }
  // Stored (and the manager reset) only when the GridID differs.
  void SetGridIdentification(const TZtGridIdentification& value);
  bool GetColDefsAreSiteIndependent() override { return fColDefsAreSiteIndependent; }
  void SetColDefsAreSiteIndependent(bool value);

  // --- the record-count panel ------------------------------------------------------------
  TZtInfoGridPanel* InfoGridPanel() const { return fInfoGridPanel; }
  // Binds the panel (nil unbinds): it follows the grid's multi-selection,
  // asks the grid for counts, and is refreshed with every repaint, record
  // move and selection change.
  void SetInfoGridPanel(TZtInfoGridPanel* value);
  void RefreshInfoGridPanel();
  void SetSuppressSelectedCountRefresh(bool value) { fSuppressSelectedCountRefresh = value; }
  void SetMultiSelect(bool value) override;
  void Invalidate() override;

  // --- the image column -------------------------------------------------------------------------
  // While both are set (not at design time), an extra fixed column without
  // field leads the columns; its cells show the image whose 1-based index
  // the field `ImageFieldName` gives (0 none, past the last the last one).
  // Copied and exported rows leave it out.
  const String& ImageFieldName() const { return fImageFieldName; }
  void SetImageFieldName(StringView value);
  vcl::TCustomImageList* Images() const { return fImages; }
  void SetImages(vcl::TCustomImageList* value);
  TColumn* ImageColumn() const { return fImageColumn; }
  void DrawImage(vcl::TCanvas* canvas, TRect rect, Integer index, bool isFixed);

  // --- drawing ---------------------------------------------------------------------------------
  void DisablePaint() { ++fPaintCounter; }
  void EnablePaint();
  void InvalidateSortMarker(TGridCoord coord);
  TZtDBGridPainter* Painter() const { return fPainter.get(); }

  // --- title click and sorting -----------------------------------------------------------
  void GetBtnParams(TColumn* column, vcl::TFont* font, vcl::TColor& background, TSortMarker& sortMarker,
                    bool isDown) override;
  void CheckTitleButton(Integer col, Integer row, bool& enabled);
  TZRLDatasetSorting NewSortOrder(IZRLSort* sorter, StringView field);
  bool IsSameSortField(StringView sortField, StringView itemName);
  TZtSorterManager* GetSorterManager();
  TZtCell* GetZtCell() { return static_cast<TZtCell*>(Cell()); }
  Integer PressedColIndex() const { return fPressedColIndex; }

  TDBGridColumns* CreateColumns() override;
  void LayoutChanged() override;

  // --- columns by field name ----------------------------------------------------------------
  // The first column whose field name equals `fieldName` ignoring case;
  // an assertion fails when there is none.
  TColumn* GetColumnByFieldName(StringView fieldName);
  // The first such column deleted; nothing when none.
  void DeleteColumnByFieldName(StringView fieldName);
  void DropColumn(StringView columnFieldName);
  // Every column whose field name, or its extender's field name, is one of
  // the names exactly: deleted, or hidden.
  void DeleteColumnsByFieldNames(const std::vector<String>& fieldNames);
  void HideColumnsByFieldNames(const std::vector<String>& fieldNames);
  // OnCanVisibleColumn's answer; true without a handler.
  bool CanVisibleColumn(TColumn* column);
  TDBGridOnCanVisibleColumnEvent OnCanVisibleColumn;
  // While disabled (nesting), width changes do not tell the layout manager.
  void DisableCheckColumnsDefinition() { ++fDisableCheckColumnsDefinitionCounter; }
  void EnableCheckColumnsDefinition();
  // The manager told of changed columns, then OnChangeColumnsDefinition.
  void CheckColumnsDefinition();
  rtl::TNotifyEvent OnChangeColumnsDefinition;

  // --- report channel --------------------------------------------------------------------
  // A channel of the application's registry for the evaluator (nothing
  // without an object space); the one before is dropped first.
  void CreateChannel();
  void DropChannel();

  // --- hints -------------------------------------------------------------------------------
  // Off: only titles hint (their column's hint, else its caption); on: data
  // cells too, through OnShowCellHint.
  bool ShowCellHint() const { return fShowCellHint; }
  void SetShowCellHint(bool value) { fShowCellHint = value; }
  TZtOnShowCellHint OnShowCellHint;

  // --- what the columns ask --------------------------------------------------------------
  void DefaultDrawColumnCell(const TRect& rect, Integer dataCol, TColumn* column, TGridDrawState state) override {
    TZCLDBGrid::DefaultDrawColumnCell(rect, dataCol, column, state);
  }
  bool Focused() override { return TZCLDBGrid::Focused(); }
  bool GetIsColumnFixed(Integer index) const override { return TZCLDBGrid::GetIsColumnFixed(index); }
  TGridDataLink* GetDataLink() const override { return DataLink(); }
  // The evaluator of the expression columns, made on first use.
  TZtObjectEvaluator* GetEvaluator() override;
  TZtObjectEvaluator* Evaluator() { return GetEvaluator(); }
  vcl::TColor GetColor() const override { return Color(); }
  vcl::TCanvas* GetCanvas() override { return Canvas(); }
  vcl::TComponentState GetComponentState() const override { return ComponentState(); }
  Integer GetRow() const override { return Row(); }
  Integer GetActiveRecord() const override { return DataLink()->ActiveRecord(); }
  TDataSet* GetDataSet() const override { return DataLink()->DataSet(); }
  void WndProc(vcl::TMessage& message) override;

 protected:
  TZCLCell* CreateCell() override { return new TZtCell(this); }
  // One more while the image column leads.
  Integer GetFixedColumnCount() override { return TZCLDBGrid::GetFixedColumnCount() + (fImageColumn ? 1 : 0); }
  TGridDataLink* CreateDataLink() override { return new TZtDBGridDataLink(this); }
  // The widths changed: the layout manager hears of it.
  void ColWidthsChanged() override;
  void Notification(vcl::TComponent* component, vcl::TOperation operation) override;
  void Loaded() override;
  void ScrollData(Integer distance) override;
  void DataChanged() override;
  void Paint() override;
  void DrawCell(Integer col, Integer row, const TRect& rect, TGridDrawState state) override;
  void GetRowIndicator(Integer row, const TRect& rect, Integer& kind) override;
  String GetFieldDisplayText(TField* field) override;
  TAlignment ColumnAlignment(Integer col) override;
  bool KeepsEditorOnRecordChange() override { return true; }
  Integer VertEdgeSize() override { return 4; }
  bool CanGridAcceptKey(Word key, TShiftState shift) override;
  void MouseDown(vcl::TMouseButton button, TShiftState shift, Integer x, Integer y) override;
  void MouseMove(TShiftState shift, Integer x, Integer y) override;
  void MouseUp(vcl::TMouseButton button, TShiftState shift, Integer x, Integer y) override;
  void TitleClick(TColumn* column) override;
  void DrawColumnCell(const TRect& rect, Integer dataCol, TColumn* column, TGridDrawState state) override;

 private:
  void SelectedRowsChanged(TObject* sender);
  void MoveAndSelectSequenced(bool select, Integer delta, rtl::Byte mode, bool range, TShiftState shift);
  void MoveNotSequenced(Integer delta, rtl::Byte kind);
  void MoveAndSelectNotSequenced(Integer delta, rtl::Byte mode, TShiftState shift);
  void MoveRowUp(bool select, rtl::Byte mode, bool range, TShiftState shift);
  void MoveRowDown(bool select, rtl::Byte mode, bool range, TShiftState shift);
  // Marks (mode 2) or toggles (mode 1) the current record.
  void MarkCurrent(rtl::Byte mode, bool state);
  void RepaintAfterMove();
  // The first field name of a "$first$second" column, the field name, or
  // the identificator of an active extender's column.
  String CopyNameOf(TColumn* column);
  // What the export needs beside the text.
  struct TZtExportSheet {
    std::vector<TZtMultiLineCell> MultiLineCells;
    std::vector<TZtExportColumn> Columns;
  };
  // The walk of the copy and the export: the title line and the lines of
  // the selected rows (or the current one), the grid restored after it.
  String RowsText(bool withQuestion, Integer limit, StringView waitText, TZtExportSheet* sheet, bool& done);
  std::vector<IPtr<IZtTempFile>> fExportFiles;
  // Where the cells of a text line come from: the names list looked up
  // once for a whole walk.
  struct TZtRowSource {
    TField* Field = nullptr;
    TZtColumn* Column = nullptr;
    vcl::TNumericField* Numeric = nullptr;
    // A number field's format without its commas, taken once per walk.
    String NumberFormat;
    bool Gap = false;
  };
  // Also takes the data set's protection for the walk.
  std::vector<TZtRowSource> RowSourcesOf(rtl::TStrings* names, TDataSet* dataSet);
  void AppendDataRowLine(String& text, const std::vector<TZtRowSource>& sources, TDataSet* dataSet,
                         std::vector<TZtMultiLineCell>* multiLineCells, Integer& row);
  // `numeric`: the field as a number field, or nil; `numberFormat` its
  // format as written (NumberFormatOf).
  void AppendFieldCellText(String& out, TField* field, vcl::TNumericField* numeric, StringView numberFormat,
                           IZtDatasetDataProtection* protection);
  static String NumberFormatOf(vcl::TNumericField* numeric);
  IPtr<IZtDatasetDataProtection> fRowProtection;
  // The first column the text rows take: the image column stays out.
  Integer FirstTextColumn() const { return fImageColumn ? 1 : 0; }
  void ImagesChange(TObject* sender);
  void UpdateGridImageColumn();
  String fImageFieldName;
  vcl::TCustomImageList* fImages = nullptr;
  std::unique_ptr<vcl::TChangeLink> fImageChangeLink;
  TColumn* fImageColumn = nullptr;

  std::vector<TBookmark> fSortedSelectedRows;
  bool fSortedSelectedRowsValid = false;
  bool fAddActualBookmartToSortedSelectedRows = false;
  // The next (or previous) selected row from the current one; false when
  // there is none.
  bool GotoSelectedBookmark(bool forward);
  Integer fAnchorRecNo = 0;
  TBookmark fAnchorBookmark;
  bool fLastSelection = false;
  Integer fLastSelectionDirection = 0;
  TBookmark fLastSelectionBookmark;
  TShiftState fLastShift;
  rtl::TNotifyEvent fOldOnSelectedRowsChange;
  Integer fBeginEndSelectedRowsChangeCounter = 0;
  Integer fSelectedRowsChangeCounter = 0;
  TGridCoord fMouseCell{-1, -1};
  bool fMouseCellPainted = false;
  TZtDBGridOptions fZtOptions{zgoAllowDelete};
  TPoint fMouseCoordinates;
  Integer fPaintCounter = 0;
  bool fShowMemorySortingMenu = true;
  bool fSuppressTitleColumnsSeparators = false;
  std::unique_ptr<TZtAutoConfirmationMaster> fDeleteAutoConfirmation;
  String fActualConfirmationObjectName;
  bool fCancelDeleteSelected = false;
  std::unique_ptr<TZtSorterManager> fSorterManager;
  TZtColumn* fCurrentGridCol = nullptr;
  Integer fPressedColIndex = -1;
  std::unique_ptr<TZtDBGridPainter> fPainter;
  std::unique_ptr<TZtObjectEvaluator> fEvaluator;
  TZtTitleMenu* fTitleMenu = nullptr;
  TZtInfoGridPanel* fInfoGridPanel = nullptr;
  IPtr<IZtGridManager> fColumnsMgr;
  TZtGridIdentification fGridIdentification;
  Integer fDisableCheckColumnsDefinitionCounter = 0;
  bool fShowCellHint = false;
  TColumn* fHintColumn = nullptr;
  // The application context of the grid's object space, else the top one.
  IPtr<IZtApplicationContext> AppContext();
  void HintMouseMove(vcl::TMessage& message);
  bool fColDefsAreSiteIndependent = false;
  IPtr<IZtGridManager> NewHostColumnsMgr();
  bool fSuppressSelectedCountRefresh = false;
  bool InfoPanelPaging() { return false; }
  Integer InfoPanelRecordCount();
  Integer InfoPanelRecordPosition();
};

// Unit start-up and shut-down: the grid's classes for streams, the sort-arrow
// images and the grid's scrolling style hook.
void InitializeZtDBGrid();
void FinalizeZtDBGrid();

}  // namespace zt
