// What the code-editor tests share: a form on the headless back-end (the
// system look, the fixed test font) and keys typed into whatever has the
// focus, each followed by the messages it caused.
#pragma once

#include <gtest/gtest.h>

#include "platform/graphics/GfxFonts.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclKeyInputSupport.h"
#include "platform/vcl/VclSimulatedInput.h"
#include "platform/vcl/VclTestSupport.h"

namespace codeedittest {

class THeadlessFormTest : public ::testing::Test, protected vcltest::TKeyTyping {
 protected:
  // A shown form of `width` x `height` at (10, 10).
  void MakeForm(rtl::Integer width, rtl::Integer height) {
    vcl::UseHeadlessBackend(vcl::DefaultHeadlessScreen(), true);
    vcl::TStyleManager::Reset();
    Form = new vcl::TForm;
    Form->SetBounds(10, 10, width, height);
  }
  void TearDown() override {
    rtl::FreeObject(Form);
    vcl::Application->ProcessMessages();
  }

  vcl::TTestFontScope Font;
  vcl::TForm* Form = nullptr;
};

}  // namespace codeedittest
