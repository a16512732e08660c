// The framework's own wire writer and reader over a block of memory: what
// tests, benchmarks and the host stand-in use where the host's transport
// would be. The byte form is documented in docs/WIRE.md: every value is one
// tag byte and its payload, numbers little-endian.
//
// The reader trusts nothing: every length and count is checked against the
// bytes that are left before anything is allocated or copied, and every
// value must carry the tag of the type asked for. Data that ends early
// raises ETCPDisconnected "The data on the wire ended early."; a value of
// another type, a bad length, a Boolean byte other than 0 or 1, an unknown
// variant type or variants nested deeper than 32 raise ETCPError. A failed
// read consumes nothing, so the reader stays where it was.
//
// The writer refuses variants it cannot carry (interfaces, custom types) with
// ETCPError and writes nothing then. `HandleException` writes the failure as
// the framework error it converts to (`ZtError::Convert`); the reader's
// `ReadException` raises that ZtError again when one comes next.
//
// Not thread-safe: one writer or reader per thread.
#pragma once

#include <span>
#include <vector>

#include "base/lib/Core/iTCPComm.h"

namespace zt {

inline constexpr char16_t SZtTCPUnexpectedValue[] =
    u"Unexpected value on the wire: %s expected, tag %d found.";
inline constexpr char16_t SZtTCPBadLength[] = u"Invalid length %d of %s on the wire.";
inline constexpr char16_t SZtTCPBinarySize[] =
    u"Binary block of %d bytes on the wire where %d bytes were expected.";
inline constexpr char16_t SZtTCPBadBoolean[] = u"Invalid Boolean value %d on the wire.";
inline constexpr char16_t SZtTCPVariantNotSent[] = u"Variant of type %s cannot be sent over the wire.";
inline constexpr char16_t SZtTCPVariantUnknown[] = u"Unknown variant type $%.4x on the wire.";
inline constexpr char16_t SZtTCPNestedTooDeep[] = u"Values on the wire are nested too deeply.";
inline constexpr char16_t SZtTCPBadParameters[] = u"Invalid parameter list on the wire: %s";

// The value tags of the byte form.
enum class TZtWireTag : Byte {
  Integer = 1,
  String = 2,
  Float = 3,
  Binary = 4,
  Boolean = 5,
  Parameters = 6,
  Guid = 7,
  OleVariant = 8,
  Int64 = 9,
  Bytes = 10,
  Begin = 11,
  End = 12,
  Exception = 13,
};

// The deepest nesting of variant arrays either side accepts.
inline constexpr Integer ZtWireMaxVariantDepth = 32;

class TZtMemoryTCPWriter : public TInterfacedObject, public virtual IZtTCPWriter {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtTCPWriter)

  TZtMemoryTCPWriter() = default;

  // Begin and End put frame marks; Send does nothing more (the bytes are
  // the transmission).
  void BeginWrite() override;
  void EndWrite() override;
  void Send() override {}
  void WriteInteger(Integer value) override;
  void WriteString(StringView value) override;
  void WriteFloat(double value) override;
  // A negative size, or a nil pointer with a positive size, raises
  // EArgumentException and writes nothing.
  void WriteBinary(const void* data, Integer size) override;
  void WriteBoolean(bool value) override;
  // A nil list is written as an empty one.
  void WriteParameters(TZtParameters* params) override;
  void WriteGuid(const TGUID& value) override;
  void WriteOleVariant(const Variant& value) override;
  void WriteInt64(Int64 value) override;
  void WriteBytes(const TBytes& value) override;
  void HandleException(const Exception& e) override;
  // The bytes written so far (at most MaxInt).
  Integer GetBytesSent() override;

  const TBytes& Bytes() const { return fBytes; }
  // Hands the bytes over and starts empty again.
  TBytes TakeBytes();
  void Clear() { fBytes.clear(); }
  // Reserves room for `size` bytes in all.
  void Reserve(size_t size) { fBytes.reserve(size); }

 private:
  void Tag(TZtWireTag tag) { fBytes.push_back(Byte(tag)); }
  void Raw(const void* data, size_t size);
  template <class T>
  void Le(T value);
  void RawString(StringView value);
  void RawVariant(const Variant& value, Integer depth);

  TBytes fBytes;
};

class TZtMemoryTCPReader : public TInterfacedObject, public virtual IZtTCPReader, public virtual IZtTCPBytesLeft {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtTCPReader, IZtTCPBytesLeft)

  explicit TZtMemoryTCPReader(TBytes bytes) : fBytes(std::move(bytes)) {}
  explicit TZtMemoryTCPReader(std::span<const Byte> bytes) : fBytes(bytes.begin(), bytes.end()) {}

  // BeginRead and ReadEndTag read a frame mark; EndRead does nothing.
  void BeginRead() override;
  void EndRead() override {}
  void ReadException() override;
  Integer ReadInteger() override;
  String ReadString() override;
  double ReadFloat() override;
  // The block must be exactly `size` bytes long (ETCPError otherwise).
  void ReadBinary(void* data, Integer size) override;
  bool ReadBoolean() override;
  void ReadParameters(TZtParameters* params) override;
  TGUID ReadGuid() override;
  Variant ReadOleVariant() override;
  Int64 ReadInt64() override;
  void ReadEndTag() override;
  TBytes ReadBytes() override;
  // The bytes consumed so far (at most MaxInt).
  Integer GetBytesRecv() override;
  // True while unread bytes are left; never waits.
  bool CanRead(Integer) override { return fPos < fBytes.size(); }

  Int64 GetBytesLeft() override { return Int64(Remaining()); }

  size_t Position() const { return fPos; }
  // Reads from the first byte again.
  void Rewind() { fPos = 0; }
  size_t Remaining() const { return fBytes.size() - fPos; }

 private:
  // A cursor over the unread bytes; a read commits it only when it succeeds.
  class TCursor;

  TBytes fBytes;
  size_t fPos = 0;
};

}  // namespace zt
