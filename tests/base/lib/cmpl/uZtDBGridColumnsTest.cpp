// The framework DB grid's columns and their extenders as they talk to each
// other and to the grid: only through their interfaces, found by GUID. The
// grid's evaluator follows its data set (a field-list evaluator over a
// memory data set, reading linked objects through the report channel), and
// an expression column keeps its values for the object its link field
// names, per version.
#include "base/lib/cmpl/uZtDBGridColumns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "base/lib/Core/BusinessObjectFakes.h"
#include "base/lib/Core/ExprTestSupport.h"
#include "base/lib/Core/iRepChnlACe.h"
#include "base/lib/Core/uEvalObj.h"
#include "base/lib/cmpl/RowDataSet.h"
#include "base/lib/cmpl/ZtDBGridTestSupport.h"
#include "base/lib/cmpl/iZtGridComponents.h"
#include "base/lib/cmpl/uObjectDataSet.h"
#include "base/lib/cmpl/uZtDBGrid.h"
#include "base/lib/cmpl/uZtMemoryData.h"
#include "base/lib/cmpl/uZtQREvResultCache.h"
#include "platform/classes/ClassesFiler.h"
#include "platform/classes/ClassesFilerTestSupport.h"
#include "platform/db/DbDataLinks.h"
#include "platform/db/DbTypes.h"
#include "platform/graphics/GfxBitmap.h"
#include "platform/graphics/GfxConsts.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlGeometry.h"
#include "platform/rtl/RtlInterface.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/rtl/RtlVariant.h"
#include "platform/styles/StyleFile.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "zt/zrl/iAppContext.h"
#include "zt/zrl/iZRLGuids.h"
#include "zt/zrl/uAppContext.h"
#include "zt/zcl/ZclControlsTestSupport.h"
#include "zt/zvcl/uVclGrids.h"

namespace {

using namespace zt;

// The report-channel registry of the top context for one test: channels
// K1, K2, ... with their object spaces, and what was made and dropped.
class TZtColsChannels : public TZtApplicationContextExtension, public virtual IZtReportChannelACe {
 public:
  ZT_INTERFACE_TABLE(TZtApplicationContextExtension, IZtReportChannelACe)
  String CreateChannel(IZtObjectSpace* space) override {
    const String name = u"K" + rtl::IntToStr(Integer(fItems.size()) + Integer(Dropped.size()) + 1);
    fItems[name] = std::make_unique<TZtReportChannelItem>(std::make_unique<TZtReportChannel>(space));
    return name;
  }
  void DropChannel(StringView name) override {
    fItems.erase(String(name));
    Dropped.push_back(U8(name));
  }
  TZtReportChannelItem* GetChannel(StringView name) override {
    auto it = fItems.find(String(name));
    return it == fItems.end() ? nullptr : it->second.get();
  }
  std::vector<std::string> Dropped;

 private:
  std::map<String, std::unique_ptr<TZtReportChannelItem>> fItems;
};

class TZtColsRegistered {
 public:
  TZtColsRegistered() : Channels(rtl::NewObject<TZtColsChannels>()) {
    IntfCast<IZtApplicationContextInternals>(ZtTopContext())
        ->RegisterExtension(IZtReportChannelACe::IID, static_cast<IZtReportChannelACe*>(Channels.get()));
  }
  ~TZtColsRegistered() {
    IntfCast<IZtApplicationContextInternals>(ZtTopContext())->UnregisterExtension(IZtReportChannelACe::IID, false);
  }
  TZtColsRegistered(const TZtColsRegistered&) = delete;
  TZtColsRegistered& operator=(const TZtColsRegistered&) = delete;
  IPtr<TZtColsChannels> Channels;
};

struct TZtColsSpaceSource : rtl::TObject {
  IPtr<IZtObjectSpace> Space;
  void Get(TObject*, IPtr<IZtObjectSpace>& space) { space = Space; }
};

// An object space whose loads find the stored objects by OID, so that a
// test can change an object (its version) between two loads.
class TZtColsFirmSpace : public botest::TFakeObjectSpace {
 public:
  using botest::TFakeObjectSpace::Load;
  std::map<String, IPtr<botest::TFakeBusinessObject>> Stored;
  IPtr<IZtBusinessObject> Load(const TGUID&, StringView oid, bool, TZtSupportsBOCaching) override {
    ++Loads;
    auto it = Stored.find(String(oid));
    return it == Stored.end() ? nullptr : IPtr<IZtBusinessObject>(static_cast<IZtBusinessObject*>(it->second.get()));
  }
};

// A user field's definition with a numbered value list.
class TZtColsValueList : public TInterfacedObject, public virtual IZtFieldDefinition {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtFieldDefinition)
  Integer GetValueListKind() override { return Kind; }
  String GetValueListText() override { return Text; }
  Integer GetFirstValue() override { return First; }
  Integer Kind = 1;
  String Text;
  Integer First = 1;
};

// A fake object whose field descriptions carry that definition.
class TZtColsDescribedObject : public botest::TFakeBusinessObject {
 public:
  using botest::TFakeBusinessObject::TFakeBusinessObject;
  using botest::TFakeBusinessObject::FindFieldDesc;
  bool FindFieldDesc(StringView name, TZtBusinessFieldDescRecord& description) override {
    if (!botest::TFakeBusinessObject::FindFieldDesc(name, description)) return false;
    description.UserFieldDef2 = Definition;
    return true;
  }
  IPtr<IInterface> Definition;
};

// An object space whose dummy objects describe their fields with the value
// list (it counts how often one is asked for), with the host's function
// library in its context.
class TZtColsListSpace : public botest::TFakeObjectSpace {
 public:
  using botest::TFakeObjectSpace::GetDummyObject;
  TZtColsListSpace() : fLibrary(rtl::NewObject<exprtest::TExprFunctionLibrary>()) {
    Context = ZtNewApplicationContext(nullptr);
    IntfCast<IZtApplicationContextInternals>(Context)->RegisterExtension(
        IZtQRFunctionLibrary::IID, static_cast<IZtQRFunctionLibrary*>(fLibrary.get()));
  }
  IPtr<IZtBusinessObject> GetDummyObject(const TGUID& clsid) override {
    ++Dummies;
    auto* dummy = rtl::NewObject<TZtColsDescribedObject>(this, Classes[clsid], String(u"0000000000"));
    IPtr<IZtBusinessObject> result(static_cast<IZtBusinessObject*>(dummy));
    dummy->Definition = Definition;
    return result;
  }
  IPtr<IInterface> Definition;
  Integer Dummies = 0;

 private:
  IPtr<exprtest::TExprFunctionLibrary> fLibrary;
};

// Frees the test's form when it goes out of scope: declared after the
// locals the grid refers to (data sets, data sources), it goes before them.
class TZtColsFormCloser {
 public:
  explicit TZtColsFormCloser(vcl::TForm*& form) : fForm(form) {}
  ~TZtColsFormCloser() {
    rtl::FreeObject(fForm);
    fForm = nullptr;
  }
  TZtColsFormCloser(const TZtColsFormCloser&) = delete;
  TZtColsFormCloser& operator=(const TZtColsFormCloser&) = delete;

 private:
  vcl::TForm*& fForm;
};

class ZtDBGridColumns : public ::testing::Test {
 protected:
  void SetUp() override {
    vcl::UseHeadlessBackend();
    Data = zttest::Payments(
        6, [](Integer i) { return u"Platba " + rtl::IntToStr(i); }, [](Integer i) { return i * 10.5; });
    Source.SetDataSet(Data.get());
    Grid = zttest::GridOnForm(&Source, 640, 280, Form);
    Form->Show();
    vcl::Application->ProcessMessages();
    Grid->SetFocus();
  }
  void TearDown() override {
    rtl::FreeObject(Form);
    vcl::UseHeadlessBackend();
  }
  // The colour of the top left of column `col`'s cell in grid row `row`.
  vcl::TColor CellColour(Integer col, Integer row) {
    vcl::TBitmap picture;
    picture.SetSize(Grid->Width(), Grid->Height());
    Grid->PaintTo(picture.Canvas()->Handle(), 0, 0);
    const TRect r = Grid->CellRect(col, row);
    return vcl::ColorToRGB(picture.Canvas()->Pixels(r.Left + 3, r.Top + 3));
  }
  // The grid as painted now.
  void Paint(vcl::TBitmap& picture) {
    picture.SetSize(Grid->Width(), Grid->Height());
    Grid->PaintTo(picture.Canvas()->Handle(), 0, 0);
  }
  // The dark (text) pixels of column `col`'s cell in grid row `row`.
  Integer DarkPixels(vcl::TBitmap& picture, Integer col, Integer row) {
    const TRect r = Grid->CellRect(col, row);
    Integer n = 0;
    for (Integer y = r.Top; y < r.Bottom; ++y)
      for (Integer x = r.Left; x < r.Right; ++x) {
        const vcl::TColor c = vcl::ColorToRGB(picture.Canvas()->Pixels(x, y));
        if ((c & 0xFF) < 100 && ((c >> 8) & 0xFF) < 100 && ((c >> 16) & 0xFF) < 100) ++n;
      }
    return n;
  }
  // An object data set of `classId` over the fixture's object space.
  void BindObjects(TZtObjectDataSet& objects, const TGUID& classId) {
    objects.SetOnGetObjectSpace(rtl::MethodOf<&TZtColsSpaceSource::Get>(&Spaces));
    objects.SetBusinessObjectCLSID(ZRLGuid::Pack(classId));
  }
  // A new fake object of the data set's class, listed as its next record.
  static IPtr<botest::TFakeBusinessObject> AddObject(TZtObjectDataSet& objects, botest::TFakeObjectSpace* space,
                                                     const TGUID& classId) {
    IPtr<botest::TFakeBusinessObject> object = space->NewFake(classId);
    IPtr<botest::TFakeMoniker> moniker(rtl::NewObject<botest::TFakeMoniker>(object));
    moniker->CLSID = classId;
    objects.AddMoniker(moniker.get());
    return object;
  }
  template <class I>
  IPtr<I> Query(rtl::TObject* object) {
    IPtr<I> out;
    EXPECT_TRUE(Supports<I>(object, out)) << "no interface " << U8(rtl::GUIDToString(I::IID));
    return out;
  }

  std::unique_ptr<TZtMemoryDataset> Data;
  vcl::TDataSource Source;
  // The grid's object space (OnGetObjectSpace), alive until the grid goes.
  TZtColsSpaceSource Spaces;
  vcl::TForm* Form = nullptr;
  TZtDBGrid* Grid = nullptr;
};

// The grid, a column and its extender are found by GUID, and each answers
// through its interface what the others ask of it. The column's two views
// name different fields: the layout view the extender's, the extender's
// connector the column's own.
TEST_F(ZtDBGridColumns, GridColumnAndExtenderAnswerThroughTheirInterfaces) {
  for (const char16_t* name : {u"CISLO", u"NAZOV"}) Grid->Columns()->Add()->SetFieldName(name);
  TZtColumn* twice = zttest::AddDoubleColumn(Grid);
  TZtColumn* nazov = Grid->Columns()->GetColumn(1);

  const IPtr<IZtGridToColumnConnector> grid = Query<IZtGridToColumnConnector>(Grid);
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid->GetInstance(), Grid);
  EXPECT_EQ(grid->GetDataSet(), Data.get());
  EXPECT_EQ(grid->GetDataLink(), Grid->DataLink());
  EXPECT_EQ(grid->GetObjectSpace(), nullptr);
  EXPECT_FALSE(grid->GetIsColumnFixed(0));
  TZtQREvaluator* evaluator = grid->GetEvaluator();
  EXPECT_NE(dynamic_cast<TZtFieldListEvaluator*>(evaluator), nullptr) << "a memory data set's evaluator";
  EXPECT_EQ(grid->GetEvaluator(), evaluator) << "kept";
  EXPECT_FALSE(grid->ActiveRowSelected());
  Grid->SetMultiSelect(true);
  Grid->SelectedRows()->SetCurrentRowSelected(true);
  EXPECT_TRUE(grid->ActiveRowSelected());

  // The extender's connector: the column as its extender sees it.
  const IPtr<IZtColumnToColExtenderConnector> column = Query<IZtColumnToColExtenderConnector>(nazov);
  ASSERT_TRUE(column);
  EXPECT_EQ(column->GetGrid(), grid.get());
  EXPECT_EQ(column->GetInstance(), nazov);
  EXPECT_EQ(U8(column->GetFieldName()), "NAZOV");
  nazov->ColExtender()->SetFieldName(u"FIRMA");
  const IPtr<IZtGridColumn> view = Query<IZtGridColumn>(nazov);
  ASSERT_TRUE(view);
  EXPECT_EQ(U8(view->GetFieldName()), "FIRMA") << "the layout view reads the extender's";
  EXPECT_EQ(U8(column->GetFieldName()), "NAZOV") << "the connector reads the column's";
  EXPECT_EQ(U8(view->GetIdentificator()), "NAZOV");
  EXPECT_TRUE(nazov->IsSystem()) << "an inactive extender's column";
  nazov->ColExtender()->SetIsSystem(true);
  EXPECT_TRUE(view->GetIsSystem());
  nazov->ColExtender()->SetIsSystem(false);
  EXPECT_FALSE(view->GetIsSystem()) << "the extender's own flag";
  nazov->SetWidth(80);
  nazov->SetVisible(false);
  EXPECT_EQ(nazov->Width(), -1);
  EXPECT_EQ(view->GetRealWidth(), 80) << "hidden, with its width";
  EXPECT_FALSE(view->GetVisible());

  // The expression column's view forwards its extender's settings.
  const IPtr<IZtGridColumn> twiceView = Query<IZtGridColumn>(twice);
  EXPECT_EQ(U8(twiceView->GetIdentificator()), "DVA");
  EXPECT_EQ(U8(twiceView->CookFieldName()), "[CISLO] * 2");
  EXPECT_EQ(U8(twiceView->GetTitleCaption()), "Dvojnásobok");
  EXPECT_TRUE(twiceView->GetActive());
  EXPECT_EQ(twiceView->GetColumnType(), udtExpression);
  EXPECT_EQ(twiceView->GetCondBackColor(), vcl::clRed);
  EXPECT_EQ(U8(twiceView->GetCondition()), "[CISLO] > 2");
  const IPtr<IZtColumnToColExtenderConnector> twiceColumn = Query<IZtColumnToColExtenderConnector>(twice);
  EXPECT_EQ(twiceColumn->GetAlignment(), rtl::taRightJustify);
  twiceColumn->SetIndex(0);
  EXPECT_EQ(Grid->Columns()->GetColumn(0), twice);
  EXPECT_EQ(twiceColumn->GetIndex(), 0);

  // The extender, with its way back to the column.
  const IPtr<IZtColExtender> x = Query<IZtColExtender>(twice->ColExtender());
  const IPtr<IZtColExtenderExt> ext = Query<IZtColExtenderExt>(twice->ColExtender());
  ASSERT_TRUE(x && ext);
  EXPECT_EQ(x->GetInstance(), twice->ColExtender());
  EXPECT_EQ(ext->GetColumn().get(), twiceColumn.get());
  Data->MoveBy(3);  // record 4
  EXPECT_EQ(U8(x->GetDisplayValueAsString(nullptr)), "8");
  EXPECT_EQ(U8(x->Evaluate(u"[NAZOV] + '!'", 0, nullptr).Data), "Platba 4!") << "a string field of the record";
  EXPECT_EQ(U8(x->GetExpression()), "[CISLO] * 2");
  x->SetExpression(u"[CISLO] + 100");
  EXPECT_EQ(U8(x->GetDisplayValueAsString(nullptr)), "104");

  // Switching an extender on through its interface takes the column over.
  const IPtr<IZtColExtender> first = Query<IZtColExtender>(Grid->Columns()->GetColumn(1)->ColExtender());
  const IPtr<IZtColumnToColExtenderConnector> firstColumn =
      Query<IZtColumnToColExtenderConnector>(Grid->Columns()->GetColumn(1));
  EXPECT_EQ(U8(firstColumn->GetFieldName()), "CISLO");
  first->SetActive(true);
  EXPECT_EQ(U8(firstColumn->GetFieldName()), "") << "an active extender empties the column's field";
  EXPECT_TRUE(first->GetIsDesign());

  // Nothing else answers, and nothing is counted.
  void* none = nullptr;
  const TGUID other = TGUID::Parse("{0B0C4E7A-1111-4F22-9A33-445566778899}");
  EXPECT_EQ(twice->QueryInterface(other, &none), rtl::E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(twice->ColExtender()->QueryInterface(IZtGridColumn::IID, &none), rtl::E_NOINTERFACE);
  EXPECT_EQ(twice->_AddRef(), -1);
  EXPECT_EQ(twice->ColExtender()->_Release(), -1);
}

// Over a memory data set the column reads the record through a field list:
// values, the condition's colours, and a field that names objects of a
// class (Firm.Name) read through the grid's report channel.
TEST_F(ZtDBGridColumns, AMemoryDataSetIsReadThroughAFieldListWithItsLinks) {
  exprtest::TExprHost host;
  const TGUID firmClass = TGUID::Parse("{6A1F0C2D-3B4E-4F50-8162-738495A6B7C8}");
  host.Space()->Row(firmClass, u"0000000001").SetString(u"Name", u"Alfa");
  host.Space()->Row(firmClass, u"0000000002").SetString(u"Name", u"Beta");
  TZtMemoryDataset firms;
  firms.FieldDefs()->Add(u"FIRMA", vcl::ftWideString, 10);
  firms.FieldDefs()->Add(u"POCET", vcl::ftInteger);
  firms.Open();
  struct TClassOfField : rtl::TObject {
    String Firm;
    void Get(TObject*, StringView field, String& clsid) {
      if (rtl::SameText(field, u"FIRMA")) clsid = Firm;
    }
  } classOf;
  classOf.Firm = ZRLGuid::Pack(firmClass);
  firms.OnGetCLSIDForField = rtl::MethodOf<&TClassOfField::Get>(&classOf);
  for (const char16_t* oid : {u"0000000001", u"0000000002", u"0000000001"})
    firms.AppendRecord({rtl::Variant(String(oid)), rtl::Variant(Integer(3))});
  firms.First();
  vcl::TDataSource source;
  const TZtColsFormCloser closer(Form);
  source.SetDataSet(&firms);
  Grid->SetDataSource(&source);
  Grid->Columns()->Add()->SetFieldName(u"POCET");
  auto* name = static_cast<TZtColumn*>(Grid->Columns()->Add());
  TZtColExtender* x = name->ColExtender();
  x->SetActive(true);
  x->SetColumnType(udtExpression);
  x->SetExpression(u"[FIRMA.Name] + ' ' + [POCET]");
  x->SetConditionalFormat(true);
  x->SetCondition(u"[FIRMA.Name] = 'Beta'");
  x->SetIsCondBackColor(true);
  x->SetCondBackColor(vcl::clRed);
  x->SetIsBackColor(true);
  x->SetBackColor(vcl::clYellow);
  vcl::Application->ProcessMessages();
  // The grid's object space, once its columns are laid out (a grid with an
  // object space asks the host for its column-layout manager).
  Spaces.Space = IPtr<IZtObjectSpace>(static_cast<IZtObjectSpace*>(host.Space()));
  Grid->OnGetObjectSpace = rtl::MethodOf<&TZtColsSpaceSource::Get>(&Spaces);

  EXPECT_EQ(U8(x->GetDisplayValueAsString()), "Alfa 3");
  EXPECT_NE(host.Registry()->GetChannel(Grid->Evaluator()->ReportChannel()), nullptr)
      << "the grid made a channel of the registry";
  EXPECT_FALSE(x->EvalCondition());
  firms.Next();
  EXPECT_EQ(U8(x->GetDisplayValueAsString()), "Beta 3");
  EXPECT_TRUE(x->EvalCondition());
  EXPECT_EQ(x->Cache(), nullptr) << "no business object, nothing kept";

  firms.First();
  Grid->SetFocus();
  EXPECT_EQ(CellColour(2, 2), vcl::ColorToRGB(vcl::clRed)) << "Beta's row";
  EXPECT_EQ(CellColour(2, 3), vcl::ColorToRGB(vcl::clYellow)) << "Alfa's second row";
}

// The evaluator follows the kind of the data set: an object evaluator for
// any other data set, taking over the report channel, which the grid drops
// when it goes.
TEST_F(ZtDBGridColumns, TheEvaluatorFollowsTheDataSetAndKeepsItsChannel) {
  TZtColsRegistered registry;
  auto* space = rtl::NewObject<botest::TFakeObjectSpace>();
  Spaces.Space = IPtr<IZtObjectSpace>(static_cast<IZtObjectSpace*>(space));
  TZtColumn* twice = zttest::AddDoubleColumn(Grid);
  Grid->OnGetObjectSpace = rtl::MethodOf<&TZtColsSpaceSource::Get>(&Spaces);
  EXPECT_EQ(U8(twice->ColExtender()->GetDisplayValueAsString()), "2");
  const String channel = Grid->Evaluator()->ReportChannel();
  EXPECT_EQ(U8(channel), "K1") << "an expression column asks the grid for a channel";
  EXPECT_NE(dynamic_cast<TZtFieldListEvaluator*>(Grid->Evaluator()), nullptr);

  dstest::TRowDataSet rows(std::vector<botest::TFakeField>{botest::TFakeField(u"CISLO", dtInteger, 0)});
  rows.StoreRow(u"0000000001", {rtl::Variant(int(21))});
  rows.Open();
  vcl::TDataSource source;
  const TZtColsFormCloser closer(Form);
  source.SetDataSet(&rows);
  Grid->OnGetObjectSpace = {};
  Grid->SetDataSource(&source);
  Grid->OnGetObjectSpace = rtl::MethodOf<&TZtColsSpaceSource::Get>(&Spaces);
  EXPECT_NE(dynamic_cast<TZtObjectEvaluator*>(Grid->Evaluator()), nullptr) << "another data set, another kind";
  EXPECT_EQ(Grid->Evaluator()->ReportChannel(), channel);
  EXPECT_EQ(U8(twice->ColExtender()->GetDisplayValueAsString()), "42") << "the record's fields as parameters";
  EXPECT_TRUE(twice->ColExtender()->EvalCondition());
  rtl::FreeObject(Form);
  Form = nullptr;
  EXPECT_EQ(registry.Channels->Dropped, (std::vector<std::string>{"K1"}));
}

// Payments (an object data set) whose link field Firma names one of two
// firms (Code 1 and 2), each loaded by OID through the grid's object
// space, which counts its loads.
class ZtDBGridColumnsLinked : public ZtDBGridColumns {
 protected:
  void SetUp() override {
    ZtDBGridColumns::SetUp();
    Space = rtl::NewObject<TZtColsFirmSpace>();
    Spaces.Space = IPtr<IZtObjectSpace>(static_cast<IZtObjectSpace*>(Space));
    Space->Classes[FirmClass] = {botest::TFakeField(u"Code", dtInteger, 0)};
    Space->Classes[PaymentClass] = {botest::TFakeField(u"Firma", dtString, 10),
                                    botest::TFakeField(u"Suma", dtFloat, 0)};
    for (Integer code : {1, 2}) {
      IPtr<botest::TFakeBusinessObject> firm = Space->NewFake(FirmClass);
      firm->Param(u"Code")->SetAsInteger(code);
      Space->Stored[firm->OID] = firm;
      Firms.push_back(firm);
    }
    BindObjects(Payments, PaymentClass);
  }
  void TearDown() override {
    ZtDBGridColumns::TearDown();
    Firms.clear();
  }
  // A payment of `firm` (an OID, or any text) over `amount`.
  IPtr<botest::TFakeBusinessObject> AddPayment(const String& firm, double amount) {
    IPtr<botest::TFakeBusinessObject> payment = AddObject(Payments, Space, PaymentClass);
    payment->Param(u"Firma")->SetAsString(firm);
    payment->Param(u"Suma")->SetAsFloat(amount);
    return payment;
  }
  // A new expression column reading the firm that Firma names.
  TZtColExtender* LinkedColumn(StringView expression) {
    auto* column = static_cast<TZtColumn*>(Grid->Columns()->Add());
    column->SetWidth(90);
    TZtColExtender* x = column->ColExtender();
    x->SetActive(true);
    x->SetColumnType(udtExpression);
    x->SetFieldName(u"Firma");
    x->SetBusinessObjectCLSID(ZRLGuid::Pack(FirmClass));
    x->SetExpression(expression);
    return x;
  }
  // The grid shows the payments, on the first.
  void ShowPayments() {
    Payments.Open();
    PaymentsSource.SetDataSet(&Payments);
    Grid->SetDataSource(&PaymentsSource);
    Grid->OnGetObjectSpace = rtl::MethodOf<&TZtColsSpaceSource::Get>(&Spaces);
    Payments.First();
  }
  // The column's text for the payment `record` (1 the first).
  std::string Value(TZtColExtender* x, Integer record) {
    Payments.First();
    Payments.MoveBy(record - 1);
    return U8(x->GetDisplayValueAsString());
  }

  const TGUID PaymentClass = TGUID::Parse("{1D2C3B4A-5968-4A7B-8C9D-0E1F2A3B4C5D}");
  const TGUID FirmClass = TGUID::Parse("{9E8D7C6B-5A49-4382-9170-6F5E4D3C2B1A}");
  TZtColsRegistered Registry;
  TZtColsFirmSpace* Space = nullptr;
  std::vector<IPtr<botest::TFakeBusinessObject>> Firms;
  TZtObjectDataSet Payments;
  vcl::TDataSource PaymentsSource;
};

// Payments that name the same firm share the value kept for the firm and
// its version, even when their own fields differ: the second payment of a
// firm is not evaluated again. Another firm, and a new version of the
// firm, are evaluated; a link that is no object id leaves the cell empty,
// loading nothing, also after a payment is written with such a link.
TEST_F(ZtDBGridColumnsLinked, PaymentsOfOneFirmShareTheValueKeptForTheFirm) {
  AddPayment(Firms[0]->OID, 100);
  AddPayment(Firms[0]->OID, 300);
  AddPayment(Firms[1]->OID, 100);
  AddPayment(u"x", 100);
  TZtColExtender* firmOnly = LinkedColumn(u"[Code] * 10");
  TZtColExtender* withSum = LinkedColumn(u"[Code] * 10 + [Suma]");
  ShowPayments();

  EXPECT_EQ(Value(firmOnly, 1), "10");
  ASSERT_NE(firmOnly->Cache(), nullptr);
  TQREvResultCacheFoundState found = cfsNotFound;
  EXPECT_EQ(U8(firmOnly->Cache()->ValueResultOf(Firms[0]->OID, 1, 0, found).Data), "10");
  EXPECT_EQ(found, cfsValid) << "kept under the firm's OID";
  TZtEvalDisplayResult kept;
  kept.Data = u"kept";
  firmOnly->Cache()->ChangeValueResult(Firms[0]->OID, 1, 0, kept);
  EXPECT_EQ(Value(firmOnly, 2), "kept") << "the second payment of the same firm is not evaluated again";
  EXPECT_EQ(Value(firmOnly, 3), "20") << "another firm";

  // The payments' own sums differ, yet the firm's value is shared.
  for (const auto& [record, text] : std::vector<std::pair<Integer, std::string>>{{1, "110"}, {2, "110"}, {3, "120"}})
    EXPECT_EQ(Value(withSum, record), text) << "payment " << record;
  const Integer loads = Space->Loads;
  EXPECT_EQ(Value(withSum, 4), "") << "no object id in the link: nothing evaluated";
  EXPECT_EQ(Space->Loads, loads) << "and nothing loaded";

  Firms[0]->Version = 2;
  Firms[0]->Param(u"Code")->SetAsInteger(5);
  for (const auto& [x, record, text] : std::vector<std::tuple<TZtColExtender*, Integer, std::string>>{
           {firmOnly, 1, "50"}, {firmOnly, 2, "50"}, {withSum, 2, "350"}, {withSum, 1, "350"}})
    EXPECT_EQ(Value(x, record), text) << "a new version of the firm, payment " << record;
  firmOnly->Cache()->ValueResultOf(Firms[0]->OID, 2, 0, found);
  EXPECT_EQ(found, cfsValid);

  Payments.First();
  Payments.Edit();
  Payments.FieldByName(u"Firma")->SetAsString(u"x");
  Payments.Post();
  EXPECT_EQ(Value(withSum, 1), "") << "a payment written without an object id";
}

// A painted cell reads its record once for its value, its condition and
// its colour: one load of the linked firm per cell, and the payment's
// fields are copied only while a value is not kept.
TEST_F(ZtDBGridColumnsLinked, APaintedCellReadsItsRecordOnce) {
  AddPayment(Firms[0]->OID, 100);
  AddPayment(Firms[1]->OID, 200);
  AddPayment(Firms[0]->OID, 300);
  TZtColExtender* x = LinkedColumn(u"[Code] * 10 + [Suma]");
  x->SetConditionalFormat(true);
  x->SetCondition(u"[Suma] > 150");
  x->SetIsCondForeColor(true);
  x->SetCondForeColor(vcl::clRed);
  x->SetExpressionBackColor(u"[Code] * 255");
  ShowPayments();
  Grid->SetFocus();
  vcl::TBitmap picture;
  picture.SetSize(Grid->Width(), Grid->Height());
  const auto paint = [&] { Grid->PaintTo(picture.Canvas()->Handle(), 0, 0); };

  Integer loads = Space->Loads, fills = x->ContextFills();
  paint();
  EXPECT_EQ(Space->Loads - loads, 3) << "one load per painted cell";
  EXPECT_EQ(x->ContextFills() - fills, 3) << "one copy of the fields per painted cell";
  const TRect second = Grid->CellRect(1, 2);
  EXPECT_EQ(vcl::ColorToRGB(picture.Canvas()->Pixels(second.Left + 2, second.Top + 2)),
            vcl::ColorToRGB(vcl::TColor(2 * 255)))
      << "the colour of the second firm";

  loads = Space->Loads;
  fills = x->ContextFills();
  paint();
  EXPECT_EQ(Space->Loads - loads, 3);
  EXPECT_EQ(x->ContextFills() - fills, 0) << "every value kept";
}

// The display types' drawing over payments of parts, differences and
// quantities: a percent bar over its part of the cell (past 100 % in the
// over colour with an end marker, none below 0, text only when asked), a
// difference's sign at the left edge with the magnitude right-aligned, two
// fields in one cell whose first text loses characters from its start
// until it fits, and a colour expression filling a rounded rectangle.
TEST_F(ZtDBGridColumns, DisplayTypesDrawBarsSignsTwoFieldsAndRoundedBackgrounds) {
  TZtMemoryDataset rows;
  rows.FieldDefs()->Add(u"PODIEL", vcl::ftFloat);
  rows.FieldDefs()->Add(u"ROZDIEL", vcl::ftFloat);
  rows.FieldDefs()->Add(u"PRAZDNY", vcl::ftWideString, 5);
  rows.FieldDefs()->Add(u"MNOZSTVO", vcl::ftFloat);
  rows.FieldDefs()->Add(u"JEDNOTKA", vcl::ftWideString, 4);
  rows.Open();
  // Record 1 stays current (drawn in the grid's highlight).
  for (const auto& [part, difference] : std::vector<std::pair<double, double>>{{0, 0}, {0.4, -3}, {1.5, 0}, {-0.2, 7}})
    rows.AppendRecord({rtl::Variant(part), rtl::Variant(difference), rtl::Variant(String()),
                       rtl::Variant(123456789.25), rtl::Variant(String(u"ks"))});
  rows.First();
  vcl::TDataSource source;
  const TZtColsFormCloser closer(Form);
  source.SetDataSet(&rows);
  Grid->SetDataSource(&source);
  const auto linked = [&](StringView field, TZtUserDefColDisplayType type) {
    auto* column = static_cast<TZtColumn*>(Grid->Columns()->Add());
    column->SetWidth(100);
    TZtColExtender* x = column->ColExtender();
    x->SetActive(true);
    x->SetFieldName(field);
    x->SetDisplayType(type);
    return column;
  };
  TZtColExtender* bar = linked(u"PODIEL", uddtPercent)->ColExtender();  // grid column 1
  bar->SetIsOver100Color(true);
  bar->SetOver100Color(vcl::clPurple);
  TZtColExtender* barText = linked(u"PODIEL", uddtPercent)->ColExtender();  // 2
  barText->SetDisplayPercent(true);
  TZtColumn* difference = linked(u"ROZDIEL", uddtDifferenceInQuantity);  // 3
  difference->SetAlignment(rtl::taRightJustify);
  Grid->Columns()->Add()->SetFieldName(u"PRAZDNY");  // 4
  auto* twoFields = static_cast<TZtColumn*>(Grid->Columns()->Add());  // 5
  twoFields->SetFieldName(u"$MNOZSTVO$JEDNOTKA");
  twoFields->SetWidth(70);
  twoFields->ColExtender()->SetActiveOnSystem(true);
  TZtColExtender* rounded = linked(u"PRAZDNY", uddtDefault)->ColExtender();  // 6
  rounded->SetBackFillRectangle(true);
  rounded->SetExpressionBackColor(u"255");
  Grid->SetFocus();

  vcl::TBitmap picture;
  picture.SetSize(Grid->Width(), Grid->Height());
  Grid->PaintTo(picture.Canvas()->Handle(), 0, 0);
  const auto at = [&](Integer x, Integer y) { return vcl::ColorToRGB(picture.Canvas()->Pixels(x, y)); };
  const auto dark = [&](Integer left, Integer right, Integer top, Integer bottom) {
    Integer n = 0;
    for (Integer y = top; y < bottom; ++y)
      for (Integer x = left; x < right; ++x) {
        const vcl::TColor c = at(x, y);
        if ((c & 0xFF) < 100 && ((c >> 8) & 0xFF) < 100 && ((c >> 16) & 0xFF) < 100) ++n;
      }
    return n;
  };
  const vcl::TColor green = vcl::ColorToRGB(ZtNamedColor(u"qcl_SignalColor_Green", vcl::clGreen));
  const vcl::TColor back = vcl::ColorToRGB(Grid->Color());

  TRect r = Grid->CellRect(1, 2);  // 40 %
  const Integer middle = (r.Top + r.Bottom) / 2;
  EXPECT_EQ(at(r.Left + 3, middle), green);
  EXPECT_EQ(at(r.Left + r.Width() * 4 / 10 - 3, middle), green);
  EXPECT_EQ(at(r.Left + r.Width() * 4 / 10 + 3, middle), back);
  EXPECT_EQ(dark(r.Left, r.Right, r.Top, r.Bottom), 0) << "no text unless asked";
  r = Grid->CellRect(2, 2);
  EXPECT_GT(dark(r.Left, r.Right, r.Top, r.Bottom), 0) << "40%";
  r = Grid->CellRect(1, 3);  // 150 %
  EXPECT_EQ(at(r.Left + 3, middle + r.Height()), vcl::ColorToRGB(vcl::clPurple));
  EXPECT_EQ(at(r.Right - 20, r.Top + 2), vcl::ColorToRGB(vcl::clPurple)) << "the whole width";
  EXPECT_NE(at(r.Right - 3, r.Top + 3), vcl::ColorToRGB(vcl::clPurple)) << "the end marker";
  r = Grid->CellRect(1, 4);  // -20 %
  EXPECT_EQ(at(r.Left + 3, (r.Top + r.Bottom) / 2), back) << "no bar";

  // Signs: "-" for -3, none for 0, "+" for 7, each at the left edge.
  const Integer blank = Grid->Canvas()->TextWidth(u" ");
  const Integer signWidth = Grid->Canvas()->TextWidth(u"+");
  for (const auto& [row, signed_] : std::vector<std::pair<Integer, bool>>{{2, true}, {3, false}, {4, true}}) {
    r = Grid->CellRect(3, row);
    EXPECT_EQ(dark(r.Left + blank, r.Left + blank + signWidth, r.Top, r.Bottom) > 0, signed_) << "row " << row;
    EXPECT_GT(dark(r.Right - 3 * blank, r.Right, r.Top, r.Bottom), 0) << "the magnitude on the right, row " << row;
  }
  EXPECT_EQ(dark(Grid->CellRect(3, 3).Left + blank + signWidth, Grid->CellRect(3, 3).Right - 3 * blank,
                 Grid->CellRect(3, 3).Top, Grid->CellRect(3, 3).Bottom),
            0)
      << "0 is one digit on the right";

  // The quantity's text is cut from its start: nothing spills into the
  // empty column before it, and the unit is drawn at the right.
  for (Integer row = 2; row <= 4; ++row) {
    const TRect before = Grid->CellRect(4, row), cell = Grid->CellRect(5, row);
    EXPECT_EQ(dark(before.Left, before.Right - 1, before.Top, before.Bottom), 0) << "row " << row;
    const Integer half = cell.Left + cell.Width() / 2;
    EXPECT_GT(dark(half, cell.Right, cell.Top, cell.Bottom), 0) << "the unit, row " << row;
    EXPECT_GT(dark(cell.Left, half, cell.Top, cell.Bottom), 0) << "the quantity, row " << row;
  }

  // The colour expression fills a rounded rectangle inside the cell.
  r = Grid->CellRect(6, 2);
  EXPECT_EQ(at(r.Left + 6, (r.Top + r.Bottom) / 2), vcl::ColorToRGB(vcl::clRed));
  EXPECT_EQ(at(r.Left + 1, (r.Top + r.Bottom) / 2), back) << "a margin around it";
  EXPECT_EQ(rounded->EvalExpressionBackColor(), 255);
  rounded->SetExpressionBackColor(u"1 / 0");
  EXPECT_EQ(rounded->EvalExpressionBackColor(), 0xFFFFFF) << "a failed colour is white";
}

// A counted column shows the line of its field's value list that the
// record's number stands for (the list starts at 1: A, B, C): 0 is empty,
// numbers outside the list and texts that are no number are named as not
// found. The list is read once per expression; a field without one of the
// prefixes S_, U_, X_, Y_ shows its numbers as they are.
TEST_F(ZtDBGridColumns, ACountedColumnShowsTheLinesOfItsValueList) {
  TZtColsRegistered registry;
  const TGUID orderClass = TGUID::Parse("{7C6B5A49-3827-4165-9E8D-7C6B5A493827}");
  auto* space = rtl::NewObject<TZtColsListSpace>();
  Spaces.Space = IPtr<IZtObjectSpace>(static_cast<IZtObjectSpace*>(space));
  auto* list = rtl::NewObject<TZtColsValueList>();
  space->Definition = IPtr<IInterface>(static_cast<IZtFieldDefinition*>(list));
  list->Text = u"A\r\nB\r\nC";
  space->Classes[orderClass] = {botest::TFakeField(u"S_Stav", dtInteger, 0), botest::TFakeField(u"S_Kod", dtString, 10),
                                botest::TFakeField(u"Stav", dtInteger, 0)};
  TZtObjectDataSet orders;
  BindObjects(orders, orderClass);
  for (const auto& [number, code] : std::vector<std::pair<Integer, const char16_t*>>{
           {1, u"2"}, {3, u"x"}, {0, u""}, {4, u"1"}, {-2, u"3"}}) {
    IPtr<botest::TFakeBusinessObject> order = AddObject(orders, space, orderClass);
    order->Param(u"S_Stav")->SetAsInteger(number);
    order->Param(u"Stav")->SetAsInteger(number);
    order->Param(u"S_Kod")->SetAsString(code);
  }
  orders.Open();
  vcl::TDataSource source;
  const TZtColsFormCloser closer(Form);
  source.SetDataSet(&orders);
  Grid->SetDataSource(&source);
  const auto counted = [&](StringView expression) {
    TZtColExtender* x = static_cast<TZtColumn*>(Grid->Columns()->Add())->ColExtender();
    x->SetActive(true);
    x->SetColumnType(udtCounted);
    x->SetExpression(expression);
    return x;
  };
  TZtColExtender* state = counted(u"S_Stav");
  TZtColExtender* code = counted(u"S_Kod");
  TZtColExtender* plain = counted(u"Stav");
  Grid->OnGetObjectSpace = rtl::MethodOf<&TZtColsSpaceSource::Get>(&Spaces);
  // Names are looked up among the functions of the grid's channel first.
  Grid->CreateChannel();
  const auto texts = [&](TZtColExtender* x) {
    std::vector<std::string> out;
    for (orders.First(); !orders.Eof(); orders.Next()) out.push_back(U8(x->GetDisplayValueAsString()));
    return out;
  };

  const auto missing = [](const std::string& what) { return "Položka vyúčtovania (" + what + ") nebola nájdená"; };
  const Integer dummies = space->Dummies;
  EXPECT_EQ(texts(state), (std::vector<std::string>{"A", "C", "", missing("4"), missing("-2")}));
  EXPECT_EQ(texts(code), (std::vector<std::string>{"B", missing("x"), "", "A", "C"}));
  EXPECT_EQ(texts(plain), (std::vector<std::string>{"1", "3", "0", "4", "-2"})) << "no value list for Stav";
  EXPECT_EQ(space->Dummies - dummies, 2) << "one look-up per counted expression";
  texts(state);
  EXPECT_EQ(space->Dummies - dummies, 2);

  // Another expression reads its list again; a list of another kind is
  // none, and the numbers show as they are.
  list->Kind = 4;
  state->SetExpression(u"U_Stav");
  state->SetExpression(u"S_Stav");
  EXPECT_EQ(texts(state), (std::vector<std::string>{"1", "3", "0", "4", "-2"}));
  EXPECT_EQ(space->Dummies - dummies, 3);
}

// A two-field cell whose name lacks its second "$" shows its first field
// alone; a field of the name that the data set does not have is the data
// set's field-not-found error, also on a later draw. The fields are found
// anew in a data set that replaced the grid's.
TEST_F(ZtDBGridColumns, TwoFieldCellsShowTheirFieldsOrTheMissingFieldsError) {
  const auto quantities = [](const char16_t* unit, bool empty) {
    auto rows = std::make_unique<TZtMemoryDataset>();
    rows->FieldDefs()->Add(u"MNOZSTVO", vcl::ftFloat);
    rows->FieldDefs()->Add(u"JEDNOTKA", vcl::ftWideString, 4);
    rows->Open();
    for (Integer i = 0; i < 2; ++i)
      rows->AppendRecord({empty ? rtl::Variant() : rtl::Variant(123.5), rtl::Variant(String(unit))});
    rows->First();
    return rows;
  };
  const std::unique_ptr<TZtMemoryDataset> shown = quantities(u"ks", false), blank = quantities(u"", true);
  vcl::TDataSource source;
  const TZtColsFormCloser closer(Form);
  source.SetDataSet(shown.get());
  Grid->SetDataSource(&source);
  // Grid columns 1 and 2.
  for (const char16_t* name : {u"$MNOZSTVO", u"$MNOZSTVO$JEDNOTKA"}) {
    auto* column = static_cast<TZtColumn*>(Grid->Columns()->Add());
    column->SetFieldName(name);
    column->SetWidth(90);
    column->ColExtender()->SetActiveOnSystem(true);
  }
  Grid->SetFocus();
  vcl::TBitmap picture;
  ASSERT_NO_THROW(Paint(picture));
  for (Integer col : {1, 2}) EXPECT_GT(DarkPixels(picture, col, 2), 0) << "column " << col;

  source.SetDataSet(blank.get());
  ASSERT_NO_THROW(Paint(picture));
  EXPECT_EQ(DarkPixels(picture, 2, 2), 0) << "the new data set's empty fields";
  source.SetDataSet(shown.get());
  ASSERT_NO_THROW(Paint(picture));
  EXPECT_GT(DarkPixels(picture, 2, 2), 0);

  // A missing first or second field, on every draw.
  auto* first = static_cast<TZtColumn*>(Grid->Columns()->GetColumn(0));
  for (const char16_t* name : {u"$NIC$JEDNOTKA", u"$MNOZSTVO$NIC", u"$NIC"}) {
    SCOPED_TRACE(U8(name));
    first->SetFieldName(name);
    for (Integer draw = 0; draw < 2; ++draw)
      EXPECT_THROW(first->ColExtender()->Draw(Grid->CellRect(1, 2), TGridDrawState()), vcl::EDatabaseError);
  }
}

// A counted column looks its value list up again when the grid shows
// another data set: what was found (or not found) for the old one is not
// shown for the new. While nothing changes the list is not looked up again.
TEST_F(ZtDBGridColumns, ACountedColumnLooksItsListUpAgainForANewDataSet) {
  TZtColsRegistered registry;
  const TGUID orderClass = TGUID::Parse("{2B3C4D5E-6F70-4182-93A4-B5C6D7E8F901}");
  IPtr<TZtColsListSpace> space(rtl::NewObject<TZtColsListSpace>());
  auto* list = rtl::NewObject<TZtColsValueList>();
  space->Definition = IPtr<IInterface>(static_cast<IZtFieldDefinition*>(list));
  list->Text = u"A\r\nB\r\nC";
  space->Classes[orderClass] = {botest::TFakeField(u"S_Stav", dtInteger, 0)};
  Spaces.Space = IPtr<IZtObjectSpace>(static_cast<IZtObjectSpace*>(space.get()));
  TZtObjectDataSet orders;
  BindObjects(orders, orderClass);
  for (Integer number : {1, 3}) AddObject(orders, space.get(), orderClass)->Param(u"S_Stav")->SetAsInteger(number);
  orders.Open();
  vcl::TDataSource source;
  const TZtColsFormCloser closer(Form);
  TZtColExtender* x = static_cast<TZtColumn*>(Grid->Columns()->Add())->ColExtender();
  x->SetActive(true);
  x->SetColumnType(udtCounted);
  x->SetExpression(u"S_Stav");
  Grid->OnGetObjectSpace = rtl::MethodOf<&TZtColsSpaceSource::Get>(&Spaces);
  // Over the memory data set there is no list to find.
  x->GetDisplayValueAsString();

  source.SetDataSet(&orders);
  Grid->SetDataSource(&source);
  Grid->CreateChannel();
  const auto texts = [&] {
    std::vector<std::string> out;
    for (orders.First(); !orders.Eof(); orders.Next()) out.push_back(U8(x->GetDisplayValueAsString()));
    return out;
  };
  EXPECT_EQ(texts(), (std::vector<std::string>{"A", "C"})) << "the object data set's list";
  const Integer dummies = space->Dummies;
  EXPECT_EQ(texts(), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(space->Dummies, dummies) << "not looked up again while nothing changes";
  Grid->SetDataSource(&Source);
  EXPECT_EQ(U8(x->GetDisplayValueAsString()), "Neznáma premenná: S_STAV")
      << "the memory data set has no list: the evaluator's text is no item of another list";
}

// A percent bar of a part far beyond 100 % fills the cell in the over
// colour as one just past 100 % does; a part far below 0 paints no bar.
TEST_F(ZtDBGridColumns, PercentBarsOfHugePartsStayInTheirCell) {
  TZtMemoryDataset rows;
  rows.FieldDefs()->Add(u"PODIEL", vcl::ftFloat);
  rows.Open();
  for (double part : {0.0, 1.5, 1e12, -1e12}) rows.AppendRecord({rtl::Variant(part)});
  rows.First();
  vcl::TDataSource source;
  const TZtColsFormCloser closer(Form);
  source.SetDataSet(&rows);
  Grid->SetDataSource(&source);
  auto* column = static_cast<TZtColumn*>(Grid->Columns()->Add());
  column->SetWidth(100);
  TZtColExtender* x = column->ColExtender();
  x->SetActive(true);
  x->SetFieldName(u"PODIEL");
  x->SetDisplayType(uddtPercent);
  x->SetIsOver100Color(true);
  x->SetOver100Color(vcl::clPurple);
  Grid->SetFocus();
  vcl::TBitmap picture;
  Paint(picture);
  const vcl::TColor back = vcl::ColorToRGB(Grid->Color());
  for (const auto& [row, colour] : std::vector<std::pair<Integer, vcl::TColor>>{
           {2, vcl::ColorToRGB(vcl::clPurple)}, {3, vcl::ColorToRGB(vcl::clPurple)}, {4, back}}) {
    const TRect r = Grid->CellRect(1, row);
    for (Integer at : {r.Left + 3, r.Left + r.Width() / 2, r.Right - 20})
      EXPECT_EQ(vcl::ColorToRGB(picture.Canvas()->Pixels(at, (r.Top + r.Bottom) / 2)), colour)
          << "row " << row << ", x " << at - r.Left;
  }
}

// A check column's box, in the system look and under custom styles whose
// check-box elements have other sizes: 14 x 14 pixels in the system look,
// the style's element size otherwise (one pixel further left), centred in
// the cell's height and placed by the column's alignment; a box taller or
// wider than its cell takes the cell's height or width. A custom style
// draws its own element for a ticked and for a clear box.
TEST_F(ZtDBGridColumns, CheckBoxesTakeTheStylesSizeAndShrinkToTheirCell) {
  TZtMemoryDataset rows;
  rows.FieldDefs()->Add(u"HOTOVO", vcl::ftBoolean);
  rows.Open();
  // Record 1 stays current (drawn in the grid's highlight); rows 2 and 3
  // are measured.
  for (const bool done : {false, true, false}) rows.AppendRecord({rtl::Variant(done)});
  rows.First();
  vcl::TDataSource source;
  const TZtColsFormCloser closer(Form);
  source.SetDataSet(&rows);
  Grid->SetDataSource(&source);
  const std::vector<std::pair<Integer, rtl::TAlignment>> columns{
      {60, rtl::taCenter}, {60, rtl::taLeftJustify}, {60, rtl::taRightJustify}, {9, rtl::taCenter}};
  for (const auto& [width, alignment] : columns) {
    auto* column = static_cast<TZtColumn*>(Grid->Columns()->Add());
    column->SetWidth(width);
    column->SetAlignment(alignment);
    TZtColExtender* x = column->ColExtender();
    x->SetActive(true);
    x->SetFieldName(u"HOTOVO");
    x->SetDisplayType(uddtCheck);
  }
  Grid->SetFocus();
  const Integer rowHeight = Grid->CellRect(1, 2).Height();
  ASSERT_GT(rowHeight, 16);

  // Where the box of grid column `col` goes for a box of `size`.
  const auto expected = [&](Integer col, Integer row, TSize size) {
    const TRect r = Grid->CellRect(col, row);
    const Integer blank = Grid->Canvas()->TextWidth(u" ");
    const Integer h = std::min(size.cy, r.Height()), w = std::min(size.cx, r.Width());
    const Integer top = size.cy > r.Height() ? r.Top : r.Top + (r.Height() - size.cy) / 2;
    Integer left = r.Left + (r.Width() - size.cx) / 2;
    if (size.cx > r.Width())
      left = r.Left;
    else if (columns[size_t(col - 1)].second == rtl::taLeftJustify)
      left = r.Left + blank;
    else if (columns[size_t(col - 1)].second == rtl::taRightJustify)
      left = r.Right - size.cx - blank;
    return TRect(left, top, left + w, top + h);
  };

  // The system look: the platform's check box in the rectangle worked out.
  {
    SCOPED_TRACE("system look");
    vcl::TStyleManager::Reset();
    const zcltest::TPaintRecord painted(Grid);
    // The frame controls' rectangles (a group record names its own).
    std::vector<TRect> boxes;
    for (const vcl::TDrawRecord& b : painted.Of(u"DrawFrameControl")) {
      int l = 0, t = 0, r = 0, btm = 0;
      ASSERT_EQ(std::sscanf(U8(b.Line).c_str(), "DrawFrameControl (%d, %d, %d, %d)", &l, &t, &r, &btm), 4) << U8(b.Line);
      boxes.emplace_back(l, t, r, btm);
    }
    for (Integer row = 2; row <= 3; ++row)
      for (Integer col = 1; col <= Integer(columns.size()); ++col) {
        const TRect cell = Grid->CellRect(col, row);
        std::vector<std::string> inCell;
        for (const TRect& b : boxes)
          if (b.Top >= cell.Top && b.Bottom <= cell.Bottom && b.Left >= cell.Left && b.Right <= cell.Right)
            inCell.push_back(U8(rtl::RectToString(b)));
        EXPECT_EQ(inCell, std::vector<std::string>{U8(rtl::RectToString(expected(col, row, TSize{14, 14})))})
            << "column " << col << ", row " << row;
      }
  }

  // Custom styles: the clear box's element green, the ticked one's blue.
  struct TStyleCase {
    const char* Name;
    TSize Size;
  };
  for (const TStyleCase& c : {TStyleCase{"wide", {18, 12}}, TStyleCase{"tall", {16, 40}}}) {
    SCOPED_TRACE(c.Name);
    const std::string size = std::to_string(c.Size.cx) + "," + std::to_string(c.Size.cy);
    const std::string text = "[Style]\nFormat=1\nName=CheckCells\n[Element Button.Check]\nNormal=fill #00FF00\nSize=" +
                             size + "\n[Element Button.CheckChecked]\nNormal=fill #0000FF\nSize=" + size +
                             "\n[Element Button.CheckMixed]\nNormal=fill #FF0000\nSize=" + size + "\n";
    vcl::TStyleManager::Reset();
    vcl::TStyleManager::SetStyle(new vcl::TCustomStyle(vcl::TStyleData::Parse(rtl::Utf8ToString(text))));
    ASSERT_FALSE(vcl::StyleServices()->IsSystemStyle());
    vcl::TBitmap picture;
    Paint(picture);
    for (Integer row = 2; row <= 3; ++row) {
      const vcl::TColorRef fill = row == 3 ? 0x00FF00u : 0xFF0000u;  // $BBGGRR
      for (Integer col = 1; col <= Integer(columns.size()); ++col) {
        // The pixels of the element's fill in the cell moved one pixel left
        // (the next column's box may begin at this cell's last pixel).
        const TRect cell = Grid->CellRect(col, row);
        TRect seen(cell.Right, cell.Bottom, cell.Left - 1, cell.Top);
        for (Integer y = cell.Top; y < cell.Bottom; ++y)
          for (Integer x = cell.Left - 1; x < cell.Right - 1; ++x)
            if (vcl::ColorToRGB(picture.Canvas()->Pixels(x, y)) == fill) {
              seen.Left = std::min(seen.Left, x);
              seen.Top = std::min(seen.Top, y);
              seen.Right = std::max(seen.Right, x + 1);
              seen.Bottom = std::max(seen.Bottom, y + 1);
            }
        TRect want = expected(col, row, c.Size);
        want.Offset(-1, 0);
        EXPECT_EQ(U8(rtl::RectToString(seen)), U8(rtl::RectToString(want))) << "column " << col << ", row " << row;
      }
    }
  }
  vcl::TStyleManager::Reset();
}

// --- columns in component streams ----------------------------------------------------------

// A form with a framework DB grid of three customized columns: a field
// column, an expression column with every extender setting changed, and a
// counted column with only a few.
vcl::TForm* ZtColsStreamedForm() {
  auto* form = rtl::NewObject<vcl::TForm>(nullptr);
  form->SetName(u"Frm");
  form->SetBounds(0, 0, 500, 300);
  auto* grid = new TZtDBGrid(form);
  grid->SetName(u"Grid");
  grid->SetParent(form);
  grid->SetBounds(0, 0, 480, 280);
  auto* amount = static_cast<TZtColumn*>(grid->Columns()->Add());
  amount->SetFieldName(u"SUMA");
  amount->SetWidth(120);
  amount->Title()->SetCaption(u"Suma");
  amount->SetHint(u"Suma platby");
  auto* twice = static_cast<TZtColumn*>(grid->Columns()->Add());
  twice->Title()->SetCaption(u"Dvojnásobok");
  twice->SetHint(u"Dvojnasobok cisla");
  TZtColExtender* x = twice->ColExtender();
  x->SetActive(true);
  x->SetIsSystem(true);
  x->SetColumnID(u"DVA");
  x->SetColumnType(udtExpression);
  x->SetDisplayType(uddtPercent);
  x->SetFieldName(u"FIRMA");
  x->SetExpression(u"[CISLO] * 2");
  x->SetDisplayLinkedField(u"NAZOV");
  x->SetConditionalFormat(true);
  x->SetCondition(u"[CISLO] > 2");
  x->SetIsCondForeColor(true);
  x->SetCondForeColor(vcl::clBlue);
  x->SetIsCondBackColor(true);
  x->SetCondBackColor(vcl::clRed);
  x->SetExpressionBackColor(u"[CISLO] * 256");
  x->SetBackFillRectangle(true);
  x->SetCondBold(true);
  x->SetCondItalic(true);
  x->SetIsForeColor(true);
  x->SetForeColor(vcl::clNavy);
  x->SetIsBackColor(true);
  x->SetBackColor(vcl::clYellow);
  x->SetBold(true);
  x->SetItalic(true);
  x->SetDisplayMask(u"0.00");
  x->SetDisplayPercent(true);
  x->SetIsOver100Color(true);
  x->SetOver100Color(vcl::clFuchsia);
  x->SetBusinessObjectCLSID(u"AB12CD34EF56AB12CD34EF56AB");
  auto* counted = static_cast<TZtColumn*>(grid->Columns()->Add());
  TZtColExtender* c = counted->ColExtender();
  c->SetActive(true);
  c->SetColumnType(udtCounted);
  c->SetExpression(u"S_STAV");
  return form;
}

// The property lines of each column item of the text form, in order.
std::vector<std::vector<std::string>> ZtColsItemLines(const String& text) {
  std::vector<std::vector<std::string>> items;
  const std::string all = rtl::StringToUtf8(text);
  size_t at = 0;
  bool inItem = false;
  while (at < all.size()) {
    const size_t end = std::min(all.find('\n', at), all.size());
    std::string line = all.substr(at, end - at);
    at = end + 1;
    const size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    line = line.substr(first);
    if (line == "item") {
      items.emplace_back();
      inItem = true;
    } else if (line == "end" || line == "end>") {
      inItem = false;
    } else if (inItem) {
      items.back().push_back(line);
    }
  }
  return items;
}

// The lines of `lines` from the first that starts with `prefix` on.
std::vector<std::string> ZtColsLinesFrom(const std::vector<std::string>& lines, const std::string& prefix) {
  auto it = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  return {it, lines.end()};
}

// A field column and user-defined columns read back, into a new form and
// into an existing one, with every setting; the extender streams as the
// nested ColExtender after the base column's properties, then the hint,
// and only settings that differ from 0, False and empty are written.
TEST(ZtDBGridColumnsStreaming, FieldAndUserDefinedColumnsReadBackWithEverySetting) {
  vcl::UseHeadlessBackend();
  if (!vcl::GetClass(u"TForm")) vcl::RegisterClass(vcl::TForm::StaticClass());
  vcl::TForm* form = ZtColsStreamedForm();
  vcl::TForm* existing = rtl::NewObject<vcl::TForm>(nullptr);
  const filertest::TFtRoundTrip r = filertest::RoundTrip(form, existing);
  EXPECT_NE(r.Original.find(u"ColExtender={"), String::npos) << "the description shows the extender's settings";
  EXPECT_EQ(r.Fresh, r.Original);
  EXPECT_EQ(r.Existing, r.Original);
  EXPECT_EQ(r.BytesOfFresh, r.Bytes);
  EXPECT_EQ(r.BytesFromText, r.Bytes);

  const std::vector<std::vector<std::string>> items = ZtColsItemLines(r.Text);
  ASSERT_EQ(items.size(), 3u) << rtl::StringToUtf8(r.Text);
  const std::vector<std::string> field = items[0];
  EXPECT_EQ(ZtColsLinesFrom(field, "ColExtender."), std::vector<std::string>{}) << "an untouched extender";
  for (const char* line : {"FieldName = 'SUMA'", "Width = 120", "Title.Caption = 'Suma'"})
    EXPECT_NE(std::find(field.begin(), field.end(), line), field.end()) << line << "\n" << rtl::StringToUtf8(r.Text);
  EXPECT_EQ(field.back(), "Hint = 'Suma platby'");
  const std::vector<std::string> everything = {
      "ColExtender.Active = True",
      "ColExtender.IsSystem = True",
      "ColExtender.IsDesign = True",
      "ColExtender.ColumnID = 'DVA'",
      "ColExtender.ColumnType = udtExpression",
      "ColExtender.DisplayType = uddtPercent",
      "ColExtender.FieldName = 'FIRMA'",
      "ColExtender.Expression = '[CISLO] * 2'",
      "ColExtender.DisplayLinkedField = 'NAZOV'",
      "ColExtender.ConditionalFormat = True",
      "ColExtender.Condition = '[CISLO] > 2'",
      "ColExtender.IsCondForeColor = True",
      "ColExtender.CondForeColor = clBlue",
      "ColExtender.IsCondBackColor = True",
      "ColExtender.CondBackColor = clRed",
      "ColExtender.ExpressionBackColor = '[CISLO] * 256'",
      "ColExtender.BackFillRectangle = True",
      "ColExtender.CondBold = True",
      "ColExtender.CondItalic = True",
      "ColExtender.IsForeColor = True",
      "ColExtender.ForeColor = clNavy",
      "ColExtender.IsBackColor = True",
      "ColExtender.BackColor = clYellow",
      "ColExtender.Bold = True",
      "ColExtender.Italic = True",
      "ColExtender.DisplayMask = '0.00'",
      "ColExtender.DisplayPercent = True",
      "ColExtender.IsOver100Color = True",
      "ColExtender.Over100Color = clFuchsia",
      "ColExtender.BusinessObjectCLSID = 'AB12CD34EF56AB12CD34EF56AB'",
      "Hint = 'Dvojnasobok cisla'",
  };
  EXPECT_EQ(ZtColsLinesFrom(items[1], "ColExtender."), everything) << rtl::StringToUtf8(r.Text);
  // Setting Active makes the extender a design-time one; nothing else of
  // the counted column differs from its default.
  const std::vector<std::string> few = {"ColExtender.Active = True", "ColExtender.IsDesign = True",
                                        "ColExtender.ColumnType = udtCounted", "ColExtender.Expression = 'S_STAV'"};
  EXPECT_EQ(ZtColsLinesFrom(items[2], "ColExtender."), few) << rtl::StringToUtf8(r.Text);

  auto* grid = dynamic_cast<TZtDBGrid*>(existing->FindComponent(u"Grid"));
  ASSERT_NE(grid, nullptr);
  auto* columns = dynamic_cast<TZtDBGridColumns*>(grid->Columns());
  ASSERT_NE(columns, nullptr);
  ASSERT_EQ(columns->Count(), 3);
  EXPECT_EQ(columns->GetColumn(0)->RealWidth(), 120);
  EXPECT_EQ(columns->GetColumn(0)->Title()->Caption(), u"Suma");
  EXPECT_FALSE(columns->GetColumn(0)->ColExtender()->Active());
  TZtColumn* twice = columns->GetColumn(1);
  EXPECT_EQ(twice->Title()->Caption(), u"Dvojnásobok");
  EXPECT_EQ(twice->GetIdentificator(), u"DVA");
  EXPECT_EQ(twice->ColExtender()->GetColumn().get(), static_cast<IZtColumnToColExtenderConnector*>(twice))
      << "the settings went into the column's own extender";
  EXPECT_EQ(twice->ColExtender()->Over100Color(), vcl::clFuchsia);
  EXPECT_EQ(columns->GetColumn(2)->ColExtender()->ColumnType(), udtCounted);
  rtl::FreeObject(existing);
  rtl::FreeObject(form);
}

// A column stream cut short leaves the grid's columns, extenders included,
// as they were; the whole stream replaces them, and the new expression is
// evaluated for the grid's rows.
TEST_F(ZtDBGridColumns, AColumnStreamThatFailsHalfWayLeavesTheGridsColumnsAndExtenders) {
  Grid->Columns()->Clear();
  Grid->Columns()->Add()->SetFieldName(u"CISLO");
  Grid->Columns()->GetColumn(0)->SetWidth(50);
  TZtColumn* twice = zttest::AddDoubleColumn(Grid);
  ASSERT_EQ(Grid->GetColWidths(1), 50);
  ASSERT_EQ(twice->ColExtender()->GetDisplayValueAsString(), u"2");
  // A stream whose first column is 200 wide and whose expression column
  // triples the number, cut short at its end.
  TZtDBGridColumns other(nullptr);
  TColumn* wide = other.Add();
  wide->SetFieldName(u"CISLO");
  wide->SetWidth(200);
  auto* thrice = static_cast<TZtColumn*>(other.Add());
  thrice->ColExtender()->SetActive(true);
  thrice->ColExtender()->SetColumnID(u"TRI");
  thrice->ColExtender()->SetColumnType(udtExpression);
  thrice->ColExtender()->SetExpression(u"[CISLO] * 3");
  rtl::TMemoryStream s;
  other.SaveToStream(&s);
  s.SetSize(s.Size() - 6);
  s.SetPosition(0);
  EXPECT_ANY_THROW(Grid->Columns()->LoadFromStream(&s));
  auto* columns = static_cast<TZtDBGridColumns*>(Grid->Columns());
  ASSERT_EQ(columns->Count(), 2);
  EXPECT_EQ(columns->GetColumn(0)->Width(), 50);
  EXPECT_EQ(Grid->GetColWidths(1), 50) << "the grid shows the columns it had";
  EXPECT_EQ(columns->GetColumn(1), twice);
  EXPECT_EQ(twice->ColExtender()->ColumnID(), u"DVA");
  EXPECT_EQ(twice->ColExtender()->Expression(), u"[CISLO] * 2");
  EXPECT_EQ(twice->ColExtender()->GetDisplayValueAsString(), u"2");

  s.SetSize(0);
  other.SaveToStream(&s);
  s.SetPosition(0);
  Grid->Columns()->LoadFromStream(&s);
  ASSERT_EQ(columns->Count(), 2);
  EXPECT_EQ(Grid->GetColWidths(1), 200);
  TZtColumn* read = columns->GetColumn(1);
  EXPECT_EQ(read->GetIdentificator(), u"TRI");
  EXPECT_EQ(read->ColExtender()->GetDisplayValueAsString(), u"3") << "the read extender evaluates for the grid";

  // Columns without a grid read the same stream into columns of their own
  // class.
  TZtDBGridColumns loose(nullptr);
  s.SetPosition(0);
  loose.LoadFromStream(&s);
  ASSERT_EQ(loose.Count(), 2);
  EXPECT_EQ(loose.GetColumn(1)->GetIdentificator(), u"TRI");
  EXPECT_EQ(loose.GetColumn(1)->ColExtender()->Expression(), u"[CISLO] * 3");
}

}  // namespace
