// The framework's popup menu: the caption shown (" .." taken off), the
// radio mark, the image lists named in a hint, the extra width and bold
// default item; a chosen item clicked once, a sub-menu filled when it
// opens, OnExitMenu after the loop; drawn in both looks.
#include "zt/zcl/uZCLPopupMenu.h"

#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "platform/vcl/VclActnList.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclResponder.h"
#include "platform/vcl/VclTestSupport.h"
#include "platform/styles/StyleServices.h"
#include "zt/zcl/ZclTestSupport.h"

namespace {

using namespace zt;
using zcltest::Make;
using zcltest::TOwned;
using vcltest::TRecorder;

TEST(ZCLPopupMenu, CaptionsMarksAndHintListsFollowTheItem) {
  vcl::TMenuItem plain, dots, radio, grouped;
  plain.SetCaption(u"Kopírovať");
  dots.SetCaption(u"Zoradiť podľa &dátumu ..");
  radio.SetCaption(u"Malé");
  radio.SetRadioItem(true);
  vcl::TAction action;
  action.SetGroupIndex(3);
  grouped.SetAction(&action);
  EXPECT_EQ(TZCLCustPopupMenu::ShownCaption(&dots), u"Zoradiť podľa &dátumu");
  EXPECT_EQ(TZCLCustPopupMenu::ShownCaption(&plain), u"Kopírovať");
  EXPECT_FALSE(TZCLCustPopupMenu::HasRadioMark(&plain));
  EXPECT_TRUE(TZCLCustPopupMenu::HasRadioMark(&dots));
  EXPECT_TRUE(TZCLCustPopupMenu::HasRadioMark(&radio)) << "a radio item without group index";
  EXPECT_TRUE(TZCLCustPopupMenu::HasRadioMark(&grouped));
  grouped.SetAction(nullptr);
  const struct {
    const char16_t* Hint;
    const char16_t* Normal;
    const char16_t* Selected;
  } hints[] = {
      {u"Uložiť", u"", u""},
      {u"Uložiť~ButtonImages", u"ButtonImages", u"ButtonImages"},
      {u"Uložiť~Normal~Selected", u"Normal", u"Selected"},
      {u"~", u"", u""},
  };
  for (const auto& h : hints) {
    EXPECT_EQ(TZCLCustPopupMenu::HintImageListName(h.Hint, false), h.Normal) << rtl::StringToUtf8(h.Hint);
    EXPECT_EQ(TZCLCustPopupMenu::HintImageListName(h.Hint, true), h.Selected) << rtl::StringToUtf8(h.Hint);
  }
}

// Rows an owner-drawn menu was drawn with.
struct TDrawnRow {
  std::string Name;
  vcl::TRect Rect;
};

class TRecordingPopupMenu : public TZCLPopupMenu {
 public:
  explicit TRecordingPopupMenu(vcl::TComponent* owner) : TZCLPopupMenu(owner) {}
  void DrawItem(vcl::TMenuItem* item, vcl::TCanvas* canvas, const vcl::TRect& rect, bool selected) override {
    Rows.push_back({rtl::StringToUtf8(item->Name()), rect});
    TZCLPopupMenu::DrawItem(item, canvas, rect, selected);
  }
  std::vector<TDrawnRow> Rows;
};

class ZCLPopupMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vcl::UseHeadlessBackend(vcl::DefaultHeadlessScreen(), true);
    vcl::TStyleManager::Reset();
    FrameworkRefusal = vcl::SetModalRefusalHandler(nullptr);
    Form = Make<vcl::TForm>(nullptr);
    Form->SetBounds(100, 100, 400, 300);
    Menu = new TRecordingPopupMenu(Form.get());
    Menu->SetName(u"ZoznamMenu");
    Menu->OnExitMenu = rtl::MethodOf<&ZCLPopupMenuTest::Exited>(this);
    Add(Menu->Items(), u"Detail", u"&Detail")->SetDefault(true);
    Add(Menu->Items(), u"Sort", u"Zoradiť podľa &dátumu ..")->SetChecked(true);
    Add(Menu->Items(), u"Line", u"-");
    Recent = Add(Menu->Items(), u"Recent", u"&Posledné");
    Recent->OnClick = rtl::MethodOf<&ZCLPopupMenuTest::FillRecent>(this);
    Add(Recent, u"Placeholder", u"(prázdne)");
    Form->Show();
  }
  void TearDown() override {
    Responder.Uninstall();
    vcl::SetModalRefusalHandler(FrameworkRefusal);
    Form.reset();
    vcl::TStyleManager::Reset();
    vcl::Application->ProcessMessages();
  }
  vcl::TMenuItem* Add(vcl::TMenuItem* parent, const char16_t* name, const char16_t* caption) {
    auto* item = new vcl::TMenuItem(Form.get());
    item->SetName(name);
    item->SetCaption(caption);
    if (String(caption) != u"-") item->OnClick = rtl::MethodOf<&TRecorder::Click>(&Events);
    parent->Add(item);
    return item;
  }
  void FillRecent(rtl::TObject* sender) {
    Events.Click(sender);
    Recent->Clear();
    for (const char16_t* name : {u"Order1", u"Order2"}) Add(Recent, name, name);
  }
  void Exited(rtl::TObject*) { Events.Log.push_back("exit"); }
  const TDrawnRow* Row(const std::string& name) const {
    for (const TDrawnRow& r : Menu->Rows)
      if (r.Name == name) return &r;
    return nullptr;
  }

  vcltest::TInteractiveScope Interactive{true};
  TOwned<vcl::TForm> Form;
  vcl::TScriptedResponder Responder;
  vcl::TModalRefusalHandler FrameworkRefusal;
  TRecordingPopupMenu* Menu = nullptr;
  vcl::TMenuItem* Recent = nullptr;
  TRecorder Events;
};

TEST_F(ZCLPopupMenuTest, AChosenItemIsClickedOnceAndTheLoopsEndIsTold) {
  // Down twice reaches the " .." item (the first Down lights the first row).
  Responder.Expect(u"ZoznamMenu").Load(u"key Down\nkey Down\nkey Enter");
  Responder.Expect(u"ZoznamMenu").Menu(u"Posledné/Order2");
  Responder.Install();
  Menu->Popup(150, 150);
  vcl::Application->ProcessMessages();
  Menu->Popup(150, 150);
  vcl::Application->ProcessMessages();
  EXPECT_TRUE(Responder.Finished()) << rtl::StringToUtf8(Responder.Failure());
  EXPECT_EQ(Events.Log, (std::vector<std::string>{"exit", "click:Sort", "click:Recent", "exit", "click:Order2"}));
  EXPECT_FALSE(Menu->MenuActive());
}

TEST_F(ZCLPopupMenuTest, AltWhileTheMenuIsOpenLeavesTheFormsMenuBarAlone) {
  auto* bar = new vcl::TMainMenu(Form.get());
  vcl::TMenuItem* file = Add(bar->Items(), u"Subor", u"&Súbor");
  Add(file, u"Koniec", u"&Koniec");
  Form->SetMenu(bar);
  Responder.Expect(u"ZoznamMenu").Load(u"key Alt+S\nkey Esc");
  Responder.Install();
  Menu->Popup(150, 150);
  vcl::Application->ProcessMessages();
  EXPECT_TRUE(Responder.Finished()) << rtl::StringToUtf8(Responder.Failure());
  EXPECT_EQ(Events.Log, std::vector<std::string>{"exit"}) << "the bar's Súbor did not open";
  EXPECT_FALSE(Menu->MenuActive());
}

TEST_F(ZCLPopupMenuTest, ItemsAreDrawnByTheMenuInBothLooks) {
  for (const bool styled : {false, true}) {
    if (styled)
      vcl::TStyleManager::SetStyle(vcl::TStyleManager::LoadFromFile(rtl::S(PLAVEX_STYLE_FILES) + u"/Kestrix.vsf"));
    Menu->Rows.clear();
    const std::string png = testing::TempDir() + (styled ? "zcl_popup_styled.png" : "zcl_popup.png");
    Responder.Expect(u"ZoznamMenu").Do(u"draw", [&](vcl::TCustomForm* window) {
      window->Repaint();
      EXPECT_TRUE(vcl::SaveWindowToPng(window->Handle(), rtl::Utf8ToString(png)));
      vcl::TypeKey(vcl::VK_ESCAPE);
    });
    Responder.Install();
    Menu->Popup(150, 150);
    vcl::Application->ProcessMessages();
    EXPECT_TRUE(Responder.Finished()) << rtl::StringToUtf8(Responder.Failure());
    const TDrawnRow* detail = Row("Detail");
    const TDrawnRow* sort = Row("Sort");
    ASSERT_TRUE(detail && sort);
    EXPECT_EQ(detail->Rect.Width(), sort->Rect.Width()) << "one column, one width";
    EXPECT_GE(detail->Rect.Height(), 22);
    EXPECT_EQ(Row("Line"), nullptr) << "separators are the window's";
    Responder.Uninstall();
  }
}

}  // namespace
