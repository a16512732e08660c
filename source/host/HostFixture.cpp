/*
 * Reads a fixture text and writes its contents through the host database's own connection.
 * `TLoader` first splits the whole text into sections, then runs them in the order they stand,
 * inside one write. Key sections go through a storage opened on that same connection, so they
 * belong to the same transaction as the SQL and the rows. An error leaves `Load` by exception
 * before the commit is reached.
 */
#include "host/HostFixture.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "host/HostDatabase.h"
#include "host/HostStorage.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iZRLSystem.h"

namespace zt::host {

namespace {

inline constexpr char16_t SHostFixtureError[] = u"%s, line %d: %s";
inline constexpr char16_t SHostFixtureUnreadable[] = u"The fixture %s cannot be read.";

// `Number` is the line's place in the source, counted from 1, so an error in a row can point to it
// even after the text has been split.
struct TLine {
  Integer Number;
  std::string Text;
};

struct TSection {
  std::string Header;  // without the brackets
  Integer Line = 0;
  std::vector<TLine> Lines;
};

// Cuts at bars but leaves escapes undecoded, as `Bind` must still tell a bare \N from an escaped
// one. For example a\|b|c gives a\|b and c. There is at least one field, and two bars in a row
// enclose an empty one. A lone backslash at the end is an ordinary character.
std::vector<std::string> SplitFields(const std::string& line) {
  std::vector<std::string> fields(1);
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) {
      fields.back() += line[i];
      fields.back() += line[++i];
    } else if (line[i] == '|') {
      fields.emplace_back();
    } else {
      fields.back() += line[i];
    }
  }
  return fields;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Names must match exactly, including case. `known` is needed because ROOT is returned for an
// unknown name as well.
TZtRootKey RootByName(const std::string& name, bool& known) {
  known = true;
  if (name == "ROOT") return ROOT;
  if (name == "CURRENT_USER") return CURRENT_USER;
  if (name == "CURRENT_MACHINE") return CURRENT_MACHINE;
  if (name == "CLASSES_ROOT") return CLASSES_ROOT;
  known = false;
  return ROOT;
}

class TLoader {
 public:
  TLoader(THost& host, StringView source) : fHost(host), fSource(source) {}

  void Load(const std::string& text) {
    // Done before the database is touched, so text outside a section fails before any write
    // begins.
    const std::vector<TSection> sections = Split(text);
    const auto connection = fHost.Database().OwnConnection();
    THostSQLiteGuard guard(connection->Lock());
    // Shares the locked connection; a storage on another connection would wait for the write lock
    // this load holds.
    fStorage = IPtr<THostStorage>(
        NewObject<THostStorage>(&fHost, connection, fHost.Database().FileName(), false));
    fStorage->Open(ZRLSystem::GetMachineName(), ZRLSystem::GetUserName());
    THostSQLiteWrite write(*connection);
    for (const TSection& section : sections) Run(*connection, section);
    write.Commit();
  }

 private:
  [[noreturn]] void Fail(Integer line, StringView what) {
    throw EHost(Format(SHostFixtureError, {fSource, line, String(what)}));
  }

  std::vector<TSection> Split(const std::string& text) {
    std::vector<TSection> sections;
    std::istringstream in(text);
    std::string line;
    Integer n = 0;
    while (std::getline(in, line)) {
      ++n;
      // Files are read in binary, so a line ending of CR LF leaves its CR here. It would otherwise
      // hide the closing bracket of a header and end up in the last field of a row.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // Only these three forms start a section. Another bracketed line is ordinary content, so SQL
      // or key values may contain one.
      const bool header = line.size() >= 2 && line[0] == '[' && line.back() == ']' &&
                          (line == "[sql]" || line.rfind("[rows ", 0) == 0 || line.rfind("[key ", 0) == 0);
      if (header) {
        TSection s;
        s.Header = line.substr(1, line.size() - 2);
        s.Line = n;
        sections.push_back(std::move(s));
        continue;
      }
      // Blank lines and lines starting with "#" are dropped only before the first section. Later
      // ones are kept, because each kind of section treats them in its own way and [sql] passes
      // them on.
      if (sections.empty()) {
        if (line.empty() || line[0] == '#') continue;
        Fail(n, u"text before the first section");
      }
      sections.back().Lines.push_back({n, line});
    }
    return sections;
  }

  void Run(THostSQLiteConnection& connection, const TSection& section) {
    if (section.Header == "sql") {
      std::string script;
      // The line break goes back in so that an SQL comment started with "--" ends where it did in
      // the source. The script runs inside the load's transaction and must not begin or commit one
      // itself.
      for (const TLine& l : section.Lines) script += l.Text + "\n";
      try {
        connection.Exec(Utf8ToString(script));
      } catch (const Exception& e) {
        // The script runs as a whole, so the error gives the line of the section's header.
        Fail(section.Line, e.Message());
      }
    } else if (section.Header.rfind("rows ", 0) == 0) {
      Rows(connection, section);
    } else {
      Key(section);
    }
  }

  // The first line that is not skipped names the columns and prepares the statement; each later
  // one is a row that reuses it. An empty `columns` marks that the names are still to come.
  void Rows(THostSQLiteConnection& connection, const TSection& section) {
    const String table = Trim(Utf8ToString(section.Header.substr(5)));
    if (table.empty()) Fail(section.Line, u"a rows section needs a table name");
    std::vector<String> columns;
    std::unique_ptr<THostSQLiteStatement> insert;
    for (const TLine& l : section.Lines) {
      if (l.Text.empty() || l.Text[0] == '#') continue;
      const std::vector<std::string> fields = SplitFields(l.Text);
      if (columns.empty()) {
        // Identifiers are quoted; the values go in as parameters.
        String sql = u"INSERT INTO " + Quote(table) + u" (";
        String values;
        for (size_t i = 0; i < fields.size(); ++i) {
          const String name = Trim(Utf8ToString(fields[i]));
          if (name.empty()) Fail(l.Number, u"an empty column name");
          columns.push_back(name);
          // Columns A and B of table T give INSERT INTO "T" ("A", "B") VALUES (?1, ?2).
          sql += (i ? u", " : u"") + Quote(name);
          values += (i ? u", ?" : u"?") + IntToStr(Integer(i + 1));
        }
        sql += u") VALUES (" + values + u")";
        try {
          insert = connection.Prepare(sql);
        } catch (const Exception& e) {
          Fail(l.Number, e.Message());
        }
        continue;
      }
      if (fields.size() != columns.size())
        Fail(l.Number, Format(u"%d fields where %d columns are named", {Integer(fields.size()), Integer(columns.size())}));
      // SQLite refuses new bindings on a statement that has been stepped and not reset, so this
      // comes before `Bind`.
      insert->Reset();
      insert->ClearBindings();
      for (size_t i = 0; i < fields.size(); ++i) Bind(*insert, Integer(i + 1), fields[i], l.Number);
      try {
        insert->Step();
      } catch (const Exception& e) {
        Fail(l.Number, e.Message());
      }
    }
  }

  // The tests for NULL and blob look at the raw field, before escapes are decoded. So \N is NULL,
  // while \\N passes both tests and is decoded to the two-character text \N.
  void Bind(THostSQLiteStatement& insert, Integer param, const std::string& field, Integer line) {
    if (field == "\\N") {
      insert.BindNull(param);
      return;
    }
    if (field.rfind("\\x", 0) == 0) {
      TBytes bytes;
      // The prefix \x is itself two characters long, so an even length means whole pairs of
      // digits. The field \x4F gives one byte, 4 * 16 + 15 = 79.
      if (field.size() % 2) Fail(line, u"a blob needs two hexadecimal digits per byte");
      for (size_t i = 2; i < field.size(); i += 2) {
        const int hi = HexValue(field[i]), lo = HexValue(field[i + 1]);
        if (hi < 0 || lo < 0) Fail(line, u"a blob needs two hexadecimal digits per byte");
        bytes.push_back(Byte(hi * 16 + lo));
      }
      insert.BindBlob(param, bytes.data(), Integer(bytes.size()));
      return;
    }
    std::string text;
    for (size_t i = 0; i < field.size(); ++i) {
      // Plain characters are copied, and so is a backslash with nothing after it.
      if (field[i] != '\\' || i + 1 >= field.size()) {
        text += field[i];
        continue;
      }
      switch (field[++i]) {
        case 'n': text += '\n'; break;
        case 'r': text += '\r'; break;
        case 't': text += '\t'; break;
        case '|': text += '|'; break;
        case '\\': text += '\\'; break;
        // Other escapes are refused rather than copied, including an \N that is only part of a
        // field.
        default: Fail(line, u"an unknown escape \\" + Utf8ToString(std::string(1, field[i])));
      }
    }
    insert.BindText(param, Utf8ToString(text));
  }

  void Key(const TSection& section) {
    // "key [ROOTNAME] \Path"
    std::string rest = section.Header.substr(4);
    TZtRootKey root = ROOT;
    const size_t space = rest.find(' ');
    // The first word counts as a root only when it is a known name. Otherwise `rest` stays whole,
    // so the path \My Key keeps its space and goes under ROOT.
    const std::string first = rest.substr(0, space);
    bool known = false;
    const TZtRootKey named = RootByName(first, known);
    if (known) {
      root = named;
      rest = space == std::string::npos ? std::string() : rest.substr(space + 1);
    }
    const String path = ZtHostUnescape(rest);
    if (path.empty() || path[0] != u'\\') Fail(section.Line, u"a key section needs an absolute path");
    std::string text = "[key \\]\n";
    for (const TLine& l : section.Lines) text += l.Text + "\n";
    fStorage->Set_RootKey(root);
    if (!fStorage->OpenKey(path, true)) Fail(section.Line, u"the key cannot be made");
    // The header stands for the section's own header line.
    fStorage->LoadText(Utf8ToString(text), fSource, section.Line);
  }

  static String Quote(const String& name) {
    String q = u"\"";
    for (char16_t c : name) {
      if (c == u'"') q += u'"';
      q += c;
    }
    return q + u"\"";
  }

  THost& fHost;
  String fSource;
  // Null until `Load` opens it; `Key` relies on that having happened.
  IPtr<THostStorage> fStorage;
};

}  // namespace

void THostFixture::LoadFile(THost& host, const String& fileName) {
  std::ifstream in(StringToUtf8(fileName), std::ios::binary);
  if (!in) throw EHost(Format(SHostFixtureUnreadable, {fileName}));
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Catches a read that broke off partway, so that the part already read is not loaded as a
  // complete fixture.
  if (in.bad()) throw EHost(Format(SHostFixtureUnreadable, {fileName}));
  TLoader(host, fileName).Load(text);
}

// `source` serves only to name the text in error messages; nothing is opened under it.
void THostFixture::LoadText(THost& host, StringView text, StringView source) {
  TLoader(host, source).Load(StringToUtf8(text));
}

}  // namespace zt::host
