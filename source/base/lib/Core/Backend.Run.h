// The one road from framework code to the host's backend service: `Run`
// hands a command, or a list of deferred operations, to a service of the
// calling thread's pool (or one the host's object factory makes), measures
// the call in the backend profiling area, and gives the answer, or each
// operation's handled answer, back. One operation is sent as its own
// command, several as one `TBatchCmd` whose items keep their order.
//
// Per thread `Run` keeps the pool it first took from the context's
// `IZtServicePoolACe` and the backend profiler (`IZtProfilerACe`); both are
// dropped when the thread ends (and by `ClearThreadState`). Nothing else is
// shared: `Run` holds no lock. Every failure passes to the caller unchanged,
// after the service has gone back to the pool and the profiled call has
// ended.
#pragma once

#include <initializer_list>
#include <vector>

#include "base/lib/Core/Backend.Types.h"
#include "base/lib/Core/iObjectSpaces.h"
#include "zt/zrl/iAppContext.h"

namespace zt {

struct Run {
  Run() = delete;

  // A nil command gives a nil answer and asks nothing of the host.
  static MsgPtr Cmd(IZtApplicationContext* context, const TMaybe<TSessionConnectionItem>& connection, ICmd* cmd);
  // The object space's context and connection.
  static MsgPtr Cmd(IZtObjectSpace* objectSpace, ICmd* cmd);

  static void Op(IZtApplicationContext* context, const TMaybe<TSessionConnectionItem>& connection,
                 const TOp<TVoid>& op);
  static void Op(IZtObjectSpace* objectSpace, const TOp<TVoid>& op);
  static void Ops(IZtApplicationContext* context, const TMaybe<TSessionConnectionItem>& connection,
                  const TVec<TOp<TVoid>>& ops);
  static void Ops(IZtApplicationContext* context, const TMaybe<TSessionConnectionItem>& connection,
                  std::initializer_list<TOp<TVoid>> ops);
  static void Ops(IZtObjectSpace* objectSpace, const TVec<TOp<TVoid>>& ops);
  static void Ops(IZtObjectSpace* objectSpace, std::initializer_list<TOp<TVoid>> ops);

  // The generic forms: the handled answer of one operation, of several in
  // order.
  template <class T>
  static T Op(IZtApplicationContext* context, const TMaybe<TSessionConnectionItem>& connection,
              const TOp<T>& op) {
    return Ops<T>(context, connection, TVec<TOp<T>>::FromArray({op}))[0];
  }
  template <class T>
  static TVec<T> Ops(IZtApplicationContext* context, const TMaybe<TSessionConnectionItem>& connection,
                     const TVec<TOp<T>>& ops) {
    const Integer n = ops.GetCount();
    if (n == 0) return TVec<T>();
    if (n == 1) {
      const TOp<T> op = ops[0];
      return TVec<T>::FromArray({op.fHandle(Cmd(context, connection, op.fCmd.get()))});
    }
    std::vector<CmdPtr> cmds;
    cmds.reserve(size_t(n));
    for (const TOp<T>& op : ops) cmds.push_back(op.fCmd);
    const CmdPtr batch(TBatchCmd::New(std::move(cmds)));
    const IPtr<IBatchMsg> answers = IntfCast<IBatchMsg>(Cmd(context, connection, batch.get()));
    const TVec<MsgPtr> items = answers->Items();
    std::vector<T> results;
    results.reserve(size_t(n));
    for (Integer j = 0; j < n; ++j) results.push_back(ops[j].fHandle(items[j]));
    return TVec<T>::FromArray(std::move(results));
  }
  template <class T>
  static T Op(IZtObjectSpace* objectSpace, const TOp<T>& op) {
    return Op<T>(ContextOf(objectSpace).get(), ConnectionOf(objectSpace), op);
  }
  template <class T>
  static TVec<T> Ops(IZtObjectSpace* objectSpace, const TVec<TOp<T>>& ops) {
    return Ops<T>(ContextOf(objectSpace).get(), ConnectionOf(objectSpace), ops);
  }

  // The object space's application context and session connection.
  static IPtr<IZtApplicationContext> ContextOf(IZtObjectSpace* objectSpace);
  static TMaybe<TSessionConnectionItem> ConnectionOf(IZtObjectSpace* objectSpace);

  // Drops the calling thread's pool and profiler (what the thread's end
  // does; for tests that change hosts).
  static void ClearThreadState();
};

// The unit's start-up and shutdown (the per-thread clean-up).
void InitializeBackendRun();
void FinalizeBackendRun();

}  // namespace zt
