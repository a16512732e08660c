#include "platform/host/HostSQLite.h"

#include <sqlite3.h>

#include <climits>

#include "platform/rtl/RtlUnicode.h"

namespace zt::host {

namespace {

String FromUtf8(const char* text) { return text ? Utf8ToString(text) : String(); }

[[noreturn]] void Raise(sqlite3* db, int rc) {
  String message = db ? FromUtf8(sqlite3_errmsg(db)) : FromUtf8(sqlite3_errstr(rc));
  throw EHostSQLite(std::move(message), Integer(rc));
}

sqlite3* OpenDb(const String& uri, int flags) {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(StringToUtf8(uri).c_str(), &db, flags | SQLITE_OPEN_URI, nullptr);
  if (rc != SQLITE_OK) {
    String message = db ? FromUtf8(sqlite3_errmsg(db)) : FromUtf8(sqlite3_errstr(rc));
    sqlite3_close_v2(db);
    throw EHostSQLite(std::move(message), Integer(rc));
  }
  sqlite3_extended_result_codes(db, 0);
  return db;
}

}  // namespace

// ---------------------------------------------------------------------------

THostSQLiteConnection::THostSQLiteConnection(const String& uri, bool create, Integer busyTimeout) {
  fDb = OpenDb(uri, SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX);
  sqlite3_busy_timeout(fDb, busyTimeout);
}

std::unique_ptr<THostSQLiteConnection> THostSQLiteConnection::OpenReadOnly(const String& uri) {
  std::unique_ptr<THostSQLiteConnection> c(new THostSQLiteConnection());
  c->fDb = OpenDb(uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
  return c;
}

THostSQLiteConnection::~THostSQLiteConnection() { sqlite3_close_v2(fDb); }

void THostSQLiteConnection::Check(int rc) {
  if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) Raise(fDb, rc);
}

void THostSQLiteConnection::Exec(StringView sql) {
  THostSQLiteGuard guard(fLock);
  char* error = nullptr;
  const int rc = sqlite3_exec(fDb, StringToUtf8(sql).c_str(), nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    String message = error ? FromUtf8(error) : FromUtf8(sqlite3_errmsg(fDb));
    sqlite3_free(error);
    throw EHostSQLite(std::move(message), Integer(rc));
  }
}

std::unique_ptr<THostSQLiteStatement> THostSQLiteConnection::Prepare(StringView sql) {
  THostSQLiteGuard guard(fLock);
  const std::string text = StringToUtf8(sql);
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  if (text.size() > size_t(INT_MAX)) throw EHostSQLite(u"SQL text too long", SQLITE_TOOBIG);
  const int rc = sqlite3_prepare_v2(fDb, text.data(), int(text.size()), &stmt, &tail);
  if (rc != SQLITE_OK) Raise(fDb, rc);
  if (!stmt) throw EHostSQLite(u"The SQL text holds no statement", SQLITE_MISUSE);
  auto result = std::make_unique<THostSQLiteStatement>(this, stmt);
  // Only blanks and comments may follow the one statement.
  for (const char* p = tail; p && *p; ++p) {
    if (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == ';') continue;
    sqlite3_stmt* next = nullptr;
    const int rc2 = sqlite3_prepare_v2(fDb, p, -1, &next, nullptr);
    sqlite3_finalize(next);
    if (rc2 != SQLITE_OK || next) throw EHostSQLite(u"The SQL text holds more than one statement", SQLITE_MISUSE);
    break;
  }
  return result;
}

Integer THostSQLiteConnection::Changes() { return Integer(sqlite3_changes(fDb)); }

Int64 THostSQLiteConnection::TotalChanges() { return Int64(sqlite3_total_changes64(fDb)); }

bool THostSQLiteConnection::InTransaction() { return sqlite3_get_autocommit(fDb) == 0; }

// ---------------------------------------------------------------------------

THostSQLiteStatement::THostSQLiteStatement(THostSQLiteConnection* connection, sqlite3_stmt* stmt)
    : fConnection(connection), fStmt(stmt) {}

THostSQLiteStatement::~THostSQLiteStatement() { sqlite3_finalize(fStmt); }

bool THostSQLiteStatement::Step() {
  const int rc = sqlite3_step(fStmt);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // The message first: resetting the statement may replace it.
  String message = FromUtf8(sqlite3_errmsg(fConnection->Handle()));
  sqlite3_reset(fStmt);
  throw EHostSQLite(std::move(message), Integer(rc));
}

void THostSQLiteStatement::Reset() { sqlite3_reset(fStmt); }

void THostSQLiteStatement::ClearBindings() { sqlite3_clear_bindings(fStmt); }

String THostSQLiteStatement::SQL() { return FromUtf8(sqlite3_sql(fStmt)); }

bool THostSQLiteStatement::ReadOnly() { return sqlite3_stmt_readonly(fStmt) != 0; }

Integer THostSQLiteStatement::ParamCount() { return Integer(sqlite3_bind_parameter_count(fStmt)); }

String THostSQLiteStatement::ParamName(Integer param) { return FromUtf8(sqlite3_bind_parameter_name(fStmt, param)); }

void THostSQLiteStatement::CheckBind(int rc) {
  if (rc != SQLITE_OK) Raise(fConnection->Handle(), rc);
}

void THostSQLiteStatement::BindNull(Integer param) { CheckBind(sqlite3_bind_null(fStmt, param)); }

void THostSQLiteStatement::BindText(Integer param, StringView value) {
  const size_t bytes = value.size() * sizeof(char16_t);
  if (bytes > size_t(INT_MAX)) throw EHostSQLite(u"string or blob too big", SQLITE_TOOBIG);
  // An empty text is an empty text, not NULL.
  static const char16_t kEmpty[1] = {0};
  CheckBind(sqlite3_bind_text16(fStmt, param, value.empty() ? kEmpty : value.data(), int(bytes),
                                SQLITE_TRANSIENT));
}

void THostSQLiteStatement::BindInt64(Integer param, Int64 value) {
  CheckBind(sqlite3_bind_int64(fStmt, param, sqlite3_int64(value)));
}

void THostSQLiteStatement::BindDouble(Integer param, double value) {
  CheckBind(sqlite3_bind_double(fStmt, param, value));
}

void THostSQLiteStatement::BindBlob(Integer param, const void* data, Integer size) {
  if (size <= 0)
    CheckBind(sqlite3_bind_zeroblob(fStmt, param, 0));
  else
    CheckBind(sqlite3_bind_blob(fStmt, param, data, size, SQLITE_TRANSIENT));
}

Integer THostSQLiteStatement::ColumnCount() { return Integer(sqlite3_column_count(fStmt)); }

String THostSQLiteStatement::ColumnName(Integer column) { return FromUtf8(sqlite3_column_name(fStmt, column)); }

String THostSQLiteStatement::ColumnDeclaredType(Integer column) {
  return FromUtf8(sqlite3_column_decltype(fStmt, column));
}

THostValueClass THostSQLiteStatement::ColumnClass(Integer column) {
  switch (sqlite3_column_type(fStmt, column)) {
    case SQLITE_INTEGER: return THostValueClass::Integer;
    case SQLITE_FLOAT: return THostValueClass::Float;
    case SQLITE_TEXT: return THostValueClass::Text;
    case SQLITE_BLOB: return THostValueClass::Blob;
    default: return THostValueClass::Null;
  }
}

Int64 THostSQLiteStatement::ColumnInt64(Integer column) { return Int64(sqlite3_column_int64(fStmt, column)); }

double THostSQLiteStatement::ColumnDouble(Integer column) { return sqlite3_column_double(fStmt, column); }

String THostSQLiteStatement::ColumnText(Integer column) {
  const void* text = sqlite3_column_text16(fStmt, column);
  const int bytes = sqlite3_column_bytes16(fStmt, column);
  if (!text || bytes <= 0) return String();
  return String(static_cast<const char16_t*>(text), size_t(bytes) / sizeof(char16_t));
}

TBytes THostSQLiteStatement::ColumnBlob(Integer column) {
  const void* data = sqlite3_column_blob(fStmt, column);
  const int bytes = sqlite3_column_bytes(fStmt, column);
  if (!data || bytes <= 0) return {};
  const Byte* p = static_cast<const Byte*>(data);
  return TBytes(p, p + bytes);
}

}  // namespace zt::host
