// The report list view on the headless back-end: a virtual list of a
// million rows asks only for the rows it paints; selection by keys and the
// mouse; held items; the header.
#include "platform/vcl/VclListView.h"

#include <gtest/gtest.h>

#include <ctime>

#include "TestSupport.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclKeyInputSupport.h"
#include "platform/vcl/VclResponder.h"
#include "platform/vcl/VclTestSupport.h"

namespace {

using namespace vcl;

// Puts a report list with three columns on a form of the headless back-end and checks what it asks
// for, selects and draws. The handlers write into Asked and Selections, so a test clears the log,
// acts, and compares. A test makes the list virtual with SetOwnerData and a row count, or adds
// items it holds; OnData is connected either way, so an empty Asked means that nothing was
// requested.
class ListViewTest : public ::testing::Test, protected vcltest::TKeyTyping {
 protected:
  void SetUp() override {
    UseHeadlessBackend(DefaultHeadlessScreen(), true);
    Form = new TForm;
    Form->SetBounds(10, 10, 420, 300);
    View = new TListView(Form);
    View->SetName(u"View");
    View->SetParent(Form);
    View->SetAlign(alClient);
    View->SetViewStyle(vsReport);
    View->SetRowSelect(true);
    for (auto [caption, width, align] : {std::tuple{u"Metóda", 200, rtl::taLeftJustify},
                                         std::tuple{u"Čas", 80, rtl::taRightJustify},
                                         std::tuple{u"Volania", 60, rtl::taRightJustify}}) {
      TListColumn* c = View->Columns()->Add();
      c->SetCaption(caption);
      c->SetWidth(width);
      c->SetAlignment(align);
    }
    View->OnData = rtl::MethodOf<&ListViewTest::Data>(this);
    View->OnSelectItem = rtl::MethodOf<&ListViewTest::SelectItem>(this);
    Form->Show();
    // The key tests type without naming a target, so the list must have the focus before they
    // start.
    View->SetFocus();
    Application->ProcessMessages();
  }
  void TearDown() override {
    rtl::FreeObject(Form);
    Application->ProcessMessages();
  }
  // Row 9 becomes "Method9" with "2,000" and "27"; sub-item 0 fills the second column.
  void Data(TObject*, TListItem* item) {
    Asked.push_back(item->Index());
    item->SetCaption(rtl::Format(u"Method%d", {item->Index()}));
    item->SubItems()->Add(rtl::Format(u"%d,000", {item->Index() % 7}));
    item->SubItems()->Add(rtl::Format(u"%d", {item->Index() * 3}));
  }
  void SelectItem(TObject*, TListItem* item, bool selected) {
    Selections.push_back((selected ? "+" : "-") + std::to_string(item->Index()));
  }
  // Update paints before it returns, so Asked is complete when the caller reads it.
  void Paint() {
    View->Invalidate();
    View->Update();
  }

  TForm* Form = nullptr;
  TListView* View = nullptr;
  std::vector<Integer> Asked;
  std::vector<std::string> Selections;
};

TEST_F(ListViewTest, AVirtualListAsksOnlyForTheRowsItPaints) {
  View->SetOwnerData(true);
  View->Items()->SetCount(1000000);
  const Integer rows = View->VisibleRowCount();
  ASSERT_GT(rows, 5);
  // Drops requests made before this paint, such as those from setting the count.
  Asked.clear();
  Paint();
  ASSERT_FALSE(Asked.empty());
  EXPECT_LE(Integer(Asked.size()), rows + 1) << "only the rows in view";
  EXPECT_EQ(Asked.front(), 0);

  Key(VK_END);
  EXPECT_EQ(View->ItemIndex(), 999999);
  // The last row sits at the bottom: with 12 visible rows the top one would be 999988.
  EXPECT_EQ(View->TopIndex(), 1000000 - rows);
  Asked.clear();
  Paint();
  EXPECT_LE(Integer(Asked.size()), rows + 1);
  EXPECT_EQ(Asked.back(), 999999);
  // Row 123456 is out of view, so reading it has to go through OnData on demand.
  EXPECT_EQ(View->Items()->Item(123456)->Caption(), u"Method123456");
  EXPECT_EQ(View->Selected()->SubItems()->Strings(1), u"2999997");
  EXPECT_THROW(View->Items()->Item(1000000), rtl::EListError);
  // A virtual list owns no rows, so its length changes through SetCount alone.
  EXPECT_THROW(View->Items()->Add(), rtl::EInvalidOperation);

  // Shrinking the count drops the selection beyond it.
  View->Items()->SetCount(10);
  EXPECT_EQ(View->ItemIndex(), -1);
  EXPECT_EQ(View->TopIndex(), 0);
  const std::string png = testing::TempDir() + "listview.png";
  View->SetItemIndex(3);
  SaveControlToPng(Form, rtl::Utf8ToString(png));
  EXPECT_TRUE(PathExists(png));
}

TEST_F(ListViewTest, KeysAndTheMouseSelect) {
  View->SetOwnerData(true);
  View->SetMultiSelect(true);
  View->Items()->SetCount(100);
  struct TStep {
    Word Key;
    TShiftState Shift;
    Integer Focused;
    Integer SelCount;
  };
  // The steps build on each other. The first Down lands on row 0, the next on 1; Shift then
  // stretches the range from 1 to 2 and 3 and shrinks it back to 2. Shift+End from 0 takes 100
  // rows, Ctrl+Up moves the focus alone, and Ctrl+Space takes row 98 out, leaving 99.
  const TStep steps[] = {
      {VK_DOWN, {}, 0, 1},          {VK_DOWN, {}, 1, 1},        {VK_DOWN, {ssShift}, 2, 2},
      {VK_DOWN, {ssShift}, 3, 3},   {VK_UP, {ssShift}, 2, 2},   {VK_NEXT, {}, 2 + View->VisibleRowCount(), 1},
      {VK_HOME, {}, 0, 1},          {VK_END, {ssShift}, 99, 100}, {'A', {ssCtrl}, 99, 100},
      {VK_UP, {ssCtrl}, 98, 100},   {VK_SPACE, {ssCtrl}, 98, 99},
  };
  for (const TStep& s : steps) {
    Key(s.Key, s.Shift);
    EXPECT_EQ(View->FocusedIndex(), s.Focused) << s.Key;
    EXPECT_EQ(View->SelCount(), s.SelCount) << s.Key;
  }
  // A click selects one row, Ctrl-click adds, Shift-click takes the range.
  Key(VK_HOME);
  Selections.clear();
  const TRect r5 = View->Items()->Item(5)->DisplayRect();
  // The mouse helpers take screen coordinates; two pixels below the row's top is inside the row.
  MouseClick(View->ClientToScreen(TPoint(20, r5.Top + 2)));
  Application->ProcessMessages();
  EXPECT_EQ(View->ItemIndex(), 5);
  // The old row is reported as left before the new one is reported as selected.
  EXPECT_EQ(Selections, (std::vector<std::string>{"-0", "+5"}));
  // Holds the modifier down across the click and releases it afterwards, so it cannot leak into
  // the next step.
  auto withKey = [&](Word key, Integer index) {
    TKeyInput k;
    k.VirtualKey = key;
    InputKey(k);
    MouseClick(View->ClientToScreen(TPoint(20, View->Items()->Item(index)->DisplayRect().Top + 2)));
    k.Down = false;
    InputKey(k);
    Application->ProcessMessages();
  };
  withKey(VK_CONTROL, 2);
  EXPECT_EQ(View->SelCount(), 2);
  EXPECT_TRUE(View->IsSelected(2) && View->IsSelected(5));
  // Row 2 is now the anchor, so the range 2 to 4 replaces the selection and row 5 drops out.
  withKey(VK_SHIFT, 4);
  EXPECT_EQ(View->SelCount(), 3) << "the range from the last Ctrl-click";
  EXPECT_TRUE(View->IsSelected(2) && View->IsSelected(3) && View->IsSelected(4));
}

TEST_F(ListViewTest, HeldItemsKeepTheirSelectionAcrossInsertsAndTheHeaderClicks) {
  for (int i = 0; i < 5; ++i) {
    TListItem* item = View->Items()->Add();
    item->SetCaption(rtl::Format(u"Riadok %d", {i}));
    item->SubItems()->Add(u"x");
  }
  View->SetItemIndex(3);
  // The selection follows the item, not the position: inserting at 0 moves it from 3 to 4.
  View->Items()->Insert(0)->SetCaption(u"Nový");
  EXPECT_EQ(View->ItemIndex(), 4);
  EXPECT_EQ(View->Selected()->Caption(), u"Riadok 3");
  // Deleting the selected item selects no neighbour in its place.
  View->Items()->Delete(4);
  EXPECT_EQ(View->ItemIndex(), -1);
  EXPECT_EQ(View->Items()->Count(), 5);
  EXPECT_EQ(View->Items()->Item(4)->Index(), 4);
  EXPECT_TRUE(Asked.empty()) << "held items ask nothing";

  struct TClicks : rtl::TObject {
    std::vector<std::string> Log;
    void Column(TObject*, TListColumn* c) { Log.push_back(rtl::StringToUtf8(c->Caption())); }
  } clicks;
  View->OnColumnClick = rtl::MethodOf<&TClicks::Column>(&clicks);
  // The first column is 200 wide, so x 230 hits the second and x 10 the first; y 5 is in the
  // header.
  MouseClick(View->ClientToScreen(TPoint(230, 5)));
  MouseClick(View->ClientToScreen(TPoint(10, 5)));
  Application->ProcessMessages();
  EXPECT_EQ(clicks.Log, (std::vector<std::string>{"Čas", "Metóda"}));
  // The first pixel below the header already belongs to row 0, while a point in the header finds
  // no item.
  EXPECT_EQ(View->GetItemAt(10, View->HeaderHeight() + 1), View->Items()->Item(0));
  EXPECT_EQ(View->GetItemAt(10, 5), nullptr);
}

// A profiler's method name carries the statement's parameters: one cell
// of 80,000 characters took 18 s to draw while its ellipsis measured every
// shorter prefix in turn. It is drawn at once, cut where the column ends.
TEST_F(ListViewTest, ACellOfEightyThousandCharactersDrawsAtOnce) {
  String name = u"TZtSQL.Open(";
  while (name.size() < 80000) name += u"Param" + rtl::IntToStr(Integer(name.size())) + u"='x', ";
  TListItem* item = View->Items()->Add();
  item->SetCaption(name);
  item->SubItems()->Add(name);
  // std::clock counts processor time, so waiting on a busy machine does not use up the limit.
  const std::clock_t start = std::clock();
  Paint();
  const std::string png = testing::TempDir() + "listview-long-cell.png";
  SaveControlToPng(Form, rtl::Utf8ToString(png));
  const auto seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
  EXPECT_LT(seconds, 5.0) << "drawing two cells of " << name.size() << " characters, twice";
  EXPECT_TRUE(PathExists(png));
}

}  // namespace
