/*
 * Parses the strict line-based text of a visual style into a TStyleData and looks up what was
 * read. LoadFromStream reads the rest of a stream, decodes it as UTF-8 and hands it to Parse,
 * which goes through the lines once, remembers the current section and sends each name=value line
 * to that section's rules. The helpers for colours, numbers and drawing items take the line number
 * along, so an error can name its line; the first error ends the parse with an exception and no
 * partial result. The Find methods then search by lower-case keys, which is how Parse stores them.
 */
#include "platform/styles/StyleFile.h"

#include <string>

#include "platform/graphics/GfxColorNames.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"

namespace vcl {

namespace {

constexpr rtl::Int64 kMaxStyleFileSize = 1 << 20;
constexpr Integer kMaxRadius = 64;

// Does not return, so code after a failed check may rely on the condition having held, for example
// that a text has seven characters.
[[noreturn]] void Fail(Integer line, StringView what) {
  throw EStyleFileError(rtl::Format(u"Style file, line %d: %s", {line, String(what)}));
}

// The carriage return counts as a blank because Parse cuts lines at the line feed; without it,
// lines ending in CR LF would keep a stray character and fail the control character test.
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r'; }

String TrimBlanks(StringView s) {
  size_t a = 0, b = s.size();
  while (a < b && IsBlank(s[a])) ++a;
  while (b > a && IsBlank(s[b - 1])) --b;
  return String(s.substr(a, b - a));
}

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// "#RRGGBB" or "none".
TColor ParseColor(StringView text, Integer line) {
  if (rtl::LowerCase(text) == u"none") return clNone;
  // The length must be exactly seven, which keeps the six digit reads below inside the text.
  if (text.size() != 7 || text[0] != u'#') Fail(line, rtl::Format(u"bad colour \"%s\" (#RRGGBB)", {String(text)}));
  Integer rgb[3];
  for (int i = 0; i < 3; ++i) {
    const int hi = HexDigit(text[1 + 2 * i]), lo = HexDigit(text[2 + 2 * i]);
    if (hi < 0 || lo < 0) Fail(line, rtl::Format(u"bad colour \"%s\" (#RRGGBB)", {String(text)}));
    rgb[i] = hi * 16 + lo;
  }
  // Red is the low byte, as TColor keeps it: "#112233" gives 0x332211.
  return rgb[0] | (rgb[1] << 8) | (rgb[2] << 16);
}

Integer ParseInt(StringView text, Integer line, Integer lo, Integer hi) {
  Integer v = 0;
  const String t = TrimBlanks(text);
  // A leading "$" is refused before the conversion, so "$10" is an error whatever TryStrToInt
  // would make of it. Both bounds are allowed values: with 0..64, 64 passes and 65 fails.
  if (t.empty() || t[0] == u'$' || !rtl::TryStrToInt(t, v) || v < lo || v > hi)
    Fail(line, rtl::Format(u"bad number \"%s\" (%d..%d)", {t, lo, hi}));
  return v;
}

std::vector<String> Split(StringView s, char16_t sep) {
  std::vector<String> parts;
  size_t start = 0;
  // Runs one step past the end so that the last part is added too. Empty parts are kept: "1,2,"
  // gives three parts, the last one empty, and an empty text gives one empty part. Parse relies on
  // this to count the values of "content" and "size".
  for (size_t i = 0; i <= s.size(); ++i)
    if (i == s.size() || s[i] == sep) {
      parts.push_back(TrimBlanks(s.substr(start, i - start)));
      start = i + 1;
    }
  return parts;
}

// "fill #A #B; border #C; inner #D; radius 3; glyph #E; text #F"
TElementStateStyle ParseState(StringView value, Integer line) {
  TElementStateStyle st;
  for (const String& item : Split(value, u';')) {
    if (item.empty()) continue;
    std::vector<String> words;
    for (const String& w : Split(item, u' '))
      if (!w.empty()) words.push_back(w);
    // The item is trimmed and not empty, so there is at least one word. Words are separated by
    // spaces; a tab between two words does not split them.
    const String key = rtl::LowerCase(words[0]);
    // Counts the values after the keyword. It has to run before words[1] is read, because an item
    // such as "border" alone has no second word.
    auto need = [&](size_t lo, size_t hi) {
      if (words.size() - 1 < lo || words.size() - 1 > hi)
        Fail(line, rtl::Format(u"\"%s\" takes %d to %d values", {words[0], Integer(lo), Integer(hi)}));
    };
    if (key == u"fill") {
      need(1, 2);
      st.Fill = ParseColor(words[1], line);
      // With one colour both ends of the gradient are equal, which makes a plain fill.
      st.Fill2 = words.size() > 2 ? ParseColor(words[2], line) : st.Fill;
    } else if (key == u"border") {
      need(1, 1);
      st.Border = ParseColor(words[1], line);
    } else if (key == u"inner") {
      need(1, 1);
      st.Inner = ParseColor(words[1], line);
    } else if (key == u"radius") {
      need(1, 1);
      st.Radius = ParseInt(words[1], line, 0, kMaxRadius);
    } else if (key == u"glyph") {
      need(1, 1);
      st.Glyph = ParseColor(words[1], line);
    } else if (key == u"text") {
      need(1, 1);
      st.Text = ParseColor(words[1], line);
    } else {
      Fail(line, rtl::Format(u"unknown drawing item \"%s\"", {words[0]}));
    }
  }
  return st;
}

enum class TSection { None, Style, Colors, Fonts, SysColors, Objects, Element, Unknown };

}  // namespace

// The pointer leads into the Elements map of this object, so it must not be used after the object
// or that entry is gone.
const TElementClassStyle* TStyleData::FindClass(StringView elementClass) const {
  auto it = Elements.find(rtl::LowerCase(elementClass));
  return it == Elements.end() ? nullptr : &it->second;
}

const TElementStateStyle* TStyleData::FindState(StringView elementClass, StringView state) const {
  const TElementClassStyle* cls = FindClass(elementClass);
  if (!cls) return nullptr;
  auto it = cls->States.find(rtl::LowerCase(state));
  // A state the class does not describe is drawn as "normal"; if that is absent too, the result is
  // null and the caller has to cope.
  if (it == cls->States.end()) it = cls->States.find(u"normal");
  return it == cls->States.end() ? nullptr : &it->second;
}

String TStyleData::ObjectProperty(StringView object, StringView property) const {
  auto it = Objects.find(rtl::LowerCase(String(object) + u"." + String(property)));
  return it == Objects.end() ? String() : it->second;
}

TStyleData TStyleData::Parse(StringView text) {
  TStyleData data;
  TSection section = TSection::None;
  // Points into data.Elements while an element section is open. Adding entries to a std::map does
  // not move the others, and the pointer is set again with each element header.
  TElementClassStyle* element = nullptr;
  bool sawStyle = false, sawFormat = false;
  Integer lineNo = 0;
  size_t pos = 0;
  if (!text.empty() && text[0] == 0xFEFF) pos = 1;
  // The bound includes the text's end, so an empty text still counts as one line and the errors
  // after the loop have a line number.
  while (pos <= text.size()) {
    size_t end = text.find(u'\n', pos);
    if (end == StringView::npos) end = text.size();
    const String line = TrimBlanks(text.substr(pos, end - pos));
    pos = end + 1;
    ++lineNo;
    // "#" starts a comment just at the beginning of a line; colours stand after "=", so they are
    // not affected.
    if (line.empty() || line[0] == u';' || line[0] == u'#') continue;
    for (char16_t c : line)
      if (c < 0x20 && c != u'\t') Fail(lineNo, u"control character in the text");
    if (line[0] == u'[') {
      if (line.back() != u']') Fail(lineNo, u"section without \"]\"");
      const String name = TrimBlanks(StringView(line).substr(1, line.size() - 2));
      const String lower = rtl::LowerCase(name);
      if (!sawStyle && lower != u"style") Fail(lineNo, u"not a style file: \"[Style]\" must come first");
      element = nullptr;
      if (lower == u"style") {
        if (sawStyle) Fail(lineNo, u"second [Style] section");
        sawStyle = true;
        section = TSection::Style;
      } else if (lower == u"colors") {
        section = TSection::Colors;
      } else if (lower == u"fonts") {
        section = TSection::Fonts;
      } else if (lower == u"syscolors") {
        section = TSection::SysColors;
      } else if (lower == u"objects") {
        section = TSection::Objects;
      } else if (lower.starts_with(u"element ")) {
        const String cls = rtl::LowerCase(TrimBlanks(StringView(name).substr(8)));
        if (cls.empty()) Fail(lineNo, u"element section without a class");
        // Opens the class again if it was seen before, so two sections for one class add up
        // instead of the second replacing the first.
        element = &data.Elements[cls];
        section = TSection::Element;
      } else {
        Fail(lineNo, rtl::Format(u"unknown section \"%s\"", {name}));
      }
      continue;
    }
    if (section == TSection::None) Fail(lineNo, u"not a style file: \"[Style]\" must come first");
    const size_t eq = line.find(u'=');
    // The first "=" separates name from value; further ones stay in the value.
    if (eq == String::npos || eq == 0) Fail(lineNo, u"expected name=value");
    const String key = TrimBlanks(StringView(line).substr(0, eq));
    const String lowerKey = rtl::LowerCase(key);
    const String value = TrimBlanks(StringView(line).substr(eq + 1));
    switch (section) {
      case TSection::Style:
        if (lowerKey == u"format") {
          if (value != u"1") Fail(lineNo, rtl::Format(u"unsupported format \"%s\"", {value}));
          sawFormat = true;
        } else if (lowerKey == u"name") {
          data.Name = value;
        } else if (lowerKey == u"description") {
          data.Description = value;
        } else if (lowerKey == u"author") {
          data.Author = value;
        } else if (lowerKey == u"version") {
          data.Version = value;
        } else {
          Fail(lineNo, rtl::Format(u"unknown style property \"%s\"", {key}));
        }
        break;
      case TSection::Colors: {
        TStyleColor c;
        if (!StyleColorFromName(key, c)) Fail(lineNo, rtl::Format(u"unknown style colour \"%s\"", {key}));
        data.Colors[c] = ParseColor(value, lineNo);
        break;
      }
      case TSection::Fonts: {
        TStyleFont f;
        if (!StyleFontFromName(key, f)) Fail(lineNo, rtl::Format(u"unknown font colour \"%s\"", {key}));
        data.Fonts[f] = ParseColor(value, lineNo);
        break;
      }
      case TSection::SysColors: {
        TColor sys;
        // The name must be a system colour, with the clSystemColor bits set; a plain colour name
        // is refused. The low byte of such a value is the index used as key.
        if (!IdentToColor(key, sys) || (sys & clSystemColor) != clSystemColor)
          Fail(lineNo, rtl::Format(u"unknown system colour \"%s\"", {key}));
        data.SystemColors[sys & 0xFF] = ParseColor(value, lineNo);
        break;
      }
      case TSection::Objects:
        if (key.find(u'.') == String::npos) Fail(lineNo, u"object property must be Object.Property");
        data.Objects[lowerKey] = value;
        break;
      case TSection::Element:
        // "content" and "size" are reserved names here; another key is taken as a state name
        // without being checked against a list.
        if (lowerKey == u"content") {
          const auto parts = Split(value, u',');
          if (parts.size() != 4) Fail(lineNo, u"content takes left, top, right, bottom");
          TElementMargins m;
          m.cxLeftWidth = ParseInt(parts[0], lineNo, 0, 256);
          m.cyTopHeight = ParseInt(parts[1], lineNo, 0, 256);
          m.cxRightWidth = ParseInt(parts[2], lineNo, 0, 256);
          m.cyBottomHeight = ParseInt(parts[3], lineNo, 0, 256);
          element->Content = m;
        } else if (lowerKey == u"size") {
          const auto parts = Split(value, u',');
          if (parts.size() != 2) Fail(lineNo, u"size takes width, height");
          element->Size = TSize{ParseInt(parts[0], lineNo, 0, 4096), ParseInt(parts[1], lineNo, 0, 4096)};
        } else {
          // ParseState starts from defaults, so a repeated state replaces the earlier one
          // entirely; items are not merged.
          element->States[lowerKey] = ParseState(value, lineNo);
        }
        break;
      default:
        break;
    }
  }
  // Checked at the end because "Format" may stand anywhere among the [Style] lines, even after the
  // name.
  if (!sawStyle || !sawFormat) Fail(lineNo, u"not a style file: no \"Format=1\" in [Style]");
  if (data.Name.empty()) Fail(lineNo, u"the style has no name");
  return data;
}

TStyleData TStyleData::LoadFromStream(rtl::TStream* stream) {
  const rtl::Int64 size = stream->Size() - stream->Position();
  if (size > kMaxStyleFileSize) throw EStyleFileError(u"Style file is larger than 1 MiB");
  // A position beyond the end counts as no bytes; the empty text then fails in Parse for want of a
  // [Style] section.
  std::string bytes(size_t(size < 0 ? 0 : size), '\0');
  if (!bytes.empty()) stream->ReadBuffer(bytes.data(), Integer(bytes.size()));
  // The mark is removed as bytes before decoding. Parse skips a decoded one as well, for callers
  // that hand it text directly.
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
  return Parse(rtl::Utf8ToString(bytes));
}

}  // namespace vcl
