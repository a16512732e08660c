// Plain routines over controls: a form's window placement saved and
// restored so that it stays on the work area, a grid column stretched to
// fill its grid, child controls and menu items found by name, combo boxes
// filled from string arrays, and the focus moved to a component.
//
// Placement values are those of the window placement: the normal
// rectangle in work-area coordinates (relative to the primary monitor's
// work area) and the show state (1 normal, 3 maximised).
//
// Main thread only; nothing is kept between calls.
#pragma once

#include <vector>

#include "platform/classes/ClassesPersistent.h"

namespace vcl {
class TComboBox;
class TCustomComboBox;
class TComponent;
class TControl;
class TForm;
class TMenuItem;
class TWinControl;
}  // namespace vcl

namespace zt {

class TZtParameters;
class TZVclCustomDBGrid;

using rtl::Integer;
using rtl::String;
using rtl::StringView;

// Puts the form at the stored place, moved (and at the last resort
// shrunk) onto the work area of the active form's monitor; a size larger
// than the work area comes up maximised (`state` 3).
void ZtSetFormPlacement(vcl::TForm* form, Integer top, Integer left, Integer width, Integer height, Integer state);
// From the members "Top", "Left", "Width", "Height" (defaults: the form's
// bounds) and "State" (default 0).
void ZtSetFormPlacement(vcl::TForm* form, TZtParameters* params);
void ZtGetFormPlacement(vcl::TForm* form, Integer& top, Integer& left, Integer& width, Integer& height,
                        Integer& state);
// Writes "Top", "Left", "Width", "Height", "State" as integers.
void ZtGetFormPlacement(vcl::TForm* form, TZtParameters* params);

// Widens (or narrows back to `width`) one column so that the columns fill
// the grid's client width. `index` outside the columns: the last one;
// `width` negative: the column's default width.
void ZtStretchGridColumn(TZVclCustomDBGrid* grid, Integer index, Integer width);

// Depth first, in order: the first control whose name matches ignoring
// case and, with `cls`, whose class is exactly `cls`. Nil when none.
vcl::TControl* ZtFindChildControl(vcl::TWinControl* parent, StringView name, vcl::TPersistentClass cls = nullptr);
// Depth first over the sub-items of `item` (not `item` itself).
vcl::TMenuItem* ZtSearchMenuItem(StringView name, vcl::TMenuItem* item);

// Items := `items`; a framework combo box that is bound (or `fillBound`)
// also gets their 0-based indexes as Values.
void ZtFillComboItems(vcl::TCustomComboBox* combo, const std::vector<String>& items, bool fillBound);

// Focuses a window control when its form lets it take the focus.
void ZtFocusControl(vcl::TComponent* component);

}  // namespace zt
