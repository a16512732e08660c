// The profiler service.
#include "zt/profilere/uProfilerACe.h"

#include <algorithm>

#include "zt/profilere/fProfilingHandler.h"
#include "zt/profilere/uProfiler.h"
#include "zt/profilere/uProfilerArea.h"
#include "zt/zrl/iZRLSystem.h"

namespace zt {

namespace {
// Holds the service's lock for a scope.
class TServiceLock {
 public:
  explicit TServiceLock(TZtProfilerACe& service) : fService(service) { fService.Lock(); }
  ~TServiceLock() { fService.Unlock(); }
  TServiceLock(const TServiceLock&) = delete;
  TServiceLock& operator=(const TServiceLock&) = delete;

 private:
  TZtProfilerACe& fService;
};

// The calling thread's id. Asking the system costs a system call per event,
// which is most of the cost of a recorded event, so each thread asks once.
Cardinal CurrentThreadId() {
  // Initialised once per thread, at that thread's first call; a running thread's id does not
  // change, so the kept value stays right.
  thread_local const Cardinal id = ZRLSystem::GetCurrentThreadId();
  return id;
}
}  // namespace

// The position is the index the getters pass to Handle, and DoFinalize relies on 2 being "SCR" and
// 10 being "E". A code moved here without its getter would give that area's events another area's
// code.
const char16_t* const TZtProfilerACe::AreaCodes[AreaCount] = {
    u"BO",  u"PA", u"SCR", u"TCP", u"ROL",  u"PCH", u"SRV", u"ALA", u"SITE", u"SG",
    u"E",   u"UF", u"STCL", u"RC", u"UC",   u"FR",  u"SH",  u"CRP", u"SCM",  u"UI",
    u"AST", u"SM", u"CPNT", u"DT", u"DP",   u"DSQL", u"CH", u"WA",  u"BND"};

// Defined here because the header only declares the window's class; freeing it needs the full
// type.
void TZtProfilingFormFree::operator()(TZtProfilingForm* aForm) const { FreeObject(aForm); }

TZtProfilerACe::TZtProfilerACe() = default;

TZtProfilerACe::~TZtProfilerACe() = default;

void TZtProfilerACe::DoInitialize() {
  Int64 frequency = 0;
  ZRLSystem::QueryPerformanceFrequency(frequency);
  TServiceLock lock(*this);
  fFrequency.store(frequency);
  fEnabled.store(0);
  PublishFilter(nullptr);
  fAreaHelpers.clear();
  fAreaIndex.clear();
  for (auto& handle : fProfilers) handle = nullptr;
}

void TZtProfilerACe::DoFinalize() {
  // Declared before the lock's scope so that they outlive it. They take over the members'
  // references and release them at the end of the method, in reverse order: store, helpers,
  // handles, window.
  TZtProfilingFormPtr form;
  std::array<IPtr<IZtProfiler>, AreaCount> handles;
  std::vector<IPtr<IZtProfilerArea>> helpers;
  IPtr<IZtProfilerDataStore> store;
  {
    TServiceLock lock(*this);
    // Set under the same lock that Handle and FindArea take, so neither can refill the lists once
    // they are emptied here.
    fFinalized = true;
    // These are the two handles SetDataStore made process-wide. They must be passed before the
    // swap below, which leaves both slots nil.
    ZtClearScriptProfiler(fProfilers[2].get());
    ZtClearExceptionProfiler(fProfilers[10].get());
    helpers.swap(fAreaHelpers);
    fAreaIndex.clear();
    form = std::move(fControlForm);
    handles.swap(fProfilers);
    store = std::move(fDataStore);
  }
  // Released outside the lock: a handle's release may come back here.
}

IPtr<IZtProfiler> TZtProfilerACe::Handle(Integer aIndex) {
  TServiceLock lock(*this);
  // After finalisation a handle would hold the service alive for nothing:
  // callers get a no-op handle that is not kept.
  if (fFinalized) return NewObject<TZtDummyProfiler>(AreaCodes[aIndex]);
  IPtr<IZtProfiler>& slot = fProfilers[size_t(aIndex)];
  if (!slot) {
    // The kind is chosen once: an area first asked for before SetDataStore keeps its no-op handle
    // even when a store follows, until DoInitialize empties the slots.
    if (fDataStore)
      slot = NewObject<TZtProfiler>(AreaCodes[aIndex], static_cast<IZtProfilerACeController*>(this));
    else
      slot = NewObject<TZtDummyProfiler>(AreaCodes[aIndex]);
  }
  return slot;
}

IPtr<IZtProfilerDataStore> TZtProfilerACe::GetDataStore() {
  TServiceLock lock(*this);
  return fDataStore;
}

void TZtProfilerACe::SetDataStore(IZtProfilerDataStore* aDataStore) {
  TServiceLock lock(*this);
  // Start and Stop change the counter under this same lock, so the store cannot be exchanged
  // between a Start and its matching last Stop.
  ZT_ASSERT(fEnabled.load() == 0);
  fDataStore = aDataStore;
  if (fFinalized) return;
  // The getters end in Handle, which takes the lock again, so the lock must allow re-entry by its
  // own thread. The slots in fProfilers keep both handles alive behind the plain pointers passed
  // here.
  ZtSetExceptionProfiler(GetEProfiler().get());
  ZtSetScriptProfiler(GetSCRProfiler().get());
}

void TZtProfilerACe::RegisterArea(IZtProfilerArea* aInstance) {
  ZT_ASSERT_MSG(aInstance, SZtProfilerAreaNotSpecified);
  TServiceLock lock(*this);
  const String code = aInstance->GetAreaCode();
  ZT_ASSERT(!fAreaIndex.contains(code));
  // The size before the append is the new helper's position: with two helpers registered, the
  // third is filed under 2. Both containers must change together, or a code would lead to another
  // area's helper.
  fAreaIndex.emplace(code, fAreaHelpers.size());
  fAreaHelpers.emplace_back(aInstance);
}

IPtr<IZtProfilerArea> TZtProfilerACe::FindArea(StringView aArea) {
  TServiceLock lock(*this);
  IPtr<IZtProfilerArea> helper;
  if (auto it = fAreaIndex.find(aArea); it != fAreaIndex.end()) helper = fAreaHelpers[it->second];
  if (!helper) {
    helper = NewObject<TZtNullProfilerArea>(aArea, aArea);
    if (!fFinalized) {
      fAreaIndex.emplace(String(aArea), fAreaHelpers.size());
      fAreaHelpers.push_back(helper);
    }
  }
  // Runs on every look-up, not only the first, and inside the service's lock, so a helper's
  // InitializeArea must bear repeated calls.
  helper->InitializeArea();
  return helper;
}

Int64 TZtProfilerACe::GetPerformanceCounter() {
  Int64 value = 0;
  ZRLSystem::QueryPerformanceCounter(value);
  return value;
}

void TZtProfilerACe::EnterProc(StringView aArea, StringView aClass, StringView aMethod,
                               IZtMethodData* aMD, Int64 aPerfCntr) {
  if (fEnabled.load(std::memory_order_acquire) <= 0) return;
  Record(true, aArea, aClass, aMethod, aMD, aPerfCntr);
}

void TZtProfilerACe::ExitProc(StringView aArea, StringView aClass, StringView aMethod,
                              IZtMethodData* aMD, Int64 aPerfCntr) {
  if (fEnabled.load(std::memory_order_acquire) <= 0) return;
  Record(false, aArea, aClass, aMethod, aMD, aPerfCntr);
}

void TZtProfilerACe::Record(bool aEnter, StringView aArea, StringView aClass,
                            StringView aMethod, IZtMethodData* aMD, Int64 aPerfCntr) {
  // -1 asks for the counter to be read here; any other value is the caller's own time stamp and is
  // recorded unchanged.
  Int64 counter = aPerfCntr;
  Cardinal thread = 0;
  const TThreadFilter* filter = fEnableThreads.load(std::memory_order_acquire);
  if (filter && !filter->empty()) {
    // With a filter the id comes first, so a thread that is not listed costs no counter read.
    thread = CurrentThreadId();
    if (std::find(filter->begin(), filter->end(), thread) == filter->end()) return;
    if (counter == -1) counter = GetPerformanceCounter();
  } else {
    // Without a filter the event is stamped first, so the system call for the id on a thread's
    // first event falls after its time stamp.
    if (counter == -1) counter = GetPerformanceCounter();
    thread = CurrentThreadId();
  }
  // The local reference keeps the store alive through both calls below, even if DoFinalize drops
  // the service's reference meanwhile.
  IPtr<IZtProfilerDataStore> store = GetDataStore();
  if (!store) return;
  const Cardinal id = store->GetMethodID(aArea, aClass, aMethod, thread);
  if (aEnter)
    store->EnterProc(id, thread, counter, aMD);
  else
    store->ExitProc(id, thread, counter, aMD);
}

void TZtProfilerACe::PublishFilter(std::unique_ptr<TThreadFilter> aFilter) {
  // The address is taken before the move empties aFilter. The list is complete and owned by
  // fFilters before the release store makes it visible to the acquire load in Record. Callers hold
  // the service's lock, which guards fFilters.
  const TThreadFilter* published = aFilter.get();
  if (aFilter) fFilters.push_back(std::move(aFilter));
  fEnableThreads.store(published, std::memory_order_release);
}

void TZtProfilerACe::Start() {
  TServiceLock lock(*this);
  ZT_ASSERT(fDataStore);
  // Opened before the counter rises, so this Start lets no event through to an unopened store, and
  // an error from Open leaves the counter unchanged. Nested Starts call Open again.
  IntfCast<IZtProfilerDataStoreInternals>(fDataStore)->Open();
  fEnabled.fetch_add(1, std::memory_order_acq_rel);
}

void TZtProfilerACe::Stop() {
  TServiceLock lock(*this);
  ZT_ASSERT_MSG(fEnabled.load() > 0, SZtProfilerStartStopNesting);
  // fetch_sub gives the value before the subtraction: after two Starts the first Stop sees 2 and
  // keeps the filter, the second sees 1 and empties it.
  if (fEnabled.fetch_sub(1, std::memory_order_acq_rel) == 1) PublishFilter(nullptr);
}

void TZtProfilerACe::AddEnabledThread(Cardinal aThreadID) {
  TServiceLock lock(*this);
  ZT_ASSERT_MSG(fEnabled.load() == 0, SZtProfilerThreadsWhileRunning);
  const TThreadFilter* current = fEnableThreads.load();
  if (current && std::find(current->begin(), current->end(), aThreadID) != current->end()) return;
  // A published list is never changed, since Record reads it without a lock. Adding 9 to {7}
  // therefore publishes a new list {7, 9}, while {7} stays in fFilters.
  auto filter = std::make_unique<TThreadFilter>();
  if (current) *filter = *current;
  filter->push_back(aThreadID);
  PublishFilter(std::move(filter));
}

std::vector<Cardinal> TZtProfilerACe::EnabledThreads() {
  TServiceLock lock(*this);
  const TThreadFilter* current = fEnableThreads.load();
  return current ? *current : std::vector<Cardinal>();
}

void TZtProfilerACe::InitProfilerOutput(IZtProfilerOutput* aOutput) {
  ZT_ASSERT(aOutput);
  aOutput->Init(GetFrequency());
  IntfCast<IZtAppContext2>(aOutput)->ConnectToAppContext(GetOwnerContext().get());
}

void TZtProfilerACe::ShowControlForm() {
  TZtProfilingForm* form = ControlForm();
  TZtProfilingFormPtr created;
  if (!form) {
    // Made holding no lock of this service: the window asks the context for
    // the services it shows. Kept only when no other call kept one first.
    created.reset(NewObject<TZtProfilingForm>(nullptr));
    created->ConnectToAppContext(GetOwnerContext().get());
    created->Initialize();
    // When two calls each made a window, the first to get here has its own kept; the other shows
    // that one, and its spare is freed with `created` at the end of the method, after the lock is
    // released.
    TServiceLock lock(*this);
    if (!fControlForm) fControlForm = std::move(created);
    form = fControlForm.get();
  }
  form->BeforeShow();
  form->Show();
}

TZtProfilingForm* TZtProfilerACe::ControlForm() {
  TServiceLock lock(*this);
  return fControlForm.get();
}

void TZtProfilerACe::ExportStatistics(IZtProfilerOutput* aDestination,
                                      TZtOutputGroupBy aGroupBy) {
  ZT_ASSERT_MSG(aDestination, SZtProfilerDestinationRequired);
  // The lock is held only while the reference is taken, so a long export does not block the
  // service's other callers.
  IPtr<IZtProfilerDataStore> store = GetDataStore();
  if (!store) {
    IntfCast<IZtProfilerOutputExport>(aDestination)->Finish();
    return;
  }
  IntfCast<IZtExportStatistics>(store)->ExportStatistics(aDestination, aGroupBy);
}

}  // namespace zt
