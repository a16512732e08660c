// The host's repository storage as the framework reaches it: the storage
// interface `IZtComStorage`, the enumerations and records of its values, the
// host's local-storage extension with its provider, and the class
// identifiers under which the host's object factory makes a local or a
// remote storage. The host implements all of them; the framework only calls
// them (the repository `TZtRepository`, the repository commands).
//
// What a storage does, as the framework relies on it: it keeps a current
// root and a current key per storage object. Paths use "\" as separator; a
// path beginning with "\" is absolute (within the current root), any other
// path is relative to the current key. `OpenKey` makes the key current
// (creating the missing keys when asked) and leaves the current key as it
// was when it fails; `Get_CurrentPath` gives the absolute path of the
// current key in the form `OpenKey` accepts back ("\" for the root).
// Values are exchanged as variants; `GetDataType` gives the codes of
// `TZtStorageDataType`; `ReadData` of a binary value gives a zero-based byte
// array and of a missing value the empty variant. `GetKeyInfo` fills a
// variant array of the five `TZtKeyInfo` counts and `GetDataInfo` one of the
// value's type code and size. `ReadValues`/`WriteValues` take the value
// names as one text, separated by ";" (empty names are skipped), and the
// values as a variant array holding, from its low bound on, one element per
// name.
#pragma once

#include "platform/rtl/RtlGuid.h"
#include "platform/rtl/RtlInterface.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/rtl/RtlTypes.h"
#include "platform/rtl/RtlVariant.h"
#include "zt/zrl/iAppContext.h"

namespace zt {

using namespace rtl;

// The root a storage works in; the ordinal travels on the wire.
enum TZtRootKey : Byte {
  ROOT = 0,
  CURRENT_USER = 1,
  CURRENT_MACHINE = 2,
  CLASSES_ROOT = 3,
};
inline constexpr Integer ZtRootKeyCount = 4;

// How a descriptor is opened.
enum TZtTypeOpen : Byte {
  toReadOnly = 0,
  toWriteOnly = 1,
};

// The type code of a stored value.
enum TZtStorageDataType : Byte {
  ztUnknown = 0,
  ztCurrency = 1,
  ztBinary = 2,
  ztBoolean = 3,
  ztDateTime = 4,
  ztFloat = 5,
  ztInteger = 6,
  ztAnsiString = 7,
  ztString = 8,
};
inline constexpr Integer ZtStorageDataTypeCount = 9;

struct IZtComStorage : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{6F6DC081-1FF4-11D1-8D57-B4B12E3D801B}");

  // Starts a use of the storage for the machine and user (the roots
  // CURRENT_MACHINE and CURRENT_USER are theirs); Close ends it.
  virtual void Open(const String& machineName, const String& userName) = 0;
  virtual void Close() = 0;

  virtual String Get_Id() = 0;
  virtual String Get_FileName() = 0;
  virtual String Get_CurrentUser() = 0;
  virtual String Get_CurrentMachine() = 0;
  virtual String Get_CurrentPath() = 0;
  virtual TZtRootKey Get_RootKey() = 0;
  // The root becomes current with its top key "\" as the current key.
  virtual void Set_RootKey(TZtRootKey value) = 0;
  virtual String Get_RootPath() = 0;

  virtual bool OpenKey(const String& key, bool canCreate) = 0;
  // The root's top key becomes current.
  virtual void CloseKey() = 0;
  // The parent of the current key becomes current; False at the top.
  virtual bool CloseStorage() = 0;
  // True when the key was created (False when it existed already).
  virtual bool CreateKey(const String& key) = 0;
  virtual bool KeyExists(const String& key) = 0;
  // Deletes the key with everything below it; False when it is missing.
  virtual bool DeleteKey(const String& key) = 0;
  // Copies the key with everything below it to `newName` (removing the old
  // one when `deleteOld`); False when the old key is missing or the new one
  // exists.
  virtual bool MoveKey(const String& oldName, const String& newName, bool deleteOld) = 0;
  // Renames a sub-key of the current key.
  virtual bool RenameStorage(const String& oldName, const String& newName) = 0;
  virtual bool HasSubKeys() = 0;
  // Reads the key tree of the file into the current key / writes the
  // current key's tree to the file (the storage's own file form).
  virtual bool LoadKey(const String& fileName) = 0;
  virtual bool SaveKey(const String& fileName) = 0;
  // Locks the current key for this storage object: True when it holds the
  // lock afterwards; `wasUnLocked` tells that nobody held it before.
  virtual bool LockKey(bool& wasUnLocked) = 0;
  virtual bool UnLockKey() = 0;

  // The sub-key names, respectively the value names, of the current key in
  // the storage's order (the list is cleared first).
  virtual void GetKeyNames(TStrings* strings) = 0;
  virtual void GetValueNames(TStrings* strings) = 0;
  virtual bool GetKeyInfo(Variant& value) = 0;
  virtual bool GetDataInfo(const String& valueName, Variant& value) = 0;
  virtual Integer GetDataSize(const String& valueName) = 0;
  virtual TZtStorageDataType GetDataType(const String& valueName) = 0;
  virtual String GetStringOfType(TZtStorageDataType dataType) = 0;
  virtual bool ValueExists(const String& name) = 0;
  virtual bool DeleteValue(const String& name) = 0;
  virtual bool RenameValue(const String& oldName, const String& newName) = 0;

  virtual Variant ReadData(const String& name) = 0;
  virtual void WriteData(const String& name, const Variant& value) = 0;
  virtual void ReadValues(const String& names, Variant& values) = 0;
  virtual void WriteValues(const String& names, const Variant& values) = 0;
  // The same on `key` (opened, created when `canCreate`); the current key
  // moves there only when `stayIn`. False when the key cannot be opened.
  virtual bool ReadValuesEx(const String& key, bool canCreate, bool stayIn, const String& names,
                            Variant& values) = 0;
  virtual bool WriteValuesEx(const String& key, bool canCreate, bool stayIn, const String& names,
                             const Variant& values) = 0;

  virtual void UpdateTimestamp(const TGUID& stamp) = 0;
  virtual TGUID GetTimestamp() = 0;
  // The current key's tree in the storage's file form.
  virtual TBytes GetStorageBytes() = 0;
};

// The storage the host's remote-storage class answers besides IZtComStorage.
struct IZtRemoteStorage : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{60E7A003-6E7B-442C-BAE7-CFFE99341B3F}");
};

// Hands out local storages and takes them back.
struct IZtLocalStorageProvider : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{1F0C5B7E-4A92-4E3D-9C61-2B8D7E4F0A35}");
  // May give nothing.
  virtual IPtr<IZtComStorage> GetStorage() = 0;
  virtual void ReleaseStorage(IZtComStorage* storage) = 0;
};

// The host's local-storage extension of the application context.
struct IZtLocalStorageACe : virtual IZtApplicationContextExtension {
  static constexpr TGUID IID = TGUID::Parse("{398F240E-8809-4CE7-9175-983B96189526}");
  // May give nothing.
  virtual IPtr<IZtLocalStorageProvider> GetProvider() = 0;
};

// The classes of the host's object factory.
inline constexpr TGUID CLSID_ZtLocalStorage = TGUID::Parse("{6F6DC082-1FF4-11D1-8D57-B4B12E3D801B}");
inline constexpr TGUID CLSID_ZtRemoteStorage = TGUID::Parse("{7F6DC082-1FF4-11D1-8D57-B4B12E3D801B}");

// "ztInteger" and so on; "ztUnknown" for a code outside the enumeration.
String ZtStorageDataTypeName(TZtStorageDataType dataType);

}  // namespace zt
