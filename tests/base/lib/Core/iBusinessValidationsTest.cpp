/*
 * Checks the parameter value object that carries field roll parameters, filter flags and the field
 * codes it depends on. A call to Add stores a parameter and, from a kind, a code list, a moniker
 * or a callback, also raises flags or records codes. The tests read the result back through
 * Params, DependsOn, IsRelatedFilter and IsExistFilter. Stub monikers and a stub business object
 * decide which fields count as changed, and so which kind Classify returns. Plain copies share one
 * state, clones get their own, and a parameter list handed in from outside stays with its owner.
 */
#include "base/lib/Core/iBusinessValidations.h"

#include <gtest/gtest.h>

#include "BusinessObjectStubs.h"
#include "platform/rtl/RtlUnicode.h"

namespace {

using namespace zt;

// A business object whose fields 1, 2 and "Firm" changed.
class TChangedObject : public botest::TStubBusinessObject {
 public:
  bool IsFieldChange(const std::vector<Integer>& codes) override {
    // The trace is written before the answer, so an empty Asked proves that neither of these two
    // overloads ran.
    Asked += "codes;";
    for (Integer c : codes)
      if (c == 1 || c == 2) return true;
    return false;
  }
  bool IsFieldChange(const std::vector<String>& names) override {
    Asked += "names;";
    for (const String& n : names)
      if (n == u"Firm") return true;
    return false;
  }
  using botest::TStubBusinessObject::IsFieldChange;
  std::string Asked;
};

// A moniker with a fixed null and bound state. It hands out its object whatever that state is, so
// a test can tell whether the code under test looked at the flags first.
class TValidationMoniker : public botest::TStubMoniker {
 public:
  TValidationMoniker(bool isNull, bool bound) : Null(isNull), Bound(bound) {}
  bool GetIsNull() override { return Null; }
  bool GetBinded() override { return Bound; }
  IPtr<IZtBusinessObject> GetBusinessObject() override { return IPtr<IZtBusinessObject>(Object.get()); }
  bool Null, Bound;
  IPtr<TChangedObject> Object = NewObject<TChangedObject>();
};

IPtr<TValidationMoniker> Moniker(bool isNull, bool bound) { return NewObject<TValidationMoniker>(isNull, bound); }

// Compares through the published comparer, the same object that supplies HashOf, so that equality
// and hash are tested as a matching pair.
bool Same(const TZtBOFieldRollParams& a, const TZtBOFieldRollParams& b) {
  return TZtBOFieldRollParams::EqualityComparer()->Equals(a, b);
}
Integer HashOf(const TZtBOFieldRollParams& v) { return TZtBOFieldRollParams::EqualityComparer()->GetHashCode(v); }

// The flags only go up: pkUnrelated raises the exist flag, pkRelated the related flag, and
// pkNonFilter neither. A later pkNonFilter lowers nothing.
TEST(RollParams, KindsSetTheFlagsForGood) {
  TZtBOFieldRollParams p = ZtBOFieldRollParams::New();
  EXPECT_EQ(p.Params()->Count(), 0);
  EXPECT_EQ(p.InternalDependsOn->GetCount(), 0);
  EXPECT_FALSE(p.IsRelatedFilter());
  EXPECT_FALSE(p.IsExistFilter());
  p.Add(u"A", u"x", pkNonFilter);
  EXPECT_FALSE(p.IsExistFilter());
  p.Add(u"B", 1.5, pkUnrelated);
  EXPECT_TRUE(p.IsExistFilter());
  EXPECT_FALSE(p.IsRelatedFilter());
  p.Add(u"C", TGUID::Parse("{11111111-2222-3333-4444-555555555555}"), pkRelated);
  EXPECT_TRUE(p.IsRelatedFilter());
  // The last Add is a non-filter one on purpose. If it reset the flags, the two checks below would
  // fail.
  p.Add(u"D", true, dtBoolean, pkNonFilter);
  EXPECT_TRUE(p.IsRelatedFilter());
  EXPECT_TRUE(p.IsExistFilter());
}

// A parameter is found by its name, ignoring case, together with its data type. "Date" and "DATE"
// as dtInteger are one entry whose value goes from 5 to 7, while "date" as dtDateTime becomes
// entry 1.
TEST(RollParams, ParametersByNameAndDataType) {
  TZtBOFieldRollParams p;
  p.Add(u"Date", 5, dtInteger, pkNonFilter);
  p.Add(u"DATE", 7, dtInteger, pkNonFilter);  // the same parameter
  ASSERT_EQ(p.Params()->Count(), 1);
  EXPECT_EQ(p.Params()->GetParam(0)->AsInteger(), 7);
  p.AddDateTime(u"date", 45000.5, pkNonFilter);  // another data type: a second one
  ASSERT_EQ(p.Params()->Count(), 2);
  EXPECT_EQ(p.Params()->GetParam(1)->DataType(), dtDateTime);
  TObject* o = new TObject();  // the parameter holds it from now on
  p.Add(u"Obj", o, pkNonFilter);
  EXPECT_EQ(p.Params()->ParamByName(u"Obj")->AsObject(), o);
  // This overload takes the data type first and returns the parameter, so the caller sets the
  // value afterwards. The shift by 40 gives a number that does not fit in 32 bits.
  TZtParameter* own = p.Add(dtInt64, u"Big", pkUnrelated);
  own->SetAsInt64(Int64(1) << 40);
  EXPECT_EQ(p.Params()->ParamByName(u"Big")->AsInt64(), Int64(1) << 40);
  EXPECT_TRUE(p.IsExistFilter());
}

// A clone is changed in its value, flag and codes, and the source must show none of it. An
// ordinary copy refers to the same state, so a change through it shows in the source.
TEST(RollParams, CopiesShareAndClonesDoNot) {
  TZtBOFieldRollParams source;
  source.Add(u"A", u"x", {3, 1});
  TZtBOFieldRollParams clone = source.Clone();
  EXPECT_TRUE(Same(clone, source));
  EXPECT_EQ(HashOf(clone), HashOf(source));
  clone.Add(u"A", u"changed", pkRelated);
  clone.InternalDependsOn->Add(9);
  EXPECT_EQ(rtl::StringToUtf8(source.Params()->GetParam(0)->AsString()), "x");
  EXPECT_FALSE(source.IsRelatedFilter());
  // The codes were given as 3, 1 and come back in ascending order; the 9 added to the clone is
  // absent.
  EXPECT_EQ(source.DependsOn(), (std::vector<Integer>{1, 3}));
  EXPECT_FALSE(Same(clone, source));

  TZtBOFieldRollParams copy = source;
  copy.Add(u"A", u"shared", pkRelated);
  EXPECT_EQ(rtl::StringToUtf8(source.Params()->GetParam(0)->AsString()), "shared");
  EXPECT_TRUE(source.IsRelatedFilter());
}

// Equal values must also hash equally. Here one call with 5, 2, 8 matches two calls with 8, 5 and
// then 2, because the second Add of P with the same type updates the entry and adds to the codes.
TEST(RollParams, EqualityAndHash) {
  TZtBOFieldRollParams a, b;
  a.Add(u"P", 1, {5, 2, 8});
  b.Add(u"P", 1, {8, 5});
  b.Add(u"P", 1, {2});
  EXPECT_TRUE(Same(a, b));  // the order of the codes does not matter
  EXPECT_EQ(HashOf(a), HashOf(b));

  // Each change starts from a clone of a. The two that call Add pass code 2, which a already has,
  // so the code set stays the same and the difference must come from the parameters.
  struct Case {
    const char* name;
    std::function<void(TZtBOFieldRollParams&)> change;
  } differences[] = {
      {"value", [](TZtBOFieldRollParams& p) { p.Add(u"P", 2, {2}); }},
      {"data type", [](TZtBOFieldRollParams& p) { p.Add(u"P", 1.0, {2}); }},
      {"another code", [](TZtBOFieldRollParams& p) { p.InternalDependsOn->Add(3); }},
      {"related flag", [](TZtBOFieldRollParams& p) { p.SetRelatedFilter(); }},
  };
  for (auto& c : differences) {
    TZtBOFieldRollParams changed = a.Clone();
    c.change(changed);
    EXPECT_FALSE(Same(a, changed)) << c.name;
    // Different values may share a hash in general. This check holds for these particular inputs,
    // so a new hash formula could break it without breaking equality.
    EXPECT_NE(HashOf(a), HashOf(changed)) << c.name;
  }
}

// An empty code list is refused before anything is stored, which is why the count and the flag are
// still untouched after the exception.
TEST(RollParams, DependsOnNeedsACode) {
  TZtBOFieldRollParams p;
  try {
    p.Add(u"A", u"x", std::vector<Integer>{});
    FAIL() << "no assertion";
  } catch (const EAssertionFailed& e) {
    // The text contains the header's line number, so moving that assertion within the header means
    // updating this string.
    EXPECT_EQ(rtl::StringToUtf8(e.Message()), "Assertion failure (iBusinessValidations.h, line 341)");
  }
  EXPECT_EQ(p.Params()->Count(), 0);
  EXPECT_FALSE(p.IsExistFilter());
  // The repeated code 4 is kept once. Passing codes also raises the exist flag but not the related
  // one.
  p.Add(u"B", TGUID(), {4, 4});
  EXPECT_EQ(p.DependsOn(), std::vector<Integer>{4});
  EXPECT_TRUE(p.IsExistFilter());
  EXPECT_FALSE(p.IsRelatedFilter());
}

// Classify returns pkRelated when the moniker is bound, not null, and its object reports a change.
// One changed field is enough: of the codes 7 and 2 only 2 has changed.
TEST(RollParams, MonikerDependencies) {
  struct Case {
    const char* name;
    IPtr<TValidationMoniker> moniker;
    std::vector<Integer> codes;
    std::vector<String> names;
    TZtBOFieldRollParamKind byCodes, byNames;
  } cases[] = {
      {"null", Moniker(true, true), {1}, {u"Firm"}, pkUnrelated, pkUnrelated},
      {"not bound", Moniker(false, false), {1}, {u"Firm"}, pkUnrelated, pkUnrelated},
      {"changed", Moniker(false, true), {7, 2}, {u"X", u"Firm"}, pkRelated, pkRelated},
      {"unchanged", Moniker(false, true), {7}, {u"X"}, pkUnrelated, pkUnrelated},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TZtBOFieldRollParams::Classify(c.moniker.get(), c.codes), c.byCodes);
    EXPECT_EQ(TZtBOFieldRollParams::Classify(c.moniker.get(), c.names), c.byNames);
    TZtBOFieldRollParams p;
    p.Add(u"N", 3, c.moniker.get(), c.names);
    // Add with a moniker must reach the same kind as Classify. Both kinds that occur here raise
    // the exist flag, so that one is expected in every case.
    EXPECT_EQ(p.IsRelatedFilter(), c.byNames == pkRelated);
    EXPECT_TRUE(p.IsExistFilter());
    EXPECT_EQ(p.Params()->GetParam(0)->DataType(), dtInteger);
  }
  // The unbound moniker's object is never asked.
  IPtr<TValidationMoniker> unbound = Moniker(false, false);
  TZtBOFieldRollParams p;
  p.Add(u"S", u"v", unbound.get(), std::vector<Integer>{1});
  EXPECT_EQ(unbound->Object->Asked, "");
}

// The callback receives its parameter object by value, yet what it adds appears in p because
// copies share their state. The kind may be given directly or by a function.
TEST(RollParams, Procedures) {
  TZtBOFieldRollParams p;
  p.Add([](TZtBOFieldRollParams inner) { inner.Add(u"A", u"x", pkNonFilter); }, pkUnrelated);
  EXPECT_TRUE(p.IsExistFilter());
  EXPECT_EQ(p.Params()->Count(), 1);  // the procedure filled this very value
  p.Add([](TZtBOFieldRollParams inner) { inner.Add(u"B", u"y", pkNonFilter); },
        TZtBOFieldRollParams::TKindFunc([] { return pkRelated; }));
  EXPECT_TRUE(p.IsRelatedFilter());
  TZtBOFieldRollParams q;
  // With codes instead of a kind, the codes are recorded and the flags stay down, unlike the Add
  // of a plain value with codes.
  q.Add([](TZtBOFieldRollParams) {}, std::vector<Integer>{6});
  EXPECT_EQ(q.DependsOn(), std::vector<Integer>{6});
  EXPECT_FALSE(q.IsExistFilter());  // no kind applied
  IPtr<TValidationMoniker> changed = Moniker(false, true);
  q.Add([](TZtBOFieldRollParams) {}, changed.get(), std::vector<Integer>{2});
  EXPECT_TRUE(q.IsRelatedFilter());
}

// A list passed to New is borrowed. The inner scope ends the life of p and its clone before the
// list is read again, and the test frees the list itself.
TEST(RollParams, ForeignListsAreUsedAndNeverFreed) {
  TZtParameters* own = NewObject<TZtParameters>();
  {
    TZtBOFieldRollParams p = ZtBOFieldRollParams::New(own);
    p.Add(u"A", u"x", pkNonFilter);
    EXPECT_EQ(own->Count(), 1);
    // A clone owns a copy of its own.
    TZtBOFieldRollParams clone = p.Clone();
    EXPECT_NE(clone.Params(), own);
  }
  EXPECT_EQ(own->Count(), 1);  // still alive (ASan would see a free)
  FreeObject(own);
}

}  // namespace
