// Arbitrary bytes as a backend command or message on the wire (the first
// byte: even a command, odd a message; the rest is the stream), read through
// the in-memory wire reader. Bad input may only raise the wire errors
// (ETCPError, ETCPDisconnected) or the assertion of a class name that is not
// registered; any other exception, a crash, a leak, a hang or a large
// allocation is a finding. Whatever loaded must write, read and write again
// to the same bytes.
//
// Seeds: fuzz/corpus/backend_messages (nested and batch commands, a lock
// command, batch, nested, optional, cached and value messages).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "base/lib/Core/Backend.Types.h"
#include "base/lib/Core/uTCPMemory.h"
#include "zt/zrl/uUnitList.h"

namespace {

using namespace zt;

bool Expected(const rtl::Exception& e) {
  if (dynamic_cast<const ETCPError*>(&e)) return true;
  if (dynamic_cast<const EAssertionFailed*>(&e))
    return e.Message().find(u" not registered.") != String::npos ||
           e.Message().find(u" not register on backend messages.") != String::npos;
  return false;
}

template <class P, class Save, class Load>
void FixedPoint(const P& loaded, Save save, Load load) {
  IPtr<TZtMemoryTCPWriter> first(NewObject<TZtMemoryTCPWriter>());
  save(first.get(), loaded);
  IPtr<TZtMemoryTCPReader> reader(NewObject<TZtMemoryTCPReader>(first->Bytes()));
  const P again = load(reader.get());
  if (reader->CanRead(0)) std::abort();
  IPtr<TZtMemoryTCPWriter> second(NewObject<TZtMemoryTCPWriter>());
  save(second.get(), again);
  if (second->Bytes() != first->Bytes()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ZtInitializeUnits();
  // The units let go of what they hold (libraries, caches) at exit, as
  // the module does when a host unloads it.
  std::atexit(ZtFinalizeUnits);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool message = data[0] & 1;
  IPtr<TZtMemoryTCPReader> reader(NewObject<TZtMemoryTCPReader>(std::span<const Byte>(data + 1, size - 1)));
  CmdPtr cmd;
  MsgPtr msg;
  try {
    if (message)
      msg = TMsg::DeserializeFrom(reader.get());
    else
      cmd = TCmd::DeserializeFrom(reader.get());
  } catch (const rtl::Exception& e) {
    if (!Expected(e)) std::abort();
    return 0;
  }
  if (message) {
    msg->NewEnv()->Apply(u"Value");
    FixedPoint(msg, [](IZtTCPWriter* w, const MsgPtr& m) { TMsg::SerializeTo(w, m.get()); },
               [](IZtTCPReader* r) { return TMsg::DeserializeFrom(r); });
  } else {
    FixedPoint(cmd, [](IZtTCPWriter* w, const CmdPtr& c) { TCmd::SerializeTo(w, c.get()); },
               [](IZtTCPReader* r) { return TCmd::DeserializeFrom(r); });
  }
  return 0;
}
