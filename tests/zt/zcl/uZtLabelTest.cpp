// The product label switching between its field link and its expression
// link, and what it shows over a data set that holds no business objects.
#include "zt/zcl/uZtLabel.h"

#include <gtest/gtest.h>

#include "adopted/zal/MemDataTestSupport.h"
#include "platform/vcl/VclHeadless.h"
#include "zt/zcl/ZclTestSupport.h"

namespace {

using namespace zcltest;

class ZtLabelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vcl::UseHeadlessBackend();
    Form = Make<vcl::TForm>(nullptr);
    Label = new TZtLabel(Form.get());
    Label->SetParent(Form.get());
    Data = memtest::MakeMemTable({u"a", u"b"});
    Source = new vcl::TDataSource(Form.get());
    Source->SetDataSet(Data.get());
  }
  void TearDown() override {
    Form.reset();
    Data.reset();
  }
  TOwned<vcl::TForm> Form;
  TZtLabel* Label = nullptr;
  vcl::TDataSource* Source = nullptr;
  std::unique_ptr<TRxMemoryData> Data;
};

TEST_F(ZtLabelTest, ExpressionAndFieldLinksReplaceEachOther) {
  Label->SetDataSource(Source);
  Label->SetDataField(u"NAME");
  EXPECT_TRUE(Label->IsFieldLink());
  EXPECT_EQ(Label->Caption(), u"a");

  Label->SetExpression(u"[SEQ] * 10");
  EXPECT_FALSE(Label->IsFieldLink());
  EXPECT_NE(dynamic_cast<TZtDBExpressionLink*>(Label->DataLink()), nullptr);
  EXPECT_EQ(Label->DataSource(), Source);  // the link kept its data source
  EXPECT_TRUE(Label->DataField().empty());
  // Not an object data set: nothing to evaluate for, the caption is empty.
  EXPECT_EQ(Label->Caption(), u"");
  EXPECT_EQ(Label->Evaluator(), nullptr);

  vcl::TDataLink* link = Label->DataLink();
  Label->SetExpression(u"[SEQ] * 10");  // the same text: nothing happens
  EXPECT_EQ(Label->DataLink(), link);

  Label->SetDataField(u"NAME");
  EXPECT_TRUE(Label->Expression().empty());
  EXPECT_TRUE(Label->IsFieldLink());
  EXPECT_EQ(Label->DataSource(), Source);
  Data->Next();
  EXPECT_EQ(Label->Caption(), u"b");
}

TEST_F(ZtLabelTest, BlankExpressionAndClosedDataSetsLeaveTheCaptionQuiet) {
  Label->SetCaption(u"Text");
  Label->SetExpression(u"   ");
  EXPECT_EQ(Label->Caption(), u"Text");  // no data source, blank text
  Label->SetDataSource(Source);
  EXPECT_EQ(Label->Caption(), u"Text");
  Label->SetExpression(u"[NAME]");
  Data->Close();
  EXPECT_EQ(Label->Caption(), u"");
  rtl::FreeObject(Source);  // a freed data source: nothing raised
  EXPECT_EQ(Label->DataSource(), nullptr);
  Label->Evaluate();
}

}  // namespace
