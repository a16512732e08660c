// The launcher seam for documents and addresses.
#include "platform/winapi/WinShell.h"

#include <mutex>

namespace rtl {

namespace {

std::mutex& DocumentLauncherLock() {
  static std::mutex lock;
  return lock;
}

// The installed launcher, always as an opener; the plain launcher it wraps
// when it is one.
struct TInstalled {
  TDocumentOpener Opener;
  TDocumentLauncher Plain;
};

TInstalled& Installed() {
  static TInstalled installed;
  return installed;
}

// An opener handed out as a plain launcher: set again, the opener is back.
struct TOpenerAsLauncher {
  TDocumentOpener Opener;
  bool operator()(const String& target) const { return Opener(target, nullptr); }
};

// A plain launcher as an opener: a document it opened is told at once.
TDocumentOpener OpenerOf(TDocumentLauncher launcher) {
  return [launcher = std::move(launcher)](const String& target, TDocumentOpened opened) {
    if (!launcher(target)) return false;
    if (opened) opened(true);
    return true;
  };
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

bool ShellOpenDocument(StringView target) { return ShellOpenDocument(target, nullptr); }

bool ShellOpenDocument(StringView target, TDocumentOpened opened) {
  if (!IsOpenableDocument(target)) return false;
  TDocumentOpener opener;
  {
    std::lock_guard<std::mutex> guard(DocumentLauncherLock());
    opener = Installed().Opener;
  }
  return opener && opener(String(target), std::move(opened));
}

TDocumentLauncher SetDocumentLauncher(TDocumentLauncher launcher) {
  std::lock_guard<std::mutex> guard(DocumentLauncherLock());
  TInstalled& installed = Installed();
  TDocumentLauncher old = installed.Plain ? std::move(installed.Plain)
                          : installed.Opener ? TDocumentLauncher(TOpenerAsLauncher{std::move(installed.Opener)})
                                             : TDocumentLauncher();
  installed = {};
  if (const auto* back = launcher.target<TOpenerAsLauncher>()) {
    installed.Opener = back->Opener;
  } else if (launcher) {
    installed.Opener = OpenerOf(launcher);
    installed.Plain = std::move(launcher);
  }
  return old;
}

TDocumentOpener SetDocumentOpener(TDocumentOpener opener) {
  std::lock_guard<std::mutex> guard(DocumentLauncherLock());
  TInstalled& installed = Installed();
  TDocumentOpener old = std::move(installed.Opener);
  installed = {};
  installed.Opener = std::move(opener);
  return old;
}

}  // namespace rtl
