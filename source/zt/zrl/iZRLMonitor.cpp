// The in-memory log buffers (see the header).
#include "zt/zrl/iZRLMonitor.h"

#include <atomic>

#include "zt/zrl/iGenericsCollectionsFactory.h"
#include "zt/zrl/iZRLSystem.h"
#include "zt/zrl/uThreadVars.h"

namespace zt {

namespace {
// Keeps recent log lines in memory, one buffer per thread, and hands them out as text. A log call
// goes through Get, which finds or creates the calling thread's buffer, and then LogIt on that
// buffer. Readers come in through the registry's Summary, which takes the registry lock first and
// the buffer's own lock second. Initialisation publishes the registry before it registers the
// per-thread clean-up; finalisation unregisters the clean-up before it deletes the registry.
std::atomic<TZtMonitorList*> gMonitorList{nullptr};
const String* gTerminator = nullptr;

// Remove looks up the calling thread's id, so this has to run on the ending thread itself. The
// null test covers a thread that ends while no registry exists.
void RemoveThreadBuffer() {
  if (TZtMonitorList* list = gMonitorList.load(std::memory_order_acquire)) list->Remove();
}
}  // namespace

const String& ZtMonitorTerminator() {
  static const String fallback(1, ZtMonitorTerminatorChar);
  return gTerminator ? *gTerminator : fallback;
}

// ---------------------------------------------------------------------------
// TZtMonitor

TZtMonitor::TZtMonitor(Integer maxLogCount, Cardinal threadId)
    : fMaxLogCount(maxLogCount), fThreadID(threadId) {}

TZtMonitor::~TZtMonitor() { Clear(); }

// With a length of 2 and "a", "b" kept, adding "c" drops "a" and leaves "b", "c".
void TZtMonitor::LogIt(StringView msg) {
  std::lock_guard lk(fLock);
  fLogs.push_back(TZtMonitorLogRec{String(msg)});
  while (!fLogs.empty() && Integer(fLogs.size()) > fMaxLogCount) fLogs.pop_front();
}

void TZtMonitor::SetMaxLogCount(Integer value) {
  std::lock_guard lk(fLock);
  if (value >= 0 && value != fMaxLogCount) fMaxLogCount = value;
}

void TZtMonitor::Clear() {
  std::lock_guard lk(fLock);
  while (!fLogs.empty()) fLogs.pop_back();  // newest first
}

String TZtMonitor::Summary() const {
  std::lock_guard lk(fLock);
  String result;
  // Starts at 1 to leave room for the terminator.
  size_t size = 1;
  for (const auto& r : fLogs) size += r.fLog.size();
  result.reserve(size);
  for (const auto& r : fLogs) result += r.fLog;
  result += ZtMonitorTerminatorChar;
  return result;
}

Integer TZtMonitor::MaxLogCount() const {
  std::lock_guard lk(fLock);
  return fMaxLogCount;
}

Integer TZtMonitor::LineCount() const {
  std::lock_guard lk(fLock);
  return Integer(fLogs.size());
}

// ---------------------------------------------------------------------------
// TZtMonitorList

TZtMonitorList::TZtMonitorList(Integer maxLogCount)
    : fList(CFxCollectionsFactory<TZtMonitor*>::NewList()), fMaxLogCount(maxLogCount) {}

TZtMonitorList::~TZtMonitorList() {
  TWriteLock lock(fSynchro);
  for (Integer i = 0; i < fList->GetCount(); ++i) delete fList->GetItem(i);
  fList->Clear();
}

TZtMonitor* TZtMonitorList::Find(Cardinal threadId) {
  const Integer n = fList->GetCount();
  for (Integer i = 0; i < n; ++i) {
    TZtMonitor* m = fList->GetItem(i);
    if (m->ThreadID() == threadId) return m;
  }
  return nullptr;
}

TZtMonitor* TZtMonitorList::Get() {
  const Cardinal me = ZRLSystem::GetCurrentThreadId();
  {
    TReadLock lock(fSynchro);
    // The pointer outlives the read lock because only this thread's own Remove or the registry's
    // end deletes the buffer.
    if (TZtMonitor* m = Find(me)) return m;
  }
  // Only this thread adds its own buffer: no second search is needed.
  TWriteLock lock(fSynchro);
  auto* m = new TZtMonitor(fMaxLogCount, me);
  // Until Add succeeds the list does not own the buffer, so a failing Add must free it here.
  try {
    fList->Add(m);
  } catch (...) {
    delete m;
    throw;
  }
  return m;
}

String TZtMonitorList::Summary(Cardinal threadId) {
  // Held while the text is built, so the buffer's thread cannot delete it in Remove meanwhile. An
  // empty buffer gives one terminator, a missing one three.
  TReadLock lock(fSynchro);
  if (TZtMonitor* m = Find(threadId)) return m->Summary();
  return String(3, ZtMonitorTerminatorChar);
}

void TZtMonitorList::Remove() {
  const Cardinal me = ZRLSystem::GetCurrentThreadId();
  TWriteLock lock(fSynchro);
  if (TZtMonitor* m = Find(me)) {
    fList->Remove(m);
    delete m;
  }
}

Integer TZtMonitorList::MaxLogCount() {
  TReadLock lock(fSynchro);
  return fMaxLogCount;
}

void TZtMonitorList::SetMaxLogCount(Integer value) {
  TWriteLock lock(fSynchro);
  fMaxLogCount = value;
  const Integer n = fList->GetCount();
  for (Integer i = 0; i < n; ++i) fList->GetItem(i)->SetMaxLogCount(value);
}

TZtMonitorList* ZtMonitorList() { return gMonitorList.load(std::memory_order_acquire); }

void InitializeZRLMonitor() {
  gTerminator = new String(1, ZtMonitorTerminatorChar);
  gMonitorList.store(new TZtMonitorList(50), std::memory_order_release);
  RegisterThreadVarFinalizer(RemoveThreadBuffer);
}

void FinalizeZRLMonitor() {
  UnregisterThreadVarFinalizer(RemoveThreadBuffer);
  delete gMonitorList.exchange(nullptr, std::memory_order_acq_rel);
  delete gTerminator;
  gTerminator = nullptr;
}

}  // namespace zt
