/*
 * Wraps SQLite's C interface in a connection, a write scope and a prepared statement, and turns
 * failing result codes into `EHostSQLite`. `Prepare` hands out a statement, compiled anew or taken
 * from a pool of idle ones keyed by SQL text, and the statement's destructor returns it to that
 * pool or finalizes it. While SQLite compiles SQL, the authorizer leaves notes on the connection
 * about schema changes and writes to watched tables; `Exec` uses them at once, `Prepare` moves
 * them into the statement for `Step`. Statements hold a plain pointer to their connection, so the
 * connection must outlive them.
 */
#include "host/HostSQLite.h"

#include <sqlite3.h>

#include <climits>
#include <utility>

#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"

namespace zt::host {

namespace {

inline constexpr char16_t SHostBusy[] =
    u"The database is busy: another connection holds its lock and did not let go within the busy timeout "
    u"(%d ms).";
inline constexpr char16_t SHostUnpairedSurrogate[] =
    u"The text has an unpaired surrogate (U+%.4X at character %d); the host stores only well-formed text.";

String FromUtf8(const char* text) { return text ? Utf8ToString(text) : String(); }

String BusyAware(String message, int rc, Integer busyTimeout) {
  if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) return Format(SHostBusy, {busyTimeout});
  return message;
}

sqlite3* OpenDb(const String& uri, int flags) {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(StringToUtf8(uri).c_str(), &db, flags | SQLITE_OPEN_URI, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open usually still yields a handle, which holds the message and has to be closed;
    // the message is copied before the close frees it. Without a handle the text comes from the
    // code alone.
    String message = db ? FromUtf8(sqlite3_errmsg(db)) : FromUtf8(sqlite3_errstr(rc));
    sqlite3_close_v2(db);
    throw EHostSQLite(std::move(message), Integer(rc));
  }
  // Keeps result codes to their primary values, so that comparing with `SQLITE_BUSY` in
  // `BusyAware` also catches its extended variants.
  sqlite3_extended_result_codes(db, 0);
  return db;
}

// UTF-8 of a text that must come back unit for unit.
std::string ExactUtf8(StringView text) {
  // A high surrogate followed by a low one is skipped as a pair; every other surrogate raises. The
  // reported position counts UTF-16 units from 1: for "a" followed by a lone U+D800, `i` is 1 and
  // the message says character 2.
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c < 0xD800 || c > 0xDFFF) continue;
    if (c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      ++i;
      continue;
    }
    throw EHost(Format(SHostUnpairedSurrogate, {Integer(c), Integer(i + 1)}));
  }
  return StringToUtf8(text);
}

// UTF-16 units of UTF-8 bytes: one per character, two for one beyond the
// basic plane.
Int64 Utf16Units(const unsigned char* p, int bytes) {
  // Continuation bytes add nothing and lead bytes from 0xF0 add two. The bytes 61, C3 A9, F0 9F 98
  // 80 give 1 + 1 + 2 = 4 units.
  Int64 units = 0;
  for (int i = 0; i < bytes; ++i) {
    const unsigned char b = p[i];
    if ((b & 0xC0) == 0x80) continue;
    units += b >= 0xF0 ? 2 : 1;
  }
  return units;
}

// host_check_text(value, room, name)
void CheckTextFunction(sqlite3_context* context, int, sqlite3_value** args) {
  // NULL and blobs pass unmeasured. A number is measured by its text form, so 12345 needs room for
  // 5. The text is fetched before its byte count because the fetch may convert the value. A text
  // that fits leaves the SQL result NULL; one too long makes the calling statement fail.
  const int type = sqlite3_value_type(args[0]);
  if (type == SQLITE_NULL || type == SQLITE_BLOB) return;
  const unsigned char* text = sqlite3_value_text(args[0]);
  const int bytes = sqlite3_value_bytes(args[0]);
  const Int64 room = sqlite3_value_int64(args[1]);
  const Int64 units = text ? Utf16Units(text, bytes) : 0;
  if (units <= room) return;
  const unsigned char* name = sqlite3_value_text(args[2]);
  const std::string message =
      StringToUtf8(Format(u"The text for %s has %d characters; the column holds %d.",
                          {Utf8ToString(name ? reinterpret_cast<const char*>(name) : ""), units, room}));
  sqlite3_result_error(context, message.c_str(), int(message.size()));
}

int Authorize(void* self, int action, const char* table, const char*, const char*, const char*) {
  // SQLite calls this while it compiles a statement, not while it runs one, so it can only note
  // what the statement is going to do. It returns `SQLITE_OK` for every action and thus forbids
  // nothing.
  if (action == SQLITE_CREATE_TABLE || action == SQLITE_ALTER_TABLE)
    static_cast<THostSQLiteConnection*>(self)->NoteSchemaChange();
  else if (action == SQLITE_INSERT || action == SQLITE_UPDATE || action == SQLITE_DELETE)
    static_cast<THostSQLiteConnection*>(self)->NoteWrite(table);
  return SQLITE_OK;
}

// Passes False because a rollback writes nothing new; the watcher hears of it only if an earlier
// write is still pending.
void RollbackHook(void* self) { static_cast<THostSQLiteConnection*>(self)->WatchedStep(false); }

}  // namespace

// ---------------------------------------------------------------------------

THostSQLiteConnection::THostSQLiteConnection(const String& uri, bool create, Integer busyTimeout) {
  // With NOMUTEX SQLite does not serialize calls on the connection itself. Some methods here take
  // `fLock`, but stepping, binding and reading columns do not, so callers must keep threads apart
  // for those.
  fDb = OpenDb(uri, SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX);
  fBusyTimeout = busyTimeout;
  sqlite3_busy_timeout(fDb, busyTimeout);
  Setup();
}

std::unique_ptr<THostSQLiteConnection> THostSQLiteConnection::OpenReadOnly(const String& uri) {
  std::unique_ptr<THostSQLiteConnection> c(new THostSQLiteConnection());
  c->fDb = OpenDb(uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
  c->Setup();
  return c;
}

// The hooks keep `this`, so the connection must stay at its address while the database is open.
void THostSQLiteConnection::Setup() {
  const int rc = sqlite3_create_function_v2(fDb, "host_check_text", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                            CheckTextFunction, nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_set_authorizer(fDb, Authorize, this);
    // A rollback the engine makes by itself (a failed statement ending its
    // transaction) is seen too.
    sqlite3_rollback_hook(fDb, RollbackHook, this);
  }
  if (rc != SQLITE_OK) {
    // The handle is closed here because a throwing constructor gets no destructor call. `fDb` is
    // then cleared because in `OpenReadOnly` the destructor does run and would close it a second
    // time.
    String message = ErrorMessage(rc);
    sqlite3_close_v2(fDb);
    fDb = nullptr;
    throw EHostSQLite(std::move(message), Integer(rc));
  }
}

THostSQLiteConnection::~THostSQLiteConnection() {
  // Idle statements belong to the connection and go first; SQLite would otherwise keep the closed
  // database alive for them.
  for (auto& [text, statements] : fIdle)
    for (sqlite3_stmt* stmt : statements) sqlite3_finalize(stmt);
  sqlite3_close_v2(fDb);
}

size_t THostSQLiteConnection::IdleStatementCount() {
  THostSQLiteGuard guard(fLock);
  return fIdleCount;
}

// Called from the statement's destructor, hence no exception may leave it. The reset ends any
// unfinished read, and clearing the bindings keeps one user's values from reaching the next. When
// the pool is full, in total or for this text, or when storing fails, control falls through to the
// finalize, so the statement is either pooled or freed.
void THostSQLiteConnection::GiveBack(std::string&& text, sqlite3_stmt* stmt) noexcept {
  try {
    THostSQLiteGuard guard(fLock);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (fIdleCount < HostIdleStatementLimit) {
      std::vector<sqlite3_stmt*>& idle = fIdle[std::move(text)];
      if (idle.size() < HostIdleStatementsPerText) {
        idle.push_back(stmt);
        ++fIdleCount;
        return;
      }
    }
  } catch (...) {
  }
  sqlite3_finalize(stmt);
}

// Call it straight after the failing call: SQLite keeps only the message of the latest one.
String THostSQLiteConnection::ErrorMessage(int rc) {
  return BusyAware(fDb ? FromUtf8(sqlite3_errmsg(fDb)) : FromUtf8(sqlite3_errstr(rc)), rc, fBusyTimeout);
}

void THostSQLiteConnection::Check(int rc) {
  if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) throw EHostSQLite(ErrorMessage(rc), Integer(rc));
}

bool THostSQLiteConnection::TakeSchemaNote() { return std::exchange(fSchemaNote, false); }

// Set the list before preparing statements that write these tables. Names are compared only while
// SQL is compiled, so a statement prepared earlier does not learn of a new list.
void THostSQLiteConnection::WatchWrites(std::vector<std::string> tables, std::function<void()> changed) {
  THostSQLiteGuard guard(fLock);
  fWatched = std::move(tables);
  fWatchedChanged = std::move(changed);
}

void THostSQLiteConnection::NoteWrite(const char* table) {
  if (!table) return;
  for (const std::string& watched : fWatched)
    if (sqlite3_stricmp(table, watched.c_str()) == 0) fWriteNote = true;
}

// Runs after steps and rollbacks, and reports writes to the watcher. For BEGIN, a watched INSERT
// and COMMIT, the INSERT sets the pending flag and calls the watcher; the COMMIT arrives with
// `wrote` False, finds the flag still set, clears it and calls once more. An INSERT outside a
// transaction gives a single call. The count of ended transactions is kept even without a watcher.
void THostSQLiteConnection::WatchedStep(bool wrote) {
  const bool inTransaction = sqlite3_get_autocommit(fDb) == 0;
  if (fInTransaction && !inTransaction) ++fTransactionsEnded;
  fInTransaction = inTransaction;
  if (!fWatchedChanged) return;
  fWatchedPending = fWatchedPending || wrote;
  if (!fWatchedPending) return;
  // Outside a transaction what was written is committed or gone: once more
  // for the others, then nothing until the next write.
  if (!inTransaction) fWatchedPending = false;
  fWatchedChanged();
}

void THostSQLiteConnection::SchemaChanged() {
  if (!fSchemaHandler || fInSchemaHandler) return;
  // The handler may change the schema itself, which would lead back here; the flag stops that
  // recursion. `TReset` lowers it even when the handler throws.
  fInSchemaHandler = true;
  struct TReset {
    bool& flag;
    ~TReset() { flag = false; }
  } reset{fInSchemaHandler};
  fSchemaHandler(*this);
}

void THostSQLiteConnection::Exec(StringView sql) {
  THostSQLiteGuard guard(fLock);
  char* error = nullptr;
  fSchemaNote = false;
  fWriteNote = false;
  const int rc = sqlite3_exec(fDb, StringToUtf8(sql).c_str(), nullptr, nullptr, &error);
  const bool changed = TakeSchemaNote();
  // Done before the error check, since earlier statements of the same text may have written, or a
  // transaction may have ended, although a later one failed. The schema handler, by contrast, runs
  // only on success.
  WatchedStep(std::exchange(fWriteNote, false));
  if (rc != SQLITE_OK) {
    String message = BusyAware(error ? FromUtf8(error) : FromUtf8(sqlite3_errmsg(fDb)), rc, fBusyTimeout);
    sqlite3_free(error);
    throw EHostSQLite(std::move(message), Integer(rc));
  }
  if (changed) SchemaChanged();
}

std::unique_ptr<THostSQLiteStatement> THostSQLiteConnection::Prepare(StringView sql) {
  THostSQLiteGuard guard(fLock);
  std::string text = StringToUtf8(sql);
  // A list can be empty after its last statement was taken, so finding the text is not enough.
  // Pooled statements need no notes, because only those without any are kept.
  if (const auto kept = fIdle.find(text); kept != fIdle.end() && !kept->second.empty()) {
    sqlite3_stmt* stmt = kept->second.back();
    kept->second.pop_back();
    --fIdleCount;
    auto result = std::make_unique<THostSQLiteStatement>(this, stmt);
    result->fKeepAs = std::move(text);
    return result;
  }
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  if (text.size() > size_t(INT_MAX)) throw EHostSQLite(u"SQL text too long", SQLITE_TOOBIG);
  // Clears leftovers first: SQLite may recompile a statement during a step, which calls the
  // authorizer outside `Prepare`.
  fSchemaNote = false;
  fWriteNote = false;
  const int rc = sqlite3_prepare_v2(fDb, text.data(), int(text.size()), &stmt, &tail);
  if (rc != SQLITE_OK) Check(rc);
  // Blank or comment-only SQL compiles without error but yields no statement.
  if (!stmt) throw EHostSQLite(u"The SQL text holds no statement", SQLITE_MISUSE);
  auto result = std::make_unique<THostSQLiteStatement>(this, stmt);
  result->fChangesSchema = TakeSchemaNote();
  result->fWritesWatched = std::exchange(fWriteNote, false);
  // Only blanks and comments may follow the one statement.
  for (const char* p = tail; p && *p; ++p) {
    if (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == ';') continue;
    sqlite3_stmt* next = nullptr;
    // Compiling the rest lets SQLite decide what is a comment: "SELECT 1; -- x" yields no second
    // statement and passes, "SELECT 1; SELECT 2" raises. This also triggers the authorizer, so the
    // notes are dropped again.
    const int rc2 = sqlite3_prepare_v2(fDb, p, -1, &next, nullptr);
    sqlite3_finalize(next);
    fSchemaNote = false;
    fWriteNote = false;
    if (rc2 != SQLITE_OK || next) throw EHostSQLite(u"The SQL text holds more than one statement", SQLITE_MISUSE);
    break;
  }
  // `text` may be moved only now, as `tail` points into it. Until then `fKeepAs` is empty, so a
  // statement rejected above is finalized, not pooled.
  if (!result->fChangesSchema && !result->fWritesWatched) result->fKeepAs = std::move(text);
  return result;
}

Integer THostSQLiteConnection::Changes() { return Integer(sqlite3_changes(fDb)); }

Int64 THostSQLiteConnection::TotalChanges() { return Int64(sqlite3_total_changes64(fDb)); }

bool THostSQLiteConnection::InTransaction() { return sqlite3_get_autocommit(fDb) == 0; }

// ---------------------------------------------------------------------------

THostSQLiteWrite::THostSQLiteWrite(THostSQLiteConnection& connection)
    : fConnection(connection), fOwnTransaction(!connection.InTransaction()) {
  // IMMEDIATE takes the write lock at the start, so a busy database shows here and not halfway
  // through the writes. Inside an open transaction a savepoint is used; nested scopes may share
  // its name because SQLite picks the newest one.
  fConnection.Exec(fOwnTransaction ? u"BEGIN IMMEDIATE" : u"SAVEPOINT host_write");
}

THostSQLiteWrite::~THostSQLiteWrite() {
  // Leaving the scope without a successful `Commit` undoes its writes. SQLite may already have
  // rolled back by itself, and a ROLLBACK would then fail, hence the check. ROLLBACK TO leaves the
  // savepoint open, so RELEASE must follow.
  if (fDone) return;
  try {
    if (fOwnTransaction) {
      if (fConnection.InTransaction()) fConnection.Exec(u"ROLLBACK");
    } else {
      fConnection.Exec(u"ROLLBACK TO host_write; RELEASE host_write");
    }
  } catch (...) {
  }
}

void THostSQLiteWrite::Commit() {
  fConnection.Exec(fOwnTransaction ? u"COMMIT" : u"RELEASE host_write");
  // Set only after the SQL succeeded; if COMMIT throws, the destructor still rolls back.
  fDone = true;
}

// ---------------------------------------------------------------------------

THostSQLiteStatement::THostSQLiteStatement(THostSQLiteConnection* connection, sqlite3_stmt* stmt)
    : fConnection(connection), fStmt(stmt) {}

THostSQLiteStatement::~THostSQLiteStatement() {
  if (fKeepAs.empty() || fChangesSchema) sqlite3_finalize(fStmt);
  else fConnection->GiveBack(std::move(fKeepAs), fStmt);
}

// True means a row is ready, False that the statement has finished. At the end `WatchedStep` is
// called even for statements that write no watched table, because a prepared COMMIT must be seen
// to end the transaction.
bool THostSQLiteStatement::Step() {
  const int rc = sqlite3_step(fStmt);
  if (rc == SQLITE_ROW) {
    if (fWritesWatched) fConnection->WatchedStep(true);
    return true;
  }
  if (rc == SQLITE_DONE) {
    fConnection->WatchedStep(fWritesWatched);
    if (fChangesSchema) fConnection->SchemaChanged();
    return false;
  }
  // The message first: resetting the statement may replace it.
  String message = fConnection->ErrorMessage(rc);
  sqlite3_reset(fStmt);
  fConnection->WatchedStep(fWritesWatched);
  throw EHostSQLite(std::move(message), Integer(rc));
}

// Bound values survive a reset; only `ClearBindings` sets them back to NULL.
void THostSQLiteStatement::Reset() { sqlite3_reset(fStmt); }

void THostSQLiteStatement::ClearBindings() { sqlite3_clear_bindings(fStmt); }

String THostSQLiteStatement::SQL() { return FromUtf8(sqlite3_sql(fStmt)); }

bool THostSQLiteStatement::ReadOnly() { return sqlite3_stmt_readonly(fStmt) != 0; }

Integer THostSQLiteStatement::ParamCount() { return Integer(sqlite3_bind_parameter_count(fStmt)); }

// Parameters are numbered from 1, columns from 0. An unnamed parameter gives an empty name.
String THostSQLiteStatement::ParamName(Integer param) { return FromUtf8(sqlite3_bind_parameter_name(fStmt, param)); }

void THostSQLiteStatement::CheckBind(int rc) { fConnection->Check(rc); }

void THostSQLiteStatement::BindNull(Integer param) { CheckBind(sqlite3_bind_null(fStmt, param)); }

void THostSQLiteStatement::BindText(Integer param, StringView value) {
  const std::string text = ExactUtf8(value);
  if (text.size() > size_t(INT_MAX)) throw EHostSQLite(u"string or blob too big", SQLITE_TOOBIG);
  // An empty text is an empty text, not NULL (data() of an empty string is
  // never null).
  CheckBind(sqlite3_bind_text(fStmt, param, text.data(), int(text.size()), SQLITE_TRANSIENT));
}

void THostSQLiteStatement::BindInt64(Integer param, Int64 value) {
  CheckBind(sqlite3_bind_int64(fStmt, param, sqlite3_int64(value)));
}

void THostSQLiteStatement::BindDouble(Integer param, double value) {
  CheckBind(sqlite3_bind_double(fStmt, param, value));
}

void THostSQLiteStatement::BindBlob(Integer param, const void* data, Integer size) {
  // An empty blob is bound as a blob of zero length, since a null `data` pointer would otherwise
  // store NULL.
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

// Tells the class of the value in the current row, not of the column. Ask before reading the
// value, as a read that converts it can make the type unreliable.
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
  // The text comes first because fetching it may convert the value and change the byte count. NULL
  // and an empty text both return an empty string; `ColumnClass` tells them apart.
  const unsigned char* text = sqlite3_column_text(fStmt, column);
  const int bytes = sqlite3_column_bytes(fStmt, column);
  if (!text || bytes <= 0) return String();
  return Utf8ToString(std::string_view(reinterpret_cast<const char*>(text), size_t(bytes)));
}

TBytes THostSQLiteStatement::ColumnBlob(Integer column) {
  const void* data = sqlite3_column_blob(fStmt, column);
  const int bytes = sqlite3_column_bytes(fStmt, column);
  if (!data || bytes <= 0) return {};
  const Byte* p = static_cast<const Byte*>(data);
  // Copied out, because SQLite's pointer is valid only until the statement is stepped, reset or
  // finalized.
  return TBytes(p, p + bytes);
}

}  // namespace zt::host
