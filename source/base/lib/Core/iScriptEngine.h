// The script declarations the business-object model shares: the kinds of
// scripts, the host's script engine as far as the framework calls it, the
// process-wide switch that says whether scripts may run, and the caption
// tables of the script declarations.
//
// The switch is off when the module is loaded and changes only through
// CFxScripting::SetOn and Stop; it is read and written without a lock (a
// reader sees either value).
#pragma once

#include "platform/rtl/RtlInterface.h"
#include "platform/rtl/RtlTypes.h"
#include "platform/rtl/RtlVariant.h"

namespace zt {

enum TZtScriptKind : Byte {
  skLibrary = 0,
  skBusinessObject = 1,
  skSite = 2,
  skRoll = 3,
  skImportManager = 4,
  skService = 5,
  skShell = 6,
};
inline constexpr Integer ZtScriptKindCount = 7;

// The host's script engine.
struct IZtScriptingEngine : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{14609267-8219-4868-85C1-2F7A83C27656}");
  // Whether the script exists and may run.
  virtual bool IsAvailableScript(TZtScriptKind kind, StringView scriptId) = 0;
  // Runs the script's function `functionName` with the argument array,
  // which the function may change.
  virtual Variant Run1(TZtScriptKind kind, StringView scriptId, StringView functionName,
                       Variant& params) = 0;
};

struct CFxScripting {
  CFxScripting() = delete;
  static bool IsEnabled();
  static void SetOn();
  static void Stop();
};

// A script function named by package, library and function.
struct TScriptFunction {
  String Pkg;
  String Lib;
  String Fun;
  static TScriptFunction Create(String pkg, String lib, String fun) {
    return {std::move(pkg), std::move(lib), std::move(fun)};
  }
};

// Captions of the script kinds, in kind order.
extern const Char* const ZtScriptKindCaptions[ZtScriptKindCount];
// Script usage: "Nepoužívať", "Ladiť", "Používať".
extern const Char* const ZtScriptUsageCaptions[3];
// The same with "Rovnaký ako v produkcii" first, and their code texts.
extern const Char* const ZtScriptUsageCaptionsWithDefault[4];
extern const Char* const ZtScriptUsageCodesWithDefault[4];

}  // namespace zt
