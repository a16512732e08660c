// Arbitrary text applied as a multi grid's column settings ("Name=Width;"
// entries) to a grid of four columns, one of them on a hidden line. The
// first byte chooses the decoding of the rest: even as UTF-8, odd as
// UTF-16LE code units.
//
// A text is either applied or refused whole with EMultiGrid; a refused
// text leaves every width as it was, and the grid's own text always applies
// again. A crash, a hang, a leak, another exception or a width changed by a
// refused text is a finding.
//
// Seeds: fuzz/corpus/grid_settings.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzText.h"
#include "FuzzUnits.h"
#include "base/lib/mgrid/uZtMultiGrid.h"
#include "platform/vcl/VclHeadless.h"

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

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartFuzzUnits();
  vcl::UseHeadlessBackend();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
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
  return 0;
}
