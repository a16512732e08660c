// The host's database side as the framework sees it: the prepared SQL
// command `IZtSQLCommand` and the session's database connection
// `IZtDBConnection` (both implemented by the host), the transaction kinds,
// and the caption tables of database creation.
#pragma once

#include "base/lib/Core/uData.h"

namespace zt {

// Transaction kinds; the ordinal is what commands write on the wire.
enum TZtTransactionType : Byte {
  taReadCommited = 0,
  taReadCommitedReadonly = 1,
  taRepeatableRead = 2,
  taRepeatableReadReadOnly = 3,
  taSerializable = 4,
  taBackup = 5,
};
inline constexpr Integer ZtTransactionTypeCount = 6;

// A prepared statement of a session.
struct IZtSQLCommand : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{5829E961-D05E-11D1-950D-0000E8D78F59}");
  // True after the last row.
  virtual bool GetEOF() = 0;
  virtual bool GetOpened() = 0;
  virtual String GetSQL() = 0;
  virtual void SetSQL(const String& value) = 0;
  // Ends a use.
  virtual void Close() = 0;
  // Fills `row`; True when the id exists.
  virtual bool Load(const String& oid, TZtRowBuffer* row) = 0;
  virtual void Execute(TZtInputRowBuffer* params, TZtMultiRowsBuffer* rows) = 0;
  // The result columns, without fetching.
  virtual void PrepareStructure(TZtRowBufferStructure* structure, TZtInputRowBuffer* params) = 0;
  virtual bool GetIsSelectSQL() = 0;
  // Copies the current row into the rows buffer's newest row.
  virtual void Fetch(TZtMultiRowsBuffer* rows) = 0;
  virtual bool Next() = 0;
  virtual void BindServerInputParams(TZtInputRowBuffer* params) = 0;
  virtual String GetSQLCommandID() = 0;
  virtual bool Test(const String& oid) = 0;
  // False when no row was affected.
  virtual bool Delete(const String& oid, Integer version) = 0;
  virtual void Insert(TZtInputRowBuffer* params) = 0;
  // False when no row was affected.
  virtual bool Save(TZtInputRowBuffer* params) = 0;
  virtual Integer GetObjectCount() = 0;
  virtual Integer RowsAffected() = 0;
  virtual void ClearInputParametersIndexCache() = 0;
};

// The database connection of a session: the object transactions run through.
struct IZtDBConnection : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{E2B4D6F8-1A3C-4E5F-8071-92A3B4C5D6E7}");
  virtual void StartTransaction(TZtTransactionType kind) = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
  // True while a transaction started earlier is open.
  virtual bool InTransaction() = 0;
  virtual void SetClientIdentifier(const String& value) = 0;
  virtual String GetDBVersion() = 0;
};

// The four database actions and the four points of a database creation.
inline constexpr Integer ZtDatabaseActionCount = 4;
extern const String DatabaseActionCaptions[ZtDatabaseActionCount];
extern const String DatabaseActionNames[ZtDatabaseActionCount];
extern const String DatabaseCreationStepCaptions[ZtDatabaseActionCount];

}  // namespace zt
