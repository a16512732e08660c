// `ZRLFile`: the framework's path and file helpers - resolving, splitting,
// shortening and matching paths, testing files and finding the user's
// special folders. A static class without state.
//
// Paths are this system's: "/" is the delimiter and a path beginning with
// "/" is absolute; there are no drive letters and no share names. Every
// operation that takes a path also accepts "\" as a delimiter (paths that
// come from Windows-made settings and files) and answers with "/". The one
// exception is ExtractFileNameFromWindowsPath, which reads Windows paths.
//
// Special folders are the XDG ones of the user (platform/winapi/
// WinEnvironment.h); the maker's per-user folder "Velto Software" lies in
// the user's data folder ($XDG_DATA_HOME, or ~/.local/share).
#pragma once

#include "platform/rtl/RtlTypes.h"
#include "zt/zrl/iZRLFile.h"

namespace zt {

// Shell folder identifiers that GetSpecialFolderLocation knows.
inline constexpr Integer CSIDL_DESKTOP = 0x0000;
inline constexpr Integer CSIDL_INTERNET = 0x0001;
inline constexpr Integer CSIDL_CONTROLS = 0x0003;
inline constexpr Integer CSIDL_PRINTERS = 0x0004;
inline constexpr Integer CSIDL_PERSONAL = 0x0005;
inline constexpr Integer CSIDL_BITBUCKET = 0x000A;
inline constexpr Integer CSIDL_MYDOCUMENTS = 0x000C;
inline constexpr Integer CSIDL_MYMUSIC = 0x000D;
inline constexpr Integer CSIDL_MYVIDEO = 0x000E;
inline constexpr Integer CSIDL_DESKTOPDIRECTORY = 0x0010;
inline constexpr Integer CSIDL_DRIVES = 0x0011;
inline constexpr Integer CSIDL_NETWORK = 0x0012;
inline constexpr Integer CSIDL_FONTS = 0x0014;
inline constexpr Integer CSIDL_TEMPLATES = 0x0015;
inline constexpr Integer CSIDL_APPDATA = 0x001A;
inline constexpr Integer CSIDL_LOCAL_APPDATA = 0x001C;
inline constexpr Integer CSIDL_MYPICTURES = 0x0027;
inline constexpr Integer CSIDL_PROFILE = 0x0028;

struct ZRLFile {
  ZRLFile() = delete;

  // "\" read as "/".
  static String ToSystemPath(StringView path);
  // The path with "." and ".." parts resolved by name and repeated "/"
  // merged; a trailing "/" kept. Relative paths stay relative (".." that
  // cannot be resolved stays at the front); ".." above "/" is dropped.
  static String NormalizePath(StringView path);

  // `path` made absolute against `basePath` and normalised: an absolute path
  // is kept, a relative one is joined to basePath; a relative result (a
  // relative basePath) is made absolute against the current folder. An
  // empty basePath only makes `path` absolute; "" for "" and "".
  static String GetFullPath(StringView path, StringView basePath);
  // Blanks trimmed; drive = "/" for an absolute path (else ""), file = the
  // text after the last "/", path = the folder parts between with a
  // trailing "/". "/a/b/c.txt" gives "/", "a/b/", "c.txt".
  static void SplitPathToParts(StringView fullPath, String& drive, String& path, String& file);
  // drive + the first max(0, count - length(drive) - length(file) - 3)
  // characters of the folder part + "..." + file; the "..." always stands.
  static String TrimPathWithEllipsis(StringView path, Integer count);
  // An existing file system entry that is not a folder (links followed).
  static bool Exists(StringView name);
  // An existing regular file (links followed): no folder, FIFO, device or
  // socket. Configuration is read only from such files.
  static bool IsRegularFile(StringView name);
  // Size of `name`, or with "*"/"?" in its last part, of the first entry
  // (by name order, case-sensitive match, "." and ".." skipped) of its
  // folder that matches; a folder counts 0. -1 when nothing matches.
  static Int64 FileSize(StringView name);
  // Closes a file descriptor.
  static void FileClose(NativeInt handle);
  // Replaces the file `fileName` by `size` bytes, never half-written
  // (rtl::TReplacingFileStream): the bytes go to a private file beside it
  // (mode of the old file when there is one, else 0666 less the umask),
  // which is synced and renamed over the target; a symbolic link there
  // stays and the file it names is replaced. A failure raises
  // EFCreateError "Cannot create file "%s". %s" or EWriteError "Cannot
  // write file "%s". %s" and leaves the target as it was.
  static void WriteFileReplacing(StringView fileName, const void* data, size_t size);
  // The text after the last "\" or ":"; the whole text without either.
  static String ExtractFileNameFromWindowsPath(StringView fileName);
  // The folder of a shell folder identifier (constants above): the XDG
  // folders of the user; "" for the virtual folders (internet, control
  // panel, printers, recycle bin, computer, network). An identifier without
  // a folder here, or no home folder, raises EZRLFile "Chyba pri volaní
  // winapi funkcie SHGetSpecialFolderLocation".
  static String GetSpecialFolderLocation(Integer folderKind);
  // The user's data folder + "/Velto Software/"; the folder (and a missing
  // data folder above it) is created with mode 0700 when missing. A
  // failure to create is not reported: the path is returned all the same.
  // Raises as GetSpecialFolderLocation without a home folder.
  static String GetVeltoLocalAppDataDir();
  // Masks separated by ";", each trimmed of spaces and TABs, empty ones
  // skipped; True when subject matches one of them (MatchesMask).
  static bool MatchesMasks(StringView subject, StringView masks);
  // "*" any run, "?" one character, "[...]" one of a set ("a-z" ranges,
  // "!" first negates); case ignored. A mask with an unclosed "[" matches
  // nothing.
  static bool MatchesMask(StringView subject, StringView mask);
  // The relative path from the folder `basePath` to `absolutePath`:
  // "../b/c.txt"; "./c.txt" for a file in that folder; "." for the folder
  // itself. Both are normalised first; "" unless both are absolute.
  static String PathRelativePathTo(StringView absolutePath, StringView basePath);
};

}  // namespace zt
