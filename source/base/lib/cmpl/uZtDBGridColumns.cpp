#include "base/lib/cmpl/uZtDBGridColumns.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/lib/Core/iBusinessObjects.h"
#include "base/lib/Core/iObjectSpaces.h"
#include "base/lib/Core/iOID.h"
#include "base/lib/Core/iSystemEventScript.h"
#include "base/lib/Core/iTCPComm.h"
#include "base/lib/Core/uCoreFunc.h"
#include "base/lib/Core/uEvalObj.h"
#include "base/lib/Core/uObjects.h"
#include "base/lib/Core/uParams.h"
#include "base/lib/cmpl/uDataSet.h"
#include "base/lib/cmpl/uObjectDataSet.h"
#include "base/lib/cmpl/uZtMemoryData.h"
#include "platform/rtl/RtlDateTime.h"
#include "platform/rtl/RtlFloat.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlLocale.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iFormatSettings.h"
#include "zt/zrl/iZRLFloats.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclControls.h"
#include "zt/zrl/iZRLGuids.h"

namespace zt {

// --- the extender ------------------------------------------------------------------------

struct TZtColExtender::TZtColEvalContext {
  TDataSet* DataSet = nullptr;
  // One of the two, by the grid's evaluator.
  TZtFieldListEvaluator* FieldListEvaluator = nullptr;
  TZtObjectEvaluator* ObjectEvaluator = nullptr;
  TZtFieldList Fields;
  TZtParameters Params;
  // The object the values are kept for; nil: nothing is kept.
  IPtr<IZtBusinessObject> Object;
  // The record's fields were copied, or the copy failed with FillError.
  bool Filled = false, FillFailed = false;
  String FillError;
};

struct TZtColExtender::TZtColCellContext {
  TZtColEvalContext Context;
  bool Built = false;
  bool Usable = false;
};

TZtColExtender::TZtColExtender(IZtColumnToColExtenderConnector* column) : fColumn(column) {}
TZtColExtender::~TZtColExtender() = default;

rtl::HResult TZtColExtender::QueryInterface(const TGUID& iid, void** obj) noexcept {
  if (rtl::QueryInterfaceTable<IZtColExtender, IZtColExtenderExt, IInterface>(this, iid, obj)) return rtl::S_OK;
  *obj = nullptr;
  return rtl::E_NOINTERFACE;
}

void TZtColExtender::Assign(vcl::TPersistent* source) {
  auto* s = dynamic_cast<TZtColExtender*>(source);
  if (!s) {
    vcl::TPersistent::Assign(source);
    return;
  }
  SetActive(s->fActive);
  SetActiveOnSystem(s->fActiveOnSystem);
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
  IZtGridToColumnConnector* grid = GridConnector();
  if (grid && grid->GetComponentState().Contains(vcl::csDesigning) && fColumnID.empty())
    fColumnID = ZRLGuid::CreateNewPacked();
}

void TZtColExtender::SetExpression(StringView value) {
  if (fExpression == value) return;
  fExpression = String(value);
  fHiddenList.clear();
  fHiddenState = 0;
}

void TZtColExtender::LoadHiddenList() {
  fHiddenState = 1;
  fHiddenList.clear();
  fHiddenStartValue = 1;
  IZtGridToColumnConnector* grid = GridConnector();
  const IPtr<IZtObjectSpace> space = grid ? grid->GetObjectSpace() : nullptr;
  auto* objects = dynamic_cast<TZtCustomObjectDataSet*>(grid ? grid->GetDataSet() : nullptr);
  if (!space || !objects) return;
  if (fExpression.size() >= 32 || fExpression.find_first_of(u" +-()*/") != String::npos) return;
  const size_t dot = fExpression.rfind(u'.');
  const String field = dot == String::npos ? fExpression : fExpression.substr(dot + 1);
  TGUID classId = objects->GetBusinessObjectCLSID();
  if (dot != String::npos) {
    // Each link of the path leads to the class of its field.
    try {
      size_t start = 0;
      while (start < dot && !classId.IsNull()) {
        const size_t end = std::min(fExpression.find(u'.', start), dot);
        const IPtr<IZtBusinessData> data = IntfCast<IZtBusinessData>(space->CreateObject(classId));
        TZtBusinessFieldDescRecord link;
        classId = data->FindFieldDesc(StringView(fExpression).substr(start, end - start), link) ? link.CLSID : TGUID{};
        start = end + 1;
      }
    } catch (const Exception&) {
      classId = TGUID{};
    }
  }
  const String prefix = rtl::AnsiUpperCase(field.substr(0, 2));
  if (prefix != u"S_" && prefix != u"U_" && prefix != u"X_" && prefix != u"Y_") return;
  if ((prefix == u"X_" || prefix == u"Y_") && !classId.IsNull() &&
      IntfCast<IZtClassObjectLookup>(ZtTopContext())->LookupClass(classId))
    classId = CLSID_ZtClassObjectLookupFields;
  if (classId.IsNull()) return;
  const IPtr<IZtBusinessData> dummy = IntfCast<IZtBusinessData>(space->GetDummyObject(classId));
  TZtBusinessFieldDescRecord description;
  if (!dummy || !dummy->FindFieldDesc(field, description)) return;
  IPtr<IZtFieldDefinition> definition;
  ZT_ASSERT_MSG(Supports<IZtFieldDefinition>(description.UserFieldDef2.get(), definition),
                u"The field description of a counted column has no field definition (uZtDBGrid)");
  const Integer kind = definition->GetValueListKind();
  if (kind < 1 || kind > 3) return;
  std::unique_ptr<rtl::TStringList> lines(new rtl::TStringList());
  lines->SetText(definition->GetValueListText());
  for (Integer i = 0; i < lines->Count(); ++i) fHiddenList.push_back(lines->Strings(i));
  fHiddenStartValue = definition->GetFirstValue();
  if (!fHiddenList.empty()) fHiddenState = 2;
}

String TZtColExtender::CountedText(const String& text) {
  if (fColumnType != udtCounted) return text;
  if (fHiddenState == 0) LoadHiddenList();
  if (fHiddenState != 2 || text.empty()) return text;
  Integer n = 0;
  if (!rtl::TryStrToInt(text, n)) return rtl::Format(SZtColumnItemNotFound, {text});
  const Integer start = fHiddenStartValue, count = Integer(fHiddenList.size());
  if (n == 0 && start != 0) return String();
  if (start <= n && n <= start + count - 1 && (n > 0 || start >= 0)) return fHiddenList[size_t(n - start)];
  return rtl::Format(SZtColumnItemNotFound, {rtl::IntToStr(n)});
}

String TZtColExtender::GetProperDBMeaning() {
  const String& base = fColumnType == udtLinked ? fFieldName : fExpression;
  if (fDisplayType == uddtRol) return base + u"." + fDisplayLinkedField;
  return base;
}

TZtQREvResultCache* TZtColExtender::NeededCache() {
  if (!fCache && ZtFrameworkConfig.UserDefinedColumnsCache > 0)
    fCache = std::make_unique<TZtQREvResultCache>(ZtFrameworkConfig.UserDefinedColumnsCache);
  return fCache.get();
}


void TZtColExtender::ClearCache() {
  if (fCache) fCache->Clear();
  // The grid may show another data set or read another object space now:
  // a counted column looks its value list up again.
  fHiddenState = 0;
  fHiddenList.clear();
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

// --- evaluation --------------------------------------------------------------------------

namespace {

// The field's current value into a field-list item or parameter. Data types
// without a native copy go through the field's own conversions.
void ZtColumnCopyFieldValue(TZtParameter* param, TField* field) {
  switch (field->DataType()) {
    case vcl::ftString:
    case vcl::ftFixedChar: param->SetAsString(field->AsString()); return;
    case vcl::ftBCD: param->SetAsFloat(field->AsFloat()); return;
    case vcl::ftAutoInc: param->SetAsInteger(field->AsInteger()); return;
    default: break;
  }
  std::vector<Byte> buffer(size_t(std::max(field->DataSize(), 0)) + 8, 0);
  if (!field->IsBlob()) field->GetData(buffer.data());
  ZtCopyFieldDataToParameter(param, field, buffer.data());
}

// The data type a field enters a field list or parameter list with;
// dtUnknown for a field the evaluator cannot read.
TZtDataType ZtColumnDataTypeOf(TField* field) {
  switch (field->DataType()) {
    case vcl::ftString:
    case vcl::ftFixedChar: return dtString;
    case vcl::ftBCD: return dtFloat;
    case vcl::ftAutoInc: return dtInteger;
    default: return ZtFieldTypeToDataType[field->DataType()];
  }
}

TGUID ZtColumnClassOf(StringView packed) {
  return CFxString::IsBlank(packed) ? TGUID{} : ZRLGuid::Unpack(packed);
}

}  // namespace

bool TZtColExtender::PrepareContext(TDataSet* dataSet, TZtColEvalContext& context) {
  IZtGridToColumnConnector* grid = GridConnector();
  if (!grid) return false;
  context.DataSet = dataSet ? dataSet : grid->GetDataSet();
  if (!context.DataSet) return false;
  TZtQREvaluator* evaluator = grid->GetEvaluator();
  if (fColumnType == udtExpression && evaluator->ReportChannel().empty()) {
    grid->CreateChannel();
    evaluator = grid->GetEvaluator();
  }
  // Over a memory data set no object is involved, so nothing is kept.
  if ((context.FieldListEvaluator = dynamic_cast<TZtFieldListEvaluator*>(evaluator))) return true;
  context.ObjectEvaluator = dynamic_cast<TZtObjectEvaluator*>(evaluator);
  if (!context.ObjectEvaluator) throw Exception(SZtColumnCannotEvaluate);
  if (fColumnType != udtExpression) {
    // Linked and counted columns read the record's own object.
    auto* objects = dynamic_cast<TZtCustomObjectDataSet*>(context.DataSet);
    if (!objects) throw Exception(SZtColumnCannotEvaluate);
    context.Object = objects->ActiveObject();
    return bool(context.Object);
  }
  if (CFxString::IsBlank(fFieldName)) return true;
  // The link field names the object the expression reads besides the
  // record's fields; its values are kept for that object and version.
  TGUID linked = ZtColumnClassOf(fBusinessObjectCLSID);
  auto* memory = dynamic_cast<TZtMemoryDataset*>(context.DataSet);
  if (linked.IsNull() && memory) linked = ZtColumnClassOf(memory->GetCLSIDForField(fFieldName));
  if (linked.IsNull()) return true;
  const String oid = context.DataSet->FieldByName(fFieldName)->AsString();
  if (!CFxOID::IsValidLength(oid)) return false;
  if (const IPtr<IZtObjectSpace> space = grid->GetObjectSpace()) {
    context.Object = space->Load(linked, oid, false, sbocEnable);
  }
  return true;
}

void TZtColExtender::FillContext(TZtColEvalContext& context) {
  if (context.Filled) {
    if (context.FillFailed) throw Exception(context.FillError);
    return;
  }
  vcl::TFields* fields = context.DataSet->Fields();
  // Linked and counted columns read their object alone.
  if (context.FieldListEvaluator || fColumnType == udtExpression) ++fContextFills;
  try {
    if (context.FieldListEvaluator) {
      // Every field of the record, a field naming objects of a class as a
      // link to them.
      auto* memory = dynamic_cast<TZtMemoryDataset*>(context.DataSet);
      for (Integer i = 0; i < fields->Count(); ++i) {
        TField* field = fields->Fields(i);
        TGUID linked = memory ? ZtColumnClassOf(memory->GetCLSIDForField(field->FieldName())) : TGUID{};
        if (linked.IsNull() && rtl::AnsiSameText(field->FieldName(), fFieldName))
          linked = ZtColumnClassOf(fBusinessObjectCLSID);
        TZtParameter* value = nullptr;
        if (!linked.IsNull()) {
          value = context.Fields.AddObjectLink(field->FieldName(), field->DisplayName(), linked);
        } else {
          const TZtDataType type = ZtColumnDataTypeOf(field);
          if (type == dtUnknown) continue;
          value = context.Fields.Add(field->FieldName(), field->DisplayName(), type);
        }
        ZtColumnCopyFieldValue(value, field);
      }
    } else if (fColumnType == udtExpression) {
      // The record's fields as parameters.
      for (Integer i = 0; i < fields->Count(); ++i) {
        TField* field = fields->Fields(i);
        const TZtDataType type = ZtColumnDataTypeOf(field);
        if (type == dtUnknown) continue;
        TZtParameter* param = TZtParameter::CreateFromDataType(type, field->FieldName());
        context.Params.Add(param);
        ZtColumnCopyFieldValue(param, field);
      }
    }
  } catch (const ETCPDisconnected&) {
    // Nothing half-copied stays: a later evaluation copies the record anew.
    context.Fields.Clear();
    context.Params.Clear();
    throw;
  } catch (const Exception& e) {
    // Every later evaluation of the record fails the same way.
    context.Fields.Clear();
    context.Params.Clear();
    context.Filled = context.FillFailed = true;
    context.FillError = e.Message();
    throw;
  } catch (...) {
    context.Fields.Clear();
    context.Params.Clear();
    throw;
  }
  context.Filled = true;
}

TZtColExtender::TZtColEvalContext* TZtColExtender::ContextFor(TDataSet* dataSet, TZtColEvalContext& local) {
  if (TZtColCellContext* cell = fCellContext) {
    IZtGridToColumnConnector* grid = GridConnector();
    TDataSet* wanted = dataSet ? dataSet : grid ? grid->GetDataSet() : nullptr;
    if (!cell->Built) {
      // A failure leaves it unbuilt: the next evaluation fails the same way.
      cell->Usable = PrepareContext(wanted, cell->Context);
      cell->Built = true;
    }
    if (cell->Context.DataSet == wanted) return cell->Usable ? &cell->Context : nullptr;
  }
  return PrepareContext(dataSet, local) ? &local : nullptr;
}

TZtEvalDisplayResult TZtColExtender::EvaluateIn(TZtColEvalContext& context, StringView expression) {
  // Check, percent, date-time and difference values are finished from the
  // raw value; the others are formatted by the display mask.
  const bool raw = fDisplayType == uddtCheck || fDisplayType == uddtPercent || fDisplayType == uddtDateTime ||
                   fDisplayType == uddtDifferenceInQuantity;
  const String mask = raw ? String() : fDisplayMask;
  TZtEvalDisplayResult value;
  if (TZtFieldListEvaluator* e = context.FieldListEvaluator)
    value = raw ? e->EvalDisplay(&context.Fields, expression, mask)
                : e->EvalDisplayWithDateTimeOption(&context.Fields, expression, mask);
  else if (TZtObjectEvaluator* e = context.ObjectEvaluator)
    value = raw ? e->EvalDisplay(context.Object.get(), &context.Params, expression, mask)
                : e->EvalDisplayWithDateTimeOption(context.Object.get(), &context.Params, expression, mask);
  TZtEvalDisplayResult out;
  if (fDisplayType == uddtPercent)
    value.ResultPercent(out);
  else if (fDisplayType == uddtDateTime)
    value.ResultDateTime(out, fDisplayMask);
  else
    value.Result(out);
  return out;
}

TZtColExtender::TZtColEvalContext* TZtColExtender::KeptContext(TDataSet* dataSet, TZtColEvalContext& local,
                                                                Integer editedSubKey, TZtColKeptAt& at) {
  TZtColEvalContext* context = ContextFor(dataSet, local);
  if (!context || !context->Object || !NeededCache()) return context;
  at.Key = context->Object->GetOID();
  at.Cache = fCache.get();
  at.Version = context->Object->GetVersion();
  const vcl::TDataSetState state = context->DataSet->State();
  if ((state == vcl::dsEdit || state == vcl::dsInsert || state == vcl::dsSetKey) &&
      fGridDrawState.Contains(gdSelected)) {
    at.Cache->SetIsValid(at.Key, at.Version, editedSubKey, false);
  }
  return context;
}

TZtEvalDisplayResult TZtColExtender::Evaluate(StringView expression, Integer subKey, TDataSet* dataSet) {
  TZtEvalDisplayResult result;
  try {
    TZtColEvalContext local;
    TZtColKeptAt at;
    // An edited record's cell value only is stale; a kept colour stays.
    TZtColEvalContext* context = KeptContext(dataSet, local, 0, at);
    if (!context) return result;
    if (at.Cache) {
      const TZtEvalDisplayResult kept = at.Cache->ValueResultOf(at.Key, at.Version, subKey, at.Found);
      if (at.Found == cfsValid) return kept;
    }
    FillContext(*context);
    result = EvaluateIn(*context, expression);
    if (at.Cache && at.Found == cfsNotValid)
      at.Cache->ChangeValueResult(at.Key, at.Version, subKey, result);
    else if (at.Cache)
      at.Cache->AddResult(at.Key, at.Version, subKey, result);
  } catch (const ETCPDisconnected&) {
    throw;
  } catch (const Exception& e) {
    result = TZtEvalDisplayResult();
    result.Data = rtl::Format(SZtColumnEvaluationError, {e.Message()});
  }
  return result;
}

bool TZtColExtender::EvalCondition() {
  try {
    TZtColEvalContext local;
    TZtColKeptAt at;
    TZtColEvalContext* context = KeptContext(nullptr, local, 1, at);
    if (!context) return false;
    if (at.Cache) {
      const TZtEvaluationConditionResult kept = at.Cache->ValueConditionOf(at.Key, at.Version, at.Found);
      if (at.Found == cfsValid) return kept == ZtECRTrue;
    }
    FillContext(*context);
    TZtEvaluationConditionResult value = ZtECRError;
    if (TZtFieldListEvaluator* e = context->FieldListEvaluator)
      e->EvalCondition(&context->Fields, fCondition).Result(value);
    else
      context->ObjectEvaluator->EvalCondition(context->Object.get(), &context->Params, fCondition).Result(value);
    if (at.Cache && at.Found == cfsNotValid)
      at.Cache->ChangeValueCondition(at.Key, at.Version, value);
    else if (at.Cache)
      at.Cache->AddCondition(at.Key, at.Version, value);
    return value == ZtECRTrue;
  } catch (const Exception&) {
    return false;
  }
}

Integer TZtColExtender::EvalExpressionBackColor() {
  Integer colour = 0;
  Evaluate(fExpressionBackColor, 2, nullptr).ResultBackColor(colour);
  return colour;
}

namespace {

bool ZtColumnNumericType(vcl::TFieldType type) {
  switch (type) {
    case vcl::ftSmallint:
    case vcl::ftInteger:
    case vcl::ftWord:
    case vcl::ftFloat:
    case vcl::ftCurrency:
    case vcl::ftBCD:
    case vcl::ftLargeint: return true;
    default: return false;
  }
}

}  // namespace

void TZtColExtender::ReadLinkedField(TField* field, TZtEvalDisplayResult& result) {
  const auto fieldText = [field] {
    if (auto* date = dynamic_cast<vcl::TDateTimeField*>(field); date && dynamic_cast<vcl::TTimeField*>(field) == nullptr)
      if (date->AsFloat() == 0) return String();
    if (field->IsBlob()) return field->AsString();
    return field->DisplayText();
  };
  switch (fDisplayType) {
    case uddtCheck:
      // The caller gives the check its Yes or No text.
      if (dynamic_cast<vcl::TBooleanField*>(field))
        result.DataBool = field->AsBoolean();
      else if (dynamic_cast<vcl::TIntegerField*>(field) || dynamic_cast<vcl::TLargeintField*>(field))
        result.DataBool = field->AsLargeInt() != 0;
      break;
    case uddtPercent:
      if (dynamic_cast<vcl::TNumericField*>(field)) {
        result.DataExt = field->AsFloat();
        result.Data = rtl::Trim(rtl::Format(u"%10.0f%%", {result.DataExt * 100}));
      }
      break;
    case uddtDateTime:
      if (dynamic_cast<vcl::TDateTimeField*>(field)) {
        result.DataExt = field->AsDateTime();
        result.Data = rtl::FormatDateTime(fDisplayMask, field->AsDateTime());
      }
      break;
    case uddtDifferenceInQuantity:
      if (dynamic_cast<vcl::TFloatField*>(field)) {
        result.DataExt = field->AsFloat();
        result.Data = field->DisplayText();
      }
      break;
    default:
      // A decimal by its own digits: through a float it would lose those
      // past the fifteenth.
      if (!fDisplayMask.empty() && dynamic_cast<vcl::TBCDField*>(field))
        result.Data = rtl::FormatCurr(fDisplayMask, field->AsCurrency(), ZRLFormatSettings::Current());
      else if (!fDisplayMask.empty() && ZtColumnNumericType(field->DataType()))
        result.Data = ZRLFloat::FormatFloat(fDisplayMask, field->AsFloat());
      else
        result.Data = fieldText();
      break;
  }
}

TZtEvalDisplayResult TZtColExtender::GetDisplayValue(TDataSet* dataSet) {
  TZtEvalDisplayResult result;
  result.Data = SZtColumnUnknownValue;
  IZtGridToColumnConnector* grid = GridConnector();
  if (!dataSet && grid) dataSet = grid->GetDataSet();
  if (!grid) return result;
  const String meaning = GetProperDBMeaning();
  TField* field = fColumnType == udtLinked && dataSet ? dataSet->FindField(meaning) : nullptr;
  if (!field) {
    // Counted and expression columns, and a linked path that is no field
    // of the data set (Firm.Name), are evaluated.
    result = Evaluate(meaning, 0, dataSet);
  } else {
    IPtr<IZtDatasetDataProtection> protection;
    if (Supports<IZtDatasetDataProtection>(static_cast<TObject*>(dataSet), protection) &&
        !protection->Accessible(field->FieldName(), u"")) {
      result.Data = ZtEvDataProtectionMask;
      return result;
    }
    ReadLinkedField(field, result);
  }
  if (result.ExceptionType == ZtEvETDataProtection)
    result.Data = ZtEvDataProtectionMask;
  else if (fDisplayType == uddtCheck)
    result.Data = result.DataBool ? SZtColumnYes : SZtColumnNo;
  else
    result.Data = CountedText(result.Data);
  return result;
}

void TZtColExtender::Draw(const TRect& rect, TGridDrawState state) {
  fGridDrawState = state;
  IZtGridToColumnConnector* grid = GridConnector();
  if (!grid) return;
  // The cell's value, condition and colour read the record through one
  // context (a cell drawn from within this one keeps its own).
  struct TRestore {
    TZtColCellContext*& Slot;
    TZtColCellContext* Outer;
    ~TRestore() { Slot = Outer; }
  } restore{fCellContext, fCellContext};
  TZtColCellContext cell;
  fCellContext = &cell;
  if (fActiveOnSystem && fColumn) {
    const String name = fColumn->GetFieldName();
    if (!name.empty() && name[0] == u'$') {
      DrawTwoFields(rect, name);
      return;
    }
  }
  const TZtEvalDisplayResult value = GetDisplayValue(nullptr);
  // The script may evaluate columns of other records: it reads them
  // through contexts of their own.
  fCellContext = nullptr;
  RaiseCanvasHook();
  fCellContext = &cell;
  if (value.ExceptionType == ZtEvETDataProtection) {
    if (fDisplayType == uddtCheck)
      DrawCheck(rect, false, false);
    else
      DrawText(rect, ZtEvDataProtectionMask);
    return;
  }
  switch (fDisplayType) {
    case uddtCheck: DrawCheck(rect, value.DataBool, true); break;
    case uddtPercent: DrawPercent(rect, value.DataExt, value.Data); break;
    case uddtDifferenceInQuantity: DrawDifference(rect, value.Data); break;
    default: DrawText(rect, value.Data); break;
  }
}

void TZtColExtender::RaiseCanvasHook() {
  IZtGridToColumnConnector* grid = GridConnector();
  const IPtr<IZtObjectSpace> space = grid->GetObjectSpace();
  if (!space) return;
  const IPtr<IZtContext> context = ZtContextFromCache(space.get());
  if (!context) return;
  // The script may change the canvas's font, pen and brush before the
  // cell is painted.
  const TZtScriptHandle gridHandle(grid->GetInstance());
  const TZtScriptHandle canvasHandle(grid->GetCanvas());
  Variant args = rtl::VarArrayOf({Variant(gridHandle.Value()), Variant(canvasHandle.Value())});
  ZtCallSystemEventScript(context.get(), SZtCanvasForUserDefColumnHook, args);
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

// Rounds halves to the even neighbour.
Integer ZtExtenderRoundEven(double value) { return Integer(std::nearbyint(value)); }

}  // namespace

void TZtColExtender::DrawText(const TRect& rect, StringView text) {
  IZtGridToColumnConnector* g = GridConnector();
  vcl::TCanvas* c = g->GetCanvas();
  const Integer blank = c->TextWidth(u" ");
  const bool colourable = ZtExtenderColourable(g, fGridDrawState);
  bool haveBack = false, backEvaluated = false;
  vcl::TColor back = -1;
  if (ZtExtenderHighlighted(g, fGridDrawState)) {
    g->DefaultDrawColumnCell(rect, fColumn->GetIndex(), fColumn->GetInstance(), fGridDrawState);
  } else if (!g->ActiveRowSelected()) {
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
    if (!CFxString::IsBlank(fExpressionBackColor)) {
      back = EvalExpressionBackColor();
      haveBack = backEvaluated = true;
    }
    c->Font()->SetStyle(styles);
    if (haveBack && !fBackFillRectangle && colourable) c->Brush()->SetColor(back);
  }
  if (fBackFillRectangle && !backEvaluated && !CFxString::IsBlank(fExpressionBackColor))
    back = EvalExpressionBackColor();
  const Integer y = (rect.Height() - c->TextHeight(text.empty() ? StringView(u"Wy") : text)) / 2;
  Integer x = rect.Left + blank;
  const TAlignment a = fColumn->GetAlignment();
  if (a == taRightJustify)
    x = rect.Right - c->TextWidth(text) - blank;
  else if (a == taCenter)
    x = rect.Left + rect.Width() / 2 - c->TextWidth(text) / 2;
  if (!fBackFillRectangle) {
    c->TextRect(rect, x, rect.Top + y, text);
    return;
  }
  // A rounded rectangle in the background colour (-1 when none was
  // determined) behind the text.
  const vcl::TColor pen = c->Pen()->Color(), brush = c->Brush()->Color();
  c->Pen()->SetColor(back);
  c->Brush()->SetColor(back);
  c->RoundRect(rect.Left + 3, rect.Top + 3, rect.Right - 3, rect.Bottom - 3, 3, 3);
  c->Pen()->SetColor(pen);
  c->Brush()->SetColor(brush);
  const vcl::TBrushStyle style = c->Brush()->Style();
  c->Brush()->SetStyle(vcl::bsClear);
  if (fIsForeColor) c->Font()->SetColor(fForeColor);
  c->TextOut(x, rect.Top + y, text);
  c->Brush()->SetStyle(style);
}

void TZtColExtender::DrawTwoFields(const TRect& rect, StringView name) {
  // "$first$second": the first field's text right-aligned before the
  // second's, which keeps room for its display width.
  IZtGridToColumnConnector* g = GridConnector();
  TDataSet* dataSet = g->GetDataSet();
  if (!dataSet) return;
  const StringView rest = name.substr(1);
  const size_t at = rest.find(u'$');
  const StringView firstName = rest.substr(0, at);
  const StringView secondName = at == StringView::npos ? StringView() : rest.substr(at + 1);
  // Looked up for every cell: a data set may free and make its fields
  // while it stays the grid's, and nobody tells the column. A missing
  // field is the data set's field-not-found error; a name without a
  // second "$" shows its first field alone.
  TField* first = dataSet->FieldByName(firstName);
  TField* second = at == StringView::npos ? nullptr : dataSet->FieldByName(secondName);
  DrawText(rect, u"");
  vcl::TCanvas* c = g->GetCanvas();
  String firstText = first->DisplayText();
  const String secondText = second ? second->DisplayText() : String();
  const Integer rightWidth = second ? Integer(std::ceil(c->TextWidth(u"Wy") * second->DisplayWidth() / 2.0)) : 0;
  Integer x = rect.Width() - rightWidth - c->TextWidth(firstText) - 6;
  while (x < 0 && !firstText.empty()) {
    firstText.erase(0, 1);
    x = rect.Width() - rightWidth - c->TextWidth(firstText) - 6;
  }
  const Integer y = (rect.Height() - c->TextHeight(u"Wy")) / 2;
  const vcl::TBrushStyle style = c->Brush()->Style();
  c->Brush()->SetStyle(vcl::bsClear);
  c->TextOut(rect.Left + x, rect.Top + y, firstText);
  if (second) c->TextOut(rect.Right - rightWidth - 2, rect.Top + y, secondText);
  c->Brush()->SetStyle(style);
}

void TZtColExtender::DrawPercent(const TRect& rect, double part, StringView text) {
  IZtGridToColumnConnector* g = GridConnector();
  vcl::TCanvas* c = g->GetCanvas();
  c->Brush()->SetColor(g->GetColor());
  c->FillRect(rect);
  // A part beyond -100 % or 200 % paints as those do (no bar, or the whole
  // cell past 100 %); unclamped, a huge part overflows the pixel range.
  if (std::isnan(part)) part = 0;
  part = std::clamp(part, -1.0, 2.0);
  TRect bar = rect;
  bar.Right = rect.Right - ZtExtenderRoundEven(rect.Width() * (1 - part));
  const bool over = bar.Right > rect.Right;
  if (over) bar.Right = rect.Right;
  bar.Inflate(-1, -1);
  if (bar.Right < bar.Left) bar.Right = bar.Left;
  vcl::TColor colour;
  if (over)
    colour = fIsOver100Color ? fOver100Color : ZtNamedColor(u"qcl_SignalColor_Red", vcl::clRed);
  else if (fConditionalFormat && fIsCondForeColor && EvalCondition())
    colour = fCondForeColor;
  else
    colour = fIsForeColor ? fForeColor : ZtNamedColor(u"qcl_SignalColor_Green", vcl::clGreen);
  c->Brush()->SetColor(colour);
  c->FillRect(bar);
  TRect rest(bar.Right, bar.Top, rect.Right > 1 ? rect.Right - 1 : rect.Right, bar.Bottom);
  // Within the cell; an empty remainder keeps its place (the marker's).
  if (rest.Right < rest.Left) rest.Right = rest.Left;
  c->Brush()->SetColor(fIsBackColor ? fBackColor : g->GetColor());
  c->FillRect(rest);
  if (over) {
    // A marker at the bar's end.
    const Integer x = rest.Right, top = bar.Top, bottom = bar.Bottom;
    c->Pen()->SetColor(vcl::clWindow);
    c->Polygon({TPoint(x - 5, top), TPoint(x - 1, top), TPoint(x - 1, bottom - 1), TPoint(x - 5, bottom - 1),
                TPoint(x - 1, top + (bottom - top - 1) / 2), TPoint(x - 5, top)});
  }
  if (!fDisplayPercent) return;
  c->Font()->SetColor(vcl::clWindowText);
  const vcl::TBrushStyle style = c->Brush()->Style();
  c->Brush()->SetStyle(vcl::bsClear);
  c->TextOut(rect.Left + (rect.Width() - c->TextWidth(text)) / 2 + 1,
             rect.Top + (rect.Height() - c->TextHeight(text)) / 2, text);
  c->Brush()->SetStyle(style);
}

void TZtColExtender::DrawDifference(const TRect& rect, StringView text) {
  // The magnitude aligned as the column says, its sign at the left edge.
  String magnitude(text);
  const size_t minus = magnitude.find(u'-');
  if (minus != String::npos) magnitude.erase(minus, 1);
  DrawText(rect, magnitude);
  String sign;
  if (minus != String::npos)
    sign = u"-";
  else if (text.find_first_of(u"123456789") != StringView::npos)
    sign = u"+";
  vcl::TCanvas* c = GridConnector()->GetCanvas();
  const Integer blank = c->TextWidth(u" ");
  const TRect signRect(rect.Left, rect.Top, rect.Left + blank + c->TextWidth(sign), rect.Bottom);
  c->TextRect(signRect, rect.Left + blank, rect.Top + 2, sign);
}

void TZtColExtender::DrawCheck(const TRect& rect, bool checked, bool enabled) {
  IZtGridToColumnConnector* g = GridConnector();
  vcl::TCanvas* c = g->GetCanvas();
  const bool stylesOn = vcl::TStyleManager::Enabled() && vcl::StyleServices()->Enabled();
  vcl::TCustomStyleServices* style = vcl::StyleServices();
  if (ZtExtenderHighlighted(g, fGridDrawState)) {
    if (stylesOn)
      c->Brush()->SetColor(style->GetSystemColor(ZtNamedColor(
          g->ActiveRowSelected() ? u"qcl_ActiveSelectedRecordHavingFocusBack" : u"qcl_ActiveRecordHavingFocusBack",
          vcl::clHighlight)));
    else
      c->Brush()->SetColor(vcl::clHighlight);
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
  // A custom style draws its own check-box element at the size it gives;
  // the system look draws the platform's 14-pixel frame control.
  const bool styled = stylesOn && !style->IsSystemStyle();
  const vcl::TThemedElementDetails details = style->GetElementDetails(
      !enabled ? vcl::tbCheckBoxMixedNormal : checked ? vcl::tbCheckBoxCheckedNormal : vcl::tbCheckBoxUncheckedNormal);
  TSize size{14, 14};
  if (styled) {
    TSize actual{};
    if (style->GetElementSize(c->Handle(), details, vcl::esActual, actual) && actual.cx > 0 && actual.cy > 0)
      size = actual;
  }
  // Centred in the cell's height, placed by the column's alignment; a box
  // larger than the cell takes the cell's height or width.
  Integer top = rect.Top + (rect.Height() - size.cy) / 2;
  if (size.cy > rect.Height()) {
    top = rect.Top;
    size.cy = rect.Height();
  }
  const Integer blank = c->TextWidth(u" ");
  Integer left = rect.Left + (rect.Width() - size.cx) / 2;
  const TAlignment a = fColumn->GetAlignment();
  if (a == taLeftJustify)
    left = rect.Left + blank;
  else if (a == taRightJustify)
    left = rect.Right - size.cx - blank;
  if (size.cx > rect.Width()) {
    left = rect.Left;
    size.cx = rect.Width();
  }
  TRect box(left, top, left + size.cx, top + size.cy);
  if (styled) {
    box.Offset(-1, 0);
    HDC dc = c->Handle();
    const Integer saved = vcl::SaveDC(dc);
    vcl::IntersectClipRect(dc, box.Left, box.Top, box.Right, box.Bottom);
    style->DrawElement(dc, details, box);
    vcl::RestoreDC(dc, saved);
  } else {
    vcl::DrawFrameControl(c->Handle(), box, vcl::DFC_BUTTON,
                          vcl::DFCS_BUTTONCHECK | (!enabled ? vcl::DFCS_INACTIVE : checked ? vcl::DFCS_CHECKED : 0));
  }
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

rtl::HResult TZtColumn::QueryInterface(const TGUID& iid, void** obj) noexcept {
  if (rtl::QueryInterfaceTable<IZtColumnToColExtenderConnector, IZtGridColumn, IInterface>(this, iid, obj))
    return rtl::S_OK;
  *obj = nullptr;
  return rtl::E_NOINTERFACE;
}

String TZtColumn::CookFieldName() {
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
