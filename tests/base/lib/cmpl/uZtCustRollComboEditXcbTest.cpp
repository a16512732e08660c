// The roll combo edit on a real X11 display (Xvfb of the test's own), used
// as a person would with xdotool, in the system look and the framework's
// style: typing part of a firm's name shows the suggestions once the
// configured pause has passed, Down and Enter pick one (the edit shows the
// firm's code and holds its ID), Escape closes the suggestions and puts
// the value back, a text that names no firm opens the roll's list in the
// modal roll form, where typing and Enter pick and Escape gives up (the
// edit keeps its value). The form with its suggestions and the roll form
// are drawn as PNG. Skipped, with the reason, without Xvfb or xdotool.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <utility>

#include "HostRollTesting.h"
#include "HostTesting.h"
#include "base/lib/cmpl/uZtCustRollComboEdit.h"
#include "base/lib/cmpl/uZtRollForms.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclExtCtrls.h"
#include "platform/vcl/VclStdCtrls.h"
#include "platform/vcl/VclXvfbSupport.h"
#include "zt/zcl/ZclControlsTestSupport.h"
#include "zt/zrl/iAppContext.h"
#include "zt/zrl/uCfgReaderACe.h"
#include "zt/zrl/uZantorClientACe.h"

namespace {

using namespace zt;
using zt::host::testing::FirmsRollClass;

class TXcbFirmEdit : public TZtCustRollComboEdit {
 public:
  explicit TXcbFirmEdit(vcl::TComponent* owner) : TZtCustRollComboEdit(owner) { SetClassID(FirmsRollClass); }
};

class RollComboEditXcb : public vcltest::X11Test {
 protected:
  void TearDown() override {
    vcl::TStyleManager::Reset();
    vcltest::X11Test::TearDown();
  }
  std::string Png(const std::string& name) { return (std::filesystem::path(testing::TempDir()) / name).string(); }

 public:
  // While the next modal roll form runs: once the display shows it, draws
  // it and starts xdotool with the keys on it.
  struct TRollEditListDriver {
    RollComboEditXcb* Test;
    std::string Png;
    std::vector<std::string> Keys;
    vcl::TTimer Timer;
    pid_t Pid = -1;
    bool Saved = false;
    TRollEditListDriver(RollComboEditXcb* test, std::string png, std::vector<std::string> keys)
        : Test(test), Png(std::move(png)), Keys(std::move(keys)) {
      Timer.SetInterval(50);
      Timer.SetOnTimer(rtl::MethodOf<&TRollEditListDriver::Tick>(this));
    }
    ~TRollEditListDriver() {
      Timer.SetEnabled(false);
      if (Pid > 0) ::waitpid(Pid, nullptr, 0);
    }
    void Tick(rtl::TObject*) {
      if (Pid > 0) return;
      TRollForm* form = nullptr;
      for (Integer i = 0; i < vcl::Screen->CustomFormCount() && !form; ++i)
        if (auto* f = dynamic_cast<TRollForm*>(vcl::Screen->CustomForms(i)); f && f->Visible()) form = f;
      if (!form || !vcltest::X11Test::OnScreen(form->Handle())) return;
      Saved = vcl::SaveWindowToPng(form->Handle(), rtl::Utf8ToString(Png));
      std::vector<std::string> args = {Test->XdotoolPath, "search", "--sync", "--name", rtl::StringToUtf8(form->Caption()),
                                       "windowfocus", "--sync", "key", "--delay", "150"};
      args.insert(args.end(), Keys.begin(), Keys.end());
      Pid = vcltest::Spawn(args, {"DISPLAY=" + Test->Server.Display});
    }
    bool Finished() {
      if (Pid <= 0) return false;
      int status = 0;
      const bool ok = ::waitpid(Pid, &status, 0) == Pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
      Pid = -1;
      return ok;
    }
  };

  // When the edit's text last changed.
  void EditChanged(rtl::TObject*) { LastChange = std::chrono::steady_clock::now(); }
  std::chrono::steady_clock::time_point LastChange;
  IPtr<IZtContext> UserContext(rtl::TObject*) { return Host->UserContext(); }
  host::THost* Host = nullptr;
};

TEST_F(RollComboEditXcb, SuggestionsAndTheRollsListAreUsedWithKeys) {
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    vcl::TStyleManager::Reset();
    if (styled)
      vcl::TStyleManager::SetStyle(vcl::TStyleManager::LoadFromFile(rtl::S(PLAVEX_STYLE_FILES) + u"/Kestrix.vsf"));
    // The named colours of the look (the colour tables' values).
    IPtr<zcltest::TNamedColorStyles> colors(NewObject<zcltest::TNamedColorStyles>());
    for (const auto& [colorName, colour] : std::initializer_list<std::pair<const char16_t*, vcl::TColor>>{
             {u"qcl_StyleFontColor", styled ? 0x33291F : vcl::clWindowText},
             {u"qcl_GlyphFaceEnabled", styled ? 0x4B3F32 : vcl::clBtnText},
             {u"qcl_EditBackEnabled", styled ? 0xFFFFFF : vcl::clWindow},
             {u"qcl_EditBackDisabled", styled ? 0xF4F1EE : vcl::clBtnFace},
             {u"qcl_EditFrameUnfocused", styled ? 0xBEB3A7 : vcl::clBtnShadow},
             {u"qcl_EditFrameDisabled", styled ? 0xD9D2CB : vcl::clBtnShadow},
             {u"qcl_EditFocusFrame", styled ? 0x897312 : vcl::clHighlight},
             {u"qcl_EditButtonHot", vcl::cl3DLight},
             {u"qcl_LabelLink", styled ? 0x6E5C0F : vcl::clHotLight},
             {u"qcl_LabelLinkDisabled", styled ? 0xB0A59A : vcl::clGrayText},
             {u"qcl_ActiveRecordHavingFocusBack", styled ? 0x897312 : vcl::clHighlight},
             {u"qcl_ActiveRecordHavingFocusFont", styled ? 0xFFFFFF : vcl::clHighlightText},
             {u"qcl_ActiveRecordWithoutFocusBack", styled ? 0xE3DCD5 : vcl::clBtnFace},
             {u"qcl_ActiveRecordWithoutFocusFont", vcl::clWindowText},
             {u"qcl_ActiveSelectedRecordWithoutFocusBack", vcl::cl3DLight},
             {u"qcl_InactiveSelectedRecordHavingFocusBack", vcl::cl3DLight},
             {u"qcl_InactiveSelectedRecordHavingFocusFont", vcl::clWindowText}})
      colors->Colors[colorName] = colour;
    zcltest::TTopService colorService(IZtVeltoStyleManagerACe::IID, static_cast<IZtVeltoStyleManagerACe*>(colors.get()));
    const std::string suffix = styled ? "-styled.png" : ".png";
    host::testing::THostFixtureBase f;
    host::testing::LoadFirmsRoll(f.Host());
    Host = &f.Host();
    // The client's configuration gives the pause before suggestions.
    constexpr Integer delay = 400;
    const std::filesystem::path cfg = std::filesystem::path(testing::TempDir()) / "roll-xcb-ZANTOR.CFG";
    std::ofstream(cfg) << "[Client]\nDelayToShowWhisperer=" << delay << "\n";
    ZtSetZantorConfigFileName(rtl::Utf8ToString(cfg.string()));
    IPtr<IZtZantorClientACe> client(static_cast<IZtZantorClientACe*>(NewObject<TZtZantorClientACE>()));
    IntfCast<IZtApplicationContextInternals>(f.Context())->RegisterExtension(IZtZantorClientACe::IID, client.get());
    ASSERT_EQ(ContextQuery<IZtZantorClientACe>(f.Context().get())->GetDelayToShowWhisperer(), delay);
    ZtSetZantorConfigFileName(u"");
    vcltest::TQuitWatchdog watchdog(120);

    const std::string title = styled ? "FakturaStyled" : "Faktura";
    auto* form = NewObject<vcl::TForm>(nullptr);
    struct TFreeForm {
      vcl::TForm* Form;
      ~TFreeForm() { rtl::FreeObject(Form); }
    } freeForm{form};
    form->SetCaption(rtl::Utf8ToString(title));
    form->SetBounds(80, 80, 460, 260);
    auto* edit = new TXcbFirmEdit(form);
    edit->SetBounds(12, 12, 160, 23);
    edit->SetParent(form);
    edit->OnGetContext = rtl::MethodOf<&RollComboEditXcb::UserContext>(this);
    edit->OnChange = rtl::MethodOf<&RollComboEditXcb::EditChanged>(this);
    auto* name = new vcl::TLabel(form);
    name->SetParent(form);
    name->SetBounds(182, 16, 260, 16);
    edit->SetConnectedControl(name);
    edit->SetConnectedControlField(u"NAME");
    edit->SetDataText(u"0000000101");
    form->Show();
    ASSERT_TRUE(FocusWindow(title));
    ASSERT_TRUE(ShowsOnScreen(form->Handle()));
    edit->SetFocus();
    edit->SelectAll();

    // Part of a firm's name: ALFA by its code, GAMA by its name (Alžbeta
    // Gama); they show once the pause has passed.
    ASSERT_TRUE(Xdotool({"type", "--delay", "120", "al"}));
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return edit->IsPopupShown(); }, 10000));
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - LastChange);
    EXPECT_GE(waited.count(), delay - 20);
    EXPECT_EQ(edit->Text(), u"al");
    ASSERT_EQ(edit->SuggestionPopup()->ItemCount(), 2);
    vcl::HWND popup = edit->SuggestionPopup()->Handle();
    ASSERT_TRUE(ShowsOnScreen(popup));
    vcl::TRect shot = vcl::GetSurfaceRect(form->Handle());
    rtl::UnionRect(shot, shot, vcl::GetSurfaceRect(popup));
    EXPECT_TRUE(vcl::SaveScreenToPng(shot, rtl::Utf8ToString(Png("zt-roll-edit-suggestions" + suffix))));
    ASSERT_TRUE(Keys({"Down", "Return"}));
    EXPECT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return edit->DataText() == u"0000000601"; }, 5000));
    EXPECT_FALSE(edit->IsPopupShown());
    EXPECT_EQ(edit->Text(), u"GAMA");
    EXPECT_EQ(name->Caption(), u"Alžbeta Gama");

    // Escape closes the suggestions and puts the value back.
    edit->SelectAll();
    ASSERT_TRUE(Xdotool({"type", "--delay", "120", "b"}));
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return edit->IsPopupShown(); }, 10000));
    ASSERT_TRUE(Keys({"Escape"}));
    EXPECT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return !edit->IsPopupShown(); }, 5000));
    EXPECT_EQ(edit->Text(), u"GAMA");
    EXPECT_EQ(edit->DataText(), u"0000000601");

    // A text that names no firm opens the roll's list: typing and Enter
    // pick there (the list is in the order of the codes: 100%, ALFA, BETA,
    // BRAVO ...).
    {
      TRollEditListDriver driver(this, Png("zt-roll-edit-list" + suffix), {"b", "r", "Return"});
      edit->SelectAll();
      ASSERT_TRUE(Xdotool({"type", "--delay", "60", "zzz"}));
      ASSERT_TRUE(Keys({"Return"}));
      EXPECT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return edit->DataText() == u"0000000301"; }, 10000));
      EXPECT_TRUE(driver.Finished());
      EXPECT_TRUE(driver.Saved);
      EXPECT_EQ(edit->Text(), u"BRAVO");
      EXPECT_EQ(name->Caption(), u"Bravo Trade");
    }
    // Escape in the list gives up: the edit shows its value again.
    {
      TRollEditListDriver driver(this, Png("zt-roll-edit-list-escape" + suffix), {"Down", "Escape"});
      edit->SelectAll();
      ASSERT_TRUE(Xdotool({"type", "--delay", "60", "qq"}));
      ASSERT_TRUE(Keys({"Return"}));
      EXPECT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return edit->Text() == u"BRAVO"; }, 10000));
      EXPECT_TRUE(driver.Finished());
      EXPECT_EQ(edit->DataText(), u"0000000301");
    }
    vcl::Application->ProcessMessages();
    watchdog.Stop();
    EXPECT_FALSE(watchdog.Fired());
    Host = nullptr;
  }
}

}  // namespace
