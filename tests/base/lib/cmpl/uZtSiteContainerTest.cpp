// Site containers, headless: pins carrying a site's control and menu into
// the host form and back, the container's protocol with a site (linking,
// visibility before focus, closing, a site parked in its roll, freezing),
// and the form site container's form (the status bar, asynchronous
// closing, a site that refuses to close, settings under the site's key).
#include "base/lib/cmpl/uZtFormSiteContainer.h"

#include <gtest/gtest.h>

#include <string>

#include "HostRollTesting.h"
#include "HostTesting.h"
#include "TestSupport.h"
#include "base/lib/Core/uParams.h"
#include "base/lib/cmpl/uZtContainerPins.h"
#include "base/lib/cmpl/uZtMainMenu.h"
#include "host/HostRoll.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclExtCtrls.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclMenus.h"
#include "platform/vcl/VclStdCtrls.h"
#include "zt/zcl/ZclTestSupport.h"
#include "zt/zcl/uZtPanel.h"
#include "zt/zrl/uError.h"

namespace {

using namespace zt;
using namespace zcltest;

constexpr TGUID kTestSiteClass = TGUID::Parse("{7E0C1A2B-5D3F-4E6A-9B8C-0D1E2F3A4B5C}");

// A site of a test: its own form with a client panel (an edit on it), a
// status bar and a menu; every call recorded. Leaving a container (nil)
// takes it out of that container, as host sites do.
class TTestSite : public TZtInterfacedObject,
                  public virtual IZtSite,
                  public virtual IZtWindowEvents,
                  public virtual IZtRollSite,
                  public virtual IZtCOMObject {
 public:
  ZT_INTERFACE_TABLE(TZtInterfacedObject, IZtSite, IZtWindowEvents, IZtRollSite, IZtCOMObject)
  TTestSite() {
    Form = NewObject<vcl::TForm>(nullptr);
    Client = new vcl::TPanel(Form);
    Client->SetName(u"pnSiteClient");
    Client->SetParent(Form);
    Edit = new vcl::TEdit(Form);
    Edit->SetName(u"edtSite");
    Edit->SetParent(Client);
    Status = new vcl::TPanel(Form);
    Status->SetName(u"pnSiteStatus");
    Status->SetParent(Form);
    Status->SetHeight(23);
    Menu = new vcl::TMainMenu(Form);
    auto* item = new vcl::TMenuItem(Form);
    item->SetName(u"miSiteAction");
    item->SetCaption(u"Akcia");
    Menu->Items()->Add(item);
  }
  ~TTestSite() override { rtl::FreeObject(Form); }

  std::string Log() const { return fLog; }
  void ClearLog() { fLog.clear(); }
  bool AllowClose = true;
  bool FailLink = false;
  bool AnswerContainer = true;
  vcl::TForm* Form;
  vcl::TPanel* Client;
  vcl::TPanel* Status;
  vcl::TEdit* Edit;
  vcl::TMainMenu* Menu;
  IPtr<IZtSiteContainer> Container;

  String GetCaption() override { return u"Platby"; }
  void GetConstraints(Integer&, Integer&, Integer&, Integer&) override {}
  IPtr<IZtSiteContainer> GetContainer() override { return Container; }
  Integer GetHelpContext() override { return 77; }
  void SetContainer(IZtSiteContainer* value) override {
    Add(value ? "SetContainer" : "SetContainer(nil)");
    IPtr<IZtSiteContainer> old = Container;
    Container = value;
    if (value && AnswerContainer) value->SetSite(this);
    if (!value && old && old->GetSite().get() == static_cast<IZtSite*>(this)) old->SetSite(nullptr);
  }
  void EnumComponents(Integer, const TZtEnumComponentsProc& proc) override {
    Add("Enum");
    if (FailLink) throw Exception(u"Formulár sa nedá pripojiť");
    proc(ZtSiteComponentMenu, Menu);
    proc(ZtSiteComponentClient, Client);
    proc(ZtSiteComponentStatusBar, Status);
  }
  void AfterContainerLink() override { Add("AfterLink"); }
  void BeforeContainerUnlink() override { Add("BeforeUnlink"); }
  void Close() override { Add("Close"); }
  void InitRequest(IZtSiteRequest*) override {}
  void GetDefaultSize(Integer& w, Integer& h) override { w = 500, h = 300; }
  void DestroyForm(bool only) override { Add(only ? "DestroyForm(True)" : "DestroyForm(False)"); }
  void ApplySiteCommand(const String& c) override { Add("Command " + rtl::StringToUtf8(c)); }
  void VerifyFormExists() override {}
  void OpenDone() override { Add("OpenDone"); }

  void CloseQuery(bool& canClose) override {
    Add("CloseQuery");
    canClose = AllowClose;
  }
  void Show() override { Add("Show"); }
  void Hide() override { Add("Hide"); }
  void Activate() override { Add("Activate"); }
  void Deactivate() override { Add("Deactivate"); }
  void Resize() override {}
  void KeyPress(rtl::Char&) override {}
  void KeyDown(Word& key, vcl::TShiftState) override { Add("KeyDown " + std::to_string(key)); }
  void KeyUp(Word&, vcl::TShiftState) override {}
  bool WantKeyEvents() override { return true; }
  void GotFocus() override {}
  void LostFocus() override {}
  bool DoNotConfirmWhenClose() override { return false; }
  bool IsShortCut(vcl::TMessage&) override { return false; }
  bool HandleExtendedShortCuts(vcl::TMessage&) override { return false; }

  bool GetDetailed() override { return false; }
  void SetDetailed(bool) override {}
  void SetRolled(bool) override {}
  void StartAsyncMode() override {}
  void DisableCommand() override {}
  bool GetAsyncMode() override { return false; }
  void StopDetailed() override { Add("StopDetailed"); }
  void GetDefaultSmallSize(Integer& w, Integer& h) override { w = 300, h = 200; }
  void DetailedChanged() override {}
  TGUID GetCOMCLSID() override { return kTestSiteClass; }

 private:
  void Add(const std::string& call) { fLog += (fLog.empty() ? "" : ",") + call; }
  std::string fLog;
};

// --- pins ----------------------------------------------------------------------------------

class ContainerPins : public ::testing::Test {
 protected:
  void SetUp() override {
    vcl::UseHeadlessBackend();
    Host = Make<vcl::TForm>(nullptr);
    HostPanel = new vcl::TPanel(Host.get());
    HostPanel->SetParent(Host.get());
    Site = Make<vcl::TForm>(nullptr);
    Own = new vcl::TPanel(Site.get());
    Own->SetParent(Site.get());
    Inner = new vcl::TEdit(Site.get());
    Inner->SetParent(Own);
  }
  TOwned<vcl::TForm> Host, Site;
  vcl::TPanel* HostPanel = nullptr;
  vcl::TPanel* Own = nullptr;
  vcl::TEdit* Inner = nullptr;
};

TEST_F(ContainerPins, AControlGoesIntoTheHostAndBack) {
  TZtControlContainerPin pin(HostPanel);
  pin.SetControl(Own);
  pin.SetActive(true);
  EXPECT_EQ(Own->Parent(), static_cast<vcl::TWinControl*>(HostPanel));
  EXPECT_TRUE(pin.ContainsControl(Inner));
  EXPECT_FALSE(pin.ContainsControl(HostPanel));
  // Changing the control of an active pin takes the old one back first.
  auto* other = new vcl::TPanel(Site.get());
  other->SetParent(Site.get());
  pin.SetControl(other);
  EXPECT_FALSE(pin.Active());
  EXPECT_EQ(Own->Parent(), static_cast<vcl::TWinControl*>(Site.get()));
  pin.SetActive(true);
  EXPECT_EQ(other->Parent(), static_cast<vcl::TWinControl*>(HostPanel));
  pin.Reset();
  EXPECT_EQ(other->Parent(), static_cast<vcl::TWinControl*>(Site.get()));
  EXPECT_EQ(pin.Control(), nullptr);
}

TEST_F(ContainerPins, AListSwitchesResetsAndDeletesItsPins) {
  for (const bool autoDelete : {false, true}) {
    SCOPED_TRACE(autoDelete ? "auto-delete" : "kept");
    TZtContainerPinList list(autoDelete);
    auto* a = new TZtControlContainerPin(HostPanel);
    auto* b = new TZtControlContainerPin(HostPanel);
    list.Add(a);
    list.Add(b);
    a->SetControl(Own);
    list.SetActive(true);
    EXPECT_TRUE(a->Active() && b->Active());
    EXPECT_TRUE(list.ContainsControl(Inner));
    // On the same form but outside every pinned tree.
    EXPECT_FALSE(list.ContainsControl(HostPanel));
    list.Reset();
    EXPECT_EQ(Own->Parent(), static_cast<vcl::TWinControl*>(Site.get()));
    if (autoDelete) {
      EXPECT_EQ(list.Count(), 0);
    } else {
      EXPECT_EQ(list.Count(), 2);
      EXPECT_EQ(a->Control(), nullptr);
      list.DeleteAll();
    }
  }
  TZtContainerPinList list(false);
  std::vector<TZtCustomContainerPin*> pins;
  for (int i = 0; i < 3; ++i) {
    pins.push_back(new TZtControlContainerPin(HostPanel));
    list.Add(pins.back());
  }
  list.Delete(0);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.GetPin(0), pins[1]);
  EXPECT_EQ(list.GetPin(1), pins[2]);
  list.DeleteAll();
}

TEST_F(ContainerPins, AMenuMergesIntoAFrameworkMainMenuOnly) {
  auto* hostMenu = new TZtMainMenu(Host.get());
  auto* siteMenu = new vcl::TMainMenu(Site.get());
  auto* item = new vcl::TMenuItem(Site.get());
  item->SetName(u"miExport");
  item->SetCaption(u"Export");
  siteMenu->Items()->Add(item);
  TZtMenuContainerPin pin(hostMenu);
  pin.SetMenu(siteMenu);
  EXPECT_TRUE(pin.ContainsObject(item));
  EXPECT_TRUE(pin.ContainsObject(siteMenu->Items()));
  pin.SetActive(true);
  EXPECT_NE(TZtMainMenu::MenuItemByName(u"miExport", hostMenu->Items()), nullptr);
  pin.SetActive(false);
  EXPECT_EQ(hostMenu->Items()->Count(), 0);

  auto* plain = new vcl::TMainMenu(Host.get());
  TZtMenuContainerPin wrong(plain);
  wrong.SetMenu(siteMenu);
  EXPECT_THROW(wrong.SetActive(true), rtl::EInvalidCast);
  // Without a menu nothing is switched.
  TZtMenuContainerPin empty(plain);
  EXPECT_NO_THROW(empty.SetActive(true));
}

// --- the container's protocol --------------------------------------------------------------

class SiteContainer : public ::testing::Test {
 protected:
  void SetUp() override {
    vcl::UseHeadlessBackend();
    Site = IPtr<TTestSite>(NewObject<TTestSite>());
    Form = NewObject<TSiteContainerForm>(nullptr);
  }
  void TearDown() override {
    if (Form) rtl::FreeObject(Form);
    vcl::Application->ProcessMessages();
    Site = nullptr;
  }
  TZtFormSiteContainer* Linked() {
    Form->InitSite(Site.get(), u"DoShow;0000000201");
    return Form->Container();
  }
  IPtr<TTestSite> Site;
  TSiteContainerForm* Form = nullptr;
};

TEST_F(SiteContainer, LinkingCarriesTheSitesPiecesAndVisibilityShowsThem) {
  IPtr<IZtSiteContainer> empty(NewObject<TZtFormSiteContainer>(Form));
  EXPECT_EQ(dynamic_cast<TZtFormSiteContainer*>(empty.get())->Caption(), u"Prázdny");
  empty = nullptr;

  TZtFormSiteContainer* c = Linked();
  ASSERT_NE(c, nullptr);
  // The site answered with SetSite, which told it its container again;
  // its second answer, inside the exchange, is ignored: it is linked once.
  EXPECT_EQ(Site->Log(), "SetContainer,SetContainer,Enum,AfterLink");
  EXPECT_EQ(c->Caption(), u"Platby");
  EXPECT_EQ(c->GetStatus(), TZtSiteContainerStatus{scActive});
  EXPECT_EQ(Site->Client->Parent(), static_cast<vcl::TWinControl*>(Site->Form)) << "carried only while visible";
  EXPECT_EQ(Form->pnStatusbar->Height(), 19);
  c->SetSite(Site.get());
  EXPECT_EQ(Site->Log(), "SetContainer,SetContainer,Enum,AfterLink") << "the same site again changes nothing";

  Site->ClearLog();
  Form->Show();
  EXPECT_EQ(Site->Log(), "Show,Command DoShow;0000000201,OpenDone,Activate");
  EXPECT_EQ(c->GetStatus(), (TZtSiteContainerStatus{scActive, scVisible, scFocused}));
  EXPECT_EQ(Site->Client->Parent(), static_cast<vcl::TWinControl*>(Form->pnPanel));
  EXPECT_EQ(Site->Status->Parent(), static_cast<vcl::TWinControl*>(Form->pnStatusbar));
  EXPECT_EQ(Form->pnStatusbar->Height(), 23);
  EXPECT_NE(c->MenuItemByName(u"MISITEACTION"), nullptr) << "merged into the form's menu";

  // Hiding a focused container takes the focus first.
  Site->ClearLog();
  Form->Hide();
  EXPECT_EQ(Site->Log(), "Deactivate,Hide");
  EXPECT_EQ(Site->Client->Parent(), static_cast<vcl::TWinControl*>(Site->Form));
  EXPECT_EQ(Form->pnStatusbar->Height(), 0);
  EXPECT_EQ(Form->mnuMenu->Items()->Count(), 0);
  EXPECT_NE(c->MenuItemByName(u"miSiteAction"), nullptr) << "an invisible container searches the pinned menu";
  // Focusing an invisible container shows it first.
  Site->ClearLog();
  c->SetFocused(true);
  EXPECT_EQ(Site->Log(), "Show,Activate");
}

TEST_F(SiteContainer, AContainerServingACachingRollParksItsSiteThereOnce) {
  host::testing::THostFixtureBase h;
  host::testing::LoadFirmsRoll(h.Host());
  h.Host().SetRollSiteCaching(true);
  IPtr<IZtRoll> roll = h.Host().Rolls().Roll(host::testing::FirmsRollClass, 0);
  TZtFormSiteContainer* c = Linked();
  IPtr<IZtSiteContainer> hold(static_cast<IZtSiteContainer*>(c));
  IntfCast<IZtRollInjection>(IPtr<IInterface>(hold))->SetRoll(roll.get());
  // A site that refuses is asked before it would be parked and again
  // before it would be closed, and stays.
  Site->AllowClose = false;
  Site->ClearLog();
  c->CloseSite();
  EXPECT_EQ(Site->Log(), "CloseQuery,CloseQuery");
  EXPECT_EQ(c->GetSite().get(), static_cast<IZtSite*>(Site.get()));
  EXPECT_EQ(roll->GetRollSite(), nullptr);
  // One that agrees waits in the roll, out of the container, in its small
  // view, and is not closed.
  Site->AllowClose = true;
  Site->ClearLog();
  c->CloseSite();
  EXPECT_EQ(roll->GetRollSite().get(), static_cast<IZtSite*>(Site.get()));
  EXPECT_EQ(c->GetSite(), nullptr);
  const std::string parked = Site->Log();
  EXPECT_EQ(parked.rfind("CloseQuery,", 0), 0u) << parked;
  EXPECT_NE(parked.find("StopDetailed"), std::string::npos) << parked;
  EXPECT_EQ(parked.find("Close,"), std::string::npos) << parked;
  EXPECT_FALSE(parked.ends_with(",Close")) << parked;
  // While the roll keeps a site, the next one is closed as usual.
  IPtr<TTestSite> other(NewObject<TTestSite>());
  c->SetSite(other.get());
  other->ClearLog();
  c->CloseSite();
  EXPECT_TRUE(other->Log().ends_with(",Close")) << other->Log();
  EXPECT_EQ(other->Log().find("StopDetailed"), std::string::npos) << other->Log();
  EXPECT_EQ(roll->GetRollSite().get(), static_cast<IZtSite*>(Site.get()));
  // The host goes before the form: the container lets go of its roll.
  IntfCast<IZtRollInjection>(IPtr<IInterface>(hold))->SetRoll(nullptr);
}

TEST_F(SiteContainer, ALinkThatFailsDestroysTheSitesForm) {
  Site->FailLink = true;
  IPtr<IZtSiteContainer> container(NewObject<TZtFormSiteContainer>(Form));
  Site->AnswerContainer = false;
  EXPECT_THROW(container->SetSite(Site.get()), Exception);
  EXPECT_EQ(Site->Log(), "SetContainer,Enum,SetContainer(nil),DestroyForm(True)");
  Site->FailLink = false;
  container = nullptr;
}

TEST_F(SiteContainer, ClosingAsksTheSiteAndAFrozenContainerRefuses) {
  TZtFormSiteContainer* c = Linked();
  Form->Show();
  c->Freeze(u"", {});
  EXPECT_FALSE(c->CanCloseSiteNow());
  try {
    c->Freeze(u"", {});
    ADD_FAILURE() << "a second freeze";
  } catch (const ZtError& e) {
    EXPECT_EQ(e.ErrorCode(), 4700);
    EXPECT_EQ(e.Message(), u"SiteContainerAlreadyFrozen");
  }
  EXPECT_FALSE(Form->pnPanel->Enabled());
  c->UnFreeze();
  EXPECT_TRUE(Form->pnPanel->Enabled());
  // Without a freeze before, the panels are enabled all the same.
  c->UnFreeze();
  EXPECT_TRUE(Form->pnStatusbar->Enabled());

  // A site that refuses keeps the form open and stays linked.
  Site->AllowClose = false;
  Site->ClearLog();
  Form->Close();
  EXPECT_TRUE(Form->Visible());
  EXPECT_EQ(Form->Container(), c);
  EXPECT_EQ(Site->Log(), "CloseQuery");

  // A posted close arrives later; another code does nothing.
  Site->AllowClose = true;
  c->PostNotify(2);
  vcl::Application->ProcessMessages();
  EXPECT_TRUE(Form->Visible());
  c->PostCloseSiteMessage();
  EXPECT_TRUE(Form->Visible());
  Site->ClearLog();
  vcl::Application->ProcessMessages();
  EXPECT_FALSE(Form->Visible());
  EXPECT_EQ(Form->Container(), nullptr);
  // The site leaves (and is told so once more as the container lets it go),
  // then closes.
  EXPECT_EQ(Site->Log(), "CloseQuery,SetContainer(nil),Deactivate,Hide,BeforeUnlink,SetContainer(nil),Close");
}

TEST_F(SiteContainer, CloseSiteOnARefusingSiteLeavesItInTheContainer) {
  TZtFormSiteContainer* c = Linked();
  Form->Show();
  IPtr<IZtSiteContainer> hold(static_cast<IZtSiteContainer*>(c));
  Site->AllowClose = false;
  Site->ClearLog();
  c->CloseSite();
  EXPECT_EQ(Site->Log(), "CloseQuery");
  EXPECT_EQ(c->GetSite().get(), static_cast<IZtSite*>(Site.get()));
  // Freed with the site still in it: the form closes it first.
  Site->AllowClose = true;
  Site->ClearLog();
  rtl::FreeObject(Form);
  Form = nullptr;
  EXPECT_EQ(Site->Log().rfind("CloseQuery,SetContainer(nil)", 0), 0u) << Site->Log();
  EXPECT_EQ(Site->Container, nullptr);
}

}  // namespace
