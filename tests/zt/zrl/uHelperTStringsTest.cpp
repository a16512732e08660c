/*
 * Checks TStringsHelper, which wraps a TStringList and keeps an integer beside each string in the
 * list's object slots. The helper works on the list it is given, so the tests look at results
 * through either of the two. Covered are adding, inserting and finding integers, adding whole
 * arrays, and looking up a name by its value in name=value lines.
 */
#include "zt/zrl/uHelperTStrings.h"

#include <gtest/gtest.h>

#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlUnicode.h"

namespace {

using namespace zt;

// Counts change events, so a test can tell one grouped update from several, or from none.
class TStringsChangeCounter : public TObject {
 public:
  void Changed(TObject*) { ++changes; }
  int changes = 0;
};

TEST(StringsHelper, IntegersLiveInTheObjectSlots) {
  TStringList l;
  TStringsHelper h(l);
  EXPECT_EQ(h.AddInteger(u"a", -7), 0);
  EXPECT_EQ(h.AddInteger(u"b", 2000000000), 1);
  // Inserting at 0 moves a and b up, so the integers become 5, -7, 2000000000 before c is added.
  h.InsertInteger(0, u"z", 5);
  h.AddInteger(u"c", -7);
  EXPECT_EQ(h.ToIntegerArray(), (std::vector<Integer>{5, -7, 2000000000, -7}));
  EXPECT_EQ(h.Integers(1), -7);  // a negative value comes back unchanged
  EXPECT_EQ(h.IndexOfInteger(-7), 1);  // the first of two
  EXPECT_EQ(h.IndexOfInteger(3), -1);
  h.SetIntegers(0, 3);
  EXPECT_EQ(h.IndexOfInteger(3), 0);
  // Four entries take indexes 0 to 3, so 4 is the first one out of range.
  EXPECT_THROW(h.GetIntegers(4), EStringListError);
}

TEST(StringsHelper, AddStringsChecksTheLengthsFirst) {
  TStringList l;
  TStringsChangeCounter counter;
  l.SetOnChange(MethodOf<&TStringsChangeCounter::Changed>(&counter));
  TStringsHelper h(l);
  try {
    // Two strings against one integer: the error must come before the first Add, leaving the list
    // empty and no event raised.
    h.AddStrings({u"a", u"b"}, {1});
    ADD_FAILURE() << "no error";
  } catch (const EArgumentOutOfRangeException& e) {
    EXPECT_EQ(e.Message(), u"Length of Strings and Integers arrays must be equal");
  }
  EXPECT_EQ(l.Count(), 0);
  EXPECT_EQ(counter.changes, 0);
  h.AddStrings({}, {});
  EXPECT_EQ(l.Count(), 0);
  // Starts the count afresh, so only the next call is measured.
  counter.changes = 0;
  h.AddStrings({u"x", u"y"}, {1, 2});
  EXPECT_EQ(counter.changes, 1);  // one bracket
  EXPECT_EQ(h.ToIntegerArray(), (std::vector<Integer>{1, 2}));
}

// AddStrings adds through the virtual AddInteger.
class TDoublingHelper : public TStringsHelper {
 public:
  using TStringsHelper::TStringsHelper;
  // Doubles the value, so a stored 42 for a given 21 proves that AddStrings called this override.
  Integer AddInteger(const String& s, Integer value) override {
    return TStringsHelper::AddInteger(s, value * 2);
  }
};

TEST(StringsHelper, AddStringsGoesThroughAddInteger) {
  TStringList l;
  TDoublingHelper h(l);
  h.AddStrings({u"x"}, {21});
  EXPECT_EQ(h.Integers(0), 42);
}

TEST(StringsHelper, GetNameFromValue) {
  TStringList l;
  // Includes a repeated value, a line without a separator and a line whose name is empty.
  l.SetText(u"first=1\r\nsecond=1\r\nthird=X\r\nnovalue\r\n=2");
  TStringsHelper h(l);
  const struct {
    const char16_t* value;
    const char16_t* name;
  } cases[] = {
      {u"1", u"first"},  // the first of two
      {u"X", u"third"},
      {u"x", u""},       // exact case
      {u"2", u""},       // an empty name
      {u"3", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(h.GetNameFromValue(String(c.value)), c.name) << StringToUtf8(c.value);
  // The integer overload searches for the number as text, so 1 finds the same line as "1".
  EXPECT_EQ(h.GetNameFromValue(1), u"first");
  EXPECT_EQ(h.GetNameFromValue(-1), u"");
}

}  // namespace
