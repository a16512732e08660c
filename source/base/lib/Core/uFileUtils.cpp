// Temporary files and small file and folder helpers, over POSIX calls.
#include "base/lib/Core/uFileUtils.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/lib/Core/uCoreFunc.h"
#include "platform/rtl/RtlFd.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iZRLFileUtils.h"
#include "zt/zrl/iZRLGuids.h"
#include "zt/zrl/iZRLSystem.h"

namespace zt {

namespace {

constexpr size_t kNameMax = 255;
constexpr size_t kPathMax = 4095;

String Slashed(StringView path) { return ZRLFile::ToSystemPath(path); }

std::string Native(StringView path) { return rtl::StringToFileName(Slashed(path)); }

// The folder part with its trailing "/" ("" when there is none).
String FolderPart(StringView path) {
  const size_t slash = path.rfind(u'/');
  return slash == StringView::npos ? String() : String(path.substr(0, slash + 1));
}

String NamePart(StringView path) {
  const size_t slash = path.rfind(u'/');
  return String(slash == StringView::npos ? path : path.substr(slash + 1));
}

bool LStat(const std::string& path, struct stat& st) { return ::lstat(path.c_str(), &st) == 0; }

bool EntryExists(const std::string& path) {
  struct stat st;
  return LStat(path, st);
}

bool IsLink(const std::string& path) {
  struct stat st;
  return LStat(path, st) && S_ISLNK(st.st_mode);
}

[[noreturn]] void RaiseErrno() { RaiseLastOSError(errno); }

// The folder part of a system path ("." for a bare name).
std::string FolderOfNative(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Whether two paths name one entry of one folder (not two links of a file):
// the same name in the same folder, however the folders are written.
bool SameEntry(const std::string& a, const std::string& b) {
  const size_t slashA = a.find_last_of('/');
  const size_t slashB = b.find_last_of('/');
  const std::string nameA = slashA == std::string::npos ? a : a.substr(slashA + 1);
  const std::string nameB = slashB == std::string::npos ? b : b.substr(slashB + 1);
  if (nameA != nameB) return false;
  struct stat folderA, folderB;
  return ::stat(FolderOfNative(a).c_str(), &folderA) == 0 && ::stat(FolderOfNative(b).c_str(), &folderB) == 0 &&
         folderA.st_dev == folderB.st_dev && folderA.st_ino == folderB.st_ino;
}

[[noreturn]] void RaiseNamed(const String& path, StringView reason) {
  throw EZtTempFile(Format(SZtTempFileCreateNamedError, {path, String(reason)}));
}

// Refuses names that could leave the folder they are meant for or that the
// file system cannot hold.
void CheckName(const String& path) {
  const std::string bytes = rtl::StringToFileName(path);
  if (bytes.size() > kPathMax) RaiseNamed(path, SZtTempFileBadName);
  size_t start = 0;
  while (start <= bytes.size()) {
    size_t end = bytes.find('/', start);
    if (end == std::string::npos) end = bytes.size();
    const std::string_view part(bytes.data() + start, end - start);
    if (part == ".." || part.size() > kNameMax) RaiseNamed(path, SZtTempFileBadName);
    start = end + 1;
  }
  if (NamePart(path).empty()) RaiseNamed(path, SZtTempFileBadName);
}

// Every missing folder of `path` made with `mode`.
void MakeFolders(StringView path, mode_t mode) {
  const std::string native = Native(path);
  if (native.empty()) return;
  size_t pos = 0;
  while (pos != std::string::npos) {
    pos = native.find('/', pos + 1);
    const std::string part = native.substr(0, pos);
    if (part.empty()) continue;
    if (::mkdir(part.c_str(), mode) == 0) continue;
    const int error = errno;
    struct stat st;
    if (error == EEXIST && ::stat(part.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    RaiseLastOSError(error);
  }
}

// The existence test of the named constructors.
void CheckTarget(const String& path, bool canOverwrite) {
  const std::string native = Native(path);
  if (IsLink(native)) RaiseNamed(path, SZtTempFileIsLink);
  if (!canOverwrite && EntryExists(native)) RaiseNamed(path, SZtTempFileExists);
}

String TrimTrailingSlashes(String s) {
  while (!s.empty() && s.back() == u'/') s.pop_back();
  return s;
}

String TrimLeadingSlashes(String s) {
  size_t i = 0;
  while (i < s.size() && s[i] == u'/') ++i;
  return s.substr(i);
}

// `name` with its extension replaced by `ext` (appended when it has none).
String ChangeExt(StringView name, StringView ext) {
  const String folder = FolderPart(name);
  String file = NamePart(name);
  const size_t dot = file.rfind(u'.');
  if (dot != String::npos) file.resize(dot);
  return folder + file + String(ext);
}

template <class Attempt>
bool TryAttempts(Integer maxAttempts, Attempt attempt) {
  Integer made = 0;
  do {
    if (attempt()) return true;
    ++made;
  } while (made <= maxAttempts);
  return false;
}

[[noreturn]] void RaiseAttemptsExhausted() {
  throw EZtTempFile(Format(SZtTempFileCreateError, {String(SZtTempFileMaxAttempts)}));
}

void CopyBytes(int from, int to) {
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(from, buffer, sizeof buffer);
    if (n == 0) return;
    if (n < 0) {
      if (errno == EINTR) continue;
      RaiseErrno();
    }
    if (!rtl::FdWriteAll(to, buffer, size_t(n))) RaiseErrno();
  }
}

class TClosingFd {
 public:
  explicit TClosingFd(int fd) : fFd(fd) {}
  ~TClosingFd() {
    if (fFd >= 0) ::close(fFd);
  }
  TClosingFd(const TClosingFd&) = delete;
  TClosingFd& operator=(const TClosingFd&) = delete;
  int Get() const { return fFd; }
  // Closes now, reporting the failure of the close.
  void Close() {
    const int fd = fFd;
    fFd = -1;
    if (::close(fd) != 0) RaiseErrno();
  }

 private:
  int fFd;
};

// Walks the entries of a folder (without following links); False when the
// folder cannot be read.
template <class Visit>
bool ForEachEntry(const std::string& folder, Visit visit) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return false;
  }
  std::vector<std::pair<std::string, bool>> entries;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    const bool isFolder =
        ::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
    entries.emplace_back(name, isFolder);
  }
  ::closedir(dir);
  for (const auto& [name, isFolder] : entries) visit(name, isFolder);
  return true;
}

void EmptyFolder(const String& path, bool ignoreError) {
  const std::string native = Native(path);
  ForEachEntry(native, [&](const std::string& name, bool isFolder) {
    const String child = ZtJoinPathParts({StringView(path), StringView(rtl::FileNameToString(name))});
    if (isFolder)
      CFxDirectory::Delete(child, ignoreError);
    else
      CFxFile::Delete(child, ignoreError);
  });
}

}  // namespace

// ---------------------------------------------------------------------------
// TZtTempFile

TZtTempFile::TZtTempFile(String baseDir, String subDir, String fileName)
    : fBaseDir(std::move(baseDir)), fSubDir(std::move(subDir)), fFileName(std::move(fileName)) {}

TZtTempFile::~TZtTempFile() {
  try {
    if (!fFileName.empty()) {
      const std::string file = Native(Path());
      struct stat st;
      if (LStat(file, st) && !S_ISDIR(st.st_mode)) ::unlink(file.c_str());
    }
    String sub = TrimTrailingSlashes(fSubDir);
    while (!ZtTextIsVoid(sub)) {
      if (::rmdir(Native(ZtJoinPathParts({StringView(fBaseDir), StringView(sub)})).c_str()) != 0) break;
      const size_t slash = sub.rfind(u'/');
      sub = slash == String::npos ? String() : TrimTrailingSlashes(sub.substr(0, slash));
    }
  } catch (...) {
    // Release never raises.
  }
}

String TZtTempFile::Path() {
  return ZtJoinPathParts({StringView(fBaseDir), StringView(fSubDir), StringView(fFileName)});
}

IPtr<IZtTempFile> TZtTempFile::Create() {
  String name;
  if (!TryAttempts(MaxAttempts, [&] { return ZtNewTempFile(name); })) RaiseAttemptsExhausted();
  return IPtr<IZtTempFile>(NewObject<TZtTempFile>(FolderPart(name), String(), NamePart(name)));
}

IPtr<IZtTempFile> TZtTempFile::CreateWithExt(StringView ext) {
  String extension(ext);
  if (!extension.empty() && extension[0] != u'.') extension.insert(extension.begin(), u'.');
  String candidate;
  const bool found = TryAttempts(MaxAttempts, [&] {
    String name;
    if (!ZtNewTempFile(name)) return false;
    candidate = ChangeExt(name, extension);
    ::unlink(Native(name).c_str());
    return !EntryExists(Native(candidate));
  });
  if (!found) RaiseAttemptsExhausted();
  return IPtr<IZtTempFile>(
      NewObject<TZtTempFile>(FolderPart(candidate), String(), NamePart(candidate)));
}

IPtr<IZtTempFile> TZtTempFile::CreateWithFileName(StringView fileName, bool canOverwrite) {
  const String name = Slashed(fileName);
  CheckName(name);
  String base, sub;
  const String folder = FolderPart(name);
  if (!folder.empty()) {
    base = folder;
  } else {
    base = ZRLSystem::GetTempDir();
    sub = ZRLGuid::CreateNewPacked();
    MakeFolders(ZtJoinPathParts({StringView(base), StringView(sub)}), 0700);
  }
  const String file = NamePart(name);
  CheckTarget(ZtJoinPathParts({StringView(base), StringView(sub), StringView(file)}), canOverwrite);
  return IPtr<IZtTempFile>(NewObject<TZtTempFile>(base, sub, file));
}

IPtr<IZtTempFile> TZtTempFile::CreateWithFileNameWithSubdir(StringView fileName, bool createSubdir,
                                                            bool canOverwrite) {
  const String name = Slashed(fileName);
  CheckName(name);
  const String base = ZRLSystem::GetTempDir();
  const String relative = createSubdir ? TrimTrailingSlashes(TrimLeadingSlashes(FolderPart(name))) : String();
  const String sub = ZtJoinPathParts({StringView(ZRLGuid::CreateNewPacked()), StringView(relative)});
  MakeFolders(ZtJoinPathParts({StringView(base), StringView(sub)}), 0700);
  const String file = NamePart(name);
  CheckTarget(ZtJoinPathParts({StringView(base), StringView(sub), StringView(file)}), canOverwrite);
  return IPtr<IZtTempFile>(NewObject<TZtTempFile>(base, sub, file));
}

// ---------------------------------------------------------------------------
// CFxFile

namespace {

// Raises EOSError of `error` whose text names the files `names` and the
// reason (`text`: the names, then the reason).
[[noreturn]] void RaiseNaming(StringView text, std::initializer_list<StringView> names, int error) {
  EOSError e = CreateOSError(error);
  std::vector<String> parts(names.begin(), names.end());
  parts.push_back(SysErrorMessage(error));
  std::vector<TVarRec> args(parts.begin(), parts.end());
  e.SetMessage(Format(text, args));
  throw e;
}

// Runs `body`; an EOSError it raises is raised again naming the files.
template <class Body>
void Naming(StringView text, std::initializer_list<StringView> names, Body body) {
  try {
    body();
  } catch (const EOSError& e) {
    RaiseNaming(text, names, int(e.ErrorCode));
  }
}

// Copies the bytes of `from` as the file `target` with `mode`: written
// under a private name beside the target and put in its place only when
// whole and on the disk, so that a copy that fails or is killed midway
// leaves the old target (or no target) as it was. `replace`: what stands
// at the target (a link: the link itself) is replaced; else it is kept and
// the copy fails with EEXIST.
void CopyWhole(int from, mode_t mode, const std::string& target, bool replace) {
  rtl::TPrivateFile to;
  if (!to.Create(target, mode)) RaiseErrno();
  CopyBytes(from, to.Fd());
  // The source's mode, which the process's umask took bits from at the
  // open, where the file system keeps modes.
  (void)::fchmod(to.Fd(), mode);
  if (!to.Sync()) RaiseErrno();
  if (!(replace ? to.Replace(target) : to.Publish(target))) RaiseErrno();
  if (!to.Close()) RaiseErrno();
}

}  // namespace

namespace {

void CopyFile(StringView sourceFile, StringView targetFile, bool canOverwrite) {
  const std::string source = Native(sourceFile);
  const std::string target = Native(targetFile);
  TClosingFd from(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (from.Get() < 0) RaiseErrno();
  struct stat st;
  if (::fstat(from.Get(), &st) != 0) RaiseErrno();
  if (S_ISDIR(st.st_mode)) RaiseLastOSError(EISDIR);
  const mode_t mode = st.st_mode & 0777;
  struct stat old;
  const bool exists = LStat(target, old);
  if (exists && S_ISLNK(old.st_mode)) RaiseLastOSError(ELOOP);
  if (exists && !canOverwrite) RaiseLastOSError(EEXIST);
  if (exists && S_ISDIR(old.st_mode)) RaiseLastOSError(EISDIR);
  if (exists && old.st_dev == st.st_dev && old.st_ino == st.st_ino) return;  // the file onto itself
  CopyWhole(from.Get(), mode, target, canOverwrite);
}

}  // namespace

void CFxFile::Delete(StringView fileName, bool ignoreError) {
  if (::unlink(Native(fileName).c_str()) != 0 && !ignoreError) RaiseNaming(SFxFileDeleteError, {fileName}, errno);
}

String CFxFile::ExtractFileNameWithoutExt(StringView name) {
  String file = NamePart(Slashed(name));
  const size_t dot = file.rfind(u'.');
  if (dot != String::npos) file.resize(dot);
  return file;
}

namespace {

void MoveFile(StringView srcFileName, StringView destFileName) {
  const std::string source = Native(srcFileName);
  const std::string dest = Native(destFileName);
  // Everything that can refuse the move is asked before the target is
  // touched: a move that fails leaves both files as they were.
  struct stat src;
  if (!LStat(source, src)) RaiseErrno();
  struct stat old;
  if (LStat(dest, old)) {
    if (S_ISDIR(old.st_mode)) RaiseLastOSError(EISDIR);
    if (old.st_dev == src.st_dev && old.st_ino == src.st_ino) {
      // One file under both names: a move onto its own name changes nothing;
      // from another link of it, only the source's name goes.
      if (SameEntry(source, dest)) return;
      CFxFile::Delete(srcFileName, false);
      return;
    }
  }
  // The target, read-only or not (a link: the link itself), is replaced in
  // one step by the rename.
  if (::rename(source.c_str(), dest.c_str()) == 0) return;
  const int error = errno;
  if (error != EXDEV || !S_ISREG(src.st_mode)) RaiseLastOSError(error);
  // Another file system: the copy takes the target's place whole, then the
  // source goes. A source whose folder would keep it is refused first.
  const std::string folder = FolderOfNative(source);
  if (::access(folder.c_str(), W_OK | X_OK) != 0) RaiseErrno();
  TClosingFd from(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (from.Get() < 0) RaiseErrno();
  CopyWhole(from.Get(), src.st_mode & 0777, dest, true);
  CFxFile::Delete(srcFileName, false);
}

}  // namespace

String CFxFile::ReplaceNotAllowedChars(StringView fileName, StringView replacement) {
  static constexpr Char kNotAllowed[] = {u'\\', u'/', u':', u'*', u'?', u'"', u'<', u'>', u'|'};
  String result(fileName);
  for (Char c : kNotAllowed) {
    String next;
    next.reserve(result.size());
    for (Char r : result) {
      if (r == c)
        next += replacement;
      else
        next += r;
    }
    result = std::move(next);
  }
  return result;
}

namespace {

void RenameFile(StringView oldName, StringView newName) {
  const std::string from = Native(oldName);
  const std::string to = Native(newName);
  // As the platform's move: an existing target is not replaced.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return;
  int error = errno;
  if (error == EINVAL || error == ENOSYS) {
    if (EntryExists(to)) RaiseLastOSError(EEXIST);
    if (::rename(from.c_str(), to.c_str()) == 0) return;
    error = errno;
  }
  if (error != EXDEV) RaiseLastOSError(error);
  // Another file system: a file is copied, then its source deleted.
  struct stat st;
  if (!LStat(from, st) || !S_ISREG(st.st_mode)) RaiseLastOSError(EXDEV);
  CopyFile(oldName, newName, false);
  CFxFile::Delete(oldName, false);
}

}  // namespace

void CFxFile::Copy(StringView sourceFile, StringView targetFile, bool canOverwrite) {
  Naming(SFxFileCopyError, {sourceFile, targetFile}, [&] { CopyFile(sourceFile, targetFile, canOverwrite); });
}

void CFxFile::Move(StringView srcFileName, StringView destFileName) {
  Naming(SFxFileMoveError, {srcFileName, destFileName}, [&] { MoveFile(srcFileName, destFileName); });
}

void CFxFile::Rename(StringView oldName, StringView newName) {
  Naming(SFxFileRenameError, {oldName, newName}, [&] { RenameFile(oldName, newName); });
}

// ---------------------------------------------------------------------------
// CFxDirectory

void CFxDirectory::Create(StringView path) { MakeFolders(path, 0777); }

void CFxDirectory::Delete(StringView path, bool ignoreError) {
  const String folder = Slashed(path);
  const std::string native = rtl::StringToFileName(folder);
  if (IsLink(native)) {
    CFxFile::Delete(folder, ignoreError);
    return;
  }
  EmptyFolder(folder, ignoreError);
  if (::rmdir(native.c_str()) != 0 && !ignoreError) RaiseErrno();
}

void CFxDirectory::Empty(StringView path, bool ignoreError) { EmptyFolder(Slashed(path), ignoreError); }

}  // namespace zt
