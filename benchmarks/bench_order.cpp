// The export's own work in-process, phase by phase, on the order of
// bench_export (10,000 rows): the document loaded from its bytes through
// the XML facade, the order read from the document, the two CSV texts
// composed, the domestic text converted to the export code page. Set
// against a bare libxml2 parse of the same bytes (BM_OrderParseBase).
#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <cstdio>
#include <string>

#include "BenchOrders.h"
#include "base/lib/Core/uXML.h"
#include "base/lib/hbd/uHBDObj.h"
#include "base/lib/hbd/uVUBDriver.h"
#include "zt/zrl/uUnitList.h"

namespace {

using namespace zt;

constexpr int kRows = 10000;

struct TSetUp {
  TSetUp() : Xml(benchorders::OrderXml(kRows)), Bytes(Xml.begin(), Xml.end()) { ZtInitializeUnits(); }
  ~TSetUp() { ZtFinalizeUnits(); }
  std::string Xml;
  TBytes Bytes;
};

TSetUp& SetUp() {
  static TSetUp s;
  return s;
}

IPtr<IZtXMLDOMDocument> Load() {
  IPtr<IZtXMLDOMDocument> doc = ZtNewXMLDOMDocument();
  doc->LoadFromBytes(SetUp().Bytes, true);
  return doc;
}

void BM_OrderParseBase(benchmark::State& state) {
  const std::string& xml = SetUp().Xml;
  for (auto _ : state) {
    xmlDocPtr doc = xmlReadMemory(xml.data(), int(xml.size()), nullptr, nullptr, XML_PARSE_NONET);
    benchmark::DoNotOptimize(doc);
    xmlFreeDoc(doc);
  }
}
BENCHMARK(BM_OrderParseBase)->Unit(benchmark::kMillisecond);

void BM_OrderLoadDocument(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Load());
}
BENCHMARK(BM_OrderLoadDocument)->Unit(benchmark::kMillisecond);

void BM_OrderRead(benchmark::State& state) {
  const IPtr<IZtXMLDOMDocument> doc = Load();
  for (auto _ : state) {
    TZtHBDPaymentOrder order;
    order.LoadFromXML(doc);
    benchmark::DoNotOptimize(order.RowCount());
  }
}
BENCHMARK(BM_OrderRead)->Unit(benchmark::kMillisecond);

void BM_OrderCompose(benchmark::State& state) {
  TZtHBDPaymentOrder order;
  order.LoadFromXML(Load());
  TZtVUBDriver driver;
  for (auto _ : state) {
    String domestic, foreign;
    driver.ComposeExportTexts(&order, domestic, foreign);
    benchmark::DoNotOptimize(domestic.size() + foreign.size());
  }
}
BENCHMARK(BM_OrderCompose)->Unit(benchmark::kMillisecond);

void BM_OrderEncode(benchmark::State& state) {
  TZtHBDPaymentOrder order;
  order.LoadFromXML(Load());
  TZtVUBDriver driver;
  String domestic, foreign;
  driver.ComposeExportTexts(&order, domestic, foreign);
  for (auto _ : state) benchmark::DoNotOptimize(driver.EncodeExportText(domestic));
}
BENCHMARK(BM_OrderEncode)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
