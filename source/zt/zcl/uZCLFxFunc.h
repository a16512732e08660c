// Colour arithmetic, style text metrics and the embossed text look that the
// framework's controls share:
// - `CFxColor`: TColor <-> bytes (red low byte, green, blue), blending,
//   HSL conversion, a text colour readable on a background, and the
//   visual style's colour identifiers by name.
// - `CFxTheme`: text heights through the style services, the colour of the
//   style's tab-sheet body (cached until `ResetTabSheetColor`), whether a
//   control sits on a visible tab sheet, and the two trailing blanks of tab
//   captions under the system look.
// - `CFxCanvas`: text drawn with a faint shadow one pixel off (the shadow is
//   the font colour blended 35 % into what lies under the text's origin).
//
// Operations marked as needing the style engine fail an assertion without
// it (callers only use them while styles are on). Main thread only.
#pragma once

#include "platform/graphics/GfxCanvas.h"
#include "platform/styles/StyleThemes.h"
#include "platform/vcl/VclControls.h"

namespace vcl {
class TPageControl;
}

namespace zt {

struct IZtVeltoStyleManagerACe;

struct CFxColor {
  CFxColor() = delete;

  // The out-parameters come red, blue, green (as callers have them).
  static void DecodeColor(vcl::TColor color, Integer& red, Integer& blue, Integer& green);
  // Each component of 255 or more becomes 255.
  static vcl::TColor EncodeColor(Integer red, Integer blue, Integer green);
  // `percent` is the weight of `color1`; system colours are resolved first.
  static vcl::TColor BlendColors(vcl::TColor color1, vcl::TColor color2, Integer percent);
  // Hue, saturation and luminance all in 0 .. 1 (hue as a part of the
  // circle); RGB bytes.
  static void ConvertRGB2HSL(Integer red, Integer green, Integer blue, double& hue, double& saturation,
                             double& luminance);
  static void ConvertHSL2RGB(double hue, double saturation, double luminance, Integer& red, Integer& green,
                             Integer& blue);
  // White on dark colours, black on light ones (the value decoded as
  // given, system colours not resolved).
  static vcl::TColor FontColorForBackColor(vcl::TColor color);
  // Black for clDefault and light colours, white for dark ones (system
  // colours resolved).
  static vcl::TColor GetVisibleContrastColor(vcl::TColor backGroundColor);
  // The style colour of a name ("window", case ignored); scEdit for an
  // unknown name.
  static vcl::TStyleColor StringToStyleColor(StringView colorStr);
};

struct CFxTheme {
  CFxTheme() = delete;

  // TextHeightEx of "Wg" on one line. Needs the style engine.
  static Integer TextHeight(vcl::HDC handle, vcl::TThemedElement element, const vcl::TThemedElementDetails& details);
  // The height of the extent the style services give `text` with the
  // element's details on `handle`.
  static Integer TextHeightEx(vcl::HDC handle, vcl::TThemedElement element, const vcl::TThemedElementDetails& details,
                              StringView text, vcl::TTextFormat textFlags);
  // The style services' text extent of `text` (DT_ flags) for the element
  // part and state: S_OK and `extentRect`, else E_FAIL. `boundingRect`
  // (nil: none) limits the width of word-broken text. Needs the style
  // engine.
  static HResult GetThemeTextExtent(vcl::TThemedElement theme, vcl::HDC dc, Integer partId, Integer stateId,
                                    StringView text, Cardinal textFlags, const TRect* boundingRect,
                                    TRect& extentRect);
  // The colour of the style's tab body (read once, then cached).
  static vcl::TColor GetTabSheetColor();
  static void ResetTabSheetColor();
  // Some ancestor of `control` is a framework tab sheet (TZvclTabSheet)
  // whose tab is visible.
  static bool CheckTabSheetParent(vcl::TControl* control);
  // Under the system look every page caption gets two trailing blanks
  // (once); otherwise captions ending in a blank lose their last two
  // characters.
  static void UpdateTabsCaption(IZtVeltoStyleManagerACe* stylesManager, vcl::TPageControl* pageControl);
};

struct CFxCanvas {
  CFxCanvas() = delete;

  // A bold font gets no shadow.
  static void TextOutCondens(vcl::TCanvas* canvas, Integer x, Integer y, StringView text);
  static void TextRectCondens(vcl::TCanvas* canvas, const TRect& rect, StringView text, vcl::TTextFormat textFormat);
  // Rotated text (`angle` in tenths of a degree) without bold; the shadow
  // lies one pixel off in the direction nearest the angle's quarter. The
  // font keeps the orientation.
  static void AngleTextOutCondens(vcl::TCanvas* canvas, Integer angle, Integer x, Integer y, StringView text);
  // The shadow's offset for an angle.
  static TPoint AngleShadowOffset(Integer angle);
};

}  // namespace zt
