// Code-page conversions over the fixed tables of WinCodePageTables.cpp.
//
// Single-byte pages decode through their 256-entry table (undefined bytes
// already turned into "?") and encode through a two-level reverse table (high
// byte of the character -> 256-byte block); both are built once on first use.
// A block entry of 0 means "no byte" except for U+0000 itself.
#include "platform/winapi/WinCodePages.h"

#include <memory>
#include <vector>

#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlException.h"
#include "platform/winapi/WinCodePageTables.h"

namespace rtl {

namespace {

using codepages::Char16Table;
using codepages::kNoChar;

constexpr Word kMachineAnsiCodePage = 1250;
constexpr Char kReplacement = 0xFFFD;

struct SingleBytePage {
  Word CodePage;
  const Char16Table* Table;
};

const SingleBytePage kSingleBytePages[] = {
    {1250, &codepages::kCodePage1250},   {28591, &codepages::kCodePage28591},
    {28592, &codepages::kCodePage28592}, {852, &codepages::kCodePage852},
    {20127, &codepages::kCodePage20127},
};
constexpr size_t kSingleBytePageCount = std::size(kSingleBytePages);

// The working tables of one single-byte page.
struct PageTables {
  Char Decode[256];          // byte -> character, "?" for undefined bytes
  const Byte* Blocks[256];   // character -> byte, by the character's high byte
  std::vector<std::unique_ptr<Byte[]>> Owned;

  Byte Lookup(Char c) const { return Blocks[c >> 8][c & 0xFF]; }
};

const Byte kEmptyBlock[256] = {};

std::unique_ptr<PageTables> BuildTables(const Char16Table& table) {
  auto rev = std::make_unique<PageTables>();
  for (int b = 0; b < 256; ++b) rev->Decode[b] = table[size_t(b)] == kNoChar ? Char(u'?') : table[size_t(b)];
  Byte* blocks[256] = {};
  // Highest byte first, so that when a page held a character twice the
  // lower byte would win.
  for (int b = 255; b >= 0; --b) {
    const Char c = table[size_t(b)];
    if (c == kNoChar) continue;
    Byte*& block = blocks[c >> 8];
    if (!block) {
      rev->Owned.push_back(std::make_unique<Byte[]>(256));  // zero-filled
      block = rev->Owned.back().get();
    }
    block[c & 0xFF] = Byte(b);
  }
  for (int hi = 0; hi < 256; ++hi) rev->Blocks[hi] = blocks[hi] ? blocks[hi] : kEmptyBlock;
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
String DecodeUtf8(std::string_view bytes) {
  String out;
  out.reserve(bytes.size());
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = p + bytes.size();
  while (p < end) {
    const unsigned lead = *p;
    if (lead < 0x80) {
      out.push_back(Char(lead));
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
      out.push_back(kReplacement);  // continuation byte, C0, C1 or F5..FF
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
      out.push_back(kReplacement);
      continue;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(Char(0xD800 + (cp >> 10)));
      out.push_back(Char(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(Char(cp));
    }
  }
  return out;
}

std::string EncodeUtf8(StringView text, bool* usedDefault) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (cp < 0x80) {
      out.push_back(char(cp));
      continue;
    }
    if (IsHighSurrogate(cp) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (IsHighSurrogate(cp) || IsLowSurrogate(cp)) {
      cp = kReplacement;
      if (usedDefault) *usedDefault = true;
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

String DecodeSingleByte(const PageTables& tables, std::string_view bytes) {
  String out(bytes.size(), Char(0));
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  Char* d = out.data();
  for (size_t i = 0, n = bytes.size(); i < n; ++i) d[i] = tables.Decode[p[i]];
  return out;
}

std::string EncodeSingleByte(const PageTables& rev, StringView text, Char defaultChar,
                             bool* usedDefault) {
  Byte fallback = rev.Lookup(defaultChar);
  if (fallback == 0 && defaultChar != 0) fallback = Byte('?');
  std::string out(text.size(), '\0');
  char* d = out.data();
  size_t n = 0;
  bool defaulted = false;
  for (size_t i = 0, len = text.size(); i < len; ++i) {
    const Char c = text[i];
    const Byte b = rev.Lookup(c);
    if (b != 0 || c == 0) {
      d[n++] = char(b);
      continue;
    }
    // A surrogate pair is one character and takes one default byte.
    if (IsHighSurrogate(c) && i + 1 < len && IsLowSurrogate(text[i + 1])) ++i;
    d[n++] = char(fallback);
    defaulted = true;
  }
  out.resize(n);
  if (usedDefault) *usedDefault = defaulted;
  return out;
}

}  // namespace

Word GetACP() { return kMachineAnsiCodePage; }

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
                              bool* usedDefault) {
  codePage = Resolve(codePage);
  if (usedDefault) *usedDefault = false;
  if (codePage == CP_UTF8) return EncodeUtf8(text, usedDefault);
  const size_t page = FindSingleBytePage(codePage);
  if (page == kSingleBytePageCount) InvalidCodePage();
  return EncodeSingleByte(TablesFor(page), text, defaultChar, usedDefault);
}

}  // namespace rtl
