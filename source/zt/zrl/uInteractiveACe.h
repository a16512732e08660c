// The interactive-mode service: whether the framework may show windows to
// a user. Interactive from its initialisation in a context until
// SetToNonInteractive; from then on every window is refused with
// ECannotShowWindow naming the window. The suppress-messages flag is only
// stored here; callers decide what it suppresses.
//
// The flags are single atomic Booleans read and written without the
// service's lock: a change made by one thread is seen by the others at
// their next call.
#pragma once

#include <atomic>

#include "zt/zrl/iInteractiveACe.h"
#include "zt/zrl/uAppContext.h"

namespace zt {

inline constexpr char16_t SZtWindowCannotBeShown[] = u"Okno %s nie je možné modálne zobraziť";

class TZtInteractiveACe : public TZtApplicationContextExtension, public virtual IZtInteractiveACe {
 public:
  using inherited = TZtApplicationContextExtension;
  ZT_INTERFACE_TABLE(inherited, IZtInteractiveACe)

  bool GetIsInteractive() override { return fIsInteractive.load(); }
  void SetToNonInteractive() override;
  bool GetSuppressMessages() override { return fSuppressMessages.load(); }
  void SetSuppressMessages(bool value) override { fSuppressMessages.store(value); }
  // Returns when interactive; otherwise raises ECannotShowWindow with the
  // text of `errorMessage` when given, else "Okno <windowName> nie je možné
  // modálne zobraziť".
  void CheckCanShowWindow(StringView windowName, IZtCannotShowFormErrorMessage* errorMessage) override;

 protected:
  // The inherited step, then interactive - unless SetToNonInteractive came
  // first, which nothing undoes.
  void DoInitialize() override;

 private:
  std::atomic<bool> fIsInteractive{false};
  std::atomic<bool> fSuppressMessages{false};
  std::atomic<bool> fSwitchedOff{false};  // SetToNonInteractive was called
};

}  // namespace zt
