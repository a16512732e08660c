// The style hook of the framework's grids and editors: borders and scroll
// bars as the platform's scrolling hook paints them, with four changes.
//
// - The scroll bars are drawn off screen first, and not at all when a
//   bar's rectangle is absurd (negative, or wider or higher than 1048576
//   pixels) or the device context is missing.
// - The corner between the two bars takes the named colour
//   "qcl_ScrollBarBetweenColor" (clBtnFace without the style service).
// - Dragging a thumb does not scroll: the thumb-track and thumb-position
//   requests that arrive while a thumb is held become null messages, and
//   the control scrolls once, to the final position, when the thumb is let
//   go (the release's thumb-position request).
// - While the named log "GridPaintMsg" is active every message and every
//   painting step is traced (before, after, and any exception, which is
//   raised again), each line labelled with the control's name and the
//   running number of the message.
#pragma once

#include "platform/styles/StyleHooks.h"

namespace zt {

class TZCLScrollingStyleHook : public vcl::TScrollingStyleHook {
 public:
  explicit TZCLScrollingStyleHook(vcl::TWinControl* control);

  // A width or height below 0 or above 1048576 pixels.
  static bool IsRectOutOfRange(const TRect& rect);
  // The number the next traced message gets.
  Integer NumberMessage() const { return FNumberMessage; }
  // The corner between the bars in window coordinates (empty without both).
  TRect CornerRect();

 protected:
  void Paint(vcl::TCanvas* canvas) override;
  void PaintBackground(vcl::TCanvas* canvas) override;
  void PaintNC(vcl::TCanvas* canvas) override;
  void WndProc(vcl::TMessage& message) override;
  void DrawBorder(vcl::TCanvas* canvas) override;
  void DrawHorzScroll(vcl::HDC dc) override;
  void DrawVertScroll(vcl::HDC dc) override;
  void PaintScroll() override;
  bool ScrollInfo(Integer bar, Integer& position, Integer& minimum, Integer& maximum, Integer& page) override;

  // While a thumb is held, posts the thumb-position request of its current
  // position to the control.
  void PostDeferredThumbPosition();
  // The thumb of the bar (StyleBarHorz, StyleBarVert) is held down.
  bool ThumbPressed(Integer bar) const;

 private:
  Integer FNumberMessage = 0;

  void DrawScrollGuarded(vcl::HDC dc, bool horizontal);
  String TraceName() const;
};

void InitializeZCLScrollingStyleHook();
void FinalizeZCLScrollingStyleHook();

}  // namespace zt
