// File descriptors: an owner that closes at the end of its scope, a write
// that does not stop half-way, and files published whole or not at all.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>

#include "platform/rtl/RtlSignals.h"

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

// The file a chain of symbolic links that starts at `path` ends at (at most
// 40 links; relative targets are read from the link's folder); `path`
// itself when it is no link. The folders on the way are not resolved: a
// file renamed into the result's folder takes the result's place. A link
// whose target is missing gives that target, so that writing there makes
// the file the link names. A link in /proc (a descriptor's entry such as
// "/proc/self/fd/1", where "/dev/stdout" ends) names an open file, not a
// path, and is given as it is. A link that another user put in a shared
// sticky folder (/tmp) is not followed, as the system's rule for such
// links has it: the chain stops there and `refused` (when given) is set to
// EACCES; else to 0.
std::string FinalLinkTarget(const std::string& path, int* refused = nullptr);

// Removes the private files that writers killed while writing left for the
// place `path`: hidden ".NAME.plavex-tmp.XXXXXX" names of TPrivateFile that
// no living writer holds. Nothing else is touched: a user's ".NAME.backup",
// another program's ".NAME.XXXXXX" or "NAME.tmp1234_5" stay. Never fails;
// what cannot be removed stays. A folder of up to 2,048 names is read
// whole; a larger one in parts of 2,048 names, each call for a place going
// on where the last one for that place stopped - in this process, or in an
// earlier process of the user (kept in "$XDG_CACHE_HOME/plavex/
// leftover-scan", else "~/.cache/plavex/leftover-scan"), whose part the
// first call of a process reads after the top part - so that a call costs
// the same beside any number of files and what was left is gone after as
// many calls for its place as the folder has parts, whether one process
// makes them or each its own.
void RemoveStalePrivateFiles(const std::string& path);

// Gives the new file `to` what a replacement keeps of the file `from`
// (whose status is `old`): its access list and the notes programs keep on
// it (extended attributes), its permission bits whatever the umask and,
// where this process may give them, its owner and group. 0, or the errno
// when the access list cannot be given: the new file must then not take
// the old one's place, which would change who may use it.
int KeepReplacedFileAttributes(const std::string& from, const struct stat& old, int to);

// Writes all `size` bytes, retrying after signals; False on an error (errno
// tells which; EIO when a write made no progress).
bool FdWriteAll(int fd, const void* data, size_t size);

// A file written under a private name in the folder of its place and
// published under its final name once it is whole, by a link that never
// replaces what stands there (or, for a file its writer owns, by a rename
// over it). Until then nobody sees it under the final name, and a file that
// is never published is gone with the object. Where the file system allows
// (O_TMPFILE), the private file has no name at all, so that nothing of it
// is left even when the process is killed; elsewhere it is a hidden
// ".NAME.plavex-tmp.XXXXXX" beside its place. The private file is locked (flock) while
// its writer holds it, so that one left by a killed writer - a hidden name
// whose lock nobody holds - is told apart from one being written, and the
// next Create for the same place removes it. A terminating signal that ends
// the process (RtlSignals.h) takes a hidden name with it: the name is known
// to the signal road from the moment it is made (a signal that comes while
// it is made waits until it is known), and so is the name that a file
// without a name takes for a moment on its way to replacing a file. Paths
// are the system's.
class TPrivateFile {
 public:
  TPrivateFile() = default;
  // Discards the file unless it was published.
  ~TPrivateFile();
  TPrivateFile(const TPrivateFile&) = delete;
  TPrivateFile& operator=(const TPrivateFile&) = delete;

  // Makes the private file for the place `path`, with the permissions
  // `mode` (less the umask), after removing what killed writers left for
  // that place (RemoveStalePrivateFiles). False, errno set, when it cannot
  // be made (no folder, no right to write, no room).
  bool Create(const std::string& path, unsigned mode = 0666);
  int Fd() const { return fFd.Get(); }
  bool Valid() const { return fFd.Valid(); }
  // All bytes written at the file's position; False, errno set, otherwise.
  bool Write(const void* data, size_t size) { return FdWriteAll(fFd.Get(), data, size); }
  // The bytes written are on the disk (fdatasync).
  bool Sync();
  // Publishes the file under `path` (in the folder it was made for); nothing
  // that stands there is replaced: False with errno EEXIST then, and the
  // file stays private, so that another name may be tried. Other failures:
  // False, errno set.
  bool Publish(const std::string& path);
  // Publishes the file under `path`, replacing what stands there.
  bool Replace(const std::string& path);
  // Takes a published file back: its name is removed when it still names
  // this file (never a file another run put there). True when nothing of it
  // is published any more.
  bool Unpublish();
  // Closes the file; one not published is removed. False when closing
  // reported a failed late write.
  bool Close();
  // The path it was published under ("" until then).
  const std::string& Published() const { return fPublished; }
  // The private file's hidden name until it is published or closed; "" for
  // a file without a name.
  const std::string& Hidden() const { return fHidden; }

 private:
  // The hidden name's link made in the folder of `path` for the file
  // without a name; "" (errno set) when none could be made.
  std::string LinkHidden(const std::string& path);

  // Forgets the hidden name: published, or removed.
  void ForgetHidden();

  TFd fFd;
  // The private file's name; "" for a file without a name.
  std::string fHidden;
  // fHidden, removed should a terminating signal end the process.
  TRemovedOnSignal fHiddenOnSignal;
  std::string fPublished;
};

// The replacement of a file by name, under the one rule every writer of a
// file follows: the bytes go to a TPrivateFile beside the file, and Commit
// puts them on the disk and renames them over the file in one step, so that
// until then, and on any failure, the file is as it was. A symbolic link is
// followed: the file it ends at is replaced (beside it) and the link stays.
// A file replaced keeps its permissions, its access list and the notes
// programs keep on it (extended attributes) and, where this process may
// give it, its owner. A file that may not be written is not replaced either. A
// device or a pipe (/dev/null) is written into directly, and so is a
// descriptor of this process named by its /proc entry (/dev/stdout,
// /dev/fd/N): at its own position and with its own flags (a log opened for
// appending is appended to), whatever it is open on; one open for reading
// only is refused (EBADF), and so is another process's entry that names a
// file or a folder (EINVAL).
class TFileReplacement {
 public:
  TFileReplacement() = default;
  TFileReplacement(const TFileReplacement&) = delete;
  TFileReplacement& operator=(const TFileReplacement&) = delete;

  // Makes the private file (or opens the device) for `path`; `rights` are
  // the permission bits of a new file (0 = 0666, less the umask). 0, or the
  // errno of the refusal: EISDIR for a folder, EACCES for a file that may
  // not be written, ELOOP for links that never end at a file, ENXIO for a
  // pipe that nobody reads, those of TPrivateFile::Create.
  int Open(const std::string& path, unsigned rights = 0);
  // Where the bytes go.
  int Fd() const { return fDirect.Valid() ? fDirect.Get() : fFile.Fd(); }
  bool Direct() const { return fDirect.Valid(); }
  // The file replaced: `path`, or the file its links end at.
  const std::string& Target() const { return fTarget; }
  // The private file's hidden name, "" for a file without a name.
  const std::string& Hidden() const { return fFile.Hidden(); }
  // Syncs the new file and renames it over the target (a device: closes
  // it); False, errno set, when it cannot, the target then as it was.
  bool Commit();
  bool Committed() const { return fCommitted; }

 private:
  std::string fTarget;
  TPrivateFile fFile;
  TFd fDirect;
  bool fCommitted = false;
};

}  // namespace rtl
