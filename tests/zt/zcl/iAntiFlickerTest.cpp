/*
 * Checks that work run under CFxAntiFlicker::Run has redraw and alignment suspended around it, and
 * that the helpers for pages and parents find, name and reveal controls. The fixture builds a form
 * with a page control and two sheets, the first active, and puts a panel on each that records the
 * redraw messages and alignment calls it gets. The tests compare those records with the switches a
 * run is expected to make. Which sheet counts as visible rests on the page control's Active
 * pointer, because the test controls do not hide the inactive sheet.
 */
#include "zt/zcl/iAntiFlicker.h"

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "zt/zcl/ZclTestSupport.h"
#include "zt/zcl/iZCLControlOverrideDisableAlign.h"
#include "zt/zcl/uHelperTWinControl.h"

namespace {

using namespace zt;
using namespace zcltest;

// A panel that counts the redraw switches it gets and takes part in the
// alignment suspension.
class TCountingPanel : public vcl::TWinControl, public virtual IZCLControlOverrideAlign {
 public:
  ZT_INTERFACE_TABLE(vcl::TWinControl, IZCLControlOverrideAlign)
  using vcl::TWinControl::TWinControl;
  // Records each switch, true for redraw on again, then lets the base class answer. Refuse
  // overwrites that answer afterwards, as the base call could otherwise replace it; zero is what
  // WM_SETREDRAW returns when it was handled, so 1 reads as a refusal.
  void WndProc(vcl::TMessage& m) override {
    if (m.Msg == vcl::WM_SETREDRAW) Redraws.push_back(m.WParam != 0);
    vcl::TWinControl::WndProc(m);
    if (m.Msg == vcl::WM_SETREDRAW && Refuse) m.Result = 1;
  }
  void BeforeDisableAlign() override { Calls += "before;"; }
  void AfterEnableAlign() override { Calls += "after;"; }
  std::vector<bool> Redraws;
  std::string Calls;
  bool Refuse = false;
};

// A page control with two sheets, as the framework's controls answer.
class TTestSheet;
class TTestPages : public vcl::TWinControl, public virtual IZCLPageControl {
 public:
  ZT_INTERFACE_TABLE(vcl::TWinControl, IZCLPageControl, IZtWinControl)
  using vcl::TWinControl::TWinControl;
  vcl::TWinControl* GetParent() override { return Parent(); }
  void SetParent(vcl::TWinControl* value) override { vcl::TWinControl::SetParent(value); }
  vcl::TWinControl* GetControl() override { return this; }
  String TabbedParentPath() override { return zt::TabbedParentPath(this); }
  bool IsOnVisiblePage() override { return zt::IsOnVisiblePage(this); }
  bool ZtSetActivePage(IZCLTabSheet* page) override {
    Active = page;
    return true;
  }
  IPtr<IZCLTabSheet> GetActivePage() override { return Active; }
  void SetActivePage(IZCLTabSheet* value) override { Active = value; }
  IPtr<IZCLTabSheet> Active;
};

class TTestSheet : public vcl::TWinControl, public virtual IZCLTabSheet {
 public:
  ZT_INTERFACE_TABLE(vcl::TWinControl, IZCLTabSheet, IZtWinControl)
  using vcl::TWinControl::TWinControl;
  vcl::TWinControl* GetParent() override { return Parent(); }
  void SetParent(vcl::TWinControl* value) override { vcl::TWinControl::SetParent(value); }
  vcl::TWinControl* GetControl() override { return this; }
  String TabbedParentPath() override { return zt::TabbedParentPath(this); }
  bool IsOnVisiblePage() override { return zt::IsOnVisiblePage(this); }
  // Asks the parent for the interface instead of casting to a class; a sheet without a parent, or
  // under another kind of control, answers null.
  IPtr<IZCLPageControl> GetPageControl() override {
    IPtr<IZCLPageControl> pages;
    if (Parent()) Supports<IZCLPageControl>(static_cast<IInterface*>(Parent()), pages);
    return pages;
  }
};

class AntiFlicker : public ::testing::Test {
 protected:
  void SetUp() override {
    vcl::UseHeadlessBackend();
    Form = Make<vcl::TForm>(nullptr);
    Form->SetBounds(0, 0, 400, 300);
    Pages = new TTestPages(Form.get());
    Pages->SetParent(Form.get());
    Pages->SetName(u"Pages");
    First = new TTestSheet(Form.get());
    First->SetParent(Pages);
    First->SetName(u"First");
    Second = new TTestSheet(Form.get());
    Second->SetParent(Pages);
    Second->SetName(u"Second");
    Pages->Active = First;
    OnFirst = new TCountingPanel(Form.get());
    OnFirst->SetParent(First);
    OnSecond = new TCountingPanel(Form.get());
    OnSecond->SetParent(Second);
    Edit = new vcl::TWinControl(Form.get());
    Edit->SetParent(Second);
    Edit->SetTabStop(true);
    Form->Show();
  }
  // Owns the controls below, which were made with it as owner, so the plain pointers are valid
  // only as long as it is.
  TOwned<vcl::TForm> Form;
  TTestPages* Pages;
  TTestSheet *First, *Second;
  TCountingPanel *OnFirst, *OnSecond;
  vcl::TWinControl* Edit;
};

TEST_F(AntiFlicker, NestedRunsSuspendOnceAndHiddenPagesAreNotRedrawn) {
  EXPECT_FALSE(CFxAntiFlicker::Active());
  bool activeInside = false, innerRan = false;
  CFxAntiFlicker::Run(
      OnFirst,
      [&] {
        activeInside = CFxAntiFlicker::Active();
        EXPECT_TRUE(OnFirst->AlignDisabled());
        // The inner run on the same control adds nothing to the records: the checks below find one
        // off and one on, and one pair of alignment calls.
        CFxAntiFlicker::Run(OnFirst, [&] { innerRan = true; }, true, true);
        EXPECT_TRUE(CFxAntiFlicker::Active());
      },
      true, true);
  EXPECT_TRUE(activeInside && innerRan);
  EXPECT_FALSE(CFxAntiFlicker::Active());
  EXPECT_EQ(OnFirst->Redraws, (std::vector<bool>{false, true}));
  EXPECT_EQ(OnFirst->Calls, "before;after;");
  EXPECT_FALSE(OnFirst->AlignDisabled());
  // On the hidden second sheet: alignment only.
  CFxAntiFlicker::Run(OnSecond, [] {}, true, true);
  EXPECT_TRUE(OnSecond->Redraws.empty());
  EXPECT_EQ(OnSecond->Calls, "before;after;");
  // No control: the work alone.
  bool ran = false;
  // Here ran takes what Active() answers during the work, so false means a run without a control
  // does not count as active.
  CFxAntiFlicker::Run(nullptr, [&] { ran = CFxAntiFlicker::Active(); }, true, true);
  EXPECT_FALSE(ran);
}

TEST_F(AntiFlicker, FailuresResumeAndARefusedRedrawRaises) {
  EXPECT_THROW(CFxAntiFlicker::Run(OnFirst, [] { throw rtl::Exception(u"x"); }, true, true), rtl::Exception);
  EXPECT_FALSE(CFxAntiFlicker::Active());
  EXPECT_FALSE(OnFirst->AlignDisabled());
  // The off is paired with an on although the work threw, so the panel is not left frozen.
  EXPECT_EQ(OnFirst->Redraws, (std::vector<bool>{false, true}));
  OnFirst->Refuse = true;
  bool ran = false;
  // The refusal raises before the work starts, hence ran stays false.
  EXPECT_THROW(CFxAntiFlicker::Run(OnFirst, [&] { ran = true; }, true, false), EZCLSetRedraw);
  EXPECT_FALSE(ran);
  EXPECT_FALSE(CFxAntiFlicker::Active());  // later runs work
}

TEST_F(AntiFlicker, PagesAreRevealedAndPathsNamed) {
  EXPECT_TRUE(IsOnVisiblePage(OnFirst));
  EXPECT_FALSE(IsOnVisiblePage(Edit));
  RevealAndFocus(Edit);
  // Active holds an interface pointer, so the sheet is converted to the same interface before the
  // two are compared.
  EXPECT_EQ(Pages->Active.get(), static_cast<IZCLTabSheet*>(Second));
  EXPECT_TRUE(IsOnVisiblePage(Edit));
  EXPECT_TRUE(Edit->Focused());
  EXPECT_TRUE(ContainsControl(Form.get(), Edit));
  EXPECT_FALSE(ContainsControl(Form.get(), nullptr));
  EXPECT_FALSE(ContainsControl(First, Edit));
  EXPECT_TRUE(ContainsActiveWindow(Edit));
  EXPECT_EQ(TabbedParentPath(Edit), u"");
  vcl::TScrollInfo info;
  info.fMask = vcl::SIF_RANGE | vcl::SIF_PAGE | vcl::SIF_POS;
  info.nMax = 100;
  info.nPage = 10;
  info.nPos = 30;
  // Position 30 lies under the highest reachable one, 100 - (10 - 1) = 91, so it is taken
  // unclamped, returned and stored in the window.
  EXPECT_EQ(SetStyledScrollInfo(OnFirst, OnFirst->Handle(), vcl::SB_VERT, info, true), 30);
  EXPECT_EQ(vcl::GetScrollPos(OnFirst->Handle(), vcl::SB_VERT), 30);
}

// A form that marks itself a site form.
class TSiteForm : public vcl::TForm, public virtual IZtSiteFormMarker {
 public:
  ZT_INTERFACE_TABLE(vcl::TForm, IZtSiteFormMarker)
  using vcl::TForm::TForm;
};

TEST(TabbedPaths, APageControlOnASiteFormNamesIt) {
  vcl::UseHeadlessBackend();
  auto site = Make<TSiteForm>(nullptr);
  auto* pages = new TTestPages(site.get());
  pages->SetName(u"Pages");
  pages->SetParent(site.get());
  auto* sheet = new TTestSheet(site.get());
  sheet->SetName(u"Sheet");
  sheet->SetParent(pages);
  // The site form was given no name, and the path starts with its class name; the page control and
  // the sheet add their own names, outermost first.
  EXPECT_EQ(TabbedParentPath(pages), u"TSiteForm.Pages");
  EXPECT_EQ(TabbedParentPath(sheet), u"TSiteForm.Pages.Sheet");
}

}  // namespace
