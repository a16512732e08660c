// Backend commands on the database session: single business entities
// (load, exists, insert, update, delete, count) through the SQL stored in
// their class's persistence definition, the SQL actions of a class (run
// once, per batch row, prepared, or read in parts under a data-size limit),
// and the session as a whole: a transaction that spans several later
// commands (start, commit, rollback), new object ids, the database version,
// the connection's client identifier, creating and dropping the database of
// a connection, the mode used while automated tests run, and connection
// tests. The `Op` constructors pair each command with the mapper of its
// answer.
//
// Entity SQL is never written here: every statement is the stored one with
// its markers filled in a single pass ("{FieldNames}", "{FieldValues}",
// "{FieldsAssignment}" from the connection's extra fields, whose names must
// be plain SQL identifiers; an action's macro columns "@NAME" replace NAME,
// "@{TableName}" only with a plain identifier). A value brought in by a
// marker is never searched for markers again. Values always travel as bound
// parameters.
//
// Writes (insert, update, delete, count, non-query actions, batches) join a
// transaction the client opened and otherwise run in one of their own,
// committed on success and rolled back on any failure, including an
// action's rows-affected check (ZtError 1110). An update or delete whose
// stored statement is an UPDATE or DELETE and changes no row raises ZtError
// 18 (the row was changed by another user).
//
// A client transaction is three separate commands: `Op::StartTransaction`,
// then write commands and actions (which see the open transaction and join
// it), then `Op::CommitTransaction` or `Op::RollbackTransaction`.
#pragma once

#include <utility>
#include <vector>

#include "base/lib/Core/Backend.Db.Types.h"
#include "base/lib/Core/Backend.Types.h"
#include "base/lib/Core/iPstCon.h"

namespace zt {

struct IStartTransactionCmd : virtual ICmd {
  static constexpr TGUID IID = TGUID::Parse("{A3E22E96-28EE-4210-A1C0-5A843AF9906A}");
  virtual TZtTransactionType TransactionType() = 0;
};
struct ICommitTransactionCmd : virtual ICmd {
  static constexpr TGUID IID = TGUID::Parse("{7B8A8AD6-536C-4A20-BA1D-090A322B0205}");
};
struct IRollbackTransactionCmd : virtual ICmd {
  static constexpr TGUID IID = TGUID::Parse("{8B12958D-91B7-49F1-ACEB-C829FC6D0FB2}");
};
struct ICreateOIDCmd : virtual ICmd {
  static constexpr TGUID IID = TGUID::Parse("{6D25A8CD-824B-457F-9E5E-62454DB7D745}");
  virtual TGUID ClassId() = 0;
};
struct IGetDBVersionCmd : virtual ICmd {
  static constexpr TGUID IID = TGUID::Parse("{92D52021-4E03-44D0-80FE-146AB5C3C880}");
};
struct ISetClientIdentifierCmd : virtual ICmd {
  static constexpr TGUID IID = TGUID::Parse("{1D303B99-A690-47BC-ACEF-DA5E96A5D526}");
  virtual String Value() = 0;
};
struct ICreateDatabaseCmd : virtual ICmd {
  static constexpr TGUID IID = TGUID::Parse("{ABCE52F0-1EA2-4E11-9E24-7A091B24AD26}");
  virtual TGUID ConnectionId() = 0;
};
struct IDropDatabaseCmd : virtual ICmd {
  static constexpr TGUID IID = TGUID::Parse("{9CA92C30-981C-43BE-A92C-F832E09391D5}");
  virtual TGUID ConnectionId() = 0;
};
struct ISetRunningTestsCmd : virtual ICmd {
  static constexpr TGUID IID = TGUID::Parse("{C4F1E2A7-6B35-4D09-8E7C-3A51B9D20F64}");
  virtual bool IsRunning() = 0;
};
struct ITestConnectionCmd : virtual ICmd {
  static constexpr TGUID IID = TGUID::Parse("{15211D4B-7AF3-4450-9A08-3B915A5F5E0E}");
  virtual String ConnectionParams() = 0;
};

// Writes nothing after the class name (the three commands without fields).
class TStartTransactionCmd : public TCmd, public virtual IStartTransactionCmd {
  ZT_BACKEND_CLASS(TStartTransactionCmd, u"TStartTransactionCmd")
 public:
  ZT_INTERFACE_TABLE(TCmd, IStartTransactionCmd)
  static IPtr<IStartTransactionCmd> New(TZtTransactionType transactionType);
  TZtTransactionType TransactionType() override { return fTransactionType; }
  MsgPtr Run(IContext* context) override;
  // The kind as its ordinal (an ordinal outside the kinds raises ETCPError).
  void Serialize(IZtTCPWriter* writer) override;
  void Deserialize(IZtTCPReader* reader) override;

 private:
  TZtTransactionType fTransactionType = taReadCommited;
};

class TCommitTransactionCmd : public TCmd, public virtual ICommitTransactionCmd {
  ZT_BACKEND_CLASS(TCommitTransactionCmd, u"TCommitTransactionCmd")
 public:
  ZT_INTERFACE_TABLE(TCmd, ICommitTransactionCmd)
  static IPtr<ICommitTransactionCmd> New();
  MsgPtr Run(IContext* context) override;
};

class TRollbackTransactionCmd : public TCmd, public virtual IRollbackTransactionCmd {
  ZT_BACKEND_CLASS(TRollbackTransactionCmd, u"TRollbackTransactionCmd")
 public:
  ZT_INTERFACE_TABLE(TCmd, IRollbackTransactionCmd)
  static IPtr<IRollbackTransactionCmd> New();
  MsgPtr Run(IContext* context) override;
};

class TCreateOIDCmd : public TCmd, public virtual ICreateOIDCmd {
  ZT_BACKEND_CLASS(TCreateOIDCmd, u"TCreateOIDCmd")
 public:
  ZT_INTERFACE_TABLE(TCmd, ICreateOIDCmd)
  static IPtr<ICreateOIDCmd> New(const TGUID& classId);
  TGUID ClassId() override { return fClassId; }
  MsgPtr Run(IContext* context) override;
  void Serialize(IZtTCPWriter* writer) override;
  void Deserialize(IZtTCPReader* reader) override;

 private:
  TGUID fClassId;
};

class TGetDBVersionCmd : public TCmd, public virtual IGetDBVersionCmd {
  ZT_BACKEND_CLASS(TGetDBVersionCmd, u"TGetDBVersionCmd")
 public:
  ZT_INTERFACE_TABLE(TCmd, IGetDBVersionCmd)
  static IPtr<IGetDBVersionCmd> New();
  MsgPtr Run(IContext* context) override;
};

class TSetClientIdentifierCmd : public TCmd, public virtual ISetClientIdentifierCmd {
  ZT_BACKEND_CLASS(TSetClientIdentifierCmd, u"TSetClientIdentifierCmd")
 public:
  ZT_INTERFACE_TABLE(TCmd, ISetClientIdentifierCmd)
  static IPtr<ISetClientIdentifierCmd> New(String value);
  String Value() override { return fValue; }
  MsgPtr Run(IContext* context) override;
  void Serialize(IZtTCPWriter* writer) override;
  void Deserialize(IZtTCPReader* reader) override;

 private:
  String fValue;
};

class TCreateDatabaseCmd : public TCmd, public virtual ICreateDatabaseCmd {
  ZT_BACKEND_CLASS(TCreateDatabaseCmd, u"TCreateDatabaseCmd")
 public:
  ZT_INTERFACE_TABLE(TCmd, ICreateDatabaseCmd)
  static IPtr<ICreateDatabaseCmd> New(const TGUID& connectionId);
  TGUID ConnectionId() override { return fConnectionId; }
  MsgPtr Run(IContext* context) override;
  void Serialize(IZtTCPWriter* writer) override;
  void Deserialize(IZtTCPReader* reader) override;

 private:
  TGUID fConnectionId;
};

class TDropDatabaseCmd : public TCmd, public virtual IDropDatabaseCmd {
  ZT_BACKEND_CLASS(TDropDatabaseCmd, u"TDropDatabaseCmd")
 public:
  ZT_INTERFACE_TABLE(TCmd, IDropDatabaseCmd)
  static IPtr<IDropDatabaseCmd> New(const TGUID& connectionId);
  TGUID ConnectionId() override { return fConnectionId; }
  MsgPtr Run(IContext* context) override;
  void Serialize(IZtTCPWriter* writer) override;
  void Deserialize(IZtTCPReader* reader) override;

 private:
  TGUID fConnectionId;
};

class TSetRunningTestsCmd : public TCmd, public virtual ISetRunningTestsCmd {
  ZT_BACKEND_CLASS(TSetRunningTestsCmd, u"TSetRunningTestsCmd")
 public:
  ZT_INTERFACE_TABLE(TCmd, ISetRunningTestsCmd)
  static IPtr<ISetRunningTestsCmd> New(bool isRunning);
  bool IsRunning() override { return fIsRunning; }
  // Sets the flag; with True it then signals the start of the tests.
  MsgPtr Run(IContext* context) override;
  void Serialize(IZtTCPWriter* writer) override;
  void Deserialize(IZtTCPReader* reader) override;

 private:
  bool fIsRunning = false;
};

class TTestConnectionCmd : public TCmd, public virtual ITestConnectionCmd {
  ZT_BACKEND_CLASS(TTestConnectionCmd, u"TTestConnectionCmd")
 public:
  ZT_INTERFACE_TABLE(TCmd, ITestConnectionCmd)
  static IPtr<ITestConnectionCmd> New(String connectionParams);
  String ConnectionParams() override { return fConnectionParams; }
  MsgPtr Run(IContext* context) override;
  void Serialize(IZtTCPWriter* writer) override;
  void Deserialize(IZtTCPReader* reader) override;

 private:
  String fConnectionParams;
};

// --- entity persistence ---------------------------------------------------------

inline constexpr Integer ZtErrRecordChanged = 18;
inline constexpr Integer ZtErrEntityNotFound = 1107;
inline constexpr Integer ZtErrRowsAffected = 1110;
inline constexpr char16_t SZtRecordChangedByOtherUser[] = u"Záznam bol zmenený iným užívateľom";
inline constexpr char16_t SZtEntityNotFound[] = u"Objekt sa nenašiel. PersistCLSID: %s, OID: %s";
inline constexpr char16_t SZtBatchCommandNotExecuted[] =
    u"Príkaz v dávke sa nevykonal, záznam bol zmenený iným užívateľom.";
inline constexpr char16_t SZtBatchCommandExecutedMoreThanOnce[] = u"Príkaz v dávke sa vykonal viackrát ako raz.";
inline constexpr char16_t SZtHoldCommandNotFound[] = u"Hold command for next read not found.";
inline constexpr char16_t SZtInvalidSQLName[] = u"Neplatný názov \"%s\" pre SQL príkaz (%s)";
inline constexpr char16_t SZtCachedEntityWithoutCache[] =
    u"The entity %s came as a reference to one sent earlier in this context, and the load has no cache "
    u"to resolve it.";

struct ILoadEntityCmd : virtual ICmd {
  static constexpr TGUID IID = TGUID::Parse("{D36D386E-70B7-41ED-93A0-7A1B6D9809D2}");
  virtual TGUID PersistClassId() = 0;
  virtual String ObjId() = 0;
  virtual bool Cached() = 0;
};
struct IEntityExistsCmd : virtual ICmd {
  static constexpr TGUID IID = TGUID::Parse("{94800CFD-42F0-4901-BEDD-F1807F1CAC10}");
  virtual TGUID PersistClassId() = 0;
  virtual String ObjId() = 0;
};
struct IDeleteEntityCmd : virtual ICmd {
  static constexpr TGUID IID = TGUID::Parse("{BAB5BBB8-1CDD-49D6-A239-177F3CB0A59A}");
  virtual TGUID PersistClassId() = 0;
  virtual String ObjId() = 0;
  virtual Integer ObjVer() = 0;
};
struct IInsertEntityCmd : virtual ICmd {
  static constexpr TGUID IID = TGUID::Parse("{CDF545FB-2D7A-47CB-900C-7D73C0A9FC14}");
  virtual TGUID PersistClassId() = 0;
  virtual RcPtr<TZtInputRowBuffer> Params() = 0;
};
struct IUpdateEntityCmd : virtual ICmd {
  static constexpr TGUID IID = TGUID::Parse("{CCC72990-A94F-43DB-B698-800E05D9208F}");
  virtual TGUID PersistClassId() = 0;
  virtual RcPtr<TZtInputRowBuffer> Params() = 0;
};
struct IEntityCountCmd : virtual ICmd {
  static constexpr TGUID IID = TGUID::Parse("{DE9E7D86-998C-4FC3-8755-4FB583A73A92}");
  virtual TGUID PersistClassId() = 0;
};
struct ILoadEntityMsg : virtual IMsg {
  static constexpr TGUID IID = TGUID::Parse("{77F2EFE4-A0AD-45A6-82A2-D12F510801F3}");
  virtual RcPtr<TZtRowBuffer> Row() = 0;
  virtual String Key() = 0;
};

// The value of column `index` of the buffer's current row as a variant:
// texts and memos as strings, integers as 32 or 64 bits, floats as double,
// var-bytes as a byte array; a null value as Null; other types (dates,
// times) unassigned.
Variant FieldAsVariant(TZtCustomRowBuffer* buffer, Integer index);

// The entity key: the packed persistent class id followed by the object id.
String ZtEntityKey(const TGUID& persistClassId, const String& objId);

class TLoadEntityCmd : public TCmd, public virtual ILoadEntityCmd {
  ZT_BACKEND_CLASS(TLoadEntityCmd, u"TLoadEntityCmd")
 public:
  ZT_INTERFACE_TABLE(TCmd, ILoadEntityCmd)
  static IPtr<ILoadEntityCmd> New(const TGUID& persistClassId, String objId, bool cached);
  TGUID PersistClassId() override { return fPersistClassId; }
  String ObjId() override { return fObjId; }
  bool Cached() override { return fCached; }
  // The id resolved through the context's variables (else itself); an
  // unset id answers empty without SQL; with Cached an entity this context
  // sent before answers as a TCachedMsg of its key; a missing row is empty;
  // otherwise a TLoadEntityMsg.
  MsgPtr Run(IContext* context) override;
  void Serialize(IZtTCPWriter* writer) override;
  void Deserialize(IZtTCPReader* reader) override;

 private:
  TGUID fPersistClassId;
  String fObjId;
  bool fCached = false;
};

class TEntityExistsCmd : public TCmd, public virtual IEntityExistsCmd {
  ZT_BACKEND_CLASS(TEntityExistsCmd, u"TEntityExistsCmd")
 public:
  ZT_INTERFACE_TABLE(TCmd, IEntityExistsCmd)
  static IPtr<IEntityExistsCmd> New(const TGUID& persistClassId, String objId);
  TGUID PersistClassId() override { return fPersistClassId; }
  String ObjId() override { return fObjId; }
  // A TValueMsg: whether the row exists (False for an unset id, no SQL).
  MsgPtr Run(IContext* context) override;
  void Serialize(IZtTCPWriter* writer) override;
  void Deserialize(IZtTCPReader* reader) override;

 private:
  TGUID fPersistClassId;
  String fObjId;
};

class TDeleteEntityCmd : public TCmd, public virtual IDeleteEntityCmd {
  ZT_BACKEND_CLASS(TDeleteEntityCmd, u"TDeleteEntityCmd")
 public:
  ZT_INTERFACE_TABLE(TCmd, IDeleteEntityCmd)
  static IPtr<IDeleteEntityCmd> New(const TGUID& persistClassId, String objId, Integer objVer);
  TGUID PersistClassId() override { return fPersistClassId; }
  String ObjId() override { return fObjId; }
  Integer ObjVer() override { return fObjVer; }
  MsgPtr Run(IContext* context) override;
  void Serialize(IZtTCPWriter* writer) override;
  void Deserialize(IZtTCPReader* reader) override;

 private:
  TGUID fPersistClassId;
  String fObjId;
  Integer fObjVer = 0;
};

class TInsertEntityCmd : public TCmd, public virtual IInsertEntityCmd {
  ZT_BACKEND_CLASS(TInsertEntityCmd, u"TInsertEntityCmd")
 public:
  ZT_INTERFACE_TABLE(TCmd, IInsertEntityCmd)
  static IPtr<IInsertEntityCmd> New(const TGUID& persistClassId, RcPtr<TZtInputRowBuffer> params);
  TGUID PersistClassId() override { return fPersistClassId; }
  RcPtr<TZtInputRowBuffer> Params() override { return fParams; }
  MsgPtr Run(IContext* context) override;
  void Serialize(IZtTCPWriter* writer) override;
  void Deserialize(IZtTCPReader* reader) override;

 private:
  TGUID fPersistClassId;
  RcPtr<TZtInputRowBuffer> fParams;
};

class TUpdateEntityCmd : public TCmd, public virtual IUpdateEntityCmd {
  ZT_BACKEND_CLASS(TUpdateEntityCmd, u"TUpdateEntityCmd")
 public:
  ZT_INTERFACE_TABLE(TCmd, IUpdateEntityCmd)
  static IPtr<IUpdateEntityCmd> New(const TGUID& persistClassId, RcPtr<TZtInputRowBuffer> params);
  TGUID PersistClassId() override { return fPersistClassId; }
  RcPtr<TZtInputRowBuffer> Params() override { return fParams; }
  MsgPtr Run(IContext* context) override;
  void Serialize(IZtTCPWriter* writer) override;
  void Deserialize(IZtTCPReader* reader) override;

 private:
  TGUID fPersistClassId;
  RcPtr<TZtInputRowBuffer> fParams;
};

class TEntityCountCmd : public TCmd, public virtual IEntityCountCmd {
  ZT_BACKEND_CLASS(TEntityCountCmd, u"TEntityCountCmd")
 public:
  ZT_INTERFACE_TABLE(TCmd, IEntityCountCmd)
  static IPtr<IEntityCountCmd> New(const TGUID& persistClassId);
  TGUID PersistClassId() override { return fPersistClassId; }
  MsgPtr Run(IContext* context) override;
  void Serialize(IZtTCPWriter* writer) override;
  void Deserialize(IZtTCPReader* reader) override;

 private:
  TGUID fPersistClassId;
};

class TLoadEntityMsg : public TMsg, public virtual ILoadEntityMsg {
  ZT_BACKEND_CLASS(TLoadEntityMsg, u"TLoadEntityMsg")
 public:
  ZT_INTERFACE_TABLE(TMsg, ILoadEntityMsg)
  static IPtr<ILoadEntityMsg> New(RcPtr<TZtRowBuffer> row, String key);
  RcPtr<TZtRowBuffer> Row() override { return fRow; }
  String Key() override { return fKey; }
  // The row's columns by name (ignoring case), as FieldAsVariant gives them.
  IPtr<IEnv> NewEnv() override;
  void Serialize(IZtTCPWriter* writer) override;
  void Deserialize(IZtTCPReader* reader) override;

  class TEnv : public TInterfacedObject, public virtual IEnv {
   public:
    ZT_INTERFACE_TABLE(TInterfacedObject, IEnv)
    explicit TEnv(RcPtr<TZtRowBuffer> row) : fRow(std::move(row)) {}
    Variant Apply(StringView name) override;

   private:
    RcPtr<TZtRowBuffer> fRow;
  };

 private:
  RcPtr<TZtRowBuffer> fRow;
  String fKey;
};

// --- actions ---------------------------------------------------------------------

struct IExecuteActionCmd : virtual ICmd {
  static constexpr TGUID IID = TGUID::Parse("{B5F48D3F-B0E0-44EB-8BED-0D949681F8A3}");
  virtual TActionItem Action() = 0;
};
struct IPrepareActionCmd : virtual ICmd {
  static constexpr TGUID IID = TGUID::Parse("{46B3AFA2-2CB3-41D9-8AF2-1641914332C2}");
  virtual TActionItem Action() = 0;
};
struct IExecuteActionNextDataCmd : virtual ICmd {
  static constexpr TGUID IID = TGUID::Parse("{16B6C7DB-739D-4235-916C-5FE0FD132530}");
};
struct IExecuteActionMsg : virtual IMsg {
  static constexpr TGUID IID = TGUID::Parse("{EE817E6F-1B59-4F6C-AEF2-84BD1012D478}");
  virtual TActionResult Result() = 0;
};
struct IPrepareActionMsg : virtual IMsg {
  static constexpr TGUID IID = TGUID::Parse("{D50E03FE-9B56-4CA3-B0DB-ED1052BB6E03}");
  virtual TActionResult Result() = 0;
};

// An environment over the current row of an action's result rows.
class TActionRowsEnv : public TInterfacedObject, public virtual IEnv {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IEnv)
  explicit TActionRowsEnv(RcPtr<TZtParamMultiRowsBuffer> rows) : fRows(std::move(rows)) {}
  Variant Apply(StringView name) override;

 private:
  RcPtr<TZtParamMultiRowsBuffer> fRows;
};

class TExecuteActionCmd : public TCmd, public virtual IExecuteActionCmd {
  ZT_BACKEND_CLASS(TExecuteActionCmd, u"TExecuteActionCmd")
 public:
  ZT_INTERFACE_TABLE(TCmd, IExecuteActionCmd)
  static IPtr<IExecuteActionCmd> New(TActionItem action);
  TActionItem Action() override { return fAction; }
  bool GetTriggeredByUser() override { return fAction.TriggeredByUser; }
  // Single or batch execution; a TExecuteActionMsg.
  MsgPtr Run(IContext* context) override;
  void Serialize(IZtTCPWriter* writer) override;
  void Deserialize(IZtTCPReader* reader) override;

 private:
  TActionItem fAction;
};

class TPrepareActionCmd : public TCmd, public virtual IPrepareActionCmd {
  ZT_BACKEND_CLASS(TPrepareActionCmd, u"TPrepareActionCmd")
 public:
  ZT_INTERFACE_TABLE(TCmd, IPrepareActionCmd)
  static IPtr<IPrepareActionCmd> New(TActionItem action);
  TActionItem Action() override { return fAction; }
  // The result's columns only; a TPrepareActionMsg.
  MsgPtr Run(IContext* context) override;
  void Serialize(IZtTCPWriter* writer) override;
  void Deserialize(IZtTCPReader* reader) override;

 private:
  TActionItem fAction;
};

class TExecuteActionNextDataCmd : public TCmd, public virtual IExecuteActionNextDataCmd {
  ZT_BACKEND_CLASS(TExecuteActionNextDataCmd, u"TExecuteActionNextDataCmd")
 public:
  ZT_INTERFACE_TABLE(TCmd, IExecuteActionNextDataCmd)
  static IPtr<IExecuteActionNextDataCmd> New(TActionResult action);
  // The next rows of the held statement; the last part releases it.
  MsgPtr Run(IContext* context) override;
  void Serialize(IZtTCPWriter* writer) override;
  void Deserialize(IZtTCPReader* reader) override;

 private:
  TActionResult fAction;
};

class TExecuteActionMsg : public TMsg, public virtual IExecuteActionMsg {
  ZT_BACKEND_CLASS(TExecuteActionMsg, u"TExecuteActionMsg")
 public:
  ZT_INTERFACE_TABLE(TMsg, IExecuteActionMsg)
  static IPtr<IExecuteActionMsg> New(TActionResult result);
  TActionResult Result() override { return fResult; }
  IPtr<IEnv> NewEnv() override;
  void Serialize(IZtTCPWriter* writer) override;
  void Deserialize(IZtTCPReader* reader) override;

 private:
  TActionResult fResult;
};

class TPrepareActionMsg : public TMsg, public virtual IPrepareActionMsg {
  ZT_BACKEND_CLASS(TPrepareActionMsg, u"TPrepareActionMsg")
 public:
  ZT_INTERFACE_TABLE(TMsg, IPrepareActionMsg)
  static IPtr<IPrepareActionMsg> New(TActionResult result);
  TActionResult Result() override { return fResult; }
  IPtr<IEnv> NewEnv() override;
  void Serialize(IZtTCPWriter* writer) override;
  void Deserialize(IZtTCPReader* reader) override;

 private:
  TActionResult fResult;
};

// --- the transaction wrapper and the server-side routines ------------------------------

struct Transaction {
  Transaction() = delete;
  // `proc` inside a transaction: a write (not `isSelect`) opens one of its
  // own (read committed) unless the connection has one open, commits it
  // when `proc` returns and rolls it back when `proc` raises (the exception
  // passes on unchanged). A query never opens one.
  template <class T, class F>
  static T Run(IContext* context, F proc, bool isSelect) {
    const IPtr<IZtDBConnection> connection = context->GetSession()->GetConnection();
    const bool own = !isSelect && !connection->InTransaction();
    if (own) connection->StartTransaction(taReadCommited);
    try {
      T result = proc();
      if (own) connection->Commit();
      return result;
    } catch (...) {
      if (own) connection->Rollback();
      throw;
    }
  }
};

RcPtr<TZtRowBuffer> ExecuteLoadSQL(IContext* context, const TGUID& persistClassId, const String& objId);
void ExecuteInsertSQL(IContext* context, const TGUID& persistClassId, const RcPtr<TZtInputRowBuffer>& params);
void ExecuteUpdateSQL(IContext* context, const TGUID& persistClassId, const RcPtr<TZtInputRowBuffer>& params);
void ExecuteDeleteSQL(IContext* context, const TGUID& persistClassId, const String& objId, Integer objVer);
Integer ExecuteCountSQL(IContext* context, const TGUID& persistClassId);

TZtCachedSQLCommand GetCommandForAction(ISession* session, const TActionItem& item, const String& key);
TActionResult ExecuteActionSQL(IContext* context, const TActionItem& item);
TActionResult PrepareActionSQL(IContext* context, const TActionItem& item);
TActionResult ExecuteBatchActionSQL(IContext* context, const TActionItem& item);
TActionResult RunBatchActionSQL(IContext* context, const TActionItem& item);
// The macro columns of `params` (a name longer than one character that
// begins with "@"): marker (the name without its "@"s) and text (a blank
// for empty text). The marker "{TableName}" takes only a plain SQL
// identifier (EArgumentException otherwise). False when there is none.
bool CollectMacroParams(TZtInputRowBuffer* params, std::vector<std::pair<String, String>>& list);
// ZtError 1110 unless `check` is off or exactly one row was affected.
void CheckRowsAffected(bool check, Integer rowsAffected, TZtParamRowBuffer* params);
// Fetches rows while the statement has one, stopping after the row that
// takes the data size over `dataSizeLimit` (when positive); True when the
// statement has a further row.
bool FetchRows(IZtSQLCommand* command, TZtMultiRowsBuffer* rows, Integer dataSizeLimit);
Integer PrepareBatchInput(TZtInputRowBuffer* input, TZtBatchRowsBuffer* batchRows, TZtInputRowBuffer* params);
void CopyBatchRow(TZtBatchRowsBuffer* batchRow, Integer firstIndex, TZtInputRowBuffer* input);

namespace Op {

TOp<TVoid> StartTransaction(TZtTransactionType transactionType);
TOp<TVoid> CommitTransaction();
TOp<TVoid> RollbackTransaction();
// The answer's value as text (an answer that is no IValueMsg raises the
// interface-cast error).
TOp<String> CreateOID(const TGUID& classId);
TOp<String> GetDBVersion();
TOp<TVoid> SetClientIdentifier(String value);
TOp<TVoid> CreateDatabase(const TGUID& connectionId);
TOp<TVoid> DropDatabase(const TGUID& connectionId);
TOp<TVoid> SetRunningTests(bool isRunning);
TOp<String> TestConnection(String connectionParams);

// Entities. LoadEntity raises ZtError 1107 when the entity does not exist.
TOp<IPtr<IEntityValues>> LoadEntity(const TGUID& persistClassId, const String& objId, bool cached);
TOp<bool> EntityExists(const TGUID& persistClassId, const String& objId);
TOp<Integer> EntityCount(const TGUID& persistClassId);
TOp<TVoid> DeleteEntity(const TGUID& persistClassId, const String& objId, Integer objVer);
TOp<TVoid> InsertEntity(const TGUID& persistClassId, RcPtr<TZtInputRowBuffer> params);
TOp<TVoid> InsertEntity(const TGUID& persistClassId, const TProcRef<TZtInputRowBuffer*>& setParams);
TOp<TVoid> InsertEntity(const TGUID& persistClassId, const String& objId, TZtParameters* params);
TOp<TVoid> UpdateEntity(const TGUID& persistClassId, RcPtr<TZtInputRowBuffer> params);
TOp<TVoid> UpdateEntity(const TGUID& persistClassId, const TProcRef<TZtInputRowBuffer*>& setParams);
TOp<TVoid> UpdateEntity(const TGUID& persistClassId, const String& objId, TZtParameters* params);

// Actions.
TOp<TActionResult> ExecuteAction(const TActionItem& action);
TOp<TVoid> ExecuteVoidAction(const TActionItem& action);
TOp<TActionResult> PrepareAction(const TActionItem& action);
TOp<TActionResult> ExecuteActionNextData(const TActionResult& action);

}  // namespace Op

// The unit's start-up: registers the command and message classes.
void InitializeBackendDb();

}  // namespace zt
