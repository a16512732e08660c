/*
 * Computes the band from one side of a rectangle to the matching container edge, with the
 * container's top-left corner as origin.
 */
#include "zt/zcl/iZCLOverlapControl.h"

namespace zt {

rtl::TRect ZCLOverlapBand(const rtl::TRect& rect, TZCLOverlappingDirection direction, rtl::Integer width,
                          rtl::Integer height) {
  switch (direction) {
    case odLeft: return rtl::TRect(0, rect.Top, rect.Left, rect.Bottom);
    case odRight: return rtl::TRect(rect.Right, rect.Top, width, rect.Bottom);
    case odTop: return rtl::TRect(rect.Left, 0, rect.Right, rect.Top);
    case odBottom: return rtl::TRect(rect.Left, rect.Bottom, rect.Right, height);
  }
  // Reached only for a value outside the four directions.
  return rect;
}

}  // namespace zt
