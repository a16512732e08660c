// The export's own work in-process, phase by phase, on the order of
// bench_export (10,000 rows): the document loaded from its bytes through
// the XML facade, the order read from the document, the two CSV texts
// composed, the domestic text converted to the export code page. Set
// against a bare libxml2 parse of the same bytes (BM_OrderParseBase).
#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <cstdio>
#include <string>

#include "base/lib/Core/uXML.h"
#include "base/lib/hbd/uHBDObj.h"
#include "base/lib/hbd/uVUBDriver.h"
#include "zt/zrl/uUnitList.h"

namespace {

using namespace zt;

std::string OrderXml(int rows) {
  std::string x =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><PaymentOrder><OrdNumber>1</OrdNumber>"
      "<CompanyName>Drevovyroba Hornad s.r.o.</CompanyName><DocDate>20240301</DocDate>"
      "<DueDate>20240305</DueDate><LocalCurrencyCode>EUR</LocalCurrencyCode>"
      "<LocalCountryCode>SK</LocalCountryCode><BankAccount><BankAccount>19-1234567890/0200"
      "</BankAccount><BankCountryCode>SK</BankCountryCode></BankAccount><Rows>";
  char buf[1024];
  for (int i = 0; i < rows; ++i) {
    if (i % 4 != 3) {
      std::snprintf(buf, sizeof buf,
                    "<Row><Position>%d</Position><Amount>%d.%02d</Amount><CurrencyCode>EUR"
                    "</CurrencyCode><CountryCode>SK</CountryCode><VarSymbol>%010d</VarSymbol>"
                    "<ConstSymbolCode>0308</ConstSymbolCode><Description>Faktura %d za material"
                    " a dopravu, objednavka c. %d</Description><TargetBankAccount>%d-%d/0200"
                    "</TargetBankAccount><TargetBankCountryCode>SK</TargetBankCountryCode>"
                    "<TargetCompany><Name>Dodavatel %d</Name><City>Poprad</City></TargetCompany>"
                    "<PaymentType>1</PaymentType></Row>",
                    i + 1, 10 + i % 9000, i % 100, i, i, i * 3, 19 + i % 70, 1000000 + i, i);
    } else {
      std::snprintf(buf, sizeof buf,
                    "<Row><Position>%d</Position><Amount>%d</Amount><CurrencyCode>EUR"
                    "</CurrencyCode><CountryCode>AT</CountryCode><ConstSymbolCode>8"
                    "</ConstSymbolCode><ForeignIssue>2</ForeignIssue><Description>Invoice %d/2024"
                    " saw blades and spare parts for the line</Description><TargetBankAccount>"
                    "AT611904300234573201</TargetBankAccount><TargetBankName>Alpenbank Wien"
                    "</TargetBankName><SwiftCode>ALPEATWW</SwiftCode><TargetBankCountryCode>AT"
                    "</TargetBankCountryCode><TargetCompany><Name>Huber GmbH %d</Name><Street>"
                    "Industriestrasse 4</Street><City>Linz</City><PostCode>4020</PostCode>"
                    "<Country>AT</Country></TargetCompany><PaymentType>2</PaymentType></Row>",
                    i + 1, 100 + i % 5000, i, i);
    }
    x += buf;
  }
  x += "</Rows></PaymentOrder>";
  return x;
}

constexpr int kRows = 10000;

struct TSetUp {
  TSetUp() : Xml(OrderXml(kRows)), Bytes(Xml.begin(), Xml.end()) { ZtInitializeUnits(); }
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
