// One database of the host stand-in: a SQLite file, or a private database
// of its own that lives as long as this object. Opening it creates the
// host's own tables when they are missing:
//
//   HOST_KEYS   (ID, PARENT, NAME)       the repository's keys; a root's top
//                                        key has no parent
//   HOST_VALUES (KEY, NAME, TYPE, DATA)  the keys' values (TYPE: the storage
//                                        data type code)
//   HOST_META   (NAME, VALUE)            "DBVersion", "Timestamp"; an
//                                        "OIDCounter" of older files is where
//                                        the id counter goes on from
//   HOST_ROLLS  (CLASS_ID, TABLE_NAME,  the rolls of business-object classes
//                ID_FIELD, ...)          (HostRoll.h)
//
// Key and value names ignore the case of A-Z. The database runs in WAL
// mode, so that readers never wait for a writer; writers wait for each
// other up to the busy timeout. The private database is such a database in
// a temporary file (in /dev/shm where there is one), removed with this
// object.
//
// Object ids come from a counter in a small database of its own beside the
// main one (its file name with "-oid" appended): taking an id is one short
// write there, which waits for another host's and which no rollback of the
// caller's transaction undoes (the caller may hold the main database's
// write lock meanwhile).
//
// Texts are held to their columns as a real database holds them: every
// table with columns of a fixed text length (CHAR(n), VARCHAR(n), BOOLEAN;
// HostSQLCommand.h) gets triggers HOST_TEXT_INSERT_<table> and
// HOST_TEXT_UPDATE_<table> that refuse a longer text with an error naming
// the table and the column. They are made when the database opens and after
// every statement of one of its connections that creates or alters a
// table. They call host_check_text (HostSQLite.h): another program writing
// to those tables needs that function too.
//
// The database keeps one connection of its own for the whole of its life
// (schema, fixtures, the storages that belong to no session); sessions open
// their own.
//
// The repository version (`RepositoryVersion`) changes whenever a
// connection of this database writes the repository's key tree (HOST_KEYS,
// HOST_VALUES) and again when that write is committed or rolled back:
// whoever keeps what it read from the repository reads again once it
// changed. Writes by other programs to a database file are not counted
// (`InMemory` false: look at the file's data version as well).
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "host/HostSQLite.h"

namespace zt::host {

class THostDatabase {
 public:
  // `fileName` empty: the private database.
  THostDatabase(String fileName, Integer busyTimeout);
  ~THostDatabase();
  THostDatabase(const THostDatabase&) = delete;
  THostDatabase& operator=(const THostDatabase&) = delete;

  // The file, or empty for the private database.
  const String& FileName() const { return fFileName; }
  // The private database (no file of its own).
  bool InMemory() const { return fFileName.empty(); }
  // A new connection of its own (sessions).
  std::shared_ptr<THostSQLiteConnection> NewConnection();
  // See the top.
  UInt64 RepositoryVersion() const { return fRepositoryVersion->load(std::memory_order_acquire); }
  // The database's own connection, shared (guard it while using it).
  std::shared_ptr<THostSQLiteConnection> OwnConnection() const { return fOwn; }

  // A new object id (ten characters: the counter in base 36, least
  // significant digit first, then the site suffix "01"); see the top.
  String NextOID();
  // HOST_META values through `connection`; `def` when missing.
  static String Meta(THostSQLiteConnection& connection, StringView name, StringView def);
  static void SetMeta(THostSQLiteConnection& connection, StringView name, StringView value);

  // Removes the files of a file database (the database, its WAL and shared
  // memory files, its id counter); the object must be gone.
  static void DeleteFiles(const String& fileName);

  // Makes the text length triggers of every table (see the top).
  static void InstallTextChecks(THostSQLiteConnection& connection);

 private:
  std::shared_ptr<THostSQLiteConnection> Connect(bool create);

  String fFileName;
  // The file that holds the database (a temporary one for the private
  // database).
  String fPath;
  String fUri;
  Integer fBusyTimeout;
  // Shared with the connections' watchers, which may outlive the object.
  std::shared_ptr<std::atomic<UInt64>> fRepositoryVersion = std::make_shared<std::atomic<UInt64>>(0);
  std::shared_ptr<THostSQLiteConnection> fOwn;
  // The id counter's database, opened on first use.
  std::mutex fIdsLock;
  std::unique_ptr<THostSQLiteConnection> fIds;
  Int64 fLegacyOIDCounter = 0;
};

}  // namespace zt::host
