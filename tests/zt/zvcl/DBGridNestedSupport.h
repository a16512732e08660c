// Orders with their items as nested records: what the data-aware grid's
// popup grid shows, for the headless and the X11 tests.
#pragma once

#include "platform/db/DbFields.h"
#include "platform/db/RefDataSet.h"
#include "platform/rtl/RtlConvert.h"

namespace vcltest {

// Orders (NO, CUSTOMER, ITEMS) whose ITEMS field is a nested data-set
// field over Items (ITEM, QTY); orders 1 "Kováč" and 2 "Horváth", items
// "Skrutka 1" .. "Skrutka <itemCount>" with quantities 10, 20, ...; both
// open, first record. `itemWidth`: the size of ITEM (a wide one makes wide
// columns).
struct TNestedOrders {
  TRefDataSet Items;
  TRefDataSet Orders;
  vcl::TDataSetField* ItemsField = nullptr;
  explicit TNestedOrders(Integer itemCount = 4, Integer itemWidth = 12) {
    Items.FieldDefs()->Add(u"ITEM", ftWideString, itemWidth);
    Items.FieldDefs()->Add(u"QTY", ftInteger);
    Items.Open();
    for (Integer i = 1; i <= itemCount; ++i)
      Items.AppendRecord({Variant(u"Skrutka " + rtl::IntToStr(i)), Variant(i * 10)});
    Items.First();
    auto* no = rtl::NewObject<vcl::TIntegerField>(&Orders);
    no->SetFieldName(u"NO");
    no->SetDataSet(&Orders);
    auto* customer = rtl::NewObject<vcl::TWideStringField>(&Orders);
    customer->SetFieldName(u"CUSTOMER");
    customer->SetSize(20);
    customer->SetDataSet(&Orders);
    ItemsField = rtl::NewObject<vcl::TDataSetField>(&Orders);
    ItemsField->SetFieldName(u"ITEMS");
    ItemsField->SetDataSet(&Orders);
    ItemsField->SetNestedDataSet(&Items);
    Orders.Open();
    Orders.AppendRecord({Variant(1), Variant(u"Kováč")});
    Orders.AppendRecord({Variant(2), Variant(u"Horváth")});
    Orders.First();
  }
};

}  // namespace vcltest
