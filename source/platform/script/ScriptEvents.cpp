/*
 * Calls a script procedure by name whenever a native notify event fires, then hands the same
 * sender along the chain by recursion through fNext, so the first link's fOriginal runs after the
 * later links have returned.
 */
#include "platform/script/ScriptEvents.h"

#include <utility>

#include "platform/rtl/RtlEvents.h"

namespace script {

TfsScript::~TfsScript() = default;

TfsCustomEvent::TfsCustomEvent(rtl::TObject* instance, TfsScript* program, String handler)
    : fInstance(instance), fProgram(program), fHandler(std::move(handler)) {}

TfsCustomEvent::~TfsCustomEvent() = default;

rtl::TMethodValue TfsCustomEvent::MethodValue() {
  return rtl::MethodValueOf(rtl::MethodOf<&TfsCustomEvent::Fire>(this));
}

void TfsCustomEvent::Fire(rtl::TObject* sender) {
  if (fProgram) fProgram->CallProcedure(fHandler, sender);
  if (fNext) fNext->Fire(sender);
  if (!fOriginal.IsEmpty()) {
    const rtl::TNotifyEvent previous = rtl::MethodFromValue<void(rtl::TObject*)>(fOriginal);
    previous(sender);
  }
}

}  // namespace script
