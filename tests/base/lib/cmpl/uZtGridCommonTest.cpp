// What the DB grid and the multi grid share: the key modifiers, the cells
// and rows of their clipboard text, the data item of a bookmark, and the
// bracket around a selection change (its repaint and its end run also when
// the change fails).
#include "base/lib/cmpl/uZtGridCommon.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/rtl/RtlConvert.h"
#include "zt/zrl/iZRLBuffers.h"

namespace {

using namespace zt;

std::string GridCommonU8(rtl::StringView s) { return rtl::StringToUtf8(rtl::String(s)); }

TEST(ZtGridCommon, ClipboardCellsAndRows) {
  struct Case {
    const char16_t* In;
    const char* Trimmed;
    const char* Quoted;
  };
  const Case cases[] = {
      {u"", "", "\"\"\t"},
      {u"\t\t", "", "\"\t\t\"\t"},
      {u"a\tb\t\t", "a\tb", "\"a\tb\t\t\"\t"},
      {u"\ta", "\ta", "\"\ta\"\t"},
      {u"say \"hi\"", "say \"hi\"", "\"say \"\"hi\"\"\"\t"},
      {u"\"\"a", "\"\"a", "\"\"\"\"\"a\"\t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(GridCommonU8(c.In));
    EXPECT_EQ(GridCommonU8(ZtGridTrimTrailingTabs(c.In)), c.Trimmed);
    // Appended after what the row already holds.
    rtl::String row = u"x";
    ZtGridAppendQuotedCell(row, c.In);
    EXPECT_EQ(GridCommonU8(row), std::string("x") + c.Quoted);
  }
}

TEST(ZtGridCommon, KeyModifiersAndBookmarkItems) {
  const vcl::TShiftState all{vcl::ssShift, vcl::ssCtrl, vcl::ssAlt, vcl::ssLeft, vcl::ssRight, vcl::ssDouble};
  EXPECT_TRUE(ZtGridKeyShift(all) == (vcl::TShiftState{vcl::ssShift, vcl::ssCtrl, vcl::ssAlt}));
  EXPECT_TRUE(ZtGridKeyShift(vcl::TShiftState{vcl::ssLeft, vcl::ssMiddle}).Empty());

  // Only the address is read: any object stands in for an item.
  int object = 0;
  const vcl::TBookmark eight = ZRLBytes::PointerToBytes(&object);
  ASSERT_EQ(eight.size(), 8u);
  EXPECT_EQ(static_cast<void*>(ZtGridDataItemOf(eight)), static_cast<void*>(&object));
  for (size_t size : {0u, 4u, 9u, 16u})
    EXPECT_EQ(ZtGridDataItemOf(vcl::TBookmark(size, rtl::Byte(1))), nullptr) << size;
}

struct TGridCommonFakeGrid {
  std::vector<std::string> Calls;
  void BeginSelectedRowsChange() { Calls.push_back("begin"); }
  void EndSelectedRowsChange() { Calls.push_back("end"); }
};

TEST(ZtGridCommon, TheSelectionBracketRepaintsAndEndsAlsoOnFailure) {
  TGridCommonFakeGrid grid;
  const auto after = [&] { grid.Calls.push_back("after"); };
  ZtGridChangeSelection(grid, [&] { grid.Calls.push_back("change"); }, after);
  EXPECT_EQ(grid.Calls, (std::vector<std::string>{"begin", "change", "after", "end"}));

  grid.Calls.clear();
  EXPECT_THROW(ZtGridChangeSelection(
                   grid,
                   [&] {
                     grid.Calls.push_back("change");
                     throw std::runtime_error("refused");
                   },
                   after),
               std::runtime_error);
  EXPECT_EQ(grid.Calls, (std::vector<std::string>{"begin", "change", "after", "end"}));

  // Without a repaint the end still follows a failed change.
  grid.Calls.clear();
  EXPECT_THROW(ZtGridChangeSelection(grid,
                                     [&] {
                                       grid.Calls.push_back("change");
                                       throw std::runtime_error("refused");
                                     }),
               std::runtime_error);
  EXPECT_EQ(grid.Calls, (std::vector<std::string>{"begin", "change", "end"}));
}

}  // namespace
