// The export of one payment order through the module, as a host calls it
// (dlopen, InitDriverProperties, SetExtraProperty, SendPaymentOrder), set
// against a bare libxml2 parse of the same order document in the same
// process: the order of bench_driver with 10,000 rows (three domestic rows
// to one foreign row), about 6 MB of UTF-8 XML. Both are timed ROUNDS
// times, interleaved, the export into an emptied folder each time; printed
// are the medians and their ratio (the export should stay within 2x the
// parse).
//
//   bench_export [--module PATH] [--rows N] [--rounds N] [--only-export N]
//
// --only-export N runs N exports and nothing else (for a profiler).
#include <dlfcn.h>
#include <libxml/parser.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchOrders.h"
#include "Plavex.h"

#ifndef PLAVEX_MODULE_PATH
#define PLAVEX_MODULE_PATH "Plavex.hbd"
#endif

namespace {

namespace fs = std::filesystem;

double Seconds(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string module = PLAVEX_MODULE_PATH;
  int rows = 10000, rounds = 15, onlyExport = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--module" && i + 1 < argc)
      module = argv[++i];
    else if (a == "--rows" && i + 1 < argc)
      rows = std::atoi(argv[++i]);
    else if (a == "--rounds" && i + 1 < argc)
      rounds = std::max(1, std::atoi(argv[++i]));
    else if (a == "--only-export" && i + 1 < argc)
      onlyExport = std::atoi(argv[++i]);
    else {
      std::fprintf(stderr, "usage: bench_export [--module PATH] [--rows N] [--rounds N] [--only-export N]\n");
      return 2;
    }
  }
  void* h = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    std::fprintf(stderr, "cannot load %s: %s\n", module.c_str(), ::dlerror());
    return 2;
  }
  auto send = reinterpret_cast<decltype(&::SendPaymentOrder)>(::dlsym(h, "SendPaymentOrder"));
  auto extra = reinterpret_cast<decltype(&::SetExtraProperty)>(::dlsym(h, "SetExtraProperty"));
  if (!send || !extra) {
    std::fprintf(stderr, "the module lacks its exports\n");
    return 2;
  }
  const std::string xml = benchorders::OrderXml(rows);
  const fs::path dir = fs::temp_directory_path() / ("plavex-export-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::u16string folder = [&] {
    const std::string s = dir.string() + "/";
    return std::u16string(s.begin(), s.end());
  }();
  extra(u"RunVisual", u"N");
  extra(u"ExportPath", folder.c_str());

  const auto exportOnce = [&] {
    for (const auto& entry : fs::directory_iterator(dir)) fs::remove(entry.path());
    const auto t0 = std::chrono::steady_clock::now();
    const int32_t ok = send(reinterpret_cast<const uint8_t*>(xml.data()), int32_t(xml.size()));
    const double s = Seconds(t0);
    if (ok != 1) {
      std::fprintf(stderr, "the export failed\n");
      std::exit(1);
    }
    return s;
  };
  const auto parseOnce = [&] {
    const auto t0 = std::chrono::steady_clock::now();
    xmlDocPtr doc = xmlReadMemory(xml.data(), int(xml.size()), nullptr, nullptr, XML_PARSE_NONET);
    const double s = Seconds(t0);
    if (!doc) std::exit(1);
    xmlFreeDoc(doc);
    return s;
  };

  if (onlyExport > 0) {
    for (int i = 0; i < onlyExport; ++i) exportOnce();
    fs::remove_all(dir);
    return 0;
  }
  // Once each first: libraries, caches and the file system warm.
  exportOnce();
  parseOnce();
  std::vector<double> exports, parses;
  for (int i = 0; i < rounds; ++i) {
    exports.push_back(exportOnce());
    parses.push_back(parseOnce());
  }
  fs::remove_all(dir);
  const double e = Median(exports), p = Median(parses);
  std::printf("order: %d rows, %.1f MB of XML\n", rows, double(xml.size()) / 1e6);
  std::printf("export (SendPaymentOrder): %8.1f ms (median of %d)\n", e * 1e3, rounds);
  std::printf("bare libxml2 parse:        %8.1f ms (median of %d)\n", p * 1e3, rounds);
  std::printf("export ratio:              %8.2fx\n", e / p);
  return 0;
}
