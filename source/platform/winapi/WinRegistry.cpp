// The per-user registry file store.
#include "platform/winapi/WinRegistry.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlFd.h"
#include "platform/rtl/RtlRandom.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/winapi/WinEnvironment.h"

namespace rtl {

namespace {

// A store file larger than this is not read (it is no file of ours), and
// a write that would make the store larger is refused.
constexpr size_t kMaxStoreSize = 16u << 20;

// What a line of a section is.
enum class TRegLine {
  Value,   // a value this store reads
  Unread,  // a value of a kind or a number this store does not take: never
           // read, replaced by a write of its name, else kept as it is
  Other,   // no value: a comment, an empty or a broken line
};

struct TRegValue {
  String Name;
  bool IsInteger = false;
  String Text;
  Integer Number = 0;
  TRegLine Line = TRegLine::Value;
  // The line as the file holds it (without its line feed), written back
  // byte for byte while the value is not changed.
  std::optional<std::string> Raw;
};

struct TRegSection {
  String Key;  // canonical: root name, "\", parts joined by "\"
  // False for the lines before the first section and for a section of no
  // known root: never found, written back as they were.
  bool Known = true;
  std::optional<std::string> RawHeader;
  std::vector<TRegValue> Values;

  bool HasValues() const {
    for (const TRegValue& v : Values)
      if (v.Line == TRegLine::Value) return true;
    return false;
  }
};

using TRegStore = std::vector<TRegSection>;

std::mutex& WriteLock() {
  static std::mutex lock;
  return lock;
}

const char16_t* RootName(HKEY root) {
  switch (root) {
    case HKEY_CLASSES_ROOT: return u"HKEY_CLASSES_ROOT";
    case HKEY_CURRENT_USER: return u"HKEY_CURRENT_USER";
    case HKEY_LOCAL_MACHINE: return u"HKEY_LOCAL_MACHINE";
    case HKEY_USERS: return u"HKEY_USERS";
    default: return nullptr;
  }
}

std::vector<String> SplitKey(StringView key) {
  std::vector<String> parts;
  size_t start = 0;
  while (start <= key.size()) {
    size_t end = key.find(u'\\', start);
    if (end == StringView::npos) end = key.size();
    if (end > start) parts.emplace_back(key.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// The canonical section name of a key below a root; nullopt when the root is
// unknown or the key cannot stand in a section line.
std::optional<String> CanonicalKey(HKEY root, StringView key) {
  const char16_t* rootName = RootName(root);
  if (!rootName) return std::nullopt;
  for (Char c : key)
    if (c == u'\r' || c == u'\n' || c == u']' || c == 0) return std::nullopt;
  String out = rootName;
  for (const String& part : SplitKey(key)) out += u"\\" + part;
  return out;
}

// A section line's name made canonical (root spelt in upper case); nullopt
// for an unknown root.
std::optional<String> CanonicalSectionName(StringView text) {
  std::vector<String> parts = SplitKey(text);
  if (parts.empty()) return std::nullopt;
  const String root = UpperCase(parts[0]);
  if (root != u"HKEY_CLASSES_ROOT" && root != u"HKEY_CURRENT_USER" && root != u"HKEY_LOCAL_MACHINE" &&
      root != u"HKEY_USERS")
    return std::nullopt;
  String out = root;
  for (size_t i = 1; i < parts.size(); ++i) out += u"\\" + parts[i];
  return out;
}

String Escape(StringView text, bool isName) {
  String out;
  if (isName && text == u"@") return u"\\@";
  // A name that would begin the line as a comment, a section or a blank
  // the reader skips begins with "\\", which reads back as nothing.
  if (isName && !text.empty() &&
      (text[0] == u'#' || text[0] == u';' || text[0] == u'[' || text[0] == u' ' || text[0] == u'\t'))
    out += u'\\';
  for (Char c : text) {
    switch (c) {
      case u'\\': out += u"\\\\"; break;
      case u'\r': out += u"\\r"; break;
      case u'\n': out += u"\\n"; break;
      case 0: out += u"\\0"; break;
      case u'=':
        if (isName) {
          out += u"\\=";
          break;
        }
        [[fallthrough]];
      default: out.push_back(c);
    }
  }
  return out;
}

String Unescape(StringView text) {
  String out;
  for (size_t i = 0; i < text.size(); ++i) {
    Char c = text[i];
    if (c == u'\\' && i + 1 < text.size()) {
      const Char n = text[++i];
      out.push_back(n == u'r' ? u'\r' : n == u'n' ? u'\n' : n == u'0' ? Char(0) : n);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// A dword: a 32-bit number, written signed or as the unsigned value of
// its bits (4294967295 is -1).
bool ParseDword(StringView text, Integer& value) {
  if (TryStrToInt(text, value)) return true;
  Int64 wide = 0;
  if (text.empty() || text[0] == u'-' || !TryStrToInt64(text, wide) || wide < 0 || wide > Int64(0xFFFFFFFFu))
    return false;
  value = Integer(uint32_t(wide));
  return true;
}

TRegStore ParseLines(const std::string& bytes);

// The store as the file's bytes hold it; every line is kept as it was
// (TRegValue::Raw), also those this store does not understand.
TRegStore Parse(const std::string& bytes) {
  // Byte-order marks that an editor put before the first line (one, or
  // several where files with marks were joined) are no part of it; they
  // are written back before the first line as they were.
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  size_t marks = 0;
  while (std::string_view(bytes).substr(marks).starts_with(kBom)) marks += kBom.size();
  TRegStore store = ParseLines(marks ? bytes.substr(marks) : bytes);
  if (marks) {
    const std::string bom = bytes.substr(0, marks);
    if (store.empty()) store.push_back(TRegSection{String(), false, std::nullopt, {}});
    TRegSection& first = store.front();
    if (first.RawHeader)
      first.RawHeader->insert(0, bom);
    else if (!first.Values.empty() && first.Values.front().Raw)
      first.Values.front().Raw->insert(0, bom);
    else
      first.RawHeader = bom;
  }
  return store;
}

// The lines of a store without a byte-order mark.
TRegStore ParseLines(const std::string& bytes) {
  TRegStore store;
  TRegSection* current = nullptr;
  const auto keep = [&](const std::string& raw, TRegValue v) {
    if (current == nullptr) {
      store.push_back(TRegSection{String(), false, std::nullopt, {}});
      current = &store.back();
    }
    v.Raw = raw;
    current->Values.push_back(std::move(v));
  };
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    const std::string raw = bytes.substr(start, end - start);
    start = end + 1;
    const String text = Utf8ToString(raw);
    StringView line(text);
    if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
    size_t lead = 0;
    while (lead < line.size() && (line[lead] == u' ' || line[lead] == u'\t')) ++lead;
    // Byte-order marks before a section header (files with marks joined)
    // are no part of it; the line keeps them.
    size_t marks = lead;
    while (marks < line.size() && line[marks] == u'\uFEFF') ++marks;
    if (marks > lead && marks < line.size() && line[marks] == u'[') lead = marks;
    line.remove_prefix(lead);
    TRegValue other;
    other.Line = TRegLine::Other;
    if (line.empty() || line[0] == u';' || line[0] == u'#') {
      keep(raw, other);
      continue;
    }
    if (line[0] == u'[') {
      StringView inner = line.substr(1);
      while (!inner.empty() && (inner.back() == u' ' || inner.back() == u'\t')) inner.remove_suffix(1);
      std::optional<String> name;
      if (!inner.empty() && inner.back() == u']') {
        inner.remove_suffix(1);
        name = CanonicalSectionName(inner);
      }
      // A key's second section stays a section of its own, header and all;
      // the key's values are those of all its sections (the later wins).
      store.push_back(TRegSection{name.value_or(String()), name.has_value(), raw, {}});
      current = &store.back();
      continue;
    }
    if (!current || !current->Known) {
      keep(raw, other);
      continue;
    }
    // The name runs to the first "=" that is not escaped.
    size_t eq = StringView::npos;
    for (size_t i = 0; i < line.size(); ++i) {
      if (line[i] == u'\\') {
        ++i;
      } else if (line[i] == u'=') {
        eq = i;
        break;
      }
    }
    if (eq == StringView::npos) {
      keep(raw, other);
      continue;
    }
    const StringView rawName = line.substr(0, eq);
    const StringView rest = line.substr(eq + 1);
    TRegValue v;
    v.Name = rawName == u"@" ? String() : Unescape(rawName);
    v.Raw = raw;
    const size_t colon = rest.find(u':');
    const String kind = colon == StringView::npos ? String() : LowerCase(rest.substr(0, colon));
    const StringView data = colon == StringView::npos ? StringView() : rest.substr(colon + 1);
    if (kind == u"sz") {
      v.Text = Unescape(data);
    } else if (kind == u"dword" && ParseDword(Trim(data), v.Number)) {
      v.IsInteger = true;
    } else {
      v.Line = TRegLine::Unread;
    }
    bool replaced = false;
    for (auto& old : current->Values)
      if (old.Line != TRegLine::Other && SameText(old.Name, v.Name)) {
        old = v;
        replaced = true;
      }
    if (!replaced) current->Values.push_back(std::move(v));
  }
  return store;
}

std::string Serialize(const TRegStore& store) {
  std::string out;
  for (const auto& s : store) {
    // A key made by a write whose values are all gone again goes with
    // them; one the file held stays with whatever lines it has.
    if (s.Known && !s.RawHeader && !s.HasValues()) continue;
    if (s.RawHeader) {
      out += *s.RawHeader + "\n";
    } else if (s.Known) {
      if (!out.empty() && !out.ends_with("\n\n")) out += "\n";
      out += StringToUtf8(u"[" + s.Key + u"]") + "\n";
    }
    for (const auto& v : s.Values) {
      if (v.Raw) {
        out += *v.Raw + "\n";
        continue;
      }
      String line = v.Name.empty() ? String(u"@") : Escape(v.Name, true);
      if (v.IsInteger)
        line += u"=dword:" + IntToStr(v.Number);
      else
        line += u"=sz:" + Escape(v.Text, false);
      out += StringToUtf8(line) + "\n";
    }
  }
  return out;
}

thread_local String gWriteError;

// Notes why the write of this thread fails: the file and the reason.
void SetWriteError(const std::string& path, const String& reason) {
  gWriteError = u"Cannot write the registry file \"" + Utf8ToString(path) + u"\": " + reason;
}
void SetWriteError(const std::string& path, int error) { SetWriteError(path, Utf8ToString(std::strerror(error))); }

// Takes the flock `how` on `fd`, waiting until `deadline` at most. True
// when taken, and when the file system locks nothing (an error other than
// the lock being held): such a file is used without the lock, as before.
bool TakeLock(int fd, int how, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    if (::flock(fd, how | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    const struct timespec pause{0, 10 * 1000 * 1000};
    ::nanosleep(&pause, nullptr);
  }
}

// Reads the open file `fd` whole: 0, or the errno that says why it cannot
// be read (EFBIG for one larger than kMaxStoreSize, EINVAL for one that is
// no plain file).
int ReadWholeFd(int fd, std::string& bytes, size_t limit = kMaxStoreSize) {
  bytes.clear();
  struct stat st{};
  if (::fstat(fd, &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return EINVAL;
  if (size_t(st.st_size) > limit) return EFBIG;
  char buf[8192];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd, buf, sizeof buf, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) break;
    bytes.append(buf, size_t(n));
    at += n;
    if (bytes.size() > limit) return EFBIG;
  }
  return 0;
}

// The place of the store at `path` whose writers share a lock and a
// journal: the end of a chain of symbolic links, in its folder reached by
// its own path, so that writers through a link, a linked folder or the
// file's own name meet there. "<place>.lock" is the writers' lock,
// "<place>.journal" the journal of a write made in place.
std::string StorePlaceOf(const std::string& path) {
  const std::string final = FinalLinkTarget(path);
  const size_t slash = final.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : final.substr(0, slash == 0 ? 1 : slash);
  const std::string name = slash == std::string::npos ? final : final.substr(slash + 1);
  char* real = ::realpath(folder.c_str(), nullptr);
  if (real == nullptr) return final;
  std::string place = real;
  std::free(real);
  if (place.empty() || place.back() != '/') place += '/';
  return place + name;
}

// The user database's groups of the user `uid` (none for a user it does
// not know).
std::vector<gid_t> GroupsOf(uid_t uid) {
  std::vector<char> buf(16384);
  struct passwd pw{};
  struct passwd* found = nullptr;
  if (::getpwuid_r(uid, &pw, buf.data(), buf.size(), &found) != 0 || found == nullptr) return {};
  int count = 64;
  std::vector<gid_t> groups(static_cast<size_t>(count));
  if (::getgrouplist(pw.pw_name, pw.pw_gid, groups.data(), &count) < 0) {
    groups.resize(size_t(count));
    if (::getgrouplist(pw.pw_name, pw.pw_gid, groups.data(), &count) < 0) return {pw.pw_gid};
  }
  groups.resize(size_t(std::max(count, 0)));
  return groups;
}

// May the user `uid` write the file `fd` of the status `st`, by its
// access list where it has one (system.posix_acl_access), else by its
// permission bits, the groups being the user database's? The same answer
// for every user who asks.
bool OthersMayWrite(uid_t uid, int fd, const struct stat& st) {
  if (uid == 0) return true;
  if (uid == st.st_uid) return (st.st_mode & S_IWUSR) != 0;
  unsigned char acl[4 + 8 * 64];
  const ssize_t size = ::fgetxattr(fd, "system.posix_acl_access", acl, sizeof acl);
  struct TEntry {
    uint16_t Tag, Perm;
    uint32_t Id;
  };
  std::vector<TEntry> entries;
  if (size > 4 && (size - 4) % 8 == 0) {
    for (ssize_t at = 4; at < size; at += 8) {
      TEntry e{};
      std::memcpy(&e.Tag, acl + at, 2);
      std::memcpy(&e.Perm, acl + at + 2, 2);
      std::memcpy(&e.Id, acl + at + 4, 4);
      entries.push_back(e);
    }
  }
  if (entries.empty()) {
    if (st.st_mode & S_IWOTH) return true;
    if (!(st.st_mode & S_IWGRP)) return false;
    const std::vector<gid_t> groups = GroupsOf(uid);
    return std::find(groups.begin(), groups.end(), st.st_gid) != groups.end();
  }
  constexpr uint16_t kUser = 0x02, kGroupObj = 0x04, kGroup = 0x08, kMask = 0x10, kOther = 0x20, kWrite = 2;
  uint16_t mask = kWrite;
  for (const TEntry& e : entries)
    if (e.Tag == kMask) mask = e.Perm;
  for (const TEntry& e : entries)
    if (e.Tag == kUser && e.Id == uid) return (e.Perm & mask & kWrite) != 0;
  const std::vector<gid_t> groups = GroupsOf(uid);
  bool inGroup = false;
  for (const TEntry& e : entries) {
    const gid_t gid = e.Tag == kGroupObj ? st.st_gid : e.Tag == kGroup ? gid_t(e.Id) : gid_t(-1);
    if ((e.Tag != kGroupObj && e.Tag != kGroup) || std::find(groups.begin(), groups.end(), gid) == groups.end())
      continue;
    inGroup = true;
    if (e.Perm & mask & kWrite) return true;
  }
  if (inGroup) return false;
  for (const TEntry& e : entries)
    if (e.Tag == kOther) return (e.Perm & kWrite) != 0;
  return (st.st_mode & S_IWOTH) != 0;
}

// Gives the file `to` (of the status `ts`) the access list of the file
// `from` (of the status `fs`), where it has one; its group's entry goes
// to `from`'s group by name where `to` has another group.
void CopyAccessList(int from, const struct stat& fs, int to, const struct stat& ts) {
  unsigned char acl[4 + 8 * 64];
  const ssize_t size = ::fgetxattr(from, "system.posix_acl_access", acl, sizeof acl - 8);
  if (size <= 4 || (size - 4) % 8 != 0) return;
  struct TEntry {
    uint16_t Tag, Perm;
    uint32_t Id;
  };
  std::vector<TEntry> entries;
  for (ssize_t at = 4; at < size; at += 8) {
    TEntry e{};
    std::memcpy(&e.Tag, acl + at, 2);
    std::memcpy(&e.Perm, acl + at + 2, 2);
    std::memcpy(&e.Id, acl + at + 4, 4);
    entries.push_back(e);
  }
  constexpr uint16_t kGroupObj = 0x04, kGroup = 0x08;
  if (ts.st_gid != fs.st_gid) {
    uint16_t perm = 0;
    for (const TEntry& e : entries)
      if (e.Tag == kGroupObj) perm = e.Perm;
    bool merged = false;
    for (TEntry& e : entries)
      if (e.Tag == kGroup && e.Id == uint32_t(fs.st_gid)) {
        e.Perm |= perm;
        merged = true;
      }
    if (!merged) entries.push_back(TEntry{kGroup, perm, uint32_t(fs.st_gid)});
    std::sort(entries.begin(), entries.end(),
              [](const TEntry& a, const TEntry& b) { return a.Tag != b.Tag ? a.Tag < b.Tag : a.Id < b.Id; });
  }
  std::vector<unsigned char> out(acl, acl + 4);
  for (const TEntry& e : entries) {
    unsigned char b[8];
    std::memcpy(b, &e.Tag, 2);
    std::memcpy(b + 2, &e.Perm, 2);
    std::memcpy(b + 4, &e.Id, 4);
    out.insert(out.end(), b, b + 8);
  }
  (void)::fsetxattr(to, "system.posix_acl_access", out.data(), out.size(), 0);
}

// Is the journal of the status `js` one a writer of the store `fd` (of
// the status `store`) made, so that every reader takes it? Judged by the
// files, the same for every user who asks, and never against a writer who
// was one when he wrote it: its owner is root, the store's owner or may
// write the store (its access list, or its bits and the user database's
// groups); or it has the store's group and grants the group writing and
// all the store grants (a writer gives it the store's group and mode; a
// user may give a file only a group he is in) - unless the store's
// folder gives every new file that group and lets anyone make one.
bool JournalOfAWriter(const struct stat& js, int fd, const struct stat& store, const std::string& journalPath) {
  if (js.st_uid == 0 || js.st_uid == store.st_uid || OthersMayWrite(js.st_uid, fd, store)) return true;
  if (js.st_gid != store.st_gid || !(js.st_mode & S_IWGRP) || (js.st_mode & store.st_mode & 0666) != (store.st_mode & 0666))
    return false;
  const size_t slash = journalPath.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : journalPath.substr(0, slash == 0 ? 1 : slash);
  struct stat fs{};
  if (::stat(folder.c_str(), &fs) != 0) return false;
  return !((fs.st_mode & S_ISGID) && fs.st_gid == store.st_gid && (fs.st_mode & S_IWOTH));
}

// A write made in place (a store another user owns, which the writer may
// not replace or would take over by replacing it) first puts into the
// journal beside the store what the write is about: the line
// "PLAVEX-REGISTRY-JOURNAL2 <device> <inode> <old size> <old check> <new
// size> <new check>", the store's bytes as they were and the bytes the
// write makes. A writer cut off in the middle leaves the store as the new
// bytes' start over the old bytes' rest; while the journal holds its
// bytes whole and the store is that file (device, inode) in just such a
// state, the journal's old bytes are the store. A journal of any other
// file or state (the store removed and made again, copied over from a
// backup, edited, written whole) is stale: it stands for nothing and is
// never put over the store. An empty journal holds nothing. A journal is
// taken only from a user who may write the store: one that another put
// there is no part of it.
constexpr std::string_view kJournalMark = "PLAVEX-REGISTRY-JOURNAL2 ";

uint64_t Fnv64(std::string_view bytes) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// The journal of the write of `next` over `bytes`, the store `st`.
std::string JournalText(const struct stat& st, const std::string& bytes, const std::string& next) {
  char head[200];
  std::snprintf(head, sizeof head, "%llu %llu %zu %016llx %zu %016llx\n", (unsigned long long)st.st_dev,
                (unsigned long long)st.st_ino, bytes.size(), (unsigned long long)Fnv64(bytes), next.size(),
                (unsigned long long)Fnv64(next));
  return std::string(kJournalMark) + head + bytes + next;
}

// A journal's text read whole: the store it was written for, the bytes
// the store held and those the write makes.
struct TJournalText {
  unsigned long long Dev = 0, Ino = 0;
  std::string Old, New;
};

// The write a journal's text holds whole; nullopt for an empty, cut or
// foreign text.
std::optional<TJournalText> JournalOf(const std::string& text) {
  if (!text.starts_with(kJournalMark)) return std::nullopt;
  const size_t eol = text.find('\n');
  if (eol == std::string::npos) return std::nullopt;
  TJournalText j;
  size_t oldSize = 0, newSize = 0;
  unsigned long long oldCheck = 0, newCheck = 0;
  const std::string head = text.substr(kJournalMark.size(), eol - kJournalMark.size());
  if (std::sscanf(head.c_str(), "%llu %llu %zu %llx %zu %llx", &j.Dev, &j.Ino, &oldSize, &oldCheck, &newSize,
                  &newCheck) != 6)
    return std::nullopt;
  if (oldSize > kMaxStoreSize || newSize > kMaxStoreSize || text.size() - eol - 1 != oldSize + newSize)
    return std::nullopt;
  j.Old = text.substr(eol + 1, oldSize);
  j.New = text.substr(eol + 1 + oldSize);
  if (Fnv64(j.Old) != oldCheck || Fnv64(j.New) != newCheck) return std::nullopt;
  return j;
}

// Is `now` what a write of `next` over `old` cut off leaves: the start of
// `next` over the rest of `old` (written from the start, then cut to its
// size), neither of them whole?
bool IsCutWrite(const std::string& now, const std::string& old, const std::string& next) {
  if (now == old || now == next) return false;
  if (now.size() > old.size()) return now.size() <= next.size() && next.compare(0, now.size(), now) == 0;
  if (now.size() != old.size()) return false;
  size_t k = 0;
  const size_t most = std::min(now.size(), next.size());
  while (k < most && now[k] == next[k]) ++k;
  return now.compare(k, std::string::npos, old, k, std::string::npos) == 0;
}

// What a journal is to the store.
enum class TJournalState {
  None,   // there is none, it is empty, or it is no file of the store's writers
  Taken,  // a write cut off: its old bytes are the store
  Stale,  // it stands for nothing the store is now: never taken
};

// The journal at `journal` for the store of the status `store` holding
// `now`; `old` takes the bytes it holds when Taken.
TJournalState ReadJournal(const std::string& journal, int storeFd, const struct stat& store, const std::string& now,
                          std::string& old) {
  const int fd = ::open(journal.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return TJournalState::None;
  const TFd owner(fd);
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_size == 0 ||
      !JournalOfAWriter(st, storeFd, store, journal))
    return TJournalState::None;
  std::string text;
  if (ReadWholeFd(fd, text, 2 * kMaxStoreSize + 256) != 0) return TJournalState::Stale;
  std::optional<TJournalText> j = JournalOf(text);
  if (!j || j->Dev != (unsigned long long)store.st_dev || j->Ino != (unsigned long long)store.st_ino ||
      !IsCutWrite(now, j->Old, j->New))
    return TJournalState::Stale;
  old = std::move(j->Old);
  return TJournalState::Taken;
}

// Readers wait this long at most for a write made in place to end.
constexpr int kReaderWaitMs = 2000;

// The store's bytes as they stand: the file's, or those of a whole
// journal beside it. 0, or the errno that says why they cannot be read
// (EFBIG, EINVAL as ReadWholeFd). No file there is an empty store.
// `journaled` tells that the bytes came from a journal.
int ReadStore(const std::string& path, std::string& bytes, bool* journaled = nullptr) {
  bytes.clear();
  if (journaled) *journaled = false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return errno == ENOENT ? 0 : errno;
  const TFd owner(fd);
  struct stat st{};
  if (::fstat(fd, &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return EINVAL;
  // A write in place holds the file's lock while it changes the bytes; a
  // lock held longer by anyone who may read the file is not waited on.
  const bool locked = TakeLock(fd, LOCK_SH, std::chrono::steady_clock::now() + std::chrono::milliseconds(kReaderWaitMs));
  if (const int error = ReadWholeFd(fd, bytes)) return error;
  std::string old;
  if (ReadJournal(StorePlaceOf(path) + ".journal", fd, st, bytes, old) == TJournalState::Taken) {
    bytes = std::move(old);
    if (journaled) *journaled = true;
  }
  if (locked) ::flock(fd, LOCK_UN);
  return 0;
}

// The store for a reader: one that cannot be read holds nothing.
TRegStore Load(const std::string& path) {
  std::string bytes;
  if (path.empty() || ReadStore(path, bytes) != 0) return TRegStore();
  return Parse(bytes);
}

// Creates every missing folder of `dir` with mode 0700.
bool MakeFolders(const std::string& dir) {
  if (dir.empty()) return true;
  struct stat st{};
  if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  const size_t slash = dir.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !MakeFolders(dir.substr(0, slash))) return false;
  return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}


// Writes all of `bytes` at the start of `fd` and makes the file that long,
// synced; False, errno set, otherwise.
bool WriteAllAt(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, off_t(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = EIO;
      return false;
    }
    done += size_t(n);
  }
  return ::ftruncate(fd, off_t(bytes.size())) == 0 && ::fsync(fd) == 0;
}

// Empties the journal `journal` (a write is whole, or was taken back).
bool ClearJournal(int journal) { return ::ftruncate(journal, 0) == 0 && ::fsync(journal) == 0; }

// Puts `old` back into the store `fd`, which holds what a write over `old`
// cut off leaves (the new bytes' start over the old bytes' rest), so that
// at every moment it still holds such a thing and the journal of that
// write stays true of it: a longer file is cut to the old size (the new
// bytes' start) first, and the old bytes go back a page at a time from
// the end (a page written by one call is never seen half). False, errno
// set, when it cannot.
bool PutBackOld(int fd, const std::string& old) {
  struct stat st{};
  if (::fstat(fd, &st) != 0) return false;
  size_t end = old.size();
  if (size_t(st.st_size) > old.size()) {
    if (::ftruncate(fd, off_t(old.size())) != 0) return false;
  } else if (size_t(st.st_size) < old.size()) {
    // The new bytes whole, shorter than the old: their rest goes on first.
    const size_t from = size_t(st.st_size);
    const std::string tail = old.substr(from);
    size_t done = 0;
    while (done < tail.size()) {
      const ssize_t n = ::pwrite(fd, tail.data() + done, tail.size() - done, off_t(from + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += size_t(n);
    }
    end = from;
  }
  constexpr size_t kPage = 4096;
  size_t at = end / kPage * kPage;
  if (at == end && at > 0) at -= kPage;
  for (;;) {
    const size_t size = std::min(kPage, end - at);
    size_t done = 0;
    while (done < size) {
      const ssize_t n = ::pwrite(fd, old.data() + at + done, size - done, off_t(at + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += size_t(n);
    }
    if (at == 0) break;
    end = at;
    at -= kPage;
  }
  return ::fsync(fd) == 0;
}

// Writes the store in place at `path` (its file `final` of the status
// `st`), all or nothing, under the store's lock: when the store holds a
// write cut off (`journaled`: `before` came from its journal), the old
// bytes are put back first; then the bytes it holds and those it will
// hold go to the journal, the store is written over, and the journal is
// emptied. A write that fails puts the old bytes back; one cut off leaves
// them in the journal, where readers and the next writer take them. The
// store keeps its owner, group, mode and everything else of the file.
bool SaveInPlace(const std::string& path, const std::string& final, const struct stat& st, const std::string& before,
                 bool journaled, const std::string& bytes, std::chrono::steady_clock::time_point deadline) {
  const TFd file(::open(final.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!file.Valid()) {
    SetWriteError(path, errno);
    return false;
  }
  struct stat now{};
  if (::fstat(file.Get(), &now) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino) {
    SetWriteError(path, u"it was replaced while it was written");
    return false;
  }
  // A store of several names (hard links) has a journal beside each: a
  // write cut off through one would leave the readers of the others the
  // half store.
  if (now.st_nlink > 1) {
    SetWriteError(path, u"it has " + IntToStr(Int64(now.st_nlink)) +
                            u" names (hard links), and a write in place cut off could not be taken back through the "
                            u"others; nothing was written");
    return false;
  }
  const std::string journalPath = StorePlaceOf(path) + ".journal";
  const mode_t mode = st.st_mode & 0666;
  constexpr int kJournalFlags = O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  TFd journal(::open(journalPath.c_str(), kJournalFlags | O_CREAT | O_EXCL, mode));
  // A journal this write made is removed again when the write is refused
  // before it holds anything.
  const bool made = journal.Valid();
  if (!made && errno == EEXIST) journal = TFd(::open(journalPath.c_str(), kJournalFlags));
  if (!journal.Valid()) {
    SetWriteError(path, u"its journal \"" + Utf8ToString(journalPath) + u"\" cannot be written: " +
                            Utf8ToString(std::strerror(errno)));
    return false;
  }
  const auto refuse = [&](const String& reason) {
    if (made) (void)::unlink(journalPath.c_str());
    SetWriteError(path, reason);
    return false;
  };
  struct stat js{};
  if (::fstat(journal.Get(), &js) != 0 || !S_ISREG(js.st_mode) || js.st_nlink != 1)
    return refuse(u"its journal \"" + Utf8ToString(journalPath) + u"\" is no plain file; it was left as it is");
  if (js.st_uid == ::geteuid()) {
    // Who may write the store may write its journal: it takes the store's
    // group and mode, so that the store's other writers take it.
    if (js.st_gid != st.st_gid) (void)::fchown(journal.Get(), uid_t(-1), st.st_gid);
    if ((js.st_mode & 07777) != mode) (void)::fchmod(journal.Get(), mode);
    // And the store's access list, where it has one: whom it lets write
    // the store may write the journal.
    if (::fstat(journal.Get(), &js) == 0) CopyAccessList(file.Get(), st, journal.Get(), js);
    if (::fstat(journal.Get(), &js) != 0) return refuse(Utf8ToString(std::strerror(errno)));
    // A journal the others would pass by is not written: after a write cut
    // off they would read the half store.
    if (::faccessat(AT_FDCWD, final.c_str(), W_OK, AT_EACCESS) != 0 ||
        !JournalOfAWriter(js, file.Get(), st, journalPath))
      return refuse(u"its journal \"" + Utf8ToString(journalPath) +
                    u"\" would not be taken by the store's other users: it cannot be given the store's group " +
                    IntToStr(Integer(st.st_gid)) + u", and neither the store's access list nor the user database lets user " +
                    IntToStr(Integer(js.st_uid)) + u" write the store");
  } else if (!JournalOfAWriter(js, file.Get(), st, journalPath)) {
    return refuse(u"its journal \"" + Utf8ToString(journalPath) + u"\" is no file of the store's writers (owner " +
                  IntToStr(Integer(js.st_uid)) + u"); it was left as it is");
  }
  if (!TakeLock(file.Get(), LOCK_EX, deadline)) return refuse(u"another process holds the file's lock");
  if (journaled && !PutBackOld(file.Get(), before)) {
    // The journal still holds the old bytes, true of the store.
    SetWriteError(path, errno);
    return false;
  }
  if (!WriteAllAt(journal.Get(), JournalText(st, before, bytes))) {
    const int error = errno;
    (void)ClearJournal(journal.Get());
    return refuse(u"its journal \"" + Utf8ToString(journalPath) + u"\" cannot be written: " +
                  Utf8ToString(std::strerror(error)));
  }
  if (!WriteAllAt(file.Get(), bytes)) {
    const int error = errno;
    // The bytes it held go back; when they cannot, the journal keeps them.
    if (PutBackOld(file.Get(), before)) (void)ClearJournal(journal.Get());
    SetWriteError(path, error);
    return false;
  }
  if (!ClearJournal(journal.Get())) {
    SetWriteError(path, u"its journal \"" + Utf8ToString(journalPath) + u"\" cannot be emptied: " +
                            Utf8ToString(std::strerror(errno)));
    return false;
  }
  return true;
}

// Writes the store whole, all or nothing. A store of this user (or none)
// is replaced (rtl::TReplacingFileStream, a new file 0600): the old store
// stays as it was unless the new one is complete; a symbolic link there
// stays and the file it names is replaced. A store another user owns is
// written in place (SaveInPlace): replacing it would make it this user's,
// or a shared sticky folder refuses it. `before` are the bytes the store
// held as loaded, `journaled` when they came from a journal a writer cut
// off left (emptied once the new store is whole). False, with the reason
// noted (gWriteError), when it cannot be written.
bool Save(const std::string& path, const std::string& before, bool journaled, const TRegStore& store,
          std::chrono::steady_clock::time_point deadline) {
  const std::string bytes = Serialize(store);
  // A store no reader would read is not written: every value of it would
  // read as absent, and no write could change it again.
  if (bytes.size() > kMaxStoreSize) {
    SetWriteError(path, u"it would be larger than a store can be (" + IntToStr(Int64(bytes.size())) +
                            u" bytes; a store holds at most 16 MiB, " + IntToStr(Int64(kMaxStoreSize)) +
                            u" bytes); nothing was written");
    return false;
  }
  const size_t slash = path.find_last_of('/');
  if (slash != std::string::npos && !MakeFolders(path.substr(0, slash))) {
    SetWriteError(path, u"its folder cannot be made");
    return false;
  }
  const std::string final = FinalLinkTarget(path);
  struct stat st{};
  if (::stat(final.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid != ::geteuid() && ::geteuid() != 0)
    return SaveInPlace(path, final, st, before, journaled, bytes, deadline);
  try {
    TReplacingFileStream file(FileNameToString(path), 0600);
    if (!bytes.empty()) file.WriteBytes(bytes.data(), bytes.size());
    file.Commit();
  } catch (const Exception& e) {
    gWriteError = e.Message();
    return false;
  }
  // The store is a new file now: a journal beside it stands for nothing
  // (one of a write cut off, taken as `before`, or a stale one), and is
  // emptied where this user may.
  const std::string journalPath = StorePlaceOf(path) + ".journal";
  const TFd journal(::open(journalPath.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  struct stat js{};
  if (journal.Valid() && ::fstat(journal.Get(), &js) == 0 && S_ISREG(js.st_mode) && js.st_size > 0)
    (void)ClearJournal(journal.Get());
  return true;
}

TRegSection* FindSection(TRegStore& store, const String& key) {
  for (auto& s : store)
    if (s.Known && SameText(s.Key, key)) return &s;
  return nullptr;
}

// The value as the key's sections give it: of several lines of the name,
// the last.
const TRegValue* FindValue(const TRegStore& store, const String& key, StringView name) {
  const TRegValue* found = nullptr;
  for (const auto& s : store)
    if (s.Known && SameText(s.Key, key))
      for (const auto& v : s.Values)
        if (v.Line == TRegLine::Value && SameText(v.Name, name)) found = &v;
  return found;
}

bool HasValues(const TRegStore& store, const String& key) {
  for (const auto& s : store)
    if (s.Known && SameText(s.Key, key) && s.HasValues()) return true;
  return false;
}

// The writers' lock of the store at `path` (StorePlaceOf + ".lock"), taken for as long
// as the object lives. Every writer that may write the store may take it:
// the lock file's permissions follow the store's (0600 while there is no
// store, as a new store is private), each writer that owns the lock file
// gives it the store's permissions again (a store shared with a group
// after its first write), and the file is opened for reading where it may
// not be written (flock needs no more). Writers also lock the store's
// folder, so that a writer who may not open a lock file another user made
// private still takes turns with every other. False when neither can be
// taken, and when one stays taken by another for longer than any write
// takes (kStoreLockWaitMs): whoever may read the folder may take its lock, and
// a writer does not wait on such a one for ever - the write fails.
constexpr int kStoreLockWaitMs = 10000;
class TStoreLock {
 public:
  explicit TStoreLock(const std::string& path) : fDeadline(std::chrono::steady_clock::now() +
                                                            std::chrono::milliseconds(kStoreLockWaitMs)) {
    const std::string lockPath = StorePlaceOf(path) + ".lock";
    const size_t slash = lockPath.find_last_of('/');
    const std::string folder =
        slash == std::string::npos ? std::string(".") : lockPath.substr(0, slash == 0 ? 1 : slash);
    fFolder = TFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fFolder.Valid() && !Take(fFolder.Get())) {
      fTimedOut = true;
      return;
    }
    struct stat store{};
    const mode_t mode =
        ::stat(FinalLinkTarget(path).c_str(), &store) == 0 && S_ISREG(store.st_mode) ? (store.st_mode & 0666) : 0600;
    fFile = TFd(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!fFile.Valid() && errno == EACCES) fFile = TFd(::open(lockPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fFile.Valid()) fFileError = errno;
    fLockPath = lockPath;
    if (fFile.Valid()) {
      if (!Take(fFile.Get())) {
        fTimedOut = true;
        return;
      }
      struct stat lock{};
      if (::fstat(fFile.Get(), &lock) == 0 && lock.st_uid == ::geteuid() && (lock.st_mode & 07777) != mode)
        (void)::fchmod(fFile.Get(), mode);
    }
  }
  ~TStoreLock() {
    // The lock file first: the folder is the outer lock.
    if (fFile.Valid()) ::flock(fFile.Get(), LOCK_UN);
    if (fFolder.Valid()) ::flock(fFolder.Get(), LOCK_UN);
  }
  TStoreLock(const TStoreLock&) = delete;
  TStoreLock& operator=(const TStoreLock&) = delete;
  bool Held() const { return !fTimedOut && (fFolder.Valid() || fFile.Valid()); }
  // Why it is not held: another holds it, or neither could be opened.
  String Why() const {
    if (fTimedOut) return u"another process holds the writers' lock";
    return u"its lock file \"" + Utf8ToString(fLockPath) + u"\" cannot be opened: " +
           Utf8ToString(std::strerror(fFileError)) + u" (nor its folder)";
  }
  std::chrono::steady_clock::time_point Deadline() const { return fDeadline; }

 private:
  bool Take(int fd) const { return TakeLock(fd, LOCK_EX, fDeadline); }
  std::chrono::steady_clock::time_point fDeadline;
  bool fTimedOut = false;
  int fFileError = 0;
  std::string fLockPath;
  TFd fFolder;
  TFd fFile;
};

// Runs `change` on the loaded store under both locks and saves the result
// when `change` says so.
template <class F>
bool Modify(F change) {
  gWriteError.clear();
  const std::string path = StringToFileName(RegistryFileName());
  if (path.empty()) {
    gWriteError = u"There is no home folder for the registry file.";
    return false;
  }
  std::lock_guard lk(WriteLock());
  const size_t slash = path.find_last_of('/');
  if (slash != std::string::npos && !MakeFolders(path.substr(0, slash))) {
    SetWriteError(path, u"its folder cannot be made");
    return false;
  }
  const TStoreLock lock(path);
  if (!lock.Held()) {
    SetWriteError(path, lock.Why());
    return false;
  }
  // A store that is there but cannot be read (too large, no right to
  // read it, a failing disk) is not written over with what a change of
  // nothing would make of it.
  std::string before;
  bool journaled = false;
  if (const int error = ReadStore(path, before, &journaled)) {
    SetWriteError(path, error == EFBIG ? String(u"it is larger than a store can be (16 MiB)")
                                       : Utf8ToString(std::strerror(error)));
    return false;
  }
  TRegStore store = Parse(before);
  bool result = false;
  if (change(store, result) && !Save(path, before, journaled, store, lock.Deadline())) result = false;
  return result;
}

bool WriteValue(HKEY root, StringView key, StringView name, const TRegValue& value) {
  const auto canonical = CanonicalKey(root, key);
  if (!canonical) return false;
  return Modify([&](TRegStore& store, bool& result) {
    TRegSection* s = FindSection(store, *canonical);
    if (!s) {
      store.push_back(TRegSection{*canonical, true, std::nullopt, {}});
      s = &store.back();
    }
    TRegValue v = value;
    v.Name = String(name);
    // Every line of the name, in every section of the key, takes the value.
    bool replaced = false;
    for (auto& section : store)
      if (section.Known && SameText(section.Key, *canonical))
        for (auto& old : section.Values)
          if (old.Line != TRegLine::Other && SameText(old.Name, name)) {
            TRegValue nv = v;
            nv.Name = old.Name;
            old = nv;
            replaced = true;
          }
    if (!replaced) {
      // After the section's last value, before the comments and empty
      // lines that end it.
      auto at = s->Values.end();
      while (at != s->Values.begin() && std::prev(at)->Line == TRegLine::Other) --at;
      s->Values.insert(at, std::move(v));
    }
    result = true;
    return true;
  });
}

}  // namespace

String RegLastWriteError() { return gWriteError; }

String RegistryFileName() {
  String path;
  if (GetEnvVar(u"PLAVEX_REGISTRY_FILE", path) && !path.empty()) return path;
  const String config = XdgFolder(u"XDG_CONFIG_HOME", u".config");
  if (config.empty()) return String();
  return config + u"/velto-software/registry.ini";
}

bool RegKeyExists(HKEY root, StringView key) {
  const auto canonical = CanonicalKey(root, key);
  if (!canonical) return false;
  return HasValues(Load(StringToFileName(RegistryFileName())), *canonical);
}

bool RegValueExists(HKEY root, StringView key, StringView name) {
  const auto canonical = CanonicalKey(root, key);
  if (!canonical) return false;
  return FindValue(Load(StringToFileName(RegistryFileName())), *canonical, name) != nullptr;
}

bool RegReadString(HKEY root, StringView key, StringView name, String& value) {
  const auto canonical = CanonicalKey(root, key);
  if (!canonical) return false;
  const TRegStore store = Load(StringToFileName(RegistryFileName()));
  const TRegValue* v = FindValue(store, *canonical, name);
  if (!v || v->IsInteger) return false;
  value = v->Text;
  return true;
}

bool RegReadInteger(HKEY root, StringView key, StringView name, Integer& value) {
  const auto canonical = CanonicalKey(root, key);
  if (!canonical) return false;
  const TRegStore store = Load(StringToFileName(RegistryFileName()));
  const TRegValue* v = FindValue(store, *canonical, name);
  if (!v || !v->IsInteger) return false;
  value = v->Number;
  return true;
}

bool RegWriteString(HKEY root, StringView key, StringView name, StringView value) {
  TRegValue v;
  v.Text = String(value);
  return WriteValue(root, key, name, v);
}

bool RegWriteInteger(HKEY root, StringView key, StringView name, Integer value) {
  TRegValue v;
  v.IsInteger = true;
  v.Number = value;
  return WriteValue(root, key, name, v);
}

bool RegDeleteValue(HKEY root, StringView key, StringView name) {
  const auto canonical = CanonicalKey(root, key);
  if (!canonical) return false;
  return Modify([&](TRegStore& store, bool& result) {
    // Every line of the name, in every section of the key, goes.
    for (auto& s : store)
      if (s.Known && SameText(s.Key, *canonical))
        for (auto it = s.Values.begin(); it != s.Values.end();)
          if (it->Line == TRegLine::Value && SameText(it->Name, name)) {
            it = s.Values.erase(it);
            result = true;
          } else {
            ++it;
          }
    return result;
  });
}

}  // namespace rtl
