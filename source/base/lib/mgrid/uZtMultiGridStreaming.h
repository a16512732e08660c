// The multi grid and its columns in the component stream.
//
// The grid writes, after the control's bounds, colour and font, its data
// source, its options (always: they have no stream default), border
// style, gap size, read-only switch, default layout (always), image list
// and image field name, then its events (the grid's own, and OnEnter,
// OnExit, the key events and OnDblClick) by the name of the root's
// published method they are bound to. Its columns are streamed as its
// children, also those set aside while one line is shown; each column is
// a component of the form, read back under the grid it was written under
// and so joining it.
//
// A column writes its caption, hint, width (not at 100), height (its
// stored height, not at 19), place in the layouts (layout, line, order,
// always), elastic switch (always), auto size, field name, kind (not at
// text), read-only switch (always), visibility (not when shown), button
// style (not at auto), completion switch, drop-down rows (not at 7) and
// pick list (when it has lines). The Boolean column's width defaults to
// 50; the date column adds ShowTime, the numeric-time column EditMask,
// the lookup column Values, TextFromField and RefreshValuesInGetText (and
// not its drop-down rows, which loading makes from the values); the
// roll columns Parameters, TextField (their own, not at "Code"; empty
// reads the roll's default) and CallGetTextEvent, and the plain
// roll column ClassID (packed), ForcedField and SecurityMask. Every
// column writes its events (the lookup column also OnGetValues, the roll
// columns the roll and validation events) as the grid does.
#pragma once

namespace zt::mg {

void InitializeZtMultiGridStreaming();
void FinalizeZtMultiGridStreaming();

}  // namespace zt::mg
