/*
 * Does set arithmetic on pixel areas held as lists of rectangles. Almost everything rests on
 * SubtractRect, which cuts one rectangle into pieces around another; Union, Xor and comparison are
 * built from subtraction. Area and Xor count on the rectangles being disjoint, so new code must
 * not append one that overlaps.
 */
#include "platform/graphics/GfxRegion.h"

#include <algorithm>

namespace vcl {

namespace {

// Appends the parts of `r` outside `cut` to `out`.
void SubtractRect(const TRect& r, const TRect& cut, std::vector<TRect>& out) {
  TRect common;
  if (!rtl::IntersectRect(common, r, cut)) {
    out.push_back(r);
    return;
  }
  if (r.Top < common.Top) out.emplace_back(r.Left, r.Top, r.Right, common.Top);
  if (common.Bottom < r.Bottom) out.emplace_back(r.Left, common.Bottom, r.Right, r.Bottom);
  if (r.Left < common.Left) out.emplace_back(r.Left, common.Top, common.Left, common.Bottom);
  if (common.Right < r.Right) out.emplace_back(common.Right, common.Top, r.Right, common.Bottom);
}

}  // namespace

TRect TRegion::Bounds() const {
  TRect bounds;
  // The start value is the zero rectangle, which UnionRect has to ignore as empty; otherwise the
  // point (0, 0) would be drawn into the bounds.
  for (const TRect& r : fRects) rtl::UnionRect(bounds, bounds, r);
  return bounds;
}

bool TRegion::Contains(Integer x, Integer y) const {
  for (const TRect& r : fRects)
    if (r.Contains({x, y})) return true;
  return false;
}

bool TRegion::Intersects(const TRect& rect) const {
  TRect common;
  for (const TRect& r : fRects)
    if (rtl::IntersectRect(common, r, rect)) return true;
  return false;
}

rtl::Int64 TRegion::Area() const {
  rtl::Int64 area = 0;
  // Widened before multiplying: 100000 by 100000 does not fit in 32 bits.
  for (const TRect& r : fRects) area += rtl::Int64(r.Width()) * r.Height();
  return area;
}

void TRegion::SetRect(const TRect& rect) {
  fRects.clear();
  if (!rect.IsEmpty()) fRects.push_back(rect);
}

void TRegion::Union(const TRect& rect) {
  if (rect.IsEmpty()) return;
  // Clears the place first, so that the new rectangle can go in whole without overlapping.
  Subtract(rect);
  fRects.push_back(rect);
}

void TRegion::Union(const TRegion& other) {
  // Besides being needless, a union with itself would replace fRects while the loop walks it.
  if (&other == this) return;
  for (const TRect& r : other.fRects) Union(r);
}

void TRegion::Intersect(const TRect& rect) {
  std::vector<TRect> kept;
  TRect common;
  for (const TRect& r : fRects)
    if (rtl::IntersectRect(common, r, rect)) kept.push_back(common);
  fRects.swap(kept);
}

void TRegion::Intersect(const TRegion& other) {
  if (&other == this) return;
  std::vector<TRect> kept;
  TRect common;
  for (const TRect& a : fRects)
    for (const TRect& b : other.fRects)
      if (rtl::IntersectRect(common, a, b)) kept.push_back(common);
  fRects.swap(kept);
}

void TRegion::Subtract(const TRect& rect) {
  if (rect.IsEmpty()) return;
  std::vector<TRect> kept;
  kept.reserve(fRects.size() + 4);
  for (const TRect& r : fRects) SubtractRect(r, rect, kept);
  fRects.swap(kept);
}

void TRegion::Subtract(const TRegion& other) {
  if (&other == this) {
    fRects.clear();
    return;
  }
  for (const TRect& r : other.fRects) Subtract(r);
}

void TRegion::Xor(const TRegion& other) {
  // Must be worked out before Subtract changes this region. What remains of each side shares no
  // pixel with the other, so the rectangles can simply be appended.
  TRegion onlyOther = other;
  onlyOther.Subtract(*this);
  Subtract(other);
  for (const TRect& r : onlyOther.fRects) fRects.push_back(r);
}

void TRegion::Offset(Integer dx, Integer dy) {
  for (TRect& r : fRects) r.Offset(dx, dy);
}

bool operator==(const TRegion& a, const TRegion& b) {
  // With equal areas, one subtraction is enough: if nothing of `a` lies outside `b`, nothing of
  // `b` can be left over.
  if (a.Area() != b.Area()) return false;
  TRegion rest = a;
  rest.Subtract(b);
  return rest.IsEmpty();
}

}  // namespace vcl
