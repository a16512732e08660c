// The repository as client code sees it: `TZtRepository`, a hierarchical
// store of keys (paths with "\" as separator; a path that begins with "\" is
// absolute) each holding named typed values. It stores nothing itself: every
// operation goes to a storage of the host (`IZtComStorage`, iZtStorage.h), a
// local one from the host's local-storage provider or object factory, or a
// remote one from the object factory.
//
// On top of the storage it keeps the current root and, as far as it knows,
// the current key's path, so that opening the key that is already current
// costs no storage call (the cache is never checked against the storage: a
// key another party changes leaves it as it is); it offers typed reads and
// writes over the storage's variants, and a text export of a key tree.
//
// The cache of the current key: "\" after setting the root and after
// CloseKey; it follows every successful OpenKey, ReadValuesEx/WriteValuesEx
// with StayIn and CloseStorage; a failed OpenKey, DeleteKey and MoveKey
// empty it (the next CurrentPath then asks the storage). It starts empty.
//
// Failures: the storage's own Boolean results and exceptions pass unchanged
// (only Close at destruction is silenced); reads convert with the variant
// conversions, which raise for values of another type. A repository belongs
// to one thread at a time.
#pragma once

#include <memory>

#include "base/lib/repos/iZtStorage.h"
#include "platform/rtl/RtlDateTime.h"

namespace zt {

// Refused replacement of a repository an owner already holds.
RTL_DECLARE_EXCEPTION(ERepositoryAlreadyAssigned, Exception)
inline constexpr char16_t SZtRepositoryAlreadyAssigned[] = u"RepositoryAlreadyAssigned";
inline constexpr char16_t SZtPointerMustBeNil[] = u"PointerMustBeNil";

struct TZtDataInfo {
  TZtStorageDataType DataType = ztUnknown;
  Integer DataSize = 0;
};

struct TZtKeyInfo {
  Integer NumSubKeys = 0;
  Integer MaxSubKeyLen = 0;
  Integer NumValues = 0;
  Integer MaxValueLen = 0;
  Integer MaxDataLen = 0;
};

// A repository path with a trailing "\" (unchanged when it has one).
String ZtKeyWithBackslash(StringView path);
// A repository path without a trailing "\".
String ZtKeyDropBackslash(StringView path);

class TZtRepository : public TObject {
 public:
  // An absent context is an assertion failure. The storage comes from
  // NewStorage and is opened with the machine and user name of the process.
  TZtRepository(IZtApplicationContext* appContext, bool useLocalStorage);
  // Closes the storage (silently) and hands a local storage back to its
  // provider.
  ~TZtRepository() override;

  // The storage for this repository (the repository's NewStorage): a local
  // one from the provider, else from the object factory; a remote one from
  // the object factory.
  virtual IPtr<IZtComStorage> NewStorage();

  IZtComStorage* Storage() const { return fStorage.get(); }
  String FileName();
  String CurrentUser();
  String CurrentMachine();
  String CurrentPath();
  TZtRootKey RootKey() const { return fCachedRoot; }
  void SetRootKey(TZtRootKey value);

  bool OpenKey(const String& key, bool canCreate);
  void CloseKey();
  bool CloseStorage();
  bool CreateKey(const String& key);
  bool KeyExists(const String& key);
  bool HasSubKeys();
  bool LoadKey(const String& fileName);
  bool SaveKey(const String& fileName);
  bool UnLockKey();
  bool DeleteKey(const String& key);
  bool MoveKey(const String& oldName, const String& newName, bool deleteOld);
  bool RenameKey(const String& oldName, const String& newName);
  bool LockKey(bool& wasUnLocked);
  void GetKeyNames(TStrings* strings);
  void GetValueNames(TStrings* strings);
  bool GetKeyInfo(TZtKeyInfo& value);
  bool GetDataInfo(const String& valueName, TZtDataInfo& value);
  Integer GetDataSize(const String& valueName);
  TZtStorageDataType GetDataType(const String& valueName);
  bool ValueExists(const String& name);
  bool DeleteValue(const String& name);
  bool RenameValue(const String& oldName, const String& newName);

  bool ReadBool(const String& name);
  Currency ReadCurrency(const String& name);
  TDateTime ReadDate(const String& name);
  TDateTime ReadDateTime(const String& name);
  TDateTime ReadTime(const String& name);
  double ReadFloat(const String& name);
  Integer ReadInteger(const String& name);
  String ReadString(const String& name);
  void WriteBool(const String& name, bool value);
  void WriteCurrency(const String& name, Currency value);
  void WriteDate(const String& name, TDateTime value);
  void WriteDateTime(const String& name, TDateTime value);
  void WriteTime(const String& name, TDateTime value);
  void WriteFloat(const String& name, double value);
  void WriteInteger(const String& name, Integer value);
  void WriteString(const String& name, const String& value);
  // The bytes as a zero-based byte array (nothing for a negative size).
  void WriteBinaryData(const String& name, const void* value, Integer size);
  // `buffer` must be nil (ZtError 1800 "PointerMustBeNil" otherwise). For a
  // stored array: a new buffer of its bytes in `buffer` (free it with
  // delete[] of the Byte pointer) and its size; otherwise 0 and nil.
  Integer ReadBinaryData(const String& name, void*& buffer);

  void ReadValues(const String& names, Variant& values);
  void WriteValues(const String& names, const Variant& values);
  bool ReadValuesEx(const String& key, bool canCreate, bool stayIn, const String& names, Variant& values);
  bool WriteValuesEx(const String& key, bool canCreate, bool stayIn, const String& names, const Variant& values);

  // The current key's tree as text, written to the file in code page 1250
  // (also when the export fails halfway, before the failure passes on); the
  // current key is opened again afterwards.
  bool SaveKeyToText(const String& fileName);

 private:
  void FollowKey(const String& key);
  void ExportKey(const String& key, TStrings* lines);

  IPtr<IZtComStorage> fStorage;
  TZtRootKey fCachedRoot = ROOT;
  String fCachedKey;
  IPtr<IZtApplicationContext> fAppContext;
  bool fUseLocalStorage;
};

}  // namespace zt
