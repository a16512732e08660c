// The host stand-in: an in-process ERP host over SQLite, for the tests, the
// benchmarks and the host tool (never part of the module). It implements
// what the framework reaches of its host on the data side: the backend
// service with its pool and the object factory, contexts and sessions with
// their database connections and prepared SQL commands, the repository
// storage, the application server's lock services and the local-storage
// provider (docs/HOST.md).
//
// One `THost` is one host: it registers its services in the application
// context it is given (the top context where framework code asks
// `ZtTopContext`, a new context elsewhere) and takes them out again when it
// is destroyed. Its database is a SQLite file or a private database;
// business tables come from fixtures (HostFixture.h), the repository lives
// in tables of its own ("HOST_KEYS", "HOST_VALUES") and the host's own
// facts in "HOST_META".
//
// Every object the host hands out keeps a plain pointer to it: destroy the
// host after everything it handed out (test fixtures hold it longest).
//
// Recording: with `Record` on, every call into the stand-in's objects adds
// one line ("Session.GetCommand LoadXYZ") to the host's list, for tests that
// check what the framework asked of its host. Values never appear in the
// recorded lines, only names, keys and SQL texts.
#pragma once

#include <functional>
#include <atomic>
#include <unordered_map>
#include <memory>
#include <mutex>
#include <vector>

#include "base/lib/Core/Backend.Types.h"
#include "base/lib/Core/iServerLocks.h"
#include "base/lib/Core/iZantor.h"
#include "base/lib/repos/iZtStorage.h"
#include "host/HostSQLite.h"
#include "host/HostSiteDock.h"
#include "zt/profilere/iProfiler.h"

namespace zt::host {

class THostDatabase;
class THostSession;
class THostServerLocks;
class THostStorageLocks;
class THostRolls;

struct THostOptions {
  // The host database: a SQLite file (created when missing), or a private
  // database (a temporary file, in memory where the machine has /dev/shm)
  // when empty or ":memory:".
  String DatabaseFile;
  // How long a connection waits for another connection's lock (ms).
  Integer BusyTimeout = 5000;
  // Services the pool hands out at the same time; beyond that (and always
  // for 0) Acquire gives nothing and the runner has the factory make one.
  Integer PoolSize = 8;
  // The local-storage extension offers a provider; without one the
  // repository has the factory make its storage.
  bool LocalStorageProvider = true;
  // Commands and their answers cross the in-memory wire (written and read
  // back) as they would between client and application server.
  bool WireRoundTrip = false;
  // Record every call (see the top).
  bool Record = false;
  // The login name in the host ERP that connection items and locks report.
  String LoginUserName = u"HOST";
};

class THost {
 public:
  // Opens the database and registers the services in `context` (which must
  // not offer them already).
  THost(THostOptions options, IZtApplicationContext* context);
  // Takes the services out of the context and closes every session.
  ~THost();
  THost(const THost&) = delete;
  THost& operator=(const THost&) = delete;

  const THostOptions& Options() const { return fOptions; }
  IPtr<IZtApplicationContext> Context() const { return fContext; }
  // The main database.
  THostDatabase& Database() { return *fDatabase; }

  // --- the objects the host's factory makes ---
  IPtr<IService> NewService();
  // A storage (`remote`: of the remote-storage class) over the main
  // database, or over the connection of the session whose command runs on
  // the calling thread.
  IPtr<IZtComStorage> NewStorage(bool remote);
  IPtr<IZtComServerLock> NewServerLock();
  // Adds a class to the object factory (later ones replace earlier ones).
  void RegisterClass(const TGUID& classId, std::function<IPtr<IInterface>()> create);
  IPtr<IInterface> CreateObject(const TGUID& classId);

  // --- the user's context ---
  // The company cache with the users' stored settings (HostCompanyCache.h),
  // which is also the context a form is given.
  IPtr<IZtCompanyCache> CompanyCache();
  IPtr<IZtContext> UserContext();
  // The rolls of business-object classes (HostRoll.h), which the user's
  // context hands out as the host's roll provider.
  THostRolls& Rolls() { return *fRolls; }
  // The main window with its dock (HostSiteDock.h), which the user's
  // context offers as the site-container provider and dock slot; none
  // until a test (or the host tool) opens one.
  IPtr<THostSiteDock> SiteDock() const { return fSiteDock; }
  void SetSiteDock(IPtr<THostSiteDock> dock) { fSiteDock = std::move(dock); }
  // Roll sites made from now on open in their detailed view (the user's
  // last choice in the host); False at first.
  bool RollSitesDetailed() const { return fRollSitesDetailed; }
  void SetRollSitesDetailed(bool value) { fRollSitesDetailed = value; }
  // The rolls keep the site the roll service parks in them between
  // openings (as the host's rolls of large classes do); False at first.
  bool RollSiteCaching() const { return fRollSiteCaching; }
  void SetRollSiteCaching(bool value) { fRollSiteCaching = value; }

  // --- sessions ---
  // The session of the connection (keyed by its session id; one session
  // serves every call without a connection), made on first use.
  IPtr<THostSession> Session(const TMaybe<TSessionConnectionItem>& connection);
  // Gives the session up: its open transaction is rolled back, its
  // commands freed; the next call for the connection gets a new session.
  void ReleaseSession(const TMaybe<TSessionConnectionItem>& connection);
  Integer SessionCount();
  // The profiler sessions hand out (none by default).
  void SetSessionProfiler(IPtr<IZtProfiler> profiler);
  IPtr<IZtProfiler> SessionProfiler();

  // --- databases of connections ---
  // The database that sessions of the connection id use: the one made by
  // CreateDatabase, else the main one.
  THostDatabase& DatabaseFor(const TGUID& connectionId);
  void CreateDatabase(const TGUID& connectionId);
  void DropDatabase(const TGUID& connectionId);
  bool HasDatabase(const TGUID& connectionId);

  // --- locks ---
  THostServerLocks& ServerLocks() { return *fServerLocks; }
  THostStorageLocks& StorageLocks() { return *fStorageLocks; }
  IPtr<IZtServerLockTable> AppServerLocks() const { return fAppServerLocks; }

  // --- recording ---
  bool Recording() const { return fRecording; }
  void SetRecording(bool value) { fRecording = value; }
  void Record(StringView call);
  std::vector<String> Calls();
  void ClearCalls();
  // How many recorded lines begin with `prefix`.
  Integer CountCalls(StringView prefix);

 private:
  void RegisterServices();
  void UnregisterServices();

  THostOptions fOptions;
  IPtr<IZtApplicationContext> fContext;
  std::unique_ptr<THostDatabase> fDatabase;
  std::unordered_map<TGUID, std::unique_ptr<THostDatabase>, TGUIDHash> fDatabases;
  std::unique_ptr<THostServerLocks> fServerLocks;
  std::unique_ptr<THostStorageLocks> fStorageLocks;
  std::unique_ptr<THostRolls> fRolls;
  IPtr<THostSiteDock> fSiteDock;
  bool fRollSitesDetailed = false;
  bool fRollSiteCaching = false;
  IPtr<IZtServerLockTable> fAppServerLocks;
  std::unordered_map<TGUID, IPtr<THostSession>, TGUIDHash> fSessions;
  std::unordered_map<TGUID, std::function<IPtr<IInterface>()>, TGUIDHash> fClasses;
  std::vector<TGUID> fRegistered;
  IPtr<IZtProfiler> fSessionProfiler;
  std::recursive_mutex fLock;
  std::atomic<bool> fRecording{false};
  std::mutex fCallsLock;
  std::vector<String> fCalls;
};

}  // namespace zt::host
