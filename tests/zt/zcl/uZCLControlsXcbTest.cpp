// The framework memo, list box, product button with its action and the
// progress bar on a real X11 display (Xvfb of the test's own), driven with
// xdotool as a person would: typing into the bound memo and leaving it with
// Tab, hovering and clicking list rows, clicking the button and pressing
// Escape in the memo. The form is drawn as PNG in the system look and the
// framework's style. Skipped, with the reason, without Xvfb or xdotool.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/db/DbTestSupport.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclXvfbSupport.h"
#include "zt/zcl/uZCLAction.h"
#include "zt/zcl/uZCLListBox.h"
#include "zt/zcl/uZtButton.h"
#include "zt/zcl/uZtMemo.h"

namespace {

using namespace zt;

struct TClicks {
  int Runs = 0;
  void Run(rtl::TObject*) { ++Runs; }
};

class ZCLControlsXcb : public vcltest::X11Test {
 protected:
  void TearDown() override {
    vcl::TStyleManager::Reset();
    vcltest::X11Test::TearDown();
  }
};

TEST_F(ZCLControlsXcb, MemoListAndActionButtonAreUsedWithKeysAndClicks) {
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    vcl::TStyleManager::Reset();
    if (styled)
      vcl::TStyleManager::SetStyle(vcl::TStyleManager::LoadFromFile(rtl::S(PLAVEX_STYLE_FILES) + u"/Kestrix.vsf"));
    vcltest::TRefDataSet data;
    data.FieldDefs()->Add(u"NOTE", vcl::ftWideString, 60);
    data.Open();
    data.AppendRecord({Variant(u"Prvá poznámka")});
    data.First();
    vcl::TDataSource source;
    source.SetDataSet(&data);
    TClicks clicks;

    auto* form = rtl::NewObject<vcl::TForm>(nullptr);
    const std::string title = styled ? "ZclControlsStyled" : "ZclControls";
    form->SetCaption(rtl::Utf8ToString(title));
    form->SetBounds(100, 100, 420, 260);
    auto* memo = rtl::NewObject<TZtMemo>(form);
    memo->SetParent(form);
    memo->SetBounds(10, 10, 190, 110);
    memo->SetDataSource(&source);
    memo->SetDataField(u"NOTE");
    auto* list = rtl::NewObject<TZCLListBox>(form);
    list->SetParent(form);
    list->SetBounds(210, 10, 190, 110);
    list->SetHighLightRow(true);
    for (const char16_t* s : {u"Bratislava", u"Košice", u"Žilina", u"Nitra"}) list->Items()->Add(s);
    auto* action = rtl::NewObject<TZCLAction>(form);
    action->SetCaption(u"Uložiť");
    action->SetHint(u"Uloží záznam");
    action->SetOnExecute(rtl::MethodOf<&TClicks::Run>(&clicks));
    auto* button = rtl::NewObject<TZtButton>(form);
    button->SetParent(form);
    button->SetBounds(10, 130, 90, 26);
    button->SetAction(action);
    button->OnClick = rtl::MethodOf<&TZCLCustAction::StandardClickEvent>(static_cast<TZCLCustAction*>(action));
    auto* bar = rtl::NewObject<TZCLProgressBar>(form);
    bar->SetParent(form);
    bar->SetBounds(10, 170, 390, bar->Height());
    bar->SetPosition(40);
    form->Show();
    ASSERT_TRUE(FocusWindow(title));
    ASSERT_TRUE(ShowsOnScreen(form->Handle()));

    // Typing into the memo puts the data set into edit mode; Escape keeps
    // what was typed; Tab writes it into the record.
    ASSERT_TRUE(ClickAt(memo->ClientToScreen(vcl::TPoint(150, 8))));
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return memo->Focused(); }, 10000));
    ASSERT_TRUE(Keys({"ctrl+End", "space", "a", "b"}));
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return memo->Text() == u"Prvá poznámka ab"; }, 10000))
        << rtl::StringToUtf8(memo->Text());
    EXPECT_EQ(data.State(), vcl::dsEdit);
    ASSERT_TRUE(Keys({"Escape"}));
    vcl::Application->ProcessMessages();
    EXPECT_EQ(memo->Text(), u"Prvá poznámka ab");
    ASSERT_TRUE(Keys({"Tab"}));
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return !memo->Focused(); }, 10000));
    EXPECT_EQ(data.FieldByName(u"NOTE")->AsString(), u"Prvá poznámka ab");

    // Hovering a row highlights it; a click chooses it.
    const vcl::TRect row = list->ItemRect(2);
    ASSERT_TRUE(Xdotool({"mousemove", std::to_string(list->ClientToScreen(vcl::TPoint(40, row.Top + 3)).X),
                         std::to_string(list->ClientToScreen(vcl::TPoint(40, row.Top + 3)).Y)}));
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return list->HighLightIndex() == 2; }, 10000));
    ASSERT_TRUE(ClickAt(list->ClientToScreen(vcl::TPoint(40, list->ItemRect(1).Top + 3))));
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return list->ItemIndex() == 1; }, 10000));

    // The button runs its action once per click, after the click.
    ASSERT_TRUE(ClickAt(button->ClientToScreen(vcl::TPoint(40, 12))));
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return clicks.Runs == 1; }, 10000));
    // Keep the pointer over the list for the picture.
    ASSERT_TRUE(Xdotool({"mousemove", std::to_string(list->ClientToScreen(vcl::TPoint(40, list->ItemRect(3).Top + 3)).X),
                         std::to_string(list->ClientToScreen(vcl::TPoint(40, list->ItemRect(3).Top + 3)).Y)}));
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return list->HighLightIndex() == 3; }, 10000));
    form->Update();
    vcl::Application->ProcessMessages();
    const auto png = std::filesystem::path(testing::TempDir()) / (styled ? "zcl-controls-styled.png" : "zcl-controls.png");
    EXPECT_TRUE(vcl::SaveWindowToPng(form->Handle(), rtl::Utf8ToString(png.string())));
    rtl::FreeObject(form);
    vcl::Application->ProcessMessages();
  }
}

}  // namespace
