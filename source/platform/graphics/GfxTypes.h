// The vocabulary of the drawing layer: the platform's pen, brush and font
// enumerations, the logical objects a device context draws with, and the
// drawing API's numeric constants (raster operations, text and edge flags).
#pragma once

#include <memory>
#include <vector>

#include "platform/graphics/GfxColors.h"
#include "platform/rtl/RtlGeometry.h"
#include "platform/rtl/RtlSet.h"
#include "platform/rtl/RtlTypes.h"

namespace vcl {

using rtl::Cardinal;
using rtl::TPoint;
using rtl::TRect;
using rtl::TSize;

// The forward declaration is enough here: TBrushData holds the buffer only through a shared_ptr,
// which may point to an incomplete type.
class TPixelBuffer;

enum TPenStyle : Byte {
  psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame, psUserStyle, psAlternate
};
// The ordinals index the table in PenModeToRop2. A mode added or moved here needs the same change
// there, and pmNotXor must stay last because that function takes it as the upper bound.
enum TPenMode : Byte {
  pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot, pmMergeNotPen,
  pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor
};
enum TBrushStyle : Byte {
  bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross
};
// Ordinals for use in a TFontStyles set, not bit masks: fsItalic | fsUnderline would be 1 | 2 = 3,
// which is fsStrikeOut.
enum TFontStyle : Byte { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = rtl::TSet<TFontStyle>;
enum TFontPitch : Byte { fpDefault, fpVariable, fpFixed };
enum TFontQuality : Byte {
  fqDefault, fqDraft, fqProof, fqNonAntialiased, fqAntialiased, fqClearType, fqClearTypeNatural
};
using TFontCharset = Byte;
// Also the starting charset of both TFontData and TTextMetric.
inline constexpr TFontCharset DEFAULT_CHARSET = 1;

// The pen a device context draws lines and outlines with.
struct TPenData {
  TPenStyle Style = psSolid;
  Integer Width = 1;
  TColor Color = clBlack;
  // Compares style, width and colour; a field added to the struct joins the comparison by itself.
  friend bool operator==(const TPenData&, const TPenData&) = default;
};

// The brush a device context fills with. A pattern bitmap, when present,
// is tiled from the brush origin and replaces style and colour.
struct TBrushData {
  TBrushStyle Style = bsSolid;
  TColor Color = clWhite;
  // Null means no pattern, so Style and Color apply. Copies of the brush share one buffer, which
  // stays alive until the last of them lets go and cannot be changed through the brush.
  std::shared_ptr<const TPixelBuffer> Pattern;
};

// The font a device context writes with (the colour is the context's text
// colour). Height < 0: the character height in pixels (without internal
// leading); Height > 0: the cell height; 0: the default height.
// Orientation: the angle of the baseline in tenths of a degree,
// counter-clockwise.
struct TFontData {
  rtl::String Name = u"Tahoma";
  // Negative, so it measures the characters without internal leading. 8 points at 96 pixels per
  // inch come to this size: MulDiv(8, 96, 72) = 11.
  Integer Height = -11;
  TFontStyles Style;
  TFontPitch Pitch = fpDefault;
  // 900 makes the text run straight up, 0 is ordinary horizontal text.
  Integer Orientation = 0;
  TFontCharset Charset = DEFAULT_CHARSET;
  TFontQuality Quality = fqDefault;
  // Two fonts are equal only when all seven fields agree, so a different Orientation or Quality
  // alone makes them different fonts.
  friend bool operator==(const TFontData&, const TFontData&) = default;
};

// Binary raster operations (SetROP2).
inline constexpr Integer R2_BLACK = 1;
// Each code less one is a four-bit truth table of the result: bit 0 for pen 0 and destination 0,
// bit 1 for pen 0 and destination 1, bit 2 for pen 1 and destination 0, bit 3 for both 1.
// R2_XORPEN is 7 - 1 = 0110, set where exactly one of the two is 1.
inline constexpr Integer R2_NOTMERGEPEN = 2;
inline constexpr Integer R2_MASKNOTPEN = 3;
inline constexpr Integer R2_NOTCOPYPEN = 4;
inline constexpr Integer R2_MASKPENNOT = 5;
inline constexpr Integer R2_NOT = 6;
inline constexpr Integer R2_XORPEN = 7;
inline constexpr Integer R2_NOTMASKPEN = 8;
inline constexpr Integer R2_MASKPEN = 9;
inline constexpr Integer R2_NOTXORPEN = 10;
inline constexpr Integer R2_NOP = 11;
inline constexpr Integer R2_MERGENOTPEN = 12;
inline constexpr Integer R2_COPYPEN = 13;
inline constexpr Integer R2_MERGEPENNOT = 14;
inline constexpr Integer R2_MERGEPEN = 15;
inline constexpr Integer R2_WHITE = 16;

// The binary raster operation of a pen mode.
Integer PenModeToRop2(TPenMode mode);

// number x numerator / denominator rounded half away from zero, as the
// platform's MulDiv; -1 for a denominator of 0.
Integer MulDiv(Integer number, Integer numerator, Integer denominator);

// Ternary raster operations (BitBlt, PatBlt).
inline constexpr Cardinal SRCCOPY = 0x00CC0020;
// Bits 16 to 23 hold the truth table of the result, found by applying the operation to pattern F0,
// source CC and destination AA. Here CC | AA = EE; for SRCAND it is CC & AA = 88.
inline constexpr Cardinal SRCPAINT = 0x00EE0086;
inline constexpr Cardinal SRCAND = 0x008800C6;
inline constexpr Cardinal SRCINVERT = 0x00660046;
inline constexpr Cardinal SRCERASE = 0x00440328;
inline constexpr Cardinal NOTSRCCOPY = 0x00330008;
inline constexpr Cardinal NOTSRCERASE = 0x001100A6;
inline constexpr Cardinal MERGECOPY = 0x00C000CA;
inline constexpr Cardinal MERGEPAINT = 0x00BB0226;
// The table byte F0 is the pattern's own column, so the result depends on neither source nor
// destination. PATINVERT is F0 ^ AA = 5A and needs no source either, while PATPAINT does read one.
inline constexpr Cardinal PATCOPY = 0x00F00021;
inline constexpr Cardinal PATPAINT = 0x00FB0A09;
inline constexpr Cardinal PATINVERT = 0x005A0049;
inline constexpr Cardinal DSTINVERT = 0x00550009;
inline constexpr Cardinal BLACKNESS = 0x00000042;
inline constexpr Cardinal WHITENESS = 0x00FF0062;

using TCopyMode = Integer;
// The cm values are the same codes as signed integers. The largest, 0x00FF0062, is far below the
// sign bit, so the casts keep every value positive and unchanged.
inline constexpr TCopyMode cmBlackness = TCopyMode(BLACKNESS);
inline constexpr TCopyMode cmDstInvert = TCopyMode(DSTINVERT);
inline constexpr TCopyMode cmMergeCopy = TCopyMode(MERGECOPY);
inline constexpr TCopyMode cmMergePaint = TCopyMode(MERGEPAINT);
inline constexpr TCopyMode cmNotSrcCopy = TCopyMode(NOTSRCCOPY);
inline constexpr TCopyMode cmNotSrcErase = TCopyMode(NOTSRCERASE);
inline constexpr TCopyMode cmPatCopy = TCopyMode(PATCOPY);
inline constexpr TCopyMode cmPatInvert = TCopyMode(PATINVERT);
inline constexpr TCopyMode cmPatPaint = TCopyMode(PATPAINT);
inline constexpr TCopyMode cmSrcAnd = TCopyMode(SRCAND);
inline constexpr TCopyMode cmSrcCopy = TCopyMode(SRCCOPY);
inline constexpr TCopyMode cmSrcErase = TCopyMode(SRCERASE);
inline constexpr TCopyMode cmSrcInvert = TCopyMode(SRCINVERT);
inline constexpr TCopyMode cmSrcPaint = TCopyMode(SRCPAINT);
inline constexpr TCopyMode cmWhiteness = TCopyMode(WHITENESS);

// Background modes.
inline constexpr Integer TRANSPARENT = 1;
inline constexpr Integer OPAQUE = 2;
// Polygon fill modes.
inline constexpr Integer ALTERNATE = 1;
// The modes differ where an outline crosses itself: the centre of a five-pointed star drawn in one
// stroke stays empty with ALTERNATE and is filled with WINDING.
inline constexpr Integer WINDING = 2;

// Text alignment (SetTextAlign).
inline constexpr Cardinal TA_NOUPDATECP = 0;
inline constexpr Cardinal TA_UPDATECP = 1;
inline constexpr Cardinal TA_LEFT = 0;
inline constexpr Cardinal TA_RIGHT = 2;
// Contains the bit of TA_RIGHT (6 = 4 | 2), so a test has to mask with TA_CENTER and compare the
// whole result; testing for TA_RIGHT alone would also catch centred text.
inline constexpr Cardinal TA_CENTER = 6;
inline constexpr Cardinal TA_TOP = 0;
inline constexpr Cardinal TA_BOTTOM = 8;
// Contains the bit of TA_BOTTOM (24 = 16 | 8) and needs the same masked comparison.
inline constexpr Cardinal TA_BASELINE = 24;
inline constexpr Cardinal TA_RTLREADING = 256;

// ExtTextOut options.
inline constexpr Cardinal ETO_OPAQUE = 2;
inline constexpr Cardinal ETO_CLIPPED = 4;
inline constexpr Cardinal ETO_RTLREADING = 0x80;

// DrawText formats.
inline constexpr Cardinal DT_TOP = 0;
// Zero like DT_TOP, so it cannot be tested with &: left and top are what remains when no other
// alignment bit is set.
inline constexpr Cardinal DT_LEFT = 0;
inline constexpr Cardinal DT_CENTER = 0x1;
inline constexpr Cardinal DT_RIGHT = 0x2;
inline constexpr Cardinal DT_VCENTER = 0x4;
inline constexpr Cardinal DT_BOTTOM = 0x8;
inline constexpr Cardinal DT_WORDBREAK = 0x10;
inline constexpr Cardinal DT_SINGLELINE = 0x20;
inline constexpr Cardinal DT_EXPANDTABS = 0x40;
inline constexpr Cardinal DT_TABSTOP = 0x80;
inline constexpr Cardinal DT_NOCLIP = 0x100;
inline constexpr Cardinal DT_EXTERNALLEADING = 0x200;
inline constexpr Cardinal DT_CALCRECT = 0x400;
inline constexpr Cardinal DT_NOPREFIX = 0x800;
inline constexpr Cardinal DT_INTERNAL = 0x1000;
inline constexpr Cardinal DT_EDITCONTROL = 0x2000;
inline constexpr Cardinal DT_PATH_ELLIPSIS = 0x4000;
inline constexpr Cardinal DT_END_ELLIPSIS = 0x8000;
inline constexpr Cardinal DT_MODIFYSTRING = 0x10000;
inline constexpr Cardinal DT_RTLREADING = 0x20000;
inline constexpr Cardinal DT_WORD_ELLIPSIS = 0x40000;
inline constexpr Cardinal DT_NOFULLWIDTHCHARBREAK = 0x80000;
inline constexpr Cardinal DT_HIDEPREFIX = 0x100000;
inline constexpr Cardinal DT_PREFIXONLY = 0x200000;

// DrawEdge.
inline constexpr Cardinal BDR_RAISEDOUTER = 0x1;
inline constexpr Cardinal BDR_SUNKENOUTER = 0x2;
inline constexpr Cardinal BDR_RAISEDINNER = 0x4;
inline constexpr Cardinal BDR_SUNKENINNER = 0x8;
inline constexpr Cardinal BDR_OUTER = BDR_RAISEDOUTER | BDR_SUNKENOUTER;
inline constexpr Cardinal BDR_INNER = BDR_RAISEDINNER | BDR_SUNKENINNER;
inline constexpr Cardinal BDR_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
inline constexpr Cardinal BDR_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
// The same value as BDR_RAISED (1 | 4 = 5), as EDGE_SUNKEN is the same as BDR_SUNKEN (2 | 8 = 10).
inline constexpr Cardinal EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
inline constexpr Cardinal EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
// Mixes a sunken outer with a raised inner edge, which looks like a groove; EDGE_BUMP is the
// reverse and looks like a ridge.
inline constexpr Cardinal EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
inline constexpr Cardinal EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;
inline constexpr Cardinal BF_LEFT = 0x1;
inline constexpr Cardinal BF_TOP = 0x2;
inline constexpr Cardinal BF_RIGHT = 0x4;
inline constexpr Cardinal BF_BOTTOM = 0x8;
inline constexpr Cardinal BF_TOPLEFT = BF_TOP | BF_LEFT;
inline constexpr Cardinal BF_TOPRIGHT = BF_TOP | BF_RIGHT;
inline constexpr Cardinal BF_BOTTOMLEFT = BF_BOTTOM | BF_LEFT;
inline constexpr Cardinal BF_BOTTOMRIGHT = BF_BOTTOM | BF_RIGHT;
// The four sides only (15); the interior needs BF_MIDDLE as well.
inline constexpr Cardinal BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM;
inline constexpr Cardinal BF_MIDDLE = 0x800;
inline constexpr Cardinal BF_SOFT = 0x1000;
inline constexpr Cardinal BF_ADJUST = 0x2000;
inline constexpr Cardinal BF_FLAT = 0x4000;
inline constexpr Cardinal BF_MONO = 0x8000;

// DrawFrameControl.
inline constexpr Cardinal DFC_CAPTION = 1;
inline constexpr Cardinal DFC_MENU = 2;
inline constexpr Cardinal DFC_SCROLL = 3;
inline constexpr Cardinal DFC_BUTTON = 4;
// The low state values have a meaning only together with their DFC_ kind: 0x1 is the minimize
// button for DFC_CAPTION, a check mark for DFC_MENU and the down arrow for DFC_SCROLL.
inline constexpr Cardinal DFCS_CAPTIONCLOSE = 0x0;
inline constexpr Cardinal DFCS_CAPTIONMIN = 0x1;
inline constexpr Cardinal DFCS_CAPTIONMAX = 0x2;
inline constexpr Cardinal DFCS_CAPTIONRESTORE = 0x3;
inline constexpr Cardinal DFCS_CAPTIONHELP = 0x4;
inline constexpr Cardinal DFCS_MENUARROW = 0x0;
inline constexpr Cardinal DFCS_MENUCHECK = 0x1;
inline constexpr Cardinal DFCS_MENUBULLET = 0x2;
inline constexpr Cardinal DFCS_SCROLLUP = 0x0;
inline constexpr Cardinal DFCS_SCROLLDOWN = 0x1;
inline constexpr Cardinal DFCS_SCROLLLEFT = 0x2;
inline constexpr Cardinal DFCS_SCROLLRIGHT = 0x3;
// A number rather than a combination of flags, though it shares a bit with DFCS_SCROLLDOWN; the
// arrow kinds have to be compared, not tested bit by bit.
inline constexpr Cardinal DFCS_SCROLLCOMBOBOX = 0x5;
inline constexpr Cardinal DFCS_SCROLLSIZEGRIP = 0x8;
inline constexpr Cardinal DFCS_BUTTONCHECK = 0x0;
inline constexpr Cardinal DFCS_BUTTONRADIO = 0x4;
inline constexpr Cardinal DFCS_BUTTON3STATE = 0x8;
inline constexpr Cardinal DFCS_BUTTONPUSH = 0x10;
// From here on the values are separate bits above the kind's own, so they can be added to a low
// value: DFCS_SCROLLRIGHT | DFCS_PUSHED is 0x203.
inline constexpr Cardinal DFCS_INACTIVE = 0x100;
inline constexpr Cardinal DFCS_PUSHED = 0x200;
inline constexpr Cardinal DFCS_CHECKED = 0x400;
inline constexpr Cardinal DFCS_TRANSPARENT = 0x800;
inline constexpr Cardinal DFCS_HOT = 0x1000;
inline constexpr Cardinal DFCS_ADJUSTRECT = 0x2000;
inline constexpr Cardinal DFCS_FLAT = 0x4000;
inline constexpr Cardinal DFCS_MONO = 0x8000;

// GradientFill.
inline constexpr Cardinal GRADIENT_FILL_RECT_H = 0;
inline constexpr Cardinal GRADIENT_FILL_RECT_V = 1;

// AlphaBlend.
inline constexpr Byte AC_SRC_OVER = 0;
inline constexpr Byte AC_SRC_ALPHA = 1;
struct TBlendFunction {
  Byte BlendOp = AC_SRC_OVER;
  Byte BlendFlags = 0;
  // Scales the whole source: 255 leaves it at full strength, 128 gives about half, 0 makes it
  // invisible.
  Byte SourceConstantAlpha = 255;
  Byte AlphaFormat = 0;  // AC_SRC_ALPHA: the source's own alpha counts
};

// The text metrics of a font, in pixels.
struct TTextMetric {
  Integer tmHeight = 0;
  Integer tmAscent = 0;
  Integer tmDescent = 0;
  // Part of tmHeight, not added to it. tmHeight less this value is the character height that a
  // negative TFontData::Height asks for.
  Integer tmInternalLeading = 0;
  // Lies outside tmHeight; the text layout adds it to the line height only with
  // DT_EXTERNALLEADING.
  Integer tmExternalLeading = 0;
  // The unit of tab stops in the text layout: with an average of 6 the stops are 48 pixels apart,
  // so a tab at 50 moves to 96.
  Integer tmAveCharWidth = 0;
  Integer tmMaxCharWidth = 0;
  // 400 is normal weight on the platform's scale, 700 is bold.
  Integer tmWeight = 400;
  Integer tmOverhang = 0;
  Byte tmItalic = 0;
  Byte tmUnderlined = 0;
  Byte tmStruckOut = 0;
  Byte tmPitchAndFamily = 0;
  Byte tmCharSet = DEFAULT_CHARSET;
};

}  // namespace vcl
