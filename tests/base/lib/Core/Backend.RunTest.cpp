// The backend service runner against the host stand-in: nil, one and many
// operations, failures, the factory fallback and the profiled calls.
#include <gtest/gtest.h>

#include "HostTesting.h"
#include "base/lib/Core/BusinessObjectStubs.h"
#include "base/lib/Core/Backend.Run.h"
#include "zt/profilere/iProfiler.h"
#include "zt/zrl/uAppContext.h"

namespace zt {
namespace {

using host::THost;
using host::THostOptions;

// Answers its value (or raises it, when asked).
class TEchoCmd : public TCmd {
  // The second argument is the name the command goes by in the recorded calls and in the profiler,
  // and it is not the C++ class name. The expected texts below depend on it.
  ZT_BACKEND_CLASS(TEchoCmd, u"TRunTestEchoCmd")
 public:
  static CmdPtr New(Integer value, bool raise = false) {
    auto* cmd = NewObject<TEchoCmd>();
    // The smart pointer takes hold of the object before the fields are set through the raw
    // pointer.
    CmdPtr result(static_cast<ICmd*>(cmd));
    cmd->fValue = value;
    cmd->fRaise = raise;
    return result;
  }
  MsgPtr Run(IContext*) override {
    if (fRaise) throw TError(u"echo failed");
    return MsgPtr(TValueMsg::New(Variant(fValue)));
  }

 private:
  Integer fValue = 0;
  bool fRaise = false;
};

// The handler multiplies by ten, so a result shows that both steps ran: Echo(4) gives 40, while
// the command alone answers 4.
TOp<Integer> Echo(Integer value, bool raise = false) {
  return TOp<Integer>(TEchoCmd::New(value, raise), TFuncRef<MsgPtr, Integer>([](const MsgPtr& msg) {
                        return IntfCast<IValueMsg>(msg)->Value().AsInteger() * 10;
                      }));
}

// The backend profiling area, recording its calls.
class TRecordingProfiler : public TInterfacedObject, public virtual IZtProfiler {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtProfiler)
  void EnterProc(StringView c, StringView m, IZtMethodData*) override { Calls.push_back(u"Enter " + String(c) + u"." + String(m)); }
  // Only the overloads taking a method name are recorded. A call by number leaves no trace in
  // Calls.
  void EnterProc(StringView, Integer, IZtMethodData*) override {}
  void ExitProc(StringView c, StringView m, IZtMethodData*) override { Calls.push_back(u"Exit " + String(c) + u"." + String(m)); }
  void ExitProc(StringView, Integer, IZtMethodData*) override {}
  bool GetEnabled() override { return true; }
  String GetArea() override { return u"BND"; }
  IPtr<IZtMethodData> NewMethodData(const std::vector<String>&, const TVarRecs&) override { return nullptr; }
  IPtr<IZtProfilerOwner> GetOwner() override { return nullptr; }
  std::vector<String> Calls;
};

// Answers null for an area, so that of all the areas only the backend one has a profiler and can
// record calls.
#define ZT_NO_AREA(Name) \
  IPtr<IZtProfiler> Name() override { return nullptr; }

class TProfilerACe : public TZtApplicationContextExtension, public virtual IZtProfilerACe {
 public:
  ZT_INTERFACE_TABLE(TZtApplicationContextExtension, IZtProfilerACe)
  explicit TProfilerACe(IPtr<IZtProfiler> backend) : fBackend(std::move(backend)) {}
  ZT_NO_AREA(GetBOProfiler)
  ZT_NO_AREA(GetPSAProfiler)
  ZT_NO_AREA(GetSCRProfiler)
  ZT_NO_AREA(GetTCPProfiler)
  ZT_NO_AREA(GetRollProfiler)
  ZT_NO_AREA(GetPCHProfiler)
  ZT_NO_AREA(GetSRVProfiler)
  ZT_NO_AREA(GetALAProfiler)
  ZT_NO_AREA(GetSITEProfiler)
  ZT_NO_AREA(GetSGProfiler)
  ZT_NO_AREA(GetEProfiler)
  ZT_NO_AREA(GetUFProfiler)
  ZT_NO_AREA(GetStoreClosingProfiler)
  ZT_NO_AREA(GetRestoreConnectionProfiler)
  ZT_NO_AREA(GetUpdateConnectionProfiler)
  ZT_NO_AREA(GetFrameProfiler)
  ZT_NO_AREA(GetShellProfiler)
  ZT_NO_AREA(GetCRPProfiler)
  ZT_NO_AREA(GetSCMProfiler)
  ZT_NO_AREA(GetUserInteractionProfiler)
  ZT_NO_AREA(GetAutoServerTaskProfiler)
  ZT_NO_AREA(GetServiceManagerProfiler)
  ZT_NO_AREA(GetCPNTProfiler)
  ZT_NO_AREA(GetDataSetProfiler)
  ZT_NO_AREA(GetDataProtectionProfiler)
  ZT_NO_AREA(GetDynamicSQLProfiler)
  ZT_NO_AREA(GetCacheProfiler)
  ZT_NO_AREA(GetWebAPIProfiler)
  IPtr<IZtProfiler> GetBackendProfiler() override { return fBackend; }

 private:
  IPtr<IZtProfiler> fBackend;
};

// Each test starts its own host, because pool size and profiling differ between them. Context()
// needs a Start before it, as fHost is null until then.
class RunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // This runs before every test. Registering the same class again is harmless, since a name that
    // is taken keeps its first class.
    TCmd::Register({CmdClassOf<TEchoCmd>()});
    Run::ClearThreadState();
  }
  void TearDown() override {
    // The pool kept for this thread comes from the host, so it is let go while the host still
    // exists.
    Run::ClearThreadState();
    fHost.reset();
  }
  // Replaces the host of an earlier call, so a reference returned before is no longer valid after
  // the next Start.
  THost& Start(Integer poolSize = 8, bool profiled = false) {
    THostOptions options;
    options.PoolSize = poolSize;
    options.Record = true;
    fHost = std::make_unique<host::testing::THostFixtureBase>(options);
    if (profiled) {
      fProfiler = IPtr<TRecordingProfiler>(NewObject<TRecordingProfiler>());
      IPtr<IInterface> ace(static_cast<IZtProfilerACe*>(NewObject<TProfilerACe>(IPtr<IZtProfiler>(fProfiler))));
      // The extension is registered under the interface's own id, which is how it can be found
      // again from the context.
      IntfCast<IZtApplicationContextInternals>(fHost->Context())->RegisterExtension(IZtProfilerACe::IID, ace.get());
    }
    return fHost->Host();
  }
  IZtApplicationContext* Context() { return fHost->Context().get(); }

  std::unique_ptr<host::testing::THostFixtureBase> fHost;
  IPtr<TRecordingProfiler> fProfiler;
  const TMaybe<TSessionConnectionItem> fConnection =
      Maybe::Just(TSessionConnectionItem::Create(TGUID(), false, u"", u"", false));
};

TEST_F(RunTest, ANilCommandAsksNothing) {
  THost& host = Start();
  // No command means a null answer, and the empty call list shows that not even the pool was asked
  // for a service.
  EXPECT_FALSE(Run::Cmd(Context(), fConnection, nullptr));
  EXPECT_TRUE(host.Calls().empty());
}

TEST_F(RunTest, OperationsGoAsOneCommandOrOneBatch) {
  const struct {
    // No operation sends nothing, a single one goes as it is, and several are wrapped into one
    // TBatchCmd. Three operations therefore still cost one call of the service.
    Integer Count;
    const char16_t* Sent;  // the one command the service gets, if any
  } cases[] = {{0, nullptr}, {1, u"Service.Execute TRunTestEchoCmd"}, {3, u"Service.Execute TBatchCmd"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Count);
    THost& host = Start();
    std::vector<TOp<Integer>> ops;
    // The operations carry 1, 2 and 3 and must give 10, 20 and 30 in that order, so answers handed
    // to the wrong handlers would be noticed.
    for (Integer i = 0; i < c.Count; ++i) ops.push_back(Echo(i + 1));
    const TVec<Integer> results = Run::Ops<Integer>(Context(), fConnection, TVec<TOp<Integer>>::FromArray(ops));
    ASSERT_EQ(results.GetCount(), c.Count);
    for (Integer i = 0; i < c.Count; ++i) EXPECT_EQ(results[i], (i + 1) * 10) << "answer j to handler j";
    std::vector<String> executed;
    // The host records the traffic of the pool as well, so only the executions are picked out for
    // the comparison.
    for (const String& call : host.Calls())
      if (call.rfind(u"Service.Execute", 0) == 0) executed.push_back(call);
    if (c.Sent) {
      EXPECT_EQ(executed, std::vector<String>{c.Sent});
    } else {
      EXPECT_TRUE(executed.empty());
    }
    EXPECT_EQ(host.CountCalls(u"Pool.Acquire"), host.CountCalls(u"Pool.Release"));
    // The next round starts a new host. Without this the thread would still hold the pool of the
    // old one.
    Run::ClearThreadState();
  }
  Start();
  EXPECT_EQ(Run::Op<Integer>(Context(), fConnection, Echo(4)), 40);
  // This overload of Op returns nothing, so the handler has to leave its mark in seen: Echo(5)
  // yields 50, which Map passes to the lambda.
  Integer seen = 0;
  Run::Op(Context(), fConnection, Op::Map(Echo(5), [&seen](const Integer& v) {
            seen = v;
            return TVoid{};
          }));
  EXPECT_EQ(seen, 50);
}

TEST_F(RunTest, AFailurePassesAfterTheServiceWentBackAndTheCallWasMeasured) {
  THost& host = Start(8, true);
  EXPECT_THROW(Run::Op<Integer>(Context(), fConnection, Echo(1, true)), TError);
  EXPECT_EQ(host.CountCalls(u"Pool.Acquire"), 1);
  EXPECT_EQ(host.CountCalls(u"Pool.Release"), 1);
  // The Exit entry is there although the command raised, so an exception does not leave the
  // measurement open.
  EXPECT_EQ(fProfiler->Calls,
            (std::vector<String>{u"Enter Run.TRunTestEchoCmd", u"Exit Run.TRunTestEchoCmd"}));
  // A handler's failure too.
  const TOp<Integer> failingHandler(TEchoCmd::New(1), TFuncRef<MsgPtr, Integer>([](const MsgPtr&) -> Integer {
                                      throw TError(u"handler failed");
                                    }));
  EXPECT_THROW(Run::Op<Integer>(Context(), fConnection, failingHandler), TError);
  // This time the service had answered and only the handler failed; the service still went back,
  // which makes the second release.
  EXPECT_EQ(host.CountCalls(u"Pool.Release"), 2);
}

TEST_F(RunTest, WithoutAPooledServiceTheFactoryMakesOne) {
  // A pool of size 0 has no service to give, which forces the runner to turn to the factory.
  THost& host = Start(0);
  EXPECT_EQ(Run::Op<Integer>(Context(), fConnection, Echo(2)), 20);
  const std::vector<String> calls = host.Calls();
  // Gives the position of the first matching call. The comparisons below use it to state the
  // order: an acquire that yields nothing, the creation, the execution and then the release.
  const auto at = [&](const String& s) { return std::find(calls.begin(), calls.end(), s) - calls.begin(); };
  const String create = u"Factory.CreateObject {367F14E9-D501-4398-8A7A-359A269A6ED5}";
  EXPECT_LT(at(u"Pool.Acquire nothing"), at(create));
  EXPECT_LT(at(create), at(u"Service.Execute TRunTestEchoCmd"));
  EXPECT_LT(at(u"Service.Execute TRunTestEchoCmd"), at(u"Pool.Release other")) << "released all the same";
}

TEST_F(RunTest, UnmeasuredWithoutTheProfilerAndThePoolIsKeptPerThread) {
  THost& host = Start();
  Run::Op<Integer>(Context(), fConnection, Echo(1));
  Run::Op<Integer>(Context(), fConnection, Echo(2));
  EXPECT_EQ(host.CountCalls(u"ServicePoolACe.GetPool"), 1) << "the thread keeps its pool";
  std::thread other([&] {
    Run::Op<Integer>(Context(), fConnection, Echo(3));
    // Clears the state of this thread, not of the test's main one, before the thread ends.
    Run::ClearThreadState();
  });
  // The join comes before the count, so the other thread's request is already recorded. Its pool
  // is the second one asked for, after the one shared by both calls above.
  other.join();
  EXPECT_EQ(host.CountCalls(u"ServicePoolACe.GetPool"), 2);
}

// An object space that only knows its context and connection.
class TSpace : public botest::TStubObjectSpace {
 public:
  // The rest comes from the stub, as the runner's overloads for an object space take the context
  // and the connection from it.
  TSpace(IPtr<IZtApplicationContext> context, IPtr<IConnectionItem> connection)
      : fContext(std::move(context)), fConnection(std::move(connection)) {}
  IPtr<IConnectionItem> GetConnection() override { return fConnection; }
  IPtr<IZtApplicationContext> GetAppContext() override { return fContext; }

 private:
  IPtr<IZtApplicationContext> fContext;
  IPtr<IConnectionItem> fConnection;
};

TEST_F(RunTest, TheObjectSpaceGivesContextAndConnection) {
  THost& host = Start();
  // Kept in a variable because its session id is compared with the recorded calls at the end.
  const TSessionConnectionItem item = TSessionConnectionItem::Create(TGUID(), false, u"", u"", false);
  const IPtr<IZtObjectSpace> space(NewObject<TSpace>(
      fHost->Context(), IPtr<IConnectionItem>(NewObject<host::THostConnectionItem>(item, u"x"))));
  EXPECT_EQ(Run::Op<Integer>(space.get(), Echo(3)), 30);
  EXPECT_EQ(IntfCast<IValueMsg>(Run::Cmd(space.get(), TEchoCmd::New(4).get()))->Value().AsInteger(), 4);
  Run::Ops(space.get(), {Op::Void(Echo(1)), Op::Void(Echo(2))});
  EXPECT_EQ(host.CountCalls(u"Service.Execute TBatchCmd"), 1);
  // Every call ran in the session of the object space's connection.
  EXPECT_EQ(host.CountCalls(u"Host.NewSession"), 1);
  // The count for this session id equals the count of all new sessions, so the one session that
  // was opened belongs to this connection and served all three calls.
  EXPECT_EQ(host.CountCalls(u"Host.NewSession " + item.SessionID.ToString()), 1);
}

TEST_F(RunTest, AContextWithoutThePoolFails) {
  const IPtr<IZtApplicationContext> bare = ZtNewApplicationContext(nullptr);
  // The bare context does not offer the interface of the pool, so the failure is a failed
  // interface cast and not a null answer.
  EXPECT_THROW(Run::Cmd(bare.get(), fConnection, TEchoCmd::New(1).get()), EIntfCastError);
}

}  // namespace
}  // namespace zt
