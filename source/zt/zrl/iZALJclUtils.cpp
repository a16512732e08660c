// File lists, environment, user, host and string helpers.
#include "zt/zrl/iZALJclUtils.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "platform/rtl/RtlLocale.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/winapi/WinEnvironment.h"
#include "zt/zrl/iZRLFileUtils.h"
#include "zt/zrl/iZRLSystem.h"

namespace zt {

namespace {

struct TTraceEntry {
  TZALFileInfo Info;
  bool IsLinkedFolder = false;
};

bool ReadFolder(const String& folder, std::vector<TTraceEntry>& entries) {
  entries.clear();
  const std::string dirPath = StringToFileName(folder.empty() ? String(u".") : folder);
  DIR* d = ::opendir(dirPath.c_str());
  if (!d) return false;
  while (dirent* e = ::readdir(d)) {
    const std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    const std::string full = dirPath + (dirPath.back() == '/' ? "" : "/") + n;
    struct stat lst{}, st{};
    if (::lstat(full.c_str(), &lst) != 0) continue;
    const bool link = S_ISLNK(lst.st_mode);
    if (::stat(full.c_str(), &st) != 0) st = lst;  // a dangling link stands as itself
    TTraceEntry entry;
    entry.Info.Name = FileNameToString(n);
    Integer attr = 0;
    if (S_ISDIR(st.st_mode)) attr |= faDirectory;
    else if (S_ISREG(st.st_mode)) attr |= faArchive;
    else if (!S_ISLNK(st.st_mode)) attr |= faSysFile;
    if (link) attr |= faSymLink;
    if (n[0] == '.') attr |= faHidden;
    if (::access(full.c_str(), W_OK) != 0) attr |= faReadOnly;
    entry.Info.Attr = attr;
    entry.Info.Size = S_ISDIR(st.st_mode) ? 0 : Int64(st.st_size);
    entry.IsLinkedFolder = link && S_ISDIR(st.st_mode);
    entries.push_back(std::move(entry));
  }
  ::closedir(d);
  std::sort(entries.begin(), entries.end(),
            [](const TTraceEntry& a, const TTraceEntry& b) { return a.Info.Name < b.Info.Name; });
  return true;
}

bool AttributesPass(Integer attr, const TZALFileInfo& info, TJclAttributeMatch match,
                    const TFileMatchFunc& func) {
  switch (match) {
    case amAny: return true;
    case amExact: return info.Attr == attr;
    case amSubSetOf: return (info.Attr & ~attr) == 0;
    case amSuperSetOf: return (info.Attr & attr) == attr;
    case amCustom: return func ? func(attr, info) : false;
  }
  return false;
}

void Walk(const String& folder, const String& prefix, StringView masks, Integer attr, TStrings* files,
          TJclAttributeMatch match, TFileListOptions options, StringView subfoldersMask,
          const TFileMatchFunc& func, int depth) {
  std::vector<TTraceEntry> entries;
  if (!ReadFolder(folder, entries)) return;
  for (const TTraceEntry& e : entries)
    if (ZRLFile::MatchesMasks(e.Info.Name, masks) && AttributesPass(attr, e.Info, match, func))
      files->Add(prefix + e.Info.Name);
  if (!(options & flRecursive) || depth > 64) return;
  for (const TTraceEntry& e : entries) {
    if (!(e.Info.Attr & faDirectory) || e.IsLinkedFolder) continue;
    if ((options & flMaskedSubfolders) && !ZRLFile::MatchesMasks(e.Info.Name, subfoldersMask)) continue;
    const String sub = (folder.empty() || folder.back() == u'/' ? folder : folder + u"/") + e.Info.Name;
    Walk(sub + u"/", prefix + e.Info.Name + u"/", masks, attr, files, match, options, subfoldersMask,
         func, depth + 1);
  }
}

}  // namespace

bool ZALJclUtils::AdvBuildFileList(StringView pathIn, Integer attr, TStrings* files,
                                   TJclAttributeMatch match, TFileListOptions options,
                                   StringView subfoldersMask, const TFileMatchFunc& matchFunc) {
  if (!files) return false;
  const String path = ZRLFile::ToSystemPath(pathIn);
  const size_t slash = path.find_last_of(u'/');
  const size_t cut = slash == String::npos ? 0 : slash + 1;
  const String folder(StringView(path).substr(0, cut));
  String masks(StringView(path).substr(cut));
  if (masks.empty()) masks.push_back(u'*');
  std::vector<TTraceEntry> probe;
  if (!ReadFolder(folder, probe)) return false;
  const String prefix = (options & flFullNames) ? folder : String();
  files->BeginUpdate();
  try {
    Walk(folder, prefix, masks, attr, files, match, options, subfoldersMask, matchFunc, 0);
  } catch (...) {
    files->EndUpdate();
    throw;
  }
  files->EndUpdate();
  return true;
}

bool ZALJclUtils::GetEnvironmentVar(StringView name, String& value, bool expand) {
  value.clear();
  String raw;
  if (!GetEnvVar(name, raw)) return false;
  value = expand ? ZRLSystem::ExpandEnvironmentStrings(raw) : raw;
  return true;
}

String ZALJclUtils::GetLocalUserName() { return ZRLSystem::GetUserName(); }

String ZALJclUtils::GetLocalComputerName() { return ZRLSystem::GetHostComputerName(); }

String ZALJclUtils::GetIPAddress(StringView hostName) {
  if (hostName.empty()) return String();
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  if (::getaddrinfo(StringToUtf8(hostName).c_str(), nullptr, &hints, &res) != 0 || !res)
    return String();
  String out;
  char buf[INET_ADDRSTRLEN];
  const auto* sin = reinterpret_cast<const sockaddr_in*>(res->ai_addr);
  if (::inet_ntop(AF_INET, &sin->sin_addr, buf, sizeof buf)) out = Utf8ToString(buf);
  ::freeaddrinfo(res);
  return out;
}

String ZALJclUtils::PathExtractFileDirFixed(StringView path) {
  const String p = ZRLFile::ToSystemPath(path);
  const size_t slash = p.find_last_of(u'/');
  if (slash == String::npos) return String();
  return p.substr(0, slash + 1);
}

String ZALJclUtils::StrBefore(StringView sub, StringView s) {
  if (sub.empty()) return String(s);
  const size_t p = AnsiUpperCase(s).find(AnsiUpperCase(sub));
  return String(p == String::npos ? s : s.substr(0, p));
}

Integer ZALJclUtils::StrCompare(StringView s1, StringView s2, bool caseSensitive) {
  if (s1.size() != s2.size()) return Integer(s1.size()) - Integer(s2.size());
  const String a = caseSensitive ? String(s1) : AnsiUpperCase(s1);
  const String b = caseSensitive ? String(s2) : AnsiUpperCase(s2);
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return Integer(a[i]) - Integer(b[i]);
  return 0;
}

String ZALJclUtils::StrUpper(StringView s) { return AnsiUpperCase(s); }

}  // namespace zt
