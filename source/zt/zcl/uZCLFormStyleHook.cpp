#include "zt/zcl/uZCLFormStyleHook.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/GfxBitmap.h"
#include "platform/graphics/GfxCanvas.h"
#include "platform/graphics/GfxDC.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclMenus.h"
#include "platform/vcl/VclWindows.h"
#include "zt/zcl/iDPIScaling.h"
#include "zt/zcl/uHelperTCustomForm.h"
#include "zt/zcl/uZCLForm.h"

namespace zt {

using namespace vcl;

namespace {

// The Alt key was down when the key was typed (bit 29 of the key data).
constexpr NativeInt kZclFormAltDown = NativeInt(1) << 29;
// Where the frame colour is sampled in the caption bar, and the strips
// painted along the other edges.
constexpr Integer kZclFormSamplePoint = 7;
constexpr Integer kZclFormEdgeStrip = 6;
// The placement flag of a minimized window that restores to maximized
// (WPF_RESTORETOMAXIMIZED).
constexpr Cardinal kZclFormRestoreToMaximized = 0x0002;

}  // namespace

TCustomForm* TZCLFormStyleHook::Form() const { return dynamic_cast<TCustomForm*>(Control()); }

TRect TZCLFormStyleHook::CalcBorderSize() {
  TRect border;
  TCustomForm* form = Form();
  fXOffset = 0;
  fYOffset = 0;
  if (!form || form->BorderStyle() == bsNone || !StyleServices()->Available()) return border;
  TCustomStyleServices* style = StyleServices();
  // The style has one set of frame elements; tool windows use them too.
  TSize size;
  if (style->GetElementSize(nullptr, style->GetElementDetails(twCaptionActive), esActual, size)) border.Top = size.cy;
  if (style->GetElementSize(nullptr, style->GetElementDetails(twFrameLeftActive), esActual, size)) border.Left = size.cx;
  if (style->GetElementSize(nullptr, style->GetElementDetails(twFrameRightActive), esActual, size)) border.Right = size.cx;
  if (style->GetElementSize(nullptr, style->GetElementDetails(twFrameBottomActive), esActual, size))
    border.Bottom = size.cy;

  if (form->ComponentState().Contains(csDesigning) || !form->HandleAllocated()) return border;
  const bool maximized = form->WindowState() == wsMaximized || IsZoomed(form->Handle());
  bool restoresMaximized = false;
  if (IsIconic(form->Handle())) {
    TWindowPlacement placement;
    restoresMaximized = GetWindowPlacement(form->Handle(), placement) && (placement.flags & kZclFormRestoreToMaximized);
  }
  if (!maximized && !restoresMaximized) return border;

  const Integer ppi = std::max<Integer>(1, form->CurrentPPI());
  const Integer screenPPI = std::max<Integer>(1, ScreenPixelsPerInch());
  Integer captionHeight = GetSystemMetrics(SM_CYCAPTION);
  Integer frameX, frameY;
  if (TStyleManager::Enabled()) {
    frameX = frameY = Integer(std::lround(double(ppi) * 5 / screenPPI + 0.01)) + 3;
    captionHeight = Integer(std::lround(double(captionHeight) * ppi / screenPPI));
  } else if (form->BorderStyle() == bsSizeable || form->BorderStyle() == bsSizeToolWin) {
    frameX = GetSystemMetrics(SM_CXFRAME);
    frameY = GetSystemMetrics(SM_CYFRAME);
  } else {
    frameX = GetSystemMetrics(SM_CXDLGFRAME);
    frameY = GetSystemMetrics(SM_CYDLGFRAME);
  }
  border.Left = std::max(border.Left, frameX);
  border.Right = std::max(border.Right, frameX);
  border.Bottom = std::max(border.Bottom, frameY);
  if (TCustomFormHelper::GetFormStyleField(form) == fsMDIChild) {
    border.Top = frameY + captionHeight;
  } else if (!maximized) {
    border.Top += frameY - 1;
  } else {
    border.Top += frameY - 1;
    fYOffset = std::max<Integer>(0, frameY - 1);
    fXOffset = frameX;
  }
  return border;
}

bool TZCLFormStyleHook::HandleMessage(vcl::TMessage& message) {
  if (message.Msg != WM_NCACTIVATE) return TFormStyleHook::HandleMessage(message);
  Handled = false;
  if (StyleServices()->Available()) WndProc(message);
  return Handled;
}

void TZCLFormStyleHook::WndProc(vcl::TMessage& message) {
  TCustomForm* form = Form();
  const TWindowState state = form ? form->WindowState() : wsNormal;
  if ((state == wsNormal && (message.Msg == WM_NCHITTEST || message.Msg == WM_NCMOUSEMOVE)) ||
      (state == wsMaximized && (message.Msg == WM_SYSCOMMAND || message.Msg == WM_NCLBUTTONDOWN))) {
    InvalidateNC();
    Handled = false;
  }
  switch (message.Msg) {
    case CM_DIALOGCHAR:
      // Without Alt the letter is the form's, not a caption-bar accelerator.
      if (!(message.LParam & kZclFormAltDown)) {
        Handled = false;
        return;
      }
      break;
    case WM_SETTEXT:
      if (!StyleActive()) break;
      CallDefaultProc(message);
      if (form && !form->FormState().Contains(fsShowing)) InvalidateNC();
      Handled = true;
      return;
    case WM_NCCALCSIZE:
      // No usable main menu: no bar to paint in the style's look.
      if (form && (TCustomFormHelper::GetFormStyleField(form) == fsMDIChild || !form->Menu() ||
                   form->Menu()->Items()->Count() == 0))
        FreeMainMenuBarHook();
      break;
    case WM_SIZE:
      // A minimized form of a process without a main form is left alone.
      if (form && form->HandleAllocated() && IsIconic(form->Handle()) && !Application->MainForm()) {
        Handled = false;
        return;
      }
      break;
    default: break;
  }
  TFormStyleHook::WndProc(message);
}

void TZCLFormStyleHook::FreeMainMenuBarHook() { fMainMenuBarHook.reset(); }

void TZCLFormStyleHook::PaintNC(TCanvas* canvas) {
  auto* form = dynamic_cast<TZCLForm*>(Control());
  if (!form || !form->SuppressIconAndTitle() || !StyleServices()->Available() || !TStyleManager::IsCustomStyleActive() ||
      !Handle()) {
    TFormStyleHook::PaintNC(canvas);
    return;
  }
  const TRect border = CalcBorderSize();
  TRect window;
  GetWindowRect(Handle(), window);
  const Integer width = window.Width(), height = window.Height();
  // The caption bar is as high as the style's caption element; a style
  // whose caption element has no size of its own is drawn as high as the
  // bar the platform's hook paints.
  const Integer barHeight = std::min(border.Top > 0 ? border.Top : CaptionBarRect().Bottom, height);
  if (barHeight <= 0 || width <= 0) {
    TFormStyleHook::PaintNC(canvas);
    return;
  }
  // The caption bar as the platform paints it, off screen.
  TBitmap bar(width, barHeight);
  TFormStyleHook::PaintNC(bar.Canvas());
  const Integer sample = CFxDPIScaling::Scale(kZclFormSamplePoint);
  const TColor frame = bar.Canvas()->Pixels(std::min(sample, width - 1), std::min(sample, bar.Height() - 1));
  // Title and icon covered in the frame colour; the rest of the bar (the
  // caption's buttons) stays as painted.
  bar.Canvas()->Pen()->SetColor(frame);
  bar.Canvas()->Brush()->SetStyle(bsSolid);
  bar.Canvas()->Brush()->SetColor(frame);
  bar.Canvas()->FillRect(CaptionRect());
  bar.Canvas()->FillRect(SysMenuButtonRect());
  canvas->Draw(0, 0, &bar);
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(frame);
  canvas->FillRect(TRect(0, 0, kZclFormEdgeStrip, height));
  canvas->FillRect(TRect(width - kZclFormEdgeStrip, 0, width, height));
  canvas->FillRect(TRect(0, height - kZclFormEdgeStrip, width, height));
}

}  // namespace zt
