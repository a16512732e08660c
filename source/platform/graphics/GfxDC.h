// Device contexts: the drawing state over a device (GfxDevice) and the
// platform's drawing routines on it, as the framework's painting code calls
// them with a canvas's handle.
//
// State: the selected pen, brush and font (as values), text and background
// colours, background mode, binary raster operation, polygon fill mode,
// text alignment, current position, brush origin, window and viewport
// origins (device = logical - window origin + viewport origin) and the clip
// region (device coordinates; none means the whole device). `SaveDC` pushes
// all of it and returns the new level (1, 2, ...); `RestoreDC` pops back to
// a level (a negative number counts back from the top), refusing a level
// that was never saved.
//
// Pixel rules: see GfxRaster and GfxRasterDevice. Text: see GfxFonts and
// GfxTextLayout; DrawText draws each line as one TextOut of the device,
// clipped to the rectangle unless DT_NOCLIP, with the cell background in
// opaque mode. DrawText with DT_CALCRECT draws nothing; it sets the
// rectangle's right edge to left + the widest line and its bottom to top +
// the lines' height (an empty text: width 0 and, for DT_SINGLELINE, one
// line's height) and returns the height. Otherwise it returns the height of
// the text, or with DT_VCENTER or DT_BOTTOM the distance from the
// rectangle's top to the bottom of the text.
//
// A context belongs to one thread at a time.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/GfxDevice.h"

namespace vcl {

class TDeviceContext;
using HDC = TDeviceContext*;

// Region kinds returned by the clipping routines.
inline constexpr Integer RGN_ERROR = 0;
inline constexpr Integer NULLREGION = 1;
inline constexpr Integer SIMPLEREGION = 2;
inline constexpr Integer COMPLEXREGION = 3;

class TDeviceContext {
 public:
  // Draws on `device`, which must outlive the context.
  explicit TDeviceContext(TGraphicsDevice* device);
  TDeviceContext(const TDeviceContext&) = delete;
  TDeviceContext& operator=(const TDeviceContext&) = delete;

  TGraphicsDevice* Device() const { return fDevice; }

  const TPenData& Pen() const { return fState.Pen; }
  void SetPen(const TPenData& pen) { fState.Pen = pen; }
  const TBrushData& Brush() const { return fState.Brush; }
  void SetBrush(const TBrushData& brush) { fState.Brush = brush; }
  const TFontData& Font() const { return fFontData; }
  void SetFont(const TFontData& font);
  // The selected font resolved (GfxFonts); raises as ResolveFont does.
  const std::shared_ptr<const TFontInstance>& FontInstance();

  // The state drawing calls go out with (clip inside the device).
  const TPaintState& PaintState() const { return fState; }
  TPaintState& MutableState() { return fState; }

  Cardinal TextAlign() const { return fTextAlign; }
  void SetTextAlign(Cardinal align) { fTextAlign = align; }
  TPoint CurrentPosition() const { return fPenPos; }
  void SetCurrentPosition(TPoint p) { fPenPos = p; }

  // Logical to device coordinates and back.
  TPoint Offset() const { return fViewportOrg - fWindowOrg; }
  TPoint ToDevice(TPoint p) const { return p + Offset(); }
  TRect ToDevice(TRect r) const {
    r.Offset(Offset().X, Offset().Y);
    return r;
  }
  TPoint WindowOrg() const { return fWindowOrg; }
  void SetWindowOrg(TPoint p) { fWindowOrg = p; }
  TPoint ViewportOrg() const { return fViewportOrg; }
  void SetViewportOrg(TPoint p) { fViewportOrg = p; }

  // The clip region in device coordinates, or none.
  const std::optional<TRegion>& ClipRegion() const { return fClip; }
  void SetClipRegion(std::optional<TRegion> region);
  // The region drawing may change: the clip within the device.
  const TRegion& EffectiveClip() const { return fState.Clip; }
  // Recomputes the effective clip (after the device's size changed).
  void DeviceResized() { UpdateClip(); }

  Integer Save();
  bool Restore(Integer level);

 private:
  struct TSaved {
    TPaintState State;
    TFontData FontData;
    std::shared_ptr<const TFontInstance> Font;
    Cardinal TextAlign;
    TPoint PenPos;
    TPoint WindowOrg;
    TPoint ViewportOrg;
    std::optional<TRegion> Clip;
  };
  void UpdateClip();

  TGraphicsDevice* fDevice;
  TPaintState fState;
  TFontData fFontData;
  std::shared_ptr<const TFontInstance> fFont;
  Cardinal fTextAlign = TA_LEFT | TA_TOP;
  TPoint fPenPos;
  TPoint fWindowOrg;
  TPoint fViewportOrg;
  std::optional<TRegion> fClip;
  std::vector<TSaved> fSaved;
};

// State.
TColorRef SetTextColor(HDC dc, TColorRef color);  // the previous colour
TColorRef GetTextColor(HDC dc);
TColorRef SetBkColor(HDC dc, TColorRef color);
TColorRef GetBkColor(HDC dc);
Integer SetBkMode(HDC dc, Integer mode);  // TRANSPARENT or OPAQUE; the previous mode
Integer GetBkMode(HDC dc);
Integer SetROP2(HDC dc, Integer rop2);
Integer GetROP2(HDC dc);
Integer SetPolyFillMode(HDC dc, Integer mode);
Cardinal SetTextAlign(HDC dc, Cardinal align);
Cardinal GetTextAlign(HDC dc);
bool SetBrushOrgEx(HDC dc, Integer x, Integer y, TPoint* old = nullptr);
bool SetWindowOrgEx(HDC dc, Integer x, Integer y, TPoint* old = nullptr);
bool GetWindowOrgEx(HDC dc, TPoint& origin);
bool OffsetWindowOrgEx(HDC dc, Integer dx, Integer dy, TPoint* old = nullptr);
bool SetViewportOrgEx(HDC dc, Integer x, Integer y, TPoint* old = nullptr);
bool GetViewportOrgEx(HDC dc, TPoint& origin);
Integer SaveDC(HDC dc);
bool RestoreDC(HDC dc, Integer level);

// Clipping (rectangles in logical coordinates; the result is the kind of
// the new clip region).
Integer IntersectClipRect(HDC dc, Integer left, Integer top, Integer right, Integer bottom);
Integer ExcludeClipRect(HDC dc, Integer left, Integer top, Integer right, Integer bottom);
// A region in device coordinates, or null for no clipping.
Integer SelectClipRgn(HDC dc, const TRegion* region);
Integer GetClipBox(HDC dc, TRect& rect);
bool PtVisible(HDC dc, Integer x, Integer y);
bool RectVisible(HDC dc, const TRect& rect);

// Lines and figures.
bool MoveToEx(HDC dc, Integer x, Integer y, TPoint* old = nullptr);
bool GetCurrentPositionEx(HDC dc, TPoint& point);
bool LineTo(HDC dc, Integer x, Integer y);
bool Polyline(HDC dc, const TPoint* points, Integer count);
bool PolyPolyline(HDC dc, const TPoint* points, const Cardinal* counts, Integer polylines);
bool Polygon(HDC dc, const TPoint* points, Integer count);
bool Rectangle(HDC dc, Integer left, Integer top, Integer right, Integer bottom);
bool RoundRect(HDC dc, Integer left, Integer top, Integer right, Integer bottom, Integer cornerWidth,
               Integer cornerHeight);
bool Ellipse(HDC dc, Integer left, Integer top, Integer right, Integer bottom);
bool FillRect(HDC dc, const TRect& rect, const TBrushData& brush);
bool FrameRect(HDC dc, const TRect& rect, const TBrushData& brush);
bool InvertRect(HDC dc, const TRect& rect);
// The dotted focus frame; drawing it again removes it.
bool DrawFocusRect(HDC dc, const TRect& rect);
bool GradientFillRect(HDC dc, const TRect& rect, TColorRef from, TColorRef to, Cardinal mode);
// The 3-D edges; with BF_ADJUST `rect` shrinks by the edges drawn.
bool DrawEdge(HDC dc, TRect& rect, Cardinal edge, Cardinal flags);
bool DrawFrameControl(HDC dc, const TRect& rect, Cardinal type, Cardinal state);

// Pixels.
TColorRef SetPixel(HDC dc, Integer x, Integer y, TColorRef color);
TColorRef GetPixel(HDC dc, Integer x, Integer y);
bool BitBlt(HDC dst, Integer x, Integer y, Integer width, Integer height, HDC src, Integer srcX, Integer srcY,
            Cardinal rop);
bool StretchBlt(HDC dst, Integer x, Integer y, Integer width, Integer height, HDC src, Integer srcX, Integer srcY,
                Integer srcWidth, Integer srcHeight, Cardinal rop);
bool PatBlt(HDC dc, Integer x, Integer y, Integer width, Integer height, Cardinal rop);
bool AlphaBlend(HDC dst, Integer x, Integer y, Integer width, Integer height, HDC src, Integer srcX, Integer srcY,
                Integer srcWidth, Integer srcHeight, const TBlendFunction& blend);
bool TransparentBlt(HDC dst, Integer x, Integer y, Integer width, Integer height, HDC src, Integer srcX,
                    Integer srcY, Integer srcWidth, Integer srcHeight, TColorRef transparent);
// An image's `srcRect` drawn into `dst` (logical), as the pictures draw.
bool DrawPixels(HDC dc, const TRect& dst, const TPixelBuffer& image, const TRect& srcRect, raster::TImageMode mode,
                TColorRef key = 0, Byte opacity = 255);

// Text.
bool TextOut(HDC dc, Integer x, Integer y, rtl::StringView text);
// `dx`, when given, holds one advance per UTF-16 unit.
bool ExtTextOut(HDC dc, Integer x, Integer y, Cardinal options, const TRect* rect, rtl::StringView text,
                const Integer* dx = nullptr);
Integer DrawText(HDC dc, rtl::StringView text, TRect& rect, Cardinal format);
bool GetTextExtentPoint32(HDC dc, rtl::StringView text, TSize& size);
bool GetTextMetrics(HDC dc, TTextMetric& metrics);

}  // namespace vcl
