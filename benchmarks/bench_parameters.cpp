// Typed parameters in their stream form: save and load a list of mixed
// members (texts, integers, floats, amounts, dates, flags, GUIDs, bytes,
// 64-bit integers and small nested lists), reported as MB/s of stream and
// members/s. Loading must stay linear: compare the per-member time of the
// 10k and the 100k lists (the "per_member" counter).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>

#include "base/lib/Core/uParams.h"
#include "zt/zrl/iZRLStrings.h"
#include "zt/zrl/uUnitList.h"

namespace {

using namespace zt;

// The members of the list, nested ones included.
Int64 CountMembers(const TZtParameter* p) {
  Int64 n = p->Count();
  for (Integer i = 0; i < p->Count(); ++i) n += CountMembers(p->GetParam(i));
  return n;
}

std::unique_ptr<TZtParameters> MixedList(Integer count) {
  std::unique_ptr<TZtParameters> list(NewObject<TZtParameters>());
  const TGUID guid = TGUID::Parse("{01234567-89AB-CDEF-0123-456789ABCDEF}");
  Integer made = 0;
  for (Integer i = 0; made < count; ++i) {
    const String name = u"Setting" + ZRLString::IntToStr(i);
    switch (i % 10) {
      case 0: list->NewFromDataType(dtString, name)->SetAsString(u"value of setting " + name); break;
      case 1: list->NewFromDataType(dtInteger, name)->SetAsInteger(i * 37); break;
      case 2: list->NewFromDataType(dtFloat, name)->SetAsFloat(i / 7.0); break;
      case 3: list->NewFromDataType(dtCurrency, name)->SetAsCurrency(Currency::FromRaw(i * 125)); break;
      case 4: list->NewFromDataType(dtDateTime, name)->SetAsDateTime(45292.0 + i / 1000.0); break;
      case 5: list->NewFromDataType(dtBoolean, name)->SetAsBoolean(i % 3 == 0); break;
      case 6: list->NewFromDataType(dtGuid, name)->SetAsGuid(guid); break;
      case 7: list->NewFromDataType(dtBytes, name)->SetAsBytes(TBytes(24, Byte(i))); break;
      case 8: list->NewFromDataType(dtInt64, name)->SetAsInt64(Int64(i) << 33); break;
      default: {
        TZtParameter* sub = list->NewFromDataType(dtList, name);
        sub->NewFromDataType(dtString, S("Názov"))->SetAsString(S("Účet č. ") + ZRLString::IntToStr(i));
        sub->NewFromDataType(dtInteger, u"Id")->SetAsInteger(i);
        made += 2;
        break;
      }
    }
    ++made;
  }
  return list;
}

void Report(benchmark::State& state, Int64 bytes, Int64 members) {
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["members/s"] =
      benchmark::Counter(double(members), benchmark::Counter::kIsIterationInvariantRate);
  // seconds per member (printed with an SI prefix, "350n" is 350 ns)
  state.counters["per_member"] = benchmark::Counter(
      double(members), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["bytes"] = double(bytes);
}

void BM_SaveParameters(benchmark::State& state) {
  const auto list = MixedList(Integer(state.range(0)));
  const Int64 members = CountMembers(list.get());
  Int64 size = 0;
  for (auto _ : state) {
    TZRLMemoryStream stream;
    list->SaveToStream(&stream);
    size = stream.Size();
    benchmark::DoNotOptimize(stream.Memory());
  }
  Report(state, size, members);
}

void BM_LoadParameters(benchmark::State& state) {
  const auto list = MixedList(Integer(state.range(0)));
  const Int64 members = CountMembers(list.get());
  TZRLMemoryStream stream;
  list->SaveToStream(&stream);
  for (auto _ : state) {
    stream.SetPosition(0);
    TZtParameters loaded;
    loaded.LoadFromStream(&stream);
    benchmark::DoNotOptimize(loaded.Count());
  }
  Report(state, stream.Size(), members);
}

void BM_LoadRows(benchmark::State& state) {
  // rows of five fields, stored in the rows form
  std::unique_ptr<TZtParameters> list(NewObject<TZtParameters>());
  const Integer rows = Integer(state.range(0)) / 6;
  for (Integer r = 0; r < rows; ++r) {
    TZtParameter* row = list->NewFromDataType(dtList, u"");
    row->NewFromDataType(dtInteger, u"ID")->SetAsInteger(r);
    row->NewFromDataType(dtString, u"Name")->SetAsString(u"row " + ZRLString::IntToStr(r));
    row->NewFromDataType(dtCurrency, u"Amount")->SetAsCurrency(Currency::FromRaw(r * 10000));
    row->NewFromDataType(dtDate, u"Due")->SetAsDateTime(45292 + r % 365);
    row->NewFromDataType(dtBoolean, u"Paid")->SetAsBoolean(r % 2 == 0);
  }
  const Int64 members = CountMembers(list.get());
  TZRLMemoryStream stream;
  list->SaveToSuperStream(&stream);
  for (auto _ : state) {
    stream.SetPosition(0);
    TZtParameters loaded;
    loaded.LoadFromSuperStream(&stream);
    benchmark::DoNotOptimize(loaded.Count());
  }
  Report(state, stream.Size(), members);
}

// The driver's settings blob of N keys (texts, integers and flags, as the
// host stores them), loaded from bytes as the module takes it and saved
// back as the module hands it out: per key, at 1,000 and 1,000,000 keys,
// with the heap the loaded list holds per key.
TBytes SettingsBlob(Integer keys) {
  std::unique_ptr<TZtParameters> list(NewObject<TZtParameters>());
  for (Integer i = 0; i < keys; ++i) {
    const String name = u"Key" + ZRLString::IntToStr(i);
    switch (i % 3) {
      case 0: list->NewFromDataType(dtString, name)->SetAsString(u"/home/banka/vypisy"); break;
      case 1: list->NewFromDataType(dtInteger, name)->SetAsInteger(i); break;
      default: list->NewFromDataType(dtBoolean, name)->SetAsBoolean(i % 2 == 0); break;
    }
  }
  return list->SaveToBytes();
}

size_t HeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

void BM_SettingsBlobLoad(benchmark::State& state) {
  const Integer keys = Integer(state.range(0));
  const TBytes blob = SettingsBlob(keys);
  size_t heap = 0;
  for (auto _ : state) {
    const size_t before = HeapInUse();
    auto loaded = std::make_unique<TZtParameters>();
    loaded->LoadFromBytes(blob);
    if (heap == 0) heap = HeapInUse() - before;
    benchmark::DoNotOptimize(loaded->Count());
  }
  state.counters["per_item"] = benchmark::Counter(double(keys) * double(state.iterations()),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["bytes_per_item"] = double(heap) / double(keys);
  state.counters["heap_per_byte"] = double(heap) / double(blob.size());
}

void BM_SettingsBlobSave(benchmark::State& state) {
  const Integer keys = Integer(state.range(0));
  TZtParameters loaded;
  loaded.LoadFromBytes(SettingsBlob(keys));
  for (auto _ : state) benchmark::DoNotOptimize(loaded.SaveToBytes());
  state.counters["per_item"] = benchmark::Counter(double(keys) * double(state.iterations()),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_SettingsBlobLoad)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SettingsBlobSave)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_SaveParameters)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadParameters)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadRows)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The persistent class IDs are registered by the units' initialisation.
  ZtInitializeUnits();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  ZtFinalizeUnits();
  return 0;
}
