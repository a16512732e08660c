// The framework's form-based message box (`ZCLMessageBox`) and its form
// (`TZCLMessageBoxForm`), built in code: a white client area with the type
// icon and the word-wrapped message, a bottom row with the buttons in
// Slovak, a small copy button at its left, an optional "Viac" button that
// unfolds an additional text, Esc and Ctrl+C, and a layout that sizes the
// form to the text within fixed limits (at 96 pixels per inch: 482 pixels
// wide at most for the text's sake, the screen's height at most).
//
// The message is shown as it is: the label doubles every "&" (so none is
// taken as an accelerator, also after "Viac" unfolds the additional text),
// and a word wider than the text may be is broken where the width ends.
// The form is fitted into the work area of its monitor: the active form's,
// or without one the monitor the box appears on.
//
// Ctrl+C (or the copy button, which shows two sheets) puts the box as text
// on the clipboard: dashed lines around the caption, the message as given
// (with the unfolded additional text) and the button captions. A box
// without OK and Cancel cannot be closed except by its buttons (Esc,
// Alt+F4 and the close box do nothing).
//
// The box is refused in non-interactive mode before anything happens (no
// beep, no form). It runs through the modal-dialog entry on the main
// thread and shows the calling thread's wait items in its caption while it
// is up.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/graphics/GfxGraphic.h"
#include "platform/vcl/VclForms.h"
#include "zt/zcl/iGUIServicesACe.h"
#include "zt/zcl/iShowWindowsACe.h"
#include "zt/zcl/uWaitWin.h"
#include "zt/zrl/uFunc.h"

namespace vcl {
class TBitmap;
class TPanel;
class TImage;
class TLabel;
class TSpeedButton;
class TButton;
class TScrollBox;
}  // namespace vcl

namespace zt {

// The buttons of a message box, in the platform's order.
enum TMsgDlgBtn : Byte {
  mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp, mbClose
};

inline constexpr char16_t SMsgDlgYes[] = u"&Áno";
inline constexpr char16_t SMsgDlgNo[] = u"&Nie";
inline constexpr char16_t SMsgDlgOK[] = u"OK";
inline constexpr char16_t SMsgDlgCancel[] = u"&Storno";
inline constexpr char16_t SMsgDlgAbort[] = u"&Prerušiť";
inline constexpr char16_t SMsgDlgRetry[] = u"&Opakovať";
inline constexpr char16_t SMsgDlgIgnore[] = u"&Ignorovať";
inline constexpr char16_t SMsgDlgAll[] = u"&Všetko";
inline constexpr char16_t SMsgDlgNoToAll[] = u"Ne &všetko";
inline constexpr char16_t SMsgDlgYesToAll[] = u"Áno &všetko";
inline constexpr char16_t SMsgDlgHelp[] = u"Nápoveda";
inline constexpr char16_t SMsgDlgClose[] = u"&Zavrieť";
inline constexpr char16_t SMsgDlgMore[] = u"Viac";
inline constexpr char16_t SMsgDlgAdditionalInfo[] = u"Doplňujúce informácie:";
inline constexpr char16_t SMsgDlgCopyHint[] = u"Skopírovať do schránky Ctrl+C";
inline constexpr char16_t SCannotCopyToClipboard[] = u"Nepodarilo sa uložiť text do schránky.";

// The caption and the modal result of a button.
String MsgDlgBtnCaption(TMsgDlgBtn button);
vcl::TModalResult MsgDlgBtnModalResult(TMsgDlgBtn button);
// The buttons of a set, left to right; Help appended with mdpHelp. A set
// outside the enumeration is an assertion failure.
std::vector<TMsgDlgBtn> ButtonsForSet(TMsgDlgButtons buttons, TMsgDlgParams params);
// Without one trailing "\r\n", else one "\r", else one "\n".
String TrimTrailingLineBreak(StringView text);

// Puts the text on the clipboard as UTF-16 text with its terminating zero;
// when the clipboard cannot be opened, an error box (the plain message box,
// the control's caption, the control as parent) says so.
void CopyTextToClipboard(vcl::TControl* control, StringView text);

// What the Help button of a box calls with the form's help context (the
// application's help; nil: nothing).
void ZtSetMessageBoxHelpHandler(std::function<void(Integer)> handler);

class TZCLMessageBoxForm : public vcl::TForm,
                           public virtual IZtOverSplashForm,
                           public virtual IZtShowTopMostForm,
                           public virtual IZtShowWithoutPopupForm {
 public:
  ZT_INTERFACE_TABLE(vcl::TForm, IZtOverSplashForm, IZtShowTopMostForm, IZtShowWithoutPopupForm)

  // Owned by the application object. The controls are made and laid out
  // once the constructors have run (so that descendants' overrides count).
  TZCLMessageBoxForm(StringView caption, StringView text, StringView advancedText, TMsgDlgType type,
                     TMsgDlgButtons buttons, Integer defaultButton, TMsgDlgParams params, Integer helpContext);
  ~TZCLMessageBoxForm() override;
  void AfterConstruction() override;

  // The icon of a type: the system icon under the system look (or without
  // styles), else the type's picture of the "MessageBoxTypeImages" list on
  // a clFuchsia-transparent 32 x 32 bitmap. A type outside the enumeration
  // is an assertion failure.
  static std::unique_ptr<vcl::TGraphic> CreateIcon(TMsgDlgType type);

  bool GetShowWithoutPopupForm() override { return fWithoutPopupForm; }
  void SetShowWithoutPopupForm(bool value) override { fWithoutPopupForm = value; }
  bool GetShowTopMostForm() override { return fTopMostForm; }
  void SetShowTopMostForm(bool value) override { fTopMostForm = value; }

  virtual Integer BottomPanelHeight();
  // The clipboard text (see the top).
  virtual String ClipboardText();

  // The parts, for tests and descendants.
  const std::vector<TMsgDlgBtn>& Buttons() const { return FButtons; }
  TMsgDlgBtn DefaultButton() const { return FDefaultButton; }
  bool DisableExitButton() const { return FDisableExitButton; }
  vcl::TPanel* BottomPanel() const { return FBottomPanel; }
  vcl::TPanel* ClientPanel() const { return FClientPanel; }
  vcl::TPanel* ButtonsLeftPanel() const { return FButtonsLeftPanel; }
  vcl::TImage* Image() const { return FImage; }
  vcl::TLabel* MessageLabel() const { return FLabel; }
  vcl::TSpeedButton* CopyButton() const { return FBtnCtrlC; }
  vcl::TButton* HelpButton() const { return FButtonHelp; }
  vcl::TScrollBox* ScrollBox() const { return fScrollBox; }
  // The width the bottom row needs (its buttons at their standard size).
  Integer BottomRowOptimalWidth();
  // Lays the bottom row out (sizes, then positions from the right).
  void BottomRowAdjust();
  void LayoutMessageForm();

  void WndProc(vcl::TMessage& message) override;

 protected:
  virtual void CreateControls();
  virtual void AddMoreButton(Integer position);
  // The width the caption needs in the title bar.
  virtual Integer CaptionWidthNeeded();

  void CreateParams(vcl::TCreateParams& params) override;
  void Activate() override;
  void KeyDown(Word& key, vcl::TShiftState shift) override;
  void DoShow() override;
  void DoClose(vcl::TCloseAction& action) override;

  void SetDisableExitButton(bool value);
  void FitFormToMonitor();
  // A 20 x 20 picture of two sheets, one over the other, on a transparent
  // (lower-left) colour: the copy button's glyph.
  static std::unique_ptr<vcl::TBitmap> CopyGlyph();

 private:
  void InitMessageForm(StringView caption, StringView text, TMsgDlgType type, TMsgDlgButtons buttons,
                       Integer defaultButton, Integer helpContext);
  void CopyClick(TObject* sender);
  void HelpClick(TObject* sender);
  void MoreClick(TObject* sender);
  void TakeWaitBoard();

  bool fWithoutPopupForm = false;
  bool fTopMostForm = false;
  vcl::TPanel* FBottomPanel = nullptr;
  vcl::TPanel* FClientPanel = nullptr;
  vcl::TPanel* FButtonsLeftPanel = nullptr;
  vcl::TImage* FImage = nullptr;
  vcl::TLabel* FLabel = nullptr;
  vcl::TSpeedButton* FBtnCtrlC = nullptr;
  vcl::TButton* FButtonHelp = nullptr;
  // Becomes the active control when the form is shown.
  vcl::TButton* fFocusButton = nullptr;
  vcl::TScrollBox* fScrollBox = nullptr;
  bool FDisableExitButton = false;
  std::vector<TMsgDlgBtn> FButtons;
  std::unique_ptr<vcl::TGraphic> FIcon;
  String FText;
  String FAdvancedText;
  // The message as the label shows it, before ampersands are doubled and
  // long words broken: FText, and the additional text once unfolded.
  String fShownText;
  TMsgDlgBtn FDefaultButton = mbYes;
  TMsgDlgParams FParams;
  IPtr<IZtWaitWinBoard> fWaitWinBoard;
  IPtr<IZtWaitWinBoard> fOldWaitWinBoard;
  bool fHasOldWaitWinBoard = false;

  // The arguments of the constructor, used once the object is complete.
  struct TInit;
  std::unique_ptr<TInit> fInit;
};

struct ZCLMessageBox {
  ZCLMessageBox() = delete;

  // The modal result. The parent: a form, nil or a special parent value.
  static Integer Show(StringView caption, StringView text, TMsgDlgType type, TMsgDlgButtons buttons,
                      Integer defaultButton, TMsgDlgParams params, bool withBeep, TObject* parentForm,
                      Integer helpContext = 0);
  // Shown through the parent's ShowModalOnMe (the parent must be given).
  static Integer Show(StringView caption, StringView text, TMsgDlgType type, TMsgDlgButtons buttons,
                      Integer defaultButton, TMsgDlgParams params, IZtParentForm* parentForm, bool withBeep,
                      Integer helpContext = 0);
  static Integer ShowFmt(StringView caption, StringView format, std::initializer_list<TVarRec> args,
                         TMsgDlgType type, TMsgDlgButtons buttons, Integer defaultButton, TMsgDlgParams params,
                         bool withBeep, TObject* parentForm, Integer helpContext = 0);
  static void ShowMessage(StringView caption, StringView text, TMsgDlgType type, bool withBeep,
                          TObject* parentForm, Integer helpContext = 0);
  static void ShowMessage(StringView caption, StringView text, TMsgDlgType type, IZtParentForm* parentForm,
                          bool withBeep, Integer helpContext = 0);
  // With the application title, information, no beep.
  static void ShowSimpleMessage(StringView text, TObject* parentForm);
  static std::unique_ptr<vcl::TGraphic> CreateIcon(TMsgDlgType type) { return TZCLMessageBoxForm::CreateIcon(type); }

  // The beep of a type (none for a confirmation without `withBeep`).
  static void MessageBeepForType(TMsgDlgType type, bool withBeep);

 private:
  static Integer InternalShow(StringView caption, StringView text, StringView advancedText, TMsgDlgType type,
                              TMsgDlgButtons buttons, Integer defaultButton, TMsgDlgParams params, bool withBeep,
                              TObject* parentForm, IZtParentForm* parentIntf, Integer helpContext);
};

}  // namespace zt
