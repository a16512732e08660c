/*
 * Runs ZCLDialog::ShowModal against a headless two-monitor desktop and checks what it changes on
 * the dialog, the parent form and the thread's wait windows. A scripted responder plays the user:
 * a test queues steps under the dialog's name, installs the responder and calls ShowModal, and the
 * steps run while the dialog is up. What holds only during that time is therefore captured inside
 * a step and compared after ShowModal has returned. Services such as the client settings count
 * only while their TTopService object lives, so they are created before the call.
 */
#include "zt/zcl/iZCLDialogs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "TestSupport.h"
#include "platform/classes/ClassesThread.h"
#include "platform/vcl/VclResponder.h"
#include "zt/zcl/ZclTestSupport.h"
#include "zt/zcl/iShowWindowsACe.h"
#include "zt/zcl/uHelperTWinControl.h"
#include "zt/zcl/uWaitWin.h"
#include "zt/zrl/iZRLSystem.h"
#include "zt/zrl/uInteractiveACe.h"

namespace {

using namespace zt;
using namespace zcltest;

// A dialog that records what the framework told it.
class TTestDialog : public vcl::TForm,
                    public virtual IZtShowWithoutPopupForm,
                    public virtual IZtShowTopMostForm,
                    public virtual IZtCutomModalDialog,
                    public virtual IZtCannotShowFormErrorMessage {
 public:
  ZT_INTERFACE_TABLE(vcl::TForm, IZtShowWithoutPopupForm, IZtShowTopMostForm, IZtCutomModalDialog,
                     IZtCannotShowFormErrorMessage)
  explicit TTestDialog(vcl::TComponent* owner = nullptr) : vcl::TForm(owner) {
    SetName(u"Dialog");
    SetCaption(u"Dialóg");
    SetBounds(0, 0, 300, 200);
  }
  bool GetShowWithoutPopupForm() override { return WithoutPopup; }
  void SetShowWithoutPopupForm(bool value) override { WithoutPopup = value; }
  bool GetShowTopMostForm() override { return TopMost; }
  void SetShowTopMostForm(bool value) override { TopMost = value; }
  // Loaded becomes true only if the properties are loaded while the form is still invisible, so
  // one flag checks both that the call came and that it came before showing.
  void DialogLoadProperties() override { Loaded = !Visible(); }
  String GetErrorMessage() override { return u"Dialóg sa nedá zobraziť."; }
  bool WithoutPopup = false, TopMost = false, Loaded = false;
};

// Differs from its base only by the extra interface, so a missing veil can be put down to that
// interface alone.
class TUnveiledDialog : public TTestDialog, public virtual IZtWithoutBlurForm {
 public:
  ZT_INTERFACE_TABLE(TTestDialog, IZtWithoutBlurForm)
  using TTestDialog::TTestDialog;
};

class ModalDialogs : public ::testing::Test {
 protected:
  // The parent starts at x = 2100, which lies on the second monitor because that one's work area
  // begins at 1980. Centring on the parent's monitor thus gives other numbers than centring on the
  // primary one.
  void SetUp() override {
    vcl::UseHeadlessBackend(TwoMonitors());
    vcl::SetInteractiveCheck([] { return true; });
    Parent = Make<vcl::TForm>(nullptr);
    Parent->SetName(u"Owner");
    Parent->SetBounds(2100, 100, 800, 600);
    Parent->Show();
  }
  // The responder goes first, while the parent it may be working with still exists. The
  // interactive check and the backend are global, so both are reset for the tests that follow.
  void TearDown() override {
    Responder.Uninstall();
    Parent.reset();
    vcl::SetInteractiveCheck(OldCheck);
    vcl::UseHeadlessBackend();
  }
  // The covers on the parent now.
  std::vector<TBluringForm*> Covers() {
    // Covers are recognised by their control name. A control with that name but another class
    // would appear as a null entry, so it would still be counted.
    std::vector<TBluringForm*> out;
    for (Integer i = 0; i < Parent->ControlCount(); ++i)
      if (Parent->Controls(i)->Name() == ZtBlurerName) out.push_back(dynamic_cast<TBluringForm*>(Parent->Controls(i)));
    return out;
  }
  // Read when the fixture is constructed, which is before SetUp installs its own check; a later
  // read would save the replacement instead of the original.
  std::function<bool()> OldCheck = vcl::InteractiveCheck();
  vcl::TScriptedResponder Responder;
  TOwned<vcl::TForm> Parent;
};

TEST_F(ModalDialogs, BordersBecomeDialogBordersWhileShownAndComeBack) {
  const struct {
    vcl::TFormBorderStyle Before, During;
  } cases[] = {{vcl::bsSingle, vcl::bsDialog},       {vcl::bsToolWindow, vcl::bsDialog},
               {vcl::bsSizeToolWin, vcl::bsSizeable}, {vcl::bsNone, vcl::bsNone},
               {vcl::bsSizeable, vcl::bsSizeable},    {vcl::bsDialog, vcl::bsDialog}};
  // One dialog passes through all the cases, so a border style that was not put back would be
  // noticed at the end of its own case.
  auto dialog = Make<TTestDialog>();
  vcl::TFormBorderStyle during = vcl::bsNone;
  Responder.Install();
  for (const auto& c : cases) {
    dialog->SetBorderStyle(c.Before);
    // The style is read in a step because it is changed only while the dialog is up. Close ends
    // the dialog without a choice, hence mrCancel.
    Responder.Expect(u"Dialog").Do(u"look", [&](vcl::TCustomForm* f) { during = f->BorderStyle(); }).Close();
    EXPECT_EQ(ZCLDialog::ShowModal(dialog.get(), static_cast<TObject*>(Parent.get())), vcl::mrCancel);
    EXPECT_EQ(during, c.During) << int(c.Before);
    EXPECT_EQ(dialog->BorderStyle(), c.Before);
  }
  // Unlike the border style, the icons, the popup mode and the popup parent still hold the values
  // for showing after the dialog has closed.
  EXPECT_EQ(dialog->BorderIcons(), vcl::TBorderIcons{vcl::biSystemMenu});
  EXPECT_EQ(dialog->PopupMode(), vcl::pmExplicit);
  EXPECT_EQ(dialog->PopupParent(), Parent.get());
  EXPECT_TRUE(dialog->Loaded);
}

TEST_F(ModalDialogs, ScreenCentredFormsAreCentredOnTheParentsMonitor) {
  // With the parent, a 300 x 200 dialog lands at 1980 + (1220 - 300) / 2 = 2440 and (1024 - 200) /
  // 2 = 412. Without one it lands on the primary monitor at (1920 - 300) / 2 = 810 and (1040 -
  // 200) / 2 = 420. A poDesigned form keeps its own corner (5, 7).
  const struct {
    vcl::TPosition Position;
    bool WithParent;
    TPoint At;
    vcl::TPosition After;
  } cases[] = {
      // The second monitor's work area is (1980, 0) - (3200, 1024).
      {vcl::poScreenCenter, true, {1980 + (1220 - 300) / 2, (1024 - 200) / 2}, vcl::poDesigned},
      {vcl::poDefaultPosOnly, true, {1980 + (1220 - 300) / 2, (1024 - 200) / 2}, vcl::poDesigned},
      // Without a parent the form's own corner (0, 0) picks the primary.
      {vcl::poScreenCenter, false, {(1920 - 300) / 2, (1040 - 200) / 2}, vcl::poDesigned},
      {vcl::poDesigned, true, {5, 7}, vcl::poDesigned},
  };
  Responder.Install();
  for (const auto& c : cases) {
    auto dialog = Make<TTestDialog>();
    dialog->SetBounds(5, 7, 300, 200);
    dialog->SetPosition(c.Position);
    TPoint shownAt;
    Responder.Expect(u"Dialog").Do(u"look", [&](vcl::TCustomForm* f) { shownAt = {f->Left(), f->Top()}; }).Close();
    ZCLDialog::ShowModal(dialog.get(), c.WithParent ? static_cast<TObject*>(Parent.get()) : nullptr);
    EXPECT_EQ(shownAt, c.At) << int(c.Position) << " " << c.WithParent;
    EXPECT_EQ(dialog->Position(), c.After);
  }
}

TEST_F(ModalDialogs, TheVeilFollowsTheSettingAndTheFormsChoice) {
  const struct {
    const char* Name;
    bool Service, Veil, Unveiled, WithParent;
    size_t Covers;
  } cases[] = {
      {"veil on", true, true, false, true, 1},
      {"veil off", true, false, false, true, 0},
      {"a form without veil", true, true, true, true, 0},
      {"no client settings", false, true, false, true, 0},
      {"no parent", true, true, false, false, 0},
  };
  Responder.Install();
  for (const auto& c : cases) {
    std::unique_ptr<TTopService> client;
    // The settings service exists for this case only: it is registered before the dialog is shown
    // and goes at the end of the loop body. Without it there is no veil, even where the case's
    // Veil flag is true.
    if (c.Service) client = std::make_unique<TTopService>(IZtZantorClientACe::IID, ChosenClientSettings(c.Veil, true).get());
    TOwned<TTestDialog> dialog = c.Unveiled ? TOwned<TTestDialog>(rtl::NewObject<TUnveiledDialog>()) : Make<TTestDialog>();
    // What the covers were while the dialog was up (they are gone after).
    struct TSeen {
      TRect Bounds;
      vcl::TColor Color;
      bool AlphaBlend;
      Byte Alpha;
      vcl::TFormBorderStyle Border;
      bool Visible, Active, Focused;
    };
    std::vector<TSeen> during;
    Responder.Expect(u"Dialog")
        .Do(u"look",
            [&](vcl::TCustomForm*) {
              for (TBluringForm* cover : Covers())
                during.push_back({cover->BoundsRect(), cover->Color(), cover->AlphaBlend(), cover->AlphaBlendValue(),
                                  cover->BorderStyle(), cover->Visible(), vcl::GetActiveWindow() == cover->Handle(),
                                  vcl::GetFocus() == cover->Handle()});
            })
        .Close();
    ZCLDialog::ShowModal(dialog.get(), c.WithParent ? static_cast<TObject*>(Parent.get()) : nullptr);
    ASSERT_EQ(during.size(), c.Covers) << c.Name;
    if (c.Covers) {
      // The cover is a child of the parent, so its bounds are compared with the client rectangle,
      // not with screen coordinates. It must not take the activation or the focus away from the
      // dialog.
      const TSeen& cover = during[0];
      EXPECT_EQ(cover.Bounds, Parent->ClientRect()) << c.Name;
      EXPECT_EQ(cover.Color, vcl::clWhite);
      EXPECT_TRUE(cover.AlphaBlend);
      EXPECT_EQ(cover.Alpha, 180);
      EXPECT_EQ(cover.Border, vcl::bsNone);
      EXPECT_FALSE(cover.Visible);
      EXPECT_FALSE(cover.Active);
      EXPECT_FALSE(cover.Focused);
    }
    EXPECT_TRUE(Covers().empty()) << c.Name;
  }
}

TEST_F(ModalDialogs, NestedDialogsStackTheirVeilsAndAFailureTakesItsVeilAlong) {
  TTopService client(IZtZantorClientACe::IID, ChosenClientSettings(true, true).get());
  auto outer = Make<TTestDialog>();
  auto inner = Make<TTestDialog>();
  inner->SetName(u"Inner");
  std::vector<size_t> counts;
  // The outer dialog's step opens the inner one and returns only when that has closed. The counts
  // are thus taken in the order outer alone (1), inner on top (2), outer again (1), and the second
  // "Dialog" entry then closes the outer one.
  Responder.Expect(u"Dialog")
      .Do(u"inner",
          [&](vcl::TCustomForm*) {
            counts.push_back(Covers().size());
            ZCLDialog::ShowModal(inner.get(), static_cast<TObject*>(Parent.get()));
            counts.push_back(Covers().size());
          })
      .Expect(u"Inner")
      .Do(u"count", [&](vcl::TCustomForm*) { counts.push_back(Covers().size()); })
      .Close()
      .Expect(u"Dialog")
      .Close();
  Responder.Install();
  ZCLDialog::ShowModal(outer.get(), static_cast<TObject*>(Parent.get()));
  EXPECT_EQ(counts, (std::vector<size_t>{1, 2, 1}));
  EXPECT_TRUE(Responder.Finished());
  EXPECT_TRUE(Covers().empty());
  // A dialog that fails while it is up.
  vcl::TScriptedResponder failing;
  // The exception leaves a step while the dialog and its cover exist, so it has to travel through
  // ShowModal, which must remove the cover on the way out.
  failing.Expect(u"Dialog").Do(u"fail", [](vcl::TCustomForm*) { throw rtl::Exception(u"zlyhanie"); });
  Responder.Uninstall();
  failing.Install();
  EXPECT_THROW(ZCLDialog::ShowModal(outer.get(), static_cast<TObject*>(Parent.get())), rtl::Exception);
  failing.Uninstall();
  EXPECT_TRUE(Covers().empty());
  EXPECT_EQ(outer->BorderStyle(), vcl::bsSizeable);
}

TEST_F(ModalDialogs, SpecialParentsReachTheFormsWindowChoices) {
  auto dialog = Make<TTestDialog>();
  // One scripted closing for each of the three ShowModal calls below.
  Responder.Expect(u"Dialog").Close().Expect(u"Dialog").Close().Expect(u"Dialog").Close();
  Responder.Install();
  // Each call sets both flags anew, so a choice does not stick to a reused dialog: the second call
  // turns WithoutPopup off again, and the third, with an ordinary parent, clears both.
  ZCLDialog::ShowModal(dialog.get(), ZtNoParentForm());
  EXPECT_TRUE(dialog->WithoutPopup);
  EXPECT_FALSE(dialog->TopMost);
  EXPECT_EQ(dialog->PopupParent(), nullptr);
  ZCLDialog::ShowModal(dialog.get(), ZtTopMostNoParentForm());
  EXPECT_FALSE(dialog->WithoutPopup);
  EXPECT_TRUE(dialog->TopMost);
  EXPECT_EQ(dialog->PopupParent(), nullptr);
  ZCLDialog::ShowModal(dialog.get(), static_cast<TObject*>(Parent.get()));
  EXPECT_FALSE(dialog->WithoutPopup);
  EXPECT_FALSE(dialog->TopMost);
  // The parent's window choices: the desktop as owner, top-most.
  vcl::TCreateParams params;
  dialog->SetShowTopMostForm(true);
  CFxShowWindows::CreateModalFormTopMostForm(dialog.get(), params);
  EXPECT_EQ(params.WndParent, vcl::GetDesktopWindow());
  EXPECT_TRUE(params.ExStyle & vcl::WS_EX_TOPMOST);
  // With the flag off the parameters must keep their zero defaults, which shows that the method
  // does nothing for forms that do not ask to be top-most.
  vcl::TCreateParams untouched;
  dialog->SetShowTopMostForm(false);
  CFxShowWindows::CreateModalFormTopMostForm(dialog.get(), untouched);
  EXPECT_EQ(untouched.WndParent, 0u);
  EXPECT_EQ(untouched.ExStyle, 0u);
}

TEST_F(ModalDialogs, AnInvisibleParentLendsTheFormOfItsFirstControl) {
  auto hidden = Make<vcl::TForm>(nullptr);
  // Owner and parent differ on purpose: the owner puts the edit among the hidden form's
  // components, while the parent decides which form it sits on. That second form is the one taken
  // as popup parent.
  auto* edit = new vcl::TWinControl(hidden.get());  // owned by the hidden form, placed on the visible one
  edit->SetParent(Parent.get());
  auto dialog = Make<TTestDialog>();
  Responder.Expect(u"Dialog").Close();
  Responder.Install();
  ZCLDialog::ShowModal(dialog.get(), static_cast<TObject*>(hidden.get()));
  EXPECT_EQ(dialog->PopupParent(), Parent.get());
  // Through a control: the form it sits on.
  Responder.Expect(u"Dialog").Close();
  ZCLDialog::ShowModal(dialog.get(), static_cast<vcl::TControl*>(edit));
  EXPECT_EQ(dialog->PopupParent(), Parent.get());
}

TEST_F(ModalDialogs, NonInteractiveDialogsAreRefusedWithTheirOwnText) {
  TTopService client(IZtZantorClientACe::IID, ChosenClientSettings(true, true).get());
  IPtr<IZtInteractiveACe> service(rtl::NewObject<TZtInteractiveACe>());
  TTopService registered(IZtInteractiveACe::IID, service.get());
  // The service is reached through the top context, the way other code finds it, so it must be
  // registered on the line before. From here on dialogs are refused, although the fixture's own
  // check still answers true.
  ContextGet<IZtInteractiveACe>(ZtTopContext().get())->SetToNonInteractive();
  auto dialog = Make<TTestDialog>();
  dialog->SetBorderStyle(vcl::bsSingle);
  dialog->SetPosition(vcl::poScreenCenter);
  // This step is queued but must never run. Finished() is false afterwards, which proves that the
  // dialog was not shown at all rather than shown and closed.
  Responder.Expect(u"Dialog").Close();
  Responder.Install();
  try {
    ZCLDialog::ShowModal(dialog.get(), static_cast<TObject*>(Parent.get()));
    ADD_FAILURE() << "not refused";
  } catch (const ECannotShowWindow& e) {
    EXPECT_EQ(Msg(e), "Dialóg sa nedá zobraziť.");
  }
  EXPECT_FALSE(Responder.Finished());
  EXPECT_EQ(dialog->Position(), vcl::poScreenCenter);  // nothing changed
  EXPECT_FALSE(dialog->Loaded);
  EXPECT_TRUE(Covers().empty());
}

TEST_F(ModalDialogs, AWorkersDialogRunsOnTheMainThreadWithItsResult) {
  auto dialog = Make<TTestDialog>();
  // Written on the main thread inside the step and read after the join. The plain variables below
  // are written by the worker alone and also read only after the join, so they need no atomics.
  std::atomic<bool> ranOnMain{false};
  Responder.Expect(u"Dialog")
      .Do(u"where", [&](vcl::TCustomForm* f) {
        ranOnMain = ZRLSystem::IsMainThread();
        f->SetModalResult(vcl::mrYes);
      });
  Responder.Install();
  std::atomic<bool> done{false};
  Integer result = 0;
  TZtWaitWinState workerWaitDuring = wwShown;
  std::thread worker([&] {
    // A worker's window needs the main thread's loop running.
    while (!vcl::MainThreadRunsLoop()) std::this_thread::yield();
    OpenWaitWindow(u"Práca", u"t", 0);
    // The manager belongs to the calling thread, so this is the worker's own wait window and not
    // one of the main thread's.
    TZtWaitWinManager& own = ThreadWaitWinManager();
    result = ZCLDialog::ShowModal(dialog.get(), static_cast<TObject*>(Parent.get()));
    // The state is taken over only if the wait window is still there with no break left open.
    // Otherwise wwHiding is stored, a value that makes the final comparison with wwShown fail.
    workerWaitDuring = own.Top() && own.Top()->BreakCount == 0 ? own.State() : wwHiding;
    CloseWaitWindow(0);
    done = true;
    // The empty message gives the main loop something to process after done is set, so that it
    // looks at its end condition again.
    vcl::PostThreadMessage(vcl::WM_NULL, 0, 0);
  });
  // The main thread has to keep its loop running here, because the worker waits for that loop and
  // its dialog is carried out on this thread. Joining first would leave both waiting for each
  // other.
  EXPECT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return done.load(); }, 20000));
  worker.join();
  EXPECT_TRUE(ranOnMain);
  EXPECT_EQ(result, vcl::mrYes);
  EXPECT_EQ(workerWaitDuring, wwShown);  // shown again after the dialog
}

TEST_F(ModalDialogs, ProgrammingErrorsAreAssertions) {
  auto dialog = Make<TTestDialog>();
  // A dialog as its own parent, no dialog at all, and a control that sits on no form each raise an
  // assertion. A form passed to GetParentForm is its own answer.
  EXPECT_NE(AssertionText([&] { ZCLDialog::ShowModal(dialog.get(), static_cast<TObject*>(dialog.get())); }),
            u"(no assertion)");
  EXPECT_NE(AssertionText([&] { ZCLDialog::ShowModal(nullptr, static_cast<TObject*>(nullptr)); }), u"(no assertion)");
  vcl::TWinControl loose(nullptr);
  EXPECT_NE(AssertionText([&] { ZCLDialog::GetParentForm(&loose); }), u"(no assertion)");
  EXPECT_EQ(ZCLDialog::GetParentForm(Parent.get()), Parent.get());
}

}  // namespace
