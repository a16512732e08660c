// A business document for the rows data set's tests: a header data set
// over one document whose rows (one of them marked for deletion) the rows
// data set shows.
#pragma once

#include <memory>
#include <vector>

#include "base/lib/Core/BusinessObjectFakes.h"
#include "base/lib/cmpl/uNotPositionedRowsDataSet.h"
#include "base/lib/cmpl/uObjectDataSet.h"
#include "zt/zrl/iZRLGuids.h"

namespace rowstest {

using namespace zt;
using botest::TFakeBusinessObject;
using botest::TFakeField;
using botest::TFakeMoniker;
using botest::TFakeObjectSpace;

inline const TGUID kDocHeaderClass = TGUID::Parse("{6A0B2C4D-8E1F-4A3B-9C5D-7E9F1A3B5C71}");
inline const TGUID kDocRowClass = TGUID::Parse("{6A0B2C4D-8E1F-4A3B-9C5D-7E9F1A3B5C72}");

// The rows of one document; new rows join at the end.
class TDocumentRows : public TInterfacedObject, public virtual IZtBusinessMonikerCollection {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtBusinessMonikerCollection)
  explicit TDocumentRows(TFakeObjectSpace* space) : Space(space) {}
  TFakeObjectSpace* Space;
  std::vector<IPtr<TFakeMoniker>> Rows;
  class TEnum : public TInterfacedObject, public virtual IZtBusinessMonikerEnumerator {
   public:
    ZT_INTERFACE_TABLE(TInterfacedObject, IZtBusinessMonikerEnumerator)
    explicit TEnum(TDocumentRows* owner) : fOwner(owner) {}
    bool MoveNext() override { return ++fIndex < Integer(fOwner->Rows.size()); }
    IPtr<IZtBusinessMoniker> GetCurrent() override { return fOwner->Rows[size_t(fIndex)]; }

   private:
    TDocumentRows* fOwner;
    Integer fIndex = -1;
  };
  IPtr<TFakeBusinessObject> AddRow(const char16_t* text) {
    IPtr<TFakeBusinessObject> o = Space->NewFake(kDocRowClass);
    o->Param(u"Text")->SetAsString(text);
    IPtr<TFakeMoniker> m(NewObject<TFakeMoniker>(o));
    m->CLSID = kDocRowClass;
    Rows.push_back(m);
    return o;
  }
  IPtr<IZtBusinessMonikerEnumerator> GetEnumerator(IInterface*) override {
    return IPtr<IZtBusinessMonikerEnumerator>(NewObject<TEnum>(this));
  }
  TGUID GetCLSID() override { return kDocRowClass; }
  IPtr<IZtObjectSpace> GetObjectSpace() override { return IPtr<IZtObjectSpace>(Space); }
  Integer GetCount() override { return Integer(Rows.size()); }
  IPtr<IZtBusinessObject> AddNewObject() override { return AddRow(u""); }
  Integer IndexOfObject(IZtBusinessObject* object) override {
    for (size_t i = 0; i < Rows.size(); ++i)
      if (static_cast<IZtBusinessObject*>(Rows[i]->Object.get()) == object) return Integer(i);
    return -1;
  }
  void Remove(Integer index) override { Rows.erase(Rows.begin() + index); }
  String GetOID(Integer index) override { return Rows[size_t(index)]->GetOID(); }
  IPtr<IZtBusinessObject> GetBusinessObject(Integer index) override { return Rows[size_t(index)]->Object; }
};

// A header data set over one document and the rows data set under it.
struct TDocumentFixture {
  IPtr<TFakeObjectSpace> space{NewObject<TFakeObjectSpace>()};
  IPtr<TDocumentRows> rows{NewObject<TDocumentRows>(space.get())};
  std::unique_ptr<TZtObjectDataSet> header = std::make_unique<TZtObjectDataSet>();
  std::unique_ptr<vcl::TDataSource> source = std::make_unique<vcl::TDataSource>();
  std::unique_ptr<TZtNotPositionedRowsObjectDataSet> ds = std::make_unique<TZtNotPositionedRowsObjectDataSet>();
  IPtr<TFakeBusinessObject> document;

  void GetSpace(TObject*, IPtr<IZtObjectSpace>& result) { result = space; }
  IPtr<IZtBusinessMonikerCollection> GetRows(IZtBusinessObject*) { return rows; }

  TDocumentFixture() {
    space->Classes[kDocHeaderClass] = {TFakeField(u"Total")};
    space->Classes[kDocRowClass] = {TFakeField(u"Text")};
    rows->AddRow(u"first");
    rows->AddRow(u"gone")->State = {osMarkForDelete};
    rows->AddRow(u"second");
    header->SetOnGetObjectSpace(MethodOf<&TDocumentFixture::GetSpace>(this));
    header->SetBusinessObjectCLSID(ZRLGuid::Pack(kDocHeaderClass));
    document = space->NewFake(kDocHeaderClass);
    IPtr<TFakeMoniker> m(NewObject<TFakeMoniker>(document));
    m->CLSID = kDocHeaderClass;
    header->AddMoniker(m.get());
    header->Open();
    source->SetDataSet(header.get());
    ds->SetOnGetObjectSpace(MethodOf<&TDocumentFixture::GetSpace>(this));
    ds->SetBusinessObjectCLSID(ZRLGuid::Pack(kDocRowClass));
    ds->OnGetRowsCollection = MethodOf<&TDocumentFixture::GetRows>(this);
    ds->SetHeaderSource(source.get());
  }
  ~TDocumentFixture() {
    ds.reset();
    source.reset();
    header.reset();
  }
};

}  // namespace rowstest
