/*
 * Tests the reference-counted lists, string-keyed maps and boxed values, both in memory and after
 * a trip through their stored form. Most storage checks save an object into a data tree, write the
 * tree to a stream, read it into a fresh tree and let the marshaller rebuild the object from its
 * ClassID attribute; others build the tree by hand to fix which shapes are accepted on loading.
 * Reference counts are read from outside to show when a container takes, hands over or drops a
 * reference. Error texts are compared literally, so changing a message means changing the tests
 * with it.
 */
#include "base/lib/Core/uContainers.h"

#include <gtest/gtest.h>

#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlUnicode.h"

namespace {

using namespace zt;

// Gives the message of the list error that f raises, or "(none)" when it raises nothing. Other
// exception types are not caught and fail the test.
String ListError(const std::function<void()>& f) {
  try {
    f();
  } catch (const EZtList& e) {
    return e.Message();
  }
  return u"(none)";
}

// Copies the list into a vector so that one comparison covers length, order and values, and a
// failure prints the whole content.
std::vector<Integer> Items(IZtIntegerList* l) {
  std::vector<Integer> v;
  for (Integer i = 0; i < l->GetCount(); ++i) v.push_back(l->GetItem(i));
  return v;
}

std::vector<String> Items(IZtStringList* l) {
  std::vector<String> v;
  for (Integer i = 0; i < l->GetCount(); ++i) v.push_back(l->GetItem(i));
  return v;
}

// Stores the object in a new tree, sends the tree through its stream form
// and loads it back through the marshaller.
IPtr<IZtSerializable> RoundTrip(IZtSerializable* object, IPtr<IZtDataTreeNode>* treeOut = nullptr) {
  IPtr<IZtDataTreeNode> tree = ZtNewBinaryDataTree();
  ZtMarshal->Save(tree.get(), u"O", object);
  TBytesStream stream;
  tree->SaveToStream(&stream);
  // Saving leaves the position at the end of the stream; without going back to 0 the load would
  // find nothing to read.
  stream.SetPosition(0);
  IPtr<IZtDataTreeNode> back = ZtNewBinaryDataTree();
  back->LoadFromStream(&stream);
  // The caller gets the tree that was read back, not the one first saved, so checks on it see what
  // survived the stream.
  if (treeOut) *treeOut = back;
  return ZtMarshal->Load(back.get(), u"O");
}

template <class I>
IPtr<I> As(const IPtr<IZtSerializable>& o) {
  IPtr<I> out;
  // EXPECT is used because ASSERT cannot appear in a function that returns a value. After a
  // failure the caller receives an empty pointer.
  EXPECT_TRUE(o && Supports<I>(static_cast<IInterface*>(o.get()), out));
  return out;
}

// ---------------------------------------------------------------------------
// Value lists

TEST(ZtIntegerList, SortedAddsFollowTheDuplicatesRule) {
  IPtr<IZtIntegerList> l = TZtIntegerList::New({3, 1});
  l->SetSorted(true);
  EXPECT_EQ(Items(l.get()), (std::vector<Integer>{1, 3}));
  l->SetDuplicates(dupIgnore);
  // Under dupIgnore the second Add stores nothing and returns the index of the entry already
  // there: 2 in {1, 3, 5}.
  const Integer first = l->Add(5);
  EXPECT_EQ(l->Add(5), first);
  EXPECT_EQ(l->GetCount(), 3);
  l->SetDuplicates(dupError);
  // The message shows the value as eight hexadecimal digits, so 255 below appears as 000000FF.
  EXPECT_EQ(ListError([&] { l->Add(5); }), u"Zoznam už obsahuje hodnotu 00000005");
  l->Add(255);
  EXPECT_EQ(ListError([&] { l->Add(255); }), u"Zoznam už obsahuje hodnotu 000000FF");
  l->SetDuplicates(dupAccept);
  l->Add(3);
  EXPECT_EQ(Items(l.get()), (std::vector<Integer>{1, 3, 3, 5, 255}));
  // A position chosen by the caller could break the order, so a sorted list refuses both Insert
  // and SetItem, with the same message.
  EXPECT_EQ(ListError([&] { l->Insert(0, 0); }), u"Nie je možné vkladať do zoradeného zoznamu.");
  EXPECT_EQ(ListError([&] { l->SetItem(0, 0); }), u"Nie je možné vkladať do zoradeného zoznamu.");
  EXPECT_EQ(l->IndexOf(255), 4);
  EXPECT_EQ(l->IndexOf(4), -1);
  // The argument is a value, not a position: the entry 1 at index 0 goes and 3 moves to the front.
  l->RemoveValue(1);
  EXPECT_EQ(l->GetItem(0), 3);

  // A comparison by subtraction would fail here: 2000000000 - (-2000000000) is 4000000000, which
  // wraps to a negative number in 32 bits and would make the larger value look smaller.
  IPtr<IZtIntegerList> big = TZtIntegerList::New({2000000000, -2000000000});
  big->SetSorted(true);
  EXPECT_EQ(Items(big.get()), (std::vector<Integer>{-2000000000, 2000000000}));
  big->SetSorted(false);
  big->Insert(7, 0);  // unsorted again: inserting is allowed, the order stays
  EXPECT_EQ(Items(big.get()), (std::vector<Integer>{7, -2000000000, 2000000000}));
}

// Orders larger values first. The items are integers packed into pointers, so they are unpacked
// before comparing; the first argument is not used.
Integer Descending(void*, void* a, void* b) {
  const Integer x = TZtIntegerList::FromItem(a), y = TZtIntegerList::FromItem(b);
  return x > y ? -1 : (x < y ? 1 : 0);
}

TEST(ZtPointerList, FindFirstAndLastAndReplaceableComparison) {
  IPtr<IZtPointerList> l = TZtPointerList::New();
  for (Integer v : {1, 2, 2, 2, 3}) l->Add(TZtIntegerList::ToItem(v));
  l->SetSorted(true);
  Integer index = 99;
  // Rows: value, FindFirst (found, index), FindLast (found, index).
  struct Row {
    Integer value;
    bool firstFound;
    Integer first;
    bool lastFound;
    Integer last;
  };
  // In the sorted list 1, 2, 2, 2, 3 a value that is present gives the two ends of its run, 1 and
  // 3 for the value 2. For a missing value FindFirst gives the position where it would be inserted
  // and FindLast the one before it: 5 and 4 for the value 4, 0 and -1 for the value 0. A caller
  // must therefore look at the result before using the index.
  for (const Row& r : {Row{2, true, 1, true, 3}, Row{0, false, 0, false, -1}, Row{4, false, 5, false, 4},
                       Row{1, true, 0, true, 0}}) {
    SCOPED_TRACE(r.value);
    EXPECT_EQ(l->FindFirst(TZtIntegerList::ToItem(r.value), index, nullptr), r.firstFound);
    EXPECT_EQ(index, r.first);
    EXPECT_EQ(l->FindLast(TZtIntegerList::ToItem(r.value), index, nullptr), r.lastFound);
    EXPECT_EQ(index, r.last);
  }
  EXPECT_TRUE(l->Exist(TZtIntegerList::ToItem(3), nullptr));

  // Unsorted: a scan, and a missing value leaves the index alone.
  l->SetSorted(false);
  index = 77;
  EXPECT_FALSE(l->FindFirst(TZtIntegerList::ToItem(9), index, nullptr));
  EXPECT_EQ(index, 77);
  EXPECT_TRUE(l->FindLast(TZtIntegerList::ToItem(2), index, nullptr));
  // The scan for the last match passes the entries at 1 and 2 and settles on 3.
  EXPECT_EQ(index, 3);

  IPtr<IZtPointerList> d = TZtPointerList::New();
  for (Integer v : {1, 3, 2}) d->Add(TZtIntegerList::ToItem(v));
  // The comparison is in place before sorting is switched on, so the sort follows it; the default
  // order would give 1, 2, 3.
  d->SetCompareValues(TZtCompareValuesProcObject(nullptr, &Descending));
  d->SetSorted(true);
  std::vector<Integer> got;
  for (Integer i = 0; i < d->GetCount(); ++i) got.push_back(TZtIntegerList::FromItem(d->GetItem(i)));
  EXPECT_EQ(got, (std::vector<Integer>{3, 2, 1}));
  EXPECT_EQ(d->IndexOf(TZtIntegerList::ToItem(1)), 2);
}

TEST(ZtIntegerList, JoinAndSetOperations) {
  IPtr<IZtIntegerList> a = TZtIntegerList::New({1, 2, 2, 3});
  IPtr<IZtIntegerList> b = TZtIntegerList::New({2, 4});
  // Prefix and suffix go around each item and the separator stands between items only. The empty
  // list below therefore gives an empty text.
  EXPECT_EQ(a->Join(u", ", u"<", u">"), u"<1>, <2>, <2>, <3>");
  EXPECT_EQ(TZtIntegerList::New()->Join(u",", u"", u""), u"");
  // Complement drops both 2s because b holds that value once; counts are not subtracted. A null
  // argument acts as an empty list, which leaves everything in Complement and nothing in
  // Intersection.
  EXPECT_EQ(Items(a->Complement(b.get()).get()), (std::vector<Integer>{1, 3}));
  EXPECT_EQ(Items(a->Complement(nullptr).get()), (std::vector<Integer>{1, 2, 2, 3}));
  EXPECT_EQ(Items(a->Intersection(b.get()).get()), (std::vector<Integer>{2, 2}));
  EXPECT_EQ(Items(a->Intersection(nullptr).get()), (std::vector<Integer>{}));
  // The left list is kept whole, repeats included, and only values it lacks are appended: 2 is
  // skipped, 4 is added.
  EXPECT_EQ(Items(a->Union(b.get()).get()), (std::vector<Integer>{1, 2, 2, 3, 4}));
}

TEST(ZtLists, ValueListsRoundTripAndCompare) {
  IPtr<IZtIntegerList> l = TZtIntegerList::New({5, -1, 70000});
  l->SetDuplicates(dupError);
  IPtr<IZtDataTreeNode> tree;
  const IPtr<IZtSerializable> back = RoundTrip(l.get(), &tree);
  const IPtr<IZtIntegerList> copy = As<IZtIntegerList>(back);
  EXPECT_EQ(Items(copy.get()), (std::vector<Integer>{5, -1, 70000}));
  // The duplicates rule is not part of the stored form, so dupError comes back as the default.
  // SameAs still holds below, which means it does not compare that setting.
  EXPECT_EQ(copy->GetDuplicates(), dupAccept);
  EXPECT_TRUE(l->SameAs(copy.get()));
  EXPECT_EQ(tree->GetChild(u"O")->ReadStringAttribute(u"ClassID", u""), u"IntegerList");
  EXPECT_EQ(tree->GetChild(u"O")->FirstChild()->Name(), u"Item");
  copy->Add(1);
  EXPECT_FALSE(l->SameAs(copy.get()));

  IPtr<IZtPointerList> p = TZtPointerList::New();
  // The number 0x1234 points at no object. It has to travel as a plain number, without being
  // followed.
  p->Add(TZtIntegerList::ToItem(0x1234));
  const IPtr<IZtPointerList> pc = As<IZtPointerList>(RoundTrip(p.get()));
  EXPECT_EQ(pc->GetItem(0), TZtIntegerList::ToItem(0x1234));
  EXPECT_TRUE(p->SameAs(pc.get()));
  EXPECT_FALSE(p->SameAs(l.get()));  // other class identifier

  // Loading a tree whose ClassID is IntegerList gives an integer list.
  IPtr<IZtDataTreeNode> t = ZtNewBinaryDataTree();
  t->WriteStringAttribute(u"ClassID", u"IntegerList", u"");
  // The name of a child does not matter when loading, and its text "12" is converted to the
  // integer 12.
  t->AddChild(u"whatever")->SetAsString(u"12");
  t->AddChild(u"Item")->SetAsInteger(13);
  EXPECT_EQ(Items(As<IZtIntegerList>(ZtMarshal->Load(t.get())).get()), (std::vector<Integer>{12, 13}));
}

// An object that counts its references from outside.
class TCounted : public TInterfacedObject {
 public:
  Integer Count() { return RefCount(); }
};

TEST(ZtInterfaceList, HoldsOneReferencePerItemAndCannotBeStored) {
  IPtr<IInterface> a(NewObject<TCounted>());
  IPtr<IInterface> b(NewObject<TCounted>());
  // Takes the pointer by reference so that measuring does not add a reference to the count.
  auto refs = [](const IPtr<IInterface>& i) { return dynamic_cast<TCounted*>(i.get())->Count(); };
  {
    IPtr<IZtInterfaceList> l = TZtInterfaceList::New();
    EXPECT_FALSE(As<IZtInterfaceList>(RoundTrip(l.get()))->GetCount());  // empty: stored fine
    l->Add(a.get());
    l->Add(a.get());
    // One reference is held by the variable a and one by each of the two entries, giving 3.
    EXPECT_EQ(refs(a), 3);
    // Replacing an entry releases the old object and takes the new one: a falls from 3 to 2, b
    // rises from 1 to 2.
    l->SetItem(1, b.get());
    EXPECT_EQ(refs(a), 2);
    EXPECT_EQ(refs(b), 2);
    IPtr<IInterface> removed = l->Remove(1);
    EXPECT_EQ(refs(b), 2);  // the list's reference went to the caller
    removed = nullptr;
    EXPECT_EQ(refs(b), 1);
    EXPECT_EQ(l->IndexOf(a.get()), 0);
    EXPECT_EQ(ListError([&] { RoundTrip(l.get()); }), u"Interface objekt nepodporuje serializáciu");
    l->Add(b.get());
    l->Clear();
    EXPECT_EQ(refs(a), 1);
    EXPECT_EQ(refs(b), 1);
    // Leaves an entry in the list on purpose, so that the end of the block has a reference to
    // release.
    l->Add(a.get());
  }
  EXPECT_EQ(refs(a), 1);  // freed with the list

  IPtr<IZtDataTreeNode> t = ZtNewBinaryDataTree();
  t->WriteStringAttribute(u"ClassID", u"InterfaceList", u"");
  // One child is enough to make loading fail, even without content, whereas the empty list above
  // loads.
  t->AddChild(u"Item");
  EXPECT_EQ(ListError([&] { ZtMarshal->Load(t.get()); }), u"Interface objekt nepodporuje deserializáciu");
}

// ---------------------------------------------------------------------------
// String and GUID lists

TEST(ZtStringList, SplitJoinAndText) {
  IPtr<IZtStringList> l = TZtStringList::New();
  // The pieces are " a ", " ", "b" and an empty one after the last comma. They are trimmed, the
  // blank one in the middle stays as an empty item and the empty one at the end is dropped.
  l->Split(u",", u" a , ,b,");
  EXPECT_EQ(Items(l.get()), (std::vector<String>{u"a", u"", u"b"}));
  IPtr<IZtStringList> j = TZtStringList::New({u" a ", u"", u"b"});
  // Joining strings trims the items and leaves out empty ones, so three items give two bracketed
  // parts.
  EXPECT_EQ(j->Join(u", ", u"[", u"]"), u"[a], [b]");
  IPtr<IZtStringList> t = TZtStringList::New({u" x ", u"", u"y"});
  // The text form also trims and skips the empty item, and ends without a line break. In the other
  // direction, a closing line break does not produce an empty last item.
  EXPECT_EQ(t->GetTextStr(), u"x\r\ny");
  t->SetTextStr(u"p\r\nq\r\n");
  EXPECT_EQ(Items(t.get()), (std::vector<String>{u"p", u"q"}));
  // A text of blanks gives no items at all, not one empty item, and the earlier items are
  // replaced.
  l->Split(u",", u"   ");
  EXPECT_EQ(l->GetCount(), 0);
  l->Split(u"", u"a,b");  // an empty separator cannot split
  EXPECT_EQ(Items(l.get()), (std::vector<String>{u"a,b"}));
}

TEST(ZtStringList, SetOperationsAndCopies) {
  IPtr<IZtStringList> a = TZtStringList::New({u"a", u"A"});
  IPtr<IZtStringList> b = TZtStringList::New({u"a", u"b"});
  // Comparison ignores case by default, so the "a" of b already counts as present and just "b" is
  // appended. The "a" and "A" within the left list are not merged.
  EXPECT_EQ(Items(a->Union(b.get()).get()), (std::vector<String>{u"a", u"A", u"b"}));
  EXPECT_EQ(Items(a->Complement(b.get()).get()), (std::vector<String>{}));
  EXPECT_EQ(Items(b->Complement(a.get()).get()), (std::vector<String>{u"b"}));
  EXPECT_EQ(Items(a->Intersection(b.get()).get()), (std::vector<String>{u"a", u"A"}));
  // MergeWith applies the union rule to the list itself. CopyFrom appends without looking for
  // duplicates: 3 + 2 = 5.
  a->MergeWith(b.get());
  EXPECT_EQ(Items(a.get()), (std::vector<String>{u"a", u"A", u"b"}));
  a->CopyFrom(b.get());
  EXPECT_EQ(a->GetCount(), 5);
  // Copying a list onto itself doubles it, 5 to 10. A loop that reread the growing count would
  // never end.
  a->CopyFrom(a.get());
  EXPECT_EQ(a->GetCount(), 10);

  IPtr<IZtStringList> c = TZtStringList::New({u"a", u"A", u"b"});
  // With case respected, "A" is found at its own index 1 and not at the "a" before it, and "B" is
  // missing although "b" is there.
  c->SetCaseSensitive(true);
  EXPECT_EQ(c->IndexOf(u"A"), 1);
  EXPECT_EQ(c->IndexOf(u"B"), -1);
  c->RemoveValue(u"A");
  EXPECT_EQ(Items(c.get()), (std::vector<String>{u"a", u"b"}));
  EXPECT_EQ(c->Remove(1), u"b");
}

TEST(ZtLists, StringAndGuidListsRoundTripButAreNeverSame) {
  IPtr<IZtStringList> s = TZtStringList::New({u"Ťava", u"", u"x"});
  const IPtr<IZtStringList> sc = As<IZtStringList>(RoundTrip(s.get()));
  EXPECT_EQ(Items(sc.get()), (std::vector<String>{u"Ťava", u"", u"x"}));
  // The items are equal, as just checked, and SameAs still says no. Equality of string lists has
  // to be tested item by item.
  EXPECT_FALSE(s->SameAs(sc.get()));

  const TGUID g1 = TGUID::Parse("{63E5D01C-A3E4-4B12-954C-E9F9FFA6AB25}");
  const TGUID g2 = TGUID::Parse("{848EAD6C-23F0-42F7-BBEF-32067C09DA01}");
  IPtr<IZtGUIDList> g = TZtGUIDList::New();
  g->Add(g1);
  g->Add(g2);
  EXPECT_EQ(g->GetItem(0), g1);
  EXPECT_EQ(g->IndexOf(g2), 1);
  IPtr<IZtDataTreeNode> tree;
  const IPtr<IZtGUIDList> gc = As<IZtGUIDList>(RoundTrip(g.get(), &tree));
  EXPECT_EQ(gc->GetItem(1), g2);
  // The stored text of a GUID has 26 characters, shorter than the 38 of the braced form.
  EXPECT_EQ(tree->GetChild(u"O")->FirstChild()->AsString().size(), 26u);
  gc->RemoveValue(g1);
  EXPECT_EQ(gc->Remove(0), g2);
  EXPECT_EQ(gc->GetCount(), 0);
}

// ---------------------------------------------------------------------------
// Maps

TEST(ZtMaps, KeysIgnoreCaseAndUnsortedMapsTakeEqualKeys) {
  IPtr<IZtPointerMap> m = TZtPointerMap::New();
  m->Add(u"a", TZtIntegerList::ToItem(1));
  // SetItem finds the entry "a" in spite of the case and overwrites its value, so the count stays
  // 1. Add on an unsorted map does not look for the key and makes a second entry.
  m->SetItem(u"A", TZtIntegerList::ToItem(2));
  EXPECT_EQ(m->GetCount(), 1);
  EXPECT_EQ(m->GetItem(u"a"), TZtIntegerList::ToItem(2));
  m->Add(u"A", TZtIntegerList::ToItem(3));
  EXPECT_EQ(m->GetCount(), 2);
  // Null is the answer for a missing key, but null may also be a stored value, as further down.
  // The result alone does not tell the two apart.
  EXPECT_EQ(m->Remove(u"missing"), nullptr);
  EXPECT_EQ(m->GetCount(), 2);
  // Which of two equal keys the hashed search finds is the list's business;
  // the value removed is that entry's.
  const Integer found = m->IndexOfKey(u"a");
  void* const value = m->GetItemAt(found);
  EXPECT_EQ(m->Remove(u"A"), value);
  EXPECT_EQ(m->GetCount(), 1);
  // Whichever entry was removed first, the other is left: 3 if the value was 2, otherwise 2.
  EXPECT_EQ(m->RemoveAt(0), value == TZtIntegerList::ToItem(2) ? TZtIntegerList::ToItem(3)
                                                                   : TZtIntegerList::ToItem(2));
  m->Add(u"A", nullptr);
  m->Add(u"b", nullptr);
  m->SetSorted(true);
  m->Add(u"B", TZtIntegerList::ToItem(9));  // a sorted map ignores a key it has
  EXPECT_EQ(m->GetCount(), 2);
  IPtr<IZtStringList> keys = m->GetAllKeys();
  EXPECT_EQ(Items(keys.get()), (std::vector<String>{u"A", u"b"}));
}

TEST(ZtMaps, InterfaceMapsCountReferences) {
  IPtr<IInterface> a(NewObject<TCounted>());
  IPtr<IInterface> b(NewObject<TCounted>());
  auto refs = [](const IPtr<IInterface>& i) { return dynamic_cast<TCounted*>(i.get())->Count(); };
  IPtr<IZtInterfaceMap> m = TZtInterfaceMap::New();
  m->Add(u"k", a.get());
  m->SetItem(u"K", b.get());
  // SetItem under "K" replaced the entry "k" and released a, so just the local variable holds it
  // now.
  EXPECT_EQ(refs(a), 1);
  EXPECT_EQ(refs(b), 2);
  EXPECT_EQ(m->GetItem(u"k").get(), b.get());
  m->Add(u"x", a.get());
  EXPECT_EQ(ListError([&] { RoundTrip(dynamic_cast<IZtSerializable*>(m.get())); }),
            u"Interface objekt nepodporuje serializáciu");
  m->Clear();
  EXPECT_EQ(refs(a), 1);
  EXPECT_EQ(refs(b), 1);
  EXPECT_EQ(m->Remove(u"k"), nullptr);
}

TEST(ZtMaps, PointerAndSerializableMapsRoundTripInTheSavedForm) {
  IPtr<IZtPointerMap> p = TZtPointerMap::New();
  p->Add(u"one", TZtIntegerList::ToItem(1));
  p->Add(u"two", TZtIntegerList::ToItem(2));
  IPtr<IZtDataTreeNode> tree;
  const IPtr<IZtPointerMap> pc = As<IZtPointerMap>(RoundTrip(dynamic_cast<IZtSerializable*>(p.get()), &tree));
  ASSERT_EQ(pc->GetCount(), 2);
  EXPECT_EQ(pc->GetKey(1), u"two");
  EXPECT_EQ(pc->GetItemAt(1), TZtIntegerList::ToItem(2));
  // The saved form: Key, Value, Key, Value directly under the map's node.
  std::string names;
  for (auto c = tree->GetChild(u"O")->FirstChild(); c; c = c->Next()) names += StringToUtf8(c->Name()) + " ";
  EXPECT_EQ(names, "Key Value Key Value ");

  IPtr<TZtSerializableMap> s(NewObject<TZtSerializableMap>());
  // The temporary list ends with this statement, so the map must hold a reference of its own for
  // the later save.
  s->Add(u"list", TZtIntegerList::New({4, 5}).get());
  // A null value keeps its key: the loaded map has three entries, and this one gives null again.
  s->Add(u"nil", nullptr);
  s->Add(u"flag", TZtBoolean::New(true).get());
  const IPtr<IZtSerializableMap> sc = As<IZtSerializableMap>(RoundTrip(s.get()));
  ASSERT_EQ(sc->GetCount(), 3);
  EXPECT_EQ(Items(As<IZtIntegerList>(sc->GetItem(u"LIST")).get()), (std::vector<Integer>{4, 5}));
  EXPECT_FALSE(sc->GetItem(u"nil"));
  EXPECT_TRUE(As<IZtBoolean>(sc->GetItem(u"flag"))->GetValue());
}

TEST(ZtMaps, TheOneChildPerEntryFormLoadsToo) {
  IPtr<IZtDataTreeNode> t = ZtNewBinaryDataTree();
  t->WriteStringAttribute(u"ClassID", u"SerializableMap", u"");
  // In this form the entry's own name is free; its Key and Value children carry the content, and a
  // serialized value sits under an "Object" child of Value.
  IPtr<IZtDataTreeNode> e = t->AddChild(u"Entry");
  e->AddChild(u"Key")->SetAsString(u"k");
  ZtMarshal->Save(e->AddChild(u"Value").get(), u"Object", TZtString::New(u"v").get());
  // A "Key" child that holds a "Key" of its own is an entry, not a key.
  IPtr<IZtDataTreeNode> odd = t->AddChild(u"Key");
  odd->AddChild(u"Key")->SetAsString(u"k2");
  ZtMarshal->Save(odd->AddChild(u"Value").get(), u"Object", TZtInteger::New(7).get());
  const IPtr<IZtSerializableMap> m = As<IZtSerializableMap>(ZtMarshal->Load(t.get()));
  ASSERT_EQ(m->GetCount(), 2);
  EXPECT_EQ(As<IZtString>(m->GetItem(u"k"))->GetValue(), u"v");
  EXPECT_EQ(As<IZtInteger>(m->GetItem(u"k2"))->GetValue(), 7);

  IPtr<IZtDataTreeNode> pm = ZtNewBinaryDataTree();
  pm->WriteStringAttribute(u"ClassID", u"PointerMap", u"");
  IPtr<IZtDataTreeNode> pe = pm->AddChild(u"E");
  pe->AddChild(u"Key")->SetAsString(u"x");
  pe->AddChild(u"Value")->SetAsInteger(3);
  pm->AddChild(u"Key")->SetAsString(u"lonely");  // a key without value: 0
  const IPtr<IZtPointerMap> p = As<IZtPointerMap>(ZtMarshal->Load(pm.get()));
  ASSERT_EQ(p->GetCount(), 2);
  EXPECT_EQ(p->GetItem(u"x"), TZtIntegerList::ToItem(3));
  EXPECT_EQ(p->GetItem(u"lonely"), nullptr);
}

// ---------------------------------------------------------------------------
// Boxed values

TEST(ZtBoxedValues, ComeBackEqualAndNewOrNilSkipsDefaults) {
  EXPECT_EQ(As<IZtInteger>(RoundTrip(TZtInteger::New(-7).get()))->GetValue(), -7);
  // The value 2^50 does not fit into 32 bits, so a loss of the upper half anywhere on the way
  // would show.
  EXPECT_EQ(As<IZtInt64>(RoundTrip(TZtInt64::New(Int64(1) << 50).get()))->GetValue(), Int64(1) << 50);
  EXPECT_EQ(As<IZtString>(RoundTrip(TZtString::New(u"Ťava").get()))->GetValue(), u"Ťava");
  IPtr<IZtDataTreeNode> tree;
  EXPECT_TRUE(As<IZtBoolean>(RoundTrip(TZtBoolean::New(true).get(), &tree))->GetValue());
  const IPtr<IZtDataTreeNode> node = tree->GetChild(u"O");
  EXPECT_EQ(node->ReadStringAttribute(u"ClassID", u""), u"Boolean");
  // A boxed value is written on the object's own node in its native type, here as a boolean and
  // not as text, and needs no child nodes.
  EXPECT_EQ(dynamic_cast<TZtBinaryDataTreeNode*>(node.get())->Rec()->Value.DataType(), bdtBoolean);
  EXPECT_FALSE(node->FirstChild());

  // NewOrNil gives no object when the value equals the default passed as second argument. For
  // strings that comparison respects case: "a" against "A" yields an object.
  EXPECT_FALSE(TZtInteger::NewOrNil(0, 0));
  EXPECT_EQ(TZtInteger::NewOrNil(1, 0)->GetValue(), 1);
  EXPECT_FALSE(TZtBoolean::NewOrNil(true, true));
  EXPECT_FALSE(TZtString::NewOrNil(u"a", u"a"));
  EXPECT_EQ(TZtString::NewOrNil(u"a", u"A")->GetValue(), u"a");
  IPtr<IZtInteger> cleared(NewObject<TZtInteger>());
  EXPECT_EQ(cleared->GetValue(), 0);
}

TEST(ZtContainers, EveryContainerClassIsRegistered) {
  // A new container class needs its identifier here too. The identifier that creates an object
  // must be the one it reports, since that text is saved as ClassID and looked up again on
  // loading.
  for (const char16_t* id : {u"StringList", u"GUIDList", u"PointerList", u"IntegerList", u"InterfaceList",
                             u"PointerMap", u"ClassMap", u"InterfaceMap", u"SerializableMap", u"Integer",
                             u"Int64", u"Boolean", u"String"}) {
    SCOPED_TRACE(StringToUtf8(id));
    const IPtr<IZtSerializable> o = ZtMarshal->CreateObject(id);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->ClassID(), id);
  }
}

}  // namespace
