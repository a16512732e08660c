// The multi grid over 100,000 payments in two layouts (odd records on two
// lines, even ones on one) on a real X11 display (Xvfb of the test's own),
// driven with xdotool as a person would, in the system look and in the
// framework's style: a click on a row, the layout switched by moving
// between an odd and an even record, the lines switched with Ctrl+Space,
// a date edited through the calendar, a Boolean flipped with Space, a firm
// taken from the suggestions of its roll column, rows
// marked with Shift+Down and Insert, copied with Ctrl+C and deleted with
// Alt+Delete after the message box's question, answered No with Enter and
// then Yes with Shift+Tab and Space. A roll column of firms (over the host
// stand-in's roll) takes a suggestion: part of a name typed, the list
// shown after the pause, Down and Enter. A lookup column's list drops down
// from its button and with Alt+Down and takes a click, Down and Enter, or
// nothing on Escape. The pictures go to the test output folder. Skipped,
// with the reason, without Xvfb or xdotool.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "HostRollTesting.h"
#include "HostTesting.h"
#include "base/lib/cmpl/RollComboEditTestSupport.h"
#include "base/lib/cmpl/uZtMemoryData.h"
#include "base/lib/cmpl/uZtRollComboEditPopup.h"
#include "base/lib/mgrid/MultiGridTestSupport.h"
#include "base/lib/mgrid/uZtInplaceEdit.h"
#include "base/lib/mgrid/uZtMultiGrid.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclClipboard.h"
#include "platform/vcl/VclComCtrls.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclStdCtrls.h"
#include "platform/vcl/VclWindows.h"
#include "platform/vcl/VclXvfbSupport.h"
#include "zt/zcl/ZclXvfbFormSupport.h"
#include "zt/zcl/uZCLMessageBoxForm.h"
#include "zt/zrl/uFunc.h"

namespace {

using namespace zt;
using namespace zt::mg;

struct TMgXcbUser : rtl::TObject {
  host::THost* Host = nullptr;
  IPtr<IZtContext> Context(rtl::TObject*) { return Host->UserContext(); }
};

// The host stand-in with its roll of firms, its suggestions shown after a
// short pause, and its user.
struct TMgXcbFirms {
  host::testing::THostFixtureBase Fixture;
  TMgXcbUser User;
  static constexpr Integer Delay = 300;
  // False when the pause could not be set.
  bool Load(const char* config) {
    host::testing::LoadFirmsRoll(Fixture.Host());
    User.Host = &Fixture.Host();
    return rolledittest::UseWhispererDelay(Fixture.Context(), Delay, config) == Delay;
  }
};

struct TMgXcbLayouts : rtl::TObject {
  vcl::TDataSet* Data = nullptr;
  // Even records on one line (layout 1), odd ones on two (layout 0).
  void Layout(rtl::TObject*, Integer& layout) {
    if (Data && !Data->IsEmpty()) layout = Data->FieldByName(u"CISLO")->AsInteger() % 2 == 0 ? 1 : 0;
  }
};

// xdotool's words for keys on a message box. The box takes the keyboard
// when it shows, so the keys go where the display's focus is: searching
// the box by its caption may find the one just closed (a question asked
// again has the same caption), and keys sent to a window of its own hit a
// window gone with the key that closes it.
std::vector<std::string> ZtMgXcbKeysOnBox(const std::vector<std::string>& keys) {
  std::vector<std::string> args = {"key", "--delay", "150"};
  args.insert(args.end(), keys.begin(), keys.end());
  return args;
}

class ZtMultiGridXcb : public zcltest::StyledX11Test {
 protected:
  // Shows the form, waits until it is on screen with the keyboard and
  // gives the grid the focus. The display gives the window the keyboard
  // before the program hears of it: a key pressed before the form took
  // the activation (on a busy machine, much later) would be followed by
  // the activation's own focus, which closes an editor the key opened.
  bool ShowGrid(vcl::TForm* form, TZtMultiGrid* grid, const std::string& title) {
    form->Show();
    if (!FocusWindow(title) || !ShowsOnScreen(form->Handle())) return false;
    if (!vcl::Application->ProcessMessagesUntil([&] { return vcltest::ShownWithKeyboard(form->Handle()); }, 20000))
      return false;
    grid->SetFocus();
    return vcl::Application->ProcessMessagesUntil([&] { return grid->Focused(); }, 20000);
  }
  // Clicks the middle of the editor's button.
  bool ClickEditorButton(TZtInplaceEdit* edit) {
    const TRect button = edit->Button()->Glyph()->BoundsRect();
    std::vector<std::string> press = To(edit, TPoint(button.Left + button.Width() / 2, button.Top + button.Height() / 2));
    press.insert(press.end(), {"click", "1"});
    return Xdotool(press);
  }
  // Saves what the screen shows of the form and of a popup window of its
  // own (over the desktop) as one picture.
  bool SaveWithPopup(vcl::TForm* form, vcl::HWND popup, const std::string& name) {
    vcl::Application->ProcessMessages();
    form->Update();
    vcl::TRect shot = vcl::GetSurfaceRect(form->Handle());
    rtl::UnionRect(shot, shot, vcl::GetSurfaceRect(popup));
    return vcl::SaveScreenToPng(shot, rtl::Utf8ToString(Png(name)));
  }
};

TEST_F(ZtMultiGridXcb, EditSelectCopyAndDeleteAsAPersonWould) {
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    UseLook(styled);
    TMgXcbFirms firms;
    ASSERT_TRUE(firms.Load("mgrid-xcb-big-ZANTOR.CFG"));
    TMgXcbLayouts layouts;
    mgtest::TMgForm f(100000, true, true);
    TZtMultiGrid* g = f.Grid;
    layouts.Data = f.Data.get();
    g->OnLayoutIndexNeeded = rtl::MethodOf<&TMgXcbLayouts::Layout>(&layouts);
    // The firm's roll comes from the host stand-in's user; the grid's user
    // holds the right to copy lists.
    f.Firm->Session = [&] { return firms.User.Context(nullptr); };
    mgtest::TMgRights rights(true);
    g->OnGetContext = rtl::MethodOf<&mgtest::TMgRights::Context>(&rights);
    f.Firm->SetClassGuid(host::testing::FirmsRollClass);
    f.Firm->SetTextField(u"CODE");
    const std::string title = styled ? "MultiGridStyled" : "MultiGrid";
    f.Form->SetCaption(rtl::Utf8ToString(title));
    f.Form->SetBounds(40, 40, 660, 460);
    g->SetBounds(10, 10, 630, 400);
    g->RepaintGrid();
    ASSERT_TRUE(FocusWindow(title));
    ASSERT_TRUE(ShowsOnScreen(f.Form->Handle()));
    g->SetFocus();
    const auto until = [&](auto condition, rtl::Cardinal ms = 10000) {
      return vcl::Application->ProcessMessagesUntil(condition, ms);
    };

    // A click on the third row makes record 3 current.
    const TRect row3 = g->GetCellsRect(g->ScreenRowOf(2));
    std::vector<std::string> click = To(g, TPoint(row3.Left + 20, row3.Top + 8));
    click.insert(click.end(), {"click", "1"});
    ASSERT_TRUE(Xdotool(click));
    ASSERT_TRUE(until([&] { return f.Current() == 3; })) << "the click left record " << f.Current();
    EXPECT_EQ(g->ActiveLayout(), 0) << "an odd record shows in the two-line layout";

    // Ctrl+Space shows line 0 only, and again all lines.
    const Integer fullHeight = g->RowHeight();
    ASSERT_TRUE(Keys({"ctrl+space"}));
    ASSERT_TRUE(until([&] { return g->VisibleLine() == 0; }));
    EXPECT_LT(g->RowHeight(), fullHeight);
    ASSERT_TRUE(Keys({"ctrl+space"}));
    ASSERT_TRUE(until([&] { return g->VisibleLine() == -1 && g->RowHeight() == fullHeight; }));

    // F2 edits; Tab to the date (line 1 of an odd record), its button opens
    // the calendar, Right moves a day on and Enter takes it.
    ASSERT_TRUE(Keys({"F2"}));
    ASSERT_TRUE(until([&] { return g->EditMode() && g->InplaceEdit() && g->InplaceEdit()->IsVisible(); }));
    ASSERT_TRUE(Keys({"Tab", "Tab", "Tab"}));
    ASSERT_TRUE(until([&] { return g->SelectedColumn() == f.Date; })) << "Tab did not reach the date";
    const double before = f.Data->FieldByName(u"DATUM")->AsDateTime();
    TZtInplaceEdit* edit = g->InplaceEdit();
    ASSERT_TRUE(ClickEditorButton(edit));
    ASSERT_TRUE(until([&] { return f.Date->PopupVisible(); })) << "the calendar did not drop down";
    const vcl::HWND calendar = f.Date->PopupWindow()->Handle();
    ASSERT_TRUE(ShowsOnScreen(calendar));
    EXPECT_TRUE(SaveWithPopup(f.Form, calendar, "multigrid-calendar" + Look(styled)));
    ASSERT_TRUE(Keys({"Right", "Return"}));
    ASSERT_TRUE(until([&] { return !f.Date->PopupVisible(); }));
    EXPECT_DOUBLE_EQ(f.Data->FieldByName(u"DATUM")->AsDateTime(), before + 1);

    // Tab to the paid flag; Space flips it.
    const bool paid = f.Data->FieldByName(u"ZAPLATENE")->AsBoolean();
    ASSERT_TRUE(Keys({"Tab"}));
    ASSERT_TRUE(until([&] { return g->SelectedColumn() == f.Paid; }));
    ASSERT_TRUE(Keys({"space"}));
    ASSERT_TRUE(until([&] { return f.Data->FieldByName(u"ZAPLATENE")->AsBoolean() != paid; }));

    // Tab to the firm (ALFA); part of a name typed: ALFA by its code and
    // GAMA by its name (Alžbeta Gama) show after the pause; Down and Enter
    // take GAMA. Down then posts the record.
    ASSERT_TRUE(Keys({"Tab"}));
    ASSERT_TRUE(until([&] { return g->SelectedColumn() == f.Firm && g->InplaceEdit()->IsVisible(); }))
        << "Tab did not reach the firm";
    TZtInplaceEdit* firm = g->InplaceEdit();
    EXPECT_EQ(rtl::StringToUtf8(firm->Text()), "ALFA");
    ASSERT_TRUE(Keys({"ctrl+a"}));
    ASSERT_TRUE(Xdotool({"type", "--delay", "120", "al"}));
    ASSERT_TRUE(until([&] { return firm->SuggestionsShown(); })) << "no suggestions";
    EXPECT_EQ(firm->SuggestionCount(), 2);
    const vcl::HWND popup = firm->SuggestionPopup()->Handle();
    ASSERT_TRUE(ShowsOnScreen(popup));
    EXPECT_TRUE(SaveWithPopup(f.Form, popup, "multigrid-firm-suggestions" + Look(styled)));
    ASSERT_TRUE(Keys({"Down", "Return"}));
    ASSERT_TRUE(until([&] { return f.Data->FieldByName(u"FIRMA")->AsString() == u"0000000601"; }))
        << rtl::StringToUtf8(f.Data->FieldByName(u"FIRMA")->AsString());
    EXPECT_FALSE(firm->SuggestionsShown());
    EXPECT_EQ(rtl::StringToUtf8(firm->Text()), "GAMA");
    EXPECT_EQ(f.Current(), 3) << "Enter on the suggestions moved the record";
    ASSERT_TRUE(Keys({"Down"}));
    ASSERT_TRUE(until([&] { return f.Current() == 4 && f.Data->State() == vcl::dsBrowse; }));
    EXPECT_EQ(rtl::StringToUtf8(f.Data->FieldByName(u"FIRMA")->AsString()), "0000000101");
    ASSERT_TRUE(Keys({"Escape"}));
    ASSERT_TRUE(until([&] { return !g->EditMode(); }));
    // The record moved to switches the layout: an even one shows on one
    // line, and Up switches back to the two lines of the odd one, which
    // kept the date, the flag and the firm.
    EXPECT_EQ(g->ActiveLayout(), 1);
    ASSERT_TRUE(Keys({"Up"}));
    ASSERT_TRUE(until([&] { return f.Current() == 3; }));
    EXPECT_EQ(g->ActiveLayout(), 0);
    EXPECT_DOUBLE_EQ(f.Data->FieldByName(u"DATUM")->AsDateTime(), before + 1);
    EXPECT_NE(f.Data->FieldByName(u"ZAPLATENE")->AsBoolean(), paid);
    EXPECT_EQ(rtl::StringToUtf8(f.Data->FieldByName(u"FIRMA")->AsString()), "0000000601");
    ASSERT_TRUE(Keys({"Down"}));
    ASSERT_TRUE(until([&] { return f.Current() == 4; }));
    EXPECT_EQ(g->ActiveLayout(), 1);

    // Shift+Down twice and Insert: four marked rows, copied with Ctrl+C.
    ASSERT_TRUE(Keys({"shift+Down", "shift+Down"}));
    ASSERT_TRUE(until([&] { return g->SelectedRows()->Count() == 3; })) << g->SelectedRows()->Count();
    ASSERT_TRUE(Keys({"Down", "Insert"}));
    ASSERT_TRUE(until([&] { return g->SelectedRows()->Count() == 4; })) << g->SelectedRows()->Count();
    vcl::Application->ProcessMessages();
    f.Form->Update();
    EXPECT_TRUE(vcl::SaveWindowToPng(f.Form->Handle(), rtl::Utf8ToString(Png(styled ? "multigrid-styled.png" : "multigrid.png"))));
    ASSERT_TRUE(Keys({"ctrl+c"}));
    ASSERT_TRUE(until([&] {
      const std::string t = rtl::StringToUtf8(vcl::Clipboard()->AsText());
      return std::count(t.begin(), t.end(), '\n') == 5;
    })) << rtl::StringToUtf8(vcl::Clipboard()->AsText());
    const std::string copied = rtl::StringToUtf8(vcl::Clipboard()->AsText());
    EXPECT_EQ(copied.substr(0, copied.find('\r')), "Číslo\tNázov\tSuma\tDátum\tZaplatené\tFirma");
    ASSERT_TRUE(until([&] { return g->Focused(); }, 20000)) << "the keyboard did not come back after the copy";

    // Alt+Delete asks in the framework's message box. Enter takes its
    // default, No, and nothing goes; asked again, Shift+Tab and Space
    // answer Yes and the four rows go. The result window and the count
    // that follow are answered by the hooks.
    std::vector<std::string> asked;
    std::vector<Integer> answers;
    ZtSetMessageBoxHook([&](const TZtMessageBoxRequest& r) {
      asked.push_back(rtl::StringToUtf8(r.Text));
      if (r.Type != mdWarning) return Integer(vcl::mrOk);
      answers.push_back(ZCLMessageBox::Show(r.Caption, r.Text, r.Type, r.Buttons, r.Default, r.Params, r.WithBeep,
                                            r.ParentForm, r.HelpContext));
      return answers.back();
    });
    ZtSetShowModalHook([](TObject*, TObject*) { return Integer(vcl::mrOk); });
    bool answered = false, saved = false;
    {
      TModalFormDriver<TZCLMessageBoxForm> driver(
          this, Png(styled ? "multigrid-delete-question-styled.png" : "multigrid-delete-question.png"),
          [](TZCLMessageBoxForm*) { return ZtMgXcbKeysOnBox({"Return"}); });
      ASSERT_TRUE(Keys({"alt+Delete"}));
      answered = until([&] { return answers.size() == 1; }, 20000);
      EXPECT_TRUE(driver.Finished());
      saved = driver.Saved();
    }
    EXPECT_TRUE(answered) << "the question was not answered";
    EXPECT_TRUE(saved);
    EXPECT_EQ(answers, std::vector<Integer>{Integer(vcl::mrNo)});
    EXPECT_EQ(f.Data->RecordCount(), 100000);
    EXPECT_EQ(g->SelectedRows()->Count(), 4);
    ASSERT_TRUE(until([&] { return g->Focused(); }, 20000)) << "the keyboard did not come back after the question";
    // The closed box's window is gone before the next one is searched for.
    ASSERT_TRUE(until([&] {
      for (Integer i = 0; i < vcl::Screen->CustomFormCount(); ++i)
        if (dynamic_cast<TZCLMessageBoxForm*>(vcl::Screen->CustomForms(i))) return false;
      return true;
    }, 20000));
    bool deleted = false;
    {
      TModalFormDriver<TZCLMessageBoxForm> driver(
          this, Png("multigrid-delete-yes" + Look(styled)),
          [](TZCLMessageBoxForm*) { return ZtMgXcbKeysOnBox({"shift+Tab", "space"}); });
      ASSERT_TRUE(Keys({"alt+Delete"}));
      deleted = until([&] { return f.Data->RecordCount() == 100000 - 4; }, 20000);
      EXPECT_TRUE(driver.Finished());
    }
    ZtSetMessageBoxHook(nullptr);
    ZtSetShowModalHook(nullptr);
    ASSERT_TRUE(deleted) << answers.size();
    EXPECT_EQ(answers.back(), Integer(vcl::mrYes));
    ASSERT_EQ(asked.size(), 4u) << ::testing::PrintToString(asked) << ::testing::PrintToString(answers);
    EXPECT_EQ(asked[1], asked[0]);
    EXPECT_EQ(asked[2], "Počet zmazaných záznamov: 4");
    EXPECT_EQ(asked[0], "Naozaj chcete vymazať 4 označené záznamy?");
    EXPECT_EQ(asked.back(), "Boli vymazané 4 záznamy.");
    EXPECT_EQ(g->SelectedRows()->Count(), 0);
    vcl::Application->ProcessMessages();
    f.Form->Update();
    EXPECT_TRUE(vcl::SaveWindowToPng(f.Form->Handle(),
                                     rtl::Utf8ToString(Png(styled ? "multigrid-deleted-styled.png" : "multigrid-deleted.png"))));
  }
}

// A form of its own title with a multi grid over two records: their number
// (CISLO, shown in the grid's first column) and one more field that the
// test's own column shows.
struct TMgXcbTwoRecords {
  TZtMemoryDataset Data;
  vcl::TDataSource Source;
  vcl::TForm* Form = nullptr;
  TZtMultiGrid* Grid = nullptr;
  TMgXcbTwoRecords(const std::string& title, const char16_t* field, vcl::TFieldType type, Integer size,
                   const rtl::Variant& first, const rtl::Variant& second, Integer height) {
    Data.FieldDefs()->Add(u"CISLO", vcl::ftInteger);
    Data.FieldDefs()->Add(field, type, size);
    Data.Open();
    Data.AppendRecord({rtl::Variant(1), first});
    Data.AppendRecord({rtl::Variant(2), second});
    Data.First();
    Source.SetDataSet(&Data);
    Form = rtl::NewObject<vcl::TForm>(nullptr);
    Form->SetCaption(rtl::Utf8ToString(title));
    Form->SetBounds(60, 60, 420, height);
    Grid = new TZtMultiGrid(Form);
    Grid->SetParent(Form);
    Grid->SetBounds(10, 10, 390, height - 60);
    auto* number = new TZtMultiGridColumn(Form);
    number->SetName(u"colNumber");
    number->SetFieldName(u"CISLO");
    number->SetCaption(u"Číslo");
    number->SetWidth(60);
    Grid->AddColumn(number);
  }
  ~TMgXcbTwoRecords() { rtl::FreeObject(Form); }
  TMgXcbTwoRecords(const TMgXcbTwoRecords&) = delete;
  TMgXcbTwoRecords& operator=(const TMgXcbTwoRecords&) = delete;
  // The test's column, after the number.
  template <class C>
  C* Add(const char16_t* name, const char16_t* field, const char16_t* caption, Integer width) {
    auto* c = new C(Form);
    c->SetName(name);
    c->SetFieldName(field);
    c->SetCaption(caption);
    c->SetOrder(1);
    c->SetWidth(width);
    return c;
  }
};

TEST_F(ZtMultiGridXcb, ARollColumnTakesASuggestion) {
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    UseLook(styled);
    TMgXcbFirms firms;
    ASSERT_TRUE(firms.Load("mgrid-xcb-ZANTOR.CFG"));

    const std::string title = styled ? "FirmyStyled" : "Firmy";
    TMgXcbTwoRecords t(title, u"FIRMA", vcl::ftString, 10, rtl::Variant(u"0000000101"), rtl::Variant(u"0000000201"),
                       260);
    TZtMemoryDataset& data = t.Data;
    vcl::TForm* form = t.Form;
    TZtMultiGrid* g = t.Grid;
    g->OnGetContext = rtl::MethodOf<&TMgXcbUser::Context>(&firms.User);
    auto* firm = t.Add<TZtMultiGridRollColumn>(u"colFirm", u"FIRMA", u"Firma", 160);
    firm->SetClassGuid(host::testing::FirmsRollClass);
    firm->SetTextField(u"CODE");
    g->AddColumn(firm);
    g->SetDataSource(&t.Source);
    ASSERT_TRUE(ShowGrid(form, g, title));
    const auto until = [&](auto condition, rtl::Cardinal ms = 10000) {
      return vcl::Application->ProcessMessagesUntil(condition, ms);
    };

    // F2 and Tab to the firm, each key once the one before took effect;
    // part of a name typed: ALFA by its code and GAMA by its name
    // (Alžbeta Gama) show after the pause.
    ASSERT_TRUE(Keys({"F2"}));
    ASSERT_TRUE(until([&] { return g->InplaceEdit() && g->InplaceEdit()->IsVisible(); }, 20000)) << "F2 opened no editor";
    ASSERT_TRUE(Keys({"Tab"}));
    ASSERT_TRUE(until([&] { return g->SelectedColumn() == firm && g->InplaceEdit()->IsVisible(); }, 20000));
    TZtInplaceEdit* edit = g->InplaceEdit();
    EXPECT_EQ(rtl::StringToUtf8(edit->Text()), "ALFA");
    // The editor's button shows its arrow in both looks: the glyph's
    // square holds more than the one colour of an empty background.
    vcl::TControl* glyph = edit->Button()->Glyph();
    EXPECT_TRUE(glyph->Visible() && glyph->Width() > 0 && glyph->Height() > 0);
    const auto arrowDrawn = [&] {
      form->Update();
      const vcl::TColor corner = DrawnColor(form->Handle(), glyph->ClientToScreen(TPoint(0, 0)));
      for (Integer y = 0; y < glyph->Height(); ++y)
        for (Integer x = 0; x < glyph->Width(); ++x)
          if (DrawnColor(form->Handle(), glyph->ClientToScreen(TPoint(x, y))) != corner) return true;
      return false;
    };
    EXPECT_TRUE(until(arrowDrawn, 3000)) << "the roll editor's button is blank";
    ASSERT_TRUE(Keys({"ctrl+a"}));
    ASSERT_TRUE(Xdotool({"type", "--delay", "120", "al"}));
    ASSERT_TRUE(until([&] { return edit->SuggestionsShown(); })) << "no suggestions";
    EXPECT_EQ(edit->SuggestionCount(), 2);
    vcl::HWND popup = edit->SuggestionPopup()->Handle();
    ASSERT_TRUE(ShowsOnScreen(popup));
    EXPECT_TRUE(SaveWithPopup(form, popup, "multigrid-roll-suggestions" + Look(styled)));

    // Down and Enter take GAMA; Down then posts and moves on.
    ASSERT_TRUE(Keys({"Down", "Return"}));
    ASSERT_TRUE(until([&] { return data.FieldByName(u"FIRMA")->AsString() == u"0000000601"; }))
        << rtl::StringToUtf8(data.FieldByName(u"FIRMA")->AsString());
    EXPECT_FALSE(edit->SuggestionsShown());
    EXPECT_EQ(rtl::StringToUtf8(edit->Text()), "GAMA");
    ASSERT_TRUE(Keys({"Down"}));
    ASSERT_TRUE(until([&] { return data.FieldByName(u"CISLO")->AsInteger() == 2 && data.State() == vcl::dsBrowse; }));
    vcl::Application->ProcessMessages();
    form->Update();
    EXPECT_TRUE(vcl::SaveWindowToPng(form->Handle(), rtl::Utf8ToString(Png("multigrid-roll" + Look(styled)))));
    data.First();
    EXPECT_EQ(rtl::StringToUtf8(data.FieldByName(u"FIRMA")->AsString()), "0000000601");
  }
}

TEST_F(ZtMultiGridXcb, ALookupColumnsListDropsDownAndTakesAChoice) {
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    UseLook(styled);
    const std::string title = styled ? "DruhyStyled" : "Druhy";
    TMgXcbTwoRecords t(title, u"DRUH", vcl::ftInteger, 0, rtl::Variant(1), rtl::Variant(9), 300);
    TZtMemoryDataset& data = t.Data;
    vcl::TForm* form = t.Form;
    TZtMultiGrid* g = t.Grid;
    // Nine kinds of payment: seven rows drop down.
    auto* kind = t.Add<TZtMultiGridLookupColumn>(u"colKind", u"DRUH", u"Druh platby", 150);
    rtl::TStringList values;
    for (const char16_t* line : {u"Hotovosť=1", u"Prevod=2", u"Karta=3", u"Šek=4", u"Inkaso=5", u"Zápočet=6",
                                 u"Dobropis=7", u"Záloha=8", u"Iné=9"})
      values.Add(line);
    g->AddColumn(kind);
    g->SetDataSource(&t.Source);
    kind->SetValues(&values);
    ASSERT_TRUE(ShowGrid(form, g, title));
    const auto until = [&](auto condition, rtl::Cardinal ms = 10000) {
      return vcl::Application->ProcessMessagesUntil(condition, ms);
    };
    const auto stored = [&] { return data.FieldByName(u"DRUH")->AsInteger(); };

    // F2 and Tab to the kind; its button drops the list down.
    ASSERT_TRUE(Keys({"F2", "Tab"}));
    ASSERT_TRUE(until([&] { return g->SelectedColumn() == kind && g->InplaceEdit()->IsVisible(); }));
    TZtInplaceEdit* edit = g->InplaceEdit();
    EXPECT_EQ(edit->EditStyle(), esPickList);
    EXPECT_EQ(rtl::StringToUtf8(edit->Text()), "Hotovosť");
    ASSERT_TRUE(ClickEditorButton(edit));
    ASSERT_TRUE(until([&] { return edit->ListVisible(); })) << "the button did not drop the list down";
    TZtPopupListbox* list = edit->PickListBox();
    EXPECT_EQ(list->Count(), 9);
    EXPECT_EQ(list->ClientHeight() / list->ItemHeight(), 7);
    EXPECT_EQ(list->ItemIndex(), 0) << "the list stands on the shown value";
    ASSERT_TRUE(ShowsOnScreen(list->Handle()));
    EXPECT_TRUE(SaveWithPopup(form, list->Handle(), "multigrid-lookup-list" + Look(styled)));

    // A click on Karta takes it.
    const TRect karta = list->ItemRect(2);
    std::vector<std::string> pick = To(list, TPoint(karta.Left + 12, karta.Top + karta.Height() / 2));
    pick.insert(pick.end(), {"click", "1"});
    ASSERT_TRUE(Xdotool(pick));
    ASSERT_TRUE(until([&] { return !edit->ListVisible() && stored() == 3; }))
        << stored() << " list " << edit->ListVisible() << " index " << list->ItemIndex() << " text "
        << rtl::StringToUtf8(edit->Text()) << " state " << int(data.State());
    EXPECT_EQ(rtl::StringToUtf8(edit->Text()), "Karta");

    // Alt+Down drops it down again; Down twice and Enter take Inkaso.
    ASSERT_TRUE(Keys({"alt+Down"}));
    ASSERT_TRUE(until([&] { return edit->ListVisible(); })) << "Alt+Down did not drop the list down";
    EXPECT_EQ(list->ItemIndex(), 2);
    ASSERT_TRUE(Keys({"Down", "Down", "Return"}));
    ASSERT_TRUE(until([&] { return !edit->ListVisible() && stored() == 5; })) << stored();
    EXPECT_EQ(rtl::StringToUtf8(edit->Text()), "Inkaso");
    EXPECT_EQ(data.FieldByName(u"CISLO")->AsInteger(), 1) << "Down walked the list, not the records";

    // Escape closes the list and takes nothing; the editor stays.
    ASSERT_TRUE(Keys({"alt+Down"}));
    ASSERT_TRUE(until([&] { return edit->ListVisible(); }));
    ASSERT_TRUE(Keys({"Down", "Escape"}));
    ASSERT_TRUE(until([&] { return !edit->ListVisible(); }));
    EXPECT_EQ(stored(), 5);
    EXPECT_EQ(rtl::StringToUtf8(edit->Text()), "Inkaso");
    EXPECT_TRUE(g->EditMode());
    vcl::Application->ProcessMessages();
    form->Update();
    EXPECT_TRUE(vcl::SaveWindowToPng(form->Handle(), rtl::Utf8ToString(Png("multigrid-lookup" + Look(styled)))));

    // Down posts the record and moves on; the next record shows its name.
    ASSERT_TRUE(Keys({"Down"}));
    ASSERT_TRUE(until([&] { return data.FieldByName(u"CISLO")->AsInteger() == 2 && data.State() == vcl::dsBrowse; }));
    EXPECT_EQ(rtl::StringToUtf8(kind->Text()), "Iné");
    data.First();
    EXPECT_EQ(stored(), 5);
  }
}

// Escape and Space reach the grid's editor as a person presses them, in
// the editor's own window: Escape on typed text brings the stored text
// back (and nothing is written when the record is left), a second Escape
// cancels the record; Space on a Boolean cell flips the flag without
// typing a blank, so that Escape cancels the record at once.
TEST_F(ZtMultiGridXcb, EscapeRevertsTheTypedTextAndSpaceFlipsAFlag) {
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    UseLook(styled);
    mgtest::TMgForm f(20);
    TZtMultiGrid* g = f.Grid;
    const std::string title = styled ? "EscapeStyled" : "Escape";
    f.Form->SetCaption(rtl::Utf8ToString(title));
    f.Form->SetBounds(40, 40, 660, 300);
    g->SetBounds(10, 10, 630, 240);
    ASSERT_TRUE(ShowGrid(f.Form, g, title));
    const auto until = [&](auto condition, rtl::Cardinal ms = 10000) {
      return vcl::Application->ProcessMessagesUntil(condition, ms);
    };
    const auto name = [&] { return rtl::StringToUtf8(f.Data->FieldByName(u"NAZOV")->AsString()); };

    ASSERT_TRUE(Keys({"F2", "Tab"}));
    ASSERT_TRUE(until([&] { return g->SelectedColumn() == f.Name && g->InplaceEdit()->IsVisible(); }));
    TZtInplaceEdit* edit = g->InplaceEdit();
    ASSERT_TRUE(until([&] { return edit->Focused(); })) << "the editor has the keyboard";
    ASSERT_TRUE(Xdotool({"type", "--delay", "60", "Novy"}));
    ASSERT_TRUE(until([&] { return rtl::StringToUtf8(edit->Text()) == "Novy"; })) << rtl::StringToUtf8(edit->Text());
    vcl::Application->ProcessMessages();
    f.Form->Update();
    EXPECT_TRUE(vcl::SaveWindowToPng(f.Form->Handle(), rtl::Utf8ToString(Png("multigrid-typed" + Look(styled)))));
    // The first Escape brings the stored text back; the editor stays.
    ASSERT_TRUE(Keys({"Escape"}));
    ASSERT_TRUE(until([&] { return rtl::StringToUtf8(edit->Text()) == "Platba 1"; })) << rtl::StringToUtf8(edit->Text());
    EXPECT_TRUE(g->EditMode());
    EXPECT_FALSE(edit->Modified());
    EXPECT_EQ(name(), "Platba 1");
    vcl::Application->ProcessMessages();
    f.Form->Update();
    EXPECT_TRUE(vcl::SaveWindowToPng(f.Form->Handle(), rtl::Utf8ToString(Png("multigrid-escaped" + Look(styled)))));
    // The second cancels the record and leaves edit mode; moving on writes
    // nothing.
    ASSERT_TRUE(Keys({"Escape"}));
    ASSERT_TRUE(until([&] { return !g->EditMode(); }));
    EXPECT_EQ(f.Data->State(), vcl::dsBrowse);
    ASSERT_TRUE(Keys({"Down", "Up"}));
    ASSERT_TRUE(until([&] { return f.Current() == 1; }));
    EXPECT_EQ(name(), "Platba 1");

    // Typed text, Escape and then a move: the stored text stays.
    ASSERT_TRUE(Keys({"F2", "Tab"}));
    ASSERT_TRUE(until([&] { return g->SelectedColumn() == f.Name && edit->IsVisible() && edit->Focused(); }));
    ASSERT_TRUE(Xdotool({"type", "--delay", "60", "Iny"}));
    ASSERT_TRUE(until([&] { return rtl::StringToUtf8(edit->Text()) == "Iny"; }));
    ASSERT_TRUE(Keys({"Escape", "Down"}));
    ASSERT_TRUE(until([&] { return f.Current() == 2; }));
    f.Data->First();
    EXPECT_EQ(name(), "Platba 1");

    // Space on the paid flag (line 1 after the date) flips it; the editor
    // shows the word, typed nothing, and Escape cancels the record.
    const bool paid = f.Data->FieldByName(u"ZAPLATENE")->AsBoolean();
    ASSERT_TRUE(Keys({"F2", "Tab", "Tab", "Tab", "Tab"}));
    ASSERT_TRUE(until([&] { return g->SelectedColumn() == f.Paid && edit->IsVisible() && edit->Focused(); }));
    ASSERT_TRUE(Keys({"space"}));
    ASSERT_TRUE(until([&] { return f.Data->FieldByName(u"ZAPLATENE")->AsBoolean() != paid; }));
    vcl::Application->ProcessMessages();
    EXPECT_EQ(rtl::StringToUtf8(edit->Text()), paid ? "Nie" : "Áno") << "no blank typed over the word";
    EXPECT_FALSE(edit->Modified());
    vcl::Application->ProcessMessages();
    f.Form->Update();
    EXPECT_TRUE(vcl::SaveWindowToPng(f.Form->Handle(), rtl::Utf8ToString(Png("multigrid-space" + Look(styled)))));
    ASSERT_TRUE(Keys({"Escape"}));
    ASSERT_TRUE(until([&] { return !g->EditMode(); }));
    EXPECT_EQ(f.Data->FieldByName(u"ZAPLATENE")->AsBoolean(), paid) << "Escape cancelled the flipped flag";
    EXPECT_EQ(f.Data->State(), vcl::dsBrowse);
  }
}

// A lookup field's cell drops down the list of the lookup data set's names
// (from its button and with Alt+Down), as a window of its own over the
// desktop that passes the form's edge; Down and Enter take a name (its key
// goes into the record), Escape takes nothing.
TEST_F(ZtMultiGridXcb, ALookupFieldsListFloatsOverTheFormAndTakesAKey) {
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    UseLook(styled);
    const std::string title = styled ? "DruhyLookupStyled" : "DruhyLookup";
    mgtest::TMgLookupOrders t(title);
    TZtMultiGrid* g = t.Grid;
    ASSERT_TRUE(ShowGrid(t.Form, g, title));
    const auto until = [&](auto condition, rtl::Cardinal ms = 10000) {
      return vcl::Application->ProcessMessagesUntil(condition, ms);
    };

    ASSERT_TRUE(Keys({"F2", "Tab"}));
    ASSERT_TRUE(until([&] { return g->SelectedColumn() == t.Kind && g->InplaceEdit()->IsVisible(); }));
    TZtInplaceEdit* edit = g->InplaceEdit();
    EXPECT_EQ(edit->EditStyle(), esDataList);
    EXPECT_EQ(rtl::StringToUtf8(edit->Text()), "Hotovosť");
    ASSERT_TRUE(ClickEditorButton(edit));
    ASSERT_TRUE(until([&] { return edit->ListVisible(); })) << "the button did not drop the list down";
    TZtPopupListbox* list = edit->DataListBox();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Count(), 12);
    EXPECT_EQ(list->ItemIndex(), 0) << "the list stands on the record's kind";
    ASSERT_TRUE(ShowsOnScreen(list->Handle()));
    const vcl::TRect formRect = vcl::GetSurfaceRect(t.Form->Handle()), listRect = vcl::GetSurfaceRect(list->Handle());
    EXPECT_GT(listRect.Bottom, formRect.Bottom) << "the list is a window of its own, not clipped by the form";
    EXPECT_EQ(list->ClientHeight() / list->ItemHeight(), 7);
    EXPECT_TRUE(SaveWithPopup(t.Form, list->Handle(), "multigrid-lookup-field" + Look(styled)));
    // Down twice and Enter: Karta's key goes into the record.
    ASSERT_TRUE(Keys({"Down", "Down", "Return"}));
    ASSERT_TRUE(until([&] { return !edit->ListVisible() && t.Key() == 3; })) << t.Key();
    EXPECT_EQ(rtl::StringToUtf8(edit->Text()), "Karta");
    EXPECT_EQ(t.Orders.FieldByName(u"CISLO")->AsInteger(), 1) << "Down walked the list, not the records";
    // Alt+Down and Escape: nothing taken.
    ASSERT_TRUE(Keys({"alt+Down"}));
    ASSERT_TRUE(until([&] { return edit->ListVisible(); })) << "Alt+Down did not drop the list down";
    EXPECT_EQ(list->ItemIndex(), 2);
    ASSERT_TRUE(Keys({"Down", "Escape"}));
    ASSERT_TRUE(until([&] { return !edit->ListVisible(); }));
    EXPECT_EQ(t.Key(), 3);
    // Down posts the record.
    ASSERT_TRUE(Keys({"Down"}));
    ASSERT_TRUE(until([&] { return t.Orders.FieldByName(u"CISLO")->AsInteger() == 2 && t.Orders.State() == vcl::dsBrowse; }));
    t.Orders.First();
    EXPECT_EQ(t.Key(), 3);
    EXPECT_EQ(rtl::StringToUtf8(t.Orders.FieldByName(u"DRUH")->AsString()), "Karta");
  }
}

// Down on the last record and Tab on its last cell, with goAllowAppend and
// without: with it each appends a record that stays for the person to fill
// (a number typed into it and Down keep it, Escape drops an empty one);
// without it Down stays on the last record and Tab takes the keyboard out
// of the grid to the next control.
TEST_F(ZtMultiGridXcb, DownAndTabAtTheEndAppendARecordThatStays) {
  for (const bool styled : {false, true}) {
    for (const bool append : {true, false}) {
      SCOPED_TRACE(std::string(styled ? "Kestrix" : "system") + (append ? ", appending" : ", not appending"));
      UseLook(styled);
      mgtest::TMgForm f(3);
      TZtMultiGrid* g = f.Grid;
      const std::string title = std::string(append ? "Append" : "NoAppend") + (styled ? "Styled" : "");
      f.Form->SetCaption(rtl::Utf8ToString(title));
      f.Form->SetBounds(40, 40, 660, 330);
      g->SetBounds(10, 10, 630, 240);
      auto* next = new vcl::TEdit(f.Form);
      next->SetParent(f.Form);
      next->SetBounds(10, 260, 200, 24);
      if (!append) g->SetOptions(g->Options() - TZtMultiGridOptions{goAllowAppend});
      ASSERT_TRUE(ShowGrid(f.Form, g, title));
      const auto until = [&](auto condition, rtl::Cardinal ms = 10000) {
        return vcl::Application->ProcessMessagesUntil(condition, ms);
      };
      // What a while later still holds (nothing undid it meanwhile).
      const auto stays = [&](auto condition) {
        return !vcl::Application->ProcessMessagesUntil([&] { return !condition(); }, 500);
      };
      const auto inserting = [&] { return f.Data->State() == vcl::dsInsert; };

      // End, F2 and Down on the last record.
      ASSERT_TRUE(Keys({"End", "F2"}));
      ASSERT_TRUE(until([&] { return f.Current() == 3 && g->EditMode() && g->InplaceEdit()->IsVisible(); }));
      ASSERT_TRUE(Keys({"Down"}));
      if (append) {
        ASSERT_TRUE(until(inserting)) << "Down appended nothing";
        EXPECT_TRUE(stays(inserting)) << "the appended record went again";
        EXPECT_EQ(g->SelectedColumn(), f.Number);
        TZtInplaceEdit* edit = g->InplaceEdit();
        ASSERT_TRUE(until([&] { return edit->IsVisible() && edit->Focused(); }));
        ASSERT_TRUE(Xdotool({"type", "--delay", "60", "4"}));
        ASSERT_TRUE(until([&] { return rtl::StringToUtf8(edit->Text()) == "4"; })) << rtl::StringToUtf8(edit->Text());
        vcl::Application->ProcessMessages();
        f.Form->Update();
        EXPECT_TRUE(vcl::SaveWindowToPng(f.Form->Handle(), rtl::Utf8ToString(Png("multigrid-appended" + Look(styled)))));
        // Down keeps the record typed into and appends the next one;
        // Escape drops that empty one.
        ASSERT_TRUE(Keys({"Down"}));
        ASSERT_TRUE(until([&] { return f.Data->RecordCount() == 4 && inserting(); }));
        ASSERT_TRUE(Keys({"Escape"}));
        ASSERT_TRUE(until([&] { return f.Data->State() == vcl::dsBrowse; }));
        EXPECT_EQ(f.Data->RecordCount(), 4);
        f.Data->Last();
        EXPECT_EQ(f.Current(), 4);
      } else {
        EXPECT_TRUE(stays([&] { return f.Current() == 3 && f.Data->State() != vcl::dsInsert; }));
        EXPECT_EQ(f.Data->RecordCount(), 3);
        ASSERT_TRUE(Keys({"Escape"}));
      }
      const Integer records = f.Data->RecordCount();

      // F2 and Tab to the last cell (the paid flag) of the last record;
      // Tab again.
      ASSERT_TRUE(until([&] { return !g->EditMode(); }));
      ASSERT_TRUE(Keys({"End", "F2"}));
      ASSERT_TRUE(until([&] { return g->EditMode() && g->InplaceEdit()->IsVisible(); }));
      ASSERT_TRUE(Keys({"Tab", "Tab", "Tab", "Tab"}));
      ASSERT_TRUE(until([&] { return g->SelectedColumn() == f.Paid; })) << "Tab did not reach the last cell";
      ASSERT_TRUE(Keys({"Tab"}));
      if (append) {
        ASSERT_TRUE(until([&] { return inserting() && g->SelectedColumn() == f.Number; })) << "Tab appended nothing";
        EXPECT_TRUE(stays(inserting)) << "the appended record went again";
        EXPECT_TRUE(g->InplaceEdit()->IsVisible());
        vcl::Application->ProcessMessages();
        f.Form->Update();
        EXPECT_TRUE(vcl::SaveWindowToPng(f.Form->Handle(),
                                         rtl::Utf8ToString(Png("multigrid-appended-by-tab" + Look(styled)))));
        ASSERT_TRUE(Keys({"Escape"}));
        ASSERT_TRUE(until([&] { return f.Data->State() == vcl::dsBrowse; }));
      } else {
        ASSERT_TRUE(until([&] { return next->Focused(); })) << "Tab kept the keyboard in the grid";
        EXPECT_NE(f.Data->State(), vcl::dsInsert);
      }
      EXPECT_EQ(f.Data->RecordCount(), records);
    }
  }
}

// A name typed into a lookup field's cell, as a person types it: a name of
// the lookup data set in another case stores its key; a name that is none
// of them is refused in a message box that Enter closes, and the record
// keeps its key.
TEST_F(ZtMultiGridXcb, ANameTypedIntoALookupFieldStoresItsKeyOrIsRefused) {
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    UseLook(styled);
    const std::string title = styled ? "DruhyPisaneStyled" : "DruhyPisane";
    mgtest::TMgLookupOrders t(title);
    t.Form->SetBounds(60, 60, 420, 200);
    t.Grid->SetBounds(10, 10, 390, 140);
    TZtMultiGrid* g = t.Grid;
    ASSERT_TRUE(ShowGrid(t.Form, g, title));
    const auto until = [&](auto condition, rtl::Cardinal ms = 10000) {
      return vcl::Application->ProcessMessagesUntil(condition, ms);
    };
    const auto keyOf = [&](Integer number) {
      return t.Orders.Lookup(u"CISLO", rtl::Variant(number), u"DRUH_ID").AsInteger();
    };
    std::vector<std::string> told;
    ZtSetMessageBoxHook([&](const TZtMessageBoxRequest& r) {
      told.push_back(rtl::StringToUtf8(r.Text));
      return ZCLMessageBox::Show(r.Caption, r.Text, r.Type, r.Buttons, r.Default, r.Params, r.WithBeep, r.ParentForm,
                                 r.HelpContext);
    });

    // "inkaso" on the first record: Inkaso's key (5) is stored.
    ASSERT_TRUE(Keys({"F2", "Tab"}));
    ASSERT_TRUE(until([&] { return g->SelectedColumn() == t.Kind && g->InplaceEdit()->IsVisible(); }));
    TZtInplaceEdit* edit = g->InplaceEdit();
    ASSERT_TRUE(until([&] { return edit->Focused(); }));
    ASSERT_TRUE(Keys({"ctrl+a"}));
    ASSERT_TRUE(Xdotool({"type", "--delay", "60", "inkaso"}));
    ASSERT_TRUE(until([&] { return rtl::StringToUtf8(edit->Text()) == "inkaso"; })) << rtl::StringToUtf8(edit->Text());
    vcl::Application->ProcessMessages();
    t.Form->Update();
    EXPECT_TRUE(vcl::SaveWindowToPng(t.Form->Handle(), rtl::Utf8ToString(Png("multigrid-lookup-typed" + Look(styled)))));
    ASSERT_TRUE(Keys({"Down"}));
    ASSERT_TRUE(until([&] { return t.Orders.FieldByName(u"CISLO")->AsInteger() == 2 && t.Orders.State() == vcl::dsBrowse; }));
    EXPECT_EQ(keyOf(1), 5);
    EXPECT_TRUE(told.empty());

    // "xyz" on the second: refused in a box Enter closes; the key stays.
    ASSERT_TRUE(Keys({"F2", "Tab"}));
    ASSERT_TRUE(until([&] { return g->SelectedColumn() == t.Kind && edit->IsVisible() && edit->Focused(); }));
    ASSERT_TRUE(Keys({"ctrl+a"}));
    ASSERT_TRUE(Xdotool({"type", "--delay", "60", "xyz"}));
    ASSERT_TRUE(until([&] { return rtl::StringToUtf8(edit->Text()) == "xyz"; }));
    bool answered = false;
    {
      TModalFormDriver<TZCLMessageBoxForm> driver(this, Png("multigrid-lookup-refused" + Look(styled)),
                                                  [](TZCLMessageBoxForm*) { return ZtMgXcbKeysOnBox({"Return"}); });
      ASSERT_TRUE(Keys({"Down"}));
      answered = until([&] { return driver.Finished(); }, 20000);
    }
    ZtSetMessageBoxHook(nullptr);
    EXPECT_TRUE(answered) << "the refusal was not shown";
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "Táto hodnota nie je povolená: xyz");
    EXPECT_EQ(t.Orders.FieldByName(u"CISLO")->AsInteger(), 2) << "the refused name moved the record";
    EXPECT_EQ(keyOf(2), 3);
    // Escape brings the stored name back and cancels the record.
    ASSERT_TRUE(until([&] { return g->Focused() || edit->Focused(); }, 5000));
    ASSERT_TRUE(Keys({"Escape", "Escape"}));
    ASSERT_TRUE(until([&] { return t.Orders.State() == vcl::dsBrowse; }));
    EXPECT_EQ(keyOf(2), 3);
    EXPECT_EQ(rtl::StringToUtf8(t.Orders.FieldByName(u"DRUH")->AsString()), "Karta");
  }
}

// Accounts whose parent is chosen by name: a lookup field into the same
// data set (the parent's key, RODIC_ID, found by the parent's name), shown
// in a grid of the name and the parent.
struct TMgParents {
  zt::TZtMemoryDataset Accounts;
  vcl::TDataSource Source;
  vcl::TForm* Form = nullptr;
  TZtMultiGrid* Grid = nullptr;
  TZtMultiGridColumn* Parent = nullptr;
  explicit TMgParents(const std::string& title) {
    Accounts.FieldDefs()->Add(u"ID", vcl::ftInteger);
    Accounts.FieldDefs()->Add(u"NAZOV", vcl::ftWideString, 30);
    Accounts.FieldDefs()->Add(u"RODIC_ID", vcl::ftInteger);
    for (vcl::TFieldDef* def : {Accounts.FieldDefs()->Items(0), Accounts.FieldDefs()->Items(1),
                                Accounts.FieldDefs()->Items(2)})
      def->CreateField(&Accounts);
    auto* parent = rtl::NewObject<vcl::TWideStringField>(&Accounts);
    parent->SetFieldName(u"RODIC");
    parent->SetSize(30);
    parent->SetFieldKind(vcl::fkLookup);
    parent->SetLookupDataSet(&Accounts);
    parent->SetKeyFields(u"RODIC_ID");
    parent->SetLookupKeyFields(u"ID");
    parent->SetLookupResultField(u"NAZOV");
    parent->SetDataSet(&Accounts);
    Accounts.Open();
    Accounts.AppendRecord({rtl::Variant(1), rtl::Variant(String(u"Majetok"))});
    Accounts.AppendRecord({rtl::Variant(2), rtl::Variant(String(u"Pokladnica")), rtl::Variant(1)});
    Accounts.AppendRecord({rtl::Variant(3), rtl::Variant(String(u"Banka"))});
    Accounts.AppendRecord({rtl::Variant(4), rtl::Variant(String(u"Záväzky"))});
    Accounts.Last();
    Source.SetDataSet(&Accounts);
    Form = rtl::NewObject<vcl::TForm>(nullptr);
    Form->SetCaption(rtl::Utf8ToString(title));
    Form->SetBounds(60, 60, 420, 200);
    Grid = new TZtMultiGrid(Form);
    Grid->SetParent(Form);
    Grid->SetBounds(10, 10, 390, 140);
    auto* name = new TZtMultiGridColumn(Form);
    name->SetFieldName(u"NAZOV");
    name->SetCaption(u"Účet");
    name->SetWidth(150);
    Grid->AddColumn(name);
    Parent = new TZtMultiGridColumn(Form);
    Parent->SetFieldName(u"RODIC");
    Parent->SetCaption(u"Nadradený");
    Parent->SetOrder(1);
    Parent->SetWidth(150);
    Grid->AddColumn(Parent);
    Grid->SetDataSource(&Source);
  }
  ~TMgParents() { rtl::FreeObject(Form); }
  TMgParents(const TMgParents&) = delete;
  TMgParents& operator=(const TMgParents&) = delete;
  rtl::Variant ParentOf(Integer id) { return Accounts.Lookup(u"ID", rtl::Variant(id), u"RODIC_ID"); }
};

// A parent typed by name into a record of the same data set, as a person
// types it (F2, Tab to the parent's cell, the name), is kept whichever way
// the record is left: Down from the grid, or the data set moved under the
// edit as a navigator moves it (Prior). Finding the name moved the data
// set's own cursor, which ended the edit: Down posted the record without
// the parent and showed "Dataset not in edit or insert mode", and Prior
// lost the edit without a word.
TEST_F(ZtMultiGridXcb, AParentTypedByNameIntoItsOwnDataSetIsKept) {
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    UseLook(styled);
    const std::string title = styled ? "RodicStyled" : "Rodic";
    TMgParents t(title);
    TZtMultiGrid* g = t.Grid;
    ASSERT_TRUE(ShowGrid(t.Form, g, title));
    const auto until = [&](auto condition, rtl::Cardinal ms = 10000) {
      return vcl::Application->ProcessMessagesUntil(condition, ms);
    };
    std::vector<std::string> told;
    ZtSetMessageBoxHook([&](const TZtMessageBoxRequest& r) {
      told.push_back(rtl::StringToUtf8(r.Text));
      return Integer(vcl::mrOk);
    });
    TZtInplaceEdit* edit = nullptr;
    const auto typeParent = [&](const char* name) {
      if (!Keys({"F2", "Tab"})) return false;
      if (!until([&] { return g->SelectedColumn() == t.Parent && g->InplaceEdit() && g->InplaceEdit()->IsVisible(); }))
        return false;
      edit = g->InplaceEdit();
      return until([&] { return edit->Focused(); }) && Keys({"ctrl+a"}) &&
             Xdotool({"type", "--delay", "60", name}) &&
             until([&] { return rtl::StringToUtf8(edit->Text()) == name; });
    };

    // On the last record (Záväzky): "majetok", then Up to the record before.
    ASSERT_TRUE(typeParent("majetok"));
    vcl::Application->ProcessMessages();
    t.Form->Update();
    EXPECT_TRUE(vcl::SaveWindowToPng(t.Form->Handle(), rtl::Utf8ToString(Png("multigrid-own-parent-typed" + Look(styled)))));
    ASSERT_TRUE(Keys({"Up"}));
    ASSERT_TRUE(until([&] { return t.Accounts.FieldByName(u"ID")->AsInteger() == 3 && t.Accounts.State() == vcl::dsBrowse; }));
    EXPECT_EQ(t.ParentOf(4).AsInteger(), 1) << "the typed parent";
    EXPECT_TRUE(told.empty()) << (told.empty() ? "" : told[0]);
    EXPECT_EQ(t.Accounts.RecordCount(), 4);

    // On Banka: "Pokladnica", and the data set moves to the record before
    // while the name is still in the editor.
    ASSERT_TRUE(until([&] { return g->Focused() || edit->Focused(); }, 5000));
    ASSERT_TRUE(typeParent("Pokladnica"));
    t.Accounts.Prior();
    ASSERT_TRUE(until([&] { return t.Accounts.State() == vcl::dsBrowse; }));
    EXPECT_EQ(t.Accounts.FieldByName(u"ID")->AsInteger(), 2);
    EXPECT_EQ(t.ParentOf(3).AsInteger(), 2) << "the typed parent";
    EXPECT_EQ(t.ParentOf(4).AsInteger(), 1);
    EXPECT_TRUE(told.empty()) << (told.empty() ? "" : told[0]);
    // The grid shows each record's parent by name (the column was empty).
    EXPECT_EQ(rtl::StringToUtf8(t.Parent->DisplayText()), "Majetok");
    vcl::Application->ProcessMessages();
    t.Form->Update();
    EXPECT_TRUE(vcl::SaveWindowToPng(t.Form->Handle(), rtl::Utf8ToString(Png("multigrid-own-parent-kept" + Look(styled)))));
    ZtSetMessageBoxHook(nullptr);
  }
}

// A grid over no records, shown on a display, rests after its first paint
// (it asked for another one for ever, so the message loop never came
// back); Down appends the first record and opens its first cell, a number
// typed into it stays, and Escape on the next appended one leaves the one
// typed.
TEST_F(ZtMultiGridXcb, AnEmptyGridRestsAndTakesItsFirstRecord) {
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    UseLook(styled);
    mgtest::TMgForm f(0);
    ASSERT_TRUE(mgtest::MgSettle()) << "the empty grid keeps asking to be painted";
    TZtMultiGrid* g = f.Grid;
    const std::string title = styled ? "EmptyStyled" : "Empty";
    f.Form->SetCaption(rtl::Utf8ToString(title));
    f.Form->SetBounds(40, 40, 660, 300);
    g->SetBounds(10, 10, 630, 240);
    ASSERT_TRUE(mgtest::MgSettle()) << "the empty grid keeps asking to be painted";
    ASSERT_TRUE(ShowGrid(f.Form, g, title));
    ASSERT_TRUE(mgtest::MgSettle()) << "the empty grid keeps asking to be painted";
    f.Form->Update();
    EXPECT_TRUE(vcl::SaveWindowToPng(f.Form->Handle(), rtl::Utf8ToString(Png("multigrid-empty" + Look(styled)))));
    const auto until = [&](auto condition) { return vcl::Application->ProcessMessagesUntil(condition, 10000); };
    ASSERT_TRUE(Keys({"Down"}));
    ASSERT_TRUE(until([&] { return f.Data->State() == vcl::dsInsert; })) << "Down appended nothing";
    TZtInplaceEdit* edit = nullptr;
    ASSERT_TRUE(until([&] { return (edit = g->InplaceEdit()) && edit->IsVisible() && edit->Focused(); }));
    ASSERT_TRUE(Xdotool({"type", "--delay", "60", "7"}));
    ASSERT_TRUE(until([&] { return rtl::StringToUtf8(edit->Text()) == "7"; })) << rtl::StringToUtf8(edit->Text());
    ASSERT_TRUE(Keys({"Down"}));
    ASSERT_TRUE(until([&] { return f.Data->RecordCount() == 1 && f.Data->State() == vcl::dsInsert; }));
    ASSERT_TRUE(Keys({"Escape"}));
    ASSERT_TRUE(until([&] { return f.Data->State() == vcl::dsBrowse; }));
    ASSERT_TRUE(mgtest::MgSettle()) << "the grid keeps asking to be painted";
    EXPECT_EQ(f.Data->RecordCount(), 1);
    f.Data->First();
    EXPECT_EQ(f.Current(), 7);
    f.Form->Update();
    EXPECT_TRUE(vcl::SaveWindowToPng(f.Form->Handle(), rtl::Utf8ToString(Png("multigrid-first-record" + Look(styled)))));
  }
}

// A person types into a cell and, before moving on, widens its column by
// dragging its edge in the title row and makes the window lower: the
// editor stays over the cell with the typed text (it used to show the
// stored text again), and Down writes it.
TEST_F(ZtMultiGridXcb, TextTypedIntoACellStaysWhileTheGridIsLaidOutAgain) {
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    UseLook(styled);
    mgtest::TMgForm f(5);
    TZtMultiGrid* g = f.Grid;
    const std::string title = styled ? "TypedStyled" : "Typed";
    f.Form->SetCaption(rtl::Utf8ToString(title));
    f.Form->SetBounds(40, 40, 660, 420);
    g->SetAlign(vcl::alClient);
    ASSERT_TRUE(ShowGrid(f.Form, g, title));
    const auto until = [&](auto condition) { return vcl::Application->ProcessMessagesUntil(condition, 10000); };
    const auto shows = [&](const char* text) {
      TZtInplaceEdit* edit = g->InplaceEdit();
      return g->EditMode() && g->SelectedColumn() == f.Name && edit && edit->IsVisible() &&
             rtl::StringToUtf8(edit->Text()) == text;
    };
    ASSERT_TRUE(Keys({"F2", "Tab"}));
    ASSERT_TRUE(until([&] { return g->SelectedColumn() == f.Name && g->InplaceEdit()->Focused(); }));
    ASSERT_TRUE(Xdotool({"type", "--delay", "60", "Najomne"}));
    ASSERT_TRUE(until([&] { return shows("Najomne"); })) << rtl::StringToUtf8(g->InplaceEdit()->Text());
    const Integer width = f.Name->Width();
    const TRect titleRow = g->GetCellsRect(0);
    const vcl::TPoint edge(titleRow.Left + f.Name->Left() + width, titleRow.Top + f.Name->Top() + f.Name->Height() / 2);
    std::vector<std::string> drag = To(g, edge);
    const std::vector<std::string> rest = {"mousedown", "1", "mousemove_relative", "--", "30", "0", "mouseup", "1"};
    drag.insert(drag.end(), rest.begin(), rest.end());
    ASSERT_TRUE(Xdotool(drag));
    ASSERT_TRUE(until([&] { return f.Name->Width() > width && g->InplaceEdit()->IsVisible(); }))
        << "the column kept its width";
    EXPECT_TRUE(shows("Najomne")) << rtl::StringToUtf8(g->InplaceEdit()->Text());
    const Integer height = g->Height();
    ASSERT_TRUE(Xdotool({"search", "--name", title, "windowsize", "660", "250"}));
    ASSERT_TRUE(until([&] { return g->Height() < height; })) << "the window kept its size";
    ASSERT_TRUE(mgtest::MgSettle());
    EXPECT_TRUE(shows("Najomne")) << rtl::StringToUtf8(g->InplaceEdit()->Text());
    f.Form->Update();
    EXPECT_TRUE(vcl::SaveWindowToPng(f.Form->Handle(), rtl::Utf8ToString(Png("multigrid-typed-kept" + Look(styled)))));
    ASSERT_TRUE(Keys({"Down"}));
    ASSERT_TRUE(until([&] { return f.Current() == 2 && f.Data->State() == vcl::dsBrowse; }));
    f.Data->First();
    EXPECT_EQ(rtl::StringToUtf8(f.Data->FieldByName(u"NAZOV")->AsString()), "Najomne");
  }
}

}  // namespace
