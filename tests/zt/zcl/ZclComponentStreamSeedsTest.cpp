// The seeds of the component stream's fuzz target (fuzz/corpus/
// component_stream): the named ones are streams the classes write, so each
// reads whole into a new component; a seed a change of the classes left
// behind (refused part of the way, so that the fuzzer's mutations rarely
// reach what follows) fails here. Every seed, named or found by the
// fuzzer, is read or refused with the filer's error only, into a new
// component, into a root made by its constructor and into a form of every
// control, as the fuzz target reads it, and a refused read into a root
// leaves it as it was. The seeds of many elastic multi-grid columns are
// made here: PLAVEX_COMPONENT_STREAM_SEEDS=<folder> writes them there anew,
// and each named seed that reads as the classes write what it holds (the
// every-control form's seed, made from the form: PLAVEX_EVERY_CONTROL_SEED,
// uHelperTControlTest).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/lib/mgrid/uZtMultiGrid.h"
#include "platform/classes/ClassesFiler.h"
#include "platform/classes/ClassesFilerTestSupport.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "zt/zcl/ZclEveryControl.h"

namespace {

using rtl::String;

std::string ZclSeedBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ZclWritten(vcl::TComponent* root) {
  rtl::TMemoryStream stream;
  vcl::WriteComponentToStream(&stream, root);
  return filertest::StreamBytes(stream);
}

// A form "Root" whose multi grid "Grid" holds `columns` unnamed plain
// columns, each elastic, on one line: only the first may stay elastic.
std::string ZclElasticColumnsSeed(rtl::Integer columns) {
  rtl::TMemoryStream stream;
  {
    rtl::TWriter w(&stream, 65536);
    const auto open = [&](const char16_t* cls, const char16_t* name) {
      w.WriteValue(rtl::TValueType(vcl::ComponentPlaced));
      w.WriteName(cls);
      w.WriteName(name);
    };
    w.Write(vcl::ComponentStreamSignature, 4);
    open(u"TForm", u"Root");
    w.WriteValue(rtl::vaNull);
    open(u"TZtMultiGrid", u"Grid");
    w.WriteValue(rtl::vaNull);
    for (rtl::Integer i = 0; i < columns; ++i) {
      open(u"TZtMultiGridColumn", u"");
      w.WriteName(u"Elastic");
      w.WriteBoolean(true);
      w.WriteValue(rtl::vaNull);
      w.WriteValue(rtl::vaNull);
    }
    w.WriteValue(rtl::vaNull);
    w.WriteValue(rtl::vaNull);
    w.FlushBuffer();
  }
  return filertest::StreamBytes(stream);
}

// The seeds this test makes, by file name.
const std::vector<std::pair<std::string, std::string>>& ZclMadeSeeds() {
  static const std::vector<std::pair<std::string, std::string>> seeds = {
      {"elastic_columns_3.bin", ZclElasticColumnsSeed(3)},
      {"elastic_columns_2000.bin", ZclElasticColumnsSeed(2000)},
  };
  return seeds;
}

// A seed the fuzzer found is named by its hash (40 hexadecimal digits);
// the others are made from the classes.
bool ZclNamedSeed(const std::string& name) {
  return name.size() != 40 || !std::all_of(name.begin(), name.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

TEST(ComponentStreamSeeds, NamedSeedsReadWholeAndEverySeedReadsOrIsRefused) {
  vcl::UseHeadlessBackend();
  filertest::RegisterFilerTestClasses();
  const std::filesystem::path folder = std::filesystem::path(PLAVEX_FUZZ_CORPUS) / "component_stream";
  const char* out = std::getenv("PLAVEX_COMPONENT_STREAM_SEEDS");
  const auto made = [](const std::string& name) {
    return std::any_of(ZclMadeSeeds().begin(), ZclMadeSeeds().end(), [&](const auto& seed) { return seed.first == name; });
  };
  if (out) {
    for (const auto& [name, bytes] : ZclMadeSeeds()) {
      std::ofstream file(std::filesystem::path(out) / name, std::ios::binary);
      file.write(bytes.data(), std::streamsize(bytes.size()));
    }
  }
  std::vector<std::filesystem::path> seeds;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.is_regular_file()) seeds.push_back(entry.path());
  std::sort(seeds.begin(), seeds.end());
  ASSERT_GT(seeds.size(), 10u) << folder;
  for (const auto& [name, bytes] : ZclMadeSeeds()) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(std::filesystem::exists(folder / name)) << "made here; PLAVEX_COMPONENT_STREAM_SEEDS writes it";
    if (std::filesystem::exists(folder / name)) {
      EXPECT_TRUE(ZclSeedBytes(folder / name) == bytes) << "not what is made here";
    }
  }
  // The roots read into are made alike every time (the fuzz target knows
  // what they write before it reads): what one writes, each writes.
  const std::string rootBefore = [] {
    filertest::TFtBuiltRoot made(nullptr);
    return ZclWritten(&made);
  }();
  const std::string formBefore = [] {
    vcl::TForm* made = zclstreamtest::NewEveryControlForm();
    std::string bytes = ZclWritten(made);
    rtl::FreeObject(made);
    return bytes;
  }();
  rtl::Integer named = 0;
  for (const std::filesystem::path& seed : seeds) {
    const std::string name = seed.filename().string();
    SCOPED_TRACE(name);
    const std::string bytes = ZclSeedBytes(seed);
    rtl::TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), rtl::Integer(bytes.size()));
    const auto readOrRefused = [&](const auto& read) {
      stream.SetPosition(0);
      try {
        read();
        return String();
      } catch (const vcl::EComponentReadError& e) {
        return e.Message();
      }
    };
    vcl::TComponent* fresh = nullptr;
    const String refusal = readOrRefused([&] { fresh = vcl::ReadComponentFromStream(&stream, nullptr); });
    if (ZclNamedSeed(name)) {
      ++named;
      EXPECT_EQ(rtl::StringToUtf8(refusal), "") << "the seed is refused: make it again from the classes";
      // Written again as the classes write what it holds.
      if (out && fresh && !made(name)) {
        const std::string again = ZclWritten(fresh);
        std::ofstream file(std::filesystem::path(out) / name, std::ios::binary);
        file.write(again.data(), std::streamsize(again.size()));
      }
    }
    rtl::FreeObject(fresh);
    // Refused, a read into a root leaves it as it was: it writes the same.
    filertest::TFtBuiltRoot root(nullptr);
    ASSERT_TRUE(ZclWritten(&root) == rootBefore);
    if (!readOrRefused([&] { vcl::ReadComponentIntoRoot(&stream, &root); }).empty()) {
      EXPECT_TRUE(ZclWritten(&root) == rootBefore) << "a refused stream changed the root";
    }
    vcl::TForm* form = zclstreamtest::NewEveryControlForm();
    ASSERT_TRUE(ZclWritten(form) == formBefore);
    const String intoForm = readOrRefused([&] { vcl::ReadComponentIntoRoot(&stream, form); });
    if (!intoForm.empty()) {
      EXPECT_TRUE(ZclWritten(form) == formBefore) << "a refused stream changed the form";
    }
    if (name == "every_control.bin") {
      EXPECT_EQ(rtl::StringToUtf8(intoForm), "") << "into the form it was written from";
    }
    rtl::FreeObject(form);
  }
  EXPECT_GE(named, 9);
}

}  // namespace
