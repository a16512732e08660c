// Shared declarations of the data-set layer.
#include "base/lib/Core/iDataSet.h"

#include "platform/db/DbDataSet.h"

namespace zt {

// Asks a data set whether a field may be read, allowing it when nothing protects the field, and
// separately turns bookmark bytes into an address.
bool ZtDataSetAccessible(vcl::TDataSet* dataSet, StringView fieldName, StringView objectLinkField) {
  if (!dataSet) return true;
  IPtr<IZtDatasetDataProtection> protection;
  if (!Supports<IZtDatasetDataProtection>(static_cast<IInterface*>(dataSet), protection)) return true;
  return protection->Accessible(fieldName, objectLinkField);
}

const void* CFxBookmark::BookmarkToObject(const TBytes& input) {
  if (input.size() != 8) throw EZtDataSetException(SZtBookmarkSize);
  std::uint64_t address = 0;
  // The lowest byte comes first: 1, 2 and six zeros give 0x201. Widening before the shift keeps
  // the upper four bytes.
  for (size_t i = 0; i < 8; ++i) address |= std::uint64_t(input[i]) << (8 * i);
  return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(address));
}

}  // namespace zt
