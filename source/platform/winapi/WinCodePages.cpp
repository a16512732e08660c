// Code-page conversions over the fixed tables of WinCodePageTables.cpp.
//
// Single-byte pages decode through their 256-entry table (undefined bytes
// already turned into "?") and encode through a flat 64K reverse table (one
// load per character); both are built once on first use. A reverse entry of
// 0 means "no byte" except for U+0000 itself; such characters go through the
// best-fit table (WinCodePageTables.h) and else become the default byte.
#include "platform/winapi/WinCodePages.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlPages.h"
#include "platform/winapi/WinCodePageTables.h"

namespace rtl {

namespace {

using codepages::Char16Table;
using codepages::kNoChar;

constexpr Word kMachineAnsiCodePage = 1250;
constexpr Char kCodePageReplacement = 0xFFFD;

struct SingleBytePage {
  Word CodePage;
  const Char16Table* Table;
};

const SingleBytePage kSingleBytePages[] = {
    {1250, &codepages::kCodePage1250},   {28591, &codepages::kCodePage28591},
    {28592, &codepages::kCodePage28592}, {852, &codepages::kCodePage852},
    {20127, &codepages::kCodePage20127}, {895, &codepages::kCodePage895},
};
constexpr size_t kSingleBytePageCount = std::size(kSingleBytePages);

// The working tables of one single-byte page.
struct PageTables {
  Char Decode[256];     // byte -> character, "?" for undefined bytes
  Byte Encode[65536];   // character -> byte; 0 means "no byte" but for U+0000

  Byte Lookup(Char c) const { return Encode[c]; }
};

std::unique_ptr<PageTables> BuildTables(const Char16Table& table) {
  auto rev = std::make_unique<PageTables>();
  std::memset(rev->Encode, 0, sizeof rev->Encode);
  for (int b = 0; b < 256; ++b) rev->Decode[b] = table[size_t(b)] == kNoChar ? Char(u'?') : table[size_t(b)];
  // Highest byte first, so that when a page held a character twice the
  // lower byte would win.
  for (int b = 255; b >= 0; --b) {
    const Char c = table[size_t(b)];
    if (c != kNoChar) rev->Encode[c] = Byte(b);
  }
  return rev;
}

const PageTables& TablesFor(size_t pageIndex) {
  static const auto tables = [] {
    std::vector<std::unique_ptr<PageTables>> all;
    for (const auto& page : kSingleBytePages) all.push_back(BuildTables(*page.Table));
    return all;
  }();
  return *tables[pageIndex];
}

Word Resolve(Word codePage) { return codePage == CP_ACP ? kMachineAnsiCodePage : codePage; }

// Index into kSingleBytePages, or kSingleBytePageCount.
size_t FindSingleBytePage(Word codePage) {
  for (size_t i = 0; i < kSingleBytePageCount; ++i)
    if (kSingleBytePages[i].CodePage == codePage) return i;
  return kSingleBytePageCount;
}

[[noreturn]] void InvalidCodePage() { throw EEncodingError(SInvalidCodePage); }

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// UTF-8 -> UTF-16. Each maximal subpart of an ill-formed sequence (the
// longest prefix of a well-formed sequence, or one stray byte) becomes one
// U+FFFD, the Unicode recommendation that the operating system follows.
template <class Emit>
void DecodeUtf8(std::string_view bytes, Emit&& emit) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = p + bytes.size();
  while (p < end) {
    const unsigned lead = *p;
    if (lead < 0x80) {
      emit(Char(lead));
      ++p;
      continue;
    }
    int extra;
    char32_t cp;
    unsigned lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1;
      cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2;
      cp = lead & 0x0F;
      if (lead == 0xE0) lo = 0xA0;  // no overlong forms
      if (lead == 0xED) hi = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3;
      cp = lead & 0x07;
      if (lead == 0xF0) lo = 0x90;  // no overlong forms
      if (lead == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
    } else {
      emit(kCodePageReplacement);  // continuation byte, C0, C1 or F5..FF
      ++p;
      continue;
    }
    const unsigned char* q = p + 1;
    int done = 0;
    for (; done < extra && q < end; ++done, ++q) {
      const unsigned c = *q;
      const unsigned min = done == 0 ? lo : 0x80;
      const unsigned max = done == 0 ? hi : 0xBF;
      if (c < min || c > max) break;
      cp = (cp << 6) | (c & 0x3F);
    }
    p = q;
    if (done < extra) {
      emit(kCodePageReplacement);
      continue;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      emit(Char(0xD800 + (cp >> 10)));
      emit(Char(0xDC00 + (cp & 0x3FF)));
    } else {
      emit(Char(cp));
    }
  }
}

String DecodeUtf8(std::string_view bytes) {
  String out;
  out.reserve(bytes.size());
  DecodeUtf8(bytes, [&out](Char c) { out.push_back(c); });
  return out;
}

// UTF-16 -> UTF-8 in bulk: the length first, then the bytes straight into
// the caller's buffer (no call per byte). Runs of ASCII go four units at a
// time. A lone surrogate becomes U+FFFD (three bytes).

// The bytes of `text` in UTF-8; `*usedDefault` (if given) is set when a
// lone surrogate is met.
size_t Utf8Length(StringView text, bool* usedDefault = nullptr) {
  const Char* p = text.data();
  const size_t n = text.size();
  size_t bytes = n, i = 0;
  while (i < n) {
    if (i + 4 <= n) {
      uint64_t word;
      std::memcpy(&word, p + i, 8);
      if ((word & 0xFF80FF80FF80FF80ull) == 0) {
        i += 4;
        continue;
      }
    }
    const Char c = p[i];
    if (c >= 0x80) {
      if (c < 0x800) {
        bytes += 1;
      } else if (IsHighSurrogate(c) && i + 1 < n && IsLowSurrogate(p[i + 1])) {
        bytes += 2;  // two units, four bytes
        ++i;
      } else {
        if (usedDefault && (IsHighSurrogate(c) || IsLowSurrogate(c))) *usedDefault = true;
        bytes += 2;
      }
    }
    ++i;
  }
  return bytes;
}

// Writes the UTF-8 of `text` at `d`, which has room for Utf8Length(text)
// bytes; returns the end of what was written.
char* EncodeUtf8Into(StringView text, char* d, bool* usedDefault) {
  const Char* p = text.data();
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    if (i + 4 <= n) {
      uint64_t word;
      std::memcpy(&word, p + i, 8);
      if ((word & 0xFF80FF80FF80FF80ull) == 0) {
        d[0] = char(p[i]);
        d[1] = char(p[i + 1]);
        d[2] = char(p[i + 2]);
        d[3] = char(p[i + 3]);
        d += 4;
        i += 4;
        continue;
      }
    }
    char32_t cp = p[i++];
    if (cp < 0x80) {
      *d++ = char(cp);
    } else if (cp < 0x800) {
      d[0] = char(0xC0 | (cp >> 6));
      d[1] = char(0x80 | (cp & 0x3F));
      d += 2;
    } else {
      if (IsHighSurrogate(cp) && i < n && IsLowSurrogate(p[i])) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (p[i++] - 0xDC00);
        d[0] = char(0xF0 | (cp >> 18));
        d[1] = char(0x80 | ((cp >> 12) & 0x3F));
        d[2] = char(0x80 | ((cp >> 6) & 0x3F));
        d[3] = char(0x80 | (cp & 0x3F));
        d += 4;
        continue;
      }
      if (IsHighSurrogate(cp) || IsLowSurrogate(cp)) {
        cp = kCodePageReplacement;
        if (usedDefault) *usedDefault = true;
      }
      d[0] = char(0xE0 | (cp >> 12));
      d[1] = char(0x80 | ((cp >> 6) & 0x3F));
      d[2] = char(0x80 | (cp & 0x3F));
      d += 3;
    }
  }
  return d;
}

std::string EncodeUtf8(StringView text, bool* usedDefault) {
  const size_t length = Utf8Length(text);
  // A text of megabytes (a copied list for the display's clipboard) comes
  // in large pages, not a fault for every 4 KB.
  std::string out;
  out.reserve(length);
  AdviseLargePages(out.data(), length, 2 * kLargePageSize);
  out.resize(length);
  EncodeUtf8Into(text, out.data(), usedDefault);
  return out;
}

void DecodeSingleByteInto(const PageTables& tables, std::string_view bytes, Char* d) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  for (size_t i = 0, n = bytes.size(); i < n; ++i) d[i] = tables.Decode[p[i]];
}

String DecodeSingleByte(const PageTables& tables, std::string_view bytes) {
  String out(bytes.size(), Char(0));
  DecodeSingleByteInto(tables, bytes, out.data());
  return out;
}

// Bytes a single-byte page needs for `text`: one per character, a surrogate
// pair being one character (no single-byte page holds a surrogate).
size_t SingleByteLength(StringView text) {
  size_t n = text.size();
  for (size_t i = 0; i + 1 < text.size(); ++i)
    if (IsHighSurrogate(text[i]) && IsLowSurrogate(text[i + 1])) {
      --n;
      ++i;
    }
  return n;
}

// The careful loop: best fits, default bytes and surrogate pairs. Converts
// from text[i] on and stops at `stop` (or one unit later, to finish a
// surrogate pair); writes one byte per character and returns the bytes
// written, moving `i`.
size_t EncodeSingleByteCareful(const PageTables& rev, StringView text, size_t& i, size_t stop,
                               char* d, Byte fallback, bool bestFit, bool& defaulted) {
  size_t n = 0;
  const size_t len = text.size();
  for (; i < stop; ++i) {
    const Char c = text[i];
    const Byte b = rev.Lookup(c);
    if (b != 0 || c == 0) {
      d[n++] = char(b);
      continue;
    }
    // A surrogate pair is one character and takes one default byte.
    if (IsHighSurrogate(c) && i + 1 < len && IsLowSurrogate(text[i + 1])) {
      ++i;
    } else if (bestFit) {
      const Char fit = BestFitChar(c);
      const Byte fb = fit ? rev.Lookup(fit) : Byte(0);
      if (fb != 0) {
        d[n++] = char(fb);
        continue;
      }
    }
    d[n++] = char(fallback);
    defaulted = true;
  }
  return n;
}

// Converts `text` into `d`, which has room for `room` bytes, at least
// SingleByteLength(text); returns the bytes written. Text is taken in
// blocks: a block that fits in the room left at one byte per code unit is
// first converted on the assumption that every character has its byte (one
// load and one store per unit, no branches); a block where that fails, or
// one that might not fit, is done by the careful loop, which writes one
// byte per character.
size_t EncodeSingleByteInto(const PageTables& rev, StringView text, char* d, size_t room,
                            Char defaultChar, bool* usedDefault, bool bestFit) {
  Byte fallback = rev.Lookup(defaultChar);
  if (fallback == 0 && defaultChar != 0) fallback = Byte('?');
  constexpr size_t kBlock = 2048;
  const size_t len = text.size();
  const Char* src = text.data();
  size_t i = 0, n = 0;
  bool defaulted = false;
  while (i < len) {
    const size_t end = std::min(len, i + kBlock);
    if (room - n >= end - i) {
      unsigned missing = 0;
      for (size_t k = i; k < end; ++k) {
        const Char c = src[k];
        const Byte b = rev.Encode[c];
        d[n + (k - i)] = char(b);
        missing |= unsigned(b == 0) & unsigned(c != 0);
      }
      if (!missing) {
        n += end - i;
        i = end;
        continue;
      }
    }
    n += EncodeSingleByteCareful(rev, text, i, end, d + n, fallback, bestFit, defaulted);
  }
  if (usedDefault) *usedDefault = defaulted;
  return n;
}

// Sized by code units (never fewer bytes than a single-byte page writes),
// then cut to what was written.
std::string EncodeSingleByte(const PageTables& rev, StringView text, Char defaultChar,
                             bool* usedDefault, bool bestFit) {
  std::string out(text.size(), '\0');
  out.resize(EncodeSingleByteInto(rev, text, out.data(), out.size(), defaultChar, usedDefault, bestFit));
  return out;
}

}  // namespace

Word GetACP() { return kMachineAnsiCodePage; }

Char BestFitChar(Char c) {
  const auto* const first = codepages::kBestFit;
  const auto* const last = first + codepages::kBestFitCount;
  const auto* it = std::lower_bound(first, last, c, [](const codepages::BestFitEntry& e, Char ch) {
    return e.From < ch;
  });
  return it != last && it->From == c ? Char(Byte(it->To)) : Char(0);
}

bool IsCodePageSupported(Word codePage) {
  codePage = Resolve(codePage);
  return codePage == CP_UTF8 || FindSingleBytePage(codePage) < kSingleBytePageCount;
}

bool IsSingleByteCodePage(Word codePage) {
  return FindSingleBytePage(Resolve(codePage)) < kSingleBytePageCount;
}

String CodePageToUnicode(Word codePage, std::string_view bytes) {
  codePage = Resolve(codePage);
  if (codePage == CP_UTF8) return DecodeUtf8(bytes);
  const size_t page = FindSingleBytePage(codePage);
  if (page == kSingleBytePageCount) InvalidCodePage();
  return DecodeSingleByte(TablesFor(page), bytes);
}

std::string UnicodeToCodePage(Word codePage, StringView text, Char defaultChar,
                              bool* usedDefault, Cardinal flags) {
  codePage = Resolve(codePage);
  if (usedDefault) *usedDefault = false;
  if (codePage == CP_UTF8) return EncodeUtf8(text, usedDefault);
  const size_t page = FindSingleBytePage(codePage);
  if (page == kSingleBytePageCount) InvalidCodePage();
  return EncodeSingleByte(TablesFor(page), text, defaultChar, usedDefault,
                          (flags & WC_NO_BEST_FIT_CHARS) == 0);
}

size_t MultiByteToWideChar(Word codePage, std::string_view bytes, Char* dst, size_t dstLen) {
  codePage = Resolve(codePage);
  if (codePage == CP_UTF8) {
    size_t n = 0;
    if (!dst || dstLen == 0) {
      DecodeUtf8(bytes, [&n](Char) { ++n; });
      return n;
    }
    bool overflow = false;
    DecodeUtf8(bytes, [&](Char c) {
      if (n < dstLen)
        dst[n++] = c;
      else
        overflow = true;
    });
    return overflow ? 0 : n;
  }
  const size_t page = FindSingleBytePage(codePage);
  if (page == kSingleBytePageCount) InvalidCodePage();
  if (!dst || dstLen == 0) return bytes.size();
  if (dstLen < bytes.size()) return 0;
  DecodeSingleByteInto(TablesFor(page), bytes, dst);
  return bytes.size();
}

size_t WideCharToMultiByte(Word codePage, StringView text, char* dst, size_t dstLen,
                           Char defaultChar, bool* usedDefault, Cardinal flags) {
  codePage = Resolve(codePage);
  if (usedDefault) *usedDefault = false;
  if (codePage == CP_UTF8) {
    const size_t need = Utf8Length(text, usedDefault);
    if (!dst || dstLen == 0) return need;
    if (dstLen < need) return 0;
    return size_t(EncodeUtf8Into(text, dst, usedDefault) - dst);
  }
  const size_t page = FindSingleBytePage(codePage);
  if (page == kSingleBytePageCount) InvalidCodePage();
  const bool bestFit = (flags & WC_NO_BEST_FIT_CHARS) == 0;
  // One byte per code unit at most: with that much room, no need to count.
  if (dst && dstLen >= text.size())
    return EncodeSingleByteInto(TablesFor(page), text, dst, dstLen, defaultChar, usedDefault, bestFit);
  const size_t need = SingleByteLength(text);
  if (!dst || dstLen == 0) return need;
  if (dstLen < need) return 0;
  return EncodeSingleByteInto(TablesFor(page), text, dst, dstLen, defaultChar, usedDefault, bestFit);
}

}  // namespace rtl
