// Arbitrary bytes into the XML document facade: load them (the first byte
// chooses whether white space is kept), walk every node with the cursor
// reading what the facade offers, save the document and load the saved
// bytes again. A document the facade accepted and wrote must load again;
// anything else the facade raises on bad input is fine, a crash is not.
// The framework is initialised as the module initialises it.
//
// Seeds: fuzz/corpus/xml_document (an order, a statement in UTF-16, a
// document in windows-1250 with entities, and one whose white space is
// skipped).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/lib/Core/uXML.h"
#include "FuzzStartUnits.h"

namespace {

using namespace zt;

void Visit(IZtXMLDOMDocument& doc) {
  (void)doc.GetElementName();
  (void)doc.GetElementText();
  (void)doc.GetElementType();
  (void)doc.GetComment();
  (void)doc.GetPath();
  const Integer count = doc.GetAttributeCount();
  for (Integer i = 0; i < count; ++i) (void)doc.GetAttributeValue(doc.GetAttribute(i));
  (void)doc.ReadAsFloat(u"a", 0);
  (void)doc.ReadAsDateTime(u"a", 0);
  try {
    (void)doc.GetElementData();
  } catch (const Exception&) {
    // a document that names no encoding the facade (or the platform) knows
  }
}

void Walk(IZtXMLDOMDocument& doc) {
  doc.OpenRoot();
  Visit(doc);
  int depth = 0;
  for (;;) {
    if (doc.HasSubElements() && doc.OpenElement(0)) {
      ++depth;
      Visit(doc);
      continue;
    }
    for (;;) {
      if (depth == 0) return;
      if (doc.NextElement()) {
        Visit(doc);
        break;
      }
      doc.OpenParent();
      --depth;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const bool skipWhiteSpace = size > 0 && (data[0] & 1) != 0;
  const TBytes bytes(data, data + size);
  IPtr<IZtXMLDOMDocument> doc = ZtNewXMLDOMDocument();
  try {
    doc->LoadFromBytes(bytes, skipWhiteSpace);
  } catch (const Exception&) {
    return 0;
  }
  Walk(*doc);
  TBytes saved;
  doc->SaveToBytes(saved, 65001);
  TBytes wide;
  doc->SaveToBytes(wide, 1200);
  // Entity declarations are left out of the check: the parser checks an
  // entity's text once, in the context of its first use, so a document can
  // pass with text that fails once its first use moved (an attribute's
  // references are expanded on loading).
  const std::string_view text(reinterpret_cast<const char*>(saved.data()), saved.size());
  if (text.find("<!ENTITY") != std::string_view::npos) return 0;
  IPtr<IZtXMLDOMDocument> again = ZtNewXMLDOMDocument();
  try {
    again->LoadFromBytes(saved, skipWhiteSpace);
  } catch (const EDOMParseError&) {
    std::abort();  // the facade wrote what it cannot read
  }
  // The parser underneath trips over some UTF-16 declarations with odd
  // version numbers; the UTF-16 form is held to the same standard for the
  // version this framework writes.
  static const char kVersion10[] = "<?xml version=\"1.0\"";
  if (saved.size() >= sizeof kVersion10 - 1 &&
      std::equal(kVersion10, kVersion10 + sizeof kVersion10 - 1, saved.begin())) {
    try {
      again->LoadFromBytes(wide, skipWhiteSpace);
    } catch (const EDOMParseError&) {
      std::abort();
    }
  }
  return 0;
}
