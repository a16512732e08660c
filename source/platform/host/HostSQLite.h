// The host stand-in's own thin layer over SQLite (linked directly: the
// stand-in is a host, not the module, which loads SQLite at run time).
//
// A connection serialises its use with a re-entrant lock (`Guard`), so that
// a session, its storage and its commands may share one from the thread
// that serves the session. Statements belong to their connection and must
// be freed before it. Every failure of SQLite raises EHostSQLite with
// SQLite's message and result code.
#pragma once

#include <memory>
#include <mutex>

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
  // One statement (text after it raises).
  std::unique_ptr<THostSQLiteStatement> Prepare(StringView sql);
  // Rows changed by the last finished INSERT, UPDATE or DELETE.
  Integer Changes();
  // Rows changed since the connection was opened (triggers included).
  Int64 TotalChanges();
  bool InTransaction();
  sqlite3* Handle() const { return fDb; }
  std::recursive_mutex& Lock() { return fLock; }
  // EHostSQLite with the connection's message when `rc` is an error.
  void Check(int rc);

 private:
  THostSQLiteConnection() = default;
  sqlite3* fDb = nullptr;
  std::recursive_mutex fLock;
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
};

}  // namespace zt::host
