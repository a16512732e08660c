// The roll service over the host stand-in's roll of firms and its roll
// site, headless: the small form for a plain opening, the large one for a
// detailed opening (the site switched to its detailed view once), the
// answer in the parameters, a cancel, the stored size and state of the
// large form, and the docked road: with the host's dock and a waiting
// object the site is docked into the host's main window, the call ends at
// once, and the answer arrives later as message 1690, also at a roll combo
// edit on a site form, which then takes the chosen record. A roll that
// keeps its site gets it back when a form closes without an answer, and
// the round is repeated in the form the site's view asks for; the roll and
// site logs follow the request.
#include "base/lib/cmpl/uZtRollForms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "HostRollTesting.h"
#include "HostTesting.h"
#include "base/lib/Core/uParams.h"
#include "base/lib/cmpl/iCmplZantor.h"
#include "base/lib/cmpl/uZtCustRollComboEdit.h"
#include "base/lib/cmpl/uZtRollService.h"
#include "base/lib/cmpl/uZtSiteRequests.h"
#include "host/HostRoll.h"
#include "host/HostRollSite.h"
#include "host/HostSiteDock.h"
#include "platform/vcl/VclBackend.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclSimulatedInput.h"
#include "platform/vcl/VclStdCtrls.h"
#include "platform/vcl/VclWindows.h"
#include "platform/vcl/VclTestSupport.h"
#include "zt/zcl/uZtPanel.h"
#include "zt/zrl/iZRLGuids.h"
#include "zt/zrl/iZRLMonitor.h"
#include "zt/zrl/iZRLSystem.h"
#include "zt/zrl/uFunc.h"
#include "zt/zrl/uZRLLogs.h"
#include "zt/zrl/uZRLSpecialLogs.h"

namespace {

using namespace zt;
using zt::host::THostRollSite;
using zt::host::testing::FirmsRollClass;

// What the person does in the roll form: picks the record at a row, gives
// up with Escape, or closes the form by its close box without an answer.
constexpr Integer kRollEscape = -1;
constexpr Integer kRollCloseBox = -2;
struct TRollPick {
  Integer Row = 0;
  // Rows of the next rounds, in turn, before `Row`.
  std::vector<Integer> Next;
  std::vector<String> Forms;
  std::vector<bool> Maximized;
  std::vector<THostRollSite*> Sites;
};

// A log written into the thread's memory monitor while the object lives,
// with the group it belongs to; put back as it was afterwards.
class TLogToMemory {
 public:
  explicit TLogToMemory(TZtCustomLog* log, TZtCustomLog* group = nullptr) {
    for (TZtCustomLog* l : {log, group})
      if (l) {
        fKept.push_back({l, l->GetEnabled(), l->GetLevel(), l->Targets()});
        l->SetEnabled(true);
        l->SetLevel(logDebug);
        l->SetTargets(ZtLogTarget(ltMemory));
      }
    ZtMonitorList()->Get()->Clear();
  }
  ~TLogToMemory() {
    for (const TKept& k : fKept) {
      k.Log->SetEnabled(k.Enabled);
      k.Log->SetLevel(k.Level);
      k.Log->SetTargets(k.Targets);
    }
  }
  TLogToMemory(const TLogToMemory&) = delete;
  TLogToMemory& operator=(const TLogToMemory&) = delete;
  static String Written() { return ZtMonitorList()->Summary(ZRLSystem::GetCurrentThreadId()); }

 private:
  struct TKept {
    TZtCustomLog* Log;
    bool Enabled;
    TZtLogLevel Level;
    TZtLogTargets Targets;
  };
  std::vector<TKept> fKept;
};

class RollForms : public ::testing::Test {
 protected:
  void SetUp() override {
    vcl::UseHeadlessBackend();
    host::testing::LoadFirmsRoll(f.Host());
    ZtSetShowModalHook([this](TObject* form, TObject*) -> Integer {
      auto* roll = dynamic_cast<TRollForm*>(form);
      EXPECT_NE(roll, nullptr);
      if (!roll) return vcl::mrCancel;
      Pick.Forms.push_back(roll->ClassName());
      roll->Show();
      Pick.Maximized.push_back(vcl::IsZoomed(roll->Handle()));
      auto* site = dynamic_cast<THostRollSite*>(roll->Container()->GetSite().get());
      EXPECT_NE(site, nullptr);
      if (!site) return vcl::mrCancel;
      Pick.Sites.push_back(site);
      // The site's list is in the form now.
      EXPECT_EQ(site->ClientPanel()->Parent(), static_cast<vcl::TWinControl*>(roll->pnPanel));
      Integer row = Pick.Row;
      if (!Pick.Next.empty()) {
        row = Pick.Next.front();
        Pick.Next.erase(Pick.Next.begin());
      }
      if (row == kRollCloseBox) {
        roll->Close();
      } else {
        Word key = row < 0 ? vcl::VK_ESCAPE : vcl::VK_RETURN;
        if (row >= 0) site->List()->SetItemIndex(row);
        // The keys reach the site through the form.
        roll->OnKeyDown(roll, key, {});
      }
      vcl::Application->ProcessMessages();
      EXPECT_FALSE(roll->Visible()) << "the site closed its form";
      return roll->ModalResult();
    });
  }
  void TearDown() override {
    ZtSetShowModalHook(nullptr);
    f.Host().SetSiteDock(nullptr);
    vcl::Application->ProcessMessages();
  }

 public:
  IPtr<IZtContext> Context() { return f.Host().UserContext(); }

 protected:
  bool Open(TZtParameters& params, const String& command = {}) {
    return ZtOpenClassRoll(Context().get(), nullptr, FirmsRollClass, &params, 0, command);
  }

  host::testing::THostFixtureBase f;
  vcltest::TInteractiveScope Interactive{true};
  TRollPick Pick;
};

TEST_F(RollForms, APlainOpeningPicksInTheSmallFormAndADetailedOneInTheLarge) {
  TZtParameters params;
  params.GetOrCreateParam(dtString, u"_ID")->SetAsString(u"0000000201");
  // The list is in the order of the codes: 100%, ALFA, BETA, BRAVO, GAMA, O'N.
  Pick.Row = 3;
  EXPECT_TRUE(Open(params));
  EXPECT_EQ(params.ParamAsString(u"_ID", u""), u"0000000301");
  EXPECT_EQ(params.ParamAsString(u"_Text", u""), u"BRAVO");
  EXPECT_EQ(params.ParamAsInteger(u"_RollMask", -1), 0);
  EXPECT_NE(params.ParamByName(u"_ExtendSiteCommand"), nullptr);
  EXPECT_EQ(params.ParamAsBoolean(u"_AsyncRequest", false), false);

  TZtParameters detailed;
  detailed.GetOrCreateParam(dtBoolean, u"_Detailed")->SetAsBoolean(true);
  Pick.Row = 1;
  EXPECT_TRUE(Open(detailed));
  EXPECT_EQ(detailed.ParamAsString(u"_ID", u""), u"0000000101");
  EXPECT_EQ(Pick.Forms, (std::vector<String>{u"TRollPopupForm", u"TRollForm"}));
  // Without a waiting object the host's dock is not used.
  f.Host().SetSiteDock(IPtr<host::THostSiteDock>(NewObject<host::THostSiteDock>()));
  EXPECT_TRUE(Open(detailed));
  EXPECT_EQ(Pick.Forms.back(), u"TRollForm");
  EXPECT_TRUE(f.Host().SiteDock()->Docked().empty());
}

TEST_F(RollForms, EscapeCancelsAndNothingIsChosen) {
  TZtParameters params;
  Pick.Row = -1;
  EXPECT_FALSE(Open(params));
  EXPECT_EQ(params.ParamAsString(u"_ID", u""), u"");
  EXPECT_EQ(Pick.Forms.size(), 1u) << "a cancelled request ends the rounds";
}

TEST_F(RollForms, TheLargeFormKeepsItsPlacePerUser) {
  // A stored state of 3 opens the large form maximized.
  const String key = String(u"RollFormContainers\\") + ZRLGuid::Pack(host::HostRollSiteClass(FirmsRollClass));
  TZtParameters stored;
  stored.GetOrCreateParam(dtInteger, u"LargeState")->SetAsInteger(3);
  Context()->GetCompanyCache()->SaveProperties(key, &stored);
  TZtParameters detailed;
  detailed.GetOrCreateParam(dtBoolean, u"_Detailed")->SetAsBoolean(true);
  EXPECT_TRUE(Open(detailed));
  ASSERT_EQ(Pick.Maximized.size(), 1u);
  EXPECT_TRUE(Pick.Maximized[0]);
  // The form saved its placement when the site left.
  TZtParameters saved;
  Context()->GetCompanyCache()->LoadProperties(key, &saved);
  EXPECT_EQ(saved.ParamAsInteger(u"LargeState", 0), 3);
  EXPECT_GT(saved.ParamAsInteger(u"LargeWidth", 0), 0);

  // The popup keeps its size only.
  const String popupKey = String(u"RollPopupContainers\\") + ZRLGuid::Pack(host::HostRollSiteClass(FirmsRollClass));
  TZtParameters plain;
  EXPECT_TRUE(Open(plain));
  TZtParameters popup;
  Context()->GetCompanyCache()->LoadProperties(popupKey, &popup);
  EXPECT_EQ(popup.ParamAsInteger(u"SmallWidth", 0), 420);
  EXPECT_EQ(popup.ParamAsInteger(u"SmallHeight", 0), 300);
  EXPECT_EQ(popup.ParamByName(u"LargeLeft"), nullptr);
}

TEST_F(RollForms, AFormClosedWithoutAnAnswerParksTheSiteInACachingRollAndTheRoundIsRepeated) {
  f.Host().SetRollSiteCaching(true);
  IPtr<IZtRoll> roll = f.Host().Rolls().Roll(FirmsRollClass, 0);
  // The large form is closed by its close box: the site waits in the roll,
  // back in its small view, and the next round shows it in the small form,
  // where the person picks.
  TZtParameters detailed;
  detailed.GetOrCreateParam(dtBoolean, u"_Detailed")->SetAsBoolean(true);
  Pick.Next = {kRollCloseBox};
  Pick.Row = 2;
  {
    TLogToMemory log(LogSiteOperation);
    EXPECT_TRUE(Open(detailed));
    EXPECT_NE(TLogToMemory::Written().find(u"FormClass: THostRollSiteForm"), String::npos)
        << rtl::StringToUtf8(TLogToMemory::Written());
  }
  EXPECT_EQ(detailed.ParamAsString(u"_ID", u""), u"0000000201");
  EXPECT_EQ(Pick.Forms, (std::vector<String>{u"TRollForm", u"TRollPopupForm"}));
  ASSERT_EQ(Pick.Sites.size(), 2u);
  THostRollSite* site = Pick.Sites[0];
  EXPECT_EQ(Pick.Sites[1], site) << "the same site in both rounds";
  const auto count = [&](StringView call) { return std::count(site->Calls().begin(), site->Calls().end(), String(call)); };
  EXPECT_EQ(count(u"SetDetailed True"), 1);
  EXPECT_EQ(count(u"StopDetailed"), 1);
  EXPECT_EQ(count(u"InitRequest"), 1) << "one request for both rounds";
  EXPECT_EQ(roll->GetRollSite().get(), static_cast<IZtSite*>(site));

  // The next opening takes the kept site, which goes back to the roll when
  // its form closes after the answer.
  TZtParameters plain;
  Pick.Row = 4;
  EXPECT_TRUE(Open(plain));
  EXPECT_EQ(plain.ParamAsString(u"_ID", u""), u"0000000601");
  EXPECT_EQ(Pick.Sites.back(), site);
  EXPECT_EQ(count(u"InitRequest"), 2);
  EXPECT_EQ(roll->GetRollSite().get(), static_cast<IZtSite*>(site));

  // A kept site in asynchronous mode serves no detailed opening: a new one
  // does.
  const IPtr<IZtSite> kept = roll->GetRollSite();
  site->StartAsyncMode();
  EXPECT_TRUE(Open(detailed));
  EXPECT_NE(Pick.Sites.back(), site);
}

TEST_F(RollForms, TheRollLogFollowsTheRequestThroughItsRounds) {
  TZtParameters params;
  params.GetOrCreateParam(dtString, u"_ID")->SetAsString(u"0000000201");
  Pick.Row = 3;
  String written;
  {
    TLogToMemory log(LogRollOperation, LogRolls_Group);
    EXPECT_TRUE(Open(params));
    written = TLogToMemory::Written();
  }
  for (const char16_t* text : {u"ZtShowRoll.InitRequest", u"Before: ", u"After: ", u"_ID", u"0000000201",
                               u"ZtShowRoll.NewFormNotDetailed", u"Request.Status: srsAnswered"})
    EXPECT_NE(written.find(text), String::npos) << rtl::StringToUtf8(text) << "\n" << rtl::StringToUtf8(written);
  EXPECT_LT(written.find(u"Before: "), written.find(u"After: "));
  // The log off: nothing.
  ZtMonitorList()->Get()->Clear();
  EXPECT_TRUE(Open(params));
  EXPECT_EQ(TLogToMemory::Written().find(u"Request.Status"), String::npos);
}

// Receives the later answer.
class TAnswerReceiver : public vcl::TComponent {
 public:
  // Owned, so that the parameters that name it never free it.
  explicit TAnswerReceiver(vcl::TComponent* owner) : vcl::TComponent(owner) {}
  void Done(vcl::TMessage& message) {
    IPtr<IZtValidateRequest> request;
    if (Supports(reinterpret_cast<IZtSiteRequest*>(message.WParam), request)) {
      ++Answers;
      Result = request->GetResult();
      ID = request->GetParams()->ParamAsString(u"_ID", u"");
    }
    message.Result = 0;
  }
  Integer Answers = 0;
  bool Result = false;
  String ID;
};

TEST_F(RollForms, ADockedSiteAnswersLaterThroughTheMessenger) {
  vcl::RegisterMessageHandlers<TAnswerReceiver, vcl::TComponent>().Handler(ZtMsgValidateRequestDone,
                                                                          &TAnswerReceiver::Done);
  f.Host().SetSiteDock(IPtr<host::THostSiteDock>(NewObject<host::THostSiteDock>()));
  f.Host().SiteDock()->MainWindow()->Show();
  vcl::TComponent owner(nullptr);
  auto& receiver = *new TAnswerReceiver(&owner);
  TZtParameters params;
  params.GetOrCreateParam(dtBoolean, u"_Detailed")->SetAsBoolean(true);
  params.GetOrCreateParam(dtObject, u"_AsyncRequestObject")->SetAsObject(&receiver);
  EXPECT_FALSE(Open(params, u"DoShow;0000000501"));
  EXPECT_TRUE(params.ParamAsBoolean(u"_AsyncRequest", false));
  EXPECT_TRUE(Pick.Forms.empty()) << "no modal form";
  const auto& docked = f.Host().SiteDock()->Docked();
  ASSERT_EQ(docked.size(), 1u);
  EXPECT_EQ(docked[0]->Parent(), static_cast<vcl::TWinControl*>(f.Host().SiteDock()->MainSlot()));
  auto* site = dynamic_cast<THostRollSite*>(docked[0]->Container()->GetSite().get());
  ASSERT_NE(site, nullptr);
  EXPECT_TRUE(site->GetAsyncMode());
  EXPECT_EQ(site->ClientPanel()->Parent(), static_cast<vcl::TWinControl*>(docked[0]->pnPanel));
  const auto& calls = site->Calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), u"ApplySiteCommand DoShow;0000000501"), calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), u"BeforeDocking"), calls.end());
  EXPECT_EQ(site->List()->ItemIndex(), 0);
  EXPECT_EQ(receiver.Answers, 0);
  site->Choose();
  EXPECT_EQ(receiver.Answers, 1);
  EXPECT_TRUE(receiver.Result);
  EXPECT_EQ(receiver.ID, u"0000000501");
}

// A host agenda form: a site form with a roll combo edit of firms.
class TAgendaForm : public vcl::TForm, public virtual IZtSiteForm {
 public:
  ZT_INTERFACE_TABLE(vcl::TForm, IZtSiteForm)
  using vcl::TForm::TForm;
};

class TAgendaFirmEdit : public TZtCustRollComboEdit {
 public:
  explicit TAgendaFirmEdit(vcl::TComponent* owner) : TZtCustRollComboEdit(owner) { SetClassID(FirmsRollClass); }
};

TEST_F(RollForms, ARollComboEditOnASiteFormTakesTheDockedAnswerLater) {
  f.Host().SetSiteDock(IPtr<host::THostSiteDock>(NewObject<host::THostSiteDock>()));
  // The user's roll sites open detailed: they are docked.
  f.Host().SetRollSitesDetailed(true);
  f.Host().SiteDock()->MainWindow()->Show();
  auto* agenda = NewObject<TAgendaForm>(nullptr);
  agenda->SetBounds(100, 100, 400, 200);
  auto* edit = NewObject<TAgendaFirmEdit>(agenda);
  edit->SetParent(agenda);
  edit->SetBounds(10, 10, 160, 23);
  struct TCtx {
    RollForms* Test;
    IPtr<IZtContext> Get(rtl::TObject*) { return Test->Context(); }
  } ctx{this};
  edit->OnGetContext = rtl::MethodOf<&TCtx::Get>(&ctx);
  Integer admits = 0;
  struct TAdmits {
    Integer* N;
    void On(rtl::TObject*, bool) { ++*N; }
  } count{&admits};
  edit->OnAdmit = rtl::MethodOf<&TAdmits::On>(&count);
  agenda->Show();
  edit->SetDataText(u"0000000101");
  EXPECT_EQ(edit->Text(), u"ALFA");
  // The button opens the roll: the call ends at once, the value stays.
  edit->ButtonClick();
  EXPECT_EQ(edit->Text(), u"ALFA");
  ASSERT_EQ(f.Host().SiteDock()->Docked().size(), 1u);
  auto* site = dynamic_cast<THostRollSite*>(f.Host().SiteDock()->Docked()[0]->Container()->GetSite().get());
  ASSERT_NE(site, nullptr);
  EXPECT_EQ(site->List()->ItemIndex(), 1) << "opened on the current record";
  // A second click while the first waits is refused with error 2501.
  std::vector<String> boxes;
  ZtSetMessageBoxHook([&](const TZtMessageBoxRequest& r) {
    boxes.push_back(r.Text);
    return vcl::mrOk;
  });
  edit->ButtonClick();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], u"Validate is in async request");
  ZtSetMessageBoxHook(nullptr);
  site->List()->SetItemIndex(4);
  site->Choose();
  EXPECT_EQ(edit->DataText(), u"0000000601");
  EXPECT_EQ(edit->Text(), u"GAMA");
  EXPECT_EQ(admits, 1);
  // The answer may come while a key is down in the edit (the person came
  // back to it and holds Shift when the docked roll's answer arrives):
  // Escape afterwards keeps what the answer gave, not the text before it.
  auto press = [](Word key, bool down) {
    vcl::InputKey(vcl::TKeyInput{key, 0, down, false, {}});
    vcl::Application->ProcessMessages();
  };
  edit->ButtonClick();
  ASSERT_TRUE(edit->InAsyncRequest());
  const auto& dockedAgain = f.Host().SiteDock()->Docked();
  ASSERT_FALSE(dockedAgain.empty());
  auto* again = dynamic_cast<THostRollSite*>(dockedAgain.back()->Container()->GetSite().get());
  ASSERT_NE(again, nullptr);
  agenda->SetFocus();
  edit->SetFocus();
  vcl::Application->ProcessMessages();
  ASSERT_TRUE(edit->Focused());
  press(vcl::VK_SHIFT, true);
  IPtr<IZtValidateRequest> answer(NewObject<TZtValidateRequest>());
  TZtParameters chosen;
  chosen.GetOrCreateParam(dtString, u"_ID")->SetAsString(u"0000000301");
  answer->SetParams(&chosen);
  answer->SetResult(true);
  IZtSiteRequest* request = answer.get();
  edit->Perform(ZtMsgValidateRequestDone, vcl::WPARAM(request), 0);
  press(vcl::VK_SHIFT, false);
  EXPECT_FALSE(edit->InAsyncRequest());
  EXPECT_EQ(edit->Text(), u"BRAVO");
  ASSERT_TRUE(edit->Focused()) << "Escape is the edit's";
  vcl::TypeKey(vcl::VK_ESCAPE, {});
  vcl::Application->ProcessMessages();
  EXPECT_EQ(edit->Text(), u"BRAVO");
  EXPECT_EQ(edit->DataText(), u"0000000301");
  // The site's own request is given up while the edit still lives, so the
  // messenger keeps nothing for it.
  again->GiveUp();
  vcl::Application->ProcessMessages();
  EXPECT_EQ(edit->DataText(), u"0000000301");
  rtl::FreeObject(agenda);
}

}  // namespace
