/*
 * Walks a folder tree by recursion over the POSIX directory calls and hands each file to the event
 * handlers as it is met. Iterate owns the walk: it sets the status, runs SearchFolder from the
 * root and puts the shared state (status, entered folders, depth) back at the end. SearchFolder
 * calls itself for sub-folders, and its loops poll the status that Cancel changes. Read failures
 * go through CannotRead, which uses the depth to choose between raising and reporting.
 */
#include "zt/zcl/uZCLFileIterator.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>

#include "platform/rtl/RtlDateTime.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iZRLFileUtils.h"

namespace zt {

namespace {

struct TFolderCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};
using TOpenFolder = std::unique_ptr<DIR, TFolderCloser>;

String CannotReadText(const String& folder, int error) {
  return Format(SZCLFileIteratorCannotRead, {folder, Utf8ToString(std::strerror(error))});
}

// The packed local date and time of a modification time (0 outside the
// range the packed form holds).
Integer PackedFileTime(time_t mtime) {
  // The C fields count years from 1900 and months from 0, so 124 and 2 become 2024 and 3. A leap
  // second (60) is lowered to 59, so that encoding it does not fail and turn the whole time into
  // 0.
  std::tm local {};
  if (localtime_r(&mtime, &local) == nullptr) return 0;
  TDateTime d = 0, t = 0;
  if (!rtl::TryEncodeDate(Word(local.tm_year + 1900), Word(local.tm_mon + 1), Word(local.tm_mday), d) ||
      !rtl::TryEncodeTime(Word(local.tm_hour), Word(local.tm_min), Word(std::min(local.tm_sec, 59)), 0, t))
    return 0;
  return ZtDateTimeToFileDate(d + t);
}

bool IsPathDelimiter(char16_t c) { return c == u'/' || c == u'\\'; }

}  // namespace

TZCLCustFileIterator::TZCLCustFileIterator(vcl::TComponent* owner)
    : vcl::TComponent(owner), fOptions{fiPath, fiDetails, fiRecurseFolders}, fRootFolder(u"C:") {}

void TZCLCustFileIterator::CheckSettingsChange() const {
  // A component that is still loading passes even when it is not idle.
  if (!IsIdle() && !ComponentState().Contains(vcl::csLoading))
    throw EZCLFileIteratorError(SZCLFileIteratorBusySettings);
}

void TZCLCustFileIterator::SetOptions(TZCLFileIteratorOptions value) {
  CheckSettingsChange();
  fOptions = value;
}

void TZCLCustFileIterator::SetRootFolder(StringView value) {
  CheckSettingsChange();
  fRootFolder = String(value);
}

void TZCLCustFileIterator::Cancel() {
  // An idle iterator stays idle, so a Cancel made before Iterate does not stop the walk that
  // follows.
  if (fStatus == fsActive) fStatus = fsTerminated;
}

void TZCLCustFileIterator::Iterate() {
  if (!IsIdle()) throw EZCLFileIteratorError(SZCLFileIteratorBusy);
  // Returns before the status changes, so OnActivate and OnTerminate do not fire either.
  if (!fOnAddFile && !fOnAddFileQuery) return;
  fStatus = fsActive;
  // Runs when Iterate is left, by return or by exception, and so after DoTerminate: an OnTerminate
  // handler still finds the iterator busy and cannot change settings or start a new walk.
  struct TBackToIdle {
    TZCLCustFileIterator* self;
    ~TBackToIdle() {
      self->fStatus = fsIdle;
      self->fEntered.clear();
      self->fDepth = 0;
    }
  } backToIdle{this};
  try {
    DoActivate();
    SearchFolder(fRootFolder);
  } catch (...) {
    // The error that ended the walk is the one the caller sees.
    try {
      DoTerminate();
    } catch (...) {
    }
    throw;
  }
  // Outside the try block, so an error from OnTerminate after a completed walk reaches the caller
  // and the event does not fire twice.
  DoTerminate();
}

void TZCLCustFileIterator::RaiseCannotRead(const String& folder, int error) {
  throw EZCLFileIteratorError(CannotReadText(folder, error));
}

void TZCLCustFileIterator::CannotRead(const String& folder, int error) {
  // SearchFolder has already counted the folder, so 1 means the root; RaiseCannotRead does not
  // return.
  if (fDepth <= 1) RaiseCannotRead(folder, error);
  DoFolderError(folder, CannotReadText(folder, error));
}

void TZCLCustFileIterator::SearchFolder(const String& folderIn) {
  String folder = folderIn;
  // Drops one delimiter: "/data/" becomes "/data", and "/" becomes empty, which makes the names
  // below it "/etc" rather than "//etc".
  if (!folder.empty() && IsPathDelimiter(folder.back())) folder.pop_back();
  // Counted before the folder is opened, because CannotRead needs the depth when opening fails.
  ++fDepth;
  struct TLeaveFolder {
    Integer& depth;
    ~TLeaveFolder() { --depth; }
  } leave{fDepth};
  // The file system's root stays "/" to open; names below it read "/name".
  const String systemFolder = ZRLFile::ToSystemPath(folder.empty() ? String(u"/") : folder);
  errno = 0;
  TOpenFolder dir(::opendir(StringToFileName(systemFolder).c_str()));
  if (!dir) {
    CannotRead(folder, errno);
    return;
  }
  // The descriptor belongs to the open stream; closedir releases it, so it must not be closed
  // separately.
  const int dirFd = ::dirfd(dir.get());
  struct stat self {};
  if (::fstat(dirFd, &self) != 0) {
    CannotRead(folder, errno);
    return;
  }
  // Identity comes from the opened folder, not its path: a link inside "a" that points back to "a"
  // yields the same pair, the insert fails and the search returns silently.
  if (!fEntered.insert({self.st_dev, self.st_ino}).second) return;

  const bool withPath = fOptions.Contains(fiPath);
  const bool withDetails = fOptions.Contains(fiDetails);
  const bool recurse = fOptions.Contains(fiRecurseFolders);
  while (fStatus != fsTerminated) {
    // readdir returns null both at the end and on failure, and only errno tells them apart.
    // Handlers and nested searches may have changed it since the last entry.
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) {
      if (errno != 0) CannotRead(folder, errno);
      break;
    }
    const std::string rawName = entry->d_name;
    // Links are followed; a dangling one stands as itself.
    struct stat st {};
    if (::fstatat(dirFd, rawName.c_str(), &st, 0) != 0 &&
        ::fstatat(dirFd, rawName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
      continue;  // gone since it was listed
    // A name that is not UTF-8 keeps its bytes: it names its file again.
    const String name = FileNameToString(rawName);
    const String path = folder + u"/" + name;
    if (S_ISDIR(st.st_mode)) {
      // The dot test also skips "." and ".."; following ".." would climb out of the tree being
      // searched.
      if (rawName[0] != '.' && recurse) SearchFolder(path);
      continue;
    }
    TZCLFileInfo info;
    if (withDetails) {
      info.Size = Int64(st.st_size);
      info.Time = PackedFileTime(st.st_mtime);
      // The mode is the link target's, the name the link's own: ".x" pointing to a file with mode
      // 0444 gets 0x01 | 0x02 = 3.
      info.Attr = ((st.st_mode & S_IWUSR) == 0 ? faZCLReadOnly : 0) | (rawName[0] == '.' ? faZCLHidden : 0);
    }
    const String reported = withPath ? path : name;
    // Starts true, so files pass when no query handler is set. A query handler that cancels the
    // walk but leaves this true still gets the current file added.
    bool canAdd = true;
    DoAddFileQuery(reported, info, canAdd);
    if (canAdd) DoAddFile(reported, info);
  }
}

void TZCLCustFileIterator::DoAddFile(const String& fileName, const TZCLFileInfo& fileInfo) {
  if (fOnAddFile) fOnAddFile(this, fileName, fileInfo);
}

void TZCLCustFileIterator::DoAddFileQuery(const String& fileName, const TZCLFileInfo& fileInfo, bool& canAdd) {
  if (fOnAddFileQuery) fOnAddFileQuery(this, fileName, fileInfo, canAdd);
}

void TZCLCustFileIterator::DoActivate() {
  if (fOnActivate) fOnActivate(this);
}

void TZCLCustFileIterator::DoTerminate() {
  if (fOnTerminate) fOnTerminate(this);
}

void TZCLCustFileIterator::DoFolderError(const String& folder, const String& message) {
  if (fOnFolderError) fOnFolderError(this, folder, message);
}

}  // namespace zt
