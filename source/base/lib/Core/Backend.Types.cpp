/*
 * Carries commands and messages over the wire by class name and implements the general command
 * kinds with their answers. A writer puts the backend class name first and the object's own fields
 * after it; a reader looks the name up in a registry, creates the object and lets it read its
 * fields, recursing where commands or messages contain others. `InitializeBackendTypes` therefore
 * has to run before anything is read, and each `Serialize` and `Deserialize` pair must keep one
 * field order. On the executing side `Run` takes a context and answers a message, whose `NewEnv`
 * offers its content as an environment.
 */
#include "base/lib/Core/Backend.Types.h"

#include <map>
#include <memory>

#include "base/lib/Core/Backend.Env.h"
#include "base/lib/Core/iServerLocks.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlDateTime.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iZRLGuids.h"

namespace zt {

namespace {

// The two registries, keyed by the lower-cased class name.
std::unique_ptr<std::map<String, TCmdClass>> gCommands;
std::unique_ptr<std::map<String, TMsgClass>> gMessages;

// How deep the reading thread is inside commands and messages.
thread_local Integer tNesting = 0;

// Counts one level of reading for as long as it lives, which bounds the recursion that nested
// input can cause. Commands and messages share the counter, so a mix of both is limited as a
// whole.
class TNestingGuard {
 public:
  TNestingGuard() {
    // Raises before the increment: the destructor does not run for a constructor that throws, so
    // the count stays balanced. With a limit of 3, three levels can be open and the fourth raises.
    if (tNesting >= ZtBackendMaxNesting) throw ETCPError(String(SZtBackendNestedTooDeep));
    ++tNesting;
  }
  ~TNestingGuard() { --tNesting; }
  TNestingGuard(const TNestingGuard&) = delete;
  TNestingGuard& operator=(const TNestingGuard&) = delete;
};

// Creates the map on the first registration. `emplace` leaves an existing entry alone, so of two
// classes whose names differ only in case the first one registered stays.
template <class K>
void RegisterInto(std::unique_ptr<std::map<String, K>>& registry, std::initializer_list<K> classes) {
  if (!registry) registry = std::make_unique<std::map<String, K>>();
  for (const K& c : classes) registry->emplace(LowerCase(c.ClassName), c);
}

// Gives nullptr for an unknown name and also while nothing is registered. The pointer leads into a
// map node, which later registrations do not move; it ends with `FinalizeBackendTypes`.
template <class K>
const K* Find(const std::unique_ptr<std::map<String, K>>& registry, StringView name) {
  if (!registry) return nullptr;
  const auto it = registry->find(LowerCase(name));
  return it == registry->end() ? nullptr : &it->second;
}

}  // namespace

// ---------------------------------------------------------------------------
// TCmd, TMsg

void TCmd::Register(std::initializer_list<TCmdClass> classes) { RegisterInto(gCommands, classes); }

void TCmd::SerializeTo(IZtTCPWriter* writer, ICmd* cmd) {
  auto* object = dynamic_cast<TCmd*>(cmd);
  // A nil command ends here too, since `dynamic_cast` of a null pointer gives null. Nothing has
  // been written at this point.
  if (!object) throw EInvalidCast(String(SInvalidCast));
  writer->WriteString(object->GetBackendClassName());
  object->Serialize(writer);
}

CmdPtr TCmd::DeserializeFrom(IZtTCPReader* reader) {
  // Stands before the first read, so input nested too deeply is refused before its name is read,
  // and stays alive while `Deserialize` reads the commands inside.
  TNestingGuard nesting;
  const String name = reader->ReadString();
  const TCmdClass* cls = Find(gCommands, name);
  ZT_ASSERT_MSG(cls, u"Backend class name " + name + u" not registered.");
  // The object is owned by `cmd` before its fields are read, so a read that fails halfway still
  // releases it.
  CmdPtr cmd(static_cast<ICmd*>(cls->Create()));
  cmd->Deserialize(reader);
  return cmd;
}

void TMsg::Register(std::initializer_list<TMsgClass> classes) { RegisterInto(gMessages, classes); }

void TMsg::SerializeTo(IZtTCPWriter* writer, IMsg* msg) {
  auto* object = dynamic_cast<TMsg*>(msg);
  if (!object) throw EInvalidCast(String(SInvalidCast));
  writer->WriteString(object->GetBackendClassName());
  object->Serialize(writer);
}

// Works as `TCmd::DeserializeFrom` does, but on the message registry: a command's name is not
// found here unless a message is registered under it as well.
MsgPtr TMsg::DeserializeFrom(IZtTCPReader* reader) {
  TNestingGuard nesting;
  const String name = reader->ReadString();
  const TMsgClass* cls = Find(gMessages, name);
  ZT_ASSERT_MSG(cls, u"\"" + name + u"\" not register on backend messages.");
  MsgPtr msg(static_cast<IMsg*>(cls->Create()));
  msg->Deserialize(reader);
  return msg;
}

// The default for messages that offer no values: an empty environment rather than nil, so callers
// can combine it without a check.
IPtr<IEnv> TMsg::NewEnv() { return New::Empty(); }

// ---------------------------------------------------------------------------
// Wire helpers and records

Integer TArrayHelper::ReadCount(IZtTCPReader* reader) {
  const Integer count = reader->ReadInteger();
  // Refuses a negative count before a caller can turn it into a size; zero is valid and means an
  // empty array.
  if (count < 0) throw ETCPError(Format(SZtBackendBadCount, {count}));
  return count;
}

void WriteStringItem(IZtTCPWriter* writer, const String& item) { writer->WriteString(item); }

String ReadStringItem(IZtTCPReader* reader) { return reader->ReadString(); }

namespace {
// Adapters for `TArrayHelper::Serialize`, which hands over the smart pointer held in the array,
// while `SerializeTo` takes a plain one.
void WriteCmd(IZtTCPWriter* writer, const CmdPtr& cmd) { TCmd::SerializeTo(writer, cmd.get()); }
void WriteMsg(IZtTCPWriter* writer, const MsgPtr& msg) { TMsg::SerializeTo(writer, msg.get()); }
}  // namespace

TSessionConnectionItem TSessionConnectionItem::Create(const TGUID& id, bool serviceMode, String passphrase,
                                                      String clientIdentifier, bool isSupporting) {
  TSessionConnectionItem item;
  // Each call makes a new `SessionID`, so two items created for the same `id` are still different
  // sessions.
  item.SessionID = ZRLGuid::CreateNew();
  item.ID = id;
  item.ServiceMode = serviceMode;
  item.Passphrase = std::move(passphrase);
  item.ClientIdentifier = std::move(clientIdentifier);
  item.IsSupporting = isSupporting;
  return item;
}

// The order of these fields is the wire format; a change here needs the same change in
// `DeserializeFrom`.
void TSessionConnectionItem::Serialize(IZtTCPWriter* writer) const {
  writer->WriteGuid(SessionID);
  writer->WriteGuid(ID);
  writer->WriteBoolean(ServiceMode);
  writer->WriteString(Passphrase);
  writer->WriteString(ClientIdentifier);
  writer->WriteBoolean(IsSupporting);
}

// Reads into a separate item and assigns it only when complete, so a read that raises leaves this
// item as it was.
void TSessionConnectionItem::Deserialize(IZtTCPReader* reader) { *this = DeserializeFrom(reader); }

TSessionConnectionItem TSessionConnectionItem::DeserializeFrom(IZtTCPReader* reader) {
  TSessionConnectionItem item;
  item.SessionID = reader->ReadGuid();
  item.ID = reader->ReadGuid();
  item.ServiceMode = reader->ReadBoolean();
  item.Passphrase = reader->ReadString();
  item.ClientIdentifier = reader->ReadString();
  item.IsSupporting = reader->ReadBoolean();
  return item;
}

void TReposValueItem::SerializeTo(IZtTCPWriter* writer, const TReposValueItem& item) {
  writer->WriteString(item.Name);
  writer->WriteOleVariant(item.Value);
}

TReposValueItem TReposValueItem::DeserializeFrom(IZtTCPReader* reader) {
  TReposValueItem item;
  item.Name = reader->ReadString();
  item.Value = reader->ReadOleVariant();
  return item;
}

// The key comes first, then its values as a counted array, each written as name and value by
// `TReposValueItem::SerializeTo`.
void TReposKeyItem::Serialize(IZtTCPWriter* writer) const {
  writer->WriteString(Key);
  TArrayHelper::Serialize(writer, Values, &TReposValueItem::SerializeTo);
}

void TReposKeyItem::Deserialize(IZtTCPReader* reader) { *this = DeserializeFrom(reader); }

TReposKeyItem TReposKeyItem::DeserializeFrom(IZtTCPReader* reader) {
  TReposKeyItem item;
  item.Key = reader->ReadString();
  item.Values = TArrayHelper::Deserialize<TReposValueItem>(reader, &TReposValueItem::DeserializeFrom);
  return item;
}

// ---------------------------------------------------------------------------
// Command kinds

IPtr<IEmptyCmd> TEmptyCmd::New() { return IPtr<IEmptyCmd>(NewObject<TEmptyCmd>()); }

MsgPtr TEmptyCmd::Run(IContext*) { return MsgPtr(TEmptyMsg::New()); }

IPtr<IBatchCmd> TBatchCmd::New(std::vector<CmdPtr> items) {
  auto* cmd = NewObject<TBatchCmd>();
  // `result` takes ownership before the items are stored, so the new object is released if that
  // step raises. The other `New` methods with fields do the same.
  IPtr<IBatchCmd> result(cmd);
  cmd->fItems = TVec<CmdPtr>::FromArray(std::move(items));
  return result;
}

// Runs the items one after another on the same context and puts the answer of item i at position
// i. An exception ends the batch: later items do not run, and the answers gathered so far are
// lost, though what the earlier items did is not undone here. An empty batch answers an empty
// `TBatchMsg`.
MsgPtr TBatchCmd::Run(IContext* context) {
  std::vector<MsgPtr> answers(size_t(fItems.GetCount()));
  for (Integer i = 0; i < fItems.GetCount(); ++i) {
    const CmdPtr item = fItems[i];
    MsgPtr answer = item->Run(context);
    // A nil answer has to stop here: `TMsg::SerializeTo` cannot write it and `TBatchMsg::NewEnv`
    // calls each item without a check.
    ZT_ASSERT_MSG(answer, u"The return value of class \"" + item->GetClassName() +
                              u"\" is Nil, it must be a child of IMsg.");
    answers[size_t(i)] = std::move(answer);
  }
  return MsgPtr(TBatchMsg::New(std::move(answers)));
}

void TBatchCmd::Serialize(IZtTCPWriter* writer) { TArrayHelper::Serialize(writer, fItems, &WriteCmd); }

void TBatchCmd::Deserialize(IZtTCPReader* reader) {
  fItems = TVec<CmdPtr>::FromArray(TArrayHelper::Deserialize<CmdPtr>(reader, &TCmd::DeserializeFrom));
}

IPtr<INestedCmd> TNestedCmd::New(String variable, CmdPtr parent, CmdPtr child) {
  auto* cmd = NewObject<TNestedCmd>();
  IPtr<INestedCmd> result(cmd);
  cmd->fVariable = std::move(variable);
  cmd->fParent = std::move(parent);
  cmd->fChild = std::move(child);
  return result;
}

MsgPtr TNestedCmd::Run(IContext* context) {
  MsgPtr parent = fParent->Run(context);
  // An empty or cached parent answer gives the child nothing to work on, so the child does not
  // run. The parent's answer is returned bare, not inside a `TNestedMsg`, and a caller has to
  // expect both forms.
  if (Supports(static_cast<IInterface*>(parent.get()), IEmptyMsg::IID) ||
      Supports(static_cast<IInterface*>(parent.get()), ICachedMsg::IID))
    return parent;
  // The child sees the parent's content under the name in `fVariable`, through a context of its
  // own; the parent must therefore have finished first.
  const IPtr<IEnv> env = zt::New::Nested(fVariable, parent->NewEnv());
  const IPtr<IContext> childContext = context->WithEnv(env.get());
  MsgPtr child = fChild->Run(childContext.get());
  return MsgPtr(TNestedMsg::New(std::move(parent), std::move(child)));
}

void TNestedCmd::Serialize(IZtTCPWriter* writer) {
  writer->WriteString(fVariable);
  TCmd::SerializeTo(writer, fParent.get());
  TCmd::SerializeTo(writer, fChild.get());
}

void TNestedCmd::Deserialize(IZtTCPReader* reader) {
  fVariable = reader->ReadString();
  fParent = TCmd::DeserializeFrom(reader);
  fChild = TCmd::DeserializeFrom(reader);
}

IPtr<IWithLockCmd> TWithLockCmd::New(String lockId, CmdPtr cmd) {
  auto* object = NewObject<TWithLockCmd>();
  IPtr<IWithLockCmd> result(object);
  object->fLockId = std::move(lockId);
  object->fCmd = std::move(cmd);
  return result;
}

namespace {

// Takes the entry of this run out again: the entry of that lock id whose
// description carries this run's GUID (positions may have moved since).
void RemoveLockEntry(IZtServerLockTable* table, const String& lockId, const TGUID& guid) {
  // `LockList` must be matched by `UnlockList` on every way out, hence the catch that unlocks and
  // rethrows.
  const IPtr<IZtStrings<IPtr<IZtServerLockParameters>>> list = table->LockList();
  try {
    const bool caseSensitive = list->GetCaseSensitive();
    for (Integer i = 0; i < list->GetCount(); ++i) {
      const String id = list->GetString(i);
      // Compares ids by the list's own case rule: if it ignores case, "Sklad" also matches
      // "SKLAD".
      if (!(caseSensitive ? id == lockId : SameText(id, lockId))) continue;
      const IPtr<IZtServerLockParameters> entry = list->GetDataValue(i);
      if (entry && entry->GetLockInfo().GUID == guid) {
        list->Delete(i);
        // The loop must not go on after the deletion, as the positions behind it have shifted; the
        // GUID belongs to one run, so there is nothing more to find.
        break;
      }
    }
  } catch (...) {
    table->UnlockList();
    throw;
  }
  table->UnlockList();
}

}  // namespace

// Runs the inner command only if no entry with this lock id exists, and does not wait for one to
// go away. The list is locked just for the check and the insertion, not while the command runs;
// the entry itself is what keeps the id taken meanwhile.
MsgPtr TWithLockCmd::Run(IContext* context) {
  TZtLockInfo info;
  info.Init();
  // This GUID is how `RemoveLockEntry` later recognises the entry as the one added by this run.
  info.GUID = ZRLGuid::CreateNew();
  info.CreatedAt = Now();
  // A session may have no connection item; the user and machine fields then stay as `Init` left
  // them.
  if (context->GetSession()->GetConnectionItem()) {
    info.UserName = context->GetSession()->GetConnectionItem()->GetClientInfo()->GetUserName();
    info.MachineName = context->GetSession()->GetConnectionItem()->GetClientInfo()->GetMachineName();
    info.VeltoLoginUserName = context->GetSession()->GetConnectionItem()->GetLoginUserName();
    info.ClientPID = context->GetSession()->GetConnectionItem()->GetClientInfo()->GetProcessId();
  }
  const IPtr<IZtServerLockTable> table =
      IntfCast<IZtAppServerLocksACe>(context->GetSession()->GetApplicationContext())->GetLocks();
  bool acquired = false;
  {
    const IPtr<IZtStrings<IPtr<IZtServerLockParameters>>> list = table->LockList();
    try {
      // Check and insertion share one `LockList` section. Split in two, they would let two runs
      // both find the id free and both add it.
      if (list->IndexOf(fLockId) < 0) {
        list->AddData(fLockId, IPtr<IZtServerLockParameters>(NewObject<TZtServerLockParameters>(info, nullptr)));
        acquired = true;
      }
    } catch (...) {
      table->UnlockList();
      throw;
    }
    table->UnlockList();
  }
  // An id already taken is no error: the answer is an optional message with nothing in it, and the
  // inner command has not run.
  if (!acquired) return MsgPtr(TOptionalMsg::New(nullptr));
  MsgPtr answer;
  try {
    answer = fCmd->Run(context);
  } catch (...) {
    // The entry must go on failure as well, otherwise the id would stay taken and later runs would
    // get the empty answer.
    RemoveLockEntry(table.get(), fLockId, info.GUID);
    throw;
  }
  RemoveLockEntry(table.get(), fLockId, info.GUID);
  return MsgPtr(TOptionalMsg::New(std::move(answer)));
}

void TWithLockCmd::Serialize(IZtTCPWriter* writer) {
  writer->WriteString(fLockId);
  TCmd::SerializeTo(writer, fCmd.get());
}

void TWithLockCmd::Deserialize(IZtTCPReader* reader) {
  fLockId = reader->ReadString();
  fCmd = TCmd::DeserializeFrom(reader);
}

IPtr<INopeCmd> TNopeCmd::New() { return IPtr<INopeCmd>(NewObject<TNopeCmd>()); }

MsgPtr TNopeCmd::Run(IContext* context) {
  {
    // Obtains the session and its database connection without using them, so a failure to get
    // either reaches the caller. Both references end with the inner block, before the answer is
    // made.
    const IPtr<ISession> session = context->GetSession();
    const IPtr<IZtDBConnection> connection = session->GetConnection();
  }
  return MsgPtr(TEmptyMsg::New());
}

IPtr<IReleaseSessionCmd> TReleaseSessionCmd::New() {
  return IPtr<IReleaseSessionCmd>(NewObject<TReleaseSessionCmd>());
}

MsgPtr TReleaseSessionCmd::Run(IContext* context) {
  context->ReleaseSession();
  return MsgPtr(TEmptyMsg::New());
}

// ---------------------------------------------------------------------------
// Message kinds

IPtr<IEmptyMsg> TEmptyMsg::New() { return IPtr<IEmptyMsg>(NewObject<TEmptyMsg>()); }

IPtr<IBatchMsg> TBatchMsg::New(std::vector<MsgPtr> items) {
  auto* msg = NewObject<TBatchMsg>();
  IPtr<IBatchMsg> result(msg);
  msg->fItems = TVec<MsgPtr>::FromArray(std::move(items));
  return result;
}

IPtr<IEnv> TBatchMsg::NewEnv() {
  IPtr<IEnv> env = zt::New::Empty();
  // Chains the items in order: for answers A and B the result is Extend(B, Extend(A, Empty)). With
  // no items it stays the empty environment.
  for (const MsgPtr& item : fItems) env = zt::New::Extend(item->NewEnv(), env);
  return env;
}

void TBatchMsg::Serialize(IZtTCPWriter* writer) { TArrayHelper::Serialize(writer, fItems, &WriteMsg); }

void TBatchMsg::Deserialize(IZtTCPReader* reader) {
  fItems = TVec<MsgPtr>::FromArray(TArrayHelper::Deserialize<MsgPtr>(reader, &TMsg::DeserializeFrom));
}

IPtr<INestedMsg> TNestedMsg::New(MsgPtr parent, MsgPtr child) {
  auto* msg = NewObject<TNestedMsg>();
  IPtr<INestedMsg> result(msg);
  msg->fParent = std::move(parent);
  msg->fChild = std::move(child);
  return result;
}

IPtr<IEnv> TNestedMsg::NewEnv() { return zt::New::Extend(fParent->NewEnv(), zt::New::Empty()); }

void TNestedMsg::Serialize(IZtTCPWriter* writer) {
  TMsg::SerializeTo(writer, fParent.get());
  TMsg::SerializeTo(writer, fChild.get());
}

void TNestedMsg::Deserialize(IZtTCPReader* reader) {
  fParent = TMsg::DeserializeFrom(reader);
  fChild = TMsg::DeserializeFrom(reader);
}

IPtr<IOptionalMsg> TOptionalMsg::New(MsgPtr msg) {
  auto* object = NewObject<TOptionalMsg>();
  IPtr<IOptionalMsg> result(object);
  object->fMsg = std::move(msg);
  return result;
}

IPtr<IEnv> TOptionalMsg::NewEnv() { return fMsg ? fMsg->NewEnv() : zt::New::Empty(); }

void TOptionalMsg::Serialize(IZtTCPWriter* writer) {
  // The flag tells the reader whether a message follows; an empty optional consists of the flag
  // alone.
  writer->WriteBoolean(fMsg != nullptr);
  if (fMsg) TMsg::SerializeTo(writer, fMsg.get());
}

void TOptionalMsg::Deserialize(IZtTCPReader* reader) {
  fMsg = reader->ReadBoolean() ? TMsg::DeserializeFrom(reader) : MsgPtr();
}

IPtr<ICachedMsg> TCachedMsg::New(String key) {
  auto* msg = NewObject<TCachedMsg>();
  IPtr<ICachedMsg> result(msg);
  msg->fKey = std::move(key);
  return result;
}

void TCachedMsg::Serialize(IZtTCPWriter* writer) { writer->WriteString(fKey); }

void TCachedMsg::Deserialize(IZtTCPReader* reader) { fKey = reader->ReadString(); }

IPtr<IValueMsg> TValueMsg::New(Variant value) {
  auto* msg = NewObject<TValueMsg>();
  IPtr<IValueMsg> result(msg);
  msg->fValue = std::move(value);
  return result;
}

IPtr<IEnv> TValueMsg::NewEnv() { return zt::New::Value(u"Value", fValue); }

void TValueMsg::Serialize(IZtTCPWriter* writer) { writer->WriteOleVariant(fValue); }

void TValueMsg::Deserialize(IZtTCPReader* reader) { fValue = reader->ReadOleVariant(); }

// ---------------------------------------------------------------------------
// Operations

void ZtCheckBatchAnswer(IMsg* msg, IPtr<IBatchMsg>& batch, Integer expected) {
  // Has to come before the count check, because `Supports` is what fills `batch`.
  ZT_ASSERT_MSG(Supports<IBatchMsg>(static_cast<IInterface*>(msg), batch), u"The answer is no IBatchMsg");
  // Makes sure answers can be matched to operations by position: three operations need exactly
  // three answers.
  ZT_ASSERT_MSG(batch->Items().GetCount() == expected, u"The batch answer does not have one answer per operation");
}

namespace Op {

// Wraps a command whose answer does not matter: the handler ignores the message, even a nil one,
// while errors from running the command still reach the caller.
TOp<TVoid> FromCmd(CmdPtr cmd) {
  return TOp<TVoid>(std::move(cmd), TFuncRef<MsgPtr, TVoid>([](const MsgPtr&) { return TVoid{}; }));
}

}  // namespace Op

// ---------------------------------------------------------------------------
// Unit

void InitializeBackendTypes() {
  // A command or message kind missing from these lists can still be written, but reading it back
  // fails in `DeserializeFrom` as not registered.
  TCmd::Register({CmdClassOf<TEmptyCmd>(), CmdClassOf<TBatchCmd>(), CmdClassOf<TNestedCmd>(),
                  CmdClassOf<TWithLockCmd>(), CmdClassOf<TNopeCmd>(), CmdClassOf<TReleaseSessionCmd>()});
  TMsg::Register({MsgClassOf<TEmptyMsg>(), MsgClassOf<TBatchMsg>(), MsgClassOf<TNestedMsg>(),
                  MsgClassOf<TOptionalMsg>(), MsgClassOf<TCachedMsg>(), MsgClassOf<TValueMsg>()});
}

// Drops the classes that other units registered as well. Reading any command or message after this
// fails as not registered, until a new registration creates the maps again.
void FinalizeBackendTypes() {
  gMessages.reset();
  gCommands.reset();
}

}  // namespace zt
