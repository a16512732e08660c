// The parts of the script interpreter that event chains build on: a script
// program (programs nest: one run from another has it as its parent) and
// the custom event, one per script handler attached to an event of an
// object. A custom event carries the next handler's event of its chain and,
// for the first of a chain, the handler the event held before any script
// attached to it; firing it runs its own handler, then the rest of the chain,
// then that previous handler. A program also lists what it registered for
// its scripts (`Items`).
#pragma once

#include <vector>

#include "platform/rtl/RtlObject.h"
#include "platform/rtl/RtlTypInfo.h"
#include "platform/script/ScriptItems.h"

namespace script {

using rtl::String;

class TfsScript {
 public:
  explicit TfsScript(TfsScript* parent = nullptr) : fParent(parent) {}
  virtual ~TfsScript();
  TfsScript(const TfsScript&) = delete;
  TfsScript& operator=(const TfsScript&) = delete;

  TfsScript* Parent() const { return fParent; }
  // Whether `name` names a procedure of the program.
  virtual bool IsProcedure(const String& name) const = 0;
  // Runs the procedure with the event's sender.
  virtual void CallProcedure(const String& name, rtl::TObject* sender) = 0;
  // What the program registered for its scripts (its parent's are the
  // parent's own), in the order registered.
  const std::vector<TfsItem>& Items() const { return fItems; }
  void AddItem(TfsItem item) { fItems.push_back(std::move(item)); }

 private:
  TfsScript* fParent;
  std::vector<TfsItem> fItems;
};

class TfsCustomEvent : public rtl::TObject {
 public:
  TfsCustomEvent(rtl::TObject* instance, TfsScript* program, String handler);
  ~TfsCustomEvent() override;

  rtl::TObject* Instance() const { return fInstance; }
  TfsScript* Program() const { return fProgram; }
  const String& Handler() const { return fHandler; }
  void SetHandler(String value) { fHandler = std::move(value); }

  // The notify event that fires this custom event, as an event property
  // takes it.
  rtl::TMethodValue MethodValue();
  // Runs the own handler, then the next event's chain, then the previous
  // handler kept in `fOriginal`.
  void Fire(rtl::TObject* sender);

  TfsCustomEvent* fNext = nullptr;
  rtl::TMethodValue fOriginal;

 private:
  rtl::TObject* fInstance;
  TfsScript* fProgram;
  String fHandler;
};

}  // namespace script
