/*
 * Tests how the framework's settings are read from a configuration file into one global record,
 * along with a few small helpers. The fixture gives each test a temporary folder and a fresh
 * record; a test writes the file, reads it and checks the global. The cases cover missing files
 * and sections, defaults, number formats, limits, path resolution and a scrambled password.
 * Because the record is global, the fixture must save it before a test and restore it afterwards.
 */
#include "base/lib/Core/uObjects.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iZALCrypt.h"
#include "zt/zrl/iZRLSystem.h"

namespace {

using namespace zt;
namespace fs = std::filesystem;

// A folder with a ZANTOR.CFG of the test's making; the settings are put
// back to their start-up values around each test.
class FrameworkConfig : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/plavex-cfg-XXXXXX";
    fDir = ::mkdtemp(pattern);
    fSaved = ZtFrameworkConfig;
    ZtFrameworkConfig = TZtFrameworkConfig();
  }
  void TearDown() override {
    ZtFrameworkConfig = fSaved;
    // With an error code remove_all reports failure instead of throwing, so a leftover folder
    // cannot break the teardown.
    std::error_code ec;
    fs::remove_all(fDir, ec);
  }
  // The temporary stream replaces earlier content and closes at the end of the statement, so the
  // text is on disk before Read runs.
  void Write(const std::string& text) { std::ofstream(fDir / "ZANTOR.CFG") << text; }
  String Folder() const { return S((fDir.string() + "/").c_str()); }
  void Read() { ZtReadFrameworkConfig(Folder()); }

  fs::path fDir;
  TZtFrameworkConfig fSaved;
};

// Even without a file the storage name and the record count get usable values. Locale stays empty,
// because its default is applied only once a file has been accepted.
TEST_F(FrameworkConfig, WithoutAFileOnlyTheClampsApply) {
  Read();
  const TZtFrameworkConfig& c = ZtFrameworkConfig;
  EXPECT_FALSE(c.Local);
  EXPECT_EQ(c.ServerName, u"");
  EXPECT_EQ(c.StorageDLLPath, u"");
  EXPECT_EQ(c.StorageFile, u"Storage");
  EXPECT_EQ(c.RestoreTransactionRecordCount, 250);
  EXPECT_EQ(c.Locale, u"");
}

// A file with just one of the two sections is ignored as a whole, so APPSRV is not taken over.
TEST_F(FrameworkConfig, BothClientAndServerSectionsAreNeeded) {
  Write("[Client]\nLocal=0\nServerName=APPSRV\nPort=1\n");
  Read();
  EXPECT_EQ(ZtFrameworkConfig.ServerName, u"");
  EXPECT_EQ(ZtFrameworkConfig.Locale, u"");
}

// Section names ignore case, and numbers may be hexadecimal: $100 gives 256 and 0x10 gives 16.
// Out-of-range values are replaced: a record count of 5 becomes 250, a byte count of -7 becomes
// 100000000, and a wait time of -9 turns into 9. RecvTimeout is kept separately for client and
// server, and a blank StorageFile counts as missing.
TEST_F(FrameworkConfig, KeysDefaultsAndClamps) {
  Write(
      "[client]\nLocal=0\nServerName=APPSRV\nRecvBufferSize=$100\nQueryCaching=nonsense\n"
      "RestoreTransactionRecordCount=5\nRestoreTransactionByteCount=-7\nPOSMaxWaitTime=-9\n"
      "RecvTimeout=11\n[SERVER]\nPort=0x10\nRecvTimeout=22\nStorageFile=   \n");
  Read();
  const TZtFrameworkConfig& c = ZtFrameworkConfig;
  EXPECT_FALSE(c.Local);
  EXPECT_EQ(c.ServerName, u"APPSRV");
  EXPECT_EQ(c.RecvBufferSize, 256);
  EXPECT_TRUE(c.QueryCaching);  // no number: the default
  EXPECT_EQ(c.RestoreTransactionRecordCount, 250);
  EXPECT_EQ(c.RestoreTransactionByteCount, 100000000);
  EXPECT_EQ(c.POSMaxWaitTime, 9);
  EXPECT_EQ(c.RecvTimeout, 11);
  EXPECT_EQ(c.ServerRecvTimeout, 22);
  EXPECT_EQ(c.Port, 16);
  EXPECT_EQ(c.StorageFile, u"Storage");
  EXPECT_EQ(c.Locale, u"sk_SK.cp1250");
  EXPECT_EQ(c.POSDebugDetails, u"1");
  EXPECT_EQ(c.MaxSlaveCount, -1);
}

// The absolute value of the smallest integer does not fit: the largest one.
// A repeated [Client] block is ignored, as every reader of the file does.
TEST_F(FrameworkConfig, ExtremeWaitTimeAndRepeatedSections) {
  // RecvTimeout appears only in the repeated block, so a reader that merged the blocks would show
  // 99.
  Write("[Client]\nPOSMaxWaitTime=-2147483648\nServerName=FIRST\nLocal=0\n[Server]\n"
        "[Client]\nServerName=SECOND\nRecvTimeout=99\n");
  Read();
  EXPECT_EQ(ZtFrameworkConfig.POSMaxWaitTime, 2147483647);
  EXPECT_EQ(ZtFrameworkConfig.ServerName, u"FIRST");
  EXPECT_NE(ZtFrameworkConfig.RecvTimeout, 99);
}

// A ZANTOR.CFG that is no regular file (a FIFO nobody writes) is no
// configuration: reading it does not wait.
TEST_F(FrameworkConfig, AFifoIsNoConfiguration) {
  // Opening a FIFO for reading normally blocks until a writer appears, so a reader that did not
  // check the file type would hang here.
  ASSERT_EQ(::mkfifo((fDir / "ZANTOR.CFG").c_str(), 0600), 0);
  Read();
  EXPECT_EQ(ZtFrameworkConfig.ServerName, u"");
  EXPECT_EQ(ZtFrameworkConfig.StorageFile, u"Storage");
}

TEST_F(FrameworkConfig, ServerNameFollowsLocal) {
  const String host = ZRLSystem::GetHostComputerName();
  // An explicit Local=0 is needed for the configured name to count, and an empty name still falls
  // back to the host's.
  const struct {
    const char* client;
    String expected;
  } cases[] = {
      {"Local=0\nServerName=\n", host},
      {"Local=0\nServerName=APPSRV\n", u"APPSRV"},
      {"Local=1\nServerName=APPSRV\n", host},
      {"ServerName=APPSRV\n", host},  // Local defaults to on once the file is read
  };
  for (const auto& c : cases) {
    // Settings are not reset between rows, so each read must replace the previous name, such as
    // APPSRV from the second row.
    Write(std::string("[Client]\n") + c.client + "[Server]\n");
    Read();
    EXPECT_EQ(ZtFrameworkConfig.ServerName, c.expected) << c.client;
  }
}

TEST_F(FrameworkConfig, StorageLibraryIsResolvedAgainstTheFolder) {
  Write("[Client]\n[Server]\nStorageDLL=\n");
  Read();
  EXPECT_EQ(ZtFrameworkConfig.StorageDLLPath, Folder() + u"ZtStg.dll");
  // A relative path is joined to the folder and its backslash becomes a slash; an absolute path,
  // tested next, is taken as it is.
  Write("[Client]\n[Server]\nStorageDLL=lib\\x.dll\n");
  Read();
  EXPECT_EQ(ZtFrameworkConfig.StorageDLLPath, Folder() + u"lib/x.dll");
  Write("[Client]\n[Server]\nStorageDLL=/opt/stg.so\n");
  Read();
  EXPECT_EQ(ZtFrameworkConfig.StorageDLLPath, u"/opt/stg.so");
}

TEST_F(FrameworkConfig, ScrambledProxyPasswordIsUnscrambled) {
  // Ten characters are scrambled but only the first five come back, so whoever stores a password
  // has to append the extra ones.
  const String stored = ZALPassword::Scramble(u"tajne12345");
  Write("[Client]\n[Server]\n[HttpProxy]\nProxyPasswordType=1\nProxyPassword=" + StringToUtf8(stored) + "\n");
  Read();
  EXPECT_EQ(ZtFrameworkConfig.ProxyPassword, u"tajne");
  // Text that cannot be unscrambled gives an empty password, not an exception and not the raw
  // text.
  Write("[Client]\n[Server]\n[HttpProxy]\nProxyPasswordType=1\nProxyPassword=not-hex\n");
  Read();
  EXPECT_EQ(ZtFrameworkConfig.ProxyPassword, u"");
  // Without ProxyPasswordType the password is taken literally.
  Write("[Client]\n[Server]\n[HttpProxy]\nProxyPassword=plain\n");
  Read();
  EXPECT_EQ(ZtFrameworkConfig.ProxyPassword, u"plain");
}

TEST(FrameworkHelpers, TextOrDefaultAndInterfaceSupport) {
  EXPECT_EQ(ZtTextOrDefault(u"", u"d"), u"d");
  EXPECT_EQ(ZtTextOrDefault(u"x", u"d"), u"x");
  // A null interface is treated as a caller's error and asserts, instead of answering false.
  EXPECT_THROW(ZtIntfSupports(nullptr, IInterface::IID), EAssertionFailed);
  EXPECT_EQ(ZtServerLocaleForLocalization(), u"sk_SK.cp1250");
}

}  // namespace
