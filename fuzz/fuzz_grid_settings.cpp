// Arbitrary input given to one of the two readers of a grid's saved
// settings, chosen by the first byte: 'P' (which begins every saved columns
// file) the columns file reader, any other the settings text reader.
//
// - A settings text is applied as a multi grid's column settings
//   ("Name=Width;" entries) to a grid of four columns, one of them on a
//   hidden line. The first byte chooses the decoding of the rest: even as
//   UTF-8, odd as UTF-16LE code units. A text is either applied or refused
//   whole with EMultiGrid; a refused text leaves every width as it was, and
//   the grid's own text always applies again.
// - A columns file (TDBGridColumns::SaveToStream), the whole input, is
//   loaded into the columns of a data-aware grid over a small data set. A
//   file is either loaded or refused with EComponentReadError; a refused
//   file leaves the columns as they were. Loaded columns are saved, and that
//   file loads back into columns that save the very same bytes; the grid's
//   own columns always load again.
//
// A crash, a hang, a leak, another exception, a width changed by a refused
// text, columns changed by a refused file or a round trip that changes the
// columns is a finding.
//
// Seeds: fuzz/corpus/grid_settings (settings texts, and saved columns files
// named columns-*).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzText.h"
#include "FuzzUnits.h"
#include "adopted/zal/rx/RxMemDS.h"
#include "base/lib/mgrid/uZtMultiGrid.h"
#include "platform/classes/ClassesFiler.h"
#include "platform/db/DbDataLinks.h"
#include "platform/rtl/RtlClasses.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "zt/zvcl/uVclDBGrids.h"

namespace {

using namespace zt;
using namespace zt::mg;

struct TFuzzGrid {
  TZtMultiGrid* Grid = new TZtMultiGrid(nullptr);
  std::vector<TZtMultiGridColumn*> Columns;
  TFuzzGrid() {
    const char16_t* names[] = {u"colDate", u"colNote", u"colSum", u"colWide"};
    for (int i = 0; i < 4; ++i) {
      auto* c = new TZtMultiGridColumn(Grid);
      c->SetName(names[i]);
      c->SetLine(i == 1 ? 1 : 0);
      c->SetOrder(i);
      c->SetWidth(60 + 10 * i);
      c->SetElastic(i == 3);
      Grid->AddColumn(c);
      Columns.push_back(c);
    }
    Grid->SetVisibleLine(0);
  }
  std::vector<Integer> Widths() const {
    std::vector<Integer> w;
    for (TZtMultiGridColumn* c : Columns) w.push_back(c->Visible() ? c->Width() : c->SaveWidth());
    return w;
  }
};

// A data-aware grid over a memory data set (ID, NAME, AMOUNT) with columns
// of its own: three bound to fields, one to a field the data set lacks,
// widths, a title, a font, a colour, a pick list and a hidden column.
struct TFuzzDBGrid {
  TRxMemoryData DataSet;
  vcl::TDataSource Source;
  vcl::TForm* Form = rtl::NewObject<vcl::TForm>(nullptr);
  TZVclDBGrid* Grid = new TZVclDBGrid(Form);
  std::string Own;
  TFuzzDBGrid() {
    DataSet.FieldDefs()->Add(u"ID", vcl::ftInteger);
    DataSet.FieldDefs()->Add(u"NAME", vcl::ftWideString, 30);
    DataSet.FieldDefs()->Add(u"AMOUNT", vcl::ftFloat);
    DataSet.Open();
    Source.SetDataSet(&DataSet);
    Grid->SetParent(Form);
    Grid->SetBounds(0, 0, 400, 200);
    Grid->SetDataSource(&Source);
    TDBGridColumns* columns = Grid->Columns();
    TColumn* id = columns->Add();
    id->SetFieldName(u"ID");
    id->SetWidth(50);
    TColumn* name = columns->Add();
    name->SetFieldName(u"NAME");
    name->Title()->SetCaption(u"Meno");
    name->Font()->SetStyle(vcl::TFontStyles{vcl::fsBold});
    TColumn* amount = columns->Add();
    amount->SetFieldName(u"AMOUNT");
    amount->SetAlignment(taRightJustify);
    amount->SetColor(vcl::clYellow);
    amount->PickList()->Add(u"1");
    amount->PickList()->Add(u"2");
    amount->SetWidth(120);
    amount->SetVisible(false);
    columns->Add()->SetFieldName(u"MISSING");
    Own = Saved();
  }
  std::string Saved() const {
    rtl::TMemoryStream s;
    Grid->Columns()->SaveToStream(&s);
    std::string bytes(size_t(s.Size()), '\0');
    s.SetPosition(0);
    s.ReadBuffer(bytes.data(), Integer(bytes.size()));
    return bytes;
  }
  void Load(const void* data, size_t size) {
    rtl::TMemoryStream s;
    s.WriteBuffer(data, Integer(size));
    s.SetPosition(0);
    Grid->Columns()->LoadFromStream(&s);
  }
};

void FuzzSettingsText(const uint8_t* data, size_t size) {
  static TFuzzGrid* fuzz = new TFuzzGrid();
  const String input = DecodeFuzzText(data, size);
  const String own = ZtMultiGridSettingToText(fuzz->Grid);
  const std::vector<Integer> before = fuzz->Widths();
  try {
    ZtApplyMultiGridSetting(fuzz->Grid, input);
  } catch (const EMultiGrid&) {
    if (fuzz->Widths() != before) std::abort();
  }
  ZtApplyMultiGridSetting(fuzz->Grid, own);
  if (fuzz->Widths() != before) std::abort();
}

void FuzzColumnsFile(const uint8_t* data, size_t size) {
  static TFuzzDBGrid* fuzz = new TFuzzDBGrid();
  try {
    fuzz->Load(data, size);
  } catch (const vcl::EComponentReadError&) {
    if (fuzz->Saved() != fuzz->Own) std::abort();
    return;
  }
  const std::string first = fuzz->Saved();
  fuzz->Load(first.data(), first.size());
  if (fuzz->Saved() != first) std::abort();
  fuzz->Load(fuzz->Own.data(), fuzz->Own.size());
  if (fuzz->Saved() != fuzz->Own) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartFuzzUnits();
  vcl::UseHeadlessBackend();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0 && data[0] == 'P')
    FuzzColumnsFile(data, size);
  else
    FuzzSettingsText(data, size);
  return 0;
}
