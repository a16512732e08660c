// Arbitrary bytes as a backend command or message on the wire, read
// through the in-memory wire reader. The first byte chooses: bit 0 a
// message (else a command); bit 1 an answer in its frame, as a client
// reads one (a frame mark, a failure that may stand in its place, the
// message, the end mark); bit 2 a second command or message after the
// first, read again into the object the first one filled. The rest is the
// stream.
//
// Bad input may only raise the wire errors (ETCPError, ETCPDisconnected),
// the row buffers' ZtError 12200 (another data version) and 12201 (another
// structure), the assertion of a class name that is not registered and, in
// a frame, the ZtError the failure carries; any other exception, a crash, a leak, a
// hang or a large allocation is a finding. Whatever loaded must write, read
// and write again to the same bytes; read again into a used object it must
// come out as it does read into a new one, nothing of the first left in it.
//
// Seeds: fuzz/corpus/backend_messages (every command and message kind of
// the framework, the database and the repository, with rows, parameters,
// variants and nesting; answers in frames and failures; second objects of
// the same class). Dictionary: fuzz/dict/backend_messages.dict (the class
// names as the wire writes them).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "base/lib/Core/Backend.Types.h"
#include "base/lib/Core/uTCPMemory.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/uError.h"
#include "FuzzStartUnits.h"

namespace {

using namespace zt;

[[noreturn]] void Finding(const char* what, const rtl::Exception* e = nullptr) {
  std::fprintf(stderr, "fuzz finding: %s%s%s\n", what, e ? ": " : "",
               e ? StringToUtf8(e->ClassName() + u": " + e->Message()).c_str() : "");
  std::abort();
}

bool Expected(const rtl::Exception& e, bool framed) {
  if (dynamic_cast<const ETCPError*>(&e)) return true;
  if (dynamic_cast<const EAssertionFailed*>(&e))
    return e.Message().find(u" not registered.") != String::npos ||
           e.Message().find(u" not register on backend messages.") != String::npos;
  if (const auto* z = dynamic_cast<const ZtError*>(&e))
    return framed || z->ErrorCode() == 12200 || z->ErrorCode() == 12201;
  return false;
}

// Commands and messages alike.
struct TCmds {
  using Ptr = CmdPtr;
  static Ptr Read(IZtTCPReader* r) { return TCmd::DeserializeFrom(r); }
  static void Write(IZtTCPWriter* w, const Ptr& p) { TCmd::SerializeTo(w, p.get()); }
  static StringView Name(const Ptr& p) { return dynamic_cast<TCmd*>(p.get())->GetBackendClassName(); }
  static void Touch(const Ptr&) {}
};
struct TMsgs {
  using Ptr = MsgPtr;
  static Ptr Read(IZtTCPReader* r) { return TMsg::DeserializeFrom(r); }
  static void Write(IZtTCPWriter* w, const Ptr& p) { TMsg::SerializeTo(w, p.get()); }
  static StringView Name(const Ptr& p) { return dynamic_cast<TMsg*>(p.get())->GetBackendClassName(); }
  static void Touch(const Ptr& p) {
    IPtr<IEnv> env = p->NewEnv();
    (void)env->Apply(u"Value");
    (void)env->Apply(u"ID");
  }
};

template <class K>
TBytes Written(const typename K::Ptr& p) {
  IPtr<TZtMemoryTCPWriter> w(NewObject<TZtMemoryTCPWriter>());
  K::Write(w.get(), p);
  return w->Bytes();
}

// What loaded writes, reads and writes again to the same bytes.
template <class K>
void FixedPoint(const typename K::Ptr& loaded) {
  const TBytes first = Written<K>(loaded);
  IPtr<TZtMemoryTCPReader> reader(NewObject<TZtMemoryTCPReader>(first));
  typename K::Ptr again;
  try {
    again = K::Read(reader.get());
  } catch (const rtl::Exception& e) {
    Finding("what was written does not read", &e);
  }
  if (reader->CanRead(0)) Finding("what was written leaves bytes unread");
  if (Written<K>(again) != first) Finding("what was written reads back otherwise");
}

template <class K>
int Run(uint8_t mode, const uint8_t* data, size_t size) {
  const bool framed = (mode & 2) != 0;
  IPtr<TZtMemoryTCPReader> reader(NewObject<TZtMemoryTCPReader>(std::span<const Byte>(data, size)));
  typename K::Ptr loaded;
  try {
    if (framed) {
      reader->BeginRead();
      reader->ReadException();
    }
    loaded = K::Read(reader.get());
    if (framed) {
      reader->ReadEndTag();
      reader->EndRead();
    }
  } catch (const rtl::Exception& e) {
    if (!Expected(e, framed)) Finding("an error the wire does not raise", &e);
    return 0;
  }
  K::Touch(loaded);
  FixedPoint<K>(loaded);
  if (!(mode & 4) || !reader->CanRead(0)) return 0;

  // The next object: once into a new object, once into the used one.
  const size_t at = reader->Position();
  IPtr<TZtMemoryTCPReader> fresh(NewObject<TZtMemoryTCPReader>(std::span<const Byte>(data + at, size - at)));
  typename K::Ptr second;
  bool freshRead = true;
  try {
    second = K::Read(fresh.get());
  } catch (const rtl::Exception& e) {
    if (!Expected(e, false)) Finding("an error the wire does not raise", &e);
    freshRead = false;
  }
  String name;
  try {
    name = reader->ReadString();
  } catch (const ETCPError&) {
    return 0;
  }
  if (!SameText(name, K::Name(loaded))) return 0;
  bool reused = true;
  try {
    loaded->Deserialize(reader.get());
  } catch (const rtl::Exception& e) {
    if (!Expected(e, false)) Finding("an error the wire does not raise", &e);
    reused = false;
  }
  if (reused != freshRead) Finding("a used object reads otherwise than a new one");
  if (!reused) return 0;
  if (Written<K>(loaded) != Written<K>(second)) Finding("a used object keeps something of its first reading");
  K::Touch(loaded);
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (data[0] & 1) return Run<TMsgs>(data[0], data + 1, size - 1);
  return Run<TCmds>(data[0], data + 1, size - 1);
}
