/*
 * Turns canvas calls into calls of the same kind on a device context. Drawing methods first obtain
 * the context through RequiredHandle, which raises or brings font, pen and brush up to date, and
 * only then tell OnChanging, draw and tell OnChange. A call that fails for want of a context
 * therefore reports no change. Three validity flags link the parts: the objects' change handlers
 * and SetHandle clear them, and RequiredHandle sets them again. Pictures take another path: they
 * are handed this canvas and draw themselves on it.
 */
#include "platform/graphics/GfxCanvas.h"

#include "platform/graphics/GfxConsts.h"
#include "platform/graphics/GfxGraphic.h"

namespace vcl {

Cardinal TextFormatToFlags(TTextFormat format) {
  // Indexed by the value of TTextFormats, so the order must match the enum exactly. tfComposited
  // has no flag and adds 0; tfCenter with tfSingleLine gives DT_CENTER | DT_SINGLELINE.
  static constexpr Cardinal kFlags[] = {
      DT_BOTTOM,      DT_CALCRECT,   DT_CENTER,     DT_EDITCONTROL, DT_END_ELLIPSIS,
      DT_PATH_ELLIPSIS, DT_EXPANDTABS, DT_EXTERNALLEADING, DT_LEFT, DT_MODIFYSTRING,
      DT_NOCLIP,      DT_NOPREFIX,   DT_RIGHT,      DT_RTLREADING,  DT_SINGLELINE,
      DT_TOP,         DT_VCENTER,    DT_WORDBREAK,  DT_HIDEPREFIX,  DT_NOFULLWIDTHCHARBREAK,
      DT_PREFIXONLY,  DT_TABSTOP,    DT_WORD_ELLIPSIS, 0 /* tfComposited */};
  Cardinal flags = 0;
  for (Byte f = tfBottom; f <= tfComposited; ++f)
    if (format.Contains(TTextFormats(f))) flags |= kFlags[f];
  return flags;
}

TCanvas::TCanvas()
    : fFont(std::make_unique<TFont>()), fPen(std::make_unique<TPen>()), fBrush(std::make_unique<TBrush>()) {
  // These handlers are how the canvas learns that an object was altered through Font(), Pen() or
  // Brush(). Replacing one would leave the old settings selected in the context.
  fFont->SetOnChange(rtl::MethodOf<&TCanvas::FontChanged>(this));
  fPen->SetOnChange(rtl::MethodOf<&TCanvas::PenChanged>(this));
  fBrush->SetOnChange(rtl::MethodOf<&TCanvas::BrushChanged>(this));
}

TCanvas::~TCanvas() = default;

// A CreateHandle override has to store its context with SetHandle, as fHandle is private. While it
// makes none, each call tries again.
HDC TCanvas::Handle() {
  if (!fHandle) CreateHandle();
  return fHandle;
}

void TCanvas::SetHandle(HDC dc) {
  if (dc == fHandle) return;
  fHandle = dc;
  // The new context has none of the canvas's objects selected, so all three must be selected
  // before the next drawing. Setting the same context again returns earlier and keeps the flags.
  fFontValid = fPenValid = fBrushValid = false;
}

HDC TCanvas::RequiredHandle() {
  HDC dc = Handle();
  if (!dc) throw EInvalidGraphicOperation(SNoCanvasHandle);
  if (!fFontValid) {
    dc->SetFont(fFont->Data());
    // A system colour is resolved at this moment; a later SetSysColor reaches the text only once
    // the font is selected again, for example after Refresh.
    SetTextColor(dc, ColorToRGB(fFont->Color()));
    fFontValid = true;
  }
  if (!fPenValid) {
    dc->SetPen(fPen->Data());
    SetROP2(dc, PenModeToRop2(fPen->Mode()));
    fPenValid = true;
  }
  if (!fBrushValid) {
    const TBrushData brush = fBrush->Data();
    dc->SetBrush(brush);
    if (brush.Style == bsSolid || brush.Pattern) {
      SetBkColor(dc, ColorToRGB(fBrush->Color()));
      SetBkMode(dc, OPAQUE);
    } else {
      // Hatches and clear brushes: the gaps show what is there.
      SetBkColor(dc, ~ColorToRGB(fBrush->Color()) & 0xFFFFFF);
      SetBkMode(dc, TRANSPARENT);
    }
    fBrushValid = true;
  }
  return dc;
}

void TCanvas::Changing() {
  if (fOnChanging) fOnChanging(this);
}

void TCanvas::Changed() {
  if (fOnChange) fOnChange(this);
}

TPoint TCanvas::PenPos() {
  TPoint p;
  GetCurrentPositionEx(RequiredHandle(), p);
  return p;
}

TRect TCanvas::ClipRect() {
  TRect r;
  GetClipBox(RequiredHandle(), r);
  return r;
}

TColor TCanvas::Pixels(Integer x, Integer y) { return TColor(GetPixel(RequiredHandle(), x, y)); }

void TCanvas::SetPixels(Integer x, Integer y, TColor color) {
  HDC dc = RequiredHandle();
  Changing();
  SetPixel(dc, x, y, ColorToRGB(color));
  Changed();
}

// Tells no event, since moving the pen changes no pixels.
void TCanvas::MoveTo(Integer x, Integer y) { MoveToEx(RequiredHandle(), x, y); }

void TCanvas::LineTo(Integer x, Integer y) {
  HDC dc = RequiredHandle();
  Changing();
  vcl::LineTo(dc, x, y);
  Changed();
}

void TCanvas::Polyline(const std::vector<TPoint>& points) {
  HDC dc = RequiredHandle();
  Changing();
  vcl::Polyline(dc, points.data(), Integer(points.size()));
  Changed();
}

void TCanvas::PolyPolyline(const std::vector<TPoint>& points, const std::vector<Cardinal>& counts) {
  HDC dc = RequiredHandle();
  // The counts split one run of points: {2, 3} takes points 0 to 1 and 2 to 4 and so needs at
  // least five. Checked before Changing, so a refused call reports nothing; surplus points are
  // ignored.
  size_t total = 0;
  for (Cardinal c : counts) total += c;
  if (total > points.size()) throw rtl::EArgumentOutOfRangeException(u"PolyPolyline: more points counted than given");
  Changing();
  vcl::PolyPolyline(dc, points.data(), counts.data(), Integer(counts.size()));
  Changed();
}

void TCanvas::Polygon(const std::vector<TPoint>& points) {
  HDC dc = RequiredHandle();
  Changing();
  vcl::Polygon(dc, points.data(), Integer(points.size()));
  Changed();
}

void TCanvas::Rectangle(Integer left, Integer top, Integer right, Integer bottom) {
  HDC dc = RequiredHandle();
  Changing();
  vcl::Rectangle(dc, left, top, right, bottom);
  Changed();
}

void TCanvas::RoundRect(Integer left, Integer top, Integer right, Integer bottom, Integer cornerWidth,
                        Integer cornerHeight) {
  HDC dc = RequiredHandle();
  Changing();
  vcl::RoundRect(dc, left, top, right, bottom, cornerWidth, cornerHeight);
  Changed();
}

void TCanvas::Ellipse(Integer left, Integer top, Integer right, Integer bottom) {
  HDC dc = RequiredHandle();
  Changing();
  vcl::Ellipse(dc, left, top, right, bottom);
  Changed();
}

void TCanvas::FillRect(const TRect& rect) {
  HDC dc = RequiredHandle();
  Changing();
  // Passes the canvas's brush directly instead of relying on the one selected in the context.
  vcl::FillRect(dc, rect, fBrush->Data());
  Changed();
}

void TCanvas::FrameRect(const TRect& rect) {
  HDC dc = RequiredHandle();
  Changing();
  vcl::FrameRect(dc, rect, fBrush->Data());
  Changed();
}

void TCanvas::DrawFocusRect(const TRect& rect) {
  HDC dc = RequiredHandle();
  Changing();
  vcl::DrawFocusRect(dc, rect);
  Changed();
}

void TCanvas::TextOut(Integer x, Integer y, StringView text) {
  HDC dc = RequiredHandle();
  Changing();
  ExtTextOut(dc, x, y, Cardinal(fTextFlags), nullptr, text);
  // The pen moves by the width measured with the current font: text 35 wide written at x = 10
  // leaves it at 45, with y unchanged.
  MoveToEx(dc, x + TextWidth(text), y);
  Changed();
}

void TCanvas::TextRect(const TRect& rect, Integer x, Integer y, StringView text) {
  HDC dc = RequiredHandle();
  Changing();
  Cardinal options = ETO_CLIPPED | Cardinal(fTextFlags);
  if (fBrush->Style() != bsClear) options |= ETO_OPAQUE;
  ExtTextOut(dc, x, y, options, &rect, text);
  Changed();
}

void TCanvas::TextRect(TRect& rect, String& text, TTextFormat format) {
  HDC dc = RequiredHandle();
  // DT_MODIFYSTRING is masked out because it would let DrawText write its shortened text back into
  // the caller's string.
  const Cardinal flags = TextFormatToFlags(format) & ~DT_MODIFYSTRING;
  Changing();
  DrawText(dc, text, rect, flags);
  Changed();
}

TSize TCanvas::TextExtent(StringView text) {
  TSize size;
  GetTextExtentPoint32(RequiredHandle(), text, size);
  return size;
}

void TCanvas::Draw(Integer x, Integer y, TGraphic* graphic) { Draw(x, y, graphic, 255); }

void TCanvas::Draw(Integer x, Integer y, TGraphic* graphic, Byte opacity) {
  // Nothing to draw is no error: this returns before a context is required, so even a canvas that
  // cannot make one does not raise, and no event is told.
  if (!graphic || graphic->Empty()) return;
  // Called for its effects: it raises before OnChanging is told and selects the canvas's objects
  // before the graphic draws.
  RequiredHandle();
  Changing();
  const TRect rect = rtl::Bounds(x, y, graphic->Width(), graphic->Height());
  // Full opacity takes the graphic's plain Draw; 0 to 254 go to DrawTransparent.
  if (opacity == 255)
    graphic->Draw(this, rect);
  else
    graphic->DrawTransparent(this, rect, opacity);
  Changed();
}

void TCanvas::StretchDraw(const TRect& rect, TGraphic* graphic) {
  if (!graphic || graphic->Empty()) return;
  RequiredHandle();
  Changing();
  graphic->Draw(this, rect);
  Changed();
}

void TCanvas::CopyRect(const TRect& dest, TCanvas* canvas, const TRect& source) {
  HDC dc = RequiredHandle();
  // The source needs a context too and may make or refuse one here, before any event. `canvas`
  // must not be null. Only the destination tells its events.
  HDC src = canvas->RequiredHandle();
  Changing();
  StretchBlt(dc, dest.Left, dest.Top, dest.Width(), dest.Height(), src, source.Left, source.Top, source.Width(),
             source.Height(), Cardinal(fCopyMode));
  Changed();
}

}  // namespace vcl
