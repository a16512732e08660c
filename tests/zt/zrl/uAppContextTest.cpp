/*
 * Tests application contexts, which hold services under GUIDs, look them up through parent
 * contexts, initialise them on first lookup and dispose them. Recording services append a line to
 * a shared event list whenever they are initialised or finalised, and the tests compare that list
 * to check the order. The fixture sets the list up before each test and, at the end, disposes the
 * contexts it handed out before it detaches the list, because disposal still writes to it.
 */
#include "zt/zrl/uAppContext.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

#include "platform/rtl/RtlUnicode.h"

namespace {

using namespace zt;

// Set only while a fixture test runs; a recording service initialised or finalised outside that
// time would dereference null.
std::vector<std::string>* gEvents = nullptr;

// The base is virtual so that a class combining several such interfaces can share one
// IZtApplicationContextExtension.
struct IServiceA : virtual IZtApplicationContextExtension {
  static constexpr TGUID IID = TGUID::Parse("{A0000000-0000-0000-0000-00000000000A}");
};
struct IServiceB : virtual IZtApplicationContextExtension {
  static constexpr TGUID IID = TGUID::Parse("{B0000000-0000-0000-0000-00000000000B}");
};
struct IServiceC : virtual IZtApplicationContextExtension {
  static constexpr TGUID IID = TGUID::Parse("{C0000000-0000-0000-0000-00000000000C}");
};
struct IUnimplemented : virtual IZtApplicationContextExtension {
  static constexpr TGUID IID = TGUID::Parse("{D0000000-0000-0000-0000-00000000000D}");
};

// A service that records its initialisation and disposal and may declare
// dependencies by GUID text.
template <class I>
class TRecordingService : public TZtApplicationContextExtension, public virtual I {
 public:
  using inherited = TZtApplicationContextExtension;
  ZT_INTERFACE_TABLE(inherited, I)
  TRecordingService(std::string name, std::vector<String> deps = {})
      : fName(std::move(name)), fDeps(std::move(deps)) {}

 protected:
  // Called at the first lookup, not at registration, so a service nobody asked for leaves no
  // "init" line.
  void DoInitialize() override { gEvents->push_back("init " + fName); }
  // Records every call without a guard, which is how the tests see that disposing a context
  // finalises a service twice.
  void DoFinalize() override { gEvents->push_back("dispose " + fName); }
  // The context initialises the services listed here before this one.
  void GetDependencies(TStrings& list) override {
    for (const auto& d : fDeps) list.Add(d);
  }

 private:
  std::string fName;
  std::vector<String> fDeps;
};

template <class I>
IPtr<TRecordingService<I>> NewService(std::string name, std::vector<String> deps = {}) {
  return NewObject<TRecordingService<I>>(std::move(name), std::move(deps));
}

// Registration, removal and child creation are reached through this second interface of the same
// context.
IPtr<IZtApplicationContextInternals> Internals(IZtApplicationContext* c) {
  return IntfCast<IZtApplicationContextInternals>(c);
}

// Contexts and their initialised services refer to each other until the
// context is disposed, as its owner does; the fixture disposes what a test made.
class AppContext : public ::testing::Test {
 protected:
  void SetUp() override { gEvents = &fEvents; }
  void TearDown() override {
    // Newest first, so children go before their parents. A test may already have disposed its
    // context, so a repeated Dispose has to be harmless.
    for (auto it = fContexts.rbegin(); it != fContexts.rend(); ++it)
      IntfCast<IZtDisposable>(*it)->Dispose();
    gEvents = nullptr;
  }
  IPtr<IZtApplicationContext> NewContext() {
    fContexts.push_back(ZtNewApplicationContext(nullptr));
    return fContexts.back();
  }
  IPtr<IZtApplicationContext> NewChild(IZtApplicationContext* parent) {
    fContexts.push_back(Internals(parent)->NewChildContext());
    return fContexts.back();
  }
  std::vector<std::string> fEvents;
  std::vector<IPtr<IZtApplicationContext>> fContexts;
};

String Braced(const TGUID& g) { return g.ToString(); }

TEST_F(AppContext, ChainFindsParentServicesAndReportsMissingOnes) {
  auto top = NewContext();
  auto project = NewChild(top.get());
  // The temporary pointer is released at the end of this statement, so the context has to hold its
  // own reference for the later lookups to work.
  Internals(top.get())->RegisterExtension(IServiceA::IID, NewService<IServiceA>("A").get());
  EXPECT_TRUE(ContextQuery<IServiceA>(project.get()));
  // The ordinary interface query of a context yields the service too.
  IPtr<IServiceA> viaQuery;
  EXPECT_TRUE(Supports(project, viaQuery));
  // Two lookups through the child gave a single initialisation.
  EXPECT_EQ(fEvents, (std::vector<std::string>{"init A"}));
  // ContextGet raises for a service that is not there, while ContextQuery returns an empty
  // pointer.
  try {
    ContextGet<IServiceB>(project.get());
    FAIL();
  } catch (const EApplicationContext& e) {
    EXPECT_EQ(e.Message(), u"Doplnok " + Braced(IServiceB::IID) + u" nie je zaregistrovaný.");
  }
  EXPECT_FALSE(ContextQuery<IServiceB>(project.get()));
}

TEST_F(AppContext, RegistrationErrors) {
  auto top = NewContext();
  auto project = NewChild(top.get());
  auto first = NewService<IServiceA>("A1");
  Internals(top.get())->RegisterExtension(IServiceA::IID, first.get());
  try {
    // A child may not hide a service of its parent: the check goes up the chain and has its own
    // message, unlike a duplicate within one context.
    Internals(project.get())->RegisterExtension(IServiceA::IID, NewService<IServiceA>("A2").get());
    FAIL();
  } catch (const EApplicationContext& e) {
    EXPECT_EQ(e.Message(), u"Doplnok " + Braced(IServiceA::IID) + u" obsahuje rodičovský kontext.");
  }
  try {
    Internals(top.get())->RegisterExtension(IServiceA::IID, NewService<IServiceA>("A3").get());
    FAIL();
  } catch (const EApplicationContext& e) {
    EXPECT_EQ(e.Message(), u"Doplnok " + Braced(IServiceA::IID) + u" je už zaregistrovaný.");
  }
  // The first registration stays usable.
  IPtr<IServiceA> a = ContextQuery<IServiceA>(project.get());
  // Cast back to the concrete class before comparing, since pointers to different bases of one
  // object may differ in address.
  EXPECT_EQ(dynamic_cast<TRecordingService<IServiceA>*>(a.get()), first.get());
}

TEST_F(AppContext, DependenciesInitialiseFirstAndDisposalRunsTwice) {
  auto ctx = NewContext();
  auto in = Internals(ctx.get());
  // A is registered before the C it depends on; dependencies matter only at lookup.
  in->RegisterExtension(IServiceA::IID, NewService<IServiceA>("A", {Braced(IServiceC::IID)}).get());
  in->RegisterExtension(IServiceB::IID, NewService<IServiceB>("B").get());
  in->RegisterExtension(IServiceC::IID, NewService<IServiceC>("C").get());
  // B is asked for first and has no dependencies; asking for A then pulls in C ahead of it, which
  // gives B, C, A.
  ContextGet<IServiceB>(ctx.get());
  ContextGet<IServiceA>(ctx.get());
  EXPECT_EQ(fEvents, (std::vector<std::string>{"init B", "init C", "init A"}));
  fEvents.clear();
  IntfCast<IZtDisposable>(ctx)->Dispose();
  // The first three entries reverse the initialisation order (B, C, A), the last three reverse the
  // registration order (A, B, C). A service's DoFinalize must therefore bear a second call.
  EXPECT_EQ(fEvents, (std::vector<std::string>{"dispose A", "dispose C", "dispose B", "dispose C",
                                               "dispose B", "dispose A"}));
  const char16_t* disposedText =
      u"Operácia nie je vykonateľná, pretože inštancia už uvoľnila svoje zdroje!";
  try {
    in->RegisterExtension(IServiceB::IID, NewService<IServiceB>("B2").get());
    FAIL();
  } catch (const EApplicationContext& e) {
    EXPECT_EQ(e.Message(), disposedText);
  }
  EXPECT_THROW(in->UnregisterExtension(IServiceB::IID, true), EApplicationContext);
  IPtr<IInterface> none;
  // On a disposed context, changing the registrations raises, but a lookup merely answers that
  // there is nothing.
  EXPECT_FALSE(ctx->SupportsExtension(IServiceA::IID, none));
}

TEST_F(AppContext, MissingDependencyRaisesUntilRegistered) {
  auto ctx = NewContext();
  auto in = Internals(ctx.get());
  in->RegisterExtension(IServiceA::IID, NewService<IServiceA>("A", {Braced(IServiceC::IID)}).get());
  try {
    // Even ContextQuery raises here, because A itself is registered and only its dependency is
    // absent.
    ContextQuery<IServiceA>(ctx.get());
    FAIL();
  } catch (const EApplicationContextDependenceNotFound& e) {
    EXPECT_EQ(e.Message(), u"Inicializácia vyžaduje doplnok " + Braced(IServiceC::IID) + u".");
  }
  EXPECT_TRUE(fEvents.empty());
  in->RegisterExtension(IServiceC::IID, NewService<IServiceC>("C").get());
  // The failed attempt left A uninitialised but still registered, so the same query succeeds once
  // C is there.
  EXPECT_TRUE(ContextQuery<IServiceA>(ctx.get()));
  EXPECT_EQ(fEvents, (std::vector<std::string>{"init C", "init A"}));
}

TEST_F(AppContext, ADependencyCycleRaisesInsteadOfRecursing) {
  auto ctx = NewContext();
  auto in = Internals(ctx.get());
  in->RegisterExtension(IServiceA::IID, NewService<IServiceA>("A", {Braced(IServiceB::IID)}).get());
  in->RegisterExtension(IServiceB::IID, NewService<IServiceB>("B", {Braced(IServiceA::IID)}).get());
  EXPECT_THROW(ContextQuery<IServiceA>(ctx.get()), EApplicationContext);
  // The cycle is noticed before either service's DoInitialize runs.
  EXPECT_TRUE(fEvents.empty());
}

TEST_F(AppContext, AServiceMustAnswerItsOwnGuid) {
  auto top = NewContext();
  auto child = NewChild(top.get());
  // Registration accepts an object that does not implement the GUID it is filed under; the
  // mismatch only comes out at lookup.
  Internals(child.get())->RegisterExtension(IUnimplemented::IID, NewService<IServiceA>("A").get());
  IPtr<IInterface> found;
  EXPECT_EQ(child->QueryExtension(IUnimplemented::IID, found), E_NOINTERFACE);
  EXPECT_THROW(ContextGet<IUnimplemented>(child.get()), EApplicationContext);
}

TEST_F(AppContext, UnregisterDisposesOnceAndKeepsOtherSlots) {
  auto ctx = NewContext();
  auto in = Internals(ctx.get());
  in->RegisterExtension(IServiceA::IID, NewService<IServiceA>("A").get());
  in->RegisterExtension(IServiceB::IID, NewService<IServiceB>("B").get());
  in->UnregisterExtension(IServiceA::IID, true);
  // A was never looked up, so it is disposed without having been initialised.
  EXPECT_EQ(fEvents, (std::vector<std::string>{"dispose A"}));
  EXPECT_FALSE(ContextQuery<IServiceA>(ctx.get()));
  // Removing A must not disturb B's slot. This lookup is also what initialises B, hence the "init
  // B" in the last check.
  EXPECT_TRUE(ContextQuery<IServiceB>(ctx.get()));
  in->UnregisterExtension(IServiceA::IID, true);  // unknown now: nothing
  EXPECT_EQ(fEvents, (std::vector<std::string>{"dispose A", "init B"}));
}

// A service whose disposal waits for a thread of its own (as the thread
// pool waits for its workers) while that thread looks a service up in the
// same context: the disposal must not hold the context's lock meanwhile.
class TWaitingService : public TZtApplicationContextExtension, public virtual IServiceB {
 public:
  using inherited = TZtApplicationContextExtension;
  ZT_INTERFACE_TABLE(inherited, IServiceB)
  explicit TWaitingService(IZtApplicationContext* context) : fContext(context) {}

 protected:
  // Disposal finalises a service twice, so the pointer is cleared first and the second call
  // returns early instead of starting another worker.
  void DoFinalize() override {
    if (!fContext) return;
    IZtApplicationContext* context = fContext;
    fContext = nullptr;
    // The lookup has to come from another thread: a lock that its owner can take again would let a
    // call from this thread through and hide the deadlock.
    std::thread worker([context, this] {
      IPtr<IInterface> service;
      Looked = context->SupportsExtension(IServiceA::IID, service) ? 1 : 0;
    });
    worker.join();
  }

 public:
  // -1 means the worker has not looked yet, 0 that it found no service, 1 that it found one.
  std::atomic<int> Looked{-1};

 private:
  // A plain pointer that keeps no reference; the test's own pointer keeps the context alive during
  // the disposal.
  IZtApplicationContext* fContext;
};

TEST_F(AppContext, DisposalDoesNotHoldTheLockWhileServicesWaitForTheirThreads) {
  // Not made with NewContext, so TearDown does not dispose it as well.
  IPtr<IZtApplicationContext> c = ZtNewApplicationContext(nullptr);
  Internals(c.get())->RegisterExtension(IServiceA::IID, NewService<IServiceA>("a").get());
  IPtr<TWaitingService> waiting(NewObject<TWaitingService>(c.get()));
  Internals(c.get())->RegisterExtension(IServiceB::IID, waiting.get());
  IPtr<IInterface> service;
  ASSERT_TRUE(c->SupportsExtension(IServiceB::IID, service));  // initialised
  service = nullptr;
  auto disposal = std::async(std::launch::async, [&] { IntfCast<IZtDisposable>(c)->Dispose(); });
  // A future from std::async waits for its task when destroyed, so just leaving the test after a
  // timeout would hang as well.
  if (disposal.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    ADD_FAILURE() << "the disposal and the service's thread wait for each other";
    std::abort();  // nothing can end the deadlock
  }
  // Passes on an exception raised by Dispose in the other thread.
  disposal.get();
  // IServiceA was registered, so 0 comes from the disposal and not from a missing service. The
  // test's own reference keeps the service readable here.
  EXPECT_EQ(waiting->Looked.load(), 0);  // the disposing context answers "none"
}

TEST_F(AppContext, TopContextLivesBetweenUnitInitialisationAndFinalisation) {
  ASSERT_TRUE(ZtTopContext());
  auto again = ZtTopContext();
  EXPECT_EQ(again.get(), ZtTopContext().get());
}

}  // namespace
