// Small helpers shared by the data-access tests: a reference data set with
// a fixed structure, a data link that records what it hears, and an event
// log for the data-set events.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/db/DbDataLinks.h"
#include "platform/db/RefDataSet.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlUnicode.h"

namespace vcltest {

// ID (Integer), NAME (WideString 30), AMOUNT (Float), open, with `count`
// records ID i, NAME "Name i", AMOUNT i * 1.5 for i = 1 .. count.
inline std::unique_ptr<TRefDataSet> MakeNumbered(Integer count) {
  auto ds = std::make_unique<TRefDataSet>();
  ds->FieldDefs()->Add(u"ID", ftInteger);
  ds->FieldDefs()->Add(u"NAME", ftWideString, 30);
  ds->FieldDefs()->Add(u"AMOUNT", ftFloat);
  ds->Open();
  for (Integer i = 1; i <= count; ++i)
    ds->AppendRecord({Variant(i), Variant(u"Name " + rtl::IntToStr(i)), Variant(i * 1.5)});
  ds->First();
  return ds;
}

// Orders (NO, CITY_ID) with a lookup field CITY that shows the NAME of
// the city whose ID is CITY_ID: cities 10 Bratislava, 20 Košice,
// 30 Žilina; orders 1 in city 20 and 2 in city 10; both open, first record.
struct TLookupOrders {
  TRefDataSet Cities;
  TRefDataSet Orders;
  TField* CityId = nullptr;
  TField* City = nullptr;
  TLookupOrders() {
    Cities.FieldDefs()->Add(u"ID", ftInteger);
    Cities.FieldDefs()->Add(u"NAME", ftWideString, 20);
    Cities.Open();
    Cities.AppendRecord({Variant(10), Variant(u"Bratislava")});
    Cities.AppendRecord({Variant(20), Variant(u"Košice")});
    Cities.AppendRecord({Variant(30), Variant(u"Žilina")});
    Cities.First();
    auto* no = rtl::NewObject<TIntegerField>(&Orders);
    no->SetFieldName(u"NO");
    no->SetDataSet(&Orders);
    auto* key = rtl::NewObject<TIntegerField>(&Orders);
    key->SetFieldName(u"CITY_ID");
    key->SetDataSet(&Orders);
    auto* city = rtl::NewObject<TWideStringField>(&Orders);
    city->SetFieldName(u"CITY");
    city->SetSize(20);
    city->SetFieldKind(fkLookup);
    city->SetDataSet(&Orders);
    city->SetLookupDataSet(&Cities);
    city->SetKeyFields(u"CITY_ID");
    city->SetLookupKeyFields(u"ID");
    city->SetLookupResultField(u"NAME");
    Orders.Open();
    Orders.AppendRecord({Variant(1), Variant(20)});
    Orders.AppendRecord({Variant(2), Variant(10)});
    Orders.First();
    CityId = key;
    City = city;
  }
};

// A data link that writes every notification into a log:
// "active", "changed", "scrolled N", "record", "record NAME", "editing",
// "layout", "update".
class TRecordingLink : public TDataLink {
 public:
  std::vector<std::string> Log;
  using TDataLink::FirstRecord;

 protected:
  void ActiveChanged() override { Log.push_back(Active() ? "active" : "inactive"); }
  void DataSetChanged() override { Log.push_back("changed"); }
  void DataSetScrolled(Integer distance) override {
    Log.push_back("scrolled " + std::to_string(distance));
  }
  void RecordChanged(TField* field) override {
    Log.push_back(field ? "record " + rtl::StringToUtf8(field->FieldName()) : "record");
  }
  void EditingChanged() override { Log.push_back(Editing() ? "editing" : "not editing"); }
  void LayoutChanged() override { Log.push_back("layout"); }
  void UpdateData() override { Log.push_back("update"); }
};

// Records the data-set events by name ("BeforeOpen", ...).
class TEventLog : public rtl::TObject {
 public:
  std::vector<std::string> Log;

  void Attach(TDataSet* ds) {
    ds->BeforeOpen = rtl::MethodOf<&TEventLog::BeforeOpen>(this);
    ds->AfterOpen = rtl::MethodOf<&TEventLog::AfterOpen>(this);
    ds->BeforeClose = rtl::MethodOf<&TEventLog::BeforeClose>(this);
    ds->AfterClose = rtl::MethodOf<&TEventLog::AfterClose>(this);
    ds->BeforeInsert = rtl::MethodOf<&TEventLog::BeforeInsert>(this);
    ds->AfterInsert = rtl::MethodOf<&TEventLog::AfterInsert>(this);
    ds->BeforeEdit = rtl::MethodOf<&TEventLog::BeforeEdit>(this);
    ds->AfterEdit = rtl::MethodOf<&TEventLog::AfterEdit>(this);
    ds->BeforePost = rtl::MethodOf<&TEventLog::BeforePost>(this);
    ds->AfterPost = rtl::MethodOf<&TEventLog::AfterPost>(this);
    ds->BeforeCancel = rtl::MethodOf<&TEventLog::BeforeCancel>(this);
    ds->AfterCancel = rtl::MethodOf<&TEventLog::AfterCancel>(this);
    ds->BeforeDelete = rtl::MethodOf<&TEventLog::BeforeDelete>(this);
    ds->AfterDelete = rtl::MethodOf<&TEventLog::AfterDelete>(this);
    ds->BeforeScroll = rtl::MethodOf<&TEventLog::BeforeScroll>(this);
    ds->AfterScroll = rtl::MethodOf<&TEventLog::AfterScroll>(this);
    ds->OnNewRecord = rtl::MethodOf<&TEventLog::OnNewRecord>(this);
  }

  void BeforeOpen(TDataSet*) { Log.push_back("BeforeOpen"); }
  void AfterOpen(TDataSet*) { Log.push_back("AfterOpen"); }
  void BeforeClose(TDataSet*) { Log.push_back("BeforeClose"); }
  void AfterClose(TDataSet*) { Log.push_back("AfterClose"); }
  void BeforeInsert(TDataSet*) { Log.push_back("BeforeInsert"); }
  void AfterInsert(TDataSet*) { Log.push_back("AfterInsert"); }
  void BeforeEdit(TDataSet*) { Log.push_back("BeforeEdit"); }
  void AfterEdit(TDataSet*) { Log.push_back("AfterEdit"); }
  void BeforePost(TDataSet*) { Log.push_back("BeforePost"); }
  void AfterPost(TDataSet*) { Log.push_back("AfterPost"); }
  void BeforeCancel(TDataSet*) { Log.push_back("BeforeCancel"); }
  void AfterCancel(TDataSet*) { Log.push_back("AfterCancel"); }
  void BeforeDelete(TDataSet*) { Log.push_back("BeforeDelete"); }
  void AfterDelete(TDataSet*) { Log.push_back("AfterDelete"); }
  void BeforeScroll(TDataSet*) { Log.push_back("BeforeScroll"); }
  void AfterScroll(TDataSet*) { Log.push_back("AfterScroll"); }
  void OnNewRecord(TDataSet*) { Log.push_back("OnNewRecord"); }
};

using TLog = std::vector<std::string>;

// The IDs of the records in the link's window, in order.
inline std::vector<Integer> WindowIds(TDataLink& link, TDataSet& ds) {
  std::vector<Integer> ids;
  const Integer saved = link.ActiveRecord();
  for (Integer i = 0; i < link.RecordCount(); ++i) {
    link.SetActiveRecord(i);
    ids.push_back(ds.FieldByName(u"ID")->AsInteger());
  }
  link.SetActiveRecord(saved);
  return ids;
}

}  // namespace vcltest
