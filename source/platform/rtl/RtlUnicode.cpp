// UTF-8 <-> UTF-16 conversion and ASCII character helpers.
#include "platform/rtl/RtlUnicode.h"

#include <cstdint>
#include <cstring>

#include "platform/winapi/WinCodePages.h"

namespace rtl {

namespace {

// The length of the run of ASCII bytes the text starts with.
size_t AsciiPrefix(std::string_view in) {
  size_t i = 0;
  for (; i + 8 <= in.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, in.data() + i, 8);
    if (word & 0x8080808080808080ull) break;
  }
  while (i < in.size() && static_cast<unsigned char>(in[i]) < 0x80) ++i;
  return i;
}

}  // namespace

// One codec for all UTF-8 of the process: the code-page conversions'. Bad
// bytes become one U+FFFD per maximal ill-formed subsequence. The ASCII start
// (often all of it) is copied in one go; the rest goes through the codec.
String Utf8ToString(std::string_view in) {
  const size_t ascii = AsciiPrefix(in);
  String out(ascii, u'\0');
  for (size_t i = 0; i < ascii; ++i) out[i] = char16_t(static_cast<unsigned char>(in[i]));
  if (ascii < in.size()) out += CodePageToUnicode(CP_UTF8, in.substr(ascii));
  return out;
}

// The codec writes UTF-8 in bulk, ASCII runs included.
std::string StringToUtf8(StringView in) { return UnicodeToCodePage(CP_UTF8, in); }

// Valid UTF-8 sequences are decoded as such (no overlong form, no encoded
// surrogate, nothing above U+10FFFF); every other byte from 0x80 up is kept
// as the lone surrogate of its value, and decoding goes on at the next byte.
String FileNameToString(std::string_view in) {
  const size_t ascii = AsciiPrefix(in);
  String out;
  out.reserve(in.size());
  out.resize(ascii);
  for (size_t i = 0; i < ascii; ++i) out[i] = char16_t(static_cast<unsigned char>(in[i]));
  size_t i = ascii;
  while (i < in.size()) {
    const unsigned lead = static_cast<unsigned char>(in[i]);
    if (lead < 0x80) {
      out += char16_t(lead);
      ++i;
      continue;
    }
    size_t length = 0;
    char32_t c = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      c = lead & 0x07;
    }
    bool valid = length != 0 && i + length <= in.size();
    for (size_t k = 1; valid && k < length; ++k) {
      const unsigned next = static_cast<unsigned char>(in[i + k]);
      valid = (next & 0xC0) == 0x80;
      c = (c << 6) | (next & 0x3F);
    }
    if (valid && ((length == 3 && c < 0x800) || (length == 4 && (c < 0x10000 || c > 0x10FFFF)) ||
                  (c >= 0xD800 && c <= 0xDFFF)))
      valid = false;
    if (!valid) {
      out += char16_t(0xDC00 + lead);
      ++i;
      continue;
    }
    if (c >= 0x10000) {
      out += char16_t(0xD800 + ((c - 0x10000) >> 10));
      out += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += char16_t(c);
    }
    i += length;
  }
  return out;
}

std::string StringToFileName(StringView in) {
  std::string out;
  out.reserve(in.size());
  const auto put = [&out](char32_t c) {
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  };
  for (size_t i = 0; i < in.size(); ++i) {
    const char32_t c = in[i];
    if (c < 0xD800 || c > 0xDFFF) {
      put(c);
    } else if (c <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
      put(0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00));
      ++i;
    } else if (c >= 0xDC80 && c <= 0xDCFF) {
      out += char(c - 0xDC00);
    } else {
      put(0xFFFD);
    }
  }
  return out;
}

String UpperCase(StringView s) {
  String r(s);
  for (auto& c : r) c = AsciiUpper(c);
  return r;
}

String LowerCase(StringView s) {
  String r(s);
  for (auto& c : r) c = AsciiLower(c);
  return r;
}

int CompareText(StringView a, StringView b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    const int ca = AsciiUpper(a[i]);
    const int cb = AsciiUpper(b[i]);
    if (ca != cb) return ca - cb;
  }
  return int(a.size()) - int(b.size());
}

bool SameText(StringView a, StringView b) {
  return a.size() == b.size() && CompareText(a, b) == 0;
}

int CompareStr(StringView a, StringView b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return int(a[i]) - int(b[i]);
  }
  return int(a.size()) - int(b.size());
}

String Trim(StringView s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] <= u' ') ++b;
  while (e > b && s[e - 1] <= u' ') --e;
  return String(s.substr(b, e - b));
}

String TrimLeft(StringView s) {
  size_t b = 0;
  while (b < s.size() && s[b] <= u' ') ++b;
  return String(s.substr(b));
}

String TrimRight(StringView s) {
  size_t e = s.size();
  while (e > 0 && s[e - 1] <= u' ') --e;
  return String(s.substr(0, e));
}

}  // namespace rtl
