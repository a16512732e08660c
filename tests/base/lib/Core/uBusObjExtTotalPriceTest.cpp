// The total-price validation of document rows and the assign extension.
#include <gtest/gtest.h>

#include <map>

#include "BusinessObjectFakes.h"
#include "TestSupport.h"
#include "base/lib/Core/uBusObjExt.h"
#include "base/lib/Core/uCoreFunc.h"

namespace {

using namespace zt;

class TPriceMoniker : public botest::TStubMoniker {
 public:
  IPtr<IZtBusinessObject> Object;
  // The moniker counts as null until a test gives it an object, which is how a row without a
  // header is made.
  bool GetIsNull() override { return !Object; }
  IPtr<IZtBusinessObject> GetBusinessObject() override { return Object; }
};

// A header with a price-precision kind (code 50) or without the field.
class TPriceHeader : public botest::TStubBusinessObject,
                     public botest::TStubBusinessData,
                     public virtual IZtBOFieldValueReader {
 public:
  ZT_INTERFACE_TABLE(botest::TStubBusinessObject, IZtBusinessData, IZtBOFieldValueReader)
  bool HasPrecision = true;
  // With -1 the expected price is compared unrounded; 0 and the other kinds are passed to
  // ZtRoundPriceByKind.
  Integer Kind = -1;
  // Counts lookups of field codes, to show both that the code is remembered and that an early exit
  // does not ask the header.
  Integer CodeLookups = 0;
  Integer GetFieldCode(StringView name) override {
    ++CodeLookups;
    // Code 0 tells the validation that the header has no price precision, and GetFieldValue must
    // then not be called.
    return name == u"PricePrecision" && HasPrecision ? 50 : 0;
  }
  void GetFieldValue(Integer code, TZtParameters* value, IInterface*) override {
    EXPECT_EQ(code, 50);
    value->SetAsInteger(Kind);
  }
};

// A header row nested in another header.
class TNestedPriceHeader : public TPriceHeader, public virtual IZtNestedDataRow {
 public:
  ZT_INTERFACE_TABLE(TPriceHeader, IZtNestedDataRow)
  IPtr<TPriceMoniker> Up{NewObject<TPriceMoniker>()};
  // Leads to the header above. The validation has to follow it and read the precision there, not
  // from this object.
  IPtr<IZtBusinessMoniker> GetNestedHeader() override { return Up; }
};

// A document row: TotalPrice 1, UnitPrice 2, Quantity 3, UnitRate 4, QUnit 5.
class TPriceRow : public botest::TStubBusinessObjectOn<TZtCOMObject>,
                  public botest::TStubBusinessData,
                  public virtual IZtDataRow,
                  public virtual IZtBOFieldValueReader,
                  public virtual IZtBOValidationErrors {
 public:
  ZT_INTERFACE_TABLE(botest::TStubBusinessObjectOn<TZtCOMObject>, IZtBusinessData, IZtDataRow,
                     IZtNotPositionedDataRow, IZtBOFieldValueReader, IZtBOValidationErrors)
  using botest::TStubBusinessData::FindFieldDesc;
  using botest::TStubBusinessObjectOn<TZtCOMObject>::IsFieldChange;
  // New rows are checked whatever has changed, so tests of the change detection must replace this
  // state.
  TZtBusinessObjectStates States{osNew};
  // The defaults agree with each other: 10 x 6 / 2 = 30, so an untouched row passes.
  std::map<Integer, double> Values{{1, 30}, {2, 10}, {3, 6}, {4, 2}};
  std::vector<Integer> Changed{1};
  // With no decimals the quantity appears in the error as 3 and not as 3,00.
  Integer QuantityPrecision = 0;
  // Counts value reads, which shows that a skipped row leaves before any calculation.
  Integer Reads = 0;
  IPtr<TPriceMoniker> Header{NewObject<TPriceMoniker>()};
  std::vector<std::vector<String>> Errors;

  Integer GetFieldCode(StringView name) override {
    static const std::map<String, Integer> codes{
        {u"TotalPrice", 1}, {u"UnitPrice", 2}, {u"Quantity", 3}, {u"UnitRate", 4}, {u"QUnit", 5}};
    const auto it = codes.find(String(name));
    return it == codes.end() ? 0 : it->second;
  }
  // Fills in the description even when it returns false. QUnit, code 5, is a text and has no
  // numeric description here.
  bool FindFieldDesc(Integer code, TZtBusinessFieldDescRecord& desc) override {
    desc.Code = code;
    desc.Precision = code == 3 ? QuantityPrecision : 2;
    return code >= 1 && code <= 4;
  }
  TZtBusinessObjectStates GetState() override { return States; }
  bool IsFieldChange(Integer code) override {
    return std::find(Changed.begin(), Changed.end(), code) != Changed.end();
  }
  void GetFieldValue(Integer code, TZtParameters* value, IInterface*) override {
    ++Reads;
    value->SetAsFloat(Values[code]);
  }
  String GetFieldValueAsString(StringView name) override { return name == u"QUnit" ? u"ks" : u"?"; }
  // Whatever value was wrong, the error must be reported on TotalPrice, code 1. The arguments are
  // kept for comparison.
  void AddFieldError(Integer code, StringView format, const std::vector<String>& args) override {
    EXPECT_EQ(code, 1);
    EXPECT_EQ(String(format), SZtTotalPriceMessage);
    Errors.push_back(args);
  }
  // The moniker itself exists for every row. A missing header is expressed by its empty Object.
  IPtr<IZtBusinessMoniker> GetHeader() override { return Header; }
  Integer GetPosition() override { return 0; }
  Integer GetPositionInterval() override { return 0; }
  void SetPosition(Integer) override {}
  Integer GetHighestPosition() override { return 0; }
  // Returns an empty function, so no rule for ignoring positions is offered.
  TZtDecisionIgnoreRowPositionFunc DecisionIgnoreRowPositionFunc() override { return {}; }
};

// A row that offers a second acceptable total price beside the one computed from unit price and
// quantity.
class TAlternativePriceRow : public TPriceRow,
                             public virtual IZtAlternativeTotalPrice,
                             public virtual IZtAlternativeTotalPriceValue {
 public:
  ZT_INTERFACE_TABLE(TPriceRow, IZtAlternativeTotalPrice, IZtAlternativeTotalPriceValue)
  double Alternative = 31.004;
  double GetAlternativeTotalPrice() override { return Alternative; }
};

TEST(TotalPriceValidation, ChecksChangedRowsAgainstUnitPriceAndQuantity) {
  IPtr<TPriceRow> row(NewObject<TPriceRow>());
  IPtr<TPriceHeader> header(NewObject<TPriceHeader>());
  // Without a precision field the expected price is compared as computed, with no rounding by
  // kind.
  header->HasPrecision = false;
  row->Header->Object = header;
  IPtr<IZtBOValidationExtension> v = CFxBOExt::TotalPriceValidation(row.get());
  EXPECT_TRUE(v->Validate());
  // Another code, or an unchanged saved row: nothing is read.
  EXPECT_TRUE(v->FieldValidate(2));
  // No states at all means a saved row without changes.
  row->States = {};
  EXPECT_TRUE(v->FieldValidate(1));
  // The row is updated, but none of its fields that matter here has changed, so it is skipped too.
  row->States = {osUpdated};
  row->Changed = {};
  EXPECT_TRUE(v->FieldValidate(1));
  EXPECT_EQ(row->Reads, 0);

  // 10 x 6 / 2 = 30.
  row->Changed = {3};
  EXPECT_TRUE(v->FieldValidate(1));
  // One cent below the expected 30 is already an error.
  row->Values[1] = 29.99;
  EXPECT_FALSE(v->FieldValidate(1));
  ASSERT_EQ(row->Errors.size(), 1u);
  // The arguments are the total, the unit price, the quantity in units and the unit. The quantity
  // is 6 / 2 = 3, and the decimal separator is a comma.
  EXPECT_EQ(row->Errors[0], (std::vector<String>{u"29,99", u"10,00", u"3", u"ks"}));
  // Two checks have computed a price by now, and together they asked for the code once.
  EXPECT_EQ(header->CodeLookups, 1);
  EXPECT_FALSE(v->FieldValidate(1));
  EXPECT_EQ(header->CodeLookups, 1) << "the header's field code is looked up once";

  // A unit price of zero passes every total price.
  row->Values[2] = 0.001;
  EXPECT_TRUE(v->FieldValidate(1));
  // A unit rate of zero gives no expected price.
  row->Values[2] = 10;
  // The rate is the divisor, so zero has to be caught before the division.
  row->Values[4] = 0;
  EXPECT_TRUE(v->FieldValidate(1));
}

TEST(TotalPriceValidation, HeaderPrecisionKindAndAlternativePrice) {
  IPtr<TAlternativePriceRow> row(NewObject<TAlternativePriceRow>());
  IPtr<TNestedPriceHeader> nested(NewObject<TNestedPriceHeader>());
  IPtr<TPriceHeader> top(NewObject<TPriceHeader>());
  // The chain is row, nested header, top header. Both headers can answer for the precision, so the
  // lookup counter of the top one shows which was asked.
  nested->Up->Object = top;
  row->Header->Object = nested;
  top->Kind = -1;
  // The computed price is 10.3 x 3 / 1 = 30.9, which differs from the total 31. The alternative
  // 31.004 rounds to 31.00 and matches.
  row->Values = {{1, 31}, {2, 10.3}, {3, 3}, {4, 1}};
  IPtr<IZtBOValidationExtension> v = CFxBOExt::TotalPriceValidation(row.get());
  // The alternative price equals the total at two decimals.
  EXPECT_TRUE(v->FieldValidate(1));
  // A matching alternative price settles the check before the header is needed.
  EXPECT_EQ(top->CodeLookups, 0);
  // Now neither price matches: the alternative is 0 and the computed one 30.9.
  row->Alternative = 0;
  EXPECT_FALSE(v->FieldValidate(1)) << "30.9 unrounded";
  EXPECT_EQ(top->CodeLookups, 1) << "the header above the nested header is asked";
  // The kind changes after the first lookup. The field code may be remembered, but the value has
  // to be read again for each check.
  top->Kind = 0;
  // The total is produced by the same rounding function, so the test does not depend on what the
  // kind rounds to.
  row->Values[1] = ZtRoundPriceByKind(10.3 * 3, 0);
  EXPECT_TRUE(v->FieldValidate(1));
  // A row whose header is null when a price-precision code is expected.
  IPtr<TPriceRow> orphan(NewObject<TPriceRow>());
  // The total differs from the expected 30, so the check cannot end early and has to reach for the
  // header.
  orphan->Values[1] = 1;
  IPtr<IZtBOValidationExtension> w = CFxBOExt::TotalPriceValidation(orphan.get());
  EXPECT_NE(U8(AssertionText([&] { w->FieldValidate(1); })), "(no assertion)");
}

// Writes each call into a log shared by several functions, so that a test can check the order
// across all of them.
class TFakeAssignFunc : public TInterfacedObject, public virtual IZtBOAssignFunc {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtBOAssignFunc)
  TGUID Id;
  bool Active = true;
  // Not owned. The log must outlive the functions, which the test ensures by declaring it before
  // them.
  std::vector<std::string>* Log;
  std::string Name;
  TFakeAssignFunc(const TGUID& id, std::string name, std::vector<std::string>* log)
      : Id(id), Log(log), Name(std::move(name)) {}
  TGUID GetID() override { return Id; }
  bool GetActive() override {
    // The question itself is logged, because when it is asked is part of the expected order.
    Log->push_back(Name + " active?");
    return Active;
  }
  void AssignFrom(IZtBusinessObject* source) override {
    Log->push_back(Name + " assign " + (source ? "source" : "nil"));
  }
  void TakeOver(IZtBOAssignFunc* source) override {
    // Expects the counterpart to be another fake of this type; any other implementation would make
    // the cast null.
    Log->push_back(Name + " takes over " + dynamic_cast<TFakeAssignFunc*>(source)->Name);
  }
  void SaveRelatedObjects() override { Log->push_back(Name + " save"); }
};

// A business object that keeps extensions.
class TAssignObject : public botest::TStubBusinessObject,
                      public virtual IZtBOExtensionRegistry,
                      public virtual IZtBOExtensionQuery,
                      public virtual IZtBOAssignExtension {
 public:
  ZT_INTERFACE_TABLE(botest::TStubBusinessObject, IZtBOExtensionRegistry, IZtBOExtensionQuery, IZtBOAssignExtension)
  std::vector<IPtr<IInterface>> Extensions;
  void AddExtension(IInterface* extension) override { Extensions.emplace_back(extension); }
  // Returns the first extension that supports the interface. This is how a second AddAssignFunc
  // finds the extension attached by the first.
  bool FindExtension(const TGUID& iid, IPtr<IInterface>& extension) override {
    for (auto& e : Extensions)
      if (Supports(e.get(), iid)) {
        extension = e;
        return true;
      }
    return false;
  }
  // The object answers the assign extension through its attached one.
  IPtr<IZtBOAssignExtension> Ext() { return IntfCast<IZtBOAssignExtension>(Extensions.at(0).get()); }
  void AddAssignFunc(IZtBOAssignFunc* f) override { Ext()->AddAssignFunc(f); }
  void Assign(IZtBusinessObject* source) override { Ext()->Assign(source); }
  void SaveRelatedObjectsFromAssign() override { Ext()->SaveRelatedObjectsFromAssign(); }
  IPtr<IZtBOAssignFunc> GetAssignFunc(Integer index) override { return Ext()->GetAssignFunc(index); }
  Integer GetCount() override { return Ext()->GetCount(); }
  IPtr<IZtBOAssignFunc> FindAssignFunc(const TGUID& id) override { return Ext()->FindAssignFunc(id); }
};

TEST(AssignExtension, RunsFunctionsInOrderWithTheirCounterparts) {
  const TGUID a = TGUID::Parse("{A1000000-0000-4000-8000-000000000001}");
  const TGUID b = TGUID::Parse("{A1000000-0000-4000-8000-000000000002}");
  std::vector<std::string> log;
  IPtr<TAssignObject> target(NewObject<TAssignObject>());
  IPtr<TAssignObject> source(NewObject<TAssignObject>());
  IPtr<TFakeAssignFunc> ta(NewObject<TFakeAssignFunc>(a, "tA", &log));
  IPtr<TFakeAssignFunc> tb(NewObject<TFakeAssignFunc>(b, "tB", &log));
  // Shares its id with tB, which makes the two counterparts. tA has none in the source.
  IPtr<TFakeAssignFunc> sb(NewObject<TFakeAssignFunc>(b, "sB", &log));
  // The order of adding is the order of running, so tA comes before tB in every log below.
  CFxBOExt::AddAssignFunc(target.get(), ta.get());
  CFxBOExt::AddAssignFunc(target.get(), tb.get());
  CFxBOExt::AddAssignFunc(source.get(), sb.get());
  EXPECT_EQ(target->Extensions.size(), 1u) << "one extension per object";
  EXPECT_EQ(target->GetCount(), 2);
  EXPECT_EQ(target->FindAssignFunc(b).get(), static_cast<IZtBOAssignFunc*>(tb.get()));
  // An unknown id gives null and is not an error.
  EXPECT_EQ(target->FindAssignFunc(TGUID::Parse("{A1000000-0000-4000-8000-000000000009}")).get(), nullptr);

  // An inactive function still takes over from its counterpart but must not assign.
  tb->Active = false;
  target->Assign(source.get());
  // For tB the take-over comes before the question whether it is active, so the counterpart can
  // influence the answer. tA finds no counterpart and goes straight to the question.
  EXPECT_EQ(log, (std::vector<std::string>{"tA active?", "tA assign source", "tB takes over sB", "tB active?"}));
  log.clear();
  // Without a source there is nothing to take over from, yet active functions still run and
  // receive null.
  target->Assign(nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"tA active?", "tA assign nil", "tB active?"}));
  log.clear();
  // Saving asks for activity again, so the inactive tB is skipped here as well.
  target->SaveRelatedObjectsFromAssign();
  EXPECT_EQ(log, (std::vector<std::string>{"tA active?", "tA save", "tB active?"}));
  EXPECT_NE(U8(AssertionText([&] { CFxBOExt::AddAssignFunc(nullptr, ta.get()); })), "(no assertion)");
}

}  // namespace
