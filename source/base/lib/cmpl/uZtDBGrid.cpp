// The framework DB grid: the title menu and column layouts, the record-count
// panel, the image column, selection, keys and movers, delete, the clipboard,
// lists of the selected rows, row walks by ID, drawing and sorting by title.
//
// Index of this file (each section opens with "// [SECTION]"):
//   The cell object and the sorter manager
//   The title menu
//   Column layouts
//   Columns by field name
//   Report channel
//   Construction
//   The record-count panel
//   The image column
//   Data-set tests
//   Selection
//   Lists from rows
//   Keys
//   The movers
//   Mouse
//   Delete
//   Clipboard and text rows
//   Rows read from a memory data set's records
//   Spreadsheet export
//   Lists from rows for the host
//   Profiling
//   Row walks by ID
//   Drawing
//   Title click and sorting
//   Unit start-up
#include "base/lib/cmpl/uZtDBGrid.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <limits>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "base/lib/Core/Backend.Types.h"
#include "base/lib/Core/iBusinessKeysTyped.h"
#include "base/lib/Core/iStructures.h"
#include "base/lib/Core/iTCPComm.h"
#include "base/lib/Core/uParams.h"
#include "base/lib/Core/uValue.h"
#include "base/lib/Core/uCoreFunc.h"
#include "base/lib/Core/uDataCol.h"
#include "base/lib/Core/uMixFunc.h"
#include "base/lib/Core/uZRLDataSetSorter.h"
#include "base/lib/Core/iRepChnlACe.h"
#include "base/lib/cmpl/iCmplZantor.h"
#include "base/lib/cmpl/iGridFindDialog.h"
#include "base/lib/cmpl/iZtAllowedRowsDataSet.h"
#include "base/lib/cmpl/iOrderByDialog.h"
#include "base/lib/cmpl/oDummyGridColumnsManager.h"
#include "base/lib/cmpl/uDynamicSQLDataSetCompact.h"
#include "base/lib/cmpl/uObjectDataSet.h"
#include "base/lib/cmpl/uZtGridCommon.h"
#include "base/lib/cmpl/uZtMemoryData.h"
#include "base/lib/cmpl/uZtSpreadsheetExport.h"
#include "base/lib/Core/uFileUtils.h"
#include "base/lib/cmpl/uDataSet.h"
#include "adopted/zal/rx/RxMemDS.h"
#include "platform/classes/ClassesThread.h"
#include "platform/db/DbHeldFilterAnswers.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlDateTime.h"
#include "platform/rtl/RtlFloat.h"
#include "platform/rtl/RtlLocale.h"
#include "platform/rtl/RtlPages.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/rtl/RtlTypInfo.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/graphics/GfxColorNames.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclClipboard.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclMenus.h"
#include "platform/vcl/VclMessages.h"
#include "platform/vcl/VclWindows.h"
#include "platform/winapi/WinCodePages.h"
#include "platform/winapi/WinShell.h"
#include "zt/zcl/uHelperTControl.h"
#include "zt/zcl/uZCLFxFunc.h"
#include "zt/zcl/uZCLGridDisplayOptions.h"
#include "zt/zcl/uZCLScrollingStyleHook.h"
#include "zt/zcl/uWaitWin.h"
#include "zt/zrl/iAppContext.h"
#include "zt/zrl/iFormatSettings.h"
#include "zt/zrl/iGenericsCollectionsFactory.h"
#include "zt/zrl/iZRLFloats.h"
#include "zt/zrl/iZRLGuids.h"
#include "zt/zrl/uError.h"
#include "zt/zrl/uFunc.h"
#include "zt/zrl/uVariantARC.h"
#include "zt/zrl/uZRLLogs.h"
#include "zt/zrl/uZRLSpecialLogs.h"
#include "zt/profilere/iProfiler.h"

namespace zt {

using vcl::TColor;

namespace {

constexpr char16_t SZtDBGridSequencedNeedsDataSet[] =
    u"Checking if dataset is sequenced requires DataSource and DataSource.DataSet to be assigned.";
constexpr char16_t SZtDBGridCannotSortBy[] = u"Za \"%s\" nie je momentálne triediť.";
constexpr char16_t SZtDBGridCopyCaption[] = u"Kopírovanie";
constexpr char16_t SZtDBGridCopyQuestion[] =
    u"Je označených %d záznamov. Operácia kopírovania môže trvať i dlhšiu dobu.\r\nNaozaj si želáte pokračovať?";
constexpr char16_t SZtDBGridDeleteResultCaption[] = u"Hromadné mazanie - výsledok";
constexpr char16_t SZtDBGridSelectByParamsNeedsIDs[] = u"Selecting rows based on params works only for IDs";
constexpr char16_t SZtDBGridNoDataItemWhilePaging[] = u"GetSelectedDataItem not implemented on PagingDataSet";
constexpr char16_t SZtDBGridNotOnPaging[] = u"Method %0:s is not supported on PagingDataSet";
constexpr char16_t SZtDBGridMissingField[] = u"%0:s(%1:s): the data set has no field \"%2:s\"; its cells stay empty";
constexpr char16_t SZtGridUnselectText[] = u"Odznačovanie záznamov v gride";
constexpr char16_t SZtGridUnselectProgress[] = u"Odznačovanie záznamov v gride: %s";

constexpr Word kZtGridKeyPageUp = 0x21, kZtGridKeyPageDown = 0x22, kZtGridKeyEnd = 0x23, kZtGridKeyHome = 0x24,
               kZtGridKeyLeft = 0x25, kZtGridKeyUp = 0x26, kZtGridKeyRight = 0x27, kZtGridKeyDown = 0x28,
               kZtGridKeyInsert = 0x2D, kZtGridKeyDelete = 0x2E, kZtGridKeyA = 0x41, kZtGridKeyC = 0x43,
               kZtGridKeyF = 0x46;

String ZtGridStripCommas(StringView s) {
  String r;
  for (char16_t c : s)
    if (c != u',') r += c;
  return r;
}

// An integer field: its value is an Int64 (a float would lose digits).
bool ZtGridIsIntegerField(const TField* field) {
  return dynamic_cast<const vcl::TIntegerField*>(field) || dynamic_cast<const vcl::TLargeintField*>(field);
}

// A text for the clipboard: a NUL would end the text there, so it becomes
// U+FFFD (the other rows and cells after it stay).
String ZtGridNoNul(String text) {
  std::replace(text.begin(), text.end(), u'\0', u'\uFFFD');
  return text;
}

// An expression column's value as a cell of the copied rows: as it is when
// it is a number or a plain text; quoted like every other text (its quotes
// doubled) when it holds a TAB, a line break or a NUL, or starts with a
// quote, so that it stays one cell in its column, and when it starts as a
// formula does ("=", "+", "-", "@") without being a number (`number`: the
// column's mask wrote it), so that a spreadsheet taking the paste keeps it
// as the text it is instead of running it.
void ZtGridAppendValueCell(String& out, StringView value, bool number = false) {
  bool quoted = value.find_first_of(StringView(u"\t\r\n\0", 4)) != StringView::npos || (!value.empty() && value[0] == u'"');
  if (!quoted && !number && !value.empty() && StringView(u"=+-@").find(value[0]) != StringView::npos) {
    double plain = 0;
    quoted = !rtl::TryStrToFloat(value, plain);
  }
  if (quoted) {
    ZtGridAppendQuotedCell(out, value);
    return;
  }
  out += value;
  out += u'\t';
}

// Whether a layout of the title menu is the grid's active one: the same
// name in the same scope.
bool ZtTitleMenuIsActive(IZtGridLayout* active, IZtGridLayout* layout) {
  return active && active->GetName() == layout->GetName() && active->GetGlobal() == layout->GetGlobal();
}

// Moves the data set one record on towards the end `remaining` points to and
// counts the step; false when no step is left or the data set ran out.
bool ZtGridStepTowards(TDataSet* ds, Int64& remaining) {
  if (remaining == 0) return false;
  if (remaining > 0) {
    ds->Next();
    if (ds->Eof()) return false;
    --remaining;
  } else {
    ds->Prior();
    if (ds->Bof()) return false;
    ++remaining;
  }
  return true;
}

// A selection of at least this many rows gives its memory back when it is
// cleared (some 40 bytes a row); a smaller one keeps it for the next.
constexpr Integer kZtGridLargeSelection = 65536;

// Tells the grid's profiler of an operation's start, and of its end when
// the scope ends, also by an exception.
class TZtDBGridProfileScope {
 public:
  TZtDBGridProfileScope(TZtDBGrid* grid, StringView method) : fGrid(grid), fMethod(method) {
    fGrid->ProfileEnter(fMethod);
  }
  ~TZtDBGridProfileScope() {
    try {
      fGrid->ProfileExit(fMethod);
    } catch (...) {
    }
  }
  TZtDBGridProfileScope(const TZtDBGridProfileScope&) = delete;
  TZtDBGridProfileScope& operator=(const TZtDBGridProfileScope&) = delete;

 private:
  TZtDBGrid* fGrid;
  StringView fMethod;
};

}  // namespace

// [SECTION] The cell object and the sorter manager

void TZtDBGrid::TZtCell::GetSortProperties(TColumn* column, bool pressed, bool& showMarker, TZtSortState& sortState,
                                           TSortMarker& marker, TField* field, TGridDrawState& state, Integer col,
                                           Integer row) {
  marker = smNA;
  showMarker = state.Contains(gdFixed) && row < GridFixedRows() && col >= GridFixedCols();
  if (showMarker && column && GridTitleButtons() && !fZtGrid->DBOptions().Contains(dgDisableSorting)) {
    vcl::TCanvas* canvas = GridCanvas();
    TColor background = canvas->Brush()->Color();
    GridGetBtnParams(column, canvas->Font(), background, marker, pressed);
    if (field) DoGetBtnParams(field, background, marker, pressed);
    canvas->Brush()->SetColor(background);
  }
  showMarker = showMarker && marker != smNA;
  if (showMarker)
    state.Include(gdSortMarker);
  else
    marker = smNA;
  sortState = marker == smDown ? TZtSortState{sstZtDown} : marker == smUp ? TZtSortState{sstZtUp} : TZtSortState{sstZtNone};
}

IPtr<IZRLDataSetSort> TZtDBGrid::TZtSorterManager::Sorter() {
  IPtr<IZRLDataSetSort> sorter;
  TDataSet* ds = fGrid->DataLink()->DataSet();
  if (ds) Supports<IZRLDataSetSort>(static_cast<TObject*>(ds), sorter);
  return sorter;
}

String TZtDBGrid::TZtSorterManager::GetFieldFromColumn(TColumn* column) {
  if (!column) return {};
  if (!column->FieldName().empty()) return column->FieldName();
  if (auto* c = dynamic_cast<TZtColumn*>(column); c && c->ColExtender()->Active())
    return c->ColExtender()->GetProperDBMeaning();
  return {};
}

// [SECTION] The title menu

TZtDBGrid::TZtTitleMenu::TZtTitleMenu(vcl::TComponent* owner) : TZtPopupMenu(owner) {
  fGrid = dynamic_cast<TZtDBGrid*>(owner);
  if (!fGrid) throw rtl::EInvalidCast(u"Invalid class typecast");
}

IPtr<IZRLDataSetSort> TZtDBGrid::TZtTitleMenu::GetSorter() { return fGrid->GetSorterManager()->Sorter(); }

void TZtDBGrid::TZtTitleMenu::Show(Integer x, Integer y, bool colIsFixed) {
  fCurrentCol = nullptr;
  const TPoint p = fGrid->ScreenToClient(TPoint(x, y));
  const TGridCoord cell = fGrid->MouseCoord(p.X, p.Y);
  if (cell.X >= fGrid->IndicatorOffset() && cell.Y >= 0 && cell.Y < fGrid->TitleOffset()) {
    const Integer i = fGrid->RawToDataColumn(cell.X);
    if (i < fGrid->Columns()->Count()) fCurrentCol = fGrid->Columns()->GetColumn(i);
  }
  RebuildMenus(colIsFixed);
  Popup(x, y);
}

vcl::TMenuItem* TZtDBGrid::TZtTitleMenu::NewKeptLayoutItem(IZtGridLayout* layout, IZtGridLayout* active, bool radio,
                                                           rtl::TNotifyEvent click) {
  if (!layout) return nullptr;
  auto* item = new vcl::TMenuItem(this);
  item->SetCaption(layout->GetName() + u" ..");
  item->SetGroupIndex(255);
  item->SetRadioItem(radio);
  item->SetTag(255);
  item->SetChecked(ZtTitleMenuIsActive(active, layout));
  item->OnClick = click;
  return item;
}

void TZtDBGrid::TZtTitleMenu::RebuildMenus(bool colIsFixed) {
  Items()->Clear();
  const IPtr<IZtGridManager> m = fGrid->ColumnsMgr();
  const IPtr<IZtGridLayout> active = m->GetActiveLayout();
  const auto add = [&](vcl::TMenuItem* parent, StringView caption, rtl::TNotifyEvent click) {
    auto* item = new vcl::TMenuItem(this);
    item->SetCaption(caption);
    item->OnClick = click;
    parent->Add(item);
    return item;
  };
  const auto addKept = [&](vcl::TMenuItem* parent, IZtGridLayout* layout, bool radio, rtl::TNotifyEvent click) {
    if (vcl::TMenuItem* item = NewKeptLayoutItem(layout, active.get(), radio, click)) parent->Add(item);
  };
  // Only the close layout's item is a radio item.
  const auto closeItem = [&](vcl::TMenuItem* parent) {
    if (!m->IsDummy())
      addKept(parent, m->GetCloseLayout().get(), true, rtl::MethodOf<&TZtTitleMenu::CloseLayoutClick>(this));
  };
  const auto factoryItem = [&](vcl::TMenuItem* parent) {
    if (!m->IsDummy())
      addKept(parent, m->GetFactoryLayout().get(), false, rtl::MethodOf<&TZtTitleMenu::FactoryLayoutClick>(this));
  };
  const bool currentUsable = !colIsFixed && fCurrentCol && !fCurrentCol->IsFixed();

  if (!m->GetSupportsEdit() || fGrid->DBOptions().Contains(dgDisableColumnEditing)) {
    closeItem(Items());
    factoryItem(Items());
  } else {
    if (currentUsable) {
      Integer shown = 0;
      for (Integer i = 0; i < fGrid->Columns()->Count(); ++i) {
        TZtColumn* c = fGrid->Columns()->GetColumn(i);
        if (c->Visible() && !c->IsFixed() && c->Width() > 0) ++shown;
      }
      if (shown > 1) add(Items(), SZtTitleMenuHideColumn, rtl::MethodOf<&TZtTitleMenu::HideColumnClick>(this));
    }
    vcl::TMenuItem* sub = add(Items(), SZtTitleMenuLayouts, {});
    const IPtr<IZtGridLayouts> layouts = m->GetLayouts();
    for (Integer i = 0; layouts && i < layouts->GetCount(); ++i) {
      const IPtr<IZtGridLayout> l = layouts->GetItem(i);
      if (!l) continue;
      String caption = l->GetName();
      if (l->GetGlobal()) caption += String(u" ") + SZtTitleMenuGlobal;
      if (l->GetIsDefault()) caption += String(u" ") + SZtTitleMenuDefault;
      vcl::TMenuItem* item = add(sub, caption + u" ..", rtl::MethodOf<&TZtTitleMenu::LayoutClick>(this));
      item->SetTag(l->GetGlobal() ? 1 : 0);
      item->SetChecked(ZtTitleMenuIsActive(active.get(), l.get()));
    }
    closeItem(sub);
    if (const IPtr<IZtGridLayout> unsaved = m->GetUnsavedColumnsLayout()) {
      vcl::TMenuItem* item =
          add(sub, unsaved->GetName() + u" ..", rtl::MethodOf<&TZtTitleMenu::UnsavedLayoutClick>(this));
      item->SetGroupIndex(255);
      item->SetTag(255);
      item->SetEnabled(unsaved->GetCount() > 0);
      item->SetChecked(ZtTitleMenuIsActive(active.get(), unsaved.get()));
    }
    factoryItem(sub);
    add(sub, u"-", {});
    add(sub, SZtTitleMenuColumnEditor, rtl::MethodOf<&TZtTitleMenu::EditorClick>(this));
    const IPtr<IZtGridLayouts> volatiles = m->GetVolatileLayouts();
    if (volatiles && volatiles->GetCount() > 0) {
      add(sub, u"-", {});
      for (Integer i = 0; i < volatiles->GetCount(); ++i) {
        const IPtr<IZtGridLayout> l = volatiles->GetItem(i);
        if (!l) continue;
        vcl::TMenuItem* item =
            add(sub, l->GetName() + u" ..", rtl::MethodOf<&TZtTitleMenu::VolatileLayoutClick>(this));
        item->SetGroupIndex(255);
        item->SetTag(255);
        item->SetChecked(active && active->GetName() == l->GetName() && !active->GetGlobal());
      }
    }
  }
  add(Items(), u"-", {});
  IPtr<IZRLDataSetSort> sorter = GetSorter();
  if (!currentUsable || !sorter || fGrid->DBOptions().Contains(dgDisableSorting)) return;
  const String field = fGrid->GetSorterManager()->GetFieldFromColumn(fCurrentCol);
  if (field.empty()) return;
  if (sorter->CanSortField(field)) {
    add(Items(), SZtTitleMenuSortAscending, rtl::MethodOf<&TZtTitleMenu::SortClick>(this))->SetTag(0);
    add(Items(), SZtTitleMenuSortDescending, rtl::MethodOf<&TZtTitleMenu::SortClick>(this))->SetTag(1);
  }
  TDataSet* ds = fGrid->DataLink()->DataSet();
  if (auto* dynamic = dynamic_cast<TZtDynSQLCompactDataSet*>(ds); dynamic && dynamic->DynSQL()) {
    add(Items(), u"-", {});
    add(Items(), SZtTitleMenuSortDialog, rtl::MethodOf<&TZtTitleMenu::DynSQLSortClick>(this));
  } else if (dynamic_cast<TZtMemoryDataset*>(ds) && fGrid->ShowMemorySortingMenu()) {
    add(Items(), u"-", {});
    add(Items(), SZtTitleMenuSortDialog, rtl::MethodOf<&TZtTitleMenu::MemorySortClick>(this));
  }
}

namespace {

// An item's caption without its accelerators and the trailing " ..".
String ZtTitleMenuItemName(StringView caption) {
  String name = vcl::StripHotkey(caption);
  if (name.size() >= 3 && name.compare(name.size() - 3, 3, u" ..") == 0) name.resize(name.size() - 3);
  return name;
}

// A layout item's caption without the marks the menu added: the default
// and global words (the latter telling the scope), accelerators and " ..".
String ZtTitleMenuLayoutName(StringView caption, bool& global) {
  String name(caption);
  if (const size_t at = name.find(SZtTitleMenuDefault); at != String::npos) name = rtl::TrimRight(name.substr(0, at));
  global = false;
  if (const size_t at = name.find(SZtTitleMenuGlobal); at != String::npos) {
    name = rtl::TrimRight(name.substr(0, at));
    global = true;
  }
  return ZtTitleMenuItemName(name);
}

}  // namespace

void TZtDBGrid::TZtTitleMenu::LayoutClick(TObject* sender) {
  auto* item = dynamic_cast<vcl::TMenuItem*>(sender);
  if (!item) return;
  bool global = false;
  const String name = ZtTitleMenuLayoutName(item->Caption(), global);
  const IPtr<IZtGridLayouts> layouts = fGrid->ColumnsMgr()->GetLayouts();
  const Integer i = layouts ? layouts->IndexOf(name, global) : -1;
  if (i != -1)
    if (const IPtr<IZtGridLayout> l = layouts->GetItem(i)) l->Use();
}

void TZtDBGrid::TZtTitleMenu::VolatileLayoutClick(TObject* sender) {
  auto* item = dynamic_cast<vcl::TMenuItem*>(sender);
  if (!item) return;
  const String name = ZtTitleMenuItemName(item->Caption());
  const IPtr<IZtGridLayouts> layouts = fGrid->ColumnsMgr()->GetVolatileLayouts();
  const Integer i = layouts ? layouts->IndexOf(name, false) : -1;
  if (i != -1)
    if (const IPtr<IZtGridLayout> l = layouts->GetItem(i)) l->Use();
}

void TZtDBGrid::TZtTitleMenu::CloseLayoutClick(TObject*) {
  if (const IPtr<IZtGridLayout> l = fGrid->ColumnsMgr()->GetCloseLayout()) l->Use();
}

void TZtDBGrid::TZtTitleMenu::UnsavedLayoutClick(TObject*) {
  if (const IPtr<IZtGridLayout> l = fGrid->ColumnsMgr()->GetUnsavedColumnsLayout()) l->Use();
}

void TZtDBGrid::TZtTitleMenu::FactoryLayoutClick(TObject*) {
  if (const IPtr<IZtGridLayout> l = fGrid->ColumnsMgr()->GetFactoryLayout()) l->Use();
}

void TZtDBGrid::TZtTitleMenu::EditorClick(TObject*) { fGrid->ColumnsMgr()->EditDialog(); }

void TZtDBGrid::TZtTitleMenu::HideColumnClick(TObject*) {
  if (fCurrentCol) fCurrentCol->SetVisible(false);
}

void TZtDBGrid::TZtTitleMenu::MemorySortClick(TObject*) {
  IPtr<IZRLDataSetSort> sorter = GetSorter();
  if (!sorter) return;
  rtl::TStringList offered;
  for (Integer i = fGrid->FirstTextColumn(); i < fGrid->Columns()->Count(); ++i) {
    TZtColumn* c = fGrid->Columns()->GetColumn(i);
    if (!c->FieldName().empty() && sorter->CanSortField(c->FieldName()))
      offered.Add(c->FieldName() + u"=" + c->Title()->Caption());
  }
  String sorted;
  bool descending = false;
  for (Integer i = 0; i < sorter->GetSortingItemsCount(); ++i) {
    const IPtr<IZRLFldSortProps> item = sorter->GetSortingItems(i);
    if (!sorted.empty()) sorted += u";";
    sorted += item->GetName();
    descending = item->GetSortingType() == dssDescending;
  }
  if (!CFxOrderByDialog::ExecuteMemoryDialog(fContext.get(), sorted, descending, &offered, fGrid)) return;
  IPtr<TZRLFieldsSortCrate> crate(rtl::NewObject<TZRLFieldsSortCrate>());
  size_t from = 0;
  while (from <= sorted.size()) {
    size_t to = sorted.find(u';', from);
    if (to == String::npos) to = sorted.size();
    const String field = rtl::Trim(sorted.substr(from, to - from));
    if (!field.empty()) crate->Add(field, descending ? dssDescending : dssAscending, u"");
    from = to + 1;
  }
  sorter->SortData(crate.get());
  fGrid->Invalidate();
}

void TZtDBGrid::TZtTitleMenu::DynSQLSortClick(TObject*) {
  auto* dynamic = dynamic_cast<TZtDynSQLCompactDataSet*>(fGrid->DataLink()->DataSet());
  const IPtr<IZtDynamicSQL> sql = dynamic ? dynamic->DynSQL() : nullptr;
  IPtr<IZRLDataSetSort> sorter = GetSorter();
  if (!sql || !sorter) return;
  auto* form = dynamic_cast<vcl::TForm*>(vcl::GetParentForm(fGrid));
  if (!CFxOrderByDialog::Execute(sql.get(), form, fGrid->Parent(), nullptr, u"MAIN")) return;
  IPtr<TZRLFieldsSortCrate> crate(rtl::NewObject<TZRLFieldsSortCrate>());
  sql->FillSortCrate(crate.get());
  sorter->SortData(crate.get());
  fGrid->Invalidate();
}

void TZtDBGrid::TZtTitleMenu::Popup(Integer x, Integer y) {
  if (fGrid->AfterRebuildTitleMenu) fGrid->AfterRebuildTitleMenu(this, fCurrentCol);
  if (Items()->Count() > 0) TZtPopupMenu::Popup(x, y);
}

void TZtDBGrid::TZtTitleMenu::SortClick(TObject* sender) {
  auto* item = dynamic_cast<vcl::TMenuItem*>(sender);
  IPtr<IZRLDataSetSort> sorter = GetSorter();
  if (!item || !sorter || !fCurrentCol) return;
  IPtr<TZRLFieldsSortCrate> crate(rtl::NewObject<TZRLFieldsSortCrate>());
  crate->Add(fGrid->GetSorterManager()->GetFieldFromColumn(fCurrentCol),
             item->Tag() == 1 ? dssDescending : dssAscending, u"");
  sorter->SortData(crate.get());
  fGrid->Invalidate();
}

TZtDBGrid::TZtTitleMenu* TZtDBGrid::GetTitleMenu() {
  if (!fTitleMenu) {
    fTitleMenu = new TZtTitleMenu(this);
    const IPtr<IZtObjectSpace> space = ObjectSpace();
    fTitleMenu->InitContext(ZtContextFromCache(space.get()).get());
  }
  return fTitleMenu;
}

void TZtDBGrid::AddTitleMenuColumnItems(vcl::TMenuItem* parentMenu) {
  if (!parentMenu) return;
  parentMenu->Clear();
  TZtTitleMenu* menu = GetTitleMenu();
  menu->RebuildMenus(false);
  vcl::TMenuItem* layouts = nullptr;
  for (Integer i = 0; i < menu->Items()->Count() && !layouts; ++i)
    if (menu->Items()->Items(i)->Caption() == SZtTitleMenuLayouts) layouts = menu->Items()->Items(i);
  if (!layouts) return;
  for (Integer i = 0; i < layouts->Count(); ++i) {
    vcl::TMenuItem* source = layouts->Items(i);
    auto* copy = new vcl::TMenuItem(parentMenu->Owner());
    copy->SetCaption(source->Caption());
    copy->SetHint(source->Hint());
    copy->OnClick = source->OnClick;
    copy->SetChecked(source->Checked());
    parentMenu->Add(copy);
  }
}

// [SECTION] Column layouts

IPtr<IZtApplicationContext> TZtDBGrid::AppContext() {
  IPtr<IZtApplicationContext> context;
  IPtr<IZtAppContext> owner;
  if (const IPtr<IZtObjectSpace> space = ObjectSpace(); space && Supports<IZtAppContext>(space, owner))
    context = owner->GetAppContext();
  if (!context) context = ZtTopContext();
  return context;
}

IPtr<IZtGridManager> TZtDBGrid::NewHostColumnsMgr() {
  const IPtr<IZtObjectFactoryACe> factory = IntfCast<IZtObjectFactoryACe>(AppContext());
  IPtr<IZtGridManager> manager = IntfCast<IZtGridManager>(factory->CreateObject(CLSID_ZtGridColumnsManager));
  manager->Init(this);
  return manager;
}

IPtr<IZtGridManager> TZtDBGrid::GetColumnsMgr() {
  // The host's manager once there is an object space (never at design
  // time); until then the no-op one.
  if (!Designing() && (!fColumnsMgr || fColumnsMgr->IsDummy()) && ObjectSpace()) fColumnsMgr = NewHostColumnsMgr();
  if (!fColumnsMgr) {
    fColumnsMgr = IPtr<IZtGridManager>(static_cast<IZtGridManager*>(NewObject<TZtDummyGridColumnsManager>()));
    fColumnsMgr->Init(this);
  }
  return fColumnsMgr;
}

void TZtDBGrid::SetGridID(const TGUID& value) {
  TZtGridIdentification identification = fGridIdentification;
  identification.GridID = value;
  SetGridIdentification(identification);
}

void TZtDBGrid::SetGridIdentification(const TZtGridIdentification& value) {
  if (value.GridID == fGridIdentification.GridID) return;
  fGridIdentification = value;
  if (fColumnsMgr) fColumnsMgr->Reset();
}

String TZtDBGrid::GridID() const { return rtl::GUIDToString(fGridIdentification.GridID); }

String TZtDBGrid::GridIDPacked() const { return ZRLGuid::Pack(fGridIdentification.GridID); }

// [SECTION] Columns by field name

TColumn* TZtDBGrid::GetColumnByFieldName(StringView fieldName) {
  for (Integer i = 0; i < Columns()->Count(); ++i)
    if (rtl::AnsiSameText(Columns()->GetColumn(i)->FieldName(), fieldName)) return Columns()->GetColumn(i);
  ZT_ASSERT_MSG(false, u"Column " + String(fieldName) + u" not found in grid " + Name());
  return nullptr;
}

void TZtDBGrid::DeleteColumnByFieldName(StringView fieldName) {
  for (Integer i = 0; i < Columns()->Count(); ++i)
    if (rtl::AnsiSameText(Columns()->GetColumn(i)->FieldName(), fieldName)) {
      Columns()->Delete(i);
      return;
    }
}

void TZtDBGrid::DropColumn(StringView columnFieldName) { DeleteColumnByFieldName(columnFieldName); }

namespace {

bool ZtGridColumnNamed(TZtColumn* column, const std::vector<String>& names) {
  for (const String& n : names)
    if (column->FieldName() == n || column->ColExtender()->FieldName() == n) return true;
  return false;
}

}  // namespace

void TZtDBGrid::DeleteColumnsByFieldNames(const std::vector<String>& fieldNames) {
  for (Integer i = Columns()->Count() - 1; i >= 0; --i)
    if (ZtGridColumnNamed(Columns()->GetColumn(i), fieldNames)) Columns()->Delete(i);
}

void TZtDBGrid::HideColumnsByFieldNames(const std::vector<String>& fieldNames) {
  for (Integer i = 0; i < Columns()->Count(); ++i)
    if (ZtGridColumnNamed(Columns()->GetColumn(i), fieldNames)) Columns()->GetColumn(i)->SetVisible(false);
}

bool TZtDBGrid::CanVisibleColumn(TColumn* column) { return OnCanVisibleColumn ? OnCanVisibleColumn(column) : true; }

void TZtDBGrid::EnableCheckColumnsDefinition() {
  --fDisableCheckColumnsDefinitionCounter;
  ZT_ASSERT_MSG(fDisableCheckColumnsDefinitionCounter >= 0, u"Assertion failure");
}

void TZtDBGrid::CheckColumnsDefinition() {
  if (fDisableCheckColumnsDefinitionCounter >= 1) return;
  ColumnsMgr()->ColumnsChanged();
  vcl::TComponent* owner = Owner();
  if (!(owner && owner->ComponentState().Contains(vcl::csLoading)) && OnChangeColumnsDefinition)
    OnChangeColumnsDefinition(this);
}

void TZtDBGrid::ColWidthsChanged() {
  TZCLDBGrid::ColWidthsChanged();
  CheckColumnsDefinition();
}

// [SECTION] Report channel

void TZtDBGrid::CreateChannel() {
  DropChannel();
  const IPtr<IZtObjectSpace> space = ObjectSpace();
  if (!space) return;
  TZtQREvaluator* evaluator = GetEvaluator();
  const IPtr<IZtReportChannelACe> registry = IntfCast<IZtReportChannelACe>(AppContext());
  evaluator->SetReportChannel(registry->CreateChannel(space.get()));
}

void TZtDBGrid::DropChannel() {
  if (!fEvaluator || fEvaluator->ReportChannel().empty()) return;
  IPtr<IZtReportChannelACe> registry;
  const IPtr<IZtApplicationContext> context = AppContext();
  if (!context || !Supports<IZtReportChannelACe>(context, registry)) return;
  registry->DropChannel(fEvaluator->ReportChannel());
  fEvaluator->SetReportChannel(u"");
}

void TZtDBGrid::SetColDefsAreSiteIndependent(bool value) {
  if (value == fColDefsAreSiteIndependent) return;
  fColDefsAreSiteIndependent = value;
  if (fColumnsMgr) fColumnsMgr->Reset();
}

// [SECTION] Construction

TZtDBGrid::TZtDBGrid(vcl::TComponent* owner) : TZCLDBGrid(owner) {
  RecreateDataLink();
  fPainter = std::make_unique<TZtDBGridPainter>();
  fOldOnSelectedRowsChange = SelectedRows()->OnChange;
  SelectedRows()->OnChange = rtl::MethodOf<&TZtDBGrid::SelectedRowsChanged>(this);
  fDeleteAutoConfirmation = std::make_unique<TZtAutoConfirmationMaster>(true);
  ZtAcquireGridIndicators();
  RecreateColumns();
}

TZtDBGrid::~TZtDBGrid() {
  SetInfoGridPanel(nullptr);
  if (fImages) fImages->UnRegisterChanges(fImageChangeLink.get());
  // A manager that cannot be disposed is only let go: a destructor must
  // not raise.
  if (IPtr<IZtDisposable> disposable; fColumnsMgr && Supports<IZtDisposable>(fColumnsMgr, disposable))
    disposable->Dispose();
  fColumnsMgr = nullptr;
  fPainter.reset();
  fSorterManager.reset();
  // A channel that cannot be dropped is let go with the evaluator.
  try {
    DropChannel();
  } catch (...) {
  }
  SelectedRows()->OnChange = fOldOnSelectedRowsChange;
  fDeleteAutoConfirmation.reset();
  ZtReleaseGridIndicators();
}

void TZtDBGrid::DrawRowIndicator(const TRect& rect, rtl::Char glyph, vcl::TColor fontColor, Integer x) {
  vcl::TCustomImageList* glyphs = ZtGridIndicatorImages();
  if (!glyphs || CustomStyleActive() || DoubleSizeIndicator()) {
    TZCLDBGrid::DrawRowIndicator(rect, glyph, fontColor, x);
    return;
  }
  glyphs->Draw(Canvas(), rect.Left + (rect.Width() - glyphs->Width()) / 2,
               rect.Top + (rect.Height() - glyphs->Height()) / 2, Integer(glyph - u'!'), true);
}

TDBGridColumns* TZtDBGrid::CreateColumns() { return new TZtDBGridColumns(this, TColumnClass::Of<TZtColumn>()); }

void TZtDBGrid::LayoutChanged() {
  fTwoFields.clear();
  fImageFieldKnown = false;
  TZCLDBGrid::LayoutChanged();
  // Columns may show other values now: nothing kept is trusted.
  if (TZtDBGridColumns* columns = Columns()) columns->ClearCacheOnColumns();
}

// [SECTION] The record-count panel

void TZtDBGrid::SetInfoGridPanel(TZtInfoGridPanel* value) {
  if (value == fInfoGridPanel) return;
  if (fInfoGridPanel) {
    // The panel asks this grid no more.
    fInfoGridPanel->OnIsPagingDataSet = {};
    fInfoGridPanel->OnRecordCount = {};
    fInfoGridPanel->OnRecordPosition = {};
    fInfoGridPanel->RemoveFreeNotification(this);
  }
  fInfoGridPanel = value;
  if (!value) return;
  value->SetMultiSelect(MultiSelect());
  value->FreeNotification(this);
  value->OnIsPagingDataSet = rtl::MethodOf<&TZtDBGrid::InfoPanelPaging>(this);
  value->OnRecordCount = rtl::MethodOf<&TZtDBGrid::InfoPanelRecordCount>(this);
  value->OnRecordPosition = rtl::MethodOf<&TZtDBGrid::InfoPanelRecordPosition>(this);
  Invalidate();
}

bool TZtDBGrid::InfoPanelPaging() {
  TDataSet* ds = DataLink()->DataSet();
  IPtr<IPagingDataSet> paging;
  return ds && rtl::Supports(static_cast<TObject*>(ds), paging);
}

Integer TZtDBGrid::InfoPanelRecordCount() {
  TDataSet* ds = DataLink()->DataSet();
  if (!ds) return 0;
  // A paging data set knows its count better than its records do.
  IPtr<IPagingDataSetPosition> position;
  if (InfoPanelPaging() && rtl::Supports(static_cast<TObject*>(ds), position)) return position->GetPagingRecordCount();
  return ds->RecordCount();
}

Integer TZtDBGrid::InfoPanelRecordPosition() {
  TDataSet* ds = DataLink()->DataSet();
  if (!ds) return 0;
  IPtr<IPagingDataSetPosition> position;
  if (InfoPanelPaging() && rtl::Supports(static_cast<TObject*>(ds), position)) return position->GetPagingRecordPosition();
  return ds->RecNo();
}

void TZtDBGrid::RefreshInfoGridPanel() {
  if (!fInfoGridPanel || ComponentState().Contains(vcl::csDestroying)) return;
  TDataSet* ds = DataLink()->DataSet();
  if (ds) {
    const bool filtered = bool(ds->OnFilterRecord());
    fInfoGridPanel->SetFiltered(filtered);
    if (IsDataSetSequenced()) {
      if (filtered) {
        fInfoGridPanel->SetAllCount(0);
      } else if (ds->Active()) {
        const Integer count = ds->RecordCount(), position = ds->RecNo();
        if (fInfoGridPanel->AllCount() != count) fInfoGridPanel->SetAllCount(count);
        if (fInfoGridPanel->Actual() != position) fInfoGridPanel->SetActual(position);
      } else {
        if (fInfoGridPanel->AllCount() != 0) fInfoGridPanel->SetAllCount(0);
        if (fInfoGridPanel->Actual() != 0) fInfoGridPanel->SetActual(0);
      }
    } else {
      fInfoGridPanel->SetAllCount(0);
      fInfoGridPanel->InitRecordCountButtonCaption();
    }
  }
  if (!fSuppressSelectedCountRefresh && fInfoGridPanel->SelectedCount() != SelectedRows()->Count())
    fInfoGridPanel->SetSelectedCount(SelectedRows()->Count());
}

void TZtDBGrid::SetMultiSelect(bool value) {
  // Switched off, the selection goes: a large one with its memory (while
  // a stream is read, once the read is through).
  if (!value && MultiSelect() && !ComponentState().Contains(vcl::csLoading)) ClearSelectedRows();
  TZCLDBGrid::SetMultiSelect(value);
  if (fInfoGridPanel) fInfoGridPanel->SetMultiSelect(MultiSelect());
  // A grid designed without multi-selection keeps no texts for its button.
  if (Designing() && !MultiSelect()) {
    fMultiSelectButtonCaption.clear();
    fMultiSelectButtonHint.clear();
  }
}

String TZtDBGrid::DesignTimeTrimmed(const String& value) const {
  return Designing() && rtl::Trim(value).empty() ? String() : value;
}

void TZtDBGrid::SetMultiSelectButtonCaption(const String& value) {
  fMultiSelectButtonCaption = DesignTimeTrimmed(value);
}

void TZtDBGrid::SetMultiSelectButtonHint(const String& value) { fMultiSelectButtonHint = DesignTimeTrimmed(value); }

void TZtDBGrid::Invalidate() {
  TZCLDBGrid::Invalidate();
  RefreshInfoGridPanel();
}

void TZtDBGrid::ScrollData(Integer distance) {
  TZCLDBGrid::ScrollData(distance);
  RefreshInfoGridPanel();
}

void TZtDBGrid::DataChanged() {
  TZCLDBGrid::DataChanged();
  RefreshInfoGridPanel();
}

// [SECTION] The image column

void TZtDBGrid::SetImageFieldName(StringView value) {
  if (fImageFieldName == value) return;
  fImageFieldName = String(value);
  UpdateGridImageColumn();
}

void TZtDBGrid::SetImages(vcl::TCustomImageList* value) {
  if (fImages) fImages->UnRegisterChanges(fImageChangeLink.get());
  fImages = value;
  if (fImages) {
    if (!fImageChangeLink) {
      fImageChangeLink = std::make_unique<vcl::TChangeLink>();
      fImageChangeLink->SetOnChange(rtl::MethodOf<&TZtDBGrid::ImagesChange>(this));
    }
    fImages->RegisterChanges(fImageChangeLink.get());
    fImages->FreeNotification(this);
  }
  UpdateGridImageColumn();
}

void TZtDBGrid::ImagesChange(TObject*) { UpdateGridImageColumn(); }

TColumn* TZtDBGrid::ImageColumn() const {
  if (fImageColumnID < 0) return nullptr;
  TDBGridColumns* columns = Columns();
  return columns ? static_cast<TColumn*>(columns->FindItemID(fImageColumnID)) : nullptr;
}

TField* TZtDBGrid::ImageField() {
  if (!fImageFieldKnown) {
    fImageField = PaintedField(fImageFieldName);
    fImageFieldKnown = true;
  }
  return fImageField;
}

void TZtDBGrid::UpdateGridImageColumn() {
  if (Designing()) return;
  DisableCheckColumnsDefinition();
  try {
    if (TColumn* old = ImageColumn()) Columns()->Delete(old->Index());
    fImageColumnID = -1;
    fImageFieldKnown = false;
    if (!fImageFieldName.empty() && fImages) {
      // The fields' own columns become the grid's first, so that the
      // image column joins them instead of replacing them.
      if (Columns()->State() == csDefault) Columns()->SetState(csCustomized);
      TColumn* column = Columns()->Add();
      column->SetIndex(0);
      fImageColumnID = column->ID();
      const bool bothLines = DBOptions().Contains(dgColLines) && DBOptions().Contains(dgRowLines);
      column->SetWidth(fImages->Width() + (bothLines ? 2 : 0));
    }
  } catch (...) {
    EnableCheckColumnsDefinition();
    throw;
  }
  EnableCheckColumnsDefinition();
  LayoutChanged();
  if (HandleAllocated()) vcl::PostMessage(Handle(), vcl::WM_SIZE, vcl::SIZE_RESTORED, 0);
}

void TZtDBGrid::DrawImage(vcl::TCanvas* canvas, TRect rect, Integer index, bool isFixed) {
  if (!fImages || fImages->Count() == 0) return;
  if (isFixed) {
    const vcl::TColor brush = canvas->Brush()->Color();
    if (!vcl::StyleServices()->Enabled())
      canvas->Brush()->SetColor(FixedColor());
    else if (CustomStyleActive())
      canvas->Brush()->SetColor(canvas->Pixels(rect.Left, rect.Top));
    else
      canvas->Brush()->SetColor(vcl::StyleServices()->GetStyleColor(vcl::scGrid));
    if (!CustomStyleActive() && index > 0) rect.Inflate(1, 1);
    canvas->FillRect(rect);
    canvas->Brush()->SetColor(brush);
  }
  const Integer image = std::min(index - 1, fImages->Count() - 1);
  if (image < 0) return;
  fImages->Draw(canvas, rect.Left + (rect.Width() - fImages->Width()) / 2,
                (rect.Top + rect.Bottom - fImages->Height()) / 2, image, true);
}

void TZtDBGrid::Loaded() {
  if (fSelectionDropPending && !MultiSelect()) DropMarksAfterRead();
  TZCLDBGrid::Loaded();
  UpdateGridImageColumn();
  if (!Designing() && fInfoGridPanel) fInfoGridPanel->SetMultiSelect(MultiSelect());
}

void TZtDBGrid::Notification(vcl::TComponent* component, vcl::TOperation operation) {
  TZCLDBGrid::Notification(component, operation);
  if (operation == vcl::opRemove && component == fInfoGridPanel) fInfoGridPanel = nullptr;
  if (operation == vcl::opRemove && component == fImages) SetImages(nullptr);
}

TZtQREvaluator* TZtDBGrid::GetEvaluator() {
  // The kind is chosen when the data set changes (LinkActiveChanged); here
  // only the first evaluator is made.
  if (!fEvaluator) ChooseEvaluator(GetDataSet());
  return fEvaluator.get();
}

void TZtDBGrid::ChooseEvaluator(TDataSet* dataSet) {
  const bool fieldList = dynamic_cast<TZtMemoryDataset*>(dataSet) != nullptr;
  if (fEvaluator && fieldList == fFieldListEvaluator) return;
  std::unique_ptr<TZtQREvaluator> made;
  if (fieldList)
    made = std::make_unique<TZtFieldListEvaluator>();
  else
    made = std::make_unique<TZtObjectEvaluator>();
  if (fEvaluator) made->SetReportChannel(fEvaluator->ReportChannel());
  fEvaluator = std::move(made);
  fFieldListEvaluator = fieldList;
}

void TZtDBGrid::LinkActiveChanged(bool value) {
  fTwoFields.clear();
  fImageFieldKnown = false;
  fMissingFields.clear();
  // A data source that changes its data set closes the link and opens it
  // again on the new one: the evaluator made before follows its kind. An
  // evaluator not yet made is made of the right kind on first use.
  if (value && fEvaluator)
    if (TDataSet* dataSet = DataLink()->DataSet()) ChooseEvaluator(dataSet);
  TZCLDBGrid::LinkActiveChanged(value);
}

void TZtDBGrid::DrawColumnCell(const TRect& rect, Integer dataCol, TColumn* column, TGridDrawState state) {
  // The image column's cells are drawn with the fixed cells (DrawCell).
  if (column && column == ImageColumn()) return;
  TZCLDBGrid::DrawColumnCell(rect, dataCol, column, state);
  auto* c = dynamic_cast<TZtColumn*>(column);
  if (c && !state.Contains(gdFixed) && (c->ColExtender()->Active() || c->ColExtender()->ActiveOnSystem()))
    c->ColExtender()->Draw(rect, state);
  else if (column && !column->FieldName().empty() && column->FieldName()[0] == u'$')
    DrawTwoFieldCell(rect, column);
}

void TZtDBGrid::DrawTwoFieldCell(const TRect& rect, TColumn* column) {
  // "$first$second": the first field's text right-aligned before a box as
  // wide as the second field's display width, which holds the second's.
  auto known = std::find_if(fTwoFields.begin(), fTwoFields.end(),
                            [column](const TZtTwoFields& f) { return f.Column == column; });
  if (known == fTwoFields.end()) {
    TZtTwoFields found;
    found.Column = column;
    const StringView name = column->FieldName();
    const size_t at = name.find(u'$', 1);
    const StringView firstName = name.substr(1, at == StringView::npos ? StringView::npos : at - 1);
    const StringView secondName = at == StringView::npos ? StringView() : name.substr(at + 1);
    // A field that the data set lacks shows nothing (and is told once). A
    // name without its second field shows the first alone (as the copied
    // rows take it); without a first field nothing is shown.
    if (!firstName.empty()) {
      found.First = PaintedField(firstName);
      if (!secondName.empty()) found.Second = PaintedField(secondName);
    }
    fTwoFields.push_back(found);
    known = fTwoFields.end() - 1;
  }
  TField* first = known->First;
  TField* second = known->Second;
  if (!first && !second) return;
  vcl::TCanvas* canvas = Canvas();
  const Integer w = canvas->TextWidth(u"Wy");
  const Integer box = second ? Integer((Int64(w) * second->DisplayWidth() + 1) / 2) : 0;
  const Integer dy = (rect.Height() - canvas->TextHeight(u"Wy")) / 2;
  if (first) {
    const String firstText = GetFieldDisplayText(first);
    TRect cell = rect;
    canvas->TextRect(cell, rect.Right - box - canvas->TextWidth(firstText) - 6, rect.Top + dy, firstText);
  }
  if (!second) return;
  TRect boxRect(rect.Right - box - 2, rect.Top, rect.Right - 2, rect.Bottom);
  boxRect.Right = std::min(boxRect.Right, ClientWidth() - HorzEdgeSize());
  canvas->TextRect(boxRect, boxRect.Left, boxRect.Top + dy, GetFieldDisplayText(second));
}

TField* TZtDBGrid::PaintedField(StringView name) {
  TField* field = DataLink()->DataSet()->FindField(name);
  if (!field) ReportMissingField(name);
  return field;
}

void TZtDBGrid::ReportMissingField(StringView name) {
  if (std::find(fMissingFields.begin(), fMissingFields.end(), name) != fMissingFields.end()) return;
  fMissingFields.emplace_back(name);
  if (LogGridPaintMsg)
    CFxLog::LogFmt(LogGridPaintMsg, llException, SZtDBGridMissingField, {ClassName(), Name(), String(name)});
}

bool TZtDBGrid::DrawsVertLines() { return VerticalGridLinesOption(); }

Integer TZtDBGrid::GetMinTitleRowHeight() {
  switch (GridRowSizeOption()) {
    case 0: return 30;
    case 1: return 25;
    default: return TZCLDBGrid::GetMinTitleRowHeight();
  }
}

Integer TZtDBGrid::GetMinDataRowHeight() {
  switch (GridRowSizeOption()) {
    case 0: return 25;
    case 1: return 20;
    default: return TZCLDBGrid::GetMinDataRowHeight();
  }
}

// [SECTION] Data-set tests

bool TZtDBGrid::IsDataDataSetDriven() {
  return DataSource() && dynamic_cast<TZtDataDataSet*>(DataSource()->DataSet()) != nullptr;
}

bool TZtDBGrid::IsDataSetDriven() { return DataSource() && DataSource()->DataSet(); }

bool TZtDBGrid::IsDataSetSequenced() {
  if (!IsDataSetDriven()) throw ZtError::Create(0, SZtDBGridSequencedNeedsDataSet, esSerious);
  TDataSet* ds = DataSource()->DataSet();
  if (ds->IsSequenced()) return true;
  if (IPtr<IPagingDataSet> paging; rtl::Supports(static_cast<TObject*>(ds), paging)) return false;
  return !ds->OnFilterRecord();
}

// [SECTION] Selection

void TZtDBGrid::SelectedRowsChanged(TObject* sender) {
  DropSortedSelectedRows();
  ZtGridChangeSelection(*this, [&] {
    if (fOldOnSelectedRowsChange) fOldOnSelectedRowsChange(sender);
    ++fSelectedRowsChangeCounter;
  });
}

void TZtDBGrid::EndSelectedRowsChange() {
  --fBeginEndSelectedRowsChangeCounter;
  ZT_ASSERT_MSG(fBeginEndSelectedRowsChangeCounter >= 0, u"uZtDBGrid: EndSelectedRowsChange without a begin");
  if (fBeginEndSelectedRowsChangeCounter > 0) return;
  fBeginEndSelectedRowsChangeCounter = 0;
  if (fSelectedRowsChangeCounter > 0) {
    fSelectedRowsChangeCounter = 0;
    DoSelectedRowsChange();
  }
  fSelectedRowsChangeCounter = 0;
}

void TZtDBGrid::DoSelectedRowsChange() {
  RefreshInfoGridPanel();
  if (!AfterSelectionChanged) return;
  std::unique_ptr<rtl::TStringList> list(new rtl::TStringList());
  FillListFromSelectedRows(list.get(), false);
  AfterSelectionChanged(this, list.get());
}

bool TZtDBGrid::ActiveRowSelected() { return TZCLDBGrid::ActiveRowSelected(); }

Integer TZtDBGrid::SelectRows(StringView rows) {
  std::unique_ptr<rtl::TStringList> list(new rtl::TStringList());
  size_t start = 0;
  while (start <= rows.size() && !rows.empty()) {
    const size_t end = rows.find(u';', start);
    const StringView part = rows.substr(start, end == StringView::npos ? StringView::npos : end - start);
    if (!part.empty()) list->Add(String(part));
    if (end == StringView::npos) break;
    start = end + 1;
  }
  return SelectRows(list.get());
}

Integer TZtDBGrid::SelectRows(rtl::TStrings* rows) {
  TZtDBGridProfileScope profile(this, u"SelectRows");
  if (!IsDataDataSetDrivenForMark()) return 0;
  return IsDataSetSequenced() ? SelectRowsSequenced(rows) : SelectRowsNotSequenced(rows);
}

namespace {

// Runs `fill` inside the list's update, so that the rows it adds are
// announced once, when it ends (also by an exception).
template <class TFill>
void ZtGridFillInUpdate(vcl::TBookmarkList* sel, const TFill& fill) {
  sel->BeginUpdate();
  try {
    fill();
  } catch (...) {
    sel->EndUpdate();
    throw;
  }
  sel->EndUpdate();
}

// The selection walks' progress text: how many rows are selected so far.
void ZtGridShowSelectProgress(const vcl::TBookmarkList* sel) {
  SetWaitWindowText(rtl::Format(SZtGridSelectProgress, {rtl::IntToStr(sel->Count())}));
}

// A memory data set whose walk over every row may read its records instead
// of moving the cursor: one that would show the records as they are, and
// has no scroll handlers for the cursor's walk to run.
TRxMemoryData* ZtReadableRecords(vcl::TDataSet* dataSet) {
  auto* data = dynamic_cast<TRxMemoryData*>(dataSet);
  if (!data || !data->RecordsReadable() || data->BeforeScroll || data->AfterScroll) return nullptr;
  return data;
}

}  // namespace

Integer TZtDBGrid::SelectRowsSequenced(rtl::TStrings* rows) {
  TDataSet* ds = DataSource()->DataSet();
  auto* dataDs = dynamic_cast<TZtDataDataSet*>(ds);
  // A filter handler decides row by row which rows the data set shows:
  // only the cursor knows them.
  if (!dataDs || ds->OnFilterRecord()) return SelectRowsInCommonDataSet(hsAll, rows);
  // The rows are the items of the data set's collection, walked by index:
  // the cursor stays where it is and nothing scrolls.
  const IPtr<IZtCustomDataCollection> collection = dataDs->Collection();
  const Integer count = collection->GetCount();
  const bool byId = rows && rows->Count() > 0;
  vcl::TBookmarkList* sel = SelectedRows();
  ZtGridChangeSelection(
      *this,
      [&] {
        OpenWaitWindow(SZtGridSelectCaption, SZtGridSelectText, 0);
        const auto progress = [&](Integer i) {
          if (i % 100 == 0) ZtGridShowSelectProgress(sel);
        };
        // Inside the update: nothing announced per row.
        ZtGridFillInUpdate(sel, [&] {
          if (!byId) {
            if (sel->Count() == 0) sel->Reserve(count);
            for (Integer i = 0; i < count; ++i) {
              if (TZtDataItem* item = collection->GetItem(i))
                if (const TBookmark b = item->AsDataBookmark(); !b.empty()) sel->InsertBookmark(b);
              progress(i);
            }
          } else {
            // The items sorted by ID, letter case aside, so that each ID
            // asked for looks its item up.
            const auto before = [](const String& a, const String& b) {
              return CFxString::AnsiCompareTextWithStringSort(a, b, true) < 0;
            };
            std::vector<std::pair<String, TZtDataItem*>> items;
            items.reserve(size_t(count));
            for (Integer i = 0; i < count; ++i)
              if (TZtDataItem* item = collection->GetItem(i)) items.emplace_back(item->GetID(), item);
            std::sort(items.begin(), items.end(), [&](const auto& a, const auto& b) { return before(a.first, b.first); });
            for (Integer i = 0; i < rows->Count(); ++i) {
              const String& id = rows->Strings(i);
              const auto found = std::lower_bound(items.begin(), items.end(), id,
                                                  [&](const auto& entry, const String& v) { return before(entry.first, v); });
              if (found != items.end() && !before(id, found->first))
                if (const TBookmark b = found->second->AsDataBookmark(); !b.empty()) sel->InsertBookmark(b);
              progress(i);
            }
          }
        });
      },
      [] { CloseWaitWindow(100); });
  Invalidate();
  return sel->Count();
}

Integer TZtDBGrid::SelectRowsNotSequenced(rtl::TStrings* rows) {
  Integer n = 0;
  ZtGridChangeSelection(*this, [&] { n = SelectRowsInCommonNotSequencedDataSet(rows); });
  return n;
}

Integer TZtDBGrid::SelectRowsInCommonDataSet(TZtHowToSelectCommonDataSet how, rtl::TStrings* list) {
  TZtDBGridProfileScope profile(this, u"SelectRowsInCommonDataSet");
  if (!IsDataSetDriven()) return 0;
  TDataSet* ds = DataSource()->DataSet();
  auto* dataDs = dynamic_cast<TZtDataDataSet*>(ds);
  const bool useIds = dataDs && list && list->Count() > 0;
  // The identifiers sorted by the collection's key type, so that each row
  // looks its own up instead of comparing it with every one.
  TZtTypedStringList ids;
  if (useIds) {
    ids.SetDataType(dataDs->Collection()->GetKeyDataType());
    ids.AddStrings(list);
    ids.Sort();
  }
  vcl::TBookmarkList* sel = SelectedRows();
  ZtGridChangeSelection(
      *this,
      [&] {
        OpenWaitWindow(SZtGridSelectCaption, SZtGridSelectText, 0);
        TCursorWalk walk(*this);
        TZtGridDisabledControls disabled(ds);
        // Selecting every row: room for all of them at once.
        if (how == hsAll && !useIds && sel->Count() == 0) sel->Reserve(ds->RecordCount());
        // Every row of a memory data set: its records in table order, read
        // where they lie; the cursor stays.
        if (how == hsAll && !useIds)
          if (TRxMemoryData* records = ZtReadableRecords(ds)) {
            ZtGridFillInUpdate(sel, [&] {
              TBookmark current;
              const Integer count = records->Count();
              for (Integer i = 0; i < count; ++i) {
                // Records ahead are fetched while this one is read.
                if (i + 16 < count) TRxMemoryData::PrefetchRecord(records->Records(i + 16));
                const TMemoryRecord* record = records->Records(i);
                records->RecordBookmark(record, current);
                sel->InsertBookmark(current);
                if ((i + 1) % 100 == 0) ZtGridShowSelectProgress(sel);
              }
            });
            return;
          }
        const TBookmark start = ds->GetBookmark();
        ZtGridFillInUpdate(sel, [&] {
          Integer n = 0;
          TBookmark current;
          ds->First();
          while (!ds->Eof()) {
            // Through the bookmark: one look-up per row, and no repaint of
            // the row while the list is being updated.
            ds->GetBookmarkInto(current);
            if (how == hsInverse) {
              sel->SetSelected(current, !sel->Find(current));
            } else if (!useIds) {
              // Inside the update: one look-up, nothing announced per row.
              if (!current.empty()) sel->InsertBookmark(current);
            } else if (!sel->Find(current)) {
              bool take = true;
              if (useIds) {
                TZtDataItem* item = dataDs->CurrentItem();
                take = item && ids.IndexOfKey(item->GetID()) >= 0;
              }
              if (take) sel->SetSelected(current, true);
            }
            if (++n % 100 == 0) ZtGridShowSelectProgress(sel);
            ds->Next();
          }
          if (!start.empty() && ds->BookmarkValid(start)) {
            if (ds->CompareBookmarks(start, ds->GetBookmark()) != 0) ds->GotoBookmark(start);
          } else {
            ds->First();
          }
        });
      },
      [] { CloseWaitWindow(100); });
  Invalidate();
  return sel->Count();
}

Integer TZtDBGrid::UnSelectRows() {
  if (!IsDataDataSetDrivenForMark()) return 0;
  vcl::TBookmarkList* sel = SelectedRows();
  if (!IsDataDataSetDriven()) {
    // A data set without IDs: the count before clearing.
    const Integer before = sel->Count();
    ClearSelectedRows();
    return before;
  }
  ZtGridChangeSelection(*this, [&] { ClearSelectedRows(); });
  Invalidate();
  return sel->Count();
}

void TZtDBGrid::ClearSelectedRows() {
  vcl::TBookmarkList* sel = SelectedRows();
  if (sel->Count() < kZtGridLargeSelection) {
    sel->Clear();
    return;
  }
  // The list takes over an empty list's members (announced as clearing
  // is), and its own go with that list, memory and all.
  vcl::TBookmarkList released(nullptr);
  sel->Swap(released);
}

void TZtDBGrid::InvertSelectedRows() {
  TZtDBGridProfileScope profile(this, u"InvertSelectedRows");
  if (!IsDataDataSetDrivenForMark()) return;
  if (IsDataSetSequenced())
    SelectRowsInCommonDataSet(hsInverse, nullptr);
  else
    InvertSelectedRowsInCommonNotSequencedDataSet();
}

// [SECTION] Lists from rows

void TZtDBGrid::FillListFromSelectedRows(std::vector<TBookmark>& list, bool useRowSelect) {
  list.clear();
  if (!IsDataSetDriven()) return;
  vcl::TBookmarkList* sel = SelectedRows();
  if (useRowSelect && sel->Count() == 0) {
    list.push_back(DataSource()->DataSet()->GetBookmark());
    return;
  }
  for (const TBookmark& b : *sel) list.push_back(b);
}

void TZtDBGrid::FillSortedListFromSelectedRows(std::vector<TBookmark>& list) {
  list.clear();
  if (!IsDataSetDriven()) return;
  TDataSet* ds = DataSource()->DataSet();
  vcl::TBookmarkList* sel = SelectedRows();
  if (sel->Count() == 0) {
    if (ds->RecordCount() != 0) list.push_back(ds->GetBookmark());
    return;
  }
  // Walked in data-set order; the data set ends at its end.
  TCursorWalk walk(*this);
  TZtGridDisabledControls disabled(ds);
  list.reserve(size_t(sel->Count()));
  ds->First();
  while (!ds->Eof() && Integer(list.size()) < sel->Count()) {
    TBookmark b = ds->GetBookmark();
    if (sel->Find(b)) list.push_back(std::move(b));
    ds->Next();
  }
}

void TZtDBGrid::FillListFromSelectedRows(rtl::TStrings* list, bool useRowSelect) {
  TZtDBGridProfileScope profile(this, u"FillListFromSelectedRows.TStrings");
  ZT_ASSERT_MSG(list != nullptr, u"uZtDBGrid: FillListFromSelectedRows without a list");
  list->Clear();
  if (!IsDataDataSetDriven()) return;
  auto* ds = static_cast<TZtDataDataSet*>(DataSource()->DataSet());
  vcl::TBookmarkList* sel = SelectedRows();
  if (sel->Count() == 0) {
    if (useRowSelect)
      if (TZtDataItem* item = ds->CurrentItem()) list->Add(item->GetID());
    return;
  }
  // Only the items the data set still holds: a data set that keeps the
  // selection itself may keep the mark of a row it has let go of.
  const IPtr<IZtCustomDataCollection> collection = ds->Collection();
  for (const TBookmark& b : *sel) {
    TZtDataItem* item = nullptr;
    if (b.size() == 8) collection->GetDataItemByBookmark(b, item);
    if (item) list->Add(item->GetID());
  }
}

// [SECTION] Keys

bool TZtDBGrid::CanGridAcceptKey(Word key, TShiftState shift) {
  bool result = TZCLDBGrid::CanGridAcceptKey(key, shift);
  if (OnAcceptKey) OnAcceptKey(key, shift, result);
  return result;
}

void TZtDBGrid::KeyDown(Word& key, TShiftState shift) {
  TZtDBGridProfileScope profile(this, u"KeyDown");
  const auto saved = OnKeyDown;
  if (saved) saved(this, key, shift);
  if (!DataLink()->Active() || !CanGridAcceptKey(key, shift)) return;
  const bool passOn = IsDataSetSequenced() ? KeyDownSequenced(key, shift) : KeyDownNotSequenced(key, shift);
  if (!passOn) return;
  if (key == kZtGridKeyInsert && shift.Contains(vcl::ssShift) && shift.Contains(vcl::ssAlt)) return;
  if (key == kZtGridKeyDelete && shift.Contains(vcl::ssShift) && shift.Contains(vcl::ssCtrl)) return;
  OnKeyDown = {};
  try {
    TZCLDBGrid::KeyDown(key, shift);
  } catch (...) {
    OnKeyDown = saved;
    throw;
  }
  OnKeyDown = saved;
}

// The key table shared by both variants; `sequenced` picks the movers.
bool TZtDBGrid::KeyDownSequenced(Word& key, TShiftState shift) {
  TDataSet* ds = DataLink()->DataSet();
  const TShiftState s = ZtGridKeyShift(shift);
  const TShiftState none, sShift{vcl::ssShift}, sCtrl{vcl::ssCtrl}, sAlt{vcl::ssAlt},
      sShiftCtrl{vcl::ssShift, vcl::ssCtrl}, sCtrlAlt{vcl::ssCtrl, vcl::ssAlt};
  const Integer visible = VisibleRowCount();
  const Integer count = ds->RecordCount();
  const bool rowWise = DBOptions().Contains(dgRowSelect) || RowHighlight();
  const auto range = [&](Integer delta, rtl::Byte mode, bool invalidate) {
    MoveAndSelectSequenced(true, delta, mode, true, s);
    if (invalidate) Invalidate();
    return false;
  };
  if (s == sCtrlAlt && key == kZtGridKeyInsert) {
    if (!ReadOnly()) ds->Append();
    return false;
  }
  if ((s == sCtrl || s == none) && (key == kZtGridKeyLeft || key == kZtGridKeyRight)) {
    if (!rowWise) return true;
    const bool left = key == kZtGridKeyLeft;
    Perform(vcl::WM_HSCROLL,
            s == sCtrl ? (left ? vcl::SB_PAGELEFT : vcl::SB_PAGERIGHT) : (left ? vcl::SB_LINELEFT : vcl::SB_LINERIGHT), 0);
    return false;
  }
  if (s == sCtrl) {
    switch (key) {
      // The keys that copy everywhere copy the rows.
      case kZtGridKeyC:
      case kZtGridKeyInsert:
        CopyRowsToClipboard();
        return false;
      case kZtGridKeyA:
        if (MultiSelect()) SelectAll();
        return false;
      case kZtGridKeyDelete:
        if (MultiSelect()) UnSelectRows();
        return false;
      case kZtGridKeyF:
        // Only where the host can make its find dialog, as the navigator's
        // button asks.
        if (!ds->IsEmpty()) FindValueInGrid(true);
        return true;
      default:
        return true;
    }
  }
  if (s == sAlt) {
    switch (key) {
      case kZtGridKeyUp: GotoPrevBookmark(); return false;
      case kZtGridKeyDown: GotoNextBookmark(); return false;
      case kZtGridKeyInsert:
        if (!ReadOnly()) ds->Insert();
        return false;
      case kZtGridKeyDelete:
        if (!ReadOnly()) DoDelete();
        return false;
      default: return true;
    }
  }
  if (s == sShift || s == sShiftCtrl) {
    const rtl::Byte mode = s == sShift ? 2 : 1;
    switch (key) {
      case kZtGridKeyPageUp: return range(-visible, mode, true);
      case kZtGridKeyPageDown: return range(visible, mode, true);
      case kZtGridKeyHome: return range(-count, mode, true);
      case kZtGridKeyEnd: return range(count, mode, true);
      case kZtGridKeyUp:
      case kZtGridKeyDown: {
        const Integer delta = key == kZtGridKeyUp ? -1 : 1;
        if (s == sShift)
          MoveAndSelectSequenced(true, delta, 2, true, s);
        else
          MoveAndSelectSequenced(true, delta, 1, false, s);
        return false;
      }
      case kZtGridKeyA:
        if (s == sShiftCtrl) {
          if (MultiSelect()) UnSelectRows();
          return false;
        }
        return true;
      default: return true;
    }
  }
  if (s == none) {
    switch (key) {
      case kZtGridKeyPageUp: MoveAndSelectSequenced(false, -visible, 0, false, s); return false;
      case kZtGridKeyPageDown: MoveAndSelectSequenced(false, visible, 0, false, s); return false;
      case kZtGridKeyHome: MoveAndSelectSequenced(false, -count, 0, false, s); return false;
      case kZtGridKeyEnd: MoveAndSelectSequenced(false, count, 0, false, s); return false;
      case kZtGridKeyUp: MoveRowUp(false, 0, false, s); return false;
      case kZtGridKeyDown: MoveRowDown(false, 0, false, s); return false;
      case kZtGridKeyInsert:
        if (MultiSelect()) MoveAndSelectSequenced(true, 1, 1, false, s);
        return false;
      default: return true;
    }
  }
  return true;
}

bool TZtDBGrid::KeyDownNotSequenced(Word& key, TShiftState shift) {
  TDataSet* ds = DataLink()->DataSet();
  const TShiftState s = ZtGridKeyShift(shift);
  const TShiftState none, sShift{vcl::ssShift}, sShiftCtrl{vcl::ssShift, vcl::ssCtrl};
  const Integer visible = VisibleRowCount();
  (void)ds;
  if (s == sShift || s == sShiftCtrl) {
    const rtl::Byte mode = s == sShift ? 2 : 1;
    Integer delta = 0;
    switch (key) {
      case kZtGridKeyPageUp: delta = -visible; break;
      case kZtGridKeyPageDown: delta = visible; break;
      case kZtGridKeyHome: delta = -2147483647; break;
      case kZtGridKeyEnd: delta = 2147483647; break;
      case kZtGridKeyUp: delta = -1; break;
      case kZtGridKeyDown: delta = 1; break;
      default: return KeyDownSequenced(key, shift);
    }
    MoveAndSelectNotSequenced(delta, mode, s);
    if (key != kZtGridKeyUp && key != kZtGridKeyDown) Invalidate();
    return false;
  }
  if (s == none) {
    switch (key) {
      case kZtGridKeyPageUp: MoveNotSequenced(-visible, 0); return false;
      case kZtGridKeyPageDown: MoveNotSequenced(visible, 0); return false;
      case kZtGridKeyHome: MoveNotSequenced(0, 1); return false;
      case kZtGridKeyEnd: MoveNotSequenced(0, 2); return false;
      case kZtGridKeyUp: MoveRowUp(false, 0, false, s); return false;
      case kZtGridKeyDown: MoveRowDown(false, 0, false, s); return false;
      case kZtGridKeyInsert:
        if (MultiSelect()) MoveAndSelectNotSequenced(1, 1, s);
        return false;
      default: break;
    }
  }
  // The rest of the table is the same for both kinds of data set.
  return KeyDownSequenced(key, shift);
}

void TZtDBGrid::CopyRowsToClipboard() {
  if (!ZtGridCopyAllowed(ZtContextFromCache(ObjectSpace().get()).get(), vcl::GetParentForm(this))) return;
  // A framework data set is walked by its rows' IDs, any other by
  // bookmarks.
  if (IsDataDataSetDriven())
    SaveDataToClipboard(false, 0);
  else
    SaveDataToClipboard2(false, 0);
}

// [SECTION] The movers

void TZtDBGrid::MarkCurrent(rtl::Byte mode, bool state) {
  vcl::TBookmarkList* sel = SelectedRows();
  if (mode == 1)
    sel->SetCurrentRowSelected(!sel->CurrentRowSelected());
  else if (mode == 2)
    sel->SetCurrentRowSelected(state);
}

void TZtDBGrid::RepaintAfterMove() {
  UnlockUpdates();
  if (!UpdatesLocked()) Update();
}

void TZtDBGrid::MoveAndSelectSequenced(bool select, Integer delta, rtl::Byte mode, bool range, TShiftState shift) {
  ZtGridChangeSelection(
      *this,
      [&] {
        LockUpdates();
        TDataSet* ds = DataLink()->DataSet();
        const Integer recNo = ds->RecNo();
        const Integer count = ds->RecordCount();
        if (recNo >= 0 && count >= 1) {
          try {
            if (recNo + delta < 1) delta = 1 - recNo;
            if ((select || recNo != count) && Int64(recNo) + delta > count) delta = count - recNo;
            if (fAnchorRecNo == 0) fAnchorRecNo = 1;
            vcl::TBookmarkList* sel = SelectedRows();
            if (!(fLastShift == shift && shift == TShiftState{vcl::ssShift})) {
              fAnchorRecNo = recNo;
              fAnchorBookmark = ds->GetBookmark();
              if (MultiSelect() && DataLink()->Active() && select)
                sel->SetCurrentRowSelected(!sel->CurrentRowSelected());
              fLastSelection = sel->CurrentRowSelected();
            }
            if (delta != 0) {
              const bool ranging = MultiSelect() && select && range;
              if (!ranging) {
                if (std::abs(delta) > DataLink()->BufferCount()) {
                  if (recNo + delta > count)
                    ds->Last();
                  else
                    ds->SetRecNo(recNo + delta);
                } else {
                  ds->MoveBy(delta);
                }
              } else {
                // Marks the rows passed, the controls off and no scroll events
                // per row.
                TZtGridDisabledControls disabled(ds);
                const auto afterScroll = ds->AfterScroll;
                ds->AfterScroll = {};
                try {
                  Int64 remaining = delta;
                  do {
                    const Integer r = ds->RecNo();
                    if (r != fAnchorRecNo) {
                      const bool beyond = delta > 0 ? r > fAnchorRecNo : r < fAnchorRecNo;
                      if (beyond || remaining != 0) MarkCurrent(mode, beyond ? fLastSelection : !fLastSelection);
                    }
                  } while (ZtGridStepTowards(ds, remaining));
                } catch (...) {
                  ds->AfterScroll = afterScroll;
                  throw;
                }
                ds->AfterScroll = afterScroll;
              }
            }
          } catch (...) {
            fLastShift = shift;
            throw;
          }
          fLastShift = shift;
        }
      },
      [this] { RepaintAfterMove(); });
}

void TZtDBGrid::MoveNotSequenced(Integer delta, rtl::Byte kind) {
  LockUpdates();
  try {
    TDataSet* ds = DataLink()->DataSet();
    if (delta != 0 || kind != 0) {
      if (dynamic_cast<TZtDataDataSet*>(ds) && ds->OnFilterRecord()) {
        if (kind == 1) {
          while (!ds->Bof()) ds->Prior();
        } else if (kind == 2) {
          while (!ds->Eof()) ds->Next();
        } else {
          for (Integer i = 0; i < std::abs(delta); ++i) {
            if (delta > 0) {
              ds->Next();
              if (ds->Eof()) break;
            } else {
              ds->Prior();
              if (ds->Bof()) break;
            }
          }
        }
      } else if (kind == 1) {
        ds->First();
      } else if (kind == 2) {
        ds->Last();
      } else {
        ds->MoveBy(delta);
      }
    }
  } catch (...) {
    fLastShift = {};
    RepaintAfterMove();
    throw;
  }
  fLastShift = {};
  RepaintAfterMove();
}

void TZtDBGrid::MoveAndSelectNotSequenced(Integer delta, rtl::Byte mode, TShiftState shift) {
  ZtGridChangeSelection(
      *this,
      [&] {
        LockUpdates();
        TDataSet* ds = DataLink()->DataSet();
        vcl::TBookmarkList* sel = SelectedRows();
        if (!(fLastShift == shift && shift == TShiftState{vcl::ssShift})) {
          if (MultiSelect() && DataLink()->Active()) sel->SetCurrentRowSelected(!sel->CurrentRowSelected());
          fLastSelection = sel->CurrentRowSelected();
          fLastSelectionDirection = delta;
          fLastSelectionBookmark = ds->GetBookmark();
        }
        if (!fLastSelectionBookmark.empty() && ds->CompareBookmarks(fLastSelectionBookmark, ds->GetBookmark()) == 0)
          fLastSelectionDirection = delta;
        if (delta != 0) {
          TZtGridDisabledControls disabled(ds);
          Int64 remaining = delta;
          do {
            if (mode == 1) {
              if (std::abs(remaining) >= 2) MarkCurrent(1, false);
            } else if (mode == 2) {
              const bool against =
                  (delta > 0 && fLastSelectionDirection < 0) || (delta < 0 && fLastSelectionDirection > 0);
              MarkCurrent(2, fLastSelection && !against);
            }
          } while (ZtGridStepTowards(ds, remaining));
        }
      },
      [&] {
        fLastShift = shift;
        RepaintAfterMove();
      });
}

void TZtDBGrid::MoveRowUp(bool select, rtl::Byte mode, bool range, TShiftState shift) {
  TDataSet* ds = DataLink()->DataSet();
  if (ds->State() == vcl::dsInsert && !ds->Modified() && DataLink()->Eof() && !DataLink()->IsModified()) {
    ds->Cancel();
    return;
  }
  if (IsDataSetSequenced())
    MoveAndSelectSequenced(select, -1, mode, range, shift);
  else
    MoveNotSequenced(-1, 0);
}

void TZtDBGrid::MoveRowDown(bool select, rtl::Byte mode, bool range, TShiftState shift) {
  TDataSet* ds = DataLink()->DataSet();
  if (ds->State() == vcl::dsInsert && !ds->Modified() && !DataLink()->IsModified()) {
    if (DataLink()->Eof()) return;
    ds->Cancel();
  } else if (IsDataSetSequenced()) {
    MoveAndSelectSequenced(select, 1, mode, range, shift);
  } else {
    MoveNotSequenced(1, 0);
  }
  if (DataLink()->Eof() && ds->CanModify() && !ReadOnly() && DBOptions().Contains(dgEditing)) ds->Append();
}

bool TZtDBGrid::GotoNextBookmark() { return GotoSelectedBookmark(true); }

bool TZtDBGrid::GotoPrevBookmark() { return GotoSelectedBookmark(false); }

bool TZtDBGrid::GotoSelectedBookmark(bool forward) {
  if (!IsDataSetDriven() || SelectedRows()->Count() == 0) return false;
  TDataSet* ds = DataSource()->DataSet();
  const TBookmark current = ds->GetBookmark();
  TBookmark target;
  LockUpdates();
  try {
    if (SelectedRows()->Find(current)) {
      // A selected row: its neighbour in the kept rows in data-set order.
      const std::vector<TBookmark>& sorted = GetSortedSelectedRows();
      ds->GotoBookmark(current);
      const auto at = std::find_if(sorted.begin(), sorted.end(),
                                   [&](const TBookmark& b) { return ds->CompareBookmarks(b, current) == 0; });
      if (at != sorted.end()) {
        if (forward && at + 1 != sorted.end()) target = *(at + 1);
        if (!forward && at != sorted.begin()) target = *(at - 1);
      }
    } else {
      // A row not selected: the nearest selected row that way; the kept
      // rows stay as they are.
      TCursorWalk walk(*this);
      TZtGridDisabledControls disabled(ds);
      const auto step = [&] { forward ? ds->Next() : ds->Prior(); };
      for (step(); !(forward ? ds->Eof() : ds->Bof()); step()) {
        TBookmark b = ds->GetBookmark();
        if (SelectedRows()->Find(b)) {
          target = std::move(b);
          break;
        }
      }
      ds->GotoBookmark(current);
    }
  } catch (...) {
    UnlockUpdates();
    throw;
  }
  UnlockUpdates();
  if (target.empty()) return false;
  ds->GotoBookmark(target);
  return true;
}

// [SECTION] Mouse

void TZtDBGrid::MouseDown(vcl::TMouseButton button, TShiftState shift, Integer x, Integer y) {
  fMouseCoordinates = TPoint(x, y);
  if (IsDataDataSetDriven() && DataLink()->Active()) {
    const TGridCoord cell = MouseCoord(x, y);
    const Integer rows = cell.Y - Row();
    const bool titleButton = TitleButtons() && cell.Y < TitleOffset() && cell.X >= IndicatorOffset();
    if (cell.Y >= 0 && shift == TShiftState{vcl::ssShift, vcl::ssLeft}) {
      if (IsDataSetSequenced())
        MoveAndSelectSequenced(true, rows, 2, true, TShiftState{vcl::ssShift});
      else
        MoveAndSelectNotSequenced(rows, 2, TShiftState{vcl::ssShift});
      Invalidate();
    } else if (cell.Y >= 0 && !titleButton) {
      if (IsDataSetSequenced())
        MoveAndSelectSequenced(false, rows, 0, false, shift);
      else
        MoveNotSequenced(rows, 0);
    }
  }
  TZCLDBGrid::MouseDown(button, shift, x, y);
  fPressedColIndex = PressedCol() && MouseCoord(x, y).Y < TitleOffset() ? PressedCol()->Index() : -1;
}

void TZtDBGrid::MouseMove(TShiftState shift, Integer x, Integer y) {
  const TGridCoord cell = MouseCoord(x, y);
  if (!(cell.X == fMouseCell.X && cell.Y == fMouseCell.Y)) {
    const bool hotTitle = cell.Y >= 0 && cell.Y < TitleOffset() && cell.X >= IndicatorOffset();
    if (hotTitle) {
      const TGridCoord old = fMouseCell;
      fMouseCell = cell;
      fMouseCellPainted = true;
      InvalidateSortMarker(old);
      InvalidateSortMarker(cell);
    } else if (fMouseCellPainted) {
      const TGridCoord old = fMouseCell;
      fMouseCellPainted = false;
      fMouseCell = cell;
      InvalidateSortMarker(old);
      InvalidateSortMarker(cell);
    }
  }
  TZCLDBGrid::MouseMove(shift, x, y);
}

void TZtDBGrid::MouseUp(vcl::TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TZCLDBGrid::MouseUp(button, shift, x, y);
  const TGridCoord cell = MouseCoord(x, y);
  if (cell.Y >= 0 && cell.Y < TitleOffset() && DBOptions().Contains(dgTitles) && TitleButtons() &&
      ZtGridKeyShift(shift).Empty() && button == vcl::mbRight) {
    TPoint p = ClientToScreen(TPoint(x, y));
    vcl::GetCursorPos(p);
    GetTitleMenu()->Show(p.X, p.Y, cell.X < IndicatorOffset());
  }
  fCurrentGridCol = nullptr;
  if (cell.X >= IndicatorOffset() && cell.Y >= 0) {
    const Integer i = RawToDataColumn(cell.X);
    if (i < Columns()->Count()) fCurrentGridCol = Columns()->GetColumn(i);
  }
}

void TZtDBGrid::InvalidateSortMarker(TGridCoord coord) {
  if (!HandleAllocated() || coord.X < 0 || coord.Y < 0) return;
  TRect r = CellRect(coord.X, coord.Y);
  r.Left = r.Right - 10;
  vcl::InvalidateRect(Handle(), &r, false);
}

// [SECTION] Delete

IPtr<IZtObjectSpace> TZtDBGrid::ObjectSpace() {
  return CFxCmplZantor::FindObjectSpace(OnGetObjectSpace, {this, DataSource()});
}

void TZtDBGrid::FindValueInGrid(bool onlyWhereOffered) {
  String fieldNames;
  if (OnGetAdditionalFieldsForFindDialog) OnGetAdditionalFieldsForFindDialog(this, fieldNames);
  const IPtr<IZtObjectSpace> space = ObjectSpace();
  const IPtr<IZtContext> context = ZtContextFromCache(space.get());
  if (onlyWhereOffered)
    CFxGridFindDialog::TryDBGridFindDialog(context.get(), this, fieldNames);
  else
    CFxGridFindDialog::ExecuteDBGridFindDialog(context.get(), this, fieldNames);
}

void TZtDBGrid::ValidateDeleteForSelected(TZtDataDataSet*, const String& msg, bool& perform) {
  const String caption = ZtApplicationTitle() + u" " + fActualConfirmationObjectName;
  const String text = msg + u"\r\n" + SZtSoftDeleteQuestion;
  switch (fDeleteAutoConfirmation->ShowDialog(vcl::GetParentForm(this), caption, text, 2)) {
    case vcl::mrCancel:
      perform = false;
      fCancelDeleteSelected = true;
      break;
    case vcl::mrYes: perform = true; break;
    case vcl::mrNo: perform = false; break;
    default: break;
  }
}

void TZtDBGrid::DoDelete() {
  if (ReadOnly() || !fZtOptions.Contains(zgoAllowDelete) || !IsDataSetDriven()) return;
  TDataSet* ds = DataSource()->DataSet();
  vcl::TCustomForm* parent = vcl::GetParentForm(this);
  vcl::TBookmarkList* sel = SelectedRows();
  if (MultiSelect() && sel->Count() > 0) {
    if (ZtMessageDialog(ZtApplicationTitle(), ZtDeleteMarkedPrompt(sel->Count()), mdWarning, mdbYesNo, 2, {}, parent,
                        false, 0) != vcl::mrYes)
      return;
    std::vector<TBookmark> list;
    FillListFromSelectedRows(list, false);
    // The data set's objections to a row are asked through the grid, so
    // that one answer can hold for the remaining rows.
    auto* dataDs = dynamic_cast<TZtDataDataSet*>(ds);
    auto* objectDs = dynamic_cast<TZtCustomObjectDataSet*>(ds);
    // The data set's own handler stands aside for the walk and is put back
    // afterwards.
    const TZtDataDataSetValidateEvent ownValidate = dataDs ? dataDs->OnValidateDelete : TZtDataDataSetValidateEvent{};
    if (dataDs) dataDs->OnValidateDelete = rtl::MethodOf<&TZtDBGrid::ValidateDeleteForSelected>(this);
    fDeleteAutoConfirmation->Start(SZtGridDeleteCaption, SZtGridDeleteWait);
    fCancelDeleteSelected = false;
    Integer deleted = 0;
    std::exception_ptr failure;
    // The rows go as the copies walk them: the marks set aside, the grid's
    // updates locked and the data set's controls off, so that no row's
    // delete refreshes the selection, the grid or anything else showing
    // the data set; the marks of the rows deleted leave the selection at
    // the end, which the grid then refreshes and shows once.
    const Integer left = LeftCol();
    ZtGridChangeSelection(
        *this,
        [&] {
          LockUpdates();
          vcl::TBookmarkList aside(nullptr);
          std::vector<TBookmark> gone;
          gone.reserve(list.size());
          sel->Swap(aside);
          // Nothing the filter reads changes while the rows go.
          const vcl::THeldFilterAnswers held(ds);
          ds->DisableControls();
          try {
            for (const TBookmark& b : list) {
              fDeleteAutoConfirmation->Update();
              try {
                // A row gone meanwhile (deleted with another one) is passed
                // over: the data set would stay on another row, which must
                // not go in its place.
                if (!ds->BookmarkValid(b)) continue;
                ds->GotoBookmark(b);
                if (ds->CompareBookmarks(ds->GetBookmark(), b) != 0) continue;
                fActualConfirmationObjectName.clear();
                if (objectDs)
                  if (const IPtr<IZtBusinessObject> object = objectDs->CurrentObject())
                    fActualConfirmationObjectName = object->GetDisplayName();
                ds->Delete();
                ++deleted;
                gone.push_back(b);
              } catch (const rtl::EAbort&) {
                // A row the user chose to keep is no error.
                if (fCancelDeleteSelected) break;
              } catch (const Exception& e) {
                fDeleteAutoConfirmation->AddConvertedError(e, fActualConfirmationObjectName);
                if (fCancelDeleteSelected) break;
              }
            }
          } catch (...) {
            failure = std::current_exception();
          }
          // The marks of the rows kept come back; the data set shows its
          // rows again (the selection refreshed once).
          try {
            aside.RemoveBookmarks(gone);
            sel->Swap(aside);
          } catch (...) {
            if (!failure) failure = std::current_exception();
          }
          try {
            ds->EnableControls();
          } catch (...) {
            if (!failure) failure = std::current_exception();
          }
        },
        [&] {
          SetLeftCol(std::max(left, FixedCols()));
          UnlockUpdates();
        });
    const auto letGo = [&] {
      fDeleteAutoConfirmation->Stop();
      if (dataDs) dataDs->OnValidateDelete = ownValidate;
    };
    if (failure) {
      letGo();
      std::rethrow_exception(failure);
    }
    try {
      fDeleteAutoConfirmation->ShowResultDialog(parent, SZtDBGridDeleteResultCaption,
                                                rtl::Format(SZtGridDeleteResultText, {rtl::IntToStr(deleted)}));
    } catch (...) {
      letGo();
      throw;
    }
    letGo();
    return;
  }
  const bool empty = ds->Bof() && ds->Eof();
  const bool editing = ds->State() == vcl::dsEdit || ds->State() == vcl::dsInsert || ds->State() == vcl::dsSetKey;
  if (empty && !editing) return;
  if (ZtMessageDialog(ZtApplicationTitle(), SZtGridDeleteCurrent, mdWarning, mdbYesNo, 2, {}, parent, false, 0) !=
      vcl::mrYes)
    return;
  OpenWaitWindow(SZtGridDeleteCaption, SZtGridDeleteWait, 0);
  try {
    ds->Delete();
  } catch (const rtl::EAbort&) {
  } catch (...) {
    CloseWaitWindow(100);
    throw;
  }
  CloseWaitWindow(100);
}

// [SECTION] Clipboard and text rows

String TZtDBGrid::GetFieldCellText(TField* field, TDataSet* dataSet) {
  IPtr<IZtDatasetDataProtection> protection;
  if (dataSet) rtl::Supports(static_cast<rtl::TObject*>(dataSet), protection);
  String cell;
  auto* numeric = dynamic_cast<vcl::TNumericField*>(field);
  AppendFieldCellText(cell, field, numeric, ZtGridIsIntegerField(field), numeric ? NumberFormatOf(numeric) : String(),
                      protection.get());
  return cell;
}

void TZtDBGrid::AppendNumberCell(String& out, double value, StringView numberFormat) {
  if (!numberFormat.empty()) {
    out += ZRLFloat::FormatFloat(numberFormat, value);
  } else {
    // The general format: the significant digits ("1,5E-11", never a
    // number cut to a fixed count of places). Counts and amounts (whole
    // numbers, up to four places) are written without its machinery; they
    // read the same.
    const rtl::TFormatSettings& fs = ZRLFormatSettings::Current();
    if (!rtl::TryAppendPlainDecimal(out, value, 4, fs.DecimalSeparator))
      rtl::AppendFloatText(out, value, rtl::TFloatFormat::ffGeneral, 15, 0, fs);
  }
  out += u'\t';
}

void TZtDBGrid::AppendIntegerCell(String& out, Int64 value, StringView numberFormat) {
  // A float holds every integer up to 2^53 exactly; beyond that a format of
  // digits alone gives the digits themselves, any other the float's.
  constexpr Int64 kExact = Int64(1) << 53;
  if (numberFormat.empty() ||
      ((value >= kExact || value <= -kExact) &&
       numberFormat.substr(0, numberFormat.find(u';')).find_first_not_of(u"#0") == StringView::npos)) {
    out += rtl::IntToStr(value);
    out += u'\t';
    return;
  }
  AppendNumberCell(out, double(value), numberFormat);
}

namespace {

// Drops the trailing TABs of the line that starts at `start`; the text
// before it stays.
void ZtGridTrimLineTabs(String& text, size_t start) {
  size_t end = text.size();
  while (end > start && text[end - 1] == u'\t') --end;
  text.resize(end);
}

}  // namespace

String TZtDBGrid::NumberFormatOf(vcl::TNumericField* numeric) { return ZtGridStripCommas(numeric->DisplayFormat()); }

namespace {

// The rule a field's cell follows in the copied rows.
enum TZtGridCellForm : Byte {
  cfProtected,  // the data set denies the field to the user: "*****"
  cfEmpty,      // as the grid shows it: a null number, a null date and time,
                // a day outside the calendar's years
  cfNumber,     // in the field's number format
  cfShown,      // the text the grid shows (a picture's or bytes' kind)
  cfText,       // the field's text (quoted in the copied rows)
};

TZtGridCellForm ZtGridCellForm(TField* field, vcl::TNumericField* numeric, IZtDatasetDataProtection* protection) {
  if (protection && !protection->AccessibleByField(field)) return cfProtected;
  // A null number is an empty cell, as the grid shows it (not 0: a sum, a
  // count or a minimum of the sheet would change).
  if (numeric) return field->IsNull() ? cfEmpty : cfNumber;
  if (field->DataType() == vcl::ftDateTime && (field->IsNull() || field->AsDateTime() == CFxDate::NullDate()))
    return cfEmpty;
  if (dynamic_cast<vcl::TDateTimeField*>(field) && !field->IsNull() && !ZtGridCalendarDate(field->AsDateTime()))
    return cfEmpty;
  return ZtGridShowsKind(field) ? cfShown : cfText;
}

}  // namespace

void TZtDBGrid::AppendFieldCellText(String& out, TField* field, vcl::TNumericField* numeric, bool integer,
                                    StringView numberFormat, IZtDatasetDataProtection* protection) {
  switch (ZtGridCellForm(field, numeric, protection)) {
    case cfProtected: out += u"\"*****\"\t"; break;
    case cfEmpty: out += u'\t'; break;
    case cfNumber: AppendNumberFieldCell(out, field, integer, numberFormat); break;
    case cfShown: ZtGridAppendQuotedCell(out, field->DisplayText()); break;
    // Every quoted text, a memo's too, has its quotes doubled: a cell that
    // holds a quote and a TAB stays one cell when it is pasted.
    case cfText: ZtGridAppendQuotedCell(out, field->Text()); break;
  }
}

void TZtDBGrid::AppendNumberFieldCell(String& out, TField* field, bool integer, StringView numberFormat) {
  // Integers as integers and decimals as decimals: a float would lose the
  // digits of a long one.
  if (integer) {
    AppendIntegerCell(out, field->AsLargeInt(), numberFormat);
  } else if (dynamic_cast<vcl::TBCDField*>(field)) {
    const rtl::Currency value = field->AsCurrency();
    out += numberFormat.empty() ? rtl::CurrToStr(value, ZRLFormatSettings::Current())
                                : rtl::FormatCurr(numberFormat, value, ZRLFormatSettings::Current());
    out += u'\t';
  } else {
    AppendNumberCell(out, field->AsFloat(), numberFormat);
  }
}

std::vector<String> TZtDBGrid::DataTitleCells(rtl::TStrings* names, TDataSet* dataSet) {
  std::vector<String> cells;
  for (Integer i = FirstTextColumn(); i < Columns()->Count(); ++i) {
    TZtColumn* c = Columns()->GetColumn(i);
    if (!c->Visible()) continue;
    cells.push_back(c->Title()->Caption());
    String n = c->FieldName();
    if (!n.empty()) {
      if (n[0] == u'$') {
        n.erase(0, 1);
        const size_t at = n.find(u'$');
        names->Add(n.substr(0, at));
        n = at == String::npos ? String() : n.substr(at + 1);
        TField* f = dataSet->FindField(n);
        cells.push_back(f ? f->DisplayLabel() : String());
      }
    } else if (c->ColExtender()->Active()) {
      n = c->GetIdentificator();
    } else {
      // A column with neither field nor extender keeps its place with an
      // entry that names nothing, so that later cells stay under their
      // titles.
      n = u"\x01";
    }
    names->Add(n);
  }
  return cells;
}

namespace {

// The title line of the title cells: each cell and a TAB, the trailing
// TABs dropped.
String ZtGridTitleLine(const std::vector<String>& cells) {
  String line;
  // A caption holding a TAB or a line break is quoted, as a value is, so
  // that the titles stay over their columns.
  for (const String& cell : cells) ZtGridAppendValueCell(line, cell);
  return ZtGridTrimTrailingTabs(std::move(line));
}

}  // namespace

String TZtDBGrid::GetDataTitleLine(rtl::TStrings* names, TDataSet* dataSet) {
  return ZtGridTitleLine(DataTitleCells(names, dataSet));
}

String TZtDBGrid::GetDataRowLine(rtl::TStrings* names, TDataSet* dataSet) {
  Integer row = 0;
  return GetDataRowLine(names, dataSet, nullptr, row);
}

String TZtDBGrid::FlattenMultiLineCell(StringView lineText, StringView valueText,
                                       std::vector<TZtMultiLineCell>* multiLineCells, Integer row, Integer col) {
  if (!multiLineCells || lineText.find(u"\r\n") == StringView::npos) return String(lineText);
  multiLineCells->push_back({String(valueText), col, row});
  String flat;
  flat.reserve(lineText.size());
  for (size_t i = 0; i < lineText.size(); ++i) {
    if (lineText[i] == u'\r' && i + 1 < lineText.size() && lineText[i + 1] == u'\n') {
      flat += u' ';
      ++i;
    } else {
      flat += lineText[i];
    }
  }
  return flat;
}

String TZtDBGrid::GetDataRowLine(rtl::TStrings* names, TDataSet* dataSet,
                                 std::vector<TZtMultiLineCell>* multiLineCells, Integer& row) {
  String line;
  AppendDataRowLine(line, RowSourcesOf(names, dataSet), dataSet, multiLineCells, row);
  return line;
}

TZtColumn* TZtDBGrid::ExtenderColumnOf(StringView id) {
  // A column whose extender is off names a field: when the data set lacks
  // it (a stored layout naming a removed field) the column has no value,
  // and its cells stay empty as the grid shows them.
  for (Integer i = 0; i < Columns()->Count(); ++i) {
    TZtColumn* c = Columns()->GetColumn(i);
    if (c->ColExtender()->Active() && c->GetIdentificator() == id) return c;
  }
  return nullptr;
}

std::vector<TZtDBGrid::TZtRowSource> TZtDBGrid::RowSourcesOf(rtl::TStrings* names, TDataSet* dataSet) {
  std::vector<TZtRowSource> sources(size_t(names->Count()));
  for (Integer i = 0; i < names->Count(); ++i) {
    TZtRowSource& source = sources[size_t(i)];
    const String& e = names->Strings(i);
    if ((source.Field = dataSet->FindField(e)) != nullptr) {
      source.Numeric = dynamic_cast<vcl::TNumericField*>(source.Field);
      source.IsInteger = ZtGridIsIntegerField(source.Field);
      if (source.Numeric) source.NumberFormat = NumberFormatOf(source.Numeric);
      if (dynamic_cast<vcl::TDateTimeField*>(source.Field)) {
        source.Date = true;
        const vcl::TFieldType t = source.Field->DataType();
        source.DateKind = t == vcl::ftDate ? ZtExportDate : t == vcl::ftTime ? ZtExportTime : ZtExportDateTime;
      }
    } else {
      source.Column = ExtenderColumnOf(e);
    }
  }
  fRowProtection = nullptr;
  if (dataSet) rtl::Supports(static_cast<rtl::TObject*>(dataSet), fRowProtection);
  return sources;
}

String TZtDBGrid::ExtenderValue(TZtColumn* column, TDataSet* dataSet) {
  bool shown = false;
  double number = 0;
  return ExtenderValue(column, dataSet, shown, number);
}

String TZtDBGrid::ExtenderValue(TZtColumn* column, TDataSet* dataSet, bool& shown, double& number) {
  TZtColExtender* x = column->ColExtender();
  const String mask = x->DisplayMask();
  const String used = ZtGridStripCommas(mask);
  if (used != mask) x->SetDisplayMask(used);
  TZtEvalDisplayResult value;
  try {
    value = x->GetDisplayValue(dataSet);
  } catch (...) {
    x->SetDisplayMask(mask);
    throw;
  }
  x->SetDisplayMask(mask);
  // A number the mask wrote is its text exactly (by the mask without its
  // commas, or by the whole mask where a value kept from painting comes
  // back): a text, a Boolean's word, an error or a counted column's item
  // is none.
  shown = false;
  number = 0;
  const auto wrote = [&](const String& by) {
    return rtl::FormatFloat(by, value.DataExt, ZRLFormatSettings::Current()) == value.Data;
  };
  if (!ZtTextIsVoid(used) && x->DisplayType() == uddtDefault && value.ExceptionType == ZtEvETNone &&
      !value.DataIsString && std::isfinite(value.DataExt) && (wrote(used) || (used != mask && wrote(mask)))) {
    shown = true;
    number = value.DataExt;
  }
  return std::move(value.Data);
}

void TZtDBGrid::AppendDataRowLine(String& text, const std::vector<TZtRowSource>& sources, TDataSet* dataSet,
                                  std::vector<TZtMultiLineCell>* multiLineCells, Integer& row) {
  const size_t start = text.size();
  String cell;
  for (size_t i = 0; i < sources.size(); ++i) {
    const TZtRowSource& source = sources[i];
    if (TField* f = source.Field) {
      if (!multiLineCells) {
        AppendFieldCellText(text, f, source.Numeric, source.IsInteger, source.NumberFormat, fRowProtection.get());
        continue;
      }
      cell.clear();
      AppendFieldCellText(cell, f, source.Numeric, source.IsInteger, source.NumberFormat, fRowProtection.get());
      text += FlattenMultiLineCell(cell, f->Text(), multiLineCells, row, Integer(i) + 1);
    } else if (TZtColumn* c = source.Column) {
      bool shown = false;
      double number = 0;
      const String value = ExtenderValue(c, dataSet, shown, number);
      ZtGridAppendValueCell(text, FlattenMultiLineCell(value, value, multiLineCells, row, Integer(i) + 1), shown);
    } else {
      text += u'\t';
    }
  }
  ++row;
  ZtGridTrimLineTabs(text, start);
}

void TZtDBGrid::AppendDataRowCells(TZtSheetWriter& sheet, const std::vector<TZtRowSource>& sources,
                                   TDataSet* dataSet) {
  for (const TZtRowSource& source : sources) {
    if (TField* f = source.Field) {
      switch (ZtGridCellForm(f, source.Numeric, fRowProtection.get())) {
        case cfProtected: sheet.Text(u"*****"); break;
        case cfEmpty: sheet.Empty(); break;
        // The field's value itself, never its text: a number whose display
        // holds text, a percent sign or parentheses is still a number, and
        // an integer keeps every digit.
        case cfNumber:
          if (source.IsInteger)
            sheet.Integer64(f->AsLargeInt());
          else if (dynamic_cast<vcl::TBCDField*>(f))
            sheet.Decimal(f->AsCurrency());
          else
            sheet.Number(f->AsFloat());
          break;
        case cfShown: sheet.Text(f->DisplayText()); break;
        case cfText:
          if (source.Date && !f->IsNull())
            sheet.Date(f->AsDateTime(), source.DateKind);
          else
            sheet.Text(f->Text());
          break;
      }
    } else if (source.Column) {
      bool shown = false;
      double number = 0;
      const String value = ExtenderValue(source.Column, dataSet, shown, number);
      // A number its mask shows with a text, a percent sign or parentheses
      // ("1 234,50 €", "12,5%", "(5,00)") is still the number, which the
      // column's number format shows as the grid does; a plain number's
      // text goes as a value, which keeps every digit it shows.
      double plain = 0;
      if (shown && !rtl::TryStrToFloat(value, plain))
        sheet.Number(number);
      else
        sheet.Value(value);
    } else {
      sheet.Empty();
    }
  }
  sheet.EndRow();
}

void TZtDBGrid::RestoreViewOffset(Integer offset) {
  TDataSet* ds = DataLink()->DataSet();
  if (offset < 0 || !ds || !DataLink()->Active()) return;
  const Integer now = DataLink()->ActiveRecord();
  if (now == offset) return;
  // The data set shows a record that lies outside its rows by moving them:
  // going to the record `offset` rows up (the new top row), or to the one
  // that is to be the last row, and coming back by as many rows moves the
  // rows and leaves the record where it was.
  const Integer away = now < offset ? -offset : DataLink()->BufferCount() - 1 - offset;
  const vcl::TDataSetNotifyEvent beforeScroll = ds->BeforeScroll, afterScroll = ds->AfterScroll;
  ds->BeforeScroll = {};
  ds->AfterScroll = {};
  try {
    ds->MoveBy(-ds->MoveBy(away));
  } catch (...) {
    ds->BeforeScroll = beforeScroll;
    ds->AfterScroll = afterScroll;
    throw;
  }
  ds->BeforeScroll = beforeScroll;
  ds->AfterScroll = afterScroll;
}

// [SECTION] Rows read from a memory data set's records

TRxMemoryData* TZtDBGrid::RecordsToRead(TDataSet* dataSet, std::vector<TZtRowSource>& sources) {
  // The protection decides cell by cell through the cursor.
  TRxMemoryData* data = ZtReadableRecords(dataSet);
  if (!data || fRowProtection) return nullptr;
  for (TZtRowSource& source : sources) {
    source.Stored = skNone;
    if (source.Column) return nullptr;
    TField* f = source.Field;
    if (!f) continue;
    // Only the platform's own fields, whose texts and values are what the
    // record holds; a handler of the text or a field class of its own is
    // read through the cursor.
    source.StoredOffset = data->StoredFieldOffset(f);
    if (f->OnGetText || source.StoredOffset < 0) return nullptr;
    const std::type_info& type = typeid(*f);
    const vcl::TFieldType t = f->DataType();
    if (type == typeid(vcl::TStringField) && t == vcl::ftString) source.Stored = skAnsi;
    else if (type == typeid(vcl::TWideStringField) && t == vcl::ftWideString) source.Stored = skWide;
    else if (type == typeid(vcl::TSmallintField) && t == vcl::ftSmallint) source.Stored = skSmallint;
    else if (type == typeid(vcl::TWordField) && t == vcl::ftWord) source.Stored = skWord;
    else if ((type == typeid(vcl::TIntegerField) && t == vcl::ftInteger) ||
             (type == typeid(vcl::TAutoIncField) && t == vcl::ftAutoInc))
      source.Stored = skInteger;
    else if (type == typeid(vcl::TLargeintField) && t == vcl::ftLargeint) source.Stored = skLargeint;
    else if ((type == typeid(vcl::TFloatField) && t == vcl::ftFloat) ||
             (type == typeid(vcl::TCurrencyField) && t == vcl::ftCurrency))
      source.Stored = skFloat;
    else if (type == typeid(vcl::TDateField) && t == vcl::ftDate) source.Stored = skDate;
    else if (type == typeid(vcl::TTimeField) && t == vcl::ftTime) source.Stored = skTime;
    else if (type == typeid(vcl::TDateTimeField) && t == vcl::ftDateTime) source.Stored = skDateTime;
    else if (type == typeid(vcl::TBooleanField) && t == vcl::ftBoolean) {
      source.Stored = skBoolean;
      // The texts AsString gives: "true text;false text".
      const String values = static_cast<vcl::TBooleanField*>(f)->DisplayValues();
      const size_t semicolon = values.find(u';');
      source.TrueCell.clear();
      source.FalseCell.clear();
      ZtGridAppendQuotedCell(source.TrueCell, StringView(values).substr(0, semicolon));
      ZtGridAppendQuotedCell(source.FalseCell,
                             semicolon == String::npos ? StringView() : StringView(values).substr(semicolon + 1));
    } else return nullptr;
  }
  return data;
}

// The texts of dates and times as their fields write them (the locale's
// short date format, long time format, or both), made once for each day
// and each time of day the walk meets (the last few thousand of each kept).
struct TZtDBGrid::TZtStoredTexts {
  struct TEntry {
    Int64 Key = std::numeric_limits<Int64>::min();
    String Text;
  };
  static constexpr size_t kSlots = 4096;
  std::vector<TEntry> Days = std::vector<TEntry>(kSlots);
  std::vector<TEntry> Times = std::vector<TEntry>(kSlots);
  // A date and a time joined.
  String Both;
  const rtl::TFormatSettings& Settings = rtl::FormatSettings;
  // Times are told apart by their seconds, by their milliseconds where the
  // format shows those.
  const bool Milliseconds =
      Settings.LongTimeFormat.find_first_of(StringView(u"zZ")) != String::npos;

  // A day of the time stamps (days since 1 January 0001, plus one).
  const String& Day(Integer day) {
    TEntry& e = Days[size_t(UInt64(Int64(day)) % kSlots)];
    if (e.Key != day) {
      e.Key = day;
      e.Text = rtl::FormatDateTime(Settings.ShortDateFormat, rtl::TimeStampToDateTime({0, day}), Settings);
    }
    return e.Text;
  }
  // A time of day in milliseconds.
  const String& Time(Integer ms) {
    const Int64 key = Milliseconds ? ms : ms / 1000;
    TEntry& e = Times[size_t(UInt64(key) % kSlots)];
    if (e.Key != key) {
      e.Key = key;
      e.Text = rtl::FormatDateTime(Settings.LongTimeFormat,
                                   rtl::TimeStampToDateTime({Milliseconds ? ms : Integer(key * 1000), rtl::DateDelta}),
                                   Settings);
    }
    return e.Text;
  }
};

bool TZtDBGrid::SelectedRecords(TRxMemoryData* data, const vcl::TBookmarkList& selection,
                                std::vector<TMemoryRecord*>& records) {
  records.clear();
  records.reserve(size_t(selection.Count()));
  rtl::AdviseLargePages(records.data(), records.capacity() * sizeof(TMemoryRecord*), 2 * rtl::kLargePageSize);
  std::vector<std::pair<Integer, TMemoryRecord*>> placed;
  bool inOrder = true;
  bool allNamed = true;
  Integer last = -1;
  // Records this many members ahead are fetched while the current one is
  // read.
  constexpr Integer kAhead = 16;
  for (Integer i = 0; i < selection.Count(); ++i) {
    if (i + kAhead < selection.Count()) {
      const std::span<const Byte> ahead = selection.MemberBytes(i + kAhead);
      data->PrefetchBookmarkRecord(ahead.data(), ahead.size());
    }
    const std::span<const Byte> bytes = selection.MemberBytes(i);
    TMemoryRecord* record = data->RecordOfBookmark(bytes.data(), bytes.size());
    const Integer position = record ? data->RecordPosition(record) : -1;
    if (position < 0) {
      allNamed = false;
      continue;
    }
    // Rows selected in table order (all of them, or a run with Shift) need
    // no sorting; others are sorted once they break the order.
    if (inOrder && position <= last) {
      inOrder = false;
      placed.reserve(size_t(selection.Count()));
      for (size_t k = 0; k < records.size(); ++k) placed.emplace_back(data->RecordPosition(records[k]), records[k]);
    }
    if (inOrder) records.push_back(record);
    else placed.emplace_back(position, record);
    last = position;
  }
  if (!inOrder) {
    std::sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    records.clear();
    for (const auto& entry : placed) records.push_back(entry.second);
  }
  return allNamed;
}

namespace {

// The last day a date's text can write: 31 December 9999.
constexpr Integer kZtGridLastCalendarDay = 3652059;

// A stored number's cell: empty for a null, as the grid shows it.
template <class F>
void AppendStoredNumber(String& text, bool present, F append) {
  if (present)
    append();
  else
    text += u'\t';
}

}  // namespace

void TZtDBGrid::AppendStoredRowLine(String& text, const TMemoryRecord* record,
                                    const std::vector<TZtRowSource>& sources, TZtStoredTexts& texts) {
  const size_t start = text.size();
  // Text fields are decoded here first: at most their size in characters.
  thread_local std::vector<Char> decoded;
  for (const TZtRowSource& source : sources) {
    if (!source.Field) {
      text += u'\t';
      continue;
    }
    const Byte* p = record->Data() + source.StoredOffset;
    const bool present = p[0] != 0;
    const Byte* v = p + 1;
    switch (source.Stored) {
      case skAnsi:
      case skWide: {
        size_t length = 0;
        const size_t limit = size_t(source.Field->Size());
        if (!present) {
          ZtGridAppendQuotedCell(text, StringView());
        } else if (source.Stored == skAnsi) {
          length = size_t(std::find(v, v + limit, Byte(0)) - v);
          if (decoded.size() < length) decoded.resize(length);
          const size_t n = length == 0 ? 0
                                       : rtl::MultiByteToWideChar(rtl::DefaultSystemCodePage,
                                                                  std::string_view(reinterpret_cast<const char*>(v), length),
                                                                  decoded.data(), decoded.size());
          ZtGridAppendQuotedCell(text, StringView(decoded.data(), n));
        } else {
          while (length < limit && RxLoad<Char>(v + 2 * length) != 0) ++length;
          if (decoded.size() < length) decoded.resize(length);
          if (length > 0) std::memcpy(decoded.data(), v, 2 * length);
          ZtGridAppendQuotedCell(text, StringView(decoded.data(), length));
        }
        break;
      }
      case skSmallint:
        AppendStoredNumber(text, present, [&] { AppendIntegerCell(text, RxLoad<SmallInt>(v), source.NumberFormat); });
        break;
      case skWord:
        AppendStoredNumber(text, present, [&] { AppendIntegerCell(text, RxLoad<Word>(v), source.NumberFormat); });
        break;
      case skInteger:
        AppendStoredNumber(text, present, [&] { AppendIntegerCell(text, RxLoad<Integer>(v), source.NumberFormat); });
        break;
      case skLargeint:
        AppendStoredNumber(text, present, [&] { AppendIntegerCell(text, RxLoad<Int64>(v), source.NumberFormat); });
        break;
      case skFloat:
        AppendStoredNumber(text, present, [&] { AppendNumberCell(text, RxLoad<double>(v), source.NumberFormat); });
        break;
      case skDate: {
        // A day outside the calendar's years is an empty cell, as the grid
        // shows it.
        const Integer day = present ? RxLoad<Integer>(v) : 0;
        if (present && (day < 1 || day > kZtGridLastCalendarDay))
          text += u'\t';
        else
          ZtGridAppendQuotedCell(text, present ? StringView(texts.Day(day)) : StringView());
        break;
      }
      case skTime:
        ZtGridAppendQuotedCell(text, present ? StringView(texts.Time(RxLoad<Integer>(v))) : StringView());
        break;
      case skDateTime: {
        // A null date and time, or the framework's null date, is an empty
        // cell; another is its date, and its time unless it is midnight.
        const rtl::TTimeStamp stamp = present ? rtl::MSecsToTimeStamp(RxLoad<double>(v)) : rtl::TTimeStamp{};
        if (!present || stamp.Date > kZtGridLastCalendarDay || rtl::TimeStampToDateTime(stamp) == CFxDate::NullDate()) {
          text += u'\t';
          break;
        }
        const String& day = texts.Day(stamp.Date);
        if (stamp.Time == 0) {
          ZtGridAppendQuotedCell(text, day);
          break;
        }
        String& both = texts.Both;
        both.assign(day);
        both += u' ';
        both += texts.Time(stamp.Time);
        ZtGridAppendQuotedCell(text, both);
        break;
      }
      case skBoolean:
        if (!present)
          ZtGridAppendQuotedCell(text, StringView());
        else
          text += RxLoad<Word>(v) != 0 ? source.TrueCell : source.FalseCell;
        break;
      case skNone:
        break;
    }
  }
  ZtGridTrimLineTabs(text, start);
}

String TZtDBGrid::DataText2(bool withQuestion, Integer limit, bool& done) {
  return RowsText(withQuestion, limit, SZtGridCopyWait, nullptr, done);
}

String TZtDBGrid::RowsText(bool withQuestion, Integer limit, StringView waitText, TZtExportSheet* sheet, bool& done) {
  done = false;
  if (!IsDataSetDriven()) return {};
  vcl::TBookmarkList* sel = SelectedRows();
  if (withQuestion && sel->Count() > limit &&
      ZtMessageDialogFmt(SZtDBGridCopyCaption, SZtDBGridCopyQuestion, {sel->Count()}, mdConfirm, mdbYesNo, 0, {},
                         vcl::GetParentForm(this), false, 0) == vcl::mrNo)
    return {};
  TDataSource* source = DataSource();
  TDataSet* ds = source->DataSet();
  const bool sequenced = IsDataSetSequenced();
  const Integer recNo = sequenced ? ds->RecNo() : 0;
  const TBookmark position = ds->GetBookmark();
  vcl::TBookmarkList aside(nullptr);
  bool setAside = false;
  const Integer left = LeftCol();
  const Integer view = DataLink()->Active() ? DataLink()->ActiveRecord() : -1;
  TCursorWalk walk(*this);
  // The export walks without the data set's own reaction to each move.
  const vcl::TDataSetNotifyEvent afterScroll = ds->AfterScroll;
  if (sheet) ds->AfterScroll = nullptr;
  // Afterwards, also when the walk failed: the scroll handler, the
  // selection set aside, the record and the rows around it; the left
  // column and the update lock are let go also when the data set fails to
  // go back.
  const auto letGo = [&] {
    SetLeftCol(std::max(left, FixedCols()));
    UnlockUpdates();
  };
  const auto restore = [&] {
    try {
      if (sheet) ds->AfterScroll = afterScroll;
      if (setAside) SelectedRows()->Swap(aside);
      if (recNo > 0)
        ds->SetRecNo(recNo);
      else if (!position.empty() && ds->BookmarkValid(position))
        ds->GotoBookmark(position);
      RestoreViewOffset(view);
    } catch (...) {
      letGo();
      throw;
    }
    letGo();
  };
  LockUpdates();
  String text;
  try {
    // The names come from the columns before the grid lets go of its
    // data source: a grid showing the fields' own columns has none while
    // it is detached.
    std::unique_ptr<rtl::TStringList> names(new rtl::TStringList());
    const std::vector<String> title = DataTitleCells(names.get(), ds);
    if (sheet) {
      sheet->Open(ExportColumns(names.get(), ds), title);
    } else {
      text = ZtGridTitleLine(title) + u"\r\n";
    }
    // Detaching empties the selection: its members are set aside whole and
    // put back afterwards without those that name no row of the walk.
    SelectedRows()->Swap(aside);
    setAside = true;
    SetDataSource(nullptr);
    try {
      const Integer selected = aside.Count();
      OpenProgressWaitWindow(u"", waitText, selected > 0 ? selected : 1, 0);
      try {
        TZtGridDisabledControls disabled(ds);
        Integer row = 0;
        std::vector<TZtRowSource> sources = RowSourcesOf(names.get(), ds);
        const size_t bodyStart = text.size();
        Integer lines = 0;
        // After each row: the line's end, room for the rest and the
        // progress.
        auto endRow = [&] {
          ++lines;
          AdvanceWaitWindow();
          if (sheet) return;
          text += u"\r\n";
          // The first lines tell what the rest will need, roughly: one
          // allocation, instead of a copy of megabytes at every doubling,
          // and a second look once more lines are known.
          if ((lines == 1 || lines == 256) && selected > lines) {
            const size_t average = (text.size() - bodyStart) / size_t(lines) + 1;
            text.reserve(text.size() + average * size_t(selected - lines) * 9 / 8);
            rtl::AdviseLargePages(text.data(), text.capacity() * sizeof(Char), 2 * rtl::kLargePageSize);
          }
        };
        auto appendRow = [&] {
          if (sheet)
            AppendDataRowCells(*sheet->Writer, sources, ds);
          else
            AppendDataRowLine(text, sources, ds, nullptr, row);
          endRow();
        };
        // Read from the records: the sheet's cells come through the cursor.
        TRxMemoryData* records = sheet ? nullptr : RecordsToRead(ds, sources);
        if (selected == 0) {
          // Nothing selected: the current row.
          if (ds->RecordCount() != 0 && !position.empty() && ds->BookmarkValid(position)) {
            ds->GotoBookmark(position);
            appendRow();
          }
        } else if (records) {
          // The selected records in table order, read where they lie; the
          // cursor stays.
          std::vector<TMemoryRecord*> chosen;
          const bool allNamed = SelectedRecords(records, aside, chosen);
          TZtStoredTexts storedTexts;
          for (size_t k = 0; k < chosen.size(); ++k) {
            if (k + 16 < chosen.size()) TRxMemoryData::PrefetchRecord(chosen[k + 16]);
            AppendStoredRowLine(text, chosen[k], sources, storedTexts);
            endRow();
          }
          if (!allNamed) {
            // Marks that named no record go.
            vcl::TBookmarkList walked(nullptr);
            TBookmark b;
            for (const TMemoryRecord* record : chosen) {
              records->RecordBookmark(record, b);
              walked.InsertBookmark(b);
            }
            aside.Swap(walked);
          }
        } else {
          // The selected rows in the data set's order: one pass over the
          // rows, each looked up in the selection, until all are found.
          TBookmark current;
          for (ds->First(); !ds->Eof() && lines < selected; ds->Next()) {
            ds->GetBookmarkInto(current);
            if (aside.Find(current)) appendRow();
          }
          if (lines < selected) {
            // Marks that named no row of the walk go: what was walked stays.
            vcl::TBookmarkList walked(nullptr);
            for (ds->First(); !ds->Eof(); ds->Next()) {
              const TBookmark b = ds->GetBookmark();
              if (aside.Find(b)) walked.InsertBookmark(b);
            }
            aside.Swap(walked);
          }
        }
      } catch (...) {
        CloseWaitWindow(100);
        throw;
      }
      CloseWaitWindow(100);
    } catch (...) {
      SetDataSource(source);
      throw;
    }
    SetDataSource(source);
  } catch (...) {
    // The walk's own error is the one told, unless putting the grid back
    // (which lets go of it also when that fails) finds the connection lost.
    try {
      restore();
    } catch (const ETCPDisconnected&) {
      throw;
    } catch (...) {
    }
    throw;
  }
  restore();
  done = true;
  return text;
}

void TZtDBGrid::SaveDataToClipboard2(bool withQuestion, Integer limit) {
  TZtDBGridProfileScope profile(this, u"SaveDataToClipboard2");
  bool done = false;
  const String text = DataText2(withQuestion, limit, done);
  if (done) vcl::Clipboard()->SetAsText(text);
}

// [SECTION] Spreadsheet export

std::vector<TZtExportColumn> TZtDBGrid::ExportColumns(rtl::TStrings* names, TDataSet* dataSet) {
  std::vector<TZtExportColumn> columns(size_t(names->Count()));
  for (Integer i = 0; i < names->Count(); ++i) {
    TZtExportColumn& out = columns[size_t(i)];
    const String& e = names->Strings(i);
    if (TField* f = dataSet->FindField(e)) {
      const vcl::TFieldType t = f->DataType();
      if (t == vcl::ftString || t == vcl::ftWideString) {
        out.DataType = ZtExportColumnText;
        out.NumberFormat = ZtExcelFormatToFileFormat(iConvertDisplayFormatToExcelFormat(u""));
      } else if (auto* numeric = dynamic_cast<vcl::TNumericField*>(f)) {
        // The display format whole: the sheet shows the numbers as the
        // grid does (text, a percent sign and parentheses included).
        // Without one the column stays general: "@" would make the numbers
        // typed into it later texts.
        out.NumberFormat = ZtDisplayFormatToFileFormat(numeric->DisplayFormat());
        out.ShownFormat = numeric->DisplayFormat();
      }
    } else if (TZtColumn* c = ExtenderColumnOf(e)) {
      TZtColExtender* x = c->ColExtender();
      // A date expression keeps the general type and no format.
      if (rtl::UpperCase(x->Expression()).find(u"$DATE") == String::npos) {
        if (ZtTextIsVoid(x->DisplayMask())) {
          out.DataType = ZtExportColumnText;
          out.NumberFormat = ZtExcelFormatToFileFormat(iConvertDisplayFormatToExcelFormat(u""));
        } else {
          out.NumberFormat = ZtDisplayFormatToFileFormat(x->DisplayMask());
        }
      }
    }
  }
  return columns;
}

void TZtDBGrid::TZtExportSheet::Open(std::vector<TZtExportColumn> columns, const std::vector<String>& titles) {
  Writer = std::make_unique<TZtSheetWriter>(Path, std::move(columns));
  for (const String& title : titles) Writer->Title(title);
  Writer->EndRow();
}

TZtDBGrid::TZtExportSheet::~TZtExportSheet() {
  if (!Writer) return;
  // Not written to its end: the file goes.
  Writer.reset();
  std::error_code ignored;
  std::filesystem::remove(std::filesystem::path(rtl::StringToUtf8(Path)), ignored);
}

void TZtDBGrid::ExportData(bool withQuestion, Integer limit) {
  TZtDBGridProfileScope profile(this, u"ExportData");
  // Exporting the list is the right that copying it is ("Kopírovať zoznam
  // do schránky / exportovať zoznam"): a user without it gets no file.
  if (!ZtGridCopyAllowed(ZtContextFromCache(ObjectSpace().get()).get(), vcl::GetParentForm(this))) return;
  std::unique_ptr<rtl::TStringList> list(new rtl::TStringList());
  // The sequenced test raises without a data source or data set.
  if (IsDataSetSequenced())
    ExportDataSequenced(list.get(), withQuestion, limit);
  else
    ExportDataNotSequenced(list.get(), withQuestion, limit);
}

void TZtDBGrid::ExportDataSequenced(rtl::TStrings* list, bool withQuestion, Integer limit) {
  ExportRows(list, true, withQuestion, limit);
}

void TZtDBGrid::ExportDataNotSequenced(rtl::TStrings* list, bool withQuestion, Integer limit) {
  TZtDBGridProfileScope profile(this, u"ExportDataNotSequenced");
  ExportRows(list, false, withQuestion, limit);
}

void TZtDBGrid::ExportRows(rtl::TStrings* list, bool sequenced, bool withQuestion, Integer limit) {
  // More rows than a sheet holds are refused before any is read: the
  // title row and the selected rows (or the current one).
  const Int64 rows = Int64(std::max(SelectedRows()->Count(), 1)) + 1;
  if (rows > ZtExportRowMax)
    throw ZtError::CreateFmt(0, SZtExportTooManyRows, esSerious, {ZtExportRowMax, Integer(rows)});
  TZtExportSheet sheet;
  sheet.Path = ZtNewExportFilePath();
  bool done = false;
  if (IsDataDataSetDriven()) {
    IPtr<IZtAllowedRowsDataSet> allowed;
    TZtIdWalk walk;
    walk.WaitText = SZtExportReadingData;
    walk.Sheet = &sheet;
    walk.Filtered = !sequenced && rtl::Supports(static_cast<TObject*>(DataSource()->DataSet()), allowed);
    String unused;
    done = IdRowsText(list, sequenced, withQuestion, limit, walk, unused);
  } else {
    RowsText(withQuestion, limit, SZtExportReadingData, &sheet, done);
  }
  if (done) WriteAndOpenExport(sheet);
}

void TZtDBGrid::WriteAndOpenExport(TZtExportSheet& sheet) {
  OpenWaitWindow(u"", SZtExportPreparingData, 0);
  TZtExportNotes notes;
  try {
    notes = sheet.Writer->Close();
  } catch (...) {
    CloseWaitWindow(100);
    throw;
  }
  // Written whole: the file stays until the process ends.
  sheet.Writer.reset();
  CloseWaitWindow(100);
  if (const String told = notes.Text(); !told.empty())
    ZtNotifyMessage(SZtDBGridCopyCaption, told, mdWarning, vcl::GetParentForm(this), false, 0);
  if (!OpenExportFile(sheet.Path))
    ZtNotifyMessage(SZtErrorCaption, ZtExportNotOpenedText(sheet.Path), mdError, vcl::GetParentForm(this), false, 0);
}

bool TZtDBGrid::OpenExportFile(StringView path) {
  const String file(path);
  return rtl::ShellOpenDocument(path, [file](bool opened) {
    if (opened) return;
    // The desktop's opener ended with a failure, on a thread of its own and
    // maybe after the grid is gone: told on the main thread, with the file.
    vcl::TThread::Queue(
        [file] { ZtNotifyMessage(SZtErrorCaption, ZtExportNotOpenedText(file), mdError, nullptr, false, 0); });
  });
}

// [SECTION] Lists from rows for the host

void TZtDBGrid::CheckNotPagingDataSet(StringView methodName) {
  TDataSet* ds = IsDataSetDriven() ? DataSource()->DataSet() : nullptr;
  if (IPtr<IPagingDataSet> paging; ds && rtl::Supports(static_cast<TObject*>(ds), paging))
    throw rtl::ENotSupportedException(rtl::Format(SZtDBGridNotOnPaging, {String(methodName)}));
}

std::vector<TZtDataItem*> TZtDBGrid::SelectedItems(StringView method, bool useRowSelect) {
  CheckNotPagingDataSet(method);
  std::vector<TZtDataItem*> items;
  if (!IsDataDataSetDriven()) return items;
  vcl::TBookmarkList* sel = SelectedRows();
  if (sel->Count() == 0) {
    if (useRowSelect)
      if (TZtDataItem* item = static_cast<TZtDataDataSet*>(DataSource()->DataSet())->CurrentItem())
        items.push_back(item);
    return items;
  }
  items.reserve(size_t(sel->Count()));
  for (const TBookmark& b : *sel)
    if (TZtDataItem* item = DataItem(b)) items.push_back(item);
  return items;
}

std::vector<TZtDataItem*> TZtDBGrid::SortedSelectedItems(StringView method) {
  CheckNotPagingDataSet(method);
  std::vector<TZtDataItem*> items;
  if (!IsDataDataSetDriven()) return items;
  auto* ds = static_cast<TZtDataDataSet*>(DataSource()->DataSet());
  vcl::TBookmarkList* sel = SelectedRows();
  if (sel->Count() == 0) {
    if (TZtDataItem* item = ds->CurrentItem()) items.push_back(item);
    return items;
  }
  // The collection in its order, without moving the cursor; done once
  // every selected row is found.
  const IPtr<IZtCustomDataCollection> collection = ds->Collection();
  const Integer count = collection->GetCount();
  for (Integer i = 0; i < count && Integer(items.size()) < sel->Count(); ++i) {
    TZtDataItem* item = collection->GetItem(i);
    if (item && sel->Find(item->AsDataBookmark())) items.push_back(item);
  }
  return items;
}

std::vector<String> TZtDBGrid::SelectedRowIDs(bool useRowSelect) {
  std::vector<String> ids;
  if (!IsDataDataSetDriven()) return ids;
  TDataSet* ds = DataSource()->DataSet();
  vcl::TBookmarkList* sel = SelectedRows();
  if (sel->Count() == 0) {
    if (useRowSelect)
      if (const TBookmark current = ds->GetBookmark(); !current.empty() && ds->BookmarkValid(current))
        ids.push_back(GetID(current));
    return ids;
  }
  ids.reserve(size_t(sel->Count()));
  for (const TBookmark& b : *sel) ids.push_back(GetID(b));
  return ids;
}

void TZtDBGrid::FillListFromCurrentRow(IZtDataItemList* list) {
  CheckNotPagingDataSet(u"FillListFromCurrentRow");
  if (!list || !IsDataDataSetDriven()) return;
  list->Clear();
  if (TZtDataItem* item = static_cast<TZtDataDataSet*>(DataSource()->DataSet())->CurrentItem()) list->Add(item);
}

void TZtDBGrid::FillListFromCurrentRow(rtl::TStrings* list) {
  ZT_ASSERT_MSG(list != nullptr, u"uZtDBGrid: FillListFromCurrentRow without a list");
  list->Clear();
  const IPtr<IZtDataItemList> items = CFxDataItemListFactory::New();
  FillListFromCurrentRow(items.get());
  for (Integer i = 0; i < items->GetCount(); ++i) list->Add(items->GetItem(i)->GetID());
}

void TZtDBGrid::FillListFromCurrentRow(IZtList<String>* list) {
  if (!list || !IsDataDataSetDriven()) return;
  list->Clear();
  if (TZtDataItem* item = static_cast<TZtDataDataSet*>(DataSource()->DataSet())->CurrentItem())
    list->Add(item->GetID());
}

void TZtDBGrid::FillListFromSelectedRows(IZtDataItemList* list, bool useRowSelect) {
  CheckNotPagingDataSet(u"FillListFromSelectedRows");
  if (!list || !IsDataDataSetDriven()) return;
  list->Clear();
  for (TZtDataItem* item : SelectedItems(u"FillListFromSelectedRows", useRowSelect)) list->Add(item);
}

void TZtDBGrid::FillListFromSelectedRows(rtl::TList* list, bool useRowSelect) {
  ZT_ASSERT_MSG(list != nullptr, u"uZtDBGrid: FillListFromSelectedRows without a list");
  const std::vector<TZtDataItem*> items = SelectedItems(u"FillListFromSelectedRows", useRowSelect);
  list->Clear();
  for (TZtDataItem* item : items) list->Add(item);
}

void TZtDBGrid::FillListFromSelectedRows(IZtList<String>* list, bool useRowSelect) {
  TZtDBGridProfileScope profile(this, u"FillListFromSelectedRows.IZtList");
  if (!list || !IsDataDataSetDriven()) return;
  list->Clear();
  for (const String& id : SelectedRowIDs(useRowSelect)) list->Add(id);
}

void TZtDBGrid::FillListFromSelectedRows(IZtHashSet<String>* list, bool useRowSelect) {
  TZtDBGridProfileScope profile(this, u"FillListFromSelectedRows.IZtList");
  if (!list || !IsDataDataSetDriven()) return;
  list->Clear();
  for (const String& id : SelectedRowIDs(useRowSelect)) list->Add(id);
}

void TZtDBGrid::FillListFromSelectedRows(IZtBookmarkList* list, bool useRowSelect) {
  if (!IsDataSetDriven()) return;
  ZT_ASSERT_MSG(list != nullptr, u"uZtDBGrid: FillListFromSelectedRows without a list");
  std::vector<TBookmark> bookmarks;
  FillListFromSelectedRows(bookmarks, useRowSelect);
  list->Clear();
  for (TBookmark& b : bookmarks) list->Add(std::make_shared<TBytes>(std::move(b)));
}

void TZtDBGrid::FillListFromSelectedRows(IZtListOfMonikers* list, bool useRowSelect) {
  TZtDBGridProfileScope profile(this, u"FillListFromSelectedRows.IZtListOfMonikers");
  ZT_ASSERT_MSG(list != nullptr, u"uZtDBGrid: FillListFromSelectedRows without a list");
  list->Clear();
  const std::vector<String> ids = SelectedRowIDs(useRowSelect);
  if (ids.empty()) return;
  auto* objectDs = dynamic_cast<TZtCustomObjectDataSet*>(DataSource()->DataSet());
  if (!objectDs) throw rtl::EInvalidCast(u"Invalid class typecast");
  for (const String& id : ids) list->Add(objectDs->GetMonikerById(id));
}

void TZtDBGrid::FillStringFromSelectedRows(String& text, bool useRowSelect) {
  TZtDBGridProfileScope profile(this, u"FillStringFromSelectedRows");
  text.clear();
  for (const String& id : SelectedRowIDs(useRowSelect)) {
    if (!text.empty()) text += u';';
    text += id;
  }
}

void TZtDBGrid::FillSortedListFromSelectedRows(rtl::TList* list) {
  ZT_ASSERT_MSG(list != nullptr, u"uZtDBGrid: FillSortedListFromSelectedRows without a list");
  const std::vector<TZtDataItem*> items = SortedSelectedItems(u"FillSortedListFromSelectedRows");
  list->Clear();
  for (TZtDataItem* item : items) list->Add(item);
}

void TZtDBGrid::FillSortedListFromSelectedRows(IZtDataItemList* list) {
  CheckNotPagingDataSet(u"FillSortedListFromSelectedRows");
  if (!list || !IsDataDataSetDriven()) return;
  list->Clear();
  for (TZtDataItem* item : SortedSelectedItems(u"FillSortedListFromSelectedRows")) list->Add(item);
}

void TZtDBGrid::FillSortedListFromSelectedRows(IZtBookmarkList* list) {
  TZtDBGridProfileScope profile(this, u"FillSortedListFromSelectedRows");
  ZT_ASSERT_MSG(list != nullptr, u"uZtDBGrid: FillSortedListFromSelectedRows without a list");
  list->Clear();
  if (!IsDataSetDriven()) return;
  std::vector<TBookmark> bookmarks;
  auto* dataDs = dynamic_cast<TZtDataDataSet*>(DataSource()->DataSet());
  if (dataDs && IsDataSetSequenced()) {
    // Without moving the cursor.
    for (TZtDataItem* item : SortedSelectedItems(u"FillSortedListFromSelectedRows"))
      bookmarks.push_back(item->AsDataBookmark());
  } else if (dataDs && SelectedRows()->Count() > 0) {
    // The data set puts the selection in its order and stays on its record.
    const IPtr<IZtList<TBytes>> sorted = dataDs->SortBookmarkList(SelectedRows());
    for (Integer i = 0; i < sorted->GetCount(); ++i) bookmarks.push_back(sorted->GetItem(i));
  } else {
    FillSortedListFromSelectedRows(bookmarks);
  }
  for (TBookmark& b : bookmarks) list->Add(std::make_shared<TBytes>(std::move(b)));
}

void TZtDBGrid::FillSortedListFromSelectedRows(rtl::TStrings* list) {
  ZT_ASSERT_MSG(list != nullptr, u"uZtDBGrid: FillSortedListFromSelectedRows without a list");
  const std::vector<TZtDataItem*> items = SortedSelectedItems(u"FillSortedListFromSelectedRows");
  list->Clear();
  for (TZtDataItem* item : items) list->Add(item->GetID());
}

void TZtDBGrid::FillSortedListFromSelectedRows(IZtList<String>* list) {
  ZT_ASSERT_MSG(list != nullptr, u"uZtDBGrid: FillSortedListFromSelectedRows without a list");
  std::unique_ptr<rtl::TStringList> ids(new rtl::TStringList());
  FillSortedStringsFromSelectedRows(ids.get());
  list->Clear();
  for (Integer i = 0; i < ids->Count(); ++i) list->Add(ids->Strings(i));
}

void TZtDBGrid::FillSortedListFromSelectedRows(IZtListOfMonikers* list) {
  ZT_ASSERT_MSG(list != nullptr, u"uZtDBGrid: FillSortedListFromSelectedRows without a list");
  const IPtr<IZtList<String>> ids = CFxCollectionsFactory<String>::NewList();
  FillSortedListFromSelectedRows(ids.get());
  if (ids->GetCount() == 0) return;
  auto* objectDs = dynamic_cast<TZtCustomObjectDataSet*>(DataSource()->DataSet());
  if (!objectDs) throw rtl::EInvalidCast(u"Invalid class typecast");
  for (Integer i = 0; i < ids->GetCount(); ++i) list->Add(objectDs->GetMonikerById(ids->GetItem(i)));
}

IPtr<IZtDataItemList> TZtDBGrid::GetSelectedOrCurrentRows(bool activeDetail) {
  IPtr<IZtDataItemList> rows = CFxDataItemListFactory::New();
  if (activeDetail || SelectedRows()->Count() == 0)
    FillListFromCurrentRow(rows.get());
  else
    FillSortedListFromSelectedRows(rows.get());
  return rows;
}

// [SECTION] Profiling

IPtr<IZtProfiler> TZtDBGrid::GetProfiler() {
  if (!fProfiler && !fProfilerAsked) {
    fProfilerAsked = true;
    // Without the service nothing is profiled.
    if (const IPtr<IZtApplicationContext> context = AppContext()) {
      IPtr<IInterface> extension;
      IPtr<IZtProfilerACe> service;
      if (context->SupportsExtension(IZtProfilerACe::IID, extension) && extension &&
          Supports<IZtProfilerACe>(extension.get(), service))
        fProfiler = service->GetCPNTProfiler();
    }
  }
  return fProfiler;
}

void TZtDBGrid::ProfileEnter(StringView method) {
  if (const IPtr<IZtProfiler> profiler = GetProfiler()) profiler->EnterProc(ClassName(), method, nullptr);
}

void TZtDBGrid::ProfileExit(StringView method) {
  if (const IPtr<IZtProfiler> profiler = GetProfiler()) profiler->ExitProc(ClassName(), method, nullptr);
}

// [SECTION] Row walks by ID

void TZtDBGrid::FillSortedStringsFromSelectedRows(rtl::TStrings* list) {
  if (!list || !IsDataDataSetDriven()) return;
  list->Clear();
  auto* ds = static_cast<TZtDataDataSet*>(DataSource()->DataSet());
  vcl::TBookmarkList* sel = SelectedRows();
  if (sel->Count() == 0) {
    if (TZtDataItem* item = ds->CurrentItem()) list->Add(item->GetID());
    return;
  }
  if (IsDataSetSequenced()) {
    // The collection in its order, without moving the cursor; done once
    // every selected row is found.
    IPtr<IZtCustomDataCollection> collection = ds->Collection();
    const Integer count = collection->GetCount();
    for (Integer i = 0; i < count && list->Count() < sel->Count(); ++i) {
      TZtDataItem* item = collection->GetItem(i);
      if (item && sel->Find(item->AsDataBookmark())) list->Add(item->GetID());
    }
    return;
  }
  const IPtr<IZtList<TBytes>> sorted = ds->SortBookmarkList(sel);
  for (Integer i = 0; i < sorted->GetCount(); ++i)
    if (TZtDataItem* item = ZtGridDataItemOf(sorted->GetItem(i))) list->Add(item->GetID());
}

Integer TZtDBGrid::SelectRowsFromParams(TZtParameters* params) {
  if (params && params->Count() == 0) return 0;
  std::unique_ptr<rtl::TStringList> list(new rtl::TStringList());
  if (params) {
    if (CfxBusinessKeyTyped::KeyDataTypeFromDataType(params->GetParam(0)->DataType()) != ktString)
      throw ZtError::Create(0, SZtDBGridSelectByParamsNeedsIDs, esSerious);
    ZtParamValuesToList(params, list.get());
  }
  return SelectRows(list.get());
}

Integer TZtDBGrid::SelectRowsInCommonNotSequencedDataSet(rtl::TStrings* list) {
  if (!IsDataSetDriven()) return 0;
  TDataSet* ds = DataSource()->DataSet();
  IPtr<IZtDataSetRowSelector> selector;
  if (!rtl::Supports(static_cast<TObject*>(ds), selector)) return SelectRowsInCommonDataSet(hsAll, list);
  vcl::TBookmarkList* sel = SelectedRows();
  ZtGridChangeSelection(
      *this,
      [&] {
        OpenWaitWindow(SZtGridSelectCaption, SZtGridSelectText, 0);
        TZtGridDisabledControls disabled(ds);
        const TBookmark start = ds->GetBookmark();
        selector->SelectRows(sel, list);
        // The data set may have moved to mark its rows.
        if (!start.empty() && ds->BookmarkValid(start) && ds->CompareBookmarks(start, ds->GetBookmark()) != 0)
          ds->GotoBookmark(start);
      },
      [] { CloseWaitWindow(100); });
  Invalidate();
  return sel->Count();
}

Integer TZtDBGrid::InvertSelectedRowsInCommonNotSequencedDataSet() {
  if (!IsDataSetDriven()) return 0;
  IPtr<IZtDataSetRowSelector> selector;
  if (!rtl::Supports(static_cast<TObject*>(DataSource()->DataSet()), selector))
    return SelectRowsInCommonDataSet(hsInverse, nullptr);
  vcl::TBookmarkList* sel = SelectedRows();
  ZtGridChangeSelection(
      *this,
      [&] {
        OpenWaitWindow(SZtGridSelectCaption, SZtGridSelectText, 0);
        selector->InvertSelection(sel);
      },
      [] { CloseWaitWindow(100); });
  Invalidate();
  return sel->Count();
}

Integer TZtDBGrid::UnSelectRows(TZtParameters* params) {
  if (!params) return UnSelectRows();
  if (!IsDataDataSetDrivenForMark() || params->Count() == 0) return 0;
  vcl::TBookmarkList* sel = SelectedRows();
  auto* ds = dynamic_cast<TZtDataDataSet*>(DataSource()->DataSet());
  if (!ds) {
    // Rows without IDs: none of them is named.
    if (!IsDataSetSequenced()) throw rtl::EInvalidCast(u"Invalid class typecast");
    return sel->Count();
  }
  // The IDs sorted by the key type of the first, so that each selected
  // row looks its own up.
  TZtTypedStringList ids;
  ids.SetDataType(CfxBusinessKeyTyped::KeyDataTypeFromDataType(params->GetParam(0)->DataType()));
  for (Integer i = 0; i < params->Count(); ++i) ids.Add(params->GetParam(i)->AsString());
  ids.Sort();
  ZtGridChangeSelection(
      *this,
      [&] {
        OpenWaitWindow(SZtGridSelectCaption, SZtGridUnselectText, 0);
        // A snapshot: the list changes while it is walked.
        const std::vector<TBookmark> selected = sel->ToArray();
        Integer n = 0;
        for (const TBookmark& b : selected) {
          if (ids.IndexOfKey(GetID(b)) >= 0) sel->RemoveBookmark(b);
          if (n++ % 100 == 0)
            SetWaitWindowText(rtl::Format(SZtGridUnselectProgress, {rtl::IntToStr(sel->Count())}));
        }
      },
      [] { CloseWaitWindow(100); });
  Invalidate();
  return sel->Count();
}

TZtDataItem* TZtDBGrid::DataItem(const TBookmark& bookmark) {
  TDataSet* ds = IsDataSetDriven() ? DataSource()->DataSet() : nullptr;
  if (IPtr<IPagingDataSet> paging; ds && rtl::Supports(static_cast<TObject*>(ds), paging))
    throw ZtError::Create(0, SZtDBGridNoDataItemWhilePaging, esSerious);
  auto* dataDs = dynamic_cast<TZtDataDataSet*>(ds);
  if (!dataDs) return nullptr;
  // Only an item the data set holds: a bookmark of a row gone names none.
  TZtDataItem* item = nullptr;
  if (bookmark.size() == 8) dataDs->Collection()->GetDataItemByBookmark(bookmark, item);
  return item;
}

String TZtDBGrid::GetID(const TBookmark& bookmark) {
  TDataSet* ds = IsDataSetDriven() ? DataSource()->DataSet() : nullptr;
  if (auto* objectDs = dynamic_cast<TZtCustomObjectDataSet*>(ds)) return objectDs->BookmarkToID(bookmark);
  if (!dynamic_cast<TZtDataDataSet*>(ds)) throw rtl::EInvalidCast(u"Invalid class typecast");
  TZtDataItem* item = DataItem(bookmark);
  return item ? item->GetID() : String();
}

IPtr<IZtValueList> TZtDBGrid::GetSelectedIDs() {
  IPtr<IZtValueList> ids = ZtNewValueList();
  if (!IsDataDataSetDriven()) return ids;
  vcl::TBookmarkList* sel = SelectedRows();
  if (sel->Count() == 0) {
    if (TZtDataItem* item = static_cast<TZtDataDataSet*>(DataSource()->DataSet())->CurrentItem())
      ids->Add(StringView(item->GetID()));
    return ids;
  }
  for (const TBookmark& b : *sel)
    if (TZtDataItem* item = DataItem(b)) ids->Add(StringView(item->GetID()));
  return ids;
}

void TZtDBGrid::SelectedToParam(TZtParameter* param) {
  ZT_ASSERT_MSG(param != nullptr, u"uZtDBGrid: SelectedToParam without a parameter");
  for (const TBookmark& b : *SelectedRows()) param->NewFromDataType(dtString, u"")->SetAsString(GetID(b));
}

bool TZtDBGrid::IdRowsText(rtl::TStrings* ids, bool sequenced, bool withQuestion, Integer limit,
                           const TZtIdWalk& walk, String& text, rtl::TStrings* namesOut) {
  if (!ids || !IsDataDataSetDriven()) return false;
  auto* ds = static_cast<TZtDataDataSet*>(DataSource()->DataSet());
  vcl::TBookmarkList* sel = SelectedRows();
  const bool anySelected = sel->Count() > 0;
  if (withQuestion && sel->Count() > limit &&
      ZtMessageDialogFmt(SZtDBGridCopyCaption, SZtDBGridCopyQuestion, {sel->Count()}, mdConfirm, mdbYesNo, 0, {},
                         vcl::GetParentForm(this), false, 0) == vcl::mrNo)
    return false;
  FillSortedStringsFromSelectedRows(ids);
  TDataSource* source = DataSource();
  // Sequenced data sets come back by record number, others by bookmark or,
  // when the walk replaced the rows, by the current row's ID.
  const Integer recNo = sequenced ? ds->RecNo() : 0;
  const TBookmark position = sequenced ? TBookmark() : ds->GetBookmark();
  TZtDataItem* currentItem = ds->CurrentItem();
  const String currentID = currentItem ? currentItem->GetID() : String();
  const Integer left = LeftCol();
  const Integer view = DataLink()->Active() ? DataLink()->ActiveRecord() : -1;
  const vcl::TDataSetNotifyEvent afterScroll = ds->AfterScroll;
  bool detached = false;
  const auto putBack = [&] {
    if (walk.Sheet) ds->AfterScroll = afterScroll;
    if (detached) SetDataSource(source);
    // The record goes back also when choosing the rows again fails; that
    // failure is told afterwards.
    std::exception_ptr reselectFailure;
    if (walk.Reselect || anySelected) {
      // The rows come back by their IDs: those that are gone stay out.
      try {
        TZtParameters again;
        for (Integer i = 0; i < ids->Count(); ++i) again.NewFromDataType(dtString, u"")->SetAsString(ids->Strings(i));
        if (again.Count() > 0) SelectRowsFromParams(&again);
      } catch (...) {
        reselectFailure = std::current_exception();
      }
    }
    try {
      if (sequenced) {
        if (recNo > 0 && ds->RecordCount() > 0) ds->SetRecNo(std::min(recNo, ds->RecordCount()));
      } else if (walk.Filtered && !currentID.empty()) {
        // The data set read its rows anew: an old bookmark may name another
        // row now.
        ds->SeekID(currentID);
      } else if (!position.empty() && ds->BookmarkValid(position)) {
        if (ds->CompareBookmarks(position, ds->GetBookmark()) != 0) ds->GotoBookmark(position);
      } else if (!currentID.empty()) {
        ds->SeekID(currentID);
      }
      RestoreViewOffset(view);
    } catch (...) {
      // Both failed: a lost connection found by choosing the rows is the
      // one told.
      if (reselectFailure) {
        try {
          std::rethrow_exception(reselectFailure);
        } catch (const ETCPDisconnected&) {
          throw;
        } catch (...) {
        }
      }
      throw;
    }
    if (reselectFailure) std::rethrow_exception(reselectFailure);
  };
  // The grid is let go (its left column and its update lock) also when
  // the data set fails to be put back.
  const auto letGo = [&] {
    SetLeftCol(std::max(left, FixedCols()));
    UnlockUpdates();
  };
  const auto restore = [&] {
    try {
      putBack();
    } catch (...) {
      letGo();
      throw;
    }
    letGo();
  };
  LockUpdates();
  String out;
  try {
    // The names come from the columns before the grid lets go of its data
    // source: a grid showing the fields' own columns has none while it is
    // detached.
    std::unique_ptr<rtl::TStringList> names(new rtl::TStringList());
    const std::vector<String> title = DataTitleCells(names.get(), ds);
    if (walk.Sheet) {
      walk.Sheet->Open(ExportColumns(names.get(), ds), title);
      ds->AfterScroll = {};
    } else if (walk.Heading) {
      out = ZtGridTitleLine(title) + u"\r\n";
    }
    if (namesOut) namesOut->Assign(names.get());
    // The grid neither repaints nor follows the data set while it moves;
    // detaching empties the selection.
    SetDataSource(nullptr);
    detached = true;
    if (!walk.NamesOnly) {
      const bool wait = !walk.WaitText.empty();
      if (wait) OpenProgressWaitWindow(u"", walk.WaitText, ids->Count(), 0);
      try {
        TZtGridDisabledControls disabled(ds);
        Integer row = 0;
        const std::vector<TZtRowSource> sources = RowSourcesOf(names.get(), ds);
        const auto appendRow = [&] {
          if (walk.Sheet) {
            AppendDataRowCells(*walk.Sheet->Writer, sources, ds);
          } else {
            AppendDataRowLine(out, sources, ds, nullptr, row);
            out += u"\r\n";
          }
        };
        if (walk.Filtered) {
          AllowedRowsWalk(ds, ids, appendRow, wait);
        } else {
          for (Integer i = 0; i < ids->Count(); ++i) {
            // An ID the data set no longer has gives no line.
            if (ds->SeekID(ids->Strings(i))) appendRow();
            if (wait) AdvanceWaitWindow();
          }
        }
      } catch (...) {
        if (wait) CloseWaitWindow(100);
        throw;
      }
      if (wait) CloseWaitWindow(100);
    }
  } catch (...) {
    // The walk's own error is the one told, unless putting the grid back
    // (which lets go of it also when that fails) finds the connection lost.
    try {
      restore();
    } catch (const ETCPDisconnected&) {
      throw;
    } catch (...) {
    }
    throw;
  }
  restore();
  text = std::move(out);
  return true;
}

void TZtDBGrid::AllowedRowsWalk(TZtDataDataSet* dataSet, rtl::TStrings* ids, const std::function<void()>& appendRow,
                                bool wait) {
  IPtr<IZtAllowedRowsDataSet> allowed;
  if (!rtl::Supports(static_cast<TObject*>(dataSet), allowed)) rtl::ThrowIntfCastError();
  // The data set's own parameters, to be put back afterwards: a copy, as
  // the holder may hand out the parameters the data set reads by, which
  // the narrowing replaces.
  TZtParameters own;
  own.Assign(allowed->GetRowFilter()->GetDataParamsHolder()->GetDataParams());
  const auto putBack = [&] {
    dataSet->SetDataParams(&own);
    dataSet->Collection()->Clear();
  };
  TZtParameters narrowed;
  TZtParameter* p = narrowed.NewFromDataType(dtObject, SZtAllowedStringsParam);
  p->SetAsObject(ids);
  // The list stays the caller's: the parameter only points at it.
  ZtARCExpropriate(p->AsVariant());
  try {
    dataSet->SetDataParams(&narrowed);
    dataSet->First();
    while (!dataSet->Eof()) {
      appendRow();
      if (wait) AdvanceWaitWindow();
      dataSet->Next();
    }
  } catch (...) {
    putBack();
    throw;
  }
  putBack();
}

void TZtDBGrid::SaveDataToClipboard(bool withQuestion, Integer limit) {
  TZtDBGridProfileScope profile(this, u"SaveDataToClipboard");
  if (!IsDataDataSetDriven()) return;
  std::unique_ptr<rtl::TStringList> list(new rtl::TStringList());
  if (IsDataSetSequenced())
    SaveDataToClipboardSequenced(list.get(), withQuestion, limit);
  else
    SaveDataToClipboardNotSequenced(list.get(), withQuestion, limit);
}

void TZtDBGrid::SaveDataToClipboardSequenced(rtl::TStrings* list, bool withQuestion, Integer limit) {
  SaveDataToClipboardWalk(list, true, withQuestion, limit);
}

void TZtDBGrid::SaveDataToClipboardNotSequenced(rtl::TStrings* list, bool withQuestion, Integer limit) {
  SaveDataToClipboardWalk(list, false, withQuestion, limit);
}

void TZtDBGrid::SaveDataToClipboardWalk(rtl::TStrings* list, bool sequenced, bool withQuestion, Integer limit) {
  TZtIdWalk walk;
  walk.WaitText = SZtGridCopyWait;
  String text;
  if (IdRowsText(list, sequenced, withQuestion, limit, walk, text)) vcl::Clipboard()->SetAsText(text);
}

void TZtDBGrid::SaveDataToStrings(bool withQuestion, Integer withColumnHeading, bool selectRowsAgain,
                                  bool showWaitWin, Integer limit, rtl::TStrings* list) {
  TZtDBGridProfileScope profile(this, u"SaveDataToStrings");
  if (!list) return;
  list->Clear();
  if (!IsDataDataSetDriven()) return;
  std::unique_ptr<rtl::TStringList> ids(new rtl::TStringList());
  if (IsDataSetSequenced())
    SaveDataToStringsSequenced(ids.get(), withQuestion, withColumnHeading, selectRowsAgain, showWaitWin, limit,
                               list);
  else
    SaveDataToStringsNotSequenced(ids.get(), withQuestion, withColumnHeading, selectRowsAgain, showWaitWin, limit,
                                  list);
}

void TZtDBGrid::SaveDataToStringsSequenced(rtl::TStrings* ids, bool withQuestion, Integer withColumnHeading,
                                           bool selectRowsAgain, bool showWaitWin, Integer limit,
                                           rtl::TStrings* list) {
  SaveDataToStringsWalk(ids, true, withQuestion, withColumnHeading, selectRowsAgain, showWaitWin, limit, list);
}

void TZtDBGrid::SaveDataToStringsNotSequenced(rtl::TStrings* ids, bool withQuestion, Integer withColumnHeading,
                                              bool selectRowsAgain, bool showWaitWin, Integer limit,
                                              rtl::TStrings* list) {
  SaveDataToStringsWalk(ids, false, withQuestion, withColumnHeading, selectRowsAgain, showWaitWin, limit, list);
}

void TZtDBGrid::SaveDataToStringsWalk(rtl::TStrings* ids, bool sequenced, bool withQuestion,
                                      Integer withColumnHeading, bool selectRowsAgain, bool showWaitWin,
                                      Integer limit, rtl::TStrings* list) {
  if (!list) return;
  TZtIdWalk walk;
  walk.WaitText = showWaitWin ? String(SZtGridCopyWait) : String();
  walk.Heading = withColumnHeading != 0;
  walk.NamesOnly = withColumnHeading == 2;
  walk.Reselect = selectRowsAgain;
  std::unique_ptr<rtl::TStringList> names(new rtl::TStringList());
  String text;
  if (!IdRowsText(ids, sequenced, withQuestion, limit, walk, text, names.get())) return;
  if (walk.NamesOnly) {
    // A column that names nothing keeps its place as an empty name.
    for (Integer i = 0; i < names->Count(); ++i)
      list->Add(names->Strings(i) == u"\x01" ? String() : names->Strings(i));
  } else {
    list->Add(text);
  }
}

String TZtDBGrid::CopyNameOf(TColumn* column) {
  if (!column) return {};
  String n = column->FieldName();
  if (!n.empty() && n[0] == u'$') {
    n.erase(0, 1);
    return n.substr(0, n.find(u'$'));
  }
  if (n.empty())
    if (auto* c = dynamic_cast<TZtColumn*>(column); c && c->ColExtender()->Active()) return c->GetIdentificator();
  return n;
}

void TZtDBGrid::CopyCellContentToClipboard() {
  if (!IsDataSetDriven()) return;
  TColumn* column = dynamic_cast<TZtColumn*>(PressedCol());
  if (!column && SelectedIndex() >= 0 && SelectedIndex() < Columns()->Count()) column = Columns()->GetColumn(SelectedIndex());
  const String name = CopyNameOf(column);
  if (name.empty()) return;
  TDataSet* ds = DataSource()->DataSet();
  TField* f = ds->FindField(name);
  String text;
  if (f && !TComponentHelper::FieldAccessible(ds, f)) {
    // A field the data set denies the user is copied as the grid shows it.
    text = u"*****";
  } else if (f && (ZtGridShowsKind(f) || (f->IsNull() && dynamic_cast<vcl::TNumericField*>(f)))) {
    // As the grid shows it: a picture's kind, an empty number.
    text = f->DisplayText();
  } else if (auto* numeric = dynamic_cast<vcl::TNumericField*>(f)) {
    // As the row copies write the number (without its TAB).
    AppendNumberFieldCell(text, f, ZtGridIsIntegerField(f), NumberFormatOf(numeric));
    text.pop_back();
  } else if (f) {
    text = f->Text();
  } else if (auto* c = dynamic_cast<TZtColumn*>(column); c && c->ColExtender()->Active()) {
    // An expression column: its value, numbers without thousands marks.
    text = ExtenderValue(c, ds);
  } else if (column) {
    // A field the data set lacks: the grid shows an empty cell.
    text.clear();
  } else {
    return;
  }
  vcl::Clipboard()->SetAsText(ZtGridNoNul(std::move(text)));
}

// [SECTION] Drawing

void TZtDBGrid::EnablePaint() {
  if (fPaintCounter > 0) --fPaintCounter;
  Invalidate();
}

void TZtDBGrid::Paint() {
  if (fPaintCounter > 0 || fDisconnectedFromAppServer) return;
  // The two-field columns and the image column look their fields up once
  // in this pass.
  fTwoFields.clear();
  fImageFieldKnown = false;
  try {
    TZCLDBGrid::Paint();
  } catch (const ETCPDisconnected&) {
    // Each later paint would only fail again.
    fDisconnectedFromAppServer = true;
    throw;
  }
}

void TZtDBGrid::DrawCell(Integer col, Integer row, const TRect& rect, TGridDrawState state) {
  const Integer dataCol = RawToDataColumn(col);
  TColumn* column = nullptr;
  TField* field = nullptr;
  bool pressed = false;
  if (dataCol >= 0 && dataCol < Columns()->Count()) {
    column = Columns()->GetColumn(dataCol);
    field = column->Field();
    pressed = Pressed() && TitleButtons() && column == PressedCol();
  }
  bool showMarker = false;
  TSortMarker marker = smNA;
  TZtSortState sortState;
  GetZtCell()->GetSortProperties(column, pressed, showMarker, sortState, marker, field, state, col, row);
  TZCLDBGrid::DrawCell(col, row, rect, state);
  vcl::TCanvas* c = Canvas();
  if (column && column == ImageColumn() && row >= TitleOffset() && DataLink()->Active() &&
      row - TitleOffset() < DataLink()->RecordCount()) {
    // Without the field the cell stays empty: index 0 draws no image.
    Integer index = 0;
    if (TField* f = ImageField()) {
      const Integer saved = DataLink()->ActiveRecord();
      DataLink()->SetActiveRecord(row - TitleOffset());
      try {
        index = f->IsNull() ? 0 : f->AsInteger();
      } catch (...) {
        DataLink()->SetActiveRecord(saved);
        throw;
      }
      DataLink()->SetActiveRecord(saved);
    }
    DrawImage(c, rect, index, true);
  }
  bool separator = false;
  TRect sep;
  if (row == 0 && col >= IndicatorOffset() && marker != smDown && marker != smUp && !fSuppressTitleColumnsSeparators) {
    const Integer x = rect.Right + (DrawsVertLines() ? 1 : 0);
    // One pixel wide: a frame of an empty rectangle draws nothing.
    sep = TRect(x - 1, rect.Top + 3, x, rect.Bottom - 3);
    c->Brush()->SetColor(ZtNamedColor(u"qcl_GridLineColor", vcl::clBtnShadow));
    c->FrameRect(sep);
    separator = true;
  }
  if (showMarker && column) {
    const TRect t = TitleTextRect(dataCol, rect, state);
    TRect m(t.Right + 3, separator ? sep.Top : rect.Top, t.Right + 13, separator ? sep.Bottom : rect.Bottom + 1);
    m.Inflate(-1, -1);
    if (DBOptions().Contains(dgColLines) && DBOptions().Contains(dgRowLines)) m.Inflate(-1, -1);
    m.Bottom -= GridLineWidth();
    fPainter->DrawSortMarker(marker, m, c);
  }
}

void TZtDBGrid::GetRowIndicator(Integer row, const TRect&, Integer& kind) {
  kind = -1;
  if (!DataLink()->DataSet() || !DataLink()->Active()) return;
  const Integer record = row - TitleOffset();
  // A row below the last record (while the grid's rows catch up with a
  // data set that shrank) shows no indicator.
  if (record < 0 || record >= DataLink()->RecordCount()) return;
  const Integer saved = DataLink()->ActiveRecord();
  bool selected = false;
  DataLink()->SetActiveRecord(record);
  try {
    selected = MultiSelect() && ActiveRowSelected();
  } catch (...) {
    DataLink()->SetActiveRecord(saved);
    throw;
  }
  DataLink()->SetActiveRecord(saved);
  if (record == saved) {
    switch (DataLink()->DataSet()->State()) {
      case vcl::dsEdit: kind = 1; break;
      case vcl::dsInsert: kind = 2; break;
      default: kind = 0; break;
    }
  }
  if (kind <= 0 && selected) kind = record == saved ? 4 : 3;
}

String TZtDBGrid::GetFieldDisplayText(TField* field) {
  if (!TComponentHelper::FieldAccessible(DataLink()->DataSet(), field)) return u"*****";
  if (field->DataType() == vcl::ftDateTime && !field->IsNull() && field->AsDateTime() == CFxDate::NullDate())
    return {};
  if (field->DataType() == vcl::ftMemo || field->DataType() == vcl::ftWideMemo) return field->AsString();
  return TZCLDBGrid::GetFieldDisplayText(field);
}

void TZtDBGrid::DrawStyleCellText(vcl::TCanvas* canvas, TRect textRect, String text, bool titleText,
                                  vcl::TTextFormat format) {
  if (titleText)
    CFxCanvas::TextRectCondens(canvas, textRect, text, format);
  else
    TZCLDBGrid::DrawStyleCellText(canvas, textRect, std::move(text), false, format);
}

TAlignment TZtDBGrid::ColumnAlignment(Integer col) {
  const Integer i = RawToDataColumn(col);
  if (i >= 0 && i < Columns()->Count()) {
    const String& n = Columns()->GetColumn(i)->FieldName();
    if (!n.empty() && n[0] == u'$') return taRightJustify;
  }
  return TZCLDBGrid::ColumnAlignment(col);
}

// [SECTION] Title click and sorting

TZtDBGrid::TZtSorterManager* TZtDBGrid::GetSorterManager() {
  if (!fSorterManager) fSorterManager = std::make_unique<TZtSorterManager>(this);
  return fSorterManager.get();
}

bool TZtDBGrid::IsSameSortField(StringView sortField, StringView itemName) {
  if (rtl::CompareText(sortField, itemName) == 0) return true;
  if (IsSortKeyExpression(sortField, itemName)) return true;
  return CZRLSorterLegacy::CompareField(String(sortField), String(itemName));
}

bool TZtDBGrid::IsSortKeyExpression(StringView sortField, StringView itemName) {
  auto* ds = dynamic_cast<TZtCustomObjectDataSet*>(DataLink()->DataSet());
  if (!ds) return false;
  const IPtr<IZtObjectSpace> space = ds->ObjectSpace();
  if (!space) return false;
  const IPtr<IZtBusinessObject> object = space->GetDummyObject(ds->GetBusinessObjectCLSID());
  IPtr<IZtBusinessObjectKeys> keys;
  if (!object || !Supports<IZtBusinessObjectKeys>(object, keys)) return false;
  const IPtr<IZtKeysStructure> structure = keys->GetKeysStructure(nullptr);
  PZtBusinessKeyDescRecord key = nullptr;
  return structure && structure->FindDesc(sortField, key) && key &&
         rtl::CompareText(key->Expression(), itemName) == 0;
}

TZRLDatasetSorting TZtDBGrid::NewSortOrder(IZRLSort* sorter, StringView field) {
  for (Integer i = 0; i < sorter->GetSortingItemsCount(); ++i) {
    IPtr<IZRLFldSortProps> item = sorter->GetSortingItems(i);
    if (IsSameSortField(field, item->GetName()))
      return item->GetSortingType() == dssAscending ? dssDescending : dssAscending;
  }
  return dssAscending;
}

void TZtDBGrid::GetBtnParams(TColumn* column, vcl::TFont* font, TColor& background, TSortMarker& sortMarker,
                             bool isDown) {
  if (Designing()) return;
  const String f = GetSorterManager()->GetFieldFromColumn(column);
  IPtr<IZRLDataSetSort> sorter = GetSorterManager()->Sorter();
  if (sorter && !f.empty() && sorter->CanSortField(f)) {
    sortMarker = smNone;
    for (Integer i = 0; i < sorter->GetSortingItemsCount(); ++i) {
      IPtr<IZRLFldSortProps> item = sorter->GetSortingItems(i);
      if (IsSameSortField(f, item->GetName())) {
        sortMarker = item->GetSortingType() == dssDescending ? smDown : smUp;
        break;
      }
    }
  }
  TZCLDBGrid::GetBtnParams(column, font, background, sortMarker, isDown);
}

void TZtDBGrid::CheckTitleButton(Integer col, Integer, bool& enabled) {
  IPtr<IZRLDataSetSort> sorter = GetSorterManager()->Sorter();
  enabled = sorter && col >= 0 && col < Columns()->Count() &&
            sorter->CanSortField(GetSorterManager()->GetFieldFromColumn(Columns()->GetColumn(col)));
}

void TZtDBGrid::TitleClick(TColumn* column) {
  if (IsDataSetDriven()) CFxDataset::PostIfInEditModes(DataSource()->DataSet());
  if (!column || column->Index() != fPressedColIndex || DBOptions().Contains(dgDisableSorting)) {
    TZCLDBGrid::TitleClick(column);
    return;
  }
  IPtr<IZRLDataSetSort> sorter = GetSorterManager()->Sorter();
  if (!sorter) {
    TZCLDBGrid::TitleClick(column);
    return;
  }
  const String f = GetSorterManager()->GetFieldFromColumn(column);
  if (f.empty() || !sorter->CanSortField(f)) return;
  const TZRLDatasetSorting order = NewSortOrder(sorter.get(), f);
  const Integer left = LeftCol();
  DisablePaint();
  try {
    IPtr<TZRLFieldsSortCrate> crate(rtl::NewObject<TZRLFieldsSortCrate>());
    crate->Add(f, order, column->Title()->Caption());
    if (!sorter->SortData(crate.get()))
      ZtNotifyMessage(SZtInformationCaption, rtl::Format(SZtDBGridCannotSortBy, {column->Title()->Caption()}),
                      mdInformation, vcl::GetParentForm(this), false, 0);
    SetLeftCol(std::max(left, FixedCols()));
  } catch (...) {
    EnablePaint();
    throw;
  }
  EnablePaint();
  TZCLDBGrid::TitleClick(column);
}

void TZtDBGrid::WndProc(vcl::TMessage& message) {
  // New system colours: the shared sort arrows are loaded in them on their
  // next use, not once per grid told.
  if (message.Msg == vcl::CM_SYSCOLORCHANGE) CFxUtilityImages::MarkImagesStale();
  if (message.Msg == ZM_TITLEPRESS) {
    const Integer saved = fPressedColIndex;
    const Integer index = Integer(message.WParam);
    fPressedColIndex = index;
    try {
      if (index >= 0 && index < Columns()->Count()) {
        TitleClick(Columns()->GetColumn(index));
        SetSelectedIndex(index);
        fCurrentGridCol = Columns()->GetColumn(index);
        fPressedCol = fCurrentGridCol;
      }
    } catch (...) {
      fPressedColIndex = saved;
      throw;
    }
    fPressedColIndex = saved;
    return;
  }
  if (message.Msg == vcl::WM_GETDLGCODE) {
    TZCLDBGrid::WndProc(message);
    message.Result |= vcl::DLGC_WANTCHARS;
    return;
  }
  if (message.Msg == vcl::CM_MOUSELEAVE) {
    TZCLDBGrid::WndProc(message);
    const TGridCoord old = fMouseCell;
    fMouseCell = TGridCoord{-1, -1};
    if (fMouseCellPainted) {
      fMouseCellPainted = false;
      InvalidateSortMarker(old);
    }
    return;
  }
  if (message.Msg == vcl::WM_MOUSEMOVE) HintMouseMove(message);
  if (message.Msg == vcl::WM_NCCALCSIZE) SequencedVerticalScrollBar();
  TZCLDBGrid::WndProc(message);
}

// A grid set to show no vertical scroll bar still shows one over a
// sequenced data set whose records do not fit its rows.
void TZtDBGrid::SequencedVerticalScrollBar() {
  if (ScrollBars() != ssNone && ScrollBars() != ssHorizontal) return;
  TDataSet* ds = DataSource() ? DataSource()->DataSet() : nullptr;
  if (!ds || !ds->Active() || !ds->IsSequenced() || !HandleAllocated()) return;
  const NativeInt style = vcl::GetWindowLong(Handle(), vcl::GWL_STYLE);
  const bool has = (style & NativeInt(vcl::WS_VSCROLL)) != 0;
  const bool needed = ds->RecordCount() > VisibleRowCount();
  if (needed && !has)
    vcl::SetWindowLong(Handle(), vcl::GWL_STYLE, style | NativeInt(vcl::WS_VSCROLL));
  else if (!needed && has)
    vcl::SetWindowLong(Handle(), vcl::GWL_STYLE, style & ~NativeInt(vcl::WS_VSCROLL));
}

bool TZtDBGrid::ScrollBarVerticalIsVisible() {
  // A grid that has no window yet and cannot get one shows no bar.
  if (!HandleAllocated() && !Parent() && !ParentWindow()) return false;
  vcl::TScrollBarInfo info;
  if (!vcl::GetScrollBarInfo(Handle(), vcl::OBJID_VSCROLL, info)) return false;
  if (info.rgstate[0] & vcl::STATE_SYSTEM_INVISIBLE) return false;
  return !rtl::IsRectEmpty(info.rcScrollBar);
}

void TZtDBGrid::HintMouseMove(vcl::TMessage& message) {
  if (!DBOptions().Contains(dgTitles) || Designing()) {
    SetShowHint(false);
    if (vcl::Application) vcl::Application->CancelHint();
    fHintColumn = nullptr;
    return;
  }
  const TGridCoord cell = MouseCoord(vcl::XFromLParam(message.LParam), vcl::YFromLParam(message.LParam));
  // The column under the mouse by the grid's own column offset: the fixed
  // columns also count the image column, which is one of the columns and
  // has no hint of its own.
  const Integer dataCol = RawToDataColumn(cell.X);
  TZtColumn* column = dataCol >= 0 && dataCol < Columns()->Count() ? Columns()->GetColumn(dataCol) : nullptr;
  if (column && column == ImageColumn()) column = nullptr;
  auto columnHint = [](TZtColumn* c) { return CFxString::IsBlank(c->Hint()) ? c->Title()->Caption() : c->Hint(); };
  if (cell.Y == 0 && column) {
    // A title hints once per column.
    if (fHintColumn == column) return;
    fHintColumn = column;
    SetHint(columnHint(column));
    if (vcl::Application) vcl::Application->CancelHint();
    SetShowHint(true);
    vcl::HintMouseMessage(this, message);
    return;
  }
  SetShowHint(false);
  if (vcl::Application) vcl::Application->CancelHint();
  if (!fShowCellHint) {
    fHintColumn = nullptr;
    return;
  }
  if (!column) return;
  String text = columnHint(column);
  if (OnShowCellHint) OnShowCellHint(text, dataCol, cell.Y);
  SetHint(text);
  SetShowHint(true);
  vcl::HintMouseMessage(this, message);
}

// [SECTION] Unit start-up

namespace {
// The classes and the sort-arrow images are set up by the first start of
// the unit and taken back by the last shut-down.
Integer gZtDBGridUnitStarts = 0;

rtl::PTypeInfo ZtDBGridOptionsType() {
  static const rtl::TTypeInfo element = rtl::MakeEnumTypeInfo(u"TZtDBGridOption", {u"zgoAllowDelete"});
  static const rtl::TTypeInfo info = rtl::MakeSetTypeInfo(u"TZtDBGridOptions", &element);
  return &info;
}

rtl::PTypeInfo ZtUserDefColTypeType() {
  static const rtl::TTypeInfo info =
      rtl::MakeEnumTypeInfo(u"TZtUserDefColType", {u"udtLinked", u"udtCounted", u"udtExpression"});
  return &info;
}

rtl::PTypeInfo ZtUserDefColDisplayTypeType() {
  static const rtl::TTypeInfo info =
      rtl::MakeEnumTypeInfo(u"TZtUserDefColDisplayType", {u"uddtDefault", u"uddtCheck", u"uddtPercent", u"uddtRol",
                                                          u"uddtDateTime", u"uddtDifferenceInQuantity"});
  return &info;
}

// A user-defined column's settings, stored as the nested object ColExtender
// of its column. Every setting defaults to 0, False or empty and is written
// only when it differs; reading sets them through their writers in this
// order, so Active (which empties the column's field name and makes the
// extender a design-time one) comes first. ActiveOnSystem is not stored.
void PublishZtColExtender() {
  using X = TZtColExtender;
  using rtl::Int64;
  const vcl::TColor noColor = 0;
  rtl::RegisterPublishedClass<X, vcl::TPersistent>()
      .Property(u"Active", &X::Active, &X::SetActive)
      .Default(false)
      .Property(u"IsSystem", &X::IsSystem, &X::SetIsSystem)
      .Default(false)
      .Property(u"IsDesign", &X::IsDesign, &X::SetIsDesign)
      .Default(false)
      .Property(u"ColumnID", &X::ColumnID, &X::SetColumnID)
      .Property(
          u"ColumnType", [](X* x) { return Int64(x->ColumnType()); },
          [](X* x, Int64 v) { x->SetColumnType(TZtUserDefColType(v)); }, ZtUserDefColTypeType())
      .Default(Int64(udtLinked))
      .Property(
          u"DisplayType", [](X* x) { return Int64(x->DisplayType()); },
          [](X* x, Int64 v) { x->SetDisplayType(TZtUserDefColDisplayType(v)); }, ZtUserDefColDisplayTypeType())
      .Default(Int64(uddtDefault))
      .Property(u"FieldName", &X::FieldName, &X::SetFieldName)
      .Property(u"Expression", &X::Expression, &X::SetExpression)
      .Property(u"DisplayLinkedField", &X::DisplayLinkedField, &X::SetDisplayLinkedField)
      .Property(u"ConditionalFormat", &X::ConditionalFormat, &X::SetConditionalFormat)
      .Default(false)
      .Property(u"Condition", &X::Condition, &X::SetCondition)
      .Property(u"IsCondForeColor", &X::IsCondForeColor, &X::SetIsCondForeColor)
      .Default(false)
      .Property(u"CondForeColor", &X::CondForeColor, &X::SetCondForeColor, vcl::TypeInfoTColor())
      .Default(noColor)
      .Property(u"IsCondBackColor", &X::IsCondBackColor, &X::SetIsCondBackColor)
      .Default(false)
      .Property(u"CondBackColor", &X::CondBackColor, &X::SetCondBackColor, vcl::TypeInfoTColor())
      .Default(noColor)
      .Property(u"ExpressionBackColor", &X::ExpressionBackColor, &X::SetExpressionBackColor)
      .Property(u"BackFillRectangle", &X::BackFillRectangle, &X::SetBackFillRectangle)
      .Default(false)
      .Property(u"CondBold", &X::CondBold, &X::SetCondBold)
      .Default(false)
      .Property(u"CondItalic", &X::CondItalic, &X::SetCondItalic)
      .Default(false)
      .Property(u"IsForeColor", &X::IsForeColor, &X::SetIsForeColor)
      .Default(false)
      .Property(u"ForeColor", &X::ForeColor, &X::SetForeColor, vcl::TypeInfoTColor())
      .Default(noColor)
      .Property(u"IsBackColor", &X::IsBackColor, &X::SetIsBackColor)
      .Default(false)
      .Property(u"BackColor", &X::BackColor, &X::SetBackColor, vcl::TypeInfoTColor())
      .Default(noColor)
      .Property(u"Bold", &X::Bold, &X::SetBold)
      .Default(false)
      .Property(u"Italic", &X::Italic, &X::SetItalic)
      .Default(false)
      .Property(u"DisplayMask", &X::DisplayMask, &X::SetDisplayMask)
      .Property(u"DisplayPercent", &X::DisplayPercent, &X::SetDisplayPercent)
      .Default(false)
      .Property(u"IsOver100Color", &X::IsOver100Color, &X::SetIsOver100Color)
      .Default(false)
      .Property(u"Over100Color", &X::Over100Color, &X::SetOver100Color, vcl::TypeInfoTColor())
      .Default(noColor)
      .Property(u"BusinessObjectCLSID", &X::BusinessObjectCLSID, &X::SetBusinessObjectCLSID);
  // The column's own properties follow all of the base column's. Writing
  // ColExtender copies the settings into the column's own extender.
  rtl::RegisterPublishedClass<TZtColumn, TColumn>()
      .Property(u"ColExtender", &TZtColumn::ColExtender, &TZtColumn::SetColExtender)
      .Property(u"Hint", &TZtColumn::Hint, &TZtColumn::SetHint);
}

// The grid's own properties for component streams; the styled grid's come
// from its own table.
void PublishZtDBGrid() {
  using G = TZtDBGrid;
  using rtl::Int64;
  rtl::TPublishedClass<G> table = rtl::RegisterPublishedClass<G, TZCLDBGrid>();
  table
      .Property(
          u"ZtOptions", [](G* g) { return Int64(g->ZtOptions().Bits()); },
          [](G* g, Int64 v) { g->SetZtOptions(TZtDBGridOptions::FromBits(rtl::UInt64(v))); }, ZtDBGridOptionsType())
      .Default(Int64(TZtDBGridOptions{zgoAllowDelete}.Bits()))
      .Property(u"ShowCellHint", &G::ShowCellHint, &G::SetShowCellHint)
      .Default(false)
      .Property(u"ShowMemorySortingMenu", &G::ShowMemorySortingMenu, &G::SetShowMemorySortingMenu)
      .Default(true)
      .Property(u"SuppressTitleColumnsSeparators", &G::SuppressTitleColumnsSeparators,
                &G::SetSuppressTitleColumnsSeparators)
      .Default(false)
      .Property(u"MultiSelectButtonCaption", &G::MultiSelectButtonCaption, &G::SetMultiSelectButtonCaption)
      .Property(u"MultiSelectButtonHint", &G::MultiSelectButtonHint, &G::SetMultiSelectButtonHint)
      .Property(u"NoAutoColumnRestore", &G::NoAutoColumnRestore, &G::SetNoAutoColumnRestore)
      .Default(false)
      .Property(u"Images", &G::Images, &G::SetImages)
      .Property(
          u"ImageFieldName", [](G* g) { return g->ImageFieldName(); },
          [](G* g, const String& v) { g->SetImageFieldName(v); })
      .Property(u"InfoGridPanel", &G::InfoGridPanel, &G::SetInfoGridPanel);
  table.FieldProperty<&G::AfterSelectionChanged>(u"AfterSelectionChanged");
  table.FieldProperty<&G::OnAcceptKey>(u"OnAcceptKey");
  table.FieldProperty<&G::OnChangeColumnsDefinition>(u"OnChangeColumnsDefinition");
  table.FieldProperty<&G::OnShowCellHint>(u"OnShowCellHint");
  table.FieldProperty<&G::OnGetAdditionalFieldsForFindDialog>(u"OnGetAdditionalFieldsForFindDialog");
  table.FieldProperty<&G::AfterRebuildTitleMenu>(u"AfterRebuildTitleMenu");
}
}  // namespace

void InitializeZtDBGrid() {
  if (gZtDBGridUnitStarts++ == 0) {
    vcl::RegisterClasses({TZCLDBGrid::StaticClass(), TZtDBGrid::StaticClass(), TZtDBGridColumns::StaticClass(),
                          TZtColExtender::StaticClass()});
    PublishZtDBGrid();
    PublishZtColExtender();
    CFxUtilityImages::InitImages();
  }
  vcl::TStyleManager::RegisterStyleHook(TZtDBGrid::StaticClass(),
                                        vcl::StyleHookClass<TZCLScrollingStyleHook>(u"TZCLScrollingStyleHook"));
}

void FinalizeZtDBGrid() {
  vcl::TStyleManager::UnRegisterStyleHook(TZtDBGrid::StaticClass(),
                                          vcl::StyleHookClass<TZCLScrollingStyleHook>(u"TZCLScrollingStyleHook"));
  if (gZtDBGridUnitStarts <= 0 || --gZtDBGridUnitStarts > 0) return;
  // The exported files go with the process.
  ZtRemoveExportFiles();
  CFxUtilityImages::DoneImages();
  for (const std::type_info* c : {&typeid(TZtDBGrid), &typeid(TZtColumn), &typeid(TZtColExtender)})
    rtl::UnregisterPublishedClass(*c);
  for (vcl::TPersistentClass c : {TZtColExtender::StaticClass(), TZtDBGridColumns::StaticClass(), TZtDBGrid::StaticClass(),
                                  TZCLDBGrid::StaticClass()})
    vcl::UnRegisterClass(c);
}

}  // namespace zt
