/*
 * Tests the base object model: reference-counted interfaces found by GUID, events bound to an
 * object and a method, exceptions that keep their class when cloned, and the GUID's text and byte
 * forms. Small interfaces and classes defined here serve as subjects, and a shared counter of
 * living objects shows whether references destroy them at the right moment.
 */
#include "platform/rtl/RtlInterface.h"

#include <gtest/gtest.h>

#include "platform/rtl/RtlEvents.h"
#include "platform/rtl/RtlUnicode.h"

namespace {

using namespace rtl;

// Inheritance from IInterface is virtual throughout, so a class that implements several interfaces
// still has a single IInterface part.
struct IFoo : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{11111111-2222-3333-4444-555555555555}");
  virtual int Foo() = 0;
};
struct IBar : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{AAAAAAAA-2222-3333-4444-555555555555}");
  virtual int Bar() = 0;
};
struct IBarEx : virtual IBar {
  static constexpr TGUID IID = TGUID::Parse("{BBBBBBBB-2222-3333-4444-555555555555}");
  virtual int BarEx() = 0;
};

// Raised by the constructors and lowered by the destructors of the classes below. A test that
// reads it sets it to 0 first and keeps its pointers in an inner block, so that they are released
// before the final check.
int gLive = 0;

class TFoo : public TInterfacedObject, public virtual IFoo {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IFoo)
  TFoo() { ++gLive; }
  ~TFoo() override { --gLive; }
  int Foo() override { return 1; }
};

class TFooBar : public TFoo, public virtual IBarEx {
 public:
  using inherited = TFoo;
  // Lists only the interfaces added at this level. IFoo is still found on a TFooBar, because the
  // lookup goes on to the parent class named first.
  ZT_INTERFACE_TABLE(inherited, IBarEx, IBar)
  int Bar() override { return 2; }
  int BarEx() override { return 3; }
};

// A reference taken and dropped inside the constructor must not destroy it.
class TSelfReferencing : public TInterfacedObject, public virtual IFoo {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IFoo)
  TSelfReferencing() {
    ++gLive;
    // The reference ends with the constructor, before NewObject has returned one to the caller. If
    // the count simply went from 0 to 1 and back to 0, this release would destroy the object while
    // it is being built.
    IPtr<IFoo> self(this);
  }
  ~TSelfReferencing() override { --gLive; }
  int Foo() override { return 7; }
};

TEST(RtlInterface, LifetimeFollowsReferences) {
  gLive = 0;
  {
    IPtr<IFoo> a = NewObject<TFoo>();
    EXPECT_EQ(gLive, 1);
    IPtr<IFoo> b = a;
    // Drops one of two references; b alone must keep the object alive.
    a = nullptr;
    EXPECT_EQ(gLive, 1);
    EXPECT_EQ(b->Foo(), 1);
  }
  EXPECT_EQ(gLive, 0);
  {
    IPtr<IFoo> s = NewObject<TSelfReferencing>();
    EXPECT_EQ(gLive, 1);
    EXPECT_EQ(s->Foo(), 7);
  }
  EXPECT_EQ(gLive, 0);
}

TEST(RtlInterface, QueryByGuidFollowsTheImplementingClass) {
  gLive = 0;
  {
    IPtr<IFoo> foo = NewObject<TFooBar>();
    IPtr<IBar> bar;
    // ASSERT and not EXPECT, because the next line would otherwise go through an empty pointer.
    ASSERT_TRUE(Supports(foo, bar));
    EXPECT_EQ(bar->Bar(), 2);
    IPtr<IBarEx> barEx;
    ASSERT_TRUE(Supports(bar, barEx));
    EXPECT_EQ(barEx->BarEx(), 3);
    IPtr<IFoo> back;
    ASSERT_TRUE(Supports(barEx, back));
    EXPECT_EQ(back->Foo(), 1);
    EXPECT_TRUE(Supports(foo.get(), IInterface::IID));
    EXPECT_TRUE(Supports(foo.get(), IBar::IID));

    IPtr<IFoo> plain = NewObject<TFoo>();
    // bar still refers to the first object here, so the check after this one proves that a failed
    // query clears its output.
    EXPECT_FALSE(Supports(plain, bar));
    EXPECT_FALSE(bar);
    EXPECT_FALSE(Supports(plain.get(), IBar::IID));
    EXPECT_THROW(IntfCast<IBar>(plain), EIntfCastError);
    EXPECT_EQ(IntfCast<IFoo>(barEx)->Foo(), 1);
  }
  EXPECT_EQ(gLive, 0);
}

TEST(RtlInterface, ClassNamesAreBare) {
  IPtr<IFoo> foo = NewObject<TFooBar>();
  // Names come without their namespace, although TFooBar sits in an unnamed one.
  EXPECT_EQ(dynamic_cast<TObject*>(foo.get())->ClassName(), u"TFooBar");
  EXPECT_EQ(EConvertError(u"x").ClassName(), u"EConvertError");
  EXPECT_EQ(TypeName<Integer>::Get(), u"Integer");
  EXPECT_EQ(TypeName<String>::Get(), u"string");
  EXPECT_EQ(TypeName<TGUID>::Get(), u"TGUID");
  EXPECT_EQ(TypeName<TFoo*>::Get(), u"TFoo");
}

// The handlers add 1 and 10, so the total tells which of them ran: 1 after OnA, then 11 after OnB.
struct TTarget : TObject {
  int calls = 0;
  TObject* last = nullptr;
  void OnA(TObject* s) {
    ++calls;
    last = s;
  }
  void OnB(TObject*) { calls += 10; }
};

TEST(RtlEvents, EqualWhenObjectAndMethodAreEqual) {
  TTarget t1, t2;
  TNotifyEvent a1 = MethodOf<&TTarget::OnA>(&t1);
  TNotifyEvent a1again = MethodOf<&TTarget::OnA>(&t1);
  TNotifyEvent b1 = MethodOf<&TTarget::OnB>(&t1);
  TNotifyEvent a2 = MethodOf<&TTarget::OnA>(&t2);
  EXPECT_TRUE(a1 == a1again);
  EXPECT_FALSE(a1 == b1);
  EXPECT_FALSE(a1 == a2);
  EXPECT_FALSE(TNotifyEvent() == a1);
  EXPECT_FALSE(bool(TNotifyEvent()));
  // The event calls t1, the object it was bound to; t2 is merely the sender passed along.
  a1(&t2);
  EXPECT_EQ(t1.calls, 1);
  EXPECT_EQ(t1.last, &t2);
  b1(nullptr);
  EXPECT_EQ(t1.calls, 11);
}

TEST(RtlException, CloneAndRaiseKeepTheClass) {
  EConvertError e(u"bad", 5);
  std::unique_ptr<Exception> copy = e.Clone();
  EXPECT_EQ(copy->ClassName(), u"EConvertError");
  EXPECT_EQ(copy->Message(), u"bad");
  EXPECT_EQ(copy->HelpContext(), 5);
  // The pointer's type is the base Exception, so a plain throw of *copy would cut the object down
  // to that. Raise throws the real class, which the handler type checks.
  EXPECT_THROW(copy->Raise(), EConvertError);
  EXPECT_STREQ(EConvertError(u"čaj").what(), "čaj");
}

TEST(RtlException, AssertionCarriesFileAndLine) {
  try {
    // The expected line number is computed in the handler as three lines above its own place,
    // which is this assertion. Adding or removing a line between the two breaks the test.
    ZT_ASSERT_MSG(1 == 2, u"broken");
    FAIL();
  } catch (const EAssertionFailed& e) {
    const int line = __LINE__ - 3;
    EXPECT_EQ(e.Message(), u"broken (RtlInterfaceTest.cpp, line " +
                               Utf8ToString(std::to_string(line)) + u")");
  }
  try {
    ZT_ASSERT(false);
    FAIL();
  } catch (const EAssertionFailed& e) {
    // rfind with position 0 tests for a prefix, so the line number can stay out of the
    // expectation.
    EXPECT_EQ(e.Message().rfind(u"Assertion failure (RtlInterfaceTest.cpp, line ", 0), 0u);
  }
}

TEST(RtlException, AcquireCurrentWrapsForeignExceptions) {
  try {
    throw std::runtime_error("boom");
  } catch (...) {
    // Has to run inside the handler, while there is a current exception. A standard exception
    // comes back wrapped with its text kept, while the library's own classes come back as
    // themselves.
    auto e = AcquireCurrentException();
    EXPECT_EQ(e->ClassName(), u"EExternalException");
    EXPECT_EQ(e->Message(), u"boom");
  }
  try {
    throw ERangeError(u"r");
  } catch (...) {
    auto e = AcquireCurrentException();
    EXPECT_EQ(e->ClassName(), u"ERangeError");
  }
}

TEST(RtlGuid, TextAndMemoryLayout) {
  constexpr TGUID g = TGUID::Parse("{CBE541FE-5F31-49DD-997F-7C1760A4B866}");
  static_assert(g.D1 == 0xCBE541FE);
  EXPECT_EQ(g.ToString(), u"{CBE541FE-5F31-49DD-997F-7C1760A4B866}");
  auto b = g.ToBytes();
  // The first three fields are stored low byte first, so CBE541FE becomes FE 41 E5 CB and 5F31
  // becomes 31 5F. The last eight bytes keep the order of the text.
  const Byte expected[16] = {0xFE, 0x41, 0xE5, 0xCB, 0x31, 0x5F, 0xDD, 0x49,
                             0x99, 0x7F, 0x7C, 0x17, 0x60, 0xA4, 0xB8, 0x66};
  EXPECT_EQ(0, std::memcmp(b.data(), expected, 16));
  EXPECT_EQ(TGUID::FromBytes(expected), g);
  TGUID parsed;
  EXPECT_TRUE(StringToGUID(u"{cbe541fe-5f31-49dd-997f-7c1760a4b866}", parsed));
  EXPECT_EQ(parsed, g);
  // parsed holds a valid GUID when the loop starts, so the first bad text also shows that failure
  // resets it to null. The others lack the braces, contain a G, or have a plus in place of a dash.
  for (const char16_t* bad : {u"", u"CBE541FE-5F31-49DD-997F-7C1760A4B866",
                              u"{CBE541FE-5F31-49DD-997F-7C1760A4B86G}",
                              u"{CBE541FE+5F31-49DD-997F-7C1760A4B866}"}) {
    EXPECT_FALSE(StringToGUID(bad, parsed)) << StringToUtf8(bad);
    EXPECT_TRUE(parsed.IsNull());
  }
}

}  // namespace
