// The X11 test fixture for framework windows drawn in both looks: the
// Xvfb fixture plus the style service over the framework's own style and
// colour files (from the sources, PLAVEX_STYLE_FILES) and the image-list
// service, both registered in the top context for the test; the pictures
// go to the test output folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/RtlUnicode.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclXvfbSupport.h"
#include "zt/zcl/ZclTestSupport.h"
#include "zt/zcl/uImageListACe.h"
#include "zt/zcl/uVeltoStylesACe.h"

namespace zcltest {

// The style service reading the style files of the sources.
class TSourceStyles : public zt::TZtVeltoStyleManagerACe {
 public:
  rtl::String GetStylesFolder() override { return rtl::Utf8ToString(std::string(PLAVEX_STYLE_FILES) + "/"); }
};

class StyledX11Test : public vcltest::X11Test {
 protected:
  void SetUp() override {
    vcltest::X11Test::SetUp();
    if (IsSkipped()) return;
    Images = rtl::IPtr<zt::TZtImageListACe>(rtl::NewObject<zt::TZtImageListACe>());
    Images->Init(nullptr);
    ImageService =
        std::make_unique<TTopService>(zt::IZtImageListACe::IID, static_cast<zt::IZtImageListACe*>(Images.get()));
    Styles = rtl::IPtr<TSourceStyles>(rtl::NewObject<TSourceStyles>());
    ASSERT_TRUE(Styles->Init(nullptr));
    StyleService = std::make_unique<TTopService>(zt::IZtVeltoStyleManagerACe::IID,
                                                 static_cast<zt::IZtVeltoStyleManagerACe*>(Styles.get()));
  }
  void TearDown() override {
    StyleService.reset();
    if (Styles && Styles->GetInitialized()) Styles->Dispose();
    Styles = nullptr;
    ImageService.reset();
    Images = nullptr;
    vcl::TStyleManager::Reset();
    vcltest::X11Test::TearDown();
  }
  // The framework's style (true) or the system look.
  void UseLook(bool styled) {
    if (styled)
      Styles->SetVeltoStyle();
    else
      Styles->SetSystemStyle(false);
  }
  static std::string Png(const std::string& name) { return (std::filesystem::path(testing::TempDir()) / name).string(); }
  // xdotool's words that move the pointer to a client point of a control.
  static std::vector<std::string> To(vcl::TControl* c, vcl::TPoint p) {
    const vcl::TPoint s = c->ClientToScreen(p);
    return {"mousemove", std::to_string(s.X), std::to_string(s.Y)};
  }
  rtl::IPtr<zt::TZtImageListACe> Images;
  std::unique_ptr<TTopService> ImageService;
  rtl::IPtr<TSourceStyles> Styles;
  std::unique_ptr<TTopService> StyleService;
};

}  // namespace zcltest
