// The host stand-in's own thin layer over SQLite (linked directly: the
// stand-in is a host, not the module, which loads SQLite at run time).
//
// A connection serialises its use with a re-entrant lock (`Guard`), so that
// a session, its storage and its commands may share one from the thread
// that serves the session. Statements belong to their connection and must
// be freed before it. A statement that is freed goes back to its
// connection, reset and unbound, and the next `Prepare` of the same text
// takes it instead of compiling the text again (a few per text, at most
// `HostIdleStatementLimit` in all; statements that change a table's
// definition are never kept). SQLite compiles a kept statement again by
// itself when the schema changed meanwhile. Every failure of SQLite raises EHostSQLite with
// SQLite's message and result code; a lock that another connection kept
// for longer than the busy timeout says so (SQLITE_BUSY or SQLITE_LOCKED).
//
// Text goes in and out as UTF-8 that this layer converts itself, so every
// text comes back as it was given, unit for unit (a leading U+FEFF, U+FFFE,
// U+0000 inside the text included). A text with an unpaired surrogate has
// no UTF-8 form: binding it raises EHost naming the position.
//
// Every connection knows the SQL function host_check_text(value, room,
// name): NULL when the value (read as text, as the rows buffer reads it)
// has at most `room` UTF-16 units, otherwise an error saying that the text
// for `name` is too long. A statement that creates or alters a table runs
// the connection's schema handler when it has finished (the database
// installs its length checks there).
//
// Watched tables (`WatchWrites`): the connection calls its handler when a
// statement that writes one of them has run, and again when the
// transaction holding such a write has ended (committed or rolled back,
// also to a savepoint), so that what others keep of those tables can be
// dropped at the right times. Statements that write a watched table are
// not kept for reuse.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlTypes.h"

struct sqlite3;
struct sqlite3_stmt;

namespace zt::host {

using namespace rtl;

class EHostSQLite : public Exception {
  RTL_EXCEPTION_BODY(EHostSQLite, Exception)
  EHostSQLite(String message, Integer resultCode) : Exception(std::move(message)), ResultCode(resultCode) {}
  Integer ResultCode = 0;
};

// A failure of the host stand-in itself (not of SQLite).
RTL_DECLARE_EXCEPTION(EHost, Exception)

class THostSQLiteStatement;

// The most statements a connection keeps for reuse, in all and per text.
inline constexpr size_t HostIdleStatementLimit = 256;
inline constexpr size_t HostIdleStatementsPerText = 2;

class THostSQLiteConnection {
 public:
  // Opens `uri` (a file name, or a "file:" URI) for reading and writing,
  // creating it when `create`; waits up to `busyTimeout` milliseconds for
  // another connection's lock.
  THostSQLiteConnection(const String& uri, bool create, Integer busyTimeout);
  // Read only, never creating (for connection tests).
  static std::unique_ptr<THostSQLiteConnection> OpenReadOnly(const String& uri);
  ~THostSQLiteConnection();
  THostSQLiteConnection(const THostSQLiteConnection&) = delete;
  THostSQLiteConnection& operator=(const THostSQLiteConnection&) = delete;

  // One or more statements without results.
  void Exec(StringView sql);
  // One statement (text after it raises); a kept one of the same text when
  // there is one.
  std::unique_ptr<THostSQLiteStatement> Prepare(StringView sql);
  // Statements kept for reuse now.
  size_t IdleStatementCount();
  // Rows changed by the last finished INSERT, UPDATE or DELETE.
  Integer Changes();
  // Rows changed since the connection was opened (triggers included).
  Int64 TotalChanges();
  bool InTransaction();
  // Transactions begun on this connection (BEGIN) that have ended since,
  // committed or rolled back, as seen after its last statement.
  UInt64 TransactionsEnded() const { return fTransactionsEnded; }
  sqlite3* Handle() const { return fDb; }
  std::recursive_mutex& Lock() { return fLock; }
  // EHostSQLite with the connection's message when `rc` is an error.
  void Check(int rc);
  // The message of a failure `rc` of this connection.
  String ErrorMessage(int rc);
  Integer BusyTimeout() const { return fBusyTimeout; }

  // Runs after a statement of this connection created or altered a table
  // (not while the handler itself runs).
  void SetSchemaHandler(std::function<void(THostSQLiteConnection&)> handler) { fSchemaHandler = std::move(handler); }
  // The authorizer's note that the statement being prepared changes a
  // table's definition, taken (and cleared) by whoever prepared it.
  void NoteSchemaChange() { fSchemaNote = true; }
  bool TakeSchemaNote();
  void SchemaChanged();

  // Watches writes to the tables named (A-Z case ignored); see the top.
  void WatchWrites(std::vector<std::string> tables, std::function<void()> changed);
  // The authorizer's note that the statement being prepared writes `table`.
  void NoteWrite(const char* table);
  // After a statement of this connection ran (`wrote`: it writes a watched
  // table); after Exec and at the end of a statement (also counts the
  // transactions that ended).
  void WatchedStep(bool wrote);

 private:
  friend class THostSQLiteStatement;
  THostSQLiteConnection() = default;
  void Setup();
  // Keeps a freed statement for the next Prepare of `text`, or finalizes it.
  void GiveBack(std::string&& text, sqlite3_stmt* stmt) noexcept;
  sqlite3* fDb = nullptr;
  std::recursive_mutex fLock;
  Integer fBusyTimeout = 0;
  bool fSchemaNote = false;
  bool fInSchemaHandler = false;
  std::function<void(THostSQLiteConnection&)> fSchemaHandler;
  std::vector<std::string> fWatched;
  std::function<void()> fWatchedChanged;
  // Set by the authorizer while preparing a statement that writes a
  // watched table; a watched table was written in the open transaction.
  bool fWriteNote = false;
  bool fWatchedPending = false;
  UInt64 fTransactionsEnded = 0;
  bool fInTransaction = false;
  // Freed statements by their UTF-8 text, reset and unbound.
  std::unordered_map<std::string, std::vector<sqlite3_stmt*>> fIdle;
  size_t fIdleCount = 0;
};

// All of a write or nothing: inside an open transaction a savepoint, else a
// transaction of its own begun IMMEDIATE, which takes the write lock at
// once (waiting for another writer up to the busy timeout) instead of
// failing when its first write comes after a read. Rolled back unless
// `Commit` ran.
class THostSQLiteWrite {
 public:
  explicit THostSQLiteWrite(THostSQLiteConnection& connection);
  ~THostSQLiteWrite();
  THostSQLiteWrite(const THostSQLiteWrite&) = delete;
  THostSQLiteWrite& operator=(const THostSQLiteWrite&) = delete;
  void Commit();

 private:
  THostSQLiteConnection& fConnection;
  bool fOwnTransaction;
  bool fDone = false;
};

using THostSQLiteGuard = std::lock_guard<std::recursive_mutex>;

// The value class of a column of the current row.
enum class THostValueClass : Byte { Null, Integer, Float, Text, Blob };

class THostSQLiteStatement {
 public:
  THostSQLiteStatement(THostSQLiteConnection* connection, sqlite3_stmt* stmt);
  ~THostSQLiteStatement();
  THostSQLiteStatement(const THostSQLiteStatement&) = delete;
  THostSQLiteStatement& operator=(const THostSQLiteStatement&) = delete;

  // True while a row is available; false when the statement is done.
  bool Step();
  void Reset();
  void ClearBindings();
  // The statement's SQL text as prepared.
  String SQL();
  bool ReadOnly();

  Integer ParamCount();
  // The parameter's name with its prefix (":NAME"); empty for "?".
  String ParamName(Integer param);
  void BindNull(Integer param);
  // EHost for a text with an unpaired surrogate.
  void BindText(Integer param, StringView value);
  void BindInt64(Integer param, Int64 value);
  void BindDouble(Integer param, double value);
  void BindBlob(Integer param, const void* data, Integer size);

  Integer ColumnCount();
  String ColumnName(Integer column);
  // The declared type as written ("" for an expression).
  String ColumnDeclaredType(Integer column);
  THostValueClass ColumnClass(Integer column);
  Int64 ColumnInt64(Integer column);
  double ColumnDouble(Integer column);
  String ColumnText(Integer column);
  TBytes ColumnBlob(Integer column);

  sqlite3_stmt* Handle() const { return fStmt; }

 private:
  void CheckBind(int rc);
  THostSQLiteConnection* fConnection;
  sqlite3_stmt* fStmt;
  bool fChangesSchema = false;
  bool fWritesWatched = false;
  // The text it was prepared from, when it goes back to the connection.
  std::string fKeepAs;
  friend class THostSQLiteConnection;
};

}  // namespace zt::host
