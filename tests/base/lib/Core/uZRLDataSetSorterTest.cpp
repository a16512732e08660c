/*
 * Checks the sorter base class through a stub whose accept flag decides what DoSortData returns.
 * Requests go in as one field or as a crate of fields, and the tests read back the remembered
 * items and the two counters. The counters run on within a test, so each expected number includes
 * the earlier requests.
 */
#include "base/lib/Core/uZRLDataSetSorter.h"

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/rtl/RtlStringList.h"

namespace {

using namespace zt;

// A sorter that accepts or refuses and counts its after-sort steps.
class TCountingSorter : public TZRLCustomFieldListDataSetSorter {
 public:
  TCountingSorter() : TZRLCustomFieldListDataSetSorter(nullptr) {}
  bool Accept = true;
  Integer Sorts = 0, AfterSorts = 0;
  rtl::TStringList Map;

 protected:
  bool DoSortData(IZRLFieldsSortCrate*) override {
    ++Sorts;
    return Accept;
  }
  void DoActualizeSortingInfo() override {}
  void DoAfterSort() override { ++AfterSorts; }
  rtl::TStrings* GetFieldList() override { return &Map; }
};

TEST(DataSetSorter, ASuccessfulSortKeepsACopyOfTheRequest) {
  IPtr<TCountingSorter> sorter(NewObject<TCountingSorter>());
  EXPECT_TRUE(sorter->SortByField(u"Name", dssDescending));
  ASSERT_EQ(sorter->GetSortingItemsCount(), 1);
  EXPECT_EQ(sorter->GetSortingItems(0)->GetName(), u"Name");
  EXPECT_EQ(sorter->GetSortingItems(0)->GetSortingType(), dssDescending);
  EXPECT_EQ(sorter->GetSortingItems(0)->GetTitle(), u"");

  IPtr<TZRLFieldsSortCrate> crate(NewObject<TZRLFieldsSortCrate>());
  crate->Add(u"A", dssAscending, u"Column A");
  crate->Add(u"B", dssDescending, u"");
  EXPECT_TRUE(sorter->SortData(crate.get()));
  // The crate grows after the sort, so a sorter that held the crate itself would report 3 items
  // below instead of 2.
  crate->Add(u"C", dssAscending, u"");
  EXPECT_EQ(sorter->GetSortingItemsCount(), 2);
  EXPECT_EQ(sorter->GetSortingItems(0)->GetTitle(), u"Column A");
  EXPECT_EQ(sorter->AfterSorts, 2);
  EXPECT_THROW(sorter->GetSortingItems(2), EListError);
}

TEST(DataSetSorter, RefusedEmptyAndMissingRequests) {
  IPtr<TCountingSorter> sorter(NewObject<TCountingSorter>());
  sorter->SortByField(u"Name", dssAscending);
  sorter->Accept = false;
  EXPECT_FALSE(sorter->SortByField(u"Other", dssAscending));
  // The refused request for Other leaves Name in place and runs no after-sort step.
  EXPECT_EQ(sorter->GetSortingItems(0)->GetName(), u"Name");
  EXPECT_EQ(sorter->AfterSorts, 1);
  IPtr<TZRLFieldsSortCrate> empty(NewObject<TZRLFieldsSortCrate>());
  // Taken after the refusal, so equality below shows that an empty crate is turned away before
  // DoSortData is reached.
  const Integer sorts = sorter->Sorts;
  EXPECT_FALSE(sorter->SortData(empty.get()));
  EXPECT_EQ(sorter->Sorts, sorts);
  try {
    sorter->SortData(nullptr);
    ADD_FAILURE();
  } catch (const EZRLDataSetSorterException& e) {
    EXPECT_EQ(e.Message(), u"Neboli odovzdané informácie potrebné na zotriedenie datasetu.");
  }
}

TEST(DataSetSorter, TheFieldMapTranslatesNamesForSortTexts) {
  IPtr<TCountingSorter> sorter(NewObject<TCountingSorter>());
  sorter->Map.Add(u"Firm_ID.Name=FirmName");
  IPtr<TZRLFieldsSortCrate> crate(NewObject<TZRLFieldsSortCrate>());
  EXPECT_EQ(sorter->GetSortFieldsText(crate.get()), u"");
  crate->Add(u"Name", dssAscending, u"");
  crate->Add(u"Firm_ID.Name", dssDescending, u"");
  // Name has no entry in the map and passes unchanged, while Firm_ID.Name becomes the value after
  // its equals sign.
  EXPECT_EQ(sorter->GetSortFieldsText(crate.get()), u"Name;FirmName;");
  EXPECT_TRUE(sorter->CanSortField(u"Firm_ID.Name"));
  // CanSortField wants an entry in the map, so it refuses a name that the sort text lets through.
  EXPECT_FALSE(sorter->CanSortField(u"Name"));
}

}  // namespace
