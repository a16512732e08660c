// The framework edit's style hook answers the edit's colour questions with
// the framework's colours instead of the platform hook's: an explicit
// colour of the edit stays under the style, a read-only or disabled edit
// takes the style's disabled colours; the frame is the named colour of the
// edit's state.
#include <gtest/gtest.h>

#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclWindows.h"
#include "zt/zcl/ZclControlsTestSupport.h"
#include "zt/zcl/uZCLEdit.h"
#include "zt/zcl/uZtEdit.h"

namespace {

using namespace zt;
using namespace zcltest;

class ZCLEditHookColours : public TControlsFixture {
 protected:
  void SetUp() override {
    TControlsFixture::SetUp();
    for (const char16_t* name : {u"qcl_EditButtonHot", u"qcl_EditBackEnabled", u"qcl_EditBackDisabled",
                                 u"qcl_EditBackFocused", u"qcl_EditFocusFrame", u"qcl_EditFrameDisabled",
                                 u"qcl_EditFrameUnfocused"})
      Styles->Colors[name] = 0x808080;
    const vcl::TStyleHookClass hook = vcl::StyleHookClass<TZCLCustEditStyleHook>(u"TZCLCustEditStyleHook");
    vcl::TStyleManager::RegisterStyleHook(TZtEdit::StaticClass(), hook);
    Edit = Add<TZtEdit>(Form.get(), 10, 10, 140, 24);
    Edit->SetText(u"Suma");
  }
  vcl::TColorRef Background() {
    // Right of the text, inside the frame.
    TPaintRecord paint(Edit);
    return paint.Pixel(Edit->Width() - 10, Edit->Height() / 2);
  }
  TZtEdit* Edit = nullptr;
};

TEST_F(ZCLEditHookColours, TheEditsStateChoosesItsColoursUnderTheStyle) {
  UseCustomStyle();
  Form->Show();
  vcl::TCustomStyleServices* style = vcl::StyleServices();
  const vcl::TColorRef editColour = vcl::ColorToRGB(style->GetStyleColor(vcl::scEdit));
  const vcl::TColorRef disabledColour = vcl::ColorToRGB(style->GetStyleColor(vcl::scEditDisabled));
  ASSERT_NE(editColour, disabledColour);
  struct TCase {
    const char* Name;
    vcl::TColor Colour;
    bool ReadOnly, Enabled;
    vcl::TColorRef Expected;
  } cases[] = {
      {"system colour", vcl::clWindow, false, true, editColour},
      {"own colour", vcl::TColor(0x80FFFF), false, true, 0x80FFFF},
      {"read-only", vcl::TColor(0x80FFFF), true, true, disabledColour},
      {"disabled", vcl::clWindow, false, false, disabledColour},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Edit->SetColor(c.Colour);
    Edit->SetReadOnly(c.ReadOnly);
    Edit->SetEnabled(c.Enabled);
    EXPECT_EQ(Background(), c.Expected);
  }
  // Under the system look the edit paints its own colour.
  vcl::TStyleManager::Reset();
  Edit->SetEnabled(true);
  Edit->SetReadOnly(true);
  Edit->SetColor(vcl::TColor(0x80FFFF));
  EXPECT_EQ(Background(), 0x80FFFFu);
}

}  // namespace
