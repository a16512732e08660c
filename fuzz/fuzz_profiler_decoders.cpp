// Arbitrary recorded texts through the profiler viewer's decoders: the
// method texts of the persistence, server, TCP and scripting areas, the
// parameter layout of the persistence detail, the hex dump of TCP data, the
// thread list and the export cells. Allowed failures: a scripting method
// text of another form (the assertion "RegEx: ... doesnt match ..."), a
// script kind that does not convert (EConvertError), and a text the
// expression engine gives up on (EZtRegex past its match limit: long texts
// of many question marks, which the seeds hold). Any other exception, a
// crash or a hang is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzText.h"
#include "FuzzUnits.h"
#include "base/lib/profilerw/rProfilerPSAWrapper.h"
#include "base/lib/profilerw/rProfilerSCRWrapper.h"
#include "base/lib/profilerw/rProfilerSRVWrapper.h"
#include "base/lib/profilerw/rProfilerTCPWrapper.h"
#include "platform/rtl/RtlConvert.h"
#include "zt/profilere/fProfilingHandler.h"
#include "zt/profilere/rProfilingHandler.h"
#include "zt/profilere/uProfilerDataStore.h"

namespace {

using namespace zt;

IPtr<psawrapper::IZtMethodDecoder> gPsa;
IPtr<srvwrapper::IZtMethodDecoder> gSrv;
IPtr<tcpwrapper::IZtMethodDecoder> gTcp;
IPtr<TZtProfilerAreaSCR> gScr;

// The engine giving up on a text (its match, depth or heap limit).
void GivenUp(const EZtRegex& e) {
  if (e.Message().find(u"limit") == String::npos) std::abort();
}

// Runs one decoder's step; the engine may give up on the text.
template <class F>
void Decoding(F&& step) {
  try {
    step();
  } catch (const EZtRegex& e) {
    GivenUp(e);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartFuzzUnits();
  gPsa = NewObject<psawrapper::TZtMethodDecoder>();
  gSrv = NewObject<srvwrapper::TZtMethodDecoder>();
  gTcp = NewObject<tcpwrapper::TZtMethodDecoder>();
  gScr = NewObject<TZtProfilerAreaSCR>();
  std::atexit([] {
    gPsa = nullptr;
    gSrv = nullptr;
    gTcp = nullptr;
    gScr = nullptr;
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const String text = DecodeFuzzText(data, size);
  Decoding([&] {
    if (!gPsa->Decode(text)) return;
    (void)gPsa->GetMethodName();
    (void)gPsa->GetIsObjectAction();
    if (gPsa->GetActionCode() < -1) std::abort();
    (void)TZtProfilerPSAAreaForm::FormatParams(gPsa->GetParams());
  });
  (void)TZtProfilerPSAAreaForm::FormatParams(text);
  Decoding([&] {
    // Every text but the empty one decodes (no expression accepts an empty
    // match).
    if (!gSrv->Decode(text) && !text.empty()) std::abort();
    (void)gSrv->GetMethodName();
    (void)srvwrapper::IsBatchName(gSrv->GetMethodName());
  });
  Decoding([&] {
    if (!gTcp->Decode(text)) return;
    (void)gTcp->GetClassMethod();
    (void)gTcp->GetCommandName();
    const TBytes bytes = TZtProfilerTCPAreaForm::HexBytes(gTcp->GetData());
    if (bytes.size() > gTcp->GetData().size() / 2) std::abort();
    const TZtHexDumpRows rows = TZtProfilerTCPAreaForm::HexDump(bytes, 26);
    if (rows.size() != (bytes.size() + 23) / 24) std::abort();
  });
  IPtr<IZtProfilerMathodCallData> call = NewObject<TZtProfilerMathodCallData>(u"SCR", u"Class", text, 1);
  try {
    (void)gScr->GetMethodCaption(call.get());
  } catch (const EAssertionFailed& e) {
    if (e.Message().find(u"doesnt match") == String::npos) std::abort();
  } catch (const EConvertError&) {
  } catch (const EZtRegex& e) {
    GivenUp(e);
  }
  (void)ZtProfilerThreadIds(text);
  (void)ZtProfilerExportRow({text, text});
  return 0;
}
