// Arbitrary bytes into the data-tree stream reader. A stream that loads is
// walked, written again, and the written bytes loaded and written once more:
// they must come out the same (what the reader accepts, the writer writes
// in its one form, and that form reads back unchanged). EReadError on bad
// input is fine; a crash, a leak, a hang or an allocation beyond the bytes
// present is not.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "base/lib/Core/uDataTree.h"
#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlException.h"
#include "FuzzStartUnits.h"

namespace {

using namespace zt;

TBytes Written(IZtDataTreeNode* node) {
  TBytesStream out;
  node->SaveToStream(&out);
  const TBytes& b = out.Bytes();
  return TBytes(b.begin(), b.begin() + out.Size());
}

// Visits every node and attribute and reads each value in every type.
size_t Walk(IZtDataTreeNode* top) {
  size_t nodes = 0;
  size_t depth = 0;  // views are new objects at every step: count levels
  IPtr<IZtDataTreeNode> n(top);
  for (;;) {
    ++nodes;
    (void)n->AsString();
    (void)n->AsData();
    (void)n->AsGUID();
    (void)n->AsFloat();
    (void)n->AsInt64();
    for (IPtr<IZtDataTreeAttribute> a = n->FirstAttribute(); a; a = a->Next()) {
      (void)a->AsString();
      (void)a->AsBoolean();
    }
    if (IPtr<IZtDataTreeNode> c = n->FirstChild()) {
      n = c;
      ++depth;
      continue;
    }
    for (;;) {
      if (depth == 0) return nodes;
      if (IPtr<IZtDataTreeNode> next = n->Next()) {
        n = next;
        break;
      }
      n = n->Parent();
      --depth;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  IPtr<IZtDataTreeNode> tree = ZtNewBinaryDataTree();
  try {
    TBytesStream in(TBytes(data, data + size));
    tree->LoadFromStream(&in);
  } catch (const EReadError&) {
    Walk(tree.get());  // what was read before the error stays usable
    return 0;
  }
  Walk(tree.get());
  const TBytes once = Written(tree.get());
  IPtr<IZtDataTreeNode> again = ZtNewBinaryDataTree();
  TBytesStream in(once);
  again->LoadFromStream(&in);  // must not raise
  if (Written(again.get()) != once) std::abort();
  return 0;
}
