// GUID helpers and the packed GUID text.
#include "zt/zrl/iZRLGuids.h"

#include <sys/random.h>

#include <cerrno>

#include "platform/rtl/RtlCharacter.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlFormat.h"
#include "zt/zrl/iZRLStrings.h"

namespace zt {

namespace {

// Creates random GUIDs and converts them between the binary form, the braced text and a packed
// text of 26 characters. Packing reads the 16 bytes as one bit string, highest bit first, and
// writes five bits per character; unpacking reverses this. No state is kept between calls.
// Malformed braced text raises an exception, while packed text of the wrong length gives the zero
// GUID.
constexpr char16_t kPackAlphabet[] = u"012345ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr size_t kPackedLength = 26;

}  // namespace

TGUID ZRLGuid::CreateNew() {
  Byte bytes[16];
  size_t done = 0;
  // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
  // continues behind the bytes already filled.
  while (done < sizeof bytes) {
    const ssize_t n = getrandom(bytes + done, sizeof bytes - done, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      RaiseLastOSError(errno);
    }
    done += size_t(n);
  }
  TGUID g = TGUID::FromBytes(bytes);
  g.D3 = std::uint16_t((g.D3 & 0x0FFF) | 0x4000);  // version 4: random
  g.D4[0] = std::uint8_t((g.D4[0] & 0x3F) | 0x80);  // the standard variant
  return g;
}

String ZRLGuid::CreateNewPacked() { return Pack(CreateNew()); }

// 26 groups of five make 130 bits, so the last character carries three real bits and two zeros: an
// all-ones GUID ends in "W" (28) after 25 "Z".
String ZRLGuid::Pack(const TGUID& guid) {
  const auto bytes = guid.ToBytes();
  String out(kPackedLength, u'0');
  for (size_t group = 0; group < kPackedLength; ++group) {
    unsigned value = 0;
    for (size_t k = 0; k < 5; ++k) {
      const size_t bit = group * 5 + k;  // bits 128 and 129 are the zero padding
      const unsigned b = bit < 128 ? (bytes[bit / 8] >> (7 - bit % 8)) & 1u : 0u;
      value = (value << 1) | b;
    }
    out[group] = kPackAlphabet[value];
  }
  return out;
}

TGUID ZRLGuid::Unpack(StringView packed) {
  if (packed.size() != kPackedLength) return TGUID{};
  Byte bytes[16] = {};
  for (size_t group = 0; group < kPackedLength; ++group) {
    const int c = packed[group];
    // Inverse of kPackAlphabet: "5" gives 53 - 48 = 5, "A" 65 - 59 = 6 and "Z" 90 - 59 = 31. The
    // mask keeps five bits, so "a" (38) also reads as 6.
    const unsigned value = unsigned(c <= 64 ? c - 48 : c - 59) & 31u;
    for (size_t k = 0; k < 5; ++k) {
      const size_t bit = group * 5 + k;
      if (bit >= 128) break;  // the two padding bits are dropped
      if ((value >> (4 - k)) & 1u) bytes[bit / 8] = Byte(bytes[bit / 8] | (0x80u >> (bit % 8)));
    }
  }
  return TGUID::FromBytes(bytes);
}

TGUID ZRLGuid::UnpackEx(StringView text) {
  // The empty test must come first, as it guards text[0].
  if (!text.empty() && text[0] == u'{') return ToGuid(text);
  return Unpack(text);
}

String ZRLGuid::ToString(const TGUID& guid) { return GUIDToString(guid); }

TGUID ZRLGuid::ToGuid(StringView text) {
  TGUID g;
  if (!StringToGUID(text, g)) throw EConvertError(Format(SInvalidGUID, {text}));
  return g;
}

String ZRLGuid::NullPacked() { return Pack(TGUID{}); }

String ZRLGuid::FullPacked() {
  TGUID full;
  full.D1 = 0xFFFFFFFF;
  full.D2 = full.D3 = 0xFFFF;
  for (auto& b : full.D4) b = 0xFF;
  return Pack(full);
}

bool ZRLGuid::IsFull(const TGUID& guid) {
  for (Byte b : guid.ToBytes())
    if (b != 0xFF) return false;
  return true;
}

bool ZRLGuid::IsValidGUID(StringView text) {
  // The length test comes first, so the fixed positions read below exist.
  if (text.size() != 38 || text[0] != u'{' || text[37] != u'}') return false;
  for (size_t i : {9u, 14u, 19u, 24u})
    if (text[i] != u'-') return false;
  for (size_t i = 1; i < 37; ++i) {
    const Char c = text[i];
    const bool ok = c == u'-' || (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') ||
                    (c >= u'A' && c <= u'F');
    if (!ok) return false;
  }
  return true;
}

bool ZRLGuid::IsValidPackedGUID(StringView text) {
  static const TSysCharSet kPackedChars = MakeCharRange('0', '9') | MakeCharRange('A', 'Z');
  return text.size() == kPackedLength && ZRLString::ValidateThruPattern(text, kPackedChars);
}

}  // namespace zt
