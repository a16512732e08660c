/*
 * Opens a SQLite main file, prepares it, and hands out further connections to it. Connections to
 * that file come from `Connect`, which gives them the same repository version watcher and the same
 * handler for schema changes; the constructor's call may create the file, later ones may not.
 * Object ids take another path: a second small database with its own mutex, opened by the first
 * `NextOID`. `InstallTextChecks` works out which triggers should exist, compares them with those
 * stored, and writes just the difference.
 */
#include "host/HostDatabase.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "host/HostSQLCommand.h"

#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"

namespace zt::host {

namespace {

// Runs at every opening, so each statement has to be harmless when its table or index is already
// there. DATA and VALUE have no declared type, so SQLite keeps a value in the storage class it was
// bound with.
constexpr char16_t kSchema[] =
    u"CREATE TABLE IF NOT EXISTS HOST_KEYS ("
    u"  ID INTEGER PRIMARY KEY,"
    u"  PARENT INTEGER REFERENCES HOST_KEYS(ID),"
    u"  NAME TEXT NOT NULL COLLATE NOCASE);"
    u"CREATE UNIQUE INDEX IF NOT EXISTS HOST_KEYS_NAME ON HOST_KEYS (PARENT, NAME);"
    u"CREATE TABLE IF NOT EXISTS HOST_VALUES ("
    u"  KEY INTEGER NOT NULL REFERENCES HOST_KEYS(ID),"
    u"  NAME TEXT NOT NULL COLLATE NOCASE,"
    u"  TYPE INTEGER NOT NULL,"
    u"  DATA,"
    u"  PRIMARY KEY (KEY, NAME));"
    u"CREATE TABLE IF NOT EXISTS HOST_META ("
    u"  NAME TEXT PRIMARY KEY COLLATE NOCASE,"
    u"  VALUE);"
    u"CREATE TABLE IF NOT EXISTS HOST_ROLLS ("
    u"  CLASS_ID TEXT PRIMARY KEY COLLATE NOCASE,"
    u"  TABLE_NAME TEXT NOT NULL,"
    u"  ID_FIELD TEXT NOT NULL,"
    u"  SEARCH_FIELDS TEXT NOT NULL,"
    u"  HEADERS TEXT,"
    u"  DESCRIPTION TEXT,"
    u"  WHISPERER_MIN_WIDTH INTEGER,"
    u"  EDITABLE_FIELDS TEXT);";

// The check on ID allows a single row, which is what lets the upsert in `NextOID` find the counter
// through a conflict on ID 1.
constexpr char16_t kIdsSchema[] =
    u"CREATE TABLE IF NOT EXISTS HOST_OID (ID INTEGER PRIMARY KEY CHECK (ID = 1), VALUE INTEGER NOT NULL)";

// The position of a character is its digit value in base 36, so the order must stay: stored ids
// depend on it.
constexpr char16_t kDigits[] = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

constexpr char16_t kIdsSuffix[] = u"-oid";

// A file name as a URI path: characters that mean something in a URI are
// escaped.
String FileUri(const String& fileName) {
  // Works on UTF-8 bytes. The percent sign must be escaped too, or a name holding "%41" would be
  // opened as "A". For example "a#1.db" becomes "file:a%231.db". The buffer holds the percent
  // sign, two digits and the closing zero.
  std::string escaped;
  for (unsigned char c : StringToUtf8(fileName)) {
    if (c == '%' || c == '?' || c == '#' || c < 0x20) {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      escaped += buf;
    } else {
      escaped += char(c);
    }
  }
  return u"file:" + Utf8ToString(escaped);
}

// A new empty file for a private database: in /dev/shm (memory) where the
// machine has it, else in the temporary folder.
String NewTemporaryFile() {
  std::string folder = "/dev/shm";
  struct stat st {};
  // Creating a file in a folder needs both write and search permission, so being a directory is
  // not enough.
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || ::access(folder.c_str(), W_OK | X_OK) != 0) {
    const char* tmp = ::getenv("TMPDIR");
    folder = tmp && *tmp ? tmp : "/tmp";
  }
  std::string path = folder + "/plavex-host-XXXXXX";
  // `mkstemp` fills in the X characters in place and creates the file, which reserves the name.
  // The descriptor is not needed after that: SQLite opens the file by its path and takes an empty
  // file as an empty database.
  const int fd = ::mkstemp(path.data());
  if (fd < 0) throw EHost(Format(u"No file for the host's private database in %s.", {Utf8ToString(folder)}));
  ::close(fd);
  return Utf8ToString(path);
}

// An identifier in double quotes; a text literal in single quotes.
String HostQuotedName(StringView name) {
  // A quote inside the name is doubled, so a"b becomes "a""b" and cannot end the identifier early.
  String out = u"\"";
  for (char16_t c : name) {
    out += c;
    if (c == u'"') out += u'"';
  }
  return out + u"\"";
}

String HostTextLiteral(StringView text) {
  String out = u"'";
  for (char16_t c : text) {
    out += c;
    if (c == u'\'') out += u'\'';
  }
  return out + u"'";
}

// Kept apart from the rest of the statement because `InstallTextChecks` cuts it off again to put
// IF NOT EXISTS in its place. SQLite stores a trigger's text without that clause, so the form that
// starts with this prefix is the one to compare.
constexpr StringView kCreateTrigger = u"CREATE TRIGGER ";
constexpr char16_t kInsertTrigger[] = u"HOST_TEXT_INSERT_";
constexpr char16_t kUpdateTrigger[] = u"HOST_TEXT_UPDATE_";

}  // namespace

THostDatabase::THostDatabase(String fileName, Integer busyTimeout)
    : fFileName(std::move(fileName)), fBusyTimeout(busyTimeout) {
  fPath = fFileName.empty() ? NewTemporaryFile() : fFileName;
  fUri = FileUri(fPath);
  // The destructor does not run when a constructor throws, so a failed opening cleans up here:
  // first the connection goes, then the private database's files. A named file is left in place.
  try {
    fOwn = Connect(true);
    THostSQLiteGuard guard(fOwn->Lock());
    fOwn->Exec(u"PRAGMA journal_mode=WAL");
    fOwn->Exec(kSchema);
    // Called directly as well, because a file that already has its tables may still lack triggers
    // or carry outdated ones.
    InstallTextChecks(*fOwn);
    const String counter = Meta(*fOwn, u"OIDCounter", u"0");
    fLegacyOIDCounter = counter.empty() ? 0 : StrToInt64Def(counter, 0);
  } catch (...) {
    fOwn.reset();
    if (fFileName.empty()) DeleteFiles(fPath);
    throw;
  }
}

THostDatabase::~THostDatabase() {
  fIds.reset();
  fOwn.reset();
  if (fFileName.empty()) DeleteFiles(fPath);
}

std::shared_ptr<THostSQLiteConnection> THostDatabase::Connect(bool create) {
  auto connection = std::make_shared<THostSQLiteConnection>(fUri, create, fBusyTimeout);
  // The private database lives no longer than the process: nothing is
  // flushed to the disk.
  if (fFileName.empty()) connection->Exec(u"PRAGMA synchronous=OFF");
  // Neither callback holds `this`: the handler uses the connection it is given, and the watcher
  // owns a share of the counter. A session's connection can therefore outlive this object.
  connection->SetSchemaHandler([](THostSQLiteConnection& c) { InstallTextChecks(c); });
  connection->WatchWrites({"HOST_KEYS", "HOST_VALUES"},
                          [version = fRepositoryVersion] { version->fetch_add(1, std::memory_order_acq_rel); });
  return connection;
}

std::shared_ptr<THostSQLiteConnection> THostDatabase::NewConnection() { return Connect(false); }

String THostDatabase::NextOID() {
  Int64 n = 0;
  {
    // Covers both the first opening and the use of `fIds`, so two threads cannot open the counter
    // twice.
    std::lock_guard lock(fIdsLock);
    if (!fIds) {
      // Built in a local variable and moved to `fIds` once its table exists. If a step throws,
      // `fIds` stays null and the next call starts afresh.
      auto ids = std::make_unique<THostSQLiteConnection>(FileUri(fPath + kIdsSuffix), true, fBusyTimeout);
      ids->Exec(u"PRAGMA journal_mode=WAL");
      if (fFileName.empty()) ids->Exec(u"PRAGMA synchronous=OFF");
      ids->Exec(kIdsSchema);
      fIds = std::move(ids);
    }
    THostSQLiteGuard guard(fIds->Lock());
    // One statement: one short transaction of its own.
    auto stmt = fIds->Prepare(
        u"INSERT INTO HOST_OID (ID, VALUE) VALUES (1, ?1 + 1) "
        u"ON CONFLICT (ID) DO UPDATE SET VALUE = VALUE + 1 RETURNING VALUE");
    // Counts only when the row is first inserted. With an old counter of 41 the first id number is
    // 42; the next call meets the conflict and gives 43, whatever is bound here.
    stmt->BindInt64(1, fLegacyOIDCounter);
    if (!stmt->Step()) throw EHost(u"The host's id counter gave no id.");
    n = stmt->ColumnInt64(0);
    // Stepping to the end completes the statement, so its write does not stay open.
    while (stmt->Step()) {
    }
  }
  // Eight digits, lowest first: 36 gives "0", then "1", then six zeros, so the id is "0100000001".
  String digits;
  Int64 rest = n;
  for (int i = 0; i < 8; ++i) {
    digits += kDigits[rest % 36];
    rest /= 36;
  }
  // Something left over after eight digits means the number needs a ninth. The largest that fits
  // is 36^8 - 1, or 2,821,109,907,455.
  if (rest != 0 || n <= 0) throw EHost(u"The host has run out of object ids.");
  return digits + u"01";
}

// A missing row and a stored NULL both give `def`, but an empty text comes back as it is, which is
// why the constructor tests for it. The constructor calls this with the guard already held, so the
// lock must admit the same thread twice.
String THostDatabase::Meta(THostSQLiteConnection& connection, StringView name, StringView def) {
  THostSQLiteGuard guard(connection.Lock());
  auto stmt = connection.Prepare(u"SELECT VALUE FROM HOST_META WHERE NAME = ?1");
  stmt->BindText(1, name);
  if (!stmt->Step() || stmt->ColumnClass(0) == THostValueClass::Null) return String(def);
  return stmt->ColumnText(0);
}

void THostDatabase::SetMeta(THostSQLiteConnection& connection, StringView name, StringView value) {
  THostSQLiteGuard guard(connection.Lock());
  auto stmt = connection.Prepare(
      u"INSERT INTO HOST_META (NAME, VALUE) VALUES (?1, ?2) ON CONFLICT (NAME) DO UPDATE SET VALUE = excluded.VALUE");
  stmt->BindText(1, name);
  stmt->BindText(2, value);
  stmt->Step();
}

// Results of `unlink` are ignored, since usually just some of these files exist.
void THostDatabase::DeleteFiles(const String& fileName) {
  const std::string path = StringToUtf8(fileName);
  for (const char* suffix : {"", "-wal", "-shm", "-journal", "-oid", "-oid-journal", "-oid-wal", "-oid-shm"})
    ::unlink((path + suffix).c_str());
}

void THostDatabase::InstallTextChecks(THostSQLiteConnection& connection) {
  THostSQLiteGuard guard(connection.Lock());
  struct TTable {
    String Name;
    String Insert, Update;  // the triggers' texts, empty when none is needed
  };
  // The table names are collected first and their statement closed before any trigger is touched.
  // The underscore is escaped in the pattern because LIKE would otherwise match any character
  // there.
  std::vector<TTable> tables;
  {
    auto list = connection.Prepare(
        u"SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
    while (list->Step()) tables.push_back({list->ColumnText(0), String(), String()});
  }
  for (TTable& table : tables) {
    auto columns = connection.Prepare(u"SELECT name, type FROM pragma_table_info(?1)");
    columns->BindText(1, table.Name);
    String checks, updated;
    while (columns->Step()) {
      const String column = columns->ColumnText(0);
      const Integer room = HostDeclaredTextRoom(columns->ColumnText(1));
      // A column without a positive room has no limit to check. A table with no limited column
      // gets no triggers, and `Insert` stays empty to mark that.
      if (room <= 0) continue;
      // For column A of table T with a room of 10 this adds host_check_text(NEW."A", 10, 'T.A').
      checks += String(checks.empty() ? u"" : u", ") + u"host_check_text(NEW." + HostQuotedName(column) + u", " +
                IntToStr(room) + u", " + HostTextLiteral(table.Name + u"." + column) + u")";
      // Lists the limited columns for UPDATE OF, so an update that sets none of them does not run
      // the check.
      updated += String(updated.empty() ? u"" : u", ") + HostQuotedName(column);
    }
    if (checks.empty()) continue;
    const String body = u" BEGIN SELECT " + checks + u"; END";
    table.Insert = String(kCreateTrigger) + HostQuotedName(kInsertTrigger + table.Name) + u" BEFORE INSERT ON " +
                   HostQuotedName(table.Name) + body;
    table.Update = String(kCreateTrigger) + HostQuotedName(kUpdateTrigger + table.Name) + u" BEFORE UPDATE OF " +
                   updated + u" ON " + HostQuotedName(table.Name) + body;
  }
  // What is there now: a trigger of ours whose text differs (or whose table
  // was renamed or lost its text columns) is made again or dropped.
  std::map<String, String> existing;
  {
    auto list = connection.Prepare(
        u"SELECT name, sql FROM sqlite_schema WHERE type = 'trigger' AND "
        u"(name LIKE 'HOST\\_TEXT\\_INSERT\\_%' ESCAPE '\\' OR name LIKE 'HOST\\_TEXT\\_UPDATE\\_%' ESCAPE '\\')");
    while (list->Step()) existing.emplace(list->ColumnText(0), list->ColumnText(1));
  }
  std::vector<String> statements;
  std::map<String, String> wanted;
  for (const TTable& table : tables) {
    if (table.Insert.empty()) continue;
    wanted.emplace(kInsertTrigger + table.Name, table.Insert);
    wanted.emplace(kUpdateTrigger + table.Name, table.Update);
  }
  // Drops are queued before creations. A trigger whose text changed appears in both loops, and
  // with the order reversed IF NOT EXISTS would keep the old one and the drop would then remove
  // it.
  for (const auto& [name, sql] : existing) {
    const auto it = wanted.find(name);
    if (it == wanted.end() || it->second != sql)
      statements.push_back(u"DROP TRIGGER IF EXISTS " + HostQuotedName(name));
  }
  for (const auto& [name, sql] : wanted) {
    const auto it = existing.find(name);
    // Another host on the file may make the same trigger meanwhile.
    if (it == existing.end() || it->second != sql)
      statements.push_back(u"CREATE TRIGGER IF NOT EXISTS " + sql.substr(kCreateTrigger.size()));
  }
  // Usual case once a database is set up: leaving here avoids taking the write lock.
  if (statements.empty()) return;
  THostSQLiteWrite write(connection);
  for (const String& sql : statements) connection.Exec(sql);
  write.Commit();
}

}  // namespace zt::host
