/*
 * Queries the reader for the optional `IZtTCPBytesLeft` and passes its count on unchanged.
 */
#include "base/lib/Core/iTCPComm.h"

namespace zt {

Int64 ZtTCPBytesLeft(IZtTCPReader* reader) {
  IPtr<IZtTCPBytesLeft> left;
  if (!Supports<IZtTCPBytesLeft>(static_cast<IInterface*>(reader), left)) return -1;
  return left->GetBytesLeft();
}

}  // namespace zt
