// The multi grid and its columns in the component stream.
//
// The grid writes, after the control's bounds, colour and font, its data
// source, its options (always: they have no stream default), border
// style, gap size, read-only switch, default layout (always), image list,
// image field name and record-count panel (by reference), then its events
// (the grid's own, and OnEnter, OnExit, the key events and OnDblClick) by
// the name of the root's published method they are bound to. Its columns are streamed as its
// children, also those set aside while one line is shown; each column is
// a component of the form, read back under the grid it was written under
// and so joining it.
//
// A column writes its caption, hint, width (not at 100), height (its
// stored height, not at 19), place in the layouts (layout, line, order,
// always; each refuses values outside 0 .. ZtMultiGridMaxPlace), elastic
// switch (always), field name, read-only switch (always) and visibility
// (not when shown), and the events of its texts. The plain and the roll
// columns add auto size, kind (not at text), button style (not at auto),
// completion switch, drop-down rows (not at 7), pick list (when it has
// lines) and the events of the user action and of refreshing. The kinds
// that keep words, dates or durations of their own add only what they
// need: the Boolean column (width default 50) the user action's event, so
// that a stream cannot change the words that mean true and false; the
// date column Complete and ShowTime; the numeric-time column Complete and
// EditMask; the lookup column Values, TextFromField and
// RefreshValuesInGetText, the user action's and refreshing's events and
// OnGetValues (its pick list and drop-down rows follow its values). The
// roll columns add Parameters, TextField (their own, not at "Code"; empty
// reads the roll's default) and CallGetTextEvent and the roll and
// validation events, and the plain roll column ClassID (packed),
// ForcedField and SecurityMask. Events are written as the grid's are.
#pragma once

namespace zt::mg {

void InitializeZtMultiGridStreaming();
void FinalizeZtMultiGridStreaming();

}  // namespace zt::mg
