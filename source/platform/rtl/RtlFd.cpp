// File descriptors.
#include "platform/rtl/RtlFd.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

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

// ---------------------------------------------------------------------------
// TPrivateFile

namespace {

std::string FolderOfPath(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOfPath(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The mark of a private file's hidden name: what tells it from a user's
// own ".NAME.backup" or another program's ".NAME.XXXXXX", which are never
// taken for one.
constexpr char kHiddenMark[] = ".plavex-tmp.";

// The hidden name beside `path` without its last six characters, which a
// caller fills ("XXXXXX" for mkostemp): ".NAME.plavex-tmp." with NAME cut
// so that the whole stays a valid name.
std::string HiddenStem(const std::string& path) {
  std::string name = NameOfPath(path);
  if (name.size() > 200) name.resize(200);
  const std::string folder = FolderOfPath(path);
  return (folder == "/" ? std::string() : folder) + "/." + name + kHiddenMark;
}

// `stem` and a tail of six random letters and digits, drawn anew for each
// `attempt`.
std::string RandomName(const std::string& stem, int attempt) {
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char random[6] = {};
  if (::getrandom(random, sizeof random, 0) != ssize_t(sizeof random))
    for (size_t i = 0; i < sizeof random; ++i) random[i] = (unsigned char)(::getpid() + attempt * 7 + i * 13);
  std::string name = stem;
  for (const unsigned char r : random) name += kChars[r % (sizeof kChars - 1)];
  return name;
}

// A file without a name is published through its entry in /proc.
std::string ProcFdPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

bool SameFile(int fd, const std::string& path) {
  struct stat a {}, b {};
  return ::fstat(fd, &a) == 0 && ::lstat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Takes the writer's lock on a private file, waiting out a cleaner that
// holds it for a moment; False, errno set, on failure.
bool LockWriter(int fd) {
  int r;
  do r = ::flock(fd, LOCK_EX);
  while (r != 0 && errno == EINTR);
  return r == 0;
}

bool IsHiddenTail(const char* tail) {
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  size_t n = 0;
  for (; tail[n] != 0; ++n)
    if (std::strchr(kChars, tail[n]) == nullptr) return false;
  return n == 6;
}

constexpr long kProcSuperMagic = 0x9fa0;

// True when `path` is an entry of a /proc file system (its folder is on
// one): a link there, such as a descriptor's "/proc/self/fd/1", names an
// open file of a process, not a file by its name.
bool InProc(const std::string& path) {
  struct statfs fs {};
  return ::statfs(FolderOfPath(path).c_str(), &fs) == 0 && long(fs.f_type) == kProcSuperMagic;
}

// The descriptor of this process that `path` is the /proc entry of
// ("/proc/self/fd/N", "/dev/fd/N", "/dev/stdout"'s end), or -1.
int OwnDescriptorEntry(const std::string& path) {
  const std::string name = NameOfPath(path);
  if (name.empty() || name.size() > 9 || name.find_first_not_of("0123456789") != std::string::npos) return -1;
  struct stat folder {};
  if (!InProc(path) || ::stat(FolderOfPath(path).c_str(), &folder) != 0) return -1;
  for (const char* own : {"/proc/self/fd", "/proc/thread-self/fd"}) {
    struct stat st {};
    if (::stat(own, &st) == 0 && st.st_dev == folder.st_dev && st.st_ino == folder.st_ino) return std::atoi(name.c_str());
  }
  return -1;
}

// The system's rule for links in shared folders, kept also where the
// system does not keep it (fs.protected_symlinks = 0) and where links are
// followed here rather than by open(): a link in a folder that everybody
// may write and that keeps its files to their owners (sticky, like /tmp)
// is followed only when it belongs to this process's user or to the
// folder's owner, never when another user planted it there.
bool MayFollow(const std::string& link, const struct stat& st) {
  struct stat folder {};
  if (::stat(FolderOfPath(link).c_str(), &folder) != 0) return true;
  if ((folder.st_mode & S_ISVTX) == 0 || (folder.st_mode & S_IWOTH) == 0) return true;
  return st.st_uid == ::geteuid() || st.st_uid == folder.st_uid;
}

// The extended attributes of the file `from` on the file `to`: its access
// list (who besides owner and group may use it) and the notes programs
// keep on it (user.*). False, errno set, when the access list cannot be
// given, so that a replacement never changes who may use the file; other
// attributes this process may not set (security.*, trusted.*) stay behind.
bool CopyAttributes(const std::string& from, int to) {
  ssize_t n = ::listxattr(from.c_str(), nullptr, 0);
  if (n <= 0) return true;  // none, or a file system without them
  std::string names(size_t(n), '\0');
  n = ::listxattr(from.c_str(), names.data(), names.size());
  if (n <= 0) return true;
  names.resize(size_t(n));
  for (size_t at = 0; at < names.size();) {
    const std::string name = names.c_str() + at;
    at += name.size() + 1;
    ssize_t size = ::getxattr(from.c_str(), name.c_str(), nullptr, 0);
    if (size < 0) continue;
    std::string value(size_t(size), '\0');
    size = ::getxattr(from.c_str(), name.c_str(), value.data(), value.size());
    if (size < 0) continue;
    if (::fsetxattr(to, name.c_str(), value.data(), size_t(size), 0) != 0 && name == "system.posix_acl_access")
      return false;
  }
  return true;
}

}  // namespace

int KeepReplacedFileAttributes(const std::string& from, const struct stat& old, int to) {
  // The list first, while the new file is still this process's own.
  if (!CopyAttributes(from, to)) return errno;
  (void)::fchmod(to, old.st_mode & 07777);
  struct stat now {};
  if (::fstat(to, &now) == 0 && (now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
      ::fchown(to, old.st_uid, old.st_gid) == 0)
    (void)::fchmod(to, old.st_mode & 07777);  // a new owner takes the set-id bits
  return 0;
}

std::string FinalLinkTarget(const std::string& path, int* refused) {
  if (refused != nullptr) *refused = 0;
  std::string current = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode) || InProc(current)) return current;
    if (!MayFollow(current, st)) {
      if (refused != nullptr) *refused = EACCES;
      return current;
    }
    std::string target(size_t(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
    if (n <= 0 || size_t(n) >= target.size()) return current;
    target.resize(size_t(n));
    if (target[0] == '/') {
      current = target;
    } else {
      const size_t slash = current.find_last_of('/');
      current = slash == std::string::npos ? target : current.substr(0, slash + 1) + target;
    }
  }
  return current;
}

namespace {

// How many names of a folder one save reads for what killed writers left:
// a folder of fewer names is read whole by each save; a larger one is read
// in turns, each save of a place going on where the last save of that
// place stopped, so that a save costs the same beside any number of files.
constexpr size_t kStaleScanNames = 2048;

// Where the last save of each place stopped reading its folder (the
// folder's device and node and the place's hidden prefix); a few hundred
// places are remembered, and a place forgotten starts again at the top.
struct TStaleScanKey {
  dev_t Dev;
  ino_t Ino;
  std::string Prefix;
  bool operator==(const TStaleScanKey&) const = default;
};
struct TStaleScanPositions {
  std::mutex Lock;
  std::vector<std::pair<TStaleScanKey, long>> Positions;
};
// Ends with the module that holds it (a library unloaded gives its memory
// back); a save made after that, from another object's end, remembers
// nothing.
std::atomic<bool> gStaleScanPositionsGone{false};
struct TStaleScanPositionsHolder {
  TStaleScanPositions Positions;
  ~TStaleScanPositionsHolder() { gStaleScanPositionsGone = true; }
};
TStaleScanPositions* StaleScanPositions() {
  static TStaleScanPositionsHolder holder;
  return gStaleScanPositionsGone ? nullptr : &holder.Positions;
}

// Where a save stopped reading a large folder is also kept for the
// user's later processes, in "$XDG_CACHE_HOME/plavex/leftover-scan" (else
// "~/.cache/plavex/leftover-scan"), one line "dev ino prefix-in-hex
// position" a place, the last 256 places: a program that saves once a
// run goes on where the run before stopped. Only a save beside more names
// than one save reads looks at it. A line that cannot be read is passed
// over; a store that cannot be used keeps nothing.
std::string StaleScanStore() {
  const char* cache = ::getenv("XDG_CACHE_HOME");
  if (cache != nullptr && cache[0] == '/') return std::string(cache) + "/plavex/leftover-scan";
  const char* home = ::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.cache/plavex/leftover-scan";
  return std::string();
}

std::string StaleScanLineKey(const TStaleScanKey& key) {
  std::string hex;
  for (const unsigned char c : key.Prefix) {
    char h[3];
    std::snprintf(h, sizeof h, "%02x", c);
    hex += h;
  }
  return std::to_string(static_cast<unsigned long long>(key.Dev)) + " " +
         std::to_string(static_cast<unsigned long long>(key.Ino)) + " " + hex + " ";
}

// Opens the store, locked; -1 when there is none to be had.
int OpenStaleScanStore(bool create) {
  const std::string store = StaleScanStore();
  if (store.empty()) return -1;
  if (create) {
    // Its folders, private to the user.
    for (size_t at = store.find('/', 1); at != std::string::npos; at = store.find('/', at + 1))
      (void)::mkdir(store.substr(0, at).c_str(), 0700);
  }
  const int fd =
      ::open(store.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | (create ? O_CREAT : 0), 0600);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    ::close(fd);
    return -1;
  }
  // Its users hold it for a moment; one that holds it longer is passed by.
  for (int tries = 0; ::flock(fd, LOCK_EX | LOCK_NB) != 0; ++tries) {
    if ((errno != EWOULDBLOCK && errno != EINTR) || tries >= 50) {
      ::close(fd);
      return -1;
    }
    const struct timespec pause {0, 2 * 1000 * 1000};
    ::nanosleep(&pause, nullptr);
  }
  return fd;
}

std::vector<std::string> ReadStaleScanLines(int fd) {
  std::string text;
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, off_t(text.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || text.size() > (1u << 20)) break;
    text.append(buffer, size_t(n));
  }
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    if (end == std::string::npos) break;
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// The position kept for `key`; 0 for none.
long KeptStaleScanPosition(const TStaleScanKey& key) {
  const int fd = OpenStaleScanStore(false);
  if (fd < 0) return 0;
  const TFd owner(fd);
  const std::string head = StaleScanLineKey(key);
  long position = 0;
  for (const std::string& line : ReadStaleScanLines(fd))
    if (line.starts_with(head)) {
      char* end = nullptr;
      const long value = std::strtol(line.c_str() + head.size(), &end, 10);
      if (end != nullptr && *end == 0 && value > 0) position = value;
    }
  return position;
}

// Keeps `position` for `key` (0: forgets it).
void KeepStaleScanPosition(const TStaleScanKey& key, long position) {
  const int fd = OpenStaleScanStore(position != 0);
  if (fd < 0) return;
  const TFd owner(fd);
  const std::string head = StaleScanLineKey(key);
  std::vector<std::string> lines;
  for (std::string& line : ReadStaleScanLines(fd))
    if (!line.starts_with(head)) lines.push_back(std::move(line));
  if (position != 0) lines.push_back(head + std::to_string(position));
  if (lines.size() > 256) lines.erase(lines.begin(), lines.end() - 256);
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  if (::pwrite(fd, text.data(), text.size(), 0) == ssize_t(text.size()))
    (void)::ftruncate(fd, off_t(text.size()));
}

}  // namespace

void RemoveStalePrivateFiles(const std::string& path) {
  const std::string folder = FolderOfPath(path);
  const std::string stem = HiddenStem(path);
  const std::string hiddenPrefix = stem.substr(stem.find_last_of('/') + 1);
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const int dirFd = ::dirfd(dir);
  struct stat self {};
  const bool known = ::fstat(dirFd, &self) == 0;
  const TStaleScanKey key{self.st_dev, self.st_ino, hiddenPrefix};
  long start = 0;
  if (TStaleScanPositions* positions = known ? StaleScanPositions() : nullptr) {
    const std::lock_guard lock(positions->Lock);
    for (const auto& [k, at] : positions->Positions)
      if (k == key) start = at;
  }
  if (start != 0) ::seekdir(dir, start);
  bool wrapped = start == 0;
  // A process that knows no place yet and finds the folder larger than
  // one turn goes on, for one more turn, where an earlier one stopped.
  bool kept = start != 0 || !known;
  long stop = 0;  // where the next save goes on; 0: at the top
  size_t limit = kStaleScanNames;
  for (size_t read = 0;;) {
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) {
      if (wrapped) break;
      // The rest of this turn from the top.
      ::rewinddir(dir);
      wrapped = true;
      continue;
    }
    const char* name = entry->d_name;
    if (std::strncmp(name, hiddenPrefix.c_str(), hiddenPrefix.size()) == 0 &&
        IsHiddenTail(name + hiddenPrefix.size())) {
      // Left by a killed writer when no writer holds its lock; the name
      // must still be that file when the lock is ours.
      const TFd fd(::openat(dirFd, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
      struct stat a {}, b {};
      if (fd.Valid() && ::flock(fd.Get(), LOCK_EX | LOCK_NB) == 0 && ::fstat(fd.Get(), &a) == 0 &&
          S_ISREG(a.st_mode) && ::fstatat(dirFd, name, &b, AT_SYMLINK_NOFOLLOW) == 0 && a.st_dev == b.st_dev &&
          a.st_ino == b.st_ino)
        ::unlinkat(dirFd, name, 0);
    }
    if (++read >= limit) {
      if (!kept) {
        kept = true;
        if (const long other = KeptStaleScanPosition(key); other != 0) {
          ::seekdir(dir, other);
          wrapped = false;
          limit += kStaleScanNames;
          continue;
        }
      }
      stop = ::telldir(dir);
      if (stop < 0) stop = 0;
      break;
    }
  }
  ::closedir(dir);
  if (!known) return;
  // Read in turns, or a turn kept before read to its end: the place is
  // kept for this process and the user's later ones.
  if (stop != 0 || start != 0 || limit > kStaleScanNames) KeepStaleScanPosition(key, stop);
  TStaleScanPositions* positions = StaleScanPositions();
  if (positions == nullptr) return;
  const std::lock_guard lock(positions->Lock);
  auto& list = positions->Positions;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->first == key) {
      list.erase(it);
      break;
    }
  if (stop == 0) return;  // read whole: the next save starts at the top
  if (list.size() >= 256) list.erase(list.begin());
  list.emplace_back(key, stop);
}

TPrivateFile::~TPrivateFile() { Close(); }

bool TPrivateFile::Create(const std::string& path, unsigned mode) {
  Close();
  fPublished.clear();
  RemoveStalePrivateFiles(path);
  const std::string folder = FolderOfPath(path);
  // A file without a name, where the file system makes one and /proc can
  // give it a name later.
  if (::access("/proc/self/fd", X_OK) == 0) {
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode_t(mode));
    if (fd >= 0) {
      fFd = TFd(fd);
      // Locked before it can have a name, so that no cleaner takes it.
      if (!LockWriter(fd)) {
        const int err = errno;
        fFd.Reset();
        errno = err;
        return false;
      }
      return true;
    }
    // Refusals that say the folder or the rights are wrong stand; those
    // that say the file system cannot make such a file fall back.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
  }
  int fd = -1;
  std::string hidden;
  {
    // No terminating signal comes between the name's making and its being
    // known to the signal road: one that comes meanwhile waits.
    const TTerminatingSignalsHeld held;
    // The new file's permissions are `mode` less the umask, which the
    // system applies as it makes the file.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
      hidden = RandomName(HiddenStem(path), attempt);
      fd = ::open(hidden.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, mode_t(mode));
      if (fd < 0 && errno == EEXIST) continue;
      if (fd < 0) return false;
      // A cleaner may have taken the new name before the lock was ours:
      // then the name is gone or another file's, and a new one is made.
      if (!LockWriter(fd)) {
        const int err = errno;
        ::close(fd);
        ::unlink(hidden.c_str());
        errno = err;
        return false;
      }
      if (!SameFile(fd, hidden)) {
        ::close(fd);
        fd = -1;
      }
    }
    if (fd < 0) {
      errno = EEXIST;
      return false;
    }
    fFd = TFd(fd);
    fHidden = hidden;
    fHiddenOnSignal.Set(fHidden);
  }
  return true;
}

bool TPrivateFile::Sync() { return ::fdatasync(fFd.Get()) == 0; }

std::string TPrivateFile::LinkHidden(const std::string& path) {
  const std::string stem = HiddenStem(path);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = RandomName(stem, attempt);
    if (::linkat(AT_FDCWD, ProcFdPath(fFd.Get()).c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
      return name;
    if (errno != EEXIST) return std::string();
  }
  errno = EEXIST;
  return std::string();
}

bool TPrivateFile::Publish(const std::string& path) {
  if (!fFd.Valid() || !fPublished.empty()) {
    errno = EBADF;
    return false;
  }
  if (fHidden.empty()) {
    if (::linkat(AT_FDCWD, ProcFdPath(fFd.Get()).c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0)
      return false;
  } else if (::renameat2(AT_FDCWD, fHidden.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) {
    ForgetHidden();
  } else {
    // A file system that cannot rename without replacing: a second link,
    // which never replaces either, then the private name goes.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
    if (::link(fHidden.c_str(), path.c_str()) != 0) return false;
    ::unlink(fHidden.c_str());
    ForgetHidden();
  }
  fPublished = path;
  return true;
}

bool TPrivateFile::Replace(const std::string& path) {
  if (!fFd.Valid() || !fPublished.empty()) {
    errno = EBADF;
    return false;
  }
  if (fHidden.empty()) {
    // The name the file takes on its way is never left behind: a
    // terminating signal that comes meanwhile waits until it is renamed
    // or removed.
    const TTerminatingSignalsHeld held;
    const std::string hidden = LinkHidden(path);
    if (hidden.empty()) return false;
    if (::rename(hidden.c_str(), path.c_str()) != 0) {
      const int err = errno;
      ::unlink(hidden.c_str());
      errno = err;
      return false;
    }
  } else {
    if (::rename(fHidden.c_str(), path.c_str()) != 0) return false;
    ForgetHidden();
  }
  fPublished = path;
  return true;
}

bool TPrivateFile::Unpublish() {
  if (fPublished.empty()) return true;
  if (fFd.Valid() && SameFile(fFd.Get(), fPublished) && ::unlink(fPublished.c_str()) != 0) return false;
  fPublished.clear();
  return true;
}

void TPrivateFile::ForgetHidden() {
  fHidden.clear();
  fHiddenOnSignal.Clear();
}

bool TPrivateFile::Close() {
  const bool closed = fFd.Close();
  if (!fHidden.empty()) {
    ::unlink(fHidden.c_str());
    ForgetHidden();
  }
  return closed;
}

// ---------------------------------------------------------------------------
// TFileReplacement

int TFileReplacement::Open(const std::string& path, unsigned rights) {
  if (path.empty()) return ENOENT;
  if (path.back() == '/') return EISDIR;
  int refused = 0;
  fTarget = FinalLinkTarget(path, &refused);
  if (refused != 0) return refused;
  // A descriptor of this process named by its /proc entry (/dev/stdout,
  // /dev/fd/N): the descriptor is written, where its opener put it (a log
  // opened for appending is appended to), never the file it names replaced.
  const int own = OwnDescriptorEntry(fTarget);
  if (own >= 0) {
    const int flags = ::fcntl(own, F_GETFL);
    if (flags < 0) return errno;
    if ((flags & O_ACCMODE) == O_RDONLY) return EBADF;
    const int fd = ::fcntl(own, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return errno;
    fDirect = TFd(fd);
    return 0;
  }
  // Still a link after as many as the system follows: refused as open()
  // refuses it, the links left as they are.
  struct stat end {};
  if (::lstat(fTarget.c_str(), &end) == 0 && S_ISLNK(end.st_mode) && !InProc(fTarget)) return ELOOP;
  struct stat old {};
  bool exists = true;
  if (::stat(fTarget.c_str(), &old) != 0) {
    // Only a name that is not there is made; a chain of links without an
    // end (ELOOP), a file where a folder should be (ENOTDIR) or a folder
    // that may not be searched are refused as open() refuses them.
    if (errno != ENOENT) return errno;
    exists = false;
  }
  // Another process's descriptor: written into by name like a device,
  // but a file or a folder it names is not replaced nor written over.
  if (exists && InProc(fTarget) && (S_ISREG(old.st_mode) || S_ISDIR(old.st_mode))) {
    struct stat entry {};
    if (::lstat(fTarget.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode)) return EINVAL;
  }
  if (exists && S_ISDIR(old.st_mode)) return EISDIR;
  if (exists && !S_ISREG(old.st_mode)) {
    // Opened without waiting: a pipe that nobody reads is refused (ENXIO)
    // instead of holding the save for ever; once open, writes wait as
    // they would.
    int fd;
    do fd = ::open(fTarget.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno;
    fDirect = TFd(fd);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
      const int error = errno;
      fDirect.Reset();
      return error;
    }
    return 0;
  }
  // A file that may not be written is not replaced either.
  if (exists && ::access(fTarget.c_str(), W_OK) != 0) return errno;
  if (!fFile.Create(fTarget, exists ? unsigned(old.st_mode & 07777) : rights ? rights : 0666u)) return errno;
  if (exists) {
    if (const int error = KeepReplacedFileAttributes(fTarget, old, fFile.Fd())) {
      fFile.Close();
      return error;
    }
  }
  return 0;
}

bool TFileReplacement::Commit() {
  if (fCommitted) return true;
  if (fDirect.Valid()) {
    if (!fDirect.Close()) return false;
    fCommitted = true;
    return true;
  }
  if (!fFile.Sync() || !fFile.Replace(fTarget)) {
    const int error = errno;
    fFile.Close();
    errno = error;
    return false;
  }
  fCommitted = true;
  // The new name on the disk too; a folder that cannot say so costs nothing.
  const TFd dir(::open(FolderOfPath(fTarget).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Valid()) (void)::fsync(dir.Get());
  fFile.Close();
  return true;
}

}  // namespace rtl
