/*
 * Checks how the string list searches with a caller's comparer and how it words an index error.
 * The search runs over one sorted list with varying comparers and duplicate policies.
 */
#include "zt/zrl/uZRLStringList.h"

#include <gtest/gtest.h>

#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlLocale.h"
#include "platform/rtl/RtlUnicode.h"

namespace {

using namespace zt;

TEST(ZRLStringList, FindComparerUsesTheComparerAndTheListsPolicy) {
  TZRLStringList l;
  l.SetCaseSensitive(true);
  // Set before the adding, so that the second "b" is kept.
  l.SetDuplicates(dupAccept);
  l.SetSorted(true);
  for (const char16_t* s : {u"b", u"B", u"a", u"e", u"b", u"A", u"c", u"d"}) l.Add(s);  // a A b b B c d e
  auto exact = MakeComparer<String>([](const String& x, const String& y) { return AnsiCompareStr(x, y); });
  auto blind = MakeComparer<String>([](const String& x, const String& y) { return AnsiCompareText(x, y); });
  const struct {
    // Not owned; exact and blind above keep the comparers alive.
    IComparer<String>* comparer;
    TDuplicates policy;
    const char16_t* s;
    bool found;
    Integer index;
  } cases[] = {
      {exact.get(), dupAccept, u"b", true, 2},   // the first of two exact matches
      {exact.get(), dupAccept, u"B", true, 4},   // only the exact string
      {blind.get(), dupAccept, u"B", true, 2},   // the comparer decides what is equal
      {exact.get(), dupIgnore, u"b", true, 3},   // without dupAccept: where the search met one
      {exact.get(), dupAccept, u"bb", false, 5},
      {exact.get(), dupAccept, u"", false, 0},
      {exact.get(), dupAccept, u"f", false, 8},
  };
  for (const auto& c : cases) {
    // Changes the search only, as both "b" items are already stored. A binary search over 0..7
    // first tries index 3, which is the second "b".
    l.SetDuplicates(c.policy);
    Integer index = -1;
    EXPECT_EQ(l.FindComparer(c.s, index, c.comparer), c.found) << StringToUtf8(c.s);
    // When nothing is found, the index is where the string would be inserted: "bb" belongs at 5,
    // before "c".
    EXPECT_EQ(index, c.index) << StringToUtf8(c.s);
  }
  Integer index = 0;
  EXPECT_THROW(l.FindComparer(u"a", index, nullptr), EAssertionFailed);
}

TEST(ZRLStringList, ErrorsNameTheFrameworkClass) {
  TZRLStringList l;
  l.Add(u"x");
  try {
    l.Get(1);
    ADD_FAILURE() << "no error";
  } catch (const EStringListError& e) {
    // One item gives the range 0..0, so index 1 is just past the end.
    EXPECT_EQ(e.Message(), u"List index out of bounds (1).  TZRLStringList object range is 0..0");
  }
  EXPECT_EQ(IComparerString::IID, TGUID::Parse("{85182EDE-23E5-4F7F-BF32-FBF964248A15}"));
}

}  // namespace
