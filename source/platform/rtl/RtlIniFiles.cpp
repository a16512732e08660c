// The platform's in-memory INI file (see the header for the file form).
#include "platform/rtl/RtlIniFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlEncoding.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlLocale.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/rtl/RtlUnicode.h"

namespace rtl {

// ---------------------------------------------------------------------------
// TCustomIniFile

Integer TCustomIniFile::ReadInteger(StringView section, StringView ident, Integer def) const {
  const String text = Trim(ReadString(section, ident, u""));
  if (text.empty()) return def;
  // Decimal, "$hex" or "0xhex" (the platform's conversion also takes "x").
  Integer value = 0;
  return TryStrToInt(text, value) ? value : def;
}

bool TCustomIniFile::ReadBool(StringView section, StringView ident, bool def) const {
  return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

// ---------------------------------------------------------------------------
// TMemIniFile

namespace {

TBytes ReadWholeFile(const String& fileName, bool& exists) {
  exists = false;
  TBytes bytes;
  const std::string path = StringToUtf8(fileName);
  // Without blocking: opening a FIFO for reading would wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR || error == EISDIR || error == ENXIO) return bytes;
    throw EFOpenError(Format(SFOpenErrorEx, {fileName, SysErrorMessage(error)}));
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return bytes;  // not a regular file: no configuration there
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  exists = true;
  Byte buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      throw EFOpenError(Format(SFOpenErrorEx, {fileName, SysErrorMessage(error)}));
    }
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  ::close(fd);
  return bytes;
}

bool IsAsciiOnly(StringView s) {
  for (Char c : s)
    if (c >= 0x80) return false;
  return true;
}

}  // namespace

TMemIniFile::TMemIniFile(String fileName) : TCustomIniFile(std::move(fileName)) {
  bool exists = false;
  const TBytes bytes = ReadWholeFile(FileName(), exists);
  if (exists) SetBytes(bytes);
}

TMemIniFile::~TMemIniFile() = default;

String TMemIniFile::FoldName(StringView name) {
  if (IsAsciiOnly(name)) return UpperCase(name);
  return AnsiUpperCase(name);
}

void TMemIniFile::SetBytes(const TBytes& bytes) {
  TEncoding* encoding = nullptr;
  const Integer bom = TEncoding::GetBufferEncoding(bytes, encoding, TEncoding::ANSI());
  SetText(encoding->GetString(bytes, bom, Integer(bytes.size()) - bom));
}

void TMemIniFile::SetText(StringView text) {
  fSections.clear();
  fSectionIndex.clear();
  TSection* current = nullptr;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find_first_of(u"\r\n", pos);
    if (end == StringView::npos) end = text.size();
    const String line = Trim(text.substr(pos, end - pos));
    // CR LF, LF or CR ends a line.
    pos = end + 1;
    if (end < text.size() && text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n')
      ++pos;
    if (line.empty() || line[0] == u';') continue;
    if (line.front() == u'[' && line.back() == u']' && line.size() >= 2) {
      const String name = Trim(StringView(line).substr(1, line.size() - 2));
      const String key = FoldName(name);
      const auto it = fSectionIndex.find(key);
      if (it != fSectionIndex.end()) {
        current = nullptr;  // a later block of a section: its lines are ignored
        continue;
      }
      fSections.push_back(TSection{name, {}, {}});
      fSectionIndex.emplace(key, fSections.size() - 1);
      current = &fSections.back();
      continue;
    }
    if (!current) continue;
    const size_t eq = line.find(u'=');
    if (eq == String::npos) continue;
    String name = Trim(StringView(line).substr(0, eq));
    String value = Trim(StringView(line).substr(eq + 1));
    String key = FoldName(name);
    if (current->Index.count(key)) continue;  // the first value of a name stays
    current->Values.push_back(TValue{std::move(name), std::move(value)});
    current->Index.emplace(std::move(key), current->Values.size() - 1);
  }
}

const TMemIniFile::TSection* TMemIniFile::FindSection(StringView section) const {
  const auto it = fSectionIndex.find(FoldName(section));
  return it == fSectionIndex.end() ? nullptr : &fSections[it->second];
}

String TMemIniFile::ReadString(StringView section, StringView ident, StringView def) const {
  if (const TSection* s = FindSection(section)) {
    const auto it = s->Index.find(FoldName(ident));
    if (it != s->Index.end()) return s->Values[it->second].Value;
  }
  return String(def);
}

void TMemIniFile::ReadSection(StringView section, TStrings* strings) const {
  strings->BeginUpdate();
  try {
    strings->Clear();
    if (const TSection* s = FindSection(section))
      for (const TValue& v : s->Values) strings->Add(v.Name);
  } catch (...) {
    strings->EndUpdate();
    throw;
  }
  strings->EndUpdate();
}

void TMemIniFile::ReadSections(TStrings* strings) const {
  strings->BeginUpdate();
  try {
    strings->Clear();
    for (const TSection& s : fSections) strings->Add(s.Name);
  } catch (...) {
    strings->EndUpdate();
    throw;
  }
  strings->EndUpdate();
}

void TMemIniFile::ReadSectionValues(StringView section, TStrings* strings) const {
  strings->BeginUpdate();
  try {
    strings->Clear();
    if (const TSection* s = FindSection(section))
      for (const TValue& v : s->Values) strings->Add(v.Name + u"=" + v.Value);
  } catch (...) {
    strings->EndUpdate();
    throw;
  }
  strings->EndUpdate();
}

bool TMemIniFile::SectionExists(StringView section) const { return FindSection(section) != nullptr; }

bool TMemIniFile::ValueExists(StringView section, StringView ident) const {
  const TSection* s = FindSection(section);
  return s && s->Index.count(FoldName(ident)) != 0;
}

}  // namespace rtl
