// The two profiling handles: `TZtProfiler`, the live handle that forwards
// every call to the profiler service with its area code, and
// `TZtDummyProfiler`, the no-op handle given out while the service has no
// record store. Neither has mutable state after construction, so both are
// called from any thread; all serialisation happens in the service and the
// record store.
//
// Cost: a no-op handle is one interface call. A live handle adds one call
// into the service, which returns after one atomic read while profiling is
// not started; neither allocates on that path (a numeric method is turned
// into text in a buffer on the stack).
#pragma once

#include "zt/profilere/iProfiler.h"

namespace zt {

class TZtProfiler : public TInterfacedObject,
                    public virtual IZtProfilerInternals,
                    public virtual IZtProfiler {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtProfilerInternals, IZtProfiler)

  // `aOwner` may be nil: every Enter and Exit then raises EProfiler "Owner
  // není přiřazen.".
  TZtProfiler(StringView aArea, IZtProfilerACeController* aOwner);

  // Forward to the owner's EnterProc/ExitProc with the area and the counter
  // -1 (the service reads the counter); the owner's errors pass on.
  void EnterProc(StringView aClass, StringView aMethod, IZtMethodData* aMD) override;
  void EnterProc(StringView aClass, Integer aMethod, IZtMethodData* aMD) override;
  void ExitProc(StringView aClass, StringView aMethod, IZtMethodData* aMD) override;
  void ExitProc(StringView aClass, Integer aMethod, IZtMethodData* aMD) override;
  // The owner's GetEnabled (the thread filter is not applied).
  bool GetEnabled() override;
  String GetArea() override { return fArea; }
  // Nil without names. The i-th value is the i-th parameter as text:
  // integers in decimal, a Boolean as "0"/"1", a character as itself, a text
  // unchanged. Fewer values than names, or a value of another kind, is an
  // assertion failure (the text of the latter is the kind's number as the
  // platform numbers its tagged values: 3 float, 5 pointer, 12 currency,
  // 13 variant).
  IPtr<IZtMethodData> NewMethodData(const std::vector<String>& aNames,
                                    const TVarRecs& aParams) override;
  // The owner as IZtProfilerOwner; nil when it is not one.
  IPtr<IZtProfilerOwner> GetOwner() override;
  IPtr<IZtProfilerACeController> GetController() override;

 private:
  IZtProfilerACeController& Controller();

  String fArea;
  IPtr<IZtProfilerACeController> fOwner;
};

class TZtDummyProfiler : public TInterfacedObject, public virtual IZtProfiler {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtProfiler)

  explicit TZtDummyProfiler(StringView aArea) : fArea(aArea) {}

  void EnterProc(StringView, StringView, IZtMethodData*) override {}
  void EnterProc(StringView, Integer, IZtMethodData*) override {}
  void ExitProc(StringView, StringView, IZtMethodData*) override {}
  void ExitProc(StringView, Integer, IZtMethodData*) override {}
  bool GetEnabled() override { return false; }
  String GetArea() override { return fArea; }
  IPtr<IZtMethodData> NewMethodData(const std::vector<String>&, const TVarRecs&) override {
    return nullptr;
  }
  IPtr<IZtProfilerOwner> GetOwner() override { return nullptr; }

 private:
  String fArea;
};

}  // namespace zt
