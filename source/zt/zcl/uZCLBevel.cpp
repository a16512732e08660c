/*
 * Draws a bevel as plain lines of a single colour. Paint prepares the pen, takes the colour from
 * LineColor and draws the shape through two small helpers. The colour is worked out again at each
 * paint, so a changed style or property shows with the next one.
 */
#include "zt/zcl/uZCLBevel.h"

#include "platform/graphics/GfxCanvas.h"
#include "platform/rtl/RtlTypInfo.h"
#include "platform/styles/StyleServices.h"
#include "zt/zcl/iVeltoStylesACe.h"
#include "zt/zrl/iAppContext.h"

namespace zt {

using namespace vcl;

namespace {

// The XOR colour of a spacer in the designer.
constexpr TColor kZclBevelSpacerColor = TColor(0x00FFD8CE);

// The closed outline through (left, bottom), (left, top), (right, top),
// (right, bottom) and back.
void ZclBevelOutline(TCanvas* c, Integer left, Integer top, Integer right, Integer bottom) {
  // The first point is repeated at the end because Polyline does not close a figure by itself.
  c->Polyline({TPoint(left, bottom), TPoint(left, top), TPoint(right, top), TPoint(right, bottom),
               TPoint(left, bottom)});
}

// LineTo leaves out its end point, so callers pass the full width or height: from 0 to 100 it
// covers pixels 0 to 99.
void ZclBevelLine(TCanvas* c, Integer x1, Integer y1, Integer x2, Integer y2) {
  c->MoveTo(x1, y1);
  c->LineTo(x2, y2);
}

}  // namespace

TColor TZCLBevel::LineColor() {
  const bool raised = Style() == bsRaised;
  const TColor platform = raised ? clBtnShadow : clBtnHighlight;
  // Decided before the style manager is asked, so here a custom style matters only through the
  // named colour; the platform colour is the fallback.
  if (fVisualStyle == bvsVisibleInAllStyles)
    return ZtNamedColor(raised ? u"qcl_BevelPosColorRaised" : u"qcl_BevelPosColorLowered", platform);
  if (!TStyleManager::Enabled() || !TStyleManager::IsCustomStyleActive()) return platform;
  TCustomStyleServices* style = StyleServices();
  return raised ? style->GetSystemColor(clBtnShadow) : style->GetStyleColor(scButtonNormal);
}

void TZCLBevel::Paint() {
  TCanvas* c = Canvas();
  const Integer w = Width(), h = Height();
  if (ComponentState().Contains(csDesigning)) {
    if (Shape() == bsSpacer) {
      c->Pen()->SetStyle(psDot);
      c->Pen()->SetMode(pmXor);
      c->Pen()->SetColor(kZclBevelSpacerColor);
      // A clear brush keeps the rectangle to its outline and leaves the inside unpainted.
      c->Brush()->SetStyle(bsClear);
      c->Rectangle(TRect(0, 0, w, h));
      // Mode and style are put back so that XOR and dots do not carry over into later drawing on
      // this canvas.
      c->Pen()->SetMode(pmCopy);
      c->Pen()->SetStyle(psSolid);
      return;
    }
    c->Pen()->SetStyle(psSolid);
    c->Pen()->SetMode(pmCopy);
    c->Pen()->SetColor(clBlack);
    c->Brush()->SetStyle(bsSolid);
  }
  c->Pen()->SetWidth(1);
  c->Pen()->SetColor(LineColor());
  switch (Shape()) {
    case bsBox: ZclBevelOutline(c, 0, 0, w - 1, h - 1); break;
    case bsFrame:
      // The two outlines are shifted by one pixel: at 100 by 50 the first spans 1 to 99 and 1 to
      // 49, the second 0 to 98 and 0 to 48.
      ZclBevelOutline(c, 1, 1, w - 1, h - 1);
      ZclBevelOutline(c, 0, 0, w - 2, h - 2);
      break;
    case bsTopLine:
      ZclBevelLine(c, 0, 0, w, 0);
      ZclBevelLine(c, 0, 1, w, 1);
      break;
    case bsBottomLine:
      // At a height of 50 these are rows 48 and 49, the last two inside the control.
      ZclBevelLine(c, 0, h - 2, w, h - 2);
      ZclBevelLine(c, 0, h - 1, w, h - 1);
      break;
    case bsLeftLine:
      ZclBevelLine(c, 0, 0, 0, h);
      ZclBevelLine(c, 1, 0, 1, h);
      break;
    case bsRightLine:
      ZclBevelLine(c, w - 2, 0, w - 2, h);
      ZclBevelLine(c, w - 1, 0, w - 1, h);
      break;
    // Outside the designer a spacer only takes up room and draws nothing.
    case bsSpacer: break;
  }
}

void InitializeZCLBevel() {
  // The default of VisualStyle matches the field initialiser, as a value equal to its default is
  // not written to the form file.
  rtl::RegisterPublishedClass<TZCLBevel, TBevel>()
      .Property(u"Shape", &TBevel::Shape, &TBevel::SetShape)
      .Default(bsBox)
      .Property(u"Style", &TBevel::Style, &TBevel::SetStyle)
      .Default(bsLowered)
      .Property(u"VisualStyle", &TZCLBevel::VisualStyle, &TZCLBevel::SetVisualStyle)
      .Default(bvsDefault);
  vcl::RegisterClass(TZCLBevel::StaticClass());
}

void FinalizeZCLBevel() {
  vcl::UnRegisterClass(TZCLBevel::StaticClass());
  rtl::UnregisterPublishedClass(typeid(TZCLBevel));
}

}  // namespace zt
