// The framework's popup menu: the caption shown (" .." taken off), the
// radio mark, the image lists named in a hint, the extra width and bold
// default item; a chosen item clicked once, a sub-menu filled when it
// opens, OnExitMenu after the loop; drawn in both looks. The items shown
// through the action manager: the converted items' actions, the control
// class the style and OnGetControlClass choose, the style kept in the
// component stream by name; each showing's colour map; where the images
// stand in a row.
#include "zt/zcl/uZCLPopupMenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/classes/ClassesFiler.h"
#include "platform/classes/ClassesFilerTestSupport.h"
#include "platform/classes/ClassesFilerText.h"
#include "platform/graphics/GfxBitmap.h"
#include "platform/graphics/GfxImageList.h"
#include "platform/vcl/VclBackend.h"
#include "platform/vcl/VclActnMan.h"
#include "platform/vcl/VclShortCuts.h"
#include "platform/vcl/VclActnList.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclResponder.h"
#include "platform/vcl/VclTestSupport.h"
#include "platform/styles/StyleServices.h"
#include "zt/zcl/ZclTestSupport.h"
#include "zt/zcl/iDPIScaling.h"
#include "zt/zcl/uImageListACe.h"
#include "zt/zcl/uZCLImageList.h"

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
  // This item was never made a radio item and has no group; the two dots at the end of its caption
  // are enough for the mark.
  EXPECT_TRUE(TZCLCustPopupMenu::HasRadioMark(&dots));
  EXPECT_TRUE(TZCLCustPopupMenu::HasRadioMark(&radio)) << "a radio item without group index";
  EXPECT_TRUE(TZCLCustPopupMenu::HasRadioMark(&grouped));
  // The action is declared after the items and so is destroyed before them. The link is cut first,
  // so the item doesn't hold it at that point.
  grouped.SetAction(nullptr);
  // The part after the first "~" names the normal list and the part after the second the selected
  // one. With a single name both states use it, and a hint without a name after the mark gives an
  // empty result.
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

// A list of one image of `size` x `size` pixels in one colour.
template <class L>
L* ZclPmSolidList(Integer size, vcl::TColor color) {
  auto* list = new L(size, size, nullptr);
  vcl::TBitmap picture(size, size);
  picture.Canvas()->Brush()->SetColor(color);
  picture.Canvas()->FillRect(vcl::TRect(0, 0, size, size));
  // Fuchsia is the transparent colour here. The picture contains none unless it is filled with it,
  // so the whole square is drawn and its box can be measured to the pixel.
  list->AddMasked(&picture, vcl::clFuchsia);
  // The caller gets the new list by raw pointer and decides who owns it.
  return list;
}

// Where the pixels of `color` lie in `bitmap` (empty when none).
vcl::TRect ZclPmBoxOf(vcl::TBitmap& bitmap, vcl::TColor color) {
  // The box starts inside out, with Left at the full width and Right at -1, and each match widens
  // it. Without a match it stays that way and counts as empty. Right and Bottom are exclusive: a
  // single pixel at (3, 4) gives (3, 4, 4, 5).
  vcl::TRect box(bitmap.Width(), bitmap.Height(), -1, -1);
  for (Integer y = 0; y < bitmap.Height(); ++y)
    for (Integer x = 0; x < bitmap.Width(); ++x)
      if (bitmap.Canvas()->Pixels(x, y) == color) {
        box.Left = std::min(box.Left, x);
        box.Top = std::min(box.Top, y);
        box.Right = std::max(box.Right, x + 1);
        box.Bottom = std::max(box.Bottom, y + 1);
      }
  return box;
}

TEST(ZCLPopupMenuRows, ImagesStandWhereTheLookPutsThem) {
  vcl::UseHeadlessBackend();
  vcl::TStyleManager::Reset();
  IPtr<TZtImageListACe> registry(rtl::NewObject<TZtImageListACe>());
  ASSERT_TRUE(registry->Init(nullptr));
  // The registry is published as a service for the length of the test, so that drawing can find
  // the list that the hint names.
  zcltest::TTopService service(IZtImageListACe::IID, static_cast<IZtImageListACe*>(registry.get()));
  registry->RegisterImageList(u"ZclPmProbe", ZclPmSolidList<TZCLImageList>(12, vcl::clRed), 1, vcl::clFuchsia);
  std::unique_ptr<vcl::TImageList> menuImages(ZclPmSolidList<vcl::TImageList>(16, vcl::clBlue));
  vcl::TMenuItem glyph, named;
  glyph.SetCaption(u"Tlačiť");
  glyph.SetImageIndex(0);
  vcl::TAction action;
  action.SetCaption(u"Náhľad");
  // The part after the "~" leads to the red 12-pixel list, while the plain item takes image 0 from
  // the menu's blue 16-pixel list. The colour therefore tells which list was used.
  action.SetHint(u"Náhľad tlače~ZclPmProbe");
  action.SetImageIndex(0);
  named.SetAction(&action);
  // The styled place of a named image depends on the font scaling, so it is computed here rather
  // than written as a number.
  const Integer inset = CFxDPIScaling::ScaleByFont(2);
  // Vertically each image is centred in the 22-pixel row: (22 - 16) / 2 = 3 and (22 - 12) / 2 = 5.
  // In the plain look both are centred on x = 14, as 6 + 8 and 8 + 6. Under the style the menu's
  // image starts at 10, and the named one is centred in a 22-pixel square that begins at the
  // inset.
  const struct {
    bool Styled;
    vcl::TMenuItem* Item;
    vcl::TColor Color;
    vcl::TRect Where;  // in a row of 200 x 22 pixels
    const char* What;
  } cases[] = {
      {false, &glyph, vcl::clBlue, vcl::TRect(6, 3, 22, 19), "the menu's image centred in the gutter"},
      {false, &named, vcl::clRed, vcl::TRect(8, 5, 20, 17), "the named list's image centred in the gutter"},
      {true, &glyph, vcl::clBlue, vcl::TRect(10, 3, 26, 19), "the menu's image 10 pixels in"},
      {true, &named, vcl::clRed, vcl::TRect(inset + 5, 5, inset + 17, 17), "the named image in the row's square"},
  };
  for (const bool styled : {false, true}) {
    if (styled)
      vcl::TStyleManager::SetStyle(vcl::TStyleManager::LoadFromFile(rtl::S(PLAVEX_STYLE_FILES) + u"/Kestrix.vsf"));
    // Under the style the reported size is 4 pixels larger each way than the 16-pixel image, so it
    // can't serve as the size of the picture itself.
    EXPECT_EQ(TZtThemedMenuItem::ImageSize(menuImages.get()), styled ? vcl::TSize(20, 20) : vcl::TSize(16, 16));
    for (const auto& c : cases) {
      // The outer loop switches the look once and the cases of the other look are skipped, so the
      // style file is loaded a single time.
      if (c.Styled != styled) continue;
      vcl::TBitmap row(200, 22);
      TZtThemedMenuItem::Draw(c.Item, menuImages.get(), row.Canvas(), vcl::TRect(0, 0, 200, 22), false);
      EXPECT_EQ(ZclPmBoxOf(row, c.Color), c.Where) << c.What;
    }
  }
  vcl::TStyleManager::Reset();
  // Without a list the size falls back to 16 by 16, so a menu without images still has a size to
  // work with.
  EXPECT_EQ(TZtThemedMenuItem::ImageSize(nullptr), vcl::TSize(16, 16));
  // Rows are drawn in the colours of the map they are given.
  vcl::TCustomActionBarColorMap map;
  map.Color = vcl::clLime;
  map.FontColor = vcl::clMaroon;
  vcl::TBitmap row(200, 22);
  TZtThemedMenuItem::Draw(&glyph, nullptr, row.Canvas(), vcl::TRect(0, 0, 200, 22), false, &map);
  // The last column of the first pixel row lies away from the caption, so it shows the background
  // taken from the map.
  EXPECT_EQ(row.Canvas()->Pixels(199, 0), vcl::clLime);
  EXPECT_FALSE(ZclPmBoxOf(row, vcl::clMaroon).IsEmpty()) << "the caption";
  registry->Dispose();
}

// The rows are created by the menu from a class reference, so a test has no pointer to them; the
// captions are collected here instead. A test that reads the list must clear it first.
std::vector<std::string> gZclPmRecordedRows;

// A framework row that notes the captions it draws.
class TZclPmRecordingRow : public TZtThemedMenuItem {
  VCL_CLASS(TZclPmRecordingRow, TZtThemedMenuItem)
  explicit TZclPmRecordingRow(vcl::TComponent* owner = nullptr) : TZtThemedMenuItem(owner) {}
  // The caption comes from the client and not from the menu item, so it is the text after
  // conversion. The drawing itself is passed on unchanged.
  void DrawItem(vcl::TCanvas* canvas, const vcl::TRect& rect, bool selected) override {
    gZclPmRecordedRows.push_back(rtl::StringToUtf8(ActionClient()->Caption()));
    TZtThemedMenuItem::DrawItem(canvas, rect, selected);
  }
};

// A registered look of another name.
class TZclPmBlueStyle : public vcl::TPlatformDefaultStyleActionBars {
 public:
  // This name is what the component stream writes and what it later looks up among the registered
  // styles.
  String StyleName() const override { return u"Modrý"; }
};

TEST(ZCLPopupMenuConversion, ItemsBecomeClientsAndPlainItemsGetActionsOfTheirOwn) {
  TZCLPopupMenu menu(nullptr);
  TRecorder events;
  const auto add = [&](vcl::TMenuItem* parent, const char16_t* name, const char16_t* caption) {
    auto* item = new vcl::TMenuItem(&menu);
    item->SetName(name);
    item->SetCaption(caption);
    item->OnClick = rtl::MethodOf<&TRecorder::Click>(&events);
    parent->Add(item);
    // The menu owns each item, and the returned pointer is used to set up the state that the
    // conversion should copy.
    return item;
  };
  vcl::TMenuItem* copy = add(menu.Items(), u"Copy", u"&Kopírovať");
  copy->SetShortCut(vcl::ShortCut(u'C', {vcl::ssCtrl}));
  copy->SetTag(7);
  copy->SetHint(u"Kopíruje výber");
  copy->SetImageIndex(3);
  // The two dots make this a radio item for the conversion although neither RadioItem nor a group
  // is set, which is where the group 255 expected below comes from.
  add(menu.Items(), u"Sort", u"Zoradiť podľa dátumu ..")->SetChecked(true);
  vcl::TMenuItem* small = add(menu.Items(), u"Small", u"Malé");
  small->SetRadioItem(true);
  small->SetChecked(true);
  vcl::TMenuItem* large = add(menu.Items(), u"Large", u"Veľké");
  large->SetRadioItem(true);
  large->SetGroupIndex(2);
  large->SetChecked(true);
  vcl::TAction save(&menu);
  save.SetCaption(u"Uložiť ..");
  vcl::TMenuItem* linked = add(menu.Items(), u"Save", u"");
  // This item has an action from the application, the case in which the conversion must not make
  // one of its own.
  linked->SetAction(&save);
  add(menu.Items(), u"Line", u"-");
  vcl::TMenuItem* recent = add(menu.Items(), u"Recent", u"Posledné");
  add(recent, u"Order1", u"Objednávka");

  TZCLCustActionPopupMenuEx bar(nullptr);
  // The bar gets its menu before the items are loaded; the actions made in LoadMenu end up in that
  // menu's action manager, as checked below.
  bar.SetPopupMenu(&menu);
  vcl::TActionClients clients(nullptr);
  bar.LoadMenu(&clients, menu.Items());
  ASSERT_EQ(clients.Count(), menu.Items()->Count());
  EXPECT_FALSE(clients.AutoHotKeys());
  // The tag of a client points back to its menu item. The lookup by name further down depends on
  // this link.
  for (Integer i = 0; i < clients.Count(); ++i) EXPECT_EQ(clients.ActionClient(i)->Tag(), menu.Items()->Items(i));

  struct TCase {
    const char* name;
    const char16_t* caption;    // the client's
    bool menuAction;            // made for the item
    Integer groupIndex;         // of the made action
    bool checked;
  };
  // Items with the dots, or radio items without a group, get 255, while an item with its own group
  // keeps it, here 2. A separator and an item with a sub-menu get no action.
  const TCase cases[] = {
      {"Copy", u"&Kopírovať", true, 0, false},
      {"Sort", u"Zoradiť podľa dátumu", true, 255, true},
      {"Small", u"Malé", true, 255, true},
      {"Large", u"Veľké", true, 2, true},
      {"Line", u"-", false, 0, false},
      {"Recent", u"Posledné", false, 0, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    vcl::TActionClient* client = nullptr;
    for (Integer i = 0; i < clients.Count(); ++i)
      if (dynamic_cast<vcl::TMenuItem*>(clients.ActionClient(i)->Tag())->Name() == rtl::Utf8ToString(c.name))
        client = clients.ActionClient(i);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->Caption(), c.caption);
    auto* action = dynamic_cast<TMenuAction*>(client->Action());
    EXPECT_EQ(action != nullptr, c.menuAction);
    // The separator and the sub-menu have no made action, so the checks below would have nothing
    // to look at.
    if (!action) continue;
    EXPECT_EQ(action->Caption(), c.caption);
    EXPECT_EQ(action->GroupIndex(), c.groupIndex);
    // "Sort" and "Small" share group 255 and are both checked. Checking one action of a group
    // normally clears the others, so the conversion has to keep that rule from wiping the earlier
    // mark.
    EXPECT_EQ(action->Checked(), c.checked) << "converting a later radio item keeps the earlier marks";
    EXPECT_EQ(action->ActionList(), menu.ActionManager());
  }
  // The copied state of a plain item.
  vcl::TActionClient* copyClient = clients.ActionClient(0);
  auto* copyAction = dynamic_cast<TMenuAction*>(copyClient->Action());
  ASSERT_NE(copyAction, nullptr);
  EXPECT_EQ(copyAction->ShortCut(), copy->ShortCut());
  EXPECT_EQ(copyClient->ShortCut(), copy->ShortCut());
  EXPECT_EQ(copyAction->Tag(), 7);
  EXPECT_EQ(copyAction->Hint(), u"Kopíruje výber");
  EXPECT_EQ(copyClient->ImageIndex(), 3);
  // An action the application linked is the client's, untouched.
  vcl::TActionClient* savedClient = clients.ActionClient(4);
  // The client uses the application's action itself, so its caption keeps the two dots and its
  // group stays 0. Changing it here would change every other control linked to it.
  EXPECT_EQ(savedClient->Action(), &save);
  EXPECT_EQ(save.Caption(), u"Uložiť ..");
  EXPECT_EQ(save.GroupIndex(), 0);
  // A sub-menu gets one placeholder until it shows.
  vcl::TActionClient* recentClient = clients.ActionClient(6);
  ASSERT_EQ(recentClient->Items()->Count(), 1);
  // The placeholder has a null tag, so code that goes from a client to its menu item must allow
  // for null.
  EXPECT_EQ(recentClient->Items()->ActionClient(0)->Tag(), nullptr);

  // Running the made action clicks its item once, and nothing once the
  // item is gone.
  EXPECT_TRUE(copyAction->Execute());
  EXPECT_EQ(events.Log, std::vector<std::string>{"click:Copy"});
  rtl::FreeObject(copy);
  // Freeing the item clears the action's pointer to it while the action lives on. Execute still
  // returns true but has nothing to click, so the log keeps its single entry.
  EXPECT_EQ(copyAction->MenuItem(), nullptr);
  EXPECT_TRUE(copyAction->Execute());
  EXPECT_EQ(events.Log.size(), 1u);
}

// The menu keeps its style in the component stream by name: not at all
// while it is the default look, a registered one by its name; an unknown
// name is refused naming the property and changes nothing.
TEST(ZCLPopupMenuStreaming, TheStyleIsKeptByName) {
  vcl::UseHeadlessBackend();
  auto* blue = new TZclPmBlueStyle();
  // Registration makes the style findable by name for the whole process, so it is taken back at
  // the end of the test.
  vcl::RegisterActnBarStyle(blue);
  struct TCase {
    const char* what;
    bool useBlue;
    const char16_t* written;  // the StyleName line, or nothing
  };
  const TCase cases[] = {
      {"the default look", false, nullptr},
      {"a registered look", true, u"StyleName = 'Modrý'"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TOwned<vcl::TForm> form = Make<vcl::TForm>(nullptr);
    form->SetName(u"Root");
    // The form owns the menu, which is what makes the menu part of the form's stream.
    auto* menu = new TZCLPopupMenu(form.get());
    menu->SetName(u"Menu");
    ASSERT_NE(dynamic_cast<TZtCorrectedPopupStyle*>(menu->Style()), nullptr);
    if (c.useBlue) menu->SetStyle(blue);
    const String text = vcl::ComponentToText(form.get());
    // The default look must leave no StyleName line at all, so the text is searched for the
    // property itself and not just for a value.
    EXPECT_EQ(text.find(u"StyleName") != String::npos, c.written != nullptr) << rtl::StringToUtf8(text);
    if (c.written) {
      EXPECT_NE(text.find(c.written), String::npos) << rtl::StringToUtf8(text);
    }
    rtl::TMemoryStream stream;
    vcl::WriteComponentToStream(&stream, form.get());
    TOwned<vcl::TForm> read = Make<vcl::TForm>(nullptr);
    // The stream stands at its end after writing and has to be rewound before it is read.
    stream.SetPosition(0);
    vcl::ReadComponentIntoRoot(&stream, read.get());
    auto* readMenu = dynamic_cast<TZCLPopupMenu*>(read->FindComponent(u"Menu"));
    ASSERT_NE(readMenu, nullptr);
    if (c.useBlue) {
      // Comparing the pointers shows that the name led back to the registered object and not to a
      // copy.
      EXPECT_EQ(readMenu->Style(), blue);
    } else {
      EXPECT_NE(dynamic_cast<TZtCorrectedPopupStyle*>(readMenu->Style()), nullptr) << "the corrected look stays";
    }
  }

  TOwned<vcl::TForm> form = Make<vcl::TForm>(nullptr);
  form->SetName(u"Root");
  auto* menu = new TZCLPopupMenu(form.get());
  menu->SetName(u"Menu");
  vcl::TActionBarStyle* before = menu->Style();
  const std::string text = "object Root: TForm\n  component Menu: TZCLPopupMenu\n    StyleName = 'Neznámy'\n  end\nend\n";
  rtl::TMemoryStream stream;
  filertest::StreamFromText(text, stream);
  try {
    vcl::ReadComponentIntoRoot(&stream, form.get());
    // Reaching this line means that the unknown name was accepted, which fails the test.
    ADD_FAILURE() << "read";
  } catch (const vcl::EComponentReadError& e) {
    const std::string message = rtl::StringToUtf8(e.Message());
    EXPECT_NE(message.find("Menu.StyleName"), std::string::npos) << message;
    EXPECT_NE(message.find("A style named Neznámy has not been registered"), std::string::npos) << message;
  }
  // The refused name must not have cleared or replaced the style the menu had before reading.
  EXPECT_EQ(menu->Style(), before);
  vcl::UnRegisterActnBarStyle(blue);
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
    // The row is noted before the inherited drawing. Each repaint adds its rows again, so the list
    // may hold the same name several times.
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
    // The call returns the handler it replaces, and TearDown puts that one back.
    FrameworkRefusal = vcl::SetModalRefusalHandler(nullptr);
    Form = Make<vcl::TForm>(nullptr);
    Form->SetBounds(100, 100, 400, 300);
    // The form owns the menu, so a plain pointer is enough here; it must not be used after the
    // form is released.
    Menu = new TRecordingPopupMenu(Form.get());
    // The scripted responder is told to expect a window of this name, so changing it here means
    // changing it in each test.
    Menu->SetName(u"ZoznamMenu");
    Menu->OnExitMenu = rtl::MethodOf<&ZCLPopupMenuTest::Exited>(this);
    Add(Menu->Items(), u"Detail", u"&Detail")->SetDefault(true);
    Add(Menu->Items(), u"Sort", u"Zoradiť podľa &dátumu ..")->SetChecked(true);
    Add(Menu->Items(), u"Line", u"-");
    Recent = Add(Menu->Items(), u"Recent", u"&Posledné");
    // This replaces the plain click handler that Add has just set, so opening the sub-menu fills
    // it.
    Recent->OnClick = rtl::MethodOf<&ZCLPopupMenuTest::FillRecent>(this);
    // One child is needed for the item to be a sub-menu at all; it goes when the sub-menu opens.
    Add(Recent, u"Placeholder", u"(prázdne)");
    Form->Show();
  }
  void TearDown() override {
    // The script is taken off before the form goes, and the messages still waiting are processed
    // at the end, so that neither reaches the next test.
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
    // A separator gets no handler, so it can't add a line to the log.
    if (String(caption) != u"-") item->OnClick = rtl::MethodOf<&TRecorder::Click>(&Events);
    parent->Add(item);
    return item;
  }
  void FillRecent(rtl::TObject* sender) {
    Events.Click(sender);
    // Without clearing, the placeholder would stay and a second opening would add both orders
    // again.
    Recent->Clear();
    for (const char16_t* name : {u"Order1", u"Order2"}) Add(Recent, name, name);
  }
  void Exited(rtl::TObject*) { Events.Log.push_back("exit"); }
  void UseRecordingRow() { Menu->OnGetControlClass = rtl::MethodOf<&ZCLPopupMenuTest::ControlClass>(this); }
  // Lets the recording row show the item "Detail".
  void ControlClass(vcl::TCustomActionBar*, vcl::TActionClient* client, vcl::TCustomActionControlClass& cls) {
    // The placeholder of a sub-menu has a null tag, and the cast then gives null as well. When the
    // class is left alone, the choice of the style stands.
    auto* item = dynamic_cast<vcl::TMenuItem*>(client->Tag());
    if (item && item->Name() == u"Detail") cls = vcl::TCustomActionControlClass::Of<TZclPmRecordingRow>();
  }
  const TDrawnRow* Row(const std::string& name) const {
    // The first record of a name is returned, and null for a row that was never drawn, which the
    // tests use for the separator.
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
  // The second showing goes by captions and opens the sub-menu on its way. "Order2" exists only
  // after FillRecent has run.
  Responder.Expect(u"ZoznamMenu").Menu(u"Posledné/Order2");
  Responder.Install();
  Menu->Popup(150, 150);
  vcl::Application->ProcessMessages();
  Menu->Popup(150, 150);
  vcl::Application->ProcessMessages();
  EXPECT_TRUE(Responder.Finished()) << rtl::StringToUtf8(Responder.Failure());
  // OnExitMenu comes before the click, because the click is delivered after the menu's loop has
  // ended. "click:Recent" stands before the second "exit", since the sub-menu is filled while the
  // loop still runs.
  EXPECT_EQ(Events.Log, (std::vector<std::string>{"exit", "click:Sort", "click:Recent", "exit", "click:Order2"}));
  EXPECT_FALSE(Menu->MenuActive());
}

TEST_F(ZCLPopupMenuTest, AltWhileTheMenuIsOpenLeavesTheFormsMenuBarAlone) {
  auto* bar = new vcl::TMainMenu(Form.get());
  // Add gives the bar's items the recording handler too, so opening the bar by Alt+S would leave a
  // line in the log.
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
    // The rows of the plain look are dropped, so that the checks of the styled pass can't be met
    // by old records.
    Menu->Rows.clear();
    const std::string png = testing::TempDir() + (styled ? "zcl_popup_styled.png" : "zcl_popup.png");
    // The step runs while Popup is still in its loop. It must end with Escape, because Popup
    // returns only when the menu closes.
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
    // The script is taken off so that the next pass can set its own expectation and install it
    // again.
    Responder.Uninstall();
  }
}

// A colour map that paints the rows lime and counts its copies.
Integer gZclPmLiveMaps = 0;
class TZclPmLimeMap : public vcl::TCustomActionBarColorMap {
  VCL_CLASS(TZclPmLimeMap, vcl::TCustomActionBarColorMap)
  explicit TZclPmLimeMap(vcl::TComponent* owner = nullptr) : vcl::TCustomActionBarColorMap(owner) { ++gZclPmLiveMaps; }
  // Together with the constructor this keeps the number of living maps, which shows whether a
  // showing frees the one it made.
  ~TZclPmLimeMap() override { --gZclPmLiveMaps; }
  void UpdateColors() override { Color = vcl::clLime; }
};

class TZclPmLimeStyle : public TZtCorrectedPopupStyle {
 public:
  // Only the map's class is replaced; the rest of the look comes from the corrected style.
  vcl::TCustomColorMapClass GetColorMapClass(vcl::TCustomActionBar*) override {
    return vcl::TCustomColorMapClass::Of<TZclPmLimeMap>();
  }
};

TEST_F(ZCLPopupMenuTest, EachShowingDrawsWithAColourMapOfTheClassTheStyleGives) {
  // The lime style lives on the stack of this test, so the earlier style is remembered and put
  // back before the test ends.
  vcl::TActionBarStyle* before = Menu->Style();
  ASSERT_NE(before, nullptr);
  vcl::TCustomActionBarColorMap* standard = nullptr;
  Responder.Expect(u"ZoznamMenu").Do(u"standard", [&](vcl::TCustomForm*) {
    ASSERT_NE(Menu->PopupBar(), nullptr);
    // The map belongs to the showing and is gone afterwards, so this pointer is later compared
    // with null and never followed.
    standard = Menu->PopupBar()->ColorMap();
    EXPECT_NE(dynamic_cast<vcl::TStandardColorMap*>(standard), nullptr);
    vcl::TypeKey(vcl::VK_ESCAPE);
  });
  TZclPmLimeStyle lime;
  Integer liveWhileShown = 0;
  bool limeRow = false;
  Responder.Expect(u"ZoznamMenu").Do(u"lime", [&](vcl::TCustomForm* window) {
    window->Repaint();
    ASSERT_NE(Menu->PopupBar(), nullptr);
    EXPECT_NE(dynamic_cast<TZclPmLimeMap*>(Menu->PopupBar()->ColorMap()), nullptr);
    // The count is taken while the menu is open; after the loop the map has already been freed.
    liveWhileShown = gZclPmLiveMaps;
    // The right end of the default row, where nothing is written.
    if (const TDrawnRow* detail = Row("Detail")) {
      vcl::TSize size;
      Integer stride = 0;
      // The stride counts pixels, so the index is row times stride plus column, here 2 below the
      // top and 3 in from the right edge of the row. The mask drops the highest byte, and lime
      // reads the same whether red or blue comes first.
      if (const std::uint32_t* pixels = vcl::WindowPixels(window->Handle(), size, stride))
        limeRow = (pixels[(detail->Rect.Top + 2) * stride + detail->Rect.Right - 3] & 0xFFFFFF) == 0x00FF00;
    }
    vcl::TypeKey(vcl::VK_ESCAPE);
  });
  Responder.Install();
  Menu->Popup(150, 150);
  vcl::Application->ProcessMessages();
  // The style is changed between two showings, so the second one has to make a new map of the new
  // class.
  Menu->SetStyle(&lime);
  Menu->Rows.clear();
  Menu->Popup(150, 150);
  vcl::Application->ProcessMessages();
  EXPECT_TRUE(Responder.Finished()) << rtl::StringToUtf8(Responder.Failure());
  EXPECT_NE(standard, nullptr);
  EXPECT_EQ(liveWhileShown, 1);
  EXPECT_TRUE(limeRow) << "the row's background is the map's";
  EXPECT_EQ(gZclPmLiveMaps, 0) << "freed with the showing's bar";
  EXPECT_EQ(Menu->PopupBar(), nullptr);
  Menu->SetStyle(before);
}

TEST_F(ZCLPopupMenuTest, RowsAreShownByTheControlsTheStyleAndOnGetControlClassChoose) {
  gZclPmRecordedRows.clear();
  UseRecordingRow();
  // Both clients live no longer than the showing. They are examined inside the step, and after the
  // loop just checked for null to prove that they were found.
  vcl::TActionClient* sortClient = nullptr;
  vcl::TActionClient* recentClient = nullptr;
  Responder.Expect(u"ZoznamMenu").Do(u"draw", [&](vcl::TCustomForm* window) {
    window->Repaint();
    ASSERT_NE(Menu->PopupBar(), nullptr);
    sortClient = Menu->ClientFor(Menu->Items()->Items(1));
    recentClient = Menu->ClientFor(Recent);
    if (sortClient) {
      auto* action = dynamic_cast<TMenuAction*>(sortClient->Action());
      EXPECT_TRUE(action && action->Checked() && action->GroupIndex() == 255);
      EXPECT_EQ(sortClient->Caption(), TZCLCustPopupMenu::ShownCaption(Menu->Items()->Items(1)));
      EXPECT_EQ(sortClient->Caption().find(u" .."), String::npos);
    }
    if (recentClient) {
      EXPECT_EQ(recentClient->Items()->ActionClient(0)->Tag(), nullptr) << "not opened yet";
    }
    // One bar is registered with the manager during the showing, against none after it, as checked
    // at the end.
    EXPECT_EQ(Menu->ActionManager()->ActionBars()->Count(), 1);
    vcl::TypeKey(vcl::VK_ESCAPE);
  });
  Responder.Install();
  Menu->Popup(150, 150);
  vcl::Application->ProcessMessages();
  EXPECT_TRUE(Responder.Finished()) << rtl::StringToUtf8(Responder.Failure());
  EXPECT_NE(sortClient, nullptr);
  EXPECT_NE(recentClient, nullptr);
  // An empty list would let the loop below pass without having checked a single row.
  ASSERT_FALSE(gZclPmRecordedRows.empty());
  // The recorded text keeps the "&" of the shortcut letter, because the row records the client's
  // caption and not the drawn text.
  for (const std::string& row : gZclPmRecordedRows) EXPECT_EQ(row, "&Detail");
  EXPECT_NE(Row("Sort"), nullptr) << "the other rows are the corrected style's";
  // The showing's bar, clients and actions are gone with its loop.
  EXPECT_EQ(Menu->PopupBar(), nullptr);
  EXPECT_EQ(Menu->ActionManager()->ActionBars()->Count(), 0);
  EXPECT_EQ(Menu->ActionManager()->ActionCount(), 0);
  // Closing with Escape reports the end of the menu but clicks nothing, and the sub-menu was not
  // filled.
  EXPECT_EQ(Events.Log, std::vector<std::string>{"exit"});
}

}  // namespace
