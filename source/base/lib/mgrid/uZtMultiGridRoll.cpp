// The multi grid's roll columns: references to business objects validated
// and looked up through the roll of their class.
#include <cstdint>
#include <cstring>

#include "base/lib/Core/iBusinessObjects.h"
#include "base/lib/Core/iBusinessValidations.h"
#include "base/lib/Core/iObjectSpaces.h"
#include "base/lib/cmpl/iCmplZantor.h"
#include "base/lib/cmpl/uObjectDataSet.h"
#include "base/lib/cmpl/uZtRollService.h"
#include "base/lib/cmpl/uZtSiteRequests.h"
#include "base/lib/mgrid/uZtInplaceEdit.h"
#include "base/lib/mgrid/uZtMultiGrid.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/vcl/VclForms.h"
#include "zt/zcl/uHelperTControl.h"
#include "zt/zrl/iZRLGuids.h"
#include "zt/zrl/uError.h"

namespace zt::mg {

namespace {

// An id equal to this text counts as no reference: GetDisplayText and LoadText return without a
// lookup for it, just as they do for a blank id.
constexpr char16_t SZtMgEmptyOID[] = u"0000000000";

// An empty string is blank too, since the search then finds nothing; only spaces and tabs are
// skipped, so a line break makes the text non-blank.
bool ZtMgBlank(StringView s) { return s.find_first_not_of(u" \t") == StringView::npos; }

}  // namespace

TZtMultiGridCustomRollColumn::TZtMultiGridCustomRollColumn(vcl::TComponent* owner)
    : TZtMultiGridCustomColumn(owner), fParameters(std::make_unique<rtl::TStringList>()) {
  SetComplete(true);
  SetKind(ckUser);
}

TZtMultiGridCustomRollColumn::~TZtMultiGridCustomRollColumn() { fRoll = nullptr; }

String TZtMultiGridCustomRollColumn::ClassID() const { return ZRLGuid::Pack(fClassID); }

void TZtMultiGridCustomRollColumn::SetClassID(StringView packed) { SetClassGuid(ZRLGuid::Unpack(packed)); }

void TZtMultiGridCustomRollColumn::SetClassGuid(const rtl::TGUID& value) {
  // An equal class leaves the cached roll alone, so ResolveClassID may run repeatedly without
  // forcing a reload.
  if (ZRLGuid::Compare(value, fClassID)) return;
  fClassID = value;
  fRoll = nullptr;
}

void TZtMultiGridCustomRollColumn::SetSecurityMask(Integer value) {
  if (value == fSecurityMask) return;
  fSecurityMask = value;
  // The mask is an argument of GetRoll, so a roll fetched under the old mask must not be kept; the
  // next Roll() call fetches another.
  fRoll = nullptr;
}

rtl::TStrings* TZtMultiGridCustomRollColumn::Parameters() const { return fParameters.get(); }

void TZtMultiGridCustomRollColumn::SetParameters(rtl::TStrings* value) {
  if (value) fParameters->Assign(value);
}

// Outside the designer the fallback order is the set field, the roll's default text key, then
// "Code". Asking the roll goes through Roll(), so this getter may load it and fire
// OnAfterLoadRoll.
String TZtMultiGridCustomRollColumn::TextField() {
  if (ComponentState().Contains(vcl::csDesigning)) return fTextField;
  String t = fTextField;
  if (t.empty())
    if (IPtr<IZtRoll> r = Roll()) t = r->GetDefaultTextKey();
  return t.empty() ? String(u"Code") : t;
}

void TZtMultiGridCustomRollColumn::SetDataText(StringView value) {
  CheckClassID();
  if (value != fDataText) fDataText = String(value);
}

// Returns true when the class is still empty after the handler had its chance to set one.
// SetDataText, GetDisplayText and LoadText ignore the result and call it only so that the class
// gets settled before the roll is needed.
bool TZtMultiGridCustomRollColumn::CheckClassID() {
  if (OnCheckClassID) OnCheckClassID(this);
  return fClassID == rtl::TGUID{};
}

IPtr<IZtContext> TZtMultiGridCustomRollColumn::GetContext() { return Grid() ? Grid()->Context() : nullptr; }

// Loads the roll on first use and caches it until the class or mask changes. Without a class or a
// context the result is null and nothing is cached, so a later call tries again. OnAfterLoadRoll
// fires per load, not per call.
IPtr<IZtRoll> TZtMultiGridCustomRollColumn::Roll() {
  if (!fRoll && fClassID != rtl::TGUID{})
    if (IPtr<IZtContext> context = GetContext()) {
      IPtr<IZtRollProvider> provider = rtl::IntfCast<IZtRollProvider>(context.get());
      fRoll = provider->GetRoll(fClassID, fSecurityMask);
      if (fRoll && OnAfterLoadRoll) OnAfterLoadRoll(this, fRoll.get());
    }
  return fRoll;
}

void TZtMultiGridCustomRollColumn::InitRollParams(TZtParameters* params, TZtValidate) {
  if (!params) return;
  // The list is emptied first, so callers that need other values must set them after this call, as
  // LookUpText does with _ID and CompleteText with _Text.
  params->Clear();
  params->GetOrCreateParam(dtString, u"_ID")->SetAsString(DataText());
  params->GetOrCreateParam(dtString, u"_Text")->SetAsString(fText);
  if (!ForcedField()) params->GetOrCreateParam(dtBoolean, u"_ForcedField")->SetAsBoolean(false);
  // The editor's screen rectangle: left, top, right, bottom.
  TRect r;
  if (Grid() && Grid()->InplaceEdit() && Grid()->InplaceEdit()->HandleAllocated()) {
    TZtInplaceEdit* e = Grid()->InplaceEdit();
    // The rectangle is in screen coordinates: an editor at (100, 200), 80 wide and 20 high, gives
    // 100, 200, 180, 220.
    const vcl::TPoint p = e->ClientToScreen(vcl::TPoint(0, 0));
    r = TRect(p.X, p.Y, p.X + e->Width(), p.Y + e->Height());
  }
  const std::int32_t v[4] = {r.Left, r.Top, r.Right, r.Bottom};
  // Four 32-bit integers take 16 bytes; the array's order and its native byte order are what the
  // roll receives.
  rtl::TBytes bytes(16);
  std::memcpy(bytes.data(), v, 16);
  params->New<TZtBytesParameter>(u"_Rect")->SetAsBytes(bytes);
  const String textField = TextField();
  if (!textField.empty()) params->GetOrCreateParam(dtString, u"_TextField")->SetAsString(textField);
  for (Integer i = 0; i < fParameters->Count(); ++i) {
    const String& line = fParameters->Strings(i);
    // Splits at the first equals sign: "A=b=c" gives A the value "b=c", while "abc" and "=abc" are
    // skipped. These lines come after the built-in parameters, so one that names _TextField
    // replaces the value set above.
    const size_t eq = line.find(u'=');
    if (eq == String::npos || eq == 0) continue;
    params->GetOrCreateParam(dtString, line.substr(0, eq))->SetAsString(line.substr(eq + 1));
  }
  // On a site form a docked roll answers later, by message to the column.
  if (Grid() && CFxCmplZantor::IsControlOnSiteForm(Grid()))
    params->GetOrCreateParam(dtObject, ZtRollParamAsyncRequestObject)->SetAsObject(this);
}

// A parameter the roll did not return leaves the column's present id or text as it was.
void TZtMultiGridCustomRollColumn::ReadRollResult(TZtParameters* params) {
  if (params->ParamExist(u"_ID")) SetDataText(params->ParamAsString(u"_ID", u""));
  if (params->ParamExist(u"_Text")) fText = params->ParamAsString(u"_Text", u"");
}

void TZtMultiGridCustomRollColumn::DoBeforeValidate(bool result, TZtParameters* params, TZtValidate type) {
  if (OnBeforeValidate) OnBeforeValidate(this, result, params, type);
}

void TZtMultiGridCustomRollColumn::DoAfterValidate(bool result, TZtParameters* params, TZtValidate type) {
  if (OnAfterValidate) OnAfterValidate(this, result, params, type);
}

bool TZtMultiGridCustomRollColumn::Validate(TZtValidate type) {
  // A second validation must not start while an answer is pending, because fAsyncType remembers
  // only one request.
  if (fInAsyncRequest) throw ZtError::Create(2501, SZtMultiGridValidateAsync, esSerious);
  IPtr<IZtRoll> roll = Roll();
  if (!roll) return false;
  if (!Visible()) return true;
  TZtParameters params;
  // The flag is up only while parameters are built here, and is lowered on an exception too.
  // TZtMultiGridRollColumn asks AllowRollInitParams() before it lets the roll add its own
  // parameters.
  fAllowRollInitParams = true;
  try {
    InitRollParams(&params, type);
  } catch (...) {
    fAllowRollInitParams = false;
    throw;
  }
  fAllowRollInitParams = false;
  DoBeforeValidate(false, &params, type);
  bool result = false;
  if (type == vkList) {
    vcl::TCustomForm* form = Grid() ? vcl::GetParentForm(Grid()) : nullptr;
    // A before-validate handler may have changed the class or mask, which clears fRoll; the list
    // is then opened by class and mask instead.
    if (fRoll)
      result = ZtOpenRoll(GetContext().get(), form, fRoll.get(), &params, u"");
    else
      result = ZtOpenClassRoll(GetContext().get(), form, fClassID, &params, fSecurityMask, u"");
    fInAsyncRequest = params.ParamExist(u"_AsyncRequest") && params.ParamByName(u"_AsyncRequest")->AsBoolean();
    // Leaving the list without a choice raises the silent abort exception, so neither
    // FinishValidate nor the caller's PostValue runs and the field keeps its value.
    if (!fInAsyncRequest && !result) rtl::Abort();
    fIDSelectedFromRoll = result;
  } else if (fIDSelectedFromRoll) {
    // The id was just picked from the list, so a follow-up check accepts it without asking the
    // roll. PostValue drops the flag once the record is updated.
    result = true;
  } else {
    try {
      result = roll->DeprecatedValidate(type, &params, pmNone);
    } catch (const EDataProtection&) {
      // Missing rights do not make the reference invalid: the id stays and only the shown text is
      // replaced.
      params.GetOrCreateParam(dtString, u"_Text")->SetAsString(SZtMultiGridProtected);
      result = true;
    }
  }
  fInAsyncRequest = params.ParamExist(u"_AsyncRequest") && params.ParamByName(u"_AsyncRequest")->AsBoolean();
  // Kept for WMAsyncValidate, which must finish with the same kind of validation that started the
  // request.
  fAsyncType = type;
  if (!fInAsyncRequest) FinishValidate(type, &params, result);
  return result;
}

// Second half of a validation, run at once by Validate or later by WMAsyncValidate. On failure it
// searches exactly for the current id and text, and only a miss or a protection error swaps the id
// for the roll's null id.
void TZtMultiGridCustomRollColumn::FinishValidate(TZtValidate type, TZtParameters* params, bool result) {
  if (result) {
    ReadRollResult(params);
  } else if (IPtr<IZtRoll> roll = Roll()) {
    try {
      InitRollParams(params, vkFindExact);
      if (!roll->FindExact(params)) SetDataText(roll->GetNullID());
    } catch (const EDataProtection&) {
      fText = SZtMultiGridProtected;
      SetDataText(roll->GetNullID());
      result = false;
    }
  }
  // Passing false skips CorrectDataText, which would lead back into Validate. The field is written
  // before the handlers run, so they see the new value.
  WriteDataText(false);
  DoAfterValidate(result, params, type);
  AfterFinishValidate(type, params, result);
}

void TZtMultiGridCustomRollColumn::WMAsyncValidate(vcl::TMessage& message) {
  message.Result = 0;
  if (!fInAsyncRequest) return;
  // Cleared before anything else, since PostValue does nothing and Validate throws while it is
  // set.
  fInAsyncRequest = false;
  IPtr<IZtValidateRequest> request;
  if (!rtl::Supports(reinterpret_cast<IZtSiteRequest*>(message.WParam), request)) return;
  const bool result = request->GetResult();
  // A list closed without a choice changes nothing, matching the abort in the direct case. Other
  // kinds finish on a negative answer as well, so that a wrong id is replaced.
  if (fAsyncType != vkList || result) {
    FinishValidate(fAsyncType, request->GetParams(), result);
    PostValue(result);
    // The editor shows the text the answer gave.
    if (TZtMultiGrid* grid = Grid(); grid && grid->EditMode() && grid->SelectedColumn() == this)
      grid->InvalidateEditor();
  }
}

void TZtMultiGridCustomRollColumn::WriteDataText(bool correctFirst) {
  if (!ColumnLink()->Editing()) return;
  if (correctFirst) CorrectDataText();
  TField* f = Field();
  // Compares first, so an unchanged id does not touch the field.
  if (f && TComponentHelper::DataLinkAccessible(ColumnLink()) && f->Text() != DataText()) f->SetText(DataText());
}

bool TZtMultiGridCustomRollColumn::CorrectDataText() {
  // Validation can write the field and call handlers, which may lead back here; the nested call
  // returns false and leaves the work to the outer one.
  if (fCorrectingDataText) return false;
  fCorrectingDataText = true;
  bool result = false;
  try {
    if (!ReadOnly()) {
      result = Validate(vkFindExact);
      if (!result)
        if (IPtr<IZtRoll> roll = Roll()) SetDataText(roll->GetNullID());
    }
  } catch (...) {
    fCorrectingDataText = false;
    throw;
  }
  fCorrectingDataText = false;
  return result;
}

// The typed text is not stored in the field. It becomes fText, goes to the roll as _Text during
// CorrectDataText, and the resulting id is what the field receives.
void TZtMultiGridCustomRollColumn::DoSetText(String value) {
  TField* f = ColumnLink()->Active() ? Field() : nullptr;
  if (!f) return;
  fText = value;
  CorrectDataText();
  if (ColumnLink()->Editing() && TComponentHelper::DataLinkAccessible(ColumnLink())) f->SetText(DataText());
}

void TZtMultiGridCustomRollColumn::PostValue(bool) {
  // The answer is still to come; WMAsyncValidate calls this again after it has cleared the flag.
  if (fInAsyncRequest) return;
  try {
    ColumnLink()->Modified();
    ColumnLink()->UpdateRecord();
    fIDSelectedFromRoll = false;
  } catch (...) {
    // A refused update leaves the text selected for retyping and passes the exception on, with
    // fIDSelectedFromRoll unchanged.
    if (Grid() && Grid()->InplaceEdit()) Grid()->InplaceEdit()->SelectAll();
    throw;
  }
}

void TZtMultiGridCustomRollColumn::LinkUpdateData() { WriteDataText(true); }

String TZtMultiGridCustomRollColumn::LookUpText(const String& id) {
  IPtr<IZtRoll> roll = Roll();
  if (!roll) throw EMultiGrid(u"Assertion failure");
  TZtParameters params;
  InitRollParams(&params, vkLookUp);
  // Replaces the column's own id, because GetDisplayText asks for the id in the field, which may
  // differ from DataText().
  params.GetOrCreateParam(dtString, u"_ID")->SetAsString(id);
  params.GetOrCreateParam(dtString, u"_TextField")->SetAsString(TextField());
  if (!fExchangeWaitWinBoard) fExchangeWaitWinBoard = std::make_unique<TZtExchangeWaitWinBoard>();
  fExchangeWaitWinBoard->Init(GetContext().get(), TZtExchangeWaitWinBoard::fmsModal);
  try {
    // The null board stands in only during the lookup and is restored on both the normal and the
    // exception path.
    fExchangeWaitWinBoard->OverrideWithNullBoard();
    try {
      roll->LookUp(&params);
    } catch (const EDataProtection&) {
      params.GetOrCreateParam(dtString, u"_Text")->SetAsString(SZtMultiGridProtected);
    }
  } catch (...) {
    fExchangeWaitWinBoard->RestoreBoard();
    throw;
  }
  fExchangeWaitWinBoard->RestoreBoard();
  return params.ParamAsString(u"_Text", u"");
}

String TZtMultiGridCustomRollColumn::GetDisplayText() {
  if (ComponentState().Contains(vcl::csDesigning)) return TZtMultiGridCustomColumn::GetDisplayText();
  CheckClassID();
  TField* f = ColumnLink()->Active() ? Field() : nullptr;
  if (!f) return {};
  const String id = f->Text();
  if (id == SZtMgEmptyOID || ZtMgBlank(id)) return {};
  String text;
  vcl::TDataSet* ds = ColumnLink()->DataSet();
  if (ds && !TComponentHelper::DataSetAccessible(ds, TextField(), FieldName()))
    text = SZtMultiGridProtected;
  else if (Roll())
    text = LookUpText(id);
  // The handler has the last word on the text, but is not reached for empty ids, which returned
  // earlier.
  if (fCallGetTextEvent && OnGetTextEvent) OnGetTextEvent(this, text);
  return text;
}

void TZtMultiGridCustomRollColumn::RefreshText() {
  TZtMultiGridCustomColumn::RefreshText();
  TField* f = ColumnLink()->Active() ? Field() : nullptr;
  if (f) {
    // The id must be set first, as LoadText looks up DataText().
    SetDataText(f->Text());
    if (Roll()) LoadText();
  } else {
    fText.clear();
    if (IPtr<IZtRoll> r = Roll()) SetDataText(r->GetNullID());
  }
}

void TZtMultiGridCustomRollColumn::LoadText() {
  CheckClassID();
  // Cleared before the checks, so an empty id leaves no text from an earlier record.
  fText.clear();
  if (ZtMgBlank(DataText()) || DataText() == SZtMgEmptyOID) return;
  fText = LookUpText(DataText());
}

// Completes partly typed text through the roll. On a match it changes the caller's text and the
// column's id, but writes nothing to the field; a protection error counts as no match.
bool TZtMultiGridCustomRollColumn::CompleteText(String& text) {
  IPtr<IZtRoll> roll = Roll();
  if (!roll) return false;
  TZtParameters params;
  InitRollParams(&params, vkFindPart);
  params.GetOrCreateParam(dtString, u"_Text")->SetAsString(text);
  DoBeforeValidate(false, &params, vkFindPart);
  bool result = false;
  try {
    result = roll->FindPart(&params);
  } catch (const EDataProtection&) {
    result = false;
  }
  // Runs before the parameters are read, so a handler can still change the _Text and _ID taken
  // below.
  DoAfterValidate(result, &params, vkFindPart);
  if (result) {
    text = params.ParamAsString(u"_Text", text);
    SetDataText(params.ParamAsString(u"_ID", u""));
  }
  return result;
}

bool TZtMultiGridCustomRollColumn::ReadOnlyFromObject(rtl::TObject* object) {
  TField* f = Field();
  if (!object || !f) return false;
  IPtr<IZtFieldEditCheck> check;
  if (!rtl::Supports(object, check)) rtl::ThrowIntfCastError();
  // Access is asked for the text field reached through the reference, as in "Customer.Code". With
  // no object or field the method returned earlier and left the read-only state alone.
  SetReadOnly(!check->FieldAccessible(FieldName() + u"." + TextField()));
  return ReadOnly();
}

void TZtMultiGridCustomRollColumn::UserAction() {
  TZtMultiGridCustomColumn::UserAction();
  // An abort in Validate skips the posting, and with a pending answer PostValue returns at once.
  if (!ReadOnly()) PostValue(Validate(vkList));
}

void TZtMultiGridRollColumn::InitRollParams(TZtParameters* params, TZtValidate type) {
  TZtMultiGridCustomRollColumn::InitRollParams(params, type);
  if (params && AllowRollInitParams())
    if (IPtr<IZtRoll> r = Roll()) r->InitParams(params);
}

// On false the code is 0, and callers must not use the support interface.
bool TZtMultiGridCustomRollColumn::FieldRollSupport(IPtr<IZtBusinessFieldSupport>& support, Integer& code) {
  support = nullptr;
  code = 0;
  const IPtr<IZtBusinessObject> owner = FieldOwner(ZtCurrentObjectOf(ColumnLink()->DataSet()));
  if (!owner || !rtl::Supports(owner, support)) return false;
  code = support->GetFieldCode(FieldName());
  return true;
}

// --- TZtMultiGridObjectRollColumn ------------------------------------------------------------

void TZtMultiGridObjectRollColumn::ResolveClassID() {
  rtl::TGUID classID{};
  Integer mask = 0;
  auto* ds = dynamic_cast<TZtCustomObjectDataSet*>(ColumnLink()->DataSet());
  // The column's own link may have no object data set, so the grid's is tried next.
  if (!ds && Grid()) ds = dynamic_cast<TZtCustomObjectDataSet*>(Grid()->DataLink()->DataSet());
  if (ds && !FieldName().empty()) {
    const rtl::TGUID objectClass = ds->GetBusinessObjectCLSIDValue();
    IPtr<IZtObjectSpace> space = objectClass != rtl::TGUID{} ? ds->ObjectSpace() : nullptr;
    IPtr<IZtBusinessFieldSupport> dummy, owner;
    IPtr<IZtBusinessObject> ownerObject;
    if (space && rtl::Supports(space->GetDummyObject(objectClass), dummy)) {
      dummy->DummyObjectForField(ownerObject, FieldName());
      rtl::TGUID found{};
      Integer foundMask = 0;
      if (ownerObject && rtl::Supports(ownerObject, owner) &&
          owner->GetFieldRollInfo(owner->GetFieldCode(FieldName()), found, foundMask)) {
        classID = found;
        mask = foundMask;
      }
    }
  }
  // Runs on each path: if any step above fails, the class and mask become empty and a roll of the
  // former field is dropped.
  SetClassGuid(classID);
  SetSecurityMask(mask);
}

void TZtMultiGridObjectRollColumn::SetFieldName(StringView value) {
  const bool changed = value != FieldName();
  TZtMultiGridCustomRollColumn::SetFieldName(value);
  // While loading, other properties may not be set yet; Loaded resolves the class once instead.
  if (changed && !ComponentState().Contains(vcl::csDesigning) && !ComponentState().Contains(vcl::csLoading))
    ResolveClassID();
}

void TZtMultiGridObjectRollColumn::Loaded() {
  TZtMultiGridCustomRollColumn::Loaded();
  if (!ComponentState().Contains(vcl::csDesigning)) ResolveClassID();
}

void TZtMultiGridObjectRollColumn::BindDataLink() {
  TZtMultiGridCustomRollColumn::BindDataLink();
  if (!ComponentState().Contains(vcl::csDesigning) && !ComponentState().Contains(vcl::csLoading)) ResolveClassID();
}

bool TZtMultiGridObjectRollColumn::CheckClassID() {
  // Resolves only when no class is known, and before the base fires OnCheckClassID, so the handler
  // sees the resolved class.
  if (ClassGuid() == rtl::TGUID{}) ResolveClassID();
  return TZtMultiGridCustomRollColumn::CheckClassID();
}

bool TZtMultiGridObjectRollColumn::ForcedField() {
  IPtr<IZtBusinessFieldSupport> support;
  Integer code = 0;
  return FieldRollSupport(support, code) && support->IsForcedField(code);
}

void TZtMultiGridObjectRollColumn::InitRollParams(TZtParameters* params, TZtValidate type) {
  TZtMultiGridCustomRollColumn::InitRollParams(params, type);
  if (!params) return;
  IPtr<IZtBusinessFieldSupport> support;
  Integer code = 0;
  if (!FieldRollSupport(support, code)) return;
  // The object adds its own parameters to the list the roll receives.
  TZtBOFieldRollParams record = ZtBOFieldRollParams::New(params);
  // The roll adds parameters only if the object agrees, but the object is told through
  // RollParamsPrepared either way, after the roll's additions.
  if (support->PrepareRollParams(code, record))
    if (IPtr<IZtRoll> roll = Roll()) roll->InitParams(record.Params());
  support->RollParamsPrepared(code, record, type);
}

void TZtMultiGridObjectRollColumn::AfterFinishValidate(TZtValidate type, TZtParameters* params, bool result) {
  IPtr<IZtBusinessFieldSupport> support;
  Integer code = 0;
  if (FieldRollSupport(support, code))
    support->RollValidated(code, type, ZtBOFieldRollParams::New(params), result);
}

// The grid's context.
IPtr<IZtContext> TZtMultiGrid::Context() {
  return CFxCmplZantor::FindContext(OnGetContext, {this, DataSource()});
}

}  // namespace zt::mg
