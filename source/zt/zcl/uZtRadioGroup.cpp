#include "zt/zcl/uZtRadioGroup.h"

#include "platform/vcl/VclWindows.h"

namespace zt {

using namespace vcl;

void TZtRadioGroup::SetDrawFrameFromTop(bool value) {
  if (fDrawFrameFromTop == value) return;
  fDrawFrameFromTop = value;
  Invalidate();
}

void TZtRadioGroup::Paint() {
  TCanvas* c = Canvas();
  c->SetFont(Font());
  const String caption = Caption();
  if (TStyleManager::IsCustomStyleActive()) {
    TCustomStyleServices* style = StyleServices();
    TRect captionRect;
    if (!caption.empty()) {
      const TSize s = c->TextExtent(caption);
      captionRect = UseRightToLeftAlignment() ? TRect(Width() - 8 - s.cx, 0, Width() - 8, s.cy) : rtl::Bounds(8, 0, s.cx, s.cy);
    } else if (!fDrawFrameFromTop) {
      captionRect = TRect(8, 0, 8, c->TextHeight(u"Wy"));
    }
    const TRect frame(0, captionRect.Height() / 2, Width(), Height());
    const TThemedElementDetails details = style->GetElementDetails(Enabled() ? tbGroupBoxNormal : tbGroupBoxDisabled);
    HDC dc = c->Handle();
    const Integer saved = SaveDC(dc);
    if (!captionRect.IsEmpty())
      ExcludeClipRect(dc, captionRect.Left, captionRect.Top, captionRect.Right, captionRect.Bottom);
    style->DrawElement(dc, details, frame);
    RestoreDC(dc, saved);
    if (!caption.empty()) {
      TRect r = captionRect;
      style->DrawText(dc, details, caption, r, TTextFormat{tfLeft, tfSingleLine});
    }
    return;
  }
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(ClientRect());
  const Integer h = caption.empty() && fDrawFrameFromTop ? 0 : c->TextHeight(u"Wy");
  TRect r(0, h / 2 - 1, Width(), Height());
  if (h == 0) r.Top = 0;
  // The platform's controls are always drawn three-dimensional.
  r.Left += 1;
  r.Top += 1;
  c->Brush()->SetColor(clBtnHighlight);
  c->FrameRect(r);
  r.Offset(-1, -1);
  c->Brush()->SetColor(clBtnShadow);
  c->FrameRect(r);
  if (caption.empty()) return;
  const Integer w = c->TextWidth(caption);
  TRect text = UseRightToLeftAlignment() ? rtl::Bounds(r.Right - w - 8, 0, w, h) : rtl::Bounds(8, 0, w, h);
  c->Brush()->SetColor(Color());
  String s = caption;
  c->TextRect(text, s, TTextFormat{tfLeft, tfSingleLine});
}

bool TZtRadioGrouptStyleHook::DrawFrameFromTop() {
  auto* group = dynamic_cast<TZtRadioGroup*>(Control());
  return group && group->DrawFrameFromTop();
}

void InitializeZtRadioGroup() {
  TStyleManager::RegisterStyleHook(TZtRadioGroup::StaticClass(),
                                   StyleHookClass<TZtRadioGrouptStyleHook>(u"TZtRadioGrouptStyleHook"));
  rtl::RegisterPublishedClass<TZtRadioGroup, TZCLRadioGroup>()
      .Property(u"DrawFrameFromTop", &TZtRadioGroup::DrawFrameFromTop, &TZtRadioGroup::SetDrawFrameFromTop)
      .Default(false);
  RegisterClass(TZtRadioGroup::StaticClass());
}

void FinalizeZtRadioGroup() {
  UnRegisterClass(TZtRadioGroup::StaticClass());
  rtl::UnregisterPublishedClass(typeid(TZtRadioGroup));
  TStyleManager::UnRegisterStyleHook(TZtRadioGroup::StaticClass(),
                                     StyleHookClass<TZtRadioGrouptStyleHook>(u"TZtRadioGrouptStyleHook"));
}

}  // namespace zt
