// Where ZIP archive wrappers come from.
#pragma once

#include "adopted/zal/uZipFile.h"

namespace zt {

struct CfxZipFileFactory {
  CfxZipFileFactory() = delete;
  // A new wrapper without an archive.
  static IPtr<IZtZipFile> NewZipFile();
};

}  // namespace zt
