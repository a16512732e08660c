#include "base/lib/cmpl/uZtDBGridColumns.h"

#include "base/lib/Core/iDataSetToEvaluator.h"
#include "base/lib/Core/uEvalObj.h"
#include "base/lib/Core/uObjects.h"
#include "base/lib/cmpl/uObjectDataSet.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclControls.h"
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

IZtGridToColumnConnector* TZtColExtender::GridConnector() const {
  return fColumn ? fColumn->GridConnector() : nullptr;
}

bool TZtColExtender::CacheKey(TDataSet* dataSet, String& oid, Integer& version) {
  auto* objects = dynamic_cast<TZtCustomObjectDataSet*>(dataSet);
  if (!objects) return false;
  const IPtr<IZtBusinessObject> object = objects->ActiveObject();
  if (!object) return false;
  oid = object->GetOID();
  version = object->GetVersion();
  return true;
}

TZtQREvResultCache* TZtColExtender::NeededCache() {
  if (!fCache && ZtFrameworkConfig.UserDefinedColumnsCache > 0)
    fCache = std::make_unique<TZtQREvResultCache>(ZtFrameworkConfig.UserDefinedColumnsCache);
  return fCache.get();
}

void TZtColExtender::InvalidateEdited(TDataSet* dataSet, const String& oid, Integer version, Integer subKey) {
  const vcl::TDataSetState state = dataSet->State();
  if ((state == vcl::dsEdit || state == vcl::dsInsert || state == vcl::dsSetKey) &&
      fGridDrawState.Contains(gdSelected))
    fCache->SetIsValid(oid, version, subKey, false);
}

void TZtColExtender::ClearCache() {
  if (fCache) fCache->Clear();
}

void TZtColExtender::ClearCacheOnCurrentRow() {
  if (!fCache) return;
  IZtGridToColumnConnector* grid = GridConnector();
  auto* objects = dynamic_cast<TZtCustomObjectDataSet*>(grid ? grid->GetDataSet() : nullptr);
  if (!objects) throw Exception(SZtColumnCannotEvaluate);
  const IPtr<IZtBusinessObject> object = objects->CurrentObject();
  if (!object) {
    fCache->Clear();
    return;
  }
  const String oid = object->GetOID();
  const Integer version = object->GetVersion();
  for (Integer subKey = 0; subKey <= 2; ++subKey) fCache->SetIsValid(oid, version, subKey, false);
}

TZtEvalDisplayResult TZtColExtender::GetDisplayValue(TDataSet* dataSet) {
  IZtGridToColumnConnector* grid = GridConnector();
  if (!dataSet && grid) dataSet = grid->GetDataSet();
  if (!dataSet || !grid) return {};
  String oid;
  Integer version = 0;
  TZtQREvResultCache* cache = CacheKey(dataSet, oid, version) ? NeededCache() : nullptr;
  if (!cache) return Evaluated(dataSet);
  InvalidateEdited(dataSet, oid, version, 0);
  TQREvResultCacheFoundState found = cfsNotFound;
  const TZtEvalDisplayResult kept = cache->ValueResultOf(oid, version, 0, found);
  if (found == cfsValid) return kept;
  const TZtEvalDisplayResult value = Evaluated(dataSet);
  if (found == cfsNotValid)
    cache->ChangeValueResult(oid, version, 0, value);
  else
    cache->AddResult(oid, version, 0, value);
  return value;
}

TZtEvalDisplayResult TZtColExtender::Evaluated(TDataSet* dataSet) {
  TZtEvalDisplayResult result;
  IZtGridToColumnConnector* grid = GridConnector();
  IPtr<IZtDataSetToEvaluator> fields;
  if (!Supports<IZtDataSetToEvaluator>(static_cast<TObject*>(dataSet), fields)) return result;
  TZtObjectEvaluator* e = grid->GetEvaluator();
  const String expression = GetProperDBMeaning();
  TZtEvalDisplayResult raw;
  switch (fDisplayType) {
    case uddtCheck:
    case uddtPercent:
    case uddtDifferenceInQuantity:
    case uddtDateTime:
      raw = e->EvalDisplay(fields.get(), nullptr, expression, u"");
      break;
    default:
      raw = e->EvalDisplayWithDateTimeOption(fields.get(), nullptr, expression, fDisplayMask);
      break;
  }
  raw.Result(result);
  return result;
}

bool TZtColExtender::EvalCondition() {
  IZtGridToColumnConnector* grid = GridConnector();
  TDataSet* dataSet = grid ? grid->GetDataSet() : nullptr;
  IPtr<IZtDataSetToEvaluator> fields;
  if (!dataSet || !Supports<IZtDataSetToEvaluator>(static_cast<TObject*>(dataSet), fields)) return false;
  try {
    String oid;
    Integer version = 0;
    TZtQREvResultCache* cache = CacheKey(dataSet, oid, version) ? NeededCache() : nullptr;
    TQREvResultCacheFoundState found = cfsNotFound;
    if (cache) {
      InvalidateEdited(dataSet, oid, version, 1);
      const TZtEvaluationConditionResult kept = cache->ValueConditionOf(oid, version, found);
      if (found == cfsValid) return kept == ZtECRTrue;
    }
    TZtEvaluationConditionResult value = ZtECRError;
    grid->GetEvaluator()->EvalCondition(fields.get(), nullptr, fCondition).Result(value);
    if (cache && found == cfsNotValid)
      cache->ChangeValueCondition(oid, version, value);
    else if (cache)
      cache->AddCondition(oid, version, value);
    return value == ZtECRTrue;
  } catch (const Exception&) {
    return false;
  }
}

void TZtColExtender::Draw(const TRect& rect, TGridDrawState state) {
  fGridDrawState = state;
  if (!GridConnector()) return;
  const TZtEvalDisplayResult value = GetDisplayValue(nullptr);
  if (value.ExceptionType == ZtEvETDataProtection) {
    if (fDisplayType == uddtCheck)
      DrawCheck(rect, false, false);
    else
      DrawText(rect, u"*****");
    return;
  }
  if (fDisplayType == uddtCheck)
    DrawCheck(rect, value.DataBool, true);
  else
    DrawText(rect, value.Data);
}

namespace {

// The cell is drawn in the grid's highlight; the cell takes the column's
// colours.
bool ZtExtenderHighlighted(IZtGridToColumnConnector* g, TGridDrawState state) {
  return g->Focused() && (state.Contains(gdSelected) || state.Contains(gdFocused) ||
                          g->GetActiveRecord() + 1 == g->GetRow());
}
bool ZtExtenderColourable(IZtGridToColumnConnector* g, TGridDrawState state) {
  return g->Focused() ||
         (!state.Contains(gdSelected) && !state.Contains(gdFocused) && g->GetActiveRecord() + 1 != g->GetRow());
}

}  // namespace

void TZtColExtender::DrawText(const TRect& rect, StringView text) {
  IZtGridToColumnConnector* g = GridConnector();
  vcl::TCanvas* c = g->GetCanvas();
  const Integer blank = c->TextWidth(u" ");
  const bool colourable = ZtExtenderColourable(g, fGridDrawState);
  if (ZtExtenderHighlighted(g, fGridDrawState)) {
    g->DefaultDrawColumnCell(rect, fColumn->Index(), fColumn, fGridDrawState);
  } else if (!g->ActiveRowSelected()) {
    bool haveBack = false;
    vcl::TColor back = 0;
    vcl::TFontStyles styles = c->Font()->Style();
    if (fConditionalFormat && EvalCondition()) {
      if (fCondBold) styles.Include(vcl::fsBold);
      if (fCondItalic) styles.Include(vcl::fsItalic);
      if (colourable && fIsCondForeColor) c->Font()->SetColor(fCondForeColor);
      if (fIsCondBackColor) {
        back = fCondBackColor;
        haveBack = true;
      }
    } else {
      if (fBold) styles.Include(vcl::fsBold);
      if (fItalic) styles.Include(vcl::fsItalic);
      if (colourable && fIsForeColor) c->Font()->SetColor(fForeColor);
      if (fIsBackColor) {
        back = fBackColor;
        haveBack = true;
      }
    }
    c->Font()->SetStyle(styles);
    if (haveBack && colourable) c->Brush()->SetColor(back);
  }
  const Integer y = (rect.Height() - c->TextHeight(text.empty() ? StringView(u"Wy") : text)) / 2;
  Integer x = rect.Left + blank;
  const TAlignment a = fColumn->Alignment();
  if (a == taRightJustify)
    x = rect.Right - c->TextWidth(text) - blank;
  else if (a == taCenter)
    x = rect.Left + rect.Width() / 2 - c->TextWidth(text) / 2;
  c->TextRect(rect, x, rect.Top + y, text);
}

void TZtColExtender::DrawCheck(const TRect& rect, bool checked, bool enabled) {
  IZtGridToColumnConnector* g = GridConnector();
  vcl::TCanvas* c = g->GetCanvas();
  if (ZtExtenderHighlighted(g, fGridDrawState)) {
    c->FillRect(rect);
  } else if (ZtExtenderColourable(g, fGridDrawState) && !g->ActiveRowSelected()) {
    c->Brush()->SetColor(g->GetColor());
    if (fConditionalFormat && EvalCondition()) {
      if (fIsCondBackColor) c->Brush()->SetColor(fCondBackColor);
    } else if (fIsBackColor) {
      c->Brush()->SetColor(fBackColor);
    }
    c->FillRect(rect);
  }
  const Integer size = std::min<Integer>(14, rect.Height());
  const Integer blank = c->TextWidth(u" ");
  Integer left = rect.Left + (rect.Width() - size) / 2;
  if (fColumn->Alignment() == taLeftJustify) left = rect.Left + blank;
  else if (fColumn->Alignment() == taRightJustify) left = rect.Right - size - blank;
  const TRect box(left, rect.Top + (rect.Height() - size) / 2, left + size, rect.Top + (rect.Height() - size) / 2 + size);
  vcl::DrawFrameControl(c->Handle(), box, vcl::DFC_BUTTON,
                        vcl::DFCS_BUTTONCHECK | (!enabled ? vcl::DFCS_INACTIVE : checked ? vcl::DFCS_CHECKED : 0));
  c->Refresh();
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

void TZtDBGridColumns::ClearCacheOnColumns() {
  for (Integer i = 0; i < Count(); ++i) GetColumn(i)->ColExtender()->ClearCache();
}

void TZtDBGridColumns::ClearCacheOnCurrentRow(TDataSet* dataSet) {
  if (!dynamic_cast<TZtCustomObjectDataSet*>(dataSet)) {
    ClearCacheOnColumns();
    return;
  }
  for (Integer i = 0; i < Count(); ++i) GetColumn(i)->ColExtender()->ClearCacheOnCurrentRow();
}

}  // namespace zt
