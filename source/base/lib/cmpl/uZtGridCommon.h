// What the framework's data grids (the DB grid and the multi grid) share:
// the texts of their waits and questions, the modifiers of a key, the rows
// of their clipboard text, the right to copy a list, the data item a
// bookmark names, the days a date cell can write, the fields shown by
// their kind, a scope with a data set's controls disabled, the
// bracket around a change of the selected rows and the glyphs that mark
// their rows.
#pragma once

#include "platform/db/DbTypes.h"
#include "platform/rtl/RtlGuid.h"
#include "platform/rtl/RtlTypes.h"
#include "platform/vcl/VclMessages.h"

namespace rtl {
class TObject;
}

namespace vcl {
class TDataSet;
class TField;
class TCustomImageList;
}

namespace zt {

class TZtDataItem;
struct IZtContext;

// The texts both grids show while they select, copy and delete rows.
inline constexpr char16_t SZtGridSelectCaption[] = u"Odznačovanie záznamov";
inline constexpr char16_t SZtGridSelectText[] = u"Označovanie záznamov v gride";
inline constexpr char16_t SZtGridSelectProgress[] = u"Označovanie záznamov v gride: %s";
inline constexpr char16_t SZtGridCopyWait[] = u"Doplňujem dáta do clipboardu";
inline constexpr char16_t SZtGridDeleteCurrent[] = u"Naozaj chcete vymazať aktuálny záznam?";
inline constexpr char16_t SZtGridDeleteCaption[] = u"Mazanie";
inline constexpr char16_t SZtGridDeleteWait[] = u"Okamih, prosím";
inline constexpr char16_t SZtGridDeleteResultText[] = u"Počet zmazaných záznamov: %0:s";

// The security point and operation that guard copying a grid's list to the
// clipboard and exporting it.
inline constexpr rtl::TGUID SZtGridCopyPoint = rtl::TGUID::Parse("{D0305A86-0353-4D63-ADC5-B7A639142C04}");
inline constexpr rtl::TGUID SZtGridCopyOperation = rtl::TGUID::Parse("{C514B726-C989-444B-92BF-7F56C291AE8F}");
inline constexpr char16_t SZtGridNoRightCaption[] = u"Neoprávnený prístup";
inline constexpr char16_t SZtGridNoRight[] = u"Nemáte oprávnenie %s";

// Whether the user of the session `context` may copy a grid's list; a
// refusal is told in a message box over `parentForm`. A grid outside any
// user's session (no context) has nobody whose rights to ask.
bool ZtGridCopyAllowed(IZtContext* context, rtl::TObject* parentForm);

// Shift, Ctrl and Alt of a key's state (the mouse buttons left out).
vcl::TShiftState ZtGridKeyShift(vcl::TShiftState shift);

// A row of cells without the separators after its last filled cell.
rtl::String ZtGridTrimTrailingTabs(rtl::String s);

// Appends a text cell of the clipboard to `out`: the text in double quotes,
// the quotes in it doubled, a NUL in it (which would end the clipboard's
// text) as U+FFFD, and the separator after it.
void ZtGridAppendQuotedCell(rtl::String& out, rtl::StringView text);

// Whether the value is a day of the years 1..9999, one a date's text can
// write: both grids show any other as an empty cell, and copy it so.
bool ZtGridCalendarDate(rtl::TDateTime value);

// A field whose value is bytes: both grids show its kind ("(BLOB)"), and so
// do the copies and the sheet, never the bytes themselves. A memo is text.
bool ZtGridShowsKind(vcl::TField* field);

// The data item whose address a data data set keeps in an 8-byte bookmark;
// nil for a bookmark of any other length. The item is not checked.
TZtDataItem* ZtGridDataItemOf(const vcl::TBookmark& bookmark);

// The row marks of the grids in the system look, by their index in the
// shared list: the current row, the current row edited, the current row
// inserted, a selected row, the current row selected.
enum TZtGridIndicator : rtl::Byte { giArrow, giEdit, giInsert, giMultiDot, giMultiArrow };

// The shared list of the row marks: the module's bitmaps "GRDARROW",
// "GRDEDIT", "GRDINSERT", "GRDMULTIDOT" and "GRDMULTIARROW" (6 x 11 pixels,
// white transparent), loaded when the first grid takes a reference and
// freed when the last gives it back; nil while no grid holds one. GUI
// thread only.
vcl::TCustomImageList* ZtGridIndicatorImages();
void ZtAcquireGridIndicators();
void ZtReleaseGridIndicators();

// A data set's controls are disabled for the scope (nil: nothing is).
class TZtGridDisabledControls {
 public:
  explicit TZtGridDisabledControls(vcl::TDataSet* dataSet);
  ~TZtGridDisabledControls();
  TZtGridDisabledControls(const TZtGridDisabledControls&) = delete;
  TZtGridDisabledControls& operator=(const TZtGridDisabledControls&) = delete;

 private:
  vcl::TDataSet* fDataSet;
};

// Runs `change` between the grid's BeginSelectedRowsChange and
// EndSelectedRowsChange, so that the grid tells of the change once;
// `after` (the repaint and what else closes the change) runs before the
// end, also when `change` raises.
template <class TGrid, class TChange, class TAfter>
void ZtGridChangeSelection(TGrid& grid, const TChange& change, const TAfter& after) {
  grid.BeginSelectedRowsChange();
  try {
    change();
  } catch (...) {
    after();
    grid.EndSelectedRowsChange();
    throw;
  }
  after();
  grid.EndSelectedRowsChange();
}

// The same with nothing to run after the change.
template <class TGrid, class TChange>
void ZtGridChangeSelection(TGrid& grid, const TChange& change) {
  ZtGridChangeSelection(grid, change, [] {});
}

}  // namespace zt
