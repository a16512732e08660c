// Repository descriptors: opening, refresh and flush of the streamed
// value, update brackets, the parameters of the base flush, open errors,
// language versions for non-native clients, and the property export.
#include <gtest/gtest.h>

#include <thread>

#include "HostTesting.h"
#include "base/lib/Core/uDescriptors.h"
#include "base/lib/Core/uNonNativeClient.h"
#include "base/lib/Core/uRepObj.h"
#include "zt/zrl/uError.h"

namespace zt {
namespace {

// A streamed descriptor with one text, under "\TEST".
class TTestDescriptor : public TZtVersionStreamedDescriptor {
  ZT_DESCRIPTOR_CLASS(TTestDescriptor, TZtVersionStreamedDescriptor)

  explicit TTestDescriptor(IZtApplicationContext* c) : TZtVersionStreamedDescriptor(c) {}
  void ReadData(TZtReader* r) override {
    TZtVersionStreamedDescriptor::ReadData(r);
    // Text follows the base's part, in the same order as in WriteData. The two must change
    // together, or a stored stream is read out of step.
    Text = r->ReadString();
  }
  void WriteData(TZtWriter* w) override {
    TZtVersionStreamedDescriptor::WriteData(w);
    w->WriteString(Text);
  }
  Integer GetVersion() override { return 2; }
  String GetDescriptorKey() override { return u"\\TEST"; }
  // Runs when a key holds no usable stream; Cleared counts the calls so that a test can see that
  // it happened exactly once.
  void ClearData() override {
    Text.clear();
    ++Cleared;
  }
  bool SupportsNonNativeClient() override { return NonNative; }

  String Text;
  Integer Cleared = 0;
  bool NonNative = false;
};

host::THostOptions DescriptorsRecording() {
  host::THostOptions options;
  // The tests count storage calls through CountCalls, so the host has to record them.
  options.Record = true;
  return options;
}

class Descriptors : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite, so the class is declared under its number a
  // single time and not for each test.
  static void SetUpTestSuite() { ZtDeclarePersistentClass(991001, TTestDescriptor::StaticClass()); }
  std::unique_ptr<TTestDescriptor> New() {
    return std::unique_ptr<TTestDescriptor>(NewObject<TTestDescriptor>(f.Context().get()));
  }
  // Opens a second way into the same host, so what a test sees there was really stored and not
  // just held by a descriptor.
  IPtr<IZtComStorage> Storage() {
    IPtr<IZtComStorage> s = f.Host().NewStorage(false);
    s->Open(u"m", u"u");
    return s;
  }
  host::testing::THostFixtureBase f{DescriptorsRecording()};
};

TEST_F(Descriptors, AMissingKeyOpensOnlyForWriting) {
  auto d = New();
  EXPECT_FALSE(d->Open(u"A", toReadOnly));
  EXPECT_FALSE(d->IsOpen());
  EXPECT_TRUE(d->ID().empty());
  EXPECT_FALSE(Storage()->KeyExists(u"\\TEST\\A"));

  ASSERT_TRUE(d->Open(u"A", toWriteOnly));
  EXPECT_EQ(d->DefaultKey(), u"\\TEST\\A");
  EXPECT_FALSE(Storage()->KeyExists(u"\\TEST\\A")) << "made by the first flush";
  d->Text = S("Účet");
  // An empty bracket is enough to store: the outermost EndUpdate flushes whatever the fields hold,
  // even though Text was set before BeginUpdate.
  d->BeginUpdate();
  d->EndUpdate();
  auto r = New();
  ASSERT_TRUE(r->Open(u"A", toReadOnly));
  EXPECT_EQ(r->Text, S("Účet"));
  EXPECT_EQ(r->ReadVersion(), 2);
  EXPECT_EQ(r->ID(), u"A");
  EXPECT_TRUE(r->Delete(u"A"));
  EXPECT_FALSE(New()->Open(u"A", toReadOnly));
}

TEST_F(Descriptors, ANonArrayValueResetsTheDescriptor) {
  const IPtr<IZtComStorage> s = Storage();
  ASSERT_TRUE(s->OpenKey(u"\\TEST\\B", true));
  s->WriteData(u"Data", Variant(String(u"not a stream")));
  auto d = New();
  d->Text = u"stale";
  // The value exists but is no byte array, so the open still succeeds; the fields are cleared once
  // and the stale text does not survive.
  EXPECT_TRUE(d->Open(u"B", toReadOnly));
  EXPECT_TRUE(d->IsOpen());
  EXPECT_EQ(d->Cleared, 1);
  EXPECT_TRUE(d->Text.empty());
}

TEST_F(Descriptors, NestedUpdatesWriteOnce) {
  auto d = New();
  ASSERT_TRUE(d->Open(u"C", toWriteOnly));
  // Forgets the calls made by Open, so the counts below belong to the brackets alone. Two brackets
  // are opened: the first EndUpdate only closes the inner one, and the second closes the outer one
  // and writes.
  f.Host().ClearCalls();
  d->BeginUpdate();
  d->BeginUpdate();
  d->Text = u"x";
  d->EndUpdate();
  EXPECT_EQ(f.Host().CountCalls(u"Storage.WriteValuesEx"), 0);
  d->EndUpdate();
  EXPECT_EQ(f.Host().CountCalls(u"Storage.WriteValuesEx"), 1);
  d->EndUpdate();  // no bracket open: nothing
  EXPECT_EQ(f.Host().CountCalls(u"Storage.WriteValuesEx"), 1);
  // The repository lived only for the write.
  EXPECT_EQ(f.Host().CountCalls(u"Storage.Close"), 1);

  auto r = New();
  ASSERT_TRUE(r->Open(u"C", toReadOnly));
  // A descriptor opened for reading refuses both ends of the bracket, each with its own code.
  try {
    r->BeginUpdate();
    ADD_FAILURE();
  } catch (const ZtError& e) {
    EXPECT_EQ(e.ErrorCode(), 1801);
  }
  try {
    r->EndUpdate();
    ADD_FAILURE();
  } catch (const ZtError& e) {
    EXPECT_EQ(e.ErrorCode(), 1802);
  }
}

TEST_F(Descriptors, TheBaseFlushWritesItsParameters) {
  std::unique_ptr<TZtCustomDescriptor> d(NewObject<TZtCustomDescriptor>(f.Context().get()));
  ASSERT_TRUE(d->OpenParams(toWriteOnly, CLASSES_ROOT, u"\\Params"));
  d->Params()->NewFromDataType(dtString, u"A")->SetAsString(u"text");
  d->Params()->NewFromDataType(dtInteger, u"B")->SetAsInteger(7);
  d->Params()->NewFromDataType(dtBoolean, u"C")->SetAsBoolean(true);
  f.Host().ClearCalls();
  d->BeginUpdate();
  d->EndUpdate();
  // The match includes the key and the names, so the three parameters have to go out in one call,
  // in the order they were made.
  EXPECT_EQ(f.Host().CountCalls(u"Storage.WriteValuesEx \\Params A;B;C;"), 1);
  const IPtr<IZtComStorage> s = Storage();
  s->Set_RootKey(CLASSES_ROOT);
  ASSERT_TRUE(s->OpenKey(u"\\Params", false));
  EXPECT_EQ(s->ReadData(u"A").AsString(), u"text");
  EXPECT_EQ(s->GetDataType(u"B"), ztInteger);
  EXPECT_EQ(s->GetDataType(u"C"), ztBoolean);
  // Without parameters nothing is written.
  d->Close();
  f.Host().ClearCalls();
  d->Flush();
  EXPECT_EQ(f.Host().CountCalls(u"Storage.WriteValuesEx"), 0);
}

TEST_F(Descriptors, NonNativeClientsReadTheLanguageVersion) {
  const IPtr<IZtComStorage> s = Storage();
  // Each key stores its own path as text, so the text read later tells which key it came from. L
  // has a version under \LANG\en, M has none.
  for (const char16_t* key : {u"\\TEST\\L", u"\\LANG\\en\\TEST\\L", u"\\TEST\\M"}) {
    auto w = New();
    ASSERT_TRUE(w->OpenParams(toWriteOnly, ROOT, key));
    w->Text = key;
    w->Flush();
  }
  SetNonNativeLanguageSwitch(true);
  // The client language is set and deleted inside this thread, while the switch around it is set
  // from outside. The switch may go off only after the join, since the reads depend on it, and it
  // has to go off so that later tests do not see it.
  std::thread t([&] {
    CFxNonNativeClient::SetClientLanguage(u"en");
    auto l = New();
    l->NonNative = true;
    ASSERT_TRUE(l->Open(u"L", toReadOnly));
    EXPECT_EQ(l->Text, u"\\LANG\\en\\TEST\\L");
    auto m = New();
    m->NonNative = true;
    ASSERT_TRUE(m->Open(u"M", toReadOnly));
    EXPECT_EQ(m->Text, u"\\TEST\\M") << "no language version: its own key";
    auto plain = New();
    ASSERT_TRUE(plain->Open(u"L", toReadOnly));
    EXPECT_EQ(plain->Text, u"\\TEST\\L") << "a descriptor without language versions";
    // Writing is refused, as an open failure.
    auto w = New();
    w->NonNative = true;
    try {
      // The open itself fails, so the one message carries both the key that could not be opened
      // and the reason.
      w->Open(u"L", toWriteOnly);
      ADD_FAILURE();
    } catch (const ZtError& e) {
      EXPECT_EQ(e.ErrorCode(), 1805);
      EXPECT_NE(e.Message().find(u"Nie je možné otvoriť kľúč \\TEST\\L."), String::npos);
      EXPECT_NE(e.Message().find(u"nepodporuje zápis"), String::npos);
    }
    CFxNonNativeClient::DeleteClient();
  });
  t.join();
  SetNonNativeLanguageSwitch(false);
}

TEST_F(Descriptors, PropertiesExportByType) {
  std::unique_ptr<TZtClassDescriptor> d(NewObject<TZtClassDescriptor>(f.Context().get()));
  d->SetID(u"ID1");
  d->SetRemote(corRemoteSingle);
  d->SetName(u"Firms");
  TZtParameters crate;
  d->ExportProperties(&crate);
  // Five properties are exported though only three were set. Remote, an enumeration, goes out as a
  // string with the name of its value.
  ASSERT_EQ(crate.Count(), 5);
  EXPECT_EQ(crate.GetParam(0)->Name(), u"ID");
  EXPECT_EQ(crate.ParamAsString(u"ID", u""), u"ID1");
  EXPECT_EQ(crate.ParamByName(u"Remote")->DataType(), dtString);
  EXPECT_EQ(crate.ParamAsString(u"Remote", u""), u"corRemoteSingle");
  EXPECT_EQ(crate.ParamAsString(u"Name", u""), u"Firms");
  EXPECT_THROW(d->ExportProperties(nullptr), EDescriptorParamIsNil);
}

TEST(DescriptorsContext, AnAbsentContextIsAFault) {
  EXPECT_THROW(TTestDescriptor(nullptr), EAssertionFailed);
}

}  // namespace
}  // namespace zt
