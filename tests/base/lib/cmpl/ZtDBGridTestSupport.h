// What the framework DB grid's tests share: a user-defined expression
// column with conditional colours.
#pragma once

#include <functional>
#include <memory>

#include "base/lib/cmpl/uZtDBGrid.h"
#include "base/lib/cmpl/uZtDBGridColumns.h"
#include "base/lib/cmpl/uZtMemoryData.h"
#include "platform/db/DbFields.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlVariant.h"
#include "platform/graphics/GfxConsts.h"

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

}  // namespace zttest
