// Shared libraries through the dynamic loader.
#include "zt/zrl/iZRLDllFunc.h"

#include <dlfcn.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iZRLFileUtils.h"

namespace zt {

namespace {
std::mutex gLastErrorLock;
String gLastError;

void SetLastLoadError(String text) {
  std::lock_guard lk(gLastErrorLock);
  gLastError = std::move(text);
}

// The errno whose text the loader's message ends with; ENOEXEC otherwise.
int ErrorCodeOf(StringView message) {
  static const int kCandidates[] = {ENOENT, EACCES, ENOTDIR, ELOOP, ENAMETOOLONG, EISDIR, ENOMEM, EPERM};
  for (int e : kCandidates) {
    const String text = Utf8ToString(std::strerror(e));
    if (message.size() >= text.size() && message.substr(message.size() - text.size()) == text) return e;
  }
  return ENOEXEC;
}
}  // namespace

String ZRLDllFunc::LoadErrorText(StringView loaderMessage, StringView fileName) {
  StringView msg = loaderMessage;
  while (!msg.empty() && (msg.back() == u'\r' || msg.back() == u'\n' || msg.back() == u' ' ||
                          msg.back() == u'\t' || msg.back() == u'.'))
    msg.remove_suffix(1);
  String text = Format(u"%0:s(err.code %1:d)", {msg, ErrorCodeOf(msg)});
  const size_t p = text.find(u"%1");
  if (p != String::npos) text.replace(p, 2, String(fileName));
  return text;
}

HMODULE ZRLDllFunc::LoadLibrary(StringView fileName) {
  SetLastLoadError(String());
  const String name = ZRLFile::ToSystemPath(fileName);
  if (name.empty()) {
    SetLastLoadError(LoadErrorText(Utf8ToString(std::strerror(ENOENT)), fileName));
    return 0;
  }
  void* h = ::dlopen(StringToUtf8(name).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    const char* err = ::dlerror();
    SetLastLoadError(LoadErrorText(Utf8ToString(err ? err : std::strerror(ENOEXEC)), fileName));
    return 0;
  }
  return HMODULE(h);
}

String ZRLDllFunc::GetLoadErrorString() {
  std::lock_guard lk(gLastErrorLock);
  return gLastError;
}

void* ZRLDllFunc::GetProcAddress(HMODULE module, StringView procName) {
  if (module == 0 || procName.empty()) return nullptr;
  ::dlerror();
  return ::dlsym(reinterpret_cast<void*>(module), StringToUtf8(procName).c_str());
}

bool ZRLDllFunc::FreeLibrary(HMODULE module) {
  if (module == 0) return false;
  return ::dlclose(reinterpret_cast<void*>(module)) == 0;
}

}  // namespace zt
