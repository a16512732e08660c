// Self-holding and non-counted base objects.
#include "zt/zrl/uZtObjects.h"

#include <mutex>
#include <unordered_set>

namespace zt {

namespace {
// Implements objects that can keep themselves alive, and a register of live COM objects. Hold puts
// a holder with a counted reference to the object inside the object itself; Unhold moves that
// holder out and frees it. Each TZtCOMObject also carries an entry that adds its address to a
// locked set on construction and removes it on destruction, and ZtIsLiveCOMObject searches that
// set.
template <class Self>
void HoldSelf(Self* self, std::unique_ptr<TZtInterfaceHolder>& holder) {
  auto fresh = std::make_unique<TZtInterfaceHolder>(static_cast<IInterface*>(self));
  std::unique_ptr<TZtInterfaceHolder> previous = std::move(holder);
  holder = std::move(fresh);
  // The old reference goes after the new one is in place, so the count cannot reach 0 in between.
  previous.reset();
}

// The addresses of the live TZtCOMObjects. Made on first use and never
// freed, so that objects destroyed during shut-down still find it.
struct TLiveCOMObjects {
  std::mutex Lock;
  std::unordered_set<const TObject*> Objects;
};

TLiveCOMObjects& LiveCOMObjects() {
  static TLiveCOMObjects* const live = new TLiveCOMObjects;
  return *live;
}

void UnholdSelf(std::unique_ptr<TZtInterfaceHolder>& holder) {
  if (!holder) return;
  // Cleared first: freeing the holder may destroy the object.
  std::unique_ptr<TZtInterfaceHolder> old = std::move(holder);
  old.reset();
}
}  // namespace

TZtInterfacedObject::~TZtInterfacedObject() = default;
void TZtInterfacedObject::Hold() { HoldSelf(this, fHolder); }
void TZtInterfacedObject::Unhold() { UnholdSelf(fHolder); }

bool ZtIsLiveCOMObject(const TObject* object) {
  if (!object) return false;
  TLiveCOMObjects& live = LiveCOMObjects();
  const std::lock_guard<std::mutex> guard(live.Lock);
  // The answer describes the moment of the lookup, since the lock is released on return.
  return live.Objects.count(object) != 0;
}

TZtCOMObject::TLiveEntry::TLiveEntry(const TObject* object) : fObject(object) {
  TLiveCOMObjects& live = LiveCOMObjects();
  const std::lock_guard<std::mutex> guard(live.Lock);
  live.Objects.insert(fObject);
}

TZtCOMObject::TLiveEntry::~TLiveEntry() {
  TLiveCOMObjects& live = LiveCOMObjects();
  const std::lock_guard<std::mutex> guard(live.Lock);
  live.Objects.erase(fObject);
}

TZtCOMObject::~TZtCOMObject() = default;
void TZtCOMObject::Hold() { HoldSelf(this, fHolder); }
void TZtCOMObject::Unhold() { UnholdSelf(fHolder); }
TGUID TZtCOMObject::GetCOMCLSID() { return Factory() ? Factory()->ClassID() : TGUID{}; }

// IInterface is the one interface answered; any other identifier sets the result to null.
HResult TZtNoRefCountObject::QueryInterface(const TGUID& iid, void** obj) noexcept {
  if (iid == IInterface::IID) {
    *obj = static_cast<IInterface*>(this);
    return S_OK;
  }
  *obj = nullptr;
  return E_NOINTERFACE;
}

}  // namespace zt
