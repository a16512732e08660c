// `ZALJclUtils`: the framework's one door to a handful of general routines
// - building file lists, reading the environment, the local user and
// computer, a host's address and a few string helpers.
#pragma once

#include <functional>

#include "platform/rtl/RtlTypes.h"

namespace rtl {
class TStrings;
}

namespace zt {

// File attributes as this system reports them: read-only (the caller may
// not write it), hidden (the name begins with "."), system (a device, pipe
// or socket), directory, archive (a regular file), symbolic link.
inline constexpr Integer faReadOnly = 0x0001;
inline constexpr Integer faHidden = 0x0002;
inline constexpr Integer faSysFile = 0x0004;
inline constexpr Integer faDirectory = 0x0010;
inline constexpr Integer faArchive = 0x0020;
inline constexpr Integer faSymLink = 0x0400;
inline constexpr Integer faAnyFile = 0x01FF | faSymLink;

// How an entry's attributes must relate to the filter: any entry; exactly
// equal; a subset of the filter; a superset of it; the match function alone.
enum TJclAttributeMatch : Byte { amAny, amExact, amSubSetOf, amSuperSetOf, amCustom };

// File-list options (or-ed): full names instead of names relative to the
// start folder; descend into sub-folders; descend only into sub-folders
// whose name matches the sub-folder mask.
inline constexpr Byte flFullNames = 0x01;
inline constexpr Byte flRecursive = 0x02;
inline constexpr Byte flMaskedSubfolders = 0x04;
using TFileListOptions = Byte;

struct TZALFileInfo {
  String Name;  // without folder
  Integer Attr = 0;
  Int64 Size = 0;
};
// Decides for amCustom: (the filter, the entry) -> take it.
using TFileMatchFunc = std::function<bool(Integer, const TZALFileInfo&)>;

struct ZALJclUtils {
  ZALJclUtils() = delete;

  // Adds to `files` (not cleared) the entries of the folder of `path` whose
  // name matches the mask of its last part (";"-separated masks, case
  // ignored; an empty last part is "*") and whose attributes pass `attr`
  // under `match` (for amCustom, `matchFunc`; without one nothing passes).
  // Entries of one folder come in name order, before those of its
  // sub-folders; "." and ".." never come; linked folders are not descended
  // into. False when the start folder cannot be read.
  static bool AdvBuildFileList(StringView path, Integer attr, TStrings* files,
                               TJclAttributeMatch match, TFileListOptions options,
                               StringView subfoldersMask = StringView(),
                               const TFileMatchFunc& matchFunc = nullptr);
  // `value` emptied first; True and the value (with %NAME% references
  // expanded when `expand`) when the variable is set.
  static bool GetEnvironmentVar(StringView name, String& value, bool expand);
  // The effective user's login name; "" on failure.
  static String GetLocalUserName();
  // The host name (ZRLSystem.GetHostComputerName).
  static String GetLocalComputerName();
  // The first IPv4 address of a host name in dotted form; "" when it does
  // not resolve. Only the name is looked up; nothing is run.
  static String GetIPAddress(StringView hostName);
  // The folder part of a path with a trailing "/" ("\" read as "/"); "" for
  // a path without a folder part.
  static String PathExtractFileDirFixed(StringView path);
  // The text of s before the first occurrence of sub (found ignoring case);
  // s when sub does not occur.
  static String StrBefore(StringView sub, StringView s);
  // 0 for equal texts; length(s1) - length(s2) for texts of different
  // lengths; else the difference of the first differing characters
  // (upper-cased unless caseSensitive).
  static Integer StrCompare(StringView s1, StringView s2, bool caseSensitive);
  static String StrUpper(StringView s);
};

}  // namespace zt
