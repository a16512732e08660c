// Backend commands on the database session as a whole: a transaction that
// spans several later commands (start, commit, rollback), new object ids,
// the database version, the connection's client identifier, creating and
// dropping the database of a connection, the mode used while automated tests
// run, and connection tests. Each command's `Run` makes exactly one call on
// the session or on the session's connection object (both asked anew from
// the context) and answers an empty or a value message; failures pass
// unchanged. The `Op` constructors pair each command with the mapper of its
// answer.
//
// A client transaction is three separate commands: `Op::StartTransaction`,
// then write commands and actions (which see the open transaction and join
// it), then `Op::CommitTransaction` or `Op::RollbackTransaction`.
#pragma once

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

}  // namespace Op

// The unit's start-up: registers the command classes.
void InitializeBackendDb();

}  // namespace zt
