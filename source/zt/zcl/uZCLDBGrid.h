// The framework's styled DB grid over the data-aware grid.
//
// Every data row is painted in one of seven record-state colours (current
// record or not, multi-selected or not, grid focused or not, greyed as
// read-only) taken from the style service's named colours; grid lines, fixed
// cells, titles and the frame take named colours too. Rows get a 5-pixel
// edge strip left and right and minimum heights (25 for data, 30 for the
// title). Multi-selection is this layer's own switch (`MultiSelect`), kept
// outside the base option set: Ctrl+click toggles the current record. Cell
// colours can be changed by `OnGetCellParams` / `OnGetCellProps`, title
// buttons learn their sort marker through `GetBtnParams`. The wheel moves one
// row per notch (Ctrl+wheel one column); the popup menu stays away from the
// titles when they are buttons; while the named log "GridPaintMsg" is active
// the grid traces its messages into it.
#pragma once

#include <memory>
#include <optional>

#include "platform/rtl/RtlVariant.h"
#include "zt/zcl/uDBGridColors.h"
#include "zt/zvcl/uVclDBGrids.h"

namespace zt {

// Sort state of a title button; smDown and smUp: the column takes part in
// the current sort.
enum TSortMarker : rtl::Byte { smNone, smDown, smUp, smNA };

using TGetBtnParamsEvent =
    rtl::TMethod<void(TObject*, TField*, vcl::TFont*, vcl::TColor&, TSortMarker&, bool)>;
using TGetCellPropsEvent = rtl::TMethod<void(TObject*, TField*, vcl::TFont*, vcl::TColor&)>;
using TGetCellParamsEvent = rtl::TMethod<void(TObject*, TField*, vcl::TFont*, vcl::TColor&, bool)>;

class TZCLDBGrid;
class TZCLImageList;
class TZtCustomLog;

// One registered image list, looked up when made (through the style context
// when a GUI project set one, else the top context): a grid makes one per
// paint and draws its row indicators from it row by row.
class TZCLGridListImages {
 public:
  explicit TZCLGridListImages(StringView listName);
  // Draws image `index` centred in `area`; false when the list or the image
  // is not there.
  bool Draw(vcl::TCanvas* canvas, Integer index, const TRect& area) const;

 private:
  TZCLImageList* fList = nullptr;
};

// An empty step between the data-aware grid and the styled grid.
class TZCLCustDBGrid : public TZVclDBGrid {
  VCL_CLASS(TZCLCustDBGrid, TZVclDBGrid)
  explicit TZCLCustDBGrid(vcl::TComponent* owner = nullptr) : TZVclDBGrid(owner) {}
};

// The styled grid's column collection: a change of the whole collection
// outside loading ends with a layout pass of the grid.
class TZCLDBGridColumns : public TDBGridColumns {
  VCL_CLASS(TZCLDBGridColumns, TDBGridColumns)
  explicit TZCLDBGridColumns(TZVclCustomDBGrid* grid = nullptr, TColumnClass columnClass = nullptr)
      : TDBGridColumns(grid, columnClass) {}

 protected:
  void Update(vcl::TCollectionItem* item) override;
};

class TZCLDBGrid : public TZCLCustDBGrid {
  VCL_CLASS(TZCLDBGrid, TZCLCustDBGrid)

 public:
  // The cell object: the record-state colour logic of one grid. A
  // descendant grid substitutes its own through `CreateCell`.
  class TZCLCell {
   public:
    explicit TZCLCell(TZCLDBGrid* grid);
    virtual ~TZCLCell();

    // Sets brush, pen and font colours of the canvas by the record state of
    // the data row; always False, so that the base applies no highlight of
    // its own. Without an active link nothing changes.
    bool Highlight(Integer dataCol, Integer dataRow, StringView value, TGridDrawState state);
    vcl::TColor GetHighlightBackgroundColor(bool rowIsActual, bool rowIsSelected);
    vcl::TColor GetHighlightFontColor(bool rowIsActual, bool rowIsSelected);
    // Loads both tables unless loaded; the colour getters ask for them.
    void InitColors();
    bool ColorsInitialized() const { return fColorsInitialized; }
    // The next use loads the tables again. The grid's paint starts with it,
    // so that its rows follow a change of the style's colours.
    void ForgetColors() { fColorsInitialized = false; }
    bool RowSelected(Integer dataRow);
    bool RecordSelected(Integer dataRow);
    void DoGetBtnParams(TField* field, vcl::TColor& background, TSortMarker& sortMarker, bool isDown);
    void GridGetBtnParams(TColumn* column, vcl::TFont* font, vcl::TColor& background, TSortMarker& sortMarker,
                          bool isDown);
    bool GridFocused();
    vcl::TCanvas* GridCanvas();
    TGridDataLink* GridDataLink();
    Integer GridFixedCols();
    Integer GridFixedRows();
    bool GridReadOnly();
    Integer GridRow();
    bool GridTitleButtons();
    Integer GridTitleOffset();
    // False under an active custom style; else the grid's GreyIfReadOnly.
    bool GridGreyIfReadOnly();
    TZCLDBGrid* Grid() const { return fGrid; }
    TZtDBGridFontColors* FontColors() const { return fFontColors.get(); }
    TZtDBGridBackgroundColors* BackgroundColors() const { return fBackgroundColors.get(); }

   private:
    // The table entry (1..7) of a row state.
    Integer EntryFor(bool rowIsActual, bool rowIsSelected, bool forFont);

    TZCLDBGrid* fGrid;
    std::unique_ptr<TZtDBGridFontColors> fFontColors;
    std::unique_ptr<TZtDBGridBackgroundColors> fBackgroundColors;
    bool fColorsInitialized = false;
  };

  explicit TZCLDBGrid(vcl::TComponent* owner = nullptr);
  ~TZCLDBGrid() override;

  // The base options with dgMultiSelect when `MultiSelect` is on; writing
  // moves dgMultiSelect into `MultiSelect` and the rest into the base.
  TDBGridOptions DBOptions() const;
  void SetDBOptions(TDBGridOptions value);
  bool MultiSelect() const { return fMultiSelect; }
  // Switching off clears the selected rows (while a stream is read, once
  // the read is through).
  virtual void SetMultiSelect(bool value);
  Integer RowsHeight() const { return DefaultRowHeight(); }
  void SetRowsHeight(Integer value);
  bool TitleButtons() const { return fTitleButtons; }
  void SetTitleButtons(bool value);
  bool SuppressIndicatorColumn() const { return fSuppressIndicatorColumn; }
  void SetSuppressIndicatorColumn(bool value) { fSuppressIndicatorColumn = value; }
  bool IgnoreRestoreHighlightColor() const { return fIgnoreRestoreHighlightColor; }
  void SetIgnoreRestoreHighlightColor(bool value) { fIgnoreRestoreHighlightColor = value; }
  bool LastFindingValueInGridSuccessful = false;

  // Number of selected rows while multi-selecting over an active link.
  Integer SelCount();
  Integer EdgeHorizontal() { return HorzEdgeSize(); }
  Integer EdgeVertical() { return VertEdgeSize(); }
  // Height of the title rows with their lines.
  Integer FixedRowsHeight();
  // Moves to the record whose field equals the value (exact, case kept)
  // and brings it up to visible row `position` when it lies below it.
  bool Locate(StringView field, const rtl::Variant& value, Integer position);
  // The column of grid column `index` (indicator counted); nil outside the
  // columns or while the link is inactive.
  TColumn* GetColumnAt(Integer index);
  // Sort marker and colours of a title button; empty here.
  virtual void GetBtnParams(TColumn* column, vcl::TFont* font, vcl::TColor& background, TSortMarker& sortMarker,
                            bool isDown);
  // The cell object, made by `CreateCell` on first use.
  TZCLCell* Cell();
  TColumn* PressedCol() const { return fPressedCol; }
  bool RowHighlight() const { return fRowHighlight; }
  bool Pressed() const { return fPressed; }
  Integer DrawCellRow() const { return fDrawCellRow; }

  TGetBtnParamsEvent OnGetBtnParams;
  TGetCellPropsEvent OnGetCellProps;
  TGetCellParamsEvent OnGetCellParams;
  rtl::TNotifyEvent OnTopLeftChanged;

  void WndProc(vcl::TMessage& message) override;

 protected:
  void Loaded() override;
  bool MayShowEditor() override;
  void DrawCell(Integer col, Integer row, const TRect& rect, TGridDrawState state) override;
  vcl::TColor EmptyAreaColor() override;
  Integer HorzEdgeSize() override { return 5; }
  void PaintRowEdge(const TRect& rect, Integer row, bool left, Integer lineWidth) override;
  bool HasSelectionFrame() override { return false; }
  vcl::TColor SelectionFrameColor() override;
  vcl::TColor SelectionHighlightColor() override;
  vcl::TColor ThemedLineColor() override;
  vcl::TColor ThemedCellColor() override;
  vcl::TColor ThemedFixedLineColor() override;
  vcl::TColor ThemedFixedCellColor() override;
  bool IsCellHighlighted(Integer dataCol, Integer dataRow, StringView value, TGridDrawState state) override;
  bool ActiveRowSelected() override;
  void DrawRowIndicator(const TRect& rect, rtl::Char glyph, vcl::TColor fontColor, Integer x) override;
  void DrawRowIndicatorExtras(const TRect& rect) override;
  vcl::TColor GetStyledTitleFontColor(TColumn* column) override;
  vcl::TColor GetStyledTitleColor(TColumn* column) override;
  Integer GetMinTitleRowHeight() override { return 30; }
  Integer GetMinDataRowHeight() override { return 25; }
  void MouseDown(vcl::TMouseButton button, TShiftState shift, Integer x, Integer y) override;
  void DoTopLeftChanged() override;
  TDBGridColumns* CreateColumns() override;
  void BeforeDrawColumnCell(const TRect& rect, Integer dataCol, TColumn* column, TGridDrawState state) override;
  virtual void DoGetCellParams(TField* field, vcl::TFont* font, vcl::TColor& background, bool highlight);
  virtual TZCLCell* CreateCell();
  // Draws glyph `index` of the indicator images centred in the rectangle.
  void DrawIndicatorGlyph(const TRect& rect, Integer index);
  void Paint() override;
  bool MarksRows() const override { return fMultiSelect; }

  bool fTitleButtons = false;
  bool fRowHighlight = true;
  bool fMultiSelect = false;
  // Multi-select went off while a stream was read: the marks go in Loaded.
  bool fSelectionDropPending = false;
  TColumn* fPressedCol = nullptr;
  bool fPressed = false;

 private:
  // Wheel notches become Up/Down keys (Ctrl: a column); false when the
  // message was dropped.
  void PreprocessWheelMessage(vcl::TMessage& message);
  void ContextMenuOverTitles(vcl::TMessage& message);
  void ApplySuppressIndicatorColumn();
  void TracedWndProc(vcl::TMessage& message, TZtCustomLog* log);
  void TracedPaint(vcl::TMessage& message, TZtCustomLog* log);

  Integer fDrawCellRow = 0;
  std::unique_ptr<TZCLCell> fCell;
  Integer fNumberMessage = 0;
  bool fIgnoreRestoreHighlightColor = false;
  bool fSuppressIndicatorColumn = false;
  // The indicator images while a paint runs.
  std::optional<TZCLGridListImages> fIndicatorImages;
};

// Publishes the styled grid's properties and events for component streams
// (the classes are registered by the product grid's unit); run by the unit
// list.
void InitializeZCLDBGrid();
void FinalizeZCLDBGrid();

}  // namespace zt
