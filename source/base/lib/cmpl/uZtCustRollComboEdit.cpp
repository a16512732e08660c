/*
 * Binds a combo edit to a roll: the edit stores a record's ID and shows one field's text. Values
 * come from code or the data field through ChangeDataText, from typing through CommitTypedText,
 * and from the roll's list through ValidateByButton. They meet in AfterValidate, which settles ID
 * and text, writes the data field and refreshes the connected control. fDataText holds the ID and
 * has to agree with the shown text before a record is updated. Typing can also start a timer whose
 * tick asks the roll for suggestions. The rest handles multiple choice, the context menu and
 * stored display settings.
 */
#include "base/lib/cmpl/uZtCustRollComboEdit.h"

#include <algorithm>

#include "base/lib/Core/Backend.Types.h"
#include "base/lib/Core/iBusinessObjects.h"
#include "base/lib/Core/iFieldDescriptions.h"
#include "base/lib/Core/iTCPComm.h"
#include "base/lib/Core/uCoreFunc.h"
#include "base/lib/Core/uMixFunc.h"
#include "base/lib/Core/uParams.h"
#include "base/lib/Core/uRollMultiChoice.h"
#include "base/lib/cmpl/uHelperTField.h"
#include "base/lib/cmpl/uObjectDataSet.h"
#include "base/lib/cmpl/uZtPopupMenu.h"
#include "base/lib/cmpl/uZtRollService.h"
#include "base/lib/cmpl/uZtSiteRequests.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/vcl/VclClipboard.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclMenus.h"
#include "platform/vcl/VclWindows.h"
#include "zt/profilere/iProfiler.h"
#include "zt/zcl/iDPIScaling.h"
#include "zt/zcl/uHelperTControl.h"
#include "zt/zcl/uHelperTWinControl.h"
#include "zt/zcl/uZCLFunc.h"
#include "zt/zrl/iZantorClientACe.h"
#include "zt/zrl/uZRLLogs.h"
#include "zt/zrl/uFunc.h"

namespace zt {

using namespace vcl;

namespace {

constexpr Integer kRollMenuClearTag = 100;
// The largest stored width or place a display setting may give.
constexpr Integer kMaxRollSettingPixels = 32767;

// Guards a flag for a scope.
struct TRollFlagScope {
  bool& Flag;
  bool Old;
  // The old value is kept rather than assumed, so scopes on the same flag can nest: the inner one
  // ends without lifting the outer one's guard.
  TRollFlagScope(bool& flag, bool value) : Flag(flag), Old(flag) { Flag = value; }
  ~TRollFlagScope() { Flag = Old; }
};

}  // namespace

// Only a ten-character ID other than the null one counts as set. The joined value of a multiple
// choice is therefore unset here: two such IDs and the ";" between them make 21 characters.
bool ZtRollOIDIsUnset(StringView oid) { return oid.size() != 10 || oid == SZtRollNullOID; }

// --- construction --------------------------------------------------------------------------------

TZtCustRollComboEdit::TZtCustRollComboEdit(TComponent* owner) : TZtCustComboEdit(owner) {
  fParameters = rtl::NewObject<rtl::TStringList>();
  UpdateButtonHint();
}

TZtCustRollComboEdit::~TZtCustRollComboEdit() {
  StopChangeTimer();
  fRoll.Reset();
  rtl::FreeObject(fParameters);
}

rtl::TStrings* TZtCustRollComboEdit::Parameters() const { return fParameters; }

void TZtCustRollComboEdit::SetParameters(rtl::TStrings* value) {
  if (value) fParameters->Assign(value);
}

IPtr<IZtProfiler> TZtCustRollComboEdit::Profiler() {
  // Found once and kept; while no service answers, each call looks again. The application context
  // of the edit's own context comes first, then the top context.
  if (!fProfiler) {
    IPtr<IZtContext> context = GetContext();
    IPtr<IZtAppContext> app;
    IPtr<IZtApplicationContext> appContext;
    if (context && Supports(context, app)) appContext = app->GetAppContext();
    if (!appContext) appContext = ZtTopContext();
    if (auto service = ContextQuery<IZtProfilerACe>(appContext.get())) fProfiler = service->GetCPNTProfiler();
  }
  return fProfiler;
}

TCustomForm* TZtCustRollComboEdit::ParentFormOf() { return GetParentForm(this); }

void TZtCustRollComboEdit::ShowRollError(const rtl::Exception& e) {
  ZtNotifyMessage(SZtRollErrorCaption, e.Message(), mdExclamation, ParentFormOf(), false, 0);
}

// --- the roll ------------------------------------------------------------------------------------

IPtr<IZtRoll> TZtCustRollComboEdit::Roll() {
  // The roll is loaded on first use, so whoever changes what it depends on need only drop fRoll,
  // as SetSecurityMask does. A load that yields nothing is tried again on the next call.
  if (!fRoll) LoadRoll(fClassID, fSecurityMask);
  return fRoll;
}

void TZtCustRollComboEdit::LoadRoll(const TGUID& classID, Integer securityMask) {
  // The old roll goes first: without a class or a context the edit is left with none, not with one
  // that no longer fits.
  fRoll.Reset();
  if (classID.IsNull()) return;
  IPtr<IZtContext> context = GetContext();
  if (!context) return;
  fRoll = IntfCast<IZtRollProvider>(context)->GetRoll(classID, securityMask);
  // Raised also when the provider gave no roll, so a handler must be ready for null.
  if (OnAfterLoadRoll) OnAfterLoadRoll(this, fRoll.get());
  if (fRoll && RollHasEditableFields() && !fDisableRollPopupMenu) CreateRollPopupMenu();
}

bool TZtCustRollComboEdit::RollHasEditableFields() {
  rtl::TStringList names, values;
  fRoll->EditableFields(&names, &values);
  return names.Count() > 0;
}

void TZtCustRollComboEdit::SetSecurityMask(Integer mask) {
  if (mask == fSecurityMask) return;
  fSecurityMask = mask;
  fRoll.Reset();
}

void TZtCustRollComboEdit::CheckClassID() {
  if (fClassID.IsNull() && !ComponentState().Contains(csDesigning))
    throw ZtError(2500, rtl::Format(SZtRollClassError, {u"Control=" + Name()}), esFatal);
}

String TZtCustRollComboEdit::GetNullDataText() {
  if (fClassID.IsNull() || GetMultiChoice()) return String();
  IPtr<IZtRoll> roll = Roll();
  return roll ? roll->GetNullID() : String();
}

// --- parameters ----------------------------------------------------------------------------------

bool TZtCustRollComboEdit::IsOnSiteForm() { return CFxCmplZantor::IsControlOnSiteForm(this); }

void TZtCustRollComboEdit::FillValidateParams(TZtParameters* params, TZtValidate type) {
  FillParams(params, DataText(), EditText(), type);
}

void TZtCustRollComboEdit::FillParams(TZtParameters* params, const String& id, const String& text, TZtValidate) {
  if (!params) return;
  params->Clear();
  params->GetOrCreateParam(dtString, u"_ID")->SetAsString(id);
  params->GetOrCreateParam(dtString, u"_Text")->SetAsString(text);
  params->GetOrCreateParam(dtBoolean, u"_ForcedField")->SetAsBoolean(GetForcedField());
  params->GetOrCreateParam(dtBoolean, u"_MultiChoice")->SetAsBoolean(GetMultiChoice());
  // The control's rectangle travels as 16 bytes, four 32-bit values in the order left, top, right,
  // bottom, lowest byte first: a left edge of 300 becomes 44, 1, 0, 0. The absolute bounds are
  // asked for only once the window exists.
  const TRect r = HandleAllocated() ? ZCLRect::AbsoluteBoundsRect(this) : BoundsRect();
  TBytes rect(16);
  const Integer values[4] = {r.Left, r.Top, r.Right, r.Bottom};
  for (int i = 0; i < 4; ++i)
    for (int b = 0; b < 4; ++b) rect[size_t(i * 4 + b)] = Byte(Cardinal(values[i]) >> (8 * b));
  params->New<TZtBytesParameter>(u"_Rect")->SetAsBytes(rect);
  // Left out when no text field is set; GetFieldText allows for that and replaces the name only
  // where the parameter exists.
  if (!fTextField.empty()) params->GetOrCreateParam(dtString, u"_TextField")->SetAsString(fTextField);
  ZtListToParamValues(fParameters, params);
  if (IsOnSiteForm()) params->GetOrCreateParam(dtObject, u"_AsyncRequestObject")->SetAsObject(this);
}

void TZtCustRollComboEdit::DoAfterValidate(bool result, TZtParameters* params, TZtValidate type) {
  if (OnAfterValidate) OnAfterValidate(this, result, params, type);
}

void TZtCustRollComboEdit::DoBeforeValidate(bool result, TZtParameters* params, TZtValidate type) {
  if (OnBeforeValidate) OnBeforeValidate(this, result, params, type);
}

// --- validation ----------------------------------------------------------------------------------

bool TZtCustRollComboEdit::RollValidate(TZtValidate type) {
  // False with nothing touched when there is no roll; a disabled edit passes without asking it.
  // Otherwise both outcomes run through AfterValidate, which may change the ID, the text and the
  // data field.
  IPtr<IZtRoll> roll = Roll();
  if (!roll) return false;
  if (!Enabled()) return true;
  TZtParameters params;
  FillValidateParams(&params, type);
  bool result = false;
  try {
    result = roll->DeprecatedValidate(type, &params, GetPrefilling());
  } catch (const EDataProtection&) {
    // Data the person may not see is not a wrong value: it counts as found, so the ID isn't
    // cleared.
    result = true;
    params.GetOrCreateParam(dtString, u"_Text")->SetAsString(SZtRollProtectedText);
  }
  // A failed look-up must not leave the former record's text beside the new ID; the exact search
  // in AfterValidate is given the shown text and could find that former record.
  if (!result && type == vkLookUp) SetEditText(u"");
  AfterValidate(type, &params, result);
  return result;
}

void TZtCustRollComboEdit::AfterValidate(TZtValidate type, TZtParameters* params, bool result) {
  if (result) {
    ApplyValidateResult(params);
  } else if (IPtr<IZtRoll> roll = Roll()) {
    // A second chance before the value is cleared: the edit's present ID and text are searched
    // exactly, and only a miss there runs ClearValue.
    FillValidateParams(params, vkFindExact);
    try {
      if (!roll->FindExact(params)) ClearValue();
    } catch (const EDataProtection&) {
      SetDisplayText(SZtRollProtectedText);
      params->GetOrCreateParam(dtString, u"_Text")->SetAsString(SZtRollProtectedText);
      result = true;
    }
  }
  WriteDataTextToField();
  DoAfterValidate(result, params, type);
  UpdateConnectedControl(false);
  // While a key is down the noted text must stay, because KeyUp still compares against it to see
  // whether the person changed anything.
  if (!fWasKeyDown) fTextBeforeKeyDown = EditText();
}

void TZtCustRollComboEdit::ApplyValidateResult(TZtParameters* params) {
  if (!params) return;
  if (params->ParamExist(u"_ID")) {
    const String id = params->ParamAsString(u"_ID", u"");
    if (id != fDataText) {
      // Assigned before the text is fetched, since GetFieldText looks up by DataText(). An
      // unchanged ID doesn't count as a change to admit.
      fDataText = id;
      if (AdmitsValidatedChange() && !fDisableAdmiting) fChangeAdmited = true;
    }
  }
  // During an Enter, Change would otherwise take the new text for typing and start a completion.
  TRollFlagScope scope(fDoNotFindFirstValid, true);
  SetDisplayText(GetFieldText(fTextField));
}

// Borrows the edit's parameters to read a field of the current record; fTextField itself isn't
// changed. Without a roll the edit's own text comes back, as FillValidateParams put it into
// "_Text".
String TZtCustRollComboEdit::GetFieldText(const String& fieldName) {
  CheckClassID();
  TZtParameters params;
  FillValidateParams(&params, vkLookUp);
  if (params.ParamExist(u"_TextField")) params.ParamByName(u"_TextField")->SetAsString(fieldName);
  if (Bound() && Field() &&
      !TComponentHelper::DataSetAccessible(DataLink()->DataSet(), fieldName, DataLink()->FieldName())) {
    return SZtRollProtectedText;
  }
  if (IPtr<IZtRoll> roll = Roll()) {
    try {
      roll->LookUp(&params);
    } catch (const EDataProtection&) {
      return SZtRollProtectedText;
    }
  }
  return params.ParamAsString(u"_Text", u"");
}

bool TZtCustRollComboEdit::ChangeDataText(const String& value, bool force) {
  CheckClassID();
  // Compares with DataText(), so a value substituted by OnGetDataText is what counts. False means
  // either that nothing was done or that the validation failed; DataChange looks at
  // fDataTextChanged to tell whether one ran.
  if (!force && value == DataText()) return false;
  const String oldDataText = fDataText;
  fDataText = value;
  fDataTextChanged = true;
  try {
    if (RollValidate(vkLookUp)) {
      UpdateConnectedControl(false);
      return true;
    }
  } catch (...) {
    // A roll that fails leaves the value the edit had.
    fDataText = oldDataText;
    throw;
  }
  return false;
}

String TZtCustRollComboEdit::DataText() const {
  return OnGetDataText ? OnGetDataText(const_cast<TZtCustRollComboEdit*>(this), fDataText) : fDataText;
}

void TZtCustRollComboEdit::SetDataText(const String& value) {
  {
    // A value set by code is no change for OnAdmit to hear of. The new text also becomes
    // fPreviousText below, so UpdatePreviousText doesn't bring back an earlier record's text.
    TRollFlagScope scope(fDisableAdmiting, true);
    ChangeDataText(value, false);
  }
  fPreviousText = EditText();
}

void TZtCustRollComboEdit::SetDisplayText(const String& text) {
  if (EditText() != text) {
    TZtCustComboEdit::SetDisplayText(text);
    if (!ComponentState().Contains(csDesigning)) UpdateConnectedControl(text.empty());
  } else if (text.empty() && ZtRollOIDIsUnset(DataText())) {
    // The text was empty already, but the connected control may still show the caption of an
    // earlier record.
    UpdateConnectedControl(true);
  }
}

void TZtCustRollComboEdit::ClearValue() {
  SetEditText(u"");
  // Assigned directly: ChangeDataText would validate the null ID, and a failure there can end in
  // this method again.
  fDataText = GetNullDataText();
  ClearConnectedCaption();
}

bool TZtCustRollComboEdit::CorrectDataText() {
  // UpdateData calls this method too, so if the validation sets off a record update, the inner
  // call ends here.
  if (fCorrectingDataText) return false;
  TRollFlagScope scope(fCorrectingDataText, true);
  if (ReadOnly()) return false;
  bool result = false;
  // An empty text is not looked up: it means no value, and ClearValue puts the null ID in. The
  // result is false then as well.
  if (!EditText().empty()) result = RollValidate(vkFindExact);
  if (!result) ClearValue();
  return result;
}

void TZtCustRollComboEdit::Prefill() {
  ChangeDataText(String(), false);
  RollValidate(vkPrefill);
}

bool TZtCustRollComboEdit::ValidateWithAlert(const String& fieldDescription, const String& wholeText) {
  const bool result = RollValidate(vkFindExact);
  if (!result) {
    ZtNotifyMessage(SZtRollMissingCaption,
                    !wholeText.empty() ? wholeText : rtl::Format(SZtRollMissingText, {fieldDescription}), mdWarning,
                    ParentFormOf(), false, 0);
    RevealAndFocus(this);
  }
  return result;
}

// --- data binding --------------------------------------------------------------------------------

void TZtCustRollComboEdit::DataFieldChanged() {
  TDataSource* source = DataSource();
  if (!source || !source->DataSet()) return;
  auto* objects = dynamic_cast<TZtCustomObjectDataSet*>(source->DataSet());
  // An ordinary data set makes the edit single-choice. In an object data set the field's edit
  // method decides; where none can be read, the former setting stays.
  if (!objects) {
    fMultiChoice = false;
    return;
  }
  IPtr<IZtObjectSpace> space = objects->ObjectSpace();
  if (!space) return;
  IPtr<IZtBusinessData> data;
  if (!Supports(space->GetDummyObject(objects->GetBusinessObjectCLSIDValue()), data)) return;
  const TZtBusinessFieldDescRecord description = data->GetFieldDescription(DataField());
  if (ZtIsPredefinedFieldCode(description.Code)) return;
  rtl::TStringList enumeration;
  data->GetFieldEditMethod(description.Code, &enumeration);
  fMultiChoice = enumeration.Values(u"_MultiChoice") == u"A";
}

void TZtCustRollComboEdit::DataChange() {
  TField* field = DataLink() ? DataLink()->Field() : nullptr;
  if (!field) return;
  CheckClassID();
  SetAlignment(static_cast<rtl::TAlignment>(field->Alignment()));
  SetEditMask(field->EditMask());
  fDataTextChanged = false;
  // A memo field's display text is only a placeholder for its content, so the value itself is read
  // for these types.
  const String value =
      field->DataType() == ftMemo || field->DataType() == ftWideMemo ? ProtectedAsString(*field) : ProtectedText(*field);
  ChangeDataText(value, false);
  // The ID was the same, so no look-up ran, but the shown text may be typed or out of date; it is
  // fetched again.
  if (!fDataTextChanged) {
    SetDisplayText(GetFieldText(fTextField));
    UpdateConnectedControl(false);
  }
}

void TZtCustRollComboEdit::UpdateData() {
  // Brings the ID in line with the typed text first; otherwise the record would get the ID that
  // belonged to the earlier text.
  CorrectDataText();
  if (TField* field = DataLink()->Field()) SetProtectedText(*field, DataText());
}

void TZtCustRollComboEdit::WriteDataTextToField() {
  ValidateEdit();
  // Nothing is written unless the link is already editing and the data set is in a state that
  // takes values. RefreshDataText sets fRefreshingDataText because it passes through an empty
  // value that must not reach the record.
  if (fRefreshingDataText || !Bound() || !DataLink()->Editing() || !Field()) return;
  TDataSet* ds = DataLink()->DataSet();
  if (!ds || (ds->State() != dsEdit && ds->State() != dsInsert && ds->State() != dsSetKey)) return;
  TField* field = Field();
  bool cut = false;
  if (GetMultiChoice() && (field->DataType() == ftString || field->DataType() == ftWideString) &&
      field->Size() < Integer(DataText().size())) {
    ZtNotifyMessage(SZtRollTooManyCaption, SZtRollTooManyText, mdInformation, ParentFormOf(), false, 0);
    // The IDs that fit whole stay; a cut ID would name no record.
    const size_t size = size_t(std::max<Integer>(field->Size(), 0));
    // With ten-character IDs and a field size of 25, three IDs take 32 characters; the cut falls
    // inside the third, so the text is shortened to before the last ";" and 21 characters stay. At
    // size 21 the next character is a ";", so the two whole IDs stay as cut.
    String kept = DataText().substr(0, size);
    if (DataText()[size] != u';') {
      const size_t last = kept.rfind(u';');
      kept.resize(last == String::npos ? 0 : last);
    }
    ChangeDataText(kept, false);
    cut = true;
  }
  SetProtectedText(*field, DataText());
  if (cut) DataChange();
}

void TZtCustRollComboEdit::UpdateRecordAndAdmit(bool validationResult) {
  if (Bound() && !ReadOnly()) {
    TDataSet* ds = DataLink()->DataSet();
    if (ds && (ds->State() == dsEdit || ds->State() == dsInsert || ds->State() == dsSetKey)) {
      try {
        DataLink()->UpdateRecord();
      } catch (...) {
        // The person stays in the edit with the refused text selected. fChangeAdmited isn't
        // cleared, so OnAdmit waits for an update that succeeds.
        SelectAll();
        if (CanFocus()) SetFocus();
        throw;
      }
    }
  }
  if (fChangeAdmited) {
    // Cleared before the event, so a handler that updates the record again isn't called a second
    // time for the same change.
    fChangeAdmited = false;
    if (OnAdmit) OnAdmit(this, validationResult);
  }
}

void TZtCustRollComboEdit::DoClear() {
  // A read-only edit keeps its value: its menu hides "Vyčistiť", and
  // Ctrl+Delete, which reaches the edit all the same, clears nothing either.
  if (ReadOnly()) return;
  // With the noted text gone, Escape can't bring the cleared value back. fWasKeyDown is reset
  // because Ctrl+Delete may still be held, and AfterValidate notes a new text only when no key is
  // down.
  fTextBeforeKeyDown.clear();
  fWasKeyDown = false;
  if (Bound() && Field()) {
    if (DataLink()->Edit()) Field()->SetAsString(SZtRollNullOID);
    return;
  }
  SetDataText(SZtRollNullOID);
  // SetDataText suppresses the flag, but here it is the person who clears, so it is set by hand
  // for UpdateRecordAndAdmit to pass on to OnAdmit.
  fChangeAdmited = true;
  TZtCustComboEdit::Change();
  UpdateRecordAndAdmit(false);
}

// --- read-only state and the connected control ----------------------------------------------------

bool TZtCustRollComboEdit::ReadOnly() const { return TZtCustComboEdit::ReadOnly(); }

void TZtCustRollComboEdit::SetReadOnly(bool value) {
  fBaseReadOnly = value;
  const bool isProtected = Bound() && Field() &&
                           !TComponentHelper::DataSetAccessible(DataLink()->DataSet(), fTextField,
                                                                DataLink()->FieldName());
  SetPlatformReadOnly(isProtected || value);
  TComponentHelper::ApplyDataLinkReadOnly(this, DataLink(), isProtected || value);
  if (TPopupMenu* menu = PopupMenu()) {
    // The detail item follows the protection alone: a merely read-only edit can still show its
    // record's detail.
    for (Integer i = 0; i < menu->Items()->Count(); ++i)
      if (menu->Items()->Items(i)->Caption() == SZtRollMenuDetail) menu->Items()->Items(i)->SetEnabled(!isProtected);
  }
}

void TZtCustRollComboEdit::SetConnectedControl(TControl* value) {
  if (value && !ZtPropExists(value, u"Caption"))
    throw Exception(rtl::Format(SZtRollNoCaption, {value->ClassName() + u"." + value->Name()}));
  // Order matters: the old control loses its caption and its notification while the pointer still
  // names it, then the new one starts empty. FreeNotification lets Notification drop the pointer
  // when the control is freed first.
  ClearConnectedCaption();
  if (fConnectedControl) fConnectedControl->RemoveFreeNotification(this);
  fConnectedControl = value;
  if (fConnectedControl) fConnectedControl->FreeNotification(this);
  ClearConnectedCaption();
}

void TZtCustRollComboEdit::ClearConnectedCaption() {
  if (ComponentState().Contains(csDesigning) || !fConnectedControl) return;
  ZtAssignStrProp(fConnectedControl, u"Caption", u"");
}

void TZtCustRollComboEdit::Notification(TComponent* component, TOperation operation) {
  TZtCustComboEdit::Notification(component, operation);
  if (operation == opRemove && component == fConnectedControl) fConnectedControl = nullptr;
}

void TZtCustRollComboEdit::UpdateConnectedControl(bool clear) {
  if (!fConnectedControl) return;
  String text;
  if (!clear) {
    const String dataText = DataText();
    // Typing and completion change the text while the ID stays, and the caption must follow the
    // ID. So when the caption shows the edit's own field, the text is taken from the edit only as
    // the ID changes and comes from the cache after that; a different field is looked up anew each
    // time.
    if (dataText != fDataTextForActualConnectedControlText) {
      if (fConnectedControlField.empty()) text.clear();
      else if (!SameText(fConnectedControlField, fTextField)) text = GetFieldText(fConnectedControlField);
      else text = EditText();
      fActualConnectedControlText = text;
      fDataTextForActualConnectedControlText = dataText;
    } else if (fConnectedControlField.empty()) {
      text.clear();
    } else if (!SameText(fConnectedControlField, fTextField)) {
      text = GetFieldText(fConnectedControlField);
    } else {
      text = fActualConnectedControlText;
    }
  }
  if (ZtPropExists(fConnectedControl, u"Caption")) ZtAssignStrProp(fConnectedControl, u"Caption", text);
}

void TZtCustRollComboEdit::SetTextField(const String& value) {
  fTextField = value;
  UpdateButtonHint();
}

void TZtCustRollComboEdit::UpdateButtonHint() { Button()->SetHint(rtl::Format(SZtRollButtonHint, {fTextField})); }

// --- typing and suggestions ----------------------------------------------------------------------

TZCLPopupWindow* TZtCustRollComboEdit::CreatePopup() {
  if (GetMultiChoice()) return nullptr;
  IPtr<IZtRoll> roll = Roll();
  if (!roll || !roll->HasWhisperer()) return nullptr;
  auto* popup = rtl::NewObject<TZtRollComboEditPopup>(this);
  popup->SetOnGetRollEvent(rtl::MethodOf<&TZtCustRollComboEdit::RollForPopup>(this));
  popup->SetOnSetTextToEditEvent(rtl::MethodOf<&TZtCustRollComboEdit::SetTextFromPopup>(this));
  return popup;
}

void TZtCustRollComboEdit::SetTextFromPopup(rtl::TObject*, const String& text) {
  SetDisplayText(text);
  SetSelStart(Integer(EditText().size()));
  SetSelLength(0);
}

void TZtCustRollComboEdit::SetWhisperer(bool value) {
  if (value == fWhisperer) return;
  fWhisperer = value;
  if (value && IsPopupShown()) CloseUp(false);
}

bool TZtCustRollComboEdit::IsChangePending() { return fChangeTimer && fChangeTimer->Enabled(); }

Integer TZtCustRollComboEdit::GetWhispererDelay() {
  IPtr<IZtContext> context = GetContext();
  IPtr<IZtAppContext> app;
  IPtr<IZtApplicationContext> appContext;
  if (context && Supports(context, app)) appContext = app->GetAppContext();
  if (!appContext) appContext = ZtTopContext();
  if (auto client = ContextQuery<IZtZantorClientACe>(appContext.get())) return client->GetDelayToShowWhisperer();
  return 600;
}

void TZtCustRollComboEdit::ConfigureWhisperer() {
  if (GetMultiChoice()) return;
  IPtr<IZtRoll> roll = Roll();
  if (!roll || !roll->HasWhisperer()) return;
  TZtParameters params;
  ZtListToParamValues(fParameters, &params);
  AdjustWhispererParams(&params, vkFindPart);
  roll->ConfigWhisperer(fTextField, &params);
}

void TZtCustRollComboEdit::StartWhisperer() {
  // fDisableWhispererWindowUpdate is set while code replaces the text, so that neither a
  // completion nor RestoreValue asks for suggestions. A popup already open is renewed from Change
  // instead.
  if (fDisableWhispererWindowUpdate || !GetPopup() || IsPopupShown() || !Enabled() || !Visible() || ReadOnly() ||
      !fWhisperer)
    return;
  ConfigureWhisperer();
  StartChangeTimer();
}

void TZtCustRollComboEdit::StartChangeTimer() {
  if (Trim(EditText()).empty()) {
    StopChangeTimer();
    CloseUp(false);
    return;
  }
  if (auto* popup = SuggestionPopup()) popup->StartUpdateWhisperer();
  if (fChangeTimer) {
    // Switched off and on again so that each change starts the wait afresh: with a delay of 600,
    // changes at 0, 200 and 400 lead to one search at 1000.
    fChangeTimer->SetEnabled(false);
  } else {
    fChangeTimer = rtl::NewObject<TTimer>(this);
    fChangeTimer->SetEnabled(false);
    fChangeTimer->SetOnTimer(rtl::MethodOf<&TZtCustRollComboEdit::ProcessChangeTimer>(this));
  }
  // At least 1, because a timer with interval 0 doesn't fire.
  fChangeTimer->SetInterval(Cardinal(std::max<Integer>(GetWhispererDelay(), 1)));
  fChangeTimer->SetEnabled(true);
}

void TZtCustRollComboEdit::StopChangeTimer() {
  // Only stopped: the timer may be the one whose event is running; the
  // edit owns it and frees it with itself.
  if (fChangeTimer) fChangeTimer->SetEnabled(false);
  // Asks for an existing popup only, since stopping, also from the destructor, is no reason to
  // make one.
  if (auto* popup = dynamic_cast<TZtRollComboEditPopup*>(PopupIfMade())) popup->StopUpdateWhisperer();
}

void TZtCustRollComboEdit::ProcessChangeTimer(rtl::TObject*) {
  IPtr<IZtProfiler> profiler = Profiler();
  if (profiler) profiler->EnterProc(ClassName(), u"ProcessChangeTimer", nullptr);
  try {
    // One tick, one search: the timer stays off until a change, or UpdateSuggestions on a text
    // typed meanwhile, starts it again.
    StopChangeTimer();
    UpdateSuggestions();
  } catch (const EAbort&) {
    if (profiler) profiler->ExitProc(ClassName(), u"ProcessChangeTimer", nullptr);
    return;
  } catch (const rtl::Exception& e) {
    // The profiler is left before the error is shown, so the message isn't part of the measured
    // time.
    if (profiler) profiler->ExitProc(ClassName(), u"ProcessChangeTimer", nullptr);
    // A failing roll leaves the edit as it was and says why.
    if (IsPopupShown()) CloseUp(false);
    ShowRollError(e);
    return;
  }
  if (profiler) profiler->ExitProc(ClassName(), u"ProcessChangeTimer", nullptr);
}

IPtr<IZtBusinessObject> TZtCustRollComboEdit::CurrentDataObject() {
  TDataSource* source = DataSource();
  return ZtCurrentObjectOf(source ? source->DataSet() : nullptr);
}

void TZtCustRollComboEdit::UpdateSuggestions() {
  auto* popup = SuggestionPopup();
  if (!popup) return;
  const String asked = EditText();
  const bool filled = popup->UpdateWhisperer(asked, CurrentDataObject().get());
  if (EditText() != asked) {
    // The user typed on while the roll searched: these suggestions are for
    // an older text; ask again after the pause.
    StartChangeTimer();
    return;
  }
  if (filled) {
    DropDown(false);
  } else {
    if (IsPopupShown()) CloseUp(false);
    StopChangeTimer();
  }
}

void TZtCustRollComboEdit::DoApplyTypedText() {
  // Read before the timer is stopped, which clears it. Pending means that the popup's items are
  // for an older text, so the roll is asked directly; otherwise the popup's chosen item is used.
  const bool pending = IsChangePending();
  StopChangeTimer();
  if (Trim(EditText()).empty()) return;
  IPtr<IZtWhispererItem> item;
  if (pending) {
    if (GetMultiChoice()) return;
    IPtr<IZtRoll> roll = Roll();
    if (!roll || !roll->HasWhisperer()) return;
    ConfigureWhisperer();
    IPtr<IZtWhispererItems> items = roll->GetWhispererItems(EditText(), true, CurrentDataObject().get());
    if (items) item = items->GetItem();
  } else if (auto* popup = SuggestionPopup()) {
    Supports(popup->GetValue(), item);
  }
  // Forced, so that the record's own text replaces the typed one even when the ID stays the same.
  if (item && !ZtRollOIDIsUnset(item->GetID()) && LookUpID(item->GetID(), true)) {
    UpdateRecordAndAdmit(true);
    KeepShownText();
  }
}

void TZtCustRollComboEdit::KeepShownText() {
  // What Escape puts back from now on: the text of the value just taken
  // (the validations that took it ran while the key was still down).
  fTextBeforeKeyDown = EditText();
}

bool TZtCustRollComboEdit::LookUpID(const String& id, bool force) {
  if (GetMultiChoice()) return false;
  return ChangeDataText(id, force);
}

void TZtCustRollComboEdit::BeforeExitUpdateRecord() {
  // No suggestions may open for a control being left. It also means that CommitTypedText finds
  // nothing pending and judges the typed text itself instead of taking a suggestion.
  StopChangeTimer();
  TZtCustComboEdit::BeforeExitUpdateRecord();
}

bool TZtCustRollComboEdit::TextFindsRecord(const String& text) {
  IPtr<IZtRoll> roll = Roll();
  // True here means that the list need not open, so it is also the answer when there is no roll,
  // for a multiple choice and for protected data. The search works on its own parameters and
  // leaves the edit's value alone.
  if (!roll || GetMultiChoice()) return true;
  TZtParameters params;
  FillParams(&params, DataText(), text, vkFindExact);
  try {
    return roll->FindExact(&params);
  } catch (const EDataProtection&) {
    return true;
  }
}

void TZtCustRollComboEdit::RestoreValue() {
  StopChangeTimer();
  // Keeps Change from starting the suggestion timer again for the text put back. With
  // fChangedByUser cleared, leaving the control then commits nothing.
  TRollFlagScope scope(fDisableWhispererWindowUpdate, true);
  SetEditText(fTextBeforeKeyDown);
  fChangedByUser = false;
  SelectAll();
}

void TZtCustRollComboEdit::CommitTypedText() {
  if (fInAsyncRequest || ReadOnly()) return;
  const String oldDataText = fDataText;
  try {
    // Suggestions first: an applied one makes the shown text the noted one through KeepShownText,
    // so the list below doesn't open for it.
    if (IsChangePending() && EditCanModify()) ApplyTypedText();
    if (!DataLink() || DataLink()->IsModified() || !DataLink()->DataSource()) {
      // A text that names no record opens the roll's list on its first
      // match; cancelling it keeps the value the edit had.
      if (!Trim(EditText()).empty() && EditText() != fTextBeforeKeyDown && !TextFindsRecord(EditText())) {
        // An Enter that opens the list is the list's: it writes nothing
        // more and presses no button of the form.
        SpendReturn();
        try {
          const bool result = ValidateByButton();
          // In an asynchronous request the answer comes later, through WMValidateRequestDone,
          // which does these two steps itself.
          if (!fInAsyncRequest) {
            UpdateRecordAndAdmit(result);
            KeepShownText();
          }
        } catch (const EAbort&) {
          RestoreValue();
        }
        return;
      }
      UpdateRecordAndAdmit(CorrectDataText());
      KeepShownText();
      if (GetMultiChoice()) fTextFirst.clear();
    }
  } catch (const EAbort&) {
    throw;
  } catch (const rtl::Exception&) {
    // A roll that fails leaves the value the edit had.
    fDataText = oldDataText;
    RestoreValue();
    throw;
  }
}

bool TZtCustRollComboEdit::FindFirstSingle(const String& text) {
  IPtr<IZtRoll> roll = Roll();
  if (!roll) return false;
  TZtParameters params;
  // Searched by text alone, hence the empty ID. A miss leaves fTextFirst and fIDFirst as they
  // were; GetTypedPart relies on this to recognise an item that was typed out in full.
  FillParams(&params, String(), text, vkFindPart);
  DoBeforeValidate(false, &params, vkFindPart);
  bool found = false;
  try {
    found = roll->FindPart(&params);
  } catch (const EDataProtection&) {
    found = false;
  }
  DoAfterValidate(found, &params, vkFindPart);
  if (found) {
    fTextFirst = params.ParamAsString(u"_Text", u"");
    fIDFirst = params.ParamAsString(u"_ID", u"");
  }
  return found;
}

bool TZtCustRollComboEdit::FindFirstMultiChoice(const String& text) {
  IPtr<IZtRoll> roll = Roll();
  if (!roll) return false;
  TZtParameters params;
  String ids, texts;
  bool result = false;
  StringView rest = text;
  // Each pass takes one item off the rest, up to a blank one or the end. Items without a record
  // are skipped: of three items with the second unknown, the IDs of the first and third are joined
  // by ";" and their texts by ",", and the result is still true.
  while (true) {
    const String item = ZtRollMultiChoiceNextItem(rest);
    if (Trim(item).empty()) break;
    FillParams(&params, String(), ZtRollMultiChoiceQuoted(item), vkFindExact);
    DoBeforeValidate(result, &params, vkFindExact);
    try {
      result = roll->FindExact(&params);
    } catch (const EDataProtection&) {
      params.GetOrCreateParam(dtString, u"_Text")->SetAsString(SZtRollProtectedText);
      result = true;
    }
    DoAfterValidate(result, &params, vkFindExact);
    if (result) {
      ids += (ids.empty() ? u"" : u";") + params.ParamAsString(u"_ID", u"");
      texts += (texts.empty() ? u"" : u",") + params.ParamAsString(u"_Text", u"");
    }
    if (rest.empty()) break;
  }
  if (texts.size() > 1 || ids.size() > 1) {
    fTextFirst = texts;
    fIDFirst = ids;
    return true;
  }
  return result;
}

bool TZtCustRollComboEdit::FindFirstMatch(const String& text) {
  if (!Roll()) return false;
  return GetMultiChoice() ? FindFirstMultiChoice(text) : FindFirstSingle(text);
}

String TZtCustRollComboEdit::GetTypedPart(const String& text, Integer caretPos, Integer& start, Integer& length,
                                          bool& found) {
  if (!GetMultiChoice()) {
    start = 1;
    length = Integer(text.size());
    found = false;
    return text.substr(0, size_t(std::clamp<Integer>(caretPos, 0, Integer(text.size()))));
  }
  found = false;
  String result;
  bool matched = false;
  String candidate;
  if (caretPos > 0 && caretPos <= Integer(text.size())) {
    const char16_t typed = text[size_t(caretPos - 1)];
    // fTempText holds the typed start of the current item from call to call; when it is empty it
    // is read back from the text. For "red,bl" with the caret at 6 it becomes "b" and the
    // candidate "bl", so a match gives length 2 and start 5. If the candidate finds nothing, the
    // last letter is tried as the start of a new item.
    if (fTempText.empty()) {
      const StringView before = StringView(text).substr(0, size_t(caretPos - 1));
      const size_t comma = before.rfind(u',');
      fTempText = String(comma == StringView::npos ? before : before.substr(comma + 1));
    }
    candidate = fTempText + typed;
    matched = FindFirstSingle(candidate);
    if (!matched && (fTempText.empty() || fTempText.back() != u',')) {
      candidate = String(1, typed);
      matched = FindFirstSingle(candidate);
    }
  }
  if ((text.empty() || text.back() != u',') && !fTextFirst.empty() && SameText(fTempText, fTextFirst) && !matched &&
      !fTextChanging) {
    TRollFlagScope scope(fTextChanging, true);
    // The item was complete and the next letter fits no record, so the item is closed and that
    // letter dropped. For "red,bluex" with "blue" in fTempText, 9 - 4 - 1 keeps "red,", and the
    // quoted item and a comma follow. fTextChanging keeps the Change this causes from entering the
    // branch again.
    const Integer keep = std::max<Integer>(Integer(text.size()) - Integer(fTempText.size()) - 1, 0);
    SetEditText(text.substr(0, size_t(keep)) + ZtRollMultiChoiceQuoted(fTextFirst) + u",");
    SetSelLength(0);
    SetSelStart(Integer(EditText().size()));
    fTempText.clear();
    fTextFirst.clear();
    start = 0;
    length = 0;
    return String();
  }
  if (matched) {
    result = candidate;
    fTempText = candidate;
    length = Integer(candidate.size());
    start = Integer(text.size()) - length + 1;
    // AutoComplete then skips FindFirstMatch, which in a multiple choice would search the part as
    // a list and replace fTextFirst.
    found = true;
    return result;
  }
  fTempText.clear();
  fTextFirst.clear();
  start = 0;
  length = 0;
  return result;
}

void TZtCustRollComboEdit::Change() {
  if (!fDisableAdmiting) fChangeAdmited = true;
  TZtCustComboEdit::Change();
  // An open popup is renewed here, after deletions too: StartWhisperer returns at once while the
  // popup is shown.
  if (IsPopupShown() && !fDisableWhispererWindowUpdate && Enabled() && Visible() && !ReadOnly()) StartChangeTimer();
}

void TZtCustRollComboEdit::KeyDown(Word& key, TShiftState shift) {
  if (GetMultiChoice() && key == VK_RIGHT) {
    const bool plain = !shift.Contains(ssShift) && !shift.Contains(ssAlt) && !shift.Contains(ssCtrl);
    if (plain && SelLength() > 0) {
      const Integer from = SelStart();
      const Integer to = from + SelLength();
      // Right takes one letter of the completion over as typed: with "bl" typed and "ue" selected,
      // "u" joins fTempText and the selection shrinks to "e". The end is worked out beforehand
      // because setting SelStart drops the selection.
      fTempText += EditText()[size_t(from)];
      SetSelStart(from + 1);
      SetSelLength(to - from - 1);
      key = 0;
    } else if (shift == TShiftState{ssCtrl}) {
      fTempText = fTextFirst;
      if (!fTempText.empty()) {
        SetDisplayText(EditText() + u",");
        SetSelStart(Integer(EditText().size()));
        fTextFirst.clear();
        key = 0;
      }
    }
  }
  try {
    TZtCustComboEdit::KeyDown(key, shift);
  } catch (const EAbort&) {
    throw;
  } catch (const rtl::Exception& e) {
    // Enter committed through a roll that failed: the value stays.
    key = 0;
    // CommitTypedText has put the value back already; what remains is to say why and to keep the
    // key from going further.
    ShowRollError(e);
    return;
  }
  if (key == VK_DELETE && shift == TShiftState{ssCtrl}) {
    DoClear();
    key = 0;
  }
  // After these keys the letters before the caret may no longer be the ones gathered, so
  // GetTypedPart has to read them from the text again.
  if (key == VK_BACK || key == VK_END || key == VK_HOME || key == VK_LEFT || key == VK_DELETE) fTempText.clear();
}

void TZtCustRollComboEdit::KeyPress(rtl::Char& key) {
  if (key == 27 && !ReadOnly()) {
    // Escape closes the suggestions and puts back the value the edit had;
    // with nothing to put back it goes on to the form.
    const bool popup = IsPopupShown();
    if (popup) CloseUp(false);
    if (popup || IsChangePending() || EditText() != fTextBeforeKeyDown) {
      RestoreValue();
      key = 0;
      return;
    }
  }
  const bool comma = key == u',' && GetMultiChoice() && SelLength() > 0 && !fTextFirst.empty() &&
                     fTextFirst.find(u',') == String::npos;
  if (comma) {
    // The comma takes the whole completion and starts the next item: the
    // caret goes to the end and the comma is typed there, both through the
    // edit's own messages.
    key = 0;
    SetSelLength(0);
    // Posted rather than sent, so both arrive after this key is done. By then nothing is selected,
    // and the comma takes the normal way below.
    PostMessage(Handle(), WM_KEYDOWN, VK_END, 0);
    PostMessage(Handle(), WM_CHAR, WPARAM(u','), 0);
    fTextFirst.clear();
    return;
  }
  try {
    TZtCustComboEdit::KeyPress(key);
  } catch (const EAbort&) {
    throw;
  } catch (const rtl::Exception& e) {
    key = 0;
    ShowRollError(e);
  }
}

// --- the button and the roll's list --------------------------------------------------------------

bool TZtCustRollComboEdit::ExecuteRoll(TZtParameters* params) {
  return ZtOpenClassRoll(GetContext().get(), ParentFormOf(), fClassID, params, fSecurityMask, String());
}

bool TZtCustRollComboEdit::ValidateByButton() {
  if (fInAsyncRequest) throw ZtError(2501, SZtRollAsyncError, esSerious);
  if (!Roll() || fTextField.empty()) return false;
  if (!Enabled()) return true;
  TZtParameters params;
  FillValidateParams(&params, vkList);
  // When the shown text isn't the stored record's, the list is to open on the first match of what
  // was typed, or on no record if there is none.
  if (GetFieldText(fTextField) != EditText()) {
    params.GetOrCreateParam(dtString, u"_ID")->SetAsString(FindFirstMatch(EditText()) ? fIDFirst : String());
  }
  const bool answer = ExecuteRoll(&params);
  // The answer may be put off; then nothing is applied now. A direct refusal raises a silent
  // abort, which the callers take as cancelled.
  fInAsyncRequest = params.ParamAsBoolean(u"_AsyncRequest", false);
  if (!fInAsyncRequest) {
    if (!answer) rtl::Abort();
    AfterValidate(vkList, &params, true);
  }
  return answer;
}

void TZtCustRollComboEdit::ButtonClick() {
  // WriteDataTextToField stores only while the link is editing, so the link is asked for edit mode
  // before the choice is made.
  if (Bound()) DataLink()->Edit();
  if (OnButtonClick) OnButtonClick(this);
  else DoButtonClick();
  if (ReadOnly()) {
    OpenRollDetailed();
    return;
  }
  try {
    const bool result = ValidateByButton();
    if (!fInAsyncRequest) {
      UpdateRecordAndAdmit(result);
      KeepShownText();
    }
  } catch (const EAbort&) {
  } catch (const rtl::Exception& e) {
    ShowRollError(e);
  }
}

void TZtCustRollComboEdit::OpenRollDetailed() {
  TZtParameters params;
  params.GetOrCreateParam(dtBoolean, u"_Detailed")->SetAsBoolean(true);
  params.GetOrCreateParam(dtBoolean, u"_InOtherSlot")->SetAsBoolean(false);
  params.GetOrCreateParam(dtString, u"_ID")->SetAsString(DataText());
  params.GetOrCreateParam(dtBoolean, u"_WithoutDecision")->SetAsBoolean(true);
  params.GetOrCreateParam(dtObject, u"_AsyncRequestObject")->SetAsObject(this);
  // With Shift held the roll opens without a command; otherwise the command carries the current
  // ID. fInAsyncRequest isn't set here, so WMValidateRequestDone ignores an answer to this
  // opening.
  const String command = GetKeyState(VK_SHIFT) < 0 ? String() : u"DoShow;" + DataText();
  try {
    ZtOpenClassRoll(GetContext().get(), ParentFormOf(), fClassID, &params, 0, command);
  } catch (const EAbort&) {
  } catch (const rtl::Exception& e) {
    ShowRollError(e);
  }
}

void TZtCustRollComboEdit::WMValidateRequestDone(vcl::TMessage& message) {
  TZtSiteRequestMessage answer(message);
  answer.SetResult(0);
  // An answer nobody waits for is ignored. The flag falls before the answer is applied, so the
  // edit accepts new requests even if applying it throws.
  if (!fInAsyncRequest) return;
  fInAsyncRequest = false;
  IZtSiteRequest* request = answer.Request();
  IPtr<IZtValidateRequest> validate;
  if (request && Supports(request, validate) && validate->GetResult()) {
    AfterValidate(vkList, validate->GetParams(), true);
    UpdateRecordAndAdmit(true);
    KeepShownText();
  }
}

void TZtCustRollComboEdit::WndProc(vcl::TMessage& message) {
  switch (message.Msg) {
    case WM_CONTEXTMENU:
      // CreateRollPopupMenu runs as part of loading, so the roll must be there before the message
      // asks for a menu.
      if (!fRoll) LoadRoll(fClassID, fSecurityMask);
      break;
    case WM_CUT:
    // Both can come from a menu, where no key up would notice the change.
    case WM_PASTE: fChangedByUser = true; break;
    case EM_REPLACESEL:
      TZtCustComboEdit::DefaultHandler(message);
      if (Bound()) DataLink()->Edit();
      fChangedByUser = true;
      return;
    case EM_SETREADONLY:
      TZtCustComboEdit::WndProc(message);
      // The button stays usable on a read-only edit, since it opens the detail there.
      Button()->SetEnabled(true);
      return;
    default: break;
  }
  TZtCustComboEdit::WndProc(message);
}

// --- the context menu ----------------------------------------------------------------------------

void TZtCustRollComboEdit::CreateRollPopupMenu() {
  if (PopupMenu()) return;
  auto* menu = rtl::NewObject<TZtPopupMenu>(this);
  const auto add = [&](StringView caption, Integer tag, rtl::TNotifyEvent click) {
    auto* item = rtl::NewObject<TMenuItem>(menu);
    item->SetCaption(caption);
    item->SetTag(tag);
    item->OnClick = click;
    menu->Items()->Add(item);
    return item;
  };
  add(SZtRollMenuCopy, 0, rtl::MethodOf<&TZtCustRollComboEdit::MenuCopy>(this));
  add(SZtRollMenuSelectAll, 0, rtl::MethodOf<&TZtCustRollComboEdit::MenuSelectAll>(this));
  add(u"-", 0, {});
  add(SZtRollMenuDisplay, 0, rtl::MethodOf<&TZtCustRollComboEdit::MenuDisplay>(this));
  add(SZtRollMenuDefaultDisplay, 0, rtl::MethodOf<&TZtCustRollComboEdit::MenuDefaultDisplay>(this));
  add(SZtRollMenuDetail, 0, rtl::MethodOf<&TZtCustRollComboEdit::MenuDetail>(this));
  add(u"-", 0, {});
  add(SZtRollMenuClear, kRollMenuClearTag, rtl::MethodOf<&TZtCustRollComboEdit::MenuClear>(this))
      ->SetShortCut(ShortCut(VK_DELETE, TShiftState{ssCtrl}));
  menu->OnPopup = rtl::MethodOf<&TZtCustRollComboEdit::RollPopupMenuPopup>(this);
  SetPopupMenu(menu);
  UpdateButtonHint();
}

void TZtCustRollComboEdit::RollPopupMenuPopup(rtl::TObject*) {
  TPopupMenu* menu = PopupMenu();
  if (!menu) return;
  // Decided at each opening, since the edit may have become read-only after the menu was made.
  for (Integer i = 0; i < menu->Items()->Count(); ++i)
    if (menu->Items()->Items(i)->Tag() == kRollMenuClearTag) menu->Items()->Items(i)->SetVisible(!ReadOnly());
}

void TZtCustRollComboEdit::MenuCopy(rtl::TObject*) { vcl::Clipboard()->SetAsText(EditText()); }

void TZtCustRollComboEdit::MenuSelectAll(rtl::TObject*) {
  if (CanFocus()) SetFocus();
  SelectAll();
}

void TZtCustRollComboEdit::MenuDisplay(rtl::TObject*) { ZtShowComboDisplaySettings(GetContext().get(), this); }

void TZtCustRollComboEdit::MenuDefaultDisplay(rtl::TObject*) { RevertToDefaultExtraProperties(); }

void TZtCustRollComboEdit::MenuDetail(rtl::TObject*) { OpenRollDetailed(); }

void TZtCustRollComboEdit::MenuClear(rtl::TObject*) { DoClear(); }

// --- display settings ----------------------------------------------------------------------------

TControl* TZtCustRollComboEdit::GetControlForSizing() {
  if (OnGetControlForSizing)
    if (TControl* control = OnGetControlForSizing()) return control;
  return this;
}

void TZtCustRollComboEdit::GetExtraProperties(String& textField, String& connectedControlField, Integer& width,
                                              Integer& connectedControlLeft, Integer& connectedControlWidth) {
  textField = fTextField;
  connectedControlField = fConnectedControlField;
  // Unscaled, so that settings stored at one density fit another; SetExtraProperties expects
  // pixels of the current one.
  width = CFxDPIScaling::Unscale(GetControlForSizing()->Width());
  connectedControlLeft = fConnectedControl ? CFxDPIScaling::Unscale(fConnectedControl->Left()) : 0;
  connectedControlWidth = fConnectedControl ? CFxDPIScaling::Unscale(fConnectedControl->Width()) : 0;
}

void TZtCustRollComboEdit::SetExtraProperties(const String& textField, const String& connectedControlField,
                                              Integer width, Integer connectedControlLeft,
                                              Integer connectedControlWidth) {
  // Taken once, before the first change, so later calls don't record an already changed state as
  // the default.
  if (!fIsDefaultsFilled) {
    fDefaultTextField = fTextField;
    fDefaultConnectedControlField = fConnectedControlField;
    fDefaultWidth = GetControlForSizing()->Width();
    fDefaultConnectedControlLeft = fConnectedControl ? fConnectedControl->Left() : 0;
    fDefaultConnectedControlWidth = fConnectedControl ? fConnectedControl->Width() : 0;
    fIsDefaultsFilled = true;
  }
  SetTextField(textField);
  fConnectedControlField = connectedControlField;
  GetControlForSizing()->SetWidth(width);
  if (fConnectedControl) {
    fConnectedControl->SetLeft(connectedControlLeft);
    fConnectedControl->SetWidth(connectedControlWidth);
  }
  // The stored ID needs its text from the new field, and the read-only state depends on whether
  // that field may be read.
  RefreshDataText();
  ReapplyReadOnly();
}

// The captured defaults are pixels at the current density; without them
// the current values, also at the current density, so that an untouched
// edit compares equal and reverting it changes nothing.
void TZtCustRollComboEdit::GetDefaultExtraProperties(String& textField, String& connectedControlField,
                                                     Integer& width, Integer& connectedControlLeft,
                                                     Integer& connectedControlWidth) {
  if (fIsDefaultsFilled) {
    textField = fDefaultTextField;
    connectedControlField = fDefaultConnectedControlField;
    width = fDefaultWidth;
    connectedControlLeft = fDefaultConnectedControlLeft;
    connectedControlWidth = fDefaultConnectedControlWidth;
    return;
  }
  textField = fTextField;
  connectedControlField = fConnectedControlField;
  width = GetControlForSizing()->Width();
  connectedControlLeft = fConnectedControl ? fConnectedControl->Left() : 0;
  connectedControlWidth = fConnectedControl ? fConnectedControl->Width() : 0;
}

void TZtCustRollComboEdit::RevertToDefaultExtraProperties() {
  String textField, connectedControlField;
  Integer width = 0, left = 0, connectedWidth = 0;
  GetDefaultExtraProperties(textField, connectedControlField, width, left, connectedWidth);
  SetExtraProperties(textField, connectedControlField, width, left, connectedWidth);
  // Last, because SetExtraProperties sets the flag itself when it was clear. The next change then
  // captures its defaults anew.
  fIsDefaultsFilled = false;
}

bool TZtCustRollComboEdit::IsExtraPropertiesSet() {
  if (!fIsDefaultsFilled) return false;
  return fTextField != fDefaultTextField || fConnectedControlField != fDefaultConnectedControlField ||
         GetControlForSizing()->Width() != fDefaultWidth ||
         (fConnectedControl ? fConnectedControl->Left() : 0) != fDefaultConnectedControlLeft ||
         (fConnectedControl ? fConnectedControl->Width() : 0) != fDefaultConnectedControlWidth;
}

String TZtCustRollComboEdit::GetPackedExtraProperties() {
  String textField, connectedControlField;
  Integer width = 0, left = 0, connectedWidth = 0;
  GetExtraProperties(textField, connectedControlField, width, left, connectedWidth);
  return textField + u";" + connectedControlField + u";" + IntToStr(width) + u";" + IntToStr(left) + u";" +
         IntToStr(connectedWidth);
}

// Five parts, as GetPackedExtraProperties joins them. Before scaling, "Name;Code;0;99999;80" gives
// width 30 and left 0, the fallbacks for a zero and for a number past the limit, and a connected
// width of 80. Missing numbers are read as empty and fall back likewise.
void TZtCustRollComboEdit::SetPackedExtraProperties(const String& properties) {
  StringView rest = properties;
  const auto next = [&rest]() {
    const size_t semicolon = rest.find(u';');
    String value(semicolon == StringView::npos ? rest : rest.substr(0, semicolon));
    rest = semicolon == StringView::npos ? StringView() : rest.substr(semicolon + 1);
    return value;
  };
  // A size or place that no window can have (past the window system's
  // 32767 pixels) is no setting either: it would overflow the control's
  // bounds and, scaled, its conversion.
  const auto number = [](const String& text, Integer def) {
    const Integer value = StrToIntDef(text, 0);
    return value > 0 && value <= kMaxRollSettingPixels ? value : def;
  };
  const String textField = next();
  const String connectedControlField = next();
  const String width = next();
  const String left = next();
  const String connectedWidth = rest.empty() ? String() : String(rest);
  // What the edit shows now, to go back to when the stored value cannot be
  // applied (a roll that no longer has the field it names).
  const bool hadDefaults = fIsDefaultsFilled;
  const bool linkModified = Bound() && DataLink()->IsModified();
  const String oldTextField = fTextField, oldConnectedControlField = fConnectedControlField;
  const Integer oldWidth = GetControlForSizing()->Width();
  const Integer oldLeft = fConnectedControl ? fConnectedControl->Left() : 0;
  const Integer oldConnectedWidth = fConnectedControl ? fConnectedControl->Width() : 0;
  try {
    SetExtraProperties(textField, connectedControlField, CFxDPIScaling::Scale(number(width, 30)),
                       CFxDPIScaling::Scale(number(left, 0)), CFxDPIScaling::Scale(number(connectedWidth, 0)));
  } catch (const ETCPError&) {
    throw;
  } catch (const rtl::Exception& e) {
    // Dropped: the edit keeps its fields and sizes, and an edit that was
    // not changed before stores nothing.
    if (LogSysLog) LogSysLog->WarningEvent(rtl::Format(SZtRollSettingDropped, {Name(), properties, e.Message()}));
    // The old sizes are pixels already, so they go in without scaling. The attempt itself may have
    // captured defaults; if there were none before, they are disowned again.
    SetExtraProperties(oldTextField, oldConnectedControlField, oldWidth, oldLeft, oldConnectedWidth);
    if (!hadDefaults) fIsDefaultsFilled = false;
    KeepLinkUnmodified(linkModified);
  }
}

void TZtCustRollComboEdit::KeepLinkUnmodified(bool wasModified) {
  // The field's own value shown again, and nothing left to write back.
  if (!wasModified && Bound() && DataLink()->IsModified()) DataLink()->Reset();
}

void TZtCustRollComboEdit::RefreshDataText() {
  if (fClassID.IsNull()) return;
  // Looked up again with the fields now shown; the record keeps its value
  // whatever the look-up does.
  const String old = DataText(), own = fDataText;
  const bool linkModified = Bound() && DataLink()->IsModified();
  {
    TRollFlagScope noWrite(fRefreshingDataText, true);
    try {
      // Through the empty value, because setting the same ID again would do nothing.
      SetDataText(String());
      SetDataText(old);
    } catch (...) {
      // Puts back the stored ID as it was, not the value OnGetDataText makes of it.
      fDataText = own;
      throw;
    }
  }
  KeepLinkUnmodified(linkModified);
}

namespace {

// The settings' paths use "\\" whatever the platform's folders use.
String RollSettingsPath(StringView path) {
  String out(path);
  if (out.empty() || out.back() != u'\\') out += u'\\';
  return out;
}

// Collecting and applying share one walk so that both build the same name from the containers
// above an edit: path "Site", panel "P1" and edit "E1" give "Site\P1\E1". After a renaming the
// stored entry is no longer found. Only edits with changed settings are collected, and an edit
// without an entry is left as it is.
void RollSettingsWalk(TZtParameter* list, TControl* control, const String& path, bool collect) {
  if (auto* edit = dynamic_cast<TZtCustRollComboEdit*>(control)) {
    // An edit without a name has no place of its own: it would share one
    // with every other unnamed edit of its container.
    if (edit->Name().empty()) return;
    const String name = RollSettingsPath(path) + edit->Name();
    if (collect) {
      if (edit->IsExtraPropertiesSet()) list->New<TZtStringParameter>(name)->SetAsString(edit->GetPackedExtraProperties());
    } else if (TZtParameter* stored = list->ParamByName(name)) {
      edit->SetPackedExtraProperties(stored->AsString());
    }
    return;
  }
  auto* container = dynamic_cast<TWinControl*>(control);
  if (!container) return;
  const String childPath = RollSettingsPath(path) + control->Name();
  for (Integer i = 0; i < container->ControlCount(); ++i) {
    if (auto* child = dynamic_cast<TWinControl*>(container->Controls(i))) RollSettingsWalk(list, child, childPath, collect);
  }
}

}  // namespace

void ZtCollectRollComboEditSettings(TZtParameter* list, TControl* control, const String& path) {
  if (list && control) RollSettingsWalk(list, control, path, true);
}

void ZtApplyRollComboEditSettings(TZtParameter* list, TControl* control, const String& path) {
  if (list && control) RollSettingsWalk(list, control, path, false);
}

void InitializeZtCustRollComboEdit() {
  RegisterMessageHandlers<TZtCustRollComboEdit, TZtCustComboEdit>().Handler(
      ZtMsgValidateRequestDone, &TZtCustRollComboEdit::WMValidateRequestDone);
  TStyleManager::RegisterStyleHook(TZtCustRollComboEdit::StaticClass(),
                                   StyleHookClass<TZCLCustEditStyleHook>(u"TZCLCustEditStyleHook"));
  // Streams the combo edit's properties.
  RegisterClass(TZtCustRollComboEdit::StaticClass());
}

void FinalizeZtCustRollComboEdit() {
  UnRegisterClass(TZtCustRollComboEdit::StaticClass());
  TStyleManager::UnRegisterStyleHook(TZtCustRollComboEdit::StaticClass(),
                                     StyleHookClass<TZCLCustEditStyleHook>(u"TZCLCustEditStyleHook"));
  UnregisterMessageHandlers(typeid(TZtCustRollComboEdit));
}

}  // namespace zt
