// Arbitrary bytes as a component stream: checked, read into a new
// component of the class it names, into a root made by its constructor and
// into a form holding every control of the platform and the framework.
// What reads is written again, and that stream reads back and writes the
// very same bytes; a stream refused while it is read into a root leaves the
// root as it was (it writes what it wrote before). EComponentReadError for
// bad input is fine; any other error, a crash, a leak, a hang or memory
// beyond the stream's size is not.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/classes/ClassesFilerTestSupport.h"
#include "platform/vcl/VclHeadless.h"
#include "zt/zcl/ZclEveryControl.h"
#include "FuzzUnits.h"

namespace {

using namespace vcl;

std::string WrittenBytes(TComponent* root) {
  rtl::TMemoryStream stream;
  WriteComponentToStream(&stream, root);
  return filertest::StreamBytes(stream);
}

void ReadAgain(TComponent* read) {
  const std::string bytes = WrittenBytes(read);
  rtl::TMemoryStream stream;
  stream.WriteBuffer(bytes.data(), Integer(bytes.size()));
  stream.SetPosition(0);
  TComponent* again = ReadComponentFromStream(&stream, nullptr);
  const bool same = WrittenBytes(again) == bytes;
  rtl::FreeObject(again);
  if (!same) __builtin_trap();
}

// Reads the stream into `root`; a refusal must leave it writing `before`.
void ReadIntoRoot(rtl::TStream& stream, TComponent* root, const std::string& before) {
  stream.SetPosition(0);
  try {
    ReadComponentIntoRoot(&stream, root);
  } catch (const EComponentReadError&) {
    if (WrittenBytes(root) != before) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zt::StartFuzzUnits();
  vcl::UseHeadlessBackend();
  filertest::RegisterFilerTestClasses();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  filertest::gEvents.clear();
  rtl::TMemoryStream stream;
  stream.WriteBuffer(data, Integer(size));
  stream.SetPosition(0);
  try {
    TComponent* read = ReadComponentFromStream(&stream, nullptr);
    try {
      ReadAgain(read);
    } catch (...) {
      rtl::FreeObject(read);
      throw;
    }
    rtl::FreeObject(read);
  } catch (const EComponentReadError&) {
  }
  // The roots are made alike every time: what they write before is known.
  static const std::string builtRoot = [] {
    filertest::TFtBuiltRoot made(nullptr);
    return WrittenBytes(&made);
  }();
  static const std::string everyControl = [] {
    TForm* made = zclstreamtest::NewEveryControlForm();
    std::string bytes = WrittenBytes(made);
    rtl::FreeObject(made);
    return bytes;
  }();
  filertest::TFtBuiltRoot root(nullptr);
  ReadIntoRoot(stream, &root, builtRoot);
  TForm* form = zclstreamtest::NewEveryControlForm();
  ReadIntoRoot(stream, form, everyControl);
  rtl::FreeObject(form);
  return 0;
}
