// The driver's settings dialog on a real display, shown by EditProperties
// in this process and driven by a person (xdotool): the question about a
// default file without an extension answered No while the other page
// shows brings the file's page to the front with its edit focused, where
// the keys typed next land; the pointer resting on a label shows its
// hint. Each drawn in the system look and in the framework's style.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "base/lib/Core/uParams.h"
#include "base/lib/cmpl/uZtPageControl.h"
#include "base/lib/hbd/fVUBProperties.h"
#include "base/lib/hbd/uVUBDriver.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclXvfbSupport.h"
#include "zt/zcl/ZclXvfbFormSupport.h"
#include "zt/zcl/uZCLLabel.h"
#include "zt/zcl/uZtEdit.h"

using namespace zt;

namespace {

// Draws the next moment `done` holds into a PNG file (a timer of the main
// thread looks, whatever loop runs it).
class TSnapshotWhen {
 public:
  TSnapshotWhen(std::function<bool()> done, std::function<bool()> save) : fDone(std::move(done)), fSave(std::move(save)) {
    fTimer.SetInterval(50);
    fTimer.SetOnTimer(rtl::MethodOf<&TSnapshotWhen::Tick>(this));
  }
  bool Taken() const { return fTaken; }

 private:
  void Tick(rtl::TObject*) {
    if (fTaken || !fDone()) return;
    fTaken = fSave();
  }
  std::function<bool()> fDone, fSave;
  vcl::TTimer fTimer;
  bool fTaken = false;
};

class PropertiesDialogXcb : public zcltest::StyledX11Test {
 protected:
  // The dialog that shows now (nil: none).
  static TZtVUBPropertiesDialog* Shown() {
    for (Integer i = 0; i < vcl::Screen->CustomFormCount(); ++i)
      if (auto* d = dynamic_cast<TZtVUBPropertiesDialog*>(vcl::Screen->CustomForms(i)); d && d->Visible()) return d;
    return nullptr;
  }
  static vcl::TPoint ScreenCentre(vcl::TControl* c) {
    return c->ClientToScreen(vcl::TPoint(c->Width() / 2, c->Height() / 2));
  }
  // A shell script of xdotool steps ($x: xdotool, $n: the dialog's name;
  // `focus NAME` gives the keyboard to the visible window NAME once it
  // shows, searching again when a window goes away under the search).
  std::vector<std::string> Script(TZtVUBPropertiesDialog* form, const std::string& steps) {
    static const std::string focus =
        "focus() {\n"
        "  for attempt in 1 2 3 4 5; do\n"
        "    timeout 120 \"$x\" search --sync --onlyvisible --name \"$1\" windowfocus --sync; r=$?\n"
        "    [ $r = 0 ] && return 0; [ $r = 124 ] && return 1; sleep 0.2\n"
        "  done\n"
        "  return 1\n"
        "}\n";
    return {vcltest::kShell, "-c", "x=$1; n=$2\n" + focus + steps, "sh", XdotoolPath,
            rtl::StringToUtf8(form->Caption())};
  }
  TZtVUBDriver Driver;
};

TEST_F(PropertiesDialogXcb, NoWhileTheOtherPageShowsFocusesTheDefaultFileOnItsPage) {
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "styled" : "system look");
    UseLook(styled);
    Driver.Settings()->Clear();
    Driver.Settings()->GetOrCreateParam(dtString, u"DefaultImportFileName")->SetAsString(u"vypis");
    // The person clicks the other page's tab (the page control takes the
    // keyboard), confirms, answers No, and types the extension where the
    // keyboard now is.
    TModalFormDriver<TZtVUBPropertiesDialog> person(
        this, Png("properties" + Look(styled)), [&](TZtVUBPropertiesDialog* form) {
          const vcl::TRect tab = form->pgcMain->TabRect(form->tabExport->PageIndex());
          const vcl::TPoint at = form->pgcMain->ClientToScreen(
              vcl::TPoint((tab.Left + tab.Right) / 2, (tab.Top + tab.Bottom) / 2));
          return Script(form,
                        "focus \"$n\" || exit 1\n"
                        "\"$x\" mousemove " + std::to_string(at.X) + " " + std::to_string(at.Y) +
                            " click 1 || exit 1\n"
                            "sleep 1\n"
                            "\"$x\" key Return || exit 1\n"
                            "focus Upozornenie || exit 1\n"
                            "sleep 1\n"
                            "\"$x\" key alt+n || exit 1\n"
                            "sleep 1\n"
                            "exec \"$x\" key --delay 100 End period c d f Return\n");
        });
    TSnapshotWhen tabFocused(
        [] {
          TZtVUBPropertiesDialog* d = Shown();
          return d && d->pgcMain->Focused() && d->pgcMain->ActivePage() == d->tabExport &&
                 vcltest::X11Test::OnScreen(d->Handle());
        },
        [&] { return vcl::SaveWindowToPng(Shown()->Handle(), rtl::Utf8ToString(Png("properties-tab-focused" + Look(styled)))); });
    bool asked = false;
    TSnapshotWhen question(
        [&] {
          for (Integer i = 0; i < vcl::Screen->CustomFormCount(); ++i)
            if (vcl::Screen->CustomForms(i)->Caption() == u"Upozornenie" && vcl::Screen->CustomForms(i)->Visible())
              return asked = true;
          return false;
        },
        [] { return true; });
    TSnapshotWhen answeredNo(
        [&] {
          TZtVUBPropertiesDialog* d = Shown();
          return asked && d && d->Active() && d->pgcMain->ActivePage() == d->tabImport &&
                 d->edDefaultImportFileName->Focused() && vcltest::X11Test::OnScreen(d->Handle());
        },
        [&] { return vcl::SaveWindowToPng(Shown()->Handle(), rtl::Utf8ToString(Png("properties-after-no" + Look(styled)))); });
    EXPECT_TRUE(Driver.EditProperties());
    EXPECT_TRUE(person.Finished());
    EXPECT_TRUE(person.Saved());
    EXPECT_TRUE(tabFocused.Taken()) << "the page control never had the keyboard on the other page";
    EXPECT_TRUE(answeredNo.Taken()) << "No did not bring the file's page and edit forward";
    EXPECT_EQ(Driver.Settings()->ParamAsString(u"DefaultImportFileName", u""), u"vypis.cdf");
  }
}

TEST_F(PropertiesDialogXcb, APointerRestingOnALabelShowsItsHint) {
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "styled" : "system look");
    UseLook(styled);
    Driver.Settings()->Clear();
    TModalFormDriver<TZtVUBPropertiesDialog> person(
        this, Png("properties-hint-before" + Look(styled)), [&](TZtVUBPropertiesDialog* form) {
          const vcl::TPoint at = ScreenCentre(form->lblDefaultImportFileName);
          return Script(form, "focus \"$n\" || exit 1\n"
                              "\"$x\" mousemove " + std::to_string(at.X) + " " + std::to_string(at.Y) +
                                  " || exit 1\n"
                                  "sleep 3\n"
                                  "exec \"$x\" key Escape\n");
        });
    String hint;
    TSnapshotWhen shown(
        [&] {
          vcl::THintWindow* window = vcl::Application->HintWindow();
          if (!window || !window->HandleAllocated() || !vcl::IsWindowVisible(window->Handle())) return false;
          hint = window->Caption();
          // The hint as the display shows it, over the dialog.
          return Shown() && vcltest::X11Test::OnScreen(window->Handle());
        },
        [&] {
          // The dialog with the hint over it, as the display shows them.
          vcl::TRect area = Shown()->BoundsRect();
          const vcl::TRect over = vcl::Application->HintWindow()->BoundsRect();
          area.Right = std::max(area.Right, over.Right);
          area.Bottom = std::max(area.Bottom, over.Bottom);
          return vcl::SaveScreenToPng(area, rtl::Utf8ToString(Png("properties-hint" + Look(styled))));
        });
    EXPECT_TRUE(Driver.EditProperties());
    EXPECT_TRUE(person.Finished());
    EXPECT_TRUE(shown.Taken()) << "no hint showed";
    EXPECT_EQ(rtl::StringToUtf8(hint),
              "Meno súboru vrátane prípony, z ktorého sa prednostne vykoná import bankových výpisov.");
  }
}


}  // namespace
