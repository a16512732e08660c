// System helpers of the framework's newer code: `Utils.DoClipboard`, which
// runs a clipboard operation with retries and explains a lasting failure
// with who blocks the clipboard, and `Dispose::Now`, which takes an
// interface out of its variable and disposes it.
#pragma once

#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlInterface.h"
#include "zt/zrl/Core.Types.h"
#include "zt/zrl/iAppContext.h"

namespace zt {

RTL_DECLARE_EXCEPTION(EClipboard, Exception)

inline constexpr char16_t SZtClipboardError[] = u"Chyba pri prístupe k schránke: %0:s%1:s";
inline constexpr char16_t SZtClipboardBlockerUnknown[] =
    u"Nepodarilo sa získať handle blokujúci schránku (%0:s)";
inline constexpr char16_t SZtClipboardBlockedBy[] =
    u"Schránku blokuje okno: %0:s (hwnd $%1:x, proces %2:s)";
inline constexpr char16_t SZtClipboardNotBlocked[] = u"Schránka nie je blokovaná";
inline constexpr char16_t SZtClipboardOwnerUnknown[] = u"Nepodarilo sa získať vlastníka schránky (%0:s)";
inline constexpr char16_t SZtClipboardOwnedBy[] = u"Vlastník schránky: %0:s (hwnd $%1:x)";
inline constexpr char16_t SZtClipboardNoOwner[] = u"Schránka nemá vlastníka";

struct Utils {
  Utils() = delete;

  // The attempts and the pause between two of them.
  static constexpr Integer ClipboardAttempts = 6;
  static constexpr Cardinal ClipboardPause = 100;

  // Runs `proc`; while it fails with the platform clipboard's failure
  // (EClipboardException) it is tried again after a pause of 100 ms, at
  // most 6 times in all. After the sixth failure raises EClipboard
  // "Chyba pri prístupe k schránke: " + line break + the failure's message,
  // followed by the diagnosis (ClipboardDiagnosis). Any other exception
  // passes through unchanged at once.
  static void DoClipboard(const TProcRef<>& proc);

  // A line break and who holds the clipboard open ("Schránku blokuje okno:
  // <class> (hwnd $<handle>, proces <module>)", "Schránka nie je
  // blokovaná", or "Nepodarilo sa získať handle blokujúci schránku (<system
  // text>)"), then a line break and who owns its content ("Vlastník
  // schránky: <module> (hwnd $<handle>)", "Schránka nemá vlastníka", or
  // "Nepodarilo sa získať vlastníka schránky (<system text>)"). Never
  // raises: a failure while building it gives "".
  static String ClipboardDiagnosis();
};

struct Dispose {
  Dispose() = delete;

  // Nothing for nil. Otherwise the variable is set to nil first, then the
  // old reference's IZtDisposable side is disposed (an interface without it
  // raises EIntfCastError); the variable stays nil also when that raises.
  template <class I>
  static void Now(IPtr<I>& data) {
    if (!data) return;
    IPtr<I> old = std::move(data);
    data = nullptr;
    IntfCast<IZtDisposable>(old)->Dispose();
  }
};

}  // namespace zt
