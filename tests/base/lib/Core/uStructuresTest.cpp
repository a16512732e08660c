/*
 * Exercises business structures, which hold field and key descriptions, and the manager that hands
 * out one structure per class id. Helper functions build short field and key records; the tests
 * register or add them and read them back by code, name or index. The fields side and the keys
 * side are two interfaces of one object and share method names, so Fields and Keys select one.
 * Clones are filtered views that share the source's field records, and a manager structure caches
 * them by filter. The last tests check that the manager creates a structure once, even when many
 * threads ask together.
 */
#include "base/lib/Core/uStructures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>

#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iZRLGuids.h"
#include "zt/zrl/uError.h"

namespace {

using namespace zt;

constexpr TGUID kLinkClass = TGUID::Parse("{6A3B0C61-2F0E-4D8C-9A4B-1E2D3C4B5A69}");

// Sets only code, name, type and kinds; sizes, alignment, valid characters and format keep the
// record's defaults, which RegisterField may complete.
TZtBusinessFieldDescRecord Field(Integer code, const char16_t* name, TZtDataType type = dtString,
                                 TZtBusinessFieldKinds kinds = {}) {
  TZtBusinessFieldDescRecord f;
  f.Code = code;
  f.Name = name;
  f.DataType = type;
  f.Kind = kinds;
  return f;
}

TZtBusinessKeyDescRecord Key(const char16_t* name, TZtBusinessKeyFlags flags = {},
                             const char16_t* sql = u"") {
  TZtBusinessKeyDescRecord k;
  k.SetName(name);
  k.Flags = flags;
  k.SetSQL(sql);
  return k;
}

IPtr<TZtStructure> NewStructure() { return NewObject<TZtStructure>(); }

// The fields and keys sides share method names: pick one.
IZtBOFieldsStructure* Fields(const IPtr<TZtStructure>& s) { return s.get(); }
IZtKeysStructure* Keys(const IPtr<TZtStructure>& s) { return s.get(); }

// An interface that the structures do not implement, used to make the manager's typed getters
// fail.
struct INotAStructure : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{3E1F1B7A-9B0C-4C21-8D55-0F6A7E8D9C10}");
};

// Raises `code` as a ZtError (or ZtHiddenError when `hidden`) with `message`.
template <class F>
void ExpectZtError(F&& f, Integer code, const char16_t* message, bool hidden = false) {
  try {
    f();
    ADD_FAILURE() << "no error " << code;
  } catch (const ZtError& e) {
    EXPECT_EQ(e.ErrorCode(), code);
    EXPECT_EQ(e.Message(), message);
    EXPECT_EQ(e.Severity(), esFatal);
    // ZtHiddenError derives from ZtError, so the same handler catches both and the cast tells them
    // apart.
    EXPECT_EQ(dynamic_cast<const ZtHiddenError*>(&e) != nullptr, hidden);
  }
}

TEST(Structures, RegisterFieldCompletesTheRecord) {
  struct Case {
    TZtDataType type;
    TZtBusinessFieldKinds kinds;
    Integer size, displayWidth;  // given
    Integer expectSize, expectWidth;
    TZtFieldAlignment expectAlignment;
    const char16_t* expectValidChars;
    const char16_t* expectFormat;
  } cases[] = {
      {dtInteger, {}, -1, 1, 1, 1, faRightJustify, u"[0-9+-]", u"0,"},
      {dtSmallint, {}, 5, 5, 5, 5, faRightJustify, u"[0-9]", u"####0,"},
      {dtWord, {fkEnumeration}, 3, 3, 3, 3, faRightJustify, u"[0-9]", u"0"},
      {dtString, {}, -1, 20, -1, 20, faLeftJustify, u".", u""},
      {dtBoolean, {}, 7, 9, 1, 1, faLeftJustify, u".", u""},
      {dtFloat, {}, 10, 10, 10, 10, faRightJustify, u"[0-9+-.,]", u"#######0,.00"},
      {dtCurrency, {}, -1, 4, 1, 4, faRightJustify, u"[0-9+-.,]", u"0,.00"},
      // dates take the length of the short date format "d/M/yyyy"
      {dtDateTime, {}, -1, 1, 8, 8, faLeftJustify, u"[0-9/.]", u"d/M/yyyy"},
      {dtMemo, {}, 100, 100, 0, 0, faLeftJustify, u"[\\w\\W]", u""},
      {dtGuid, {}, -1, 38, 1, 38, faLeftJustify, u"[\\w\\W]", u""},
      // a link holds an OID whatever was given
      {dtInteger, {fkObjectLink}, 4, 4, 10, 10, faLeftJustify, u".", u""},
      {dtUnknown, {fkObjectCollection}, -1, 1, 10, 10, faLeftJustify, u".", u""},
  };
  // One structure takes all the cases, so each needs its own code and name: F1, F2 and so on.
  auto s = NewStructure();
  Integer code = 1;
  for (const Case& c : cases) {
    TZtBusinessFieldDescRecord f = Field(code, (u"F" + IntToStr(code)).c_str(), c.type, c.kinds);
    f.Size = c.size;
    // The precision gives the decimals of the format. Float with size 10 and precision 2 leaves 8
    // whole places, written as seven # and a 0, then the two decimals; Smallint with size 5 and no
    // decimals gives four # and a 0.
    f.Precision = c.type == dtFloat || c.type == dtCurrency ? 2 : 0;
    f.DisplayWidth = c.displayWidth;
    f.CLSID = kLinkClass;  // kept for links, dropped for other fields
    s->RegisterField(f);
    EXPECT_EQ(f.Size, c.size);  // the caller's record is not changed
    PZtBusinessFieldDescRecord r = nullptr;
    ASSERT_TRUE(s->FindDesc(code, r));
    // Either kind makes the field a link, which is stored as a string and keeps its class id.
    const bool link = c.kinds.Contains(fkObjectLink) || c.kinds.Contains(fkObjectCollection);
    EXPECT_EQ(r->DataType, link ? dtString : c.type) << code;
    EXPECT_EQ(r->Size, c.expectSize) << code;
    EXPECT_EQ(r->DisplayWidth, c.expectWidth) << code;
    EXPECT_EQ(r->Alignment, c.expectAlignment) << code;
    EXPECT_EQ(r->ValidChars, c.expectValidChars) << code;
    EXPECT_EQ(r->DisplayFormat(), c.expectFormat) << code;
    EXPECT_EQ(r->CLSID.IsNull(), !link) << code;
    ++code;
  }
  // Given values stay.
  TZtBusinessFieldDescRecord f = Field(100, u"Given", dtInteger);
  f.Alignment = faCenter;
  f.ValidChars = u"[1-3]";
  f.SetDisplayFormat(u"000");
  s->RegisterField(f);
  PZtBusinessFieldDescRecord r = nullptr;
  // Registered as Given, found as GIVEN: names are matched without regard to case.
  ASSERT_TRUE(s->FindDescByName(u"GIVEN", r));
  EXPECT_EQ(r->Alignment, faCenter);
  EXPECT_EQ(r->ValidChars, u"[1-3]");
  EXPECT_EQ(r->DisplayFormat(), u"000");
}

TEST(Structures, RegistrationErrorsLeaveTheStructureUnchanged) {
  auto s = NewStructure();
  s->RegisterField(Field(1, u"Amount", dtFloat));
  s->RegisterField(Field(800001, u"U_NOTE"));  // user fields may use the prefixes
  // Code 800001 lies in the user range, so it counts as an extra field.
  EXPECT_EQ(s->GetExtraFldCount(), 1);

  // The first case also repeats the name of field 800001 but must report 1544: the prefix is
  // checked before the name. AMOUNT differs from Amount in case only and is still a duplicate. The
  // link has no class id and is refused.
  struct Case {
    TZtBusinessFieldDescRecord field;
    Integer code;
    const char16_t* message;
  } cases[] = {
      {Field(1000, u"U_NOTE"), 1544,
       u"Názov fixnej položky nesmie začínať užívateľským prefixom. Chyba nastala pri položke "
       u"Name=U_NOTE."},
      {Field(2, u"X_A"), 1544,
       u"Názov fixnej položky nesmie začínať užívateľským prefixom. Chyba nastala pri položke "
       u"Name=X_A."},
      {Field(1, u"Other"), 1526, u"Duplicitný kód položky Code=1"},
      {Field(3, u"AMOUNT"), 1545, u"Duplicitný názov položky Name=AMOUNT"},
      {Field(4, u"Link", dtString, {fkObjectLink}), 1532,
       u"Pre položku typu odkaz chýba identifikácia triedy Code=4"},
  };
  for (const Case& c : cases)
    ExpectZtError([&] { s->RegisterField(c.field); }, c.code, c.message);
  // Only the two fields registered at the start remain, so a refused field leaves nothing behind,
  // neither in the list nor in the code lookup.
  EXPECT_EQ(Fields(s)->GetCount(), 2);
  EXPECT_FALSE(s->HasField(1000));
  EXPECT_FALSE(s->HasField(4));
  EXPECT_TRUE(s->GetHasUniqueCodes());
  EXPECT_FALSE(s->GetCloned());

  // The prefix check needs a capital prefix and the underscore.
  s->RegisterField(Field(5, u"u_lower"));
  // Here the underscore is not the second character, so UX_ starts with neither U_ nor X_.
  s->RegisterField(Field(6, u"UX_"));

  // A stand-alone structure does not check prefixes.
  IPtr<TZtStructure> standAlone = NewObject<TZtNewStructure>();
  standAlone->RegisterField(Field(1000, u"U_NOTE"));
  EXPECT_TRUE(standAlone->HasField(1000));
}

TEST(Structures, CloneServicesAllowRepeatedCodesButNotNames) {
  auto s = NewStructure();
  s->RegisterField(Field(1, u"A"));
  TZtBusinessFieldDescRecord history = Field(2, u"B", dtInteger, {fkHistory});
  // AddField returns the index of the new field. It also marks the structure as cloned and its
  // codes as no longer unique, although code 2 repeats nothing.
  EXPECT_EQ(s->AddField(history, u""), 1);
  EXPECT_FALSE(s->GetHasUniqueCodes());
  EXPECT_TRUE(s->GetCloned());
  EXPECT_TRUE(s->GetHasHistoryField());
  // The same code again is accepted now, the same name is not.
  EXPECT_EQ(s->AddField(Field(1, u"C"), u""), 2);
  ExpectZtError([&] { s->AddField(Field(9, u"A"), u""); }, 1545, u"Duplicitný názov položky Name=A");
  // The code index keeps the first field of a code.
  PZtBusinessFieldDescRecord r = nullptr;
  ASSERT_TRUE(s->FindDesc(1, r));
  EXPECT_EQ(r->Name, u"A");
  Integer code = 0;
  ASSERT_TRUE(s->FindCode(u"c", code));
  EXPECT_EQ(code, 1);
  // Removing code 1 removes its first field; the second takes its place.
  s->UnregisterField(1);
  ASSERT_TRUE(s->FindDesc(1, r));
  EXPECT_EQ(r->Name, u"C");
  EXPECT_FALSE(s->FindDescByName(u"A", r));
  s->UnregisterField(12345);  // unknown: nothing
  EXPECT_EQ(Fields(s)->GetCount(), 2);

  // Renaming copies, from another structure.
  auto t = NewStructure();
  // Finds b without regard to case and stores the copy as B2, so the original name stays free for
  // the next copy.
  EXPECT_TRUE(t->AddFieldOf(s.get(), u"b", u"B2"));
  EXPECT_FALSE(t->AddFieldOf(s.get(), u"missing", u""));
  t->AddFieldsOf(s.get());
  // B2, then B and C from the source. B and B2 share code 2, which the adding calls accept.
  EXPECT_EQ(Fields(t)->GetCount(), 3);
  TStringList names;
  names.Add(u"old");
  // The false argument replaces the list's contents: old is gone.
  Fields(t)->FillNames(&names, false);
  ASSERT_EQ(names.Count(), 3);
  EXPECT_EQ(names.Get(0), u"B2");
  t->AddFieldsFromArray(TZtBusinessFieldDescArray{Field(7, u"D")});
  EXPECT_EQ(t->CreateArray().size(), 4u);
}

TEST(Structures, ExtraFieldsAreCountedThroughRemoval) {
  auto s = NewStructure();
  // The user range runs from 800000 to 999999, both ends included; the codes just outside it,
  // 799999 and 1000000, are not counted.
  s->RegisterField(Field(799999, u"Fixed"));
  s->RegisterField(Field(800000, u"User1"));
  s->RegisterField(Field(999999, u"User2"));
  s->RegisterField(Field(1000000, u"Beyond"));
  EXPECT_EQ(s->GetExtraFldCount(), 2);
  s->UnregisterField(800000);
  EXPECT_EQ(s->GetExtraFldCount(), 1);
  // Removal closes the gap: Fixed, User2 and Beyond now have indexes 0, 1 and 2, so 3 is past the
  // end.
  EXPECT_EQ(Fields(s)->GetDesc(1)->Name, u"User2");
  EXPECT_THROW(Fields(s)->GetDesc(3), EListError);
  EXPECT_THROW(Fields(s)->GetDesc(-1), EListError);
}

TEST(Structures, KeysRegistration) {
  auto s = NewStructure();
  IZtFieldsStructure* fields = Fields(s);
  IZtKeysStructure* keys = Keys(s);
  EXPECT_TRUE(fields->IsEmpty());
  EXPECT_FALSE(keys->IsEmpty());  // answers whether there are keys

  TZtBusinessKeyDescRecord id;
  id.InitializeIDKey();
  s->RegisterKey(id);
  EXPECT_FALSE(fields->IsEmpty());
  EXPECT_TRUE(keys->IsEmpty());

  ExpectZtError([&] { s->RegisterKey(Key(u"id")); }, 1525, u"Duplicitný kľúč Name=id", true);
  // The Try form turns only the duplicate into False; a malformed name still throws, as below.
  EXPECT_FALSE(s->TryRegisterKey(Key(u"ID")));
  EXPECT_EQ(keys->GetCount(), 1);

  try {
    s->RegisterKey(Key(u"1Code"));
    FAIL();
  } catch (const EZtInvalidKeyName& e) {
    EXPECT_EQ(e.Message(),
              u"Kľúč 1Code nemá platný názov. Názov musí začínať písmenom alebo podtržítkom a môže "
              u"obsahovať alfanumerické znaky bez diakritiky a podtržítko.");
  }
  EXPECT_THROW(s->RegisterKey(Key(u"Ab\nCode")), EZtInvalidKeyName);  // one line only
  EXPECT_THROW(s->RegisterKey(Key(u"Kód")), EZtInvalidKeyName);      // no diacritics
  EXPECT_THROW(s->TryRegisterKey(Key(u"Bad name")), EZtInvalidKeyName);
  // Without an SQL fragment the name is free, but SQL and Map must be empty.
  s->RegisterKey(Key(u"1Code", {kfNoSQLFragment}));
  try {
    s->RegisterKey(Key(u"2Code", {kfNoSQLFragment}, u"A.CODE"));
    FAIL();
  } catch (const EZtInvalidKeyStructure& e) {
    EXPECT_EQ(e.Message(),
              u"Kľúč 2Code je invalidný. Pokiaľ neobsahuje flag kfNoSQLFragment, musí byť SQL a "
              u"Map položky obe vyplnené, v opačnom prípade musia byť obe prázdne.");
  }
  TZtBusinessKeyDescRecord mapped = Key(u"3Code", {kfNoSQLFragment});
  mapped.Map.Include(2);
  EXPECT_THROW(s->RegisterKey(mapped), EZtInvalidKeyStructure);
  EXPECT_TRUE(s->TryRegisterKey(Key(u"Name_2$")));
  EXPECT_EQ(keys->GetCount(), 3);

  Integer index = -1;
  ASSERT_TRUE(s->IndexOfName(u"name_2$", index));
  EXPECT_EQ(index, 2);
  // Removes the key at index 1 by a name in other case, which moves Name_2$ from index 2 to 1.
  s->UnregisterKey(u"1CODE");
  ASSERT_TRUE(s->IndexOfName(u"Name_2$", index));
  EXPECT_EQ(index, 1);
  s->UnregisterKey(u"unknown");
  TStringList names;
  keys->FillNames(&names, false);
  ASSERT_EQ(names.Count(), 2);
  EXPECT_EQ(names.Get(1), u"Name_2$");
  // Cloning belongs to the fields side; the keys side answers with an assertion.
  EXPECT_THROW(keys->Clone(), EAssertionFailed);
  EXPECT_THROW(keys->GetDesc(2), EListError);
}

TEST(Structures, AddKeyChecksOnlyTheName) {
  auto s = NewStructure();
  // RegisterKey would refuse this name for its leading digit and blanks. AddKey lets it through,
  // returns its index and marks the structure as cloned.
  EXPECT_EQ(s->AddKey(Key(u"1 free name")), 0);
  EXPECT_FALSE(s->GetHasUniqueCodes());
  EXPECT_TRUE(s->GetCloned());
  ExpectZtError([&] { s->AddKey(Key(u"1 FREE NAME")); }, 1525, u"Duplicitný kľúč Name=1 FREE NAME",
                true);
  auto t = NewStructure();
  EXPECT_TRUE(t->AddKeyOf(s.get(), u"1 Free Name"));
  EXPECT_FALSE(t->AddKeyOf(s.get(), u"other"));
}

TEST(Structures, AddKeysOfSharesRecordsThatOutliveTheSource) {
  PZtBusinessKeyDescRecord shared = nullptr;
  IPtr<TZtStructure> target = NewStructure();
  {
    auto source = NewStructure();
    TZtBusinessKeyDescRecord id;
    id.InitializeIDKey();
    source->RegisterKey(id);
    source->RegisterKey(Key(u"Code"));
    target->RegisterKey(Key(u"code"));  // a repeated name
    // Unlike AddKey, this does not refuse a repeated name: target holds code, ID and Code
    // afterwards.
    target->AddKeysOf(source.get());
    EXPECT_EQ(Keys(target)->GetCount(), 3);
    shared = Keys(target)->GetDesc(1);
    EXPECT_EQ(shared, Keys(source)->GetDesc(0));
    // The first key of a name is the one found.
    Integer index = -1;
    ASSERT_TRUE(target->IndexOfName(u"CODE", index));
    EXPECT_EQ(index, 0);
    // Clearing before the source goes out of scope shows that neither step frees a record the
    // target still uses.
    source->Clear();
  }
  // The source is cleared and gone; the shared record is still there.
  EXPECT_EQ(shared->Name(), u"ID");
  EXPECT_EQ(Keys(target)->GetDesc(2)->Name(), u"Code");
  // Removing the first "code" lets the repeated one be found.
  target->UnregisterKey(u"Code");
  Integer index = -1;
  ASSERT_TRUE(target->IndexOfName(u"code", index));
  // With the first entry gone, ID moves to index 0 and Code to 1.
  EXPECT_EQ(index, 1);
}

// --- clones

IPtr<TZtManagerStructure> NewManagerStructure() {
  // The packed class id given here is what GetClsid returns on the clones. The codes 999, 1000 and
  // 70000 fall on either side of the range limits used in the tests below.
  auto s = NewObject<TZtManagerStructure>(ZRLGuid::Pack(kLinkClass));
  s->RegisterField(Field(1, u"A", dtString, {fkPersistent}));
  s->RegisterField(Field(2, u"B", dtString, {fkPersistent, fkOwned}));
  s->RegisterField(Field(500, u"C", dtInteger));
  s->RegisterField(Field(999, u"D", dtInteger, {fkOwned, fkHistory}));
  s->RegisterField(Field(1000, u"E", dtInteger, {fkPersistent}));
  s->RegisterField(Field(70000, u"F", dtInteger));
  s->RegisterKey(Key(u"Code"));
  return s;
}

std::vector<String> NamesOf(IZtFieldsStructure* s) {
  std::vector<String> names;
  for (Integer i = 0; i < s->GetCount(); ++i) names.push_back(s->GetDesc(i)->Name);
  return names;
}

TEST(Structures, CloneFilters) {
  auto s = NewManagerStructure();
  using V = std::vector<String>;
  // A field passes when it carries all the included kinds and does not carry all the excluded
  // ones; an empty set filters nothing. The code range takes its start but not its end: 1 to 1000
  // leaves out E with code 1000, 2 to 1001 takes it in. A range of 0 to 0 sets no limit.
  struct Case {
    TZtBusinessFieldKinds included, excluded;
    Integer from, to;
    V expected;
  } cases[] = {
      {{}, {}, 0, 0, V{u"A", u"B", u"C", u"D", u"E", u"F"}},
      {{fkPersistent}, {}, 0, 0, V{u"A", u"B", u"E"}},
      {{fkPersistent, fkOwned}, {}, 0, 0, V{u"B"}},
      {{}, {fkOwned}, 0, 0, V{u"A", u"C", u"E", u"F"}},
      {{}, {fkPersistent, fkOwned}, 0, 0, V{u"A", u"C", u"D", u"E", u"F"}},  // must carry all
      {{}, {}, 1, 1000, V{u"A", u"B", u"C", u"D"}},
      {{fkPersistent}, {}, 2, 1001, V{u"B", u"E"}},
  };
  for (const Case& c : cases) {
    TZtStructureCloneRecord filter;
    filter.IncludedKinds = c.included;
    filter.ExcludedKinds = c.excluded;
    filter.FldCodes = {c.from, c.to};
    IPtr<IZtFieldsStructure> clone = s->Clone(filter);
    EXPECT_EQ(NamesOf(clone.get()), c.expected) << c.from << ".." << c.to;
    EXPECT_TRUE(clone->GetCloned());
    EXPECT_EQ(clone->GetClsid(), ZRLGuid::Pack(kLinkClass));
    IPtr<IZtKeysStructure> keys = IntfCast<IZtKeysStructure>(clone);
    EXPECT_EQ(keys->GetCount(), 0);  // a clone has no keys
  }
  EXPECT_FALSE(s->GetCloned());
  // Each distinct filter left a clone in the cache; let them go before the structure does.
  s->ReleaseClones();
}

TEST(Structures, ManagerStructureCachesOneClonePerFilter) {
  auto s = NewManagerStructure();
  TZtStructureCloneRecord persistent;
  persistent.IncludedKinds = {fkPersistent};
  IPtr<IZtFieldsStructure> a = s->Clone(persistent);
  // A separate record with equal contents: the cache goes by the filter's value, not by the
  // object.
  TZtStructureCloneRecord same;
  same.IncludedKinds = {fkPersistent};
  EXPECT_EQ(a.get(), s->Clone(same).get());
  EXPECT_NE(a.get(), s->Clone(s->EmptyFilter()).get());
  // The clone's records are the source's.
  EXPECT_EQ(a->GetDesc(0), static_cast<IZtFieldsStructure*>(s.get())->GetDesc(0));
  // A plain structure makes a new clone every time.
  auto plain = NewStructure();
  EXPECT_NE(plain->Clone(same).get(), plain->Clone(same).get());

  // Two different filters with the same hash get their own clones: byte 15
  // = 4 hashes as byte 14 = 1 (rotated left by 2).
  TZtStructureCloneRecord wide, narrow;
  // The upper limit occupies bytes 12 to 15, lowest byte first, so 0x04000000 puts 4 in byte 15
  // and 0x00010000 puts 1 in byte 14.
  wide.FldCodes = {0, 0x04000000};
  narrow.FldCodes = {0, 0x00010000};
  ASSERT_EQ(TZtManagerStructure::FilterHash(wide), TZtManagerStructure::FilterHash(narrow));
  EXPECT_EQ(TZtManagerStructure::FilterHash(wide), u"4");
  IPtr<IZtFieldsStructure> w = s->Clone(wide);
  IPtr<IZtFieldsStructure> n = s->Clone(narrow);
  // Both ranges start at code 0. The wide limit is above 70000, the narrow one is 65536, so only
  // the narrow clone loses F.
  EXPECT_EQ(w->GetCount(), 6);
  EXPECT_EQ(n->GetCount(), 5);  // without code 70000
  EXPECT_EQ(w.get(), s->Clone(wide).get());
  EXPECT_EQ(n.get(), s->Clone(narrow).get());

  // Clear drops the cache; clones still held keep their records.
  PZtBusinessFieldDescRecord first = a->GetDesc(0);
  s->Clear();
  EXPECT_TRUE(static_cast<IZtFieldsStructure*>(s.get())->IsEmpty());
  EXPECT_EQ(first->Name, u"A");
  EXPECT_EQ(a->GetCount(), 3);
  // The old clone is still held, so a new one cannot land on its address and the comparison shows
  // that the cache was emptied.
  EXPECT_NE(a.get(), s->Clone(same).get());
  s->ReleaseClones();
}

TEST(Structures, FilterHashIsTheRotatingXorOfTheBytes) {
  TZtStructureCloneRecord f;
  EXPECT_EQ(TZtManagerStructure::FilterHash(f), u"0");
  f.IncludedKinds = {fkPersistent};  // byte 0 = 1, rotated 15 times by 2 bits
  EXPECT_EQ(TZtManagerStructure::FilterHash(f), u"1073741824");
  f.Clear();
  f.FldCodes.ToCode = -1;  // bytes 12..15 all 0xFF
  // Starting from 0, each step rotates by 2 and xors 0xFF: 0xFF, 0x303, 0xCF3, 0x3333.
  EXPECT_EQ(TZtManagerStructure::FilterHash(f), u"13107");  // 0x3333
}

// --- the manager

class TCountingManager : public TZtStructureManager {
 public:
  // Counts real creations, not requests. It is atomic because requests come from several threads
  // in the last test.
  std::atomic<int> Created{0};

 protected:
  IPtr<IInterface> CreateStructure(const String& packedClsid) override {
    ++Created;
    // Widen the window in which a second creation could slip in.
    std::this_thread::yield();
    return TZtStructureManager::CreateStructure(packedClsid);
  }
};

TEST(StructureManager, CreatesOnceAndKeepsUntilRemoved) {
  // The raw pointer is kept only to read Created; manager owns the object, so raw is good as long
  // as manager lives.
  auto* raw = NewObject<TCountingManager>();
  IPtr<IZtStructureManager> manager(static_cast<IZtStructureManager*>(raw));
  // Clearing and removing are offered by a second interface of the same object.
  IPtr<IZtStructureManagerService> service = IntfCast<IZtStructureManagerService>(manager);

  IPtr<IZtBOFieldsStructure> found;
  // The Try form only looks: nothing is created and found stays null.
  EXPECT_FALSE(manager->TryGetStructureAs<IZtBOFieldsStructure>(kLinkClass, found));
  EXPECT_FALSE(found);

  auto def = manager->GetStructureAs<IZtStructureDefinition>(kLinkClass);
  def->RegisterField(Field(1, u"A"));
  auto fields = manager->GetStructureAs<IZtBOFieldsStructure>(ZRLGuid::Pack(kLinkClass));
  EXPECT_TRUE(fields->HasField(1));
  EXPECT_EQ(fields->GetClsid(), ZRLGuid::Pack(kLinkClass));
  EXPECT_TRUE(manager->TryGetStructureAs<IZtBOFieldsStructure>(kLinkClass, found));
  EXPECT_EQ(found.get(), fields.get());
  EXPECT_EQ(raw->Created, 1);

  // Clear keeps the class registered, empty.
  TZtStructureCloneRecord filter;
  IPtr<IZtFieldsStructure> clone = fields->Clone(filter);
  service->ClearStructure(kLinkClass);
  EXPECT_TRUE(fields->IsEmpty());
  EXPECT_EQ(manager->GetStructureAs<IZtBOFieldsStructure>(kLinkClass).get(), fields.get());
  EXPECT_EQ(clone->GetDesc(0)->Name, u"A");  // a held clone keeps its records
  EXPECT_EQ(raw->Created, 1);

  // Remove forgets it: the next request creates a new one.
  service->RemoveStructure(kLinkClass);
  EXPECT_FALSE(manager->TryGetStructureAs<IZtBOFieldsStructure>(kLinkClass, found));
  // The removed structure is still held by fields, so the new one must have another address.
  EXPECT_NE(manager->GetStructureAs<IZtBOFieldsStructure>(kLinkClass).get(), fields.get());
  EXPECT_EQ(raw->Created, 2);
  service->RemoveStructure(ZRLGuid::CreateNew());  // unknown: nothing
}

TEST(StructureManager, NewAndNullStructures) {
  IPtr<IZtStructureManager> manager(
      static_cast<IZtStructureManager*>(NewObject<TZtStructureManager>()));
  auto a = manager->NewStructureAs<IZtStructureDefinition>();
  a->RegisterField(Field(1000, u"U_NOTE"));  // stand-alone: no prefix check
  EXPECT_NE(a.get(), manager->NewStructureAs<IZtStructureDefinition>().get());

  auto null1 = manager->NullStructureAs<IZtFieldsStructure>();
  auto null2 = manager->NullStructureAs<IZtFieldsStructure>();
  EXPECT_EQ(null1.get(), null2.get());
  EXPECT_EQ(null1->GetClsid(), ZRLGuid::NullPacked());
  IPtr<IZtFieldsStructure> unregistered;
  // Asking for the null structure does not register the null class id.
  EXPECT_FALSE(manager->TryGetStructureAs<IZtFieldsStructure>(TGUID{}, unregistered));
  // A cached clone of the null structure does not keep it alive past the
  // manager (the leak checker of the sanitizer build would see it).
  null1->Clone(null1->EmptyFilter());

  // Both getters check the requested interface and assert when the structure lacks it.
  EXPECT_THROW(manager->NewStructureAs<INotAStructure>(), EAssertionFailed);
  EXPECT_THROW(manager->GetStructureAs<INotAStructure>(kLinkClass), EAssertionFailed);
}

TEST(StructureManager, SixteenThreadsGetOneStructureAndOneClone) {
  auto* raw = NewObject<TCountingManager>();
  IPtr<IZtStructureManager> manager(static_cast<IZtStructureManager*>(raw));
  constexpr int kThreads = 16;
  // A fresh class id per round repeats the race for the first creation twenty times.
  for (int round = 0; round < 20; ++round) {
    const TGUID clsid = ZRLGuid::CreateNew();
    // Holds the threads back until all sixteen have arrived, so that their requests overlap.
    std::latch start(kThreads);
    // Each thread writes only its own slot and the slots are read after the joins, so no lock is
    // needed. The raw pointers stay valid because the manager keeps each structure.
    std::vector<IZtBOFieldsStructure*> structures(kThreads);
    std::vector<IZtFieldsStructure*> clones(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        start.arrive_and_wait();
        auto s = manager->GetStructureAs<IZtBOFieldsStructure>(clsid);
        structures[t] = s.get();
        TZtStructureCloneRecord filter;
        filter.IncludedKinds = {fkPersistent};
        clones[t] = s->Clone(filter).get();  // the cache keeps it alive
      });
    for (auto& thread : threads) thread.join();
    for (int t = 1; t < kThreads; ++t) {
      EXPECT_EQ(structures[t], structures[0]);
      EXPECT_EQ(clones[t], clones[0]);
    }
  }
  // One creation per round: 320 requests for 20 class ids.
  EXPECT_EQ(raw->Created, 20);
}

}  // namespace
