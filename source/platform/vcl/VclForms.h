// Forms, the screen and the application.
//
// A form is a top-level window control. It keeps the control that has (or
// gets, when the form is activated) the focus: `ActiveControl`. Focus moves
// through `SetFocusedControl`, which the focused control's WM_SETFOCUS
// calls: CM_EXIT goes to the controls being left, from the old focused
// control up to the common parent, and CM_ENTER to the ones being entered,
// down to the new one. A control that takes the focus back while it is
// told it loses it (its CM_EXIT sets the focus to itself) keeps it: the
// focus change stops there.
//
// `Screen` knows the forms, the active form and control, the monitors with
// their work areas and the pixel density. `Application` pumps the message
// queue: `ProcessMessages` until nothing is left, `HandleMessage` one
// message or, when there is none, the idle work and a wait. Each message
// goes through the key path (see VclControls.h), `TranslateMessage` and
// `DispatchMessage`; the queue of calls for the main thread runs whenever
// the queue is empty (and whenever a call wakes it). WM_QUIT ends `Run`
// and makes `Terminated` true; loops nested inside (`RunLoop`, and
// `ProcessMessages`) put it back into the queue, so that the outermost loop
// sees it. `Run`, `RunLoop` and `ProcessMessagesUntil` are message loops of
// the main thread (TMainThreadLoop, ClassesThread.h) while they run;
// `ProcessMessages` and `HandleMessage` return at once and are none. In a
// library `Handle` is 0: the host owns the process's windows.
//
// Actions that nobody else handled (TContainedAction, VclActnList.h) come
// to the active form, then the main form, as CM_ACTIONEXECUTE or
// CM_ACTIONUPDATE: a form offers the action to its active control, then to
// itself, then to its visible controls, depth first while they show, and
// answers 1 when one took it (`ExecuteAction`/`UpdateAction` of
// TComponent). So the action for a data set reaches the focused control
// bound to it first, then any control bound to it.
//
// Exceptions raised while a message is handled go to `HandleException`:
// OnException when set, else `ShowException` (its hook, which the
// framework's GUI unit sets: a message box and the log; without a hook the
// class and message on standard error); EAbort is silent.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/RtlException.h"
#include "platform/vcl/VclControls.h"
#include "platform/vcl/VclMenus.h"

namespace vcl {

class TForm;
class TIcon;
class TMonitor;

enum TBorderIcon : Byte { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = rtl::TSet<TBorderIcon>;
enum TFormStyle : Byte { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TPosition : Byte {
  poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter, poMainFormCenter,
  poOwnerFormCenter
};
enum TWindowState : Byte { wsNormal, wsMinimized, wsMaximized };
enum TPopupMode : Byte { pmNone, pmAuto, pmExplicit };
enum TCloseAction : Byte { caNone, caHide, caFree, caMinimize };
enum TFormStateItem : Byte { fsCreating, fsVisible, fsShowing, fsModal, fsCreatedMDIChild, fsActivated };
using TFormState = rtl::TSet<TFormStateItem>;
RTL_ENUM_TYPEINFO(TPosition, u"poDesigned", u"poDefault", u"poDefaultPosOnly", u"poDefaultSizeOnly",
                  u"poScreenCenter", u"poDesktopCenter", u"poMainFormCenter", u"poOwnerFormCenter")

using TModalResult = Integer;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
inline constexpr TModalResult mrAbort = 3;
inline constexpr TModalResult mrRetry = 4;
inline constexpr TModalResult mrIgnore = 5;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;
inline constexpr TModalResult mrClose = 8;
inline constexpr TModalResult mrHelp = 9;
inline constexpr TModalResult mrTryAgain = 10;
inline constexpr TModalResult mrContinue = 11;
inline constexpr TModalResult mrAll = 12;
inline constexpr TModalResult mrNoToAll = 13;
inline constexpr TModalResult mrYesToAll = 14;

using TCloseEvent = rtl::TMethod<void(TObject*, TCloseAction&)>;
using TCloseQueryEvent = rtl::TMethod<void(TObject*, bool&)>;
using TShortCutEvent = rtl::TMethod<void(TMessage&, bool&)>;
using TMessageEvent = rtl::TMethod<void(TMsg&, bool&)>;
using TIdleEvent = rtl::TMethod<void(TObject*, bool&)>;
using TExceptionEvent = rtl::TMethod<void(TObject*, const rtl::Exception&)>;

inline constexpr char16_t SCannotFocus[] = u"Cannot focus a disabled or invisible window";
inline constexpr char16_t SCannotShowModal[] = u"Cannot make a visible window modal";
// The refusal of a window that cannot be shown modally (the window named
// by its caption and class: "Caption (TClass)").
inline constexpr char16_t SCannotShowModalWindow[] = u"Okno %s nie je možné modálne zobraziť";
using rtl::EInvalidOperation;
RTL_DECLARE_EXCEPTION(ECannotShowModal, EInvalidOperation)

// ---------------------------------------------------------------------------
// Forms

class TCustomForm : public TCustomControl {
  VCL_CLASS(TCustomForm, TCustomControl)

  explicit TCustomForm(TComponent* owner = nullptr);
  ~TCustomForm() override;

  // --- focus --------------------------------------------------------------------------
  TWinControl* ActiveControl() const { return fActiveControl; }
  // A control of this form that can take the focus, or nil
  // (EInvalidOperation "Cannot focus a disabled or invisible window"
  // otherwise); focuses it when the form is active.
  void SetActiveControl(TWinControl* control);
  // Makes the control active (and the form, when it is not).
  void FocusControl(TWinControl* control);
  // Moves the focus bookkeeping to `control` (see the top); false when a
  // control took the focus back on the way.
  bool SetFocusedControl(TWinControl* control);
  // Takes the focus away from `control` and its children (when `removing`,
  // the control leaves the form).
  void DefocusControl(TWinControl* control, bool removing);
  TWinControl* FocusedControl() const { return fFocusedControl; }
  bool Active() const { return fActive; }
  bool KeyPreview() const { return fKeyPreview; }
  void SetKeyPreview(bool value) { fKeyPreview = value; }
  bool CanFocus() override;
  void SetFocus() override;

  // --- the window -----------------------------------------------------------------------
  TFormBorderStyle BorderStyle() const { return fFormBorderStyle; }
  void SetBorderStyle(TFormBorderStyle value);
  TBorderIcons BorderIcons() const { return fBorderIcons; }
  void SetBorderIcons(TBorderIcons value);
  TFormStyle FormStyle() const { return fFormStyle; }
  void SetFormStyle(TFormStyle value);
  TPosition Position() const { return fPosition; }
  void SetPosition(TPosition value) { fPosition = value; }
  TWindowState WindowState();
  void SetWindowState(TWindowState value);
  TPopupMode PopupMode() const { return fPopupMode; }
  void SetPopupMode(TPopupMode value);
  // A form with AlphaBlend has a layered window of that alpha (a form
  // placed in a parent control is a child window, blended over the
  // parent's pixels; see SetLayeredWindowAttributes).
  bool AlphaBlend() const { return fAlphaBlend; }
  void SetAlphaBlend(bool value);
  Byte AlphaBlendValue() const { return fAlphaBlendValue; }
  void SetAlphaBlendValue(Byte value);
  // The form this form's window is owned by in pmExplicit mode.
  TCustomForm* PopupParent() const { return fPopupParent; }
  void SetPopupParent(TCustomForm* value);
  // The forms whose windows this form's window owns: a form joins the list
  // of the form it is made with as owner (its popup parent, the active form
  // in pmAuto, the main form otherwise) when its window parameters are
  // made, and leaves it when it is made with another owner, is taken out
  // (`RemovePopupChild`) or either form is freed. While this form's window
  // is made again (RecreateWnd), the windows of the listed forms are handed
  // to the application window and then owned by the new window, so they
  // are not destroyed with the old one.
  const std::vector<TCustomForm*>& PopupChildren() const { return fPopupChildren; }
  void RemovePopupChild(TCustomForm* child);

  // Visible and on top.
  void Show();
  // A modal form: ModalResult becomes mrCancel (the modal loop then asks
  // CloseQuery and OnClose). Otherwise CloseQuery, then OnClose decides:
  // hide (the default), free (later, through Release), minimise or
  // nothing; closing the application's main form terminates it.
  void Close();
  // OnCloseQuery; true when the form may close.
  virtual bool CloseQuery();
  // Frees the form once the messages now queued are handled.
  void Release();
  TModalResult ModalResult() const { return fModalResult; }
  virtual void SetModalResult(TModalResult value) { fModalResult = value; }

  // --- modal showing -------------------------------------------------------------------
  // Shows the form and runs a modal loop, the application's other visible
  // top-level windows disabled, until ModalResult is set and the form
  // agrees to close: CloseQuery, then OnClose (caNone keeps it open with
  // ModalResult back at 0; caFree releases it once the loop is over).
  // WM_QUIT ends the loop with mrCancel and stays queued for the loops
  // outside. The queue of calls for the main thread runs meanwhile, and the
  // modal responder, when there is one, acts whenever the loop is idle.
  // Afterwards the form is hidden, the windows are enabled again and the
  // window that was active before is activated again. Returns ModalResult.
  // Refused at once (`CheckCanShowModal`) when the form cannot be shown;
  // EInvalidOperation "Cannot make a visible window modal" for a visible,
  // disabled or already modal form.
  virtual TModalResult ShowModal();
  // fsModal while the form runs its modal loop.
  TFormState FormState() const { return fFormState; }
  Integer HelpContext() const { return fHelpContext; }
  void SetHelpContext(Integer value) { fHelpContext = value; }

  // OnCreate once the constructors have run (forms made with NewObject),
  // OnDestroy before the destructors run (forms freed with FreeObject, as
  // owners free them).
  void AfterConstruction() override;
  void BeforeDestruction() override;

  // Shortcuts of the form: OnShortCut, then its main menu's items, then
  // the action lists it owns (directly or through owned components).
  virtual bool IsShortCut(TMessage& keyMessage);

  // --- menus and actions ---------------------------------------------------------------
  // The form's main menu, shown as a menu bar above the client area of a
  // top-level form (VclMenus.h: TMenuBar).
  TMainMenu* Menu() const { return fMenu; }
  void SetMenu(TMainMenu* value);
  // Lays the menu bar out again (its band grows or shrinks with the rows it
  // needs) and paints it; the main menu calls it when its items change.
  void UpdateMenuBar();
  // The menu bar (nil before the form first laid one out).
  TMenuBar* MenuBar() const { return fMenuBar.get(); }
  // The actions of the form's visible controls and its menu's top items
  // are updated (InitiateAction); nothing while the form is not showing.
  virtual void UpdateActions();

  // --- events -------------------------------------------------------------------------------
  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;
  TShortCutEvent OnShortCut;

  void WndProc(TMessage& message) override;
  static void RegisterMessages();

 protected:
  friend class TWinControl;
  friend class TScreen;
  friend class TApplication;

  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  Integer MenuBarHeightFor(Integer clientWidth) override;
  void Notification(TComponent* component, TOperation operation) override;
  virtual void DoCreate();
  virtual void DoDestroy();
  virtual void DoShow();
  virtual void DoHide();
  // The end of a modal loop: CloseQuery and OnClose (see ShowModal).
  void CloseModal();
  virtual void DoClose(TCloseAction& action);
  virtual void Activate();
  virtual void Deactivate();
  // Focuses the active control (or the form itself).
  void SetWindowFocus();
  void SetActive(bool value);
  // Positions the form on its first showing (Position).
  virtual void ApplyPosition();

  void WMActivate(TMessage& m);
  void WMClose(TMessage& m);
  void WMSetFocus(TMessage& m);
  void CMActivate(TMessage& m);
  void CMDeactivate(TMessage& m);
  void CMDialogKey(TMessage& m);
  void CMShowingChanged(TMessage& m);
  void CMRelease(TMessage& m);
  void CMChildKey(TMessage& m) { m.Result = 0; }
  void WMActivateApp(TMessage& m);
  // The action of LParam offered as described at the top.
  void CMActionExecute(TMessage& m);
  void CMActionUpdate(TMessage& m);

 private:
  TWinControl* fActiveControl = nullptr;
  TWinControl* fFocusedControl = nullptr;
  bool fActive = false;
  bool fKeyPreview = false;
  bool fPositioned = false;
  TFormBorderStyle fFormBorderStyle = bsSizeable;
  TBorderIcons fBorderIcons{biSystemMenu, biMinimize, biMaximize};
  TFormStyle fFormStyle = fsNormal;
  TPosition fPosition = poDesigned;
  TWindowState fWindowState = wsNormal;
  TPopupMode fPopupMode = pmNone;
  TCustomForm* fPopupParent = nullptr;
  std::vector<TCustomForm*> fPopupChildren;
  TCustomForm* fPopupOwner = nullptr;  // the form whose popup children this one is
  void SetPopupOwner(TCustomForm* owner);
  bool fAlphaBlend = false;
  Byte fAlphaBlendValue = 255;
  void ApplyAlphaBlend();
  TModalResult fModalResult = mrNone;
  TFormState fFormState;
  Integer fHelpContext = 0;
  TMainMenu* fMenu = nullptr;
  std::unique_ptr<TMenuBar> fMenuBar;
  bool fUpdatingMenuBar = false;
  void PaintMenuBar();
};

class TForm : public TCustomForm {
  VCL_CLASS(TForm, TCustomForm)
  explicit TForm(TComponent* owner = nullptr) : TCustomForm(owner) {}
};

// ---------------------------------------------------------------------------
// The modal gate and the modal responder
//
// A modal window (a form in ShowModal, a message box, a common dialog) is
// shown only when the process may show windows to a user (the interactive
// check of VclBackend.h) and something can show it: a back-end with a
// display, or a modal responder (tests, or a script that answers dialogs
// without a display). Otherwise it is refused at once, before anything is
// shown; a modal loop never waits for input that cannot come.
//
// Modal windows are windows of the main thread: `ShowModal` raises
// EInvalidOperation on any other thread. A modal loop runs the main
// thread's queued calls while it waits and counts as a message loop of the
// main thread (TMainThreadLoop, ClassesThread.h) for other threads.

// Acts on modal windows in place of a person: called on the main thread
// whenever a modal loop is idle, with the form of the innermost loop.
// Whatever it raises ends that loop and reaches the caller of ShowModal.
class TModalResponder {
 public:
  virtual ~TModalResponder() = default;
  virtual void Respond(TCustomForm* form) = 0;
};
// The responder (nil: none; not owned). Set on the main thread; any thread
// may read it.
void SetModalResponder(TModalResponder* responder);
TModalResponder* ModalResponder();

enum class TModalRefusal : Byte { NotInteractive, NoDisplay };
// Raises the error of a refused modal window. Without a handler (or when
// it returns) ECannotShowModal "Okno <caption> (<class>) nie je možné
// modálne zobraziť" is raised. Returns the handler it replaces.
using TModalRefusalHandler = std::function<void(TCustomForm* form, TModalRefusal reason)>;
TModalRefusalHandler SetModalRefusalHandler(TModalRefusalHandler handler);
// Raises the refusal when `form` cannot be shown modally now.
void CheckCanShowModal(TCustomForm* form);
// True when a modal window can be shown now.
bool CanShowModal();
// The form of the innermost modal loop (nil when none runs).
TCustomForm* ModalForm();

// The form a control sits on (the outermost when `topForm`); nil when none.
TCustomForm* GetParentForm(TControl* control, bool topForm = true);
// The same; EInvalidOperation "Control '%s' has no parent window" when none.
TCustomForm* ValidParentForm(TControl* control, bool topForm = true);

// ---------------------------------------------------------------------------
// Scrolling

class TScrollingWinControl;

// One scroll bar of a scrolling control: `Range` is how far the visible
// children reach (their extent at position 0), `Position` how far they are
// scrolled. The bar shows (in the window's frame) while it is Visible and
// the range exceeds the client area.
class TControlScrollBar : public TPersistent {
  VCL_CLASS(TControlScrollBar, TPersistent)
  explicit TControlScrollBar(TScrollingWinControl* control = nullptr, bool vertical = false)
      : fControl(control), fVertical(vertical) {}
  bool Visible() const { return fVisible; }
  void SetVisible(bool value);
  Integer Position() const { return fPosition; }
  // Bounded by 0 and the range less the client size.
  void SetPosition(Integer value);
  Integer Range() const { return fRange; }
  Integer Increment() const { return fIncrement; }
  void SetIncrement(Integer value) { fIncrement = std::max(1, value); }
  bool IsScrollBarVisible() const { return fShown; }

 private:
  friend class TScrollingWinControl;
  TScrollingWinControl* fControl;
  bool fVertical;
  bool fVisible = true;
  bool fShown = false;
  Integer fPosition = 0;
  Integer fRange = 0;
  Integer fIncrement = 8;
};

// A window control whose children may reach beyond its client area: it
// shows scroll bars for them and scrolls them (the mouse wheel, WM_VSCROLL
// and WM_HSCROLL, `ScrollInView`).
class TScrollingWinControl : public TWinControl {
  VCL_CLASS(TScrollingWinControl, TWinControl)
  explicit TScrollingWinControl(TComponent* owner = nullptr);
  ~TScrollingWinControl() override;

  TControlScrollBar* HorzScrollBar() const { return fHorz; }
  TControlScrollBar* VertScrollBar() const { return fVert; }
  // Scrolls so that the control (inside this one) is in view.
  void ScrollInView(TControl* control);
  // Takes the range from the children again.
  void UpdateScrollBars();
  void WndProc(TMessage& message) override;

 protected:
  friend class TControlScrollBar;
  void CreateParams(TCreateParams& params) override;
  void AlignControls(TControl* control, TRect& rect) override;
  // Moves the children by the change of position.
  void ScrollTo(Integer x, Integer y);

 private:
  TControlScrollBar* fHorz;
  TControlScrollBar* fVert;
  bool fUpdatingBars = false;
};

class TScrollBox : public TScrollingWinControl {
  VCL_CLASS(TScrollBox, TScrollingWinControl)
  explicit TScrollBox(TComponent* owner = nullptr);
};

// ---------------------------------------------------------------------------
// The hint window

class THintWindow : public TCustomControl {
  VCL_CLASS(THintWindow, TCustomControl)
  explicit THintWindow(TComponent* owner = nullptr);
  static void RegisterMessages();

  // Shows `hint` in `rect` (screen coordinates) without activating it.
  virtual void ActivateHint(TRect rect, StringView hint);
  void ReleaseHandle() { DestroyHandle(); }
  // The rectangle (at 0, 0) the hint takes, at most `maxWidth` wide.
  virtual TRect CalcHintRect(Integer maxWidth, StringView hint);

 protected:
  void CreateParams(TCreateParams& params) override;
  void Paint() override;
  void WMNCHitTest(TMessage& m) { m.Result = HTTRANSPARENT; }
};

// ---------------------------------------------------------------------------
// Monitors and the screen

enum TMonitorDefaultTo : Byte { mdNearest, mdNull, mdPrimary };

class TMonitor : public TObject {
 public:
  explicit TMonitor(HMONITOR handle, Integer number) : fHandle(handle), fNumber(number) {}
  HMONITOR Handle() const { return fHandle; }
  Integer MonitorNum() const { return fNumber; }
  TRect BoundsRect() const;
  TRect WorkareaRect() const;
  Integer Left() const { return BoundsRect().Left; }
  Integer Top() const { return BoundsRect().Top; }
  Integer Width() const { return BoundsRect().Width(); }
  Integer Height() const { return BoundsRect().Height(); }
  bool Primary() const;
  Integer PixelsPerInch() const { return ScreenPixelsPerInch(); }

 private:
  HMONITOR fHandle;
  Integer fNumber;
};

class TScreen : public TComponent {
  VCL_CLASS(TScreen, TComponent)
  explicit TScreen(TComponent* owner = nullptr);
  ~TScreen() override;

  Integer CustomFormCount() const { return Integer(fForms.size()); }
  // In z-order of focus: the form that had the focus last first.
  TCustomForm* CustomForms(Integer index) const;
  Integer FormCount() const;
  TForm* Forms(Integer index) const;
  TCustomForm* ActiveCustomForm() const { return fActiveCustomForm; }
  TForm* ActiveForm() const { return dynamic_cast<TForm*>(fActiveCustomForm); }
  TWinControl* ActiveControl() const { return fActiveControl; }
  TCustomForm* FocusedForm() const { return fFocusedForm; }

  Integer MonitorCount();
  TMonitor* Monitors(Integer index);
  TMonitor* PrimaryMonitor();
  TMonitor* MonitorFromPoint(TPoint point, TMonitorDefaultTo def = mdNearest);
  TMonitor* MonitorFromRect(const TRect& rect, TMonitorDefaultTo def = mdNearest);
  TMonitor* MonitorFromWindow(HWND wnd, TMonitorDefaultTo def = mdNearest);

  Integer Width() { return GetSystemMetrics(SM_CXSCREEN); }
  Integer Height() { return GetSystemMetrics(SM_CYSCREEN); }
  TRect DesktopRect();
  TRect WorkAreaRect();
  Integer WorkAreaLeft() { return WorkAreaRect().Left; }
  Integer WorkAreaTop() { return WorkAreaRect().Top; }
  Integer WorkAreaWidth() { return WorkAreaRect().Width(); }
  Integer WorkAreaHeight() { return WorkAreaRect().Height(); }
  Integer PixelsPerInch() { return ScreenPixelsPerInch(); }

  // The cursor over every window of the application while it is not
  // crDefault (the hourglass while work runs); shown at once on the main
  // thread. Back to crDefault, the window under the pointer chooses again.
  TCursor Cursor() const { return fCursor; }
  void SetCursor(TCursor value);
  TCursorShape Cursors(TCursor cursor) const { return CursorShape(cursor); }

  // The fonts of messages, hints, icon titles and menus: the default font
  // at the height the screen's density asks for (-11 at 96 pixels per
  // inch, in proportion above, rounded down).
  TFont* MessageFont();
  TFont* HintFont();
  TFont* IconFont();
  TFont* MenuFont();

  TNotifyEvent OnActiveControlChange;
  TNotifyEvent OnActiveFormChange;

 private:
  friend class TCustomForm;
  void AddForm(TCustomForm* form);
  void RemoveForm(TCustomForm* form);
  void SetFocusedState(TCustomForm* form, TWinControl* control);
  void BringToFrontOfList(TCustomForm* form);
  void ForgetControl(TControl* control);
  friend void ControlDestroyed(TControl* control);

  std::vector<TCustomForm*> fForms;
  TCustomForm* fActiveCustomForm = nullptr;
  TCustomForm* fFocusedForm = nullptr;
  TWinControl* fActiveControl = nullptr;
  std::vector<std::unique_ptr<TMonitor>> fMonitors;
  TCursor fCursor = crDefault;
  TFont* SystemFont(std::unique_ptr<TFont>& font);
  std::unique_ptr<TFont> fMessageFont, fHintFont, fIconFont, fMenuFont;
  Integer fFontPPI = 0;
};

// ---------------------------------------------------------------------------
// The application

struct THintInfo {
  TControl* HintControl = nullptr;
  TPoint HintPos;
  Integer HintMaxWidth = 0;
  TRect CursorRect;
  TPoint CursorPos;
  Integer ReshowTimeout = 0;
  Integer HideTimeout = 0;
  String HintStr;
};

// Help commands (TApplication::HelpCommand).
inline constexpr Integer HELP_CONTEXT = 1;
inline constexpr Integer HELP_QUIT = 2;
inline constexpr Integer HELP_CONTENTS = 3;

class TApplication : public TComponent {
  VCL_CLASS(TApplication, TComponent)
  friend class TCustomForm;
  explicit TApplication(TComponent* owner = nullptr);
  ~TApplication() override;

  // 0 in a library.
  HWND Handle() const { return fHandle; }
  void SetHandle(HWND value) { fHandle = value; }
  TForm* MainForm() const { return fMainForm; }
  void SetMainForm(TForm* value) { fMainForm = value; }
  const String& Title() const { return fTitle; }
  void SetTitle(StringView value) { fTitle = String(value); }
  // The program's icon, shown by its windows that show one (the wait
  // window): the system's application icon until the program assigns its
  // own to it. Owned by the application.
  TIcon* Icon();
  bool Active() const { return fActive; }

  // Handles every message waiting (see the top).
  void ProcessMessages();
  // One message, or the idle work and a wait for the next message.
  void HandleMessage();
  // HandleMessage until WM_QUIT.
  void Run();
  // Pumps (waiting when idle) until `done` holds: true; false when WM_QUIT
  // came first, which stays in the queue for the loops outside.
  bool RunLoop(const std::function<bool()>& done);
  // Pumps until `done` holds or `timeoutMs` of real time pass (waiting when
  // idle); true when it holds.
  bool ProcessMessagesUntil(const std::function<bool()>& done, Cardinal timeoutMs);
  bool Terminated() const { return fTerminated; }
  // Posts WM_QUIT.
  void Terminate();
  // The application gained or lost the activation (OnActivate,
  // OnDeactivate on a change).
  void ActivateApp(bool active);

  // Within a catch: the exception being handled goes to OnException, else
  // to ShowException; EAbort is dropped.
  void HandleException(TObject* sender);
  void ShowException(const rtl::Exception& e);
  // What ShowException does (nil: the default, the class and message on
  // standard error); the hook it replaces comes back, so that a caller can
  // put it back. The framework's GUI unit sets the program's report (a
  // message box where a window can be shown, and the log).
  static std::function<void(const rtl::Exception&)> SetShowExceptionHook(
      std::function<void(const rtl::Exception&)> hook);

  // OnShortCut, then the main form's shortcuts.
  bool IsShortCut(TMessage& keyMessage);

  // --- actions --------------------------------------------------------------------------
  // OnActionExecute / OnActionUpdate; true when they handled the action.
  bool ExecuteAction(TBasicAction* action) override;
  bool UpdateAction(TBasicAction* action) override;
  // Sends `msg` (CM_ACTIONEXECUTE, CM_ACTIONUPDATE) with the action to the
  // active form, then to the main form; true when one answered 1.
  bool DispatchAction(UINT msg, TBasicAction* action);
  // Updates the actions of every showing form (the idle work).
  void DoActionIdle();
  // Hints of actions name their shortcut.
  bool HintShortCuts() const { return fHintShortCuts; }
  void SetHintShortCuts(bool value) { fHintShortCuts = value; }

  // --- help -----------------------------------------------------------------------------
  // The help file or address (http, https or file) that help opens.
  const String& HelpFile() const { return fHelpFile; }
  void SetHelpFile(StringView value) { fHelpFile = String(value); }
  // HELP_CONTEXT (data: the help context) and HELP_CONTENTS open HelpFile
  // with the desktop's default application through the document launcher
  // (WinShell.h); the desktop's viewers take no context, so every topic
  // opens the file at its start. HELP_QUIT has nothing to close. False
  // when there is no help file, the command is unknown, or the launcher
  // refused; nothing is raised.
  bool HelpCommand(Integer command, NativeInt data);

  // --- hints ----------------------------------------------------------------------------
  // The long part of the hint of the control under the mouse (OnHint on
  // change).
  const String& Hint() const { return fHint; }
  void SetHint(StringView value);
  bool ShowHint() const { return fShowHint; }
  void SetShowHint(bool value);
  Integer HintPause() const { return fHintPause; }
  void SetHintPause(Integer ms) { fHintPause = ms; }
  Integer HintHidePause() const { return fHintHidePause; }
  void SetHintHidePause(Integer ms) { fHintHidePause = ms; }
  TColor HintColor() const { return fHintColor; }
  void SetHintColor(TColor value) { fHintColor = value; }
  Integer HintShortPause() const { return fHintShortPause; }
  void SetHintShortPause(Integer ms) { fHintShortPause = ms; }
  // Shows the hint of the control under `cursorPos` now.
  void ActivateHint(TPoint cursorPos);
  void CancelHint();
  // The window showing a hint (nil when none is shown).
  THintWindow* HintWindow() const { return fHintShown ? fHintWindow : nullptr; }
  // The control whose hint the mouse is over.
  TControl* HintControl() const { return fHintControl; }
  // Called by controls for their mouse messages.
  void HintMouseMessage(TControl* control, TMessage& message);

  TShortCutEvent OnShortCut;
  TMessageEvent OnMessage;
  TIdleEvent OnIdle;
  TExceptionEvent OnException;
  TActionEvent OnActionExecute;
  TActionEvent OnActionUpdate;
  TNotifyEvent OnHint;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;

 private:
  friend void ControlDestroyed(TControl* control);
  // Takes one message; false when the queue was empty.
  bool ProcessMessage(TMsg& msg);
  bool IsKeyMsg(TMsg& msg);
  void Idle(const TMsg& msg);
  void TrackMouse(const TMsg& msg);
  void HintTimer(TMessage& m);
  void StartHintTimer(Integer ms);
  void StopHintTimer();
  void ForgetControl(TControl* control);

  HWND fHandle = 0;
  TForm* fMainForm = nullptr;
  String fTitle;
  bool fTerminated = false;
  bool fActive = false;
  String fHint;
  bool fShowHint = true;
  Integer fHintPause = 500;
  Integer fHintHidePause = 2500;
  Integer fHintShortPause = 50;
  TColor fHintColor = clInfoBk;
  HWND fUtilWindow = 0;
  bool fHintTimerOn = false;
  bool fHintShown = false;
  TControl* fHintControl = nullptr;
  TControl* fMouseControl = nullptr;
  THintWindow* fHintWindow = nullptr;
  bool fHintShortCuts = true;
  String fHelpFile;
  std::unique_ptr<TIcon> fIcon;
};

extern TApplication* Application;
extern TScreen* Screen;

// For the control library: a control is being freed; the screen and the
// application forget it.
void ControlDestroyed(TControl* control);
// HintMouseMessage of the application (nothing without one).
void HintMouseMessage(TControl* control, TMessage& message);
// HandleException of the application; without one the exception is raised
// again.
void ApplicationHandleException(TObject* sender);
// The shortcuts of the form (when given), the application and its main
// form, for a key message.
bool IsShortCutMessage(TCustomForm* form, TMessage& keyMessage);

// "Short|Long": the part before the first "|" and the part after it (the
// whole text when it has none).
String GetShortHint(StringView hint);
String GetLongHint(StringView hint);

// Unit start-up: the message tables of forms, Screen and Application.
void InitializeVclForms();
void FinalizeVclForms();

}  // namespace vcl
