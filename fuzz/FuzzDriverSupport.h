// What the driver's fuzz targets share: which errors the driver may hand to
// a host, a scratch folder that goes away when the fuzzer ends, and the
// checks of a received statement as a host fetches it.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "adopted/zal/uZipFile.h"
#include "base/lib/Core/iZRLXml.h"
#include "base/lib/Core/uXML.h"
#include "base/lib/hbd/uHBDDriver.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iZRLEncodings.h"
#include "zt/zrl/uError.h"

namespace fuzzdriver {

using namespace zt;

// An error that stands for bad input or an unusable file, which the
// module's exports report to the host as a failure: unreadable XML, numbers,
// dates, encodings or CSV values, files and archives that cannot be read or
// written. An assertion, an index, cast or interface fault, running out of
// memory or any standard-library error is a fault of the driver instead.
inline bool ReportedToHost(const std::exception& e) {
  const auto* re = dynamic_cast<const rtl::Exception*>(&e);
  if (re == nullptr || dynamic_cast<const EAssertionFailed*>(re)) return false;
  if (const auto* z = dynamic_cast<const ZtError*>(re))
    return z->SourceException() == nullptr || ReportedToHost(*z->SourceException());
  return dynamic_cast<const EDOMParseError*>(re) || dynamic_cast<const EConvertError*>(re) ||
         dynamic_cast<const EZRLEncoding*>(re) || dynamic_cast<const EEncodingError*>(re) ||
         dynamic_cast<const EStreamError*>(re) || dynamic_cast<const EInOutError*>(re) ||
         dynamic_cast<const EZipFile*>(re) || dynamic_cast<const EAbort*>(re);
}

[[noreturn]] inline void Finding(const char* what, const std::exception* e = nullptr) {
  std::string text = what;
  if (const auto* re = dynamic_cast<const rtl::Exception*>(e))
    text += ": " + StringToUtf8(re->ClassName()) + ": " + StringToUtf8(re->Message());
  else if (e != nullptr)
    text += std::string(": ") + e->what();
  std::fprintf(stderr, "fuzz finding: %s\n", text.c_str());
  std::abort();
}

// Runs `work`; an error the host would not be told about is a finding.
// False when `work` raised.
template <class F>
bool Guarded(F&& work) {
  try {
    work();
    return true;
  } catch (const std::exception& e) {
    if (!ReportedToHost(e)) Finding("an error the driver does not report", &e);
  } catch (...) {
    Finding("an exception of no known kind");
  }
  return false;
}

// A folder of its own under the temporary folder, removed with all it holds
// when the process ends: named `stem` (the same path at every run, as
// scripts/fuzz.sh gives each target a temporary folder of its own), or
// `stem` with a random end where that name is taken.
inline std::string MakeScratchFolder(const char* stem) {
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + stem;
  if (::mkdir(folder.c_str(), 0700) == 0) return folder;
  folder += "_XXXXXX";
  if (::mkdtemp(folder.data()) == nullptr) Finding("no scratch folder");
  return folder;
}

inline const std::string& ScratchFolder(const char* stem) {
  static std::string folder;
  if (folder.empty()) {
    folder = MakeScratchFolder(stem);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(folder, ec);
    });
  }
  return folder;
}

// Empties a folder (links are removed, never followed).
inline void Empty(const std::string& folder) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    std::filesystem::remove_all(entry.path(), ec);
}

// Only `allowed` may stand in `folder`.
inline void OnlyIn(const std::string& folder, const char* allowed) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.path().filename() != allowed)
      Finding(("a file outside its folder: " + entry.path().string()).c_str());
}

// The received statement fetched as a host fetches it (CopyReceivedData is
// what GetReceivedData runs): whole, and cut at every size of `cuts`, with
// guard bytes after each buffer. Every copy is the start of the whole
// document, nothing is written past a buffer, and the whole document is
// well-formed XML in UTF-16 with its byte-order mark.
inline void CheckReceived(TZtHBDDriver& driver, Int64 size, std::initializer_list<Int64> cuts) {
  constexpr Byte kGuard = 0xA5;
  constexpr size_t kGuardBytes = 16;
  if (size < 2 || size > (Int64(1) << 30)) Finding("a received size out of range");
  std::vector<Byte> whole(size_t(size) + kGuardBytes, kGuard);
  if (driver.CopyReceivedData(whole.data(), size + Int64(kGuardBytes)) != size)
    Finding("the whole document not copied");
  for (size_t i = size_t(size); i < whole.size(); ++i)
    if (whole[i] != kGuard) Finding("written past the document");
  whole.resize(size_t(size));
  if (whole[0] != 0xFF || whole[1] != 0xFE) Finding("no byte-order mark");
  if (driver.CopyReceivedData(nullptr, size) != 0) Finding("copied into no buffer");
  for (Int64 cut : cuts) {
    if (cut > size + 1) continue;
    std::vector<Byte> part(size_t(std::max<Int64>(cut, 0)) + kGuardBytes, kGuard);
    const Int64 n = driver.CopyReceivedData(part.data(), cut);
    if (n != std::clamp<Int64>(cut, 0, size)) Finding("a cut copy of the wrong size");
    if (std::memcmp(part.data(), whole.data(), size_t(n)) != 0) Finding("a cut copy differs");
    for (size_t i = size_t(std::max<Int64>(cut, 0)); i < part.size(); ++i)
      if (part[i] != kGuard) Finding("written past a cut buffer");
  }
  IPtr<IZtXMLDOMDocument> doc = ZtNewXMLDOMDocument();
  try {
    doc->LoadFromBytes(TBytes(whole.begin(), whole.end()), false);
  } catch (const std::exception& e) {
    Finding("the received document is no XML", &e);
  }
}

}  // namespace fuzzdriver
