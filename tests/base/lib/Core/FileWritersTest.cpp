// Every writer of a file by name, driven into a failure midway: a file size
// limit reached during the write, the process killed there by the limit,
// and a small file system that runs full. The file that stood there keeps
// every byte, the error names the file and the reason, and nothing of the
// failed write stays beside it once the file is saved again.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "FileFaults.h"
#include "TestSupport.h"
#include "base/lib/Core/iZRLXmlFunc.h"
#include "base/lib/Core/uCSV.h"
#include "base/lib/Core/uDataTree.h"
#include "base/lib/Core/uParams.h"
#include "base/lib/Core/uXMLTree.h"
#include "platform/db/RefDataSet.h"
#include "platform/graphics/GfxBitmap.h"
#include "platform/graphics/GfxPicture.h"
#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlStringList.h"
#include "zt/zrl/iZRLFileUtils.h"
#include "zt/zrl/uPersistent.h"
#include "zt/zrl/uZRLMemoryStream.h"
#include "zt/zvcl/uVclDBGrids.h"

namespace {

using namespace zt;
using filefaults::Names;
using filefaults::ReadAll;
using filefaults::TOutcome;
using filefaults::WriteAll;

// Well over the limit and the room the failures leave.
constexpr int kLines = 12000;

// A line is 40 to 44 characters long, so even the writers that use only kLines / 2 of them produce
// at least 6000 * 40 = 240000 characters, far beyond the 32 KiB limit and the 16 KiB of free room.
String Line(int i) { return u"line " + rtl::IntToStr(i) + u" of the file that is written again"; }

// Gives 307200 bytes. As 7 and 253 share no factor, the pattern repeats only every 253 bytes and
// so does not line up with blocks of a power of two; byte 37, for one, is 259 % 253 = 6.
TBytes ManyBytes() {
  TBytes bytes(300 * 1024);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = Byte(i * 7 % 253);
  return bytes;
}

// Save must build more data than the failure limits allow and write it to the path given. Name
// only labels the trace, so that a failed check tells which writer it was.
struct TWriter {
  const char* Name;
  std::function<void(const String& file)> Save;
};

// The list is built once, on the first call. Each Save makes its source object anew and keeps
// nothing between calls, so the tests can run it once into a failure and again without hindrance.
const std::vector<TWriter>& Writers() {
  static const std::vector<TWriter> writers = {
      {"TStrings::SaveToFile",
       [](const String& file) {
         rtl::TStringList lines;
         for (int i = 0; i < kLines; ++i) lines.Add(Line(i));
         lines.SaveToFile(file);
       }},
      {"TZtXMLTree::SaveToFile",
       [](const String& file) {
         TZtXMLTree tree;
         tree.NewRootElement(u"Rows");
         for (int i = 0; i < kLines / 2; ++i) {
           tree.NewChildElement(u"Row");
           tree.SetAttribute(u"text", Line(i));
           // Back up to Rows, so that the next Row becomes a sibling and not a child of this one.
           tree.GoToParentElement(1);
         }
         tree.SaveToFile(file, u"UTF-8");
       }},
      {"TZRLXmlDocument::SaveToFile",
       [](const String& file) {
         std::string xml = "<Rows>";
         for (int i = 0; i < kLines / 2; ++i) xml += "<Row text=\"" + rtl::StringToUtf8(Line(i)) + "\"/>";
         xml += "</Rows>";
         auto doc = ZRLXmlFunc::NewXmlDocument(u"1.0");
         doc->LoadFromBytes(std::span<const Byte>(reinterpret_cast<const Byte*>(xml.data()), xml.size()));
         doc->SaveToFile(file);
       }},
      {"TZtBinaryDataTreeNode::SaveToFile",
       [](const String& file) {
         IPtr<IZtDataTreeNode> tree = ZtNewBinaryDataTree();
         tree->SetName(u"root");
         for (int i = 0; i < kLines / 2; ++i) tree->AddChild(u"s")->SetAsString(Line(i));
         // The factory returns the interface, while the SaveToFile under test is called on the
         // class, hence the cast.
         dynamic_cast<TZtBinaryDataTreeNode*>(tree.get())->SaveToFile(file);
       }},
      {"TZtCSVMutableIterator::SaveToFile",
       [](const String& file) {
         TZtCSVMutableIterator csv;
         for (int i = 0; i < kLines; ++i) {
           csv.Append();
           csv.ValueFromString(0, Line(i));
         }
         csv.SaveToFile(file);
       }},
      {"TCustomMemoryStream::SaveToFile",
       [](const String& file) {
         rtl::TMemoryStream stream;
         stream.WriteBuffer(ManyBytes());
         stream.SaveToFile(file);
       }},
      {"TZRLMemoryStream::SaveBytesToFile",
       [](const String& file) { TZRLMemoryStream::SaveBytesToFile(file, ManyBytes()); }},
      {"TZRLCustomMemoryStream::SaveToFile",
       [](const String& file) {
         TZRLMemoryStream stream(ManyBytes());
         stream.SaveToFile(file);
       }},
      {"TDBGridColumns::SaveToFile",
       [](const String& file) {
         TDBGridColumns columns(nullptr, nullptr);
         // The names alone come to 28890 characters, short of the 32768 byte limit, so the test
         // relies on what else is stored for a column. Fewer columns might let the file fit, and
         // no failure would occur.
         for (int i = 0; i < 3000; ++i) columns.Add()->SetFieldName(u"FIELD_" + rtl::IntToStr(i));
         columns.SaveToFile(file);
       }},
      {"TPicture::SaveToFile",
       [](const String& file) {
         vcl::TPicture picture;
         auto* bitmap = picture.Bitmap();
         // 90000 pixels, which pass the limit at one byte a pixel or more. Their content does not
         // matter, so nothing is drawn.
         bitmap->SetSize(300, 300);
         picture.SaveToFile(file);
       }},
      {"TBlobField::SaveToFile",
       [](const String& file) {
         vcltest::TRefDataSet ds;
         ds.FieldDefs()->Add(u"BL", vcl::ftBlob);
         ds.Open();
         // The blob can be loaded only while the data set is in an editing state, and Append
         // provides it.
         ds.Append();
         auto* blob = static_cast<vcl::TBlobField*>(ds.FieldByName(u"BL"));
         rtl::TBytesStream source(ManyBytes());
         blob->LoadFromStream(&source);
         blob->SaveToFile(file);
       }},
      {"TZtVariantStream::SaveToFile",
       [](const String& file) {
         TZtVariantStream stream;
         stream.ReadFromVariant(Variant::FromBytes(ManyBytes()));
         stream.SaveToFile(file);
       }},
      {"TZtCustomMemoParameter::SaveDataToFile",
       [](const String& file) {
         TZtMemoParameter memo;
         String text;
         for (int i = 0; i < kLines / 2; ++i) text += Line(i);
         memo.SetAsString(text);
         memo.SaveDataToFile(file);
       }},
      {"TZtRawParameter::SaveDataToFile",
       [](const String& file) {
         TZtBytesParameter raw;
         raw.SetAsBytes(ManyBytes());
         raw.SaveDataToFile(file);
       }},
      {"TZtParameter::SaveToFile",
       [](const String& file) {
         TZtBytesParameter raw;
         raw.SetAsBytes(ManyBytes());
         // The same data as in the entry before, but through SaveToFile instead of SaveDataToFile.
         raw.SaveToFile(file);
       }},
      {"ZRLFile::WriteFileReplacing",
       [](const String& file) {
         const TBytes bytes = ManyBytes();
         ZRLFile::WriteFileReplacing(file, bytes.data(), bytes.size());
       }},
  };
  return writers;
}

class FileWriters : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/plavex-writers-XXXXXX";
    // mkdtemp writes the final name into the array itself, so the template cannot be a string
    // constant.
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    fDir = tmpl;
    fTarget = fDir + "/kept.dat";
    // At 204800 bytes the old content is itself larger than the limit, so a cut or partly
    // overwritten file shows in the comparison. It also differs from what the writers produce,
    // which the check for a replaced file needs.
    fOld = std::string(200 * 1024, 'k');
    for (size_t i = 0; i < fOld.size(); i += 100) fOld[i] = '\n';
  }
  void TearDown() override { std::filesystem::remove_all(fDir); }
  String Target() const { return rtl::Utf8ToString(fTarget); }

  std::string fDir;
  std::string fTarget;
  std::string fOld;
};

TEST_F(FileWriters, AFileSizeLimitMidwayLeavesTheOldFile) {
  for (const TWriter& w : Writers()) {
    SCOPED_TRACE(w.Name);
    WriteAll(fTarget, fOld);
    // The old file is laid down before the limit applies, since it would not fit under it. With
    // true, a write past the limit comes back as an error the writer can raise; the next test
    // passes false and expects SIGXFSZ to end the process.
    const TOutcome o = filefaults::UnderFileSizeLimit(32 * 1024, true, [&] { w.Save(Target()); });
    ASSERT_EQ(o.Kind, TOutcome::kRaised) << o.Message;
    EXPECT_EQ(o.Message, "Cannot write file \"" + fTarget + "\". File too large");
    EXPECT_EQ(ReadAll(fTarget), fOld);
    EXPECT_EQ(Names(fDir), std::set<std::string>{"kept.dat"});
    // Unhindered, the writer replaces the file.
    w.Save(Target());
    // Shows that the failure came from the limit: a writer that cannot save at all would otherwise
    // pass the checks above.
    EXPECT_NE(ReadAll(fTarget), fOld);
    EXPECT_EQ(Names(fDir), std::set<std::string>{"kept.dat"});
  }
}

TEST_F(FileWriters, AKillMidwayLeavesTheOldFileAndNothingThatLasts) {
  for (const TWriter& w : Writers()) {
    SCOPED_TRACE(w.Name);
    WriteAll(fTarget, fOld);
    const TOutcome o = filefaults::UnderFileSizeLimit(32 * 1024, false, [&] { w.Save(Target()); });
    ASSERT_EQ(o.Kind, TOutcome::kSignalled) << o.Message;
    EXPECT_EQ(o.Signal, SIGXFSZ);
    EXPECT_EQ(ReadAll(fTarget), fOld);
    w.Save(Target());
    // A killed process cannot clean up, so the directory is not checked right after the kill.
    // Whatever was left beside the file must be gone once the next save has succeeded.
    EXPECT_EQ(Names(fDir), std::set<std::string>{"kept.dat"});
  }
}

TEST_F(FileWriters, AFullFileSystemLeavesTheOldFile) {
  for (const TWriter& w : Writers()) {
    SCOPED_TRACE(w.Name);
    // The file system holds 1 MiB and 16 KiB of it stay free for the save. The first callback
    // writes the old file, the second is the save that must fail. The content afterwards is taken
    // from o.After, not read from the path here.
    const TOutcome o = filefaults::OnFullTmpfs(
        fDir, 1 << 20, 16 * 1024, [&] { WriteAll(fTarget, fOld); }, [&] { w.Save(Target()); }, fTarget);
    // Skipping returns from the whole test, so the remaining writers are not tried either where
    // such a file system is not available.
    if (o.Kind == TOutcome::kSkipped) GTEST_SKIP() << o.Message;
    ASSERT_EQ(o.Kind, TOutcome::kRaised) << o.Message;
    EXPECT_EQ(o.Message, "Cannot write file \"" + fTarget + "\". No space left on device");
    EXPECT_EQ(o.After, fOld);
  }
}

}  // namespace
