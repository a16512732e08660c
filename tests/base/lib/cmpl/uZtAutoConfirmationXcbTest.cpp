// The confirmation dialog and the result form on a real X11 display (Xvfb
// of the test's own), answered with xdotool as a person would: Alt+P ticks
// "&Platí pre všetky" and Enter takes the default button, a click on the box
// and on "Nie", Escape cancels (and is not remembered), Enter closes the
// result form. Both forms are drawn as PNG in the system look and the
// framework's style. Skipped, with the reason, without Xvfb or xdotool.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "base/lib/cmpl/uZtAutoConfirmation.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclExtCtrls.h"
#include "platform/vcl/VclStdCtrls.h"
#include "platform/vcl/VclXvfbSupport.h"
#include "zt/zcl/ZclXvfbFormSupport.h"
#include "zt/zcl/uZtCheckBox.h"
#include "zt/zcl/uZtMemo.h"

namespace {

using namespace zt;

class AutoConfirmationXcb : public zcltest::X11FormTest {
 protected:
  template <class F>
  using TDriver = TModalFormDriver<F>;

  static std::string Center(vcl::TControl* c, bool x) {
    const vcl::TPoint p = c->ClientToScreen(vcl::TPoint(c->Width() / 2, c->Height() / 2));
    return std::to_string(x ? p.X : p.Y);
  }
  static vcl::TControl* Named(vcl::TWinControl* form, StringView name) {
    return dynamic_cast<vcl::TControl*>(form->FindComponent(name));
  }
};

TEST_F(AutoConfirmationXcb, AnsweredWithKeysAndClicksAsAPersonWould) {
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    // The framework's panels take their colours from the style manager.
    UseLook(styled);
    const std::string suffix = Look(styled);
    vcltest::TQuitWatchdog watchdog(60);
    TZtAutoConfirmationMaster master;
    master.Start();

    // Alt+P ticks the box for all, Enter takes the default button (Yes).
    {
      TDriver<TZtConfirmationMessageForm> driver(this, Png("zt-confirmation" + suffix), [](TZtConfirmationMessageForm* f) {
        return KeysOn(f->Caption(), {"alt+p", "Return"});
      });
      EXPECT_EQ(master.ShowDialog(nullptr, u"Vymazanie", u"Vymazať záznam \"Alfa\"?", 1), vcl::mrYes);
      EXPECT_TRUE(driver.Finished());
      EXPECT_TRUE(driver.Saved());
    }
    // The same question about another record is not asked again.
    EXPECT_EQ(master.ShowDialog(nullptr, u"Vymazanie", u"Vymazať záznam \"Beta\"?", 1), vcl::mrYes);

    // A click on the box and a click on "Nie".
    {
      TDriver<TZtConfirmationMessageForm> driver(this, Png("zt-confirmation-click" + suffix), [](TZtConfirmationMessageForm* f) {
        vcl::TControl* box = f->CheckBoxAllInOne();
        vcl::TControl* no = Named(f, u"btn1");
        EXPECT_NE(no, nullptr);
        const vcl::TPoint boxPoint = box->ClientToScreen(vcl::TPoint(6, box->Height() / 2));
        return std::vector<std::string>{"mousemove", std::to_string(boxPoint.X), std::to_string(boxPoint.Y), "click", "1",
                                        "sleep", "0.3", "mousemove", Center(no, true), Center(no, false), "click", "1"};
      });
      EXPECT_EQ(master.ShowDialog(nullptr, u"Archivácia", u"Archivovať doklad \"7\"?", 1), vcl::mrNo);
      EXPECT_TRUE(driver.Finished());
    }
    EXPECT_EQ(master.ShowDialog(nullptr, u"Archivácia", u"Archivovať doklad \"8\"?", 1), vcl::mrNo);

    // Escape cancels; a cancel is not remembered even with the box ticked.
    for (int round = 0; round < 2; ++round) {
      TDriver<TZtConfirmationMessageForm> driver(this, Png("zt-confirmation-escape" + suffix), [](TZtConfirmationMessageForm* f) {
        return KeysOn(f->Caption(), {"alt+p", "Escape"});
      });
      EXPECT_EQ(master.ShowDialog(nullptr, u"Presun", u"Presunúť \"X\"?", 2), vcl::mrCancel);
      EXPECT_TRUE(driver.Finished());
    }

    // The result form lists the errors; Enter closes it.
    master.AddErrorMsg(u"Záznam \"Gama\" je zamknutý iným používateľom");
    master.AddErrorMsg(u"Doklad 12: Doklad je už zaúčtovaný");
    master.Stop();
    {
      TDriver<TZtConfirmationResultMessageForm> driver(this, Png("zt-confirmation-result" + suffix),
                                                       [](TZtConfirmationResultMessageForm* f) {
        EXPECT_EQ(f->WarningsMemo()->Lines()->Count(), 2);
        return KeysOn(f->Caption(), {"Return"});
      });
      master.ShowResultDialog(nullptr, u"Vymazanie", u"Vymazaných 3 z 5 záznamov.");
      EXPECT_TRUE(driver.Finished());
      EXPECT_TRUE(driver.Saved());
    }
    watchdog.Stop();
    EXPECT_FALSE(watchdog.Fired());
  }
}

}  // namespace
