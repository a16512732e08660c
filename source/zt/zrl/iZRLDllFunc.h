// `ZRLDllFunc`: loads and frees shared libraries and keeps a readable text
// of the last load failure.
//
// Libraries are loaded with dlopen (RTLD_NOW | RTLD_LOCAL): every symbol is
// bound at load time, so a library with an unresolved symbol fails to load
// rather than later. A name without "/" is searched as the dynamic loader
// searches; "\" in a name is read as "/".
//
// The last load error is one process-wide text (set by a failed load,
// cleared at the start of every load): two threads loading at the same
// time may read each other's text.
#pragma once

#include "platform/rtl/RtlTypes.h"
#include "zt/zrl/iZRLSystem.h"

namespace zt {

struct ZRLDllFunc {
  ZRLDllFunc() = delete;

  // The library's handle, or 0 on failure (never raises); then the last
  // load error is "<the loader's message>(err.code <n>)": the message
  // without trailing line breaks, blanks and full stop, n the errno value
  // the message ends with (ENOENT, EACCES, ...; ENOEXEC for a file that is
  // no loadable library or whose symbols do not resolve). A "%1" in the
  // message (the first, found ignoring case) is replaced by the file name.
  static HMODULE LoadLibrary(StringView fileName);
  static String GetLoadErrorString();
  // The address of an exported symbol; null when absent or for handle 0.
  static void* GetProcAddress(HMODULE module, StringView procName);
  // True when the library was released; False for 0 or a failure.
  static bool FreeLibrary(HMODULE module);

  // The text of a failed load made from the loader's message.
  static String LoadErrorText(StringView loaderMessage, StringView fileName);
};

}  // namespace zt
