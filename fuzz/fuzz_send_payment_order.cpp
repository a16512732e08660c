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
//
// The same bytes then go the tree's road: loaded as a document and exported
// from it, as the driver does for a document it is handed. Both roads fail
// alike (the same message) or write the same files with the same contents
// and report the same messages; anything else is a finding.
//
// Seeds: fuzz/corpus/send_payment_order (orders with rows, user fields,
// foreign payments; documents only the tree reads alike: prefixed names,
// names beyond ASCII, text and comments among user fields, entities;
// orders the export refuses: elements given twice, undefined values,
// IBANs of a wrong length or form, amounts of three decimals).
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <span>
#include <sstream>
#include <vector>

#include "FuzzDriverSupport.h"
#include "base/lib/hbd/uVUBDriver.h"
#include "FuzzUnits.h"

namespace {

using namespace zt;
using namespace fuzzdriver;

std::string gDir;

// What one road left: its failure, the files it wrote and the messages.
struct TOutcome {
  std::string Failure;
  std::map<std::string, std::string> Files;
  String Messages;
  String State;
  bool operator==(const TOutcome&) const = default;
};

void Prepare(TZtHBDDriver* driver, uint8_t mode) {
  TZtParameters* settings = driver->Settings();
  settings->Clear();
  settings->GetOrCreateParam(dtString, u"ExportFileExt")->SetAsString((mode & 0x80) ? u"../x" : u"CDF");
  settings->GetOrCreateParam(dtBoolean, u"SupportEncoding")->SetAsBoolean(true);
  settings->GetOrCreateParam(dtInteger, u"ExportEncoding")->SetAsInteger(mode % 6);
  driver->SetExtraProperty(u"RunVisual", u"N");
  driver->SetExtraProperty(u"ExportPath", rtl::Utf8ToString(gDir + "/out"));
}

template <class F>
TOutcome Road(TZtHBDDriver* driver, uint8_t mode, F&& send) {
  Prepare(driver, mode);
  TOutcome outcome;
  try {
    send();
  } catch (const std::exception& e) {
    if (!ReportedToHost(e)) Finding("an error the driver does not report", &e);
    outcome.Failure = StringToUtf8(static_cast<const rtl::Exception&>(e).Message());
    if (outcome.Failure.empty()) outcome.Failure = "(no message)";
  }
  std::error_code ec;
  // In the order of their names, not the file system's.
  std::vector<std::filesystem::path> written;
  for (const auto& entry : std::filesystem::directory_iterator(gDir + "/out", ec)) written.push_back(entry.path());
  std::sort(written.begin(), written.end());
  for (const auto& path : written) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    outcome.Files[path.filename().string()] = content.str();
  }
  outcome.Messages = driver->Settings()->ParamAsString(ZtHBDErrorMessageNV, u"");
  outcome.State = driver->Settings()->ParamAsString(ZtHBDResultState, u"");
  Empty(gDir + "/out");
  // Nothing may appear beside the export folder.
  OnlyIn(gDir, "out");
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartFuzzUnits();
  gDir = ScratchFolder("plavex_fuzz_order");
  ::mkdir((gDir + "/out").c_str(), 0700);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TZtHBDDriver* driver = ZtHBDDriverObject();
  if (driver == nullptr || size == 0) return 0;
  const uint8_t mode = data[0];
  const std::span<const Byte> bytes(data + 1, size - 1);
  const TOutcome events = Road(driver, mode, [&] { (void)driver->SendPaymentOrderBytes(bytes); });
  const TOutcome tree = Road(driver, mode, [&] {
    IPtr<IZtXMLDOMDocument> doc = ZtNewXMLDOMDocument();
    doc->LoadFromBytes(TBytes(bytes.begin(), bytes.end()), true);
    (void)driver->SendPaymentOrder(doc);
  });
  if (!(events == tree)) {
    std::fprintf(stderr, "bytes: \"%s\" %zu files\ntree: \"%s\" %zu files\n", events.Failure.c_str(),
                 events.Files.size(), tree.Failure.c_str(), tree.Files.size());
    Finding("the order read without its tree and from the tree differ");
  }
  return 0;
}
