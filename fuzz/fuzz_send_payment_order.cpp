// Arbitrary bytes as a payment order, through the driver's export road as
// the module's SendPaymentOrder export takes it: the bytes are read as the
// order document (without its tree, or as a document where only the tree
// reads them alike) and exported non-interactively into a scratch folder. The
// first byte chooses the export encoding and whether the extension setting
// is hostile ("../x"). Failures the driver reports itself and the errors the
// export reports to the host (unreadable XML, numbers, dates, encodings,
// files) are fine; an assertion or any other error, a crash, a leak, a hang
// or a file outside the scratch folder is not. The scratch folder is
// removed when the fuzzer ends.
#include <sys/stat.h>

#include <cstdlib>
#include <cstddef>
#include <cstdint>
#include <span>

#include "FuzzDriverSupport.h"
#include "base/lib/hbd/uVUBDriver.h"
#include "zt/zrl/uUnitList.h"

namespace {

using namespace zt;
using namespace fuzzdriver;

std::string gDir;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ZtInitializeUnits();
  // The units let go of what they hold (libraries, caches) at exit, as
  // the module does when a host unloads it.
  std::atexit(ZtFinalizeUnits);
  gDir = ScratchFolder("plavex_fuzz_order");
  ::mkdir((gDir + "/out").c_str(), 0700);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TZtHBDDriver* driver = ZtHBDDriverObject();
  if (driver == nullptr || size == 0) return 0;
  const uint8_t mode = data[0];
  TZtParameters* settings = driver->Settings();
  settings->Clear();
  settings->GetOrCreateParam(dtString, u"ExportFileExt")->SetAsString((mode & 0x80) ? u"../x" : u"CDF");
  settings->GetOrCreateParam(dtBoolean, u"SupportEncoding")->SetAsBoolean(true);
  settings->GetOrCreateParam(dtInteger, u"ExportEncoding")->SetAsInteger(mode % 6);
  driver->SetExtraProperty(u"RunVisual", u"N");
  driver->SetExtraProperty(u"ExportPath", rtl::Utf8ToString(gDir + "/out"));
  Guarded([&] { (void)driver->SendPaymentOrderBytes(std::span<const Byte>(data + 1, size - 1)); });
  Empty(gDir + "/out");
  // Nothing may appear beside the export folder.
  OnlyIn(gDir, "out");
  return 0;
}
