/*
 * Implements a session around one SQLite connection, which its transaction object, its storage and
 * its commands share, so that their work falls into the same transaction. The maps of commands,
 * held commands and descriptors are used under the connection's lock. Descriptors are served from
 * memory only after CheckKeptDescriptors has compared the repository's state with the one they
 * were read at. A thread-local pointer tells which session is at work on a thread. Release rolls
 * back, closes held commands and empties the maps, and the destructor runs it too.
 */
#include "host/HostSession.h"

#include <algorithm>

#include "base/lib/Core/uRepObj.h"
#include "host/HostDatabase.h"
#include "host/HostSQLCommand.h"
#include "host/HostStandIn.h"
#include "host/HostStorage.h"
#include "platform/rtl/RtlFormat.h"
#include "zt/zrl/iZRLGuids.h"
#include "zt/zrl/iZRLSystem.h"

namespace zt::host {

namespace {

inline constexpr char16_t SHostTransactionOpen[] = u"A transaction is open already.";
inline constexpr char16_t SHostNoTransaction[] = u"No transaction is open.";
inline constexpr char16_t SHostBadTransactionKind[] = u"Unknown transaction kind %d.";
inline constexpr char16_t SHostNoPersistenceDefinition[] = u"The repository holds no persistence definition of class %s.";

}  // namespace

// ---------------------------------------------------------------------------
// Database connection

THostDBConnection::THostDBConnection(THost* host, std::shared_ptr<THostSQLiteConnection> connection)
    : fHost(host), fConnection(std::move(connection)) {}

// The checks come before any SQL, so an unknown kind or a second start raises EHost and leaves the
// connection and an already open transaction untouched.
void THostDBConnection::StartTransaction(TZtTransactionType kind) {
  THostSQLiteGuard guard(fConnection->Lock());
  fHost->Record(Format(u"Connection.StartTransaction %d", {Integer(kind)}));
  if (Integer(kind) >= ZtTransactionTypeCount)
    throw EHost(Format(SHostBadTransactionKind, {Integer(kind)}));
  if (fConnection->InTransaction()) throw EHost(String(SHostTransactionOpen));
  const bool readOnly = kind == taReadCommitedReadonly || kind == taRepeatableReadReadOnly || kind == taBackup;
  // A transaction that may write takes the write lock at once: it waits for
  // another writer (up to the busy timeout) here, rather than failing on
  // its first write after a read. Readers never wait.
  fConnection->Exec(readOnly ? u"BEGIN" : u"BEGIN IMMEDIATE");
  // Set only after BEGIN has succeeded. If BEGIN IMMEDIATE gives up waiting for another writer,
  // the flag still says that no read-only transaction is open.
  fReadOnly = readOnly;
  if (fReadOnly) fConnection->Exec(u"PRAGMA query_only = 1");
}

// Shared end of Commit and Rollback; `sql` is the statement that ends the transaction. Without the
// reset of query_only, the next transaction meant for writing would have its writes refused.
void THostDBConnection::EndTransaction(StringView sql) {
  THostSQLiteGuard guard(fConnection->Lock());
  if (!fConnection->InTransaction()) throw EHost(String(SHostNoTransaction));
  if (fReadOnly) {
    fConnection->Exec(u"PRAGMA query_only = 0");
    fReadOnly = false;
  }
  fConnection->Exec(sql);
}

void THostDBConnection::Commit() {
  fHost->Record(u"Connection.Commit");
  EndTransaction(u"COMMIT");
}

void THostDBConnection::Rollback() {
  fHost->Record(u"Connection.Rollback");
  EndTransaction(u"ROLLBACK");
}

// Can be called at any time, also with no transaction open. The two steps have their own try
// blocks, so a failing ROLLBACK does not keep the connection from being made writable again. The
// flag is looked at apart from the transaction, because SQLite can end a transaction by itself
// after some errors and leave query_only on.
void THostDBConnection::RollbackQuietly() {
  THostSQLiteGuard guard(fConnection->Lock());
  try {
    if (fConnection->InTransaction()) {
      fHost->Record(u"Connection.Rollback");
      fConnection->Exec(u"ROLLBACK");
    }
  } catch (...) {
  }
  try {
    if (fReadOnly) fConnection->Exec(u"PRAGMA query_only = 0");
  } catch (...) {
  }
  fReadOnly = false;
}

bool THostDBConnection::InTransaction() {
  THostSQLiteGuard guard(fConnection->Lock());
  return fConnection->InTransaction();
}

void THostDBConnection::SetClientIdentifier(const String& value) {
  fHost->Record(u"Connection.SetClientIdentifier");
  fClientIdentifier = value;
}

String THostDBConnection::GetDBVersion() {
  fHost->Record(u"Connection.GetDBVersion");
  return THostDatabase::Meta(*fConnection, u"DBVersion", u"1");
}

// ---------------------------------------------------------------------------
// Connection item, loaded keys

THostConnectionItem::THostConnectionItem(TSessionConnectionItem item, String loginUserName)
    : fItem(std::move(item)),
      fLoginUserName(std::move(loginUserName)),
      fProcessId(ZRLSystem::GetCurrentProcessId()),
      fUserName(ZRLSystem::GetUserName()),
      fMachineName(ZRLSystem::GetMachineName()) {}

// Adding a key again changes nothing, so the list holds each key once. Both methods search it from
// the front, which takes longer as keys are added.
void THostLoadedKeys::Add(const String& key) {
  std::lock_guard lk(fLock);
  if (std::find(fKeys.begin(), fKeys.end(), key) == fKeys.end()) fKeys.push_back(key);
}

bool THostLoadedKeys::Contains(const String& key) {
  std::lock_guard lk(fLock);
  return std::find(fKeys.begin(), fKeys.end(), key) != fKeys.end();
}

// ---------------------------------------------------------------------------
// Session

THostSession::THostSession(THost* host, THostDatabase& database, const TMaybe<TSessionConnectionItem>& connection)
    : fHost(host), fDatabase(database), fConnection(database.NewConnection()) {
  fDBConnection = IPtr<THostDBConnection>(NewObject<THostDBConnection>(host, fConnection));
  // Without a connection fConnectionItem stays null: GetConnectionItem then answers null, and
  // GetExtraFieldsDescriptor falls back to a default TGUID.
  if (connection.GetIsJust())
    fConnectionItem =
        IPtr<IConnectionItem>(NewObject<THostConnectionItem>(connection.fValue, host->Options().LoginUserName));
  // Gets the same SQLite connection as fDBConnection, so what the storage writes is committed or
  // rolled back with the session's transaction.
  fStorage = IPtr<THostStorage>(NewObject<THostStorage>(host, fConnection, database.FileName(), false));
  fStorage->Open(ZRLSystem::GetMachineName(), ZRLSystem::GetUserName());
  fLoadedKeys = IPtr<THostLoadedKeys>(NewObject<THostLoadedKeys>());
}

THostSession::~THostSession() { Release(); }

namespace {
// One pointer per thread, so sessions running on different threads do not see each other.
thread_local THostSession* tCurrent = nullptr;
}  // namespace

THostSession* THostSession::Current() { return tCurrent; }

// Remembers the session that was current before, which lets guards nest: if session A is running
// and B sets a guard, B is current until that guard ends, then A is again. Guards must end on the
// thread that made them, in reverse order.
THostSession::TCurrentGuard::TCurrentGuard(THostSession* session) : fPrevious(tCurrent) { tCurrent = session; }

THostSession::TCurrentGuard::~TCurrentGuard() { tCurrent = fPrevious; }

void THostSession::Record(StringView call) {
  if (fHost->Recording()) fHost->Record(u"Session." + String(call));
}

// Can be called again: the second time no transaction is open and the maps are empty. Commands and
// descriptors that callers still reference live on until those references go.
void THostSession::Release() {
  THostSQLiteGuard guard(fConnection->Lock());
  if (fDBConnection) fDBConnection->RollbackQuietly();
  for (auto& [id, held] : fHeld)
    if (held.SQLCommand.fSecond) {
      // A command that fails to close must not stop the others from being closed, and nothing may
      // escape from here because the destructor calls this method.
      try {
        held.SQLCommand.fSecond->Close();
      } catch (...) {
      }
    }
  fHeld.clear();
  fCommands.clear();
  fPersistDescriptors.clear();
  fExtraDescriptors.clear();
}

IPtr<IInterface> THostSession::GetApplicationContext() {
  Record(u"GetApplicationContext");
  return IPtr<IInterface>(fHost->Context());
}

IPtr<IConnectionItem> THostSession::GetConnectionItem() {
  Record(u"GetConnectionItem");
  return fConnectionItem;
}

IPtr<IZtProfiler> THostSession::GetProfiler() {
  Record(u"GetProfiler");
  return fHost->SessionProfiler();
}

IPtr<IZtComStorage> THostSession::GetStorage() {
  Record(u"GetStorage");
  return IPtr<IZtComStorage>(fStorage);
}

IPtr<IZtDBConnection> THostSession::GetConnection() {
  Record(u"GetConnection");
  return IPtr<IZtDBConnection>(fDBConnection);
}

Int64 THostSession::FileDataVersion() {
  // Commits of other connections to the file (other programs included).
  auto version = fConnection->Prepare(u"PRAGMA data_version");
  return version->Step() ? version->ColumnInt64(0) : -1;
}

// Called twice around a lookup: with false before searching the map, so that nothing outdated is
// found, and with true just before reading, to note the transaction the new descriptor depends on.
// Both maps share one set of marks, so they are dropped together.
void THostSession::CheckKeptDescriptors(bool reading) {
  // The version first: a change while a descriptor is read then drops it
  // at the next look.
  const UInt64 version = fDatabase.RepositoryVersion();
  // A database in memory has no other programs writing to it; the constant -1 takes this test out
  // of the comparison.
  const Int64 dataVersion = fDatabase.InMemory() ? -1 : FileDataVersion();
  // Say a descriptor is read in a transaction while this count is 4. As long as it stays 4 the
  // descriptor is kept; when it is 5 at the next look, that transaction is over and both maps are
  // emptied. Descriptors read outside a transaction do not depend on the count.
  const UInt64 transaction = fConnection->TransactionsEnded();
  // Read in a transaction, a descriptor is what that transaction saw: once
  // it ended, others' changes committed meanwhile may show.
  if (version != fDescriptorsVersion || dataVersion != fDescriptorsDataVersion ||
      (fDescriptorsInTransaction && transaction != fDescriptorsTransaction)) {
    fPersistDescriptors.clear();
    fExtraDescriptors.clear();
    fDescriptorsVersion = version;
    fDescriptorsDataVersion = dataVersion;
    // The maps are empty now, so nothing depends on the earlier transaction any more.
    fDescriptorsInTransaction = false;
  }
  if (reading && fConnection->InTransaction()) {
    fDescriptorsInTransaction = true;
    fDescriptorsTransaction = transaction;
  }
}

RcPtr<TZtPersistSQLClassDescriptor> THostSession::GetPersistSQLClassDescriptor(const TGUID& persistClassId) {
  Record(u"GetPersistSQLClassDescriptor " + ZRLGuid::Pack(persistClassId));
  THostSQLiteGuard guard(fConnection->Lock());
  CheckKeptDescriptors(false);
  if (const auto kept = fPersistDescriptors.find(persistClassId); kept != fPersistDescriptors.end())
    return kept->second;
  CheckKeptDescriptors(true);
  // Read through this session's connection (and its transaction).
  TCurrentGuard current(this);
  RcPtr<TZtPersistSQLClassDescriptor> holder =
      TRc<TZtPersistSQLClassDescriptor>::New(NewObject<TZtPersistSQLClassDescriptor>(fHost->Context().get()));
  // Raises before the descriptor is stored, so a missing definition is not remembered: once it has
  // been added, the next call finds it.
  if (!holder->Get()->Open(persistClassId, toReadOnly))
    throw EHost(Format(SHostNoPersistenceDefinition, {ZRLGuid::Pack(persistClassId)}));
  // The map and the caller share one descriptor. Emptying the map later drops only the map's
  // reference, so a caller may go on using the one it holds.
  fPersistDescriptors.emplace(persistClassId, holder);
  return holder;
}

RcPtr<TZtBOExtraFieldsDescriptor> THostSession::GetExtraFieldsDescriptor(const TGUID& persistClassId) {
  Record(u"GetExtraFieldsDescriptor " + ZRLGuid::Pack(persistClassId));
  THostSQLiteGuard guard(fConnection->Lock());
  TCurrentGuard current(this);
  // Extra fields are stored by table, so the class is first turned into its table name. This
  // raises EHost for a class without a persistence definition, even before the map is searched.
  // The connection's lock is taken again inside, on the same thread.
  const String table = GetPersistSQLClassDescriptor(persistClassId)->Get()->TableName;
  CheckKeptDescriptors(false);
  if (const auto kept = fExtraDescriptors.find(persistClassId); kept != fExtraDescriptors.end())
    return kept->second;
  CheckKeptDescriptors(true);
  const TGUID connection = fConnectionItem ? fConnectionItem->GetSessionConnectionItem().ID : TGUID();
  RcPtr<TZtBOExtraFieldsDescriptor> holder =
      TRc<TZtBOExtraFieldsDescriptor>::New(NewObject<TZtBOExtraFieldsDescriptor>(fHost->Context().get()));
  // A table without extra fields reads as an empty (closed) descriptor.
  holder->Get()->Open(connection, table, toReadOnly);
  fExtraDescriptors.emplace(persistClassId, holder);
  return holder;
}

// The builder runs only when the key is not in the cache, so unless it reports its SQL as
// volatile, the text must depend on the key alone. First call with a key: built and stored. Second
// call with that command closed and not held: the same object. Call while it is in use: a new
// command with the same SQL, flagged true and not stored.
TZtCachedSQLCommand THostSession::GetCommand(const String& key, const TZtSQLBuilder& builder) {
  THostSQLiteGuard guard(fConnection->Lock());
  Record(u"GetCommand " + key);
  const auto it = fCommands.find(key);
  if (it != fCommands.end()) {
    const IPtr<IZtSQLCommand> cached = it->second;
    bool held = false;
    // Being closed is not enough to reuse a command: one that is held belongs to whoever has its
    // hold id, so the held commands are compared by address.
    for (const auto& [id, h] : fHeld) held = held || h.SQLCommand.fSecond.get() == cached.get();
    if (!held && !cached->GetOpened()) return TZtCachedSQLCommand(false, cached);
    // In use: a command of its own for this caller, kept by nobody.
    return TZtCachedSQLCommand(
        true, IPtr<IZtSQLCommand>(NewObject<THostSQLCommand>(fHost, fConnection, cached->GetSQL())));
  }
  const TPair<String, bool> built = builder();
  IPtr<IZtSQLCommand> command(NewObject<THostSQLCommand>(fHost, fConnection, built.fFirst));
  // Volatile SQL is not stored, so the next call with this key runs the builder again.
  if (!built.fSecond) fCommands.emplace(key, command);
  return TZtCachedSQLCommand(built.fSecond, command);
}

// Files the command under a new GUID, which is the only handle to it for GetHoldCommand and
// ReleaseHoldCommand. `key` is merely recorded; holding two commands with the same key gives two
// ids.
String THostSession::HoldCommand(const String& key, const TGUID& persistClassId, Integer code,
                                 const TMaybe<String>& objId, const TZtCachedSQLCommand& command) {
  THostSQLiteGuard guard(fConnection->Lock());
  Record(u"HoldCommand " + key);
  const String id = ZRLGuid::CreateNewPacked();
  fHeld[id] = THoldSQLCommand::Create(persistClassId, code, objId, command);
  return id;
}

// An unknown or already released id is no error here: the caller gets a default THoldSQLCommand
// and has to check for it.
THoldSQLCommand THostSession::GetHoldCommand(const String& holdId) {
  THostSQLiteGuard guard(fConnection->Lock());
  Record(u"GetHoldCommand");
  const auto it = fHeld.find(holdId);
  if (it == fHeld.end()) return THoldSQLCommand();
  return it->second;
}

void THostSession::ReleaseHoldCommand(const String& holdId) {
  THostSQLiteGuard guard(fConnection->Lock());
  Record(u"ReleaseHoldCommand");
  const auto it = fHeld.find(holdId);
  if (it == fHeld.end()) return;
  // Taken before the erase, which destroys the entry. The entry goes before Close, so if closing
  // raises, the id is gone all the same. A cached command can be handed out by GetCommand again
  // from then on.
  const IPtr<IZtSQLCommand> command = it->second.SQLCommand.fSecond;
  fHeld.erase(it);
  if (command) command->Close();
}

Integer THostSession::CachedCommandCount() {
  THostSQLiteGuard guard(fConnection->Lock());
  return Integer(fCommands.size());
}

Integer THostSession::HeldCommandCount() {
  THostSQLiteGuard guard(fConnection->Lock());
  return Integer(fHeld.size());
}

// The class is only recorded. NextOID is not told about it, so objects of different classes draw
// their ids from the same source.
String THostSession::CreateOID(const TGUID& classId) {
  Record(u"CreateOID " + ZRLGuid::Pack(classId));
  return fDatabase.NextOID();
}

void THostSession::CreateDatabase(const TGUID& connectionId) {
  Record(u"CreateDatabase " + connectionId.ToString());
  fHost->CreateDatabase(connectionId);
}

void THostSession::DropDatabase(const TGUID& connectionId) {
  Record(u"DropDatabase " + connectionId.ToString());
  fHost->DropDatabase(connectionId);
}

// Counts the calls and leaves the flag that SetRunningTests sets alone; the two are independent.
void THostSession::RunningTestsStarted() {
  Record(u"RunningTestsStarted");
  ++fRunningTestsStarted;
}

void THostSession::SetRunningTests(bool value) {
  Record(value ? u"SetRunningTests True" : u"SetRunningTests False");
  fRunningTests = value;
}

// Tests a connection apart from the session's own. A framework failure is not raised but answered
// as its message, so the caller has to compare the result with "OK".
String THostSession::TestConnection(const String& params) {
  Record(u"TestConnection");
  try {
    const auto connection = THostSQLiteConnection::OpenReadOnly(params);
    // SQLite may open a file without reading it; this query forces a read, so a file that is no
    // database fails here.
    connection->Prepare(u"SELECT count(*) FROM sqlite_master")->Step();
    return u"OK";
  } catch (const Exception& e) {
    return e.Message();
  }
}

}  // namespace zt::host
