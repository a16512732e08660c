// Hexadecimal text and byte arrays.
#include "zt/zrl/iZRLBuffers.h"

#include <algorithm>
#include <cstring>

#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlRandom.h"

namespace zt {

namespace {

constexpr char16_t kHexDigits[] = u"0123456789ABCDEF";

int HexValue(Char c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Converts pairs from the start into `out` (room for `size` bytes); returns
// the number converted before the first bad pair.
Integer ConvertPairs(StringView hex, Byte* out, Integer size) {
  Integer n = 0;
  for (; n < size; ++n) {
    const int hi = HexValue(hex[2 * size_t(n)]);
    const int lo = HexValue(hex[2 * size_t(n) + 1]);
    if (hi < 0 || lo < 0) break;
    out[n] = Byte((hi << 4) | lo);
  }
  return n;
}

// The 8-bit hex text as UTF-16 (its bytes are ASCII when valid; any other
// byte only has to stay invalid).
String Widen(const AnsiString& hex) {
  String s;
  s.reserve(hex.Length());
  for (char c : hex.View()) s += Char(static_cast<unsigned char>(c));
  return s;
}

}  // namespace

String ZRLBuffer::BinToHex(const void* memory, Integer size) {
  String out;
  if (!memory || size <= 0) return out;
  out.resize(size_t(size) * 2);
  const auto* p = static_cast<const Byte*>(memory);
  for (Integer i = 0; i < size; ++i) {
    out[2 * size_t(i)] = kHexDigits[p[i] >> 4];
    out[2 * size_t(i) + 1] = kHexDigits[p[i] & 15];
  }
  return out;
}

String ZRLBuffer::BinToHex(const TBytes& bytes) { return BinToHex(bytes.data(), Integer(bytes.size())); }

String ZRLBuffer::BinToHex(StringView text) {
  String out;
  out.reserve(text.size() * 4);
  for (Char c : text) {
    const Byte lo = Byte(c & 0xFF), hi = Byte(c >> 8);
    for (Byte b : {lo, hi}) {
      out += kHexDigits[b >> 4];
      out += kHexDigits[b & 15];
    }
  }
  return out;
}

String ZRLBuffer::BinToHex(const AnsiString& text) {
  return BinToHex(text.View().data(), Integer(text.Length()));
}

void ZRLBuffer::HexToBin(StringView hex, void* memory, Integer size) {
  const auto expected = Integer(hex.size() / 2);
  if (size != expected) throw EHexadecimalConversion(Format(SZRLHexBufferSize, {expected, size}));
  if (size == 0) return;
  if (ConvertPairs(hex, static_cast<Byte*>(memory), size) < size)
    throw EHexadecimalConversion(SZRLHexInvalidChars);
}

void ZRLBuffer::HexToBin(const AnsiString& hex, void* memory, Integer size) {
  HexToBin(Widen(hex), memory, size);
}

void ZRLBuffer::HexToBin(StringView hex, TBytes& bytes) {
  bytes.assign(hex.size() / 2, 0);
  HexToBin(hex, bytes.data(), Integer(bytes.size()));
}

void ZRLBuffer::HexToBin(const AnsiString& hex, AnsiString& bytes) {
  TBytes raw;
  HexToBin(Widen(hex), raw);
  bytes = AnsiString::FromBytes(raw, bytes.CodePage());
}

void ZRLBuffer::HexToBin(StringView hex, String& text) {
  TBytes raw;
  HexToBin(hex, raw);
  text.assign(raw.size() / 2, Char(0));
  for (size_t i = 0; i < text.size(); ++i) text[i] = Char(raw[2 * i] | (raw[2 * i + 1] << 8));
}

void ZRLBuffer::HexToBin(StringView hex, Cardinal& value) {
  TBytes raw;
  HexToBin(hex, raw);
  if (raw.size() > 4) throw EHexadecimalConversion(SZRLHexCardinalRange);
  Cardinal v = 0;
  for (size_t i = raw.size(); i-- > 0;) v = (v << 8) | raw[i];
  value = v;
}

TBytes ZRLBytes::Add(const TBytes& a, const TBytes& b) {
  TBytes out;
  out.reserve(a.size() + b.size());
  out.insert(out.end(), a.begin(), a.end());
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

TBytes ZRLBytes::AdRange(TBytes& result, std::initializer_list<TBytes> arrays) {
  size_t total = 0;
  for (const auto& a : arrays) total += a.size();
  TBytes out;
  out.reserve(total);
  for (const auto& a : arrays) out.insert(out.end(), a.begin(), a.end());
  result = std::move(out);
  return result;
}

TBytes ZRLBytes::Copy(const TBytes& bytes, Integer start, Integer length) {
  const auto size = Integer(bytes.size());
  start = std::clamp(start, 0, size);
  length = std::clamp(length, 0, size - start);
  return TBytes(bytes.begin() + start, bytes.begin() + start + length);
}

TBytes ZRLBytes::Copy(const void* memory, Integer size) {
  if (size <= 0) return {};
  if (!memory) throw EZRLBytes(SZRLBytesCopyNil);
  const auto* p = static_cast<const Byte*>(memory);
  return TBytes(p, p + size);
}

TBytes ZRLBytes::Right(const TBytes& bytes, Integer n) {
  const auto size = Integer(bytes.size());
  n = std::clamp(n, 0, size);
  return Copy(bytes, size - n, n);
}

TBytes ZRLBytes::Dupe(const TBytes& bytes, Integer count) {
  TBytes out;
  if (bytes.empty() || count <= 0) return out;
  out.reserve(bytes.size() * size_t(count));
  for (Integer i = 0; i < count; ++i) out.insert(out.end(), bytes.begin(), bytes.end());
  return out;
}

Integer ZRLBytes::Pos(const TBytes& sub, const TBytes& bytes) {
  if (sub.empty() || sub.size() > bytes.size()) return -1;
  const auto it = std::search(bytes.begin(), bytes.end(), sub.begin(), sub.end());
  return it == bytes.end() ? -1 : Integer(it - bytes.begin());
}

TBytes ZRLBytes::ReplaceBytes(const TBytes& source, const TBytes& from, const TBytes& to) {
  if (from.empty()) return source;
  TBytes out;
  out.reserve(source.size());
  auto pos = source.begin();
  while (true) {
    const auto hit = std::search(pos, source.end(), from.begin(), from.end());
    if (hit == source.end()) break;
    out.insert(out.end(), pos, hit);
    out.insert(out.end(), to.begin(), to.end());
    pos = hit + std::ptrdiff_t(from.size());
  }
  out.insert(out.end(), pos, source.end());
  return out;
}

TBytes ZRLBytes::Random(Integer n) {
  TBytes out(size_t(std::max(n, 0)));
  for (auto& b : out) b = Byte(rtl::Random(255));
  return out;
}

TBytes ZRLBytes::PointerToBytes(const void* pointer) {
  if (!pointer) return {};
  auto value = std::uint64_t(reinterpret_cast<std::uintptr_t>(pointer));
  TBytes out(8);
  for (auto& b : out) {
    b = Byte(value & 0xFF);
    value >>= 8;
  }
  return out;
}

}  // namespace zt
