// What the grids keep in a component stream (ClassesFiler.h).
//
// - The grid publishes `TabStop` (default True); the draw grid, and the
//   string grid after it, its own properties with their stream defaults
//   (ColCount and RowCount 5, DefaultColWidth 64, DefaultRowHeight 24,
//   FixedCols and FixedRows 1, ...), the counts first so that the fixed
//   counts and the extents read after them fit.
// - Every grid that saves its cell extents adds the pseudo-properties
//   "ColWidths", "RowHeights" and "ColAligments" (the stored name): each a
//   list of one integer per column (per row for the heights; the
//   alignment as its ordinal), written when the grid holds a table of that
//   kind (for the alignments: when a column's alignment differs from
//   `DefaultColAlignment`). Reading wants exactly ColCount (RowCount)
//   values and refuses an alignment outside the enumeration; a refused
//   list changes nothing.
// - A sparse string list keeps "List" (and not the lines every string list
//   keeps), always written: a list holding the item count N, then N pairs
//   (index, text) in ascending index order.
//   Reading inserts each text at its index; a negative count or index, or
//   pairs that do not match the count, are refused.
// - The data-aware grid keeps its columns under "Columns" when they are
//   customized: a collection of columns with their published properties
//   that pass the columns' streaming rule (the title and the fonts as
//   nested properties: "Title.Caption", "Font.Height").
// - The column stream of `TDBGridColumns::SaveToStream` is the component
//   stream of one unnamed `TColumnsWrapper` whose only property is
//   "Columns"; `ReadColumnsStream` reads such a stream into a collection
//   and refuses any other (EComponentReadError), leaving the collection as
//   it was.
// - The draw grid, the string grid and the data-aware grid are registered
//   classes, so a stream can make them.
#pragma once

#include <memory>

#include "platform/classes/ClassesComponent.h"
#include "platform/rtl/RtlClasses.h"

namespace zt {

class TDBGridColumns;

// Carries a column collection through a component stream. It does not own
// the collection it is given; made without one (a stream's trial read),
// it holds an empty one of its own.
class TColumnsWrapper : public vcl::TComponent {
  VCL_CLASS(TColumnsWrapper, vcl::TComponent)
  explicit TColumnsWrapper(vcl::TComponent* owner = nullptr);
  ~TColumnsWrapper() override;
  TDBGridColumns* Columns() const { return fColumns; }
  void SetColumns(TDBGridColumns* value);

 private:
  std::unique_ptr<TDBGridColumns> fOwn;
  TDBGridColumns* fColumns;
};

void WriteColumnsStream(TDBGridColumns* columns, rtl::TStream* stream);
void ReadColumnsStream(TDBGridColumns* columns, rtl::TStream* stream);

// Unit start-up: the published tables, the pseudo-properties and the
// class registrations above; the finaliser removes them again.
void InitializeVclGridStreaming();
void FinalizeVclGridStreaming();

}  // namespace zt
