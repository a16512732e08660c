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

#include "HostRollTesting.h"
#include "HostTesting.h"
#include "TestSupport.h"
#include "base/lib/Core/BusinessObjectFakes.h"
#include "base/lib/cmpl/iCmplZantor.h"
#include "base/lib/cmpl/uZtFormSiteContainer.h"
#include "base/lib/cmpl/uZtMemoryData.h"
#include "base/lib/cmpl/uZtRollComboEditPopup.h"
#include "base/lib/mgrid/uZtInplaceEdit.h"
#include "base/lib/mgrid/uZtMultiGrid.h"
#include "platform/db/DbDataLinks.h"
#include "platform/host/HostRollSite.h"
#include "platform/host/HostSiteDock.h"
#include "platform/host/HostStandIn.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclKeyInputSupport.h"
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
