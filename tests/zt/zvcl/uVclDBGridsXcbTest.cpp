// The data-aware grid on a real X11 display (Xvfb of the test's own),
// driven with xdotool as a person would, in the system look and in the
// framework's style: the vertical thumb of a grid over 100,000 records
// dragged to the middle of its track; a lookup column's list opened by its
// button and chosen from by a click, by the keys and left by Escape; a
// nested column's button opening the popup grid, whose records the keys
// move through, whose corner drags it along and which Escape, Ctrl+Enter
// in the editor and the window's close request close and show again. The
// pictures go to the test output folder.
// Skipped, with the reason, without Xvfb or xdotool.
#include <gtest/gtest.h>

#include <string>

#include "platform/vcl/VclWindows.h"

#include "platform/db/DbTestSupport.h"
#include "platform/vcl/VclClipboard.h"
#include "platform/vcl/VclDockForms.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclStdCtrls.h"
#include "platform/vcl/VclXvfbLookSupport.h"
#include "platform/vcl/VclXvfbSupport.h"
#include "zt/zvcl/DBGridNestedSupport.h"
#include "zt/zvcl/uVclDBGrids.h"

namespace {

using namespace vcl;

class DBGridXcb : public vcltest::X11LookTest {
 protected:
  // A shown form titled `title` (with "Styled" in the custom look) holding
  // a grid over `source`, `height` high; the form is the window in front.
  zt::TZVclDBGrid* ShowGrid(TDataSource* source, const std::string& title, bool styled, Integer height) {
    auto* form = rtl::NewObject<TForm>(nullptr);
    const std::string caption = styled ? title + "Styled" : title;
    form->SetCaption(rtl::Utf8ToString(caption));
    form->SetBounds(60, 60, 460, height + 40);
    auto* grid = new zt::TZVclDBGrid(form);
    grid->SetParent(form);
    grid->SetBounds(8, 8, 420, height);
    grid->SetDataSource(source);
    form->Show();
    EXPECT_TRUE(FocusWindow(caption));
    EXPECT_TRUE(ShowsOnScreen(form->Handle()));
    return grid;
  }
  // F2 in the focused grid opens its editor (nil: it did not open).
  zt::TDBGridInplaceEdit* OpenEditor(zt::TZVclDBGrid* grid) {
    zt::TDBGridInplaceEdit* editor = nullptr;
    if (!Keys({"F2"})) return nullptr;
    const bool opened = Until([&] {
      editor = dynamic_cast<zt::TDBGridInplaceEdit*>(grid->InplaceEditor());
      return editor && editor->Visible() && editor->HandleAllocated();
    });
    return opened ? editor : nullptr;
  }
  // A click on the button at the editor's right edge.
  bool ClickEditorButton(zt::TDBGridInplaceEdit* editor) {
    return ClickAt(editor->ClientToScreen(TPoint(editor->Width() - editor->ButtonWidth() / 2, editor->Height() / 2)));
  }
};

TEST_F(DBGridXcb, DraggingTheThumbToTheMiddleMakesAMiddleRecordCurrent) {
  auto data = vcltest::MakeNumbered(100000);
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    UseLook(styled);
    data->First();
    TDataSource source;
    source.SetDataSet(data.get());
    zt::TZVclDBGrid* grid = ShowGrid(&source, "GridThumb", styled, 300);
    TCustomForm* form = GetParentForm(grid);
    ASSERT_FALSE(HasFailure()) << "the form did not come to the front";
    ASSERT_EQ(data->RecNo(), 1);

    TScrollBarInfo bar;
    ASSERT_TRUE(GetScrollBarInfo(grid->Handle(), OBJID_VSCROLL, bar));
    const Integer arrow = GetSystemMetrics(SM_CYVSCROLL);
    const Integer x = (bar.rcScrollBar.Left + bar.rcScrollBar.Right) / 2;
    const Integer from = bar.rcScrollBar.Top + bar.xyThumbTop + 3;
    const Integer free = bar.rcScrollBar.Height() - 2 * arrow - (bar.xyThumbBottom - bar.xyThumbTop);
    const auto at = [](Integer v) { return std::to_string(v); };
    ASSERT_TRUE(Xdotool({"mousemove", at(x), at(from), "mousedown", "1", "sleep", "0.2", "mousemove", at(x),
                         at(from + free / 4), "sleep", "0.2", "mousemove", at(x), at(from + free / 2), "sleep",
                         "0.2", "mouseup", "1"}));
    ASSERT_TRUE(Application->ProcessMessagesUntil([&] { return data->RecNo() != 1; }, 10000))
        << "the drag moved no record";
    EXPECT_GE(data->RecNo(), 45000);
    EXPECT_LE(data->RecNo(), 55000);
    EXPECT_EQ(GetScrollPos(grid->Handle(), SB_VERT), data->RecNo());
    Application->ProcessMessages();
    form->Update();
    EXPECT_TRUE(SaveWindowToPng(form->Handle(), rtl::Utf8ToString(Png(styled ? "dbgrid-thumb-styled.png"
                                                                             : "dbgrid-thumb.png"))));
    rtl::FreeObject(form);
    Application->ProcessMessages();
  }
}

TEST_F(DBGridXcb, ALookupListOpensByItsButtonAndAClickOnARowChoosesIt) {
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    UseLook(styled);
    vcltest::TLookupOrders tables;
    TDataSource source;
    source.SetDataSet(&tables.Orders);
    zt::TZVclDBGrid* grid = ShowGrid(&source, "GridLookup", styled, 180);
    TCustomForm* form = GetParentForm(grid);
    ASSERT_FALSE(HasFailure()) << "the form did not come to the front";
    grid->SetFocus();
    grid->SetCol(3);  // the indicator, NO, CITY_ID, CITY
    zt::TDBGridInplaceEdit* editor = OpenEditor(grid);
    ASSERT_NE(editor, nullptr) << "F2 opened no editor";

    // The button at the editor's right edge opens the list.
    ASSERT_TRUE(ClickEditorButton(editor));
    ASSERT_TRUE(Until([&] { return editor->ListVisible(); })) << "the button opened no list";
    zt::TDBLookupListBox* list = editor->DataList();
    ASSERT_TRUE(ShowsOnScreen(list->Handle()));
    EXPECT_EQ(list->ItemIndex(), 1) << "the current key's row";
    form->Update();
    list->Update();
    EXPECT_TRUE(SaveWindowToPng(form->Handle(), rtl::Utf8ToString(Png(styled ? "dbgrid-lookup-styled.png"
                                                                             : "dbgrid-lookup.png"))));
    EXPECT_TRUE(SaveWindowToPng(list->Handle(), rtl::Utf8ToString(Png(styled ? "dbgrid-lookup-list-styled.png"
                                                                             : "dbgrid-lookup-list.png"))));

    // A click on the first row chooses Bratislava.
    const rtl::TRect row = list->ItemRect(0);
    TPoint onRow(row.Left + 10, (row.Top + row.Bottom) / 2);
    ASSERT_TRUE(ClientToScreen(list->Handle(), onRow));
    ASSERT_TRUE(ClickAt(onRow));
    ASSERT_TRUE(Until([&] { return !editor->ListVisible(); })) << "the click left the list open";
    EXPECT_EQ(tables.CityId->AsInteger(), 10);
    EXPECT_EQ(tables.City->DisplayText(), u"Bratislava");

    // Alt+Down opens it again; Escape leaves the key; Down and Enter take
    // the next row.
    ASSERT_TRUE(Keys({"alt+Down"}));
    ASSERT_TRUE(Until([&] { return editor->ListVisible(); }));
    ASSERT_TRUE(Keys({"Down", "Escape"}));
    ASSERT_TRUE(Until([&] { return !editor->ListVisible(); }));
    EXPECT_EQ(tables.CityId->AsInteger(), 10);
    ASSERT_TRUE(Keys({"alt+Down"}));
    ASSERT_TRUE(Until([&] { return editor->ListVisible(); }));
    ASSERT_TRUE(Keys({"Down", "Return"}));
    ASSERT_TRUE(Until([&] { return !editor->ListVisible(); }));
    EXPECT_EQ(tables.CityId->AsInteger(), 20);
    rtl::FreeObject(form);
    Application->ProcessMessages();
  }
}

TEST_F(DBGridXcb, TheNestedColumnsButtonOpensAGridThatKeysMoveAndEscapeCloses) {
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    UseLook(styled);
    vcltest::TNestedOrders data(6);
    TDataSource source;
    source.SetDataSet(&data.Orders);
    const std::string caption = styled ? "GridNestedStyled" : "GridNested";
    zt::TZVclDBGrid* grid = ShowGrid(&source, "GridNested", styled, 180);
    TCustomForm* form = GetParentForm(grid);
    ASSERT_FALSE(HasFailure()) << "the form did not come to the front";
    grid->SetFocus();
    grid->SetCol(3);  // the indicator, NO, CUSTOMER, ITEMS

    // F2 opens the editor; a click on its button opens the popup grid.
    zt::TDBGridInplaceEdit* editor = OpenEditor(grid);
    ASSERT_NE(editor, nullptr) << "F2 opened no editor";
    ASSERT_EQ(editor->EditStyle(), zt::esEllipsis);
    ASSERT_TRUE(ClickEditorButton(editor));
    zt::TZVclCustomDBGrid* popup = nullptr;
    ASSERT_TRUE(Until([&] {
      for (Integer i = 0; i < grid->ComponentCount() && !popup; ++i)
        popup = dynamic_cast<zt::TZVclCustomDBGrid*>(grid->Components(i));
      return popup && popup->Parent() && popup->Parent()->Visible();
    })) << "the button opened no popup grid";
    auto* popupForm = dynamic_cast<TCustomDockForm*>(popup->Parent());
    ASSERT_NE(popupForm, nullptr);
    ASSERT_TRUE(ShowsOnScreen(popupForm->Handle()));
    const std::string popupCaption = caption + "Items";
    popupForm->SetCaption(rtl::Utf8ToString(popupCaption));
    ASSERT_TRUE(FocusWindow(popupCaption));
    ASSERT_TRUE(Until([&] { return popup->Focused(); }));
    // Every nested column shows whole: nothing to scroll sideways.
    Integer low = 0, high = 0;
    GetScrollRange(popup->Handle(), SB_HORZ, low, high);
    EXPECT_EQ(low, high);
    EXPECT_EQ(popup->CellRect(popup->ColCount() - 1, 0).Right, popup->ClientWidth());

    // The keys move through the nested records.
    ASSERT_TRUE(Keys({"Down", "Down", "Down"}));
    ASSERT_TRUE(Until([&] { return data.Items.RecNo() == 4; })) << "at record " << data.Items.RecNo();
    ASSERT_TRUE(Keys({"Up"}));
    ASSERT_TRUE(Until([&] { return data.Items.RecNo() == 3; }));
    // Its top-left corner drags the floating form along.
    const TPoint before(popupForm->Left(), popupForm->Top());
    const TPoint corner = popup->ClientToScreen(TPoint(popup->CellRect(0, 0).Left + 3, popup->CellRect(0, 0).Top + 3));
    const auto at = [](Integer v) { return std::to_string(v); };
    ASSERT_TRUE(Xdotool({"mousemove", at(corner.X), at(corner.Y), "mousedown", "1", "sleep", "0.2", "mousemove",
                         at(corner.X + 20), at(corner.Y + 10), "sleep", "0.2", "mousemove", at(corner.X + 60),
                         at(corner.Y + 30), "sleep", "0.2", "mouseup", "1"}));
    ASSERT_TRUE(Until([&] { return popupForm->Left() != before.X; })) << "the drag left the popup where it was";
    EXPECT_EQ(TPoint(popupForm->Left(), popupForm->Top()), TPoint(before.X + 60, before.Y + 30));
    ASSERT_TRUE(ShowsOnScreen(popupForm->Handle()));
    ASSERT_TRUE(FocusWindow(popupCaption));
    popupForm->Update();
    form->Update();
    EXPECT_TRUE(SaveWindowToPng(popupForm->Handle(), rtl::Utf8ToString(Png(styled ? "dbgrid-popup-styled.png"
                                                                                  : "dbgrid-popup.png"))));
    EXPECT_TRUE(SaveWindowToPng(form->Handle(), rtl::Utf8ToString(Png(styled ? "dbgrid-popup-owner-styled.png"
                                                                             : "dbgrid-popup-owner.png"))));

    // Escape closes it.
    ASSERT_TRUE(Keys({"Escape"}));
    ASSERT_TRUE(Until([&] { return !popupForm->Visible(); })) << "Escape left the popup open";

    // Back in the grid, Ctrl+Enter in the editor shows the same one again.
    ASSERT_TRUE(FocusWindow(caption));
    grid->SetFocus();
    ASSERT_TRUE(Keys({"F2"}));
    ASSERT_TRUE(Until([&] { return grid->EditorMode() && editor->Focused(); }));
    ASSERT_TRUE(Keys({"ctrl+Return"}));
    ASSERT_TRUE(Until([&] { return popupForm->Visible(); })) << "Ctrl+Enter showed no popup";
    ASSERT_TRUE(ShowsOnScreen(popupForm->Handle()));
    Integer popups = 0;
    for (Integer i = 0; i < grid->ComponentCount(); ++i)
      if (dynamic_cast<zt::TZVclCustomDBGrid*>(grid->Components(i))) ++popups;
    EXPECT_EQ(popups, 1);

    // The window's close request (the close button of a desktop's frame)
    // closes it too.
    ASSERT_TRUE(Xdotool({"search", "--sync", "--onlyvisible", "--name", popupCaption, "windowclose"}));
    ASSERT_TRUE(Until([&] { return !popupForm->Visible(); })) << "the close request left the popup open";
    rtl::FreeObject(form);
    Application->ProcessMessages();
  }
}

// On a Slovak keyboard the characters of AltGr's level reach the grid's
// editor and the record: AltGr+A selects nothing, AltGr+X and AltGr+C cut
// and copy nothing, whatever Ctrl and Alt they hold.
TEST_F(DBGridXcb, AltGrTypesTheThirdLevelOfTheKeyboardIntoTheCellEditor) {
  if (!CanChangeLayout()) GTEST_SKIP() << "setxkbmap or xkbcomp is not installed";
  ASSERT_TRUE(UseSlovakLayout());
  auto data = vcltest::MakeNumbered(3);
  TDataSource source;
  source.SetDataSet(data.get());
  zt::TZVclDBGrid* grid = ShowGrid(&source, "GridAltGr", false, 200);
  TCustomForm* form = GetParentForm(grid);
  ASSERT_FALSE(HasFailure()) << "the form did not come to the front";
  grid->SetSelectedIndex(1);
  Clipboard()->SetAsText(u"schránka");
  zt::TDBGridInplaceEdit* editor = OpenEditor(grid);
  ASSERT_TRUE(editor);
  ASSERT_TRUE(Keys({"End", "ISO_Level3_Shift+v", "ISO_Level3_Shift+e", "ISO_Level3_Shift+f", "ISO_Level3_Shift+g",
                    "ISO_Level3_Shift+k", "ISO_Level3_Shift+a", "ISO_Level3_Shift+x", "ISO_Level3_Shift+c",
                    "ISO_Level3_Shift", "z", "Return"}));
  ASSERT_TRUE(Until([&] { return data->FieldByName(u"NAME")->AsString() != u"Name 1"; }))
      << rtl::StringToUtf8(editor->Text());
  EXPECT_EQ(rtl::StringToUtf8(data->FieldByName(u"NAME")->AsString()), "Name 1@€[]ł~#&z");
  EXPECT_EQ(rtl::StringToUtf8(Clipboard()->AsText()), "schránka") << "nothing was cut or copied";
  rtl::FreeObject(form);
  Application->ProcessMessages();
}

// Enter in the cell editor writes the typed cell and stays the grid's, as
// when the grid itself has the focus: the form's default button never acts
// past a cell the record has not taken, whether the editor is always shown
// or opened by F2, plain or behind an edit mask.
TEST_F(DBGridXcb, EnterInTheCellEditorWritesTheCellAndLeavesTheDefaultButtonAlone) {
  struct TClicks {
    Integer Count = 0;
    void Click(rtl::TObject*) { ++Count; }
  };
  struct TCase {
    const char* Name;
    bool AlwaysShown;
    const char16_t* Mask;
    const char* Stored;  // a mask's places are typed over
  };
  const TCase cases[] = {
      {"opened by F2", false, u"", "xyzName 1"},
      {"always shown", true, u"", "xyzName 1"},
      {"opened by F2, masked", false, u"cccccccccc;0;_", "xyze 1"},
      {"always shown, masked", true, u"cccccccccc;0;_", "xyze 1"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto data = vcltest::MakeNumbered(3);
    data->FieldByName(u"NAME")->SetEditMask(c.Mask);
    TDataSource source;
    source.SetDataSet(data.get());
    zt::TZVclDBGrid* grid = ShowGrid(&source, "GridEnter", false, 150);
    TCustomForm* form = GetParentForm(grid);
    ASSERT_FALSE(HasFailure()) << "the form did not come to the front";
    TClicks clicks;
    auto* ok = rtl::NewObject<TButton>(form);
    ok->SetParent(form);
    ok->SetBounds(8, 164, 80, 25);
    ok->SetCaption(u"OK");
    ok->SetDefault(true);
    ok->OnClick = rtl::MethodOf<&TClicks::Click>(&clicks);
    if (c.AlwaysShown) grid->SetDBOptions(grid->DBOptions() + zt::TDBGridOptions{zt::dgAlwaysShowEditor});
    grid->SetSelectedIndex(1);
    grid->SetFocus();
    zt::TDBGridInplaceEdit* editor = OpenEditor(grid);
    ASSERT_TRUE(editor);
    ASSERT_TRUE(Keys({"Home", "x", "y", "z", "Return"}));
    EXPECT_TRUE(Until([&] { return data->FieldByName(u"NAME")->AsString() != u"Name 1"; }))
        << rtl::StringToUtf8(editor->Text());
    EXPECT_EQ(rtl::StringToUtf8(data->FieldByName(u"NAME")->AsString()), c.Stored);
    EXPECT_EQ(clicks.Count, 0) << "Enter pressed the default button";
    rtl::FreeObject(form);
    Application->ProcessMessages();
  }
}


// Under an edit mask the cell writes only what the mask takes: a required
// place emptied (Home, Delete) and then Down is named and nothing is
// posted, and Esc takes the row back; a value written without the mask's
// literals, typed over in one place, keeps every other character. Drawn
// as PNG in both looks.
TEST_F(DBGridXcb, AMaskedCellWritesOnlyWhatTheMaskTakes) {
  struct TCase {
    const char* Name;
    const char16_t* Mask;
    const char16_t* Start;
    std::vector<std::string> Keys;  // after F2
    const char16_t* Stored;         // after the keys
    size_t Errors;
  };
  const TCase cases[] = {
      {"refused", u"000-000;0;_", u"123456", {"Home", "Delete", "Down"}, u"123456", 1},
      {"no-literals", u"999-999;1;_", u"123456", {"Home", "9", "Down"}, u"923-456", 0},
  };
  for (const bool styled : {false, true}) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + (styled ? ", Kestrix" : ", system"));
      UseLook(styled);
      auto data = vcltest::MakeNumbered(3);
      data->First();
      data->Edit();
      data->FieldByName(u"NAME")->SetAsString(c.Start);
      data->Post();
      data->FieldByName(u"NAME")->SetEditMask(c.Mask);
      TDataSource source;
      source.SetDataSet(data.get());
      std::vector<String> errors;
      struct TCatcher {
        std::vector<String>* Errors;
        void Handle(rtl::TObject*, const rtl::Exception& e) { Errors->push_back(e.Message()); }
      } catcher{&errors};
      Application->OnException = rtl::MethodOf<&TCatcher::Handle>(&catcher);
      zt::TZVclDBGrid* grid = ShowGrid(&source, std::string("GridMask") + c.Name, styled, 150);
      TCustomForm* form = GetParentForm(grid);
      ASSERT_FALSE(HasFailure()) << "the form did not come to the front";
      grid->SetSelectedIndex(1);
      grid->SetFocus();
      zt::TDBGridInplaceEdit* editor = OpenEditor(grid);
      ASSERT_TRUE(editor);
      ASSERT_TRUE(Keys(c.Keys));
      if (c.Errors) ASSERT_TRUE(Until([&] { return !errors.empty(); }));
      else ASSERT_TRUE(Until([&] { return data->State() == dsBrowse && data->RecNo() == 2; }));
      form->Update();
      Application->ProcessMessages();
      EXPECT_TRUE(SaveWindowToPng(form->Handle(), rtl::Utf8ToString(Png(std::string("dbgrid-mask-") + c.Name +
                                                                         (styled ? "-styled.png" : ".png")))));
      EXPECT_EQ(errors.size(), c.Errors);
      if (c.Errors) {
        EXPECT_EQ(data->RecNo(), 1) << "the row moved on";
        ASSERT_TRUE(Keys({"Escape"}));
        Until([&] { return data->State() == dsBrowse; });
      }
      data->First();
      EXPECT_EQ(rtl::StringToUtf8(data->FieldByName(u"NAME")->AsString()), rtl::StringToUtf8(c.Stored));
      Application->OnException = nullptr;
      rtl::FreeObject(form);
      Application->ProcessMessages();
    }
  }
}

}  // namespace
