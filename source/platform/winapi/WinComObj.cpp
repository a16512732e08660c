// The in-process COM server object.
#include "platform/winapi/WinComObj.h"

namespace winapi {

// Only IInterface itself is answered, with a counted reference; for another identifier the output
// is nulled.
rtl::HResult TComObject::QueryInterface(const TGUID& iid, void** obj) noexcept {
  if (iid == rtl::IInterface::IID) {
    *obj = static_cast<rtl::IInterface*>(this);
    _AddRef();
    return rtl::S_OK;
  }
  *obj = nullptr;
  return rtl::E_NOINTERFACE;
}

Integer TComObject::ObjRelease() {
  const Integer n = fRefCount.fetch_sub(1) - 1;
  if (n == 0) {
    BeforeDestruction();
    delete this;
  }
  // The local n is returned because no member may be touched after the delete.
  return n;
}

}  // namespace winapi
