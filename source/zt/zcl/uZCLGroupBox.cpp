/*
 * Ties a group box's caption to its name and paints its frame through a style hook. Painting
 * starts with the caption rectangle, measured in the control's font; the box rectangle is derived
 * from it, and the frame and text follow, so a change to the caption's size or place moves the
 * frame too. Start-up binds the hook to the control class before publishing the caption and
 * registering the class, and the finalizer undoes the three steps in reverse order.
 */
#include "zt/zcl/uZCLGroupBox.h"

#include <algorithm>

#include "platform/graphics/GfxDC.h"
#include "platform/rtl/RtlTypInfo.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zcl/iVeltoStylesACe.h"
#include "zt/zcl/uHelperTControl.h"
#include "zt/zcl/uZCLFxFunc.h"

namespace zt {

using namespace vcl;

// [SECTION] the group box -----------------------------------------------------------------------------

void TZCLCustGroupBox::ChangeName(StringView newName) {
  TCustomGroupBox::ChangeName(newName);
  if (TComponentHelper::IsDefaultCaption(this, nullptr, Caption())) SetCaption(newName);
}

bool TZCLCustGroupBox::IsCaptionStored() {
  return TComponentHelper::HasOwnCaption(this, nullptr, Caption()) && TControlHelper::CaptionNotLinked(this);
}

// [SECTION] the style hook ------------------------------------------------------------------------------

TRect TZCLGroupBoxStyleHook::GetCaptionRect(TCanvas* canvas) {
  canvas->SetFont(Control()->Font());
  const String caption = Control()->Caption();
  const Integer width = caption.empty() ? 0 : canvas->TextWidth(caption);
  // An empty caption still needs a line height, because BoxRect places the top of the frame from
  // it. The sample text supplies one while the width stays 0.
  const Integer height = canvas->TextHeight(caption.empty() ? String(u"Wy") : caption);
  if (Control()->UseRightToLeftAlignment()) {
    const Integer w = Control()->Width();
    // In a control 200 wide, a caption 50 wide runs from 140 to 190 here, and from 10 to 60 in the
    // other case.
    return TRect(w - width - 10, 0, w - 10, height);
  }
  return TRect(10, 0, 10 + width, height);
}

TRect TZCLGroupBoxStyleHook::BoxRect(TCanvas* canvas) {
  const TRect caption = GetCaptionRect(canvas);
  // The top line runs through the middle of the caption: a height of 15 gives 15 / 2 + 1 = 8.
  return TRect(0, caption.Height() / 2 + 1, Control()->Width(), Control()->Height());
}

void TZCLGroupBoxStyleHook::PaintBackground(TCanvas* canvas) { TStyleHook::PaintBackground(canvas); }

void TZCLGroupBoxStyleHook::Paint(TCanvas* canvas) {
  TCustomStyleServices* style = StyleServices();
  if (!style->Available()) return;
  PaintBackground(canvas);
  const TRect caption = GetCaptionRect(canvas);
  TRect box = BoxRect(canvas);
  const TThemedElementDetails details =
      style->GetElementDetails(Control()->Enabled() ? tbGroupBoxNormal : tbGroupBoxDisabled);
  const String text = Control()->Caption();
  HDC dc = canvas->Handle();
  // The clip region set below cuts out the caption's own area, so it has to be undone before the
  // text is drawn there.
  const Integer saved = SaveDC(dc);
  // A caption from 10 to 60 leaves a gap from 5 to 65, kept inside the box. A caption of blanks
  // alone counts as none: no gap is cut, and with a height of 15 the frame's top moves from 8 to
  // 15.
  if (!rtl::Trim(text).empty())
    ExcludeClipRect(dc, std::max(0, caption.Left - 5), caption.Top, std::min(caption.Right + 5, box.Right - 5),
                    caption.Bottom);
  else
    box.Top += caption.Height() / 2;
  style->DrawElement(dc, details, box);
  RestoreDC(dc, saved);

  canvas->SetFont(Control()->Font());
  canvas->Font()->SetColor(Control()->Enabled() ? ZtNamedColor(u"qcl_StyleFontColor", clWindowText)
                                                : ZtNamedColor(u"qcl_GlyphFaceEnabled", clGrayText));
  // A clear brush draws the text without filling the ground behind it.
  canvas->Brush()->SetStyle(bsClear);
  // The caption with its shadow, then only the accelerator's underline.
  CFxCanvas::TextRectCondens(canvas, caption, text, TTextFormat{tfCenter, tfSingleLine, tfHidePrefix});
  String s = text;
  TRect r = caption;
  canvas->TextRect(r, s, TTextFormat{tfCenter, tfSingleLine, tfPrefixOnly});
}

// [SECTION] unit start-up ---------------------------------------------------------------------------------

void InitializeZCLGroupBox() {
  const TStyleHookClass hook = StyleHookClass<TZCLGroupBoxStyleHook>(u"TZCLGroupBoxStyleHook");
  TStyleManager::RegisterStyleHook(TZCLGroupBox::StaticClass(), hook);
  rtl::RegisterPublishedClass<TZCLGroupBox, TCustomGroupBox>()
      .Property(u"Caption", &TControl::Caption, &TControl::SetCaption)
      .Stored(&TZCLCustGroupBox::IsCaptionStored);
  vcl::RegisterClass(TZCLGroupBox::StaticClass());
}

void FinalizeZCLGroupBox() {
  vcl::UnRegisterClass(TZCLGroupBox::StaticClass());
  rtl::UnregisterPublishedClass(typeid(TZCLGroupBox));
  TStyleManager::UnRegisterStyleHook(TZCLGroupBox::StaticClass(),
                                     StyleHookClass<TZCLGroupBoxStyleHook>(u"TZCLGroupBoxStyleHook"));
}

}  // namespace zt
