// Arbitrary bytes as a payment order, through the driver's export road as
// the module's SendPaymentOrder export takes it: the bytes are loaded as an
// XML document and exported non-interactively into a scratch folder. The
// first byte chooses the export encoding and whether the extension setting
// is hostile ("../x"). Parse errors and reported failures are fine; a
// crash, a leak, a hang or a file outside the scratch folder is not.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/lib/Core/uXML.h"
#include "base/lib/hbd/uVUBDriver.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/uUnitList.h"

namespace {

using namespace zt;

std::string gDir;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ZtInitializeUnits();
  char tmpl[] = "/tmp/plavex_fuzz_order_XXXXXX";
  gDir = ::mkdtemp(tmpl);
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
  try {
    IPtr<IZtXMLDOMDocument> doc = ZtNewXMLDOMDocument();
    doc->LoadFromBytes(TBytes(data + 1, data + size), true);
    (void)driver->SendPaymentOrder(doc);
  } catch (const std::exception&) {
    // The export's guard turns these into 0.
  }
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(gDir + "/out", ec)) std::filesystem::remove(entry.path(), ec);
  // Nothing may appear beside the export folder.
  for (const auto& entry : std::filesystem::directory_iterator(gDir, ec))
    if (entry.path().filename() != "out") std::abort();
  return 0;
}
