// File descriptors.
#include "platform/rtl/RtlFd.h"

#include <unistd.h>

#include <cerrno>

namespace rtl {

TFd& TFd::operator=(TFd&& other) noexcept {
  if (this != &other) {
    Reset();
    fFd = other.fFd;
    other.fFd = -1;
  }
  return *this;
}

void TFd::Reset() {
  if (fFd >= 0) ::close(fFd);
  fFd = -1;
}

int TFd::Release() {
  const int fd = fFd;
  fFd = -1;
  return fd;
}

bool TFd::Close() {
  const int fd = fFd;
  fFd = -1;
  return fd < 0 || ::close(fd) == 0;
}

bool FdWriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = EIO;  // nothing written and no error: the device is full or gone
      return false;
    }
    p += n;
    size -= size_t(n);
  }
  return true;
}

}  // namespace rtl
