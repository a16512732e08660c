// The platform's component-stream value codec: `TWriter` and `TReader`
// move tagged values (one tag byte, then the payload, numbers little-endian)
// through a block buffer over any `TStream`. The framework's persistent
// objects and typed parameters, and its binary data tree, are written with
// them; this file is the one place that knows the tags and their widths.
//
// Tags used: 0 end of list, 1 list begin, 2/3/4 integers of 8/16/32 bits,
// 5 extended float (the x87 80-bit form, converted here from and to double
// without relying on `long double`), 6 short 8-bit string (1-byte length),
// 8 false, 9 true, 12 long 8-bit string (4-byte length), 18 UTF-16 string
// (4-byte count of code units), 19 64-bit integer, 20 UTF-8 string (4-byte
// byte length), 21 double (read only); for the component streams also 7
// identifier (a short name), 10 binary (4-byte length, the bytes), 11 set
// (short names, then an empty one), 13 nil, 14 collection. A short name is
// untagged: one length byte (0..255), then that many bytes of UTF-8. Raw
// `Write`/`Read` move bytes with no tag at all.
//
// Bad input: the reader trusts nothing it reads. A stream that ends early
// raises EReadError "Stream read error"; a tag the read does not accept, a
// negative count where one is read with `ReadCount`, or nesting deeper than
// `MaxFilerNesting` raises EReadError "Invalid property value". Every length
// read from the stream is checked against the bytes left in the stream
// before anything is allocated for it, so a hostile length costs nothing.
//
// Limits: one reader or writer serves one thread. A reader over a stream
// whose size cannot be told (a pipe) cannot check lengths in advance; it is
// meant for files and memory streams. A 8-bit string is decoded in the
// process's 8-bit code page (`TEncoding::Default`, 1250).
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlTypes.h"

namespace rtl {

enum TValueType : Byte {
  vaNull = 0,  // end of list
  vaList = 1,
  vaInt8 = 2,
  vaInt16 = 3,
  vaInt32 = 4,
  vaExtended = 5,
  vaString = 6,
  vaIdent = 7,
  vaFalse = 8,
  vaTrue = 9,
  vaBinary = 10,
  vaSet = 11,
  vaLString = 12,
  vaNil = 13,
  vaCollection = 14,
  vaSingle = 15,
  vaCurrency = 16,
  vaDate = 17,
  vaWString = 18,
  vaInt64 = 19,
  vaUTF8String = 20,
  vaDouble = 21,
};

// The x87 80-bit extended form: 8 bytes of significand with an explicit
// integer bit, then 2 bytes holding the sign bit and the 15-bit exponent
// (bias 16383), little-endian.
using TExtended80 = std::array<Byte, 10>;

// Exact for every double (normal, subnormal, zero with its sign, the
// infinities); a NaN keeps its payload's top bits and stays a quiet NaN.
TExtended80 DoubleToExtended80(double value);
// The nearest double, ties to even. Values beyond the double range give an
// infinity, values below it a subnormal or a signed zero; the NaNs give a
// quiet NaN; an unnormal (exponent set, integer bit clear) is read by its
// value, a pseudo-denormal likewise.
double Extended80ToDouble(const TExtended80& value);

// The deepest nesting a reader accepts (see `TReader::EnterNesting`).
inline constexpr Integer MaxFilerNesting = 64;

// The buffer both directions share.
class TFiler : public TObject {
 public:
  ~TFiler() override;
  TStream* Stream() const { return fStream; }

 protected:
  // `bufSize` below 16 is taken as 16.
  TFiler(TStream* stream, Integer bufSize);

  TStream* fStream;
  Integer fBufSize;
  std::unique_ptr<Byte[]> fBuffer;
  Integer fBufPos = 0;
  Integer fBufEnd = 0;
};

class TWriter : public TFiler {
 public:
  // Bytes go to `stream` at its current position as the buffer fills, on
  // `FlushBuffer` and at destruction.
  TWriter(TStream* stream, Integer bufSize);
  // Flushes what is left. A failure there is swallowed (a destructor cannot
  // raise): call `FlushBuffer` first wherever the outcome matters.
  ~TWriter() override;

  // Writes the buffered bytes to the stream; a short write raises
  // EWriteError "Stream write error" (the unwritten bytes are dropped).
  void FlushBuffer();
  // The stream position the next byte will have.
  Int64 Position();

  // Raw bytes, no tag.
  void Write(const void* buffer, Integer count);
  void WriteValue(TValueType value);
  void WriteListBegin() { WriteValue(vaList); }
  void WriteListEnd() { WriteValue(vaNull); }
  // The smallest of tags 2, 3, 4 that holds the value.
  void WriteInteger(Integer value);
  // As the 32-bit form within -2147483648..2147483647, else tag 19.
  void WriteInteger(Int64 value);
  void WriteBoolean(bool value);
  // Tag 5 and the 10-byte extended form.
  void WriteFloat(double value);
  // By the UTF-8 form U of the text: when U is shorter than the text's
  // UTF-16 form, tag 20 if U holds a byte above 127, else tag 12 for more
  // than 255 bytes, else tag 6; otherwise tag 18 with the UTF-16 code units
  // (so the empty text is tag 18 with count 0). A text holding an unpaired
  // surrogate, which UTF-8 cannot carry, is always written as tag 18.
  void WriteString(StringView value);
  // Tag 7 and the identifier as a short name.
  void WriteIdent(StringView value);
  // A short name without tag; one longer than 255 bytes of UTF-8 raises
  // EWriteError "Stream write error".
  void WriteName(StringView value);
  // Tag 11, each element as a short name, then the empty name.
  void WriteSet(const std::vector<String>& elements);
  // Tag 10, the 4-byte length and the bytes.
  void WriteBinary(const void* buffer, Integer count);

 private:
  void WriteByte(Byte b) {
    if (fBufPos >= fBufSize) FlushBuffer();
    fBuffer[size_t(fBufPos++)] = b;
  }
  template <class T>
  void WriteLE(T value);
};

class TReader : public TFiler {
 public:
  // Reads ahead from the stream's current position in blocks of `bufSize`.
  TReader(TStream* stream, Integer bufSize);
  // Moves the stream back so that it stands right after the last byte
  // consumed (read-ahead bytes are given back).
  ~TReader() override;

  // Exactly `count` raw bytes, or EReadError "Stream read error".
  void Read(void* buffer, Integer count);
  // Passes over `count` bytes; EReadError when fewer are left.
  void SkipBytes(Int64 count);
  // The next tag, consumed / not consumed.
  TValueType ReadValue();
  TValueType NextValue();
  // True when the next tag is 0 (end of list); nothing is consumed.
  bool EndOfList() { return NextValue() == vaNull; }
  // Consumes the next tag, which must be `value` ("Invalid property value").
  void CheckValue(TValueType value);
  void ReadListBegin() { CheckValue(vaList); }
  void ReadListEnd() { CheckValue(vaNull); }

  // Tags 2, 3, 4, sign-extended.
  Integer ReadInteger();
  // Tag 19 or an integer tag.
  Int64 ReadInt64();
  // Tag 9 (True) or 8 (False).
  bool ReadBoolean();
  // Tag 5, tag 21, or any tag ReadInt64 accepts.
  double ReadFloat();
  // Tags 6 and 12 (8-bit code page), 18 (UTF-16), 20 (UTF-8; ill-formed
  // bytes become U+FFFD).
  String ReadString();
  // A count that is about to size something: ReadInteger, and a negative
  // value is "Invalid property value".
  Integer ReadCount();
  // Tag 7 and its short name.
  String ReadIdent();
  // A short name without tag ("" for length 0).
  String ReadName();
  // Tag 11 and its elements.
  std::vector<String> ReadSet();
  // Tag 10 and its bytes.
  std::string ReadBinary();

  // The stream position right after the last byte consumed.
  Int64 Position() const { return fStream->Position() - Int64(fBufEnd - fBufPos); }

  // The bytes still to be read: buffered ones and those left in the stream.
  Int64 BytesLeft() const { return Int64(fBufEnd - fBufPos) + fStreamLeft; }
  // EReadError "Stream read error" when fewer than `count` bytes are left;
  // call it before allocating for a length read from the stream.
  void CheckBytesLeft(Int64 count) const;

  // One more level of nesting; beyond `MaxFilerNesting` levels EReadError
  // "Invalid property value" (and the level is not entered).
  void EnterNesting();
  void LeaveNesting() { --fNesting; }
  Integer Nesting() const { return fNesting; }

  [[noreturn]] static void ReadError();
  [[noreturn]] static void PropValueError();

 private:
  // Makes at least `count` bytes (at most the buffer size) available in the
  // buffer, or raises ReadError.
  void Need(Integer count);
  Byte ReadByte() {
    if (fBufPos >= fBufEnd) Need(1);
    return fBuffer[size_t(fBufPos++)];
  }
  template <class T>
  T ReadLE();
  Integer ReadIntegerTagged(TValueType tag);
  String ReadBytesAs(Cardinal length, bool utf8);

  Int64 fStreamLeft = 0;
  Integer fNesting = 0;
};

// A nesting level for the length of a scope.
class TFilerNestingGuard {
 public:
  explicit TFilerNestingGuard(TReader& reader) : fReader(reader) { fReader.EnterNesting(); }
  ~TFilerNestingGuard() { fReader.LeaveNesting(); }
  TFilerNestingGuard(const TFilerNestingGuard&) = delete;
  TFilerNestingGuard& operator=(const TFilerNestingGuard&) = delete;

 private:
  TReader& fReader;
};

}  // namespace rtl
