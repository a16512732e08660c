// The platform's pixel rules on the raster back-end, through the device
// context routines.
#include <gtest/gtest.h>

#include "GfxTestSupport.h"

namespace {

using namespace gfxtest;

// A TColorRef has red in its low byte, so R is 0x0000FF and B is 0xFF0000, the reverse of the
// order in a TPixel.
constexpr TColorRef W = 0xFFFFFF, K = 0x000000, R = 0x0000FF, G = 0x00FF00, B = 0xFF0000;

// Sets the colour and leaves the other fields at their defaults, which the cases below rely on to
// mean a solid fill.
TBrushData Solid(TColorRef c) {
  TBrushData b;
  b.Color = TColor(c);
  return b;
}

struct TProbe {
  Integer X, Y;
  TColorRef Expected;
};

// Uses EXPECT, so one run reports each wrong probe of a case and not just the first.
void ExpectPixels(TSurface& s, std::initializer_list<TProbe> probes, const char* what) {
  for (const TProbe& p : probes)
    EXPECT_EQ(s.At(p.X, p.Y), p.Expected) << what << " at (" << p.X << ", " << p.Y << ")";
}

// Every pixel of the surface is one of the given colours (no blending).
void ExpectOnlyColors(TSurface& s, std::initializer_list<TColorRef> colors, const char* what) {
  // The ASSERT inside the loop ends this helper at the first unknown colour, which avoids a
  // message for each pixel; the calling test goes on after it.
  for (Integer y = 0; y < s.Pixels().Height(); ++y)
    for (Integer x = 0; x < s.Pixels().Width(); ++x) {
      const TColorRef c = s.At(x, y);
      bool known = false;
      for (TColorRef k : colors) known = known || c == k;
      ASSERT_TRUE(known) << what << ": colour " << std::hex << c << " at (" << std::dec << x << ", " << y << ")";
    }
}

TEST(GfxRaster, RightAndBottomEdgesAreExclusive) {
  struct TCase {
    const char* What;
    void (*Draw)(HDC);
    std::initializer_list<TProbe> Probes;
  };
  const TCase cases[] = {
      {"FillRect (2, 2, 5, 5)", [](HDC dc) { FillRect(dc, TRect(2, 2, 5, 5), Solid(K)); },
       {{2, 2, K}, {4, 4, K}, {5, 4, W}, {4, 5, W}, {1, 2, W}, {2, 1, W}}},
      {"FillRect of width 0", [](HDC dc) { FillRect(dc, TRect(3, 3, 3, 6), Solid(K)); }, {{3, 3, W}, {2, 3, W}}},
      {"Rectangle (1, 1, 6, 5), pen black, brush red",
       [](HDC dc) {
         // The pen is left at its default, black and one pixel wide. The frame then lies on
         // columns 1 and 5 and rows 1 and 4, and the brush fills columns 2 to 4 of rows 2 and 3.
         dc->SetBrush(Solid(R));
         Rectangle(dc, 1, 1, 6, 5);
       },
       {{1, 1, K}, {5, 1, K}, {5, 4, K}, {1, 4, K}, {3, 1, K}, {3, 4, K}, {2, 2, R}, {4, 3, R}, {6, 2, W}, {3, 5, W}}},
      {"Rectangle without pen is one pixel smaller",
       [](HDC dc) {
         // With no pen the brush fills columns 1 to 4 and rows 1 to 3. The column and row where
         // the right and bottom frame would lie stay white and are not filled in its place.
         dc->SetPen({psClear, 1, clBlack});
         dc->SetBrush(Solid(R));
         Rectangle(dc, 1, 1, 6, 5);
       },
       {{1, 1, R}, {4, 3, R}, {5, 3, W}, {4, 4, W}}},
      {"Rectangle with a clear brush keeps the inside",
       [](HDC dc) {
         dc->SetBrush({bsClear, clRed, nullptr});
         Rectangle(dc, 1, 1, 6, 5);
       },
       {{1, 1, K}, {3, 2, W}, {5, 4, K}}},
      {"Rectangle with a 2-pixel pen grows inwards",
       [](HDC dc) {
         // The box covers pixels 0 to 6. The wide pen takes 0 and 1 on one side and 5 and 6 on the
         // other, leaving 2 to 4 to the brush; nothing may reach pixel 7.
         dc->SetPen({psSolid, 2, clBlack});
         dc->SetBrush(Solid(R));
         Rectangle(dc, 0, 0, 7, 7);
       },
       {{0, 0, K}, {1, 1, K}, {2, 2, R}, {4, 4, R}, {5, 5, K}, {6, 6, K}, {7, 7, W}}},
      {"Ellipse (0, 0, 7, 7) stays inside its box",
       [](HDC dc) {
         // The outline touches the box at the middle of each side, at 0 and 6, since 7 is the
         // exclusive edge. The corner (0, 0) is outside the curve and stays white.
         dc->SetBrush(Solid(G));
         Ellipse(dc, 0, 0, 7, 7);
       },
       {{0, 3, K}, {6, 3, K}, {3, 0, K}, {3, 6, K}, {3, 3, G}, {0, 0, W}, {7, 3, W}, {3, 7, W}}},
      {"FrameRect (1, 1, 5, 4)", [](HDC dc) { FrameRect(dc, TRect(1, 1, 5, 4), Solid(B)); },
       {{1, 1, B}, {4, 1, B}, {4, 3, B}, {1, 3, B}, {2, 2, W}, {5, 1, W}, {1, 4, W}}},
      {"a brush of colour -1 fills nothing", [](HDC dc) { FillRect(dc, TRect(0, 0, 8, 8), {bsSolid, -1, nullptr}); },
       {{0, 0, W}, {4, 4, W}}},
      {"a pen and brush of clNone draw nothing", [](HDC dc) {
         // Both styles are solid here, so it is the colour clNone alone that has to suppress the
         // drawing, unlike the psClear and bsClear cases above.
         dc->SetPen({psSolid, 1, clNone});
         dc->SetBrush({bsSolid, clNone, nullptr});
         Rectangle(dc, 0, 0, 8, 8);
         Ellipse(dc, 0, 0, 8, 8);
       },
       {{0, 0, W}, {4, 4, W}, {0, 4, W}}},
  };
  for (const TCase& c : cases) {
    // A fresh white surface and device context for each case, so no pen, brush or pixel carries
    // over to the next.
    TSurface s(8, 8);
    c.Draw(s.Handle());
    ExpectPixels(s, c.Probes, c.What);
  }
}

TEST(GfxRaster, OnePixelLinesLeaveOutTheirLastPoint) {
  struct TCase {
    TPoint From, To;
    std::initializer_list<TPoint> On;
    std::initializer_list<TPoint> Off;
  };
  // The point left out is the one the line runs to, whatever the direction: from 5 to 0 the pixels
  // 5 to 1 are set and 0 stays white. Leaving out the right or lower end instead would pass the
  // first case and fail the second.
  const TCase cases[] = {
      {{0, 0}, {5, 0}, {{0, 0}, {4, 0}}, {{5, 0}}},
      {{5, 1}, {0, 1}, {{5, 1}, {1, 1}}, {{0, 1}}},
      {{2, 0}, {2, 6}, {{2, 0}, {2, 5}}, {{2, 6}}},
      {{0, 0}, {4, 4}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, {{4, 4}, {1, 0}, {0, 1}}},
      {{0, 6}, {6, 0}, {{0, 6}, {3, 3}, {5, 1}}, {{6, 0}}},
      {{0, 0}, {0, 0}, {}, {{0, 0}}},  // a line of no length draws nothing
  };
  for (const TCase& c : cases) {
    TSurface s(8, 8);
    MoveToEx(s.Handle(), c.From.X, c.From.Y);
    LineTo(s.Handle(), c.To.X, c.To.Y);
    for (TPoint p : c.On) EXPECT_EQ(s.At(p.X, p.Y), K) << p.X << "," << p.Y;
    for (TPoint p : c.Off) EXPECT_EQ(s.At(p.X, p.Y), W) << p.X << "," << p.Y;
    TPoint pos;
    GetCurrentPositionEx(s.Handle(), pos);
    // The position moves to the end point even though that point is not drawn, so a following
    // LineTo starts there and the joint is set once. This holds for the line of no length too.
    EXPECT_EQ(pos, c.To);
  }
  // A shallow line is not anti-aliased, and a polyline draws its corners once.
  TSurface s(40, 20);
  MoveToEx(s.Handle(), 1, 2);
  LineTo(s.Handle(), 38, 15);
  const TPoint zigzag[] = {{2, 18}, {10, 10}, {20, 18}, {30, 10}};
  Polyline(s.Handle(), zigzag, 4);
  // A blended edge would give a grey that is neither white nor black and fail here.
  ExpectOnlyColors(s, {W, K}, "shallow line and polyline");
  EXPECT_EQ(s.At(10, 10), K);
  // The last point of a polyline is left out like that of a single line, while the corner at (10,
  // 10) is set by the segment that starts there.
  EXPECT_EQ(s.At(30, 10), W);
}

TEST(GfxRaster, DashPatternsAndTheirGaps) {
  struct TCase {
    TPenStyle Style;
    const char* Pattern;  // x = on, . = gap, for pixels 0 .. 23
  };
  // The dots and dashes are built from steps of three pixels: a dash-dot is 9 on, 6 off, 3 on, 6
  // off, which makes 24. Each pattern fills the row exactly, so the test covers whole periods and
  // the phase at the start of the line.
  const TCase cases[] = {
      {psDot, "xxx...xxx...xxx...xxx..."},
      {psDash, "xxxxxxxxxxxxxxxxxx......"},
      {psDashDot, "xxxxxxxxx......xxx......"},
      {psDashDotDot, "xxxxxxxxx...xxx...xxx..."},
      {psAlternate, "x.x.x.x.x.x.x.x.x.x.x.x."},
      {psSolid, "xxxxxxxxxxxxxxxxxxxxxxxx"},
  };
  for (const TCase& c : cases) {
    for (const bool opaque : {true, false}) {
      TSurface s(24, 1);
      HDC dc = s.Handle();
      dc->SetPen({c.Style, 1, clBlack});
      SetBkColor(dc, G);
      SetBkMode(dc, opaque ? OPAQUE : TRANSPARENT);
      MoveToEx(dc, 0, 0);
      // The end point 24 lies just off the surface. As it is left out anyway, pixels 0 to 23 are
      // all part of the line.
      LineTo(dc, 24, 0);
      for (Integer x = 0; x < 24; ++x) {
        // In opaque mode the gaps take the background colour; in transparent mode they keep the
        // white that was there.
        const TColorRef expected = c.Pattern[x] == 'x' ? K : (opaque ? G : W);
        EXPECT_EQ(s.At(x, 0), expected) << "style " << int(c.Style) << " opaque " << opaque << " x " << x;
      }
    }
  }
}

// Some busy content to draw over.
void Paint(TSurface& s) {
  HDC dc = s.Handle();
  // Eight bands of five pixels, each of another colour, fill the 40 columns. With the ellipse on
  // top the destination varies, so a result that is right for one colour alone cannot pass.
  for (Integer i = 0; i < 8; ++i) FillRect(dc, TRect(i * 5, 0, i * 5 + 5, 40), Solid(TColorRef(0x102030 * (i + 1))));
  dc->SetBrush(Solid(0x00A0FF));
  Ellipse(dc, 5, 5, 30, 25);
}

TEST(GfxRaster, XorTwiceGivesBackThePixels) {
  struct TCase {
    const char* What;
    void (*Draw)(HDC);
  };
  const TCase cases[] = {
      {"lines", [](HDC dc) {
         MoveToEx(dc, 0, 0);
         LineTo(dc, 39, 31);
         LineTo(dc, 3, 20);
       }},
      {"dotted lines in opaque mode", [](HDC dc) {
         // In opaque mode the gaps are drawn as well, so they must go through the raster operation
         // too: a gap that is simply copied could not be undone by the second drawing.
         dc->SetPen({psDot, 1, clYellow});
         MoveToEx(dc, 1, 1);
         LineTo(dc, 38, 2);
       }},
      {"rectangle", [](HDC dc) { Rectangle(dc, 2, 3, 30, 20); }},
      {"wide rectangle", [](HDC dc) {
         dc->SetPen({psSolid, 3, clRed});
         Rectangle(dc, 2, 3, 30, 20);
       }},
      {"ellipse", [](HDC dc) { Ellipse(dc, 4, 4, 36, 30); }},
      {"round rectangle", [](HDC dc) { RoundRect(dc, 4, 4, 36, 30, 10, 8); }},
      {"polygon", [](HDC dc) {
         const TPoint star[] = {{20, 1}, {26, 30}, {2, 10}, {38, 10}, {14, 30}};
         Polygon(dc, star, 5);
       }},
      {"wide polyline", [](HDC dc) {
         dc->SetPen({psSolid, 4, clBlue});
         const TPoint pts[] = {{2, 2}, {20, 30}, {37, 5}};
         Polyline(dc, pts, 3);
       }},
      {"source inversion", [](HDC dc) {
         // The source is built anew in each call with the same fill, so both blits combine the
         // same values. The device is declared before the context that points to it and so
         // outlives it.
         TRasterDevice other(10, 10, 0xFF123456);
         TDeviceContext src(&other);
         BitBlt(dc, 5, 5, 10, 10, &src, 0, 0, SRCINVERT);
       }},
      {"destination inversion", [](HDC dc) { PatBlt(dc, 3, 3, 20, 20, DSTINVERT); }},
      {"pattern inversion", [](HDC dc) { PatBlt(dc, 0, 0, 40, 32, PATINVERT); }},
      {"focus rectangle", [](HDC dc) {
         SetROP2(dc, R2_COPYPEN);  // the focus rectangle inverts whatever the raster operation
         DrawFocusRect(dc, TRect(3, 3, 30, 25));
       }},
  };
  for (const TCase& c : cases) {
    TSurface s(40, 32);
    Paint(s);
    // A copy by value, taken before the drawing; a reference would follow the surface and always
    // compare equal.
    const TPixelBuffer before = s.Pixels();
    HDC dc = s.Handle();
    dc->SetBrush(Solid(0x00FF80));
    dc->SetPen({psSolid, 1, TColor(0x40C0FF)});
    SetROP2(dc, R2_XORPEN);
    // Some cases change the pen or the raster operation. Saving here and restoring the latest
    // state with -1 lets the second drawing start from the same settings as the first.
    SaveDC(dc);
    c.Draw(dc);
    RestoreDC(dc, -1);
    // Without this check a figure that draws nothing would pass the comparison after the second
    // drawing.
    EXPECT_FALSE(s.Pixels() == before) << c.What << " changed nothing";
    c.Draw(dc);
    EXPECT_TRUE(s.Pixels() == before) << c.What;
  }
}

TEST(GfxRaster, RasterOperationsOfThePen) {
  // Pen $0F0F0F over destination $00FF00 under each mode.
  struct TCase {
    TPenMode Mode;
    TColorRef Expected;
  };
  // Worked for four modes: merge is 0F0F0F or 00FF00 = 0FFF0F; mask is 0F0F0F and 00FF00 = 000F00;
  // not-mask is its complement, FFF0FF; mask-pen-not is 0F0F0F and FF00FF = 0F000F.
  const TCase cases[] = {
      {pmBlack, 0x000000}, {pmWhite, 0xFFFFFF},   {pmNop, 0x00FF00},    {pmNot, 0xFF00FF},
      {pmCopy, 0x0F0F0F},  {pmNotCopy, 0xF0F0F0}, {pmXor, 0x0FF00F},    {pmNotXor, 0xF00FF0},
      {pmMerge, 0x0FFF0F}, {pmMask, 0x000F00},    {pmNotMask, 0xFFF0FF}, {pmMaskPenNot, 0x0F000F},
  };
  for (const TCase& c : cases) {
    TSurface s(4, 1);
    HDC dc = s.Handle();
    FillRect(dc, TRect(0, 0, 4, 1), Solid(0x00FF00));
    dc->SetPen({psSolid, 1, TColor(0x0F0F0F)});
    SetROP2(dc, PenModeToRop2(c.Mode));
    MoveToEx(dc, 0, 0);
    LineTo(dc, 3, 0);
    EXPECT_EQ(s.At(1, 0), c.Expected) << "mode " << int(c.Mode);
    // Pixel 3 is the end point of the line, so it must still show the destination colour in each
    // mode, pmWhite and pmBlack included.
    EXPECT_EQ(s.At(3, 0), 0x00FF00u);
  }
}

TEST(GfxRaster, ClipRules) {
  struct TCase {
    const char* What;
    void (*Clip)(HDC);
    std::initializer_list<TProbe> Probes;  // after filling the whole surface black
  };
  const TCase cases[] = {
      {"intersect", [](HDC dc) { IntersectClipRect(dc, 2, 2, 6, 5); },
       {{2, 2, K}, {5, 4, K}, {6, 4, W}, {5, 5, W}, {1, 2, W}}},
      {"exclude", [](HDC dc) { ExcludeClipRect(dc, 2, 2, 6, 5); },
       {{2, 2, W}, {5, 4, W}, {6, 4, K}, {5, 5, K}, {1, 2, K}}},
      {"intersect twice keeps the common part", [](HDC dc) {
         IntersectClipRect(dc, 0, 0, 5, 5);
         IntersectClipRect(dc, 3, 3, 8, 8);
       },
       {{3, 3, K}, {4, 4, K}, {5, 5, W}, {2, 2, W}}},
      {"restore gives the clip back", [](HDC dc) {
         // SaveDC returns the level it saved, and RestoreDC takes that number to go back to it;
         // the pixel (7, 7), outside the small clip, shows that the clip is wide again.
         const Integer level = SaveDC(dc);
         IntersectClipRect(dc, 0, 0, 1, 1);
         RestoreDC(dc, level);
       },
       {{0, 0, K}, {7, 7, K}}},
      {"clip in logical coordinates follows the window origin", [](HDC dc) {
         // With the origin at -3 the logical point 0 lands on device pixel 0 - (-3) = 3, so the
         // rectangle becomes 3 to 5. Setting the origin back must not move the clip, which is why
         // the probes expect it at 3 and 4.
         SetWindowOrgEx(dc, -3, -3);
         IntersectClipRect(dc, 0, 0, 2, 2);
         SetWindowOrgEx(dc, 0, 0);
       },
       {{3, 3, K}, {4, 4, K}, {5, 5, W}, {2, 2, W}}},
      {"empty intersection clips everything", [](HDC dc) { IntersectClipRect(dc, 5, 5, 5, 9); }, {{5, 5, W}, {0, 0, W}}},
      {"a region given in device pixels", [](HDC dc) {
         // The region is a local of this lambda and is gone before the fill below, so the device
         // context cannot keep just the pointer. Its two strips, columns 0 to 1 and 6 to 7, also
         // show that a clip need not be one rectangle.
         TRegion r(TRect(0, 0, 2, 8));
         r.Union(TRect(6, 0, 8, 8));
         SelectClipRgn(dc, &r);
       },
       {{1, 3, K}, {6, 3, K}, {3, 3, W}}},
  };
  for (const TCase& c : cases) {
    TSurface s(8, 8);
    c.Clip(s.Handle());
    FillRect(s.Handle(), TRect(0, 0, 8, 8), Solid(K));
    ExpectPixels(s, c.Probes, c.What);
    // A figure is clipped the same way.
    TSurface f(8, 8);
    // The clip is applied to a second surface, so the ellipse cannot pass thanks to pixels left by
    // the fill.
    c.Clip(f.Handle());
    f.DC.SetBrush(Solid(K));
    // The ellipse has its centre at (4, 4) and a radius of 9, while the farthest corner of the
    // surface is less than 6 away. It covers the whole surface, so the same probes hold for it.
    Ellipse(f.Handle(), -5, -5, 13, 13);
    ExpectPixels(f, c.Probes, c.What);
  }
  // Pixels outside the clip read as invalid and are not written.
  TSurface s(8, 8);
  IntersectClipRect(s.Handle(), 0, 0, 4, 4);
  EXPECT_EQ(SetPixel(s.Handle(), 5, 5, R), CLR_INVALID);
  EXPECT_EQ(GetPixel(s.Handle(), 5, 5), CLR_INVALID);
  EXPECT_EQ(s.At(5, 5), W);
  // Inside the clip SetPixel returns the colour it set, so the caller can tell it from
  // CLR_INVALID.
  EXPECT_EQ(SetPixel(s.Handle(), 1, 1, R), R);
  EXPECT_EQ(GetPixel(s.Handle(), 1, 1), R);
  EXPECT_EQ(GetPixel(s.Handle(), -1, 0), CLR_INVALID);
  TRect box;
  EXPECT_EQ(GetClipBox(s.Handle(), box), SIMPLEREGION);
  EXPECT_EQ(box, TRect(0, 0, 4, 4));
  EXPECT_FALSE(RestoreDC(s.Handle(), 1));  // nothing was saved
}

TEST(GfxRaster, TransparentAndAlphaImages) {
  TPixelBuffer image(3, 1);
  image.SetPixel(0, 0, ColorRefToPixel(R));
  image.SetPixel(1, 0, ColorRefToPixel(0xFF00FF));  // clFuchsia, the key
  image.SetPixel(2, 0, ColorRefToPixel(B, 0x80));   // half transparent blue
  struct TCase {
    raster::TImageMode Mode;
    TColorRef Expected[3];
  };
  // Copy ignores the alpha and gives full blue. Alpha mixes 128/255 of blue with the remaining
  // 127/255 of green: blue 0x80, green 0x7F, written 0x807F00. The key is passed in each mode, but
  // only TransparentKey may act on it; the other two draw the fuchsia pixel.
  const TCase cases[] = {
      {raster::TImageMode::Copy, {R, 0xFF00FF, B}},
      {raster::TImageMode::TransparentKey, {R, G, B}},
      {raster::TImageMode::Alpha, {R, 0xFF00FF, 0x807F00}},
  };
  for (const TCase& c : cases) {
    TSurface s(3, 1);
    FillRect(s.Handle(), TRect(0, 0, 3, 1), Solid(G));
    DrawPixels(s.Handle(), TRect(0, 0, 3, 1), image, image.Bounds(), c.Mode, 0xFF00FF);
    for (Integer x = 0; x < 3; ++x) EXPECT_EQ(s.At(x, 0), c.Expected[x]) << "mode " << int(c.Mode) << " x " << x;
  }
  // Stretched to twice the size, nearest pixel; the key stays transparent.
  TSurface s(6, 2);
  FillRect(s.Handle(), TRect(0, 0, 6, 2), Solid(G));
  DrawPixels(s.Handle(), TRect(0, 0, 6, 2), image, image.Bounds(), raster::TImageMode::TransparentKey, 0xFF00FF);
  // Target column x takes source column x div 2: 0 and 1 are red, 2 and 3 the key, 4 and 5 blue.
  ExpectPixels(s, {{0, 0, R}, {1, 1, R}, {2, 0, G}, {3, 1, G}, {4, 0, B}, {5, 1, B}}, "stretched");
}

TEST(GfxRaster, BlitsCopyInvertAndMirror) {
  TRasterDevice srcDevice(4, 2, 0xFFFFFFFF);
  TDeviceContext src(&srcDevice);
  // Just two opposite corners are marked, so a shift or a flip of the copy moves them to other
  // places.
  SetPixel(&src, 0, 0, R);
  SetPixel(&src, 3, 1, B);
  TSurface s(8, 4);
  BitBlt(s.Handle(), 1, 1, 4, 2, &src, 0, 0, SRCCOPY);
  ExpectPixels(s, {{1, 1, R}, {4, 2, B}, {0, 0, W}, {5, 2, W}}, "copy");
  // A negative width runs leftwards from x = 8: source column 0 lands on 7 and column 3 on 4. The
  // height is positive, so the rows keep their order.
  StretchBlt(s.Handle(), 8, 0, -4, 2, &src, 0, 0, 4, 2, SRCCOPY);  // mirrored into 4 .. 7
  ExpectPixels(s, {{7, 0, R}, {4, 1, B}}, "mirror");
  // A blit from a surface onto itself, overlapping.
  TSurface t(4, 1);
  SetPixel(t.Handle(), 0, 0, R);
  SetPixel(t.Handle(), 1, 0, G);
  // The row is red, green, white, white and its first three pixels move one to the right. Copying
  // from left to right in place would read pixels already overwritten and smear the red over the
  // row.
  BitBlt(t.Handle(), 1, 0, 3, 1, t.Handle(), 0, 0, SRCCOPY);
  ExpectPixels(t, {{0, 0, R}, {1, 0, R}, {2, 0, G}, {3, 0, W}}, "overlap");
  EXPECT_FALSE(BitBlt(s.Handle(), 0, 0, 1, 1, nullptr, 0, 0, SRCCOPY));  // a source is needed
}

TEST(GfxRaster, GradientsAndHatches) {
  TSurface s(11, 3);
  GradientFillRect(s.Handle(), TRect(0, 0, 11, 1), 0x000000, 0x0000FF, GRADIENT_FILL_RECT_H);
  EXPECT_EQ(s.At(0, 0), 0x000000u);
  EXPECT_EQ(s.At(10, 0), 0x0000E7u);  // 255 * 10 div 11
  // Two rows, so the second is half way: 255 - 255 * 1 div 2 = 255 - 127 = 128, or 0x80. As in the
  // horizontal case the end colour itself is not reached.
  GradientFillRect(s.Handle(), TRect(0, 1, 11, 3), 0xFF0000, 0x000000, GRADIENT_FILL_RECT_V);
  EXPECT_EQ(s.At(5, 1), 0xFF0000u);
  EXPECT_EQ(s.At(5, 2), 0x800000u);

  TSurface h(8, 8);
  SetBkMode(h.Handle(), TRANSPARENT);
  FillRect(h.Handle(), TRect(0, 0, 8, 8), {bsHorizontal, clBlack, nullptr});
  EXPECT_EQ(h.At(0, 3), K);
  EXPECT_EQ(h.At(0, 2), W);  // the gaps stay in transparent mode
  SetBkMode(h.Handle(), OPAQUE);
  SetBkColor(h.Handle(), G);
  // Pixel (0, 0) was still white after the transparent hatch, so finding it green shows that
  // opaque mode paints the gaps.
  FillRect(h.Handle(), TRect(0, 0, 8, 8), {bsCross, clBlack, nullptr});
  EXPECT_EQ(h.At(4, 0), K);
  EXPECT_EQ(h.At(0, 0), G);
}

TEST(GfxRaster, EdgesAndFrameControls) {
  TSurface s(20, 20);
  TRect r(0, 0, 10, 10);
  DrawEdge(s.Handle(), r, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
  // The edge is two rings of one pixel, at 0 and 9 and at 1 and 8. BF_ADJUST shrinks the rectangle
  // past both, and BF_MIDDLE fills what is left, which the probe at (5, 5) checks.
  EXPECT_EQ(r, TRect(2, 2, 8, 8));
  EXPECT_EQ(s.At(0, 0), GetSysColor(COLOR_3DLIGHT));
  EXPECT_EQ(s.At(9, 9), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(s.At(9, 0), GetSysColor(COLOR_3DDKSHADOW));  // the shadow owns the corners it shares
  EXPECT_EQ(s.At(1, 1), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(s.At(8, 8), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(s.At(5, 5), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(s.At(10, 5), W);

  TRect sunken(10, 10, 20, 20);
  // Drawn in the opposite quarter of the surface, clear of the raised edge. The sunken edge swaps
  // the sides: shadow at the top left, highlight at the bottom right.
  DrawEdge(s.Handle(), sunken, EDGE_SUNKEN, BF_RECT);
  EXPECT_EQ(s.At(10, 10), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(s.At(19, 19), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(sunken, TRect(10, 10, 20, 20));  // without BF_ADJUST

  TSurface c(13, 13);
  DrawFrameControl(c.Handle(), TRect(0, 0, 13, 13), DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
  EXPECT_EQ(c.At(0, 0), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(c.At(2, 2), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(c.At(6, 6), GetSysColor(COLOR_WINDOWTEXT));  // inside the check mark
  Look(c.Pixels(), "check-box");
}

}  // namespace

namespace {

// Pixels of a colour other than `background` inside and outside a rectangle.
std::pair<int, int> CountInk(TSurface& s, const TRect& inside, TColorRef background) {
  // Returns the inside count first and the outside count second. Anything that differs from the
  // background counts, so the smoothed edges of letters are ink as well.
  int in = 0, out = 0;
  for (Integer y = 0; y < s.Pixels().Height(); ++y)
    for (Integer x = 0; x < s.Pixels().Width(); ++x)
      if (s.At(x, y) != background) (inside.Contains({x, y}) ? in : out)++;
  return {in, out};
}

TEST(GfxRaster, TextStaysInItsCellAndClip) {
  SetTestFontActive(false);
  TSurface s(120, 60);
  HDC dc = s.Handle();
  TFontData font;
  font.Name = u"Tahoma";
  font.Height = -16;
  dc->SetFont(font);
  SetBkColor(dc, G);
  TextOut(dc, 10, 5, u"Hgj");  // opaque: the cell takes the background colour
  TSize size;
  GetTextExtentPoint32(dc, u"Hgj", size);
  // The cell comes from the measured size, so the test holds whatever the metrics of the font in
  // use. Background colour in both opposite corners means the whole cell was covered, and no ink
  // outside it means nothing spilled over.
  const TRect cell = rtl::Bounds(10, 5, size.cx, size.cy);
  EXPECT_EQ(s.At(10, 5), G);
  EXPECT_EQ(s.At(cell.Right - 1, cell.Bottom - 1), G);
  EXPECT_EQ(CountInk(s, cell, W).second, 0);

  // Transparent text clipped to a rectangle, in colour, turned and plain.
  TSurface t(120, 60);
  dc = t.Handle();
  dc->SetFont(font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, R);
  // The text starts at x = 5, left of the clip's edge at 10, so part of it has to be cut off. The
  // first count makes sure that something was drawn at all.
  const TRect clip(10, 10, 30, 40);
  ExtTextOut(dc, 5, 12, ETO_CLIPPED, &clip, u"Clipped text");
  const auto ink = CountInk(t, clip, W);
  EXPECT_GT(ink.first, 20);
  EXPECT_EQ(ink.second, 0);
  // The angle is in tenths of a degree, so 900 is a quarter turn. The change is made to the local
  // font data and reaches the device context with the SetFont that follows.
  font.Orientation = 900;  // upwards
  dc->SetFont(font);
  TextOut(dc, 60, 55, u"Up");
  // The text runs upwards from (60, 55), so its ink is looked for in a tall, narrow box that ends
  // just below that point.
  EXPECT_EQ(CountInk(t, TRect(60, 10, 80, 56), W).first > 10, true);
  Look(t.Pixels(), "text");
}

}  // namespace
