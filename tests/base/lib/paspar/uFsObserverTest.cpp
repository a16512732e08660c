/*
 * Tests how several script programs share one event of a component. A helper is bound to an event
 * name and keeps an observer for each component it serves, in which the programs' entries are
 * chained. SetValue with a procedure name attaches a program and with 0 detaches it; a click then
 * runs the programs in the order they attached, followed by the handler found at the start. Most
 * tests click a button and compare one shared log with the expected calls, while the script host
 * test runs real script text and reads its variables.
 */
#include "base/lib/paspar/uFsObserver.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/classes/ClassesComponent.h"
#include "host/HostScript.h"
#include "platform/rtl/RtlEvents.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlTypInfo.h"
#include "platform/rtl/RtlUnicode.h"

namespace {

using namespace zt;

// A component with a published click event.
class TFsObsButton : public vcl::TComponent {
 public:
  using vcl::TComponent::TComponent;
  rtl::TNotifyEvent OnClick() const { return fOnClick; }
  void SetOnClick(rtl::TNotifyEvent value) { fOnClick = value; }
  void Click() {
    if (fOnClick) fOnClick(this);
  }

 private:
  rtl::TNotifyEvent fOnClick;
};

// The published property makes OnClick reachable by name, which a helper built from a name needs.
// The static local runs the registration once, however often the tests call this.
void FsObsRegisterButton() {
  static const bool registered = [] {
    rtl::RegisterPublishedClass<TFsObsButton, vcl::TComponent>().Property(u"OnClick", &TFsObsButton::OnClick,
                                                                          &TFsObsButton::SetOnClick);
    return true;
  }();
  (void)registered;
}

// Every call of a handler appends "program.handler" to one log.
struct TFsObsLog {
  std::vector<std::string> Calls;
  std::string Text() const {
    std::string out;
    for (const auto& c : Calls) out += (out.empty() ? "" : " ") + c;
    return out;
  }
};

class TFsObsProgram : public script::TfsScript {
 public:
  TFsObsProgram(std::string name, TFsObsLog& log, script::TfsScript* parent = nullptr)
      : TfsScript(parent), fName(std::move(name)), fLog(log) {}
  // Two names are known, so an attachment of another, such as Nothing, can be refused.
  bool IsProcedure(const String& name) const override { return name == u"Click" || name == u"Other"; }
  void CallProcedure(const String& name, rtl::TObject*) override {
    fLog.Calls.push_back(fName + "." + rtl::StringToUtf8(name));
  }

 private:
  std::string fName;
  TFsObsLog& fLog;
};

// The handler the button had before any script.
struct TFsObsForm : rtl::TObject {
  TFsObsLog* Log = nullptr;
  void ButtonClick(rtl::TObject*) { Log->Calls.push_back("form"); }
};

// Members are destroyed in reverse order: programs and helper go while the button still exists,
// and the log goes last because the programs hold a reference to it. Button is a pointer so that a
// test can destroy it early.
struct FsObsWorld {
  TFsObsLog Log;
  TFsObsForm Form;
  std::unique_ptr<TFsObsButton> Button = std::make_unique<TFsObsButton>(nullptr);
  TfsEventHelper Helper{u"OnClick"};
  TFsObsProgram First{"first", Log};
  TFsObsProgram Second{"second", Log};

  FsObsWorld() {
    FsObsRegisterButton();
    Form.Log = &Log;
    Button->SetOnClick(rtl::MethodOf<&TFsObsForm::ButtonClick>(&Form));
  }
  std::string Click() {
    Log.Calls.clear();
    Button->Click();
    return Log.Text();
  }
};

TEST(uFsObserver, ScriptsChainTheirHandlersAndDetachInAnyOrder) {
  FsObsWorld w;
  w.Helper.SetValue(w.Button.get(), &w.First, Variant(u"Click"));
  w.Helper.SetValue(w.Button.get(), &w.Second, Variant(u"Other"));
  EXPECT_EQ(w.Click(), "first.Click second.Other form");
  // The same script attaching again replaces its own handler.
  w.Helper.SetValue(w.Button.get(), &w.Second, Variant(u"Click"));
  EXPECT_EQ(w.Click(), "first.Click second.Click form");
  TZtFsObserver* observer = w.Helper.FindObserver(w.Button.get());
  ASSERT_NE(observer, nullptr);
  // The second program attached twice, yet there are 2 entries and not 3.
  EXPECT_EQ(observer->Count(), 2);
  EXPECT_EQ(observer->EventName(), u"OnClick");
  EXPECT_EQ(observer->Instance(), w.Button.get());

  // The second detaches: the first stays installed.
  w.Helper.SetValue(w.Button.get(), &w.Second, Variant(0));
  EXPECT_EQ(w.Click(), "first.Click form");
  // Detaching a script that has no handler changes nothing.
  w.Helper.SetValue(w.Button.get(), &w.Second, Variant(0));
  EXPECT_EQ(w.Click(), "first.Click form");
  // The first detaches: the form's handler is back.
  w.Helper.SetValue(w.Button.get(), &w.First, Variant(0));
  EXPECT_EQ(w.Click(), "form");
  // The event holds the form's own method again, which the log alone could not tell from a wrapper
  // that passes the call on.
  EXPECT_EQ(w.Button->OnClick(), rtl::MethodOf<&TFsObsForm::ButtonClick>(&w.Form));
}

TEST(uFsObserver, TheSecondTakesOverWhenTheFirstDetaches) {
  FsObsWorld w;
  w.Helper.SetValue(w.Button.get(), &w.First, Variant(u"Click"));
  w.Helper.SetValue(w.Button.get(), &w.Second, Variant(u"Other"));
  w.Helper.SetValue(w.Button.get(), &w.First, Variant(0));
  EXPECT_EQ(w.Click(), "second.Other form");
  TZtFsObserver* observer = w.Helper.FindObserver(w.Button.get());
  ASSERT_NE(observer, nullptr);
  // The second is now entry 0, and its original has to be the form's handler and not the departed
  // first program, because detaching it next puts that handler back.
  EXPECT_EQ(observer->EventAt(0)->fOriginal, rtl::MethodValueOf(rtl::MethodOf<&TFsObsForm::ButtonClick>(&w.Form)));
  w.Helper.SetValue(w.Button.get(), &w.Second, Variant(0));
  EXPECT_EQ(w.Click(), "form");
}

TEST(uFsObserver, ClearingAllRestoresThePreviousHandlers) {
  FsObsWorld w;
  TFsObsButton plain(nullptr);  // no handler before the scripts
  w.Helper.SetValue(w.Button.get(), &w.First, Variant(u"Click"));
  w.Helper.SetValue(w.Button.get(), &w.Second, Variant(u"Click"));
  w.Helper.SetValue(&plain, &w.First, Variant(u"Click"));
  w.Helper.ClearAll();
  EXPECT_EQ(w.Click(), "form");
  // This button had no handler before, so restoring it means an empty event.
  EXPECT_FALSE(plain.OnClick());
  EXPECT_TRUE(w.Helper.HasObservers());  // the observers stay, empty
  w.Helper.DropInstance(&plain);
  EXPECT_FALSE(w.Helper.HasObserversFor(&plain));
}

TEST(uFsObserver, ADestroyedComponentsObserverIsFreedAtTheNextAttachment) {
  FsObsWorld w;
  w.Helper.SetValue(w.Button.get(), &w.First, Variant(u"Click"));
  TZtFsObserver* observer = w.Helper.FindObserver(w.Button.get());
  ASSERT_NE(observer, nullptr);
  ASSERT_NE(observer->DestroyNotifier(), nullptr);
  // The notifier is a component owned by the button and is therefore freed with it; that is how
  // the helper hears of the button's end.
  EXPECT_EQ(observer->DestroyNotifier()->Owner(), w.Button.get());
  EXPECT_EQ(observer->DestroyNotifier()->Name(), u"ObServerDestroyNotifier_OnClick");
  // Kept as a search key only; it is not dereferenced after the reset.
  TFsObsButton* dead = w.Button.get();
  w.Button.reset();  // the notifier only queues the observer
  EXPECT_TRUE(w.Helper.HasObserversFor(dead));
  TFsObsButton other(nullptr);
  w.Helper.SetValue(&other, &w.Second, Variant(u"Click"));
  EXPECT_FALSE(w.Helper.HasObserversFor(dead));
  EXPECT_EQ(w.Helper.ObserverCount(), 1);
  other.Click();
  // The log was empty before, and this button had no handler of its own, so form is missing.
  EXPECT_EQ(w.Log.Text(), "second.Click");
}

TEST(uFsObserver, DroppingALiveComponentGivesItsHandlerBack) {
  FsObsWorld w;
  w.Helper.SetValue(w.Button.get(), &w.First, Variant(u"Click"));
  w.Helper.DropInstance(w.Button.get());
  EXPECT_EQ(w.Click(), "form");
  // Attaching again links the notifier left in the component.
  w.Helper.SetValue(w.Button.get(), &w.First, Variant(u"Click"));
  EXPECT_EQ(w.Click(), "first.Click form");
  // Still one component in the button: the notifier was taken up again and not doubled.
  EXPECT_EQ(w.Button->ComponentCount(), 1);
  {
    // A second helper for the same event wraps what the first installed. It ends before the first
    // one, so the handlers are given back in the reverse order of attachment.
    TfsEventHelper shortLived(u"OnClick");
    shortLived.SetValue(w.Button.get(), &w.Second, Variant(u"Other"));
  }
  // Freed with its helper, the second chain gave back what it found.
  EXPECT_EQ(w.Click(), "first.Click form");
}

TEST(uFsObserver, RefusesAHandlerThatIsNoProcedureAndRekeys) {
  FsObsWorld w;
  try {
    w.Helper.SetValue(w.Button.get(), &w.First, Variant(u"Nothing"));
    FAIL();
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message(), u"Event handler must be a procedure");
  }
  EXPECT_EQ(w.Click(), "form");
  w.Helper.SetValue(w.Button.get(), &w.First, Variant(u"Click"));
  TFsObsButton moved(nullptr);
  w.Helper.RekeyInstance(w.Button.get(), &moved);
  EXPECT_TRUE(w.Helper.HasObserversFor(&moved));
  EXPECT_FALSE(w.Helper.HasObserversFor(w.Button.get()));
}

// The top program is level 0. Its child and grandchild have ids of their own; deeper, at level 3,
// and deepest, at level 4, answer with the id of level 2.
TEST(uFsObserver, ScriptIdsAreThoseOfTheProgramsTwoLevelsDown) {
  TFsObsLog log;
  TFsObsProgram top("top", log);
  TFsObsProgram child("child", log, &top);
  TFsObsProgram grandchild("grandchild", log, &child);
  TFsObsProgram deeper("deeper", log, &grandchild);
  TFsObsProgram deepest("deepest", log, &deeper);
  EXPECT_EQ(ZtFsScriptID(&top), ZtFsScriptID(&top));
  EXPECT_NE(ZtFsScriptID(&child), ZtFsScriptID(&top));
  EXPECT_NE(ZtFsScriptID(&grandchild), ZtFsScriptID(&child));
  EXPECT_EQ(ZtFsScriptID(&deeper), ZtFsScriptID(&grandchild));
  EXPECT_EQ(ZtFsScriptID(&deepest), ZtFsScriptID(&grandchild));
}

// Scripts of the script host attach procedures to a button's event by
// assignment and detach them by assigning 0.
TEST(uFsObserver, ScriptHostProgramsChainOnOneButton) {
  FsObsRegisterButton();
  // Shared by the hosts, so their assignments to Button1.OnClick meet in one event helper.
  auto registry = std::make_shared<host::THostScriptRegistry>();
  TFsObsButton button(nullptr);
  registry->RegisterObject(u"Button1", &button);
  host::THostScript first(registry);
  first.Run(u"clicks := 0;\nprocedure Click; begin clicks := clicks + 1; end;\nButton1.OnClick := 'Click'");
  {
    host::THostScript second(registry);
    second.Run(u"hits := 0; procedure Hit; begin hits := hits + 10 end; Button1.OnClick := 'Hit'");
    button.Click();
    EXPECT_EQ(first.Variable(u"clicks").AsInteger(), 1);
    EXPECT_EQ(second.Variable(u"hits").AsInteger(), 10);
    // A program nested in the first has a key of its own.
    host::THostScript nested(&first);
    nested.Run(u"procedure Inner; begin n := 1; end; Button1.OnClick := 'Inner'");
    button.Click();
    EXPECT_EQ(nested.Variable(u"n").AsInteger(), 1);
    EXPECT_EQ(registry->EventHelper(u"OnClick").FindObserver(&button)->Count(), 3);
    second.Run(u"Button1.OnClick := 0");
    button.Click();
    // Three clicks so far have each counted in clicks, while hits stopped at two times 10 because
    // second had detached before the third.
    EXPECT_EQ(first.Variable(u"clicks").AsInteger(), 3);
    EXPECT_EQ(second.Variable(u"hits").AsInteger(), 20);
    // Programs that end leave no handler behind.
  }
  // The block's end destroyed nested and second; second had already detached, so going from 2
  // entries to 1 is due to nested.
  EXPECT_EQ(registry->EventHelper(u"OnClick").FindObserver(&button)->Count(), 1);
  button.Click();
  EXPECT_EQ(first.Variable(u"clicks").AsInteger(), 4);

  // Message is a part of the expected text, so names in front of it do not matter.
  struct Case {
    const char16_t* Statement;
    const char* Message;
  };
  const Case cases[] = {
      {u"Button1.OnClick := 'Nothing'", "Event handler must be a procedure"},
      {u"Button1.Name := 'x'", "is no event"},
      {u"Nobody.OnClick := 'Click'", "Unknown object 'Nobody'"},
      {u"procedure Open; begin x := 1;", "'end' expected"},
  };
  for (const auto& c : cases) {
    try {
      first.Run(c.Statement);
      // Unlike FAIL this does not leave the test, so the remaining cases still run.
      ADD_FAILURE() << rtl::StringToUtf8(c.Statement);
    } catch (const rtl::Exception& e) {
      EXPECT_NE(rtl::StringToUtf8(e.Message()).find(c.Message), std::string::npos)
          << rtl::StringToUtf8(c.Statement) << ": " << rtl::StringToUtf8(e.Message());
    }
  }
  first.Run(u"Button1.OnClick := 0");
  // The button had no handler before the scripts, so the last detachment leaves the event empty.
  EXPECT_FALSE(button.OnClick());
}

}  // namespace
