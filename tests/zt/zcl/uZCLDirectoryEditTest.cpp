// The directory edit: where the folder browser starts, what its answer does
// to the text, the modified flag and a bound field, what the two dialog
// events may change, and when the button opens nothing.
#include "zt/zcl/uZtDirectoryEdit.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/lib/Core/iDataSet.h"
#include "platform/classes/ClassesPersistent.h"
#include "platform/db/DbTestSupport.h"
#include "platform/vcl/VclDialogs.h"
#include "platform/vcl/VclResponder.h"
#include "HostTesting.h"
#include "TestSupport.h"
#include "zt/zcl/ZclTestSupport.h"
#include "zt/zcl/uHelperTWinControl.h"
#include "zt/zrl/iRTTI.h"
#include "zt/zrl/iZRLFileUtils.h"

namespace {

using namespace zt;
using namespace zcltest;

// Records the dialog events and answers them as told.
struct TDialogEvents : rtl::TObject {
  // Both lists take the name as the edit handed it over, before any renaming, so their sizes also
  // count how often each event fired.
  std::vector<String> Before, After;
  // An empty string here means "leave the name alone", so these handlers cannot be told to blank
  // the name.
  String RenameBefore, RenameAfter;
  // The handlers only ever clear `action`; with the flags down it keeps the value the edit passed
  // in.
  bool StopBefore = false, StopAfter = false;
  void BeforeDialog(rtl::TObject*, String& name, bool& action) {
    Before.push_back(name);
    if (!RenameBefore.empty()) name = RenameBefore;
    if (StopBefore) action = false;
  }
  void AfterDialog(rtl::TObject*, String& name, bool& action) {
    After.push_back(name);
    if (!RenameAfter.empty()) name = RenameAfter;
    if (StopAfter) action = false;
  }
};

class DirectoryEdit : public ::testing::Test {
 protected:
  // The form is shown and the edit focused before the pump, so that keys typed by a test reach the
  // edit. The responder goes in last, after the window messages of the set-up have been handled.
  void SetUp() override {
    vcl::UseHeadlessBackend();
    // DropDown raises an exception when this check answers false, so the fixture lets it through;
    // one test turns it off again.
    vcl::SetInteractiveCheck([] { return true; });
    Form = Make<vcl::TForm>(nullptr);
    Form->SetName(u"Owner");
    Form->SetBounds(100, 100, 400, 300);
    Edit = rtl::NewObject<TZtDirectoryEdit>(Form.get());
    Edit->SetName(u"edtFolder");
    Edit->SetBounds(10, 10, 200, 23);
    Edit->SetParent(Form.get());
    Form->Show();
    Edit->SetFocus();
    Edit->OnBeforeDialog = rtl::MethodOf<&TDialogEvents::BeforeDialog>(&Events);
    Edit->OnAfterDialog = rtl::MethodOf<&TDialogEvents::AfterDialog>(&Events);
    Pump();
    Responder.Install();
  }
  // The interactive check is global, so the one found at construction is put back for the tests
  // that follow.
  void TearDown() override {
    Responder.Uninstall();
    Form.reset();
    vcl::SetInteractiveCheck(OldCheck);
  }
  static void Pump() { vcl::Application->ProcessMessages(); }
  // Goes through the mouse at the glyph's centre instead of calling Click, so the window under the
  // cursor must be the button.
  void ClickButton() {
    Clock.Advance(1000);  // never a double click
    vcl::MouseClick(vcl::WindowCenter(Edit->Button()->Glyph()->Handle()));
    Pump();
  }
  // An empty `sub` gives the temporary folder itself, without a trailing slash; Dir("a/b") gives
  // that path plus /a/b.
  String Dir(const char* sub = "") const { return rtl::Utf8ToString(*sub ? Temp.Path() + "/" + sub : Temp.Path()); }

  // Read while the fixture is being constructed, which is before SetUp installs its own check.
  std::function<bool()> OldCheck = vcl::InteractiveCheck();
  vcl::TFakeClock Clock;
  host::testing::TTempFolder Temp;
  TDialogEvents Events;
  vcl::TScriptedResponder Responder;
  TOwned<vcl::TForm> Form;
  // Owned by Form, so the pointer is dead once TearDown resets the form.
  TZtDirectoryEdit* Edit = nullptr;
};

TEST_F(DirectoryEdit, TheBrowserStartsAtTheTextTheInitialFolderOrTheDocuments) {
  const String documents = ZRLFile::GetSpecialFolderLocation(CSIDL_PERSONAL);
  const struct {
    const char16_t* Text;
    const char16_t* InitialDir;
    String Start;
  } cases[] = {
      {u"/data/in", u"/init", u"/data/in"},
      {u"", u"/init", u"/init"},
      {u"", u"", documents},
  };
  // With the action refused the edit leaves before the dialog, so the responder needs no step and
  // Before still shows the proposed folder.
  Events.StopBefore = true;  // nothing is shown
  for (const auto& c : cases) {
    Events.Before.clear();
    Edit->SetText(c.Text);
    Edit->SetInitialDir(c.InitialDir);
    // Cleared after the assignments, so a raised flag could only come from the click.
    Edit->SetModified(false);
    ClickButton();
    ASSERT_EQ(Events.Before.size(), 1u);
    EXPECT_EQ(Events.Before[0], c.Start);
    EXPECT_EQ(Edit->Text(), c.Text) << "stopped before the dialog";
    EXPECT_FALSE(Edit->Modified());
    EXPECT_TRUE(Events.After.empty());
  }
}

TEST_F(DirectoryEdit, AConfirmedFolderBecomesTheTextACancelledOneChangesNothing) {
  std::filesystem::create_directories(Temp.Path() + "/a/b");
  // Alt+Down opens the browser too; OnBeforeDialog chose where it starts.
  Events.RenameBefore = Dir("a");
  // The dialog runs while the key is being handled, so its folder is copied out here and compared
  // once the pump has returned.
  String shown;
  Responder.Expect(vcl::SFolderDialogTitle)
      .Do(u"look", [&](vcl::TCustomForm* f) {
        shown = static_cast<vcl::TFolderDialogForm*>(f)->FolderEdit()->Text();
        EXPECT_EQ(static_cast<vcl::TLabel*>(vcl::FindControlByPath(f, u"Caption"))->Caption(),
                  SZCLDirectoryEditCaption);
        EXPECT_EQ(static_cast<vcl::TDialogForm*>(f)->OwnerWindow(), Form->Handle());
      })
      .Folder(Dir("a/b"));
  Edit->SetText(u"/elsewhere");
  vcl::TypeKey(vcl::VK_DOWN, {vcl::ssAlt});
  Pump();
  // The handler's rename wins over the edit's own text, /elsewhere.
  EXPECT_EQ(shown, Dir("a"));
  EXPECT_EQ(Edit->Text(), Dir("a/b"));
  EXPECT_TRUE(Edit->Modified());
  EXPECT_EQ(Events.After, std::vector<String>{Dir("a/b")});

  // Cancelled: text and flag stay, OnAfterDialog is not raised.
  Events.RenameBefore.clear();
  // The confirmed choice above raised the flag; lowered here, it shows whether cancelling touches
  // it.
  Edit->SetModified(false);
  Responder.Expect(vcl::SFolderDialogTitle).Cancel();
  ClickButton();
  EXPECT_EQ(Edit->Text(), Dir("a/b"));
  EXPECT_FALSE(Edit->Modified());
  // Still the single entry of the confirmed round.
  EXPECT_EQ(Events.After.size(), 1u);

  // OnAfterDialog rewrites the choice, or throws it away.
  Events.RenameAfter = u"/rewritten";
  Responder.Expect(vcl::SFolderDialogTitle).Folder(Dir("a"));
  ClickButton();
  EXPECT_EQ(Edit->Text(), u"/rewritten");
  // Left set, it would turn a choice that should be dropped into the same /rewritten, and the text
  // check below could not tell the two apart.
  Events.RenameAfter.clear();
  Events.StopAfter = true;
  Edit->SetModified(false);
  Responder.Expect(vcl::SFolderDialogTitle).Folder(Dir("a"));
  ClickButton();
  EXPECT_EQ(Edit->Text(), u"/rewritten");
  EXPECT_FALSE(Edit->Modified());
  EXPECT_TRUE(Responder.Finished());
  EXPECT_EQ(Responder.Failure(), u"");
}

TEST_F(DirectoryEdit, AReadOnlyOrDisabledEditOpensNothing) {
  // The responder has no step: a dialog would fail it.
  const struct {
    // Read-only but enabled first, then editable but disabled, so each state has to block the
    // browser by itself.
    bool ReadOnly, Enabled;
  } cases[] = {{true, true}, {false, false}};
  for (const auto& c : cases) {
    Edit->SetReadOnly(c.ReadOnly);
    Edit->SetEnabled(c.Enabled);
    // The three ways in: the button's Click called directly, the key, and DropDown itself. Before
    // must stay empty for all of them, so the refusal comes even ahead of OnBeforeDialog.
    Edit->Button()->Click();
    vcl::TypeKey(vcl::VK_DOWN, {vcl::ssAlt});
    Pump();
    Edit->DropDown(true);
    EXPECT_TRUE(Events.Before.empty()) << c.ReadOnly;
    Edit->SetReadOnly(false);
    Edit->SetEnabled(true);
  }
  EXPECT_EQ(Responder.Failure(), u"");
}

TEST_F(DirectoryEdit, ABoundEditWritesTheChosenFolderToItsField) {
  vcltest::TRefDataSet ds;
  ds.FieldDefs()->Add(u"PATH", vcl::ftWideString, 200);
  ds.Open();
  ds.AppendRecord({rtl::Variant(u"/old")});
  vcl::TDataSource source;
  source.SetDataSet(&ds);
  Edit->SetDataSource(&source);
  Edit->SetDataField(u"PATH");
  EXPECT_EQ(Edit->Text(), u"/old");
  Responder.Expect(vcl::SFolderDialogTitle).Folder(Dir());
  Edit->Button()->Click();
  Pump();
  // Taking the folder has put the data set into edit mode, as typing would.
  EXPECT_EQ(ds.State(), vcl::dsEdit);
  EXPECT_EQ(Edit->Text(), Dir());
  // Sends the leave notification without moving the focus; this is the step that carries the text
  // into the field.
  Edit->Perform(vcl::CM_EXIT);
  EXPECT_EQ(ds.FieldByName(u"PATH")->AsString(), Dir());
  ds.Cancel();
  // The data set and the source are locals and die before the form does, so the edit has to let go
  // of them here.
  Edit->SetDataSource(nullptr);
}

TEST_F(DirectoryEdit, AProcessThatMayNotShowWindowsIsRefusedBeforeAnyWindow) {
  vcl::SetInteractiveCheck([] { return false; });
  Edit->SetText(Dir());
  EXPECT_THROW(Edit->DropDown(true), rtl::Exception);
  EXPECT_EQ(Edit->Text(), Dir());
  // The exception must not leave the control of this name behind on the form.
  for (Integer i = 0; i < Form->ControlCount(); ++i) EXPECT_NE(Form->Controls(i)->Name(), ZtBlurerName);
}

// Refuses digits in PATH.
class TNoDigitsInPath : public vcltest::TRefDataSet, public virtual IZtValidationCharObject {
 public:
  ZT_INTERFACE_TABLE(vcltest::TRefDataSet, IZtValidationCharObject)
  bool IsValidChar(StringView fieldName, Char key) override { return fieldName != u"PATH" || key < u'0' || key > u'9'; }
};

TEST(ZtDirectoryEdit, TheDataSetMayRefuseTypedCharactersAndTheOptionsArePublished) {
  vcl::UseHeadlessBackend();
  auto form = Make<vcl::TForm>(nullptr);
  auto* edit = rtl::NewObject<TZtDirectoryEdit>(form.get());
  edit->SetParent(form.get());
  // Without a field there is no data set to ask, so the digit passes.
  EXPECT_TRUE(edit->IsKeyValid(u'7')) << "unbound";
  TNoDigitsInPath ds;
  ds.FieldDefs()->Add(u"PATH", vcl::ftWideString, 20);
  ds.Open();
  vcl::TDataSource source;
  source.SetDataSet(&ds);
  edit->SetDataSource(&source);
  edit->SetDataField(u"PATH");
  EXPECT_TRUE(edit->IsKeyValid(u'a'));
  EXPECT_FALSE(edit->IsKeyValid(u'7'));
  edit->SetDataSource(nullptr);

  // The button is there from the start, with the folder images.
  EXPECT_TRUE(edit->Button()->Visible());
  EXPECT_TRUE(edit->Button()->Enabled());
  // Normal and pressed share index 32, so pressing alone does not change the picture.
  edit->InitButtonImages();
  EXPECT_EQ(edit->Button()->ImageIndex(), 32);
  EXPECT_EQ(edit->Button()->DisabledImageIndex(), 30);
  EXPECT_EQ(edit->Button()->HotImageIndex(), 34);
  EXPECT_EQ(edit->Button()->PressedImageIndex(), 32);

  // DialogOptions and InitialDir are reached by name, as the filer does.
  CFxRTTI::SetPropValue(edit, u"DialogOptions", rtl::Variant(u"[sdAllowCreate,sdPrompt]"));
  EXPECT_EQ(edit->DialogOptions(), (vcl::TSelectDirOpts{vcl::sdAllowCreate, vcl::sdPrompt}));
  CFxRTTI::SetPropValue(edit, u"InitialDir", rtl::Variant(u"/start"));
  EXPECT_EQ(edit->InitialDir(), u"/start");

}

TEST(ZtDirectoryEdit, TheEditStyleHookIsRegisteredForBothClasses) {
  // Registrations are counted: the units' start-up adds one each (other
  // tests reset the style manager). The published table stays registered.
  InitializeZCLDirectoryEdit();
  InitializeZtDirectoryEdit();
  EXPECT_EQ(vcl::TStyleManager::HookClassFor(TZCLDirectoryEdit::StaticClass())->Name, u"TZCLCustEditStyleHook");
  EXPECT_EQ(vcl::TStyleManager::HookClassFor(TZtDirectoryEdit::StaticClass())->Name, u"TZCLCustEditStyleHook");
  // Takes back the product edit's hook; the framework edit's is removed by hand just below, so
  // both registrations made above are undone.
  FinalizeZtDirectoryEdit();
  vcl::TStyleManager::UnRegisterStyleHook(TZCLDirectoryEdit::StaticClass(),
                                          vcl::StyleHookClass<TZCLCustEditStyleHook>(u"TZCLCustEditStyleHook"));
  // The finaliser also took the class out of the registry the start-up
  // put it in; it goes back for the tests that read streams naming it.
  vcl::RegisterClass(TZtDirectoryEdit::StaticClass());
}

}  // namespace
