/*
 * Paints a tool bar through the active style, and lets its caption follow its name while the
 * caption is still the default one. The hook's Paint fills the face, then visits the buttons that
 * are not hidden, asking ButtonElement for the look of each body and adding arrow, caption and
 * image, and finishes with the frame. IsHot serves both the body and the arrow, so the two agree.
 * Start-up registers properties, hook and class, and shut-down removes them in reverse.
 */
#include "zt/zcl/uZCLToolBar.h"

#include "platform/graphics/GfxDC.h"
#include "platform/graphics/GfxImageList.h"
#include "platform/rtl/RtlTypInfo.h"
#include "zt/zcl/uHelperTControl.h"

namespace zt {

using namespace vcl;

// [SECTION] the tool bar --------------------------------------------------------------------------------

void TZCLCustToolBar::ChangeName(StringView newName) {
  TToolBar::ChangeName(newName);
  if (TComponentHelper::IsDefaultCaption(this, nullptr, Caption())) SetCaption(newName);
}

bool TZCLCustToolBar::IsCaptionStored() {
  return TComponentHelper::HasOwnCaption(this, nullptr, Caption()) && TControlHelper::CaptionNotLinked(this);
}

// [SECTION] the style hook ------------------------------------------------------------------------------

TZCLToolBarStyleHook::TZCLToolBarStyleHook(TWinControl* control) : TToolBarStyleHook(control) {
  // Painting is taken over by the hook's Paint; buffering hides the moment when the face is filled
  // and the buttons are not yet drawn over it.
  OverridePaint = true;
  DoubleBuffered = true;
}

// The tracked index may outlast the mouse's stay, so it counts only with the mouse inside; the
// bar's own hot item counts wherever the mouse is.
bool TZCLToolBarStyleHook::IsHot(Integer index) {
  return (index == fHotButtonIndex && MouseInClient()) || index == ToolBarHotItem();
}

// The first state that applies wins, in the order disabled, pressed, checked, hot, normal. While
// the arrow part of an enabled drop-down button is held, the body is not shown as pressed: an
// unchecked one looks hot. A checked button under the mouse gives ttbButtonCheckedHot.
TThemedToolBar TZCLToolBarStyleHook::ButtonElement(Integer index, bool& body) {
  const TItemInfo info = ItemInfo(index);
  const bool hot = IsHot(index);
  const bool dropDown = info.Style == tbsDropDown;
  const bool arrow = dropDown && index == fArrowDownButtonIndex;
  TThemedToolBar element;
  if (!info.Enabled) element = ttbButtonDisabled;
  else if (info.Pressed && !arrow) element = ttbButtonPressed;
  else if (info.Checked) element = info.Pressed || hot ? ttbButtonCheckedHot : ttbButtonChecked;
  else if (hot || arrow) element = ttbButtonHot;
  else element = ttbButtonNormal;
  TToolBar* bar = ToolBar();
  // False only on a gradient bar, for a button that is not pressed, checked, hot or held at its
  // arrow; the gradient then shows through.
  body = !bar || bar->DrawingStyle() != tdsGradient || info.Pressed || info.Checked || hot || arrow;
  return element;
}

void TZCLToolBarStyleHook::Paint(TCanvas* canvas) {
  TCustomStyleServices* style = StyleServices();
  TToolBar* bar = ToolBar();
  if (!style->Available() || !bar) return;
  HDC dc = canvas->Handle();
  const TRect client(0, 0, Control()->Width(), Control()->Height());
  const bool gradient = bar->DrawingStyle() == tdsGradient;
  if (gradient) {
    GradientFillRect(dc, client, ColorToRGB(style->GetStyleColor(scToolBarGradientBase)),
                     ColorToRGB(style->GetStyleColor(scToolBarGradientEnd)), GRADIENT_FILL_RECT_V);
  } else {
    style->DrawElement(dc, style->GetElementDetails(ttbToolBarRoot), client);
  }
  bar->SetFacePaintsButtons();
  TCustomImageList* images = ImageList();
  for (Integer i = 0; i < ButtonCount(); ++i) {
    const TItemInfo info = ItemInfo(i);
    if (info.Hidden) continue;
    TRect r = ItemRect(i);
    if (info.Style == tbsSeparator || info.Style == tbsDivider) {
      // The element is a line: drawn down the middle of the gap.
      const TRect line(r.Left + r.Width() / 2 - 1, r.Top + 3, r.Left + r.Width() / 2 + 1, r.Bottom - 3);
      style->DrawElement(dc, style->GetElementDetails(ttbSeparatorNormal), line);
      continue;
    }
    bool body = true;
    const TThemedToolBar element = ButtonElement(i, body);
    const TThemedElementDetails details = style->GetElementDetails(element);
    const bool hot = IsHot(i);
    if (info.Style == tbsDropDown) {
      const Integer w = DropDownWidth(i);
      if (body) style->DrawElement(dc, details, TRect(r.Left, r.Top, r.Right - w, r.Bottom));
      const bool arrow = i == fArrowDownButtonIndex;
      TThemedToolBar part = arrow || element == ttbButtonPressed ? ttbSplitButtonDropDownPressed
                            : !info.Enabled                      ? ttbSplitButtonDropDownDisabled
                            : hot                                ? ttbSplitButtonDropDownHot
                                                                 : ttbSplitButtonDropDownNormal;
      TRect arrowRect(r.Right - w, r.Top, r.Right, r.Bottom);
      if (gradient && (part == ttbSplitButtonDropDownNormal || part == ttbSplitButtonDropDownDisabled)) {
        part = part == ttbSplitButtonDropDownNormal ? ttbDropDownButtonNormal : ttbDropDownButtonDisabled;
        arrowRect.Offset(-1, 0);
      }
      style->DrawElement(dc, style->GetElementDetails(part), arrowRect);
      // Leaves the body alone in r, so image and caption are placed beside the arrow: 100 to 140
      // with an arrow of 12 becomes 100 to 128.
      r.Right -= w;
    } else if (body) {
      style->DrawElement(dc, details, r);
    }
    const bool hasImage = images && info.ImageIndex >= 0 && info.ImageIndex < images->Count();
    TRect image;
    if (images) {
      image = TRect(0, 0, images->Width(), images->Height());
      image.Offset(r.Left + (r.Width() - image.Width()) / 2, r.Top + (r.Height() - image.Height()) / 2);
    }
    if (!info.Text.empty() && (bar->ShowCaptions() || info.Style == tbsTextButton)) {
      canvas->Font()->Assign(bar->Font());
      TRect measured(0, 0, r.Width(), r.Height());
      style->DrawText(dc, details, info.Text, measured, DT_CALCRECT | DT_WORDBREAK | DT_CENTER);
      TRect text(0, 0, measured.Width(), measured.Height());
      text.Offset(r.Left + (r.Width() - text.Width()) / 2, r.Top + (r.Height() - text.Height()) / 2);
      if (bar->List() && hasImage) {
        // List layout puts the image 5 pixels from the button's left edge and the text 3 after it:
        // with r.Left 100 and an image 16 wide, the image spans 105 to 121 and the text starts at
        // 124.
        image = TRect(5, image.Top, images->Width() + 5, image.Bottom);
        image.Offset(r.Left, 0);
        text.Left = image.Right + 3;
        text.Right = r.Right;
        style->DrawText(dc, details, info.Text, text, DT_WORDBREAK | DT_VCENTER);
      } else {
        if (hasImage) {
          // Each part moves by half the other's height. In a button 40 high, an image of 16 goes
          // from 12 up to 5 and a text of 14 from 13 down to 21, just where the image ends.
          text.Offset(0, images->Height() / 2);
          image.Offset(0, -(measured.Height() / 2));
        }
        style->DrawText(dc, details, info.Text, text, DT_WORDBREAK | DT_CENTER);
      }
    }
    if (!hasImage) continue;
    // Images follow the button's enabled state alone (an indeterminate
    // button shows its image enabled).
    TCustomImageList* list = images;
    // The disabled list is used only when it reaches this index; otherwise the normal list is
    // drawn with its enabled argument false. Pictures from the disabled list are passed as
    // enabled, since they stand for the disabled look themselves.
    if (!info.Enabled && bar->DisabledImages() && info.ImageIndex < bar->DisabledImages()->Count())
      list = bar->DisabledImages();
    list->Draw(canvas, image.Left, image.Top, info.ImageIndex, info.Enabled || list != images);
  }
  PaintNC(canvas);
}

// The bar's frame is painted with its face (the bar has no frame of the
// window's own).
void TZCLToolBarStyleHook::PaintNC(TCanvas* canvas) {
  TToolBar* bar = ToolBar();
  if (!bar || bar->EdgeBorders().Empty()) return;
  // A fixed frame of two edges, whatever sides the bar names.
  TCustomStyleServices* style = StyleServices();
  const TThemedElementDetails details = style->GetElementDetails(ttbToolBarRoot);
  TRect outer(0, 0, Control()->Width(), Control()->Height());
  // A sunken outer edge with a raised one a pixel inside it reads as an engraved line around the
  // bar.
  style->DrawEdge(canvas->Handle(), details, outer, BDR_SUNKENOUTER, BF_RECT);
  TRect inner(1, 1, Control()->Width() - 1, Control()->Height() - 1);
  style->DrawEdge(canvas->Handle(), details, inner, BDR_RAISEDINNER, BF_RECT);
}

// [SECTION] unit start-up -----------------------------------------------------------------------------

void RegisterZCLToolBarStyleHook(TPersistentClass controlClass) {
  TStyleManager::RegisterStyleHook(controlClass, StyleHookClass<TZCLToolBarStyleHook>(u"TZCLToolBarStyleHook"));
}

void UnregisterZCLToolBarStyleHook(TPersistentClass controlClass) {
  TStyleManager::UnRegisterStyleHook(controlClass, StyleHookClass<TZCLToolBarStyleHook>(u"TZCLToolBarStyleHook"));
}

void InitializeZCLToolBar() {
  rtl::RegisterPublishedClass<TZCLToolBar, TToolBar>()
      .Property(u"Caption", &TControl::Caption, &TControl::SetCaption)
      .Stored(&TZCLCustToolBar::IsCaptionStored);
  RegisterZCLToolBarStyleHook(TZCLToolBar::StaticClass());
  RegisterClass(TZCLToolBar::StaticClass());
}

void FinalizeZCLToolBar() {
  UnRegisterClass(TZCLToolBar::StaticClass());
  UnregisterZCLToolBarStyleHook(TZCLToolBar::StaticClass());
  rtl::UnregisterPublishedClass(typeid(TZCLToolBar));
}

}  // namespace zt
