#include "zt/zcl/iVeltoStylesACe.h"

#include <gtest/gtest.h>

#include "zt/zcl/ZclControlsTestSupport.h"
#include "zt/zcl/ZclEveryControl.h"

namespace {

using namespace zcltest;

class NamedColorRoad : public TControlsFixture {
 protected:
  // Makes each control of the table on the form, shows it and paints it;
  // a control whose paint raised is named in the failure.
  void PaintEveryControl(const char* situation) {
    for (const zclstreamtest::TEveryControlKind& kind : zclstreamtest::EveryControlKind()) {
      SCOPED_TRACE(std::string(situation) + ": " + kind.name);
      vcl::TControl* control = nullptr;
      try {
        control = kind.make(Form.get());
        control->SetBounds(10, 10, 160, 90);
        control->SetParent(Form.get());
        control->SetText(kind.text);
        if (kind.own) kind.own(control);
        Form->Show();
        if (auto* win = dynamic_cast<vcl::TWinControl*>(control)) {
          TPaintRecord paint(win);
        } else {
          TPaintRecord paint(Form.get());
        }
      } catch (const rtl::Exception& e) {
        ADD_FAILURE() << rtl::StringToUtf8(e.Message());
      }
      rtl::FreeObject(control);
    }
  }
};

// A style that lacks a colour the controls ask for, or no style service
// and no application context at all (a dialog the module shows for a host
// that gave none), paints every control with its fallback colours: no
// paint raises "colour not defined" or "no application context".
TEST_F(NamedColorRoad, EveryControlPaintsWithoutTheStylesColoursAndWithoutAContext) {
  UseCustomStyle();
  Styles->Colors.clear();
  PaintEveryControl("a style without colours");
  Service.reset();
  PaintEveryControl("no context");
  vcl::TStyleManager::Reset();
  PaintEveryControl("no context, system look");
}

}  // namespace
