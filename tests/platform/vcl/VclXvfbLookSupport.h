// An X11 test that draws its windows in two looks: the system look or the
// custom style (Kestrix, from the sources' style files, PLAVEX_STYLE_FILES),
// waits on the message pump for what the display does, and writes its
// pictures to the test's temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/rtl/RtlUnicode.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclXvfbSupport.h"

namespace vcltest {

class X11LookTest : public X11Test {
 protected:
  void TearDown() override {
    vcl::TStyleManager::Reset();
    X11Test::TearDown();
  }
  // The look of the windows made next: the style manager afresh with the
  // hooks RegisterHooks gives, then the custom style when `styled`, else
  // the system look.
  void UseLook(bool styled) {
    vcl::TStyleManager::Reset();
    RegisterHooks();
    if (styled)
      vcl::TStyleManager::SetStyle(vcl::TStyleManager::LoadFromFile(rtl::S(PLAVEX_STYLE_FILES) + u"/Kestrix.vsf"));
  }
  // The style hooks of the controls a test shows (after each reset).
  virtual void RegisterHooks() {}
  // Pumps messages until `done` holds (false after 15 seconds).
  static bool Until(const std::function<bool()>& done) {
    return vcl::Application->ProcessMessagesUntil(done, 15000);
  }
  // A PNG file in the test's temporary folder.
  static std::string Png(const std::string& name) {
    return (std::filesystem::path(testing::TempDir()) / name).string();
  }
};

}  // namespace vcltest
