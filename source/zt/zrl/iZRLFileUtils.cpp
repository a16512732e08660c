// Path and file helpers over the POSIX file system.
#include "zt/zrl/iZRLFileUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>
#include <vector>

#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlFd.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlLocale.h"
#include "platform/rtl/RtlRandom.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/winapi/WinEnvironment.h"

namespace zt {

namespace {

std::vector<String> SplitParts(StringView path) {
  std::vector<String> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(u'/', start);
    if (end == StringView::npos) end = path.size();
    if (end > start) parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

String CurrentFolder() {
  char buf[PATH_MAX];
  if (!::getcwd(buf, sizeof buf)) return u"/";
  return FileNameToString(buf);
}

// Creates `dir` and every missing folder above it with mode 0700.
bool MakeFolders(const std::string& dir) {
  if (dir.empty()) return true;
  struct stat st{};
  if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  const size_t slash = dir.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !MakeFolders(dir.substr(0, slash))) return false;
  return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

// One element of a file mask.
struct TMaskItem {
  enum Kind { Literal, AnyChar, AnyRun, Set };
  explicit TMaskItem(Kind k) : K(k) {}
  Kind K;
  Char Ch = 0;
  bool Negated = false;
  std::vector<std::pair<Char, Char>> Ranges;
};

bool ParseMask(StringView mask, std::vector<TMaskItem>& items) {
  items.clear();
  for (size_t i = 0; i < mask.size(); ++i) {
    const Char c = mask[i];
    if (c == u'*') {
      if (items.empty() || items.back().K != TMaskItem::AnyRun) items.emplace_back(TMaskItem::AnyRun);
    } else if (c == u'?') {
      items.emplace_back(TMaskItem::AnyChar);
    } else if (c == u'[') {
      TMaskItem set(TMaskItem::Set);
      size_t j = i + 1;
      if (j < mask.size() && mask[j] == u'!') {
        set.Negated = true;
        ++j;
      }
      bool closed = false;
      bool first = true;
      while (j < mask.size()) {
        if (mask[j] == u']' && !first) {
          closed = true;
          break;
        }
        first = false;
        Char lo = mask[j];
        Char hi = lo;
        if (j + 2 < mask.size() && mask[j + 1] == u'-' && mask[j + 2] != u']') {
          hi = mask[j + 2];
          j += 2;
        }
        if (hi < lo) std::swap(lo, hi);
        set.Ranges.emplace_back(lo, hi);
        ++j;
      }
      if (!closed) return false;
      items.push_back(std::move(set));
      i = j;
    } else {
      TMaskItem lit(TMaskItem::Literal);
      lit.Ch = c;
      items.push_back(lit);
    }
  }
  return true;
}

bool ItemMatches(const TMaskItem& item, Char c) {
  switch (item.K) {
    case TMaskItem::Literal: return item.Ch == c;
    case TMaskItem::AnyChar: return true;
    case TMaskItem::Set: {
      bool in = false;
      for (const auto& [lo, hi] : item.Ranges)
        if (c >= lo && c <= hi) in = true;
      return in != item.Negated;
    }
    case TMaskItem::AnyRun: break;
  }
  return false;
}

// Greedy matching with one backtrack point per "*" (enough for masks).
bool MatchItems(StringView s, const std::vector<TMaskItem>& items) {
  size_t si = 0, mi = 0;
  size_t starItem = SIZE_MAX, starPos = 0;
  while (si < s.size()) {
    if (mi < items.size() && items[mi].K == TMaskItem::AnyRun) {
      starItem = mi++;
      starPos = si;
    } else if (mi < items.size() && ItemMatches(items[mi], s[si])) {
      ++mi;
      ++si;
    } else if (starItem != SIZE_MAX) {
      mi = starItem + 1;
      si = ++starPos;
    } else {
      return false;
    }
  }
  while (mi < items.size() && items[mi].K == TMaskItem::AnyRun) ++mi;
  return mi == items.size();
}

bool MatchMask(StringView subject, StringView mask, bool ignoreCase) {
  std::vector<TMaskItem> items;
  if (ignoreCase) {
    if (!ParseMask(AnsiUpperCase(mask), items)) return false;
    return MatchItems(AnsiUpperCase(subject), items);
  }
  if (!ParseMask(mask, items)) return false;
  return MatchItems(subject, items);
}

}  // namespace

String ZRLFile::ToSystemPath(StringView path) {
  String s(path);
  std::replace(s.begin(), s.end(), u'\\', u'/');
  return s;
}

String ZRLFile::NormalizePath(StringView pathIn) {
  const String path = ToSystemPath(pathIn);
  if (path.empty()) return String();
  const bool absolute = path[0] == u'/';
  std::vector<String> out;
  for (String& part : SplitParts(path)) {
    if (part == u".") continue;
    if (part == u"..") {
      if (!out.empty() && out.back() != u"..")
        out.pop_back();
      else if (!absolute)
        out.push_back(part);
      continue;
    }
    out.push_back(std::move(part));
  }
  String result = absolute ? String(u"/") : String();
  for (size_t i = 0; i < out.size(); ++i) {
    if (i > 0) result += u"/";
    result += out[i];
  }
  if (result.empty()) return u".";
  if (path.back() == u'/' && result.back() != u'/') result += u"/";
  return result;
}

String ZRLFile::GetFullPath(StringView path, StringView basePath) {
  const String p = ToSystemPath(path);
  const String b = ToSystemPath(basePath);
  if (p.empty() && b.empty()) return String();
  String joined;
  if ((!p.empty() && p[0] == u'/') || b.empty())
    joined = p;
  else
    joined = b + (b.back() == u'/' ? u"" : u"/") + p;
  if (joined.empty() || joined[0] != u'/') joined = CurrentFolder() + u"/" + joined;
  return NormalizePath(joined);
}

void ZRLFile::SplitPathToParts(StringView fullPath, String& drive, String& path, String& file) {
  drive.clear();
  path.clear();
  file.clear();
  size_t a = 0, b = fullPath.size();
  while (a < b && fullPath[a] == u' ') ++a;
  while (b > a && fullPath[b - 1] == u' ') --b;
  String rest = ToSystemPath(fullPath.substr(a, b - a));
  if (!rest.empty() && rest[0] == u'/') {
    drive = u"/";
    size_t n = 0;
    while (n < rest.size() && rest[n] == u'/') ++n;
    rest.erase(0, n);
  }
  const size_t slash = rest.find_last_of(u'/');
  if (slash == String::npos) {
    file = rest;
  } else {
    path = rest.substr(0, slash + 1);
    file = rest.substr(slash + 1);
  }
}

String ZRLFile::TrimPathWithEllipsis(StringView fullPath, Integer count) {
  String drive, path, file;
  SplitPathToParts(fullPath, drive, path, file);
  const Int64 keep =
      std::max<Int64>(0, Int64(count) - Int64(drive.size()) - Int64(file.size()) - 3);
  return drive + path.substr(0, size_t(std::min<Int64>(keep, Int64(path.size())))) + u"..." + file;
}

bool ZRLFile::Exists(StringView name) {
  if (name.empty()) return false;
  struct stat st{};
  return ::stat(StringToFileName(ToSystemPath(name)).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool ZRLFile::IsRegularFile(StringView name) {
  if (name.empty()) return false;
  struct stat st{};
  return ::stat(StringToFileName(ToSystemPath(name)).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

Int64 ZRLFile::FileSize(StringView nameIn) {
  const String name = ToSystemPath(nameIn);
  if (name.empty()) return -1;
  const size_t slash = name.find_last_of(u'/');
  const String last = slash == String::npos ? name : name.substr(slash + 1);
  auto sizeOf = [](const std::string& path) -> Int64 {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) return -1;
    return S_ISDIR(st.st_mode) ? 0 : Int64(st.st_size);
  };
  if (last.find_first_of(u"*?") == String::npos) return sizeOf(StringToFileName(name));

  const String folder = slash == String::npos ? String(u".") : name.substr(0, slash + 1);
  DIR* d = ::opendir(StringToFileName(folder).c_str());
  if (!d) return -1;
  std::vector<String> matches;
  while (dirent* e = ::readdir(d)) {
    const String entry = FileNameToString(e->d_name);
    if (entry == u"." || entry == u"..") continue;
    if (MatchMask(entry, last, false)) matches.push_back(entry);
  }
  ::closedir(d);
  std::sort(matches.begin(), matches.end());
  for (const String& m : matches) {
    const String full = folder.back() == u'/' ? folder + m : folder + u"/" + m;
    const Int64 size = sizeOf(StringToFileName(full));
    if (size >= 0) return size;
  }
  return -1;
}

void ZRLFile::FileClose(NativeInt handle) { ::close(int(handle)); }

String ZRLFile::ExtractFileNameFromWindowsPath(StringView fileName) {
  const size_t p = fileName.find_last_of(u"\\:");
  return String(p == StringView::npos ? fileName : fileName.substr(p + 1));
}

String ZRLFile::GetSpecialFolderLocation(Integer folderKind) {
  switch (folderKind) {
    case CSIDL_INTERNET:
    case CSIDL_CONTROLS:
    case CSIDL_PRINTERS:
    case CSIDL_BITBUCKET:
    case CSIDL_DRIVES:
    case CSIDL_NETWORK:
      return String();
    default:
      break;
  }
  String result;
  switch (folderKind) {
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY: result = XdgFolder(u"XDG_DESKTOP_DIR", u"Desktop"); break;
    case CSIDL_PERSONAL:
    case CSIDL_MYDOCUMENTS: result = XdgFolder(u"XDG_DOCUMENTS_DIR", u"Documents"); break;
    case CSIDL_MYMUSIC: result = XdgFolder(u"XDG_MUSIC_DIR", u"Music"); break;
    case CSIDL_MYVIDEO: result = XdgFolder(u"XDG_VIDEOS_DIR", u"Videos"); break;
    case CSIDL_MYPICTURES: result = XdgFolder(u"XDG_PICTURES_DIR", u"Pictures"); break;
    case CSIDL_TEMPLATES: result = XdgFolder(u"XDG_TEMPLATES_DIR", u"Templates"); break;
    case CSIDL_APPDATA:
    case CSIDL_LOCAL_APPDATA: result = XdgFolder(u"XDG_DATA_HOME", u".local/share"); break;
    case CSIDL_FONTS: {
      const String data = XdgFolder(u"XDG_DATA_HOME", u".local/share");
      if (!data.empty()) result = data + u"/fonts";
      break;
    }
    case CSIDL_PROFILE: result = HomeFolder(); break;
    default: break;
  }
  if (result.empty()) throw EZRLFile(String(SZRLSpecialFolderError));
  return result;
}

String ZRLFile::GetVeltoLocalAppDataDir() {
  const String base = GetSpecialFolderLocation(CSIDL_LOCAL_APPDATA);
  const String dir = (base == u"/" ? base : base + u"/") + u"Velto Software";
  MakeFolders(StringToFileName(dir));
  return dir + u"/";
}

bool ZRLFile::MatchesMasks(StringView subject, StringView masks) {
  size_t start = 0;
  while (start <= masks.size()) {
    size_t end = masks.find(u';', start);
    if (end == StringView::npos) end = masks.size();
    StringView piece = masks.substr(start, end - start);
    start = end + 1;
    while (!piece.empty() && (piece.front() == u' ' || piece.front() == u'\t')) piece.remove_prefix(1);
    while (!piece.empty() && (piece.back() == u' ' || piece.back() == u'\t')) piece.remove_suffix(1);
    if (!piece.empty() && MatchMask(subject, piece, true)) return true;
  }
  return false;
}

bool ZRLFile::MatchesMask(StringView subject, StringView mask) { return MatchMask(subject, mask, true); }

String ZRLFile::PathRelativePathTo(StringView absolutePath, StringView basePath) {
  const String to = NormalizePath(absolutePath);
  const String from = NormalizePath(basePath);
  if (to.empty() || from.empty() || to[0] != u'/' || from[0] != u'/') return String();
  const std::vector<String> toParts = SplitParts(to);
  const std::vector<String> fromParts = SplitParts(from);
  size_t common = 0;
  while (common < toParts.size() && common < fromParts.size() && toParts[common] == fromParts[common])
    ++common;
  String result;
  for (size_t i = common; i < fromParts.size(); ++i) result += u"../";
  if (result.empty()) result = u"./";
  for (size_t i = common; i < toParts.size(); ++i) {
    result += toParts[i];
    if (i + 1 < toParts.size()) result += u"/";
  }
  if (result == u"./") return u".";
  if (result.size() > 1 && result.back() == u'/' && common == toParts.size()) result.pop_back();
  return result;
}

void ZRLFile::WriteFileReplacing(StringView fileName, const void* data, size_t size) {
  rtl::WriteFileReplacing(ToSystemPath(fileName), data, size);
}

}  // namespace zt
