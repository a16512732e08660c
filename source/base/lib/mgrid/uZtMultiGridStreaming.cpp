/*
 * Describes the multi grid and its column classes to the component stream: for each class a table
 * ties property and event names to getters, setters or data members, along with the defaults that
 * decide what is left out on writing. One table serves the grid, and a base table serves the
 * shared column properties, on which each kind of column builds its own. Enumerated values cross
 * as Int64, with static type infos supplying their names. Initialize fills the tables, ancestors
 * before descendants, and Finalize removes them in the opposite order.
 */
#include "base/lib/mgrid/uZtMultiGridStreaming.h"

#include <type_traits>
#include <typeinfo>
#include <utility>

#include "base/lib/mgrid/uZtMultiGrid.h"
#include "platform/graphics/GfxImageList.h"
#include "platform/rtl/RtlTypInfo.h"
#include "platform/db/DbDataLinks.h"

namespace zt::mg {

namespace {

// The names carry no numbers, so their order has to agree with the option enumeration: goHeaders
// stands at position 0 and goClearHighlightRowOnLostFocus at 15. A new option needs its name at
// the matching place. The info is a function static, built on the first call, so the pointer
// returned stays good for later calls.
rtl::PTypeInfo MultiGridOptionType() {
  static const rtl::TTypeInfo info = rtl::MakeEnumTypeInfo(
      u"TZtMultiGridOption",
      {u"goHeaders", u"goGap", u"goFixRowLines", u"goFixColLines", u"goRowLines", u"goColLines", u"goAllowDelete",
       u"goAllowInsert", u"goAllowAppend", u"goAllowEdit", u"goAlwaysShowEditor", u"goAlwaysShowSelection",
       u"goCancelOnExit", u"goMultiSelect", u"goRepaintAllLines", u"goClearHighlightRowOnLostFocus"});
  return &info;
}

// The set's info is built from the pointer to its element's info. Because that call finishes
// first, the element's static is constructed earlier and so destroyed later than this one.
rtl::PTypeInfo MultiGridOptionsType() {
  static const rtl::TTypeInfo info = rtl::MakeSetTypeInfo(u"TZtMultiGridOptions", MultiGridOptionType());
  return &info;
}

// Both strings and order matter here: the names are what the type info knows the kinds by, and
// RegisterEditingKind casts the ordinal straight to the enumeration.
rtl::PTypeInfo MultiGridColumnKindType() {
  static const rtl::TTypeInfo info =
      rtl::MakeEnumTypeInfo(u"TZtGridColumtKind", {u"ckText", u"ckLookup", u"ckCombo", u"ckUser"});
  return &info;
}

rtl::PTypeInfo MultiGridButtonStyleType() {
  static const rtl::TTypeInfo info =
      rtl::MakeEnumTypeInfo(u"TZtColumnButtonStyle", {u"cbsAuto", u"cbsEllipsis", u"cbsNone"});
  return &info;
}

// Each Default or Stored in a chain belongs to the property named just before it, so a new
// property must not be put between a property and its default.
void RegisterMultiGridTable() {
  using G = TZtMultiGrid;
  rtl::TPublishedClass<G> table = rtl::RegisterPublishedClass<G, vcl::TCustomControl>();
  // The option set has no plain integer getter, so two lambdas turn it into its bits and back.
  // Loading ends in SetOptions with the whole set at once, not option by option.
  table.Property(u"DataSource", &G::DataSource, &G::SetDataSource)
      .Property(
          u"Options", [](G* g) { return Int64(g->Options().Bits()); },
          [](G* g, Int64 v) { g->SetOptions(TZtMultiGridOptions::FromBits(rtl::UInt64(v))); },
          MultiGridOptionsType())
      .Property(u"BorderStyle", &G::BorderStyle, &G::SetBorderStyle)
      .Default(vcl::bsNone)
      .Property(u"GapSize", &G::GapSize, &G::SetGapSize)
      .Default(12)
      .Property(u"ReadOnly", &G::ReadOnly, &G::SetReadOnly)
      .Default(false)
      .Property(u"DefaultLayout", &G::DefaultLayout, &G::SetDefaultLayout)
      .Property(u"Images", &G::Images, &G::SetImages)
      .Property(u"ImageFieldName", &G::ImageFieldName, &G::SetImageFieldName)
      .Property(u"InfoGridPanel", &G::InfoGridPanel, &G::SetInfoGridPanel);
  // Events are bound to the data member given as template argument, without getter or setter, so
  // loading one runs no code of the grid.
  table.FieldProperty<&G::OnLayoutsChange>(u"OnLayoutsChange");
  table.FieldProperty<&G::OnLayoutsChanged>(u"OnLayoutsChanged");
  table.FieldProperty<&G::OnCellChange>(u"OnCellChange");
  table.FieldProperty<&G::OnLayoutIndexNeeded>(u"OnLayoutIndexNeeded");
  table.FieldProperty<&G::OnGetCellFontProps>(u"OnGetCellFontProps");
  table.FieldProperty<&G::OnGetCellAlignment>(u"OnGetCellAlignment");
  table.FieldProperty<&G::OnGetCellDecimalPlaces>(u"OnGetCellDecimalPlaces");
  table.FieldProperty<&G::OnGetBoundaryValues>(u"OnGetBoundaryValues");
  table.FieldProperty<&G::OnGetColumnReadOnly>(u"OnGetColumnReadOnly");
  table.FieldProperty<&G::OnAfterDelete>(u"OnAfterDelete");
  // These handlers are members of the control base classes and are listed here to be published for
  // the grid.
  table.FieldProperty<&vcl::TWinControl::OnEnter>(u"OnEnter");
  table.FieldProperty<&vcl::TWinControl::OnExit>(u"OnExit");
  table.FieldProperty<&vcl::TWinControl::OnKeyDown>(u"OnKeyDown");
  table.FieldProperty<&vcl::TWinControl::OnKeyPress>(u"OnKeyPress");
  table.FieldProperty<&vcl::TWinControl::OnKeyUp>(u"OnKeyUp");
  table.FieldProperty<&vcl::TControl::OnDblClick>(u"OnDblClick");
  table.FieldProperty<&G::OnSelectFirstColumn>(u"OnSelectFirstColumn");
  table.FieldProperty<&G::OnGetBackgroundCellColor>(u"OnGetBackgroundCellColor");
  table.FieldProperty<&G::OnGetBackgroundColor>(u"OnGetBackgroundColor");
}

// What every published column publishes: its place, size, caption and
// field, and the events of its texts.
void RegisterColumnBase() {
  using C = TZtMultiGridCustomColumn;
  // Width and Height are read through StoredWidth and StoredHeight but written through the
  // ordinary setters, so a size the column only has for the moment is not what the stream gets.
  rtl::TPublishedClass<C> base = rtl::RegisterPublishedClass<C, vcl::TComponent>();
  base.Property(u"Caption", &C::Caption, &C::SetCaption)
      .Property(u"Hint", &C::Hint, &C::SetHint)
      .Property(u"Width", &C::StoredWidth, &C::SetWidth)
      .Default(100)
      .Property(u"Height", &C::StoredHeight, &C::SetHeight)
      .Default(19)
      .Property(u"Layout", &C::Layout, &C::SetLayout)
      .Property(u"Line", &C::Line, &C::SetLine)
      .Property(u"Order", &C::Order, &C::SetOrder)
      .Property(u"Elastic", &C::Elastic, &C::SetElastic)
      .Property(u"FieldName", &C::FieldName, &C::SetFieldName)
      .Property(u"ReadOnly", &C::ReadOnly, &C::SetReadOnly)
      .Property(u"Visible", &C::Visible, &C::SetVisible)
      .Default(true);
  base.FieldProperty<&C::OnGetTextEvent>(u"OnGetTextEvent");
  base.FieldProperty<&C::OnSetTextEvent>(u"OnSetTextEvent");
  base.FieldProperty<&C::OnHeaderClick>(u"OnHeaderClick");
  base.FieldProperty<&C::IsValidCharEvent>(u"IsValidCharEvent");
  base.FieldProperty<&C::OnChangeEvent>(u"OnChangeEvent");
  base.FieldProperty<&C::OnDataChangeEvent>(u"OnDataChangeEvent");
  base.FieldProperty<&C::OnCompletionEvent>(u"OnCompletionEvent");
}

// The parameter is auto& so that tables of different column classes fit: the accessors belong to
// the common column base, which these classes share.
void RegisterComplete(auto& table) {
  using C = TZtMultiGridCustomColumn;
  table.Property(u"Complete", &C::Complete, &C::SetComplete).Default(false);
}

// What the plain and the roll columns publish besides: their editing kind
// and its list, and the user action's events.
template <class T>
void RegisterEditingKind(rtl::TPublishedClass<T>& table) {
  using C = TZtMultiGridCustomColumn;
  // Kind and ButtonStyle pass through lambdas because the stream deals in Int64; their defaults
  // are cast the same way so that both sides of the comparison are ordinals.
  table.Property(u"AutoSize", &C::AutoSize, &C::SetAutoSize)
      .Default(false)
      .Property(
          u"Kind", [](C* c) { return Int64(c->Kind()); },
          [](C* c, Int64 v) { c->SetKind(TZtGridColumtKind(v)); }, MultiGridColumnKindType())
      .Default(Int64(ckText))
      .Property(
          u"ButtonStyle", [](C* c) { return Int64(c->ButtonStyle()); },
          [](C* c, Int64 v) { c->SetButtonStyle(TZtColumnButtonStyle(v)); }, MultiGridButtonStyleType())
      .Default(Int64(cbsAuto));
  RegisterComplete(table);
  // HasPickList is asked first, so for a column without a list PickList is not called at all while
  // deciding whether to store it.
  table.Property(u"DropDownRows", &C::DropDownRows, &C::SetDropDownRows)
      .Default(7)
      .Property(u"PickList", &C::PickList, &C::SetPickList)
      .Stored([](C* c) { return c->HasPickList() && c->PickList()->Count() > 0; });
  // The word template is needed because the table's type depends on T; without it the compiler
  // would read the angle bracket as a comparison.
  table.template FieldProperty<&C::OnRefreshColumnText>(u"OnRefreshColumnText");
  table.template FieldProperty<&C::OnAllowUserAction>(u"OnAllowUserAction");
  table.template FieldProperty<&C::OnUserActionEvent>(u"OnUserActionEvent");
}

// The kinds with words, dates and durations of their own publish less: a
// stream cannot give the Boolean column another kind, list or words, nor
// the date and duration columns a list.
void RegisterColumnTables() {
  using C = TZtMultiGridCustomColumn;
  // The base table comes first since the registrations below name this class as their ancestor;
  // the custom roll column likewise precedes the roll column.
  RegisterColumnBase();
  using P = TZtMultiGridColumn;
  rtl::TPublishedClass<P> plain = rtl::RegisterPublishedClass<P, C>();
  RegisterEditingKind(plain);
  using B = TZtMultiGridBooleanColumn;
  rtl::TPublishedClass<B> flag = rtl::RegisterPublishedClass<B, C>();
  // Width is named again with the same accessors only to change the default: a Boolean column 50
  // wide writes no width, while one 100 wide does, the reverse of the other columns.
  flag.Property(u"Width", &C::StoredWidth, &C::SetWidth).Default(50);
  flag.FieldProperty<&C::OnUserActionEvent>(u"OnUserActionEvent");
  using D = TZtMultiGridDateColumn;
  rtl::TPublishedClass<D> date = rtl::RegisterPublishedClass<D, C>();
  RegisterComplete(date);
  date.Property(u"ShowTime", &D::ShowTime, &D::SetShowTime).Default(false);
  using T = TZtMultiGridNumericTimeColumn;
  rtl::TPublishedClass<T> time = rtl::RegisterPublishedClass<T, C>();
  RegisterComplete(time);
  time.Property(u"EditMask", &T::EditMask, &T::SetEditMask);
  using L = TZtMultiGridLookupColumn;
  rtl::TPublishedClass<L> lookup = rtl::RegisterPublishedClass<L, C>();
  lookup.Property(u"Values", &L::Values, &L::SetValues)
      .Property(u"TextFromField", &L::TextFromField, &L::SetTextFromField)
      .Default(false)
      .Property(u"RefreshValuesInGetText", &L::RefreshValuesInGetText, &L::SetRefreshValuesInGetText)
      .Default(false);
  lookup.FieldProperty<&C::OnUserActionEvent>(u"OnUserActionEvent");
  lookup.FieldProperty<&C::OnRefreshColumnText>(u"OnRefreshColumnText");
  lookup.FieldProperty<&L::OnGetValues>(u"OnGetValues");
  // The roll column's own text field is written, not the one it reads:
  // an empty one asks the roll of the class for its default.
  using R = TZtMultiGridCustomRollColumn;
  rtl::TPublishedClass<R> roll = rtl::RegisterPublishedClass<R, C>();
  RegisterEditingKind(roll);
  roll.Property(u"Parameters", &R::Parameters, &R::SetParameters)
      .Property(u"TextField", &R::OwnTextField, &R::SetTextField)
      .Default(String(u"Code"))
      .Property(u"CallGetTextEvent", &R::CallGetTextEvent, &R::SetCallGetTextEvent)
      .Default(false);
  roll.FieldProperty<&R::OnAfterLoadRoll>(u"OnAfterLoadRoll");
  roll.FieldProperty<&R::OnBeforeValidate>(u"OnBeforeValidate");
  roll.FieldProperty<&R::OnAfterValidate>(u"OnAfterValidate");
  roll.FieldProperty<&R::OnCheckClassID>(u"OnCheckClassID");
  // These accessors are members of the custom roll column but are published only here, so another
  // descendant of that class does not stream them unless its own table names them.
  rtl::RegisterPublishedClass<TZtMultiGridRollColumn, R>()
      .Property(u"ClassID", &R::ClassID, &R::SetClassID)
      .Property(u"ForcedField", &R::ForcedField, &R::SetForcedField)
      .Property(u"SecurityMask", &R::SecurityMask, &R::SetSecurityMask);
}

}  // namespace

// Has to run before a grid or column is streamed. It keeps no note of an earlier run, so each call
// should be paired with one of the finalizer.
void InitializeZtMultiGridStreaming() {
  RegisterMultiGridTable();
  RegisterColumnTables();
}

// Must list each class registered above: a column class added there needs its typeid here too,
// placed before its ancestor.
void FinalizeZtMultiGridStreaming() {
  // The loop goes over pointers because std::type_info cannot be copied into a list; the objects
  // themselves last as long as the program.
  for (const std::type_info* c :
       {&typeid(TZtMultiGridRollColumn), &typeid(TZtMultiGridCustomRollColumn), &typeid(TZtMultiGridLookupColumn),
        &typeid(TZtMultiGridNumericTimeColumn), &typeid(TZtMultiGridDateColumn), &typeid(TZtMultiGridBooleanColumn),
        &typeid(TZtMultiGridColumn), &typeid(TZtMultiGridCustomColumn), &typeid(TZtMultiGrid)})
    rtl::UnregisterPublishedClass(*c);
}

}  // namespace zt::mg
