// Roll columns of the multi grid end to end over the host stand-in's roll
// of firms (SQLite): the cell shows the firm's code for the stored ID, a
// typed code is validated into the ID, an unknown text stores the null ID,
// completion finds a firm by the beginning of its code, the empty ID shows
// nothing, and validation waiting for an answer refuses a second one. In
// the grid's editor typing lists the roll's suggestions after the pause,
// keys walk and take them; on a site form the roll's list docks and its
// answer comes later.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HostRollTesting.h"
#include "HostTesting.h"
#include "TestSupport.h"
#include "base/lib/Core/BusinessObjectFakes.h"
#include "base/lib/cmpl/iCmplZantor.h"
#include "base/lib/cmpl/uObjectDataSet.h"
#include "base/lib/cmpl/uZtFormSiteContainer.h"
#include "base/lib/cmpl/uZtMemoryData.h"
#include "base/lib/cmpl/uZtRollComboEditPopup.h"
#include "base/lib/mgrid/uZtInplaceEdit.h"
#include "base/lib/mgrid/uZtMultiGrid.h"
#include "platform/db/DbDataLinks.h"
#include "host/HostRollSite.h"
#include "host/HostSiteDock.h"
#include "host/HostStandIn.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclKeyInputSupport.h"
#include "zt/zrl/iZRLGuids.h"
#include "zt/zrl/uFunc.h"

namespace {

using namespace zt;
using namespace zt::mg;
using zt::host::THostRollSite;
using zt::host::testing::FirmsRollClass;

// A host agenda form: a site form, where rolls dock and answer later.
class TMgAgendaForm : public vcl::TForm, public virtual IZtSiteForm {
 public:
  ZT_INTERFACE_TABLE(vcl::TForm, IZtSiteForm)
  using vcl::TForm::TForm;
};

class ZtMultiGridRoll : public ::testing::Test, protected vcltest::TKeyTyping {
 protected:
  void SetUp() override {
    vcl::UseHeadlessBackend();
    host::testing::LoadFirmsRoll(f.Host());
    Data = std::make_unique<TZtMemoryDataset>();
    Data->FieldDefs()->Add(u"CISLO", vcl::ftInteger);
    Data->FieldDefs()->Add(u"FIRMA", vcl::ftString, 10);
    Data->Open();
    Data->AppendRecord({rtl::Variant(1), rtl::Variant(u"0000000101")});
    Data->AppendRecord({rtl::Variant(2), rtl::Variant(u"0000000000")});
    Data->First();
    Source.SetDataSet(Data.get());
    MakeGrid(rtl::NewObject<vcl::TForm>(nullptr));
  }
  // The grid with its roll column of firms on `form` (in place of the
  // form there was).
  void MakeGrid(vcl::TForm* form) {
    if (Form) rtl::FreeObject(Form);
    Form = form;
    Grid = new TZtMultiGrid(Form);
    Grid->SetParent(Form);
    Grid->OnGetContext = rtl::MethodOf<&ZtMultiGridRoll::Context>(this);
    Firm = new TZtMultiGridRollColumn(Form);
    Firm->SetName(u"colFirm");
    Firm->SetFieldName(u"FIRMA");
    Firm->SetClassGuid(FirmsRollClass);
    Firm->SetTextField(u"CODE");
    Grid->AddColumn(Firm);
    Grid->SetDataSource(&Source);
  }
  void TearDown() override {
    f.Host().SetSiteDock(nullptr);
    rtl::FreeObject(Form);
    vcl::UseHeadlessBackend();
  }
  IPtr<IZtContext> Context(rtl::TObject*) { return f.Host().UserContext(); }
  std::string Field() { return U8(Data->FieldByName(u"FIRMA")->AsString()); }

  host::testing::THostFixtureBase f;
  std::unique_ptr<TZtMemoryDataset> Data;
  vcl::TDataSource Source;
  vcl::TForm* Form = nullptr;
  TZtMultiGrid* Grid = nullptr;
  TZtMultiGridRollColumn* Firm = nullptr;
};

TEST_F(ZtMultiGridRoll, ShowsTheCodeAndValidatesTypedTexts) {
  ASSERT_TRUE(Firm->Roll());
  EXPECT_EQ(U8(Firm->DisplayText()), "ALFA");
  Data->Next();
  EXPECT_EQ(U8(Firm->DisplayText()), "") << "the empty ID shows nothing";
  Data->First();

  Data->Edit();
  Firm->SetText(u"BETA");
  EXPECT_EQ(U8(Firm->DataText()), "0000000201");
  EXPECT_EQ(Field(), "0000000201");
  // An unknown text stores the roll's null ID.
  Firm->SetText(u"NIKTO");
  EXPECT_EQ(Firm->DataText(), Firm->Roll()->GetNullID());
  EXPECT_EQ(Field(), U8(Firm->Roll()->GetNullID()));
  Data->Cancel();
  EXPECT_EQ(U8(Firm->DisplayText()), "ALFA");

  // Completion by the beginning of a code.
  String typed = u"BR";
  EXPECT_TRUE(Firm->CompleteText(typed));
  EXPECT_EQ(U8(typed), "BRAVO");
  EXPECT_EQ(U8(Firm->DataText()), "0000000301");
  typed = u"QQ";
  EXPECT_FALSE(Firm->CompleteText(typed));
}

TEST_F(ZtMultiGridRoll, ParametersAndTheTextFieldReachTheRoll) {
  Firm->Parameters()->Add(u"Firm=123");
  Firm->Parameters()->Add(u"=skipped");
  Firm->Parameters()->Add(u"no separator");
  TZtParameters params;
  Firm->InitRollParams(&params, vkFindExact);
  EXPECT_EQ(U8(params.ParamAsString(u"Firm", u"")), "123");
  EXPECT_FALSE(params.ParamExist(u"no separator"));
  EXPECT_EQ(U8(params.ParamAsString(u"_TextField", u"")), "CODE");
  EXPECT_TRUE(params.ParamExist(u"_ForcedField"));
  Firm->SetForcedField(true);
  Firm->InitRollParams(&params, vkFindExact);
  EXPECT_FALSE(params.ParamExist(u"_ForcedField"));
  // Without a class there is no roll, and nothing validates.
  TZtMultiGridRollColumn none(nullptr);
  EXPECT_FALSE(none.Roll());
  EXPECT_FALSE(none.Validate(vkFindExact));
  EXPECT_EQ(U8(none.TextField()), "Code");
}

TEST_F(ZtMultiGridRoll, TheObjectsDataProtectionMakesTheColumnReadOnly) {
  IPtr<botest::TFakeBusinessObject> order(NewObject<botest::TFakeBusinessObject>(nullptr, std::vector<botest::TFakeField>{},
                                                                              String(u"0000000001")));
  EXPECT_FALSE(Firm->ReadOnlyFromObject(order.get()));
  EXPECT_FALSE(Firm->ReadOnly());
  order->ClosedFields.insert(u"FIRMA.CODE");
  EXPECT_TRUE(Firm->ReadOnlyFromObject(order.get()));
  EXPECT_TRUE(Firm->ReadOnly());
  EXPECT_FALSE(Firm->ReadOnlyFromObject(nullptr));
  rtl::TStringList notAnObject;
  EXPECT_THROW(Firm->ReadOnlyFromObject(&notAnObject), rtl::EIntfCastError);
}

// Orders as business objects: FIRMA is a reference field whose roll is
// the host's roll of firms, POZNAMKA a plain field.
struct TMgOrders {
  static constexpr rtl::TGUID OrderClass = rtl::TGUID::Parse("{4C0D9E21-7B3A-4E55-9A61-2F8B0C1D3E47}");
  IPtr<botest::TFakeObjectSpace> Space{NewObject<botest::TFakeObjectSpace>()};
  std::unique_ptr<TZtObjectDataSet> Data = std::make_unique<TZtObjectDataSet>();
  std::vector<IPtr<botest::TFakeBusinessObject>> Objects;
  void GetSpace(rtl::TObject*, IPtr<IZtObjectSpace>& result) { result = Space; }
  TMgOrders() {
    botest::TFakeField number(u"CISLO", dtInteger, 0), firm(u"FIRMA", dtString, 10), note(u"POZNAMKA");
    number.Code = 1;
    firm.Code = 2;
    firm.RollClass = FirmsRollClass;
    firm.RollMask = 5;
    firm.Forced = true;
    note.Code = 3;
    Space->Classes[OrderClass] = {number, firm, note};
    Data->SetOnGetObjectSpace(rtl::MethodOf<&TMgOrders::GetSpace>(this));
    Data->SetBusinessObjectCLSID(ZRLGuid::Pack(OrderClass));
    for (const char16_t* id : {u"0000000101", u"0000000201"}) {
      IPtr<botest::TFakeBusinessObject> o = Space->NewFake(OrderClass);
      o->Param(u"CISLO")->SetAsInteger(Integer(Objects.size()) + 1);
      o->Param(u"FIRMA")->SetAsString(id);
      Objects.push_back(o);
      IPtr<botest::TFakeMoniker> m(NewObject<botest::TFakeMoniker>(o));
      m->CLSID = OrderClass;
      Data->AddMoniker(m.get());
    }
    Data->Open();
  }
  ~TMgOrders() { Data.reset(); }
  TMgOrders(const TMgOrders&) = delete;
  TMgOrders& operator=(const TMgOrders&) = delete;
};

TEST_F(ZtMultiGridRoll, AnObjectRollColumnTakesItsRollFromTheBusinessObjectsField) {
  TMgOrders orders;
  vcl::TDataSource source;
  source.SetDataSet(orders.Data.get());
  auto* firm = new TZtMultiGridObjectRollColumn(Form);
  firm->SetName(u"colOrderFirm");
  firm->SetFieldName(u"FIRMA");
  firm->SetTextField(u"CODE");
  auto* note = new TZtMultiGridObjectRollColumn(Form);
  note->SetName(u"colOrderNote");
  note->SetFieldName(u"POZNAMKA");
  note->SetOrder(1);
  Grid->RemoveColumn(Firm);
  Grid->SetDataSource(&source);
  Grid->AddColumn(firm);
  Grid->AddColumn(note);
  struct TDetach {
    TZtMultiGrid* Grid;
    ~TDetach() { Grid->SetDataSource(nullptr); }
  } detach{Grid};

  // The class and mask of the field's roll, from the class's dummy object.
  EXPECT_EQ(firm->ClassGuid(), FirmsRollClass);
  EXPECT_EQ(firm->SecurityMask(), 5);
  ASSERT_TRUE(firm->Roll());
  EXPECT_EQ(firm->Roll()->GetMask(), 5);
  EXPECT_TRUE(firm->ForcedField());
  EXPECT_EQ(U8(firm->DisplayText()), "ALFA");
  // A field without roll information: the null class, no roll.
  EXPECT_EQ(note->ClassGuid(), rtl::TGUID());
  EXPECT_FALSE(note->Roll());
  EXPECT_FALSE(note->Validate(vkFindExact));
  EXPECT_FALSE(note->ForcedField()) << "the plain field is not forced";

  // The object adds its parameters to those the roll receives and hears
  // that they are ready.
  botest::TFakeBusinessObject* first = orders.Objects[0].get();
  first->RollParams[u"Pobocka"] = u"7";
  first->Calls.clear();
  TZtParameters params;
  firm->InitRollParams(&params, vkFindExact);
  EXPECT_EQ(U8(params.ParamAsString(u"Pobocka", u"")), "7");
  EXPECT_FALSE(params.ParamExist(u"_ForcedField")) << "a forced field";
  std::vector<std::string> calls;
  for (const String& c : first->Calls) calls.push_back(U8(c));
  EXPECT_EQ(calls, (std::vector<std::string>{"PrepareRollParams 2", "RollParamsPrepared 2 0"}));

  // Every validation ends at the object: a found firm and an unknown text.
  first->Calls.clear();
  orders.Data->Edit();
  firm->SetText(u"BETA");
  EXPECT_EQ(U8(orders.Data->FieldByName(u"FIRMA")->AsString()), "0000000201");
  firm->SetText(u"NIKTO");
  EXPECT_EQ(U8(orders.Data->FieldByName(u"FIRMA")->AsString()), "0000000000");
  std::vector<std::string> validated;
  for (const String& c : first->Calls)
    if (c.starts_with(u"RollValidated")) validated.push_back(U8(c));
  ASSERT_EQ(validated.size(), 2u);
  EXPECT_EQ(validated[0], "RollValidated 2 0 0000000201 true");
  EXPECT_TRUE(validated[1].ends_with(" false")) << validated[1];
  orders.Data->Cancel();

  // The object closes the field: the column turns read-only.
  firm->UpdateReadOnly();
  EXPECT_FALSE(firm->ReadOnly());
  first->ReadOnlyFields.insert(u"FIRMA");
  firm->UpdateReadOnly();
  EXPECT_TRUE(firm->ReadOnly());
  orders.Data->Next();
  firm->UpdateReadOnly();
  EXPECT_FALSE(firm->ReadOnly()) << "the next order may change its firm";

  // Over a data set of no business objects there is no class.
  Grid->RemoveColumn(note);
  Grid->SetDataSource(&Source);
  firm->ResolveClassID();
  EXPECT_EQ(firm->ClassGuid(), rtl::TGUID());
  EXPECT_FALSE(firm->Roll());
}

TEST_F(ZtMultiGridRoll, TypingInTheEditorListsSuggestionsThatKeysWalkAndTake) {
  Form->SetBounds(100, 100, 500, 300);
  Grid->SetBounds(0, 0, 480, 280);
  Form->Show();
  Grid->SetFocus();
  Pump();
  Key(vcl::VK_F2);
  TZtInplaceEdit* e = Grid->InplaceEdit();
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(Grid->SelectedColumn(), Firm);
  EXPECT_EQ(e->EditStyle(), esEllipsis);
  EXPECT_EQ(U8(e->Text()), "ALFA");
  const auto waitForSuggestions = [&] {
    return vcl::Application->ProcessMessagesUntil([&] { return e->SuggestionsShown(); }, 5000);
  };

  // The pause first, then ALFA by its code and GAMA by its name (Alžbeta
  // Gama); Down walks the list, not the records; Enter takes GAMA.
  e->SelectAll();
  Type(u"al");
  EXPECT_TRUE(e->IsChangePending());
  EXPECT_FALSE(e->SuggestionsShown());
  ASSERT_TRUE(waitForSuggestions());
  EXPECT_EQ(e->SuggestionCount(), 2);
  EXPECT_EQ(U8(e->Text()), "al") << "suggestions do not complete the text";
  Key(vcl::VK_DOWN);
  EXPECT_EQ(Data->FieldByName(u"CISLO")->AsInteger(), 1);
  Key(vcl::VK_RETURN);
  EXPECT_FALSE(e->SuggestionsShown());
  EXPECT_EQ(U8(e->Text()), "GAMA");
  EXPECT_EQ(Field(), "0000000601");
  EXPECT_EQ(U8(Firm->DataText()), "0000000601");

  // Escape closes them and takes nothing.
  e->SelectAll();
  Type(u"b");
  ASSERT_TRUE(waitForSuggestions());
  Key(vcl::VK_ESCAPE);
  EXPECT_FALSE(e->SuggestionsShown());
  EXPECT_EQ(Field(), "0000000601");

  // An empty text stops the pause: nothing shows.
  e->SelectAll();
  Type(u"b");
  EXPECT_TRUE(e->IsChangePending());
  Key(vcl::VK_BACK);
  EXPECT_EQ(U8(e->Text()), "");
  EXPECT_FALSE(e->IsChangePending());
  vcl::Application->ProcessMessagesUntil([] { return false; }, 200);
  EXPECT_FALSE(e->SuggestionsShown());

  // Down before the pause ends asks at once; the single suggestion is
  // taken and the grid goes on to the next record.
  Type(u"bra");
  ASSERT_TRUE(e->IsChangePending());
  Key(vcl::VK_DOWN);
  EXPECT_FALSE(e->SuggestionsShown());
  Data->First();
  EXPECT_EQ(Field(), "0000000301");
}

TEST_F(ZtMultiGridRoll, OnASiteFormTheDockedRollsAnswerComesLaterAndIsPosted) {
  MakeGrid(rtl::NewObject<TMgAgendaForm>(nullptr));
  Form->SetBounds(100, 100, 500, 300);
  Grid->SetBounds(0, 0, 480, 280);
  f.Host().SetSiteDock(IPtr<host::THostSiteDock>(NewObject<host::THostSiteDock>()));
  f.Host().SetRollSitesDetailed(true);
  f.Host().SiteDock()->MainWindow()->Show();
  Form->Show();
  Grid->SetFocus();
  Pump();
  Key(vcl::VK_F2);
  ASSERT_EQ(Grid->SelectedColumn(), Firm);
  TZtParameters params;
  Firm->InitRollParams(&params, vkList);
  EXPECT_EQ(params.ParamAsObject(u"_AsyncRequestObject", nullptr), static_cast<rtl::TObject*>(Firm));

  // The button docks the roll's list and returns at once; the value stays.
  Grid->EditButtonClick();
  EXPECT_TRUE(Firm->InAsyncRequest());
  EXPECT_EQ(Field(), "0000000101");
  ASSERT_EQ(f.Host().SiteDock()->Docked().size(), 1u);
  auto* site = dynamic_cast<THostRollSite*>(f.Host().SiteDock()->Docked()[0]->Container()->GetSite().get());
  ASSERT_NE(site, nullptr);
  // While it waits, another validation is refused.
  EXPECT_THROW(Firm->Validate(vkFindExact), ZtError);
  // The choice arrives as message 1690: written to the record and shown.
  site->List()->SetItemIndex(4);
  site->Choose();
  Pump();
  EXPECT_FALSE(Firm->InAsyncRequest());
  EXPECT_EQ(U8(Firm->DataText()), "0000000601");
  EXPECT_EQ(Field(), "0000000601");
  EXPECT_EQ(U8(Grid->InplaceEdit()->Text()), "GAMA");
  Grid->ExecuteGridCommand(7);  // down posts
  Data->First();
  EXPECT_EQ(Field(), "0000000601");

  // An answer that arrives when nothing waits changes nothing.
  vcl::TMessage late{1690, 0, 0, 7};
  Firm->WMAsyncValidate(late);
  EXPECT_EQ(late.Result, 0);
  EXPECT_EQ(Field(), "0000000601");
}

}  // namespace
