#include "platform/rtl/RtlStringList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlEncoding.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlUnicode.h"

namespace {

using namespace rtl;

using Strings = std::vector<String>;

Strings Utf8List(std::initializer_list<const char*> items) {
  Strings out;
  for (const char* s : items) out.push_back(S(s));
  return out;
}

void Fill(TStrings& list, const Strings& items) {
  for (const auto& s : items) list.Add(s);
}

String Joined(const Strings& items) {
  String out;
  for (const auto& s : items) out += u"[" + s + u"]";
  return out;
}

TObject* Tag(NativeInt n) { return reinterpret_cast<TObject*>(n); }

// Expects `op` to raise EStringListError with exactly `message`.
void ExpectListError(const std::function<void()>& op, const String& message, const char* what) {
  try {
    op();
    ADD_FAILURE() << what << " did not raise";
  } catch (const EStringListError& e) {
    EXPECT_EQ(e.Message(), message) << what;
  }
}

TEST(RtlStringList, NewListDefaults) {
  TStringList l;
  EXPECT_EQ(l.Count(), 0);
  EXPECT_FALSE(l.Sorted());
  EXPECT_EQ(l.Duplicates(), dupIgnore);
  EXPECT_FALSE(l.CaseSensitive());
  EXPECT_TRUE(l.UseLocale());
  EXPECT_EQ(l.CommaText(), u"");
  EXPECT_EQ(l.Text(), u"");
  EXPECT_EQ(l.Delimiter(), u',');
  EXPECT_EQ(l.QuoteChar(), u'"');
  EXPECT_EQ(l.NameValueSeparator(), u'=');
  EXPECT_EQ(l.LineBreak(), u"\r\n");
  EXPECT_FALSE(l.StrictDelimiter());
  EXPECT_TRUE(l.TrailingLineBreak());
  EXPECT_TRUE(l.WriteBOM());
  EXPECT_EQ(l.DefaultEncoding()->CodePage(), 1250u);
  EXPECT_EQ(l.Encoding(), nullptr);
  EXPECT_EQ(l.Capacity(), 0);
  EXPECT_EQ(l.ClassName(), u"TStringList");
}

TEST(RtlStringList, SortFollowsTheLocaleAndCaseRules) {
  const struct {
    Strings input;
    bool caseSensitive;
    Strings expected;
  } cases[] = {
      // "ch" after "h", accented letters after their base letter.
      {Utf8List({"ihla", "chlieb", "hora", "cesta", "čaj", "dom"}), false,
       Utf8List({"cesta", "čaj", "dom", "hora", "chlieb", "ihla"})},
      // Not by code unit: "a" < "B" < "c".
      {Utf8List({"c", "B", "a"}), false, Utf8List({"a", "B", "c"})},
      // Case-sensitive: lower before upper at equal letters.
      {Utf8List({"B", "A", "b", "a"}), true, Utf8List({"a", "A", "b", "B"})},
      {Utf8List({"Ô", "o", "p", "O", "ô"}), true, Utf8List({"o", "O", "ô", "Ô", "p"})},
  };
  for (const auto& c : cases) {
    TStringList l;
    l.SetCaseSensitive(c.caseSensitive);
    Fill(l, c.input);
    l.Sort();
    EXPECT_EQ(l.ToStringArray(), c.expected) << StringToUtf8(Joined(c.input));
    TStringList sorted;  // the same through a sorted list's adds
    sorted.SetCaseSensitive(c.caseSensitive);
    sorted.SetSorted(true);
    Fill(sorted, c.input);
    EXPECT_EQ(sorted.ToStringArray(), c.expected) << StringToUtf8(Joined(c.input));
  }
}

TEST(RtlStringList, SortedAddFollowsTheDuplicatePolicy) {
  const struct {
    TDuplicates policy;
    bool caseSensitive;
    Integer second;  // index returned for "A"; -1: raises
    Strings expected;
  } cases[] = {
      {dupIgnore, false, 0, {u"a"}},
      {dupAccept, false, 0, {u"A", u"a"}},  // inserted before the equal string
      {dupError, false, -1, {u"a"}},
      {dupError, true, 1, {u"a", u"A"}},    // not equal when case counts
      {dupIgnore, true, 1, {u"a", u"A"}},
  };
  for (const auto& c : cases) {
    TStringList l;
    l.SetSorted(true);
    l.SetDuplicates(c.policy);
    l.SetCaseSensitive(c.caseSensitive);
    EXPECT_EQ(l.Add(u"a"), 0);
    if (c.second < 0) {
      ExpectListError([&] { l.Add(u"A"); }, u"String list does not allow duplicates", "dupError");
    } else {
      EXPECT_EQ(l.Add(u"A"), c.second) << int(c.policy);
    }
    EXPECT_EQ(l.ToStringArray(), c.expected) << int(c.policy);
  }
}

TEST(RtlStringList, FindLandsByThePolicy) {
  TStringList l;
  l.SetDuplicates(dupAccept);
  l.SetSorted(true);
  Fill(l, {u"a", u"b", u"B", u"b", u"d", u"h", u"ch"});  // a b b b d h ch
  const struct {
    TDuplicates policy;
    const char* s;
    bool found;
    Integer index;
  } cases[] = {
      {dupAccept, "b", true, 1},   // the first of the equal run
      {dupIgnore, "b", true, 3},   // wherever the search met one
      {dupError, "b", true, 3},
      {dupAccept, "c", false, 4},  // insertion place
      {dupAccept, "č", false, 4},
      {dupAccept, "i", false, 7},  // after "ch": Count
      {dupAccept, "", false, 0},
      {dupAccept, "CH", true, 6},
      {dupAccept, "a", true, 0},
  };
  for (const auto& c : cases) {
    l.SetDuplicates(c.policy);
    Integer index = -1;
    EXPECT_EQ(l.Find(S(c.s), index), c.found) << c.s;
    EXPECT_EQ(index, c.index) << c.s << " policy " << int(c.policy);
  }
  l.SetDuplicates(dupAccept);
  EXPECT_EQ(l.IndexOf(u"B"), 1);
  EXPECT_EQ(l.IndexOf(u"c"), -1);
  TStringList empty;
  Integer index = -1;
  EXPECT_FALSE(empty.Find(u"x", index));
  EXPECT_EQ(index, 0);
}

TEST(RtlStringList, UnsortedIndexOfNeedsTheSameLength) {
  TStringList l;
  // A control character is ignored by the collation, so "a\x01" compares
  // equal to "a"; the length check keeps it from matching.
  Fill(l, {u"a\x01", u"A", u"a"});
  EXPECT_EQ(l.CompareStrings(u"a\x01", u"a"), 0);
  EXPECT_EQ(l.IndexOf(u"a"), 1);  // case-blind: "A" comes first
  l.SetCaseSensitive(true);
  EXPECT_EQ(l.IndexOf(u"a"), 2);
  EXPECT_EQ(l.IndexOf(u"b"), -1);
}

TEST(RtlStringList, ErrorsHaveThePlatformTextsAndChangeNothing) {
  TStringList l;
  Fill(l, {u"x", u"y", u"z"});
  l.PutObject(0, Tag(7));
  const String range = u"  TStringList object range is 0..";
  const struct {
    const char* what;
    std::function<void()> op;
    String message;
  } cases[] = {
      {"Get(Count)", [&] { l.Get(3); }, u"List index out of bounds (3)." + range + u"2"},
      {"Get(-1)", [&] { l.Get(-1); }, u"List index out of bounds (-1)." + range + u"2"},
      {"Put(3)", [&] { l.Put(3, u"q"); }, u"List index out of bounds (3)." + range + u"2"},
      {"GetObject(3)", [&] { l.GetObject(3); }, u"List index out of bounds (3)." + range + u"2"},
      {"PutObject(-1)", [&] { l.PutObject(-1, nullptr); }, u"List index out of bounds (-1)." + range + u"2"},
      {"Delete(3)", [&] { l.Delete(3); }, u"List index out of bounds (3)." + range + u"2"},
      {"Insert(4)", [&] { l.Insert(4, u"q"); }, u"List index out of bounds (4)." + range + u"3"},
      {"Insert(-1)", [&] { l.Insert(-1, u"q"); }, u"List index out of bounds (-1)." + range + u"3"},
      {"Exchange(0,3)", [&] { l.Exchange(0, 3); }, u"List index out of bounds (3)." + range + u"2"},
      {"Move(3,0)", [&] { l.Move(3, 0); }, u"List index out of bounds (3)." + range + u"2"},
      {"Move(0,3)", [&] { l.Move(0, 3); }, u"List index out of bounds (3)." + range + u"2"},
      {"Names(5)", [&] { l.Names(5); }, u"List index out of bounds (5)." + range + u"2"},
      {"ValueFromIndex(3)", [&] { l.ValueFromIndex(3); }, u"List index out of bounds (3)." + range + u"2"},
      {"SetCapacity(2)", [&] { l.SetCapacity(2); }, u"List capacity out of bounds (2)"},
      {"SetCapacity(-1)", [&] { l.SetCapacity(-1); }, u"List capacity out of bounds (-1)"},
  };
  for (const auto& c : cases) {
    ExpectListError(c.op, c.message, c.what);
    EXPECT_EQ(l.ToStringArray(), (Strings{u"x", u"y", u"z"})) << c.what;
    EXPECT_EQ(l.GetObject(0), Tag(7)) << c.what;
  }

  TStringList sorted;
  sorted.SetSorted(true);
  Fill(sorted, {u"b=1", u"a=2"});
  const struct {
    const char* what;
    std::function<void()> op;
  } refused[] = {
      {"Put", [&] { sorted.Put(0, u"c"); }},
      {"Insert", [&] { sorted.Insert(0, u"c"); }},
      {"InsertObject", [&] { sorted.InsertObject(0, u"c", nullptr); }},
      {"Move", [&] { sorted.Move(0, 1); }},
      {"SetValues (new name)", [&] { sorted.SetValues(u"c", u"3"); }},
      {"SetValues (existing)", [&] { sorted.SetValues(u"a", u"3"); }},
      {"SetValueFromIndex", [&] { sorted.SetValueFromIndex(0, u"3"); }},
      {"SetValueFromIndex(-1)", [&] { sorted.SetValueFromIndex(-1, u"3"); }},
  };
  for (const auto& c : refused) {
    ExpectListError(c.op, u"Operation not allowed on sorted list", c.what);
    EXPECT_EQ(sorted.ToStringArray(), (Strings{u"a=2", u"b=1"})) << c.what;  // no empty line left
  }
  sorted.SetValues(u"a", u"");  // deleting is allowed
  EXPECT_EQ(sorted.ToStringArray(), (Strings{u"b=1"}));
  sorted.Exchange(0, 0);  // allowed on a sorted list
}

TEST(RtlStringList, CommaTextRoundTrips) {
  const struct {
    const char* text;
    Strings items;
    const char* back;  // CommaText of the result
  } cases[] = {
      {"a,\"b c\",d", {u"a", u"b c", u"d"}, "a,\"b c\",d"},
      {"", {}, ""},
      {"\"\"", {u""}, "\"\""},                  // one empty string
      {",", {u"", u""}, ","},
      {"a,", {u"a", u""}, "a,"},               // trailing delimiter: an empty last item
      {"a, ", {u"a"}, "a"},                    // ... but not when a blank follows it
      {"a,,b", {u"a", u"", u"b"}, "a,,b"},
      {",a", {u"", u"a"}, ",a"},
      {"  a ,  b  ", {u"a", u"b"}, "a,b"},     // blanks around items are skipped
      {"a b", {u"a", u"b"}, "a,b"},            // a blank ends an unquoted item
      {"a\tb", {u"a", u"b"}, "a,b"},
      {"\"a\"\"b\",c", {u"a\"b", u"c"}, "\"a\"\"b\",c"},
      {"\"a,b\"", {u"a,b"}, "\"a,b\""},
      {"\"x\"y", {u"x", u"y"}, "x,y"},         // text after a closing quote is the next item
      {"\"open", {u"open"}, "open"},           // no closing quote: to the end
      {"\" lead\"", {u" lead"}, "\" lead\""},
      {"\"\",\"\"", {u"", u""}, ","},
      {"a\x01z", {u"a", u"z"}, "a,z"},
  };
  for (const auto& c : cases) {
    TStringList l;
    l.SetCommaText(S(c.text));
    EXPECT_EQ(l.ToStringArray(), c.items) << c.text;
    EXPECT_EQ(l.CommaText(), S(c.back)) << c.text;
  }
  TStringList nul;  // the text ends at a #0
  nul.SetCommaText(String(u"a,b\0,c", 6));
  EXPECT_EQ(nul.ToStringArray(), (Strings{u"a", u"b"}));
}

TEST(RtlStringList, DelimitedTextSettings) {
  const struct {
    Char delimiter;
    Char quote;
    bool strict;
    const char* text;
    Strings items;
    const char* back;
  } cases[] = {
      {u';', u'"', true, "a b;c", {u"a b", u"c"}, "a b;c"},
      {u';', u'"', true, " a ; b ", {u" a ", u" b "}, " a ; b "},
      {u';', u'"', true, "a;", {u"a", u""}, "a;"},
      {u';', u'"', true, "\"x; y\";z", {u"x; y", u"z"}, "\"x; y\";z"},
      {u';', u'"', false, "a b;c", {u"a", u"b", u"c"}, "a;b;c"},
      {u',', 0, false, "\"a\",b", {u"\"a\"", u"b"}, "\"a\",b"},  // no quoting
      {u'|', u'\'', false, "'it''s'|x y", {u"it's", u"x", u"y"}, "'it''s'|x|y"},
  };
  for (const auto& c : cases) {
    TStringList l;
    l.SetDelimiter(c.delimiter);
    l.SetQuoteChar(c.quote);
    l.SetStrictDelimiter(c.strict);
    l.SetDelimitedText(S(c.text));
    EXPECT_EQ(l.ToStringArray(), c.items) << c.text;
    EXPECT_EQ(l.DelimitedText(), S(c.back)) << c.text;
  }
  // CommaText uses ',' and '"' for the call only.
  TStringList l;
  l.SetDelimiter(u';');
  l.SetQuoteChar(u'\'');
  l.SetCommaText(u"a;b,'c d'");
  EXPECT_EQ(l.ToStringArray(), (Strings{u"a;b", u"'c", u"d'"}));
  EXPECT_EQ(l.CommaText(), u"a;b,'c,d'");
  EXPECT_EQ(l.Delimiter(), u';');
  EXPECT_EQ(l.QuoteChar(), u'\'');
  EXPECT_EQ(l.DelimitedText(), u"'a;b';'''c';'d'''");
}

TEST(RtlStringList, TextRoundTrips) {
  const struct {
    const char16_t* lineBreak;
    const char* text;
    Strings items;
    const char* back;
  } cases[] = {
      {u"\r\n", "x\r\ny\r\n", {u"x", u"y"}, "x\r\ny\r\n"},
      {u"\r\n", "x\r\ny", {u"x", u"y"}, "x\r\ny\r\n"},
      {u"\r\n", "x\ny\rz", {u"x", u"y", u"z"}, "x\r\ny\r\nz\r\n"},  // CR, LF and CR LF all break
      {u"\r\n", "x\r\r\ny", {u"x", u"", u"y"}, "x\r\n\r\ny\r\n"},
      {u"\r\n", "x\n\ny\n", {u"x", u"", u"y"}, "x\r\n\r\ny\r\n"},
      {u"\r\n", "\r\n", {u""}, "\r\n"},
      {u"\r\n", "", {}, ""},
      {u"\r\n", " a \t", {u" a \t"}, " a \t\r\n"},
      {u"|", "a|b||c|", {u"a", u"b", u"", u"c"}, "a|b||c|"},
      {u"|", "a\r\nb", {u"a\r\nb"}, "a\r\nb|"},
      {u"\n", "a\r\nb", {u"a\r", u"b"}, "a\r\nb\n"},
      {u"", "a\r\nb", {u"a\r\nb"}, "a\r\nb"},
  };
  for (const auto& c : cases) {
    TStringList l;
    l.SetLineBreak(c.lineBreak);
    l.SetText(S(c.text));
    EXPECT_EQ(l.ToStringArray(), c.items) << c.text;
    EXPECT_EQ(l.Text(), S(c.back)) << c.text;
  }
  TStringList l;
  l.SetTrailingLineBreak(false);
  Fill(l, {u"x", u"y"});
  EXPECT_EQ(l.Text(), u"x\r\ny");
}

TEST(RtlStringList, NameValueLines) {
  TStringList l;
  Fill(l, {u"k=v", u"a=b=c", u"noval", u"=x", u"K2=v2"});
  const struct {
    Integer index;
    const char16_t* name;
    const char16_t* value;
  } lines[] = {
      {0, u"k", u"v"}, {1, u"a", u"b=c"}, {2, u"", u""}, {3, u"", u"x"}, {4, u"K2", u"v2"},
  };
  for (const auto& line : lines) {
    EXPECT_EQ(l.Names(line.index), line.name) << line.index;
    EXPECT_EQ(l.ValueFromIndex(line.index), line.value) << line.index;
  }
  EXPECT_EQ(l.ValueFromIndex(-1), u"");
  EXPECT_EQ(l.Values(u"K"), u"v");  // case-blind
  EXPECT_EQ(l.Values(u"a"), u"b=c");
  EXPECT_EQ(l.Values(u"a=b"), u"c");  // a name may hold the separator
  EXPECT_EQ(l.Values(u"noval"), u"");
  EXPECT_EQ(l.IndexOfName(u"k2"), 4);
  EXPECT_EQ(l.IndexOfName(u"K2=v"), -1);
  EXPECT_EQ(l.IndexOfName(u""), 3);

  l.SetValues(u"K", u"w");  // replaces the line under the given spelling
  EXPECT_EQ(l.Get(0), u"K=w");
  l.SetValues(u"new", u"1");
  EXPECT_EQ(l.Get(5), u"new=1");
  l.SetValues(u"k", u"");
  l.SetValues(u"missing", u"");
  EXPECT_EQ(l.ToStringArray(), (Strings{u"a=b=c", u"noval", u"=x", u"K2=v2", u"new=1"}));
  l.SetValueFromIndex(0, u"z");
  l.SetValueFromIndex(-1, u"q");
  l.SetValueFromIndex(1, u"v");  // a line without a separator gets an empty name
  EXPECT_EQ(l.ToStringArray(), (Strings{u"a=z", u"=v", u"=x", u"K2=v2", u"new=1", u"=q"}));
  l.SetValueFromIndex(2, u"");
  EXPECT_EQ(l.Count(), 5);

  TStringList colon;
  colon.SetNameValueSeparator(u':');
  colon.Add(u"host:example:80");
  EXPECT_EQ(colon.Names(0), u"host");
  EXPECT_EQ(colon.Values(u"HOST"), u"example:80");
}

TEST(RtlStringList, ObjectSlotsTravelWithTheirStrings) {
  TStringList l;
  l.AddObject(u"c", Tag(3));
  l.AddObject(u"a", Tag(1));
  l.InsertObject(1, u"b", Tag(2));
  l.Add(u"d");
  l.Exchange(0, 3);
  l.Move(0, 2);  // d b a c -> b a d c
  EXPECT_EQ(l.ToStringArray(), (Strings{u"b", u"a", u"d", u"c"}));
  EXPECT_EQ(l.ToObjectArray(), (std::vector<TObject*>{Tag(2), Tag(1), nullptr, Tag(3)}));
  l.Sort();
  EXPECT_EQ(l.ToStringArray(), (Strings{u"a", u"b", u"c", u"d"}));
  EXPECT_EQ(l.ToObjectArray(), (std::vector<TObject*>{Tag(1), Tag(2), Tag(3), nullptr}));
  l.Put(0, u"A");  // the slot stays
  EXPECT_EQ(l.GetObject(0), Tag(1));
  EXPECT_EQ(l.IndexOfObject(Tag(3)), 2);
  EXPECT_EQ(l.IndexOfObject(Tag(9)), -1);
  l.Delete(1);
  EXPECT_EQ(l.ToObjectArray(), (std::vector<TObject*>{Tag(1), Tag(3), nullptr}));
  l.Move(0, 0);
}

TEST(RtlStringList, CustomSortAndSortedSwitches) {
  TStringList l;
  Fill(l, {u"ccc", u"a", u"bb", u"dddd"});
  l.CustomSort([](TStringList* list, Integer a, Integer b) {
    return Integer(list->Get(b).size()) - Integer(list->Get(a).size());
  });
  EXPECT_EQ(l.ToStringArray(), (Strings{u"dddd", u"ccc", u"bb", u"a"}));
  l.SetSorted(true);
  EXPECT_EQ(l.ToStringArray(), (Strings{u"a", u"bb", u"ccc", u"dddd"}));
  l.CustomSort([](TStringList*, Integer a, Integer b) { return b - a; });  // nothing while sorted
  EXPECT_EQ(l.Get(0), u"a");
  l.SetSorted(false);
  l.Add(u"0");
  EXPECT_EQ(l.Get(4), u"0");

  TStringList cs;  // changing case sensitivity sorts again
  cs.SetSorted(true);
  cs.SetDuplicates(dupAccept);
  Fill(cs, {u"B", u"b", u"A", u"a"});
  cs.SetCaseSensitive(true);
  EXPECT_EQ(cs.ToStringArray(), (Strings{u"a", u"A", u"b", u"B"}));

  TStringList big;  // a long run of equal and ordered entries sorts without trouble
  for (int i = 0; i < 20000; ++i) big.Add(i % 3 ? u"same" : u"other");
  big.Sort();
  EXPECT_EQ(big.Get(0), u"other");
  EXPECT_EQ(big.Get(19999), u"same");
}

class TChangeLog : public TObject {
 public:
  void Changing(TObject* sender) {
    ++changing;
    lastSender = sender;
  }
  void Changed(TObject* sender) {
    ++changed;
    lastSender = sender;
  }
  int changing = 0;
  int changed = 0;
  TObject* lastSender = nullptr;
};

TEST(RtlStringList, ChangeNotifications) {
  const struct {
    const char* what;
    std::function<void(TStringList&)> op;
    int count;  // pairs of OnChanging/OnChange
  } cases[] = {
      {"Add", [](TStringList& l) { l.Add(u"z"); }, 1},
      {"Put", [](TStringList& l) { l.Put(0, u"z"); }, 1},
      {"PutObject", [](TStringList& l) { l.PutObject(0, nullptr); }, 1},
      {"Insert", [](TStringList& l) { l.Insert(0, u"z"); }, 1},
      {"Delete", [](TStringList& l) { l.Delete(0); }, 1},
      {"Exchange", [](TStringList& l) { l.Exchange(0, 1); }, 1},
      {"Move", [](TStringList& l) { l.Move(0, 2); }, 1},
      {"Sort", [](TStringList& l) { l.Sort(); }, 1},
      {"Clear", [](TStringList& l) { l.Clear(); }, 1},
      {"Clear twice", [](TStringList& l) { l.Clear(); l.Clear(); }, 1},
      {"SetCommaText", [](TStringList& l) { l.SetCommaText(u"x,y,z"); }, 1},
      {"SetText", [](TStringList& l) { l.SetText(u"x\r\ny"); }, 1},
      {"AddStrings", [](TStringList& l) { l.AddStrings(&l); }, 1},
      {"SetValues new", [](TStringList& l) { l.SetValues(u"n", u"v"); }, 2},  // Add, then Put
      {"Get", [](TStringList& l) { l.Get(0); }, 0},
      {"nested brackets", [](TStringList& l) {
         l.BeginUpdate();
         l.BeginUpdate();
         l.Add(u"1");
         l.EndUpdate();
         l.Add(u"2");
         l.EndUpdate();
       }, 1},
      {"empty bracket", [](TStringList& l) { l.BeginUpdate(); l.EndUpdate(); }, 1},
      {"sorted duplicate ignored", [](TStringList& l) { l.SetSorted(true); l.Add(u"C"); }, 1},  // the sort only
  };
  for (const auto& c : cases) {
    TStringList l;
    Fill(l, {u"c", u"b", u"a"});
    TChangeLog log;
    l.SetOnChanging(MethodOf<&TChangeLog::Changing>(&log));
    l.SetOnChange(MethodOf<&TChangeLog::Changed>(&log));
    c.op(l);
    EXPECT_EQ(log.changing, c.count) << c.what;
    EXPECT_EQ(log.changed, c.count) << c.what;
    if (c.count) {
      EXPECT_EQ(log.lastSender, &l) << c.what;
    }
  }
}

TEST(RtlStringList, AssignAddStringsAndEquals) {
  TStringList source;
  source.SetSorted(true);
  source.SetDuplicates(dupAccept);
  source.SetDelimiter(u';');
  Fill(source, {u"b", u"a", u"A"});
  source.PutObject(0, Tag(5));

  TStringList copy;
  copy.SetSorted(true);  // its own dupIgnore would drop "a": the source's entries come as they are
  copy.Assign(&source);
  EXPECT_EQ(copy.ToStringArray(), source.ToStringArray());
  EXPECT_EQ(copy.GetObject(0), Tag(5));
  EXPECT_TRUE(copy.Sorted());
  EXPECT_EQ(copy.Duplicates(), dupAccept);
  EXPECT_EQ(copy.Delimiter(), u';');
  EXPECT_TRUE(copy.Equals(&source));

  TStringList other;
  Fill(other, {u"x"});
  other.AddStrings(&other);  // the count is read once
  EXPECT_EQ(other.ToStringArray(), (Strings{u"x", u"x"}));
  other.Put(1, u"X");
  TStringList same;
  Fill(same, {u"x", u"x"});
  EXPECT_FALSE(other.Equals(&same));  // exact comparison
  same.Put(1, u"X");
  EXPECT_TRUE(other.Equals(&same));
  same.Add(u"y");
  EXPECT_FALSE(other.Equals(&same));
}

TEST(RtlStringList, CapacityGrowsAndIsKept) {
  TStringList l;
  const std::pair<int, int> table[] = {{1, 4}, {5, 8}, {9, 12}, {13, 28}, {65, 76}, {77, 95}};
  for (auto [adds, capacity] : table) {
    TStringList g;
    for (int i = 0; i < adds; ++i) g.Add(u"x");
    EXPECT_EQ(g.Capacity(), capacity) << adds;
  }
  l.SetCapacity(10);
  Fill(l, {u"a", u"b"});
  EXPECT_EQ(l.Capacity(), 10);
  l.SetCapacity(2);
  EXPECT_EQ(l.Capacity(), 2);
  l.Clear();
  EXPECT_EQ(l.Capacity(), 0);
}

// ---------------------------------------------------------------------------
// Loading and saving

TBytes ByteList(std::initializer_list<int> bytes) {
  TBytes out;
  for (int b : bytes) out.push_back(Byte(b));
  return out;
}

TBytes Concat(TBytes a, const TBytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(RtlStringList, LoadDetectsTheByteOrderMark) {
  const String text = S("a\r\nčľ");
  const TBytes utf8 = TEncoding::UTF8()->GetBytes(text);
  const TBytes le = TEncoding::Unicode()->GetBytes(text);
  const TBytes be = TEncoding::BigEndianUnicode()->GetBytes(text);
  const TBytes ansi = TEncoding::Default()->GetBytes(text);
  const struct {
    const char* what;
    TBytes bytes;
    TEncoding* given;
    Cardinal codePage;  // of Encoding afterwards
    Strings items;
  } cases[] = {
      {"UTF-8 mark", Concat(ByteList({0xEF, 0xBB, 0xBF}), utf8), nullptr, 65001, Utf8List({"a", "čľ"})},
      {"UTF-16LE mark", Concat(ByteList({0xFF, 0xFE}), le), nullptr, 1200, Utf8List({"a", "čľ"})},
      {"UTF-16BE mark", Concat(ByteList({0xFE, 0xFF}), be), nullptr, 1201, Utf8List({"a", "čľ"})},
      {"no mark: code page 1250", ansi, nullptr, 1250, Utf8List({"a", "čľ"})},
      // UTF-8 bytes without a mark are read as 1250 text.
      {"UTF-8 without mark", utf8, nullptr, 1250, Utf8List({"a", "ÄŤÄľ"})},
      {"given UTF-8, mark skipped", Concat(ByteList({0xEF, 0xBB, 0xBF}), utf8), TEncoding::UTF8(), 65001,
       Utf8List({"a", "čľ"})},
      {"given UTF-8, no mark", utf8, TEncoding::UTF8(), 65001, Utf8List({"a", "čľ"})},
      {"empty", {}, nullptr, 1250, {}},
      {"only a mark", ByteList({0xEF, 0xBB, 0xBF}), nullptr, 65001, {}},
  };
  for (const auto& c : cases) {
    TStringList l;
    Fill(l, {u"old"});
    TBytesStream stream(c.bytes);
    l.LoadFromStream(&stream, c.given);
    EXPECT_EQ(l.ToStringArray(), c.items) << c.what;
    ASSERT_NE(l.Encoding(), nullptr) << c.what;
    EXPECT_EQ(l.Encoding()->CodePage(), c.codePage) << c.what;
  }
}

TEST(RtlStringList, LoadReadsFromThePositionAndUsesTheDefaultEncoding) {
  TBytesStream stream(Concat(ByteList({'x', 'y'}), TEncoding::UTF8()->GetBytes(S("č\nž"))));
  stream.SetPosition(2);
  TStringList l;
  l.SetDefaultEncoding(TEncoding::UTF8());
  l.LoadFromStream(&stream);
  EXPECT_EQ(l.ToStringArray(), Utf8List({"č", "ž"}));
  EXPECT_EQ(l.Encoding(), TEncoding::UTF8());

  // A non-standard encoding is copied: the caller may free its own.
  auto cp852 = TEncoding::GetEncoding(852);
  TStringList dos;
  dos.SetDefaultEncoding(cp852.get());
  cp852.reset();
  TBytesStream dosBytes(ByteList({0x9F}));
  dos.LoadFromStream(&dosBytes);
  EXPECT_EQ(dos.Get(0), S("č"));
  EXPECT_EQ(dos.Encoding()->CodePage(), 852u);
}

TEST(RtlStringList, SaveWritesTheMarkOfTheEncoding) {
  TStringList loaded;
  TBytesStream in(Concat(ByteList({0xEF, 0xBB, 0xBF}), TEncoding::UTF8()->GetBytes(S("č"))));
  loaded.LoadFromStream(&in);
  EXPECT_EQ(loaded.Get(0), S("č"));  // the mark is not part of the first string

  const struct {
    const char* what;
    TStringList* list;
    TEncoding* given;
    bool writeBOM;
    TBytes expected;
  } cases[] = {
      {"the encoding loaded, with its mark", &loaded, nullptr, true, ByteList({0xEF, 0xBB, 0xBF, 0xC4, 0x8D, 13, 10})},
      {"WriteBOM off", &loaded, nullptr, false, ByteList({0xC4, 0x8D, 13, 10})},
      {"given UTF-16BE", &loaded, TEncoding::BigEndianUnicode(), true, ByteList({0xFE, 0xFF, 0x01, 0x0D, 0, 13, 0, 10})},
      {"given 1250 (no mark exists)", &loaded, TEncoding::Default(), true, ByteList({0xE8, 13, 10})},
  };
  for (const auto& c : cases) {
    c.list->SetWriteBOM(c.writeBOM);
    TBytesStream out;
    c.list->SaveToStream(&out, c.given);
    EXPECT_EQ(out.Bytes(), c.expected) << c.what;
  }
  TStringList fresh;  // never loaded: the default encoding
  fresh.Add(S("ž"));
  TBytesStream out;
  fresh.SaveToStream(&out);
  EXPECT_EQ(out.Bytes(), ByteList({0x9E, 13, 10}));
}

TEST(RtlStringList, FilesRoundTripAndFailWithTheStreamErrors) {
  const std::string dir = ::testing::TempDir() + "rtl_string_list";
  std::filesystem::create_directories(dir);
  const String file = Utf8ToString(dir + "/list.txt");
  TStringList l;
  l.SetCommaText(S("jeden,\"dva tri\",štyri"));
  l.SaveToFile(file, TEncoding::Unicode());
  TStringList back;
  back.LoadFromFile(file);
  EXPECT_EQ(back.ToStringArray(), l.ToStringArray());
  EXPECT_EQ(back.Encoding()->CodePage(), 1200u);
  EXPECT_EQ(std::filesystem::file_size(dir + "/list.txt"), 2u + 2u * (5 + 2 + 7 + 2 + 5 + 2));

  Fill(back, {u"kept"});
  EXPECT_THROW(back.LoadFromFile(Utf8ToString(dir + "/missing.txt")), EFOpenError);
  EXPECT_EQ(back.Count(), 4);  // a failed open changes nothing
  EXPECT_THROW(l.SaveToFile(Utf8ToString(dir + "/no/such/folder.txt")), EFCreateError);
  std::filesystem::remove_all(dir);
}

}  // namespace
