// Arbitrary bytes as a typed-parameter stream (the driver's settings blob
// comes from outside): read them as the plain form, as a super stream and as
// the rows form. Bad input may only raise the reader's two errors ("Stream
// read error", "Invalid property value"), the class registry's 1750/1751 or
// an invalid cast; anything else, a crash or a hang is a finding. A tree
// that loaded must save, and what it saved must load and save to the same
// bytes again.
//
// Seeds: fuzz/corpus/parameters (the settings list, the rows stream, the
// empty list, the string tags and the value encodings).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "base/lib/Core/uParams.h"
#include "platform/rtl/RtlConsts.h"
#include "FuzzStartUnits.h"

namespace {

using namespace zt;

bool Expected(const rtl::Exception& e) {
  if (const auto* r = dynamic_cast<const EReadError*>(&e))
    return r->Message() == SReadError || r->Message() == SInvalidPropertyValue;
  if (const auto* z = dynamic_cast<const ZtError*>(&e)) return z->ErrorCode() == 1750 || z->ErrorCode() == 1751;
  return dynamic_cast<const EInvalidCast*>(&e) != nullptr;
}

template <class F>
void Guarded(F&& f) {
  try {
    f();
  } catch (const rtl::Exception& e) {
    if (!Expected(e)) std::abort();
  }
}

TBytes Save(TZtParameters& list) { return list.SaveToBytes(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const TBytes bytes(data, data + size);

  bool loaded = false;
  std::unique_ptr<TZtParameters> list(NewObject<TZtParameters>());
  Guarded([&] {
    list->LoadFromBytes(bytes);
    loaded = true;
  });
  if (loaded) {
    // Whatever loaded must go out and back unchanged.
    const TBytes saved = Save(*list);
    std::unique_ptr<TZtParameters> again(NewObject<TZtParameters>());
    again->LoadFromBytes(saved);
    if (Save(*again) != saved) std::abort();
  }

  Guarded([&] {
    std::unique_ptr<TZtParameters> super(NewObject<TZtParameters>());
    TZRLMemoryStream stream(bytes);
    super->LoadFromSuperStream(&stream);
    TZRLMemoryStream out;
    super->SaveToSuperStream(&out);
  });

  Guarded([&] {
    std::unique_ptr<TZtParameters> rows(NewObject<TZtParameters>());
    TZRLMemoryStream stream(bytes);
    rows->LoadRowsFromStream(&stream);
  });
  return 0;
}
