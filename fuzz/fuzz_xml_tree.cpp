// Arbitrary bytes into the XML tree loader. The first byte chooses the
// parser's read block (so documents arrive split at every place) and
// whether the tree is saved indented; the rest is the document. A loaded
// tree is walked with the cursor, saved, and the saved bytes loaded again:
// a tree the loader built and the writer wrote must load again with the
// same shape. EZtXMLTree on bad input is fine, and so is an encoding the
// writer cannot make (EZRLEncoding); a crash, a leak or a hang is not.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "base/lib/Core/uXMLTree.h"
#include "platform/rtl/RtlClasses.h"
#include "zt/zrl/iZRLEncodings.h"
#include "zt/zrl/uUnitList.h"

namespace {

using namespace zt;

// Element and attribute counts of the whole tree, walked with the cursor.
struct TShape {
  size_t Elements = 0;
  size_t Attributes = 0;
  bool operator==(const TShape&) const = default;
};

TShape Walk(TZtXMLTree& t) {
  TShape shape;
  if (!t.GoToRootElement()) return shape;
  for (;;) {
    ++shape.Elements;
    (void)t.ElementName();
    (void)t.ElementText();
    if (t.GoToFirstAttribute()) {
      do {
        ++shape.Attributes;
        (void)t.GetAttribute(t.AttributeName());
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

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ZtInitializeUnits();
  return 0;
}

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
  const TShape shape = Walk(tree);
  (void)tree.GetElementPath(u"/");

  TBytesStream out;
  try {
    tree.SaveToStream(&out);
  } catch (const EZRLEncoding&) {
    return 0;
  }
  TZtXMLTree again;
  TBytesStream in(out.Bytes());
  again.LoadFromStream(&in);  // must not raise
  if (!(Walk(again) == shape)) std::abort();
  return 0;
}
