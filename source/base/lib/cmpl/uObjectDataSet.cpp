// Object data sets.
#include "base/lib/cmpl/uObjectDataSet.h"

#include <algorithm>
#include <set>

#include "base/lib/Core/Backend.Types.h"
#include "base/lib/Core/iKeysDefinitionFactory.h"
#include "base/lib/Core/iScriptEngine.h"
#include "base/lib/Core/iStructures.h"
#include "base/lib/Core/uBusObjExt.h"
#include "base/lib/cmpl/uDataSetKeysSorter.h"
#include "base/lib/Core/uCoreFunc.h"
#include "base/lib/Core/uMixFunc.h"
#include "platform/db/DbDataLinks.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlStringList.h"
#include "zt/zrl/iAppContext.h"
#include "zt/zrl/iZALCrypt.h"
#include "zt/zrl/iZRLGuids.h"
#include "zt/zrl/iZRLStrings.h"
#include "zt/zrl/uError.h"
#include "zt/zrl/uFunc.h"

namespace zt {

namespace {

// The link classes whose change makes the host find the protected fields
// again.
constexpr TGUID kProtectionLinkClasses[] = {
    TGUID::Parse("{C8AE0624-B1B5-11D1-950D-0000E8D78F59}"), TGUID::Parse("{6817F487-E1E5-40CA-9724-8F7C5944F2F1}"),
    TGUID::Parse("{5B0190E2-BCCA-11D1-950D-0000E8D78F59}"), TGUID::Parse("{C78C0122-2625-4298-94C3-E789E6116CFC}")};

// Ten zeros mark "no item to return to" in `RefreshAndRestoreLastSelectedItem`.
constexpr char16_t kObjectDataSetNullOID[] = u"0000000000";
constexpr char16_t kDataSetSaveLineBreak[] = u"\r\n";

}  // namespace

// ===========================================================================
// TZtMonikerDataCollection

TZtMonikerStandaloneData* TZtMonikerDataCollection::GetMonikerItem(Integer index) {
  auto* item = dynamic_cast<TZtMonikerStandaloneData*>(GetItem(index));
  // An item of another class is an error here, so callers need no nil test.
  if (!item) throw EInvalidCast(SInvalidCast);
  return item;
}

Integer TZtMonikerDataCollection::AddMoniker(IZtBusinessMoniker* moniker) {
  // The unchecked cast relies on `CreateDataItem` making standalone moniker items; a collection
  // that makes another class must not inherit this method unchanged.
  auto* item = static_cast<TZtMonikerStandaloneData*>(CreateDataItem());
  // The moniker goes in before `AddItem`, so the collection receives a complete item.
  item->SetMoniker(IPtr<IZtBusinessMoniker>(moniker));
  return AddItem(item);
}

// ===========================================================================
// TZtCustomObjectDataSet: construction and objects

TZtCustomObjectDataSet::TZtCustomObjectDataSet(vcl::TComponent* owner)
    : TZtDataDataSet(owner), fMappings(std::make_unique<rtl::TStringList>()) {}

TZtCustomObjectDataSet::~TZtCustomObjectDataSet() { CloseOnDestroy(); }

// Copies the strings; the caller keeps its own list.
void TZtCustomObjectDataSet::SetMappings(rtl::TStrings* value) { fMappings->Assign(value); }

// Answers nil for an item without a moniker as well as for a moniker without an object, so callers
// need one test.
IPtr<IZtBusinessObject> TZtCustomObjectDataSet::ObjectOfItem(TZtDataItem* item) {
  auto* monikerData = dynamic_cast<TZtMonikerData*>(item);
  if (!monikerData) return nullptr;
  IPtr<IZtBusinessMoniker> moniker = monikerData->GetMoniker();
  return moniker ? moniker->GetBusinessObject() : nullptr;
}

// The object the cursor stands on. During an insert there is no item yet, so the object made by
// `DoOnNewRecord` is the answer; the flag covers calculation after an insert, when the state is no
// longer `dsInsert`.
IPtr<IZtBusinessObject> TZtCustomObjectDataSet::CurrentObject() {
  if (State() == vcl::dsInsert || fAfterInsertCalcFields) return fNewObject;
  TZtDataItem* item = nullptr;
  try {
    item = CurrentItem();
  } catch (const vcl::EDatabaseError&) {
    // A database error while finding the item, as on an empty data set, counts as having no
    // current object.
    item = nullptr;
  }
  if (!item) return nullptr;
  try {
    return ObjectOfItem(item);
  } catch (const ZtError& e) {
    // Only error 3301 is turned into "no object"; other errors reach the caller.
    if (e.ErrorCode() == 3301) return nullptr;
    throw;
  }
}

IPtr<IZtBusinessObject> ZtCurrentObjectOf(vcl::TDataSet* dataSet) {
  auto* objects = dynamic_cast<TZtCustomObjectDataSet*>(dataSet);
  return objects ? objects->CurrentObject() : nullptr;
}

// The object of the record in the active buffer, which can differ from the cursor's: while a new
// record is being entered, a grid still draws the other rows. The new object is answered only when
// the active buffer is the one noted by `DoOnNewRecord`.
IPtr<IZtBusinessObject> TZtCustomObjectDataSet::ActiveObject() {
  if (fAfterInsertCalcFields) return fNewObject;
  if (State() == vcl::dsInsert) {
    vcl::TRecordBuffer buffer = nullptr;
    if (GetActiveRecBuf(buffer) && buffer == fActiveBufferFromInsert) return fNewObject;
  }
  TZtDataItem* item = ActiveItem();
  return item ? ObjectOfItem(item) : nullptr;
}

String TZtCustomObjectDataSet::CurrentObjectOID() {
  if (!Active()) return String();
  IPtr<IZtBusinessObject> object = CurrentObject();
  return object ? object->GetOID() : String();
}

String TZtCustomObjectDataSet::BusinessObjectCLSID() {
  // The packed form is worked out once; a null id is not taken as final and is packed again at the
  // next call.
  if (fPackedBusinessObjectCLSID.empty() || ZRLGuid::IsNull(fPackedBusinessObjectCLSID))
    fPackedBusinessObjectCLSID = ZRLGuid::Pack(GetBusinessObjectCLSIDValue());
  return fPackedBusinessObjectCLSID;
}

void TZtCustomObjectDataSet::SetBusinessObjectCLSID(StringView) {
  // Refuses the call by default; a class whose object class can be chosen at run time overrides
  // it, as `TZtObjectDataSet` does.
  rtl::AssertFailed({}, "base/lib/cmpl/uDataset", 5546);
}

IPtr<IZtObjectSpace> TZtCustomObjectDataSet::LocateObjectSpace() {
  return CFxCmplZantor::FindObjectSpace(fOnGetObjectSpace, {Owner()});
}

IPtr<IZtObjectSpace> TZtCustomObjectDataSet::CheckObjectSpace() {
  IPtr<IZtObjectSpace> space = ObjectSpace();
  if (!space) throw Exception(SZtObjectSpaceNotAssigned);
  return space;
}

IPtr<IZtKeysDefinition> TZtCustomObjectDataSet::CreateKeysDefinition() {
  return CfxKeysDefinitionFactory::New(GetBusinessObjectCLSIDValue(), static_cast<rtl::TStrings*>(nullptr),
                                       ObjectSpace().get());
}

String TZtCustomObjectDataSet::GetBookmarkID(const TBytes& bookmark) {
  // The address in a bookmark is followed only for an item the data set
  // holds (shown, or deleted and not yet applied); any other answers empty.
  TZtDataItem* item = nullptr;
  if (const IPtr<IZtCustomDataCollection> shown = Collection()) shown->GetDataItemByBookmark(bookmark, item);
  if (!item)
    if (const IPtr<IZtCustomDataCollection> deleted = Deleted()) deleted->GetDataItemByBookmark(bookmark, item);
  return item ? item->GetID() : String();
}

IPtr<IZtBusinessObject> TZtCustomObjectDataSet::DoInsertObject() {
  if (OnInsertObject) return OnInsertObject(this);
  return nullptr;
}

// An object from `DoInsertObject` is taken as it comes, without `New` or `Prefill`. Otherwise the
// object space makes one, and the before event runs between `New` and `Prefill`. The final event
// runs for both kinds.
IPtr<IZtBusinessObject> TZtCustomObjectDataSet::CreateBusinessObject() {
  IPtr<IZtBusinessObject> object = DoInsertObject();
  if (!object) {
    IPtr<IZtObjectSpace> space = CheckObjectSpace();
    object = space->CreateObject(GetBusinessObjectCLSIDValue());
    if (object) {
      object->New();
      if (OnBeforePrefillObject) OnBeforePrefillObject(this, object.get());
      object->Prefill();
    }
  }
  // Callers use the result without a nil test, so having no object must end the insert here.
  if (!object) RaiseDatabaseError(SZtNoInsertingData, this, 0);
  if (OnFinalPrefillObject) OnFinalPrefillObject(this, object.get());
  return object;
}

// Fills the shared row from the object. When `ExcludeDisabledFields` answers True, values are read
// into the reduced set it gave and carried into the row from there; otherwise the row is read
// directly.
void TZtCustomObjectDataSet::ReadObjectIntoRow(IZtBusinessObject* object) {
  IPtr<IZtBusinessData> data = IntfCast<IZtBusinessData>(object);
  IPtr<IRc<TZtParameters>> enabled;
  if (data->ExcludeDisabledFields(GetRow(), enabled, false, false)) {
    data->GetFieldValues(enabled->Get(), false);
    data->FillValuesFromEnabledFields(GetRow(), enabled->Get(), dpfmClear);
  } else {
    data->GetFieldValues(GetRow(), false);
  }
}

void TZtCustomObjectDataSet::DoOnNewRecord() {
  fNewObject = CreateBusinessObject();
  // The carried values are assigned after the prefill, so they replace the defaults it set.
  if (fCarriedObject) fNewObject->Assign(fCarriedObject.get());
  {
    TZtDataSetProfilerScope scope(this, u"DataProtectionDoOnNewRecord");
    ReadObjectIntoRow(fNewObject.get());
  }
  RowToBuffer(GetRow(), ActiveBuffer(), true, false);
  // Marks which buffer belongs to the new record; `ActiveObject` compares against it.
  fActiveBufferFromInsert = ActiveBuffer();
  NotifyLinkedDatasets(1);
  // The base runs last, so that handlers for a new record find the object, the row and the buffer
  // filled.
  TZtDataDataSet::DoOnNewRecord();
}

// Brings the buffer in line with the object: object to row, row to buffer, then calculated fields.
// Without a current object, the row is used as it stands.
void TZtCustomObjectDataSet::InternalUpdateFields(bool withoutChilds, bool withChangeFields) {
  if (IPtr<IZtBusinessObject> object = CurrentObject()) {
    TZtDataSetProfilerScope scope(this, u"DataProtectionInternalUpdateFields");
    ReadObjectIntoRow(object.get());
  }
  RowToBuffer(GetRow(), ActiveBuffer(), true, withChangeFields);
  const bool savedAfterInsert = fAfterInsertCalcFields;
  // `GetCalcFields` changes the state to `dsCalcFields` for its run. Without this flag
  // `CurrentObject` would look for an item and miss the new object.
  if (State() == vcl::dsInsert) fAfterInsertCalcFields = true;
  // Field values set by calculation handlers then send no notice of code 2 to linked data sets.
  fDoNotNotifyChilds = withoutChilds;
  try {
    GetCalcFields(ActiveBuffer());
  } catch (...) {
    fAfterInsertCalcFields = savedAfterInsert;
    fDoNotNotifyChilds = false;
    throw;
  }
  fAfterInsertCalcFields = savedAfterInsert;
  fDoNotNotifyChilds = false;
  // While browsing, a re-read does not count as a change, so the modified flag is set in edit
  // modes alone.
  if (vcl::dsEditModes.Contains(State())) SetModified(true);
  DataEvent(vcl::deRecordChange, 0);
}

void TZtCustomObjectDataSet::UpdateFields(bool withoutChilds, bool withChangeFields) {
  if (State() == vcl::dsInactive) return;
  InternalUpdateFields(withoutChilds, withChangeFields);
  if (OnAfterUpdateFields) OnAfterUpdateFields(this);
}

void TZtCustomObjectDataSet::AppendWithCarry() {
  // Taken before the insert starts, because from then on `CurrentObject` answers the new object.
  // It is cleared on both ways out, or the next plain insert would copy it too.
  fCarriedObject = CurrentObject();
  try {
    TZtDataDataSet::AppendWithCarry();
  } catch (...) {
    fCarriedObject = nullptr;
    throw;
  }
  fCarriedObject = nullptr;
}

// --- data protection and field data -------------------------------------------------------

bool TZtCustomObjectDataSet::AccessibleByField(vcl::TField* field) {
  // Without a field or an object there is nothing to protect, so access is allowed; `Accessible`
  // depends on this for names that `FindField` does not know.
  if (!field) return true;
  IPtr<IZtBusinessObject> object = ActiveObject();
  if (!object) return true;
  IPtr<IZtBusinessObjectDataProtection> protection = IntfCast<IZtBusinessObjectDataProtection>(object);
  return protection->FieldAccessible(field->FieldName());
}

bool TZtCustomObjectDataSet::Accessible(StringView fieldName, StringView objectLinkField) {
  // When a link field is named, its protection decides instead of the field's own.
  return AccessibleByField(FindField(ZRLString::IsBlank(objectLinkField) ? fieldName : objectLinkField));
}

void TZtCustomObjectDataSet::CheckFieldAccess(const vcl::TField* field) {
  IPtr<IZtBusinessObject> object = ActiveObject();
  // The object is tested first because the error text below needs its type name and OID.
  if (!object || AccessibleByField(const_cast<vcl::TField*>(field))) return;
  throw EDataProtection_CannotRead(
      Format(SZtProtectedFieldValue, {field->FieldName(), object->GetDisplayTypeName(), object->GetOID()}));
}

bool TZtCustomObjectDataSet::GetFieldData(const vcl::TField* field, void* buffer) {
  // Checked before any data is copied, so a protected value does not reach the caller's buffer.
  CheckFieldAccess(field);
  return TZtDataDataSet::GetFieldData(field, buffer);
}

void TZtCustomObjectDataSet::SetFieldData(vcl::TField* field, const void* buffer) {
  // Writing is refused with the same error as reading. After the write, the rest of the method
  // looks for a changed link that can alter which fields are protected.
  CheckFieldAccess(field);
  TZtDataDataSet::SetFieldData(field, buffer);
  IPtr<IZtBusinessObject> object = ActiveObject();
  // The cheap test of the name comes first, so ordinary fields skip the search for a field
  // description.
  if (!object || !ZtNameRefersToID(field->FieldName())) return;
  TZtBusinessFieldDescRecord desc;
  if (!IntfCast<IZtBusinessData>(object)->FindFieldDesc(field->FieldName(), desc)) return;
  // Only links to objects that this one does not own matter here.
  if (!desc.Kind.Contains(fkObjectLink) || desc.Kind.Contains(fkOwned)) return;
  for (const TGUID& cls : kProtectionLinkClasses) {
    if (desc.CLSID == cls) {
      // One notice is enough, and a class id can match just once, so the search ends.
      IntfCast<IZtBusinessObjectDataProtection>(object)->ProtectionLinkChanged();
      return;
    }
  }
}

Cardinal TZtCustomObjectDataSet::GetHashOfActiveBuffer() {
  vcl::TRecordBuffer buffer = nullptr;
  // Without an active buffer the result is the checksum of no bytes, not an error.
  if (!GetActiveRecBuf(buffer)) return ZALCRC32::Calc(nullptr, 0);
  return ZALCRC32::Calc(buffer, GetRecordSize());
}

// Reads the values from the object itself, not from the buffer, so a change not yet shown in the
// fields alters the result. Without an object the empty parameter list is hashed.
Cardinal TZtCustomObjectDataSet::GetHashOfCurrentObject() {
  TZtParameters params;
  if (IPtr<IZtBusinessObject> object = CurrentObject()) {
    IPtr<IZtBusinessData> data = IntfCast<IZtBusinessData>(object);
    data->GetFields(nullptr, &params);
    data->GetFieldValues(&params, false);
  }
  return ZALCRC32::Calc(params.Text());
}

IPtr<IZtContext> TZtCustomObjectDataSet::GetContext() {
  IPtr<IZtObjectSpace> space = ObjectSpace();
  return space ? ZtContextFromCache(space.get()) : nullptr;
}

// --- structure ---------------------------------------------------------------------------------

IPtr<IZtFieldsStructure> TZtCustomObjectDataSet::GetFieldsStructure(rtl::TStringList* fieldNames) {
  if (ComponentState().Contains(vcl::csDesigning)) {
    // At design time the class's structure comes from an object that the
    // host's object factory makes for the class id.
    IPtr<IInterface> factory;
    if (IPtr<IZtApplicationContext> top = ZtTopContext())
      if (top->SupportsExtension(IZtObjectFactoryACe::IID, factory) && factory) {
        IPtr<IInterface> object = IntfCast<IZtObjectFactoryACe>(factory)->CreateObject(GetBusinessObjectCLSIDValue());
        // At design time the fixed fields are described; the run-time path below follows
        // `fFieldsSource`.
        return IntfCast<IZtBusinessData>(object)->GetFieldDescriptions(fieldNames, fsFixed);
      }
  }
  // The structure belongs to the class, so a dummy object is enough and no record has to be
  // loaded.
  IPtr<IZtBusinessObject> dummy = CheckObjectSpace()->GetDummyObject(GetBusinessObjectCLSIDValue());
  return IntfCast<IZtBusinessData>(dummy)->GetFieldDescriptions(fieldNames, fFieldsSource);
}

void TZtCustomObjectDataSet::GetFieldsData(rtl::TStringList* fieldNames, TZtParameters* row) {
  IPtr<IZtBusinessObject> dummy = CheckObjectSpace()->GetDummyObject(GetBusinessObjectCLSIDValue());
  IntfCast<IZtBusinessData>(dummy)->GetFields(fieldNames, row);
}

void TZtCustomObjectDataSet::InternalInitFieldDefs() {
  TZtDataDataSet::InternalInitFieldDefs();
  IPtr<IZtObjectSpace> space = ObjectSpace();
  // Field definitions can be made without an object space; only the display formats are left out
  // then.
  if (!space) return;
  IPtr<IZtBusinessObject> object = space->CreateObject(BusinessObjectCLSID());
  IPtr<IZtFieldInfoExtension> infos;
  if (!object || !Supports<IZtFieldInfoExtension>(static_cast<IInterface*>(object.get()), infos)) return;
  // The object serves just to be asked about its fields and is dropped at the end of the method,
  // so it needs no identity.
  object->NewWithoutIdentity();
  for (vcl::TField* field : *Fields()) {
    auto* floatField = dynamic_cast<vcl::TFloatField*>(field);
    if (!floatField) continue;
    // A field that the class does not know keeps the format it has.
    if (IPtr<IZtFieldInfo> info = infos->FindField(field->FieldName()))
      floatField->SetDisplayFormat(info->GetDisplayFormat());
  }
}

void TZtCustomObjectDataSet::ExternalLoadCacheCreated() {
  TZtDataDataSet::ExternalLoadCacheCreated();
  IPtr<IZtBusinessObjectLoadCache> cache = ExternalLoadCache();
  IPtr<IZtObjectSpaceInjection> injection;
  if (Supports<IZtObjectSpaceInjection>(static_cast<IInterface*>(cache.get()), injection))
    injection->SetObjectSpace(ObjectSpace().get());
}

// --- open, close, calculated fields -----------------------------------------------------------------

void TZtCustomObjectDataSet::DoOpen() {
  if (OnOpen) OnOpen(this);
}

void TZtCustomObjectDataSet::DoClose() {
  if (OnClose) OnClose(this);
}

// Fills visible calculated fields whose name follows a link, then lets the base run its own
// calculation. Failures are swallowed, since this runs for each record drawn and one bad reference
// must not stop the display.
void TZtCustomObjectDataSet::DoOnCalcFields() {
  TZtDataSetProfilerScope scope(this, u"DoOnCalcFields");
  try {
    IPtr<IZtBOFieldAccess> access;
    TZtDataItem* item = nullptr;
    bool objectRead = false;
    if (State() == vcl::dsInsert || fAfterInsertCalcFields) {
      if (fNewObject) Supports<IZtBOFieldAccess>(static_cast<IInterface*>(fNewObject.get()), access);
      // Keeps the loop from trying to read an object through `item`, which is nil during an
      // insert.
      objectRead = true;
    } else {
      item = Navigator()->GetCurrentItem();
    }
    if (access || item) {
      for (vcl::TField* field : *Fields()) {
        if (!field->Visible() || field->FieldKind() != vcl::fkCalculated) continue;
        const String& name = field->FieldName();
        const size_t dot = name.find(u'.');
        // Exactly one dot is accepted. In `A_ID.Name` the dot is at 4, so the link is `A_ID` and
        // the referenced field is `Name`; `Name` and `A_ID.B_ID.Name` are passed over.
        if (dot == String::npos || name.find(u'.', dot + 1) != String::npos) continue;
        // Each field has its own guard, so a reference that fails leaves its own field unset and
        // the others still get their text.
        try {
          if (!objectRead) {
            // Set before the attempt. The object is loaded only when a suitable field turns up,
            // and a load that fails is not repeated: the next field finds no access and the loop
            // ends.
            objectRead = true;
            if (IPtr<IZtBusinessObject> object = ObjectOfItem(item))
              Supports<IZtBOFieldAccess>(static_cast<IInterface*>(object.get()), access);
          }
          if (!access) break;
          String text;
          access->GetReferencedFieldText(text, access->GetFieldCode(name.substr(0, dot)), name.substr(dot + 1));
          field->SetAsString(text);
        } catch (const std::exception&) {
        }
      }
    }
  } catch (const std::exception&) {
  }
  // Runs even when the part above failed, and after it, so values set by calculation handlers win.
  TZtDataDataSet::DoOnCalcFields();
}

// --- editing: forced updates and refreshes ---------------------------------------------------------

void TZtCustomObjectDataSet::FieldValueChanged(vcl::TField* field, vcl::TRecordBuffer recBuf) {
  // With forced updates, each change of a field goes to the object at once: buffer to row, the one
  // field to the object, then the object's values back to row and buffer.
  TZtDataDataSet::FieldValueChanged(field, recBuf);
  if (Options().Contains(doNoUpdate) || !fForcedFieldUpdates) return;
  BufferToRow(GetRow(), recBuf, true);
  {
    TZtParameters params;
    CollectFieldParams(&params, field, false);
    // A field that gives no parameter has nothing to write, but the object is still read back
    // below.
    if (params.Count() > 0) {
      IPtr<IZtBusinessObject> object = CurrentObject();
      if (object) {
        try {
          IntfCast<IZtBusinessData>(object)->SetFieldValues(&params);
        } catch (const ZtError& e) {
          // Only the refusal of a field change becomes a message; any other error goes on
          // unchanged.
          if (e.ErrorCode() != ZtErrFieldCannotBeChanged) throw;
          ZtNotifyMessage(SZtWarningCaption,
                          Format(SZtFieldChangeRefused, {field->DisplayLabel(), field->DisplayLabel(), e.Message()}),
                          mdWarning, GetParentForm(), false, 0);
          // Raises a silent exception, so the read-back and the notices below do not run for a
          // refused change.
          Abort();
        }
      }
    }
  }
  AfterWriteItem(recBuf, field);
  // Setting one field may make the object change others, so the whole row is read again.
  if (IPtr<IZtBusinessObject> object = CurrentObject()) ReadObjectIntoRow(object.get());
  RowToBuffer(GetRow(), recBuf, true, false);
  AfterReadItem(recBuf);
  DataEvent(vcl::deRecordChange, 0);
  // Code 2 asks linked data sets to re-read their fields, without loading their rows again.
  if (!fDoNotNotifyChilds) NotifyLinkedDatasets(2);
}

void TZtCustomObjectDataSet::RefreshCurrentItem() {
  fRefreshCurrentItemMode = true;
  try {
    RefreshItem(CurrentItem());
    // Linked data sets are kept quiet here, because the notice of code 1 that follows makes them
    // refresh anyway.
    UpdateFields(true, false);
    NotifyLinkedDatasets(1);
  } catch (...) {
    fRefreshCurrentItemMode = false;
    throw;
  }
  fRefreshCurrentItemMode = false;
}

void TZtCustomObjectDataSet::InternalCancel() {
  // A failed refresh must not keep the user from cancelling, so errors are dropped and the base
  // cancel still runs.
  try {
    IPtr<IZtBusinessObject> object = CurrentObject();
    // A new object has no stored version to return to and is not refreshed even with
    // `fForcedRefresh`. Others are refreshed when forced or when they carry changes.
    if (object && !object->GetState().Contains(osNew) &&
        (fForcedRefresh || object->GetState().Contains(osUpdated)))
      RefreshItem(CurrentItem());
  } catch (const std::exception&) {
  }
  TZtDataDataSet::InternalCancel();
}

void TZtCustomObjectDataSet::DoBeforeEdit() {
  if (fRefreshBeforeEdit) {
    try {
      // Whether the record is out of date must be asked before the refresh. The message is
      // informative only: the edit goes on with the fresh values.
      TZtDataItem* item = CurrentItem();
      if (item && item->NeedRefreshBeforeEdit() && fInteractiveMode)
        ZtNotifyMessage(SZtInformationCaption, SZtRecordChangedByOther, mdInformation, GetParentForm(), false, 0);
      RefreshCurrentItem();
    } catch (const std::exception&) {
      ZtNotifyMessage(SZtErrorCaption, SZtRecordNotFound, mdError, GetParentForm(), false, 0);
      // Any failure of the refresh, whatever its cause, ends the edit before the base or its
      // handlers see it.
      Abort();
    }
  }
  TZtDataDataSet::DoBeforeEdit();
}

void TZtCustomObjectDataSet::DoBeforeDelete() {
  if (fRefreshBeforeDelete) {
    try {
      // Refreshes first, so the deletion is decided on the current state; a record that cannot be
      // refreshed is reported and not deleted.
      RefreshCurrentItem();
    } catch (const std::exception&) {
      ZtNotifyMessage(SZtErrorCaption, SZtRecordNotFound, mdError, GetParentForm(), false, 0);
      Abort();
    }
  }
  TZtDataDataSet::DoBeforeDelete();
}

// Reloads the data and returns to the same item by its ID, since its position may have changed.
// True means that the item was found again.
bool TZtCustomObjectDataSet::RefreshAndRestoreLastSelectedItem() {
  TZtDataSetProfilerScope scope(this, u"RefreshAndRestoreLastSelectedItem");
  String id = kObjectDataSetNullOID;
  try {
    // An item that the filter hides is not remembered, and neither is one whose ID cannot be read.
    if (TZtDataItem* item = ActiveItem())
      if (PassesFilter()) id = item->GetID();
  } catch (const std::exception&) {
  }
  const vcl::TDataSetNotifyEvent afterScroll = AfterScroll;
  // Taken off during the refresh, so handlers do not react to passing cursor moves. It is put back
  // on both ways out, before the final position is sought.
  AfterScroll = nullptr;
  try {
    Refresh();
  } catch (...) {
    AfterScroll = afterScroll;
    throw;
  }
  AfterScroll = afterScroll;
  if (id != kObjectDataSetNullOID) {
    const bool found = SeekID(id);
    if (!found) {
      LastSelectedItemNotFound(false);
      // The search did not move the cursor to the old item, so the scroll event held back during
      // the refresh is raised by hand.
      DoAfterScroll();
    }
    return found;
  }
  DoAfterScroll();
  return false;
}

// --- saving and deleting -----------------------------------------------------------------------------

void TZtCustomObjectDataSet::RaiseSaveError(const Exception& e, const String& explanation) {
  // A known framework error keeps its class and code, so callers can still tell it apart; the
  // explanation is not added to it.
  if (auto* error = dynamic_cast<const ZtError*>(&e); error && error->Known()) e.Raise();
  if (!InteractiveErrorMessages())
    RaiseDatabaseError(e.Message(), nullptr, 0);
  RaiseDatabaseError(e.Message() + explanation, nullptr, 0);
}

// On failure, the state of the object decides. If it is still valid, the user's entries are kept
// and the cause is reported. If it is invalid, it is loaded again or, when new, started afresh,
// and the message says that the changes are lost.
void TZtCustomObjectDataSet::SaveItem(TZtDataItem* item) {
  try {
    TZtDataDataSet::SaveItem(item);
  } catch (const Exception& e) {
    IPtr<IZtBusinessObject> object = ObjectOfItem(item);
    // Without an object there is nothing to examine or recover, so the first error goes on as it
    // was.
    if (!object) throw;
    const TZtBusinessObjectStates state = object->GetState();
    auto* monikerData = dynamic_cast<TZtMonikerData*>(item);
    const auto* zerror = dynamic_cast<const ZtError*>(&e);
    // Code 1520 is handled as a failed validation; for it the moniker supplies the text and the
    // field at fault.
    const bool validationError = zerror && zerror->ErrorCode() == 1520;
    String explanation;
    if (!state.Contains(osInvalid)) {
      if (validationError && monikerData) {
        String field;
        const String message = monikerData->GetErrorMsg(field);
        ZtNotifyMessage(GetItemDisplayName(item), message, mdWarning, GetParentForm(), false, 0);
        FocusControl(field);
        // The user has already seen the message and stands in the faulty field, so the save ends
        // silently.
        Abort();
      }
      explanation = String(kDataSetSaveLineBreak) + SZtCannotSaveRecord;
    } else {
      String message;
      if (validationError && monikerData) {
        String field;
        // Read before recovery, because the refresh or `New` below replaces the state that the
        // message describes.
        message = monikerData->GetErrorMsg(field);
      }
      bool recovered = false;
      if (!state.Contains(osNew)) {
        try {
          // Replaces the unusable object's data with the stored record.
          RefreshItem(item);
        } catch (const Exception& refreshError) {
          if (zerror && zerror->Known()) refreshError.Raise();
          if (!InteractiveErrorMessages()) RaiseDatabaseError(refreshError.Message(), nullptr, 0);
          RaiseDatabaseError(Format(SZtRefreshFailed, {refreshError.Message()}) + kDataSetSaveLineBreak +
                                 SZtCannotSaveRecord,
                             nullptr, 0);
        }
        recovered = true;
      } else if (fAutomaticRecover) {
        // A new object has no stored record, so it is set up again as in `CreateBusinessObject`,
        // but without the prefill events. With `fAutomaticRecover` off, it stays invalid and no
        // explanation is added.
        object->New();
        object->Prefill();
        recovered = true;
      }
      if (recovered) {
        // The object's content has been replaced, so linked data sets and the shown fields must
        // follow before the error is raised.
        NotifyLinkedDatasets(1);
        UpdateFields(true, false);
        explanation = SZtChangesForgotten;
        if (!message.empty()) explanation = Format(SZtMessageDuringSave, {explanation, message});
      }
    }
    // Reached after a successful recovery too: the save itself still failed and the caller has to
    // know.
    RaiseSaveError(e, explanation);
  }
}

// A delete event replaces the normal deletion entirely. After a failure the item is refreshed, so
// that it no longer carries traces of the attempt, and then the cause is raised.
void TZtCustomObjectDataSet::DeleteItem(TZtDataItem* item) {
  try {
    if (OnDeleteObject)
      OnDeleteObject(this, ObjectOfItem(item).get());
    else
      TZtDataDataSet::DeleteItem(item);
  } catch (const Exception& e) {
    const bool aborted = dynamic_cast<const EAbort*>(&e) != nullptr;
    const auto* zerror = dynamic_cast<const ZtError*>(&e);
    // The text is fetched before the refresh below, which may clear the moniker's error.
    String text = e.Message();
    if (zerror && zerror->ErrorCode() == 1520)
      if (auto* monikerData = dynamic_cast<TZtMonikerData*>(item)) {
        String field;
        text = monikerData->GetErrorMsg(field);
      }
    try {
      RefreshItem(item);
    } catch (const ZtError& refreshError) {
      // Error 1107 from the refresh ends the deletion silently; other framework errors are dropped
      // here, so that the deletion's own error is the one reported.
      if (refreshError.ErrorCode() == 1107) Abort();
    }
    // A silent abort stays silent instead of turning into a database error with a message.
    if (aborted) Abort();
    if (!(zerror && zerror->Known())) RaiseDatabaseError(text, nullptr, 0);
    e.Raise();
  }
}

void TZtCustomObjectDataSet::InternalDelete() {
  TZtDataSetProfilerScope scope(this, u"InternalDelete");
  TZtDataItem* item = CurrentItem();
  if (!item) RaiseDatabaseError(SZtNoRecords, this, 0);
  // Hiding has its own validation event; without a handler for it, hiding is checked like a real
  // deletion.
  if (fTemporaryDelete && OnValidateHide)
    OnValidateHide(this, CurrentObject().get());
  else
    ValidateItemDelete(item);
  ApplyItem(item, uoDelete);
  // Keeps the cursor inside the list. With five records and the last one (4) deleted, the count is
  // 4 and the cursor goes to 3; after deleting the only record it becomes -1.
  if (fRecNo >= GetRecordCount()) --fRecNo;
}

// Runs the ordinary delete with a flag set, so the whole chain of delete events applies. The flag
// is cleared on errors as well, or the next real deletion would be validated as a hide.
void TZtCustomObjectDataSet::Hide() {
  fTemporaryDelete = true;
  try {
    Delete();
  } catch (...) {
    fTemporaryDelete = false;
    throw;
  }
  fTemporaryDelete = false;
}

void TZtCustomObjectDataSet::DoAfterPost() {
  // Cleared before the base call: a handler that starts another insert after the post sets these
  // fields anew, and clearing them later would wipe its object.
  fNewObject = nullptr;
  fCarriedObject = nullptr;
  fActiveBufferFromInsert = nullptr;
  TZtDataDataSet::DoAfterPost();
}

void TZtCustomObjectDataSet::DoAfterCancel() {
  // Same order as after a post, for the same reason.
  fNewObject = nullptr;
  fCarriedObject = nullptr;
  fActiveBufferFromInsert = nullptr;
  TZtDataDataSet::DoAfterCancel();
}

void TZtCustomObjectDataSet::SoftValidateAbort() {
  // The fields are read from the object again first, so the user returns to the values the object
  // now holds.
  UpdateFields(false, false);
  TZtDataDataSet::SoftValidateAbort();
}

// --- selection and items by ID -------------------------------------------------------------------------

void TZtCustomObjectDataSet::SetSelected(TZtDataItem* item, bool refresh) {
  item->SetSelected(true);
  // The mark is set in either case; the refresh is optional because it works on each item
  // separately.
  if (refresh) item->Refresh();
}

void TZtCustomObjectDataSet::SetSelected(StringView id, bool refresh) {
  TBytes bookmark;
  // An ID that is not in the collection is ignored.
  if (Collection()->SeekID(id, bookmark)) SetSelected(ZtDataItemFromBookmark(bookmark), refresh);
}

// Walks the collection once and asks the set for each item, so IDs without an item are passed over
// without notice.
void TZtCustomObjectDataSet::SetSelected(IZtHashSet<String>* ids, bool refresh) {
  IPtr<IZtCustomDataCollection> collection = Collection();
  for (Integer i = 0; i < collection->GetCount(); ++i) {
    TZtDataItem* item = collection->GetItem(i);
    if (ids->Contains(item->GetID())) SetSelected(item, refresh);
  }
}

void TZtCustomObjectDataSet::DataChanged(StringView id) {
  TBytes bookmark;
  if (!Collection()->SeekID(id, bookmark)) return;
  // Tells the item that its data changed, while `RefreshDataItem` refreshes it at once. Both do
  // nothing for an unknown ID or an item without a moniker.
  if (auto* item = dynamic_cast<TZtMonikerData*>(ZtDataItemFromBookmark(bookmark))) item->DataChanged();
}

void TZtCustomObjectDataSet::RefreshDataItem(StringView id) {
  TBytes bookmark;
  if (!Collection()->SeekID(id, bookmark)) return;
  if (auto* item = dynamic_cast<TZtMonikerData*>(ZtDataItemFromBookmark(bookmark))) item->Refresh();
}

IPtr<IZtBusinessMoniker> TZtCustomObjectDataSet::GetMonikerById(StringView id) {
  TBytes bookmark;
  Collection()->SeekID(id, bookmark);
  auto* item = dynamic_cast<TZtMonikerData*>(ZtDataItemFromBookmark(bookmark));
  IPtr<IZtBusinessMoniker> moniker = item ? item->GetMoniker() : nullptr;
  // A missing moniker is an assertion here, unlike in `DataChanged` and `RefreshDataItem`, which
  // ignore it.
  if (!moniker) rtl::AssertFailed({}, "base/lib/cmpl/uDataset", 5531);
  return moniker;
}

// --- copying a set-up -------------------------------------------------------------------------------------

void TZtCustomObjectDataSet::AssignSortingFrom(TZtDataDataSet* source) {
  IPtr<IZtCustomDataCollection> own = Collection();
  IPtr<IZtCustomDataCollection> other = source->Collection();
  // Sorting is off while direction and key change, and the source's flag is taken over last, so
  // the items are ordered once, by the final settings.
  own->SetSorted(false);
  own->SetDescendingOrder(other->GetDescendingOrder());
  own->SetKeyTitle(source->KeyTitle());
  own->SetSorted(other->GetSorted());
}

void TZtCustomObjectDataSet::AssignGroupingFrom(TZtDataDataSet* source) {
  SetGrouped(source->Grouped());
  SetGroupFieldName(source->GroupFieldName());
  SetGroupKeyName(source->GroupKeyName());
}

// Takes over the set-up of another data set. The field objects are moved, not copied: the loop
// hands over the first field until the source has none, so the source cannot be used with its
// fields afterwards.
void TZtCustomObjectDataSet::ZtAssignDataset(TZtCustomObjectDataSet* source) {
  if (!source) rtl::AssertFailed({}, "base/lib/cmpl/uDataset", 4756);
  if (IPtr<IZtObjectSpace> space = source->ObjectSpace()) {
    // The scripting engine is told first, while the source still has its fields. If any step of
    // the chain from context to engine is missing, the notice is left out.
    if (IPtr<IZtContext> context = ZtContextFromCache(space.get()))
      if (IPtr<IZtCentralCache> central = context->GetCentralCache())
        if (IPtr<IZtScriptingEngine> engine = central->GetScriptEngine()) {
          IPtr<IZtScriptDatasetAssign> script;
          if (Supports<IZtScriptDatasetAssign>(static_cast<IInterface*>(engine.get()), script))
            script->DatasetAssigned(source->ClassName(), source, this);
        }
  }
  // Only data sets whose class is chosen at run time take the source's class.
  if (dynamic_cast<TZtObjectDataSet*>(this))
    SetBusinessObjectCLSID(ZRLGuid::Pack(source->GetBusinessObjectCLSIDValue()));
  while (source->Fields()->Count() > 0) source->Fields()->Fields(0)->SetDataSet(this);
  // Settings come after the class and the fields, since some of them, such as the master and group
  // fields, refer to fields by name.
  SetAutoCalcFields(source->AutoCalcFields());
  SetCachedUpdates(source->CachedUpdates());
  SetFiltered(source->Filtered());
  SetForcedFieldUpdates(source->ForcedFieldUpdates());
  SetRefreshBeforeEdit(source->RefreshBeforeEdit());
  SetRefreshBeforeDelete(source->RefreshBeforeDelete());
  SetForcedRefresh(source->ForcedRefresh());
  SetMasterSource(source->MasterSource());
  SetMasterFields(source->MasterFields());
  SetOptions(source->Options());
  SetSelectFieldName(source->SelectFieldName());
  AssignSortingFrom(source);
  SetReadOnly(source->ReadOnly());
  AssignGroupingFrom(source);
  SetLoadCache(source->LoadCache());
  // Copies the strings, so later changes to the source's mappings do not show here.
  SetMappings(source->Mappings());
  // The events (OnOpen is not copied).
  OnClose = source->OnClose;
  // The handlers themselves are shared: both data sets now call the same methods and can be told
  // apart by the sender they pass.
  OnInsertObject = source->OnInsertObject;
  OnBeforePrefillObject = source->OnBeforePrefillObject;
  OnFinalPrefillObject = source->OnFinalPrefillObject;
  OnDeleteObject = source->OnDeleteObject;
  OnChangeOrder = source->OnChangeOrder;
  SetOnGetObjectSpace(source->OnGetObjectSpace());
  AfterCancel = source->AfterCancel;
  AfterClose = source->AfterClose;
  AfterDelete = source->AfterDelete;
  AfterEdit = source->AfterEdit;
  AfterInsert = source->AfterInsert;
  AfterPost = source->AfterPost;
  AfterScroll = source->AfterScroll;
  AfterOpen = source->AfterOpen;
  BeforeCancel = source->BeforeCancel;
  BeforeClose = source->BeforeClose;
  BeforeDelete = source->BeforeDelete;
  BeforeEdit = source->BeforeEdit;
  BeforeInsert = source->BeforeInsert;
  BeforeOpen = source->BeforeOpen;
  BeforePost = source->BeforePost;
  BeforeScroll = source->BeforeScroll;
  OnCalcFields = source->OnCalcFields;
  OnDeleteError = source->OnDeleteError;
  OnEditError = source->OnEditError;
  SetOnFilterRecord(source->OnFilterRecord());
  OnNewRecord = source->OnNewRecord;
  OnPostError = source->OnPostError;
  OnValidate = source->OnValidate;
  OnValidateDelete = source->OnValidateDelete;
  OnGetFakeFields = source->OnGetFakeFields;
  OnSetFakeFields = source->OnSetFakeFields;
  OnFocusControl = source->OnFocusControl;
  OnBeforeFocusControl = source->OnBeforeFocusControl;
  OnValidateHide = source->OnValidateHide;
  OnAfterUpdateFields = source->OnAfterUpdateFields;
  OnCorrectField = source->OnCorrectField;
  OnSoftValidateAbort = source->OnSoftValidateAbort;
  OnItemValidateCannotDeleteMessage = source->OnItemValidateCannotDeleteMessage;
  OnParentForm = source->OnParentForm;
  auto* sortSource = dynamic_cast<IZRLDataSetSort*>(static_cast<TZtDataDataSet*>(source));
  auto* sortTarget = dynamic_cast<IZRLDataSetSort*>(static_cast<TZtDataDataSet*>(this));
  // The after-sort event belongs to the sorting interface, which not every data set has, so it is
  // copied only when both sides offer it.
  if (sortSource && sortTarget) sortTarget->SetOnAfterSort(sortSource->GetOnAfterSort());
}

// --- read-only controls ------------------------------------------------------------------------------------

void TZtCustomObjectDataSet::UpdateReadOnlyControlsState(vcl::TComponent* control) {
  if (!control) rtl::AssertFailed({}, "base/lib/cmpl/uDataset", 5557);
  // Components without a `DataField` property are not bound to data and are left alone.
  if (!ZtPropExists(control, u"DataField")) return;
  const String dataField = ZtStrPropValue(control, u"DataField");
  // Without an object the control becomes read-only, even with a blank `DataField`. With an
  // object, a blank name leaves the control unchanged, and a named field follows `CanUpdateField`.
  bool readOnly = true;
  if (IPtr<IZtBusinessObject> object = CurrentObject()) {
    if (ZRLString::IsBlank(dataField)) return;
    readOnly = !object->CanUpdateField(dataField);
  }
  ZtAssignBooleanProp(control, u"ReadOnly", readOnly);
}

void TZtCustomObjectDataSet::UpdateReadOnlyControlsState(std::initializer_list<vcl::TComponent*> controls) {
  for (vcl::TComponent* control : controls) UpdateReadOnlyControlsState(control);
}

void TZtCustomObjectDataSet::UpdateReadOnlyControlsStateRecursive(vcl::TComponent* control) {
  if (!control) rtl::AssertFailed({}, "base/lib/cmpl/uDataset", 5596);
  std::vector<vcl::TComponent*> children;
  // The children are gathered first, so the recursion does not run inside the enumeration.
  control->GetChildren([&children](vcl::TComponent* child) { children.push_back(child); }, control->Owner());
  for (vcl::TComponent* child : children) UpdateReadOnlyControlsStateRecursive(child);
  // The container itself is handled after its children; most containers have no `DataField` and
  // drop out there.
  UpdateReadOnlyControlsState(control);
}

// ===========================================================================
// TZtObjectDataSet

TZtObjectDataSet::TZtObjectDataSet(vcl::TComponent* owner)
    : TZtCustomObjectDataSet(owner), fIOC(NewObject<TZtSimpleIOC>()) {
  // Registers how to make the sorter instead of making it. The function runs at the first `Sorter`
  // call, when the data set is complete, and a registration of another sorter under this name can
  // take its place until then.
  fIOC->RegisterType(ZtObjectDataSetSorterName, [this] {
    return IPtr<IInterface>(static_cast<IZRLSorter*>(NewObject<TZtSorter>(this)));
  });
}

TZtObjectDataSet::~TZtObjectDataSet() {
  CloseOnDestroy();
  // The sorter was made with a plain pointer to this data set, so it is released before the data
  // set's own parts go.
  fSorter = nullptr;
}

void TZtObjectDataSet::SetBusinessObjectCLSID(StringView value) {
  // The class cannot change while the data set is open, because its fields and items belong to the
  // old class.
  CheckInactive();
  fBusinessObjectCLSID = ZRLGuid::Unpack(value);
  // The key definition describes the old class; `GetKeysDefinition` makes a new one when it is
  // next needed.
  SetKeysDefinition(nullptr);
}

// Makes the key definition at first use and stores it, so later calls and the monikers added here
// share one definition.
IPtr<IZtKeysDefinition> TZtObjectDataSet::GetKeysDefinition() {
  IPtr<IZtKeysDefinition> keys = TZtCustomObjectDataSet::GetKeysDefinition();
  if (!keys) {
    keys = CreateKeysDefinition();
    SetKeysDefinition(keys.get());
  }
  return keys;
}

IPtr<IZtMonikerDataCollection> TZtObjectDataSet::MonikerCollection() {
  return IntfCast<IZtMonikerDataCollection>(Collection());
}

IPtr<IZtCustomDataCollection> TZtObjectDataSet::CreateCollection() {
  return IPtr<IZtCustomDataCollection>(NewObject<TZtMonikerDataCollection>(this));
}

void TZtObjectDataSet::AddItem(TZtDataItem* item, bool append) {
  IPtr<IZtCustomDataCollection> collection = Collection();
  if (append)
    collection->AddItem(item);
  else
    collection->InsertItem(Navigator()->GetCurrent(), item);
}

Integer TZtObjectDataSet::AddMoniker(IZtBusinessMoniker* moniker) {
  if (!moniker) rtl::AssertFailed({}, "base/lib/cmpl/uDataset", 5780);
  // The moniker gets the data set's keys before it joins the collection, so its key values are
  // ready for sorting.
  IntfCast<IZtBusinessMonikerKeys>(moniker)->SetKeysDefinition(GetKeysDefinition().get());
  return MonikerCollection()->AddMoniker(moniker);
}

// Makes a moniker of the class, gives it the keys when there are any, and binds it to the object
// last.
IPtr<IZtBusinessMoniker> TZtObjectDataSet::NewMonikerFor(IZtObjectSpace* objectSpace, const TGUID& clsid,
                                                         IZtKeysDefinition* keys, IZtBusinessObject* object) {
  IPtr<IZtBusinessMonikerFactory> factory = IntfCast<IZtBusinessMonikerFactory>(objectSpace->GetAppContext());
  IPtr<IZtBusinessMoniker> moniker;
  factory->CreateNewMoniker(moniker, nullptr, true, clsid, false, nullptr);
  // The factory reports failure by leaving the moniker nil; raising here spares the callers a
  // test.
  if (!moniker) ThrowIntfCastError();
  if (keys) IntfCast<IZtBusinessMonikerKeys>(moniker)->SetKeysDefinition(keys);
  IntfCast<IZtBusinessMonikerSetup>(moniker)->Bind(object, nullptr);
  return moniker;
}

TZtDataItem* TZtObjectDataSet::NewDataItem() {
  // Asks the base class on purpose: an existing definition is used, but none is made just for a
  // new item.
  IPtr<IZtKeysDefinition> keys = TZtCustomObjectDataSet::GetKeysDefinition();
  IPtr<IZtBusinessMoniker> moniker =
      NewMonikerFor(CheckObjectSpace().get(), fBusinessObjectCLSID, keys.get(), CurrentObject().get());
  return new TZtMonikerStandaloneData(moniker);
}

// Replaces the content with the rows of another collection. Each row gets a new moniker bound to
// the same object, so the source's monikers keep their own keys.
void TZtObjectDataSet::FillFromCollectionMoniker(IZtBusinessMonikerCollection* collMoniker) {
  if (!collMoniker) rtl::AssertFailed({}, "base/lib/cmpl/uDataset", 5813);
  IPtr<IZtCustomDataCollection> collection = Collection();
  const bool sorted = collection->GetSorted();
  collection->SetSorted(false);
  try {
    collection->Clear();
    IPtr<IZtObjectSpace> space = collMoniker->GetObjectSpace();
    const TGUID clsid = collMoniker->GetCLSID();
    IPtr<IZtKeysDefinition> keys = CfxKeysDefinitionFactory::New(clsid, static_cast<rtl::TStrings*>(nullptr), space.get());
    // The definition follows the class of the source collection and is stored, so monikers added
    // later use the same keys.
    SetKeysDefinition(keys.get());
    IPtr<IZtBusinessMonikerEnumerator> rows = collMoniker->GetEnumerator(nullptr);
    while (rows->MoveNext()) {
      IPtr<IZtBusinessMoniker> row = rows->GetCurrent();
      const TZtBusinessObjectStates state = row->GetState();
      // Deleted rows are left out before the filter event, which therefore sees live rows only.
      if (state.Contains(osDeleted) || state.Contains(osMarkForDelete)) continue;
      if (OnFilterRowEvent) {
        bool accept = true;
        OnFilterRowEvent(row.get(), accept);
        if (!accept) continue;
      }
      IPtr<IZtBusinessMoniker> moniker = NewMonikerFor(space.get(), clsid, keys.get(), row->GetBusinessObject().get());
      MonikerCollection()->AddMoniker(moniker.get());
    }
  } catch (...) {
    collection->SetSorted(sorted);
    throw;
  }
  // The items are put in order once here instead of at each addition.
  collection->SetSorted(sorted);
}

IPtr<IZRLSorter> TZtObjectDataSet::Sorter() {
  // One sorter serves the data set for its whole life, since it also answers which fields are
  // sorted at present.
  if (!fSorter) fSorter = fIOC->NewAs<IZRLSorter>(ZtObjectDataSetSorterName);
  return fSorter;
}

bool TZtObjectDataSet::SortData(IZRLFieldsSortCrate* dataCrate) {
  TZtDataSetProfilerScope scope(this, u"SortData");
  return Sorter()->SortData(dataCrate);
}

bool TZtObjectDataSet::SortByField(const String& fieldName, TZRLDatasetSorting sortingType) {
  return Sorter()->SortByField(fieldName, sortingType);
}

bool TZtObjectDataSet::CanSortField(const String& fieldName) { return Sorter()->CanSortField(fieldName); }
Integer TZtObjectDataSet::GetSortingItemsCount() { return Sorter()->GetSortingItemsCount(); }
IPtr<IZRLFldSortProps> TZtObjectDataSet::GetSortingItems(Integer index) { return Sorter()->GetSortingItems(index); }

}  // namespace zt
