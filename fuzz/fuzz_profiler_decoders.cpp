// Arbitrary recorded texts through the profiler viewer's decoders: the
// method texts of the persistence, server, TCP and scripting areas, the
// parameter layout of the persistence detail, the hex dump of TCP data, the
// thread list and the export cells. The decoders cost a text its length
// (the seeds hold long texts of many question marks) and every text has a
// caption: any exception, a crash or a hang is a finding.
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
  if (gPsa->Decode(text)) {
    (void)gPsa->GetMethodName();
    (void)gPsa->GetIsObjectAction();
    if (gPsa->GetActionCode() < -1) std::abort();
    (void)TZtProfilerPSAAreaForm::FormatParams(gPsa->GetParams());
  }
  (void)TZtProfilerPSAAreaForm::FormatParams(text);
  // Every text but the empty one decodes (no expression accepts an empty
  // match).
  if (!gSrv->Decode(text) && !text.empty()) std::abort();
  (void)gSrv->GetMethodName();
  (void)srvwrapper::IsBatchName(gSrv->GetMethodName());
  if (gTcp->Decode(text)) {
    (void)gTcp->GetClassMethod();
    (void)gTcp->GetCommandName();
    const TBytes bytes = TZtProfilerTCPAreaForm::HexBytes(gTcp->GetData());
    if (bytes.size() > gTcp->GetData().size() / 2) std::abort();
    const TZtHexDumpRows rows = TZtProfilerTCPAreaForm::HexDump(bytes, 26);
    if (rows.size() != (bytes.size() + 23) / 24) std::abort();
  }
  IPtr<IZtProfilerMathodCallData> call = NewObject<TZtProfilerMathodCallData>(u"SCR", u"Class", text, 1);
  // Every text has a caption (one of another form: as recorded).
  (void)gScr->GetMethodCaption(call.get());
  (void)ZtProfilerThreadIds(text);
  (void)ZtProfilerExportRow({text, text});
  return 0;
}
