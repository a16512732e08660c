// The list view's icon, small-icon and list styles, column sizing by the
// header's dividers and captions edited in place (driven by the scripted
// responder).
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlLocale.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclKeyInputSupport.h"
#include "platform/vcl/VclListView.h"
#include "platform/vcl/VclResponder.h"
#include "platform/vcl/VclStdCtrls.h"
#include "platform/vcl/VclTestSupport.h"

namespace {

using namespace vcl;

// Builds a form with a filled list view and drives it with simulated keys, mouse input and
// scripted modal input to check layout, painting on demand, column sizing and caption editing. The
// tests make a new form for a case and free it at its end, while TListEditEvents logs the edit
// events and can refuse or change an edit. The fixture replaces the clock with a number the tests
// move forward by hand, so the delay between a click and an edit is exact. Keys typed through the
// fixture's base are pumped at once, but mouse input needs a pump of its own.
class TListEditForm : public TForm {
 public:
  TListEditForm() : TForm(nullptr) {
    SetName(u"Methods");
    SetBounds(0, 0, 420, 300);
    View = new TListView(this);
    View->SetName(u"View");
    View->SetParent(this);
    View->SetBounds(10, 10, 300, 200);
    View->SetViewStyle(vsReport);
    // The widths put the dividers at x = 150 and 150 + 60 = 210, and the divider test counts on
    // these positions.
    for (auto [caption, width] : {std::pair{u"method", 150}, std::pair{u"calls", 60}}) {
      TListColumn* c = View->Columns()->Add();
      c->SetCaption(caption);
      c->SetWidth(width);
    }
    for (int i = 0; i < 40; ++i) {
      TListItem* item = View->Items()->Add();
      item->SetCaption(rtl::Format(u"Item %d", {i}));
      item->SubItems()->Add(rtl::Format(u"%d", {i * 3}));
    }
    Ok = new TButton(this);
    Ok->SetName(u"OK");
    Ok->SetCaption(u"OK");
    Ok->SetModalResult(mrOk);
    // Enter reaches this button when no caption is being edited, which is how the scripts end the
    // modal form with mrOk.
    Ok->SetDefault(true);
    Ok->SetParent(this);
    Ok->SetBounds(320, 260, 75, 25);
  }
  TListView* View;
  TButton* Ok;
};

class TListEditEvents : public rtl::TObject {
 public:
  std::vector<std::string> Log;
  bool Allow = true;
  bool Upper = false;
  void Editing(TObject*, TListItem* item, bool& allow) {
    // Logged before the answer is given, so a refused edit also leaves an entry.
    Log.push_back("editing:" + U8(item->Caption()));
    allow = Allow;
  }
  void Edited(TObject*, TListItem* item, String& text) {
    // Logs the text as it was typed, before any change. With Upper set the log has "Item 1x" while
    // the item ends up as "ITEM 1X".
    Log.push_back("edited:" + std::to_string(item->Index()) + "->" + U8(text));
    if (Upper) text = rtl::AnsiUpperCase(text);
  }
  // Builds the caption from the index whenever it is asked, so nothing typed into a virtual item
  // can last.
  void Data(TObject*, TListItem* item) { item->SetCaption(rtl::Format(u"Row %d", {item->Index()})); }
};

class ListViewStylesTest : public ::testing::Test, protected vcltest::TKeyTyping {
 protected:
  void SetUp() override {
    UseHeadlessBackend();
    // The clock function reads a member of this fixture, so TearDown has to remove it before the
    // fixture goes.
    SetClockSource([this] { return Clock; }, false);
  }
  void TearDown() override {
    // Handles what is left in the queue while the test's clock is still in place.
    Application->ProcessMessages();
    SetClockSource(nullptr, true);
  }
  // In milliseconds. Tests only add to it, so time never runs backwards.
  UInt64 Clock = 7000000;
  vcltest::TInteractiveScope Interactive{true};
};

// Joins the responder's steps, one per line, and its failure text, to explain a modal test that
// ended wrongly.
std::string ListEditTranscript(const TScriptedResponder& r) {
  std::string t;
  for (const String& line : r.Transcript()) t += U8(line) + "\n";
  return t + U8(r.Failure());
}

TEST_F(ListViewStylesTest, TheStylesLayTheItemsOutInLines) {
  struct TCase {
    TViewStyle Style;
    // These swap with the style: icons run along rows, so Right is the next item, while a list
    // runs down columns, so Down is.
    Word Along, Across;  // the keys that step to the next item and the next line
  };
  const TCase cases[] = {{vsIcon, VK_RIGHT, VK_DOWN}, {vsSmallIcon, VK_RIGHT, VK_DOWN}, {vsList, VK_DOWN, VK_RIGHT}};
  for (const TCase& c : cases) {
    TListEditForm* form = rtl::NewObject<TListEditForm>();
    TListView* v = form->View;
    v->SetViewStyle(c.Style);
    // Brings the 40 items up to 300, enough to overflow the view, so End has to scroll and the
    // last index is 299.
    for (int i = 40; i < 300; ++i) v->Items()->Add()->SetCaption(rtl::Format(u"Item %d", {i}));
    form->Show();
    v->SetFocus();
    Application->ProcessMessages();
    // A line is a row in the icon styles and a column in the list style. Item perLine is therefore
    // the first one of the second line.
    const Integer perLine = v->ItemsPerLine();
    // Stops the test if a line holds one item, as items 0 and 1 would then not be neighbours on a
    // line and the comparisons below would mean nothing.
    ASSERT_GT(perLine, 1) << c.Style;
    EXPECT_EQ(v->HeaderHeight(), 0) << c.Style;
    const TRect first = v->Items()->Item(0)->DisplayRect(), second = v->Items()->Item(1)->DisplayRect();
    const TRect nextLine = v->Items()->Item(perLine)->DisplayRect();
    EXPECT_EQ(first.TopLeft(), TPoint(0, 0)) << c.Style;
    if (c.Style == vsList) {
      EXPECT_EQ(second.Left, first.Left) << "a list fills columns top down";
      EXPECT_EQ(second.Top, first.Bottom);
      EXPECT_EQ(nextLine.Left, first.Right);
    } else {
      EXPECT_EQ(second.Top, first.Top) << c.Style << ": icons fill rows left to right";
      EXPECT_EQ(second.Left, first.Right);
      EXPECT_EQ(nextLine.Top, first.Bottom);
    }
    // Every item is found where it shows.
    for (Integer i = 0; i < perLine + 2; ++i) {
      const TRect r = v->Items()->Item(i)->DisplayRect();
      EXPECT_EQ(v->IndexAt((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2), i) << c.Style;
    }
    // Keys step along a line and across the lines; End scrolls the last
    // item into view.
    Key(c.Along);
    EXPECT_EQ(v->ItemIndex(), 0) << c.Style << ": the first key takes the first item";
    Key(c.Along);
    EXPECT_EQ(v->ItemIndex(), 1) << c.Style;
    Key(c.Across);
    // A step across keeps the place within the line. With 4 items in a line, for example, item 1
    // leads to item 5.
    EXPECT_EQ(v->ItemIndex(), 1 + perLine) << c.Style;
    Key(VK_END);
    EXPECT_EQ(v->ItemIndex(), 299);
    const TRect last = v->Items()->Item(299)->DisplayRect();
    // Only the corner has to be inside, so an item cut off at the far edge of the view still
    // counts.
    EXPECT_TRUE(v->ClientRect().Contains(last.TopLeft())) << c.Style;
    EXPECT_GT(v->TopIndex(), 0) << c.Style;
    Key(VK_HOME);
    EXPECT_EQ(v->TopIndex(), 0) << c.Style;
    // A click selects the item under it.
    const TRect third = v->Items()->Item(2)->DisplayRect();
    MouseClick(v->ClientToScreen(TPoint(third.Left + 6, third.Top + 6)));
    Application->ProcessMessages();
    EXPECT_EQ(v->ItemIndex(), 2) << c.Style;
    rtl::FreeObject(form);
  }
}

TEST_F(ListViewStylesTest, AVirtualListInListStyleAsksOnlyForWhatItPaints) {
  TListEditForm* form = rtl::NewObject<TListEditForm>();
  TListView* v = form->View;
  std::vector<Integer> asked;
  struct TAsk : rtl::TObject {
    std::vector<Integer>* Asked;
    void Data(TObject*, TListItem* item) {
      Asked->push_back(item->Index());
      item->SetCaption(u"x");
    }
  } ask;
  ask.Asked = &asked;
  v->SetOwnerData(true);
  v->OnData = rtl::MethodOf<&TAsk::Data>(&ask);
  v->SetViewStyle(vsList);
  v->Items()->SetCount(1000000);
  form->Show();
  v->SetFocus();
  Application->ProcessMessages();
  // Drops what showing the form asked for, so the count covers a single repaint.
  asked.clear();
  v->Invalidate();
  v->Update();
  // One line is added to the visible ones for a line that shows only in part. The bound does not
  // depend on the million items.
  const Integer inView = v->ItemsPerLine() * (v->VisibleRowCount() + 1);
  EXPECT_FALSE(asked.empty());
  EXPECT_LE(Integer(asked.size()), inView);
  Key(VK_END);
  asked.clear();
  v->Invalidate();
  v->Update();
  EXPECT_LE(Integer(asked.size()), inView);
  // The paint asks in rising order, so the last request after End is for the last item.
  EXPECT_EQ(asked.back(), 999999);
  rtl::FreeObject(form);
}

TEST_F(ListViewStylesTest, DraggingAHeaderDividerSizesTheColumn) {
  TListEditForm* form = rtl::NewObject<TListEditForm>();
  TListView* v = form->View;
  std::vector<std::string> clicks;
  struct TClicks : rtl::TObject {
    std::vector<std::string>* Log;
    void Column(TObject*, TListColumn* c) { Log->push_back(U8(c->Caption())); }
  } recorder;
  recorder.Log = &clicks;
  v->OnColumnClick = rtl::MethodOf<&TClicks::Column>(&recorder);
  form->Show();
  Application->ProcessMessages();
  struct TDrag {
    Integer From, To;  // x in the view's client area, on the header
    Integer Width0, Width1;
  };
  // A drag starts from the widths the one before it left, and the width changes by the distance
  // moved, not to the mouse position. The second one grabs at 192 with the divider at 190: 190 +
  // (140 - 192) = 138. The third would give 138 - 178 = -40 and stops at 0. In the last, 60 + (100
  // - 62) = 98.
  const TDrag drags[] = {
      {150, 190, 190, 60},  // the first divider, to the right
      {192, 140, 138, 60},  // grabbed 2 pixels off, to the left
      {138, -40, 0, 60},    // never below 0
      {60, 60, 0, 60},      // the second divider: a click on it sizes nothing
      {62, 100, 0, 98},     // the second column, grabbed beside its edge
  };
  for (const TDrag& d : drags) {
    // The height 4 keeps both points in the header. Mouse input takes screen coordinates, so they
    // are converted.
    const TPoint from = v->ClientToScreen(TPoint(d.From, 4)), to = v->ClientToScreen(TPoint(d.To, 4));
    MouseMove(from);
    Application->ProcessMessages();
    EXPECT_EQ(v->Cursor(), -14) << "the sizing cursor over the divider at " << d.From;
    MouseDown(from);
    MouseMove(to);
    MouseUp(to);
    Application->ProcessMessages();
    EXPECT_EQ(v->Columns()->Items(0)->Width(), d.Width0) << d.From << " -> " << d.To;
    EXPECT_EQ(v->Columns()->Items(1)->Width(), d.Width1) << d.From << " -> " << d.To;
  }
  EXPECT_TRUE(clicks.empty()) << "sizing clicks no column";
  MouseMove(v->ClientToScreen(TPoint(30, 4)));
  Application->ProcessMessages();
  EXPECT_EQ(v->Cursor(), crDefault);
  MouseClick(v->ClientToScreen(TPoint(30, 4)));
  Application->ProcessMessages();
  // With the first column at 0, the second covers 0 to 98, so x = 30 falls on "calls".
  EXPECT_EQ(clicks, std::vector<std::string>{"calls"}) << "the first column is 0 wide now";
  rtl::FreeObject(form);
}

TEST_F(ListViewStylesTest, CaptionsAreEditedInPlace) {
  struct TCase {
    const char* What;
    TViewStyle Style;
    // Runs after the usual setup and before the form is shown, so it can override the events or
    // the view. Null where a case needs nothing more.
    std::function<void(TListView*, TListEditEvents&)> Setup;
    const char16_t* Script;
    const char16_t* Caption;  // of item 1 at the end
    std::vector<std::string> Log;
  };
  // Typing right after F2 replaces the whole caption, while End first makes it add to it. Where an
  // edit is ended by Enter or Esc, that key stays with the edit, and one more Enter is needed to
  // press OK. A refused edit leaves one log entry, but a read-only view does not even ask.
  const TCase cases[] = {
      {"F2, typed, Enter", vsReport, nullptr, u"key F2\ntype Nová\nkey Enter\nkey Enter", u"Nová",
       {"editing:Item 1", "edited:1->Nová"}},
      {"Esc keeps the caption", vsReport, nullptr, u"key F2\ntype Nová\nkey Esc\nkey Enter", u"Item 1",
       {"editing:Item 1"}},
      {"the focus leaving accepts", vsIcon, nullptr, u"key F2\ntype Iná\nkey Tab\nkey Enter", u"Iná",
       {"editing:Item 1", "edited:1->Iná"}},
      {"OnEdited changes the text", vsList, [](TListView*, TListEditEvents& e) { e.Upper = true; },
       u"key F2\nkey End\ntype x\nkey Enter\nkey Enter", u"ITEM 1X", {"editing:Item 1", "edited:1->Item 1x"}},
      {"OnEditing refuses", vsSmallIcon, [](TListView*, TListEditEvents& e) { e.Allow = false; },
       u"key F2\ntype x\nkey Enter", u"Item 1", {"editing:Item 1"}},
      {"read-only", vsReport, [](TListView* v, TListEditEvents&) { v->SetReadOnly(true); },
       u"key F2\ntype x\nkey Enter", u"Item 1", {}},
  };
  for (const TCase& c : cases) {
    TListEditForm* form = rtl::NewObject<TListEditForm>();
    TListEditEvents events;
    TListView* v = form->View;
    v->SetViewStyle(c.Style);
    v->OnEditing = rtl::MethodOf<&TListEditEvents::Editing>(&events);
    v->OnEdited = rtl::MethodOf<&TListEditEvents::Edited>(&events);
    // F2 edits the current item, so one has to be chosen first.
    v->SetItemIndex(1);
    if (c.Setup) c.Setup(v, events);
    TScriptedResponder r;
    r.Expect(u"Methods").Load(c.Script);
    r.Install();
    // Returns mrOk only if the script's last Enter got through to the button. An edit that stayed
    // open would have taken it.
    EXPECT_EQ(form->ShowModal(), mrOk) << c.What << "\n" << ListEditTranscript(r);
    EXPECT_EQ(U8(v->Items()->Item(1)->Caption()), U8(c.Caption)) << c.What;
    EXPECT_EQ(events.Log, c.Log) << c.What;
    EXPECT_FALSE(v->IsEditing()) << c.What;
    // Done for each case, as the next one installs a responder of its own.
    r.Uninstall();
    rtl::FreeObject(form);
  }
}

TEST_F(ListViewStylesTest, AClickOnTheFocusedItemEditsAndAVirtualListIsToldTheText) {
  TListEditForm* form = rtl::NewObject<TListEditForm>();
  TListView* v = form->View;
  TListEditEvents events;
  v->OnEdited = rtl::MethodOf<&TListEditEvents::Edited>(&events);
  form->Show();
  v->SetFocus();
  Application->ProcessMessages();
  // Aims 8 from the item's left edge, at half its height, and pumps so that the click has been
  // handled on return.
  auto clickCaption = [&](Integer index) {
    const TRect r = v->Items()->Item(index)->DisplayRect();
    MouseClick(v->ClientToScreen(TPoint(r.Left + 8, (r.Top + r.Bottom) / 2)));
    Application->ProcessMessages();
  };
  clickCaption(3);
  // Gives an edit started by the first click time to open, so the check below does not pass merely
  // because it looked too early.
  Clock += 1000;
  Application->ProcessMessages();
  EXPECT_EQ(v->ItemIndex(), 3);
  EXPECT_FALSE(v->IsEditing()) << "the first click selects only";
  clickCaption(3);
  // Both clicks come at the same clock time, so they make a double click.
  clickCaption(3);
  Clock += 1000;
  Application->ProcessMessages();
  EXPECT_FALSE(v->IsEditing()) << "a double click does not edit";
  // Sets the next click apart from the pair before it, or it could count as part of a double
  // click.
  Clock += 1000;
  clickCaption(3);
  // The edit waits until a second click can no longer make this a double click, so time has to go
  // just past that limit.
  Clock += GetDoubleClickTime() + 1;
  Application->ProcessMessages();
  ASSERT_TRUE(v->IsEditing());
  EXPECT_EQ(v->EditingIndex(), 3);
  // Deleting items ends the edit without a change.
  v->Items()->Delete(0);
  EXPECT_FALSE(v->IsEditing());
  EXPECT_TRUE(events.Log.empty());

  // A virtual list is told the text; its items keep what OnData says.
  v->SetOwnerData(true);
  v->OnData = rtl::MethodOf<&TListEditEvents::Data>(&events);
  v->Items()->SetCount(100);
  v->SetItemIndex(5);
  ASSERT_TRUE(v->Items()->Item(5)->EditCaption());
  TypeText(u"Päť");
  Key(VK_RETURN);
  EXPECT_EQ(events.Log, std::vector<std::string>{"edited:5->Päť"});
  // The typed text reached OnEdited only. Asking again gives the caption made from the index.
  EXPECT_EQ(U8(v->Items()->Item(5)->Caption()), "Row 5");
  // An edit open when the view goes is dropped with it.
  ASSERT_TRUE(v->Items()->Item(6)->EditCaption());
  rtl::FreeObject(form);
}

}  // namespace
