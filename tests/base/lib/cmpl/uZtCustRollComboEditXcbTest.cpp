// The roll combo edit on a real X11 display (Xvfb of the test's own), used
// as a person would with xdotool, in the system look and the framework's
// style: typing part of a firm's name shows the suggestions once the
// configured pause has passed, Home moves the caret while they show, Down
// and Enter pick one (the edit shows the firm's code and holds its ID),
// Escape closes the suggestions and puts the value back, a text that
// names no firm opens the roll's list in the modal roll form, where typing
// and Enter pick and Escape gives up (the edit keeps its value). The form
// with its suggestions and the roll form are drawn as PNG. Skipped, with
// the reason, without Xvfb or xdotool.
//
// On a dialog, the edit's context menu (the right mouse button) opens the
// host's display-settings dialog, where the keys choose the field shown and
// the width; the dialog keeps that in the user's settings when it closes,
// and shown again the edit shows the same. Both windows drawn as PNG.
#include <gtest/gtest.h>

#include <chrono>

#include "HostRollTesting.h"
#include "HostTesting.h"
#include "RollComboEditTestSupport.h"
#include "base/lib/cmpl/uZtCustRollComboEdit.h"
#include "base/lib/cmpl/uZtRollComboEditPopup.h"
#include "base/lib/cmpl/uZtRollForms.h"
#include "base/objrepos/fModalDialog.h"
#include "zt/zcl/uZCLPanel.h"
#include "host/HostComboDisplaySettings.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclExtCtrls.h"
#include "platform/vcl/VclStdCtrls.h"
#include "platform/vcl/VclXvfbSupport.h"
#include "zt/zcl/ZclXvfbFormSupport.h"

namespace {

using namespace zt;
using zt::host::testing::FirmsRollClass;

class RollComboEditXcb : public zcltest::X11FormTest {
 public:
  // When the edit's text last changed.
  void EditChanged(rtl::TObject*) { LastChange = std::chrono::steady_clock::now(); }
  std::chrono::steady_clock::time_point LastChange;
  IPtr<IZtContext> UserContext(rtl::TObject*) { return Host->UserContext(); }
  host::THost* Host = nullptr;
};

// The named colours of a look (the colour tables' values) that the edit,
// its popup and the roll's list paint with.
zcltest::TLookColors RollEditColors(bool styled) {
  return {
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
      {u"qcl_InactiveSelectedRecordHavingFocusFont", vcl::clWindowText}};
}

TEST_F(RollComboEditXcb, SuggestionsAndTheRollsListAreUsedWithKeys) {
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    UseLook(styled, RollEditColors(styled));
    const std::string suffix = Look(styled);
    host::testing::THostFixtureBase f;
    host::testing::LoadFirmsRoll(f.Host());
    Host = &f.Host();
    // The client's configuration gives the pause before suggestions.
    constexpr Integer delay = 400;
    ASSERT_EQ(rolledittest::UseWhispererDelay(f.Context(), delay, "roll-xcb-ZANTOR.CFG"), delay);
    vcltest::TQuitWatchdog watchdog(120);

    const std::string title = styled ? "FakturaStyled" : "Faktura";
    auto* form = NewObject<vcl::TForm>(nullptr);
    struct TFreeForm {
      vcl::TForm* Form;
      ~TFreeForm() { rtl::FreeObject(Form); }
    } freeForm{form};
    form->SetCaption(rtl::Utf8ToString(title));
    form->SetBounds(80, 80, 460, 260);
    auto* edit = rtl::NewObject<rolledittest::TFirmRollEdit>(form);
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
    // Home moves the caret to the start; the suggestions stay as they were.
    ASSERT_EQ(edit->SelStart(), 2);
    ASSERT_TRUE(Keys({"Home"}));
    EXPECT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return edit->SelStart() == 0; }, 20000));
    EXPECT_TRUE(edit->IsPopupShown());
    EXPECT_EQ(edit->Text(), u"al");
    EXPECT_EQ(edit->SuggestionPopup()->List()->ItemIndex(), 0);
    ASSERT_TRUE(Keys({"Down", "Return"}));
    EXPECT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return edit->DataText() == u"0000000601"; }, 20000));
    EXPECT_FALSE(edit->IsPopupShown());
    EXPECT_EQ(edit->Text(), u"GAMA");
    EXPECT_EQ(name->Caption(), u"Alžbeta Gama");

    // Escape closes the suggestions and puts the value back.
    edit->SelectAll();
    ASSERT_TRUE(Xdotool({"type", "--delay", "120", "b"}));
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return edit->IsPopupShown(); }, 10000));
    ASSERT_TRUE(Keys({"Escape"}));
    EXPECT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return !edit->IsPopupShown(); }, 20000));
    EXPECT_EQ(edit->Text(), u"GAMA");
    EXPECT_EQ(edit->DataText(), u"0000000601");

    // A text that names no firm opens the roll's list: typing and Enter
    // pick there (the list is in the order of the codes: 100%, ALFA, BETA,
    // BRAVO ...).
    {
      TModalFormDriver<TRollForm> driver(this, Png("zt-roll-edit-list" + suffix), {"b", "r", "Return"}, 150);
      edit->SelectAll();
      ASSERT_TRUE(Xdotool({"type", "--delay", "60", "zzz"}));
      ASSERT_TRUE(Keys({"Return"}));
      EXPECT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return edit->DataText() == u"0000000301"; }, 10000));
      EXPECT_TRUE(driver.Finished());
      EXPECT_TRUE(driver.Saved());
      EXPECT_EQ(edit->Text(), u"BRAVO");
      EXPECT_EQ(name->Caption(), u"Bravo Trade");
    }
    // Escape in the list gives up: the edit shows its value again.
    {
      TModalFormDriver<TRollForm> driver(this, Png("zt-roll-edit-list-escape" + suffix), {"Down", "Escape"}, 150);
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

TEST_F(RollComboEditXcb, TheContextMenusDisplaySettingsAreChosenAndKept) {
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    UseLook(styled, RollEditColors(styled));
    const std::string suffix = Look(styled);
    // The host's services in the top context, where the edit asks for the
    // dialog's class.
    host::testing::THostFixtureBase f({}, true);
    host::testing::LoadFirmsRoll(f.Host());
    Host = &f.Host();
    vcltest::TQuitWatchdog watchdog(120);
    const std::string title = styled ? "DlgFirmyStyled" : "DlgFirmy";
    // The dialog with the edit, shown; closing it keeps its settings.
    const auto showDialog = [&]() {
      auto* dialog = rtl::NewObject<TModalDialog>(nullptr);
      dialog->SetName(u"DlgFirmy");
      dialog->SetCaption(rtl::Utf8ToString(title));
      dialog->SetBounds(80, 80, 460, 200);
      dialog->InitContext(f.Host().UserContext().get());
      auto* edit = rtl::NewObject<rolledittest::TFirmRollEdit>(dialog);
      edit->SetName(u"edtFirma");
      edit->SetBounds(12, 12, 160, 23);
      edit->SetParent(dialog->pnClient);
      edit->OnGetContext = rtl::MethodOf<&RollComboEditXcb::UserContext>(this);
      edit->SetDataText(u"0000000601");
      dialog->Show();
      return std::make_pair(dialog, edit);
    };
    const auto shown = showDialog();
    TModalDialog* dialog = shown.first;
    rolledittest::TFirmRollEdit* edit = shown.second;
    ASSERT_TRUE(FocusWindow(title));
    ASSERT_TRUE(ShowsOnScreen(dialog->Handle()));
    ASSERT_EQ(edit->Text(), u"GAMA");
    {
      // In the settings dialog: the name chosen by its first letter, Tab
      // to the width (the connected control's boxes are disabled, as the
      // edit has none), the width typed over, Enter.
      TModalFormDriver<host::THostComboDisplayForm> driver(
          this, Png("zt-roll-edit-display-settings" + suffix),
          {"n", "Tab", "ctrl+a", "2", "4", "0", "Return"}, 150);
      // The menu: copy, select all, (a line), display settings.
      const vcl::TPoint at = edit->ClientToScreen(vcl::TPoint(20, 10));
      Spawn({"mousemove", std::to_string(at.X), std::to_string(at.Y), "click", "3", "sleep", "0.6", "key", "--delay",
             "150", "Down", "Down", "Down", "Return"});
      ASSERT_TRUE(Until([&] { return edit->TextField() == u"NAME"; }));
      EXPECT_TRUE(driver.Finished());
      EXPECT_TRUE(driver.Saved());
    }
    EXPECT_EQ(edit->Text(), u"Alžbeta Gama");
    EXPECT_EQ(edit->Width(), 240);
    vcl::Application->ProcessMessages();
    EXPECT_TRUE(vcl::SaveWindowToPng(dialog->Handle(), rtl::Utf8ToString(Png("zt-roll-edit-dialog" + suffix))));
    dialog->Close();
    rtl::FreeObject(dialog);
    vcl::Application->ProcessMessages();

    // Shown again: the edit shows what was chosen.
    auto [again, againEdit] = showDialog();
    ASSERT_TRUE(ShowsOnScreen(again->Handle()));
    EXPECT_EQ(againEdit->TextField(), u"NAME");
    EXPECT_EQ(againEdit->Text(), u"Alžbeta Gama");
    EXPECT_EQ(againEdit->Width(), 240);
    rtl::FreeObject(again);
    vcl::Application->ProcessMessages();
    Reap();
    watchdog.Stop();
    EXPECT_FALSE(watchdog.Fired());
    Host = nullptr;
  }
}

}  // namespace
