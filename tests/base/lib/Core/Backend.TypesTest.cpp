/*
 * Checks commands, messages and records on their way through a byte stream in memory, then runs
 * commands against a fake context and session. Most wire checks write an object, read it back and
 * compare bytes. The run checks use probe commands that log their names and answer as told, which
 * shows the order of runs and what gets skipped. Operations pair a command with a handler for its
 * answer and are tested last, together with a few declared constants.
 */
#include "base/lib/Core/Backend.Types.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "base/lib/Core/Backend.Env.h"
#include "base/lib/Core/uTCPMemory.h"
#include "platform/rtl/RtlConvert.h"
#include "zt/profilere/iProfiler.h"

namespace {

using namespace zt;

IPtr<TZtMemoryTCPWriter> NewWriter() { return IPtr<TZtMemoryTCPWriter>(NewObject<TZtMemoryTCPWriter>()); }
IPtr<TZtMemoryTCPReader> NewReader(const TBytes& bytes) {
  return IPtr<TZtMemoryTCPReader>(NewObject<TZtMemoryTCPReader>(bytes));
}

// The static SerializeTo writes the class name in front of the fields. The bytes stand for the
// whole object, nested commands included, and so serve to compare two commands.
TBytes CmdBytes(const CmdPtr& cmd) {
  auto w = NewWriter();
  TCmd::SerializeTo(w.get(), cmd.get());
  return w->Bytes();
}
TBytes MsgBytes(const MsgPtr& msg) {
  auto w = NewWriter();
  TMsg::SerializeTo(w.get(), msg.get());
  return w->Bytes();
}

// The values of a stream as text: strings as they are, Integers as "#n",
// Booleans as "true"/"false", everything else as "?".
std::vector<std::string> Values(const TBytes& bytes) {
  std::vector<std::string> out;
  auto r = NewReader(bytes);
  // CanRead(0) turns false at the end of the data, so the index in the next line stays inside the
  // bytes.
  while (r->CanRead(0)) {
    // Looks at the tag without consuming it, since each typed read expects to find its tag itself.
    switch (TZtWireTag(bytes[r->Position()])) {
      case TZtWireTag::String: {
        const String s = r->ReadString();
        // Each character is narrowed to one byte, which is enough for the plain ASCII names and
        // keys listed here.
        out.emplace_back(s.begin(), s.end());
        break;
      }
      case TZtWireTag::Integer: out.push_back("#" + std::to_string(r->ReadInteger())); break;
      case TZtWireTag::Boolean: out.push_back(r->ReadBoolean() ? "true" : "false"); break;
      case TZtWireTag::OleVariant:
        // The variant has to be read to get past it, though its content is not shown.
        r->ReadOleVariant();
        out.push_back("variant");
        break;
      // Ends the list with what was gathered so far. Nothing has consumed the value, so going on
      // would loop on the same byte.
      default: return out;
    }
  }
  return out;
}

// --- test doubles ------------------------------------------------------------

// A command that notes its run and answers what it was told to.
class TProbeCmd : public TCmd {
  ZT_BACKEND_CLASS(TProbeCmd, u"TProbeCmd")
 public:
  // Shared by all probes and pointed at the log of the running test. It is null between tests, so
  // no probe can write into a vector that is gone.
  static std::vector<String>* Log;
  String fName;
  std::function<MsgPtr(IContext*)> fAnswer;
  MsgPtr Run(IContext* context) override {
    // The name is noted before the answer is made, so a probe that raises still appears in the
    // log.
    if (Log) Log->push_back(fName);
    return fAnswer ? fAnswer(context) : MsgPtr(TEmptyMsg::New());
  }
};
std::vector<String>* TProbeCmd::Log = nullptr;

// Without an answer function the probe answers an empty message.
CmdPtr Probe(String name, std::function<MsgPtr(IContext*)> answer = nullptr) {
  auto* cmd = NewObject<TProbeCmd>();
  CmdPtr result(cmd);
  cmd->fName = std::move(name);
  cmd->fAnswer = std::move(answer);
  return result;
}

class TFakeConnection : public TInterfacedObject, public virtual IZtDBConnection {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtDBConnection)
  void StartTransaction(TZtTransactionType) override {}
  void Commit() override {}
  void Rollback() override {}
  bool InTransaction() override { return false; }
  void SetClientIdentifier(const String&) override {}
  String GetDBVersion() override { return u""; }
};

class TFakeSession : public TInterfacedObject, public virtual ISession {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, ISession)
  int fConnections = 0;
  IPtr<IInterface> GetApplicationContext() override { return nullptr; }
  IPtr<IConnectionItem> GetConnectionItem() override { return nullptr; }
  IPtr<IZtProfiler> GetProfiler() override { return nullptr; }
  IPtr<IZtComStorage> GetStorage() override { return nullptr; }
  IPtr<IZtDBConnection> GetConnection() override {
    ++fConnections;
    return IPtr<IZtDBConnection>(NewObject<TFakeConnection>());
  }
  RcPtr<TZtPersistSQLClassDescriptor> GetPersistSQLClassDescriptor(const TGUID&) override { return nullptr; }
  RcPtr<TZtBOExtraFieldsDescriptor> GetExtraFieldsDescriptor(const TGUID&) override { return nullptr; }
  TZtCachedSQLCommand GetCommand(const String&, const TZtSQLBuilder&) override { return {}; }
  String HoldCommand(const String&, const TGUID&, Integer, const TMaybe<String>&, const TZtCachedSQLCommand&) override {
    return u"";
  }
  THoldSQLCommand GetHoldCommand(const String&) override { return {}; }
  void ReleaseHoldCommand(const String&) override {}
  String CreateOID(const TGUID&) override { return u""; }
  void CreateDatabase(const TGUID&) override {}
  void DropDatabase(const TGUID&) override {}
  void RunningTestsStarted() override {}
  void SetRunningTests(bool) override {}
  String TestConnection(const String&) override { return u""; }
};

class TFakeContext : public TInterfacedObject, public virtual IContext {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IContext)
  explicit TFakeContext(IPtr<IEnv> env, IPtr<TFakeSession> session)
      : fEnv(std::move(env)), fSession(std::move(session)) {}
  IPtr<IEnv> GetEnv() override { return fEnv; }
  // The new context has its own environment and its own counters but shares the session, so what a
  // child does to the session stays visible to the test.
  IPtr<IContext> WithEnv(IEnv* env) override { return IPtr<IContext>(NewObject<TFakeContext>(IPtr<IEnv>(env), fSession)); }
  IPtr<IZtLoadedKeys> GetLoadedKeys() override { return nullptr; }
  IPtr<ISession> GetSession() override {
    ++fSessions;
    return IPtr<ISession>(fSession.get());
  }
  void ReleaseSession() override { ++fReleased; }
  IPtr<IEnv> fEnv;
  IPtr<TFakeSession> fSession;
  int fSessions = 0;
  int fReleased = 0;
};

IPtr<TFakeContext> NewContext() {
  return IPtr<TFakeContext>(NewObject<TFakeContext>(New::Empty(), IPtr<TFakeSession>(NewObject<TFakeSession>())));
}

// Runs an operation the way the service runner will: the command, then the
// handler on its answer.
template <class T>
T RunOp(const TOp<T>& op, IContext* context) {
  // Here the handler runs directly on the answer, with no service, pool or profiler involved.
  return op.fHandle(op.fCmd->Run(context));
}

class BackendTypes : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { TCmd::Register({CmdClassOf<TProbeCmd>()}); }
  void SetUp() override { TProbeCmd::Log = &fLog; }
  void TearDown() override { TProbeCmd::Log = nullptr; }
  std::vector<String> fLog;
};

// --- the wire -------------------------------------------------------------------

TEST_F(BackendTypes, EveryGenericKindRoundTrips) {
  const CmdPtr empty(TEmptyCmd::New());
  struct TCmdCase {
    const char* what;
    CmdPtr cmd;
    std::vector<std::string> values;  // empty: not checked
  };
  // The nested cases list their parts in the order of writing: first the class name, then the
  // command's own fields, then the inner commands, each again with its name. The batch puts a
  // count before its items, so an empty one is just TBatchCmd and 0.
  const TCmdCase commands[] = {
      {"empty", empty, {"TEmptyCmd"}},
      {"nope", CmdPtr(TNopeCmd::New()), {"TNopeCmd"}},
      {"release session", CmdPtr(TReleaseSessionCmd::New()), {"TReleaseSessionCmd"}},
      {"empty batch", CmdPtr(TBatchCmd::New({})), {"TBatchCmd", "#0"}},
      {"nested", CmdPtr(TNestedCmd::New(u"Orders", empty, CmdPtr(TNopeCmd::New()))),
       {"TNestedCmd", "Orders", "TEmptyCmd", "TNopeCmd"}},
      {"with lock", CmdPtr(TWithLockCmd::New(u"Lock-1", empty)), {"TWithLockCmd", "Lock-1", "TEmptyCmd"}},
      {"deep", CmdPtr(TBatchCmd::New({CmdPtr(TNestedCmd::New(
                       u"A", CmdPtr(TBatchCmd::New({empty, empty})),
                       CmdPtr(TWithLockCmd::New(u"L", CmdPtr(TNestedCmd::New(u"", empty, CmdPtr(TReleaseSessionCmd::New()))))))),
                   CmdPtr(TNopeCmd::New())})),
       {}},
  };
  for (const auto& c : commands) {
    SCOPED_TRACE(c.what);
    const TBytes bytes = CmdBytes(c.cmd);
    if (!c.values.empty()) {
      EXPECT_EQ(Values(bytes), c.values);
    }
    auto r = NewReader(bytes);
    const CmdPtr back = TCmd::DeserializeFrom(r.get());
    // Reading must use up all the bytes. A field that is written but not read would be left over
    // here.
    EXPECT_FALSE(r->CanRead(0));
    EXPECT_EQ(back->GetClassName(), c.cmd->GetClassName());
    EXPECT_EQ(CmdBytes(back), bytes);  // equal fields, to any depth
  }

  const MsgPtr none(TEmptyMsg::New());
  struct TMsgCase {
    const char* what;
    MsgPtr msg;
    std::vector<std::string> values;
  };
  // An optional message is led by a Boolean, so one without a message is TOptionalMsg and false,
  // with nothing after it.
  const TMsgCase messages[] = {
      {"empty", none, {"TEmptyMsg"}},
      {"batch of two", MsgPtr(TBatchMsg::New({none, none})), {"TBatchMsg", "#2", "TEmptyMsg", "TEmptyMsg"}},
      {"nested", MsgPtr(TNestedMsg::New(none, MsgPtr(TCachedMsg::New(u"K")))), {"TNestedMsg", "TEmptyMsg", "TCachedMsg", "K"}},
      {"optional without message", MsgPtr(TOptionalMsg::New(nullptr)), {"TOptionalMsg", "false"}},
      {"optional with message", MsgPtr(TOptionalMsg::New(none)), {"TOptionalMsg", "true", "TEmptyMsg"}},
      {"cached", MsgPtr(TCachedMsg::New(u"")), {"TCachedMsg", ""}},
      {"value", MsgPtr(TValueMsg::New(Variant(String(u"text")))), {"TValueMsg", "variant"}},
      {"value array", MsgPtr(TValueMsg::New(Variant::FromArray({Variant(1), Variant::Null()}))), {}},
      {"deep", MsgPtr(TBatchMsg::New({MsgPtr(TNestedMsg::New(MsgPtr(TOptionalMsg::New(MsgPtr(TValueMsg::New(Variant(7))))),
                                                                MsgPtr(TBatchMsg::New({})))),
                                       none})),
       {}},
  };
  for (const auto& c : messages) {
    SCOPED_TRACE(c.what);
    const TBytes bytes = MsgBytes(c.msg);
    if (!c.values.empty()) {
      EXPECT_EQ(Values(bytes), c.values);
    }
    auto r = NewReader(bytes);
    const MsgPtr back = TMsg::DeserializeFrom(r.get());
    EXPECT_FALSE(r->CanRead(0));
    EXPECT_EQ(MsgBytes(back), bytes);
  }
  // What comes back has its own fields.
  auto r = NewReader(MsgBytes(MsgPtr(TOptionalMsg::New(nullptr))));
  IPtr<IOptionalMsg> optional;
  ASSERT_TRUE(Supports<IOptionalMsg>(TMsg::DeserializeFrom(r.get()), optional));
  EXPECT_EQ(optional->Msg(), nullptr);
  EXPECT_TRUE(optional->NewEnv()->Apply(u"Value").IsEmpty());
}

TEST_F(BackendTypes, ClassNamesIgnoreCaseAndAreWrittenAsDeclared) {
  auto w = NewWriter();
  w->WriteString(u"tbatchcmd");
  w->WriteInteger(1);
  w->WriteString(u"TEMPTYCMD");
  auto r = NewReader(w->Bytes());
  const CmdPtr cmd = TCmd::DeserializeFrom(r.get());
  IPtr<IBatchCmd> batch;
  ASSERT_TRUE(Supports<IBatchCmd>(cmd, batch));
  EXPECT_EQ(batch->Items().GetCount(), 1);
  // The stream had the names in other cases. Writing the command again gives the declared
  // spelling, so the names come from the classes and not from the text that was read.
  EXPECT_EQ(Values(CmdBytes(cmd)), (std::vector<std::string>{"TBatchCmd", "#1", "TEmptyCmd"}));
}

TEST_F(BackendTypes, UnknownNamesCreateNothing) {
  auto w = NewWriter();
  w->WriteString(u"TFooCmd");
  w->WriteInteger(3);
  auto r = NewReader(w->Bytes());
  try {
    TCmd::DeserializeFrom(r.get());
    FAIL();
  } catch (const EAssertionFailed& e) {
    // The message goes on with a source line number, so only its beginning is compared: rfind from
    // position 0 finds the text at the very start or not at all.
    EXPECT_EQ(e.Message().rfind(u"Backend class name TFooCmd not registered. (Backend.Types.cpp, line ", 0), 0u);
  }
  EXPECT_EQ(r->ReadInteger(), 3);  // only the name was consumed

  auto w2 = NewWriter();
  // Commands and messages are registered apart, so a name known to one side is unknown to the
  // other.
  w2->WriteString(u"TEmptyCmd");  // a command's name where a message belongs
  auto r2 = NewReader(w2->Bytes());
  try {
    TMsg::DeserializeFrom(r2.get());
    FAIL();
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(e.Message().rfind(u"\"TEmptyCmd\" not register on backend messages.", 0), 0u);
  }
}

TEST_F(BackendTypes, RegisteringTwiceKeepsTheFirstClass) {
  TCmd::Register({CmdClassOf<TProbeCmd>(), CmdClassOf<TProbeCmd>()});
  // Another class under a registered name (any case) does not replace it.
  TCmd::Register({TCmdClass{u"TEMPTYCMD", []() -> TCmd* { return NewObject<TProbeCmd>(); }}});
  auto w = NewWriter();
  w->WriteString(u"TEmptyCmd");
  auto r = NewReader(w->Bytes());
  // Had the later registration won, the name would now create a probe, which does not offer
  // IEmptyCmd.
  EXPECT_TRUE(Supports(static_cast<IInterface*>(TCmd::DeserializeFrom(r.get()).get()), IEmptyCmd::IID));
}

TEST_F(BackendTypes, OnlyFrameworkCommandsAreWritten) {
  // It implements the interface but does not derive from TCmd, and that base class is what the
  // writer insists on.
  class TForeign : public TInterfacedObject, public virtual ICmd {
   public:
    ZT_INTERFACE_TABLE(TInterfacedObject, ICmd)
    void Serialize(IZtTCPWriter*) override {}
    void Deserialize(IZtTCPReader*) override {}
    MsgPtr Run(IContext*) override { return nullptr; }
    String GetClassName() override { return u"TForeign"; }
    bool GetTriggeredByUser() override { return false; }
  };
  const CmdPtr foreign(NewObject<TForeign>());
  auto w = NewWriter();
  EXPECT_THROW(TCmd::SerializeTo(w.get(), foreign.get()), EInvalidCast);
  EXPECT_THROW(TCmd::SerializeTo(w.get(), CmdPtr(TBatchCmd::New({foreign})).get()), EInvalidCast);
  // The first attempt wrote nothing at all. The second got as far as the batch's name and count
  // before it met the foreign item, so a failed write can leave a partial command behind.
  EXPECT_EQ(Values(w->Bytes()), (std::vector<std::string>{"TBatchCmd", "#1"}));  // nothing of the foreign one
  EXPECT_TRUE(CmdPtr(TEmptyCmd::New())->GetTriggeredByUser());
}

TEST_F(BackendTypes, DamagedCountsAndNestingAreRefused) {
  auto w = NewWriter();
  w->WriteString(u"TBatchMsg");
  // A negative count is refused as damaged data and not taken for an empty batch.
  w->WriteInteger(-1);
  auto r = NewReader(w->Bytes());
  EXPECT_THROW(TMsg::DeserializeFrom(r.get()), ETCPError);

  auto many = NewWriter();
  many->WriteString(u"TBatchCmd");
  many->WriteInteger(std::numeric_limits<Integer>::max());  // announced, never sent
  many->WriteString(u"TEmptyCmd");
  auto r2 = NewReader(many->Bytes());
  // One item follows the huge count, so the error must be the end of the data, met when the second
  // item is read, and not a failure to make room for all the announced ones.
  EXPECT_THROW(TCmd::DeserializeFrom(r2.get()), ETCPDisconnected);

  auto deep = NewWriter();
  // Each nested command has the next one as its parent part, so a thousand levels are opened and
  // none is finished. The limit has to strike before the data runs out, which is why the message
  // is checked too.
  for (int i = 0; i < 1000; ++i) {
    deep->WriteString(u"TNestedCmd");
    deep->WriteString(u"V");
  }
  auto r3 = NewReader(deep->Bytes());
  try {
    TCmd::DeserializeFrom(r3.get());
    FAIL();
  } catch (const ETCPError& e) {
    EXPECT_EQ(e.Message(), SZtBackendNestedTooDeep);
  }
  // The depth is counted per read: a flat batch of many items is fine.
  std::vector<CmdPtr> items(ZtBackendMaxNesting * 3, CmdPtr(TEmptyCmd::New()));
  auto r4 = NewReader(CmdBytes(CmdPtr(TBatchCmd::New(items))));
  EXPECT_NO_THROW(TCmd::DeserializeFrom(r4.get()));
}

// --- runs -----------------------------------------------------------------------

TEST_F(BackendTypes, BatchRunsItemsInOrder) {
  auto ctx = NewContext();
  const MsgPtr answer(TCachedMsg::New(u"k"));
  const CmdPtr batch(TBatchCmd::New({Probe(u"1"), Probe(u"2", [&](IContext*) { return answer; }), Probe(u"3")}));
  IPtr<IBatchMsg> got;
  ASSERT_TRUE(Supports<IBatchMsg>(batch->Run(ctx.get()), got));
  EXPECT_EQ(fLog, (std::vector<String>{u"1", u"2", u"3"}));
  ASSERT_EQ(got->Items().GetCount(), 3);
  // The batch hands on the very object the item answered, not a copy.
  EXPECT_EQ(got->Items()[1], answer);

  fLog.clear();
  const CmdPtr failing(TBatchCmd::New(
      {Probe(u"1"), Probe(u"2", [](IContext*) -> MsgPtr { throw TError(u"no"); }), Probe(u"3")}));
  EXPECT_THROW(failing->Run(ctx.get()), TError);
  // The second item raised, so the third is not run, and the exception reaches the caller instead
  // of a partial batch answer.
  EXPECT_EQ(fLog, (std::vector<String>{u"1", u"2"}));

  const CmdPtr nil(TBatchCmd::New({Probe(u"nil", [](IContext*) { return MsgPtr(); })}));
  try {
    nil->Run(ctx.get());
    FAIL();
  } catch (const EAssertionFailed& e) {
    // A null answer is caught inside the batch, and the message names the class of the item that
    // gave it.
    EXPECT_EQ(e.Message().rfind(u"The return value of class \"TProbeCmd\" is Nil, it must be a child of IMsg.", 0), 0u);
  }

  IPtr<IBatchMsg> none;
  ASSERT_TRUE(Supports<IBatchMsg>(CmdPtr(TBatchCmd::New({}))->Run(ctx.get()), none));
  EXPECT_EQ(none->Items().GetCount(), 0);
  EXPECT_TRUE(none->NewEnv()->Apply(u"Value").IsEmpty());
}

TEST_F(BackendTypes, NestedRunsTheChildOnlyAfterARealAnswer) {
  auto ctx = NewContext();
  // An empty answer and a cached one both mean that the parent has nothing new for the child to
  // work on. The child is skipped and the answer returned as it is.
  for (const MsgPtr& skip : {MsgPtr(TEmptyMsg::New()), MsgPtr(TCachedMsg::New(u"key"))}) {
    fLog.clear();
    const CmdPtr nested(TNestedCmd::New(u"P", Probe(u"parent", [&](IContext*) { return skip; }), Probe(u"child")));
    EXPECT_EQ(nested->Run(ctx.get()), skip);  // the very same answer
    EXPECT_EQ(fLog, (std::vector<String>{u"parent"}));
  }
  Variant seen;
  const CmdPtr nested(TNestedCmd::New(
      u"P", Probe(u"parent", [](IContext*) { return MsgPtr(TValueMsg::New(Variant(42))); }),
      Probe(u"child", [&](IContext* c) {
        // The child sees the parent's variables under the nesting name: the parent's Value of 42
        // is reached as P.Value.
        seen = c->GetEnv()->Apply(u"P.Value");
        return MsgPtr(TEmptyMsg::New());
      })));
  IPtr<INestedMsg> answer;
  ASSERT_TRUE(Supports<INestedMsg>(nested->Run(ctx.get()), answer));
  EXPECT_TRUE(VarSameValue(seen, Variant(42)));
  EXPECT_TRUE(Supports(static_cast<IInterface*>(answer->Child().get()), IEmptyMsg::IID));
  // The answer offers the parent's variables, not the nesting name.
  EXPECT_TRUE(VarSameValue(answer->NewEnv()->Apply(u"Value"), Variant(42)));
  EXPECT_TRUE(answer->NewEnv()->Apply(u"P.Value").IsEmpty());
}

TEST_F(BackendTypes, SessionCommands) {
  auto ctx = NewContext();
  EXPECT_TRUE(Supports(static_cast<IInterface*>(CmdPtr(TNopeCmd::New())->Run(ctx.get()).get()), IEmptyMsg::IID));
  // TNopeCmd does no work, but it does ask once for the session and once for its connection.
  EXPECT_EQ(ctx->fSessions, 1);
  EXPECT_EQ(ctx->fSession->fConnections, 1);
  EXPECT_TRUE(Supports(static_cast<IInterface*>(CmdPtr(TReleaseSessionCmd::New())->Run(ctx.get()).get()),
                       IEmptyMsg::IID));
  EXPECT_EQ(ctx->fReleased, 1);
  // The empty command runs even without a context, so it must not touch the one it is given.
  EXPECT_TRUE(Supports(static_cast<IInterface*>(CmdPtr(TEmptyCmd::New())->Run(nullptr).get()), IEmptyMsg::IID));
  // This context's session offers no lock service: nothing runs.
  EXPECT_THROW(CmdPtr(TWithLockCmd::New(u"L", Probe(u"x")))->Run(ctx.get()), EIntfCastError);
  EXPECT_TRUE(fLog.empty());
}

TEST_F(BackendTypes, EnvironmentsOfAnswers) {
  const MsgPtr a(TValueMsg::New(Variant(1)));
  const MsgPtr b(TValueMsg::New(Variant(2)));
  // A later item hides an earlier one.
  EXPECT_TRUE(VarSameValue(MsgPtr(TBatchMsg::New({a, b}))->NewEnv()->Apply(u"Value"), Variant(2)));
  // The empty message has no variables, so it hides nothing and Value is found in the item before
  // it.
  EXPECT_TRUE(VarSameValue(MsgPtr(TBatchMsg::New({a, MsgPtr(TEmptyMsg::New())}))->NewEnv()->Apply(u"Value"), Variant(1)));
  EXPECT_TRUE(VarSameValue(MsgPtr(TOptionalMsg::New(a))->NewEnv()->Apply(u"Value"), Variant(1)));
  EXPECT_TRUE(a->NewEnv()->Apply(u"Other").IsEmpty());
  // The key of a cached message is not offered as a variable.
  EXPECT_TRUE(MsgPtr(TCachedMsg::New(u"k"))->NewEnv()->Apply(u"Value").IsEmpty());
}

// --- records --------------------------------------------------------------------

TEST_F(BackendTypes, Records) {
  const TGUID id = TGUID::Parse("{11111111-2222-3333-4444-555555555555}");
  const TSessionConnectionItem a = TSessionConnectionItem::Create(id, true, u"secret", u"client", false);
  const TSessionConnectionItem b = TSessionConnectionItem::Create(id, true, u"secret", u"client", false);
  // Create gives each item a new session id, so two calls with equal arguments still differ. Once
  // the id is copied over, the items are equal, so the id takes part in the comparison.
  EXPECT_NE(a.SessionID, b.SessionID);
  TSessionConnectionItem b2 = b;
  b2.SessionID = a.SessionID;
  EXPECT_EQ(a, b2);
  auto w = NewWriter();
  TSessionConnectionItem::SerializeTo(w.get(), a);
  auto r = NewReader(w->Bytes());
  EXPECT_EQ(TSessionConnectionItem::DeserializeFrom(r.get()), a);

  auto w2 = NewWriter();
  TReposKeyItem::Create(u"\\SITES", {}).Serialize(w2.get());
  // A key without values still writes their count, so a reader knows that none follow.
  EXPECT_EQ(Values(w2->Bytes()), (std::vector<std::string>{"\\SITES", "#0"}));
  const TReposKeyItem key = TReposKeyItem::Create(
      u"\\K", {TReposValueItem::Create(u"A", Variant(1)), TReposValueItem::Create(u"B", Variant(String(u"x")))});
  auto w3 = NewWriter();
  TReposKeyItem::SerializeTo(w3.get(), key);
  auto r3 = NewReader(w3->Bytes());
  const TReposKeyItem back = TReposKeyItem::DeserializeFrom(r3.get());
  ASSERT_EQ(back.Values.size(), 2u);
  EXPECT_EQ(back.Values[1].Name, u"B");
  EXPECT_TRUE(VarSameValue(back.Values[1].Value, Variant(String(u"x"))));

  auto w4 = NewWriter();
  // The helpers take the function for a single item as an argument. All three values share one
  // stream and are read below in the same order, which shows that each read stops exactly where
  // the next value begins.
  TMaybeHelper::Serialize(w4.get(), Maybe::Just(String(u"s")), &WriteStringItem);
  TMaybeHelper::Serialize(w4.get(), Maybe::Nothing<String>(), &WriteStringItem);
  TArrayHelper::Serialize(w4.get(), std::vector<String>{u"p", u"q"}, &WriteStringItem);
  auto r4 = NewReader(w4->Bytes());
  EXPECT_EQ(TMaybeHelper::Deserialize<String>(r4.get(), &ReadStringItem).fValue, u"s");
  EXPECT_TRUE(TMaybeHelper::Deserialize<String>(r4.get(), &ReadStringItem).GetIsNothing());
  EXPECT_EQ(TArrayHelper::Deserialize<String>(r4.get(), &ReadStringItem), (std::vector<String>{u"p", u"q"}));
}

// --- operations -----------------------------------------------------------------

TEST_F(BackendTypes, OperationCombinators) {
  auto ctx = NewContext();
  // Builds an operation whose command answers v and whose handler takes the Integer out again, so
  // the combinators can be checked by plain numbers.
  auto valueOp = [](Integer v) {
    return TOp<Integer>(Probe(IntToStr(v), [v](IContext*) { return MsgPtr(TValueMsg::New(Variant(v))); }),
                        [](const MsgPtr& m) { return IntfCast<IValueMsg>(m)->Value().AsInteger(); });
  };
  EXPECT_EQ(RunOp(Op::Map(valueOp(4), [](Integer x) { return x * 10; }), ctx.get()), 40);
  EXPECT_EQ(RunOp(Op::Void(valueOp(4)), ctx.get()), TVoid{});
  EXPECT_EQ(RunOp(Op::FromCmd(Probe(u"x")), ctx.get()), TVoid{});

  // Joins the three commands into one and splits the answer among the handlers again, so the
  // result at index 2 is the 3 of the third operation.
  const TVec<Integer> joined = RunOp(Op::Join(TVec<TOp<Integer>>::FromArray({valueOp(1), valueOp(2), valueOp(3)})), ctx.get());
  ASSERT_EQ(joined.GetCount(), 3);
  EXPECT_EQ(joined[2], 3);
  EXPECT_EQ(RunOp(Op::Join(TVec<TOp<Integer>>()), ctx.get()).GetCount(), 0);
  // The two results meet in the function given last: 6 and 7 make 42.
  EXPECT_EQ(RunOp(Op::Zip(valueOp(6), valueOp(7), [](Integer a, Integer b) { return a * b; }), ctx.get()), 42);

  // The result has three parts, filled according to the parent's answer. A real answer sets parent
  // and child, a cached one sets only the key, and an empty one leaves all three at nothing.
  const auto nested = RunOp(Op::Nested(u"V", valueOp(1), valueOp(2)), ctx.get());
  EXPECT_TRUE(nested.fKey.GetIsNothing());
  EXPECT_EQ(nested.fParent.fValue, 1);
  EXPECT_EQ(nested.fChild.fValue, 2);
  // The handler would answer 0, yet the parent part stays nothing, so 0 is not mistaken for a
  // result.
  const TOp<Integer> cached(Probe(u"c", [](IContext*) { return MsgPtr(TCachedMsg::New(u"K1")); }),
                            [](const MsgPtr&) { return 0; });
  const auto fromCache = RunOp(Op::Nested(u"V", cached, valueOp(2)), ctx.get());
  EXPECT_EQ(fromCache.fKey.fValue, u"K1");
  EXPECT_TRUE(fromCache.fParent.GetIsNothing() && fromCache.fChild.GetIsNothing());
  const TOp<Integer> empty(Probe(u"e"), [](const MsgPtr&) { return 0; });
  const auto none = RunOp(Op::Nested(u"V", empty, valueOp(2)), ctx.get());
  EXPECT_TRUE(none.fKey.GetIsNothing() && none.fParent.GetIsNothing() && none.fChild.GetIsNothing());

  // A handler given an answer of another shape is an assertion.
  const auto join = Op::Join(TVec<TOp<Integer>>::FromArray({valueOp(1)}));
  EXPECT_THROW(join.fHandle(MsgPtr(TEmptyMsg::New())), EAssertionFailed);
  EXPECT_THROW(join.fHandle(MsgPtr(TBatchMsg::New({}))), EAssertionFailed);
}

// --- declarations ----------------------------------------------------------------

TEST(BackendDeclarations, TransactionKindsTravelAsTheirOrdinal) {
  auto w = NewWriter();
  w->WriteInteger(taBackup);
  EXPECT_EQ(Values(w->Bytes()), (std::vector<std::string>{"#5"}));
  EXPECT_EQ(DatabaseActionNames[1], u"Create");
  EXPECT_EQ(DatabaseActionCaptions[2], u"Obnova");
  EXPECT_EQ(DatabaseCreationStepCaptions[3], u"Na konci tvorby databázy");
}

TEST(BackendDeclarations, ProfilerDataVersions) {
  struct TCase {
    Byte read, current;
    bool passes;
  };
  // A version passes from 1 up to the current one, so 1 and 4 are fine for a current 4 while 5 is
  // too new. 0 is refused even when the current version is 0 as well, and 255 tests the top of the
  // Byte range.
  for (const TCase& c : {TCase{0, 0, false}, TCase{0, 4, false}, TCase{4, 4, true}, TCase{1, 4, true},
                         TCase{5, 4, false}, TCase{255, 255, true}}) {
    if (c.passes) {
      EXPECT_NO_THROW(CFxProfilerFunc::CheckDataVersion(c.read, c.current)) << int(c.read);
    } else {
      try {
        CFxProfilerFunc::CheckDataVersion(c.read, c.current);
        // Notes the failure but lets the loop go on, so the remaining versions are still checked.
        ADD_FAILURE() << int(c.read);
      } catch (const EProfilerDataVersion& e) {
        EXPECT_EQ(e.Message(), u"Dáta nie sú konzistentné.");
      }
    }
  }
}

}  // namespace
