// A concrete data data set for the tests and benchmarks of the framework
// data sets: its class is a small table of fields; its rows are stored in a
// row store (saving writes a row there, deleting removes it, refreshing
// reads it back, opening loads every stored row in store order); its items
// keep their field values in a parameter list, count their saves, deletes
// and refreshes and can be told how to validate.
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "base/lib/Core/BusinessObjectFakes.h"
#include "base/lib/cmpl/uDataSet.h"
#include "platform/rtl/RtlStringList.h"

namespace dstest {

using namespace zt;
using botest::TFakeField;

// The stored rows by ID, in the order they were first stored.
struct TRowStore {
  std::vector<String> Order;
  std::map<String, std::unique_ptr<TZtParameters, void (*)(TZtParameters*)>> Rows;
  Integer Saves = 0, Deletes = 0;

  TZtParameters* Find(const String& id) {
    auto it = Rows.find(id);
    return it == Rows.end() ? nullptr : it->second.get();
  }
  void Put(const String& id, const TZtParameters& values) {
    if (!Find(id)) {
      Order.push_back(id);
      Rows.emplace(id, std::unique_ptr<TZtParameters, void (*)(TZtParameters*)>(
                           new TZtParameters(), [](TZtParameters* p) { FreeObject(p); }));
    }
    Find(id)->Assign(const_cast<TZtParameters*>(&values));
  }
  void Remove(const String& id) {
    Rows.erase(id);
    Order.erase(std::remove(Order.begin(), Order.end(), id), Order.end());
  }
};

class TRowItem : public TZtDataItem {
 public:
  TRowItem(const std::vector<TFakeField>& fields, String id, String keyField, TRowStore* store)
      : fId(std::move(id)), fKeyField(std::move(keyField)), fStore(store) {
    for (const TFakeField& f : fields) Values.NewFromDataType(f.DataType, f.Name);
  }

  TZtParameters Values;
  // What Validate and ValidateDelete answer.
  bool CanSave = true;
  String ValidateMessage;
  String ValidateField;
  bool CanDelete = true;
  bool DeleteOk = true;
  String DeleteMessage;
  bool FailSave = false;
  bool FailRead = false;
  bool Refuse1531 = false;
  Integer Saves = 0, Deletes = 0, Refreshes = 0, Writes = 0;

  String GetKey() override {
    if (fKeyField.empty()) return fId;
    TZtParameter* p = Values.ParamByName(fKeyField);
    return p ? p->AsString() : String();
  }
  String GetID() override { return fId; }
  String GetDisplayName() override { return u"Row " + fId; }
  void GetFieldValues(TZtParameters* params) override {
    if (FailRead) throw Exception(u"value cannot be converted");
    for (Integer i = 0; i < params->Count(); ++i) {
      TZtParameter* p = params->GetParam(i);
      if (TZtParameter* v = Values.ParamByName(p->Name())) p->Assign(v);
    }
  }
  void SetFieldValues(TZtParameters* params) override {
    if (Refuse1531) throw ZtError::Create(1531, u"refused", esSerious);
    ++Writes;
    for (Integer i = 0; i < params->Count(); ++i) {
      TZtParameter* p = params->GetParam(i);
      if (TZtParameter* v = Values.ParamByName(p->Name())) v->Assign(p);
    }
    NotifyCollection(deChangeKey);
  }
  void Refresh() override {
    ++Refreshes;
    if (TZtParameters* stored = fStore ? fStore->Find(fId) : nullptr) Values.Assign(stored);
    NotifyCollection(deChangeKey);
  }
  void Save() override {
    if (FailSave) throw Exception(u"disk full");
    ++Saves;
    if (fStore) {
      ++fStore->Saves;
      fStore->Put(fId, Values);
    }
  }
  void Delete() override {
    ++Deletes;
    if (fStore) {
      ++fStore->Deletes;
      fStore->Remove(fId);
    }
  }
  String Validate(String& msg, bool& canSave) override {
    msg = ValidateMessage;
    canSave = CanSave;
    return ValidateField;
  }
  bool ValidateDelete(String& msg, bool& canDelete) override {
    msg = DeleteMessage;
    canDelete = CanDelete;
    return DeleteOk;
  }
  void SetId(String id) { fId = std::move(id); }

 private:
  String fId;
  String fKeyField;
  TRowStore* fStore;
};

class TRowDataSet : public TZtDataDataSet {
 public:
  explicit TRowDataSet(std::vector<TFakeField> fields, String keyField = String(),
                       vcl::TComponent* owner = nullptr)
      : TZtDataDataSet(owner), Fields_(std::move(fields)), KeyField(std::move(keyField)) {}
  ~TRowDataSet() override { CloseOnDestroy(); }

  std::vector<TFakeField> Fields_;
  String KeyField;
  TRowStore Store;
  Integer NextId = 1000;
  Integer Opens = 0, Closes = 0;
  Integer Discards = 0;

  TRowItem* NewRow(String id) { return new TRowItem(Fields_, std::move(id), KeyField, &Store); }
  // Stores a row with the values in field order (shown from the next open).
  void StoreRow(String id, std::initializer_list<Variant> values) {
    TRowItem row(Fields_, id, KeyField, nullptr);
    Integer i = 0;
    for (const Variant& v : values) row.Values.GetParam(i++)->SetAsVariant(v);
    Store.Put(id, row.Values);
  }
  TRowItem* Row(Integer index) { return static_cast<TRowItem*>(Collection()->GetItem(index)); }

  IPtr<IZtFieldsStructure> GetFieldsStructure(rtl::TStringList* fieldNames) override {
    // An empty list asks for every field.
    std::vector<TZtBusinessFieldDescRecord> descs;
    const Integer asked = fieldNames->Count();
    for (Integer i = 0; i < std::max<Integer>(asked, 1); ++i) {
      for (const TFakeField& f : Fields_) {
        if (asked > 0 && !SameText(f.Name, fieldNames->Strings(i))) continue;
        TZtBusinessFieldDescRecord d;
        d.Name = f.Name;
        d.Code = f.Code;
        d.DataType = f.DataType;
        d.Size = f.Size;
        d.Kind = f.Kind;
        d.ValidChars = f.ValidChars;
        d.SetDisplayLabel(u"Label " + f.Name);
        d.DisplayWidth = 12;
        descs.push_back(d);
      }
    }
    return IPtr<IZtFieldsStructure>(NewObject<botest::TFakeFieldsStructure>(std::move(descs)));
  }
  void GetFieldsData(rtl::TStringList* fieldNames, TZtParameters* row) override {
    for (Integer i = 0; i < fieldNames->Count(); ++i)
      for (const TFakeField& f : Fields_)
        if (SameText(f.Name, fieldNames->Strings(i))) row->NewFromDataType(f.DataType, f.Name);
  }
  TZtDataItem* NewDataItem() override { return NewRow(rtl::Utf8ToString(std::to_string(NextId++))); }
  void DiscardItem(TZtDataItem*) override { ++Discards; }

 protected:
  IPtr<IZtCustomDataCollection> CreateCollection() override {
    return IPtr<IZtCustomDataCollection>(NewObject<TZtDataCollection>(this));
  }
  void AddItem(TZtDataItem* item, bool append) override {
    IPtr<IZtCustomDataCollection> collection = Collection();
    if (append || collection->IsEmpty())
      collection->AddItem(item);
    else
      collection->InsertItem(Navigator()->GetCurrent(), item);
  }
  void DoOpen() override {
    ++Opens;
    for (const String& id : Store.Order) {
      TRowItem* item = NewRow(id);
      item->Values.Assign(Store.Find(id));
      Collection()->AddItem(item);
    }
  }
  void DoClose() override { ++Closes; }
};

}  // namespace dstest
