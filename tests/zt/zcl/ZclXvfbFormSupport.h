// What the X11 tests of the framework's forms share: the look a test
// round draws in (the system look or the framework's style, with the
// framework's named colours from a style service of the test's own, or
// from the style service over the framework's own style and colour files),
// the PNG files the rounds write, xdotool started without waiting while
// the message pump runs, and a driver that answers the next modal form
// once the display shows it.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/RtlUnicode.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclExtCtrls.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclXvfbLookSupport.h"
#include "platform/vcl/VclXvfbSupport.h"
#include "zt/zcl/ZclControlsTestSupport.h"
#include "zt/zcl/ZclTestSupport.h"
#include "zt/zcl/uImageListACe.h"
#include "zt/zcl/uVeltoStylesACe.h"

namespace zcltest {

// Named colours of a look, in place of the style service's defaults.
using TLookColors = std::vector<std::pair<const char16_t*, vcl::TColor>>;

// The page control's named colours (the same in both looks).
inline TLookColors PageControlColors() {
  return {{u"qcl_BlankColor", 0xFFFFFF},           {u"qcl_PageControlFocusDark", 0x897312},
          {u"qcl_PageControlFocusLight", 0xF0EAD7}, {u"qcl_PageControlMarker", 0x897312},
          {u"qcl_TabControlFontColorNormal", 0x6D6052}, {u"qcl_UnfocusedControlHighlightLight", 0xEBE5DF}};
}

class X11FormTest : public vcltest::X11LookTest {
 protected:
  void TearDown() override {
    Reap();
    Service.reset();
    Styles = nullptr;
    vcltest::X11LookTest::TearDown();
  }

  // The look of the forms made next: the style manager as UseStyle sets
  // it; the framework's controls read their named colours from a new style
  // service holding `colors` over its own table.
  void UseLook(bool styled, const TLookColors& colors = {}) {
    UseStyle(styled);
    Styles = IPtr<TNamedColorStyles>(rtl::NewObject<TNamedColorStyles>());
    for (const auto& [name, colour] : colors) Styles->Colors[name] = colour;
    Service = std::make_unique<TTopService>(zt::IZtVeltoStyleManagerACe::IID,
                                            static_cast<zt::IZtVeltoStyleManagerACe*>(Styles.get()));
  }
  // The style manager alone, with no style service, as the base fixture's
  // UseLook sets it.
  void UseStyle(bool styled) {
    Service.reset();
    Styles = nullptr;
    vcltest::X11LookTest::UseLook(styled);
  }

  // `Look` ends the names of a round's pictures (Png: in the test's
  // temporary folder).
  static std::string Look(bool styled) { return styled ? "-styled.png" : ".png"; }

  // xdotool with `args`, or a command KeysOn made, started without waiting
  // (the caller pumps); Reap waits for all started so (and ends those
  // still running after a while).
  pid_t Spawn(const std::vector<std::string>& args) {
    const pid_t pid = vcltest::Spawn(Command(XdotoolPath, args), {"DISPLAY=" + Server.Display});
    if (pid > 0) Spawned.push_back(pid);
    return pid;
  }
  void Reap() {
    for (const pid_t pid : Spawned) vcltest::WaitOrKill(pid, 20000);
    Spawned.clear();
  }

  // What a person does on a modal form: the form named `caption` gets the
  // keyboard, then `keys` are pressed `delayMs` apart (a command of its
  // own, which Spawn and TModalFormDriver run as it stands).
  static std::vector<std::string> KeysOn(const String& caption, const std::vector<std::string>& keys,
                                         int delayMs = 200) {
    return vcltest::FocusThenKeys(vcltest::FindProgram("xdotool"), rtl::StringToUtf8(caption), keys, delayMs);
  }
  // `args` as a command: xdotool's arguments get `xdotool` in front.
  static std::vector<std::string> Command(const std::string& xdotool, std::vector<std::string> args) {
    if (args.empty() || args.front() != vcltest::kShell) args.insert(args.begin(), xdotool);
    return args;
  }

 public:
  // While the next modal form of class F runs: once the display shows it,
  // draws it into `png` and starts xdotool with what `script` makes of it
  // (the form's screen positions are known only then; xdotool's arguments
  // or a command KeysOn made). A modal loop still running two minutes
  // after the driver was made is ended (WM_QUIT, mrCancel), so that a lost
  // answer fails the test instead of hanging it.
  template <class F>
  class TModalFormDriver {
   public:
    using TScript = std::function<std::vector<std::string>(F*)>;
    TModalFormDriver(X11FormTest* test, std::string png, TScript script)
        : fTest(test), fPng(std::move(png)), fScript(std::move(script)) {
      fTimer.SetInterval(50);
      fTimer.SetOnTimer(rtl::MethodOf<&TModalFormDriver::Tick>(this));
    }
    // Keys pressed on the form, `delayMs` apart.
    TModalFormDriver(X11FormTest* test, std::string png, std::vector<std::string> keys, int delayMs = 200)
        : TModalFormDriver(test, std::move(png),
                           [keys = std::move(keys), delayMs](F* form) { return KeysOn(form->Caption(), keys, delayMs); }) {}
    ~TModalFormDriver() {
      fTimer.SetEnabled(false);
      if (fPid > 0) vcltest::WaitOrKill(fPid, 10000);
    }
    TModalFormDriver(const TModalFormDriver&) = delete;
    TModalFormDriver& operator=(const TModalFormDriver&) = delete;

    // xdotool ran and ended with 0.
    bool Finished() {
      if (fPid <= 0) return false;
      const bool ok = vcltest::WaitOrKill(fPid, 30000);
      fPid = -1;
      return ok;
    }
    // The form was drawn into the PNG file.
    bool Saved() const { return fSaved; }
    // The form showed and xdotool was started on it.
    bool Started() const { return fPid > 0; }

   private:
    void Tick(rtl::TObject*) {
      if (fPid > 0) return;
      F* form = nullptr;
      for (rtl::Integer i = 0; i < vcl::Screen->CustomFormCount() && !form; ++i)
        if (auto* f = dynamic_cast<F*>(vcl::Screen->CustomForms(i)); f && f->Visible()) form = f;
      if (!form || !vcltest::X11Test::OnScreen(form->Handle())) return;
      fSaved = vcl::SaveWindowToPng(form->Handle(), rtl::Utf8ToString(fPng));
      fPid = vcltest::Spawn(Command(fTest->XdotoolPath, fScript(form)), {"DISPLAY=" + fTest->Server.Display});
    }

    X11FormTest* fTest;
    std::string fPng;
    TScript fScript;
    vcl::TTimer fTimer;
    pid_t fPid = -1;
    bool fSaved = false;
    vcltest::TQuitWatchdog fWatchdog{120};
  };

 protected:
  std::vector<pid_t> Spawned;
  IPtr<TNamedColorStyles> Styles;
  std::unique_ptr<TTopService> Service;
};

// The style service reading the style files of the sources.
class TSourceStyles : public zt::TZtVeltoStyleManagerACe {
 public:
  rtl::String GetStylesFolder() override { return rtl::Utf8ToString(std::string(PLAVEX_STYLE_FILES) + "/"); }
};

// The form fixture for framework windows whose look comes from the style
// service over the framework's own style and colour files (from the
// sources, PLAVEX_STYLE_FILES), beside the image-list service; both are
// registered in the top context for the test.
class StyledX11Test : public X11FormTest {
 protected:
  void SetUp() override {
    X11FormTest::SetUp();
    if (IsSkipped()) return;
    Images = rtl::IPtr<zt::TZtImageListACe>(rtl::NewObject<zt::TZtImageListACe>());
    Images->Init(nullptr);
    ImageService =
        std::make_unique<TTopService>(zt::IZtImageListACe::IID, static_cast<zt::IZtImageListACe*>(Images.get()));
    SourceStyles = rtl::IPtr<TSourceStyles>(rtl::NewObject<TSourceStyles>());
    ASSERT_TRUE(SourceStyles->Init(nullptr));
    StyleService = std::make_unique<TTopService>(zt::IZtVeltoStyleManagerACe::IID,
                                                 static_cast<zt::IZtVeltoStyleManagerACe*>(SourceStyles.get()));
  }
  void TearDown() override {
    StyleService.reset();
    if (SourceStyles && SourceStyles->GetInitialized()) SourceStyles->Dispose();
    SourceStyles = nullptr;
    ImageService.reset();
    Images = nullptr;
    X11FormTest::TearDown();
  }
  // The framework's style (true) or the system look.
  void UseLook(bool styled) {
    if (styled)
      SourceStyles->SetVeltoStyle();
    else
      SourceStyles->SetSystemStyle(false);
  }
  // xdotool's words that move the pointer to a client point of a control.
  static std::vector<std::string> To(vcl::TControl* c, vcl::TPoint p) {
    const vcl::TPoint s = c->ClientToScreen(p);
    return {"mousemove", std::to_string(s.X), std::to_string(s.Y)};
  }
  rtl::IPtr<zt::TZtImageListACe> Images;
  std::unique_ptr<TTopService> ImageService;
  rtl::IPtr<TSourceStyles> SourceStyles;
  std::unique_ptr<TTopService> StyleService;
};

}  // namespace zcltest
