// The host stand-in's repository storage: `IZtComStorage` over the key tree
// in HOST_KEYS / HOST_VALUES of a host database (HostDatabase.h).
//
// Each storage object keeps its own current root and key. The roots ROOT
// and CLASSES_ROOT are one tree each; CURRENT_USER and CURRENT_MACHINE are
// one tree per user name, respectively machine name, given to `Open`. Paths
// ignore empty components ("\A\\B" is "\A\B") and the case of A-Z; keys and
// values are listed in the order they were made. The current key is kept as
// its path and looked up on every use: a key another party deletes is
// simply missing (reads give nothing, writes raise EHost).
//
// Stored values: Empty (ztUnknown), Boolean, Currency, Date (ztDateTime),
// Single and Double (ztFloat), the integer types (ztInteger, 64 bits),
// strings (ztString) and byte arrays (ztBinary). Null, arrays of variants
// and interfaces cannot be stored (EHost).
//
// Storage file form (SaveKey, LoadKey, GetStorageBytes; UTF-8 text, also
// the `[key ...]` sections of fixtures, docs/HOST.md):
//
//   [key \Sub\Key]            a key, relative to the key saved ("\" itself)
//   Name=string:text          one value per line: name, "=", type, ":", text
//
// Types: unknown, currency, binary (hexadecimal), boolean (True/False),
// datetime and float (the number with "."), integer, ansi, string. In paths,
// names and texts "%XX" stands for the character of that code (written for
// "%", control characters, "=" in names and "]" in paths).
#pragma once

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "base/lib/repos/iZtStorage.h"
#include "host/HostSQLite.h"

namespace zt::host {

class THost;

// A stored value as the storage keeps it.
struct THostStoredValue {
  TZtStorageDataType Type = ztUnknown;
  Variant Value;
};

// Storage key locks of one host (LockKey/UnLockKey): key id -> holder.
class THostStorageLocks {
 public:
  // True when `owner` holds the key afterwards; `wasFree` tells it was free.
  bool Lock(Int64 keyId, const void* owner, bool& wasFree);
  bool Unlock(Int64 keyId, const void* owner);
  void UnlockAll(const void* owner);

 private:
  std::mutex fLock;
  std::unordered_map<Int64, const void*> fHolders;
};

class THostStorage : public TInterfacedObject, public virtual IZtComStorage, public virtual IZtRemoteStorage {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtComStorage, IZtRemoteStorage)

  // A storage over `connection` (shared with its other users). `remote`
  // only changes the class name in the recorded calls.
  THostStorage(THost* host, std::shared_ptr<THostSQLiteConnection> connection, String fileName, bool remote);
  ~THostStorage() override;

  void Open(const String& machineName, const String& userName) override;
  void Close() override;
  String Get_Id() override;
  String Get_FileName() override;
  String Get_CurrentUser() override;
  String Get_CurrentMachine() override;
  String Get_CurrentPath() override;
  TZtRootKey Get_RootKey() override;
  void Set_RootKey(TZtRootKey value) override;
  String Get_RootPath() override;
  bool OpenKey(const String& key, bool canCreate) override;
  void CloseKey() override;
  bool CloseStorage() override;
  bool CreateKey(const String& key) override;
  bool KeyExists(const String& key) override;
  bool DeleteKey(const String& key) override;
  bool MoveKey(const String& oldName, const String& newName, bool deleteOld) override;
  bool RenameStorage(const String& oldName, const String& newName) override;
  bool HasSubKeys() override;
  bool LoadKey(const String& fileName) override;
  bool SaveKey(const String& fileName) override;
  bool LockKey(bool& wasUnLocked) override;
  bool UnLockKey() override;
  void GetKeyNames(TStrings* strings) override;
  void GetValueNames(TStrings* strings) override;
  bool GetKeyInfo(Variant& value) override;
  bool GetDataInfo(const String& valueName, Variant& value) override;
  Integer GetDataSize(const String& valueName) override;
  TZtStorageDataType GetDataType(const String& valueName) override;
  String GetStringOfType(TZtStorageDataType dataType) override;
  bool ValueExists(const String& name) override;
  bool DeleteValue(const String& name) override;
  bool RenameValue(const String& oldName, const String& newName) override;
  Variant ReadData(const String& name) override;
  void WriteData(const String& name, const Variant& value) override;
  void ReadValues(const String& names, Variant& values) override;
  void WriteValues(const String& names, const Variant& values) override;
  bool ReadValuesEx(const String& key, bool canCreate, bool stayIn, const String& names, Variant& values) override;
  bool WriteValuesEx(const String& key, bool canCreate, bool stayIn, const String& names,
                     const Variant& values) override;
  void UpdateTimestamp(const TGUID& stamp) override;
  TGUID GetTimestamp() override;
  TBytes GetStorageBytes() override;

  // Reads the storage file form (see the top) into the current key, all of
  // it or nothing; EHost naming the source and the line (the first line
  // counting as `firstLine`) for text that does not read.
  void LoadText(StringView text, StringView source, Integer firstLine = 1);
  // The current key's tree in the storage file form.
  std::string SaveText();

 private:
  using TPath = std::vector<String>;
  // The key id of `path` below the root (creating missing keys when asked);
  // -1 when missing.
  Int64 FindKey(const TPath& path, bool create);
  // The same, giving the names as stored in `stored` (when asked).
  Int64 FindKeyNames(const TPath& path, bool create, TPath* stored);
  Int64 LastRowId();
  std::vector<Int64> ChildIds(Int64 keyId);
  Int64 RootId(bool create);
  // The absolute path `key` names (relative to the current key unless it
  // begins with "\").
  TPath Resolve(StringView key) const;
  Int64 CurrentId();
  // The current key's id, or EHost when it no longer exists.
  Int64 CurrentIdForWrite();
  bool ValueRow(Int64 keyId, StringView name, THostStoredValue& value, String* storedName = nullptr);
  void StoreValue(Int64 keyId, StringView name, const Variant& value);
  std::vector<String> ChildNames(Int64 keyId);
  std::vector<String> ValueNames(Int64 keyId);
  void DeleteTree(Int64 keyId);
  void CopyTree(Int64 from, Int64 toParent, StringView name);
  void SaveTree(Int64 keyId, const String& relative, std::string& out);
  String ScopeName() const;
  void Record(StringView call);

  THost* fHost;
  std::shared_ptr<THostSQLiteConnection> fConnection;
  String fFileName;
  bool fRemote;
  String fId;
  String fMachine;
  String fUser;
  TZtRootKey fRoot = ROOT;
  TPath fPath;
};

// The value of a stored type and text of the storage file form; EHost for a
// text that does not read as the type.
Variant ZtHostValueFromText(TZtStorageDataType type, StringView text);
// The type name and text of a value in the storage file form.
std::string ZtHostValueToText(TZtStorageDataType type, const Variant& value);
// "%XX" escapes.
std::string ZtHostEscape(StringView text, StringView special);
String ZtHostUnescape(std::string_view text);

}  // namespace zt::host
