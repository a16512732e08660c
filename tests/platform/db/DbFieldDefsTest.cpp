/*
 * Checks that field definitions are copied whole from one data set to another, children included,
 * and that fields opened from the copy carry the same attributes.
 */
#include "platform/db/DbFieldDefs.h"

#include <gtest/gtest.h>

#include "platform/db/DbTestSupport.h"

namespace vcltest {
namespace {

TEST(DbFieldDefs, CopiesAndDeletions) {
  TRefDataSet a;
  a.FieldDefs()->Add(u"ID", ftInteger, 0, true);
  TFieldDef* n = a.FieldDefs()->Add(u"N", ftBCD, 2);
  n->SetPrecision(10);
  a.FieldDefs()->Add(u"ADDR", ftADT)->ChildDefs()->Add(u"CITY", ftWideString, 20);
  TRefDataSet b;
  b.FieldDefs()->Add(u"OLD", ftInteger);
  b.FieldDefs()->Assign(a.FieldDefs());
  ASSERT_EQ(b.FieldDefs()->Count(), 3);
  EXPECT_TRUE(b.FieldDefs()->Items(0)->Required());
  EXPECT_EQ(b.FieldDefs()->Items(1)->Precision(), 10);
  EXPECT_EQ(b.FieldDefs()->Items(1)->Size(), 2);
  // The list is flat, children after their parent: ID, N, ADDR, ADDR.CITY, so CITY is index 3;
  // deleting ADDR takes it along and leaves two.
  EXPECT_EQ(b.FieldDefList()->Strings(3), u"ADDR.CITY");
  b.FieldDefs()->Delete(2);
  EXPECT_EQ(b.FieldDefList()->Count(), 2);
  EXPECT_THROW(b.FieldDefs()->Delete(5), rtl::EListError);
  b.Open();
  EXPECT_EQ(static_cast<TBCDField*>(b.FieldByName(u"N"))->Precision(), 10);
  EXPECT_TRUE(b.FieldByName(u"ID")->Required());
}

}  // namespace
}  // namespace vcltest
