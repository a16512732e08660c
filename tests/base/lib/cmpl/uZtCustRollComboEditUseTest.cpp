// The roll combo edit used as a person uses it, headless, through the one
// roll service the framework registers: the host stand-in's roll site in
// the modal roll form (typing, arrows, Enter, a double click, Escape), the
// read-only edit's detail (modal, and docked in the host's main window),
// the context menu opened with the right mouse button, the multi choice
// typed with completions, the configured pause before suggestions, the
// keys and clicks of the suggestion list (and an error drawn in it), and
// hostile texts that stay values.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "HostRollTesting.h"
#include "HostTesting.h"
#include "RollComboEditTestSupport.h"
#include "base/lib/Core/Roll.Interfaces.h"
#include "base/lib/Core/uParams.h"
#include "base/lib/cmpl/iGridFindDialog.h"
#include "base/lib/cmpl/uZtCustRollComboEdit.h"
#include "base/lib/cmpl/uZtPopupMenu.h"
#include "base/lib/cmpl/uZtRollComboEditPopup.h"
#include "base/lib/cmpl/uZtRollForms.h"
#include "base/lib/cmpl/uZtRollService.h"
#include "platform/graphics/GfxRecordingDevice.h"
#include "host/HostComboDisplaySettings.h"
#include "host/HostDatabase.h"
#include "host/HostFixture.h"
#include "host/HostRoll.h"
#include "host/HostRollSite.h"
#include "host/HostSiteDock.h"
#include "host/HostStandIn.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclBackend.h"
#include "platform/vcl/VclClipboard.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclMenus.h"
#include "platform/vcl/VclResponder.h"
#include "platform/vcl/VclSimulatedInput.h"
#include "platform/vcl/VclStdCtrls.h"
#include "platform/vcl/VclTestSupport.h"
#include "platform/vcl/VclWindows.h"
#include "platform/vcl/VclWindowsAnimate.h"
#include "zt/zcl/ZclControlsTestSupport.h"
#include "zt/zrl/uZantorClientACe.h"

namespace {

using namespace zt;
using zt::host::THostRollSite;
using zt::host::testing::FirmsRollClass;

// The roll site shown in a roll form the responder acts on.
THostRollSite* UseSiteOf(vcl::TCustomForm* form) {
  auto* roll = dynamic_cast<TRollForm*>(form);
  if (!roll || !roll->Container()) return nullptr;
  return dynamic_cast<THostRollSite*>(roll->Container()->GetSite().get());
}

// An error among the suggestions, with a text of its own.
class TRollEditErrorSuggestion : public TZtWhispererItem {
 public:
  explicit TRollEditErrorSuggestion(const String& caption) : TZtWhispererItem(TError{}, String()), fCaption(caption) {}
  String GetCaption() override { return fCaption; }
  String GetSecondaryRow() override { return String(); }
  bool GetHasSecondaryRow() override { return false; }
  String GetClassIdentification() override { return u"TRollEditErrorSuggestion"; }

 private:
  String fCaption;
};

// The host's roll whose suggestions end with that error.
class TRollEditRollWithAnError : public host::THostRoll {
 public:
  using host::THostRoll::THostRoll;
  IPtr<IZtWhispererItems> GetWhispererItems(const String& value, bool onlyFirstItem,
                                            IZtBusinessObject* dataObject) override {
    IPtr<IZtWhispererItems> items = host::THostRoll::GetWhispererItems(value, onlyFirstItem, dataObject);
    items->Add(NewObject<TRollEditErrorSuggestion>(u"ALFA: spojenie zlyhalo"));
    items->First();
    return items;
  }
};

// The host's roll suggesting captions whose folded text is longer or
// shorter than the text itself: Hangul syllables, a decomposed letter.
class TRollEditRollWithForeignCaptions : public host::THostRoll {
 public:
  using host::THostRoll::THostRoll;
  IPtr<IZtWhispererItems> GetWhispererItems(const String&, bool, IZtBusinessObject*) override {
    IPtr<IZtWhispererItems> items = TZtWhispererItems::New();
    items->Add(NewObject<host::THostWhispererItem>(u"0000000901", u"Gama 한국어한국어 Gama", u"", u""));
    items->Add(NewObject<host::THostWhispererItem>(u"0000000902", u"Re\u0301mi Gama", u"", u""));
    items->Add(NewObject<host::THostWhispererItem>(u"0000000903", u"Gama Alfa", u"", u""));
    items->First();
    return items;
  }
};

// The host's roll suggesting one firm whose name is a very long text with
// the searched word all through it, and a second row as long.
class TRollEditRollWithALongCaption : public host::THostRoll {
 public:
  using host::THostRoll::THostRoll;
  static String Caption() {
    String text;
    for (Integer i = 0; i < 12800; ++i) text += u"Gama ";  // 64,000 characters
    return text;
  }
  IPtr<IZtWhispererItems> GetWhispererItems(const String&, bool, IZtBusinessObject*) override {
    IPtr<IZtWhispererItems> items = TZtWhispererItems::New();
    items->Add(NewObject<host::THostWhispererItem>(u"0000000601", Caption(), Caption(), u""));
    items->First();
    return items;
  }
};

// One host object that is both the roll combo edit's display-settings
// dialog and the grids' find dialog, made for either class ID; it notes
// which of its methods was called, and with what.
class TRollEditBothDialogs : public rtl::TInterfacedObject,
                             public virtual IZtComboDisplaySettings,
                             public virtual IZtGridFindDialog {
 public:
  ZT_INTERFACE_TABLE(rtl::TInterfacedObject, IZtGridFindDialog, IZtComboDisplaySettings)
  explicit TRollEditBothDialogs(std::vector<String>* calls) : fCalls(calls) {}
  void Show(IZtContext*, TZtCustRollComboEdit* edit) override { fCalls->push_back(u"Show " + edit->Name()); }
  void ExecuteDBGridFindDialog(IZtContext*, TObject* grid, StringView addFields) override {
    // Read carefully: reached through the other table, the text is garbage.
    auto* component = dynamic_cast<vcl::TComponent*>(grid);
    fCalls->push_back(u"Find " + (component ? component->Name() : String()) + u" " +
                      (addFields.size() <= 64 ? String(addFields) : String(u"?")));
  }
  void ExecuteMultiGridFindDialog(TObject*) override { fCalls->push_back(u"FindMulti"); }

 private:
  std::vector<String>* fCalls;
};

class TRollEditBothFactory : public TZtApplicationContextExtension, public virtual IZtObjectFactoryACe {
 public:
  using inherited = TZtApplicationContextExtension;
  ZT_INTERFACE_TABLE(inherited, IZtObjectFactoryACe)
  explicit TRollEditBothFactory(std::vector<String>* calls) : fCalls(calls) {}
  IPtr<IInterface> CreateObject(const TGUID& classId) override {
    if (classId != CLSID_ZtGridFindDialog && classId != CLSID_ZtComboDisplaySettings) return nullptr;
    return IPtr<IInterface>(static_cast<IZtComboDisplaySettings*>(NewObject<TRollEditBothDialogs>(fCalls)));
  }

 private:
  std::vector<String>* fCalls;
};

// A host built to the display-settings dialog's old identifier: its
// object answers that one only.
class TRollEditOldSettingsDialog : public rtl::TInterfacedObject, public virtual IZtComboDisplaySettingsOld {
 public:
  ZT_INTERFACE_TABLE(rtl::TInterfacedObject, IZtComboDisplaySettingsOld)
  explicit TRollEditOldSettingsDialog(std::vector<String>* calls) : fCalls(calls) {}
  void Show(IZtContext*, TZtCustRollComboEdit* edit) override { fCalls->push_back(u"Show " + edit->Name()); }

 private:
  std::vector<String>* fCalls;
};

class TRollEditOldFactory : public TZtApplicationContextExtension, public virtual IZtObjectFactoryACe {
 public:
  using inherited = TZtApplicationContextExtension;
  ZT_INTERFACE_TABLE(inherited, IZtObjectFactoryACe)
  explicit TRollEditOldFactory(std::vector<String>* calls) : fCalls(calls) {}
  IPtr<IInterface> CreateObject(const TGUID& classId) override {
    if (classId != CLSID_ZtComboDisplaySettings) return nullptr;
    return IPtr<IInterface>(static_cast<IZtComboDisplaySettingsOld*>(NewObject<TRollEditOldSettingsDialog>(fCalls)));
  }

 private:
  std::vector<String>* fCalls;
};

class RollComboEditUse : public rolledittest::TRollEditFormTest {
 public:
  IPtr<IZtRoll> RollWithALongCaption() {
    return IPtr<IZtRoll>(NewObject<TRollEditRollWithALongCaption>(
        &f.Host(), f.Host().Rolls().Definition(FirmsRollClass), Edit->SecurityMask()));
  }
  // BETA chosen and `typed` typed over it; true once the suggestions show.
  bool SuggestOverBeta(StringView typed) {
    Choose(u"0000000201");
    Edit->SelectAll();
    Type(typed);
    return vcl::Application->ProcessMessagesUntil([&] { return Edit->IsPopupShown(); }, 5000);
  }
  IPtr<IZtRoll> RollWithForeignCaptions() {
    return IPtr<IZtRoll>(NewObject<TRollEditRollWithForeignCaptions>(
        &f.Host(), f.Host().Rolls().Definition(FirmsRollClass), Edit->SecurityMask()));
  }
  IPtr<IZtRoll> RollWithAnError() {
    return IPtr<IZtRoll>(NewObject<TRollEditRollWithAnError>(&f.Host(), f.Host().Rolls().Definition(FirmsRollClass),
                                                             Edit->SecurityMask()));
  }
  void SetUp() override {
    vcl::UseHeadlessBackend();
    f.Host().SetRecording(true);
    MakeForm(false);
    ShowForm();
  }
  void TearDown() override {
    Responder.reset();
    f.Host().SetSiteDock(nullptr);
    FreeForm();
  }
  // The person's steps in the next modal windows.
  void Script(StringView script) {
    Responder.reset();
    Responder = std::make_unique<vcl::TScriptedResponder>();
    Responder->Load(script);
    Responder->Install();
  }
  // ALFA chosen and all its text selected; the next modal window is the
  // small roll form, whose list the script looks at first.
  void ExpectTheListOnAlfa() {
    Choose(u"0000000101");
    Edit->SetFocus();
    Edit->SelectAll();
    Forms.clear();
    Script(u"expect TRollPopupForm\n");
    LookAtTheList();
  }
  // A step of the script: remembers the record the roll form's list shows
  // and the site's calls.
  void LookAtTheList() {
    Responder->Do(u"look at the list", [this](vcl::TCustomForm* form) {
      Forms.push_back(form->ClassName());
      THostRollSite* site = UseSiteOf(form);
      ASSERT_NE(site, nullptr);
      const Integer index = site->List()->ItemIndex();
      OpenedOn = index >= 0 ? site->List()->Items()->Strings(index) : String();
      SiteCalls = site->Calls();
    });
  }
  // A step: a double click at a point of the list (row < 0: below the last
  // record), through the input path.
  void DoubleClickRow(Integer row) {
    Responder->Do(u"double click", [row](vcl::TCustomForm* form) {
      THostRollSite* site = UseSiteOf(form);
      ASSERT_NE(site, nullptr);
      vcl::TListBox* list = site->List();
      const vcl::TRect r = list->ItemRect(row < 0 ? list->Count() - 1 : row);
      const vcl::TPoint p = list->ClientToScreen(vcl::TPoint(20, row < 0 ? r.Bottom + 40 : r.Top + 3));
      ASSERT_LT(p.Y, list->ClientToScreen(vcl::TPoint(0, list->ClientHeight())).Y);
      vcl::MouseClick(p);
      vcl::MouseClick(p);
    });
  }
  bool Has(const std::vector<String>& calls, StringView call) {
    return std::find(calls.begin(), calls.end(), String(call)) != calls.end();
  }

  vcltest::TInteractiveScope Interactive{true};
  std::unique_ptr<vcl::TScriptedResponder> Responder;
  std::vector<String> Forms;
  String OpenedOn;
  std::vector<String> SiteCalls;
};

TEST_F(RollComboEditUse, TheRollsListIsUsedWithKeysAndDoubleClicksInItsModalForm) {
  // The list is in the order of the codes: 100%, ALFA, BETA, BRAVO, GAMA, O'N.
  struct TCase {
    const char* name;
    const char16_t* typed;
    bool button;  // Alt+Down instead of Enter
    std::function<void(RollComboEditUse&)> person;
    const char16_t* openedOn;
    const char16_t* text;
    const char16_t* dataText;
  } cases[] = {
      {"unknown text, typing picks", u"zzz", false, [](RollComboEditUse& t) { t.Responder->Type(u"br").Key(u"Enter"); },
       u"100%", u"BRAVO", u"0000000301"},
      {"a letter typed again walks its records", u"zzz", false,
       [](RollComboEditUse& t) { t.Responder->Type(u"bb").Key(u"Enter"); }, u"100%", u"BRAVO", u"0000000301"},
      {"Escape keeps the value", u"zzz", false, [](RollComboEditUse& t) { t.Responder->Key(u"Esc"); }, u"100%",
       u"ALFA", u"0000000101"},
      {"the button opens on the first match, arrows pick", u"bet", true,
       [](RollComboEditUse& t) { t.Responder->Key(u"Down").Key(u"Enter"); }, u"BETA", u"BRAVO", u"0000000301"},
      {"End and Enter", u"zzz", false, [](RollComboEditUse& t) { t.Responder->Key(u"End").Key(u"Enter"); }, u"100%",
       u"O'N", u"0000000401"},
      {"a double click below the records picks nothing, one on a record picks", u"zzz", false,
       [](RollComboEditUse& t) {
         t.DoubleClickRow(-1);
         t.DoubleClickRow(4);
       },
       u"100%", u"GAMA", u"0000000601"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectTheListOnAlfa();
    c.person(*this);
    Type(c.typed);
    Key(c.button ? vcl::VK_DOWN : vcl::VK_RETURN, c.button ? vcl::TShiftState{vcl::ssAlt} : vcl::TShiftState{});
    EXPECT_TRUE(Responder->Finished()) << rtl::StringToUtf8(Responder->Failure());
    EXPECT_EQ(Forms, std::vector<String>{u"TRollPopupForm"});
    EXPECT_EQ(OpenedOn, c.openedOn);
    EXPECT_EQ(Edit->Text(), c.text);
    EXPECT_EQ(Edit->DataText(), c.dataText);
    EXPECT_FALSE(Edit->InAsyncRequest());
    // Typing on and Escape put back what the list gave.
    Type(u"q");
    Key(vcl::VK_ESCAPE);
    EXPECT_EQ(Edit->Text(), c.text);
    EXPECT_EQ(Edit->DataText(), c.dataText);
  }
}

TEST_F(RollComboEditUse, AReadOnlyEditOpensItsRecordInDetailAndKeepsItsValue) {
  Choose(u"0000000201");
  Edit->SetReadOnly(true);
  EXPECT_TRUE(Edit->Button()->Enabled());
  // Modal: the large form on the record; what the person does there is
  // only looking.
  Script(u"expect TRollForm\n");
  LookAtTheList();
  Responder->Key(u"Down").Key(u"Enter");
  Edit->ButtonClick();
  EXPECT_TRUE(Responder->Finished()) << rtl::StringToUtf8(Responder->Failure());
  EXPECT_EQ(Forms, std::vector<String>{u"TRollForm"});
  EXPECT_EQ(OpenedOn, u"BETA");
  EXPECT_TRUE(Has(SiteCalls, u"ApplySiteCommand DoShow;0000000201"));
  EXPECT_EQ(Edit->DataText(), u"0000000201");
  EXPECT_EQ(Edit->Text(), u"BETA");
  // With Shift held the site gets no command.
  Script(u"expect TRollForm\n");
  LookAtTheList();
  Responder->Key(u"Esc");
  vcl::InputKey(vcl::TKeyInput{vcl::VK_SHIFT, 0, true, false, {}});
  Pump();
  Edit->ButtonClick();
  vcl::InputKey(vcl::TKeyInput{vcl::VK_SHIFT, 0, false, false, {}});
  Pump();
  EXPECT_TRUE(Responder->Finished()) << rtl::StringToUtf8(Responder->Failure());
  EXPECT_TRUE(Has(SiteCalls, u"ApplySiteCommand "));
  EXPECT_FALSE(Has(SiteCalls, u"ApplySiteCommand DoShow;0000000201"));
  // Docked in the host's main window: the call ends at once, the site only
  // shows the record, and choosing there changes nothing in the edit.
  Responder.reset();
  f.Host().SetSiteDock(IPtr<host::THostSiteDock>(NewObject<host::THostSiteDock>()));
  f.Host().SiteDock()->MainWindow()->Show();
  Edit->ButtonClick();
  ASSERT_EQ(f.Host().SiteDock()->Docked().size(), 1u);
  auto* site = dynamic_cast<THostRollSite*>(f.Host().SiteDock()->Docked()[0]->Container()->GetSite().get());
  ASSERT_NE(site, nullptr);
  EXPECT_TRUE(Has(site->Calls(), u"SetRolled False"));
  EXPECT_FALSE(site->GetAsyncMode());
  EXPECT_FALSE(Edit->InAsyncRequest());
  site->List()->SetItemIndex(4);
  site->Choose();
  Pump();
  EXPECT_EQ(Edit->DataText(), u"0000000201");
  EXPECT_EQ(Edit->Text(), u"BETA");
}

TEST_F(RollComboEditUse, TheContextMenuIsOpenedWithTheRightButton) {
  Choose(u"0000000101");
  vcl::TPopupMenu* menu = Edit->PopupMenu();
  ASSERT_NE(menu, nullptr) << "a roll with editable fields gives the edit its menu";
  std::vector<String> captions;
  for (Integer i = 0; i < menu->Items()->Count(); ++i) captions.push_back(menu->Items()->Items(i)->Caption());
  EXPECT_EQ(captions, (std::vector<String>{u"Kopírovať do schránky", u"Vybrať všetko", u"-", u"Nastaviť zobrazenie",
                                           u"Východiskové nastavenie zobrazenia",
                                           u"Otvoriť agendu na vyhľadanie detailov", u"-", u"Vyčistiť"}));
  const vcl::TPoint inEdit = Edit->ClientToScreen(vcl::TPoint(20, 8));
  auto rightClick = [&] {
    vcl::MouseClick(inEdit, vcl::mbRight);
    Pump();
  };
  // Copy.
  vcl::Clipboard()->SetAsText(u"");
  Script(u"menu Kopírovať do schránky\n");
  rightClick();
  EXPECT_TRUE(Responder->Finished()) << rtl::StringToUtf8(Responder->Failure());
  EXPECT_EQ(vcl::Clipboard()->AsText(), u"ALFA");
  // The detail, in the large form.
  Script(u"menu Otvoriť agendu na vyhľadanie detailov\nexpect TRollForm\n");
  LookAtTheList();
  Responder->Key(u"Esc");
  rightClick();
  EXPECT_TRUE(Responder->Finished()) << rtl::StringToUtf8(Responder->Failure());
  EXPECT_EQ(OpenedOn, u"ALFA");
  // Read-only: no "Vyčistiť".
  Edit->SetReadOnly(true);
  bool clearShown = true;
  Script(u"");
  Responder->Do(u"look at the menu", [&](vcl::TCustomForm*) { clearShown = menu->Items()->Items(7)->Visible(); });
  Responder->Cancel();
  rightClick();
  EXPECT_TRUE(Responder->Finished()) << rtl::StringToUtf8(Responder->Failure());
  EXPECT_FALSE(clearShown);
  EXPECT_EQ(Edit->DataText(), u"0000000101");
  // Nor does Ctrl+Delete clear a read-only edit.
  Edit->SetFocus();
  Key(vcl::VK_DELETE, vcl::TShiftState{vcl::ssCtrl});
  EXPECT_EQ(Edit->DataText(), u"0000000101");
  // Editable again: "Vyčistiť" clears the value and the connected caption.
  Edit->SetReadOnly(false);
  Script(u"menu Vyčistiť\n");
  rightClick();
  EXPECT_TRUE(Responder->Finished()) << rtl::StringToUtf8(Responder->Failure());
  EXPECT_EQ(Edit->DataText(), u"0000000000");
  EXPECT_EQ(Edit->Text(), u"");
  EXPECT_EQ(Label->Caption(), u"");
  // Ctrl+Delete does the same.
  Choose(u"0000000201");
  Edit->SetFocus();
  Key(vcl::VK_DELETE, vcl::TShiftState{vcl::ssCtrl});
  EXPECT_EQ(Edit->DataText(), u"0000000000");
  EXPECT_EQ(Edit->Text(), u"");
  // An edit that has a menu of its own keeps it.
  auto* own = new vcl::TPopupMenu(Form);
  auto* other = rtl::NewObject<rolledittest::TFirmRollEdit>(Form);
  other->SetParent(Form);
  other->OnGetContext = rtl::MethodOf<&TRollEditFormTest::Context>(this);
  other->SetPopupMenu(own);
  ASSERT_NE(other->Roll(), nullptr);
  EXPECT_EQ(other->PopupMenu(), own);
}

TEST_F(RollComboEditUse, AMultiChoiceIsTypedWithCompletionsAndHoldsTheIDs) {
  MakeForm(true);
  ShowForm();
  Choose(u"0000000301;0000000601");
  EXPECT_EQ(Edit->Text(), u"BRAVO,GAMA");
  EXPECT_EQ(Label->Caption(), u"Bravo Trade,Alžbeta Gama");
  // The first letters show the whole text, the rest selected.
  Edit->SetFocus();
  Edit->SelectAll();
  Key(vcl::VK_DELETE);
  Type(u"b");
  EXPECT_EQ(Edit->Text(), u"BETA");
  Type(u"r");
  EXPECT_EQ(Edit->Text(), u"BRAVO");
  EXPECT_EQ(Edit->SelStart(), 2);
  EXPECT_EQ(Edit->SelLength(), 3);
  // Right takes one more character; Ctrl+Right the whole text and a comma.
  Key(vcl::VK_RIGHT);
  EXPECT_EQ(Edit->SelStart(), 3);
  EXPECT_EQ(Edit->SelLength(), 2);
  Key(vcl::VK_RIGHT, vcl::TShiftState{vcl::ssCtrl});
  EXPECT_EQ(Edit->Text(), u"BRAVO,");
  // A comma takes the completion too.
  Type(u"g");
  EXPECT_EQ(Edit->Text(), u"BRAVO,GAMA");
  Type(u",");
  EXPECT_EQ(Edit->Text(), u"BRAVO,GAMA,");
  // A name with an apostrophe is written in apostrophes.
  Type(u"o");
  EXPECT_EQ(Edit->Text(), u"BRAVO,GAMA,O'N");
  Key(vcl::VK_RETURN);
  EXPECT_EQ(Edit->DataText(), u"0000000301;0000000601;0000000401");
  struct TCase {
    const char* name;
    std::vector<const char16_t*> typed;  // each part typed at once
    const char16_t* shown;               // before Enter
    const char16_t* dataText;
    const char16_t* text;  // after Enter
  } cases[] = {
      {"a character after a whole item that begins no other item is dropped and the item closed",
       {u"gama", u"x"}, u"GAMA,", u"0000000601", u"GAMA"},
      {"an item the roll does not know clears the value", {u"zz"}, u"zz", u"", u""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    Edit->SelectAll();
    Key(vcl::VK_DELETE);
    for (const char16_t* part : c.typed) Type(part);
    EXPECT_EQ(Edit->Text(), c.shown);
    Key(vcl::VK_RETURN);
    EXPECT_EQ(Edit->DataText(), c.dataText);
    EXPECT_EQ(Edit->Text(), c.text);
  }
}

TEST_F(RollComboEditUse, CompletionWaitsForItsLengthAndDeletingCompletesNothing) {
  MakeForm(true);
  ShowForm();
  Edit->SetMinLengthComplete(3);
  Edit->SetFocus();
  Edit->SelectAll();
  Key(vcl::VK_DELETE);
  Type(u"b");
  Type(u"r");
  EXPECT_EQ(Edit->Text(), u"br");
  Type(u"a");
  EXPECT_EQ(Edit->Text(), u"BRAVO");
  EXPECT_EQ(Edit->SelStart(), 3);
  EXPECT_EQ(Edit->SelLength(), 2);
  // Backspace takes the offered rest and then a letter; nothing is offered
  // again.
  Key(vcl::VK_BACK);
  EXPECT_EQ(Edit->Text(), u"BRA");
  Key(vcl::VK_BACK);
  EXPECT_EQ(Edit->Text(), u"BR");
  Key(vcl::VK_HOME);
  Key(vcl::VK_DELETE);
  EXPECT_EQ(Edit->Text(), u"R");
}

TEST_F(RollComboEditUse, TheWhispererSwitchStopsNewSuggestionsAndTurningItOnClosesThemWhenShown) {
  Choose(u"0000000101");
  Edit->SelectAll();
  Edit->SetWhisperer(false);
  Type(u"b");
  EXPECT_FALSE(Edit->IsChangePending()) << "no suggestions asked for";
  EXPECT_FALSE(Edit->IsPopupShown());
  Edit->SetWhisperer(true);
  Type(u"r");
  EXPECT_TRUE(Edit->IsChangePending());
  ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return Edit->IsPopupShown(); }, 5000));
  // Off: what is shown stays.
  Edit->SetWhisperer(false);
  EXPECT_TRUE(Edit->IsPopupShown());
  // On again while shown: closed.
  Edit->SetWhisperer(true);
  EXPECT_FALSE(Edit->IsPopupShown());
  EXPECT_EQ(Edit->DataText(), u"0000000101");
}

TEST_F(RollComboEditUse, SuggestionsWaitForTheConfiguredPause) {
  // The client's configuration gives the pause.
  ASSERT_EQ(rolledittest::UseWhispererDelay(f.Context(), 350, "roll-use-ZANTOR.CFG"), 350);
  EXPECT_EQ(Edit->GetWhispererDelay(), 350);
  Choose(u"0000000101");
  Edit->SelectAll();
  // From before the typing, so that the time the last key took on a busy
  // machine counts as part of the pause and never against it.
  const auto typing = std::chrono::steady_clock::now();
  Type(u"al");
  ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return Edit->IsPopupShown(); }, 5000));
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - typing);
  EXPECT_GE(waited.count(), 300);
  // Under the edit, as wide as the roll asks.
  vcl::TRect shown, edit;
  vcl::GetWindowRect(Edit->SuggestionPopup()->Handle(), shown);
  vcl::GetWindowRect(Edit->Handle(), edit);
  EXPECT_GE(shown.Left, edit.Left);
  EXPECT_LE(shown.Left, edit.Left + 4);
  EXPECT_GE(shown.Top, edit.Bottom - 4);
  EXPECT_LE(shown.Top, edit.Bottom + 2);
  EXPECT_EQ(shown.Width(), 320);
  // ALFA by its code, GAMA by its name (Alžbeta Gama).
  ASSERT_EQ(Edit->SuggestionPopup()->ItemCount(), 2);
  Key(vcl::VK_DOWN);
  Key(vcl::VK_RETURN);
  EXPECT_EQ(Edit->Text(), u"GAMA");
  EXPECT_EQ(Edit->DataText(), u"0000000601");
  // Escape now puts back the firm just picked.
  Edit->SelectAll();
  Type(u"b");
  ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return Edit->IsPopupShown(); }, 5000));
  Key(vcl::VK_ESCAPE);
  EXPECT_FALSE(Edit->IsPopupShown());
  EXPECT_EQ(Edit->Text(), u"GAMA");
  EXPECT_EQ(Edit->DataText(), u"0000000601");
}

TEST_F(RollComboEditUse, SixSuggestionsAreInViewAndCtrlHomeAndEndWalkThemWithoutMovingTheCaret) {
  // Seven firms whose codes begin with "KA".
  String rows = u"[rows FIRMS]\nID|CODE|NAME|CITY\n";
  for (Integer i = 1; i <= 7; ++i)
    rows += u"000000070" + rtl::IntToStr(i) + u"|KA" + rtl::IntToStr(i) + u"|Firma " + rtl::IntToStr(i) + u"|Levoča\n";
  host::THostFixture::LoadText(f.Host(), rows, u"seven firms");
  Choose(u"0000000101");
  Edit->SelectAll();
  Type(u"ka");
  ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return Edit->IsPopupShown(); }, 5000));
  TZtRollComboEditPopup* popup = Edit->SuggestionPopup();
  TZtPopupRollListBox* list = popup->List();
  ASSERT_EQ(popup->ItemCount(), 7);
  EXPECT_EQ(list->ItemIndex(), 0);
  // Six lines are in view, the seventh below them.
  EXPECT_GE(list->ClientHeight(), list->ItemRect(5).Bottom);
  EXPECT_LT(list->ClientHeight(), list->ItemRect(6).Bottom);
  // The typed letters are drawn bold in each caption, the rest plain.
  zcltest::TPaintRecord painted(list);
  std::vector<std::string> runs;
  for (const vcl::TDrawRecord& r : painted.Of(u"TextOut"))
    if (r.Text.starts_with(u"KA") || r.Text == u"1")
      runs.push_back(rtl::StringToUtf8(r.Text) + (r.Line.find(u" bold") != String::npos ? " bold" : ""));
  ASSERT_GE(runs.size(), 2u) << painted.Text();
  EXPECT_EQ(runs[0], "KA bold");
  EXPECT_EQ(runs[1], "1");
  // Ctrl+End and Ctrl+Home go to the last and the first suggestion; the
  // caret stays where it was typed.
  EXPECT_EQ(Edit->SelStart(), 2);
  Key(vcl::VK_END, vcl::TShiftState{vcl::ssCtrl});
  EXPECT_EQ(list->ItemIndex(), 6);
  EXPECT_GT(list->TopIndex(), 0) << "the seventh scrolled into view";
  EXPECT_EQ(Edit->SelStart(), 2);
  EXPECT_EQ(Edit->Text(), u"ka");
  Key(vcl::VK_HOME, vcl::TShiftState{vcl::ssCtrl});
  EXPECT_EQ(list->ItemIndex(), 0);
  EXPECT_EQ(Edit->SelStart(), 2);
  // End puts the highlighted caption into the edit.
  Key(vcl::VK_END);
  EXPECT_EQ(Edit->Text(), u"KA1");
  Key(vcl::VK_RETURN);
  EXPECT_EQ(Edit->DataText(), u"0000000701");
}

// A caption of 64,000 characters with the searched word in every fifth
// place is drawn as far as its line shows it: the runs drawn stop at the
// line's right edge, bold words and plain text taking turns from the
// start, whatever the length of the rest (drawing every run and searching
// the rest anew for each word took minutes per line).
TEST_F(RollComboEditUse, ALongCaptionIsDrawnOnlyAsFarAsItsLineShowsIt) {
  TZtRollComboEditPopup* popup = Edit->SuggestionPopup();
  ASSERT_NE(popup, nullptr);
  popup->SetOnGetRollEvent(rtl::MethodOf<&RollComboEditUse::RollWithALongCaption>(this));
  ASSERT_TRUE(SuggestOverBeta(u"ga"));
  TZtPopupRollListBox* list = popup->List();
  ASSERT_EQ(popup->ItemCount(), 1);
  zcltest::TPaintRecord painted(list);
  const vcl::TRect line = list->ItemRect(0);
  size_t drawn = 0;
  std::vector<String> first;
  const std::vector<vcl::TDrawRecord> runs = painted.Of(u"TextOut");
  for (const vcl::TDrawRecord& r : runs) {
    drawn += r.Text.size();
    EXPECT_LT(r.Rect.Left, line.Right) << "a run beyond the line's right edge";
    if (first.size() < 4 && r.Rect.Top < line.Top + 5 + list->Canvas()->TextHeight(u"W"))
      first.push_back(r.Text + (r.Line.find(u" bold") != String::npos ? u" *" : u""));
  }
  // Both rows: a few dozen short runs, not the 12,800 words of each.
  EXPECT_LE(runs.size(), size_t(line.Width())) << painted.Text().substr(0, 2000);
  EXPECT_LE(drawn, size_t(8 * line.Width()));
  EXPECT_EQ(first, (std::vector<String>{u"Ga *", u"ma ", u"Ga *", u"ma "}));
  Key(vcl::VK_RETURN);
  EXPECT_EQ(Edit->DataText(), u"0000000601");
}

TEST_F(RollComboEditUse, WhileSuggestionsShowTheKeysTheListDoesNotUseWorkInTheEdit) {
  ASSERT_TRUE(SuggestOverBeta(u"al"));
  TZtPopupRollListBox* list = Edit->SuggestionPopup()->List();
  // ALFA by its code, GAMA by its name (Alžbeta Gama).
  ASSERT_EQ(Edit->SuggestionPopup()->ItemCount(), 2);
  ASSERT_EQ(Edit->SelStart(), 2);
  using vcl::ssCtrl;
  using vcl::ssShift;
  struct TStep {
    const char* name;
    Word key;
    vcl::TShiftState shift;
    const char16_t* text;
    Integer selStart, selLength, highlighted;
  } steps[] = {
      {"Home moves the caret", vcl::VK_HOME, {}, u"al", 0, 0, 0},
      {"Right moves the caret", vcl::VK_RIGHT, {}, u"al", 1, 0, 0},
      {"Shift+Right selects", vcl::VK_RIGHT, {ssShift}, u"al", 1, 1, 0},
      {"Left leaves the selection at its start", vcl::VK_LEFT, {}, u"al", 1, 0, 0},
      {"Down walks the list", vcl::VK_DOWN, {}, u"al", 1, 0, 1},
      {"Up walks the list", vcl::VK_UP, {}, u"al", 1, 0, 0},
      {"Page Down walks the list", vcl::VK_NEXT, {}, u"al", 1, 0, 1},
      {"Page Up walks the list", vcl::VK_PRIOR, {}, u"al", 1, 0, 0},
      {"Ctrl+End goes to the last suggestion", vcl::VK_END, {ssCtrl}, u"al", 1, 0, 1},
      {"Ctrl+Home goes to the first suggestion", vcl::VK_HOME, {ssCtrl}, u"al", 1, 0, 0},
      {"Shift+Home selects to the start", vcl::VK_HOME, {ssShift}, u"al", 0, 1, 0},
      {"Delete deletes in the edit", vcl::VK_DELETE, {}, u"l", 0, 0, 0},
      {"End writes the highlighted caption, the caret at its end", vcl::VK_END, {}, u"ALFA", 4, 0, 0},
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.name);
    Key(step.key, step.shift);
    EXPECT_EQ(Edit->Text(), step.text);
    EXPECT_EQ(Edit->SelStart(), step.selStart);
    EXPECT_EQ(Edit->SelLength(), step.selLength);
    EXPECT_TRUE(Edit->IsPopupShown());
    EXPECT_EQ(list->ItemIndex(), step.highlighted);
  }
  Key(vcl::VK_RETURN);
  EXPECT_FALSE(Edit->IsPopupShown());
  EXPECT_EQ(Edit->DataText(), u"0000000101");
  EXPECT_EQ(Edit->Text(), u"ALFA");
}

TEST_F(RollComboEditUse, AnErrorAmongTheSuggestionsIsDrawnRedWithoutBoldWordsAndPicksNothing) {
  TZtRollComboEditPopup* popup = Edit->SuggestionPopup();
  ASSERT_NE(popup, nullptr);
  popup->SetOnGetRollEvent(rtl::MethodOf<&RollComboEditUse::RollWithAnError>(this));
  ASSERT_TRUE(SuggestOverBeta(u"al"));
  TZtPopupRollListBox* list = popup->List();
  ASSERT_EQ(popup->ItemCount(), 3);  // ALFA, GAMA and the error
  const String error = u"ALFA: spojenie zlyhalo";
  zcltest::TPaintRecord painted(list);
  // The error's text is one plain red run; ALFA's searched letters are bold
  // and not red.
  const vcl::TColorRef red = vcl::ColorToRGB(vcl::clRed);
  std::vector<vcl::TDrawRecord> errorRuns, searched;
  for (const vcl::TDrawRecord& r : painted.Of(u"TextOut")) {
    if (error.starts_with(r.Text) && r.Rect.Top >= list->ItemRect(2).Top) errorRuns.push_back(r);
    if (r.Text == u"AL") searched.push_back(r);
  }
  ASSERT_EQ(errorRuns.size(), 1u) << painted.Text();
  EXPECT_EQ(errorRuns[0].Text, error);
  EXPECT_EQ(errorRuns[0].Color, red);
  EXPECT_EQ(errorRuns[0].Line.find(u" bold"), String::npos) << rtl::StringToUtf8(errorRuns[0].Line);
  ASSERT_FALSE(searched.empty()) << painted.Text();
  EXPECT_NE(searched[0].Line.find(u" bold"), String::npos);
  EXPECT_NE(searched[0].Color, red);
  // In the picture only the error's line has red in it.
  const auto redPixels = [&](const vcl::TRect& r) {
    Integer n = 0;
    for (Integer y = std::max(r.Top, 0); y < std::min(r.Bottom, list->ClientHeight()); ++y)
      for (Integer x = std::max(r.Left, 0); x < std::min(r.Right, list->ClientWidth()); ++x) {
        const vcl::TColorRef c = painted.Pixel(x, y);
        if ((c & 0xFF) > 0xC0 && ((c >> 8) & 0xFF) < 0x50 && ((c >> 16) & 0xFF) < 0x50) ++n;
      }
    return n;
  };
  EXPECT_GT(redPixels(list->ItemRect(2)), 0);
  EXPECT_EQ(redPixels(list->ItemRect(0)), 0);
  EXPECT_EQ(redPixels(list->ItemRect(1)), 0);
  // Taking the error takes no firm.
  Key(vcl::VK_DOWN);
  Key(vcl::VK_DOWN);
  ASSERT_EQ(list->ItemIndex(), 2);
  Key(vcl::VK_RETURN);
  EXPECT_FALSE(Edit->IsPopupShown());
  EXPECT_EQ(Edit->DataText(), u"0000000201");
}

// The searched word is drawn bold where it stands in each caption, also
// where folding makes the text longer (Hangul) or shorter (a letter with a
// combining mark), and every line is drawn.
TEST_F(RollComboEditUse, SearchedWordsAreBoldWhereTheyStandWhateverFoldingDoesToTheText) {
  TZtRollComboEditPopup* popup = Edit->SuggestionPopup();
  ASSERT_NE(popup, nullptr);
  popup->SetOnGetRollEvent(rtl::MethodOf<&RollComboEditUse::RollWithForeignCaptions>(this));
  ASSERT_TRUE(SuggestOverBeta(u"ga"));
  TZtPopupRollListBox* list = popup->List();
  ASSERT_EQ(popup->ItemCount(), 3);
  zcltest::TPaintRecord painted(list);
  // The runs of each line, in the order drawn, bold ones marked.
  std::vector<std::vector<String>> lines(3);
  for (const vcl::TDrawRecord& r : painted.Of(u"TextOut"))
    for (Integer i = 0; i < 3; ++i)
      if (r.Rect.Top >= list->ItemRect(i).Top && r.Rect.Top < list->ItemRect(i).Bottom)
        lines[size_t(i)].push_back(r.Text + (r.Line.find(u" bold") != String::npos ? u" *" : u""));
  const std::vector<std::vector<String>> expected = {
      {u"Ga *", u"ma 한국어한국어 ", u"Ga *", u"ma"},
      {u"Re\u0301mi ", u"Ga *", u"ma"},
      {u"Ga *", u"ma Alfa"},
  };
  EXPECT_EQ(lines, expected) << painted.Text();
}

// OnAfterValidate hears which kind of validation ran: a pick in the roll's
// list, or a suggestion looked up.
TEST_F(RollComboEditUse, AfterValidateIsToldTheKindOfValidation) {
  struct TSeen {
    std::vector<std::pair<TZtValidate, bool>> Kinds;
    void After(rtl::TObject*, bool result, TZtParameters*, TZtValidate kind) { Kinds.emplace_back(kind, result); }
  } seen;
  Edit->OnAfterValidate = rtl::MethodOf<&TSeen::After>(&seen);

  ExpectTheListOnAlfa();
  Responder->Type(u"br").Key(u"Enter");
  seen.Kinds.clear();
  Type(u"zzz");
  Key(vcl::VK_RETURN);
  ASSERT_TRUE(Responder->Finished()) << rtl::StringToUtf8(Responder->Failure());
  EXPECT_EQ(Edit->Text(), u"BRAVO");
  // The typed text sought in vain (a search by part), then the pick in
  // the list.
  using TKinds = std::vector<std::pair<TZtValidate, bool>>;
  EXPECT_EQ(seen.Kinds, (TKinds{{vkFindPart, false}, {vkList, true}}));

  seen.Kinds.clear();
  ASSERT_TRUE(SuggestOverBeta(u"al"));
  Key(vcl::VK_RETURN);
  EXPECT_EQ(Edit->Text(), u"ALFA");
  ASSERT_FALSE(seen.Kinds.empty());
  EXPECT_EQ(seen.Kinds.back(), std::make_pair(vkLookUp, true));
}

// "Nastaviť zobrazenie" opens the host's display-settings dialog, made by
// the object factory of the top context; what it sets is the edit's until
// "Východiskové nastavenie zobrazenia" puts the designed settings back.
TEST_F(RollComboEditUse, TheContextMenuSetsAndResetsWhatTheEditShows) {
  zcltest::TTopService factory(IZtObjectFactoryACe::IID,
                               ContextQuery<IZtObjectFactoryACe>(f.Context().get()).get());
  Choose(u"0000000601");
  ASSERT_EQ(Edit->Text(), u"GAMA");
  ASSERT_NE(dynamic_cast<TZtPopupMenu*>(Edit->PopupMenu()), nullptr) << "the product's popup menu";
  const Integer width = Edit->Width();
  const vcl::TPoint inEdit = Edit->ClientToScreen(vcl::TPoint(20, 8));
  Script(u"menu Nastaviť zobrazenie\nexpect THostComboDisplayForm\n");
  std::vector<String> offered;
  Responder->Do(u"choose the name, widen", [&](vcl::TCustomForm* form) {
    auto* dialog = dynamic_cast<host::THostComboDisplayForm*>(form);
    ASSERT_NE(dialog, nullptr);
    for (Integer i = 0; i < dialog->TextFieldBox()->Items()->Count(); ++i)
      offered.push_back(dialog->TextFieldBox()->Items()->Strings(i));
    dialog->TextFieldBox()->SetItemIndex(dialog->TextFieldBox()->Items()->IndexOf(u"NAME"));
    dialog->WidthEdit()->SetText(u"240");
  });
  Responder->Key(u"Enter");
  vcl::MouseClick(inEdit, vcl::mbRight);
  Pump();
  EXPECT_TRUE(Responder->Finished()) << rtl::StringToUtf8(Responder->Failure());
  EXPECT_FALSE(offered.empty());
  EXPECT_EQ(Edit->TextField(), u"NAME");
  EXPECT_EQ(Edit->Text(), u"Alžbeta Gama");
  EXPECT_EQ(Edit->DataText(), u"0000000601");
  EXPECT_EQ(Edit->Width(), 240);
  EXPECT_TRUE(Edit->IsExtraPropertiesSet());
  EXPECT_EQ(Edit->GetPackedExtraProperties().substr(0, 9), u"NAME;NAME");

  // Storno changes nothing.
  Script(u"menu Nastaviť zobrazenie\nexpect THostComboDisplayForm\n");
  Responder->Do(u"choose the code", [](vcl::TCustomForm* form) {
    auto* dialog = dynamic_cast<host::THostComboDisplayForm*>(form);
    dialog->TextFieldBox()->SetItemIndex(dialog->TextFieldBox()->Items()->IndexOf(u"CODE"));
  });
  Responder->Cancel();
  vcl::MouseClick(inEdit, vcl::mbRight);
  Pump();
  EXPECT_TRUE(Responder->Finished()) << rtl::StringToUtf8(Responder->Failure());
  EXPECT_EQ(Edit->TextField(), u"NAME");

  Script(u"menu Východiskové nastavenie zobrazenia\n");
  vcl::MouseClick(inEdit, vcl::mbRight);
  Pump();
  EXPECT_TRUE(Responder->Finished()) << rtl::StringToUtf8(Responder->Failure());
  EXPECT_EQ(Edit->Text(), u"GAMA");
  EXPECT_EQ(Edit->Width(), width);
  EXPECT_FALSE(Edit->IsExtraPropertiesSet());
}

// A host object serving both the display settings and the grids' find
// dialog: "Nastaviť zobrazenie" reaches its display settings with the
// edit, and the grids' find reaches its find with the grid and the fields,
// each through its own interface (the two answer different identifiers).
TEST_F(RollComboEditUse, OneHostObjectServingBothDialogsIsCalledThroughTheRightInterface) {
  static_assert(!(IZtComboDisplaySettings::IID == IZtGridFindDialog::IID));
  std::vector<String> calls;
  IPtr<TRollEditBothFactory> factory(NewObject<TRollEditBothFactory>(&calls));
  zcltest::TTopService service(IZtObjectFactoryACe::IID, static_cast<IZtObjectFactoryACe*>(factory.get()));
  Choose(u"0000000601");
  ASSERT_NE(Edit->PopupMenu(), nullptr);
  Script(u"menu Nastaviť zobrazenie\n");
  vcl::MouseClick(Edit->ClientToScreen(vcl::TPoint(20, 8)), vcl::mbRight);
  Pump();
  EXPECT_TRUE(Responder->Finished()) << rtl::StringToUtf8(Responder->Failure());
  Form->SetName(u"frmFaktura");
  CFxGridFindDialog::ExecuteDBGridFindDialog(nullptr, Form, u"NAZOV;MESTO");
  EXPECT_EQ(calls, (std::vector<String>{u"Show edtFirm", u"Find frmFaktura NAZOV;MESTO"}));
}

// A host whose display-settings dialog answers only the identifier the
// dialog had before it got its own is still served from the edit's menu.
TEST_F(RollComboEditUse, AHostBuiltToTheOldIdentifierShowsItsDisplaySettingsDialog) {
  std::vector<String> calls;
  IPtr<TRollEditOldFactory> factory(NewObject<TRollEditOldFactory>(&calls));
  zcltest::TTopService service(IZtObjectFactoryACe::IID, static_cast<IZtObjectFactoryACe*>(factory.get()));
  Choose(u"0000000601");
  ASSERT_NE(Edit->PopupMenu(), nullptr);
  Script(u"menu Nastaviť zobrazenie\n");
  vcl::MouseClick(Edit->ClientToScreen(vcl::TPoint(20, 8)), vcl::mbRight);
  Pump();
  EXPECT_TRUE(Responder->Finished()) << rtl::StringToUtf8(Responder->Failure());
  EXPECT_EQ(calls, std::vector<String>{u"Show edtFirm"});
}

TEST_F(RollComboEditUse, AClickBelowTheSuggestionsRemovesTheHighlightAndAClickOnOnePicksIt) {
  ASSERT_TRUE(SuggestOverBeta(u"al"));
  TZtPopupRollListBox* list = Edit->SuggestionPopup()->List();
  ASSERT_EQ(list->Count(), 2);
  ASSERT_EQ(list->ItemIndex(), 0);
  // Below the last line: the popup stays, nothing is highlighted, and Enter
  // then takes nothing.
  ASSERT_GT(list->ClientHeight(), list->ItemRect(1).Bottom);
  vcl::MouseClick(list->ClientToScreen(vcl::TPoint(30, list->ClientHeight() - 1)));
  Pump();
  EXPECT_TRUE(Edit->IsPopupShown());
  EXPECT_EQ(list->ItemIndex(), -1);
  EXPECT_TRUE(Edit->Focused());
  EXPECT_EQ(Edit->Text(), u"al");
  Key(vcl::VK_RETURN);
  EXPECT_FALSE(Edit->IsPopupShown());
  EXPECT_EQ(Edit->DataText(), u"0000000201");
  // A click on a line picks its firm.
  ASSERT_TRUE(SuggestOverBeta(u"al"));
  const vcl::TRect gama = list->ItemRect(1);
  vcl::MouseClick(list->ClientToScreen(vcl::TPoint(30, gama.Top + 4)));
  Pump();
  EXPECT_FALSE(Edit->IsPopupShown());
  EXPECT_EQ(Edit->DataText(), u"0000000601");
  EXPECT_EQ(Edit->Text(), u"GAMA");
}

TEST_F(RollComboEditUse, WithTheSystemsAnimationTheSuggestionsSlideOpenDownwards) {
  struct TAnimationOn {
    TAnimationOn() { vcl::SystemParametersInfo(vcl::SPI_SETCOMBOBOXANIMATION, 0, reinterpret_cast<void*>(1), 0); }
    ~TAnimationOn() { vcl::SystemParametersInfo(vcl::SPI_SETCOMBOBOXANIMATION, 0, nullptr, 0); }
  } on;
  bool animate = false;
  ASSERT_TRUE(vcl::SystemParametersInfo(vcl::SPI_GETCOMBOBOXANIMATION, 0, &animate, 0));
  ASSERT_TRUE(animate);
  Choose(u"0000000101");
  Edit->SelectAll();
  TZtRollComboEditPopup* popup = Edit->SuggestionPopup();
  ASSERT_NE(popup, nullptr);
  // The popup's sizes while it is seen.
  struct TSeen {
    TZtRollComboEditPopup* Popup;
    std::vector<Integer> Heights, Tops;
    void Resized(rtl::TObject*) {
      if (!vcl::IsWindowVisible(Popup->Handle())) return;
      vcl::TRect r;
      vcl::GetWindowRect(Popup->Handle(), r);
      Heights.push_back(r.Height());
      Tops.push_back(r.Top);
    }
  } seen{popup, {}, {}};
  popup->OnResize = rtl::MethodOf<&TSeen::Resized>(&seen);
  Type(u"b");
  ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return Edit->IsPopupShown(); }, 5000));
  popup->OnResize = {};
  ASSERT_GE(seen.Heights.size(), 3u) << "opened in steps";
  const Integer full = popup->Height();
  EXPECT_LT(seen.Heights.front(), full / 2);
  EXPECT_EQ(seen.Heights.back(), full);
  EXPECT_TRUE(std::is_sorted(seen.Heights.begin(), seen.Heights.end()));
  EXPECT_TRUE(std::all_of(seen.Tops.begin(), seen.Tops.end(), [&](Integer top) { return top == seen.Tops.front(); }))
      << "it opens from its top edge";
  vcl::TRect shown, edit;
  vcl::GetWindowRect(popup->Handle(), shown);
  vcl::GetWindowRect(Edit->Handle(), edit);
  EXPECT_EQ(shown.Top, seen.Tops.front()) << "and stays there";
  EXPECT_LE(shown.Top, edit.Bottom + 2);
  EXPECT_TRUE(vcl::IsWindowVisible(popup->Handle()));
  Key(vcl::VK_DOWN);
  Key(vcl::VK_RETURN);
  EXPECT_EQ(Edit->DataText(), u"0000000301");
}

TEST_F(RollComboEditUse, HostileTextsStayValuesAndOpenTheList) {
  const String quotes(500, u'\'');
  const String letters(500, u'x');
  const std::vector<String> texts = {u"'; DROP TABLE FIRMS; --", u"%", u"_", u"B_TA", u";", u"/* x */",
                                     u"-- x", u"\" OR 1=1 --", u"ALFA' OR '1'='1", quotes, letters};
  for (const String& text : texts) {
    SCOPED_TRACE(rtl::StringToUtf8(text.substr(0, 40)));
    ExpectTheListOnAlfa();
    Responder->Key(u"Esc");
    Type(text);
    Key(vcl::VK_RETURN);
    EXPECT_TRUE(Responder->Finished()) << rtl::StringToUtf8(Responder->Failure());
    EXPECT_EQ(Forms.size(), 1u) << "nothing matched: the list opened";
    EXPECT_EQ(Edit->DataText(), u"0000000101");
    EXPECT_EQ(Edit->Text(), u"ALFA");
  }
  auto count = f.Host().Database().OwnConnection()->Prepare(u"SELECT COUNT(*) FROM FIRMS");
  ASSERT_TRUE(count->Step());
  EXPECT_EQ(count->ColumnInt64(0), 6);
  for (const String& call : f.Host().Calls()) EXPECT_EQ(call.find(u"DROP"), String::npos);
}

}  // namespace
