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

// The guarded release shared by the counted bases: nothing while the object
// is being destroyed; a failing destruction traced and raised again.
template <class Release>
Integer GuardedRelease(const TObject* self, bool& destroying, Integer countProper, Release release) {
  if (destroying) return 0;
  destroying = countProper == 1;
  try {
    return release();
  } catch (const Exception& e) {
    ZtTraceReleaseError(self->ClassName(), e.Message());
    throw;
  }
}
}  // namespace

Integer TZRLInterfacedObject::_Release() {
  return GuardedRelease(this, fDestroying, RefCount() & 0x7FFFFFFF,
                        [this] { return inherited::_Release(); });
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
  return GuardedRelease(this, fDestroying, RefCount(), [this] { return inherited::ObjRelease(); });
}

String TZRLCOMObject::GetDescription() const { return Describe(this); }

bool TZRLCOMObject::FastClassNameIs(const ShortString* className) const {
  if (!className) return false;
  const std::string own = StringToUtf8(ClassName());
  return className->View() == std::string_view(own);
}

}  // namespace zt
