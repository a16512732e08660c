// The XML document facade against bare libxml2 on a 50 MB order-like
// document (many rows of small elements, indented): ours loads it (white
// space skipped), walks every row reading its fields with the typed readers
// and saves it as UTF-8; the baseline only parses and frees it. Both report
// MB/s of the input.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <string>

#include "BenchRatio.h"
#include "base/lib/Core/uXML.h"

namespace {

using namespace zt;

void AppendOrder(std::string& s, unsigned i) {
  const std::string n = std::to_string(i);
  s += "  <Order id=\"" + n + "\" kind=\"domestic\">\n";
  s += "    <Id>" + n + "</Id>\n";
  s += "    <Date>202401" + std::to_string(10 + i % 19) + "</Date>\n";
  s += "    <Account>SK31120000001987426375" + std::to_string(10 + i % 90) + "</Account>\n";
  s += "    <Bank>1100</Bank>\n";
  s += "    <Amount>" + std::to_string(i % 100000) + "." + std::to_string(10 + i % 90) + "</Amount>\n";
  s += "    <Currency>EUR</Currency>\n";
  s += "    <VS>" + std::to_string(1000000000u + i) + "</VS>\n";
  s += "    <Text>Platba za faktúru č. " + n + " &amp; služby</Text>\n";
  s += "    <Urgent>N</Urgent>\n";
  s += "  </Order>\n";
}

const char kXmlHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Orders>\n";

const std::string& OrderDocument() {
  static const std::string doc = [] {
    constexpr size_t kTarget = 50u << 20;
    std::string s = kXmlHead;
    s.reserve(kTarget + 1024);
    for (unsigned i = 0; s.size() < kTarget; ++i) AppendOrder(s, i);
    s += "</Orders>\n";
    return s;
  }();
  return doc;
}

// One run of ours: load, walk every row, save as UTF-8; returns the rows.
Integer LoadWalkSave(const TBytes& bytes) {
  IPtr<IZtXMLDOMDocument> doc = ZtNewXMLDOMDocument();
  doc->LoadFromBytes(bytes, true);
  double sum = 0;
  Integer rows = 0;
  doc->OpenFirstChild();
  do {
    sum += doc->ReadAsFloat(u"Amount", 0);
    sum += doc->ReadAsInteger(u"Id", 0);
    sum += doc->ReadAsDateTime(u"Date", 0);
    sum += double(doc->ReadAsString(u"Account", u"").size());
    sum += double(doc->ReadAsString(u"Text", u"").size());
    sum += doc->ReadAsBoolean(u"Urgent", false) ? 1 : 0;
    sum += double(doc->GetAttributeValue(u"id").size());
    ++rows;
  } while (doc->NextElement());
  TBytes out;
  doc->SaveToBytes(out, 65001);
  benchmark::DoNotOptimize(sum);
  benchmark::DoNotOptimize(out.data());
  return rows;
}

void ParseAndFree(const std::string& xml) {
  xmlDocPtr doc = xmlReadMemory(xml.data(), int(xml.size()), nullptr, nullptr, 0);
  benchmark::DoNotOptimize(doc);
  xmlFreeDoc(doc);
}

// Each side runs once untimed first, so that neither pays for growing the
// process heap to the size of the document.
void BM_XmlLoadWalkSave_Ours(benchmark::State& state) {
  const std::string& xml = OrderDocument();
  const TBytes bytes(xml.begin(), xml.end());
  LoadWalkSave(bytes);
  Integer rows = 0;
  for (auto _ : state) rows = LoadWalkSave(bytes);
  state.counters["rows"] = rows;
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(xml.size()));
}

void BM_XmlLoadWalkSave_Base(benchmark::State& state) {
  const std::string& xml = OrderDocument();
  ParseAndFree(xml);
  for (auto _ : state) ParseAndFree(xml);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(xml.size()));
}

// The same load, walk and save of a document of N orders, per order, at
// 1,000 and 1,000,000 orders: the cost per order should not grow.
void BM_XmlOrders(benchmark::State& state) {
  std::string xml = kXmlHead;
  for (unsigned i = 0; i < unsigned(state.range(0)); ++i) AppendOrder(xml, i);
  xml += "</Orders>\n";
  const TBytes bytes(xml.begin(), xml.end());
  LoadWalkSave(bytes);
  for (auto _ : state) LoadWalkSave(bytes);
  state.counters["per_item"] = benchmark::Counter(double(state.range(0)) * double(state.iterations()),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_XmlOrders)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_XmlLoadWalkSave_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_XmlLoadWalkSave_Base)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) { return plavex_bench::RunWithRatios(argc, argv, 2.0); }
