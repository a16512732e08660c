/*
 * Runs database commands against a session and offers the matching client operations. A function
 * in `Op` pairs a command with a converter for its answer; the command's `Run` works on the
 * context's session and returns a message with rows, a value or nothing. The entity routines share
 * `WithEntityCommand` and the action routines `GetCommandForAction`; both obtain commands from the
 * session under a text key, which must differ whenever the statement text differs. A select that
 * stops at its size limit leaves its command held in the session, and the next-data command
 * continues from it by the hold id.
 */
#include "base/lib/Core/Backend.Db.h"

#include "base/lib/Core/iStructures.h"
#include "base/lib/Core/uCoreFunc.h"
#include "base/lib/Core/uMixFunc.h"
#include "base/lib/Core/uRepObj.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/profilere/iProfiler.h"
#include "zt/zrl/iPerformance.h"
#include "zt/zrl/iZRLGuids.h"
#include "zt/zrl/uError.h"
#include "zt/zrl/uExceptionHookLog.h"
#include "zt/zrl/uZRLSpecialLogs.h"

namespace zt {

namespace {

MsgPtr Empty() { return MsgPtr(TEmptyMsg::New()); }

IPtr<IZtDBConnection> Connection(IContext* context) { return context->GetSession()->GetConnection(); }

// Reads the answer as an `IValueMsg` and takes its variant as text. It fits only commands whose
// `Run` answers with a `TValueMsg`, as those for the new id, the database version and the
// connection test do.
TOp<String> ValueAsText(CmdPtr cmd) {
  return TOp<String>(std::move(cmd),
                     TFuncRef<MsgPtr, String>([](const MsgPtr& msg) { return IntfCast<IValueMsg>(msg)->Value().AsString(); }));
}

}  // namespace

// --- transactions -----------------------------------------------------------------

IPtr<IStartTransactionCmd> TStartTransactionCmd::New(TZtTransactionType transactionType) {
  auto* cmd = NewObject<TStartTransactionCmd>();
  // The counted pointer takes the object over before any field is set, so it is released if a
  // later assignment throws. The raw pointer serves only to reach the private fields. The other
  // `New` functions follow the same pattern.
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
  // The number is checked before the cast, since casting an unknown number would give an enum
  // value that no code expects. Valid numbers run from 0 to `ZtTransactionTypeCount` - 1; a
  // negative one is refused too.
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
  // The start notice is sent only when the flag is switched on, and after the session has the new
  // flag. Switching it off sends no notice.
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


// --- helpers of the entity and action routines ----------------------------------------

namespace {

template <class T>
RcPtr<T> NewHeldBuffer() {
  return TRc<T>::New(NewObject<T>());
}

// Enters the session profiler for the routine and leaves it again (only
// when it is enabled at that moment).
class TSessionProfiling {
 public:
  // The unit and tag are stored because the destructor has to pass the same pair to `ExitProc`
  // that was given to `EnterProc` here. A session without a profiler is accepted.
  TSessionProfiling(ISession* session, String unit, String tag) : fUnit(std::move(unit)), fTag(std::move(tag)) {
    fProfiler = session->GetProfiler();
    if (fProfiler && fProfiler->GetEnabled()) fProfiler->EnterProc(fUnit, fTag, nullptr);
  }
  ~TSessionProfiling() {
    // An exception leaving a destructor would end the program, above all while another exception
    // is already unwinding the stack, so errors of the profiler are dropped here.
    try {
      if (fProfiler && fProfiler->GetEnabled()) fProfiler->ExitProc(fUnit, fTag, nullptr);
    } catch (...) {
    }
  }
  TSessionProfiling(const TSessionProfiling&) = delete;
  TSessionProfiling& operator=(const TSessionProfiling&) = delete;

 private:
  IPtr<IZtProfiler> fProfiler;
  String fUnit;
  String fTag;
};

// Closes the command at the end of the scope (unless told otherwise).
class TCloseCommand {
 public:
  // The pointer is not counted. Whoever creates this object must hold the command in a variable
  // that outlives it, as the routines below do with the pair they get from the session.
  explicit TCloseCommand(IZtSQLCommand* command) : fCommand(command) {}
  ~TCloseCommand() {
    if (fCommand && fClose) {
      // Errors on closing are swallowed for the sake of the exception that may be in flight: the
      // caller should see the first error, not one from the cleanup.
      try {
        fCommand->Close();
      } catch (...) {
      }
    }
  }
  TCloseCommand(const TCloseCommand&) = delete;
  TCloseCommand& operator=(const TCloseCommand&) = delete;
  // Used when the command still has rows to deliver and has been handed to the session: closing it
  // at the end of the scope would lose the position that the next-data command continues from.
  void Keep() { fClose = false; }
  void Close() { fClose = true; }

 private:
  IZtSQLCommand* fCommand;
  bool fClose = true;
};

// The extra fields' names go into SQL text: each must be a plain identifier.
TZtBOExtraFieldsDescriptor* CheckedExtraFields(const RcPtr<TZtBOExtraFieldsDescriptor>& holder) {
  // The result may be null, for a class without extra fields or when no descriptor was asked for.
  // `AssociatedBy` and `ForUpdate` accept that and yield an empty string, so the markers simply
  // vanish from the statement.
  TZtBOExtraFieldsDescriptor* extra = holder ? holder->Get() : nullptr;
  if (!extra || !extra->BOExtraFields()) return extra;
  for (Integer i = 0; i < extra->BOExtraFields()->Count(); ++i) {
    const String name = extra->BOExtraFields()->GetParam(i)->Name();
    if (!CFxStructure::ValidateNameForSQL(name))
      throw EArgumentException(Format(SZtInvalidSQLName, {name, String(u"extra field")}));
  }
  return extra;
}

String AssociatedBy(TZtBOExtraFieldsDescriptor* extra, const String& delimiter) {
  return extra && extra->BOExtraFields() ? extra->FieldsAssociatedBy(delimiter) : String();
}

String ForUpdate(TZtBOExtraFieldsDescriptor* extra) {
  return extra && extra->BOExtraFields() ? extra->FieldsForUpdate() : String();
}

// The common frame of the entity routines: the class descriptor, the
// session profiler, the prepared command under "<prefix><packed id>" built
// from the template with its markers, `statement` with the command, which
// is closed afterwards.
template <class R, class S>
R WithEntityCommand(IContext* context, const TGUID& persistClassId, StringView prefix, StringView tag,
                    bool withExtraFields,
                    String (*templateOf)(TZtPersistSQLClassDescriptor*),
                    std::vector<std::pair<String, String>> (*markers)(TZtBOExtraFieldsDescriptor*), S statement) {
  const IPtr<ISession> session = context->GetSession();
  const RcPtr<TZtPersistSQLClassDescriptor> descriptor = session->GetPersistSQLClassDescriptor(persistClassId);
  const String packed = ZRLGuid::Pack(persistClassId);
  // Declared before the closer, and so destroyed after it: closing the command still falls inside
  // the profiled span.
  TSessionProfiling profiling(session.get(), packed, String(tag));
  RcPtr<TZtBOExtraFieldsDescriptor> extra;
  if (withExtraFields) extra = session->GetExtraFieldsDescriptor(persistClassId);
  // The builder captures the descriptors by value, as counted pointers, so it stays valid wherever
  // the session runs it. The extra field names are checked inside it, which means that no text
  // with markers is built from unchecked names.
  const TZtSQLBuilder builder([descriptor, extra, templateOf, markers]() {
    const String text = templateOf(descriptor->Get());
    if (!markers) return TPair<String, bool>(text, false);
    return TPair<String, bool>(ZtSubstituteOnce(text, markers(CheckedExtraFields(extra))), false);
  });
  // The key is the prefix plus the packed class id, so the load, insert, update, delete and count
  // statements of one class do not collide. The text depends on nothing that varies from call to
  // call.
  const TZtCachedSQLCommand command = session->GetCommand(String(prefix) + packed, builder);
  ZT_ASSERT(command.fSecond);
  TCloseCommand closer(command.fSecond.get());
  return statement(command.fSecond.get());
}

// Error 18 when a statement that is an UPDATE (or DELETE) changed no row.
// The statement's first word, upper-cased: blanks, line breaks and SQL
// comments ("--" to the line's end, "/*" to "*/") before it are skipped.
String SqlStatementWord(StringView sql) {
  size_t i = 0;
  while (i < sql.size()) {
    if (sql[i] <= u' ') {
      ++i;
    } else if (sql.substr(i, 2) == u"--") {
      const size_t end = sql.find(u'\n', i);
      i = end == StringView::npos ? sql.size() : end + 1;
    } else if (sql.substr(i, 2) == u"/*") {
      const size_t end = sql.find(u"*/", i + 2);
      i = end == StringView::npos ? sql.size() : end + 2;
    } else {
      break;
    }
  }
  // The word ends at the first character that is not an ASCII letter, so "DELETE(" and "DELETE "
  // both give "DELETE". Text that starts with a digit or a sign gives an empty word.
  size_t end = i;
  while (end < sql.size() && ((sql[end] >= u'A' && sql[end] <= u'Z') || (sql[end] >= u'a' && sql[end] <= u'z')))
    ++end;
  return UpperCase(sql.substr(i, end - i));
}

// An update or delete that changed no row met a newer version of the
// record: the optimistic-lock error, whatever stands before the statement.
void CheckOptimisticLock(IZtSQLCommand* command, StringView statementWord) {
  // Called after the command reported that nothing changed. Only a plain statement of the expected
  // kind raises the error; for a class whose template starts with another word, say "BEGIN", the
  // missing change is accepted silently.
  if (SqlStatementWord(command->GetSQL()) == statementWord)
    throw ZtError::Create(ZtErrRecordChanged, SZtRecordChangedByOtherUser, esInformational);
}

String CmdSelectOf(TZtPersistSQLClassDescriptor* d) { return d->CmdSelect; }
String CmdInsertOf(TZtPersistSQLClassDescriptor* d) { return d->CmdInsert; }
String CmdUpdateOf(TZtPersistSQLClassDescriptor* d) { return d->CmdUpdate; }
String CmdDeleteOf(TZtPersistSQLClassDescriptor* d) { return d->CmdDelete; }
String CmdAllIDsOf(TZtPersistSQLClassDescriptor* d) { return d->CmdAllIDs; }

std::vector<std::pair<String, String>> LoadMarkers(TZtBOExtraFieldsDescriptor* extra) {
  return {{u"{FieldNames}", AssociatedBy(extra, u",")}};
}
std::vector<std::pair<String, String>> InsertMarkers(TZtBOExtraFieldsDescriptor* extra) {
  // Names and values come from the same descriptor and differ only in the delimiter, so the column
  // list and the list of bind names stay in step.
  return {{u"{FieldNames}", AssociatedBy(extra, u",")}, {u"{FieldValues}", AssociatedBy(extra, u",:")}};
}
std::vector<std::pair<String, String>> UpdateMarkers(TZtBOExtraFieldsDescriptor* extra) {
  return {{u"{FieldsAssignment}", ForUpdate(extra)}};
}

// The id of a load: the context's variable of that name, else the text.
String ResolveObjId(IContext* context, const String& objId) {
  // Without an environment, or when it has no value under this name, the text itself is the id.
  // This lets an id be given either literally or as the name of a column from an earlier answer.
  const IPtr<IEnv> env = context->GetEnv();
  if (!env) return objId;
  const Variant v = env->Apply(objId);
  return v.IsEmpty() ? objId : VarToStr(v);
}

// The profiler tag of an action: "<kind>?" + "O"/"C" + the code.
String ActionTag(StringView kind, const TMaybe<String>& objId, Integer code) {
  // Example: an object action with code 7 run under the kind "Execute" is tagged "Execute?O7", and
  // a class action with the same code "Execute?C7".
  return String(kind) + u"?" + (objId.GetIsJust() ? u"O" : u"C") + rtl::IntToStr(code);
}

// The slow-statement event of the SQL profiling log: the tick count when
// the log is active at the start, the event when the action took at least
// the log's threshold.
class TSQLProfilingClock {
 public:
  // The log's state is remembered at construction because `fStart` is set only then. If the log
  // becomes active midway, `Done` must not compute a time from a start of 0.
  TSQLProfilingClock() : fActive(LogProfilingSQL && LogProfilingSQL->Active()) {
    if (fActive) fStart = CFxPerformance::GetTickCount();
  }
  // Reached only when the action succeeded: the routines call it after their try block, and an
  // error leaves before that. `command` may be null, in which case the event has an empty
  // statement text.
  void Done(IZtSQLCommand* command, const TActionItem& item) {
    if (!fActive || !LogProfilingSQL || !LogProfilingSQL->Active()) return;
    // The subtraction is unsigned, so a 32-bit tick count that wraps in between still gives the
    // right span: from 4294967290 to 10 is 16.
    const Cardinal elapsed = CFxPerformance::GetTickCount() - fStart;
    if (elapsed >= LogProfilingSQL->Threshold())
      LogProfilingSQL->WriteProfileEvent(logDebug, command ? command->GetSQL() : String(), elapsed,
                                         item.PersistClassId, item.Code, item.ObjId.GetIsJust());
  }

 private:
  bool fActive;
  Cardinal fStart = 0;
};

// Writes the exception being handled to the framework's error log.
void LogCurrentError() {
  // Has to be called from inside a catch block, since it takes the exception currently being
  // handled. Callers rethrow afterwards; the logging does not replace the error.
  TZtExceptionHookLog* log = ZtExceptionHookLog();
  if (log && log->Active()) log->LogCurrentException();
}

// The item with a parameter buffer of its own (the caller's buffer is
// never changed by the columns the server adds).
TActionItem WithOwnParams(const TActionItem& action) {
  // Copying the item copies only the pointer to the parameters, hence the new buffer below. The
  // batch rows stay shared with the caller's item, so a batch run moves the row position in the
  // caller's buffer. The returned item has a parameter buffer even if the original had none, and
  // the execute and prepare routines rely on that.
  TActionItem item = action;
  RcPtr<TZtInputRowBuffer> params = NewHeldBuffer<TZtInputRowBuffer>();
  if (action.Params) params->Get()->Assign(action.Params->Get());
  item.Params = params;
  return item;
}

// The server's additions to an action's parameters: "OBJID" (the object
// id, resolved through the context's variables) and "@{SQL}".
TActionItem ServerSideItem(IContext* context, const TActionItem& action) {
  TActionItem item = WithOwnParams(action);
  // An object action with an empty id gets no "OBJID" column. The item keeps the unresolved id in
  // `ObjId`; the resolved one exists only as this parameter.
  if (item.ObjId.GetIsJust() && !item.ObjId.fValue.empty())
    item.Params->Get()->NewStrData(u"OBJID", ResolveObjId(context, item.ObjId.fValue));
  // The leading "@" makes `CollectMacroParams` treat this column as a macro, so the text takes the
  // place of "{SQL}" in the statement template and also becomes part of the command's key.
  if (!item.SQL.empty()) item.Params->Get()->NewStrData(u"@{SQL}", item.SQL);
  return item;
}

}  // namespace

// Tells three outcomes apart: a null column gives a Null variant, a filled one its value, and a
// column of any other type, dates and times included, an empty variant. To `ResolveObjId` an empty
// variant means that there is no such variable.
Variant FieldAsVariant(TZtCustomRowBuffer* buffer, Integer index) {
  const TZtRowBufferField& field = buffer->Structure()->Field(index);
  // Nulls are sorted out in a first switch, restricted to the types that the second one can
  // convert, so that an unsupported type gives the empty variant whether or not it is null.
  switch (field.fDataType) {
    case dtString:
    case dtMemo:
    case dtInteger:
    case dtFloat:
    case dtInt64:
    case dtVarBytes:
      if (buffer->IsNull(index)) return Variant::Null();
      break;
    default: return Variant();
  }
  switch (field.fDataType) {
    case dtString: return Variant(buffer->GetStrData(index));
    case dtMemo: return Variant(buffer->GetMemoData(index));
    case dtInteger: return Variant(buffer->GetIntData(index));
    case dtFloat: return Variant(buffer->GetFloatData(index));
    case dtInt64: return Variant(static_cast<long long>(buffer->GetInt64Data(index)));
    case dtVarBytes: return Variant::FromBytes(buffer->GetBlobData(index));
    default: return Variant();
  }
}

// Identifies one entity across classes: the same object id under two class ids gives two keys.
// Pass the resolved id, as `TLoadEntityCmd::Run` does; a variable name would give a different key
// for the same entity.
String ZtEntityKey(const TGUID& persistClassId, const String& objId) { return ZRLGuid::Pack(persistClassId) + objId; }

// --- entity routines -------------------------------------------------------------------

RcPtr<TZtRowBuffer> ExecuteLoadSQL(IContext* context, const TGUID& persistClassId, const String& objId) {
  // Yields nil when no row has this id. `TLoadEntityCmd::Run` turns that into the empty message
  // and `TEntityExistsCmd::Run` into false. The id must already be resolved, as no variables are
  // looked up here.
  return WithEntityCommand<RcPtr<TZtRowBuffer>>(
      context, persistClassId, u"Load", u"Load", true, CmdSelectOf, LoadMarkers,
      [&](IZtSQLCommand* command) -> RcPtr<TZtRowBuffer> {
        RcPtr<TZtRowBuffer> row = NewHeldBuffer<TZtRowBuffer>();
        if (command->Load(objId, row->Get())) return row;
        return nullptr;
      });
}

void ExecuteInsertSQL(IContext* context, const TGUID& persistClassId, const RcPtr<TZtInputRowBuffer>& params) {
  WithEntityCommand<TVoid>(context, persistClassId, u"Insert", u"Insert", true, CmdInsertOf, InsertMarkers,
                           [&](IZtSQLCommand* command) {
                             // The parameters are bound before the command runs, from the same
                             // buffer that is then passed to it. The buffer must not be nil; the
                             // insert and update commands see to that with `OrEmpty` and
                             // `ReadInputRow`.
                             command->BindServerInputParams(params->Get());
                             command->Insert(params->Get());
                             return TVoid{};
                           });
}

void ExecuteUpdateSQL(IContext* context, const TGUID& persistClassId, const RcPtr<TZtInputRowBuffer>& params) {
  // The profiler shows this routine as "Save", while the session knows the command under the
  // prefix "Update"; look for either name accordingly.
  WithEntityCommand<TVoid>(context, persistClassId, u"Update", u"Save", true, CmdUpdateOf, UpdateMarkers,
                           [&](IZtSQLCommand* command) {
                             command->BindServerInputParams(params->Get());
                             // A false result alone is not an error yet. `CheckOptimisticLock`
                             // looks at the statement's first word and raises the record-changed
                             // error only for a real UPDATE.
                             if (!command->Save(params->Get())) CheckOptimisticLock(command, u"UPDATE");
                             return TVoid{};
                           });
}

void ExecuteDeleteSQL(IContext* context, const TGUID& persistClassId, const String& objId, Integer objVer) {
  WithEntityCommand<TVoid>(context, persistClassId, u"Delete", u"Delete", false, CmdDeleteOf, nullptr,
                           [&](IZtSQLCommand* command) {
                             // The version goes along with the id, so a record that someone has
                             // saved in the meantime is not matched. The false result then leads
                             // to the record-changed error when the statement is a DELETE.
                             if (!command->Delete(objId, objVer)) CheckOptimisticLock(command, u"DELETE");
                             return TVoid{};
                           });
}

Integer ExecuteCountSQL(IContext* context, const TGUID& persistClassId) {
  // Counting starts from the class's statement for all ids; `GetObjectCount` gets the number from
  // that command. No extra fields are involved, so there are no markers to replace.
  return WithEntityCommand<Integer>(context, persistClassId, u"Count", u"ObjectCount", false, CmdAllIDsOf, nullptr,
                                    [&](IZtSQLCommand* command) { return command->GetObjectCount(); });
}

// --- entity commands -------------------------------------------------------------------

IPtr<ILoadEntityCmd> TLoadEntityCmd::New(const TGUID& persistClassId, String objId, bool cached) {
  auto* cmd = NewObject<TLoadEntityCmd>();
  IPtr<ILoadEntityCmd> result(cmd);
  cmd->fPersistClassId = persistClassId;
  cmd->fObjId = std::move(objId);
  cmd->fCached = cached;
  return result;
}

MsgPtr TLoadEntityCmd::Run(IContext* context) {
  // Resolved first, because both the unset test and the key need the real id. A variable that
  // resolves to "42" and the literal "42" thus lead to the same key.
  const String id = ResolveObjId(context, fObjId);
  if (ZtOIDIsUnset(id)) return Empty();
  const String key = ZtEntityKey(fPersistClassId, id);
  // The context remembers which entities it has already sent. For a repeated one the answer is
  // just its key, which saves the query and the row; the receiver must still have the row from
  // before.
  if (fCached && context->GetLoadedKeys()->Contains(key)) return MsgPtr(TCachedMsg::New(key));
  const RcPtr<TZtRowBuffer> row = ExecuteLoadSQL(context, fPersistClassId, id);
  if (!row) return Empty();
  MsgPtr answer(TLoadEntityMsg::New(row, key));
  // The key is recorded only once a row was found and its message built. An entity that was not
  // found is therefore queried again next time, and is not answered with a key that no row belongs
  // to.
  if (fCached) context->GetLoadedKeys()->Add(key);
  return answer;
}

void TLoadEntityCmd::Serialize(IZtTCPWriter* writer) {
  writer->WriteGuid(fPersistClassId);
  writer->WriteString(fObjId);
  writer->WriteBoolean(fCached);
}

void TLoadEntityCmd::Deserialize(IZtTCPReader* reader) {
  fPersistClassId = reader->ReadGuid();
  fObjId = reader->ReadString();
  fCached = reader->ReadBoolean();
}

IPtr<IEntityExistsCmd> TEntityExistsCmd::New(const TGUID& persistClassId, String objId) {
  auto* cmd = NewObject<TEntityExistsCmd>();
  IPtr<IEntityExistsCmd> result(cmd);
  cmd->fPersistClassId = persistClassId;
  cmd->fObjId = std::move(objId);
  return result;
}

MsgPtr TEntityExistsCmd::Run(IContext* context) {
  const String id = ResolveObjId(context, fObjId);
  if (ZtOIDIsUnset(id)) return MsgPtr(TValueMsg::New(Variant(false)));
  // The test runs the full load statement and discards the row: nil means that the entity does not
  // exist. It neither consults nor fills the loaded keys of the context.
  return MsgPtr(TValueMsg::New(Variant(bool(ExecuteLoadSQL(context, fPersistClassId, id)))));
}

void TEntityExistsCmd::Serialize(IZtTCPWriter* writer) {
  writer->WriteGuid(fPersistClassId);
  writer->WriteString(fObjId);
}

void TEntityExistsCmd::Deserialize(IZtTCPReader* reader) {
  fPersistClassId = reader->ReadGuid();
  fObjId = reader->ReadString();
}

IPtr<IDeleteEntityCmd> TDeleteEntityCmd::New(const TGUID& persistClassId, String objId, Integer objVer) {
  auto* cmd = NewObject<TDeleteEntityCmd>();
  IPtr<IDeleteEntityCmd> result(cmd);
  cmd->fPersistClassId = persistClassId;
  cmd->fObjId = std::move(objId);
  cmd->fObjVer = objVer;
  return result;
}

MsgPtr TDeleteEntityCmd::Run(IContext* context) {
  // The last argument, false, marks the work as not being a select; the action routines pass their
  // `isSelect` in the same place. The insert, update and count commands pass false as well.
  return Transaction::Run<MsgPtr>(
      context,
      [&] {
        ExecuteDeleteSQL(context, fPersistClassId, fObjId, fObjVer);
        return Empty();
      },
      false);
}

void TDeleteEntityCmd::Serialize(IZtTCPWriter* writer) {
  writer->WriteGuid(fPersistClassId);
  writer->WriteString(fObjId);
  writer->WriteInteger(fObjVer);
}

void TDeleteEntityCmd::Deserialize(IZtTCPReader* reader) {
  fPersistClassId = reader->ReadGuid();
  fObjId = reader->ReadString();
  fObjVer = reader->ReadInteger();
}

namespace {

// `ReadInputRow` loads a buffer unconditionally, so one has to be written even when there are no
// parameters; leaving it out would shift everything that follows in the stream.
void WriteInputRow(IZtTCPWriter* writer, const RcPtr<TZtInputRowBuffer>& params) {
  if (params && params->Get()) {
    params->Get()->NetSaveS(writer);
  } else {
    TZtInputRowBuffer empty;
    empty.NetSaveS(writer);
  }
}

RcPtr<TZtInputRowBuffer> ReadInputRow(IZtTCPReader* reader) {
  RcPtr<TZtInputRowBuffer> params = NewHeldBuffer<TZtInputRowBuffer>();
  params->Get()->NetLoad(reader);
  return params;
}

// Gives the insert and update commands a buffer they can use without a test: neither their `Run`
// nor the routines behind it check for nil.
RcPtr<TZtInputRowBuffer> OrEmpty(RcPtr<TZtInputRowBuffer> params) {
  return params && params->Get() ? params : NewHeldBuffer<TZtInputRowBuffer>();
}

}  // namespace

IPtr<IInsertEntityCmd> TInsertEntityCmd::New(const TGUID& persistClassId, RcPtr<TZtInputRowBuffer> params) {
  auto* cmd = NewObject<TInsertEntityCmd>();
  IPtr<IInsertEntityCmd> result(cmd);
  cmd->fPersistClassId = persistClassId;
  cmd->fParams = OrEmpty(std::move(params));
  return result;
}

MsgPtr TInsertEntityCmd::Run(IContext* context) {
  return Transaction::Run<MsgPtr>(
      context,
      [&] {
        ExecuteInsertSQL(context, fPersistClassId, fParams);
        return Empty();
      },
      false);
}

void TInsertEntityCmd::Serialize(IZtTCPWriter* writer) {
  writer->WriteGuid(fPersistClassId);
  WriteInputRow(writer, fParams);
}

void TInsertEntityCmd::Deserialize(IZtTCPReader* reader) {
  fPersistClassId = reader->ReadGuid();
  fParams = ReadInputRow(reader);
}

IPtr<IUpdateEntityCmd> TUpdateEntityCmd::New(const TGUID& persistClassId, RcPtr<TZtInputRowBuffer> params) {
  auto* cmd = NewObject<TUpdateEntityCmd>();
  IPtr<IUpdateEntityCmd> result(cmd);
  cmd->fPersistClassId = persistClassId;
  cmd->fParams = OrEmpty(std::move(params));
  return result;
}

MsgPtr TUpdateEntityCmd::Run(IContext* context) {
  return Transaction::Run<MsgPtr>(
      context,
      [&] {
        ExecuteUpdateSQL(context, fPersistClassId, fParams);
        return Empty();
      },
      false);
}

void TUpdateEntityCmd::Serialize(IZtTCPWriter* writer) {
  writer->WriteGuid(fPersistClassId);
  WriteInputRow(writer, fParams);
}

void TUpdateEntityCmd::Deserialize(IZtTCPReader* reader) {
  fPersistClassId = reader->ReadGuid();
  fParams = ReadInputRow(reader);
}

IPtr<IEntityCountCmd> TEntityCountCmd::New(const TGUID& persistClassId) {
  auto* cmd = NewObject<TEntityCountCmd>();
  IPtr<IEntityCountCmd> result(cmd);
  cmd->fPersistClassId = persistClassId;
  return result;
}

MsgPtr TEntityCountCmd::Run(IContext* context) {
  return Transaction::Run<MsgPtr>(
      context, [&] { return MsgPtr(TValueMsg::New(Variant(ExecuteCountSQL(context, fPersistClassId)))); }, false);
}

void TEntityCountCmd::Serialize(IZtTCPWriter* writer) { writer->WriteGuid(fPersistClassId); }
void TEntityCountCmd::Deserialize(IZtTCPReader* reader) { fPersistClassId = reader->ReadGuid(); }

IPtr<ILoadEntityMsg> TLoadEntityMsg::New(RcPtr<TZtRowBuffer> row, String key) {
  auto* msg = NewObject<TLoadEntityMsg>();
  IPtr<ILoadEntityMsg> result(msg);
  // The message has a row buffer in any case, because `Serialize` uses it without a test.
  msg->fRow = row ? std::move(row) : NewHeldBuffer<TZtRowBuffer>();
  msg->fKey = std::move(key);
  return result;
}

// The environment shares the row with the message and keeps it alive, so the columns of a loaded
// entity can serve as variables for later commands even after the message is gone.
IPtr<IEnv> TLoadEntityMsg::NewEnv() { return IPtr<IEnv>(NewObject<TEnv>(fRow)); }

Variant TLoadEntityMsg::TEnv::Apply(StringView name) {
  TZtRowBuffer* row = fRow ? fRow->Get() : nullptr;
  if (!row) return Variant();
  // An unknown column gives an empty variant, not an error, so `ResolveObjId` can fall back to the
  // literal text.
  const Integer index = row->Structure()->FindField(name);
  return index < 0 ? Variant() : FieldAsVariant(row, index);
}

void TLoadEntityMsg::Serialize(IZtTCPWriter* writer) {
  fRow->Get()->NetSaveS(writer);
  writer->WriteString(fKey);
}

void TLoadEntityMsg::Deserialize(IZtTCPReader* reader) {
  // The row is loaded into a new buffer and stored last. If either read throws, the message still
  // has its old key and row, which belong together.
  RcPtr<TZtRowBuffer> row = NewHeldBuffer<TZtRowBuffer>();
  row->Get()->NetLoad(reader);
  fKey = reader->ReadString();
  fRow = std::move(row);
}

// --- action routines ------------------------------------------------------------------

bool CollectMacroParams(TZtInputRowBuffer* params, std::vector<std::pair<String, String>>& list) {
  // Gathers pairs of marker and value for `ZtSubstituteOnce` from the columns whose names start
  // with "@". The list is emptied first, even when there are no parameters. The result tells
  // whether a macro column was found.
  list.clear();
  bool found = false;
  if (!params) return false;
  TZtRowBufferStructure* structure = params->Structure();
  for (Integer i = 0; i < structure->FieldCount(); ++i) {
    const TZtRowBufferField& field = structure->Field(i);
    const String& name = field.fFieldName;
    // A name consisting of "@" alone is an ordinary column, as there would be nothing left to use
    // as a marker.
    if (name.size() <= 1 || name[0] != u'@') continue;
    found = true;
    ZT_ASSERT_MSG(field.fDataType == dtString, u"A macro parameter must be a string column");
    // The "@" signs are stripped from both ends: "@{TableName}" and "@{TableName}@" both give the
    // marker "{TableName}", which is what stands in the statement template.
    size_t first = 0, last = name.size();
    while (first < last && name[first] == u'@') ++first;
    while (last > first && name[last - 1] == u'@') --last;
    const String marker = name.substr(first, last - first);
    String value = params->GetStrData(i);
    // A table name goes into the statement as it stands: only a plain
    // identifier may.
    if (SameText(marker, u"{TableName}") && !CFxStructure::ValidateNameForSQL(value))
      throw EArgumentException(Format(SZtInvalidSQLName, {value, marker}));
    // An empty value becomes a single blank, so the marker is still replaced and the words around
    // it stay apart.
    if (value.empty()) value = u" ";
    bool present = false;
    // Markers are compared without regard to case and the first one wins: if "@{Where}" is
    // followed by "@{WHERE}", the value of the second is dropped.
    for (const auto& entry : list) present = present || SameText(entry.first, marker);
    if (!present) list.emplace_back(marker, std::move(value));
  }
  return found;
}

// The session's command for the action. The statement text depends on the
// macro values, so `key` (the action's key on entry) takes them along: a
// statement cached for one set of macros, or for none, is never served for
// another.
TZtCachedSQLCommand GetCommandForAction(ISession* session, const TActionItem& item, String& key) {
  std::vector<std::pair<String, String>> macros;
  const bool hasMacros = CollectMacroParams(item.Params ? item.Params->Get() : nullptr, macros);
  for (const auto& [marker, value] : macros) {
    // Both parts carry their length, so no marker or value can be mistaken for the start of the
    // next. A macro "@{SQL}" with the value "abc" adds a line break and "@5:{SQL}3:abc". The
    // caller's `key` is changed, and `ExecuteActionSQL` passes the changed key on when it holds
    // the command.
    key += u"\n@" + rtl::IntToStr(Integer(marker.size())) + u":" + marker;
    key += rtl::IntToStr(Integer(value.size())) + u":" + value;
  }
  const RcPtr<TZtPersistSQLClassDescriptor> descriptor = session->GetPersistSQLClassDescriptor(item.PersistClassId);
  // `item` and `macros` are captured by reference, so this builder is valid only during this call.
  // That differs from the builder in `WithEntityCommand`, which owns what it uses.
  const TZtSQLBuilder builder([descriptor, &item, &macros, hasMacros]() {
    TZtPersistSQLClassDescriptor* d = descriptor->Get();
    // Whether an object id is present selects the statement, even if the id is empty: the same
    // code can stand for one object action and one class action. `TActionItem::Key` draws the same
    // line with "-1" and "0".
    String text = item.ObjId.GetIsJust() ? d->GetCmdObjectAction(item.Code) : d->GetCmdClassAction(item.Code);
    if (hasMacros) return TPair<String, bool>(ZtSubstituteOnce(text, macros), true);
    return TPair<String, bool>(std::move(text), false);
  });
  TZtCachedSQLCommand command = session->GetCommand(key, builder);
  ZT_ASSERT(command.fSecond);
  // The command may come from the session's cache with parameter positions remembered from an
  // earlier run. An item whose input columns can change asks here to have them looked up anew.
  if (item.UnstableInputParameters) command.fSecond->ClearInputParametersIndexCache();
  return command;
}

// Passes when the check is off or exactly one row was affected. For 0 rows the error says that the
// command was not executed, for 2 that it was executed more than once. If the parameters have an
// "OBJID" column, its value is attached so that the failing object can be found; `params` may be
// null.
void CheckRowsAffected(bool check, Integer rowsAffected, TZtParamRowBuffer* params) {
  if (!check || rowsAffected == 1) return;
  ZtError e = ZtError::Create(ZtErrRowsAffected,
                              rowsAffected == 0 ? SZtBatchCommandNotExecuted : SZtBatchCommandExecutedMoreThanOnce,
                              esSerious);
  if (params) {
    const Integer index = params->Structure()->FindField(u"OBJID");
    if (index >= 0) e.SetExtendedText(params->GetDataAsString(index));
  }
  throw e;
}

// Appends rows until the command is at its end or the limit is passed, and returns whether more
// rows remain. The command must already be executed, and it is left on the first unread row. A
// limit of 0 or less means no limit.
bool FetchRows(IZtSQLCommand* command, TZtMultiRowsBuffer* rows, Integer dataSizeLimit) {
  Int64 sum = 0;
  bool more = false;
  while (!command->GetEOF()) {
    rows->NewRow();
    command->Fetch(rows);
    sum += rows->GetDataSize();
    more = command->Next();
    // Tested after the row is stored and the command has moved on, so at least one row is
    // delivered and the row that crosses the limit is kept. With a limit of 1000 and a reported
    // size of 400 for each row, reading stops after the third, at 1200. If that was the last row,
    // `more` is false and nothing needs to be held.
    if (dataSizeLimit > 0 && sum > dataSizeLimit) break;
  }
  return more;
}

TActionResult ExecuteActionSQL(IContext* context, const TActionItem& item) {
  TSQLProfilingClock clock;
  const IPtr<ISession> session = context->GetSession();
  TSessionProfiling profiling(session.get(), ZRLGuid::Pack(item.PersistClassId),
                              ActionTag(u"Execute", item.ObjId, item.Code));
  // The object id is left out, so runs for different objects share one prepared command and differ
  // only in the "OBJID" parameter.
  String key = u"Action" + item.Key(false);
  // Stays outside the try block: `closer` and the clock use the bare pointer taken from it, so the
  // pair has to outlive them.
  const TZtCachedSQLCommand pair = GetCommandForAction(session.get(), item, key);
  IZtSQLCommand* command = pair.fSecond.get();
  TActionResult result;
  try {
    TCloseCommand closer(command);
    RcPtr<TZtParamMultiRowsBuffer> rows = NewHeldBuffer<TZtParamMultiRowsBuffer>();
    // Requires a parameter buffer in the item; `ServerSideItem` provides one. Any other caller has
    // to do the same.
    command->BindServerInputParams(item.Params->Get());
    // Asked before the run, because `Transaction::Run` needs to know in advance whether it wraps a
    // select.
    const bool isSelect = command->GetIsSelectSQL();
    result = Transaction::Run<TActionResult>(
        context,
        [&] {
          command->Execute(item.Params->Get(), rows->Get());
          // Inside the transaction, so that a failed check undoes the change.
          CheckRowsAffected(item.CheckOneRowAffected, command->RowsAffected(), item.Params->Get());
          String holdId;
          // Rows remain after the limit was reached: the session takes the command over under an
          // id, which goes to the caller in the result. An empty hold id in a result therefore
          // means that the data is complete.
          if (FetchRows(command, rows->Get(), item.DataSizeLimit)) {
            holdId = session->HoldCommand(key, item.PersistClassId, item.Code, item.ObjId, pair);
            closer.Keep();
          }
          // Fetching leaves the buffer on the last row. It is put back to the first so that
          // readers of the current row, such as `TActionRowsEnv`, see the first one.
          rows->Get()->FirstRow();
          return TActionResult::Create(rows, command->RowsAffected(), command->GetIsSelectSQL(),
                                       item.DataSizeLimit, holdId);
        },
        isSelect);
  } catch (...) {
    LogCurrentError();
    throw;
  }
  clock.Done(command, item);
  return result;
}

TActionResult PrepareActionSQL(IContext* context, const TActionItem& item) {
  TSQLProfilingClock clock;
  const IPtr<ISession> session = context->GetSession();
  // The same key as in `ExecuteActionSQL`, so an execution after a prepare finds the same command
  // in the session.
  String key = u"Action" + item.Key(false);
  const TZtCachedSQLCommand pair = GetCommandForAction(session.get(), item, key);
  IZtSQLCommand* command = pair.fSecond.get();
  TActionResult result;
  try {
    TCloseCommand closer(command);
    RcPtr<TZtParamMultiRowsBuffer> rows = NewHeldBuffer<TZtParamMultiRowsBuffer>();
    command->BindServerInputParams(item.Params->Get());
    const bool isSelect = command->GetIsSelectSQL();
    result = Transaction::Run<TActionResult>(
        context,
        [&] {
          // A scratch row receives the columns the statement will deliver. They are then copied to
          // the result, which thus describes the columns but has no rows.
          TZtRowBuffer holder;
          TZtRowBufferStructure* structure = holder.Structure();
          command->PrepareStructure(structure, item.Params->Get());
          rows->Get()->Structure()->Clear();
          rows->Get()->Structure()->AssignFrom(structure);
          return TActionResult::Create(rows, command->RowsAffected(), command->GetIsSelectSQL(),
                                       item.DataSizeLimit, String());
        },
        isSelect);
    // Nothing ran, so there is no row count to check: the one-row check
    // belongs to the execution, never to the prepare.
  } catch (...) {
    LogCurrentError();
    throw;
  }
  clock.Done(command, item);
  return result;
}

// Lays out one input row for the whole batch: first the action's own parameters with their values,
// then a placeholder for each batch column. Returns the index of the first batch column. With 2
// parameters and 3 batch columns that is 2, and the batch columns stand at 2, 3 and 4.
Integer PrepareBatchInput(TZtInputRowBuffer* input, TZtBatchRowsBuffer* batchRows, TZtInputRowBuffer* params) {
  // Has to come first, since the string placeholders below are sized by the `MaxStrSize` of each
  // batch column.
  batchRows->UpdateMaxStrSize();
  input->Clear();
  TZtRowBufferStructure* structure = input->Structure();
  // This setting and `BeginUpdate` must both be undone on every way out, also when a column type
  // is refused; hence the two nested try blocks. They are undone in the reverse order.
  structure->SetUpdateHack(true);
  Integer first = 0;
  try {
    structure->BeginUpdate();
    try {
      if (params) input->Assign(params);
      first = structure->FieldCount();
      TZtRowBufferStructure* batch = batchRows->Structure();
      for (Integer i = 0; i < batch->FieldCount(); ++i) {
        const TZtRowBufferField& field = batch->Field(i);
        const String name = field.fFieldName;
        switch (field.fDataType) {
          // The placeholder is a run of blanks as long as the longest value of the column, so the
          // column is wide enough for each row of the batch. The minimum of 1 covers a column that
          // has only empty strings.
          case dtString: input->NewStrData(name, String(size_t(std::max<Integer>(field.MaxStrSize, 1)), u' ')); break;
          case dtInteger: input->NewIntData(name, 0); break;
          case dtInt64: input->NewInt64Data(name, 0); break;
          case dtFloat:
          case dtDate:
          case dtTime:
          case dtDateTime: input->NewFloatData(name, 0.0, field.fDataType); break;
          case dtVarBytes: {
            TMemoryStream empty;
            input->NewBlobData(name, &empty);
            break;
          }
          case dtMemo: {
            TMemoryStream empty;
            input->NewMemoData(name, &empty);
            break;
          }
          default: ZT_ASSERT_MSG(false, u"A batch column of this type cannot be bound");
        }
      }
    } catch (...) {
      structure->EndUpdate();
      throw;
    }
    structure->EndUpdate();
  } catch (...) {
    structure->SetUpdateHack(false);
    throw;
  }
  structure->SetUpdateHack(false);
  return first;
}

// Moves the current batch row into the layout made by `PrepareBatchInput`, overwriting the values
// of the previous row. The parameters in front of `firstIndex` are not touched and stay the same
// for the whole batch. Getters and setters ending in "N" pass a null on as a null.
void CopyBatchRow(TZtBatchRowsBuffer* batchRow, Integer firstIndex, TZtInputRowBuffer* input) {
  TZtRowBufferStructure* batch = batchRow->Structure();
  for (Integer i = 0; i < batch->FieldCount(); ++i) {
    // Column i of the batch belongs to input column `firstIndex` + i: with `firstIndex` 2, batch
    // column 1 goes to input column 3. This holds only as long as both functions walk the same
    // batch structure in the same order.
    const Integer target = firstIndex + i;
    switch (batch->Field(i).fDataType) {
      case dtString: input->SetStrDataN(target, batchRow->GetStrDataN(i)); break;
      case dtInteger: input->SetIntDataN(target, batchRow->GetIntDataN(i)); break;
      case dtInt64: input->SetIntDataN(target, batchRow->GetInt64DataN(i)); break;
      case dtFloat:
      case dtDate:
      case dtTime:
      case dtDateTime: input->SetFloatDataN(target, batchRow->GetFloatDataN(i)); break;
      case dtVarBytes: {
        // `value` is a named local because the setter gets a bare pointer into its bytes; it has
        // to live until that call has returned.
        const TMaybe<TBytes> value = batchRow->GetBlobDataN(i);
        input->SetBlobDataN(target, TMaybe<const void*>(value.GetIsNothing(), value.fValue.data()),
                            Integer(value.fValue.size()));
        break;
      }
      case dtMemo: input->SetMemoDataN(target, batchRow->GetMemoDataN(i)); break;
      default: ZT_ASSERT_MSG(false, u"A batch column of this type cannot be copied");
    }
  }
}

// Executes one statement once for each batch row and gathers the fetched rows in one buffer. It
// opens no transaction itself, so call it through `ExecuteBatchActionSQL`; otherwise a failure
// midway is not undone for the rows before it.
TActionResult RunBatchActionSQL(IContext* context, const TActionItem& item) {
  ZT_ASSERT_MSG(item.HasAnyBatchRow(), u"A batch action needs at least one batch row");
  TSQLProfilingClock clock;
  const IPtr<ISession> session = context->GetSession();
  TSessionProfiling profiling(session.get(), ZRLGuid::Pack(item.PersistClassId),
                              ActionTag(u"BatchExecute", item.ObjId, item.Code));
  // The prefix "BatchAction" keeps this command apart from the one that `ExecuteActionSQL` uses
  // for the same action.
  String key = u"BatchAction" + item.Key(false);
  const TZtCachedSQLCommand pair = GetCommandForAction(session.get(), item, key);
  IZtSQLCommand* command = pair.fSecond.get();
  TActionResult result;
  try {
    TCloseCommand closer(command);
    TZtBatchRowsBuffer* batch = item.BatchRows->Get();
    TZtInputRowBuffer input;
    const Integer first = PrepareBatchInput(&input, batch, item.Params ? item.Params->Get() : nullptr);
    RcPtr<TZtParamMultiRowsBuffer> rows = NewHeldBuffer<TZtParamMultiRowsBuffer>();
    // The statement's parameters include the batch columns: bound from the
    // whole input row.
    command->BindServerInputParams(&input);
    // The batch buffer is shared with the caller and may stand on any row, so the walk begins with
    // an explicit move to the first.
    batch->FirstRow();
    for (Integer r = 0; r < batch->RowCount(); ++r) {
      CopyBatchRow(batch, first, &input);
      command->Execute(&input, rows->Get());
      // The rows are read to the end here. `DataSizeLimit` is not applied to a batch, and the
      // result accordingly has an empty hold id.
      while (!command->GetEOF()) {
        rows->Get()->NewRow();
        command->Fetch(rows->Get());
        command->Next();
      }
      rows->Get()->FirstRow();
      // Checked for each row of the batch, while the command is still open. `input` holds the row
      // just executed, so an "OBJID" column among its columns names the very object that failed.
      CheckRowsAffected(item.CheckOneRowAffected, command->RowsAffected(), &input);
      // The same command is executed again for the next row, so its cursor is closed first. The
      // closer of this scope covers the case where an exception skips this line.
      command->Close();
      batch->NextRow();
    }
    result = TActionResult::Create(rows, command->RowsAffected(), command->GetIsSelectSQL(), item.DataSizeLimit,
                                   String());
  } catch (...) {
    LogCurrentError();
    throw;
  }
  clock.Done(command, item);
  return result;
}

TActionResult ExecuteBatchActionSQL(IContext* context, const TActionItem& item) {
  // One transaction spans the whole batch: if the third of five rows fails, the changes of the
  // first two are undone with it.
  return Transaction::Run<TActionResult>(context, [&] { return RunBatchActionSQL(context, item); }, false);
}

// --- action commands ------------------------------------------------------------------

Variant TActionRowsEnv::Apply(StringView name) {
  TZtParamMultiRowsBuffer* rows = fRows ? fRows->Get() : nullptr;
  // A buffer without rows gives an empty variant for any name, since there is no current row to
  // read. This is also the case for the answer to a prepare, which has columns only.
  if (!rows || rows->RowCount() == 0) return Variant();
  const Integer index = rows->Structure()->FindField(name);
  return index < 0 ? Variant() : FieldAsVariant(rows, index);
}

IPtr<IExecuteActionCmd> TExecuteActionCmd::New(TActionItem action) {
  auto* cmd = NewObject<TExecuteActionCmd>();
  IPtr<IExecuteActionCmd> result(cmd);
  cmd->fAction = std::move(action);
  return result;
}

MsgPtr TExecuteActionCmd::Run(IContext* context) {
  const TActionItem item = ServerSideItem(context, fAction);
  // The choice depends on the batch buffer being there, not on its having rows. An item with an
  // empty batch therefore runs into the assertion of the batch routine and is not executed once as
  // a plain action.
  const TActionResult result = item.BatchRows ? ExecuteBatchActionSQL(context, item) : ExecuteActionSQL(context, item);
  return MsgPtr(TExecuteActionMsg::New(result));
}

void TExecuteActionCmd::Serialize(IZtTCPWriter* writer) { fAction.Serialize(writer); }
void TExecuteActionCmd::Deserialize(IZtTCPReader* reader) { fAction.Deserialize(reader); }

IPtr<IPrepareActionCmd> TPrepareActionCmd::New(TActionItem action) {
  auto* cmd = NewObject<TPrepareActionCmd>();
  IPtr<IPrepareActionCmd> result(cmd);
  cmd->fAction = std::move(action);
  return result;
}

MsgPtr TPrepareActionCmd::Run(IContext* context) {
  // The same additions as for an execution. "@{SQL}" affects both the statement and its key, so
  // without them the prepare would work on another command than the run that follows.
  const TActionItem item = ServerSideItem(context, fAction);
  return MsgPtr(TPrepareActionMsg::New(PrepareActionSQL(context, item)));
}

void TPrepareActionCmd::Serialize(IZtTCPWriter* writer) { fAction.Serialize(writer); }
void TPrepareActionCmd::Deserialize(IZtTCPReader* reader) { fAction.Deserialize(reader); }

IPtr<IExecuteActionNextDataCmd> TExecuteActionNextDataCmd::New(TActionResult action) {
  auto* cmd = NewObject<TExecuteActionNextDataCmd>();
  IPtr<IExecuteActionNextDataCmd> result(cmd);
  // The argument is the previous result. `Run` uses its hold id, its size limit and the column
  // structure of its rows; the row contents play no part.
  cmd->fAction = std::move(action);
  return result;
}

MsgPtr TExecuteActionNextDataCmd::Run(IContext* context) {
  try {
    const IPtr<ISession> session = context->GetSession();
    String holdId = fAction.HoldSQLCommandID;
    const THoldSQLCommand held = session->GetHoldCommand(holdId);
    const IPtr<IZtSQLCommand> command = held.SQLCommand.fSecond;
    TSessionProfiling profiling(session.get(), ZRLGuid::Pack(held.PersistClassId),
                                ActionTag(u"ReadNext", held.ObjId, held.Code));
    ZT_ASSERT_MSG(command, SZtHoldCommandNotFound);
    RcPtr<TZtParamMultiRowsBuffer> rows = NewHeldBuffer<TZtParamMultiRowsBuffer>();
    // The statement is not executed again, so nothing else would set up the columns. They are
    // taken from the earlier result before rows are fetched into the new buffer.
    if (fAction.Rows && fAction.Rows->Get()) rows->Get()->Structure()->AssignFrom(fAction.Rows->Get()->Structure());
    const Integer limit = fAction.DataSizeLimit;
    const TActionResult result = Transaction::Run<TActionResult>(
        context,
        [&] {
          bool more = false;
          // A negative limit fetches nothing and goes straight to the release below, which lets a
          // caller give up the remaining rows. 0 fetches all that is left, and a positive limit
          // fetches the next portion.
          if (limit >= 0) more = FetchRows(command.get(), rows->Get(), limit);
          if (!more) {
            // Once nothing is left, the session gives the command up and the id is cleared. The
            // empty id in the result tells the caller to stop asking; otherwise the same id goes
            // back for the next round.
            session->ReleaseHoldCommand(holdId);
            holdId.clear();
          }
          rows->Get()->FirstRow();
          return TActionResult::Create(rows, command->RowsAffected(), command->GetIsSelectSQL(), limit, holdId);
        },
        command->GetIsSelectSQL());
    return MsgPtr(TExecuteActionMsg::New(result));
  } catch (...) {
    LogCurrentError();
    throw;
  }
}

void TExecuteActionNextDataCmd::Serialize(IZtTCPWriter* writer) { fAction.Serialize(writer); }
void TExecuteActionNextDataCmd::Deserialize(IZtTCPReader* reader) { fAction.Deserialize(reader); }

namespace {

// Makes sure the messages carry a rows buffer even for `TActionResult::Empty`, so that whoever
// reads the result finds a buffer without rows and not nil.
TActionResult WithRows(TActionResult result) {
  if (!result.Rows) result.Rows = NewHeldBuffer<TZtParamMultiRowsBuffer>();
  return result;
}

}  // namespace

IPtr<IExecuteActionMsg> TExecuteActionMsg::New(TActionResult result) {
  auto* msg = NewObject<TExecuteActionMsg>();
  IPtr<IExecuteActionMsg> answer(msg);
  msg->fResult = WithRows(std::move(result));
  return answer;
}

// The environment shares the rows with the message and outlives it if need be. It reads the
// current row, so the columns of the first row act as variables for later commands.
IPtr<IEnv> TExecuteActionMsg::NewEnv() { return IPtr<IEnv>(NewObject<TActionRowsEnv>(fResult.Rows)); }
void TExecuteActionMsg::Serialize(IZtTCPWriter* writer) { fResult.Serialize(writer); }
void TExecuteActionMsg::Deserialize(IZtTCPReader* reader) { fResult.Deserialize(reader); }

IPtr<IPrepareActionMsg> TPrepareActionMsg::New(TActionResult result) {
  auto* msg = NewObject<TPrepareActionMsg>();
  IPtr<IPrepareActionMsg> answer(msg);
  msg->fResult = WithRows(std::move(result));
  return answer;
}

IPtr<IEnv> TPrepareActionMsg::NewEnv() { return IPtr<IEnv>(NewObject<TActionRowsEnv>(fResult.Rows)); }
void TPrepareActionMsg::Serialize(IZtTCPWriter* writer) { fResult.Serialize(writer); }
void TPrepareActionMsg::Deserialize(IZtTCPReader* reader) { fResult.Deserialize(reader); }

// --- client side ---------------------------------------------------------------------

namespace Op {

// Like the other functions here, it only describes the operation: it pairs the command with a
// conversion of the answer, and nothing is sent to the database by the call itself.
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

namespace {

// Creates a parameter buffer, lets the caller's procedure fill it and passes it to `op`. The
// procedure runs at once, not when the operation is executed, so it may refer to things that live
// only during the call.
TOp<TVoid> WithNewParams(const TGUID& persistClassId, const TProcRef<TZtInputRowBuffer*>& setParams,
                         TOp<TVoid> (*op)(const TGUID&, RcPtr<TZtInputRowBuffer>)) {
  RcPtr<TZtInputRowBuffer> params = NewHeldBuffer<TZtInputRowBuffer>();
  setParams.Invoke(params->Get());
  return op(persistClassId, std::move(params));
}

TProcRef<TZtInputRowBuffer*> FromParams(const String& objId, TZtParameters* params) {
  // `params` is captured as a bare pointer. That holds because `WithNewParams` invokes the
  // procedure before it returns; keeping the procedure for later would require `params` to live as
  // long.
  return TProcRef<TZtInputRowBuffer*>([objId, params](TZtInputRowBuffer* buffer) {
    buffer->NewFromParams(params);
    // Added after the parameters have been copied, so that the id is present even when `params`
    // does not contain it.
    buffer->NewStrData(u"OBJID", objId);
  });
}

}  // namespace

TOp<IPtr<IEntityValues>> LoadEntity(const TGUID& persistClassId, const String& objId, bool cached) {
  return TOp<IPtr<IEntityValues>>(
      CmdPtr(TLoadEntityCmd::New(persistClassId, objId, cached)),
      TFuncRef<MsgPtr, IPtr<IEntityValues>>([persistClassId, objId](const MsgPtr& msg) -> IPtr<IEntityValues> {
        // The empty message covers both an unset id and an entity without a row. For the caller of
        // this operation that is an error, whereas `EntityExists` answers the same two cases with
        // false.
        if (Supports(static_cast<IInterface*>(msg.get()), IEmptyMsg::IID))
          throw ZtError::CreateFmt(ZtErrEntityNotFound, SZtEntityNotFound, esInformational,
                                   {ZRLGuid::Pack(persistClassId), objId});
        // A cached answer carries a key but no row, so no values can be made from it here. It has
        // to be exchanged for the loaded message before this conversion runs; one that gets this
        // far is reported as an error with its key.
        IPtr<ICachedMsg> cachedMsg;
        if (Supports<ICachedMsg>(msg, cachedMsg))
          throw TError(Format(SZtCachedEntityWithoutCache, {cachedMsg->Key()}));
        const IPtr<ILoadEntityMsg> loaded = IntfCast<ILoadEntityMsg>(msg);
        // A plain load has no linked entities and nothing to do afterwards, hence the empty field
        // list and a procedure that does nothing. With a real procedure in place, users of the
        // values need not test for a missing one.
        return IPtr<IEntityValues>(TEntityValues::Create(loaded->Row(), TEntityProc([](IEntity*) {}),
                                                         TVec<TEntityValuesField>()));
      }));
}

TOp<bool> EntityExists(const TGUID& persistClassId, const String& objId) {
  return TOp<bool>(CmdPtr(TEntityExistsCmd::New(persistClassId, objId)),
                   TFuncRef<MsgPtr, bool>([](const MsgPtr& msg) { return IntfCast<IValueMsg>(msg)->Value().AsBoolean(); }));
}

TOp<Integer> EntityCount(const TGUID& persistClassId) {
  return TOp<Integer>(CmdPtr(TEntityCountCmd::New(persistClassId)), TFuncRef<MsgPtr, Integer>([](const MsgPtr& msg) {
                        return IntfCast<IValueMsg>(msg)->Value().AsInteger();
                      }));
}

TOp<TVoid> DeleteEntity(const TGUID& persistClassId, const String& objId, Integer objVer) {
  return FromCmd(CmdPtr(TDeleteEntityCmd::New(persistClassId, objId, objVer)));
}

TOp<TVoid> InsertEntity(const TGUID& persistClassId, RcPtr<TZtInputRowBuffer> params) {
  return FromCmd(CmdPtr(TInsertEntityCmd::New(persistClassId, std::move(params))));
}

TOp<TVoid> InsertEntity(const TGUID& persistClassId, const TProcRef<TZtInputRowBuffer*>& setParams) {
  // The name is overloaded; the parameter type of `op` selects the version that takes a finished
  // buffer. The call therefore does not come back to this function.
  return WithNewParams(persistClassId, setParams, &InsertEntity);
}

TOp<TVoid> InsertEntity(const TGUID& persistClassId, const String& objId, TZtParameters* params) {
  return InsertEntity(persistClassId, FromParams(objId, params));
}

TOp<TVoid> UpdateEntity(const TGUID& persistClassId, RcPtr<TZtInputRowBuffer> params) {
  return FromCmd(CmdPtr(TUpdateEntityCmd::New(persistClassId, std::move(params))));
}

TOp<TVoid> UpdateEntity(const TGUID& persistClassId, const TProcRef<TZtInputRowBuffer*>& setParams) {
  return WithNewParams(persistClassId, setParams, &UpdateEntity);
}

TOp<TVoid> UpdateEntity(const TGUID& persistClassId, const String& objId, TZtParameters* params) {
  return UpdateEntity(persistClassId, FromParams(objId, params));
}

TOp<TActionResult> ExecuteAction(const TActionItem& action) {
  return TOp<TActionResult>(CmdPtr(TExecuteActionCmd::New(action)), TFuncRef<MsgPtr, TActionResult>([](const MsgPtr& msg) {
                              return IntfCast<IExecuteActionMsg>(msg)->Result();
                            }));
}

// The action runs in full and its rows still travel back in the answer; only the result is
// dropped.
TOp<TVoid> ExecuteVoidAction(const TActionItem& action) { return Void(ExecuteAction(action)); }

TOp<TActionResult> PrepareAction(const TActionItem& action) {
  return TOp<TActionResult>(CmdPtr(TPrepareActionCmd::New(action)), TFuncRef<MsgPtr, TActionResult>([](const MsgPtr& msg) {
                              return IntfCast<IPrepareActionMsg>(msg)->Result();
                            }));
}

TOp<TActionResult> ExecuteActionNextData(const TActionResult& action) {
  // Call it with the latest result for as long as that has a hold id. Each answer brings the next
  // portion of rows in a buffer of its own, together with the id to use for the following call.
  return TOp<TActionResult>(CmdPtr(TExecuteActionNextDataCmd::New(action)),
                            TFuncRef<MsgPtr, TActionResult>([](const MsgPtr& msg) {
                              return IntfCast<IExecuteActionMsg>(msg)->Result();
                            }));
}

}  // namespace Op

void InitializeBackendDb() {
  // Makes the command and message classes known to their registries. A class added above has to be
  // listed here as well. The empty, value and cached messages that some commands answer with are
  // not registered here.
  TCmd::Register({CmdClassOf<TStartTransactionCmd>(), CmdClassOf<TCommitTransactionCmd>(),
                  CmdClassOf<TRollbackTransactionCmd>(), CmdClassOf<TLoadEntityCmd>(), CmdClassOf<TEntityExistsCmd>(),
                  CmdClassOf<TDeleteEntityCmd>(), CmdClassOf<TInsertEntityCmd>(), CmdClassOf<TUpdateEntityCmd>(),
                  CmdClassOf<TEntityCountCmd>(), CmdClassOf<TExecuteActionCmd>(),
                  CmdClassOf<TExecuteActionNextDataCmd>(), CmdClassOf<TCreateOIDCmd>(), CmdClassOf<TGetDBVersionCmd>(),
                  CmdClassOf<TSetClientIdentifierCmd>(), CmdClassOf<TCreateDatabaseCmd>(),
                  CmdClassOf<TDropDatabaseCmd>(), CmdClassOf<TPrepareActionCmd>(), CmdClassOf<TSetRunningTestsCmd>(),
                  CmdClassOf<TTestConnectionCmd>()});
  TMsg::Register({MsgClassOf<TLoadEntityMsg>(), MsgClassOf<TExecuteActionMsg>(), MsgClassOf<TPrepareActionMsg>()});
}

}  // namespace zt
