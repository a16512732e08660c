#include "zt/zvcl/uVclGridStreaming.h"

#include <vector>

#include "platform/classes/ClassesFiler.h"
#include "platform/graphics/GfxColorNames.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlFiler.h"
#include "platform/rtl/RtlTypInfo.h"
#include "platform/vcl/VclMenus.h"
#include "zt/zvcl/uVclDBGrids.h"
#include "zt/zvcl/uVclGrids.h"

namespace zt {

namespace {

using rtl::Int64;

rtl::PTypeInfo GridDrawingStyleType() {
  static const rtl::TTypeInfo info =
      rtl::MakeEnumTypeInfo(u"TGridDrawingStyle", {u"gdsClassic", u"gdsThemed", u"gdsGradient"});
  return &info;
}

rtl::PTypeInfo ScrollStyleType() {
  static const rtl::TTypeInfo info =
      rtl::MakeEnumTypeInfo(u"TScrollStyle", {u"ssNone", u"ssHorizontal", u"ssVertical", u"ssBoth"});
  return &info;
}

rtl::PTypeInfo GridOptionsType() {
  static const rtl::TTypeInfo element = rtl::MakeEnumTypeInfo(
      u"TGridOption",
      {u"goFixedVertLine", u"goFixedHorzLine", u"goVertLine", u"goHorzLine", u"goRangeSelect",
       u"goDrawFocusSelected", u"goRowSizing", u"goColSizing", u"goRowMoving", u"goColMoving", u"goEditing",
       u"goTabs", u"goRowSelect", u"goAlwaysShowEditor", u"goThumbTracking", u"goFixedColClick",
       u"goFixedRowClick", u"goFixedHotTrack", u"goFixedColDefAlign", u"goFixedRowDefAlign"});
  static const rtl::TTypeInfo info = rtl::MakeSetTypeInfo(u"TGridOptions", &element);
  return &info;
}

[[noreturn]] void RefuseValue() { throw rtl::EReadError(rtl::SInvalidPropertyValue); }

// A count of columns or rows as a stream may give it: every column and
// row costs an entry in each table of extents, so a stream holds no more
// than a million (the setters take the lower end up to 1 themselves).
rtl::PTypeInfo GridCountType() {
  static const rtl::TTypeInfo info = [] {
    rtl::TTypeInfo t = *rtl::TypeInfo<Integer>();
    t.MaxValue = 1000000;
    return t;
  }();
  return &info;
}

// A list of integers as written by `WriteIntegers`.
std::vector<Int64> ReadIntegers(rtl::TReader& reader) {
  std::vector<Int64> values;
  reader.ReadListBegin();
  while (!reader.EndOfList()) values.push_back(reader.ReadInt64());
  reader.ReadListEnd();
  return values;
}

template <class Get>
void WriteIntegers(rtl::TWriter& writer, Integer count, Get get) {
  writer.WriteListBegin();
  for (Integer i = 0; i < count; ++i) writer.WriteInteger(Int64(get(i)));
  writer.WriteListEnd();
}

// One integer per cell, `count` of them, each within [low, high].
std::vector<Int64> ReadExtents(rtl::TReader& reader, Integer count, Int64 low, Int64 high) {
  std::vector<Int64> values = ReadIntegers(reader);
  if (Int64(values.size()) != Int64(count)) RefuseValue();
  for (Int64 v : values)
    if (v < low || v > high) RefuseValue();
  return values;
}

bool AnyAlignmentOwn(TZVclCustomGrid* grid) {
  for (Integer i = 0; i < grid->ColCount(); ++i)
    if (grid->GetColAlignments(i) != grid->DefaultColAlignment()) return true;
  return false;
}

void DefineGridExtents(TZVclCustomGrid* grid, vcl::TPropertyFiler& filer) {
  if (!grid->SaveCellExtents()) return;
  filer.DefineProperty(
      u"ColWidths",
      [grid](rtl::TReader& reader) {
        const std::vector<Int64> widths = ReadExtents(reader, grid->ColCount(), -1, rtl::MaxInt);
        for (Integer i = 0; i < Integer(widths.size()); ++i) grid->SetColWidths(i, Integer(widths[size_t(i)]));
      },
      [grid](rtl::TWriter& writer) {
        WriteIntegers(writer, grid->ColCount(), [grid](Integer i) { return grid->GetColWidths(i); });
      },
      grid->HasColWidthTable());
  filer.DefineProperty(
      u"RowHeights",
      [grid](rtl::TReader& reader) {
        const std::vector<Int64> heights = ReadExtents(reader, grid->RowCount(), -1, rtl::MaxInt);
        for (Integer i = 0; i < Integer(heights.size()); ++i) grid->SetRowHeights(i, Integer(heights[size_t(i)]));
      },
      [grid](rtl::TWriter& writer) {
        WriteIntegers(writer, grid->RowCount(), [grid](Integer i) { return grid->GetRowHeights(i); });
      },
      grid->HasRowHeightTable());
  filer.DefineProperty(
      u"ColAligments",
      [grid](rtl::TReader& reader) {
        const std::vector<Int64> alignments = ReadExtents(reader, grid->ColCount(), taLeftJustify, taCenter);
        for (Integer i = 0; i < Integer(alignments.size()); ++i)
          grid->SetColAlignments(i, TAlignment(alignments[size_t(i)]));
      },
      [grid](rtl::TWriter& writer) {
        WriteIntegers(writer, grid->ColCount(), [grid](Integer i) { return Integer(grid->GetColAlignments(i)); });
      },
      AnyAlignmentOwn(grid));
}

void DefineSparseList(TStringSparseList* list, vcl::TPropertyFiler& filer) {
  filer.DefineProperty(
      u"List",
      [list](rtl::TReader& reader) {
        // Everything is read and checked before the list changes.
        reader.ReadListBegin();
        const Int64 count = reader.ReadInt64();
        if (count < 0) RefuseValue();
        std::vector<std::pair<Integer, String>> items;
        Int64 last = -1;
        while (!reader.EndOfList()) {
          const Int64 index = reader.ReadInt64();
          // Ascending indexes only: each text then goes after those before it.
          if (index <= last || index > rtl::MaxInt) RefuseValue();
          last = index;
          items.emplace_back(Integer(index), reader.ReadString());
        }
        reader.ReadListEnd();
        if (Int64(items.size()) != count) RefuseValue();
        list->ReadData(items);
      },
      [list](rtl::TWriter& writer) {
        const std::vector<std::pair<Integer, String>> items = list->WriteData();
        writer.WriteListBegin();
        writer.WriteInteger(Int64(items.size()));
        for (const auto& [index, text] : items) {
          writer.WriteInteger(index);
          writer.WriteString(text);
        }
        writer.WriteListEnd();
      },
      true);
}

rtl::PTypeInfo ColumnButtonStyleType() {
  static const rtl::TTypeInfo info =
      rtl::MakeEnumTypeInfo(u"TColumnButtonStyle", {u"cbsAuto", u"cbsEllipsis", u"cbsNone"});
  return &info;
}

// The columns' streaming rule: a look property only when assigned and not
// at its default; the title and the fonts as nested properties.
void PublishColumns() {
  rtl::RegisterPublishedClass<TColumnTitle, vcl::TPersistent>()
      .Property(u"Alignment", &TColumnTitle::Alignment, &TColumnTitle::SetAlignment)
      .Stored(&TColumnTitle::IsAlignmentStored)
      .Property(u"Caption", &TColumnTitle::Caption, &TColumnTitle::SetCaption)
      .Stored(&TColumnTitle::IsCaptionStored)
      .Property(u"Color", &TColumnTitle::Color, &TColumnTitle::SetColor, vcl::TypeInfoTColor())
      .Stored(&TColumnTitle::IsColorStored)
      .Property(
          u"Font", [](TColumnTitle* t) { return t->Font(); }, [](TColumnTitle* t, vcl::TFont* f) { t->SetFont(f); })
      .Stored(&TColumnTitle::IsFontStored);
  // A hidden column keeps its width in the stream (its `Width` reads -1
  // then, which would read back as no width at all).
  rtl::RegisterPublishedClass<TColumn, vcl::TCollectionItem>()
      .Property(u"Alignment", &TColumn::Alignment, &TColumn::SetAlignment)
      .Stored(&TColumn::IsAlignmentStored)
      .Property(
          u"ButtonStyle", [](TColumn* c) { return Int64(c->ButtonStyle()); },
          [](TColumn* c, Int64 v) { c->SetButtonStyle(TColumnButtonStyle(v)); }, ColumnButtonStyleType())
      .Default(Int64(cbsAuto))
      .Property(u"Color", &TColumn::Color, &TColumn::SetColor, vcl::TypeInfoTColor())
      .Stored(&TColumn::IsColorStored)
      .Property(u"DropDownRows", &TColumn::DropDownRows, &TColumn::SetDropDownRows)
      .Default(rtl::Cardinal(7))
      .Property(u"Expanded", &TColumn::Expanded, &TColumn::SetExpanded)
      .Default(true)
      .Property(u"FieldName", &TColumn::FieldName, &TColumn::SetFieldName)
      .Property(
          u"Font", [](TColumn* c) { return c->Font(); }, [](TColumn* c, vcl::TFont* f) { c->SetFont(f); })
      .Stored(&TColumn::IsFontStored)
      .Property(
          u"PickList", [](TColumn* c) { return c->PickList(); },
          [](TColumn* c, rtl::TStrings* v) { c->SetPickList(v); })
      .Property(u"PopupMenu", &TColumn::PopupMenu, &TColumn::SetPopupMenu)
      .Property(u"ReadOnly", &TColumn::ReadOnly, &TColumn::SetReadOnly)
      .Stored(&TColumn::IsReadOnlyStored)
      .Property(u"Title", &TColumn::Title, &TColumn::SetTitle)
      .Property(u"Width", &TColumn::RealWidth, &TColumn::SetWidth)
      .Stored(&TColumn::IsWidthStored)
      .Property(u"Visible", &TColumn::Visible, &TColumn::SetVisible);
  rtl::RegisterPublishedClass<TZVclCustomDBGrid, TZVclCustomGrid>()
      .Property(u"Columns", &TZVclCustomDBGrid::Columns, &TZVclCustomDBGrid::SetColumns)
      .Stored([](TZVclCustomDBGrid* g) { return g->Columns()->State() == csCustomized; })
      .Property(u"DragKind", &TZVclCustomDBGrid::DragKind, &TZVclCustomDBGrid::SetDragKind)
      .Default(vcl::dkDrag);
  rtl::RegisterPublishedClass<TColumnsWrapper, vcl::TComponent>().Property(u"Columns", &TColumnsWrapper::Columns);
}

// The column class of the columns being read on this thread; nil outside
// a read. Every wrapper made meanwhile keeps columns of that class: the
// filer first reads the stream into a scratch wrapper of its own, which must
// know the properties of a descendant's columns as the real read does.
thread_local TColumnClass tReadColumnClass;

}  // namespace

TColumnsWrapper::TColumnsWrapper(vcl::TComponent* owner)
    : vcl::TComponent(owner),
      fOwn(std::make_unique<TDBGridColumns>(nullptr,
                                            tReadColumnClass ? tReadColumnClass : TColumnClass::Of<TColumn>())),
      fColumns(fOwn.get()) {}

TColumnsWrapper::~TColumnsWrapper() = default;

void TColumnsWrapper::SetColumns(TDBGridColumns* value) { fColumns = value ? value : fOwn.get(); }

void WriteColumnsStream(TDBGridColumns* columns, rtl::TStream* stream) {
  TColumnsWrapper wrapper;
  wrapper.SetColumns(columns);
  vcl::WriteComponentToStream(stream, &wrapper);
}

void ReadColumnsStream(TDBGridColumns* columns, rtl::TStream* stream) {
  struct TColumnClassScope {
    TColumnClass Saved = tReadColumnClass;
    explicit TColumnClassScope(TColumnClass cls) { tReadColumnClass = cls; }
    ~TColumnClassScope() { tReadColumnClass = Saved; }
  } scope(TColumnClass(columns->ItemClass().Class()));
  TColumnsWrapper wrapper;
  wrapper.SetColumns(columns);
  vcl::ReadComponentIntoRoot(stream, &wrapper);
}

void InitializeVclGridStreaming() {
  rtl::RegisterPublishedClass<TZVclCustomGrid, vcl::TCustomControl>()
      .Property(u"TabStop", &TZVclCustomGrid::TabStop, &TZVclCustomGrid::SetTabStop)
      .Default(true);
  // The counts go first: the fixed counts and the extents read after them
  // must fit into them.
  rtl::RegisterPublishedClass<TZVclDrawGrid, TZVclCustomGrid>()
      .Property(u"ColCount", &TZVclCustomGrid::ColCount, &TZVclCustomGrid::SetColCount, GridCountType())
      .Default(5)
      .Property(u"RowCount", &TZVclCustomGrid::RowCount, &TZVclCustomGrid::SetRowCount, GridCountType())
      .Default(5)
      .Property(u"DefaultColWidth", &TZVclCustomGrid::DefaultColWidth, &TZVclCustomGrid::SetDefaultColWidth)
      .Default(64)
      .Property(u"DefaultRowHeight", &TZVclCustomGrid::DefaultRowHeight, &TZVclCustomGrid::SetDefaultRowHeight)
      .Default(24)
      .Property(u"DefaultColAlignment", &TZVclCustomGrid::DefaultColAlignment,
                &TZVclCustomGrid::SetDefaultColAlignment)
      .Default(taLeftJustify)
      .Property(u"DefaultDrawing", &TZVclCustomGrid::DefaultDrawing, &TZVclCustomGrid::SetDefaultDrawing)
      .Default(true)
      .Property(
          u"DrawingStyle", [](TZVclCustomGrid* g) { return Int64(g->DrawingStyle()); },
          [](TZVclCustomGrid* g, Int64 v) { g->SetDrawingStyle(TGridDrawingStyle(v)); }, GridDrawingStyleType())
      .Default(Int64(gdsThemed))
      .Property(u"FixedColor", &TZVclCustomGrid::FixedColor, &TZVclCustomGrid::SetFixedColor, vcl::TypeInfoTColor())
      .Default(TColor(vcl::clBtnFace))
      .Property(u"FixedCols", &TZVclCustomGrid::FixedCols, &TZVclCustomGrid::SetFixedCols)
      .Default(1)
      .Property(u"FixedRows", &TZVclCustomGrid::FixedRows, &TZVclCustomGrid::SetFixedRows)
      .Default(1)
      .Property(u"GradientStartColor", &TZVclCustomGrid::GradientStartColor,
                &TZVclCustomGrid::SetGradientStartColor, vcl::TypeInfoTColor())
      .Default(TColor(vcl::clWhite))
      .Property(u"GridLineWidth", &TZVclCustomGrid::GridLineWidth, &TZVclCustomGrid::SetGridLineWidth)
      .Default(1)
      .Property(
          u"Options", [](TZVclCustomGrid* g) { return Int64(g->Options().Bits()); },
          [](TZVclCustomGrid* g, Int64 v) { g->SetOptions(TGridOptions::FromBits(rtl::UInt64(v))); },
          GridOptionsType())
      .Default(Int64(DefaultGridOptions.Bits()))
      .Property(
          u"ScrollBars", [](TZVclCustomGrid* g) { return Int64(g->ScrollBars()); },
          [](TZVclCustomGrid* g, Int64 v) { g->SetScrollBars(TScrollStyle(v)); }, ScrollStyleType())
      .Default(Int64(ssBoth));
  vcl::RegisterPropertyDefiner<TZVclCustomGrid>(&DefineGridExtents);
  // The list stands in for the lines every string list keeps.
  vcl::RegisterPropertyDefiner<TStringSparseList>(&DefineSparseList, true);
  PublishColumns();
  vcl::RegisterClasses({TZVclDrawGrid::StaticClass(), TZVclStringGrid::StaticClass(), TZVclDBGrid::StaticClass(),
                        TColumnsWrapper::StaticClass()});
}

void FinalizeVclGridStreaming() {
  vcl::UnRegisterClass(TColumnsWrapper::StaticClass());
  vcl::UnRegisterClass(TZVclDBGrid::StaticClass());
  for (const std::type_info* c : {&typeid(TColumnsWrapper), &typeid(TZVclCustomDBGrid), &typeid(TColumn),
                                  &typeid(TColumnTitle)})
    rtl::UnregisterPublishedClass(*c);
  vcl::UnRegisterClass(TZVclStringGrid::StaticClass());
  vcl::UnRegisterClass(TZVclDrawGrid::StaticClass());
  vcl::UnregisterPropertyDefiner(typeid(TStringSparseList));
  vcl::UnregisterPropertyDefiner(typeid(TZVclCustomGrid));
  rtl::UnregisterPublishedClass(typeid(TZVclDrawGrid));
  rtl::UnregisterPublishedClass(typeid(TZVclCustomGrid));
}

}  // namespace zt
