// UTF-8 <-> UTF-16 conversion and ASCII character helpers.
#include "platform/rtl/RtlUnicode.h"

#include <cstdint>
#include <cstring>

namespace rtl {

namespace {
constexpr char16_t kReplacement = 0xFFFD;
}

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

// The length of the run of characters below U+0080 the text starts with.
size_t AsciiPrefix(StringView in) {
  size_t i = 0;
  for (; i + 4 <= in.size(); i += 4) {
    uint64_t word;
    std::memcpy(&word, in.data() + i, 8);
    if (word & 0xFF80FF80FF80FF80ull) break;
  }
  while (i < in.size() && in[i] < 0x80) ++i;
  return i;
}

}  // namespace

String Utf8ToString(std::string_view in) {
  // The ASCII start (often all of it) in one go.
  const size_t ascii = AsciiPrefix(in);
  String out;
  out.reserve(in.size());
  out.resize(ascii);
  for (size_t i = 0; i < ascii; ++i) out[i] = char16_t(static_cast<unsigned char>(in[i]));
  const auto* p = reinterpret_cast<const unsigned char*>(in.data()) + ascii;
  const auto* end = reinterpret_cast<const unsigned char*>(in.data()) + in.size();
  while (p < end) {
    unsigned c = *p;
    if (c < 0x80) {
      out.push_back(char16_t(c));
      ++p;
      continue;
    }
    int extra;
    char32_t cp;
    char32_t minimum;
    if ((c & 0xE0) == 0xC0) {
      extra = 1; cp = c & 0x1F; minimum = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2; cp = c & 0x0F; minimum = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3; cp = c & 0x07; minimum = 0x10000;
    } else {
      out.push_back(kReplacement);
      ++p;
      continue;
    }
    const unsigned char* q = p + 1;
    int i = 0;
    for (; i < extra && q < end && (*q & 0xC0) == 0x80; ++i, ++q) cp = (cp << 6) | (*q & 0x3F);
    if (i < extra || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(kReplacement);
      p = (i < extra) ? q : p + 1 + extra;
      continue;
    }
    p = q;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(char16_t(0xD800 + (cp >> 10)));
      out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(char16_t(cp));
    }
  }
  return out;
}

std::string StringToUtf8(StringView in) {
  // The ASCII start (often all of it) in one go.
  const size_t ascii = AsciiPrefix(in);
  std::string out;
  out.reserve(in.size());
  out.resize(ascii);
  for (size_t i = 0; i < ascii; ++i) out[i] = char(in[i]);
  for (size_t i = ascii; i < in.size(); ++i) {
    char32_t cp = in[i];
    if (cp < 0x80) {
      out.push_back(char(cp));
      continue;
    }
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 &&
        in[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = kReplacement;
    }
    if (cp < 0x800) {
      out.push_back(char(0xC0 | (cp >> 6)));
      out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(char(0xE0 | (cp >> 12)));
      out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(char(0xF0 | (cp >> 18)));
      out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(char(0x80 | (cp & 0x3F)));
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
