// What the framework DB grid's tests share: a user-defined expression
// column with conditional colours, an exported sheet read back, and the
// grids' painting log read back.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "base/lib/cmpl/uZtDBGrid.h"
#include "base/lib/cmpl/uZtDBGridColumns.h"
#include "base/lib/cmpl/uZtMemoryData.h"
#include "platform/db/DbFields.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/uZRLProcess.h"
#include "platform/rtl/RtlVariant.h"
#include "platform/graphics/GfxConsts.h"
#include "platform/db/DbDataLinks.h"
#include "platform/vcl/VclForms.h"
#include "zt/zrl/iZRLMonitor.h"
#include "zt/zrl/iZRLSystem.h"
#include "zt/zrl/uZRLLogs.h"
#include "zt/zrl/uZRLSpecialLogs.h"

namespace zttest {

// CISLO 1..count, NAZOV `name`(i), SUMA `amount`(i) shown "#,##0.00".
inline std::unique_ptr<zt::TZtMemoryDataset> Payments(rtl::Integer count,
                                                      const std::function<rtl::String(rtl::Integer)>& name,
                                                      const std::function<double(rtl::Integer)>& amount) {
  auto ds = std::make_unique<zt::TZtMemoryDataset>();
  ds->FieldDefs()->Add(u"CISLO", vcl::ftInteger);
  ds->FieldDefs()->Add(u"NAZOV", vcl::ftString, 30);
  ds->FieldDefs()->Add(u"SUMA", vcl::ftFloat);
  ds->Open();
  static_cast<vcl::TNumericField*>(ds->FieldByName(u"SUMA"))->SetDisplayFormat(u"#,##0.00");
  ds->DisableControls();
  for (rtl::Integer i = 1; i <= count; ++i)
    ds->AppendRecord({rtl::Variant(i), rtl::Variant(name(i)), rtl::Variant(amount(i))});
  ds->EnableControls();
  ds->First();
  return ds;
}

// Adds the column "Dvojnásobok" (identificator DVA, right-aligned) whose
// value is [CISLO] * 2, drawn red where [CISLO] > 2 and yellow elsewhere.
inline zt::TZtColumn* AddDoubleColumn(zt::TZtDBGrid* grid) {
  auto* twice = static_cast<zt::TZtColumn*>(grid->Columns()->Add());
  twice->Title()->SetCaption(u"Dvojnásobok");
  twice->SetAlignment(rtl::taRightJustify);
  zt::TZtColExtender* x = twice->ColExtender();
  x->SetActive(true);
  x->SetColumnID(u"DVA");
  x->SetColumnType(zt::udtExpression);
  x->SetExpression(u"[CISLO] * 2");
  x->SetConditionalFormat(true);
  x->SetCondition(u"[CISLO] > 2");
  x->SetIsCondBackColor(true);
  x->SetCondBackColor(vcl::clRed);
  x->SetIsBackColor(true);
  x->SetBackColor(vcl::clYellow);
  return twice;
}

// The sheet's cells as openpyxl reads them back: one line per filled cell
// ("B3|str|'text'|@|wrap"), then one per column width ("width B 12.0").
// The texts with the file format's escapes of characters ("_x0041_" for
// "A", "_x005F_" for "_") undone, as spreadsheet applications read them:
// openpyxl leaves them in the texts the sheet holds itself (inline
// strings, which the export writes). Empty when Python or openpyxl is
// missing.
inline std::string SheetCells(const rtl::String& path) {
  static const char16_t* const script =
      u"import re, sys, openpyxl\n"
      u"sys.stdout.reconfigure(encoding='utf-8')\n"
      u"esc = re.compile('_x([0-9A-Fa-f]{4})_')\n"
      u"def text(v): return esc.sub(lambda m: chr(int(m.group(1), 16)), v) if isinstance(v, str) else v\n"
      u"ws = openpyxl.load_workbook(sys.argv[1]).active\n"
      u"print('sheet', ws.title)\n"
      u"for row in ws.iter_rows():\n"
      u"  for c in row:\n"
      u"    if c.value is None: continue\n"
      u"    print('%s|%s|%r|%s|%s' % (c.coordinate, type(c.value).__name__, text(c.value), c.number_format,\n"
      u"          'wrap' if c.alignment.wrap_text else ''))\n"
      u"for k in sorted(ws.column_dimensions):\n"
      u"  print('width', k, ws.column_dimensions[k].width)\n";
  // The system's Python first, which has the distribution's openpyxl; the
  // first one on the path may be another installation (or a version
  // manager's shim, which takes a second to start).
  std::string failures;
  for (const char16_t* python : {u"/usr/bin/python3", u"python3"}) {
    std::string out;
    zt::TZtRunResult result;
    int error = 0;
    if (zt::ZtRunCaptured({python, u"-c", script, path},
                          [&](const rtl::Byte* b, size_t n) { out.append(reinterpret_cast<const char*>(b), n); },
                          60000, result, error) &&
        result.ExitCode == 0)
      return out;
    failures += rtl::StringToUtf8(python) + ": " + out + "\n";
  }
  std::fprintf(stderr, "%s", failures.c_str());
  return {};
}

// The grids' painting log ("GridPaintMsg") written to this thread's memory
// while the scope lasts, at every level.
class TGridPaintLog {
 public:
  TGridPaintLog()
      : fEnabled(zt::LogGridPaintMsg->GetEnabled()),
        fLevel(zt::LogGridPaintMsg->GetLevel()),
        fTargets(zt::LogGridPaintMsg->Targets()) {
    zt::LogGridPaintMsg->SetEnabled(true);
    zt::LogGridPaintMsg->SetLevel(zt::logDebug);
    zt::LogGridPaintMsg->SetTargets(zt::ZtLogTarget(zt::ltMemory));
    zt::ZtMonitorList()->Get()->Clear();
  }
  ~TGridPaintLog() {
    zt::LogGridPaintMsg->SetEnabled(fEnabled);
    zt::LogGridPaintMsg->SetLevel(fLevel);
    zt::LogGridPaintMsg->SetTargets(fTargets);
    zt::ZtMonitorList()->Get()->Clear();
  }
  TGridPaintLog(const TGridPaintLog&) = delete;
  TGridPaintLog& operator=(const TGridPaintLog&) = delete;
  // How many times what was written holds `text`.
  size_t Count(rtl::StringView text) const {
    const rtl::String all = zt::ZtMonitorList()->Summary(zt::ZRLSystem::GetCurrentThreadId());
    size_t n = 0;
    for (size_t at = all.find(text); at != rtl::String::npos; at = all.find(text, at + text.size())) ++n;
    return n;
  }

 private:
  bool fEnabled;
  zt::TZtLogLevel fLevel;
  zt::TZtLogTargets fTargets;
};

// A new form (the caller frees it) holding a grid of `width` x `height`
// over `source` at its top left, with 20 pixels to spare each way.
inline zt::TZtDBGrid* GridOnForm(vcl::TDataSource* source, rtl::Integer width, rtl::Integer height,
                                 vcl::TForm*& form) {
  form = rtl::NewObject<vcl::TForm>(nullptr);
  form->SetBounds(0, 0, width + 20, height + 20);
  auto* grid = new zt::TZtDBGrid(form);
  grid->SetParent(form);
  grid->SetBounds(0, 0, width, height);
  grid->SetDataSource(source);
  return grid;
}

}  // namespace zttest
