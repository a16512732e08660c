#include "base/lib/paspar/uISParser.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <time.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/GfxIcon.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/rtl/RtlUnicode.h"
#include "TestSupport.h"

namespace {

using namespace zt;

std::string U8(const String& s) { return rtl::StringToUtf8(s); }

// Parses `text` (lines split at "\n") as module `module`.
void ParseScript(TQDPasPar& parser, const String& text, const String& module = u"-loc-",
                 bool withImplementation = true) {
  TStringList lines;
  size_t start = 0;
  for (;;) {
    const size_t nl = text.find(u'\n', start);
    lines.Add(text.substr(start, nl == String::npos ? String::npos : nl - start));
    if (nl == String::npos) break;
    start = nl + 1;
  }
  EXPECT_TRUE(parser.Parse(&lines, module, withImplementation));
}

// The entity at a dotted path of names below the root; nil when absent.
TQDParEntity* EntityAt(TQDPasPar& parser, const String& path) {
  TQDParEntity* current = parser.RootEntity();
  size_t start = 0;
  for (;;) {
    const size_t dot = path.find(u'.', start);
    const String name = path.substr(start, dot == String::npos ? String::npos : dot - start);
    TQDParEntity* next = nullptr;
    for (TQDParEntity* child : current->KindPars())
      if (child->NameEnt() == name) {
        next = child;
        break;
      }
    if (!next) return nullptr;
    current = next;
    if (dot == String::npos) return current;
    start = dot + 1;
  }
}

// "Name:kind:type" of the children of an entity, in order.
std::string ChildrenOf(const TQDParEntity* e) {
  std::string out;
  for (const TQDParEntity* c : e->KindPars()) {
    if (!out.empty()) out += ' ';
    out += U8(c->NameEnt()) + ":" + std::to_string(int(c->StatementKind())) + ":" + U8(c->TypeEnt());
  }
  return out;
}

std::string Keys(TStrings* list) {
  std::string out;
  for (Integer i = 0; i < list->Count(); ++i) {
    if (!out.empty()) out += '|';
    out += U8(list->Get(i));
  }
  return out;
}

TEST(uISParser, CollectsDeclarationsIntoTheTree) {
  struct Case {
    const char16_t* Script;
    const char16_t* Path;  // entity whose children are listed; empty: the root
    const char* Children;  // "Name:kind:TypeEnt" ...
  };
  const Case cases[] = {
      {u"var a, b: Integer;", u"", "a:5:Integer b:5:Integer"},
      {u"type TColor = (Red, Green, Blue);", u"", "TColor:6:(Red, Green, Blue"},
      {u"type TFoo = class(TBase, IBar) procedure P; property Q: Integer read GetQ; end;", u"",
       "TFoo:11:TBase,IBar"},
      {u"type TFoo = class(TBase, IBar) procedure P; property Q: Integer read GetQ; end;", u"TFoo",
       "P:3: Q:17:Integer"},
      {u"procedure P(a, b: Integer; c: String);\nbegin end;", u"P", "a:4:Integer b:4:Integer c:4:String"},
      // A class without heritage: its first method is no class method; the
      // fields of a class do not replace its ancestor list.
      {u"type T = class procedure P; class function G: Boolean; constructor Create; "
       u"destructor Destroy; override; end;",
       u"T", "P:3: G:14:Boolean Create:12: Destroy:13:"},
      {u"type T = class(TBase) F: Integer; end;", u"", "T:11:TBase"},
      // Fields are the class's variables, with the type of their declaration.
      {u"type T = class(TBase) F: Integer; private A, B: TFoo; procedure P; end;", u"T",
       "F:5:Integer A:5:TFoo B:5:TFoo P:3:"},
      {u"type T = class FList: array of String; FOn: procedure of object; end;", u"T",
       "FList:5:String FOn:5:procedure"},
      // Record fields stay out of the tree.
      {u"type R = record X, Y: Integer; end;", u"R", ""},
      {u"type T = class(TObject) class procedure P; end;", u"T", "P:15:"},
      {u"const X = 5; S = 'x';", u"", "X:7: S:7:"},
      {u"var a: Integer;\nprocedure P;\nbegin end;", u"", "a:5:Integer P:3:"},
      {u"function F(x: Integer): Boolean;\nconst C = 1;\ntype L = Integer;\nvar v, w: String;\nbegin end;", u"F",
       "x:4:Integer C:10: L:9:Integer v:8:String w:8:String"},
      // Nested routines live under their routine; the next top-level one
      // under the root again.
      {u"procedure A;\n  procedure B; begin end;\nbegin end;\nprocedure C; begin end;", u"", "A:3: C:3:"},
      {u"procedure A;\n  procedure B; begin end;\nbegin end;", u"A", "B:3:"},
      // Interface headings stand alone: none nests inside another.
      {u"unit U;\ninterface\nuses A;\nprocedure P;\nfunction F: Integer;\nprocedure Q;\nimplementation\nend.", u"",
       "A:1: P:3: F:2:Integer Q:3:"},
      {u"procedure P; forward;\nprocedure Q; begin end;", u"", "P:3: Q:3:"},
      {u"uses 'lib.pas', Other;", u"", "lib.pas:1: Other:1:"},
      // Recovery keeps what was recognised around the errors.
      {u"var a: ; b: Integer;\nprocedure P(x: );\nbegin x := ; end;\nvar c: String;", u"",
       "a:5:; b:5:Integer P:3: c:5:String"},
  };
  for (const auto& c : cases) {
    TQDPasPar parser;
    ParseScript(parser, c.Script);
    TQDParEntity* e = String(c.Path).empty() ? parser.RootEntity() : EntityAt(parser, c.Path);
    ASSERT_NE(e, nullptr) << U8(c.Script);
    EXPECT_EQ(ChildrenOf(e), c.Children) << U8(c.Script);
  }
}

TEST(uISParser, RecordsLinesModulesAndValues) {
  TQDPasPar parser;
  ParseScript(parser,
              u"const Max = 10;\n"           // 1
              u"procedure P(a: Integer);\n"  // 2
              u"var i: Integer;\n"           // 3
              u"begin\n"                     // 4
              u"  case a of\n"               // 5
              u"    1: try i := 1; finally end;\n"
              u"  end;\n"
              u"  begin end;\n"
              u"end;\n"                      // 9
              u"procedure Open;\n"           // 10
              u"begin\n",
              u"Mod1");
  TQDParEntity* max = EntityAt(parser, u"Max");
  ASSERT_NE(max, nullptr);
  EXPECT_EQ(max->ValueEnt(), u"10");
  EXPECT_EQ(max->StartLineNumber(), 1);
  EXPECT_EQ(max->ModuleName(), u"Mod1");
  TQDParEntity* p = EntityAt(parser, u"P");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->StartLineNumber(), 2);
  EXPECT_EQ(p->EndLineNumber(), 9);
  EXPECT_EQ(p->TokenPos(), 17);  // "const Max = 10;" and its line break
  TQDParEntity* open = EntityAt(parser, u"Open");
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->EndLineNumber(), 0);  // never closed
  TQDParEntity* i = EntityAt(parser, u"P.i");
  ASSERT_NE(i, nullptr);
  EXPECT_TRUE(i->IsLocalParam());
  EXPECT_TRUE(i->IsLocalParamAtLine(5, u"Mod1"));
  EXPECT_FALSE(i->IsLocalParamAtLine(9, u"Mod1"));  // the closing line is outside
  EXPECT_FALSE(i->IsLocalParamAtLine(1, u"Mod1"));
  EXPECT_FALSE(i->IsLocalParamAtLine(5, u"Other"));
  EXPECT_EQ(i->Level(), 2);
  EXPECT_FALSE(i->IsFirstLevel());
  EXPECT_EQ(i->FullPath(), u"P.i");
  EXPECT_EQ(parser.RootEntity()->FullPath(), u"ROOT");
}

TEST(uISParser, WithoutImplementationOnlyTheInterfaceIsCollected) {
  const String unit = u"unit U;\ninterface\nvar a: Integer;\nimplementation\nvar b: Integer;\nend.";
  TQDPasPar interfaceOnly;
  ParseScript(interfaceOnly, unit, u"U", false);
  EXPECT_EQ(ChildrenOf(interfaceOnly.RootEntity()), "a:5:Integer");
  TQDPasPar whole;
  ParseScript(whole, unit, u"U", true);
  EXPECT_EQ(ChildrenOf(whole.RootEntity()), "a:5:Integer b:5:Integer");
}

TEST(uISParser, LoadsUsedUnitsOnceAndClearsByModule) {
  TQDPasPar parser;
  std::map<std::string, int> asked;
  parser.SetOnGetUsesStreamEvent([&](const String& name, TStrings* stream) {
    ++asked[U8(name)];
    if (name == u"Two") {
      stream->Add(u"unit Two; interface uses Three;");
      stream->Add(u"var InTwo: Integer; implementation end.");
    } else if (name == u"Short") {
      stream->Add(u"var NotParsed: Integer;");
    } else if (name == u"Three") {
      stream->Add(u"unit Three; interface");
      stream->Add(u"var InThree: Integer; implementation end.");
    }
  });
  ParseScript(parser, u"uses Two, Short;\nvar Main: Integer;", u"Main");
  EXPECT_TRUE(parser.IsModuleLoaded(u"Two"));
  EXPECT_FALSE(parser.IsModuleLoaded(u"Short"));   // one line only
  EXPECT_FALSE(parser.IsModuleLoaded(u"Three"));   // named inside a loaded unit: a later parse
  EXPECT_NE(EntityAt(parser, u"InTwo"), nullptr);
  EXPECT_EQ(EntityAt(parser, u"InTwo")->ModuleName(), u"Two");
  EXPECT_EQ(EntityAt(parser, u"NotParsed"), nullptr);

  ParseScript(parser, u"var Again: Integer;", u"Again");
  EXPECT_TRUE(parser.IsModuleLoaded(u"Three"));
  EXPECT_EQ(asked["Two"], 1);  // loaded once

  parser.CreateNewEntity(nullptr, stFunction, u"SysFunc")->SetModuleName(u"-sys-");
  parser.CreateNewEntity(nullptr, stReserved, u"begin")->SetModuleName(u"-reserved-");
  // The module and the units it uses go together.
  parser.ClearEntitiesByUnitName(u"Main");
  EXPECT_FALSE(parser.IsModuleLoaded(u"Main"));
  EXPECT_FALSE(parser.IsModuleLoaded(u"Two"));
  EXPECT_TRUE(parser.IsModuleLoaded(u"Three"));
  parser.ClearEntitiesWithoutBasic();
  EXPECT_EQ(ChildrenOf(parser.RootEntity()), "SysFunc:2: begin:24:");
  parser.ClearReserved();
  EXPECT_EQ(ChildrenOf(parser.RootEntity()), "SysFunc:2:");
  parser.ClearEntitiesByModuleName(u"");
  EXPECT_EQ(parser.RootEntity()->KindPars().Count(), 0);
}

TEST(uISParser, EntitiesOwnTheirChildrenAndMove) {
  TQDParEntity root(nullptr);
  root.SetNameEnt(u"anything");
  EXPECT_EQ(root.NameEnt(), u"ROOT");
  auto* a = new TQDParEntity(&root);
  auto* b = new TQDParEntity(&root);
  auto* a1 = new TQDParEntity(a);
  a->SetNameEnt(u"a");
  b->SetNameEnt(u"b");
  a1->SetNameEnt(u"a1");
  EXPECT_EQ(a->ResultText(), u"a");
  a->SetResultText(u"a()");
  EXPECT_EQ(a->ResultText(), u"a()");
  a1->SetParent(b);
  EXPECT_EQ(ChildrenOf(&root), "a:25: b:25:");
  EXPECT_EQ(ChildrenOf(b), "a1:25:");
  EXPECT_EQ(a->KindPars().Count(), 0);
  EXPECT_THROW(b->SetParent(a1), rtl::EAssertionFailed);  // under its own child
  EXPECT_EQ(a1->Parent(), b);

  vcl::TIcon icon;
  icon.LoadSystemIcon(vcl::IDI_QUESTION);
  a->SetIcon(&icon);
  ASSERT_NE(a->Icon(), nullptr);
  EXPECT_NE(a->Icon(), &icon);  // a copy
  EXPECT_EQ(a->Icon()->Width(), 32);
  a->SetIcon(nullptr);
  EXPECT_EQ(a->Icon(), nullptr);

  delete b;  // frees a1 with it and leaves the root's list
  EXPECT_EQ(ChildrenOf(&root), "a:25:");

  // Names are found in list order through renames, moves and removals.
  auto* x1 = new TQDParEntity(&root);
  auto* x2 = new TQDParEntity(&root);
  auto* x3 = new TQDParEntity(&root);
  x3->SetNameEnt(u"x");
  EXPECT_EQ(root.KindPars().FindName(u"x"), x3);
  x1->SetNameEnt(u"x");
  EXPECT_EQ(root.KindPars().FindName(u"x"), x1);  // the earlier one
  EXPECT_EQ(root.KindPars().FindName(u""), x2);
  x1->SetNameEnt(u"y");
  EXPECT_EQ(root.KindPars().FindName(u"x"), x3);
  x3->SetParent(a);
  EXPECT_EQ(root.KindPars().FindName(u"x"), nullptr);
  EXPECT_EQ(a->KindPars().FindName(u"x"), x3);
  delete x1;
  EXPECT_EQ(root.KindPars().FindName(u"y"), nullptr);
  EXPECT_EQ(root.KindPars().FindName(u"X"), nullptr);  // exact names

  // The same in a list long enough to be looked up by hashing, with
  // names shared before and after it got so long.
  TQDParEntity big(nullptr);
  auto* early = new TQDParEntity(&big);
  early->SetNameEnt(u"dup");
  for (int i = 0; i < 40; ++i) (new TQDParEntity(&big))->SetNameEnt(u"f" + rtl::Utf8ToString(std::to_string(i)));
  auto* late = new TQDParEntity(&big);
  late->SetNameEnt(u"dup");
  EXPECT_EQ(big.KindPars().FindName(u"dup"), early);
  EXPECT_EQ(big.KindPars().FindName(u"f39")->NameEnt(), u"f39");
  early->SetNameEnt(u"f7");
  EXPECT_EQ(big.KindPars().FindName(u"dup"), late);
  EXPECT_EQ(big.KindPars().FindName(u"f7"), early);  // earlier than the first f7
  delete early;
  EXPECT_EQ(big.KindPars().FindName(u"f7")->NameEnt(), u"f7");
  EXPECT_NE(big.KindPars().FindName(u"f7"), nullptr);
  late->SetParent(a);
  EXPECT_EQ(big.KindPars().FindName(u"dup"), nullptr);
  EXPECT_EQ(a->KindPars().FindName(u"dup"), late);
  EXPECT_EQ(big.KindPars().FindName(u"F1"), nullptr);
}

// A long list's name lookup against a walk of the list, through renames,
// removals from the end and from the middle, moves away and appends, with
// names held several times (the first in list order is found).
TEST(uISParser, TheNameLookupOfALongListFollowsEveryChange) {
  TQDParEntity root(nullptr);
  auto* elsewhere = new TQDParEntity(&root);
  TQDParEntity list(nullptr);
  const auto name = [](unsigned n) { return u"n" + rtl::Utf8ToString(std::to_string(n % 37)); };
  const auto check = [&](int step) {
    for (unsigned n = 0; n < 38; ++n) {
      const String wanted = n == 37 ? String(u"gone") : name(n);
      TQDParEntity* first = nullptr;
      for (TQDParEntity* e : list.KindPars())
        if (e->NameEnt() == wanted) {
          first = e;
          break;
        }
      ASSERT_EQ(list.KindPars().FindName(wanted), first) << "step " << step << ", name " << U8(wanted);
    }
  };
  for (unsigned i = 0; i < 300; ++i) (new TQDParEntity(&list))->SetNameEnt(name(i * 7));
  check(-1);
  // A fixed walk of changes (a linear congruential sequence).
  unsigned seed = 12345;
  const auto next = [&](unsigned bound) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % bound;
  };
  for (int step = 0; step < 400; ++step) {
    const Integer count = list.KindPars().Count();
    TQDParEntity* some = list.KindPars()[Integer(next(unsigned(count)))];
    switch (next(6)) {
      case 0: some->SetNameEnt(name(next(1000))); break;
      case 1: delete list.KindPars()[count - 1]; break;
      case 2: delete some; break;
      case 3: some->SetParent(elsewhere); break;
      case 4: some->SetNameEnt(u"gone"); break;
      default: (new TQDParEntity(&list))->SetNameEnt(name(next(1000))); break;
    }
    check(step);
    if (list.KindPars().Count() < 40)
      for (unsigned i = 0; i < 100; ++i) (new TQDParEntity(&list))->SetNameEnt(name(next(1000)));
  }
}

// The declarations of one list share their kind, type and module until one
// of them changes: the change is its own.
TEST(uISParser, AChangeOfOneDeclarationLeavesItsSiblings) {
  TQDPasPar parser;
  ParseScript(parser, u"var a, b, c: Integer;\nconst k = 1;", u"M");
  TQDParEntity* a = EntityAt(parser, u"a");
  TQDParEntity* b = EntityAt(parser, u"b");
  TQDParEntity* c = EntityAt(parser, u"c");
  ASSERT_TRUE(a && b && c);
  a->SetTypeEnt(u"String");
  b->SetModuleName(u"N");
  c->SetStatementKind(stLocalVar);
  const struct {
    TQDParEntity* Entity;
    const char16_t* Type;
    const char16_t* Module;
    TQDStatementType Kind;
  } expected[] = {{a, u"String", u"M", stVar}, {b, u"Integer", u"N", stVar}, {c, u"Integer", u"M", stLocalVar},
                  {EntityAt(parser, u"k"), u"", u"M", stConst}};
  for (const auto& e : expected) {
    ASSERT_NE(e.Entity, nullptr);
    EXPECT_EQ(e.Entity->TypeEnt(), e.Type) << U8(e.Entity->NameEnt());
    EXPECT_EQ(e.Entity->ModuleName(), e.Module) << U8(e.Entity->NameEnt());
    EXPECT_EQ(e.Entity->StatementKind(), e.Kind) << U8(e.Entity->NameEnt());
  }
  // A second module's entities are of that module.
  ParseScript(parser, u"var d: Integer;", u"O");
  ASSERT_NE(EntityAt(parser, u"d"), nullptr);
  EXPECT_EQ(EntityAt(parser, u"d")->ModuleName(), u"O");
  EXPECT_EQ(EntityAt(parser, u"c")->ModuleName(), u"M");
}

// A line of nothing but declarations makes the most entities per byte of
// script: the tree holds at most 20 times the text (UTF-8) for them, each
// name costing little more than the entity itself (a copy of the type and
// module names per entity and a hashed node per name cost twice that).
TEST(uISParser, TheTreeOfALineOfDeclarationsHoldsAtMostTwentyTimesItsText) {
  if (kSanitized) GTEST_SKIP() << "the heap is not measured under a sanitizer";
  String line = u"var ";
  for (int i = 0; i < 20000; ++i) line += (i ? u", a" : u"a") + rtl::Utf8ToString(std::to_string(i));
  line += u": Integer;";
  TStringList script;
  script.Add(line);
  const size_t bytes = rtl::StringToUtf8(line).size() + 2;
  const auto heap = [] {
    const struct mallinfo2 m = ::mallinfo2();
    return m.uordblks + m.hblkhd;
  };
  const size_t before = heap();
  auto parser = std::make_unique<TQDPasPar>();
  parser->Parse(&script, u"-loc-", true);
  const size_t held = heap() - before;
  ASSERT_EQ(parser->RootEntity()->KindPars().Count(), 20000);
  EXPECT_LE(held, 20 * bytes) << held << " bytes held for " << bytes << " bytes of script";
}

TEST(uISParser, ManySiblingsAreCollectedInLinearTime) {
  // 30,000 names in one declaration: a walk of the siblings for each new
  // name would take minutes.
  String text = u"var ";
  for (int i = 0; i < 30000; ++i) text += u"v" + rtl::Utf8ToString(std::to_string(i)) + u", ";
  text += u"last: Integer;";
  TQDPasPar parser;
  ParseScript(parser, text);
  ASSERT_EQ(parser.RootEntity()->KindPars().Count(), 30001);
  EXPECT_EQ(parser.RootEntity()->KindPars()[0]->TypeEnt(), u"Integer");
  EXPECT_EQ(parser.RootEntity()->KindPars().FindName(u"v29999")->TypeEnt(), u"Integer");
}

// Hostile shapes of a script, each collected in time linear in its text:
// an enumeration and a heritage list of 200,000 names (their type text grew
// by a copy a name: a minute each) and 190,000 declarations of one name
// (all in one run of the name table: twenty seconds). The processor time
// of the three together is bounded far above what a linear collector
// takes, also under a sanitizer.
TEST(uISParser, LongTypeListsAndOneNameDeclaredOftenAreCollectedInLinearTime) {
  const auto names = [](const char16_t* prefix, int count, const char16_t* separator) {
    String text;
    for (int i = 0; i < count; ++i) {
      if (i) text += separator;
      text += prefix + rtl::Utf8ToString(std::to_string(i));
    }
    return text;
  };
  String repeated = u"var ";
  for (int i = 0; i < 190000; ++i) repeated += u"v: Integer; ";
  const auto cpu = [] {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
  };
  const double start = cpu();
  TQDPasPar enumeration, heritage, declarations;
  ParseScript(enumeration, u"type TE = (" + names(u"e", 200000, u", ") + u");");
  ParseScript(heritage, u"type TC = class(" + names(u"B", 200000, u", ") + u") end;");
  ParseScript(declarations, repeated);
  const double seconds = cpu() - start;
  EXPECT_LT(seconds, 10.0) << "three hostile scripts took " << seconds << " s of processor time";
  // What they say is collected all the same.
  TQDParEntity* te = EntityAt(enumeration, u"TE");
  ASSERT_NE(te, nullptr);
  EXPECT_EQ(te->TypeEnt(), u"(" + names(u"e", 200000, u", "));
  TQDParEntity* tc = EntityAt(heritage, u"TC");
  ASSERT_NE(tc, nullptr);
  EXPECT_EQ(tc->TypeEnt(), names(u"B", 200000, u","));
  const TQDParEntities& all = declarations.RootEntity()->KindPars();
  ASSERT_EQ(all.Count(), 190000);
  EXPECT_EQ(all.FindName(u"v"), all[0]);
  // The first of the name found as the earlier ones go or change name.
  all[0]->SetNameEnt(u"w");
  EXPECT_EQ(all.FindName(u"v"), all[1]);
  EXPECT_EQ(all.FindName(u"w"), all[0]);
  all[2]->SetNameEnt(u"w");
  EXPECT_EQ(all.FindName(u"w"), all[0]);
  all[189999]->SetNameEnt(u"w");
  delete all[189999];
  EXPECT_EQ(all.FindName(u"w"), all[0]);
  all[1]->SetNameEnt(u"x");
  EXPECT_EQ(all.FindName(u"v"), all[3]);
  delete all[0];
  EXPECT_EQ(all.FindName(u"w"), all[1]) << "the one renamed third, now second";
  EXPECT_EQ(all.FindName(u"v"), all[2]);
}

// A member asked after a qualified path ("a.f.") in a script of 60,000
// classes that each have a member of that name: the qualifier's ancestors
// are found once, not for each of them (seventeen seconds a key).
TEST(uISParser, AMemberOfAQualifiedPathIsFoundWithoutAWalkPerNamesake) {
  String text;
  for (int i = 0; i < 60000; ++i)
    text += u"type C" + rtl::Utf8ToString(std::to_string(i)) + u" = class f: Integer; end;\n";
  text += u"type TBase = class f: TMark; end;\ntype TFoo = class(TBase) end;\nvar a: TFoo;";
  TQDPasPar parser;
  ParseScript(parser, text);
  const auto cpu = [] {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
  };
  const double start = cpu();
  String chain, lastType;
  parser.ResolveTypeChain(u"a.f", 60004, u"-loc-", chain, lastType);
  const double seconds = cpu() - start;
  EXPECT_EQ(lastType, u"TMark") << "the member of the ancestor";
  EXPECT_EQ(chain, u"00TMark");
  EXPECT_LT(seconds, 2.0) << "one query took " << seconds << " s of processor time";
}

// A path of 100,000 parts ("a.a.a...", a line of a hostile script before
// the caret) is resolved part by part in a loop: a call per part ran out of
// stack. It says what the same path of three parts says.
TEST(uISParser, APathOfAHundredThousandPartsIsResolvedWithoutRecursion) {
  TQDPasPar parser;
  ParseScript(parser, u"type TA = class a: TA; b: Integer; end;\nvar a: TA;");
  String path = u"a";
  for (int i = 1; i < 100000; ++i) path += u".a";
  String chain, lastType, shortChain, shortType;
  parser.ResolveTypeChain(path + u".b", 3, u"-loc-", chain, lastType);
  parser.ResolveTypeChain(u"a.a.b", 3, u"-loc-", shortChain, shortType);
  EXPECT_EQ(lastType, u"Integer");
  EXPECT_EQ(chain, u"00Integer");
  EXPECT_EQ(chain, shortChain);
  parser.ResolveTypeChain(path, 3, u"-loc-", chain, lastType);
  parser.ResolveTypeChain(u"a.a.a", 3, u"-loc-", shortChain, shortType);
  EXPECT_EQ(lastType, u"TA");
  EXPECT_EQ(chain, shortChain);
  TStringList offered;
  parser.CorrrectCompletion(u"", path, u"", u"-loc-", 3, true, &offered);
  EXPECT_EQ(offered.Count(), 2) << "the members of TA";
}

// A Parse makes at most MaxEntities entities, its used units included: a
// text beyond it is refused with a message naming the module, keeping what
// was made up to the limit; the next Parse counts afresh.
TEST(uISParser, AParseBeyondTheMostEntitiesIsRefusedNamingTheModule) {
  const auto names = [](int first, int count) {
    String text = u"var ";
    for (int i = first; i < first + count; ++i) text += u"v" + rtl::Utf8ToString(std::to_string(i)) + u", ";
    return text + u"last: Integer;";
  };
  TQDPasPar parser;
  EXPECT_EQ(parser.MaxEntities(), QDMaxCollectedEntities);
  parser.SetMaxEntities(50);
  ParseScript(parser, names(0, 49), u"Fits");
  EXPECT_EQ(parser.RootEntity()->KindPars().Count(), 50);
  ParseScript(parser, names(100, 50), u"FitsAgain");  // "last" is there already
  const Integer before = parser.RootEntity()->KindPars().Count();
  EXPECT_EQ(before, 100);
  // A used unit counts with the module that loads it.
  parser.SetOnGetUsesStreamEvent([&](const String&, TStrings* stream) {
    stream->Add(u"unit Big; interface");
    stream->Add(names(1000, 30) + u" implementation end.");
  });
  TStringList lines;
  lines.Add(u"uses Big;");
  lines.Add(names(200, 30));
  try {
    parser.Parse(&lines, u"Main", true);
    ADD_FAILURE() << "no refusal";
  } catch (const EQDTooManyEntities& e) {
    EXPECT_NE(e.Message().find(u"Big"), String::npos) << U8(e.Message());
    EXPECT_NE(e.Message().find(u"50"), String::npos) << U8(e.Message());
  }
  EXPECT_EQ(parser.RootEntity()->KindPars().Count(), before + 50);
}

TEST(uISParser, RoutinesNestedThousandsDeepAreWalkedWithoutRecursion) {
  // Headings without bodies nest each under the one before; the closing
  // pairs then close them from the innermost out.
  constexpr int kDepth = 20000;
  String text;
  for (int i = 0; i < kDepth; ++i) text += u"procedure p" + rtl::Utf8ToString(std::to_string(i)) + u";\n";
  for (int i = 0; i < kDepth; ++i) text += u"begin end;\n";
  TQDPasPar parser;
  ParseScript(parser, text);
  const TQDParEntity* deepest = parser.FindEntityByName(nullptr, u"p19999", kDepth + 1);
  ASSERT_NE(deepest, nullptr);
  // (The parser kit skips a heading wherever its own nesting bound is hit.)
  EXPECT_GT(deepest->Level(), kDepth - 500);
  EXPECT_TRUE(String(deepest->FullPath()).starts_with(u"p0.p1.p2."));
  TStringList list;
  parser.CorrrectCompletion(u"", u"p0.p1", u"", u"", kDepth + 1, true, &list);
  EXPECT_EQ(Keys(&list), "01p2");  // the chain "00" of a routine gives levels
  parser.CorrrectCompletion(u"p1999", u"", u"", u"", 3, true, &list);
  EXPECT_EQ(parser.GetParameters(u"p0.p19999", 5), u"");
  parser.ClearEntitiesByModuleName(u"");  // frees the chain
  EXPECT_EQ(parser.RootEntity()->KindPars().Count(), 0);
}

TEST(uISParser, NilListsAreAssertionFaults) {
  TQDPasPar parser;
  try {
    parser.Parse(nullptr, u"x", true);
    FAIL();
  } catch (const rtl::EAssertionFailed& e) {
    EXPECT_NE(e.Message().find(u"uISParser"), String::npos) << U8(e.Message());
  }
  EXPECT_THROW(parser.CorrrectCompletion(u"", u"", u"", u"", 0, true, nullptr), rtl::EAssertionFailed);
}

// --- Queries ---------------------------------------------------------------

const char16_t* const kClassScript =
    u"type TBase = class(TObject) procedure B; end;\n"
    u"TFoo = class(TBase) procedure F; end;\n"
    u"var x: TFoo;";

// TFoo names an interface after its ancestor.
const char16_t* const kInterfaceScript =
    u"type TBase = class(TObject) procedure B; property Owner: TFoo; end;\n"
    u"TFoo = class(TBase, IBar, IBaz) procedure F; end;\n"
    u"var x: TFoo;";

TEST(uISParser, TypeChainsFollowTheHeritage) {
  struct Case {
    const char16_t* Script;
    const char16_t* Identifier;
    const char* Chain;
    const char* LastType;
  };
  const Case cases[] = {
      {kClassScript, u"x", "00TFoo;01TBase;02TObject", "TFoo"},
      {kClassScript, u"X", "00TFoo;01TBase;02TObject", "TFoo"},  // letter case aside
      {kClassScript, u"TFoo", "00TFoo;01TBase;02TObject", "TFoo"},
      {u"type TBase = class procedure B; end;\nTFoo = class(TBase) procedure F; end;\nvar x: TFoo;", u"x",
       "00TFoo;01TBase;02", "TFoo"},
      {kClassScript, u"", "", ""},
      {kClassScript, u"nothing", "", ""},
      // Interfaces after the ancestor: the chain walks on through the
      // ancestor alone.
      {kInterfaceScript, u"x", "00TFoo;01TBase;02TObject", "TFoo"},
      {kInterfaceScript, u"TFoo", "00TFoo;01TBase;02TObject", "TFoo"},
      {kInterfaceScript, u"x.Owner", "00TFoo;01TBase;02TObject", "TFoo"},
      // A qualified name: the member of the qualifier's class or an ancestor.
      {u"type TBase = class property Owner: TFoo; end;\nTFoo = class(TBase) end;\nvar x: TFoo;", u"x.Owner",
       "00TFoo;01TBase;02", "TFoo"},
      // A cycle of type names ends after level 19.
      {u"type A = class(B) end;\nB = class(A) end;\nvar x: A;", u"x",
       "00A;01B;02A;03B;04A;05B;06A;07B;08A;09B;10A;11B;12A;13B;14A;15B;16A;17B;18A;19B", "A"},
      // The heritage walk of a qualifier ends on a cycle too.
      {u"type A = class(B) end;\nB = class(A) end;\nC = class property Z: Integer; end;\nvar x: A;", u"x.Z", "",
       ""},
  };
  for (const auto& c : cases) {
    TQDPasPar parser;
    ParseScript(parser, c.Script);
    String chain, last;
    parser.ResolveTypeChain(c.Identifier, 3, u"", chain, last);
    EXPECT_EQ(U8(chain), c.Chain) << U8(c.Script) << " / " << U8(c.Identifier);
    EXPECT_EQ(U8(last), c.LastType) << U8(c.Script) << " / " << U8(c.Identifier);
  }
}

TEST(uISParser, CompletionOffersMembersByLevelAndScope) {
  TQDPasPar parser;
  ParseScript(parser, kClassScript);
  TStringList list;
  EXPECT_FALSE(parser.CorrrectCompletion(u"", u"x", u"", u"", 3, true, &list));
  EXPECT_EQ(Keys(&list), "00F|01B");
  EXPECT_EQ(static_cast<TQDParEntity*>(list.Objects(0))->NameEnt(), u"F");
  EXPECT_TRUE(parser.CorrrectCompletion(u"b", u"x", u"", u"", 3, true, &list));
  EXPECT_EQ(Keys(&list), "01B");
  // The root's path is "ROOT": its children are offered, without levels.
  parser.CorrrectCompletion(u"", u"ROOT", u"", u"", 3, true, &list);
  EXPECT_EQ(Keys(&list), "TBase|TFoo|x");
  // Substring matching.
  parser.CorrrectCompletion(u"oo", u"", u"", u"", 3, false, &list);
  EXPECT_EQ(Keys(&list), "TFoo");
  parser.CorrrectCompletion(u"oo", u"", u"", u"", 3, true, &list);
  EXPECT_EQ(Keys(&list), "");
}

// After an object whose class names interfaces, the ancestor's members are
// offered too; the class keeps its whole heritage text.
TEST(uISParser, CompletionWalksTheAncestorOfAClassWithInterfaces) {
  TQDPasPar parser;
  ParseScript(parser, kInterfaceScript);
  TStringList list;
  const struct {
    const char16_t* Filter;
    const char16_t* Identifier;
    const char* Keys;
  } cases[] = {
      {u"", u"x", "00F|01B|01Owner"},
      {u"b", u"x", "01B"},
      {u"", u"x.Owner", "00F|01B|01Owner"},
  };
  for (const auto& c : cases) {
    parser.CorrrectCompletion(c.Filter, c.Identifier, u"", u"", 3, true, &list);
    EXPECT_EQ(Keys(&list), c.Keys) << U8(c.Identifier) << " / " << U8(c.Filter);
  }
  const TQDParEntity* foo = parser.FindEntityByName(nullptr, u"TFoo", 0);
  ASSERT_TRUE(foo);
  EXPECT_EQ(U8(foo->TypeEnt()), "TBase,IBar,IBaz");
}

TEST(uISParser, CompletionAfterAnObjectOffersItsClassFields) {
  TQDPasPar parser;
  ParseScript(parser,
              u"type TBase = class FOwner: TFoo; procedure B; end;\n"
              u"TFoo = class(TBase) FCount, FSize: Integer; procedure F; end;\nvar x: TFoo;");
  TStringList list;
  parser.CorrrectCompletion(u"", u"x", u"", u"", 3, true, &list);
  EXPECT_EQ(Keys(&list), "00FCount|00FSize|00F|01FOwner|01B");
  EXPECT_TRUE(parser.CorrrectCompletion(u"fcount", u"x", u"", u"", 3, true, &list));
  EXPECT_EQ(Keys(&list), "00FCount");
  EXPECT_EQ(static_cast<TQDParEntity*>(list.Objects(0))->Arguments(), u": Integer");
  // A field's type leads on: "x.FOwner." offers the members of TFoo.
  parser.CorrrectCompletion(u"fs", u"x.FOwner", u"", u"", 3, true, &list);
  EXPECT_EQ(Keys(&list), "00FSize");
  // Outside an object the fields are not offered.
  parser.CorrrectCompletion(u"f", u"", u"", u"", 3, true, &list);
  EXPECT_EQ(Keys(&list), "");
}

// A class field of a record type is one field of the class: the record's
// own fields are not the class's.
TEST(uISParser, TheFieldsOfARecordInAClassFieldAreNotTheClasss) {
  TQDPasPar parser;
  ParseScript(parser,
              u"type TFoo = class FRec: record Inner, Other: Integer; end; FLast: Integer; end;\n"
              u"var x: TFoo;");
  TStringList list;
  parser.CorrrectCompletion(u"", u"x", u"", u"", 3, true, &list);
  EXPECT_EQ(Keys(&list), "00FRec|00FLast");
}

TEST(uISParser, CompletionOffersTheLocalsOfTheRoutineAtTheLine) {
  TQDPasPar parser;
  ParseScript(parser,
              u"var g: Integer;\n"               // 1
              u"procedure P(a: Integer);\n"      // 2
              u"var l: Integer;\n"               // 3
              u"begin\n"                         // 4
              u"end;\n"                          // 5
              u"procedure Q(q: Integer);\n"      // 6
              u"begin\n"                         // 7
              u"end;\n"                          // 8
              u"var g: String;\n");              // a second "g": offered once
  TStringList list;
  parser.CorrrectCompletion(u"", u"", u"", u"-loc-", 4, true, &list);
  EXPECT_EQ(Keys(&list), "g|P| a| l|Q");
  parser.CorrrectCompletion(u"", u"", u"", u"-loc-", 7, true, &list);
  EXPECT_EQ(Keys(&list), "g|P|Q| q");
  parser.CorrrectCompletion(u"", u"", u"", u"other", 4, true, &list);
  EXPECT_EQ(Keys(&list), "g|P|Q");
}

TEST(uISParser, RepeatedQueriesAreAnsweredFromMemory) {
  TQDPasPar parser;
  ParseScript(parser, u"var alpha: Integer;");
  TStringList list;
  // The very first query is computed, even when it looks like the empty memory.
  EXPECT_FALSE(parser.CorrrectCompletion(u"", u"", u"", u"", 0, false, &list));
  EXPECT_EQ(Keys(&list), "alpha");
  EXPECT_TRUE(parser.CorrrectCompletion(u"ALPHA", u"", u"", u"", 1, true, &list));
  parser.CreateNewEntity(nullptr, stVar, u"alphabet");
  TStringList again;
  again.Add(u"stale");
  EXPECT_TRUE(parser.CorrrectCompletion(u"ALPHA", u"", u"", u"", 1, true, &again));
  EXPECT_EQ(Keys(&again), "alpha");  // the remembered answer
  EXPECT_EQ(parser.LastParamRec().Filter, u"ALPHA");
  // Any other input is computed anew.
  parser.CorrrectCompletion(u"ALPHA", u"", u"x", u"", 1, true, &again);
  EXPECT_EQ(Keys(&again), "alpha|alphabet");
  // Clearing and parsing again forget the memory: its entities are gone.
  parser.ClearEntitiesByModuleName(u"");
  ParseScript(parser, u"var alpha: Integer;");
  TStringList fresh;
  parser.CorrrectCompletion(u"ALPHA", u"", u"x", u"", 1, true, &fresh);
  ASSERT_EQ(Keys(&fresh), "alpha");
  EXPECT_EQ(fresh.GetObject(0), EntityAt(parser, u"alpha"));
}

TEST(uISParser, ParametersOfRoutines) {
  TQDPasPar parser;
  ParseScript(parser,
              u"type TFoo = class procedure M(s: String); end;\n"
              u"function F(a: Integer; b: String): Boolean;\n"
              u"begin end;\n"
              u"var x: TFoo;\n"
              u"procedure Outer;\n"
              u"  procedure Inner(k: Integer); begin end;\n"
              u"begin\n"
              u"end;");
  TQDParEntity* max = parser.CreateNewEntity(nullptr, stFunction, u"Max");
  max->SetParam(u"function Max(a, b: Integer): Integer");
  EXPECT_EQ(parser.GetParameters(u"F", 1), u"(a: Integer; b: String): Boolean");
  EXPECT_EQ(parser.GetParameters(u"f", 1), u"(a: Integer; b: String): Boolean");
  EXPECT_EQ(parser.GetParameters(u"Max", 1), u"a, b: Integer");
  EXPECT_EQ(parser.GetParameters(u"x.M", 5), u"(s: String)");
  EXPECT_EQ(parser.GetParameters(u"", 5), u"");
  EXPECT_EQ(parser.GetParameters(u"Nothing", 5), u"");
  // A nested routine is found only at a line of its routine.
  EXPECT_EQ(parser.GetParameters(u"Inner", 7), u"(k: Integer)");
  EXPECT_EQ(parser.GetParameters(u"Inner", 2), u"");
  EXPECT_EQ(parser.FindEntityByName(nullptr, u"inner", 0), nullptr);
  EXPECT_NE(parser.FindEntityByName(nullptr, u"inner", 8), nullptr);
  EXPECT_EQ(parser.FindEntityByName(nullptr, u"", 8), nullptr);
  EXPECT_EQ(parser.LastParamRec().LastFullname, u"INNER");
}

TEST(uISParser, EntityTexts) {
  struct Case {
    TQDStatementType Kind;
    const char16_t* Param;
    const char16_t* TypeEnt;
    const char* Arguments;
    const char* Formal;
    const char* Type;
    const char* Name;
    const char* Result;
  };
  const Case cases[] = {
      {stFunction, u"function Max(a, b: Integer): Integer", u"", "(a, b: Integer): Integer", "a, b: Integer",
       "function", "Max", "Integer"},
      {stProcedure, u"procedure Beep", u"", "", "", "procedure", "Beep", ""},
      {stMethod, u"(a: Integer)", u"", "(a: Integer)", "a: Integer", "(a:", "", ""},
      {stFunction, u"function Now: TDateTime", u"", "", "", "function", "Now", "TDateTime"},
      {stVar, u"", u"Integer", ": Integer", "", "", "", ""},
      {stClass, u"", u"TBase", "", "", "", "", ""},
      {stEvent, u"", u"TNotifyEvent", "", "", "", "", ""},
  };
  for (const auto& c : cases) {
    TQDParEntity root(nullptr);
    auto* e = new TQDParEntity(&root);
    e->SetStatementKind(c.Kind);
    e->SetParam(c.Param);
    e->SetTypeEnt(c.TypeEnt);
    EXPECT_EQ(U8(e->Arguments()), c.Arguments) << U8(c.Param);
    EXPECT_EQ(U8(e->ParamFormalParMethod()), c.Formal) << U8(c.Param);
    EXPECT_EQ(U8(e->ParamTypeMethod()), c.Type) << U8(c.Param);
    EXPECT_EQ(U8(e->ParamNameMethod()), c.Name) << U8(c.Param);
    EXPECT_EQ(U8(e->ParamResultMethod()), c.Result) << U8(c.Param);
  }

  TQDPasPar parser;
  ParseScript(parser, u"type TFoo = class procedure P(a: Integer); end;\nvar y: TFoo;");
  TQDParEntity* p = EntityAt(parser, u"TFoo.P");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->NameWithParent(), u"TFoo.P");
  EXPECT_EQ(p->ParentClass(), u"TFoo");
  EXPECT_EQ(p->Arguments(), u"(a: Integer)");
  EXPECT_EQ(EntityAt(parser, u"y")->NameWithParent(), u"y");
  EXPECT_EQ(EntityAt(parser, u"y")->ParentClass(), u"");
  EXPECT_EQ(parser.CorrectTextForNameFull(u"y.P"), u"TFoo.P");
  EXPECT_EQ(parser.CorrectTextForNameFull(u"TFoo.P"), u"TFoo.P");  // classes are not replaced
  EXPECT_EQ(parser.CorrectTextForNameFull(u"z.y"), u"z.y");
}

TEST(uISParser, HeadFunctionEntities) {
  struct Case {
    const char16_t* Text;
    const char* Name;  // nullptr: no entity
    const char* Param;
    const char* TypeEnt;
  };
  const Case cases[] = {
      {u"Sum(a: Numeric): Numeric", "Sum", "(a: Numeric)", "Numeric"},
      {u"Now(): Date", "Now", "()", "TRUE"},
      {u"  FUNCTION Upper(s: String): string", "Upper", "(s: String)", "String"},
      {u"procedure Log(t)", "Log", "(t)", ""},
      {u"IsOk : boolean", "IsOk", "", "Boolean"},
      {u"StringLen(s: String): Numeric", "StringLen", "(s: String)", "Numeric"},
      {u"Open(a", "Open", "", ""},
      {u"(a): Numeric", nullptr, "", ""},
      {u"", nullptr, "", ""},
      {u"Numeric", nullptr, "", ""},
  };
  for (const auto& c : cases) {
    TQDPasPar parser;
    TQDParEntity* e = parser.CreateNewEntityByHeadFunc(u"-func-", nullptr, c.Text);
    if (!c.Name) {
      EXPECT_EQ(e, nullptr) << U8(c.Text);
      continue;
    }
    ASSERT_NE(e, nullptr) << U8(c.Text);
    EXPECT_EQ(U8(e->NameEnt()), c.Name);
    EXPECT_EQ(e->StatementKind(), stFunction);
    EXPECT_EQ(e->ModuleName(), u"-func-");
    EXPECT_EQ(U8(e->Param()), c.Param) << U8(c.Text);
    EXPECT_EQ(U8(e->TypeEnt()), c.TypeEnt) << U8(c.Text);
  }
  // An existing child of that name is reused.
  TQDPasPar parser;
  TQDParEntity* first = parser.CreateNewEntityByHeadFunc(u"m", nullptr, u"Sum(a: Numeric): Numeric");
  EXPECT_EQ(parser.CreateNewEntityByHeadFunc(u"m", nullptr, u"Sum(b: Numeric)"), first);
  EXPECT_EQ(parser.RootEntity()->KindPars().Count(), 1);
}

}  // namespace
