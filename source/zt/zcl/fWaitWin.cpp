/*
 * Shows the current wait item in a small tool window and keeps it painted while the thread is
 * busy. ShowItem creates the form when needed, updates it, then handles the form's paint messages
 * itself instead of waiting for the message loop. The board holds a plain pointer to the form and
 * the form an interface pointer back, so the side that ends the link clears both: FreeForm when
 * the board lets go, FormDestroy when the form goes by itself. Start-up and finalisation must run
 * on the same thread, as both use the calling thread's manager.
 */
#include "zt/zcl/fWaitWin.h"

#include "platform/rtl/RtlFormat.h"
#include "platform/graphics/GfxIcon.h"
#include "platform/graphics/GfxPicture.h"
#include "platform/vcl/VclWindows.h"
#include "zt/zcl/uZCLImage.h"
#include "zt/zcl/uZCLLabel.h"
#include "zt/zcl/uZCLMemo.h"
#include "zt/zrl/iZRLSystem.h"

namespace zt {

using namespace vcl;

// [SECTION] the form ----------------------------------------------------------------------------

TWaitWinForm::TWaitWinForm(TComponent* owner) : TForm(owner) {
  SetCaption(u"WaitWinForm");
  SetBorderStyle(bsToolWindow);
  SetBorderIcons(TBorderIcons{biSystemMenu});
  SetClientWidth(337);
  SetClientHeight(97);
  SetColor(clBtnFace);
  Font()->SetName(u"MS Shell Dlg 2");
  Font()->SetHeight(-11);
  // poDesigned leaves Left and Top alone when the form is shown, so the centring done in
  // FormCreate holds.
  SetPosition(poDesigned);
  img = new TZCLImage(this);
  img->SetName(u"img");
  img->SetBounds(11, 12, 32, 32);
  img->SetAutoSize(true);
  img->SetTransparent(true);
  img->SetParent(this);
  lblText = new TZCLLabel(this);
  lblText->SetName(u"lblText");
  lblText->SetAutoSize(false);
  lblText->SetWordWrap(true);
  lblText->SetColor(clBtnFace);
  lblText->SetBounds(56, 13, 273, 56);
  lblText->SetCaption(u"");
  lblText->SetParent(this);
  barProgress = new TZCLProgressBar(this);
  barProgress->SetName(u"barProgress");
  barProgress->SetBounds(56, 74, 273, 16);
  barProgress->SetParent(this);
  OnCreate = rtl::MethodOf<&TWaitWinForm::FormCreate>(this);
  OnDestroy = rtl::MethodOf<&TWaitWinForm::FormDestroy>(this);
  OnShow = rtl::MethodOf<&TWaitWinForm::FormShow>(this);
  OnClose = rtl::MethodOf<&TWaitWinForm::FormClose>(this);
}

void TWaitWinForm::FormCreate(rtl::TObject*) {
  if (Application) img->Picture()->Assign(Application->Icon());
  // Centred on the work area of the screen.
  const TRect work = Screen->WorkAreaRect();
  // The work area need not start at 0: from 100 to 1900 with a form 340 wide, Left is 100 + (1800
  // - 340) / 2 = 830.
  SetLeft(work.Left + (work.Width() - Width()) / 2);
  SetTop(work.Top + (work.Height() - Height()) / 2);
  // Reading Handle would create the window, so HandleAllocated is asked first and 0 is traced
  // without one.
  ZRLSystem::ODS(rtl::Format(u"WaitWinForm.FormCreate: %d", {Integer(HandleAllocated() ? Handle() : 0)}));
}

void TWaitWinForm::FormShow(rtl::TObject*) {
  ZRLSystem::ODS(rtl::Format(u"WaitWinForm.Show: %d", {Integer(HandleAllocated() ? Handle() : 0)}));
}

void TWaitWinForm::FormDestroy(rtl::TObject*) {
  ZRLSystem::ODS(u"WaitWinForm.FormDestroy");
  if (fBoard) {
    IPtr<IZtFormWaitWinBoard> board;
    // The board forgets the form here, or its next ShowItem would use a destroyed one.
    if (Supports(fBoard.get(), board)) board->SetForm(nullptr);
    fBoard = nullptr;
  }
}

void TWaitWinForm::FormClose(rtl::TObject*, TCloseAction& action) { action = caFree; }

void TWaitWinForm::ProcessMessages() {
  if (!HandleAllocated()) return;
  TMsg msg;
  // The filter takes only messages of this window and its children. WM_PAINT stays pending until
  // its handler validates the window, so it must be dispatched for the loop to end.
  while (PeekMessage(msg, Handle(), 0, 0, PM_REMOVE)) {
    if (msg.message != WM_PAINT && msg.message != WM_NCPAINT) continue;
    TranslateMessage(msg);
    DispatchMessage(msg);
  }
}

void TWaitWinForm::WndProc(vcl::TMessage& message) {
  if (message.Msg == WM_WAITWINFORM_CLOSE) {
    Close();
    return;
  }
  TForm::WndProc(message);
}

// [SECTION] the board ---------------------------------------------------------------------------

void TZtFormWaitWinBoard::EnsureForm() {
  if (fForm) return;
  fForm = rtl::NewObject<TWaitWinForm>(nullptr);
  fForm->SetBoard(this);
}

void TZtFormWaitWinBoard::ShowItem(const TZtWaitWinItem& item) {
  inherited::ShowItem(item);
  EnsureForm();
  const bool captionChanged = fForm->Caption() != item.Caption;
  if (captionChanged) fForm->SetCaption(item.Caption);
  const bool textChanged = fForm->lblText->Caption() != item.Text;
  if (textChanged) {
    fForm->lblText->SetCaption(item.Text);
    fForm->lblText->Update();
  }
  const bool withBar = item.Max >= 0;
  const bool barChanged = fForm->barProgress->Visible() != withBar;
  if (barChanged) {
    fForm->barProgress->SetVisible(withBar);
    // The height moves only when the bar appears or goes, so equal items in a row keep it: Max 100
    // and then -1 takes 24 off once.
    fForm->SetHeight(fForm->Height() + (withBar ? 24 : -24));
  }
  bool progressChanged;
  if (withBar) {
    fForm->barProgress->SetMax(item.Max);
    fForm->barProgress->SetPosition(item.Position);
    progressChanged = true;
  } else {
    progressChanged = fForm->barProgress->Position() != item.Position || barChanged;
  }
  fForm->Show();
  bool refreshed = false;
  if (captionChanged) {
    fForm->Refresh();
    refreshed = true;
  } else {
    if (textChanged) {
      fForm->lblText->Refresh();
      refreshed = true;
    }
    if (progressChanged) {
      fForm->barProgress->Update();
      refreshed = true;
    }
  }
  if (refreshed) fForm->ProcessMessages();
}

void TZtFormWaitWinBoard::FreeForm() {
  TWaitWinForm* form = fForm;
  // Both links are cut before the form is freed, so FormDestroy finds no board and does not call
  // back into SetForm. Callers check that a form exists.
  fForm = nullptr;
  form->SetBoard(nullptr);
  try {
    rtl::FreeObject(form);
  } catch (...) {
  }
}

void TZtFormWaitWinBoard::HideBoard() {
  // Destroying a form from within its own Show would pull it away from code still running on it.
  if (!fForm || fForm->FormState().Contains(fsShowing)) return;
  FreeForm();
}

void TZtFormWaitWinBoard::SetForm(TCustomForm* form) { fForm = dynamic_cast<TWaitWinForm*>(form); }

void TZtFormWaitWinBoard::DisposeResources() {
  if (fForm) FreeForm();
  inherited::DisposeResources();
}

// [SECTION] unit start-up -----------------------------------------------------------------------

namespace {
// Held from the unit's initialisation to its finalisation; a plain pointer,
// so that a process that ends without finalising the units destroys nothing
// here (the windows it would free are gone by then).
IPtr<IZtWaitWinBoard>* gFormWaitWinBoard = nullptr;
}  // namespace

void InitializeFormWaitWin() {
  gFormWaitWinBoard = new IPtr<IZtWaitWinBoard>(rtl::NewObject<TZtFormWaitWinBoard>());
  ThreadWaitWinManager().SetDefaultWaitWinBoard(gFormWaitWinBoard->get());
}

void FinalizeFormWaitWin() {
  if (!gFormWaitWinBoard) return;
  ThreadWaitWinManager().SetBoard(nullptr, false);
  ThreadWaitWinManager().SetDefaultWaitWinBoard(nullptr);
  // Moved to a local, the reference keeps the board alive through Dispose while the global is
  // already null, so a second call returns at once.
  IPtr<IZtWaitWinBoard> board = std::move(*gFormWaitWinBoard);
  delete gFormWaitWinBoard;
  gFormWaitWinBoard = nullptr;
  IPtr<IZtDisposable> disposable;
  if (Supports(board.get(), disposable)) disposable->Dispose();
}

}  // namespace zt
