// The SQLite layer: the run-time loaded library, databases and statements.
// <sqlite3.h> is used for types and constants only; every function comes
// from the loaded library.
#include "base/lib/Core/uSQLite3.h"

#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <limits>
#include <mutex>

#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlLocale.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/winapi/WinEnvironment.h"
#include "zt/zrl/iZRLDllFunc.h"
#include "zt/zrl/iZRLStrings.h"

namespace zt {

namespace {

// Used when neither the setter nor the environment variable gives a name.
constexpr char16_t kSQLiteDefaultLibrary[] = u"libsqlite3.so.0";
constexpr char16_t kSQLiteLibraryVariable[] = u"PLAVEX_SQLITE_LIBRARY";

// The functions used, looked up by these names.
#define ZT_SQLITE3_FUNCTIONS(X)  \
  X(sqlite3_open_v2)             \
  X(sqlite3_close_v2)            \
  X(sqlite3_errmsg)              \
  X(sqlite3_errstr)              \
  X(sqlite3_exec)                \
  X(sqlite3_free)                \
  X(sqlite3_limit)               \
  X(sqlite3_create_collation_v2) \
  X(sqlite3_prepare_v2)          \
  X(sqlite3_finalize)            \
  X(sqlite3_step)                \
  X(sqlite3_reset)               \
  X(sqlite3_clear_bindings)      \
  X(sqlite3_column_count)        \
  X(sqlite3_column_name)         \
  X(sqlite3_column_decltype)     \
  X(sqlite3_column_type)         \
  X(sqlite3_column_int)          \
  X(sqlite3_column_int64)        \
  X(sqlite3_column_double)       \
  X(sqlite3_column_text16)       \
  X(sqlite3_column_bytes16)      \
  X(sqlite3_column_blob)         \
  X(sqlite3_column_bytes)        \
  X(sqlite3_bind_null)           \
  X(sqlite3_bind_text16)         \
  X(sqlite3_bind_int)            \
  X(sqlite3_bind_int64)          \
  X(sqlite3_bind_double)         \
  X(sqlite3_bind_blob64)         \
  X(sqlite3_bind_zeroblob)

// The function list above makes both these fields and their look-ups in LoadApi, so a function
// added there is declared and resolved together. The pointer types come from the header's own
// declarations.
struct TApi {
#define ZT_SQLITE3_FIELD(f) decltype(&::f) f = nullptr;
  ZT_SQLITE3_FUNCTIONS(ZT_SQLITE3_FIELD)
#undef ZT_SQLITE3_FIELD
};

// Guards gLibraryName and the first load; gApi itself is read without it.
std::mutex gSQLiteLock;
String gLibraryName;            // the setter's name, empty for none
std::atomic<const TApi*> gApi{nullptr};  // loaded once, kept until the process ends

// Loads the library and looks every function up; raises ESQLite3.
const TApi* LoadApi(const String& fileName) {
  // A failure here or below leaves gApi unset, so the next call of Api tries again, perhaps with
  // another name.
  const HMODULE module = ZRLDllFunc::LoadLibrary(fileName);
  if (!module)
    throw ESQLite3(Format(SSQLite3LoadFailed, {fileName, ZRLDllFunc::GetLoadErrorString()}), 0);
  auto api = std::make_unique<TApi>();
  String missing;
// Every name is looked up, but only the first one missing is kept for the message.
#define ZT_SQLITE3_RESOLVE(f)                                                          \
  api->f = reinterpret_cast<decltype(&::f)>(ZRLDllFunc::GetProcAddress(module, u"" #f)); \
  if (!api->f && missing.empty()) missing = u"" #f;
  ZT_SQLITE3_FUNCTIONS(ZT_SQLITE3_RESOLVE)
#undef ZT_SQLITE3_RESOLVE
  if (!missing.empty()) {
    ZRLDllFunc::FreeLibrary(module);
    throw ESQLite3(Format(SSQLite3MissingFunction, {fileName, missing}), 0);
  }
  // Ownership goes to gApi, which never gives the table up; that is why Api may hand out plain
  // references to it.
  return api.release();
}

const TApi& Api() {
  // Every call of the layer passes here: no lock once the library is in.
  if (const TApi* api = gApi.load(std::memory_order_acquire)) return *api;
  std::lock_guard guard(gSQLiteLock);
  // Another thread may have finished loading while this one waited for the lock.
  if (const TApi* api = gApi.load(std::memory_order_relaxed)) return *api;
  String name = gLibraryName;
  // The setter's name wins, then the environment variable, then the default. An empty variable
  // counts as not set.
  if (name.empty() && (!rtl::GetEnvVar(kSQLiteLibraryVariable, name) || name.empty())) name = kSQLiteDefaultLibrary;
  const TApi* api = LoadApi(name);
  // The release store pairs with the acquire load above: a thread that sees the pointer also sees
  // the filled table.
  gApi.store(api, std::memory_order_release);
  return *api;
}

String FromUtf8(const char* text) { return text ? Utf8ToString(text) : String(); }

// The code 0 goes with errors that have no SQLite result code, such as a bad identifier.
[[noreturn]] void Fail(int rc, String message) { throw ESQLite3(std::move(message), rc); }

// The collations: locale-aware comparison of two UTF-16 texts. A failure of
// the locale comparison (it cannot raise through SQLite) falls back to the
// code-unit order.
template <bool IgnoreCase>
int CollateAnsi(void*, int length1, const void* text1, int length2, const void* text2) {
  // SQLite gives the lengths in bytes, and a UTF-16 unit takes two: 10 bytes are 5 characters. The
  // texts are not zero-terminated, so the views carry the lengths.
  const StringView a(static_cast<const Char*>(text1), size_t(length1 / 2));
  const StringView b(static_cast<const Char*>(text2), size_t(length2 / 2));
  try {
    return IgnoreCase ? rtl::AnsiCompareText(a, b) : rtl::AnsiCompareStr(a, b);
  } catch (...) {
    return a.compare(b);
  }
}

}  // namespace

// Follows the same order of choice as Api but loads nothing. It tells the current setting, which
// can differ from the loaded library when the setter ran after the first use.
String ZtSQLite3LibraryName() {
  {
    std::lock_guard guard(gSQLiteLock);
    if (!gLibraryName.empty()) return gLibraryName;
  }
  String name;
  if (rtl::GetEnvVar(kSQLiteLibraryVariable, name) && !name.empty()) return name;
  return kSQLiteDefaultLibrary;
}

void ZtSetSQLite3LibraryName(StringView name) {
  std::lock_guard guard(gSQLiteLock);
  // Takes effect only before the library is loaded, since Api reads the name just once. An empty
  // name gives the choice back to the environment variable and the default.
  gLibraryName = String(name);
}

String ZtSQLite3QuoteIdentifier(StringView name) {
  // SQL goes to SQLite as zero-terminated text, so a zero character would cut the statement off
  // inside the name.
  if (name.find(u'\0') != StringView::npos) Fail(0, SSQLite3BadIdentifier);
  String quoted;
  quoted.reserve(name.size() + 2);
  quoted += u'"';
  for (Char c : name) {
    // An inner quote is doubled: a"b becomes "a""b".
    if (c == u'"') quoted += u'"';
    quoted += c;
  }
  quoted += u'"';
  return quoted;
}

TZtSQLite3TypeClass ZtSQLite3TypeClassOf(StringView declaredType) {
  const String t = UpperCase(declaredType);
  // A result column that is an expression has no declared type and arrives here as an empty text.
  if (t.empty() || t == u"NULL") return stcNone;
  if (t == u"INTEGER" || t == u"INT") return stcInteger;
  if (t == u"INT64" || t == u"BIGINT") return stcInt64;
  if (t == u"DOUBLE PRECISION" || t == u"DOUBLE" || t == u"FLOAT") return stcFloat;
  // Character types match by a part of the name, so VARCHAR(20) and NCHAR are text. The other
  // names must match whole: FLOAT is known, FLOAT(10) raises.
  if (t == u"TEXT" || t.find(u"CHAR") != String::npos) return stcText;
  if (t == u"BLOB") return stcBlob;
  if (t == u"CLOB") return stcClob;
  Fail(0, Format(SSQLite3UnknownColumnType, {String(declaredType)}));
}

// ---------------------------------------------------------------------------
// TZtSQLite3Database

TZtSQLite3Database::TZtSQLite3Database(StringView fileName) {
  const TApi& api = Api();
  const std::string path = StringToUtf8(fileName);
  // The file is created when it does not exist.
  const int rc = api.sqlite3_open_v2(path.c_str(), &fDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                     nullptr);
  if (rc != SQLITE_OK) {
    // SQLite usually hands out a handle even when opening fails. Its message must be copied before
    // the handle is closed; without a handle only the general text of the code is left.
    String message = fDb ? FromUtf8(api.sqlite3_errmsg(fDb)) : FromUtf8(api.sqlite3_errstr(rc));
    if (fDb) api.sqlite3_close_v2(fDb);
    fDb = nullptr;
    Fail(rc, std::move(message));
  }
  // The destructor does not run for a constructor that throws, so the handle has to be closed
  // here. Collations belong to one connection and are registered anew for each.
  try {
    Check(api.sqlite3_create_collation_v2(fDb, "ansi", SQLITE_UTF16, nullptr, &CollateAnsi<false>,
                                          nullptr));
    Check(api.sqlite3_create_collation_v2(fDb, "ansi_ic", SQLITE_UTF16, nullptr, &CollateAnsi<true>,
                                          nullptr));
  } catch (...) {
    api.sqlite3_close_v2(fDb);
    fDb = nullptr;
    throw;
  }
}

TZtSQLite3Database::~TZtSQLite3Database() {
  // With close_v2 the connection lingers until its last statement is finalized, so a statement may
  // be destroyed after its database. Its other methods may not be used then, as they report errors
  // through the database.
  if (fDb) Api().sqlite3_close_v2(fDb);
}

void TZtSQLite3Database::Check(int rc) {
  // Row and done are outcomes of a step, not errors.
  if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE) return;
  // The message is that of the connection's latest call, so Check must directly follow the call
  // whose code it gets.
  Fail(rc, FromUtf8(Api().sqlite3_errmsg(fDb)));
}

void TZtSQLite3Database::Exec(StringView sql) {
  const TApi& api = Api();
  const std::string text = StringToUtf8(sql);
  char* error = nullptr;
  // The text may hold several statements; rows they return are dropped. The first error stops the
  // run, and what earlier statements did is not undone here.
  const int rc = api.sqlite3_exec(fDb, text.c_str(), nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    String message = error ? FromUtf8(error) : FromUtf8(api.sqlite3_errstr(rc));
    // The error text is allocated by SQLite and must go back to its own free function, after the
    // copy above; null is accepted.
    api.sqlite3_free(error);
    Fail(rc, std::move(message));
  }
}

std::unique_ptr<TZtSQLite3Statement> TZtSQLite3Database::Prepare(StringView sql) {
  const TApi& api = Api();
  const std::string text = StringToUtf8(sql);
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  // The length counts the closing zero, which text.size() leaves out.
  Check(api.sqlite3_prepare_v2(fDb, text.c_str(), int(text.size()) + 1, &stmt, &tail));
  // Wrapped before the checks below, so that the statement is finalized when they raise. In
  // "SELECT 1; SELECT 2" the tail starts behind the semicolon and its S raises; a trailing comment
  // raises too.
  auto statement = std::make_unique<TZtSQLite3Statement>(this, stmt);
  // Only blanks may follow the one statement.
  for (const char* p = tail; p && *p; ++p)
    if (static_cast<unsigned char>(*p) > ' ') Fail(SQLITE_ERROR, u"More than one statement");
  // Empty or comment-only text prepares without an error but gives no statement.
  if (!stmt) Fail(SQLITE_ERROR, u"No statement");
  return statement;
}

// A limit of -1 asks for the current value and changes nothing.
Int64 TZtSQLite3Database::MaxLength() { return Api().sqlite3_limit(fDb, SQLITE_LIMIT_LENGTH, -1); }

// ---------------------------------------------------------------------------
// TZtSQLite3Statement

TZtSQLite3Statement::TZtSQLite3Statement(TZtSQLite3Database* database, sqlite3_stmt* stmt)
    : fDatabase(database), fStmt(stmt) {}

TZtSQLite3Statement::~TZtSQLite3Statement() {
  if (fStmt) Api().sqlite3_finalize(fStmt);
}

bool TZtSQLite3Statement::Step() {
  const int rc = Api().sqlite3_step(fStmt);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // Whatever is neither a row nor the end raises here, so False tells the caller that the rows
  // have run out.
  fDatabase->Check(rc);
  return false;
}

// Needed before a stepped statement is bound or run again. The bound values stay. After a failed
// Step, SQLite returns that step's error here once more, so Reset raises it again.
void TZtSQLite3Statement::Reset() { fDatabase->Check(Api().sqlite3_reset(fStmt)); }
// Sets all parameters back to NULL, which Reset does not do.
void TZtSQLite3Statement::ClearBindings() { fDatabase->Check(Api().sqlite3_clear_bindings(fStmt)); }
Integer TZtSQLite3Statement::ColumnCount() { return Api().sqlite3_column_count(fStmt); }

String TZtSQLite3Statement::ColumnName(Integer column) {
  return FromUtf8(Api().sqlite3_column_name(fStmt, column));
}

String TZtSQLite3Statement::ColumnDeclaredType(Integer column) {
  return FromUtf8(Api().sqlite3_column_decltype(fStmt, column));
}

// Goes by the column's declaration and needs no row, unlike ColumnValueClass, which looks at the
// value in the current row.
TZtSQLite3TypeClass TZtSQLite3Statement::ColumnTypeClass(Integer column) {
  return ZtSQLite3TypeClassOf(ColumnDeclaredType(column));
}

TZtSQLite3ValueClass TZtSQLite3Statement::ColumnValueClass(Integer column) {
  const TApi& api = Api();
  // SQLite types each value on its own, so the class can change from row to row. Ask before
  // reading the value in another form, because a conversion makes the reported type undefined.
  switch (api.sqlite3_column_type(fStmt, column)) {
    case SQLITE_INTEGER: {
      const Int64 v = api.sqlite3_column_int64(fStmt, column);
      // 2147483647 is still svcInteger, 2147483648 is svcInt64.
      return v >= std::numeric_limits<Integer>::min() && v <= std::numeric_limits<Integer>::max()
                 ? svcInteger
                 : svcInt64;
    }
    case SQLITE_FLOAT: return svcFloat;
    case SQLITE_TEXT: return svcText;
    // Clobs are stored as blobs, and only the declared type tells the two apart.
    case SQLITE_BLOB: return SameText(ColumnDeclaredType(column), u"CLOB") ? svcClob : svcBlob;
    default: return svcNull;
  }
}

// A value beyond 32 bits loses its upper part here, and NULL reads as 0; ColumnValueClass tells
// such cases beforehand.
Integer TZtSQLite3Statement::ColumnInt(Integer column) { return Api().sqlite3_column_int(fStmt, column); }
Int64 TZtSQLite3Statement::ColumnInt64(Integer column) { return Api().sqlite3_column_int64(fStmt, column); }
double TZtSQLite3Statement::ColumnDouble(Integer column) { return Api().sqlite3_column_double(fStmt, column); }

String TZtSQLite3Statement::ColumnText(Integer column) {
  const TApi& api = Api();
  const void* text = api.sqlite3_column_text16(fStmt, column);
  // Asked after the text, because fetching it may convert the value and the size must be that of
  // the converted form.
  const int bytes = api.sqlite3_column_bytes16(fStmt, column);
  // NULL and the empty text both give an empty string.
  if (!text || bytes <= 0) return String();
  return String(static_cast<const Char*>(text), size_t(bytes / 2));
}

TBytes TZtSQLite3Statement::ColumnBlob(Integer column) {
  const TApi& api = Api();
  const void* blob = api.sqlite3_column_blob(fStmt, column);
  const int bytes = api.sqlite3_column_bytes(fStmt, column);
  if (!blob || bytes <= 0) return TBytes();
  const Byte* p = static_cast<const Byte*>(blob);
  // Copied, as SQLite's buffer lasts only until the next step, reset or conversion.
  return TBytes(p, p + bytes);
}

String TZtSQLite3Statement::ColumnClob(Integer column) {
  return ZRLString::UnicodeStringOf(ColumnBlob(column));
}

// Parameters count from 1, while columns count from 0.
void TZtSQLite3Statement::BindNull(Integer param) {
  fDatabase->Check(Api().sqlite3_bind_null(fStmt, param));
}

void TZtSQLite3Statement::BindText(Integer param, StringView value) {
  // A null pointer would bind NULL: the empty text needs a real one.
  static const Char kEmpty[1] = {0};
  const Char* p = value.empty() ? kEmpty : value.data();
  const UInt64 bytes = UInt64(value.size()) * 2;
  // The length parameter is an int: 1073741823 characters make 2147483646 bytes and pass, one more
  // raises.
  if (bytes > UInt64(std::numeric_limits<int>::max())) Fail(SQLITE_TOOBIG, SSQLite3TooBig);
  // SQLITE_TRANSIENT makes SQLite take its own copy, so the caller's text need not outlive the
  // call.
  fDatabase->Check(Api().sqlite3_bind_text16(fStmt, param, p, int(bytes), SQLITE_TRANSIENT));
}

void TZtSQLite3Statement::BindInt(Integer param, Integer value) {
  fDatabase->Check(Api().sqlite3_bind_int(fStmt, param, value));
}

void TZtSQLite3Statement::BindInt64(Integer param, Int64 value) {
  fDatabase->Check(Api().sqlite3_bind_int64(fStmt, param, value));
}

void TZtSQLite3Statement::BindDouble(Integer param, double value) {
  fDatabase->Check(Api().sqlite3_bind_double(fStmt, param, value));
}

void TZtSQLite3Statement::BindBlob(Integer param, const TBytes& value) {
  const TApi& api = Api();
  // A null pointer would bind NULL: the empty blob is a zero-length blob.
  if (value.empty()) {
    fDatabase->Check(api.sqlite3_bind_zeroblob(fStmt, param, 0));
    return;
  }
  fDatabase->Check(
      api.sqlite3_bind_blob64(fStmt, param, value.data(), value.size(), SQLITE_TRANSIENT));
}

void TZtSQLite3Statement::BindBlob(Integer param, TStream* stream) {
  const Int64 size = stream->Size();
  // Checked before the buffer is allocated. The limit is an int, so the size also fits the Integer
  // cast below.
  if (size > fDatabase->MaxLength()) Fail(SQLITE_TOOBIG, SSQLite3TooBig);
  TBytes bytes(static_cast<size_t>(size > 0 ? size : 0));
  // The whole stream is bound, wherever its position was.
  stream->SetPosition(0);
  if (!bytes.empty()) stream->ReadBuffer(bytes.data(), Integer(bytes.size()));
  BindBlob(param, bytes);
}

void TZtSQLite3Statement::BindClob(Integer param, StringView value) {
  // Stored as a blob of the text's bytes, the form ColumnClob reads; an empty text becomes a
  // zero-length blob, not NULL.
  BindBlob(param, ZRLString::BytesOf(value));
}

}  // namespace zt
