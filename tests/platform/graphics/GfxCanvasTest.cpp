// The canvas over a bitmap: its objects, their selection into the context,
// and the drawing calls.
#include <gtest/gtest.h>

#include "platform/graphics/GfxBitmap.h"
#include "platform/graphics/GfxConsts.h"
#include "platform/graphics/GfxRecordingDevice.h"
#include "platform/rtl/RtlUnicode.h"

#include "GfxTestSupport.h"

namespace {

using namespace vcl;

TEST(GfxCanvas, FontPenAndBrushDefaults) {
  TCanvas canvas;
  EXPECT_EQ(canvas.Font()->Name(), u"Tahoma");
  EXPECT_EQ(canvas.Font()->Height(), -11);
  EXPECT_EQ(canvas.Font()->Size(), 8);
  EXPECT_EQ(canvas.Pen()->Color(), clBlack);
  EXPECT_EQ(canvas.Pen()->Mode(), pmCopy);
  EXPECT_EQ(canvas.Brush()->Color(), clWhite);
  EXPECT_EQ(canvas.CopyMode(), cmSrcCopy);
  // Sizes and heights convert through the density.
  canvas.Font()->SetSize(10);
  EXPECT_EQ(canvas.Font()->Height(), -13);
  canvas.Font()->SetPixelsPerInch(144);
  EXPECT_EQ(canvas.Font()->Size(), 7);  // 6.5 rounds away from zero
  // A colour makes a clear brush solid.
  canvas.Brush()->SetStyle(bsClear);
  canvas.Brush()->SetColor(clRed);
  EXPECT_EQ(canvas.Brush()->Style(), bsSolid);
  // A canvas without a surface refuses to draw.
  EXPECT_THROW(canvas.FillRect(TRect(0, 0, 1, 1)), EInvalidGraphicOperation);
  EXPECT_THROW(canvas.TextWidth(u"x"), EInvalidGraphicOperation);
}

TEST(GfxCanvas, ObjectsAreSelectedWhenTheyChangeOnly) {
  TTestFontScope testFont;
  TRecordingDevice recorder({100, 100});
  TDeviceContext dc(&recorder);
  TCanvas canvas;
  canvas.SetHandle(&dc);
  canvas.Brush()->SetColor(clYellow);
  canvas.Font()->SetColor(clBlue);
  canvas.TextOut(0, 0, u"a");
  EXPECT_EQ(GetBkColor(&dc), 0x00FFFFu);
  EXPECT_EQ(GetBkMode(&dc), OPAQUE);
  EXPECT_EQ(GetTextColor(&dc), 0xFF0000u);
  // A setting made on the handle stays until the canvas's brush changes.
  SetBkMode(&dc, TRANSPARENT);
  canvas.TextOut(0, 0, u"b");
  EXPECT_EQ(GetBkMode(&dc), TRANSPARENT);
  canvas.Brush()->SetStyle(bsClear);
  canvas.TextOut(0, 0, u"c");
  EXPECT_EQ(GetBkMode(&dc), TRANSPARENT);
  canvas.Brush()->SetStyle(bsSolid);
  canvas.TextOut(0, 0, u"d");
  EXPECT_EQ(GetBkMode(&dc), OPAQUE);
  canvas.Brush()->SetStyle(bsCross);  // hatches leave their gaps alone
  canvas.TextOut(0, 0, u"e");
  EXPECT_EQ(GetBkMode(&dc), TRANSPARENT);
  canvas.Brush()->SetStyle(bsSolid);
  canvas.Pen()->SetMode(pmXor);
  canvas.LineTo(5, 5);
  EXPECT_EQ(GetROP2(&dc), R2_XORPEN);
  // TextOut moves the pen to the end of the text.
  canvas.TextOut(10, 20, u"Hello");
  EXPECT_EQ(canvas.PenPos(), TPoint(36, 20));
  EXPECT_EQ(canvas.TextExtent(u"Hello"), TSize(26, 14));
  EXPECT_EQ(rtl::StringToUtf8(recorder.Records().back().Line),
            "TextOut (10, 31) \"Hello\" font=Test/11 color=$FF0000 bk=$00FFFF");
}

TEST(GfxCanvas, DrawingOnABitmap) {
  TTestFontScope testFont;
  TBitmap bitmap(20, 10);
  TCanvas* c = bitmap.Canvas();
  int changes = 0;
  struct TCounter {
    int* Count;
    void Changed(TObject*) { ++*Count; }
  } counter{&changes};
  bitmap.SetOnChange(rtl::MethodOf<&TCounter::Changed>(&counter));
  c->Brush()->SetColor(clRed);
  c->FillRect(TRect(0, 0, 20, 10));
  c->Pen()->SetColor(clBlue);
  c->MoveTo(0, 9);
  c->LineTo(20, 9);
  c->SetPixels(3, 3, clLime);
  EXPECT_EQ(c->Pixels(0, 0), clRed);
  EXPECT_EQ(c->Pixels(19, 9), clBlue);
  EXPECT_EQ(c->Pixels(3, 3), clLime);
  EXPECT_EQ(c->Pixels(20, 0), TColor(CLR_INVALID));
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(c->ClipRect(), TRect(0, 0, 20, 10));
  // The canvas follows the bitmap's size.
  bitmap.SetSize(30, 12);
  EXPECT_EQ(c->ClipRect(), TRect(0, 0, 30, 12));
  EXPECT_EQ(c->Pixels(25, 11), clWhite);
  EXPECT_EQ(c->Pixels(0, 0), clRed);
  // TextRect fills its rectangle with an opaque brush and clips the text.
  c->Brush()->SetColor(clYellow);
  c->TextRect(TRect(0, 0, 10, 12), 2, 0, u"MMMM");
  EXPECT_EQ(c->Pixels(0, 0), clYellow);
  EXPECT_EQ(c->Pixels(11, 11), clWhite);
  // DrawText through the text format.
  TRect r(0, 0, 100, 100);
  String text = u"Hello world";
  c->TextRect(r, text, {tfCalcRect, tfWordBreak});
  EXPECT_EQ(r, TRect(0, 0, 60, 14));
}

TEST(GfxCanvas, CopyRectUsesTheCopyMode) {
  TBitmap a(4, 4), b(4, 4);
  a.Canvas()->Brush()->SetColor(TColor(0x0F0F0F));
  a.Canvas()->FillRect(TRect(0, 0, 4, 4));
  b.Canvas()->Brush()->SetColor(TColor(0x00FF00));
  b.Canvas()->FillRect(TRect(0, 0, 4, 4));
  b.Canvas()->SetCopyMode(cmSrcInvert);
  b.Canvas()->CopyRect(TRect(0, 0, 2, 2), a.Canvas(), TRect(0, 0, 2, 2));
  EXPECT_EQ(b.Canvas()->Pixels(0, 0), TColor(0x0FF00F));
  EXPECT_EQ(b.Canvas()->Pixels(3, 3), TColor(0x00FF00));
  b.Canvas()->CopyRect(TRect(0, 0, 2, 2), a.Canvas(), TRect(0, 0, 2, 2));
  EXPECT_EQ(b.Canvas()->Pixels(0, 0), TColor(0x00FF00));
}

}  // namespace
