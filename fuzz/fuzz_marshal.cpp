// Arbitrary bytes read as a data tree, then loaded as an object through the
// marshaller (the storable containers, boxed values and maps nesting one
// another through "ClassID"). An object that loads is saved again, and what
// it saves must load: the stored form of every object reads back.
//
// The framework's own exceptions on bad input are fine (a read error, an
// unknown class, a tree nested deeper than the marshaller reads, a missing
// node that a class requires); a crash, a sanitizer report, a stack
// overflow, a leak or a hang is not.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "base/lib/Core/uDataTree.h"
#include "base/lib/Core/uMarshal.h"
#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlException.h"
#include "FuzzStartUnits.h"

namespace {

using namespace zt;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  IPtr<IZtDataTreeNode> tree = ZtNewBinaryDataTree();
  try {
    TBytesStream in(TBytes(data, data + size));
    tree->LoadFromStream(&in);
  } catch (const EReadError&) {
    // What was read before the error is a tree like any other.
  }
  IPtr<IZtSerializable> object;
  try {
    object = ZtMarshal->Load(tree.get());
  } catch (const rtl::Exception&) {
    return 0;
  }
  if (!object) return 0;
  IPtr<IZtDataTreeNode> saved = ZtNewBinaryDataTree();
  ZtMarshal->Save(saved.get(), object.get());
  const IPtr<IZtSerializable> again = ZtMarshal->Load(saved.get());  // must not raise
  if (!again || again->ClassID() != object->ClassID()) std::abort();
  return 0;
}
