// A thin layer over SQLite 3: the library loaded at run time, a database
// object and a statement object, as the marshaller's table dumps need them.
//
// The library: "libsqlite3.so.0" unless the environment variable
// PLAVEX_SQLITE_LIBRARY or `ZtSetSQLite3LibraryName` names another file. It
// is loaded on first use, every function is looked up by name, and it stays
// loaded until the process ends; a library that cannot be loaded, or lacks
// a function, raises ESQLite3 (and is tried again on the next use).
//
// Databases register two collations on opening: "ansi", the user's
// locale-aware, case-sensitive comparison, and "ansi_ic", its
// case-insensitive form (SQLite matches collation names ignoring case, so
// "COLLATE ANSI" finds the first).
//
// Identifiers that go into SQL text are quoted with `ZtSQLite3QuoteIdentifier`
// ("..." with inner quotes doubled); values go in as bound parameters, never
// as SQL text.
//
// Every failure of SQLite raises ESQLite3 with SQLite's message and result
// code. A database and its statements are used by one thread at a time.
#pragma once

#include <memory>

#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlException.h"

struct sqlite3;
struct sqlite3_stmt;

namespace zt {

class ESQLite3 : public Exception {
  RTL_EXCEPTION_BODY(ESQLite3, Exception)
  ESQLite3(String message, Integer resultCode) : Exception(std::move(message)), ResultCode(resultCode) {}
  // SQLite's result code (0 for failures of this layer itself).
  Integer ResultCode = 0;
};

inline constexpr char16_t SSQLite3LoadFailed[] = u"The SQLite library \"%s\" cannot be loaded: %s";
inline constexpr char16_t SSQLite3MissingFunction[] =
    u"The SQLite library \"%s\" has no function \"%s\"";
inline constexpr char16_t SSQLite3UnknownColumnType[] = u"Unsupported declared column type \"%s\"";
inline constexpr char16_t SSQLite3BadIdentifier[] = u"An identifier cannot contain the character U+0000";
inline constexpr char16_t SSQLite3TooBig[] = u"string or blob too big";

// The library file used for the next load: the setter's name, else the
// environment's, else "libsqlite3.so.0".
String ZtSQLite3LibraryName();
// An empty name goes back to the environment or the default. A library
// already loaded stays in use.
void ZtSetSQLite3LibraryName(StringView name);

// "name" with every inner " doubled; ESQLite3 for a name holding U+0000.
String ZtSQLite3QuoteIdentifier(StringView name);

// The declared-type class of a column, from its declared type upper-cased.
enum TZtSQLite3TypeClass : Byte {
  stcNone,     // no declared type, or NULL
  stcInteger,  // INTEGER, INT
  stcInt64,    // INT64, BIGINT
  stcFloat,    // DOUBLE PRECISION, DOUBLE, FLOAT
  stcText,     // TEXT or any type containing CHAR
  stcBlob,     // BLOB
  stcClob,     // CLOB: a blob holding UTF-16LE text
};

// The value class of a column in the current row.
enum TZtSQLite3ValueClass : Byte {
  svcNull,
  svcInteger,  // an integer within 32 bits
  svcInt64,    // an integer beyond 32 bits
  svcFloat,
  svcText,
  svcBlob,
  svcClob,     // a blob in a column declared CLOB
};

// The class of a declared type; ESQLite3 "Unsupported declared column type"
// for any other.
TZtSQLite3TypeClass ZtSQLite3TypeClassOf(StringView declaredType);

class TZtSQLite3Statement;

class TZtSQLite3Database : public TObject {
 public:
  // Opens (creating when missing) the database file and registers the
  // collations; ESQLite3 when it cannot.
  explicit TZtSQLite3Database(StringView fileName);
  ~TZtSQLite3Database() override;

  // Runs the SQL text (one or more statements, no results).
  void Exec(StringView sql);
  // One statement (text after it is an error).
  std::unique_ptr<TZtSQLite3Statement> Prepare(StringView sql);
  // The connection's length limit for a string or blob.
  Int64 MaxLength();

  sqlite3* Handle() const { return fDb; }

  // ESQLite3 with the connection's message when `rc` is an error.
  void Check(int rc);

 private:
  sqlite3* fDb = nullptr;
};

class TZtSQLite3Statement : public TObject {
 public:
  TZtSQLite3Statement(TZtSQLite3Database* database, sqlite3_stmt* stmt);
  // Releases the statement.
  ~TZtSQLite3Statement() override;

  // True while a row is available.
  bool Step();
  void Reset();
  // Every parameter back to NULL.
  void ClearBindings();

  Integer ColumnCount();
  String ColumnName(Integer column);
  // The declared type as written ("" when none).
  String ColumnDeclaredType(Integer column);
  TZtSQLite3TypeClass ColumnTypeClass(Integer column);
  TZtSQLite3ValueClass ColumnValueClass(Integer column);
  Integer ColumnInt(Integer column);
  Int64 ColumnInt64(Integer column);
  double ColumnDouble(Integer column);
  String ColumnText(Integer column);
  TBytes ColumnBlob(Integer column);
  // The blob's bytes read as UTF-16LE text.
  String ColumnClob(Integer column);

  // Parameters are numbered from 1.
  void BindNull(Integer param);
  void BindText(Integer param, StringView value);
  void BindInt(Integer param, Integer value);
  void BindInt64(Integer param, Int64 value);
  void BindDouble(Integer param, double value);
  // All bytes of the stream from its beginning (an empty stream is an empty
  // blob, not NULL).
  void BindBlob(Integer param, TStream* stream);
  void BindBlob(Integer param, const TBytes& value);
  // The text's UTF-16LE code units as a blob.
  void BindClob(Integer param, StringView value);

  sqlite3_stmt* Handle() const { return fStmt; }

 private:
  TZtSQLite3Database* fDatabase;
  sqlite3_stmt* fStmt;
};

}  // namespace zt
