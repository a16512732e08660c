// Finding a component's context and object space along owners, data sets
// and parents; site forms; the stored sorting preferences per user.
#include "base/lib/cmpl/iCmplZantor.h"

#include <gtest/gtest.h>

#include <map>

#include "base/lib/Core/BusinessObjectStubs.h"
#include "base/lib/Core/uParams.h"
#include "platform/db/DbDataLinks.h"
#include "base/lib/cmpl/uZtMemoryData.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclExtCtrls.h"
#include "platform/vcl/VclStdCtrls.h"

namespace {

using namespace zt;

// An object space that keeps company properties per name for the user it
// is told. The user's own settings are not the place of the sorting
// defaults.
class TCacheSpace : public botest::TStubObjectSpace, public virtual IZtCompanyCache {
 public:
  ZT_INTERFACE_TABLE(botest::TStubObjectSpace, IZtCompanyCache)
  IPtr<IZtContext> CreateContext() override { return nullptr; }
  String GetLoginID() override { return u"login"; }
  String GetUserID() override { return UserID; }
  Variant GetParameterValue(const TGUID&) override { return Variant(); }
  void LoadProperties(const String& key, TZtParameters*) override {
    ADD_FAILURE() << "the user's settings read: " << rtl::StringToUtf8(key);
  }
  void SaveProperties(const String& key, TZtParameters*) override {
    ADD_FAILURE() << "the user's settings written: " << rtl::StringToUtf8(key);
  }
  void LoadPropertiesForCompany(const String& key, TZtParameters* params) override {
    LastKey = key;
    auto it = Stored.find(key);
    if (it == Stored.end()) return;
    for (Integer i = 0; i < it->second->Count(); ++i)
      params->Add(static_cast<TZtParameter*>(it->second->Member(i))->Clone());
  }
  void SavePropertiesForCompany(const String& key, TZtParameters* params) override {
    LastKey = key;
    Stored[key].reset(params->Clone());
  }
  String UserID = u"USER000001";
  String LastKey;
  std::map<String, std::unique_ptr<TZtParameters>> Stored;
};

class TPlainSpace : public botest::TStubObjectSpace {};

class TContext : public TInterfacedObject, public virtual IZtContext {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtContext)
  IPtr<IZtContext> Clone(TZtContextLevel) override { return nullptr; }
  IPtr<IZtCentralCache> GetCentralCache() override { return nullptr; }
  IPtr<IZtCompanyCache> GetCompanyCache() override { return nullptr; }
  IPtr<IZtObjectSpace> GetObjectSpace() override { return Space; }
  IPtr<IInterface> CreateContextualObject(const TGUID&) override { return nullptr; }
  IPtr<IZtObjectSpace> Space;
};

// A form, panel or data source that hands out a context.
template <class Base>
class TContextual : public Base, public virtual IZtContextualObject {
 public:
  ZT_INTERFACE_TABLE(Base, IZtContextualObject)
  using Base::Base;
  IPtr<IZtContext> GetContext() override { return Context; }
  IPtr<IZtContext> Context;
};

class TSiteForm : public vcl::TForm, public virtual IZtSiteForm {
 public:
  ZT_INTERFACE_TABLE(vcl::TForm, IZtSiteForm)
  using vcl::TForm::TForm;
};

IPtr<IZtContext> NewContext(IPtr<IZtObjectSpace> space = nullptr) {
  auto* c = NewObject<TContext>();
  c->Space = std::move(space);
  return IPtr<IZtContext>(c);
}

class CmplZantor : public ::testing::Test {
 protected:
  void SetUp() override { vcl::UseHeadlessBackend(); }
};

TEST_F(CmplZantor, AControlOnAFrameFindsTheContextOfTheFormThroughItsParents) {
  auto* form = NewObject<TContextual<vcl::TForm>>(nullptr);
  form->Context = NewContext();
  // The frame's controls are owned by the frame, which has no context.
  auto* frame = NewObject<vcl::TPanel>(nullptr);
  frame->SetParent(form);
  auto* edit = NewObject<vcl::TEdit>(frame);
  edit->SetParent(frame);
  EXPECT_EQ(CFxCmplZantor::ContextOf(edit).get(), form->Context.get());
  EXPECT_EQ(CFxCmplZantor::FindContext({}, {nullptr, edit}).get(), form->Context.get());
  EXPECT_EQ(CFxCmplZantor::ContextOf(nullptr).get(), nullptr);
  // Taken off the form, nothing gives one.
  edit->SetParent(nullptr);
  EXPECT_EQ(CFxCmplZantor::FindContext({}, {edit}).get(), nullptr);
  rtl::FreeObject(edit);
  rtl::FreeObject(frame);
  rtl::FreeObject(form);
}

TEST_F(CmplZantor, ADataSourceGivesTheContextOfItsDataSet) {
  TContextual<TZtMemoryDataset> dataSet;
  dataSet.Context = NewContext();
  vcl::TDataSource source;
  EXPECT_EQ(CFxCmplZantor::ContextOf(&source).get(), nullptr);
  source.SetDataSet(&dataSet);
  EXPECT_EQ(CFxCmplZantor::ContextOf(&source).get(), dataSet.Context.get());
}

TEST_F(CmplZantor, TheEventIsAskedFirstAndTheComponentsOnlyWithoutItsAnswer) {
  auto* form = NewObject<TContextual<vcl::TForm>>(nullptr);
  form->Context = NewContext();
  struct TAnswer {
    IPtr<IZtContext> Context;
    int Calls = 0;
    IPtr<IZtContext> Get(TObject* sender) {
      ++Calls;
      EXPECT_EQ(sender, nullptr);
      return Context;
    }
  } answer;
  const auto event = MethodOf<&TAnswer::Get>(&answer);
  EXPECT_EQ(CFxCmplZantor::FindContext(event, {form}).get(), form->Context.get());
  answer.Context = NewContext();
  EXPECT_EQ(CFxCmplZantor::FindContext(event, {form}).get(), answer.Context.get());
  EXPECT_EQ(answer.Calls, 2);
  rtl::FreeObject(form);
}

TEST_F(CmplZantor, FindObjectSpaceStopsAtTheFirstComponentWithAContext) {
  IPtr<IZtObjectSpace> later(NewObject<TPlainSpace>());
  auto* first = NewObject<TContextual<vcl::TForm>>(nullptr);
  first->Context = NewContext();  // a context without an object space
  auto* second = NewObject<TContextual<vcl::TForm>>(nullptr);
  second->Context = NewContext(later);
  EXPECT_EQ(CFxCmplZantor::FindObjectSpace({}, {first, second}).get(), nullptr);
  EXPECT_EQ(CFxCmplZantor::FindObjectSpace({}, {nullptr, second}).get(), later.get());
  struct TAnswer {
    IPtr<IZtObjectSpace> Space;
    void Get(TObject*, IPtr<IZtObjectSpace>& space) { space = Space; }
  } answer{IPtr<IZtObjectSpace>(NewObject<TPlainSpace>())};
  EXPECT_EQ(CFxCmplZantor::FindObjectSpace(MethodOf<&TAnswer::Get>(&answer), {second}).get(), answer.Space.get());
  rtl::FreeObject(first);
  rtl::FreeObject(second);
}

TEST_F(CmplZantor, AControlIsOnASiteFormWhenAnOwnerOnTheWayUpIsOne) {
  auto* site = NewObject<TSiteForm>(nullptr);
  auto* plain = NewObject<vcl::TForm>(nullptr);
  auto* panel = NewObject<vcl::TPanel>(site);
  panel->SetParent(plain);
  auto* edit = NewObject<vcl::TEdit>(plain);
  edit->SetParent(panel);
  // The edit is owned by a plain form, but the panel above it by the site.
  EXPECT_TRUE(CFxCmplZantor::IsControlOnSiteForm(edit));
  panel->SetParent(nullptr);
  EXPECT_FALSE(CFxCmplZantor::IsControlOnSiteForm(edit));
  // The site form itself has no parent: not asked.
  EXPECT_FALSE(CFxCmplZantor::IsControlOnSiteForm(site));
  EXPECT_FALSE(CFxCmplZantor::IsControlOnSiteForm(nullptr));
  rtl::FreeObject(edit);
  rtl::FreeObject(plain);
  rtl::FreeObject(site);
}

TEST_F(CmplZantor, SortingDefaultsAreKeptPerUser) {
  IPtr<TCacheSpace> space(NewObject<TCacheSpace>());
  bool showFirst = false, sorted = true;
  CFxCmplZantor::LoadDefaultValueOfSorting(space.get(), showFirst, sorted);
  EXPECT_TRUE(showFirst);
  EXPECT_FALSE(sorted);
  EXPECT_EQ(space->LastKey, u"USER000001/ShowFirstDisplayName");

  CFxCmplZantor::SaveDefaultValueOfSorting(space.get(), false, true);
  const TZtParameters& stored = *space->Stored[u"USER000001/ShowFirstDisplayName"];
  ASSERT_EQ(stored.Count(), 2);
  EXPECT_EQ(static_cast<TZtParameter*>(stored.Member(0))->Name(), u"%s/ShowFirstDisplayName");
  EXPECT_EQ(static_cast<TZtParameter*>(stored.Member(0))->DataType(), dtBoolean);
  EXPECT_EQ(static_cast<TZtParameter*>(stored.Member(1))->Name(), u"%s/SortObjectField");
  showFirst = true;
  sorted = false;
  CFxCmplZantor::LoadDefaultValueOfSorting(space.get(), showFirst, sorted);
  EXPECT_FALSE(showFirst);
  EXPECT_TRUE(sorted);

  // Another user has the defaults still.
  space->UserID = u"USER000002";
  CFxCmplZantor::LoadDefaultValueOfSorting(space.get(), showFirst, sorted);
  EXPECT_TRUE(showFirst);
  EXPECT_FALSE(sorted);

  // No object space: nothing is touched.
  showFirst = false;
  CFxCmplZantor::LoadDefaultValueOfSorting(nullptr, showFirst, sorted);
  CFxCmplZantor::SaveDefaultValueOfSorting(nullptr, true, true);
  EXPECT_FALSE(showFirst);
}

TEST_F(CmplZantor, AnObjectSpaceThatIsNoCompanyCacheCannotKeepSorting) {
  IPtr<IZtObjectSpace> space(NewObject<TPlainSpace>());
  bool showFirst = false, sorted = false;
  EXPECT_THROW(CFxCmplZantor::LoadDefaultValueOfSorting(space.get(), showFirst, sorted), rtl::EIntfCastError);
  EXPECT_THROW(CFxCmplZantor::SaveDefaultValueOfSorting(space.get(), true, false), rtl::EIntfCastError);
}

}  // namespace
