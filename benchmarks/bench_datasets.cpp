// Data collections and the data data set over 100,000 items: loading items
// into a collection, sorting it by a text and by a number key, seeking by
// key (binary search) and by ID, and scrolling a data set over it with a
// data link of 50 buffers watching (as a grid does), reading two fields of
// every record.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <random>

#include "base/lib/cmpl/RowDataSet.h"
#include "platform/db/DbDataLinks.h"

namespace {

using namespace zt;
using botest::TFakeField;

// An item with a text key, a number and an ID, as light as an item gets.
class TBenchItem : public TZtDataItem {
 public:
  TBenchItem(String key, String number, String id)
      : fKey(std::move(key)), fNumber(std::move(number)), fId(std::move(id)) {}
  String GetKey() override {
    IZtCustomDataCollection* c = Collection();
    return c && c->GetKeyDataType() == ktInteger ? fNumber : fKey;
  }
  String GetID() override { return fId; }
  void GetFieldValues(TZtParameters*) override {}
  void SetFieldValues(TZtParameters*) override {}
  void Refresh() override {}
  void Save() override {}
  void Delete() override {}

 private:
  String fKey;
  String fNumber;
  String fId;
};

String Text(long long v) { return rtl::Utf8ToString(std::to_string(v)); }

// Keys in a scrambled order, with Slovak letters so the collation works.
std::vector<String> Keys(Integer count) {
  static const char16_t* const words[] = {u"Žilina", u"čaj", u"Cesta", u"chata", u"hora", u"Ábel", u"dom", u"Šaľa"};
  std::vector<String> keys;
  keys.reserve(size_t(count));
  std::mt19937 random(42);
  for (Integer i = 0; i < count; ++i) keys.push_back(String(words[random() % 8]) + u" " + Text(random() % 1000000));
  return keys;
}

void Fill(IZtCustomDataCollection* collection, const std::vector<String>& keys) {
  Integer i = 0;
  for (const String& key : keys) {
    collection->AddItem(new TBenchItem(key, Text((i * 7919) % 100003), Text(1000000000 + i)));
    ++i;
  }
}

void BM_LoadCollection(benchmark::State& state) {
  const auto count = Integer(state.range(0));
  const std::vector<String> keys = Keys(count);
  for (auto _ : state) {
    IPtr<IZtDataCollection> collection(NewObject<TZtDataCollection>());
    Fill(collection.get(), keys);
    benchmark::DoNotOptimize(collection->GetCount());
    state.PauseTiming();
    collection = nullptr;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_LoadCollection)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SortCollection(benchmark::State& state) {
  const auto count = Integer(state.range(0));
  const auto kind = TZtKeyDataType(state.range(1));
  const std::vector<String> keys = Keys(count);
  for (auto _ : state) {
    state.PauseTiming();
    IPtr<IZtDataCollection> collection(NewObject<TZtDataCollection>());
    Fill(collection.get(), keys);
    collection->SetKeyDataType(kind);
    state.ResumeTiming();
    collection->SetSorted(true);
    state.PauseTiming();
    collection = nullptr;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_SortCollection)->Args({100000, ktString})->Args({100000, ktInteger})->Unit(benchmark::kMillisecond);

void BM_SeekByKey(benchmark::State& state) {
  const auto count = Integer(state.range(0));
  const std::vector<String> keys = Keys(count);
  IPtr<IZtDataCollection> collection(NewObject<TZtDataCollection>());
  Fill(collection.get(), keys);
  collection->SetSorted(true);
  size_t next = 0;
  TBytes bookmark;
  for (auto _ : state) {
    if (!collection->Seek(keys[next], {}, bookmark)) state.SkipWithError("a stored key was not found");
    next = (next + 7919) % keys.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SeekByKey)->Arg(100000);

void BM_SeekById(benchmark::State& state) {
  const auto count = Integer(state.range(0));
  IPtr<IZtDataCollection> collection(NewObject<TZtDataCollection>());
  Fill(collection.get(), Keys(count));
  long long next = 0;
  TBytes bookmark;
  for (auto _ : state) {
    if (!collection->SeekID(Text(1000000000 + next), bookmark)) state.SkipWithError("an ID was not found");
    next = (next + 7919) % count;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SeekById)->Arg(100000)->Unit(benchmark::kMicrosecond);

// An ID that no item has: every item is asked, since an item's ID may have
// changed since the index was made.
void BM_SeekAbsentId(benchmark::State& state) {
  const auto count = Integer(state.range(0));
  IPtr<IZtDataCollection> collection(NewObject<TZtDataCollection>());
  Fill(collection.get(), Keys(count));
  TBytes bookmark;
  for (auto _ : state) {
    if (collection->SeekID(u"absent", bookmark)) state.SkipWithError("an absent ID was found");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SeekAbsentId)->Arg(100000)->Unit(benchmark::kMicrosecond);

// A data link that only counts what it hears.
class TBenchLink : public vcl::TDataLink {
 public:
  long long scrolled = 0;

 protected:
  void DataSetScrolled(Integer distance) override { scrolled += distance; }
};

dstest::TRowDataSet& OpenRows(Integer count) {
  static std::map<Integer, std::unique_ptr<dstest::TRowDataSet>> sets;
  auto& ds = sets[count];
  if (!ds) {
    ds = std::make_unique<dstest::TRowDataSet>(
        std::vector<TFakeField>{TFakeField(u"Name"), TFakeField(u"Code", dtInteger, 0)});
    const std::vector<String> keys = Keys(count);
    for (Integer i = 0; i < count; ++i) ds->StoreRow(Text(1000000000 + i), {Variant(keys[size_t(i)]), Variant(int(i))});
    ds->Open();
  }
  return *ds;
}

void BM_ScrollDataDataSet(benchmark::State& state) {
  const auto count = Integer(state.range(0));
  dstest::TRowDataSet& ds = OpenRows(count);
  vcl::TDataSource source;
  source.SetDataSet(&ds);
  TBenchLink link;
  link.SetDataSource(&source);
  link.SetBufferCount(50);
  vcl::TField* code = ds.FieldByName(u"Code");
  vcl::TField* name = ds.FieldByName(u"Name");
  long long sum = 0;
  for (auto _ : state) {
    ds.First();
    while (!ds.Eof()) {
      sum += code->AsInteger() + Integer(name->AsString().size());
      ds.Next();
    }
  }
  benchmark::DoNotOptimize(sum);
  state.counters["ns/record"] = benchmark::Counter(
      double(count) * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  if (link.scrolled != (long long)(count - 50) * (long long)state.iterations())
    state.SkipWithError("the link did not see every shift of its window");
}
BENCHMARK(BM_ScrollDataDataSet)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
