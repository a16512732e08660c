// The framework's form style hook: frame metrics of maximized forms, the
// messages it treats its own way, and the caption bar without icon and
// title of a framework form that asks for it.
#include "zt/zcl/uZCLFormStyleHook.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/graphics/GfxBitmap.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclWindows.h"
#include "zt/zcl/ZclControlsTestSupport.h"
#include "zt/zcl/uHelperTCustomForm.h"
#include "zt/zcl/uZCLForm.h"

namespace {

using namespace zt;
using namespace zcltest;

// A framework form that hides its caption's icon and title.
class TFormHookTitleless : public TZCLForm {
 public:
  explicit TFormHookTitleless(vcl::TComponent* owner) : TZCLForm(owner) { SetSuppressIconAndTitle(true); }
};

// The hook with its metrics open to the test.
class TFormHookProbe : public TZCLFormStyleHook {
 public:
  using TZCLFormStyleHook::TZCLFormStyleHook;
  using TZCLFormStyleHook::WndProc;
};

// The hook noting what reaches its WndProc; it can pretend to be handing
// a message to the form.
class TFormHookRecorder : public TZCLFormStyleHook {
 public:
  using TZCLFormStyleHook::TZCLFormStyleHook;
  std::vector<vcl::UINT> Seen;
  void SetHandingToTheForm(bool value) { fInDefaultProc = value; }

 protected:
  void WndProc(vcl::TMessage& message) override {
    Seen.push_back(message.Msg);
    TZCLFormStyleHook::WndProc(message);
  }
};

class ZCLFormStyleHook : public TControlsFixture {};

TEST_F(ZCLFormStyleHook, TheFormStyleFieldIsReadAsStored) {
  EXPECT_EQ(TCustomFormHelper::GetFormStyleField(nullptr), vcl::fsNormal);
  Form->SetFormStyle(vcl::fsStayOnTop);
  EXPECT_EQ(TCustomFormHelper::GetFormStyleField(Form.get()), vcl::fsStayOnTop);
}

TEST_F(ZCLFormStyleHook, BorderSizesFollowTheStyleAndAMaximizedFormGetsTheSystemFrame) {
  UseCustomStyle();
  Form->SetBorderStyle(vcl::bsSizeable);
  Form->Show();
  TFormHookProbe hook(Form.get());
  const TRect normal = hook.CalcBorderSize();
  EXPECT_GE(normal.Top, 0);
  EXPECT_EQ(hook.XOffset(), 0);
  EXPECT_EQ(hook.YOffset(), 0);
  // Maximized at 96 PPI on a themed system: Round(5 + 0.01) + 3 = 8.
  Form->SetWindowState(vcl::wsMaximized);
  vcl::Application->ProcessMessages();
  const TRect maximized = hook.CalcBorderSize();
  EXPECT_GE(maximized.Left, 8);
  EXPECT_GE(maximized.Right, 8);
  EXPECT_GE(maximized.Bottom, 8);
  EXPECT_EQ(maximized.Top, normal.Top + 7);
  EXPECT_EQ(hook.YOffset(), 7);
  EXPECT_EQ(hook.XOffset(), 8);
  // Without a border there is no frame at all.
  Form->SetWindowState(vcl::wsNormal);
  Form->SetBorderStyle(vcl::bsNone);
  EXPECT_EQ(hook.CalcBorderSize(), TRect());
}

TEST_F(ZCLFormStyleHook, MessagesItTreatsItsOwnWay) {
  UseCustomStyle();
  Form->Show();
  TFormHookProbe hook(Form.get());
  // A menu letter without Alt stays with the form.
  vcl::TMessage plain{vcl::CM_DIALOGCHAR, 'S', 0, 0};
  hook.Handled = true;
  hook.WndProc(plain);
  EXPECT_FALSE(hook.Handled);
  // A new caption reaches the form and is handled by the hook.
  vcl::TMessage text{vcl::WM_SETTEXT, 0, vcl::LPARAM(u"Výpisy"), 0};
  hook.WndProc(text);
  EXPECT_TRUE(hook.Handled);
  EXPECT_EQ(Form->Caption(), u"Výpisy");
}

TEST_F(ZCLFormStyleHook, ActivationReachesTheHookEvenWhileItHandsAMessageToTheForm) {
  UseCustomStyle();
  Form->Show();
  TFormHookRecorder hook(Form.get());
  hook.SetHandingToTheForm(true);
  vcl::TMessage activate{vcl::WM_NCACTIVATE, 1, 0, 0};
  vcl::TMessage hit{vcl::WM_NCHITTEST, 0, 0, 0};
  hook.HandleMessage(activate);
  hook.HandleMessage(hit);
  EXPECT_EQ(hook.Seen, std::vector<vcl::UINT>{vcl::WM_NCACTIVATE});
  hook.SetHandingToTheForm(false);
  hook.HandleMessage(hit);
  hook.HandleMessage(activate);
  EXPECT_EQ(hook.Seen, (std::vector<vcl::UINT>{vcl::WM_NCACTIVATE, vcl::WM_NCHITTEST, vcl::WM_NCACTIVATE}));
}

TEST_F(ZCLFormStyleHook, ATitlelessFormHasACaptionBarInItsFrameColour) {
  UseCustomStyle();
  auto* form = new TFormHookTitleless(nullptr);
  form->SetBorderStyle(vcl::bsSizeable);
  form->SetBounds(0, 0, 300, 200);
  form->SetCaption(u"Titulok");
  form->Show();
  TFormHookProbe hook(form);
  const TRect border = hook.CalcBorderSize();
  TRect window;
  vcl::GetWindowRect(form->Handle(), window);
  vcl::TBitmap frame(window.Width(), window.Height());
  frame.Canvas()->Brush()->SetColor(vcl::clFuchsia);
  frame.Canvas()->FillRect(TRect(0, 0, window.Width(), window.Height()));
  // Painting the frame onto a bitmap: the caption bar is one colour
  // wherever the title would be.
  class TOpenHook : public TZCLFormStyleHook {
   public:
    using TZCLFormStyleHook::PaintNC;
    using TZCLFormStyleHook::TZCLFormStyleHook;
  } open(form);
  open.PaintNC(frame.Canvas());
  if (border.Top > 8) {
    const vcl::TColor colour = frame.Canvas()->Pixels(7, 7);
    for (Integer x = std::max<Integer>(border.Left, 6); x < window.Width() - std::max<Integer>(border.Right, 6); x += 5)
      EXPECT_EQ(frame.Canvas()->Pixels(x, border.Top / 2), colour) << x;
    // The strips along the edges.
    EXPECT_EQ(frame.Canvas()->Pixels(2, window.Height() / 2), colour);
    EXPECT_EQ(frame.Canvas()->Pixels(window.Width() - 3, window.Height() / 2), colour);
    EXPECT_EQ(frame.Canvas()->Pixels(window.Width() / 2, window.Height() - 3), colour);
  }
  rtl::FreeObject(form);
}

}  // namespace
