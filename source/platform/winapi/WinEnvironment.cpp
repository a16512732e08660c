// The process environment under one lock, and the per-user base folders.
#include "platform/winapi/WinEnvironment.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "platform/rtl/RtlUnicode.h"

namespace rtl {

namespace {

// Reads and changes environment variables under a shared mutex and builds the per-user folders on
// those reads. Names are checked and converted before the lock is taken; readers then share it,
// while a change holds it alone. XdgFolder falls back on HomeFolder, which falls back on the
// password database.
std::shared_mutex& EnvLock() {
  static std::shared_mutex lock;
  return lock;
}

bool ValidName(StringView name) {
  if (name.empty()) return false;
  for (Char c : name)
    if (c == u'=' || c == 0) return false;
  return true;
}

// A lone "/" survives: "/home/u//" becomes "/home/u" and "//" becomes "/". False only for an empty
// path.
bool StripTrailingSlashes(String& path) {
  while (path.size() > 1 && path.back() == u'/') path.pop_back();
  return !path.empty();
}

}  // namespace

bool GetEnvVar(StringView name, String& value) {
  value.clear();
  if (!ValidName(name)) return false;
  const std::string key = StringToUtf8(name);
  std::shared_lock lk(EnvLock());
  // The pointer leads into the environment itself, which a later setenv may change, so the value
  // is copied before the lock goes.
  const char* v = std::getenv(key.c_str());
  if (!v) return false;
  // The environment's values are bytes, like file names (HOME, a store's
  // path): they come and go back byte for byte.
  value = FileNameToString(v);
  return true;
}

String GetEnvVarOrEmpty(StringView name) {
  String v;
  GetEnvVar(name, v);
  return v;
}

bool SetEnvVar(StringView name, StringView value) {
  // A NUL inside the value would silently cut it short at c_str().
  if (!ValidName(name) || value.find(Char(0)) != StringView::npos) return false;
  const std::string key = StringToUtf8(name);
  const std::string val = StringToFileName(value);
  std::unique_lock lk(EnvLock());
  return ::setenv(key.c_str(), val.c_str(), 1) == 0;
}

bool UnsetEnvVar(StringView name) {
  if (!ValidName(name)) return false;
  const std::string key = StringToUtf8(name);
  std::unique_lock lk(EnvLock());
  return ::unsetenv(key.c_str()) == 0;
}

String HomeFolder() {
  String home;
  if (GetEnvVar(u"HOME", home) && !home.empty() && home[0] == u'/' && StripTrailingSlashes(home))
    return home;
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(size > 0 ? size_t(size) : 16384);
  passwd pw{};
  passwd* found = nullptr;
  // A user without an entry gives 0 with found null, so both are tested; pw_dir points into buf
  // and is converted before buf goes.
  if (::getpwuid_r(::geteuid(), &pw, buf.data(), buf.size(), &found) == 0 && found &&
      found->pw_dir && found->pw_dir[0] == '/') {
    home = FileNameToString(found->pw_dir);
    StripTrailingSlashes(home);
    return home;
  }
  return String();
}

String XdgFolder(StringView xdgVariable, StringView homeRelative) {
  String v;
  if (GetEnvVar(xdgVariable, v) && !v.empty() && v[0] == u'/' && StripTrailingSlashes(v)) return v;
  const String home = HomeFolder();
  if (home.empty()) return String();
  // With home "/" and ".config" this gives "/.config", not "//.config".
  return home == u"/" ? home + String(homeRelative) : home + u"/" + String(homeRelative);
}

}  // namespace rtl
