// The ZIP wrapper over libzip. libzip's errors are turned into the wrapper's
// two failures here and nowhere else.
#include "adopted/zal/uZipFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlFd.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlLibrary.h"
#include "platform/rtl/RtlSignals.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iZRLFileUtils.h"
#include "zt/zrl/iZRLStreams.h"

namespace zt {

namespace {

// libzip, loaded on first use (only statement archives need it).
#define ZT_ZIP_FUNCTIONS(X)                                                                             \
  X(zip_close) X(zip_discard) X(zip_encryption_method_supported) X(zip_error_fini) X(zip_error_init)   \
  X(zip_fclose) X(zip_file_add)                                                                        \
  X(zip_file_get_external_attributes) X(zip_fopen_index) X(zip_fread) X(zip_get_name)                  \
  X(zip_get_num_entries) X(zip_name_locate) X(zip_open) X(zip_open_from_source)                        \
  X(zip_set_default_password) X(zip_source_buffer_create) X(zip_source_close) X(zip_source_file_create) \
  X(zip_source_free) X(zip_source_is_deleted) X(zip_source_keep) X(zip_source_open) X(zip_source_read)  \
  X(zip_stat_index) X(zip_stat_init)

struct TZipApi {
  ZT_ZIP_FUNCTIONS(RTL_LIBRARY_FIELD)
  explicit TZipApi(rtl::TLazyLibrary& lib) { ZT_ZIP_FUNCTIONS(RTL_LIBRARY_RESOLVE) }
};

rtl::TLazyLibrary gZipLibrary("libzip.so.4", "PLAVEX_ZIP_LIBRARY");
rtl::TLazyApi<TZipApi> gZip(gZipLibrary);

const TZipApi& Zip() { return gZip.Get(); }

}  // namespace

namespace {

constexpr size_t kChunk = 64 * 1024;

// An empty archive: the end-of-central-directory record alone.
const unsigned char kEmptyArchive[22] = {'P', 'K', 5, 6};

[[noreturn]] void ProcessError(StringView name) {
  throw EZipFile(Format(SZtZipProcessError, {name}));
}
// The entry cannot be extracted, and why.
[[noreturn]] void ExtractError(StringView name, StringView reason) {
  throw EExtractZipFile(Format(SZtZipExtractError, {name}) + u" " + String(reason));
}
[[noreturn]] void FolderError(StringView name, StringView folder, int error) {
  ExtractError(name, Format(SZtZipFolderNotWritable, {folder, SysErrorMessage(error)}));
}
// `shown` joined with `part` by one "/".
String JoinShown(StringView shown, StringView part) {
  String out(shown);
  if (!out.empty() && out.back() != u'/') out += u'/';
  out += part;
  return out;
}

std::string ZipSystemPath(StringView path) { return StringToUtf8(ZRLFile::ToSystemPath(path)); }

String WithSlashes(StringView name) {
  String out(name);
  for (Char& c : out)
    if (c == u'\\') c = u'/';
  return out;
}

// The text after the last "/" or "\".
String ZipBareName(StringView name) {
  const size_t p = name.find_last_of(u"/\\");
  return String(p == StringView::npos ? name : name.substr(p + 1));
}


using rtl::TFd;


enum class TEntryKind { File, Directory, Other };

// The checked parts of an entry's stored name: its folders and its file
// name (empty for a folder entry).
struct TEntryPlan {
  zip_uint64_t Index = 0;
  String Name;  // as stored, for messages
  TEntryKind Kind = TEntryKind::File;
  std::vector<std::string> Folders;
  std::string FileName;
};

// Splits a stored name into safe parts ("/" and "\\" both separate them);
// null, or why the name is refused: empty, absolute (a leading delimiter or
// a drive "X:"), holding a part "..", or a file of no name ("./"). Parts
// "." and empty ones ("./s1.CDF", "vypis//s1.CDF") are dropped.
const char16_t* SplitName(const std::string& stored, bool isDirectory, std::vector<std::string>& folders,
                          std::string& fileName) {
  folders.clear();
  fileName.clear();
  if (stored.empty()) return SZtZipNameEmpty;
  std::string name = stored;
  for (char& c : name)
    if (c == '\\') c = '/';
  if (name[0] == '/') return SZtZipNameAbsolute;
  if (name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
    return SZtZipNameAbsolute;
  bool trailing = false;
  if (name.back() == '/') {
    trailing = true;
    name.pop_back();
    if (name.empty()) return SZtZipNameAbsolute;
  }
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t p = name.find('/', start);
    const std::string part =
        name.substr(start, p == std::string::npos ? std::string::npos : p - start);
    // Only a whole part ".." leads out; "..s1.CDF" is a name like any other.
    // A part "." or an empty one (two slashes) stays where it is.
    if (part == "..") return SZtZipNameParent;
    if (!part.empty() && part != ".") parts.push_back(part);
    if (p == std::string::npos) break;
    start = p + 1;
  }
  if (isDirectory || trailing) {
    folders = std::move(parts);
  } else {
    if (parts.empty()) return SZtZipNameNoFile;  // "." names no file
    fileName = parts.back();
    parts.pop_back();
    folders = std::move(parts);
  }
  return nullptr;
}

// The path an entry takes below the target: its folders and file name
// joined by "/".
std::string PathKey(const std::vector<std::string>& folders, const std::string& fileName) {
  std::string key;
  for (const std::string& folder : folders) key += folder + "/";
  if (fileName.empty()) {
    if (!key.empty()) key.pop_back();
  } else {
    key += fileName;
  }
  return key;
}

// Every folder the path `folders` passes: "a", "a/b", ...
void AddFolderKeys(const std::vector<std::string>& folders, std::unordered_set<std::string>& keys) {
  std::string key;
  for (const std::string& folder : folders) {
    if (!key.empty()) key += '/';
    key += folder;
    keys.insert(key);
  }
}

// The 32-bit DOS date-time of a local time; 0 before 1980.
Integer DosDateTime(time_t value) {
  struct tm t;
  if (localtime_r(&value, &t) == nullptr || t.tm_year < 80) return 0;
  const Cardinal dos = (Cardinal(t.tm_year - 80) << 25) | (Cardinal(t.tm_mon + 1) << 21) |
                       (Cardinal(t.tm_mday) << 16) | (Cardinal(t.tm_hour) << 11) |
                       (Cardinal(t.tm_min) << 5) | Cardinal(t.tm_sec / 2);
  return Integer(dos);
}

std::string TempName() {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  char text[40];
  std::snprintf(text, sizeof text, ".zt-%016llx.part", static_cast<unsigned long long>(random()));
  return text;
}

}  // namespace

struct TZtZipFile::TImpl {
  zip_t* Archive = nullptr;
  String ArchiveName;
  String Password;
  // An archive opened from a stream: its memory source, kept so that the
  // saved archive can be read back into the stream.
  TStream* Stream = nullptr;
  zip_source_t* StreamSource = nullptr;
  // An archive file opened for writing: held in memory (Owned) and written
  // whole by Close, when it changed or must be made.
  std::unique_ptr<TBytesStream> Owned;
  bool MustWrite = false;
  bool Changed = false;
  std::vector<char> Buffer;
  // The paths of the archive's entries, made for the first entry extracted
  // alone and dropped when entries change: how many files take each path,
  // and every folder on the entries' paths.
  bool Indexed = false;
  std::unordered_map<std::string, size_t> FileKeys;
  std::unordered_set<std::string> FolderKeys;

  ~TImpl() {
    if (Archive) Zip().zip_discard(Archive);
    if (StreamSource) Zip().zip_source_free(StreamSource);
  }

  void ApplyPassword() {
    if (!Archive) return;
    const std::string p = StringToUtf8(Password);
    Zip().zip_set_default_password(Archive, p.empty() ? nullptr : p.c_str());
  }

  void IndexPaths() {
    if (Indexed) return;
    FileKeys.clear();
    FolderKeys.clear();
    const zip_int64_t count = Archive ? Zip().zip_get_num_entries(Archive, 0) : 0;
    for (zip_int64_t i = 0; i < count; ++i) {
      const String name = EntryName(zip_uint64_t(i));
      const bool isDirectory = KindOf(zip_uint64_t(i), name) == TEntryKind::Directory;
      std::vector<std::string> folders;
      std::string fileName;
      if (SplitName(StringToUtf8(name), isDirectory, folders, fileName) != nullptr) continue;
      AddFolderKeys(folders, FolderKeys);
      if (!isDirectory) ++FileKeys[PathKey(folders, fileName)];
    }
    Indexed = true;
  }

  bool InRange(Integer index) const {
    return Archive && index >= 0 && index < Zip().zip_get_num_entries(Archive, 0);
  }

  // Opens an entry for reading; nullptr when it cannot be read. An entry
  // encrypted by a method the library lacks is refused before it is opened:
  // the library's own refusal of such an entry leaks the sources it set up.
  zip_file_t* OpenEntry(zip_uint64_t index) const {
    zip_stat_t st;
    Zip().zip_stat_init(&st);
    if (Zip().zip_stat_index(Archive, index, 0, &st) == 0 && (st.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 &&
        st.encryption_method != ZIP_EM_NONE && !Zip().zip_encryption_method_supported(st.encryption_method, 0))
      return nullptr;
    return Zip().zip_fopen_index(Archive, index, 0);
  }

  String EntryName(zip_uint64_t index) const {
    const char* name = Zip().zip_get_name(Archive, index, ZIP_FL_ENC_GUESS);
    return name ? Utf8ToString(name) : String();
  }

  TEntryKind KindOf(zip_uint64_t index, const String& name) const {
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (Zip().zip_file_get_external_attributes(Archive, index, 0, &opsys, &attributes) == 0) {
      if (opsys == ZIP_OPSYS_UNIX) {
        const mode_t type = mode_t(attributes >> 16) & S_IFMT;
        if (type == S_IFDIR) return TEntryKind::Directory;
        if (type != 0 && type != S_IFREG) return TEntryKind::Other;
      } else if (opsys == ZIP_OPSYS_DOS && (attributes & 0x10) != 0) {
        return TEntryKind::Directory;
      }
    }
    if (!name.empty() && (name.back() == u'/' || name.back() == u'\\'))
      return TEntryKind::Directory;
    return TEntryKind::File;
  }

  // The checked parts of the entry's name. With `flat` the folders are
  // dropped: a file goes under its bare name, a folder entry writes nothing.
  TEntryPlan Plan(zip_uint64_t index, bool flat) const {
    TEntryPlan plan;
    plan.Index = index;
    plan.Name = EntryName(index);
    plan.Kind = KindOf(index, plan.Name);
    if (plan.Kind == TEntryKind::Other) ExtractError(plan.Name, SZtZipNotAFile);
    if (const char16_t* refused =
            SplitName(StringToUtf8(plan.Name), plan.Kind == TEntryKind::Directory, plan.Folders, plan.FileName))
      ExtractError(plan.Name, refused);
    if (flat) plan.Folders.clear();
    return plan;
  }

  // The folder `path` opened; created (with its missing parents) when
  // `create`. Failure raises the extraction error for `entry`.
  static TFd OpenBase(StringView path, bool create, StringView entry) {
    const std::string base = ZipSystemPath(path.empty() ? StringView(u".") : path);
    TFd fd(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.Valid() && create) {
      for (size_t p = 1; p <= base.size(); ++p) {
        if (p < base.size() && base[p] != '/') continue;
        const std::string prefix = base.substr(0, p);
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) break;
      }
      fd = TFd(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    if (!fd.Valid()) FolderError(entry, path.empty() ? StringView(u".") : path, errno);
    return fd;
  }

  // The folders below `base`, each created when `create` and entered
  // without following a symbolic link; a link or a file in a folder's place
  // is refused naming it. `shown` is the base's path for messages; it
  // becomes the path of the innermost folder. With `missing`, a folder that
  // is not there (and not created) ends the walk: *missing is set and an
  // invalid descriptor returned.
  static TFd OpenFolders(const TFd& base, const std::vector<std::string>& folders, bool create,
                         StringView entry, String& shown, bool* missing = nullptr) {
    TFd current(::dup(base.Get()));
    if (!current.Valid()) FolderError(entry, shown, errno);
    for (const std::string& folder : folders) {
      const String parent = shown;
      shown = JoinShown(shown, Utf8ToString(folder));
      if (create && ::mkdirat(current.Get(), folder.c_str(), 0700) != 0 && errno != EEXIST)
        FolderError(entry, parent, errno);
      TFd next(
          ::openat(current.Get(), folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (!next.Valid()) {
        const int error = errno;
        struct stat st{};
        if (::fstatat(current.Get(), folder.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
          if (S_ISLNK(st.st_mode)) ExtractError(entry, Format(SZtZipFolderIsLink, {shown}));
          if (!S_ISDIR(st.st_mode)) ExtractError(entry, Format(SZtZipFolderIsFile, {shown}));
        } else if (missing != nullptr && errno == ENOENT) {
          *missing = true;
          return TFd();
        }
        FolderError(entry, shown, error);
      }
      current = std::move(next);
    }
    return current;
  }

  // What stands at the place `target` of the folder: nothing, or a regular
  // file this process may write; anything else is refused naming it.
  static void CheckPlace(const TFd& folder, StringView folderShown, const std::string& target, StringView entry) {
    struct stat existing{};
    if (::fstatat(folder.Get(), target.c_str(), &existing, AT_SYMLINK_NOFOLLOW) != 0) return;
    const String shown = JoinShown(folderShown, Utf8ToString(target));
    if (!S_ISREG(existing.st_mode)) ExtractError(entry, Format(SZtZipNameTaken, {shown}));
    if (::faccessat(folder.Get(), target.c_str(), W_OK, 0) != 0)
      ExtractError(entry, Format(SZtZipFileNotWritable, {shown, SysErrorMessage(errno)}));
  }

  // What the target folder holds in the places of the entries: a link or a
  // file where a folder goes, a link, a folder or another special file
  // where a file goes, or a file that may not be written, refused before
  // anything is written. A folder that is not there yet holds nothing.
  static void CheckPlaces(StringView basePath, const std::vector<const TEntryPlan*>& plans,
                          const std::vector<std::string>& targets) {
    const std::string baseSystem = ZipSystemPath(basePath.empty() ? StringView(u".") : basePath);
    const TFd base(::open(baseSystem.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!base.Valid()) return;  // made, or refused, by OpenBase
    for (size_t i = 0; i < plans.size(); ++i) {
      const TEntryPlan& plan = *plans[i];
      String shown(basePath.empty() ? StringView(u".") : basePath);
      bool missing = false;
      const TFd folder = OpenFolders(base, plan.Folders, false, plan.Name, shown, &missing);
      if (!missing && plan.Kind == TEntryKind::File) CheckPlace(folder, shown, targets[i], plan.Name);
    }
  }

  // The entry streamed into a new temporary file in `folder`, renamed to
  // `target` when complete; the temporary file is removed on failure.
  void WriteEntry(const TFd& folder, StringView folderShown, zip_uint64_t index, const std::string& target,
                  StringView entry) {
    // A signal that ends the process while the entry is written takes the
    // temporary file with it: one that comes between the file's making and
    // its being known to the signal road waits until it is known.
    std::string tempPath = ZipSystemPath(folderShown);
    if (!tempPath.empty() && tempPath.back() != '/') tempPath += '/';
    rtl::TRemovedOnSignal removedOnSignal;
    std::string temp;
    TFd out;
    int openError = 0;
    {
      const rtl::TTerminatingSignalsHeld held(true);
      for (int attempt = 0; attempt < 16 && !out.Valid(); ++attempt) {
        temp = TempName();
        out = TFd(::openat(folder.Get(), temp.c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!out.Valid() && errno != EEXIST) break;
      }
      if (out.Valid())
        removedOnSignal.Set(tempPath + temp);
      else
        openError = errno;
    }
    if (!out.Valid()) FolderError(entry, folderShown, openError);
    zip_stat_t st;
    Zip().zip_stat_init(&st);
    const bool stated = Zip().zip_stat_index(Archive, index, 0, &st) == 0;
    // No more bytes than the archive records for the entry.
    const zip_uint64_t recorded = stated && (st.valid & ZIP_STAT_SIZE) != 0 ? st.size : UINT64_MAX;
    bool readOk = false;
    bool taken = false;
    int notWritable = 0;
    int writeError = 0;
    if (zip_file_t* in = OpenEntry(index)) {
      if (Buffer.size() < kChunk) Buffer.resize(kChunk);
      readOk = true;
      zip_uint64_t total = 0;
      for (;;) {
        const zip_int64_t n = Zip().zip_fread(in, Buffer.data(), Buffer.size());
        if (n < 0 || (n > 0 && zip_uint64_t(n) > recorded - total)) {
          readOk = false;
          break;
        }
        if (n == 0) break;
        total += zip_uint64_t(n);
        if (!rtl::FdWriteAll(out.Get(), Buffer.data(), size_t(n))) {
          writeError = errno;
          break;
        }
      }
      if (Zip().zip_fclose(in) != 0) readOk = false;
    }
    if (readOk && writeError == 0) {
      if (stated && (st.valid & ZIP_STAT_MTIME) != 0) {
        const struct timespec times[2] = {{st.mtime, 0}, {st.mtime, 0}};
        ::futimens(out.Get(), times);
      }
      // A file replaced keeps what every replacing writer keeps (its
      // permissions, access list, notes and owner) and one that may not be
      // written is not replaced; a link, a folder or any other entry of the
      // name is neither followed nor replaced.
      struct stat existing{};
      if (::fstatat(folder.Get(), target.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISREG(existing.st_mode)) {
          taken = true;
        } else if (::faccessat(folder.Get(), target.c_str(), W_OK, 0) != 0) {
          notWritable = errno;
        } else {
          const TFd old(::openat(folder.Get(), target.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
          if (!old.Valid())
            writeError = errno;
          else if (const int error = rtl::KeepReplacedFileAttributes(
                       ::access("/proc/self/fd", X_OK) == 0 ? "/proc/self/fd/" + std::to_string(old.Get())
                                                            : tempPath + target,
                       existing, out.Get()))
            writeError = error;
        }
      }
      if (::close(out.Release()) != 0 && writeError == 0) writeError = errno;
    }
    out.Reset();
    if (readOk && writeError == 0 && !taken && notWritable == 0 &&
        ::renameat(folder.Get(), temp.c_str(), folder.Get(), target.c_str()) != 0)
      writeError = errno;
    if (!readOk || writeError != 0 || taken || notWritable != 0) {
      ::unlinkat(folder.Get(), temp.c_str(), 0);
      const String shown = JoinShown(folderShown, Utf8ToString(target));
      if (taken) ExtractError(entry, Format(SZtZipNameTaken, {shown}));
      if (notWritable != 0) ExtractError(entry, Format(SZtZipFileNotWritable, {shown, SysErrorMessage(notWritable)}));
      if (writeError != 0) FolderError(entry, folderShown, writeError);
      ExtractError(entry, SZtZipEntryDamaged);
    }
  }

  void Extract(const TEntryPlan& plan, const TFd& base, StringView basePath, bool createSubdirs,
               const std::string& targetName) {
    String shown(basePath.empty() ? StringView(u".") : basePath);
    const TFd folder = OpenFolders(base, plan.Folders, createSubdirs, plan.Name, shown);
    if (plan.Kind == TEntryKind::File) WriteEntry(folder, shown, plan.Index, targetName, plan.Name);
  }
};

TZtZipFile::TZtZipFile() : fImpl(std::make_unique<TImpl>()) {}

TZtZipFile::~TZtZipFile() {
  TImpl& impl = *fImpl;
  // An archive file released without Close - a failure before it, an
  // exception on its way - is left on the disk as it was: only a Close
  // publishes what was added.
  if (impl.Archive != nullptr && impl.Owned) {
    Zip().zip_discard(std::exchange(impl.Archive, nullptr));
    if (zip_source_t* source = std::exchange(impl.StreamSource, nullptr)) Zip().zip_source_free(source);
    impl.Stream = nullptr;
    impl.Owned.reset();
    return;
  }
  try {
    Close();
  } catch (...) {
    // A failed save while the wrapper goes away: the archive is released.
  }
}

String TZtZipFile::Password() { return fImpl->Password; }

void TZtZipFile::SetPassword(StringView value) {
  fImpl->Password = String(value);
  fImpl->ApplyPassword();
}

String TZtZipFile::GetFileName(Integer index) {
  if (!fImpl->InRange(index)) throw EListError(Format(SListIndexError, {index}));
  return fImpl->EntryName(zip_uint64_t(index));
}

bool TZtZipFile::IsFolder(Integer index) {
  if (!fImpl->InRange(index)) throw EListError(Format(SListIndexError, {index}));
  const zip_uint64_t i = zip_uint64_t(index);
  return fImpl->KindOf(i, fImpl->EntryName(i)) == TEntryKind::Directory;
}

Integer TZtZipFile::GetFileCount() {
  return fImpl->Archive ? Integer(Zip().zip_get_num_entries(fImpl->Archive, 0)) : 0;
}

Integer TZtZipFile::GetModifiedDateTime(Integer index) {
  if (!fImpl->InRange(index)) return 0;
  zip_stat_t st;
  Zip().zip_stat_init(&st);
  if (Zip().zip_stat_index(fImpl->Archive, zip_uint64_t(index), 0, &st) != 0 ||
      (st.valid & ZIP_STAT_MTIME) == 0)
    return 0;
  return DosDateTime(st.mtime);
}

Int64 TZtZipFile::GetUncompressSize(Integer index) {
  if (!fImpl->InRange(index)) return 0;
  zip_stat_t st;
  Zip().zip_stat_init(&st);
  if (Zip().zip_stat_index(fImpl->Archive, zip_uint64_t(index), 0, &st) != 0 ||
      (st.valid & ZIP_STAT_SIZE) == 0)
    return 0;
  return Int64(st.size);
}

void TZtZipFile::Open(StringView zipFileName, TZtZipFileOpenMode openMode) {
  ZT_ASSERT_MSG(openMode == zfomRead || openMode == zfomReadWrite || openMode == zfomWrite,
                u"TZtZipFileOpenMode");
  Close();
  const bool exists = ZRLFile::Exists(zipFileName);
  if (openMode == zfomRead) {
    // Reading never makes a file.
    if (!exists) {
      const String full = ZRLFile::GetFullPath(ZRLFile::ToSystemPath(zipFileName), u"");
      throw EFOpenError(Format(SFOpenErrorEx, {full, SysErrorMessage(ENOENT)}));
    }
    const std::string path = ZipSystemPath(zipFileName);
    int error = 0;
    zip_t* archive = Zip().zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (archive == nullptr) ProcessError(zipFileName);
    fImpl->Archive = archive;
    fImpl->ArchiveName = String(zipFileName);
    fImpl->Changed = false;
    fImpl->ApplyPassword();
    return;
  }
  // Written: the archive is worked on in memory and the file is replaced
  // whole by Close, so that nothing of the old file is lost before then.
  auto owned = std::make_unique<TBytesStream>();
  if (exists && openMode == zfomReadWrite) {
    TFileStream file(ZRLFile::ToSystemPath(zipFileName), fmOpenRead | fmShareDenyWrite);
    owned->CopyFrom(&file, 0);
    if (owned->Size() == 0) ProcessError(zipFileName);
  }
  try {
    Open(owned.get(), openMode);
  } catch (const EZipFile&) {
    ProcessError(zipFileName);
  }
  fImpl->ArchiveName = String(zipFileName);
  fImpl->Owned = std::move(owned);
  fImpl->MustWrite = openMode == zfomWrite || !exists;
}

void TZtZipFile::Open(TStream* zipFileStream, TZtZipFileOpenMode /*openMode*/) {
  ZT_ASSERT(zipFileStream != nullptr);
  Close();
  TBytes bytes = ZRLStream::ReadBytes(zipFileStream);
  if (bytes.empty()) bytes.assign(std::begin(kEmptyArchive), std::end(kEmptyArchive));
  void* data = std::malloc(bytes.size());
  if (data == nullptr) throw EOutOfMemory(SOutOfMemory);
  std::memcpy(data, bytes.data(), bytes.size());
  zip_error_t error;
  Zip().zip_error_init(&error);
  zip_source_t* source = Zip().zip_source_buffer_create(data, bytes.size(), 1, &error);
  if (source == nullptr) {
    std::free(data);
    Zip().zip_error_fini(&error);
    ProcessError(u"");
  }
  Zip().zip_source_keep(source);
  zip_t* archive = Zip().zip_open_from_source(source, 0, &error);
  Zip().zip_error_fini(&error);
  if (archive == nullptr) {
    Zip().zip_source_free(source);  // the reference taken here
    Zip().zip_source_free(source);  // the source itself
    ProcessError(u"");
  }
  fImpl->Archive = archive;
  fImpl->ArchiveName.clear();
  fImpl->Stream = zipFileStream;
  fImpl->StreamSource = source;
  fImpl->Changed = false;
  fImpl->ApplyPassword();
}

void TZtZipFile::Close() {
  TImpl& impl = *fImpl;
  if (impl.Archive == nullptr) return;
  const String name = impl.ArchiveName;
  zip_t* archive = impl.Archive;
  impl.Archive = nullptr;
  TStream* stream = std::exchange(impl.Stream, nullptr);
  zip_source_t* source = std::exchange(impl.StreamSource, nullptr);
  const bool changed = std::exchange(impl.Changed, false);
  std::unique_ptr<TBytesStream> owned = std::move(impl.Owned);
  const bool mustWrite = std::exchange(impl.MustWrite, false);
  impl.Indexed = false;
  const bool saved = Zip().zip_close(archive) == 0;
  if (!saved) Zip().zip_discard(archive);
  // The memory source goes with this call, also when the stream fails.
  struct TSourceRelease {
    zip_source_t* Source;
    ~TSourceRelease() {
      if (Source != nullptr) Zip().zip_source_free(Source);
    }
  } release{source};
  bool written = true;
  if (saved && source != nullptr && changed) {
    // Read the saved archive back out of its memory source into the stream.
    stream->SetPosition(0);
    Int64 total = 0;
    if (Zip().zip_source_is_deleted(source)) {
      stream->SetSize(0);
    } else if (Zip().zip_source_open(source) == 0) {
      if (impl.Buffer.size() < kChunk) impl.Buffer.resize(kChunk);
      for (;;) {
        const zip_int64_t n = Zip().zip_source_read(source, impl.Buffer.data(), impl.Buffer.size());
        if (n < 0) written = false;
        if (n <= 0) break;
        stream->WriteBuffer(impl.Buffer.data(), Integer(n));
        total += n;
      }
      Zip().zip_source_close(source);
      stream->SetSize(total);
    } else {
      written = false;
    }
  }
  if (!saved || !written) ProcessError(name);
  // An archive file opened for writing takes the new archive whole.
  if (owned && (changed || mustWrite)) {
    if (owned->Size() == 0) owned->WriteBuffer(kEmptyArchive, Integer(sizeof kEmptyArchive));
    rtl::WriteFileReplacing(ZRLFile::ToSystemPath(name), owned->Memory(), size_t(owned->Size()));
  }
}

void TZtZipFile::Read(StringView fileName, TStream* stream) {
  const Integer index = IndexOf(fileName);
  if (index < 0) ExtractError(WithSlashes(fileName), SZtZipNoSuchEntry);
  Read(index, stream);
}

void TZtZipFile::Read(Integer index, TStream* stream) {
  ZT_ASSERT(stream != nullptr);
  if (!fImpl->InRange(index)) throw EListError(Format(SListIndexError, {index}));
  TImpl& impl = *fImpl;
  const String name = impl.EntryName(zip_uint64_t(index));
  zip_file_t* in = impl.OpenEntry(zip_uint64_t(index));
  if (in == nullptr) ExtractError(name, SZtZipEntryDamaged);
  if (impl.Buffer.size() < kChunk) impl.Buffer.resize(kChunk);
  bool ok = true;
  try {
    for (;;) {
      const zip_int64_t n = Zip().zip_fread(in, impl.Buffer.data(), impl.Buffer.size());
      if (n < 0) ok = false;
      if (n <= 0) break;
      stream->WriteBuffer(impl.Buffer.data(), Integer(n));
    }
  } catch (...) {
    Zip().zip_fclose(in);
    throw;
  }
  if (Zip().zip_fclose(in) != 0) ok = false;
  if (!ok) ExtractError(name, SZtZipEntryDamaged);
}

void TZtZipFile::Add(StringView fileName, StringView archiveFileName) {
  ZT_ASSERT_MSG(fImpl->Archive != nullptr, u"No ZIP archive is open.");
  const String entry =
      WithSlashes(archiveFileName.empty() ? ZipBareName(fileName) : String(archiveFileName));
  { TFileStream probe(fileName, fmOpenRead); }  // the platform's error when it cannot be read
  const std::string path = ZipSystemPath(fileName);
  zip_error_t error;
  Zip().zip_error_init(&error);
  zip_source_t* source = Zip().zip_source_file_create(path.c_str(), 0, -1, &error);
  Zip().zip_error_fini(&error);
  if (source == nullptr) ProcessError(entry);
  const std::string name = StringToUtf8(entry);
  if (Zip().zip_file_add(fImpl->Archive, name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
    Zip().zip_source_free(source);
    ProcessError(entry);
  }
  fImpl->Changed = true;
  fImpl->Indexed = false;
}

void TZtZipFile::Add(TStream* data, StringView archiveFileName) {
  ZT_ASSERT_MSG(fImpl->Archive != nullptr, u"No ZIP archive is open.");
  const String entry = WithSlashes(archiveFileName);
  if (data == nullptr) ProcessError(entry);
  const TBytes bytes = ZRLStream::ReadBytes(data);
  void* copy = bytes.empty() ? nullptr : std::malloc(bytes.size());
  if (!bytes.empty() && copy == nullptr) throw EOutOfMemory(SOutOfMemory);
  if (copy != nullptr) std::memcpy(copy, bytes.data(), bytes.size());
  zip_error_t error;
  Zip().zip_error_init(&error);
  zip_source_t* source = Zip().zip_source_buffer_create(copy, bytes.size(), 1, &error);
  Zip().zip_error_fini(&error);
  if (source == nullptr) {
    std::free(copy);
    ProcessError(entry);
  }
  const std::string name = StringToUtf8(entry);
  if (Zip().zip_file_add(fImpl->Archive, name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
    Zip().zip_source_free(source);
    ProcessError(entry);
  }
  fImpl->Changed = true;
  fImpl->Indexed = false;
}

Integer TZtZipFile::IndexOf(StringView fileName) {
  if (fImpl->Archive == nullptr) return -1;
  const String wanted = WithSlashes(fileName);
  const std::string name = StringToUtf8(wanted);
  zip_int64_t index = Zip().zip_name_locate(fImpl->Archive, name.c_str(), ZIP_FL_ENC_GUESS);
  if (index < 0) index = Zip().zip_name_locate(fImpl->Archive, name.c_str(), ZIP_FL_NOCASE);
  if (index >= 0) return Integer(index);
  // An archive made on DOS may store "" between folders, and a name that
  // is no UTF-8 reads otherwise than it is stored: such an entry is found
  // by the name GetFileName gives for it (exact case first).
  const auto lower = [](String s) {
    for (Char& c : s)
      if (c >= u'A' && c <= u'Z') c = Char(c - u'A' + u'a');
    return s;
  };
  const Integer count = GetFileCount();
  for (const bool ignoreCase : {false, true})
    for (Integer i = 0; i < count; ++i) {
      const String stored = WithSlashes(fImpl->EntryName(zip_uint64_t(i)));
      if (ignoreCase ? lower(stored) == lower(wanted) : stored == wanted) return i;
    }
  return -1;
}

void TZtZipFile::Extract(StringView fileName, StringView path, bool createSubdirs) {
  const Integer index = IndexOf(fileName);
  if (index < 0) return;
  TImpl& impl = *fImpl;
  TEntryPlan plan = impl.Plan(zip_uint64_t(index), false);
  // The entry is refused as ExtractAll refuses it: another file of its
  // path makes the one meant unknown, and with the folders a file whose
  // path is a folder of the other (or the other way round) too.
  if (plan.Kind == TEntryKind::File) {
    impl.IndexPaths();
    const std::string key = PathKey(plan.Folders, plan.FileName);
    if (const auto at = impl.FileKeys.find(key); at != impl.FileKeys.end() && at->second > 1)
      ExtractError(plan.Name, Format(SZtZipSameBareName, {Utf8ToString(key)}));
    if (createSubdirs) {
      if (impl.FolderKeys.count(key) != 0) ExtractError(plan.Name, Format(SZtZipFileAndFolder, {Utf8ToString(key)}));
      std::string folder;
      for (const std::string& part : plan.Folders) {
        if (!folder.empty()) folder += '/';
        folder += part;
        if (impl.FileKeys.count(folder) != 0)
          ExtractError(plan.Name, Format(SZtZipFileAndFolder, {Utf8ToString(folder)}));
      }
    }
  }
  std::string target = plan.FileName;
  if (!createSubdirs) {
    // Flat: the bare name of the name asked for, directly in the folder.
    if (plan.Kind != TEntryKind::File) ExtractError(plan.Name, SZtZipNotAFile);
    const std::string bare = StringToUtf8(ZipBareName(fileName));
    std::vector<std::string> folders;
    if (const char16_t* refused = SplitName(bare, false, folders, target))
      ExtractError(plan.Name, refused);
    if (!folders.empty()) ExtractError(plan.Name, SZtZipNameParent);
    plan.Folders.clear();
  }
  TImpl::CheckPlaces(path, {&plan}, {target});
  const TFd base = TImpl::OpenBase(path, createSubdirs, plan.Name);
  impl.Extract(plan, base, path, createSubdirs, target);
}

void TZtZipFile::ExtractAll(StringView path, bool createSubdirs) {
  TImpl& impl = *fImpl;
  if (impl.Archive == nullptr) return;
  const zip_int64_t count = Zip().zip_get_num_entries(impl.Archive, 0);
  std::vector<TEntryPlan> plans;
  plans.reserve(size_t(std::min<zip_int64_t>(count, 4096)));
  for (zip_int64_t i = 0; i < count; ++i)
    plans.push_back(impl.Plan(zip_uint64_t(i), !createSubdirs));
  if (!createSubdirs) {
    // Flat: folder entries write nothing, and two files of one bare name
    // would silently replace each other.
    std::erase_if(plans, [](const TEntryPlan& plan) { return plan.Kind == TEntryKind::Directory; });
    std::unordered_set<std::string> names;
    for (const TEntryPlan& plan : plans)
      if (!names.insert(plan.FileName).second)
        ExtractError(plan.Name, Format(SZtZipSameBareName, {Utf8ToString(plan.FileName)}));
  } else {
    // Two files of one path would silently replace each other as well, and
    // a file whose path is another entry's folder would be written and
    // then stop the extraction of the other.
    std::unordered_set<std::string> paths;
    std::unordered_set<std::string> folders;
    for (const TEntryPlan& plan : plans) {
      AddFolderKeys(plan.Folders, folders);
      if (plan.Kind != TEntryKind::File) continue;
      const std::string key = PathKey(plan.Folders, plan.FileName);
      if (!paths.insert(key).second) ExtractError(plan.Name, Format(SZtZipSameBareName, {Utf8ToString(key)}));
    }
    for (const TEntryPlan& plan : plans)
      if (plan.Kind == TEntryKind::File)
        if (const std::string key = PathKey(plan.Folders, plan.FileName); folders.count(key) != 0)
          ExtractError(plan.Name, Format(SZtZipFileAndFolder, {Utf8ToString(key)}));
  }
  if (plans.empty()) return;
  {
    std::vector<const TEntryPlan*> all;
    std::vector<std::string> targets;
    all.reserve(plans.size());
    targets.reserve(plans.size());
    for (const TEntryPlan& plan : plans) {
      all.push_back(&plan);
      targets.push_back(plan.FileName);
    }
    TImpl::CheckPlaces(path, all, targets);
  }
  const TFd base = TImpl::OpenBase(path, createSubdirs, plans.front().Name);
  for (const TEntryPlan& plan : plans) impl.Extract(plan, base, path, createSubdirs, plan.FileName);
}

}  // namespace zt
