// Test helpers for the context services: a scratch ZANTOR.CFG that every
// service of that file reads for one test, a fresh application context
// that is disposed at the end of the test, and a capture of what the
// services' shared "AppContextExtension" log writes.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LogTestSupport.h"
#include "ZrlScratch.h"
#include "zt/zrl/uAppContext.h"
#include "zt/zrl/uAppContextExt.h"
#include "zt/zrl/uCfgReaderACe.h"

namespace cstest {

using namespace zt;

// ZANTOR.CFG in a scratch folder for one scope; without Write the file does
// not exist. The framework's file name is restored at the end.
class ScopedZantorCfg {
 public:
  ScopedZantorCfg() { ZtSetZantorConfigFileName(fDir.U("ZANTOR.CFG")); }
  explicit ScopedZantorCfg(const std::string& text) : ScopedZantorCfg() { Write(text); }
  ~ScopedZantorCfg() { ZtSetZantorConfigFileName(u""); }
  ScopedZantorCfg(const ScopedZantorCfg&) = delete;
  ScopedZantorCfg& operator=(const ScopedZantorCfg&) = delete;

  void Write(const std::string& text) const { fDir.MakeFile("ZANTOR.CFG", text); }
  // Another file in the same folder, for the reloads that name a file.
  String WriteOther(const std::string& name, const std::string& text) const {
    fDir.MakeFile(name, text);
    return fDir.U(name);
  }
  String FileName() const { return fDir.U("ZANTOR.CFG"); }
  const zrltest::ScratchDir& Dir() const { return fDir; }

 private:
  zrltest::ScratchDir fDir;
};

// A context of its own (no parent unless given), disposed at the end of
// the scope, as its owner would.
class ScopedContext {
 public:
  explicit ScopedContext(IZtApplicationContext* parent = nullptr)
      : fContext(ZtNewApplicationContext(parent)) {}
  ~ScopedContext() {
    IPtr<IZtDisposable> d;
    if (Supports(fContext, d)) d->Dispose();
  }
  ScopedContext(const ScopedContext&) = delete;
  ScopedContext& operator=(const ScopedContext&) = delete;

  IZtApplicationContext* get() const { return fContext.get(); }
  IZtApplicationContext* operator->() const { return fContext.get(); }

  // Registers `service` under I.
  template <class I>
  void Register(I* service) {
    IntfCast<IZtApplicationContextInternals>(fContext)->RegisterExtension(I::IID, service);
  }
  // Makes a C, registers it under I and queries it (which initialises it).
  template <class C, class I, class... Args>
  IPtr<I> Serve(Args&&... args) {
    IPtr<I> service(static_cast<I*>(NewObject<C>(std::forward<Args>(args)...)));
    Register<I>(service.get());
    return ContextQuery<I>(fContext.get());
  }

 private:
  IPtr<IZtApplicationContext> fContext;
};

// What the shared "AppContextExtension" log writes from the calling thread
// during the scope (memory target, every level); then the log is switched
// off again.
class ScopedServiceLog {
 public:
  ScopedServiceLog() {
    TZtCustomLog* log = ZtAppContextExtensionLog();
    if (log) logtest::ToMemory(log, logDebug);
    fCapture.Clear();
  }
  ~ScopedServiceLog() {
    if (TZtCustomLog* log = ZtAppContextExtensionLog()) {
      log->SetEnabled(false);
      log->SetLevel(logSystem);
      log->SetTargets(0);
    }
  }
  ScopedServiceLog(const ScopedServiceLog&) = delete;
  ScopedServiceLog& operator=(const ScopedServiceLog&) = delete;

  // The texts of the entries of that log, in order.
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    for (const auto& e : fCapture.Entries())
      if (e.Name == "AppContextExtension") out.push_back(e.Text);
    return out;
  }
  // The lines between the two "-----" separators (the value lines).
  std::vector<std::string> ValueLines() const {
    const std::vector<std::string> all = Lines();
    std::vector<std::string> out;
    int separators = 0;
    for (const std::string& line : all) {
      if (line == "-----") {
        ++separators;
        continue;
      }
      if (separators == 1) out.push_back(line);
    }
    return out;
  }
  void Clear() const { fCapture.Clear(); }

 private:
  logtest::MemoryCapture fCapture;
};

inline std::string U8(const String& s) { return rtl::StringToUtf8(s); }

}  // namespace cstest
