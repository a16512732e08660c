// The ZIP wrapper factory.
#include "adopted/zal/iZipFileFactory.h"

namespace zt {

IPtr<IZtZipFile> CfxZipFileFactory::NewZipFile() {
  return IPtr<IZtZipFile>(NewObject<TZtZipFile>());
}

}  // namespace zt
