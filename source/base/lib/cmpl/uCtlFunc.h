// Plain routines over controls: text measured in a control's font, whole
// groups of controls made read-only or invisible, helper panels, a form's
// window placement saved and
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
#include "platform/vcl/VclControls.h"

namespace vcl {
class TCanvas;
class TComboBox;
class TCustomLabel;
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
class TZtPanel;
class TZtToolBar;

using rtl::Byte;

// The character width CharsToPixels counts with.
enum TZtAverageSize : Byte { dtMin, dtAverage, dtMax };

struct CFxCtrls {
  CFxCtrls() = delete;

  // The text's width in the control's font, plus 1 (0 without a control).
  // With `preservePixelsPerInch` the font is measured at the control's own
  // density.
  static Integer TextToPixels(vcl::TControl* control, StringView text, bool preservePixelsPerInch);
  static Integer TextToPixels(vcl::TCanvas* canvas, vcl::TControl* control, StringView text,
                              bool preservePixelsPerInch);
  // dtMin: count x the average character width; dtAverage: that plus
  // (count div 10) x the widest character; dtMax: count x the width of "W".
  static Integer CharsToPixels(vcl::TControl* control, Integer count, TZtAverageSize size,
                               bool preservePixelsPerInch);
  static Integer CharsToPixels(vcl::TCanvas* canvas, vcl::TControl* control, Integer count, TZtAverageSize size,
                               bool preservePixelsPerInch);
  // Makes the control read-only or editable by its kind: edits, list
  // boxes, grids, list views and tree views through ReadOnly (a read-only
  // edit leaves the tab order; the others keep their tab stop to scroll),
  // else Enabled, and the window or 3D-light colour; the framework combo
  // box, check box and radio group, the up-down and the date-time picker
  // through their ReadOnly (which keeps the program's own Enabled apart;
  // the picker also leaves the tab order and takes the read-only colour);
  // buttons through Enabled (group boxes stay as they are); the component
  // tree view through its ReadOnly alone;
  // other window controls by ZtWinMsgSetReadOnly (WParam 1: read-only, 0:
  // editable; a control that keeps its own state answers non-zero);
  // anything else through a published ReadOnly. Whether the control took a
  // read-only state of its own.
  static bool SetReadOnly(vcl::TControl* control, bool readOnly);
  // The control has a form, and it and every parent up to it are visible
  // and enabled, and every product tab sheet on the way is its page
  // control's active page.
  static bool IsDisplayed(vcl::TWinControl* control);
  // The right edge of the tool bar's rightmost visible control (0 when none
  // is visible): the width that shows all of them. A nil tool bar is an
  // internal fault.
  static Integer GetToolbarMinWidth(TZtToolBar* toolbar);
  // A product panel without bevels or border, named `name` (no caption).
  static TZtPanel* CreateBorderedPanel(vcl::TComponent* owner, vcl::TWinControl* parent, StringView name,
                                       Integer borderWidth, vcl::TAlign align);
  // A self-sizing product panel where the label stood, the label moved in.
  static TZtPanel* CreateLabelPanel(vcl::TComponent* owner, vcl::TWinControl* parent, vcl::TCustomLabel* label);
  // With styles enabled: every direct label child of `control` gets a panel
  // of its own under it (its bounds first taken back to 96 pixels per inch).
  static void PassPanelUnderAllLabels(vcl::TWinControl* control);
  // With styles on the oldest desktops only: product page controls with
  // tabs not on top paint their tabs themselves (the control and every
  // window control inside it).
  static void ChangeTabStyle(vcl::TWinControl* control);
};

// CFxCtrls::TextToPixels at the screen's density.
Integer ZtMeasureText(vcl::TControl* control, StringView text);
// CFxCtrls::SetReadOnly for each control in order (nil entries skipped).
void ZtApplyReadOnlyToControls(const std::vector<vcl::TControl*>& controls, bool readOnly);
// Visible for each control in order (nil entries skipped).
void ZtApplyVisibleToControls(const std::vector<vcl::TControl*>& controls, bool visible);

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

// Widens (or narrows back to `width`) one column so that the shown columns
// end at the edge of the grid's client area, as the grid lays them out now
// (its edges, indicator and lines). `index` outside the columns: the last
// shown one; `width` negative: the column's default width.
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
