/*
 * Computes colours in plain integer and floating-point arithmetic, measures text through the
 * active style, and draws text in two passes to give it a soft shadow. The drawing methods rest on
 * the colour ones: each samples the canvas pixel at the text's origin, blends the font colour into
 * it, draws the shadow, then draws the text over it and puts back the brush and font style it
 * found. The only state kept between calls is the cached tab body colour, which does not notice a
 * style change by itself, so ResetTabSheetColor has to run before the next read.
 */
#include "zt/zcl/uZCLFxFunc.h"

#include <array>
#include <cmath>

#include "platform/graphics/GfxBitmap.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclComCtrls.h"
#include "zt/zcl/iVeltoStylesACe.h"
#include "zt/zcl/uHelperTControl.h"
#include "zt/zcl/uZVclComCtrls.h"
#include "zt/zrl/iZRLSystem.h"

namespace zt {

using namespace vcl;

namespace {

constexpr HResult kZclThemeFail = HResult(0x80004005u);  // E_FAIL

Integer ZclClamp255(Integer v) { return v > 254 ? 255 : (v <= 0 ? 0 : v); }

struct TZclStyleColorName {
  const char16_t* Name;
  TStyleColor Color;
};

// Names must be in lower case, because StringToStyleColor lowers its input and then compares
// exactly. The array size has to match the number of entries: a larger size would leave entries
// with a null Name for the search to compare.
constexpr std::array<TZclStyleColorName, 30> kZclStyleColorNames{{
    {u"border", scBorder},
    {u"buttondisabled", scButtonDisabled},
    {u"buttonfocused", scButtonFocused},
    {u"buttonhot", scButtonHot},
    {u"buttonnormal", scButtonNormal},
    {u"buttonpressed", scButtonPressed},
    {u"categorybuttons", scCategoryButtons},
    {u"categorybuttonsgradientbase", scCategoryButtonsGradientBase},
    {u"categorybuttonsgradientend", scCategoryButtonsGradientEnd},
    {u"categorypanelgroup", scCategoryPanelGroup},
    {u"combobox", scComboBox},
    {u"comboboxdisabled", scComboBoxDisabled},
    {u"edit", scEdit},
    {u"editdisabled", scEditDisabled},
    {u"grid", scGrid},
    {u"genericbackground", scGenericBackground},
    {u"genericgradientbase", scGenericGradientBase},
    {u"genericgradientend", scGenericGradientEnd},
    {u"hintgradientbase", scHintGradientBase},
    {u"hintgradientend", scHintGradientEnd},
    {u"listbox", scListBox},
    {u"listboxdisabled", scListBoxDisabled},
    {u"listview", scListView},
    {u"panel", scPanel},
    {u"paneldisabled", scPanelDisabled},
    {u"splitter", scSplitter},
    {u"toolbargradientbase", scToolBarGradientBase},
    {u"toolbargradientend", scToolBarGradientEnd},
    {u"treeview", scTreeView},
    {u"window", scWindow},
}};

// The process-wide cache of the tab body's colour.
struct TZclTabSheetColorCache {
  // Meaningful only while Valid is set; a reset clears the flag and leaves the old colour in
  // place.
  TColor Color = 0;
  bool Valid = false;
};
TZclTabSheetColorCache& TZclabSheetColorCache() {
  static TZclTabSheetColorCache cache;
  return cache;
}

// Gives one channel, 0 to 1, from the hue t as a part of the circle: rising from p to q in the
// first sixth, q up to one half, falling back to p by two thirds, then p. One wrap in each
// direction is enough, because callers pass a hue of 0 to 1 moved by at most a third.
double ZclHueToChannel(double p, double q, double t) {
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (t < 1.0 / 6) return p + (q - p) * 6 * t;
  if (t < 1.0 / 2) return q;
  if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
  return p;
}

Integer ZclRoundByte(double v) { return Integer(std::lround(v)); }

}  // namespace

// --- CFxColor -------------------------------------------------------------------

void CFxColor::DecodeColor(TColor color, Integer& red, Integer& blue, Integer& green) {
  // Unsigned, so the shifts bring in no sign bits. The top byte is dropped, which means a system
  // colour must be resolved first to give its real components.
  const auto c = TColorRef(color);
  red = Integer(c & 0xFF);
  green = Integer((c >> 8) & 0xFF);
  blue = Integer((c >> 16) & 0xFF);
}

TColor CFxColor::EncodeColor(Integer red, Integer blue, Integer green) {
  // Only the upper end is limited. Components must not be negative, since the sign bits would
  // spill into the other bytes.
  auto limit = [](Integer v) { return v >= 255 ? 255 : v; };
  return TColor(limit(red) | (limit(green) << 8) | (limit(blue) << 16));
}

TColor CFxColor::BlendColors(TColor color1, TColor color2, Integer percent) {
  Integer r1, g1, b1, r2, g2, b2;
  DecodeColor(TColor(ColorToRGB(color1)), r1, b1, g1);
  DecodeColor(TColor(ColorToRGB(color2)), r2, b2, g2);
  if (percent == 50) return EncodeColor((r1 + r2) / 2, (b1 + b2) / 2, (g1 + g2) / 2);
  // The product first, so that a whole result is not lost to rounding.
  auto mix = [percent](Integer c1, Integer c2) {
    // Moves from c2 towards c1 by `percent`, rounding down. Black at 35 over white gives
    // floor(-89.25) + 255 = 165 for each component. The clamp keeps percentages outside 0 to 100
    // from leaving the byte range.
    return ZclClamp255(Integer(std::floor(double((c1 - c2) * percent) / 100.0)) + c2);
  };
  return EncodeColor(mix(r1, r2), mix(b1, b2), mix(g1, g2));
}

void CFxColor::ConvertRGB2HSL(Integer red, Integer green, Integer blue, double& hue, double& saturation,
                              double& luminance) {
  const double r = red / 255.0, g = green / 255.0, b = blue / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  luminance = (mx + mn) / 2;
  // Equal components mean a grey, with no saturation. The test also keeps black and white away
  // from the divisions below, where their divisors would be zero.
  if (luminance == 0 || mx == mn) {
    saturation = 0;
  } else if (luminance <= 0.5) {
    saturation = (mx - mn) / (mx + mn);
  } else {
    saturation = (mx - mn) / (2 - mx - mn);
  }
  double h = 0;
  if (mx != mn) {
    if (mx == r) {
      h = 60 * (g - b) / (mx - mn);
      // Hues between magenta and red come out negative and are moved up a full circle: (255, 0,
      // 128) gives about -30 degrees, hence 330, stored as about 0.92.
      if (g < b) h += 360;
    } else if (mx == g) {
      h = 60 * (b - r) / (mx - mn) + 120;
    } else {
      h = 60 * (r - g) / (mx - mn) + 240;
    }
  }
  hue = h / 360;
}

void CFxColor::ConvertHSL2RGB(double hue, double saturation, double luminance, Integer& red, Integer& green,
                              Integer& blue) {
  if (saturation == 0) {
    red = green = blue = ZclRoundByte(luminance * 255);
    return;
  }
  // q is the highest and p the lowest channel value. Pure red (hue 0, saturation 1, luminance 0.5)
  // gives q = 1 and p = 0; the three lookups a third of the circle apart then give 255, 0 and 0.
  const double q = luminance < 0.5 ? luminance * (1 + saturation) : luminance + saturation - luminance * saturation;
  const double p = 2 * luminance - q;
  red = ZclRoundByte(255 * ZclHueToChannel(p, q, hue + 1.0 / 3));
  green = ZclRoundByte(255 * ZclHueToChannel(p, q, hue));
  blue = ZclRoundByte(255 * ZclHueToChannel(p, q, hue - 1.0 / 3));
}

TColor CFxColor::FontColorForBackColor(TColor color) {
  Integer r, g, b;
  DecodeColor(color, r, b, g);
  // Green counts one and a half times. Pure red gives 85 and gets white text, pure green gives
  // 127.5 and gets black.
  return (r + b + 1.5 * g) / 3 < 86 ? clWhite : clBlack;
}

TColor CFxColor::GetVisibleContrastColor(TColor backGroundColor) {
  // Tested before the conversion because clDefault stands for no particular colour that could be
  // measured.
  if (backGroundColor == clDefault) return clBlack;
  Integer r, g, b;
  DecodeColor(TColor(ColorToRGB(backGroundColor)), r, b, g);
  // Weighted brightness, split at the middle of the byte range: a grey of 127 gets white, one of
  // 128 gets black.
  return 0.3 * r + 0.59 * g + 0.11 * b > 127.5 ? clBlack : clWhite;
}

TStyleColor CFxColor::StringToStyleColor(StringView colorStr) {
  const String lower = rtl::LowerCase(colorStr);
  for (const TZclStyleColorName& entry : kZclStyleColorNames) {
    if (lower == entry.Name) return entry.Color;
  }
  return scEdit;
}

// --- CFxTheme -------------------------------------------------------------------

Integer CFxTheme::TextHeight(HDC handle, TThemedElement element, const TThemedElementDetails& details) {
  ZT_ASSERT_MSG(TStyleManager::Enabled(), u"Style services are not enabled");
  // The sample has a tall letter and one with a descender, so the height does not depend on the
  // caption that is drawn later.
  return TextHeightEx(handle, element, details, u"Wg", TTextFormat{tfSingleLine});
}

Integer CFxTheme::TextHeightEx(HDC handle, TThemedElement /*element*/, const TThemedElementDetails& details,
                               StringView text, TTextFormat textFlags) {
  TRect extent;
  // The element comes from `details`; the separate parameter has no effect on the result.
  const HResult result = GetThemeTextExtent(details.Element, handle, details.Part, details.State, text,
                                            TextFormatToFlags(textFlags), nullptr, extent);
  ZT_ASSERT_MSG(result == S_OK, u"The text extent of the style failed");
  return extent.Height();
}

HResult CFxTheme::GetThemeTextExtent(TThemedElement theme, HDC dc, Integer partId, Integer stateId,
                                     StringView text, Cardinal textFlags, const TRect* boundingRect,
                                     TRect& extentRect) {
  ZT_ASSERT_MSG(TStyleManager::Enabled(), u"Style services are not enabled");
  if (!dc) return kZclThemeFail;
  const TThemedElementDetails details{theme, partId, stateId};
  // A working copy, since the measuring call changes the rectangle it is given; the caller's
  // bounding rectangle stays as it was.
  TRect r = boundingRect ? *boundingRect : TRect(0, 0, 0, 0);
  // DT_CALCRECT makes the call measure instead of paint. On failure extentRect is left untouched.
  if (!StyleServices()->DrawText(dc, details, text, r, textFlags | DT_CALCRECT)) return kZclThemeFail;
  // Moved to the origin, so only the size counts, wherever the bounding rectangle lay.
  extentRect = TRect(0, 0, r.Width(), r.Height());
  return S_OK;
}

TColor CFxTheme::GetTabSheetColor() {
  TZclTabSheetColorCache& cache = TZclabSheetColorCache();
  if (!cache.Valid) {
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(300, 300);
    TCustomStyleServices* style = StyleServices();
    // The style offers the body only as something to paint, so it is drawn off screen and one
    // pixel, a little way in from the corner, is taken as its colour. A body with a gradient or
    // texture is therefore reduced to that single pixel.
    style->DrawElement(bitmap.Canvas()->Handle(), style->GetElementDetails(ttBody), TRect(0, 0, 300, 300));
    const TColorRef pixel = TColorRef(bitmap.Canvas()->Pixels(10, 10));
    cache.Color = RGB(GetRValue(pixel), GetGValue(pixel), GetBValue(pixel));
    cache.Valid = true;
  }
  return cache.Color;
}

void CFxTheme::ResetTabSheetColor() { TZclabSheetColorCache().Valid = false; }

bool CFxTheme::CheckTabSheetParent(TControl* control) {
  ZT_ASSERT_MSG(control != nullptr, u"CheckTabSheetParent without a control");
  // The walk starts at the parent, so a tab sheet passed in does not count itself. A sheet with a
  // hidden tab does not end the search; a visible one further out still matches.
  for (TWinControl* parent = control->Parent(); parent; parent = parent->Parent()) {
    if (auto* sheet = dynamic_cast<TZvclTabSheet*>(parent); sheet && sheet->TabVisible()) return true;
  }
  return false;
}

void CFxTheme::UpdateTabsCaption(IZtVeltoStyleManagerACe* stylesManager, TPageControl* pageControl) {
  ZT_ASSERT_MSG(pageControl != nullptr, u"UpdateTabsCaption without a page control");
  // The null test comes before the call on the manager, so a missing manager counts as not having
  // the system look.
  const bool systemLook = ZRLSystem::GetWindowsVersion() >= ZRLSystem::wvWinVista && TStyleManager::Enabled() &&
                          stylesManager && stylesManager->GetSelectedStyle() == ssSystem;
  for (Integer i = 0; i < pageControl->PageCount(); ++i) {
    TTabSheet* page = pageControl->Pages(i);
    const String caption = page->Caption();
    // The trailing blank is the only mark that a caption was already widened, which makes repeated
    // calls harmless: "Files" becomes "Files" plus two blanks once, and goes back to "Files" when
    // the look changes.
    const bool endsInBlank = !caption.empty() && caption.back() == u' ';
    if (!endsInBlank && systemLook) {
      page->SetCaption(caption + u"  ");
    } else if (endsInBlank && !systemLook) {
      // The size test keeps the unsigned subtraction from wrapping when the caption is a single
      // blank; that caption becomes empty.
      page->SetCaption(caption.substr(0, caption.size() >= 2 ? caption.size() - 2 : 0));
    }
  }
}

// --- CFxCanvas ------------------------------------------------------------------

void CFxCanvas::TextOutCondens(TCanvas* canvas, Integer x, Integer y, StringView text) {
  const TBrushStyle brushStyle = canvas->Brush()->Style();
  const TFontStyles fontStyle = canvas->Font()->Style();
  const TColor fontColor = canvas->Font()->Color();
  // Read before anything is drawn, while the pixel still shows the background. Black text on white
  // gets a shadow of 165 in each component.
  const TColor shadow = CFxColor::BlendColors(fontColor, canvas->Pixels(x, y), 35);
  if (!fontStyle.Contains(fsBold)) {
    // A clear brush lets the shadow pass leave the background around the letters alone.
    canvas->Brush()->SetStyle(bsClear);
    canvas->Font()->SetColor(shadow);
    canvas->TextOut(x + 1, y, text);
  }
  // The text pass runs for bold fonts too, where the brush was not cleared, so the background mode
  // is made transparent here and put back afterwards.
  const Integer oldMode = SetBkMode(canvas->Handle(), TRANSPARENT);
  canvas->Font()->SetColor(fontColor);
  canvas->TextOut(x, y, text);
  SetBkMode(canvas->Handle(), oldMode);
  canvas->Brush()->SetStyle(brushStyle);
  canvas->Font()->SetStyle(fontStyle);
}

void CFxCanvas::TextRectCondens(TCanvas* canvas, const TRect& rect, StringView text, TTextFormat textFormat) {
  const TBrushStyle brushStyle = canvas->Brush()->Style();
  const TFontStyles fontStyle = canvas->Font()->Style();
  const TColor fontColor = canvas->Font()->Color();
  const TColor shadow = CFxColor::BlendColors(fontColor, canvas->Pixels(rect.Left, rect.Top), 35);
  if (!fontStyle.Contains(fsBold)) {
    canvas->Brush()->SetStyle(bsClear);
    canvas->Font()->SetColor(shadow);
    // Both sides move by one pixel, so the width is unchanged and aligned or clipped text shifts
    // as a whole.
    TRect moved(rect.Left + 1, rect.Top, rect.Right + 1, rect.Bottom);
    String s(text);
    canvas->TextRect(moved, s, textFormat);
  }
  const Integer oldMode = SetBkMode(canvas->Handle(), TRANSPARENT);
  canvas->Font()->SetColor(fontColor);
  // TextRect takes the rectangle and the string by reference, so this pass gets fresh copies, as
  // the shadow pass did.
  TRect r = rect;
  String s(text);
  canvas->TextRect(r, s, textFormat);
  SetBkMode(canvas->Handle(), oldMode);
  canvas->Brush()->SetStyle(brushStyle);
  canvas->Font()->SetStyle(fontStyle);
}

// Each range spans 45 degrees around a multiple of 45, in tenths: 0 gives (1, 0), 450 gives (1,
// 1), 900 gives (0, 1) and -450 gives (1, -1). Angles are not reduced to one circle; outside -1124
// to 1125 the offset is zero and the shadow lies directly under the text.
TPoint CFxCanvas::AngleShadowOffset(Integer angle) {
  if (angle >= 676 && angle <= 1125) return {0, 1};
  if (angle >= 226 && angle <= 675) return {1, 1};
  if (angle >= -224 && angle <= 225) return {1, 0};
  if (angle >= -674 && angle <= -225) return {1, -1};
  if (angle >= -1124 && angle <= -675) return {0, -1};
  return {0, 0};
}

void CFxCanvas::AngleTextOutCondens(TCanvas* canvas, Integer angle, Integer x, Integer y, StringView text) {
  const TPoint d = AngleShadowOffset(angle);
  const TColor fontColor = canvas->Font()->Color();
  const TColor shadow = CFxColor::BlendColors(fontColor, canvas->Pixels(x, y), 35);
  const TBrushStyle brushStyle = canvas->Brush()->Style();
  const TFontStyles fontStyle = canvas->Font()->Style();
  // Bold is taken off for both passes, so the shadow is drawn whatever the font; the saved style
  // comes back at the end.
  canvas->Font()->SetStyle(fontStyle - TFontStyles{fsBold});
  canvas->Brush()->SetStyle(bsClear);
  canvas->Font()->SetColor(shadow);
  TCanvasHelper::OrientedTextOut(canvas, angle, x + d.X, y + d.Y, text);
  const Integer oldMode = SetBkMode(canvas->Handle(), TRANSPARENT);
  canvas->Font()->SetColor(fontColor);
  TCanvasHelper::OrientedTextOut(canvas, angle, x, y, text);
  SetBkMode(canvas->Handle(), oldMode);
  canvas->Brush()->SetStyle(brushStyle);
  canvas->Font()->SetStyle(fontStyle);
}

}  // namespace zt
