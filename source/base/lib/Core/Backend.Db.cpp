#include "base/lib/Core/Backend.Db.h"

#include "platform/rtl/RtlFormat.h"

namespace zt {

namespace {

MsgPtr Empty() { return MsgPtr(TEmptyMsg::New()); }

IPtr<IZtDBConnection> Connection(IContext* context) { return context->GetSession()->GetConnection(); }

TOp<String> ValueAsText(CmdPtr cmd) {
  return TOp<String>(std::move(cmd),
                     TFuncRef<MsgPtr, String>([](const MsgPtr& msg) { return IntfCast<IValueMsg>(msg)->Value().AsString(); }));
}

}  // namespace

// --- transactions -----------------------------------------------------------------

IPtr<IStartTransactionCmd> TStartTransactionCmd::New(TZtTransactionType transactionType) {
  auto* cmd = NewObject<TStartTransactionCmd>();
  IPtr<IStartTransactionCmd> result(cmd);
  cmd->fTransactionType = transactionType;
  return result;
}

MsgPtr TStartTransactionCmd::Run(IContext* context) {
  Connection(context)->StartTransaction(fTransactionType);
  return Empty();
}

void TStartTransactionCmd::Serialize(IZtTCPWriter* writer) { writer->WriteInteger(Integer(fTransactionType)); }

void TStartTransactionCmd::Deserialize(IZtTCPReader* reader) {
  const Integer kind = reader->ReadInteger();
  if (kind < 0 || kind >= ZtTransactionTypeCount)
    throw ETCPError(Format(u"Invalid transaction kind %d on the wire.", {kind}));
  fTransactionType = TZtTransactionType(kind);
}

IPtr<ICommitTransactionCmd> TCommitTransactionCmd::New() {
  return IPtr<ICommitTransactionCmd>(NewObject<TCommitTransactionCmd>());
}

MsgPtr TCommitTransactionCmd::Run(IContext* context) {
  Connection(context)->Commit();
  return Empty();
}

IPtr<IRollbackTransactionCmd> TRollbackTransactionCmd::New() {
  return IPtr<IRollbackTransactionCmd>(NewObject<TRollbackTransactionCmd>());
}

MsgPtr TRollbackTransactionCmd::Run(IContext* context) {
  Connection(context)->Rollback();
  return Empty();
}

// --- session calls -------------------------------------------------------------------

IPtr<ICreateOIDCmd> TCreateOIDCmd::New(const TGUID& classId) {
  auto* cmd = NewObject<TCreateOIDCmd>();
  IPtr<ICreateOIDCmd> result(cmd);
  cmd->fClassId = classId;
  return result;
}

MsgPtr TCreateOIDCmd::Run(IContext* context) {
  return MsgPtr(TValueMsg::New(Variant(context->GetSession()->CreateOID(fClassId))));
}

void TCreateOIDCmd::Serialize(IZtTCPWriter* writer) { writer->WriteGuid(fClassId); }
void TCreateOIDCmd::Deserialize(IZtTCPReader* reader) { fClassId = reader->ReadGuid(); }

IPtr<IGetDBVersionCmd> TGetDBVersionCmd::New() { return IPtr<IGetDBVersionCmd>(NewObject<TGetDBVersionCmd>()); }

MsgPtr TGetDBVersionCmd::Run(IContext* context) {
  return MsgPtr(TValueMsg::New(Variant(Connection(context)->GetDBVersion())));
}

IPtr<ISetClientIdentifierCmd> TSetClientIdentifierCmd::New(String value) {
  auto* cmd = NewObject<TSetClientIdentifierCmd>();
  IPtr<ISetClientIdentifierCmd> result(cmd);
  cmd->fValue = std::move(value);
  return result;
}

MsgPtr TSetClientIdentifierCmd::Run(IContext* context) {
  Connection(context)->SetClientIdentifier(fValue);
  return Empty();
}

void TSetClientIdentifierCmd::Serialize(IZtTCPWriter* writer) { writer->WriteString(fValue); }
void TSetClientIdentifierCmd::Deserialize(IZtTCPReader* reader) { fValue = reader->ReadString(); }

IPtr<ICreateDatabaseCmd> TCreateDatabaseCmd::New(const TGUID& connectionId) {
  auto* cmd = NewObject<TCreateDatabaseCmd>();
  IPtr<ICreateDatabaseCmd> result(cmd);
  cmd->fConnectionId = connectionId;
  return result;
}

MsgPtr TCreateDatabaseCmd::Run(IContext* context) {
  context->GetSession()->CreateDatabase(fConnectionId);
  return Empty();
}

void TCreateDatabaseCmd::Serialize(IZtTCPWriter* writer) { writer->WriteGuid(fConnectionId); }
void TCreateDatabaseCmd::Deserialize(IZtTCPReader* reader) { fConnectionId = reader->ReadGuid(); }

IPtr<IDropDatabaseCmd> TDropDatabaseCmd::New(const TGUID& connectionId) {
  auto* cmd = NewObject<TDropDatabaseCmd>();
  IPtr<IDropDatabaseCmd> result(cmd);
  cmd->fConnectionId = connectionId;
  return result;
}

MsgPtr TDropDatabaseCmd::Run(IContext* context) {
  context->GetSession()->DropDatabase(fConnectionId);
  return Empty();
}

void TDropDatabaseCmd::Serialize(IZtTCPWriter* writer) { writer->WriteGuid(fConnectionId); }
void TDropDatabaseCmd::Deserialize(IZtTCPReader* reader) { fConnectionId = reader->ReadGuid(); }

IPtr<ISetRunningTestsCmd> TSetRunningTestsCmd::New(bool isRunning) {
  auto* cmd = NewObject<TSetRunningTestsCmd>();
  IPtr<ISetRunningTestsCmd> result(cmd);
  cmd->fIsRunning = isRunning;
  return result;
}

MsgPtr TSetRunningTestsCmd::Run(IContext* context) {
  context->GetSession()->SetRunningTests(fIsRunning);
  if (fIsRunning) context->GetSession()->RunningTestsStarted();
  return Empty();
}

void TSetRunningTestsCmd::Serialize(IZtTCPWriter* writer) { writer->WriteBoolean(fIsRunning); }
void TSetRunningTestsCmd::Deserialize(IZtTCPReader* reader) { fIsRunning = reader->ReadBoolean(); }

IPtr<ITestConnectionCmd> TTestConnectionCmd::New(String connectionParams) {
  auto* cmd = NewObject<TTestConnectionCmd>();
  IPtr<ITestConnectionCmd> result(cmd);
  cmd->fConnectionParams = std::move(connectionParams);
  return result;
}

MsgPtr TTestConnectionCmd::Run(IContext* context) {
  return MsgPtr(TValueMsg::New(Variant(context->GetSession()->TestConnection(fConnectionParams))));
}

void TTestConnectionCmd::Serialize(IZtTCPWriter* writer) { writer->WriteString(fConnectionParams); }
void TTestConnectionCmd::Deserialize(IZtTCPReader* reader) { fConnectionParams = reader->ReadString(); }

// --- client side ---------------------------------------------------------------------

namespace Op {

TOp<TVoid> StartTransaction(TZtTransactionType transactionType) {
  return FromCmd(CmdPtr(TStartTransactionCmd::New(transactionType)));
}
TOp<TVoid> CommitTransaction() { return FromCmd(CmdPtr(TCommitTransactionCmd::New())); }
TOp<TVoid> RollbackTransaction() { return FromCmd(CmdPtr(TRollbackTransactionCmd::New())); }
TOp<String> CreateOID(const TGUID& classId) { return ValueAsText(CmdPtr(TCreateOIDCmd::New(classId))); }
TOp<String> GetDBVersion() { return ValueAsText(CmdPtr(TGetDBVersionCmd::New())); }
TOp<TVoid> SetClientIdentifier(String value) {
  return FromCmd(CmdPtr(TSetClientIdentifierCmd::New(std::move(value))));
}
TOp<TVoid> CreateDatabase(const TGUID& connectionId) {
  return FromCmd(CmdPtr(TCreateDatabaseCmd::New(connectionId)));
}
TOp<TVoid> DropDatabase(const TGUID& connectionId) { return FromCmd(CmdPtr(TDropDatabaseCmd::New(connectionId))); }
TOp<TVoid> SetRunningTests(bool isRunning) { return FromCmd(CmdPtr(TSetRunningTestsCmd::New(isRunning))); }
TOp<String> TestConnection(String connectionParams) {
  return ValueAsText(CmdPtr(TTestConnectionCmd::New(std::move(connectionParams))));
}

}  // namespace Op

void InitializeBackendDb() {
  // In the order of the unit's registration (the entity commands and
  // actions of this unit join it where they belong).
  TCmd::Register({CmdClassOf<TStartTransactionCmd>(), CmdClassOf<TCommitTransactionCmd>(),
                  CmdClassOf<TRollbackTransactionCmd>(), CmdClassOf<TCreateOIDCmd>(), CmdClassOf<TGetDBVersionCmd>(),
                  CmdClassOf<TSetClientIdentifierCmd>(), CmdClassOf<TCreateDatabaseCmd>(),
                  CmdClassOf<TDropDatabaseCmd>(), CmdClassOf<TSetRunningTestsCmd>(),
                  CmdClassOf<TTestConnectionCmd>()});
}

}  // namespace zt
