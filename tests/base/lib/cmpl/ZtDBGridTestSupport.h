// What the framework DB grid's tests share: a user-defined expression
// column with conditional colours.
#pragma once

#include "base/lib/cmpl/uZtDBGrid.h"
#include "base/lib/cmpl/uZtDBGridColumns.h"
#include "platform/graphics/GfxConsts.h"

namespace zttest {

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
