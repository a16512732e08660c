// Arbitrary bytes as a profile file (*.ap files come from outside): read
// them into the three statistics outputs. Bad input may only raise the
// stream's read error, the profiler's data errors ("Dáta nie sú
// konzistentné." and the not-a-profile text) or the duplicate-entry error of
// a methods collection; an assertion failure, any other exception, a crash,
// a hang or a large allocation is a finding. A profile that loaded must
// regroup and sort, and what it writes must load again and write the same
// bytes. Every loaded entry is captioned by its area's helper, as the
// viewer's rows are (class and method captions, over the host stand-in's
// repository, which knows one class): a text of another form than its area
// records may only fail as that area says (the scripting area's assertion
// and kind conversion); any other error of a caption is a finding.
//
// Seeds: fuzz/corpus/profile_file (an empty profile, one with calls of two
// threads, nested children and an older-version entry, and one with the
// method texts of every area that decodes them).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "base/lib/Core/uRepObj.h"
#include "base/lib/profilerw/iProfilerAreas.h"
#include "host/HostStandIn.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlConvert.h"
#include "zt/profilere/uProfilerACe.h"
#include "zt/profilere/uProfilerOutputStatistics.h"
#include "zt/zrl/uAppContext.h"
#include "FuzzUnits.h"

namespace {

using namespace zt;

IPtr<IZtApplicationContext> gContext;
IPtr<IZtProfilingHandler> gHandler;
host::THost* gHost = nullptr;

// The class the repository knows: {2468ACE0-1357-49BD-8642-0FEDCBA98765}
// (packed W2QAKD2R2IYON1M21ZQWREGBGO, as the seeds name it).
const TGUID kFuzzClass = TGUID::Parse("{2468ACE0-1357-49BD-8642-0FEDCBA98765}");

// The captions of every entry of a loaded output.
void Caption(IZtProfilerOutput* output) {
  IPtr<IZtMethodsList> list = IntfCast<IZtMethodsList>(output);
  for (Integer i = 0; i < list->GetCount(); ++i) {
    IPtr<IZtMethodStatistics> statistics = list->GetItem(i);
    IPtr<IZtProfilerMathodCallData> call = statistics->GetHashedData();
    IPtr<IZtProfilerArea> area = statistics->GetAreaHelper();
    try {
      (void)area->GetClassCaption(call.get());
      (void)area->GetMethodCaption(call.get());
    } catch (const EAssertionFailed& e) {
      if (area->GetAreaCode() != u"SCR" || e.Message().find(u"doesnt match") == String::npos) std::abort();
    } catch (const EConvertError&) {
      if (area->GetAreaCode() != u"SCR") std::abort();
    }
    (void)statistics->GetDisplayMethod();
  }
}

bool Expected(const rtl::Exception& e) {
  if (dynamic_cast<const EAssertionFailed*>(&e)) return false;
  return dynamic_cast<const EReadError*>(&e) || dynamic_cast<const EProfiler*>(&e) ||
         (dynamic_cast<const EStringListError*>(&e) && e.Message() == SDuplicateString);
}

TBytes Write(const TZtProfileOutputs& outputs) {
  TMemoryStream stream;
  CFxProfilerOutputStatistic::WriteProfile(&stream, outputs);
  const auto* p = static_cast<const Byte*>(stream.Memory());
  return p ? TBytes(p, p + stream.Size()) : TBytes();
}

bool Read(const TBytes& bytes, TZtProfileOutputs& outputs) {
  TMemoryStream stream;
  if (!bytes.empty()) stream.WriteBuffer(bytes.data(), Integer(bytes.size()));
  stream.SetPosition(0);
  try {
    CFxProfilerOutputStatistic::ReadProfile(gHandler.get(), &stream, u"fuzz.ap", outputs);
    return true;
  } catch (const rtl::Exception& e) {
    if (!Expected(e)) std::abort();
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartFuzzUnits();
  gContext = ZtNewApplicationContext(nullptr);
  IntfCast<IZtApplicationContextInternals>(gContext)->RegisterExtension(
      IZtProfilerACe::IID, IPtr<IZtProfilerACe>(NewObject<TZtProfilerACe>()).get());
  IPtr<IZtProfilerACe> service = ContextGet<IZtProfilerACe>(gContext.get());
  gHandler = IntfCast<IZtProfilingHandler>(service);
  ZtRegisterProfilerAreas(service.get());
  // The area helpers read class descriptors from the top context's
  // repository: the host stand-in's, knowing one class.
  gHost = new host::THost(host::THostOptions{}, ZtTopContext().get());
  {
    std::unique_ptr<TZtClassDescriptor> d(NewObject<TZtClassDescriptor>(ZtTopContext().get()));
    if (!d->Open(kFuzzClass, toWriteOnly)) std::abort();
    d->SetName(u"TFuzzClass");
    d->Flush();
  }
  // The context and the host go at exit, before the leak check runs.
  std::atexit([] {
    gHandler = nullptr;
    IntfCast<IZtDisposable>(gContext)->Dispose();
    gContext = nullptr;
    delete gHost;
    gHost = nullptr;
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TZtProfileOutputs outputs;
  if (!Read(TBytes(data, data + size), outputs)) return 0;

  // Regroup the first block and sort every block by every field.
  for (TZtOutputGroupBy groupBy : {ogbAreaMethod, ogbArea}) {
    IPtr<IZtProfilerOutput> regrouped = CFxProfilerOutputStatistic::New(gHandler.get());
    IntfCast<IZtExportStatistics>(outputs[0])->ExportStatistics(regrouped.get(), groupBy);
    IntfCast<IZtDisposable>(regrouped)->Dispose();
  }
  for (auto& output : outputs) {
    IPtr<IZtMethodsList> list = IntfCast<IZtMethodsList>(output);
    for (Word field = sfWithChildren; field <= sfThread; ++field) list->SetSort(field);
    if (list->GetCount() > 0) list->GetItem(0)->GetCallers();
    Caption(output.get());
  }

  const TBytes written = Write(outputs);
  CFxProfilerOutputStatistic::DisposeOutputs(outputs);
  TZtProfileOutputs again;
  if (!Read(written, again)) std::abort();
  if (Write(again) != written) std::abort();
  CFxProfilerOutputStatistic::DisposeOutputs(again);
  return 0;
}
