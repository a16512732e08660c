// The completion proposal as a parameter hint: opened by its short-cut or
// after a trigger character, asked again after each command, closed by
// Escape, by an empty answer and by the editor losing the focus.
#include "platform/codeedit/CodeEditProposal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/codeedit/CodeEditTestSupport.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclSimulatedInput.h"
#include "platform/vcl/VclStdCtrls.h"
#include "platform/vcl/VclTestSupport.h"

namespace {

using namespace vcl;

TEST(CodeEditProposalForm, SplitsParameterListsOutsideBrackets) {
  struct Case {
    const char16_t* text;
    std::vector<std::string> entries;
  } cases[] = {
      {u"(a:Integer; b:String)", {"a:Integer;", " b:String"}},
      {u"a, b:Integer", {"a,", " b:Integer"}},
      {u"(x:array[0..1] of Integer; f(y, z))", {"x:array[0..1] of Integer;", " f(y, z)"}},
      {u"()", {}},
      {u"", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    for (const String& e : TSynCompletionProposalForm::SplitParameters(c.text)) got.push_back(rtl::StringToUtf8(e));
    EXPECT_EQ(got, c.entries) << rtl::StringToUtf8(c.text);
  }
}

class CodeEditProposalTest : public codeedittest::THeadlessFormTest {
 protected:
  void SetUp() override {
    MakeForm(420, 300);
    Edit = new TSynEdit(Form);
    Edit->SetParent(Form);
    Edit->SetBounds(0, 0, 420, 200);
    Other = new TEdit(Form);
    Other->SetParent(Form);
    Other->SetBounds(0, 220, 100, 24);
    Proposal = new TSynCompletionProposal(Form);
    Proposal->SetEditor(Edit);
    Proposal->SetDefaultType(ctParams);
    Proposal->SetShortCut(ShortCut(VK_SPACE, {ssCtrl, ssShift}));
    Proposal->SetTriggerChars(u"(");
    Proposal->SetOptions({scoLimitToMatchedText, scoUseBuiltInTimer});
    Proposal->SetTimerInterval(20);
    Proposal->OnExecute = rtl::MethodOf<&CodeEditProposalTest::Execute>(this);
    Form->Show();
    Edit->SetFocus();
    Application->ProcessMessages();
  }
  // The hint lists the parameters of "Max" while the caret is inside its
  // brackets and marks the one the commas before the caret count to.
  void Execute(SynCompletionType kind, TObject*, String&, Integer& x, Integer& y, bool&) {
    ++Asked;
    Kinds.push_back(kind);
    Proposal->ItemList()->Clear();
    const String line = Edit->LineText(Edit->CaretY()).substr(0, size_t(Edit->CaretX() - 1));
    const size_t open = line.rfind(u"Max(");
    if (open == String::npos || line.find(u')', open) != String::npos) return;
    Proposal->ItemList()->Add(u"(a:Integer; b:Integer)");
    Proposal->Form()->SetCurrentIndex(Integer(std::count(line.begin() + Integer(open), line.end(), u',')));
    At = TPoint(x, y);
  }
  bool Showing() const { return Proposal->Active() && IsWindowVisible(Proposal->Form()->Handle()); }

  TSynEdit* Edit = nullptr;
  TEdit* Other = nullptr;
  TSynCompletionProposal* Proposal = nullptr;
  Integer Asked = 0;
  std::vector<SynCompletionType> Kinds;
  TPoint At;
};

TEST_F(CodeEditProposalTest, ShortCutOpensTheHintWhichFollowsTheCaret) {
  Edit->SetText(u"x := Max(1, 2)");
  Edit->SetCaretXY(BufferCoord(10, 1));
  Key(VK_SPACE, {ssCtrl, ssShift});
  ASSERT_TRUE(Showing());
  EXPECT_EQ(Kinds, std::vector<SynCompletionType>{ctParams});
  EXPECT_EQ(Proposal->Form()->CurrentIndex(), 0);
  EXPECT_EQ(rtl::StringToUtf8(Edit->Text()), "x := Max(1, 2)");  // the short-cut typed nothing
  // The popup stands below the caret.
  const TPoint caret = Edit->ClientToScreen(Edit->RowColumnToPixels(Edit->BufferToDisplayPos(Edit->CaretXY())));
  EXPECT_EQ(At.X, caret.X);
  EXPECT_GT(At.Y, caret.Y);
  // Past the comma the second parameter is the current one.
  Key(VK_RIGHT);
  Key(VK_RIGHT);
  EXPECT_TRUE(Showing());
  EXPECT_EQ(Proposal->Form()->CurrentIndex(), 1);
  // Out of the call the hint closes.
  Key(VK_END);
  EXPECT_FALSE(Showing());
}

TEST_F(CodeEditProposalTest, TriggerCharacterOpensAfterTheDelayAndEscapeClosesIt) {
  // The kernel's clock moves only when told, however slowly the typing goes.
  TFakeClock clock;
  Type(u"Max(");
  clock.Advance(19);
  Application->ProcessMessages();
  EXPECT_FALSE(Showing()) << "before the delay";
  clock.Advance(1);
  Application->ProcessMessages();
  ASSERT_TRUE(Showing());
  // Escape closes the hint and stays with it; the editor sees nothing.
  Key(VK_ESCAPE);
  EXPECT_FALSE(Showing());
  Key(VK_SPACE, {ssCtrl, ssShift});
  ASSERT_TRUE(Showing());
  // The focus going elsewhere closes it too.
  Other->SetFocus();
  Application->ProcessMessages();
  EXPECT_FALSE(Showing());
  // A trigger character in another place that answers nothing shows nothing.
  Edit->SetFocus();
  Key(VK_RETURN);
  Type(u"Min(");
  clock.Advance(100);
  Application->ProcessMessages();
  EXPECT_FALSE(Showing());
  EXPECT_GE(Asked, 3);
}

}  // namespace
