/*
 * Encodes typed values into a growing byte buffer and decodes them from one. Values go out as a
 * tag, then a little-endian payload, with a length in front where the size varies; the reader
 * demands the same tags in the same order, so both ends must make matching calls. Each read works
 * on a cursor that starts at the reader's position and stores the new position only once the value
 * has decoded, so a read that fails on its data can be repeated from the same place. Writes that
 * can fail after their tag cut the buffer back to where they began.
 */
#include "base/lib/Core/uTCPMemory.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "base/lib/Core/uParams.h"
#include "platform/rtl/RtlFormat.h"
#include "zt/zrl/uError.h"

namespace zt {

namespace {

// Gives the text for the expected tag in the cursor's mismatch error; a value outside the list
// yields "?".
const char16_t* TagName(TZtWireTag tag) {
  switch (tag) {
    case TZtWireTag::Integer: return u"Integer";
    case TZtWireTag::String: return u"String";
    case TZtWireTag::Float: return u"Float";
    case TZtWireTag::Binary: return u"Binary";
    case TZtWireTag::Boolean: return u"Boolean";
    case TZtWireTag::Parameters: return u"Parameters";
    case TZtWireTag::Guid: return u"GUID";
    case TZtWireTag::OleVariant: return u"OleVariant";
    case TZtWireTag::Int64: return u"Int64";
    case TZtWireTag::Bytes: return u"Bytes";
    case TZtWireTag::Begin: return u"Begin";
    case TZtWireTag::End: return u"End";
    case TZtWireTag::Exception: return u"Exception";
  }
  return u"?";
}

// Caps a byte count at MaxInt instead of letting it wrap negative: 3000000000 is reported as
// 2147483647.
Integer Saturated(size_t n) { return n > size_t(MaxInt) ? MaxInt : Integer(n); }

}  // namespace

// ---------------------------------------------------------------------------
// Writer

void TZtMemoryTCPWriter::Raw(const void* data, size_t size) {
  if (size == 0) return;
  const auto* p = static_cast<const Byte*>(data);
  fBytes.insert(fBytes.end(), p, p + size);
}

// Emits the low byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01. The
// unsigned type makes the shifts well defined for negative values, so a 32-bit -2 goes out as FE
// FF FF FF. Floating-point callers must pass their bit pattern, since only integral types compile.
template <class T>
void TZtMemoryTCPWriter::Le(T value) {
  static_assert(std::is_integral_v<T>);
  using U = std::make_unsigned_t<T>;
  U u = U(value);
  Byte b[sizeof(T)];
  for (size_t i = 0; i < sizeof(T); ++i) {
    b[i] = Byte(u & 0xFF);
    u = U(u >> 8);
  }
  Raw(b, sizeof(T));
}

// The length counts 16-bit units, not bytes: "ab" becomes 02 00 00 00 61 00 62 00. The size check
// runs before anything is appended here, but the callers have already written their tag and must
// roll that back.
void TZtMemoryTCPWriter::RawString(StringView value) {
  if (value.size() > size_t(MaxInt))
    throw ETCPError(Format(SZtTCPBadLength, {Int64(value.size()), u"String"}));
  Le<Integer>(Integer(value.size()));
  for (Char c : value) Le<Word>(Word(c));
}

void TZtMemoryTCPWriter::BeginWrite() { Tag(TZtWireTag::Begin); }

void TZtMemoryTCPWriter::EndWrite() { Tag(TZtWireTag::End); }

void TZtMemoryTCPWriter::WriteInteger(Integer value) {
  Tag(TZtWireTag::Integer);
  Le<Integer>(value);
}

void TZtMemoryTCPWriter::WriteString(StringView value) {
  const size_t start = fBytes.size();
  try {
    Tag(TZtWireTag::String);
    RawString(value);
  } catch (...) {
    // Drops the tag and whatever part of the text was written, so the buffer still ends on a whole
    // value.
    fBytes.resize(start);
    throw;
  }
}

void TZtMemoryTCPWriter::WriteFloat(double value) {
  UInt64 bits;
  // Copies the bit pattern rather than converting the number, so the reader rebuilds exactly the
  // same double, NaN and signed zero included.
  std::memcpy(&bits, &value, sizeof bits);
  Tag(TZtWireTag::Float);
  Le<UInt64>(bits);
}

void TZtMemoryTCPWriter::WriteBinary(const void* data, Integer size) {
  // A null pointer is accepted for an empty block only.
  if (size < 0 || (size > 0 && !data))
    throw EArgumentException(Format(SZtTCPBadLength, {size, u"Binary"}));
  // One growth for tag, size and block (the row images go through here),
  // geometric as the vector's own.
  const size_t needed = fBytes.size() + 5 + size_t(size);
  // Reserving just the needed size would reallocate on nearly every call. With 100 bytes of
  // capacity, 90 used and a 20-byte block, 115 are needed and 200 are reserved.
  if (needed > fBytes.capacity()) fBytes.reserve(std::max(needed, 2 * fBytes.capacity()));
  Tag(TZtWireTag::Binary);
  Le<Integer>(size);
  Raw(data, size_t(size));
}

void TZtMemoryTCPWriter::WriteBoolean(bool value) {
  Tag(TZtWireTag::Boolean);
  fBytes.push_back(value ? 1 : 0);
}

void TZtMemoryTCPWriter::WriteParameters(TZtParameters* params) {
  // A null list is sent as a block of length 0, which the reader turns into a newly created list.
  // Saving and checking the size come before the tag, so a failure there leaves the buffer as it
  // was.
  const TBytes data = params ? params->SaveToBytes() : TBytes();
  if (data.size() > size_t(MaxInt))
    throw ETCPError(Format(SZtTCPBadLength, {Int64(data.size()), u"Parameters"}));
  Tag(TZtWireTag::Parameters);
  Le<Integer>(Integer(data.size()));
  Raw(data.data(), data.size());
}

void TZtMemoryTCPWriter::WriteGuid(const TGUID& value) {
  Tag(TZtWireTag::Guid);
  // The three integer parts go through the little-endian path and the last eight bytes are copied
  // as they stand, 16 bytes in all; ReadGuid mirrors this split.
  Le<std::uint32_t>(value.D1);
  Le<std::uint16_t>(value.D2);
  Le<std::uint16_t>(value.D3);
  Raw(value.D4, 8);
}

// Writes the two-byte type code and then a payload whose shape depends on it, calling itself for
// array elements. It may throw with part of the value already written; WriteOleVariant undoes
// that. Any type added here needs a matching case in the reader's Var.
void TZtMemoryTCPWriter::RawVariant(const Variant& value, Integer depth) {
  // The outermost value has depth 0 and a depth equal to the limit still passes. The reader
  // applies the same test, so nesting accepted here is accepted there.
  if (depth > ZtWireMaxVariantDepth) throw ETCPError(String(SZtTCPNestedTooDeep));
  const Word type = value.VarType();
  Le<Word>(type);
  switch (type) {
    case varEmpty:
    case varNull: return;
    case varBoolean: fBytes.push_back(value.AsBoolean() ? 1 : 0); return;
    case varShortInt:
    // Signed and unsigned bytes share one encoding: -1 is stored as 255, and the type code tells
    // the reader to turn it back into -1.
    case varByte: fBytes.push_back(Byte(value.AsInteger())); return;
    case varSmallint:
    case varWord: Le<Word>(Word(value.AsInteger())); return;
    case varInteger:
    // Goes through 64 bits because a varLongWord can exceed MaxInt; the cast then keeps the low 32
    // bits, which for a varInteger of -1 are FF FF FF FF.
    case varLongWord: Le<std::uint32_t>(std::uint32_t(value.AsInt64())); return;
    case varSingle: {
      const float f = float(value.AsDouble());
      std::uint32_t bits;
      std::memcpy(&bits, &f, sizeof bits);
      Le<std::uint32_t>(bits);
      return;
    }
    case varDouble:
    case varDate: {
      const double d = type == varDate ? value.AsDate() : value.AsDouble();
      UInt64 bits;
      std::memcpy(&bits, &d, sizeof bits);
      Le<UInt64>(bits);
      return;
    }
    // Sends the underlying integer, so no rounding through a floating-point type can occur.
    case varCurrency: Le<Int64>(value.AsCurrency().Value); return;
    case varInt64: Le<Int64>(value.AsInt64()); return;
    case varUInt64: Le<UInt64>(value.AsUInt64()); return;
    case varOleStr:
    case varUString: RawString(value.AsString()); return;
    case varArray | varByte: {
      const auto bytes = value.BytesView();
      if (bytes.size() > size_t(MaxInt))
        throw ETCPError(Format(SZtTCPBadLength, {Int64(bytes.size()), u"OleVariant"}));
      Le<Integer>(Integer(bytes.size()));
      Raw(bytes.data(), bytes.size());
      return;
    }
    case varArray | varVariant: {
      const auto items = value.ArrayView();
      // The lower bound travels ahead of the count, so an array that does not start at 0 comes
      // back with the same indexes.
      Le<Integer>(VarArrayLowBound(value, 1));
      Le<Integer>(Integer(items.size()));
      for (const Variant& item : items) RawVariant(item, depth + 1);
      return;
    }
    default: throw ETCPError(Format(SZtTCPVariantNotSent, {VarTypeAsText(type)}));
  }
}

void TZtMemoryTCPWriter::WriteOleVariant(const Variant& value) {
  const size_t start = fBytes.size();
  try {
    Tag(TZtWireTag::OleVariant);
    RawVariant(value, 0);
  } catch (...) {
    // Removes the tag and all elements already written, however deep in a nested array the failure
    // arose.
    fBytes.resize(start);
    throw;
  }
}

void TZtMemoryTCPWriter::WriteInt64(Int64 value) {
  Tag(TZtWireTag::Int64);
  Le<Int64>(value);
}

void TZtMemoryTCPWriter::WriteBytes(const TBytes& value) {
  if (value.size() > size_t(MaxInt))
    throw ETCPError(Format(SZtTCPBadLength, {Int64(value.size()), u"Bytes"}));
  Tag(TZtWireTag::Bytes);
  Le<Integer>(Integer(value.size()));
  Raw(value.data(), value.size());
}

// Puts an error into the stream as a value of its own, which ReadException raises again at the
// other end. The class name comes from the exception as caught, while message, code and severity
// come from its converted form. Conversion happens before the buffer is touched.
void TZtMemoryTCPWriter::HandleException(const Exception& e) {
  const ZtError error = ZtError::Convert(e);
  const size_t start = fBytes.size();
  try {
    Tag(TZtWireTag::Exception);
    RawString(e.ClassName());
    RawString(error.Message());
    Le<Integer>(error.ErrorCode());
    fBytes.push_back(Byte(error.Severity()));
  } catch (...) {
    fBytes.resize(start);
    throw;
  }
}

Integer TZtMemoryTCPWriter::GetBytesSent() { return Saturated(fBytes.size()); }

TBytes TZtMemoryTCPWriter::TakeBytes() {
  TBytes out;
  // Swapping hands over the storage without a copy and leaves the writer empty, so GetBytesSent
  // starts again from 0.
  out.swap(fBytes);
  return out;
}

// ---------------------------------------------------------------------------
// Reader

class TZtMemoryTCPReader::TCursor {
 public:
  // Borrows the reader's bytes without owning them, so the buffer must stay unchanged while a
  // cursor is in use. The reader's own position moves only when a method copies Pos() back.
  explicit TCursor(const TZtMemoryTCPReader& reader)
      : fData(reader.fBytes.data()), fSize(reader.fBytes.size()), fPos(reader.fPos) {}

  size_t Pos() const { return fPos; }
  size_t Left() const { return fSize - fPos; }

  void Need(size_t n) const {
    // Comparing with the bytes left, rather than adding n to the position, cannot overflow,
    // because the position never passes the end.
    if (n > Left()) throw ETCPDisconnected(String(SZtTCPDataEnded));
  }
  void Expect(TZtWireTag tag) {
    Need(1);
    const Byte found = fData[fPos];
    // The byte found is reported as a number since it may be no known tag. The cursor does not
    // step over it.
    if (found != Byte(tag)) throw ETCPError(Format(SZtTCPUnexpectedValue, {TagName(tag), Integer(found)}));
    ++fPos;
  }
  bool Peek(TZtWireTag tag) const { return Left() > 0 && fData[fPos] == Byte(tag); }
  Byte Take() {
    Need(1);
    return fData[fPos++];
  }
  template <class T>
  T Le() {
    static_assert(std::is_integral_v<T>);
    using U = std::make_unsigned_t<T>;
    Need(sizeof(T));
    U u = 0;
    // Each byte is widened to U before the shift; without that, the upper bytes of a 64-bit value
    // would be shifted beyond the width of int.
    for (size_t i = 0; i < sizeof(T); ++i) u = U(u | (U(fData[fPos + i]) << (8 * i)));
    fPos += sizeof(T);
    return T(u);
  }
  // A length of `unit`-byte elements that must all be present.
  size_t Length(const char16_t* what, size_t unit) {
    const Integer n = Le<Integer>();
    if (n < 0) throw ETCPError(Format(SZtTCPBadLength, {n, what}));
    // Checking the whole extent up front keeps a damaged length from causing a huge allocation: a
    // string length of 5 needs 10 more bytes to be present. The largest product, 2147483647 * 2,
    // still fits an unsigned 32-bit size.
    Need(size_t(n) * unit);
    return size_t(n);
  }
  const Byte* Block(size_t n) {
    Need(n);
    const Byte* p = fData + fPos;
    fPos += n;
    return p;
  }
  bool Boolean() {
    const Byte b = Take();
    // Only 0 and 1 are accepted, so a stream that has slipped out of step is more likely to be
    // noticed than if any nonzero byte meant true.
    if (b > 1) throw ETCPError(Format(SZtTCPBadBoolean, {Integer(b)}));
    return b == 1;
  }
  String Str() {
    const size_t n = Length(u"String", 2);
    String s(n, u'\0');
    for (size_t i = 0; i < n; ++i) s[i] = Char(Le<Word>());
    return s;
  }
  double Dbl() {
    const UInt64 bits = Le<UInt64>();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }
  // Counterpart of RawVariant: the type code selects how many bytes follow and which variant type
  // is rebuilt. The casts matter, as they pick the constructor and so the resulting type.
  Variant Var(Integer depth) {
    if (depth > ZtWireMaxVariantDepth) throw ETCPError(String(SZtTCPNestedTooDeep));
    const Word type = Le<Word>();
    switch (type) {
      case varEmpty: return Variant();
      case varNull: return Variant::Null();
      case varBoolean: return Variant(Boolean());
      case varShortInt: return Variant(static_cast<signed char>(Take()));
      case varByte: return Variant(static_cast<unsigned char>(Take()));
      case varSmallint: return Variant(static_cast<short>(Le<Word>()));
      case varWord: return Variant(static_cast<unsigned short>(Le<Word>()));
      case varInteger: return Variant(static_cast<int>(Le<std::int32_t>()));
      case varLongWord: return Variant(static_cast<unsigned int>(Le<std::uint32_t>()));
      case varSingle: {
        const std::uint32_t bits = Le<std::uint32_t>();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return Variant(f);
      }
      case varDouble: return Variant(Dbl());
      case varDate: return Variant::FromDate(Dbl());
      case varCurrency: return Variant(Currency::FromRaw(Le<Int64>()));
      case varInt64: return Variant(static_cast<long long>(Le<Int64>()));
      case varUInt64: return Variant(static_cast<unsigned long long>(Le<UInt64>()));
      case varOleStr: return Variant::FromOleStr(Str());
      case varUString: return Variant(Str());
      case varArray | varByte: {
        const size_t n = Length(u"OleVariant", 1);
        const Byte* p = Block(n);
        return Variant::FromBytes(p, n);
      }
      case varArray | varVariant: {
        const Integer low = Le<Integer>();
        // Every element takes at least its two type bytes.
        const size_t n = Length(u"OleVariant", 2);
        // The highest index must fit an Integer, and the sum is taken in 64 bits so that it cannot
        // overflow itself. A lower bound of 2147483647 allows one element but not two; an empty
        // array passes with any bound.
        if (n > 0 && Int64(low) + Int64(n) - 1 > Int64(MaxInt))
          throw ETCPError(Format(SZtTCPBadLength, {Integer(n), u"OleVariant"}));
        std::vector<Variant> items;
        items.reserve(n);
        for (size_t i = 0; i < n; ++i) items.push_back(Var(depth + 1));
        return Variant::FromArray(std::move(items), low);
      }
      default: throw ETCPError(Format(SZtTCPVariantUnknown, {Integer(type)}));
    }
  }

 private:
  const Byte* fData;
  size_t fSize;
  size_t fPos;
};

void TZtMemoryTCPReader::BeginRead() {
  TCursor c(*this);
  c.Expect(TZtWireTag::Begin);
  fPos = c.Pos();
}

void TZtMemoryTCPReader::ReadEndTag() {
  TCursor c(*this);
  c.Expect(TZtWireTag::End);
  fPos = c.Pos();
}

void TZtMemoryTCPReader::ReadException() {
  TCursor c(*this);
  // Returns with nothing consumed when the next value is something else or the data has ended, so
  // it can be called ahead of an ordinary read.
  if (!c.Peek(TZtWireTag::Exception)) return;
  c.Expect(TZtWireTag::Exception);
  c.Str();  // the original class name, kept for whoever dumps the bytes
  String message = c.Str();
  const Integer code = c.Le<Integer>();
  const Byte severity = c.Take();
  if (severity > Byte(esFatal)) throw ETCPError(Format(SZtTCPBadLength, {Integer(severity), u"Exception"}));
  // Stored before the throw, so the exception record counts as read and the next call continues
  // after it. A bad severity is rejected earlier and leaves the position at the record.
  fPos = c.Pos();
  throw ZtError::Create(code, std::move(message), TZtErrorSeverity(severity));
}

Integer TZtMemoryTCPReader::ReadInteger() {
  TCursor c(*this);
  c.Expect(TZtWireTag::Integer);
  const Integer v = c.Le<Integer>();
  fPos = c.Pos();
  return v;
}

String TZtMemoryTCPReader::ReadString() {
  TCursor c(*this);
  c.Expect(TZtWireTag::String);
  String s = c.Str();
  fPos = c.Pos();
  return s;
}

double TZtMemoryTCPReader::ReadFloat() {
  TCursor c(*this);
  c.Expect(TZtWireTag::Float);
  const double d = c.Dbl();
  fPos = c.Pos();
  return d;
}

void TZtMemoryTCPReader::ReadBinary(void* data, Integer size) {
  if (size < 0 || (size > 0 && !data))
    throw EArgumentException(Format(SZtTCPBadLength, {size, u"Binary"}));
  TCursor c(*this);
  c.Expect(TZtWireTag::Binary);
  const Integer n = c.Le<Integer>();
  // The sender's size must equal the caller's buffer size exactly; a shorter block is refused too.
  // The copy comes after all checks, so a failed read leaves the buffer untouched.
  if (n != size) throw ETCPError(Format(SZtTCPBinarySize, {n, size}));
  const Byte* p = c.Block(size_t(n));
  if (n > 0) std::memcpy(data, p, size_t(n));
  fPos = c.Pos();
}

bool TZtMemoryTCPReader::ReadBoolean() {
  TCursor c(*this);
  c.Expect(TZtWireTag::Boolean);
  const bool b = c.Boolean();
  fPos = c.Pos();
  return b;
}

void TZtMemoryTCPReader::ReadParameters(TZtParameters* params) {
  if (!params) throw EArgumentNilException(u"ReadParameters: no parameter list");
  TCursor c(*this);
  c.Expect(TZtWireTag::Parameters);
  const size_t n = c.Length(u"Parameters", 1);
  const Byte* p = c.Block(n);
  // Loaded aside first, so that damaged data leaves the target as it was.
  std::unique_ptr<TZtParameters> loaded(NewObject<TZtParameters>());
  if (n > 0) {
    try {
      loaded->LoadFromBytes(TBytes(p, p + n));
    } catch (const EOutOfMemory&) {
      // Running out of memory says nothing about the data, so it passes through unchanged, while
      // other load errors are reported as damaged parameters.
      throw;
    } catch (const Exception& e) {
      throw ETCPError(Format(SZtTCPBadParameters, {e.Message()}));
    }
  }
  // Reached for an empty block as well, in which case the target is assigned from the newly
  // created list.
  params->Assign(loaded.get());
  fPos = c.Pos();
}

TGUID TZtMemoryTCPReader::ReadGuid() {
  TCursor c(*this);
  c.Expect(TZtWireTag::Guid);
  TGUID g;
  g.D1 = c.Le<std::uint32_t>();
  g.D2 = c.Le<std::uint16_t>();
  g.D3 = c.Le<std::uint16_t>();
  std::memcpy(g.D4, c.Block(8), 8);
  fPos = c.Pos();
  return g;
}

Variant TZtMemoryTCPReader::ReadOleVariant() {
  TCursor c(*this);
  c.Expect(TZtWireTag::OleVariant);
  Variant v = c.Var(0);
  fPos = c.Pos();
  return v;
}

Int64 TZtMemoryTCPReader::ReadInt64() {
  TCursor c(*this);
  c.Expect(TZtWireTag::Int64);
  const Int64 v = c.Le<Int64>();
  fPos = c.Pos();
  return v;
}

TBytes TZtMemoryTCPReader::ReadBytes() {
  TCursor c(*this);
  c.Expect(TZtWireTag::Bytes);
  const size_t n = c.Length(u"Bytes", 1);
  const Byte* p = c.Block(n);
  TBytes out(p, p + n);
  fPos = c.Pos();
  return out;
}

// Counts only values read completely, because a failed read does not move the position.
Integer TZtMemoryTCPReader::GetBytesRecv() { return Saturated(fPos); }

}  // namespace zt
