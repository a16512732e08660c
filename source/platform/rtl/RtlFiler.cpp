// The component-stream value codec: the 80-bit float conversion, the writer
// and the reader.
#include "platform/rtl/RtlFiler.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlEncoding.h"
#include "platform/rtl/RtlUnicode.h"

namespace rtl {

// WriteLE, ReadLE, PackExtended and the vaWString path all copy values with memcpy and swap no
// bytes, so on a big-endian machine each of them would produce or expect reversed numbers.
static_assert(std::endian::native == std::endian::little,
              "the stream codec copies little-endian numbers as they lie in memory");

// ---------------------------------------------------------------------------
// 80-bit extended floats

namespace {

// The 80-bit format stores the leading 1 of the significand as a real bit, while a double leaves
// it implied. The conversions therefore set it on the way out and drop it on the way back.
constexpr UInt64 kIntegerBit = UInt64(1) << 63;
constexpr int kExtBias = 16383;
constexpr int kDblBias = 1023;

// Lays the number out as bytes 0-7 for the significand and 8-9 for sign and exponent. 1.0 becomes
// significand 0x8000000000000000 with top word 0x3FFF.
TExtended80 PackExtended(bool negative, unsigned exponent, UInt64 significand) {
  TExtended80 r{};
  std::memcpy(r.data(), &significand, 8);
  const Word top = Word((negative ? 0x8000u : 0u) | (exponent & 0x7FFFu));
  std::memcpy(r.data() + 8, &top, 2);
  return r;
}

// Shifts right by `shift` bits rounding to nearest, ties to even.
UInt64 ShiftRightRounded(UInt64 value, int shift) {
  if (shift <= 0) return value;
  // Past 64 the half unit is at least 2^64, more than any value held here, so the result rounds to
  // 0.
  if (shift > 64) return 0;
  // Shifting a 64-bit number by 64 is undefined in C++, so that case is split out here and for
  // `rest`.
  const UInt64 kept = shift == 64 ? 0 : value >> shift;
  const UInt64 halfBit = UInt64(1) << (shift - 1);
  const UInt64 rest = shift == 64 ? value : value & ((UInt64(1) << shift) - 1);
  // A tie goes to the even neighbour: 5 shifted by 1 keeps 2 with rest 1, equal to the half, and
  // stays 2; 7 keeps 3, which is odd, and becomes 4.
  if (rest > halfBit || (rest == halfBit && (kept & 1))) return kept + 1;
  return kept;
}

}  // namespace

// Exact for every finite double: the 52 fraction bits fit below the integer bit and the exponent
// range is wider, so nothing is rounded.
TExtended80 DoubleToExtended80(double value) {
  const UInt64 bits = std::bit_cast<UInt64>(value);
  const bool negative = (bits >> 63) != 0;
  const unsigned exponent = unsigned((bits >> 52) & 0x7FF);
  const UInt64 fraction = bits & ((UInt64(1) << 52) - 1);
  if (exponent == 0x7FF) {
    // Infinity: the integer bit alone; NaN: quiet, payload kept in the top bits.
    if (fraction == 0) return PackExtended(negative, 0x7FFF, kIntegerBit);
    // Moving the fraction up by 11 puts the double's quiet bit (51) on bit 62, which is set in any
    // case, so a signalling NaN comes out quiet.
    return PackExtended(negative, 0x7FFF, kIntegerBit | (UInt64(1) << 62) | (fraction << 11));
  }
  if (exponent == 0) {
    if (fraction == 0) return PackExtended(negative, 0, 0);
    // Subnormal double: normal in the wider exponent range.
    const int top = 63 - std::countl_zero(fraction);  // 0..51
    // The value is fraction * 2^-1074, so its highest set bit weighs 2^(top - 1074). For the
    // smallest double, fraction 1, top is 0, the exponent field is -1074 + 16383 = 15309 and the
    // significand is the integer bit alone.
    const int unbiased = top - 1074;
    return PackExtended(negative, unsigned(unbiased + kExtBias), fraction << (63 - top));
  }
  return PackExtended(negative, unsigned(int(exponent) - kDblBias + kExtBias),
                      kIntegerBit | (fraction << 11));
}

// The narrowing direction, which can lose bits: it rounds once, to nearest with ties to even,
// gives infinity above the double range and a subnormal or signed zero below it.
double Extended80ToDouble(const TExtended80& value) {
  UInt64 significand;
  Word top;
  std::memcpy(&significand, value.data(), 8);
  std::memcpy(&top, value.data() + 8, 2);
  const bool negative = (top & 0x8000u) != 0;
  const int exponent = top & 0x7FFF;
  const UInt64 sign = negative ? UInt64(1) << 63 : 0;
  if (exponent == 0x7FFF) {
    // The shift drops the integer bit, so infinity is recognised whether or not that bit is set.
    if ((significand << 1) == 0) return std::bit_cast<double>(sign | (UInt64(0x7FF) << 52));
    const UInt64 payload = (significand << 1) >> 12;  // the 51 bits below the quiet bit
    // The quiet bit is forced on. Without it a NaN whose only set bits lie in the 11 that are cut
    // off would leave a zero fraction, which means infinity.
    return std::bit_cast<double>(sign | (UInt64(0x7FF) << 52) | (UInt64(1) << 51) |
                                 (payload & ((UInt64(1) << 51) - 1)));
  }
  if (significand == 0) return std::bit_cast<double>(sign);
  // value = significand * 2^(e - 63) with e the unbiased exponent; a zero
  // exponent field is read as 1 (denormals have no integer bit).
  const int shiftIn = std::countl_zero(significand);
  const UInt64 m = significand << shiftIn;  // integer bit now set
  // Each place the significand moved up is taken off the exponent, so m * 2^(e - 63) is still the
  // same value.
  const int e = (exponent == 0 ? 1 : exponent) - kExtBias - shiftIn;
  if (e > kDblBias) return std::bit_cast<double>(sign | (UInt64(0x7FF) << 52));
  if (e >= -1022) {
    UInt64 mant = ShiftRightRounded(m, 11);  // 53 bits, maybe 2^53 after rounding
    int biased = e + kDblBias;
    // Rounding an m of all ones carries to 2^53, one bit too many. Halving it and raising the
    // exponent keeps the value, and at e = 1023 that carry is what turns the result into infinity.
    if (mant >> 53) {
      mant >>= 1;
      ++biased;
      if (biased >= 0x7FF) return std::bit_cast<double>(sign | (UInt64(0x7FF) << 52));
    }
    return std::bit_cast<double>(sign | (UInt64(biased) << 52) | (mant & ((UInt64(1) << 52) - 1)));
  }
  // Subnormal result: units of 2^-1074. m * 2^(e - 63) / 2^-1074 = m >> k.
  const int k = -(e + 1011);
  // At e = -1023 k is 12, and it grows by one for each step down. At k = 64 only a value above
  // half of 2^-1074 still gives 1; beyond that the result is 0. A carry to 2^52 needs no special
  // care, as that bit is the exponent field 1 with an empty fraction.
  const UInt64 mant = ShiftRightRounded(m, k);  // may round up to the smallest normal
  return std::bit_cast<double>(sign | mant);
}

// ---------------------------------------------------------------------------
// TFiler

TFiler::TFiler(TStream* stream, Integer bufSize)
    : fStream(stream), fBufSize(bufSize < 16 ? 16 : bufSize), fBuffer(new Byte[size_t(fBufSize)]) {}

TFiler::~TFiler() = default;

// ---------------------------------------------------------------------------
// TWriter

TWriter::TWriter(TStream* stream, Integer bufSize) : TFiler(stream, bufSize) {}

TWriter::~TWriter() {
  // An exception that leaves a destructor ends the process, so a failed last write is swallowed
  // here.
  try {
    FlushBuffer();
  } catch (...) {
    // see the header: callers that care flush first
  }
}

void TWriter::FlushBuffer() {
  const Integer n = fBufPos;
  // Emptied before the write, so that after a failure the destructor's flush does not send the
  // same bytes a second time.
  fBufPos = 0;
  if (n > 0) fStream->WriteBuffer(fBuffer.get(), n);
}

// The logical position: bytes still waiting in the buffer count as written.
Int64 TWriter::Position() { return fStream->Position() + fBufPos; }

void TWriter::Write(const void* buffer, Integer count) {
  if (count <= 0) return;
  // Compared by subtraction, since fBufPos + count could overflow for a very large count.
  if (count <= fBufSize - fBufPos) {
    std::memcpy(fBuffer.get() + fBufPos, buffer, size_t(count));
    fBufPos += count;
    return;
  }
  // What is buffered must go out first, or a large block written directly would overtake it.
  FlushBuffer();
  if (count >= fBufSize) {
    fStream->WriteBuffer(buffer, count);
  } else {
    std::memcpy(fBuffer.get(), buffer, size_t(count));
    fBufPos = count;
  }
}

template <class T>
void TWriter::WriteLE(T value) {
  Write(&value, Integer(sizeof(T)));
}

void TWriter::WriteValue(TValueType value) { WriteByte(Byte(value)); }

// Picks the shortest form that holds the value: 127 takes a tag and one byte, 128 a tag and two,
// 40000 a tag and four.
void TWriter::WriteInteger(Integer value) {
  if (value >= -128 && value <= 127) {
    WriteByte(vaInt8);
    WriteByte(Byte(ShortInt(value)));
  } else if (value >= -32768 && value <= 32767) {
    WriteByte(vaInt16);
    WriteLE(SmallInt(value));
  } else {
    WriteByte(vaInt32);
    WriteLE(value);
  }
}

void TWriter::WriteInteger(Int64 value) {
  // Values that fit 32 bits take the shorter forms, so a reader that uses ReadInteger can still
  // read them; it refuses vaInt64, which needs ReadInt64 or ReadFloat.
  if (value >= std::numeric_limits<Integer>::min() && value <= std::numeric_limits<Integer>::max()) {
    WriteInteger(Integer(value));
  } else {
    WriteByte(vaInt64);
    WriteLE(value);
  }
}

void TWriter::WriteBoolean(bool value) { WriteByte(value ? vaTrue : vaFalse); }

void TWriter::WriteFloat(double value) {
  WriteByte(vaExtended);
  const TExtended80 ext = DoubleToExtended80(value);
  Write(ext.data(), Integer(ext.size()));
}

// Chooses the form by content. Plain ASCII goes out as vaString or vaLString, other text as UTF-8
// when that is shorter than UTF-16, and the rest as vaWString. One "é" costs 2 bytes either way
// and goes wide; "aé" is 3 against 4 and goes as UTF-8. An empty text is 0 against 0, so it
// becomes a vaWString of count 0.
void TWriter::WriteString(StringView value) {
  // One pass for the UTF-8 length and what the text holds.
  UInt64 utf8Length = 0;
  bool highBytes = false;
  bool loneSurrogate = false;
  const size_t n = value.size();
  for (size_t i = 0; i < n; ++i) {
    const Char c = value[i];
    if (c < 0x80) {
      ++utf8Length;
    } else if (c < 0x800) {
      utf8Length += 2;
      highBytes = true;
    } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && value[i + 1] >= 0xDC00 &&
               value[i + 1] <= 0xDFFF) {
      utf8Length += 4;
      highBytes = true;
      // Steps over the low half of the pair, which would otherwise be counted again as a lone
      // surrogate.
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      // A lone surrogate has no valid UTF-8 form. It forces vaWString, which stores the units as
      // they are.
      loneSurrogate = true;
      utf8Length += 3;
      highBytes = true;
    } else {
      utf8Length += 3;
      highBytes = true;
    }
  }
  // Checked before the first byte is written. It also bounds the narrow forms, whose length is
  // below n * 2, so the casts to Cardinal and Integer below lose nothing.
  if (UInt64(n) * 2 > UInt64(MaxInt)) throw EWriteError(SWriteError);
  if (!loneSurrogate && utf8Length < UInt64(n) * 2) {
    const Cardinal length = Cardinal(utf8Length);
    if (highBytes) {
      WriteByte(vaUTF8String);
      WriteLE(length);
      // Without lone surrogates the codec writes exactly `length` bytes.
      const std::string bytes = StringToUtf8(value);
      Write(bytes.data(), Integer(bytes.size()));
      return;
    }
    if (length > 255) {
      WriteByte(vaLString);
      WriteLE(length);
    } else {
      WriteByte(vaString);
      WriteByte(Byte(length));
    }
    for (size_t i = 0; i < n; ++i) WriteByte(Byte(value[i]));
    return;
  }
  WriteByte(vaWString);
  // The count is in UTF-16 units, not bytes; ReadString doubles it.
  WriteLE(Cardinal(n));
  Write(value.data(), Integer(n * 2));
}

void TWriter::WriteName(StringView value) {
  const std::string utf8 = StringToUtf8(value);
  // The limit is on UTF-8 bytes, not characters, because the length has a single byte: 128 letters
  // "é" take 256 bytes and are refused.
  if (utf8.size() > 255) throw EWriteError(SWriteError);
  WriteByte(Byte(utf8.size()));
  Write(utf8.data(), Integer(utf8.size()));
}

void TWriter::WriteIdent(StringView value) {
  WriteByte(vaIdent);
  WriteName(value);
}

void TWriter::WriteSet(const std::vector<String>& elements) {
  WriteByte(vaSet);
  for (const String& e : elements) {
    // An empty name is written as a lone zero byte, the same as the mark that ends the set, so
    // ReadSet would stop there and leave the remaining elements unread.
    if (e.empty()) throw EWriteError(SWriteError);
    WriteName(e);
  }
  WriteByte(0);
}

void TWriter::WriteBinary(const void* buffer, Integer count) {
  if (count < 0) throw EWriteError(SWriteError);
  WriteByte(vaBinary);
  WriteLE(Cardinal(count));
  Write(buffer, count);
}

// ---------------------------------------------------------------------------
// TReader

TReader::TReader(TStream* stream, Integer bufSize) : TFiler(stream, bufSize) {
  // fStreamLeft starts as the bytes between the stream's position and its end, and Need and Read
  // lower it as they fetch.
  const Int64 size = stream->Size();
  const Int64 pos = stream->Position();
  if (size < 0)
    fStreamLeft = std::numeric_limits<Int64>::max() / 4;  // cannot be told
  else if (pos < 0 || pos >= size)
    fStreamLeft = 0;
  else
    fStreamLeft = size - pos;
}

TReader::~TReader() {
  // The buffer may hold bytes fetched but not consumed. Seeking back over them leaves the stream
  // at the first unread byte for whoever uses it next.
  const Integer ahead = fBufEnd - fBufPos;
  if (ahead > 0) {
    try {
      fStream->Seek(-Int64(ahead), soCurrent);
    } catch (...) {
      // the stream cannot move back: nothing more to do here
    }
  }
}

void TReader::ReadError() { throw EReadError(SReadError); }
void TReader::PropValueError() { throw EReadError(SInvalidPropertyValue); }

// Lengths read from the stream pass through here before memory is set aside for them, so a damaged
// length raises a read error instead of causing a huge allocation.
void TReader::CheckBytesLeft(Int64 count) const {
  if (count < 0 || count > BytesLeft()) ReadError();
}

void TReader::EnterNesting() {
  if (fNesting >= MaxFilerNesting) PropValueError();
  ++fNesting;
}

// Makes at least `count` unread bytes lie in one piece at fBufPos. `count` must not exceed
// fBufSize: with a full buffer the stream would be asked for 0 bytes and the call would end in a
// read error.
void TReader::Need(Integer count) {
  Integer available = fBufEnd - fBufPos;
  if (available >= count) return;
  if (fBufPos > 0) {
    // Unread bytes move to the front to make room. The ranges may overlap, hence memmove.
    if (available > 0) std::memmove(fBuffer.get(), fBuffer.get() + fBufPos, size_t(available));
    fBufPos = 0;
    fBufEnd = available;
  }
  while (fBufEnd < count) {
    // Asks for as much as fits, not just what is missing; a short read only means another round.
    const Integer got = fStream->Read(fBuffer.get() + fBufEnd, fBufSize - fBufEnd);
    if (got <= 0) ReadError();
    fBufEnd += got;
    // Held at 0, as a stream may deliver more than its size promised when the reader was made.
    fStreamLeft = fStreamLeft > got ? fStreamLeft - got : 0;
  }
}

void TReader::Read(void* buffer, Integer count) {
  if (count <= 0) return;
  Byte* out = static_cast<Byte*>(buffer);
  const Integer buffered = fBufEnd - fBufPos;
  if (count <= buffered) {
    std::memcpy(out, fBuffer.get() + fBufPos, size_t(count));
    fBufPos += count;
    return;
  }
  if (buffered > 0) std::memcpy(out, fBuffer.get() + fBufPos, size_t(buffered));
  // The buffer is now used up. Need relies on this below to place the rest at offset 0.
  fBufPos = fBufEnd = 0;
  out += buffered;
  Integer rest = count - buffered;
  // A rest of at least a whole buffer goes straight to the caller's memory and leaves the buffer
  // empty; a smaller one goes through Need, which may read ahead.
  if (rest >= fBufSize) {
    while (rest > 0) {
      const Integer got = fStream->Read(out, rest);
      if (got <= 0) ReadError();
      out += got;
      rest -= got;
      fStreamLeft = fStreamLeft > got ? fStreamLeft - got : 0;
    }
    return;
  }
  Need(rest);
  std::memcpy(out, fBuffer.get(), size_t(rest));
  fBufPos = rest;
}

void TReader::SkipBytes(Int64 count) {
  // Checked first, so that a count that is too large fails before anything is consumed.
  CheckBytesLeft(count);
  Byte scratch[512];
  while (count > 0) {
    const Integer n = Integer(std::min<Int64>(count, Int64(sizeof scratch)));
    Read(scratch, n);
    count -= n;
  }
}

template <class T>
T TReader::ReadLE() {
  T value;
  if (fBufEnd - fBufPos >= Integer(sizeof(T))) {
    std::memcpy(&value, fBuffer.get() + fBufPos, sizeof(T));
    fBufPos += Integer(sizeof(T));
  } else {
    Read(&value, Integer(sizeof(T)));
  }
  return value;
}

TValueType TReader::ReadValue() { return TValueType(ReadByte()); }

TValueType TReader::NextValue() {
  // Only looks: fBufPos stays, so the next ReadValue returns the same tag.
  if (fBufPos >= fBufEnd) Need(1);
  return TValueType(fBuffer[size_t(fBufPos)]);
}

void TReader::CheckValue(TValueType value) {
  if (ReadValue() != value) PropValueError();
}

// Expects the tag to be consumed already. The narrow types are signed, so a vaInt8 byte 0xFF gives
// -1.
Integer TReader::ReadIntegerTagged(TValueType tag) {
  switch (tag) {
    case vaInt8: return ShortInt(ReadByte());
    case vaInt16: return ReadLE<SmallInt>();
    case vaInt32: return ReadLE<Integer>();
    default: PropValueError();
  }
}

Integer TReader::ReadInteger() { return ReadIntegerTagged(ReadValue()); }

Integer TReader::ReadCount() {
  const Integer n = ReadInteger();
  if (n < 0) PropValueError();
  return n;
}

// Takes every integer form, so it reads back whatever either WriteInteger wrote.
Int64 TReader::ReadInt64() {
  const TValueType tag = ReadValue();
  if (tag == vaInt64) return ReadLE<Int64>();
  return ReadIntegerTagged(tag);
}

bool TReader::ReadBoolean() {
  switch (ReadValue()) {
    case vaTrue: return true;
    case vaFalse: return false;
    default: PropValueError();
  }
}

double TReader::ReadFloat() {
  const TValueType tag = ReadValue();
  switch (tag) {
    case vaExtended: {
      TExtended80 ext;
      Read(ext.data(), Integer(ext.size()));
      return Extended80ToDouble(ext);
    }
    case vaDouble: return ReadLE<double>();
    // Integers are accepted where a float is expected; beyond 2^53 the conversion may round.
    case vaInt64: return double(ReadLE<Int64>());
    default: return double(ReadIntegerTagged(tag));
  }
}

String TReader::ReadBytesAs(Cardinal length, bool utf8) {
  CheckBytesLeft(length);
  if (length == 0) return String();
  // Read takes a signed Integer, and a larger length would turn negative in the cast.
  if (length > Cardinal(MaxInt)) ReadError();
  std::string bytes(size_t(length), '\0');
  Read(bytes.data(), Integer(length));
  bool ascii = true;
  for (char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  }
  // ASCII bytes widen one to one, so no decoder is needed. This covers all that WriteString stores
  // as vaString or vaLString; the default encoding below serves streams with higher bytes under
  // those tags.
  if (ascii) return String(bytes.begin(), bytes.end());
  if (utf8) return Utf8ToString(bytes);
  return TEncoding::Default()->GetString(std::string_view(bytes));
}

String TReader::ReadString() {
  switch (ReadValue()) {
    case vaString: return ReadBytesAs(ReadByte(), false);
    case vaLString: return ReadBytesAs(ReadLE<Cardinal>(), false);
    case vaUTF8String: return ReadBytesAs(ReadLE<Cardinal>(), true);
    case vaWString: {
      const Cardinal count = ReadLE<Cardinal>();
      // Doubled as Int64, because in 32 bits a count of 0x80000001 would wrap to 2 and pass. The
      // next check keeps count * 2 within Integer for the Read.
      CheckBytesLeft(Int64(count) * 2);
      if (count > Cardinal(MaxInt / 2)) ReadError();
      String s(size_t(count), u'\0');
      Read(s.data(), Integer(count * 2));
      return s;
    }
    default: PropValueError();
  }
}

String TReader::ReadName() {
  const Byte length = ReadByte();
  if (length == 0) return String();
  // 255 is the largest length one byte can give, so the array holds any name.
  char bytes[255];
  Read(bytes, length);
  return Utf8ToString(std::string_view(bytes, length));
}

String TReader::ReadIdent() {
  CheckValue(vaIdent);
  return ReadName();
}

std::vector<String> TReader::ReadSet() {
  CheckValue(vaSet);
  std::vector<String> elements;
  // Each element costs at least two bytes of the stream, so the list is
  // bounded by what is left.
  for (String e = ReadName(); !e.empty(); e = ReadName()) elements.push_back(std::move(e));
  return elements;
}

std::string TReader::ReadBinary() {
  CheckValue(vaBinary);
  const Cardinal length = ReadLE<Cardinal>();
  // As in ReadBytesAs, the length is held against what is left before the string is allocated.
  CheckBytesLeft(length);
  if (length > Cardinal(MaxInt)) ReadError();
  std::string bytes(size_t(length), '\0');
  Read(bytes.data(), Integer(length));
  return bytes;
}

}  // namespace rtl
