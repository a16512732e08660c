// The wait form: the default board of the main thread's wait-window
// manager. It shows the top wait item in a small tool window with the
// application's icon, a word-wrapped text and, for items with progress,
// the framework's progress bar (the form is 24 pixels lower without one).
// The form exists only while an item shows: the board creates it on the
// first item and frees it when the manager hides the board (not while the
// form is being shown: the next hide frees it); a form closed by other
// means (WM_USER + 1 closes it) is forgotten, and the next item makes a
// new one.
#pragma once

#include "platform/vcl/VclForms.h"
#include "zt/zcl/uWaitWin.h"

namespace zt {

class TZCLImage;
class TZCLLabel;
class TZCLProgressBar;
class TZtFormWaitWinBoard;

// The board's one own operation beside the board's.
struct IZtFormWaitWinBoard : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{3280750E-93D2-4D0E-9369-D099A99E9F6C}");
  virtual void SetForm(vcl::TCustomForm* form) = 0;
};

inline constexpr vcl::UINT WM_WAITWINFORM_CLOSE = vcl::WM_USER + 1;

class TWaitWinForm : public vcl::TForm, public virtual IZtWaitWinProcessMessages {
  VCL_CLASS(TWaitWinForm, vcl::TForm)
  explicit TWaitWinForm(vcl::TComponent* owner = nullptr);
  ZT_INTERFACE_TABLE(vcl::TForm, IZtWaitWinProcessMessages)

  TZCLImage* img = nullptr;
  TZCLLabel* lblText = nullptr;
  TZCLProgressBar* barProgress = nullptr;

  // The board the form shows for (cleared when the board lets it go).
  IPtr<IZtWaitWinBoard> Board() const { return fBoard; }
  void SetBoard(IZtWaitWinBoard* board) { fBoard = board; }

  // IZtWaitWinProcessMessages: the form's pending paint messages are
  // handled (WM_PAINT, WM_NCPAINT); its other pending messages are dropped.
  void ProcessMessages() override;
  void WndProc(vcl::TMessage& message) override;

 private:
  void FormCreate(rtl::TObject*);
  void FormDestroy(rtl::TObject*);
  void FormShow(rtl::TObject*);
  void FormClose(rtl::TObject*, vcl::TCloseAction& action);

  IPtr<IZtWaitWinBoard> fBoard;
};

class TZtFormWaitWinBoard : public TZtWaitWinBoard, public virtual IZtFormWaitWinBoard {
 public:
  using inherited = TZtWaitWinBoard;
  ZT_INTERFACE_TABLE(inherited, IZtFormWaitWinBoard)
  void ShowItem(const TZtWaitWinItem& item) override;
  // Frees the form, unless it is being shown at this moment.
  void HideBoard() override;
  void SetForm(vcl::TCustomForm* form) override;
  // The form when one exists, made when missing.
  void EnsureForm();
  TWaitWinForm* Form() const { return fForm; }

 protected:
  void DisposeResources() override;

 private:
  void FreeForm();
  TWaitWinForm* fForm = nullptr;
};

// Unit start-up: the board becomes the default board of the calling
// thread's wait-window manager; finalisation takes it away and disposes it.
void InitializeFormWaitWin();
void FinalizeFormWaitWin();

}  // namespace zt
