/*
 * Ties an object to a repository key and moves its state between memory and that key. Opening runs
 * from Open through OpenParams and SetTypeOpen to Refresh and DoRefresh; when the streamed class
 * finds no key, its DoRefresh calls Close and the open reports false. Writing ends in Flush,
 * called directly or by the outermost EndUpdate. The base class stores its parameters as separate
 * values, the streamed class the whole object as one. Both work through a shared repository that
 * is released when its hold count returns to zero.
 */
#include "base/lib/Core/uDescriptors.h"

#include "base/lib/Core/uNonNativeClient.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/rtl/RtlTypInfo.h"
#include "zt/zrl/uError.h"

namespace zt {

TZtCustomDescriptor::TZtCustomDescriptor(IZtApplicationContext* appContext)
    : fParams(std::make_unique<TZtParameters>()), fAppContext(appContext) {
  ZT_ASSERT(appContext != nullptr);
}

TZtCustomDescriptor::~TZtCustomDescriptor() = default;

TZtRepository* TZtCustomDescriptor::GetRepository() {
  if (!fRepository) {
    fRepository = std::make_unique<TZtRepository>(fAppContext.get(), UseLocalStorage());
    // Making the repository counts as the first hold. With nested brackets the count goes 0, 1, 2,
    // then back to 1 and 0, where EndRepository frees it. A call made outside any bracket leaves
    // its hold in place, so later brackets do not free the repository.
    ++fRepositoryCount;
  }
  // Set on every call because users of the shared repository, such as Delete, may have moved it to
  // another root.
  fRepository->SetRootKey(fDefaultRoot);
  return fRepository.get();
}

bool TZtCustomDescriptor::BeginRepository() {
  // GetRepository counts the hold itself when it makes the repository, so only the other branch
  // adds one here.
  if (fRepository)
    ++fRepositoryCount;
  else
    GetRepository();
  return true;
}

void TZtCustomDescriptor::EndRepository() {
  if (fRepositoryCount <= 0) return;
  if (--fRepositoryCount == 0) fRepository.reset();
}

bool TZtCustomDescriptor::SetTypeOpen(TZtTypeOpen typeOpen) {
  fTypeOpen = typeOpen;
  if (typeOpen == toWriteOnly && SupportsNonNativeClient() && CFxNonNativeClient::IsNonNativeClient())
    throw Exception(Format(SZtDescriptorNoNonNativeWrite, {ClassName()}));
  // Must precede Refresh, which can call Close and turn the flag back to false; that final value
  // is the result. Modes other than read-only skip the refresh and so do not load the stored data.
  fIsOpen = !fDefaultKey.empty();
  if (fIsOpen && typeOpen == toReadOnly) Refresh();
  return fIsOpen;
}

bool TZtCustomDescriptor::OpenParams(TZtTypeOpen typeOpen, TZtRootKey defaultRoot, const String& defaultKey) {
  fDefaultRoot = defaultRoot;
  fDefaultKey = defaultKey;
  try {
    return SetTypeOpen(typeOpen);
  } catch (const ZtError& e) {
    // Passed on unchanged so that callers can still recognise this code; other errors are wrapped
    // as 1805 with the key and the original message.
    if (e.ErrorCode() == 1711) throw;
    throw ZtError::Create(1805, Format(SZtCannotOpenDescriptorKey, {defaultKey, e.Message()}), esFatal);
  } catch (const Exception& e) {
    throw ZtError::ConvertTo(e, 1805, Format(SZtCannotOpenDescriptorKey, {defaultKey, e.Message()}), esFatal);
  }
}

// Leaves the repository and its hold count alone, since DoRefresh and Flush call this from inside
// a bracket.
void TZtCustomDescriptor::Close() {
  fDefaultRoot = ROOT;
  fDefaultKey.clear();
  fIsOpen = false;
  fParams->Clear();
}

void TZtCustomDescriptor::BeginUpdate() {
  if (fTypeOpen == toReadOnly) throw ZtError::Create(1801, SZtTypeOpenInBeginUpdate, esFatal);
  ++fUpdateCount;
}

void TZtCustomDescriptor::EndUpdate() {
  if (fTypeOpen == toReadOnly) throw ZtError::Create(1802, SZtTypeOpenInEndUpdate, esFatal);
  if (fUpdateCount <= 0) return;
  // Only the outermost call writes: after two BeginUpdate calls the first EndUpdate goes from 2 to
  // 1 and the second from 1 to 0, which flushes. A surplus call has already returned above.
  if (--fUpdateCount == 0) {
    TZtRepositoryBracket bracket(this);
    Flush();
  }
}

void TZtCustomDescriptor::Refresh() {
  if (!SupportsNonNativeClient() || !CFxNonNativeClient::IsNonNativeClient()) {
    DoRefresh();
    return;
  }
  ZT_ASSERT_MSG(fDefaultRoot == ROOT, SZtDescriptorNonNativeNeedsRoot);
  if (!fDefaultKey.empty() && fDefaultKey[0] == u'\\') {
    // With language EN, the key \DEFROLLS\X becomes \LANG\EN\DEFROLLS\X. When that key exists it
    // replaces fDefaultKey, so later work on this open descriptor uses it too; otherwise the
    // original key is read.
    const String languageKey = u"\\LANG\\" + CFxNonNativeClient::ClientLanguage() + fDefaultKey;
    TZtRepositoryBracket bracket(this);
    if (GetRepository()->KeyExists(languageKey)) fDefaultKey = languageKey;
  }
  DoRefresh();
}

void TZtCustomDescriptor::Flush() {
  if (fParams->Count() == 0) return;
  TZtRepositoryBracket bracket(this);
  String names;
  const Integer count = fParams->Count();
  Variant values = VarArrayCreate(0, count, varVariant);
  for (Integer i = 0; i < count; ++i) {
    TZtParameter* p = fParams->GetParam(i);
    // Every name gets a semicolon, the last one included, so A and B give "A;B;". Names and values
    // are matched by position, which is why both are filled in the same loop.
    names += p->Name() + u";";
    Variant v;
    switch (p->DataType()) {
      case dtString: v = Variant::FromOleStr(p->AsString()); break;
      case dtInteger: v = Variant(p->AsInteger()); break;
      case dtBoolean: v = Variant(p->AsBoolean()); break;
      case dtFloat: v = Variant(p->AsFloat()); break;
      case dtCurrency: v = Variant(p->AsCurrency()); break;
      case dtDateTime: v = Variant::FromDate(p->AsDateTime()); break;
      default: v = p->AsVariant(); break;
    }
    VarArrayPut(values, v, i);
  }
  TZtRepository* repository = GetRepository();
  repository->SetRootKey(fDefaultRoot);
  repository->WriteValuesEx(fDefaultKey, true, true, names, values);
}

// Parameters are added as the properties are walked, so an exception leaves those made before it
// in the crate.
void TZtCustomDescriptor::ExportProperties(TZtParameters* crate) {
  if (!crate) throw EDescriptorParamIsNil(String(SZtCrateIsNil));
  for (PPropInfo prop : GetPropList(this)) {
    const String& name = prop->Name;
    switch (prop->PropType->Kind) {
      case tkInteger:
        crate->NewFromDataType(dtInteger, name)->SetAsInteger(Integer(GetOrdProp(this, prop)));
        break;
      case tkChar:
      case tkWChar:
        crate->NewFromDataType(dtString, name)->SetAsString(String(1, Char(GetOrdProp(this, prop))));
        break;
      case tkString:
      case tkLString:
      case tkWString:
      case tkUString:
        crate->NewFromDataType(dtString, name)->SetAsString(GetStrProp(this, prop));
        break;
      case tkEnumeration:
        // A bool property also has the kind tkEnumeration, so its type is checked to export it as
        // a Boolean and not as the name of its value.
        if (prop->PropType == TypeInfo<bool>())
          crate->NewFromDataType(dtBoolean, name)->SetAsBoolean(GetOrdProp(this, prop) != 0);
        else
          crate->NewFromDataType(dtString, name)->SetAsString(GetEnumProp(this, prop));
        break;
      case tkFloat:
        crate->NewFromDataType(dtFloat, name)->SetAsFloat(GetFloatProp(this, prop));
        break;
      case tkClass: {
        TObject* object = GetObjectProp(this, prop);
        if (!object) throw EDescriptorObjectDataTypeIsNil(Format(SZtObjectPropertyIsNil, {name}));
        // Two kinds of object can be exported: string lists as their text and parameters as bytes.
        // A nil object raises instead of being left out.
        if (auto* strings = dynamic_cast<TStrings*>(object)) {
          crate->NewFromDataType(dtString, name)->SetAsString(strings->Text());
        } else if (auto* param = dynamic_cast<TZtParameter*>(object)) {
          crate->NewFromDataType(dtVarBytes, name)->SetAsBytes(param->SaveToBytes());
        } else {
          throw EDescriptorUnsupportedObjectDataType(Format(SZtObjectPropertyUnsupported, {object->ClassName(), name}));
        }
        break;
      }
      default: throw EDescriptorUnsuportedDataType(Format(SZtPropertyUnsupported, {name}));
    }
  }
}

// ---------------------------------------------------------------------------

void TZtVersionStreamedDescriptor::ReadData(TZtReader* reader) {
  TZtCustomDescriptor::ReadData(reader);
  // Descendants call this before reading their own fields, so ReadVersion is set by the time they
  // branch on it.
  fReadVersion = reader->ReadInteger();
}

void TZtVersionStreamedDescriptor::WriteData(TZtWriter* writer) {
  TZtCustomDescriptor::WriteData(writer);
  // Writes the class's current version, not the one read, so storing an old record again upgrades
  // it.
  writer->WriteInteger(GetVersion());
}

void TZtVersionStreamedDescriptor::DoRefresh() {
  TZtCustomDescriptor::DoRefresh();
  TZtRepositoryBracket bracket(this);
  Variant values;
  if (GetRepository()->ReadValuesEx(fDefaultKey, false, false, u"Data", values)) {
    // The stream is the first element of the array. Comparing the bounds keeps an empty array from
    // being indexed; it then counts as no data and leads to ClearData.
    const Variant data = values.IsArray() && values.VarType() == (varArray | varVariant) &&
                                 VarArrayHighBound(values, 1) >= VarArrayLowBound(values, 1)
                             ? VarArrayGet(values, VarArrayLowBound(values, 1))
                             : Variant();
    if (data.IsArray())
      LoadFromVariant(data);
    else
      ClearData();
  } else {
    // Clears fIsOpen, which is how a missing key reaches the callers of SetTypeOpen and Open.
    Close();
  }
}

// Replaces the base Flush without calling it, so Params are not stored by streamed descriptors.
void TZtVersionStreamedDescriptor::Flush() {
  TZtRepositoryBracket bracket(this);
  const Variant values = VarArrayOf({SaveToVariant()});
  if (!GetRepository()->WriteValuesEx(fDefaultKey, true, false, u"Data", values)) Close();
}

bool TZtVersionStreamedDescriptor::Open(const String& id, TZtTypeOpen typeOpen) {
  // Set before opening, so the identifier is already in place while DoRefresh loads the data.
  fID = id;
  const bool result = OpenParams(typeOpen, GetDefaultRootKey(), ZtKeyWithBackslash(GetDescriptorKey()) + id);
  if (!result) fID.clear();
  return result;
}

bool TZtVersionStreamedDescriptor::Delete(const String& id) {
  TZtRepositoryBracket bracket(this);
  TZtRepository* repository = GetRepository();
  // The descriptor may never have been opened, or have been opened at another root, so the class's
  // default root is set explicitly. The key is built just as in Open and does not depend on
  // fDefaultKey.
  repository->SetRootKey(GetDefaultRootKey());
  return repository->DeleteKey(ZtKeyWithBackslash(GetDescriptorKey()) + id);
}

void InitializeDescriptors() {
  // Setting ID through this property changes fID only; the key that is open stays the same.
  RegisterPublishedClass<TZtVersionStreamedDescriptor, TZtPersistent>().Property(
      u"ID", [](TZtVersionStreamedDescriptor* d) { return d->ID(); },
      [](TZtVersionStreamedDescriptor* d, const String& v) { d->SetID(v); });
}

}  // namespace zt
