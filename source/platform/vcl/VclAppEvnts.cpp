// Application events for components (see the header).
#include "platform/vcl/VclAppEvnts.h"

#include <algorithm>
#include <vector>

namespace vcl {

namespace {

// The listeners, the one that hears first last.
std::vector<TApplicationEvents*>& AppEventListeners() {
  // Built at the first call, so a listener created during static initialization finds the list
  // ready.
  static std::vector<TApplicationEvents*> listeners;
  return listeners;
}

// The cancel flag of the innermost dispatch running (nil outside one).
bool* gAppEventsCancel = nullptr;

// Compares addresses only and never dereferences `listener`, so it may be asked about one that is
// already destroyed.
bool IsAppEventListener(TApplicationEvents* listener) {
  const auto& all = AppEventListeners();
  return std::find(all.begin(), all.end(), listener) != all.end();
}

// Runs `call` for each listener, the most recent first, until it answers
// true or a handler cancels the dispatch.
template <class F>
void ForEachAppEventListener(F call) {
  // A reversed copy: with A, B, C in the list the calls go to C, B, A. Handlers may create, free
  // or `Activate` listeners without disturbing this loop.
  const std::vector<TApplicationEvents*> snapshot(AppEventListeners().rbegin(), AppEventListeners().rend());
  bool cancel = false;
  bool* const outer = gAppEventsCancel;
  // A handler may start another dispatch. That one points the global at its own flag, so
  // cancelling it leaves this dispatch running.
  gAppEventsCancel = &cancel;
  struct TRestore {
    bool* Outer;
    // Runs on every way out, also when a handler throws; otherwise the global would keep pointing
    // at a dead local.
    ~TRestore() { gAppEventsCancel = Outer; }
  } restore{outer};
  for (TApplicationEvents* listener : snapshot) {
    // Asked right before each call, because an earlier handler may have freed this listener.
    if (!IsAppEventListener(listener)) continue;
    if (call(listener) || cancel) return;
  }
}

}  // namespace

TApplicationEvents::TApplicationEvents(TComponent* owner) : TComponent(owner) {
  AppEventListeners().push_back(this);
}

TApplicationEvents::~TApplicationEvents() {
  auto& all = AppEventListeners();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void TApplicationEvents::Activate() {
  auto& all = AppEventListeners();
  // Removing before appending keeps one entry per listener: A, B, C becomes B, C, A after A is
  // activated. A dispatch already running keeps its order.
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
  all.push_back(this);
}

void TApplicationEvents::CancelDispatch() {
  // The flag belongs to the innermost dispatch, not to this component; outside a dispatch the call
  // does nothing.
  if (gAppEventsCancel) *gAppEventsCancel = true;
}

void TApplicationEvents::DispatchActionExecute(TBasicAction* action, bool& handled) {
  ForEachAppEventListener([&](TApplicationEvents* l) {
    if (l->OnActionExecute) l->OnActionExecute(action, handled);
    // Read after the handler ran, so setting `handled` ends the loop; the caller sees the same
    // variable.
    return handled;
  });
}

void TApplicationEvents::DispatchActionUpdate(TBasicAction* action, bool& handled) {
  ForEachAppEventListener([&](TApplicationEvents* l) {
    if (l->OnActionUpdate) l->OnActionUpdate(action, handled);
    return handled;
  });
}

void TApplicationEvents::DispatchActivate(TObject* sender) {
  ForEachAppEventListener([&](TApplicationEvents* l) {
    if (l->OnActivate) l->OnActivate(sender);
    return false;
  });
}

void TApplicationEvents::DispatchDeactivate(TObject* sender) {
  ForEachAppEventListener([&](TApplicationEvents* l) {
    if (l->OnDeactivate) l->OnDeactivate(sender);
    return false;
  });
}

bool TApplicationEvents::DispatchException(TObject* sender, const rtl::Exception& e) {
  bool any = false;
  ForEachAppEventListener([&](TApplicationEvents* l) {
    if (!l->OnException) return false;
    // Set before the call, so the answer is true even when this handler cancels the rest.
    any = true;
    l->OnException(sender, e);
    return false;
  });
  return any;
}

void TApplicationEvents::DispatchHint(TObject* sender) {
  ForEachAppEventListener([&](TApplicationEvents* l) {
    if (l->OnHint) l->OnHint(sender);
    return false;
  });
}

void TApplicationEvents::DispatchIdle(TObject* sender, bool& done) {
  ForEachAppEventListener([&](TApplicationEvents* l) {
    if (l->OnIdle) l->OnIdle(sender, done);
    // `done` does not end the loop: later listeners get the value the earlier ones left and may
    // change it.
    return false;
  });
}

void TApplicationEvents::DispatchMessage(TMsg& msg, bool& handled) {
  ForEachAppEventListener([&](TApplicationEvents* l) {
    if (l->OnMessage) l->OnMessage(msg, handled);
    return handled;
  });
}

void TApplicationEvents::DispatchShortCut(TMessage& keyMessage, bool& handled) {
  ForEachAppEventListener([&](TApplicationEvents* l) {
    if (l->OnShortCut) l->OnShortCut(keyMessage, handled);
    return handled;
  });
}

}  // namespace vcl
