// The framework's package folder.
#include "zt/zrl/iZRLZantorEnv.h"

#include "zt/zrl/iZRLFileUtils.h"
#include "zt/zrl/iZRLSystem.h"

namespace zt {

String ZRLZantorEnv::PackagePathOf(StringView moduleFileName) {
  const String name = ZRLFile::ToSystemPath(moduleFileName);
  const size_t slash = name.find_last_of(u'/');
  if (slash == String::npos) return String();
  const String folder = name.substr(0, slash + 1);
  if (ZRLFile::Exists(folder + ZRLPackageFileName) || folder == u"/") return folder;
  // The parent: the folder without its last part.
  const size_t up = folder.find_last_of(u'/', folder.size() - 2);
  if (up == String::npos) return folder;
  const String parent = folder.substr(0, up + 1);
  return ZRLFile::Exists(parent + ZRLPackageFileName) ? parent : folder;
}

String ZRLZantorEnv::ZRLPackagePath() {
  const String module = ZRLSystem::GetDLLName(ZRLSystem::HInstance());
  return module.empty() ? String() : PackagePathOf(module);
}

String ZRLZantorEnv::GetFilePath(StringView relativePath) {
  return ZRLPackagePath() + ZRLFile::ToSystemPath(relativePath);
}

}  // namespace zt
