/*
 * Checks the handles through which code reports entering and leaving methods. A dummy handle
 * swallows the calls, while a live one passes them on to its controller, here a spy that writes
 * each call down as a line of text. The remaining tests cover a live handle without an owner and
 * NewMethodData, which pairs names with values and turns the values into text.
 */
#include "zt/profilere/uProfiler.h"

#include <gtest/gtest.h>

#include "ProfilerTestSupport.h"

namespace {

using namespace zt;
using namespace proftest;

// A controller that writes down what reaches it.
class TSpyController : public TInterfacedObject,
                       public virtual IZtProfilerOwner,
                       public virtual IZtProfilerACeController {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtProfilerOwner, IZtProfilerACeController)
  std::vector<std::string> Calls;
  // Changed by a test in mid-run to show that a handle asks its controller each time and does not
  // keep an earlier answer.
  bool Enabled = false;

  IPtr<IZtProfilerDataStore> GetDataStore() override { return nullptr; }
  void SetDataStore(IZtProfilerDataStore*) override {}
  bool GetEnabled() override { return Enabled; }
  void RegisterArea(IZtProfilerArea*) override {}
  IPtr<IZtProfilerArea> FindArea(StringView) override { return nullptr; }
  Int64 GetFrequency() override { return 1; }
  void SetFrequency(Int64) override {}
  // Answers 0, so the -1 in the recorded calls is clearly the handle's own counter value and not a
  // reading of this clock.
  Int64 GetPerformanceCounter() override { return 0; }
  void EnterProc(StringView area, StringView cls, StringView method, IZtMethodData* md,
                 Int64 counter) override {
    Record("enter", area, cls, method, md, counter);
  }
  void ExitProc(StringView area, StringView cls, StringView method, IZtMethodData* md,
                Int64 counter) override {
    Record("exit", area, cls, method, md, counter);
  }

 private:
  // Of the method data only its presence is noted, as a trailing "md"; the contents are not
  // compared.
  void Record(const char* what, StringView area, StringView cls, StringView method,
              IZtMethodData* md, Int64 counter) {
    Calls.push_back(std::string(what) + " " + StringToUtf8(area) + " " + StringToUtf8(cls) + " " +
                    StringToUtf8(method) + " " + std::to_string(counter) + (md ? " md" : ""));
  }
};

TEST(ProfilerHandle, DummyAcceptsEverythingAndAnswersNeutrally) {
  IPtr<IZtProfiler> dummy = NewObject<TZtDummyProfiler>(u"CPNT");
  dummy->EnterProc(u"TFoo", u"Load", nullptr);
  dummy->EnterProc(u"TFoo", 7, nullptr);
  dummy->ExitProc(u"TFoo", u"Load", nullptr);
  dummy->ExitProc(u"TFoo", 7, nullptr);
  EXPECT_FALSE(dummy->GetEnabled());
  EXPECT_EQ(dummy->GetArea(), u"CPNT");
  // Even valid names and values give no method data here, so a caller must be ready to pass null
  // on.
  EXPECT_FALSE(dummy->NewMethodData({u"Id"}, {1}));
  EXPECT_FALSE(dummy->GetOwner());
}

TEST(ProfilerHandle, LiveHandleForwardsAreaTextAndNumericMethodWithCounterMinusOne) {
  IPtr<TSpyController> spy = NewObject<TSpyController>();
  IPtr<IZtProfiler> handle = NewObject<TZtProfiler>(u"UI", spy.get());
  IPtr<IZtMethodData> md = handle->NewMethodData({u"Id"}, {1});
  handle->EnterProc(u"TForm", 7, nullptr);
  // The smallest 32-bit integer is written as a subtraction because the literal 2147483648 does
  // not fit that type. It must arrive as the text -2147483648.
  handle->ExitProc(u"TForm", -2147483647 - 1, md.get());
  handle->EnterProc(u"TForm", u"Show", md.get());
  handle->ExitProc(u"TForm", u"Show", nullptr);
  EXPECT_EQ(spy->Calls, (std::vector<std::string>{"enter UI TForm 7 -1",
                                                  "exit UI TForm -2147483648 -1 md",
                                                  "enter UI TForm Show -1 md",
                                                  "exit UI TForm Show -1"}));
  EXPECT_FALSE(handle->GetEnabled());
  spy->Enabled = true;
  EXPECT_TRUE(handle->GetEnabled());
  // The spy has two interface bases, whose addresses can differ, so each comparison casts it to
  // the interface that the handle returns.
  EXPECT_EQ(handle->GetOwner().get(), static_cast<IZtProfilerOwner*>(spy.get()));
  EXPECT_EQ(IntfCast<IZtProfilerInternals>(handle)->GetController().get(),
            static_cast<IZtProfilerACeController*>(spy.get()));
}

// A null owner is accepted when the handle is made. Entering, leaving and asking for the
// controller then raise EProfiler with one and the same text, while GetOwner gives null and
// GetArea still answers.
TEST(ProfilerHandle, LiveHandleWithoutOwnerRaisesOnEveryCall) {
  IPtr<IZtProfiler> handle = NewObject<TZtProfiler>(u"BO", nullptr);
  const std::string text = "Owner není přiřazen.";
  EXPECT_EQ(RaisedText<EProfiler>([&] { handle->EnterProc(u"C", u"M", nullptr); }), text);
  EXPECT_EQ(RaisedText<EProfiler>([&] { handle->ExitProc(u"C", 1, nullptr); }), text);
  EXPECT_EQ(RaisedText<EProfiler>([&] { IntfCast<IZtProfilerInternals>(handle)->GetController(); }),
            text);
  EXPECT_FALSE(handle->GetOwner());
  EXPECT_EQ(handle->GetArea(), u"BO");
}

TEST(ProfilerHandle, NewMethodDataTurnsEachKindIntoText) {
  IPtr<IZtProfiler> handle = NewObject<TZtProfiler>(u"BO", nullptr);
  // No names: nothing, whatever the values.
  EXPECT_FALSE(handle->NewMethodData({}, {1, 2}));

  // No owner is needed to build method data. Each pair becomes name=value followed by a line
  // break, the last one included, and true is written as 1.
  IPtr<IZtMethodData> md = handle->NewMethodData({u"Id", u"Visible"}, {42, true});
  ASSERT_TRUE(md);
  EXPECT_EQ(md->GetText(), u"Id=42\r\nVisible=1\r\n");

  const String text = u"abc";
  // The integers reach past 32 bits: 1 shifted left by 40 is 1099511627776, and the largest UInt64
  // must come out unsigned, not as -1. An empty string still counts as a value, hence seven
  // entries.
  md = handle->NewMethodData({u"i", u"big", u"neg", u"no", u"ch", u"s", u"empty"},
                             {-5, Int64(1) << 40, UInt64(18446744073709551615ull), false,
                              Char(u'x'), text, u""});
  ASSERT_TRUE(md);
  ASSERT_EQ(md->GetCount(), 7);
  const std::vector<std::u16string> values = {u"-5", u"1099511627776", u"18446744073709551615",
                                              u"0", u"x", u"abc", u""};
  for (Integer i = 0; i < 7; ++i) EXPECT_EQ(md->GetValue(i), values[size_t(i)]) << i;
  EXPECT_EQ(md->GetName(5), u"s");
}

TEST(ProfilerHandle, NewMethodDataRefusesUnsupportedKindsAndMissingValues) {
  IPtr<IZtProfiler> handle = NewObject<TZtProfiler>(u"BO", nullptr);
  // The assertion text is the platform's number of the kind.
  EXPECT_EQ(AssertText([&] { handle->NewMethodData({u"f"}, {1.5}); }), "3");
  // The pointer is refused for its kind, before its value could matter; the cast is there to
  // select that kind.
  EXPECT_EQ(AssertText([&] { handle->NewMethodData({u"p"}, {static_cast<const void*>(nullptr)}); }),
            "5");
  EXPECT_EQ(AssertText([&] { handle->NewMethodData({u"c"}, {rtl::Currency::FromInt(1)}); }), "12");
  // Two names with one value are refused, whereas values without any names simply give no data.
  EXPECT_NE(AssertText([&] { handle->NewMethodData({u"a", u"b"}, {1}); }), "<none>");
}

}  // namespace
