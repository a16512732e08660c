// The canvas: drawing with a font, a pen and a brush on a device context
// that it is given (`SetHandle`) or makes itself (`CreateHandle`, as a
// bitmap's canvas does). A canvas knows nothing of windows.
//
// Before each drawing call the canvas selects into its context what has
// changed since it last did: the font (and its colour as the text colour),
// the pen (and its mode as the raster operation), the brush (a solid brush
// or a pattern: its colour as the background colour, background mode
// opaque; a hatch or a clear brush: background mode transparent, so the
// gaps show what is there). Settings made directly on the handle (SetBkMode, ...)
// stay until the canvas's own object changes, as on the platform.
//
// A canvas without a handle that cannot make one raises
// EInvalidGraphicOperation "Canvas does not allow drawing". OnChanging and
// OnChange are told around every drawing call.
#pragma once

#include <memory>
#include <vector>

#include "platform/graphics/GfxDC.h"
#include "platform/graphics/GfxGraphics.h"

namespace vcl {

class TGraphic;

enum TTextFormats : Byte {
  tfBottom, tfCalcRect, tfCenter, tfEditControl, tfEndEllipsis, tfPathEllipsis, tfExpandTabs,
  tfExternalLeading, tfLeft, tfModifyString, tfNoClip, tfNoPrefix, tfRight, tfRtlReading, tfSingleLine,
  tfTop, tfVerticalCenter, tfWordBreak, tfHidePrefix, tfNoFullWidthCharBreak, tfPrefixOnly, tfTabStop,
  tfWordEllipsis, tfComposited
};
using TTextFormat = rtl::TSet<TTextFormats>;
// The DT_ flags of a text format.
Cardinal TextFormatToFlags(TTextFormat format);

class TCanvas : public TPersistent {
  VCL_CLASS(TCanvas, TPersistent)
  TCanvas();
  ~TCanvas() override;

  // The context, made by CreateHandle when there is none (null when that
  // makes none).
  HDC Handle();
  // Draws on `dc` from now on (null: none); the context is not owned.
  void SetHandle(HDC dc);
  bool HandleAllocated() const { return fHandle != nullptr; }

  TFont* Font() const { return fFont.get(); }
  void SetFont(TFont* value) { fFont->Assign(value); }
  TPen* Pen() const { return fPen.get(); }
  void SetPen(TPen* value) { fPen->Assign(value); }
  TBrush* Brush() const { return fBrush.get(); }
  void SetBrush(TBrush* value) { fBrush->Assign(value); }
  TPoint PenPos();
  void SetPenPos(TPoint value) { MoveTo(value.X, value.Y); }
  TCopyMode CopyMode() const { return fCopyMode; }
  void SetCopyMode(TCopyMode value) { fCopyMode = value; }
  // ETO_ options every TextOut and TextRect adds.
  Integer TextFlags() const { return fTextFlags; }
  void SetTextFlags(Integer value) { fTextFlags = value; }
  // The bounds of the clip region, in logical coordinates.
  TRect ClipRect();
  // CLR_INVALID (as -1) outside the surface or the clip.
  TColor Pixels(Integer x, Integer y);
  void SetPixels(Integer x, Integer y, TColor color);

  void MoveTo(Integer x, Integer y);
  void LineTo(Integer x, Integer y);
  void Polyline(const std::vector<TPoint>& points);
  void PolyPolyline(const std::vector<TPoint>& points, const std::vector<Cardinal>& counts);
  void Polygon(const std::vector<TPoint>& points);
  void Rectangle(Integer left, Integer top, Integer right, Integer bottom);
  void Rectangle(const TRect& rect) { Rectangle(rect.Left, rect.Top, rect.Right, rect.Bottom); }
  void RoundRect(Integer left, Integer top, Integer right, Integer bottom, Integer cornerWidth, Integer cornerHeight);
  void RoundRect(const TRect& rect, Integer cornerWidth, Integer cornerHeight) {
    RoundRect(rect.Left, rect.Top, rect.Right, rect.Bottom, cornerWidth, cornerHeight);
  }
  void Ellipse(Integer left, Integer top, Integer right, Integer bottom);
  void Ellipse(const TRect& rect) { Ellipse(rect.Left, rect.Top, rect.Right, rect.Bottom); }
  void FillRect(const TRect& rect);
  void FrameRect(const TRect& rect);
  // The dotted focus frame in the brush's and the font's colours; drawing
  // it twice removes it.
  void DrawFocusRect(const TRect& rect);

  // Writes at (x, y) (the text's top left); the pen moves to its end.
  void TextOut(Integer x, Integer y, StringView text);
  // Writes at (x, y) clipped to `rect`, which an opaque brush fills first.
  void TextRect(const TRect& rect, Integer x, Integer y, StringView text);
  // DrawText with a text format; with tfCalcRect `rect` receives the
  // text's extent and nothing is drawn. The text is never changed
  // (tfModifyString has no effect).
  void TextRect(TRect& rect, String& text, TTextFormat format);
  TSize TextExtent(StringView text);
  Integer TextWidth(StringView text) { return TextExtent(text).cx; }
  Integer TextHeight(StringView text) { return TextExtent(text).cy; }

  // Pictures: at their own size, or scaled into a rectangle.
  void Draw(Integer x, Integer y, TGraphic* graphic);
  // With a constant opacity (0 .. 255).
  void Draw(Integer x, Integer y, TGraphic* graphic, Byte opacity);
  void StretchDraw(const TRect& rect, TGraphic* graphic);
  // Copies `source` of another canvas into `dest` with the copy mode.
  void CopyRect(const TRect& dest, TCanvas* canvas, const TRect& source);

  const rtl::TNotifyEvent& OnChange() const { return fOnChange; }
  void SetOnChange(rtl::TNotifyEvent value) { fOnChange = value; }
  const rtl::TNotifyEvent& OnChanging() const { return fOnChanging; }
  void SetOnChanging(rtl::TNotifyEvent value) { fOnChanging = value; }

  // The handle with the canvas's objects selected; raises without one.
  HDC RequiredHandle();
  // Selects font, pen and brush again before the next drawing call (after
  // the handle's state was changed directly).
  void Refresh() { fFontValid = fPenValid = fBrushValid = false; }

 protected:
  // Makes a context for a canvas without one; nothing here.
  virtual void CreateHandle() {}
  virtual void Changing();
  virtual void Changed();

 private:
  void FontChanged(TObject*) { fFontValid = false; }
  void PenChanged(TObject*) { fPenValid = false; }
  void BrushChanged(TObject*) { fBrushValid = false; }

  HDC fHandle = nullptr;
  std::unique_ptr<TFont> fFont;
  std::unique_ptr<TPen> fPen;
  std::unique_ptr<TBrush> fBrush;
  bool fFontValid = false;
  bool fPenValid = false;
  bool fBrushValid = false;
  TCopyMode fCopyMode = cmSrcCopy;
  Integer fTextFlags = 0;
  rtl::TNotifyEvent fOnChange;
  rtl::TNotifyEvent fOnChanging;
};

}  // namespace vcl
