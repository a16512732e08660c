// The standard data-set actions on a form of the headless back-end: the
// action goes to the data source of the focused bound control, else of the
// first visible bound control; its enabled state follows the data set; a
// closed or freed data set leaves every action disabled and raises nothing.
#include "platform/vcl/VclDBActns.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/db/DbTestSupport.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclStdCtrls.h"

namespace {

using namespace vcl;
using vcltest::MakeNumbered;
using vcltest::TRefDataSet;

// A data-aware edit as the framework builds them: its own answer first,
// then its field data link's.
class TBoundEdit : public TEdit {
 public:
  explicit TBoundEdit(TComponent* owner) : TEdit(owner) { fLink.SetControl(this); }
  void Bind(TDataSource* source, StringView field) {
    fLink.SetDataSource(source);
    fLink.SetFieldName(field);
  }
  bool ExecuteAction(TBasicAction* action) override {
    return TEdit::ExecuteAction(action) || fLink.ExecuteAction(action);
  }
  bool UpdateAction(TBasicAction* action) override {
    return TEdit::UpdateAction(action) || fLink.UpdateAction(action);
  }

 private:
  TFieldDataLink fLink;
};

class DataSetActionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseHeadlessBackend();
    Orders = MakeNumbered(5);
    Items = MakeNumbered(5);
    Form = new TForm;
    Form->SetBounds(0, 0, 400, 300);
    OrdersSource = new TDataSource(Form);
    OrdersSource->SetDataSet(Orders.get());
    ItemsSource = new TDataSource(Form);
    ItemsSource->SetDataSet(Items.get());
    Plain = AddEdit(u"Plain", 0);
    OrderEdit = AddEdit(u"OrderEdit", 30);
    OrderEdit->Bind(OrdersSource, u"NAME");
    ItemEdit = AddEdit(u"ItemEdit", 60);
    ItemEdit->Bind(ItemsSource, u"NAME");
    List = new TActionList(Form);
    Form->Show();
    Plain->SetFocus();
    Application->ProcessMessages();
  }
  void TearDown() override {
    rtl::FreeObject(Form);
    Application->ProcessMessages();
  }

  TBoundEdit* AddEdit(StringView name, Integer top) {
    auto* edit = new TBoundEdit(Form);
    edit->SetName(name);
    edit->SetParent(Form);
    edit->SetTop(top);
    return edit;
  }
  template <class A>
  A* NewAction() {
    auto* action = new A(Form);
    action->SetActionList(List);
    return action;
  }
  static Integer RecNo(TRefDataSet* ds) { return ds->FieldByName(u"ID")->AsInteger(); }

  std::unique_ptr<TRefDataSet> Orders;
  std::unique_ptr<TRefDataSet> Items;
  TForm* Form = nullptr;
  TDataSource* OrdersSource = nullptr;
  TDataSource* ItemsSource = nullptr;
  TBoundEdit* Plain = nullptr;
  TBoundEdit* OrderEdit = nullptr;
  TBoundEdit* ItemEdit = nullptr;
  TActionList* List = nullptr;
};

TEST_F(DataSetActionsTest, TheFocusedBoundControlsDataSourceTakesTheAction) {
  auto* next = NewAction<TDataSetNext>();

  ItemEdit->SetFocus();
  EXPECT_TRUE(next->Execute());
  EXPECT_EQ(RecNo(Items.get()), 2);
  EXPECT_EQ(RecNo(Orders.get()), 1);

  OrderEdit->SetFocus();
  EXPECT_TRUE(next->Execute());
  EXPECT_EQ(RecNo(Orders.get()), 2);
  EXPECT_EQ(RecNo(Items.get()), 2);

  // An unbound focused control: the first visible bound control in the
  // form's order takes it; a hidden one is passed over.
  Plain->SetFocus();
  EXPECT_TRUE(next->Execute());
  EXPECT_EQ(RecNo(Orders.get()), 3);
  OrderEdit->Hide();
  EXPECT_TRUE(next->Execute());
  EXPECT_EQ(RecNo(Items.get()), 3);
  EXPECT_EQ(RecNo(Orders.get()), 3);
}

TEST_F(DataSetActionsTest, AnActionWithADataSourceTakesOnlyThatOne) {
  auto* last = NewAction<TDataSetLast>();
  last->SetDataSource(ItemsSource);
  OrderEdit->SetFocus();
  EXPECT_TRUE(last->Execute());
  EXPECT_EQ(RecNo(Items.get()), 5);
  EXPECT_EQ(RecNo(Orders.get()), 1);

  // Without a control bound to it nobody takes the action: it is disabled
  // (it has no handler of its own) and does nothing.
  ItemEdit->Bind(nullptr, u"");
  Items->First();
  EXPECT_FALSE(last->Execute());
  EXPECT_FALSE(last->Enabled());
  EXPECT_EQ(RecNo(Items.get()), 1);

  // The data source freed: the action forgets it and takes any again.
  rtl::FreeObject(ItemsSource);
  ItemsSource = nullptr;
  EXPECT_EQ(last->DataSource(), nullptr);
  last->SetEnabled(true);
  EXPECT_TRUE(last->Execute());
  EXPECT_EQ(RecNo(Orders.get()), 5);
}

// The enabled state of every action, in the order First Prior Next Last
// Insert Delete Edit Post Cancel Refresh, for the data set in each state.
TEST_F(DataSetActionsTest, UpdatingEnablesWhatCanBeDone) {
  struct TCase {
    const char* name;
    std::function<void(TRefDataSet*)> setup;
    const char* enabled;
  };
  const TCase cases[] = {
      {"on the first record", [](TRefDataSet*) {}, "0011111001"},
      {"in the middle", [](TRefDataSet* d) { d->MoveBy(2); }, "1111111001"},
      {"on the last record", [](TRefDataSet* d) { d->Last(); }, "1100111001"},
      {"editing", [](TRefDataSet* d) { d->Edit(); }, "0011110111"},
      {"inserting", [](TRefDataSet* d) { d->Insert(); }, "0011110111"},  // before the first record
      {"read only", [](TRefDataSet* d) { d->SetReadOnly(true); }, "0011000001"},
      {"empty", [](TRefDataSet* d) { while (!d->IsEmpty()) d->Delete(); }, "0000101001"},
      {"closed", [](TRefDataSet* d) { d->Close(); }, "0000000000"},
  };
  TDataSetAction* actions[] = {NewAction<TDataSetFirst>(),  NewAction<TDataSetPrior>(),
                               NewAction<TDataSetNext>(),   NewAction<TDataSetLast>(),
                               NewAction<TDataSetInsert>(), NewAction<TDataSetDelete>(),
                               NewAction<TDataSetEdit>(),   NewAction<TDataSetPost>(),
                               NewAction<TDataSetCancel>(), NewAction<TDataSetRefresh>()};
  OrderEdit->SetFocus();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    Orders = MakeNumbered(5);
    OrdersSource->SetDataSet(Orders.get());
    c.setup(Orders.get());
    std::string enabled;
    for (TDataSetAction* a : actions) {
      a->SetEnabled(true);
      a->Update();
      enabled += a->Enabled() ? '1' : '0';
    }
    EXPECT_EQ(enabled, c.enabled);
  }
}

TEST_F(DataSetActionsTest, ExecutingActsOnTheDataSet) {
  OrderEdit->SetFocus();
  NewAction<TDataSetLast>()->Execute();
  EXPECT_EQ(RecNo(Orders.get()), 5);
  NewAction<TDataSetPrior>()->Execute();
  EXPECT_EQ(RecNo(Orders.get()), 4);
  NewAction<TDataSetFirst>()->Execute();
  EXPECT_EQ(RecNo(Orders.get()), 1);

  NewAction<TDataSetEdit>()->Execute();
  EXPECT_EQ(Orders->State(), dsEdit);
  Orders->FieldByName(u"NAME")->SetAsString(u"Zmenené");
  NewAction<TDataSetPost>()->Execute();
  EXPECT_EQ(Orders->State(), dsBrowse);
  EXPECT_EQ(Orders->FieldByName(u"NAME")->AsString(), u"Zmenené");

  NewAction<TDataSetInsert>()->Execute();
  EXPECT_EQ(Orders->State(), dsInsert);
  NewAction<TDataSetCancel>()->Execute();
  EXPECT_EQ(Orders->State(), dsBrowse);

  NewAction<TDataSetDelete>()->Execute();
  EXPECT_EQ(Orders->Count(), 4);
  EXPECT_NO_THROW(NewAction<TDataSetRefresh>()->Execute());
  EXPECT_EQ(Orders->Count(), 4);
}

TEST_F(DataSetActionsTest, AClosedOrFreedDataSetDisablesAndRaisesNothing) {
  auto* next = NewAction<TDataSetNext>();
  auto* del = NewAction<TDataSetDelete>();
  OrderEdit->SetFocus();
  Orders->Close();
  EXPECT_NO_THROW(EXPECT_FALSE(next->Execute()));
  EXPECT_NO_THROW(EXPECT_FALSE(del->Execute()));
  EXPECT_FALSE(next->Enabled());
  EXPECT_FALSE(del->Enabled());

  // The data set freed: the data sources have none, so nobody takes the
  // actions and they stay disabled.
  Orders.reset();
  Items.reset();
  next->SetEnabled(true);
  EXPECT_NO_THROW(EXPECT_FALSE(next->Execute()));
  EXPECT_FALSE(next->Enabled());
}

// An action that frees itself while it runs on its target: the dispatch
// touches neither it nor the control afterwards.
class TSelfFreeingNext : public TDataSetNext {
 public:
  using TDataSetNext::TDataSetNext;
  bool* Freed = nullptr;
  void ExecuteTarget(TObject* target) override {
    TDataSetNext::ExecuteTarget(target);
    *Freed = true;
    rtl::FreeObject(this);
  }
};

TEST_F(DataSetActionsTest, AnActionFreedByItsOwnTargetIsNotTouchedAfterwards) {
  bool freed = false;
  auto* next = NewAction<TSelfFreeingNext>();
  next->Freed = &freed;
  auto* button = new TButton(Form);
  button->SetParent(Form);
  button->SetTop(100);
  button->SetAction(next);
  OrderEdit->SetFocus();
  button->Click();
  EXPECT_TRUE(freed);
  EXPECT_EQ(button->Action(), nullptr);
  EXPECT_EQ(RecNo(Orders.get()), 2);
}

}  // namespace
