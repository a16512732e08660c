// Style files: the text format in which a visual style is kept (the
// framework's "Kestrix.vsf"; docs/STYLES.md describes it). A style file
// names the style, gives its colours (sc*), font colours (sf*), the system
// colours as the style paints them, a few named objects (the "Button" text
// object's alignment) and, per element class ("Button.Push",
// "ScrollBar.ArrowUp", ...), how each state of it is drawn.
//
// Reading is strict: a file that is not a style file (no "[Style]" section
// with "Format=1" first), a line that is neither blank, a comment, a section
// nor name=value, an unknown colour name or a bad value raises
// EStyleFileError naming the line. The file is UTF-8 (a byte-order mark is
// skipped); it is at most 1 MiB.
#pragma once

#include <map>
#include <optional>
#include <vector>

#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlException.h"
#include "platform/styles/StyleThemes.h"

namespace vcl {

using rtl::Exception;
RTL_DECLARE_EXCEPTION(EStyleFileError, Exception)

// How one state of an element class is drawn: a fill (one colour, or two for
// a vertical gradient), an outer border and an inner ring (clNone: none),
// rounded corners of `Radius` pixels, the colour of the element's mark
// (check, arrow, ...) and of its text.
struct TElementStateStyle {
  TColor Fill = clNone;
  TColor Fill2 = clNone;
  TColor Border = clNone;
  TColor Inner = clNone;
  Integer Radius = 0;
  TColor Glyph = clNone;
  TColor Text = clNone;
};

struct TElementClassStyle {
  // By state name in lower case ("normal", "hot", ...).
  std::map<String, TElementStateStyle> States;
  std::optional<TElementMargins> Content;
  std::optional<TSize> Size;
};

// A style file read into memory.
class TStyleData {
 public:
  String Name;
  String Description;
  String Author;
  String Version;

  std::optional<TColor> Colors[StyleColorCount];
  std::optional<TColor> Fonts[StyleFontCount];
  // By the system colour index (COLOR_BTNFACE ...).
  std::map<Integer, TColor> SystemColors;
  // By object and property in lower case ("button.textalign").
  std::map<String, String> Objects;
  // By element class in lower case ("button.push").
  std::map<String, TElementClassStyle> Elements;

  // The state of a class: the state asked for, else "normal"; nil when the
  // file describes neither.
  const TElementStateStyle* FindState(StringView elementClass, StringView state) const;
  const TElementClassStyle* FindClass(StringView elementClass) const;
  // The property of a named object; "" when absent.
  String ObjectProperty(StringView object, StringView property) const;

  // Reads a style file's text (raises EStyleFileError).
  static TStyleData Parse(StringView text);
  static TStyleData LoadFromStream(rtl::TStream* stream);
};

}  // namespace vcl
