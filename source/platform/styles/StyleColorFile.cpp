/*
 * Turns the text of a colour table into a map from lower-case names to colours and answers
 * look-ups in it. LoadFromFile checks that the file exists and how large it is, has the string
 * list read it and passes the lines to LoadLines. That method filters by colour variant, waits for
 * the colour section and works out a value from a literal, an earlier name or the colour source.
 * Definitions take effect in line order, so a reference sees what the map holds at that moment.
 * Failed look-ups by GetColor end in MissingColor, during loading too.
 */
#include "platform/styles/StyleColorFile.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "platform/graphics/GfxColorNames.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/styles/StyleServices.h"

namespace vcl {

namespace {

constexpr char16_t SCannotLoadQcl[] = u"Nemôžem nahrať QCL súbor %s";
constexpr char16_t SQclTooLarge[] = u"Nemôžem nahrať QCL súbor %s: súbor je väčší ako 1 MiB";
// The same bound as a style file's.
constexpr std::uintmax_t kMaxQclFileSize = 1 << 20;
constexpr char16_t SColorNotDefined[] =
    u"Nebola nájdená žiadna definícia farby %0:s v štýlovom QCL súbore ani v súbore východiskových farieb "
    u"(default.qcl).";

// The position in this list is the number that StyleColor casts to TStyleColor, so the order has
// to follow that enumeration. Inserting a name in the middle would shift the colours of the names
// after it.
constexpr const char16_t* kQclStyleColors[] = {
    u"border", u"buttondisabled", u"buttonfocused", u"buttonhot", u"buttonnormal", u"buttonpressed",
    u"categorybuttons", u"categorybuttonsgradientbase", u"categorybuttonsgradientend", u"categorypanelgroup",
    u"combobox", u"comboboxdisabled", u"edit", u"editdisabled", u"grid", u"genericbackground",
    u"genericgradientbase", u"genericgradientend", u"hintgradientbase", u"hintgradientend", u"listbox",
    u"listboxdisabled", u"listview", u"panel", u"paneldisabled", u"splitter", u"toolbargradientbase",
    u"toolbargradientend", u"treeview", u"window"};

// Spaces and control characters at both ends go (the platform's Trim).
String TrimControls(StringView s) {
  size_t a = 0, b = s.size();
  while (a < b && s[a] <= u' ') ++a;
  while (b > a && s[b - 1] <= u' ') --b;
  return String(s.substr(a, b - a));
}

int Hex(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

TColor HashColor(StringView v) {
  // Needs "#" and six digits; characters after the seventh are ignored. Too short a value or a bad
  // digit gives 0, which is black.
  if (v.size() < 7) return 0;
  Integer parts[3];
  for (int i = 0; i < 3; ++i) {
    const int hi = Hex(v[size_t(1 + 2 * i)]), lo = Hex(v[size_t(2 + 2 * i)]);
    if (hi < 0 || lo < 0) return 0;
    parts[i] = hi * 16 + lo;
  }
  // Red goes into the lowest byte: "#112233" gives 17 + 256 * 34 + 65536 * 51 = 0x332211.
  return parts[0] + 256 * parts[1] + 65536 * parts[2];
}

TColor NumberList(StringView v) {
  rtl::Int64 sum = 0, weight = 1;
  size_t start = 0;
  // Reads at most three parts, and an empty part ends the list: "255,,3" gives 255, "255, 255, 0"
  // gives 65535.
  for (int index = 0; index < 3 && start <= v.size(); ++index) {
    size_t comma = v.find(u',', start);
    if (comma == StringView::npos) comma = v.size();
    const String part = TrimControls(v.substr(start, comma - start));
    start = comma + 1;
    if (part.empty()) break;
    Integer n = 0;
    if (rtl::TryStrToInt(part, n)) {
      sum += rtl::Int64(n) * weight;
      // The weight moves on after a part that converts; one that does not adds nothing and leaves
      // the weight for the next part.
      weight *= 256;
    }
    if (comma == v.size()) break;
  }
  // The sum is built in 64 bits and cut to the low 32 here, so large or negative numbers wrap
  // instead of overflowing.
  return TColor(uint32_t(uint64_t(sum)));
}

}  // namespace

TColor TQclColorSource::SystemColor(TColor color) { return StyleServices()->GetSystemColor(color); }

TColor TQclColorSource::StyleColor(Integer styleColor) {
  return StyleServices()->GetStyleColor(TStyleColor(styleColor));
}

Integer QclStyleColorOrdinal(StringView name) {
  const String lower = rtl::LowerCase(name);
  for (Integer i = 0; i < Integer(std::size(kQclStyleColors)); ++i)
    if (lower == kQclStyleColors[i]) return i;
  return 12;
}

bool TQclColorTable::Find(StringView name, TColor& color) const {
  auto it = fColors.find(rtl::LowerCase(name));
  if (it == fColors.end()) return false;
  color = it->second;
  return true;
}

void TQclColorTable::SetColor(StringView name, TColor color) { fColors[rtl::LowerCase(name)] = color; }

TColor TQclColorTable::GetColor(StringView name) {
  TColor color = 0;
  return Find(name, color) ? color : MissingColor(name);
}

TColor TQclColorTable::MissingColor(StringView name) {
  if (!StyleLoaded) return clWhite;
  throw EQclColorNotDefined(rtl::Format(SColorNotDefined, {String(name)}));
}

std::vector<String> TQclColorTable::Names() const {
  std::vector<String> names;
  for (const auto& [name, color] : fColors) names.push_back(name);
  return names;
}

void TQclColorTable::LoadLines(const std::vector<String>& lines, Integer variant, TQclColorSource& source) {
  // The bar belongs to the prefix and the comparison takes the whole text up to the bar, so
  // variant 1 does not match a line starting with "11|".
  const String variantPrefix = rtl::IntToStr(variant) + u"|";
  bool inColors = false;
  for (const String& raw : lines) {
    // Blank lines are skipped before anything is made of them.
    if (std::all_of(raw.begin(), raw.end(), [](char16_t c) { return c <= u' '; })) continue;
    String line = raw;
    // Comments go before anything is parsed, so "//" ends the line inside a value as well.
    for (size_t c = line.find(u"//"); c != String::npos; c = line.find(u"//")) line.erase(c);
    line = TrimControls(line);
    if (line.empty()) continue;
    if (const size_t bar = line.find(u'|'); bar != String::npos) {
      // The variant test comes before the section test, so "1|[colors]" opens the section for
      // variant 1 alone.
      if (!rtl::SameText(StringView(line).substr(0, bar + 1), variantPrefix)) continue;
      line.erase(0, bar + 1);
    }
    const String lower = rtl::LowerCase(line);
    if (lower == u"[colors]") {
      inColors = true;
      continue;
    }
    if (!inColors) continue;
    const size_t eq = lower.find(u'=');
    if (eq == String::npos || eq < 1) continue;
    const String name = TrimControls(StringView(lower).substr(0, eq));
    String value = TrimControls(StringView(lower).substr(eq + 1));
    TColor color = 0;
    // The "@" signs are dropped and the first word is looked up in the table as filled so far. A
    // name defined further down counts as missing: white while StyleLoaded is false, otherwise an
    // exception that ends the load.
    if (!value.empty() && value[0] == u'@') {
      String rest;
      for (char16_t ch : value)
        if (ch != u'@') rest += ch;
      size_t a = 0;
      while (a < rest.size() && rest[a] == u' ') ++a;
      size_t b = rest.find(u' ', a);
      if (b == String::npos) b = rest.size();
      color = GetColor(StringView(rest).substr(a, b - a));
    } else if (const size_t sys = value.find(u"systemcolor:"); sys != String::npos) {
      const String ident = TrimControls(StringView(value).substr(sys + 12));
      TColor c = 0;
      if (!IdentToColor(ident, c)) {
        Integer n = 0;
        if (!rtl::TryStrToInt(ident, n)) continue;  // not a colour: the line is skipped
        c = n;
      }
      color = source.SystemColor(c);
    } else if (const size_t sc = value.find(u"stylecolor:"); sc != String::npos) {
      color = source.StyleColor(QclStyleColorOrdinal(TrimControls(StringView(value).substr(sc + 11))));
    } else if (!value.empty() && value[0] == u'#') {
      color = HashColor(value);
    } else {
      color = NumberList(value);
    }
    SetColor(name, color);
  }
}

// The table is not cleared first, so a second file adds to the colours already held and replaces
// those of the same name. Callers wanting a fresh table call Clear before.
void TQclColorTable::LoadFromFile(const String& fileName, Integer variant, TQclColorSource& source) {
  std::error_code ec;
  const std::filesystem::path path(rtl::StringToUtf8(fileName));
  if (!std::filesystem::is_regular_file(path, ec)) throw EQclFileNotFound(rtl::Format(SCannotLoadQcl, {fileName}));
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (!ec && size > kMaxQclFileSize) throw EQclFileTooLarge(rtl::Format(SQclTooLarge, {fileName}));
  rtl::TStringList list;
  list.LoadFromFile(fileName);
  LoadLines(list.ToStringArray(), variant, source);
}

}  // namespace vcl
