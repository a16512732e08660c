// cairo through a function table filled on first use. <cairo.h> gives the
// types and constants; every function comes from the loaded library.
#include "platform/graphics/GfxLibCairo.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

#include "platform/graphics/GfxConsts.h"
#include "platform/graphics/GfxLibraries.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"

namespace vcl {

// ---------------------------------------------------------------------------
// TPath

void TPath::MoveTo(double x, double y) { fElements.push_back({TOp::MoveTo, {x, 0, 0}, {y, 0, 0}}); }
void TPath::LineTo(double x, double y) { fElements.push_back({TOp::LineTo, {x, 0, 0}, {y, 0, 0}}); }
void TPath::CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) {
  fElements.push_back({TOp::CurveTo, {x1, x2, x3}, {y1, y2, y3}});
}
void TPath::Close() { fElements.push_back({TOp::Close, {0, 0, 0}, {0, 0, 0}}); }

namespace {
// The control-point distance of a quarter circle made of one cubic curve.
constexpr double kKappa = 0.5522847498307936;
}  // namespace

void TPath::AddEllipse(double left, double top, double right, double bottom) {
  const double cx = (left + right) / 2, cy = (top + bottom) / 2;
  const double rx = (right - left) / 2, ry = (bottom - top) / 2;
  const double kx = rx * kKappa, ky = ry * kKappa;
  MoveTo(cx + rx, cy);
  CurveTo(cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry);
  CurveTo(cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy);
  CurveTo(cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry);
  CurveTo(cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy);
  Close();
}

void TPath::AddRoundRect(double left, double top, double right, double bottom, double rx, double ry) {
  rx = std::clamp(rx, 0.0, (right - left) / 2);
  ry = std::clamp(ry, 0.0, (bottom - top) / 2);
  if (rx <= 0 || ry <= 0) {
    MoveTo(left, top);
    LineTo(right, top);
    LineTo(right, bottom);
    LineTo(left, bottom);
    Close();
    return;
  }
  const double kx = rx * kKappa, ky = ry * kKappa;
  MoveTo(left + rx, top);
  LineTo(right - rx, top);
  CurveTo(right - rx + kx, top, right, top + ry - ky, right, top + ry);
  LineTo(right, bottom - ry);
  CurveTo(right, bottom - ry + ky, right - rx + kx, bottom, right - rx, bottom);
  LineTo(left + rx, bottom);
  CurveTo(left + rx - kx, bottom, left, bottom - ry + ky, left, bottom - ry);
  LineTo(left, top + ry);
  CurveTo(left, top + ry - ky, left + rx - kx, top, left + rx, top);
  Close();
}

void TCoverageMask::Reset(rtl::Integer left, rtl::Integer top, rtl::Integer width, rtl::Integer height) {
  Left = left;
  Top = top;
  Width = std::max(width, 0);
  Height = std::max(height, 0);
  // cairo wants A8 rows aligned to 4 bytes.
  Stride = (Width + 3) & ~3;
  Data.assign(size_t(Stride) * size_t(Height), 0);
}

namespace gfxcairo {

namespace {

#define GFX_CAIRO_FUNCTIONS(X)          \
  X(cairo_image_surface_create_for_data) \
  X(cairo_surface_destroy)               \
  X(cairo_surface_flush)                 \
  X(cairo_surface_status)                \
  X(cairo_create)                        \
  X(cairo_destroy)                       \
  X(cairo_status)                        \
  X(cairo_status_to_string)              \
  X(cairo_set_antialias)                 \
  X(cairo_set_fill_rule)                 \
  X(cairo_set_line_width)                \
  X(cairo_set_line_cap)                  \
  X(cairo_set_line_join)                 \
  X(cairo_set_operator)                  \
  X(cairo_set_source_rgba)               \
  X(cairo_translate)                     \
  X(cairo_new_path)                      \
  X(cairo_move_to)                       \
  X(cairo_line_to)                       \
  X(cairo_curve_to)                      \
  X(cairo_close_path)                    \
  X(cairo_fill)                          \
  X(cairo_stroke)

struct TApi {
  GFX_CAIRO_FUNCTIONS(GFX_LIBRARY_FIELD)
  void Resolve(void* handle, const rtl::String& fileName) { GFX_CAIRO_FUNCTIONS(GFX_LIBRARY_RESOLVE) }
};

gfxlib::TLoadedApi<TApi> gApi(&TGraphicsSettings::CairoLibrary);

const TApi& Api() { return gApi.Get(); }

[[noreturn]] void Fail(const TApi& api, cairo_status_t status) {
  throw EGraphicsLibraryError(rtl::Format(
      SGraphicsLibraryFailed,
      {GraphicsSettings().CairoLibrary, rtl::Utf8ToString(api.cairo_status_to_string(status))}));
}

// A cairo context drawing into the mask's own buffer; freed with the object.
class TMaskContext {
 public:
  TMaskContext(const TApi& api, TCoverageMask& mask) : fApi(api) {
    fSurface = api.cairo_image_surface_create_for_data(mask.Data.data(), CAIRO_FORMAT_A8, mask.Width,
                                                       mask.Height, mask.Stride);
    const cairo_status_t status = api.cairo_surface_status(fSurface);
    if (status != CAIRO_STATUS_SUCCESS) {
      api.cairo_surface_destroy(fSurface);
      Fail(api, status);
    }
    fCr = api.cairo_create(fSurface);
    api.cairo_translate(fCr, -mask.Left, -mask.Top);
    api.cairo_set_source_rgba(fCr, 0, 0, 0, 1);
    api.cairo_set_operator(fCr, CAIRO_OPERATOR_OVER);
  }
  ~TMaskContext() {
    fApi.cairo_destroy(fCr);
    fApi.cairo_surface_destroy(fSurface);
  }
  TMaskContext(const TMaskContext&) = delete;
  TMaskContext& operator=(const TMaskContext&) = delete;

  cairo_t* Cr() const { return fCr; }
  void Finish() {
    const cairo_status_t status = fApi.cairo_status(fCr);
    fApi.cairo_surface_flush(fSurface);
    if (status != CAIRO_STATUS_SUCCESS) Fail(fApi, status);
  }

 private:
  const TApi& fApi;
  cairo_surface_t* fSurface = nullptr;
  cairo_t* fCr = nullptr;
};

void SetPath(const TApi& api, cairo_t* cr, const TPath& path) {
  api.cairo_new_path(cr);
  for (const TPath::TElement& e : path.Elements()) {
    switch (e.Op) {
      case TPath::TOp::MoveTo: api.cairo_move_to(cr, e.X[0], e.Y[0]); break;
      case TPath::TOp::LineTo: api.cairo_line_to(cr, e.X[0], e.Y[0]); break;
      case TPath::TOp::CurveTo: api.cairo_curve_to(cr, e.X[0], e.Y[0], e.X[1], e.Y[1], e.X[2], e.Y[2]); break;
      case TPath::TOp::Close: api.cairo_close_path(cr); break;
    }
  }
}

}  // namespace

void FillPath(const TPath& path, TFillRule rule, bool antialias, TCoverageMask& mask) {
  if (path.Empty() || mask.Width <= 0 || mask.Height <= 0) return;
  const TApi& api = Api();
  TMaskContext context(api, mask);
  cairo_t* cr = context.Cr();
  api.cairo_set_antialias(cr, antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
  api.cairo_set_fill_rule(cr, rule == TFillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
  SetPath(api, cr, path);
  api.cairo_fill(cr);
  context.Finish();
}

void StrokePath(const TPath& path, const TStrokeStyle& style, bool antialias, TCoverageMask& mask) {
  if (path.Empty() || mask.Width <= 0 || mask.Height <= 0) return;
  const TApi& api = Api();
  TMaskContext context(api, mask);
  cairo_t* cr = context.Cr();
  api.cairo_set_antialias(cr, antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
  api.cairo_set_line_width(cr, style.Width);
  api.cairo_set_line_cap(cr, style.Cap == TLineCap::Flat    ? CAIRO_LINE_CAP_BUTT
                             : style.Cap == TLineCap::Round ? CAIRO_LINE_CAP_ROUND
                                                            : CAIRO_LINE_CAP_SQUARE);
  api.cairo_set_line_join(cr, style.Join == TLineJoin::Miter   ? CAIRO_LINE_JOIN_MITER
                              : style.Join == TLineJoin::Round ? CAIRO_LINE_JOIN_ROUND
                                                               : CAIRO_LINE_JOIN_BEVEL);
  SetPath(api, cr, path);
  api.cairo_stroke(cr);
  context.Finish();
}

void CheckLibrary(const rtl::String& fileName) { gfxlib::Check<TApi>(fileName); }

}  // namespace gfxcairo

}  // namespace vcl
