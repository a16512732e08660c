// The framework's image list: the platform's image list whose stored form
// keeps three header bytes across saves. Reading remembers the bytes at
// stream offsets 6 to 8 (when the stream holds at least 19 bytes) and
// writing puts them back there after the platform has written the list, so
// a list loaded from a form file and saved again writes back what it was
// loaded with. A list never loaded (or loaded from fewer than 19 bytes) is
// written as the platform writes it. The stream's position is where the
// platform's reading or writing left it.
#pragma once

#include <vector>

#include "platform/graphics/GfxImageList.h"

namespace zt {

class TZCLCustImageList : public vcl::TCustomImageList {
  VCL_CLASS(TZCLCustImageList, vcl::TCustomImageList)
  using vcl::TCustomImageList::TCustomImageList;

  void ReadData(rtl::TStream* stream) override;
  void WriteData(rtl::TStream* stream) override;

  // The bytes kept from the last reading (empty or three).
  const std::vector<Byte>& VariablePiece() const { return fVariablePiece; }

 private:
  std::vector<Byte> fVariablePiece;
};

class TZCLImageList : public TZCLCustImageList {
  VCL_CLASS(TZCLImageList, TZCLCustImageList)
  using TZCLCustImageList::TZCLCustImageList;
};

}  // namespace zt
