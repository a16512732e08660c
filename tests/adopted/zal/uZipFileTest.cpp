// The ZIP wrapper against archives built here with libzip: ordinary ones,
// empty and damaged ones, and hostile ones whose entries try to leave the
// target folder.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <signal.h>
#include <unistd.h>
#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "adopted/zal/iZipFileFactory.h"
#include "adopted/zal/uZipFile.h"
#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"
#include "FileFaults.h"
#include "TestSupport.h"

namespace {

using namespace zt;

class Scratch {
 public:
  Scratch() {
    char tmpl[] = "/tmp/plavex_zip_XXXXXX";
    if (::mkdtemp(tmpl)) fPath = tmpl;
  }
  ~Scratch() {
    if (!fPath.empty()) std::system(("rm -rf '" + fPath + "'").c_str());
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  std::string Join(const std::string& rel) const { return fPath + "/" + rel; }
  String U(const std::string& rel) const { return Utf8ToString(Join(rel)); }
  void MakeDir(const std::string& rel) const { ::mkdir(Join(rel).c_str(), 0755); }

 private:
  std::string fPath;
};

struct Entry {
  enum Kind { File, Dir, Symlink, Fifo };
  std::string Name;
  std::string Data;
  Kind Type = File;
};

void MakeZip(const std::string& path, const std::vector<Entry>& entries, bool store = false) {
  int error = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(z, nullptr);
  for (const Entry& e : entries) {
    if (e.Type == Entry::Dir) {
      ASSERT_GE(zip_dir_add(z, e.Name.c_str(), ZIP_FL_ENC_UTF_8), 0) << e.Name;
      continue;
    }
    // libzip reads the data at zip_close; `entries` lives until then.
    zip_source_t* src = zip_source_buffer(z, e.Data.data(), e.Data.size(), 0);
    const zip_int64_t index = zip_file_add(z, e.Name.c_str(), src, ZIP_FL_ENC_UTF_8);
    ASSERT_GE(index, 0) << e.Name << ": " << zip_strerror(z);
    if (store) zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_STORE, 0);
    zip_file_set_dostime(z, zip_uint64_t(index), (13 << 11) | (45 << 5) | 15,
                         ((2024 - 1980) << 9) | (3 << 5) | 5, 0);
    if (e.Type == Entry::Symlink)
      zip_file_set_external_attributes(z, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                       zip_uint32_t(S_IFLNK | 0777) << 16);
    if (e.Type == Entry::Fifo)
      zip_file_set_external_attributes(z, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                       zip_uint32_t(S_IFIFO | 0644) << 16);
  }
  ASSERT_EQ(zip_close(z), 0);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& data) {
  std::ofstream(path, std::ios::binary) << data;
}

// Writes `value` over the first entry's field at `localAt` of its local
// header and at `centralAt` of its central header, in the archive at `path`.
void PatchFirstEntry(const std::string& path, size_t localAt, size_t centralAt, const std::string& value) {
  std::string bytes = ReadFile(path);
  const size_t local = bytes.find("PK\3\4");
  const size_t central = bytes.find("PK\1\2");
  ASSERT_NE(local, std::string::npos);
  ASSERT_NE(central, std::string::npos);
  bytes.replace(local + localAt, value.size(), value);
  bytes.replace(central + centralAt, value.size(), value);
  WriteFile(path, bytes);
}

// The names in a folder, "." and ".." left out.
std::set<std::string> Listing(const std::string& path) {
  std::set<std::string> names;
  if (DIR* d = ::opendir(path.c_str())) {
    while (dirent* e = ::readdir(d))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
        names.insert(e->d_name);
    ::closedir(d);
  }
  return names;
}

IPtr<IZtZipFile> OpenZip(const std::string& path, TZtZipFileOpenMode mode = zfomRead) {
  IPtr<IZtZipFile> zip = CfxZipFileFactory::NewZipFile();
  zip->Open(Utf8ToString(path), mode);
  return zip;
}

std::string Bytes(TBytesStream& s) {
  return std::string(reinterpret_cast<const char*>(s.Bytes().data()), size_t(s.Size()));
}

// ---------------------------------------------------------------------------
// Listing and reading

TEST(ZipFile, ListsEntriesWithTheirSizesAndTimes) {
  Scratch dir;
  MakeZip(dir.Join("a.zip"), {{"one.txt", "hello"}, {"sub/two.txt", std::string(70000, 'x')}});
  auto zip = OpenZip(dir.Join("a.zip"));
  ASSERT_EQ(zip->GetFileCount(), 2);
  EXPECT_EQ(zip->FileCount(), 2);
  EXPECT_EQ(zip->GetFileName(0), u"one.txt");
  EXPECT_EQ(zip->GetFileName(1), u"sub/two.txt");
  EXPECT_EQ(zip->GetUncompressSize(0), 5);
  EXPECT_EQ(zip->GetUncompressSize(1), 70000);
  const Integer dos = Integer((Cardinal(2024 - 1980) << 25) | (3u << 21) | (5u << 16) |
                              (13u << 11) | (45u << 5) | 15u);
  EXPECT_EQ(zip->GetModifiedDateTime(0), dos);
  // Outside the range: 0, or the list's error for a name.
  EXPECT_EQ(zip->GetModifiedDateTime(-1), 0);
  EXPECT_EQ(zip->GetUncompressSize(2), 0);
  EXPECT_THROW((void)zip->GetFileName(2), EListError);
  EXPECT_EQ(zip->IndexOf(u"sub\\two.txt"), 1);  // a backslash finds the "/" entry
  EXPECT_EQ(zip->IndexOf(u"SUB/TWO.TXT"), 1);
  EXPECT_EQ(zip->IndexOf(u"three.txt"), -1);

  TBytesStream out;
  zip->Read(u"sub\\two.txt", &out);
  EXPECT_EQ(Bytes(out), std::string(70000, 'x'));
  TBytesStream first;
  zip->Read(0, &first);
  EXPECT_EQ(Bytes(first), "hello");
  EXPECT_THROW(zip->Read(u"missing.txt", &first), EExtractZipFile);
  EXPECT_THROW(zip->Read(5, &first), EListError);
}

// Opening for reading never makes a file: a missing name is refused,
// naming it.
TEST(ZipFile, OpeningAMissingNameForReadingMakesNothing) {
  Scratch dir;
  IPtr<IZtZipFile> zip = CfxZipFileFactory::NewZipFile();
  try {
    zip->Open(dir.U("new.zip"), zfomRead);
    ADD_FAILURE() << "opened";
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.Message(), Format(u"Cannot open file \"%s\". No such file or directory", {dir.U("new.zip")}));
  }
  EXPECT_EQ(zip->GetFileCount(), 0);
  EXPECT_FALSE(PathExists(dir.Join("new.zip")));
  // Nothing open: no entries, and closing again is harmless.
  IPtr<IZtZipFile> none = CfxZipFileFactory::NewZipFile();
  EXPECT_EQ(none->GetFileCount(), 0);
  EXPECT_EQ(none->IndexOf(u"x"), -1);
  none->Close();
}

// An archive file opened to be written changes only at Close, and then
// whole: until then the old archive is on the disk as it was, a link to it
// stays a link, and a Close that cannot write leaves it.
TEST(ZipFile, AnArchiveOpenedForWritingIsReplacedWholeAtClose) {
  Scratch dir;
  MakeZip(dir.Join("a.zip"), {{"one.txt", "hello"}});
  const std::string old = ReadFile(dir.Join("a.zip"));
  struct Case {
    TZtZipFileOpenMode Mode;
    Integer CountAtOpen;
    std::vector<String> After;
  };
  const Case cases[] = {
      {zfomWrite, 0, {u"two.txt"}},
      {zfomReadWrite, 1, {u"one.txt", u"two.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.Mode));
    WriteFile(dir.Join("a.zip"), old);
    auto zip = OpenZip(dir.Join("a.zip"), c.Mode);
    EXPECT_EQ(zip->GetFileCount(), c.CountAtOpen);
    TBytesStream data(TBytes{'t', 'w', 'o'});
    zip->Add(&data, u"two.txt");
    EXPECT_EQ(ReadFile(dir.Join("a.zip")), old) << "nothing changes before Close";
    zip->Close();
    auto back = OpenZip(dir.Join("a.zip"));
    std::vector<String> names;
    for (Integer i = 0; i < back->GetFileCount(); ++i) names.push_back(back->GetFileName(i));
    EXPECT_EQ(names, c.After);
  }
  // Written and closed with nothing added: an empty archive.
  OpenZip(dir.Join("a.zip"), zfomWrite)->Close();
  EXPECT_EQ(OpenZip(dir.Join("a.zip"))->GetFileCount(), 0);
  OpenZip(dir.Join("made.zip"), zfomReadWrite)->Close();
  EXPECT_EQ(OpenZip(dir.Join("made.zip"))->GetFileCount(), 0);

  // Through a link, the archive it names is replaced and the link stays.
  WriteFile(dir.Join("a.zip"), old);
  ASSERT_EQ(::symlink("a.zip", dir.Join("link.zip").c_str()), 0);
  {
    auto zip = OpenZip(dir.Join("link.zip"), zfomReadWrite);
    TBytesStream data(TBytes{'x'});
    zip->Add(&data, u"x.txt");
    zip->Close();
  }
  struct stat st {};
  ASSERT_EQ(::lstat(dir.Join("link.zip").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(OpenZip(dir.Join("a.zip"))->GetFileCount(), 2);

  // A Close cut off by a file size limit raises and leaves the old archive.
  WriteFile(dir.Join("a.zip"), old);
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit small{};
    ::getrlimit(RLIMIT_FSIZE, &small);
    small.rlim_cur = 64;
    ::setrlimit(RLIMIT_FSIZE, &small);
    try {
      auto zip = OpenZip(dir.Join("a.zip"), zfomWrite);
      TBytesStream data(TBytes(4096, 'y'));
      zip->Add(&data, u"big.txt");
      zip->Close();
    } catch (const Exception&) {
      ::_exit(0);
    }
    ::_exit(1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the failed Close did not raise";
  EXPECT_EQ(ReadFile(dir.Join("a.zip")), old);
}

// An archive file released without Close, as when the program fails
// before it, is left as it was: the release published what was added so
// far (an empty archive, or one of half the entries) over the old one.
TEST(ZipFile, AnArchiveReleasedWithoutCloseIsLeftAsItWas) {
  Scratch dir;
  MakeZip(dir.Join("keep.zip"), {{"one.txt", "1"}, {"two.txt", "2"}});
  const std::string old = ReadFile(dir.Join("keep.zip"));
  struct Case {
    TZtZipFileOpenMode Mode;
    bool AddFirst;  // one entry added before the failing one
  };
  const Case cases[] = {{zfomWrite, false}, {zfomWrite, true}, {zfomReadWrite, false}, {zfomReadWrite, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(int(c.Mode)) + (c.AddFirst ? " after one entry" : ""));
    bool raised = false;
    try {
      auto zip = OpenZip(dir.Join("keep.zip"), c.Mode);
      TBytesStream data(TBytes{'a'});
      if (c.AddFirst) zip->Add(&data, u"a.txt");
      zip->Add(dir.U("missing/file.txt"), u"file.txt");
    } catch (const Exception&) {
      raised = true;
    }
    EXPECT_TRUE(raised);
    EXPECT_EQ(ReadFile(dir.Join("keep.zip")), old);
  }
  EXPECT_EQ(filefaults::Names(dir.Join("")), std::set<std::string>{"keep.zip"});
}

TEST(ZipFile, DamagedArchivesFailToOpen) {
  Scratch dir;
  MakeZip(dir.Join("good.zip"), {{"one.txt", std::string(1000, 'a')}});
  const std::string good = ReadFile(dir.Join("good.zip"));
  struct Case {
    const char* Note;
    std::string Bytes;
  };
  const Case cases[] = {
      {"no archive", "this is not a zip file at all, just text"},
      {"cut short", good.substr(0, good.size() - 30)},
      {"central directory only half there", good.substr(0, good.size() / 2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Note);
    WriteFile(dir.Join("bad.zip"), c.Bytes);
    IPtr<IZtZipFile> zip = CfxZipFileFactory::NewZipFile();
    try {
      zip->Open(dir.U("bad.zip"), zfomRead);
      FAIL() << "opened";
    } catch (const EZipFile& e) {
      EXPECT_EQ(e.Message(), Format(SZtZipProcessError, {dir.U("bad.zip")}));
    }
    EXPECT_EQ(zip->GetFileCount(), 0);
  }
  EXPECT_EQ(Format(SZtZipProcessError, {u"x.zip"}), S("Nastala chyba pri práci so súborom x.zip."));
}

TEST(ZipFile, AnOpenModeOutsideTheThreeIsRefused) {
  Scratch dir;
  IPtr<IZtZipFile> zip = CfxZipFileFactory::NewZipFile();
  EXPECT_THROW(zip->Open(dir.U("a.zip"), TZtZipFileOpenMode(3)), EAssertionFailed);
  EXPECT_FALSE(PathExists(dir.Join("a.zip")));
}

// ---------------------------------------------------------------------------
// Adding

TEST(ZipFile, AddsFilesAndStreams) {
  Scratch dir;
  WriteFile(dir.Join("data.csv"), "a,b\r\n");
  {
    auto zip = OpenZip(dir.Join("out.zip"), zfomReadWrite);
    zip->Add(dir.U("data.csv"), u"");  // under its bare name
    TBytesStream data(TBytes{'x', 'y'});
    zip->Add(&data, u"folder\\inner.txt");  // stored with "/"
    EXPECT_THROW(zip->Add(static_cast<TStream*>(nullptr), u"none.txt"), EZipFile);
    EXPECT_THROW(zip->Add(dir.U("missing.csv"), u"m.csv"), EFOpenError);
    zip->Close();
  }
  auto zip = OpenZip(dir.Join("out.zip"));
  ASSERT_EQ(zip->GetFileCount(), 2);
  EXPECT_EQ(zip->GetFileName(0), u"data.csv");
  EXPECT_EQ(zip->GetFileName(1), u"folder/inner.txt");
  TBytesStream out;
  zip->Read(u"data.csv", &out);
  EXPECT_EQ(Bytes(out), "a,b\r\n");
  // A read-only archive takes nothing.
  EXPECT_THROW(zip->Add(dir.U("data.csv"), u"again.csv"), EZipFile);
}

TEST(ZipFile, AnArchiveInAStreamIsWrittenBackOnClose) {
  Scratch dir;
  MakeZip(dir.Join("a.zip"), {{"one.txt", "hello"}});
  const std::string bytes = ReadFile(dir.Join("a.zip"));
  TBytesStream stream(TBytes(bytes.begin(), bytes.end()));
  {
    IPtr<IZtZipFile> zip = CfxZipFileFactory::NewZipFile();
    zip->Open(&stream, zfomRead);
    EXPECT_EQ(zip->GetFileCount(), 1);
    TBytesStream data(TBytes{'z'});
    zip->Add(&data, u"two.txt");
    zip->Close();
  }
  IPtr<IZtZipFile> again = CfxZipFileFactory::NewZipFile();
  again->Open(&stream, zfomRead);
  ASSERT_EQ(again->GetFileCount(), 2);
  TBytesStream out;
  again->Read(u"two.txt", &out);
  EXPECT_EQ(Bytes(out), "z");
  again->Close();

  TBytesStream empty;
  IPtr<IZtZipFile> fresh = CfxZipFileFactory::NewZipFile();
  fresh->Open(&empty, zfomWrite);
  EXPECT_EQ(fresh->GetFileCount(), 0);
  TBytesStream garbage(TBytes{'n', 'o'});
  EXPECT_THROW(fresh->Open(&garbage, zfomRead), EZipFile);
}

// ---------------------------------------------------------------------------
// Extracting

TEST(ZipFile, ExtractsOneEntryUnderItsBareNameOrItsPath) {
  Scratch dir;
  MakeZip(dir.Join("a.zip"), {{"sub/x.txt", "one"}, {"y.txt", "two"}});
  dir.MakeDir("flat");
  auto zip = OpenZip(dir.Join("a.zip"));
  zip->Extract(u"sub\\x.txt", dir.U("flat"), false);
  EXPECT_EQ(Listing(dir.Join("flat")), (std::set<std::string>{"x.txt"}));
  EXPECT_EQ(ReadFile(dir.Join("flat/x.txt")), "one");
  zip->Extract(u"missing.txt", dir.U("flat"), false);  // nothing happens
  EXPECT_EQ(Listing(dir.Join("flat")).size(), 1u);

  zip->Extract(u"sub/x.txt", dir.U("tree"), true);  // the folders are made
  EXPECT_EQ(ReadFile(dir.Join("tree/sub/x.txt")), "one");
  struct stat st;
  ASSERT_EQ(::stat(dir.Join("tree/sub/x.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// An archive made on DOS may keep "\\" between folders and names in its
// code page: each such entry is found, read and extracted by the name the
// archive gives for it.
TEST(ZipFile, EveryEntryIsFoundByTheNameItIsListedUnder) {
  Scratch dir;
  {
    int error = 0;
    zip_t* z = zip_open(dir.Join("dos.zip").c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr);
    const std::string names[] = {"dir\\a.csv", "b\x82.txt", "c.txt"};
    const std::string data[] = {"A", "B", "C"};
    for (int i = 0; i < 3; ++i) {
      zip_source_t* src = zip_source_buffer(z, data[i].data(), data[i].size(), 0);
      ASSERT_GE(zip_file_add(z, names[i].c_str(), src, ZIP_FL_ENC_RAW), 0) << zip_strerror(z);
    }
    ASSERT_EQ(zip_close(z), 0);
  }
  auto zip = OpenZip(dir.Join("dos.zip"));
  ASSERT_EQ(zip->GetFileCount(), 3);
  const char* const contents[] = {"A", "B", "C"};
  for (Integer i = 0; i < 3; ++i) {
    const String name = zip->GetFileName(i);
    SCOPED_TRACE(StringToUtf8(name));
    EXPECT_EQ(zip->IndexOf(name), i);
    TBytesStream read;
    zip->Read(name, &read);
    EXPECT_EQ(Bytes(read), contents[i]);
  }
  EXPECT_EQ(zip->IndexOf(u"DIR\\A.CSV"), 0) << "ignoring case";
  EXPECT_EQ(zip->IndexOf(u"dir/a.csv"), 0) << "\\ read as /";
  dir.MakeDir("flat");
  zip->Extract(zip->GetFileName(0), dir.U("flat"), false);
  EXPECT_EQ(Listing(dir.Join("flat")), (std::set<std::string>{"a.csv"}));
  EXPECT_EQ(ReadFile(dir.Join("flat/a.csv")), "A");
}

TEST(ZipFile, ExtractAllWritesEveryEntry) {
  Scratch dir;
  MakeZip(dir.Join("two.zip"), {{"a.txt", "A"}, {"b.txt", std::string(200000, 'b')}});
  dir.MakeDir("out");
  OpenZip(dir.Join("two.zip"))->ExtractAll(dir.U("out"), false);
  EXPECT_EQ(Listing(dir.Join("out")), (std::set<std::string>{"a.txt", "b.txt"}));
  EXPECT_EQ(ReadFile(dir.Join("out/b.txt")), std::string(200000, 'b'));

  // Again over the same files: they are replaced.
  MakeZip(dir.Join("two.zip"), {{"a.txt", "new"}});
  OpenZip(dir.Join("two.zip"))->ExtractAll(dir.U("out"), false);
  EXPECT_EQ(ReadFile(dir.Join("out/a.txt")), "new");

  // Folders and their entries with createSubdirs.
  MakeZip(dir.Join("tree.zip"), {{"d/", "", Entry::Dir}, {"d/e/f.txt", "F"}, {"g.txt", "G"}});
  OpenZip(dir.Join("tree.zip"))->ExtractAll(dir.U("tree"), true);
  EXPECT_EQ(ReadFile(dir.Join("tree/d/e/f.txt")), "F");
  EXPECT_EQ(ReadFile(dir.Join("tree/g.txt")), "G");

  // An empty archive writes nothing.
  WriteFile(dir.Join("empty.zip"), std::string("PK\5\6", 4) + std::string(18, '\0'));
  dir.MakeDir("none");
  OpenZip(dir.Join("empty.zip"))->ExtractAll(dir.U("none"), false);
  EXPECT_TRUE(Listing(dir.Join("none")).empty());
}

// What an extraction makes is its owner's alone (0600, folders 0700); a
// file replaced keeps its own permissions; a link at an entry's name is
// refused, not replaced, and the file it names stays; two files of one
// path are refused before anything is written.
TEST(ZipFile, ExtractAllKeepsPermissionsLinksAndRefusesTwoFilesOfOnePath) {
  struct TUmask022 {
    const mode_t Before = ::umask(022);
    ~TUmask022() { ::umask(Before); }
  } umask022;
  Scratch dir;
  MakeZip(dir.Join("a.zip"), {{"a.txt", "new a"}, {"n.txt", "new n"}, {"d/c.txt", "c"}});
  dir.MakeDir("out");
  WriteFile(dir.Join("out/a.txt"), "old a");
  ::chmod(dir.Join("out/a.txt").c_str(), 0664);
  OpenZip(dir.Join("a.zip"))->ExtractAll(dir.U("out"), true);
  struct Case {
    const char* Path;
    mode_t Mode;
    std::string Content;  // "" for a folder
  };
  const Case cases[] = {{"out/a.txt", 0664, "new a"}, {"out/n.txt", 0600, "new n"}, {"out/d", 0700, ""},
                        {"out/d/c.txt", 0600, "c"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path);
    struct stat st {};
    ASSERT_EQ(::stat(dir.Join(c.Path).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.Mode);
    if (!c.Content.empty()) {
      EXPECT_EQ(ReadFile(dir.Join(c.Path)), c.Content);
    }
  }

  dir.MakeDir("else");
  WriteFile(dir.Join("else/b.txt"), "else b");
  ASSERT_EQ(::symlink("../else/b.txt", dir.Join("out/b.txt").c_str()), 0);
  MakeZip(dir.Join("b.zip"), {{"b.txt", "new b"}});
  try {
    OpenZip(dir.Join("b.zip"))->ExtractAll(dir.U("out"), true);
    ADD_FAILURE() << "a link at an entry's name was replaced";
  } catch (const EExtractZipFile& e) {
    EXPECT_EQ(e.Message(), Format(SZtZipExtractError, {u"b.txt"}) + u" " +
                               Format(SZtZipNameTaken, {dir.U("out") + u"/b.txt"}));
  }
  struct stat st {};
  ASSERT_EQ(::lstat(dir.Join("out/b.txt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadFile(dir.Join("else/b.txt")), "else b");

  // Two entries of one path (libzip makes none: the second's name is
  // written over in the archive's bytes, its headers and its directory).
  MakeZip(dir.Join("dup.zip"), {{"e/x.txt", "first"}, {"e/y.txt", "second"}}, true);
  std::string bytes = ReadFile(dir.Join("dup.zip"));
  for (size_t at = 0; (at = bytes.find("e/y.txt", at)) != std::string::npos;) bytes.replace(at, 7, "e/x.txt");
  WriteFile(dir.Join("dup.zip"), bytes);
  try {
    OpenZip(dir.Join("dup.zip"))->ExtractAll(dir.U("dup"), true);
    ADD_FAILURE() << "two files of one path were extracted";
  } catch (const EExtractZipFile& e) {
    EXPECT_EQ(e.Message(), Format(SZtZipExtractError, {u"e/x.txt"}) + u" " + Format(SZtZipSameBareName, {u"e/x.txt"}));
  }
  EXPECT_FALSE(std::filesystem::exists(dir.Join("dup/e/x.txt")));
}

// The archive at `path` with the names of its entries overwritten in its
// bytes (headers and directory): libzip makes no two entries of one name.
void RenameInBytes(const std::string& path, const std::string& from, const std::string& to) {
  ASSERT_EQ(from.size(), to.size());
  std::string bytes = ReadFile(path);
  for (size_t at = 0; (at = bytes.find(from, at)) != std::string::npos;) bytes.replace(at, from.size(), to);
  WriteFile(path, bytes);
}

// An archive whose entries contradict each other - two files of one path,
// or a file whose path is another entry's folder - is refused before
// anything is written, on the road of every entry and of the one entry
// asked for: a file "d" was written and then "d/c.txt" stopped on it, and
// the one entry asked for took the first of two files of its path.
TEST(ZipFile, EntriesThatContradictEachOtherAreRefusedBeforeAnythingIsWritten) {
  Scratch dir;
  struct Case {
    const char* Note;
    std::vector<Entry> Entries;  // "e/y.txt" is renamed to "e/x.txt" in the bytes
    const char* Asked;           // the entry Extract is asked for; nullptr: ExtractAll
    bool CreateSubdirs;
    const char* Refused;         // the entry named
    String Reason;
  };
  const String fileAndFolderD = Format(SZtZipFileAndFolder, {u"d"});
  const String twoX = Format(SZtZipSameBareName, {u"e/x.txt"});
  const Case cases[] = {
      {"a file, then files in its folder", {{"a.txt", "a"}, {"d", "file d"}, {"d/c.txt", "c"}}, nullptr, true, "d",
       fileAndFolderD},
      {"files in a folder, then a file of its name", {{"a.txt", "a"}, {"d/c.txt", "c"}, {"d", "file d"}}, nullptr,
       true, "d", fileAndFolderD},
      {"a deeper folder", {{"a.txt", "a"}, {"d", "file d"}, {"d/e/c.txt", "c"}}, nullptr, true, "d", fileAndFolderD},
      {"a folder entry and a file", {{"a.txt", "a"}, {"d/", "", Entry::Dir}, {"d", "file d"}}, nullptr, true, "d",
       fileAndFolderD},
      {"two files of one path", {{"a.txt", "a"}, {"e/x.txt", "first"}, {"e/y.txt", "second"}}, nullptr, true,
       "e/x.txt", twoX},
      {"one asked: the file", {{"d", "file d"}, {"d/c.txt", "c"}}, "d", true, "d", fileAndFolderD},
      {"one asked: the file in the folder", {{"d", "file d"}, {"d/c.txt", "c"}}, "d/c.txt", true, "d/c.txt",
       fileAndFolderD},
      {"one asked: the file, a folder entry", {{"d/", "", Entry::Dir}, {"d", "file d"}}, "d", true, "d",
       fileAndFolderD},
      {"one asked of two of its path", {{"e/x.txt", "first"}, {"e/y.txt", "second"}}, "e/x.txt", true, "e/x.txt",
       twoX},
      {"one asked of two of its path, with \\", {{"e/x.txt", "first"}, {"e/y.txt", "second"}}, "e\\x.txt", true,
       "e/x.txt", twoX},
      {"one asked of two of its path, flat", {{"e/x.txt", "first"}, {"e/y.txt", "second"}}, "e/x.txt", false,
       "e/x.txt", twoX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Note);
    const std::string root = dir.Join("case");
    std::system(("rm -rf '" + root + "'").c_str());
    ::mkdir(root.c_str(), 0755);
    ::mkdir((root + "/target").c_str(), 0755);
    MakeZip(root + "/c.zip", c.Entries, true);
    RenameInBytes(root + "/c.zip", "e/y.txt", "e/x.txt");
    try {
      auto zip = OpenZip(root + "/c.zip");
      if (c.Asked == nullptr)
        zip->ExtractAll(Utf8ToString(root + "/target"), c.CreateSubdirs);
      else
        zip->Extract(Utf8ToString(c.Asked), Utf8ToString(root + "/target"), c.CreateSubdirs);
      ADD_FAILURE() << "extracted";
    } catch (const EExtractZipFile& e) {
      EXPECT_EQ(e.Message(), Format(SZtZipExtractError, {Utf8ToString(c.Refused)}) + u" " + c.Reason);
    }
    EXPECT_TRUE(Listing(root + "/target").empty());
    EXPECT_EQ(Listing(root), (std::set<std::string>{"c.zip", "target"}));
  }
  // Where nothing contradicts the entry asked for, it is extracted: a file
  // "d" flat beside files of a folder "d", and a file of another folder.
  MakeZip(dir.Join("fd.zip"), {{"d", "file d"}, {"d/c.txt", "c"}, {"f/g.txt", "g"}});
  auto zip = OpenZip(dir.Join("fd.zip"));
  dir.MakeDir("flat");
  zip->Extract(u"d", dir.U("flat"), false);
  zip->Extract(u"d/c.txt", dir.U("flat"), false);
  zip->Extract(u"f/g.txt", dir.U("tree"), true);
  EXPECT_EQ(Listing(dir.Join("flat")), (std::set<std::string>{"c.txt", "d"}));
  EXPECT_EQ(ReadFile(dir.Join("tree/f/g.txt")), "g");
  dir.MakeDir("flatall");
  OpenZip(dir.Join("fd.zip"))->ExtractAll(dir.U("flatall"), false);
  EXPECT_EQ(Listing(dir.Join("flatall")), (std::set<std::string>{"c.txt", "d", "g.txt"}));
}

// What the target holds where an entry goes is checked before anything is
// written: a file there that its user made read-only was replaced (every
// other writer refuses it), and a file or a link where a folder goes
// stopped the extraction midway with "Not a directory". Root may write
// a read-only file, as every writer may, so that case runs as another user.
TEST(ZipFile, PlacesTheTargetHoldsAreCheckedBeforeAnythingIsWritten) {
  Scratch dir;
  struct Case {
    const char* Note;
    const char* Entry;
    bool CreateSubdirs;
    const char* Place;  // the place refused, in the target
    const char* Reason;
  };
  const Case cases[] = {
      {"a read-only file", "ro.txt", true, "ro.txt", "Súbor TARGET/ro.txt nie je možné prepísať: Permission denied."},
      {"a read-only file, flat", "sub/ro.txt", false, "ro.txt",
       "Súbor TARGET/ro.txt nie je možné prepísať: Permission denied."},
      {"a file where a folder goes", "file/c.txt", true, "file", "Na mieste zložky TARGET/file je súbor; nebol nahradený."},
      {"a link where a folder goes", "link/c.txt", true, "link",
       "Na mieste zložky TARGET/link je odkaz; nebol nasledovaný ani nahradený."},
      {"a folder where a file goes", "folder", true, "folder",
       "Na mieste TARGET/folder je odkaz, zložka alebo iný než obyčajný súbor; nebol nahradený."},
  };
  ::chmod(dir.Join("").c_str(), 0755);  // the other user passes through
  const std::string root = dir.Join("case");
  ::mkdir(root.c_str(), 0777);
  ::chmod(root.c_str(), 0777);
  const std::string target = root + "/target";
  for (const Case& c : cases) {
    for (const bool one : {false, true}) {
      SCOPED_TRACE(std::string(c.Note) + (one ? ", one entry" : ", every entry"));
      std::system(("rm -rf '" + target + "' '" + root + "/else'").c_str());
      ::mkdir(target.c_str(), 0777);
      ::mkdir((root + "/else").c_str(), 0777);
      ::chmod(target.c_str(), 0777);
      WriteFile(target + "/ro.txt", "kept");
      ::chmod((target + "/ro.txt").c_str(), 0444);
      WriteFile(target + "/file", "kept");
      ::symlink("../else", (target + "/link").c_str());
      ::mkdir((target + "/folder").c_str(), 0777);
      MakeZip(root + "/p.zip", {{"a.txt", "a"}, {c.Entry, "new"}});
      ::chmod((root + "/p.zip").c_str(), 0644);
      const filefaults::TOutcome o = filefaults::detail::InChild([&](filefaults::TOutcome& out) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
          out.Kind = filefaults::TOutcome::kSkipped;
          return;
        }
        filefaults::detail::Run(
            [&] {
              auto zip = OpenZip(root + "/p.zip");
              if (one)
                zip->Extract(Utf8ToString(c.Entry), Utf8ToString(target), c.CreateSubdirs);
              else
                zip->ExtractAll(Utf8ToString(target), c.CreateSubdirs);
            },
            out);
      });
      if (o.Kind == filefaults::TOutcome::kSkipped) GTEST_SKIP() << "cannot act as another user";
      std::string reason = c.Reason;
      reason.replace(reason.find("TARGET"), 6, target);
      EXPECT_EQ(o.Message, "Nie je možné rozbaliť súbor " + std::string(c.Entry) + ". " + reason);
      EXPECT_EQ(Listing(target), (std::set<std::string>{"file", "folder", "link", "ro.txt"}));
      EXPECT_EQ(ReadFile(target + "/ro.txt"), "kept");
      EXPECT_EQ(ReadFile(target + "/file"), "kept");
      EXPECT_TRUE(Listing(root + "/else").empty());
      EXPECT_TRUE(Listing(target + "/folder").empty());
    }
  }
}

// A file replaced keeps what every replacing writer of the framework keeps:
// its owner and group (where the extracting process may give them), its
// access list and the notes programs keep on it. Extracted by root over a
// user's folder, a.txt became root's and lost its notes.
TEST(ZipFile, AReplacedFileKeepsItsOwnerAccessListAndNotes) {
  Scratch dir;
  dir.MakeDir("out");
  const std::string file = dir.Join("out/a.txt");
  WriteFile(file, "old");
  ::chmod(file.c_str(), 0640);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
  }
  // user::rw-, user:12345:rw-, group::r--, mask::rw-, other::---
  const auto entry = [](uint16_t tag, uint16_t perm, uint32_t id) {
    std::string e(8, '\0');
    std::memcpy(e.data(), &tag, 2);
    std::memcpy(e.data() + 2, &perm, 2);
    std::memcpy(e.data() + 4, &id, 4);
    return e;
  };
  std::string acl("\x02\0\0\0", 4);
  acl += entry(0x01, 6, ~0u) + entry(0x02, 6, 12345) + entry(0x04, 4, ~0u) + entry(0x10, 6, ~0u) + entry(0x20, 0, ~0u);
  if (::setxattr(file.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
    GTEST_SKIP() << "no access lists here: " << std::strerror(errno);
  ASSERT_EQ(::setxattr(file.c_str(), "user.origin", "bank", 4, 0), 0);
  struct stat before {};
  ASSERT_EQ(::stat(file.c_str(), &before), 0);
  MakeZip(dir.Join("a.zip"), {{"a.txt", "new"}});
  OpenZip(dir.Join("a.zip"))->ExtractAll(dir.U("out"), true);
  EXPECT_EQ(ReadFile(file), "new");
  struct stat after {};
  ASSERT_EQ(::stat(file.c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  for (const auto& [name, value] : {std::pair<const char*, std::string>{"system.posix_acl_access", acl},
                                    std::pair<const char*, std::string>{"user.origin", "bank"}}) {
    std::string got(256, '\0');
    const ssize_t n = ::getxattr(file.c_str(), name, got.data(), got.size());
    got.resize(n > 0 ? size_t(n) : 0);
    EXPECT_EQ(got, value) << name;
  }
}

TEST(ZipFile, FlatExtractionTakesTheBareNamesOfFilesInFolders) {
  Scratch dir;
  // What "zip -r" makes of a folder: the folder entry, then its files; a
  // name written with "\" separates folders as well.
  MakeZip(dir.Join("tree.zip"), {{"export/", "", Entry::Dir},
                                 {"export/day/", "", Entry::Dir},
                                 {"export/day/a.csv", "A"},
                                 {"export\\b.csv", "B"},
                                 {"c.csv", "C"}});
  dir.MakeDir("out");
  auto zip = OpenZip(dir.Join("tree.zip"));
  EXPECT_EQ(zip->GetFileCount(), 5);
  const std::vector<bool> folders = {true, true, false, false, false};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(zip->IsFolder(i), folders[size_t(i)]) << i;
  EXPECT_THROW((void)zip->IsFolder(5), EListError);
  zip->ExtractAll(dir.U("out"), false);
  EXPECT_EQ(Listing(dir.Join("out")), (std::set<std::string>{"a.csv", "b.csv", "c.csv"}));
  EXPECT_EQ(ReadFile(dir.Join("out/a.csv")), "A");
  EXPECT_EQ(ReadFile(dir.Join("out/b.csv")), "B");
  // With sub-folders the stored paths are kept.
  zip->ExtractAll(dir.U("tree"), true);
  EXPECT_EQ(ReadFile(dir.Join("tree/export/day/a.csv")), "A");
  EXPECT_EQ(ReadFile(dir.Join("tree/export/b.csv")), "B");
}

TEST(ZipFile, ThousandsOfEntries) {
  Scratch dir;
  std::vector<Entry> entries;
  for (int i = 0; i < 3000; ++i)
    entries.push_back({"f" + std::to_string(i) + ".txt", std::to_string(i)});
  MakeZip(dir.Join("many.zip"), entries);
  dir.MakeDir("out");
  auto zip = OpenZip(dir.Join("many.zip"));
  EXPECT_EQ(zip->GetFileCount(), 3000);
  zip->ExtractAll(dir.U("out"), false);
  EXPECT_EQ(Listing(dir.Join("out")).size(), 3000u);
  EXPECT_EQ(ReadFile(dir.Join("out/f2999.txt")), "2999");
}

TEST(ZipFile, HostileEntriesAreRefusedAndNothingIsWritten) {
  Scratch dir;
  struct Case {
    const char* Note;
    Entry Bad;
    bool CreateSubdirs;
    String Reason = SZtZipNameParent;  // after the refusal's first sentence
  };
  const std::string absolute = dir.Join("abs.txt");
  const Case cases[] = {
      {"parent folder", {"../evil.txt", "x"}, true},
      {"parent folder, flat", {"../evil.txt", "x"}, false},
      {"deeper parent", {"sub/../../evil.txt", "x"}, true},
      {"parent behind a dot part", {"./../evil.txt", "x"}, true},
      {"parent behind an empty part", {"sub//../../evil.txt", "x"}, true},
      {"a dot alone names no file", {"./.", "x"}, true, SZtZipNameNoFile},
      {"a parent that stays inside, still refused as such", {"sub/../s1.CDF", "x"}, true},
      {"backslash parent", {"..\\evil.txt", "x"}, true},
      {"absolute", {absolute, "x"}, true, SZtZipNameAbsolute},
      {"absolute with backslash", {"\\evil.txt", "x"}, true, SZtZipNameAbsolute},
      {"drive", {"C:/evil.txt", "x"}, true, SZtZipNameAbsolute},
      {"symbolic link", {"link", "/etc/passwd", Entry::Symlink}, true, SZtZipNotAFile},
      {"symbolic link, flat", {"link", "../../outside", Entry::Symlink}, false, SZtZipNotAFile},
      {"special file", {"fifo", "", Entry::Fifo}, true, SZtZipNotAFile},
      {"parent folder inside a path, flat", {"sub/../evil.txt", "x"}, false},
      {"absolute, flat", {absolute, "x"}, false, SZtZipNameAbsolute},
      {"a bare name taken twice, flat", {"sub/fine.txt", "other"}, false, Format(SZtZipSameBareName, {u"fine.txt"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Note);
    const std::string root = dir.Join("case");
    std::system(("rm -rf '" + root + "'").c_str());
    ::mkdir(root.c_str(), 0755);
    ::mkdir((root + "/target").c_str(), 0755);
    // A harmless entry first: the check of all names comes before writing.
    MakeZip(root + "/h.zip", {{"fine.txt", "fine"}, c.Bad});
    auto zip = OpenZip(root + "/h.zip");
    const String badName = zip->GetFileName(1);
    try {
      zip->ExtractAll(Utf8ToString(root + "/target"), c.CreateSubdirs);
      FAIL() << "extracted";
    } catch (const EExtractZipFile& e) {
      EXPECT_EQ(e.Message(), Format(SZtZipExtractError, {badName}) + u" " + c.Reason);
    }
    EXPECT_TRUE(Listing(root + "/target").empty());
    EXPECT_EQ(Listing(root), (std::set<std::string>{"h.zip", "target"}));
    EXPECT_FALSE(PathExists(absolute));
    // One entry at a time is refused the same way (where the name itself is
    // bad: one entry asked for flat goes under its bare name). A stored name
    // with "\" is not even found: a name asked for reads "\" as "/".
    if (c.CreateSubdirs) {
      if (zip->IndexOf(badName) >= 0)
        EXPECT_THROW(zip->Extract(badName, Utf8ToString(root + "/target"), true), EExtractZipFile);
      else
        zip->Extract(badName, Utf8ToString(root + "/target"), true);
      EXPECT_TRUE(Listing(root + "/target").empty());
      EXPECT_EQ(Listing(root), (std::set<std::string>{"h.zip", "target"}));
    }
  }
  EXPECT_EQ(Format(SZtZipExtractError, {u"a.txt"}), S("Nie je možné rozbaliť súbor a.txt."));
}

// Two points inside a name lead nowhere: only a whole part ".." does, so
// such names are extracted as they are, in their folders and flat.
TEST(ZipFile, NamesWithTwoPointsInsideArePlainNames) {
  Scratch dir;
  MakeZip(dir.Join("p.zip"), {{"..s1.CDF", "a"}, {"a..b/c..txt", "b"}, {"x../y..", "c"}});
  dir.MakeDir("tree");
  dir.MakeDir("flat");
  OpenZip(dir.Join("p.zip"))->ExtractAll(dir.U("tree"), true);
  EXPECT_EQ(ReadFile(dir.Join("tree/..s1.CDF")), "a");
  EXPECT_EQ(ReadFile(dir.Join("tree/a..b/c..txt")), "b");
  EXPECT_EQ(ReadFile(dir.Join("tree/x../y..")), "c");
  OpenZip(dir.Join("p.zip"))->ExtractAll(dir.U("flat"), false);
  EXPECT_EQ(Listing(dir.Join("flat")), (std::set<std::string>{"..s1.CDF", "c..txt", "y.."}));
}

// A part "." or an empty part between two slashes stays in the folder:
// archivers that store the path as given write "./s1.CDF". Such names are
// extracted under the name without them, in their folders and flat.
TEST(ZipFile, DotAndEmptyPartsStayInTheFolder) {
  Scratch dir;
  MakeZip(dir.Join("d.zip"), {{"./s1.CDF", "a"}, {"./vypis/s2.CDF", "b"}, {"vypis//s3.CDF", "c"}, {"x/./y/s4.CDF", "d"}});
  dir.MakeDir("tree");
  dir.MakeDir("flat");
  OpenZip(dir.Join("d.zip"))->ExtractAll(dir.U("tree"), true);
  EXPECT_EQ(ReadFile(dir.Join("tree/s1.CDF")), "a");
  EXPECT_EQ(ReadFile(dir.Join("tree/vypis/s2.CDF")), "b");
  EXPECT_EQ(ReadFile(dir.Join("tree/vypis/s3.CDF")), "c");
  EXPECT_EQ(ReadFile(dir.Join("tree/x/y/s4.CDF")), "d");
  OpenZip(dir.Join("d.zip"))->ExtractAll(dir.U("flat"), false);
  EXPECT_EQ(Listing(dir.Join("flat")), (std::set<std::string>{"s1.CDF", "s2.CDF", "s3.CDF", "s4.CDF"}));
}

TEST(ZipFile, SymbolicLinksInTheTargetAreNeitherFollowedNorWrittenThrough) {
  Scratch dir;
  dir.MakeDir("outside");
  dir.MakeDir("target");
  WriteFile(dir.Join("outside/victim.txt"), "keep");
  ASSERT_EQ(::symlink(dir.Join("outside").c_str(), dir.Join("target/sub").c_str()), 0);
  ASSERT_EQ(
      ::symlink(dir.Join("outside/victim.txt").c_str(), dir.Join("target/victim.txt").c_str()), 0);

  MakeZip(dir.Join("a.zip"), {{"sub/new.txt", "x"}});
  EXPECT_THROW(OpenZip(dir.Join("a.zip"))->ExtractAll(dir.U("target"), true), EExtractZipFile);
  EXPECT_EQ(Listing(dir.Join("outside")), (std::set<std::string>{"victim.txt"}));

  // A file entry whose name is a link in the target is refused: the link
  // is neither written through nor replaced.
  MakeZip(dir.Join("b.zip"), {{"victim.txt", "new"}});
  EXPECT_THROW(OpenZip(dir.Join("b.zip"))->ExtractAll(dir.U("target"), false), EExtractZipFile);
  EXPECT_EQ(ReadFile(dir.Join("outside/victim.txt")), "keep");
  struct stat st;
  ASSERT_EQ(::lstat(dir.Join("target/victim.txt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(Listing(dir.Join("target")), (std::set<std::string>{"sub", "victim.txt"}));
}

TEST(ZipFile, ADamagedEntryLeavesNoFileBehind) {
  Scratch dir;
  const std::string payload(5000, 'p');
  MakeZip(dir.Join("a.zip"), {{"data.txt", payload}}, /*store=*/true);
  std::string bytes = ReadFile(dir.Join("a.zip"));
  const size_t at = bytes.find(payload);
  ASSERT_NE(at, std::string::npos);
  bytes[at + 100] = 'q';  // the CRC no longer matches
  WriteFile(dir.Join("a.zip"), bytes);
  dir.MakeDir("out");
  auto zip = OpenZip(dir.Join("a.zip"));
  EXPECT_THROW(zip->ExtractAll(dir.U("out"), false), EExtractZipFile);
  EXPECT_TRUE(Listing(dir.Join("out")).empty());  // no target, no temporary file
  TBytesStream out;
  EXPECT_THROW(zip->Read(0, &out), EExtractZipFile);
}

TEST(ZipFile, ClaimedSizesReserveNoMemory) {
  Scratch dir;
  MakeZip(dir.Join("a.zip"), {{"big.txt", "hello"}}, /*store=*/true);
  // Claim 4 GiB - 16 uncompressed in the local and the central header.
  ASSERT_NO_FATAL_FAILURE(PatchFirstEntry(dir.Join("a.zip"), 22, 24, std::string("\xF0\xFF\xFF\xFF", 4)));

  struct rusage before;
  ::getrusage(RUSAGE_SELF, &before);
  dir.MakeDir("out");
  auto zip = OpenZip(dir.Join("a.zip"));
  EXPECT_EQ(zip->GetUncompressSize(0), 0xFFFFFFF0LL);
  try {
    zip->ExtractAll(dir.U("out"), false);
    EXPECT_EQ(ReadFile(dir.Join("out/big.txt")), "hello");
  } catch (const EExtractZipFile&) {
    EXPECT_TRUE(Listing(dir.Join("out")).empty());
  }
  struct rusage after;
  ::getrusage(RUSAGE_SELF, &after);
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024);  // KiB
}

TEST(ZipFile, AnEntryEncryptedByAnUnknownMethodIsRefused) {
  Scratch dir;
  MakeZip(dir.Join("a.zip"), {{"a.txt", "hello"}, {"b.txt", "world"}}, /*store=*/true);
  // The first entry's flags claim strong encryption, a method no library here reads.
  ASSERT_NO_FATAL_FAILURE(PatchFirstEntry(dir.Join("a.zip"), 6, 8, std::string("\x41\x00", 2)));
  dir.MakeDir("out");
  auto zip = OpenZip(dir.Join("a.zip"));
  zip->SetPassword(u"heslo");
  TBytesStream out;
  EXPECT_THROW(zip->Read(0, &out), EExtractZipFile);
  EXPECT_THROW(zip->Extract(u"a.txt", dir.U("out"), false), EExtractZipFile);
  EXPECT_TRUE(Listing(dir.Join("out")).empty());
  TBytesStream second;
  zip->Read(1, &second);
  EXPECT_EQ(Bytes(second), "world");
}

TEST(ZipFile, EncryptedEntriesNeedThePassword) {
  if (!zip_encryption_method_supported(ZIP_EM_AES_256, 1)) GTEST_SKIP() << "libzip without AES";
  Scratch dir;
  {
    int error = 0;
    zip_t* z = zip_open(dir.Join("s.zip").c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr);
    zip_source_t* src = zip_source_buffer(z, "secret", 6, 0);
    const zip_int64_t i = zip_file_add(z, "s.txt", src, 0);
    ASSERT_EQ(zip_file_set_encryption(z, zip_uint64_t(i), ZIP_EM_AES_256, "pw"), 0);
    ASSERT_EQ(zip_close(z), 0);
  }
  auto zip = OpenZip(dir.Join("s.zip"));
  TBytesStream out;
  EXPECT_THROW(zip->Read(0, &out), EExtractZipFile);
  zip->SetPassword(u"wrong");
  EXPECT_THROW(zip->Read(0, &out), EExtractZipFile);
  zip->SetPassword(u"pw");
  EXPECT_EQ(zip->Password(), u"pw");
  TBytesStream good;
  zip->Read(0, &good);
  EXPECT_EQ(Bytes(good), "secret");
}

}  // namespace
