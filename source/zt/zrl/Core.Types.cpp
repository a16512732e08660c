// The functional toolkit's non-generic parts.
#include "zt/zrl/Core.Types.h"

#include "platform/rtl/RtlConsts.h"
#include "zt/zrl/iPerformance.h"

namespace zt {

void ZtRaiseEmptyReference() { throw EArgumentNilException(SArgumentNil); }

void ZtRaiseVecIndex() { throw ERangeError(SRangeError); }

TProcRef<> Func::Debounce(TProcRef<> proc, Integer interval, TZtTickSource32 ticks) {
  if (!ticks) ticks = [] { return CFxPerformance::GetTickCount(); };
  struct TState {
    TProcRef<> Proc;
    Cardinal Interval;
    TZtTickSource32 Ticks;
    Cardinal Stamp;
  };
  auto state = std::make_shared<TState>(TState{std::move(proc), Cardinal(interval), ticks, ticks()});
  return TProcRef<>([state] {
    const Cardinal now = state->Ticks();
    if (now >= state->Stamp && now - state->Stamp < state->Interval) return;  // too soon: dropped
    state->Proc.Invoke();
    state->Stamp = state->Ticks();
  });
}

}  // namespace zt
