#include "base/lib/cmpl/uZtDBGridColumns.h"

#include "zt/zrl/iZRLGuids.h"

namespace zt {

// --- the extender ------------------------------------------------------------------------

TZtColExtender::TZtColExtender(TZtColumn* column) : fColumn(column) {}
TZtColExtender::~TZtColExtender() = default;

void TZtColExtender::Assign(vcl::TPersistent* source) {
  auto* s = dynamic_cast<TZtColExtender*>(source);
  if (!s) {
    vcl::TPersistent::Assign(source);
    return;
  }
  SetActive(s->fActive);
  fActiveOnSystem = s->fActiveOnSystem;
  fIsSystem = s->fIsSystem;
  fIsDesign = s->fIsDesign;
  fColumnID = s->fColumnID;
  fColumnType = s->fColumnType;
  fDisplayType = s->fDisplayType;
  fFieldName = s->fFieldName;
  SetExpression(s->fExpression);
  fDisplayLinkedField = s->fDisplayLinkedField;
  fConditionalFormat = s->fConditionalFormat;
  fCondition = s->fCondition;
  fIsCondForeColor = s->fIsCondForeColor;
  fCondForeColor = s->fCondForeColor;
  fIsCondBackColor = s->fIsCondBackColor;
  fCondBackColor = s->fCondBackColor;
  fExpressionBackColor = s->fExpressionBackColor;
  fBackFillRectangle = s->fBackFillRectangle;
  fCondBold = s->fCondBold;
  fCondItalic = s->fCondItalic;
  fIsForeColor = s->fIsForeColor;
  fForeColor = s->fForeColor;
  fIsBackColor = s->fIsBackColor;
  fBackColor = s->fBackColor;
  fBold = s->fBold;
  fItalic = s->fItalic;
  fDisplayMask = s->fDisplayMask;
  fDisplayPercent = s->fDisplayPercent;
  fIsOver100Color = s->fIsOver100Color;
  fOver100Color = s->fOver100Color;
  fBusinessObjectCLSID = s->fBusinessObjectCLSID;
}

void TZtColExtender::SetActive(bool value) {
  if (fActive == value) return;
  fActive = value;
  if (!value) return;
  if (fColumn) fColumn->SetFieldName(u"");
  fIsDesign = true;
  TZVclCustomDBGrid* grid = fColumn ? fColumn->Grid() : nullptr;
  if (grid && grid->ComponentState().Contains(vcl::csDesigning) && fColumnID.empty())
    fColumnID = ZRLGuid::CreateNewPacked();
}

void TZtColExtender::SetExpression(StringView value) {
  if (fExpression == value) return;
  fExpression = String(value);
}

String TZtColExtender::GetProperDBMeaning() const {
  const String& base = fColumnType == udtLinked ? fFieldName : fExpression;
  if (fDisplayType == uddtRol) return base + u"." + fDisplayLinkedField;
  return base;
}

// --- the column ----------------------------------------------------------------------------

TZtColumn::TZtColumn(vcl::TCollection* collection)
    : TColumn(nullptr), fColExtender(std::make_unique<TZtColExtender>(this)) {
  // Joins its collection only now that the extender exists: joining makes
  // the grid read the column.
  if (collection) SetCollection(collection);
}

TZtColumn::~TZtColumn() = default;

void TZtColumn::Assign(vcl::TPersistent* source) {
  TColumn::Assign(source);
  auto* src = dynamic_cast<TZtColumn*>(source);
  if (!src) return;
  vcl::TCollection* owner = Collection();
  if (owner) owner->BeginUpdate();
  try {
    fColExtender->Assign(src->fColExtender.get());
    fHint = src->fHint;
  } catch (...) {
    if (owner) owner->EndUpdate();
    throw;
  }
  if (owner) owner->EndUpdate();
}

String TZtColumn::GetIdentificator() {
  if (fColExtender->Active()) return fColExtender->ColumnID();
  if (!FieldName().empty()) return FieldName();
  String caption = Title()->Caption();
  for (auto& ch : caption)
    if (ch == u'=') ch = u'^';
  return u"^" + caption;
}

String TZtColumn::CookFieldName() const {
  return fColExtender->Active() ? fColExtender->GetProperDBMeaning() : FieldName();
}

bool TZtColumn::IsFixed() const {
  TZVclCustomDBGrid* g = Grid();
  return g && g->GetIsColumnFixed(Index());
}

// --- the collection --------------------------------------------------------------------------

TZtColumn* TZtDBGridColumns::GetColumnByIdentificator(StringView id) const {
  for (Integer i = 0; i < Count(); ++i)
    if (GetColumn(i)->GetIdentificator() == id) return GetColumn(i);
  return nullptr;
}

}  // namespace zt
