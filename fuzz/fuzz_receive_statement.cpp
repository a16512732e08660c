// Arbitrary bytes as a statement file, imported by the module's driver the
// way the ReceiveBankStatement export runs it (PrepareReceivedStatement) and
// fetched the way GetReceivedData copies it (CopyReceivedData), into buffers
// of many sizes. The first byte chooses the import encoding (the six known
// ones and two unknown), whether the encoding setting is on, the statement
// settings and whether the document's size limit is small; the second byte
// one of the buffer sizes and the small limit; the rest is the file.
//
// The import may fail, reported or with an error the exports report; an
// assertion or any other error, a crash, a leak, a copy that is not the
// start of the document, a write past a buffer, a document that is no XML
// or beyond the limit, and a failed receive that changed what was received
// before are findings.
//
// Seeds: fuzz/corpus/receive_statement (statements in code page 1250,
// code page 852, UTF-8 with a byte-order mark and UTF-16; an empty file
// under a limit smaller than its document; UTF-16 whose values hold U+FFFF;
// amounts of three decimals and empty ones; UTF-16 without a mark).
#include <cstdlib>
#include <cstddef>
#include <cstdint>
#include <fstream>

#include "FuzzDriverSupport.h"
#include "base/lib/hbd/uVUBDriver.h"
#include "FuzzUnits.h"

namespace {

using namespace zt;
using namespace fuzzdriver;

std::string gFolder;
// The document the last successful receive gave.
std::vector<Byte> gLast;

std::vector<Byte> Received(TZtHBDDriver& driver, Int64 size) {
  std::vector<Byte> bytes(static_cast<size_t>(size));
  bytes.resize(size_t(driver.CopyReceivedData(bytes.data(), size)));
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartFuzzUnits();
  gFolder = ScratchFolder("plavex_fuzz_statement");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TZtHBDDriver* driver = ZtHBDDriverObject();
  if (driver == nullptr || size < 2) return 0;
  const uint8_t mode = data[0];
  const uint8_t cut = data[1];
  const std::string file = gFolder + "/statement.csv";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data + 2), std::streamsize(size - 2));
  }

  TZtParameters* settings = driver->Settings();
  settings->Clear();
  settings->GetOrCreateParam(dtBoolean, u"SupportEncoding")->SetAsBoolean((mode & 0x08) == 0);
  settings->GetOrCreateParam(dtInteger, u"ImportEncoding")->SetAsInteger(mode & 0x07);
  settings->GetOrCreateParam(dtBoolean, u"TrimZeros")->SetAsBoolean(mode & 0x10);
  settings->GetOrCreateParam(dtBoolean, u"RecogniseOwnBankAccount")->SetAsBoolean((mode & 0x20) == 0);
  settings->GetOrCreateParam(dtBoolean, u"UseBookDate")->SetAsBoolean(mode & 0x40);
  driver->SetExtraProperty(u"RunVisual", u"N");
  driver->SetExtraProperty(u"ImportPath", u"");
  driver->SetExtraProperty(u"ImportFile", rtl::Utf8ToString(file));

  // The export's limit, or a small one that many statements exceed.
  const Int64 limit = (mode & 0x80) ? Int64(cut) * 16 : 0x7FFFFFFF;
  Int64 received = 0;
  bool prepared = false;
  Guarded([&] { prepared = driver->PrepareReceivedStatement(received, limit); });
  if (prepared) {
    if (received > limit) Finding("a document beyond the limit");
    CheckReceived(*driver, received, {0, 1, 2, 3, received / 2, received - 1, received, received + 1,
                                      Int64(cut) * 2, Int64(cut) * 2 + 1, -1});
    gLast = Received(*driver, received);
  } else if (Received(*driver, Int64(gLast.size())) != gLast) {
    // A failed receive keeps what was received before.
    Finding("a failed receive changed the received document");
  }
  OnlyIn(gFolder, "statement.csv");
  return 0;
}
