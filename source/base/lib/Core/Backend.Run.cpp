/*
 * Sends commands to a service borrowed from a pool and hands back the answers. The object space
 * overloads first take the context and connection from the object space; the void operations go
 * through the `Ops` template of the header, which reaches `Run::Cmd` unless the list is empty.
 * That method finds the thread's pool, gets a service, brackets the execution with the profiler
 * and returns the service on success and failure alike.
 */
#include "base/lib/Core/Backend.Run.h"

#include "zt/profilere/iProfiler.h"
#include "zt/zrl/uThreadVars.h"

namespace zt {

namespace {

// The thread's cached references, held counted through plain pointers (no
// C++ thread-local object with a destructor).
thread_local IZtProfiler* tProfiler = nullptr;
thread_local IZtServicePool* tPool = nullptr;

// Takes the new reference before dropping the old one, so storing the same object again cannot
// destroy it in between. The slot already holds the new value when `_Release` runs; an empty
// `value` just clears it.
template <class I>
void Keep(I*& slot, const IPtr<I>& value) {
  if (value) value->_AddRef();
  I* old = slot;
  slot = value.get();
  if (old) old->_Release();
}

void ClearThread() {
  Keep(tProfiler, IPtr<IZtProfiler>());
  Keep(tPool, IPtr<IZtServicePool>());
}

// The backend profiler of the context, once per thread (a context without
// the profiler is asked again next time).
IPtr<IZtProfiler> GetProfiler(IZtApplicationContext* context) {
  if (!tProfiler) {
    const IPtr<IZtProfilerACe> profiler = ContextQuery<IZtProfilerACe>(context);
    if (profiler) Keep(tProfiler, profiler->GetBackendProfiler());
  }
  return IPtr<IZtProfiler>(tProfiler);
}

IPtr<IZtServicePool> GetPool(IZtApplicationContext* context) {
  // The cache does not look at `context` again: once filled, a call with another context still
  // gets the first pool until `ClearThread` runs.
  if (!tPool) Keep(tPool, IntfCast<IZtServicePoolACe>(IPtr<IZtApplicationContext>(context))->GetPool());
  return IPtr<IZtServicePool>(tPool);
}

}  // namespace

MsgPtr Run::Cmd(IZtApplicationContext* context, const TMaybe<TSessionConnectionItem>& connection, ICmd* cmd) {
  if (!cmd) return nullptr;
  const IPtr<IZtServicePool> pool = GetPool(context);
  IPtr<IService> service = pool->Acquire();
  MsgPtr answer;
  try {
    // The pool may have no service to give; one created here is released to the pool below like an
    // acquired one.
    if (!service)
      service = IntfCast<IService>(IntfCast<IZtObjectFactoryACe>(IPtr<IZtApplicationContext>(context))
                                       ->CreateObject(CLSID_ZtBackendService));
    const IPtr<IZtProfiler> profiler = GetProfiler(context);
    const String name = cmd->GetClassName();
    if (profiler) profiler->EnterProc(u"Run", name, nullptr);
    try {
      answer = service->Execute(cmd, connection);
    } catch (...) {
      // Pairs the `EnterProc` above when the command fails; `EnterProc` stays outside this try, so
      // its own failure causes no unmatched exit.
      if (profiler) profiler->ExitProc(u"Run", name, nullptr);
      throw;
    }
    if (profiler) profiler->ExitProc(u"Run", name, nullptr);
  } catch (...) {
    pool->Release(service.get());
    throw;
  }
  pool->Release(service.get());
  return answer;
}

IPtr<IZtApplicationContext> Run::ContextOf(IZtObjectSpace* objectSpace) { return objectSpace->GetAppContext(); }

TMaybe<TSessionConnectionItem> Run::ConnectionOf(IZtObjectSpace* objectSpace) {
  return Maybe::Just(objectSpace->GetConnection()->GetSessionConnectionItem());
}

MsgPtr Run::Cmd(IZtObjectSpace* objectSpace, ICmd* cmd) {
  return Cmd(ContextOf(objectSpace).get(), ConnectionOf(objectSpace), cmd);
}

void Run::Op(IZtApplicationContext* context, const TMaybe<TSessionConnectionItem>& connection,
             const TOp<TVoid>& op) {
  Ops<TVoid>(context, connection, TVec<TOp<TVoid>>::FromArray({op}));
}

void Run::Op(IZtObjectSpace* objectSpace, const TOp<TVoid>& op) {
  Op(ContextOf(objectSpace).get(), ConnectionOf(objectSpace), op);
}

void Run::Ops(IZtApplicationContext* context, const TMaybe<TSessionConnectionItem>& connection,
              const TVec<TOp<TVoid>>& ops) {
  // The explicit `<TVoid>` selects the template. A plain `Ops(...)` would prefer this very
  // overload and recurse without end.
  Ops<TVoid>(context, connection, ops);
}

void Run::Ops(IZtApplicationContext* context, const TMaybe<TSessionConnectionItem>& connection,
              std::initializer_list<TOp<TVoid>> ops) {
  Ops<TVoid>(context, connection, TVec<TOp<TVoid>>::FromArray(ops));
}

void Run::Ops(IZtObjectSpace* objectSpace, const TVec<TOp<TVoid>>& ops) {
  Ops<TVoid>(ContextOf(objectSpace).get(), ConnectionOf(objectSpace), ops);
}

void Run::Ops(IZtObjectSpace* objectSpace, std::initializer_list<TOp<TVoid>> ops) {
  Ops<TVoid>(ContextOf(objectSpace).get(), ConnectionOf(objectSpace), TVec<TOp<TVoid>>::FromArray(ops));
}

void Run::ClearThreadState() { ClearThread(); }

void InitializeBackendRun() { RegisterThreadVarFinalizer(ClearThread); }

void FinalizeBackendRun() { UnregisterThreadVarFinalizer(ClearThread); }

}  // namespace zt
