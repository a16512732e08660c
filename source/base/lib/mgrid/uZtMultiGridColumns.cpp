// The multi grid's columns, its row cache, its colours, its data link and
// the settings string (the grid itself is in uZtMultiGrid.cpp).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

#include "base/lib/Core/iZtSite.h"
#include "base/lib/Core/uCoreFunc.h"
#include "base/lib/cmpl/uObjectDataSet.h"
#include "base/lib/mgrid/uZtInplaceEdit.h"
#include "base/lib/mgrid/uZtMultiGrid.h"
#include "platform/classes/ClassesFiler.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlDateTime.h"
#include "platform/rtl/RtlFloat.h"
#include "platform/rtl/RtlLocale.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclForms.h"
#include "zt/zcl/iDPIScaling.h"
#include "zt/zcl/uHelperTControl.h"
#include "zt/zcl/uZCLFunc.h"
#include "zt/zcl/uZCLPopupWindow.h"
#include "zt/zcl/uZCLDBGrid.h"
#include "zt/zrl/iAppContext.h"
#include "zt/zrl/iDateTime.h"
#include "zt/zrl/iFormatSettings.h"
#include "zt/zrl/uError.h"
#include "zt/zrl/uFunc.h"

namespace zt::mg {

namespace {

// Spaces and tabs removed from either end; line breaks and other control
// characters stay.
String ZtMgTrimSpacesAndTabs(StringView s) {
  // On a text of blanks only, the first loop carries b up to e, so the second loop stops at once
  // and the result is empty.
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == u' ' || s[b] == u'\t')) ++b;
  while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t')) --e;
  return String(s.substr(b, e - b));
}

// A value within 0 .. `highest`: a layout, line or order number the grid
// can lay out, a width or height it can draw.
Integer ZtMgBounded(Integer value, Integer highest) {
  // The check throws before a setter has stored anything, so a refused value leaves the column as
  // it was.
  if (value < 0 || value > highest) throw rtl::EPropertyError(rtl::SInvalidPropertyValue);
  return value;
}
Integer ZtMgPlace(Integer value) { return ZtMgBounded(value, ZtMultiGridMaxPlace); }

}  // namespace

// --- unit routines -------------------------------------------------------------------------

String ZtNormalizeFloatText(StringView text) {
  // Turns typed text into what the float parser reads with the current separators. With a decimal
  // comma and a space between thousands, "1 234.5" loses the space and then has its point turned
  // into a comma: "1234,5". A point or comma is left unconverted when either serves as the
  // thousand separator, because it could then be a grouping mark. Blank text becomes "0" and a
  // lone minus "-0", so both parse as numbers.
  const rtl::TFormatSettings fs = ZRLFormatSettings::New();
  String r = ZtMgTrimSpacesAndTabs(text);
  if (fs.ThousandSeparator != fs.DecimalSeparator) r.erase(std::remove(r.begin(), r.end(), fs.ThousandSeparator), r.end());
  if (fs.DecimalSeparator != u'.' && fs.ThousandSeparator != u'.') std::replace(r.begin(), r.end(), u'.', fs.DecimalSeparator);
  if (fs.DecimalSeparator != u',' && fs.ThousandSeparator != u',') std::replace(r.begin(), r.end(), u',', fs.DecimalSeparator);
  if (r.empty()) return u"0";
  if (r == u"-") return u"-0";
  return r;
}

// Measures on a throwaway bitmap with the grid's font, so the grid needs no window yet. The
// padding is the width of one X but at least 10 pixels; without a grid there is no font to measure
// with and the answer is a flat 10.
Integer ZtPaddedTextWidth(TZtMultiGrid* grid, StringView text) {
  if (!grid) return 10;
  vcl::TBitmap measure(1, 1);
  vcl::TCanvas* c = measure.Canvas();
  c->Font()->Assign(grid->Font());
  return c->TextWidth(text) + std::max<Integer>(10, c->TextWidth(u"X"));
}

// --- TZtMultiGridCustomColumn ------------------------------------------------------------------

TZtMultiGridCustomColumn::TZtMultiGridCustomColumn(vcl::TComponent* owner)
    : vcl::TComponent(owner), fColumnLink(std::make_unique<TZtFieldDataLink>()) {
  fColumnLink->OnDataChange = rtl::MethodOf<&TZtMultiGridCustomColumn::LinkData>(this);
  fColumnLink->OnUpdateData = rtl::MethodOf<&TZtMultiGridCustomColumn::LinkUpdate>(this);
  fColumnLink->OnActiveChange = rtl::MethodOf<&TZtMultiGridCustomColumn::LinkActive>(this);
}

// The first call gives the column a private copy of the settings. From then on FormatSettingsInUse
// returns that copy, and a later change of the shared settings no longer reaches this column
// there.
rtl::TFormatSettings& TZtMultiGridCustomColumn::ColumnFormatSettings() {
  if (!fFS) fFS = std::make_unique<rtl::TFormatSettings>(ZRLFormatSettings::New());
  return *fFS;
}

const rtl::TFormatSettings& TZtMultiGridCustomColumn::FormatSettingsInUse() const {
  return fFS ? *fFS : ZRLFormatSettings::Current();
}

// The destroying state is set first, so that RefreshText and LinkDataChanged raise no events for a
// column that is going. Errors while leaving the grid are swallowed, since a destructor must not
// throw.
TZtMultiGridCustomColumn::~TZtMultiGridCustomColumn() {
  Destroying();
  try {
    SetParentComponent(nullptr);
  } catch (...) {
  }
  // Repeated here for the case where leaving the grid threw before BindDataLink could cut the
  // source.
  fColumnLink->SetDataSource(nullptr);
}

// Moves the column between grids and always ends by binding the data link to the result. Null
// means no grid; any other component that is not a multi grid is refused before anything changes.
void TZtMultiGridCustomColumn::SetParentComponent(vcl::TComponent* value) {
  auto* grid = dynamic_cast<TZtMultiGrid*>(value);
  if (value && !grid) throw ZtError::Create(5400, SZtMultiGridNotGrid, esFatal);
  if (fAsideGrid) {
    // Set aside by this grid: it stays so; leaving it (for another grid or
    // none) takes it out of the grid's hidden columns.
    if (grid == fAsideGrid) {
      BindDataLink();
      return;
    }
    fAsideGrid->TakeBack(this);
  }
  if (grid != fGrid) {
    // The old grid is told while fGrid still points to it, and the new one only once fGrid points
    // to it, so each finds itself as the column's grid during its call.
    if (fGrid) fGrid->DetachColumn(this);
    fGrid = grid;
    if (fGrid) fGrid->AttachColumn(this);
  }
  BindDataLink();
}

// A column set aside has no fGrid but still reports the grid that holds it.
vcl::TComponent* TZtMultiGridCustomColumn::GetParentComponent() const {
  return fGrid ? fGrid : fAsideGrid;
}

// Only now does BindDataLink look the field up, because the inherited call has ended the loading
// state. A read error passes unchanged; any other exception is turned into one that names the
// column.
void TZtMultiGridCustomColumn::Loaded() {
  vcl::TComponent::Loaded();
  // The field is looked up in the data source the read left the grid with.
  try {
    BindDataLink();
  } catch (const vcl::EComponentReadError&) {
    throw;
  } catch (const rtl::Exception& e) {
    RefuseReadField(e.Message());
  }
  // ReadOnly() counts the field's own flag too, so a column whose field is read-only at this
  // moment is kept read-only by every later UpdateReadOnly.
  fReadOnlyBackup = ReadOnly();
}

// Without an open data set or a field name there is nothing to check, and the method returns
// quietly. Otherwise FieldByName serves as the test, since it throws on an unknown name.
void TZtMultiGridCustomColumn::CheckReadField() {
  vcl::TDataSet* ds = fGrid && fGrid->DataSource() ? fGrid->DataSource()->DataSet() : nullptr;
  if (!ds || !ds->Active() || fFieldName.empty()) return;
  try {
    ds->FieldByName(fFieldName);
  } catch (const rtl::Exception& e) {
    RefuseReadField(e.Message());
  }
}

// Does not return. For a column named colDate the message starts with "Error reading
// colDate.FieldName:"; an unnamed column is shown by its class name.
void TZtMultiGridCustomColumn::RefuseReadField(const String& why) {
  const String where = Name().empty() ? String(ClassName()) : Name();
  throw vcl::EComponentReadError(rtl::Format(u"Error reading %s.FieldName: %s", {where, why}));
}

void TZtMultiGridCustomColumn::Changed() {
  if (fGrid) fGrid->ColumnChanged(this);
}

// For a hidden column the width is also put in fSaveWidth, because SetVisible(true) and the
// settings writer take it from there.
void TZtMultiGridCustomColumn::SetWidth(Integer value) {
  if (ZtMgBounded(value, ZtMultiGridMaxExtent) == fWidth) return;
  fWidth = value;
  if (!fVisible) fSaveWidth = value;
  Changed();
}

// The stored height is returned as it is while designing, loading or without a window. Otherwise
// exactly 19 gives way to the grid's default text height, and the result is raised to at least one
// row of the font: a stored 30 with a font row of 34 gives 34.
Integer TZtMultiGridCustomColumn::Height() const {
  if (!fGrid || ComponentState().Contains(vcl::csDesigning) || ComponentState().Contains(vcl::csLoading) ||
      !fGrid->HandleAllocated())
    return fHeight;
  const Integer h = fHeight == 19 ? fGrid->DefaultTextHeight() : fHeight;
  return std::max(h, fGrid->FontRowHeight());
}

void TZtMultiGridCustomColumn::SetHeight(Integer value) {
  if (ZtMgBounded(value, ZtMultiGridMaxExtent) == fHeight) return;
  fHeight = value;
  Changed();
}

void TZtMultiGridCustomColumn::SetLayout(Integer value) {
  if (ZtMgPlace(value) == fLayout) return;
  fLayout = value;
  Changed();
}

void TZtMultiGridCustomColumn::SetLine(Integer value) {
  if (ZtMgPlace(value) == fLine) return;
  fLine = value;
  Changed();
}

void TZtMultiGridCustomColumn::SetOrder(Integer value) {
  if (ZtMgPlace(value) == fOrder) return;
  fOrder = value;
  Changed();
}

// Elastic and auto size exclude each other: switching elastic on clears auto size here, and
// SetAutoSize turns a request into false while the column is elastic. Switching elastic off does
// not bring auto size back.
void TZtMultiGridCustomColumn::SetElastic(bool value) {
  if (value == fElastic) return;
  fElastic = value;
  if (value) fAutoSize = false;
  Changed();
}

void TZtMultiGridCustomColumn::SetAutoSize(bool value) {
  if (fElastic) value = false;
  if (value == fAutoSize) return;
  fAutoSize = value;
  Changed();
}

// Hiding parks the width and sets it to 0, showing brings it back: a column of 80 has fSaveWidth
// 80 and fWidth 0 while hidden. The early return matters, as hiding twice would park the 0 and
// lose the 80.
void TZtMultiGridCustomColumn::SetVisible(bool value) {
  if (value == fVisible) return;
  fVisible = value;
  if (value) {
    fWidth = fSaveWidth;
  } else {
    fSaveWidth = fWidth;
    fWidth = 0;
  }
  Changed();
}

// This getter has a side effect: with auto size on, it raises the widest text seen so far to fit
// the caption. It never lowers that maximum.
String TZtMultiGridCustomColumn::Caption() {
  if (fAutoSize) fMaxTextWidth = std::max(fMaxTextWidth, ZtPaddedTextWidth(fGrid, ZtMgTrimSpacesAndTabs(fCaption)));
  return fCaption;
}

void TZtMultiGridCustomColumn::SetCaption(StringView value) {
  if (value == fCaption) return;
  fCaption = String(value);
  // The maximum starts again from the new caption, dropping what MeasureText gathered from cell
  // texts; those count again the next time they are read.
  if (fAutoSize) fMaxTextWidth = ZtPaddedTextWidth(fGrid, fCaption);
  Changed();
}

void TZtMultiGridCustomColumn::SetHint(StringView value) {
  if (value == fHint) return;
  fHint = String(value);
  Changed();
}

// With the link inactive the name is only stored, and LinkActiveChanged looks it up when the data
// set opens. During loading BindDataLink keeps the link without a name.
void TZtMultiGridCustomColumn::SetFieldName(StringView value) {
  if (value == fFieldName) return;
  fFieldName = String(value);
  // While a stream is read, the grid may yet get another data source:
  // the name is looked up once it is read (Loaded).
  if (ComponentState().Contains(vcl::csLoading)) BindDataLink();
  else if (fColumnLink->Active()) fColumnLink->SetFieldName(fFieldName);
  Changed();
}

void TZtMultiGridCustomColumn::SetKind(TZtGridColumtKind value) {
  if (value == fKind) return;
  fKind = value;
  Changed();
}

bool TZtMultiGridCustomColumn::ReadOnly() const {
  if (fReadOnly) return true;
  TField* f = Field();
  return f && f->ReadOnly();
}

// Creates the list on first use, so callers get no null. Code that only wants to know whether
// there is a list tests fPickList instead, as CompleteText does.
rtl::TStrings* TZtMultiGridCustomColumn::PickList() {
  if (!fPickList) fPickList = std::make_unique<rtl::TStringList>();
  return fPickList.get();
}

// The strings are copied and the caller keeps its own list. Null frees the column's list, so a
// pointer obtained earlier from PickList() must not be used afterwards.
void TZtMultiGridCustomColumn::SetPickList(rtl::TStrings* value) {
  if (!value) {
    fPickList.reset();
    return;
  }
  PickList()->Assign(value);
}

TField* TZtMultiGridCustomColumn::Field() const { return fColumnLink->Field(); }

TRect TZtMultiGridCustomColumn::GetBoundsRect() const {
  return TRect(fLeft, fTop, fLeft + fWidth, fTop + Height());
}

// The caption goes in before the width, because DefaultWidthForField measures the caption when the
// grid shows headers. An unknown field name changes nothing, as FindField returns null instead of
// throwing.
void TZtMultiGridCustomColumn::LoadFieldDefaults() {
  vcl::TDataSource* ds = fColumnLink->DataSource();
  if (!ds || !ds->DataSet()) return;
  if (TField* f = ds->DataSet()->FindField(fFieldName)) {
    SetCaption(f->DisplayName());
    SetWidth(DefaultWidthForField(f));
  }
}

// Room for DisplayWidth zeros in the grid's font plus 4 pixels, and 20 more for a column that is
// not plain text. With 10 characters of 7 pixels a text column gets 74 and another kind 94, unless
// a visible header needs more. The cap keeps the result within what SetWidth accepts.
Integer TZtMultiGridCustomColumn::DefaultWidthForField(TField* field) {
  if (!fGrid) return 64;
  if (!field) return 100;
  vcl::TBitmap measure(1, 1);
  vcl::TCanvas* c = measure.Canvas();
  c->Font()->Assign(fGrid->Font());
  Integer w = (fKind != ckText ? 16 + 4 : 0) + field->DisplayWidth() * c->TextWidth(u"0") + 4;
  if (fGrid->Options().Contains(goHeaders)) w = std::max(w, c->TextWidth(fCaption) + 4);
  return std::min(w, ZtMultiGridMaxExtent);
}

// Once loading is over, the source is set before the name, since the name can only be looked up in
// the data set of that source.
void TZtMultiGridCustomColumn::BindDataLink() {
  if (ComponentState().Contains(vcl::csLoading)) {
    // Unbound until it is read: neither the name nor the source is sure.
    fColumnLink->SetFieldName(u"");
    fColumnLink->SetDataSource(fGrid ? fGrid->DataSource() : nullptr);
    return;
  }
  if (fGrid) {
    fColumnLink->SetDataSource(fGrid->DataSource());
    fColumnLink->SetFieldName(fFieldName);
  } else {
    fColumnLink->SetDataSource(nullptr);
  }
}

void TZtMultiGridCustomColumn::RefreshText() {
  if (!ComponentState().Contains(vcl::csDestroying) && OnRefreshColumnText) OnRefreshColumnText(this);
}

// A field name assigned while the data set was closed is looked up here when it opens. The open
// editor is refreshed after that, so it reads from the new field.
void TZtMultiGridCustomColumn::LinkActiveChanged() {
  // A column being read looks its field up once it is read (Loaded).
  if (fColumnLink->Active() && !ComponentState().Contains(vcl::csLoading)) fColumnLink->SetFieldName(fFieldName);
  if (fColumnLink->Active() && fGrid && fGrid->EditMode() && fGrid->InplaceEdit())
    fGrid->InplaceEdit()->UpdateContents();
}

// Reacts to a change of the record or the field in a fixed order: the column's text event, the
// editor, the data change event, and last the read-only state. An inactive link stops all of it.
void TZtMultiGridCustomColumn::LinkDataChanged() {
  if (!fColumnLink->Active()) return;
  // The text event is raised only when the row being edited is already cached and shows the layout
  // this column belongs to. The existence test comes first because GetRows would otherwise create
  // the row.
  if (fGrid && fGrid->InplaceRow() >= 0 && fGrid->ActiveRows()->GetExists(fGrid->InplaceRow()) &&
      fGrid->ActiveRows()->GetRows(fGrid->InplaceRow())->CachedLayout() == fLayout)
    RefreshText();
  // Only the selected column refreshes the shared editor, and not while the grid itself is
  // updating it.
  if (fGrid && fGrid->InplaceEdit() && fGrid->EditMode() && fGrid->SelectedColumn() == this &&
      !fGrid->InPlaceEditUpdating())
    fGrid->InplaceEdit()->UpdateContents();
  if (ComponentState().Contains(vcl::csDestroying)) return;
  if (OnDataChangeEvent) OnDataChangeEvent(this);
  // UpdateReadOnly overwrites fReadOnly, so it is skipped at design time, where the flag holds
  // what the designer set.
  if (!ComponentState().Contains(vcl::csDesigning)) UpdateReadOnly();
}

// Works the state out afresh for the current record. Clearing the flag first lets ReadOnly()
// report the field alone; then the current object, the state kept from loading and the grid are
// asked in turn, each only while the column is still writable.
void TZtMultiGridCustomColumn::UpdateReadOnly() {
  fReadOnly = false;
  if (!ReadOnly()) ReadOnlyFromCurrentObject();
  if (!ReadOnly()) fReadOnly = fReadOnlyBackup || (fGrid && fGrid->IsColumnReadOnly(this));
}

// The object that holds the field may be another one than the record's own, so the record's object
// is asked for it by field name. Null comes back without an object or a field name, or when the
// object does not support the question.
IPtr<IZtBusinessObject> TZtMultiGridCustomColumn::FieldOwner(const IPtr<IZtBusinessObject>& object) {
  IPtr<IZtBusinessFieldSupport> support;
  if (!object || fFieldName.empty() || !rtl::Supports(object, support)) return nullptr;
  IPtr<IZtBusinessObject> owner;
  support->ObjectForField(owner, fFieldName);
  return owner;
}

// Can only set the flag, not clear it; UpdateReadOnly has cleared it before. If ReadOnlyFromObject
// settles the matter the rest is skipped, and otherwise the owner of the field is asked, but only
// for a field code above 0.
void TZtMultiGridCustomColumn::ReadOnlyFromCurrentObject() {
  const IPtr<IZtBusinessObject> object = ZtCurrentObjectOf(fGrid ? fGrid->DataLink()->DataSet() : nullptr);
  if (!object || ReadOnlyFromObject(dynamic_cast<rtl::TObject*>(object.get()))) return;
  const IPtr<IZtBusinessObject> owner = FieldOwner(object);
  IPtr<IZtBusinessData> data;
  if (!owner || !rtl::Supports(owner, data)) return;
  const Integer code = data->GetFieldCode(fFieldName);
  if (code > 0 && !owner->CanUpdateField(code)) fReadOnly = true;
}

void TZtMultiGridCustomColumn::EditorTextChanged(rtl::TObject*) {
  if (OnChangeEvent) OnChangeEvent(this);
}

// Called for texts as they are read, so the maximum grows with the cells that have been shown and
// is not lowered here.
void TZtMultiGridCustomColumn::MeasureText(const String& text) {
  if (fAutoSize) fMaxTextWidth = std::max(fMaxTextWidth, ZtPaddedTextWidth(fGrid, ZtMgTrimSpacesAndTabs(text)));
}

// A protected field returns its placeholder before the event and the measuring, so a handler
// cannot replace that text and it does not widen the column. Without a field the event still runs,
// which lets an unbound column supply its own text.
String TZtMultiGridCustomColumn::GetText() {
  String text;
  TField* f = fColumnLink->Active() ? Field() : nullptr;
  if (f) {
    if (!TComponentHelper::DataSetAccessible(fColumnLink->DataSet(), f->FieldName(), u"")) return SZtMultiGridProtected;
    // A memo shows its text; bytes show their kind, as in the DB grid.
    text = f->IsBlob() && !ZtGridShowsKind(f) ? f->AsString() : f->DisplayText();
  }
  if (OnGetTextEvent) OnGetTextEvent(this, text);
  MeasureText(text);
  return text;
}

// The event can only forbid a character: when it agrees, the field still decides. Without a field
// whatever the event lets through is accepted.
bool TZtMultiGridCustomColumn::IsValidChar(rtl::Char c) {
  if (IsValidCharEvent && !IsValidCharEvent(this, c)) return false;
  TField* f = Field();
  if (!f) return true;
  return f->IsValidChar(c);
}

// Takes the first list item that begins with the typed text, ignoring case: with "Bratislava"
// before "Brno", typing "br" gives "Bratislava". An empty text matches the first item. The event
// comes afterwards and sees the completed text; the result tells whether the text ended up
// different.
bool TZtMultiGridCustomColumn::CompleteText(String& text) {
  const String entry = text;
  if (fKind == ckLookup && fPickList) {
    for (Integer i = 0; i < fPickList->Count(); ++i) {
      const String& s = fPickList->Strings(i);
      if (s.size() >= text.size() && rtl::AnsiSameText(StringView(s).substr(0, text.size()), text)) {
        text = s;
        break;
      }
    }
  }
  if (OnCompletionEvent) OnCompletionEvent(this, text);
  return text != entry;
}

// Does not return: after the message, Abort raises the silent exception. Callers rely on this and
// go on below the call as if the value were good, so an override or a change must keep throwing.
void TZtMultiGridCustomColumn::ValueRefused(TField* field, StringView format, StringView text) {
  ZtNotifyMessage(field->DisplayName(), rtl::Format(format, {String(text)}), mdError,
                  fGrid ? vcl::GetParentForm(fGrid) : nullptr, false, 0);
  rtl::Abort();
}

// Finds the record of the lookup data set whose result field shows the typed name and writes its
// key values into the key fields. The lookup field itself is not written.
void TZtMultiGridCustomColumn::SetLookupText(TField* field, const String& text) {
  TDataSet* ds = field->DataSet();
  TDataSet* lookup = field->LookupDataSet();
  const String name = ZtMgTrimSpacesAndTabs(text);
  if (!ds || field->KeyFields().empty()) ValueRefused(field, SZtMultiGridValueNotAllowed, name);
  if (name.empty()) {
    // An empty name means no choice, so all key fields are cleared, not only the first.
    for (TField* key : ds->GetFieldList(field->KeyFields())) key->Clear();
    return;
  }
  rtl::Variant keys;
  bool found = false;
  if (lookup && lookup == ds) {
    // The record's own data set: looked up without moving its cursor,
    // which would end the record's edit (posting it without the name, or
    // losing what was typed).
    TField* result = lookup->FieldByName(field->LookupResultField());
    keys = lookup->LookupAside([&] { return rtl::AnsiSameText(result->DisplayText(), name); },
                               field->LookupKeyFields());
    // A null result stands for no match.
    found = !keys.IsNull();
  } else if (lookup && lookup->Active()) {
    TField* result = lookup->FieldByName(field->LookupResultField());
    TZtGridDisabledControls off(lookup);
    // The scan below moves the lookup data set, so its place is remembered and restored, provided
    // the bookmark is still valid.
    const vcl::TBookmark here = lookup->GetBookmark();
    for (lookup->First(); !lookup->Eof() && !found; lookup->Next())
      if (rtl::AnsiSameText(result->DisplayText(), name)) {
        // The keys must be read here, because the loop still performs its Next after a match and
        // leaves the record.
        keys = lookup->FieldValues(field->LookupKeyFields());
        found = true;
      }
    if (!here.empty() && lookup->BookmarkValid(here)) lookup->GotoBookmark(here);
  }
  // Also reached when the lookup data set is missing or closed: without a way to look the name up
  // it is refused, not ignored.
  if (!found) ValueRefused(field, SZtMultiGridValueNotAllowed, name);
  ds->SetFieldValues(field->KeyFields(), keys);
}

// Checks a typed text by the kind of field and only then writes it. A refusal leaves through
// ValueRefused, so the field keeps its value. Derived columns that handle the text themselves
// raise the event on their own path, so that it is not raised twice.
void TZtMultiGridCustomColumn::DoSetText(String value) {
  if (OnSetTextEvent) OnSetTextEvent(this, value);
  TField* f = fColumnLink->Active() ? Field() : nullptr;
  if (!f) return;
  // A lookup field shows what its key finds: a name typed is looked up.
  if (f->FieldKind() == vcl::fkLookup) {
    if (TComponentHelper::DataLinkAccessible(fColumnLink.get())) SetLookupText(f, value);
    return;
  }
  // A picture or bytes show their kind ("(BLOB)"), not their value: that
  // text written back (leaving the cell's editor, a program setting the
  // shown texts) keeps the bytes, and any other text is refused, as the
  // editor takes no key over such a cell.
  if (ZtGridShowsKind(f)) {
    // The text is compared both with the field's display text and with the column's own, since
    // OnGetTextEvent may have changed what the cell shows.
    if (value == f->DisplayText() || value == GetText()) return;
    ValueRefused(f, SZtMultiGridValueNotAllowed, value);
  }
  switch (f->DataType()) {
    case vcl::ftSmallint:
    case vcl::ftInteger:
    case vcl::ftWord:
    case vcl::ftLargeint: {
      // With a space as the thousand separator "1 234" becomes "1234". The parsed number serves
      // only as a test that also catches overflow of 64 bits; the field receives the text. An
      // empty text skips the test and is passed on.
      String t = value;
      t.erase(std::remove(t.begin(), t.end(), FormatSettingsInUse().ThousandSeparator), t.end());
      t = ZtMgTrimSpacesAndTabs(t);
      rtl::Int64 v = 0;
      if (!t.empty() && !rtl::TryStrToInt64(t, v)) ValueRefused(f, SZtMultiGridValueNotAllowed, t);
      value = t;
      break;
    }
    case vcl::ftFloat:
    case vcl::ftCurrency:
    case vcl::ftBCD: {
      // A blank text comes back as "0", so emptying a number cell writes zero and not null.
      const String t = ZtNormalizeFloatText(value);
      double v = 0;
      if (!rtl::TryStrToFloat(t, v, ZRLFormatSettings::Current())) ValueRefused(f, SZtMultiGridValueNotAllowed, t);
      value = t;
      break;
    }
    case vcl::ftDate:
    case vcl::ftDateTime: {
      // This branch writes the field itself and returns, so it needs its own access check; the
      // number and text branches meet theirs at the end.
      if (!TComponentHelper::DataLinkAccessible(fColumnLink.get())) return;
      try {
        if (ZtMgTrimSpacesAndTabs(value).empty())
          f->Clear();
        else
          f->SetAsDateTime(CFxDateTime::StrToDateFmt(CFxDateTime::DefDateFormat(), value));
      } catch (const rtl::EAbort&) {
        // An abort means the user has already been told or the step was called off, so it passes
        // without a second message. Other errors become the "not a date" refusal.
        throw;
      } catch (const rtl::Exception&) {
        ValueRefused(f, SZtMultiGridNotADate, value);
      }
      return;
    }
    default:
      break;
  }
  if (TComponentHelper::DataLinkAccessible(fColumnLink.get())) f->SetText(value);
}

void TZtMultiGridCustomColumn::UserAction() {
  if (OnUserActionEvent) OnUserActionEvent(this);
}

// The button images are set for a plain drop-down here; derived columns call this first and then
// put in their own. The field name goes to the editor last, after its button is ready.
void TZtMultiGridCustomColumn::AfterSetInplaceEdit() {
  if (!fGrid || !fGrid->InplaceEdit()) return;
  TZtInplaceEdit* e = fGrid->InplaceEdit();
  SetEditorButton(2, 0, 4, false);
  e->Button()->SetVisible(e->EditStyle() != esSimple);
  e->SetDataField(fFieldName);
}

// The pressed state shares the image of the hot state. Without an open editor the call does
// nothing.
void TZtMultiGridCustomColumn::SetEditorButton(Integer normal, Integer disabled, Integer hot, bool transparent) {
  TZtInplaceEdit* e = fGrid ? fGrid->InplaceEdit() : nullptr;
  if (!e) return;
  e->Button()->SetImageIndex(normal);
  e->Button()->SetDisabledImageIndex(disabled);
  e->Button()->SetHotImageIndex(hot);
  e->Button()->SetPressedImageIndex(hot);
  e->ResetColors(transparent);
}

String TZtMultiGridCustomColumn::GetEditMask() {
  TField* f = fColumnLink->Active() ? Field() : nullptr;
  return f ? f->EditMask() : String();
}

// Fields that are not text, and columns without a field, report 0.
Integer TZtMultiGridCustomColumn::GetEditLimit() {
  TField* f = fColumnLink->Active() ? Field() : nullptr;
  // A text field holds Size characters, fixed-length or not: the editor
  // takes no more than the field keeps.
  if (f && (f->DataType() == vcl::ftString || f->DataType() == vcl::ftWideString ||
            f->DataType() == vcl::ftFixedChar || f->DataType() == vcl::ftFixedWideChar))
    return f->Size();
  return 0;
}

// False says the key was not taken. An override that takes it sets the key to 0 and returns true.
bool TZtMultiGridCustomColumn::EditorKeyDown(Word&, TShiftState) { return false; }

vcl::TAlignment TZtMultiGridColumn::GetAlignment() {
  TField* f = Field();
  return f ? f->Alignment() : vcl::taLeftJustify;
}

bool TZtMultiGridColumn::IsValidChar(rtl::Char c) { return TZtMultiGridCustomColumn::IsValidChar(c); }

// --- Boolean, date, numeric-time and lookup columns -----------------------------------------

TZtMultiGridBooleanColumn::TZtMultiGridBooleanColumn(vcl::TComponent* owner) : TZtMultiGridColumn(owner) {
  SetKind(ckLookup);
  SetWidth(50);
  SetDropDownRows(2);
  // The order carries the meaning: GetText and DoSetText treat item 0 as false and item 1 as true.
  // Other wording must keep two items in this order.
  PickList()->Add(u"Nie");
  PickList()->Add(u"Áno");
}

// A field that is not boolean is left to the base class. The boolean path raises no text event and
// does no measuring.
String TZtMultiGridBooleanColumn::GetText() {
  TField* f = ColumnLink()->Active() ? Field() : nullptr;
  if (!f) return {};
  if (!TComponentHelper::DataLinkAccessible(ColumnLink())) return SZtMultiGridProtected;
  if (f->DataType() != vcl::ftBoolean) return TZtMultiGridColumn::GetText();
  return PickList()->Strings(f->AsBoolean() ? 1 : 0);
}

// The base class raises the event itself, so it is raised here only on the boolean path. A text
// that matches neither item leaves the field as it is, without a message.
void TZtMultiGridBooleanColumn::DoSetText(String value) {
  TField* f = ColumnLink()->Active() ? Field() : nullptr;
  if (!f || f->DataType() != vcl::ftBoolean) {
    TZtMultiGridColumn::DoSetText(std::move(value));
    return;
  }
  if (OnSetTextEvent) OnSetTextEvent(this, value);
  if (!TComponentHelper::DataLinkAccessible(ColumnLink())) return;
  for (Integer i = 0; i < PickList()->Count() && i < 2; ++i)
    if (rtl::AnsiSameText(PickList()->Strings(i), ZtMgTrimSpacesAndTabs(value))) {
      f->SetAsBoolean(i == 1);
      return;
    }
}

// A null value becomes true first, after which the value alternates. The editor shows a copy of
// the text, so it is refreshed and reselected before the row is repainted.
void TZtMultiGridBooleanColumn::Toggle() {
  TZtMultiGrid* g = Grid();
  TField* f = ColumnLink()->Active() ? Field() : nullptr;
  if (!g || !f || ReadOnly() || !g->CanEditModify()) return;
  f->SetAsBoolean(f->IsNull() ? true : !f->AsBoolean());
  if (g->InplaceEdit()) {
    g->InplaceEdit()->UpdateContents();
    g->InplaceEdit()->SelectAll();
  }
  g->RepaintCurrentRow();
}

bool TZtMultiGridBooleanColumn::EditorKeyDown(Word& key, TShiftState shift) {
  if (key == vcl::VK_SPACE && shift.Empty()) {
    Toggle();
    // Clearing the key keeps the space from being typed into the editor as well.
    key = 0;
    return true;
  }
  return false;
}

TZtMultiGridDateColumn::TZtMultiGridDateColumn(vcl::TComponent* owner) : TZtMultiGridColumn(owner) {
  SetKind(ckUser);
  SetButtonStyle(cbsEllipsis);
}

// Without a field the text starts empty, while a null field shows the empty date. NullDate serves
// as the marker for "no date", so a field that holds exactly that value looks the same as null.
String TZtMultiGridDateColumn::GetText() {
  TField* f = ColumnLink()->Active() ? Field() : nullptr;
  if (f && !TComponentHelper::DataLinkAccessible(ColumnLink())) return SZtMultiGridProtected;
  String text;
  double value = CFxDate::NullDate();
  if (f && !f->IsNull()) value = f->AsDateTime();
  // A day outside the calendar's years (which no date's text can write)
  // shows as the empty date, as the DB grid shows it, and copies so.
  if (f) text = value == CFxDate::NullDate() || !ZtGridCalendarDate(value)
                    ? String(SZtMultiGridEmptyDate)
                    : CFxDateTime::FormatDateTime(fShowTime ? CFxDateTime::DefDateFormat() + u" hh:nn"
                                                                                     : CFxDateTime::DefDateFormat(),
                                                                           value);
  if (OnGetTextEvent) OnGetTextEvent(this, text);
  return text;
}

void TZtMultiGridDateColumn::DoSetText(String value) {
  TField* f = ColumnLink()->Active() ? Field() : nullptr;
  // The empty date, the zero date and a blank text all mean "no date". They store NullDate, not a
  // null, and GetText shows both alike.
  if (value == SZtMultiGridEmptyDate || value == u"00.00.0000" || ZtMgTrimSpacesAndTabs(value).empty()) {
    if (OnSetTextEvent) OnSetTextEvent(this, value);
    if (f && TComponentHelper::DataLinkAccessible(ColumnLink())) f->SetAsDateTime(CFxDate::NullDate());
    return;
  }
  // The text is checked before any event or write, so a wrong date stops here with its own
  // message.
  double d = 0;
  if (f && !CFxDateTime::TryStrToDateFmt(CFxDateTime::DefDateFormat(), ZtMgTrimSpacesAndTabs(value), d))
    ValueRefused(f, u"%s", SZtMultiGridWrongDate);
  // The cell shows a time, but only the day is taken from the typed text and the field keeps its
  // time of day. A stored 45000.75 with day 45010 typed becomes 45010.75. A null field has no time
  // to keep and goes the ordinary way.
  if (f && fShowTime && !f->IsNull()) {
    if (OnSetTextEvent) OnSetTextEvent(this, value);
    if (TComponentHelper::DataLinkAccessible(ColumnLink()))
      f->SetAsDateTime(std::floor(d) + (f->AsDateTime() - std::floor(f->AsDateTime())));
    return;
  }
  TZtMultiGridColumn::DoSetText(std::move(value));
}

// Digits and the usual separators pass, plus the separator of the format in use. The field is not
// asked, as the text is parsed by this column.
bool TZtMultiGridDateColumn::IsValidChar(rtl::Char c) {
  if (IsValidCharEvent && !IsValidCharEvent(this, c)) return false;
  return (c >= u'0' && c <= u'9') || c == u'.' || c == u',' || c == u'/' || c == u' ' || c == u':' ||
         c == FormatSettingsInUse().DateSeparator;
}

// Common end of the calendar and of the plus and minus keys. The time part of the given date is
// dropped, and the field's own time is added back when the column shows times.
void TZtMultiGridDateColumn::ApplyDate(double date) {
  TZtMultiGrid* g = Grid();
  TField* f = ColumnLink()->Active() ? Field() : nullptr;
  if (!g || !f || ReadOnly() || !g->CanEditModify()) return;
  if (!TComponentHelper::DataLinkAccessible(ColumnLink())) return;
  double v = std::floor(date);
  if (fShowTime && !f->IsNull()) v += f->AsDateTime() - std::floor(f->AsDateTime());
  f->SetAsDateTime(v);
  if (g->InplaceEdit()) {
    g->InplaceEdit()->UpdateContents();
    g->InplaceEdit()->SelectAll();
  }
  g->RepaintCurrentRow();
}

// Plus and minus on the numeric pad step the date: alone by a day, with Shift by a month, with
// Shift and Ctrl by twelve months. Other combinations return false with the key untouched, so it
// is handled elsewhere.
bool TZtMultiGridDateColumn::EditorKeyDown(Word& key, TShiftState shift) {
  if (key != vcl::VK_ADD && key != vcl::VK_SUBTRACT) return false;
  TZtMultiGrid* g = Grid();
  TField* f = ColumnLink()->Active() ? Field() : nullptr;
  if (!f || !g) return false;
  const Integer sign = key == vcl::VK_ADD ? 1 : -1;
  double d = 0;
  // From here d only marks the kind of step: 1 for a day, 0 for months.
  if (shift.Empty())
    d = 1;
  else if (shift == TShiftState{vcl::ssShift} || shift == TShiftState{vcl::ssShift, vcl::ssCtrl})
    d = 0;
  else
    return false;
  // The key counts as taken even when the grid then refuses the edit; otherwise the sign would end
  // up in the date's text.
  key = 0;
  if (!g->CanEditModify()) return true;
  // A null or zero date steps from now. The time of day this brings in does not reach the field,
  // because ApplyDate cuts it off.
  double base = (!f->IsNull() && f->AsDateTime() != 0) ? f->AsDateTime() : rtl::Now();
  if (d == 1)
    base += sign;
  else
    base = rtl::IncMonth(base, (shift.Contains(vcl::ssCtrl) ? 12 : 1) * sign);
  ApplyDate(base);
  return true;
}

TZtMultiGridDateColumn::~TZtMultiGridDateColumn() {
  // The calendar is the grid's: it stays with the grid, deaf to this column.
  if (fPopup) {
    // The window outlives the column and would otherwise call a method of a destroyed object.
    fPopup->OnCloseUp = {};
    fPopup->RemoveFreeNotification(this);
  }
}

void TZtMultiGridDateColumn::Notification(vcl::TComponent* component, vcl::TOperation operation) {
  TZtMultiGridColumn::Notification(component, operation);
  if (operation == vcl::opRemove && component == fPopup) {
    // The grid owns the window and may free it first. Dropping the pointer here keeps the
    // destructor and ClosePopup from touching freed memory.
    fPopup = nullptr;
    fPopupVisible = false;
  }
}

// Made on first use with the grid as its owner, and kept for later openings. Asking for the free
// notification is what makes Notification clear the pointer. Without a grid and a window made
// earlier the result is null.
TZCLPopupWindow* TZtMultiGridDateColumn::PopupWindow() {
  if (!fPopup && Grid()) {
    fPopup = ZCLPopupCalendarFactory(Grid());
    fPopup->OnCloseUp = rtl::MethodOf<&TZtMultiGridDateColumn::ClosePopup>(this);
    fPopup->FreeNotification(this);
  }
  return fPopup;
}

void TZtMultiGridDateColumn::ShowPopup() {
  TZtMultiGrid* g = Grid();
  TZCLPopupWindow* popup = PopupWindow();
  if (!popup || ReadOnly() || fPopupVisible) return;
  TZtInplaceEdit* editor = g->InplaceEdit();
  const TRect around = editor ? ZCLRect::AbsoluteBoundsRect(editor) : ZCLRect::Null();
  // An empty cell gets today first.
  const String text = Text();
  // Today is written to the cell, not merely proposed: ClosePopup(false) does not take it back.
  if (text.empty() || text == SZtMultiGridEmptyDate) SetText(CFxDate::DateToStr(std::floor(rtl::Now())));
  double date = 0;
  // The text is read again because the line above may have filled it. A text that is no date
  // leaves the calendar on whatever value it had.
  if (CFxDateTime::TryStrToDateFmt(CFxDateTime::DefDateFormat(), ZtMgTrimSpacesAndTabs(Text()), date) && date != 0) {
    IPtr<IInterface> value(static_cast<IZtPopupValue<TDate>*>(rtl::NewObject<TZtPopupValue<TDate>>(std::floor(date))));
    popup->SetValue(value.get());
  }
  popup->HandleNeeded();
  popup->Show(ZCLRect::GetHappyPosition(around, popup->Width(), popup->Height(), false));
  fPopupVisible = true;
  if (editor) editor->SetDatePopupVisible(true);
}

// The visible flag makes a second call harmless, for example one raised by hiding the window. The
// value is read before the window is hidden, and the editor is told the calendar is gone before
// ApplyDate refreshes its contents.
void TZtMultiGridDateColumn::ClosePopup(bool accept) {
  if (!fPopup || !fPopupVisible) return;
  IPtr<IZtPopupValue<TDate>> value;
  const TDate date = rtl::Supports(fPopup->GetValue(), value) ? value->GetValue() : 0;
  fPopup->Hide();
  fPopupVisible = false;
  TZtMultiGrid* g = Grid();
  TZtInplaceEdit* editor = g ? g->InplaceEdit() : nullptr;
  if (editor) editor->SetDatePopupVisible(false);
  if (accept) {
    ApplyDate(date);
    if (g) g->RepaintCurrentRow();
  }
}

void TZtMultiGridDateColumn::CloseEditorPopup() { ClosePopup(false); }

void TZtMultiGridDateColumn::AfterSetInplaceEdit() {
  TZtMultiGridColumn::AfterSetInplaceEdit();
  // The calendar's glyphs on a transparent button.
  SetEditorButton(26, 24, 28, true);
}

void TZtMultiGridDateColumn::UserAction() {
  TZtMultiGridCustomColumn::UserAction();
  if (!PopupWindow()) return;
  // The cell's button works as a toggle: pressing it with the calendar open accepts the chosen
  // day, while CloseEditorPopup closes without accepting.
  if (fPopupVisible)
    ClosePopup(true);
  else
    ShowPopup();
}

String TZtMultiGridNumericTimeColumn::GetEditMask() {
  if (!fMask.empty()) return fMask;
  // The hours take as many places as the value's text gives them (two at
  // least), the first a digit or a sign: the editor holds the text the cell
  // shows, of a negative duration or one of a hundred hours and more too.
  const String text = GetText();
  // The position of the first colon is the number of hour places, sign included. "01:30:00,00"
  // gives 2 and the mask starts "#9"; "-12:30:00,00" gives 3 and "#99"; "-100:00:00,00" gives 4
  // and "#999".
  const size_t colon = text.find(u':');
  const size_t hours = colon == String::npos ? 2 : std::max<size_t>(colon, 2);
  return u"#" + String(hours - 1, u'9') + u"\\:99\\:99\\,99;1;0";
}

String TZtMultiGridNumericTimeColumn::GetText() {
  TField* f = ColumnLink()->Active() ? Field() : nullptr;
  if (!f) return {};
  if (!TComponentHelper::DataLinkAccessible(ColumnLink())) return SZtMultiGridProtected;
  String text;
  // A null is an empty cell (not 0, which it would become by being shown
  // and read back).
  if (!f->IsNull()) {
    const double value = f->AsFloat();
    // This one mask has no place for hundredths, so the text is formatted to whole seconds to fit
    // it.
    const bool whole = ZtMgTrimSpacesAndTabs(fMask) == u"99\\:99\\:99;1;0";
    // Anything under half a hundredth of a second shows as plain zero, without a sign: -0.003
    // reads "00:00:00,00".
    if (std::fabs(value) < 0.005)
      text = whole ? u"00:00:00" : u"00:00:00,00";
    else
      text = CFxDateTime::FormatDurationInS(value, whole ? 0 : 2, true);
    // A mask with more than two hour places needs the text padded, or the digits would fall into
    // the wrong places. Zeros go in after the sign up to three hour digits: "12:30:00" becomes
    // "012:30:00" and "-12:30:00" becomes "-012:30:00". A read-only cell has no editor to fit and
    // stays unpadded.
    if (!ReadOnly() && !fMask.empty()) {
      const size_t hourPart = fMask.find(u"\\:");
      const size_t sign = text[0] == u'-' ? 1 : 0;
      const size_t colon = text.find(u':');
      if (hourPart != String::npos && hourPart > 2 && colon != String::npos && colon - sign < 3)
        text.insert(sign, 3 - (colon - sign), u'0');
    }
  }
  if (OnGetTextEvent) OnGetTextEvent(this, text);
  return text;
}

void TZtMultiGridNumericTimeColumn::DoSetText(String value) {
  const String typed = value;
  // Unfilled places of the mask arrive as spaces: " 1: 5:00" becomes "01:05:00".
  std::replace(value.begin(), value.end(), u' ', u'0');
  if (OnSetTextEvent) OnSetTextEvent(this, value);
  TField* f = ColumnLink()->Active() ? Field() : nullptr;
  if (!f) return;
  // An empty text is an empty duration, as the cell shows a null. (An
  // editor's blank places read as zeros, which its mask shows there.)
  String blanksAsZeros = typed;
  std::replace(blanksAsZeros.begin(), blanksAsZeros.end(), u' ', u'0');
  // The text counts as empty only if the event left it alone; a value the handler put in place of
  // blanks is stored like a typed one.
  const bool empty = value == blanksAsZeros && typed.find_first_not_of(u' ') == String::npos;
  // Splits at the first two colons, and missing parts count as zero. "1:30:15" gives 3600 + 1800 +
  // 15 = 5415 seconds, and a lone "2" is two hours, 7200.
  const size_t c1 = value.find(u':');
  const size_t c2 = c1 == String::npos ? String::npos : value.find(u':', c1 + 1);
  String hText = value.substr(0, c1);
  const String mText = c1 == String::npos ? String(u"0") : value.substr(c1 + 1, c2 == String::npos ? String::npos : c2 - c1 - 1);
  const String sText = c2 == String::npos ? String(u"0") : value.substr(c2 + 1);
  // The sign is the whole duration's ("-1:30:00" is an hour and a half
  // back), before the hours or after blanks read as zeros.
  bool negative = false;
  // Leading zeros are skipped so that "00-1", which came from blanks before the sign, gives hours
  // "1" and negative. Hours of zeros only have no such position and stay as they are.
  const size_t sign = hText.find_first_not_of(u'0');
  if (sign != String::npos && (hText[sign] == u'-' || hText[sign] == u'+')) {
    negative = hText[sign] == u'-';
    hText.erase(0, sign + 1);
  }
  const rtl::TFormatSettings& fs = ZRLFormatSettings::Current();
  const auto signed_ = [](const String& t) { return t.find_first_of(u"+-") != String::npos; };
  // A sign still present after the first was removed, as in "1:-30:00", is one inside the
  // duration. The parts are then not parsed at all, and the refusal waits until access to the
  // field has been checked.
  const bool anotherSign = !empty && (signed_(hText) || signed_(mText) || signed_(sText));
  const double h = anotherSign ? 0 : rtl::StrToFloat(hText.empty() ? u"0" : hText, fs),
               m = anotherSign ? 0 : rtl::StrToFloat(mText.empty() ? u"0" : mText, fs),
               sec = anotherSign ? 0 : rtl::StrToFloat(sText.empty() ? u"0" : sText, fs);
  if (!TComponentHelper::DataLinkAccessible(ColumnLink())) return;
  if (empty) {
    f->Clear();
    return;
  }
  // Minutes and seconds past their range, or a sign inside the duration,
  // are no duration: refused, and the field keeps its value.
  if (anotherSign || m > 59 || sec > 59.99) ValueRefused(f, SZtMultiGridValueNotAllowed, value);
  const double total = h * 3600 + m * 60 + sec;
  // The test for zero keeps "-0:00:00" from storing a negative zero.
  f->SetAsFloat(negative && total != 0 ? -total : total);
}

TZtMultiGridLookupColumn::TZtMultiGridLookupColumn(vcl::TComponent* owner) : TZtMultiGridColumn(owner) {
  SetKind(ckLookup);
}

TZtMultiGridLookupColumn::~TZtMultiGridLookupColumn() {
  // The list's change event is cut first, so that nothing can call back into a column that is
  // being destroyed.
  if (fValues) fValues->SetOnChange({});
}

rtl::TStrings* TZtMultiGridLookupColumn::Values() {
  if (!fValues) {
    fValues = std::make_unique<rtl::TStringList>();
    fValues->SetOnChange(rtl::MethodOf<&TZtMultiGridLookupColumn::ValuesChanged>(this));
  }
  return fValues.get();
}

// The entries are copied and the caller keeps its list. Null drops the column's own, and
// UpdatePickList then empties the drop-down too.
void TZtMultiGridLookupColumn::SetValues(rtl::TStrings* value) {
  if (!value)
    fValues.reset();
  else
    Values()->Assign(value);
  UpdatePickList();
}

// Each entry reads name=value: the name is what the user sees and picks, the value is what the
// field stores. With "Open=1" the drop-down offers "Open" and the field gets "1". At most 7 rows
// drop down, and an empty list removes the pick list altogether.
void TZtMultiGridLookupColumn::UpdatePickList() {
  if (fValues && fValues->Count() > 0) {
    rtl::TStringList names;
    for (Integer i = 0; i < fValues->Count(); ++i) names.Add(fValues->Names(i));
    PickList()->Assign(&names);
    SetDropDownRows(std::min<Integer>(fValues->Count(), 7));
  } else {
    SetPickList(nullptr);
    SetDropDownRows(0);
  }
}

void TZtMultiGridLookupColumn::Loaded() {
  TZtMultiGridColumn::Loaded();
  UpdatePickList();
}

void TZtMultiGridLookupColumn::AfterSetInplaceEdit() {
  TZtMultiGridColumn::AfterSetInplaceEdit();
  SetEditorButton(2, 0, 4, false);
  // Raised last, when the editor is set up, so a handler can refresh the values just before they
  // are offered.
  if (OnGetValues) OnGetValues(this);
}

// The field is not asked, because the user types names and not stored values: an integer field
// would refuse the letters of "Open".
bool TZtMultiGridLookupColumn::IsValidChar(rtl::Char c) { return !IsValidCharEvent || IsValidCharEvent(this, c); }

// Sources are tried in order: the event, then the field. A text from the event wins outright;
// otherwise the stored value is returned itself when fTextFromField is set, or translated into the
// name of its entry. A value with no entry shows as an empty text.
String TZtMultiGridLookupColumn::GetText() {
  if (fRefreshValuesInGetText && OnGetValues) OnGetValues(this);
  String text;
  if (OnGetTextEvent) OnGetTextEvent(this, text);
  TField* f = ColumnLink()->Active() ? Field() : nullptr;
  if (text.empty() && f) {
    if (!TComponentHelper::DataLinkAccessible(ColumnLink())) return SZtMultiGridProtected;
    const String stored = f->IsNull() ? String() : f->AsString();
    if (fTextFromField) return stored;
    if (fValues) {
      for (Integer i = 0; i < fValues->Count(); ++i)
        if (fValues->ValueFromIndex(i) == stored) return fValues->Names(i);
      const bool isInt = f->DataType() == vcl::ftInteger || f->DataType() == vcl::ftSmallint ||
                         f->DataType() == vcl::ftWord || f->DataType() == vcl::ftLargeint;
      // An empty integer is shown as the entry for 0 if the list has one. A data set without
      // records is left out, so its blank row stays blank.
      if (stored.empty() && isInt && f->DataSet() && !f->DataSet()->IsEmpty())
        for (Integer i = 0; i < fValues->Count(); ++i)
          if (fValues->ValueFromIndex(i) == u"0") return fValues->Names(i);
    }
  }
  return text;
}

void TZtMultiGridLookupColumn::DoSetText(String value) {
  // The access check comes after the event, so a column without a field can still take the text
  // through its handler.
  if (OnSetTextEvent) OnSetTextEvent(this, value);
  TField* f = ColumnLink()->Active() ? Field() : nullptr;
  if (!f || !TComponentHelper::DataLinkAccessible(ColumnLink())) return;
  const String name = ZtMgTrimSpacesAndTabs(value);
  // What an empty value shows (the item of the value 0) written back
  // leaves it empty: a cell only passed through keeps its value.
  if (f->IsNull() && !name.empty() && rtl::AnsiSameText(name, ZtMgTrimSpacesAndTabs(GetText()))) return;
  // An empty text clears the value; a name that is not on the list is
  // refused and the value stays.
  if (name.empty()) {
    f->SetText(String());
    return;
  }
  // Names match without regard to case, and the entry's value is written, not its name. The first
  // matching entry wins.
  if (fValues)
    for (Integer i = 0; i < fValues->Count(); ++i)
      if (rtl::AnsiSameText(fValues->Names(i), name)) {
        f->SetText(fValues->ValueFromIndex(i));
        return;
      }
  ValueRefused(f, SZtMultiGridValueNotAllowed, name);
}

// --- TZtActiveRow / TZtActiveRows ------------------------------------------------------------

TZtActiveRow::TZtActiveRow(TZtActiveRows* owner, Integer index) : fActiveRows(owner) {
  // A row enters itself in the owner's list and its destructor takes it out again, so callers can
  // create one without keeping the pointer. A negative index, or one past the end, appends.
  auto& rows = owner->fRows;
  if (index < 0 || index >= Integer(rows.size()))
    rows.push_back(this);
  else
    rows.insert(rows.begin() + index, this);
}

TZtActiveRow::~TZtActiveRow() {
  auto& rows = fActiveRows->fRows;
  rows.erase(std::remove(rows.begin(), rows.end(), this), rows.end());
}

// The position is also the row's record number within the data link's buffer; Layout and
// ImageIndex depend on the two staying in step.
Integer TZtActiveRow::PositionInList() const {
  const auto& rows = fActiveRows->fRows;
  return Integer(std::find(rows.begin(), rows.end(), this) - rows.begin());
}

// Marking a row dirty also forgets its layout and image number, so both are asked for again.
// Clearing the mark touches neither.
void TZtActiveRow::SetDirty(bool value) {
  fDirty = value;
  if (value) {
    fLayout = -1;
    fImageIndex = -1;
  }
}

void TZtActiveRow::CreateBitmap(Integer height, Integer width) {
  auto& spare = fActiveRows->fSpareBitmaps;
  // A spare bitmap serves only for the common size. fBitmapsMade counts new bitmaps alone, not
  // reused ones.
  if (!spare.empty() && height == fActiveRows->Height() && width == fActiveRows->Width()) {
    fBitmap = std::move(spare.back());
    spare.pop_back();
  } else {
    fBitmap = std::make_unique<vcl::TBitmap>(std::max<Integer>(width, 1), std::max<Integer>(height, 1));
    ++fActiveRows->fBitmapsMade;
  }
  // A reused bitmap still holds the picture of the row that left, so the row must be painted
  // before it is shown.
  fDirty = true;
}

vcl::TBitmap* TZtActiveRow::Bitmap() {
  if (!fBitmap) CreateBitmap(fActiveRows->Height(), fActiveRows->Width());
  return fBitmap.get();
}

// The result is cached until SetDirty(true). To ask the handler about this row, the link's active
// record is moved to the row for the length of the call and put back on both ways out, or the grid
// would go on working with the wrong record.
Integer TZtActiveRow::Layout() {
  if (fLayout >= 0) return fLayout;
  TZtMultiGrid* g = fActiveRows->Grid();
  if (g->DefaultLayout() < g->LayoutCount()) fLayout = g->DefaultLayout();
  vcl::TDataLink* link = g->DataLink();
  const bool active = link->Active();
  const Integer saved = active ? link->ActiveRecord() : 0;
  const Integer pos = PositionInList();
  try {
    if (active && pos < link->RecordCount()) link->SetActiveRecord(pos);
    if (g->OnLayoutIndexNeeded) g->OnLayoutIndexNeeded(g, fLayout);
  } catch (...) {
    // After a failing handler layout 0 is kept, so the next call returns it without raising the
    // same error again.
    fLayout = 0;
    if (active) link->SetActiveRecord(saved);
    throw;
  }
  if (active) link->SetActiveRecord(saved);
  return fLayout;
}

// Uses the same borrowed active record as Layout. A missing or null image field leaves -1, which
// is not treated as cached, so the field is read again on the next call.
Integer TZtActiveRow::ImageIndex() {
  if (fImageIndex >= 0) return fImageIndex;
  TZtMultiGrid* g = fActiveRows->Grid();
  vcl::TDataLink* link = g->DataLink();
  fImageIndex = -1;
  if (!link->Active() || !link->DataSet()) return fImageIndex;
  const Integer saved = link->ActiveRecord();
  const Integer pos = PositionInList();
  try {
    if (pos < link->RecordCount()) link->SetActiveRecord(pos);
    if (TField* f = link->DataSet()->FindField(g->ImageFieldName()); f && !f->IsNull()) fImageIndex = f->AsInteger();
  } catch (...) {
    link->SetActiveRecord(saved);
    throw;
  }
  link->SetActiveRecord(saved);
  return fImageIndex;
}

TZtActiveRows::TZtActiveRows(TZtMultiGrid* grid) : fGrid(grid) {}

TZtActiveRows::~TZtActiveRows() {
  // The work bitmap belongs to a row or the header, so the pointer to it is let go before they are
  // freed.
  ReleaseWorkDC();
  Clear();
}

void TZtActiveRows::Clear() {
  while (!fRows.empty()) delete fRows.back();
  // The loop above ends because each deleted row removes itself from fRows. The marker -2 below
  // means no work bitmap, since -1 stands for the header.
  fSpareBitmaps.clear();
  fHeaderBitmap.reset();
  fWork = nullptr;
  fWorkBitmapIndex = -2;
}

void TZtActiveRows::Refresh() {
  for (TZtActiveRow* r : fRows) r->SetDirty(true);
}

// Follows the data set's scroll by moving whole rows, so those still visible keep their pictures.
// With 10 rows, a count of 3 drops the first three and leaves 7; GetRows makes the missing ones on
// demand. A count of -2 puts two new rows in front and drops the last two.
void TZtActiveRows::Scroll(Integer count) {
  ReleaseWorkDC();
  // A row that goes leaves its bitmap to a row that comes.
  const auto drop = [this](TZtActiveRow* row) {
    // The bitmap is taken out before the row is deleted, and no more than fCount spares are kept.
    if (row->HasBitmap() && Integer(fSpareBitmaps.size()) < fCount) fSpareBitmaps.push_back(row->TakeBitmap());
    delete row;
  };
  if (count > 0) {
    for (Integer i = 0; i < count && !fRows.empty(); ++i) drop(fRows.front());
  } else if (count < 0) {
    for (Integer i = 0; i < -count; ++i) new TZtActiveRow(this, 0);
    while (Integer(fRows.size()) > fCount) drop(fRows.back());
  }
}

// Creates missing rows up to the index, so asking for a row is not a test of whether it exists. A
// negative index, which means the header elsewhere, throws here.
TZtActiveRow* TZtActiveRows::GetRows(Integer index) {
  EnsureRow(index);
  return fRows.at(size_t(index));
}

void TZtActiveRows::EnsureRow(Integer index) {
  // A negative index stands for the header, whose bitmap is made anew on each call.
  if (index < 0) {
    fHeaderBitmap = std::make_unique<vcl::TBitmap>(std::max<Integer>(fWidth, 1), std::max<Integer>(fHeight, 1));
    ++fBitmapsMade;
    return;
  }
  while (Integer(fRows.size()) <= index) new TZtActiveRow(this, -1);
}

void TZtActiveRows::TrimRows() {
  while (Integer(fRows.size()) > fCount) delete fRows.back();
}

// A negative count is taken as 0. Shrinking deletes rows from the bottom; growing creates nothing
// until a row is asked for.
void TZtActiveRows::SetCount(Integer value) {
  if (value < 0) value = 0;
  if (value == fCount) return;
  ReleaseWorkDC();
  fCount = value;
  TrimRows();
}

// The row, header and spare bitmaps have the old size, so a changed width or height empties the
// whole cache. This is also what keeps each spare bitmap at the current size.
void TZtActiveRows::SetWidth(Integer value) {
  if (value == fWidth) return;
  ReleaseWorkDC();
  Clear();
  fWidth = value;
}

void TZtActiveRows::SetHeight(Integer value) {
  if (value == fHeight) return;
  ReleaseWorkDC();
  Clear();
  fHeight = value;
}

// Chooses the bitmap that Canvas() draws on: a row from 0 up to the count, or the header for a
// negative index. The old choice is released first, so a failure while the new one is made leaves
// no work bitmap instead of a wrong one.
void TZtActiveRows::SetWorkBitmapIndex(Integer value) {
  if (value == fWorkBitmapIndex) return;
  if (value >= fCount) throw ZtError::Create(6, u"Nesprávna hodnota parametra", esSerious);
  ReleaseWorkDC();
  EnsureRow(value);
  fWork = value < 0 ? fHeaderBitmap.get() : fRows[size_t(value)]->Bitmap();
  fWorkBitmapIndex = value;
}

vcl::TCanvas* TZtActiveRows::Canvas() const { return fWork ? fWork->Canvas() : nullptr; }

void TZtActiveRows::ReleaseWorkDC() {
  fWorkBitmapIndex = -2;
  fWork = nullptr;
}

// --- TZtGridLink ------------------------------------------------------------------------------

TZtGridLink::TZtGridLink() {
  fOnActiveChanged = rtl::MethodOf<&TZtGridLink::OnActive>(this);
  fOnDataSetChanged = rtl::MethodOf<&TZtGridLink::OnDataSet>(this);
  fOnDataSetScrolled = rtl::MethodOf<&TZtGridLink::OnScrolled>(this);
  fOnFocusControl = rtl::MethodOf<&TZtGridLink::OnFocus>(this);
  fOnEditingChanged = rtl::MethodOf<&TZtGridLink::OnEditing>(this);
  fOnRecordChanged = rtl::MethodOf<&TZtGridLink::OnRecord>(this);
  fOnUpdateData = rtl::MethodOf<&TZtGridLink::OnUpdate>(this);
  SetVisualControl(true);
}

// With a modified cell only the record is announced as changed and the data set's edit goes on;
// the data set is cancelled only when nothing is modified.
void TZtGridLink::Reset() {
  if (fModified)
    RecordChanged(nullptr);
  else if (DataSet())
    DataSet()->Cancel();
}

void TZtGridLink::OnActive(rtl::TObject*) {
  if (fGrid) fGrid->ActiveChanged();
}
void TZtGridLink::OnDataSet(rtl::TObject*) {
  if (fGrid) fGrid->DataSetChanged();
}
void TZtGridLink::DataSetScrolled(Integer distance) {
  // Must be read before the inherited call, which moves the grid's row.
  fRowIndexBeforeScroll = fGrid ? fGrid->RowIndex() : -1;
  // Set for the whole inherited call, including the grid's own handling through OnScrolled, and
  // cleared on both ways out.
  fInScroll = true;
  try {
    TZtDataLink::DataSetScrolled(distance);
  } catch (...) {
    fInScroll = false;
    throw;
  }
  fInScroll = false;
}

void TZtGridLink::OnScrolled(Integer distance) {
  if (fGrid) fGrid->DataSetScrolled(distance);
}
void TZtGridLink::OnFocus(vcl::TField** field) {
  if (fGrid) fGrid->FocusControl(field);
}
void TZtGridLink::OnEditing(rtl::TObject*) {
  if (fGrid) fGrid->EditingChanged();
}
void TZtGridLink::OnRecord(vcl::TField* field) {
  if (fGrid) fGrid->RecordChanged(field);
}
void TZtGridLink::OnUpdate(rtl::TObject*) {
  fInUpdateData = true;
  try {
    if (fModified && fGrid) fGrid->UpdateData();
    // Cleared only after the grid has written its data. If that throws, the flag stays set and the
    // typed text still counts as unsaved.
    fModified = false;
  } catch (...) {
    fInUpdateData = false;
    throw;
  }
  fInUpdateData = false;
}

// --- colours -------------------------------------------------------------------------------------

bool TZtMultiGridColors::CustomStyle() {
  return vcl::TStyleManager::Enabled() && vcl::TStyleManager::IsCustomStyleActive();
}

TColor TZtMultiGridColors::GetBackgroundColor() { return ZtNamedColor(u"qcl_GridBackgroundColor", vcl::clWindow); }

TColor TZtMultiGridColors::GetColorForHorizontalLineRow(bool rowLine) {
  // The two kinds of line differ only under a custom style.
  if (!CustomStyle()) return vcl::clBtnShadow;
  return rowLine ? ZtNamedColor(u"qcl_MultiGridExtLineColor", vcl::clBtnShadow)
                 : ZtNamedColor(u"qcl_GridLineColor", vcl::clBtnShadow);
}

TColor TZtMultiGridColors::GetFocusedRowFrameColor(bool focused) {
  return focused ? ZtNamedColor(u"qcl_ActiveFrameAroundRecordHavingFocus", vcl::clHighlight)
                 : ZtNamedColor(u"qcl_InactiveFrameAroundRecordHavingFocus", vcl::clBtnShadow);
}

TColor TZtMultiGridColors::GetHeaderFontColor(bool focused, bool hot) {
  return focused && hot ? ZtNamedColor(u"qcl_MultigridHotHeaderFont", vcl::clHighlight)
                        : ZtNamedColor(u"qcl_MultigridStandardHeaderFont", vcl::clWindowText);
}

// Fills all three colours on each path. Under a custom style they are looked up by name; otherwise
// system colours are chosen, first for a read-only grid and then for an editable one.
void TZtMultiGridColors::GetColorsForRow(bool readOnly, bool focused, bool isActive, bool isSelect, bool forcedRO,
                                         bool isGap, TColor& brush, TColor& pen, TColor& font) {
  if (CustomStyle()) {
    // The name is completed below with "qcl_" in front and "Font" or "Back" behind, so an active,
    // unselected row without focus takes its background from "qcl_ActiveRecordWithoutFocusBack".
    // In an editable grid the gap of a focused, selected, active row takes the unselected colours.
    const char16_t* pair;
    if (!isActive)
      pair = !isSelect ? u"InactiveRecordWithoutFocus"
                       : (focused ? u"InactiveSelectedRecordHavingFocus" : u"InactiveSelectedRecordWithoutFocus");
    else if (focused)
      pair = isSelect && (readOnly || !isGap) ? u"ActiveSelectedRecordHavingFocus" : u"ActiveRecordHavingFocus";
    else
      pair = isSelect ? u"ActiveSelectedRecordWithoutFocus" : u"ActiveRecordWithoutFocus";
    font = ZtNamedColor(u"qcl_" + String(pair) + u"Font", vcl::clWindowText);
    brush = ZtNamedColor(u"qcl_" + String(pair) + u"Back", vcl::clWindow);
    // Marks cells that cannot be changed inside the active row of an editable grid, replacing the
    // colours chosen above.
    if (!readOnly && isActive && forcedRO) {
      brush = ZtNamedColor(
          focused ? u"qcl_ActiveRecordEditReadOnlyHavingFocusBack" : u"qcl_ActiveRecordEditReadOnlyWithoutFocusBack",
          vcl::cl3DLight);
      font = ZtNamedColor(
          focused ? u"qcl_ActiveRecordEditReadOnlyHavingFocusFont" : u"qcl_ActiveRecordEditReadOnlyWithoutFocusFont",
          vcl::clWindowText);
    }
    pen = ZtNamedColor(
        readOnly ? u"qcl_ActiveRecordEditReadOnlyWithoutFocusBack" : u"qcl_ActiveSelectedRecordWithoutFocusBack",
        vcl::cl3DLight);
    return;
  }
  if (readOnly) {
    if (isActive) {
      brush = focused ? vcl::clHighlight : vcl::cl3DLight;
      font = focused ? vcl::clHighlightText : vcl::clWindowText;
    } else {
      brush = isSelect ? vcl::clInactiveCaption : vcl::cl3DLight;
      font = isSelect ? vcl::clInactiveCaptionText : vcl::clWindowText;
    }
    pen = vcl::clBtnFace;
    return;
  }
  if (isActive) {
    brush = forcedRO ? vcl::cl3DLight : (isSelect ? vcl::clInactiveCaption : vcl::clWindow);
    font = vcl::clWindowText;
  } else {
    brush = isSelect ? vcl::clInactiveCaption : vcl::clWindow;
    font = isSelect ? vcl::clInactiveCaptionText : vcl::clWindowText;
  }
  pen = vcl::cl3DLight;
}

// --- the wait-window board exchange ------------------------------------------------------------

void TZtExchangeWaitWinBoard::OverrideBoard(IZtWaitWinBoard* board) {
  // Returns before the context check, so a status of none needs no context.
  if (fForModalStatus == fmsNone) return;
  if (!fContext) throw EMultiGrid(u"Assertion failure");
  // The status "any" always applies. For the other two, a context that offers the site container
  // service counts as modeless and one without it as modal.
  bool apply = fForModalStatus == fmsAny;
  if (!apply) {
    IPtr<IZtContextServices> services = rtl::IntfCast<IZtContextServices>(fContext.get());
    const bool modeless = bool(services->GetService(ZtSiteContainerProviderService));
    apply = fForModalStatus == fmsModal ? !modeless : modeless;
  }
  if (!apply) return;
  TZtWaitWinManager& manager = ThreadWaitWinManager();
  // The previous board is pushed only when the new one really takes over, so nested overrides are
  // undone in reverse order and RestoreBoard does nothing when no override took place.
  fPreviousBoards.push_back(manager.ActiveBoard());
  manager.SetBoard(board, true);
}

void TZtExchangeWaitWinBoard::OverrideWithNullBoard() { OverrideBoard(ThreadNullWaitWinBoard().get()); }

void TZtExchangeWaitWinBoard::RestoreBoard() {
  if (fPreviousBoards.empty()) return;
  // Held in a local reference, because pop_back releases the one in the list before the manager
  // has taken the board.
  IPtr<IZtWaitWinBoard> board = fPreviousBoards.back();
  fPreviousBoards.pop_back();
  ThreadWaitWinManager().SetBoard(board.get(), true);
}

// --- the settings string ----------------------------------------------------------------------

namespace {

// Stored widths are independent of the screen's density: written at 96
// pixels per inch, scaled when read, as the client's ScaleUI setting says.
bool ZtMgScaledWidths() { return CFxDPIScaling::ScaleUI(ZtTopContext().get()); }

}  // namespace

// Gives one entry per column, such as "colName=80;colDate=64;". Each entry ends with a semicolon,
// which ZtApplyMultiGridSetting insists on. Columns held aside are written too.
String ZtMultiGridSettingToText(TZtMultiGrid* grid) {
  String text;
  const bool scaled = ZtMgScaledWidths();
  auto add = [&](TZtMultiGridCustomColumn* c) {
    // An unnamed column has no entry that could find it again.
    if (c->Elastic() || c->Name().empty()) return;
    // A hidden column has width 0, so the width it had before hiding is written instead.
    Integer w = c->Visible() ? c->Width() : c->SaveWidth();
    if (scaled) w = CFxDPIScaling::UnscaleByFont(w);
    text += c->Name() + u"=" + rtl::IntToStr(w) + u";";
  };
  for (TZtMultiGridCustomColumn* c : grid->Columns()) add(c);
  for (TZtMultiGridCustomColumn* c : grid->HiddenColumns()) add(c);
  return text;
}

namespace {

// A value quoted in a message: a long one is cut, so that a damaged text of
// megabytes gives a message a person can read.
String ZtMgQuoted(StringView value) {
  constexpr size_t kShown = 40;
  // Up to 40 characters are quoted whole; a longer text shows its first 40, or 39 to spare a
  // surrogate pair, followed by its full length.
  if (value.size() <= kShown) return u"\"" + String(value) + u"\"";
  size_t cut = kShown;
  // A surrogate pair stays whole.
  if (value[cut - 1] >= 0xD800 && value[cut - 1] <= 0xDBFF) --cut;
  return u"\"" + String(value.substr(0, cut)) + u"\"… (" + rtl::IntToStr(Int64(value.size())) + u" characters)";
}

}  // namespace

void ZtApplyMultiGridSetting(TZtMultiGrid* grid, StringView text) {
  // The whole text is read first: a damaged text changes nothing. A name
  // the grid has no column of (a column renamed or removed since the text
  // was written) is skipped; a column held aside while the grid shows one
  // line is the grid's, as the writer writes it, and takes its width.
  struct TEntry {
    // Only a view into the settings text, valid as long as that text is.
    StringView Name;
    Integer Width;
  };
  std::vector<TEntry> entries;
  size_t pos = 0;
  while (pos < text.size()) {
    // The last entry needs its semicolon as well: "a=10;b=20" is refused at "b=20", which tells a
    // cut text from a complete one.
    const size_t end = text.find(u';', pos);
    if (end == StringView::npos)
      throw EMultiGrid(u"The column settings are damaged (an entry without \";\": " + ZtMgQuoted(text.substr(pos)) +
                       u").");
    const StringView entry = text.substr(pos, end - pos);
    pos = end + 1;
    if (entry.empty()) continue;
    const size_t eq = entry.find(u'=');
    if (eq == StringView::npos)
      throw EMultiGrid(u"The column settings are damaged (an entry without \"=\": " + ZtMgQuoted(entry) + u").");
    // An entry without a name finds no column: skipped.
    if (eq == 0) continue;
    // Further equals signs before the width are skipped, so "a==80" reads as 80.
    StringView widthText = entry.substr(eq + 1);
    while (!widthText.empty() && widthText.front() == u'=') widthText.remove_prefix(1);
    Integer w = 0;
    // The width is checked as stored, before scaling; the scaled one is capped when it is applied.
    if (!rtl::TryStrToInt(widthText, w) || w < 0 || w > ZtMultiGridMaxExtent)
      throw EMultiGrid(u"The column settings are damaged (width " + ZtMgQuoted(widthText) + u").");
    entries.push_back({entry.substr(0, eq), w});
  }
  if (entries.empty()) return;
  // The columns by name as the names compare (case and all, as
  // AnsiSameText sees them): the first of a name in list order, found at
  // one look-up per entry however many columns the grid has. The names'
  // keys lie in one block and the table is one array: no allocation per
  // column or entry, whose cost grew with the heap at a million columns.
  std::vector<TZtMultiGridCustomColumn*> columns;
  columns.reserve(grid->Columns().size() + grid->HiddenColumns().size());
  for (TZtMultiGridCustomColumn* c : grid->Columns()) columns.push_back(c);
  for (TZtMultiGridCustomColumn* c : grid->HiddenColumns()) columns.push_back(c);
  std::string keys;
  std::vector<size_t> keyEnds;
  keyEnds.reserve(columns.size());
  for (TZtMultiGridCustomColumn* c : columns) {
    rtl::AppendSortKey(keys, c->Name(), true);
    keyEnds.push_back(keys.size());
  }
  // Each key runs from the end of the one before it: with ends 5 and 12, key 1 is the bytes from 5
  // up to 12. The ends are offsets and not pointers, because the block may move while it grows.
  const auto keyOf = [&](size_t i) {
    const size_t from = i == 0 ? 0 : keyEnds[i - 1];
    return std::string_view(keys).substr(from, keyEnds[i] - from);
  };
  // A power of two lets the mask slots - 1 replace a division, and twice the number of columns
  // leaves at least half the slots free, so the probing always meets a free one. 20 columns need
  // 40, which gives 64.
  size_t slots = 16;
  while (slots < 2 * columns.size()) slots *= 2;
  std::vector<uint32_t> table(slots, 0);  // a column's index + 1; 0 free
  const auto slotOf = [&](std::string_view key) {
    // Starts at the key's hash and steps on, round the end, until it meets the same key or a free
    // slot. The one routine therefore serves both filling and looking up.
    size_t at = std::hash<std::string_view>()(key) & (slots - 1);
    while (table[at] != 0 && keyOf(table[at] - 1) != key) at = (at + 1) & (slots - 1);
    return at;
  };
  for (size_t i = 0; i < columns.size(); ++i) {
    const size_t at = slotOf(keyOf(i));
    // A slot already taken means an equal name came earlier, and the earlier column keeps it.
    if (table[at] == 0) table[at] = uint32_t(i + 1);
  }
  std::vector<std::pair<TZtMultiGridCustomColumn*, Integer>> widths;
  widths.reserve(entries.size());
  std::string key;
  for (const TEntry& e : entries) {
    key.clear();
    rtl::AppendSortKey(key, e.Name, true);
    const uint32_t found = table[slotOf(key)];
    // Elastic columns are skipped, as the writer skips them. A column named twice is listed twice,
    // and the later width stands.
    if (found != 0 && !columns[found - 1]->Elastic()) widths.emplace_back(columns[found - 1], e.Width);
  }
  const bool scaled = ZtMgScaledWidths();
  // The widths are set within one layout bracket, so the grid need not lay itself out for each
  // column. The bracket is closed on the error path too, or the layout would stay suspended.
  grid->BeginLayout();
  try {
    // Scaling up may pass the greatest width the grid allows, which SetWidth would refuse, so the
    // result is capped first.
    for (const auto& [column, width] : widths)
      column->SetWidth(std::min(scaled ? CFxDPIScaling::ScaleByFont(width) : width, ZtMultiGridMaxExtent));
  } catch (...) {
    grid->EndLayout();
    throw;
  }
  grid->EndLayout();
}

// Columns that the default string does not name keep their present widths.
void RestoreFromDefaultSetting(TZtMultiGrid* grid) { ZtApplyMultiGridSetting(grid, grid->DefaultSetting()); }

}  // namespace zt::mg
