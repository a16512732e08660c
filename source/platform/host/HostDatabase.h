// One database of the host stand-in: a SQLite file, or a private database in
// memory that lives as long as this object. Opening it creates the host's
// own tables when they are missing:
//
//   HOST_KEYS   (ID, PARENT, NAME)       the repository's keys; a root's top
//                                        key has no parent
//   HOST_VALUES (KEY, NAME, TYPE, DATA)  the keys' values (TYPE: the storage
//                                        data type code)
//   HOST_META   (NAME, VALUE)            "DBVersion", "OIDCounter", "Timestamp"
//
// Key and value names ignore the case of A-Z. A file database runs in WAL
// mode, so that readers never wait for a writer.
//
// The database keeps one connection of its own for the whole of its life
// (schema, fixtures, the storages that belong to no session); sessions open
// their own.
#pragma once

#include <atomic>
#include <memory>

#include "platform/host/HostSQLite.h"

namespace zt::host {

class THostDatabase {
 public:
  // `fileName` empty: in memory.
  THostDatabase(String fileName, Integer busyTimeout);
  ~THostDatabase();
  THostDatabase(const THostDatabase&) = delete;
  THostDatabase& operator=(const THostDatabase&) = delete;

  // The file, or empty in memory.
  const String& FileName() const { return fFileName; }
  bool InMemory() const { return fFileName.empty(); }
  // A new connection of its own (sessions).
  std::shared_ptr<THostSQLiteConnection> NewConnection();
  // The database's own connection, shared (guard it while using it).
  std::shared_ptr<THostSQLiteConnection> OwnConnection() const { return fOwn; }

  // A new object id (ten characters: the counter in base 36, least
  // significant digit first, then the site suffix "01"), written through
  // `connection` (a session's, so that it joins its transaction).
  String NextOID(THostSQLiteConnection& connection);
  // HOST_META values through `connection`; `def` when missing.
  static String Meta(THostSQLiteConnection& connection, StringView name, StringView def);
  static void SetMeta(THostSQLiteConnection& connection, StringView name, StringView value);

  // Removes the files of a file database (the database, its WAL and shared
  // memory files); the object must be gone.
  static void DeleteFiles(const String& fileName);

 private:
  String fFileName;
  String fUri;
  Integer fBusyTimeout;
  std::shared_ptr<THostSQLiteConnection> fOwn;
  std::atomic<Int64> fOIDCounter{0};
};

}  // namespace zt::host
