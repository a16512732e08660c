// The interaction service: the process-wide answer to whether the framework
// may show windows to a user. Everything that would open a window (message
// boxes, modal forms, file dialogs) calls `CheckCanShowWindow` first.
//
// Only the interfaces live here; the service is registered in the top
// application context under `IZtInteractiveACe` by the framework's project
// extension.
#pragma once

#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlInterface.h"
#include "zt/zrl/iAppContext.h"

namespace zt {

// The one refusal of a window, whoever refuses it: the interaction service
// in non-interactive mode, or the framework when nothing can show windows
// (no display hook registered).
RTL_DECLARE_EXCEPTION(ECannotShowWindow, Exception)

// Offered by a form that wants its own text when it cannot be shown.
struct IZtCannotShowFormErrorMessage : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{28ADDD9D-3280-4337-A18B-14E67C308570}");
  // The text to report when this window cannot be shown.
  virtual String GetErrorMessage() = 0;
};

struct IZtInteractiveACe : virtual IZtApplicationContextExtension {
  static constexpr TGUID IID = TGUID::Parse("{3B3C9C24-0E23-44ED-8466-3024DF24011F}");
  // True once the service is initialised, until SetToNonInteractive.
  virtual bool GetIsInteractive() = 0;
  // For the rest of the process: nothing switches it back.
  virtual void SetToNonInteractive() = 0;
  // A flag the service only stores; callers decide what it suppresses.
  virtual bool GetSuppressMessages() = 0;
  virtual void SetSuppressMessages(bool value) = 0;
  // Returns when interactive; otherwise raises the service's refusal: with
  // the text of `errorMessage` when given, else "Okno %s nie je možné
  // modálne zobraziť" filled with `windowName`.
  virtual void CheckCanShowWindow(StringView windowName,
                                  IZtCannotShowFormErrorMessage* errorMessage) = 0;
};

}  // namespace zt
