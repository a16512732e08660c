// Field extensions, field infos and the indivisible-quantity validation.
#include "base/lib/Core/uBusObjExt.h"

#include <cmath>
#include <memory>

#include "base/lib/Core/iStructureManagerACe.h"
#include "base/lib/Core/iStructures.h"
#include "base/lib/Core/iZantor.h"
#include "base/lib/Core/uBusObjX.h"
#include "base/lib/Core/uContainers.h"
#include "base/lib/Core/uCoreFunc.h"
#include "base/lib/Core/uIndivisibleQuantity.h"
#include "platform/rtl/RtlFormat.h"
#include "zt/zrl/iGenericsCollectionsFactory.h"
#include "zt/zrl/iZALCrypt.h"
#include "zt/zrl/iZRLStrings.h"
#include "zt/zrl/iZtObjects.h"
#include "zt/zrl/uFunc.h"

namespace zt {

namespace {

// The OID text that InitNewIdentity puts into a moniker, and the store card key with which the
// indivisible-quantity cache starts.
constexpr char16_t kEmptyOIDText[] = u"0000000000";

// The main interface of a business object's implementing object.
IInterface* ExtMainInterface(TZtCOMObject* object) { return static_cast<IZtCOMObject*>(object); }

// Fills only what the field descriptions in CFxBOExt have in common. The record is cleared first
// so that nothing stays uninitialized; the callers then add what depends on the field: DataType,
// Size, CLSID or ShowTime.
TZtBusinessFieldDescRecord ExtFieldRecord(Integer code, StringView name, TZtBusinessFieldKinds kinds,
                                          StringView label, StringView hint) {
  TZtBusinessFieldDescRecord record;
  CFxStructure::ClearFieldStructure(record);
  record.Code = code;
  record.Name = String(name);
  record.Kind = kinds;
  record.SetDisplayLabel(label);
  record.SetDisplayHint(hint);
  return record;
}

}  // namespace

// Goes from an interface back to the implementing object. The result is null in three cases: a
// null interface, an object that does not support IZtInstance, and an instance that is not a
// TZtCOMObject (the dynamic_cast fails). The local interface reference ends on return, so the
// plain pointer does not keep the object alive.
TZtCOMObject* ZtInterfaceToCOMObject(IInterface* intf) {
  if (!intf) return nullptr;
  IPtr<IZtInstance> instance;
  if (!Supports<IZtInstance>(intf, instance)) return nullptr;
  return dynamic_cast<TZtCOMObject*>(instance->GetInstance());
}

// ===========================================================================
// TZtFieldExtension

TZtFieldExtension::TZtFieldExtension(TZtCOMObject* object, Integer fieldCode) : fObj(object), fFieldCode(fieldCode) {
  // Each later call reaches the business object through fObj, so a null object is stopped here and
  // not at the first use.
  ZT_ASSERT(object != nullptr);
}

IInterface* TZtFieldExtension::BusinessObjectInterface() const { return ExtMainInterface(fObj); }

// The way to the object's state and to SetUpdated; the interface is obtained anew for each call
// and not kept.
IPtr<IZtBusinessObjectExtensionInternals> TZtFieldExtension::GetInternals() const {
  return IntfCast<IZtBusinessObjectExtensionInternals>(BusinessObjectInterface());
}

IPtr<IZtObjectSpace> TZtFieldExtension::GetObjectSpace() const {
  return IntfCast<IZtObtainObjectSpace>(BusinessObjectInterface())->GetObjectSpace();
}

// --- date and time ------------------------------------------------------------------------

bool TZtDateTimeExtension::AllowDateValidate(Integer code, bool& value) {
  // There are two results: the return value tells whether the code belongs to this extension, and
  // `value` carries the answer, which is a refusal here. For another code `value` stays as the
  // caller set it.
  if (code != fFieldCode) return false;
  value = false;
  return true;
}

// False means "not my field" and not a failure; the parameter is untouched then. The other
// GetFieldValue and SetFieldValue methods below keep the same rule.
bool TZtDateTimeExtension::GetFieldValue(Integer code, TZtParameter* value) {
  if (code != fFieldCode) return false;
  value->SetAsDateTime(fValue);
  return true;
}

bool TZtDateTimeExtension::SetFieldValue(Integer code, TZtParameter* value) {
  if (code != fFieldCode) return false;
  SetValue(value->AsDateTime());
  return true;
}

// The one path on which a date change marks the object as updated; BeforeSaveBlock of the derived
// classes writes fValue directly and so bypasses it.
void TZtDateTimeExtension::SetValue(TDateTime value) {
  // NaN compares unequal, so it always counts as a change.
  if (value == fValue) return;
  fValue = value;
  GetInternals()->SetUpdated();
}

// Stamps only an object that is still new, so later saves keep the creation time. fValue is
// assigned directly because SetValue would call SetUpdated in the middle of saving.
void TZtCreatedAtExtension::BeforeSaveBlock() {
  if (GetInternals()->GetState().Contains(osNew))
    fValue = IntfCast<IZtBOTimeSource>(BusinessObjectInterface())->GetStampTime();
}

// The mirror image of the creation stamp: the first save leaves the value alone and each save of
// an already existing object replaces it.
void TZtCorrectedAtExtension::BeforeSaveBlock() {
  if (!GetInternals()->GetState().Contains(osNew))
    fValue = IntfCast<IZtBOTimeSource>(BusinessObjectInterface())->GetStampTime();
}

// --- text -------------------------------------------------------------------------------------

void TZtStringExtension::InitNewIdentity() {
  TZtFieldExtension::InitNewIdentity();
  // Going through SetValue means that a text that was not empty also marks the object as updated,
  // while an already empty one changes nothing.
  SetValue(u"");
}

bool TZtStringExtension::GetFieldValue(Integer code, TZtParameter* value) {
  if (code != fFieldCode) return false;
  value->SetAsString(fValue);
  return true;
}

bool TZtStringExtension::SetFieldValue(Integer code, TZtParameter* value) {
  if (code != fFieldCode) return false;
  SetValue(value->AsString());
  return true;
}

// An equal text returns early, so writing back the same value does not mark the object as updated.
void TZtStringExtension::SetValue(StringView value) {
  if (fValue == value) return;
  fValue = String(value);
  GetInternals()->SetUpdated();
}

// Recomputes the hash at every save from the object's data stream, so a value set earlier through
// SetFieldValue does not survive saving.
void TZtHashSHA1Extension::BeforeSaveBlock() {
  TZtStringExtension::BeforeSaveBlock();
  rtl::TStream* stream = IntfCast<IZtBODataStream>(BusinessObjectInterface())->GetDataStream();
  // Assigned directly and not through SetValue, so saving does not call SetUpdated. The Base64
  // text of a SHA-1 digest fits the field size of 28 set in CFxBOExt::HashSHA1.
  fValue = ZRLBase64::EncodeBase64(ZALShaHash::HashOfStream(stream, aSHA1));
}

// --- monikers -----------------------------------------------------------------------------------

TZtBusinessMonikerExtension::~TZtBusinessMonikerExtension() { fValue_ID = nullptr; }

// Creates the moniker that the other methods use without a null check, so this must run before
// them; TZtFieldFactoryExtension::InitObject takes care of that.
void TZtBusinessMonikerExtension::Initialize() {
  fValue_ID = GetInternals()->CreateOwnedCachedMoniker(1, GetCLSID(), 0);
}

// Changes the OID inside the existing moniker. Unlike SetValue_ID, it makes no SetUpdated call of
// its own.
void TZtBusinessMonikerExtension::InitNewIdentity() {
  IntfCast<IZtBusinessMonikerSetup>(fValue_ID)->SetOID(kEmptyOIDText);
}

// Takes the user from the company cache of the object space, so the object must already have one.
// It makes no SetUpdated call, which suits its use in BeforeSaveBlock.
void TZtBusinessMonikerExtension::SetOIDToCurrentUser() {
  IntfCast<IZtBusinessMonikerSetup>(fValue_ID)->SetOID(ZtUserIDFromCompanyCache(GetObjectSpace().get()));
}

// Initialize creates the moniker without passing it an object space; this hands the space over
// once the object is connected.
void TZtBusinessMonikerExtension::AfterConnect() { fValue_ID->ConnectToObjectSpace(GetObjectSpace().get()); }

// Only the OIDs decide whether there is a change. The new reference is assigned into the existing
// moniker and fValue_ID is not replaced, so a moniker handed out earlier by ResolveReference is
// still the one in use.
void TZtBusinessMonikerExtension::SetValue_ID(IZtBusinessMoniker* value) {
  ZT_ASSERT(value != nullptr);
  if (value->GetOID() == fValue_ID->GetOID()) return;
  IntfCast<IZtBusinessMonikerSetup>(fValue_ID)->AssignMoniker(value);
  GetInternals()->SetUpdated();
}

bool TZtBusinessMonikerExtension::GetFieldValue(Integer code, TZtParameter* value) {
  if (code != fFieldCode) return false;
  value->SetAsString(fValue_ID->GetOID());
  return true;
}

// The parameter carries the OID as text. The factory of the application context makes a temporary
// moniker of this field's class from it, and SetValue_ID then does the comparison and the update
// mark, so writing the present OID changes nothing.
bool TZtBusinessMonikerExtension::SetFieldValue(Integer code, TZtParameter* value) {
  if (code != fFieldCode) return false;
  IPtr<IZtBusinessMonikerFactory> factory =
      IntfCast<IZtBusinessMonikerFactory>(GetObjectSpace()->GetAppContext());
  IPtr<IZtBusinessMoniker> moniker = factory->GetMoniker(GetCLSID(), value->AsString(), 0);
  SetValue_ID(moniker.get());
  return true;
}

// Null means that the code is not this field; for its own code it returns the moniker itself, even
// when that refers to no object.
IPtr<IZtBusinessMoniker> TZtBusinessMonikerExtension::ResolveReference(Integer code) {
  return code == fFieldCode ? fValue_ID : nullptr;
}

// Codes of other fields go on to the inherited method, so its answer for them is not lost.
bool TZtBusinessMonikerExtension::GetFieldRollInfo(Integer code, TGUID& rollClassID, Integer& rollMask) {
  if (code != fFieldCode) return TZtFieldExtension::GetFieldRollInfo(code, rollClassID, rollMask);
  rollClassID = GetRollClassID();
  rollMask = 0;
  return true;
}

// True means "no objection", so codes of other fields must pass; only the own field is handed to
// the object's validity check.
bool TZtBusinessMonikerExtension::FieldValidate(Integer code) {
  if (code != fFieldCode) return true;
  return IntfCast<IZtBOFieldAccess>(BusinessObjectInterface())->IsFieldValid(code, true);
}

void TZtCorrectedByExtension::BeforeSaveBlock() {
  TZtBusinessMonikerExtension::BeforeSaveBlock();
  // A new object is skipped, so the correcting user is filled in from the second save on, just as
  // TZtCorrectedAtExtension does with the time.
  if (!GetInternals()->GetState().Contains(osNew)) SetOIDToCurrentUser();
}

// --- the factory ----------------------------------------------------------------------------------

void TZtFieldFactoryExtension::InitObject(TZtCOMObject* object) {
  // fExtensionClass is a creating function such as ZtNewFieldExtension<TZtCreatedAtExtension>, so
  // this one factory class serves all the field extensions and each object gets its own instance.
  IPtr<IZtBOStructureExtension> extension = fExtensionClass(object, fField.Code);
  IntfCast<IZtBOExtensionRegistry>(ExtMainInterface(object))->AddExtension(extension.get());
  // Runs last: the extension is already registered with the object when Initialize creates, for
  // example, its moniker. Code running inside AddExtension must therefore not count on fValue_ID.
  extension->Initialize();
}

// Adds the field to the structure of the business class, while InitObject works on a single
// object. Both use the same fField, so the registered code and the code of the extension agree.
void TZtFieldFactoryExtension::RegisterStructure(const TGUID& classID) {
  const TZtBusinessFieldDescRecord field = fField;
  // The lambda holds references to a parameter and to a local variable, so it is valid only while
  // this call runs and must not be stored for later.
  StructureManager::Write([&classID, &field](IZtStructureManager* manager) {
    ZT_ASSERT(manager != nullptr);
    manager->GetStructureAs<IZtStructureDefinition>(classID)->RegisterField(field);
  });
}

// ===========================================================================
// Field infos

TZtUnitQuantityFieldInfo::TZtUnitQuantityFieldInfo(IZtBusinessObject* object, StringView name,
                                                   StringView unitRateField, StringView quantityField)
    : fObj(nullptr), fName(name), fUnitRateField(unitRateField), fQuantityField(quantityField) {
  // fObj starts as null and is set only after this check. The description of the field and the
  // quantity precision are then read once and kept, while the field values are read anew on each
  // call.
  ZT_ASSERT(object != nullptr);
  fObj = ZtInterfaceToCOMObject(object);
  IPtr<IZtBusinessData> data = IntfCast<IZtBusinessData>(object);
  const TZtBusinessFieldDescRecord desc = data->GetFieldDesc(name);
  fCode = desc.Code;
  fSize = desc.Size;
  fPrecision = desc.Precision;
  fQuantityPrecision = data->GetFieldDesc(quantityField).Precision;
}

IPtr<IZtBusinessObject> TZtUnitQuantityFieldInfo::BusinessObject() const {
  return IntfCast<IZtBusinessObject>(ExtMainInterface(fObj));
}

// Reads the label on first use and keeps it, so a later change of the description is not seen. A
// separate flag is used so that an empty label also counts as read.
String TZtUnitQuantityFieldInfo::GetDisplayLabel() {
  if (!fDisplayLabelRead) {
    fDisplayLabel = IntfCast<IZtBusinessData>(BusinessObject())->GetFieldDesc(fName).DisplayLabel();
    fDisplayLabelRead = true;
  }
  return fDisplayLabel;
}

// Depends on the present unit rate, so it may change between calls. With a quantity precision of 4
// and a rate for which DecimalPlacesCount gives 3, the result is 4 - 3 = 1.
Integer TZtUnitQuantityFieldInfo::GetPrecision() {
  return fQuantityPrecision - CFxFloat::DecimalPlacesCount(BusinessObject()->GetFieldValueAsFloat(fUnitRateField));
}

// Built only from values stored at construction, so unlike GetPrecision it does not follow the
// unit rate.
String TZtUnitQuantityFieldInfo::GetDisplayFormat() {
  return ZtMakeNumberFormatEx(fSize, fQuantityPrecision, fPrecision, true);
}

// Uses the same test as TZtIndivisibleQuantityValidationExtension, with the present quantity and
// unit rate, but reports no error; the caller supplies the indivisible quantity.
bool TZtUnitQuantityFieldInfo::TestForIndivisibleQuantity(double indivisibleQuantity) {
  IPtr<IZtBusinessObject> object = BusinessObject();
  return CFxIndivisibleQuantity::TestForIndivisibleQuantity(object->GetFieldValueAsFloat(fQuantityField),
                                                            indivisibleQuantity,
                                                            object->GetFieldValueAsFloat(fUnitRateField));
}

TZtUnitQuantityWithoutQuantityFieldInfo::TZtUnitQuantityWithoutQuantityFieldInfo(IZtBusinessObject* object,
                                                                                 StringView name,
                                                                                 StringView unitRateField)
    : TZtUnitQuantityFieldInfo(object, name, unitRateField, name) {
  // The base constructor got `name` as the quantity field too and took the precision from it. That
  // is overwritten here, after the base has run, so GetPrecision starts from 6: a rate with a
  // decimal count of 2 gives 4.
  fQuantityPrecision = 6;
}

TZtFieldInfoExtension::TZtFieldInfoExtension() : fNames(CFxCollectionsFactory<Integer>::NewStrings()) {}

// Keeps two containers in step: fFields owns the order, and fNames maps each name to a position in
// it.
void TZtFieldInfoExtension::AddField(IZtFieldInfo* field) {
  ZT_ASSERT(field != nullptr);
  const String name = field->GetName();
  // Checked before either container changes, since a second entry under the same name would make
  // the lookup by name ambiguous.
  if (fNames->IndexOf(name) >= 0) rtl::AssertFailed(Format(u"Field info \"%s\" already registered", {name}), __FILE__, __LINE__);
  fFields.emplace_back(field);
  // The position is stored as data with the name, so a lookup does not rely on the order of
  // fNames. The third field added gets 3 - 1 = 2.
  fNames->AddData(name, Integer(fFields.size()) - 1);
}

// Looks up in two steps, from the name to its entry in fNames and from the data there to the
// field. An unknown name gives null; GetField is the variant that treats this as an assertion
// failure.
IPtr<IZtFieldInfo> TZtFieldInfoExtension::FindField(StringView name) {
  const Integer index = fNames->IndexOf(String(name));
  if (index < 0) return nullptr;
  const Integer at = fNames->GetDataValue(index);
  // The range is checked while the number is still signed; after the conversion to size_t a
  // negative position would be a huge index.
  if (at < 0 || at >= Integer(fFields.size())) return nullptr;
  return fFields[size_t(at)];
}

IPtr<IZtFieldInfo> TZtFieldInfoExtension::GetField(StringView name) {
  IPtr<IZtFieldInfo> field = FindField(name);
  if (!field) rtl::AssertFailed(Format(u"Field info \"%s\" not found", {String(name)}), __FILE__, __LINE__);
  return field;
}

// Several infos may share a code, so the loop goes on after a match that passes and stops at the
// first one that fails. A code without any info is valid.
bool TZtFieldInfoExtension::FieldValidate(Integer code) {
  for (const auto& field : fFields)
    if (field->GetCode() == code && !field->Validate()) return false;
  return true;
}

// ===========================================================================
// The indivisible-quantity validation

TZtIndivisibleQuantityValidationExtension::TZtIndivisibleQuantityValidationExtension(
    IZtBusinessObject* object, StringView quantityField, StringView storeCardField, StringView qUnitField,
    StringView unitRateField, StringView rowTypeField, StringView validationMessage)
    : fObj(ZtInterfaceToCOMObject(object)),
      fQuantityField(quantityField),
      fStoreCardField(storeCardField),
      fQUnitField(qUnitField),
      fUnitRateField(unitRateField),
      fRowTypeField(rowTypeField),
      fStoreCard_ID(kEmptyOIDText) {
  IPtr<IZtBusinessData> data = IntfCast<IZtBusinessData>(object);
  fFldQuantity = data->GetFieldCode(quantityField);
  // Code 0 stands for "no row type field"; FieldValidate then checks every row, whatever its type.
  fFldRowType = rowTypeField.empty() ? 0 : data->GetFieldCode(rowTypeField);
  fValidationMessage = CFxString::IsBlank(validationMessage) ? String(SZtIndivisibleQuantityMessage)
                                                             : String(validationMessage);
}

TZtIndivisibleQuantityValidationExtension::~TZtIndivisibleQuantityValidationExtension() { fObj = nullptr; }

IInterface* TZtIndivisibleQuantityValidationExtension::BusinessObjectInterface() const {
  // The constructor does not check the converted pointer, so an object that ZtInterfaceToCOMObject
  // could not convert is noticed here, at the first use.
  ZT_ASSERT(fObj != nullptr);
  return ExtMainInterface(fObj);
}

// The object's own answer has priority when it supports IZtIndivisibleQuantityCheck; the company
// parameter is then not read at all.
bool TZtIndivisibleQuantityValidationExtension::CheckEnabled() {
  IPtr<IZtIndivisibleQuantityCheck> check;
  if (Supports<IZtIndivisibleQuantityCheck>(BusinessObjectInterface(), check)) return check->CheckIndivisibleQuantity();
  IPtr<IZtObjectSpace> objectSpace =
      IntfCast<IZtBusinessObjectPersistence>(BusinessObjectInterface())->GetObjectSpace();
  IPtr<IZtCompanyCache> cache = IntfCast<IZtCompanyCache>(objectSpace);
  // The sense is inverted: 0 switches the check on, and any other number switches it off.
  return cache->GetParameterValue(ZtIndivisibleQuantityParameter).AsInteger() == 0;
}

// Keeps the last result under three keys, the store card, the unit and the unit rate, so repeated
// validation of an unchanged row does not load the store card again. A change in any one of them
// leads to a new query.
double TZtIndivisibleQuantityValidationExtension::IndivisibleQuantity() {
  IPtr<IZtBusinessObject> object = IntfCast<IZtBusinessObject>(BusinessObjectInterface());
  const String storeCard = object->GetFieldValueAsString(fStoreCardField);
  const String unit = object->GetFieldValueAsString(fQUnitField);
  const double unitRate = object->GetFieldValueAsFloat(fUnitRateField);
  if (storeCard == fStoreCard_ID && unit == fQUnit && CFxFloat::Equal3(unitRate, fUnitRate))
    return fIndivisibleQuantity;
  IPtr<IZtBusinessData> data = IntfCast<IZtBusinessData>(object);
  IPtr<IZtBusinessMoniker> card = data->ResolveReference(data->GetFieldCode(fStoreCardField));
  ZT_ASSERT(card != nullptr);
  if (!card->GetIsNull()) {
    fIndivisibleQuantity = IntfCast<IZtStoreCard>(card->GetBusinessObject())->GetIndivisibleQuantity(unit);
    // The keys are set only after the quantity has been obtained. If the query throws, the old
    // keys still belong to the old value.
    fStoreCard_ID = storeCard;
    fQUnit = unit;
    fUnitRate = unitRate;
  }
  return fIndivisibleQuantity;
}

// The cheap reasons to pass come first: another field, another row type, the check switched off.
// Only then is the store card consulted, through IndivisibleQuantity.
bool TZtIndivisibleQuantityValidationExtension::FieldValidate(Integer code) {
  if (code != fFldQuantity) return true;
  IPtr<IZtBusinessObject> object = IntfCast<IZtBusinessObject>(BusinessObjectInterface());
  // When a row type field was given, only rows whose type is 3 are checked.
  if (fFldRowType != 0 && object->GetFieldValueAsInteger(fRowTypeField) != 3) return true;
  if (!CheckEnabled()) return true;
  const double indivisible = IndivisibleQuantity();
  if (CFxIndivisibleQuantity::TestForIndivisibleQuantity(object->GetFieldValueAsFloat(fQuantityField), indivisible,
                                                         object->GetFieldValueAsFloat(fUnitRateField)))
    return true;
  IPtr<IZtBusinessData> data = IntfCast<IZtBusinessData>(object);
  // Resolved again only on the failing path, because the message needs the display name of the
  // card.
  IPtr<IZtBusinessMoniker> card = data->ResolveReference(data->GetFieldCode(fStoreCardField));
  ZT_ASSERT(card != nullptr && !card->GetIsNull());
  // The arguments fill the validation message in this order: indivisible quantity with two
  // decimals, unit, store card name. A custom message passed to the constructor has to fit the
  // same order.
  IntfCast<IZtBOValidationErrors>(BusinessObjectInterface())
      ->AddFieldError(code, fValidationMessage,
                      {ZtFloatToGroupedText(indivisible, 13, 2), object->GetFieldValueAsString(fQUnitField),
                       card->GetDisplayName()});
  return false;
}

// ===========================================================================
// Total-price validation

TZtTotalPriceValidationExtension::TZtTotalPriceValidationExtension(IZtBusinessObject* object)
    : fObj(ZtInterfaceToCOMObject(object)) {
  IPtr<IZtBusinessData> data = IntfCast<IZtBusinessData>(object);
  struct TEntry {
    const char16_t* Name;
    Integer* Code;
    Integer* Precision;
  };
  // Each entry pairs a field name with the addresses of the two members that receive its code and
  // precision, so one loop fills all eight members.
  for (const TEntry& e : {TEntry{u"TotalPrice", &fFldTotalPrice, &fFldTotalPricePrecision},
                          TEntry{u"UnitPrice", &fFldUnitPrice, &fFldUnitPricePrecision},
                          TEntry{u"Quantity", &fFldQuantity, &fFldQuantityPrecision},
                          TEntry{u"UnitRate", &fFldUnitRate, &fFldUnitRatePrecision}}) {
    *e.Code = data->GetFieldCode(e.Name);
    // A business object lacking one of the four fields fails at construction and not at its first
    // validation.
    ZT_ASSERT(*e.Code != 0);
    TZtBusinessFieldDescRecord desc;
    const bool found = data->FindFieldDesc(*e.Code, desc);
    ZT_ASSERT(found);
    *e.Precision = desc.Precision;
  }
  // The unit is only read by name for the error message, so its code is checked but not kept.
  ZT_ASSERT(data->GetFieldCode(u"QUnit") != 0);
}

IInterface* TZtTotalPriceValidationExtension::BusinessObjectInterface() const {
  ZT_ASSERT(fObj != nullptr);
  return ExtMainInterface(fObj);
}

double TZtTotalPriceValidationExtension::ReadFloat(Integer code) {
  // The parameter is only a carrier for the value read; the unique_ptr frees it even if the reader
  // throws.
  std::unique_ptr<TZtFloatParameter> value(NewObject<TZtFloatParameter>());
  IntfCast<IZtBOFieldValueReader>(BusinessObjectInterface())->GetFieldValue(code, value.get(), nullptr);
  return value->AsFloat();
}

// Returns the rounding kind from the header of the row, or -1 when no such field is known, in
// which case FieldValidate does not round.
Integer TZtTotalPriceValidationExtension::HeaderPricePrecision() {
  IPtr<IZtDataRow> row;
  const bool isRow = Supports<IZtDataRow>(BusinessObjectInterface(), row);
  ZT_ASSERT(isRow);
  IPtr<IZtBusinessMoniker> header = row->GetHeader();
  const bool headerNull = !header || header->GetIsNull();
  IPtr<IZtBusinessObject> headerObject;
  if (!headerNull) {
    headerObject = header->GetBusinessObject();
    IPtr<IZtNestedDataRow> nested;
    // When the header is itself a nested row, its own header is used instead. This goes up one
    // level only.
    if (Supports<IZtNestedDataRow>(headerObject.get(), nested)) headerObject = nested->GetNestedHeader()->GetBusinessObject();
  }
  // The field code is looked up at the first header that is not null and then kept for the life of
  // the extension, which assumes that later headers have the same field codes. A null header
  // leaves the flag unset, so the next call tries again.
  if (!fLoadedHeaderFieldCodePricePrecision && !headerNull) {
    fLoadedHeaderFieldCodePricePrecision = true;
    fFldHeaderPricePrecision = IntfCast<IZtBusinessData>(headerObject.get())->GetFieldCode(u"PricePrecision");
  }
  // Code 0 covers two cases: no header has been seen yet, or the header has no PricePrecision
  // field.
  if (fFldHeaderPricePrecision == 0) return -1;
  // Reached only with a known field code, so an earlier call had a header; from then on the header
  // must be present.
  ZT_ASSERT(!headerNull);
  std::unique_ptr<TZtIntegerParameter> kind(NewObject<TZtIntegerParameter>());
  IntfCast<IZtBOFieldValueReader>(headerObject.get())->GetFieldValue(fFldHeaderPricePrecision, kind.get(), nullptr);
  return kind->AsInteger();
}

// Compares the entered total with unit price times quantity in units. Rows that are neither new
// nor updated, or in which none of the four fields has changed, pass without calculation, so old
// stored totals are not questioned.
bool TZtTotalPriceValidationExtension::FieldValidate(Integer code) {
  if (code != fFldTotalPrice) return true;
  IPtr<IZtBusinessObject> object = IntfCast<IZtBusinessObject>(BusinessObjectInterface());
  const TZtBusinessObjectStates state = object->GetState();
  if (!state.Contains(osNew) && !state.Contains(osUpdated)) return true;
  if (!object->IsFieldChange(fFldTotalPrice) && !object->IsFieldChange(fFldUnitPrice) &&
      !object->IsFieldChange(fFldUnitRate) && !object->IsFieldChange(fFldQuantity))
    return true;
  const double totalPrice = ReadFloat(fFldTotalPrice);
  const double unitPrice = ReadFloat(fFldUnitPrice);
  const double quantity = ReadFloat(fFldQuantity);
  const double unitRate = ReadFloat(fFldUnitRate);
  // Computed before the alternative price because it decides two things: whether the alternative
  // is asked for at all, and whether any total is accepted below.
  const bool unitPriceZero = CFxFloat::IsZero(unitPrice, fFldUnitPricePrecision);
  IPtr<IZtAlternativeTotalPrice> alternative;
  if (!unitPriceZero && Supports<IZtAlternativeTotalPrice>(BusinessObjectInterface(), alternative)) {
    const double price = IntfCast<IZtAlternativeTotalPriceValue>(BusinessObjectInterface())->GetAlternativeTotalPrice();
    // A match with the alternative price ends the check at once; a mismatch is not an error yet,
    // and the ordinary calculation still decides.
    if (CFxFloat::Equal2(price, totalPrice)) return true;
  }
  // With a zero unit price the total cannot be derived from it, so whatever total was entered is
  // accepted.
  if (unitPriceZero) return true;
  // Without a unit rate no expected price can be computed: nothing to check.
  if (unitRate == 0) return true;
  // The same rule as TZtUnitQuantityFieldInfo::GetPrecision: the decimals of the rate are taken
  // off the quantity precision.
  const Integer quantityDecimals = fFldQuantityPrecision - CFxFloat::DecimalPlacesCount(unitRate);
  // Example: quantity 12, rate 5 and quantityDecimals 3 give 2.4 units. At a unit price of 10 the
  // expected total is 24, so without header rounding an entered 24 passes and 25 is reported.
  const double unitQuantity = CFxFloat::RoundArithmetic(quantity / unitRate, quantityDecimals);
  double expected = unitPrice * unitQuantity;
  const Integer kind = HeaderPricePrecision();
  // Must come after the multiplication and before the comparison: the entered total is compared
  // with the price rounded the way the header asks for.
  if (kind != -1) expected = ZtRoundPriceByKind(expected, kind);
  if (CFxFloat::Equal(expected, totalPrice, fFldTotalPricePrecision)) return true;
  // Each number is formatted with the precision used in the calculation, so the user sees the
  // values that were compared. The quantity is shown in units, matching the unit text at the end.
  IntfCast<IZtBOValidationErrors>(BusinessObjectInterface())
      ->AddFieldError(fFldTotalPrice, SZtTotalPriceMessage,
                      {ZtFloatToGroupedText(totalPrice, 15, fFldTotalPricePrecision),
                       ZtFloatToGroupedText(unitPrice, 15, fFldUnitPricePrecision),
                       ZtFloatToGroupedText(quantity / unitRate, 15, quantityDecimals),
                       object->GetFieldValueAsString(u"QUnit")});
  return false;
}

// ===========================================================================
// Assign extension

TZtAssignExtension::TZtAssignExtension() : fAssignFuncs(TZtInterfaceList::New()) {}

// The order of adding is the order in which Assign and SaveRelatedObjectsFromAssign run the
// functions. Duplicate IDs are not refused here; FindAssignFunc returns the first one.
void TZtAssignExtension::AddAssignFunc(IZtBOAssignFunc* assignFunc) { fAssignFuncs->Add(assignFunc); }

Integer TZtAssignExtension::GetCount() { return fAssignFuncs->GetCount(); }

IPtr<IZtBOAssignFunc> TZtAssignExtension::GetAssignFunc(Integer index) {
  return IntfCast<IZtBOAssignFunc>(fAssignFuncs->GetItem(index).get());
}

IPtr<IZtBOAssignFunc> TZtAssignExtension::FindAssignFunc(const TGUID& id) {
  for (Integer i = 0; i < GetCount(); ++i) {
    IPtr<IZtBOAssignFunc> func = GetAssignFunc(i);
    if (func->GetID() == id) return func;
  }
  return nullptr;
}

// A null source is allowed: there is then nothing to take over, but the active functions still get
// AssignFrom with null and have to cope with it.
void TZtAssignExtension::Assign(IZtBusinessObject* source) {
  IPtr<IZtBOAssignExtension> sourceExtension;
  if (source) sourceExtension = IntfCast<IZtBOAssignExtension>(source);
  // Read once, so a function added while the loop runs does not take part in this assignment.
  const Integer count = GetCount();
  for (Integer i = 0; i < count; ++i) {
    IPtr<IZtBOAssignFunc> func = GetAssignFunc(i);
    if (sourceExtension) {
      // Functions of the two objects are matched by ID and not by position, so the objects may
      // have different sets. One without a counterpart keeps its own settings.
      if (IPtr<IZtBOAssignFunc> counterpart = sourceExtension->FindAssignFunc(func->GetID()))
        func->TakeOver(counterpart.get());
    }
    // Asked only after TakeOver, so anything the counterpart passed on already counts when it is
    // decided whether the function runs.
    if (func->GetActive()) func->AssignFrom(source);
  }
}

// Covers only the functions active at this moment, so a function deactivated after Assign is left
// out.
void TZtAssignExtension::SaveRelatedObjectsFromAssign() {
  for (Integer i = 0; i < GetCount(); ++i) {
    IPtr<IZtBOAssignFunc> func = GetAssignFunc(i);
    if (func->GetActive()) func->SaveRelatedObjects();
  }
}

// ===========================================================================
// CFxBOExt

IPtr<IZtBOFactoryExtension> CFxBOExt::CreatedAt(Integer fieldCode) {
  TZtBusinessFieldDescRecord r = ExtFieldRecord(fieldCode, u"CreatedAt$DATE", {fkPersistent, fkDataProtectionUnable},
                                                u"Vytvorené", u"Dátum a čas vytvorenia");
  r.DataType = dtDateTime;
  r.ShowTime = true;
  // Pairs the creating function with the description; the factory uses the first for each object
  // and the second for the class structure.
  return IPtr<IZtBOFactoryExtension>(
      NewObject<TZtFieldFactoryExtension>(&ZtNewFieldExtension<TZtCreatedAtExtension>, r));
}

IPtr<IZtBOFactoryExtension> CFxBOExt::CorrectedAt(Integer fieldCode) {
  TZtBusinessFieldDescRecord r = ExtFieldRecord(fieldCode, u"CorrectedAt$DATE",
                                                {fkPersistent, fkDataProtectionUnable}, u"Opravené",
                                                u"Dátum a čas poslednej opravy");
  r.DataType = dtDateTime;
  r.ShowTime = true;
  return IPtr<IZtBOFactoryExtension>(
      NewObject<TZtFieldFactoryExtension>(&ZtNewFieldExtension<TZtCorrectedAtExtension>, r));
}

IPtr<IZtBOFactoryExtension> CFxBOExt::CreatedBy(Integer fieldCode) {
  TZtBusinessFieldDescRecord r =
      ExtFieldRecord(fieldCode, u"CreatedBy_ID", {fkPersistent, fkObjectLink, fkNotUserEdit, fkDataProtectionUnable},
                     u"Vytvoril", u"Užívateľ, ktorý záznam vytvoril");
  // The class of the objects this link points to; the other description values do not tell it.
  r.CLSID = ZtUserClassID;
  return IPtr<IZtBOFactoryExtension>(
      NewObject<TZtFieldFactoryExtension>(&ZtNewFieldExtension<TZtCreatedByExtension>, r));
}

IPtr<IZtBOFactoryExtension> CFxBOExt::CorrectedBy(Integer fieldCode) {
  TZtBusinessFieldDescRecord r =
      ExtFieldRecord(fieldCode, u"CorrectedBy_ID", {fkPersistent, fkObjectLink, fkNotUserEdit, fkDataProtectionUnable},
                     u"Opravil", u"Užívateľ, ktorý záznam naposledy opravil");
  r.CLSID = ZtUserClassID;
  return IPtr<IZtBOFactoryExtension>(
      NewObject<TZtFieldFactoryExtension>(&ZtNewFieldExtension<TZtCorrectedByExtension>, r));
}

IPtr<IZtBOFactoryExtension> CFxBOExt::HashSHA1(Integer fieldCode) {
  // Base64 uses upper and lower case letters as different digits, so two hashes may differ in case
  // alone and the field must be case sensitive.
  TZtBusinessFieldDescRecord r = ExtFieldRecord(fieldCode, u"Hash", {fkPersistent, fkNotUserEdit, fkAnsiCaseSensitive},
                                                u"Hash", u"Hash (odtlačok) vypočítaný z dát objektu");
  r.DataType = dtString;
  // A SHA-1 digest has 20 bytes. Base64 writes each started group of 3 bytes as 4 characters: 7
  // groups, so 7 * 4 = 28.
  r.Size = 28;
  return IPtr<IZtBOFactoryExtension>(
      NewObject<TZtFieldFactoryExtension>(&ZtNewFieldExtension<TZtHashSHA1Extension>, r));
}

// All infos of an object share one extension. It is created and registered with the first info,
// and later calls find it through FindExtension.
void CFxBOExt::AddFieldInfo(IZtBusinessObject* object, IZtFieldInfo* field) {
  ZT_ASSERT(object != nullptr);
  IPtr<IInterface> found;
  IPtr<IZtFieldInfoExtension> extension;
  if (IntfCast<IZtBOExtensionQuery>(object)->FindExtension(IZtFieldInfoExtension::IID, found) && found)
    extension = IntfCast<IZtFieldInfoExtension>(found);
  if (!extension) {
    extension = IPtr<IZtFieldInfoExtension>(NewObject<TZtFieldInfoExtension>());
    IntfCast<IZtBOExtensionRegistry>(object)->AddExtension(extension.get());
  }
  extension->AddField(field);
}

// Null covers three cases: no object, an object without the extension, and an unknown name.
// GetFieldInfo turns each of them into the same assertion failure.
IPtr<IZtFieldInfo> CFxBOExt::FindFieldInfo(IZtBusinessObject* object, StringView fieldName) {
  IPtr<IZtFieldInfoExtension> extension;
  if (!object || !Supports<IZtFieldInfoExtension>(static_cast<IInterface*>(object), extension)) return nullptr;
  return extension->FindField(fieldName);
}

IPtr<IZtFieldInfo> CFxBOExt::GetFieldInfo(IZtBusinessObject* object, StringView fieldName) {
  IPtr<IZtFieldInfo> field = FindFieldInfo(object, fieldName);
  if (!field) rtl::AssertFailed(Format(u"Field info \"%s\" not found", {String(fieldName)}), __FILE__, __LINE__);
  return field;
}

IPtr<IZtFieldInfo> CFxBOExt::UnitQuantityField(IZtBusinessObject* object, StringView name, StringView unitRateField,
                                               StringView quantityField) {
  return IPtr<IZtFieldInfo>(NewObject<TZtUnitQuantityFieldInfo>(object, name, unitRateField, quantityField));
}

IPtr<IZtFieldInfo> CFxBOExt::UnitQuantityWithOutQuantityField(IZtBusinessObject* object, StringView name,
                                                              StringView unitRateField) {
  return IPtr<IZtFieldInfo>(NewObject<TZtUnitQuantityWithoutQuantityFieldInfo>(object, name, unitRateField));
}

// Only creates the extension. It takes no effect until the caller registers it with the object.
IPtr<IZtBOValidationExtension> CFxBOExt::IndivisibleQuantityValidation(
    IZtBusinessObject* object, StringView quantityField, StringView storeCardField, StringView qUnitField,
    StringView unitRateField, StringView rowTypeField, StringView validationMessage) {
  return IPtr<IZtBOValidationExtension>(NewObject<TZtIndivisibleQuantityValidationExtension>(
      object, quantityField, storeCardField, qUnitField, unitRateField, rowTypeField, validationMessage));
}

IPtr<IZtBOValidationExtension> CFxBOExt::TotalPriceValidation(IZtBusinessObject* object) {
  return IPtr<IZtBOValidationExtension>(NewObject<TZtTotalPriceValidationExtension>(object));
}

// Works like AddFieldInfo: the first function creates and registers the shared extension, and
// later ones join it in the order of the calls.
void CFxBOExt::AddAssignFunc(IZtBusinessObject* object, IZtBOAssignFunc* assignFunc) {
  ZT_ASSERT(object != nullptr);
  IPtr<IInterface> found;
  IPtr<IZtBOAssignExtension> extension;
  if (IntfCast<IZtBOExtensionQuery>(object)->FindExtension(IZtBOAssignExtension::IID, found))
    extension = IntfCast<IZtBOAssignExtension>(found.get());
  if (!extension) {
    extension = IPtr<IZtBOAssignExtension>(NewObject<TZtAssignExtension>());
    IntfCast<IZtBOExtensionRegistry>(object)->AddExtension(extension.get());
  }
  extension->AddAssignFunc(assignFunc);
}

}  // namespace zt
