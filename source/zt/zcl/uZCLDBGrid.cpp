#include "zt/zcl/uZCLDBGrid.h"

#include <type_traits>
#include <typeinfo>
#include <utility>

#include "platform/graphics/GfxBitmap.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlTypInfo.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclControls.h"
#include "platform/vcl/VclMessages.h"
#include "platform/vcl/VclStdCtrls.h"
#include "zt/zcl/iImageListACe.h"
#include "zt/zcl/iVeltoStylesACe.h"
#include "zt/zcl/iZRLStyle.h"
#include "zt/zcl/uHelperTBitMap.h"
#include "zt/zcl/uHelperTWinControl.h"
#include "zt/zcl/uZCLImageList.h"
#include "zt/zrl/iAppContext.h"
#include "zt/zrl/uZRLLogs.h"

namespace zt {

using vcl::TColor;

namespace {

void ZclGridDrawCentred(vcl::TCanvas* canvas, vcl::TBitmap* picture, const TRect& area) {
  canvas->Draw(area.Left + (area.Width() - picture->Width()) / 2, area.Top + (area.Height() - picture->Height()) / 2,
               picture);
}

bool ZclGridCustomStyle() { return vcl::TStyleManager::Enabled() && vcl::TStyleManager::IsCustomStyleActive(); }

// The indicator glyphs drawn here when no image list "GridIndicators" is
// registered: 9 x 7 pixels, a check mark (0 to 4) or a six-armed asterisk
// (5 to 9) on the fields F7A4B4, FCDBE1, B3B3B3, D1D1D1 and FFFFFF.
void ZclGridPaintIndicatorGlyph(vcl::TBitmap* b, Integer index) {
  static const TColor fields[5] = {vcl::RGB(0xF7, 0xA4, 0xB4), vcl::RGB(0xFC, 0xDB, 0xE1), vcl::RGB(0xB3, 0xB3, 0xB3),
                                   vcl::RGB(0xD1, 0xD1, 0xD1), vcl::RGB(0xFF, 0xFF, 0xFF)};
  b->SetSize(9, 7);
  vcl::TCanvas* c = b->Canvas();
  c->Brush()->SetColor(index >= 10 ? vcl::clFuchsia : fields[index % 5]);
  c->FillRect(TRect(0, 0, 9, 7));
  if (index >= 10) return;
  if (index < 5) {
    static const Integer check[][2] = {{1, 3}, {2, 4}, {3, 5}, {4, 4}, {5, 3}, {6, 2}, {7, 1},
                                       {1, 2}, {2, 3}, {3, 4}, {4, 3}, {5, 2}, {6, 1}, {7, 0}};
    for (const auto& p : check) c->SetPixels(p[0], p[1], vcl::clBlack);
  } else {
    for (Integer y = 0; y < 7; ++y) c->SetPixels(4, y, vcl::clBlack);
    static const Integer arms[][2] = {{2, 1}, {3, 2}, {5, 4}, {6, 5}, {6, 1}, {5, 2}, {3, 4}, {2, 5}};
    for (const auto& p : arms) c->SetPixels(p[0], p[1], vcl::clBlack);
  }
}

// The current-row arrow of the framework's style: a solid triangle
// pointing right, centred in the indicator cell, in white over a dark
// background (the current row is drawn in the selection's colours) and in
// the style's text colour over a light one, so that it shows either way.
void ZclGridPaintCurrentRowArrow(vcl::TCanvas* c, const TRect& rect, bool doubleSize, TColor darkInk) {
  const TColor back = vcl::ColorToRGB(c->Brush()->Color());
  const Integer luminance = (vcl::GetRValue(back) * 299 + vcl::GetGValue(back) * 587 + vcl::GetBValue(back) * 114) / 1000;
  const TColor ink = luminance < 128 ? vcl::clWhite : darkInk;
  const Integer half = doubleSize ? 8 : 4;
  const Integer left = (rect.Left + rect.Right) / 2 - half / 2, middle = (rect.Top + rect.Bottom) / 2;
  const TColor brush = c->Brush()->Color();
  c->Brush()->SetColor(ink);
  for (Integer i = 0; i < half; ++i) c->FillRect(TRect(left + i, middle - (half - 1 - i), left + i + 1, middle + (half - i)));
  c->Brush()->SetColor(brush);
}

}  // namespace

// --- the column collection -------------------------------------------------------------

void TZCLDBGridColumns::Update(vcl::TCollectionItem* item) {
  TDBGridColumns::Update(item);
  TZVclCustomDBGrid* g = Grid();
  if (g && !g->ComponentState().Contains(vcl::csLoading) && !item) g->LayoutChanged();
}

// --- the cell object -------------------------------------------------------------------------

TZCLDBGrid::TZCLCell::TZCLCell(TZCLDBGrid* grid)
    : fGrid(grid),
      fFontColors(std::make_unique<TZtDBGridFontColors>()),
      fBackgroundColors(std::make_unique<TZtDBGridBackgroundColors>()) {}

TZCLDBGrid::TZCLCell::~TZCLCell() = default;

void TZCLDBGrid::TZCLCell::InitColors() {
  if (fColorsInitialized) return;
  IPtr<IZtVeltoStyleManagerACe> styles = ZtStyleService();
  fFontColors->Init(styles.get());
  fBackgroundColors->Init(styles.get());
  fColorsInitialized = true;
}

bool TZCLDBGrid::TZCLCell::Highlight(Integer, Integer dataRow, StringView, TGridDrawState) {
  if (!GridDataLink()->Active()) return false;
  const bool current = dataRow == GridRow() - GridTitleOffset();
  const bool selected = RowSelected(dataRow);
  vcl::TCanvas* c = GridCanvas();
  c->Brush()->SetColor(GetHighlightBackgroundColor(current, selected));
  c->Pen()->SetColor(GetHighlightFontColor(current, selected));
  c->Font()->SetColor(c->Pen()->Color());
  return false;
}

Integer TZCLDBGrid::TZCLCell::EntryFor(bool rowIsActual, bool rowIsSelected, bool forFont) {
  const bool focused = GridFocused();
  const bool greyed = GridGreyIfReadOnly() && GridReadOnly();
  if (focused) {
    if (rowIsSelected) {
      if (rowIsActual) return 1;
      if (forFont) return 2;
      return ZclGridCustomStyle() ? 2 : 4;
    }
    if (rowIsActual) return 3;
    return greyed ? 4 : 5;
  }
  if (rowIsSelected) return rowIsActual ? 6 : 4;
  if (rowIsActual) return 7;
  return greyed ? 4 : 5;
}

TColor TZCLDBGrid::TZCLCell::GetHighlightBackgroundColor(bool rowIsActual, bool rowIsSelected) {
  InitColors();
  return fBackgroundColors->Entry(EntryFor(rowIsActual, rowIsSelected, false));
}

TColor TZCLDBGrid::TZCLCell::GetHighlightFontColor(bool rowIsActual, bool rowIsSelected) {
  InitColors();
  return fFontColors->Entry(EntryFor(rowIsActual, rowIsSelected, true));
}

bool TZCLDBGrid::TZCLCell::RowSelected(Integer dataRow) { return dataRow >= 0 && RecordSelected(dataRow); }
bool TZCLDBGrid::TZCLCell::RecordSelected(Integer dataRow) { return fGrid->IsRecordSelected(dataRow); }

void TZCLDBGrid::TZCLCell::DoGetBtnParams(TField* field, TColor& background, TSortMarker& sortMarker, bool isDown) {
  if (fGrid->OnGetBtnParams)
    fGrid->OnGetBtnParams(reinterpret_cast<TObject*>(this), field, fGrid->Canvas()->Font(), background, sortMarker,
                          isDown);
}

void TZCLDBGrid::TZCLCell::GridGetBtnParams(TColumn* column, vcl::TFont* font, TColor& background,
                                            TSortMarker& sortMarker, bool isDown) {
  fGrid->GetBtnParams(column, font, background, sortMarker, isDown);
}

bool TZCLDBGrid::TZCLCell::GridFocused() { return fGrid->Focused(); }
vcl::TCanvas* TZCLDBGrid::TZCLCell::GridCanvas() { return fGrid->Canvas(); }
TGridDataLink* TZCLDBGrid::TZCLCell::GridDataLink() { return fGrid->DataLink(); }
Integer TZCLDBGrid::TZCLCell::GridFixedCols() { return fGrid->FixedCols(); }
Integer TZCLDBGrid::TZCLCell::GridFixedRows() { return fGrid->FixedRows(); }
bool TZCLDBGrid::TZCLCell::GridReadOnly() { return fGrid->ReadOnly(); }
Integer TZCLDBGrid::TZCLCell::GridRow() { return fGrid->Row(); }
bool TZCLDBGrid::TZCLCell::GridTitleButtons() { return fGrid->TitleButtons(); }
Integer TZCLDBGrid::TZCLCell::GridTitleOffset() { return fGrid->TitleOffset(); }
bool TZCLDBGrid::TZCLCell::GridGreyIfReadOnly() { return ZclGridCustomStyle() ? false : fGrid->GreyIfReadOnly(); }

// --- a registered image list, looked up once -------------------------------------------------

TZCLGridListImages::TZCLGridListImages(StringView listName) {
  const IPtr<IZtApplicationContext> context = ZtStyleOrTopContext();
  const IPtr<IZtImageListACe> lists = context ? ContextQuery<IZtImageListACe>(context.get()) : nullptr;
  if (lists && lists->ImageListExists(listName)) fList = lists->GetImageList(listName);
}

bool TZCLGridListImages::Draw(vcl::TCanvas* canvas, Integer index, const TRect& area) const {
  if (!fList) return false;
  vcl::TBitmap picture;
  TBitmapHelper::AssignFromImageList(&picture, fList, index, vcl::clFuchsia);
  if (picture.Empty()) return false;
  ZclGridDrawCentred(canvas, &picture, area);
  return true;
}

// --- the grid ----------------------------------------------------------------------------------

TZCLDBGrid::TZCLDBGrid(vcl::TComponent* owner) : TZCLCustDBGrid(owner) {
  RecreateColumns();
  SetGridBorderStyle(vcl::bsNone);
  fRowHighlight = true;
  fPressedCol = nullptr;
  LastFindingValueInGridSuccessful = false;
  TDBGridOptions o = DBOptions();
  o.Include(dgRowSelect);
  o.Include(dgAlwaysShowSelection);
  o.Exclude(dgEditing);
  // No layout yet: the grid has no window to measure its rows with.
  BeginLayout();
  SetDBOptions(o);
  CancelLayout();
  fIgnoreRestoreHighlightColor = false;
}

TZCLDBGrid::~TZCLDBGrid() = default;

TZCLDBGrid::TZCLCell* TZCLDBGrid::Cell() {
  if (!fCell) fCell.reset(CreateCell());
  return fCell.get();
}

TZCLDBGrid::TZCLCell* TZCLDBGrid::CreateCell() { return new TZCLCell(this); }

TDBGridOptions TZCLDBGrid::DBOptions() const {
  TDBGridOptions o = TZCLCustDBGrid::DBOptions();
  if (fMultiSelect)
    o.Include(dgMultiSelect);
  else
    o.Exclude(dgMultiSelect);
  return o;
}

void TZCLDBGrid::SetDBOptions(TDBGridOptions value) {
  TDBGridOptions base = value;
  base.Exclude(dgMultiSelect);
  TZCLCustDBGrid::SetDBOptions(base);
  SetMultiSelect(value.Contains(dgMultiSelect));
}

void TZCLDBGrid::SetMultiSelect(bool value) {
  if (fMultiSelect == value) return;
  fMultiSelect = value;
  // While a stream is read the marks go only once the read is through
  // (Loaded): a refused stream puts the switch back and keeps them.
  fSelectionDropPending = false;
  if (!value) {
    if (ComponentState().Contains(vcl::csLoading))
      fSelectionDropPending = true;
    else
      SelectedRows()->Clear();
  }
  Invalidate();
}

void TZCLDBGrid::SetRowsHeight(Integer value) {
  if (Designing() || value == DefaultRowHeight()) return;
  SetDefaultRowHeight(value);
  if (DBOptions().Contains(dgTitles) && RowCount() > 0) SetRowHeights(0, value + 2);
  if (HandleAllocated())
    Perform(vcl::WM_SIZE, 0, vcl::MakeLParam(vcl::Word(ClientWidth()), vcl::Word(ClientHeight())));
}

void TZCLDBGrid::SetTitleButtons(bool value) {
  if (fTitleButtons == value) return;
  fTitleButtons = value;
  Invalidate();
  SetDBOptions(DBOptions());
}

Integer TZCLDBGrid::SelCount() {
  if (fMultiSelect && DataLink()->Active()) return SelectedRows()->Count();
  return 0;
}

Integer TZCLDBGrid::FixedRowsHeight() {
  TGridDrawInfo di;
  ComputeDrawInfo(di);
  return di.Vert.FixedBoundary;
}

bool TZCLDBGrid::Locate(StringView field, const rtl::Variant& value, Integer position) {
  if (!DataLink() || !DataLink()->DataSet()) return false;
  TDataSet* ds = DataLink()->DataSet();
  const bool found = ds->Locate(field, value, {});
  if (found) {
    const Integer moved = ds->MoveBy(VisibleRowCount() - position);
    ds->MoveBy(-moved);
  }
  return found;
}

TColumn* TZCLDBGrid::GetColumnAt(Integer index) {
  if (DBOptions().Contains(dgIndicator)) index -= IndicatorOffset();
  if (DataLink() && DataLink()->Active() && index >= 0 && index < Columns()->Count())
    return Columns()->GetColumn(index);
  return nullptr;
}

void TZCLDBGrid::GetBtnParams(TColumn*, vcl::TFont*, TColor&, TSortMarker&, bool) {}

void TZCLDBGrid::ApplySuppressIndicatorColumn() {
  TDBGridOptions o = DBOptions();
  if (fSuppressIndicatorColumn)
    o.Exclude(dgIndicator);
  else
    o.Include(dgIndicator);
  SetDBOptions(o);
}

void TZCLDBGrid::Loaded() {
  if (std::exchange(fSelectionDropPending, false) && !fMultiSelect) DropMarksAfterRead();
  ApplySuppressIndicatorColumn();
  TZCLCustDBGrid::Loaded();
}

bool TZCLDBGrid::MayShowEditor() { return TZCLCustDBGrid::MayShowEditor() && !ReadOnly(); }

void TZCLDBGrid::DrawCell(Integer col, Integer row, const TRect& rect, TGridDrawState state) {
  fDrawCellRow = row;
  TZCLCustDBGrid::DrawCell(col, row, rect, state);
}

TColor TZCLDBGrid::EmptyAreaColor() {
  const TColor inherited = TZCLCustDBGrid::EmptyAreaColor();
  if (GreyIfReadOnly() && ReadOnly() && ZclGridCustomStyle())
    return ZtNamedColor(u"qcl_InactiveSelectedRecordWithoutFocusBack", inherited);
  return inherited;
}

void TZCLDBGrid::PaintRowEdge(const TRect& rect, Integer row, bool left, Integer lineWidth) {
  TColor color;
  if (DataLink()->Active())
    color = Cell()->GetHighlightBackgroundColor(row == Row(), Cell()->RowSelected(row - TitleOffset()));
  else
    color = ThemedCellColor();
  TRect grown = rect;
  grown.Top -= lineWidth;
  grown.Bottom += lineWidth;
  vcl::TCanvas* c = Canvas();
  c->Brush()->SetColor(color);
  c->FillRect(grown);
  c->Brush()->SetColor(ZtNamedColor(u"qcl_BlankColor", Color()));
  if (left)
    c->FillRect(TRect(grown.Left, grown.Top, 5, grown.Bottom));
  else
    c->FillRect(TRect(grown.Right - 5, grown.Top, grown.Right, grown.Bottom));
}

TColor TZCLDBGrid::SelectionFrameColor() {
  return Focused() ? ZtNamedColor(u"qcl_ActiveFrameAroundRecordHavingFocus", vcl::clWindowFrame)
                   : ZtNamedColor(u"qcl_InactiveFrameAroundRecordHavingFocus", vcl::clBtnShadow);
}

TColor TZCLDBGrid::SelectionHighlightColor() {
  if (!ZtStyleService()) return TZCLCustDBGrid::SelectionHighlightColor();
  return Cell()->GetHighlightBackgroundColor(true, Cell()->RecordSelected(Row() - FixedRows()));
}

TColor TZCLDBGrid::ThemedLineColor() { return ZtNamedColor(u"qcl_GridLineColor", TZCLCustDBGrid::ThemedLineColor()); }
TColor TZCLDBGrid::ThemedCellColor() {
  return ZtNamedColor(u"qcl_GridBackgroundColor", TZCLCustDBGrid::ThemedCellColor());
}
TColor TZCLDBGrid::ThemedFixedLineColor() {
  return ZtNamedColor(u"qcl_GridFixedBorderColor", TZCLCustDBGrid::ThemedFixedLineColor());
}
TColor TZCLDBGrid::ThemedFixedCellColor() {
  return ZtNamedColor(u"qcl_GridFixedColor", TZCLCustDBGrid::ThemedFixedCellColor());
}

bool TZCLDBGrid::IsCellHighlighted(Integer dataCol, Integer dataRow, StringView value, TGridDrawState state) {
  // Without the style service there are no record-state colours: the
  // data-aware grid's own highlight stays.
  if (!ZtStyleService()) return TZCLCustDBGrid::IsCellHighlighted(dataCol, dataRow, value, state);
  return Cell()->Highlight(dataCol, dataRow, value, state);
}

bool TZCLDBGrid::ActiveRowSelected() {
  if (!fMultiSelect || !DataLink()->Active()) return false;
  const TBookmark b = DataLink()->DataSet()->GetBookmark();
  return SelectedRows()->Find(b);
}

void TZCLDBGrid::Paint() {
  Cell()->ForgetColors();
  fIndicatorImages.emplace(u"GridIndicators");
  try {
    TZCLCustDBGrid::Paint();
  } catch (...) {
    fIndicatorImages.reset();
    throw;
  }
  fIndicatorImages.reset();
}

void TZCLDBGrid::DrawIndicatorGlyph(const TRect& rect, Integer index) {
  const TZCLGridListImages images = fIndicatorImages ? *fIndicatorImages : TZCLGridListImages(u"GridIndicators");
  if (images.Draw(Canvas(), index, rect)) return;
  vcl::TBitmap glyph;
  ZclGridPaintIndicatorGlyph(&glyph, index);
  glyph.SetTransparentColor(vcl::clFuchsia);
  glyph.SetTransparent(true);
  ZclGridDrawCentred(Canvas(), &glyph, rect);
}

void TZCLDBGrid::DrawRowIndicator(const TRect& rect, rtl::Char glyph, TColor fontColor, Integer x) {
  if (!CustomStyleActive()) {
    TZCLCustDBGrid::DrawRowIndicator(rect, glyph, fontColor, x);
    return;
  }
  const bool focused = Focused();
  switch (glyph) {
    case u'$': DrawIndicatorGlyph(rect, focused ? 1 : 3); break;
    // The current row, selected or not, shows the arrow: the row is drawn
    // in the selection's dark colours, on which the module's indicator
    // images for the current row (dark marks without a field) do not show.
    case u'%':
    case u'!':
      ZclGridPaintCurrentRowArrow(Canvas(), rect, DoubleSizeIndicator(),
                                  ZtNamedColor(u"qcl_StyleFontColor", vcl::RGB(0x1F, 0x29, 0x33)));
      break;
    // The current record editing or inserting keeps the style's own marks.
    default: TZCLCustDBGrid::DrawRowIndicator(rect, glyph, fontColor, x); break;
  }
}

void TZCLDBGrid::DrawRowIndicatorExtras(const TRect& rect) {
  if (!CustomStyleActive()) return;
  vcl::TCanvas* c = Canvas();
  c->Pen()->SetColor(ZtNamedColor(u"qcl_GridLineColor", ThemedLineColor()));
  c->MoveTo(rect.Left - 1, rect.Top - 2);
  c->LineTo(rect.Right + 1, rect.Top - 2);
  c->MoveTo(rect.Left - 1, rect.Bottom + 1);
  c->LineTo(rect.Right + 1, rect.Bottom + 1);
}

TColor TZCLDBGrid::GetStyledTitleFontColor(TColumn* column) {
  TColor background = vcl::clNone;
  TSortMarker marker = smNA;
  GetBtnParams(column, nullptr, background, marker, false);
  if (marker == smDown || marker == smUp) return ZtNamedColor(u"qcl_SortingColumnTitleFont", vcl::clNone);
  return ZtNamedColor(u"qcl_StyleFontColor", vcl::clNone);
}

TColor TZCLDBGrid::GetStyledTitleColor(TColumn* column) {
  TColor background = vcl::clNone;
  TSortMarker marker = smNA;
  GetBtnParams(column, nullptr, background, marker, false);
  if (marker == smDown || marker == smUp) return ZtNamedColor(u"qcl_SortingColumnTitleBack", vcl::clBtnFace);
  return ZtNamedColor(u"qcl_BlankColor", vcl::clBtnFace);
}

void TZCLDBGrid::MouseDown(vcl::TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TZCLCustDBGrid::MouseDown(button, shift, x, y);
  const TGridCoord cell = MouseCoord(x, y);
  fPressedCol = GetColumnAt(cell.X);
  if (cell.Y < TitleOffset() && (Designing() || DBOptions().Contains(dgColumnResize))) return;
  if (button == vcl::mbLeft && fMultiSelect && DataLink()->Active() && shift.Contains(vcl::ssCtrl))
    SelectedRows()->SetCurrentRowSelected(!SelectedRows()->CurrentRowSelected());
}

void TZCLDBGrid::DoTopLeftChanged() {
  TZCLCustDBGrid::DoTopLeftChanged();
  if (OnTopLeftChanged) OnTopLeftChanged(this);
}

TDBGridColumns* TZCLDBGrid::CreateColumns() { return new TZCLDBGridColumns(this, TColumnClass::Of<TColumn>()); }

void TZCLDBGrid::BeforeDrawColumnCell(const TRect& rect, Integer dataCol, TColumn* column, TGridDrawState state) {
  vcl::TCanvas* c = Canvas();
  TField* field = column ? column->Field() : nullptr;
  TColor background = c->Brush()->Color();
  const TDBGridOptions o = DBOptions();
  bool highlight = state.Contains(gdSelected) && (o.Contains(dgAlwaysShowSelection) || Focused());
  if (fDrawCellRow == Row() && !o.Contains(dgRowSelect) && fRowHighlight)
    highlight = o.Contains(dgAlwaysShowSelection) || Focused();
  highlight = highlight || ActiveRowSelected();
  DoGetCellParams(field, c->Font(), background, highlight);
  c->Brush()->SetColor(background);
  if (DefaultDrawing()) DefaultDrawColumnCell(rect, dataCol, column, state);
}

void TZCLDBGrid::DoGetCellParams(TField* field, vcl::TFont* font, TColor& background, bool highlight) {
  if (!OnGetCellParams && !OnGetCellProps) return;
  const TColor savedBackground = background;
  const TColor savedFont = font->Color();
  if (OnGetCellParams)
    OnGetCellParams(this, field, font, background, highlight);
  else
    OnGetCellProps(this, field, font, background);
  if (highlight && !fIgnoreRestoreHighlightColor) {
    background = savedBackground;
    font->SetColor(savedFont);
  }
}

// --- messages --------------------------------------------------------------------------------

void TZCLDBGrid::PreprocessWheelMessage(vcl::TMessage& message) {
  if (message.Msg == vcl::WM_MOUSEWHEEL) {
    const auto delta = SmallInt(vcl::HiWord(NativeUInt(message.WParam)));
    const bool ctrl = (vcl::LoWord(NativeUInt(message.WParam)) & vcl::MK_CONTROL) != 0;
    if (!ContainsActiveWindow(this)) {
      message.Msg = 0;
      return;
    }
    if (ctrl) {
      if (delta > 0 && LeftCol() > FixedCols()) {
        SetLeftCol(LeftCol() - 1);
        Invalidate();
      } else if (delta < 0 && LeftCol() < Columns()->Count() - 1) {
        SetLeftCol(LeftCol() + 1);
        Invalidate();
      }
      message.Msg = 0;
      return;
    }
    message.Msg = vcl::WM_KEYDOWN;
    message.WParam = delta > 0 ? vcl::VK_UP : vcl::VK_DOWN;
    message.LParam = 0;
  } else if (message.Msg == vcl::CM_MOUSEWHEEL) {
    if (!ContainsActiveWindow(this)) message.Msg = 0;
  }
}

void TZCLDBGrid::ContextMenuOverTitles(vcl::TMessage& message) {
  if (!DBOptions().Contains(dgTitles) || !fTitleButtons) return;
  const Integer sx = vcl::XFromLParam(message.LParam), sy = vcl::YFromLParam(message.LParam);
  if (sx == -1 && sy == -1) return;
  const TPoint p = ScreenToClient(TPoint(sx, sy));
  const TGridCoord cell = MouseCoord(p.X, p.Y);
  if (cell.X != -1 && cell.Y != -1 && cell.Y < TitleOffset()) message.Result = 1;
}

void TZCLDBGrid::WndProc(vcl::TMessage& message) {
  TZtCustomLog* log = ZtFindLog(u"GridPaintMsg");
  if (log && log->Active()) {
    TracedWndProc(message, log);
    return;
  }
  PreprocessWheelMessage(message);
  if (message.Msg == 0) return;
  if (message.Msg == vcl::WM_CONTEXTMENU) ContextMenuOverTitles(message);
  TZCLCustDBGrid::WndProc(message);
}

namespace {

zt::TMessage ZclGridLoggedMessage(const vcl::TMessage& m) {
  zt::TMessage r;
  r.Msg = m.Msg;
  r.WParam = NativeUInt(m.WParam);
  r.LParam = NativeInt(m.LParam);
  r.Result = NativeInt(m.Result);
  return r;
}

}  // namespace

// Every message is traced as "WndProc" with the running number it came
// with; the number grows by 100001 while it is handled and by 1 in all, so
// messages handled inside it carry numbers from N + 100001 up. A paint
// message is traced once more inside, as "WMPaint" or "WMNCPaint" with the
// number of that moment, both lines showing the message as it came; the
// outer lines show the live message, so the after line has the result.
void TZCLDBGrid::TracedWndProc(vcl::TMessage& message, TZtCustomLog* log) {
  const String suffix = Name() + u"_" + rtl::IntToStr(fNumberMessage);
  log->WriteWndMessage(u"TZCLDBGrid.WndProc_Before:" + suffix, ZclGridLoggedMessage(message),
                       ZtLogLevelOf(llSeriousText));
  fNumberMessage += 100001;
  try {
    PreprocessWheelMessage(message);
    if (message.Msg == vcl::WM_PAINT || message.Msg == vcl::WM_NCPAINT)
      TracedPaint(message, log);
    else if (message.Msg != 0) {
      if (message.Msg == vcl::WM_CONTEXTMENU) ContextMenuOverTitles(message);
      TZCLCustDBGrid::WndProc(message);
    }
  } catch (const Exception& e) {
    log->WriteWndMessage(u"TZCLDBGrid.WndProc.ExceptMessage:", ZclGridLoggedMessage(message),
                         ZtLogLevelOf(llSeriousText));
    log->WriteException(u"TZCLDBGrid.WndProc.Exception:", e, ZtLogLevelOf(llException));
    throw;
  }
  fNumberMessage -= 100000;
  log->WriteWndMessage(u"TZCLDBGrid.WndProc_After :" + suffix, ZclGridLoggedMessage(message),
                       ZtLogLevelOf(llSeriousText));
}

void TZCLDBGrid::TracedPaint(vcl::TMessage& message, TZtCustomLog* log) {
  const String kind = message.Msg == vcl::WM_PAINT ? u"WMPaint" : u"WMNCPaint";
  const String suffix = Name() + u"_" + rtl::IntToStr(fNumberMessage);
  const zt::TMessage incoming = ZclGridLoggedMessage(message);
  log->WriteWndMessage(u"TZCLDBGrid." + kind + u"_Before:" + suffix, incoming, ZtLogLevelOf(llSeriousText));
  try {
    TZCLCustDBGrid::WndProc(message);
  } catch (const Exception& e) {
    log->WriteWndMessage(u"TZCLDBGrid." + kind + u".ExceptMessage:", incoming, ZtLogLevelOf(llSeriousText));
    log->WriteException(u"TZCLDBGrid." + kind + u".Exception:", e, ZtLogLevelOf(llException));
    throw;
  }
  log->WriteWndMessage(u"TZCLDBGrid." + kind + u"_After :" + suffix, incoming, ZtLogLevelOf(llSeriousText));
}

// --- the published properties ---------------------------------------------------------

namespace {

rtl::PTypeInfo ZclGridDBOptionsType() {
  static const rtl::TTypeInfo element = rtl::MakeEnumTypeInfo(
      u"TDBGridOption",
      {u"dgEditing", u"dgAlwaysShowEditor", u"dgTitles", u"dgIndicator", u"dgColumnResize", u"dgColLines",
       u"dgRowLines", u"dgTabs", u"dgRowSelect", u"dgAlwaysShowSelection", u"dgConfirmDelete", u"dgCancelOnExit",
       u"dgMultiSelect", u"dgTitleClick", u"dgTitleHotTrack", u"dgDisableColumnEditing", u"dgDisableSorting"});
  static const rtl::TTypeInfo info = rtl::MakeSetTypeInfo(u"TDBGridOptions", &element);
  return &info;
}

}  // namespace

void InitializeZCLDBGrid() {
  using G = TZCLDBGrid;
  using rtl::Int64;
  // Options go before MultiSelect, which they set too.
  rtl::TPublishedClass<G> table = rtl::RegisterPublishedClass<G, TZVclCustomDBGrid>();
  table
      .Property(
          u"ScrollBars", [](G* g) { return Int64(g->ScrollBars()); },
          [](G* g, Int64 v) { g->SetScrollBars(TScrollStyle(v)); }, rtl::TypeInfo<vcl::TScrollStyle>())
      .Default(Int64(ssHorizontal))
      .Property(u"RowsHeight", &G::RowsHeight, &G::SetRowsHeight)
      .Property(u"FixedCols", &G::FixedCols, &G::SetFixedCols)
      .Default(1)
      .Property(
          u"Options", [](G* g) { return Int64(g->DBOptions().Bits()); },
          [](G* g, Int64 v) { g->SetDBOptions(TDBGridOptions::FromBits(rtl::UInt64(v))); }, ZclGridDBOptionsType())
      .Default(Int64(TDBGridOptions{dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgRowSelect,
                                    dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit}
                         .Bits()))
      .Property(u"MultiSelect", &G::MultiSelect, &G::SetMultiSelect)
      .Default(false)
      .Property(u"TitleButtons", &G::TitleButtons, &G::SetTitleButtons)
      .Default(false)
      .Property(u"BorderStyle", &G::BorderStyle, &G::SetGridBorderStyle)
      .Default(vcl::bsNone)
      .Property(u"SuppressIndicatorColumn", &G::SuppressIndicatorColumn, &G::SetSuppressIndicatorColumn)
      .Default(false);
  table.FieldProperty<&G::OnGetBtnParams>(u"OnGetBtnParams");
  table.FieldProperty<&G::OnGetCellProps>(u"OnGetCellProps");
  table.FieldProperty<&G::OnGetCellParams>(u"OnGetCellParams");
  table.FieldProperty<&G::OnTopLeftChanged>(u"OnTopLeftChanged");
}

void FinalizeZCLDBGrid() { rtl::UnregisterPublishedClass(typeid(TZCLDBGrid)); }

}  // namespace zt
