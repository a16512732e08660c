// Replay targets and the per-thread call stacks.
#include "zt/profilere/uProfilerOutput.h"

#include <algorithm>

namespace zt {

// Turns a flat run of enter and exit events into nested calls. EnterProc pushes a record on the
// stack of the event's thread; ExitProc pops it and hands the subclass the elapsed ticks and the
// record now on top, which is the caller. Finish drains what is still open, so it belongs after
// the last event and before DoDispose, which drops the stacks.
Int64 ZtTicksDiff(Int64 a, Int64 b) { return Int64(UInt64(a) - UInt64(b)); }
Int64 ZtTicksAdd(Int64 a, Int64 b) { return Int64(UInt64(a) + UInt64(b)); }

namespace {
// Start 100 and stop 250 give 150; start 100 and stop 90 give -10, raised to 0. A distance too
// large for Int64 wraps to a negative value and so gives 0 too.
Int64 Duration(Int64 stop, Int64 start) { return std::max<Int64>(0, ZtTicksDiff(stop, start)); }
}  // namespace

void TZtCustomProfilerOutput::Init(Int64 aPerformanceFrequency) {
  ZT_ASSERT(aPerformanceFrequency > 0);
  fPerformanceFrequency = aPerformanceFrequency;
}

// ---------------------------------------------------------------------------

void TZtThreadStack::Push(IZtProfilerMathodCallData* aMathodCallData, Int64 aPerfCntr,
                          IZtMethodData* aMD) {
  fStack.push_back(NewObject<TZtStackRecord>(aMathodCallData, aPerfCntr, aMD));
}

IPtr<IZtStackRecord> TZtThreadStack::Pop(IPtr<IZtStackRecord>& aParent) {
  // Cleared first, so a caller that reuses the variable never sees the parent of an earlier Pop.
  aParent = nullptr;
  if (fStack.empty()) return nullptr;
  IPtr<IZtStackRecord> top = std::move(fStack.back());
  fStack.pop_back();
  if (!fStack.empty()) aParent = fStack.back();
  return top;
}

TZtThreadStack& TZtStack::ThreadStack(Cardinal aThreadID) {
  // The index offered is the place the new stack will take: the third thread gets 2. For a known
  // thread try_emplace keeps the stored index.
  auto [it, added] = fHash.try_emplace(aThreadID, fThreads.size());
  if (added) fThreads.push_back(NewObject<TZtThreadStack>());
  return *fThreads[it->second];
}

void TZtStack::Push(Cardinal aThreadID, IZtProfilerMathodCallData* aMathodCallData,
                    Int64 aPerfCntr, IZtMethodData* aMD) {
  ThreadStack(aThreadID).Push(aMathodCallData, aPerfCntr, aMD);
}

IPtr<IZtStackRecord> TZtStack::Pop(Cardinal aThreadID, IPtr<IZtStackRecord>& aParent) {
  return ThreadStack(aThreadID).Pop(aParent);
}

IPtr<IZtStackRecord> TZtStack::PopAny(IPtr<IZtStackRecord>& aParent) {
  aParent = nullptr;
  for (auto& thread : fThreads) {
    if (!thread->Empty()) return thread->Pop(aParent);
  }
  return nullptr;
}

void TZtStack::Clear() {
  // The map holds indexes into fThreads, so both must be emptied together.
  fHash.clear();
  fThreads.clear();
}

// ---------------------------------------------------------------------------

TZtProfilerOutputStack::TZtProfilerOutputStack() : fStack(NewObject<TZtStack>()) {}

void TZtProfilerOutputStack::DoDispose() {
  if (fStack) fStack->Clear();
  fStack = nullptr;
}

void TZtProfilerOutputStack::EnterProc(IZtProfilerMathodCallData* aMathodCallData,
                                       Int64 aPerfCntr, IZtMethodData* aMD) {
  ZT_ASSERT(aMathodCallData);
  ZT_ASSERT(fStack);
  MethodEntered(aMathodCallData);
  fStack->Push(aMathodCallData->GetThreadID(), aMathodCallData, aPerfCntr, aMD);
  if (fStartPerfCntr == 0) fStartPerfCntr = aPerfCntr;
  // The first counter is taken as it is: -50 stays -50, where a maximum with the initial 0 would
  // give 0.
  fLastPerfCntr = fAnyEvent ? std::max(fLastPerfCntr, aPerfCntr) : aPerfCntr;
  fAnyEvent = true;
}

void TZtProfilerOutputStack::ExitProc(IZtProfilerMathodCallData* aMathodCallData,
                                      Int64 aPerfCntr, IZtMethodData* aMD, Cardinal) {
  ZT_ASSERT(aMathodCallData);
  ZT_ASSERT(fStack);
  IPtr<IZtStackRecord> parent;
  IPtr<IZtStackRecord> record = fStack->Pop(aMathodCallData->GetThreadID(), parent);
  if (record) {
    MethodExited(record->GetHashedData().get(), parent.get(),
                 Duration(aPerfCntr, record->GetPerfCntr()), record->GetMD().get(), aMD);
  } else {
    // No Enter announced this call, so the subclass must learn of the method before its exit is
    // reported.
    AddMethod(aMathodCallData, ogbAreaClassMethod);
    const Int64 start = fStartPerfCntr != 0 ? fStartPerfCntr : aPerfCntr;
    MethodExited(aMathodCallData, nullptr, Duration(aPerfCntr, start), nullptr, aMD);
  }
  fStopPerfCntr = aPerfCntr;
  fLastPerfCntr = fAnyEvent ? std::max(fLastPerfCntr, aPerfCntr) : aPerfCntr;
  fAnyEvent = true;
}

void TZtProfilerOutputStack::Finish() {
  if (!fStack) return;
  // With calls entered at 100 and 150 still open and the last Exit at 200, the inner one gets 50
  // ticks and the outer 100.
  const Int64 stop = fStopPerfCntr != 0 ? fStopPerfCntr : fLastPerfCntr;
  IPtr<IZtStackRecord> parent;
  while (IPtr<IZtStackRecord> record = fStack->PopAny(parent)) {
    MethodExited(record->GetHashedData().get(), parent.get(),
                 Duration(stop, record->GetPerfCntr()), nullptr, nullptr);
  }
}

}  // namespace zt
