// The no-op column-layout manager: neutral answers, layouts made once and
// kept, lists that stay empty.
#include "base/lib/cmpl/oDummyGridColumnsManager.h"

#include <gtest/gtest.h>

#include "platform/rtl/RtlInterface.h"

namespace {

using namespace zt;

TEST(ZtDummyGridColumnsManager, AnswersNeutrallyAndKeepsItsLayouts) {
  IPtr<IZtGridManager> m(static_cast<IZtGridManager*>(rtl::NewObject<TZtDummyGridColumnsManager>()));
  EXPECT_TRUE(m->IsDummy());
  EXPECT_FALSE(m->GetSupportsEdit());
  EXPECT_FALSE(m->GetDisableActiveLayoutChange());
  EXPECT_EQ(m->GetColumnCount(), 0);
  EXPECT_EQ(m->IndexOfColumn(u"CISLO"), -1);
  EXPECT_FALSE(m->GetActiveLayout());
  EXPECT_FALSE(m->GetLayoutStorage());
  EXPECT_EQ(m->GetGridID(), TGUID{});
  EXPECT_NE(IntfCast<IZtDisposable>(m).get(), nullptr) << "the grid disposes its manager";

  // Three kept layouts, each made once, none the same as another.
  const IPtr<IZtGridLayout> close = m->GetCloseLayout(), factory = m->GetFactoryLayout(),
                            unsaved = m->GetUnsavedColumnsLayout();
  ASSERT_TRUE(close && factory && unsaved);
  EXPECT_EQ(m->GetCloseLayout().get(), close.get());
  EXPECT_NE(close.get(), factory.get());
  EXPECT_NE(factory.get(), unsaved.get());
  EXPECT_EQ(close->GetName(), u"");
  EXPECT_FALSE(close->GetGlobal());
  EXPECT_FALSE(close->New()) << "a no-op layout makes no items";
  EXPECT_EQ(close->IndexOf(u"X"), -1);

  // Two lists, each stable, each empty; New does not add.
  const IPtr<IZtGridLayouts> layouts = m->GetLayouts(), volatileLayouts = m->GetVolatileLayouts();
  EXPECT_EQ(m->GetLayouts().get(), layouts.get());
  EXPECT_EQ(m->GetVolatileLayouts().get(), volatileLayouts.get());
  EXPECT_NE(layouts.get(), volatileLayouts.get());
  const IPtr<IZtGridLayout> a = layouts->New(), b = layouts->New();
  ASSERT_TRUE(a && b);
  EXPECT_NE(a.get(), b.get());
  EXPECT_EQ(layouts->Add(a.get()), -1);
  EXPECT_EQ(layouts->GetCount(), 0);
  EXPECT_EQ(layouts->IndexOf(u"Spolu", true), -1);
  EXPECT_FALSE(layouts->GetDefaultLayout());
}

}  // namespace
