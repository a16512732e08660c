// Arbitrary bytes as the profiler's record stream, replayed into method
// statistics. The method table knows the ids of twelve methods (M0..M11 of
// class TC in area BO, on threads 1 to 3: the id of Mi on thread i % 3 + 1 is
// the CRC of "<thread>BOTCMi"), so records can name them. Bad input may only
// raise the stream's read error or the profiler's data errors (unexpected
// tag, "Cannot find method!", "Dáta nie sú konzistentné."); an assertion
// failure, any other exception, a crash, a hang or a large allocation is a
// finding. Whatever the replay made must save as a profile.
//
// Seeds: fuzz/corpus/profile_replay (nested calls on two threads, an Exit
// without its Enter, method data).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlConvert.h"
#include "zt/profilere/uProfilerDataStore.h"
#include "zt/profilere/uProfilerOutputStatistics.h"
#include "FuzzStartUnits.h"

namespace {

using namespace zt;

// A record store whose stream holds the fuzzer's bytes.
class TFuzzStore : public TZtProfilerDataStore {
 public:
  TFuzzStore(const uint8_t* data, size_t size) : fData(data), fSize(size) {}

 protected:
  std::unique_ptr<TStream> CreateStream() override {
    auto stream = std::make_unique<TMemoryStream>();
    if (fSize > 0) stream->WriteBuffer(fData, Integer(fSize));
    return stream;
  }

 private:
  const uint8_t* fData;
  size_t fSize;
};

bool Expected(const rtl::Exception& e) {
  if (dynamic_cast<const EAssertionFailed*>(&e)) return false;
  return dynamic_cast<const EReadError*>(&e) || dynamic_cast<const EProfiler*>(&e);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  IPtr<TFuzzStore> store = NewObject<TFuzzStore>(data, size);
  store->Init();
  for (int i = 0; i < 12; ++i)
    store->GetMethodID(u"BO", u"TC", u"M" + IntToStr(i), Cardinal(i % 3 + 1));
  store->Open();

  IPtr<TZtProfilerOutputStatistics> output = NewObject<TZtProfilerOutputStatistics>();
  output->Init(1000);
  bool replayed = false;
  try {
    store->ExportStatistics(output.get(), ogbAreaClassMethod);
    replayed = true;
  } catch (const rtl::Exception& e) {
    if (!Expected(e)) std::abort();
  }
  if (replayed) {
    TMemoryStream saved;
    output->SaveToStream(&saved);
  }
  output->Dispose();
  store->Dispose();
  return 0;
}
