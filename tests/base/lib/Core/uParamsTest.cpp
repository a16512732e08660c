// Typed parameters: the model (creation, names, look-up, copying,
// comparison, hashing, texts) and the value conversions of each class.
#include "base/lib/Core/uParams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlHash.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iZRLStrings.h"

namespace {

using namespace zt;

using Params = std::unique_ptr<TZtParameters>;
// The returned pointer owns the list. Parameters made through it report the list as their Owner(),
// so the tests keep plain pointers to them and never delete them.
Params NewList(StringView name = u"") {
  Params p(NewObject<TZtParameters>());
  p->SetName(name);
  return p;
}

// The ZtError code `f` raises (0 when none; -1 for another exception).
template <class F>
Integer ZtCodeOf(F&& f) {
  // The ZtError handler has to come first. The catch-all then turns a foreign exception into -1,
  // so a test expecting 9 or 1300 fails with a number instead of being aborted.
  try {
    f();
  } catch (const ZtError& e) {
    return e.ErrorCode();
  } catch (...) {
    return -1;
  }
  return 0;
}

// Catches ZtError alone: another exception passes through and fails the calling test. When nothing
// is raised the result is "(none)", which shows up readably in a failed comparison.
template <class F>
String ZtMessageOf(F&& f) {
  try {
    f();
  } catch (const ZtError& e) {
    return e.Message();
  }
  return u"(none)";
}

// ---------------------------------------------------------------------------
// Creation

TEST(Params, CreateFromDataTypeMakesTheTableClass) {
  // Reports is a separate column because the created class decides which type it gives back: the
  // dtBlob row asks for dtBlob and reads dtVarBytes.
  struct Case {
    TZtDataType Type;
    const char16_t* ClassName;
    TZtDataType Reports;
  };
  const Case cases[] = {
      {dtString, u"TZtStringParameter", dtString},
      {dtSmallint, u"TZtSmallIntParameter", dtSmallint},
      {dtInteger, u"TZtIntegerParameter", dtInteger},
      {dtWord, u"TZtWordParameter", dtWord},
      {dtBoolean, u"TZtBooleanParameter", dtBoolean},
      {dtFloat, u"TZtFloatParameter", dtFloat},
      {dtCurrency, u"TZtCurrencyParameter", dtCurrency},
      {dtDate, u"TZtDateParameter", dtDate},
      {dtTime, u"TZtTimeParameter", dtTime},
      {dtDateTime, u"TZtDateTimeParameter", dtDateTime},
      {dtBytes, u"TZtBytesParameter", dtBytes},
      {dtVarBytes, u"TZtVarBytesParameter", dtVarBytes},
      {dtBlob, u"TZtVarBytesParameter", dtVarBytes},  // a blob is variable bytes
      {dtMemo, u"TZtMemoParameter", dtMemo},
      {dtGraphic, u"TZtGraphicParameter", dtGraphic},
      {dtFmtMemo, u"TZtFmtMemoParameter", dtFmtMemo},
      {dtTypedBinary, u"TZtTypedBinaryParameter", dtTypedBinary},
      {dtCursor, u"TZtCursorParameter", dtCursor},
      {dtGuid, u"TZtGuidParameter", dtGuid},
      {dtList, u"TZtParameters", dtList},
      {dtObject, u"TZtObjectParameter", dtObject},
      {dtInterface, u"TZtInterfaceParameter", dtInterface},
      {dtInt64, u"TZtInt64Parameter", dtInt64},
  };
  Params list = NewList();
  for (const auto& c : cases) {
    SCOPED_TRACE(ZtDataTypeNames[c.Type].size());
    // Every row uses the name "n" in the same list, so this also shows that NewFromDataType
    // accepts repeated names and does not return an existing member.
    TZtParameter* p = list->NewFromDataType(c.Type, u"n");
    EXPECT_EQ(p->ClassName(), c.ClassName);
    EXPECT_EQ(p->DataType(), c.Reports);
    EXPECT_EQ(p->Name(), u"n");
    EXPECT_EQ(p->Kind(), pkUnknown);
    EXPECT_EQ(p->Owner(), list.get());
  }
  // These types have no parameter class. Both ways of creating a member must refuse them, the
  // first checked by its message and the second by its code.
  for (TZtDataType t : {dtUnknown, dtBCD, dtAutoInc}) {
    EXPECT_EQ(ZtMessageOf([&] { list->NewFromDataType(t, u"x"); }), S("Nepodporovaný typ dát parametra"));
    EXPECT_EQ(ZtCodeOf([&] { list->GetOrCreateParam(t, u"x"); }), 1300);
  }
  // The six refused calls above must leave nothing behind, so the count is exactly the number of
  // table rows.
  EXPECT_EQ(list->Count(), Integer(std::size(cases)));
  EXPECT_EQ(ZtDataTypeCaptions[dtInt64], S("Celé číslo 64 bitové"));
  EXPECT_EQ(ZtDataTypeCaptions[dtBoolean], S("Áno/Nie"));
  EXPECT_EQ(ZtDataTypeNames[dtFmtMemo], u"dtFmtMemo");
  EXPECT_EQ(ZtParamKindNames[pkInputOutput], u"Input/Output");
}

// ---------------------------------------------------------------------------
// Names and look-up

TEST(Params, GetOrCreateMatchesNameAndType) {
  // The key of GetOrCreateParam is name and type together. "Pocet" as an integer does not match
  // the string "POCET", so a second member is added; the two later calls differ only in case from
  // an existing pair and leave the count at 2.
  Params list = NewList();
  TZtParameter* s = list->NewFromDataType(dtString, u"POCET");
  TZtParameter* i = list->GetOrCreateParam(dtInteger, u"Pocet");
  EXPECT_NE(i, s);
  EXPECT_EQ(list->Count(), 2);
  EXPECT_EQ(list->GetOrCreateParam(dtString, u"pocet"), s);
  EXPECT_EQ(list->GetOrCreateParam(dtInteger, u"POCET"), i);
  EXPECT_EQ(list->Count(), 2);
}

// A name may carry a caption after its first "=". ParamByName and IndexOfName compare the whole
// stored text, whereas ParamByNameCap compares only the part before the "=", which is why "swift"
// is found by one and missed by the other.
TEST(Params, NameCaptionAndLookUp) {
  Params list = NewList();
  TZtParameter* plain = list->NewFromDataType(dtString, u"IBAN");
  TZtParameter* captioned = list->NewFromDataType(dtString, S("SWIFT=Kód banky"));
  EXPECT_EQ(list->ParamByName(u"iban"), plain);
  EXPECT_EQ(list->ParamByName(u"swift"), nullptr);
  EXPECT_EQ(list->ParamByNameCap(u"swift"), captioned);
  EXPECT_EQ(list->IndexOfName(S("swift=KÓD BANKY")), -1);  // ASCII letters only
  EXPECT_EQ(list->IndexOfName(S("swift=Kód BANKY")), 1);
  EXPECT_EQ(list->IndexOf(captioned), 1);
  EXPECT_EQ(list->IndexOf(nullptr), -1);
  EXPECT_TRUE(list->ParamExist(u"Iban"));

  TZtStringParameter p;
  p.SetName(S("IBAN=Číslo účtu"));
  EXPECT_EQ(p.Caption(), S("Číslo účtu"));
  EXPECT_EQ(p.ParamNameCap(), u"IBAN");
  // Only the part before the first "=" is replaced and the caption stays as it was.
  p.SetParamNameCap(u"X");
  EXPECT_EQ(p.Name(), S("X=Číslo účtu"));
  p.SetCaption(u"a=b");  // after the first "=" everything is replaced
  EXPECT_EQ(p.Name(), u"X=a=b");
  // Without a "=" the whole name serves as the caption. Setting a caption then adds the separator,
  // giving "IBAN=Účet".
  p.SetName(u"IBAN");
  EXPECT_EQ(p.Caption(), u"IBAN");
  p.SetCaption(S("Účet"));
  EXPECT_EQ(p.Name(), S("IBAN=Účet"));

  // ParamAs*: the member's value, or the default when there is no member
  list->ParamByName(u"IBAN")->SetAsString(u"SK31");
  EXPECT_EQ(list->ParamAsString(u"iban", u"-"), u"SK31");
  EXPECT_EQ(list->ParamAsString(u"none", u"-"), u"-");
  EXPECT_EQ(list->ParamAsInteger(u"none", 7), 7);
  // The default stands in for a missing member only. This member exists but is a string, so asking
  // it for an object raises error 9 instead of returning the default.
  EXPECT_EQ(ZtCodeOf([&] { list->ParamAsObject(u"iban", nullptr); }), 9);
  EXPECT_FALSE(list->DeleteByName(u"none"));
  EXPECT_TRUE(list->DeleteByName(u"iban"));
  EXPECT_EQ(list->Count(), 1);
}

// x1 takes number 0, and the walk enters Y before it reaches x3, so number 1 is the member inside
// Y. Number 2 finds nothing although three members are called X: the match inside Y is not added
// to the outer count, where x1 and x3 are 0 and 1.
TEST(Params, FindParamRecursiveCountsOnlyAtItsOwnLevel) {
  Params list = NewList();
  TZtParameter* x1 = list->NewFromDataType(dtString, u"X");
  TZtParameter* y = list->NewFromDataType(dtList, u"Y");
  TZtParameter* inner = y->NewFromDataType(dtString, u"X");
  TZtParameter* x3 = list->NewFromDataType(dtString, u"X");
  EXPECT_EQ(list->FindParamRecursive(u"X", 0), x1);
  EXPECT_EQ(list->FindParamRecursive(u"X", 1), inner);
  EXPECT_EQ(list->FindParamRecursive(u"X", 2), nullptr);
  EXPECT_EQ(list->FindParamRecursive(u"x", 0), nullptr);  // exact names
  (void)x3;
}

TEST(Params, FastFindIsACaseInsensitiveSnapshot) {
  Params list = NewList();
  TZtParameter* a = list->NewFromDataType(dtString, u"Alpha");
  // The index is taken at this moment. Members added afterwards need a new FastFind call to be
  // found.
  IPtr<IZtFastFind> find = list->FastFind();
  list->NewFromDataType(dtString, u"Beta");  // added later: not seen
  TZtParameter* found = nullptr;
  EXPECT_TRUE(find->TryGetParam(u"ALPHA", found));
  EXPECT_EQ(found, a);
  EXPECT_FALSE(find->TryGetParam(u"Beta", found));
  // The list itself takes a second "alpha", but the index cannot: names that differ only in case
  // collide there, even when the data types differ.
  list->NewFromDataType(dtInteger, u"alpha");
  // Written out by hand because ZtMessageOf catches ZtError only, while this checks the text of an
  // Exception. ADD_FAILURE covers the case that nothing is raised.
  try {
    list->FastFind();
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Duplicates not allowed");
  }
}

TEST(Params, EnumeratorWalksTheMembers) {
  Params list = NewList();
  for (auto n : {u"a", u"b", u"c"}) list->NewFromDataType(dtString, n);
  String names;
  // The enumerator starts before the first member, so MoveNext has to succeed before Current is
  // read.
  auto e = list->GetEnumerator();
  while (e->MoveNext()) names += e->Current()->Name();
  EXPECT_EQ(names, u"abc");
  // The integer form of an enumerator is its own address.
  EXPECT_EQ(e->ZtToNativeInt(), reinterpret_cast<NativeInt>(e.get()));
}

// ---------------------------------------------------------------------------
// Texts

TEST(Params, TextTotalTextAndDump) {
  // Text writes each value as name=value; and puts the members of a nested list in parentheses,
  // with no semicolon after the closing one.
  Params list = NewList();
  list->NewFromDataType(dtString, u"A")->SetAsString(u"1");
  list->NewFromDataType(dtList, u"L")->NewFromDataType(dtInteger, u"B")->SetAsInteger(2);
  EXPECT_EQ(list->Text(), u"A=1;L=(B=2;)");
  EXPECT_EQ(ZtCodeOf([&] { list->TotalText(); }), 9);  // a plain list has no text

  // The outer list is not asked for a value of its own, so TotalText works here because both
  // members can give a text. The members of S follow its value in parentheses on a new line, and a
  // true Boolean is written as "A".
  Params t = NewList();
  TZtParameter* s = t->NewFromDataType(dtString, u"S");
  s->SetAsString(u"x");
  s->NewFromDataType(dtInteger, u"Sub")->SetAsInteger(3);
  t->NewFromDataType(dtBoolean, u"B")->SetAsBoolean(true);
  EXPECT_EQ(t->TotalText(), u"S=x;\r\n (Sub=3;\r\n)B=A;\r\n");

  // In the dump a list shows its member count instead of a value, and the lines of its members
  // repeat the list's index in front: "2:   0:" is member 0 of member 2. The bytes parameter ends
  // after its type, and a Boolean reads "True" here, not "A" as in TotalText.
  Params d = NewList();
  d->NewFromDataType(dtString, u"S")->SetAsString(u"x");
  d->NewFromDataType(dtInteger, u"I")->SetAsInteger(5);
  d->NewFromDataType(dtList, u"L")->NewFromDataType(dtBoolean, u"B")->SetAsBoolean(true);
  d->NewFromDataType(dtFloat, u"F")->SetAsFloat(1.5);
  d->NewFromDataType(dtBytes, u"Y");
  EXPECT_EQ(d->ShowValues(),
            u"Name:  [dtLIST]  count = 5\r\n"
            u"  0: Name: S [dtString]   - value: x\r\n"
            u"  1: Name: I [dtInteger]  - value: 5\r\n"
            u"  2: Name: L [dtLIST]  count = 1\r\n"
            u"  2:   0: Name: B [dtBoolean]  - value: True\r\n"
            u"  3: Name: F [dtFloat]    - value: 1,5\r\n"
            u"  4: Name: Y [dtBytes]\r\n");
  String text;
  // A null parameter is allowed and gives a fixed line in which the third argument does not
  // appear.
  ZtDumpParameterValues(nullptr, text, u"ignored");
  EXPECT_EQ(text, u"[nil]   - value: nothing\r\n");
}

// Quoted values double their apostrophes, so no value ends the literal.
TEST(Params, SqlLiterals) {
  // Value goes in as display text with a decimal comma, while the literal has a decimal point. A
  // date becomes its day number, so noon on 1.1.2024 is 45292.5. Two apostrophes alone give six:
  // each is doubled, and one more stands at either end. The memo and 64-bit rows expect an empty
  // text, not an exception.
  struct Case {
    TZtDataType Type;
    const char* Value;
    const char* Sql;
  };
  const Case cases[] = {
      {dtString, "O'Brien", "'O''Brien'"},
      {dtString, "x'; DROP TABLE t; --", "'x''; DROP TABLE t; --'"},
      {dtString, "''", "''''''"},
      {dtBoolean, "A", "'A'"},
      {dtInteger, "-12", "-12"},
      {dtWord, "7", "7"},
      {dtFloat, "1,5", "1.5"},
      {dtCurrency, "12,34", "12.34"},
      {dtDateTime, "1.1.2024 12:00:00", "45292.5"},
      {dtMemo, "memo", ""},
      {dtInt64, "5", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Value);
    // Created without a list, the parameter has no owner to release it, so the test holds it
    // itself.
    std::unique_ptr<TZtParameter> p(TZtParameter::CreateFromDataType(c.Type, u"p"));
    p->SetAsString(S(c.Value));
    EXPECT_EQ(p->GetAsSQLString(), S(c.Sql));
  }
  TZtGuidParameter g;
  EXPECT_EQ(g.GetAsSQLString(), u"'" + g.AsString() + u"'");
}

// ---------------------------------------------------------------------------
// What each class converts: one row per class, one letter per getter in the
// order Boolean, Currency, DateTime, Float, Guid, Integer, Int64, String,
// Variant, Hex, Object, Interface, NormalizedString, Bytes (Y supported, N
// raises ZtError 9).
TEST(Params, SupportedGetters) {
  // The letters are linked to the getters by position only. For example, the N in first place for
  // dtInteger means that AsBoolean raises error 9, and the Y in eighth place means that AsString
  // works.
  struct Case {
    TZtDataType Type;
    const char* Supported;
  };
  const Case cases[] = {
      {dtString, "YYYYYYYYYNNNYN"},   {dtMemo, "YYYYYYYYYNNNYN"},
      {dtInteger, "NYYYNYYYYNNNYN"},  {dtSmallint, "NYYYNYYYYNNNYN"},
      {dtInt64, "NNYYNYYYYNNNYN"},    {dtFloat, "NYYYNYNYYNNNYN"},
      {dtDateTime, "NNYYNYNYYNNNYN"}, {dtCurrency, "NYNYNYNYYNNNYN"},
      {dtBoolean, "YNNNNNNYYNNNYN"},  {dtGuid, "NNNNYNNYYNNNYN"},
      {dtBytes, "NNNNNNNYYYNNYY"},    {dtObject, "NNNNNNNYYNYNYN"},
      {dtInterface, "NNNNNNNYNNNYYN"}, {dtList, "NNNNNNNNNNNNNN"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Supported);
    std::unique_ptr<TZtParameter> p(TZtParameter::CreateFromDataType(c.Type, u"p"));
    // Keep this array in the same order as the letters above; a getter inserted here shifts the
    // meaning of every row unless the strings get a letter at the same place.
    const std::function<void()> getters[] = {
        [&] { p->AsBoolean(); },  [&] { p->AsCurrency(); }, [&] { p->AsDateTime(); },
        [&] { p->AsFloat(); },    [&] { p->AsGuid(); },     [&] { p->AsInteger(); },
        [&] { p->AsInt64(); },    [&] { p->AsString(); },   [&] { p->AsVariant(); },
        [&] { p->AsHex(); },      [&] { p->AsObject(); },   [&] { p->AsInterface(); },
        [&] { p->AsNormalizedString(); }, [&] { p->GetAsBytes(); },
    };
    std::string got;
    // Each getter is called on a fresh parameter that holds no assigned value. If the first call
    // raises, the getter runs again to tell error 9 from others; "?" marks an unexpected code or a
    // foreign exception, such as a failed conversion.
    for (const auto& g : getters) got += ZtCodeOf(g) == 0 ? 'Y' : (ZtCodeOf(g) == 9 ? 'N' : '?');
    EXPECT_EQ(got, c.Supported);
  }
  TZtStringParameter s;
  // The table covers getters only, so a setter refused by the string class and one refused by the
  // object class are tried here.
  EXPECT_EQ(ZtMessageOf([&] { s.SetAsInt64(1); }), S("Funkcia nie je podporovaná"));
  TZtObjectParameter o;
  EXPECT_EQ(ZtCodeOf([&] { o.SetAsNormalizedString(u"x"); }), 9);
}

// ---------------------------------------------------------------------------
// Conversions by class

TEST(Params, StringConversions) {
  // Reading a string parameter is lenient: text that is no number gives 0 and raises nothing. The
  // whole text must fit the type, so "12x" is 0 and not 12, and "1,5" is 0 as an integer though
  // 1.5 as a float. Only the single letter "A", in either case, is true.
  TZtStringParameter p;
  struct Case {
    const char* Text;
    bool Bool;
    Integer Int;
    double Float;
  };
  const Case cases[] = {
      {"A", true, 0, 0},     {"a", true, 0, 0},     {"Áno", false, 0, 0},
      {"12", false, 12, 12}, {"12x", false, 0, 0},  {"1,5", false, 0, 1.5},
      {"", false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    p.SetAsString(S(c.Text));
    EXPECT_EQ(p.AsBoolean(), c.Bool);
    EXPECT_EQ(p.AsInteger(), c.Int);
    EXPECT_EQ(p.AsInt64(), c.Int);
    EXPECT_EQ(p.AsFloat(), c.Float);
  }
  p.SetAsBoolean(true);
  EXPECT_EQ(p.AsString(), u"A");
  p.SetAsString(u"12,34");
  // A raw Currency value counts ten-thousandths, so 12,34 is 123400.
  EXPECT_EQ(p.AsCurrency(), Currency::FromRaw(123400));
  // A packed GUID has 26 characters. A text one character short gives the null GUID and no
  // exception.
  p.SetAsString(String(25, u'Z'));
  EXPECT_TRUE(p.AsGuid().IsNull());
  const TGUID g = TGUID::Parse("{01234567-89AB-CDEF-0123-456789ABCDEF}");
  p.SetAsGuid(g);
  EXPECT_EQ(p.AsString().size(), 26u);
  EXPECT_EQ(p.AsGuid(), g);
  // Day 0 stands for no date: it is stored as empty text, and empty text reads back as 0.
  p.SetAsDateTime(0);
  EXPECT_EQ(p.AsString(), u"");
  EXPECT_EQ(p.AsDateTime(), 0);
  p.SetAsDateTime(45292.5);
  EXPECT_EQ(p.AsDateTime(), 45292.5);
  p.SetAsFloat(1.5);
  EXPECT_EQ(p.AsString(), u"1,5");
  // A Null variant clears the text, replacing the "1,5" set just before.
  p.SetAsVariant(Variant::Null());
  EXPECT_EQ(p.AsString(), u"");
  p.SetAsVariant(Variant(42));
  EXPECT_EQ(p.AsString(), u"42");

  // raw bytes: UTF-16, a trailing odd byte is ignored
  const char16_t text[] = u"ab";
  // The size is in bytes. Five bytes hold two whole UTF-16 units and one spare byte, so "ab" is
  // kept and DataSize is 4, with no terminator counted.
  p.SetData(text, 5);
  EXPECT_EQ(p.AsString(), u"ab");
  EXPECT_EQ(p.DataSize(), 4);

  TZtStringParameter q;
  // ckAnsi ignores case for accented letters too, unlike the name look-up, which folds only ASCII
  // letters.
  p.SetAsString(S("Čaj"));
  q.SetAsString(S("čAJ"));
  EXPECT_TRUE(p.SameValue(&q, ckAnsi));
  EXPECT_FALSE(p.SameValue(&q, ckBasic));
}

// Unlike the string class, the integer class checks its input on writing. A refused value raises
// and leaves the earlier one in place, and empty text counts as 0.
TEST(Params, IntegerConversions) {
  TZtIntegerParameter p;
  p.SetName(u"Pocet");
  p.SetAsInteger(41);
  EXPECT_THROW(p.SetAsString(u"12x"), EConvertError);
  EXPECT_EQ(p.AsInteger(), 41);
  p.SetAsString(u"");
  EXPECT_EQ(p.AsInteger(), 0);

  // 4294967297 is 2^32 + 1, so its low 32 bits are 1. AsInteger and also AsInt64 return that
  // shortened value; the whole number comes only from AsFullInt64, and IsFullInt64 tells the
  // caller which kind is stored.
  p.SetAsFullInt64(4294967297LL);
  EXPECT_TRUE(p.IsFullInt64());
  EXPECT_EQ(p.AsInteger(), 1);
  EXPECT_EQ(p.AsInt64(), 1);
  EXPECT_EQ(p.AsFullInt64(), 4294967297LL);
  // An ordinary write ends the full state. AsFullInt64 must then give -3 and nothing left over
  // from the earlier upper half.
  p.SetAsInteger(-3);
  EXPECT_FALSE(p.IsFullInt64());
  EXPECT_EQ(p.AsFullInt64(), -3);

  // One above the largest Integer, 2147483647, is refused. The message names the method, the
  // parameter and the value, and -3 stays stored.
  EXPECT_EQ(ZtMessageOf([&] { p.SetAsInt64(2147483648LL); }),
            S("Metóda TZtIntegerParameter.SetAsInt64:\r\nDo parametra \"Pocet\" nie je možné zapísať "
              "hodnotu typu \"Int64\", ktorá obsahuje väčšiu hodnotu, ako sa vojde do typu Integer "
              "(2147483648)."));
  EXPECT_EQ(p.AsInteger(), -3);
  // The smallest Integer is still in range. The expected value is written as a subtraction because
  // 2147483648 does not fit a 32-bit literal.
  p.SetAsInt64(-2147483648LL);
  EXPECT_EQ(p.AsInteger(), -2147483647 - 1);

  struct FloatCase {
    double Value;
    Integer Expected;  // 0 with Throws
    bool Throws;
  };
  // The fraction is cut off toward zero before the range matters: 2147483647.9 becomes 2147483647
  // and is accepted, while 2147483648.0 is one too many and raises.
  const FloatCase floats[] = {{-2.7, -2, false}, {2.9999, 2, false}, {2147483647.9, 2147483647, false},
                              {2147483648.0, 0, true}, {1e20, 0, true}};
  for (const auto& c : floats) {
    SCOPED_TRACE(c.Value);
    // Reset for every row, so that a refused value can be seen to leave the 5 untouched.
    p.SetAsInteger(5);
    if (c.Throws) {
      EXPECT_THROW(p.SetAsFloat(c.Value), ERangeError);
      EXPECT_EQ(p.AsInteger(), 5);
    } else {
      p.SetAsFloat(c.Value);
      EXPECT_EQ(p.AsInteger(), c.Expected);
    }
  }
  // Not-a-number has an exception type of its own, different from the one for values that are too
  // large.
  EXPECT_THROW(p.SetAsFloat(std::nan("")), EInvalidOp);

  // Raw -15000 is -1.5, which is cut to -1. Reading it back as Currency gives -10000, since the
  // fraction was lost on writing.
  p.SetAsCurrency(Currency::FromRaw(-15000));
  EXPECT_EQ(p.AsInteger(), -1);
  EXPECT_EQ(p.AsCurrency(), Currency::FromRaw(-10000));
  EXPECT_EQ(p.AsVariant().VarType(), varInteger);
  p.SetAsVariant(Variant(u"17"));
  EXPECT_EQ(p.AsString(), u"17");

  // raw bytes: 4 little-endian bytes, the full flag cleared
  p.SetAsFullInt64(1LL << 40);
  const Byte bytes[] = {0x01, 0x02};
  // The first byte is the lowest, so 01 02 reads as 0x0201, or 513. Fewer than four bytes are
  // accepted.
  p.SetData(bytes, 2);
  EXPECT_EQ(p.AsInteger(), 0x0201);
  EXPECT_FALSE(p.IsFullInt64());
}

// Here the range check for Integer happens on reading: the 64-bit value is stored whole, and
// AsInteger raises when it does not fit, whereas TZtIntegerParameter refuses it in SetAsInt64.
TEST(Params, Int64Conversions) {
  TZtInt64Parameter p;
  p.SetName(u"Big");
  p.SetAsInt64(2147483648LL);
  EXPECT_EQ(p.AsInt64(), 2147483648LL);
  EXPECT_EQ(ZtMessageOf([&] { p.AsInteger(); }),
            S("Metóda TZtInt64Parameter.GetAsInteger:\r\nDáta v parametri \"Big\" nie je možné čítať "
              "ako typ \"Integer\", dáta sú typu \"Int64\" a obsahujú väčšiu hodnotu, ako sa vojde do "
              "typu Integer (2147483648)."));
  EXPECT_EQ(p.AsString(), u"2147483648");
  p.SetAsInteger(-5);
  EXPECT_EQ(p.AsInt64(), -5);
  EXPECT_EQ(p.AsInteger(), -5);
  // The smallest 64-bit value is accepted as text; the positive number one above the largest,
  // 9223372036854775807, is not.
  p.SetAsString(u"-9223372036854775808");
  EXPECT_EQ(p.AsInt64(), INT64_MIN);
  EXPECT_THROW(p.SetAsString(u"9223372036854775808"), EConvertError);
  // A double still holds the half exactly at this size, so the result shows the cut toward zero:
  // -1000000000000000 and not one lower.
  p.SetAsFloat(-1e15 - 0.5);
  EXPECT_EQ(p.AsInt64(), -1000000000000000LL);
  EXPECT_THROW(p.SetAsFloat(1e19), ERangeError);
  EXPECT_EQ(p.AsVariant().VarType(), varInt64);
}

TEST(Params, FloatConversions) {
  TZtFloatParameter p;
  struct CurrencyCase {
    double Value;
    Int64 Raw;
  };
  // half of the smallest unit rounds to the even neighbour
  const CurrencyCase cases[] = {{0.00025, 2}, {0.00035, 4}, {-0.00025, -2}, {12.34, 123400}};
  for (const auto& c : cases) {
    p.SetAsFloat(c.Value);
    EXPECT_EQ(p.AsCurrency().Value, c.Raw) << c.Value;
  }
  // Integers are cut toward zero, not rounded. The display text has a decimal comma, the
  // normalized text a decimal point.
  p.SetAsFloat(-2.9);
  EXPECT_EQ(p.AsInteger(), -2);
  EXPECT_EQ(p.AsString(), u"-2,9");
  EXPECT_EQ(p.AsNormalizedString(), u"-2.9");
  p.SetAsString(u"");
  EXPECT_EQ(p.AsFloat(), 0);
  p.SetAsFloat(3);
  // The strict text setter raises and keeps the 3, whereas SetAsNormalizedString takes unreadable
  // text as 0.
  EXPECT_THROW(p.SetAsString(u"1.5.5"), EConvertError);
  EXPECT_EQ(p.AsFloat(), 3);
  p.SetAsNormalizedString(u"2.25");
  EXPECT_EQ(p.AsFloat(), 2.25);
  p.SetAsNormalizedString(u"nonsense");
  EXPECT_EQ(p.AsFloat(), 0);
  p.SetAsFloat(std::numeric_limits<double>::infinity());
  EXPECT_EQ(p.AsString(), u"INF");

  // normalized comparison sees through the last bits of a double
  TZtFloatParameter a, b;
  // As doubles, 0.1 + 0.2 is slightly more than 0.3, so the exact comparison fails and the
  // normalized one succeeds. IsSame with ckNormalized even matches a float with the string "0.3",
  // across data types.
  a.SetAsFloat(0.1 + 0.2);
  b.SetAsFloat(0.3);
  EXPECT_FALSE(a.SameValue(&b, ckBasic));
  EXPECT_TRUE(a.SameValue(&b, ckNormalized));
  TZtStringParameter text;
  text.SetAsString(u"0.3");
  EXPECT_TRUE(a.IsSame(&text, ckNormalized));
  EXPECT_FALSE(a.IsSame(&text, ckBasic));
}

TEST(Params, CurrencyAndDateTimeConversions) {
  TZtCurrencyParameter c;
  // Raw values are ten-thousandths and the fraction is cut toward zero: 19999 is 1.9999 and gives
  // 1, -9999 is -0.9999 and gives 0.
  struct IntCase {
    Int64 Raw;
    Integer Int;
  };
  for (const IntCase& k : {IntCase{19999, 1}, IntCase{-15000, -1}, IntCase{-9999, 0}}) {
    c.SetAsCurrency(Currency::FromRaw(k.Raw));
    EXPECT_EQ(c.AsInteger(), k.Int) << k.Raw;
  }
  c.SetAsCurrency(Currency::FromRaw(123400));
  EXPECT_EQ(c.AsFloat(), 12.34);
  EXPECT_EQ(c.AsString(), u"12,34");
  EXPECT_EQ(c.AsNormalizedString(), u"12.34");
  // Rounds like the float class: 0.00025 is 2.5 units and goes to the even 2.
  c.SetAsFloat(0.00025);
  EXPECT_EQ(c.AsCurrency().Value, 2);
  c.SetAsNormalizedString(u"1.5");
  EXPECT_EQ(c.AsCurrency().Value, 15000);
  c.SetAsInteger(-7);
  EXPECT_EQ(c.AsCurrency().Value, -70000);
  // INT64_MAX divided by 10000 is about 922 trillion, far beyond Integer, so reading raises
  // instead of returning a shortened number.
  c.SetAsCurrency(Currency::FromRaw(INT64_MAX));
  EXPECT_THROW(c.AsInteger(), ERangeError);
  EXPECT_EQ(c.AsVariant().VarType(), varCurrency);

  TZtDateTimeParameter d;
  // A date of 0 shows as empty text, but empty text is not accepted back. Code that copies dates
  // through AsString has to handle the empty case before calling SetAsString.
  EXPECT_EQ(d.AsString(), u"");
  EXPECT_THROW(d.SetAsString(u""), EConvertError);
  // The whole part counts days and the fraction is the time: .75 of a day is 18:00. AsInteger
  // keeps only the day.
  d.SetAsDateTime(45292.75);
  EXPECT_EQ(d.AsInteger(), 45292);
  EXPECT_EQ(d.AsString(), u"1.1.2024 18:00:00");
  EXPECT_EQ(d.AsNormalizedString(), u"45292.75");
  const String text = d.AsString();
  // Another date is stored first, so the comparison below can succeed only if the text is really
  // parsed.
  d.SetAsDateTime(1);
  d.SetAsString(text);
  EXPECT_EQ(d.AsDateTime(), 45292.75);
  EXPECT_EQ(d.AsVariant().VarType(), varDate);
  // Blanks after the dots are accepted, and without a time the value is the whole day 45293.
  d.SetAsVariant(Variant(u"2. 1. 2024"));
  EXPECT_EQ(d.AsDateTime(), 45293);
  d.SetAsInteger(3);
  EXPECT_EQ(d.AsFloat(), 3);
}

TEST(Params, BooleanGuidAndBytes) {
  TZtBooleanParameter b;
  // As with strings, only the letter "A" counts as true, so the word "Áno" gives false. A variant
  // is converted by different rules and accepts "True".
  b.SetAsString(u"a");
  EXPECT_TRUE(b.AsBoolean());
  EXPECT_EQ(b.AsString(), u"A");
  b.SetAsString(S("Áno"));
  EXPECT_FALSE(b.AsBoolean());
  EXPECT_EQ(b.AsNormalizedString(), u"N");
  b.SetAsVariant(Variant(u"True"));
  EXPECT_TRUE(b.AsBoolean());

  TZtGuidParameter g;
  const TGUID id = TGUID::Parse("{01234567-89AB-CDEF-0123-456789ABCDEF}");
  g.SetAsGuid(id);
  const String packed = g.AsString();
  EXPECT_EQ(packed.size(), 26u);
  // Dropping one character leaves 25, which resets the GUID to null without raising. Assigning the
  // packed text through a variant then restores it.
  g.SetAsString(packed.substr(1));
  EXPECT_TRUE(g.AsGuid().IsNull());
  g.SetAsVariant(Variant(packed));
  EXPECT_EQ(g.AsGuid(), id);
  EXPECT_EQ(g.AsVariant().AsString(), packed);

  TZtBytesParameter y;
  // With no bytes stored, the variant is still a byte array, only without elements, and not Null
  // or Empty.
  const Variant empty = y.AsVariant();
  EXPECT_EQ(empty.VarType(), varArray | varByte);
  EXPECT_TRUE(VarToBytes(empty).empty());
  y.SetAsBytes(TBytes{0x0A, 0xFF});
  EXPECT_EQ(y.AsHex(), u"0AFF");
  EXPECT_EQ(y.AsNormalizedString(), u"0AFF");
  // "G" is no hex digit. The whole text is refused and the two earlier bytes stay, so nothing is
  // stored before the text has been checked.
  EXPECT_ANY_THROW(y.SetAsHex(u"0G"));
  EXPECT_EQ(y.GetAsBytes(), (TBytes{0x0A, 0xFF}));
  y.SetAsHex(u"8a61");
  EXPECT_EQ(y.AsString(), S("Ša"));  // the framework's 8-bit page
  y.SetAsString(S("Ťa"));
  EXPECT_EQ(y.GetAsBytes(), (TBytes{0x8D, 0x61}));
  y.SetAsVariant(Variant::FromBytes(TBytes{1, 2, 3}));
  EXPECT_EQ(y.DataSize(), 3);
  // A variant that is no byte array empties the parameter; the number 5 is neither stored as bytes
  // nor refused.
  y.SetAsVariant(Variant(5));
  EXPECT_EQ(y.DataSize(), 0);
  // Growing the data fills the new bytes with zero.
  y.SetDataSize(2);
  EXPECT_EQ(y.GetAsBytes(), (TBytes{0, 0}));
}

// ---------------------------------------------------------------------------
// Object and interface references

class TParamsProbe : public TObject {
 public:
  // The flag belongs to the test and is written by the destructor, so it has to outlive the probe.
  explicit TParamsProbe(bool* freed) : fFreed(freed) {}
  ~TParamsProbe() override { *fFreed = true; }

 private:
  bool* fFreed;
};

// Parameter and clone refer to the same object and keep it alive together. The test never deletes
// the probe: releasing the first parameter must leave it alive, and releasing the clone must free
// it. Code that passes an object to SetAsObject must therefore not delete it as well.
TEST(Params, ObjectParameterHoldsItsObjectUntilTheLastCopy) {
  bool freed = false;
  auto* probe = new TParamsProbe(&freed);
  auto owner = std::make_unique<TZtObjectParameter>();
  owner->SetName(u"o");
  owner->SetAsObject(probe);
  EXPECT_EQ(owner->AsObject(), probe);
  EXPECT_EQ(owner->AsString(), u"TParamsProbe");
  std::unique_ptr<TZtParameter> copy(owner->Clone());
  EXPECT_TRUE(copy->SameValue(owner.get(), ckBasic));
  EXPECT_EQ(copy->Name(), u"o");
  owner.reset();
  EXPECT_FALSE(freed);
  copy.reset();
  EXPECT_TRUE(freed);

  TZtObjectParameter empty;
  EXPECT_EQ(empty.AsObject(), nullptr);
  EXPECT_EQ(empty.AsString(), u"");
  TZtStringParameter s;
  // Code 1301 reports a source whose class does not suit the target; error 9 below means that an
  // object parameter offers no raw bytes.
  EXPECT_EQ(ZtCodeOf([&] { empty.Assign(&s); }), 1301);
  EXPECT_EQ(ZtCodeOf([&] { empty.GetData(nullptr, 0); }), 9);
}

// Equality means the same reference, and ckNormalized does not soften that. AsString works but
// gives an empty text, so it cannot tell two interfaces apart.
TEST(Params, InterfaceParameterComparesReferences) {
  IPtr<IInterface> a(NewObject<TInterfacedObject>());
  IPtr<IInterface> b(NewObject<TInterfacedObject>());
  TZtInterfaceParameter p, q;
  p.SetAsInterface(a);
  q.SetAsInterface(a);
  EXPECT_TRUE(p.SameValue(&q, ckBasic));
  q.SetAsInterface(b);
  EXPECT_FALSE(p.SameValue(&q, ckNormalized));
  EXPECT_EQ(p.AsString(), u"");
  q.Assign(&p);
  EXPECT_EQ(q.AsInterface(), a);
  TZtIntegerParameter i;
  EXPECT_EQ(ZtCodeOf([&] { q.Assign(&i); }), 1301);
  // Assigning null drops the held reference and raises nothing, in contrast to the integer
  // parameter above.
  q.Assign(nullptr);
  EXPECT_EQ(q.AsInterface(), nullptr);
}

// ---------------------------------------------------------------------------
// Copying and comparing trees

Params SampleTree() {
  // Builds a new tree on each call, so tests may change one and compare it with another. It has a
  // value beside a nested list, and a string that has both a value and a member, because copying
  // and comparing must cover each of these.
  Params list = NewList(u"root");
  list->SetKind(pkInput);
  list->NewFromDataType(dtString, u"S")->SetAsString(u"text");
  TZtParameter* l = list->NewFromDataType(dtList, u"L");
  l->NewFromDataType(dtInteger, u"I")->SetAsInteger(5);
  l->NewFromDataType(dtFloat, u"F")->SetAsFloat(0.5);
  TZtParameter* s2 = list->NewFromDataType(dtString, u"WithSub");
  s2->NewFromDataType(dtBoolean, u"B")->SetAsBoolean(true);
  return list;
}

TEST(Params, CloneIsDeepAndIndependent) {
  Params src = SampleTree();
  Params copy(src->Clone());
  EXPECT_EQ(copy->Name(), u"root");
  EXPECT_EQ(copy->Kind(), pkInput);
  EXPECT_TRUE(ZtParametersEqual(copy.get(), src.get()));
  // The change is made two levels down: a clone that shared its nested members would alter the
  // source too.
  copy->ParamByName(u"L")->ParamByName(u"I")->SetAsInteger(6);
  EXPECT_EQ(src->ParamByName(u"L")->ParamByName(u"I")->AsInteger(), 5);
  EXPECT_FALSE(ZtParametersEqual(copy.get(), src.get()));
  EXPECT_FALSE(ZtParametersEqual(nullptr, src.get()));
}

TEST(Params, AssignCopiesValueMembersKindAndName) {
  Params src = SampleTree();
  // nil: the value only
  TZtStringParameter s;
  s.SetAsString(u"v");
  s.NewFromDataType(dtString, u"m");
  // The member "m" survives, which is why Count is still 1. Clearing a parameter completely takes
  // more than assigning null.
  s.Assign(nullptr);
  EXPECT_EQ(s.AsString(), u"");
  EXPECT_EQ(s.Count(), 1);

  // raw bytes between types: an integer's 4 bytes as two UTF-16 units
  TZtIntegerParameter i;
  // In little-endian order the four bytes are 41 00 42 00, which read as UTF-16 give "A" and "B".
  // Assigning from a real parameter also takes over its members, so "m" goes because the integer
  // has none.
  i.SetAsInteger(0x00420041);
  s.Assign(&i);
  EXPECT_EQ(s.AsString(), u"AB");
  EXPECT_EQ(s.Count(), 0);

  // a full 64-bit value survives between integer parameters
  TZtIntegerParameter full, target;
  // The low 32 bits of 2^33 are all zero, so a copy that took only the Integer part would show 0
  // here.
  full.SetAsFullInt64(1LL << 33);
  target.Assign(&full);
  EXPECT_TRUE(target.IsFullInt64());
  EXPECT_EQ(target.AsFullInt64(), 1LL << 33);
  TZtInt64Parameter wide;
  wide.Assign(&full);
  EXPECT_EQ(wide.AsInt64(), 1LL << 33);

  // a persistent object that is no parameter
  TZtHierarchicalPersistent other;
  EXPECT_EQ(ZtMessageOf([&] { s.Assign(&other); }), S("Chyba v priradení parametra"));

  // from its own member, and from itself
  TZtParameter* l = src->ParamByName(u"L");
  // The source lies inside the tree that is being replaced, so its contents must be secured before
  // the target's old members go. The list then takes the name "L" and its two members. Do not use
  // the pointer l after this call.
  src->Assign(l);
  EXPECT_EQ(src->Name(), u"L");
  EXPECT_EQ(src->Text(), u"I=5;F=0,5;");
  // Assigning a parameter to itself must change nothing; clearing the target first would lose the
  // source.
  src->Assign(src.get());
  EXPECT_EQ(src->Text(), u"I=5;F=0,5;");
}

TEST(Params, IsSameByKind) {
  Params a = SampleTree();
  Params b = SampleTree();
  EXPECT_TRUE(a->IsSame(b.get(), ckBasic));
  b->ParamByName(u"S")->SetAsString(u"TEXT");
  EXPECT_FALSE(a->IsSame(b.get(), ckBasic));
  EXPECT_TRUE(a->IsSame(b.get(), ckAnsi));
  EXPECT_TRUE(a->IsSame(b.get(), ckStructure));  // values ignored
  b->ParamByName(u"S")->SetName(u"s");
  EXPECT_FALSE(a->IsSame(b.get(), ckStructure));  // names exact
  EXPECT_TRUE(a->IsSame(b.get(), ckAnsi));        // looked up without case

  // by position for ckStructure, by name otherwise
  Params c = NewList(), d = NewList();
  c->NewFromDataType(dtString, u"x");
  c->NewFromDataType(dtString, u"y");
  d->NewFromDataType(dtString, u"y");
  d->NewFromDataType(dtString, u"x");
  EXPECT_TRUE(c->IsSame(d.get(), ckBasic));
  EXPECT_FALSE(c->IsSame(d.get(), ckStructure));
  EXPECT_FALSE(c->IsSame(nullptr, ckBasic));

  // The last argument selects the pairing: true matches members by name in any order, false
  // compares them place by place.
  EXPECT_TRUE(ZtSameParamStructure(c.get(), d.get(), true));
  EXPECT_FALSE(ZtSameParamStructure(c.get(), d.get(), false));  // names differ by position
  d->ParamByName(u"x")->SetName(u"Z");
  EXPECT_FALSE(ZtSameParamStructure(c.get(), d.get(), true));
  // After this step the names are y and Y, and both answer to "y". The next look-up returns the
  // first, which becomes X, so the order is now X, Y and matches x, y by position.
  d->ParamByName(u"Z")->SetName(u"Y");
  d->ParamByName(u"y")->SetName(u"X");
  EXPECT_TRUE(ZtSameParamStructure(c.get(), d.get(), false));  // ASCII case ignored
  d->Delete(1);
  d->NewFromDataType(dtInteger, u"y");
  EXPECT_FALSE(ZtSameParamStructure(c.get(), d.get(), false));  // another data type
}

// Large lists look names up through a hash: the first member of a name
// still decides, as in the scan of small lists.
TEST(Params, LargeListsCompareByFirstMemberOfEachName) {
  for (Integer n : {4, 40}) {
    SCOPED_TRACE(n);
    Params a = NewList(), b = NewList();
    // The second list holds the same names and values in reverse order and in the other case: with
    // n = 4, n0 to n3 stand against N3 to N0. Equality therefore depends on a look-up by name that
    // ignores case, for both list sizes.
    for (Integer i = 0; i < n; ++i) {
      a->NewFromDataType(dtInteger, u"n" + ZRLString::IntToStr(i))->SetAsInteger(i);
      b->NewFromDataType(dtInteger, u"N" + ZRLString::IntToStr(n - 1 - i))->SetAsInteger(n - 1 - i);
    }
    EXPECT_TRUE(a->IsSame(b.get(), ckBasic));
    EXPECT_TRUE(ZtSameParamStructure(a.get(), b.get(), true));
    // a second "dup" in each: both compare against b's first "dup"
    a->NewFromDataType(dtInteger, u"dup")->SetAsInteger(1);
    // This member with value 2 is compared with the first "dup" of the other list, whose value is
    // 1. So two lists built alike count as different once a name repeats with another value.
    a->NewFromDataType(dtInteger, u"DUP")->SetAsInteger(2);
    b->NewFromDataType(dtInteger, u"dup")->SetAsInteger(1);
    b->NewFromDataType(dtInteger, u"DUP")->SetAsInteger(2);
    EXPECT_FALSE(a->IsSame(b.get(), ckBasic));
  }
}

TEST(Params, ChangeValuesAssignsMatchingMembersOnly) {
  Params target = NewList();
  target->NewFromDataType(dtString, u"Name")->SetAsString(u"old");
  target->NewFromDataType(dtInteger, u"Count")->SetAsInteger(1);
  Params values = NewList();
  values->NewFromDataType(dtString, u"NAME")->SetAsString(u"new");
  values->NewFromDataType(dtString, u"Count")->SetAsString(u"9");  // other type: skipped
  values->NewFromDataType(dtString, u"Extra");                     // never added
  // A member is updated only if name, ignoring case, and data type both match. The string "9" is
  // not converted for the integer Count, which stays 1.
  target->ChangeValues(values.get());
  EXPECT_EQ(target->Count(), 2);
  EXPECT_EQ(target->ParamAsString(u"name", u""), u"new");
  EXPECT_EQ(target->ParamAsInteger(u"count", 0), 1);
}

// The hash chains name, kind, members and value bytes in that order.
TEST(Params, UpdateHashFeedsNameKindMembersValue) {
  TZtStringParameter p;
  p.SetName(u"N");
  p.SetKind(pkOutput);
  p.SetAsString(u"v");
  TZtIntegerParameter* m = p.New<TZtIntegerParameter>(u"m");
  m->SetAsInteger(258);

  Integer expected = 0;
  // Each result is the start value for the next call, so the outcome depends on the order of the
  // pieces as well as on their bytes.
  auto feed = [&](const void* data, Integer size) { expected = BobJenkinsHash(data, size, expected); };
  // Sizes are in bytes: one UTF-16 letter is 2, without a terminator.
  feed(u"N", 2);
  const Byte kindOut = pkOutput, kindUnknown = pkUnknown;
  feed(&kindOut, 1);
  // The member is hashed completely, name, kind and value, before the value of its parent follows
  // in the last step.
  feed(u"m", 2);
  feed(&kindUnknown, 1);
  const Integer value = 258;
  feed(&value, 4);
  feed(u"v", 2);
  Integer hash = 0;
  p.UpdateHash(hash);
  EXPECT_EQ(hash, expected);

  // UpdateHash continues from the number passed in, so both runs must start from 0 to be
  // comparable.
  Integer again = 0;
  std::unique_ptr<TZtParameter>(p.Clone())->UpdateHash(again);
  EXPECT_EQ(again, hash);
  // Changing only a member's value has to reach the hash of the parent.
  m->SetAsInteger(259);
  Integer changed = 0;
  p.UpdateHash(changed);
  EXPECT_NE(changed, hash);
}

// ---------------------------------------------------------------------------
// String lists

TEST(Params, ValuesToAndFromStringLists) {
  TStringList lines;
  // The line with an empty name and the one without "=" create no member. "a=3" does create one,
  // but its value is looked up by name without regard to case, which finds "A=1" first and gives
  // 1.
  for (auto l : {u"A=1", u"B=2", u"=skipped", u"a=3", u"no separator"}) lines.Add(l);
  Params list = NewList();
  ZtListToParamValues(&lines, list.get());
  EXPECT_EQ(list->Text(), u"A=1;B=2;a=1;");  // repeated names take the first line's value

  TStringList values;
  // This line must be gone afterwards: the target list is emptied before the three values are
  // written, and does not grow to four.
  values.Add(u"old");
  ZtParamValuesToList(list.get(), &values);
  EXPECT_EQ(values.Count(), 3);
  EXPECT_EQ(values.Strings(2), u"1");
  EXPECT_THROW(ZtParamValuesToList(nullptr, &values), EAssertionFailed);
}

TEST(Params, StrToVarConvertsByDataType) {
  // The variant is both input and output. With dtUnknown the type it already has decides the
  // conversion; a given data type decides it otherwise. ResultType is checked for failed rows too,
  // because a failure may still change the type: the invalid integer leaves varInteger, while Null
  // stays varNull.
  struct Case {
    const char* What;
    Variant Start;
    TZtDataType Type;
    const char* Text;
    bool Ok;
    Word ResultType;
  };
  const Case cases[] = {
      {"integer into an empty variant", Variant(), dtInteger, "12", true, varInteger},
      {"invalid integer", Variant(), dtInteger, "x", false, varInteger},
      {"text kind takes any text", Variant(5), dtString, "abc", true, varUString},
      {"a UTF-16 string as it is takes none", Variant(u"s"), dtUnknown, "abc", false, varUString},
      {"64-bit integer as it is", Variant(static_cast<long long>(1)), dtUnknown, "5", true, varInt64},
      {"small integers become 32-bit", Variant(short(1)), dtUnknown, "70000", true, varInteger},
      {"Boolean", Variant(), dtBoolean, "True", true, varBoolean},
      {"date", Variant(), dtDate, "1. 1. 2024", true, varDate},
      {"Null cannot become a number", Variant::Null(), dtFloat, "1", false, varNull},
      {"empty stays empty without a type", Variant(), dtUnknown, "1", false, varEmpty},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    // The call changes its argument, so it works on a copy of the table's start value.
    Variant v = c.Start;
    EXPECT_EQ(CFxVariant::StrToVar(S(c.Text), v, c.Type), c.Ok);
    EXPECT_EQ(v.VarType(), c.ResultType);
  }
  Variant v;
  // Stops the test on failure, since the value read next would mean nothing. 12,5 is 125000
  // ten-thousandths.
  ASSERT_TRUE(CFxVariant::StrToVar(u"12,5", v, dtCurrency));
  EXPECT_EQ(v.AsCurrency().Value, 125000);
  EXPECT_EQ(CFxVariant::VariantToString(Variant(3)), u"3");
}

}  // namespace
