// What the code-editor tests share: a form on the headless back-end (the
// system look, the fixed test font) and keys typed into whatever has the
// focus, each followed by the messages it caused.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/graphics/GfxFonts.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclBackend.h"
#include "platform/vcl/VclDragDrop.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclKeyInputSupport.h"
#include "platform/vcl/VclSimulatedInput.h"
#include "platform/vcl/VclTestSupport.h"
#include "platform/vcl/VclWindows.h"

namespace codeedittest {

class THeadlessFormTest : public ::testing::Test, protected vcltest::TKeyTyping {
 protected:
  // A shown form of `width` x `height` at (10, 10).
  void MakeForm(rtl::Integer width, rtl::Integer height) {
    vcl::UseHeadlessBackend(vcl::DefaultHeadlessScreen(), true);
    vcl::TStyleManager::Reset();
    Form = new vcl::TForm;
    Form->SetBounds(10, 10, width, height);
  }
  void TearDown() override {
    rtl::FreeObject(Form);
    vcl::Application->ProcessMessages();
  }

  // Presses the left button at `from` (screen) and moves past the drag
  // threshold.
  static void StartDrag(vcl::TPoint from) {
    vcl::MouseDown(from);
    Pump();
    vcl::MouseMove(vcl::TPoint(from.X + 2 * vcl::DragThreshold(), from.Y));
    Pump();
  }
  // Moves on to `to` and releases the button there; with `copy` Ctrl is
  // held at the release, with `escape` Escape is pressed before it.
  void Drop(vcl::TPoint to, bool copy = false, bool escape = false) {
    vcl::MouseMove(to);
    Pump();
    if (escape) Key(vcl::VK_ESCAPE);
    if (copy) vcl::InputKey({vcl::VK_CONTROL, 0x1D, true, false, {}});
    Pump();
    vcl::MouseUp(to);
    Pump();
    if (copy) vcl::InputKey({vcl::VK_CONTROL, 0x1D, false, false, {}});
    Pump();
  }

  vcl::TTestFontScope Font;
  vcl::TForm* Form = nullptr;
};

// The pixels of a control as its top-level window showed them when this
// was made, in the control's client coordinates.
class TClientPixels {
 public:
  TClientPixels(vcl::TControl* control, vcl::HWND top)
      : fPixels(vcl::WindowPixels(top, fSize, fStride)),
        fOrigin(control->ClientToScreen(vcl::TPoint(0, 0))),
        fSurface(vcl::GetSurfaceRect(top)) {}
  // The colour at a client point (clNone outside the window's surface).
  vcl::TColor At(rtl::Integer x, rtl::Integer y) const {
    const rtl::Integer sx = fOrigin.X - fSurface.Left + x, sy = fOrigin.Y - fSurface.Top + y;
    if (!fPixels || sx < 0 || sy < 0 || sx >= fSize.cx || sy >= fSize.cy) return vcl::clNone;
    const std::uint32_t p = fPixels[size_t(sy) * size_t(fStride) + size_t(sx)];
    return vcl::TColor(((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu));
  }

 private:
  vcl::TSize fSize;
  rtl::Integer fStride = 0;
  const std::uint32_t* fPixels;
  vcl::TPoint fOrigin;
  vcl::TRect fSurface;
};

}  // namespace codeedittest
