// `TZtDBGridPainter`: the sort-marker glyphs of grid titles, shared by the
// framework DB grid and the framework string grid so that both draw the
// same marker. The glyphs are 7 x 7 pixels on a transparent ground: an
// outline square (sortable, not sorted), a triangle pointing down
// (descending) or up (ascending), or nothing.
#pragma once

#include <array>
#include <memory>

#include "platform/graphics/GfxBitmap.h"
#include "zt/zcl/uZCLDBGrid.h"

namespace zt {

class TZtDBGridPainter {
 public:
  TZtDBGridPainter() = default;
  // Draws the glyph at the rectangle's left, centred vertically for its
  // 7 pixels.
  void DrawSortMarker(TSortMarker marker, const TRect& rect, vcl::TCanvas* canvas);
  // Built on first use with the colours of that moment: the header text
  // colour of the style for the square, the named sorted-title font colour
  // for the triangles.
  vcl::TBitmap* GetSortMarkerBitmap(TSortMarker marker);

 private:
  std::array<std::unique_ptr<vcl::TBitmap>, 4> fSortMarkerBitmaps;
};

}  // namespace zt
