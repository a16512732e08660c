// The sort-marker glyphs of grid titles.
#include "base/lib/cmpl/uZtDBGridPainter.h"

#include "platform/graphics/GfxCanvas.h"
#include "platform/styles/StyleImageAssets.h"
#include "platform/styles/StyleServices.h"

namespace zt {

// GetSortMarkerBitmap casts a marker straight to a glyph number, so a change to either enumeration
// that breaks the match must stop the build here.
static_assert(smNone == TSortMarker(vcl::smgNone) && smDown == TSortMarker(vcl::smgDown) &&
                  smUp == TSortMarker(vcl::smgUp) && smNA == TSortMarker(vcl::smgNA),
              "the markers name the glyphs of the same number");

vcl::TBitmap* TZtDBGridPainter::GetSortMarkerBitmap(TSortMarker marker) {
  // Taken by reference, so the bitmap made below fills the slot and later calls return it at once.
  auto& slot = fSortMarkerBitmaps[marker];
  if (slot) return slot.get();
  slot = std::make_unique<vcl::TBitmap>();
  const vcl::TColor outline = vcl::StyleServices()->GetStyleFontColor(vcl::sfHeaderSectionTextNormal);
  const vcl::TColor ink =
      marker == smNone ? outline : ZtNamedColor(u"qcl_SortingColumnTitleFont", outline);
  vcl::DrawSortMarkerGlyph(slot.get(), vcl::TSortMarkerGlyph(marker), ink);
  return slot.get();
}

void TZtDBGridPainter::DrawSortMarker(TSortMarker marker, const TRect& rect, vcl::TCanvas* canvas) {
  // With Top 10 and Bottom 27, (17 - 7) / 2 = 5 puts the glyph at 15; an odd spare pixel falls
  // below it.
  canvas->Draw(rect.Left, rect.Top + (rect.Bottom - rect.Top - 7) / 2, GetSortMarkerBitmap(marker));
}

}  // namespace zt
