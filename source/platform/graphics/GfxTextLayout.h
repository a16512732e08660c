// Text layout of the platform's DrawText, independent of any surface: the
// lines a text is cut into, their widths, the characters an "&" prefix
// underlines, and the visual order of mixed left-to-right and
// right-to-left text.
//
// Rules (flags DT_...):
// - Without DT_NOPREFIX, "&x" shows x underlined (DT_HIDEPREFIX: not
//   underlined), "&&" shows one "&", a lone "&" at the end shows nothing.
// - Without DT_SINGLELINE the text breaks at CR LF, CR and LF; with
//   DT_WORDBREAK a line that is wider than the rectangle breaks before the
//   last word that does not fit (the blanks at the break are dropped); a
//   single word wider than the rectangle stays whole on its own line.
// - DT_EXPANDTABS: a tab moves to the next multiple of 8 average character
//   widths from the line's start; otherwise it is a control character of
//   width 0.
// - DT_END_ELLIPSIS: a line wider than the rectangle keeps as many leading
//   characters as fit with "..." after them. DT_PATH_ELLIPSIS: the part
//   from the last "\" or "/" on stays, the part before it is cut from its
//   end and "..." put between; without a separator the middle of the line
//   is replaced.
// - Line height: the font's tmHeight (plus tmExternalLeading with
//   DT_EXTERNALLEADING).
// - DT_WORD_ELLIPSIS: a line wider than the rectangle keeps the whole
//   words that fit with "..." after them (a word too wide for a line of
//   its own: the characters that fit, as DT_END_ELLIPSIS).
// - DT_EDITCONTROL: as a multi-line edit control shows text: with
//   DT_WORDBREAK a word wider than the rectangle is cut where it reaches
//   the edge and goes on in the next line; DrawText leaves out a last line
//   the rectangle shows only partly (the first line is always drawn).
// - DT_TABSTOP, DT_INTERNAL, DT_NOFULLWIDTHCHARBREAK and DT_MODIFYSTRING
//   are accepted and change nothing.
#pragma once

#include <vector>

#include "platform/graphics/GfxFonts.h"

namespace vcl {

struct TTextLine {
  String Text;                    // as shown, in logical order
  std::vector<Integer> Advances;  // per UTF-16 unit, tabs expanded
  std::vector<bool> Underlined;   // per unit: an "&" prefix marks it
  Integer Width = 0;
};

struct TTextLayout {
  std::vector<TTextLine> Lines;
  Integer LineHeight = 0;
  Integer Width = 0;   // of the widest line
  Integer Height = 0;  // LineHeight x number of lines
};

// Lays `text` out for a rectangle `width` pixels wide.
TTextLayout LayoutText(const TFontInstance& font, StringView text, Integer width, Cardinal flags);

// The units of a line in visual order (indexes into the text), with the
// platform's resolution of strong left-to-right and right-to-left
// characters on a left-to-right or right-to-left base direction (numbers
// stay left-to-right; neutral characters take the direction of their
// neighbours when both agree, else the base direction). `mirror` tells for
// each visual position whether a bracket shows mirrored.
std::vector<size_t> VisualOrder(StringView text, bool rightToLeft, std::vector<bool>* mirror = nullptr);
// Whether the text has a right-to-left character (and so may show in
// another order than it is stored).
bool HasRightToLeft(StringView text);
// The mirrored form of a bracket, or the character itself.
char16_t MirrorChar(char16_t c);

}  // namespace vcl
