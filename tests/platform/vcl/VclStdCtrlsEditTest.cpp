// The colours edits and memos paint in: asked of the parent window before
// painting (WM_CTLCOLOREDIT for an editable control, WM_CTLCOLORSTATIC for
// a read-only or disabled one), which reflects the question to the control
// itself unless it answers it; the answer is what the control paints.
#include "platform/vcl/VclStdCtrls.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/graphics/GfxDC.h"
#include "platform/graphics/GfxFonts.h"
#include "platform/graphics/GfxRasterDevice.h"
#include "platform/vcl/VclExtCtrls.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclClipboard.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclSimulatedInput.h"
#include "platform/vcl/VclWindows.h"

namespace {

using namespace vcl;

// A panel that records the colour questions of its children and, when told
// to, answers them itself.
class TEditColourPanel : public TPanel {
 public:
  using TPanel::TPanel;
  struct TAsked {
    Cardinal Msg;
    HWND Child;
  };
  std::vector<TAsked> Asked;
  bool Answer = false;
  TColor AnswerText = clRed, AnswerBack = clYellow;

  void WndProc(TMessage& message) override {
    if (message.Msg >= WM_CTLCOLORMSGBOX && message.Msg <= WM_CTLCOLORSTATIC) {
      Asked.push_back({message.Msg, HWND(message.LParam)});
      if (Answer) {
        HDC dc = reinterpret_cast<HDC>(message.WParam);
        SetTextColor(dc, ColorToRGB(AnswerText));
        SetBkColor(dc, ColorToRGB(AnswerBack));
        message.Result = 1;
        return;
      }
    }
    TPanel::WndProc(message);
  }
};

class EditColours : public ::testing::Test {
 protected:
  void SetUp() override {
    UseHeadlessBackend();
    Form = new TForm;
    Form->SetBounds(0, 0, 300, 200);
    Panel = new TEditColourPanel(Form);
    Panel->SetBounds(0, 0, 300, 200);
    Panel->SetParent(Form);
    Edit = new TEdit(Panel);
    Edit->SetBounds(10, 10, 120, 24);
    Edit->SetParent(Panel);
    Edit->SetText(u"Suma");
    Memo = new TMemo(Panel);
    Memo->SetBounds(10, 50, 120, 60);
    Memo->SetParent(Panel);
    Memo->SetText(u"Poznámka");
    Form->Show();
    Application->ProcessMessages();
  }
  void TearDown() override { rtl::FreeObject(Form); }

  // The colour of the control's client pixel (x, y) as it paints itself.
  TColorRef PaintedAt(TWinControl* control, Integer x, Integer y) {
    TRasterDevice device(control->Width(), control->Height());
    TDeviceContext dc(&device);
    control->PaintTo(&dc, 0, 0);
    return device.GetPixel({x, y});
  }

  TTestFontScope Font;
  TForm* Form = nullptr;
  TEditColourPanel* Panel = nullptr;
  TEdit* Edit = nullptr;
  TMemo* Memo = nullptr;
};

TEST_F(EditColours, TheParentIsAskedByTheControlsState) {
  struct TCase {
    const char* Name;
    bool ReadOnly, Enabled;
    Cardinal Expected;
  } cases[] = {
      {"editable", false, true, WM_CTLCOLOREDIT},
      {"read-only", true, true, WM_CTLCOLORSTATIC},
      {"disabled", false, false, WM_CTLCOLORSTATIC},
  };
  for (TCustomEdit* control : {static_cast<TCustomEdit*>(Edit), static_cast<TCustomEdit*>(Memo)})
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + (control == Edit ? " edit" : " memo"));
      control->SetReadOnly(c.ReadOnly);
      control->SetEnabled(c.Enabled);
      Panel->Asked.clear();
      PaintedAt(control, 2, 2);
      ASSERT_FALSE(Panel->Asked.empty());
      EXPECT_EQ(Panel->Asked.back().Msg, c.Expected);
      EXPECT_EQ(Panel->Asked.back().Child, control->Handle());
    }
}

TEST_F(EditColours, TheAnswerIsWhatThePaintShows) {
  // Unanswered by the parent, the control answers itself: its colour, or
  // the button face while disabled.
  Edit->SetColor(TColor(0x00C0FF));
  EXPECT_EQ(PaintedAt(Edit, 2, 2), 0x00C0FFu);
  Edit->SetEnabled(false);
  EXPECT_EQ(PaintedAt(Edit, 2, 2), ColorToRGB(clBtnFace));
  Edit->SetEnabled(true);
  // The parent's answer wins, for the edit and the memo alike.
  Panel->Answer = true;
  EXPECT_EQ(PaintedAt(Edit, 2, 2), ColorToRGB(clYellow));
  EXPECT_EQ(PaintedAt(Memo, 2, 2), ColorToRGB(clYellow));
  // The text takes the answered colour too: some pixel of the text is red
  // (or nearly, where the glyphs' edges blend).
  TRasterDevice device(Edit->Width(), Edit->Height());
  TDeviceContext dc(&device);
  Edit->PaintTo(&dc, 0, 0);
  bool red = false;
  for (Integer y = 0; y < Edit->Height() && !red; ++y)
    for (Integer x = 0; x < Edit->Width() && !red; ++x) {
      const TColorRef p = device.GetPixel({x, y});
      red = (p & 0xFF) > 200 && ((p >> 8) & 0xFF) < 80 && ((p >> 16) & 0xFF) < 80;
    }
  EXPECT_TRUE(red);
}

// Text the keys select becomes the selection of the moment (never that of
// a password); a middle click pastes the selection of the moment where it
// clicks (the first line of it; not into a read-only edit).
TEST_F(EditColours, SelectedTextIsTheSelectionOfTheMomentAndAMiddleClickPastesIt) {
  Form->SetActiveControl(Edit);
  const struct {
    const char* Case;
    rtl::Char Password;
    bool ReadOnly;
    const char16_t* Offered;  // the selection after Shift+Home ("staré" before)
    const char16_t* Other;    // then selected in another program (nil: none)
    const char16_t* Pasted;   // the text after a middle click at its end
  } cases[] = {
      {"plain", 0, false, u"Účet 1234", nullptr, u"Účet 1234Účet 1234"},
      {"another program's lines", 0, false, u"Účet 1234", u"č. 17\r\nďalší riadok", u"Účet 1234č. 17"},
      {"password", u'*', false, u"staré", nullptr, u"Účet 1234staré"},
      {"read-only", 0, true, u"Účet 1234", u"č. 17", u"Účet 1234"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    Edit->SetPasswordChar(c.Password);
    Edit->SetReadOnly(c.ReadOnly);
    Edit->SetText(u"Účet 1234");
    SetPrimarySelection(u"staré");
    TypeKey(VK_END);
    TypeKey(VK_HOME, {ssShift});
    Application->ProcessMessages();
    EXPECT_EQ(Edit->SelLength(), 9);
    EXPECT_EQ(PrimarySelection(), c.Offered);
    if (c.Other) SetPrimarySelection(c.Other);
    MouseClick(Edit->ClientToScreen(TPoint(Edit->ClientWidth() - 3, Edit->Height() / 2)), mbMiddle);
    Application->ProcessMessages();
    EXPECT_EQ(Edit->Text(), c.Pasted);
  }
  Edit->SetPasswordChar(0);
  Edit->SetReadOnly(false);
  SetPrimarySelection(u"");
}

}  // namespace
