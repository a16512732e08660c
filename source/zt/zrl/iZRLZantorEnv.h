// `ZRLZantorEnv`: finds the framework's package folder - the folder of the
// module the framework is linked into, or its parent when the package file
// lies there.
#pragma once

#include "platform/rtl/RtlTypes.h"

namespace zt {

// The package file looked for beside the module.
inline constexpr char16_t ZRLPackageFileName[] = u"zrl280.bpl";

struct ZRLZantorEnv {
  ZRLZantorEnv() = delete;

  // PackagePathOf(the module's own file name); "" when the module's file
  // name cannot be read.
  static String ZRLPackagePath();
  // ZRLPackagePath() + relativePath ("\" read as "/").
  static String GetFilePath(StringView relativePath);

  // The folder of `moduleFileName` with a trailing "/"; its parent folder
  // instead when the package file is not in the folder but is in the parent.
  static String PackagePathOf(StringView moduleFileName);
};

}  // namespace zt
