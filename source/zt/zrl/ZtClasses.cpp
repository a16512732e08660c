// The framework's file stream.
#include "zt/zrl/ZtClasses.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iZRLFileUtils.h"

namespace zt {

namespace {

// The descriptor for the file, or -1 with `error` set.
int OpenHandle(const String& path, Word mode, Cardinal rights, int& error) {
  const bool create = mode == fmCreate;
  int flags = O_CLOEXEC;
  if (create) {
    flags |= O_RDWR | O_CREAT | O_TRUNC;
  } else {
    switch (mode & 0x0003) {
      case fmOpenWrite: flags |= O_WRONLY; break;
      case fmOpenReadWrite: flags |= O_RDWR; break;
      default: flags |= O_RDONLY; break;
    }
  }
  error = 0;
  if (path.empty()) {
    error = ENOENT;
    return -1;
  }
  const std::string name = StringToFileName(path);
  int fd;
  do fd = ::open(name.c_str(), flags, rights ? mode_t(rights) : mode_t(0666));
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {  // a folder is no file
    ::close(fd);
    error = EISDIR;
    return -1;
  }
  return fd;
}

int OpenOrRaise(StringView fileName, Word mode, Cardinal rights) {
  const String path = ZRLFile::ToSystemPath(fileName);
  int error = 0;
  const int fd = OpenHandle(path, mode, rights, error);
  if (fd >= 0) return fd;
  const String full = ZRLFile::GetFullPath(path, u"");
  const String reason = SysErrorMessage(error);
  if (mode == fmCreate) throw EFCreateError(Format(SFCreateErrorEx, {full, reason}));
  throw EFOpenError(Format(SFOpenErrorEx, {full, reason}));
}

}  // namespace

TZtFileStream::TZtFileStream(StringView fileName, Word mode) : TZtFileStream(fileName, mode, 0) {}

TZtFileStream::TZtFileStream(StringView fileName, Word mode, Cardinal rights)
    : THandleStream(OpenOrRaise(fileName, mode, rights)) {}

TZtFileStream::~TZtFileStream() {
  if (fHandle >= 0) ZRLFile::FileClose(fHandle);
}

}  // namespace zt
