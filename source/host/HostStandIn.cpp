/*
 * Sets up one in-process host and answers what its service objects ask of it. The constructor
 * opens the main database, builds the lock tables and the rolls, and then puts four services into
 * the application context, which call back into this object. Sessions, connection databases and
 * registered classes sit in maps under fLock, while the recorded lines have a lock of their own. A
 * session is tied to its database when it is made, so a connection's own database has to be
 * created before the first session of that connection and dropped after the last one is released.
 */
#include "host/HostStandIn.h"

#include "host/HostComboDisplaySettings.h"
#include "host/HostCompanyCache.h"
#include "host/HostRoll.h"
#include "host/HostDatabase.h"
#include "host/HostGridFindDialog.h"
#include "host/HostLocks.h"
#include "host/HostService.h"
#include "host/HostSession.h"
#include "host/HostStorage.h"
#include "platform/rtl/RtlFormat.h"
#include "zt/zrl/iGenericsCollectionsFactory.h"
#include "zt/zrl/iZRLGuids.h"

namespace zt::host {

namespace {

inline constexpr char16_t SHostClassNotRegistered[] = u"The host has no class %s.";
inline constexpr char16_t SHostDatabaseExists[] = u"The database of connection %s exists already.";
inline constexpr char16_t SHostDatabaseMissing[] = u"The connection %s has no database of its own.";
inline constexpr char16_t SHostDatabaseInUse[] = u"The database of connection %s is in use.";

// The key of a connection's session: its session id (the null GUID serves
// every call without a connection).
TGUID SessionKey(const TMaybe<TSessionConnectionItem>& connection) {
  return connection.GetIsJust() ? connection.fValue.SessionID : TGUID();
}

}  // namespace

// Registration comes last because a service can be called as soon as the context has it, and it
// then needs the database, locks and rolls. The recording flag is read from fOptions, since the
// parameter has been moved from by then. If registration throws, no destructor runs;
// RegisterServices takes back its own entries.
THost::THost(THostOptions options, IZtApplicationContext* context)
    : fOptions(std::move(options)), fContext(context), fRecording(fOptions.Record) {
  if (!fContext) throw EHost(u"The host needs an application context.");
  const String file = fOptions.DatabaseFile == u":memory:" ? String() : fOptions.DatabaseFile;
  fDatabase = std::make_unique<THostDatabase>(file, fOptions.BusyTimeout);
  fServerLocks = std::make_unique<THostServerLocks>();
  fStorageLocks = std::make_unique<THostStorageLocks>();
  fRolls = std::make_unique<THostRolls>(this);
  fAppServerLocks = CFxCollectionsFactory<IPtr<IZtServerLockParameters>>::NewThreadStrings(dupError);
  RegisterServices();
}

// The services leave the context first, so no new call comes in that way while the rest is taken
// apart. The sessions close while the databases they refer to still exist, as those are members
// and go after this body.
THost::~THost() {
  UnregisterServices();
  // Sites kept by the rolls go while the host can still hear of it.
  fRolls->Clear();
  std::unordered_map<TGUID, IPtr<THostSession>, TGUIDHash> sessions;
  {
    // Swapping the map out means fLock is not held while the sessions close.
    std::lock_guard lk(fLock);
    sessions.swap(fSessions);
  }
  for (auto& [id, session] : sessions) session->Release();
  sessions.clear();
  fAppServerLocks.Reset();
}

void THost::RegisterServices() {
  const auto internals = IntfCast<IZtApplicationContextInternals>(fContext);
  IPtr<IZtLocalStorageProvider> provider;
  if (fOptions.LocalStorageProvider)
    provider = IPtr<IZtLocalStorageProvider>(NewObject<THostStorageProvider>(this));
  // The service objects are made before the first is registered, so a constructor that throws
  // leaves the context as it was.
  const std::pair<TGUID, IPtr<IInterface>> services[] = {
      {IZtServicePoolACe::IID, IPtr<IInterface>(static_cast<IZtServicePoolACe*>(NewObject<THostServicePoolACe>(this)))},
      {IZtObjectFactoryACe::IID,
       IPtr<IInterface>(static_cast<IZtObjectFactoryACe*>(NewObject<THostObjectFactoryACe>(this)))},
      {IZtLocalStorageACe::IID,
       IPtr<IInterface>(static_cast<IZtLocalStorageACe*>(NewObject<THostLocalStorageACe>(this, provider)))},
      {IZtAppServerLocksACe::IID,
       IPtr<IInterface>(static_cast<IZtAppServerLocksACe*>(NewObject<THostAppServerLocksACe>(this)))},
  };
  try {
    for (const auto& [iid, service] : services) {
      internals->RegisterExtension(iid, service.get());
      // Noted only after the registration succeeded: if the third one throws, exactly the first
      // two are taken out again.
      fRegistered.push_back(iid);
    }
  } catch (...) {
    UnregisterServices();
    throw;
  }
}

// Goes backwards through what was registered. The try around each removal keeps one failure from
// stopping the others or from escaping the destructor. Clearing the list makes a second call do
// nothing.
void THost::UnregisterServices() {
  if (fRegistered.empty()) return;
  IPtr<IZtApplicationContextInternals> internals;
  if (Supports<IZtApplicationContextInternals>(fContext, internals))
    for (auto it = fRegistered.rbegin(); it != fRegistered.rend(); ++it) {
      try {
        internals->UnregisterExtension(*it, true);
      } catch (...) {
        // A context disposed before the host has nothing left to take out.
      }
    }
  fRegistered.clear();
}

// ---------------------------------------------------------------------------

IPtr<IService> THost::NewService() { return IPtr<IService>(NewObject<THostService>(this)); }

IPtr<IZtComStorage> THost::NewStorage(bool remote) {
  // Inside a session's command: through the session's connection.
  THostSession* session = THostSession::Current();
  // A session of another host may be running on this thread, hence the host check. Sharing the
  // session's connection puts the storage inside its open transaction; a second connection would
  // have to wait for the session's own write lock.
  if (session && session->Host() == this)
    return IPtr<IZtComStorage>(
        NewObject<THostStorage>(this, session->SQLConnection(), session->Database().FileName(), remote));
  return IPtr<IZtComStorage>(
      NewObject<THostStorage>(this, fDatabase->OwnConnection(), fDatabase->FileName(), remote));
}

IPtr<IZtComServerLock> THost::NewServerLock() { return IPtr<IZtComServerLock>(NewObject<THostServerLock>(this)); }

void THost::RegisterClass(const TGUID& classId, std::function<IPtr<IInterface>()> create) {
  std::lock_guard lk(fLock);
  fClasses[classId] = std::move(create);
}

// The create function is copied under the lock and called outside it, so it may take its time or
// register classes itself. Registered classes are looked up before the built-in ones and can
// therefore replace them; an empty function falls through to the built-in ones.
IPtr<IInterface> THost::CreateObject(const TGUID& classId) {
  Record(u"Factory.CreateObject " + classId.ToString());
  std::function<IPtr<IInterface>()> create;
  {
    std::lock_guard lk(fLock);
    const auto it = fClasses.find(classId);
    if (it != fClasses.end()) create = it->second;
  }
  if (create) return create();
  if (classId == CLSID_ZtBackendService) return IPtr<IInterface>(NewService());
  if (classId == CLSID_ZtLocalStorage) return IPtr<IInterface>(NewStorage(false));
  if (classId == CLSID_ZtRemoteStorage) return IPtr<IInterface>(NewStorage(true));
  if (classId == CLSID_ZtServerLock) return IPtr<IInterface>(NewServerLock());
  if (classId == CLSID_ZtGridFindDialog)
    return IPtr<IInterface>(static_cast<IZtGridFindDialog*>(NewObject<THostGridFindDialog>()));
  if (classId == CLSID_ZtComboDisplaySettings)
    return IPtr<IInterface>(static_cast<IZtComboDisplaySettings*>(NewObject<THostComboDisplaySettings>()));
  throw EHost(Format(SHostClassNotRegistered, {classId.ToString()}));
}

// ---------------------------------------------------------------------------

IPtr<THostSession> THost::Session(const TMaybe<TSessionConnectionItem>& connection) {
  const TGUID key = SessionKey(connection);
  // Held from the lookup to the insertion, so two threads asking for one connection get the same
  // session. DatabaseFor locks again on this thread, which is why fLock must be recursive.
  std::lock_guard lk(fLock);
  const auto it = fSessions.find(key);
  if (it != fSessions.end()) return it->second;
  // Sessions are keyed by session id but databases by connection id, so two sessions of one
  // connection share its database.
  THostDatabase& database = connection.GetIsJust() ? DatabaseFor(connection.fValue.ID) : *fDatabase;
  IPtr<THostSession> session(NewObject<THostSession>(this, database, connection));
  fSessions.emplace(key, session);
  Record(u"Host.NewSession " + key.ToString());
  return session;
}

// The session leaves the map before it is closed, so a call arriving meanwhile gets a new one. The
// local pointer keeps it alive after the erase. An unknown connection is ignored.
void THost::ReleaseSession(const TMaybe<TSessionConnectionItem>& connection) {
  const TGUID key = SessionKey(connection);
  IPtr<THostSession> session;
  {
    std::lock_guard lk(fLock);
    const auto it = fSessions.find(key);
    if (it == fSessions.end()) return;
    session = it->second;
    fSessions.erase(it);
  }
  Record(u"Host.ReleaseSession " + key.ToString());
  session->Release();
}

Integer THost::SessionCount() {
  std::lock_guard lk(fLock);
  return Integer(fSessions.size());
}

void THost::SetSessionProfiler(IPtr<IZtProfiler> profiler) {
  std::lock_guard lk(fLock);
  fSessionProfiler = std::move(profiler);
}

IPtr<IZtProfiler> THost::SessionProfiler() {
  std::lock_guard lk(fLock);
  return fSessionProfiler;
}

// ---------------------------------------------------------------------------

THostDatabase& THost::DatabaseFor(const TGUID& connectionId) {
  // The reference outlives this lock. It stays valid until DropDatabase, which refuses while a
  // session uses the database.
  std::lock_guard lk(fLock);
  const auto it = fDatabases.find(connectionId);
  return it == fDatabases.end() ? *fDatabase : *it->second;
}

bool THost::HasDatabase(const TGUID& connectionId) {
  std::lock_guard lk(fLock);
  return fDatabases.count(connectionId) != 0;
}

void THost::CreateDatabase(const TGUID& connectionId) {
  std::lock_guard lk(fLock);
  if (fDatabases.count(connectionId)) throw EHost(Format(SHostDatabaseExists, {connectionId.ToString()}));
  String file;
  if (!fDatabase->InMemory()) {
    // Beside the main file: "<main>.<packed connection id>".
    file = fDatabase->FileName() + u"." + ZRLGuid::Pack(connectionId);
    // Files left by an earlier run would otherwise bring their old contents into the new database.
    THostDatabase::DeleteFiles(file);
  }
  fDatabases.emplace(connectionId, std::make_unique<THostDatabase>(file, fOptions.BusyTimeout));
}

void THost::DropDatabase(const TGUID& connectionId) {
  std::lock_guard lk(fLock);
  const auto it = fDatabases.find(connectionId);
  if (it == fDatabases.end()) throw EHost(Format(SHostDatabaseMissing, {connectionId.ToString()}));
  // Compares database addresses, because the session map is keyed by session id and says nothing
  // about the connection id.
  for (const auto& [id, session] : fSessions)
    if (&session->Database() == it->second.get())
      throw EHost(Format(SHostDatabaseInUse, {connectionId.ToString()}));
  // The name is copied before the erase destroys its owner, and the files are deleted after the
  // database object is gone.
  const String file = it->second->FileName();
  fDatabases.erase(it);
  if (!file.empty()) THostDatabase::DeleteFiles(file);
}

// ---------------------------------------------------------------------------

IPtr<IZtCompanyCache> THost::CompanyCache() {
  return IPtr<IZtCompanyCache>(static_cast<IZtCompanyCache*>(NewObject<THostCompanyCache>(this)));
}

IPtr<IZtContext> THost::UserContext() { return CompanyCache()->CreateContext(); }

// The atomic flag is tested before locking, so a host that does not record pays no lock here.
void THost::Record(StringView call) {
  if (!fRecording) return;
  std::lock_guard lk(fCallsLock);
  fCalls.emplace_back(call);
}

std::vector<String> THost::Calls() {
  std::lock_guard lk(fCallsLock);
  return fCalls;
}

void THost::ClearCalls() {
  std::lock_guard lk(fCallsLock);
  fCalls.clear();
}

// A plain text prefix also matches longer method names. One ReadValuesEx call on a storage records
// itself, OpenKey and ReadValues, so the prefix "Storage.ReadValues" counts 2 for it.
Integer THost::CountCalls(StringView prefix) {
  std::lock_guard lk(fCallsLock);
  Integer n = 0;
  for (const String& call : fCalls)
    if (StringView(call).substr(0, prefix.size()) == prefix) ++n;
  return n;
}

}  // namespace zt::host
