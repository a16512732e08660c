// The window kernel's message queue and timers: sent, posted and input
// messages, the waiting loop, timers and the clock.
#include "platform/vcl/VclWindowsKernel.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "platform/classes/ClassesThread.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/graphics/GfxColors.h"
#include "platform/graphics/GfxDC.h"

namespace vcl {

using namespace kernel;

namespace kernel {

// --- messages -----------------------------------------------------------------

LRESULT Call(HWND wnd, UINT msg, WPARAM w, LPARAM l) {
  TWnd* rec = Find(wnd);
  if (!rec) return 0;
  // The procedure is copied to a local first, so a handler that replaces it or destroys its own
  // window does not pull away what is being run. A window without a procedure gets the default
  // handling, an unknown handle gives 0.
  TWindowProc proc = rec->Proc;
  if (!proc) return DefWindowProc(wnd, msg, w, l);
  return proc(wnd, msg, w, l);
}

// True when it ran any.
bool ProcessSentCalls() {
  TKernel& k = K();
  bool ran = false;
  for (;; ran = true) {
    std::shared_ptr<TSentCall> call;
    {
      // The lock covers only the taking of one call. It must be free while the call runs, since a
      // handler may post messages and so take the same lock.
      std::lock_guard lock(k.QueueLock);
      if (k.Sent.empty()) return ran;
      call = std::move(k.Sent.front());
      k.Sent.pop_front();
    }
    // An exception must not unwind the main thread's loop: it is kept in the call and rethrown in
    // the thread that sent the message.
    try {
      call->Result = Call(call->Wnd, call->Msg, call->W, call->L);
    } catch (...) {
      call->Error = std::current_exception();
    }
    {
      // Done is set under the lock that the sender's wait tests it under, so the wake-up cannot
      // fall between its test and its sleep.
      std::lock_guard lock(k.QueueLock);
      call->Done = true;
    }
    // All senders share one condition, so all are woken and each looks at its own call's Done.
    k.SentDone.notify_all();
  }
}

bool InRange(UINT msg, UINT msgMin, UINT msgMax) {
  // Only the pair 0, 0 means no filter. With any other pair both ends are included, and a minimum
  // above the maximum matches nothing.
  if (msgMin == 0 && msgMax == 0) return true;
  return msg >= msgMin && msg <= msgMax;
}

bool MatchesWindow(HWND msgWnd, HWND filter) {
  if (filter == 0) return true;
  // A filter of -1 asks for messages that belong to no window, such as those of PostThreadMessage.
  if (filter == HWND(-1)) return msgWnd == 0;
  // A window takes its children's messages with its own.
  for (const TWnd* w = Find(msgWnd); w; w = w->Parent ? Find(w->Parent) : nullptr)
    if (w->Handle == filter) return true;
  // Reached with a match only when the window's record is gone: a message still queued for it can
  // be taken by its exact handle.
  return msgWnd == filter;
}

// PeekMessage calls this only for messages it removes, so the state follows what the program has
// taken from the queue, not what is still waiting there.
void UpdateKeyState(const TMsg& msg) {
  TKernel& k = K();
  auto press = [&](Integer vk, bool down) {
    if (vk <= 0 || vk > 255) return;
    // Bit 0x80 is held, bit 0x01 is toggled. From 0x00 a press gives 0x81, an auto-repeat leaves
    // 0x81, the release gives 0x01 and the next press gives 0x80.
    Byte s = k.KeyState[vk].load();
    if (down && !(s & 0x80)) s ^= 0x01;  // toggled on each press
    s = down ? Byte(s | 0x80) : Byte(s & ~0x80);
    k.KeyState[vk].store(s);
  };
  switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      const bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
      const Integer vk = Integer(msg.wParam & 0xFF);
      press(vk, down);
      if (vk == VK_LSHIFT || vk == VK_RSHIFT) press(VK_SHIFT, down);
      if (vk == VK_LCONTROL || vk == VK_RCONTROL) press(VK_CONTROL, down);
      if (vk == VK_LMENU || vk == VK_RMENU) press(VK_MENU, down);
      break;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: press(VK_LBUTTON, true); break;
    case WM_LBUTTONUP: press(VK_LBUTTON, false); break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: press(VK_RBUTTON, true); break;
    case WM_RBUTTONUP: press(VK_RBUTTON, false); break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK: press(VK_MBUTTON, true); break;
    case WM_MBUTTONUP: press(VK_MBUTTON, false); break;
    default: break;
  }
}

// Under the queue lock: a posted or input message that matches.
bool TakeQueued(std::deque<TMsg>& queue, TMsg& msg, HWND wnd, UINT msgMin, UINT msgMax, bool remove) {
  for (auto it = queue.begin(); it != queue.end(); ++it) {
    if (!MatchesWindow(it->hwnd, wnd) || !InRange(it->message, msgMin, msgMax)) continue;
    // Copied before the erase destroys the element. The erase also ends the iterator's validity,
    // so the loop is left at once.
    msg = *it;
    if (remove) queue.erase(it);
    return true;
  }
  return false;
}

// Depth first, parents before their children, top-level windows in
// z-order: the first visible window with something to paint.
TWnd* FindPaint(TWnd* w, HWND filter) {
  // A hidden window hides its whole subtree, so its children are not searched.
  if (!w->Visible()) return nullptr;
  if (filter == w->Handle) filter = 0;  // the window and its children
  // A window with redraw turned off is passed over itself, but its children are still searched.
  if (w->NeedsPaint && w->Redraw && filter == 0) return w;
  for (HWND c : w->Children)
    if (TWnd* child = Find(c))
      if (TWnd* found = FindPaint(child, filter)) return found;
  return nullptr;
}

TWnd* FindPaintWindow(HWND filter) {
  TKernel& k = K();
  // The count spares the walk over all windows when none waits for paint. Filter -1 wants no
  // window's messages, so no paint either.
  if (k.PaintCount <= 0 || filter == HWND(-1)) return nullptr;
  for (HWND h : k.TopLevels)
    if (TWnd* w = Find(h))
      if (TWnd* found = FindPaint(w, filter)) return found;
  return nullptr;
}

TTimer* FindDueTimer(HWND filter, UInt64 now) {
  TTimer* best = nullptr;
  for (TTimer& t : K().Timers) {
    if (t.Due > now || !MatchesWindow(t.Wnd, filter)) continue;
    // The longest overdue timer wins, and of equal ones the first in the list. The result points
    // into the timer list, so it must be used before a timer is added or killed.
    if (!best || t.Due < best->Due) best = &t;
  }
  return best;
}

// The longest wait for a message once the display is lost.
constexpr Cardinal kLostDisplayWaitMs = 100;

void PumpBackend() {
  if (TWindowBackend* b = BackendIfAny()) b->ProcessEvents();
}

bool QueueHasWork() {
  TKernel& k = K();
  std::lock_guard lock(k.QueueLock);
  return !k.Sent.empty() || !k.Posted.empty() || !k.Input.empty() || k.QuitPosted;
}

UInt64 NextTimerDue() {
  // With no timers the result stays UINT64_MAX, which is why WaitMessage asks only when the list
  // is not empty.
  UInt64 next = UINT64_MAX;
  for (const TTimer& t : K().Timers) next = std::min(next, t.Due);
  return next;
}

void DrainWake() {
  TKernel& k = K();
  if (k.WakeFd < 0) return;
  uint64_t value;
  // Reads until a read fails, so the descriptor has to be non-blocking. Many wakes may have piled
  // up before this and are cleared together.
  while (::read(k.WakeFd, &value, sizeof(value)) > 0) {
  }
}

void PostTo(std::deque<TMsg>& queue, TMsg msg) {
  TKernel& k = K();
  {
    std::lock_guard lock(k.QueueLock);
    // Once the kernel has stopped, messages are dropped without a word to the caller.
    if (k.Stopped) return;
    queue.push_back(std::move(msg));
  }
  Wake();
}

TMsg MakeMsg(HWND wnd, UINT message, WPARAM w, LPARAM l) {
  TMsg m;
  m.hwnd = wnd;
  m.message = message;
  m.wParam = w;
  m.lParam = l;
  // The time is cut to 32 bits and the position is the cursor's when the message is made, not when
  // it is taken.
  m.time = Cardinal(Now());
  m.pt = K().CursorPos;
  return m;
}

void RemoveQueuedFor(HWND wnd) {
  TKernel& k = K();
  std::lock_guard lock(k.QueueLock);
  // Only messages for this exact handle go; those of its children stay. Sent calls are left alone,
  // since their senders are waiting for an answer.
  std::erase_if(k.Posted, [&](const TMsg& m) { return m.hwnd == wnd; });
  std::erase_if(k.Input, [&](const TMsg& m) { return m.hwnd == wnd; });
}

}  // namespace kernel

// =============================================================================
// Messages

LRESULT SendMessage(HWND wnd, UINT msg, WPARAM w, LPARAM l) {
  // On the main thread the procedure runs at once, ahead of everything queued. Other threads hand
  // the call over and wait.
  if (IsMainThread()) return FindLive(wnd) || Find(wnd) ? Call(wnd, msg, w, l) : 0;
  if (!IsWindow(wnd)) return 0;
  TKernel& k = K();
  auto call = std::make_shared<TSentCall>();
  call->Wnd = wnd;
  call->Msg = msg;
  call->W = w;
  call->L = l;
  {
    std::lock_guard lock(k.QueueLock);
    // After the stop the call is refused here, before the wait, so the sender is not left waiting
    // for it.
    if (k.Stopped) return 0;
    k.Sent.push_back(call);
  }
  Wake();
  std::unique_lock lock(k.QueueLock);
  // The sender sleeps until the main thread gets to ProcessSentCalls. It must hold no lock that
  // the main thread or the handler needs, or both stand still.
  k.SentDone.wait(lock, [&] { return call->Done; });
  if (call->Error) std::rethrow_exception(call->Error);
  return call->Result;
}

bool PostMessage(HWND wnd, UINT msg, WPARAM w, LPARAM l) {
  if (wnd != 0 && !IsWindow(wnd)) return false;
  PostTo(K().Posted, MakeMsg(wnd, msg, w, l));
  return true;
}

bool PostThreadMessage(UINT msg, WPARAM w, LPARAM l) { return PostMessage(0, msg, w, l); }

void PostQuitMessage(Integer exitCode) {
  TKernel& k = K();
  {
    std::lock_guard lock(k.QueueLock);
    // The quit is a flag and not a queued message: a second call before it is taken only replaces
    // the exit code.
    k.QuitPosted = true;
    k.QuitCode = exitCode;
  }
  Wake();
}

bool PeekMessage(TMsg& msg, HWND wnd, UINT msgMin, UINT msgMax, Cardinal removeFlags) {
  CheckMain();
  TKernel& k = K();
  const bool remove = (removeFlags & PM_REMOVE) != 0;
  ProcessSentCalls();
  PumpBackend();
  // Sent calls run again because other threads may have added some while the display's events were
  // worked through.
  ProcessSentCalls();
  bool found = false;
  {
    std::lock_guard lock(k.QueueLock);
    // The order of precedence is posted messages, the quit, input, paint and last timers. A lower
    // kind is looked at only when the higher ones have nothing that matches.
    if (TakeQueued(k.Posted, msg, wnd, msgMin, msgMax, remove)) {
      found = true;
    } else if (k.QuitPosted) {
      // The quit ignores the window and message filters, and without PM_REMOVE it stays set for
      // the next call.
      msg = TMsg();
      msg.message = WM_QUIT;
      msg.wParam = WPARAM(k.QuitCode);
      msg.time = Cardinal(Now());
      msg.pt = k.CursorPos;
      if (remove) k.QuitPosted = false;
      found = true;
    } else if (TakeQueued(k.Input, msg, wnd, msgMin, msgMax, remove)) {
      found = true;
    }
  }
  if (found) {
    if (remove) UpdateKeyState(msg);
  } else if (InRange(WM_PAINT, msgMin, msgMax) && FindPaintWindow(wnd)) {
    // Paint messages are made up from the windows' state and never queued here. PM_REMOVE takes
    // nothing away, so the message returns until the window no longer needs paint.
    msg = MakeMsg(FindPaintWindow(wnd)->Handle, WM_PAINT, 0, 0);
    found = true;
  } else if (InRange(WM_TIMER, msgMin, msgMax)) {
    const UInt64 now = Now();
    if (TTimer* t = FindDueTimer(wnd, now)) {
      msg = MakeMsg(t->Wnd, WM_TIMER, t->Id, t->Proc ? LPARAM(t->Serial) : 0);
      // The next tick counts from now, so missed ticks fold into one: with a 100 ms timer due at
      // 1000 and taken at 1350, one message comes and the next is due at 1450.
      if (remove) t->Due = now + t->Elapse;
      found = true;
    }
  }
  if (found && remove) {
    k.LastMsgTime = msg.time;
    k.LastMsgPos = msg.pt;
  }
  // What was painted goes to the display when nothing is left to do this
  // turn, and also when the turn hands out a timer (the last of all
  // messages) or a stream of messages has kept it waiting a while: a
  // window whose timer takes longer than its interval, or whose posts never
  // let the queue run dry, is still seen as it painted itself.
  constexpr UInt64 kPresentWithinMs = 50;
  if (!k.Unpresented.empty() &&
      (!found || msg.message == WM_TIMER || SystemMilliseconds() - k.UnpresentedSince >= kPresentWithinMs))
    PresentPainted(0);
  return found;
}

bool HasPendingMessages() {
  CheckMain();
  if (QueueHasWork()) return true;
  if (FindPaintWindow(0)) return true;
  return FindDueTimer(0, Now()) != nullptr;
}

bool WaitMessage(Cardinal timeoutMs) {
  CheckMain();
  TKernel& k = K();
  const UInt64 start = SystemMilliseconds();
  // Without its display nothing will come from there again: a wait ends
  // after a short while, so that a loop that did not see the quit the lost
  // display posted still gets its turns to look at its own state.
  const bool displayLost = !DisplayLostReason().empty();
  // An endless wait becomes 100 ms here, while a timeout of 30 stays 30.
  if (displayLost && (timeoutMs == INFINITE || timeoutMs > kLostDisplayWaitMs)) timeoutMs = kLostDisplayWaitMs;
  for (;;) {
    // A sent call ends the wait even with nothing queued, since its handler may have changed what
    // the caller's loop is watching.
    if (ProcessSentCalls()) return true;
    PumpBackend();
    if (HasPendingMessages()) return true;
    if (!k.Unpresented.empty()) PresentPainted(0);
    // Requests still buffered must reach the display before the sleep, or the answer being waited
    // for might never come.
    if (TWindowBackend* b = BackendIfAny()) b->Flush();
    Int64 wait = -1;
    if (timeoutMs != INFINITE) {
      const UInt64 spent = SystemMilliseconds() - start;
      if (spent >= timeoutMs) return false;
      wait = Int64(timeoutMs - spent);
    }
    // Under a substitute clock the due times say nothing about real time, so they do not shorten
    // the sleep.
    if (ClockIsReal() && !k.Timers.empty()) {
      const UInt64 due = NextTimerDue();
      const UInt64 now = Now();
      const Int64 untilDue = due > now ? Int64(due - now) : 0;
      // The nearer limit wins: with 200 ms of the timeout left and a timer due in 30, the sleep is
      // 30.
      if (wait < 0 || untilDue < wait) wait = untilDue;
    }
    pollfd fds[2];
    int n = 0;
    if (k.WakeFd >= 0) fds[n++] = {k.WakeFd, POLLIN, 0};
    if (TWindowBackend* b = BackendIfAny(); b && b->EventFd() >= 0) fds[n++] = {b->EventFd(), POLLIN, 0};
    ::poll(fds, nfds_t(n), wait < 0 ? -1 : int(std::min<Int64>(wait, 0x7FFFFFFF)));
    // Emptied after the sleep and before the queue is looked at again. A message posted later
    // signals anew, and without the emptying the next poll would return at once.
    DrainWake();
  }
}

bool GetMessage(TMsg& msg, HWND wnd, UINT msgMin, UINT msgMax) {
  CheckMain();
  while (!PeekMessage(msg, wnd, msgMin, msgMax, PM_REMOVE)) WaitMessage(INFINITE);
  return msg.message != WM_QUIT;
}

bool TranslateMessage(const TMsg& msg) {
  if (msg.Chars.empty()) return false;
  UINT charMsg;
  if (msg.message == WM_KEYDOWN) charMsg = WM_CHAR;
  else if (msg.message == WM_SYSKEYDOWN) charMsg = WM_SYSCHAR;
  else return false;
  // The characters join the posted messages, which PeekMessage takes before input, so they arrive
  // ahead of the next key still waiting.
  for (rtl::Char c : msg.Chars) PostTo(K().Posted, MakeMsg(msg.hwnd, charMsg, WPARAM(c), msg.lParam));
  return true;
}

LRESULT DispatchMessage(const TMsg& msg) {
  CheckMain();
  if (msg.message == WM_TIMER && msg.lParam != 0) {
    for (const TTimer& t : K().Timers) {
      // Found by serial and not by id, so a message from a killed timer cannot run a newer timer
      // that reuses the id.
      if (t.Serial != NativeUInt(msg.lParam)) continue;
      // Copied because the callback may kill or reset its own timer. The list may have changed
      // after the call, so the loop is not continued.
      TTimerProc proc = t.Proc;
      if (proc) proc(msg.hwnd, WM_TIMER, msg.wParam, GetTickCount());
      return 0;
    }
    return 0;
  }
  if (msg.hwnd == 0) return 0;
  if (msg.message != WM_VSCROLL && msg.message != WM_HSCROLL)
    return FindLive(msg.hwnd) ? Call(msg.hwnd, msg.message, msg.wParam, msg.lParam) : 0;
  const LRESULT result = FindLive(msg.hwnd) ? Call(msg.hwnd, msg.message, msg.wParam, msg.lParam) : 0;
  // Only after the window has handled the message, so that its handler can still read the released
  // thumb position through GetScrollInfo.
  ScrollMessageHandled(msg);
  return result;
}

Cardinal GetMessageTime() { return K().LastMsgTime; }
TPoint GetMessagePos() { return K().LastMsgPos; }

// =============================================================================
// Timers and time

NativeUInt SetTimer(HWND wnd, NativeUInt id, Cardinal elapseMs, TTimerProc proc) {
  CheckMain();
  TKernel& k = K();
  if (wnd && !FindLive(wnd)) return 0;
  elapseMs = std::clamp<Cardinal>(elapseMs, USER_TIMER_MINIMUM, 0x7FFFFFFF);
  const UInt64 due = Now() + elapseMs;
  for (TTimer& t : k.Timers) {
    // Setting a timer again restarts it in place and keeps its serial. With neither window nor id
    // there is nothing to match, so a new timer is made each time.
    if (t.Wnd == wnd && t.Id == id && (wnd != 0 || id != 0)) {
      t.Elapse = elapseMs;
      t.Due = due;
      t.Proc = std::move(proc);
      return wnd ? 1 : id;
    }
  }
  TTimer t;
  t.Wnd = wnd;
  t.Serial = k.NextTimerSerial++;
  // A timer without a window gets an id made from its serial, whatever id was passed: serial 5
  // gives 0x7F05. The caller needs the returned id to kill it.
  t.Id = wnd ? id : t.Serial + 0x7F00;
  t.Elapse = elapseMs;
  t.Due = due;
  t.Proc = std::move(proc);
  k.Timers.push_back(std::move(t));
  return wnd ? 1 : k.Timers.back().Id;
}

bool KillTimer(HWND wnd, NativeUInt id) {
  CheckMain();
  TKernel& k = K();
  const auto n = std::erase_if(k.Timers, [&](const TTimer& t) { return t.Wnd == wnd && t.Id == id; });
  if (n > 0) {
    std::lock_guard lock(k.QueueLock);
    // Timer messages that were posted explicitly go too, so none arrives after the kill.
    std::erase_if(k.Posted, [&](const TMsg& m) { return m.message == WM_TIMER && m.hwnd == wnd && m.wParam == id; });
  }
  return n > 0;
}

Cardinal GetTickCount() { return Cardinal(Now() & 0xFFFFFFFFu); }
UInt64 GetTickCount64() { return Now(); }
Cardinal GetCoarseTickCount() { return Cardinal(CoarseNow() & 0xFFFFFFFFu); }

// =============================================================================
// Seams

void SetClockSource(std::function<UInt64()> now, bool isReal) {
  TKernel& k = K();
  std::lock_guard lock(k.ClockLock);
  k.Clock = std::move(now);
  // An empty source brings back the real clock, whatever isReal says.
  k.ClockReal = isReal || !k.Clock;
  // Stored last and with release order, so a thread that sees the flag through an acquiring load
  // also sees the clock set above.
  k.ClockSet.store(bool(k.Clock), std::memory_order_release);
}

void SetInvalidationLog(bool on) {
  K().LogInvalidations = on;
  if (!on) K().InvalidLog.clear();
}

std::vector<TInvalidation> InvalidationLog() { return K().InvalidLog; }
void ClearInvalidationLog() { K().InvalidLog.clear(); }

}  // namespace vcl
