/*
 * Tests, on a headless backend, how forms are listed under the form that owns their window, how a
 * key message runs through a form's key handler, and when setting scroll data repaints a window's
 * frame. The list tests set the application's main form first, because a form with no popup parent
 * is expected in the main form's list once its window exists. The main form and the active style
 * are global, so they are reset after each test.
 */
#include "zt/zcl/uHelperTForm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "TestSupport.h"
#include "platform/styles/StyleServices.h"
#include "zt/zcl/ZclTestSupport.h"
#include "zt/zcl/iShowWindowsACe.h"
#include "zt/zcl/uHelperTWinControl.h"

namespace {

using namespace zt;
using namespace zcltest;

bool ListsForm(vcl::TCustomForm* owner, vcl::TCustomForm* child) {
  const auto& list = PopupChildren(owner);
  return std::find(list.begin(), list.end(), child) != list.end();
}

// A form made as a run-time popup: a window of its own on the desktop.
class TRuntimePopupForm : public vcl::TForm {
  VCL_CLASS(TRuntimePopupForm, vcl::TForm)
  explicit TRuntimePopupForm(vcl::TComponent* owner = nullptr) : vcl::TForm(owner) {}

 protected:
  // The base class fills params first, so the popup settings are applied on top of its values and
  // not overwritten by them.
  void CreateParams(vcl::TCreateParams& params) override {
    vcl::TForm::CreateParams(params);
    CFxShowWindows::CreateRuntimePopupFormParams(this, params);
  }
};

class HelperTForm : public ::testing::Test {
 protected:
  void SetUp() override { vcl::UseHeadlessBackend(); }
  void TearDown() override {
    vcl::Application->SetMainForm(nullptr);
    vcl::TStyleManager::Reset();
  }
};

TEST_F(HelperTForm, PopupChildrenFollowTheOwnerTheirWindowsWereMadeWith) {
  auto main = Make<vcl::TForm>(nullptr);
  vcl::Application->SetMainForm(main.get());
  auto plain = Make<vcl::TForm>(nullptr);
  auto parent = Make<vcl::TForm>(nullptr);
  auto explicitChild = Make<vcl::TForm>(nullptr);
  explicitChild->SetPopupParent(parent.get());
  // A form joins a list when its window is made, so both windows are forced into being before the
  // lists are read.
  plain->HandleNeeded();
  explicitChild->HandleNeeded();
  EXPECT_TRUE(ListsForm(main.get(), plain.get()));
  EXPECT_TRUE(ListsForm(parent.get(), explicitChild.get()));
  EXPECT_FALSE(ListsForm(main.get(), explicitChild.get()));
  EXPECT_TRUE(PopupChildren(nullptr).empty());

  // The main form's window made again: the child's window survives and is
  // owned by the new one.
  main->Show();
  plain->Show();
  // Taken before the main form's window is made again, to tell a surviving window from a new one
  // put in its place.
  const vcl::HWND childWindow = plain->Handle();
  main->RecreateWnd();
  ASSERT_TRUE(main->HandleAllocated());
  EXPECT_TRUE(vcl::IsWindow(childWindow));
  EXPECT_EQ(plain->Handle(), childWindow);
  EXPECT_EQ(vcl::HWND(vcl::GetWindowLong(childWindow, vcl::GWL_HWNDPARENT)), main->Handle());
  EXPECT_TRUE(vcl::IsWindowVisible(childWindow));

  // Made with another owner: it moves to that form's list.
  plain->SetPopupParent(parent.get());
  plain->HandleNeeded();
  EXPECT_FALSE(ListsForm(main.get(), plain.get()));
  EXPECT_TRUE(ListsForm(parent.get(), plain.get()));

  // Taken out by hand, or freed: the lists forget it; a freed owner leaves
  // its children with no list.
  RemovePopupChild(parent.get(), plain.get());
  EXPECT_FALSE(ListsForm(parent.get(), plain.get()));
  RemovePopupChild(parent.get(), nullptr);
  // The other child was taken out above, so this is the last entry and freeing it must leave the
  // list empty.
  explicitChild.reset();
  EXPECT_TRUE(PopupChildren(parent.get()).empty());
  auto late = Make<vcl::TForm>(nullptr);
  late->SetPopupParent(parent.get());
  late->HandleNeeded();
  parent.reset();
  late.reset();  // its owner's list is gone already: nothing to leave
}

TEST_F(HelperTForm, ARuntimePopupFormLeavesTheMainFormsChildren) {
  auto main = Make<vcl::TForm>(nullptr);
  vcl::Application->SetMainForm(main.get());
  auto popup = Make<TRuntimePopupForm>(nullptr);
  popup->Show();
  EXPECT_FALSE(ListsForm(main.get(), popup.get()));
  // An app window gets its own taskbar button, while the tool window style would keep it off the
  // taskbar.
  const NativeInt ex = vcl::GetWindowLong(popup->Handle(), vcl::GWL_EXSTYLE);
  EXPECT_TRUE(ex & vcl::WS_EX_APPWINDOW);
  EXPECT_FALSE(ex & vcl::WS_EX_TOOLWINDOW);
  // The main form's window made again leaves it alone.
  main->RecreateWnd();
  EXPECT_TRUE(vcl::IsWindowVisible(popup->Handle()));
  EXPECT_NE(vcl::HWND(vcl::GetWindowLong(popup->Handle(), vcl::GWL_HWNDPARENT)), main->Handle());
}

class TKeyPressRecorder : public vcl::TObject {
 public:
  // Records the key as it arrived, before changing it, so Seen ends as "xyz" even though 'y'
  // leaves as 'Y'. Setting the key to 0 marks it as consumed.
  void KeyPress(vcl::TObject*, rtl::Char& key) {
    Seen += key;
    if (key == u'x') key = 0;
    else if (key == u'y') key = u'Y';
  }
  String Seen;
};

TEST_F(HelperTForm, CallDoKeyPressRunsTheFormsOwnKeyPressHandling) {
  auto form = Make<vcl::TForm>(nullptr);
  TKeyPressRecorder recorder;
  form->OnKeyPress = rtl::MethodOf<&TKeyPressRecorder::KeyPress>(&recorder);
  struct TCase {
    rtl::Char Key;
    bool Consumed;
    rtl::Char After;
  };
  // For 'x' the handler zeroes the key, so the call returns true and WParam becomes 0. For 'y' it
  // returns false and WParam carries 'Y'; 'z' passes unchanged.
  for (const TCase& c : {TCase{u'x', true, 0}, TCase{u'y', false, u'Y'}, TCase{u'z', false, u'z'}}) {
    vcl::TMessage m{vcl::WM_CHAR, vcl::WPARAM(c.Key), 0, 0};
    EXPECT_EQ(CallDoKeyPress(form.get(), m), c.Consumed) << char(c.Key);
    EXPECT_EQ(rtl::Char(m.WParam), c.After) << char(c.Key);
  }
  EXPECT_EQ(recorder.Seen, u"xyz");
  vcl::TMessage m{vcl::WM_CHAR, vcl::WPARAM(u'a'), 0, 0};
  EXPECT_FALSE(CallDoKeyPress(nullptr, m));
}

TEST_F(HelperTForm, StyledScrollInfoRepaintsTheFrameOnlyUnderACustomStyle) {
  Integer frames = 0;
  vcl::TWindowCreateInfo info;
  info.Style = vcl::WS_POPUP | vcl::WS_VSCROLL;
  info.Width = 100;
  info.Height = 100;
  // Counts frame paints and still hands each message to the default procedure, so the window
  // behaves normally.
  info.WndProc = [&frames](vcl::HWND h, vcl::UINT msg, vcl::WPARAM w, vcl::LPARAM l) {
    if (msg == vcl::WM_NCPAINT) ++frames;
    return vcl::DefWindowProc(h, msg, w, l);
  };
  const vcl::HWND wnd = vcl::CreateWindowEx(info);
  vcl::TScrollInfo si;
  // Range, page and position are all set. With a maximum of 99 and a page of 10 the highest
  // position is 90, so 5 and 7 are not clamped.
  si.fMask = vcl::SIF_ALL;
  si.nMin = 0;
  si.nMax = 99;
  si.nPage = 10;
  si.nPos = 5;
  EXPECT_EQ(SetStyledScrollInfo(nullptr, wnd, vcl::SB_VERT, si, false), 5);
  EXPECT_EQ(frames, 0);
  vcl::TStyleManager::SetStyle(
      vcl::TStyleManager::LoadFromFile(rtl::Utf8ToString(std::string(PLAVEX_STYLE_FILES) + "/Kestrix.vsf")));
  si.nPos = 7;
  // Cleared after the style is set, so paints caused by the switch itself are not counted.
  frames = 0;
  EXPECT_EQ(SetStyledScrollInfo(nullptr, wnd, vcl::SB_VERT, si, false), 7);
  EXPECT_EQ(frames, 1);
  // Reads the position back from the window, since the return value alone would not prove it was
  // stored.
  vcl::TScrollInfo now;
  now.fMask = vcl::SIF_POS;
  vcl::GetScrollInfo(wnd, vcl::SB_VERT, now);
  EXPECT_EQ(now.nPos, 7);
  // The window procedure holds a reference to frames, so the window must go before that local
  // does.
  vcl::DestroyWindow(wnd);
}

}  // namespace
