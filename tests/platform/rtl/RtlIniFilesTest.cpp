/*
 * Checks how TMemIniFile parses, looks up and converts values, first from text in memory and then
 * from files on disk. FromText feeds the parsing tests without touching the disk. The fixture
 * gives each disk test its own temporary folder, in which Write places exact bytes before an ini
 * object is constructed from the path.
 */
#include "platform/rtl/RtlIniFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/rtl/RtlUnicode.h"

namespace {

using namespace rtl;

// Copies the list into a vector, so that one EXPECT_EQ checks content, order and length together.
std::vector<String> Lines(TStrings& list) { return list.ToStringArray(); }

std::unique_ptr<TMemIniFile> FromText(StringView text) {
  auto ini = std::make_unique<TMemIniFile>(u"");
  ini->SetText(text);
  return ini;
}

TEST(RtlIniFiles, ParsesSectionsValuesAndIgnoresCase) {
  // The text mixes CRLF, LF and a lone CR as line ends. Blanks around names and values are
  // dropped, and a semicolon inside a value, as in memory;file, does not start a comment.
  const auto owned = FromText(
      u"; comment\r\n"
      u"Orphan=before any section\r\n"
      u"  [Logs]  \r\n"
      u"Level = 5\n"
      u"  Target=memory;file  \n"
      u"Level=6\r"  // a second value of a name: the first stays
      u"NoEquals\n"
      u"Empty=\n"
      u"Quoted=\"a b\"\n"
      u"[PC01:Log.SQL]\n"
      u"Enabled=1\n"
      u"Extra=x=y\n"
      u"[logs]\n"  // the same section again: the first block counts
      u"Level=7\n"
      u"Later=ignored\n");
  const TMemIniFile& ini = *owned;
  EXPECT_EQ(ini.ReadString(u"LOGS", u"level", u"?"), u"5");
  EXPECT_EQ(ini.ReadString(u"Logs", u"Later", u"?"), u"?");
  EXPECT_EQ(ini.ReadString(u"Logs", u"Target", u"?"), u"memory;file");
  // A name with nothing after "=" exists and returns empty text, not the default. A line without
  // "=" counts as no value at all.
  EXPECT_EQ(ini.ReadString(u"Logs", u"Empty", u"?"), u"");
  EXPECT_EQ(ini.ReadString(u"Logs", u"Quoted", u"?"), u"\"a b\"");
  EXPECT_EQ(ini.ReadString(u"Logs", u"NoEquals", u"?"), u"?");
  EXPECT_EQ(ini.ReadString(u"Logs", u"Orphan", u"?"), u"?");
  EXPECT_EQ(ini.ReadString(u"pc01:log.sql", u"ENABLED", u"?"), u"1");
  // Only the first "=" splits the line, so the value keeps the second one.
  EXPECT_EQ(ini.ReadString(u"pc01:log.sql", u"Extra", u"?"), u"x=y");
  EXPECT_EQ(ini.ReadString(u"Missing", u"Level", u"def"), u"def");
  EXPECT_TRUE(ini.SectionExists(u"pc01:LOG.sql"));
  // Section names match as a whole; this is just the tail of PC01:Log.SQL.
  EXPECT_FALSE(ini.SectionExists(u"Log.SQL"));
  EXPECT_TRUE(ini.ValueExists(u"logs", u"EMPTY"));
  EXPECT_FALSE(ini.ValueExists(u"logs", u"Orphan"));

  TStringList list;
  // The old entry shows that reading replaces the list's content instead of adding to it.
  list.Add(u"stale");
  ini.ReadSections(&list);
  EXPECT_EQ(Lines(list), (std::vector<String>{u"Logs", u"PC01:Log.SQL"}));
  ini.ReadSection(u"LOGS", &list);
  // Level appears once despite its second line, and names keep the file's order and spelling.
  EXPECT_EQ(Lines(list), (std::vector<String>{u"Level", u"Target", u"Empty", u"Quoted"}));
  ini.ReadSectionValues(u"pc01:log.sql", &list);
  EXPECT_EQ(Lines(list), (std::vector<String>{u"Enabled=1", u"Extra=x=y"}));
  // The list still holds two lines here; an unknown section must empty it.
  ini.ReadSection(u"none", &list);
  EXPECT_TRUE(Lines(list).empty());
}

TEST(RtlIniFiles, IntegersAndBooleans) {
  const auto owned = FromText(
      u"[S]\nDec=42\nNeg=-7\nHex=$1F\nHex2=0x10\nBlank=\nWord=abc\nTrail=12x\nBig=99999999999\n"
      u"Zero=0\nTwo=2\n");
  const TMemIniFile& ini = *owned;
  struct Row {
    const char16_t* key;
    Integer expected;
  };
  // The default -1 stands for every failed conversion. Hex is read with either prefix ($1F is 31,
  // 0x10 is 16), 12x is refused whole instead of giving 12, and 99999999999 does not fit a 32-bit
  // Integer.
  const Row rows[] = {
      {u"Dec", 42}, {u"Neg", -7},    {u"Hex", 31},     {u"Hex2", 16},   {u"Blank", -1},
      {u"Word", -1}, {u"Trail", -1}, {u"Big", -1},     {u"Missing", -1},
  };
  for (const Row& r : rows)
    EXPECT_EQ(ini.ReadInteger(u"S", r.key, -1), r.expected) << StringToUtf8(r.key);
  // The default is the opposite of the expected result, so a pass cannot come from the default.
  EXPECT_FALSE(ini.ReadBool(u"S", u"Zero", true));
  EXPECT_TRUE(ini.ReadBool(u"S", u"Two", false));
  EXPECT_TRUE(ini.ReadBool(u"S", u"Word", true));  // no integer: the default
  EXPECT_FALSE(ini.ReadBool(u"S", u"Word", false));
  EXPECT_TRUE(ini.ReadBool(u"S", u"Missing", true));
}

class IniFileOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/plavex_ini_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    fDir = tmpl;
  }
  void TearDown() override { std::system(("rm -rf '" + fDir + "'").c_str()); }
  String Write(const std::string& name, const std::string& bytes) {
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the path is returned. Binary mode keeps them unchanged.
    std::ofstream(fDir + "/" + name, std::ios::binary) << bytes;
    return Utf8ToString(fDir + "/" + name);
  }
  std::string fDir;
};

TEST_F(IniFileOnDisk, EncodingByByteOrderMarkElse1250) {
  // "Účet" in UTF-8 with a mark, in UTF-16LE with a mark, and in code page 1250.
  const std::string utf8 = "\xEF\xBB\xBF[S]\nName=\xC3\x9A\xC4\x8D" "et\n";
  std::string utf16 = "\xFF\xFE";
  // Writes each 16-bit unit low byte first, as the mark FF FE announces: č (U+010D) becomes 0D 01.
  for (char16_t c : std::u16string(u"[S]\nName=Účet\n")) {
    utf16.push_back(char(c & 0xFF));
    utf16.push_back(char(c >> 8));
  }
  // The literal is split before "et" because a hex escape would otherwise take the e as a further
  // digit.
  const std::string cp1250 = "[S]\nName=\xDA\xE8" "et\n";
  for (const std::string* bytes : std::vector<const std::string*>{&utf8, &utf16, &cp1250}) {
    const TMemIniFile ini(Write("enc.ini", *bytes));
    EXPECT_EQ(ini.ReadString(u"S", u"Name", u""), S("Účet"));
  }
}

TEST_F(IniFileOnDisk, MissingFileIsEmptyUnreadableFileRaises) {
  const TMemIniFile missing(Utf8ToString(fDir + "/none.ini"));
  EXPECT_FALSE(missing.SectionExists(u"S"));
  EXPECT_EQ(missing.ReadString(u"S", u"K", u"d"), u"d");

  if (::geteuid() != 0) {  // root reads anything
    const String path = Write("locked.ini", "[S]\nK=v\n");
    ::chmod((fDir + "/locked.ini").c_str(), 0);
    // The braces matter: with parentheses the statement would declare a new variable called path
    // instead of opening the file.
    EXPECT_THROW(TMemIniFile{path}, EFOpenError);
  }
  // Only regular files are read: a folder, a FIFO (which would wait for a
  // writer) and a device read as no file.
  ASSERT_EQ(::mkfifo((fDir + "/fifo.ini").c_str(), 0600), 0);
  // Reading /dev/zero to its end would never finish, so the kind of file has to be checked before
  // its content is read.
  for (const String& path : {Utf8ToString(fDir), Utf8ToString(fDir + "/fifo.ini"), String(u"/dev/zero")}) {
    const TMemIniFile ini(path);
    EXPECT_FALSE(ini.SectionExists(u"S")) << StringToUtf8(path);
  }
}

}  // namespace
