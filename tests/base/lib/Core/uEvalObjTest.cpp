/*
 * Evaluates expression texts against names supplied by nothing at all, by a field list, or by a
 * business object or data set combined with parameters. The fixtures fill these sources, point the
 * evaluator at the report channel of a test host and compare results as short texts. Bindings are
 * meant to last for one call, so many tests end by checking that the evaluator holds no object,
 * data set or list, also after an exception. Failures come back in different ways depending on the
 * method called: as an error result, a false return with a message, a default value, a record's
 * error type or a raised exception.
 */
#include <gtest/gtest.h>

#include <typeinfo>

#include "base/lib/Core/ExprTestSupport.h"
#include "base/lib/Core/iTCPComm.h"
#include "base/lib/Core/uEvalObj.h"
#include "platform/db/DbTestSupport.h"
#include "platform/rtl/RtlDateTime.h"
#include "platform/rtl/RtlFloat.h"
#include "platform/rtl/RtlStringList.h"
#include "zt/zrl/uClasses.h"
#include "zt/zrl/uVariantARC.h"

namespace evalobjtest {

using namespace zt;
using exprtest::TExprComData;
using exprtest::TExprHost;
using exprtest::TExprObject;

// Puts the kind in front of the value so that one comparison checks both: an integer 9 reads
// "int:9" and a float 2.5 reads "double:2.5". Invariant settings keep the decimal separator
// independent of the locale.
std::string ShownValue(const TQREvResult& r) {
  switch (r.Kind) {
    case resInt: return "int:" + std::to_string(r.intResult);
    case resDouble: return "double:" + StringToUtf8(FloatToStr(r.dblResult, TFormatSettings::Invariant()));
    case resString: return "string:" + StringToUtf8(r.strResult);
    case resBool: return r.booResult ? "bool:true" : "bool:false";
    default: return "error:" + StringToUtf8(r.strResult);
  }
}

TEST(EvalObjDMYText, ReadsDayMonthYear) {
  EXPECT_EQ(ZtDMYTextToDate(u"5.3.2021"), EncodeDate(2021, 3, 5));
  EXPECT_EQ(ZtDMYTextToDate(u" 05.03.2021 "), EncodeDate(2021, 3, 5));
  // Text that is no date gives 0 instead of raising. "31.2.2021" has the right shape but names no
  // real day, and "99999999999.1.2000" has a day too large for a 32-bit integer.
  for (const char16_t* bad : {u".  .", u"", u"x", u"31.2.2021", u"1.13.2021", u"1.1", u"a.b.c",
                              u"99999999999.1.2000"})
    EXPECT_EQ(ZtDMYTextToDate(bad), 0) << StringToUtf8(bad);
}

// --- the framework evaluator without providers -------------------------------------

TEST(EvalObjFramework, NamesWithoutProvidersAreUnknownVariables) {
  TZtQREvaluator e;
  EXPECT_EQ(ShownValue(e.Eval(u"[X]")), "error:Neznáma premenná: X");
  EXPECT_EQ(ShownValue(e.Eval(u"[]")), "error:Chyba");
  try {
    // Eval returned the failure as a result above, but the typed call raises it, with the reason
    // and the whole expression worked into the message.
    e.EvalAsBoolean(u"[X] = 1");
    ADD_FAILURE();
  } catch (const ZtError& ex) {
    EXPECT_EQ(ex.ErrorCode(), 15600);
    EXPECT_EQ(ex.Severity(), esSerious);
    EXPECT_EQ(ex.Message(),
              u"Pri vyhodnocovaní výrazu došlo k chybe:\r\nNeznáma premenná: X\r\n\r\nVýraz:\r\n[X] = 1");
  }
  const std::unique_ptr<TQREvaluator> copy = e.Clone();
  const TQREvaluator& copied = *copy;
  // typeid on a reference to a polymorphic object gives its real class, so this fails if Clone
  // returns a plain TQREvaluator.
  EXPECT_EQ(typeid(copied), typeid(TZtQREvaluator));
  TQREvaluator plain;
  // Assign needs a source of the framework's own evaluator class; a base class instance is refused
  // with a cast error.
  EXPECT_THROW(e.Assign(&plain), EInvalidCast);
}

// --- field lists --------------------------------------------------------------------

class EvalObjFields : public ::testing::Test {
 protected:
  // Both links use the same class but different OIDs, which the caching test needs in order to see
  // one object loaded with two rows. The host rows must carry the same OIDs as the links, or
  // [Firma.Nazov] would have nothing to read.
  void SetUp() override {
    fields.Add(u"Cena", u"Cena", dtFloat)->SetAsFloat(2.5);
    fields.Add(u"Pocet", u"Počet", dtInteger)->SetAsInteger(4);
    fields.Add(u"Nazov", u"Názov", dtString)->SetAsString(u"Stôl");
    fields.Add(u"Den", u"Deň", dtDate)->SetAsDateTime(EncodeDate(2024, 1, 2));
    fields.AddObjectLink(u"Firma", u"Firma", firmClass)->SetAsString(u"FIRMA00001");
    fields.AddObjectLink(u"Dodavatel", u"Dodávateľ", firmClass)->SetAsString(u"FIRMA00002");
    e.SetReportChannel(host.Channel());
    host.Space()->Row(firmClass, u"FIRMA00001").SetString(u"Nazov", u"Alfa");
    host.Space()->Row(firmClass, u"FIRMA00002").SetString(u"Nazov", u"Beta");
  }
  std::string Eval(StringView text) { return ShownValue(e.EvalFields(&fields, text)); }

  const TGUID firmClass = TGUID::Parse("{41111111-2222-3333-4444-555555555555}");
  // Members are destroyed in reverse order, so the evaluator goes first, then the list, and the
  // host last.
  TExprHost host;
  TZtFieldList fields;
  TZtFieldListEvaluator e;
};

TEST_F(EvalObjFields, ItemsAndLinkedObjects) {
  // 2.5 * 4 is 10, and it stays a double because one operand is a float.
  EXPECT_EQ(Eval(u"[Cena] * [Pocet]"), "double:10");
  EXPECT_EQ(Eval(u"[CENA]"), "double:2.5");           // names ignore case
  EXPECT_EQ(Eval(u"cena + 1"), "double:3.5");          // a bare name is a variable too
  EXPECT_EQ(Eval(u"[Firma.Nazov]"), "string:Alfa");
  // A failing dotted name is reported in full, with its trailing dot, whether the item, the member
  // or the text after the dot is missing.
  EXPECT_EQ(Eval(u"[Firma.]"), "error:Neznáma premenná: Firma.");
  EXPECT_EQ(Eval(u"[Nikto.Nazov]"), "error:Neznáma premenná: Nikto.Nazov");
  EXPECT_EQ(Eval(u"[Firma.Nic]"), "error:Neznáma premenná: Firma.Nic");
  // A plain evaluation gives a date as its serial number; the string evaluations further down turn
  // it into text.
  EXPECT_EQ(Eval(u"[Den]"), "double:" + StringToUtf8(FloatToStr(EncodeDate(2024, 1, 2),
                                                                 TFormatSettings::Invariant())));
  EXPECT_EQ(e.Variables(), nullptr);  // unbound after the call
}

TEST_F(EvalObjFields, OneCachedObjectPerClass) {
  EXPECT_EQ(Eval(u"[Firma.Nazov]"), "string:Alfa");
  EXPECT_EQ(host.Space()->Creations, 1);
  // Fetches the cached object anew at each use. The interface reference ends with the return, so
  // the raw pointer relies on the evaluator's list to keep the object alive.
  auto cached = [&] {
    return dynamic_cast<TExprObject*>(IntfCast<IZtBusinessObject>(e.Objects()->GetObject(0)).get());
  };
  EXPECT_EQ(cached()->LoadCount(), 1);
  EXPECT_EQ(Eval(u"[Firma.Nazov]"), "string:Alfa");
  EXPECT_EQ(cached()->LoadCount(), 2);  // loaded on every resolution
  // Caching is switched on after two loads, yet the OID loaded last is already known, so the next
  // evaluation of Firma adds no load. Dodavatel then needs the third one because its OID differs.
  e.SetLoadCaching(true);
  EXPECT_EQ(Eval(u"[Firma.Nazov]"), "string:Alfa");
  EXPECT_EQ(cached()->LoadCount(), 2);  // the same OID: no load
  EXPECT_EQ(Eval(u"[Dodavatel.Nazov]"), "string:Beta");
  EXPECT_EQ(cached()->LoadCount(), 3);  // the same object, another OID
  EXPECT_EQ(host.Space()->Creations, 1);
  EXPECT_EQ(e.Objects()->Count(), 1);
}

TEST_F(EvalObjFields, ItemsOfAnyNameAndBadItems) {
  TZtFieldList list;
  // A dot in an expression separates an item from its member, so [a.b] looks for an item "a".
  // IndexOfName does not split the name and still finds the item, as the last check shows.
  list.Add(u"a.b", u"", dtInteger)->SetAsInteger(1);  // never readable by name
  list.Add(u"x", u"", dtList);
  EXPECT_EQ(ShownValue(e.EvalFields(&list, u"[a.b]")), "error:Neznáma premenná: a.b");
  EXPECT_EQ(ShownValue(e.EvalFields(&list, u"[x]")), "error:Neznámy dátový typ: Zoznam");
  // "X" collides with "x" because names ignore case. The refused Add must leave the list as it
  // was, hence the count of 2.
  EXPECT_THROW(list.Add(u"X", u"", dtString), EStringListError);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_THROW(list.Add(u"y", u"", dtUnknown), ZtError);
  EXPECT_EQ(list.IndexOfName(u"A.B"), 0);
}

// Each target type comes in up to three forms: the plain call raises on failure, the Def call
// returns the given default, and the Try call returns false and fills the error text.
TEST_F(EvalObjFields, TypedFamily) {
  String s, error;
  Int64 i = 0;
  double f = 0;
  bool b = false;
  TDateTime d = 0;
  // An empty condition counts as true, whereas a blank integer expression gives 0.
  EXPECT_TRUE(e.TryEvalFieldsAsBoolean(&fields, u"", b, error));
  EXPECT_TRUE(b);
  EXPECT_EQ(e.EvalFieldsAsIntegerDef(&fields, u"   ", 5), 0);  // blank is no failure
  EXPECT_EQ(e.EvalFieldsAsIntegerDef(&fields, u"[nic]", 5), 5);
  // Halves round to the nearest even number: 2.5 becomes 2 and 3.5 becomes 4. Ordinary rounding up
  // would give 3 for the first.
  EXPECT_EQ(e.EvalFieldsAsInteger(&fields, u"5/2"), 2);
  EXPECT_EQ(e.EvalFieldsAsInteger(&fields, u"7/2"), 4);
  EXPECT_EQ(e.EvalFieldsAsInteger(&fields, u"'42'"), 42);
  EXPECT_FALSE(e.TryEvalFieldsAsInteger(&fields, u"'x'", i, error));
  EXPECT_EQ(error, u"'x' is not a valid integer value");
  EXPECT_FALSE(e.TryEvalFieldsAsFloat(&fields, u"'x'", f, error));
  EXPECT_EQ(error, u"'x' is not a valid floating point value");
  // A text result is converted too, here with a decimal comma, and a true comparison counts as 1.
  EXPECT_EQ(e.EvalFieldsAsFloat(&fields, u"'2,5'"), 2.5);
  EXPECT_EQ(e.EvalFieldsAsFloat(&fields, u"1=1"), 1);
  EXPECT_TRUE(e.EvalFieldsAsBoolean(&fields, u"0.0000001 + 1"));
  // A number this close to zero counts as false, so the test for truth has a tolerance and is not
  // a plain comparison with 0. The line above adds 1 and is clearly true.
  EXPECT_FALSE(e.EvalFieldsAsBoolean(&fields, u"0.0000001"));
  // The expression is not blank here, but its result is a blank string, and that reads as false.
  EXPECT_FALSE(e.EvalFieldsAsBoolean(&fields, u"' '"));
  EXPECT_TRUE(e.EvalFieldsAsBooleanDef(&fields, u"1/0", true));
  EXPECT_EQ(e.EvalFieldsAsDateTime(&fields, u"'5.3.2021'"), EncodeDate(2021, 3, 5));
  EXPECT_FALSE(e.TryEvalFieldsAsDateTime(&fields, u"'x'", d, error));
  EXPECT_EQ(error, u"'x' is not a valid date and time");
  EXPECT_EQ(e.EvalFieldsAsString(&fields, u"1234.5", u"0.00"), u"1234,50");
  // The default comes before the format in this form, so swapping the two string arguments would
  // compile and give wrong text.
  EXPECT_EQ(e.EvalFieldsAsStringDef(&fields, u"1234.5", u"def", u"0.00"), u"1234,50");
  EXPECT_EQ(e.EvalFieldsAsString(&fields, u"[Pocet]", u""), u"4");
  EXPECT_EQ(e.EvalFieldsAsString(&fields, u"[Pocet] > 1", u""), u"Áno");
  EXPECT_EQ(e.EvalFieldsAsStringDef(&fields, u"[nic]", u"def", u""), u"def");
  // Dates reach a string evaluation as text.
  EXPECT_EQ(e.EvalFieldsAsString(&fields, u"[Den]", u""), u"2.1.2024");
  EXPECT_TRUE(e.TryEvalFieldsAsString(&fields, u"[Nazov]", s, error, u""));
  EXPECT_EQ(s, u"Stôl");
  // Turning dates into text is a setting of the evaluator that must be off again after the call,
  // or later plain evaluations would stop returning serial numbers.
  EXPECT_FALSE(e.DateAsString());
  EXPECT_THROW(e.EvalFieldsAsString(&fields, u"1/0", u""), ZtError);
}

TEST_F(EvalObjFields, DisplayWithAndWithoutDatesAsText) {
  TZtEvalDisplayResult r = e.EvalDisplayWithDateTimeOption(&fields, u"[Den]", u"");
  EXPECT_EQ(r.Data, u"2.1.2024");
  // The same expression without the date option gives the serial number as text, which also shows
  // that the previous call left no setting behind.
  r = e.EvalDisplay(&fields, u"[Den]", u"");
  EXPECT_EQ(r.Data, FloatToStr(EncodeDate(2024, 1, 2)));
  EXPECT_FALSE(e.DateAsString());
  EXPECT_TRUE(e.EvalCondition(&fields, u"[Cena] > 2").Data);
  // Per-row evaluation: the same text over changing values.
  for (Integer row = 1; row <= 3; ++row) {
    // The value changes in place inside the same list, so the evaluator must read it again on each
    // call. Row 1 gives "10" and "jeden", row 2 gives "20" and "viac".
    fields.GetItems(fields.IndexOfName(u"Pocet"))->Value()->SetAsInteger(row);
    EXPECT_EQ(e.EvalDisplay(&fields, u"[Pocet] * 10", u"").Data, IntToStr(row * 10));
    EXPECT_EQ(e.EvalDisplay(&fields, u"IF([Pocet] > 1, 'viac', 'jeden')", u"").Data,
              row > 1 ? u"viac" : u"jeden");
  }
}

TEST_F(EvalObjFields, AssignSharesOrCopiesTheList) {
  TZtFieldListEvaluator copy;
  e.SetVariables(&fields);
  // The list is not owned by the source, so the copy takes the same pointer and does not own it
  // either. Both are unbound before the next part.
  copy.Assign(&e);
  EXPECT_EQ(copy.Variables(), &fields);
  EXPECT_FALSE(copy.OwnsVariables());
  copy.SetVariables(nullptr);
  e.SetVariables(nullptr);

  auto owned = std::make_unique<TZtFieldList>();
  owned->Assign(&fields);
  EXPECT_EQ(owned->Count(), fields.Count());
  TZtFieldListEvaluator source;
  // release() leaves the list without an owner until SetOwnsVariables(true) hands it to the
  // evaluator. Assign must then copy the list, because two owners of one list would free it twice.
  source.SetVariables(owned.release());
  source.SetOwnsVariables(true);
  source.SetLoadCaching(true);
  TZtFieldListEvaluator deep;
  deep.Assign(&source);
  ASSERT_NE(deep.Variables(), nullptr);
  EXPECT_NE(deep.Variables(), source.Variables());
  EXPECT_TRUE(deep.OwnsVariables());
  EXPECT_TRUE(deep.LoadCaching());
  // The class of the link has passed through two copies by now, from fields to the source's list
  // and from there to this one.
  EXPECT_EQ(deep.Variables()->GetItems(deep.Variables()->IndexOfName(u"Firma"))->ClassID(), firmClass);
  EXPECT_EQ(ShownValue(deep.Eval(u"[Cena]")), "double:2.5");
  // A call's list is lent: the own list stays, the caller's is not freed.
  TZtFieldList lent;
  lent.Add(u"Cena", u"", dtInteger)->SetAsInteger(9);
  // The integer 9 shows that the lent list was read, and the double 2.5 two lines below that the
  // evaluator's own list is back in place.
  EXPECT_EQ(ShownValue(deep.EvalFields(&lent, u"[Cena]")), "int:9");
  EXPECT_TRUE(deep.OwnsVariables());
  EXPECT_EQ(ShownValue(deep.Eval(u"[Cena]")), "double:2.5");
  EXPECT_EQ(lent.Count(), 1);
}

TEST_F(EvalObjFields, MissingChannelIsReportedAsAnError) {
  // No channel has this name, and the failure must come back as an error result instead of an
  // exception leaving EvalFields.
  e.SetReportChannel(u"nothing");
  const TQREvResult r = e.EvalFields(&fields, u"[Firma.Nazov]");
  EXPECT_EQ(r.Kind, resError);
  EXPECT_NE(r.strResult.find(u"No report channel"), String::npos);
}

// --- objects, data sets and parameters ---------------------------------------------

class EvalObjObjects : public ::testing::Test {
 protected:
  // Gives the object and the parameters one name in common, Amount, with different values (100 and
  // 5) so that a test can see which source was used. Secret and Wire are fields whose reading
  // fails, one through data protection and one through a lost connection.
  void SetUp() override {
    object = NewObject<TExprObject>(host.Space(), TGUID());
    object->Fields().SetString(u"Number", u"F-1");
    object->Fields().SetFloat(u"Amount", 100);
    object->Fields().SetString(u"Secret", u"x");
    object->Fields().Protect(u"Secret");
    object->Fields().SetString(u"Wire", u"x");
    object->Fields().Disconnect(u"Wire");
    objectRef = object;
    params.NewFromDataType(dtFloat, u"Amount")->SetAsFloat(5);
    TZtParameters* address = static_cast<TZtParameters*>(params.NewFromDataType(dtList, u"Address"));
    address->NewFromDataType(dtString, u"Street")->SetAsString(u"Hlavná");
    address->NewFromDataType(dtString, u"")->SetAsString(u"unnamed");
    com = NewObject<TExprComData>();
    comRef = static_cast<IZtBusinessData*>(com);
    com->Fields().SetString(u"Number", u"O-7");
    // The parameter refers to the object; the interface reference keeps it.
    params.NewFromDataType(dtObject, u"Order")->SetAsVariant(ZtARCVariant(com, [](TObject*) {}));
    // An object parameter that is never given an object, so a member of it cannot be found.
    params.NewFromDataType(dtObject, u"Nobody");
    params.NewFromDataType(dtInteger, u"Handle")->SetAsInteger(1);
    e.SetReportChannel(host.Channel());
  }
  // Folds success and failure into one text; the prefix "failed:" keeps an error message from
  // being taken for a value.
  std::string Eval(StringView text, TZtParameters* p) {
    String s, error;
    return e.TryEvalObjectAsString(objectRef.get(), p, text, s, error, u"") ? StringToUtf8(s)
                                                                              : "failed:" + StringToUtf8(error);
  }
  // Called after successful and raising evaluations alike. A binding left behind would let a later
  // call read an object that may no longer exist.
  void ExpectUnbound() {
    EXPECT_EQ(e.BusinessObject(), nullptr);
    EXPECT_EQ(e.DataSet(), nullptr);
    EXPECT_EQ(e.Variables(), nullptr);
    EXPECT_FALSE(e.DateAsString());
  }

  TExprHost host;
  TExprObject* object = nullptr;
  IPtr<IZtBusinessObject> objectRef;
  TExprComData* com = nullptr;
  IPtr<IZtBusinessData> comRef;
  // Declared after comRef and so destroyed before it, while the object that the Order parameter
  // points to without owning is still alive.
  TZtParameters params;
  TZtObjectEvaluator e;
};

TEST_F(EvalObjObjects, ParametersComeBeforeObjectFields) {
  EXPECT_EQ(Eval(u"[Amount]", &params), "5");              // the parameter wins
  EXPECT_EQ(Eval(u"[Amount]", nullptr), "100");             // without parameters: the field
  EXPECT_EQ(Eval(u"[Number]", &params), "F-1");
  EXPECT_EQ(Eval(u"[Order.Number]", &params), "O-7");      // a field of the object a parameter holds
  EXPECT_EQ(Eval(u"[Address.Street]", &params), "Hlavná");  // a member of a parameter list
  EXPECT_EQ(Eval(u"[Address.]", &params), "unnamed");       // the member with an empty name
  EXPECT_EQ(Eval(u"[Nobody.Number]", &params), "failed:Neznáma premenná: Nobody.Number");
  EXPECT_EQ(Eval(u"[.Amount]", &params), "failed:Neznáma premenná: .Amount");
  // rfind with position 0 matches only at the start, so this checks the beginning of the message
  // and leaves the rest open.
  EXPECT_EQ(Eval(u"[Handle.X]", &params).rfind("failed:Pri vyhodnocovaní výrazu došlo k chybe:", 0), 0u);
  EXPECT_EQ(Eval(u"[Secret]", &params), "failed:Chránená položka Secret");
  ExpectUnbound();
}

TEST_F(EvalObjObjects, AnObjectHeldInAParameterMustBeBusinessData) {
  TZtParameters p;
  p.NewFromDataType(dtObject, u"Plain")->SetAsObject(new TZtParameters);  // no TZtCOMObject
  EXPECT_EQ(Eval(u"[Plain.X]", &p), "failed:Invalid class typecast");
}

// A reference that arrives as data is never followed unless it names a
// live business-data object: a number is no address, and a freed object
// is not read.
TEST_F(EvalObjObjects, ReferencesHeldAsDataAreCheckedBeforeTheyAreFollowed) {
  TZtParameters p;
  const auto full = [&](const char16_t* name, Int64 value) {
    static_cast<TZtIntegerParameter*>(p.NewFromDataType(dtInteger, name))->SetAsFullInt64(value);
  };
  // The pointer is turned into TObject* before it becomes a number. With several base classes the
  // address of a base part may differ from that of the whole object, and the number must name the
  // TObject part.
  full(u"Live", Int64(reinterpret_cast<std::intptr_t>(static_cast<TObject*>(com))));
  full(u"Forged", 0x4141414141414141LL);
  full(u"Odd", Int64(reinterpret_cast<std::intptr_t>(static_cast<TObject*>(com))) + 1);
  {
    // This is the last reference, so the object dies at the closing brace. The parameters outlive
    // it and hold its old address, once as an object and once as a number.
    IPtr<IZtBusinessData> gone(NewObject<TExprComData>());
    auto* freed = static_cast<TObject*>(dynamic_cast<TExprComData*>(gone.get()));
    p.NewFromDataType(dtObject, u"Freed")->SetAsVariant(ZtARCVariant(freed, [](TObject*) {}));
    full(u"FreedNumber", Int64(reinterpret_cast<std::intptr_t>(freed)));
  }
  EXPECT_EQ(Eval(u"[Live.Number]", &p), "O-7");
  for (const char16_t* name : {u"Forged", u"Odd", u"Freed", u"FreedNumber"})
    EXPECT_EQ(Eval(String(u"[") + name + u".Number]", &p), "failed:Invalid class typecast") << U8(name);
  ExpectUnbound();
}

TEST_F(EvalObjObjects, RecordOperationsReportDataProtection) {
  TZtEvalDisplayResult d = e.EvalDisplay(objectRef.get(), &params, u"[Secret]", u"");
  EXPECT_EQ(d.ExceptionType, ZtEvETDataProtection);
  String shown;
  d.ResultString(shown);
  EXPECT_EQ(shown, u"*****");
  EXPECT_EQ(e.EvalCondition(objectRef.get(), nullptr, u"[Secret] = 'x'").ExceptionType,
            ZtEvETDataProtection);
  EXPECT_EQ(e.EvalAmount(objectRef.get(), nullptr, u"[Secret]").ExceptionType, ZtEvETDataProtection);
  // The catch function replaces the protected value with its second argument, so the comparison is
  // true and no protection is reported.
  EXPECT_EQ(e.EvalCondition(objectRef.get(), nullptr, u"ZtDataProtectionCatch([Secret], 'h') = 'h'").Data,
            true);
  // EvalObject turns data protection into an error result, while EvalObjectExcept lets the
  // exception through.
  EXPECT_EQ(ShownValue(e.EvalObject(objectRef.get(), u"[Secret]")), "error:Chránená položka Secret");
  EXPECT_THROW(e.EvalObjectExcept(objectRef.get(), u"[Secret]"), EDataProtection);
  ExpectUnbound();
  // A lost connection is raised even from the method that reports other failures as results. The
  // error code matters as well: 10502 is raised, 10503 comes back as a result.
  EXPECT_THROW(e.EvalObject(objectRef.get(), u"[Wire]"), ETCPDisconnected);
  EXPECT_THROW(e.EvalObject(objectRef.get(), u"FAIL(10502)"), ZtError);
  EXPECT_EQ(ShownValue(e.EvalObject(objectRef.get(), u"FAIL(10503)")), "error:Zlyhanie 10503");
  ExpectUnbound();
}

TEST_F(EvalObjObjects, ExecutiveAmountAndMultiChange) {
  TZtParameters out;
  TZtParameter* big = out.NewFromDataType(dtInt64, u"Big");
  TZtParameter* small = out.NewFromDataType(dtInteger, u"Small");
  // 4294967297 is 2^32 + 1. The Int64 parameter keeps it whole, while the Integer parameter below
  // keeps the low 32 bits, which are 1.
  EXPECT_EQ(e.EvalQRAExecutive(objectRef.get(), nullptr, u"4294967297", big).ExceptionType, ZtEvETNone);
  EXPECT_EQ(big->AsInt64(), 4294967297LL);
  e.EvalQRAExecutive(objectRef.get(), nullptr, u"4294967297", small);
  EXPECT_EQ(small->AsInteger(), 1);
  const TZtEvalQRAExecutiveResult failed = e.EvalQRAExecutive(objectRef.get(), nullptr, u"1/0", small);
  EXPECT_EQ(failed.ExceptionError, u"Nie je možné deliť nulou");
  // A failed evaluation must not write to the target, so the 1 from the earlier call remains.
  EXPECT_EQ(small->AsInteger(), 1);

  EXPECT_EQ(e.EvalAmount(objectRef.get(), nullptr, u"[Amount] / 4").Data, 25);
  const TZtEvalAmountResult text = e.EvalAmount(objectRef.get(), nullptr, u"'x' {why}");
  EXPECT_EQ(text.ExceptionType, ZtEvETException);
  // The message quotes the expression exactly as given, including the text in braces.
  EXPECT_EQ(text.ExceptionError, u"Výsledok výrazu \"'x' {why}\" nie je číslo.");

  struct Case {
    TZtDataType type;
    const char16_t* expression;
    const char* value;  // the parameter's text afterwards, or "error"
  };
  // The kind of the result must suit the field: 2.0 is refused for an integer although it is a
  // whole number, and 1 is refused for a string, while the integer 7 is accepted for a float. The
  // empty date text clears the field, and an empty expression leaves it as it was.
  const Case cases[] = {
      {dtInteger, u"2.0", "error"},
      {dtInteger, u"7", "7"},
      {dtFloat, u"7", "7"},
      {dtString, u"'a' + 'b'", "ab"},
      {dtString, u"1", "error"},
      {dtBoolean, u"1 = 1", "A"},
      {dtDateTime, u"'5.3.2021'", "5.3.2021"},
      {dtDateTime, u"'.  .'", ""},
      {dtCurrency, u"7", "0"},      // not handled: nothing written, nothing reported
      {dtInteger, u"1/0", "error"},
      {dtString, u"", "untouched"},
  };
  for (const Case& c : cases) {
    TZtBusinessFieldDescRecord def;
    def.Name = u"Pole";
    def.DataType = c.type;
    std::unique_ptr<TZtParameter> par(TZtParameter::CreateFromDataType(c.type, u"Pole"));
    if (c.type == dtString) par->SetAsString(u"untouched");
    rtl::TStringList errors;
    e.FieldsMultiChange(objectRef.get(), nullptr, c.expression, &def, par.get(), &errors);
    if (std::string(c.value) == "error") {
      ASSERT_EQ(errors.Count(), 1) << StringToUtf8(c.expression);
      EXPECT_EQ(errors.Strings(0), u"Chyba vo výraze položky \"Pole\"");
    } else {
      EXPECT_EQ(errors.Count(), 0) << StringToUtf8(c.expression);
      EXPECT_EQ(StringToUtf8(par->AsString()), c.value) << StringToUtf8(c.expression);
    }
  }
  TZtBusinessFieldDescRecord def;
  def.Name = u"Pole";
  def.DataType = dtString;
  std::unique_ptr<TZtParameter> par(TZtParameter::CreateFromDataType(dtString, u"Pole"));
  rtl::TStringList errors;
  e.FieldsMultiChange(objectRef.get(), nullptr, u"[Secret]", &def, par.get(), &errors);
  ASSERT_EQ(errors.Count(), 1);
  // Data protection has its own message that includes the reason, unlike the general one used for
  // the failures in the table.
  EXPECT_EQ(errors.Strings(0), u"Výraz pre naplnenie položky \"Pole\" nie je možné vyhodnotiť z dôvodu "
                               u"ochrany údajov: \"Chránená položka Secret\"");
  EXPECT_THROW(e.FieldsMultiChange(objectRef.get(), nullptr, u"[Wire]", &def, par.get(), &errors),
               ETCPDisconnected);
  ExpectUnbound();
}

TEST_F(EvalObjObjects, DataSetsAndClones) {
  auto ds = vcltest::MakeNumbered(2);
  // The data set is closed while fields are added and opened again before the record is appended.
  // The record's values follow the field order, with DAY and BIG last.
  ds->Close();
  ds->FieldDefs()->Add(u"DAY", vcl::ftDate);
  ds->FieldDefs()->Add(u"BIG", vcl::ftLargeint);
  ds->Open();
  ds->AppendRecord({Variant(1), Variant(u"a"), Variant(1.5), Variant(EncodeDate(2024, 5, 6)),
                    Variant(Int64(1))});
  IPtr<IZtDataSetToEvaluator> reader = NewObject<exprtest::TExprDataSetReader>(ds.get());
  EXPECT_EQ(e.EvalDisplay(reader.get(), nullptr, u"[Amount] * 2", u"").Data, u"3");
  EXPECT_EQ(e.EvalDisplayWithDateTimeOption(reader.get(), nullptr, u"[DAY]", u"").Data,
            ds->FieldByName(u"DAY")->DisplayText());
  EXPECT_EQ(e.EvalDisplay(reader.get(), nullptr, u"[DAY]", u"").Data, FloatToStr(EncodeDate(2024, 5, 6)));
  // A large integer field is not offered to expressions, so its name is reported as unknown even
  // though the data set has it.
  EXPECT_EQ(e.EvalDisplay(reader.get(), nullptr, u"[BIG]", u"").ExceptionError, u"Neznáma premenná: BIG");
  // The parameter's 5 hides the field of the same name, which holds 1.5 in this record.
  EXPECT_TRUE(e.EvalCondition(reader.get(), &params, u"[Amount] = 5").Data);  // the parameter
  // IF clones the evaluator with its bindings.
  EXPECT_EQ(e.EvalDisplay(objectRef.get(), &params, u"IF([Number] = 'F-1', [Amount] * 2, 0)", u"").Data,
            u"10");
  const auto clone = e.Clone();
  const auto& cloned = *clone;
  EXPECT_EQ(typeid(cloned), typeid(TZtObjectEvaluator));
  ExpectUnbound();
}

TEST_F(EvalObjObjects, ParametersOnlyLeaveObjectBindingsAlone) {
  TZtObjectEvaluator source;
  // This evaluator has no report channel and no object; parameters alone are enough, and they too
  // are unbound afterwards.
  EXPECT_TRUE(source.EvalCondition(&params, u"[Amount] = 5").Data);
  EXPECT_EQ(source.Variables(), nullptr);
}

}  // namespace evalobjtest
