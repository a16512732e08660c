/*
 * Checks the message box wrapper from its pure parts to whole boxes on a headless backend. The
 * first tests compare the flag word and the text with its tip, and open no window. The others
 * share a fixture in which a scripted responder waits for a box by its title and answers it, while
 * a log keeps the owner and flags of the boxes. The script is written before the call that opens
 * the box, since that call returns after the answer.
 */
#include "zt/zcl/uZRLMessageBox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "TestSupport.h"
#include "platform/vcl/VclDialogs.h"
#include "platform/vcl/VclResponder.h"
#include "zt/zcl/ZclTestSupport.h"
#include "zt/zcl/iShowWindowsACe.h"
#include "zt/zcl/uParentForms.h"
#include "zt/zcl/uWaitWin.h"
#include "zt/zrl/uInteractiveACe.h"

namespace {

using namespace zt;
using namespace zcltest;

TEST(ZRLMessageBoxFlags, TypesButtonsDefaultsAndOptions) {
  // A default button n from 1 to 4 adds (n - 1) << 8: 1 adds nothing, 2 gives 0x100 and 4 gives
  // 0x300. The values 0, -1 and 5 lie outside that range and add nothing. The yes, yes to all and
  // cancel set shares 0x3 with the plain yes, no and cancel set.
  const struct {
    TMsgDlgType Type;
    TMsgDlgButtons Buttons;
    Integer Default;
    TMsgDlgParams Params;
    Cardinal Flags;
  } cases[] = {
      {mdError, mdbOk, 0, {}, 0x10},
      {mdWarning, mdbOkCancel, 1, {}, 0x30 | 0x1},
      {mdConfirm, mdbYesNo, 2, {}, 0x20 | 0x4 | 0x100},
      {mdInformation, mdbYesNoCancel, 3, {}, 0x40 | 0x3 | 0x200},
      {mdExclamation, mdbAbortRetryIgnore, 4, {}, 0x30 | 0x2 | 0x300},
      {mdStop, mdbRetryCancel, 5, {}, 0x10 | 0x5},
      {mdConfirm, mdbYesYesAllCancel, 0, {mdpHelp}, 0x20 | 0x3 | 0x4000},
      {mdInformation, mdbOk, -1, {mdpHelp, mdpSystemModal}, 0x40 | 0x4000 | 0x1000},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ZRLMessageBox::Flags(c.Type, c.Buttons, c.Default, c.Params), c.Flags)
        << int(c.Type) << " " << int(c.Buttons) << " " << c.Default;
}

TEST(ZRLMessageBoxFlags, ErrorsAndStopsEndWithTheCopyTip) {
  // The tip stands after one blank line. A text that already ends in a line break gets the same
  // result, not a second blank line.
  const std::string tip = "\r\n\r\n" + U8(SZRLMessageBoxCopyTip);
  EXPECT_EQ(U8(ZRLMessageBox::TextWithTip(u"Zlé", mdError)), "Zlé" + tip);
  EXPECT_EQ(U8(ZRLMessageBox::TextWithTip(u"Zlé\r\n", mdError)), "Zlé" + tip);
  EXPECT_EQ(U8(ZRLMessageBox::TextWithTip(u"Stop", mdStop)), "Stop" + tip);
  EXPECT_EQ(U8(ZRLMessageBox::TextWithTip(u"Pozor", mdWarning)), "Pozor");
  EXPECT_EQ(U8(ZRLMessageBox::TextWithTip(u"", mdInformation)), "");
}

class MessageBoxes : public ::testing::Test {
 protected:
  void SetUp() override {
    vcl::UseHeadlessBackend();
    vcl::SetInteractiveCheck([] { return true; });
    vcl::ClearMessageBoxLog();
  }
  void TearDown() override {
    Responder.Uninstall();
    vcl::SetInteractiveCheck(OldCheck);
  }
  // Initialised when the fixture is built, before SetUp replaces the check, so it holds the former
  // one for TearDown to put back.
  std::function<bool()> OldCheck = vcl::InteractiveCheck();
  vcl::TScriptedResponder Responder;
};

TEST_F(MessageBoxes, TheAnswerIsThePressedButtonAndTheDefaultAnswersEnter) {
  const struct {
    TMsgDlgButtons Buttons;
    // A default beyond the buttons present falls back to the first: 5 with three buttons answers
    // Enter with IDYES.
    Integer Default;
    const char16_t* Key;
    Integer Answer;
  } cases[] = {
      {mdbOk, 0, u"Enter", vcl::IDOK},          {mdbOkCancel, 2, u"Enter", vcl::IDCANCEL},
      {mdbYesNo, 0, u"Enter", vcl::IDYES},      {mdbYesNo, 2, u"Enter", vcl::IDNO},
      {mdbYesNoCancel, 3, u"Enter", vcl::IDCANCEL}, {mdbYesNoCancel, 5, u"Enter", vcl::IDYES},
      {mdbRetryCancel, 0, u"Esc", vcl::IDCANCEL}, {mdbAbortRetryIgnore, 2, u"Enter", vcl::IDRETRY},
  };
  // The boxes are scripted in the order in which the second loop opens them; they share one title,
  // so the order alone pairs a key with its case.
  for (const auto& c : cases) Responder.Expect(u"Otázka").Key(c.Key);
  Responder.Install();
  for (const auto& c : cases)
    EXPECT_EQ(ZRLMessageBox::Show(u"Otázka", u"Text", mdConfirm, c.Buttons, c.Default, {}, false, nullptr), c.Answer)
        << int(c.Buttons) << " default " << c.Default;
  EXPECT_TRUE(Responder.Finished());
}

TEST_F(MessageBoxes, YesYesToAllCancelRenamesItsButtons) {
  std::vector<String> captions;
  Responder.Expect(u"Prepísať")
      .Do(u"read the buttons",
          [&](vcl::TCustomForm* form) {
            // The set is a standard yes, no and cancel box with new captions, so its buttons are
            // found under the standard ids.
            for (Integer id : {vcl::IDYES, vcl::IDNO, vcl::IDCANCEL})
              captions.push_back(vcl::GetDlgItemText(form->Handle(), id));
          })
      .Answer(vcl::IDNO);
  Responder.Install();
  // 7 is IDNO: the renamed middle button keeps its id, and that is what the caller gets for yes to
  // all.
  EXPECT_EQ(ZRLMessageBox::Show(u"Prepísať", u"Súbor existuje.", mdConfirm, mdbYesYesAllCancel, 0, {}, false,
                                nullptr),
            7);
  EXPECT_EQ(captions, (std::vector<String>{u"Áno", u"Áno všetko", u"Prerušiť"}));
  // The hook went with the box: the next box keeps its own captions.
  captions.clear();
  Responder.Expect(u"Otázka")
      .Do(u"read", [&](vcl::TCustomForm* form) { captions.push_back(vcl::GetDlgItemText(form->Handle(), vcl::IDNO)); })
      .Answer(vcl::IDNO);
  ZRLMessageBox::Show(u"Otázka", u"?", mdConfirm, mdbYesNoCancel, 0, {}, false, nullptr);
  EXPECT_EQ(captions, (std::vector<String>{vcl::SMsgBtnNo}));
}

// A form that names another one as the real parent.
class TProvidingForm : public vcl::TForm, public virtual IZtParentFormProvider {
 public:
  ZT_INTERFACE_TABLE(vcl::TForm, IZtParentFormProvider)
  explicit TProvidingForm(vcl::TComponent* owner) : vcl::TForm(owner) {}
  // Hands out a borrowed form, not an owned one. The box has to ask with real set, or the test
  // fails here.
  TObject* ProvideParentForm(bool real) override {
    EXPECT_TRUE(real);
    return Real;
  }
  vcl::TForm* Real = nullptr;
};

TEST_F(MessageBoxes, OwnersOfSpecialParentsAndProvidedForms) {
  auto real = Make<vcl::TForm>(nullptr);
  real->SetCaption(u"Skutočný");
  // The one form shown. The fourth call falls back to it as the active form; the third reaches it
  // through the provider, which is not shown itself.
  real->Show();
  auto provider = Make<TProvidingForm>(nullptr);
  provider->Real = real.get();
  for (int i = 0; i < 4; ++i) Responder.Expect(u"Správa").Key(u"Enter");
  Responder.Install();
  ZRLMessageBox::ShowMessage(u"Správa", u"a", mdInformation, false, ZtTopMostNoParentForm());
  ZRLMessageBox::ShowMessage(u"Správa", u"b", mdInformation, false, ZtNoParentForm());
  ZRLMessageBox::ShowMessage(u"Správa", u"c", mdInformation, false, provider.get());
  ZRLMessageBox::ShowMessage(u"Správa", u"d", mdInformation, false, nullptr);  // the active form owns it
  const std::vector<vcl::TMessageBoxRecord> log = vcl::MessageBoxLog();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].Owner, 0u);
  EXPECT_TRUE(log[0].Flags & vcl::MB_TOPMOST);
  EXPECT_EQ(log[1].Owner, 0u);
  EXPECT_FALSE(log[1].Flags & vcl::MB_TOPMOST);
  EXPECT_EQ(log[2].Owner, real->Handle());
  EXPECT_FALSE(log[2].Flags & vcl::MB_TOPMOST);
  EXPECT_EQ(log[3].Owner, real->Handle());
}

TEST_F(MessageBoxes, TheWaitWindowIsSuspendedWhileTheBoxIsUp) {
  TZtWaitWinManager& waitWin = ThreadWaitWinManager();
  OpenWaitWindow(u"Práca", u"t", 0);
  // Starts as wwShown, so the check for wwHidden fails if the callback does not run.
  TZtWaitWinState during = wwShown;
  Responder.Expect(ZtApplicationTitle()).Do(u"look", [&](vcl::TCustomForm*) { during = waitWin.State(); }).Key(u"Enter");
  Responder.Install();
  ZRLMessageBox::ShowSimpleMessage(u"Hotovo", nullptr);
  EXPECT_EQ(during, wwHidden);
  EXPECT_EQ(waitWin.State(), wwShown);
  EXPECT_EQ(waitWin.Top()->BreakCount, 0);
  // Balances OpenWaitWindow, so this thread's manager does not carry the window into the next
  // test.
  CloseWaitWindow(0);
}

TEST_F(MessageBoxes, NonInteractiveBoxesAreRefusedBeforeAnythingHappens) {
  IPtr<IZtInteractiveACe> service(rtl::NewObject<TZtInteractiveACe>());
  TTopService registered(IZtInteractiveACe::IID, service.get());
  ContextGet<IZtInteractiveACe>(ZtTopContext().get())->SetToNonInteractive();
  // Scripted but not meant to be used: Finished is false at the end because no box came to take
  // it.
  Responder.Expect(u"Správa").Key(u"Enter");
  Responder.Install();
  try {
    ZRLMessageBox::ShowSimpleMessage(u"Hotovo", nullptr);
    ADD_FAILURE() << "not refused";
  } catch (const ECannotShowWindow& e) {
    EXPECT_EQ(Msg(e), "Okno " + U8(ZtApplicationTitle()) + " Hotovo nie je možné modálne zobraziť");
  }
  EXPECT_TRUE(vcl::MessageBoxLog().empty());
  EXPECT_FALSE(Responder.Finished());
}

TEST_F(MessageBoxes, AWorkersBoxRunsOnTheMainThread) {
  Responder.Expect(u"Otázka").Answer(vcl::IDYES);
  Responder.Install();
  // answer and onMain are plain variables: the worker writes them before it sets done, and they
  // are read after the join.
  std::atomic<bool> done{false};
  Integer answer = 0;
  // Starts true, so the check at the end needs the worker to have written false. It tells that
  // Show came back on the worker's own thread.
  bool onMain = true;
  // The worker starts once the main thread's loop runs: a box asked for
  // before that is refused at once.
  std::thread worker;
  EXPECT_TRUE(vcl::Application->ProcessMessagesUntil(
      [&] {
        // The condition is asked repeatedly. A started thread stays joinable until it is joined,
        // even once it has finished, so just one worker is made.
        if (!worker.joinable())
          worker = std::thread([&] {
            answer = ZRLMessageBox::Show(u"Otázka", u"Ďalej?", mdConfirm, mdbYesNo, 0, {}, false, nullptr);
            onMain = ZRLSystem::IsMainThread();
            done = true;
            // An empty message wakes the loop, which then asks the condition again and sees done.
            vcl::PostThreadMessage(vcl::WM_NULL, 0, 0);
          });
        return done.load();
      },
      20000));
  worker.join();
  EXPECT_EQ(answer, vcl::IDYES);
  EXPECT_FALSE(onMain);
  EXPECT_TRUE(Responder.Finished());
}

}  // namespace
