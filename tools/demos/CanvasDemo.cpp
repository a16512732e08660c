// Draws one picture with every primitive of the canvas and writes it as PNG:
//   canvas_demo [OUT.png]     (default canvas-demo.png)
// Labels name what each part shows; the fonts are the DejaVu faces.
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>

#include "platform/graphics/GfxBitmap.h"
#include "platform/graphics/GfxIcon.h"
#include "platform/graphics/GfxImageList.h"
#include "platform/graphics/GfxJpegImage.h"
#include "platform/graphics/GfxPngImage.h"
#include "platform/rtl/RtlUnicode.h"

using namespace vcl;

namespace {

// Sets every brush and font property it depends on, except the font name, because the section
// before may have left them changed. It ends with a black, upright font of height -12 for the
// drawing that follows, but the brush stays clear. Labels drawn after Text therefore appear in
// Tahoma, the last face chosen there.
void Label(TCanvas* c, Integer x, Integer y, const char* text) {
  c->Brush()->SetStyle(bsClear);
  c->Font()->SetColor(clGray);
  c->Font()->SetStyle({});
  c->Font()->SetHeight(-10);
  c->Font()->SetOrientation(0);
  c->TextOut(x, y, rtl::Utf8ToString(text));
  c->Font()->SetColor(clBlack);
  c->Font()->SetHeight(-12);
}

void Lines(TCanvas* c) {
  Label(c, 10, 4, "pen styles, widths, polyline");
  const TPenStyle styles[] = {psSolid, psDash, psDot, psDashDot, psDashDotDot, psAlternate};
  for (int i = 0; i < 6; ++i) {
    c->Pen()->SetStyle(styles[i]);
    c->Pen()->SetColor(TColor(RGB(Byte(40 * i), 0, Byte(200 - 30 * i))));
    c->MoveTo(10, 22 + i * 6);
    c->LineTo(170, 22 + i * 6);
  }
  // Without this the four thick lines would inherit psAlternate, the last style of the loop above.
  c->Pen()->SetStyle(psSolid);
  for (int w = 1; w <= 4; ++w) {
    c->Pen()->SetWidth(w);
    c->MoveTo(10 + w * 5, 62);
    c->LineTo(50 + w * 20, 100);
  }
  c->Pen()->SetWidth(1);
  c->Pen()->SetColor(clGreen);
  c->Polyline({{110, 100}, {125, 62}, {140, 100}, {155, 62}, {170, 100}});
  c->Pen()->SetColor(clPurple);
  // The second list cuts the points into separate lines, and its counts must add up to the number
  // of points: 2 + 2 + 2 = 6 gives two diagonals and a vertical.
  c->PolyPolyline({{180, 22}, {230, 60}, {180, 60}, {230, 22}, {205, 10}, {205, 72}}, {2, 2, 2});
}

void Figures(TCanvas* c) {
  Label(c, 250, 4, "rectangle, round rectangle, ellipse, polygon, hatches");
  c->Pen()->SetColor(clNavy);
  // Only a colour is set after Label left the brush clear, so the fills rely on the colour setter
  // turning a clear brush solid, as the VCL's does.
  c->Brush()->SetColor(clSkyBlue);
  c->Rectangle(250, 20, 310, 60);
  c->Brush()->SetColor(clMoneyGreen);
  c->RoundRect(320, 20, 390, 60, 16, 16);
  c->Brush()->SetColor(clCream);
  c->Ellipse(400, 20, 470, 60);
  c->Brush()->SetColor(TColor(RGB(255, 200, 120)));
  const double pi = 3.14159265358979;
  std::vector<TPoint> star;
  for (int i = 0; i < 10; ++i) {
    // Ten corners 36 degrees apart, even ones on radius 24 and odd ones on radius 10. The start at
    // -pi/2 points up because y grows downwards: i = 0 gives (510, 20), and i = 1 gives (515, 35)
    // after the fractions are cut off.
    const double r = i % 2 ? 10 : 24, a = -pi / 2 + i * pi / 5;
    star.push_back({Integer(510 + r * std::cos(a)), Integer(44 + r * std::sin(a))});
  }
  c->Polygon(star);
  const TBrushStyle hatches[] = {bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross};
  for (int i = 0; i < 6; ++i) {
    c->Brush()->SetColor(clMaroon);
    c->Brush()->SetStyle(hatches[i]);
    c->Pen()->SetColor(clMaroon);
    // Boxes 40 wide with gaps of 8; the last spans 490 to 530 and so stays left of the circle at
    // 545.
    c->Rectangle(250 + i * 48, 70, 290 + i * 48, 100);
  }
  c->Brush()->SetStyle(bsSolid);
  c->Pen()->SetWidth(3);
  c->Pen()->SetColor(clTeal);
  // With a clear brush only the 3 pixel ring is painted and the inside keeps its background.
  c->Brush()->SetStyle(bsClear);
  c->Ellipse(545, 20, 625, 100);
  // Text changes just the pen colour before it draws its frames, so the width has to be back at 1.
  c->Pen()->SetWidth(1);
  c->Brush()->SetStyle(bsSolid);
}

void Text(TCanvas* c) {
  Label(c, 10, 110, "TextOut, TextRect, DrawText flags, turned text");
  c->Font()->SetName(u"Tahoma");
  // A solid brush gives TextOut a filled background; the clear brush two lines down makes the next
  // texts transparent.
  c->Brush()->SetColor(clInfoBk);
  c->TextOut(10, 126, u"Opaque TextOut: Účet č. 1 – ďakujeme");
  c->Brush()->SetStyle(bsClear);
  c->Font()->SetStyle({fsBold});
  c->TextOut(10, 144, u"Bold");
  c->Font()->SetStyle({fsItalic});
  c->TextOut(60, 144, u"Italic");
  c->Font()->SetStyle({fsUnderline});
  c->TextOut(110, 144, u"Underline");
  c->Font()->SetStyle({fsStrikeOut});
  c->TextOut(190, 144, u"Strike out");
  c->Font()->SetStyle({});
  c->Font()->SetName(u"Courier New");
  c->TextOut(280, 144, u"Fixed pitch");
  c->Font()->SetName(u"Times New Roman");
  c->TextOut(380, 144, u"Serif");
  c->Font()->SetName(u"Tahoma");
  c->Brush()->SetColor(clYellow);
  // The text starts at x = 464 and is cut at the rectangle's right edge, 540; the yellow brush
  // colours the background.
  c->TextRect(TRect(460, 126, 540, 160), 464, 130, u"TextRect clips this long text");

  struct TSample {
    TRect Rect;
    TTextFormat Format;
    const char16_t* Text;
  };
  const TSample samples[] = {
      {{10, 170, 160, 230}, {tfWordBreak}, u"Word break: a longer sentence that is cut into lines."},
      {{170, 170, 320, 200}, {tfSingleLine, tfCenter, tfVerticalCenter}, u"Centred single line"},
      {{170, 200, 320, 230}, {tfSingleLine, tfRight, tfBottom}, u"Right, bottom"},
      {{330, 170, 470, 190}, {tfSingleLine, tfEndEllipsis}, u"End ellipsis cuts what does not fit"},
      {{330, 190, 470, 210}, {tfSingleLine, tfPathEllipsis}, u"C:\\Program Files\\Plavex\\statement.csv"},
      {{330, 210, 470, 230}, {tfSingleLine}, u"&File, &&, prefix"},
      {{480, 170, 630, 190}, {tfSingleLine, tfExpandTabs}, u"Tab\tstops\tevery 8"},
      {{480, 190, 630, 210}, {tfSingleLine, tfRtlReading, tfRight}, u"\u05E9\u05DC\u05D5\u05DD world!"},
  };
  // Each sample is drawn in its own outline, which shows how the flags place or cut the text. No
  // sample turns prefixes off, so "&File" underlines the F and "&&" prints one ampersand. In the
  // right-to-left sample the Hebrew word stands rightmost and the exclamation mark moves to the
  // left end.
  for (const TSample& s : samples) {
    c->Brush()->SetStyle(bsClear);
    c->Pen()->SetColor(clSilver);
    c->Rectangle(s.Rect);
    // The VCL declares rectangle and text of this overload as var parameters, so it gets copies
    // and the const table stays as it is.
    TRect r = s.Rect;
    String text = s.Text;
    c->TextRect(r, text, s.Format);
  }
  // Orientation counts tenths of a degree, counterclockwise: 900 makes the text run upwards from
  // its start point.
  c->Font()->SetOrientation(900);
  c->TextOut(640, 230, u"Turned 90°");
  c->Font()->SetOrientation(300);
  c->Font()->SetColor(clRed);
  c->TextOut(480, 232, u"30 degrees");
  c->Font()->SetOrientation(0);
  c->Font()->SetColor(clBlack);
}

void Controls(TCanvas* c) {
  Label(c, 10, 244, "DrawEdge, DrawFrameControl, DrawFocusRect, gradient");
  // The edge, frame and gradient calls below take a device context instead of the canvas.
  HDC dc = c->RequiredHandle();
  const Cardinal edges[] = {EDGE_RAISED, EDGE_SUNKEN, EDGE_ETCHED, EDGE_BUMP};
  for (int i = 0; i < 4; ++i) {
    // Bounds takes a width and a height, not a right and bottom edge: i = 3 covers x from 145 to
    // 185.
    TRect r = rtl::Bounds(10 + i * 45, 260, 40, 30);
    DrawEdge(dc, r, edges[i], BF_RECT | BF_MIDDLE);
  }
  struct TFrame {
    Cardinal Type, State;
  };
  const TFrame frames[] = {{DFC_BUTTON, DFCS_BUTTONCHECK},
                           {DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED},
                           {DFC_BUTTON, DFCS_BUTTONRADIO},
                           {DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED},
                           {DFC_BUTTON, DFCS_BUTTONPUSH},
                           {DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED},
                           {DFC_SCROLL, DFCS_SCROLLUP},
                           {DFC_SCROLL, DFCS_SCROLLDOWN},
                           {DFC_SCROLL, DFCS_SCROLLLEFT},
                           {DFC_SCROLL, DFCS_SCROLLRIGHT | DFCS_INACTIVE},
                           {DFC_SCROLL, DFCS_SCROLLCOMBOBOX},
                           {DFC_CAPTION, DFCS_CAPTIONCLOSE},
                           {DFC_CAPTION, DFCS_CAPTIONMIN},
                           {DFC_CAPTION, DFCS_CAPTIONMAX},
                           {DFC_CAPTION, DFCS_CAPTIONRESTORE},
                           {DFC_CAPTION, DFCS_CAPTIONHELP}};
  // The bound 16 must match the table's entries. At 22 pixels a step the last frame spans 530 to
  // 548, just inside the focus rectangle's right edge.
  for (int i = 0; i < 16; ++i) DrawFrameControl(dc, rtl::Bounds(200 + i * 22, 262, 18, 18), frames[i].Type, frames[i].State);
  c->Brush()->SetColor(clWhite);
  c->Font()->SetColor(clBlack);
  // GDI draws the focus rectangle by XOR, so a second call with the same rectangle would remove
  // it.
  c->DrawFocusRect(TRect(200, 284, 550, 294));
  GradientFillRect(dc, TRect(560, 258, 630, 296), ColorToRGB(clNavy), ColorToRGB(clSkyBlue), GRADIENT_FILL_RECT_H);
}

void Raster(TCanvas* c) {
  Label(c, 10, 304, "XOR pen twice (cross stays once), SRCINVERT, clip, pixels");
  c->Brush()->SetColor(clLime);
  c->FillRect(TRect(10, 320, 110, 380));
  c->Pen()->SetMode(pmXor);
  c->Pen()->SetColor(clWhite);
  // XOR with the same pen twice restores the old pixels, so this diagonal vanishes. The other one
  // is drawn once and stays: white over lime is FFFFFF xor 00FF00 = FF00FF.
  for (int pass = 0; pass < 2; ++pass) {
    c->MoveTo(10, 320);
    c->LineTo(110, 380);
  }
  c->MoveTo(10, 380);
  c->LineTo(110, 320);
  // Back to copying, or the outlines drawn later would still be combined with what lies under
  // them.
  c->Pen()->SetMode(pmCopy);
  c->Pen()->SetColor(clBlack);
  TBitmap block(40, 40);
  block.Canvas()->Brush()->SetColor(clBlue);
  block.Canvas()->FillRect(TRect(0, 0, 40, 40));
  c->SetCopyMode(cmSrcInvert);
  // The blue block is XORed onto the lime field: 0000FF xor 00FF00 = 00FFFF. The copy mode is
  // reset afterwards so that later pictures are copied plainly.
  c->Draw(50, 330, &block);
  c->SetCopyMode(cmSrcCopy);
  HDC dc = c->RequiredHandle();
  // Saves the clip region, which the next two calls narrow to a 100 x 60 rectangle with a 40 x 30
  // hole.
  SaveDC(dc);
  IntersectClipRect(dc, 130, 320, 230, 380);
  ExcludeClipRect(dc, 160, 335, 200, 365);
  c->Brush()->SetColor(clFuchsia);
  // The ellipse covers even the corners of the clip, so a rectangular frame of fuchsia appears and
  // its own outline stays outside.
  c->Ellipse(110, 300, 250, 400);
  // -1 restores the latest save. Without it the pixels below, from x = 240 on, would fall outside
  // the clip, which ends at 230.
  RestoreDC(dc, -1);
  // The remainder keeps y between 320 and 379: i = 7 gives 369, i = 8 wraps round to 324.
  for (int i = 0; i < 60; ++i) c->SetPixels(240 + i, 320 + (i * i) % 60, clRed);
}

void Pictures(TCanvas* c) {
  Label(c, 320, 304, "system icons, image list (normal, disabled), PNG with alpha, JPEG, stretched");
  const Integer icons[] = {IDI_HAND, IDI_EXCLAMATION, IDI_QUESTION, IDI_ASTERISK};
  for (int i = 0; i < 4; ++i) {
    TIcon icon;
    icon.LoadSystemIcon(icons[i]);
    c->Draw(320 + i * 36, 320, &icon);
  }
  TImageList list(16, 16);
  TBitmap strip(32, 16);
  strip.Canvas()->Brush()->SetColor(clFuchsia);
  strip.Canvas()->FillRect(TRect(0, 0, 32, 16));
  strip.Canvas()->Brush()->SetColor(clRed);
  strip.Canvas()->Ellipse(1, 1, 15, 15);
  strip.Canvas()->Brush()->SetColor(clGreen);
  strip.Canvas()->Polygon({{17, 15}, {24, 1}, {31, 15}});
  // The 32 pixel strip is cut into two 16 pixel images, circle 0 and triangle 1. Fuchsia becomes
  // transparent, so neither shape may use it.
  list.AddMasked(&strip, clFuchsia);
  list.Draw(c, 470, 320, 0);
  list.Draw(c, 490, 320, 1);
  list.Draw(c, 470, 340, 0, false);
  list.Draw(c, 490, 340, 1, false);
  TBitmap alpha(40, 40);
  // Alpha needs the fourth byte of a pixel, so the 32 bit format is set before the alpha format.
  alpha.SetPixelFormat(pf32bit);
  alpha.SetAlphaFormat(afDefined);
  // Alpha rises from 0 at the left to 39 * 6 = 234 at the right, which still fits its byte; the
  // colour is the same in all pixels.
  for (Integer y = 0; y < 40; ++y)
    for (Integer x = 0; x < 40; ++x) alpha.ScanLine(y)[x] = (TPixel(x * 6) << 24) | 0x0000C0;
  TPngImage png;
  png.Assign(&alpha);
  c->Draw(520, 320, &png);
  TBitmap photo(40, 40);
  GradientFillRect(photo.Canvas()->RequiredHandle(), TRect(0, 0, 40, 40), ColorToRGB(clRed), ColorToRGB(clYellow),
                   GRADIENT_FILL_RECT_V);
  TJPEGImage jpeg;
  jpeg.Assign(&photo);
  rtl::TBytesStream stream;
  jpeg.SaveToStream(&stream);
  // Saving leaves the position at the end of the data, so the stream is rewound before it is read.
  stream.SetPosition(0);
  // A second object does the decoding, so the picture drawn has really passed through the JPEG
  // data.
  TJPEGImage decoded;
  decoded.LoadFromStream(&stream);
  c->Draw(565, 320, &decoded);
  // The 40 x 40 picture becomes 80 x 20, twice as wide and half as high.
  c->StretchDraw(TRect(320, 360, 400, 380), &decoded);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string out = argc > 1 ? argv[1] : "canvas-demo.png";
  try {
    TBitmap bitmap(660, 400);
    TCanvas* c = bitmap.Canvas();
    // The sections share one canvas and inherit pen, brush and font from each other, so a change
    // of order can alter the picture.
    Lines(c);
    Figures(c);
    Text(c);
    Controls(c);
    Raster(c);
    Pictures(c);
    TPngImage png;
    png.Assign(&bitmap);
    png.SaveToFile(rtl::Utf8ToString(out));
    std::printf("%s\n", out.c_str());
    return 0;
  } catch (const rtl::Exception& e) {
    std::fprintf(stderr, "canvas_demo: %s\n", rtl::StringToUtf8(e.Message()).c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "canvas_demo: %s\n", e.what());
  }
  return 1;
}
