/*
 * Checks the service that decides whether modal windows may be shown. Once obtained from the
 * context it is interactive and lets every window through; after SetToNonInteractive,
 * CheckCanShowWindow throws ECannotShowWindow. The text of that exception comes from the window's
 * own message object if one is passed, otherwise from a standard sentence with the window's name.
 * A separate flag suppresses messages, and the mode can be switched and read from different
 * threads.
 */
#include "zt/zrl/uInteractiveACe.h"

#include <gtest/gtest.h>

#include <thread>

#include "ContextServiceTestSupport.h"

namespace {

using namespace zt;
using cstest::ScopedContext;

// A window that names its own refusal.
class TOwnMessage : public TInterfacedObject, public virtual IZtCannotShowFormErrorMessage {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtCannotShowFormErrorMessage)
  String GetErrorMessage() override { return u"Formulár Platby sa nedá zobraziť"; }
};

// Turns the outcome into text: the exception's message on refusal, "(shown)" when the check
// returns normally.
String Refusal(IZtInteractiveACe* s, StringView window, IZtCannotShowFormErrorMessage* own) {
  try {
    s->CheckCanShowWindow(window, own);
  } catch (const ECannotShowWindow& e) {
    return e.Message();
  }
  return u"(shown)";
}

TEST(InteractiveMode, InteractiveFromTheFirstQueryNotBefore) {
  ScopedContext context;
  auto* object = NewObject<TZtInteractiveACe>();
  IPtr<IZtInteractiveACe> registered(static_cast<IZtInteractiveACe*>(object));
  // Creating the object is not enough: it reports interactive only after the query through the
  // context below.
  EXPECT_FALSE(registered->GetIsInteractive());
  context.Register<IZtInteractiveACe>(registered.get());
  const IPtr<IZtInteractiveACe> s = ContextQuery<IZtInteractiveACe>(context.get());
  EXPECT_TRUE(s->GetIsInteractive());
  IPtr<IZtCannotShowFormErrorMessage> own(static_cast<IZtCannotShowFormErrorMessage*>(NewObject<TOwnMessage>()));
  // While interactive, the window's own refusal text is not used.
  EXPECT_EQ(Refusal(s.get(), u"Faktúra", own.get()), u"(shown)");
}

TEST(InteractiveMode, NonInteractiveRefusesEveryWindow) {
  ScopedContext context;
  const IPtr<IZtInteractiveACe> s = context.Serve<TZtInteractiveACe, IZtInteractiveACe>();
  s->SetToNonInteractive();
  EXPECT_FALSE(s->GetIsInteractive());
  EXPECT_EQ(Refusal(s.get(), u"Potvrdenie Uložiť zmeny?", nullptr),
            u"Okno Potvrdenie Uložiť zmeny? nie je možné modálne zobraziť");
  // A window with its own text is refused with exactly that text.
  IPtr<IZtCannotShowFormErrorMessage> own(static_cast<IZtCannotShowFormErrorMessage*>(NewObject<TOwnMessage>()));
  // The name passed in does not appear in the result; the window's own text replaces the whole
  // sentence.
  EXPECT_EQ(Refusal(s.get(), u"Platby (TPaymentsForm)", own.get()), u"Formulár Platby sa nedá zobraziť");
  // Placeholders in the window name are not expanded again.
  EXPECT_EQ(Refusal(s.get(), u"100%s", nullptr), u"Okno 100%s nie je možné modálne zobraziť");
}

TEST(InteractiveMode, SuppressMessagesIsAFlagOfItsOwn) {
  ScopedContext context;
  const IPtr<IZtInteractiveACe> s = context.Serve<TZtInteractiveACe, IZtInteractiveACe>();
  EXPECT_FALSE(s->GetSuppressMessages());
  s->SetSuppressMessages(true);
  EXPECT_TRUE(s->GetSuppressMessages());
  EXPECT_TRUE(s->GetIsInteractive());
  // Going non-interactive and then clearing the other flag must not bring interactive mode back.
  s->SetToNonInteractive();
  s->SetSuppressMessages(false);
  EXPECT_FALSE(s->GetIsInteractive());
}

TEST(InteractiveMode, ASwitchMadeByOneThreadIsSeenByTheOthersAndNeedsNoLock) {
  ScopedContext context;
  const IPtr<IZtInteractiveACe> s = context.Serve<TZtInteractiveACe, IZtInteractiveACe>();
  // The service's lock held elsewhere does not stop the flags.
  s->Lock();
  // This thread holds the lock until the join returns, so a setter that waited for the lock would
  // hang the test here.
  std::thread([&] { s->SetToNonInteractive(); }).join();
  s->Unlock();
  // Starts as true, so false can only come from the other thread's read.
  bool seen = true;
  std::thread([&] { seen = s->GetIsInteractive(); }).join();
  EXPECT_FALSE(seen);
}

}  // namespace
