// The repository over the host stand-in's storage: where its storage comes
// from, the cache of the current key, typed values, binary data and the
// text export.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "FileFaults.h"
#include "HostTesting.h"
#include "TestSupport.h"
#include "base/lib/repos/uRepos.h"
#include "platform/rtl/RtlConvert.h"
#include "zt/zrl/uError.h"

namespace zt {
namespace {

host::THostOptions Recording(bool provider = true) {
  host::THostOptions options;
  options.Record = true;
  options.LocalStorageProvider = provider;
  return options;
}

class Repository : public ::testing::Test {
 protected:
  void SetUp() override { fRepos = std::make_unique<TZtRepository>(f.Context().get(), true); }
  void TearDown() override { fRepos.reset(); }
  // Storage calls made by `action`.
  template <class F>
  std::vector<String> StorageCalls(F action) {
    f.Host().ClearCalls();
    action();
    std::vector<String> calls;
    for (const String& c : f.Host().Calls())
      if (c.rfind(u"Storage.", 0) == 0) calls.push_back(c);
    return calls;
  }

  host::testing::THostFixtureBase f{Recording()};
  std::unique_ptr<TZtRepository> fRepos;
};

TEST_F(Repository, TheStorageComesFromTheProviderOrTheFactory) {
  EXPECT_EQ(f.Host().CountCalls(u"Provider.GetStorage"), 1);
  EXPECT_EQ(f.Host().CountCalls(u"Storage.Open"), 1);
  fRepos.reset();
  EXPECT_EQ(f.Host().CountCalls(u"Storage.Close"), 1);
  EXPECT_EQ(f.Host().CountCalls(u"Provider.ReleaseStorage"), 1);

  host::testing::THostFixtureBase noProvider(Recording(false));
  TZtRepository local(noProvider.Context().get(), true);
  EXPECT_EQ(noProvider.Host().CountCalls(u"Factory.CreateObject {6F6DC082-1FF4-11D1-8D57-B4B12E3D801B}"), 1);
  TZtRepository remote(noProvider.Context().get(), false);
  EXPECT_EQ(noProvider.Host().CountCalls(u"Factory.CreateObject {7F6DC082-1FF4-11D1-8D57-B4B12E3D801B}"), 1);
  EXPECT_EQ(noProvider.Host().CountCalls(u"RemoteStorage.Open"), 1);
}

TEST_F(Repository, TheCurrentKeyIsCached) {
  ASSERT_TRUE(fRepos->OpenKey(u"\\A\\Sub", true));
  ASSERT_TRUE(fRepos->OpenKey(u"\\A", false));
  EXPECT_EQ(fRepos->CurrentPath(), u"\\A");
  // The current key again: no storage call, True even when deleted elsewhere.
  const IPtr<IZtComStorage> other = f.Host().NewStorage(false);
  ASSERT_TRUE(other->DeleteKey(u"\\A"));
  EXPECT_TRUE(StorageCalls([&] { EXPECT_TRUE(fRepos->OpenKey(u"\\A", false)); }).empty());

  ASSERT_TRUE(fRepos->OpenKey(u"\\A\\Sub", true));
  ASSERT_TRUE(fRepos->OpenKey(u"\\A", false));
  ASSERT_TRUE(fRepos->OpenKey(u"Sub", false));
  EXPECT_EQ(fRepos->CurrentPath(), u"\\A\\Sub");
  ASSERT_TRUE(fRepos->OpenKey(u"\\B", true));
  EXPECT_EQ(fRepos->CurrentPath(), u"\\B");
  // A failed open empties the cache: the storage's own path answers.
  EXPECT_FALSE(fRepos->OpenKey(u"\\Missing", false));
  EXPECT_EQ(StorageCalls([&] { EXPECT_EQ(fRepos->CurrentPath(), u"\\B"); }).size(), 0u)
      << "the path is asked of the storage without a recorded call";

  // CloseKey at the top calls nothing; CloseStorage cuts one level.
  fRepos->CloseKey();
  EXPECT_TRUE(StorageCalls([&] { fRepos->CloseKey(); }).empty());
  EXPECT_TRUE(StorageCalls([&] { EXPECT_TRUE(fRepos->CloseStorage()); }).empty());
  ASSERT_TRUE(fRepos->OpenKey(u"\\A\\Sub", false));
  EXPECT_TRUE(fRepos->CloseStorage());
  EXPECT_EQ(fRepos->CurrentPath(), u"\\A\\");
  ASSERT_TRUE(fRepos->OpenKey(u"\\A", false));
  EXPECT_TRUE(fRepos->CloseStorage());
  EXPECT_EQ(fRepos->CurrentPath(), u"\\");
  // The root: "\" again.
  ASSERT_TRUE(fRepos->OpenKey(u"\\A", false));
  fRepos->SetRootKey(CLASSES_ROOT);
  EXPECT_EQ(fRepos->RootKey(), CLASSES_ROOT);
  EXPECT_EQ(fRepos->CurrentPath(), u"\\");
  EXPECT_FALSE(fRepos->KeyExists(u"\\A"));
}

TEST_F(Repository, DeleteAndMoveForgetTheCurrentKey) {
  ASSERT_TRUE(fRepos->OpenKey(u"\\A", true));
  ASSERT_TRUE(fRepos->CreateKey(u"\\X"));
  EXPECT_TRUE(fRepos->DeleteKey(u"\\X"));
  EXPECT_EQ(StorageCalls([&] { fRepos->OpenKey(u"\\A", false); }), std::vector<String>{u"Storage.OpenKey \\A"});
  EXPECT_TRUE(fRepos->MoveKey(u"\\A", u"\\B", true));
  EXPECT_EQ(StorageCalls([&] { fRepos->OpenKey(u"\\B", false); }), std::vector<String>{u"Storage.OpenKey \\B"});
  fRepos->CloseKey();
  EXPECT_TRUE(fRepos->RenameKey(u"B", u"C")) << "a sub-key of the current key";
  EXPECT_TRUE(fRepos->KeyExists(u"\\C"));
}

TEST_F(Repository, TypedValues) {
  ASSERT_TRUE(fRepos->OpenKey(u"\\V", true));
  fRepos->WriteBool(u"B", true);
  fRepos->WriteCurrency(u"C", Currency::FromRaw(1234567));
  fRepos->WriteDate(u"D", 45000);
  fRepos->WriteDateTime(u"DT", 45000.75);
  fRepos->WriteTime(u"T", 0.25);
  fRepos->WriteFloat(u"F", 1.5);
  fRepos->WriteInteger(u"I", -7);
  fRepos->WriteString(u"S", S("Žluťoučký"));
  EXPECT_TRUE(fRepos->ReadBool(u"B"));
  EXPECT_EQ(fRepos->ReadCurrency(u"C").Value, 1234567);
  EXPECT_EQ(fRepos->ReadDate(u"D"), 45000);
  EXPECT_EQ(fRepos->ReadDateTime(u"DT"), 45000.75);
  EXPECT_EQ(fRepos->ReadTime(u"T"), 0.25);
  EXPECT_EQ(fRepos->ReadFloat(u"F"), 1.5);
  EXPECT_EQ(fRepos->ReadInteger(u"I"), -7);
  EXPECT_EQ(fRepos->ReadString(u"S"), S("Žluťoučký"));
  EXPECT_EQ(fRepos->GetDataType(u"DT"), ztDateTime);
  EXPECT_THROW(fRepos->ReadInteger(u"S"), EVariantTypeCastError);
  TZtDataInfo info;
  ASSERT_TRUE(fRepos->GetDataInfo(u"I", info));
  EXPECT_EQ(info.DataType, ztInteger);
  EXPECT_EQ(info.DataSize, 4);
  TZtKeyInfo keyInfo;
  ASSERT_TRUE(fRepos->GetKeyInfo(keyInfo));
  EXPECT_EQ(keyInfo.NumValues, 8);
  EXPECT_EQ(keyInfo.NumSubKeys, 0);
}

TEST_F(Repository, BinaryData) {
  ASSERT_TRUE(fRepos->OpenKey(u"\\Bin", true));
  const Byte bytes[] = {1, 2, 3, 250};
  fRepos->WriteBinaryData(u"Data", bytes, 4);
  fRepos->WriteBinaryData(u"Never", bytes, -1);
  EXPECT_FALSE(fRepos->ValueExists(u"Never"));
  fRepos->WriteInteger(u"NotBinary", 5);
  void* buffer = nullptr;
  ASSERT_EQ(fRepos->ReadBinaryData(u"Data", buffer), 4);
  std::unique_ptr<Byte[]> owned(static_cast<Byte*>(buffer));
  EXPECT_EQ(TBytes(owned.get(), owned.get() + 4), TBytes(bytes, bytes + 4));
  void* none = nullptr;
  EXPECT_EQ(fRepos->ReadBinaryData(u"Missing", none), 0);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(fRepos->ReadBinaryData(u"NotBinary", none), 0);
  EXPECT_EQ(none, nullptr);
  // A buffer given in is refused before anything is read.
  void* given = owned.get();
  const std::vector<String> calls = StorageCalls([&] {
    try {
      fRepos->ReadBinaryData(u"Data", given);
      ADD_FAILURE();
    } catch (const ZtError& e) {
      EXPECT_EQ(e.ErrorCode(), 1800);
      EXPECT_EQ(e.Message(), u"PointerMustBeNil");
    }
  });
  EXPECT_TRUE(calls.empty());
}

TEST_F(Repository, ValuesEx) {
  ASSERT_TRUE(fRepos->WriteValuesEx(u"\\E\\F", true, true, u"A;B;", VarArrayOf({Variant(1), Variant(2), Variant()})));
  EXPECT_TRUE(StorageCalls([&] { EXPECT_TRUE(fRepos->OpenKey(u"\\E\\F", false)); }).empty()) << "stayed in";
  ASSERT_TRUE(fRepos->OpenKey(u"\\E", false));
  Variant values;
  ASSERT_TRUE(fRepos->ReadValuesEx(u"F", false, false, u"B", values));
  EXPECT_EQ(VarArrayGet(values, 0).AsInteger(), 2);
  EXPECT_EQ(fRepos->CurrentPath(), u"\\E") << "not stayed in";
}

// The framework's 8-bit text of the export, read back as bytes.
std::string FileBytes(const String& file) {
  std::ifstream in(StringToUtf8(file), std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(Repository, TextExport) {
  ASSERT_TRUE(fRepos->OpenKey(u"\\Exp", true));
  fRepos->WriteString(u"Name", S("Kôň \"x\""));
  fRepos->WriteInteger(u"Count", 42);
  fRepos->WriteBool(u"On", false);
  fRepos->WriteFloat(u"Rate", 2.5);
  fRepos->WriteCurrency(u"Sum", Currency::FromRaw(125000));
  fRepos->WriteDateTime(u"When", 45356.75);  // 5 March 2024, 18:00
  const Byte bytes[] = {0x0A, 0xFF};
  fRepos->WriteBinaryData(u"Bytes", bytes, 2);
  ASSERT_TRUE(fRepos->OpenKey(u"Sub", true));
  fRepos->WriteInteger(u"X", 1);
  ASSERT_TRUE(fRepos->OpenKey(u"\\Exp", false));
  host::testing::TTempFolder folder;
  const String file = folder.File("export.txt");
  ASSERT_TRUE(fRepos->SaveKeyToText(file));
  const std::string expected =
      "[\\Exp]\r\n"
      "Name=\"K\xF4\xF2 \"x\"\"\r\n"
      "Count=integer:42\r\n"
      "On=boolean:False\r\n"
      "Rate=float:2,5\r\n"
      "Sum=currency:12,5\r\n"
      "When=datetime:5.3.2024\r\n"
      "Bytes=binary:0AFF\r\n"
      "\r\n\r\n"
      "[\\Exp\\Sub]\r\n"
      "X=integer:1\r\n"
      "\r\n\r\n";
  EXPECT_EQ(FileBytes(file), expected);
  EXPECT_EQ(fRepos->CurrentPath(), u"\\Exp") << "the key is current again";
}

// The key's text and its stored form, written where a file size limit cuts
// them off midway: the old file keeps every byte (the text export names
// the file; the store's SaveKey says False), and nothing is left beside it.
TEST_F(Repository, KeysSavedWhereTheWriteFailsMidwayLeaveTheOldFile) {
  ASSERT_TRUE(fRepos->OpenKey(u"\\Big", true));
  for (Integer i = 0; i < 2000; ++i)
    fRepos->WriteString(u"Value" + rtl::IntToStr(i), u"a value long enough to make the export large");
  host::testing::TTempFolder folder;
  const String file = folder.File("key.txt");
  const std::string path = StringToUtf8(file);
  const std::string old(100 * 1024, 'o');
  struct Row {
    const char* Name;
    std::function<bool()> Save;
  };
  const Row rows[] = {
      {"SaveKeyToText", [&] { return fRepos->SaveKeyToText(file); }},
      {"SaveKey", [&] { return fRepos->SaveKey(file); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    filefaults::WriteAll(path, old);
    const filefaults::TOutcome o = filefaults::UnderFileSizeLimit(16 * 1024, true, [&] {
      if (!row.Save()) throw Exception(u"not saved");
    });
    ASSERT_EQ(o.Kind, filefaults::TOutcome::kRaised);
    if (std::string(row.Name) == "SaveKeyToText") {
      EXPECT_EQ(o.Message, "Cannot write file \"" + path + "\". File too large");
    }
    EXPECT_EQ(FileBytes(file), old);
    EXPECT_EQ(filefaults::Names(folder.Path()), std::set<std::string>{"key.txt"});
    ASSERT_TRUE(row.Save());
    EXPECT_NE(FileBytes(file), old);
  }
}

// An export that fails writes nothing: a file of that name keeps what it
// held, and none is made where there was none.
TEST_F(Repository, TextExportThatFailsLeavesTheFile) {
  ASSERT_TRUE(fRepos->OpenKey(u"\\Bad", true));
  fRepos->WriteInteger(u"Fine", 1);
  fRepos->Storage()->WriteData(u"Huge", Variant(1LL << 40));  // no 32-bit integer
  host::testing::TTempFolder folder;
  const String file = folder.File("export.txt");
  EXPECT_THROW(fRepos->SaveKeyToText(file), EVariantOverflowError);
  EXPECT_FALSE(PathExists(StringToUtf8(file)));
  std::ofstream(StringToUtf8(file), std::ios::binary) << "earlier export";
  EXPECT_THROW(fRepos->SaveKeyToText(file), EVariantOverflowError);
  EXPECT_EQ(FileBytes(file), "earlier export");
  EXPECT_EQ(fRepos->CurrentPath(), u"\\Bad");
}

TEST(RepositoryContext, AnAbsentContextIsAFault) {
  EXPECT_THROW(TZtRepository(nullptr, true), EAssertionFailed);
}

}  // namespace
}  // namespace zt
