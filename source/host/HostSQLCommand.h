// A prepared SQL command of the host stand-in (`IZtSQLCommand`) over a
// session's SQLite connection.
//
// Parameters: every parameter of the statement (":NAME", also "@NAME" and
// "$NAME") is bound as a SQLite parameter from the input buffer's column of
// that name (A-Z case ignored); values are never put into the SQL text. A
// parameter without a column, an unnamed parameter ("?") or a column of a
// type that has no SQL value raises EHost naming the parameter. `Load`,
// `Test` and `Delete` bind the object id to every parameter, except that
// `Delete` binds its version to a parameter named VERSION, OBJVER or
// OBJVERSION.
//
// Results: the rows of the statement fill row buffers with one column per
// result column, typed by the column's declared type: INTEGER, INT,
// SMALLINT, TINYINT -> dtInteger; BIGINT, INT64 -> dtInt64; CHAR(n),
// VARCHAR(n) and the like -> dtString of n characters, BOOLEAN -> dtString
// of one ("A"/"N"); TEXT, CLOB, MEMO and character types without a length
// -> dtMemo; BLOB -> dtVarBytes; REAL, DOUBLE, FLOAT, NUMERIC, DECIMAL ->
// dtFloat; DATE, TIME -> dtDate, dtTime; DATETIME, TIMESTAMP -> dtDateTime
// (date-times are stored as the day number). A result column without a
// declared type (an expression) takes the type of its value in the first
// row (integers dtInt64, floats dtFloat, text dtMemo, blobs dtVarBytes, none
// dtMemo). A value that does not fit its column raises EHost (or the row
// buffer's 12200 for a text longer than its column; the database refuses
// such a text when it is written, HostDatabase.h).
//
// `Execute` runs the statement and stands on its first row (`GetEOF` True
// when there is none); `Fetch` copies the current row into the rows
// buffer's current row (building the buffer's columns when it has none),
// `Next` moves on. `RowsAffected` and the results of `Save` and `Delete`
// count the rows the last statement changed.
#pragma once

#include <memory>

#include "base/lib/Core/iPstCon.h"
#include "host/HostSQLite.h"

namespace zt::host {

class THost;

// The characters a column of the declared type holds when the rows buffer
// reads it as a text of fixed length (CHAR(n), VARCHAR(n) and the like: n;
// BOOLEAN: 1); 0 for every other type.
Integer HostDeclaredTextRoom(StringView declaredType);

class THostSQLCommand : public TInterfacedObject, public virtual IZtSQLCommand {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtSQLCommand)

  THostSQLCommand(THost* host, std::shared_ptr<THostSQLiteConnection> connection, String sql);
  ~THostSQLCommand() override;

  bool GetEOF() override;
  bool GetOpened() override;
  String GetSQL() override;
  void SetSQL(const String& value) override;
  void Close() override;
  bool Load(const String& oid, TZtRowBuffer* row) override;
  void Execute(TZtInputRowBuffer* params, TZtMultiRowsBuffer* rows) override;
  void PrepareStructure(TZtRowBufferStructure* structure, TZtInputRowBuffer* params) override;
  bool GetIsSelectSQL() override;
  void Fetch(TZtMultiRowsBuffer* rows) override;
  bool Next() override;
  void BindServerInputParams(TZtInputRowBuffer* params) override;
  String GetSQLCommandID() override { return fId; }
  bool Test(const String& oid) override;
  bool Delete(const String& oid, Integer version) override;
  void Insert(TZtInputRowBuffer* params) override;
  bool Save(TZtInputRowBuffer* params) override;
  Integer GetObjectCount() override;
  Integer RowsAffected() override { return fRowsAffected; }
  void ClearInputParametersIndexCache() override;

 private:
  THostSQLiteStatement& Statement();
  void Bind(TZtCustomRowBuffer* params);
  void BindId(const String& oid, const Integer* version);
  // Runs the bound statement: stands on the first row or counts the changes.
  void Run();
  void FillStructure(TZtRowBufferStructure* structure);
  void CopyRow(TZtCustomRowBuffer* target);
  void Record(StringView call);

  THost* fHost;
  std::shared_ptr<THostSQLiteConnection> fConnection;
  String fSQL;
  String fId;
  std::unique_ptr<THostSQLiteStatement> fStatement;
  bool fOpened = false;
  bool fHasRow = false;
  Integer fRowsAffected = 0;
};

}  // namespace zt::host
