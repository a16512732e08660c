// The framework's string grid.
#include "zt/zvcl/uZCLStringGrid.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/GfxCanvas.h"
#include "platform/rtl/RtlFloat.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/styles/StyleImageAssets.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclMessages.h"
#include "zt/zcl/uZCLButton.h"
#include "zt/zcl/uZCLDBGrid.h"
#include "zt/zcl/uZCLFxFunc.h"
#include "zt/zcl/uZCLScrollingStyleHook.h"
#include "zt/zvcl/uVclDBGrids.h"
#include "zt/zvcl/uZtStringGrid.h"
#include "zt/zrl/iDateTime.h"
#include "zt/zrl/iFormatSettings.h"

namespace zt {

namespace {

// ASCII letters a-z upper-cased; every other character stays.
String SgUpperAscii(StringView aText) {
  String s(aText);
  for (char16_t& c : s)
    if (c >= u'a' && c <= u'z') c = char16_t(c - (u'a' - u'A'));
  return s;
}

// Empty or only blanks (spaces, tabs, line breaks, no-break spaces).
bool SgBlank(StringView aText) {
  for (char16_t c : aText)
    if (c > u' ' && c != u'\u00a0') return false;
  return true;
}

// Reads a number after dropping each thousand separator, wherever it stands: with a comma as
// separator "1,234,567" is read as 1234567. Infinities and NaN count as no number; a NaN is
// neither less nor greater than anything and would break the ordering that the sort relies on.
bool SgNumber(StringView aText, double& aValue) {
  const Char separator = ZRLFormatSettings::New().ThousandSeparator;
  String plain;
  for (char16_t c : aText)
    if (c != separator) plain += c;
  return TryStrToFloat(plain, aValue) && std::isfinite(aValue);
}

// Writes aValue only on success, as a plain double, so that dates and numbers can share one key
// field and one comparison.
bool SgDateTime(StringView aText, double& aValue) {
  TDateTime v = 0;
  if (!CFxDateTime::TryStrToDateTime(aText, v) || !std::isfinite(double(v))) return false;
  aValue = double(v);
  return true;
}

// A cell as a sort key: a number or date-time of a column of that type, a
// text, or a blank cell.
struct TSgKey {
  // The order of these constants is the sort order: SgCompareKeys compares them with <, so values
  // come before texts. Reordering them changes how mixed columns sort.
  enum TClass : Byte { kValue, kText, kBlank };
  TClass Class = kBlank;
  double Value = 0;
  String Text;
};

// Makes the key of one cell. A blank cell keeps the default class kBlank, and a cell that does not
// parse as the column's type becomes a text. In a gsNumeric column "12" gives the value 12 and
// "n/a" the text "N/A", which sorts after the numbers when ascending.
TSgKey SgKeyOf(StringView aCell, TZCLStringGridSortType aType) {
  TSgKey key;
  if (SgBlank(aCell)) return key;
  if ((aType == gsNumeric && SgNumber(aCell, key.Value)) || (aType == gsDateTime && SgDateTime(aCell, key.Value))) {
    key.Class = TSgKey::kValue;
    return key;
  }
  key.Class = TSgKey::kText;
  key.Text = SgUpperAscii(aCell);
  return key;
}

// Needs nothing but operator<, so it serves numbers and strings alike; two values of which neither
// is less count as equal.
template <class T>
Integer SgCompareValues(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// A total order of the keys of one column: blank cells last whatever the
// direction; values before texts, each in their order, both turned round
// for a descending column.
Integer SgCompareKeys(const TSgKey& a, const TSgKey& b, TZCLSortDirection aDirection) {
  // Blank cells are settled before the direction is applied, which is what keeps them last both
  // ways. The keys 5, "ABC" and blank sort as 5, "ABC", blank ascending and as "ABC", 5, blank
  // descending.
  if (a.Class == TSgKey::kBlank || b.Class == TSgKey::kBlank)
    return a.Class == b.Class ? 0 : (a.Class == TSgKey::kBlank ? 1 : -1);
  Integer result;
  if (a.Class != b.Class)
    result = a.Class < b.Class ? -1 : 1;
  else if (a.Class == TSgKey::kValue)
    result = SgCompareValues(a.Value, b.Value);
  else
    result = SgCompareValues(a.Text, b.Text);
  return aDirection == sdDescending ? -result : result;
}

}  // namespace

// ---------------------------------------------------------------------------
// Column options

void TZCLColumnOptions::SetCaption(StringView aValue) {
  // Kept before the checks, so options that have no column or no grid yet still hold their
  // caption; UpdateOptions can write it into row 0 later.
  fCaption = String(aValue);
  if (fColumn < 0 || !fOwner || !fOwner->Owner()) return;
  try {
    fOwner->Owner()->SetCells(fColumn, 0, fCaption);
  } catch (const Exception&) {
    // A column outside the grid keeps the caption for later.
  }
}

// The position in the list is not the column number: options are added in the order they are first
// asked for, so the list has to be searched. Gives -1 when the column has none.
Integer TZCLListColumnOptions::IndexOfColumn(Integer aCol) const {
  for (size_t i = 0; i < fItems.size(); ++i)
    if (fItems[i]->Column() == aCol) return Integer(i);
  return -1;
}

// Never returns null: a column without options gets new ones, so merely asking can raise Count().
// The options live on the heap, so a returned pointer survives growth of the list, until
// DeleteColumnOptions removes that column.
TZCLColumnOptions* TZCLListColumnOptions::GetColumnOptions(Integer aCol) {
  const Integer index = IndexOfColumn(aCol);
  if (index >= 0) return fItems[size_t(index)].get();
  fItems.push_back(std::make_unique<TZCLColumnOptions>(this));
  fItems.back()->SetColumn(aCol);
  return fItems.back().get();
}

// Finds the options holding a sort rank, 0 being the first key. If two share a rank the earlier
// one in the list wins; null means that no column has it.
TZCLColumnOptions* TZCLListColumnOptions::GetColumnOptionsSort(Integer aOrder) const {
  for (const auto& item : fItems)
    if (item->OrderSorted() == aOrder) return item.get();
  return nullptr;
}

// A rank of -1 marks a column as not sorted; the header painting and SortByOptions test for a
// negative rank.
void TZCLListColumnOptions::ClearOrderSort() {
  for (auto& item : fItems) item->SetOrderSorted(-1);
}

// Destroys the options, so pointers to them become invalid. The other options keep their column
// numbers; nothing is shifted down.
void TZCLListColumnOptions::DeleteColumnOptions(Integer aCol) {
  const Integer index = IndexOfColumn(aCol);
  if (index >= 0) fItems.erase(fItems.begin() + index);
}

void TZCLSortedList::Add(String aText, Integer aRow) {
  auto entry = std::make_unique<TZCLSortedListEntry>();
  entry->s = std::move(aText);
  entry->RowNum = aRow;
  fItems.push_back(std::move(entry));
}

// ---------------------------------------------------------------------------
// TZCLCustStringGrid

TZCLCustStringGrid::TZCLCustStringGrid(vcl::TComponent* aOwner)
    : TZVclStringGrid(aOwner),
      fColumnsOptions(std::make_unique<TZCLListColumnOptions>(this)),
      fSortedList(std::make_unique<TZCLSortedList>()),
      fSelRow(std::make_unique<rtl::TStringList>()),
      fBtmCursor(std::make_unique<vcl::TBitmap>()),
      fPainter(std::make_unique<TZtDBGridPainter>()) {
  SetGridBorderStyle(vcl::bsNone);
  // This 25 also stands for "not chosen": Loaded replaces exactly this height with the computed
  // default.
  SetDefaultRowHeight(25);
  // A module without the picture leaves the glyph empty: nothing is drawn.
  try {
    vcl::LoadBitmapResource(fBtmCursor.get(), u"ADVSG_CURSOR");
    fBtmCursor->SetTransparent(true);
  } catch (const Exception&) {
    // A fresh bitmap replaces the one whose loading failed, so the Empty() test in DrawCursorGlyph
    // holds.
    fBtmCursor = std::make_unique<vcl::TBitmap>();
  }
}

TZCLCustStringGrid::~TZCLCustStringGrid() = default;

// Runs once the properties are read from the form. The heights 25 and 30 are taken as untouched
// and replaced by the computed defaults, so a form that stores just these numbers gets the
// computed ones too; any other height stays.
void TZCLCustStringGrid::Loaded() {
  TZVclStringGrid::Loaded();
  UpdateOptions();
  if (DefaultRowHeight() == 25) SetDefaultRowHeight(GetDefaultRowHeight());
  if (fDefaultHeaderHeight == 30) SetDefaultHeaderHeight(GetDefaultHeaderHeight());
}

void TZCLCustStringGrid::UpdateOptions() {
  // Without a fixed row, row 0 holds data and captions must not overwrite it.
  if (FixedRows() <= 0) return;
  try {
    // Goes by column number, and asking for a missing column adds its options, so Count() is read
    // afresh on each turn. With options for column 2 alone the count starts at 1, columns 0 and 1
    // are added, and the loop still reaches column 2.
    for (Integer n = 0; n < fColumnsOptions->Count(); ++n) {
      TZCLColumnOptions* o = fColumnsOptions->GetColumnOptions(n);
      SetCells(o->Column(), 0, o->Caption());
    }
  } catch (const Exception&) {
  }
}

void TZCLCustStringGrid::SetDefaultHeaderHeight(Integer aValue) {
  // Remembered even when there is no fixed row yet; DimensionsChanged applies it to row 0 once
  // there is one.
  fDefaultHeaderHeight = aValue;
  if (FixedRows() > 0) SetRowHeights(0, aValue);
}

void TZCLCustStringGrid::SetClickSort(bool aValue) {
  fClickSort = aValue;
  // Sort marks appear in row 0 alone, so no other row needs painting; without a window there is
  // nothing to paint.
  if (FixedRows() > 0 && HandleAllocated()) InvalidateRowWithEdges(0);
}

void TZCLCustStringGrid::SetVisibleCursor(bool aValue) {
  fVisibleCursor = aValue;
  // The glyph is drawn in the current row only, so that row is enough.
  if (Visible() && HandleAllocated()) InvalidateRowWithEdges(Row());
}

// Starts with both types possible and strikes one out at the first cell that does not parse,
// stopping early when neither is left. Numbers win if both fit. "12", "" and "7" give gsNumeric;
// adding "n/a" gives gsString, as does a column of nothing but blanks.
TZCLStringGridSortType TZCLCustStringGrid::DetectSortType(Integer aCol) {
  bool numeric = true;
  bool dateTime = true;
  bool any = false;
  for (Integer r = FixedRows(); r < RowCount() && (numeric || dateTime); ++r) {
    const String text = Cells(aCol, r);
    // A blank cell is no value of any type: it goes last whatever the type.
    if (SgBlank(text)) continue;
    any = true;
    double value = 0;
    if (numeric && !SgNumber(text, value)) numeric = false;
    if (dateTime && !SgDateTime(text, value)) dateTime = false;
  }
  if (!any) return gsString;
  if (numeric) return gsNumeric;
  if (dateTime) return gsDateTime;
  return gsString;
}

void TZCLCustStringGrid::SortByOptions() {
  // Does nothing while a cell is being edited or with fewer than two data rows: one fixed row and
  // RowCount() 2 leave a single row, which needs no sorting.
  if (EditorMode() || FixedRows() + 1 >= RowCount()) return;
  bool any = false;
  // The count is taken once, before the loop. Asking for a missing column adds one, so a test
  // against the live Count() would move ahead of n for ever.
  const Integer count = fColumnsOptions->Count();
  for (Integer n = 0; n <= count; ++n) {
    TZCLColumnOptions* o = fColumnsOptions->GetColumnOptions(n);
    if (o->OrderSorted() < 0) continue;
    any = true;
    // The detected type replaces gsAutomatic in the options, so later sorts use it without
    // scanning the column again. Cells that do not fit it by then are sorted as texts.
    if (o->SortType() == gsAutomatic) o->SetSortType(DetectSortType(o->Column()));
  }
  if (any) SortRows();
}

namespace {

// The sort keys by rank: the options with rank 0, 1, ... up to the first
// rank that none has.
std::vector<TZCLColumnOptions*> SgSortKeys(const TZCLListColumnOptions& aOptions) {
  std::vector<TZCLColumnOptions*> keys;
  for (Integer rank = 0; rank < aOptions.Count(); ++rank) {
    TZCLColumnOptions* o = aOptions.GetColumnOptionsSort(rank);
    // A gap ends the list: the ranks 0, 1 and 3 give two keys, and the column ranked 3 has no
    // effect.
    if (!o) break;
    keys.push_back(o);
  }
  return keys;
}

}  // namespace

// Compares two grid rows, key by key, until one differs; 0 means equal on every key, or that there
// are no keys. It gives the same order as SortRows but reads and parses the cells on each call, so
// it suits single comparisons rather than a whole sort.
Integer TZCLCustStringGrid::CompareRows(Integer aLeftRow, Integer aRightRow) {
  for (TZCLColumnOptions* o : SgSortKeys(*fColumnsOptions)) {
    // Options without a column (-1) read column 0, here as in SortRows.
    const Integer col = std::max(o->Column(), 0);
    const Integer result = SgCompareKeys(SgKeyOf(Cells(col, aLeftRow), o->SortType()),
                                         SgKeyOf(Cells(col, aRightRow), o->SortType()), o->SortDirection());
    if (result != 0) return result;
  }
  return 0;
}

// Sorts the data rows in three steps: build the keys, sort a list of row positions, then rewrite
// the cells from a copy in that order. The current row is followed to its new place.
void TZCLCustStringGrid::SortRows() {
  const Integer first = FixedRows();
  // Held at 0 or more because the count becomes a vector size below, where a negative number would
  // turn into a huge one.
  const Integer count = std::max(RowCount() - first, 0);
  const Integer cols = ColCount();
  const std::vector<TZCLColumnOptions*> sortKeys = SgSortKeys(*fColumnsOptions);
  // Each cell of a sort column is read and made a key once.
  const size_t width = sortKeys.size();
  // One flat table, row after row: the key of data row i for sort column k is at i * width + k.
  // With two sort columns, the second key of row 3 is at index 7.
  std::vector<TSgKey> keys(size_t(count) * width);
  for (Integer i = 0; i < count; ++i)
    for (size_t k = 0; k < width; ++k)
      keys[size_t(i) * width + k] =
          SgKeyOf(Cells(std::max(sortKeys[k]->Column(), 0), first + i), sortKeys[k]->SortType());
  // Holds old positions, counted from the first data row. After the sort, order[i] names the row
  // that belongs at place i.
  std::vector<Integer> order(static_cast<size_t>(count));
  for (Integer i = 0; i < count; ++i) order[size_t(i)] = i;
  // The sort is stable, so rows equal on every key keep their present order. The comparison must
  // be false for equal rows, hence the closing return false.
  std::stable_sort(order.begin(), order.end(), [&](Integer a, Integer b) {
    for (size_t k = 0; k < width; ++k) {
      const Integer result =
          SgCompareKeys(keys[size_t(a) * width + k], keys[size_t(b) * width + k], sortKeys[k]->SortDirection());
      if (result != 0) return result < 0;
    }
    return false;
  });
  // The rows move through a copy of their cells, texts and objects; the
  // fixed rows stay.
  std::vector<std::vector<std::pair<String, TObject*>>> copy(static_cast<size_t>(count));
  fSortedList->Reset();
  for (Integer i = 0; i < count; ++i) {
    // The grid row this content comes from. With one fixed row and the order 2, 0, 1, the new rows
    // 1, 2 and 3 are taken from rows 3, 1 and 2.
    const Integer from = first + order[size_t(i)];
    String text;
    for (Integer c = 0; c < cols; ++c) {
      copy[size_t(i)].emplace_back(Cells(c, from), Objects(c, from));
      text += copy[size_t(i)].back().first;
      text += u'\n';
    }
    // The sorted list records, for each new place, the joined cell texts and the row number before
    // the sort, so a caller can map new rows to old ones.
    fSortedList->Add(std::move(text), from);
  }
  // Writing starts only after every row has been copied; writing earlier would overwrite rows
  // still to be read.
  for (Integer i = 0; i < count; ++i)
    for (Integer c = 0; c < cols; ++c) {
      const auto& [cellText, object] = copy[size_t(i)][size_t(c)];
      SetCells(c, first + i, cellText);
      SetObjects(c, first + i, object);
    }
  // Rewriting cells does not move the selection, so Row() is still the number from before the
  // sort. The row that came from there is looked up and selected, so the cursor stays on the same
  // record.
  const Integer current = Row();
  for (Integer i = 0; i < count; ++i)
    if (first + order[size_t(i)] == current) {
      MoveTo(Col(), first + i);
      break;
    }
}

void TZCLCustStringGrid::MoveTo(Integer aCol, Integer aRow) {
  // Positions before the scrollable area are raised to its first cell, while those past the end
  // are ignored: with one fixed row, MoveTo(0, 0) goes to row 1. A cell that cannot be selected
  // leaves the cursor where it is.
  aCol = std::max(aCol, FixedCols());
  aRow = std::max(aRow, FixedRows());
  if (aCol >= ColCount() || aRow >= RowCount()) return;
  if (IsCellSelectable(aCol, aRow)) MoveCurrentCell(aCol, aRow, true, true);
}

void TZCLCustStringGrid::InsertRow(Integer aIndex, rtl::TStrings* aStrings) {
  SetRowCount(RowCount() + 1);
  // The grid has already grown, so this is the new row at the bottom. An index that is negative or
  // beyond it means appending.
  const Integer last = RowCount() - 1;
  if (aIndex < 0 || aIndex > last) {
    aIndex = last;
  } else {
    // The rows below move down, the objects on their cells with them.
    for (Integer r = last; r > aIndex; --r)
      for (Integer c = 0; c < ColCount(); ++c) {
        SetCells(c, r, Cells(c, r - 1));
        SetObjects(c, r, Objects(c, r - 1));
      }
  }
  for (Integer c = 0; c < ColCount(); ++c) {
    // A list shorter than the row leaves the remaining cells empty and without objects; surplus
    // strings are ignored. A null list inserts an empty row.
    const bool given = aStrings && c < aStrings->Count();
    SetCells(c, aIndex, given ? aStrings->Strings(c) : String());
    SetObjects(c, aIndex, given ? aStrings->Objects(c) : nullptr);
  }
}

void TZCLCustStringGrid::DeleteRow(Integer aIndex) {
  if (aIndex < 0 || aIndex >= RowCount()) return;
  TZVclStringGrid::DeleteRow(aIndex);
}

// Returns the texts of the current row in a list that the grid owns and refills on each call: the
// caller must not free it, and must copy it to keep the contents.
rtl::TStrings* TZCLCustStringGrid::SelRow() {
  fSelRow->Clear();
  for (Integer c = 0; c < ColCount(); ++c) fSelRow->Add(Cells(c, Row()));
  return fSelRow.get();
}

void TZCLCustStringGrid::DrawStandartText(const vcl::TRect& aRect, StringView aText, TZVclAlignHoriz aAlign) {
  vcl::TCanvas* canvas = Canvas();
  const Integer width = aRect.Right - aRect.Left;
  // x is measured from the left edge of the rectangle, with a margin of 2 pixels at either side.
  // For a width of 100 and a text 30 wide it is 2, 68 on the right, or 35 in the middle.
  Integer x = 2;
  if (aAlign == ahRight)
    x = width - canvas->TextWidth(aText) - 2;
  else if (aAlign == ahMiddle)
    x = (width - canvas->TextWidth(aText)) / 2;
  // The height comes from a fixed sample with a tall letter and a descender, not from the text
  // itself, so all cells share one baseline.
  const Integer y = (aRect.Bottom - aRect.Top - canvas->TextHeight(u"Wy")) / 2;
  canvas->TextRect(aRect, aRect.Left + x, aRect.Top + y, aText);
}

void TZCLCustStringGrid::DrawStandartHeaderText(const vcl::TRect& aRect, TZVclAlignHoriz aAlign, StringView aText) {
  vcl::TCanvas* canvas = Canvas();
  // Fills with the brush as the caller left it, so the background colour must be set before the
  // call.
  canvas->FillRect(aRect);
  vcl::TRect r = aRect;
  vcl::TTextFormat format{vcl::tfSingleLine, vcl::tfVerticalCenter, vcl::tfEndEllipsis};
  if (aAlign == ahRight) {
    format.Include(vcl::tfRight);
  } else if (aAlign == ahMiddle) {
    format.Include(vcl::tfCenter);
  } else {
    r.Left += 4;
  }
  CFxCanvas::TextRectCondens(canvas, r, aText, format);
}

void TZCLCustStringGrid::DrawHeaderCell(Integer aCol, Integer aRow, const vcl::TRect& aRect, TGridDrawState aState,
                                        bool aSortable) {
  vcl::TCanvas* canvas = Canvas();
  // Null for a header that cannot be sorted; such a cell then counts as unsorted and takes the
  // plain colours.
  TZCLColumnOptions* options = aSortable ? fColumnsOptions->GetColumnOptions(aCol) : nullptr;
  const bool sorted = options && options->OrderSorted() >= 0;
  vcl::TColor font =
      Named(sorted ? u"qcl_SortingColumnTitleFont" : u"qcl_StyleFontColor", vcl::clBtnText);
  const vcl::TColor back =
      Named(sorted ? u"qcl_SortingColumnTitleBack" : u"qcl_BlankColor", vcl::clBtnFace);
  // System colours such as clBtnText have the top bit set and are negative as an Integer, so they
  // pass this test. Positive values beyond the 24-bit RGB range, such as clNone, become black.
  if (Integer(font) > 0xFFFFFF) font = vcl::clBlack;
  // The whole cell in the background, the text in all but its last 10 pixels.
  canvas->Brush()->SetColor(back);
  canvas->FillRect(aRect);
  if (CustomStyleActive() && GridRectContains(HotTrackCell().Rect, aCol, aRow)) {
    // The hot cell: its free strip in the style's hot header colour.
    vcl::TColor hot = vcl::clNone;
    vcl::TCustomStyleServices* style = vcl::StyleServices();
    if (!style->GetElementColor(style->GetElementDetails(vcl::tgFixedCellHot), vcl::ecFillColor, hot) ||
        hot == vcl::clNone)
      hot = style->GetSystemColor(vcl::clHighlight);
    canvas->Brush()->SetColor(hot);
    // The strip starts 10 pixels before the right edge, but never left of the cell when the column
    // is narrower than that.
    canvas->FillRect(vcl::TRect(std::max(aRect.Left, aRect.Right - 10), aRect.Top, aRect.Right, aRect.Bottom));
    // The brush goes back to the normal background because DrawStandartHeaderText fills the
    // caption area with it.
    canvas->Brush()->SetColor(back);
  }
  canvas->Font()->SetColor(font);
  vcl::TRect r = aRect;
  r.Right -= 10;
  TZVclAlignHoriz align = ahLeft;
  if (aSortable && OnAlignHoriz) align = OnAlignHoriz(this, aCol, aRow);
  const String text = Cells(aCol, aRow);
  // A handler draws the caption itself, in the cell less its last 10 pixels.
  if (OnDrawCell)
    OnDrawCell(this, aCol, aRow, r, aState);
  else
    DrawStandartHeaderText(r, align, text);
  if (!aSortable) return;
  // The DB grid's marker glyph in the strip 3 to 13 pixels right of the
  // caption, the whole cell high less a pixel on every side.
  const TAlignment alignment = align == ahRight ? taRightJustify : align == ahMiddle ? taCenter : taLeftJustify;
  // Finds where the caption ends so that the marker can follow it; it needs the same rectangle,
  // text and alignment that the caption was drawn with. A caption ending at x = 60 puts the marker
  // between 64 and 72.
  const vcl::TRect caption = ComputeTitleCaptionRect(canvas, r, TGridDrawState{}, text, alignment);
  const TSortMarker marker = !sorted ? smNone : options->SortDirection() == sdDescending ? smDown : smUp;
  fPainter->DrawSortMarker(marker, vcl::TRect(caption.Right + 4, aRect.Top + 1, caption.Right + 12, aRect.Bottom - 1),
                           canvas);
}

void TZCLCustStringGrid::DrawCursorGlyph(const vcl::TRect& aRect) {
  vcl::TCanvas* canvas = Canvas();
  if (!CustomStyleActive()) {
    if (!fBtmCursor->Empty()) canvas->Draw(aRect.Left, aRect.Top, fBtmCursor.get());
    return;
  }
  // A right-pointing triangle of five vertical lines on the active record's
  // background.
  const bool focused = Focused();
  canvas->Brush()->SetColor(
      Named(focused ? u"qcl_ActiveRecordHavingFocusBack" : u"qcl_ActiveRecordWithoutFocusBack", vcl::clBtnFace));
  canvas->FillRect(aRect);
  // Pen colour and brush style are saved here and put back after the triangle, because the canvas
  // is shared with the rest of the painting.
  const vcl::TColor pen = canvas->Pen()->Color();
  const vcl::TBrushStyle brush = canvas->Brush()->Style();
  canvas->Pen()->SetColor(
      Named(focused ? u"qcl_ActiveRecordHavingFocusFont" : u"qcl_ActiveRecordWithoutFocusFont", vcl::clBtnFace));
  const Integer cx = aRect.Left + (aRect.Right - aRect.Left) / 2;
  const Integer cy = aRect.Top + (aRect.Bottom - aRect.Top) / 2 + 1;
  // Line i starts at cy + i - 5 and stops before cy + 4 - i, as LineTo leaves out its end point.
  // The lines are therefore 9, 7, 5, 3 and 1 pixels long, shrinking towards the tip at the right.
  for (Integer i = 0; i < 5; ++i) {
    canvas->MoveTo(cx + i - 1, cy + i - 5);
    canvas->LineTo(cx + i - 1, cy + 4 - i);
  }
  canvas->Pen()->SetColor(pen);
  canvas->Brush()->SetStyle(brush);
}

void TZCLCustStringGrid::DrawCell(Integer aCol, Integer aRow, const vcl::TRect& aRect, TGridDrawState aState) {
  if (!DefaultDrawing()) {
    TZVclStringGrid::DrawCell(aCol, aRow, aRect, aState);
    return;
  }
  if (aRow < FixedRows()) {
    // Sorting belongs to row 0 alone; further fixed rows are painted as plain headers even while
    // clicking sorts.
    const bool sortable = aRow == 0 && fClickSort && fColumnsOptions->GetColumnOptions(aCol)->EnableSort();
    DrawHeaderCell(aCol, aRow, aRect, aState, sortable);
  } else {
    // In the brush and font the cell's background left (the row's colours).
    vcl::TRect r = aRect;
    // Without vertical lines the fill is a pixel wider on both sides, the same area that
    // PaintSelectedCellBackground covers.
    if (!VertLinesDrawn()) {
      r.Left -= 1;
      r.Right += 1;
    }
    Canvas()->FillRect(r);
    // The indent is applied after the fill, so the space left of an indented text still has the
    // row's background.
    r.Left += fColumnsOptions->GetColumnOptions(aCol)->ColOptions()->Level;
    // A handler draws the text itself, in the indented text rectangle.
    if (OnDrawCell)
      OnDrawCell(this, aCol, aRow, r, aState);
    else
      DrawStandartText(r, Cells(aCol, aRow), ahLeft);
  }
  // Comes last so that the glyph lies on top of whatever was drawn in the cell, a handler's output
  // included.
  if (fVisibleCursor && aCol == 0 && aRow == Row()) DrawCursorGlyph(aRect);
}

void TZCLCustStringGrid::MouseUp(vcl::TMouseButton aButton, vcl::TShiftState aShift, Integer aX, Integer aY) {
  const bool plain = !aShift.Contains(vcl::ssShift) && !aShift.Contains(vcl::ssCtrl) && !aShift.Contains(vcl::ssAlt);
  // The grid must be in its normal state, so releasing the button after dragging a column border
  // does not sort.
  if (fClickSort && Focused() && GridState() == gsNormal && FixedRows() >= 1 && plain) {
    const TGridCoord cell = MouseCoord(aX, aY);
    if (cell.X >= 0 && cell.Y >= 0 && cell.Y < FixedRows()) {
      TZCLColumnOptions* options = fColumnsOptions->GetColumnOptions(cell.X);
      if (options->EnableSort()) {
        // Only a click on the column that is already the first key turns the direction round. The
        // first click on another column sorts it in the direction it already has, the second click
        // reverses that.
        if (options->OrderSorted() == 0)
          options->SetSortDirection(options->SortDirection() == sdAscending ? sdDescending : sdAscending);
        fColumnsOptions->ClearOrderSort();
        options->SetOrderSorted(0);
        // Raised after the clicked column has become the only key and before the rows move, so a
        // handler can still change ranks, types or directions for this sort.
        if (OnClickSort) OnClickSort(this, cell.X, cell.Y);
        const vcl::TCursor old = vcl::Screen ? vcl::Screen->Cursor() : vcl::crDefault;
        if (vcl::Screen) vcl::Screen->SetCursor(vcl::crHourGlass);
        try {
          SortByOptions();
        } catch (...) {
          if (vcl::Screen) vcl::Screen->SetCursor(old);
          throw;
        }
        if (vcl::Screen) vcl::Screen->SetCursor(old);
        InvalidateRowWithEdges(0);
      }
    }
  }
  TZVclStringGrid::MouseUp(aButton, aShift, aX, aY);
}

bool TZCLCustStringGrid::TracksHotCell(TGridCoord aCell) {
  // Under a custom style the header cells are tracked, which is what lets DrawHeaderCell find the
  // hot cell and colour its strip. All other cells are left to the base class.
  if (CustomStyleActive() && aCell.X >= 0 && aCell.Y >= 0 && aCell.Y < FixedRows()) return true;
  return TZVclStringGrid::TracksHotCell(aCell);
}

void TZCLCustStringGrid::RepaintSelectionChange(const TGridRect& aOldSel) {
  TZVclStringGrid::RepaintSelectionChange(aOldSel);
  // The rows of the old selection (the row left among them) and the current
  // row, each with its frame and edge strips.
  RepaintRow(aOldSel.Top, true);
  if (aOldSel.Bottom != aOldSel.Top) RepaintRow(aOldSel.Bottom, true);
  RepaintRow(Row(), true);
}

void TZCLCustStringGrid::RepaintRow(Integer aRow, bool aForced) {
  if (!HandleAllocated() || aRow < 0 || aRow >= RowCount()) return;
  // The frame round the current row lies on the lines above and below it
  // and reaches over the edge strips, in either look.
  if (aRow >= FixedRows() && (aForced || aRow == Row())) {
    TGridDrawInfo drawInfo;
    ComputeDrawInfo(drawInfo);
    InvalidateRowsFullWidth(TGridRect{0, aRow, std::max(ColCount() - 1, 0), aRow}, drawInfo);
  } else {
    InvalidateRowWithEdges(aRow);
  }
}

// ---------------------------------------------------------------------------
// Colours

void TZCLCustStringGrid::Paint() {
  // While this object exists, Named takes its colours from it. It is dropped on both ways out, so
  // lookups outside painting go straight to the style and the next paint starts afresh.
  fPaintColors.emplace();
  try {
    TZVclStringGrid::Paint();
  } catch (...) {
    fPaintColors.reset();
    throw;
  }
  fPaintColors.reset();
}

vcl::TColor TZCLCustStringGrid::Named(StringView aName, vcl::TColor aFallback) {
  return fPaintColors ? fPaintColors->Get(aName, aFallback) : ZtNamedColor(aName, aFallback);
}

vcl::TColor TZCLCustStringGrid::RowColor(Integer aRow) {
  const bool focused = Focused();
  if (aRow == Row())
    return Named(focused ? u"qcl_ActiveRecordHavingFocusBack" : u"qcl_ActiveRecordWithoutFocusBack",
                                  focused ? vcl::clHighlight : vcl::clBtnFace);
  return Named(focused ? u"qcl_InactiveRecordHavingFocusBack" : u"qcl_InactiveRecordWithoutFocusBack",
                                Color());
}

// Also sets the font and brush that DrawCell uses afterwards for its own fill and text, so
// changing the colours here changes the selected cell's text as well.
void TZCLCustStringGrid::PaintSelectedCellBackground(const vcl::TRect& aRect, TGridDrawState aState, Integer aCol,
                                                     Integer aRow) {
  if (!CustomStyleActive()) {
    TZVclStringGrid::PaintSelectedCellBackground(aRect, aState, aCol, aRow);
    return;
  }
  const bool focused = Focused();
  vcl::TCanvas* canvas = Canvas();
  const vcl::TColor back =
      Named(focused ? u"qcl_ActiveRecordHavingFocusBack" : u"qcl_ActiveRecordWithoutFocusBack",
                             vcl::clHighlight);
  canvas->Pen()->SetColor(back);
  canvas->Brush()->SetStyle(vcl::bsSolid);
  canvas->Brush()->SetColor(back);
  canvas->Font()->SetColor(Named(
      focused ? u"qcl_ActiveRecordHavingFocusFont" : u"qcl_ActiveRecordWithoutFocusFont", vcl::clHighlightText));
  vcl::TRect r = aRect;
  if (!VertLinesDrawn()) {
    r.Left -= 1;
    r.Right += 1;
  }
  canvas->FillRect(r);
}

void TZCLCustStringGrid::PaintRowEdge(const vcl::TRect& aRect, Integer aRow, bool aLeft, Integer aLineWidth) {
  TZVclStringGrid::PaintRowEdge(aRect, aRow, aLeft, aLineWidth);
  vcl::TRect r = aRect;
  // Extended by the line width above and below so that the strip covers the grid lines too: from
  // 50 to 75 with lines of 1 pixel it fills 49 to 76.
  r.Top -= aLineWidth;
  r.Bottom += aLineWidth;
  vcl::TCanvas* canvas = Canvas();
  canvas->Brush()->SetStyle(vcl::bsSolid);
  canvas->Brush()->SetColor(RowColor(aRow));
  canvas->FillRect(r);
}

vcl::TColor TZCLCustStringGrid::SelectionFrameColor() {
  return Focused() ? Named(u"qcl_ActiveFrameAroundRecordHavingFocus", vcl::clWindowFrame)
                   : Named(u"qcl_InactiveFrameAroundRecordHavingFocus", vcl::clBtnShadow);
}

vcl::TColor TZCLCustStringGrid::ThemedLineColor() {
  // The base class's colour is the fallback when the style has no such name; the three methods
  // below do the same.
  return Named(u"qcl_GridLineColor", TZVclStringGrid::ThemedLineColor());
}
vcl::TColor TZCLCustStringGrid::ThemedCellColor() {
  return Named(u"qcl_GridBackgroundColor", TZVclStringGrid::ThemedCellColor());
}
vcl::TColor TZCLCustStringGrid::ThemedFixedLineColor() {
  return Named(u"qcl_GridFixedBorderColor", TZVclStringGrid::ThemedFixedLineColor());
}
vcl::TColor TZCLCustStringGrid::ThemedFixedCellColor() {
  return Named(u"qcl_GridFixedColor", TZVclStringGrid::ThemedFixedCellColor());
}

void TZCLCustStringGrid::DoTopLeftChanged() {
  TZVclStringGrid::DoTopLeftChanged();
  // The row frame and the edge strips follow the scrolled rows: the whole
  // grid is painted again, the selection left as it is.
  if (Options().Contains(goRowSelect)) InvalidateAll();
}

void TZCLCustStringGrid::DimensionsChanged(Integer aOldColCount, Integer aOldRowCount) {
  TZVclStringGrid::DimensionsChanged(aOldColCount, aOldRowCount);
  // Applied again after each change of size, so a header height set while there was no fixed row
  // takes effect here.
  if (RowCount() > 0 && FixedRows() > 0) SetRowHeights(0, fDefaultHeaderHeight);
  // Under a custom style the glyph column gives way to the row colours.
  if (CustomStyleActive() && fVisibleCursor && ColCount() > 0) SetColWidths(0, 0);
}

// Shares the width among the resizable columns in proportion to their present widths. A client
// width of 500 with three columns leaves 497; a fixed column of 47 leaves 450. Columns of 100 and
// 200 then grow by 450 / 300 = 1.5 to 150 and 300, if fResizeSpace is 0.
void TZCLCustStringGrid::Resize() {
  TZVclStringGrid::Resize();
  if (!fResizeCol) return;
  // Sets one pixel per column aside before the widths are shared out.
  Integer available = ClientWidth() - ColCount();
  Integer sum = 0;
  for (Integer k = 0; k < ColCount(); ++k) {
    TZCLColumnOptions* o = fColumnsOptions->GetColumnOptions(k);
    if (o->EnableResize())
      sum += GetColWidths(o->Column());
    else
      available -= GetColWidths(k);
  }
  // With no resizable width there is nothing to scale, and the division below would be by zero.
  if (sum == 0) return;
  for (Integer k = 0; k < ColCount(); ++k) {
    TZCLColumnOptions* o = fColumnsOptions->GetColumnOptions(k);
    if (!o->EnableResize()) continue;
    const Integer width = Integer(std::nearbyint(double(available - fResizeSpace) / double(sum) *
                                                 double(GetColWidths(o->Column()))));
    // The minimum wins over the share, so in a narrow window the columns together can be wider
    // than the client area.
    SetColWidths(o->Column(), width < o->MinResize() ? o->MinResize() : width);
  }
  DoTopLeftChanged();
}

// Gives both grid classes the same scrolling hook and registers them by class, so that forms can
// create them by name. FinalizeZCLStringGrid must name the same classes and hook to undo it.
void InitializeZCLStringGrid() {
  vcl::TStyleManager::RegisterStyleHook(TZCLStringGrid::StaticClass(),
                                        vcl::StyleHookClass<TZCLScrollingStyleHook>(u"TZCLScrollingStyleHook"));
  vcl::TStyleManager::RegisterStyleHook(TZtStringGrid::StaticClass(),
                                        vcl::StyleHookClass<TZCLScrollingStyleHook>(u"TZCLScrollingStyleHook"));
  vcl::RegisterClasses({TZCLStringGrid::StaticClass(), TZtStringGrid::StaticClass()});
}

void FinalizeZCLStringGrid() {
  vcl::UnRegisterClass(TZtStringGrid::StaticClass());
  vcl::UnRegisterClass(TZCLStringGrid::StaticClass());
  vcl::TStyleManager::UnRegisterStyleHook(TZtStringGrid::StaticClass(),
                                          vcl::StyleHookClass<TZCLScrollingStyleHook>(u"TZCLScrollingStyleHook"));
  vcl::TStyleManager::UnRegisterStyleHook(TZCLStringGrid::StaticClass(),
                                          vcl::StyleHookClass<TZCLScrollingStyleHook>(u"TZCLScrollingStyleHook"));
}

}  // namespace zt
