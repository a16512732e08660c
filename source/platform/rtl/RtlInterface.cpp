// The reference-counted base class and interface queries.
#include "platform/rtl/RtlInterface.h"

#include "platform/rtl/RtlConsts.h"

namespace rtl {

HResult TInterfacedObject::QueryInterface(const TGUID& iid, void** obj) noexcept {
  if (iid == IInterface::IID) {
    *obj = static_cast<IInterface*>(this);
    _AddRef();
    return S_OK;
  }
  *obj = nullptr;
  return E_NOINTERFACE;
}

Integer TInterfacedObject::_AddRef() noexcept {
  return fRefCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

Integer TInterfacedObject::_Release() {
  const Integer n = fRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (n == 0) {
    BeforeDestruction();
    delete this;
  }
  return n;
}

void TInterfacedObject::AfterConstruction() {
  fRefCount.fetch_sub(1, std::memory_order_release);
}

bool Supports(IInterface* obj, const TGUID& iid) {
  if (!obj) return false;
  void* p = nullptr;
  if (obj->QueryInterface(iid, &p) != S_OK) return false;
  // `p` points at the asked interface, whose type is unknown here; the
  // count belongs to the object, so release through `obj`.
  obj->_Release();
  return true;
}

bool Supports(TObject* obj, const TGUID& iid) {
  return Supports(dynamic_cast<IInterface*>(obj), iid);
}

void ThrowIntfCastError() { throw EIntfCastError(String(SIntfCastError)); }

}  // namespace rtl
