// The modal dialog bases: a frame whose host form fails to go when the
// dialog goes is logged and the process goes on; the display settings of
// the dialog's roll combo edits travel through "RollComboEdits"; the
// "Nápoveda" button and F1 open the application's help, as a person meets
// them on the headless back-end and on a real display in both looks.
#include "base/objrepos/fModalDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/lib/Core/uParams.h"
#include "base/lib/cmpl/uZtCustRollComboEdit.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclResponder.h"
#include "platform/winapi/WinShell.h"
#include "zt/zcl/FrameTestSupport.h"
#include "zt/zcl/ZclXvfbFormSupport.h"
#include "zt/zcl/uZCLButton.h"
#include "zt/zcl/uZCLPanel.h"
#include "zt/zrl/ZrlScratch.h"

using namespace zt;

namespace {

TEST(ModalDialog, AFrameThatFailsToGoIsLoggedWhenTheDialogGoes) {
  zrltest::ScopedEnv ods(u"PLAVEX_ODS", u"1");
  int disposed = 0;
  testing::internal::CaptureStderr();
  {
    auto* dialog = rtl::NewObject<TModalDialog>(nullptr);
    ASSERT_NE(dialog->FrameController(), nullptr);
    dialog->FrameController()->Add(IPtr<IZtFrame>(static_cast<IZtFrame*>(
                                       NewObject<frametest::TFrameFailingDispose>(u"Príloha", &disposed)))
                                       .get());
    rtl::FreeObject(dialog);
  }
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(disposed, 1);
  // The destructor of the base names it.
  EXPECT_NE(log.find("Error in TZtCustomModalDialog.Dispose"), std::string::npos) << log;
  EXPECT_NE(log.find("the host form refuses to go: Príloha"), std::string::npos) << log;
}

// A dialog named "DlgFirm" with a roll combo edit on its client panel.
TModalDialog* NewDialogWithRollEdit(TZtCustRollComboEdit*& edit) {
  auto* dialog = rtl::NewObject<TModalDialog>(nullptr);
  dialog->SetName(u"DlgFirm");
  edit = rtl::NewObject<TZtCustRollComboEdit>(dialog);
  edit->SetName(u"edtFirm");
  edit->SetParent(dialog->pnClient);
  edit->SetWidth(120);
  return dialog;
}

TEST(ModalDialog, RollComboEditSettingsTravelThroughTheDialogsSettings) {
  TZtCustRollComboEdit* edit = nullptr;
  TModalDialog* first = NewDialogWithRollEdit(edit);
  TZtParameters untouched;
  first->SavingProperties(&untouched);
  ASSERT_NE(untouched.ParamByName(u"RollComboEdits"), nullptr);
  EXPECT_EQ(untouched.ParamByName(u"RollComboEdits")->AsList()->Count(), 0);

  edit->SetPackedExtraProperties(u"Name;;200;0;0");
  TZtParameters stored;
  first->SavingProperties(&stored);
  TZtParameters* rolls = stored.ParamByName(u"RollComboEdits")->AsList();
  ASSERT_EQ(rolls->Count(), 1);
  EXPECT_EQ(rolls->GetParam(0)->Name(), u"\\DlgFirm\\pnClient\\edtFirm");
  EXPECT_EQ(rolls->GetParam(0)->AsString(), u"Name;;200;0;0");
  rtl::FreeObject(first);

  TModalDialog* second = NewDialogWithRollEdit(edit);
  second->LoadingProperties(&stored);
  EXPECT_EQ(edit->Width(), 200);
  EXPECT_EQ(edit->TextField(), u"Name");
  rtl::FreeObject(second);
}

// The documents the help opened, in place of the desktop's viewer.
class THelpOpened {
 public:
  THelpOpened() : fOldFile(vcl::Application->HelpFile()) {
    fOld = rtl::SetDocumentLauncher([this](const String& target) {
      Opened.push_back(target);
      return true;
    });
    vcl::Application->SetHelpFile(u"https://pomoc.example.sk/plavex/");
  }
  ~THelpOpened() {
    rtl::SetDocumentLauncher(std::move(fOld));
    vcl::Application->SetHelpFile(fOldFile);
  }
  std::vector<String> Opened;

 private:
  rtl::TDocumentLauncher fOld;
  String fOldFile;
};

// F1 and "Nápoveda" open the help file; without a help context the button
// is hidden and F1 opens nothing (and is used up all the same).
TEST(ModalDialog, HelpOpensTheApplicationsHelp) {
  vcl::UseHeadlessBackend();
  vcltest::TInteractiveScope interactive(true);
  const struct {
    const char* Case;
    Integer HelpContext;
    const char16_t* Action;
    size_t Opened;
  } cases[] = {
      {"F1", 7, u"F1", 1},
      {"the button", 7, nullptr, 1},
      {"F1 without a help context", -1, u"F1", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    THelpOpened help;
    auto* dialog = rtl::NewObject<TModalDialog>(nullptr);
    dialog->SetCaption(u"Nastavenie tlače");
    dialog->SetHelpContext(c.HelpContext);
    EXPECT_EQ(dialog->btnHelp->Visible(), c.HelpContext >= 0);
    vcl::TScriptedResponder responder;
    responder.Expect(u"Nastavenie tlače");
    if (c.Action)
      responder.Key(c.Action);
    else
      responder.Click(u"btnHelp");
    responder.Expect(u"Nastavenie tlače").Key(u"Esc");
    responder.Install();
    EXPECT_EQ(ZtRunModalForm(dialog, nullptr), vcl::mrCancel);
    responder.Uninstall();
    EXPECT_TRUE(responder.Finished()) << rtl::StringToUtf8(responder.Failure());
    EXPECT_EQ(help.Opened.size(), c.Opened);
    rtl::FreeObject(dialog);
  }
}

// A person on a real display presses F1 and clicks "Nápoveda": the help
// opens twice; Esc closes the dialog. Drawn in both looks.
class ModalDialogXcb : public zcltest::X11FormTest {};

TEST_F(ModalDialogXcb, F1AndTheHelpButtonOpenTheHelp) {
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "styled" : "system look");
    UseLook(styled);
    THelpOpened help;
    auto* dialog = rtl::NewObject<TModalDialog>(nullptr);
    dialog->SetCaption(u"Nastavenie tlače");
    dialog->SetHelpContext(7);
    TModalDialog* shown = dialog;
    TModalFormDriver<TModalDialog> person(this, Png("modal-dialog-help" + Look(styled)), [&](TModalDialog* form) {
      const vcl::TPoint button =
          form->btnHelp->ClientToScreen(vcl::TPoint(form->btnHelp->Width() / 2, form->btnHelp->Height() / 2));
      const std::string script =
          "x=$1; n=$2\n"
          "\"$x\" search --sync --onlyvisible --name \"$n\" windowfocus --sync key F1 || exit 1\n"
          "sleep 0.5\n"
          "\"$x\" mousemove " + std::to_string(button.X) + " " + std::to_string(button.Y) +
          " click 1 || exit 1\n"
          "sleep 0.5\n"
          "exec \"$x\" key Escape\n";
      return std::vector<std::string>{vcltest::kShell, "-c", script, "sh", XdotoolPath,
                                      rtl::StringToUtf8(form->Caption())};
    });
    EXPECT_EQ(ZtRunModalForm(shown, nullptr), vcl::mrCancel);
    EXPECT_TRUE(person.Finished());
    EXPECT_TRUE(person.Saved());
    EXPECT_EQ(help.Opened, (std::vector<String>{u"https://pomoc.example.sk/plavex/", u"https://pomoc.example.sk/plavex/"}));
    rtl::FreeObject(dialog);
  }
}

}  // namespace
