// Floating a control in a dock form of its own on the headless back-end:
// where the form stands and how large it is, Escape closing it unless the
// focused control wants the key, and the form freeing itself once its last
// control leaves.
#include "platform/vcl/VclDockForms.h"

#include <gtest/gtest.h>

#include "platform/rtl/RtlClasses.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclSimulatedInput.h"
#include "platform/vcl/VclStdCtrls.h"
#include "platform/vcl/VclTestSupport.h"

namespace {

using namespace vcl;

// A button that wants every key, Escape included.
class TAllKeysButton : public TButton {
 public:
  using TButton::TButton;
  Integer Escapes = 0;

 protected:
  void WndProc(TMessage& message) override {
    TButton::WndProc(message);
    if (message.Msg == WM_GETDLGCODE) message.Result |= DLGC_WANTALLKEYS;
  }
  void KeyDown(Word& key, TShiftState shift) override {
    if (key == VK_ESCAPE) ++Escapes;
    TButton::KeyDown(key, shift);
  }
};

Integer DockForms() {
  Integer count = 0;
  for (Integer i = 0; i < Screen->CustomFormCount(); ++i)
    if (dynamic_cast<TCustomDockForm*>(Screen->CustomForms(i))) ++count;
  return count;
}

TEST(DockForms, AFloatedControlFillsAHiddenToolFormAtTheRectangleGiven) {
  UseHeadlessBackend();
  auto* edit = new TEdit(nullptr);
  TCustomForm* form = ManualFloat(edit, nullptr, rtl::Bounds(120, 80, 250, 60));
  ASSERT_NE(dynamic_cast<TCustomDockForm*>(form), nullptr) << "no class: the floating dock form";
  EXPECT_EQ(form->Owner(), Application);
  EXPECT_FALSE(form->Visible());
  EXPECT_EQ(form->BorderStyle(), bsSizeToolWin);
  EXPECT_EQ(form->Left(), 120);
  EXPECT_EQ(form->Top(), 80);
  EXPECT_EQ(form->ClientWidth(), 250);
  EXPECT_EQ(form->ClientHeight(), 60);
  EXPECT_EQ(edit->Parent(), form);
  EXPECT_EQ(edit->BoundsRect(), rtl::Bounds(0, 0, 250, 60));
  EXPECT_THROW(ManualFloat(nullptr, nullptr, rtl::Bounds(0, 0, 10, 10)), rtl::EInvalidOperation);

  // The last control leaving frees the form.
  rtl::FreeObject(edit);
  Application->ProcessMessages();
  EXPECT_EQ(DockForms(), 0);
}

TEST(DockForms, EscapeClosesTheFormOnlyWhenTheFocusedControlLeavesIt) {
  UseHeadlessBackend();
  auto* wants = new TAllKeysButton(nullptr);
  TCustomForm* form = ManualFloat(wants, nullptr, rtl::Bounds(10, 10, 200, 100));
  wants->SetBounds(0, 0, 200, 30);
  auto* edit = new TEdit(form);
  edit->SetParent(form);
  edit->SetBounds(0, 40, 200, 24);
  auto* plain = new TButton(form);
  plain->SetParent(form);
  plain->SetBounds(0, 70, 200, 24);
  form->Show();
  Application->ProcessMessages();

  // The control that wants Escape keeps it; an edit keeps it too.
  wants->SetFocus();
  TypeKey(VK_ESCAPE);
  Application->ProcessMessages();
  edit->SetFocus();
  TypeKey(VK_ESCAPE);
  Application->ProcessMessages();
  EXPECT_EQ(wants->Escapes, 1);
  EXPECT_TRUE(form->Visible());

  plain->SetFocus();
  TypeKey(VK_ESCAPE);
  Application->ProcessMessages();
  EXPECT_FALSE(form->Visible());
  EXPECT_EQ(plain->Parent(), form) << "closing hides the form with its controls";
  form->Show();
  Application->ProcessMessages();
  EXPECT_TRUE(form->Visible());

  // Controls leaving keep the form while one stays; the last one frees it.
  plain->SetParent(nullptr);
  rtl::FreeObject(edit);
  Application->ProcessMessages();
  EXPECT_EQ(DockForms(), 1);
  rtl::FreeObject(plain);
  rtl::FreeObject(wants);
  Application->ProcessMessages();
  EXPECT_EQ(DockForms(), 0);
}

}  // namespace
