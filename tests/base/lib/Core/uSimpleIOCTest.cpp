/*
 * Checks a container that maps type names to factory functions. Each test builds its own
 * container, registers factories and, where it matters which registration answered, reads back a
 * number the factory stamped into the object. The tests cover name matching, the order of argument
 * checks, temporary replacement with restore, and errors thrown by a factory.
 */
#include "base/lib/Core/uSimpleIOC.h"

#include <gtest/gtest.h>

namespace {

using namespace zt;

struct IThing : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{0C6A0A6E-6A44-4C8F-9A55-0000000000AA}");
  virtual int Kind() = 0;
};

class TThing : public TInterfacedObject, public virtual IThing {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IThing)
  explicit TThing(int kind) : fKind(kind) {}
  int Kind() override { return fKind; }

 private:
  int fKind;
};

// The captured kind marks the objects of one registration, and each call builds a new one.
TIOCFunc Factory(int kind) {
  return [kind] { return IPtr<IInterface>(static_cast<IThing*>(NewObject<TThing>(kind))); };
}

int KindOf(IZtSimpleIOC* ioc, const String& name) { return ioc->NewAs<IThing>(name)->Kind(); }

TEST(SimpleIOC, NamesIgnoreCaseAndEveryNewIsFresh) {
  auto ioc = ZtNewSimpleIOC();
  ioc->RegisterType(u"ShowRoll", Factory(1));
  try {
    ioc->RegisterType(u"SHOWROLL", Factory(2));
    FAIL();
  } catch (const ESimpleIOC_AlreadyRegistered& e) {
    EXPECT_EQ(e.Message(), u"Druhá registrácia triedy SHOWROLL!");
  }
  EXPECT_EQ(KindOf(ioc.get(), u"showroll"), 1);
  // Both temporaries live until the whole expression ends, so the second object cannot reuse the
  // first one's address.
  EXPECT_NE(ioc->New(u"ShowRoll").get(), ioc->New(u"ShowRoll").get());
}

TEST(SimpleIOC, ArgumentErrorsAndTheirOrder) {
  auto ioc = ZtNewSimpleIOC();
  try {
    // Asking for an empty name is an ordinary miss; the message shows two blanks where the name
    // would stand.
    ioc->New(u"");
    FAIL();
  } catch (const ESimpleIOC_HaveNotBeenRegistered& e) {
    EXPECT_EQ(e.Message(), u"Trieda  nebola registrovaná!");
  }
  try {
    ioc->RegisterType(u"", nullptr);  // the empty name is reported first
    FAIL();
  } catch (const ESimpleIOC_EmptyTypeName& e) {
    EXPECT_EQ(e.Message(), u"Názov musí byť vyplnený!");
  }
  try {
    ioc->RegisterType(u"X", nullptr);
    FAIL();
  } catch (const ESimpleIOC_NilProc& e) {
    EXPECT_EQ(e.Message(), u"Prečo pre typ X musí byť odovzdaná!");
  }
}

TEST(SimpleIOC, ExchangeAndRestore) {
  auto ioc = ZtNewSimpleIOC();
  ioc->RegisterType(u"A", Factory(1));
  ioc->Exchange(u"A", Factory(2));
  EXPECT_EQ(KindOf(ioc.get(), u"A"), 2);
  // A second exchange does not become the restore point: after 1, 2, 3 RestoreAll goes back to 1.
  ioc->Exchange(u"A", Factory(3));
  EXPECT_EQ(KindOf(ioc.get(), u"A"), 3);
  EXPECT_THROW(ioc->Exchange(u"A", nullptr), ESimpleIOC_NilProc);
  EXPECT_EQ(KindOf(ioc.get(), u"A"), 3);
  EXPECT_THROW(ioc->RegisterType(u"a", Factory(9)), ESimpleIOC_AlreadyRegistered);
  EXPECT_EQ(KindOf(ioc.get(), u"A"), 3);  // a refused duplicate leaves the exchange
  ioc->Exchange(u"B", Factory(4));  // unknown: registered for good
  ioc->RestoreAll();
  EXPECT_EQ(KindOf(ioc.get(), u"A"), 1);
  EXPECT_EQ(KindOf(ioc.get(), u"B"), 4);
}

TEST(SimpleIOC, FactoryErrorsPassUnchanged) {
  auto ioc = ZtNewSimpleIOC();
  ioc->RegisterType(u"Bad", []() -> IPtr<IInterface> { throw EConvertError(u"boom"); });
  EXPECT_THROW(ioc->New(u"Bad"), EConvertError);
}

}  // namespace
