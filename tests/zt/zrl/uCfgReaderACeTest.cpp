#include "zt/zrl/uCfgReaderACe.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <future>

#include "ContextServiceTestSupport.h"
#include "platform/rtl/RtlStringList.h"
#include "zt/zrl/uZantorTasksACe.h"

namespace {

using namespace zt;
using cstest::ScopedContext;
using cstest::ScopedServiceLog;
using cstest::ScopedZantorCfg;
using cstest::U8;

// ---------------------------------------------------------------------------
// The reader: one section of one file

struct ReaderCase {
  const char* Name;
  const char* File;
  const char* Section;
  // What the reads give: string "S" (default "d"), integer "I" (default
  // -1), Boolean "B" (default false, shown as 0/1), clamped "C" (10..100,
  // default 50).
  const char* String;
  int Integer;
  int Bool;
  int Clamped;
};

const ReaderCase kReaderCases[] = {
    {"missing section", "[Other]\nS=x\n", "Main", "d", -1, 0, 50},
    {"plain values", "[Main]\nS=abc\nI=42\nB=1\nC=70\n", "Main", "abc", 42, 1, 70},
    {"names ignore case", "[main]\ns=abc\ni=42\nb=1\n", "MAIN", "abc", 42, 1, 50},
    {"blanks around lines and after the key",
     "  [Main]  \n  S   =  two words  \n I = 7\n", "Main", "two words", 7, 0, 50},
    {"hexadecimal with $ and 0x", "[Main]\nI=0x10\nC=$1F\n", "Main", "d", 16, 0, 31},
    {"an integer with trailing text gives the default", "[Main]\nI=12abc\nC=1x\n", "Main", "d", -1, 0, 50},
    {"a negative integer", "[Main]\nI=-7\n", "Main", "d", -7, 0, 50},
    {"Boolean 0 is False", "[Main]\nB=0\n", "Main", "d", -1, 0, 50},
    {"any other integer is True", "[Main]\nB=5\n", "Main", "d", -1, 1, 50},
    {"the word true is no Boolean", "[Main]\nB=true\n", "Main", "d", -1, 0, 50},
    {"an empty value is the empty text", "[Main]\nS=\n", "Main", "", -1, 0, 50},
    {"a key without = has no value", "[Main]\nS\nI\n", "Main", "d", -1, 0, 50},
    {"a key written twice keeps its first value", "[Main]\nS=first\nS=second\nI=1\nI=2\n", "Main",
     "first", 1, 0, 50},
    {"a second block of a section is ignored", "[Main]\nS=first\n[Other]\nX=1\n[MAIN]\nS=later\nI=9\n",
     "Main", "first", -1, 0, 50},
    {"comments and lines before the first section are skipped",
     "S=outside\n;S=comment\n[Main]\n; I=3\nI=4\n", "Main", "d", 4, 0, 50},
    {"clamped below the minimum", "[Main]\nC=3\n", "Main", "d", -1, 0, 10},
    {"clamped above the maximum", "[Main]\nC=1000\n", "Main", "d", -1, 0, 100},
    {"the value after = may hold =", "[Main]\nS=a=b\n", "Main", "a=b", -1, 0, 50},
};

TEST(SettingsReader, ReadsOneSectionByTheIniRules) {
  zrltest::ScratchDir dir;
  for (const ReaderCase& c : kReaderCases) {
    SCOPED_TRACE(c.Name);
    dir.MakeFile("t.ini", c.File);
    IPtr<IZtSectionReaderInternals> reader(static_cast<IZtSectionReaderInternals*>(NewObject<TZtSettingsReader>()));
    reader->Open(dir.U("t.ini"), Utf8ToString(c.Section));
    const IPtr<IZtSectionReader> r = IntfCast<IZtSectionReader>(reader);
    EXPECT_EQ(U8(r->ReadString(u"S", u"d")), c.String);
    EXPECT_EQ(r->ReadInteger(u"I", -1), c.Integer);
    EXPECT_EQ(r->ReadBool(u"B", false), c.Bool != 0);
    EXPECT_EQ(r->ReadInteger(u"C", 10, 100, 50), c.Clamped);
    EXPECT_EQ(U8(r->GetSection()), c.Section);
    reader->Close();
  }
}

TEST(SettingsReader, ClampedReadRaisesToTheMinimumThenLowersToTheMaximum) {
  zrltest::ScratchDir dir;
  dir.MakeFile("t.ini", "[Main]\nLow=3\n");
  IPtr<IZtSectionReaderInternals> reader(static_cast<IZtSectionReaderInternals*>(NewObject<TZtSettingsReader>()));
  reader->Open(dir.U("t.ini"), u"Main");
  const IPtr<IZtSectionReader> r = IntfCast<IZtSectionReader>(reader);
  // The maximum wins when it lies below the minimum.
  EXPECT_EQ(r->ReadInteger(u"Low", 20, 5, 0), 5);
  // A missing key: the default, clamped the same way.
  EXPECT_EQ(r->ReadInteger(u"Missing", 10, 100, 3), 10);
  EXPECT_EQ(r->ReadInteger(u"Missing", 10, 100, 300), 100);
}

TEST(SettingsReader, ReadsUtf8AndUtf16FilesByTheirByteOrderMark) {
  zrltest::ScratchDir dir;
  dir.MakeFile("u8.ini", "\xEF\xBB\xBF[Main]\nS=\xC3\xA1no\n");
  // "[M]\nS=á\n" in UTF-16 LE with its mark.
  const std::string u16("\xFF\xFE[\0M\0]\0\n\0S\0=\0\xE1\0\n\0", 18);
  dir.MakeFile("u16.ini", u16);
  for (const auto& [file, section] : {std::pair{"u8.ini", u"Main"}, std::pair{"u16.ini", u"M"}}) {
    SCOPED_TRACE(file);
    IPtr<IZtSectionReaderInternals> reader(static_cast<IZtSectionReaderInternals*>(NewObject<TZtSettingsReader>()));
    reader->Open(dir.U(file), section);
    const String value = IntfCast<IZtSectionReader>(reader)->ReadString(u"S", u"");
    EXPECT_EQ(value.substr(0, 1), u"á");
  }
}

TEST(SettingsReader, ReadSectionListsTheKeysAndExistsRejectsFolders) {
  zrltest::ScratchDir dir;
  dir.MakeFile("t.ini", "[Main]\nA=1\nb=2\nc=\n[Other]\nD=1\n");
  dir.MakeDir("folder");
  ASSERT_EQ(::mkfifo(dir.Join("fifo.ini").c_str(), 0600), 0);
  IPtr<IZtSectionReaderInternals> reader(static_cast<IZtSectionReaderInternals*>(NewObject<TZtSettingsReader>()));
  EXPECT_TRUE(reader->Exists(dir.U("t.ini")));
  EXPECT_FALSE(reader->Exists(dir.U("folder")));
  // Configuration comes from regular files only: a FIFO would make the read
  // wait for a writer.
  EXPECT_FALSE(reader->Exists(dir.U("fifo.ini")));
  EXPECT_FALSE(reader->Exists(u"/dev/zero"));
  reader->Open(dir.U("fifo.ini"), u"Main");
  EXPECT_EQ(IntfCast<IZtSectionReader>(reader)->ReadString(u"A", u"d"), u"d");
  reader->Close();
  EXPECT_FALSE(reader->Exists(dir.U("none.ini")));
  reader->Open(dir.U("t.ini"), u"Main");
  TStringList keys;
  IntfCast<IZtSectionReader>(reader)->ReadSection(&keys);
  ASSERT_EQ(keys.Count(), 3);
  EXPECT_EQ(keys.Get(0), u"A");
  EXPECT_EQ(keys.Get(1), u"b");
  EXPECT_EQ(keys.Get(2), u"c");
}

// ---------------------------------------------------------------------------
// The section-service base

struct ITestSection : virtual IZtApplicationContextExtension {
  static constexpr TGUID IID = TGUID::Parse("{8A5B3D10-6E0C-4B7D-9C61-2F4E8D7A1B01}");
  virtual String Name() = 0;
  virtual Integer Count() = 0;
  virtual bool Flag() = 0;
};

// Two sections, First then Second; each key read with the field's current
// value as the default. Counters and switches let a test see the loads and
// make one fail.
class TTestSection : public TZtZantorConfigSectionACe, public virtual ITestSection {
 public:
  using inherited = TZtZantorConfigSectionACe;
  ZT_INTERFACE_TABLE(inherited, ITestSection)

  static inline bool FailDefaults = false;
  int Loads = 0;
  int FailReads = 0;  // the next n ReadValues calls raise

  String Name() override { return LockedValue(fName); }
  Integer Count() override { return LockedValue(fCount); }
  bool Flag() override { return LockedValue(fFlag); }

 protected:
  void AddSectionNames(TStrings* list) override {
    list->Add(u"First");
    list->Add(u"Second");
  }
  void SetDefaults() override {
    if (FailDefaults) throw Exception(String(u"no defaults"));
    fName = u"default";
    fCount = 1;
    fFlag = false;
  }
  void ReadValues(IZtSectionReader* reader) override {
    if (FailReads > 0) {
      --FailReads;
      throw Exception(String(u"disk on fire"));
    }
    if (reader->GetSection() == u"First") ++Loads;
    fName = reader->ReadString(u"Name", fName);
    fCount = reader->ReadInteger(u"Count", fCount);
    fFlag = reader->ReadBool(u"Flag", fFlag);
  }
  void WriteValuesToLog(IZtCfgSectionLog* log) override {
    log->LogString(u"Name", Name());
    log->LogInteger(u"Count", Count());
    log->LogBoolean(u"Flag", Flag());
  }

 private:
  String fName;
  Integer fCount = 0;
  bool fFlag = false;
};

class ConfigSection : public ::testing::Test {
 protected:
  IPtr<ITestSection> Serve() {
    fObject = NewObject<TTestSection>();
    IPtr<ITestSection> service(static_cast<ITestSection*>(fObject));
    fContext.Register<ITestSection>(service.get());
    return ContextQuery<ITestSection>(fContext.get());
  }
  IPtr<IZtCfgSectionACe> Section(ITestSection* s) { return IntfCast<IZtCfgSectionACe>(s); }

  ScopedZantorCfg fCfg;
  ScopedContext fContext;
  TTestSection* fObject = nullptr;
};

TEST_F(ConfigSection, DefaultsThenTheSectionsInOrderEachKeyDefaultingToItsCurrentValue) {
  fCfg.Write(
      "[Second]\nCount=3\n"
      "[First]\nName=from first\nCount=2\nFlag=1\n");
  const IPtr<ITestSection> s = Serve();
  // Second overrides Count; Name and Flag keep what First gave.
  EXPECT_EQ(s->Name(), u"from first");
  EXPECT_EQ(s->Count(), 3);
  EXPECT_TRUE(s->Flag());
}

TEST_F(ConfigSection, WithoutTheFileEveryValueKeepsItsDefaultAndNoErrorIsRaised) {
  const IPtr<ITestSection> s = Serve();
  EXPECT_EQ(s->Name(), u"default");
  EXPECT_EQ(s->Count(), 1);
  EXPECT_FALSE(s->Flag());
  EXPECT_TRUE(fObject->Loaded());
  EXPECT_EQ(fObject->Loads, 0);
}

TEST_F(ConfigSection, NothingIsReadBeforeTheFirstGetterAndValuesStayCachedUntilReload) {
  const IPtr<ITestSection> s = Serve();  // registered and initialised
  EXPECT_FALSE(fObject->Loaded());
  // The file appears only now, after the initialisation.
  fCfg.Write("[First]\nCount=5\n");
  EXPECT_EQ(s->Count(), 5);
  fCfg.Write("[First]\nCount=6\n");
  EXPECT_EQ(s->Count(), 5);  // cached
  EXPECT_EQ(fObject->Loads, 1);
  Section(s.get())->Reload();
  EXPECT_EQ(s->Count(), 6);
  EXPECT_EQ(fObject->Loads, 2);
}

TEST_F(ConfigSection, ReloadResetsToTheDefaultsBeforeReading) {
  fCfg.Write("[First]\nName=set\n");
  const IPtr<ITestSection> s = Serve();
  EXPECT_EQ(s->Name(), u"set");
  fCfg.Write("[First]\nCount=2\n");
  Section(s.get())->Reload();
  EXPECT_EQ(s->Name(), u"default");  // not the value of the earlier load
}

TEST_F(ConfigSection, ReloadWithAFileNameSticksAndAnEmptyNameReturnsToTheDefaultFile) {
  fCfg.Write("[First]\nCount=1\n");
  const String other = fCfg.WriteOther("other.cfg", "[First]\nCount=7\n");
  const IPtr<ITestSection> s = Serve();
  const IPtr<IZtCfgSectionACe> section = Section(s.get());
  section->Reload(other);
  EXPECT_EQ(s->Count(), 7);
  EXPECT_EQ(fObject->ConfigFileName(), other);
  fCfg.WriteOther("other.cfg", "[First]\nCount=8\n");
  section->Reload();  // still the named file
  EXPECT_EQ(s->Count(), 8);
  section->Reload(u"");
  EXPECT_EQ(s->Count(), 1);
  EXPECT_EQ(fObject->ConfigFileName(), fCfg.FileName());
}

TEST_F(ConfigSection, AFailingLoadLeavesTheServiceUnloadedAndTheNextGetterRetries) {
  fCfg.Write("[First]\nCount=4\n");
  const IPtr<ITestSection> s = Serve();
  fObject->FailReads = 1;
  try {
    s->Count();
    FAIL() << "no error";
  } catch (const ECfgReaderACe& e) {
    EXPECT_EQ(e.Message(), u"Nie je možné načítať konfiguráciu.\r\ndisk on fire");
  }
  EXPECT_FALSE(fObject->Loaded());
  // The lock was released: another thread gets the value.
  auto other = std::async(std::launch::async, [&] { return s->Count(); });
  ASSERT_EQ(other.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(other.get(), 4);
  EXPECT_TRUE(fObject->Loaded());
}

TEST_F(ConfigSection, FailingDefaultsCarryBothTexts) {
  const IPtr<ITestSection> s = Serve();
  TTestSection::FailDefaults = true;
  try {
    s->Name();
    ADD_FAILURE() << "no error";
  } catch (const ECfgReaderACe& e) {
    EXPECT_EQ(e.Message(),
              u"Nie je možné načítať konfiguráciu.\r\nNie je možné nastaviť východiskové hodnoty.\r\nno defaults");
  }
  TTestSection::FailDefaults = false;
  EXPECT_EQ(s->Name(), u"default");
}

TEST(ConfigSectionCreation, FailingDefaultsStopTheCreation) {
  TTestSection::FailDefaults = true;
  try {
    NewObject<TTestSection>();
    ADD_FAILURE() << "created";
  } catch (const ECfgReaderACe& e) {
    EXPECT_EQ(e.Message(), u"Nie je možné nastaviť východiskové hodnoty.\r\nno defaults");
  }
  TTestSection::FailDefaults = false;
}

TEST_F(ConfigSection, LogConfigurationWritesItsLinesInOrder) {
  fCfg.Write("[First]\nName=abc\nCount=12\nFlag=1\n");
  const IPtr<ITestSection> s = Serve();
  ScopedServiceLog log;
  Section(s.get())->LogConfiguration();
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                             "",
                             "LogConfiguration()",
                             "-->",
                             "FileName: " + U8(fCfg.FileName()),
                             "Section: First",
                             "Section: Second",
                             "-----",
                             "Name: abc",
                             "Count: 12",
                             "Flag: Áno",
                             "-----",
                             "<--",
                             "",
                         }));
}

TEST_F(ConfigSection, LogConfigurationLeavesItsSectionAlsoWhenLoadingFails) {
  fCfg.Write("[First]\nCount=2\n");
  const IPtr<ITestSection> s = Serve();
  fObject->FailReads = 1;
  ScopedServiceLog log;
  EXPECT_THROW(Section(s.get())->LogConfiguration(), ECfgReaderACe);
  const std::vector<std::string> lines = log.Lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "<--");
  // And the lock is free for another thread.
  auto other = std::async(std::launch::async, [&] { return s->Count(); });
  ASSERT_EQ(other.wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

// ---------------------------------------------------------------------------
// Secrets never reach the configuration log

struct MaskCase {
  const char16_t* Name;
  const char16_t* Value;
  const char16_t* Logged;
};

const MaskCase kMaskCases[] = {
    // Keys whose name speaks of a secret: the whole value.
    {u"Password", u"hunter2", u"*****"},
    {u"DBPwd", u"x", u"*****"},
    {u"ApiToken", u"abc", u"*****"},
    {u"ClientSecret", u"", u""},
    // The password of a URL's user part.
    {u"URL", u"https://user:hunter2@tasks.example/api", u"https://user:*****@tasks.example/api"},
    {u"URL", u"https://user@tasks.example/api", u"https://user@tasks.example/api"},
    {u"MainURL", u"https://tasks.example:8443/a?b=c", u"https://tasks.example:8443/a?b=c"},
    // Secret-like parameters inside a value.
    {u"Connection", u"Server=db;Password=hunter2;User=sa", u"Server=db;Password=*****;User=sa"},
    {u"URL", u"https://h.example/x?user=a&token=t0k&x=1", u"https://h.example/x?user=a&token=*****&x=1"},
    {u"AdditionalJavaParam", u"-Xmx1g -Dpwd=secret -Dy=2", u"-Xmx1g -Dpwd=***** -Dy=2"},
    // Nothing secret.
    {u"ServerName", u"localhost", u"localhost"},
};

TEST(ConfigSectionSecrets, MaskSecretsTable) {
  for (const MaskCase& c : kMaskCases) {
    SCOPED_TRACE(U8(String(c.Name) + u" = " + c.Value));
    EXPECT_EQ(U8(ZtMaskSecrets(c.Name, c.Value)), U8(c.Logged));
  }
}

TEST(ConfigSectionSecrets, TheTaskAddressIsMaskedInTheLogButNotInTheGetter) {
  ScopedZantorCfg cfg("[Tasks]\nURL=https://robot:hunter2@tasks.example/queue\n");
  ScopedContext context;
  const IPtr<IZtZantorTasksACe> tasks = context.Serve<TZtZantorTasksACe, IZtZantorTasksACe>();
  EXPECT_EQ(tasks->GetURL(), u"https://robot:hunter2@tasks.example/queue");
  ScopedServiceLog log;
  IntfCast<IZtCfgSectionACe>(tasks)->LogConfiguration();
  EXPECT_EQ(log.ValueLines(), (std::vector<std::string>{"URL: https://robot:*****@tasks.example/queue"}));
  for (const std::string& line : log.Lines()) EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
}

}  // namespace
