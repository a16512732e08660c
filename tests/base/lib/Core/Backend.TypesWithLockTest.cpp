// Commands under a named command lock of the application server: one run
// per lock id at a time, the others skipped at once, and the lock always
// given back.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "HostTesting.h"
#include "base/lib/Core/Backend.Types.h"
#include "base/lib/Core/iServerLocks.h"
#include "zt/zrl/iZRLSystem.h"

namespace zt {
namespace {

// A gate the test opens: a command waits at it after saying it got there.
struct TGate {
  std::mutex Lock;
  std::condition_variable Changed;
  bool Arrived = false;
  bool Open = false;

  void Arrive() {
    std::unique_lock lk(Lock);
    Arrived = true;
    Changed.notify_all();
    Changed.wait(lk, [this] { return Open; });
  }
  void WaitForArrival() {
    std::unique_lock lk(Lock);
    Changed.wait(lk, [this] { return Arrived; });
  }
  void Release() {
    std::lock_guard lk(Lock);
    Open = true;
    Changed.notify_all();
  }
};

TGate* gGate = nullptr;

// Waits at the gate, then answers 1 (or raises, when asked).
class TGateCmd : public TCmd {
  ZT_BACKEND_CLASS(TGateCmd, u"TLockTestGateCmd")
 public:
  static CmdPtr New(bool raise = false) {
    auto* cmd = NewObject<TGateCmd>();
    CmdPtr result(static_cast<ICmd*>(cmd));
    cmd->fRaise = raise;
    return result;
  }
  MsgPtr Run(IContext*) override {
    if (gGate) gGate->Arrive();
    if (fRaise) throw TError(u"inner failed");
    return MsgPtr(TValueMsg::New(Variant(1)));
  }

 private:
  bool fRaise = false;
};

class WithLock : public ::testing::Test {
 protected:
  void TearDown() override { gGate = nullptr; }
  // A call of its own session (one client).
  MsgPtr Execute(const CmdPtr& cmd, bool withConnection = true) {
    const TMaybe<TSessionConnectionItem> connection =
        withConnection ? Maybe::Just(TSessionConnectionItem::Create(TGUID(), false, u"", u"", false))
                       : Maybe::Nothing<TSessionConnectionItem>();
    return f.Host().NewService()->Execute(cmd.get(), connection);
  }
  static CmdPtr Locked(const String& id, CmdPtr inner) { return CmdPtr(TWithLockCmd::New(id, std::move(inner))); }
  Integer Entries() {
    const IPtr<IZtServerLockTable> table = f.Host().AppServerLocks();
    const Integer n = table->LockList()->GetCount();
    table->UnlockList();
    return n;
  }
  TZtLockInfo FirstEntry() {
    const IPtr<IZtServerLockTable> table = f.Host().AppServerLocks();
    const TZtLockInfo info = table->LockList()->GetDataValue(0)->GetLockInfo();
    table->UnlockList();
    return info;
  }

  host::testing::THostFixtureBase f;
};

TEST_F(WithLock, OneLockIdRunsOnceAtATime) {
  TGate gate;
  gGate = &gate;
  MsgPtr first;
  std::thread holder([&] { first = Execute(Locked(u"L", TGateCmd::New())); });
  gate.WaitForArrival();

  // The same id from another client: skipped at once, nothing to say who holds it.
  gGate = nullptr;
  const IPtr<IOptionalMsg> skipped = IntfCast<IOptionalMsg>(Execute(Locked(u"L", TGateCmd::New())));
  EXPECT_FALSE(skipped->Msg());
  // Another id runs while "L" is held.
  const IPtr<IOptionalMsg> other = IntfCast<IOptionalMsg>(Execute(Locked(u"M", TGateCmd::New())));
  ASSERT_TRUE(other->Msg());
  EXPECT_EQ(Entries(), 1);
  // The holder's description: a fresh GUID, the client's names, its login.
  const TZtLockInfo info = FirstEntry();
  EXPECT_FALSE(info.GUID.IsNull());
  EXPECT_GT(info.CreatedAt, 0);
  EXPECT_EQ(info.UserName, ZRLSystem::GetUserName());
  EXPECT_EQ(info.VeltoLoginUserName, u"HOST");
  EXPECT_EQ(info.ClientPID, UInt64(ZRLSystem::GetCurrentProcessId()));
  EXPECT_FALSE(info.IsOwnLock);

  gate.Release();
  holder.join();
  const IPtr<IOptionalMsg> answer = IntfCast<IOptionalMsg>(first);
  ASSERT_TRUE(answer->Msg());
  EXPECT_EQ(IntfCast<IValueMsg>(answer->Msg())->Value().AsInteger(), 1);
  EXPECT_EQ(answer->NewEnv()->Apply(u"Value").AsInteger(), 1) << "the inner answer's environment";
  EXPECT_EQ(Entries(), 0);
  // Free again at once.
  EXPECT_TRUE(IntfCast<IOptionalMsg>(Execute(Locked(u"L", TGateCmd::New())))->Msg());
}

TEST_F(WithLock, AFailingInnerCommandGivesTheLockBack) {
  EXPECT_THROW(Execute(Locked(u"L", TGateCmd::New(true))), TError);
  EXPECT_EQ(Entries(), 0);
  EXPECT_TRUE(IntfCast<IOptionalMsg>(Execute(Locked(u"L", TGateCmd::New())))->Msg());
}

TEST_F(WithLock, FinishingInAnyOrderRemovesOnlyItsOwnEntry) {
  TGate gateA;
  gGate = &gateA;
  std::thread a([&] { Execute(Locked(u"A", TGateCmd::New())); });
  gateA.WaitForArrival();
  TGate gateB;
  gGate = &gateB;
  std::thread b([&] { Execute(Locked(u"B", TGateCmd::New())); });
  gateB.WaitForArrival();
  EXPECT_EQ(Entries(), 2);
  gateA.Release();
  a.join();
  EXPECT_EQ(Entries(), 1);
  gGate = nullptr;
  EXPECT_FALSE(IntfCast<IOptionalMsg>(Execute(Locked(u"B", TGateCmd::New())))->Msg());
  EXPECT_TRUE(IntfCast<IOptionalMsg>(Execute(Locked(u"A", TGateCmd::New())))->Msg());
  gateB.Release();
  b.join();
  EXPECT_EQ(Entries(), 0);
}

TEST_F(WithLock, WithoutAConnectionItemTheDescriptionIsEmpty) {
  TGate gate;
  gGate = &gate;
  std::thread holder([&] { Execute(Locked(u"L", TGateCmd::New()), false); });
  gate.WaitForArrival();
  const TZtLockInfo info = FirstEntry();
  EXPECT_TRUE(info.UserName.empty());
  EXPECT_TRUE(info.MachineName.empty());
  EXPECT_TRUE(info.VeltoLoginUserName.empty());
  EXPECT_EQ(info.ClientPID, 0u);
  gate.Release();
  holder.join();
  EXPECT_EQ(Entries(), 0);
}

TEST(WithLockCmd, WithoutTheLockServiceNothingIsLocked) {
  // A context whose session's application context lacks the service.
  class TNoLocksContext : public TInterfacedObject, public virtual IContext {
   public:
    ZT_INTERFACE_TABLE(TInterfacedObject, IContext)
    explicit TNoLocksContext(IPtr<ISession> session) : fSession(std::move(session)) {}
    IPtr<IEnv> GetEnv() override { return nullptr; }
    IPtr<IContext> WithEnv(IEnv*) override { return IPtr<IContext>(this); }
    IPtr<IZtLoadedKeys> GetLoadedKeys() override { return nullptr; }
    IPtr<ISession> GetSession() override { return fSession; }
    void ReleaseSession() override {}

   private:
    IPtr<ISession> fSession;
  };
  // The host's session answers the host's context: register the host in a
  // context without the lock service by taking it out again.
  host::testing::THostFixtureBase f;
  IntfCast<IZtApplicationContextInternals>(f.Context())->UnregisterExtension(IZtAppServerLocksACe::IID, true);
  const IPtr<IContext> context(NewObject<TNoLocksContext>(
      IPtr<ISession>(f.Host().Session(Maybe::Nothing<TSessionConnectionItem>()))));
  gGate = nullptr;
  EXPECT_THROW(TWithLockCmd::New(u"L", TGateCmd::New())->Run(context.get()), EIntfCastError);
}

}  // namespace
}  // namespace zt
