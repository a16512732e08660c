// The DB grid of the framework's control library: columns and their titles,
// the grid's data link and bookmark list, the grid itself (layout, drawing,
// editing, keyboard and mouse) and its editors.
//
// Index of this file (each section opens with "// [SECTION]"):
//   TColumnTitle
//   TColumn
//   TDBGridColumns
//   TGridDataLink
//   TBookmarkList
//   TZVclCustomDBGrid: class, options and layout
//   Drawing
//   Editing, keyboard and mouse
//   The grid's editor
#include "zt/zvcl/uVclDBGrids.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "base/lib/Core/iTCPComm.h"
#include "platform/graphics/GfxBitmap.h"
#include "platform/graphics/GfxColors.h"
#include "platform/graphics/GfxDC.h"
#include "platform/rtl/RtlClasses.h"
#include "platform/styles/StyleImageAssets.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclDialogs.h"
#include "platform/vcl/VclForms.h"
#include "zt/zvcl/uVclGridStreaming.h"
#include "zt/zvcl/uVclGridsEdit.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/vcl/VclMenus.h"

namespace zt {

using vcl::TFont;

namespace {

// Shows the records of a data set as a grid whose rows are a window of buffered records, reached
// through the data link. Changes of layout go through a BeginLayout/EndLayout bracket, which
// rebuilds the field map, columns, heights and widths at its outermost end. Painting moves the
// link's active record to the row drawn and back again. Typed text waits in fEditText until the
// link's UpdateData writes it to the selected field, so a move to another column calls that first.
// Default columns follow the fields; stored ones keep values of their own, marked in
// fAssignedValues.
bool DBGridSameFontLook(TFont* a, TFont* b) { return a->Data() == b->Data() && a->Color() == b->Color(); }

// Copies `source` into `target` with the target's change handler detached,
// so that the copy does not count as an assignment.
void DBGridSilentFontCopy(TFont* target, TFont* source) {
  const rtl::TNotifyEvent handler = target->OnChange();
  target->SetOnChange({});
  try {
    target->Assign(source);
  } catch (...) {
    // The handler has to come back on the failure path too, or later changes of this font would go
    // unnoticed.
    target->SetOnChange(handler);
    throw;
  }
  target->SetOnChange(handler);
}

// The two field types whose fields have child fields; a column bound to one can be expanded, and
// the column builders descend into it.
bool IsObjectColumnType(vcl::TFieldType t) { return t == vcl::ftADT || t == vcl::ftArray; }

}  // namespace

// =============================================================================
// [SECTION] TColumnTitle

TColumnTitle::TColumnTitle(TColumn* column) : fColumn(column), fFont(std::make_unique<TFont>()) {
  // The copy comes before the handler is attached: the other way round FontChanged would mark the
  // default font as assigned.
  fFont->Assign(DefaultFont());
  fFont->SetOnChange(rtl::MethodOf<&TColumnTitle::FontChanged>(this));
}

// Detached first, so that the font's own teardown cannot call into a title that is half destroyed.
TColumnTitle::~TColumnTitle() { fFont->SetOnChange({}); }

// Copies just the values the source column marks as assigned and leaves the others of this title
// as they were. A source title without a column has an empty set, so nothing is copied from it.
void TColumnTitle::Assign(vcl::TPersistent* source) {
  auto* src = dynamic_cast<TColumnTitle*>(source);
  if (!src) {
    TPersistent::Assign(source);
    return;
  }
  const TColumnValues av = src->fColumn ? src->fColumn->AssignedValues() : TColumnValues{};
  if (av.Contains(cvTitleAlignment)) SetAlignment(src->Alignment());
  if (av.Contains(cvTitleColor)) SetColor(src->Color());
  if (av.Contains(cvTitleCaption)) SetCaption(src->Caption());
  if (av.Contains(cvTitleFont)) SetFont(src->Font());
}

// The pattern of the title's getters: the own value counts while its flag is set in the column,
// otherwise the default is worked out at the call, so a change in the grid or the field shows
// without a copy being kept here.
TAlignment TColumnTitle::Alignment() const {
  return fColumn && fColumn->AssignedValues().Contains(cvTitleAlignment) ? fAlignment : DefaultAlignment();
}

// An equal value is skipped only when it is already assigned. Setting the value that happens to be
// the default therefore still sets the flag, and the title stops following the default.
void TColumnTitle::SetAlignment(TAlignment value) {
  if (fColumn->AssignedValues().Contains(cvTitleAlignment) && value == fAlignment) return;
  fAlignment = value;
  fColumn->fAssignedValues.Include(cvTitleAlignment);
  fColumn->ColumnChanged(false);
}

String TColumnTitle::Caption() const {
  return fColumn && fColumn->AssignedValues().Contains(cvTitleCaption) ? fCaption : DefaultCaption();
}

// On a default column the text goes to the bound field's display label, or is dropped when the
// link is inactive or no field is bound. A stored column keeps the text itself and sets the flag.
void TColumnTitle::SetCaption(StringView value) {
  if (!fColumn->Stored()) {
    // A default column names its field.
    TZVclCustomDBGrid* grid = fColumn->Grid();
    if (grid && grid->DataLink()->Active() && fColumn->BoundField())
      fColumn->BoundField()->SetDisplayLabel(value);
    return;
  }
  if (fColumn->AssignedValues().Contains(cvTitleCaption) && value == fCaption) return;
  fCaption = String(value);
  fColumn->fAssignedValues.Include(cvTitleCaption);
  fColumn->ColumnChanged(false);
}

TColor TColumnTitle::Color() const {
  return fColumn && fColumn->AssignedValues().Contains(cvTitleColor) ? fColor : DefaultColor();
}

void TColumnTitle::SetColor(TColor value) {
  if (fColumn->AssignedValues().Contains(cvTitleColor) && value == fColor) return;
  fColor = value;
  fColumn->fAssignedValues.Include(cvTitleColor);
  fColumn->ColumnChanged(false);
}

// Brings the own font object up to date with the default before handing it out. The copy is
// silent, so reading assigns nothing, while a change the caller makes through the pointer reaches
// FontChanged and marks the font as assigned.
TFont* TColumnTitle::Font() {
  if (!fColumn || !fColumn->AssignedValues().Contains(cvTitleFont)) {
    TFont* def = DefaultFont();
    if (def != fFont.get() && !DBGridSameFontLook(fFont.get(), def)) DBGridSilentFontCopy(fFont.get(), def);
  }
  return fFont.get();
}

// No flag is set here: the change handler of the font leads to FontChanged, which marks the title
// font and reports the column.
void TColumnTitle::SetFont(TFont* value) { fFont->Assign(value); }

TColor TColumnTitle::DefaultColor() const {
  TZVclCustomDBGrid* grid = fColumn ? fColumn->Grid() : nullptr;
  return grid ? grid->FixedColor() : vcl::clBtnFace;
}

// The grid's title font, without a grid the column's font, and without a column the title's own
// font. In that last case source and target are the same object, which is why callers compare the
// pointers before copying.
TFont* TColumnTitle::DefaultFont() const {
  TZVclCustomDBGrid* grid = fColumn ? fColumn->Grid() : nullptr;
  if (grid) return grid->TitleFont();
  return fColumn ? fColumn->Font() : fFont.get();
}

// Field() may bind the column to its field on the way. Without a field the name written in the
// column serves as the caption.
String TColumnTitle::DefaultCaption() const {
  if (!fColumn) return {};
  TField* field = fColumn->Field();
  return field ? field->DisplayName() : fColumn->FieldName();
}

void TColumnTitle::RestoreDefaults() {
  // Noted before the flags are cleared, because the report at the end passes on whether the title
  // had a font of its own.
  const bool fontAssigned = fColumn->AssignedValues().Contains(cvTitleFont);
  fColumn->fAssignedValues.Exclude(cvTitleColor);
  fColumn->fAssignedValues.Exclude(cvTitleCaption);
  fColumn->fAssignedValues.Exclude(cvTitleAlignment);
  fColumn->fAssignedValues.Exclude(cvTitleFont);
  fCaption.clear();
  // The font flag has to be gone by now, since RefreshDefaultFont leaves an assigned font alone.
  RefreshDefaultFont();
  fColumn->ColumnChanged(fontAssigned);
}

void TColumnTitle::RefreshDefaultFont() {
  if (fColumn && fColumn->AssignedValues().Contains(cvTitleFont)) return;
  // Off during the copy and on afterwards. ChangeScale scales an assigned title font only while
  // this mark is off.
  fIsFontScaled = false;
  TFont* def = DefaultFont();
  if (def != fFont.get()) DBGridSilentFontCopy(fFont.get(), def);
  fIsFontScaled = true;
}

void TColumnTitle::FontChanged(TObject*) {
  if (!fColumn) return;
  fColumn->fAssignedValues.Include(cvTitleFont);
  fColumn->ColumnChanged(true);
}

// Compared with the fixed left alignment, whereas caption and colour are compared with their
// current defaults.
bool TColumnTitle::IsAlignmentStored() const {
  return fColumn->AssignedValues().Contains(cvTitleAlignment) && fAlignment != taLeftJustify;
}
bool TColumnTitle::IsCaptionStored() const {
  return fColumn->AssignedValues().Contains(cvTitleCaption) && fCaption != DefaultCaption();
}
bool TColumnTitle::IsColorStored() const {
  return fColumn->AssignedValues().Contains(cvTitleColor) && fColor != DefaultColor();
}
bool TColumnTitle::IsFontStored() const { return fColumn->AssignedValues().Contains(cvTitleFont); }

// =============================================================================
// [SECTION] TColumn

TColumn::TColumn(vcl::TCollection* collection) : TCollectionItem(nullptr), fFont(std::make_unique<TFont>()) {
  // Added to the collection only once the column is complete (adding
  // reports a change the grid answers by reading the column).
  TZVclCustomDBGrid* grid = nullptr;
  // The collection is not set on the column yet, so Grid() would give null here; the grid has to
  // come from the argument.
  if (auto* cols = dynamic_cast<TDBGridColumns*>(collection)) grid = cols->Grid();
  // Holds the layout back until the column has its font, its title and its place; the matching
  // EndLayout then rebuilds once.
  if (grid) grid->BeginLayout();
  try {
    fFont->Assign(DefaultFont());
    fFont->SetOnChange(rtl::MethodOf<&TColumn::FontChanged>(this));
    // Created after the column's font, because the title asks the column for that font while no
    // grid can be reached.
    fTitle.reset(CreateTitle());
    if (collection) SetCollection(collection);
  } catch (...) {
    if (grid) grid->EndLayout();
    throw;
  }
  if (grid) grid->EndLayout();
}

TColumn::~TColumn() {
  fFont->SetOnChange({});
  // The grid is the one registered for the removal of field and menu, and it is found through the
  // collection, so both registrations are withdrawn while the column still knows its collection.
  if (TZVclCustomDBGrid* grid = Grid()) {
    if (fField) fField->RemoveFreeNotification(grid);
    if (fPopupMenu) fPopupMenu->RemoveFreeNotification(grid);
  }
}

TColumnTitle* TColumn::CreateTitle() { return new TColumnTitle(this); }

TZVclCustomDBGrid* TColumn::Grid() const {
  auto* cols = dynamic_cast<TDBGridColumns*>(Collection());
  return cols ? cols->Grid() : nullptr;
}

void TColumn::Assign(vcl::TPersistent* source) {
  auto* src = dynamic_cast<TColumn*>(source);
  if (!src) {
    TCollectionItem::Assign(source);
    return;
  }
  if (Collection()) Collection()->BeginUpdate();
  try {
    // Clears the target first, so that a value the source leaves at its default is not left over
    // from this column.
    RestoreDefaults();
    // The name goes before the values: on a default column a change of field ends in
    // RestoreDefaults, which would wipe what had been copied already.
    SetFieldName(src->FieldName());
    const TColumnValues av = src->AssignedValues();
    if (av.Contains(cvColor)) SetColor(src->Color());
    if (av.Contains(cvWidth)) SetWidth(src->RealWidth());  // a hidden column keeps its width
    if (av.Contains(cvFont)) SetFont(src->Font());
    if (av.Contains(cvAlignment)) SetAlignment(src->Alignment());
    if (av.Contains(cvReadOnly)) SetReadOnly(src->ReadOnly());
    // The title's flags live in its column: copy them as the title assigns.
    fTitle->fColumn = this;
    {
      const TColumnValues tv = av;
      if (tv.Contains(cvTitleAlignment)) fTitle->SetAlignment(src->Title()->Alignment());
      if (tv.Contains(cvTitleColor)) fTitle->SetColor(src->Title()->Color());
      if (tv.Contains(cvTitleCaption)) {
        // Written straight into the title, since SetCaption on a default column would rename the
        // field instead of keeping the text here.
        fTitle->fCaption = src->Title()->Caption();
        fAssignedValues.Include(cvTitleCaption);
        Changed(false);
      }
      if (tv.Contains(cvTitleFont)) fTitle->SetFont(src->Title()->Font());
    }
    fDropDownRows = src->fDropDownRows;
    SetButtonStyle(src->fButtonStyle);
    // Takes the pointer itself rather than PickList(), which would create an empty list in the
    // source. A null pointer removes the list here.
    SetPickList(src->fPickList.get());
    SetPopupMenu(src->fPopupMenu);
    // Visibility and expansion are copied without their setters, so that SetExpanded does not move
    // the grid's current cell in the middle of the copy.
    fVisible = src->fVisible;
    fExpanded = src->fExpanded;
  } catch (...) {
    // BeginUpdate has to be matched on the failure path as well, or the collection would hold back
    // its reports from then on.
    if (Collection()) Collection()->EndUpdate();
    throw;
  }
  if (Collection()) Collection()->EndUpdate();
}

String TColumn::GetDisplayName() const {
  return fFieldName.empty() ? TCollectionItem::GetDisplayName() : fFieldName;
}

TAlignment TColumn::Alignment() const {
  return fAssignedValues.Contains(cvAlignment) ? fAlignment : DefaultAlignment();
}

// Tells whether a setter of a default column can hand its value to the field: there has to be a
// grid, an active link and a field. Asking may bind the field by name.
bool TColumn::ShowsActiveLinkField() {
  TZVclCustomDBGrid* grid = Grid();
  return grid && grid->DataLink()->Active() && Field();
}

// On a default column the alignment belongs to the field, and without an active link and a field
// the value is dropped. A stored column keeps it and sets the flag.
void TColumn::SetAlignment(TAlignment value) {
  if (!fStored) {
    if (ShowsActiveLinkField()) Field()->SetAlignment(vcl::TAlignment(value));
    return;
  }
  if (fAssignedValues.Contains(cvAlignment) && value == fAlignment) return;
  fAlignment = value;
  fAssignedValues.Include(cvAlignment);
  Changed(false);
}

void TColumn::SetButtonStyle(TColumnButtonStyle value) {
  if (value == fButtonStyle) return;
  fButtonStyle = value;
  Changed(false);
}

TColor TColumn::Color() const { return fAssignedValues.Contains(cvColor) ? fColor : DefaultColor(); }

void TColumn::SetColor(TColor value) {
  if (fAssignedValues.Contains(cvColor) && value == fColor) return;
  fColor = value;
  fAssignedValues.Include(cvColor);
  Changed(false);
}

void TColumn::SetExpanded(bool value) {
  if (value == fExpanded) return;
  TZVclCustomDBGrid* grid = Grid();
  if (!grid) {
    fExpanded = value;
    Changed(true);
    return;
  }
  if (grid->SelectedIndex() < 0) return;
  TColumn* selected = grid->SelectedIndex() < grid->Columns()->Count() ? grid->Columns()->GetColumn(grid->SelectedIndex())
                                                                       : nullptr;
  // Taken before the change, since expanding a column hides the column itself and collapsing it
  // hides its children; either may take the selected column out of view.
  const bool wasShowing = selected && selected->Showing();
  fExpanded = value;
  Changed(true);
  // The selection leaves a column that has just disappeared: to the right into the children after
  // expanding, to the left towards the parent after collapsing. MoveToColumn skips columns without
  // width on the way.
  if (wasShowing && selected && !selected->Showing()) grid->MoveToColumn(grid->Col(), value ? 1 : -1);
}

void TColumn::SetFieldName(StringView value) {
  TField* field = nullptr;
  TZVclCustomDBGrid* grid = Grid();
  if (grid && grid->DataLink()->DataSet() && !grid->ComponentState().Contains(vcl::csLoading) && !value.empty())
    field = grid->DataLink()->DataSet()->FindField(value);
  // Written before SetField, which replaces the name by the field's full name, or clears it when a
  // default column loses its field. A stored column keeps the name even when no such field is
  // found now.
  fFieldName = String(value);
  SetField(field);
  Changed(false);
}

TFont* TColumn::Font() {
  if (!fAssignedValues.Contains(cvFont)) {
    TFont* def = DefaultFont();
    if (def != fFont.get() && def->Data() != fFont->Data()) DBGridSilentFontCopy(fFont.get(), def);
  }
  return fFont.get();
}

// Sets the flag itself as well, so that a font equal to the present one counts as assigned even if
// the assignment reports no change.
void TColumn::SetFont(TFont* value) {
  fFont->Assign(value);
  fAssignedValues.Include(cvFont);
  Changed(false);
}

// Creates the list on first use, so a caller that merely reads leaves an empty list behind.
// QueryEditStyle therefore asks HasPickList before it comes here.
rtl::TStrings* TColumn::PickList() {
  if (!fPickList) fPickList = std::make_unique<rtl::TStringList>();
  return fPickList.get();
}

void TColumn::SetPickList(rtl::TStrings* value) {
  if (!value) {
    fPickList.reset();
    return;
  }
  PickList()->Assign(value);
}

// The grid, not the column, is registered for the removal of the menu; its Notification then sets
// fPopupMenu to null. The menu is not owned by the column.
void TColumn::SetPopupMenu(vcl::TPopupMenu* value) {
  TZVclCustomDBGrid* grid = Grid();
  if (fPopupMenu && grid && fPopupMenu != value) fPopupMenu->RemoveFreeNotification(grid);
  fPopupMenu = value;
  if (value && grid) value->FreeNotification(grid);
}

bool TColumn::ReadOnly() const { return fAssignedValues.Contains(cvReadOnly) ? fReadonly : DefaultReadOnly(); }

// Differs from the alignment: a default column without an active link or field keeps the value in
// itself instead of dropping it.
void TColumn::SetReadOnly(bool value) {
  if (!fStored && ShowsActiveLinkField()) {
    Field()->SetReadOnly(value);
    return;
  }
  if (fAssignedValues.Contains(cvReadOnly) && value == fReadonly) return;
  fReadonly = value;
  fAssignedValues.Include(cvReadOnly);
  Changed(false);
}

// A hidden column reports -1, and SetWidth does not record -1, so a column gets its former width
// back when it shows again.
Integer TColumn::Width() const {
  if (!const_cast<TColumn*>(this)->Showing()) return -1;
  return RealWidth();
}

namespace {

// The width a column needs for `chars` characters of digits in the
// canvas's font, as a data cell writes its text: the digits measured
// together, as the cell measures its text, with the cell's margin (a space
// and two pixels, DrawCell) at each side; never less than the classic
// "0" per character and 4 pixels. So a field's value of its full width of
// digits shows whole in its default column, never cut without a mark.
Integer CellWidthForChars(vcl::TCanvas* c, Integer chars) {
  chars = std::max<Integer>(0, chars);
  const Integer classic = chars * c->TextWidth(u"0") + 4;
  const Integer margin = c->TextWidth(u" ") + 2;
  // With 10 digits of 7 pixels and a space of 4, the classic width is 74 and the measured one 70 +
  // 2 * 6 = 82, so 82 is returned.
  return std::max(classic, c->TextWidth(String(size_t(chars), u'0')) + 2 * margin);
}

}  // namespace

Integer TColumn::RealWidth() const { return fAssignedValues.Contains(cvWidth) ? fWidth : DefaultWidth(); }

void TColumn::SetWidth(Integer value) {
  TZVclCustomDBGrid* grid = Grid();
  bool store = true;
  if (!fStored && grid) {
    if (grid->HandleAllocated() && Field() && grid->UpdateFields()) {
      // The most characters whose default width (CalcColWidthForText) the
      // width holds: the width a field's default gives reads back as that
      // field's width.
      vcl::TCanvas* c = grid->Canvas();
      c->SetFont(Font());
      // At least 1, because the next estimate divides by it.
      const Integer zero = std::max<Integer>(1, c->TextWidth(u"0"));
      const auto widthFor = [&](Integer chars) { return CellWidthForChars(c, chars); };
      // The estimate inverts the classic formula and the two loops correct it. With digits of 7
      // pixels and a space of 4, a width of 82 gives (82 - 4) / 7 = 11; 11 digits need 89, so the
      // count goes back to 10.
      Integer chars = std::max<Integer>(0, (value - 4) / zero);
      while (chars > 0 && widthFor(chars) > value) --chars;
      while (widthFor(chars + 1) <= value) ++chars;
      Field()->SetDisplayWidth(chars);
    }
    // In a layout started by the data set a width not assigned before is not recorded: it is the
    // field's own width coming back, and recording it would stop the column from following the
    // field.
    store = !grid->LayoutFromDataset() || fAssignedValues.Contains(cvWidth);
  }
  if (!store) return;
  // A width equal to the default is not recorded either while the column has none of its own, and
  // -1 stands for a hidden column, not for a width.
  if ((fAssignedValues.Contains(cvWidth) || value != DefaultWidth()) && value != -1) {
    fWidth = value;
    fAssignedValues.Include(cvWidth);
  }
  Changed(false);
}

// A hidden ancestor hides the column too; the recursion climbs through the parent columns until
// one is hidden or none is left.
bool TColumn::Visible() const {
  if (!fVisible) return false;
  TColumn* parent = const_cast<TColumn*>(this)->ParentColumn();
  return !parent || parent->Visible();
}

void TColumn::SetVisible(bool value) {
  if (value == fVisible) return;
  fVisible = value;
  Changed(true);
}

bool TColumn::Expandable() const {
  TField* f = const_cast<TColumn*>(this)->Field();
  return f && IsObjectColumnType(f->DataType());
}

// Binds late: a layout drops the field pointers of stored columns, and the first call afterwards
// finds the field by its name again. A closed data set is asked only if its fields are not default
// ones, as default fields exist just while it is open.
TField* TColumn::Field() {
  if (!fField && !fFieldName.empty()) {
    TZVclCustomDBGrid* grid = Grid();
    TDataSet* ds = grid ? grid->DataLink()->DataSet() : nullptr;
    if (ds && (ds->Active() || !ds->DefaultFields())) {
      if (TField* f = ds->FindField(fFieldName)) SetField(f);
    }
  }
  return fField;
}

void TColumn::SetField(TField* value) {
  if (value == fField) return;
  TZVclCustomDBGrid* grid = Grid();
  if (fField && grid) fField->RemoveFreeNotification(grid);
  // A field already being destroyed counts as none, or the column would keep a pointer to an
  // object about to go.
  if (value && value->ComponentState().Contains(vcl::csDestroying)) value = nullptr;
  fField = value;
  if (value) {
    // Asks for notice of the field's end; the grid's Notification then sets fField to null and
    // drops the field map.
    if (grid) value->FreeNotification(grid);
    fFieldName = value->FullName();
  }
  // A default column has no identity apart from its field: with another field it starts from the
  // defaults again, and without one it loses its name as well.
  if (!fStored) {
    if (!value) fFieldName.clear();
    RestoreDefaults();
  }
  Changed(false);
}

// Searches backwards from the column, so it relies on a parent column standing before its
// children. RebuildColumns and BuildFieldMap keep that order by visiting a field before its child
// fields.
TColumn* TColumn::ParentColumn() {
  TField* f = Field();
  if (!f || !f->ParentField() || !Collection()) return nullptr;
  TField* parentField = f->ParentField();
  for (Integer i = Index() - 1; i >= 0; --i) {
    auto* c = static_cast<TColumn*>(Collection()->Items(i));
    if (c->Field() == parentField) return c;
  }
  return nullptr;
}

// Top-level columns have depth 0. A field inside an object field inside another has depth 2,
// provided that both parents have columns; a parent field without a column ends the climb.
Integer TColumn::Depth() {
  TColumn* parent = ParentColumn();
  return parent ? parent->Depth() + 1 : 0;
}

// An expanded column gives its place to its children and does not show itself. Any other visible
// column shows when its ancestors are all expanded: the loop climbs past expanded ones and stops
// at the first collapsed one, which then hides the column.
bool TColumn::Showing() {
  if (Expanded() || !Visible()) return false;
  TColumn* parent = ParentColumn();
  while (parent && parent->Expanded()) parent = parent->ParentColumn();
  return parent == nullptr;
}

TAlignment TColumn::DefaultAlignment() const {
  TField* f = const_cast<TColumn*>(this)->Field();
  return f ? TAlignment(f->Alignment()) : taLeftJustify;
}

TColor TColumn::DefaultColor() const {
  TZVclCustomDBGrid* grid = Grid();
  if (!grid) return vcl::clWindow;
  return grid->Color() == vcl::clNone ? grid->Color() : grid->InternalColor();
}

TFont* TColumn::DefaultFont() const {
  TZVclCustomDBGrid* grid = Grid();
  return grid ? grid->Font() : fFont.get();
}

bool TColumn::DefaultReadOnly() const {
  TZVclCustomDBGrid* grid = Grid();
  TField* f = const_cast<TColumn*>(this)->Field();
  return (grid && grid->ReadOnly()) || (f && f->ReadOnly());
}

// Recomputed at each call, so the width follows the field's display width and the fonts for as
// long as no width is assigned. Without a grid there is nothing to measure with, hence the fixed
// 64.
Integer TColumn::DefaultWidth() const {
  TZVclCustomDBGrid* grid = Grid();
  if (!grid) return 64;
  TField* f = const_cast<TColumn*>(this)->Field();
  if (f) return grid->TextWidthToColWidth(f->DisplayWidth(), u"", const_cast<TColumn*>(this));
  return grid->DefaultColWidth();
}

// Gives up the assigned values, the pick list and the button style. Visibility, expansion, popup
// menu and the number of drop-down rows stay as they are.
void TColumn::RestoreDefaults() {
  const bool fontAssigned = fAssignedValues.Contains(cvFont);
  // The title goes first: its flags live in this column's set, and it looks up its font flag there
  // before the whole set is emptied.
  fTitle->RestoreDefaults();
  fAssignedValues = {};
  RefreshDefaultFont();
  fPickList.reset();
  fButtonStyle = cbsAuto;
  Changed(fontAssigned);
}

void TColumn::RefreshDefaultFont() {
  if (fAssignedValues.Contains(cvFont)) return;
  fIsFontScaled = false;
  TFont* def = DefaultFont();
  if (def != fFont.get()) DBGridSilentFontCopy(fFont.get(), def);
  fIsFontScaled = true;
}

void TColumn::FontChanged(TObject*) {
  fAssignedValues.Include(cvFont);
  // A title without a font of its own falls back to the column's font when there is no grid, so it
  // has to take over the change.
  fTitle->RefreshDefaultFont();
  Changed(false);
}

void TColumn::SetIndex(Integer value) {
  TZVclCustomDBGrid* grid = Grid();
  // The order of default columns is the order of the fields, so the move is made in the data set.
  // TryBeginLayout fails while a layout is running, which keeps a rebuild from changing the field
  // order.
  if (!fStored) {
    if (grid && grid->DataLink()->Active() && Collection() && value >= 0 && value < Collection()->Count() &&
        grid->TryBeginLayout()) {
      try {
        // The target place may be held by a child column. The climb finds its ancestor at the
        // depth of this column, whose field index is then comparable with that of this field.
        const Integer depth = Depth();
        auto* target = static_cast<TColumn*>(Collection()->Items(value));
        while (target && target->Depth() > depth) target = target->ParentColumn();
        if (target && target->Field() && Field()) Field()->SetIndex(target->Field()->Index());
      } catch (...) {
        grid->EndLayout();
        throw;
      }
      grid->EndLayout();
    }
    TCollectionItem::SetIndex(value);
    return;
  }
  // A column moves together with its child columns.
  if (grid) grid->BeginLayout();
  try {
    const Integer old = Index();
    Integer last = old;
    while (last + 1 < Collection()->Count() &&
           static_cast<TColumn*>(Collection()->Items(last + 1))->ParentColumn() == this)
      ++last;
    const Integer n = last - old;
    if (value < old) {
      // To the left the children go first, each time the one now standing at the old end. With A B
      // P x y and P moved to 0: y goes to the front, then x, then P, which gives P x y A B.
      for (Integer k = 0; k < n; ++k) Collection()->Items(last)->SetIndex(value);
      TCollectionItem::SetIndex(value);
    } else {
      TCollectionItem::SetIndex(value);
      // To the right the column goes first and its children follow from the old place. With P x y
      // A B and P moved to 4: x y A B P, then y A B P x, then A B P x y.
      for (Integer k = 0; k < n; ++k) Collection()->Items(old)->SetIndex(value);
    }
  } catch (...) {
    if (grid) grid->EndLayout();
    throw;
  }
  if (grid) grid->EndLayout();
}

// An assigned value that equals the current default is reported as not stored; read-only, colour
// and width follow the same rule below.
bool TColumn::IsAlignmentStored() const {
  return fAssignedValues.Contains(cvAlignment) && fAlignment != DefaultAlignment();
}
bool TColumn::IsColorStored() const { return fAssignedValues.Contains(cvColor) && fColor != DefaultColor(); }
bool TColumn::IsReadOnlyStored() const {
  return fAssignedValues.Contains(cvReadOnly) && fReadonly != DefaultReadOnly();
}
bool TColumn::IsWidthStored() const { return fAssignedValues.Contains(cvWidth) && fWidth != DefaultWidth(); }

vcl::TBiDiMode ColumnBiDiMode(TColumn* column) {
  TZVclCustomDBGrid* grid = column ? column->Grid() : nullptr;
  if (!grid) return vcl::bdLeftToRight;
  if (!column->Field()) return grid->BiDiMode();
  // No right-to-left locale is in use here: field texts read left to right.
  return vcl::bdLeftToRight;
}

// =============================================================================
// [SECTION] TDBGridColumns

TDBGridColumns::TDBGridColumns(TZVclCustomDBGrid* grid, TColumnClass columnClass)
    : TCollection(columnClass ? vcl::TCollectionItemClass(columnClass) : vcl::TCollectionItemClass(TColumnClass::Of<TColumn>())),
      fGrid(grid) {}

// The first column speaks for the whole collection, and an empty collection counts as default.
TDBGridColumnsState TDBGridColumns::State() const {
  return Count() > 0 && GetColumn(0)->Stored() ? csCustomized : csDefault;
}

// Turning back to default columns needs no more than clearing them, since the next layout binds
// columns to the mapped fields by itself.
void TDBGridColumns::SetState(TDBGridColumnsState value) {
  if (value == State()) return;
  if (value == csDefault)
    Clear();
  else
    RebuildColumns();
}

void TDBGridColumns::RestoreDefaults() {
  BeginUpdate();
  try {
    for (Integer i = 0; i < Count(); ++i) GetColumn(i)->RestoreDefaults();
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TDBGridColumns::RebuildColumns() {
  TDataSet* ds = fGrid ? fGrid->DataLink()->DataSet() : nullptr;
  if (!ds) {
    Clear();
    return;
  }
  fGrid->BeginLayout();
  try {
    Clear();
    // A std::function, because the lambda calls itself for child fields. A parent is added before
    // its children, the order ParentColumn relies on.
    std::function<void(vcl::TFields*)> addFields = [&](vcl::TFields* fields) {
      for (Integer i = 0; i < fields->Count(); ++i) {
        TField* f = fields->Fields(i);
        // The full name is used so that a child field can be found again by name from the data set
        // as a whole.
        Add()->SetFieldName(f->FullName());
        if (IsObjectColumnType(f->DataType()))
          if (auto* of = dynamic_cast<vcl::TObjectField*>(f)) addFields(of->Fields());
      }
    };
    addFields(ds->Fields());
  } catch (...) {
    fGrid->EndLayout();
    throw;
  }
  fGrid->EndLayout();
}

// Used for columns the grid makes to match the fields; the cleared mark is what sets them apart
// from columns made by Add alone.
TColumn* TDBGridColumns::InternalAdd() {
  TColumn* c = Add();
  c->SetStored(false);
  return c;
}

// With an item just that column is repainted and given its width; without one the collection as a
// whole has changed and the layout is rebuilt.
void TDBGridColumns::Update(vcl::TCollectionItem* item) {
  if (!fGrid || fGrid->ComponentState().Contains(vcl::csLoading)) return;
  if (item) {
    const Integer raw = fGrid->DataToRawColumn(item->Index());
    // A column added during a layout may lie beyond the grid's present column count; the layout
    // sets count and width afterwards.
    if (raw < fGrid->ColCount()) {
      fGrid->InvalidateColumn(raw);
      fGrid->SetColWidths(raw, static_cast<TColumn*>(item)->Width());
    }
  } else {
    fGrid->LayoutChanged();
  }
}

// The column stream is a component stream (uVclGridStreaming.h).

void TDBGridColumns::SaveToStream(rtl::TStream* s) { WriteColumnsStream(this, s); }

void TDBGridColumns::LoadFromStream(rtl::TStream* s) {
  // The columns are read into a collection of the grid's kind that knows no
  // grid: a stream that fails half-way has then changed nothing the grid
  // shows, and only a complete read is assigned.
  std::unique_ptr<TDBGridColumns> fresh(fGrid ? fGrid->CreateColumns()
                                              : new TDBGridColumns(nullptr, TColumnClass(ItemClass().Class())));
  // Without a grid the columns being read take the branches for a missing grid, and Update returns
  // at once, so nothing is repainted or bound during the read.
  fresh->fGrid = nullptr;
  ReadColumnsStream(fresh.get(), s);
  Assign(fresh.get());
}

void TDBGridColumns::SaveToFile(StringView fileName) {
  rtl::TReplacingFileStream fs(fileName);
  SaveToStream(&fs);
  // Reached only when the whole stream was written; an exception in SaveToStream passes it by.
  fs.Commit();
}

void TDBGridColumns::LoadFromFile(StringView fileName) {
  rtl::TFileStream fs(fileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
  LoadFromStream(&fs);
}

// =============================================================================
// [SECTION] TGridDataLink

TGridDataLink::TGridDataLink(TZVclCustomDBGrid* grid) : fGrid(grid) { SetVisualControl(true); }

TGridDataLink::~TGridDataLink() { ClearMapping(); }

bool TGridDataLink::AddMapping(StringView fieldName) {
  if (fFieldCount >= MaxMapSize) throw EInvalidGridOperation(SGridTooManyColumns);
  // In a sparse map a name without a field keeps an entry of -1, so map positions still match the
  // columns. In a dense map FieldByName raises for an unknown name.
  TField* field = nullptr;
  if (fSparseMap)
    field = DataSet() ? DataSet()->FindField(fieldName) : nullptr;
  else
    field = DataSet()->FieldByName(fieldName);
  if (Integer(fFieldMap.size()) <= fFieldCount) {
    // The size of the vector is a capacity that doubles from 8 up to MaxMapSize. fFieldCount is
    // the number of entries in use, and those behind it hold -1.
    size_t cap = fFieldMap.empty() ? 8 : fFieldMap.size() * 2;
    cap = std::max(cap, size_t(fFieldCount) + 1);
    cap = std::min(cap, size_t(MaxMapSize));
    fFieldMap.resize(cap, -1);
  }
  // The index in the list of all fields: child fields of an object field
  // have their own entries.
  fFieldMap[size_t(fFieldCount)] = field ? DataSet()->FieldList()->IndexOf(field) : -1;
  if (field && fGrid) field->FreeNotification(fGrid);
  ++fFieldCount;
  return true;
}

void TGridDataLink::ClearMapping() {
  fFieldMap.clear();
  fFieldCount = 0;
}

// Works in two stages: while typed text is waiting, only that text is taken back, because
// RecordChanged reloads the editor and clears fModified. A second call finds nothing waiting and
// cancels the record's edit.
void TGridDataLink::Reset() {
  if (fModified)
    RecordChanged(nullptr);
  else if (DataSet())
    DataSet()->Cancel();
}

// Null covers an index outside the map, an entry without a field, a missing data set and a field
// list that has become shorter since the map was built.
TField* TGridDataLink::GetFields(Integer index) const {
  if (index < 0 || index >= fFieldCount) return nullptr;
  const Integer mapped = fFieldMap[size_t(index)];
  if (mapped < 0 || !DataSet()) return nullptr;
  vcl::TFieldList* fields = DataSet()->FieldList();
  return mapped < fields->Count() ? fields->Fields(mapped) : nullptr;
}

Integer TGridDataLink::GetMappedIndex(Integer colIndex) const {
  if (colIndex < 0 || colIndex >= fFieldCount) return -1;
  return fFieldMap[size_t(colIndex)];
}

// A sparse map with an entry lacking its field makes the answer false even when the data set
// itself has default fields.
bool TGridDataLink::DefaultFields() const {
  bool result = !DataSet() || DataSet()->DefaultFields();
  if (result && fSparseMap)
    for (Integer i = 0; i < fFieldCount; ++i)
      if (fFieldMap[size_t(i)] < 0) return false;
  return result;
}

void TGridDataLink::ActiveChanged() {
  // The grid moves back and forth through a buffer of records, so a data set that reads one way is
  // refused before the grid hears of it.
  if (Active() && DataSet() && DataSet()->IsUniDirectional()) vcl::DatabaseError(SGridDataSetUnidirectional);
  if (fGrid) fGrid->LinkActiveChanged(Active());
  fModified = false;
}

void TGridDataLink::DataSetChanged() {
  if (fGrid) fGrid->DataChanged();
  fModified = false;
}

void TGridDataLink::DataSetScrolled(Integer distance) {
  if (fGrid) fGrid->ScrollData(distance);
}

void TGridDataLink::EditingChanged() {
  if (fGrid) fGrid->InvalidateIndicator();
}

void TGridDataLink::FocusControl(TField** field) {
  if (!fGrid || !field || !*field) return;
  fGrid->SetSelectedField(*field);
  // The move may have been refused, so the selection is compared before the request is claimed.
  // Setting the caller's pointer to null tells it that a control has taken the field.
  if (fGrid->SelectedField() == *field && fGrid->TryAcquireFocus()) {
    *field = nullptr;
    fGrid->OpenEditor();
  }
}

void TGridDataLink::LayoutChanged() {
  if (fGrid) {
    // The flag tells TColumn::SetWidth that the widths of this layout come from the fields. It is
    // put back to its former value rather than cleared, so a nested call does not end it for the
    // outer one.
    const bool saved = fGrid->fLayoutFromDataset;
    fGrid->fLayoutFromDataset = true;
    try {
      fGrid->LayoutChanged();
    } catch (...) {
      fGrid->fLayoutFromDataset = saved;
      throw;
    }
    fGrid->fLayoutFromDataset = saved;
  }
  TDataLink::LayoutChanged();
}

void TGridDataLink::RecordChanged(TField* field) {
  // When another data field changes while typed text is waiting, the text is written first, before
  // the grid reloads its editor. fInUpdateData stops the loop that would arise because writing the
  // text changes a field itself.
  if (fGrid && fModified && field && field->FieldKind() == vcl::fkData && field != fGrid->SelectedField() &&
      !fInUpdateData)
    UpdateData();
  if (fGrid) fGrid->RecordChanged(field);
  fModified = false;
}

void TGridDataLink::UpdateData() {
  fInUpdateData = true;
  try {
    if (fModified && fGrid) fGrid->WriteEditTextToField();
    // Cleared only after the write went through. When the field refuses the text the exception
    // passes this line, and the text still counts as waiting.
    fModified = false;
  } catch (...) {
    fInUpdateData = false;
    throw;
  }
  fInUpdateData = false;
}

void TGridDataLink::SetBufferCount(Integer value) {
  TDataLink::SetBufferCount(value);
  // If the smaller buffer no longer reaches the active record, the data set refills it around the
  // current record.
  if (Active() && DataSet() && ActiveRecord() > RecordCount() - 1) DataSet()->Resync(vcl::TResyncMode{vcl::rmCenter});
}

// =============================================================================
// [SECTION] TBookmarkList

TBookmarkList::TBookmarkList(TZVclCustomDBGrid* grid) : vcl::TBookmarkList(grid->DataLink()), fGrid(grid) {}

bool TBookmarkList::Refresh() {
  TDataSet* ds = ActiveDataSet();
  rtl::IPtr<IZtOwnGetInvalidBookmaks> own;
  const bool hasOwn = rtl::Supports(static_cast<rtl::TObject*>(ds), own);
  // Ends a pending edit first, posted or cancelled, so that the bookmarks are checked against
  // settled records.
  ds->CheckBrowseMode();
  // A data set that can name its invalid bookmarks is asked for them in one call. With exactly one
  // bookmark, or without that interface, the base class does the check.
  if (hasOwn && Count() != 1) {
    rtl::IPtr<IZtHashSet<rtl::TBytes>> invalid = own->GetInvalidBookmarks(this);
    const std::vector<TBookmark> gone = invalid->ToArray();
    // The change told once.
    RemoveBookmarks(gone);
    return !gone.empty();
  }
  return vcl::TBookmarkList::Refresh();
}

void TBookmarkList::SetLinkActive(bool value) {
  // Cleared in both directions: bookmarks taken while the data set was open before do not carry
  // over to its next opening.
  Clear();
  fLinkActive = value;
}

Integer TBookmarkList::CompareBookmarks(const TBookmark& a, const TBookmark& b) {
  return ActiveDataSet()->CompareBookmarks(a, b);
}

void TBookmarkList::InvalidateAll() { fGrid->InvalidateAll(); }

void TBookmarkList::InvalidateCurrentRow() { fGrid->InvalidateRowWithEdges(fGrid->Row()); }

}  // namespace zt

namespace zt {

// =============================================================================
// [SECTION] TZVclCustomDBGrid: class, options and layout

TZVclCustomDBGrid::TZVclCustomDBGrid(vcl::TComponent* owner) : TZVclCustomGrid(owner) {
  // The base grid's default drawing stays off because DrawGridCell paints the cells itself, led by
  // fDBDefaultDrawing.
  TZVclCustomGrid::SetDefaultDrawing(false);
  fOptions = DefaultDBGridOptions;
  fDesignOptionsBoost = TGridOptions{goColSizing};
  SetVirtualView(true);
  SetScrollBars(ssHorizontal);
  // fOptions was assigned above without SetDBOptions, which would have translated it, so the base
  // grid's options are set here by hand.
  SetOptions(TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goColSizing, goColMoving,
                          goEditing, goTabs, goFixedRowClick, goFixedHotTrack});
  // During construction the call reaches this class's version, not a descendant's. RecreateColumns
  // and RecreateDataLink exist to exchange the objects afterwards.
  fColumns = CreateColumns();
  SetRowCount(2);
  SetColCount(2);
  fDataLink = CreateDataLink();
  SetColor(vcl::clWindow);
  SetParentColor(false);
  fTitleFont = std::make_unique<TFont>();
  // Copied before the handler is attached, so that TitleFontChanged does not cut the tie to the
  // parent's font during construction.
  fTitleFont->Assign(Font());
  fTitleFont->SetOnChange(rtl::MethodOf<&TZVclCustomDBGrid::TitleFontChanged>(this));
  SetSaveCellExtents(false);
  // Created after the data link, which the list takes from the grid in its constructor.
  fBookmarks = new TBookmarkList(this);
  SetEditorMode(false);
}

TZVclCustomDBGrid::~TZVclCustomDBGrid() {
  // A dock drag under way holds the grid's drag object: it ends first.
  if (fDockDrag && vcl::DragControl() == this) vcl::CancelDrag();
  fTitleFont->SetOnChange({});
  // The link reports nothing more to a grid going away.
  fDataLink->DetachGrid();
  delete fColumns;
  // Notification may still arrive while the remaining objects are freed; a null fColumns makes it
  // return early.
  fColumns = nullptr;
  fVisibleColumns.clear();
  // Freed before the data link, because the list refers to it.
  delete fBookmarks;
  fBookmarks = nullptr;
  delete fDataLink;
  fDataLink = nullptr;
}

TDBGridColumns* TZVclCustomDBGrid::CreateColumns() { return new TDBGridColumns(this, TColumnClass::Of<TColumn>()); }

TGridDataLink* TZVclCustomDBGrid::CreateDataLink() { return new TGridDataLink(this); }

// The new collection is made before the old one goes, so a failing creation leaves the grid as it
// was. The visible list holds pointers into the old collection and has to be emptied with it.
void TZVclCustomDBGrid::RecreateColumns() {
  TDBGridColumns* made = CreateColumns();
  delete fColumns;
  fColumns = made;
  fVisibleColumns.clear();
}

void TZVclCustomDBGrid::RecreateDataLink() {
  TGridDataLink* made = CreateDataLink();
  TDataSource* source = fDataLink->DataSource();
  // The source leaves the old link here and joins the new one at the very end, once the bookmark
  // list refers to the new link; otherwise its reports would meet a list tied to a deleted link.
  fDataLink->SetDataSource(nullptr);
  fDataLink->DetachGrid();
  delete fDataLink;
  fDataLink = made;
  // The selected rows name their link: a new list for the new link, with
  // the listener of the old one.
  auto* bookmarks = new TBookmarkList(this);
  bookmarks->OnChange = fBookmarks->OnChange;
  delete fBookmarks;
  fBookmarks = bookmarks;
  fDataLink->SetDataSource(source);
}

void TZVclCustomDBGrid::SetDataSource(TDataSource* value) {
  if (value == fDataLink->DataSource()) return;
  // Tested before anything is changed, so a refused source leaves the present one in place.
  if (value && value->DataSet() && value->DataSet()->IsUniDirectional())
    vcl::DatabaseError(SGridDataSetUnidirectional);
  fBookmarks->Clear();
  if (TDataSource* old = fDataLink->DataSource()) old->RemoveFreeNotification(this);
  fDataLink->SetDataSource(value);
  if (value) value->FreeNotification(this);
  // Called in addition to what the link reports itself, so that columns and layout follow the new
  // source even if both sources are active.
  LinkActiveChanged(fDataLink->Active());
}

void TZVclCustomDBGrid::SetDBOptions(TDBGridOptions value) {
  if (value == fOptions) return;
  // Selecting whole rows rules out editing in cells, so both editing options are dropped from the
  // new value before it is translated or stored.
  if (value.Contains(dgRowSelect)) {
    value.Exclude(dgEditing);
    value.Exclude(dgAlwaysShowEditor);
  }
  // The base grid has options of its own: each one is derived here from the database options, and
  // one of those may stand for two, as dgColumnResize does for sizing and moving.
  TGridOptions base;
  if (value.Contains(dgEditing)) base.Include(goEditing);
  if (value.Contains(dgAlwaysShowEditor)) base.Include(goAlwaysShowEditor);
  if (value.Contains(dgColumnResize)) {
    base.Include(goColSizing);
    base.Include(goColMoving);
  }
  if (value.Contains(dgColLines)) {
    base.Include(goFixedVertLine);
    base.Include(goVertLine);
  }
  if (value.Contains(dgRowLines)) {
    base.Include(goFixedHorzLine);
    base.Include(goHorzLine);
  }
  if (value.Contains(dgTabs)) base.Include(goTabs);
  if (value.Contains(dgRowSelect)) base.Include(goRowSelect);
  if (value.Contains(dgTitleClick)) base.Include(goFixedRowClick);
  if (value.Contains(dgTitleHotTrack)) base.Include(goFixedHotTrack);
  SetOptions(base);
  // While a stream is read the marks go only once the read is through
  // (Loaded): a refused stream puts the options back and keeps them.
  if (fOptions.Contains(dgMultiSelect) != value.Contains(dgMultiSelect)) fSelectionDropPending = false;
  if (fOptions.Contains(dgMultiSelect) && !value.Contains(dgMultiSelect)) {
    if (ComponentState().Contains(vcl::csLoading))
      fSelectionDropPending = true;
    else
      fBookmarks->Clear();
  }
  const TDBGridOptions old = fOptions;
  // Stored before the layout is rebuilt, since the rebuild reads fOptions for the indicator, the
  // titles and the row lines.
  fOptions = value;
  // The options that change the geometry or the look of the cells. The first difference is enough:
  // one rebuild covers them together.
  for (auto o : {dgEditing, dgAlwaysShowEditor, dgTitles, dgIndicator, dgColLines, dgRowLines, dgRowSelect,
                 dgAlwaysShowSelection})
    if (old.Contains(o) != value.Contains(o)) {
      LayoutChanged();
      break;
    }
}

void TZVclCustomDBGrid::SetReadOnly(bool value) {
  if (value == fReadOnly) return;
  fReadOnly = value;
  LayoutChanged();
}

void TZVclCustomDBGrid::SetTitleFont(TFont* value) {
  fTitleFont->Assign(value);
  if (fOptions.Contains(dgTitles)) LayoutChanged();
}

void TZVclCustomDBGrid::TitleFontChanged(TObject*) {
  // Changes the grid makes itself, when scaling or following the parent, are not a choice of title
  // font and must not cut the tie to the parent's font.
  if (fSelfChangingTitleFont || ComponentState().Contains(vcl::csLoading)) return;
  SetParentFont(false);
  if (fOptions.Contains(dgTitles)) LayoutChanged();
}

void TZVclCustomDBGrid::SetVerticalRowPadding(Integer value) {
  if (value == fVerticalRowPadding) return;
  // The padding has a floor of 3, so a value of 1 is kept as 3. No layout is started here; the
  // rows take the new height with the next one.
  fVerticalRowPadding = std::max<Integer>(value, 3);
}

TField* TZVclCustomDBGrid::SelectedField() {
  const Integer index = SelectedIndex();
  if (index < 0 || index >= fColumns->Count()) return nullptr;
  return fColumns->GetColumn(index)->Field();
}

void TZVclCustomDBGrid::SetSelectedField(TField* value) {
  if (!value) return;
  for (Integer i = 0; i < fColumns->Count(); ++i)
    if (fColumns->GetColumn(i)->Field() == value) MoveToColumn(DataToRawColumn(i), 0);
}

void TZVclCustomDBGrid::SetSelectedIndex(Integer value) { MoveToColumn(DataToRawColumn(value), 0); }

void TZVclCustomDBGrid::MoveToColumn(Integer rawCol, Integer direction) {
  // Waiting text is written before the cell changes. If the field refuses it the exception leaves
  // the current cell where it is.
  fDataLink->UpdateData();
  rawCol = std::clamp<Integer>(rawCol, fIndicatorOffset, std::max<Integer>(fIndicatorOffset, ColCount() - 1));
  // Direction 0 takes the column as given. With 1 or -1 the search goes on that way past columns
  // without width, such as hidden ones, and gives up at the edge with the current cell unchanged.
  if (direction != 0) {
    while (rawCol >= fIndicatorOffset && rawCol < ColCount() && GetColWidths(rawCol) <= 0) rawCol += direction;
    if (rawCol < fIndicatorOffset || rawCol >= ColCount()) return;
  }
  if (rawCol == Col() || rawCol >= ColCount()) return;
  // An exit handler may itself move to another column; the flag keeps that inner move from raising
  // the exit event a second time.
  if (!fInColExit) {
    const Integer old = Col();
    fInColExit = true;
    try {
      ColExit();
    } catch (...) {
      fInColExit = false;
      throw;
    }
    fInColExit = false;
    // The handler has moved the cell itself, and its move stands.
    if (Col() != old) return;
  }
  if (!fOptions.Contains(dgAlwaysShowEditor)) CloseEditor();
  SetCol(rawCol);
  ColEnter();
}

// --- layout brackets ----------------------------------------------------------------

void TZVclCustomDBGrid::BeginLayout() {
  // The outermost bracket also silences the column collection; inner brackets just count, so they
  // can be nested freely as long as each has its end.
  LockUpdates();
  if (fLayoutLock == 0) fColumns->BeginUpdate();
  ++fLayoutLock;
}

// The rebuild and the collection's EndUpdate both run while the counter is still 1, so any
// LayoutChanged they cause is refused by TryBeginLayout. The counter and the update lock go down
// last, on the failure path as well.
void TZVclCustomDBGrid::EndLayout() {
  if (fLayoutLock == 0) return;
  try {
    try {
      if (fLayoutLock == 1) RebuildLayout();
    } catch (...) {
      if (fLayoutLock == 1) fColumns->EndUpdate();
      throw;
    }
    if (fLayoutLock == 1) fColumns->EndUpdate();
  } catch (...) {
    --fLayoutLock;
    UnlockUpdates();
    throw;
  }
  --fLayoutLock;
  UnlockUpdates();
}

bool TZVclCustomDBGrid::TryBeginLayout() {
  // Refuses during any layout or update lock. Callers use the refusal to tell a change made from
  // outside from one that the running layout causes itself.
  if (fUpdateLock != 0 || fLayoutLock != 0) return false;
  BeginLayout();
  return true;
}

// Closes a bracket without a rebuild. The collection is released while the counter is still 1, so
// its report does not start a layout either.
void TZVclCustomDBGrid::CancelLayout() {
  if (fLayoutLock == 0) return;
  if (fLayoutLock == 1) fColumns->EndUpdate();
  --fLayoutLock;
  UnlockUpdates();
}

// To be called inside a bracket, which it closes without rebuilding. It looks into the queue
// without removing anything, so that one message at most waits for the window; WndProc rebuilds
// when it arrives.
void TZVclCustomDBGrid::DeferLayout() {
  if (HandleAllocated()) {
    vcl::TMsg pending;
    if (!vcl::PeekMessage(pending, Handle(), WM_DEFERRED_LAYOUT, WM_DEFERRED_LAYOUT, vcl::PM_NOREMOVE))
      vcl::PostMessage(Handle(), WM_DEFERRED_LAYOUT);
  }
  CancelLayout();
}

void TZVclCustomDBGrid::InvalidateTitleRows() {
  if (!HandleAllocated() || !fOptions.Contains(dgTitles) || FixedRows() == 0) return;
  TGridDrawInfo di;
  ComputeDrawInfo(di);
  const TRect r(0, 0, ClientWidth(), di.Vert.FixedBoundary);
  vcl::InvalidateRect(Handle(), &r, false);
}

// An empty bracket is enough, as the rebuild happens in EndLayout. Inside another layout bracket
// nothing is done here, because the outermost end rebuilds anyway.
void TZVclCustomDBGrid::LayoutChanged() {
  if (TryBeginLayout()) EndLayout();
}

// Looks for a stored column standing behind a default one. In that case the default columns are
// deleted, so that State, which asks the first column, sees a stored one. Deletion runs from the
// end to keep the remaining indexes right.
void TZVclCustomDBGrid::CleanMixedColumns() {
  bool seenDefault = false, mixed = false;
  for (Integer i = 0; i < fColumns->Count(); ++i) {
    if (!fColumns->GetColumn(i)->Stored())
      seenDefault = true;
    else if (seenDefault)
      mixed = true;
  }
  if (!mixed) return;
  for (Integer i = fColumns->Count() - 1; i >= 0; --i)
    if (!fColumns->GetColumn(i)->Stored()) fColumns->Delete(i);
}

// Fills the map in column order. Stored columns get one entry each, even without a field, so that
// map and column indexes agree; otherwise the map lists the visible fields, parents before
// children.
void TZVclCustomDBGrid::BuildFieldMap() {
  TDataSet* ds = fDataLink->DataSet();
  if (fColumns->State() == csCustomized) {
    fDataLink->SetSparseMap(true);
    for (Integer i = 0; i < fColumns->Count(); ++i) fDataLink->AddMapping(fColumns->GetColumn(i)->FieldName());
    return;
  }
  fDataLink->SetSparseMap(false);
  std::function<void(vcl::TFields*)> walk = [&](vcl::TFields* fields) {
    for (Integer i = 0; i < fields->Count(); ++i) {
      TField* f = fields->Fields(i);
      if (f->Visible()) fDataLink->AddMapping(f->FullName());
      // Child fields are visited even when the object field itself is not visible.
      if (auto* of = dynamic_cast<vcl::TObjectField*>(f)) walk(of->Fields());
    }
  };
  walk(ds->Fields());
}

// Brings the default columns in line with the field map while keeping those that already fit. With
// the columns C A and the map A B C: A moves to 0, B is added and moved to 1, and C ends at 2.
void TZVclCustomDBGrid::BindDefaultColumns() {
  TDataSet* ds = fDataLink->DataSet();
  if (!fDataLink->Active() && (!ds || ds->DefaultFields())) {
    fColumns->Clear();
  } else {
    // Columns whose field is no longer mapped go first, from the end, because each deletion shifts
    // the indexes behind it.
    for (Integer i = fColumns->Count() - 1; i >= 0; --i) {
      TColumn* c = fColumns->GetColumn(i);
      TField* f = c->BoundField();
      bool mapped = false;
      if (f)
        for (Integer k = 0; k < fDataLink->FieldCount() && !mapped; ++k) mapped = fDataLink->GetFields(k) == f;
      if (!mapped) fColumns->Delete(i);
    }
  }
  // An empty map with no columns left still gives a count of 1: the grid gets one column without a
  // field rather than none.
  const Integer n = std::max<Integer>(fDataLink->FieldCount(), fColumns->Count() == 0 ? 1 : 0);
  for (Integer i = 0; i < n; ++i) {
    TField* f = fDataLink->GetFields(i);
    TColumn* column = nullptr;
    if (f) {
      // The places before i are settled already, so the search starts at i.
      for (Integer k = i; k < fColumns->Count() && !column; ++k)
        if (fColumns->GetColumn(k)->BoundField() == f) column = fColumns->GetColumn(k);
      if (!column) {
        column = fColumns->InternalAdd();
        column->SetField(f);
      }
    } else {
      column = fColumns->InternalAdd();
    }
    // The base class's SetIndex is named on purpose: TColumn::SetIndex on a default column would
    // move the field in the data set instead of the column here.
    if (column->Index() != i) column->TCollectionItem::SetIndex(i);
  }
}

void TZVclCustomDBGrid::RebuildLayout() {
  if (ComponentState().Contains(vcl::csLoading) || ComponentState().Contains(vcl::csDestroying)) return;
  // A grid that has no window and cannot make one yet (no parent) measures
  // its rows and columns on a borrowed memory context.
  if (!HandleAllocated() && !Parent() && !ParentWindow() && !Canvas()->HandleAllocated()) {
    vcl::TBitmap measure;
    measure.SetSize(1, 1);
    Canvas()->SetHandle(measure.Canvas()->Handle());
    try {
      DoRebuildLayout();
    } catch (...) {
      Canvas()->SetHandle(nullptr);
      throw;
    }
    // Given back before the bitmap goes out of scope, or the canvas would be left with the handle
    // of a freed bitmap.
    Canvas()->SetHandle(nullptr);
    return;
  }
  DoRebuildLayout();
}

void TZVclCustomDBGrid::DoRebuildLayout() {
  if (HandleAllocated()) {
    // This layout answers a deferred one still queued.
    vcl::TMsg pending;
    while (vcl::PeekMessage(pending, Handle(), WM_DEFERRED_LAYOUT, WM_DEFERRED_LAYOUT, vcl::PM_REMOVE)) {
    }
  }
  // Has to come first, since the steps below choose their way by State().
  CleanMixedColumns();
  fIndicatorOffset = fOptions.Contains(dgIndicator) ? 1 : 0;
  // The map is rebuilt before the columns are bound, because BindDefaultColumns takes its fields
  // from the map.
  fDataLink->ClearMapping();
  if (fDataLink->Active()) BuildFieldMap();
  if (fColumns->State() == csCustomized) {
    for (Integer i = 0; i < fColumns->Count(); ++i) {
      TColumn* c = fColumns->GetColumn(i);
      // The data set may have new field objects since the last layout. The pointers are dropped,
      // and Field() finds the fields by name again when the columns are next asked.
      if (c->BoundField()) c->fField->RemoveFreeNotification(this);
      c->fField = nullptr;
    }
  } else {
    BindDefaultColumns();
  }
  // The list holds plain pointers to columns, some of which may have been deleted above, so it is
  // built anew after the binding.
  fVisibleColumns.clear();
  for (Integer i = 0; i < fColumns->Count(); ++i)
    if (fColumns->GetColumn(i)->Showing()) fVisibleColumns.push_back(fColumns->GetColumn(i));
  // Hidden columns are counted too: they keep a grid column of width -1, so grid and data indexes
  // differ by the indicator alone.
  SetColCount(fColumns->Count() + fIndicatorOffset);
  // A grid whose columns would all be fixed (a descendant's fixed column of
  // its own and no field columns, with no data) keeps its last one
  // scrolling: the engine takes no more.
  SetFixedCols(std::min(GetFixedColumnCount(), ColCount() - 1));
  fTitleOffset = fOptions.Contains(dgTitles) ? 1 : 0;
  TDataSet* ds = fDataLink->DataSet();
  if (fTitleOffset && ds && ds->ObjectView()) {
    // One title row is needed for each level of nesting: a deepest shown column of depth 2 gives 3
    // title rows.
    Integer deepest = 0;
    for (TColumn* c : fVisibleColumns) deepest = std::max(deepest, c->Depth());
    fTitleOffset = rtl::Byte(std::max<Integer>(fTitleOffset, deepest + 1));
  }
  // The row count comes before the heights, since title heights are set just for rows that exist.
  // The current row is matched to the data set once the geometry stands.
  UpdateRowCount();
  MeasureRowHeights();
  UpdateColumnGeometry();
  SyncCurrentRow();
  InvalidateAll();
}

void TZVclCustomDBGrid::MeasureRowHeights() {
  vcl::TCanvas* c = Canvas();
  c->SetFont(Font());
  // The row height comes from the grid's font alone: a text height of 16 with a padding of 3 and a
  // line of 1 gives 20. A column's own larger font does not raise it.
  Integer h = c->TextHeight(u"Wg") + fVerticalRowPadding;
  if (fOptions.Contains(dgRowLines)) h += CurrentGridLineWidth();
  SetDefaultRowHeight(h);
  const Integer minData = GetMinDataRowHeight();
  if (minData > DefaultRowHeight()) SetDefaultRowHeight(minData);
  if (!fOptions.Contains(dgTitles)) return;
  // One height per title row, each the largest that a column title of that depth asks for.
  std::vector<Integer> heights(fTitleOffset, 0);
  for (Integer i = 0; i < fColumns->Count(); ++i) {
    TColumn* col = fColumns->GetColumn(i);
    c->SetFont(col->Title()->Font());
    Integer cand = c->TextHeight(u"Wg") + fVerticalRowPadding + 1;
    if (col->Expandable()) cand = std::max<Integer>(cand, 17);
    // Hidden columns are measured too and may lie deeper than the title rows, which were counted
    // from the shown ones; such titles count towards the last row.
    const Integer depth = std::min<Integer>(col->Depth(), fTitleOffset - 1);
    if (depth >= 0) heights[size_t(depth)] = std::max(heights[size_t(depth)], cand);
  }
  if (heights.empty()) return;
  // No column stood at depth 0, so the first title row takes its height from the grid's title
  // font.
  if (heights[0] == 0) {
    c->SetFont(fTitleFont.get());
    heights[0] = c->TextHeight(u"Wg") + fVerticalRowPadding + 1;
  }
  heights[0] = std::max(heights[0], GetMinTitleRowHeight());
  for (Integer r = 0; r < Integer(heights.size()) && r < RowCount(); ++r) SetRowHeights(r, heights[size_t(r)]);
}

void TZVclCustomDBGrid::UpdateColumnGeometry() {
  for (Integer i = 0; i < fColumns->Count(); ++i) {
    TColumn* c = fColumns->GetColumn(i);
    const Integer raw = DataToRawColumn(i);
    if (raw >= ColCount()) break;
    TField* f = c->Field();
    // The Tab key stops at a column only when its cell could be edited: it shows, it is not
    // read-only by itself or by its field, and its value is not calculated.
    bool stop = c->Showing() && !c->ReadOnly() && fDataLink->Active() && f && f->FieldKind() != vcl::fkCalculated &&
                !f->ReadOnly();
    // A choice in a lookup column is written to the key field, so the key decides whether stopping
    // there is of use.
    if (stop && f->FieldKind() == vcl::fkLookup) {
      TField* key = fDataLink->DataSet()->FindField(f->KeyFields());
      stop = key && !key->ReadOnly();
    }
    SetTabStops(raw, stop);
    // Width() gives -1 for a hidden column, which is how the base grid learns not to show it.
    SetColWidths(raw, c->Width());
  }
  if (fOptions.Contains(dgIndicator)) SetColWidths(0, fIndicatorWidth);
}

void TZVclCustomDBGrid::UpdateRowCount() {
  const Integer oldRows = RowCount();
  if (RowCount() <= fTitleOffset) SetRowCount(fTitleOffset + 1);
  SetFixedRows(fTitleOffset);
  // Without a window there is no height to measure, so the grid stays at one data row until
  // CreateWnd calls this again.
  if (fDataLink->Active() && fDataLink->RecordCount() > 0 && HandleAllocated()) {
    // A count far beyond what fits, so that VisibleRowCount tells how many rows the window holds
    // and not how many exist now. With room for 12 rows, 5 records and one title row the buffer
    // gets 12 and the count ends at 6.
    SetRowCount(1000);
    const Integer visible = VisibleRowCount();
    // The buffer keeps at least one record, even in a window too low for a single row.
    fDataLink->SetBufferCount(visible > 0 ? visible : 1);
    SetRowCount(fDataLink->RecordCount() + fTitleOffset);
    if (fOptions.Contains(dgRowSelect)) SetTopRow(FixedRows());
    SyncCurrentRow();
  } else {
    // One empty data row stays below the titles when there is nothing to show.
    SetRowCount(fTitleOffset + 1);
  }
  if (oldRows != RowCount()) InvalidateAll();
}

void TZVclCustomDBGrid::SyncCurrentRow() {
  if (!fDataLink->Active() || !HandleAllocated() || ComponentState().Contains(vcl::csLoading)) return;
  // The link counts buffered records from 0 and the grid counts its title rows first: active
  // record 3 below one title row is grid row 4.
  const Integer row = fDataLink->ActiveRecord() + fTitleOffset;
  if (row != Row() && row < RowCount()) {
    if (!fOptions.Contains(dgAlwaysShowEditor)) CloseEditor();
    MoveCurrentCell(Col(), row, false, false);
    RefreshEditor();
  }
  if (!KeepsEditorOnRecordChange()) {
    // The record may have changed although the row did not; a field text that differs from the
    // remembered one means the editor shows something stale.
    TField* f = SelectedField();
    if (f && f->Text() != fEditText) RefreshEditor();
  }
}

// fSelRow is the row where the current record's indicator was painted last; DrawGridCell notes it.
// After a shrink it may lie past the rows, hence the test.
void TZVclCustomDBGrid::InvalidateIndicator() {
  if (fOptions.Contains(dgIndicator) && HandleAllocated() && fSelRow < RowCount()) InvalidateCellAt(0, fSelRow);
}

// --- link reactions -------------------------------------------------------------------

void TZVclCustomDBGrid::LinkActiveChanged(bool value) {
  // A data set opened again reads over a connection of its own.
  fConnectionLost = false;
  // The editor goes before the layout, while the columns it was opened for still exist.
  if (!value) CloseEditor();
  fBookmarks->SetLinkActive(value);
  try {
    LayoutChanged();
  } catch (...) {
    FreePopupGrids();
    RefreshVerticalScrollBar();
    throw;
  }
  // The popup grids show nested records of the records that were: they go.
  FreePopupGrids();
  RefreshVerticalScrollBar();
  if (value && fOptions.Contains(dgAlwaysShowEditor)) OpenEditor();
}

void TZVclCustomDBGrid::DataChanged() {
  if (!HandleAllocated()) return;
  UpdateRowCount();
  RefreshVerticalScrollBar();
  SyncCurrentRow();
  RefreshEditor();
  InvalidateAll();
}

void TZVclCustomDBGrid::ScrollData(Integer distance) {
  if (!HandleAllocated()) return;
  const Integer oldRow = Row();
  // The active record may lie beyond the present rows when the data set has taken in more records;
  // the row count catches up before the current row is set.
  if (fDataLink->ActiveRecord() >= RowCount() - fTitleOffset) UpdateRowCount();
  RefreshVerticalScrollBar();
  SyncCurrentRow();
  // The old and the new row differ in highlight and indicator, so both are repainted even if the
  // buffer itself did not move.
  if (oldRow < RowCount()) InvalidateRowWithEdges(oldRow);
  InvalidateRowWithEdges(Row());
  // With a distance of 0 the same records stay in the rows, so the two rows above are enough.
  if (distance == 0) return;
  if (!fOptions.Contains(dgAlwaysShowEditor)) CloseEditor();
  // The rows show other records now: the data rows are repainted (the
  // window is not blitted); the cost is that of the visible rows.
  try {
    if (std::abs(distance) > VisibleRowCount()) {
      InvalidateAll();
    } else {
      const Integer last = std::max<Integer>(fTitleOffset, RowCount() - 1);
      InvalidateRowsFullWidth(TGridRect{0, fTitleOffset, ColCount() - 1, last}, [&] {
        TGridDrawInfo di;
        ComputeDrawInfo(di);
        return di;
      }());
    }
  } catch (...) {
    if (fOptions.Contains(dgAlwaysShowEditor)) OpenEditor();
    throw;
  }
  if (fOptions.Contains(dgAlwaysShowEditor)) OpenEditor();
}

void TZVclCustomDBGrid::RecordChanged(TField* field) {
  if (!HandleAllocated()) return;
  // No field means that the record as a whole has changed; with a field just the columns bound to
  // it are repainted.
  if (!field) {
    InvalidateAll();
  } else {
    for (Integer i = 0; i < fColumns->Count(); ++i)
      if (fColumns->GetColumn(i)->BoundField() == field && DataToRawColumn(i) < ColCount())
        InvalidateColumn(DataToRawColumn(i));
  }
  if (KeepsEditorOnRecordChange()) return;
  TField* selected = SelectedField();
  if (selected && (selected == field || !field) && selected->Text() != fEditText) RefreshEditor();
}

void TZVclCustomDBGrid::WriteEditTextToField() {
  TField* f = SelectedField();
  // An unchanged text is not written, so merely passing through a cell does not touch the record.
  if (!f || f->Text() == fEditText) return;
  // A value the cell's mask refuses is never written (Return, Tab and the
  // row keys write the cell first): the editor names it and keeps the
  // person there, and Esc takes the row back.
  if (TZVclInplaceEdit* edit = InplaceEditor(); edit && edit->IsMasked() && edit->Visible()) edit->ValidateEdit();
  f->SetText(fEditText);
}

void TZVclCustomDBGrid::RefreshVerticalScrollBar() {
  if (!fDataLink->Active()) {
    fOldScrollBarVisible = false;
    return;
  }
  if (!HandleAllocated()) return;
  TDataSet* ds = fDataLink->DataSet();
  vcl::TScrollInfo info;
  info.fMask = vcl::SIF_ALL;
  vcl::GetScrollInfo(Handle(), vcl::SB_VERT, info);
  bool visible = true;
  if (ds->IsSequenced()) {
    const Integer count = ds->RecordCount();
    const Integer page = VisibleRowCount();
    visible = count > page;
    info.nMin = 1;
    info.nPage = vcl::UINT(std::max<Integer>(page, 0));
    // The range makes the last thumb position equal to the last record: 100 records with a page of
    // 10 give a maximum of 109, and the bar lets the thumb go as far as 109 - 10 + 1 = 100.
    info.nMax = count + page - 1;
    const vcl::TDataSetState st = ds->State();
    // In other states, such as an insert, the position read from the bar above is kept.
    if (st == vcl::dsInactive || st == vcl::dsBrowse || st == vcl::dsEdit) info.nPos = ds->RecNo();
  } else {
    info.nMin = 0;
    info.nMax = 4;
    info.nPage = 0;
    // A data set that cannot number its records gets a bar of five positions: 0 at the start, 4 at
    // the end and 2 anywhere between. Positions 1 and 3 arise just from dragging, and WMVScroll
    // takes them as pages.
    info.nPos = fDataLink->Bof() ? 0 : fDataLink->Eof() ? 4 : 2;
  }
  info.fMask = vcl::SIF_ALL;
  vcl::ShowScrollBar(Handle(), vcl::SB_VERT, visible);
  if (visible) vcl::SetScrollInfo(Handle(), vcl::SB_VERT, info, true);
  fOldScrollBarVisible = visible;
}

bool TZVclCustomDBGrid::IsRecordSelected(Integer record) {
  // A row past the records (painted while the rows catch up with a data
  // set that shrank) holds none.
  if (!fDataLink->Active() || record < 0 || record >= fDataLink->RecordCount()) return false;
  // The selection test works on the link's active record, so that record is moved for the question
  // and put back on both paths.
  const Integer saved = fDataLink->ActiveRecord();
  fDataLink->SetActiveRecord(record);
  bool result = false;
  try {
    result = ActiveRowSelected();
  } catch (...) {
    fDataLink->SetActiveRecord(saved);
    throw;
  }
  fDataLink->SetActiveRecord(saved);
  return result;
}

void TZVclCustomDBGrid::InvalidateSelectedRows() {
  // With no records the bound is -1 and the loop does not run.
  const Integer n = std::min(VisibleRowCount(), fDataLink->RecordCount() - 1);
  for (Integer r = 0; r <= n; ++r)
    if (IsRecordSelected(r)) InvalidateRowWithEdges(FixedRows() + r);
}

void TZVclCustomDBGrid::WMVScroll(vcl::TMessage& m) {
  if (!TryAcquireFocus() || !fDataLink->Active()) return;
  TDataSet* ds = fDataLink->DataSet();
  const Integer visible = VisibleRowCount();
  switch (vcl::LoWord(m.WParam)) {
    // Aims one record before the first buffered one, so the view scrolls by a row rather than the
    // cursor moving within it: from active record 4 the distance is -5.
    case vcl::SB_LINEUP: fDataLink->MoveBy(-fDataLink->ActiveRecord() - 1); break;
    // The same towards the end: with 10 buffered records and the active one at 4 the distance is
    // 6, one past the last buffered record at 9.
    case vcl::SB_LINEDOWN: fDataLink->MoveBy(fDataLink->RecordCount() - fDataLink->ActiveRecord()); break;
    case vcl::SB_PAGEUP: fDataLink->MoveBy(-visible); break;
    case vcl::SB_PAGEDOWN: fDataLink->MoveBy(visible); break;
    case vcl::SB_TOP: ds->First(); break;
    case vcl::SB_BOTTOM: ds->Last(); break;
    case vcl::SB_THUMBPOSITION: {
      const vcl::Cardinal now = vcl::GetTickCount();
      // After a jump in a data set without record numbers, thumb messages are ignored for twice
      // the double-click time, one second at 500 milliseconds, since each would jump again.
      if (now < fLastScrollTime + 2 * vcl::GetDoubleClickTime()) return;
      if (ds->IsSequenced()) {
        // The position is fetched from the bar because the message itself carries just 16 bits of
        // it, too few for large record numbers.
        vcl::TScrollInfo info;
        info.fMask = vcl::SIF_ALL;
        vcl::GetScrollInfo(Handle(), vcl::SB_VERT, info);
        if (info.nTrackPos <= 1)
          ds->First();
        else if (info.nTrackPos < ds->RecordCount())
          ds->SetRecNo(info.nTrackPos);
        else
          ds->Last();
        return;
      }
      try {
        switch (vcl::HiWord(m.WParam)) {
          case 0: ds->First(); break;
          // Position 1 means a drag a little towards the start, so a page up. At the very start
          // the thumb came from 0, and the same position means a page down.
          case 1: fDataLink->MoveBy(ds->Bof() ? visible : -visible); break;
          case 2:
            // The middle matters only when the thumb comes from an end: it then leaves that end by
            // one page.
            if (ds->Bof())
              fDataLink->MoveBy(visible);
            else if (ds->Eof())
              fDataLink->MoveBy(-visible);
            break;
          // The mirror of position 1: a page down, or a page up when the thumb was dragged back
          // from the end.
          case 3: fDataLink->MoveBy(ds->Eof() ? -visible : visible); break;
          case 4: ds->Last(); break;
          default: break;
        }
      } catch (...) {
        fLastScrollTime = vcl::GetTickCount();
        throw;
      }
      fLastScrollTime = vcl::GetTickCount();
      break;
    }
    default: break;
  }
}

// --- overrides --------------------------------------------------------------------------

void TZVclCustomDBGrid::Notification(vcl::TComponent* component, vcl::TOperation operation) {
  TZVclCustomGrid::Notification(component, operation);
  // The columns do not exist yet early in construction, nor late in destruction; removals reported
  // then concern nothing here.
  if (operation != vcl::opRemove || !fColumns) return;
  if (fDataLink && component == fDataLink->DataSource()) SetDataSource(nullptr);
  bool needLayout = false;
  for (Integer i = 0; i < fColumns->Count(); ++i) {
    TColumn* c = fColumns->GetColumn(i);
    // The component is compared by address alone, as it is already on its way out.
    if (c->fPopupMenu == component) c->fPopupMenu = nullptr;
    if (c->fField == component) {
      c->fField = nullptr;
      needLayout = true;
    }
  }
  if (needLayout && fDataLink) {
    // The map may name the freed field: it is dropped, and rebuilt now
    // unless the data set is going away or has its controls disabled.
    fDataLink->ClearMapping();
    TDataSet* ds = fDataLink->DataSet();
    if (ds && !ds->ComponentState().Contains(vcl::csDestroying) && !ds->ControlsDisabled()) {
      LayoutChanged();
    } else if (ds && !ds->ComponentState().Contains(vcl::csDestroying)) {
      // The bracket has no EndLayout here because DeferLayout closes it and leaves the rebuild to
      // a posted message.
      BeginLayout();
      DeferLayout();
    }
  }
}

// Notes the stored marks and the selected column before a stream is read and returns a function
// that puts them back. The function also owns the list in which DropMarksAfterRead parks the
// selected rows, so the rows can return for as long as the function exists.
std::function<void()> TZVclCustomDBGrid::KeepReadState() {
  std::vector<bool> stored;
  stored.reserve(size_t(fColumns->Count()));
  for (Integer i = 0; i < fColumns->Count(); ++i) stored.push_back(fColumns->GetColumn(i)->Stored());
  auto aside = std::make_shared<vcl::TBookmarkList>(nullptr);
  fMarksAside = aside;
  return [this, stored = std::move(stored), selected = SelectedIndex(), aside] {
    // The marks are matched by position, which makes sense only while the number of columns is the
    // same.
    if (fColumns->Count() == Integer(stored.size())) {
      bool changed = false;
      for (Integer i = 0; i < fColumns->Count(); ++i) {
        TColumn* c = fColumns->GetColumn(i);
        if (c->Stored() == stored[size_t(i)]) continue;
        c->SetStored(stored[size_t(i)]);
        changed = true;
      }
      if (changed) LayoutChanged();
    }
    if (selected >= 0 && selected < fColumns->Count() && SelectedIndex() != selected) SetSelectedIndex(selected);
    // The parked rows come back just when the grid selects several rows again and has no selection
    // of its own by now.
    if (aside->Count() > 0 && fBookmarks->Count() == 0 && MarksRows()) fBookmarks->Swap(*aside);
  };
}

void TZVclCustomDBGrid::DropMarksAfterRead() {
  // The lock succeeds while the function returned by KeepReadState is still held. The selection is
  // then swapped into its list instead of being lost, provided that list is still empty.
  if (std::shared_ptr<vcl::TBookmarkList> aside = fMarksAside.lock(); aside && aside->Count() == 0) {
    fBookmarks->Swap(*aside);
    return;
  }
  // The members go with an empty list's, memory and all.
  vcl::TBookmarkList released(nullptr);
  fBookmarks->Swap(released);
}

void TZVclCustomDBGrid::Loaded() {
  TZVclCustomGrid::Loaded();
  // The request is cleared in the same step. The options are asked again, since the stream may
  // have switched multi-selection back on after dropping it.
  if (std::exchange(fSelectionDropPending, false) && !fOptions.Contains(dgMultiSelect)) DropMarksAfterRead();
  if (fColumns->Count() > 0) SetColCount(fColumns->Count());
  LayoutChanged();
}

void TZVclCustomDBGrid::CreateWnd() {
  // With updates locked, the size messages sent during creation skip the row count in WndProc.
  LockUpdates();
  try {
    TZVclCustomGrid::CreateWnd();
  } catch (...) {
    UnlockUpdates();
    throw;
  }
  UnlockUpdates();
  // Now that there is a window, the number of rows that fit can be measured for the first time.
  UpdateRowCount();
  SyncCurrentRow();
}

Integer TZVclCustomDBGrid::CalcColWidthForText(Integer textLength, StringView caption, TObject* columnObj) {
  Integer result = TZVclCustomGrid::CalcColWidthForText(textLength, caption, columnObj);
  auto* column = dynamic_cast<TColumn*>(columnObj);
  if (column) {
    vcl::TCanvas* c = Canvas();
    c->SetFont(column->Font());
    // The result is the largest of the base grid's width, the cell width for the digits and the
    // caption's width. With 82 for the digits and a caption of 60 + 4 = 64, the column gets 82.
    result = std::max(result, CellWidthForChars(c, textLength));
  }
  if (column && fOptions.Contains(dgTitles)) {
    vcl::TCanvas* c = Canvas();
    // The canvas measures in the font it holds at the moment, so the title's font replaces the
    // column's before the caption is measured.
    c->SetFont(column->Title()->Font());
    result = std::max(result, c->TextWidth(column->Title()->Caption()) + 4);
  }
  return result;
}

// During a layout columns and rows are in motion, and an editor opened then would be placed by
// figures about to change.
bool TZVclCustomDBGrid::MayShowEditor() { return fLayoutLock == 0 && TZVclCustomGrid::MayShowEditor(); }

void TZVclCustomDBGrid::ColWidthsChanged() {
  TZVclCustomGrid::ColWidthsChanged();
  if (ComponentState().Contains(vcl::csLoading)) return;
  if (!(fDataLink->Active() || fColumns->State() == csCustomized)) return;
  // Carries widths changed in the grid, for example by dragging, over to the columns. A running
  // layout sets widths itself and holds the lock, so those are not written back.
  if (!TryBeginLayout()) return;
  try {
    for (Integer raw = fIndicatorOffset; raw < ColCount(); ++raw) {
      const Integer i = RawToDataColumn(raw);
      if (i < fColumns->Count()) fColumns->GetColumn(i)->SetWidth(GetColWidths(raw));
    }
  } catch (...) {
    EndLayout();
    throw;
  }
  EndLayout();
}

void TZVclCustomDBGrid::ColumnMoved(Integer from, Integer to) {
  const Integer f = RawToDataColumn(from), t = RawToDataColumn(to);
  if (f >= 0 && f < fColumns->Count() && t >= 0 && t < fColumns->Count()) fColumns->GetColumn(f)->SetIndex(t);
  // The event gets data indexes, without the indicator, and comes after the column has been moved.
  if (OnColumnMoved) OnColumnMoved(this, f, t);
}

void TZVclCustomDBGrid::ChangeScale(Integer m, Integer d, bool isDpiChange) {
  // The indicator is scaled with rounding: a width of 17 going from 96 to 144 becomes 26.
  if (m != d) fIndicatorWidth = vcl::MulDiv(fIndicatorWidth, m, d);
  TZVclCustomGrid::ChangeScale(m, d, isDpiChange);
  if (m == d) return;
  BeginLayout();
  try {
    for (Integer i = 0; i < fColumns->Count(); ++i) {
      TColumn* c = fColumns->GetColumn(i);
      // A font of its own does not follow the grid's font, so it is scaled here, unless its mark
      // says that it has been scaled already. The title's font below is treated alike.
      if (c->AssignedValues().Contains(cvFont) && !c->IsFontScaled())
        c->Font()->SetHeight(vcl::MulDiv(c->Font()->Height(), m, d));
      if (c->AssignedValues().Contains(cvTitleFont) && !c->Title()->IsFontScaled())
        c->Title()->Font()->SetHeight(vcl::MulDiv(c->Title()->Font()->Height(), m, d));
      // While loading, ColWidthsChanged returns early and passes no widths on to the columns, so
      // the assigned ones are scaled here.
      if (ComponentState().Contains(vcl::csLoading) && c->AssignedValues().Contains(cvWidth))
        c->SetWidth(vcl::MulDiv(c->RealWidth(), m, d));
    }
    if (fTitleFont.get() != Font()) {
      // Keeps TitleFontChanged from taking the scaling for a choice of font. The failure path
      // clears the flag too, or later choices would be ignored.
      fSelfChangingTitleFont = true;
      fTitleFont->SetHeight(vcl::MulDiv(fTitleFont->Height(), m, d));
      fSelfChangingTitleFont = false;
    }
  } catch (...) {
    fSelfChangingTitleFont = false;
    EndLayout();
    throw;
  }
  EndLayout();
}

void TZVclCustomDBGrid::InvalidateSelectionOnFocus(bool focused) {
  TGridRect sel = Selection();
  // The rectangle is widened to the first grid column, so the indicator is repainted with the
  // selection.
  sel.Left = 0;
  TGridDrawInfo di;
  ComputeDrawInfo(di);
  auto repaint = [&](const TGridRect& r) {
    if (r.Top < 0) return;
    if (HasSelectionFrame())
      InvalidateRowsFullWidth(r, di);
    else
      InvalidateGridRect(r);
  };
  // The selection is remembered when the focus goes. When it comes back both places are repainted,
  // as the selection may have moved in the meantime.
  if (!focused) fSelectionOnKillFocus = sel;
  repaint(sel);
  if (focused) repaint(fSelectionOnKillFocus);
  InvalidateSelectedRows();
}

void TZVclCustomDBGrid::DoTopLeftChanged() {
  // A title may span several child columns, so its caption can move as a whole when the columns
  // scroll; the title rows are repainted in full.
  InvalidateTitleRows();
  TZVclCustomGrid::DoTopLeftChanged();
}

void TZVclCustomDBGrid::ScrollSelectionTimed(bool left, bool right, bool up, bool down) {
  if (fDataLink->Active()) {
    if (up) {
      // The vertical part is handed to the data set, one record beyond the buffered ones. The
      // flags are then cleared, so that the base grid scrolls sideways only.
      fDataLink->MoveBy(-fDataLink->ActiveRecord() - 1);
      up = false;
    }
    if (down) {
      fDataLink->MoveBy(fDataLink->RecordCount() - fDataLink->ActiveRecord());
      down = false;
    }
  }
  if (left || right || up || down) TZVclCustomGrid::ScrollSelectionTimed(left, right, up, down);
}

// The wheel moves the data set one record per notch, unless the wheel
// events take the notch.
bool TZVclCustomDBGrid::DoMouseWheelDown(TShiftState shift, TPoint mousePos) {
  if (!fDataLink->Active()) return TZVclCustomGrid::DoMouseWheelDown(shift, mousePos);
  bool handled = false;
  if (OnMouseWheelDown) OnMouseWheelDown(this, shift, mousePos, handled);
  if (!handled) fDataLink->MoveBy(1);
  // Reported as handled even when the data set could not move, so the wheel does not go on to
  // scroll a parent.
  return true;
}

bool TZVclCustomDBGrid::DoMouseWheelUp(TShiftState shift, TPoint mousePos) {
  if (!fDataLink->Active()) return TZVclCustomGrid::DoMouseWheelUp(shift, mousePos);
  bool handled = false;
  if (OnMouseWheelUp) OnMouseWheelUp(this, shift, mousePos, handled);
  if (!handled) fDataLink->MoveBy(-1);
  return true;
}

bool TZVclCustomDBGrid::ShowColumnPopupMenu(vcl::TMessage& m) {
  const TPoint screen(vcl::XFromLParam(m.LParam), vcl::YFromLParam(m.LParam));
  if (screen.X == -1 && screen.Y == -1) return false;  // the keyboard's menu key: the grid's menu
  const TPoint p = ScreenToClient(screen);
  const TGridCoord cell = MouseCoord(p.X, p.Y);
  const Integer col = RawToDataColumn(cell.X);
  if (cell.X < 0 || cell.Y < 0 || col < 0 || col >= fColumns->Count()) return false;
  vcl::TPopupMenu* menu = fColumns->GetColumn(col)->PopupMenu();
  if (!menu || !menu->AutoPopup()) return false;
  CancelGridState();
  menu->SetPopupComponent(this);
  menu->Popup(screen.X, screen.Y);
  // Marks the message as answered; WndProc stops on true, so the grid's own menu does not open
  // after this one.
  m.Result = 1;
  return true;
}

void TZVclCustomDBGrid::WndProc(vcl::TMessage& message) {
  if (message.Msg == WM_DEFERRED_LAYOUT) {
    if (TryBeginLayout())
      EndLayout();
    else
      DeferLayout();
    return;
  }
  if (message.Msg == vcl::WM_VSCROLL) {
    WMVScroll(message);
    return;
  }
  if (message.Msg == vcl::WM_CONTEXTMENU && ShowColumnPopupMenu(message)) return;
  TZVclCustomGrid::WndProc(message);
  if (message.Msg == vcl::WM_SIZE) {
    // Under an update lock the row count is left alone; whoever holds the lock brings it up to
    // date afterwards, as CreateWnd does.
    if (fUpdateLock == 0) {
      UpdateRowCount();
      // As many rows as fit now: the vertical bar shows or hides with that.
      RefreshVerticalScrollBar();
    }
    InvalidateTitleRows();
  } else if (message.Msg == vcl::CM_FONTCHANGED) {
    // Columns without a font of their own take over the new one inside a single bracket, so the
    // layout is rebuilt once and not for each column.
    BeginLayout();
    try {
      for (Integer i = 0; i < fColumns->Count(); ++i) fColumns->GetColumn(i)->RefreshDefaultFont();
    } catch (...) {
      EndLayout();
      throw;
    }
    EndLayout();
  } else if (message.Msg == vcl::CM_BIDIMODECHANGED) {
    // The popup grids' forms read as this grid does.
    for (Integer i = 0; i < ComponentCount(); ++i)
      if (auto* popup = dynamic_cast<TZVclCustomDBGrid*>(Components(i)); popup && popup->Parent())
        popup->Parent()->SetBiDiMode(BiDiMode());
  } else if (message.Msg == vcl::CM_PARENTFONTCHANGED) {
    if (ParentFont()) {
      // The title font follows the parent's without TitleFontChanged taking it for a choice, which
      // would end the following.
      fSelfChangingTitleFont = true;
      fTitleFont->Assign(Font());
      fSelfChangingTitleFont = false;
      LayoutChanged();
    }
  }
}

}  // namespace zt

namespace zt {

// =============================================================================
// [SECTION] Drawing

namespace {

// The indicator images, shared by every grid (kinds 0..4): 13 x 13 pixels,
// and 26 x 26 (the "_20X" variant) for a grid scaled to twice the size.
constexpr const char16_t* kIndicatorResources[] = {u"DBGARROW", u"DBEDIT", u"DBINSERT", u"DBMULTIDOT",
                                                   u"DBMULTIARROW"};

vcl::TBitmap* IndicatorGlyph(Integer kind, bool doubleSize) {
  // Loaded on first use and kept for every grid: five glyphs of normal size, then the same five
  // doubled, so kind 3 in double size is at index 8.
  static std::vector<std::unique_ptr<vcl::TBitmap>> glyphs = [] {
    std::vector<std::unique_ptr<vcl::TBitmap>> v;
    for (const char16_t* suffix : {u"", u"_20X"})
      for (const char16_t* name : kIndicatorResources) {
        auto b = std::make_unique<vcl::TBitmap>();
        vcl::LoadBitmapResource(b.get(), String(name) + suffix);
        b->SetTransparentColor(vcl::clWhite);
        b->SetTransparentMode(vcl::tmFixed);
        b->SetTransparent(true);
        v.push_back(std::move(b));
      }
    return v;
  }();
  const Integer kinds = Integer(std::size(kIndicatorResources));
  // An unknown kind falls back to the current-row arrow.
  if (kind < 0 || kind >= kinds) kind = 0;
  return glyphs[size_t(kind + (doubleSize ? kinds : 0))].get();
}

}  // namespace

void WriteCellText(vcl::TCanvas* canvas, TRect rect, Integer dx, Integer dy, StringView text, TAlignment alignment,
                   bool rightToLeft, Integer rightLimit) {
  // Every colour is solid on this system's devices: the text is written
  // straight onto the canvas.
  canvas->FillRect(rect);
  // The right margin is cut off after the fill, so that the whole cell gets its background.
  rect.Right -= dx;
  const Integer w = canvas->TextWidth(text);
  // In a cell from 0 to 100 with a margin of 6 and a text 30 wide, the text starts at 6 when
  // left-aligned, at 94 - 30 - 3 = 61 when right-aligned and at 47 - 15 = 32 when centred.
  Integer left = rect.Left + dx;
  if (alignment == taRightJustify)
    left = rect.Right - w - 3;
  else if (alignment == taCenter)
    left = rect.Left + (rect.Right - rect.Left) / 2 - w / 2;
  // The limit comes in after the start was worked out: a cell cut by the window's edge loses part
  // of its text, but the text keeps its place.
  if (rect.Right > rightLimit) rect.Right = rightLimit;
  if (rect.Right <= rect.Left) return;
  canvas->TextRect(rect, left, rect.Top + dy, text);
}

// Leaves 3 pixels at the sides and 13 for a sort marker. In a title from 0 to 100 with a caption
// 40 wide and a marker the result is 44 to 84 right-aligned, 23 to 63 centred and 3 to 43
// left-aligned. A caption too wide for the title is shortened to the room left.
TRect ComputeTitleCaptionRect(vcl::TCanvas* canvas, const TRect& rect, TGridDrawState state, StringView caption,
                              TAlignment alignment) {
  Integer w = canvas->TextWidth(caption);
  const Integer m = state.Contains(gdSortMarker) ? 13 : 0;
  TRect r = rect;
  if (alignment == taRightJustify) {
    r.Right = rect.Right - m - 3;
    r.Left = std::max(r.Right - w, rect.Left + 3);
  } else if (alignment == taCenter) {
    const Integer width = rect.Right - rect.Left;
    if (w > width - m - 6) w = width - m - 6;
    r.Left = rect.Left + (width - w - m) / 2;
    r.Right = r.Left + w;
  } else {
    r.Left = rect.Left + 3;
    r.Right = std::min(rect.Left + w + 3, rect.Right - m - 3);
  }
  return r;
}

TAlignment TZVclCustomDBGrid::ColumnAlignment(Integer col) {
  return col >= 0 && col < fColumns->Count() ? fColumns->GetColumn(col)->Alignment() : taLeftJustify;
}

void TZVclCustomDBGrid::DrawStyleCellText(vcl::TCanvas* canvas, TRect textRect, String text, bool,
                                          vcl::TTextFormat format) {
  canvas->TextRect(textRect, text, format);
}

String TZVclCustomDBGrid::SafeFieldDisplayText(TField* field) {
  // Once the server connection is lost every read would fail the same way:
  // the cells show empty instead.
  if (fConnectionLost) return {};
  try {
    return GetFieldDisplayText(field);
  } catch (const ETCPDisconnected&) {
    // Not a text to show: the caller has to learn that the connection is gone.
    fConnectionLost = true;
    throw;
  } catch (const rtl::Exception& e) {
    // Any other failure becomes the text of the cell, so one field that cannot be read does not
    // stop the painting of the rest.
    return e.Message();
  }
}

// For data rows the row number serves just to tell them from titles: the text is that of the
// link's active record. The caller has to set that record first, as DrawGridCell does.
String TZVclCustomDBGrid::GetCellText(Integer row, Integer col) {
  if (col < 0 || col >= fColumns->Count()) return {};
  TColumn* c = fColumns->GetColumn(col);
  if (row < fTitleOffset) return c->Title()->Caption();
  TField* f = c->Field();
  return f ? SafeFieldDisplayText(f) : String();
}

TRect TZVclCustomDBGrid::TitleTextRect(Integer col, const TRect& rect, TGridDrawState state) {
  if (col >= fDataLink->FieldCount() && fDataLink->Active()) return rect;
  if (col < 0 || col >= fColumns->Count()) return rect;
  return ComputeTitleCaptionRect(Canvas(), rect, state, fColumns->GetColumn(col)->Title()->Caption(),
                                 ColumnAlignment(col));
}

// Finds the column whose title covers the given title row and the rectangle that title takes up.
// For a child x of P, row 0 leads to P and a rectangle across its children, while row 1 leads to x
// itself.
TRect TZVclCustomDBGrid::TitleSpanRect(TColumn* column, Integer row, TColumn*& master) {
  master = column;
  while (master && master->Depth() > row) master = master->ParentColumn();
  if (!master) return {};
  const Integer lw = fOptions.Contains(dgRowLines) ? CurrentGridLineWidth() : 0;
  TRect r = CellRect(DataToRawColumn(master->Index()), master->Depth());
  // Following columns under the same master widen the title.
  for (Integer i = master->Index() + 1; i < fColumns->Count(); ++i) {
    TColumn* m = fColumns->GetColumn(i);
    while (m && m->Depth() > row) m = m->ParentColumn();
    // The first column that belongs to another title ends the span.
    if (m != master) break;
    const TRect cr = CellRect(DataToRawColumn(i), row);
    // A right edge of 0 is taken as a cell out of view, where the visible part of the title ends.
    if (cr.Right == 0) break;
    r.Right = std::max(r.Right, cr.Right);
  }
  // A title with no child titles below it reaches down to the last title
  // row, asked for from any row it covers: every row paints and hit-tests
  // the same rectangle.
  if (column->Depth() <= row && column->Depth() < FixedRows() - 1)
    r.Bottom = CellRect(0, FixedRows() - 1).Bottom - lw;
  r.Bottom -= lw;
  return r;
}

// With multi-selection the bookmarks decide, not the current cell. The bookmark read is that of
// the link's active record, so the row being painted has to be the active one at the time of the
// call.
bool TZVclCustomDBGrid::IsCellHighlighted(Integer, Integer, StringView, TGridDrawState state) {
  if (fOptions.Contains(dgMultiSelect) && fDataLink->Active())
    return fBookmarks->Find(fDataLink->DataSet()->GetBookmark());
  // Without the focus a selected cell is highlighted only if dgAlwaysShowSelection is set, and
  // during an update lock only when whole rows are selected.
  return state.Contains(gdSelected) && (fOptions.Contains(dgAlwaysShowSelection) || Focused()) &&
         (fUpdateLock == 0 || fOptions.Contains(dgRowSelect));
}

// From an indicator 34 pixels wide on, the double glyphs fit.
bool TZVclCustomDBGrid::DoubleSizeIndicator() const { return fIndicatorWidth >= 2 * 17; }

void TZVclCustomDBGrid::DrawRowIndicator(const TRect& rect, rtl::Char glyph, TColor, Integer x) {
  // The kind arrives as a character counted from the exclamation mark: that one is kind 0, the
  // dollar sign kind 3.
  vcl::TBitmap* b = IndicatorGlyph(Integer(glyph - u'!'), DoubleSizeIndicator());
  const Integer y = (rect.Top + rect.Bottom - b->Height()) / 2;
  if (CustomStyleActive() && glyph == u'!') {
    // The current-row arrow in the style's own indicator colour, as large
    // as the platform's glyph (the style sizes its mark by a quarter of the
    // square it is given): a person must see which row Enter takes in
    // either look.
    const Integer side = std::min<Integer>(DoubleSizeIndicator() ? 40 : 20, rect.Height());
    const Integer cx = x + b->Width() / 2, cy = (rect.Top + rect.Bottom) / 2;
    // The far edges are the near ones plus the side, so an odd side keeps its length: 19 reaches
    // from 9 before the centre to 10 behind it.
    const TRect square(cx - side / 2, cy - side / 2, cx - side / 2 + side, cy - side / 2 + side);
    vcl::StyleServices()->DrawElement(Canvas()->Handle(), vcl::GetElementDetails(vcl::tgIndicatorArrow), square,
                                      &rect);
    // The style has drawn on the bare device handle, so the canvas is told to select its own tools
    // again before it goes on.
    Canvas()->Refresh();
    return;
  }
  Canvas()->Draw(x, y, b);
}

void TZVclCustomDBGrid::DrawDataCell(const TRect& rect, TField* field, TGridDrawState state) {
  if (OnDrawDataCell) OnDrawDataCell(this, rect, field, state);
}

void TZVclCustomDBGrid::DrawColumnCell(const TRect& rect, Integer dataCol, TColumn* column, TGridDrawState state) {
  BeforeDrawColumnCell(rect, dataCol, column, state);
  if (OnDrawColumnCell) OnDrawColumnCell(this, rect, dataCol, column, state);
}

void TZVclCustomDBGrid::DefaultDrawDataCell(const TRect& rect, TField* field, TGridDrawState) {
  vcl::TCanvas* c = Canvas();
  const String text = field ? SafeFieldDisplayText(field) : String();
  const TAlignment a = field ? TAlignment(field->Alignment()) : taLeftJustify;
  WriteCellText(c, rect, c->TextWidth(u" ") + 2, 2, text, a, false, ClientWidth() - HorzEdgeSize());
}

void TZVclCustomDBGrid::DefaultDrawColumnCell(const TRect& rect, Integer, TColumn* column, TGridDrawState) {
  vcl::TCanvas* c = Canvas();
  TField* f = column ? column->Field() : nullptr;
  const String text = f ? SafeFieldDisplayText(f) : String();
  // An empty text has no height to go by, so sample letters stand in for it.
  const Integer dy = (rect.Height() - c->TextHeight(text.empty() ? StringView(u"Wg") : StringView(text))) / 2;
  WriteCellText(c, rect, c->TextWidth(u" ") + 2, dy, text, column ? column->Alignment() : taLeftJustify, false,
                ClientWidth() - HorzEdgeSize());
}

void TZVclCustomDBGrid::PaintCellBackground(const TRect& rect, TColor color, TGridDrawState state, Integer col,
                                            Integer row, TZtSortState sortState) {
  // Called by the engine with grid coordinates and by the cell worker
  // (through DrawGridCell) with the same.
  TZVclCustomGrid::PaintCellBackground(rect, color, state, col, row, sortState);
}

void TZVclCustomDBGrid::PaintSelectedCellBackground(const TRect& rect, TGridDrawState state, Integer col,
                                                    Integer row) {
  // Under the drawing styles other than the classic one, a highlighted cell is passed on as part
  // of a selected row.
  if (fOptions.Contains(dgMultiSelect) && fDataLink->Active() && InternalDrawingStyle() != gdsClassic)
    state.Include(gdRowSelected);
  TZVclCustomGrid::PaintSelectedCellBackground(rect, state, col, row);
}

void TZVclCustomDBGrid::DrawTitleCell(Integer col, Integer gridRow, TRect rect, TGridDrawState& state, bool flag) {
  vcl::TCanvas* c = Canvas();
  TColumn* column = fColumns->GetColumn(col);
  TColumn* master = nullptr;
  TRect title = TitleSpanRect(column, gridRow, master);
  if (gridRow > 0 || !master) c->FillRect(rect);
  if (!master) return;
  c->SetFont(master->Title()->Font());
  const bool bothLines = fOptions.Contains(dgRowLines) && fOptions.Contains(dgColLines);
  // Leaves room for the raised edge drawn at the end, before which the rectangle is widened again.
  if (bothLines && InternalDrawingStyle() == gdsClassic) title.Inflate(-1, -1);
  (void)flag;
  // The expand button is as wide as a scroll arrow. HitExpandButton uses the same width at the
  // same end, and the two have to stay in step for clicks to meet the picture.
  const Integer arrow = vcl::GetSystemMetrics(vcl::SM_CXHSCROLL);
  if (master->Expandable() && title.Width() > arrow) {
    // The expand button at the title's end: an arrow towards the children
    // while they are hidden, back while they show.
    TRect button = title;
    const bool rightToLeft = UseRightToLeftAlignment();
    if (rightToLeft) {
      button.Right = title.Left + arrow;
      title.Left += arrow;
    } else {
      button.Left = title.Right - arrow;
      title.Right -= arrow;
    }
    c->Brush()->SetColor(FixedColor());
    c->FillRect(button);
    button.Inflate(-1, -1);
    // True points right and false left: a collapsed column points right and an expanded one left,
    // and both are turned round in a right-to-left grid.
    const bool towardsChildren = !master->Expanded() != rightToLeft;
    vcl::DrawFrameControl(c->Handle(), button, vcl::DFC_SCROLL,
                          (towardsChildren ? vcl::DFCS_SCROLLRIGHT : vcl::DFCS_SCROLLLEFT) | vcl::DFCS_FLAT);
    c->Refresh();
  }
  c->Brush()->SetColor(FixedColor());
  PaintCellBackground(title, FixedColor(), state, DataToRawColumn(col), gridRow, TZtSortState{sstZtNone});
  if (CustomStyleActive()) {
    // A descendant may give the title a colour of its own under a style
    // (a sorted column, say); the button face leaves the style's header.
    const TColor back = GetStyledTitleColor(master);
    if (back != vcl::clBtnFace && back != vcl::clNone) {
      c->Brush()->SetColor(back);
      c->FillRect(title);
    }
  }
  const Integer offset = state.Contains(gdPressed) ? 1 : 0;
  // A title spanning child columns is the master's: its caption, measured
  // over the whole span, not the caption of the child whose cell is drawn.
  const Integer titleCol = master->Index();
  TRect textRect = TitleTextRect(titleCol, title, state);
  if (CustomStyleActive()) {
    // A missing or a system colour would not suit the style, so the style's own header text colour
    // takes its place.
    TColor fc = GetStyledTitleFontColor(column);
    if (fc == vcl::clNone || (fc & vcl::clSystemColor) != 0)
      fc = vcl::StyleServices()->GetStyleFontColor(vcl::sfHeaderSectionTextNormal);
    c->Font()->SetColor(fc);
    // Text is written without a fill, over the header already painted; the solid brush is put back
    // afterwards for the next cell.
    c->Brush()->SetStyle(vcl::bsClear);
    vcl::TTextFormat fmt{vcl::tfEndEllipsis, vcl::tfSingleLine, vcl::tfVerticalCenter};
    const TAlignment a = ColumnAlignment(titleCol);
    fmt.Include(a == taRightJustify ? vcl::tfRight : a == taCenter ? vcl::tfCenter : vcl::tfLeft);
    DrawStyleCellText(c, textRect, GetCellText(gridRow, titleCol), true, fmt);
    c->Brush()->SetStyle(vcl::bsSolid);
  } else if (InternalDrawingStyle() == gdsClassic) {
    // The caption rectangle already leaves the title's 3-pixel margin out,
    // which right-aligned text keeps once more: it gets the margin back, so
    // that the caption is not cut at its left.
    TRect r = textRect;
    const TAlignment a = master->Title()->Alignment();
    if (a == taRightJustify) r.Right += 3 + offset;
    WriteCellText(c, r, offset, offset + (textRect.Height() - c->TextHeight(u"Wg")) / 2, master->Title()->Caption(),
                  a, UseRightToLeftAlignment(), ClientWidth() - HorzEdgeSize());
  } else {
    // The header's own look is painted by the engine: the caption is
    // written over it without a fill.
    c->Brush()->SetStyle(vcl::bsClear);
    textRect.Offset(offset, offset);
    const Integer dy = (textRect.Height() - c->TextHeight(u"Wg")) / 2;
    TRect clip = textRect;
    clip.Right = std::min(clip.Right, ClientWidth() - HorzEdgeSize());
    c->TextRect(clip, textRect.Left, textRect.Top + dy, master->Title()->Caption());
    c->Brush()->SetStyle(vcl::bsSolid);
  }
  if (bothLines && InternalDrawingStyle() == gdsClassic && !state.Contains(gdPressed) && !CustomStyleActive()) {
    // Undoes the earlier shrinking, so the edge runs along the border of the whole title and not
    // around the caption.
    title.Inflate(1, 1);
    vcl::HDC dc = c->Handle();
    TRect e = title;
    vcl::DrawEdge(dc, e, vcl::BDR_RAISEDINNER, vcl::BF_BOTTOMRIGHT);
    e = title;
    vcl::DrawEdge(dc, e, vcl::BDR_RAISEDINNER, vcl::BF_TOPLEFT);
    state.Exclude(gdFixed);
  }
}

void TZVclCustomDBGrid::DrawGridCell(Integer aCol, Integer aRow, const TRect& aRect, TGridDrawState state,
                                     bool flag) {
  vcl::TCanvas* c = Canvas();
  // While a stream is being read the columns and the link are not settled, so the cell is just
  // filled.
  if (ComponentState().Contains(vcl::csLoading)) {
    c->Brush()->SetColor(Color());
    c->FillRect(aRect);
    return;
  }
  TRect rect = aRect;
  const Integer gridRow = aRow;
  // From here on row and column count from the first data cell: a negative row is a title and a
  // negative column the indicator.
  const Integer row = aRow - fTitleOffset;
  const Integer col = aCol - fIndicatorOffset;
  const bool bothLines = fOptions.Contains(dgColLines) && fOptions.Contains(dgRowLines);
  const TColor noted = c->Font()->Color();

  if (state.Contains(gdFixed) && col < 0) {
    // The indicator column.
    if (bothLines && !CustomStyleActive() && InternalDrawingStyle() == gdsClassic) rect.Inflate(-1, -1);
    if (CustomStyleActive()) {
      (void)IsCellHighlighted(col, row, u"", state);
      if (!Enabled()) c->Font()->SetColor(vcl::clGrayText);
      PaintCellBackground(rect, c->Brush()->Color(), state, aCol, aRow, TZtSortState{sstZtNone});
    } else {
      c->Brush()->SetColor(FixedColor());
      PaintCellBackground(rect, FixedColor(), state, aCol, aRow, TZtSortState{sstZtNone});
    }
    // A row past the records (while the rows catch up with a data set that
    // shrank, or while the row count is being worked out) holds no record:
    // nothing of it is read.
    if (row >= 0 && fDataLink->Active() && row < fDataLink->RecordCount()) {
      bool drawn = row == fDataLink->ActiveRecord();
      Integer kind = -1;
      GetRowIndicator(gridRow, rect, kind);
      // The kinds from ikMultiDot on belong to selected rows, so they are drawn on rows other than
      // the current one too.
      if (kind >= ikMultiDot) drawn = true;
      if (drawn) {
        // The kind a descendant reported; the current-row arrow otherwise.
        const rtl::Char glyph = rtl::Char(u'!' + (kind >= 0 && kind <= 4 ? kind : 0));
        const Integer x =
            rect.Right - IndicatorGlyph(0, DoubleSizeIndicator())->Width() + (UseRightToLeftAlignment() ? 1 : 0);
        DrawRowIndicator(rect, glyph, noted, x);
      }
      DrawRowIndicatorExtras(rect);
      // Noted for InvalidateIndicator, which repaints just this cell when the edit state changes.
      if (row == fDataLink->ActiveRecord()) fSelRow = gridRow;
    }
    if (bothLines && InternalDrawingStyle() == gdsClassic && !state.Contains(gdPressed) && !CustomStyleActive()) {
      rect.Inflate(1, 1);
      TRect e = rect;
      vcl::DrawEdge(c->Handle(), e, vcl::BDR_RAISEDINNER, vcl::BF_BOTTOMRIGHT);
      e = rect;
      vcl::DrawEdge(c->Handle(), e, vcl::BDR_RAISEDINNER, vcl::BF_TOPLEFT);
    }
    return;
  }
  if (col < 0 || col >= fColumns->Count()) return;
  TColumn* column = fColumns->GetColumn(col);
  if (!column->Showing()) return;
  if (!state.Contains(gdFixed)) {
    c->SetFont(column->Font());
    c->Brush()->SetColor(column->Color());
    if (CustomStyleActive()) {
      if (StyleElements().Contains(vcl::seFont))
        c->Font()->SetColor(vcl::StyleServices()->GetStyleFontColor(vcl::sfGridItemNormal));
      c->Brush()->SetColor(StyleElements().Contains(vcl::seClient) ? vcl::StyleServices()->GetStyleColor(vcl::scGrid)
                                                                  : Color());
    }
  }
  if (row < 0) {
    // A copy, since DrawTitleCell takes the state by reference and removes gdFixed from it.
    TGridDrawState st = state;
    DrawTitleCell(col, gridRow, rect, st, flag);
    return;
  }
  // Without data, or below the last record, the cell gets its background and no field is read.
  if (!fDataLink->Active()) {
    c->FillRect(rect);
    return;
  }
  if (row >= fDataLink->RecordCount()) {
    c->FillRect(rect);
    return;
  }
  // The field reads, the highlight test and the drawing events below work on the link's active
  // record, so it is set to the row being painted. Both ways out put it back, or painting would
  // leave the grid on another record.
  const Integer saved = fDataLink->ActiveRecord();
  fDataLink->SetActiveRecord(row);
  try {
    TField* f = column->Field();
    const String value = f ? GetCellText(gridRow, col) : String();
    const bool highlighted = IsCellHighlighted(col, row, value, state);
    if (highlighted && fDBDefaultDrawing) {
      PaintSelectedCellBackground(rect, state, aCol, aRow);
      // The highlight is already painted, so the text must not fill its background; the solid
      // brush returns after the events.
      c->Brush()->SetStyle(vcl::bsClear);
    }
    if (!Enabled()) c->Font()->SetColor(vcl::clGrayText);
    if (fDBDefaultDrawing) {
      const Integer dy = (rect.Height() - c->TextHeight(u"Wg")) / 2;
      if (highlighted) {
        const Integer dx = c->TextWidth(u" ") + 2;
        Integer left = rect.Left + dx;
        const Integer w = c->TextWidth(value);
        const TAlignment a = column->Alignment();
        // Right-aligned text starts where WriteCellText puts it, so it does not jump when the row
        // is highlighted: 100 - 6 - 30 - 3 = 61 for a text 30 wide in a cell of 100.
        if (a == taRightJustify)
          left = rect.Right - dx - w - 3;
        else if (a == taCenter)
          left = rect.Left + rect.Width() / 2 - w / 2;
        TRect clip = rect;
        clip.Right = std::min(clip.Right, ClientWidth() - HorzEdgeSize());
        c->TextRect(clip, left, rect.Top + dy, value);
      } else {
        WriteCellText(c, rect, c->TextWidth(u" ") + 2, dy, value, column->Alignment(),
                      ColumnBiDiMode(column) == vcl::bdRightToLeft && UseRightToLeftAlignment(),
                      ClientWidth() - HorzEdgeSize());
      }
    }
    // The field event comes for default columns and the column event in both modes. Both follow
    // the default text, so a handler paints over what is there.
    if (fColumns->State() == csDefault) DrawDataCell(rect, f, state);
    DrawColumnCell(rect, col, column, state);
  } catch (...) {
    fDataLink->SetActiveRecord(saved);
    c->Brush()->SetStyle(vcl::bsSolid);
    throw;
  }
  fDataLink->SetActiveRecord(saved);
  c->Brush()->SetStyle(vcl::bsSolid);
  // The focus frame is for a single current cell: it is left out when whole rows are selected, at
  // design time, under an update lock and under a style.
  if (fDBDefaultDrawing && state.Contains(gdSelected) && (fOptions.Contains(dgAlwaysShowSelection) || Focused()) &&
      !Designing() && !fOptions.Contains(dgRowSelect) && fUpdateLock == 0 && !CustomStyleActive()) {
    vcl::TCustomForm* form = vcl::GetParentForm(this);
    // Another control of the form, the cell editor included, may hold the focus; the frame then
    // stays away.
    if (form && form->ActiveControl() == this) {
      TRect f = rect;
      if (InternalDrawingStyle() == gdsThemed) f.Inflate(-1, -1);
      c->DrawFocusRect(f);
    }
  }
  (void)bothLines;
}

}  // namespace zt

namespace zt {

// =============================================================================
// [SECTION] Editing, keyboard and mouse

namespace {

// Types whose value is not plain text to type into a cell. CanModifyField lets them through only
// when the field has a handler that turns text into its value.
bool DBGridBlobLike(vcl::TFieldType t) {
  switch (t) {
    case vcl::ftBytes: case vcl::ftVarBytes: case vcl::ftBlob: case vcl::ftMemo: case vcl::ftGraphic:
    case vcl::ftFmtMemo: case vcl::ftParadoxOle: case vcl::ftDBaseOle: case vcl::ftTypedBinary:
    case vcl::ftCursor: case vcl::ftADT: case vcl::ftArray: case vcl::ftReference: case vcl::ftDataSet:
      return true;
    default:
      return false;
  }
}

}  // namespace

// More than a question: on success the data set is in edit mode and the link is marked as
// modified. Call it when a change is about to follow. The cheap refusals come before Edit, so a
// refused field leaves the data set's state alone.
bool TZVclCustomDBGrid::CanModifyField(TField* field) {
  if (fReadOnly || !fDataLink->Active() || fDataLink->ReadOnly()) return false;
  const Integer index = SelectedIndex();
  if (index >= 0 && index < fColumns->Count() && fColumns->GetColumn(index)->ReadOnly()) return false;
  if (!field || !field->CanModify()) return false;
  if (DBGridBlobLike(field->DataType()) && !field->OnSetText) return false;
  fDataLink->Edit();
  // Edit may have been turned down without an exception, so the state is asked again.
  if (!fDataLink->Editing()) return false;
  fDataLink->Modified();
  return true;
}

bool TZVclCustomDBGrid::EditorAcceptsKey(rtl::Char key) {
  TField* f = fDataLink->Active() ? SelectedField() : nullptr;
  return f && f->IsValidChar(key);
}

String TZVclCustomDBGrid::QueryEditText(Integer col, Integer) {
  String text;
  const Integer i = RawToDataColumn(col);
  if (fDataLink->Active() && i >= 0 && i < fColumns->Count())
    if (TField* f = fColumns->GetColumn(i)->Field()) text = f->Text();
  // Remembers the text the editor starts with. WriteEditTextToField compares it with the field, so
  // text left from an earlier cell cannot end up in this one.
  fEditText = text;
  return text;
}

String TZVclCustomDBGrid::QueryEditMask(Integer col, Integer) {
  const Integer i = RawToDataColumn(col);
  if (!fDataLink->Active() || i < 0 || i >= fColumns->Count()) return {};
  TField* f = fColumns->GetColumn(i)->Field();
  return f ? f->EditMask() : String();
}

Integer TZVclCustomDBGrid::QueryEditLimit() {
  TField* f = SelectedField();
  // A text field holds Size characters, fixed-length or not: the editor
  // takes no more than the field keeps.
  return f && (f->DataType() == vcl::ftString || f->DataType() == vcl::ftWideString ||
               f->DataType() == vcl::ftFixedChar || f->DataType() == vcl::ftFixedWideChar)
             ? f->Size()
             : 0;
}

// The first rule that fits wins: the button style set on the column, then a lookup list, then the
// column's pick list, then the button for nested data.
TEditStyle TZVclCustomDBGrid::QueryEditStyle(Integer, Integer) {
  // The same editor serves one cell after another, so the lookup list of an earlier cell is
  // switched off before this one is judged.
  if (auto* editor = dynamic_cast<TDBGridInplaceEdit*>(InplaceEditor())) editor->SetUseDataList(false);
  const Integer i = SelectedIndex();
  if (i < 0 || i >= fColumns->Count()) return esSimple;
  TColumn* c = fColumns->GetColumn(i);
  if (c->ButtonStyle() == cbsEllipsis) return esEllipsis;
  if (c->ButtonStyle() == cbsNone) return esSimple;
  TField* f = c->Field();
  if (!f) return esSimple;
  if (f->FieldKind() == vcl::fkLookup) {
    // The lookup list drops down when the choice can reach the key field.
    TField* key = f->DataSet() ? f->DataSet()->FindField(f->KeyFields()) : nullptr;
    const bool usable = key && key->CanModify() &&
                        !(c->AssignedValues().Contains(cvReadOnly) && c->ReadOnly()) && !f->ReadOnly() &&
                        fDataLink->Active() && !fDataLink->ReadOnly();
    if (auto* editor = dynamic_cast<TDBGridInplaceEdit*>(InplaceEditor())) editor->SetUseDataList(usable);
    return usable ? esPickList : esSimple;
  }
  if (c->HasPickList() && c->PickList()->Count() > 0 && !c->ReadOnly()) return esPickList;
  if (f->DataType() == vcl::ftReference || f->DataType() == vcl::ftDataSet) return esEllipsis;
  return esSimple;
}

// Also true when the focus is not wanted or cannot be taken, so callers carry on. False means that
// the grid asked for the focus and did not get it, for instance because another control refused to
// let go. Focus in the grid's own editor counts as success.
bool TZVclCustomDBGrid::TryAcquireFocus() {
  if (!fAcquireFocus || !CanFocus() || Designing()) return true;
  SetFocus();
  return Focused() || (InplaceEditor() && InplaceEditor()->HandleAllocated() && InplaceEditor()->Focused());
}

bool TZVclCustomDBGrid::DeletePrompt() {
  const bool many = fBookmarks->Count() > 1;
  if (!fOptions.Contains(dgConfirmDelete)) return true;
  const StringView text = many ? StringView(u"Delete all selected records?") : StringView(u"Delete record?");
  return vcl::MessageBox(HandleAllocated() ? Handle() : vcl::HWND(), text, vcl::Application->Title(),
                         vcl::MB_OKCANCEL | vcl::MB_ICONQUESTION) != vcl::IDCANCEL;
}

void TZVclCustomDBGrid::ClearSelection() {
  if (!fOptions.Contains(dgMultiSelect)) return;
  fBookmarks->Clear();
  fSelecting = false;
}

// Moves by one record, 1 or -1, and carries the selection along when Shift is held. A move without
// Shift clears the selection first. The lock lets marks and movement appear together.
void TZVclCustomDBGrid::DoSelection(bool select, Integer direction, TShiftState shift) {
  LockUpdates();
  try {
    bool selectTarget = false;
    if (fOptions.Contains(dgMultiSelect) && fDataLink->Active()) {
      if (!select || !shift.Contains(vcl::ssShift)) {
        ClearSelection();
      } else if (fSelecting) {
        const TBookmark current = fDataLink->DataSet()->GetBookmark();
        // A comparison equal to the opposite of the direction means that the move leads back to
        // the anchor, so the row being left is unmarked. With the anchor at row 5, the cursor at 7
        // and a move up, the comparison gives 1 and row 7 loses its mark.
        const Integer cmp = fDataLink->DataSet()->CompareBookmarks(current, fSelectionAnchor);
        if (cmp == -direction)
          fBookmarks->SetCurrentRowSelected(false);
        else
          selectTarget = true;
      } else {
        // The first extended move fixes the anchor at the row it starts from, and that row belongs
        // to the selection.
        fSelectionAnchor = fDataLink->DataSet()->GetBookmark();
        fBookmarks->SetCurrentRowSelected(true);
        fSelecting = true;
        selectTarget = true;
      }
    }
    fDataLink->MoveBy(direction);
    if (selectTarget) fBookmarks->SetCurrentRowSelected(true);
  } catch (...) {
    UnlockUpdates();
    throw;
  }
  UnlockUpdates();
}

// True for a new record into which nothing has been entered, neither in the data set nor in the
// editor. The callers cancel such a record or let it vanish rather than treat it as data.
bool TZVclCustomDBGrid::InsertingUntouched() {
  TDataSet* ds = fDataLink->DataSet();
  return ds->State() == vcl::dsInsert && !ds->Modified() && !fDataLink->IsModified();
}

void TZVclCustomDBGrid::NextRow(bool select, TShiftState shift) {
  TDataSet* ds = fDataLink->DataSet();
  if (InsertingUntouched()) {
    // An empty new record at the end is already the last place to go.
    if (ds->Eof()) return;
    ds->Cancel();
  } else {
    DoSelection(select, 1, shift);
  }
  // Eof is set once a move finds no further record, so pressing Down on the last one adds a new
  // record, if the grid may edit.
  if (ds->Eof() && ds->CanModify() && !fReadOnly && fOptions.Contains(dgEditing)) ds->Append();
}

void TZVclCustomDBGrid::PriorRow(bool select, TShiftState shift) {
  TDataSet* ds = fDataLink->DataSet();
  // An empty record at the end is just cancelled: that alone brings back the record before it, and
  // a further move would go one too far.
  if (InsertingUntouched() && ds->Eof() && !fDataLink->IsModified())
    ds->Cancel();
  else
    DoSelection(select, -1, shift);
}

void TZVclCustomDBGrid::TabMove(bool goForward) {
  LockUpdates();
  try {
    // The walk ends after one cycle through the data columns: back at the
    // starting column, or, from the indicator, back at the first data
    // column it reached.
    Integer stop = Col() >= fIndicatorOffset ? Col() : -1;
    Integer col = Col();
    while (ColCount() > fIndicatorOffset) {
      col += goForward ? 1 : -1;
      if (col >= ColCount()) {
        // Past the last column the walk goes on in the next record, without extending a selection.
        NextRow(false, {});
        col = fIndicatorOffset;
      } else if (col < fIndicatorOffset) {
        PriorRow(false, {});
        col = ColCount() - fIndicatorOffset;
      }
      if (col == stop) break;
      if (col >= 0 && col < ColCount() && GetTabStops(col)) {
        MoveToColumn(col, 0);
        break;
      }
      if (stop < 0 && col >= fIndicatorOffset && col < ColCount()) stop = col;
    }
  } catch (...) {
    UnlockUpdates();
    throw;
  }
  UnlockUpdates();
}

void TZVclCustomDBGrid::KeyDown(Word& key, TShiftState shift) {
  // The base class's KeyDown is not called, so the event is raised here. A handler that sets the
  // key to 0 ends the processing.
  if (OnKeyDown) OnKeyDown(this, key, shift);
  if (key == 0 || !fDataLink->Active() || !CanGridAcceptKey(key, shift)) return;
  // In a right-to-left grid the arrows are exchanged up front, so the code below can think from
  // left to right.
  if (UseRightToLeftAlignment()) {
    if (key == vcl::VK_LEFT)
      key = vcl::VK_RIGHT;
    else if (key == vcl::VK_RIGHT)
      key = vcl::VK_LEFT;
  }
  TDataSet* ds = fDataLink->DataSet();
  if (shift.Contains(vcl::ssCtrl)) {
    switch (key) {
      case vcl::VK_PRIOR: case vcl::VK_NEXT: case vcl::VK_END: case vcl::VK_HOME: case vcl::VK_UP:
      case vcl::VK_DOWN:
        ClearSelection();
        break;
      default: break;
    }
    switch (key) {
      // Goes to the first buffered row without scrolling: from active record 4 the distance is -4.
      case vcl::VK_UP: case vcl::VK_PRIOR: fDataLink->MoveBy(-fDataLink->ActiveRecord()); break;
      case vcl::VK_DOWN: case vcl::VK_NEXT:
        // Goes to the last row of the buffer: with 10 records buffered and the active one at 4 the
        // distance is 5, to record 9.
        fDataLink->MoveBy(fDataLink->BufferCount() - fDataLink->ActiveRecord() - 1);
        break;
      case vcl::VK_END: ds->Last(); break;
      case vcl::VK_HOME: ds->First(); break;
      case vcl::VK_LEFT: MoveToColumn(fIndicatorOffset, 1); break;
      case vcl::VK_RIGHT: MoveToColumn(ColCount() - 1, -1); break;
      case vcl::VK_DELETE:
        if (!fReadOnly && !ds->IsEmpty() && ds->CanModify() && DeletePrompt()) {
          // Marked rows are deleted together; without marks the current record goes.
          if (fBookmarks->Count() > 0)
            fBookmarks->Delete();
          else
            ds->Delete();
        }
        break;
      default: break;
    }
    return;
  }
  // With a single column, or with whole rows selected, there is no cell to move to sideways, so
  // Home and End go to the first and the last record.
  const bool single = fColumns->Count() <= 1 || fOptions.Contains(dgRowSelect);
  switch (key) {
    case vcl::VK_TAB:
      if (!shift.Contains(vcl::ssAlt)) TabMove(!shift.Contains(vcl::ssShift));
      break;
    case vcl::VK_ESCAPE:
      // The cell editor takes its text back first: a text its mask refused
      // is never checked again (nor named a second time) on the way out.
      if (TZVclInplaceEdit* edit = InplaceEditor(); edit && edit->IsMasked()) edit->Reset();
      // Takes back waiting text, or cancels the record's edit when none is waiting, so a second
      // Esc goes one step further than the first.
      fDataLink->Reset();
      ClearSelection();
      if (!fOptions.Contains(dgAlwaysShowEditor)) CloseEditor();
      break;
    case vcl::VK_PRIOR: ClearSelection(); fDataLink->MoveBy(-VisibleRowCount()); break;
    case vcl::VK_NEXT: ClearSelection(); fDataLink->MoveBy(VisibleRowCount()); break;
    case vcl::VK_END:
      if (single) {
        ClearSelection();
        ds->Last();
      } else {
        MoveToColumn(ColCount() - 1, -1);
      }
      break;
    case vcl::VK_HOME:
      if (single) {
        ClearSelection();
        ds->First();
      } else {
        MoveToColumn(fIndicatorOffset, 1);
      }
      break;
    case vcl::VK_LEFT:
      // When whole rows are selected the sideways arrows move between records. Passing false keeps
      // Shift from extending the selection.
      if (fOptions.Contains(dgRowSelect))
        PriorRow(false, shift);
      else
        MoveToColumn(Col() - 1, -1);
      break;
    case vcl::VK_RIGHT:
      if (fOptions.Contains(dgRowSelect))
        NextRow(false, shift);
      else
        MoveToColumn(Col() + 1, 1);
      break;
    case vcl::VK_UP: PriorRow(true, shift); break;
    case vcl::VK_DOWN: NextRow(true, shift); break;
    case vcl::VK_INSERT:
      if (ds->CanModify() && !fReadOnly && fOptions.Contains(dgEditing)) {
        ClearSelection();
        ds->Insert();
      }
      break;
    case vcl::VK_F2: SetEditorMode(true); break;
    default: break;
  }
}

void TZVclCustomDBGrid::KeyPress(rtl::Char& key) {
  // Return writes the text to the field before the base grid reacts to the key; a refused value
  // throws here, and the base does not see the key.
  if (key == u'\r') fDataLink->UpdateData();
  TZVclCustomGrid::KeyPress(key);
}

void TZVclCustomDBGrid::MouseDown(vcl::TMouseButton button, TShiftState shift, Integer x, Integer y) {
  if (!TryAcquireFocus()) return;
  if (button == vcl::mbLeft && shift.Contains(vcl::ssDouble)) {
    DblClick();
    return;
  }
  // A press on a column border starts sizing in the base grid, so it is sorted out before the cell
  // under the mouse is looked at.
  if (IsOverSizingZone(x, y)) {
    fDataLink->UpdateData();
    TZVclCustomGrid::MouseDown(button, shift, x, y);
    return;
  }
  const TGridCoord cell = MouseCoord(x, y);
  // The press missed the cells: waiting text is written, and the current cell stays.
  if (cell.X < 0 && cell.Y < 0) {
    if (fDataLink->Active() && fDataLink->Editing()) fDataLink->UpdateData();
    TZVclCustomGrid::MouseDown(button, shift, x, y);
    return;
  }
  // In a grid set up for docking the corner above the indicator is the handle by which it is
  // dragged.
  if (fDragKind == vcl::dkDock && cell.X < fIndicatorOffset && cell.Y < fTitleOffset && !Designing()) {
    BeginDrag(false);
    return;
  }
  if (TColumn* expand = nullptr; HitExpandButton(x, y, expand)) {
    expand->SetExpanded(!expand->Expanded());
    SetMouseCapture(false);
    return;
  }
  // Titles are left to the base grid, which handles moving columns and pressing titles; TitleClick
  // follows from MouseUp.
  if (cell.Y >= 0 && cell.Y < fTitleOffset &&
      (Designing() || fOptions.Contains(dgColumnResize) || fOptions.Contains(dgTitleClick))) {
    fDataLink->UpdateData();
    TZVclCustomGrid::MouseDown(button, shift, x, y);
    return;
  }
  if (!fDataLink->Active()) return;
  LockUpdates();
  try {
    fDataLink->UpdateData();
    CloseEditor();
    // Noted before the move: a click on the cell that was current already opens the editor, while
    // a first click just goes there.
    const Integer oldCol = Col(), oldRow = Row();
    if (cell.Y >= fTitleOffset && cell.Y != Row()) {
      Integer delta = cell.Y - Row();
      TDataSet* ds = fDataLink->DataSet();
      // An empty new record vanishes when it is left, so the rows behind it move up by one. A
      // click 3 rows below therefore means 2 records on, and 3 rows above an empty record at the
      // end means 2 back.
      if (InsertingUntouched()) {
        if (delta > 0)
          --delta;
        else if (ds->Eof())
          ++delta;
      }
      if (delta != 0) fDataLink->MoveBy(delta);
    }
    if (cell.X >= fIndicatorOffset && !fOptions.Contains(dgRowSelect)) MoveToColumn(cell.X, 0);
    if (button == vcl::mbLeft && fOptions.Contains(dgMultiSelect) && fDataLink->Active()) {
      // A later move with Shift starts a new anchor instead of going on from the old one.
      fSelecting = false;
      if (shift.Contains(vcl::ssCtrl)) {
        fBookmarks->SetCurrentRowSelected(!fBookmarks->CurrentRowSelected());
      } else {
        fBookmarks->Clear();
        fBookmarks->SetCurrentRowSelected(true);
      }
    }
    // The previous cell is compared by column and row; with dgAlwaysShowEditor the editor opens
    // after each left click.
    if (button == vcl::mbLeft && ((cell.X == oldCol && cell.Y == oldRow) || fOptions.Contains(dgAlwaysShowEditor)))
      OpenEditor();
    else
      RefreshEditor();
  } catch (...) {
    UnlockUpdates();
    throw;
  }
  UnlockUpdates();
}

// Gives back the column whose title lies under the mouse, which may be a parent of the column
// actually hit, and true when the point is on its expand button. The rectangle comes from
// TitleSpanRect, as it does when painting.
bool TZVclCustomDBGrid::HitExpandButton(Integer x, Integer y, TColumn*& column) {
  column = nullptr;
  const TGridCoord cell = MouseCoord(x, y);
  const Integer i = RawToDataColumn(cell.X);
  if (cell.Y < 0 || cell.Y >= fTitleOffset || cell.X < fIndicatorOffset || !fDataLink->Active() || i < 0 ||
      i >= fColumns->Count())
    return false;
  TRect r = TitleSpanRect(fColumns->GetColumn(i), cell.Y, column);
  if (!column) return false;
  const Integer arrow = vcl::GetSystemMetrics(vcl::SM_CXHSCROLL);
  if (UseRightToLeftAlignment())
    r.Right = r.Left + arrow;
  else
    r.Left = r.Right - arrow;
  return column->Expandable() && r.Contains(TPoint(x, y));
}

void TZVclCustomDBGrid::MouseUp(vcl::TMouseButton button, TShiftState shift, Integer x, Integer y) {
  // Read before the base class handles the release, because that ends the sizing.
  const TGridState state = GridState();
  TZVclCustomGrid::MouseUp(button, shift, x, y);
  if (state == gsRowSizing || state == gsColSizing) return;
  // A release over the open editor belongs to the editor and is not a click on the cell.
  if (InplaceEditor() && InplaceEditor()->HandleAllocated() && InplaceEditor()->Visible() &&
      InplaceEditor()->BoundsRect().Contains(TPoint(x, y)))
    return;
  if (button != vcl::mbLeft) return;
  const TGridCoord cell = MouseCoord(x, y);
  const Integer i = RawToDataColumn(cell.X);
  if (cell.Y < 0 || i < 0 || i >= fColumns->Count()) return;
  if (cell.Y < fTitleOffset)
    TitleClick(fColumns->GetColumn(i));
  else
    CellClick(fColumns->GetColumn(i));
}

void TZVclCustomDBGrid::DoExit() {
  if (!fReadOnly && fDataLink->Active()) {
    try {
      if (fOptions.Contains(dgCancelOnExit) && InsertingUntouched())
        fDataLink->DataSet()->Cancel();
      else
        fDataLink->UpdateData();
    } catch (...) {
      // A text the field refuses brings the focus back, so the person stays with the cell that
      // needs attention.
      SetFocus();
      throw;
    }
  }
  TZVclCustomGrid::DoExit();
}

}  // namespace zt

namespace zt {

// =============================================================================
// [SECTION] The grid's editor

// ---------------------------------------------------------------------------------
// The lookup list

void TDBLookupListBox::SetListSource(TDataSource* value) {
  // The rows are copied at once, so the list shows the data set as it was at this moment. A null
  // source empties the list.
  fListSource = value;
  LoadRows();
}

void TDBLookupListBox::LoadRows() {
  Items()->Clear();
  fKeys.clear();
  TDataSet* ds = fListSource ? fListSource->DataSet() : nullptr;
  if (!ds || !ds->Active()) return;
  TField* key = ds->FindField(fKeyField);
  // Without a list field the key itself is shown.
  TField* shown = ds->FindField(fListField.empty() ? fKeyField : fListField);
  if (!key || !shown) return;
  // The rows are read without moving the data set for its other users.
  const TBookmark mark = ds->GetBookmark();
  ds->DisableControls();
  Items()->BeginUpdate();
  try {
    for (ds->First(); !ds->Eof(); ds->Next()) {
      // The keys and the items grow together: the key at an index belongs to the line at the same
      // index, which KeyValue and SetKeyValue rely on.
      fKeys.push_back(key->AsVariant());
      Items()->Add(shown->DisplayText());
    }
    // The former record is restored while the controls are still disabled, so nobody sees the walk
    // through the rows.
    if (ds->BookmarkValid(mark)) ds->GotoBookmark(mark);
  } catch (...) {
    Items()->EndUpdate();
    ds->EnableControls();
    throw;
  }
  Items()->EndUpdate();
  ds->EnableControls();
  // A key may have been set before there were rows; it is looked up again now that they are
  // loaded.
  SetKeyValue(fKeyValue);
}

// Null when no line is selected, which CloseUp takes as no choice.
rtl::Variant TDBLookupListBox::KeyValue() const {
  const Integer i = ItemIndex();
  return i >= 0 && size_t(i) < fKeys.size() ? fKeys[size_t(i)] : rtl::Variant::Null();
}

// The value is remembered even if no row has it, so that LoadRows can try again. A null key
// selects nothing, and among equal keys the first row wins.
void TDBLookupListBox::SetKeyValue(const rtl::Variant& value) {
  fKeyValue = value;
  Integer found = -1;
  if (!value.IsNull())
    for (size_t i = 0; i < fKeys.size() && found < 0; ++i)
      if (!fKeys[i].IsNull() && fKeys[i] == value) found = Integer(i);
  SetItemIndex(found);
}

// ---------------------------------------------------------------------------------
// The grid's editor

TDBGridInplaceEdit::TDBGridInplaceEdit(vcl::TComponent* owner) : TZVclInplaceEditList(owner) {
  fLookupSource = new TDataSource(this);
}

void TDBGridInplaceEdit::CloseUp(bool accept) {
  if (!ListVisible() || !fDataList || ActiveList() != fDataList) {
    TZVclInplaceEditList::CloseUp(accept);
    return;
  }
  // Whoever holds the mouse, as an open list does, is told to let go before the list is hidden.
  if (vcl::HWND cap = vcl::GetCapture()) vcl::SendMessage(cap, vcl::WM_CANCELMODE, 0, 0);
  // Has to be read before the source is taken away below, since that empties the list and its
  // keys.
  const rtl::Variant value = fDataList->KeyValue();
  vcl::SetWindowPos(fDataList->Handle(), 0, 0, 0, 0, 0,
                    vcl::SWP_NOZORDER | vcl::SWP_NOMOVE | vcl::SWP_NOSIZE | vcl::SWP_NOACTIVATE | vcl::SWP_HIDEWINDOW);
  SetListVisible(false);
  fDataList->SetListSource(nullptr);
  fLookupSource->SetDataSet(nullptr);
  Invalidate();
  if (!accept) return;
  auto* grid = dynamic_cast<TZVclCustomDBGrid*>(Grid());
  TField* lookup = grid ? grid->SelectedField() : nullptr;
  TDataSet* ds = lookup ? lookup->DataSet() : nullptr;
  TField* key = ds ? ds->FindField(lookup->KeyFields()) : nullptr;
  // CanModifyField comes last in the test because it puts the data set into edit mode; without a
  // choice the record stays untouched.
  if (!key || value.IsNull() || !grid->CanModifyField(key)) return;
  // The choice is the key's; the lookup field follows it.
  key->SetAsVariant(value);
}

void TDBGridInplaceEdit::LoadCellContents() {
  TZVclInplaceEditList::LoadCellContents();
  if (fUseDataList) {
    // Created when a lookup cell first needs it, then kept for later cells. The editor is its
    // owner and its parent.
    if (!fDataList) {
      fDataList = new TDBLookupListBox(this);
      fDataList->SetVisible(false);
      fDataList->SetParent(this);
      fDataList->SetItemHeight(PickList()->ItemHeight());
    }
    SetActiveList(fDataList);
  }
  auto* grid = dynamic_cast<TZVclCustomDBGrid*>(Grid());
  if (!grid) return;
  const Integer i = grid->SelectedIndex();
  if (i < 0 || i >= grid->Columns()->Count()) return;
  TColumn* c = grid->Columns()->GetColumn(i);
  // The column can add read-only to what the base class decided, but not lift it.
  SetReadOnly(ReadOnly() || c->ReadOnly());
  Font()->Assign(c->Font());
  SetBiDiMode(ColumnBiDiMode(c));
}

void TDBGridInplaceEdit::DropDown() {
  if (!ListVisible() && fDataList && ActiveList() == fDataList) {
    auto* grid = dynamic_cast<TZVclCustomDBGrid*>(Grid());
    const Integer i = grid ? grid->SelectedIndex() : -1;
    TColumn* c = grid && i >= 0 && i < grid->Columns()->Count() ? grid->Columns()->GetColumn(i) : nullptr;
    TField* f = c ? c->Field() : nullptr;
    if (!f || !f->DataSet()) return;
    fDataList->SetColor(Color());
    fDataList->SetFont(Font());
    fDataList->SetStyleElements(grid->StyleElements());
    fDataList->SetRowCount(Integer(c->DropDownRows()));
    fLookupSource->SetDataSet(f->LookupDataSet());
    fDataList->SetKeyField(f->LookupKeyFields());
    fDataList->SetListField(f->LookupResultField());
    // SetListSource ends by looking up the remembered key, which would still be that of the cell
    // opened before. It is cleared first, and the present key is set once the rows are there.
    fDataList->SetKeyValue(rtl::Variant::Null());
    fDataList->SetListSource(fLookupSource);
    fDataList->SetKeyValue(f->DataSet()->FieldValues(f->KeyFields()));
    // No higher than the entries need: 7 rows allowed and 3 entries give 3, while an empty list
    // still shows one row.
    const Integer rows = std::max<Integer>(1, std::min<Integer>(fDataList->RowCount(), fDataList->Count()));
    fDataList->SetWidth(Width());
    // The rows and the list's own frame: no row is cut off or scrolled away.
    fDataList->HandleNeeded();
    // The frame is the difference between outer and inner height, which is known once the window
    // exists: 3 rows of 16 with a frame of 2 give 50.
    fDataList->SetHeight(rows * fDataList->ItemHeight() + fDataList->Height() - fDataList->ClientHeight());
    TZVclInplaceEditList::DropDown();
    return;
  }
  if (!ListVisible()) {
    auto* grid = dynamic_cast<TZVclCustomDBGrid*>(Grid());
    const Integer i = grid ? grid->SelectedIndex() : -1;
    if (grid && i >= 0 && i < grid->Columns()->Count() && ActiveList() == PickList()) {
      // The entries are copied from the column at each opening, because one pick list serves the
      // columns in turn.
      TColumn* c = grid->Columns()->GetColumn(i);
      PickList()->Items()->Assign(c->PickList());
      SetDropDownRows(Integer(c->DropDownRows()));
      SetPickListLoaded(true);
    }
  }
  TZVclInplaceEditList::DropDown();
}

void TZVclCustomDBGrid::EditButtonClick() {
  // A handler replaces the built-in reaction; without one the nested records of the selected
  // column are shown, if it has any.
  if (OnEditButtonClick)
    OnEditButtonClick(this);
  else if (SelectedIndex() >= 0 && SelectedIndex() < fColumns->Count())
    ShowPopupEditor(fColumns->GetColumn(SelectedIndex()));
}

namespace {

// The grid could take the focus once its form shows: it and its parents
// below the form are visible and enabled, and so is the form (which may
// be hidden: a closed popup form is shown again).
bool CanFocusOnceShown(vcl::TWinControl* control) {
  vcl::TCustomForm* form = vcl::GetParentForm(control);
  if (!form || !form->Enabled()) return false;
  for (vcl::TControl* c = control; c != form; c = c->Parent())
    if (!c || !c->Visible() || !c->Enabled()) return false;
  return true;
}

// The popup menu that shows over the control: its own, else its nearest
// parent's.
vcl::TPopupMenu* NearestPopupMenu(vcl::TControl* control) {
  for (vcl::TControl* c = control; c; c = c->Parent())
    if (c->PopupMenu()) return c->PopupMenu();
  return nullptr;
}

}  // namespace

void TZVclCustomDBGrid::ShowPopupEditor(TColumn* column, Integer x, Integer y) {
  auto* field = column ? dynamic_cast<vcl::TDataSetField*>(column->Field()) : nullptr;
  // Just a column bound to a nested data set has something to show here; for others the call ends
  // without effect.
  if (!field || !field->NestedDataSet()) return;
  TDataSet* nested = field->NestedDataSet();
  for (Integer i = 0; i < ComponentCount(); ++i) {
    auto* shown = dynamic_cast<TZVclCustomDBGrid*>(Components(i));
    if (shown && shown->DataSource() && shown->DataSource()->DataSet() == nested && CanFocusOnceShown(shown)) {
      if (auto* form = dynamic_cast<vcl::TCustomForm*>(shown->Parent()))
        form->Show();
      else
        shown->Parent()->Show();
      shown->SetFocus();
      return;
    }
  }
  // Made from the class of this grid, so a descendant's popup is of the same kind, and owned by
  // it, which is how FreePopupGrids and the search above find it again.
  auto* popup = static_cast<TZVclCustomDBGrid*>(vcl::TComponentClass(ClassType()).Create(this));
  try {
    auto* source = new TDataSource(popup);
    source->SetDataSet(nested);
    nested->CheckBrowseMode();
    popup->SetDataSource(source);
    popup->Columns()->SetState(fColumns->State());
    // A first column with child fields is opened at once, so its parts are visible from the start.
    if (popup->Columns()->Count() > 0) popup->Columns()->GetColumn(0)->SetExpanded(true);
    popup->SetVisible(false);
    popup->SetFloatingDockSiteClass(vcl::TCustomFormClass::Of<vcl::TCustomDockForm>());
    TPoint at = ClientToScreen(CellRect(Col(), Row()).TopLeft());
    // Each coordinate left at kNoPopupPosition keeps the corner of the current cell.
    if (x != kNoPopupPosition) at.X = x;
    if (y != kNoPopupPosition) at.Y = y;
    vcl::TCustomForm* form =
        vcl::ManualFloat(popup, popup->FloatingDockSiteClass(), rtl::Bounds(at.X, at.Y, Width(), Height()));
    form->SetBiDiMode(BiDiMode());
    // The looks first: the fonts and options decide the columns' widths,
    // which the form's width follows.
    popup->SetColor(Color());
    popup->SetCursor(Cursor());
    popup->SetEnabled(Enabled());
    popup->SetFixedColor(FixedColor());
    popup->SetFont(Font());
    popup->SetDBOptions(fOptions);
    popup->SetPopupMenu(NearestPopupMenu(this));
    popup->SetTitleFont(TitleFont());
    // As wide as the columns when they fit in half the screen (the grid's
    // frame beside them, so that the last one shows whole), else a quarter
    // of the screen; a quarter of the screen high.
    const Integer right = popup->CellRect(popup->ColCount() - 1, 0).Right;
    const bool fits = right > 0 && right < vcl::Screen->Width() / 2;
    if (fits)
      form->SetClientWidth(right + popup->Width() - popup->ClientWidth());
    else
      form->SetWidth(vcl::Screen->Width() / 4);
    form->SetHeight(vcl::Screen->Height() / 4);
    popup->SetAlign(vcl::alClient);
    // The dock kind is also what marks the grid as a popup: FreePopupGrids frees the owned grids
    // that have it.
    popup->SetDragKind(vcl::dkDock);
    popup->SetVisible(true);
    form->Show();
    // A vertical bar the nested records need shows only now: the form
    // widens by what it covers.
    if (fits && popup->ClientWidth() < right) form->SetClientWidth(form->ClientWidth() + right - popup->ClientWidth());
  } catch (...) {
    // The data source is owned by the popup and goes with it.
    rtl::FreeObject(popup);
    throw;
  }
}

void TZVclCustomDBGrid::DoStartDrag(vcl::TDragObject*& dragObject) {
  TZVclCustomGrid::DoStartDrag(dragObject);
  // An object supplied by a handler is left alone. Otherwise the grid makes one and stays its
  // owner, which is why the destructor ends a drag still under way.
  if (dragObject || fDragKind != vcl::dkDock) return;
  fDockDrag = std::make_unique<vcl::TDragDockObject>(this);
  dragObject = fDockDrag.get();
}

void TZVclCustomDBGrid::FreePopupGrids() {
  // Runs from the end, and the index is tested again, because freeing one popup may take other
  // components with it.
  for (Integer i = ComponentCount() - 1; i >= 0; --i) {
    if (i >= ComponentCount()) continue;
    auto* popup = dynamic_cast<TZVclCustomDBGrid*>(Components(i));
    if (popup && popup->DragKind() == vcl::dkDock) rtl::FreeObject(popup);
  }
}

void TDBGridInplaceEdit::DoEditButtonClick() {
  if (auto* grid = dynamic_cast<TZVclCustomDBGrid*>(Grid())) grid->EditButtonClick();
}

}  // namespace zt
