// The framework's splitter.
#include "zt/zvcl/uZCLSplitter.h"

#include "platform/graphics/GfxCanvas.h"
#include "platform/rtl/RtlTypInfo.h"
#include "platform/vcl/VclMessages.h"
#include "zt/zcl/iVeltoStylesACe.h"

namespace zt {

// Paints a splitter from two pieces of state, the chosen colour set and whether the mouse is over
// it. WndProc turns mouse enter and leave messages into FMouseOn and repaints; Paint then picks
// LineColor or HotLineColor by that flag and draws the line over BackgroundColor. The three colour
// methods switch on fSplitterColor and pass Color() as the fallback of each named colour. The
// Initialize and Finalize functions at the end publish the classes and withdraw them again.
TZCLCustSplitter::TZCLCustSplitter(vcl::TComponent* aOwner) : vcl::TSplitter(aOwner) {
  SetAutoSnap(false);
  SetMinSize(30);
  SetParentColor(false);
  SetColor(vcl::clBtnFace);
  SetHeight(3);
}

void TZCLCustSplitter::SetSplitterColor(TZCLSplitterColor aValue) {
  if (fSplitterColor == aValue) return;
  fSplitterColor = aValue;
  Invalidate();
}

vcl::TColor TZCLCustSplitter::BackgroundColor() {
  switch (fSplitterColor) {
    case scDivider: return ZtNamedColor(u"qcl_SplitterBackColor", Color());
    case scColor: return Color();
    default: return ZtNamedColor(u"qcl_SplitterPaperBackColor", Color());
  }
}

vcl::TColor TZCLCustSplitter::LineColor() {
  switch (fSplitterColor) {
    case scDivider: return ZtNamedColor(u"qcl_SplitterLineColor", Color());
    case scPaper: return ZtNamedColor(u"qcl_SplitterPaperLineColorOver", Color());
    case scColor: return Color();
    // scInvisible ends here: at rest its line has a colour name of its own, and in HotLineColor it
    // shares the hot colour with scPaper.
    default: return ZtNamedColor(u"qcl_SplitterPaperLineColor", Color());
  }
}

vcl::TColor TZCLCustSplitter::HotLineColor() {
  switch (fSplitterColor) {
    case scDivider: return ZtNamedColor(u"qcl_SplitterLineColorOver", Color());
    case scColor: return Color();
    default: return ZtNamedColor(u"qcl_SplitterPaperLineColorOver", Color());
  }
}

void TZCLCustSplitter::WndProc(vcl::TMessage& aMessage) {
  vcl::TSplitter::WndProc(aMessage);
  if (aMessage.Msg == vcl::CM_MOUSEENTER || aMessage.Msg == vcl::CM_MOUSELEAVE) {
    FMouseOn = aMessage.Msg == vcl::CM_MOUSEENTER;
    Repaint();
  }
}

void TZCLCustSplitter::Paint() {
  vcl::TCanvas* canvas = Canvas();
  const vcl::TRect client = ClientRect();
  canvas->Pen()->SetStyle(vcl::psSolid);
  canvas->Pen()->SetMode(vcl::pmCopy);
  canvas->Brush()->SetStyle(vcl::bsSolid);
  canvas->Brush()->SetColor(BackgroundColor());
  canvas->FillRect(client);
  const vcl::TColor line = FMouseOn ? HotLineColor() : LineColor();
  canvas->Pen()->SetColor(line);
  canvas->Brush()->SetColor(line);
  const Integer thickness = FMouseOn && ResizeStyle() != vcl::rsNone ? 3 : 1;
  vcl::TRect r = client;
  if (Align() == vcl::alTop || Align() == vcl::alBottom) {
    // Centres the line. With a client height of 5, a thickness of 3 gives Top (0 + 5 - 3) / 2 = 1
    // and Bottom 4, leaving a pixel free on either side; a thickness of 1 gives the single row 2.
    r.Top = (client.Top + client.Bottom - thickness) / 2;
    r.Bottom = r.Top + thickness;
  } else {
    r.Left = (client.Left + client.Right - thickness) / 2;
    r.Right = r.Left + thickness;
  }
  canvas->FillRect(r);
  if (ComponentState().Contains(vcl::csDesigning)) {
    canvas->Pen()->SetStyle(vcl::psDot);
    canvas->Pen()->SetMode(vcl::pmXor);
    canvas->Pen()->SetColor(vcl::TColor(0x00FFD8CE));
    canvas->Brush()->SetStyle(vcl::bsClear);
    canvas->Rectangle(client);
    // The pen goes back to copy mode and a solid line before OnPaint runs, otherwise a handler's
    // lines would be XORed with the picture in the designer.
    canvas->Pen()->SetMode(vcl::pmCopy);
    canvas->Pen()->SetStyle(vcl::psSolid);
  }
  if (OnPaint) OnPaint(this);
}

TZCLSplitter::TZCLSplitter(vcl::TComponent* aOwner) : TZCLCustSplitter(aOwner) {
  // Both sizes are set because the alignment decides which one is the thickness: the height at the
  // top or bottom, the width at the left or right.
  SetHeight(5);
  SetWidth(5);
}

void InitializeZCLSplitter() {
  rtl::RegisterPublishedClass<TZCLCustSplitter, vcl::TSplitter>();
  rtl::RegisterPublishedClass<TZCLSplitter, TZCLCustSplitter>()
      .Property(u"Width", &vcl::TControl::Width, &vcl::TControl::SetWidth)
      .Default(5)
      .Property(u"Height", &vcl::TControl::Height, &vcl::TControl::SetHeight)
      .Default(5)
      .Property(u"AutoSnap", &vcl::TSplitter::AutoSnap, &vcl::TSplitter::SetAutoSnap)
      .Default(true)
      .Property(u"MinSize", &vcl::TSplitter::MinSize, &vcl::TSplitter::SetMinSize)
      .Default(30)
      .Property(u"SplitterColor", &TZCLCustSplitter::SplitterColor, &TZCLCustSplitter::SetSplitterColor);
  vcl::RegisterClass(TZCLSplitter::StaticClass());
}

void FinalizeZCLSplitter() {
  vcl::UnRegisterClass(TZCLSplitter::StaticClass());
  // Withdrawn in the reverse order of registration, the derived class before its base.
  rtl::UnregisterPublishedClass(typeid(TZCLSplitter));
  rtl::UnregisterPublishedClass(typeid(TZCLCustSplitter));
}

}  // namespace zt
