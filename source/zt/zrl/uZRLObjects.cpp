// The run-time library's base classes: the guarded release and the context
// connection.
#include "zt/zrl/uZRLObjects.h"

#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iZRLSystem.h"

namespace zt {

void ZtTraceReleaseError(const String& className, const String& message) {
  ZRLSystem::ODS(Format(u"Error in %s.ObjRelease()\r\n%s", {className, message}));
}

namespace {
String Describe(const TObject* self) {
  return Format(u"%s (%p)", {self->ClassName(), static_cast<const void*>(self)});
}

// The guarded release shared by the counted bases. The count is decremented
// first, atomically: only the thread whose release reaches 0 destroys the
// object, and it raises the guard before it starts, so that a reference the
// object takes and drops on itself while being destroyed does nothing. A
// failing destruction is traced and raised again (the object then stays,
// guarded).
Integer GuardedRelease(TObject* self, std::atomic<bool>& destroying, std::atomic<Integer>& count) {
  // Read before the decrement: once this thread has dropped its reference,
  // another may destroy the object at any moment.
  if (destroying.load(std::memory_order_acquire)) return 0;
  const Integer n = count.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (n != 0) return n;
  destroying.store(true, std::memory_order_release);
  try {
    self->BeforeDestruction();
  } catch (const Exception& e) {
    ZtTraceReleaseError(self->ClassName(), e.Message());
    throw;
  }
  delete self;
  return 0;
}
}  // namespace

Integer TZRLInterfacedObject::_Release() {
  return GuardedRelease(this, fDestroying, fRefCount);
}

String TZRLInterfacedObject::GetDescription() const { return Describe(this); }

void TZRLInterfacedObject2::BeforeDestruction() {
  Dispose();
  inherited::BeforeDestruction();
}

void TZRLInterfacedObject2::ConnectToAppContext(IZtApplicationContext* context) {
  fAppContext = context;
  AfterConnectToAppContext();
}

void TZRLInterfacedObject2::Dispose() {
  DisposeResources();
  fAppContext = nullptr;
}

Integer TZRLCOMObject::ObjRelease() {
  return GuardedRelease(this, fDestroying, fRefCount);
}

String TZRLCOMObject::GetDescription() const { return Describe(this); }

bool TZRLCOMObject::FastClassNameIs(const ShortString* className) const {
  if (!className) return false;
  const std::string own = StringToUtf8(ClassName());
  return className->View() == std::string_view(own);
}

}  // namespace zt
