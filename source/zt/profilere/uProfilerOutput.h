// Replay targets: `TZtCustomProfilerOutput`, the base of every output a
// record-store replay feeds, and `TZtProfilerOutputStack`, which rebuilds
// per thread the stack of open calls and reports each finished call (its
// duration in counter ticks and its parent call) to its subclass.
//
// Pairing: an Exit closes its thread's innermost open call, whatever that
// call's method. An Exit on an empty stack (profiling began inside the call)
// is a call that began at the first Enter of the replay, or, when no Enter
// came before it, at its own Exit. `Finish` closes the calls still open at
// the last Exit (or, when the data hold no Exit, at the latest counter seen),
// innermost first, thread by thread in order of first appearance.
// Durations are never negative: counters that run backwards (data from
// outside) give 0. Counter arithmetic wraps instead of overflowing.
//
// An output is used by one thread at a time.
#pragma once

#include <unordered_map>
#include <vector>

#include "zt/profilere/iProfiler.h"

namespace zt {

// a - b and a + b on counter ticks, wrapping on overflow.
Int64 ZtTicksDiff(Int64 a, Int64 b);
Int64 ZtTicksAdd(Int64 a, Int64 b);

class TZtCustomProfilerOutput : public TInterfacedObject,
                                public virtual IZtAppContext2,
                                public virtual IZtAppContext,
                                public virtual IZtDisposable,
                                public virtual IZtProfilerOutputExport {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtAppContext2, IZtAppContext, IZtDisposable,
                     IZtProfilerOutputExport, IZtProfilerOutput)

  void ConnectToAppContext(IZtApplicationContext* aContext) override { fAppContext = aContext; }
  IPtr<IZtApplicationContext> GetAppContext() override { return fAppContext; }
  // A frequency not above 0 is an assertion failure.
  void Init(Int64 aPerformanceFrequency) override;
  Int64 GetPerformanceFrequency() override { return fPerformanceFrequency; }
  // Stores any value (the profile-file reader).
  void SetPerformanceFrequency(Int64 aValue) { fPerformanceFrequency = aValue; }

  void Finish() override {}
  // DoDispose; the destruction runs it as well.
  void Dispose() override { DoDispose(); }
  void BeforeDestruction() override { DoDispose(); }

 protected:
  virtual void DoDispose() {}

 private:
  IPtr<IZtApplicationContext> fAppContext;
  Int64 fPerformanceFrequency = 0;
};

class TZtStackRecord : public TInterfacedObject, public virtual IZtStackRecord {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtStackRecord)
  TZtStackRecord(IZtProfilerMathodCallData* aHashedData, Int64 aPerfCntr, IZtMethodData* aMD)
      : fHashedData(aHashedData), fPerfCntr(aPerfCntr), fMD(aMD) {}
  IPtr<IZtProfilerMathodCallData> GetHashedData() override { return fHashedData; }
  Int64 GetPerfCntr() override { return fPerfCntr; }
  IPtr<IZtMethodData> GetMD() override { return fMD; }

 private:
  IPtr<IZtProfilerMathodCallData> fHashedData;
  Int64 fPerfCntr;
  IPtr<IZtMethodData> fMD;
};

class TZtThreadStack : public TInterfacedObject, public virtual IZtThreadStack {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtThreadStack)
  void Push(IZtProfilerMathodCallData* aMathodCallData, Int64 aPerfCntr,
            IZtMethodData* aMD) override;
  IPtr<IZtStackRecord> Pop(IPtr<IZtStackRecord>& aParent) override;
  bool Empty() const { return fStack.empty(); }

 private:
  std::vector<IPtr<IZtStackRecord>> fStack;  // innermost last
};

class TZtStack : public TInterfacedObject, public virtual IZtStack {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtStack)
  void Push(Cardinal aThreadID, IZtProfilerMathodCallData* aMathodCallData, Int64 aPerfCntr,
            IZtMethodData* aMD) override;
  IPtr<IZtStackRecord> Pop(Cardinal aThreadID, IPtr<IZtStackRecord>& aParent) override;
  IPtr<IZtStackRecord> PopAny(IPtr<IZtStackRecord>& aParent) override;
  void Clear() override;

 private:
  TZtThreadStack& ThreadStack(Cardinal aThreadID);

  std::unordered_map<Cardinal, size_t> fHash;  // thread id -> index in fThreads
  std::vector<IPtr<TZtThreadStack>> fThreads;  // in order of first appearance
};

class TZtProfilerOutputStack : public TZtCustomProfilerOutput {
 public:
  TZtProfilerOutputStack();

  // Nil call data: an assertion failure. Errors of the subclass pass on.
  void EnterProc(IZtProfilerMathodCallData* aMathodCallData, Int64 aPerfCntr,
                 IZtMethodData* aMD) override;
  void ExitProc(IZtProfilerMathodCallData* aMathodCallData, Int64 aPerfCntr, IZtMethodData* aMD,
                Cardinal aMethodID) override;
  void Finish() override;

  Int64 StartPerfCntr() const { return fStartPerfCntr; }
  Int64 StopPerfCntr() const { return fStopPerfCntr; }

 protected:
  void DoDispose() override;
  // A method was entered (before its record is pushed).
  virtual void MethodEntered(IZtProfilerMathodCallData* aMathodCallData) = 0;
  // A call finished; `aParent` (may be nil) is the call it was made from.
  virtual void MethodExited(IZtProfilerMathodCallData* aMathodCallData, IZtStackRecord* aParent,
                            Int64 aTime, IZtMethodData* aEnterMD, IZtMethodData* aExitMD) = 0;
  // A method is met first by its Exit.
  virtual void AddMethod(IZtProfilerMathodCallData* aMathodCallData, TZtOutputGroupBy aGroupBy) = 0;

 private:
  IPtr<TZtStack> fStack;
  Int64 fStartPerfCntr = 0;
  Int64 fStopPerfCntr = 0;
  Int64 fLastPerfCntr = 0;  // the latest counter of any event
  bool fAnyEvent = false;
};

}  // namespace zt
