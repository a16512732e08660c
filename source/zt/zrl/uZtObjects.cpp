// Self-holding and non-counted base objects.
#include "zt/zrl/uZtObjects.h"

namespace zt {

namespace {
template <class Self>
void HoldSelf(Self* self, std::unique_ptr<TZtInterfaceHolder>& holder) {
  auto fresh = std::make_unique<TZtInterfaceHolder>(static_cast<IInterface*>(self));
  std::unique_ptr<TZtInterfaceHolder> previous = std::move(holder);
  holder = std::move(fresh);
  previous.reset();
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

TZtCOMObject::~TZtCOMObject() = default;
void TZtCOMObject::Hold() { HoldSelf(this, fHolder); }
void TZtCOMObject::Unhold() { UnholdSelf(fHolder); }
TGUID TZtCOMObject::GetCOMCLSID() { return Factory() ? Factory()->ClassID() : TGUID{}; }

HResult TZtNoRefCountObject::QueryInterface(const TGUID& iid, void** obj) noexcept {
  if (iid == IInterface::IID) {
    *obj = static_cast<IInterface*>(this);
    return S_OK;
  }
  *obj = nullptr;
  return E_NOINTERFACE;
}

}  // namespace zt
