// The roll forms and the host's dock on a real X11 display (Xvfb of the
// test's own), used as a person would with xdotool: the small roll form
// picked with Down and Enter, the large one given up with Escape, and a
// site docked in the host's main window picked with a double click, whose
// answer then reaches the waiting object. The forms and the host window
// are drawn as PNG in the system look and the framework's style; a roll
// form opens at no stored size below its minimum. Skipped,
// with the reason, without Xvfb or xdotool.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "HostRollTesting.h"
#include "HostTesting.h"
#include "base/lib/Core/uParams.h"
#include "base/lib/cmpl/uZtRollForms.h"
#include "base/lib/cmpl/uZtRollService.h"
#include "zt/zrl/iZRLGuids.h"
#include "host/HostRollSite.h"
#include "host/HostSiteDock.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclExtCtrls.h"
#include "platform/vcl/VclStdCtrls.h"
#include "platform/vcl/VclXvfbSupport.h"
#include "zt/zcl/ZclXvfbFormSupport.h"

namespace {

using namespace zt;
using zt::host::THostRollSite;
using zt::host::testing::FirmsRollClass;

class TDockAnswer : public vcl::TComponent {
 public:
  // Owned, so that the parameters that name it never free it.
  explicit TDockAnswer(vcl::TComponent* owner) : vcl::TComponent(owner) {}
  void Done(vcl::TMessage& message) {
    IPtr<IZtValidateRequest> request;
    if (Supports(reinterpret_cast<IZtSiteRequest*>(message.WParam), request) && request->GetResult())
      ID = request->GetParams()->ParamAsString(u"_ID", u"");
    message.Result = 0;
  }
  String ID;
};

class RollFormsXcb : public zcltest::X11FormTest {
 protected:
  using TRollDriver = TModalFormDriver<TRollForm>;
};

TEST_F(RollFormsXcb, RollFormsAndTheDockAreUsedWithKeysAndClicks) {
  vcl::RegisterMessageHandlers<TDockAnswer, vcl::TComponent>().Handler(ZtMsgValidateRequestDone, &TDockAnswer::Done);
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    // The framework's panels take their colours from the style manager.
    UseLook(styled);
    const std::string suffix = Look(styled);
    host::testing::THostFixtureBase f;
    host::testing::LoadFirmsRoll(f.Host());
    IPtr<IZtContext> context = f.Host().UserContext();
    vcltest::TQuitWatchdog watchdog(90);

    // The small form: Down twice from the current record, Enter picks
    // (the list is in the order of the codes: 100%, ALFA, BETA, BRAVO ...).
    {
      TRollDriver driver(this, Png("zt-roll-popup" + suffix), {"Down", "Down", "Return"});
      TZtParameters params;
      params.GetOrCreateParam(dtString, u"_ID")->SetAsString(u"0000000101");
      EXPECT_TRUE(ZtOpenClassRoll(context.get(), nullptr, FirmsRollClass, &params, 0, u""));
      EXPECT_TRUE(driver.Finished());
      EXPECT_TRUE(driver.Saved());
      EXPECT_EQ(params.ParamAsString(u"_ID", u""), u"0000000301");
    }
    // The large form: Escape gives up.
    {
      TRollDriver driver(this, Png("zt-roll-large" + suffix), {"Down", "Escape"});
      TZtParameters params;
      params.GetOrCreateParam(dtBoolean, u"_Detailed")->SetAsBoolean(true);
      EXPECT_FALSE(ZtOpenClassRoll(context.get(), nullptr, FirmsRollClass, &params, 0, u""));
      EXPECT_TRUE(driver.Finished());
      EXPECT_TRUE(driver.Saved());
    }
    vcl::Application->ProcessMessages();

    // Docked in the host's main window: a double click on a record.
    f.Host().SetSiteDock(IPtr<host::THostSiteDock>(NewObject<host::THostSiteDock>()));
    host::THostSiteDock* dock = f.Host().SiteDock().get();
    const std::string title = styled ? "HostDockStyled" : "HostDock";
    dock->MainWindow()->SetCaption(rtl::Utf8ToString(title));
    dock->MainWindow()->Show();
    vcl::TComponent owner(nullptr);
    auto& answer = *new TDockAnswer(&owner);
    TZtParameters params;
    params.GetOrCreateParam(dtBoolean, u"_Detailed")->SetAsBoolean(true);
    params.GetOrCreateParam(dtObject, u"_AsyncRequestObject")->SetAsObject(&answer);
    EXPECT_FALSE(ZtOpenClassRoll(context.get(), nullptr, FirmsRollClass, &params, 0, u""));
    ASSERT_EQ(dock->Docked().size(), 1u);
    auto* site = dynamic_cast<THostRollSite*>(dock->Docked()[0]->Container()->GetSite().get());
    ASSERT_NE(site, nullptr);
    ASSERT_TRUE(FocusWindow(title));
    ASSERT_TRUE(ShowsOnScreen(dock->MainWindow()->Handle()));
    vcl::TListBox* list = site->List();
    const vcl::TRect row = list->ItemRect(1);
    const vcl::TPoint p = list->ClientToScreen(vcl::TPoint(30, row.Top + 3));
    ASSERT_TRUE(Xdotool({"mousemove", std::to_string(p.X), std::to_string(p.Y), "click", "--repeat", "2", "1"}));
    EXPECT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return !answer.ID.empty(); }, 10000));
    EXPECT_EQ(answer.ID, u"0000000101");
    dock->MainWindow()->Update();
    vcl::Application->ProcessMessages();
    EXPECT_TRUE(vcl::SaveWindowToPng(dock->MainWindow()->Handle(), rtl::Utf8ToString(Png("zt-roll-docked" + suffix))));
    f.Host().SetSiteDock(nullptr);
    vcl::Application->ProcessMessages();
    watchdog.Stop();
    EXPECT_FALSE(watchdog.Fired());
  }
}

// "zt-roll-minimum-" and the case with its blanks and commas as dashes:
// each case keeps a picture of its own.
std::string PngName(const char* c) {
  std::string name = std::string("zt-roll-minimum-") + c;
  for (char& ch : name)
    if (ch == ' ' || ch == ',') ch = '-';
  return name;
}

// A roll form opens at no stored size below its minimum (the large form
// 900 x 550, the small one 400 x 300): a size stored too small, or none,
// gives the minimum, which is stored back; a larger one stands. Given up
// with Escape; each form drawn as PNG.
TEST_F(RollFormsXcb, ARollFormOpensAtNoSizeBelowItsMinimum) {
  const struct {
    const char* Case;
    bool Large;
    Integer StoredWidth, StoredHeight;  // 0: nothing stored
    Integer Width, Height;
  } cases[] = {
      {"large, nothing stored", true, 0, 0, 900, 550},
      {"large, stored too small", true, 300, 100, 900, 550},
      {"large, stored larger", true, 950, 600, 950, 600},
      {"small, stored too small", false, 100, 50, 400, 300},
      {"small, stored larger", false, 450, 320, 450, 320},
  };
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    UseLook(styled);
    host::testing::THostFixtureBase f;
    host::testing::LoadFirmsRoll(f.Host());
    IPtr<IZtContext> context = f.Host().UserContext();
    vcltest::TQuitWatchdog watchdog(90);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.Case);
      const String key = String(c.Large ? u"RollFormContainers\\" : u"RollPopupContainers\\") +
                         ZRLGuid::Pack(host::HostRollSiteClass(FirmsRollClass));
      TZtParameters stored;
      if (c.StoredWidth > 0) {
        stored.GetOrCreateParam(dtInteger, c.Large ? u"LargeWidth" : u"SmallWidth")->SetAsInteger(c.StoredWidth);
        stored.GetOrCreateParam(dtInteger, c.Large ? u"LargeHeight" : u"SmallHeight")->SetAsInteger(c.StoredHeight);
      }
      context->GetCompanyCache()->SaveProperties(key, &stored);
      vcl::TSize seen;
      Integer statusBottom = -1, clientHeight = 0;
      {
        TRollDriver driver(this, Png(PngName(c.Case) + Look(styled)),
                           [&](TRollForm* form) {
                             seen = {form->Width(), form->Height()};
                             // The status bar ends where the client area does, also at the
                             // minimum, where the merged menu bar came after the layout.
                             statusBottom = form->pnStatusbar->Top() + form->pnStatusbar->Height();
                             clientHeight = form->ClientHeight();
                             return KeysOn(form->Caption(), {"Escape"});
                           });
        TZtParameters params;
        if (c.Large) params.GetOrCreateParam(dtBoolean, u"_Detailed")->SetAsBoolean(true);
        EXPECT_FALSE(ZtOpenClassRoll(context.get(), nullptr, FirmsRollClass, &params, 0, u""));
        EXPECT_TRUE(driver.Finished());
        EXPECT_TRUE(driver.Saved());
      }
      EXPECT_EQ(seen.cx, c.Width);
      EXPECT_EQ(seen.cy, c.Height);
      EXPECT_EQ(statusBottom, clientHeight);
      TZtParameters saved;
      context->GetCompanyCache()->LoadProperties(key, &saved);
      EXPECT_EQ(saved.ParamAsInteger(c.Large ? u"LargeWidth" : u"SmallWidth", 0), c.Width);
      EXPECT_EQ(saved.ParamAsInteger(c.Large ? u"LargeHeight" : u"SmallHeight", 0), c.Height);
      vcl::Application->ProcessMessages();
    }
    watchdog.Stop();
    EXPECT_FALSE(watchdog.Fired());
  }
}

}  // namespace
