// A ZIP archive opened from a stream: its entries listed, read into memory
// by index and by name, and each extracted alone into a scratch folder, flat
// and with its folders. The first byte chooses how the rest is read: with
// bit 0 the rest is the archive's bytes as they are (damaged archives);
// otherwise the rest describes entries (FuzzZipSupport.h), written into a
// well-formed archive here so that names of any kind reach the extraction.
// Bit 1 sets a password.
//
// The archive's and the files' errors are fine (EZipFile and its
// EExtractZipFile, the platform's file errors). An entry read by name is the
// entry read by its index; an extraction writes exactly one plain file in
// the folder, holding what reading the entry gave, or, when it fails,
// nothing at all; nothing appears beside the folder. A crash, a leak, a hang
// or any other exception is a finding.
//
// Seeds: fuzz/corpus/zip_entries.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "FuzzDriverSupport.h"
#include "FuzzZipSupport.h"
#include "adopted/zal/iZipFileFactory.h"
#include "zt/zrl/uZRLMemoryStream.h"
#include "FuzzUnits.h"

namespace {

using namespace zt;
using namespace fuzzdriver;
using namespace fuzzzip;

std::string gFolder;  // holds only "out", the extraction folder

bool Expected(const std::exception& e) {
  return dynamic_cast<const EZipFile*>(&e) || dynamic_cast<const EStreamError*>(&e) ||
         dynamic_cast<const EInOutError*>(&e) || dynamic_cast<const EOSError*>(&e);
}

// Runs `work`; False when it raised an expected error.
template <class F>
bool Try(F&& work) {
  try {
    work();
    return true;
  } catch (const std::exception& e) {
    if (!Expected(e)) Finding("an error the archive does not raise", &e);
  }
  return false;
}

// The plain files below `folder`, with their contents.
std::vector<std::pair<std::string, std::string>> Files(const std::string& folder) {
  std::vector<std::pair<std::string, std::string>> files;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (!std::filesystem::is_regular_file(it->symlink_status(ec))) continue;
    std::ifstream in(it->path(), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    files.emplace_back(it->path().string(), content.str());
  }
  return files;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartFuzzUnits();
  gFolder = ScratchFolder("plavex_fuzz_zip_entries");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t mode = data[0];
  const std::string bytes = (mode & 1) ? std::string(reinterpret_cast<const char*>(data + 1), size - 1)
                                       : Archive(Entries(data + 1, size - 1));
  const std::string out = gFolder + "/out";
  const String outFolder = rtl::Utf8ToString(out);

  TZRLMemoryStream stream(TBytes(bytes.begin(), bytes.end()));
  IPtr<IZtZipFile> zip = CfxZipFileFactory::NewZipFile();
  if (!Try([&] { zip->Open(&stream, zfomRead); })) return 0;
  if (mode & 2) zip->SetPassword(u"heslo");
  const Integer count = zip->GetFileCount();
  if (count < 0) Finding("a negative entry count");
  for (Integer i = 0; i < count && i < 64; ++i) {
    const String name = zip->GetFileName(i);
    (void)zip->IsFolder(i);
    (void)zip->GetModifiedDateTime(i);
    (void)zip->GetUncompressSize(i);

    std::string content;
    const bool read = Try([&] {
      TZRLMemoryStream entry;
      zip->Read(i, &entry);
      const TBytes b = entry.ToBytes();
      content.assign(b.begin(), b.end());
    });
    const Integer found = zip->IndexOf(name);
    if (found < 0 || found >= count) Finding("an entry's own name is not found");
    if (found == i && read) {
      TZRLMemoryStream byName;
      if (!Try([&] { zip->Read(name, &byName); })) Finding("an entry read by index fails by name");
      const TBytes b = byName.ToBytes();
      if (std::string(b.begin(), b.end()) != content) Finding("an entry reads otherwise by name");
    }

    for (bool subdirs : {false, true}) {
      std::error_code ec;
      std::filesystem::remove_all(out, ec);
      std::filesystem::create_directory(out, ec);
      const bool extracted = Try([&] { zip->Extract(name, outFolder, subdirs); });
      OnlyIn(gFolder, "out");
      OnlyPlainFiles(out);
      const auto files = Files(out);
      if (!extracted) {
        if (!files.empty()) Finding("a failed extraction left a file");
        continue;
      }
      // A folder entry writes nothing.
      if (files.size() > 1) Finding("one entry extracted into several files");
      if (found == i && read && files.size() == 1 && files[0].second != content)
        Finding("an extracted file differs from the entry");
    }
  }
  Try([&] { zip->Close(); });
  std::error_code ec;
  std::filesystem::remove_all(out, ec);
  return 0;
}
