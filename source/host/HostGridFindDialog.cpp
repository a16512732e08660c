/*
 * Searches the data set behind a grid for a text in one column, through a small modal window. The
 * two public entry points turn the grid into its data set and a list of searchable columns, then
 * pass both to one shared routine that shows the window and frees it. Each press of the find
 * button runs one search on the live data set, so the grid's current record is itself the search
 * position and the next press goes on from there. The form keeps a bare pointer to the data set,
 * which must therefore outlive the modal call.
 */
#include "host/HostGridFindDialog.h"

#include "base/lib/Core/uCoreFunc.h"
#include "base/lib/mgrid/uZtMultiGrid.h"
#include "platform/db/DbDataSet.h"
#include "platform/db/DbDataLinks.h"
#include "platform/db/DbFields.h"
#include "platform/rtl/RtlLocale.h"
#include "platform/vcl/VclStdCtrls.h"
#include "zt/zvcl/uVclDBGrids.h"

namespace zt::host {

bool HostFindNextRecord(vcl::TDataSet* dataSet, StringView fieldName, StringView text) {
  if (!dataSet || text.empty() || !dataSet->Active() || dataSet->IsEmpty()) return false;
  vcl::TField* field = dataSet->FindField(fieldName);
  if (!field) return false;
  const String wanted = rtl::AnsiLowerCase(text);
  const vcl::TBookmark start = dataSet->GetBookmark();
  // The count is what ends a search without a match, since the loop wraps round at the end of the
  // data set. With 5 records and the third one current, the order is 4, 5, 1, 2, 3.
  const Integer count = dataSet->RecordCount();
  bool found = false;
  // Keeps the grid from following every step of the search. Each call needs its EnableControls, so
  // both the normal and the exception path make one.
  dataSet->DisableControls();
  try {
    dataSet->Next();
    // Every record once, the current one last.
    for (Integer seen = 0; seen < count && !found; ++seen) {
      // Next on the last record sets Eof, so the wrap to the first record has to come before the
      // value is read. A single record is checked this way too.
      if (dataSet->Eof()) dataSet->First();
      if (rtl::AnsiLowerCase(field->DisplayText()).find(wanted) != String::npos)
        found = true;
      else
        dataSet->Next();
    }
    // The last pass has already stepped beyond the starting record, so only the bookmark leads
    // back to it.
    if (!found) dataSet->GotoBookmark(start);
  } catch (...) {
    dataSet->EnableControls();
    throw;
  }
  dataSet->EnableControls();
  return found;
}

THostGridFindForm::THostGridFindForm(vcl::TDataSet* dataSet, const std::vector<THostFindColumn>& columns,
                                     Integer current)
    : vcl::TForm(nullptr), fDataSet(dataSet), fColumns(columns) {
  SetCaption(SHostFindCaption);
  SetBorderStyle(vcl::bsDialog);
  SetClientWidth(360);
  SetClientHeight(118);
  vcl::TLabel* columnLabel = NewLabel(SHostFindColumn, 12, 15);
  // The form owns the controls it creates and frees them with itself; the member pointers need no
  // clean-up.
  fColumn = new vcl::TComboBox(this);
  fColumn->SetName(u"FindColumn");
  fColumn->SetStyle(vcl::csDropDownList);
  fColumn->SetParent(this);
  fColumn->SetBounds(110, 12, 238, 21);
  // Items go in with the order of fColumns, so an item's index is also its column's index.
  // FindClick depends on that, so the list must not be sorted.
  for (const THostFindColumn& c : fColumns) fColumn->Items()->Add(c.Caption);
  fColumn->SetItemIndex(current);
  columnLabel->SetFocusControl(fColumn);
  vcl::TLabel* textLabel = NewLabel(SHostFindText, 12, 44);
  fText = new vcl::TEdit(this);
  fText->SetName(u"FindText");
  // Naming an edit control can also set its text to that name, so the text is emptied after
  // SetName.
  fText->SetText(u"");
  fText->SetParent(this);
  fText->SetBounds(110, 41, 238, 21);
  textLabel->SetFocusControl(fText);
  // First in the tab order: the window opens with the keyboard there.
  fText->SetTabOrder(0);
  fAnswer = NewLabel(u"", 12, 84);
  // mrNone keeps the modal window open after a press; the mrCancel of the other button ends it.
  vcl::TButton* find = NewButton(u"Find", SHostFindButton, vcl::mrNone, 192);
  find->SetDefault(true);
  find->OnClick = rtl::MethodOf<&THostGridFindForm::FindClick>(this);
  NewButton(u"Close", SHostFindClose, vcl::mrCancel, 273)->SetCancel(true);
}

void THostGridFindForm::DoShow() {
  vcl::TForm::DoShow();
  if (fText->CanFocus()) SetActiveControl(fText);
}

vcl::TLabel* THostGridFindForm::NewLabel(StringView caption, Integer left, Integer top) {
  auto* label = new vcl::TLabel(this);
  label->SetParent(this);
  label->SetCaption(caption);
  label->SetLeft(left);
  label->SetTop(top);
  return label;
}

vcl::TButton* THostGridFindForm::NewButton(StringView name, StringView caption, vcl::TModalResult result,
                                           Integer left) {
  auto* button = new vcl::TButton(this);
  // The name comes before the caption, because setting a name can overwrite the caption.
  button->SetName(name);
  button->SetParent(this);
  button->SetCaption(caption);
  button->SetModalResult(result);
  button->SetBounds(left, 80, 75, 25);
  return button;
}

void THostGridFindForm::FindClick(TObject*) {
  const Integer i = fColumn->ItemIndex();
  // The index is -1 when no column is chosen.
  if (i < 0 || i >= Integer(fColumns.size())) return;
  const String text = fText->Text();
  const bool found = HostFindNextRecord(fDataSet, fColumns[size_t(i)].FieldName, text);
  // An empty text returns false without a search, so it must not be reported as not found. A hit
  // also clears the message of an earlier miss.
  fAnswer->SetCaption(found || text.empty() ? String() : String(SHostFindNotFound));
}

namespace {

// The names of `addFields` (separated by ";", blanks dropped) that the
// data set has, each once, after the columns already offered.
void HostFindAddFields(std::vector<THostFindColumn>& columns, vcl::TDataSet* dataSet, StringView addFields) {
  String rest(addFields);
  while (!rest.empty()) {
    const String name = rtl::Trim(ZtCutFirstToken(rest, u";"));
    vcl::TField* f = name.empty() ? nullptr : dataSet->FindField(name);
    if (!f) continue;
    bool offered = false;
    // The list grows inside the outer loop, so this catches both a field the grid already offers
    // and a name given twice in `addFields`.
    for (const THostFindColumn& c : columns) offered = offered || rtl::AnsiSameText(c.FieldName, f->FieldName());
    if (!offered) columns.push_back({f->DisplayLabel(), f->FieldName()});
  }
}

}  // namespace

void THostGridFindDialog::ExecuteDBGridFindDialog(IZtContext*, TObject* grid, StringView addFields) {
  auto* g = dynamic_cast<TZVclCustomDBGrid*>(grid);
  vcl::TDataSource* source = g ? g->DataSource() : nullptr;
  vcl::TDataSet* dataSet = source ? source->DataSet() : nullptr;
  if (!dataSet) return;
  std::vector<THostFindColumn> columns;
  Integer current = 0;
  for (Integer i = 0; i < g->Columns()->Count(); ++i) {
    TColumn* c = g->Columns()->GetColumn(i);
    if (!c->Visible() || c->FieldName().empty() || !dataSet->FindField(c->FieldName())) continue;
    // The position in the list, not in the grid, since skipped columns shift it: with the first
    // grid column hidden and the third selected, this is 1. If the selected column is itself
    // skipped, the first entry stays chosen.
    if (i == g->SelectedIndex()) current = Integer(columns.size());
    columns.push_back({c->Title()->Caption(), c->FieldName()});
  }
  HostFindAddFields(columns, dataSet, addFields);
  Execute(g, dataSet, columns, current);
}

void THostGridFindDialog::ExecuteMultiGridFindDialog(TObject* grid) {
  auto* g = dynamic_cast<mg::TZtMultiGrid*>(grid);
  vcl::TDataSource* source = g ? g->DataSource() : nullptr;
  vcl::TDataSet* dataSet = source ? source->DataSet() : nullptr;
  if (!dataSet) return;
  std::vector<THostFindColumn> columns;
  for (mg::TZtMultiGridCustomColumn* c : g->Columns())
    if (c->Visible() && !c->FieldName().empty() && dataSet->FindField(c->FieldName()))
      columns.push_back({c->Caption(), c->FieldName()});
  Execute(g, dataSet, columns, 0);
}

void THostGridFindDialog::Execute(vcl::TWinControl* grid, vcl::TDataSet* dataSet,
                                  const std::vector<THostFindColumn>& columns, Integer current) {
  // Returning here also keeps `current` valid, as an empty list has no index 0.
  if (columns.empty()) return;
  auto* form = new THostGridFindForm(dataSet, columns, current);
  try {
    // Under the grid, where the found row stays in sight; over its lower
    // part when the screen ends there.
    rtl::TPoint at = grid->ClientToScreen(rtl::TPoint(24, grid->Height() + 4));
    // On a screen 1080 high, a grid ending at 1000 puts the window at 1004; if it is 150 high it
    // would reach 1154, so it opens 24 below the grid's top instead.
    if (at.Y + form->Height() > vcl::Screen->Height()) at = grid->ClientToScreen(rtl::TPoint(24, 24));
    form->SetLeft(at.X);
    form->SetTop(at.Y);
    form->ShowModal();
  } catch (...) {
    // The form has no owner, so it is freed by hand on both paths.
    rtl::FreeObject(form);
    throw;
  }
  rtl::FreeObject(form);
}

}  // namespace zt::host
