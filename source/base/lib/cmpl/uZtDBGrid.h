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
#include <functional>
#include <memory>
#include <vector>

#include "base/lib/Core/iBusinessObjects.h"
#include "base/lib/Core/iDataSet.h"
#include "base/lib/Core/uDataCol.h"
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
#include "platform/rtl/RtlLists.h"
#include "zt/zrl/iGenericsSpecializedCollections.h"

namespace zt {

class TMemoryRecord;
class TRxMemoryData;
class TZtDBGrid;
class TZtDataDataSet;
class TZtDataItem;
struct IZtValueList;
struct IZtProfiler;

// The marker of a data set that pages its rows in: it keeps the grid's
// selection itself, is never walked by record number and hands out no
// data items.
using IPagingDataSet = IZtDataSetKeepsGridSelection;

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

class TZtDBGrid : public TZCLDBGrid, public virtual IZtGridToColumnConnector, public virtual IZtGrid {
  VCL_CLASS(TZtDBGrid, TZCLDBGrid)

 public:
  ZT_INTERFACE_TABLE(TZCLDBGrid, IZtGrid, IZtGridToColumnConnector)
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
    // one and a radio item when `radio`; nil without the layout.
    vcl::TMenuItem* NewKeptLayoutItem(IZtGridLayout* layout, IZtGridLayout* active, bool radio,
                                      rtl::TNotifyEvent click);
    TZtDBGrid* fGrid;
    TZtColumn* fCurrentCol = nullptr;
    IPtr<IZtContext> fContext;
  };

  // The lines the grid sorts record identifiers with.
  using TZtTypedStringList = TZtDBGridTypedStringList;

  explicit TZtDBGrid(vcl::TComponent* owner = nullptr);
  ~TZtDBGrid() override;
  TZtTitleMenu* GetTitleMenu();
  // The items of `parentMenu` replaced by copies of the title menu's
  // column-layout items (caption, hint, click and check), so that another
  // menu offers the layouts too.
  void AddTitleMenuColumnItems(vcl::TMenuItem* parentMenu);
  TZtRebuildTitleMenuEvent AfterRebuildTitleMenu;

  TZtDBGridColumns* Columns() const { return static_cast<TZtDBGridColumns*>(TZCLDBGrid::Columns()); }
  TZtDBGridOptions ZtOptions() const { return fZtOptions; }
  void SetZtOptions(TZtDBGridOptions value) { fZtOptions = value; }
  bool ShowMemorySortingMenu() const { return fShowMemorySortingMenu; }
  void SetShowMemorySortingMenu(bool value) { fShowMemorySortingMenu = value; }
  bool SuppressTitleColumnsSeparators() const { return fSuppressTitleColumnsSeparators; }
  void SetSuppressTitleColumnsSeparators(bool value) { fSuppressTitleColumnsSeparators = value; }
  // Kept for the forms that store it; the grid itself does not read it.
  bool NoAutoColumnRestore() const { return fNoAutoColumnRestore; }
  void SetNoAutoColumnRestore(bool value) { fNoAutoColumnRestore = value; }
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
  // The selected rows' bookmarks in data-set order, kept until the
  // selection or the data set changes. The data set's position may move.
  const std::vector<TBookmark>& GetSortedSelectedRows();
  void DropSortedSelectedRows() { fSortedSelectedRowsValid = false; }
  // True while one of the grid's own walks moves the data set's cursor. The
  // walks add and delete no record, so the selection needs no check against
  // the data set when the data set reports its change at the walk's end.
  bool InCursorWalk() const { return fCursorWalks > 0; }

  // --- delete and find -----------------------------------------------------------------
  // The current record, or every selected row after one question.
  void DoDelete();
  // The bulk delete's question when the data set objects to deleting a
  // row: Yes deletes, No keeps the row, Cancel keeps it and ends the
  // delete; an answer given for all rows is not asked again.
  void ValidateDeleteForSelected(TZtDataDataSet* dataSet, const String& msg, bool& perform);
  // The host's find dialog for this grid, in the context of the grid's
  // object space, with the fields OnGetAdditionalFieldsForFindDialog adds.
  // The host's find dialog for the grid; `onlyWhereOffered` (a key): where
  // the host makes none, nothing happens instead of the interface error.
  void FindValueInGrid(bool onlyWhereOffered = false);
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
  // The file is written in a folder of the process's own that only its
  // user may enter, and stays there until the process ends (the
  // spreadsheet application may read it after the grid is gone). When
  // nothing opens it, at once or as the desktop's opener reports on ending,
  // "Nebol nájdený žiaden tabuľkový procesor." is told with the file's
  // name. More rows than a sheet holds raise before any row is read.
  void ExportData(bool withQuestion, Integer limit);
  // The import type and number format of each entry of the names list.
  std::vector<TZtExportColumn> ExportColumns(rtl::TStrings* names, TDataSet* dataSet);
  // The desktop's application opened for the file; false when none was
  // (a failure the desktop reports later is told then).
  virtual bool OpenExportFile(StringView path);
  String GetFieldCellText(TField* field, TDataSet* dataSet);

  // --- row walks by ID over framework data sets ---------------------------------------------
  // The rows are reached by their IDs (SeekID): the IDs of the selected
  // rows in data-set order, or the current row's, collected into `list`
  // first. A grid over another kind of data set walks by bookmarks. The
  // selection, when there was one, is chosen again by the IDs afterwards;
  // the position and the left column are restored, also on failure.
  // The IDs of the selected rows in data-set order; the current row's when
  // none is selected. Nothing without a framework data set or a list.
  void FillSortedStringsFromSelectedRows(rtl::TStrings* list);
  // nil: every row; no member: none (0); else the rows whose IDs the
  // members hold. A first member that is no string key raises. The number
  // of selected rows.
  Integer SelectRowsFromParams(TZtParameters* params);
  // Through the data set's own row selector when it has one (the position
  // kept), else by walking it: the rows with the IDs (all when none are
  // given) selected, or the selection inverted. The number of selected
  // rows.
  Integer SelectRowsInCommonNotSequencedDataSet(rtl::TStrings* list);
  Integer InvertSelectedRowsInCommonNotSequencedDataSet();
  // The selected rows whose IDs the members hold unselected; nil: all
  // rows (as UnSelectRows()), no member: nothing (0). The number of rows
  // still selected.
  Integer UnSelectRows(TZtParameters* params);
  // The data item a bookmark names; nil when the data set holds none.
  // Raises on a paging data set.
  TZtDataItem* DataItem(const TBookmark& bookmark);
  // The row ID of a bookmark; empty for a bookmark of no row. Raises the
  // invalid-cast error without a framework data set.
  String GetID(const TBookmark& bookmark);
  // The IDs of the selected rows in the selection's order, the current
  // row's when none is selected.
  IPtr<IZtValueList> GetSelectedIDs();
  // One string member per selected row, holding its ID.
  void SelectedToParam(TZtParameter* param);
  // --- lists from rows for the host -------------------------------------------------------
  // Over a framework data set; a paging data set raises ENotSupportedException
  // ("Method %s is not supported on PagingDataSet") where data items are
  // needed. Every list is cleared first, except the monikers' sorted form,
  // which appends. `useRowSelect`: the current row stands for an empty
  // selection. The unsorted forms follow the selection's order, the
  // sorted ones the data set's.
  void CheckNotPagingDataSet(StringView methodName);
  void FillListFromCurrentRow(IZtDataItemList* list);
  void FillListFromCurrentRow(rtl::TStrings* list);
  void FillListFromCurrentRow(IZtList<String>* list);
  void FillListFromSelectedRows(IZtDataItemList* list, bool useRowSelect);
  void FillListFromSelectedRows(rtl::TList* list, bool useRowSelect);
  void FillListFromSelectedRows(IZtList<String>* list, bool useRowSelect);
  void FillListFromSelectedRows(IZtHashSet<String>* list, bool useRowSelect);
  void FillListFromSelectedRows(IZtBookmarkList* list, bool useRowSelect);
  void FillListFromSelectedRows(IZtListOfMonikers* list, bool useRowSelect);
  // The IDs joined by ";".
  void FillStringFromSelectedRows(String& text, bool useRowSelect);
  void FillStringsFromSelectedRows(rtl::TStrings* list) { FillListFromSelectedRows(list, true); }
  void FillSortedListFromSelectedRows(rtl::TList* list);
  void FillSortedListFromSelectedRows(IZtDataItemList* list);
  void FillSortedListFromSelectedRows(IZtBookmarkList* list);
  void FillSortedListFromSelectedRows(rtl::TStrings* list);
  void FillSortedListFromSelectedRows(IZtList<String>* list);
  void FillSortedListFromSelectedRows(IZtListOfMonikers* list);
  // The current row alone when `activeDetail` or nothing is selected, else
  // the selected rows in data-set order.
  IPtr<IZtDataItemList> GetSelectedOrCurrentRows(bool activeDetail);
  // The component area's profiler of the grid's application context; nil
  // when the context has no profiler service.
  virtual IPtr<IZtProfiler> GetProfiler();
  // The start and the end of a long operation, told to the profiler with
  // the grid's class name and `method`.
  void ProfileEnter(StringView method);
  void ProfileExit(StringView method);
  // The text rows on the clipboard; nothing without a framework data set.
  void SaveDataToClipboard(bool withQuestion, Integer limit);
  void SaveDataToClipboardSequenced(rtl::TStrings* list, bool withQuestion, Integer limit);
  void SaveDataToClipboardNotSequenced(rtl::TStrings* list, bool withQuestion, Integer limit);
  // The text rows as one item of `list` (cleared first); `withColumnHeading`
  // 0 leaves the title line out, 2 gives the column names alone, one item
  // each. `selectRowsAgain` selects the rows walked afterwards, also the
  // current one when none was selected.
  void SaveDataToStrings(bool withQuestion, Integer withColumnHeading, bool selectRowsAgain, bool showWaitWin,
                         Integer limit, rtl::TStrings* list);
  void SaveDataToStringsSequenced(rtl::TStrings* ids, bool withQuestion, Integer withColumnHeading,
                                  bool selectRowsAgain, bool showWaitWin, Integer limit, rtl::TStrings* list);
  void SaveDataToStringsNotSequenced(rtl::TStrings* ids, bool withQuestion, Integer withColumnHeading,
                                     bool selectRowsAgain, bool showWaitWin, Integer limit, rtl::TStrings* list);
  // The export's walks. A data set that narrows itself to given row IDs
  // (IZtAllowedRowsDataSet) is read whole with the IDs as its filter in
  // the variant that is not sequenced.
  void ExportDataSequenced(rtl::TStrings* list, bool withQuestion, Integer limit);
  void ExportDataNotSequenced(rtl::TStrings* list, bool withQuestion, Integer limit);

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
  // The window shows its vertical scroll bar: false while the bar is
  // flagged invisible or has no area, and for a grid that cannot have a
  // window (no parent); asking makes the window when it can.
  bool ScrollBarVerticalIsVisible();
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
  // Nil when the columns no longer hold it (cleared, rebuilt, reassigned).
  TColumn* ImageColumn() const;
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
  // Over an object data set: whether the business class has a key named
  // `sortField` whose expression is `itemName` (ignoring case).
  bool IsSortKeyExpression(StringView sortField, StringView itemName);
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
  void CreateChannel() override;
  void DropChannel();

  // --- hints -------------------------------------------------------------------------------
  // Off: only titles hint (their column's hint, else its caption); on: data
  // cells too, through OnShowCellHint.
  bool ShowCellHint() const { return fShowCellHint; }
  void SetShowCellHint(bool value) { fShowCellHint = value; }
  TZtOnShowCellHint OnShowCellHint;

  // --- the multi-selection button's texts ---------------------------------------------------
  // The grid only keeps them. At design time a text that is blank (white
  // space and control characters only) is kept empty, and switching
  // MultiSelect off empties both.
  const String& MultiSelectButtonCaption() const { return fMultiSelectButtonCaption; }
  void SetMultiSelectButtonCaption(const String& value);
  const String& MultiSelectButtonHint() const { return fMultiSelectButtonHint; }
  void SetMultiSelectButtonHint(const String& value);

  // --- what the columns ask --------------------------------------------------------------
  void DefaultDrawColumnCell(const TRect& rect, Integer dataCol, TColumn* column, TGridDrawState state) override {
    TZCLDBGrid::DefaultDrawColumnCell(rect, dataCol, column, state);
  }
  bool Focused() override { return TZCLDBGrid::Focused(); }
  bool GetIsColumnFixed(Integer index) override { return TZCLDBGrid::GetIsColumnFixed(index); }
  TGridDataLink* GetDataLink() override { return DataLink(); }
  IPtr<IZtObjectSpace> GetObjectSpace() override { return ObjectSpace(); }
  // The evaluator of the expression columns, made on first use: a
  // field-list evaluator while the data set is a memory data set, an object
  // evaluator otherwise. A data set of the other kind later gets a new one
  // of its kind, which takes over the report channel (chosen when the
  // grid's data link gets its data set).
  TZtQREvaluator* GetEvaluator() override;
  TZtQREvaluator* Evaluator() { return GetEvaluator(); }
  vcl::TColor GetColor() override { return Color(); }
  vcl::TCanvas* GetCanvas() override { return Canvas(); }
  vcl::TComponentState GetComponentState() override { return ComponentState(); }
  Integer GetRow() override { return Row(); }
  vcl::TComponent* GetInstance() override { return this; }
  Integer GetActiveRecord() override { return DataLink()->ActiveRecord(); }
  TDataSet* GetDataSet() override { return DataLink()->DataSet(); }
  void WndProc(vcl::TMessage& message) override;

 protected:
  TZCLCell* CreateCell() override { return new TZtCell(this); }
  // One more while the image column leads.
  Integer GetFixedColumnCount() override { return TZCLDBGrid::GetFixedColumnCount() + (ImageColumn() ? 1 : 0); }
  TGridDataLink* CreateDataLink() override { return new TZtDBGridDataLink(this); }
  // The widths changed: the layout manager hears of it.
  void ColWidthsChanged() override;
  void Notification(vcl::TComponent* component, vcl::TOperation operation) override;
  void Loaded() override;
  void ScrollData(Integer distance) override;
  void DataChanged() override;
  // The data set came or went: the evaluator and the two-field columns'
  // fields follow it.
  void LinkActiveChanged(bool value) override;
  // Nothing while painting is disabled or once the connection to the
  // application server was found lost while painting.
  void Paint() override;
  void DrawCell(Integer col, Integer row, const TRect& rect, TGridDrawState state) override;
  void GetRowIndicator(Integer row, const TRect& rect, Integer& kind) override;
  // In the system look the row marks are the grids' shared glyphs
  // (ZtGridIndicatorImages); under a style and at double size, the base's.
  void DrawRowIndicator(const TRect& rect, rtl::Char glyph, vcl::TColor fontColor, Integer x) override;
  String GetFieldDisplayText(TField* field) override;
  TAlignment ColumnAlignment(Integer col) override;
  // A title's text with its shadow; other texts as the base draws them.
  void DrawStyleCellText(vcl::TCanvas* canvas, TRect textRect, String text, bool titleText,
                         vcl::TTextFormat format) override;
  bool KeepsEditorOnRecordChange() override { return true; }
  Integer VertEdgeSize() override { return 4; }
  // By the process's grid display settings: vertical lines when asked for,
  // rows of 30 (title) and 25 pixels, or 25 and 20 in the smaller mode.
  bool DrawsVertLines() override;
  Integer GetMinTitleRowHeight() override;
  Integer GetMinDataRowHeight() override;
  bool CanGridAcceptKey(Word key, TShiftState shift) override;
  void MouseDown(vcl::TMouseButton button, TShiftState shift, Integer x, Integer y) override;
  void MouseMove(TShiftState shift, Integer x, Integer y) override;
  void MouseUp(vcl::TMouseButton button, TShiftState shift, Integer x, Integer y) override;
  void TitleClick(TColumn* column) override;
  void DrawColumnCell(const TRect& rect, Integer dataCol, TColumn* column, TGridDrawState state) override;

 private:
  void SelectedRowsChanged(TObject* sender);
  // Empties the selection; a large one gives its memory back.
  void ClearSelectedRows();
  void MoveAndSelectSequenced(bool select, Integer delta, rtl::Byte mode, bool range, TShiftState shift);
  void MoveNotSequenced(Integer delta, rtl::Byte kind);
  void MoveAndSelectNotSequenced(Integer delta, rtl::Byte mode, TShiftState shift);
  void MoveRowUp(bool select, rtl::Byte mode, bool range, TShiftState shift);
  void MoveRowDown(bool select, rtl::Byte mode, bool range, TShiftState shift);
  // Ctrl+C and Ctrl+Insert: the selected rows (or the current one) to the
  // clipboard, when the user may copy lists.
  void CopyRowsToClipboard();
  // Marks (mode 2) or toggles (mode 1) the current record.
  void MarkCurrent(rtl::Byte mode, bool state);
  void RepaintAfterMove();
  // The first field name of a "$first$second" column, the field name, or
  // the identificator of an active extender's column.
  String CopyNameOf(TColumn* column);
  // What the export writes: the file and its writer, made once the
  // columns are known; a sheet not written to its end takes its file away.
  struct TZtExportSheet {
    String Path;
    std::unique_ptr<TZtSheetWriter> Writer;
    void Open(std::vector<TZtExportColumn> columns, const std::vector<String>& titles);
    ~TZtExportSheet();
  };
  // The walk of the copy and the export: the title line and the lines of
  // the selected rows (or the current one), the grid restored after it.
  String RowsText(bool withQuestion, Integer limit, StringView waitText, TZtExportSheet* sheet, bool& done);
  // How a field's cell is read from a memory data set's record.
  enum TZtStoredKind : Byte {
    skNone, skAnsi, skWide, skSmallint, skWord, skInteger, skLargeint, skFloat, skDate, skTime, skDateTime,
    skBoolean
  };
  // Where the cells of a text line come from: the names list looked up
  // once for a whole walk. An entry with neither field nor column (a
  // column that names nothing, a field the data set lacks) gives an empty
  // cell, so that the cells after it stay under their titles.
  struct TZtRowSource {
    TField* Field = nullptr;
    TZtColumn* Column = nullptr;
    vcl::TNumericField* Numeric = nullptr;
    // An integer field (its value an Int64, never a float's).
    bool IsInteger = false;
    // A date, time or date-and-time field, and which.
    bool Date = false;
    TZtExportDateKind DateKind = ZtExportDate;
    // A number field's format without its commas, taken once per walk
    // (empty: the general format).
    String NumberFormat;
    // A Boolean field's texts, quoted as the copy writes them (set by
    // RecordsToRead).
    String TrueCell, FalseCell;
    // Set by RecordsToRead: how the cell is read, and where the field's
    // value lies in a record.
    TZtStoredKind Stored = skNone;
    Integer StoredOffset = -1;
  };
  // Also takes the data set's protection for the walk.
  std::vector<TZtRowSource> RowSourcesOf(rtl::TStrings* names, TDataSet* dataSet);
  // The column of an active extender with the identificator; nil for none.
  TZtColumn* ExtenderColumnOf(StringView id);
  void AppendDataRowLine(String& text, const std::vector<TZtRowSource>& sources, TDataSet* dataSet,
                         std::vector<TZtMultiLineCell>* multiLineCells, Integer& row);
  // The same row as cells of the sheet: texts as they are, numbers,
  // integers and dates as values, values of expression columns.
  void AppendDataRowCells(TZtSheetWriter& sheet, const std::vector<TZtRowSource>& sources, TDataSet* dataSet);
  // The title line's cells; `names` receives the names list.
  std::vector<String> DataTitleCells(rtl::TStrings* names, TDataSet* dataSet);
  // An expression column's value for the data set's current row, numbers
  // without thousands marks (its display mask without commas meanwhile).
  static String ExtenderValue(TZtColumn* column, TDataSet* dataSet);
  // The same; `number` gets the number the value shows when the value is
  // a number its display mask wrote (with a text, a percent sign or
  // parentheses about it), and `shown` says whether it is one.
  static String ExtenderValue(TZtColumn* column, TDataSet* dataSet, bool& shown, double& number);
  // Brings the current record back to the grid row it showed on, `offset`
  // rows under the top (-1: nothing to do), as far as the data set lets
  // the rows around it be shown; the scroll handlers stand aside.
  void RestoreViewOffset(Integer offset);
  // `numeric`: the field as a number field, or nil; `numberFormat` its
  // format as written (NumberFormatOf).
  void AppendFieldCellText(String& out, TField* field, vcl::TNumericField* numeric, bool integer,
                           StringView numberFormat, IZtDatasetDataProtection* protection);
  // The field's display format without its commas; empty for none (the
  // general format).
  static String NumberFormatOf(vcl::TNumericField* numeric);
  // A number's cell (its TAB included) in the format as written: in the
  // general format (empty) by its significant digits.
  static void AppendNumberCell(String& out, double value, StringView numberFormat);
  // An integer's cell: every digit, in the format as written where that
  // keeps them.
  static void AppendIntegerCell(String& out, Int64 value, StringView numberFormat);
  // A number field's value as its cell (its TAB included): an integer and
  // a decimal with every digit they hold, never through a float.
  static void AppendNumberFieldCell(String& out, TField* field, bool integer, StringView numberFormat);
  // The memory data set under the grid when a walk over its rows may read
  // the cells of `sources` from its records instead of moving its cursor
  // (each source's way of reading is set then); nil when it may not.
  TRxMemoryData* RecordsToRead(TDataSet* dataSet, std::vector<TZtRowSource>& sources);
  // The records that the members of `selection` name, in table order;
  // false when some member names no record.
  static bool SelectedRecords(TRxMemoryData* data, const vcl::TBookmarkList& selection,
                              std::vector<TMemoryRecord*>& records);
  // A record's line as AppendDataRowLine writes it for the cursor there;
  // `texts` keeps the texts of dates, times and Booleans for the walk.
  struct TZtStoredTexts;
  static void AppendStoredRowLine(String& text, const TMemoryRecord* record,
                                  const std::vector<TZtRowSource>& sources, TZtStoredTexts& texts);
  IPtr<IZtDatasetDataProtection> fRowProtection;
  // The first column the text rows take: the image column stays out.
  Integer FirstTextColumn() const { return ImageColumn() ? 1 : 0; }
  void ImagesChange(TObject* sender);
  void UpdateGridImageColumn();
  // A "$first$second" column's two texts in one cell; the first alone for
  // a name without its second field, nothing without a first.
  void DrawTwoFieldCell(const TRect& rect, TColumn* column);
  // The fields of a two-field column, looked up once per paint pass (and
  // again when the columns or the data set change); nil where the name
  // has none.
  struct TZtTwoFields {
    TColumn* Column = nullptr;
    TField* First = nullptr;
    TField* Second = nullptr;
  };
  std::vector<TZtTwoFields> fTwoFields;
  // A field the painting needs by name: nil, told once (see
  // ReportMissingField), when the data set has none of that name.
  TField* PaintedField(StringView name);
  // Writes once per data set and name, to the grid painting's log, that a
  // column names a field the data set lacks; its cells stay empty.
  void ReportMissingField(StringView name);
  std::vector<String> fMissingFields;
  // The evaluator's kind: a field-list evaluator (memory data sets).
  bool fFieldListEvaluator = false;
  // The evaluator of the kind `dataSet` needs: the present one, or a new
  // one that takes over the report channel.
  void ChooseEvaluator(TDataSet* dataSet);
  String fImageFieldName;
  vcl::TCustomImageList* fImages = nullptr;
  std::unique_ptr<vcl::TChangeLink> fImageChangeLink;
  // The image column by its ID in the columns, which no later column
  // shares: a column freed with its collection leaves no pointer behind.
  Integer fImageColumnID = -1;
  // The image field, looked up once per paint pass like the two-field
  // columns' fields.
  TField* fImageField = nullptr;
  bool fImageFieldKnown = false;
  TField* ImageField();

  // Held by the grid's own walks over the data set's cursor (InCursorWalk).
  class TCursorWalk {
   public:
    explicit TCursorWalk(TZtDBGrid& grid) : fGrid(grid) { ++fGrid.fCursorWalks; }
    ~TCursorWalk() { --fGrid.fCursorWalks; }
    TCursorWalk(const TCursorWalk&) = delete;
    TCursorWalk& operator=(const TCursorWalk&) = delete;

   private:
    TZtDBGrid& fGrid;
  };
  Integer fCursorWalks = 0;

  std::vector<TBookmark> fSortedSelectedRows;
  bool fSortedSelectedRowsValid = false;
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
  bool fNoAutoColumnRestore = false;
  std::unique_ptr<TZtAutoConfirmationMaster> fDeleteAutoConfirmation;
  String fActualConfirmationObjectName;
  bool fCancelDeleteSelected = false;
  std::unique_ptr<TZtSorterManager> fSorterManager;
  TZtColumn* fCurrentGridCol = nullptr;
  Integer fPressedColIndex = -1;
  std::unique_ptr<TZtDBGridPainter> fPainter;
  std::unique_ptr<TZtQREvaluator> fEvaluator;
  TZtTitleMenu* fTitleMenu = nullptr;
  TZtInfoGridPanel* fInfoGridPanel = nullptr;
  IPtr<IZtGridManager> fColumnsMgr;
  TZtGridIdentification fGridIdentification;
  Integer fDisableCheckColumnsDefinitionCounter = 0;
  bool fShowCellHint = false;
  TColumn* fHintColumn = nullptr;
  String fMultiSelectButtonCaption;
  String fMultiSelectButtonHint;
  String DesignTimeTrimmed(const String& value) const;
  void SequencedVerticalScrollBar();
  // The application context of the grid's object space, else the top one.
  IPtr<IZtApplicationContext> AppContext();
  void HintMouseMove(vcl::TMessage& message);
  // The data items of the selected rows in the selection's order (the
  // current row's when none is selected and `useRowSelect`), or in the
  // data set's order (the current row's when none is selected).
  std::vector<TZtDataItem*> SelectedItems(StringView method, bool useRowSelect);
  std::vector<TZtDataItem*> SortedSelectedItems(StringView method);
  // The selected rows' IDs in the selection's order; the current row's
  // when none is selected and `useRowSelect`.
  std::vector<String> SelectedRowIDs(bool useRowSelect);
  IPtr<IZtProfiler> fProfiler;
  bool fProfilerAsked = false;
  bool fDisconnectedFromAppServer = false;
  // What differs between the walks by row ID.
  struct TZtIdWalk {
    String WaitText;  // empty: no wait window
    bool Heading = true;
    bool NamesOnly = false;
    bool Reselect = false;  // select the walked IDs again, selection or not
    bool Filtered = false;
    TZtExportSheet* Sheet = nullptr;
  };
  // The walk by row ID (`ids` filled first); false when the question was
  // answered No or the grid has no framework data set. `names` receives
  // the names list when given.
  bool IdRowsText(rtl::TStrings* ids, bool sequenced, bool withQuestion, Integer limit, const TZtIdWalk& walk,
                  String& text, rtl::TStrings* names = nullptr);
  // Every row of a data set narrowed to `ids` given to `appendRow` at its
  // turn, the data set's own filter put back.
  void AllowedRowsWalk(TZtDataDataSet* dataSet, rtl::TStrings* ids, const std::function<void()>& appendRow,
                       bool wait);
  void SaveDataToClipboardWalk(rtl::TStrings* list, bool sequenced, bool withQuestion, Integer limit);
  void SaveDataToStringsWalk(rtl::TStrings* ids, bool sequenced, bool withQuestion, Integer withColumnHeading,
                             bool selectRowsAgain, bool showWaitWin, Integer limit, rtl::TStrings* list);
  void ExportRows(rtl::TStrings* list, bool sequenced, bool withQuestion, Integer limit);
  // Finishes the sheet (telling once of cells cut to a cell's size or with
  // characters replaced) and has the desktop open it.
  void WriteAndOpenExport(TZtExportSheet& sheet);
  bool fColDefsAreSiteIndependent = false;
  IPtr<IZtGridManager> NewHostColumnsMgr();
  bool fSuppressSelectedCountRefresh = false;
  bool InfoPanelPaging();
  Integer InfoPanelRecordCount();
  Integer InfoPanelRecordPosition();
};

// Unit start-up and shut-down: the grid's classes for streams, the sort-arrow
// images and the grid's scrolling style hook.
void InitializeZtDBGrid();
void FinalizeZtDBGrid();

}  // namespace zt
