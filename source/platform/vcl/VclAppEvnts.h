// Application events for components: several listeners for one event of
// the application.
//
// The application (VclForms.h) has one handler per event (`OnIdle`,
// `OnMessage`, ...), which belongs to the program. A component that needs
// to hear an application event (a drop-down that closes when the
// application loses the focus, a shortcut handler of an extension) places
// a `TApplicationEvents` and sets its handlers; any number of them can
// listen at once. Every event goes first to the application's own
// handler, then to the listeners, the most recently created (or
// `Activate`d) first:
// - OnMessage, OnShortCut, OnActionExecute, OnActionUpdate stop at the
//   first handler that sets `handled`;
// - OnIdle hands one `done` flag through all of them (any may clear it);
// - OnException: when the application or any listener has a handler, the
//   exception goes to those handlers and is not shown;
// - OnActivate, OnDeactivate, OnHint go to all.
// A handler may call `CancelDispatch` on its component: the event then
// goes to no later listener. A listener freed (or created) while an event
// is dispatched is skipped (it hears the next event).
//
// Threads: the main thread, like the application.
#pragma once

#include "platform/vcl/VclActnList.h"
#include "platform/vcl/VclForms.h"

namespace vcl {

class TApplicationEvents : public TComponent {
  VCL_CLASS(TApplicationEvents, TComponent)
  explicit TApplicationEvents(TComponent* owner = nullptr);
  ~TApplicationEvents() override;

  // This listener hears the events first from now on.
  void Activate();
  // Within a handler: the event being dispatched goes to no later listener.
  void CancelDispatch();

  TActionEvent OnActionExecute;
  TActionEvent OnActionUpdate;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TExceptionEvent OnException;
  TNotifyEvent OnHint;
  TIdleEvent OnIdle;
  TMessageEvent OnMessage;
  TShortCutEvent OnShortCut;

  // The application's side: the listeners' handlers for one event, after
  // the application's own handler ran.
  static void DispatchActionExecute(TBasicAction* action, bool& handled);
  static void DispatchActionUpdate(TBasicAction* action, bool& handled);
  static void DispatchActivate(TObject* sender);
  static void DispatchDeactivate(TObject* sender);
  // True when a listener has an exception handler (it ran).
  static bool DispatchException(TObject* sender, const rtl::Exception& e);
  static void DispatchHint(TObject* sender);
  static void DispatchIdle(TObject* sender, bool& done);
  static void DispatchMessage(TMsg& msg, bool& handled);
  static void DispatchShortCut(TMessage& keyMessage, bool& handled);
};

}  // namespace vcl
