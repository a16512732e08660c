// Wait windows: the per-thread display of long work.
//
// Work code pushes and pops entries on its thread's stack (`Start`,
// `Stop`) and moves their progress (`StepIt`); the manager decides when
// the top entry shows (after a delay, so short work shows nothing; hiding
// after a delay too, so a quick run of jobs does not flicker) and hands it
// to the board in use: a wait form, a label with a progress bar inside a
// form, the caption of a dialog, or nothing. Message boxes and modal
// dialogs suspend the display while they are up (`Break`/`UnBreak`).
// While an entry shows, the screen cursor is the hourglass and the task
// bar shows the progress (when a task-bar service is set).
//
// A text replaced while the entry shows reaches the board at most once per
// ZtWaitWinTextRefreshMs (a walk replaces its progress text every few
// rows, and each showing repaints the board): a replacement within that
// time of the last showing is owed, and shown by the first refresh, text
// replacement or step after the time, or by the manager's timer once the
// thread pumps its messages.
//
// Each thread has its own manager (`ThreadWaitWinManager`), used only by
// that thread and freed when it ends. Delays run on the window kernel's
// clock (VclWindows.h `GetTickCount`, which a test's fake clock replaces)
// and a kernel timer; the kernel's timers fire on the main thread, so on
// other threads a pending show or hide is decided by the next refresh and
// the cursor and forms are left alone. Tick comparisons are plain 32-bit
// ones.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "zt/zcl/iWinTaskBarACe.h"
#include "zt/zrl/uZRLObjects.h"

namespace vcl {
class TControl;
class TCustomForm;
class TProgressBar;
}  // namespace vcl

namespace zt {

// One entry of the stack. `Max` < 0: no progress.
struct TZtWaitWinItem {
  String Caption;
  String Text;
  Integer BreakCount = 0;
  Integer Max = -1;
  Integer Position = 0;
};

enum TZtWaitWinState : Byte { wwShowing, wwShown, wwHiding, wwHidden };

// The display of the entries.
struct IZtWaitWinBoard : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{BCB8132A-EA3C-488A-82CA-E459BA98F31D}");
  virtual void ShowItem(const TZtWaitWinItem& item) = 0;
  virtual void HideBoard() = 0;
};

// Implemented by forms that can process their own pending paint messages
// while their thread is busy (the wait form).
struct IZtWaitWinProcessMessages : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{B2CE539B-DA5F-4ED6-A978-0E950199E66A}");
  virtual void ProcessMessages() = 0;
};

// The board base: shows nothing. Boards are disposable: their holder
// releases them by clearing its reference and calling Dispose, which drops
// their control references (DisposeResources).
class TZtWaitWinBoard : public TZRLInterfacedObject2, public virtual IZtWaitWinBoard {
 public:
  using inherited = TZRLInterfacedObject2;
  ZT_INTERFACE_TABLE(inherited, IZtWaitWinBoard)
  void ShowItem(const TZtWaitWinItem&) override {}
  void HideBoard() override {}
};

class TZtNullWaitWinBoard : public TZtWaitWinBoard {};

// A label and a progress bar inside a form. The label shows the entry's
// text; the bar its maximum and position, for entries with progress.
class TZtEmbeddedWaitWinBoard : public TZtWaitWinBoard {
 public:
  TZtEmbeddedWaitWinBoard(vcl::TControl* label, vcl::TProgressBar* progress) : fLabel(label), fProgress(progress) {}
  void ShowItem(const TZtWaitWinItem& item) override;
  void HideBoard() override;

 protected:
  void DisposeResources() override;

 private:
  vcl::TControl* fLabel;
  vcl::TProgressBar* fProgress;
};

// Releases a board: clears the reference, then disposes the board it held.
void ZtDisposeWaitWinBoard(IPtr<IZtWaitWinBoard>& board);

class TZtWaitWinManager {
 public:
  // State wwHidden; `board` the default board (may be nil).
  explicit TZtWaitWinManager(IZtWaitWinBoard* board = nullptr);
  // With an embedded board over the label and the bar.
  TZtWaitWinManager(vcl::TControl* label, vcl::TProgressBar* progress, IZtWaitWinBoard* board);
  // StopAll, the timer goes, the embedded board is disposed.
  ~TZtWaitWinManager();
  TZtWaitWinManager(const TZtWaitWinManager&) = delete;
  TZtWaitWinManager& operator=(const TZtWaitWinManager&) = delete;

  // A new manager with `board` as default board and this one's
  // ProcessFormsMessages and WinTaskBarACe.
  std::unique_ptr<TZtWaitWinManager> New(IZtWaitWinBoard* board);
  std::unique_ptr<TZtWaitWinManager> NewEmbedded(vcl::TControl* label, vcl::TProgressBar* progress,
                                                  IZtWaitWinBoard* board);

  void Start(StringView caption, StringView text, Integer max, Integer timeOutMs);
  void Stop(Integer timeOutMs);
  void StopAll();
  void Break();
  void UnBreak();
  void SetText(StringView text);
  void SetMax(Integer max);
  // True when the position advanced.
  bool StepIt();
  void Reset();
  void Update();
  // Unless `dontHide`, the active board is hidden first; nil falls back to
  // the embedded and the default board.
  void SetBoard(IZtWaitWinBoard* board, bool dontHide);
  void SetDefaultWaitWinBoard(IZtWaitWinBoard* board);

  IPtr<IZtWaitWinBoard> Board() const { return fBoard; }
  // The assigned board, else the embedded one, else the default one.
  IPtr<IZtWaitWinBoard> ActiveBoard() const;
  bool ProcessFormsMessages() const { return fProcessFormsMessages; }
  void SetProcessFormsMessages(bool value) { fProcessFormsMessages = value; }
  IPtr<IZtWinTaskBarACe> WinTaskBarACe() const { return fWinTaskBarACe; }
  void SetWinTaskBarACe(IZtWinTaskBarACe* value) { fWinTaskBarACe = value; }

  // --- for tests and diagnostics ---------------------------------------------------
  TZtWaitWinState State() const { return fState; }
  Integer Count() const { return Integer(fItems.size()); }
  // The top entry (nil when the stack is empty).
  const TZtWaitWinItem* Top() const { return fItems.empty() ? nullptr : fItems.back().get(); }
  bool TimerOn() const { return fTimerOn; }
  Cardinal TimeToShow() const { return fTimeToShow; }

 private:
  void ShowTop();
  void HideAll();
  void Refresh();
  void OnTimer();
  void SetTimer(Cardinal intervalMs);
  void KillTimer();
  void DebouncedRefresh();
  void SetScreenCursor(bool wait);

  std::vector<std::unique_ptr<TZtWaitWinItem>> fItems;
  IPtr<IZtWaitWinBoard> fBoard;
  TZtWaitWinState fState = wwHidden;
  NativeUInt fTimer = 0;
  bool fTimerOn = false;
  IPtr<IZtWaitWinBoard> fEmbeddedBoard;
  IPtr<IZtWaitWinBoard> fDefaultWaitWinBoard;
  bool fProcessFormsMessages = false;
  Cardinal fTimeToShow = 0;
  IPtr<IZtWinTaskBarACe> fWinTaskBarACe;
  // The debounced refresh: the tick its last run (the creation first).
  Cardinal fLastDebouncedRefresh;
  // The tick the board last showed the top entry, and whether a replaced
  // text waits for its showing.
  Cardinal fLastShown = 0;
  bool fTextOwed = false;
  // Made on the main thread: kernel timers, the cursor and the forms.
  bool fMainThread;
};

// The refresh through StepIt runs at most once per this many milliseconds.
inline constexpr Cardinal ZtWaitWinDebounceMs = 1000;
// A replaced text shows at most once per this many milliseconds.
inline constexpr Cardinal ZtWaitWinTextRefreshMs = 50;

// --- the calling thread's manager ----------------------------------------------------

// Made on first use, without a default board.
TZtWaitWinManager& ThreadWaitWinManager();
// The thread's shared null board, made on first use.
IPtr<IZtWaitWinBoard> ThreadNullWaitWinBoard();

void AssignWaitWindowBoard(IZtWaitWinBoard* board);
void OpenWaitWindow(StringView caption, StringView text, Integer timeOutMs);
void OpenProgressWaitWindow(StringView caption, StringView text, Integer max, Integer timeOutMs);
void CloseWaitWindow(Integer timeOutMs);
void SuspendWaitWindow();
void ResumeWaitWindow();
void SetWaitWindowText(StringView text);
bool AdvanceWaitWindow();
void RefreshWaitWindow();

// Unit entries: the per-thread finaliser that frees a thread's manager and
// null board; the finalisation removes it and runs it for the calling
// thread.
void InitializeWaitWin();
void FinalizeWaitWin();

}  // namespace zt
