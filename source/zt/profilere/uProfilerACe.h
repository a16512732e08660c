// `TZtProfilerACe`, the profiler's service in the application context: it
// hands out one profiling handle per area, decides per event whether it is
// recorded, stamps it with the performance counter and the calling thread
// and passes it to the record store; it counts nested Start/Stop requests,
// keeps the thread filter and the area helpers, prepares replay outputs and
// opens the profiling window.
//
// Handles: an area's handle is made on its first request - a live
// `TZtProfiler` once a record store is set, a no-op `TZtDummyProfiler`
// before - and the same one is returned afterwards, whatever its kind.
//
// Recording: an event is dropped unless the start counter is above 0 and the
// thread filter is empty or holds the calling thread. That test takes no
// lock and allocates nothing: the counter is atomic and the filter is an
// immutable list published through an atomic pointer (a replaced list is
// kept until the service is destroyed, so a late reader never sees freed
// memory). A recorded event reads the store reference under the lock once,
// then asks the store for the method id and writes the record, holding no
// lock of the service. Events after finalisation find no store and are
// dropped.
//
// Locks: the service's lock (the extension's critical section) guards the
// handles, the store reference, the changes of the counter and the filter,
// the area helpers and the window. `Start` calls the store's Open inside it;
// the service never holds it while recording into the store, nor while it
// makes the window (which asks the context for services).
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <unordered_map>
#include <vector>

#include "zt/profilere/iProfiler.h"
#include "zt/zrl/uAppContext.h"

namespace zt {

class TZtProfilingForm;

// Frees the profiling window the way its owner would.
struct TZtProfilingFormFree {
  void operator()(TZtProfilingForm* aForm) const;
};
using TZtProfilingFormPtr = std::unique_ptr<TZtProfilingForm, TZtProfilingFormFree>;

class TZtProfilerACe : public TZtApplicationContextExtension,
                       public virtual IZtProfilerOwner,
                       public virtual IZtExportStatistics,
                       public virtual IZtProfilingHandler,
                       public virtual IZtProfilerACeController,
                       public virtual IZtProfilerACe {
 public:
  using inherited = TZtApplicationContextExtension;
  ZT_INTERFACE_TABLE(inherited, IZtProfilerOwner, IZtExportStatistics, IZtProfilingHandler,
                     IZtProfilerACeController, IZtProfilerACe)

  // The area codes in the order of the getters.
  static constexpr Integer AreaCount = 29;
  static const char16_t* const AreaCodes[AreaCount];

  TZtProfilerACe();
  ~TZtProfilerACe() override;

  // --- IZtProfilerACe ---
  IPtr<IZtProfiler> GetBOProfiler() override { return Handle(0); }
  IPtr<IZtProfiler> GetPSAProfiler() override { return Handle(1); }
  IPtr<IZtProfiler> GetSCRProfiler() override { return Handle(2); }
  IPtr<IZtProfiler> GetTCPProfiler() override { return Handle(3); }
  IPtr<IZtProfiler> GetRollProfiler() override { return Handle(4); }
  IPtr<IZtProfiler> GetPCHProfiler() override { return Handle(5); }
  IPtr<IZtProfiler> GetSRVProfiler() override { return Handle(6); }
  IPtr<IZtProfiler> GetALAProfiler() override { return Handle(7); }
  IPtr<IZtProfiler> GetSITEProfiler() override { return Handle(8); }
  IPtr<IZtProfiler> GetSGProfiler() override { return Handle(9); }
  IPtr<IZtProfiler> GetEProfiler() override { return Handle(10); }
  IPtr<IZtProfiler> GetUFProfiler() override { return Handle(11); }
  IPtr<IZtProfiler> GetStoreClosingProfiler() override { return Handle(12); }
  IPtr<IZtProfiler> GetRestoreConnectionProfiler() override { return Handle(13); }
  IPtr<IZtProfiler> GetUpdateConnectionProfiler() override { return Handle(14); }
  IPtr<IZtProfiler> GetFrameProfiler() override { return Handle(15); }
  IPtr<IZtProfiler> GetShellProfiler() override { return Handle(16); }
  IPtr<IZtProfiler> GetCRPProfiler() override { return Handle(17); }
  IPtr<IZtProfiler> GetSCMProfiler() override { return Handle(18); }
  IPtr<IZtProfiler> GetUserInteractionProfiler() override { return Handle(19); }
  IPtr<IZtProfiler> GetAutoServerTaskProfiler() override { return Handle(20); }
  IPtr<IZtProfiler> GetServiceManagerProfiler() override { return Handle(21); }
  IPtr<IZtProfiler> GetCPNTProfiler() override { return Handle(22); }
  IPtr<IZtProfiler> GetDataSetProfiler() override { return Handle(23); }
  IPtr<IZtProfiler> GetDataProtectionProfiler() override { return Handle(24); }
  IPtr<IZtProfiler> GetDynamicSQLProfiler() override { return Handle(25); }
  IPtr<IZtProfiler> GetCacheProfiler() override { return Handle(26); }
  IPtr<IZtProfiler> GetWebAPIProfiler() override { return Handle(27); }
  IPtr<IZtProfiler> GetBackendProfiler() override { return Handle(28); }

  // --- IZtProfilerACeController ---
  IPtr<IZtProfilerDataStore> GetDataStore() override;
  // While profiling runs: an assertion failure. Then sets the process-wide
  // exception and scripting handles from this service's handles.
  void SetDataStore(IZtProfilerDataStore* aDataStore) override;
  // The start counter is above 0 (also IZtProfilingHandler).
  bool GetEnabled() override { return fEnabled.load(std::memory_order_acquire) > 0; }
  // Nil or a second helper for a code: assertion failures.
  void RegisterArea(IZtProfilerArea* aInstance) override;
  // The helper of that exact code; a code without one gets a null area,
  // registered now. The helper's InitializeArea has run.
  IPtr<IZtProfilerArea> FindArea(StringView aArea) override;
  Int64 GetFrequency() override { return fFrequency.load(std::memory_order_relaxed); }
  void SetFrequency(Int64 aValue) override { fFrequency.store(aValue, std::memory_order_relaxed); }
  Int64 GetPerformanceCounter() override;
  // Record one event (see the unit comment); the store's errors pass on.
  void EnterProc(StringView aArea, StringView aClass, StringView aMethod, IZtMethodData* aMD,
                 Int64 aPerfCntr) override;
  void ExitProc(StringView aArea, StringView aClass, StringView aMethod, IZtMethodData* aMD,
                Int64 aPerfCntr) override;

  // --- IZtProfilingHandler ---
  // Without a store: an assertion failure. Opens the store's stream.
  void Start() override;
  // Not started: assertion failure "Profiler: chyba v zanoření Start() a
  // Stop()". The last Stop empties the thread filter.
  void Stop() override;
  // While profiling runs: assertion failure "Profiler: Povolená vlákna lze
  // přidávat jenom při zastaveném profilování". An id already held is kept once.
  void AddEnabledThread(Cardinal aThreadID) override;
  // The output's Init with the frequency, then its ConnectToAppContext
  // (IZtAppContext2) with this service's context.
  void InitProfilerOutput(IZtProfilerOutput* aOutput) override;
  // Creates the window once (owned by the service), then shows it.
  void ShowControlForm() override;

  // --- IZtExportStatistics ---
  // Nil destination: assertion failure "ADestination instance is required.".
  // Replays and empties the record store into it; without a store the
  // destination (an IZtProfilerOutputExport) only gets its Finish.
  void ExportStatistics(IZtProfilerOutput* aDestination, TZtOutputGroupBy aGroupBy) override;

  // The thread filter (empty: every thread); the window, once made.
  std::vector<Cardinal> EnabledThreads();
  TZtProfilingForm* ControlForm();

 protected:
  void DoInitialize() override;
  void DoFinalize() override;

 private:
  using TThreadFilter = std::vector<Cardinal>;

  IPtr<IZtProfiler> Handle(Integer aIndex);
  void Record(bool aEnter, StringView aArea, StringView aClass, StringView aMethod,
              IZtMethodData* aMD, Int64 aPerfCntr);
  // Publishes a new filter (nil: empty); the old one is kept.
  void PublishFilter(std::unique_ptr<TThreadFilter> aFilter);

  std::array<IPtr<IZtProfiler>, AreaCount> fProfilers;
  IPtr<IZtProfilerDataStore> fDataStore;
  std::atomic<Integer> fEnabled{0};
  std::atomic<const TThreadFilter*> fEnableThreads{nullptr};
  std::vector<std::unique_ptr<TThreadFilter>> fFilters;  // every filter ever published
  TZtProfilingFormPtr fControlForm;
  std::atomic<Int64> fFrequency{0};
  std::vector<IPtr<IZtProfilerArea>> fAreaHelpers;
  // Each helper's area code to its place in fAreaHelpers: a look-up costs
  // one search, however many areas a profile named.
  struct TAreaCodeHash {
    using is_transparent = void;
    size_t operator()(StringView s) const { return std::hash<StringView>{}(s); }
  };
  std::unordered_map<String, size_t, TAreaCodeHash, std::equal_to<>> fAreaIndex;
  bool fFinalized = false;
};

}  // namespace zt
