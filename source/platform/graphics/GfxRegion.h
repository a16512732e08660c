// Regions: sets of pixels made of rectangles, as clipping and invalid
// areas use them. A region is kept as disjoint, non-empty rectangles;
// every operation keeps it so. Two regions are equal when they cover the
// same pixels, however their rectangles are cut.
#pragma once

#include <vector>

#include "platform/rtl/RtlGeometry.h"

namespace vcl {

using rtl::Integer;
using rtl::TRect;

class TRegion {
 public:
  TRegion() = default;
  explicit TRegion(const TRect& rect) { Union(rect); }

  bool IsEmpty() const { return fRects.empty(); }
  const std::vector<TRect>& Rects() const { return fRects; }
  // The smallest rectangle around the region (all zero when empty).
  TRect Bounds() const;
  bool Contains(Integer x, Integer y) const;
  // True when some pixel of `rect` belongs to the region.
  bool Intersects(const TRect& rect) const;
  // The number of pixels.
  rtl::Int64 Area() const;

  void Clear() { fRects.clear(); }
  void SetRect(const TRect& rect);
  void Union(const TRect& rect);
  void Union(const TRegion& other);
  void Intersect(const TRect& rect);
  void Intersect(const TRegion& other);
  void Subtract(const TRect& rect);
  void Subtract(const TRegion& other);
  void Xor(const TRegion& other);
  void Offset(Integer dx, Integer dy);

  friend bool operator==(const TRegion& a, const TRegion& b);

 private:
  std::vector<TRect> fRects;
};

}  // namespace vcl
