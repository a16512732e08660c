// Per-thread objects that do not pin the module.
#include "platform/rtl/RtlThreadLocal.h"

#include <pthread.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace rtl {

namespace {

struct TEntry {
  void* Slot;
  TThreadObjectFree Free;
};

struct TThreadEntries {
  std::vector<TEntry> Entries;
};

// Plain pointers and flags: nothing here has a destructor of its own, so
// the state survives the module's static destructors in any order.
std::mutex gLock;
std::vector<TThreadEntries*>* gAll = nullptr;
pthread_key_t gKey;
bool gKeyMade = false;

void FreeEntries(TThreadEntries* entries) {
  // Last made, first freed; freeing one may make another, which is freed
  // in a later round.
  while (!entries->Entries.empty()) {
    TEntry e = entries->Entries.back();
    entries->Entries.pop_back();
    try {
      e.Free(e.Slot);
    } catch (...) {
    }
  }
}

void Forget(TThreadEntries* entries) {
  std::lock_guard<std::mutex> guard(gLock);
  if (!gAll) return;
  gAll->erase(std::remove(gAll->begin(), gAll->end(), entries), gAll->end());
}

void ThreadEnds(void* value) {
  auto* entries = static_cast<TThreadEntries*>(value);
  Forget(entries);
  FreeEntries(entries);
  delete entries;
}

TThreadEntries* Current(bool make) {
  std::lock_guard<std::mutex> guard(gLock);
  if (!gKeyMade) {
    if (!make) return nullptr;
    if (pthread_key_create(&gKey, ThreadEnds) != 0) return nullptr;
    gKeyMade = true;
  }
  auto* entries = static_cast<TThreadEntries*>(pthread_getspecific(gKey));
  if (entries || !make) return entries;
  entries = new TThreadEntries;
  if (pthread_setspecific(gKey, entries) != 0) {
    delete entries;
    return nullptr;
  }
  if (!gAll) gAll = new std::vector<TThreadEntries*>;
  gAll->push_back(entries);
  return entries;
}

}  // namespace

void RegisterThreadObject(void* slot, TThreadObjectFree free) {
  TThreadEntries* entries = Current(true);
  // Without a key the object lives as long as the process.
  if (entries) entries->Entries.push_back({slot, free});
}

void ReleaseThreadObject(void* slot) {
  TThreadEntries* entries = Current(false);
  if (!entries) return;
  auto& list = entries->Entries;
  auto it = std::find_if(list.begin(), list.end(), [slot](const TEntry& e) { return e.Slot == slot; });
  if (it == list.end()) return;
  TEntry e = *it;
  list.erase(it);
  e.Free(e.Slot);
}

void FreeAllThreadObjects() {
  std::vector<TThreadEntries*>* all;
  {
    std::lock_guard<std::mutex> guard(gLock);
    all = gAll;
    gAll = nullptr;
    if (gKeyMade) {
      pthread_key_delete(gKey);
      gKeyMade = false;
    }
  }
  if (!all) return;
  for (TThreadEntries* entries : *all) {
    FreeEntries(entries);
    delete entries;
  }
  delete all;
}

}  // namespace rtl
