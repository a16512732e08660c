/*
 * Translates colours to names and back by searching one table from its start, so both directions
 * agree on the same pairs. StringToColor builds on the name search and falls back to reading a
 * number.
 */
#include "platform/graphics/GfxColorNames.h"

#include <limits>

#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlUnicode.h"

namespace vcl {

namespace {

struct TColorIdent {
  TColor Color;
  const char16_t* Name;
};

// Where two entries share a value, the earlier one supplies the name in ColorToIdent, while both
// names can be read.
constexpr TColorIdent kColorIdents[] = {
    {clBlack, u"clBlack"}, {clMaroon, u"clMaroon"}, {clGreen, u"clGreen"}, {clOlive, u"clOlive"},
    {clNavy, u"clNavy"}, {clPurple, u"clPurple"}, {clTeal, u"clTeal"}, {clGray, u"clGray"},
    {clSilver, u"clSilver"}, {clRed, u"clRed"}, {clLime, u"clLime"}, {clYellow, u"clYellow"},
    {clBlue, u"clBlue"}, {clFuchsia, u"clFuchsia"}, {clAqua, u"clAqua"}, {clWhite, u"clWhite"},
    {clMoneyGreen, u"clMoneyGreen"}, {clSkyBlue, u"clSkyBlue"}, {clCream, u"clCream"}, {clMedGray, u"clMedGray"},
    {clActiveBorder, u"clActiveBorder"}, {clActiveCaption, u"clActiveCaption"},
    {clAppWorkSpace, u"clAppWorkSpace"}, {clBackground, u"clBackground"}, {clBtnFace, u"clBtnFace"},
    {clBtnHighlight, u"clBtnHighlight"}, {clBtnShadow, u"clBtnShadow"}, {clBtnText, u"clBtnText"},
    {clCaptionText, u"clCaptionText"}, {clDefault, u"clDefault"},
    {clGradientActiveCaption, u"clGradientActiveCaption"},
    {clGradientInactiveCaption, u"clGradientInactiveCaption"}, {clGrayText, u"clGrayText"},
    {clHighlight, u"clHighlight"}, {clHighlightText, u"clHighlightText"}, {clHotLight, u"clHotLight"},
    {clInactiveBorder, u"clInactiveBorder"}, {clInactiveCaption, u"clInactiveCaption"},
    {clInactiveCaptionText, u"clInactiveCaptionText"}, {clInfoBk, u"clInfoBk"}, {clInfoText, u"clInfoText"},
    {clMenu, u"clMenu"}, {clMenuBar, u"clMenuBar"}, {clMenuHighlight, u"clMenuHighlight"},
    {clMenuText, u"clMenuText"}, {clNone, u"clNone"}, {clScrollBar, u"clScrollBar"},
    {cl3DDkShadow, u"cl3DDkShadow"}, {cl3DLight, u"cl3DLight"}, {clWindow, u"clWindow"},
    {clWindowFrame, u"clWindowFrame"}, {clWindowText, u"clWindowText"},
};

}  // namespace

// Leaves `color` untouched when the name is not found.
bool IdentToColor(rtl::StringView ident, TColor& color) {
  for (const auto& c : kColorIdents)
    if (rtl::SameText(ident, c.Name)) {
      color = c.Color;
      return true;
    }
  return false;
}

// Compares the raw value without resolving system colours: clBtnFace gives its name, but 0xF0F0F0,
// its default resolved colour, has none. `ident` is untouched on false.
bool ColorToIdent(TColor color, String& ident) {
  for (const auto& c : kColorIdents)
    if (c.Color == color) {
      ident = c.Name;
      return true;
    }
  return false;
}

TColor StringToColor(rtl::StringView text) {
  TColor color = 0;
  if (IdentToColor(text, color)) return color;
  // Reached only when no name matches, and raises if the text is no number either. "clRed" and
  // "$FF" both give 255.
  return rtl::StrToInt(text);
}

rtl::PTypeInfo TypeInfoTColor() {
  // Built once on first use and kept to the program's end, so each call returns the same pointer.
  static const rtl::TTypeInfo info = [] {
    rtl::TTypeInfo i;
    i.Kind = rtl::tkInteger;
    i.Name = u"TColor";
    // The range must include negatives, because system colours have the top bit set: clBtnFace is
    // 0xFF00000F, or -16777201.
    i.MinValue = std::numeric_limits<Integer>::min();
    i.MaxValue = std::numeric_limits<Integer>::max();
    return i;
  }();
  return &info;
}

}  // namespace vcl
