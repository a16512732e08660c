// Message dispatch: an object's class answers message numbers with handler
// methods, found by number on the object's class or its nearest ancestor.
//
// A message is the record {Msg, WParam, LParam, Result}; the message
// numbers themselves belong to whoever sends them. A class registers its
// handlers once, typically from its unit's initialiser, naming the class
// it derives from (checked at compile time to be a base):
//
//   RegisterMessageHandlers<TEdit, TControl>()
//       .Handler(CM_ENTER, &TEdit::CMEnter);
//
// Tables are chained along the C++ bases, whatever class the registration
// names: above a table comes the table of the nearest registered C++
// ancestor (classes between without a table of their own are passed
// over, and one that registers later joins the chain). `Dispatch(object,
// message)` takes the table of the object's class, or of its nearest
// registered ancestor when the class has none of its own, and runs the
// handler for `message.Msg` found there or up the chain; when none is
// found, the object's `DefaultHandler` (persistent objects; other objects
// ignore the message). A handler that wants its ancestor's behaviour calls
// it explicitly with `InheritedMessage<ThisClass>(this, message)`, which
// runs the next handler for the number above ThisClass, or
// `DefaultHandler`.
//
// Registering a class again replaces its table. The tables may be read
// from any thread; handlers run without any lock held, so a handler may
// dispatch further messages.
//
// The controls (VclControls.h) answer messages in three ways, in this
// order:
// - `WndProc`, a virtual method, sees every message first: before the
//   message table, before what TWinControl::WndProc does ahead of the
//   table (the style engine's hook, the form's focus check, mouse
//   messages handed to graphic children) and before what TControl::WndProc
//   does (hints, the automatic drag start). A control overrides it only
//   for what must come before those steps, or to watch a whole family of
//   messages, and calls the inherited one for the rest. A control that
//   answers many messages there routes them to one small handler method
//   each (the combo box, VclStdCtrlsComboBox.cpp), not a long switch.
// - The message table: one handler method per number, registered from the
//   unit's initialiser; the usual way for a control to answer a message.
//   It runs inside the inherited WndProc, after the steps above; a handler
//   that wants the ancestors' behaviour calls `InheritedMessage`.
// - `DefaultHandler`: what no handler took. Windowed controls end in the
//   window kernel's default procedure (DefWindowProc); a control overrides
//   it to answer in place of that default (the edit's keys and text, the
//   list box's messages) while every handler of the chain still comes
//   first.
#pragma once

#include <functional>
#include <type_traits>
#include <typeinfo>

#include "platform/rtl/RtlObject.h"
#include "platform/rtl/RtlTypes.h"

namespace vcl {

struct TMessage {
  rtl::Cardinal Msg = 0;
  rtl::NativeUInt WParam = 0;
  rtl::NativeInt LParam = 0;
  rtl::NativeInt Result = 0;
};

using TMessageHandler = std::function<void(rtl::TObject*, TMessage&)>;

namespace detail {
struct TMessageTable;
// Creates or empties the table of `cls`.
TMessageTable* RegisterMessageTable(const std::type_info& cls);
void AddMessageHandler(TMessageTable* table, rtl::Cardinal msg, TMessageHandler handler);
// The handler for `msg` from the table of `cls`'s parent upwards (for
// `InheritedMessage`); empty when none. `cls` must be registered.
TMessageHandler FindInheritedHandler(const std::type_info& cls, rtl::Cardinal msg);
void CallDefaultHandler(rtl::TObject* object, TMessage& message);
}  // namespace detail

// The table of class C being filled.
template <class C>
class TMessageTableBuilder {
 public:
  explicit TMessageTableBuilder(detail::TMessageTable* table) : fTable(table) {}

  // `method` handles message number `msg` for C and its descendants (until
  // a descendant registers its own handler for the number).
  TMessageTableBuilder& Handler(rtl::Cardinal msg, void (C::*method)(TMessage&)) {
    detail::AddMessageHandler(fTable, msg, [method](rtl::TObject* object, TMessage& message) {
      (static_cast<C*>(object)->*method)(message);
    });
    return *this;
  }

 private:
  detail::TMessageTable* fTable;
};

// Starts (or restarts) the message table of class C, which derives from
// Parent (void: named none; the chain follows the C++ bases either way).
template <class C, class Parent = void>
TMessageTableBuilder<C> RegisterMessageHandlers() {
  static_assert(std::is_base_of_v<rtl::TObject, C>, "message targets derive from TObject");
  static_assert(std::is_void_v<Parent> || std::is_base_of_v<Parent, C>, "Parent must be a base class of C");
  return TMessageTableBuilder<C>(detail::RegisterMessageTable(typeid(C)));
}
// Removes the table of `cls` (nothing when there is none).
void UnregisterMessageHandlers(const std::type_info& cls);

// Runs the handler for `message.Msg` of the object's class (see the top);
// nothing for nil.
void Dispatch(rtl::TObject* object, TMessage& message);
// The handler registered for the number above class C (C's registered
// parent upwards), else the object's `DefaultHandler`. C must have a table.
template <class C>
void InheritedMessage(C* self, TMessage& message) {
  if (TMessageHandler handler = detail::FindInheritedHandler(typeid(C), message.Msg)) {
    handler(self, message);
  } else {
    detail::CallDefaultHandler(self, message);
  }
}

}  // namespace vcl
