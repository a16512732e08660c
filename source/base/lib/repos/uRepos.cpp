/*
 * Forwards key and value operations to one host storage object, which the constructor obtains and
 * opens and the destructor closes. Beside it runs a cached path of the current key, updated once
 * the storage has answered; an empty cache means that the path is unknown, while "\" means the
 * root. Typed reads and writes convert to and from variants on the way through. The text export is
 * built on these same methods and walks the tree by opening one key after another, so it moves the
 * shared current key and has to put it back.
 */
#include "base/lib/repos/uRepos.h"

#include "base/lib/Core/Backend.Types.h"
#include "base/lib/Core/uCoreFunc.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlFloat.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlStringList.h"
#include "zt/zrl/iZRLBuffers.h"
#include "zt/zrl/iZRLEncodings.h"
#include "zt/zrl/iZRLSystem.h"
#include "zt/zrl/uError.h"

namespace zt {

namespace {

// The type prefixes of the text export, by storage type code.
const char16_t* const kTypePrefixes[ZtStorageDataTypeCount] = {
    u"unknown:", u"currency:", u"binary:", u"boolean:", u"datetime:", u"float:", u"integer:", u"ansi:", u""};

}  // namespace

// An empty path becomes "\", the root.
String ZtKeyWithBackslash(StringView path) {
  String out(path);
  if (out.empty() || out.back() != u'\\') out += u'\\';
  return out;
}

// At most one separator is removed, so "\A\" gives "\A" and the root "\" gives an empty text.
String ZtKeyDropBackslash(StringView path) {
  if (!path.empty() && path.back() == u'\\') path.remove_suffix(1);
  return String(path);
}

// ---------------------------------------------------------------------------

TZtRepository::TZtRepository(IZtApplicationContext* appContext, bool useLocalStorage)
    : fAppContext(appContext), fUseLocalStorage(useLocalStorage) {
  ZT_ASSERT(appContext != nullptr);
  // NewStorage reads the context and the local flag, so both must be set before this call; the
  // initialiser list does that.
  fStorage = NewStorage();
  if (fStorage) fStorage->Open(ZRLSystem::GetMachineName(), ZRLSystem::GetUserName());
}

TZtRepository::~TZtRepository() {
  if (!fStorage) return;
  // Close and the hand-back have separate try blocks, so a Close that raises does not keep a local
  // storage from going back to its provider. The reference is dropped last because ReleaseStorage
  // still needs the object.
  try {
    fStorage->Close();
  } catch (...) {
  }
  if (fUseLocalStorage) {
    try {
      const IPtr<IZtLocalStorageACe> local = IntfCast<IZtLocalStorageACe>(fAppContext);
      if (const IPtr<IZtLocalStorageProvider> provider = local->GetProvider()) provider->ReleaseStorage(fStorage.get());
    } catch (...) {
      // Nothing is raised out of a destructor.
    }
  }
  fStorage.Reset();
}

IPtr<IZtComStorage> TZtRepository::NewStorage() {
  if (fUseLocalStorage) {
    const IPtr<IZtLocalStorageACe> local = IntfCast<IZtLocalStorageACe>(fAppContext);
    IPtr<IZtComStorage> storage;
    if (const IPtr<IZtLocalStorageProvider> provider = local->GetProvider()) storage = provider->GetStorage();
    // An absent provider and a provider that gives nothing end the same way: the object factory
    // makes the local storage.
    if (storage) return storage;
    const IPtr<IZtObjectFactoryACe> factory = IntfCast<IZtObjectFactoryACe>(fAppContext);
    return IntfCast<IZtComStorage>(factory->CreateObject(CLSID_ZtLocalStorage));
  }
  const IPtr<IZtObjectFactoryACe> factory = IntfCast<IZtObjectFactoryACe>(fAppContext);
  const IPtr<IZtRemoteStorage> remote = IntfCast<IZtRemoteStorage>(factory->CreateObject(CLSID_ZtRemoteStorage));
  return IntfCast<IZtComStorage>(remote);
}

String TZtRepository::FileName() { return fStorage->Get_FileName(); }
String TZtRepository::CurrentUser() { return fStorage->Get_CurrentUser(); }
String TZtRepository::CurrentMachine() { return fStorage->Get_CurrentMachine(); }

String TZtRepository::CurrentPath() {
  // The path is fetched once and then kept, until a method empties the cache again.
  if (fCachedKey.empty()) fCachedKey = fStorage->Get_CurrentPath();
  return fCachedKey;
}

void TZtRepository::SetRootKey(TZtRootKey value) {
  // The storage goes first: if it raises, the cached root and key stay as they were.
  fStorage->Set_RootKey(value);
  fCachedRoot = value;
  fCachedKey = u"\\";
}

// Repeats on the cached path the move the storage has just made, so call it only after a success.
// An absolute key replaces the path; a relative one is appended, so "B\C" opened at "\A" gives
// "\A\B\C".
void TZtRepository::FollowKey(const String& key) {
  if (!key.empty() && key[0] == u'\\')
    fCachedKey = key;
  else if (fCachedKey.empty())
    fCachedKey = u"\\" + key;
  else
    fCachedKey = ZtKeyWithBackslash(fCachedKey) + key;
}

bool TZtRepository::OpenKey(const String& key, bool canCreate) {
  // The comparison is plain text against the cached absolute path: with "\A" current, opening "\A"
  // again skips the storage, while any other spelling goes through to it.
  if (key == fCachedKey) return true;
  if (fStorage->OpenKey(key, canCreate)) {
    FollowKey(key);
    return true;
  }
  fCachedKey.clear();
  return false;
}

void TZtRepository::CloseKey() {
  if (fCachedKey == u"\\") return;
  fStorage->CloseKey();
  fCachedKey = u"\\";
}

bool TZtRepository::CloseStorage() {
  // At the known root the storage is not called and the result is true, whereas the storage itself
  // answers False at its top.
  if (fCachedKey == u"\\") return true;
  const bool result = fStorage->CloseStorage();
  const String last = ZtCutLastToken(fCachedKey, u"\\");
  // The remaining path is kept with a trailing separator. FollowKey adds none where one stands, so
  // "\A\" followed by "B" becomes "\A\B".
  if (last.empty())
    fCachedKey = u"\\";
  else
    fCachedKey = ZtKeyWithBackslash(fCachedKey);
  return result;
}

// The calls in this group leave the cached path alone; a storage call that moves the current key
// must update or empty the cache instead.
bool TZtRepository::CreateKey(const String& key) { return fStorage->CreateKey(key); }
bool TZtRepository::KeyExists(const String& key) { return fStorage->KeyExists(key); }
bool TZtRepository::HasSubKeys() { return fStorage->HasSubKeys(); }
bool TZtRepository::LoadKey(const String& fileName) { return fStorage->LoadKey(fileName); }
bool TZtRepository::SaveKey(const String& fileName) { return fStorage->SaveKey(fileName); }
bool TZtRepository::UnLockKey() { return fStorage->UnLockKey(); }

bool TZtRepository::DeleteKey(const String& key) {
  const bool result = fStorage->DeleteKey(key);
  // The deleted key may be the current one or lie above it, so the cached path is dropped whatever
  // the result.
  fCachedKey.clear();
  return result;
}

bool TZtRepository::MoveKey(const String& oldName, const String& newName, bool deleteOld) {
  const bool result = fStorage->MoveKey(oldName, newName, deleteOld);
  fCachedKey.clear();
  return result;
}

bool TZtRepository::RenameKey(const String& oldName, const String& newName) {
  // Only a sub-key of the current key is renamed, so the current key's own path, and with it the
  // cache, stays valid.
  return fStorage->RenameStorage(oldName, newName);
}

bool TZtRepository::LockKey(bool& wasUnLocked) { return fStorage->LockKey(wasUnLocked); }
void TZtRepository::GetKeyNames(TStrings* strings) { fStorage->GetKeyNames(strings); }
void TZtRepository::GetValueNames(TStrings* strings) { fStorage->GetValueNames(strings); }

bool TZtRepository::GetKeyInfo(TZtKeyInfo& value) {
  Variant info;
  // On False the caller's record keeps its old contents. The indexes below follow the field order
  // of TZtKeyInfo, which the storage fills from 0 to 4.
  if (!fStorage->GetKeyInfo(info)) return false;
  value.NumSubKeys = VarArrayGet(info, 0).AsInteger();
  value.MaxSubKeyLen = VarArrayGet(info, 1).AsInteger();
  value.NumValues = VarArrayGet(info, 2).AsInteger();
  value.MaxValueLen = VarArrayGet(info, 3).AsInteger();
  value.MaxDataLen = VarArrayGet(info, 4).AsInteger();
  return true;
}

bool TZtRepository::GetDataInfo(const String& valueName, TZtDataInfo& value) {
  Variant info;
  if (!fStorage->GetDataInfo(valueName, info)) return false;
  // The cast does not check the range, so a caller that indexes a table by this type must do so
  // itself.
  value.DataType = TZtStorageDataType(VarArrayGet(info, 0).AsInteger());
  value.DataSize = VarArrayGet(info, 1).AsInteger();
  return true;
}

Integer TZtRepository::GetDataSize(const String& valueName) { return fStorage->GetDataSize(valueName); }
TZtStorageDataType TZtRepository::GetDataType(const String& valueName) { return fStorage->GetDataType(valueName); }
bool TZtRepository::ValueExists(const String& name) { return fStorage->ValueExists(name); }
bool TZtRepository::DeleteValue(const String& name) { return fStorage->DeleteValue(name); }
bool TZtRepository::RenameValue(const String& oldName, const String& newName) {
  return fStorage->RenameValue(oldName, newName);
}

// --- typed values --------------------------------------------------------------------

bool TZtRepository::ReadBool(const String& name) { return fStorage->ReadData(name).AsBoolean(); }
Currency TZtRepository::ReadCurrency(const String& name) { return fStorage->ReadData(name).AsCurrency(); }
// The three date reads return the stored number whole; neither the day nor the time part is cut
// off.
TDateTime TZtRepository::ReadDate(const String& name) { return fStorage->ReadData(name).AsDouble(); }
TDateTime TZtRepository::ReadDateTime(const String& name) { return fStorage->ReadData(name).AsDouble(); }
TDateTime TZtRepository::ReadTime(const String& name) { return fStorage->ReadData(name).AsDouble(); }
double TZtRepository::ReadFloat(const String& name) { return fStorage->ReadData(name).AsDouble(); }
Integer TZtRepository::ReadInteger(const String& name) { return fStorage->ReadData(name).AsInteger(); }
String TZtRepository::ReadString(const String& name) { return fStorage->ReadData(name).AsString(); }

void TZtRepository::WriteBool(const String& name, bool value) { fStorage->WriteData(name, Variant(value)); }
void TZtRepository::WriteCurrency(const String& name, Currency value) { fStorage->WriteData(name, Variant(value)); }
void TZtRepository::WriteDate(const String& name, TDateTime value) {
  // FromDate marks the variant as a date; the plain double variant that WriteFloat uses would lose
  // that distinction.
  fStorage->WriteData(name, Variant::FromDate(value));
}
void TZtRepository::WriteDateTime(const String& name, TDateTime value) {
  fStorage->WriteData(name, Variant::FromDate(value));
}
void TZtRepository::WriteTime(const String& name, TDateTime value) {
  fStorage->WriteData(name, Variant::FromDate(value));
}
void TZtRepository::WriteFloat(const String& name, double value) { fStorage->WriteData(name, Variant(value)); }
void TZtRepository::WriteInteger(const String& name, Integer value) { fStorage->WriteData(name, Variant(value)); }
void TZtRepository::WriteString(const String& name, const String& value) {
  fStorage->WriteData(name, Variant::FromOleStr(value));
}

void TZtRepository::WriteBinaryData(const String& name, const void* value, Integer size) {
  // A zero size is accepted even with a null pointer and stores an empty array; a null pointer
  // with a positive size writes nothing.
  if (size < 0 || (size > 0 && !value)) return;
  fStorage->WriteData(name, Variant::FromBytes(static_cast<const Byte*>(value), size_t(size)));
}

Integer TZtRepository::ReadBinaryData(const String& name, void*& buffer) {
  // The pointer is overwritten below, so a buffer still held in it would be lost to its owner.
  if (buffer) throw ZtError::Create(1800, SZtPointerMustBeNil, esFatal);
  const Variant data = fStorage->ReadData(name);
  if (!data.IsArray()) return 0;
  // Arrays are stored zero-based: a high bound of 3 means 4 bytes, and the -1 of an empty array
  // means 0.
  const Integer size = VarArrayHighBound(data, 1) + 1;
  if (size <= 0) return 0;
  Byte* bytes = new Byte[size_t(size)];
  // A byte array is copied in one block. Other arrays are converted element by element and keep
  // just the low byte, so 300 becomes 44; a conversion may raise, hence the cleanup there.
  if (data.VarType() == (varArray | varByte)) {
    const std::span<const Byte> view = data.BytesView();
    std::copy(view.begin(), view.begin() + size, bytes);
  } else {
    try {
      for (Integer i = 0; i < size; ++i) bytes[i] = Byte(VarArrayGet(data, VarArrayLowBound(data, 1) + i).AsInteger());
    } catch (...) {
      delete[] bytes;
      throw;
    }
  }
  // Assigned last, so that after an exception the caller's pointer is still nil and there is
  // nothing to free.
  buffer = bytes;
  return size;
}

void TZtRepository::ReadValues(const String& names, Variant& values) { fStorage->ReadValues(names, values); }
void TZtRepository::WriteValues(const String& names, const Variant& values) { fStorage->WriteValues(names, values); }

bool TZtRepository::ReadValuesEx(const String& key, bool canCreate, bool stayIn, const String& names,
                                 Variant& values) {
  const bool result = fStorage->ReadValuesEx(key, canCreate, stayIn, names, values);
  // Without stayIn the storage returns to its earlier current key, so the cache must not move
  // either.
  if (result && stayIn) FollowKey(key);
  return result;
}

bool TZtRepository::WriteValuesEx(const String& key, bool canCreate, bool stayIn, const String& names,
                                  const Variant& values) {
  const bool result = fStorage->WriteValuesEx(key, canCreate, stayIn, names, values);
  if (result && stayIn) FollowKey(key);
  return result;
}

// --- text export -------------------------------------------------------------------------

void TZtRepository::ExportKey(const String& key, TStrings* lines) {
  // CurrentPath is absolute, so the key can be reopened at the end from wherever the recursion has
  // led.
  const String remembered = CurrentPath();
  OpenKey(key, false);
  lines->Add(Format(u"[%s]", {key}));
  TStringList names;
  GetValueNames(&names);
  for (Integer i = 0; i < names.Count(); ++i) {
    const String name = names.Strings(i);
    const TZtStorageDataType type = GetDataType(name);
    String text;
    switch (type) {
      case ztCurrency: text = CurrToStr(ReadCurrency(name)); break;
      case ztBinary: {
        void* buffer = nullptr;
        const Integer size = ReadBinaryData(name, buffer);
        // Takes over the new[] buffer, so it is freed even if the conversion raises; when nothing
        // was read it holds null with size 0.
        std::unique_ptr<Byte[]> owned(static_cast<Byte*>(buffer));
        text = ZRLBuffer::BinToHex(owned.get(), size);
        break;
      }
      case ztBoolean: text = ReadBool(name) ? u"True" : u"False"; break;
      case ztDateTime: text = CFxDate::DateToStr(ReadDateTime(name)); break;
      case ztFloat: text = FloatToStr(ReadFloat(name)); break;
      case ztInteger: text = IntToStr(ReadInteger(name)); break;
      // Both text types are quoted and differ only in the prefix: the value abc of N gives
      // N=ansi:"abc" or N="abc", while the integer 5 gives N=integer:5.
      case ztAnsiString:
      case ztString: text = u"\"" + ReadString(name) + u"\""; break;
      default: break;
    }
    // The code comes from the storage and may lie outside the table: 12 would give "unknown:" with
    // an empty text.
    const Integer code = Integer(type);
    const String prefix = code >= 0 && code < ZtStorageDataTypeCount ? kTypePrefixes[code] : u"unknown:";
    lines->Add(Format(u"%s=%s%s", {name, prefix, text}));
  }
  lines->Add(u"\r\n");
  TStringList subKeys;
  // The sub-key names are collected in full before the first recursion, because each recursive
  // call opens other keys. The full path is passed down for the same reason: "\A" with sub-key "B"
  // exports "\A\B".
  GetKeyNames(&subKeys);
  for (Integer i = 0; i < subKeys.Count(); ++i) ExportKey(Format(u"%s\\%s", {key, subKeys.Strings(i)}), lines);
  OpenKey(remembered, false);
}

bool TZtRepository::SaveKeyToText(const String& fileName) {
  const String remembered = CurrentPath();
  TStringList lines;
  try {
    // All lines are gathered in memory first, and the file is touched only after the whole tree
    // has been read.
    ExportKey(remembered, &lines);
  } catch (...) {
    // A failed export writes nothing: the file stays as it was.
    OpenKey(remembered, false);
    throw;
  }
  lines.SaveToFile(fileName, ZtAnsiEncoding);
  // ExportKey has normally reopened this key already; the cache then matches and the call costs no
  // storage access.
  OpenKey(remembered, false);
  return true;
}

}  // namespace zt
