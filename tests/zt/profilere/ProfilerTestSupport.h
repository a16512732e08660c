// Test helpers for the profiler: a context with a profiler service, a record
// store kept in memory whose bytes a test can read, a replay target that
// writes down what it is told, and byte helpers for hand-made streams.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/rtl/RtlUnicode.h"
#include "zt/profilere/uProfilerACe.h"
#include "zt/profilere/uProfilerDataStore.h"
#include "zt/profilere/uProfilerOutput.h"
#include "zt/profilere/uProfilerOutputStatistics.h"
#include "zt/zrl/uAppContext.h"

namespace proftest {

using namespace zt;

// A record store whose stream is a memory stream the test can look at.
class TMemoryStore : public TZtProfilerDataStore {
 public:
  // Bytes the stream holds when it is made (a hand-made record stream).
  void Preload(TBytes bytes) { fPreload = std::move(bytes); }
  TMemoryStream* Memory() const { return fMemory; }
  // The stream goes with Dispose.
  void Dispose() override {
    TZtProfilerDataStore::Dispose();
    fMemory = nullptr;
  }
  TBytes Bytes() const {
    if (!fMemory || !fMemory->Memory()) return {};
    const auto* p = static_cast<const Byte*>(fMemory->Memory());
    return TBytes(p, p + fMemory->Size());
  }

 protected:
  std::unique_ptr<TStream> CreateStream() override {
    auto stream = std::make_unique<TMemoryStream>();
    if (!fPreload.empty()) stream->WriteBuffer(fPreload.data(), Integer(fPreload.size()));
    fMemory = stream.get();
    return stream;
  }

 private:
  TBytes fPreload;
  TMemoryStream* fMemory = nullptr;
};

inline IPtr<TMemoryStore> NewMemoryStore() {
  IPtr<TMemoryStore> store = NewObject<TMemoryStore>();
  store->Init();
  return store;
}

// A context with a registered, initialised profiler service; the context is
// disposed at the end (which finalises the service).
class ServiceFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    fContext = ZtNewApplicationContext(nullptr);
    IntfCast<IZtApplicationContextInternals>(fContext)->RegisterExtension(
        IZtProfilerACe::IID, IPtr<IZtProfilerACe>(NewObject<TZtProfilerACe>()).get());
    fService = ContextGet<IZtProfilerACe>(fContext.get());
    fController = IntfCast<IZtProfilerACeController>(fService);
    fHandler = IntfCast<IZtProfilingHandler>(fService);
  }
  void TearDown() override {
    while (fHandler && fHandler->GetEnabled()) fHandler->Stop();
    fHandler = nullptr;
    fController = nullptr;
    fService = nullptr;
    IntfCast<IZtDisposable>(fContext)->Dispose();
    fContext = nullptr;
    for (auto& s : fStores) s->Dispose();
  }
  // A memory store handed to the service.
  IPtr<TMemoryStore> SetMemoryStore() {
    IPtr<TMemoryStore> store = NewMemoryStore();
    fStores.push_back(store);
    fController->SetDataStore(store.get());
    return store;
  }
  TZtProfilerACe& Service() { return dynamic_cast<TZtProfilerACe&>(*fService); }

  IPtr<IZtApplicationContext> fContext;
  IPtr<IZtProfilerACe> fService;
  IPtr<IZtProfilerACeController> fController;
  IPtr<IZtProfilingHandler> fHandler;
  std::vector<IPtr<TMemoryStore>> fStores;
};

// A call data for hand-driven replays.
inline IPtr<IZtProfilerMathodCallData> CallData(const char16_t* area, const char16_t* cls,
                                                const char16_t* method, Cardinal thread) {
  return NewObject<TZtProfilerMathodCallData>(area, cls, method, thread);
}

// A replay target that records every event and finished call as text.
class TRecordingOutput : public TZtProfilerOutputStack {
 public:
  std::vector<std::string> Log;
  bool Finished = false;

  void Finish() override {
    TZtProfilerOutputStack::Finish();
    Finished = true;
  }

 protected:
  static std::string Name(IZtProfilerMathodCallData* d) {
    return d ? StringToUtf8(d->GetMethod()) : std::string("-");
  }
  void MethodEntered(IZtProfilerMathodCallData* d) override { Log.push_back("enter " + Name(d)); }
  void MethodExited(IZtProfilerMathodCallData* d, IZtStackRecord* parent, Int64 time,
                    IZtMethodData* enterMD, IZtMethodData* exitMD) override {
    std::string line = "call " + Name(d) + " " + std::to_string(time) + " parent " +
                       (parent ? Name(parent->GetHashedData().get()) : std::string("-"));
    if (enterMD) line += " in:" + StringToUtf8(enterMD->GetText());
    if (exitMD) line += " out:" + StringToUtf8(exitMD->GetText());
    Log.push_back(line);
  }
  void AddMethod(IZtProfilerMathodCallData* d, TZtOutputGroupBy) override {
    Log.push_back("add " + Name(d));
  }
};

// Little-endian byte building for hand-made streams.
class ByteWriter {
 public:
  ByteWriter& U8(Byte v) {
    fBytes.push_back(v);
    return *this;
  }
  ByteWriter& I32(Integer v) { return Raw(&v, 4); }
  ByteWriter& U32(Cardinal v) { return Raw(&v, 4); }
  ByteWriter& I64(Int64 v) { return Raw(&v, 8); }
  ByteWriter& Utf8(const std::string& s) {
    I32(Integer(s.size()));
    return Raw(s.data(), s.size());
  }
  ByteWriter& Wide(const std::u16string& s) {
    I32(Integer(s.size()));
    return Raw(s.data(), s.size() * 2);
  }
  ByteWriter& Raw(const void* p, size_t n) {
    const auto* b = static_cast<const Byte*>(p);
    fBytes.insert(fBytes.end(), b, b + n);
    return *this;
  }
  const TBytes& Bytes() const { return fBytes; }

 private:
  TBytes fBytes;
};

// The message of the exception of class E that `f` raises ("<none>" when it
// raises nothing); another exception fails the test.
template <class E, class F>
std::string RaisedText(F&& f) {
  try {
    f();
  } catch (const E& e) {
    return StringToUtf8(e.Message());
  }
  return "<none>";
}

// An assertion failure's message without its " (file, line n)" tail.
template <class F>
std::string AssertText(F&& f) {
  std::string text = RaisedText<EAssertionFailed>(std::forward<F>(f));
  const size_t tail = text.rfind(" (");
  return tail == std::string::npos ? text : text.substr(0, tail);
}

inline TBytes StreamBytes(TMemoryStream& s) {
  const auto* p = static_cast<const Byte*>(s.Memory());
  return p ? TBytes(p, p + s.Size()) : TBytes();
}

}  // namespace proftest
