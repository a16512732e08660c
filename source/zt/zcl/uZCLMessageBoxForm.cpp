/*
 * Shows modal message boxes built from an icon, a wrapped text and a row of buttons, and returns
 * the modal result. The static calls end in one function that beeps, then creates, shows and frees
 * the form on the main thread. The form's constructor just stores its arguments; after
 * construction the form reads them, creates its controls and computes the layout, in that order,
 * since each step uses what the one before has set. Unfolding the additional text runs the same
 * layout again. While it is shown, the form puts its own wait window board in place of the
 * thread's current one and gives the old one back on closing.
 */
#include "zt/zcl/uZCLMessageBoxForm.h"

#include <algorithm>
#include <cstring>

#include "platform/graphics/GfxBitmap.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/graphics/GfxIcon.h"
#include "platform/graphics/GfxImageList.h"
#include "platform/styles/StyleImageAssets.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclButtons.h"
#include "platform/vcl/VclClipboard.h"
#include "platform/vcl/VclDialogs.h"
#include "platform/vcl/VclExtCtrls.h"
#include "platform/vcl/VclStdCtrls.h"
#include "platform/vcl/VclWindows.h"
#include "zt/zcl/iDPIScaling.h"
#include "zt/zcl/iZCLDialogs.h"
#include "zt/zcl/uDialogWaitWinBoard.h"
#include "zt/zcl/uWmUser.h"
#include "zt/zcl/uZRLMessageBox.h"
#include "zt/zrl/uFunc.h"

namespace zt {

namespace {

using vcl::TControl;

Integer MsgScale(Integer n) { return CFxDPIScaling::Scale(n); }

// A button of the box: its window carries the modal result as its id, so
// that a responder can answer the box by result.
class TMessageBoxFormButton : public vcl::TButton {
 public:
  TMessageBoxFormButton(vcl::TComponent* owner, Integer id) : vcl::TButton(owner), fId(id) {}

 protected:
  // The id can be set just after the inherited call has made the window. Doing it here also sets
  // it again whenever the window is recreated.
  void CreateWnd() override {
    vcl::TButton::CreateWnd();
    vcl::SetWindowLong(Handle(), vcl::GWL_ID, fId);
  }

 private:
  Integer fId;
};

// --- the dialog button row -----------------------------------------------------------
//
// The bottom row is laid out as a dialog's: its panels without bevels, the
// row Scale(33) high, buttons at least Scale(75) x Scale(25), the controls
// that float lined up at the right edge (inside a left-aligned sub-panel:
// from its left edge), vertically centred, 6 pixels apart; the row needs
// the width of its controls plus 42.

struct TRowNode {
  // Not owned. A tree of nodes is a short-lived snapshot of the controls, built anew for each
  // measuring or arranging.
  TControl* Control = nullptr;
  // False for the root, the bottom panel itself, which gets the extra width and the fixed height.
  bool HasParent = false;
  std::vector<TRowNode> Children;
};

bool RowIsPanel(TControl* c) { return dynamic_cast<vcl::TCustomPanel*>(c) != nullptr; }
// Tells which controls take up width in the row. Hidden ones and those stretched by another
// alignment take none.
bool RowCounts(TControl* c) {
  const vcl::TAlign a = c->Align();
  return c->Visible() && (a == vcl::alNone || a == vcl::alLeft || a == vcl::alRight);
}
Integer RowAlignRank(vcl::TAlign a) { return a == vcl::alLeft ? 0 : a == vcl::alRight ? 2 : 1; }

// Takes the control and its children recursively, each level sorted from left to right. Equal Left
// values are ordered by alignment, then by width, and the stable sort keeps the control order for
// full ties. The order stays as found here, even when the passes then move the controls.
TRowNode BuildRow(TControl* control, bool hasParent) {
  TRowNode node;
  node.Control = control;
  node.HasParent = hasParent;
  if (auto* win = dynamic_cast<vcl::TWinControl*>(control))
    for (Integer i = 0; i < win->ControlCount(); ++i) node.Children.push_back(BuildRow(win->Controls(i), true));
  std::stable_sort(node.Children.begin(), node.Children.end(), [](const TRowNode& a, const TRowNode& b) {
    if (a.Control->Left() != b.Control->Left()) return a.Control->Left() < b.Control->Left();
    const Integer ra = RowAlignRank(a.Control->Align()), rb = RowAlignRank(b.Control->Align());
    if (ra != rb) return ra < rb;
    return a.Control->Width() < b.Control->Width();
  });
  return node;
}

// Example: a sub-panel 31 wide and two buttons 75 wide in the root give 31 + 81 + 81 + 42 = 235. A
// panel adds no gap, as its own width already includes the gaps of its children.
Integer RowOptimalWidth(const TRowNode& node) {
  Integer width = 0;
  for (const TRowNode& child : node.Children)
    if (RowCounts(child.Control)) width += child.Control->Width() + (RowIsPanel(child.Control) ? 0 : 6);
  return node.HasParent ? width : width + 42;
}

// The caption's width in the button's font plus 20.
Integer ButtonOptimalWidth(vcl::TCustomButton* button) {
  // The one-pixel bitmap just supplies a canvas to measure on, so the button's own window isn't
  // needed.
  vcl::TBitmap measure;
  measure.SetSize(1, 1);
  measure.Canvas()->Font()->Assign(button->Font());
  String text = button->Caption();
  // A single "&" marks the accelerator and isn't drawn, so it must not add to the width.
  text.erase(std::remove(text.begin(), text.end(), u'&'), text.end());
  return measure.Canvas()->TextWidth(text) + 20;
}

// Sets sizes and leaves positions to RowArrangePass, which has to run afterwards because it reads
// these widths. With no scaling, a caption 40 wide gives max(60, 75) = 75 and one 90 wide gives
// 110.
void RowSizePass(const TRowNode& node) {
  for (const TRowNode& child : node.Children) RowSizePass(child);
  if (auto* panel = dynamic_cast<vcl::TCustomPanel*>(node.Control)) {
    panel->SetBevelInner(vcl::bvNone);
    panel->SetBevelOuter(vcl::bvNone);
    panel->SetBorderWidth(0);
    // Just the root gets a height; a left-aligned sub-panel takes its height from the row through
    // its alignment.
    if (!node.HasParent) panel->SetHeight(MsgScale(33));
  } else if (auto* button = dynamic_cast<vcl::TCustomButton*>(node.Control)) {
    button->SetBounds(button->Left(), button->Top(), std::max(ButtonOptimalWidth(button), MsgScale(75)),
                      MsgScale(25));
  }
}

// Places the floating controls of a panel. Nested panels come first, because the width each one
// sets for itself is used when its parent lines up the row.
void RowArrangePass(const TRowNode& node) {
  if (!RowIsPanel(node.Control)) return;
  for (const TRowNode& child : node.Children) RowArrangePass(child);
  TControl* row = node.Control;
  const vcl::TAlign align = row->Align();
  // The bottom-aligned root is left out: its width follows the form, and its controls are placed
  // against that width.
  if (align == vcl::alNone || align == vcl::alLeft || align == vcl::alRight) row->SetWidth(RowOptimalWidth(node));
  const auto floating = [](TControl* c) { return c->Visible() && c->Align() == vcl::alNone; };
  if (node.HasParent && align == vcl::alLeft) {
    // Floating controls start to the right of the left-aligned ones, which the alignment itself
    // places.
    Integer x = 0;
    for (const TRowNode& child : node.Children)
      if (child.Control->Visible() && child.Control->Align() == vcl::alLeft) x += child.Control->Width();
    for (const TRowNode& child : node.Children) {
      TControl* c = child.Control;
      if (!floating(c)) continue;
      // Here the gap stands before the control. The copy button, 25 wide, lands at x = 6 and ends
      // at 31, which is exactly the width RowOptimalWidth gives its sub-panel.
      if (!RowIsPanel(c)) x += 6;
      c->SetBounds(x, (row->Height() - c->Height()) / 2, c->Width(), c->Height());
      x += c->Width();
    }
  } else {
    // Starts at the right edge, less the room of the right-aligned controls.
    Integer x = row->Width();
    for (const TRowNode& child : node.Children)
      if (child.Control->Visible() && child.Control->Align() == vcl::alRight) x -= child.Control->Width();
    // Walks from the last control to the first, so the row keeps its order while it fills from the
    // right. In a row 300 wide, two buttons of 75 land at 300 - 75 - 6 = 219 and 219 - 75 - 6 =
    // 138.
    for (auto it = node.Children.rbegin(); it != node.Children.rend(); ++it) {
      TControl* c = it->Control;
      if (!floating(c)) continue;
      x -= c->Width();
      if (!RowIsPanel(c)) x -= 6;
      // Centred vertically: a button 25 high in a row 33 high gets top 4.
      c->SetBounds(x, (row->Height() - c->Height()) / 2, c->Width(), c->Height());
    }
  }
}

// A label shows "&&" as one "&", so "a&b" becomes "a&&b" and is displayed as it was written.
String DoubleAmpersands(StringView text) {
  String out;
  out.reserve(text.size());
  for (const char16_t ch : text) {
    out += ch;
    if (ch == u'&') out += u'&';
  }
  return out;
}

// `text` with every word wider than `width` in the canvas's font broken
// into pieces that fit, each on a line of its own (a piece holds at least
// one character; a surrogate pair is never split).
String BreakLongWords(vcl::TCanvas* canvas, StringView text, Integer width) {
  const auto isBreak = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  String out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (isBreak(text[i])) {
      // White space is copied unchanged, which keeps the line breaks and tabs of the text.
      out += text[i++];
      continue;
    }
    size_t end = i;
    while (end < text.size() && !isBreak(text[end])) ++end;
    const StringView word = text.substr(i, end - i);
    if (canvas->TextWidth(String(word)) <= width) {
      out += word;
      i = end;
      continue;
    }
    Integer line = 0;
    for (size_t k = 0; k < word.size();) {
      // A high surrogate is taken together with the unit after it, so a break can't fall between
      // the two.
      const size_t n = (word[k] >= 0xD800 && word[k] <= 0xDBFF && k + 1 < word.size()) ? 2 : 1;
      const Integer advance = canvas->TextWidth(String(word.substr(k, n)));
      // With a width of 100 and characters 30 wide, three fit (90) and the fourth would reach 120,
      // so the break goes before it. The test for line > 0 lets a character wider than the whole
      // width through without an empty line before it.
      if (line > 0 && line + advance > width) {
        out += u"\r\n";
        line = 0;
      }
      out += word.substr(k, n);
      line += advance;
      k += n;
    }
    i = end;
  }
  return out;
}

String WithoutAmpersands(StringView text) {
  String out(text);
  out.erase(std::remove(out.begin(), out.end(), u'&'), out.end());
  return out;
}

// The pictures of a standard image list, loaded from the module.
std::unique_ptr<vcl::TCustomImageList> StandardList(StringView name) {
  const vcl::TStandardImageList* info = vcl::FindStandardImageList(name);
  // Without the list the caller draws nothing and its picture stays fully transparent.
  if (!info) return nullptr;
  auto list = std::make_unique<vcl::TCustomImageList>(info->Width, info->Height);
  vcl::LoadImageListFromResource(list.get(), info->ResourceName);
  return list;
}

// One handler shared by all boxes. While it is empty, a click on the help button does nothing.
std::function<void(Integer)> gHelpHandler;

}  // namespace

// --- buttons ------------------------------------------------------------------------

String MsgDlgBtnCaption(TMsgDlgBtn button) {
  switch (button) {
    case mbYes: return SMsgDlgYes;
    case mbNo: return SMsgDlgNo;
    case mbOK: return SMsgDlgOK;
    case mbCancel: return SMsgDlgCancel;
    case mbAbort: return SMsgDlgAbort;
    case mbRetry: return SMsgDlgRetry;
    case mbIgnore: return SMsgDlgIgnore;
    case mbAll: return SMsgDlgAll;
    case mbNoToAll: return SMsgDlgNoToAll;
    case mbYesToAll: return SMsgDlgYesToAll;
    case mbHelp: return SMsgDlgHelp;
    case mbClose: return SMsgDlgClose;
  }
  // Reached just for a value outside the cases above; if the assertion lets execution go on, the
  // caption is empty.
  ZT_ASSERT_MSG(false, u"Unknown message box button");
  return {};
}

vcl::TModalResult MsgDlgBtnModalResult(TMsgDlgBtn button) {
  switch (button) {
    case mbYes: return vcl::mrYes;
    case mbNo: return vcl::mrNo;
    case mbOK: return vcl::mrOk;
    case mbCancel: return vcl::mrCancel;
    case mbAbort: return vcl::mrAbort;
    case mbRetry: return vcl::mrRetry;
    case mbIgnore: return vcl::mrIgnore;
    case mbAll: return vcl::mrAll;
    case mbNoToAll: return vcl::mrNoToAll;
    case mbYesToAll: return vcl::mrYesToAll;
    // A click on Help has to leave the box open, so it gives no modal result; its window id is set
    // apart in CreateControls.
    case mbHelp: return vcl::mrNone;
    case mbClose: return vcl::mrClose;
  }
  ZT_ASSERT_MSG(false, u"Unknown message box button");
  return vcl::mrNone;
}

// The order of the result matters: it is the order on screen and in the tab sequence, and the
// number of the default button counts along it. For mdbYesNoCancel with mdpHelp it is Yes, No,
// Cancel, Help, so default button 2 is No.
std::vector<TMsgDlgBtn> ButtonsForSet(TMsgDlgButtons buttons, TMsgDlgParams params) {
  std::vector<TMsgDlgBtn> out;
  switch (buttons) {
    case mdbOk: out = {mbOK}; break;
    case mdbOkCancel: out = {mbOK, mbCancel}; break;
    case mdbRetryCancel: out = {mbRetry, mbCancel}; break;
    case mdbYesNo: out = {mbYes, mbNo}; break;
    case mdbYesNoCancel: out = {mbYes, mbNo, mbCancel}; break;
    case mdbAbortRetryIgnore: out = {mbAbort, mbRetry, mbIgnore}; break;
    case mdbYesYesAllCancel: out = {mbYes, mbYesToAll, mbCancel}; break;
    default: ZT_ASSERT_MSG(false, u"Unknown message box button set");
  }
  // Help goes last so that it doesn't shift the numbers of the other buttons.
  if (params.Contains(mdpHelp)) out.push_back(mbHelp);
  return out;
}

// Removes one line break at most: "a\r\n\r\n" becomes "a\r\n". The pair is tested first, since
// otherwise just its "\n" would go and a stray "\r" would stay.
String TrimTrailingLineBreak(StringView text) {
  if (text.size() >= 2 && text.substr(text.size() - 2) == u"\r\n") return String(text.substr(0, text.size() - 2));
  if (!text.empty() && (text.back() == u'\r' || text.back() == u'\n')) return String(text.substr(0, text.size() - 1));
  return String(text);
}

// Replaces the handler set before; an empty function turns help off again.
void ZtSetMessageBoxHelpHandler(std::function<void(Integer)> handler) { gHelpHandler = std::move(handler); }

void CopyTextToClipboard(vcl::TControl* control, StringView text) {
  vcl::TClipboard* clipboard = vcl::Clipboard();
  int error = 0;
  // The clipboard is shared by all programs and can't be opened while another one holds it. The
  // user is then told and nothing is copied.
  if (!vcl::OpenClipboard(clipboard->Handle(), error)) {
    ZRLMessageBox::ShowMessage(control ? control->Caption() : String(), SCannotCopyToClipboard, mdError, false,
                               control);
    return;
  }
  // The text with its terminating zero, as the platform's text format has it.
  rtl::TBytes block((text.size() + 1) * sizeof(char16_t), 0);
  // An empty view may have a null data pointer, which memcpy must not be given even for zero
  // bytes. The block is zero-filled, so "ab" gives 4 bytes of text and 2 of terminator.
  if (!text.empty()) std::memcpy(block.data(), text.data(), text.size() * sizeof(char16_t));
  // The platform wants this order: open, empty, set, close. Until the close, other programs can't
  // open the clipboard.
  vcl::EmptyClipboard(clipboard->Handle(), error);
  vcl::SetClipboardData(clipboard->Handle(), vcl::CF_UNICODETEXT, std::move(block), error);
  vcl::CloseClipboard(clipboard->Handle(), error);
}

// --- the form -------------------------------------------------------------------------

struct TZCLMessageBoxForm::TInit {
  // Copies of the constructor's arguments, so the caller's string views needn't outlive the
  // constructor.
  String Caption, Text;
  TMsgDlgType Type;
  TMsgDlgButtons Buttons;
  // Counted from 1 along the button list; 0 or a number past the end means no default button.
  Integer Default;
  Integer HelpContext;
};

TZCLMessageBoxForm::TZCLMessageBoxForm(StringView caption, StringView text, StringView advancedText,
                                       TMsgDlgType type, TMsgDlgButtons buttons, Integer defaultButton,
                                       TMsgDlgParams params, Integer helpContext)
    : vcl::TForm(vcl::Application),
      FAdvancedText(advancedText),
      FParams(params),
      fInit(new TInit{String(caption), String(text), type, buttons, defaultButton, helpContext}) {
  // The board is made with the form but takes effect later, when TakeWaitBoard assigns it.
  fWaitWinBoard = IPtr<IZtWaitWinBoard>(NewObject<TZtDialogWaitWinBoard>(this));
}

TZCLMessageBoxForm::~TZCLMessageBoxForm() {
  FIcon.reset();
  FButtons.clear();
  // A form freed while its board is still the assigned one gives the old
  // board back first.
  if (fWaitWinBoard && fHasOldWaitWinBoard && ThreadWaitWinManager().Board() == fWaitWinBoard)
    AssignWaitWindowBoard(fOldWaitWinBoard.get());
  // Disposed after the hand-back above, so that the manager isn't left with a disposed board as
  // its current one. DoClose clears the flag, so a form closed in the normal way skips the
  // hand-back here.
  ZtDisposeWaitWinBoard(fWaitWinBoard);
}

void TZCLMessageBoxForm::AfterConstruction() {
  vcl::TForm::AfterConstruction();
  // Moved into a local, so the stored arguments are freed when this method ends.
  const std::unique_ptr<TInit> init = std::move(fInit);
  InitMessageForm(init->Caption, init->Text, init->Type, init->Buttons, init->Default, init->HelpContext);
  CreateControls();
  LayoutMessageForm();
}

void TZCLMessageBoxForm::InitMessageForm(StringView caption, StringView text, TMsgDlgType type,
                                         TMsgDlgButtons buttons, Integer defaultButton, Integer helpContext) {
  FDisableExitButton = false;
  // Set before anything is measured, since the layout and the caption width both use the form's
  // font.
  if (vcl::Screen) Font()->Assign(vcl::Screen->MessageFont());
  SetPosition(vcl::poScreenCenter);
  SetBorderStyle(vcl::bsDialog);
  Canvas()->Font()->Assign(Font());
  // Lets the form see the keys before the focused button does; KeyDown depends on it for Escape
  // and Ctrl+C.
  SetKeyPreview(true);
  SetPopupMode(vcl::pmAuto);
  SetCaption(TrimTrailingLineBreak(caption));
  SetHelpContext(helpContext);
  FButtons = ButtonsForSet(buttons, FParams);
  FIcon = CreateIcon(type);
  FText = TrimTrailingLineBreak(text);
  // Needs FButtons, so it comes after ButtonsForSet. For Yes and No, 2 picks No, while 0 or 3
  // leaves FDefaultButton as it was.
  if (defaultButton >= 1 && defaultButton <= Integer(FButtons.size())) FDefaultButton = FButtons[defaultButton - 1];
  // The window exists from now on; its handle names the form.
  SetName(u"MessageForm_" + rtl::IntToStr(Int64(Handle())));
}

// Uses the system's icon under the system style, and otherwise a 32 x 32 bitmap drawn from the
// image list, so that the picture matches the active style.
std::unique_ptr<vcl::TGraphic> TZCLMessageBoxForm::CreateIcon(TMsgDlgType type) {
  ZT_ASSERT_MSG(type <= mdStop, u"Unknown message box type");
  if (!vcl::TStyleManager::Enabled() || vcl::TStyleManager::ActiveStyle()->IsSystemStyle()) {
    // Indexed by the type, so the order must follow that of TMsgDlgType. A new type needs an entry
    // here and a picture at the same index in the image list.
    static constexpr Integer ids[] = {vcl::IDI_HAND,     vcl::IDI_EXCLAMATION, vcl::IDI_QUESTION,
                                      vcl::IDI_ASTERISK, vcl::IDI_EXCLAMATION, vcl::IDI_HAND};
    auto icon = std::make_unique<vcl::TIcon>();
    icon->LoadSystemIcon(ids[type]);
    return icon;
  }
  auto bitmap = std::make_unique<vcl::TBitmap>();
  bitmap->SetSize(32, 32);
  vcl::TCanvas* canvas = bitmap->Canvas();
  canvas->Brush()->SetColor(vcl::clFuchsia);
  // Fuchsia is the transparent colour set below: whatever the picture leaves unpainted disappears.
  canvas->FillRect(TRect(0, 0, 32, 32));
  if (const auto list = StandardList(u"MessageBoxTypeImages"); list && list->Count() > Integer(type))
    list->Draw(canvas, 0, 0, Integer(type));
  // Keeps the transparent colour at the one given, where the automatic mode would take it from a
  // pixel of the picture.
  bitmap->SetTransparentMode(vcl::tmFixed);
  bitmap->SetTransparentColor(vcl::clFuchsia);
  bitmap->SetTransparent(true);
  return bitmap;
}

void TZCLMessageBoxForm::CreateControls() {
  FClientPanel = new vcl::TPanel(this);
  FClientPanel->SetName(u"ClientPanel");
  FClientPanel->SetCaption(u"");
  FClientPanel->SetParent(this);
  FClientPanel->SetParentBackground(false);
  FClientPanel->SetColor(vcl::clWhite);
  FClientPanel->SetBevelOuter(vcl::bvNone);
  FClientPanel->SetAlign(vcl::alClient);
  FClientPanel->SetTabOrder(0);

  FBottomPanel = new vcl::TPanel(this);
  FBottomPanel->SetName(u"BottomPanel");
  FBottomPanel->SetCaption(u"");
  FBottomPanel->SetParent(this);
  FBottomPanel->SetParentBackground(false);
  FBottomPanel->SetAlign(vcl::alBottom);
  FBottomPanel->SetBevelOuter(vcl::bvNone);
  FBottomPanel->SetTabOrder(1);
  FButtonHelp = nullptr;

  vcl::TButton* firstButton = nullptr;
  for (size_t i = 0; i < FButtons.size(); ++i) {
    const TMsgDlgBtn kind = FButtons[i];
    // Help gets mrHelp as its window id although its modal result is mrNone; otherwise a responder
    // couldn't address it by result.
    auto* button = new TMessageBoxFormButton(this, kind == mbHelp ? vcl::mrHelp : MsgDlgBtnModalResult(kind));
    button->SetParent(FBottomPanel);
    // Not a real position: it makes BuildRow sort the buttons in list order. BottomRowAdjust then
    // sets the true bounds.
    button->SetLeft(Integer(i) + 1);
    button->SetTabOrder(Integer(i));
    button->SetName(Format(u"btn%d", {Integer(i)}));
    button->SetCaption(MsgDlgBtnCaption(kind));
    button->SetModalResult(MsgDlgBtnModalResult(kind));
    if (kind == FDefaultButton) {
      button->SetDefault(true);
      fFocusButton = button;
    }
    if (i == 0) firstButton = button;
    if (kind == mbHelp) {
      FButtonHelp = button;
      button->OnClick = rtl::MethodOf<&TZCLMessageBoxForm::HelpClick>(this);
    }
  }
  // Without a default button the first one gets the focus, but it isn't marked as default.
  if (!fFocusButton) fFocusButton = firstButton;
  // One past the Left of the last button, so the extra button sorts to the end of the row.
  AddMoreButton(Integer(FButtons.size()) + 1);

  FButtonsLeftPanel = new vcl::TPanel(this);
  FButtonsLeftPanel->SetLeft(0);
  FButtonsLeftPanel->SetName(u"ButtonsLeftPanel");
  FButtonsLeftPanel->SetCaption(u"");
  FButtonsLeftPanel->SetParent(FBottomPanel);
  FButtonsLeftPanel->SetParentBackground(false);
  FButtonsLeftPanel->SetAlign(vcl::alLeft);
  FButtonsLeftPanel->SetBevelOuter(vcl::bvNone);
  // A speed button has no window of its own, so it takes no focus and stays out of the tab order.
  FBtnCtrlC = new vcl::TSpeedButton(this);
  FBtnCtrlC->SetName(u"btnCtrlC");
  FBtnCtrlC->SetParent(FButtonsLeftPanel);
  FBtnCtrlC->SetFlat(true);
  FBtnCtrlC->SetShowHint(true);
  FBtnCtrlC->SetHint(SMsgDlgCopyHint);
  FBtnCtrlC->SetBounds(0, 0, 25, 25);
  // A picture of the copy itself (the button list's picture reads as an
  // error mark).
  FBtnCtrlC->SetGlyph(CopyGlyph().get());
  FBtnCtrlC->SetNumGlyphs(1);
  FBtnCtrlC->OnClick = rtl::MethodOf<&TZCLMessageBoxForm::CopyClick>(this);
  // The row is laid out as a dialog's from now on.
  BottomRowAdjust();

  // Created even without an icon, because the layout reads its width; it is then 0.
  FImage = new vcl::TImage(this);
  FImage->SetBounds(0, 0, 0, 0);
  if (FIcon) {
    FImage->SetName(u"Image");
    FImage->SetParent(FClientPanel);
    const Integer h = FIcon->Height();
    // The icon keeps its own size and is centred in the height it would have if scaled: where 32
    // scales to 48, it moves down by 8.
    FImage->SetBounds(MsgScale(25), MsgScale(25) + (MsgScale(h) - h) / 2, FIcon->Width(), h);
    vcl::TCanvas* canvas = FImage->Canvas();
    // The image is filled with the panel's colour first, so the transparent parts of the icon
    // blend in.
    canvas->Brush()->SetColor(FClientPanel->Color());
    canvas->FillRect(TRect(0, 0, FIcon->Width(), h));
    canvas->Draw(0, 0, FIcon.get());
  }

  FLabel = new vcl::TLabel(this);
  FLabel->SetName(u"Message");
  FLabel->SetParent(FClientPanel);
  // The layout computes the label's bounds itself, and automatic sizing would work against it.
  FLabel->SetAutoSize(false);
  FLabel->SetWordWrap(true);
  FLabel->SetBiDiMode(BiDiMode());
  // Holds the text as given. The label's caption is derived from it by doubling and breaking, so
  // later layouts and the clipboard start from this field.
  fShownText = FText;
  FLabel->SetCaption(DoubleAmpersands(fShownText));
}

// For two buttons the position is 3: Left 3, tab order 2 and the name btn3, which can't clash with
// btn0 and btn1. The id and the modal result are both empty, as this button doesn't answer the
// box.
void TZCLMessageBoxForm::AddMoreButton(Integer position) {
  if (FAdvancedText.empty()) return;
  auto* button = new TMessageBoxFormButton(this, 0);
  button->SetParent(FBottomPanel);
  button->SetLeft(position);
  button->SetTabOrder(position - 1);
  button->SetName(Format(u"btn%d", {position}));
  button->SetCaption(SMsgDlgMore);
  button->SetModalResult(vcl::mrNone);
  button->OnClick = rtl::MethodOf<&TZCLMessageBoxForm::MoreClick>(this);
}

void TZCLMessageBoxForm::MoreClick(TObject* sender) {
  // Hidden controls don't count in the row, so the remaining buttons close up in the layout below.
  // Hiding it also keeps the user from unfolding the text twice.
  if (auto* button = dynamic_cast<vcl::TControl*>(sender)) button->SetVisible(false);
  // Shown as it stands, like the message: no "&" becomes an accelerator.
  fShownText = FText + u"\r\n\r\n" + SMsgDlgAdditionalInfo + u"\r\n" + FAdvancedText;
  FLabel->SetCaption(DoubleAmpersands(fShownText));
  LayoutMessageForm();
}

void TZCLMessageBoxForm::HelpClick(TObject*) {
  if (gHelpHandler) gHelpHandler(HelpContext());
}

Integer TZCLMessageBoxForm::BottomPanelHeight() { return FBottomPanel->Height(); }

// Builds a new tree on each call, because visibility and positions may have changed since the last
// one.
Integer TZCLMessageBoxForm::BottomRowOptimalWidth() { return RowOptimalWidth(BuildRow(FBottomPanel, false)); }

// Has to run again after each change of the form's width, as the buttons are placed from the right
// edge.
void TZCLMessageBoxForm::BottomRowAdjust() {
  const TRowNode root = BuildRow(FBottomPanel, false);
  RowSizePass(root);
  RowArrangePass(root);
}

// Estimates the form width at which the title isn't cut off: text, close button and border, with
// room for one more button when the box is system modal.
Integer TZCLMessageBoxForm::CaptionWidthNeeded() {
  vcl::TCanvas* canvas = Canvas();
  canvas->Font()->Assign(Font());
  const Integer text = canvas->TextWidth(Caption());
  const bool systemModal = FParams.Contains(mdpSystemModal);
  if (!vcl::TStyleManager::Enabled() || vcl::TStyleManager::ActiveStyle()->IsSystemStyle()) {
    const Integer button = vcl::GetSystemMetrics(vcl::SM_CXSIZE);
    return text + button + 2 * vcl::GetSystemMetrics(vcl::SM_CXBORDER) + (systemModal ? button : 0);
  }
  vcl::TCustomStyleServices* style = vcl::StyleServices();
  // Used when the style can't tell the size of its close button.
  Integer button = 22;
  vcl::TSize size{};
  if (style->GetElementSize(canvas->Handle(), style->GetElementDetails(vcl::twCloseButtonNormal), vcl::esActual,
                            size) &&
      size.cx > 0)
    button = size.cx;
  // Half the difference between outer and client width is one side's border. Text 200, button 22
  // and a difference of 16 give 230, or 252 when system modal.
  return text + button + (Width() - ClientWidth()) / 2 + (systemModal ? button : 0);
}

// Measures the text, derives the client size from it, fits the form to the monitor and then places
// the label. It can be repeated whenever fShownText or the visible buttons change.
void TZCLMessageBoxForm::LayoutMessageForm() {
  const Integer imageWidth = FImage->Width();
  // The widest text column: with no scaling and an icon 32 wide, 482 - 25 - 10 - 40 - 32 = 375.
  const Integer maxWidth = MsgScale(482) - MsgScale(25) - MsgScale(10) - MsgScale(40) - imageWidth;
  Canvas()->Font()->Assign(Font());
  // Words are broken before the ampersands are doubled, as the doubled ones would be measured too
  // wide.
  FLabel->SetCaption(DoubleAmpersands(BreakLongWords(Canvas(), fShownText, maxWidth)));
  TRect text(0, 0, maxWidth, 0);
  String caption = FLabel->Caption();
  // With tfCalcRect nothing is drawn; the rectangle is changed to the size the wrapped text needs.
  Canvas()->TextRect(text, caption, vcl::TTextFormat{vcl::tfCalcRect, vcl::tfExpandTabs, vcl::tfWordBreak});
  const Integer w = text.Width(), h = text.Height();

  // The largest of four needs wins. The cap of 482 applies to the title alone, so a wide button
  // row can still make the form wider. Text 200 wide beside an icon of 32 needs 25 + 32 + 10 + 200
  // + 40 = 307.
  Integer clientWidth = MsgScale(140);
  clientWidth = std::max(clientWidth, BottomRowOptimalWidth());
  clientWidth = std::max(clientWidth, MsgScale(25) + imageWidth + MsgScale(10) + w + MsgScale(40));
  clientWidth = std::max(clientWidth, std::min(MsgScale(482), CaptionWidthNeeded()));
  SetClientWidth(clientWidth);
  BottomRowAdjust();
  const Integer bottom = BottomPanelHeight();
  const Integer screenHeight = vcl::Screen ? vcl::Screen->Height() : vcl::GetSystemMetrics(vcl::SM_CYSCREEN);
  // With a row 33 high and no scaling, text 20 high gives max(115, 103) = 115 and text 100 high
  // gives 183. The screen height is the upper limit.
  SetClientHeight(
      std::min(screenHeight, std::max(MsgScale(82) + bottom, MsgScale(25) + h + MsgScale(25) + bottom)));
  // Comes before the label is placed, because it may shrink the form, and the code below reads the
  // final client height.
  FitFormToMonitor();

  const Integer left = MsgScale(25) + imageWidth + MsgScale(10);
  // Centres the text above the button row, but not higher than the margin: (115 - 33 - 20) / 2 =
  // 31 for the small box above.
  const Integer top = std::max(MsgScale(25), (ClientHeight() - BottomPanelHeight() - h) / 2);
  if (h > FClientPanel->Height()) {
    // Too high for the form: the label scrolls (the scroll box made once
    // and reused when the unfolded text needs it again).
    if (!fScrollBox) {
      fScrollBox = new vcl::TScrollBox(this);
      fScrollBox->SetName(u"ScrollBox");
      fScrollBox->SetParent(FClientPanel);
      fScrollBox->SetBorderStyle(vcl::bsNone);
      fScrollBox->HorzScrollBar()->SetVisible(false);
    }
    fScrollBox->SetBounds(left, top, FClientPanel->ClientWidth() - left, FClientPanel->ClientHeight() - top);
    FLabel->SetParent(fScrollBox);
    FLabel->SetBounds(0, 0, w, h);
    fScrollBox->UpdateScrollBars();
  } else {
    // An earlier layout may have moved the label into the scroll box, and its bounds are relative
    // to its parent.
    if (fScrollBox) FLabel->SetParent(FClientPanel);
    FLabel->SetBounds(left, top, w, h);
  }
}

// Leaves a form alone that lies fully inside the work area; any other is shrunk to fit if needed
// and centred there.
void TZCLMessageBoxForm::FitFormToMonitor() {
  if (!vcl::Screen) return;
  // The active form's monitor; without one (the usual case for a box the
  // module raises) the monitor the box itself appears on.
  vcl::TCustomForm* active = vcl::Screen->ActiveCustomForm();
  vcl::TMonitor* monitor =
      vcl::Screen->MonitorFromWindow(active && active != this ? active->Handle() : Handle(), vcl::mdNearest);
  if (!monitor) return;
  const TRect work = monitor->WorkareaRect();
  if (Top() >= work.Top && Top() + Height() <= work.Bottom && Left() >= work.Left && Left() + Width() <= work.Right)
    return;
  // With the screen-centre position still set, showing the form would move it again and undo the
  // bounds set below.
  SetPosition(vcl::poDesigned);
  const Integer w = std::min(Width(), work.Width()), h = std::min(Height(), work.Height());
  SetBounds(work.Left + (work.Width() - w) / 2, work.Top + (work.Height() - h) / 2, w, h);
}

std::unique_ptr<vcl::TBitmap> TZCLMessageBoxForm::CopyGlyph() {
  auto glyph = std::make_unique<vcl::TBitmap>();
  glyph->SetPixelFormat(vcl::pf24bit);
  glyph->SetSize(20, 20);
  vcl::TCanvas* c = glyph->Canvas();
  c->Brush()->SetColor(vcl::clFuchsia);
  // The area around the sheets stays fuchsia, including the bottom-left pixel, from which a speed
  // button takes its transparent colour.
  c->FillRect(TRect(0, 0, 20, 20));
  const auto sheet = [c](Integer left, Integer top) {
    c->Pen()->SetColor(vcl::TColor(0x00505050));
    c->Brush()->SetColor(vcl::clWhite);
    c->Rectangle(left, top, left + 10, top + 13);
  };
  sheet(3, 2);
  // Drawn second so that it covers part of the first sheet and reads as the front one.
  sheet(8, 5);
  // Lines of text on the front sheet.
  c->Pen()->SetColor(vcl::TColor(0x00A06030));
  // The last line is shorter, like the end of a paragraph. LineTo leaves out its end point, so the
  // lines cover x from 10 to 15, the last one to 13.
  for (Integer y : {8, 10, 12, 14}) {
    c->MoveTo(10, y);
    c->LineTo(y == 14 ? 14 : 16, y);
  }
  return glyph;
}

String TZCLMessageBoxForm::ClipboardText() {
  // Appended piece by piece (a chain of + over the 29-character rule trips
  // a false out-of-bounds warning of the compiler in some unity batches).
  String dashes(27, u'-');
  dashes.append(u"\r\n");
  String text = dashes;
  text.append(Caption()).append(u"\r\n").append(dashes);
  // The message itself, as given: not the label's caption, whose "&" are
  // doubled and whose long words are broken.
  text.append(fShownText).append(u"\r\n").append(dashes);
  // Lists the buttons on one line, as in "Yes   No   ". The button for more text isn't in FButtons
  // and so doesn't appear.
  for (const TMsgDlgBtn b : FButtons) text.append(WithoutAmpersands(MsgDlgBtnCaption(b))).append(u"   ");
  text.append(u"\r\n").append(dashes);
  return text;
}

void TZCLMessageBoxForm::CopyClick(TObject*) {
  vcl::MessageBeep(vcl::MB_OK);
  CopyTextToClipboard(this, ClipboardText());
}

// The flags are read each time the window is created, so changing one has an effect from the next
// creation on.
void TZCLMessageBoxForm::CreateParams(vcl::TCreateParams& params) {
  vcl::TForm::CreateParams(params);
  if (fWithoutPopupForm)
    CFxShowWindows::CreateModalFormParamsWithoutPopupForm(this, params);
  else
    CFxShowWindows::CreateModalFormParams(this, params);
  if (fTopMostForm) CFxShowWindows::CreateModalFormTopMostForm(this, params);
}

void TZCLMessageBoxForm::Activate() {
  vcl::TForm::Activate();
  const bool systemModal = FParams.Contains(mdpSystemModal);
  if (systemModal) {
    // The new border style and icons can change the outer size, so the bounds are kept and set
    // again.
    const TRect bounds = BoundsRect();
    SetBorderStyle(vcl::bsSingle);
    SetBorderIcons({vcl::biSystemMenu});
    SetBoundsRect(bounds);
  }
  const auto has = [this](TMsgDlgBtn b) { return std::find(FButtons.begin(), FButtons.end(), b) != FButtons.end(); };
  // Without OK or Cancel, closing the box would have no matching answer, so the user has to press
  // a button. KeyDown follows the same rule for Escape.
  SetDisableExitButton(!has(mbOK) && !has(mbCancel));
  // Comes last, because a change of border style can recreate the window and the topmost state
  // belongs to the window.
  if (systemModal)
    vcl::SetWindowPos(Handle(), vcl::HWND_TOPMOST, 0, 0, 0, 0, vcl::SWP_NOMOVE | vcl::SWP_NOSIZE | vcl::SWP_NOACTIVATE);
}

void TZCLMessageBoxForm::SetDisableExitButton(bool value) {
  // The window kernel has no system menu to grey: the close box and the
  // close command are refused while the flag is set (WndProc).
  FDisableExitButton = value;
}

void TZCLMessageBoxForm::KeyDown(Word& key, vcl::TShiftState shift) {
  // Zeroing the key marks it as handled before the inherited method sees it.
  if (key == vcl::VK_F4 && shift.Contains(vcl::ssAlt) && FDisableExitButton) key = 0;
  vcl::TForm::KeyDown(key, shift);
  const auto has = [this](TMsgDlgBtn b) { return std::find(FButtons.begin(), FButtons.end(), b) != FButtons.end(); };
  // Cancel comes before OK when both exist. With neither, as in a Yes and No box, Escape does
  // nothing.
  if (key == vcl::VK_ESCAPE && shift.Empty()) {
    if (has(mbCancel))
      SetModalResult(vcl::mrCancel);
    else if (has(mbOK))
      SetModalResult(vcl::mrOk);
  } else if (key == Word(u'C') && shift == vcl::TShiftState{vcl::ssCtrl}) {
    // Goes through the button's click, so the shortcut and the mouse share CopyClick.
    FBtnCtrlC->Click();
  }
}

void TZCLMessageBoxForm::DoShow() {
  // The default button is the active control (without one the first
  // button, as the first control in tab order takes the focus).
  if (fFocusButton && !ActiveControl() && fFocusButton->CanFocus()) SetActiveControl(fFocusButton);
  vcl::TForm::DoShow();
  // Posted, not sent, so the board is taken when the message loop gets to it and not in the middle
  // of showing. WndProc passes the message to TakeWaitBoard.
  vcl::PostMessage(Handle(), ZtWinMsgTakeWaitBoard, 0, 0);
}

void TZCLMessageBoxForm::DoClose(vcl::TCloseAction& action) {
  vcl::TForm::DoClose(action);
  // The flag, not the pointer, tells that a board was taken over, since the old board may have
  // been null and has to be put back as such.
  if (fHasOldWaitWinBoard) {
    AssignWaitWindowBoard(fOldWaitWinBoard.get());
    fHasOldWaitWinBoard = false;
    fOldWaitWinBoard = nullptr;
  }
}

// Meant to run once between showing and closing: a second run would save the form's own board as
// the old one.
void TZCLMessageBoxForm::TakeWaitBoard() {
  TZtWaitWinManager& manager = ThreadWaitWinManager();
  fOldWaitWinBoard = manager.Board();
  fHasOldWaitWinBoard = true;
  AssignWaitWindowBoard(fWaitWinBoard.get());
  if (CanFocus()) SetFocus();
}

void TZCLMessageBoxForm::WndProc(vcl::TMessage& message) {
  switch (message.Msg) {
    case vcl::WM_SYSCOMMAND:
      // The system uses the low four bits of the parameter itself, so they are masked off: 0xF063
      // still counts as SC_CLOSE, 0xF060.
      if ((message.WParam & 0xFFF0) == vcl::SC_CLOSE && FDisableExitButton) {
        message.Result = 0;
        return;
      }
      break;
    case vcl::WM_CLOSE:
      // The window kernel's close box sends WM_CLOSE in place of the close
      // command.
      if (FDisableExitButton) {
        message.Result = 0;
        return;
      }
      break;
    // Repaints the frame and all child windows too, not just the client area.
    case ZtWinMsgRedrawAll:
      vcl::RedrawWindow(Handle(), nullptr,
                        vcl::RDW_ERASE | vcl::RDW_FRAME | vcl::RDW_INVALIDATE | vcl::RDW_ALLCHILDREN);
      message.Result = 0;
      return;
    case ZtWinMsgTakeWaitBoard:
      TakeWaitBoard();
      message.Result = 0;
      return;
    default:
      break;
  }
  vcl::TForm::WndProc(message);
}

// --- the static class -------------------------------------------------------------------

void ZCLMessageBox::MessageBeepForType(TMsgDlgType type, bool withBeep) {
  // The flag silences confirmations alone; the other types beep even when withBeep is false.
  if (!withBeep && type == mdConfirm) return;
  switch (type) {
    case mdError:
    case mdStop: vcl::MessageBeep(vcl::MB_ICONHAND); break;
    case mdWarning:
    case mdExclamation: vcl::MessageBeep(vcl::MB_ICONEXCLAMATION); break;
    case mdConfirm:
    case mdInformation: vcl::MessageBeep(vcl::MB_ICONASTERISK); break;
  }
}

Integer ZCLMessageBox::InternalShow(StringView caption, StringView text, StringView advancedText,
                                    TMsgDlgType type, TMsgDlgButtons buttons, Integer defaultButton,
                                    TMsgDlgParams params, bool withBeep, TObject* parentForm,
                                    IZtParentForm* parentIntf, Integer helpContext) {
  // The name handed to the window check and to the main thread call; it carries all the texts of
  // the box.
  const String windowName =
      Format(u"%0:s: %1:s\r\n%2:s", {String(caption), String(text), String(advancedText)});
  ZtCheckCanShowWindow(windowName, nullptr);
  MessageBeepForType(type, withBeep);
  // The form is made, shown and freed on the main thread (a caller on
  // another thread while the main thread's message loop runs).
  Integer result = 0;
  // The lambda holds references to this function's locals, so the call must not return before the
  // box is closed.
  ZtShowOnGuiThread(windowName, nullptr, [&] {
    // Frees the form through the runtime's own call, also when showing it ends in an exception.
    struct TFreeForm {
      void operator()(TZCLMessageBoxForm* f) const { rtl::FreeObject(f); }
    };
    std::unique_ptr<TZCLMessageBoxForm, TFreeForm> form(NewObject<TZCLMessageBoxForm>(
        caption, text, advancedText, type, buttons, defaultButton, params, helpContext));
    // The interface wins when both parents are given, though each Show overload passes just one of
    // them.
    result = parentIntf ? parentIntf->ShowModalOnMe(form.get()) : ZCLDialog::ShowModal(form.get(), parentForm);
  });
  return result;
}

Integer ZCLMessageBox::Show(StringView caption, StringView text, TMsgDlgType type, TMsgDlgButtons buttons,
                            Integer defaultButton, TMsgDlgParams params, bool withBeep, TObject* parentForm,
                            Integer helpContext) {
  return InternalShow(caption, text, u"", type, buttons, defaultButton, params, withBeep, parentForm, nullptr,
                      helpContext);
}

Integer ZCLMessageBox::Show(StringView caption, StringView text, TMsgDlgType type, TMsgDlgButtons buttons,
                            Integer defaultButton, TMsgDlgParams params, IZtParentForm* parentForm, bool withBeep,
                            Integer helpContext) {
  // A null interface would make InternalShow take the path for a plain parent form.
  ZT_ASSERT_MSG(parentForm != nullptr, u"The parent form must be assigned");
  return InternalShow(caption, text, u"", type, buttons, defaultButton, params, withBeep, nullptr, parentForm,
                      helpContext);
}

Integer ZCLMessageBox::ShowFmt(StringView caption, StringView format, std::initializer_list<TVarRec> args,
                               TMsgDlgType type, TMsgDlgButtons buttons, Integer defaultButton,
                               TMsgDlgParams params, bool withBeep, TObject* parentForm, Integer helpContext) {
  // Just the text is formatted; the caption is passed on as it stands.
  return Show(caption, Format(format, args), type, buttons, defaultButton, params, withBeep, parentForm,
              helpContext);
}

void ZCLMessageBox::ShowMessage(StringView caption, StringView text, TMsgDlgType type, bool withBeep,
                                TObject* parentForm, Integer helpContext) {
  // Default number 0 marks no button as default, yet OK still gets the focus as the first button.
  Show(caption, text, type, mdbOk, 0, {}, withBeep, parentForm, helpContext);
}

void ZCLMessageBox::ShowMessage(StringView caption, StringView text, TMsgDlgType type, IZtParentForm* parentForm,
                                bool withBeep, Integer helpContext) {
  Show(caption, text, type, mdbOk, 0, {}, parentForm, withBeep, helpContext);
}

void ZCLMessageBox::ShowSimpleMessage(StringView text, TObject* parentForm) {
  // The false doesn't make it silent, as MessageBeepForType still beeps for mdInformation.
  ShowMessage(ZtApplicationTitle(), text, mdInformation, false, parentForm, 0);
}

}  // namespace zt
