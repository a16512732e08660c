// Sessions of the host stand-in: `ISession` over a SQLite connection of its
// own, with its database connection object (`IZtDBConnection`), its
// repository storage, its cache of prepared commands, the commands it holds
// open for later reads and its connection item.
//
// Transactions: `StartTransaction` begins one (the read-only kinds and
// taBackup also refuse writes until it ends); starting a second one, or
// ending one that is not open, raises EHost. The command cache keeps a
// command under its key unless the builder marks it volatile (its SQL then
// depends on the call); the Boolean of the answer is that volatile flag. A
// cached command that is still open or held is not handed out twice: the
// caller gets a fresh one instead. Held commands stay open until released.
//
// A session is used by one thread at a time: the service serialises the
// calls of one session. The session's persistence and extra-fields
// descriptors are read from the repository through its own connection (a
// class without a persistence definition raises EHost; a table without
// extra fields gives an empty descriptor). The session keeps the
// descriptors it read, by class, and hands the same ones out again while
// the repository stays as it was: any write to the repository's key tree
// through the host's connections (and, on a database file, any change by
// another connection) drops them, and so does the end of the transaction
// they were read in. While a command of a session runs, the storages the
// host makes on that thread (the local-storage provider's and the
// factory's) go through the session's connection, so that what they read
// and write joins the session's transaction.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "base/lib/Core/Backend.Types.h"
#include "host/HostSQLite.h"

namespace zt::host {

class THost;
class THostDatabase;
class THostStorage;

class THostDBConnection : public TInterfacedObject, public virtual IZtDBConnection {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtDBConnection)
  THostDBConnection(THost* host, std::shared_ptr<THostSQLiteConnection> connection);

  void StartTransaction(TZtTransactionType kind) override;
  void Commit() override;
  void Rollback() override;
  bool InTransaction() override;
  void SetClientIdentifier(const String& value) override;
  String GetDBVersion() override;

  String ClientIdentifier() const { return fClientIdentifier; }
  // Rolls back an open transaction, raising nothing.
  void RollbackQuietly();

 private:
  void EndTransaction(StringView sql);
  THost* fHost;
  std::shared_ptr<THostSQLiteConnection> fConnection;
  String fClientIdentifier;
  bool fReadOnly = false;
};

// What the host knows of the client and its login.
class THostConnectionItem : public TInterfacedObject, public virtual IConnectionItem, public virtual IZtClientInfo {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IConnectionItem, IZtClientInfo)
  THostConnectionItem(TSessionConnectionItem item, String loginUserName);

  IPtr<IZtClientInfo> GetClientInfo() override { return IPtr<IZtClientInfo>(this); }
  String GetLoginUserName() override { return fLoginUserName; }
  TSessionConnectionItem GetSessionConnectionItem() override { return fItem; }
  UInt64 GetProcessId() override { return fProcessId; }
  String GetUserName() override { return fUserName; }
  String GetMachineName() override { return fMachineName; }

 private:
  TSessionConnectionItem fItem;
  String fLoginUserName;
  UInt64 fProcessId;
  String fUserName;
  String fMachineName;
};

class THostLoadedKeys : public TInterfacedObject, public virtual IZtLoadedKeys {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtLoadedKeys)
  void Add(const String& key) override;
  bool Contains(const String& key) override;

 private:
  std::mutex fLock;
  std::vector<String> fKeys;
};

class THostSession : public TInterfacedObject, public virtual ISession {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, ISession)

  THostSession(THost* host, THostDatabase& database, const TMaybe<TSessionConnectionItem>& connection);
  ~THostSession() override;

  IPtr<IInterface> GetApplicationContext() override;
  IPtr<IConnectionItem> GetConnectionItem() override;
  IPtr<IZtProfiler> GetProfiler() override;
  IPtr<IZtComStorage> GetStorage() override;
  IPtr<IZtDBConnection> GetConnection() override;
  RcPtr<TZtPersistSQLClassDescriptor> GetPersistSQLClassDescriptor(const TGUID& persistClassId) override;
  RcPtr<TZtBOExtraFieldsDescriptor> GetExtraFieldsDescriptor(const TGUID& persistClassId) override;
  TZtCachedSQLCommand GetCommand(const String& key, const TZtSQLBuilder& builder) override;
  String HoldCommand(const String& key, const TGUID& persistClassId, Integer code, const TMaybe<String>& objId,
                     const TZtCachedSQLCommand& command) override;
  THoldSQLCommand GetHoldCommand(const String& holdId) override;
  void ReleaseHoldCommand(const String& holdId) override;
  String CreateOID(const TGUID& classId) override;
  void CreateDatabase(const TGUID& connectionId) override;
  void DropDatabase(const TGUID& connectionId) override;
  void RunningTestsStarted() override;
  void SetRunningTests(bool value) override;
  String TestConnection(const String& params) override;

  // The lock the service holds while it runs a command of this session.
  std::recursive_mutex& ExecuteLock() { return fExecuteLock; }
  IPtr<IZtLoadedKeys> LoadedKeys() { return fLoadedKeys; }
  THostDBConnection& DBConnection() { return *fDBConnection; }
  std::shared_ptr<THostSQLiteConnection> SQLConnection() const { return fConnection; }
  THostDatabase& Database() { return fDatabase; }
  bool RunningTests() const { return fRunningTests; }
  Integer RunningTestsStartedCount() const { return fRunningTestsStarted; }
  Integer CachedCommandCount();
  Integer HeldCommandCount();
  // Ends the session: rolls back and frees its commands.
  void Release();

  // The session whose command runs on the calling thread (nil for none);
  // the guard sets it for a scope.
  static THostSession* Current();
  class TCurrentGuard {
   public:
    explicit TCurrentGuard(THostSession* session);
    ~TCurrentGuard();
    TCurrentGuard(const TCurrentGuard&) = delete;
    TCurrentGuard& operator=(const TCurrentGuard&) = delete;

   private:
    THostSession* fPrevious;
  };
  THost* Host() const { return fHost; }

 private:
  void Record(StringView call);
  // Drops the kept descriptors when the repository may have changed since
  // they were read; `reading`: a descriptor is read next.
  void CheckKeptDescriptors(bool reading);
  Int64 FileDataVersion();

  THost* fHost;
  THostDatabase& fDatabase;
  std::shared_ptr<THostSQLiteConnection> fConnection;
  IPtr<THostDBConnection> fDBConnection;
  IPtr<IConnectionItem> fConnectionItem;
  IPtr<THostStorage> fStorage;
  IPtr<THostLoadedKeys> fLoadedKeys;
  std::map<String, IPtr<IZtSQLCommand>> fCommands;
  std::map<String, THoldSQLCommand> fHeld;
  // The descriptors read (see the top), the repository version they were
  // read at, the database file's data version (file databases), and the
  // transaction they were read in (when they were).
  std::unordered_map<TGUID, RcPtr<TZtPersistSQLClassDescriptor>, TGUIDHash> fPersistDescriptors;
  std::unordered_map<TGUID, RcPtr<TZtBOExtraFieldsDescriptor>, TGUIDHash> fExtraDescriptors;
  UInt64 fDescriptorsVersion = 0;
  Int64 fDescriptorsDataVersion = -1;
  bool fDescriptorsInTransaction = false;
  UInt64 fDescriptorsTransaction = 0;
  std::recursive_mutex fExecuteLock;
  bool fRunningTests = false;
  Integer fRunningTestsStarted = 0;
};

}  // namespace zt::host
