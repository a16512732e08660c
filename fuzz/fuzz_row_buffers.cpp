// Arbitrary bytes as the wire form of a row buffer or an action record, read
// through the in-memory wire reader. The first byte chooses the target
// (modulo 9): the seven buffer classes (custom, row, parameter row, input,
// multi-row, parameter multi-row, batch rows), an action item, an action
// result; the rest is the stream. Bad input may only raise the wire errors
// (ETCPError, ETCPDisconnected) or the row buffers' 12200/12201; an
// assertion failure, any other exception, a crash, a leak or a large
// allocation is a finding. Whatever loaded is read value by value, and must
// save, load and save again to the same bytes.
//
// Seeds: fuzz/corpus/row_buffers (each class with all column types, nulls
// and blocks; an item with parameters and batch rows; a result with rows).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "base/lib/Core/Backend.Db.Types.h"
#include "base/lib/Core/uTCPMemory.h"
#include "zt/zrl/uError.h"
#include "FuzzStartUnits.h"

namespace {

using namespace zt;

bool Expected(const rtl::Exception& e) {
  if (dynamic_cast<const ETCPError*>(&e)) return true;
  if (const auto* z = dynamic_cast<const ZtError*>(&e)) return z->ErrorCode() == 12200 || z->ErrorCode() == 12201;
  return false;
}

std::unique_ptr<TZtCustomRowBuffer> NewKind(int kind) {
  switch (kind) {
    case 0: return std::unique_ptr<TZtCustomRowBuffer>(NewObject<TZtCustomRowBuffer>());
    case 1: return std::unique_ptr<TZtCustomRowBuffer>(NewObject<TZtRowBuffer>());
    case 2: return std::unique_ptr<TZtCustomRowBuffer>(NewObject<TZtParamRowBuffer>());
    case 3: return std::unique_ptr<TZtCustomRowBuffer>(NewObject<TZtInputRowBuffer>());
    case 4: return std::unique_ptr<TZtCustomRowBuffer>(NewObject<TZtMultiRowsBuffer>());
    case 5: return std::unique_ptr<TZtCustomRowBuffer>(NewObject<TZtParamMultiRowsBuffer>());
    default: return std::unique_ptr<TZtCustomRowBuffer>(NewObject<TZtBatchRowsBuffer>());
  }
}

// Reads every value of the current row the way its column type allows.
void Touch(TZtCustomRowBuffer* b) {
  for (Integer i = 0; i < b->Structure()->FieldCount(); ++i) {
    switch (b->Structure()->Field(i).fDataType) {
      case dtVarBytes: b->GetBlobData(i); break;
      default: b->GetDataAsStringN(i); break;
    }
  }
  b->GetDataSize();
}

void TouchAll(TZtCustomRowBuffer* b) {
  if (auto* m = dynamic_cast<TZtMultiRowsBuffer*>(b))
    m->Each([](TZtCustomRowBuffer* row) { Touch(row); });
  else if (!b->IsRowBufferNil())
    Touch(b);
}

template <class Save, class Load>
void FixedPoint(Save save, Load load) {
  IPtr<TZtMemoryTCPWriter> first(NewObject<TZtMemoryTCPWriter>());
  save(first.get());
  IPtr<TZtMemoryTCPReader> reader(NewObject<TZtMemoryTCPReader>(first->Bytes()));
  load(reader.get());
  if (reader->CanRead(0)) std::abort();
  IPtr<TZtMemoryTCPWriter> second(NewObject<TZtMemoryTCPWriter>());
  save(second.get());
  if (second->Bytes() != first->Bytes()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int kind = data[0] % 9;
  IPtr<TZtMemoryTCPReader> reader(NewObject<TZtMemoryTCPReader>(std::span<const Byte>(data + 1, size - 1)));
  std::unique_ptr<TZtCustomRowBuffer> buffer;
  TActionItem item;
  TActionResult result;
  // Only loading may fail; what loaded must go out and back without error.
  try {
    if (kind < 7) {
      buffer = NewKind(kind);
      buffer->NetLoad(reader.get());
    } else if (kind == 7) {
      item.Deserialize(reader.get());
    } else {
      result.Deserialize(reader.get());
    }
  } catch (const rtl::Exception& e) {
    if (!Expected(e)) std::abort();
    return 0;
  }
  if (kind < 7) {
    TouchAll(buffer.get());
    auto again = NewKind(kind);
    FixedPoint([&](IZtTCPWriter* w) { buffer->NetSaveS(w); },
               [&](IZtTCPReader* r) {
                 again->NetLoad(r);
                 buffer.swap(again);
               });
  } else if (kind == 7) {
    FixedPoint([&](IZtTCPWriter* w) { item.Serialize(w); }, [&](IZtTCPReader* r) { item.Deserialize(r); });
  } else {
    TouchAll(result.Rows->Get());
    FixedPoint([&](IZtTCPWriter* w) { result.Serialize(w); }, [&](IZtTCPReader* r) { result.Deserialize(r); });
  }
  return 0;
}
