// The component tree view and a virtual string tree of 100,000 rows with a
// header, side by side on a real X11 display (Xvfb of the test's own),
// driven with xdotool as a person would: arrows, Right and Left to expand
// and collapse, "+" and "-", Home, End and Page Down, a click on an expand
// button, a click on a row, a double click, a click on a header column and
// a node dragged onto a folder. The form is drawn as PNG in the system look
// and the framework's style. Skipped, with the reason, without Xvfb or
// xdotool.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/lib/cmpl/uZtComponentTreeView.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclXvfbSupport.h"
#include "zt/zcl/ZclControlsTestSupport.h"

namespace {

using namespace zt;

class TCtvXItem : public TZtHierarchicalComponent {
  VCL_CLASS(TCtvXItem, TZtHierarchicalComponent)
  explicit TCtvXItem(vcl::TComponent* owner = nullptr) : TZtHierarchicalComponent(owner) {}
  String Label;
  String GetDisplayName() const override { return Label; }
};

class TCtvXRows : public rtl::TObject {
 public:
  std::vector<Integer> HeaderClicks;
  void GetText(vcl::TBaseVirtualTree*, vcl::PVirtualNode node, vcl::TColumnIndex column, vcl::TVSTTextType,
               String& text) {
    text = column <= 0 ? rtl::Format(u"Záznam %d", {Integer(node->Index)}) : rtl::Format(u"%d", {Integer(node->Index) * 7});
  }
  void HeaderClick(vcl::TVTHeader*, const vcl::TVTHeaderHitInfo& info) { HeaderClicks.push_back(info.Column); }
};

class ComponentTreeViewXcb : public vcltest::X11Test {
 protected:
  void TearDown() override {
    vcl::TStyleManager::Reset();
    vcltest::X11Test::TearDown();
  }
  TCtvXItem* Item(TZtHierarchicalComponent* root, TZtHierarchicalComponent* parent, const char16_t* label) {
    auto* c = new TCtvXItem(root);
    c->Label = label;
    if (parent) parent->Add(c);
    return c;
  }
  bool Until(const std::function<bool()>& done) { return vcl::Application->ProcessMessagesUntil(done, 10000); }
  static std::string X(vcl::TControl* c, vcl::TPoint p) { return std::to_string(c->ClientToScreen(p).X); }
  static std::string Y(vcl::TControl* c, vcl::TPoint p) { return std::to_string(c->ClientToScreen(p).Y); }
  bool Click(vcl::TControl* c, vcl::TPoint p, int count = 1) {
    return Xdotool({"mousemove", X(c, p), Y(c, p), "click", "--repeat", std::to_string(count), "--delay", "80", "1"});
  }
};

TEST_F(ComponentTreeViewXcb, TreesAreUsedWithKeysAndClicks) {
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    vcl::TStyleManager::Reset();
    if (styled)
      vcl::TStyleManager::SetStyle(vcl::TStyleManager::LoadFromFile(rtl::S(PLAVEX_STYLE_FILES) + u"/Kestrix.vsf"));
    auto styles = IPtr<zcltest::TNamedColorStyles>(rtl::NewObject<zcltest::TNamedColorStyles>());
    for (const auto& [name, colour] : std::initializer_list<std::pair<const char16_t*, vcl::TColor>>{
             {u"qcl_GlyphFaceEnabled", 0x4B3F32},
             {u"qcl_ActiveRecordHavingFocusBack", 0x897312},
             {u"qcl_ActiveRecordHavingFocusFont", 0xFFFFFF},
             {u"qcl_ActiveSelectedRecordWithoutFocusBack", 0xE0DCD8},
             {u"qcl_ActiveRecordWithoutFocusFont", 0x33291F}})
      styles->Colors[name] = colour;
    zcltest::TTopService colorService(IZtVeltoStyleManagerACe::IID,
                                      static_cast<IZtVeltoStyleManagerACe*>(styles.get()));

    // The structure: a company with two folders of three items each.
    auto* root = new TCtvXItem;
    root->Label = u"Firma";
    std::vector<TCtvXItem*> folders;
    for (const char16_t* name : {u"Účty", u"Banky"}) {
      TCtvXItem* folder = Item(root, root, name);
      folders.push_back(folder);
      for (int i = 1; i <= 3; ++i)
        Item(root, folder, (String(name) + rtl::Format(u" %d", {i})).c_str());
    }
    TCtvXRows rows;
    auto* form = rtl::NewObject<vcl::TForm>(nullptr);
    const std::string title = styled ? "ComponentTreeStyled" : "ComponentTree";
    form->SetCaption(rtl::Utf8ToString(title));
    form->SetBounds(100, 100, 560, 320);
    auto* tree = rtl::NewObject<TZtComponentTreeView>(form);
    tree->SetParent(form);
    tree->SetBounds(10, 10, 220, 260);
    tree->Load(root);
    auto* list = rtl::NewObject<TZALVirtualStringTree>(form);
    list->SetParent(form);
    list->SetBounds(240, 10, 300, 260);
    for (auto [text, width] : {std::pair{u"Záznam", 150}, std::pair{u"Hodnota", 100}}) {
      vcl::TVirtualTreeColumn* c = list->Header()->Columns()->Add();
      c->SetText(text);
      c->SetWidth(width);
    }
    list->Header()->SetOptions({vcl::hoVisible, vcl::hoColumnResize});
    list->TreeOptions()->SetSelectionOptions({vcl::toFullRowSelect});
    list->TreeOptions()->SetPaintOptions({vcl::toShowButtons, vcl::toShowHorzGridLines, vcl::toShowVertGridLines});
    list->OnGetText = rtl::MethodOf<&TCtvXRows::GetText>(&rows);
    list->OnHeaderClick = rtl::MethodOf<&TCtvXRows::HeaderClick>(&rows);
    list->SetRootNodeCount(100000);
    form->Show();
    ASSERT_TRUE(FocusWindow(title));
    ASSERT_TRUE(ShowsOnScreen(form->Handle()));

    auto focusedText = [&] { return rtl::StringToUtf8(tree->Text(tree->FocusedNode())); };
    // A click on the top row focuses it; the arrows walk and expand.
    const vcl::TRect top = tree->GetDisplayRect(tree->GetFirst());
    ASSERT_TRUE(Click(tree, vcl::TPoint(tree->Indent() + 20, top.Top + top.Height() / 2)));
    ASSERT_TRUE(Until([&] { return tree->FocusedNode() == tree->GetFirst(); }));
    ASSERT_TRUE(Keys({"Down", "Right", "Down", "Down"}));
    ASSERT_TRUE(Until([&] { return focusedText() == "Účty 2"; })) << focusedText();
    ASSERT_TRUE(Keys({"Left", "Left"}));
    ASSERT_TRUE(Until([&] { return focusedText() == "Účty" && !tree->Expanded(tree->FocusedNode()); })) << focusedText();
    ASSERT_TRUE(Keys({"plus"}));
    ASSERT_TRUE(Until([&] { return tree->Expanded(tree->FocusedNode()); }));
    ASSERT_TRUE(Keys({"minus", "End"}));
    ASSERT_TRUE(Until([&] { return focusedText() == "Banky"; })) << focusedText();
    ASSERT_TRUE(Keys({"Home"}));
    ASSERT_TRUE(Until([&] { return focusedText() == "Firma"; })) << focusedText();

    // A click on the expand button of "Banky", a double click on "Účty".
    vcl::PVirtualNode banks = tree->NodeAtRow(2);
    vcl::TRect r = tree->GetDisplayRect(banks);
    ASSERT_TRUE(Click(tree, vcl::TPoint(tree->Indent() + tree->Indent() / 2, r.Top + r.Height() / 2)));
    ASSERT_TRUE(Until([&] { return tree->Expanded(banks); }));
    vcl::PVirtualNode accounts = tree->NodeAtRow(1);
    r = tree->GetDisplayRect(accounts);
    ASSERT_TRUE(Click(tree, vcl::TPoint(tree->Indent() * 2 + 20, r.Top + r.Height() / 2), 2));
    ASSERT_TRUE(Until([&] { return tree->Expanded(accounts); }));
    EXPECT_EQ(tree->FocusedNode(), accounts);

    // "Účty 1" dragged onto "Banky" becomes its last item.
    vcl::PVirtualNode first = tree->GetFirstChild(accounts);
    const vcl::TRect from = tree->GetDisplayRect(first);
    const vcl::TRect to = tree->GetDisplayRect(banks);
    const vcl::TPoint a(tree->Indent() * 3 + 20, from.Top + from.Height() / 2);
    const vcl::TPoint b(tree->Indent() * 2 + 20, to.Top + to.Height() / 2);
    ASSERT_TRUE(Xdotool({"mousemove", X(tree, a), Y(tree, a), "mousedown", "1", "mousemove", X(tree, vcl::TPoint(a.X, a.Y + 8)),
                         Y(tree, vcl::TPoint(a.X, a.Y + 8)), "sleep", "0.2", "mousemove", X(tree, b), Y(tree, b), "sleep",
                         "0.2", "mouseup", "1"}));
    ASSERT_TRUE(Until([&] { return folders[1]->Count() == 4; }));
    EXPECT_EQ(static_cast<TCtvXItem*>(folders[1]->GetItem(3))->Label, u"Účty 1");
    EXPECT_EQ(folders[0]->Count(), 2);

    // The long list: a click on a row, Page Down, End; a header click.
    const Integer header = list->Header()->Height();
    ASSERT_TRUE(Click(list, vcl::TPoint(60, header + 5)));
    ASSERT_TRUE(Until([&] { return list->FocusedNode() == list->GetFirst(); }));
    ASSERT_TRUE(Keys({"Next", "Next"}));
    ASSERT_TRUE(Until([&] { return list->RowOfNode(list->FocusedNode()) == 2 * (list->VisibleRowCount() - 1); }));
    ASSERT_TRUE(Keys({"End"}));
    ASSERT_TRUE(Until([&] { return list->RowOfNode(list->FocusedNode()) == 99999; }));
    EXPECT_EQ(list->TopRow(), 100000 - list->VisibleRowCount());
    ASSERT_TRUE(Keys({"Up", "Up"}));
    ASSERT_TRUE(Until([&] { return list->RowOfNode(list->FocusedNode()) == 99997; }));
    ASSERT_TRUE(Click(list, vcl::TPoint(200, header / 2)));
    ASSERT_TRUE(Until([&] { return rows.HeaderClicks == std::vector<Integer>{1}; }));

    // Back to the component tree for the picture.
    ASSERT_TRUE(Click(tree, vcl::TPoint(tree->Indent() * 2 + 20, tree->GetDisplayRect(banks).Top + 4)));
    ASSERT_TRUE(Until([&] { return tree->FocusedNode() == banks && tree->Focused(); }));
    form->Update();
    vcl::Application->ProcessMessages();
    const auto png = std::filesystem::path(testing::TempDir()) / (styled ? "component-tree-styled.png" : "component-tree.png");
    EXPECT_TRUE(vcl::SaveWindowToPng(form->Handle(), rtl::Utf8ToString(png.string())));
    rtl::FreeObject(form);
    vcl::Application->ProcessMessages();
    delete root;
  }
}

}  // namespace
