// Backend commands and messages: every piece of backend work is a command
// (`ICmd`) that runs in a context of the host's backend service and answers
// a message (`IMsg`). Both are immutable values handed around by interface
// and written to the host's wire writer / read from its reader by class
// name: the registered class-name constant of each class (never a C++ type
// name) maps back to the class through a per-kind registry (names compare
// ignoring the case of A-Z).
//
// This unit holds the model, the six generic command kinds (empty, batch,
// nested, with-lock, no-operation, session release) and six generic message
// kinds (empty, batch, nested, optional, cached, value), the wire helpers for
// arrays and optional values, the records that travel with commands, the
// deferred operation `TOp<T>` with its combinators (namespace `Op`), the
// backend error `TError`, and the host's service, context and session
// interfaces (implemented by the host, never here).
//
// Wire form (docs/WIRE.md): a command or message is its class name, then its
// fields in declaration order; an array is an Integer count and the items;
// an optional value a Boolean and, when True, the value.
//
// Failures: an unregistered class name read from the wire is an assertion
// ("Backend class name X not registered." for commands, "\"X\" not register
// on backend messages." for messages) with nothing created; a negative
// count, or commands and messages nested deeper than 200, raise ETCPError.
// A command's Run raises what it raises (TError, ZtError, ...): no kind
// here catches or wraps it.
//
// The registries are filled at start-up, before any command is read, and
// only read afterwards (no lock).
#pragma once

#include <initializer_list>
#include <vector>

#include "base/lib/Core/iPstCon.h"
#include "base/lib/Core/iTCPComm.h"
#include "base/lib/repos/iZtStorage.h"
#include "zt/zrl/Core.Types.h"
#include "zt/zrl/Rc.h"
#include "zt/zrl/iAppContext.h"

namespace zt {

struct IZtProfiler;  // zt/profilere/iProfiler.h
class TZtPersistSQLClassDescriptor;
class TZtBOExtraFieldsDescriptor;

struct ICmd;
struct IMsg;
struct IContext;

// The backend command layer's error: carries only its message.
RTL_DECLARE_EXCEPTION(TError, Exception)

inline constexpr char16_t SZtBackendNestedTooDeep[] = u"Backend commands or messages nested too deeply.";
inline constexpr char16_t SZtBackendBadCount[] = u"Invalid count %d of backend items on the wire.";
// The deepest nesting of commands and messages read from the wire.
inline constexpr Integer ZtBackendMaxNesting = 200;

// --- environments -------------------------------------------------------------

// The value of a named variable; the empty variant when it has none.
struct IEnv : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{878911A3-6C99-4C3D-BB44-02ED5127C2B6}");
  virtual Variant Apply(StringView name) = 0;
};

// --- commands and messages ----------------------------------------------------

struct IZtTCPSerialization : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{199F2372-96DC-46A1-8650-2743F452F0AF}");
  virtual void Serialize(IZtTCPWriter* writer) = 0;
  virtual void Deserialize(IZtTCPReader* reader) = 0;
};

struct ICmd : virtual IZtTCPSerialization {
  static constexpr TGUID IID = TGUID::Parse("{313EE02A-A973-467E-8909-6B5C5FF831F7}");
  virtual IPtr<IMsg> Run(IContext* context) = 0;
  virtual String GetClassName() = 0;
  virtual bool GetTriggeredByUser() = 0;
};

struct IMsg : virtual IZtTCPSerialization {
  static constexpr TGUID IID = TGUID::Parse("{0611C1A6-0999-4158-8A27-4281384CFDE8}");
  virtual IPtr<IEnv> NewEnv() = 0;
};

using CmdPtr = IPtr<ICmd>;
using MsgPtr = IPtr<IMsg>;

struct IEmptyCmd : virtual ICmd {
  static constexpr TGUID IID = TGUID::Parse("{8BD4570E-D4B0-4CD7-9B09-D1BD27769CA7}");
};
struct IBatchCmd : virtual ICmd {
  static constexpr TGUID IID = TGUID::Parse("{6F51EF3C-770D-428D-959D-5A6FECD9CDE8}");
  virtual TVec<CmdPtr> Items() = 0;
};
struct INestedCmd : virtual ICmd {
  static constexpr TGUID IID = TGUID::Parse("{16EAB8E7-2641-4B03-B9C1-637AED865966}");
  virtual String Variable() = 0;
  virtual CmdPtr Parent() = 0;
  virtual CmdPtr Child() = 0;
};
struct IWithLockCmd : virtual ICmd {
  static constexpr TGUID IID = TGUID::Parse("{B3FD9AA6-B9E6-40DE-9085-33A24B325B1E}");
  virtual String LockId() = 0;
  virtual CmdPtr Cmd() = 0;
};
struct INopeCmd : virtual ICmd {
  static constexpr TGUID IID = TGUID::Parse("{81197A27-A204-4301-9C58-EC12690F4B27}");
};
struct IReleaseSessionCmd : virtual ICmd {
  static constexpr TGUID IID = TGUID::Parse("{70979BB4-DA48-417F-A9B3-83F5E92363AA}");
};

struct IEmptyMsg : virtual IMsg {
  static constexpr TGUID IID = TGUID::Parse("{FCFB8034-4D0B-4B01-8621-D13E4E2BF49E}");
};
struct IBatchMsg : virtual IMsg {
  static constexpr TGUID IID = TGUID::Parse("{B5F2405F-EF3E-4D87-AA5D-A1D362FDE4CC}");
  virtual TVec<MsgPtr> Items() = 0;
};
struct INestedMsg : virtual IMsg {
  static constexpr TGUID IID = TGUID::Parse("{1833DCE6-3104-455E-AA88-40AA5557B438}");
  virtual MsgPtr Parent() = 0;
  virtual MsgPtr Child() = 0;
};
struct IOptionalMsg : virtual IMsg {
  static constexpr TGUID IID = TGUID::Parse("{4AC3893F-70C0-40EB-AC24-E313E0B64B56}");
  virtual MsgPtr Msg() = 0;
};
struct ICachedMsg : virtual IMsg {
  static constexpr TGUID IID = TGUID::Parse("{D50D3254-8E31-475D-85A5-777E01D28ABE}");
  virtual String Key() = 0;
};
struct IValueMsg : virtual IMsg {
  static constexpr TGUID IID = TGUID::Parse("{A7CFA722-ED60-4ABC-A87F-FB8A0D63BDC5}");
  virtual Variant Value() = 0;
};

class TCmd;
class TMsg;

// A class reference of the registries: the class-name constant and the
// class's constructor without arguments.
struct TCmdClass {
  StringView ClassName;
  TCmd* (*Create)();
};
struct TMsgClass {
  StringView ClassName;
  TMsg* (*Create)();
};

// Gives a command or message class its class-name constant (the name on
// the wire) and the ClassName the platform prints. Put it first in the class.
#define ZT_BACKEND_CLASS(Name, NameText)                                        \
 public:                                                                         \
  static constexpr ::rtl::StringView BackendClassName = NameText;              \
  ::rtl::StringView GetBackendClassName() const override { return BackendClassName; } \
  ::rtl::String ClassName() const override { return ::rtl::String(BackendClassName); } \
  static auto CreateForWire() { return ::rtl::NewObject<Name>(); }

// The base of all commands: no fields; Serialize and Deserialize do nothing.
class TCmd : public TInterfacedObject, public virtual ICmd {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, ICmd, IZtTCPSerialization)

  // The registered class-name constant.
  virtual StringView GetBackendClassName() const = 0;

  void Serialize(IZtTCPWriter*) override {}
  void Deserialize(IZtTCPReader*) override {}
  String GetClassName() override { return String(GetBackendClassName()); }
  bool GetTriggeredByUser() override { return true; }
  bool TriggeredByUser() { return GetTriggeredByUser(); }

  // Adds every class under its name unless the name is there already.
  static void Register(std::initializer_list<TCmdClass> classes);
  // The class name, then the command's fields. A command that is no TCmd
  // raises EInvalidCast "Invalid class typecast" before anything is written.
  static void SerializeTo(IZtTCPWriter* writer, ICmd* cmd);
  // A new command of the class named on the wire, filled by Deserialize.
  static CmdPtr DeserializeFrom(IZtTCPReader* reader);
};

// The base of all messages: no fields; NewEnv gives a new empty environment.
class TMsg : public TInterfacedObject, public virtual IMsg {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IMsg, IZtTCPSerialization)

  virtual StringView GetBackendClassName() const = 0;

  void Serialize(IZtTCPWriter*) override {}
  void Deserialize(IZtTCPReader*) override {}
  IPtr<IEnv> NewEnv() override;

  static void Register(std::initializer_list<TMsgClass> classes);
  static void SerializeTo(IZtTCPWriter* writer, IMsg* msg);
  static MsgPtr DeserializeFrom(IZtTCPReader* reader);
};

template <class C>
TCmdClass CmdClassOf() {
  return {C::BackendClassName, []() -> TCmd* { return C::CreateForWire(); }};
}
template <class C>
TMsgClass MsgClassOf() {
  return {C::BackendClassName, []() -> TMsg* { return C::CreateForWire(); }};
}

// --- wire helpers -------------------------------------------------------------

struct TMaybeHelper {
  TMaybeHelper() = delete;
  // Boolean presence, then the value through `writeItem(writer, value)`.
  template <class T, class W>
  static void Serialize(IZtTCPWriter* writer, const TMaybe<T>& value, W writeItem) {
    writer->WriteBoolean(value.GetIsJust());
    if (value.GetIsJust()) writeItem(writer, value.fValue);
  }
  template <class T, class R>
  static TMaybe<T> Deserialize(IZtTCPReader* reader, R readItem) {
    if (!reader->ReadBoolean()) return Maybe::Nothing<T>();
    return TMaybe<T>(false, readItem(reader));
  }
};

struct TArrayHelper {
  TArrayHelper() = delete;
  // The count, then every item through `writeItem(writer, item)`.
  template <class T, class W>
  static void Serialize(IZtTCPWriter* writer, const std::vector<T>& items, W writeItem) {
    writer->WriteInteger(Integer(items.size()));
    for (const T& item : items) writeItem(writer, item);
  }
  template <class T, class W>
  static void Serialize(IZtTCPWriter* writer, const TVec<T>& items, W writeItem) {
    writer->WriteInteger(items.GetCount());
    for (const T& item : items) writeItem(writer, item);
  }
  // Reads the count and as many items; the count is not trusted with
  // memory (the items must arrive). A negative count raises ETCPError.
  template <class T, class R>
  static std::vector<T> Deserialize(IZtTCPReader* reader, R readItem) {
    const Integer count = ReadCount(reader);
    std::vector<T> items;
    items.reserve(size_t(std::min(count, 64)));
    for (Integer i = 0; i < count; ++i) items.push_back(readItem(reader));
    return items;
  }
  static Integer ReadCount(IZtTCPReader* reader);
};

void WriteStringItem(IZtTCPWriter* writer, const String& item);
String ReadStringItem(IZtTCPReader* reader);

// --- records -------------------------------------------------------------------

// The session connection on whose behalf a command runs.
struct TSessionConnectionItem {
  TGUID SessionID;
  TGUID ID;
  bool ServiceMode = false;
  String Passphrase;
  String ClientIdentifier;
  bool IsSupporting = false;

  // A new random SessionID and the given fields.
  static TSessionConnectionItem Create(const TGUID& id, bool serviceMode, String passphrase,
                                       String clientIdentifier, bool isSupporting);
  void Serialize(IZtTCPWriter* writer) const;
  void Deserialize(IZtTCPReader* reader);
  static void SerializeTo(IZtTCPWriter* writer, const TSessionConnectionItem& item) { item.Serialize(writer); }
  static TSessionConnectionItem DeserializeFrom(IZtTCPReader* reader);

  friend bool operator==(const TSessionConnectionItem&, const TSessionConnectionItem&) = default;
};

// One named repository value.
struct TReposValueItem {
  String Name;
  Variant Value;

  static TReposValueItem Create(String name, Variant value) { return {std::move(name), std::move(value)}; }
  static void SerializeTo(IZtTCPWriter* writer, const TReposValueItem& item);
  static TReposValueItem DeserializeFrom(IZtTCPReader* reader);
};

// One repository key with its values.
struct TReposKeyItem {
  String Key;
  std::vector<TReposValueItem> Values;

  static TReposKeyItem Create(String key, std::vector<TReposValueItem> values) {
    return {std::move(key), std::move(values)};
  }
  void Serialize(IZtTCPWriter* writer) const;
  void Deserialize(IZtTCPReader* reader);
  static void SerializeTo(IZtTCPWriter* writer, const TReposKeyItem& item) { item.Serialize(writer); }
  static TReposKeyItem DeserializeFrom(IZtTCPReader* reader);
};

// An SQL command a session keeps open for later reads (never on the wire).
struct THoldSQLCommand {
  TGUID PersistClassId;
  Integer Code = 0;
  TMaybe<String> ObjId;
  TPair<bool, IPtr<IZtSQLCommand>> SQLCommand;

  static THoldSQLCommand Create(const TGUID& persistClassId, Integer code, TMaybe<String> objId,
                                TPair<bool, IPtr<IZtSQLCommand>> sqlCommand) {
    return {persistClassId, code, std::move(objId), std::move(sqlCommand)};
  }
};

// --- the host's service, contexts and sessions ---------------------------------

// The entity keys a context has already sent to its client.
struct IZtLoadedKeys : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{5D0E4B0C-92A6-4F3D-8E1B-7C24A61F0B38}");
  virtual void Add(const String& key) = 0;
  // True exactly for keys added earlier in the same context.
  virtual bool Contains(const String& key) = 0;
};

// What the host knows of a client process.
struct IZtClientInfo : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{A8C6B1E2-3F47-4D59-9B0A-6E1D2C3F4A57}");
  virtual UInt64 GetProcessId() = 0;
  virtual String GetUserName() = 0;
  virtual String GetMachineName() = 0;
};

struct IConnectionItem : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{D94CB55B-96C5-433F-965F-8C56788EC094}");
  virtual IPtr<IZtClientInfo> GetClientInfo() = 0;
  virtual String GetLoginUserName() = 0;
  virtual TSessionConnectionItem GetSessionConnectionItem() = 0;
};

// The builder of an SQL text for a session's command cache: the text and
// whether it is volatile.
using TZtSQLBuilder = TFuncRef<TPair<String, bool>>;
// A prepared command as the session's cache hands it out.
using TZtCachedSQLCommand = TPair<bool, IPtr<IZtSQLCommand>>;

struct ISession : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{7A13934A-0CC2-4559-A29A-9469CD2F9CEA}");
  virtual IPtr<IInterface> GetApplicationContext() = 0;
  // Nil when the session has none.
  virtual IPtr<IConnectionItem> GetConnectionItem() = 0;
  // Nil when the session has none.
  virtual IPtr<IZtProfiler> GetProfiler() = 0;
  // The same storage object, with its current key, on every call.
  virtual IPtr<IZtComStorage> GetStorage() = 0;
  virtual IPtr<IZtDBConnection> GetConnection() = 0;
  virtual RcPtr<TZtPersistSQLClassDescriptor> GetPersistSQLClassDescriptor(const TGUID& persistClassId) = 0;
  virtual RcPtr<TZtBOExtraFieldsDescriptor> GetExtraFieldsDescriptor(const TGUID& persistClassId) = 0;
  // The prepared command kept under `key`; `builder` gives its SQL when the
  // key is new.
  virtual TZtCachedSQLCommand GetCommand(const String& key, const TZtSQLBuilder& builder) = 0;
  // Keeps the command open; a non-empty hold id.
  virtual String HoldCommand(const String& key, const TGUID& persistClassId, Integer code,
                             const TMaybe<String>& objId, const TZtCachedSQLCommand& command) = 0;
  // The held command; its SQLCommand's command is nil for an unknown id.
  virtual THoldSQLCommand GetHoldCommand(const String& holdId) = 0;
  virtual void ReleaseHoldCommand(const String& holdId) = 0;
  virtual String CreateOID(const TGUID& classId) = 0;
  virtual void CreateDatabase(const TGUID& connectionId) = 0;
  virtual void DropDatabase(const TGUID& connectionId) = 0;
  virtual void RunningTestsStarted() = 0;
  virtual void SetRunningTests(bool value) = 0;
  virtual String TestConnection(const String& params) = 0;
};

// The context a command runs in.
struct IContext : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{51E8756C-A655-4700-8A8A-DCC66627ED67}");
  // The names visible to the running command.
  virtual IPtr<IEnv> GetEnv() = 0;
  // The same context resolving names through `env`.
  virtual IPtr<IContext> WithEnv(IEnv* env) = 0;
  virtual IPtr<IZtLoadedKeys> GetLoadedKeys() = 0;
  // Asked anew before every use.
  virtual IPtr<ISession> GetSession() = 0;
  // Gives up the session.
  virtual void ReleaseSession() = 0;
};

// Runs a command in a context of the connection's session and answers its
// answer (a batch: an IBatchMsg, item j answering command j).
struct IService : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{7D0172D7-08D0-498E-AE34-31E3896A9F49}");
  virtual MsgPtr Execute(ICmd* cmd, const TMaybe<TSessionConnectionItem>& connection) = 0;
};

struct IZtServicePool : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{C3E5A9D1-6B2F-4E78-A1D4-9F0B7C2E5D16}");
  // May give nothing.
  virtual IPtr<IService> Acquire() = 0;
  // Takes back what Acquire gave, or a service the factory made.
  virtual void Release(IService* service) = 0;
};

// Application-context extensions of the host.
struct IZtServicePoolACe : virtual IZtApplicationContextExtension {
  static constexpr TGUID IID = TGUID::Parse("{15AC7A76-618F-4475-A298-12B7542122A1}");
  virtual IPtr<IZtServicePool> GetPool() = 0;
};

struct IZtObjectFactoryACe : virtual IZtApplicationContextExtension {
  static constexpr TGUID IID = TGUID::Parse("{87AC64E0-87FF-4CA5-B81C-AD494942703D}");
  // A new object of the class registered under `classId`.
  virtual IPtr<IInterface> CreateObject(const TGUID& classId) = 0;
  // The same, by the name the frames and dialogs call it.
  IPtr<IInterface> CreateInstance(const TGUID& classId) { return CreateObject(classId); }
};
// The application context's class factory, as frames and dialogs know it:
// the one object factory of the host.
using IZtClassFactory = IZtObjectFactoryACe;

// Class identifiers the framework asks the object factory for.
inline constexpr TGUID CLSID_ZtBackendService = TGUID::Parse("{367F14E9-D501-4398-8A7A-359A269A6ED5}");

// --- generic command kinds ------------------------------------------------------

class TEmptyCmd : public TCmd, public virtual IEmptyCmd {
  ZT_BACKEND_CLASS(TEmptyCmd, u"TEmptyCmd")
 public:
  ZT_INTERFACE_TABLE(TCmd, IEmptyCmd)
  static IPtr<IEmptyCmd> New();
  // A new TEmptyMsg; the context is not used.
  MsgPtr Run(IContext* context) override;
};

class TBatchCmd : public TCmd, public virtual IBatchCmd {
  ZT_BACKEND_CLASS(TBatchCmd, u"TBatchCmd")
 public:
  ZT_INTERFACE_TABLE(TCmd, IBatchCmd)
  static IPtr<IBatchCmd> New(std::vector<CmdPtr> items);
  TVec<CmdPtr> Items() override { return fItems; }
  // Every item in order with the same context; a TBatchMsg of the answers.
  MsgPtr Run(IContext* context) override;
  void Serialize(IZtTCPWriter* writer) override;
  void Deserialize(IZtTCPReader* reader) override;

 private:
  TVec<CmdPtr> fItems;
};

class TNestedCmd : public TCmd, public virtual INestedCmd {
  ZT_BACKEND_CLASS(TNestedCmd, u"TNestedCmd")
 public:
  ZT_INTERFACE_TABLE(TCmd, INestedCmd)
  static IPtr<INestedCmd> New(String variable, CmdPtr parent, CmdPtr child);
  String Variable() override { return fVariable; }
  CmdPtr Parent() override { return fParent; }
  CmdPtr Child() override { return fChild; }
  // The parent's answer when it is empty or cached; otherwise the child runs
  // seeing the parent's variables under Variable, and a TNestedMsg answers.
  MsgPtr Run(IContext* context) override;
  void Serialize(IZtTCPWriter* writer) override;
  void Deserialize(IZtTCPReader* reader) override;

 private:
  String fVariable;
  CmdPtr fParent;
  CmdPtr fChild;
};

class TWithLockCmd : public TCmd, public virtual IWithLockCmd {
  ZT_BACKEND_CLASS(TWithLockCmd, u"TWithLockCmd")
 public:
  ZT_INTERFACE_TABLE(TCmd, IWithLockCmd)
  static IPtr<IWithLockCmd> New(String lockId, CmdPtr cmd);
  String LockId() override { return fLockId; }
  CmdPtr Cmd() override { return fCmd; }
  // Runs the inner command only when no other command of the process holds
  // the lock id in the application server's table of command locks
  // (IZtAppServerLocksACe of the session's application context): then the
  // answer holds the inner answer, otherwise it is empty at once (no
  // waiting). The entry is taken out again however the inner command ends;
  // a context without the lock service fails with the interface-cast error
  // before anything is locked.
  MsgPtr Run(IContext* context) override;
  void Serialize(IZtTCPWriter* writer) override;
  void Deserialize(IZtTCPReader* reader) override;

 private:
  String fLockId;
  CmdPtr fCmd;
};

class TNopeCmd : public TCmd, public virtual INopeCmd {
  ZT_BACKEND_CLASS(TNopeCmd, u"TNopeCmd")
 public:
  ZT_INTERFACE_TABLE(TCmd, INopeCmd)
  static IPtr<INopeCmd> New();
  // Makes the host produce the session and its connection; a TEmptyMsg.
  MsgPtr Run(IContext* context) override;
};

class TReleaseSessionCmd : public TCmd, public virtual IReleaseSessionCmd {
  ZT_BACKEND_CLASS(TReleaseSessionCmd, u"TReleaseSessionCmd")
 public:
  ZT_INTERFACE_TABLE(TCmd, IReleaseSessionCmd)
  static IPtr<IReleaseSessionCmd> New();
  // Releases the context's session; a TEmptyMsg.
  MsgPtr Run(IContext* context) override;
};

// --- generic message kinds ------------------------------------------------------

class TEmptyMsg : public TMsg, public virtual IEmptyMsg {
  ZT_BACKEND_CLASS(TEmptyMsg, u"TEmptyMsg")
 public:
  ZT_INTERFACE_TABLE(TMsg, IEmptyMsg)
  static IPtr<IEmptyMsg> New();
};

class TBatchMsg : public TMsg, public virtual IBatchMsg {
  ZT_BACKEND_CLASS(TBatchMsg, u"TBatchMsg")
 public:
  ZT_INTERFACE_TABLE(TMsg, IBatchMsg)
  static IPtr<IBatchMsg> New(std::vector<MsgPtr> items);
  TVec<MsgPtr> Items() override { return fItems; }
  // The items' environments chained, a later item's names first.
  IPtr<IEnv> NewEnv() override;
  void Serialize(IZtTCPWriter* writer) override;
  void Deserialize(IZtTCPReader* reader) override;

 private:
  TVec<MsgPtr> fItems;
};

class TNestedMsg : public TMsg, public virtual INestedMsg {
  ZT_BACKEND_CLASS(TNestedMsg, u"TNestedMsg")
 public:
  ZT_INTERFACE_TABLE(TMsg, INestedMsg)
  static IPtr<INestedMsg> New(MsgPtr parent, MsgPtr child);
  MsgPtr Parent() override { return fParent; }
  MsgPtr Child() override { return fChild; }
  // The parent's variables only.
  IPtr<IEnv> NewEnv() override;
  void Serialize(IZtTCPWriter* writer) override;
  void Deserialize(IZtTCPReader* reader) override;

 private:
  MsgPtr fParent;
  MsgPtr fChild;
};

class TOptionalMsg : public TMsg, public virtual IOptionalMsg {
  ZT_BACKEND_CLASS(TOptionalMsg, u"TOptionalMsg")
 public:
  ZT_INTERFACE_TABLE(TMsg, IOptionalMsg)
  // `msg` may be nil.
  static IPtr<IOptionalMsg> New(MsgPtr msg);
  MsgPtr Msg() override { return fMsg; }
  IPtr<IEnv> NewEnv() override;
  void Serialize(IZtTCPWriter* writer) override;
  void Deserialize(IZtTCPReader* reader) override;

 private:
  MsgPtr fMsg;
};

class TCachedMsg : public TMsg, public virtual ICachedMsg {
  ZT_BACKEND_CLASS(TCachedMsg, u"TCachedMsg")
 public:
  ZT_INTERFACE_TABLE(TMsg, ICachedMsg)
  static IPtr<ICachedMsg> New(String key);
  String Key() override { return fKey; }
  void Serialize(IZtTCPWriter* writer) override;
  void Deserialize(IZtTCPReader* reader) override;

 private:
  String fKey;
};

class TValueMsg : public TMsg, public virtual IValueMsg {
  ZT_BACKEND_CLASS(TValueMsg, u"TValueMsg")
 public:
  ZT_INTERFACE_TABLE(TMsg, IValueMsg)
  static IPtr<IValueMsg> New(Variant value);
  Variant Value() override { return fValue; }
  // One variable, "Value".
  IPtr<IEnv> NewEnv() override;
  void Serialize(IZtTCPWriter* writer) override;
  void Deserialize(IZtTCPReader* reader) override;

 private:
  Variant fValue;
};

// --- deferred operations ---------------------------------------------------------

// A command and the function that turns its answer into a T.
template <class T>
struct TOp {
  CmdPtr fCmd;
  TFuncRef<MsgPtr, T> fHandle;

  TOp() = default;
  TOp(CmdPtr cmd, TFuncRef<MsgPtr, T> handle) : fCmd(std::move(cmd)), fHandle(std::move(handle)) {}
  static TOp Create(CmdPtr cmd, TFuncRef<MsgPtr, T> handle) { return TOp(std::move(cmd), std::move(handle)); }
};

// The answers of a nested operation: the key of a cached parent, or the
// parent's and the child's results (all Nothing for an empty parent).
template <class P, class C>
struct TNestedResult {
  TMaybe<String> fKey;
  TMaybe<P> fParent;
  TMaybe<C> fChild;
};

// The combinators' check of a batch answer: an IBatchMsg of `expected`
// answers (assertion otherwise), handed back in `batch`.
void ZtCheckBatchAnswer(IMsg* msg, IPtr<IBatchMsg>& batch, Integer expected);

namespace Op {

// An operation whose handler ignores the answer.
TOp<TVoid> FromCmd(CmdPtr cmd);

// The same command; the handler followed by `func`.
template <class A, class F>
auto Map(const TOp<A>& op, F func) -> TOp<std::invoke_result_t<F&, const A&>> {
  using B = std::invoke_result_t<F&, const A&>;
  TFuncRef<MsgPtr, A> handle = op.fHandle;
  return TOp<B>(op.fCmd, TFuncRef<MsgPtr, B>([handle, func](const MsgPtr& msg) -> B { return func(handle(msg)); }));
}

template <class A>
TOp<TVoid> Void(const TOp<A>& op) {
  return Map(op, [](const A&) { return TVoid{}; });
}

// One batch of the commands in order; the answers through their handlers.
template <class T>
TOp<TVec<T>> Join(const TVec<TOp<T>>& ops) {
  std::vector<CmdPtr> cmds;
  std::vector<TFuncRef<MsgPtr, T>> handles;
  for (const TOp<T>& op : ops) {
    cmds.push_back(op.fCmd);
    handles.push_back(op.fHandle);
  }
  CmdPtr batch(TBatchCmd::New(std::move(cmds)));
  return TOp<TVec<T>>(batch, TFuncRef<MsgPtr, TVec<T>>([handles](const MsgPtr& msg) {
                        IPtr<IBatchMsg> answers;
                        ZtCheckBatchAnswer(msg.get(), answers, Integer(handles.size()));
                        const TVec<MsgPtr> items = answers->Items();
                        std::vector<T> out;
                        out.reserve(handles.size());
                        for (size_t i = 0; i < handles.size(); ++i) out.push_back(handles[i](items[Integer(i)]));
                        return TVec<T>::FromArray(std::move(out));
                      }));
}

// One batch of both commands; `func` of both results.
template <class A, class B, class F>
auto Zip(const TOp<A>& first, const TOp<B>& second, F func)
    -> TOp<std::invoke_result_t<F&, const A&, const B&>> {
  using C = std::invoke_result_t<F&, const A&, const B&>;
  TFuncRef<MsgPtr, A> h1 = first.fHandle;
  TFuncRef<MsgPtr, B> h2 = second.fHandle;
  CmdPtr batch(TBatchCmd::New({first.fCmd, second.fCmd}));
  return TOp<C>(batch, TFuncRef<MsgPtr, C>([h1, h2, func](const MsgPtr& msg) -> C {
                  IPtr<IBatchMsg> answers;
                  ZtCheckBatchAnswer(msg.get(), answers, 2);
                  const TVec<MsgPtr> items = answers->Items();
                  return func(h1(items[0]), h2(items[1]));
                }));
}

// A nested command of the two; the answer as a TNestedResult.
template <class P, class C>
TOp<TNestedResult<P, C>> Nested(String variable, const TOp<P>& parent, const TOp<C>& child) {
  TFuncRef<MsgPtr, P> hp = parent.fHandle;
  TFuncRef<MsgPtr, C> hc = child.fHandle;
  CmdPtr cmd(TNestedCmd::New(std::move(variable), parent.fCmd, child.fCmd));
  return TOp<TNestedResult<P, C>>(cmd, TFuncRef<MsgPtr, TNestedResult<P, C>>([hp, hc](const MsgPtr& msg) {
                                    TNestedResult<P, C> result;
                                    if (Supports(static_cast<IInterface*>(msg.get()), IEmptyMsg::IID)) return result;
                                    IPtr<ICachedMsg> cached;
                                    if (Supports<ICachedMsg>(msg, cached)) {
                                      result.fKey = Maybe::Just(cached->Key());
                                      return result;
                                    }
                                    IPtr<INestedMsg> nested;
                                    ZT_ASSERT(Supports<INestedMsg>(msg, nested));
                                    result.fParent = TMaybe<P>(false, hp(nested->Parent()));
                                    result.fChild = TMaybe<C>(false, hc(nested->Child()));
                                    return result;
                                  }));
}

}  // namespace Op

// The unit's start-up (registers the generic kinds) and shutdown (frees
// both registries).
void InitializeBackendTypes();
void FinalizeBackendTypes();

}  // namespace zt
