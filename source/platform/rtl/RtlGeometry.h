// The platform's plane geometry: points, sizes and rectangles in whole
// pixels, with the rectangle routines the drawing and window code uses.
//
// A rectangle covers the pixels Left .. Right - 1 and Top .. Bottom - 1:
// its right and bottom edges are exclusive, so its width is Right - Left.
// A rectangle whose Right <= Left or Bottom <= Top is empty. The routines
// never normalise a rectangle unless they say so.
#pragma once

#include "platform/rtl/RtlTypes.h"

namespace rtl {

struct TPoint {
  Integer X = 0;
  Integer Y = 0;

  constexpr TPoint() = default;
  constexpr TPoint(Integer x, Integer y) : X(x), Y(y) {}
  friend constexpr bool operator==(const TPoint&, const TPoint&) = default;
  constexpr TPoint operator+(const TPoint& o) const { return {X + o.X, Y + o.Y}; }
  constexpr TPoint operator-(const TPoint& o) const { return {X - o.X, Y - o.Y}; }
};

struct TSize {
  Integer cx = 0;
  Integer cy = 0;

  constexpr TSize() = default;
  constexpr TSize(Integer w, Integer h) : cx(w), cy(h) {}
  friend constexpr bool operator==(const TSize&, const TSize&) = default;
};

struct TRect {
  Integer Left = 0;
  Integer Top = 0;
  Integer Right = 0;
  Integer Bottom = 0;

  constexpr TRect() = default;
  constexpr TRect(Integer l, Integer t, Integer r, Integer b) : Left(l), Top(t), Right(r), Bottom(b) {}
  constexpr TRect(const TPoint& topLeft, const TPoint& bottomRight)
      : Left(topLeft.X), Top(topLeft.Y), Right(bottomRight.X), Bottom(bottomRight.Y) {}
  friend constexpr bool operator==(const TRect&, const TRect&) = default;

  constexpr Integer Width() const { return Right - Left; }
  constexpr Integer Height() const { return Bottom - Top; }
  constexpr TSize Size() const { return {Width(), Height()}; }
  constexpr TPoint TopLeft() const { return {Left, Top}; }
  constexpr TPoint BottomRight() const { return {Right, Bottom}; }
  constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  // The pixel (x, y) lies inside: Left <= x < Right, Top <= y < Bottom.
  constexpr bool Contains(const TPoint& p) const {
    return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom;
  }
  constexpr void Offset(Integer dx, Integer dy) { Left += dx; Right += dx; Top += dy; Bottom += dy; }
  constexpr void Inflate(Integer dx, Integer dy) { Left -= dx; Right += dx; Top -= dy; Bottom += dy; }
  constexpr void SetWidth(Integer w) { Right = Left + w; }
  constexpr void SetHeight(Integer h) { Bottom = Top + h; }
  // Left <= Right and Top <= Bottom, by swapping the edges.
  constexpr void Normalize() {
    if (Left > Right) { Integer t = Left; Left = Right; Right = t; }
    if (Top > Bottom) { Integer t = Top; Top = Bottom; Bottom = t; }
  }
};

constexpr TPoint Point(Integer x, Integer y) { return {x, y}; }
constexpr TRect Rect(Integer left, Integer top, Integer right, Integer bottom) {
  return {left, top, right, bottom};
}
constexpr TRect Bounds(Integer left, Integer top, Integer width, Integer height) {
  return {left, top, left + width, top + height};
}

// The common part of a and b in `dst`; false (and an all-zero `dst`) when
// they do not overlap or either is empty.
bool IntersectRect(TRect& dst, const TRect& a, const TRect& b);
// The smallest rectangle holding a and b in `dst` (an empty one counts as
// absent); false when both are empty (`dst` all zero).
bool UnionRect(TRect& dst, const TRect& a, const TRect& b);
inline bool IsRectEmpty(const TRect& r) { return r.IsEmpty(); }
inline bool PtInRect(const TRect& r, const TPoint& p) { return r.Contains(p); }
inline bool EqualRect(const TRect& a, const TRect& b) { return a == b; }
inline void OffsetRect(TRect& r, Integer dx, Integer dy) { r.Offset(dx, dy); }
inline void InflateRect(TRect& r, Integer dx, Integer dy) { r.Inflate(dx, dy); }
// "(l, t, r, b)", for messages and logs.
String RectToString(const TRect& r);

}  // namespace rtl
