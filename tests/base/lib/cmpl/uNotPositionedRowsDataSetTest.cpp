// The rows data set of a business document under its header data set.
#include "base/lib/cmpl/uNotPositionedRowsDataSet.h"

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "base/lib/Core/BusinessObjectFakes.h"
#include "zt/zrl/iZRLGuids.h"
#include "zt/zrl/uError.h"

namespace {

using namespace zt;
using botest::TFakeBusinessObject;
using botest::TFakeField;
using botest::TFakeMoniker;
using botest::TFakeObjectSpace;

const TGUID kDocHeaderClass = TGUID::Parse("{6A0B2C4D-8E1F-4A3B-9C5D-7E9F1A3B5C71}");
const TGUID kDocRowClass = TGUID::Parse("{6A0B2C4D-8E1F-4A3B-9C5D-7E9F1A3B5C72}");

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

TEST(RowsDataSet, OpensOnTheHeadersRowsLeavingOutDeletedOnes) {
  TDocumentFixture f;
  EXPECT_EQ(f.ds->HeaderDataSet(), f.header.get());
  f.ds->Open();
  EXPECT_EQ(f.ds->RecordCount(), 2);
  EXPECT_EQ(U8(f.ds->FieldByName(u"Text")->AsString()), "first");
  EXPECT_EQ(f.ds->GetSoftValidateQuestion(), u"Pokračovať?");
}

TEST(RowsDataSet, WithoutAnObjectDataSetAsHeaderRowsCannotBeFound) {
  TZtNotPositionedRowsObjectDataSet ds;
  try {
    ds.GetRowsCollection();
    FAIL();
  } catch (const ZtError& e) {
    EXPECT_EQ(e.ErrorCode(), ZtErrNotAssignedHeaderDataSet);
    EXPECT_EQ(Msg(e), "NotAssignedHeaderDataSet");
  }
}

TEST(RowsDataSet, EditingARowEditsTheHeaderOnce) {
  TDocumentFixture f;
  f.ds->Open();
  f.ds->Edit();
  EXPECT_EQ(f.header->State(), vcl::dsEdit);
  EXPECT_TRUE(f.header->Modified());
  f.ds->FieldByName(u"Text")->SetAsString(u"changed");
  f.ds->Post();
  f.ds->Next();
  f.ds->Edit();  // the header is in edit already
  EXPECT_EQ(f.header->State(), vcl::dsEdit);
  f.ds->Cancel();
}

TEST(RowsDataSet, PostingTheHeaderPostsThePendingRowWithoutSoftValidation) {
  TDocumentFixture f;
  f.ds->Open();
  f.ds->Append();
  EXPECT_EQ(f.rows->GetCount(), 4);  // the new object is a row from the start
  f.ds->FieldByName(u"Text")->SetAsString(u"third");
  f.header->Post();
  EXPECT_EQ(f.ds->State(), vcl::dsBrowse);
  EXPECT_EQ(f.ds->RecordCount(), 3);
  EXPECT_FALSE(f.ds->Options().Contains(doNoSoftValidate));
}

TEST(RowsDataSet, CancellingAnInsertedRowTakesItOutOfTheDocument) {
  TDocumentFixture f;
  f.ds->Open();
  f.ds->Append();
  EXPECT_EQ(f.rows->GetCount(), 4);
  f.ds->Cancel();
  EXPECT_EQ(f.rows->GetCount(), 3);
  EXPECT_EQ(f.ds->RecordCount(), 2);
}

TEST(RowsDataSet, DeletingARowOnlyMarksItForDeletion) {
  TDocumentFixture f;
  f.ds->Open();
  IPtr<TFakeBusinessObject> first = f.rows->Rows[0]->Object;
  f.ds->Delete();
  EXPECT_TRUE(first->State.Contains(osMarkForDelete));
  EXPECT_EQ(first->Deletes, 0);
  EXPECT_EQ(f.ds->RecordCount(), 1);
}

}  // namespace
