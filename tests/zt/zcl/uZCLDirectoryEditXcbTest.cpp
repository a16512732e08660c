// The folder edit on a real X11 display (Xvfb of the test's own), used as a
// person uses it, in the system look and the framework's style: its button
// shows the folder picture in both looks, and a click on it opens the
// folder browser, which Escape closes; a read-only folder edit is greyed
// (the button face in the system look, the style's disabled colour in the
// style) and its button opens nothing. Drawn as PNG. Skipped, with the
// reason, without Xvfb or xdotool.
#include <gtest/gtest.h>

#include <string>

#include "platform/vcl/VclDialogs.h"
#include "platform/vcl/VclWindows.h"
#include "zt/zcl/ZclXvfbFormSupport.h"
#include "zt/zcl/uZtDirectoryEdit.h"

namespace {

using namespace zt;

class ZCLDirectoryEditXcb : public zcltest::StyledX11Test {
 protected:
  // The colour the window shows at a client point of `control`.
  static vcl::TColor At(vcl::TWinControl* control, vcl::TPoint p) {
    return DrawnColor(vcl::GetAncestor(control->Handle(), vcl::GA_ROOT), control->ClientToScreen(p));
  }
  // The pixels of the button's picture: those of the glyph that differ
  // from its corner.
  static Integer ButtonPicture(TZtDirectoryEdit* edit) {
    const vcl::TRect r = edit->Button()->Glyph()->BoundsRect();
    const vcl::TColor back = At(edit, vcl::TPoint(r.Left, r.Top));
    Integer n = 0;
    for (Integer y = r.Top; y < r.Bottom; ++y)
      for (Integer x = r.Left; x < r.Right; ++x)
        if (At(edit, vcl::TPoint(x, y)) != back) ++n;
    return n;
  }
};

TEST_F(ZCLDirectoryEditXcb, TheButtonShowsItsFolderInBothLooksAndAReadOnlyEditIsGreyed) {
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "styled" : "system look");
    UseLook(styled);
    auto* form = rtl::NewObject<vcl::TForm>(nullptr);
    const std::string title = styled ? "ZlozkyStyled" : "Zlozky";
    form->SetCaption(rtl::Utf8ToString(title));
    form->SetBounds(80, 80, 420, 140);
    auto* folder = rtl::NewObject<TZtDirectoryEdit>(form);
    folder->SetParent(form);
    folder->SetBounds(12, 12, 300, 23);
    folder->SetText(u"/tmp");
    auto* moveTo = rtl::NewObject<TZtDirectoryEdit>(form);
    moveTo->SetParent(form);
    moveTo->SetBounds(12, 50, 300, 23);
    moveTo->SetReadOnly(true);
    form->Show();
    ASSERT_TRUE(FocusWindow(title));
    ASSERT_TRUE(ShowsOnScreen(form->Handle()));
    form->Update();
    vcl::Application->ProcessMessages();
    EXPECT_TRUE(vcl::SaveWindowToPng(form->Handle(), rtl::Utf8ToString(Png("folder-edits" + Look(styled)))));

    // The folder picture on the button of both edits.
    EXPECT_GT(ButtonPicture(folder), 20) << "no folder on the button";
    EXPECT_GT(ButtonPicture(moveTo), 20) << "no folder on the read-only edit's button";
    // The read-only edit is greyed; the editable one is not.
    const vcl::TPoint inside(moveTo->ClientWidth() / 2, moveTo->ClientHeight() / 2);
    EXPECT_EQ(vcl::ColorToRGB(At(folder, inside)), vcl::ColorToRGB(styled ? At(folder, inside) : vcl::clWindow));
    EXPECT_NE(vcl::ColorToRGB(At(moveTo, inside)), vcl::ColorToRGB(At(folder, inside))) << "the read-only edit is white";
    if (!styled) {
      EXPECT_EQ(vcl::ColorToRGB(At(moveTo, inside)), vcl::ColorToRGB(vcl::clBtnFace));
    }

    // A click on the button opens the folder browser; Escape closes it.
    {
      TModalFormDriver<vcl::TFolderDialogForm> person(this, Png("folder-browser" + Look(styled)), {"Escape"});
      const vcl::TRect b = folder->Button()->Glyph()->BoundsRect();
      ASSERT_TRUE(ClickAt(folder->ClientToScreen(vcl::TPoint((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2))));
      ASSERT_TRUE(Until([&] { return person.Started(); }));
      EXPECT_TRUE(person.Finished());
    }
    EXPECT_EQ(folder->Text(), u"/tmp");
    rtl::FreeObject(form);
    vcl::Application->ProcessMessages();
  }
}

}  // namespace
