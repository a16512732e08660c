// The confirmation dialog and the auto-confirmation master, headless: the
// master's rules as a table of questions and scripted answers (what is
// asked, what is answered without asking, what is remembered), the
// dialog's check boxes, the errors it collects and the result it shows.
#include "base/lib/cmpl/uZtAutoConfirmation.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclStdCtrls.h"
#include "platform/vcl/VclTestSupport.h"
#include "zt/zcl/uWaitWin.h"
#include "zt/zcl/uZtCheckBox.h"
#include "zt/zcl/uZtLabel.h"
#include "zt/zcl/uZtMemo.h"
#include "zt/zcl/uZtPanel.h"
#include "zt/zrl/uError.h"
#include "zt/zrl/uFunc.h"

namespace {

using namespace zt;

// The two kinds differ only in their last digit. The table asks kArchiveQuestion with the very
// text kDeleteQuestion was answered for, so a master that compared texts instead of kinds would
// fail there.
constexpr TGUID kDeleteQuestion = TGUID::Parse("{0D6C1D7E-4C1B-4C57-9C39-1F5E3B6C2A01}");
constexpr TGUID kArchiveQuestion = TGUID::Parse("{0D6C1D7E-4C1B-4C57-9C39-1F5E3B6C2A02}");

// What the person does with one dialog: the button and the "applies to
// all" box.
struct TConfirmAnswer {
  Integer Result = vcl::mrYes;
  bool ApplyToAll = false;
};

// Answers every confirmation form from a queue and records what it saw.
class TConfirmationResponder {
 public:
  // Both hooks capture this, so the responder must stay at one address while they are installed.
  // The fixture holds it as a member, and the destructor takes the hooks out again.
  TConfirmationResponder() {
    ZtSetShowModalHook([this](TObject* form, TObject*) -> Integer {
      // A result form is recorded and closed with OK before the question branch is reached, so it
      // uses up no scripted answer and does not count in Asked.
      if (auto* result = dynamic_cast<TZtConfirmationResultMessageForm*>(form)) {
        ResultForms.push_back(result->WarningsMemo()->Text());
        // Joining the three captions with a bar lets a test check the window caption, the result
        // line and the label above the errors in one comparison.
        ResultCaptions.push_back(result->Caption() + u"|" + result->ResultLabel()->Caption() + u"|" +
                                 result->WarningsLabel()->Caption());
        return vcl::mrOk;
      }
      auto* confirm = dynamic_cast<TZtConfirmationMessageForm*>(form);
      EXPECT_NE(confirm, nullptr);
      // An unscripted question is cancelled before Asked is raised. It therefore shows up as an
      // mrCancel where another result was expected, not as a higher count.
      if (!confirm || Answers.empty()) return vcl::mrCancel;
      ++Asked;
      // These two flags are overwritten by each question, so a test can read them only for the
      // last dialog shown.
      BoxesEnabled = confirm->CheckBoxAllInOne()->Enabled();
      WarnBoxVisible = confirm->CheckBoxWarnAtEnd()->Visible();
      Texts.push_back(confirm->MessageLabel()->Caption());
      // The answer is copied because erase destroys the element that front() refers to.
      const TConfirmAnswer answer = Answers.front();
      Answers.erase(Answers.begin());
      if (answer.ApplyToAll) confirm->CheckBoxAllInOne()->SetChecked(true);
      return answer.Result;
    });
    ZtSetMessageBoxHook([this](const TZtMessageBoxRequest& r) {
      PlainMessages.push_back(r.Text);
      return vcl::mrOk;
    });
  }
  ~TConfirmationResponder() {
    ZtSetShowModalHook(nullptr);
    ZtSetMessageBoxHook(nullptr);
  }
  std::vector<TConfirmAnswer> Answers;
  Integer Asked = 0;
  bool BoxesEnabled = false;
  // Starts as true, the opposite of what the table expects, so the check for false passes only
  // after a dialog has really been seen.
  bool WarnBoxVisible = true;
  std::vector<String> Texts;
  std::vector<String> ResultForms;
  std::vector<String> ResultCaptions;
  std::vector<String> PlainMessages;
};

// Person is declared after Interactive, so it is destroyed first and its hooks are gone before the
// interactive scope ends. Both members are constructed before SetUp selects the headless backend.
class AutoConfirmation : public ::testing::Test {
 protected:
  void SetUp() override { vcl::UseHeadlessBackend(); }
  vcltest::TInteractiveScope Interactive{true};
  TConfirmationResponder Person;
};

// One question of an operation: its kind (null: keyed by its text), its
// text, the person's answer when asked, and what the master must do.
struct TQuestion {
  TGUID Type;
  const char16_t* Text;
  std::optional<TConfirmAnswer> Answer;  // none: must not be asked
  Integer Expected;
};

// One row is a whole operation: the questions run in order against one master, so a later question
// sees what an earlier answer left behind.
struct TMasterCase {
  const char* Name;
  bool Started;
  bool WarnAtEndFromOutside;
  std::vector<TQuestion> Questions;
};

TEST_F(AutoConfirmation, TheMasterAnswersByItsRules) {
  const TGUID none{};
  const TConfirmAnswer yesAll{vcl::mrYes, true}, noAll{vcl::mrNo, true}, yes{vcl::mrYes, false},
      cancelAll{vcl::mrCancel, true};
  // The text key ignores letter case and what stands between the quotes. In the first row the
  // answer for "Alfa" also serves "Beta" and the differently cased "Gama" question, so three
  // questions open one dialog. In the kinds row, the third question repeats the first text but has
  // another kind and is asked.
  const std::vector<TMasterCase> cases = {
      {"an answer for all holds for the same question about another record",
       true, false,
       {{none, u"Vymazať záznam \"Alfa\"?", yesAll, vcl::mrYes},
        {none, u"Vymazať záznam \"Beta\"?", std::nullopt, vcl::mrYes},
        {none, u"vymazať ZÁZNAM \"Gama\"?", std::nullopt, vcl::mrYes}}},
      {"No for all is remembered as No",
       true, false,
       {{none, u"Archivovať \"A\"?", noAll, vcl::mrNo}, {none, u"Archivovať \"B\"?", std::nullopt, vcl::mrNo}}},
      {"an answer without the box is asked again",
       true, false,
       {{none, u"Vymazať \"A\"?", yes, vcl::mrYes}, {none, u"Vymazať \"B\"?", yes, vcl::mrYes}}},
      {"Cancel is never remembered, even for all",
       true, false,
       {{none, u"Vymazať \"A\"?", cancelAll, vcl::mrCancel}, {none, u"Vymazať \"A\"?", yes, vcl::mrYes}}},
      {"a different question outside the quotes is asked",
       true, false,
       {{none, u"Vymazať \"A\"?", yesAll, vcl::mrYes}, {none, u"Archivovať \"A\"?", yes, vcl::mrYes}}},
      {"questions of one kind share an answer whatever their texts",
       true, false,
       {{kDeleteQuestion, u"Vymazať doklad 1?", yesAll, vcl::mrYes},
        {kDeleteQuestion, u"Úplne iná otázka", std::nullopt, vcl::mrYes},
        {kArchiveQuestion, u"Vymazať doklad 1?", yes, vcl::mrYes}}},
      {"a master not started remembers nothing",
       false, false,
       {{none, u"Vymazať \"A\"?", yesAll, vcl::mrYes}, {none, u"Vymazať \"B\"?", yesAll, vcl::mrYes}}},
      {"warn-at-end set from outside answers 1 without asking",
       true, true,
       {{none, u"Vymazať \"A\"?", std::nullopt, 1}, {kDeleteQuestion, u"x", std::nullopt, 1}}},
  };
  for (const TMasterCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new master for each row keeps remembered answers from leaking into the next one. False
    // leaves it idle until Start; the next test passes true and gets remembering without calling
    // Start.
    TZtAutoConfirmationMaster master(false);
    if (c.Started) master.Start();
    master.SetWarnAtEnd(c.WarnAtEndFromOutside);
    for (const TQuestion& q : c.Questions) {
      SCOPED_TRACE(rtl::StringToUtf8(q.Text));
      // Drops an answer left over when the previous question was wrongly not asked, so one failure
      // does not shift the answers of the following questions.
      Person.Answers.clear();
      if (q.Answer) Person.Answers.push_back(*q.Answer);
      // Asked keeps running across all rows because Person is shared, so only the difference tells
      // whether this question opened a dialog.
      const Integer asked = Person.Asked;
      EXPECT_EQ(master.ShowDialog(nullptr, u"Potvrdenie", q.Text, 1, q.Type), q.Expected);
      EXPECT_EQ(Person.Asked - asked, q.Answer ? 1 : 0);
      // Without a dialog the flags would still hold the state of an earlier question, so they are
      // checked only when one was expected.
      if (q.Answer) {
        EXPECT_EQ(Person.BoxesEnabled, c.Started) << "the boxes are enabled only while an operation runs";
        EXPECT_FALSE(Person.WarnBoxVisible);
      }
    }
  }
}

TEST_F(AutoConfirmation, StopForgetsTheAnswersAndStartForgetsTheErrors) {
  TZtAutoConfirmationMaster master(true);
  // Only one answer is queued for two questions. If the second one were asked, it would come back
  // as mrCancel.
  Person.Answers = {{vcl::mrYes, true}};
  EXPECT_EQ(master.ShowDialog(nullptr, u"Potvrdenie", u"Vymazať \"A\"?", 1), vcl::mrYes);
  EXPECT_EQ(master.ShowDialog(nullptr, u"Potvrdenie", u"Vymazať \"B\"?", 1), vcl::mrYes);
  EXPECT_EQ(Person.Asked, 1);
  master.AddErrorMsg(u"Záznam A je zamknutý");
  master.Stop();
  EXPECT_FALSE(master.Started());
  EXPECT_EQ(master.ItemCount(), 0);
  // Not started: asked again, and nothing is remembered.
  Person.Answers = {{vcl::mrNo, true}, {vcl::mrYes, false}};
  // The No is given for all, yet question D still gets its own Yes, which shows that a stopped
  // master stored nothing. The count goes from 1 to 3.
  EXPECT_EQ(master.ShowDialog(nullptr, u"Potvrdenie", u"Vymazať \"C\"?", 1), vcl::mrNo);
  EXPECT_FALSE(Person.BoxesEnabled);
  EXPECT_EQ(master.ShowDialog(nullptr, u"Potvrdenie", u"Vymazať \"D\"?", 1), vcl::mrYes);
  EXPECT_EQ(Person.Asked, 3);
  // The errors outlive Stop for the result; Start clears them.
  master.ShowResultDialog(nullptr, u"Vymazanie", u"Vymazaných 1 z 2 záznamov.");
  ASSERT_EQ(Person.ResultForms.size(), 1u);
  // Each error becomes a line with a leading dash and a closing CR LF, the last one included.
  EXPECT_EQ(Person.ResultForms[0], u"- Záznam A je zamknutý\r\n");
  master.Start();
  EXPECT_TRUE(master.ErrorMessages().empty());
  // With no errors collected the result arrives as a plain message box, so the number of result
  // forms stays at 1.
  master.ShowResultDialog(nullptr, u"Vymazanie", u"Hotovo.");
  EXPECT_EQ(Person.ResultForms.size(), 1u);
  ASSERT_EQ(Person.PlainMessages.size(), 1u);
  EXPECT_EQ(Person.PlainMessages[0], u"Hotovo.");
}

TEST_F(AutoConfirmation, ARememberedAnswerTurnsOnTheWarnAtEndOfTheMaster) {
  // The warn-at-end box of a dialog that shows it is remembered with the
  // answer; the master then answers 1 for every further question.
  TZtAutoConfirmationRec rec;
  // Replaces the responder's modal hook for the rest of this test; the responder's destructor
  // removes whichever hook is installed.
  ZtSetShowModalHook([](TObject* form, TObject*) -> Integer {
    auto* confirm = dynamic_cast<TZtConfirmationMessageForm*>(form);
    EXPECT_TRUE(confirm->CheckBoxWarnAtEnd()->Visible());
    EXPECT_EQ(confirm->CheckBoxWarnAtEnd()->Caption(), u"Varovanie vypísať až na &konci operácie");
    EXPECT_EQ(confirm->CheckBoxAllInOne()->Caption(), u"&Platí pre všetky");
    confirm->CheckBoxWarnAtEnd()->SetChecked(true);
    return vcl::mrNo;
  });
  Integer shown = 0;
  // Counts the dialog's event. The handler is bound to this local object, which outlives both
  // calls below.
  struct TCount {
    Integer* N;
    void On(TObject* sender) {
      EXPECT_EQ(sender, nullptr);
      ++*N;
    }
  } count{&shown};
  // The last argument makes the warn-at-end box visible. The answer is returned and also written
  // to rec, where ApplyToAll stays false because only the other box was ticked.
  EXPECT_EQ(ZtConfirmationDialog(nullptr, u"Potvrdenie", u"Pokračovať?", 2, &rec,
                                 rtl::MethodOf<&TCount::On>(&count), true),
            vcl::mrNo);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(rec.Result, vcl::mrNo);
  EXPECT_FALSE(rec.ApplyToAll);
  EXPECT_TRUE(rec.WarnAtEnd);
  // A record that applies to all answers without the dialog or the event.
  rec.ApplyToAll = true;
  // Now rec serves as input: its stored mrNo is returned at once and the counter stays at 1.
  EXPECT_EQ(ZtConfirmationDialog(nullptr, u"Potvrdenie", u"Pokračovať?", 2, &rec,
                                 rtl::MethodOf<&TCount::On>(&count), true),
            vcl::mrNo);
  EXPECT_EQ(shown, 1);
}

TEST_F(AutoConfirmation, TheWaitWindowIsResumedWhenTheDialogFails) {
  OpenWaitWindow(u"Mazanie", u"Vymazávam záznamy", 0);
  // The count is taken before the dialog so that it can be compared afterwards; a pause left
  // behind by the exception would make the two differ.
  const Integer breaks = ThreadWaitWinManager().Top()->BreakCount;
  // Throws at the point where the form would be shown modally, so the exception travels through
  // the dialog function's own clean-up.
  ZtSetShowModalHook([](TObject*, TObject*) -> Integer { throw Exception(u"Okno sa nedá zobraziť"); });
  TZtAutoConfirmationRec rec;
  EXPECT_THROW(ZtConfirmationDialog(nullptr, u"Potvrdenie", u"Pokračovať?", 1, &rec, {}, false), Exception);
  EXPECT_EQ(ThreadWaitWinManager().Top()->BreakCount, breaks);
  // The failed dialog leaves no answer in the record that a later call could take for a real one.
  EXPECT_EQ(rec.Result, 0);
  CloseWaitWindow(0);
}

TEST_F(AutoConfirmation, ErrorsAreConvertedAndListed) {
  TZtAutoConfirmationMaster master;
  master.Start();
  // The extended text replaces the message only when the error is marked known and that text is
  // not blank. So the first error gives its extended text, while the second, with three spaces,
  // and the third, not known, both give their message.
  ZtError known(4711, u"Interná správa", esSerious);
  known.SetKnown(true);
  known.SetExtendedText(u"Doklad je už zaúčtovaný");
  ZtError knownBlank(4712, u"Správa bez doplnku", esSerious);
  knownBlank.SetKnown(true);
  knownBlank.SetExtendedText(u"   ");
  ZtError unknown(4713, u"Neznáma chyba", esSerious);
  unknown.SetExtendedText(u"Doplnok sa neukáže");
  // The second argument becomes a prefix followed by a colon, as in "Doklad 12: ...". A blank or
  // empty one adds neither prefix nor colon, as the next two calls show.
  master.AddConvertedError(known, u"Doklad 12");
  master.AddConvertedError(knownBlank, u" ");
  master.AddConvertedError(unknown, u"");
  master.AddConvertedError(Exception(u"Disk je plný"), u"Doklad 14");
  EXPECT_EQ(master.ErrorMessages(), (std::vector<String>{u"Doklad 12: Doklad je už zaúčtovaný", u"Správa bez doplnku",
                                                         u"Neznáma chyba", u"Doklad 14: Disk je plný"}));
  master.Stop();
  master.ShowResultDialog(nullptr, u"Zaúčtovanie", u"Zaúčtovaných 0 z 4 dokladov.");
  ASSERT_EQ(Person.ResultForms.size(), 1u);
  EXPECT_EQ(Person.ResultForms[0],
            u"- Doklad 12: Doklad je už zaúčtovaný\r\n- Správa bez doplnku\r\n- Neznáma chyba\r\n- Doklad 14: Disk je plný\r\n");
  EXPECT_EQ(Person.ResultCaptions[0],
            u"Zaúčtovanie|Zaúčtovaných 0 z 4 dokladov.|Chyby, ktoré nastali počas operácie:");
}

TEST_F(AutoConfirmation, TheFormsAreLaidOutAroundTheirBoxes) {
  // The form is never shown, so the positions checked here come from its construction alone.
  auto* form = NewObject<TZtConfirmationMessageForm>(u"Potvrdenie", u"Vymazať?", u"", mdConfirm, mdbYesNoCancel, 1,
                                                     TMsgDlgParams{}, 0);
  EXPECT_EQ(form->BottomControlsPanel()->Height(), 56);
  // The reported height of the bottom area includes the boxes' panel, 56 on top of the button
  // panel.
  EXPECT_EQ(form->BottomPanelHeight(), form->BottomPanel()->Height() + 56);
  // The boxes' panel sits between the message and the buttons.
  EXPECT_EQ(form->BottomControlsPanel()->Top() + 56, form->BottomPanel()->Top());
  EXPECT_EQ(form->BottomControlsPanel()->TabOrder(), 1);
  EXPECT_EQ(form->BottomPanel()->TabOrder(), 2);
  EXPECT_LT(form->CheckBoxAllInOne()->Top(), form->CheckBoxWarnAtEnd()->Top());
  EXPECT_EQ(form->CheckBoxAllInOne()->Left(), 8);
  EXPECT_EQ(form->CheckBoxAllInOne()->Top(), 8);
  // The client area must reach at least to the lower edge of the message, or the text would be cut
  // off by the boxes' panel.
  EXPECT_GE(form->ClientPanel()->Height(), form->MessageLabel()->Top() + form->MessageLabel()->Height());
  rtl::FreeObject(form);

  auto* result = NewObject<TZtConfirmationResultMessageForm>(u"", u"", u"", mdInformation, mdbOk, 1, TMsgDlgParams{}, 0);
  // A definite size is set first because the memo takes the space the labels and buttons leave; of
  // a height of 500 more than 300 must remain for it.
  result->SetWidth(600);
  result->SetHeight(500);
  result->ResultLabel()->SetCaption(u"Hotovo");
  EXPECT_TRUE(result->ResultLabel()->Font()->Style().Contains(vcl::fsBold));
  EXPECT_TRUE(result->WarningsMemo()->ReadOnly());
  EXPECT_EQ(result->WarningsMemo()->Align(), vcl::alClient);
  EXPECT_GT(result->WarningsMemo()->Height(), 300);
  // The expected top is computed from the label's own height, so the check does not depend on the
  // size of the font.
  EXPECT_EQ(result->WarningsLabel()->Top(), result->WarningsLabel()->Height() + 16);
  rtl::FreeObject(result);
}

}  // namespace
