// Wait windows.
#include "zt/zcl/uWaitWin.h"

#include "platform/rtl/RtlThreadLocal.h"
#include "platform/vcl/VclComCtrls.h"
#include "platform/vcl/VclForms.h"
#include "zt/zrl/iZRLSystem.h"
#include "zt/zrl/uThreadVars.h"

namespace zt {

namespace {

// The manager's own clock. The step debounce reads it at every step of a
// walk over millions of rows; a coarse clock is plenty for its second and
// for the delays before showing.
Cardinal WaitWinNow() { return vcl::GetCoarseTickCount(); }

// A window control may process its own pending messages: the wait form.
void ProcessThreadFormsMessages() {
  if (!vcl::Screen) return;
  // The forms are gathered before any is asked to process messages, so the index loop over the
  // screen's list is finished by the time handlers run.
  std::vector<vcl::TCustomForm*> forms;
  for (Integer i = 0; i < vcl::Screen->CustomFormCount(); ++i) forms.push_back(vcl::Screen->CustomForms(i));
  for (vcl::TCustomForm* form : forms) {
    if (!form->HandleAllocated() || !form->Visible()) continue;
    IPtr<IZtWaitWinProcessMessages> own;
    if (Supports<IZtWaitWinProcessMessages>(static_cast<IInterface*>(form), own)) own->ProcessMessages();
  }
}

}  // namespace

// --- boards ------------------------------------------------------------------------------

void TZtEmbeddedWaitWinBoard::ShowItem(const TZtWaitWinItem& item) {
  // An unchanged caption is skipped, so progress steps do not repaint the label. Repaint draws at
  // once, which matters while the caller's loop keeps the message queue waiting.
  if (fLabel && fLabel->Caption() != item.Text) {
    fLabel->SetCaption(item.Text);
    fLabel->Repaint();
  }
  // A negative Max marks an item without progress; the bar then keeps its last look.
  if (fProgress && item.Max >= 0) {
    fProgress->SetMax(item.Max);
    fProgress->SetPosition(item.Position);
    fProgress->Repaint();
  }
}

void TZtEmbeddedWaitWinBoard::HideBoard() {
  if (fLabel) {
    fLabel->SetCaption(u"");
    fLabel->Repaint();
  }
  if (fProgress) {
    fProgress->SetPosition(0);
    fProgress->Repaint();
  }
}

// ShowItem and HideBoard test both pointers, so calls arriving after disposal do nothing to the
// controls.
void TZtEmbeddedWaitWinBoard::DisposeResources() {
  fLabel = nullptr;
  fProgress = nullptr;
  inherited::DisposeResources();
}

void ZtDisposeWaitWinBoard(IPtr<IZtWaitWinBoard>& board) {
  // The caller's reference is emptied before Dispose runs, so code reached from there already
  // finds no board; the local one keeps the object alive meanwhile.
  IPtr<IZtWaitWinBoard> held = std::move(board);
  board = nullptr;
  IPtr<IZtDisposable> disposable;
  if (held && Supports<IZtDisposable>(held, disposable)) disposable->Dispose();
}

// --- the manager ---------------------------------------------------------------------------

TZtWaitWinManager::TZtWaitWinManager(IZtWaitWinBoard* board)
    : fDefaultWaitWinBoard(board), fLastDebouncedRefresh(WaitWinNow()), fMainThread(ZRLSystem::IsMainThread()) {}

TZtWaitWinManager::TZtWaitWinManager(vcl::TControl* label, vcl::TProgressBar* progress, IZtWaitWinBoard* board)
    : TZtWaitWinManager(board) {
  fEmbeddedBoard = IPtr<IZtWaitWinBoard>(NewObject<TZtEmbeddedWaitWinBoard>(label, progress));
}

// StopAll comes first because it hides the active board, which may be the embedded one disposed
// last. Exceptions must not leave a destructor. The timer callback captures this manager, so the
// timer has to be gone even when StopAll failed.
TZtWaitWinManager::~TZtWaitWinManager() {
  try {
    StopAll();
  } catch (...) {
  }
  KillTimer();
  ZtDisposeWaitWinBoard(fEmbeddedBoard);
}

// Only the form-message setting and the task bar carry over; the new manager starts with its own
// empty stack and state.
std::unique_ptr<TZtWaitWinManager> TZtWaitWinManager::New(IZtWaitWinBoard* board) {
  auto manager = std::make_unique<TZtWaitWinManager>(board);
  manager->fProcessFormsMessages = fProcessFormsMessages;
  manager->fWinTaskBarACe = fWinTaskBarACe;
  return manager;
}

std::unique_ptr<TZtWaitWinManager> TZtWaitWinManager::NewEmbedded(vcl::TControl* label, vcl::TProgressBar* progress,
                                                                  IZtWaitWinBoard* board) {
  auto manager = std::make_unique<TZtWaitWinManager>(label, progress, board);
  manager->fProcessFormsMessages = fProcessFormsMessages;
  manager->fWinTaskBarACe = fWinTaskBarACe;
  return manager;
}

// An assigned board wins over the embedded one, and that over the default.
IPtr<IZtWaitWinBoard> TZtWaitWinManager::ActiveBoard() const {
  if (fBoard) return fBoard;
  if (fEmbeddedBoard) return fEmbeddedBoard;
  return fDefaultWaitWinBoard;
}

void TZtWaitWinManager::SetTimer(Cardinal intervalMs) {
  fTimerOn = true;
  // Off the main thread no callback will come: fTimerOn only records the wait, and a delayed show
  // happens when a later Refresh finds fTimeToShow passed.
  if (!fMainThread) return;
  fTimer = vcl::SetTimer(0, fTimer, intervalMs, [this](vcl::HWND, vcl::UINT, NativeUInt, Cardinal) { OnTimer(); });
}

void TZtWaitWinManager::KillTimer() {
  fTimerOn = false;
  if (fTimer) {
    vcl::KillTimer(0, fTimer);
    fTimer = 0;
  }
}

void TZtWaitWinManager::SetScreenCursor(bool wait) {
  if (fMainThread && vcl::Screen) vcl::Screen->SetCursor(wait ? vcl::crHourGlass : vcl::crDefault);
}

void TZtWaitWinManager::Start(StringView caption, StringView text, Integer max, Integer timeOutMs) {
  auto item = std::make_unique<TZtWaitWinItem>();
  item->Caption = String(caption);
  item->Text = String(text);
  item->Max = max;
  fItems.push_back(std::move(item));
  // A nested start does not restart a pending delay. With a first start at tick 1000 and a delay
  // of 500, fTimeToShow is 1500: a second start at 1200 leaves that deadline alone, one at 1600
  // shows immediately.
  if (timeOutMs == 0 || fState == wwShown || (fTimeToShow != 0 && fTimeToShow < WaitWinNow())) {
    ShowTop();
    return;
  }
  // Starting during a delayed hide replaces the hide timer, so the board stays up between two
  // tasks instead of flickering.
  if (fState == wwHiding || fState == wwHidden) {
    fState = wwShowing;
    SetTimer(Cardinal(timeOutMs));
    fTimeToShow = WaitWinNow() + Cardinal(timeOutMs);
  }
}

void TZtWaitWinManager::Stop(Integer timeOutMs) {
  if (fItems.empty()) {
    SetScreenCursor(false);
    return;
  }
  fItems.pop_back();
  if (!fItems.empty()) {
    // The item underneath becomes the top again and is redrawn, or everything is hidden if that
    // item is suspended.
    Refresh();
    return;
  }
  if (timeOutMs == 0) {
    HideAll();
  } else if (fState != wwHidden) {
    // If the item was still waiting to be shown, this turns its pending show into a hide, so a
    // short task never appears.
    fState = wwHiding;
    SetTimer(Cardinal(timeOutMs));
  }
}

void TZtWaitWinManager::StopAll() {
  HideAll();
  fItems.clear();
}

// Suspensions are counted on the top item, so two calls need two UnBreak calls. Without items, a
// delayed hide still pending is carried out now.
void TZtWaitWinManager::Break() {
  if (!fItems.empty()) {
    ++fItems.back()->BreakCount;
    HideAll();
  } else if (fTimerOn) {
    StopAll();
  }
}

void TZtWaitWinManager::UnBreak() {
  if (fItems.empty()) return;
  --fItems.back()->BreakCount;
  ShowTop();
}

void TZtWaitWinManager::SetText(StringView text) {
  if (fItems.empty()) return;
  fItems.back()->Text = String(text);
  // Limits redraws caused by text changes. If the limit were 100 ms, a text set 30 ms after the
  // last show would arm the timer for the remaining 70; further texts in that time only replace
  // Text, and the timer draws the latest. Unsigned subtraction keeps the interval right when the
  // tick counter wraps.
  if (fState == wwShown && fItems.back()->BreakCount == 0) {
    const Cardinal since = Cardinal(WaitWinNow() - fLastShown);
    if (since < ZtWaitWinTextRefreshMs) {
      if (!fTextOwed) SetTimer(ZtWaitWinTextRefreshMs - since);
      fTextOwed = true;
      return;
    }
  }
  Refresh();
}

void TZtWaitWinManager::SetMax(Integer max) {
  if (fItems.empty()) return;
  TZtWaitWinItem& top = *fItems.back();
  top.Max = max;
  if (top.Position > max) top.Position = max;
  Refresh();
}

// Returns whether the position moved: false at the maximum and for items without progress. At the
// maximum the refresh is still attempted.
bool TZtWaitWinManager::StepIt() {
  if (fItems.empty() || fItems.back()->Max < 0) return false;
  TZtWaitWinItem& top = *fItems.back();
  bool advanced = false;
  if (top.Position < top.Max) {
    ++top.Position;
    advanced = true;
  }
  DebouncedRefresh();
  return advanced;
}

void TZtWaitWinManager::DebouncedRefresh() {
  const Cardinal now = WaitWinNow();
  // Steps inside the debounce period change only the stored position, so the display may lag
  // behind it. An owed text whose interval has passed is let through, which also serves threads
  // without a timer.
  if (Cardinal(now - fLastDebouncedRefresh) < ZtWaitWinDebounceMs &&
      !(fTextOwed && Cardinal(now - fLastShown) >= ZtWaitWinTextRefreshMs))
    return;
  fLastDebouncedRefresh = now;
  Refresh();
}

void TZtWaitWinManager::Reset() {
  if (fItems.empty()) return;
  if (fItems.back()->Max >= 0) fItems.back()->Position = 0;
  Refresh();
}

void TZtWaitWinManager::Update() { Refresh(); }

void TZtWaitWinManager::SetBoard(IZtWaitWinBoard* board, bool dontHide) {
  if (board != fBoard.get()) {
    // The old board must be hidden before fBoard changes, since ActiveBoard would otherwise return
    // the new one. A null board falls back to the embedded or default board.
    if (!dontHide)
      if (const IPtr<IZtWaitWinBoard> active = ActiveBoard()) active->HideBoard();
    fBoard = board;
  }
  Refresh();
}

void TZtWaitWinManager::SetDefaultWaitWinBoard(IZtWaitWinBoard* board) { fDefaultWaitWinBoard = board; }

// Shows immediately, whatever delay was pending; a suspended top item stays hidden, though its
// timer is still cancelled.
void TZtWaitWinManager::ShowTop() {
  if (fItems.empty()) return;
  KillTimer();
  const TZtWaitWinItem& top = *fItems.back();
  if (top.BreakCount > 0) return;
  SetScreenCursor(true);
  if (const IPtr<IZtWinTaskBarACe> taskBar = fWinTaskBarACe) {
    // A maximum of 0 also counts as indeterminate here. The position is clamped because SetMax(-1)
    // can leave it at -1, which would become a huge unsigned value.
    if (top.Max <= 0)
      taskBar->SetProgressStateAll(tbpsIndeterminate);
    else
      taskBar->SetProgressValueAll(UInt64(std::max(top.Position, 0)), UInt64(top.Max));
  }
  fTextOwed = false;
  fLastShown = WaitWinNow();
  if (const IPtr<IZtWaitWinBoard> board = ActiveBoard()) board->ShowItem(top);
  fState = wwShown;
  fTimeToShow = 0;
}

// The items stay on the stack, which lets Break hide the window and UnBreak bring it back.
void TZtWaitWinManager::HideAll() {
  KillTimer();
  fTextOwed = false;
  if (const IPtr<IZtWinTaskBarACe> taskBar = fWinTaskBarACe) taskBar->SetProgressStateAll(tbpsNone);
  SetScreenCursor(false);
  if (const IPtr<IZtWaitWinBoard> board = ActiveBoard()) board->HideBoard();
  fState = wwHidden;
  fTimeToShow = 0;
}

void TZtWaitWinManager::OnTimer() {
  // System timers repeat, so this one is stopped first to fire once. The state then tells which of
  // the three waits has ended.
  KillTimer();
  if (fState == wwShowing)
    ShowTop();
  else if (fState == wwHiding)
    HideAll();
  else if (fState == wwShown && fTextOwed)
    Refresh();
  fTimeToShow = 0;
}

void TZtWaitWinManager::Refresh() {
  if (fItems.empty()) return;
  if (fItems.back()->BreakCount > 0) {
    HideAll();
    return;
  }
  // Handlers run here may change the stack or the state, so both are looked at afresh afterwards:
  // the state below, the items in ShowTop.
  if (fProcessFormsMessages && fMainThread) ProcessThreadFormsMessages();
  // While the delay runs, nothing is drawn; once its deadline has passed, a refresh shows the
  // window without waiting for the timer message.
  if (fState == wwShowing && (fTimeToShow == 0 || fTimeToShow >= WaitWinNow())) return;
  ShowTop();
}

// --- the calling thread's manager ------------------------------------------------------------

namespace {

struct TThreadWaitWin {
  std::unique_ptr<TZtWaitWinManager> Manager;
  IPtr<IZtWaitWinBoard> NullBoard;
  ~TThreadWaitWin() {
    // The manager goes first because its destructor still calls HideBoard on its active board,
    // which may be this null board.
    Manager.reset();
    ZtDisposeWaitWinBoard(NullBoard);
  }
};

thread_local TThreadWaitWin* tWaitWin = nullptr;

void FreeThreadWaitWin() { rtl::ReleaseThreadObject(&tWaitWin); }

}  // namespace

// Each thread works on its own stack of items. The manager is made on first use in that thread,
// which also fixes whether it uses timers and the screen cursor.
TZtWaitWinManager& ThreadWaitWinManager() {
  TThreadWaitWin& data = rtl::ThreadObject(tWaitWin);
  if (!data.Manager) data.Manager = std::make_unique<TZtWaitWinManager>();
  return *data.Manager;
}

IPtr<IZtWaitWinBoard> ThreadNullWaitWinBoard() {
  TThreadWaitWin& data = rtl::ThreadObject(tWaitWin);
  if (!data.NullBoard) data.NullBoard = IPtr<IZtWaitWinBoard>(NewObject<TZtNullWaitWinBoard>());
  return data.NullBoard;
}

void AssignWaitWindowBoard(IZtWaitWinBoard* board) { ThreadWaitWinManager().SetBoard(board, false); }
// The maximum of -1 opens an item without progress, for which AdvanceWaitWindow returns false.
void OpenWaitWindow(StringView caption, StringView text, Integer timeOutMs) {
  ThreadWaitWinManager().Start(caption, text, -1, timeOutMs);
}
void OpenProgressWaitWindow(StringView caption, StringView text, Integer max, Integer timeOutMs) {
  ThreadWaitWinManager().Start(caption, text, max, timeOutMs);
}
void CloseWaitWindow(Integer timeOutMs) { ThreadWaitWinManager().Stop(timeOutMs); }
void SuspendWaitWindow() { ThreadWaitWinManager().Break(); }
void ResumeWaitWindow() { ThreadWaitWinManager().UnBreak(); }
void SetWaitWindowText(StringView text) { ThreadWaitWinManager().SetText(text); }
bool AdvanceWaitWindow() { return ThreadWaitWinManager().StepIt(); }
void RefreshWaitWindow() { ThreadWaitWinManager().Update(); }

void InitializeWaitWin() { RegisterThreadVarFinalizer(FreeThreadWaitWin); }

void FinalizeWaitWin() { UnregisterThreadVarFinalizer(FreeThreadWaitWin); }

}  // namespace zt
