/*
 * Opens a SQLite database for the host's keys, values and metadata and hands out object ids from
 * it. The constructor turns the file name into a URI, opens the object's own connection, creates
 * the tables and then loads the id counter, which needs HOST_META to exist. Later connections
 * reuse the same URI. Ids are counted in memory and recorded through the caller's connection.
 */
#include "platform/host/HostDatabase.h"

#include <unistd.h>

#include <cstdio>

#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iZRLSystem.h"

namespace zt::host {

namespace {

// Together with the process id it gives each database in memory its own name, so that two of them
// never share their tables.
std::atomic<Integer> gMemoryDatabases{0};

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
    u"  VALUE);";

constexpr char16_t kDigits[] = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

}  // namespace

THostDatabase::THostDatabase(String fileName, Integer busyTimeout)
    : fFileName(std::move(fileName)), fBusyTimeout(busyTimeout) {
  if (fFileName.empty()) {
    // A database in memory that every connection of this process opening
    // the same name shares; it lives while one connection is open.
    fUri = Format(u"file:/plavex-host-%d-%d?vfs=memdb",
                  {Integer(ZRLSystem::GetCurrentProcessId()), Integer(++gMemoryDatabases)});
  } else {
    // A file name goes in as a URI path: characters that mean something in
    // a URI are escaped.
    std::string path = StringToUtf8(fFileName);
    std::string escaped;
    for (unsigned char c : path) {
      // The percent sign must be escaped too, or a file named "a%20b" would open as "a b".
      if (c == '%' || c == '?' || c == '#' || c < 0x20) {
        char buf[4];
        std::snprintf(buf, sizeof buf, "%%%02X", c);
        escaped += buf;
      } else {
        escaped += char(c);
      }
    }
    fUri = u"file:" + Utf8ToString(escaped);
  }
  fOwn = std::make_shared<THostSQLiteConnection>(fUri, true, fBusyTimeout);
  // Meta below locks the same connection again while this guard is held, so the code relies on a
  // lock its holder can take twice.
  THostSQLiteGuard guard(fOwn->Lock());
  if (!fFileName.empty()) fOwn->Exec(u"PRAGMA journal_mode=WAL");
  fOwn->Exec(kSchema);
  const String counter = Meta(*fOwn, u"OIDCounter", u"0");
  fOIDCounter = counter.empty() ? 0 : StrToInt64Def(counter, 0);
}

THostDatabase::~THostDatabase() = default;

std::shared_ptr<THostSQLiteConnection> THostDatabase::NewConnection() {
  return std::make_shared<THostSQLiteConnection>(fUri, false, fBusyTimeout);
}

String THostDatabase::NextOID(THostSQLiteConnection& connection) {
  // The atomic increment gives concurrent callers different numbers without a lock. A rollback
  // does not take the number back, so ids can have gaps.
  const Int64 n = ++fOIDCounter;
  String digits;
  Int64 rest = n;
  for (int i = 0; i < 8; ++i) {
    // Counter 37 gives "1", "1" and six zeros, hence the id "1100000001".
    digits += kDigits[rest % 36];
    rest /= 36;
  }
  // Eight digits hold values below 36^8 = 2821109907456.
  if (rest != 0) throw EHost(u"The host has run out of object ids.");
  // Written forward only: a concurrent larger value stays.
  THostSQLiteGuard guard(connection.Lock());
  // If 42 is written before 41, max keeps 42. The cast matters because SQLite ranks any text above
  // any number, and SetMeta stores text.
  auto stmt = connection.Prepare(
      u"INSERT INTO HOST_META (NAME, VALUE) VALUES ('OIDCounter', ?1) "
      u"ON CONFLICT (NAME) DO UPDATE SET VALUE = max(CAST(VALUE AS INTEGER), excluded.VALUE)");
  stmt->BindInt64(1, n);
  stmt->Step();
  return digits + u"01";
}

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

void THostDatabase::DeleteFiles(const String& fileName) {
  const std::string path = StringToUtf8(fileName);
  // Results are ignored, since some of these files need not exist.
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) ::unlink((path + suffix).c_str());
}

}  // namespace zt::host
