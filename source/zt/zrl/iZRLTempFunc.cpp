// Temporary files and folders, claimed atomically.
#include "zt/zrl/iZRLTempFunc.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iZRLFileUtils.h"
#include "zt/zrl/iZRLGuids.h"
#include "zt/zrl/iZRLSystem.h"

namespace zt {

namespace {
// Names tried before giving up when every one is taken (a GUID repeats only
// when something else copies our names on purpose).
constexpr int kMaxAttempts = 100;

std::atomic<ZRLTempFunc::TGuidSource> gGuidSource{nullptr};

TGUID NewGuid() {
  const ZRLTempFunc::TGuidSource source = gGuidSource.load();
  return source ? source() : ZRLGuid::CreateNew();
}

String JoinFolder(const String& folder, const String& name) {
  if (folder.empty() || folder.back() == u'/') return folder + name;
  return folder + u"/" + name;
}
}  // namespace

String ZRLTempFunc::TempFileName(const TGUID& guid) {
  UInt64 tail = 0;
  for (int i = 7; i >= 0; --i) tail = (tail << 8) | guid.D4[i];
  return Format(u"File_%8x%4x%4x%16x_%s",
                {Cardinal(guid.D1), Word(guid.D2), Word(guid.D3), tail, u"~ZTT"});
}

void ZRLTempFunc::SetGuidSource(TGuidSource source) { gGuidSource.store(source); }

bool ZRLTempFunc::CreateTempDir(String& path) {
  String temp = ZRLSystem::GetTempDir();
  struct stat st{};
  if (::stat(StringToFileName(temp).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    const String dir = JoinFolder(temp, ZRLGuid::Pack(NewGuid()));
    if (::mkdir(StringToFileName(dir).c_str(), 0700) == 0) {
      path = dir;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

bool ZRLTempFunc::CreateTempFile(String& fileName) {
  return CreateTempFileEx(ZRLSystem::GetTempDir(), fileName);
}

bool ZRLTempFunc::CreateTempFileEx(StringView folderIn, String& fileName) {
  String folder = ZRLFile::ToSystemPath(folderIn);
  if (folder.empty()) folder = ZRLSystem::GetTempDir();
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    fileName = JoinFolder(folder, TempFileName(NewGuid()));
    const int fd =
        ::open(StringToFileName(fileName).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

}  // namespace zt
