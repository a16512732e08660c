// System events offered to the service script: at a few fixed points the
// framework calls a named hook function of one service script with the
// caller's values in a variant array, and the script may change them (for
// instance overrule a rights decision).
//
// Objects reach scripts as numbers: opaque handles from a process-wide
// table, never addresses. A handle stands for its object until it is
// released; a handle that comes back is looked up in the table, so an
// unknown or released one names no object.
#pragma once

#include "base/lib/Core/iZantor.h"
#include "platform/rtl/RtlVariant.h"

namespace zt {

// The service script of the system events: the packed form of this id.
inline constexpr TGUID ZtSystemEventScriptId = TGUID::Parse("{8B2397C0-C192-4934-B8EC-FED1CF7AABF4}");

// When scripting is on and the host's engine has the system-event script,
// runs its function `hookName` with [context handle, params...]; `params`
// then comes back without the first element (also when the script is not
// there: an equal copy, or an empty array for a non-array). Scripting off:
// `params` is untouched. No context is an assertion failure; errors of the
// engine or the script pass on, leaving `params` as it was.
void ZtCallSystemEventScript(IZtContext* context, StringView hookName, Variant& params);

// A handle for `object` (0 for nil); the same object keeps its handle while
// registered. Every call must be paired with one ZtReleaseScriptInt.
Int64 ZtObjectToScriptInt(TObject* object);
// The object of a registered handle; nil for 0 and for an unknown handle.
TObject* ZtScriptIntToObject(Int64 handle);
// Ends one registration of the handle; the last one forgets it.
void ZtReleaseScriptInt(Int64 handle);

// Registers an object for one scope.
class TZtScriptHandle {
 public:
  explicit TZtScriptHandle(TObject* object) : fHandle(ZtObjectToScriptInt(object)) {}
  ~TZtScriptHandle() { ZtReleaseScriptInt(fHandle); }
  TZtScriptHandle(const TZtScriptHandle&) = delete;
  TZtScriptHandle& operator=(const TZtScriptHandle&) = delete;
  Int64 Value() const { return fHandle; }

 private:
  Int64 fHandle;
};

}  // namespace zt
