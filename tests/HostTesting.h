// Test support for code that needs a host: a host stand-in over a fresh
// application context (or the top context, for code that asks ZtTopContext),
// in memory or in a file of a temporary folder that goes with the fixture.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "host/HostDatabase.h"
#include "host/HostFixture.h"
#include "host/HostSession.h"
#include "host/HostStandIn.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iAppContext.h"

namespace zt::host::testing {

// A temporary folder, removed with everything in it.
class TTempFolder {
 public:
  TTempFolder() {
    const char* base = ::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/plavex-host-test.XXXXXX";
    if (::mkdtemp(tmpl.data())) fPath = tmpl;
  }
  ~TTempFolder() {
    std::error_code ec;
    if (!fPath.empty()) std::filesystem::remove_all(fPath, ec);
  }
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;
  const std::string& Path() const { return fPath; }
  String File(const std::string& name) const { return Utf8ToString(fPath + "/" + name); }

 private:
  std::string fPath;
};

// The host's services in a context of their own, child of the top context
// (or in the top context itself with `inTop`).
class THostFixtureBase {
 public:
  explicit THostFixtureBase(THostOptions options = {}, bool inTop = false) {
    fContext = inTop ? ZtTopContext() : ZtNewApplicationContext(ZtTopContext().get());
    fHost = std::make_unique<THost>(std::move(options), fContext.get());
  }
  ~THostFixtureBase() {
    fHost.reset();
    if (fContext != ZtTopContext()) {
      IPtr<IZtDisposable> disposable;
      if (Supports<IZtDisposable>(fContext, disposable)) disposable->Dispose();
    }
  }
  THost& Host() { return *fHost; }
  IPtr<IZtApplicationContext> Context() { return fContext; }

 private:
  IPtr<IZtApplicationContext> fContext;
  std::unique_ptr<THost> fHost;
};

}  // namespace zt::host::testing
