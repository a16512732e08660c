// Arbitrary bytes as the host tool's settings text (`plavex settings write`
// reads it; -s takes its lines one by one). A text the tool takes becomes
// settings whose own text (`plavex settings read`) reads back as the same
// settings blob, and the blob reads back as the same text: what a person
// reads is what the module gets. Read strictly, a text is taken alike or
// refused, never taken otherwise. A refusal names its line; any exception,
// a crash, a leak or a hang is a finding.
//
// Seeds: fuzz/corpus/tool_settings.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "PlavexSettings.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlUnicode.h"
#include "FuzzStartUnits.h"

namespace {

using namespace zt;

[[noreturn]] void Finding(const std::string& what) {
  std::fprintf(stderr, "fuzz finding: %s\n", what.c_str());
  std::abort();
}

std::unique_ptr<TZtParameters> Read(const std::string& text, bool strict, std::string& error) {
  try {
    return plavex::SettingsFromText(text, {strict, nullptr}, error);
  } catch (const std::exception& e) {
    const auto* re = dynamic_cast<const rtl::Exception*>(&e);
    Finding("reading the text raised: " + (re ? StringToUtf8(re->Message()) : std::string(e.what())));
  }
}

void Refused(const std::string& error) {
  if (error.rfind("line ", 0) != 0) Finding("a refusal that names no line: " + error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const std::unique_ptr<TZtParameters> settings = Read(text, false, error);
  if (!settings) {
    Refused(error);
    return 0;
  }
  const TBytes blob = settings->SaveToBytes();

  // What `settings read` prints reads back as the same blob, and prints
  // the same again.
  const std::string shown = plavex::SettingsText(settings.get());
  std::string again;
  const std::unique_ptr<TZtParameters> back = Read(shown, false, again);
  if (!back) Finding("the settings' text is refused: " + again + "\n" + shown);
  if (back->SaveToBytes() != blob) Finding("the settings' text reads back as other settings:\n" + shown);
  if (plavex::SettingsText(back.get()) != shown) Finding("the settings' text changes when read again:\n" + shown);

  // The blob as `settings read` takes it.
  std::unique_ptr<TZtParameters> stored(NewObject<TZtParameters>());
  try {
    stored->LoadFromBytes(blob);
  } catch (const std::exception&) {
    Finding("the settings blob does not read back");
  }
  if (plavex::SettingsText(stored.get()) != shown) Finding("the blob reads back as another text:\n" + shown);

  // Strictly: the same settings, or a refusal.
  std::string strictError;
  if (const std::unique_ptr<TZtParameters> strict = Read(text, true, strictError)) {
    if (strict->SaveToBytes() != blob) Finding("read strictly, the text gives other settings");
  } else {
    Refused(strictError);
  }
  return 0;
}
