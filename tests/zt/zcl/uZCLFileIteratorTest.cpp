/*
 * Runs the folder walker over real folders made under /tmp and compares what it reports with what
 * the tree holds. A typical test builds a tree, sets root and options on a recorder, calls Iterate
 * and then reads the recorder's log, names and details. The recorder receives the walker's events
 * through handlers and also overrides the per-folder step, so the log shows files and folders in
 * one sequence. The system gives directory entries in no fixed order, so names are sorted or
 * looked up before they are compared. Settings go in before Iterate, because a running walk
 * refuses them.
 */
#include "zt/zcl/uZCLFileIterator.h"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "TestSupport.h"
#include "platform/rtl/RtlDateTime.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/uFileSelection.h"

namespace {

using namespace zt;

// A folder tree for the walk, removed afterwards:
//   a.txt (3 bytes), .dotfile, dangling -> missing, loop -> .
//   sub/b.txt (5 bytes, read-only), sub/back -> .. (the whole tree again when
//   the walk starts at sub)
//   sub/deep/c.txt, sub/deep/up -> ../../sub
//   .hidden/h.txt (never entered)
class TIteratorTree {
 public:
  TIteratorTree() {
    // mkdtemp overwrites the X's in place, so it needs a writable buffer; fRoot is set only once
    // the folder exists.
    std::string tmpl = "/tmp/plavex-iterator.XXXXXX";
    if (::mkdtemp(tmpl.data())) fRoot = tmpl;
    namespace fs = std::filesystem;
    fs::create_directories(fRoot + "/sub/deep");
    fs::create_directories(fRoot + "/.hidden");
    Write("a.txt", "abc");
    Write(".dotfile", "");
    Write("sub/b.txt", "hello");
    Write("sub/deep/c.txt", "c");
    Write(".hidden/h.txt", "h");
    ::chmod((fRoot + "/sub/b.txt").c_str(), 0444);
    // A relative link target is resolved from the folder holding the link, not from the current
    // directory: "../../sub" inside sub/deep climbs to the root and comes back down to sub.
    // Nothing named "missing" is ever created here, so that link leads nowhere.
    fs::create_symlink("missing", fRoot + "/dangling");
    fs::create_directory_symlink(".", fRoot + "/loop");
    fs::create_directory_symlink("..", fRoot + "/sub/back");
    fs::create_directory_symlink("../../sub", fRoot + "/sub/deep/up");
  }
  ~TIteratorTree() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    // remove_all deletes links themselves without following them, so the loops do no harm.
    std::error_code ec;
    if (!fRoot.empty()) std::filesystem::remove_all(fRoot, ec);
  }
  TIteratorTree(const TIteratorTree&) = delete;
  TIteratorTree& operator=(const TIteratorTree&) = delete;

  rtl::String Root() const { return rtl::Utf8ToString(fRoot); }
  std::string Path(const std::string& name) const { return fRoot + "/" + name; }

 private:
  // The temporary stream closes at the end of the statement, so the text is on disk when Write
  // returns. The parent folder must exist already, as ofstream creates none.
  void Write(const std::string& name, const std::string& text) { std::ofstream(Path(name)) << text; }
  std::string fRoot;
};

// The iterator with every event recorded in one log, folders entered and
// left included.
class TRecordingIterator : public TZCLFileIterator {
 public:
  TRecordingIterator() {
    SetOnAddFile(rtl::MethodOf<&TRecordingIterator::AddFile>(this));
    SetOnActivate(rtl::MethodOf<&TRecordingIterator::Activated>(this));
    SetOnTerminate(rtl::MethodOf<&TRecordingIterator::Terminated>(this));
  }

  std::vector<std::string> log;
  std::vector<std::string> files;
  // Runs parallel to `files`: infos[i] belongs to files[i]. Clearing one without the other breaks
  // that pairing.
  std::vector<TZCLFileInfo> infos;
  std::function<void(TRecordingIterator&)> onFile;

  // onFile comes last, so a callback that cancels or throws still leaves its file recorded; the
  // cancel and error tests count on finding exactly one.
  void AddFile(TObject*, const rtl::String& name, const TZCLFileInfo& info) {
    log.push_back("file " + U8(name));
    files.push_back(U8(name));
    infos.push_back(info);
    if (onFile) onFile(*this);
  }
  void Activated(TObject*) { log.push_back("activate"); }
  void Terminated(TObject*) { log.push_back("terminate"); }

  std::vector<std::string> SortedFiles() const {
    auto sorted = files;
    std::sort(sorted.begin(), sorted.end());
    return sorted;
  }

 protected:
  // The walk comes through here for sub-folders too, which nests the enter and leave lines.
  // "enter" is logged before the base class decides whether the folder is already open, so a
  // looping link shows up as an enter with nothing found beneath it. An exception from the base
  // skips "leave".
  void SearchFolder(const rtl::String& folder) override {
    log.push_back("enter " + U8(folder));
    TZCLFileIterator::SearchFolder(folder);
    log.push_back("leave");
  }
};

using TNames = std::vector<std::string>;

// Each row pairs a root and options with the sorted names expected. A link to nothing counts as a
// file, while links to folders are not reported as files. A trailing slash or backslash on the
// root must not end up doubled in the reported paths.
TEST(ZCLFileIterator, ReportsTheTreeAsTheOptionsSay) {
  TIteratorTree tree;
  const std::string r = U8(tree.Root());
  struct TCase {
    const char* name;
    rtl::String root;
    TZCLFileIteratorOptions options;
    TNames expected;
  } cases[] = {
      {"all options",
       tree.Root(),
       {fiPath, fiDetails, fiRecurseFolders},
       {r + "/.dotfile", r + "/a.txt", r + "/dangling", r + "/sub/b.txt", r + "/sub/deep/c.txt"}},
      {"trailing slash", tree.Root() + u"/", {fiPath, fiRecurseFolders},
       {r + "/.dotfile", r + "/a.txt", r + "/dangling", r + "/sub/b.txt", r + "/sub/deep/c.txt"}},
      {"trailing backslash", tree.Root() + u"\\", {fiPath, fiRecurseFolders},
       {r + "/.dotfile", r + "/a.txt", r + "/dangling", r + "/sub/b.txt", r + "/sub/deep/c.txt"}},
      {"bare names", tree.Root(), {fiRecurseFolders}, {".dotfile", "a.txt", "b.txt", "c.txt", "dangling"}},
      {"no recursion", tree.Root(), {fiPath}, {r + "/.dotfile", r + "/a.txt", r + "/dangling"}},
      {"sub-folder only", tree.Root() + u"/sub", {}, {"b.txt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TRecordingIterator it;
    it.SetRootFolder(c.root);
    it.SetOptions(c.options);
    it.Iterate();
    EXPECT_EQ(it.SortedFiles(), c.expected);
    EXPECT_EQ(it.log.front(), "activate");
    EXPECT_EQ(it.log.back(), "terminate");
    EXPECT_EQ(it.Status(), fsIdle);
  }
}

// Replays the log against a stack of open folders: "enter" pushes, "leave" pops, and a file must
// lie directly in the folder on top. This needs fiPath, one of the default options, because the
// parent is taken from the reported name.
TEST(ZCLFileIterator, SubFoldersAreSearchedWhereTheyAreMet) {
  TIteratorTree tree;
  TRecordingIterator it;
  it.SetRootFolder(tree.Root());
  it.Iterate();
  // Every file belongs to the folder entered last and not yet left; the
  // .hidden folder and the link loops are never entered.
  std::vector<std::string> open;
  TNames entered;
  for (const std::string& line : it.log) {
    if (line.rfind("enter ", 0) == 0) {
      open.push_back(line.substr(6));
      entered.push_back(line.substr(6));
    } else if (line == "leave") {
      open.pop_back();
    } else if (line.rfind("file ", 0) == 0) {
      ASSERT_FALSE(open.empty());
      EXPECT_EQ(std::filesystem::path(line.substr(5)).parent_path().string(), open.back()) << line;
    }
  }
  EXPECT_TRUE(open.empty());
  const std::string r = U8(tree.Root());
  // The loops are entered by name, then found to be open already.
  std::sort(entered.begin(), entered.end());
  // The root passes through SearchFolder as well, so it heads the list. The three links are
  // entered under their own paths yet add no files: the total stays at five.
  EXPECT_EQ(entered, (TNames{r, r + "/loop", r + "/sub", r + "/sub/back", r + "/sub/deep", r + "/sub/deep/up"}));
  EXPECT_EQ(it.files.size(), 5u);
}

TEST(ZCLFileIterator, DetailsHoldSizeTimeAndAttributes) {
  TIteratorTree tree;
  // 2024-03-05 10:20:30 local time on sub/b.txt.
  std::tm local{};
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 2 mean March 2024. The -1 in tm_isdst
  // lets mktime work out daylight saving for that date.
  local.tm_year = 124, local.tm_mon = 2, local.tm_mday = 5, local.tm_hour = 10, local.tm_min = 20, local.tm_sec = 30;
  local.tm_isdst = -1;
  const timespec times[2] = {{std::mktime(&local), 0}, {std::mktime(&local), 0}};
  // The second entry is the modification time. Setting times takes ownership of the file, not
  // write permission, so the read-only mode does not stand in the way.
  ASSERT_EQ(::utimensat(AT_FDCWD, tree.Path("sub/b.txt").c_str(), times, 0), 0);
  const Integer packed = ZtDateTimeToFileDate(rtl::EncodeDate(2024, 3, 5) + rtl::EncodeTime(10, 20, 30, 0));

  for (bool details : {true, false}) {
    SCOPED_TRACE(details ? "details" : "no details");
    TRecordingIterator it;
    it.SetRootFolder(tree.Root() + u"/sub");
    // Neither option set recurses, so b.txt is the one file found; deep and back are skipped.
    it.SetOptions(details ? TZCLFileIteratorOptions{fiDetails} : TZCLFileIteratorOptions{});
    it.Iterate();
    ASSERT_EQ(it.files.size(), 1u);
    for (size_t i = 0; i < it.files.size(); ++i) {
      const TZCLFileInfo& info = it.infos[i];
      if (!details) {
        // The OR is zero only if all three fields are, so one check covers them.
        EXPECT_EQ(info.Size | info.Time | info.Attr, 0) << it.files[i];
      } else {
        EXPECT_EQ(info.Size, 5);
        EXPECT_EQ(info.Time, packed);
        EXPECT_EQ(info.Attr, faZCLReadOnly);
      }
    }
  }
  TRecordingIterator dot;
  dot.SetRootFolder(tree.Root());
  dot.SetOptions({fiDetails});
  dot.Iterate();
  for (size_t i = 0; i < dot.files.size(); ++i) {
    SCOPED_TRACE(dot.files[i]);
    if (dot.files[i] == "a.txt") {
      EXPECT_EQ(dot.infos[i].Size, 3);
    }
    // The dangling link gets attribute 0 like a.txt, although it has no target to take details
    // from.
    EXPECT_EQ(dot.infos[i].Attr, dot.files[i] == ".dotfile" ? faZCLHidden : 0);
  }
  // Guards the loop above, which would pass unnoticed on an empty result: .dotfile, a.txt and
  // dangling.
  EXPECT_EQ(dot.files.size(), 3u);
}

TEST(ZCLFileIterator, QueryDecidesWhatIsAdded) {
  TIteratorTree tree;
  TRecordingIterator it;
  TNames asked;
  // Records the name before deciding, so `asked` holds refused files too. The size test comes
  // first because substr would get a wrapped-around start on names shorter than four characters.
  struct TQuery {
    TNames* asked;
    void Ask(TObject*, const rtl::String& name, const TZCLFileInfo&, bool& canAdd) {
      asked->push_back(U8(name));
      canAdd = name.size() > 4 && name.substr(name.size() - 4) == u".txt";
    }
  } query{&asked};
  it.SetOnAddFileQuery(rtl::MethodOf<&TQuery::Ask>(&query));
  it.SetRootFolder(tree.Root());
  it.SetOptions({fiRecurseFolders});
  it.Iterate();
  std::sort(asked.begin(), asked.end());
  EXPECT_EQ(asked, (TNames{".dotfile", "a.txt", "b.txt", "c.txt", "dangling"}));
  EXPECT_EQ(it.SortedFiles(), (TNames{"a.txt", "b.txt", "c.txt"}));

  // The query alone is enough to run a walk.
  TZCLFileIterator queryOnly;
  asked.clear();
  queryOnly.SetOnAddFileQuery(rtl::MethodOf<&TQuery::Ask>(&query));
  queryOnly.SetRootFolder(tree.Root());
  // A plain iterator with no add handler; default options recurse, hence five questions again.
  queryOnly.Iterate();
  EXPECT_EQ(asked.size(), 5u);
}

TEST(ZCLFileIterator, WithoutFileHandlersNothingRuns) {
  TIteratorTree tree;
  TRecordingIterator it;
  // The recorder's activate and terminate handlers stay connected, so an empty log proves that
  // these events are held back too.
  it.SetOnAddFile(nullptr);
  it.SetRootFolder(u"/no/such/folder");
  it.Iterate();  // not even the missing folder is looked at
  EXPECT_TRUE(it.log.empty());
  EXPECT_EQ(it.Status(), fsIdle);
}

// Cancel takes effect on the status at once, but the iterator turns idle again only when Iterate
// has unwound. Which file comes first is not fixed, so just the count is checked.
TEST(ZCLFileIterator, CancelStopsEveryLevelAndTerminatesOnce) {
  TIteratorTree tree;
  TRecordingIterator it;
  it.SetRootFolder(tree.Root());
  it.onFile = [](TRecordingIterator& self) {
    EXPECT_EQ(self.Status(), fsActive);
    self.Cancel();
    EXPECT_EQ(self.Status(), fsTerminated);
  };
  it.Iterate();
  EXPECT_EQ(it.files.size(), 1u);
  EXPECT_EQ(std::count(it.log.begin(), it.log.end(), "terminate"), 1);
  EXPECT_EQ(it.Status(), fsIdle);
  it.Cancel();  // idle: nothing
  EXPECT_EQ(it.Status(), fsIdle);
}

TEST(ZCLFileIterator, SettingsAndNewWalksAreRefusedWhileRunning) {
  TIteratorTree tree;
  TRecordingIterator it;
  it.SetRootFolder(tree.Root());
  it.SetOptions({fiPath});
  std::vector<std::string> errors;
  it.onFile = [&](TRecordingIterator& self) {
    // Collects the message of a refusal; any other exception type escapes and fails the test.
    const auto refused = [&](auto&& f) {
      try {
        f();
      } catch (const EZCLFileIteratorError& e) {
        errors.push_back(Msg(e));
      }
    };
    refused([&] { self.SetRootFolder(u"/tmp"); });
    refused([&] { self.SetOptions({}); });
    refused([&] { self.Iterate(); });
    // Ends the walk after the first file, so the three refusals are collected once and not per
    // file.
    self.Cancel();
  };
  it.Iterate();
  const std::string busySettings = U8(SZCLFileIteratorBusySettings);
  EXPECT_EQ(errors, (TNames{busySettings, busySettings, U8(SZCLFileIteratorBusy)}));
  EXPECT_EQ(it.RootFolder(), tree.Root());
  EXPECT_EQ(it.Options(), TZCLFileIteratorOptions{fiPath});
  EXPECT_EQ(std::count(it.log.begin(), it.log.end(), "activate"), 1);
}

TEST(ZCLFileIterator, HandlerErrorsEndTheWalkAndLeaveItReusable) {
  TIteratorTree tree;
  TRecordingIterator it;
  it.SetRootFolder(tree.Root());
  it.onFile = [](TRecordingIterator&) { throw rtl::EAbort(u"stop"); };
  EXPECT_THROW(it.Iterate(), rtl::EAbort);
  EXPECT_EQ(it.files.size(), 1u);
  // The exception skips the "leave" lines, so "terminate" directly follows the file that threw.
  EXPECT_EQ(it.log.back(), "terminate");
  EXPECT_EQ(it.Status(), fsIdle);
  it.onFile = nullptr;
  it.files.clear();
  it.Iterate();
  // All five again: the folders noted by the aborted walk do not carry over into the next one.
  EXPECT_EQ(it.files.size(), 5u);
}

TEST(ZCLFileIterator, FoldersThatCannotBeReadAreReported) {
  TIteratorTree tree;
  // A folder that does not exist, a file in place of a folder, and the default root, which cannot
  // be read here. The error must name the root as it was set, and activate and terminate still
  // frame the failed walk.
  const rtl::String cases[] = {tree.Root() + u"/missing", tree.Root() + u"/a.txt", u"C:"};
  for (const rtl::String& root : cases) {
    SCOPED_TRACE(U8(root));
    TRecordingIterator it;
    it.SetRootFolder(root);
    try {
      it.Iterate();
      ADD_FAILURE() << "no error";
    } catch (const EZCLFileIteratorError& e) {
      EXPECT_NE(e.Message().find(root), rtl::String::npos) << Msg(e);
    }
    EXPECT_EQ(it.log.front(), "activate");
    EXPECT_EQ(it.log.back(), "terminate");
    EXPECT_EQ(it.Status(), fsIdle);
  }
}

TEST(ZCLFileIterator, StartsWithAllOptionsAndTheDriveRoot) {
  TZCLFileIterator it;
  EXPECT_EQ(it.Options(), (TZCLFileIteratorOptions{fiPath, fiDetails, fiRecurseFolders}));
  EXPECT_EQ(it.RootFolder(), u"C:");
  EXPECT_TRUE(it.IsIdle());
}

// Runs `fn` on a thread of its own that the file permissions bind even when
// the process may read everything (the file-access capabilities are
// dropped for that thread only).
template <class F>
void WithFilePermissions(F&& fn) {
  // Linux keeps capabilities per thread, and the raw syscall changes just the calling one, so the
  // rest of the process keeps its rights.
  std::thread([&] {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    // Version 3 of the interface spreads the capabilities over two 32-bit words; cap / 32 picks
    // the word and cap % 32 the bit.
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) == 0) {
      for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) data[cap / 32].effective &= ~(1u << (cap % 32));
      ::syscall(SYS_capset, &header, data);
    }
    // An exception leaving a thread function ends the process, so `fn` has to deal with its own;
    // that is why EXPECT_THROW stands inside the lambda below.
    fn();
  }).join();
}

TEST(ZCLFileIterator, AnUnreadableSubFolderIsReportedAndTheWalkGoesOn) {
  TIteratorTree tree;
  namespace fs = std::filesystem;
  fs::create_directories(tree.Path("aaa/locked"));
  fs::create_directories(tree.Path("zzz"));
  std::ofstream(tree.Path("aaa/locked/secret.txt")) << "s";
  std::ofstream(tree.Path("zzz/z.txt")) << "z";
  ::chmod(tree.Path("aaa/locked").c_str(), 0);
  TRecordingIterator it;
  TNames errors;
  struct TErrors {
    TNames* out;
    void Note(TObject*, const rtl::String& folder, const rtl::String& message) {
      out->push_back(U8(folder) + " | " + U8(message));
    }
  } noted{&errors};
  it.SetOnFolderError(rtl::MethodOf<&TErrors::Note>(&noted));
  it.SetRootFolder(tree.Root());
  it.SetOptions({fiRecurseFolders});
  // The mode is restored right after the walk, because an ordinary user could not empty the locked
  // folder when the tree is removed.
  WithFilePermissions([&] { it.Iterate(); });
  ::chmod(tree.Path("aaa/locked").c_str(), 0700);
  EXPECT_EQ(it.SortedFiles(), (TNames{".dotfile", "a.txt", "b.txt", "c.txt", "dangling", "z.txt"}));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind(tree.Path("aaa/locked") + " | ", 0), 0u) << errors[0];
  // The second argument is left empty so that the check does not depend on the reason given by the
  // system.
  EXPECT_NE(errors[0].find(U8(rtl::Format(SZCLFileIteratorCannotRead, {tree.Root() + u"/aaa/locked", u""}))),
            std::string::npos)
      << errors[0];
  EXPECT_EQ(it.log.back(), "terminate");

  // The root itself still ends the walk.
  TRecordingIterator root;
  root.SetRootFolder(tree.Root() + u"/aaa/locked");
  ::chmod(tree.Path("aaa/locked").c_str(), 0);
  WithFilePermissions([&] { EXPECT_THROW(root.Iterate(), EZCLFileIteratorError); });
  ::chmod(tree.Path("aaa/locked").c_str(), 0700);
}

TEST(ZCLFileIterator, EveryFolderIsSearchedOnceHoweverManyLinksLeadThere) {
  // Fourteen levels, each reached from the one above through two links (a
  // "diamond" per level): walked per path that would be 2^14 reports.
  TIteratorTree tree;
  namespace fs = std::filesystem;
  constexpr int kLevels = 14;
  for (int i = 0; i <= kLevels; ++i) {
    fs::create_directories(tree.Path("d/" + std::to_string(i)));
    std::ofstream(tree.Path("d/" + std::to_string(i) + "/f" + std::to_string(i))) << i;
    if (i < kLevels) {
      // The target need not exist yet: the next pass creates folder i + 1.
      fs::create_directory_symlink("../" + std::to_string(i + 1), tree.Path("d/" + std::to_string(i) + "/left"));
      fs::create_directory_symlink("../" + std::to_string(i + 1), tree.Path("d/" + std::to_string(i) + "/right"));
    }
  }
  // And a link out of the walked folder, to a folder the walk reaches anyway.
  fs::create_directory_symlink(tree.Path("d/3"), tree.Path("d/0/out"));
  TRecordingIterator it;
  it.SetRootFolder(tree.Root() + u"/d/0");
  it.SetOptions({fiRecurseFolders});
  it.Iterate();
  // Levels 0 to 14 hold one file each, so 15. The upper folders lie outside the root d/0 and are
  // reached through links alone.
  EXPECT_EQ(it.files.size(), size_t(kLevels + 1));
  TNames names = it.SortedFiles();
  EXPECT_EQ(std::unique(names.begin(), names.end()), names.end()) << "each file once";
  // A second walk starts afresh.
  it.files.clear();
  it.Iterate();
  EXPECT_EQ(it.files.size(), size_t(kLevels + 1));
}

TEST(ZCLFileIterator, SizesBeyondFourGigabytesAreKept) {
  TIteratorTree tree;
  // 3 GiB is 3221225472, too large for a signed 32-bit value; 5 GiB + 7 is 5368709127, which cut
  // to 32 bits would read 1073741831.
  const Int64 sizes[] = {Int64(3) << 30, (Int64(5) << 30) + 7};
  for (const Int64 size : sizes) {
    const std::string file = tree.Path("sub/big.bin");
    std::ofstream{file}.close();
    ASSERT_EQ(::truncate(file.c_str(), off_t(size)), 0) << "a sparse file";
    TRecordingIterator it;
    it.SetRootFolder(tree.Root() + u"/sub");
    it.SetOptions({fiDetails});
    it.Iterate();
    const auto at = std::find(it.files.begin(), it.files.end(), "big.bin");
    ASSERT_NE(at, it.files.end());
    EXPECT_EQ(it.infos[size_t(at - it.files.begin())].Size, size);
  }
}

}  // namespace
