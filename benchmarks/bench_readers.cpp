// The peak memory of the readers per byte of their input, at 5 MB and at
// 50 MB of input: the XML tree and the XML document facade on many
// siblings with attributes and text, and on empty siblings (<a/>, the
// most elements a byte of input can hold), the tree on deep nesting (as
// deep as the tree reads), a form stream of labels (binary, and as text),
// a settings blob and the binary data tree. Each reports
// "peak_per_byte": the most memory the process held while reading (its
// resident set's high-water mark, reset just before) above what it held
// before, per byte of input; the ratio sweep's target is 20x the input. The
// input is made, and freed memory handed back to the system, before the
// mark is reset, so that only the reader's own memory counts.
#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "BenchMain.h"
#include "base/lib/Core/uDataTree.h"
#include "base/lib/Core/uParams.h"
#include "base/lib/Core/uXML.h"
#include "base/lib/Core/uXMLTree.h"
#include "platform/classes/ClassesFilerText.h"
#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclStdCtrls.h"
#include "zt/zrl/iZRLStrings.h"
#include "zt/zrl/uZRLMemoryStream.h"

namespace {

using namespace zt;

// The kB of one line of /proc/self/status ("VmRSS:", "VmHWM:").
size_t StatusKb(const char* key) {
  FILE* f = std::fopen("/proc/self/status", "re");
  if (f == nullptr) return 0;
  char line[256];
  size_t kb = 0;
  const size_t n = std::strlen(key);
  while (std::fgets(line, sizeof line, f) != nullptr)
    if (std::strncmp(line, key, n) == 0) {
      kb = size_t(std::strtoull(line + n, nullptr, 10));
      break;
    }
  std::fclose(f);
  return kb;
}

// The bytes the process's resident set grew by at its highest while `read`
// ran; 0 where the high-water mark cannot be reset.
size_t PeakOf(const std::function<void()>& read) {
  malloc_trim(0);
  FILE* f = std::fopen("/proc/self/clear_refs", "we");
  if (f == nullptr) return 0;
  std::fputs("5", f);
  std::fclose(f);
  const size_t before = StatusKb("VmRSS:");
  read();
  const size_t high = StatusKb("VmHWM:");
  return high > before ? (high - before) * 1024 : 0;
}

// Runs `read` in every iteration and reports the peak of the first per byte
// of `inputBytes`.
void Measure(benchmark::State& state, size_t inputBytes, const std::function<void()>& read) {
  const size_t peak = PeakOf(read);
  for (auto _ : state) read();
  state.counters["input_mb"] = double(inputBytes) / double(1 << 20);
  state.counters["peak_per_byte"] = double(peak) / double(inputBytes);
  state.counters["per_item"] = benchmark::Counter(double(inputBytes) * double(state.iterations()),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

size_t Target(const benchmark::State& state) { return size_t(state.range(0)) << 20; }

// <R><E a="i">text i</E>... siblings under one root.
std::string SiblingsXml(size_t size) {
  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<R>";
  s.reserve(size + 64);
  for (unsigned i = 0; s.size() < size; ++i) s += "<E a=\"" + std::to_string(i) + "\">text " + std::to_string(i) + "</E>";
  return s + "</R>";
}

// <R><a/><a/>...</R>: empty siblings under one root.
std::string EmptySiblingsXml(size_t size) {
  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<R>";
  s.reserve(size + 64);
  while (s.size() < size) s += "<a/>";
  return s + "</R>";
}

// Chains of elements nested `depth` deep, one after another under a root,
// each level with a short text.
std::string DeepXml(size_t size, int depth) {
  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<R>";
  s.reserve(size + 64);
  while (s.size() < size) {
    for (int d = 0; d < depth; ++d) s += "<D>t";
    for (int d = 0; d < depth; ++d) s += "</D>";
  }
  return s + "</R>";
}

void BM_ReaderXmlTreeSiblings(benchmark::State& state) {
  const std::string xml = SiblingsXml(Target(state));
  const TBytes bytes(xml.begin(), xml.end());
  Measure(state, bytes.size(), [&] {
    TZtXMLTree tree;
    TBytesStream stream(bytes);
    tree.LoadFromStream(&stream);
    benchmark::DoNotOptimize(tree.IsEmpty());
  });
}

void BM_ReaderXmlTreeEmptySiblings(benchmark::State& state) {
  const std::string xml = EmptySiblingsXml(Target(state));
  const TBytes bytes(xml.begin(), xml.end());
  Measure(state, bytes.size(), [&] {
    TZtXMLTree tree;
    TBytesStream stream(bytes);
    tree.LoadFromStream(&stream);
    benchmark::DoNotOptimize(tree.IsEmpty());
  });
}

void BM_ReaderXmlTreeDeep(benchmark::State& state) {
  // One level below the tree's limit, under the root.
  const std::string xml = DeepXml(Target(state), TZtXMLTree::MaxDepth - 1);
  const TBytes bytes(xml.begin(), xml.end());
  Measure(state, bytes.size(), [&] {
    TZtXMLTree tree;
    TBytesStream stream(bytes);
    tree.LoadFromStream(&stream);
    benchmark::DoNotOptimize(tree.IsEmpty());
  });
}

void BM_ReaderXmlFacade(benchmark::State& state) {
  const std::string xml = SiblingsXml(Target(state));
  const TBytes bytes(xml.begin(), xml.end());
  Measure(state, bytes.size(), [&] {
    IPtr<IZtXMLDOMDocument> doc = ZtNewXMLDOMDocument();
    doc->LoadFromBytes(bytes, true);
    benchmark::DoNotOptimize(doc.get());
  });
}

void BM_ReaderXmlFacadeEmptySiblings(benchmark::State& state) {
  const std::string xml = EmptySiblingsXml(Target(state));
  const TBytes bytes(xml.begin(), xml.end());
  Measure(state, bytes.size(), [&] {
    IPtr<IZtXMLDOMDocument> doc = ZtNewXMLDOMDocument();
    doc->LoadFromBytes(bytes, true);
    benchmark::DoNotOptimize(doc.get());
  });
}

// A form of labels in the filer's text form, as the writer writes a label
// placed on the form with its caption (about 80 bytes a label), written
// directly: building the labels to write them would take minutes.
std::string FormLabelsText(size_t size) {
  std::string s = "object Labels: TForm\n";
  s.reserve(size + 128);
  for (unsigned i = 0; s.size() < size; ++i) {
    const std::string n = std::to_string(i);
    s += "  object L" + n + ": TLabel\n    Left = " + std::to_string(i % 500) + "\n    Top = " +
         std::to_string(i % 300) + "\n    Width = 48\n    Height = 15\n    Caption = 'Label " + n + "'\n  end\n";
  }
  return s + "end\n";
}

void StartForms() {
  static const bool started = [] {
    vcl::UseHeadlessBackend(vcl::DefaultHeadlessScreen(), true);
    vcl::RegisterClasses({vcl::TLabel::StaticClass(), vcl::TForm::StaticClass()});
    return true;
  }();
  (void)started;
}

// The form read from its binary stream (the text turned into it first; the
// stream takes about 6 bytes of every 10 of the text).
void BM_ReaderFormLabels(benchmark::State& state) {
  StartForms();
  rtl::TMemoryStream stream;
  {
    const std::string text = FormLabelsText(Target(state) * 17 / 10);
    rtl::TMemoryStream input;
    input.WriteBuffer(text.data(), Integer(text.size()));
    input.SetPosition(0);
    vcl::ComponentTextToStream(&input, &stream);
  }
  Measure(state, size_t(stream.Size()), [&] {
    stream.SetPosition(0);
    vcl::TComponent* copy = vcl::ReadComponentFromStream(&stream, nullptr);
    rtl::FreeObject(copy);
  });
}

// The form read from its text (per byte of the text in UTF-8).
void BM_ReaderFormLabelsText(benchmark::State& state) {
  StartForms();
  const std::string utf8 = FormLabelsText(Target(state));
  const String text = rtl::Utf8ToString(utf8);
  Measure(state, utf8.size(), [&] {
    vcl::TComponent* copy = vcl::ComponentFromText(text, nullptr);
    rtl::FreeObject(copy);
  });
}

TBytes SettingsBlob(size_t size) {
  std::unique_ptr<TZtParameters> list(NewObject<TZtParameters>());
  // About 36 bytes a key in the blob.
  const Integer keys = Integer(size / 36);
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

void BM_ReaderSettingsBlob(benchmark::State& state) {
  const TBytes blob = SettingsBlob(Target(state));
  Measure(state, blob.size(), [&] {
    auto loaded = std::make_unique<TZtParameters>();
    loaded->LoadFromBytes(blob);
    benchmark::DoNotOptimize(loaded->Count());
  });
}

void BM_ReaderDataTree(benchmark::State& state) {
  TZRLMemoryStream stream;
  {
    IPtr<IZtDataTreeNode> tree = ZtNewBinaryDataTree();
    tree->SetName(u"Tree");
    for (Integer r = 0; stream.Size() == 0 && Int64(r) * 400 < Int64(Target(state)); ++r) {
      IPtr<IZtDataTreeNode> row = tree->AddChild(u"Row");
      row->AddAttribute(u"Id")->SetAsInteger(r);
      for (Integer v = 0; v < 20; ++v) {
        IPtr<IZtDataTreeNode> n = row->AddChild(u"F");
        switch (v % 4) {
          case 0: n->SetAsInteger(v * 1000 + r); break;
          case 1: n->SetAsFloat(v / 7.0); break;
          case 2: n->SetAsString(u"hodnota " + ZRLString::IntToStr(v)); break;
          default: n->SetAsData(TBytes(8, Byte(v))); break;
        }
      }
    }
    tree->SaveToStream(&stream);
  }
  Measure(state, size_t(stream.Size()), [&] {
    stream.SetPosition(0);
    IPtr<IZtDataTreeNode> tree = ZtNewBinaryDataTree();
    tree->LoadFromStream(&stream);
    benchmark::DoNotOptimize(tree.get());
  });
}

#define READER(name) BENCHMARK(name)->Arg(5)->Arg(50)->Iterations(1)->Unit(benchmark::kMillisecond)
READER(BM_ReaderXmlTreeSiblings);
READER(BM_ReaderXmlTreeEmptySiblings);
READER(BM_ReaderXmlTreeDeep);
READER(BM_ReaderXmlFacade);
READER(BM_ReaderXmlFacadeEmptySiblings);
READER(BM_ReaderFormLabels);
READER(BM_ReaderFormLabelsText);
READER(BM_ReaderSettingsBlob);
READER(BM_ReaderDataTree);

}  // namespace

int main(int argc, char** argv) { return plavex_bench::RunWithUnits(argc, argv); }
