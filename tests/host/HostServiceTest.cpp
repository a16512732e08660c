// The host stand-in's service, contexts, sessions, pool and factory: commands
// run against a SQLite file and in memory, transactions begun by a failing
// call roll back, and the service registry answers the framework's lookups.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <stdexcept>
#include <thread>

#include "HostTesting.h"
#include "base/lib/Core/Backend.Env.h"
#include "host/HostLocks.h"
#include "host/HostSQLCommand.h"
#include "host/HostService.h"
#include "host/HostStorage.h"
#include "zt/zrl/iZRLGuids.h"
#include "zt/zrl/uError.h"

namespace zt::host {
namespace {

using testing::TTempFolder;

// Inserts one name (and raises afterwards when asked).
class TInsertNameCmd : public TCmd {
  ZT_BACKEND_CLASS(TInsertNameCmd, u"TInsertNameCmd")
 public:
  // The smart pointer takes hold of the new object before the fields are set; cmd is only a plain
  // pointer to it and is good as long as result lives.
  static CmdPtr New(String name, bool raise = false) {
    auto* cmd = NewObject<TInsertNameCmd>();
    CmdPtr result(static_cast<ICmd*>(cmd));
    cmd->fName = std::move(name);
    cmd->fRaise = raise;
    return result;
  }
  // Inserts first and raises afterwards, so a caller can tell from the row count whether the
  // insert was kept. Without a raise it answers the number of rows inserted, 1.
  MsgPtr Run(IContext* context) override {
    const IPtr<ISession> session = context->GetSession();
    const TZtCachedSQLCommand command = session->GetCommand(
        u"InsertName", []() { return TPair<String, bool>(u"INSERT INTO T (NAME) VALUES (:NAME)", false); });
    TZtInputRowBuffer params;
    params.NewStrData(u"NAME", fName);
    command.fSecond->Insert(&params);
    if (fRaise) throw TError(u"failed after the insert");
    return MsgPtr(TValueMsg::New(Variant(command.fSecond->RowsAffected())));
  }
  // HostServiceOn passes commands through the wire, so the fields must survive it. Deserialize has
  // to read them in this same order, name before flag.
  void Serialize(IZtTCPWriter* writer) override {
    writer->WriteString(fName);
    writer->WriteBoolean(fRaise);
  }
  void Deserialize(IZtTCPReader* reader) override {
    fName = reader->ReadString();
    fRaise = reader->ReadBoolean();
  }

 private:
  String fName;
  bool fRaise = false;
};

// Counts the rows of T.
class TCountCmd : public TCmd {
  ZT_BACKEND_CLASS(TCountCmd, u"TCountCmd")
 public:
  static CmdPtr New() { return CmdPtr(static_cast<ICmd*>(NewObject<TCountCmd>())); }
  // Counts through the session's own connection, so rows the session has inserted but not yet
  // committed are included.
  MsgPtr Run(IContext* context) override {
    const TZtCachedSQLCommand command = context->GetSession()->GetCommand(
        u"Count", []() { return TPair<String, bool>(u"SELECT NAME FROM T", false); });
    return MsgPtr(TValueMsg::New(Variant(command.fSecond->GetObjectCount())));
  }
};

// Begins a transaction of the session.
class TBeginCmd : public TCmd {
  ZT_BACKEND_CLASS(TBeginCmd, u"TBeginCmd")
 public:
  static CmdPtr New() { return CmdPtr(static_cast<ICmd*>(NewObject<TBeginCmd>())); }
  // Leaves the transaction open: the service rolls it back if the same call fails, otherwise it
  // stays for later calls.
  MsgPtr Run(IContext* context) override {
    context->GetSession()->GetConnection()->StartTransaction(taReadCommited);
    return MsgPtr(TEmptyMsg::New());
  }
};

// Raises what is not the framework's: a standard exception, or an int.
class TForeignFailureCmd : public TCmd {
  ZT_BACKEND_CLASS(TForeignFailureCmd, u"TForeignFailureCmd")
 public:
  static CmdPtr New(bool standard) {
    auto* cmd = NewObject<TForeignFailureCmd>();
    CmdPtr result(static_cast<ICmd*>(cmd));
    cmd->fStandard = standard;
    return result;
  }
  // An int is no exception object and has no message, so it can be caught only by its own type or
  // by a catch-all.
  MsgPtr Run(IContext*) override {
    if (fStandard) throw std::runtime_error("disk on fire");
    throw 42;
  }
  void Serialize(IZtTCPWriter* writer) override { writer->WriteBoolean(fStandard); }
  void Deserialize(IZtTCPReader* reader) override { fStandard = reader->ReadBoolean(); }

 private:
  bool fStandard = false;
};

void RegisterTestCommands() {
  TCmd::Register({CmdClassOf<TInsertNameCmd>(), CmdClassOf<TCountCmd>(), CmdClassOf<TBeginCmd>(),
                  CmdClassOf<TForeignFailureCmd>()});
}

constexpr char16_t kNameSchema[] = u"[sql]\nCREATE TABLE T (NAME VARCHAR(40) NOT NULL);\n";

// Two calls without an id still give two different sessions, so a test that wants the same session
// again must keep the returned item. The id chooses the database: one for which no database was
// created works in the host's main one, as the A1 and B1 sessions below do.
TMaybe<TSessionConnectionItem> Connection(const TGUID& id = TGUID()) {
  return Maybe::Just(TSessionConnectionItem::Create(id, false, u"", u"", false));
}

Integer ValueOf(const MsgPtr& msg) { return IntfCast<IValueMsg>(msg)->Value().AsInteger(); }

// --- against a file and in memory ----------------------------------------------

class HostServiceOn : public ::testing::TestWithParam<bool> {
 protected:
  // Runs twice for each test, once in memory and once on a file. WireRoundTrip sends commands,
  // answers and failures through serialization, which is why failures arrive as ZtError here and
  // unchanged in HostService.
  void SetUp() override {
    RegisterTestCommands();
    THostOptions options;
    if (GetParam()) options.DatabaseFile = fFolder.File("host.sqlite");
    options.WireRoundTrip = true;
    fHost = std::make_unique<testing::THostFixtureBase>(options);
    THostFixture::LoadText(Host(), kNameSchema);
    fService = Host().NewService();
  }
  // The host is destroyed here, before the folder member, so the database file is let go before
  // its folder is.
  void TearDown() override {
    fService.Reset();
    fHost.reset();
  }
  THost& Host() { return fHost->Host(); }
  MsgPtr Execute(const CmdPtr& cmd, const TMaybe<TSessionConnectionItem>& connection) {
    return fService->Execute(cmd.get(), connection);
  }

  TTempFolder fFolder;
  std::unique_ptr<testing::THostFixtureBase> fHost;
  IPtr<IService> fService;
};

TEST_P(HostServiceOn, RunsCommandsAndBatchesInTheConnectionsSession) {
  const auto c = Connection();
  EXPECT_EQ(ValueOf(Execute(TInsertNameCmd::New(u"one"), c)), 1);
  const MsgPtr batch =
      Execute(CmdPtr(TBatchCmd::New({TInsertNameCmd::New(u"two"), TInsertNameCmd::New(u"three"), TCountCmd::New()})),
              c);
  const IPtr<IBatchMsg> answers = IntfCast<IBatchMsg>(batch);
  ASSERT_EQ(answers->Items().GetCount(), 3);
  // The answers come in the order of the commands, so index 2 is the count: one from the first
  // call plus two and three from the batch.
  EXPECT_EQ(ValueOf(answers->Items()[2]), 3);
  // Another session sees what was committed.
  EXPECT_EQ(ValueOf(Execute(TCountCmd::New(), Connection())), 3);
  // The two sessions are the one of c, which served both earlier calls, and the one made for the
  // count just above.
  EXPECT_EQ(Host().SessionCount(), 2);
  if (GetParam()) {
    EXPECT_TRUE(std::filesystem::exists(fFolder.Path() + "/host.sqlite"));
  }
}

TEST_P(HostServiceOn, RollsBackWhatAFailingCallBegan) {
  // The connection is reused throughout, so each step sees the state the last one left. The counts
  // run 0 after the rolled back batch, 1 after the name c is inserted on its own, 2 with d inside
  // the open transaction, and 1 again after the rollback.
  const auto c = Connection();
  // Begun and failed in one call: nothing stays, no transaction stays open.
  const CmdPtr failing(
      TBatchCmd::New({TBeginCmd::New(), TInsertNameCmd::New(u"a"), TInsertNameCmd::New(u"b", true)}));
  EXPECT_THROW(Execute(failing, c), ZtError) << "the wire turns the failure into a framework error";
  EXPECT_EQ(ValueOf(Execute(TCountCmd::New(), c)), 0);
  EXPECT_FALSE(Host().Session(c)->DBConnection().InTransaction());

  // Without a transaction the insert commits on its own before the failure.
  EXPECT_ANY_THROW(Execute(TInsertNameCmd::New(u"c", true), c));
  EXPECT_EQ(ValueOf(Execute(TCountCmd::New(), c)), 1);

  // A transaction the client began earlier stays for the client to end.
  Execute(TBeginCmd::New(), c);
  EXPECT_ANY_THROW(Execute(TInsertNameCmd::New(u"d", true), c));
  EXPECT_TRUE(Host().Session(c)->DBConnection().InTransaction());
  EXPECT_EQ(ValueOf(Execute(TCountCmd::New(), c)), 2);
  Host().Session(c)->DBConnection().Rollback();
  EXPECT_EQ(ValueOf(Execute(TCountCmd::New(), c)), 1);
}

TEST_P(HostServiceOn, ForeignFailuresCrossTheWireAsFrameworkErrors) {
  const struct {
    bool Standard;
    const char* Message;
  } cases[] = {{true, "disk on fire"}, {false, ""}};
  for (const auto& c : cases) {
    try {
      Execute(TForeignFailureCmd::New(c.Standard), Connection());
      ADD_FAILURE() << "no failure";
    } catch (const ZtError& e) {
      EXPECT_NE(StringToUtf8(e.Message()).find(c.Message), std::string::npos) << StringToUtf8(e.Message());
      // An int brings no text of its own, yet the error made from it must still say something.
      EXPECT_FALSE(e.Message().empty());
    } catch (...) {
      ADD_FAILURE() << "the failure did not cross the wire as a framework error";
    }
  }
}

// Inserts one name through a session directly (not through the service).
void InsertName(THostSession& session, const String& name) {
  // Goes past the service, so a failure or an open transaction here is left to the test and not
  // rolled back by a service call.
  const TZtCachedSQLCommand insert = session.GetCommand(
      u"I", []() { return TPair<String, bool>(u"INSERT INTO T (NAME) VALUES (:NAME)", false); });
  TZtInputRowBuffer params;
  params.NewStrData(u"NAME", name);
  insert.fSecond->Insert(&params);
}

Integer CountNames(THostSession& session) {
  return session
      .GetCommand(u"C", []() { return TPair<String, bool>(u"SELECT NAME FROM T", false); })
      .fSecond->GetObjectCount();
}

// Milliseconds `fn` took.
template <class F>
Int64 Took(F&& fn) {
  const auto start = std::chrono::steady_clock::now();
  fn();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

TEST_P(HostServiceOn, WritersWaitForEachOtherAndReadersForNobody) {
  const IPtr<THostSession> a = Host().Session(Connection(TGUID::Parse("{00000000-0000-0000-0000-0000000000A1}")));
  const IPtr<THostSession> b = Host().Session(Connection(TGUID::Parse("{00000000-0000-0000-0000-0000000000B1}")));
  a->GetConnection()->StartTransaction(taReadCommited);
  InsertName(*a, u"a");

  // A reader sees what was committed, at once.
  Integer seen = -1;
  EXPECT_LT(Took([&] {
              std::thread([&] {
                try {
                  seen = CountNames(*b);
                } catch (const Exception&) {
                }
              }).join();
            }),
            1000);
  EXPECT_EQ(seen, 0);

  // A writer waits until the other commits, then goes on.
  std::string failure;
  // StartTransaction is where this thread waits, since it asks for the write lock at once; the
  // next test shows it failing at that point. The count and the insert then run after the other
  // session's commit, and reading before writing does not get in the way.
  std::thread writer([&] {
    try {
      b->GetConnection()->StartTransaction(taReadCommited);
      CountNames(*b);
      InsertName(*b, u"b");
      b->GetConnection()->Commit();
    } catch (const Exception& e) {
      // Checked only after join, so the main thread does not read the string while this one may
      // write it.
      failure = StringToUtf8(e.Message());
      b->DBConnection().RollbackQuietly();
    }
  });
  // Without the pause the commit could come before the writer starts, and no waiting would be
  // tested.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  a->GetConnection()->Commit();
  writer.join();
  EXPECT_EQ(failure, "");
  EXPECT_EQ(CountNames(*a), 2);
}

TEST_P(HostServiceOn, AWriterThatWaitedTooLongIsToldSo) {
  // The busy timeout belongs to the host's options, so this test needs a host of its own, with its
  // own file next to the fixture's.
  THostOptions options;
  if (GetParam()) options.DatabaseFile = fFolder.File("busy.sqlite");
  options.BusyTimeout = 150;
  testing::THostFixtureBase other(options);
  THostFixture::LoadText(other.Host(), kNameSchema);
  const IPtr<THostSession> a = other.Host().Session(Connection(TGUID::Parse("{00000000-0000-0000-0000-0000000000A1}")));
  const IPtr<THostSession> b = other.Host().Session(Connection(TGUID::Parse("{00000000-0000-0000-0000-0000000000B1}")));
  // Holds the write lock until the rollback at the end, so both writes below run into it.
  a->GetConnection()->StartTransaction(taSerializable);
  InsertName(*a, u"a");
  const struct {
    const char* What;
    std::function<void()> Fn;
  } writes[] = {
      {"a statement of its own", [&] { InsertName(*b, u"b"); }},
      {"a transaction", [&] { b->GetConnection()->StartTransaction(taReadCommited); }},
  };
  for (const auto& w : writes) {
    std::string message;
    const Int64 ms = Took([&] {
      std::thread([&] {
        try {
          w.Fn();
        } catch (const EHostSQLite& e) {
          message = StringToUtf8(e.Message());
        }
      }).join();
    });
    // The bound of 140 instead of 150 leaves room for timer rounding; the message must name the
    // timeout that was set.
    EXPECT_GE(ms, 140) << w.What;
    EXPECT_NE(message.find("busy timeout (150 ms)"), std::string::npos) << w.What << ": " << message;
  }
  // The StartTransaction that failed must not leave the session believing it is in a transaction.
  EXPECT_FALSE(b->DBConnection().InTransaction());
  a->GetConnection()->Rollback();
}

INSTANTIATE_TEST_SUITE_P(Database, HostServiceOn, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "File" : "Memory"; });

// --- sessions and contexts ----------------------------------------------------------

class HostService : public ::testing::Test {
 protected:
  // Record is on for the tests that count calls. There is no wire round trip, so exceptions reach
  // the test with their own types.
  void SetUp() override {
    RegisterTestCommands();
    THostOptions options;
    options.Record = true;
    fHost = std::make_unique<testing::THostFixtureBase>(options);
    THostFixture::LoadText(Host(), kNameSchema);
  }
  THost& Host() { return fHost->Host(); }
  std::unique_ptr<testing::THostFixtureBase> fHost;
};

TEST_F(HostService, FailuresPassUnchangedWithoutTheWire) {
  const IPtr<IService> service = Host().NewService();
  // The temporary command lives until the end of the whole expression, so the plain pointer handed
  // to Execute stays good for the call.
  EXPECT_THROW(service->Execute(TInsertNameCmd::New(u"x", true).get(), Connection()), TError);
  EXPECT_THROW(service->Execute(nullptr, Connection()), EHost);
}

TEST_F(HostService, SessionsFollowTheSessionIdAndEndWhenReleased) {
  const IPtr<IService> service = Host().NewService();
  const auto a = Connection(TGUID::Parse("{00000000-0000-0000-0000-00000000000A}"));
  const auto b = Connection();
  // Sessions are compared by address: the same item finds the same session, while another item or
  // none at all finds a different one.
  EXPECT_EQ(Host().Session(a).get(), Host().Session(a).get());
  EXPECT_NE(Host().Session(a).get(), Host().Session(b).get());
  EXPECT_NE(Host().Session(a).get(), Host().Session(Maybe::Nothing<TSessionConnectionItem>()).get());

  // The connection item tells who is connected.
  const IPtr<IConnectionItem> item = Host().Session(a)->GetConnectionItem();
  ASSERT_TRUE(item);
  EXPECT_EQ(item->GetSessionConnectionItem(), a.fValue);
  EXPECT_EQ(item->GetLoginUserName(), u"HOST");
  EXPECT_FALSE(item->GetClientInfo()->GetUserName().empty());
  EXPECT_FALSE(Host().Session(Maybe::Nothing<TSessionConnectionItem>())->GetConnectionItem());

  // Keeping the old session alive matters: if it were freed, the new one could land at the same
  // address and the comparison would fail.
  const IPtr<THostSession> before = Host().Session(a);
  service->Execute(CmdPtr(TReleaseSessionCmd::New()).get(), a);
  EXPECT_NE(Host().Session(a).get(), before.get());
  EXPECT_EQ(Host().CountCalls(u"Host.ReleaseSession"), 1);
}

TEST_F(HostService, ContextsShareTheSessionAndItsLoadedKeys) {
  const auto c = Connection();
  const IPtr<IContext> context(NewObject<THostContext>(&Host(), c, nullptr));
  EXPECT_TRUE(context->GetEnv()->Apply(u"X").IsEmpty());
  const IPtr<IContext> inner = context->WithEnv(New::Value(u"X", Variant(7)).get());
  EXPECT_EQ(inner->GetEnv()->Apply(u"X").AsInteger(), 7);
  EXPECT_EQ(inner->GetSession().get(), context->GetSession().get());
  // The key is added after inner was made and is still seen by it, so the contexts share one list
  // of keys and hold no copies.
  context->GetLoadedKeys()->Add(u"K1");
  EXPECT_TRUE(inner->GetLoadedKeys()->Contains(u"K1"));
  EXPECT_FALSE(inner->GetLoadedKeys()->Contains(u"K2"));
  // The session's application context reaches the host's services.
  const IPtr<IInterface> appContext = context->GetSession()->GetApplicationContext();
  EXPECT_TRUE(IntfCast<IZtAppServerLocksACe>(appContext)->GetLocks());
}

TEST_F(HostService, CommandCacheKeepsAllButVolatileAndBusyCommands) {
  const IPtr<THostSession> session = Host().Session(Connection());
  Integer built = 0;
  auto builder = [&built](bool isVolatile) {
    return TZtSQLBuilder([&built, isVolatile]() {
      ++built;
      return TPair<String, bool>(u"SELECT NAME FROM T", isVolatile);
    });
  };
  const TZtCachedSQLCommand first = session->GetCommand(u"K", builder(false));
  const TZtCachedSQLCommand again = session->GetCommand(u"K", builder(false));
  EXPECT_FALSE(first.fFirst);
  EXPECT_EQ(first.fSecond.get(), again.fSecond.get());
  // The second request ran no builder. The volatile key runs its builder each time, which makes 1
  // + 2 = 3 below.
  EXPECT_EQ(built, 1);
  EXPECT_EQ(first.fSecond->GetSQL(), u"SELECT NAME FROM T");

  const TZtCachedSQLCommand v1 = session->GetCommand(u"V", builder(true));
  const TZtCachedSQLCommand v2 = session->GetCommand(u"V", builder(true));
  EXPECT_TRUE(v1.fFirst);
  EXPECT_NE(v1.fSecond.get(), v2.fSecond.get());
  EXPECT_EQ(built, 3);

  // A held command is not handed out again while it is held.
  const String hold = session->HoldCommand(u"K", TGUID(), 5, Maybe::Just(String(u"ID")), first);
  EXPECT_FALSE(hold.empty());
  EXPECT_EQ(session->GetHoldCommand(hold).SQLCommand.fSecond.get(), first.fSecond.get());
  EXPECT_EQ(session->GetHoldCommand(hold).Code, 5);
  // The held command is busy, so the same key gets another one. After the release the held one is
  // handed out again, not this substitute.
  EXPECT_NE(session->GetCommand(u"K", builder(false)).fSecond.get(), first.fSecond.get());
  session->ReleaseHoldCommand(hold);
  // A hold that is gone answers with an empty command and does not raise.
  EXPECT_FALSE(session->GetHoldCommand(hold).SQLCommand.fSecond);
  EXPECT_EQ(session->GetCommand(u"K", builder(false)).fSecond.get(), first.fSecond.get());
  EXPECT_EQ(session->HeldCommandCount(), 0);
}

TEST_F(HostService, SessionServices) {
  const IPtr<THostSession> session = Host().Session(Connection());
  const String a = session->CreateOID(TGUID());
  const String b = session->CreateOID(TGUID());
  EXPECT_EQ(a.size(), 10u);
  EXPECT_NE(a, b);
  EXPECT_EQ(a.substr(8), u"01");
  EXPECT_EQ(session->GetConnection()->GetDBVersion(), u"1");
  session->GetConnection()->SetClientIdentifier(u"client 7");
  EXPECT_EQ(session->DBConnection().ClientIdentifier(), u"client 7");
  session->SetRunningTests(true);
  session->RunningTestsStarted();
  EXPECT_TRUE(session->RunningTests());
  EXPECT_EQ(session->RunningTestsStartedCount(), 1);
  // A database that cannot be opened comes back as a message, not as an exception.
  EXPECT_EQ(session->TestConnection(u"/nonexistent/folder/x.sqlite").empty(), false);
  EXPECT_NE(session->TestConnection(u"/nonexistent/folder/x.sqlite"), u"OK");
  // Nothing opened the file read only: it was not made.
  EXPECT_FALSE(std::filesystem::exists("/nonexistent/folder/x.sqlite"));
}

TEST(HostIds, TwoHostsOnOneFileAndRollbacksNeverRepeatAnId) {
  TTempFolder folder;
  THostOptions options;
  options.DatabaseFile = folder.File("ids.sqlite");
  // An id taken behind the other host's write lock would wait this long:
  // the ids below must come in a tenth of it, which leaves a busy machine's
  // writes to the file (each id is committed) room to spare.
  options.BusyTimeout = 60000;
  std::set<String> ids;
  const auto take = [&ids](THostSession& session) {
    const String id = session.CreateOID(TGUID());
    EXPECT_TRUE(ids.insert(id).second) << "again: " << StringToUtf8(id);
    return id;
  };
  {
    // The block destroys this host before two others open the same file, so the later ids show
    // that what was taken is remembered in the file although the transaction was rolled back.
    testing::THostFixtureBase first(options);
    THostFixture::LoadText(first.Host(), kNameSchema);
    // Ids taken inside a transaction that is rolled back stay taken.
    const IPtr<THostSession> s = first.Host().Session(Connection());
    s->GetConnection()->StartTransaction(taReadCommited);
    take(*s);
    InsertName(*s, u"x");
    take(*s);
    s->GetConnection()->Rollback();
  }
  testing::THostFixtureBase one(options), two(options);
  const IPtr<THostSession> a = one.Host().Session(Connection());
  const IPtr<THostSession> b = two.Host().Session(Connection());
  // Taking turns would show a repeat at once if either host counted from a number of its own.
  for (int i = 0; i < 20; ++i) {
    take(*a);
    take(*b);
  }
  // While one host's transaction holds the write lock, the other (and the
  // same session) still gets ids at once.
  a->GetConnection()->StartTransaction(taReadCommited);
  InsertName(*a, u"y");
  // The limit is 60000 / 10 = 6000 ms. The thread is joined before the block ends, so the set of
  // ids is used by one thread at a time.
  EXPECT_LT(Took([&] {
              take(*a);
              std::thread([&] { take(*b); }).join();
            }),
            options.BusyTimeout / 10);
  a->GetConnection()->Commit();
  // Two from the host that was closed, 20 rounds of two, and two during the open transaction: 2 +
  // 40 + 2 = 44.
  EXPECT_EQ(ids.size(), 44u);
}

TEST_F(HostService, TransactionsRefuseWhatDoesNotFit) {
  const auto connection = Connection();
  IPtr<IZtDBConnection> c = Host().Session(connection)->GetConnection();
  // Ending a transaction that was not begun is an error, and so is beginning a second one inside
  // the first, even of another kind.
  EXPECT_THROW(c->Commit(), EHost);
  EXPECT_THROW(c->Rollback(), EHost);
  c->StartTransaction(taReadCommitedReadonly);
  EXPECT_THROW(c->StartTransaction(taReadCommited), EHost);
  // A read-only transaction refuses writes.
  TZtInputRowBuffer params;
  params.NewStrData(u"NAME", u"x");
  const TZtCachedSQLCommand insert = Host().Session(connection)->GetCommand(
      u"I", []() { return TPair<String, bool>(u"INSERT INTO T (NAME) VALUES (:NAME)", false); });
  // The refusal ends with the transaction: after the commit the same prepared command inserts
  // normally, so its failure left nothing behind in it.
  EXPECT_THROW(insert.fSecond->Insert(&params), EHostSQLite);
  c->Commit();
  insert.fSecond->Insert(&params);
  EXPECT_FALSE(c->InTransaction());
}

TEST_F(HostService, DatabasesOfConnections) {
  const TGUID id = TGUID::Parse("{11111111-2222-3333-4444-555555555555}");
  const IPtr<THostSession> creator = Host().Session(Connection());
  creator->CreateDatabase(id);
  EXPECT_THROW(creator->CreateDatabase(id), EHost);
  // A session of that connection works in the new (empty) database.
  const auto c = Connection(id);
  const IPtr<THostSession> user = Host().Session(c);
  EXPECT_EQ(&user->Database(), &Host().DatabaseFor(id));
  EXPECT_NE(&user->Database(), &Host().Database());
  EXPECT_THROW(creator->DropDatabase(id), EHost) << "in use";
  // The database counts as in use while the host has a session on it. Releasing that session is
  // enough, although the variable user still refers to it.
  Host().ReleaseSession(c);
  creator->DropDatabase(id);
  EXPECT_FALSE(Host().HasDatabase(id));
  EXPECT_THROW(creator->DropDatabase(id), EHost);
}

// --- pool, factory and the context's services ---------------------------------------

TEST(HostServices, PoolHandsOutUpToItsSizeAndTakesBackItsOwn) {
  THostOptions options;
  // With one place in the pool, the second Acquire already finds it empty and returns null; it
  // neither waits nor raises.
  options.PoolSize = 1;
  options.Record = true;
  testing::THostFixtureBase f(options);
  const IPtr<IZtServicePool> pool = IntfCast<IZtServicePoolACe>(f.Context())->GetPool();
  const IPtr<IService> first = pool->Acquire();
  ASSERT_TRUE(first);
  EXPECT_FALSE(pool->Acquire());
  // Made by the host and not by the pool. Release can tell it from the pool's own service and
  // records it as other.
  const IPtr<IService> other = f.Host().NewService();
  pool->Release(other.get());
  EXPECT_EQ(f.Host().CountCalls(u"Pool.Release other"), 1);
  pool->Release(first.get());
  EXPECT_EQ(pool->Acquire().get(), first.get());
}

TEST(HostServices, FactoryMakesTheHostsClasses) {
  testing::THostFixtureBase f;
  const IPtr<IZtObjectFactoryACe> factory = IntfCast<IZtObjectFactoryACe>(f.Context());
  EXPECT_TRUE(IntfCast<IService>(factory->CreateObject(CLSID_ZtBackendService)));
  EXPECT_TRUE(IntfCast<IZtComStorage>(factory->CreateObject(CLSID_ZtLocalStorage)));
  EXPECT_TRUE(IntfCast<IZtRemoteStorage>(factory->CreateObject(CLSID_ZtRemoteStorage)));
  EXPECT_TRUE(IntfCast<IZtComServerLock>(factory->CreateObject(CLSID_ZtServerLock)));
  const TGUID custom = TGUID::Parse("{ABCDEF00-0000-0000-0000-000000000001}");
  // An id without a registered maker is refused; the same id works after RegisterClass. The maker
  // refers to f, which outlives its use here.
  EXPECT_THROW(factory->CreateObject(custom), EHost);
  f.Host().RegisterClass(custom, [&f]() { return IPtr<IInterface>(f.Host().NewServerLock()); });
  EXPECT_TRUE(IntfCast<IZtComServerLock>(factory->CreateObject(custom)));
  // The local-storage extension offers a provider of storages.
  const IPtr<IZtLocalStorageProvider> provider = IntfCast<IZtLocalStorageACe>(f.Context())->GetProvider();
  ASSERT_TRUE(provider);
  EXPECT_TRUE(provider->GetStorage());
}

TEST(HostServices, WithoutAProviderTheExtensionOffersNone) {
  THostOptions options;
  // The extension is still found in the context; only its provider is missing, so callers must
  // check for null.
  options.LocalStorageProvider = false;
  testing::THostFixtureBase f(options);
  EXPECT_FALSE(IntfCast<IZtLocalStorageACe>(f.Context())->GetProvider());
}

TEST(HostServices, DestroyingTheHostTakesItsServicesOut) {
  // The context is made apart from the host, so it can still be asked for services after the host
  // is destroyed.
  const IPtr<IZtApplicationContext> context = ZtNewApplicationContext(ZtTopContext().get());
  {
    THost host(THostOptions(), context.get());
    EXPECT_TRUE(ContextQuery<IZtServicePoolACe>(context.get()));
    // One host per context.
    EXPECT_ANY_THROW(THost(THostOptions(), context.get()));
  }
  EXPECT_FALSE(ContextQuery<IZtServicePoolACe>(context.get()));
  EXPECT_FALSE(ContextQuery<IZtObjectFactoryACe>(context.get()));
  THost again(THostOptions(), context.get());
  EXPECT_TRUE(ContextQuery<IZtObjectFactoryACe>(context.get()));
}

}  // namespace
}  // namespace zt::host
