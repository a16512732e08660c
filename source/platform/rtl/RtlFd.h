// File descriptors: an owner that closes at the end of its scope, and a
// write that does not stop half-way.
#pragma once

#include <cstddef>

namespace rtl {

class TFd {
 public:
  explicit TFd(int fd = -1) : fFd(fd) {}
  ~TFd() { Reset(); }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  TFd(TFd&& other) noexcept : fFd(other.fFd) { other.fFd = -1; }
  TFd& operator=(TFd&& other) noexcept;

  int Get() const { return fFd; }
  bool Valid() const { return fFd >= 0; }
  // Closes now, ignoring the result.
  void Reset();
  // Gives the descriptor up without closing it.
  int Release();
  // Closes now; False when close reports an error (a failed late write).
  bool Close();

 private:
  int fFd;
};

// Writes all `size` bytes, retrying after signals; False on an error (errno
// tells which; EIO when a write made no progress).
bool FdWriteAll(int fd, const void* data, size_t size);

}  // namespace rtl
