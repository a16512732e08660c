// The launcher seam for documents and addresses.
#include "platform/winapi/WinShell.h"

#include <mutex>

namespace rtl {

namespace {

std::mutex& DocumentLauncherLock() {
  static std::mutex lock;
  return lock;
}

TDocumentLauncher& DocumentLauncher() {
  static TDocumentLauncher launcher;
  return launcher;
}

bool IsAddressSchemeChar(Char c, bool first) {
  const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
  if (first) return letter;
  return letter || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
}

// The scheme of an address ("" for a path): the letters before the first
// ":" when they form a scheme name of two characters or more.
String AddressSchemeOf(StringView target) {
  const size_t colon = target.find(u':');
  if (colon == StringView::npos || colon < 2) return String();
  for (size_t i = 0; i < colon; ++i)
    if (!IsAddressSchemeChar(target[i], i == 0)) return String();
  String scheme(target.substr(0, colon));
  for (Char& c : scheme)
    if (c >= u'A' && c <= u'Z') c = Char(c - u'A' + u'a');
  return scheme;
}

}  // namespace

bool IsOpenableDocument(StringView target) {
  if (target.empty() || target.front() == u'-') return false;
  for (Char c : target)
    if (c < 0x20 || c == 0x7F) return false;
  const String scheme = AddressSchemeOf(target);
  return scheme.empty() || scheme == u"http" || scheme == u"https" || scheme == u"file";
}

bool ShellOpenDocument(StringView target) {
  if (!IsOpenableDocument(target)) return false;
  TDocumentLauncher launcher;
  {
    std::lock_guard<std::mutex> guard(DocumentLauncherLock());
    launcher = DocumentLauncher();
  }
  return launcher && launcher(String(target));
}

TDocumentLauncher SetDocumentLauncher(TDocumentLauncher launcher) {
  std::lock_guard<std::mutex> guard(DocumentLauncherLock());
  TDocumentLauncher old = std::move(DocumentLauncher());
  DocumentLauncher() = std::move(launcher);
  return old;
}

}  // namespace rtl
