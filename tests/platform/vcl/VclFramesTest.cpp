// Frames as controls: a frame on a form holds controls of its own and goes
// with its owner.
#include "platform/vcl/VclFrames.h"

#include <gtest/gtest.h>

#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclStdCtrls.h"

namespace {

TEST(VclFrame, HoldsControlsOnItsFormAndIsFreedWithIt) {
  vcl::UseHeadlessBackend();
  auto* form = new vcl::TForm;
  auto* frame = new vcl::TFrame(form);
  frame->SetParent(form);
  EXPECT_EQ(frame->Width(), 320);
  EXPECT_EQ(frame->Height(), 240);
  EXPECT_TRUE(frame->ControlStyle().Contains(vcl::csAcceptsControls));
  auto* edit = new vcl::TEdit(form);
  edit->SetParent(frame);
  EXPECT_EQ(edit->Parent(), frame);
  EXPECT_EQ(frame->ControlCount(), 1);
  rtl::FreeObject(form);
}

}  // namespace
