// Persistent objects, the class-ID registry, the persistent reader and
// writer, and the variant stream.
#include "zt/zrl/uPersistent.h"

#include <algorithm>
#include <vector>

#include "platform/rtl/RtlConsts.h"
#include "zt/zrl/iGenericsCollectionsFactory.h"

namespace zt {

// ---------------------------------------------------------------------------
// Class references and the registry

bool TZtPersistentClassInfo::InheritsFrom(const TZtPersistentClassInfo* other) const {
  // Compares addresses along the Parent chain, starting with this class, so a class inherits from
  // itself. This relies on each class having a single info object, the static inside its
  // StaticClass.
  for (const TZtPersistentClassInfo* c = this; c; c = c->Parent)
    if (c == other) return true;
  return false;
}

namespace {

struct TRegistryEntry {
  Integer ClassID;
  TZtPersistentClass Class;
};

std::vector<TRegistryEntry>& Registry() {
  // A function-local static is built on first use, so units that declare classes during their own
  // initialisation find a ready vector whatever the order they run in.
  static std::vector<TRegistryEntry> entries;
  return entries;
}

[[noreturn]] void RaiseNotRegistered() {
  throw ZtError::Create(1750, SZtPersistentNotRegistered, esFatal);
}

// Chunks of the variant stream's copies.
constexpr Int64 kCopyChunk = 1048576;
constexpr Integer kFilerBufferSize = 4096;

}  // namespace

void ZtDeclarePersistentClass(Integer classID, TZtPersistentClass cls) {
  Registry().push_back(TRegistryEntry{classID, cls});
}

TZtPersistentClass ZtFindPersistentClass(Integer classID) {
  for (const auto& e : Registry())
    if (e.ClassID == classID) return e.Class;
  RaiseNotRegistered();
}

Integer ZtFindPersistentClassID(TZtPersistentClass cls) {
  for (const auto& e : Registry())
    if (e.Class == cls) return e.ClassID;
  RaiseNotRegistered();
}

void ZtForgetPersistentClasses() {
  Registry().clear();
  // clear() alone keeps the vector's capacity; this asks for that memory back too.
  Registry().shrink_to_fit();
}

void FinalizePersistent() { ZtForgetPersistentClasses(); }

// ---------------------------------------------------------------------------
// TZtPersistent

TZtPersistentClass TZtPersistent::StaticClass() {
  // The null Parent marks the root of the hierarchy and ends the walk in InheritsFrom.
  static const TZtPersistentClassInfo info{typeid(TZtPersistent), nullptr,
                                           []() { return NewObject<TZtPersistent>(); }};
  return &info;
}

TZtPersistentClass TZtPersistent::ClassType() const { return StaticClass(); }

void TZtPersistent::Assign(TZtPersistent*) {
  throw ZtError::Create(1752, SZtAssignNotImplemented, esFatal);
}

void TZtPersistent::ReadData(TZtReader*) {}
void TZtPersistent::WriteData(TZtWriter*) {}
void TZtPersistent::Loaded() { fState.Exclude(Loading); }

void TZtPersistent::SaveToStream(TStream* stream) {
  TZtWriter writer(stream, kFilerBufferSize);
  writer.WriteObject(this);
  writer.FlushBuffer();
}

void TZtPersistent::LoadFromStream(TStream* stream) {
  // With position 0, a size of 0 or 1 returns here (0 >= -1, 0 >= 0), while a size of 2 goes on to
  // read (0 >= 1 is false). On the early return the object keeps its fields and gets no Loaded.
  if (stream->Position() >= stream->Size() - 1) return;
  TZtReader reader(stream, kFilerBufferSize);
  reader.ReadRootObject(this);
}

TBytes TZtPersistent::SaveToBytes() {
  TZRLMemoryStream stream;
  SaveToStream(&stream);
  return stream.ToBytes();
}

void TZtPersistent::LoadFromBytes(const TBytes& bytes) {
  TZRLMemoryStream stream(bytes);
  LoadFromStream(&stream);
}

Variant TZtPersistent::SaveToVariant() {
  TZtVariantStream stream;
  stream.WriteObject(this);
  Variant result;
  stream.WriteToVariant(result);
  return result;
}

void TZtPersistent::LoadFromVariant(const Variant& value) {
  TZtVariantStream stream;
  if (stream.ReadFromVariant(value) > 0) stream.ReadObject(this);
}

// ---------------------------------------------------------------------------
// TZtWriter

void TZtWriter::WriteObject(TZtPersistent* object) {
  // fNesting counts the WriteObject calls already open, so the root enters with 0. With a limit of
  // 64, the 64th level enters with 63 and is written, and the 65th is refused before its class ID
  // goes out.
  if (fNesting >= rtl::MaxFilerNesting) throw EWriteError(SInvalidPropertyValue);
  WriteInteger(ZtFindPersistentClassID(object->ClassType()));
  ++fNesting;
  try {
    object->WriteData(this);
  } catch (...) {
    // Restores the depth on failure too; otherwise a writer used again after a caught error would
    // reach the limit too early.
    --fNesting;
    throw;
  }
  --fNesting;
}

// ---------------------------------------------------------------------------
// TZtReader

TZtReader::TZtReader(TStream* stream, Integer bufSize) : TZtReaderDcc(stream, bufSize) {}

TZtReader::~TZtReader() = default;

TZtPersistent* TZtReader::ReadRootObject(TZtPersistent* target) {
  fLoaded = CFxCollectionsFactory<TZtPersistent*>::NewList();
  TZtPersistent* result = ReadObject(target);
  // The list may be replaced by a nested root read; walk the one filled here.
  const IPtr<IZtList<TZtPersistent*>> loaded = fLoaded;
  // The count is fixed before the first Loaded call, so entries appended to the list during the
  // walk are not visited.
  const Integer count = loaded->GetCount();
  for (Integer i = 0; i < count; ++i) loaded->GetItem(i)->Loaded();
  return result;
}

TZtPersistent* TZtReader::ReadObject(TZtPersistent* target) {
  rtl::TFilerNestingGuard nesting(*this);
  const TZtPersistentClass cls = ZtFindPersistentClass(ReadInteger());
  // The class references must be identical, so even a descendant of the target's class is refused.
  if (target && target->ClassType() != cls)
    throw ZtError::CreateFmt(1751, SZtWrongDataStream, esFatal,
                             {target->ClassName(), cls->ClassName()});
  return ReadObjectData(target, cls);
}

TZtPersistent* TZtReader::ReadObjectOf(TZtPersistentClass baseClass) {
  rtl::TFilerNestingGuard nesting(*this);
  const TZtPersistentClass cls = ZtFindPersistentClass(ReadInteger());
  if (!cls->InheritsFrom(baseClass)) throw EInvalidCast(SInvalidCast);
  return ReadObjectData(nullptr, cls);
}

TZtPersistent* TZtReader::ReadObjectData(TZtPersistent* target, TZtPersistentClass cls) {
  TZtPersistent* object = target ? target : cls->Create();
  try {
    // The list is missing when ReadObject or ReadObjectOf is called without ReadRootObject. The
    // objects are then listed, but they stay in the Loading state, as only ReadRootObject walks
    // the list.
    if (!fLoaded) fLoaded = CFxCollectionsFactory<TZtPersistent*>::NewList();
    // Listed before its data is read, so an owner precedes its members: a root A that reads B and
    // then C gives A, B, C.
    fLoaded->Add(object);
    object->fState.Include(Loading);
    object->ReadData(this);
  } catch (...) {
    if (!target) {
      // Nobody else knows the object: drop it (and whatever it read) here.
      // It and its members stay listed in fLoaded, which is never walked
      // after a failure.
      FreeObject(object);
    }
    // A target supplied by the caller is not freed, and it still has Loading set.
    throw;
  }
  return object;
}

// ---------------------------------------------------------------------------
// TZtVariantStream

Integer TZtVariantStream::ReadFromVariant(const Variant& value) {
  Integer n = 0;
  std::span<const Byte> bytes;
  if (value.IsArray()) {
    bytes = value.BytesView();
    // Checked before the narrowing to Integer and before SetSize, so an oversized array leaves
    // this stream as it was.
    if (bytes.size() > size_t(MaxInt)) throw EStreamError(SMemoryStreamError);
    n = Integer(bytes.size());
  }
  SetSize(n);
  SetPosition(0);
  if (n > 0) WriteBuffer(bytes.data(), n);
  // The write left the position at n; a reader has to start at the class ID.
  SetPosition(0);
  return n;
}

void TZtVariantStream::WriteToVariant(Variant& value) {
  const Int64 n = Size();
  SetPosition(0);
  // An empty stream gives a cleared variant, not an empty array. ReadFromVariant returns 0 for it,
  // and LoadFromVariant then loads nothing.
  if (n == 0) {
    value.Clear();
    return;
  }
  value = Variant::FromBytes(static_cast<const Byte*>(Memory()), size_t(n));
  SetPosition(0);
}

TZtPersistent* TZtVariantStream::ReadObject(TZtPersistent* target) {
  TZtReader reader(this, kFilerBufferSize);
  return reader.ReadRootObject(target);
}

void TZtVariantStream::WriteObject(TZtPersistent* object) {
  TZtWriter writer(this, kFilerBufferSize);
  writer.WriteObject(object);
  writer.FlushBuffer();
}

void TZtVariantStream::LoadFromFile(StringView fileName) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&file);
}

void TZtVariantStream::LoadFromStream(TStream* stream) {
  Int64 left = stream->Size();
  stream->SetPosition(0);
  // The buffer is no larger than the source: 10 bytes for a 10-byte stream, 1048576 for anything
  // from that size up. A negative size gives an empty buffer and the loop does not run.
  std::vector<Byte> chunk(size_t(std::min<Int64>(std::max<Int64>(left, 0), kCopyChunk)));
  while (left > 0) {
    const auto n = Integer(std::min<Int64>(left, kCopyChunk));
    stream->ReadBuffer(chunk.data(), n);
    WriteBuffer(chunk.data(), n);
    left -= n;
  }
}

void TZtVariantStream::SaveToFile(StringView fileName) {
  rtl::TReplacingFileStream file(fileName);
  SaveToStream(&file);
  // Reached only when the whole content has been written; an exception in SaveToStream skips the
  // commit.
  file.Commit();
}

void TZtVariantStream::SaveToStream(TStream* stream) {
  const Int64 size = Size();
  Int64 done = 0;
  while (done < size) {
    const auto n = Integer(std::min<Int64>(size - done, kCopyChunk));
    // Reads straight from memory at offset done, so this stream's own position does not move. For
    // 2500000 bytes the writes are 1048576, 1048576 and 402848.
    stream->WriteBuffer(static_cast<const Byte*>(Memory()) + done, n);
    done += n;
  }
}

}  // namespace zt
