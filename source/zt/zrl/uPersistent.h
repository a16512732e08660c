// Persistent objects: `TZtPersistent`, the class-ID registry, the reader and
// writer of persistent streams and `TZtVariantStream`.
//
// A persistent stream holds one object as its registered class ID (an
// integer value) followed by the object's own data, in the platform's tagged
// value encoding (platform/rtl/RtlFiler.h). Reading looks the ID up in the
// process-wide registry and creates (or, for the root, checks) the object,
// which then reads its data; when the root is complete every object read
// gets `Loaded`, in read order.
//
// Failures: an unregistered class ID or class is ZtError 1750; a root of
// another class than the target is ZtError 1751; a stream that ends early
// is EReadError "Stream read error"; an unexpected tag, or objects nested
// deeper than MaxFilerNesting (64), is EReadError "Invalid property value".
// The target then keeps what was read so far and gets no `Loaded`; objects
// created by the failed read and not yet handed to an owner are freed.
//
// The registry is filled during unit initialisation and read without a lock
// afterwards. Objects, readers and writers are used by one thread at a time.
#pragma once

#include <typeinfo>

#include "platform/rtl/RtlFiler.h"
#include "platform/rtl/RtlVariant.h"
#include "zt/zrl/iGenericsCollections.h"
#include "zt/zrl/uError.h"
#include "zt/zrl/uZRLMemoryStream.h"

namespace zt {

class TZtPersistent;
class TZtReader;
class TZtWriter;

// A class reference: the C++ type, the base class's reference and the
// virtual constructor (`Create`).
struct TZtPersistentClassInfo {
  const std::type_info& Type;
  const TZtPersistentClassInfo* Parent;
  TZtPersistent* (*Construct)();

  // A new object of the class (the caller owns it).
  TZtPersistent* Create() const { return Construct(); }
  String ClassName() const { return ClassNameOf(Type); }
  // This class or one of its descendants' of `other`.
  bool InheritsFrom(const TZtPersistentClassInfo* other) const;
};
using TZtPersistentClass = const TZtPersistentClassInfo*;

}  // namespace zt

// Gives a persistent class its class reference (`StaticClass`, `ClassType`).
// Put it first in the class body; it leaves the access at public.
#define ZT_PERSISTENT_CLASS(Name, Base)                                                  \
 public:                                                                                 \
  static ::zt::TZtPersistentClass StaticClass() {                                        \
    static const ::zt::TZtPersistentClassInfo info{                                      \
        typeid(Name), Base::StaticClass(),                                               \
        []() -> ::zt::TZtPersistent* { return ::rtl::NewObject<Name>(); }};              \
    return &info;                                                                        \
  }                                                                                      \
  ::zt::TZtPersistentClass ClassType() const override { return StaticClass(); }

namespace zt {

enum TZtPersistentStateItem : Byte { Loading = 0 };

class TZtPersistentState {
 public:
  constexpr TZtPersistentState() = default;
  constexpr bool Contains(TZtPersistentStateItem i) const { return (fBits & Bit(i)) != 0; }
  constexpr void Include(TZtPersistentStateItem i) { fBits = Byte(fBits | Bit(i)); }
  constexpr void Exclude(TZtPersistentStateItem i) { fBits = Byte(fBits & ~Bit(i)); }
  constexpr bool Empty() const { return fBits == 0; }

 private:
  static constexpr Byte Bit(TZtPersistentStateItem i) { return Byte(1u << i); }
  Byte fBits = 0;
};

// ---------------------------------------------------------------------------
// The class-ID registry

// Appends an entry (no duplicate check; a look-up takes the first match).
void ZtDeclarePersistentClass(Integer classID, TZtPersistentClass cls);
// The class of the first entry with that ID; ZtError 1750 when none.
TZtPersistentClass ZtFindPersistentClass(Integer classID);
// The ID of the first entry of exactly that class (a descendant does not
// match); ZtError 1750 when none.
Integer ZtFindPersistentClassID(TZtPersistentClass cls);
// Empties the registry.
void ZtForgetPersistentClasses();

// ---------------------------------------------------------------------------

class TZtPersistent : public TObject {
 public:
  static TZtPersistentClass StaticClass();
  virtual TZtPersistentClass ClassType() const;

  TZtPersistent() = default;

  // The base clears, reads and writes nothing; descendants write and read
  // their fields in the same order after the class ID.
  virtual void Clear() {}
  // ZtError 1752 unless a descendant supports copying.
  virtual void Assign(TZtPersistent* source);
  virtual void ReadData(TZtReader* reader);
  virtual void WriteData(TZtWriter* writer);
  // Ends the loading state; descendants finish their loading, then call it.
  virtual void Loaded();

  TZtPersistentState State() const { return fState; }

  // The persistent stream at the stream's position (a writer with a
  // 4096-byte buffer, flushed at the end; a write error passes on).
  void SaveToStream(TStream* stream);
  // Reads this object from the stream's position, only when at least two
  // bytes are left there; otherwise nothing happens. The stream ends right
  // after the object. Errors: see the top of this file.
  void LoadFromStream(TStream* stream);
  TBytes SaveToBytes();
  void LoadFromBytes(const TBytes& bytes);
  // A zero-based one-dimensional byte array (unassigned for an empty stream).
  Variant SaveToVariant();
  // Loads from a byte-array variant; an empty or non-array variant loads
  // nothing.
  void LoadFromVariant(const Variant& value);

 protected:
  TZtPersistentState fState;

 private:
  friend class TZtReader;
};

// ---------------------------------------------------------------------------
// Writer and reader

class TZtWriterDcc : public rtl::TWriter {
 public:
  using rtl::TWriter::TWriter;
};

class TZtWriter : public TZtWriterDcc {
 public:
  TZtWriter(TStream* stream, Integer bufSize) : TZtWriterDcc(stream, bufSize) {}
  // The object's class ID (ZtError 1750 when its class is not registered;
  // nothing is written then), then its `WriteData`. Objects nested deeper
  // than rtl::MaxFilerNesting levels, which no reader accepts, are refused
  // with EWriteError "Invalid property value" (the bytes written before
  // stay in the stream).
  virtual void WriteObject(TZtPersistent* object);

 private:
  Integer fNesting = 0;
};

class TZtReaderDcc : public rtl::TReader {
 public:
  using rtl::TReader::TReader;
};

class TZtReader : public TZtReaderDcc {
 public:
  TZtReader(TStream* stream, Integer bufSize);
  ~TZtReader() override;

  // A new list of loaded objects; `ReadObject` (target); then `Loaded` of
  // every object read, root first, members depth-first in stream order.
  virtual TZtPersistent* ReadRootObject(TZtPersistent* target);
  // Reads a class ID and the object's data. With a target its class must be
  // exactly the one read (ZtError 1751); without, a new object of the class
  // read is made, which belongs to the caller once this returns (it is freed
  // here when its reading fails).
  virtual TZtPersistent* ReadObject(TZtPersistent* target);
  // Reads a class ID, which must name `baseClass` or a descendant of it
  // (else EInvalidCast, before anything is made), and a new object of that
  // class, as ReadObject(nullptr) does.
  TZtPersistent* ReadObjectOf(TZtPersistentClass baseClass);

  bool Perform64IO() const { return fPerform64IO; }
  void SetPerform64IO(bool value) { fPerform64IO = value; }

 private:
  // Reads the data of an object of class `cls` into `target`, or into a new
  // object when there is none.
  TZtPersistent* ReadObjectData(TZtPersistent* target, TZtPersistentClass cls);

  IPtr<IZtList<TZtPersistent*>> fLoaded;
  bool fPerform64IO = false;
};

// ---------------------------------------------------------------------------

// A memory stream that carries one persistent stream to and from a variant
// byte array or a file.
class TZtVariantStream : public TZRLMemoryStream {
 public:
  TZtVariantStream() = default;

  // The byte count N of a byte-array variant (0 for anything else); the
  // stream becomes those N bytes, positioned at 0.
  Integer ReadFromVariant(const Variant& value);
  // The whole content into `value` as a zero-based byte array (unassigned
  // when the stream is empty); the stream is positioned at 0.
  void WriteToVariant(Variant& value);
  // A reader over this stream from its position: `ReadRootObject`.
  virtual TZtPersistent* ReadObject(TZtPersistent* target);
  // Reads a class ID, which must name `baseClass` or a descendant of it
  // (else EInvalidCast, before anything is made), and a new object of that
  // class, as ReadObject(nullptr) does.
  TZtPersistent* ReadObjectOf(TZtPersistentClass baseClass);
  // A writer at this stream's position: `WriteObject` (flushed).
  virtual void WriteObject(TZtPersistent* object);
  void Clear() { SetSize(0); }

  // Appends the whole file (opened for reading, other writers denied);
  // EFOpenError when it cannot be opened.
  void LoadFromFile(StringView fileName);
  // Copies the whole source, from its beginning, to this stream's position
  // in chunks of at most 1 MiB; a short read raises EReadError.
  void LoadFromStream(TStream* stream);
  // Creates or truncates the file and writes the whole content
  // (EFCreateError when it cannot be created).
  void SaveToFile(StringView fileName);
  // Copies the whole content, from its beginning, to the target's position
  // in chunks of at most 1 MiB.
  void SaveToStream(TStream* stream) override;
};

// The unit's finalisation: empties the registry.
void FinalizePersistent();

}  // namespace zt
