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
