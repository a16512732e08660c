#include "base/lib/Core/uFileUtils.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <functional>

#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "FileFaults.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/ZrlScratch.h"
#include "TestSupport.h"

namespace {

using namespace zt;
using zrltest::ScopedEnv;
using zrltest::ScratchDir;


bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void Write(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

// A scratch folder that is the temporary folder for the test.
struct TempFolder {
  ScratchDir dir;
  ScopedEnv env{u"TMPDIR", dir.U().c_str()};
  std::string Prefix() const { return dir.Path() + "/"; }
};

std::string MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EZtTempFile& e) {
    return U8(e.Message());
  }
  return "(no error)";
}

TEST(TempFile, NewMakesAnEmptyFileThatGoesWithTheLastReference) {
  TempFolder tmp;
  std::string path;
  {
    IPtr<IZtTempFile> file = CFxTempFile::New();
    path = U8(file->Path());
    EXPECT_EQ(path.rfind(tmp.Prefix(), 0), 0u) << path;
    ASSERT_TRUE(Exists(path));
    EXPECT_EQ(Read(path), "");
  }
  EXPECT_FALSE(Exists(path));
}

TEST(TempFile, WithExtGivesAFreeNameAndCreatesNothing) {
  TempFolder tmp;
  for (const char16_t* ext : {u"xls", u".xls", u""}) {
    IPtr<IZtTempFile> file = CFxTempFile::NewWithExt(ext);
    const std::string path = U8(file->Path());
    SCOPED_TRACE(path);
    EXPECT_EQ(path.rfind(tmp.Prefix(), 0), 0u);
    EXPECT_EQ(path.find('/', tmp.Prefix().size()), std::string::npos);  // no subfolder
    EXPECT_FALSE(Exists(path));
    if (*ext)
      EXPECT_EQ(path.substr(path.size() - 4), ".xls");
    else
      EXPECT_EQ(path.find('.'), std::string::npos);
    Write(path, "data");
    file = nullptr;
    EXPECT_FALSE(Exists(path));
  }
  // Nothing else was left behind.
  EXPECT_EQ(::rmdir(tmp.dir.Path().c_str()), 0);
  ::mkdir(tmp.dir.Path().c_str(), 0700);
}

TEST(TempFile, ABareNameGetsAFolderOfItsOwn) {
  TempFolder tmp;
  std::string path, folder;
  {
    IPtr<IZtTempFile> file = CFxTempFile::NewWithFileName(u"report.csv", false);
    path = U8(file->Path());
    folder = path.substr(0, path.rfind('/'));
    EXPECT_EQ(folder.substr(tmp.Prefix().size()).size(), 26u);  // a packed GUID
    EXPECT_EQ(path.substr(path.rfind('/') + 1), "report.csv");
    EXPECT_FALSE(Exists(path));
    Write(path, "x");
  }
  EXPECT_FALSE(Exists(path));
  EXPECT_FALSE(Exists(folder));
}

TEST(TempFile, AFullPathIsTheCallersOwn) {
  TempFolder tmp;
  const std::string own = tmp.dir.Join("own.txt");
  Write(own, "keep");
  const String ownU = rtl::Utf8ToString(own);
  EXPECT_EQ(MessageOf([&] { CFxTempFile::NewWithFileName(ownU, false); }),
            "Nepodarilo sa vytvoriť dočasný súbor " + own + ":\r\nSúbor už existuje");
  EXPECT_EQ(Read(own), "keep");
  {
    IPtr<IZtTempFile> file = CFxTempFile::NewWithFileName(ownU, true);
    EXPECT_EQ(U8(file->Path()), own);
  }
  EXPECT_FALSE(Exists(own));  // overwriting was allowed: it goes on release
  EXPECT_TRUE(Exists(tmp.dir.Path()));
  // Backslashes from outside are folder delimiters.
  IPtr<IZtTempFile> windows = CFxTempFile::NewWithFileName(rtl::Utf8ToString(tmp.dir.Path() + "\\w.txt"), false);
  EXPECT_EQ(U8(windows->Path()), tmp.dir.Join("w.txt"));
}

TEST(TempFile, SubfoldersAreRemovedDeepestFirstWhileEmpty) {
  TempFolder tmp;
  std::string path, guidFolder;
  {
    IPtr<IZtTempFile> file = CFxTempFile::NewWithFileNameWithSubdir(u"a/b/c.txt", true, false);
    path = U8(file->Path());
    const std::string rest = path.substr(tmp.Prefix().size());
    guidFolder = tmp.Prefix() + rest.substr(0, 26);
    EXPECT_EQ(rest.substr(26), "/a/b/c.txt");
    EXPECT_TRUE(Exists(tmp.dir.Join(rest.substr(0, 26) + "/a/b")));
    Write(path, "x");
  }
  EXPECT_FALSE(Exists(path));
  EXPECT_FALSE(Exists(guidFolder));

  // A foreign file in the GUID folder keeps that folder.
  {
    IPtr<IZtTempFile> file = CFxTempFile::NewWithFileNameWithSubdir(u"a\\c.txt", true, false);
    path = U8(file->Path());
    guidFolder = path.substr(0, tmp.Prefix().size() + 26);
    Write(guidFolder + "/foreign", "");
  }
  EXPECT_FALSE(Exists(guidFolder + "/a"));
  EXPECT_TRUE(Exists(guidFolder + "/foreign"));

  // Without createSubdir only the GUID folder is made.
  IPtr<IZtTempFile> flat = CFxTempFile::NewWithFileNameWithSubdir(u"x/y/z.txt", false, false);
  const std::string rest = U8(flat->Path()).substr(tmp.Prefix().size());
  EXPECT_EQ(rest.substr(26), "/z.txt");
}

TEST(TempFile, HostileNamesAreRefused) {
  TempFolder tmp;
  const std::string refused = "Neplatný názov súboru";
  const std::string longPart(256, 'n');
  struct Case {
    const char* name;
    std::function<void()> make;
    std::string reason;
  } cases[] = {
      {"parent in bare name", [] { CFxTempFile::NewWithFileName(u"../x", false); }, refused},
      {"parent in subdir", [] { CFxTempFile::NewWithFileNameWithSubdir(u"a/../../x", true, false); },
       refused},
      {"backslash parent", [] { CFxTempFile::NewWithFileNameWithSubdir(u"..\\x", true, true); }, refused},
      {"part too long", [&] { CFxTempFile::NewWithFileName(rtl::Utf8ToString(longPart), true); }, refused},
      {"path too long",
       [] { CFxTempFile::NewWithFileNameWithSubdir(rtl::Utf8ToString(std::string(4100, 'a')), true, true); },
       refused},
      {"no name", [] { CFxTempFile::NewWithFileName(u"folder/", true); }, refused},
  };
  for (auto& c : cases) {
    const std::string message = MessageOf(c.make);
    EXPECT_NE(message.find(c.reason), std::string::npos) << c.name << ": " << message;
  }
  // A link at the path is refused even where overwriting is allowed.
  const std::string target = tmp.dir.Join("target");
  Write(target, "secret");
  ASSERT_EQ(::symlink(target.c_str(), tmp.dir.Join("link").c_str()), 0);
  EXPECT_NE(MessageOf([&] { CFxTempFile::NewWithFileName(tmp.dir.U("link"), true); })
                .find("Cesta je symbolický odkaz"),
            std::string::npos);
  EXPECT_EQ(Read(target), "secret");
}

TEST(FileHelpers, NamesAndCharacters) {
  struct Case {
    const char16_t* name;
    const char16_t* expected;
  } names[] = {
      {u"/a/b/report.2024.csv", u"report.2024"},
      {u"C:\\data\\x.y.z", u"x.y"},
      {u"plain", u"plain"},
      {u"dir.d/file", u"file"},
      {u".hidden", u""},
  };
  for (auto& c : names) EXPECT_EQ(U8(CFxFile::ExtractFileNameWithoutExt(c.name)), U8(c.expected));
  EXPECT_EQ(U8(CFxFile::ReplaceNotAllowedChars(u"a/b:c", u"_")), "a_b_c");
  EXPECT_EQ(U8(CFxFile::ReplaceNotAllowedChars(u"a/b:c", u"")), "abc");
  EXPECT_EQ(U8(CFxFile::ReplaceNotAllowedChars(u"\\/:*?\"<>|", u"[]")), "[][][][][][][][][]");
}

TEST(FileHelpers, CopyMoveRenameDelete) {
  // A copy has its source's mode whatever the process's umask would take
  // from a new file's (a umask of 077 took the group's read from the copy).
  struct TUmask077 {
    const mode_t Before = ::umask(077);
    ~TUmask077() { ::umask(Before); }
  } umask077;
  ScratchDir dir;
  Write(dir.Join("src"), "hello");
  ::chmod(dir.Join("src").c_str(), 0640);
  CFxFile::Copy(dir.U("src"), dir.U("dst"), false);
  EXPECT_EQ(Read(dir.Join("dst")), "hello");
  struct stat st;
  ASSERT_EQ(::stat(dir.Join("dst").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_THROW(CFxFile::Copy(dir.U("src"), dir.U("dst"), false), EOSError);
  Write(dir.Join("src"), "again");
  CFxFile::Copy(dir.U("src"), dir.U("dst"), true);
  EXPECT_EQ(Read(dir.Join("dst")), "again");
  EXPECT_THROW(CFxFile::Copy(dir.U("missing"), dir.U("dst"), true), EOSError);
  EXPECT_EQ(Read(dir.Join("dst")), "again");
  // No copy through a link.
  ::symlink(dir.Join("dst").c_str(), dir.Join("lnk").c_str());
  EXPECT_THROW(CFxFile::Copy(dir.U("src"), dir.U("lnk"), true), EOSError);
  EXPECT_EQ(Read(dir.Join("dst")), "again");

  // Move replaces a read-only target.
  ::chmod(dir.Join("dst").c_str(), 0444);
  CFxFile::Move(dir.U("src"), dir.U("dst"));
  EXPECT_FALSE(Exists(dir.Join("src")));
  EXPECT_EQ(Read(dir.Join("dst")), "again");

  // Rename never replaces; Delete raises unless told to ignore.
  Write(dir.Join("other"), "o");
  EXPECT_THROW(CFxFile::Rename(dir.U("other"), dir.U("dst")), EOSError);
  EXPECT_EQ(Read(dir.Join("dst")), "again");
  CFxFile::Rename(dir.U("other"), dir.U("renamed"));
  EXPECT_EQ(Read(dir.Join("renamed")), "o");
  CFxFile::Delete(dir.U("renamed"), false);
  EXPECT_FALSE(Exists(dir.Join("renamed")));
  EXPECT_THROW(CFxFile::Delete(dir.U("renamed"), false), EOSError);
  CFxFile::Delete(dir.U("renamed"), true);
}

// Names that are no UTF-8 reach the file system byte for byte: a copy of
// "s\xff" was refused as missing, and a copy to "d\xfe" was made as
// "d<U+FFFD>" (a delete would have removed such a name instead).
TEST(FileHelpers, NamesThatAreNoUtf8AreKeptByteForByte) {
  struct Case {
    const char* Name;
    std::function<void(const ScratchDir&)> Do;
    std::set<std::string> After;
  };
  const auto u = [](const ScratchDir& d, const char* name) { return rtl::FileNameToString(d.Join(name)); };
  const Case cases[] = {
      {"copy", [&](const ScratchDir& d) { CFxFile::Copy(u(d, "s\xff"), u(d, "d\xfe"), false); }, {"s\xff", "d\xfe"}},
      {"move", [&](const ScratchDir& d) { CFxFile::Move(u(d, "s\xff"), u(d, "d\xfe")); }, {"d\xfe"}},
      {"rename", [&](const ScratchDir& d) { CFxFile::Rename(u(d, "s\xff"), u(d, "d\xfe")); }, {"d\xfe"}},
      {"delete", [&](const ScratchDir& d) { CFxFile::Delete(u(d, "s\xff"), false); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ScratchDir dir;
    Write(dir.Join("s\xff"), "src");
    c.Do(dir);
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) names.insert(e.path().filename().string());
    EXPECT_EQ(names, c.After);
    if (c.After.count("d\xfe")) {
      EXPECT_EQ(Read(dir.Join("d\xfe")), "src");
    }
  }
}

// A copy, move, rename or delete that fails names its files and the
// reason (a name that is no UTF-8 as the caller gave it), and keeps the
// system's error code: it read "System Error.  Code: 2." and no name.
TEST(FileHelpers, AFailureNamesItsFilesAndTheReason) {
  ScratchDir dir;
  Write(dir.Join("s\xff"), "src");
  Write(dir.Join("taken"), "taken");
  const String src = rtl::FileNameToString(dir.Join("s\xff")), missing = dir.U("missing"), taken = dir.U("taken");
  struct Case {
    const char* Name;
    std::function<void()> Do;
    String Message;
    int Code;
  };
  const String gone = rtl::SysErrorMessage(ENOENT), exists = rtl::SysErrorMessage(EEXIST);
  const Case cases[] = {
      {"copy of a missing file", [&] { CFxFile::Copy(missing, taken, true); },
       rtl::Format(SFxFileCopyError, {missing, taken, gone}), ENOENT},
      {"copy onto a file kept", [&] { CFxFile::Copy(src, taken, false); },
       rtl::Format(SFxFileCopyError, {src, taken, exists}), EEXIST},
      {"move of a missing file", [&] { CFxFile::Move(missing, taken); },
       rtl::Format(SFxFileMoveError, {missing, taken, gone}), ENOENT},
      {"rename onto a file kept", [&] { CFxFile::Rename(src, taken); },
       rtl::Format(SFxFileRenameError, {src, taken, exists}), EEXIST},
      {"delete of a missing file", [&] { CFxFile::Delete(missing, false); },
       rtl::Format(SFxFileDeleteError, {missing, gone}), ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    try {
      c.Do();
      ADD_FAILURE() << "no failure";
    } catch (const EOSError& e) {
      EXPECT_EQ(e.Message(), c.Message);
      EXPECT_EQ(e.ErrorCode, Cardinal(c.Code));
    }
  }
  EXPECT_EQ(Read(dir.Join("taken")), "taken");
  EXPECT_EQ(Read(dir.Join("s\xff")), "src");
}

// A move either puts the source in the target's place or leaves both files
// as they were; it never loses the target before it knows it can move.
TEST(FileHelpers, AMoveThatCannotBeDoneLosesNoFile) {
  struct Case {
    const char* Name;
    const char* From;       // below the scratch folder
    const char* To;
    bool Raises;
    const char* Target;     // the target's bytes after the move ("" = gone)
    bool SourceStays;
  };
  const Case cases[] = {
      {"onto its own name", "src", "src", false, "source", true},
      {"onto its own name written otherwise", "sub/../src", "./src", false, "source", true},
      {"from a missing source", "missing", "dst", true, "target", false},
      {"onto a folder", "src", "folder", true, "", true},
      {"onto a read-only target", "src", "ro", false, "source", false},
      {"onto another link of itself", "src", "hard", false, "source", false},
      {"onto a plain target", "src", "dst", false, "source", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ScratchDir dir;
    dir.MakeDir("sub");
    dir.MakeDir("folder");
    Write(dir.Join("src"), "source");
    Write(dir.Join("dst"), "target");
    Write(dir.Join("ro"), "read-only");
    ::chmod(dir.Join("ro").c_str(), 0444);
    ASSERT_EQ(::link(dir.Join("src").c_str(), dir.Join("hard").c_str()), 0);
    bool raised = false;
    try {
      CFxFile::Move(dir.U(c.From), dir.U(c.To));
    } catch (const EOSError&) {
      raised = true;
    }
    EXPECT_EQ(raised, c.Raises);
    const std::string to = dir.Join(c.To);
    if (*c.Target) {
      EXPECT_EQ(Read(to), c.Target);
    }
    if (std::string(c.From) != "missing") {
      EXPECT_EQ(Exists(dir.Join(c.From)), c.SourceStays);
    }
    EXPECT_EQ(Read(dir.Join("dst")), std::string(c.To) == std::string("dst") && !c.Raises ? "source" : "target");
    EXPECT_TRUE(Exists(dir.Join("folder")));
  }
  // A link as the target: the link itself gives way; the file it named is
  // left alone.
  ScratchDir dir;
  Write(dir.Join("src"), "source");
  Write(dir.Join("named"), "named");
  ASSERT_EQ(::symlink(dir.Join("named").c_str(), dir.Join("lnk").c_str()), 0);
  CFxFile::Move(dir.U("src"), dir.U("lnk"));
  struct stat st;
  ASSERT_EQ(::lstat(dir.Join("lnk").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(Read(dir.Join("lnk")), "source");
  EXPECT_EQ(Read(dir.Join("named")), "named");
  EXPECT_FALSE(Exists(dir.Join("src")));
}

// Onto another file system a move is a copy and a delete: the copy takes
// the target's place only when whole, so a target folder that runs full
// keeps the old target and the source; one with room gets the source.
TEST(FileHelpers, AMoveToAnotherFileSystemIsWholeOrNothing) {
  struct Case {
    const char* Name;
    size_t Room;
    bool Moves;
  };
  const Case cases[] = {{"with room", 900 * 1024, true}, {"that runs full", 16 * 1024, false}};
  std::string source(200 * 1024, 's');
  for (size_t i = 0; i < source.size(); i += 77) source[i] = char('a' + i % 26);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ScratchDir dir;
    dir.MakeDir("other");
    Write(dir.Join("src"), source);
    const std::string target = dir.Join("other/dst");
    const filefaults::TOutcome o = filefaults::OnFullTmpfs(
        dir.Join("other"), 1 << 20, c.Room, [&] { Write(target, "old target"); },
        [&] { CFxFile::Move(dir.U("src"), rtl::Utf8ToString(target)); }, target);
    if (o.Kind == filefaults::TOutcome::kSkipped) GTEST_SKIP() << o.Message;
    if (c.Moves) {
      EXPECT_EQ(o.Kind, filefaults::TOutcome::kReturned) << o.Message;
      EXPECT_EQ(o.After, source);
      EXPECT_FALSE(Exists(dir.Join("src")));
    } else {
      EXPECT_EQ(o.Kind, filefaults::TOutcome::kRaised);
      EXPECT_EQ(o.Message, U8(rtl::Format(SFxFileMoveError, {dir.U("src"), rtl::Utf8ToString(target),
                                                       rtl::SysErrorMessage(ENOSPC)})));
      EXPECT_EQ(o.After, "old target");
      EXPECT_EQ(Read(dir.Join("src")), source);
    }
  }
}

// A copy cut off midway (a file size limit, the process killed by it)
// leaves the old target as it was, and a copy to a new name leaves no
// name at all; the next copy leaves nothing of the failed one beside it.
TEST(FileHelpers, ACopyCutOffMidwayLeavesTheOldTarget) {
  std::string source(300 * 1024, 'n');
  for (size_t i = 0; i < source.size(); i += 91) source[i] = '\n';
  struct Case {
    const char* Name;
    bool KilledBySignal;
    bool Overwrite;
  };
  const Case cases[] = {
      {"a write refused, over a target", false, true},
      {"killed, over a target", true, true},
      {"a write refused, to a new name", false, false},
      {"killed, to a new name", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ScratchDir dir;
    Write(dir.Join("src"), source);
    if (c.Overwrite) Write(dir.Join("dst"), "old target");
    const filefaults::TOutcome o = filefaults::UnderFileSizeLimit(
        64 * 1024, !c.KilledBySignal, [&] { CFxFile::Copy(dir.U("src"), dir.U("dst"), true); });
    EXPECT_EQ(o.Kind, c.KilledBySignal ? filefaults::TOutcome::kSignalled : filefaults::TOutcome::kRaised) << o.Message;
    if (c.Overwrite)
      EXPECT_EQ(Read(dir.Join("dst")), "old target");
    else
      EXPECT_FALSE(Exists(dir.Join("dst")));
    CFxFile::Copy(dir.U("src"), dir.U("dst"), true);
    EXPECT_EQ(Read(dir.Join("dst")), source);
    EXPECT_EQ(filefaults::Names(dir.Path()), (std::set<std::string>{"dst", "src"}));
  }
}

TEST(FolderHelpers, CreateDeleteAndEmpty) {
  ScratchDir dir;
  CFxDirectory::Create(dir.U("a/b/c"));
  CFxDirectory::Create(dir.U("a/b/c"));  // existing is fine
  Write(dir.Join("a/b/c/f"), "1");
  Write(dir.Join("a/.hidden"), "2");
  // A link inside points outside: it is removed, its target kept.
  dir.MakeDir("outside");
  Write(dir.Join("outside/keep"), "3");
  ASSERT_EQ(::symlink(dir.Join("outside").c_str(), dir.Join("a/b/link").c_str()), 0);

  CFxDirectory::Empty(dir.U("a"), false);
  EXPECT_TRUE(Exists(dir.Join("a")));
  EXPECT_FALSE(Exists(dir.Join("a/b")));
  EXPECT_FALSE(Exists(dir.Join("a/.hidden")));
  EXPECT_EQ(Read(dir.Join("outside/keep")), "3");

  CFxDirectory::Delete(dir.U("a"), false);
  EXPECT_FALSE(Exists(dir.Join("a")));
  EXPECT_THROW(CFxDirectory::Delete(dir.U("a"), false), EOSError);
  CFxDirectory::Delete(dir.U("a"), true);
  CFxDirectory::Empty(dir.U("a"), false);

  // A link given as the folder is removed, not followed.
  ::symlink(dir.Join("outside").c_str(), dir.Join("linked").c_str());
  CFxDirectory::Delete(dir.U("linked"), false);
  EXPECT_FALSE(Exists(dir.Join("linked")));
  EXPECT_EQ(Read(dir.Join("outside/keep")), "3");
}

}  // namespace
