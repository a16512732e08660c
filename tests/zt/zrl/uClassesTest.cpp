// The classic containers (the owning string list, the sorted interface
// list), the callback-driven quick sort and binary search, and the file
// stream's creation and open errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/ZrlScratch.h"
#include "zt/zrl/ZtClasses.h"
#include "zt/zrl/uClasses.h"

namespace {

using namespace zt;

// An object that counts its own destruction.
class TTracked : public TObject {
 public:
  explicit TTracked(Integer& freed) : fFreed(freed) {}
  ~TTracked() override { ++fFreed; }

 private:
  Integer& fFreed;
};

TEST(ZtObjectStringList, OwnsItsObjects) {
  Integer freed = 0;
  {
    TZtObjectStringList list;
    auto* a = new TTracked(freed);
    list.AddObject(u"a", a);
    list.AddObject(u"b", new TTracked(freed));
    list.AddObject(u"c", new TTracked(freed));
    list.PutObject(0, a);  // the same object again: kept
    EXPECT_EQ(freed, 0);
    EXPECT_EQ(list.GetObject(0), a);
    list.PutObject(0, new TTracked(freed));  // the old one goes
    EXPECT_EQ(freed, 1);
    list.Delete(1);  // with its object
    EXPECT_EQ(freed, 2);
    EXPECT_EQ(list.GetCount(), 2);
    list.AddObject(u"d", nullptr);  // no object: nothing to free later
  }
  EXPECT_EQ(freed, 4);  // the two left, freed with the list
}

TEST(ZtObjectStringList, ClearFreesEverythingAndTheDestructorRunsNoHandler) {
  struct Watcher : TObject {
    Integer Changes = 0;
    void Changed(TObject*) { ++Changes; }
  } watcher;
  Integer freed = 0;
  auto* list = new TZtObjectStringList;
  list->AddObject(u"a", new TTracked(freed));
  list->AddObject(u"b", new TTracked(freed));
  list->Clear();
  EXPECT_EQ(freed, 2);
  EXPECT_EQ(list->GetCount(), 0);
  list->AddObject(u"c", new TTracked(freed));
  list->SetOnChange(MethodOf<&Watcher::Changed>(&watcher));
  delete list;
  EXPECT_EQ(freed, 3);
  EXPECT_EQ(watcher.Changes, 0);
}

// An interface object with a name, for the sorted interface list.
struct INamed : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{6A0C2E51-0F61-4F0B-9C3B-6E2B0A9D8E11}");
  virtual String Name() = 0;
};
class TNamed : public TInterfacedObject, public virtual INamed {
 public:
  explicit TNamed(String name) : fName(std::move(name)) {}
  ZT_INTERFACE_TABLE(TInterfacedObject, INamed)
  String Name() override { return fName; }

 private:
  String fName;
};

IPtr<INamed> Named(const char16_t* name) { return IPtr<INamed>(NewObject<TNamed>(name)); }

String NameOf(const IPtr<IInterface>& intf) {
  return intf ? IntfCast<INamed>(intf.get())->Name() : String(u"nil");
}

TEST(ZtSortedInterfaceList, KeepsSlotsStableAcrossDeletions) {
  TZtSortedInterfaceList list;
  EXPECT_EQ(list.Add(u"charlie", Named(u"C").get()), 0);
  EXPECT_EQ(list.Add(u"alpha", Named(u"A").get()), 1);
  EXPECT_EQ(list.Add(u"bravo", Named(u"B").get()), 2);
  EXPECT_EQ(list.GetItem(0), u"alpha");  // sorted
  EXPECT_EQ(NameOf(list.GetObject(0)), u"A");
  EXPECT_EQ(list.GetObjectIndexOf(u"alpha"), 1);
  EXPECT_EQ(NameOf(list.FindObject(u"BRAVO")), u"B");  // case-insensitive
  EXPECT_EQ(NameOf(list.FindObjectByKey(2)), u"C");

  list.Delete(u"alpha");
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(NameOf(list.GetObjectByObjectIndex(1)), u"nil");  // its slot emptied
  EXPECT_EQ(NameOf(list.GetObject(0)), u"B");
  EXPECT_EQ(NameOf(list.GetObject(1)), u"C");
  EXPECT_EQ(NameOf(list.FindObject(u"alpha")), u"nil");
  list.Delete(u"alpha");  // absent: nothing
  EXPECT_EQ(list.Count(), 2);

  Integer index = 7;
  EXPECT_TRUE(list.Find(u"charlie", index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(list.Find(u"zulu", index));
  EXPECT_EQ(index, -1);
  EXPECT_EQ(list.IndexOf(u"zulu"), -1);
  EXPECT_THROW(list.GetObjectIndexOf(u"zulu"), EStringListError);

  list.SetObject(1, Named(u"C2").get());
  EXPECT_EQ(NameOf(list.FindObject(u"charlie")), u"C2");
  EXPECT_EQ(NameOf(list.GetObjectByObjectIndex(0)), u"C2");
  list.Delete(Integer(0));
  EXPECT_EQ(NameOf(list.GetObjectByObjectIndex(2)), u"nil");
}

TEST(ZtSortedInterfaceList, DuplicatesAndReleasingReferences) {
  TNamed* object = NewObject<TNamed>(u"X");
  IPtr<INamed> held(object);
  {
    TZtSortedInterfaceList rejecting;
    rejecting.Add(u"x", held.get());
    EXPECT_THROW(rejecting.Add(u"X", held.get()), EStringListError);
    EXPECT_EQ(rejecting.Count(), 1);
    EXPECT_EQ(object->RefCount(), 3);  // the rejected entry's slot still holds one
  }
  EXPECT_EQ(object->RefCount(), 1);  // the list released both

  TZtSortedInterfaceList accepting(dupAccept);
  accepting.Add(u"x", held.get());
  accepting.Add(u"x", held.get());
  EXPECT_EQ(accepting.Count(), 2);
  TZtSortedInterfaceList ignoring(dupIgnore);
  ignoring.Add(u"x", held.get());
  ignoring.Add(u"x", held.get());
  EXPECT_EQ(ignoring.Count(), 1);
  ignoring.Clear();
  EXPECT_EQ(ignoring.Count(), 0);
}

// ---------------------------------------------------------------------------
// Sorting and searching through callbacks

struct Items {
  std::vector<Integer> Values;
  Integer Compares = 0;
};

void ExchangeItems(void* context, Integer i, Integer j) {
  auto& v = static_cast<Items*>(context)->Values;
  std::swap(v[size_t(i)], v[size_t(j)]);
}

Integer CompareItems(void* context, Integer i, Integer j) {
  auto* items = static_cast<Items*>(context);
  ++items->Compares;
  const Integer a = items->Values[size_t(i)], b = items->Values[size_t(j)];
  return a < b ? -1 : a > b ? 1 : 0;
}

TEST(ZtSortIndexRange, SortsWhatTheCallbacksSee) {
  std::mt19937 random(7);
  std::vector<Integer> shuffled(200);
  for (auto& v : shuffled) v = Integer(random() % 50);
  struct Case {
    const char* What;
    std::vector<Integer> Values;
  };
  const Case cases[] = {
      {"empty", {}},
      {"one", {5}},
      {"sorted", {1, 2, 3, 4, 5, 6}},
      {"reversed", {6, 5, 4, 3, 2, 1}},
      {"all equal", std::vector<Integer>(33, 4)},
      {"two values", {2, 1, 2, 1, 2, 1, 1}},
      {"random with repeats", shuffled},
  };
  for (const auto& c : cases) {
    Items items{c.Values};
    ZtSortIndexRange(0, Integer(c.Values.size()) - 1, &items, ExchangeItems, CompareItems);
    auto expected = c.Values;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(items.Values, expected) << c.What;
  }
}

TEST(ZtSortIndexRange, SortsOnlyTheGivenRangeAndTakesAMethod) {
  struct Sorter : TObject {
    Integer Compare(void* context, Integer i, Integer j) { return CompareItems(context, i, j); }
  } sorter;
  Items items{{9, 8, 3, 1, 2, 0}};
  ZtSortIndexRangeOfObject(2, 4, &items, ExchangeItems, MethodOf<&Sorter::Compare>(&sorter));
  EXPECT_EQ(items.Values, (std::vector<Integer>{9, 8, 1, 2, 3, 0}));
}

struct Searcher : TObject {
  std::vector<Integer> Values;
  void* GetItem(void*, Integer index) { return &Values[size_t(index)]; }
  Integer Compare(void* item, void* key) {
    const Integer a = *static_cast<Integer*>(item), b = *static_cast<Integer*>(key);
    return a < b ? -1 : a > b ? 1 : 0;
  }
};

TEST(ZtSearchSortedIndex, FindsOrGivesTheInsertionPosition) {
  struct Case {
    std::vector<Integer> Values;
    Integer Key, Position;
    bool Found;
  };
  const Case cases[] = {
      {{}, 5, 0, false},  // empty range
      {{10, 20, 30}, 25, 2, false},
      {{10, 20, 30}, 20, 1, true},
      {{10, 20, 30}, 5, 0, false},   // before all
      {{10, 20, 30}, 35, 3, false},  // after all
      {{10, 20, 30}, 10, 0, true},
      {{10, 20, 30}, 30, 2, true},
      {{10, 20, 20, 20, 30}, 20, 2, true},  // the first equal item met
  };
  for (const auto& c : cases) {
    Searcher searcher;
    searcher.Values = c.Values;
    Integer key = c.Key;
    bool found = !c.Found;
    const Integer position = ZtSearchSortedIndex(nullptr, &key, Integer(c.Values.size()),
                                                 MethodOf<&Searcher::GetItem>(&searcher),
                                                 MethodOf<&Searcher::Compare>(&searcher), found);
    EXPECT_EQ(position, c.Position) << c.Key;
    EXPECT_EQ(found, c.Found) << c.Key;
  }
}

// ---------------------------------------------------------------------------
// Creation shortcuts and the file stream

TEST(ZtClasses, CreationShortcuts) {
  std::unique_ptr<TStringList> strings(ZtNewStringList());
  EXPECT_NE(dynamic_cast<TZRLStringList*>(strings.get()), nullptr);
  std::unique_ptr<TList> list(ZtNewList());
  EXPECT_EQ(list->Count(), 0);
  Integer freed = 0;
  {
    std::unique_ptr<TObjectList> owning(ZtNewObjectList(true));
    owning->Add(new TTracked(freed));
  }
  EXPECT_EQ(freed, 1);
  TTracked kept(freed);
  {
    std::unique_ptr<TObjectList> notOwning(ZtNewObjectList(false));
    notOwning->Add(&kept);
  }
  EXPECT_EQ(freed, 1);
}

TEST(ZtFileStream, CreatesWritesAndOpens) {
  zrltest::ScratchDir dir;
  const String name = dir.U("data.bin");
  {
    TZtFileStream out(name, fmCreate);
    const Byte bytes[] = {1, 2, 3};
    out.WriteBuffer(bytes, 3);
  }
  TZtFileStream in(name, fmOpenRead);
  EXPECT_EQ(in.Size(), 3);
}

TEST(ZtFileStream, FailuresNameTheExpandedPath) {
  zrltest::ScratchDir dir;
  // Relative names are expanded against the current folder.
  struct CurrentDir {
    char Saved[4096] = {};
    explicit CurrentDir(const std::string& path) {
      if (!::getcwd(Saved, sizeof Saved)) Saved[0] = 0;
      EXPECT_EQ(::chdir(path.c_str()), 0);
    }
    ~CurrentDir() {
      if (Saved[0]) (void)::chdir(Saved);
    }
  } current(dir.Path());
  try {
    TZtFileStream stream(u"missing/sub/file.txt", fmCreate);
    FAIL() << "a file was created in a missing folder";
  } catch (const EFCreateError& e) {
    const std::string message = rtl::StringToUtf8(e.Message());
    EXPECT_EQ(message.rfind("Cannot create file \"" + dir.Path() + "/missing/sub/file.txt\". ", 0),
              0u)
        << message;
    EXPECT_GT(message.size(), dir.Path().size() + 45);  // the system's text follows
  }
  try {
    TZtFileStream stream(u"absent.txt", fmOpenRead);
    FAIL() << "an absent file was opened";
  } catch (const EFOpenError& e) {
    const std::string message = rtl::StringToUtf8(e.Message());
    EXPECT_EQ(message.rfind("Cannot open file \"" + dir.Path() + "/absent.txt\". ", 0), 0u)
        << message;
  }
}

}  // namespace
