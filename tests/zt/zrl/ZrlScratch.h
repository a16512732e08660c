// Test helpers for the system-facing units: a scratch folder removed at the
// end of the test, and an environment variable set for one scope.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/rtl/RtlUnicode.h"
#include "platform/winapi/WinEnvironment.h"

namespace zrltest {

class ScratchDir {
 public:
  ScratchDir() {
    char tmpl[] = "/tmp/plavex_zrl_XXXXXX";
    if (::mkdtemp(tmpl)) fPath = tmpl;
  }
  ~ScratchDir() {
    if (!fPath.empty()) std::system(("rm -rf '" + fPath + "'").c_str());
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& Path() const { return fPath; }
  rtl::String U(const std::string& rel = "") const { return rtl::Utf8ToString(Join(rel)); }
  std::string Join(const std::string& rel) const { return rel.empty() ? fPath : fPath + "/" + rel; }
  void MakeDir(const std::string& rel) const { ::mkdir(Join(rel).c_str(), 0755); }
  void MakeFile(const std::string& rel, const std::string& content = "") const {
    std::ofstream(Join(rel), std::ios::binary) << content;
  }

 private:
  std::string fPath;
};

// Sets (value) or unsets (nullptr) a variable; the old state comes back at
// the end of the scope.
class ScopedEnv {
 public:
  ScopedEnv(const char16_t* name, const char16_t* value) : fName(name) {
    fHad = rtl::GetEnvVar(fName, fOld);
    if (value)
      rtl::SetEnvVar(fName, value);
    else
      rtl::UnsetEnvVar(fName);
  }
  ~ScopedEnv() {
    if (fHad)
      rtl::SetEnvVar(fName, fOld);
    else
      rtl::UnsetEnvVar(fName);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  rtl::String fName;
  rtl::String fOld;
  bool fHad = false;
};

}  // namespace zrltest
