// The functional toolkit: optional values, vectors and their all/any,
// lazily computed values, references, and the debounced procedure.
#include <gtest/gtest.h>

#include <vector>

#include "platform/rtl/RtlConsts.h"
#include "zt/zrl/Core.Types.h"

namespace {

using namespace zt;

TEST(CoreTypes, MaybeJustAndNothing) {
  const TMaybe<Integer> nothing = Maybe::Nothing<Integer>();
  EXPECT_TRUE(nothing.GetIsNothing());
  EXPECT_FALSE(nothing.GetIsJust());
  EXPECT_EQ(nothing.fValue, 0);
  EXPECT_EQ(Maybe::Nothing<String>().fValue, u"");

  const TMaybe<String> just = Maybe::Just(String(u"x"));
  EXPECT_TRUE(just.GetIsJust());
  EXPECT_EQ(just.GetValue(), u"x");
  // The constructor keeps the value also for nothing.
  const TMaybe<Integer> kept = TMaybe<Integer>::Create(true, 5);
  EXPECT_TRUE(kept.GetIsNothing());
  EXPECT_EQ(kept.fValue, 5);
}

TEST(CoreTypes, VecAllAndAny) {
  struct Case {
    std::vector<bool> Items;
    bool All, Any;
  };
  const Case cases[] = {
      {{}, true, false},  // the empty vector
      {{true}, true, true},
      {{false}, false, false},
      {{true, false, true}, false, true},
      {{false, false, true}, false, true},
  };
  for (const auto& c : cases) {
    const auto vec = TVec<bool>::FromArray(std::vector<bool>(c.Items));
    EXPECT_EQ(Vec::All(vec), c.All) << c.Items.size();
    EXPECT_EQ(Vec::Any(vec), c.Any) << c.Items.size();
  }
}

TEST(CoreTypes, AllAndAnyStopAtTheDecidingItem) {
  const auto vec = TVec<Integer>::FromArray({1, 2, 3, 4});
  std::vector<Integer> seen;
  EXPECT_FALSE(Vec::AllOf(vec, [&](Integer i) {
    seen.push_back(i);
    return i < 2;
  }));
  EXPECT_EQ(seen, (std::vector<Integer>{1, 2}));
  seen.clear();
  EXPECT_TRUE(Vec::AnyOf(vec, [&](Integer i) {
    seen.push_back(i);
    return i == 3;
  }));
  EXPECT_EQ(seen, (std::vector<Integer>{1, 2, 3}));
}

TEST(CoreTypes, VecItemsAndEnumerator) {
  EXPECT_FALSE(TVec<Integer>().GetEnumerator()->MoveNext());  // no item at all
  EXPECT_FALSE(TVec<Integer>::FromArray(std::vector<Integer>{}).GetEnumerator()->MoveNext());

  std::vector<Integer> source{10, 20};
  const auto vec = TVec<Integer>::FromArray(std::span<const Integer>(source));
  source[0] = 99;  // FromArray copied
  EXPECT_EQ(vec.GetCount(), 2);
  EXPECT_EQ(vec.GetItem(0), 10);
  EXPECT_THROW(vec.GetItem(2), ERangeError);
  EXPECT_THROW(vec.GetItem(-1), ERangeError);

  auto e = vec.GetEnumerator();
  ASSERT_TRUE(e->MoveNext());
  EXPECT_EQ(e->Current(), 10);
  ASSERT_TRUE(e->MoveNext());
  EXPECT_EQ(e->Current(), 20);
  EXPECT_FALSE(e->MoveNext());
  EXPECT_EQ(e->Current(), 20);  // stays on the last item
}

TEST(CoreTypes, ThunkComputesOnceAndRetriesAfterAFailure) {
  Integer calls = 0;
  bool fail = true;
  TThunk<Integer> thunk = Thunk::Make<Integer>(TFuncRef<Integer>([&]() -> Integer {
    ++calls;
    if (fail) throw EArgumentException(u"not yet");
    return 42;
  }));
  EXPECT_THROW(thunk.GetValue(), EArgumentException);
  EXPECT_FALSE(thunk.GetIsEvaluated());
  fail = false;
  EXPECT_EQ(thunk.GetValue(), 42);
  EXPECT_EQ(thunk.GetValue(), 42);
  EXPECT_EQ(calls, 2);
}

TEST(CoreTypes, ReferencesShareTheirStateAndRefuseToRunEmpty) {
  Integer count = 0;
  TProcRef<> a([&count, n = 0]() mutable { count = ++n; });
  TProcRef<> b = a;
  a();
  b();
  EXPECT_EQ(count, 2);  // one callable, one captured counter
  EXPECT_THROW(TProcRef<>()(), EArgumentNilException);
  EXPECT_THROW(TFuncRef<Integer>()(), EArgumentNilException);
  EXPECT_EQ((TFuncRef<Integer, Integer>([](const Integer& x) { return x * 2; })(21)), 42);
  EXPECT_TRUE(TVoid{} == TVoid{});
  EXPECT_FALSE(TVoid{} < TVoid{});
  EXPECT_EQ(Pair::Create(1, String(u"a")), (TPair<Integer, String>(1, u"a")));
}

// A debounced procedure on a hand-driven 32-bit clock.
struct DebounceFixture : ::testing::Test {
  Cardinal Now = 5000;
  Integer Calls = 0;
  TProcRef<> Make(Integer interval) {
    return Func::Debounce(TProcRef<>([this] { ++Calls; }), interval, [this] { return Now; });
  }
};

TEST_F(DebounceFixture, DropsCallsWithinTheIntervalOfCreation) {
  auto debounced = Make(1000);
  debounced();
  Now += 999;
  debounced();
  EXPECT_EQ(Calls, 0);  // dropped, not queued
  Now += 1;             // 1000 ms after the creation
  debounced();
  EXPECT_EQ(Calls, 1);
}

TEST_F(DebounceFixture, CountsFromTheEndOfTheLastPerformedCall) {
  Integer calls = 0;
  auto debounced = Func::Debounce(TProcRef<>([&] {
                                    ++calls;
                                    Now += 300;  // the call itself takes 300 ms
                                  }),
                                  1000, [this] { return Now; });
  Now += 1000;
  debounced();  // runs from 6000 to 6300
  EXPECT_EQ(calls, 1);
  Now = 7200;  // 1200 after the start, 900 after the end
  debounced();
  EXPECT_EQ(calls, 1);
  Now = 7300;
  debounced();
  EXPECT_EQ(calls, 2);
}

TEST_F(DebounceFixture, AWrappedTickCountLetsTheCallThrough) {
  Now = 0xFFFFFF00u;
  auto debounced = Make(1000);
  Now = 0x10;  // wrapped: 0x110 ms later, but below the stamp
  debounced();
  EXPECT_EQ(Calls, 1);
}

TEST_F(DebounceFixture, AFailingCallKeepsTheOldStamp) {
  Integer tries = 0;
  auto debounced = Func::Debounce(TProcRef<>([&] {
                                    if (++tries == 1) throw EArgumentException(u"x");
                                  }),
                                  100, [this] { return Now; });
  Now += 100;
  EXPECT_THROW(debounced(), EArgumentException);
  debounced();  // still 100 ms after the creation
  EXPECT_EQ(tries, 2);
}

}  // namespace
