// The boundary to cairo: the only unit that sees cairo's header.
//
// cairo rasterises the shapes of the canvas (ellipses, rounded rectangles,
// polygons, wide lines) into 8-bit coverage masks; the canvas then applies
// its colours, raster operations and clip to the masked pixels itself, so
// that the platform's pixel rules hold (see GfxRaster). Paths are given in
// pixel coordinates, where the pixel (x, y) covers the square from (x, y)
// to (x + 1, y + 1) and its centre is (x + 0.5, y + 0.5).
//
// The library is loaded on first use (GfxLibraries); a missing library or
// function raises EGraphicsLibraryError, a failing cairo call
// EGraphicsLibraryError with cairo's status text.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/RtlTypes.h"

namespace vcl {

// A path of straight and cubic Bézier segments, with the platform's shapes
// built from them.
class TPath {
 public:
  enum class TOp : std::uint8_t { MoveTo, LineTo, CurveTo, Close };
  struct TElement {
    TOp Op;
    double X[3];
    double Y[3];
  };

  void MoveTo(double x, double y);
  void LineTo(double x, double y);
  void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3);
  void Close();
  // A closed ellipse in the box (left, top) - (right, bottom).
  void AddEllipse(double left, double top, double right, double bottom);
  // A closed rectangle with corners rounded by quarter ellipses of
  // `rx` x `ry` (clamped to half the box).
  void AddRoundRect(double left, double top, double right, double bottom, double rx, double ry);

  const std::vector<TElement>& Elements() const { return fElements; }
  bool Empty() const { return fElements.empty(); }

 private:
  std::vector<TElement> fElements;
};

// 8-bit coverage (0 = outside, 255 = inside) of the pixels Left .. Left +
// Width - 1, Top .. Top + Height - 1 of a surface.
struct TCoverageMask {
  rtl::Integer Left = 0;
  rtl::Integer Top = 0;
  rtl::Integer Width = 0;
  rtl::Integer Height = 0;
  rtl::Integer Stride = 0;  // bytes per row
  std::vector<std::uint8_t> Data;

  // Sized and cleared (all 0).
  void Reset(rtl::Integer left, rtl::Integer top, rtl::Integer width, rtl::Integer height);
  std::uint8_t At(rtl::Integer x, rtl::Integer y) const {
    return Data[size_t(y - Top) * size_t(Stride) + size_t(x - Left)];
  }
  std::uint8_t* Row(rtl::Integer y) { return Data.data() + size_t(y - Top) * size_t(Stride); }
};

enum class TFillRule : std::uint8_t { EvenOdd, Winding };
enum class TLineCap : std::uint8_t { Flat, Round, Square };
enum class TLineJoin : std::uint8_t { Miter, Round, Bevel };

struct TStrokeStyle {
  double Width = 1;
  TLineCap Cap = TLineCap::Round;
  TLineJoin Join = TLineJoin::Round;
};

namespace gfxcairo {

// Adds the coverage of the filled (or stroked) path to `mask`, which must
// be sized already; without anti-aliasing a pixel is covered when its
// centre is inside. Raises EGraphicsLibraryError.
void FillPath(const TPath& path, TFillRule rule, bool antialias, TCoverageMask& mask);
void StrokePath(const TPath& path, const TStrokeStyle& style, bool antialias, TCoverageMask& mask);

// Loads cairo from `fileName` and checks its functions, without keeping it
// (for diagnostics and tests); raises EGraphicsLibraryError.
void CheckLibrary(const rtl::String& fileName);

}  // namespace gfxcairo

}  // namespace vcl
