// Arbitrary bytes into the XML tree loader. The first byte chooses the
// parser's read block (so documents arrive split at every place) and
// whether the tree is saved indented; the rest is the document. A loaded
// tree is walked with the cursor, saved, and the saved bytes loaded again:
// a tree the loader built and the writer wrote must load again with the
// same shape and, saved without indentation, the same names, texts and
// attribute values. EZtXMLTree on bad input is fine, and so is an encoding
// the writer cannot make (EZRLEncoding) or a name it cannot write in it; a
// crash, a leak or a hang is not.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "base/lib/Core/uXMLTree.h"
#include "platform/rtl/RtlClasses.h"
#include "zt/zrl/iZRLEncodings.h"
#include "FuzzStartUnits.h"

namespace {

using namespace zt;

// Element and attribute counts of the whole tree, walked with the cursor,
// and (when asked) every name, text and attribute value in walk order.
struct TShape {
  size_t Elements = 0;
  size_t Attributes = 0;
  std::vector<String> Values;
  bool operator==(const TShape&) const = default;
};

// The loader stores a line feed as CR LF unless a CR came before it in the
// same piece of parser output, so where the pieces fall decides about CRs
// before line feeds: they are left out of the comparison.
String WithoutCrBeforeLf(const String& text) {
  String out;
  for (size_t i = 0; i < text.size(); ++i) {
    size_t j = i;
    while (j < text.size() && text[j] == u'\r') ++j;
    if (j > i && j < text.size() && text[j] == u'\n') i = j;
    out += text[i];
  }
  return out;
}

TShape Walk(TZtXMLTree& t, bool values = false) {
  TShape shape;
  if (!t.GoToRootElement()) return shape;
  for (;;) {
    ++shape.Elements;
    (void)t.ElementName();
    (void)t.ElementText();
    if (values) {
      shape.Values.push_back(t.ElementName());
      shape.Values.push_back(WithoutCrBeforeLf(t.ElementText()));
    }
    if (t.GoToFirstAttribute()) {
      do {
        ++shape.Attributes;
        (void)t.GetAttribute(t.AttributeName());
        if (values) {
          shape.Values.push_back(t.AttributeName());
          shape.Values.push_back(t.AttributeValue());
        }
      } while (t.GoToNextAttribute());
    }
    if (t.GoToFirstChildElement()) continue;
    for (;;) {
      if (t.GoToNextSiblingElement()) break;
      if (!t.GoToParentElement(1)) return shape;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const Integer kBlocks[] = {524288, 1, 2, 3, 7, 16, 64, 4096};
  const Integer block = kBlocks[data[0] & 7];
  const bool indented = (data[0] & 8) != 0;
  TBytes bytes(data + 1, data + size);

  TZtXMLTree tree;
  tree.SetReadBufferSize(block);
  tree.SetIndented(indented);
  try {
    TBytesStream in(bytes);
    tree.LoadFromStream(&in);
  } catch (const EZtXMLTree&) {
    Walk(tree);  // what was built before the failure stays usable
    return 0;
  }
  const TShape shape = Walk(tree, !indented);
  (void)tree.GetElementPath(u"/");

  TBytesStream out;
  try {
    tree.SaveToStream(&out);
  } catch (const EZRLEncoding&) {
    return 0;
  } catch (const EZtXMLTree&) {
    return 0;  // a name the document's own encoding cannot write
  }
  TZtXMLTree again;
  TBytesStream in(TBytes(out.Bytes().begin(), out.Bytes().begin() + out.Size()));
  again.LoadFromStream(&in);  // must not raise
  if (!(Walk(again, !indented) == shape)) std::abort();
  return 0;
}
