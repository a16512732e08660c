// A statement archive imported by the module's driver the way the
// ReceiveBankStatement export runs it (the "ZtHBDStatementZipped" import:
// the archive's entries checked, the statement chosen among them and
// unpacked into a new folder in the import folder, read, decoded and
// parsed) and fetched the way GetReceivedData copies it.
//
// The first byte chooses how the rest is read: with bit 0 the rest is the
// archive's bytes as they are (damaged archives); otherwise the rest
// describes entries, written into a well-formed archive here, so that names
// of any kind reach the extraction: one byte of flags, one byte of name
// length, the name's bytes, two bytes (little-endian) of content length and
// the content. Entry flags: 1 a folder's attributes, 2 a symbolic link's, 4
// a wrong checksum, 8 compressed, 16 made on DOS, 32 a UTF-8 name. The
// other bits of the first byte choose the import encoding, the statement
// extension setting and whether a default statement name is set.
//
// The import may fail, reported or with an error the exports report; an
// assertion or any other error, a crash, a leak, a file written outside the
// import folder, anything but plain files and folders in it, or a received
// document that is not whole, well-formed XML is a finding.
//
// Seeds: fuzz/corpus/receive_zip (one statement, a statement beside other
// files, entries in folders, hostile names, a stored archive as bytes).
#include <cstdlib>
#include <cstddef>
#include <cstdint>
#include <fstream>

#include "FuzzDriverSupport.h"
#include "FuzzZipSupport.h"
#include "base/lib/hbd/uVUBDriver.h"
#include "FuzzUnits.h"

namespace {

using namespace zt;
using namespace fuzzdriver;
using namespace fuzzzip;

std::string gFolder;  // holds only "in", the import folder

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartFuzzUnits();
  gFolder = ScratchFolder("plavex_fuzz_zip");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TZtHBDDriver* driver = ZtHBDDriverObject();
  if (driver == nullptr || size < 1) return 0;
  const uint8_t mode = data[0];
  const std::string in = gFolder + "/in";
  std::error_code ec;
  std::filesystem::remove_all(in, ec);
  std::filesystem::create_directory(in, ec);
  const std::string archive = in + "/statements.zip";
  {
    const std::string bytes = (mode & 1) ? std::string(reinterpret_cast<const char*>(data + 1), size - 1)
                                         : Archive(Entries(data + 1, size - 1));
    std::ofstream out(archive, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
  }

  static const char16_t* const kExtensions[] = {u"csv", u"", u"TXT", u"zip"};
  TZtParameters* settings = driver->Settings();
  settings->Clear();
  settings->GetOrCreateParam(dtBoolean, u"ZtHBDStatementZipped")->SetAsBoolean(true);
  settings->GetOrCreateParam(dtBoolean, u"SupportEncoding")->SetAsBoolean(true);
  settings->GetOrCreateParam(dtInteger, u"ImportEncoding")->SetAsInteger((mode >> 1) % 6);
  settings->GetOrCreateParam(dtString, u"ImportFileExt")->SetAsString(kExtensions[(mode >> 4) & 3]);
  if (mode & 0x40) {
    // A default statement name, looked for in the import folder.
    settings->GetOrCreateParam(dtBoolean, u"SupportDefaultImportFileName")->SetAsBoolean(true);
    settings->GetOrCreateParam(dtString, u"DefaultImportFileName")->SetAsString(u"a.csv");
    settings->GetOrCreateParam(dtString, u"ImportPath")->SetAsString(rtl::Utf8ToString(in));
  }
  driver->SetExtraProperty(u"RunVisual", u"N");
  driver->SetExtraProperty(u"ImportPath", (mode & 0x80) ? rtl::Utf8ToString(in) : u"");
  driver->SetExtraProperty(u"ImportFile", rtl::Utf8ToString(archive));

  Int64 received = 0;
  bool prepared = false;
  Guarded([&] { prepared = driver->PrepareReceivedStatement(received, 0x7FFFFFFF); });
  if (prepared) CheckReceived(*driver, received, {0, 1, received / 2, received - 1});
  driver->ClearReceivedData();
  OnlyIn(gFolder, "in");
  OnlyPlainFiles(in);
  return 0;
}
