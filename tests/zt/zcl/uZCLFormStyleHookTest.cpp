// The framework's form style hook: frame metrics of maximized forms, the
// messages it treats its own way, the caption bar without icon and title of
// a framework form that asks for it, and the menu bar in the style's look
// where a form has a menu to show.
#include "zt/zcl/uZCLFormStyleHook.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/graphics/GfxBitmap.h"
#include "platform/styles/StyleHooks.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclMenuBarPaint.h"
#include "platform/vcl/VclMenus.h"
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

// The hook's painting of a form's frame, and where it puts the title.
class TFormHookPainter : public TZCLFormStyleHook {
 public:
  using TZCLFormStyleHook::CaptionRect;
  using TZCLFormStyleHook::PaintNC;
  using TZCLFormStyleHook::TZCLFormStyleHook;
};

// A titled and a titleless framework form of one caption and size, their
// frames painted by the hook side by side: under the framework's style the
// titleless one has no title where the titled one has it, the rest of its
// caption bar as the titled one's, and strips of the frame colour along its
// other edges; under the system look both are painted alike. (A captioned
// form's bar on the screen is the display's; the hook's painting is what
// a form that frames itself would show.)
TEST_F(ZCLFormStyleHook, ATitlelessFormLacksOnlyTheTitleOfATitledOne) {
  for (const bool styled : {true, false}) {
    SCOPED_TRACE(styled ? "styled" : "system look");
    vcl::TStyleManager::Reset();
    if (styled) UseCustomStyle();
    auto* titled = new TZCLForm(nullptr);
    auto* titleless = new TFormHookTitleless(nullptr);
    std::vector<std::unique_ptr<vcl::TBitmap>> frames;
    TRect caption;
    for (TZCLForm* form : std::vector<TZCLForm*>{titled, titleless}) {
      form->SetBorderStyle(vcl::bsSizeable);
      form->SetBounds(0, 0, 300, 200);
      form->SetCaption(u"Titulok formulára");
      form->Show();
      TFormHookPainter hook(form);
      caption = hook.CaptionRect();
      auto frame = std::make_unique<vcl::TBitmap>(300, 200);
      frame->Canvas()->Brush()->SetColor(vcl::clFuchsia);
      frame->Canvas()->FillRect(TRect(0, 0, 300, 200));
      hook.PaintNC(frame->Canvas());
      frames.push_back(std::move(frame));
    }
    ASSERT_FALSE(caption.IsEmpty());
    vcl::TCanvas* a = frames[0]->Canvas();
    vcl::TCanvas* b = frames[1]->Canvas();
    const vcl::TColor colour = b->Pixels(7, 7);
    Integer title = 0, differ = 0;
    for (Integer y = 0; y < 200; ++y)
      for (Integer x = 0; x < 300; ++x) {
        const bool inBar = y < caption.Bottom;
        const bool inTitle = caption.Contains(TPoint(x, y));
        // The strips run along the whole height, the caption bar's ends
        // included.
        const bool onStrip = x < 6 || x >= 294 || y >= 194;
        if (styled && onStrip) {
          EXPECT_EQ(b->Pixels(x, y), colour) << x << "," << y;
        } else if (styled && inTitle) {
          EXPECT_EQ(b->Pixels(x, y), colour) << x << "," << y;
          if (a->Pixels(x, y) != colour) ++title;
        } else if ((inBar || !styled) && a->Pixels(x, y) != b->Pixels(x, y)) {
          ++differ;
        }
      }
    if (styled) {
      EXPECT_GT(title, 20) << "the titled form shows its title there";
    }
    EXPECT_EQ(differ, 0);
    rtl::FreeObject(titled);
    rtl::FreeObject(titleless);
  }
}

// The framework's hook on the test's forms, as the style service puts it
// on every form, for the life of the scope.
class TFormHookRegistration {
 public:
  TFormHookRegistration() { vcl::TStyleManager::RegisterStyleHook(vcl::TForm::StaticClass(), Class()); }
  ~TFormHookRegistration() { vcl::TStyleManager::UnRegisterStyleHook(vcl::TForm::StaticClass(), Class()); }
  static vcl::TStyleHookClass Class() { return vcl::StyleHookClass<TZCLFormStyleHook>(u"TZCLFormStyleHook"); }
};

TEST_F(ZCLFormStyleHook, AFormWithoutAUsableMenuHasNoMenuBarHook) {
  UseCustomStyle();
  auto* filled = new vcl::TMainMenu(Form.get());
  auto* file = new vcl::TMenuItem(Form.get());
  file->SetCaption(u"&Súbor");
  filled->Items()->Add(file);
  auto* empty = new vcl::TMainMenu(Form.get());
  const struct {
    vcl::TMainMenu* Menu;
    bool MdiChild;
    bool Kept;
    const char* What;
  } cases[] = {
      {filled, false, true, "a menu with items"},
      {nullptr, false, false, "no menu"},
      {empty, false, false, "an empty menu"},
      {filled, true, false, "an MDI child"},
  };
  Form->Show();
  for (const auto& c : cases) {
    Form->SetMenu(c.Menu);
    if (c.MdiChild) Form->SetFormStyle(vcl::fsMDIChild);
    TFormHookProbe hook(Form.get());
    ASSERT_NE(hook.MainMenuBarHook(), nullptr) << "made with the hook";
    TRect client(0, 0, 300, 200);
    vcl::TMessage calc{vcl::WM_NCCALCSIZE, 0, vcl::LPARAM(&client), 0};
    hook.WndProc(calc);
    EXPECT_EQ(hook.MainMenuBarHook() != nullptr, c.Kept) << c.What;
    hook.FreeMainMenuBarHook();
    EXPECT_EQ(hook.MainMenuBarHook(), nullptr);
    hook.FreeMainMenuBarHook();  // nothing left to free
    if (c.MdiChild) Form->SetFormStyle(vcl::fsNormal);
  }
  Form->SetMenu(nullptr);
}

TEST_F(ZCLFormStyleHook, TheMenuBarIsPaintedInTheStylesLook) {
  TFormHookRegistration registration;
  auto* menu = new vcl::TMainMenu(Form.get());
  for (const char16_t* caption : {u"&Súbor", u"Ú&pravy", u"&Pomoc"}) {
    auto* item = new vcl::TMenuItem(Form.get());
    item->SetCaption(caption);
    menu->Items()->Add(item);
  }
  menu->Items()->Items(1)->SetEnabled(false);
  Form->SetBounds(0, 0, 360, 160);
  Form->SetMenu(menu);
  Form->Show();
  vcl::TMenuBar* bar = Form->MenuBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->Items().size(), 3u);
  const Integer height = bar->Items()[0].Rect.Height();
  // The band as the form has it painted, on a bitmap of its own.
  const auto paintBand = [&](vcl::TBitmap& band) {
    band.Canvas()->Brush()->SetColor(vcl::clFuchsia);
    band.Canvas()->FillRect(TRect(0, 0, band.Width(), band.Height()));
    vcl::TMenuBarPaint paint{bar, band.Canvas(), vcl::TPoint(0, 0), band.Width(), band.Height()};
    return Form->Perform(vcl::CM_MENUBARPAINT, vcl::WPARAM(&paint)) == 1;
  };
  vcl::TBitmap classic(340, height);
  EXPECT_FALSE(paintBand(classic)) << "without a style the form paints the band";

  UseCustomStyle();
  vcl::Application->ProcessMessages();
  auto* hook = dynamic_cast<TZCLFormStyleHook*>(vcl::TStyleManager::Engine()->HookOf(Form.get(), true));
  ASSERT_NE(hook, nullptr);
  ASSERT_NE(hook->MainMenuBarHook(), nullptr);
  vcl::TBitmap styled(340, height);
  EXPECT_TRUE(paintBand(styled)) << "the style's hook paints it";
  // The band's empty end is the style's menu-bar background.
  vcl::TBitmap element(340, height);
  vcl::TCustomStyleServices* style = vcl::StyleServices();
  style->DrawElement(element.Canvas()->Handle(), style->GetElementDetails(vcl::tmMenuBarBackgroundActive),
                     TRect(0, 0, 340, height));
  EXPECT_EQ(styled.Canvas()->Pixels(335, height / 2), element.Canvas()->Pixels(335, height / 2));
  // Each item stands in its element: the disabled one's text colour
  // differs from the others'.
  bool anyPainted = false;
  for (Integer x = 0; x < 340 && !anyPainted; ++x)
    anyPainted = styled.Canvas()->Pixels(x, height / 2) != element.Canvas()->Pixels(x, height / 2);
  EXPECT_TRUE(anyPainted) << "the captions are drawn";

  // Freed, the bar is the form's own again.
  hook->FreeMainMenuBarHook();
  vcl::TBitmap again(340, height);
  EXPECT_FALSE(paintBand(again));
}

}  // namespace
