#include "PlavexSettings.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform/rtl/RtlUnicode.h"

namespace plavex {

using namespace zt;

namespace {

const KnownSetting kKnownSettings[] = {
    {u"ErrorMessage_NV", dtString, "string", "(written)", nullptr,
     "messages of the last export or import, CR LF between them"},
    {u"Result_State", dtString, "string", "(written)", nullptr,
     "\"N\" once a reported failure made a run fail; never reset"},
    {u"SupportNonVisualExecution", dtInteger, "integer", "(written)", nullptr, "11 once settings were handed in"},
    {u"ZippedFileName", dtString, "string", "(written)", nullptr, "the ZIP archive the last import took"},
    {u"StatementFileName", dtString, "string", "(written)", nullptr, "the statement file the last import read"},
    {u"ExportPath", dtString, "string", "\"\"", "\"\"", "export folder unless the run names one"},
    {u"ImportPath", dtString, "string", "\"\"", "\"\"",
     "import folder unless the run names one; folder of the default file"},
    {u"ExportFileExt", dtString, "string", "\"\"", "CDF",
     "extension of the export files; empty: T05032024. with a bare dot"},
    {u"ImportFileExt", dtString, "string", "\"\"", "CDF",
     "extension of statement files (picks the statement among an archive's files)"},
    {u"RunAfterExport", dtString, "string", "\"\"", "\"\"", "command run after each export file (%1 to %5: the file)"},
    {u"RunBeforeImport", dtString, "string", "\"\"", "\"\"", "command run before an import (%1, %2: the import folder)"},
    {u"CommandTimeLimit", dtInteger, "integer", "0", nullptr,
     "seconds RunAfterExport and RunBeforeImport may run, then stopped; 0: no limit", 0},
    {u"TrimZeros", dtBoolean, "boolean", "0", "1", "statement variable symbols lose their leading zeros"},
    {u"RecogniseOwnBankAccount", dtBoolean, "boolean", "1", "1", "statement rows get the own account"},
    {u"UseBookDate", dtBoolean, "boolean", "0", "0", "statement rows take the booking date, not the due date"},
    {u"ZtHBDStatementZipped", dtBoolean, "boolean", "0", nullptr, "the statement arrives as a ZIP archive"},
    {u"ZtHBDStatementZipExt", dtString, "string", "ZIP", nullptr, "extension the archive picker offers"},
    {u"SEPAStatementMode", dtInteger, "integer", "0", nullptr,
     "0 to 2; 1: the bank's statement file is not read (empty statement)", 0, 2},
    {u"SupportDefaultImportFileName", dtBoolean, "boolean", "(absent: off)", "1",
     "with DefaultImportFileName: a statement file taken first"},
    {u"DefaultImportFileName", dtString, "string", "(absent)", "\"\"", "name of the default statement file in ImportPath"},
    {u"SupportExportSignature", dtBoolean, "boolean", "0", "0", "export files must be signed (this driver cannot)"},
    {u"SupportEncoding", dtBoolean, "boolean", "(absent: off)", "0", "ImportEncoding and ExportEncoding apply"},
    {u"ImportEncoding", dtInteger, "integer", "(absent: 0)", "0",
     "statement files: 0 WINDOWS_1250, 1 UTF_8, 2 ISO_8859_2, 3 CP_852, 4 CP_895, 5 UTF_16", 0, 5},
    {u"ExportEncoding", dtInteger, "integer", "(absent: 0)", "0", "export files, the same numbers", 0, 5},
    {u"SEPACheckEncoding", dtString, "any", "(absent)", nullptr, "present: export files in UTF-8 (or SEPAOrderEncoding)"},
    {u"SEPAOrderEncoding", dtInteger, "integer", "(absent)", nullptr,
     "with SEPACheckEncoding: the export encoding, the same numbers", 0, 5},
    {u"StatementFileAfterProcess", dtInteger, "integer", "(absent)", "0",
     "0 keep, 1 move, 2 delete the statement file: for the host, not applied", 0, 2},
    {u"StatementFileMoveToDirectory", dtString, "string", "(absent)", "\"\"", "folder for the move: for the host"},
    {u"FH", dtInteger, "integer", "(absent)", nullptr, "settings dialog height", 0},
    {u"FW", dtInteger, "integer", "(absent)", nullptr, "settings dialog width", 0},
    {u"RollComboEdits", dtList, "list", "(absent)", nullptr, "settings dialog control state"},
    {u"FileSelDialogForm", dtList, "list", "(absent)", nullptr, "the file picker's size, place and columns"},
};

struct TypeName {
  const char* Name;
  TZtDataType Type;
};
constexpr TypeName kTypes[] = {{"string", dtString},
                               {"integer", dtInteger},
                               {"boolean", dtBoolean},
                               {"float", dtFloat},
                               {"list", dtList}};

// A value of the settings text with its escapes read: "\\", "\r", "\n".
std::string Unescaped(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if (text[i] == '\\' && (next == '\\' || next == 'r' || next == 'n')) {
      out += next == 'r' ? '\r' : next == 'n' ? '\n' : '\\';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The byte of "\xHH" at `at` in `text` when HH (two hexadecimal digits)
// is 0x80 or more: a byte of a file name that is no UTF-8; -1 otherwise.
int EscapedByteAt(const std::string& text, size_t at) {
  if (at + 4 > text.size() || text[at] != '\\' || text[at + 1] != 'x') return -1;
  int value = 0;
  for (size_t k = at + 2; k < at + 4; ++k) {
    const char c = text[k];
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value >= 0x80 ? value : -1;
}

// A string value of the settings text (its escapes still in it) as the
// framework holds it. "\xHH" (0x80 and more) is a byte of a file name that
// is no UTF-8, held as the framework holds such a byte of a name it read
// from the file system, so that the name reaches the file system again as
// the same bytes.
String UnescapedString(const std::string& text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if (const int b = EscapedByteAt(text, i); b >= 0) {
      bytes += char(b);
      i += 3;
    } else if (text[i] == '\\' && (next == '\\' || next == 'r' || next == 'n')) {
      bytes += next == 'r' ? '\r' : next == 'n' ? '\n' : '\\';
      ++i;
    } else {
      bytes += text[i];
    }
  }
  // The text itself is UTF-8 (checked line by line): the only bytes that
  // are none are those the escapes gave.
  return FileNameToString(bytes);
}

// A string value as the settings text shows it: backslashes and line
// breaks escaped, a byte of a file name that is no UTF-8 (held as the
// framework holds it) as "\xHH".
std::string EscapedString(const String& value) {
  std::string out;
  const std::string bytes = StringToFileName(value);
  for (size_t i = 0; i < bytes.size();) {
    const Byte b = Byte(bytes[i]);
    if (b == '\r') {
      out += "\\r";
    } else if (b == '\n') {
      out += "\\n";
    } else if (b == '\\') {
      out += "\\\\";
    } else if (b >= 0x80) {
      // A well-formed sequence as it is; each byte of an ill-formed one
      // escaped.
      const size_t n = (b >= 0xC2 && b <= 0xDF) ? 2 : (b >= 0xE0 && b <= 0xEF) ? 3 : (b >= 0xF0 && b <= 0xF4) ? 4 : 0;
      if (n > 0 && i + n <= bytes.size() && NotUtf8Reason(std::string_view(bytes).substr(i, n)).empty()) {
        out.append(bytes, i, n);
        i += n;
        continue;
      }
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", unsigned(b));
      out += hex;
    } else {
      out += char(b);
    }
    ++i;
  }
  return out;
}

}  // namespace

std::span<const KnownSetting> KnownSettings() { return kKnownSettings; }

const KnownSetting* FindKnownSetting(const String& key) {
  for (const KnownSetting& k : kKnownSettings)
    if (SameText(key, k.Name)) return &k;
  return nullptr;
}

// Sets one setting from "KEY=VALUE" or "KEY:type=VALUE", replacing one of
// that name (found through `index` when given, which is kept up to date);
// an error text when the line cannot be taken.
std::optional<std::string> SetSetting(TZtParameters* p, const std::string& line, const SettingsReading& how,
                                      SettingIndex* index) {
  const size_t eq = line.find('=');
  if (eq == std::string::npos) return "no \"=\" in \"" + line + "\"";
  std::string key = StringToUtf8(Trim(Utf8ToString(line.substr(0, eq))));
  const std::string value = Unescaped(line.substr(eq + 1));
  std::optional<TZtDataType> type;
  if (const size_t colon = key.find(':'); colon != std::string::npos) {
    const std::string t = key.substr(colon + 1);
    key.resize(colon);
    for (const TypeName& n : kTypes)
      if (t == n.Name) type = n.Type;
    if (!type) return "unknown type \"" + t + "\"";
  }
  if (key.empty()) return "empty key in \"" + line + "\"";
  // "LIST/MEMBER": a member of a list setting (the list made when missing).
  TZtParameters* parent = p;
  String path;  // the key so far, upper case
  const auto find = [&](const String& name) -> TZtParameter* {
    if (!index) return parent->ParamByName(name);
    const auto it = index->find(path + UpperCase(name));
    return it == index->end() ? nullptr : it->second;
  };
  const auto indexed = [&](TZtParameter* made) {
    if (index) (*index)[path + UpperCase(made->Name())] = made;
    return made;
  };
  std::string rest = key;
  for (size_t slash; (slash = rest.find('/')) != std::string::npos; rest.erase(0, slash + 1)) {
    const std::string part = rest.substr(0, slash);
    if (part.empty()) return "empty key in \"" + line + "\"";
    TZtParameter* list = find(Utf8ToString(part));
    if (list == nullptr) {
      if (parent == p && FindKnownSetting(Utf8ToString(part)) == nullptr) {
        const std::string text = "\"" + part + "\" is no setting the driver knows (plavex settings list)";
        if (how.Strict) return text;
        if (how.Warn) how.Warn(text);
      }
      list = indexed(parent->New<TZtParameters>(Utf8ToString(part)));
    } else if (list->DataType() != dtList) {
      return "\"" + part + "\" is no list, it has no members (" + key + ")";
    }
    parent = static_cast<TZtParameters*>(list);
    path += UpperCase(Utf8ToString(part)) + u"/";
  }
  if (rest.empty()) return "empty key in \"" + line + "\"";
  const String name = Utf8ToString(rest);
  const KnownSetting* known = parent == p ? FindKnownSetting(name) : nullptr;
  if (parent == p && known == nullptr) {
    const std::string text = "\"" + key + "\" is no setting the driver knows (plavex settings list)";
    if (how.Strict) return text;
    if (how.Warn) how.Warn(text);
  }
  if (!type) type = known ? known->Type : dtString;
  const String v = UnescapedString(line.substr(eq + 1));
  const String lower = LowerCase(Trim(v));
  // A list keeps its place and its members when only its header comes again.
  TZtParameter* old = find(name);
  if (*type == dtList && old != nullptr && old->DataType() == dtList && value.empty()) return std::nullopt;
  if (!index) {
    parent->DeleteByName(name);
  } else if (old) {
    // It goes with its members, if it is a list.
    const String own = path + UpperCase(name);
    index->erase(own);
    index->erase(index->lower_bound(own + u"/"), index->lower_bound(own + u"0"));
    parent->Delete(parent->IndexOf(old));
  }
  switch (*type) {
    case dtInteger: {
      char* end = nullptr;
      errno = 0;
      const long n = std::strtol(value.c_str(), &end, 10);
      if (value.empty() || *end != '\0' || errno != 0 || n < INT32_MIN || n > INT32_MAX)
        return "\"" + value + "\" is no integer (" + key + ")";
      if (known && (n < known->Min || n > known->Max))
        return "\"" + value + "\" is out of the range " + std::to_string(known->Min) +
               (known->Max == INT32_MAX ? " and more" : " to " + std::to_string(known->Max)) + " (" + key + ")";
      indexed(parent->New<TZtIntegerParameter>(name))->SetAsInteger(Integer(n));
      break;
    }
    case dtList:
      if (!value.empty()) return "a list takes no value, only members LIST/MEMBER=VALUE (" + key + ")";
      indexed(parent->New<TZtParameters>(name));
      break;
    case dtBoolean: {
      bool b;
      if (lower == u"1" || lower == u"true" || lower == u"a" || lower == u"yes")
        b = true;
      else if (lower == u"0" || lower == u"false" || lower == u"n" || lower == u"no")
        b = false;
      else
        return "\"" + value + "\" is no Boolean (" + key + ")";
      indexed(parent->New<TZtBooleanParameter>(name))->SetAsBoolean(b);
      break;
    }
    case dtFloat: {
      char* end = nullptr;
      const double d = std::strtod(value.c_str(), &end);
      if (value.empty() || *end != '\0') return "\"" + value + "\" is no number (" + key + ")";
      indexed(parent->New<TZtFloatParameter>(name))->SetAsFloat(d);
      break;
    }
    default:
      indexed(parent->New<TZtStringParameter>(name))->SetAsString(v);
      break;
  }
  return std::nullopt;
}

// The members as "KEY=VALUE" lines; the members of a list follow its line
// as "LIST/MEMBER=VALUE". The type is named where it is not the one the
// driver reads the key with.
static void AppendSettingsText(TZtParameters* p, const std::string& prefix, std::string& out) {
  for (Integer i = 0; i < p->Count(); ++i) {
    TZtParameter* m = p->GetParam(i);
    const TZtDataType type = m->DataType();
    const std::string name = prefix + StringToUtf8(m->Name());
    std::string line = name;
    const KnownSetting* known = prefix.empty() ? FindKnownSetting(m->Name()) : nullptr;
    if (type != (known ? known->Type : dtString)) {
      const char* typeName = nullptr;
      for (const TypeName& n : kTypes)
        if (n.Type == type) typeName = n.Name;
      line += ":";
      line += typeName ? typeName : ("type" + std::to_string(int(type))).c_str();
    }
    line += "=";
    std::string value;
    if (type == dtList) {
      // Its members follow.
    } else if (type == dtBoolean) {
      value = m->AsBoolean() ? "1" : "0";
    } else if (type == dtFloat) {
      char buf[32];
      value.assign(buf, std::to_chars(buf, buf + sizeof buf, m->AsFloat()).ptr);
    } else {
      value = EscapedString(m->AsString());
    }
    line += value;
    out += line + "\n";
    if (type == dtList) AppendSettingsText(static_cast<TZtParameters*>(m), name + "/", out);
  }
}

std::string SettingsText(TZtParameters* p) {
  std::string out;
  AppendSettingsText(p, "", out);
  // A first key that begins with U+FEFF goes after a mark of its own: the
  // reader takes a mark at the text's start away.
  if (out.starts_with("\xEF\xBB\xBF")) out.insert(0, "\xEF\xBB\xBF");
  return out;
}

// Where `text` stops being UTF-8: the offset of its first byte that is no
// part of a well-formed sequence (overlong forms, surrogates and values
// beyond U+10FFFF are none); npos when all of it is.
namespace {

size_t NotUtf8At(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const Byte b = Byte(text[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    size_t n;
    char32_t c;
    if (b >= 0xC2 && b <= 0xDF) {
      n = 2;
      c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      n = 3;
      c = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      n = 4;
      c = b & 0x07;
    } else {
      return i;
    }
    if (i + n > text.size()) return i;
    for (size_t k = 1; k < n; ++k) {
      const Byte t = Byte(text[i + k]);
      if ((t & 0xC0) != 0x80) return i;
      c = (c << 6) | (t & 0x3F);
    }
    if ((n == 3 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) || (n == 4 && (c < 0x10000 || c > 0x10FFFF)))
      return i;
    i += n;
  }
  return std::string_view::npos;
}

}  // namespace

// Why `text` is refused as settings text ("" when it is UTF-8): its first
// byte that is none, by its column (from 1). Text in another encoding
// (code page 1250, ISO 8859-2) would otherwise reach the driver with its
// letters replaced.
std::string NotUtf8Reason(std::string_view text) {
  const size_t at = NotUtf8At(text);
  if (at == std::string_view::npos) return "";
  char byte[8];
  std::snprintf(byte, sizeof byte, "0x%02X", unsigned(Byte(text[at])));
  return std::string("not UTF-8 text (byte ") + byte + " at column " + std::to_string(at + 1) +
         "): write the settings in UTF-8";
}

std::unique_ptr<TZtParameters> SettingsFromText(const std::string& text, const SettingsReading& how,
                                                std::string& error) {
  std::unique_ptr<TZtParameters> p(NewObject<TZtParameters>());
  SettingIndex index;
  // A byte-order mark of UTF-8 (as some editors write one) is no part of
  // the first key.
  size_t start = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  int lineNo = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (const std::string why = NotUtf8Reason(line); !why.empty()) {
      error = "line " + std::to_string(lineNo) + ": " + why;
      return nullptr;
    }
    const std::string trimmed = StringToUtf8(Trim(Utf8ToString(line)));
    if (trimmed.empty() || trimmed[0] == '#') continue;
    if (auto why = SetSetting(p.get(), line, how, &index)) {
      error = "line " + std::to_string(lineNo) + ": " + *why;
      return nullptr;
    }
  }
  return p;
}

}  // namespace plavex
